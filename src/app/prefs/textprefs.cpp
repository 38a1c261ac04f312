/*
** Text preference files: message lines addressed to the application object ("plix ..."), written from a
** message buffer and read back by loading the file, which sends each line. Also the "setoption" message
** those files use for on/off options. Files are written whole (staged, then renamed over the old one).
*/
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/binbuf.h"
#include "platform/platform_fileio.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {
char g_plix_nopclose = 0;
char g_plix_nolbdisable = 0;
}

namespace {

const char *const k_gone = "textprefernces_default: not longer supported";
const size_t k_maxname = 256;   // a text preference file's name, terminator included

/* Appends the values the format names to atoms; unknown letters take no argument. */
void collect(std::vector<atom> &out, const char *fmt, va_list ap)
{
    for (const char *f = fmt; f && *f; f++) {
        atom a;
        switch (*f) {
        case 'f': atom_setfloat(&a, static_cast<float>(va_arg(ap, double))); break;
        case 'l': atom_setlong(&a, va_arg(ap, int)); break;
        case 'o': atom_setobj(&a, va_arg(ap, void *)); break;
        case 's': atom_setsym(&a, va_arg(ap, symbol *)); break;
        default: continue;
        }
        out.push_back(a);
    }
}

void insert(t_binbuf *b, std::vector<atom> &atoms)
{
    if (b && !atoms.empty())
        binbuf_insert(b, nullptr, static_cast<long>(atoms.size()), atoms.data());
}

} // namespace

extern "C" {

short textpreferences_read(const char *filename, short path, long legacy)
{
    if (path != 0)
        return 0;
    short folder = 0;
    short err = preferences_path(nullptr, 1, &folder);
    if (err) {
        if (!legacy)
            return err;
        bug("%s", k_gone);
        return -1;
    }
    // a name too long to copy whole would name another file: it is as missing
    char name[k_maxname];
    bool fits = filename && std::strlen(filename) < sizeof name;
    if (fits)
        std::strcpy(name, filename);
    t_fileinfo info;
    if (!fits || path_fileinfo(name, folder, &info) != 0) {
        if (legacy)
            bug("%s", k_gone);
        return -1;
    }
    short olddefault = path_getdefault();
    long oldread = loader_setdisablesetoldreadatom(1);
    // A preference file sends messages; it makes nothing. Lines to "#N" would make objects that no patcher
    // owns and nobody frees, so the creator is unbound while the file is read and such lines are refused
    // ("#N: no such object") like any other unbound receiver.
    symbol *creator = csym_pound_N;
    object *oldcreator = creator->s_thing;
    creator->s_thing = nullptr;
    void *loaded = primload(name, folder);
    creator->s_thing = oldcreator;
    (void)loaded;   // message text loads into no patcher: its lines went to their receivers
    loader_setdisablesetoldreadatom(oldread);
    path_restoredefault(olddefault);
    return 0;
}

short textpreferences_default(void *, ...)
{
    bug("%s", k_gone);
    return -1;
}

t_binbuf *textpreferences_open(void)
{
    return binbuf_new();
}

void textpreferences_addraw(t_binbuf *b, const char *fmt, ...)
{
    std::vector<atom> atoms;
    va_list ap;
    va_start(ap, fmt);
    collect(atoms, fmt, ap);
    va_end(ap);
    insert(b, atoms);
}

void textpreferences_add(t_binbuf *b, const char *fmt, ...)
{
    std::vector<atom> atoms(1);
    atom_setsym(&atoms[0], csym_plix);
    va_list ap;
    va_start(ap, fmt);
    collect(atoms, fmt, ap);
    va_end(ap);
    insert(b, atoms);
}

void textpreferences_addoption(t_binbuf *b, const char *fmt, ...)
{
    std::vector<atom> atoms(2);
    atom_setsym(&atoms[0], csym_plix);
    atom_setsym(&atoms[1], psym_setoption);
    va_list ap;
    va_start(ap, fmt);
    collect(atoms, fmt, ap);
    va_end(ap);
    insert(b, atoms);
}

void textpreferences_addrect(t_binbuf *b, const char *name, int a, int c, int d, int e)
{
    textpreferences_add(b, "sllll", gensym(name ? name : ""), a, c, d, e);
}

short textpreferences_close(t_binbuf *b, const char *filename, short path)
{
    if (!b)
        return -1;
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    if (!h || binbuf_totext(b, h, &size) != 0) {
        sysmem_freehandle(h);
        object_free(b);
        return -1;
    }
    object_free(b);
    // 0 is the preferences folder, where textpreferences_read looks
    short folder = path;
    short err = 0;
    if (folder == 0)
        err = preferences_path(nullptr, 1, &folder);
    t_filehandle fh = nullptr;
    if (!err)
        err = static_cast<short>(path_createsysfile(filename, folder, PLIX_FOURCC('T', 'E', 'X', 'T'), &fh));
    if (err) {
        error("error %d writing %s: %s", static_cast<int>(err), filename, platform_fileio_reason(err));
        sysmem_freehandle(h);
        return err;
    }
    t_ptr_size count = static_cast<t_ptr_size>(size);
    t_plixerr werr = sysfile_seteof(fh, 0);
    if (!werr && count)
        werr = sysfile_write(fh, &count, *h);
    if (!werr)
        werr = sysfile_seteof(fh, static_cast<uint64_t>(size));
    t_plixerr cerr = sysfile_close(fh);
    sysmem_freehandle(h);
    if (werr || cerr) {
        const t_plixerr e = werr ? werr : cerr;
        error("error %d writing %s: %s", static_cast<int>(e), filename, platform_fileio_reason(e));
        return static_cast<short>(e);
    }
    return 0;
}

long textpreferences_eachline(const char *text, long size, void (*fn)(void *arg, long number, long ac, atom *av),
                              void *arg)
{
    if (!text || size <= 0 || !fn)
        return 0;
    t_binbuf *b = binbuf_new();
    if (!b)
        return 0;
    std::vector<char> copy(text, text + size);
    char *p = copy.data();
    long result = 0;
    if (binbuf_text(b, &p, size) == 0) {
        long typeidx = 0, dataoff = 0, number = 0;
        std::vector<atom> line;
        atom a;
        for (;;) {
            const bool end = binbuf_getatom(b, &typeidx, &dataoff, &a) != 0;
            if (!end && a.a_type != A_SEMI) {
                line.push_back(a);
                continue;
            }
            if (!line.empty()) {
                fn(arg, ++number, static_cast<long>(line.size()), line.data());
                line.clear();
            }
            if (end)
                break;
        }
    } else {
        result = -1;
    }
    object_free(b);
    return result;
}

t_plixerr menu_setoption(void *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av || av[0].a_type != A_SYM)
        return PLIX_ERR_NONE;
    symbol *name = av[0].a_w.w_sym;
    t_atom_long value = ac > 1 ? atom_getlong(av + 1) : 0;
    if (name == psym_cantclosetoplevelpatchers) {
        g_plix_nopclose = static_cast<char>(value);
    } else if (name == psym_usesearchpath) {
        if (value)
            path_addpath(path_getapppath(), 1, 0);
    } else if (name == psym_noloadbangdisable) {
        g_plix_nolbdisable = static_cast<char>(value);
    } else if (name == psym_searchformissingfiles) {
        locatefile_setcollectiveexclusive(value == 0 ? 1 : 0);
    } else if (name == csym_overdrive) {
        object_attr_setchar(x, csym_overdrive, static_cast<char>(value));
    } else if (name == psym_plixwindowvisible) {
        object_attr_setchar(x, psym_plixatstartup, static_cast<char>(value));
        post_mayshow();
    }
    return PLIX_ERR_NONE;
}

void noloadbangdisable_set(long value)
{
    g_plix_nolbdisable = static_cast<char>(value & 0xff);
}

long noloadbangdisable_get(void)
{
    return g_plix_nolbdisable;
}

} // extern "C"
