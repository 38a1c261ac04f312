/*
** The object name table: object name -> its newest entry, file name -> every entry of that file in
** registration order (the lists own the entries), help name -> file name; and the help categories, tables
** of symbol lists made on first definition. Every entry reachable by object name is in its file's list;
** nothing is removed while the application runs. Main thread only.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/kinds/kinds.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>


namespace {

// All nine tables stay null until something is registered, and the look-ups below test for null
// first, so asking before any registration is allowed and finds nothing.
t_hashtab *s_byname = nullptr;  // object name -> entry (not owned)
t_hashtab *s_byfile = nullptr;  // file name -> _linklist of entries (owns the lists, which own the entries)
t_hashtab *s_byhelp = nullptr;  // help name -> file name symbol

// The help categories, each made on its first definition.
t_hashtab *s_classcats = nullptr;    // class name -> categories
// Only the first word counts: a box reading "abc 1 2" is looked up as "abc".
t_hashtab *s_textcats = nullptr;     // first word of a box text -> categories
t_hashtab *s_tagcats = nullptr;      // a patcher's tags -> categories
t_hashtab *s_generalcats = nullptr;  // "generalhelpname" answer -> categories
t_hashtab *s_catfiles = nullptr;     // category -> help files
// Item i belongs to file i of the same category, so an append to one table needs a matching append
// to the other.
t_hashtab *s_catitems = nullptr;     // category -> help items, parallel to the files

const size_t kStripMax = 255;        // the longest file name whose suffix is stripped for the file table

using files_private::isempty;

using files_private::copy_out;

// Entries are plain memory records stored under an object pointer type. The cast back is the only
// valid use of the looked-up pointer; it must not be sent messages or freed as an object.
t_nametab_entry *find_entry(symbol *objectname)
{
    object *o = nullptr;
    if (!s_byname || !objectname || hashtab_lookup(s_byname, objectname, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_nametab_entry *>(o);
}

// The name is looked up exactly as given. A raw file name has to pass through stripped_name first,
// as nametab_oblist does, while nametab_add uses the registered name unchanged, so files have to
// be registered without a suffix to be found again.
t_linklist *file_list(symbol *filename)
{
    object *o = nullptr;
    if (!s_byfile || !filename || hashtab_lookup(s_byfile, filename, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_linklist *>(o);
}

// The file-table key of a file name: its suffix removed when it belongs to a plug-in, patcher or text type.
symbol *stripped_name(const char *filename)
{
    static const t_fourcc kTypes[] = {
        PLIX_FOURCC('?', '?', '?', '?'), PLIX_FOURCC('i', 'L', 'a', 'F'), PLIX_FOURCC('p', 'l', 'x', 'b'),
        PLIX_FOURCC('T', 'E', 'X', 'T'), PLIX_FOURCC('i', 'L', 'a', 'X'), PLIX_FOURCC('q', 'x', '6', '4'),
    };
    // The suffix is cut off in place, so the work is done on a local copy and the caller's string
    // stays as it was.
    char name[kStripMax + 1];
    copy_out(filename, name, sizeof name);
    fileformat_stripsuffix(name, kTypes, long(sizeof kTypes / sizeof kTypes[0]));
    return gensym(name);
}

// Answers the table's own array, not a copy: appending to it changes the stored list, and the
// caller must not free it. A table not made yet counts as one without the key.
t_atomarray *category_list(t_hashtab *table, symbol *key)
{
    object *o = nullptr;
    if (!table || !key || hashtab_lookup(table, key, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_atomarray *>(o);
}

// Takes the address of the table variable so that the first valid definition can create the table.
// A null key or a null or empty category returns before that, leaving the table null, which
// nametab_generalhelpforbox uses to skip whole look-ups.
void define_category(t_hashtab **table, symbol *key, symbol *category)
{
    if (!key || isempty(category))
        return;
    if (!*table)
        *table = hashtab_new(9);
    nametab_appendsym(*table, key, category);
}

// Appends the help of every category listed for key in table.
void collect(t_hashtab *table, symbol *key, t_linklist *files, t_linklist *items)
{
    // Categories are visited in definition order and nothing is merged: when two categories of a
    // key name the same help file, it is appended twice.
    t_atomarray *cats = category_list(table, key);
    if (!cats)
        return;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms(cats, &n, &av);
    for (long i = 0; i < n; i++)
        nametab_entriesforcategory(atom_getsym(av + i), files, items);
}

// n must be the list's size and not zero. The array holds the pointers only, so it outlives the
// list; it is null when memory runs out.
symbol **to_array(t_linklist *list, long n)
{
    symbol **a = reinterpret_cast<symbol **>(sysmem_newptr(t_ptr_size(n) * sizeof(symbol *)));
    if (a)
        linklist_makearray(list, reinterpret_cast<void **>(a), n);
    return a;
}

// Checks in debug builds what nametab_add has just set up: the entry is in its file's list, its
// object name leads to this newest entry, and its help name is not empty.
void objectnames_check_entry(t_nametab_entry *e)
{
    (void)e;
#ifndef NDEBUG
    t_linklist *list = file_list(e->filename);
    assert(list && linklist_objptr2index(list, e) >= 0);
    assert(find_entry(e->objectname) == e);
    assert(!isempty(e->helpname));
#endif
}

} // namespace

extern "C" {

void nametab_init(void)
{
    // s_byname stands for all three tables, which are made and freed together; testing it keeps a
    // later call from replacing filled tables.
    if (s_byname)
        return;
    s_byname = hashtab_new(0);
    // The flag makes the table treat its values as plain data. Without it, freeing the table would
    // treat the entries as objects, although the lists in s_byfile own them.
    hashtab_flags(s_byname, OBJ_FLAG_DATA);
    s_byfile = hashtab_new(0);
    s_byhelp = hashtab_new(0);
}

void nametab_add(symbol *objectname, symbol *filename, symbol *helpname, long value)
{
    if (isempty(objectname) || isempty(filename))
        return;
    // Registration makes the tables itself, so no earlier call to nametab_init is required.
    nametab_init();
    t_nametab_entry *e = reinterpret_cast<t_nametab_entry *>(sysmem_newptr(sizeof(t_nametab_entry)));
    if (!e)
        return;
    e->objectname = objectname;
    e->filename = filename;
    e->helpname = isempty(helpname) ? filename : helpname;
    e->value = value;
    t_linklist *list = file_list(filename);
    if (!list) {
        list = linklist_new();
        if (!list) {
            // Nothing has been stored yet, so freeing the entry here leaves the tables as they
            // were.
            sysmem_freeptr(e);
            return;
        }
        // The list frees its entries as memory blocks, matching the sysmem_newptr above; they have
        // no object header to free them by.
        linklist_flags(list, OBJ_FLAG_MEMORY);
        hashtab_store(s_byfile, filename, &list->l_ob);
    }
    // The list takes ownership before the name table points at the entry. Registering "a" for file
    // "f1" and then for "f2" makes look-ups of "a" answer "f2", while the first entry stays in the
    // list of "f1" and still counts there.
    linklist_append(list, e);
    // Stored as data, so replacing an earlier entry of the same name does not free it; its file's
    // list still holds it.
    hashtab_storeflags(s_byname, objectname, reinterpret_cast<object *>(e), OBJ_FLAG_DATA);
    // Only a help name that was given is mapped. With file "f" and no help name, the entry's help
    // name is "f", but this call adds no mapping from "f" to a file. A help name given twice leads
    // to the file registered last.
    if (!isempty(helpname))
        hashtab_storesym(s_byhelp, helpname, filename);
    objectnames_check_entry(e);
}

void nametab_objectfile(object *app, symbol *s, long ac, atom *av)
{
    (void)app;
    (void)s;
    if (ac < 2 || !av || atom_gettype(av) != A_SYM || atom_gettype(av + 1) != A_SYM)
        return;
    symbol *help = csym_emptyname;
    long value = 0;
    // next moves on only when a help name is present, so the value may directly follow the file
    // name: "a f 3" gives value 3 without a help name, and "a f h 3" gives help name "h" and value
    // 3.
    long next = 2;
    if (ac > next && atom_gettype(av + next) == A_SYM)
        help = atom_getsym(av + next++);
    if (ac > next && (atom_gettype(av + next) == A_LONG || atom_gettype(av + next) == A_FLOAT))
        value = long(atom_getlong(av + next));
    nametab_add(atom_getsym(av), atom_getsym(av + 1), help, value);
}

long nametab_filename(char *out, symbol *objectname)
{
    if (!out)
        return 0;
    if (t_nametab_entry *e = find_entry(objectname)) {
        copy_out(e->filename->s_name, out, NAMETAB_FILENAME_SIZE);
        return 1;
    }
    // Without an entry the object name serves as the file name; a null name gives empty text.
    copy_out(objectname ? objectname->s_name : "", out, NAMETAB_FILENAME_SIZE);
    return 0;
}

long nametab_helpname(char *out, symbol *objectname)
{
    if (!out)
        return 0;
    t_nametab_entry *e = find_entry(objectname);
    copy_out(e ? e->helpname->s_name : "", out, NAMETAB_HELPNAME_SIZE);
    return e ? 1 : 0;
}

long nametab_helptab(symbol *objectname)
{
    // 0 is also a legal registered value; the return of nametab_filename tells whether an entry
    // exists.
    t_nametab_entry *e = find_entry(objectname);
    return e ? e->value : 0;
}

symbol *nametab_filename_for_helpname(symbol *helpname)
{
    symbol *file = nullptr;
    if (!s_byhelp || !helpname || hashtab_lookupsym(s_byhelp, helpname, &file) != 0)
        return nullptr;
    return file;
}

t_linklist *nametab_oblist(const char *filename, symbol **stripped)
{
    // Cleared first so that a null file name still leaves a defined result. The stripped name is
    // handed out even when the file has no list, which nametab_objectname needs for its fallback.
    if (stripped)
        *stripped = nullptr;
    if (!filename)
        return nullptr;
    symbol *key = stripped_name(filename);
    if (stripped)
        *stripped = key;
    return file_list(key);
}

long nametab_objectcount(const char *filename)
{
    t_linklist *list = nametab_oblist(filename, nullptr);
    // Counts entries, not distinct names: registering one name twice for the same file gives 3.
    return 1 + (list ? long(linklist_getsize(list)) : 0);
}

long nametab_objectname(const char *filename, symbol **objectname)
{
    if (!objectname)
        return 0;
    symbol *key = nullptr;
    t_linklist *list = nametab_oblist(filename, &key);
    // Entries are appended, so index 0 is the file's oldest registration, even when its object
    // name has since been registered for another file.
    t_nametab_entry *first = list ? static_cast<t_nametab_entry *>(linklist_getindex(list, 0)) : nullptr;
    if (first) {
        *objectname = first->objectname;
        return 1;
    }
    *objectname = key ? key : csym_emptyname;
    return 0;
}

void nametab_makealias(t_nametab_entry *entry)
{
    // Must run while a class is being installed, since alias applies to that class and takes no
    // class argument.
    if (!entry || isempty(entry->objectname))
        return;
    if (!class_getifloaded_casefree(csym_box, entry->objectname))
        alias(entry->objectname->s_name);
}

void nametab_makealiases(symbol *filename)
{
    if (!filename)
        return;
    // Goes through nametab_oblist, so a file symbol that still carries a known suffix finds its
    // entries too.
    t_linklist *list = nametab_oblist(filename->s_name, nullptr);
    long n = list ? long(linklist_getsize(list)) : 0;
    for (long i = 0; i < n; i++)
        nametab_makealias(static_cast<t_nametab_entry *>(linklist_getindex(list, i)));
}

void nametab_getmatches(const char *text, long *count, symbol ***names, long prefix)
{
    // These early returns, like a failed key fetch below, leave count and names untouched, so
    // callers must initialise both. The length is in bytes, not characters.
    if (!text || !count || !names || std::strlen(text) < 2 || !s_byname || hashtab_getsize(s_byname) == 0)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(s_byname, &n, &keys) != 0)
        return;
    size_t len = std::strlen(text);
    std::vector<symbol *> matches;
    for (long i = 0; i < n; i++) {
        const char *name = keys[i]->s_name;
        // With text "osc", the name "osc1" matches either way, but "myosc" only when prefix is
        // zero.
        if (prefix ? std::strncmp(name, text, len) == 0 : std::strstr(name, text) != nullptr)
            matches.push_back(keys[i]);
    }
    // Frees only the array of keys; the symbols gathered in matches do not depend on it.
    sysmem_freeptr(keys);
    *count = 0;
    *names = nullptr;
    if (matches.empty())
        return;
    symbol **a = reinterpret_cast<symbol **>(sysmem_newptr(t_ptr_size(matches.size()) * sizeof(symbol *)));
    if (!a)
        return;
    std::memcpy(a, matches.data(), matches.size() * sizeof(symbol *));
    *count = long(matches.size());
    *names = a;
}

void nametab_defineclassnamehelpcategory(object *app, symbol *key, symbol *category)
{
    (void)app;
    define_category(&s_classcats, key, category);
}

void nametab_definetexthelpcategory(object *app, symbol *key, symbol *category)
{
    (void)app;
    define_category(&s_textcats, key, category);
}

void nametab_definetaghelpcategory(object *app, symbol *key, symbol *category)
{
    (void)app;
    define_category(&s_tagcats, key, category);
}

void nametab_definegeneralhelpcategory(object *app, symbol *key, symbol *category)
{
    (void)app;
    define_category(&s_generalcats, key, category);
}

void nametab_definehelpnameforcategory(object *app, symbol *category, symbol *helpfile, symbol *helpitem)
{
    (void)app;
    if (isempty(category) || isempty(helpfile))
        return;
    if (!s_catfiles)
        s_catfiles = hashtab_new(9);
    if (!s_catitems)
        s_catitems = hashtab_new(9);
    // Both lists grow together so that items stay parallel to files.
    nametab_appendsym(s_catfiles, category, helpfile);
    // A missing item is stored as the empty symbol, because nametab_appendsym skips null and every
    // later item would then pair with the wrong file.
    nametab_appendsym(s_catitems, category, helpitem ? helpitem : csym_emptyname);
}

// Appends without looking for duplicates, so a repeated definition lists the symbol again. The
// table owns the new list from the store on.
void nametab_appendsym(t_hashtab *table, symbol *key, symbol *sym)
{
    if (!table || !key || !sym)
        return;
    t_atomarray *list = category_list(table, key);
    if (!list) {
        list = atomarray_new(0, nullptr);
        if (!list)
            return;
        hashtab_store(table, key, &list->ob);
    }
    atom a;
    atom_setsym(&a, sym);
    atomarray_appendatom(list, &a);
}

void nametab_entriesforcategory(symbol *category, t_linklist *files, t_linklist *items)
{
    t_atomarray *f = category_list(s_catfiles, category);
    t_atomarray *it = category_list(s_catitems, category);
    if (!f || !files || !items)
        return;
    long nf = 0, ni = 0;
    atom *fv = nullptr, *iv = nullptr;
    atomarray_getatoms(f, &nf, &fv);
    if (it)
        atomarray_getatoms(it, &ni, &iv);
    // Appends one item for each file, padding with the empty symbol, so two lists that start
    // equally long stay so. nametab_generalhelpforbox sizes both of its arrays from the files
    // alone and depends on this.
    for (long i = 0; i < nf; i++) {
        linklist_append(files, atom_getsym(fv + i));
        linklist_append(items, i < ni ? atom_getsym(iv + i) : csym_emptyname);
    }
}

long nametab_generalhelpforbox(object *box, long *count, symbol ***helpfiles, symbol ***helpitems)
{
    if (count)
        *count = 0;
    if (helpfiles)
        *helpfiles = nullptr;
    if (helpitems)
        *helpitems = nullptr;
    if (!box)
        return 0;
    const kinds_boxseams &b = g_kinds_boxseams;
    t_linklist *files = linklist_new();
    t_linklist *items = linklist_new();
    // The lists hold symbols they do not own; as data these are left alone when the lists are
    // freed below.
    linklist_flags(files, OBJ_FLAG_DATA);
    linklist_flags(items, OBJ_FLAG_DATA);

    object *obj = b.jbox_get_object(box);
    // Help is gathered in a fixed order: class name, the object's own answer, first word, tags. A
    // box without an object is looked up by its own class name.
    collect(s_classcats, object_classname(obj ? obj : box), files, items);

    if (obj && s_generalcats) {
        // The method answers through this pointer. It starts null, so an object that lacks the
        // method or sets nothing adds no help.
        symbol *name = nullptr;
        if (method m = zgetfn(obj, psym_generalhelpname))
            m(obj, &name);
        if (!isempty(name))
            collect(s_generalcats, name, files, items);
    }

    // The table is tested first, so the text of a box is not fetched while no text category is
    // defined.
    if (s_textcats && b.isnewex(box)) {
        char text[1024];
        text[0] = 0;
        if (b.box_gettext(box, text, sizeof text) == 0) {
            text[sizeof text - 1] = 0;
            // Cuts at the first blank or line break. Text that begins with a blank leaves an empty
            // word and is not looked up.
            text[std::strcspn(text, " \t\r\n")] = 0;
            if (text[0])
                collect(s_textcats, gensym(text), files, items);
        }
    }

    if (s_tagcats && obj && b.ispatcher(obj)) {
        symbol *tags = object_attr_getsym(obj, csym_tags);
        if (!isempty(tags))
            collect(s_tagcats, tags, files, items);
    }

    long n = long(linklist_getsize(files));
    if (count)
        *count = n;
    if (n && helpfiles)
        *helpfiles = to_array(files, n);
    if (n && helpitems)
        *helpitems = to_array(items, n);
    // The arrays hold their own copies of the symbol pointers, so both lists can go before
    // returning.
    object_free(files);
    object_free(items);
    return n;
}

void nametab_shutdown(void)
{
    t_hashtab **tables[] = {&s_byname, &s_byfile, &s_byhelp, &s_classcats, &s_textcats,
                            &s_tagcats, &s_generalcats, &s_catfiles, &s_catitems};
    // Each variable is set back to null, so later look-ups find nothing and nametab_init can build
    // new tables. Pointers got earlier from nametab_oblist are invalid after this.
    for (t_hashtab **t : tables) {
        if (*t)
            object_free(*t);
        *t = nullptr;
    }
}

void nametab_fill_kernelseams(void)
{
    // The class passed by the kernel is dropped, since alias works on the class being installed.
    g_classic_seams.nametab_makealiases = [](symbol *filename, plixclass *) { nametab_makealiases(filename); };
    g_classic_seams.path_getdefault = path_getdefault;
}

} // extern "C"
