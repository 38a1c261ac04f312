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
char g_plix_startupwind = 1;   // "Plix Console at Startup" is on until the preferences say otherwise


// None of the calls in this group tests its pointer first, so a slot in a seam record must hold a
// callable function even while the seam is empty. The "nothing" answer comes from a default
// function sitting in the slot, not from a check here.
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
    return g_kernel_consoleseams.dictionary_stringify(d, str);
}

short seam_path_opensysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    return g_kernel_fileseams.opensysfile(name, path, fh, perm);
}

short seam_path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh)
{
    return g_kernel_fileseams.createsysfile(name, path, type, fh);
}

short seam_path_deletefile(const char *name, short path)
{
    return g_kernel_fileseams.deletefile(name, path);
}

short seam_path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type)
{
    return g_kernel_fileseams.overwritefile(srcname, path, dstname, type);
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
    return g_kernel_fileseams.namehasseparators(name, fullpath);
}

void seam_argpad(short ac, const atom *av, short *outac, atom *outav)
{
    g_kernel_fileseams.argpad(ac, av, outac, outav);
}

void *seam_fileload_unique(const char *name, short path, t_fourcc type, long flag)
{
    return g_kernel_fileseams.fileload_unique(name, path, type, flag);
}

void *seam_tabfromhandle(t_handle h, void *ignored, long n)
{
    return g_kernel_objectseams.tabfromhandle(h, ignored, n);
}

void seam_ouchstring(const char *fmt, ...)
{
    // Room for 256 characters and the terminator. vsnprintf stops there and still terminates, so a
    // 300-character message reaches the alert as its first 256.
    char buf[257];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The slot receives finished text, not a format with arguments, so a percent sign that came in
    // through an argument isn't expanded a second time by this call.
    g_kernel_uiseams.ouchstring(buf);
}

int seam_alerts_shown(void)
{
    // Compares function addresses: 1 once the slot holds something other than the default
    // function, 0 while the default is in place. Nothing is called, so asking shows no alert.
    return g_kernel_uiseams.ouchstring != g_kernel_uiseams_defaults.ouchstring;
}

void seam_readerror(const char *name)
{
    g_kernel_uiseams.readerror(name);
}

} // extern "C"
