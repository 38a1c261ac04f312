/*
** The kernel's seam records into the layers above it, and the calls that go through them. Each call
** answers its documented "nothing" while its seam is empty.
*/
#include "kernel/seams.h"

#include <cstdarg>
#include <cstdio>

extern "C" {

char g_plix_mirrortoconsole = 0;
short g_plix_debug = 0;
char g_plix_startupwind = 0;


void seam_object_poststring(struct object *x, long kind, long flags, const char *text)
{
    g_kernel_consoleseams.poststring(x, kind, flags, text);
}

struct symbol *seam_postrow_refname(struct object *x)
{
    return g_kernel_consoleseams.refname(x);
}

t_plixerr seam_dictionary_stringify(const struct _dictionary *d, char **str)
{
    if (g_kernel_consoleseams.dictionary_stringify != g_kernel_consoleseams_defaults.dictionary_stringify)
        return g_kernel_consoleseams.dictionary_stringify(d, str);
    if (str)
        *str = nullptr;
    return PLIX_ERR_GENERIC;
}

short seam_path_opensysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    if (g_kernel_fileseams.opensysfile != g_kernel_fileseams_defaults.opensysfile)
        return g_kernel_fileseams.opensysfile(name, path, fh, perm);
    if (fh)
        *fh = nullptr;
    return -1;
}

short seam_path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh)
{
    if (g_kernel_fileseams.createsysfile != g_kernel_fileseams_defaults.createsysfile)
        return g_kernel_fileseams.createsysfile(name, path, type, fh);
    if (fh)
        *fh = nullptr;
    return -1;
}

short seam_path_deletefile(const char *name, short path)
{
    return g_kernel_fileseams.deletefile(name, path);
}

short seam_path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type)
{
    if (g_kernel_fileseams.overwritefile != g_kernel_fileseams_defaults.overwritefile)
        return g_kernel_fileseams.overwritefile(srcname, path, dstname, type);
    return -1;
}

void seam_path_setexistingfile(const char *name, short path)
{
    g_kernel_fileseams.setexistingfile(name, path);
}

short seam_path_topathname(short path, const char *name, char *out)
{
    return g_kernel_fileseams.topathname(path, name, out);
}

short seam_path_namehasseparators(const char *name, char *fullpath)
{
    if (g_kernel_fileseams.namehasseparators != g_kernel_fileseams_defaults.namehasseparators)
        return g_kernel_fileseams.namehasseparators(name, fullpath);
    if (fullpath)
        *fullpath = 0;
    return 0;
}

void seam_argpad(short ac, const atom *av, short *outac, atom *outav)
{
    if (g_kernel_fileseams.argpad != g_kernel_fileseams_defaults.argpad)
        g_kernel_fileseams.argpad(ac, av, outac, outav);
    else if (outac)
        *outac = 0;
}

void *seam_fileload_unique(const char *name, short path, t_fourcc type, long flag)
{
    if (g_kernel_fileseams.fileload_unique != g_kernel_fileseams_defaults.fileload_unique)
        return g_kernel_fileseams.fileload_unique(name, path, type, flag);
    return nullptr;
}

void *seam_tabfromhandle(t_handle h, void *ignored, long n)
{
    return g_kernel_objectseams.tabfromhandle(h, ignored, n);
}

void seam_ouchstring(const char *fmt, ...)
{
    if (g_kernel_uiseams.ouchstring == g_kernel_uiseams_defaults.ouchstring)
        return;
    char buf[257];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_kernel_uiseams.ouchstring(buf);
}

void seam_readerror(const char *name)
{
    g_kernel_uiseams.readerror(name);
}

} // extern "C"
