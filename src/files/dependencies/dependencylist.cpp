/*
** The dependency list of a top-level patcher. A name enters the list once (matched by name and the
** suffixes of the types asked for); every later mention only adds flags and a source. A refresh keeps the
** previous list so unchanged abstraction files are not loaded again. Consolidation drops what lies inside a
** folder dependency, since the folder carries it.
*/
#include "files/files.h"
#include "files/files_private.h"

#include "files/dependencies/dependencies.h"
#include "files/formats/fileformat.h"
#include "files/kinds/kinds.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>


namespace {

using files_private::TYPE_FOLDER;
using files_private::TYPE_JSON;
using files_private::TYPE_PLUGIN;
using files_private::TYPE_TEXT;
using files_private::TYPE_BINARY;

plixclass *s_listclass = nullptr;
plixclass *s_depclass = nullptr;
t_handle s_zeros = nullptr; // the low-priority marker's data, made once

const t_fourcc T_PKG = PLIX_FOURCC('p', 'k', 'g', '@');
const t_fourcc T_APPL = PLIX_FOURCC('A', 'P', 'P', 'L');

// The type lists of the dialogs' flag groups: patchers (1), plug-in object files (2), device patchers (8)
// and code-generation patchers (0x20), always in the order plug-ins, patchers, devices, code generation.
const t_fourcc k_plugins[] = {TYPE_PLUGIN};
const t_fourcc k_patchers[] = {TYPE_JSON, TYPE_BINARY, TYPE_TEXT, PLIX_FOURCC('K', 'v', 'o', 'X'), PLIX_FOURCC('m', 'P', 'r', 'j'),
                               PLIX_FOURCC('m', 'Z', 'i', 'p'), PLIX_FOURCC('m', 'L', 's', 'n'),
                               PLIX_FOURCC('m', 'P', 'a', 'k')};
const t_fourcc k_devices[] = {PLIX_FOURCC('t', 'q', 'x', 'd')};
const t_fourcc k_codegen[] = {PLIX_FOURCC('g', 'D', 'S', 'P'), PLIX_FOURCC('g', 'G', 'M', 'R')};

// A fixed-size list of types, passed on as pointer and count. All four groups together make 1 + 8
// + 1 + 2 = 12 types, so 16 places suffice; anything beyond that would be dropped silently by add.
struct TypeList {
    t_fourcc t[16];
    long n = 0;
    void add(const t_fourcc *a, size_t count)
    {
        for (size_t i = 0; i < count && n < 16; i++)
            t[n++] = a[i];
    }
};

// The bits add up in a fixed order, whatever was asked for: 1 | 8 | 0x20 gives the eight patcher
// types, then the device type, then two for code generation, 11 in all.
TypeList typelist(long flags)
{
    TypeList l;
    if (flags & 2)
        l.add(k_plugins, 1);
    if (flags & 1)
        l.add(k_patchers, sizeof k_patchers / sizeof *k_patchers);
    if (flags & 8)
        l.add(k_devices, 1);
    if (flags & 0x20)
        l.add(k_codegen, 2);
    return l;
}

bool holds(const t_fourcc *types, long count, t_fourcc t)
{
    for (long i = 0; i < count; i++)
        if (types[i] == t)
            return true;
    return false;
}

dependencylist_patcherseams &patcher_seams()
{
    return g_dependencylist_patcherseams;
}

symbol *attr(object *o, const char *name)
{
    // A missing object or attribute becomes the empty symbol, so callers can read s_name without a
    // null test of their own.
    symbol *s = o ? patcher_seams().getattr(o, gensym(name)) : nullptr;
    return s ? s : csym_emptyname;
}

bool empty_sym(symbol *s)
{
    return !s || !*s->s_name;
}

bool has_source(t_dependency *d, symbol *s)
{
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(d->d_sources, &ac, &av);
    // Symbols are compared by pointer, so sources that differ in case or suffix count as different
    // ones.
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM && atom_getsym(av + i) == s)
            return true;
    return false;
}

// A dependency named base + suffix of one of the types, or the same symbol.
bool matches(t_dependency *d, symbol *name, const t_fourcc *types, long count)
{
    // The folder plays no part: two files of the same name in different folders are one
    // dependency. With no types given, this comparison alone can match.
    if (d->d_name == name)
        return true;
    size_t n = std::strlen(name->s_name);
    const char *dn = d->d_name->s_name;
    // Reading dn[n] stays within the string because its first n characters have just matched. For
    // the name "drum", "drumkit.txt" fails here on the "k", while "drum.txt" goes on to the suffix
    // test.
    if (std::strncmp(dn, name->s_name, n) != 0 || dn[n] != '.')
        return false;
    for (long i = 0; i < count; i++) {
        symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES];
        long ns = 0;
        fileformat_typetosuffix(types[i], suffixes, &ns);
        for (long k = 0; k < ns; k++)
            if ((std::string(name->s_name) + suffixes[k]->s_name) == dn)
                return true;
    }
    return false;
}

t_dependency *find_in(t_linklist *list, symbol *name, const t_fourcc *types, long count)
{
    if (!list || empty_sym(name))
        return nullptr;
    long n = long(linklist_getsize(list));
    for (long i = 0; i < n; i++) {
        t_dependency *d = static_cast<t_dependency *>(linklist_getindex(list, i));
        if (matches(d, name, types, count))
            return d;
    }
    return nullptr;
}

// The lists are flagged OBJ_FLAG_REF and so do not free what they hold; the dependencies must go
// first, while they can still be reached.
void free_list(t_linklist *l)
{
    if (!l)
        return;
    long n = long(linklist_getsize(l));
    for (long i = 0; i < n; i++)
        object_free(linklist_getindex(l, i));
    object_free(l);
}

void investigate(t_dependencylist *x, t_dependency *d);

void eval_usage(t_dependencylist *x, t_binbuf *w)
{
    symbol *cx = psym_pound_CX;
    // The old binding is kept because evaluations nest: usage text can add a patcher file, whose
    // own boxes report usage text while this evaluation is still running.
    object *was = cx->s_thing;
    cx->s_thing = &x->l_ob;
    binbuf_eval(w, 0, nullptr, nullptr);
    cx->s_thing = was;
}

uint64_t disk_date(symbol *name, short path, uint64_t *size)
{
    uint64_t mod = 0, sz = 0;
    // A failed query gives 0 for both date and size. Callers read date 0 as unknown, so such a
    // file never counts as unchanged.
    if (path_getfiledatesandsize(name->s_name, path, nullptr, &mod, nullptr, &sz) != 0)
        mod = sz = 0;
    if (size)
        *size = sz;
    return mod;
}

// Carries over what an unchanged patcher file brought in the last refresh.
void copy_sources(t_dependencylist *x, symbol *file)
{
    // Goes through the previous list and picks what named this file as a source. The caller must
    // make sure that a previous list exists, which is so only during a refresh.
    long n = long(linklist_getsize(x->l_previous));
    for (long i = 0; i < n; i++) {
        t_dependency *p = static_cast<t_dependency *>(linklist_getindex(x->l_previous, i));
        if (!has_source(p, file))
            continue;
        t_fourcc types[1] = {p->d_type};
        long nt = p->d_type ? 1 : 0;
        // Folders have no date, so they take the branch below on each refresh and their contents
        // are listed again.
        uint64_t now = p->d_type == TYPE_FOLDER ? 0 : disk_date(p->d_name, p->d_path, nullptr);
        if (p->d_diskdate == 0 || now != p->d_diskdate) {
            // The file has changed, is gone or was not found last time, so it is added with
            // investigation on and its contents are read again if it is a patcher.
            dependencylist_adddependency(x, p->d_name, p->d_type == TYPE_FOLDER ? 0 : p->d_path, types, nt, 0, file, 0);
            continue;
        }
        // Only a first carry-over descends: abstractions that mention each other stop here.
        bool fresh = !find_in(x->l_list, p->d_name, types, nt);
        dependencylist_adddependency(x, p->d_name, p->d_path, types, nt, 0, file, 1);
        if (fresh && p->d_type == TYPE_JSON)
            copy_sources(x, p->d_name);
    }
}

// Runs after the dependency has joined the list, so a patcher file that mentions itself, directly
// or through others, is found there and not loaded again.
void investigate_patcher(t_dependencylist *x, t_dependency *d)
{
    if (x->l_previous) {
        t_fourcc types[1] = {d->d_type};
        t_dependency *p = find_in(x->l_previous, d->d_name, types, 1);
        // Unchanged means listed before with the same date, and that date is not 0. What the file
        // mentioned is then copied from the previous list and the file is not opened.
        if (p && p->d_diskdate != 0 && p->d_diskdate == d->d_diskdate) {
            copy_sources(x, d->d_name);
            return;
        }
    }
    object *patcher = patcher_seams().load(d->d_name->s_name, d->d_path);
    if (!patcher)
        return;
    // The loaded patcher's mentions are recorded under the file's name, which copy_sources looks
    // for in the next refresh. The patcher is needed just for this walk and is released at once.
    dependencylist_appendpatcher(x, patcher, d->d_name, 0);
    patcher_seams().release(patcher);
}

void investigate_folder(t_dependencylist *x, t_dependency *d)
{
    short folder = 0;
    if (nameinpath(d->d_name->s_name, &folder) != 0)
        return;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return;
    // Saved rather than simply cleared afterwards, since a file in this folder can lead to another
    // folder dependency while the walk is running. While it is 1, new dependencies are marked as
    // known from a folder only.
    long was = x->l_folderwalk;
    x->l_folderwalk = 1;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
        // Subfolders are not entered, and applications and names that begin with a dot are left
        // out.
        if (type == T_APPL || type == TYPE_FOLDER || name[0] == '.')
            continue;
        t_fourcc types[1] = {type};
        dependencylist_adddependency(x, gensym(name), folder, types, type ? 1 : 0, 0, d->d_name, 0);
    }
    x->l_folderwalk = was;
    path_closefolder(f);
}

void investigate(t_dependencylist *x, t_dependency *d)
{
    if (d->d_type == TYPE_FOLDER) {
        investigate_folder(x, d);
        return;
    }
    // Other types are not opened at all. Of these three, a text file may hold something else than
    // a patcher, so the kind is asked for before the file is loaded.
    if (d->d_type != TYPE_JSON && d->d_type != TYPE_TEXT && d->d_type != TYPE_BINARY)
        return;
    symbol *kind = nullptr;
    if (filekind_getname_fromfilename(d->d_name->s_name, d->d_type, &kind) != 0 || kind != csym_patcher)
        return;
    investigate_patcher(x, d);
}

// What append_box gets through the untyped argument of the box iteration.
struct BoxWalk {
    t_dependencylist *x;
};

// Handles one box in three steps: the plug-in file that defines its class, the files its object
// reports, and the patchers inside it. The last step calls back into dependencylist_appendpatcher,
// so the walk goes down through nested patchers.
void append_box(void *arg, object *o)
{
    t_dependencylist *x = static_cast<BoxWalk *>(arg)->x;
    if (!o)
        return;
    symbol *cls = object_classname(o);
    TypeList plugins = typelist(2);
    symbol *definer = nullptr;
    char file[MAX_PATH_CHARS];
    // A class may be defined by a file with another name; that file is then the dependency.
    // Without one, the class name is searched for with the plug-in types.
    if (nametab_filename(file, cls) == 0 && *file)
        definer = gensym(file);
    if (patcher_seams().isexternal(cls))
        dependencylist_adddependency(x, definer ? definer : cls, 0, plugins.t, plugins.n, 0, x->l_source, 0);
    t_binbuf *w = binbuf_new();
    if (w && patcher_seams().fileusage(o, w)) {
        symbol *was = x->l_source;
        symbol *src = definer ? definer : cls;
        // The source should read like the dependency it refers to, so the listed name is taken
        // when there is one; it may carry a suffix that the class name lacks.
        if (t_dependency *known = find_in(x->l_list, src, plugins.t, plugins.n))
            src = known->d_name;
        // The messages in the usage text don't say who sent them: add_usage and
        // dependencylist_addfolder read l_source, so it must be set around the evaluation and put
        // back after it.
        x->l_source = src;
        eval_usage(x, w);
        x->l_source = was;
    }
    if (w)
        object_free(w);
    symbol *boxsource = x->l_source;
    for (long i = 0;; i++) {
        object *sub = patcher_seams().subpatcher(o, i);
        if (!sub)
            break;
        symbol *name = attr(sub, "filename");
        symbol *pathname = attr(sub, "pathname");
        // A path name means the subpatcher has a file of its own, which becomes a dependency. Its
        // name comes from the "filename" attribute or, failing that, from the name it was loaded
        // from.
        if (!empty_sym(pathname)) {
            if (empty_sym(name))
                name = patcher_seams().loadedname(sub);
            if (!empty_sym(name)) {
                std::string full = std::string(pathname->s_name) + "/" + name->s_name;
                short p = 0;
                char found[MAX_PATH_CHARS];
                // If the full path is too long or cannot be resolved, the folder stays 0 and the
                // file is searched for by name instead.
                if (full.size() >= MAX_PATH_CHARS || path_frompathname(full.c_str(), &p, found) != 0)
                    p = 0;
                TypeList t = typelist(1 | 8 | 0x20);
                // Added without investigation: the patcher is already in memory and is walked just
                // below, so loading the file again would be wasted work.
                dependencylist_adddependency(x, name, p, t.t, t.n, 0, boxsource, 1);
            }
        }
        dependencylist_appendpatcher(x, sub, empty_sym(name) ? boxsource : name, 0);
    }
}

void add_usage(t_dependencylist *x, long f, symbol *name, short path)
{
    TypeList t = typelist(1 | 2 | 8 | 0x20);
    // Moves the reported bits to the places they have in the list: a value of 5 has bits 0 and 2
    // and becomes 0x0004 | 0x0040 = 0x0044, while a value of 2 adds nothing.
    long flags = ((f & 1) ? DEPENDENCY_FLAG_USAGEBIT0 : 0) | ((f & 4) ? DEPENDENCY_FLAG_USAGEBIT2 : 0);
    dependencylist_adddependency(x, name, path, t.t, t.n, flags, x->l_source ? x->l_source : csym_emptyname, 0);
}

// The folder a dependency stands for or lies in; 0 when unknown.
short folder_of(t_dependency *d)
{
    // For a folder, d_path is the folder that holds it, so the folder itself has to be looked up
    // by name inside that one. For a file, d_path is already the answer.
    if (d->d_type != TYPE_FOLDER)
        return d->d_path;
    if (!d->d_path)
        return 0;
    short inner = 0;
    if (path_getpath(d->d_path, d->d_name->s_name, &inner) != 0)
        return 0;
    return inner;
}

t_plixerr sources_get(t_dependency *x, void *, long *ac, atom **av)
{
    long n = 0;
    atom *src = nullptr;
    atomarray_getatoms(x->d_sources, &n, &src);
    // A caller that brings its own array must bring room for all sources, or it gets an error and
    // nothing is written. Otherwise an array is allocated here and becomes the caller's.
    if (*ac && *av) {
        if (*ac < n)
            return PLIX_ERR_GENERIC;
    } else {
        *av = reinterpret_cast<atom *>(sysmem_newptr(t_ptr_size(sizeof(atom) * size_t(n ? n : 1))));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    for (long i = 0; i < n; i++)
        (*av)[i] = src[i];
    *ac = n;
    return PLIX_ERR_NONE;
}

using files_private::refuse_set;

// A dependency becomes an entry when it is one file found on disk: abstractions, media and other data files.
// Folders and packages are no single file, a plug-in bundle is a folder as well, and what the filter keeps
// out of collectives stays out; a name already in the collective (the main patcher's) is not added twice.
void add_entry(t_dependency *d, t_xpcoll *coll, long flags)
{
    // A path of 0 means the file was not found. The name test comes last and covers the main
    // patcher, which dependencylist_buildcollective adds before it gets here.
    if (!d || !d->d_path || d->d_type == TYPE_FOLDER || d->d_type == T_PKG || d->d_type == TYPE_PLUGIN ||
        (d->d_flags & DEPENDENCY_FLAG_PACKAGE) || dependencylist_isexcludedfromcollective(d, flags & 1) ||
        xpcoll_getnamedentry(coll, d->d_name->s_name))
        return;
    t_filehandle fh = nullptr;
    if (path_opensysfile(d->d_name->s_name, d->d_path, &fh, PATH_READ_PERM) != 0 || !fh) {
        error("unable to add %s to the collective", d->d_name->s_name);
        return;
    }
    // The collective keeps 32-bit dates. A failed add is reported and the remaining dependencies
    // still get their turn; the file is closed either way.
    if (!xpcoll_addfilehandle(coll, d->d_name->s_name, fh, d->d_type, uint32_t(d->d_diskdate), 0))
        error("unable to add %s to the collective", d->d_name->s_name);
    sysfile_close(fh);
}

// These two let usage text that contains "copyfolder" or "makefolder" be evaluated; neither
// message changes the list.
void nothing_sl(t_dependencylist *, symbol *, long) {}
void nothing_s(t_dependencylist *, symbol *) {}

/* The dependencies of a patcher and, through its boxes, of its subpatchers. */
void append_patcher(t_dependencylist *x, object *patcher, symbol *source, long flags)
{
    // The default folder and the source are shared state that is changed for the length of this
    // call and put back at its end. An early return added in between would leave both pointing at
    // the wrong patcher.
    short was_default = path_getdefault();
    symbol *was_source = x->l_source;
    symbol *name = x->l_source;
    short path = patcher_seams().path(patcher);
    if (path) {
        symbol *fn = attr(patcher, "filename");
        // A patcher with a file names what it mentions after that file, then after the source it
        // was given, then after whatever was current outside. Its folder becomes the default one,
        // so that names without a folder are searched for from there.
        name = !empty_sym(fn) ? fn : !empty_sym(source) ? source : x->l_source;
        path_setdefault(path, 0);
    } else if (!empty_sym(source)) {
        // A subpatcher without a file of its own still names what it mentions after its box.
        name = source;
    }
    x->l_source = name;
    long n = patcher_seams().numdependencies(patcher);
    for (long i = 0; i < n; i++) {
        symbol *dn = nullptr;
        t_fourcc t = 0;
        if (patcher_seams().getdependencyat(patcher, i, &dn, &t) != 0 || empty_sym(dn))
            continue;
        // An entry without a type gets one from its name. If that fails too, it is searched for
        // with an empty type list.
        if (!t)
            fileformat_type(dn->s_name, &t);
        t_fourcc types[1] = {t};
        // Being explicit belongs to the top patcher's own list alone; entries of other patchers
        // get the flags passed in.
        dependencylist_adddependency(x, dn, 0, types, t ? 1 : 0,
                                     patcher == x->l_patcher ? long(DEPENDENCY_FLAG_EXPLICIT) : flags, x->l_source, 0);
    }
    t_binbuf *w = binbuf_new();
    // Here 0 means that text was written, so the buffer is evaluated in that case only.
    if (w && patcher_seams().snapshotusage(patcher, w) == 0)
        eval_usage(x, w);
    if (w)
        object_free(w);
    BoxWalk walk = {x};
    patcher_seams().iterateboxes(patcher, append_box, &walk);
    x->l_source = was_source;
    path_setdefault(was_default, 0);
}

} // namespace

extern "C" {

void dependency_initclass(void)
{
    if (s_depclass)
        return;
    plixclass *c = class_new("dependency", PLIX_METHOD(dependency_new), PLIX_METHOD(dependency_free),
                             sizeof(t_dependency), nullptr, A_CANT, 0);
    class_addattr(c, attr_offset_new("name", csym_symbol, 0, nullptr, nullptr, offsetof(t_dependency, d_name)));
    class_addattr(c, attr_offset_new("type", csym_int32, 0, nullptr, nullptr, offsetof(t_dependency, d_type)));
    // The sources have no field to copy from directly: they go through a getter, and the setter
    // refuses.
    class_addattr(c, attr_offset_new("sources", csym_symbol, long(ATTRFLAG_NOUSERSET), PLIX_METHOD(sources_get),
                                     PLIX_METHOD(refuse_set), 0));
    class_addattr(c, attr_offset_new("flags", csym_long, 0, nullptr, nullptr, offsetof(t_dependency, d_flags)));
    class_addattr(c, attr_offset_new("path", csym_filepath, 0, nullptr, nullptr, offsetof(t_dependency, d_path)));
    class_register(csym_nobox, c);
    // Set last, so the test at the top sees either no class or a finished one.
    s_depclass = c;
}

void dependencylist_initclass(void)
{
    dependency_initclass();
    if (s_listclass)
        return;
    plixclass *c = class_new("dependencylist", PLIX_METHOD(dependencylist_new), PLIX_METHOD(dependencylist_free),
                             sizeof(t_dependencylist), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_refresh), "refresh", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_getsize), "getsize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_getfilteredsize), "getfilteredsize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_getindex), "getindex", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_getnamed), "getnamed", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_funall), "funall", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_buildcollective), "buildcollective", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_buildtofile), "buildtofile", A_CANT, 0);
    // The messages from here on have typed arguments, so usage text can send them to the list
    // bound to "#CX"; the ones above are for calls from code.
    class_addmethod(c, PLIX_METHOD(dependencylist_addfile), "addfile", A_LONG, A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_addfilename), "addfilename", A_LONG, A_SYM, 0);
    // Shares the method of "addfilename", so a path name goes through the same search with no
    // folder given.
    class_addmethod(c, PLIX_METHOD(dependencylist_addfilename), "addpathname", A_LONG, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_addfolder), "addfolder", A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(dependencylist_addpackage), "addpackage", A_SYM, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(nothing_sl), "copyfolder", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(nothing_s), "makefolder", A_SYM, 0);
    class_register(csym_nobox, c);
    s_listclass = c;
}

t_dependency *dependency_new(symbol *name, t_fourcc type)
{
    // Makes the class on demand, so a dependency can be created before any list exists. The result
    // belongs to the caller until it is appended to a list.
    dependency_initclass();
    t_dependency *d = static_cast<t_dependency *>(object_alloc(s_depclass));
    if (!d)
        return nullptr;
    d->d_name = name;
    d->d_type = type;
    d->d_sources = atomarray_new(0, nullptr);
    d->d_flags = 0;
    d->d_path = 0;
    d->d_diskdate = 0;
    d->d_disksize = 0;
    return d;
}

void dependency_free(t_dependency *x)
{
    if (x && x->d_sources) {
        object_free(x->d_sources);
        x->d_sources = nullptr;
    }
}

t_dependencylist *dependencylist_new(object *patcher)
{
    dependencylist_initclass();
    t_dependencylist *x = static_cast<t_dependencylist *>(object_alloc(s_listclass));
    if (!x)
        return nullptr;
    // Not owned, but kept: refreshing and building read the patcher again, so it must live as long
    // as the list is used that way.
    x->l_patcher = patcher;
    x->l_list = linklist_new();
    // The list holds references without freeing them; free_list and the consolidation free the
    // dependencies themselves.
    linklist_flags(x->l_list, OBJ_FLAG_REF);
    x->l_source = nullptr;
    x->l_folderwalk = 0;
    x->l_previous = nullptr;
    dependencylist_refresh(x);
    return x;
}

void dependencylist_free(t_dependencylist *x)
{
    if (!x)
        return;
    free_list(x->l_list);
    free_list(x->l_previous);
    x->l_list = x->l_previous = nullptr;
}

t_dependency *dependencylist_adddependency(t_dependencylist *x, symbol *name, short path, const t_fourcc *types,
                                           long count, long flags, symbol *source, long noinvestigate)
{
    if (!x || empty_sym(name))
        return nullptr;
    // A name that is already listed skips the search, the disk query and the investigation; just
    // the flags and the source below are brought up to date.
    t_dependency *d = find_in(x->l_list, name, types, count);
    if (!d) {
        t_fourcc type = holds(types, count, TYPE_FOLDER) ? TYPE_FOLDER : 0;
        symbol *found = name;
        if (path != 0) {
            t_fileinfo info;
            // With a known folder only the type is asked for. If that fails the type stays 0, but
            // the folder is kept.
            if (type != TYPE_FOLDER && path_extendedfileinfo(name->s_name, path, &info, types, short(count), 0) == 0)
                type = info.type;
        } else if (!type) {
            char buf[MAX_PATH_CHARS];
            if (std::strlen(name->s_name) < sizeof buf) {
                std::strcpy(buf, name->s_name);
                short where = 0;
                t_fourcc t = 0;
                // The search may add a suffix to the buffer, so the name is taken from there. When
                // nothing is found, or the name is too long for the buffer, the dependency is
                // still listed, with type 0 and folder 0.
                if (locatefile_extended(buf, &where, &t, types, short(count)) == 0) {
                    found = gensym(buf);
                    type = t;
                    path = where;
                }
            }
        }
        d = dependency_new(found, type);
        if (!d)
            return nullptr;
        d->d_path = path;
        if (path != 0 && type != TYPE_FOLDER)
            d->d_diskdate = disk_date(found, path, &d->d_disksize);
        d->d_flags = x->l_folderwalk ? DEPENDENCY_FLAG_FROMONLYFOLDER : 0;
        // Must come before the investigation. Patchers that mention each other find the entry here
        // and stop; the other way round they would load each other without end.
        linklist_append(x->l_list, d);
        if (!noinvestigate)
            investigate(x, d);
    }
    d->d_flags |= flags;
    // One mention from outside a folder walk is enough to clear the mark, and a later walk over
    // the folder does not set it again, because the mark is given only when an entry is made.
    if (!x->l_folderwalk)
        d->d_flags &= ~long(DEPENDENCY_FLAG_FROMONLYFOLDER);
    if (source && !has_source(d, source)) {
        atom a;
        atom_setsym(&a, source);
        atomarray_appendatom(d->d_sources, &a);
    }
    return d;
}

void dependencylist_appendpatcher(t_dependencylist *x, object *patcher, symbol *source, long flags)
{
    // Anything but a patcher in the box namespace adds nothing. A seam that answers null for the
    // namespace ends here as well.
    if (!x || !patcher || patcher_seams().classnamespace(patcher) != csym_box)
        return;
    // Subpatchers are walked through their boxes: each level on whatever stack it is given.
    systhread_deeper(PATCHER_STACK_NEED, [&] { append_patcher(x, patcher, source, flags); });
}

void dependencylist_refresh(t_dependencylist *x)
{
    if (!x)
        return;
    free_list(x->l_previous);
    // The old list becomes the previous one before the walk, since investigate_patcher compares
    // against it, and goes away after it. Pointers to dependencies taken before a refresh are
    // invalid afterwards.
    x->l_previous = x->l_list;
    x->l_list = linklist_new();
    linklist_flags(x->l_list, OBJ_FLAG_REF);
    dependencylist_appendpatcher(x, x->l_patcher, csym_emptyname, 0);
    free_list(x->l_previous);
    x->l_previous = nullptr;
    // Comes last because a folder may be reported after the files that lie in it.
    dependencylist_consolidate(x);
}

void dependencylist_consolidate(t_dependencylist *x)
{
    // Marks first and removes afterwards: a folder that lies in another is marked itself but still
    // takes part as an outer folder, and the indexes stay valid during both loops.
    if (!x)
        return;
    long n = long(linklist_getsize(x->l_list));
    for (long i = 0; i < n; i++) {
        t_dependency *f = static_cast<t_dependency *>(linklist_getindex(x->l_list, i));
        if (f->d_type != TYPE_FOLDER)
            continue;
        short outer = folder_of(f);
        if (!outer)
            continue;
        for (long k = 0; k < n; k++) {
            t_dependency *d = static_cast<t_dependency *>(linklist_getindex(x->l_list, k));
            // Candidates are folders from "addfolder" and files reported with usage bit 2; other
            // dependencies stay even when a listed folder contains them. The folder is not
            // compared with itself, or it would remove itself.
            if (d == f || !(d->d_flags & (DEPENDENCY_FLAG_ADDFOLDER | DEPENDENCY_FLAG_USAGEBIT2)) ||
                (d->d_flags & DEPENDENCY_FLAG_INFOLDER))
                continue;
            short inner = folder_of(d);
            if (inner && (inner == outer || path_inpath(inner, outer)))
                d->d_flags |= DEPENDENCY_FLAG_INFOLDER;
        }
    }
    // Runs from the end, so taking out item i does not shift those still to be visited. The entry
    // is taken off the list before it is freed.
    for (long i = n - 1; i >= 0; i--) {
        t_dependency *d = static_cast<t_dependency *>(linklist_getindex(x->l_list, i));
        if (d->d_flags & DEPENDENCY_FLAG_INFOLDER) {
            linklist_chuckindex(x->l_list, i);
            object_free(d);
        }
    }
#ifndef NDEBUG
    for (long i = 0; i < dependencylist_getsize(x); i++) {
        t_dependency *d = dependencylist_getindex(x, i);
        assert(d && d->d_sources && !(d->d_flags & DEPENDENCY_FLAG_INFOLDER));
        // Checks that the first entry found under a name is this one, that is, that no name is
        // listed twice.
        assert(!find_in(x->l_list, d->d_name, nullptr, 0) || find_in(x->l_list, d->d_name, nullptr, 0) == d);
    }
#endif
}

long dependencylist_getsize(t_dependencylist *x)
{
    return x && x->l_list ? long(linklist_getsize(x->l_list)) : 0;
}

long dependencylist_isexcludedfromcollective(t_dependency *d, long filter)
{
    // The question concerns plug-ins alone. Bit 0 of the filter also keeps out those whose
    // "nrvfactoryexternal" property is yes; the other property counts with any filter, and a
    // missing property does not exclude.
    if (!d || d->d_type != TYPE_PLUGIN)
        return 0;
    symbol *yes = psym_yes;
    if ((filter & 1) && patcher_seams().bundleproperty(d->d_name->s_name, d->d_path, "nrvfactoryexternal") == yes)
        return 1;
    return patcher_seams().bundleproperty(d->d_name->s_name, d->d_path, "nrvexcludefromcollectives") == yes;
}

long dependencylist_getfilteredsize(t_dependencylist *x, long filter)
{
    long count = 0;
    for (long i = 0; i < dependencylist_getsize(x); i++) {
        t_dependency *d = dependencylist_getindex(x, i);
        // Folders that were found are left out of the count, while a folder without a known
        // location is counted, like other missing items.
        if (!dependencylist_isexcludedfromcollective(d, filter) && (d->d_path == 0 || d->d_type != TYPE_FOLDER))
            count++;
    }
    return count;
}

t_dependency *dependencylist_getindex(t_dependencylist *x, long index)
{
    // The size of a null list is 0, so this test also stops a null list before l_list is read.
    if (index < 0 || index >= dependencylist_getsize(x))
        return nullptr;
    return static_cast<t_dependency *>(linklist_getindex(x->l_list, index));
}

t_dependency *dependencylist_getnamed(t_dependencylist *x, symbol *name, const t_fourcc *types, long count)
{
    return x ? find_in(x->l_list, name, types, count) : nullptr;
}

void dependencylist_funall(t_dependencylist *x, void (*fn)(t_dependency *d, void *arg), void *arg)
{
    for (long i = 0; fn && i < dependencylist_getsize(x); i++)
        fn(dependencylist_getindex(x, i), arg);
}

long dependencylist_buildcollective(t_dependencylist *x, struct _xpcoll *coll, long flags)
{
    if (!x || !coll)
        return 0;
    uint32_t now = uint32_t(systime_seconds());
    // The text comes from the patcher in memory and not from its file. This entry goes in first,
    // so a dependency of the same name is later skipped by add_entry.
    if (t_handle h = patcher_seams().savetohandle(x->l_patcher)) {
        symbol *name = attr(x->l_patcher, "filename");
        if (empty_sym(name))
            name = attr(x->l_patcher, "name");
        if (empty_sym(name))
            name = attr(x->l_patcher, "title");
        if (!xpcoll_addhandle(coll, h, name->s_name, TYPE_JSON, 0, 0,
                              XPCOLL_FLAG_LOADATOPEN | XPCOLL_FLAG_MAINPATCHER, now))
            error("unable to add %s to the collective", name->s_name);
        sysmem_freehandle(h);
    }
    dependencylist_consolidate(x);
    for (long i = 0; i < dependencylist_getsize(x); i++)
        add_entry(dependencylist_getindex(x, i), coll, flags);
    // Any entry with the low-priority flag counts as the marker, so building into the same
    // collective again adds no second one. The zero data is made once and kept for later builds.
    if ((flags & 2) && !xpcoll_haslowpriority(coll)) {
        cpost("adding the fake data thingie\n");
        if (!s_zeros)
            s_zeros = sysmem_newhandleclear(16);
        if (s_zeros)
            xpcoll_addhandle(coll, s_zeros, "fff888aaakkkeee", PLIX_FOURCC('b', 'J', 'A', 'M'), 0, 0,
                             XPCOLL_FLAG_LOWPRIORITY, now);
    }
    return 0;
}

long dependencylist_buildtofile(t_dependencylist *)
{
    return -1;
}

void dependencylist_addfile(t_dependencylist *x, long flags, symbol *name, long path)
{
    add_usage(x, flags, name, short(path));
}

void dependencylist_addfilename(t_dependencylist *x, long flags, symbol *name)
{
    add_usage(x, flags, name, 0);
}

void dependencylist_addfolder(t_dependencylist *x, long path, long flag)
{
    char name[MAX_PATH_CHARS];
    short parent = 0;
    // Path 0 or a folder without a name adds nothing. The folder is recorded as its own name plus
    // the folder that holds it, which is the form folder_of takes apart again.
    if (!x || path == 0 || path_getname(short(path), name, &parent) != 0 || !*name)
        return;
    t_fourcc types[1] = {TYPE_FOLDER};
    // Added without investigation, so the files inside are not listed one by one. A non-zero flag
    // gives 0x0020 | 0x1000 = 0x1020, otherwise just 0x0020.
    dependencylist_adddependency(x, gensym(name), parent, types, 1,
                                 flag ? long(DEPENDENCY_FLAG_ADDFOLDER | DEPENDENCY_FLAG_ADDFOLDERARG)
                                      : long(DEPENDENCY_FLAG_ADDFOLDER),
                                 x->l_source ? x->l_source : csym_emptyname, 1);
}

void dependencylist_addpackage(t_dependencylist *x, symbol *name, symbol *subfolders)
{
    if (!x || empty_sym(name))
        return;
    long n = dependencylist_getsize(x);
    // Packages bypass dependencylist_adddependency, so duplicates are caught here by name and
    // type. A repeated package is ignored, and the subfolders of its first mention stand.
    for (long i = 0; i < n; i++) {
        t_dependency *d = dependencylist_getindex(x, i);
        if (d->d_type == T_PKG && d->d_name == name)
            return;
    }
    t_dependency *d = dependency_new(name, T_PKG);
    if (!d)
        return;
    d->d_flags = DEPENDENCY_FLAG_PACKAGE;
    atom a;
    // For a package the source list holds the subfolder text in place of the names that mention
    // it.
    atom_setsym(&a, subfolders ? subfolders : csym_emptyname);
    atomarray_appendatom(d->d_sources, &a);
    linklist_append(x->l_list, d);
}

} // extern "C"
