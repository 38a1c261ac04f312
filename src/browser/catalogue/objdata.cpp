/*
** The object catalogue (objdata.h). Invariants: once loaded, every entry of the object list is a dictionary
** holding "name" (its key) and "flags"; the index's categories are in case-insensitive order of name and each
** category's entries in case-insensitive order of "name", equal names in load order; a category of the
** index has at least one entry. Each category is sorted once after all entries are filed, never by sorted
** insertion, so a load of n entries costs n log n.
*/
#include "browser/catalogue/objdata.h"

#include "browser/catalogue/querykind.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Used in two ways by objdata_loadfrom: as the exact file name in the application's folder, and as
// a substring to look for in package file names.
const char *const k_lookupfile = "obj-qlookup.json";

// One category of the index. The entry pointers are borrowed from the dictionaries inside
// Catalogue::list, so they must be dropped whenever that list is freed.
struct CatalogueCategory {
    symbol *name;
    std::vector<t_dictionary *> entries;
};

struct Catalogue {
    t_dictionary *list = nullptr; // owned: the object list
    std::vector<CatalogueCategory> categories;
    // Maps a category name to its position in categories. Positions are used because push_back may
    // move the elements, but sorting changes them, so sort_index rebuilds the map.
    std::unordered_map<symbol *, size_t> byname;
    // Independent of the index: a badge may be stored for a name that no category has.
    // objdata_unload clears it, and so does each objdata_load, which calls objdata_unload first.
    std::unordered_map<symbol *, symbol *> badges;
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

plixclass *s_category_class;

// Falls back to the empty symbol when "name" is missing or null, so callers can read s_name or
// compare the result without a check of their own.
symbol *entry_name(t_dictionary *d)
{
    symbol *s = nullptr;
    return dictionary_getsym(d, gensym("name"), &s) == PLIX_ERR_NONE && s ? s : gensym("");
}

bool entry_less(t_dictionary *a, t_dictionary *b)
{
    return strcasecmp(entry_name(a)->s_name, entry_name(b)->s_name) < 0;
}

// Returns null for a null dictionary, an absent key or a value that is not a dictionary.
// objdata_load relies on the last case to tell real entries from other values. The cast relies on
// the object header being at the start of t_dictionary.
t_dictionary *dict_at(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

/* The atoms of a key, text values as symbols; none when the key is absent. */
void atoms_at(t_dictionary *d, symbol *key, long *ac, atom **av)
{
    *ac = 0;
    *av = nullptr;
    // A failed lookup resets both outputs, so callers can loop up to ac without testing for an
    // error.
    if (d && dictionary_getatoms_ext(d, key, 1, ac, av) != PLIX_ERR_NONE) {
        *ac = 0;
        *av = nullptr;
    }
}

/* An entry's categories: the palette's when it has one, else its own. */
void categories_of(t_dictionary *entry, bool palette, long *ac, atom **av)
{
    static symbol *const category = gensym("category");
    // A palette without "category" gives no atoms at all; the entry's own "category" is not tried
    // instead.
    atoms_at(palette ? dict_at(entry, gensym("palette")) : entry, category, ac, av);
}

// Matches case-sensitive substrings, so one name can set several bits: "Qor Filters" gives 8,
// while "Qor Glimr" gives 8 | 16 = 24.
long flag_bits(const char *category)
{
    long f = 0;
    if (std::strstr(category, "Qor") || std::strstr(category, "Audio"))
        f |= OBJDATA_FLAG_AUDIO;
    if (std::strstr(category, "Glimr"))
        f |= OBJDATA_FLAG_GLIMR;
    return f;
}

/* Files the entry under its categories (appended: each category is sorted once the load is done). */
long index_categories(Catalogue &c, t_dictionary *entry, bool palette)
{
    long ac = 0, flags = 0;
    atom *av = nullptr;
    categories_of(entry, palette, &ac, &av);
    for (long i = 0; i < ac; i++) {
        symbol *cat = atom_gettype(av + i) == A_SYM ? atom_getsym(av + i) : nullptr;
        if (!cat || !cat->s_name[0]) {
            cpost("%s has an empty category\n", entry_name(entry)->s_name);
            continue;
        }
        // The bits are taken before the unlisted test, so a category that ends the loop still
        // contributes its flags. With "Math", "Unlisted Audio", "Qor" the entry is filed under
        // "Math" alone and gets the audio flag from the second name.
        flags |= flag_bits(cat->s_name);
        if (std::strstr(cat->s_name, "Unlisted"))
            break;
        auto found = c.byname.find(cat);
        if (found == c.byname.end()) {
            // The size is read before the push_back below, so it is the position the new category
            // will take: with three categories present, the fourth is mapped to 3.
            found = c.byname.emplace(cat, c.categories.size()).first;
            c.categories.push_back(CatalogueCategory{cat, {}});
        }
        c.categories[found->second].entries.push_back(entry);
    }
    return flags;
}

// Completes one raw entry in place and files it in the index. "name" is written first because
// index_categories reads it for its message about an empty category, and sort_index and the
// queries depend on it later. The palette's "action", "caption" and "pic" are lifted to the entry,
// with the object's name standing in for a missing caption. "flags" comes last, since its bits are
// gathered while filing: a palette filed under "Qor Filters" ends with 1 | 8 = 9.
void prepare_entry(Catalogue &c, symbol *key, t_dictionary *entry)
{
    dictionary_appendsym(entry, gensym("name"), key);
    long flags = 0;
    if (t_dictionary *palette = dict_at(entry, gensym("palette"))) {
        flags = OBJDATA_FLAG_PALETTE | index_categories(c, entry, true);
        symbol *s = nullptr;
        if (dictionary_getsym(palette, gensym("action"), &s) == PLIX_ERR_NONE && s)
            dictionary_appendsym(entry, gensym("palette_action"), s);
        s = nullptr;
        const bool caption = dictionary_getsym(palette, gensym("caption"), &s) == PLIX_ERR_NONE && s;
        dictionary_appendsym(entry, gensym("palette_caption"), caption ? s : key);
        s = nullptr;
        if (dictionary_getsym(palette, gensym("pic"), &s) == PLIX_ERR_NONE && s)
            dictionary_appendsym(entry, gensym("pic"), s);
    } else {
        flags = index_categories(c, entry, false);
    }
    dictionary_appendlong(entry, gensym("flags"), flags);
}

/* The keys of a dictionary in insertion order, copied (the caller's dictionary may change meanwhile). */
std::vector<symbol *> ordered_keys(t_dictionary *d)
{
    std::vector<symbol *> out;
    long n = 0;
    symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return out;
    out.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    return out;
}

// Puts the finished index in order after a load. The stable sort is what keeps equal names in load
// order, including names that differ only in case. The entry vectors are overwritten in place, as
// sorting changes their order but not their length.
void sort_index(Catalogue &c)
{
    // Each name is read once, not at every comparison.
    std::vector<std::pair<symbol *, t_dictionary *>> named;
    for (CatalogueCategory &cat : c.categories) {
        named.clear();
        for (t_dictionary *d : cat.entries)
            named.emplace_back(entry_name(d), d);
        std::stable_sort(named.begin(), named.end(), [](const auto &a, const auto &b) {
            return strcasecmp(a.first->s_name, b.first->s_name) < 0;
        });
        for (size_t i = 0; i < named.size(); i++)
            cat.entries[i] = named[i].second;
    }
    std::stable_sort(c.categories.begin(), c.categories.end(),
                     [](const CatalogueCategory &a, const CatalogueCategory &b) {
                         return strcasecmp(a.name->s_name, b.name->s_name) < 0;
                     });
    // The positions recorded while filing are out of date once the categories have moved, so the
    // map is built again from the sorted vector.
    c.byname.clear();
    for (size_t i = 0; i < c.categories.size(); i++)
        c.byname.emplace(c.categories[i].name, i);
}

// Symbols are compared by address, so the lookup is case-sensitive although the index is ordered
// without regard to case. The pointer stays good until categories is changed or reordered;
// inserting into its entries does no harm. A null name finds nothing.
CatalogueCategory *category_named(symbol *name)
{
    Catalogue &c = catalogue();
    auto found = c.byname.find(name);
    return found == c.byname.end() ? nullptr : &c.categories[found->second];
}

// Stores a function's address in the s_thing of the symbol with that name, so code that knows the
// name can find the function through the symbol. The bytes are copied because a function address
// is not an object pointer.
void publish(const char *name, void *fn)
{
    object *thing = nullptr;
    static_assert(sizeof thing == sizeof fn, "a function pointer fits the symbol's thing");
    std::memcpy(&thing, &fn, sizeof thing);
    gensym(name)->s_thing = thing;
}

/* ---- Filter answers ---- */

void category_free(t_objdata_category *x)
{
    if (x->c_entries)
        object_free(x->c_entries);
    if (x->c_made)
        object_free(x->c_made);
}

void category_initclass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("objdata_category", nullptr, PLIX_METHOD(category_free),
                                 (long)sizeof(t_objdata_category), nullptr, 0, 0);
        class_register(csym_nobox, c);
        s_category_class = c;
    });
}

// Answers null when the record or either of its lists cannot be made. The caller owns the record
// until answer_store takes it over.
t_objdata_category *category_new(symbol *name)
{
    category_initclass();
    auto *x = static_cast<t_objdata_category *>(object_alloc(s_category_class));
    if (!x)
        return nullptr;
    x->c_name = name;
    x->c_entries = linklist_new();
    x->c_made = linklist_new();
    if (!x->c_entries || !x->c_made) {
        object_free(x);
        return nullptr;
    }
    // Marks the items as plain data, so freeing this list leaves the dictionaries alone. Without
    // it, freeing an answer would free catalogue entries, and rows held in both lists would be
    // freed twice.
    linklist_flags(x->c_entries, OBJ_FLAG_DATA);
    return x;
}

/* Stores the record under its name, freeing one stored before; a record that cannot be stored is freed. */
void answer_store(t_hashtab *answer, t_objdata_category *rec, std::vector<t_dictionary *> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), entry_less);
    for (t_dictionary *d : entries)
        linklist_append(rec->c_entries, d);
    // The old record is removed before the new one is stored, so a later one wins: a query kind
    // whose label equals a catalogue category replaces that category's record in this answer.
    hashtab_delete(answer, rec->c_name);
    if (hashtab_store(answer, rec->c_name, &rec->c_ob) != PLIX_ERR_NONE)
        object_free(rec);
}

// Adds one record for each query kind that has a label and at least one row passing the filter.
// Each kept row becomes a small dictionary with "name", "flags" and "rolename", so readers of the
// answer can treat it like a catalogue entry. Null items are skipped, and a null items array adds
// nothing.
void filter_queries(t_hashtab *answer, t_objdata_filterfn fn, void *data, long count, object **items)
{
    for (long i = 0; i < count; i++) {
        auto *qk = reinterpret_cast<t_querykind *>(items ? items[i] : nullptr);
        if (!qk)
            continue;
        long rows = 0;
        symbol **names = nullptr, **kinds = nullptr, *label = nullptr;
        object_method(qk, gensym("execute"), &rows, &names, &kinds);
        object_method(qk, gensym("getlabel"), &label);
        // No record is made without rows or a label. The row loop then does not run, but the
        // blocks "execute" handed back are still freed at the end.
        t_objdata_category *rec = rows > 0 && label ? category_new(label) : nullptr;
        std::vector<t_dictionary *> kept;
        for (long r = 0; rec && r < rows; r++) {
            if (!fn(data, names[r], nullptr, OBJDATA_FLAG_QUERY, kinds ? kinds[r] : nullptr))
                continue;
            t_dictionary *d = dictionary_new();
            if (!d)
                continue;
            dictionary_appendsym(d, gensym("name"), names[r]);
            dictionary_appendlong(d, gensym("flags"), OBJDATA_FLAG_QUERY);
            dictionary_appendsym(d, gensym("rolename"), kinds && kinds[r] ? kinds[r] : gensym(""));
            // The dictionary goes into the owning list at once, so it is freed with the record
            // whatever follows. answer_store later adds it to c_entries in sorted order.
            linklist_append(rec->c_made, d);
            kept.push_back(d);
        }
        if (rec && !kept.empty())
            answer_store(answer, rec, kept);
        else if (rec)
            object_free(rec);
        if (names)
            sysmem_freeptr(names);
        if (kinds)
            sysmem_freeptr(kinds);
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

long objdata_load(t_dictionary *app, long count, t_dictionary **packages)
{
    assert(systhread_ismainthread());
    // The old catalogue goes first, even when app turns out to be null, so a call that answers -1
    // leaves nothing loaded.
    objdata_unload();
    if (!app)
        return -1;
    Catalogue &c = catalogue();
    // The catalogue keeps app itself and frees it in objdata_unload. Entries from the packages are
    // cloned instead, so the caller still owns those dictionaries.
    c.list = app;
    // Only dictionaries are entries: anything else a file names is dropped.
    for (symbol *key : ordered_keys(app))
        if (!dict_at(app, key))
            dictionary_deleteentry(app, key);
    for (long i = 0; i < count; i++)
        for (symbol *key : ordered_keys(packages ? packages[i] : nullptr)) {
            t_dictionary *entry = dict_at(packages[i], key);
            // The first dictionary to name an object wins. If app and two packages all hold "foo",
            // app's entry stays; if just the packages do, the one earlier in the array supplies
            // it.
            if (!entry || dictionary_hasentry(app, key))
                continue;
            if (t_dictionary *copy = dictionary_clone(entry))
                dictionary_appenddictionary(app, key, &copy->ob);
        }
    // Runs after the merge so that application and package entries are prepared alike, and before
    // sort_index, which needs "name" in each entry.
    for (symbol *key : ordered_keys(app))
        prepare_entry(c, key, dict_at(app, key));
    sort_index(c);
    publish("objdata_ismemberofcategory", reinterpret_cast<void *>(objdata_ismemberofcategory));
    publish("objdata_getcategorybadge", reinterpret_cast<void *>(objdata_getcategorybadge));
    return 0;
}

long objdata_loadfrom(short folder)
{
    assert(systhread_ismainthread());
    if (!folder)
        return -1;
    t_dictionary *app = nullptr;
    // Reading comes before objdata_load, so a failure here leaves an already loaded catalogue as
    // it was.
    if (dictionary_read(k_lookupfile, folder, &app) != PLIX_ERR_NONE || !app) {
        cpost("no obj-qlookup.json in your interfaces folder\n");
        return -1;
    }
    std::vector<t_dictionary *> packages;
    if (t_linklist *folders = packages_createsubpathlist("interfaces", 0)) {
        for (long i = 0; i < (long)linklist_getsize(folders); i++) {
            const short other = (short)(t_ptr_int)linklist_getindex(folders, i);
            // The application's own folder may be in the list too; its file has already been read
            // as app.
            if (other == folder)
                continue;
            std::vector<std::string> files;
            if (t_pathfolder *f = path_openfolder(other)) {
                char name[MAX_PATH_CHARS];
                t_fourcc type = 0;
                // A file counts when its name contains the look-up name, so a prefixed one such as
                // "extra-obj-qlookup.json" is read as well, and one folder can supply several.
                while (path_foldernextfile(f, &type, name, 0))
                    if (std::strstr(name, k_lookupfile))
                        files.push_back(name);
                path_closefolder(f);
            }
            // The first file to name an object wins, so sorting makes the result independent of
            // the order in which the folder lists its files.
            std::sort(files.begin(), files.end());
            for (const std::string &file : files) {
                t_dictionary *d = nullptr;
                // An unreadable package file is reported and passed over; the rest of the load
                // goes on.
                if (dictionary_read(file.c_str(), other, &d) != PLIX_ERR_NONE || !d)
                    post("objdata_init: error reading dictionary %s", file.c_str());
                else
                    packages.push_back(d);
            }
        }
        object_free(folders);
    }
    const long answer = objdata_load(app, (long)packages.size(), packages.data());
    for (t_dictionary *d : packages)
        object_free(d);
    return answer;
}

long objdata_init(void)
{
    assert(systhread_ismainthread());
    // 1 means not tried yet, a value the load itself does not return. Both 0 and -1 are
    // remembered, so a failed first attempt is not repeated, and objdata_unload does not reset it.
    static long answer = 1;
    if (answer != 1)
        return answer;
    short path = 0;
    answer = translation_getinterfacepath(k_lookupfile, &path) == 0 && path ? objdata_loadfrom(path) : -1;
    return answer;
}

void objdata_unload(void)
{
    Catalogue &c = catalogue();
    // The index holds pointers into this list, so it is cleared together with the list.
    if (c.list)
        object_free(c.list);
    c.list = nullptr;
    c.categories.clear();
    c.byname.clear();
    c.badges.clear();
}

long objdata_isloaded(void)
{
    // A loaded list without entries still counts as loaded.
    return catalogue().list ? 1 : 0;
}

long objdata_ismemberofcategory(symbol *objectname, symbol *category)
{
    CatalogueCategory *cat = category_named(category);
    if (!cat || !objectname)
        return 0;
    for (t_dictionary *d : cat->entries)
        if (entry_name(d) == objectname)
            return 1;
    return 0;
}

symbol *objdata_getcategorybadge(symbol *category)
{
    auto &badges = catalogue().badges;
    auto found = badges.find(category);
    return found == badges.end() ? nullptr : found->second;
}

void objdata_addobjecttocategory(symbol *objectname, symbol *category)
{
    assert(systhread_ismainthread());
    t_dictionary *entry = objectname ? dict_at(catalogue().list, objectname) : nullptr;
    CatalogueCategory *cat = category_named(category);
    if (!entry || !cat)
        return;
    // upper_bound puts the entry after those with an equal name, which keeps the order that
    // sort_index set up: "blend" goes between "Abs" and "cycle".
    cat->entries.insert(std::upper_bound(cat->entries.begin(), cat->entries.end(), entry, entry_less), entry);
    t_dictionary *palette = dict_at(entry, gensym("palette"));
    if (!palette || !dictionary_hasentry(palette, gensym("category")))
        return;
    long ac = 0;
    atom *av = nullptr;
    atoms_at(palette, gensym("category"), &ac, &av);
    // objdata_performfilter reads the dictionaries and not the index, so the palette's array has
    // to grow too for a filter to see the added category. The old atoms are copied and the new
    // name goes last: two categories become three.
    std::vector<atom> grown(av, av + ac);
    grown.emplace_back();
    atom_setsym(&grown.back(), category);
    if (t_atomarray *array = atomarray_new((long)grown.size(), grown.data()))
        dictionary_appendatomarray(palette, gensym("category"), &array->ob);
}

void objdata_setcategorybadge(symbol *category, symbol *badge)
{
    if (category && badge)
        catalogue().badges[category] = badge;
}

t_dictionary *objdata_getentry(symbol *objectname)
{
    return objectname ? dict_at(catalogue().list, objectname) : nullptr;
}

// Copies the names into a block the caller frees. When the allocation fails, the result is null
// and the count 0, so the two agree.
static symbol **objdata_symbolblock(const std::vector<symbol *> &names, long *count)
{
    auto **out = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)(names.size() * sizeof(symbol *))));
    *count = out ? (long)names.size() : 0;
    if (out)
        std::copy(names.begin(), names.end(), out);
    return out;
}

void objdata_getcategories(long *count, symbol ***names)
{
    if (!count)
        return;
    std::vector<symbol *> out;
    for (const CatalogueCategory &c : catalogue().categories)
        out.push_back(c.name);
    *count = 0;
    if (!out.empty() && names)
        *names = objdata_symbolblock(out, count);
}

void objdata_getcategoryobjects(symbol *category, long *count, symbol ***names)
{
    if (!count)
        return;
    *count = 0;
    CatalogueCategory *cat = category_named(category);
    if (!cat || cat->entries.empty() || !names)
        return;
    std::vector<symbol *> out;
    for (t_dictionary *d : cat->entries)
        out.push_back(entry_name(d));
    *names = objdata_symbolblock(out, count);
}

// Builds its answer from the entry dictionaries in the order of the object list, not from the
// index. Entries that pass the filter are gathered by category first and turned into records
// afterwards, so a category with nothing kept gets no record. The extra query kinds come last.
t_hashtab *objdata_performfilter(t_objdata_filterfn fn, void *data, long flags, long count, object **items)
{
    assert(systhread_ismainthread());
    Catalogue &c = catalogue();
    if (!c.list || !fn)
        return nullptr;
    t_hashtab *answer = hashtab_new(0);
    if (!answer)
        return nullptr;
    static symbol *const kind = gensym("object");
    std::unordered_map<symbol *, std::vector<t_dictionary *>> kept;
    std::vector<symbol *> order;
    for (symbol *key : ordered_keys(c.list)) {
        t_dictionary *entry = dict_at(c.list, key);
        t_atom_long eflags = 0;
        dictionary_getlong(entry, gensym("flags"), &eflags);
        symbol *digest = nullptr;
        if (dictionary_getsym(entry, gensym("digest"), &digest) != PLIX_ERR_NONE)
            digest = nullptr;
        if (!fn(data, entry_name(entry), digest, (long)eflags, kind))
            continue;
        long ac = 0;
        atom *av = nullptr;
        // The flag written by prepare_entry selects the same source of categories that was used at
        // load.
        categories_of(entry, (eflags & OBJDATA_FLAG_PALETTE) != 0, &ac, &av);
        for (long i = 0; i < ac; i++) {
            symbol *cat = atom_gettype(av + i) == A_SYM ? atom_getsym(av + i) : nullptr;
            if (!cat || !cat->s_name[0])
                continue;
            // As at load: an object's categories end at one marked unlisted, so it is shown where it is filed.
            if (std::strstr(cat->s_name, "Unlisted"))
                break;
            auto &list = kept[cat];
            // An empty list means the category has just been met, so order notes each one once, in
            // order of first appearance.
            if (list.empty())
                order.push_back(cat);
            list.push_back(entry);
        }
    }
    for (symbol *cat : order)
        if (t_objdata_category *rec = category_new(cat))
            answer_store(answer, rec, kept[cat]);
    if (flags & OBJDATA_FILTER_EXTRAS)
        filter_queries(answer, fn, data, count, items);
    return answer;
}

// Unlike the index, this order depends on case: in byte order "Zoom" comes before "audio".
// Whatever strcmp answers is reduced to -1, 0 or 1.
long objdata_categoryname_compare(symbol *a, symbol *b)
{
    static symbol *const basic = gensym("Basic");
    if (a == basic)
        return b == basic ? 0 : -1;
    if (b == basic)
        return 1;
    const int cmp = std::strcmp(a->s_name, b->s_name);
    return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
}

long objdata_categoryname_sort(void *a, void *b)
{
    return objdata_categoryname_compare(static_cast<t_objdata_category *>(a)->c_name,
                                        static_cast<t_objdata_category *>(b)->c_name);
}

PLIX_EXTERN_C_END
