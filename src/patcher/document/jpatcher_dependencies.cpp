/*
** A patcher's dependencies: the explicit list (files and folders by name and four-character type, at most one
** item per pair, saved as "dependencies"), the computed list made on first request and refreshed while the
** patcher is changed, and its summary a top-level patcher saves ("dependency_cache"); also the seams through
** which the files layer's dependency lists read patchers, boxes and patcher files. Main thread only.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_private.h"
#include "patcher/files/files_private.h"

#include "kernel/containers/dictionary.h"
#include "files/collectives/bundleprops.h"
#include "files/collectives/collectives.h"
#include "files/dependencies/dependencies.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/invariants.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/binbuf.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>


namespace {

using patcher_private::live_patcher;
using patcher_private::named;

// T_FOLD types what the "addfolder" message adds, T_ILAX the class files listed in the saved
// cache, and T_COLL and T_APPL are the two types offered by the build dialog.
const t_fourcc T_FOLD = PLIX_FOURCC('f', 'o', 'l', 'd');
const t_fourcc T_ILAX = PLIX_FOURCC('i', 'L', 'a', 'X');
const t_fourcc T_COLL = PLIX_FOURCC('q', 'x', '@', 'c');
const t_fourcc T_APPL = PLIX_FOURCC('A', 'P', 'P', 'L');
const t_fourcc K_BUILD = PLIX_FOURCC('c', 'b', 'l', 'd');

/* One explicit item; the list owns it (freed as plain memory). */
typedef struct _jpatcher_dependency {
    // Names are shared symbols that the item does not own, so freeing the item as plain memory
    // leaves nothing behind, and two names are equal exactly when their pointers are.
    symbol *name;
    t_fourcc type;
} t_jpatcher_dependency;

// Never answers null: a type without a known symbol becomes the empty name, so callers read s_name
// or store the result without a check.
symbol *type_symbol(t_fourcc type)
{
    symbol *s = nullptr;
    fileformat_filetypetosym(type, &s);
    return s ? s : csym_emptyname;
}

// Only casts the field. It neither makes nor refreshes the list, so the result may be null or out
// of date; jpatcher_getdependencylist does that work.
t_dependencylist *computed(t_jpatcher *x)
{
    return (t_dependencylist *)x->p_dependencylist;
}

/* ---------------------------------------------------------------- the cache's folder names */

/* The folder's components after its volume ("Volume:/a/b" gives Volume and a, b); false for a name of
   another form. */
bool split_folder(const std::string &full, std::string *volume, std::vector<std::string> *parts)
{
    // The first ":/" ends the volume. Both outs stay untouched when there is none, because parts
    // is cleared only after this check.
    size_t colon = full.find(":/");
    if (colon == std::string::npos)
        return false;
    *volume = full.substr(0, colon);
    parts->clear();
    size_t i = colon + 2;
    while (i < full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos)
            j = full.size();
        // Empty components are dropped, so doubled or trailing slashes do not matter:
        // "Volume:/a//b/" gives a and b, and "Volume:/" gives no parts at all.
        if (j > i)
            parts->push_back(full.substr(i, j - i));
        i = j + 1;
    }
    return true;
}

/* The folder target as seen from the folder base ("./a/b", "../c", "./" for the same folder); false when
   either cannot be named or they lie on different volumes. */
bool relative_folder(short base, short target, std::string *out)
{
    std::vector<char> a(MAX_PATH_CHARS, 0), b(MAX_PATH_CHARS, 0);
    if (path_topathname(base, "", a.data()) != 0 || path_topathname(target, "", b.data()) != 0)
        return false;
    // Without a common volume no chain of "../" could lead from one folder to the other, so
    // differing volumes end the attempt here.
    std::string va, vb;
    std::vector<std::string> pa, pb;
    if (!split_folder(a.data(), &va, &pa) || !split_folder(b.data(), &vb, &pb) || va != vb)
        return false;
    // Counts the leading components both folders share. For base "V:/a/b/c" and target "V:/a/d" it
    // stops at 1.
    size_t common = 0;
    while (common < pa.size() && common < pb.size() && pa[common] == pb[common])
        common++;
    std::string r;
    // The "./" is written only when the target is the base itself or lies below it; otherwise the
    // result starts with the "../" steps of the next loop.
    if (common == pa.size())
        r = "./";
    // One step up for each base component that is not shared, then down through the rest of the
    // target. With 1 shared of a/b/c and a/d that is two steps up and "d", giving "../../d"; base
    // a and target a/b give "./b".
    for (size_t k = common; k < pa.size(); k++)
        r += "../";
    for (size_t k = common; k < pb.size(); k++)
        r += pb[k] + (k + 1 < pb.size() ? "/" : "");
    // The length must stay below MAX_PATH_CHARS so that the name still fits a path buffer with its
    // ending zero. The out string is set only after this check.
    if (r.size() >= MAX_PATH_CHARS)
        return false;
    *out = r;
    return true;
}

/* One entry of the computed list as a cache dictionary. */
t_dictionary *cache_entry(t_jpatcher *x, t_dependency *d)
{
    // Answers null only when no dictionary can be made, which the caller's add step passes over.
    // Otherwise the caller owns the entry, and it has a name and a type even when the folder
    // cannot be named.
    t_dictionary *e = dictionary_new();
    if (!e)
        return nullptr;
    dictionary_appendsym(e, csym_name, d->d_name);
    std::vector<char> folder(MAX_PATH_CHARS, 0), conformed(MAX_PATH_CHARS, 0);
    // The folder is written only when each step works: a negative path id, a full name, and a
    // non-empty conformed form of it. The relative folder is tried only inside this branch, so it
    // never appears without the full one.
    if (d->d_path < 0 && path_topathname(d->d_path, "", folder.data()) == 0 && folder[0] &&
        path_nameconform(folder.data(), conformed.data(), PATH_STYLE_PLIX, PATH_TYPE_PLIXDB) == 0 && conformed[0]) {
        dictionary_appendsym(e, psym_bootpath, gensym(conformed.data()));
        std::string relative;
        // Only a save into a known folder (a frozen device's) can say where the file lies from there.
        if (x->p_savepath && std::strncmp(conformed.data(), "Nrv:/", 5) != 0 &&
            std::strncmp(conformed.data(), "nrv:/", 5) != 0 && relative_folder(x->p_savepath, d->d_path, &relative))
            dictionary_appendsym(e, psym_patcherrelativepath, gensym(relative.c_str()));
    }
    dictionary_appendsym(e, csym_type, type_symbol(d->d_type));
    // An entry is marked implicit only when neither flag is set. Explicit items and those with the
    // only-folder flag simply lack the key, so a reader must take its absence as "not implicit".
    if (!(d->d_flags & (DEPENDENCY_FLAG_EXPLICIT | DEPENDENCY_FLAG_FROMONLYFOLDER)))
        dictionary_appendlong(e, psym_implicit, 1);
    return e;
}

/* The classes of a walk's objects that are listed in the dependency cache, as they are met. */
struct extern_walk {
    // The classes are borrowed, not owned; the list must be flagged so that freeing it leaves them
    // alone.
    t_linklist *classes;
    plixclass *last = nullptr; // the class of the object met last: decided already, while the walk runs
};

// The shortcut through the last class only saves work. Uniqueness still rests on
// jpatcher_unique3rdpartyexternslist, which searches the whole list and also refuses a null item.
long collect_externs(void *data, void *item)
{
    auto *w = static_cast<extern_walk *>(data);
    plixclass *c = item ? object_class((object *)item) : nullptr;
    // Boxes of one class come in runs: a class met before has been listed or refused already, and would be again.
    if (c && c == w->last)
        return 0;
    // Noted whether the class is then listed or refused, so a refused class is not asked again
    // within its run. Objects of classes A, A, B, A lead to three calls instead of four.
    w->last = c;
    return jpatcher_unique3rdpartyexternslist(w->classes, (object *)item);
}

/* ---------------------------------------------------------------- the "dependency" message */

void dump_explicit(t_jpatcher *x)
{
    post("patcher dependencies:");
    for (long i = 0; i < jpatcher_getnumdependencies(x); i++) {
        symbol *name = nullptr;
        t_fourcc type = 0;
        // The name is read only on success; a failed call leaves it null. Stored names are never
        // null, since adding and inserting both refuse a null name.
        if (jpatcher_getdependencyat(x, i, &name, &type) == 0)
            post("  %s (%s)", name->s_name, type_symbol(type)->s_name);
    }
}

// Goes through jpatcher_getdependencylist, so a dump is not passive: it makes the list if there is
// none and refreshes it while the patcher is dirty.
void dump_computed(t_jpatcher *x)
{
    t_dependencylist *l = (t_dependencylist *)jpatcher_getdependencylist(x);
    const long n = dependencylist_getsize(l);
    post("dependencies: %d total\n", (int)n);
    for (long i = 0; i < n; i++) {
        t_dependency *d = dependencylist_getindex(l, i);
        post("  name=%s\n", d->d_name->s_name);
        post("    type=%lld\n", (long long)d->d_type);
        post("    flags=%s%s%s%s\n", (d->d_flags & DEPENDENCY_FLAG_EXPLICIT) ? "DEPENDENCY_FLAG_EXPLICIT" : "",
             (d->d_flags & DEPENDENCY_FLAG_FROMONLYFOLDER) ? ", DEPENDENCY_FLAG_FROMONLYFOLDER" : "", "", "");
        t_datetime when = {};
        systime_secondstodate((unsigned long)d->d_diskdate, &when);
        post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", (int)when.datetime_year, (int)when.datetime_month,
             (int)when.datetime_day, (int)when.datetime_hour, (int)when.datetime_minute, (int)when.datetime_second);
        post("    diskfilesize=%ld\n", (long)d->d_disksize);
        // The sources make one line: each followed by ", " but the last.
        std::string line = "    sources=[";
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(d->d_sources, &ac, &av);
        for (long k = 0; k < ac; k++) {
            symbol *s = atom_getsym(av + k);
            line += s ? s->s_name : "";
            // The separator depends on the position, so sources a, b and c print as "sources=[a,
            // b, c]" and an empty array prints as "sources=[]".
            line += k + 1 < ac ? ", " : "";
        }
        line += "]\n";
        // The line is passed as an argument and not as the format, because a source name may
        // contain percent signs.
        post("%s", line.c_str());
    }
}

/* The name the build dialog proposes: the patcher's name, else its title, else "Untitled". */
std::string proposed_name(t_jpatcher *x)
{
    if (named(x->p_name))
        return x->p_name->s_name;
    if (named(x->p_title))
        return x->p_title->s_name;
    return "Untitled";
}

// Works on a list of its own, made here and freed at the end, so the patcher's kept list is
// neither used nor changed by a build.
void build_collective(t_jpatcher *x)
{
    t_dependencylist *l = dependencylist_new((object *)x);
    if (!l)
        return;
    const jpatcher_dependencyseams &s = g_jpatcher_dependencyseams;
    // The key, the automatic extension and the selected type are settings of the dialog, so they
    // are made before it is opened below.
    s.dialog_setkey(K_BUILD);
    s.saveas_autoextension(1);
    s.saveas_setselectedtype(T_COLL);
    std::vector<char> name(MAX_PATH_CHARS, 0);
    const std::string proposed = proposed_name(x);
    // The buffer starts zeroed, so a shorter name is already terminated. A longer one is cut to
    // MAX_PATH_CHARS - 1 characters, which leaves the last byte for the zero.
    std::memcpy(name.data(), proposed.c_str(), proposed.size() < MAX_PATH_CHARS ? proposed.size() : MAX_PATH_CHARS - 1);
    short path = 0;
    t_fourcc type = T_COLL;
    const t_fourcc types[2] = {T_COLL, T_APPL};
    name[MAX_PATH_CHARS - 1] = 0;
    // A non-zero answer or an empty name ends the build with nothing written; the list is still
    // freed below.
    if (s.saveasdialog_extended(name.data(), &path, &type, types, 2) == 0 && name[0]) {
        // The dialog writes into this buffer, so the last byte is set to zero again before the
        // name is used as a string.
        name[MAX_PATH_CHARS - 1] = 0;
        t_xpcoll *coll = nullptr;
        if (xpcoll_beginwrite(name.data(), path, &coll) == 0 && coll) {
            dependencylist_buildcollective(l, coll, 0);
            if (xpcoll_endwrite(coll) != 0)
                object_error((object *)x, "dependency build: could not write %s", name.data());
        }
    }
    object_free(l);
}

/* ---------------------------------------------------------------- the files layer's view of patchers */

symbol *seam_classnamespace(object *o)
{
    // As in the other seams, the object may be anything: live_patcher sorts out what is not a
    // patcher, and null then says so. A patcher without a namespace counts as one of the box
    // namespace.
    t_jpatcher *p = live_patcher(o);
    if (!p)
        return nullptr;
    return named(p->p_classnamespace) ? p->p_classnamespace : csym_box;
}

short seam_path(object *o)
{
    t_jpatcher *p = live_patcher(o);
    return p ? (short)p->p_path : 0;
}

symbol *seam_getattr(object *o, symbol *attr)
{
    // The attribute is looked up before it is read, so an object that lacks it answers null.
    if (!o || !attr || !object_attr_get(o, attr))
        return nullptr;
    return object_attr_getsym(o, attr);
}

long seam_numdependencies(object *o)
{
    t_jpatcher *p = live_patcher(o);
    return p ? jpatcher_getnumdependencies(p) : 0;
}

long seam_getdependencyat(object *o, long i, symbol **name, t_fourcc *type)
{
    // Needs no check of its own: for null the count is 0, so every index is out of range, the outs
    // are cleared and an error comes back.
    return jpatcher_getdependencyat(live_patcher(o), i, name, type);
}

// Answers -1 when there is no patcher or no snapshot list, and 0 when a list exists, even if that
// list has no file usage method and so added nothing.
long seam_snapshotusage(object *o, t_binbuf *w)
{
    t_jpatcher *p = live_patcher(o);
    object *list = p ? jpatcher_get_snapshotlist(p) : nullptr;
    if (!list)
        return -1;
    if (zgetfn(list, csym_fileusage))
        object_method(list, csym_fileusage, w);
    return 0;
}

// The walk hands its callback a single data pointer, so the function and its argument travel
// together in this pair.
struct BoxVisit {
    void (*fn)(void *arg, object *boxobject);
    void *arg;
};

long visit_box(void *data, void *item)
{
    auto *v = static_cast<BoxVisit *>(data);
    if (item)
        v->fn(v->arg, (object *)item);
    return 0;
}

#if PLIX_INVARIANTS
/* Whether the box's object may name a dependency: as the walk of the save notes it. */
long may_name_dependency(void *found, void *item)
{
    // This test must agree with what the save's walk counts as naming a dependency; if the two
    // drift apart, the assertion in seam_iterateboxes fires.
    auto *o = (object *)item;
    if (o && (zgetfn(o, csym_subpatcher) || patcher_private::as_patcher(o) ||
              classname_isexternal(object_classname(o)) || zgetfn(o, csym_fileusage)))
        *static_cast<bool *>(found) = true;
    return 0;
}
#endif

void seam_iterateboxes(object *o, void (*fn)(void *arg, object *boxobject), void *arg)
{
    t_jpatcher *p = live_patcher(o);
    if (!p || !fn)
        return;
    // A save that has just walked p's boxes and found none that may name a dependency spares the list this walk:
    // a box that names none is one the list's visit passes over.
    bool subpatchers = true, fileclasses = true, dependencies = true;
    // The flags start as true, so the walk is spared only when the save's findings are available
    // and say outright that no box names a dependency.
    if (jpatcher_files_boxesmet(p, &subpatchers, &fileclasses, &dependencies) && !dependencies) {
#if PLIX_INVARIANTS
        bool found = false;
        jpatcher_iterate(p, may_name_dependency, &found, 2, nullptr);
        assert(!found && "a save that met no box naming a dependency spares the walk of none that names one");
#endif
        return;
    }
    BoxVisit v = {fn, arg};
    jpatcher_iterate(p, visit_box, &v, 2, nullptr);   // objects only, no descent
}

// Answers 1 when the object has a file usage method and was sent it, whether or not it added
// anything to w, and 0 when there was nothing to ask.
long seam_fileusage(object *o, t_binbuf *w)
{
    if (!o || !zgetfn(o, csym_fileusage))
        return 0;
    object_method(o, csym_fileusage, w);
    return 1;
}

/* The patcher an object stands in; null for another object. */
t_jpatcher *patcher_of(object *o)
{
    // The patcher is kept among the object's own entries under this symbol. The result still
    // passes through live_patcher, so a stored value that is not a live patcher counts as none.
    object *p = nullptr;
    if (object_obex_lookup(o, csym_pound_P, &p) != 0)
        return nullptr;
    return live_patcher(p);
}

object *seam_subpatcher(object *o, long index)
{
    // A method that never runs out would keep the list growing for ever.
    if (!o || index < 0 || index >= 65536)
        return nullptr;
    // The call takes the index by pointer and may change it, so it gets a copy.
    long i = index;
    t_jpatcher *s = live_patcher(object_subpatcher(o, &i, nullptr));
    if (!s)
        return nullptr;
    // A patcher that holds the box itself would be walked without end.
    for (t_jpatcher *up = patcher_of(o); up; up = jpatcher_getparentpatcher(up))
        if (up == s)
            return nullptr;
    // Reached only when s is neither the box's own patcher nor a parent of it. For a box in C,
    // inside B, inside A, the answers C, B and A are refused, while a patcher D outside that chain
    // passes.
    return (object *)s;
}

symbol *seam_loadedname(object *o)
{
    t_jpatcher *p = live_patcher(o);
    if (!p)
        return nullptr;
    // The file name comes first and the name the patcher was opened under is the fallback, which
    // is passed on as it stands and may be null.
    return named(p->p_filename) ? p->p_filename : p->p_openedfilename;
}

object *seam_load(const char *name, short path)
{
    // Only a patcher is ours to free afterwards; anything else the loader answers is left as it is.
    return (object *)live_patcher(primload(name, path));
}

// The counterpart of seam_load. It tests again for a live patcher, so null or any other object is
// left untouched.
void seam_release(object *o)
{
    if (live_patcher(o))
        object_free(o);
}

// On success the handle passes to the caller, who must free it. A failed save may already have
// made one, so it is freed here before null is answered.
t_handle seam_savetohandle(object *o)
{
    t_jpatcher *p = live_patcher(o);
    t_handle h = nullptr;
    if (!p || jpatcher_savetohandle(p, &h) != 0) {
        if (h)
            sysmem_freehandle(h);
        return nullptr;
    }
    return h;
}

symbol *seam_bundleproperty(const char *name, short path, const char *key)
{
    return classfilename_getproperty_forfile(name, path, gensym(key));
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- the explicit list */

long jpatcher_finddependency(void *item, void *key)
{
    // Compares a list item with a key for linklist_findfirst. A key type of 0 matches any type,
    // which lets "remove" work from a name alone; any other type must be equal.
    auto *i = static_cast<t_jpatcher_dependency *>(item);
    auto *k = static_cast<t_jpatcher_dependency *>(key);
    if (!i || !k)
        return 0;
    return i->name == k->name && (k->type == 0 || k->type == i->type) ? 1 : 0;
}

// Appends the pair unless it is already listed, and makes the list on first use. A duplicate and a
// lack of memory both answer PLIX_ERR_GENERIC.
t_plixerr jpatcher_adddependency(t_jpatcher *x, symbol *name, t_fourcc type)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    t_plixerr err = PLIX_ERR_GENERIC;
    if (!x->p_dependencies) {
        x->p_dependencies = linklist_new();
        // The items come from sysmem_newptr and are not objects, so the list must be told this
        // before it ever has to free one.
        if (x->p_dependencies)
            linklist_flags(x->p_dependencies, OBJ_FLAG_MEMORY);
    }
    t_jpatcher_dependency key = {name, type};
    void *found = nullptr;
    // A negative index means not found. Since type 0 in the key matches any type, a name added
    // with type 0 is refused when it is listed under any type, whereas jpatcher_insertdependency
    // compares types exactly.
    if (x->p_dependencies && linklist_findfirst(x->p_dependencies, &found, jpatcher_finddependency, &key) < 0) {
        auto *item = (t_jpatcher_dependency *)sysmem_newptr((t_ptr_size)sizeof(t_jpatcher_dependency));
        if (item) {
            *item = key;
            linklist_append(x->p_dependencies, item);
            err = PLIX_ERR_NONE;
        }
    }
#ifndef NDEBUG
    for (long i = 0; i < jpatcher_getnumdependencies(x); i++)
        for (long k = i + 1; k < jpatcher_getnumdependencies(x); k++) {
            auto *a = (t_jpatcher_dependency *)linklist_getindex(x->p_dependencies, i);
            auto *b = (t_jpatcher_dependency *)linklist_getindex(x->p_dependencies, k);
            assert(a->name != b->name || a->type != b->type);
        }
#endif
    // Runs even when nothing was added, unlike in jpatcher_insertdependency, where a refused call
    // returns before the editor is told.
    jpatcher_updatedependencies(x);
    return err;
}

long jpatcher_getnumdependencies(t_jpatcher *x)
{
    // A null patcher and a missing list both count as 0. The range checks of the other methods
    // rely on this to keep them from touching either.
    return x && x->p_dependencies ? (long)linklist_getsize(x->p_dependencies) : 0;
}

t_plixerr jpatcher_getdependencyat(t_jpatcher *x, long index, symbol **name, t_fourcc *type)
{
    // The outs are cleared before any check, so a failed call leaves null and 0 instead of old
    // values. Either pointer may be null when the caller does not want that part.
    if (name)
        *name = nullptr;
    if (type)
        *type = 0;
    if (index < 0 || index >= jpatcher_getnumdependencies(x))
        return PLIX_ERR_GENERIC;
    auto *item = (t_jpatcher_dependency *)linklist_getindex(x->p_dependencies, index);
    if (!item)
        return PLIX_ERR_GENERIC;
    if (name)
        *name = item->name;
    if (type)
        *type = item->type;
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_insertdependency(t_jpatcher *x, long index, symbol *name, t_fourcc type)
{
    // The index may equal the count, meaning the place after the last item: with three items 0 to
    // 3 pass and 4 is refused. Without a list only 0 passes.
    if (!x || !name || index < 0 || index > jpatcher_getnumdependencies(x))
        return PLIX_ERR_GENERIC;
    const t_jpatcher_dependency key = {name, type};
    for (long i = 0; i < jpatcher_getnumdependencies(x); i++) {
        auto *had = static_cast<t_jpatcher_dependency *>(linklist_getindex(x->p_dependencies, i));
        if (had && had->name == name && had->type == type)
            return PLIX_ERR_GENERIC;
    }
    if (!x->p_dependencies) {
        x->p_dependencies = linklist_new();
        if (!x->p_dependencies)
            return PLIX_ERR_OUT_OF_MEM;
        linklist_flags(x->p_dependencies, OBJ_FLAG_MEMORY);
    }
    auto *item = (t_jpatcher_dependency *)sysmem_newptr((t_ptr_size)sizeof(t_jpatcher_dependency));
    // A list made just above stays in place when this fails; being empty, it counts as 0 like a
    // missing one.
    if (!item)
        return PLIX_ERR_OUT_OF_MEM;
    *item = key;
    linklist_insertindex(x->p_dependencies, item, index);
    jpatcher_updatedependencies(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_deletedependencyat(t_jpatcher *x, long index)
{
    if (index < 0 || index >= jpatcher_getnumdependencies(x))
        return PLIX_ERR_GENERIC;
    linklist_deleteindex(x->p_dependencies, index);   // the list frees its items
    jpatcher_updatedependencies(x);
    return PLIX_ERR_NONE;
}

void jpatcher_deletealldependencies(t_jpatcher *x)
{
    // The list itself is kept, only emptied, and the editor is told even if it was empty already.
    if (!x || !x->p_dependencies)
        return;
    linklist_clear(x->p_dependencies);
    jpatcher_updatedependencies(x);
}

void jpatcher_updatedependencies(t_jpatcher *x)
{
    // Only a patcher that has an editor stored under this symbol has someone to tell; otherwise
    // nothing happens. Every change to the explicit list ends here.
    object *editor = nullptr;
    if (x && object_obex_lookup(x, psym_dependencies_editor, &editor) == 0 && editor)
        object_method(editor, psym_updatedependencies);
}

/* ---------------------------------------------------------------- the computed list */

object *jpatcher_getdependencylist(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // The first request makes the list, and later ones refresh it each time for as long as the
    // patcher is dirty. The patcher keeps the list, so callers must not free it. If making it
    // fails, null is answered and the next request tries again.
    if (!x->p_dependencylist)
        x->p_dependencylist = (object *)dependencylist_new((object *)x);
    else if (jpatcher_getdirty(x))
        dependencylist_refresh(computed(x));
    return x->p_dependencylist;
}

/* ---------------------------------------------------------------- the patcher file */

void jpatcher_savedependencies(t_jpatcher *x, struct _dictionary *d)
{
    // For a null patcher the count is 0, so the next line returns before it reads p_project.
    const long n = jpatcher_getnumdependencies(x);
    if (!d || n == 0 || x->p_project)
        return;
    std::vector<atom> entries;
    for (long i = 0; i < n; i++) {
        symbol *name = nullptr;
        t_fourcc type = 0;
        if (jpatcher_getdependencyat(x, i, &name, &type) != 0)
            continue;
        t_dictionary *e = dictionary_new();
        if (!e)
            continue;
        dictionary_appendsym(e, csym_name, name);
        dictionary_appendsym(e, csym_type, type_symbol(type));
        atom a;
        atom_setobj(&a, e);
        entries.push_back(a);
    }
    t_atomarray *arr = atomarray_new((long)entries.size(), entries.empty() ? nullptr : entries.data());
    if (!arr) {
        // No array took the entries over, so they are freed here one by one.
        for (atom &a : entries)
            object_free(atom_getobj(&a));
        return;
    }
    // From here the array owns the entry dictionaries and frees them with itself, so this must be
    // set before it is handed to d.
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, psym_dependencies, (object *)arr);
}

long jpatcher_unique3rdpartyexternslist(struct _linklist *list, object *o)
{
    plixclass *c = o ? object_class(o) : nullptr;
    // Only a class that is the very one registered under its name for boxes, and that has a path,
    // goes on; the rest are passed over.
    if (!list || !c || !c->c_sym || class_getifloaded(csym_box, c->c_sym) != c || !class_getpath(c))
        return 0;
    symbol *yes = psym_yes;
    // Either property set to "yes" keeps the class out. The values are symbols, so comparing
    // pointers is enough.
    if (class_getproperty(c, psym_nrvfactoryexternal) == yes ||
        class_getproperty(c, psym_nrvexcludefromcollectives) == yes)
        return 0;
    for (long i = 0; i < (long)linklist_getsize(list); i++)
        if (((plixclass *)linklist_getindex(list, i))->c_sym == c->c_sym)
            return 0;
    // The list receives the class itself and not a copy, so it must be one that does not free its
    // items.
    linklist_append(list, c);
    return 0;
}

void jpatcher_doappenddependencycachetodictionary(t_jpatcher *x, struct _dictionary *d, long leaveexterns)
{
    // Only a patcher without a parent writes the cache; a subpatcher returns here.
    if (!x || !d || jpatcher_getparentpatcher(x))
        return;
    std::vector<atom> entries;
    // Takes the entry over into entries, which holds it until the array does. A null entry is
    // dropped, so the result of cache_entry can be passed straight in.
    auto add = [&](t_dictionary *e) {
        if (!e)
            return;
        atom a;
        atom_setobj(&a, e);
        entries.push_back(a);
    };
    // The save that asks has just walked x's own boxes: when none held a subpatcher, the walk for dirty
    // subpatchers has none to find; when none held an object of a class loaded from a file either, the walk for
    // such classes finds none.
    bool subpatchers = true, fileclasses = true;
    const bool met = jpatcher_files_boxesmet(x, &subpatchers, &fileclasses);
    t_dependencylist *l = nullptr;
    // With no subpatchers, x's own dirty state is the whole answer and the deeper check can be
    // left out. A list must already exist, though; otherwise the other branch has
    // jpatcher_getdependencylist make it.
    if (met && !subpatchers && x->p_dependencylist) {
        if (jpatcher_files_getdirty(x, false))
            dependencylist_refresh(computed(x));
        l = computed(x);
#if PLIX_INVARIANTS
        assert(jpatcher_files_getdirty(x, false) == jpatcher_getdirty(x) &&
               "a patcher without subpatchers is dirty alone");
#endif
    } else {
        l = (t_dependencylist *)jpatcher_getdependencylist(x);
    }
    for (long i = 0; i < dependencylist_getsize(l); i++) {
        t_dependency *dep = dependencylist_getindex(l, i);
        // With leaveexterns set, an implicit entry of type 0 or T_ILAX is dropped, while an
        // explicit one stays whatever its type. An entry whose path is 0 is left out below in
        // either case.
        const bool wanted = !leaveexterns || (dep->d_flags & DEPENDENCY_FLAG_EXPLICIT) ||
                            (dep->d_type != 0 && dep->d_type != T_ILAX);
        if (wanted && dep->d_path != 0)
            add(cache_entry(x, dep));
    }
    // The walk is skipped only when the save's findings show neither subpatchers nor classes
    // loaded from files. A subpatcher alone is reason enough to walk, since such objects may stand
    // inside it.
    if ((!named(x->p_classnamespace) || x->p_classnamespace == csym_box) && (!met || subpatchers || fileclasses)) {
        t_linklist *classes = linklist_new();
        if (classes) {
            // The items are live classes that the list only refers to; without this flag, freeing
            // the list would free them as well.
            linklist_flags(classes, OBJ_FLAG_DATA);
            extern_walk walk{classes};
            jpatcher_iterate(x, collect_externs, &walk, 1 | 2 | 8, nullptr);
            for (long i = 0; i < (long)linklist_getsize(classes); i++) {
                plixclass *c = (plixclass *)linklist_getindex(classes, i);
                // The class's file name is preferred and its own name is the fallback, so a file
                // name "foo" is listed as "foo.qxo".
                symbol *file = named(c->c_filename) ? c->c_filename : c->c_sym;
                t_dictionary *e = dictionary_new();
                if (!e)
                    continue;
                dictionary_appendsym(e, csym_name, gensym((std::string(file->s_name) + ".qxo").c_str()));
                dictionary_appendsym(e, csym_type, type_symbol(T_ILAX));
                add(e);
            }
            object_free(classes);
        }
    }
    t_atomarray *arr = atomarray_new((long)entries.size(), entries.empty() ? nullptr : entries.data());
    if (!arr) {
        for (atom &a : entries)
            object_free(atom_getobj(&a));
        // An empty array stands in, so the key is still written. It is also written when there are
        // no entries, unlike "dependencies", which is then left out.
        arr = atomarray_new(0, nullptr);
        if (!arr)
            return;
    }
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, psym_dependency_cache, (object *)arr);
}

/* ---------------------------------------------------------------- the "dependency" message */

void jpatcher_dependency(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return;
    symbol *cmd = atom_getsym(argv);
    // Changes go through the controller, whereas look-ups and dumps read the patcher directly.
    auto *controller = (t_jpatchercontroller *)x->p_controller;
    if (argc >= 2) {
        if (cmd == csym_add && atom_gettype(argv + 1) == A_SYM) {
            symbol *name = atom_getsym(argv + 1);
            // The type is worked out from the file name and starts as 0, the value that matches
            // any type in a search.
            t_fourcc type = 0;
            fileformat_type(name->s_name, &type);
            jpatchercontroller_adddependency(controller, name, type);
            return;
        }
        if (cmd == csym_addfolder && atom_gettype(argv + 1) == A_SYM) {
            jpatchercontroller_adddependency(controller, atom_getsym(argv + 1), T_FOLD);
            return;
        }
        if (cmd == csym_remove && atom_gettype(argv + 1) == A_SYM) {
            // Type 0 matches any type, so the first item of that name goes: with "foo" listed
            // under two types at 1 and 3, one message removes item 1 and a second is needed for
            // the other.
            t_jpatcher_dependency key = {atom_getsym(argv + 1), 0};
            void *found = nullptr;
            long index = x->p_dependencies
                             ? (long)linklist_findfirst(x->p_dependencies, &found, jpatcher_finddependency, &key)
                             : -1;
            if (index < 0)
                object_error((object *)x, "dependency remove: %s is not a dependency", key.name->s_name);
            else
                jpatchercontroller_removedependencyat(controller, index);
            return;
        }
        if (cmd == psym_removeat && (atom_gettype(argv + 1) == A_LONG || atom_gettype(argv + 1) == A_FLOAT)) {
            jpatchercontroller_removedependencyat(controller, (long)atom_getlong(argv + 1));
            return;
        }
    }
    // These commands ignore further arguments, so "clear" followed by anything still clears. A
    // two-part command whose argument is missing or of the wrong type also arrives here, matches
    // nothing and does nothing.
    if (cmd == csym_clear)
        jpatchercontroller_cleardependencies(controller);
    else if (cmd == csym_dump)
        dump_explicit(x);
    else if (cmd == psym_dumpall)
        dump_computed(x);
    else if (cmd == psym_cleardependencylist) {
        if (x->p_dependencylist)
            object_free(x->p_dependencylist);
        // Set to null so that the freed list is not used again; the next request then makes a new
        // one from scratch.
        x->p_dependencylist = nullptr;
    } else if (cmd == csym_build)
        build_collective(x);
}

/* ---------------------------------------------------------------- start-up */

void jpatcher_dependencies_fillseams(void)
{
    // The reference fills the global table in place. This must run before the files layer calls
    // through these entries.
    dependencylist_patcherseams &s = g_dependencylist_patcherseams;
    s.classnamespace = seam_classnamespace;
    s.path = seam_path;
    s.getattr = seam_getattr;
    s.numdependencies = seam_numdependencies;
    s.getdependencyat = seam_getdependencyat;
    s.snapshotusage = seam_snapshotusage;
    s.iterateboxes = seam_iterateboxes;
    s.isexternal = classname_isexternal;
    s.fileusage = seam_fileusage;
    s.subpatcher = seam_subpatcher;
    s.loadedname = seam_loadedname;
    s.load = seam_load;
    s.release = seam_release;
    s.savetohandle = seam_savetohandle;
    s.bundleproperty = seam_bundleproperty;
}

} // extern "C"
