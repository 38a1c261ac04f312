/*
** File-usage messages: each call appends exactly one message "#CX" verb arguments, ended by ";", to the
** caller's buffer, or nothing at all. The atoms are stored as they are (no "#n" to "$n" processing), so a file
** named "#1.txt" reaches the dependency list under its own name.
*/
#include "files/files.h"

#include "kernel/containers/atomarray.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cassert>
#include <cstring>
#include <string>


namespace {

/* Appends "#CX" and the atoms as one message. */
void append_message(t_binbuf *w, symbol *verb, long ac, const atom *args)
{
    // The six slots of msg hold "#CX", the verb and at most four arguments, a limit that
    // addfiletype reaches. A verb with a fifth argument needs a larger array as well as a new
    // bound here.
    assert(ac >= 0 && ac <= 4);
    atom msg[6];
    atom_setsym(msg, psym_pound_CX);
    atom_setsym(msg + 1, verb);
    for (long i = 0; i < ac; i++)
        msg[2 + i] = args[i];
    // A nonzero result means the atoms did not go in, so the terminator is left out too and no
    // stray ";" follows the buffer's earlier messages. For addfile the count is 3 + 2 = 5.
    if (binbuf_insq(w, short(ac + 2), msg, 1, 0))
        return;
    atom semi;
    semi.a_type = A_SEMI;
    semi.a_w.w_long = 0;
    binbuf_insq(w, 1, &semi, 1, 0);
}

// A null text gives the same symbol as an empty one, so the message keeps its number of arguments
// and the later ones stay in place.
symbol *sym_of(const char *text)
{
    return gensym(text ? text : "");
}

} // namespace

extern "C" {

// Folder 0 is set before anything else, so each early return that does not assign a folder reports
// 0. A given path is trusted without a look-up: "sub/a.txt" with path -5 yields "a.txt" and -5,
// whether or not the file exists.
symbol *fileusage_preparefilename(const char *name, short path, short *outpath)
{
    assert(outpath);
    *outpath = 0;
    if (!name)
        return csym_emptyname;
    if (path) {
        char last[MAX_PATH_CHARS];
        *outpath = path;
        // The last component is taken straight from the name here, because the name with its
        // ending zero would not fit a buffer of MAX_PATH_CHARS. A name ending in "/" gives an
        // empty symbol.
        if (std::strlen(name) >= MAX_PATH_CHARS)
            return gensym(std::strrchr(name, '/') ? std::strrchr(name, '/') + 1 : name);
        path_lastname(name, last);
        return gensym(last);
    }
    // A name with folders can be longer than a file name: it is looked up whole, never cut; one too long
    // for any folder is reported as given, with folder 0.
    if (std::strlen(name) >= MAX_PATH_CHARS)
        return gensym(name);
    // The look-up works on a writable copy, since it may replace the name with the one it found.
    // The length test above makes the plain copy fit.
    char found[MAX_PATH_CHARS];
    std::strcpy(found, name);
    short folder = 0;
    t_fourcc type = 0;
    // On failure the caller's own name is returned, not the buffer, which the look-up may have
    // changed.
    if (locatefile_extended(found, &folder, &type, nullptr, 0) != 0)
        return gensym(name);
    *outpath = folder;
    return gensym(found);
}

// A null name still appends a message: it carries csym_emptyname and folder 0, even when path is
// nonzero.
void fileusage_addfile(t_binbuf *w, long flags, const char *name, short path)
{
    if (!w)
        return;
    short folder = 0;
    symbol *prepared = fileusage_preparefilename(name, path, &folder);
    atom args[3];
    atom_setlong(args, flags);
    atom_setsym(args + 1, prepared);
    // The folder comes from the preparation, not from path, which may be 0 while the look-up found
    // a real folder.
    atom_setlong(args + 2, folder);
    append_message(w, psym_addfile, 3, args);
}

void fileusage_addfiletype(t_binbuf *w, long flags, const char *name, short path, t_fourcc type)
{
    if (!w)
        return;
    short folder = 0;
    symbol *prepared = fileusage_preparefilename(name, path, &folder);
    symbol *typesym = nullptr;
    fileformat_filetypetosym(type, &typesym);
    atom args[4];
    atom_setlong(args, flags);
    atom_setsym(args + 1, prepared);
    atom_setlong(args + 2, folder);
    // A type without a symbol still fills the fourth argument, so the message has the same shape
    // for every type.
    atom_setsym(args + 3, typesym ? typesym : csym_emptyname);
    append_message(w, psym_addfiletype, 4, args);
}

void fileusage_addfilename(t_binbuf *w, long flags, const char *name)
{
    if (!w)
        return;
    atom args[2];
    atom_setlong(args, flags);
    atom_setsym(args + 1, sym_of(name));
    append_message(w, psym_addfilename, 2, args);
}

void fileusage_addpathname(t_binbuf *w, long flags, const char *name)
{
    if (!w)
        return;
    atom args[2];
    atom_setlong(args, flags);
    atom_setsym(args + 1, sym_of(name));
    append_message(w, psym_addpathname, 2, args);
}

// The folder precedes the flag here, whereas addfile puts its flags first.
void fileusage_addfolder(t_binbuf *w, short path, long flag)
{
    if (!w)
        return;
    atom args[2];
    atom_setlong(args, path);
    atom_setlong(args + 1, flag);
    append_message(w, csym_addfolder, 2, args);
}

void fileusage_copyfolder(t_binbuf *w, const char *name, long flag)
{
    if (!w)
        return;
    atom args[2];
    atom_setsym(args, sym_of(name));
    atom_setlong(args + 1, flag);
    append_message(w, psym_copyfolder, 2, args);
}

void fileusage_makefolder(t_binbuf *w, const char *name)
{
    if (!w)
        return;
    atom arg;
    atom_setsym(&arg, sym_of(name));
    append_message(w, psym_makefolder, 1, &arg);
}

void fileusage_addpackage(t_binbuf *w, const char *name, t_atomarray *subfolders)
{
    if (!w)
        return;
    const char *package = name ? name : "";
    // The seam's entry is called without a test, so it must always hold a function. Looking up
    // first means an unknown package leaves the buffer untouched.
    short found = g_files_usageseams.packages_getpackagepath(package);
    if (!found) {
        error("unable to locate package '%s', could not add to standalone", package);
        return;
    }
    std::string joined;
    // Package "foo" with "help" and "media" gives "foo_help_media". An empty array gives "foo"
    // alone, while a null one leaves the text empty, so the two cases stay distinct in the
    // message.
    if (subfolders) {
        joined = package;
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(subfolders, &ac, &av);
        for (long i = 0; i < ac; i++) {
            joined += '_';
            joined += av[i].a_type == A_SYM && av[i].a_w.w_sym ? av[i].a_w.w_sym->s_name : atom_string(av + i);
        }
    }
    atom args[2];
    atom_setsym(args, gensym(package));
    atom_setsym(args + 1, gensym(joined.c_str()));
    append_message(w, psym_addpackage, 2, args);
}

} // extern "C"
