/*
** Collections: the classes "collection", "collectionlist" and "collectionmanager", their JSON form, the
** folders that hold them and the operations that list, find, read, write, rename, delete and test them.
** A collection's contents are 16-byte atom records in a list that frees them as memory blocks; the objects
** in the atoms (child collections, string objects) are the collection's and go with it. Containers nest at
** most COLLECTION_DEPTH_MAX deep and full names are at most COLLECTION_FULLNAME_MAX bytes: deeper children
** and longer names are left out, never cut. Main thread.
*/
#include "browser/collections/collection.h"

#include "browser/search/unibrowser_search.h"
#include "files/files.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/atomtext.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The top collection is depth 0 and each dictionary child is built one deeper; a container at
// depth 64 drops its dictionary children. This bounds the recursion in new_depth, and with it
// every later recursive pass over a finished tree: freeing, converting, naming and finding.
constexpr long COLLECTION_DEPTH_MAX = 64; // container levels a collection made from a dictionary keeps
// Folder listings count a file only when it has this type as well as the suffix;
// collection_initclass registers the suffix with the same type, so the two must change together.
constexpr t_fourcc COLLECTION_FILETYPE = PLIX_FOURCC('m', 'Q', 'u', 'r');

// Null until collection_initclass has run. While it is null, new_depth refuses to build anything
// and is_collection answers false.
plixclass *s_collection_class = nullptr;
plixclass *s_collectionlist_class = nullptr;
// The object that announces changes: collection_write and collection_deletenamed notify through
// it, with the collection's name as the data.
object *s_manager = nullptr;

// Symbols made once, then compared by pointer throughout. That works because gensym returns the
// same symbol for the same text.
struct Syms {
    symbol *collection, *collectionlist, *collectionmanager, *bound;
    symbol *container, *filelist, *query, *unknown;
    symbol *name, *type, *contents, *collections, *sqlresult, *filename;
};
Syms s_sym;

// Must run before any other function here uses s_sym; collection_initclass calls it before it
// makes the first class.
void syms_init()
{
    s_sym.collection = gensym("collection");
    s_sym.collectionlist = gensym("collectionlist");
    s_sym.collectionmanager = gensym("collectionmanager");
    s_sym.bound = gensym("##collectionmanager##");
    s_sym.container = gensym("container");
    s_sym.filelist = gensym("filelist");
    s_sym.query = gensym("query");
    s_sym.unknown = gensym("unknown");
    s_sym.name = gensym("name");
    s_sym.type = gensym("type");
    s_sym.contents = gensym("contents");
    s_sym.collections = gensym("collections");
    s_sym.sqlresult = gensym("sqlresult");
    s_sym.filename = gensym("_filename");
}

// Tests the magic number before asking for the class name, so an object without the live-object
// mark is turned down early. is_class below has no such test and relies on its caller to pass a
// real object.
bool is_collection(const object *o)
{
    return o && s_collection_class && o->o_magic == (t_ptr_int)OB_MAGIC &&
           object_classname((void *)o) == s_sym.collection;
}

bool is_class(const object *o, symbol *name)
{
    return o && object_classname((void *)o) == name;
}

// A list's items in order, walked once (an index look-up walks from the head each time).
std::vector<void *> items_of(t_linklist *l)
{
    // Copies the pointers and ends the walk before the caller acts on any item, so callers may
    // free what the items hold or recurse into other lists without a walk still open. A null list
    // gives an empty vector.
    std::vector<void *> r;
    if (!l)
        return r;
    r.reserve((size_t)linklist_getsize(l));
    t_linklist_walk w;
    linklist_walk_begin(l, &w);
    while (void *item = linklist_walk_next(&w))
        r.push_back(item);
    linklist_walk_end(&w);
    return r;
}

// The items of a list as T, in order.
template <class T>
std::vector<T *> items_as(t_linklist *l)
{
    // The cast is unchecked: T must be what the list really stores, atom records for a
    // collection's contents and collections for a collectionlist.
    std::vector<T *> r;
    for (void *item : items_of(l))
        r.push_back(static_cast<T *>(item));
    return r;
}

// The atoms of the contents, in order (the list's own records; a read-only list takes no lock).
std::vector<atom *> records_of(t_collection *x)
{
    // A null collection and one with null contents both give an empty vector, so the loops over
    // this need no null tests of their own.
    return x ? items_as<atom>(x->c_contents) : std::vector<atom *>();
}

// The collections of a list, in order.
std::vector<t_collection *> collections_of(t_collectionlist *x)
{
    return x ? items_as<t_collection>(x->l_list) : std::vector<t_collection *>();
}

// The child collection an atom holds, or null.
t_collection *child_of(const atom *a)
{
    if (a->a_type != A_OBJ || !is_collection(a->a_w.w_obj))
        return nullptr;
    return (t_collection *)a->a_w.w_obj;
}

// A text value of a dictionary: a symbol or a string object. False for anything else.
bool dict_gettext(t_dictionary *d, symbol *key, std::string *out)
{
    // The out string is written only on success, so a caller's default survives a missing key. A
    // number or any other object counts as not being text and gives false.
    atom a;
    if (!d || dictionary_getatom(d, key, &a) != 0)
        return false;
    if (a.a_type == A_SYM && a.a_w.w_sym) {
        *out = a.a_w.w_sym->s_name;
        return true;
    }
    if (a.a_type == A_OBJ && is_class(a.a_w.w_obj, csym_string)) {
        const char *t = string_getptr((t_string *)a.a_w.w_obj);
        *out = t ? t : "";
        return true;
    }
    return false;
}

// A text atom's text: a symbol's name or a string object's text. False for other atoms.
bool atom_text(const atom *a, std::string *out)
{
    if (a->a_type == A_SYM && a->a_w.w_sym) {
        *out = a->a_w.w_sym->s_name;
        return true;
    }
    if (a->a_type == A_OBJ && is_class(a->a_w.w_obj, csym_string)) {
        const char *t = string_getptr((t_string *)a->a_w.w_obj);
        *out = t ? t : "";
        return true;
    }
    return false;
}

// Declared early because it and new_depth call each other: new_depth turns each nested dictionary
// into a child through this function, which hands that child's atoms back to new_depth.
t_collection *fromdictionary_depth(t_dictionary *d, long depth);

// Builds a collection from atoms without taking over any of the caller's objects: strings are
// cloned and dictionaries are converted, so the caller still frees its own array afterwards. A
// null or empty name gives null. With no atoms c_contents stays null, which the readers treat as
// empty. An item that can't be kept is left out and the rest still go in.
t_collection *new_depth(symbol *name, long type, long ac, atom *av, long depth)
{
    if (!name || name == csym_emptyname || !name->s_name[0] || !s_collection_class)
        return nullptr;
    auto *x = (t_collection *)object_alloc(s_collection_class);
    if (!x)
        return nullptr;
    x->c_name = name;
    x->c_type = (int32_t)type;
    x->c_contents = nullptr;
    if (ac <= 0 || !av)
        return x;
    x->c_contents = linklist_new();
    // Freeing the list must release each record as a plain memory block. The records are atoms,
    // not objects, so the default of freeing items as objects would be wrong here.
    linklist_flags(x->c_contents, OBJ_FLAG_MEMORY);
    for (long i = 0; i < ac; i++) {
        const atom &in = av[i];
        atom kept = in;
        if (in.a_type == A_OBJ) {
            object *o = in.a_w.w_obj;
            object *made = nullptr;
            // Only strings, and dictionaries inside a container, survive. A collection object
            // among the atoms is dropped as well, so children have to arrive as dictionaries, the
            // form collection_getcontents gives them. A dictionary in a file list or query is
            // dropped, as is one that lacks a name or a contents entry.
            if (is_class(o, csym_string))
                made = (object *)string_clone((t_string *)o);
            else if (is_class(o, csym_dictionary) && type == COLLECTION_TYPE_CONTAINER && depth < COLLECTION_DEPTH_MAX)
                made = (object *)fromdictionary_depth((t_dictionary *)o, depth + 1);
            if (!made)
                continue;
            atom_setobj(&kept, made);
        }
        auto *rec = (atom *)sysmem_newptr(sizeof(atom));
        if (!rec) {
            // The clone or child was made just above and nothing else refers to it yet, so it has
            // to be freed here when no record can be allocated for it.
            if (kept.a_type == A_OBJ)
                object_free(kept.a_w.w_obj);
            continue;
        }
        *rec = kept;
        linklist_append(x->c_contents, rec);
    }
    // Set only after the last append. From here on the list is not to change, and readers walk it
    // on that understanding.
    linklist_readonly(x->c_contents, 1);
    return x;
}

// The name and the presence of a contents entry are required; without either the result is null. A
// missing or unfamiliar type becomes unknown, and a contents entry that yields no atoms gives an
// empty collection rather than a failure.
t_collection *fromdictionary_depth(t_dictionary *d, long depth)
{
    std::string name;
    if (!d || !dict_gettext(d, s_sym.name, &name) || !dictionary_hasentry(d, s_sym.contents))
        return nullptr;
    long type = COLLECTION_TYPE_UNKNOWN;
    std::string tname;
    if (dict_gettext(d, s_sym.type, &tname))
        type = collection_typefromname(gensym(tname.c_str()));
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, s_sym.contents, &ac, &av) != 0) {
        ac = 0;
        av = nullptr;
    }
    return new_depth(gensym(name.c_str()), type, ac, av, depth);
}

// The full name of a child under a prefix, or false when it would not fit COLLECTION_FULLNAME_MAX.
bool full_name(const char *prefix, t_collection *child, std::string *out)
{
    *out = prefix ? std::string(prefix) + "/" + child->c_name->s_name : std::string(child->c_name->s_name);
    // On false the callers skip the child, and for a container that means its whole subtree.
    // Example: prefix "Drums" and child "Kicks" give "Drums/Kicks"; a null prefix gives just
    // "Kicks".
    return out->size() < COLLECTION_FULLNAME_MAX;
}

// ---- messages: all called directly with raw arguments ----

void *m_getname(t_collection *x)
{
    // The class registers these wrappers as A_CANT, so arguments and results pass through
    // unconverted. Results that are not pointers, such as sizes and error codes, travel in the
    // pointer-sized return value and the caller casts them back.
    return collection_getname(x);
}

void *m_gettype(t_collection *x)
{
    return collection_gettype(x);
}

void *m_getcontents(t_collection *x)
{
    return collection_getcontents(x);
}

void *m_clone(t_collection *x)
{
    return collection_clone(x);
}

void *l_getsize(t_collectionlist *x)
{
    return (void *)(t_ptr_int)collectionlist_getsize(x);
}

// The index arrives pointer-sized because the message is called with raw arguments; the range test
// is left to collectionlist_getindex.
void *l_getindex(t_collectionlist *x, t_ptr_int index)
{
    return collectionlist_getindex(x, (long)index);
}

void *l_getnamed(t_collectionlist *x, symbol *name)
{
    return collectionlist_getnamed(x, name);
}

void *l_write(t_collectionlist *x, const char *filename, t_ptr_int folder)
{
    return (void *)(t_ptr_int)collectionlist_write(x, filename, (short)folder);
}

void *l_todictionary(t_collectionlist *x)
{
    return collectionlist_todictionary(x);
}

void *l_getnames(t_collectionlist *x, long *count, symbol ***names)
{
    return (void *)(t_ptr_int)collectionlist_getnames(x, count, names);
}

// ---- folders ----

// The collection names of a folder's files: type 'mQur' and ending in the suffix; the name is the file name
// without its final suffix, and only names that may name a collection file count. False when the folder
// cannot be read.
bool folder_names(short folder, std::vector<symbol *> *out)
{
    // Folder 0 is refused here, so callers resolve it to the user's folder first. False means the
    // folder could not be read, while true with nothing added means it holds no collections.
    if (!folder)
        return false;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return false;
    const size_t suffix = std::strlen(COLLECTION_SUFFIX);
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
        const size_t n = std::strlen(name);
        // Requiring a name longer than the suffix rules out a file named by the suffix alone, and
        // it keeps the pointer name + n - suffix inside the buffer for the comparison.
        if (type != COLLECTION_FILETYPE || n <= suffix || std::strcmp(name + n - suffix, COLLECTION_SUFFIX) != 0)
            continue;
        name[n - suffix] = 0;
        // Passing no reason pointer makes the test silent: a file with an unsuitable name is
        // passed over without a message.
        if (collection_checkname(name, nullptr) == 0)
            out->push_back(gensym(name));
    }
    path_closefolder(f);
    return true;
}

// Folder 0 stands for the user's collections folder, looked up but not created. The result can
// still be 0 when there is no such folder, so callers test it.
short resolve_folder(short folder)
{
    return folder ? folder : collection_userfolder(0);
}

std::string file_of(const char *name)
{
    return std::string(name) + COLLECTION_SUFFIX;
}

// The caller frees the block with sysmem_freeptr; the symbols in it are shared and are not freed.
// No names and no memory look alike to the caller: null with a count of 0.
symbol **names_block(const std::vector<symbol *> &names, long *count)
{
    *count = 0;
    if (names.empty())
        return nullptr;
    auto **block = (symbol **)sysmem_newptr((t_ptr_size)(names.size() * sizeof(symbol *)));
    if (!block)
        return nullptr;
    for (size_t i = 0; i < names.size(); i++)
        block[i] = names[i];
    *count = (long)names.size();
    return block;
}

// Package folder ids sit in the list as pointer values, not as objects. Copying them out lets the
// list be freed before the caller starts reading files.
std::vector<short> package_folders()
{
    std::vector<short> r;
    t_linklist *l = collection_packagefolders();
    for (long i = 0; l && i < (long)linklist_getsize(l); i++)
        r.push_back((short)(t_ptr_int)linklist_getindex(l, i));
    if (l)
        object_free(l);
    return r;
}

// A folder id of 0 has to count as failure even when the call reports success, because
// resolve_folder would turn 0 into the user's folder and the factory file would be looked for
// there.
bool factory_folder(short *out)
{
    return path_sysnameinpath("interfaces", out) == 0 && *out;
}

// Pointer comparison is enough, since both sides are symbols made by gensym.
bool holds(symbol **names, long count, symbol *name)
{
    for (long i = 0; i < count; i++)
        if (names[i] == name)
            return true;
    return false;
}

// The collection of a source when its names hold the name.
t_collection *from_source(const char *listfile, short folder, symbol *name)
{
    // Listing the names first keeps the search quiet. collection_getnamedinvol posts an error for
    // a name that can't be a file name, such as "Drums/Kicks", but with a folder source such a
    // name is never among those listed, so the read is not tried. The result belongs to the caller
    // and is null when the name is listed but can't be read or cloned.
    long count = 0;
    symbol **names = nullptr;
    t_collection *found = nullptr;
    if (collection_getnamesinvol(listfile, folder, &count, &names) == 0 && holds(names, count, name))
        found = collection_getnamedinvol(listfile, folder, name->s_name);
    sysmem_freeptr(names);
    return found;
}

// Moves the objects of one array to the end of another; frees the emptied array.
void move_into(t_atomarray *to, t_atomarray *from)
{
    // A null source array is normal: it is what collection_getatomarrayforvol returns when a place
    // can't be read. Such a source adds nothing.
    if (!from)
        return;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(from, &ac, &av);
    // The atoms are copied with their object pointers, so for a moment both arrays refer to the
    // same objects. The source must be emptied before it is freed, because its free-children flag
    // would otherwise take the moved objects with it.
    if (ac > 0)
        atomarray_appendatoms(to, ac, av);
    atomarray_clear(from); // the objects now belong to the other array
    object_free(from);
}

// A null name is allowed, because collection_checkname refuses null and its callers report that
// refusal through here.
void say_refused(const char *what, const char *name, const char *why)
{
    error("collection: can't %s \"%s\": %s", what, name ? name : "", why);
}

} // namespace

PLIX_EXTERN_C_BEGIN

// ---- the classes ----

void collection_initclass(void)
{
    // Makes repeated calls harmless: the first one sets the class pointer and later ones return at
    // once.
    if (s_collection_class)
        return;
    syms_init();
    plixclass *c = class_new("collection", PLIX_METHOD(collection_new), PLIX_METHOD(collection_free),
                             sizeof(t_collection), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getcontents), "getcontents", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_gettype), "gettype", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_clone), "object_clone", A_CANT, 0);
    class_register(csym_nobox, c);
    s_collection_class = c;

    c = class_new("collectionlist", PLIX_METHOD(collectionlist_new), PLIX_METHOD(collectionlist_free),
                  sizeof(t_collectionlist), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_getsize), "getsize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_getindex), "getindex", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_getnamed), "getnamed", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_write), "write", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_todictionary), "todictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(l_getnames), "getnames", A_CANT, 0);
    class_register(csym_nobox, c);
    s_collectionlist_class = c;

    // No fields and no messages; the extra table holds its clients.
    c = class_new("collectionmanager", nullptr, nullptr, sizeof(object) + sizeof(void *), nullptr, 0);
    // The extra table's pointer sits straight after the object header. That is why the size given
    // to class_new adds one pointer, and the two must stay in step.
    class_obexoffset_set(c, sizeof(object));
    class_register(csym_nobox, c);
    s_manager = (object *)object_alloc(c);
    assert(s_manager);
    // The registered object replaces the allocated one, so the pointer kept from here on is the
    // one object_register returns.
    s_manager = (object *)object_register(csym_nobox, symbol_unique(), s_manager);
    // Binding the manager to the symbol lets code that knows only the name "##collectionmanager##"
    // reach it through s_thing.
    s_sym.bound->s_thing = s_manager;

    // Folder listings find collection files by their type.
    fileformat_add(gensym(COLLECTION_SUFFIX), gensym("mQur"), 0, gensym("Collection"), nullptr);
}

object *collection_manager(void)
{
    return s_manager;
}

// Starts at depth 0. The caller keeps its atoms and the objects in them, since new_depth copies
// what it needs.
t_collection *collection_new(symbol *name, long type, long ac, atom *av)
{
    return new_depth(name, type, ac, av, 0);
}

// The objects in the atoms go first, because the records hold the only pointers to them and are
// freed with the list. A child collection comes back into this function through object_free, so a
// whole tree goes from the top. Clearing c_contents makes a second call do nothing.
void collection_free(t_collection *x)
{
    if (!x || !x->c_contents)
        return;
    for (atom *a : records_of(x))
        if (a->a_type == A_OBJ && a->a_w.w_obj)
            object_free(a->a_w.w_obj);
    object_free(x->c_contents); // frees the records
    x->c_contents = nullptr;
}

symbol *collection_getname(t_collection *x)
{
    return x ? x->c_name : nullptr;
}

// Compares pointers, so the argument has to come from gensym. Null and unfamiliar names give the
// unknown type.
long collection_typefromname(symbol *name)
{
    if (name == s_sym.container)
        return COLLECTION_TYPE_CONTAINER;
    if (name == s_sym.filelist)
        return COLLECTION_TYPE_FILELIST;
    if (name == s_sym.query)
        return COLLECTION_TYPE_QUERY;
    return COLLECTION_TYPE_UNKNOWN;
}

symbol *collection_gettype(t_collection *x)
{
    switch (x ? x->c_type : COLLECTION_TYPE_UNKNOWN) {
    case COLLECTION_TYPE_CONTAINER:
        return s_sym.container;
    case COLLECTION_TYPE_FILELIST:
        return s_sym.filelist;
    case COLLECTION_TYPE_QUERY:
        return s_sym.query;
    default:
        return s_sym.unknown;
    }
}

// Returns a new array that owns its objects, so freeing it is the caller's whole duty. Children go
// out as dictionaries, other objects as clones, and an object that can't be copied is left out. A
// null collection gives an empty array, not null. With collection_todictionary this recurses
// through nested containers.
t_atomarray *collection_getcontents(t_collection *x)
{
    t_atomarray *out = atomarray_new(0, nullptr);
    if (!out)
        return nullptr;
    atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
    for (atom *a : records_of(x)) {
        atom copy = *a;
        if (a->a_type == A_OBJ) {
            object *made = nullptr;
            if (t_collection *child = child_of(a))
                made = (object *)collection_todictionary(child);
            else if (a->a_w.w_obj)
                made = (object *)object_clone(a->a_w.w_obj);
            if (!made)
                continue;
            atom_setobj(&copy, made);
        }
        atomarray_appendatom(out, &copy);
    }
    return out;
}

// Only file lists and queries can be cloned; containers, unknown types and null give null. The
// contents are copied twice, once by collection_getcontents and again by collection_new, so
// freeing the array in between leaves the new collection untouched.
t_collection *collection_clone(t_collection *x)
{
    if (!x || (x->c_type != COLLECTION_TYPE_FILELIST && x->c_type != COLLECTION_TYPE_QUERY))
        return nullptr;
    t_atomarray *contents = collection_getcontents(x);
    long ac = 0;
    atom *av = nullptr;
    if (contents)
        atomarray_getatoms(contents, &ac, &av);
    t_collection *c = collection_new(x->c_name, x->c_type, ac, av);
    if (contents)
        object_free(contents);
    return c;
}

t_dictionary *collection_todictionary(t_collection *x)
{
    if (!x)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_appendsym(d, s_sym.name, x->c_name);
    dictionary_appendsym(d, s_sym.type, collection_gettype(x));
    // The dictionary takes over the array. The entry is added even when the array is empty,
    // because fromdictionary_depth refuses a dictionary without one; an empty file list therefore
    // still reads back as a collection.
    if (t_atomarray *contents = collection_getcontents(x))
        dictionary_appendatomarray(d, s_sym.contents, (object *)contents);
    return d;
}

t_collection *collection_fromdictionary(t_dictionary *d)
{
    return fromdictionary_depth(d, 0);
}

// ---- lists ----

t_collectionlist *collectionlist_new(void)
{
    if (!s_collectionlist_class)
        return nullptr;
    auto *x = (t_collectionlist *)object_alloc(s_collectionlist_class);
    if (!x)
        return nullptr;
    x->l_list = linklist_new(); // frees its collections
    return x;
}

void collectionlist_free(t_collectionlist *x)
{
    if (x && x->l_list) {
        object_free(x->l_list);
        x->l_list = nullptr;
    }
}

// The list owns the collection from here on. Null is ignored, so the result of a failed conversion
// can be passed straight in.
void collectionlist_append(t_collectionlist *x, t_collection *c)
{
    if (x && x->l_list && c)
        linklist_append(x->l_list, c);
}

long collectionlist_getsize(t_collectionlist *x)
{
    return x && x->l_list ? (long)linklist_getsize(x->l_list) : 0;
}

t_collection *collectionlist_getindex(t_collectionlist *x, long index)
{
    // A null list has size 0, so every index is turned away here before x->l_list is read.
    if (index < 0 || index >= collectionlist_getsize(x))
        return nullptr;
    return (t_collection *)linklist_getindex(x->l_list, index);
}

t_collection *collectionlist_getnamed(t_collectionlist *x, symbol *name)
{
    t_collection *c = nullptr;
    collectionlist_findbyname(x, &c, name);
    return c;
}

t_dictionary *collectionlist_todictionary(t_collectionlist *x)
{
    const long n = collectionlist_getsize(x);
    // An empty list gives null, not an empty dictionary, and so collectionlist_write returns -1
    // and writes no file for it.
    if (n == 0)
        return nullptr;
    t_atomarray *all = atomarray_new(0, nullptr);
    if (!all)
        return nullptr;
    atomarray_flags(all, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_collection *c : collections_of(x)) {
        if (t_dictionary *d = collection_todictionary(c)) {
            atom a;
            atom_setobj(&a, d);
            atomarray_appendatom(all, &a);
        }
    }
    t_dictionary *d = dictionary_new();
    if (!d) {
        // Until the array is in a dictionary it belongs to this function; its flag makes the free
        // take the collected dictionaries along.
        object_free(all);
        return nullptr;
    }
    dictionary_appendatomarray(d, s_sym.collections, (object *)all);
    return d;
}

long collectionlist_write(t_collectionlist *x, const char *filename, short folder)
{
    t_dictionary *d = collectionlist_todictionary(x);
    if (!d)
        return -1;
    const long err = (long)dictionary_write(d, filename, folder);
    object_free(d);
    return err;
}

long collectionlist_getnames(t_collectionlist *x, long *count, symbol ***names)
{
    // The result is 0 in all cases, so the count is what tells whether there are names. Containers
    // are not listed themselves, only what they hold: a query "Recent" and a container "Drums"
    // holding "Kicks" give "Recent" and "Drums/Kicks".
    if (!count || !names)
        return 0;
    t_atomarray *all = atomarray_new(0, nullptr);
    for (t_collection *c : collections_of(x)) {
        if (!all)
            break;
        if (c->c_type == COLLECTION_TYPE_CONTAINER) {
            collection_getnames(c, all, c->c_name->s_name);
        } else {
            atom a;
            atom_setsym(&a, c->c_name);
            atomarray_appendatom(all, &a);
        }
    }
    std::vector<symbol *> found;
    if (all) {
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(all, &ac, &av);
        for (long i = 0; i < ac; i++)
            found.push_back(atom_getsym(&av[i]));
        object_free(all);
    }
    *names = names_block(found, count);
    return 0;
}

t_collectionlist *collectionlist_fromdictionary(t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (!d || dictionary_getatoms(d, s_sym.collections, &ac, &av) != 0 || ac <= 0)
        return nullptr;
    t_collectionlist *x = collectionlist_new();
    if (!x)
        return nullptr;
    // Entries that are not dictionaries, or that don't make a collection, are skipped. The list
    // returned can therefore be empty although the dictionary had entries, which
    // collectionlist_read tests for.
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == A_OBJ && is_class(av[i].a_w.w_obj, csym_dictionary))
            collectionlist_append(x, collection_fromdictionary((t_dictionary *)av[i].a_w.w_obj));
    return x;
}

long collectionlist_read(const char *filename, short folder, t_collectionlist **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    t_dictionary *d = nullptr;
    // Succeeds only with at least one usable collection. On failure the out pointer is null and
    // there is nothing to free; on success the caller frees the list.
    if (!filename || dictionary_read(filename, folder, &d) != 0 || !d) {
        if (d)
            object_free(d);
        return -1;
    }
    t_collectionlist *x = collectionlist_fromdictionary(d);
    object_free(d);
    if (!x || collectionlist_getsize(x) == 0) {
        if (x)
            object_free(x);
        return -1;
    }
    *out = x;
    return 0;
}

// ---- finding by name ----

long collectionlist_findbyname(t_collectionlist *x, t_collection **out, symbol *name)
{
    // The first match in list order wins, and a container never matches by its own name. Top-level
    // names are compared as symbols, while nested ones are compared as full text that begins with
    // the container's name. The collection found still belongs to the list.
    t_collection *found = nullptr;
    for (t_collection *c : collections_of(x)) {
        if (!name || found)
            break;
        if (c->c_type == COLLECTION_TYPE_CONTAINER)
            collection_findbyname(c, &found, name, c->c_name->s_name);
        else if (c->c_name == name)
            found = c;
    }
    if (out)
        *out = found;
    return found ? 1 : 0;
}

// Depth-first, first match wins. Example: looking for "Drums/Kicks" with prefix "Drums" forms that
// same text at the child "Kicks" and returns 1. Out may be null when only the answer matters;
// otherwise it is null unless something was found.
long collection_findbyname(t_collection *container, t_collection **out, symbol *name, const char *prefix)
{
    if (out)
        *out = nullptr;
    if (!name)
        return 0;
    for (atom *a : records_of(container)) {
        t_collection *child = child_of(a);
        std::string full;
        if (!child || !full_name(prefix, child, &full))
            continue;
        if (child->c_type == COLLECTION_TYPE_CONTAINER) {
            if (collection_findbyname(child, out, name, full.c_str()))
                return 1;
        } else if (full == name->s_name) {
            if (out)
                *out = child;
            return 1;
        }
    }
    return 0;
}

// Forms names through full_name just as collection_findbyname does, so a name listed here is one
// that search can match. The array receives only symbols and needs no free-children flag.
void collection_getnames(t_collection *container, t_atomarray *names, const char *prefix)
{
    if (!names)
        return;
    for (atom *a : records_of(container)) {
        t_collection *child = child_of(a);
        std::string full;
        if (!child || !full_name(prefix, child, &full))
            continue;
        if (child->c_type == COLLECTION_TYPE_CONTAINER) {
            collection_getnames(child, names, full.c_str());
        } else {
            atom n;
            atom_setsym(&n, gensym(full.c_str()));
            atomarray_appendatom(names, &n);
        }
    }
}

// ---- names and folders ----

long collection_checkname(const char *name, const char **why)
{
    // The name becomes a file name, so whatever could lead to another folder is refused, even ".."
    // in the middle, as in "a..b". The length test counts the suffix and leaves room for the
    // terminating zero. The reason is fixed text that the caller does not free, and null when the
    // name passes.
    const char *reason = nullptr;
    if (!name || !name[0])
        reason = "the name is empty";
    else if (name[0] == '.')
        reason = "a name may not begin with \".\"";
    else if (std::strstr(name, ".."))
        reason = "a name may not hold \"..\"";
    else if (std::strpbrk(name, "/\\:"))
        reason = "a name may not hold \"/\", \"\\\" or \":\"";
    else if (std::strlen(name) + std::strlen(COLLECTION_SUFFIX) >= MAX_FILENAME_CHARS)
        reason = "the name is too long";
    else
        for (const unsigned char *p = (const unsigned char *)name; *p; p++)
            if (*p < 0x20 || *p == 0x7f) {
                // The bytes are read as unsigned, so 0x80 and above pass, such as the 0xC3 that
                // begins a UTF-8 "é". As signed values they would be negative and fall below 0x20.
                reason = "a name may not hold a control character";
                break;
            }
    if (why)
        *why = reason;
    return reason ? -1 : 0;
}

short collection_userfolder(long create)
{
    const short product = path_userplixfolder();
    if (!product)
        return 0;
    short folder = 0;
    if (path_getpath(product, "Collections", &folder) == 0 && folder)
        return folder;
    // Where file names are case-sensitive these are two different folders. Trying both before
    // creating means an existing "collections" is used and no second folder appears beside it.
    if (path_getpath(product, "collections", &folder) == 0 && folder)
        return folder;
    if (!create)
        return 0;
    folder = 0;
    if (path_createfolder(product, "Collections", &folder) != 0)
        return 0;
    return folder;
}

t_linklist *collection_packagefolders(void)
{
    // Goes through the list from the end, so removing an item shifts only those already checked.
    // With three folders, dropping index 1 moves the old index 2 down, and index 0 is still next.
    // The caller frees the list.
    t_linklist *l = packages_createsubpathlist("collections", 0);
    if (!l)
        return nullptr;
    // A folder counts only when its own and its parent's names can be read.
    for (long i = (long)linklist_getsize(l) - 1; i >= 0; i--) {
        const short id = (short)(t_ptr_int)linklist_getindex(l, i);
        char own[MAX_PATH_CHARS], parentname[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(id, own, &parent) != 0 || !parent || path_getname(parent, parentname, nullptr) != 0)
            linklist_chuckindex(l, i);
    }
    return l;
}

// ---- files ----

long collection_write(t_collection *x, short folder)
{
    if (!x)
        return -1;
    // A result of its own, apart from -1, lets collection_renamenamed explain that the type is
    // never written instead of treating it as a disk failure.
    if (x->c_type != COLLECTION_TYPE_FILELIST && x->c_type != COLLECTION_TYPE_QUERY)
        return COLLECTION_NOTWRITTEN;
    const char *why = nullptr;
    if (collection_checkname(x->c_name->s_name, &why) != 0) {
        say_refused("write", x->c_name->s_name, why);
        return -1;
    }
    // The user's folder is created only here, after the type and the name have passed, so a
    // refused write leaves no empty folder behind.
    if (!folder)
        folder = collection_userfolder(1);
    if (!folder) {
        say_refused("write", x->c_name->s_name, "the user's collections folder can't be made");
        return -1;
    }
    t_dictionary *d = collection_todictionary(x);
    if (!d) {
        say_refused("write", x->c_name->s_name, "out of memory");
        return -1;
    }
    // dictionary_write says what failed; the old file stays whole then.
    const t_plixerr err = dictionary_write(d, file_of(x->c_name->s_name).c_str(), folder);
    object_free(d);
    if (err != 0)
        return -1;
    // Sent only once the file is written, so a client that reads the collection on hearing this
    // finds the new contents.
    object_notify(s_manager, csym_modified, x->c_name);
    return 0;
}

long collection_deletenamed(const char *name)
{
    // Works only in the user's folder. A file that isn't there gives -1 without a message, while a
    // bad name or a failed deletion is posted. Clients hear of it only after the file is gone.
    const char *why = nullptr;
    if (collection_checkname(name, &why) != 0) {
        say_refused("delete", name, why);
        return -1;
    }
    const short folder = collection_userfolder(0);
    const std::string file = file_of(name);
    if (!folder || !path_exists(folder, file.c_str()))
        return -1;
    if (path_deletefile(file.c_str(), folder) != 0) {
        say_refused("delete", name, "the file could not be deleted");
        return -1;
    }
    object_notify(s_manager, csym_delete, gensym(name));
    return 0;
}

long collection_renamenamed(const char *oldname, const char *newname)
{
    const char *why = nullptr;
    if (collection_checkname(oldname, &why) != 0) {
        say_refused("rename", oldname, why);
        return -1;
    }
    if (collection_checkname(newname, &why) != 0) {
        say_refused("rename to", newname, why);
        return -1;
    }
    const short folder = collection_userfolder(0);
    if (!folder)
        return -1;
    // Loads the whole collection because a rename here is a write under the new name followed by
    // deleting the old file. In that order a failed write leaves the old file in place. Clients
    // get a modified notice for the new name, then a delete notice for the old.
    t_collection *c = collection_getnamedinvol(nullptr, folder, oldname);
    if (!c) {
        say_refused("rename", oldname, "it could not be read");
        return -1;
    }
    const bool same = std::strcmp(oldname, newname) == 0;
    if (!same && path_exists(folder, file_of(newname).c_str())) {
        object_free(c);
        say_refused("rename to", newname, "a collection of that name exists already");
        return -1;
    }
    // The name stored in the file and the file's own name both come from c_name, so changing it
    // before the write changes both together.
    c->c_name = gensym(newname);
    const long written = collection_write(c, folder);
    object_free(c);
    if (written == COLLECTION_NOTWRITTEN) {
        say_refused("rename", oldname, "a collection of its type is never written");
        return -1;
    }
    if (written != 0)
        return -1; // said by the writer; the old file is untouched
    // Must come before the deletion: with equal names the old file is the one just written, and
    // deleting it would lose the collection.
    if (same)
        return 0;
    return collection_deletenamed(oldname) == 0 ? 0 : -1;
}

long collectionlist_writeindividual(t_collectionlist *x, short folder)
{
    if (!folder)
        folder = collection_userfolder(1);
    if (!folder) {
        error("collection: can't write collections: the user's collections folder can't be made");
        return -1;
    }
    // One failure doesn't stop the rest; every collection is tried and the result tells whether
    // any write returned a negative value. Containers are not opened up to write what they hold.
    bool failed = false;
    for (t_collection *c : collections_of(x))
        if (collection_write(c, folder) < 0)
            failed = true;
    return failed ? -1 : 0;
}

long collection_updatefromdictionary(t_dictionary *d)
{
    // Expects the dictionary form with a "collections" array and writes each usable entry to its
    // own file in the user's folder. The dictionary stays the caller's.
    t_collectionlist *x = collectionlist_fromdictionary(d);
    if (!x)
        return -1;
    const long r = collectionlist_writeindividual(x, 0);
    object_free(x);
    return r;
}

// ---- reading by place ----

t_collection *collection_getnamedinvol(const char *listfile, short folder, const char *name)
{
    // With a list file, the name may be a full one such as "Drums/Kicks" and is looked up inside
    // that file. Without one, it names a single file in the folder and must pass
    // collection_checkname. Either way the caller frees the result.
    folder = resolve_folder(folder);
    if (!folder || !name)
        return nullptr;
    if (listfile) {
        t_collectionlist *list = nullptr;
        if (collectionlist_read(listfile, folder, &list) != 0)
            return nullptr;
        t_collection *found = nullptr;
        collectionlist_findbyname(list, &found, gensym(name));
        // What was found belongs to the list, so it is cloned before the list goes. A null find
        // clones to null, as does a collection whose type can't be cloned.
        t_collection *c = collection_clone(found);
        object_free(list);
        return c;
    }
    const char *why = nullptr;
    if (collection_checkname(name, &why) != 0) {
        say_refused("read", name, why);
        return nullptr;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(file_of(name).c_str(), folder, &d) != 0 || !d) {
        if (d)
            object_free(d);
        return nullptr;
    }
    t_collection *c = collection_fromdictionary(d);
    object_free(d);
    return c;
}

t_atomarray *collection_getatomarrayforvol(const char *listfile, short folder)
{
    // Returns dictionaries, not collections, in an array the caller frees. A folder's files are
    // handed over as read, without a test that they would make a collection, and unreadable ones
    // are left out. Null means the place could not be read; a readable folder without collections
    // gives an empty array.
    folder = resolve_folder(folder);
    if (!folder)
        return nullptr;
    if (listfile) {
        t_collectionlist *list = nullptr;
        if (collectionlist_read(listfile, folder, &list) != 0)
            return nullptr;
        t_dictionary *d = collectionlist_todictionary(list);
        object_free(list);
        object *all = nullptr;
        // The entry is taken out before the dictionary is freed, since the array would otherwise
        // go with it.
        if (d && dictionary_getatomarray(d, s_sym.collections, &all) == 0 && all)
            dictionary_chuckentry(d, s_sym.collections); // the array is ours now
        if (d)
            object_free(d);
        return (t_atomarray *)all;
    }
    std::vector<symbol *> names;
    if (!folder_names(folder, &names))
        return nullptr;
    t_atomarray *out = atomarray_new(0, nullptr);
    if (!out)
        return nullptr;
    atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
    for (symbol *name : names) {
        t_dictionary *d = nullptr;
        if (dictionary_read(file_of(name->s_name).c_str(), folder, &d) == 0 && d) {
            atom a;
            atom_setobj(&a, d);
            atomarray_appendatom(out, &a);
        } else if (d) {
            object_free(d);
        }
    }
    return out;
}

long collection_getnamesinvol(const char *listfile, short folder, long *count, symbol ***names)
{
    // A readable folder with no collections returns 0 with a count of 0; -1 is for a place that
    // can't be read. The caller frees the name block with sysmem_freeptr.
    if (!count || !names)
        return -1;
    *count = 0;
    *names = nullptr;
    folder = resolve_folder(folder);
    if (!folder)
        return -1;
    if (listfile) {
        t_collectionlist *list = nullptr;
        if (collectionlist_read(listfile, folder, &list) != 0)
            return -1;
        collectionlist_getnames(list, count, names);
        object_free(list);
        return 0;
    }
    std::vector<symbol *> found;
    if (!folder_names(folder, &found))
        return -1;
    *names = names_block(found, count);
    return 0;
}

// Creates the array on first use and adds to it after that, so one array can gather several
// places. Repeats are kept: a name found both in the user's folder and in a package appears twice.
void collection_dogetallnames(t_atomarray **names, const char *listfile, short folder)
{
    if (!names)
        return;
    if (!*names)
        *names = atomarray_new(0, nullptr);
    long count = 0;
    symbol **found = nullptr;
    if (*names && collection_getnamesinvol(listfile, folder, &count, &found) == 0) {
        for (long i = 0; i < count; i++) {
            atom a;
            atom_setsym(&a, found[i]);
            atomarray_appendatom(*names, &a);
        }
    }
    sysmem_freeptr(found);
}

long collection_getallnames(t_atomarray **out, long flags)
{
    if (!out)
        return -1;
    // Sources are added in the order user, factory, packages. When they yield no names the result
    // is -1 with a null array, whereas collection_getall returns 0 with an empty one.
    t_atomarray *names = nullptr;
    if (flags & COLLECTION_SOURCE_USER) {
        if (const short user = collection_userfolder(0))
            collection_dogetallnames(&names, nullptr, user);
    }
    short factory = 0;
    if ((flags & COLLECTION_SOURCE_FACTORY) && factory_folder(&factory))
        collection_dogetallnames(&names, COLLECTION_FACTORYFILE, factory);
    if (flags & COLLECTION_SOURCE_PACKAGES)
        for (short folder : package_folders())
            collection_dogetallnames(&names, nullptr, folder);
    if (!names || atomarray_getsize(names) == 0) {
        if (names)
            object_free(names);
        *out = nullptr;
        return -1;
    }
    *out = names;
    return 0;
}

long collection_getall(t_atomarray **out, long flags)
{
    if (!out)
        return -1;
    // Fails only when there is no out pointer or no memory for the array. A source that can't be
    // read adds nothing and isn't reported.
    t_atomarray *all = atomarray_new(0, nullptr);
    *out = all;
    if (!all)
        return -1;
    atomarray_flags(all, ATOMARRAY_FLAG_FREECHILDREN);
    if (flags & COLLECTION_SOURCE_USER) {
        if (const short user = collection_userfolder(0))
            move_into(all, collection_getatomarrayforvol(nullptr, user));
    }
    short factory = 0;
    if ((flags & COLLECTION_SOURCE_FACTORY) && factory_folder(&factory))
        move_into(all, collection_getatomarrayforvol(COLLECTION_FACTORYFILE, factory));
    if (flags & COLLECTION_SOURCE_PACKAGES)
        for (short folder : package_folders())
            move_into(all, collection_getatomarrayforvol(nullptr, folder));
    return 0;
}

t_collection *collection_findnamed(symbol *name, long flags)
{
    // The order decides which of several equal names wins: the user's own hides the factory's,
    // which hides a package's. A source that lists the name but can't deliver the collection
    // doesn't end the search; the next one is tried. The caller frees the result.
    if (!name)
        return nullptr;
    if (flags & COLLECTION_SOURCE_USER) {
        const short user = collection_userfolder(0);
        if (t_collection *c = user ? from_source(nullptr, user, name) : nullptr)
            return c;
    }
    short factory = 0;
    if ((flags & COLLECTION_SOURCE_FACTORY) && factory_folder(&factory))
        if (t_collection *c = from_source(COLLECTION_FACTORYFILE, factory, name))
            return c;
    if (flags & COLLECTION_SOURCE_PACKAGES)
        for (short folder : package_folders())
            if (t_collection *c = from_source(nullptr, folder, name))
                return c;
    return nullptr;
}

// ---- membership ----

long collection_maketestdictionary(t_collection *x, t_dictionary **out)
{
    if (!out)
        return -1;
    // The result is a set: each file name is a key with value 1, so membership is a key look-up
    // and a repeated file is one entry. Containers, unknown types, a null collection and a failed
    // search all give an empty dictionary. The caller frees it, after testing it for null, because
    // 0 is returned even when it could not be made.
    t_dictionary *d = dictionary_new();
    *out = d;
    if (!d || !x)
        return 0;
    if (x->c_type == COLLECTION_TYPE_FILELIST) {
        for (atom *a : records_of(x)) {
            std::string file;
            if (atom_text(a, &file) && !file.empty())
                dictionary_appendlong(d, gensym(file.c_str()), 1);
        }
    } else if (x->c_type == COLLECTION_TYPE_QUERY) {
        // The search text: the contents as text, symbols unquoted, a string object as its text.
        std::string text;
        // Terms are joined by single spaces and empty ones are skipped. Contents of "kick" and the
        // number 120 give the search text "kick 120"; the number is not a text atom, so atoms_text
        // formats it.
        for (atom *a : records_of(x)) {
            std::string term;
            if (!atom_text(a, &term))
                term = atoms_text(1, a, ATOM_GETTEXT_NOQUOTE);
            if (term.empty())
                continue;
            text += text.empty() ? "" : " ";
            text += term;
        }
        t_dictionary *result = dictionary_new();
        long rows = 0;
        atom *row = nullptr;
        if (result && unibrowser_search_dosearch(text.c_str(), result) == 0 &&
            dictionary_getatoms(result, s_sym.sqlresult, &rows, &row) == 0) {
            // The rows belong to the result dictionary, so it is freed only after this loop. The
            // file names outlive it as symbols. Rows that are not dictionaries, or have no file
            // name, are passed over.
            for (long i = 0; i < rows; i++) {
                std::string file;
                if (row[i].a_type == A_OBJ && is_class(row[i].a_w.w_obj, csym_dictionary) &&
                    dict_gettext((t_dictionary *)row[i].a_w.w_obj, s_sym.filename, &file) && !file.empty())
                    dictionary_appendlong(d, gensym(file.c_str()), 1);
            }
        }
        if (result)
            object_free(result);
    }
    return 0;
}

PLIX_EXTERN_C_END
