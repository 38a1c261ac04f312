/*
** Project items: making, locating, filing, finding, removing, freeing and opening the item records (see
** projectitems.h). Invariants: a filed item is in exactly one category dictionary (by reference) and in the
** project's lower-case index under its lower-case name; an item is freed only here, after it left both, and
** its "delete" goes out after it is gone; the index makes a look-up by name a hash look-up whatever the
** number of items.
*/
#include "browser/projects/items/projectitems.h"

#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "files/dialogs/typelist.h"
#include "files/formats/fileformat.h"
#include "files/kinds/kinds.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "files/usage/usage.h"
#include "files/watch/filewatcher.h"
#include "kernel/text/strutils.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The lower-case index of each project's items (main thread).
using Index = std::unordered_map<std::string, t_project_dataspec *>;
// Keyed by the project's address. The first item filed makes a project's entry and unfile drops it
// with the last one, so a project without items has no entry and project_itemcount answers 0 for
// it.
std::unordered_map<const t_project *, Index> s_index;

// Folds the ASCII letters A to Z and leaves other bytes as they are, so accented letters still
// compare by case. The length does not change, which fill_lower counts on. Null gives an empty
// string.
std::string lowered(const char *s)
{
    std::string out = s ? s : "";
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Has to follow a change of d_name: d_lowername is the key the item is filed under and unfile
// looks it up again, so a stale copy would leave the entry behind in the index.
void fill_lower(t_project_dataspec *item)
{
    std::string l = lowered(item->d_name->s_name);
    assert(l.size() <= PROJECT_ITEMNAME_MAX);
    // The added 1 copies the terminating zero: "Kick.WAV" has 8 characters, so 9 bytes are
    // written.
    std::memcpy(item->d_lowername, l.c_str(), l.size() + 1);
}

// A null or empty kind becomes "file", so d_kind is set once this has run. The category follows
// from the kind, so the kind may change only while the item is not filed; otherwise unfile would
// look in the wrong dictionary.
void set_kind(t_project_dataspec *item, const char *kind)
{
    item->d_kind = gensym(kind && kind[0] ? kind : "file");
}

// The answer is borrowed from the project's contents. A category that is not there is posted to
// the console, which is why the walks, where that is ordinary, go through category_names instead.
t_dictionary *category_dict(t_project *x, symbol *category)
{
    if (!x || !x->p_contents || !category)
        return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_getdictionary(x->p_contents, category, reinterpret_cast<object **>(&d)) || !d) {
        post("dictionary: bad catagory requested (%s)\n", category->s_name);
        return nullptr;
    }
    return d;
}

// Worked out from the kind at each call, not stored. Null when no category accepts the kind, and
// project_add_dataspec then refuses the item.
symbol *category_of(const t_project_dataspec *item)
{
    t_project_category *c = project_category_forkind(item->d_kind);
    return c ? c->c_name : nullptr;
}

t_project_dataspec *item_in(t_dictionary *d, symbol *name)
{
    object *o = nullptr;
    if (!d || !name || dictionary_getobject(d, name, &o))
        return nullptr;
    return reinterpret_cast<t_project_dataspec *>(o);
}

// Takes the item out of its category and the index (nothing when it is in neither).
void unfile(t_project *x, t_project_dataspec *item)
{
    // A hit by name counts only when it is this very record, so a record that was never filed
    // cannot push out another of the same name. It also makes a second call harmless:
    // project_iterate_specs and project_delete_dataspec unfile first, and project_free_dataspec
    // does it again.
    if (symbol *cat = category_of(item)) {
        t_dictionary *d = nullptr;
        if (x->p_contents && !dictionary_getdictionary(x->p_contents, cat, reinterpret_cast<object **>(&d)) && d &&
            item_in(d, item->d_name) == item)
            dictionary_chuckentry(d, item->d_name);
    }
    auto it = s_index.find(x);
    if (it != s_index.end()) {
        auto e = it->second.find(item->d_lowername);
        if (e != it->second.end() && e->second == item)
            it->second.erase(e);
        if (it->second.empty())
            s_index.erase(it);
    }
}

// The types of a kind (none for "file"), to free with release().
struct KindTypes {
    long count = 0;
    t_fourcc *types = nullptr;
    char alloc = 0;
    explicit KindTypes(const char *kind)
    {
        if (!kind || !std::strcmp(kind, "file") ||
            filekind_getfiletypes(gensym(kind), &count, &types, &alloc) != 0) {
            // A failed look-up may have written some of the fields; cleared, they leave the
            // destructor nothing to free.
            count = 0;
            types = nullptr;
            alloc = 0;
        }
    }
    // alloc tells whether the list was allocated for this caller. A list that came with alloc 0 is
    // left alone.
    ~KindTypes()
    {
        if (alloc && types)
            sysmem_freeptr(types);
    }
    // Two copies would free the same list twice.
    KindTypes(const KindTypes &) = delete;
    KindTypes &operator=(const KindTypes &) = delete;
};

// Carries the gone item's name through the untyped data pointer of project_iterate_specs.
struct Gone {
    symbol *name;
};

// Drops one parent from one item. An implicit item with parents A and B stays when A goes; when B
// goes too its table is freed and the answer PROJECT_ITER_FREE has the walk free the item. An
// explicit item stays without parents.
long forget_parent(t_project *, t_project_dataspec *item, t_project_category *, void *data)
{
    auto *g = static_cast<Gone *>(data);
    if (!item->d_parents)
        return PROJECT_ITER_CONTINUE;
    void *found = nullptr;
    // A nonzero answer means the name is not among the parents.
    if (hashtab_lookup(item->d_parents, g->name, reinterpret_cast<object **>(&found)))
        return PROJECT_ITER_CONTINUE;
    hashtab_chuckkey(item->d_parents, g->name);
    if (hashtab_getsize(item->d_parents) > 0)
        return PROJECT_ITER_CONTINUE;
    object_free(item->d_parents);
    // Cleared so that project_free_dataspec, which may follow at once, does not free the table
    // again.
    item->d_parents = nullptr;
    return item->d_explicit ? PROJECT_ITER_CONTINUE : PROJECT_ITER_FREE;
}

/* The project's dictionary of one category, with its item names in the order they were filed into `names`;
   null (names left empty) when the project holds no such category or its names cannot be read. */
t_dictionary *category_names(t_project *x, t_project_category *cat, std::vector<symbol *> &names)
{
    t_dictionary *d = nullptr;
    if (dictionary_getdictionary(x->p_contents, cat->c_name, reinterpret_cast<object **>(&d)) || !d)
        return nullptr;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) || !keys)
        return nullptr;
    // Copied before the keys are given back, so a walk can go on by its own list while its
    // callback changes the dictionary.
    names.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    return d;
}

} // namespace

extern "C" {

// The walk may free implicit items. A caller that still needs a record afterwards must have taken
// it out of its category first, as project_delete_dataspec does.
void project_items_tellgone(t_project *x, symbol *name)
{
    Gone g{name};
    project_iterate_specs(x, forget_parent, &g);
}

// The caller owns the new record until project_add_dataspec has succeeded; up to then nothing else
// refers to it.
t_project_dataspec *project_init_dataspec(symbol *name, symbol *kind, long explicit_, long local, long toplevel,
                                     short pinned)
{
    // A name of exactly PROJECT_ITEMNAME_MAX characters is accepted, as the terminating zero still
    // fits behind its lower-case copy.
    if (!name || !name->s_name[0] || std::strlen(name->s_name) > PROJECT_ITEMNAME_MAX)
        return nullptr;
    // Cleared memory matters: watcher, parents and patcher start as null, and
    // project_free_dataspec tests them to see what there is to release.
    auto *item = reinterpret_cast<t_project_dataspec *>(sysmem_newptrclear(sizeof(t_project_dataspec)));
    if (!item)
        return nullptr;
    item->d_name = name;
    item->d_explicit = explicit_ ? 1 : 0;
    item->d_local = local ? 1 : 0;
    item->d_toplevel = toplevel ? 1 : 0;
    item->d_pinned = pinned;
    // A kind that was passed wins. Without one it is guessed from the file name, and when that
    // fails too set_kind falls back to "file".
    symbol *k = kind && kind->s_name[0] ? kind : nullptr;
    if (!k && filekind_getname_fromfilename(name->s_name, 0, &k))
        k = nullptr;
    set_kind(item, k ? k->s_name : nullptr);
    fill_lower(item);
    return item;
}

// Asks the quick sources first: the embedded patcher, the watcher's folder, the pinned folder,
// then the searches. name starts as the item's name and a search may rewrite it. local is read as
// the caller's wish and written back, and d_pinned may change on the way.
long project_locate_dataspec(t_project *x, t_project_dataspec *item, char *name, short *folder, long *local)
{
    if (!x || !item || !name || !folder)
        return -1;
    strncpy_zero(name, item->d_name->s_name, long(MAX_PATH_CHARS));
    *folder = 0;
    if (item->d_pinned == PROJECT_EMBEDDED) {
        if (item->d_embedded) {
            *folder = PROJECT_EMBEDDED;
            return 0;
        }
        return -1;
    }
    // Taken without testing that the file is still there. That is why project_watch_dataspec puts
    // the watcher aside when it needs a fresh look.
    if (item->d_watcher && item->d_watcher->path) {
        *folder = item->d_watcher->path;
        return 0;
    }
    if (item->d_pinned && path_exists(item->d_pinned, name)) {
        *folder = item->d_pinned;
        return 0;
    }
    // Has to live until the searches are done: types points into the list that kt frees when it
    // goes out of scope.
    KindTypes kt(item->d_kind->s_name);
    const t_fourcc *types = kt.types;
    short count = short(kt.count);
    short where = 0;
    t_fourcc type = 0;
    if (item->d_local) {
        // A local item is looked for in the project first. When that finds it the pin is cleared,
        // as the project's own search leads there without it.
        if (!project_doresolvefile(x, name, &where, &type, types, count, 1)) {
            item->d_pinned = 0;
            *folder = where;
            return 0;
        }
        // Without a wish from the caller the item counts as local. If the search finds folder -20
        // and leaves found_local at 1, the item is pinned to -20; if it sets found_local to 0, the
        // pin is cleared.
        long found_local = local ? *local : 1;
        if (!project_locatefile_flags(x, name, &where, &type, types, count, &found_local, 0)) {
            item->d_pinned = found_local ? where : 0;
            if (local)
                *local = found_local;
            *folder = where;
            return 0;
        }
        return -1;
    }
    // A global item leaves its pin alone here, and local receives the search's answer even when
    // nothing was found.
    long global = 0;
    long r = project_locatefile_flags(x, name, &where, &type, types, count, &global, 0);
    if (local)
        *local = global;
    if (r)
        return -1;
    *folder = where;
    return 0;
}

// Makes a record, locates its file and corrects name, kind and local flag from what was found.
// Null means refused; a file that cannot be found still gives a record, marked missing.
t_project_dataspec *project_create_dataspec(t_project *x, symbol *name, symbol *kind, long explicit_, long local,
                                       long toplevel, short pinned)
{
    t_project_dataspec *item = project_init_dataspec(name, kind, explicit_, local, toplevel, pinned);
    if (!item || !x)
        return item;
    char found[MAX_PATH_CHARS];
    short folder = 0;
    long wanted = item->d_local;
    // For a missing file the guess made from its name is dropped: the kind goes back to the one
    // passed, or to "file".
    if (project_locate_dataspec(x, item, found, &folder, &wanted)) {
        set_kind(item, kind ? kind->s_name : nullptr);
        item->d_missing = 1;
        return item;
    }
    if (!project_is_device(x) && folder > 0) {
        sysmem_freeptr(item);
        return nullptr;
    }
    // The file turned up elsewhere than in the pinned folder, so the pin no longer holds.
    if (folder != item->d_pinned)
        item->d_pinned = 0;
    // The search may answer with another spelling, for example with a suffix added. Name and
    // lower-case copy change together. A found name that is too long is not taken over; the names
    // then differ and the folder is not remembered below.
    if (std::strcmp(found, item->d_name->s_name) && std::strlen(found) <= PROJECT_ITEMNAME_MAX) {
        item->d_name = gensym(found);
        fill_lower(item);
    }
    symbol *k = nullptr;
    t_fileref ref;
    bool plain = false;
    uint64_t date = 0;
    if (folder != PROJECT_EMBEDDED) {
        // One reading of the file answers its kind's folder tests and gives its watcher's date.
        plain = !fileref_frompath(&ref, folder, found) && !(ref.f_flags & FILEREF_FOLDER) &&
                !fileref_getdatesandsize(&ref, &date, nullptr, nullptr, nullptr);
        // The kind read from the file itself beats the one passed or guessed; when it cannot be
        // read the earlier kind stays.
        if (!(plain ? filekind_getname_plainfile(found, folder, &k) : filekind_getname(found, folder, &k)) && k)
            set_kind(item, k->s_name);
    }
    if (!std::strcmp(found, item->d_name->s_name)) {
        item->d_found = folder; // filing it next names this folder without a second look-up
        item->d_foundplain = plain ? 1 : 0;
        item->d_founddate = date;
    }
    // If the item asked for local (1) and the search answered 0, d_local becomes 0 and
    // d_localchanged records that it was switched.
    if ((wanted ? 1 : 0) != item->d_local) {
        item->d_localchanged = 1;
        item->d_local = wanted ? 1 : 0;
    }
    item->d_missing = 0;
    return item;
}

// Folder 0 asks for a search. A negative folder or PROJECT_EMBEDDED is tested directly for the
// name, with no search, and other positive folders are refused.
t_project_dataspec *project_create_dataspec_forfile(t_project *x, symbol *name, short folder, long explicit_, long local,
                                               long toplevel, short pinned)
{
    if (folder > 0 && folder != PROJECT_EMBEDDED)
        return nullptr;
    if (folder == 0)
        return project_create_dataspec(x, name, nullptr, explicit_, local, toplevel, pinned);
    if (!name || !path_exists(folder, name->s_name))
        return nullptr;
    symbol *k = nullptr;
    if (filekind_getname(name->s_name, folder, &k))
        k = nullptr;
    return project_init_dataspec(name, k, explicit_, local, toplevel, pinned);
}

// d_patcher and d_embedded hold the same patcher, which is how project_free_dataspec knows not to
// send it "wclose". The open count raised here is taken back there, so the record has to be
// released through that function.
t_project_dataspec *project_create_dataspec_forjpatcher(t_project *x, object *patcher)
{
    if (!x || !patcher)
        return nullptr;
    t_project_dataspec *item = project_init_dataspec(x->p_name, gensym("patcher"), 1, 1, 1, PROJECT_EMBEDDED);
    if (!item)
        return nullptr;
    item->d_patcher = patcher;
    item->d_embedded = patcher;
    x->p_openpatchers++;
    return item;
}

long project_dataspec_topath(t_project *x, t_project_dataspec *item, t_project_fileref *out, char *name)
{
    if (!item || !out || !name)
        return -1;
    short folder = 0;
    if (project_locate_dataspec(x, item, name, &folder, nullptr)) {
        // A failed search may have rewritten the buffer, so the item's own name is put back. A
        // missing file is no failure here: the reference has folder 0.
        strncpy_zero(name, item->d_name->s_name, long(MAX_PATH_CHARS));
        folder = 0;
    }
    out->r_name = name;
    out->r_reserved = 0;
    out->r_folder = folder;
    return 0;
}

// On -1 the item is filed nowhere and still belongs to the caller.
long project_add_dataspec(t_project *x, t_project_dataspec *item)
{
    if (!x || !item)
        return -1;
    symbol *cat = category_of(item);
    if (!cat)
        return -1;
    t_dictionary *d = category_dict(x, cat);
    if (!d)
        return -1;
    // Filed by reference, so the dictionary does not own the record. This comes before the index
    // because it can fail, and a failure must not leave an index entry behind.
    if (dictionary_appendobject_flags(d, item->d_name, reinterpret_cast<object *>(item), DICTIONARY_FLAG_REF))
        return -1;
    // The assignment would replace an item of the same lower-case name, so the caller has to make
    // sure beforehand that the name is not taken.
    s_index[x][item->d_lowername] = item;
    char name[MAX_PATH_CHARS];
    t_project_fileref ref;
    if (item->d_found && !item->d_watcher) {
        // Just located when the record was made: the same look-up would find the same folder.
        strncpy_zero(name, item->d_name->s_name, long(sizeof name));
        ref.r_name = name;
        ref.r_reserved = 0;
        ref.r_folder = item->d_found;
    } else {
        project_dataspec_topath(x, item, &ref, name);
    }
    // Apart from the first two, these tests repeat the ones project_watch_dataspec_forfile makes
    // before it creates a watcher, as this branch goes round it.
    if (item->d_found && item->d_foundplain && !item->d_watcher && !x->p_freeing && !item->d_missing &&
        item->d_found < 0 && item->d_pinned != PROJECT_EMBEDDED) {
        // The file was just read when the record was made: its watcher starts from that reading.
        item->d_watcher = filewatcher_new_plainfile(reinterpret_cast<object *>(x), item->d_found,
                                                    item->d_name->s_name, item->d_founddate);
    } else {
        project_watch_dataspec_forfile(x, item, ref.r_folder);
    }
    // Good for one filing only: later the file may have moved.
    item->d_found = 0;
    item->d_foundplain = 0;
    object_notify(x, gensym("add"), &ref);
    project_setdirty(x); // the project file shows the item
    return 0;
}

// Frees a record whether or not it is filed. The pointer is invalid afterwards.
void project_free_dataspec(t_project *x, t_project_dataspec *item)
{
    if (!x || !item)
        return;
    unfile(x, item);
    char name[MAX_PATH_CHARS];
    t_project_fileref ref;
    // Located while the watcher still gives the folder. The name goes into a local buffer, so the
    // reference outlives the record and can be sent once that is freed.
    project_dataspec_topath(x, item, &ref, name);
    if (item->d_watcher)
        object_free(item->d_watcher);
    item->d_watcher = nullptr;
    if (item->d_parents)
        object_free(item->d_parents);
    item->d_parents = nullptr;
    if (item->d_patcher) {
        // Cleared before the patcher is told to close. If closing leads back to
        // project_items_patcherfreed, no item claims the patcher and the open count is not lowered
        // twice.
        object *p = item->d_patcher;
        item->d_patcher = nullptr;
        object_detach_byptr(x, p);
        if (p != item->d_embedded)
            object_method(p, gensym("wclose"));
        x->p_openpatchers--;
        if (x->p_autoorganize && !x->p_freeing)
            project_organize(x, 0);
    }
    sysmem_freeptr(item);
    object_notify(x, gensym("delete"), &ref);
}

// Unless forced, an item that other files still use is kept and turned implicit, so it goes when
// its last parent does.
long project_delete_dataspec(t_project *x, t_project_dataspec *item, long force)
{
    if (!x || !item)
        return -1;
    symbol *name = item->d_name;
    if (!force && item->d_parents && hashtab_getsize(item->d_parents) > 0) {
        item->d_explicit = 0;
        // The item is not touched after this walk, which may free implicit items.
        project_items_tellgone(x, name);
        return 0;
    }
    // Out of its category before the walk: still filed, an implicit item could be freed by the
    // walk and then again below.
    unfile(x, item);
    project_items_tellgone(x, name);
    project_free_dataspec(x, item);
    project_setdirty(x); // the project file no longer shows it
    return 0;
}

// Walks a copy of the names from last to first, so the callback may remove items. Each name is
// looked up again just before use, which skips records freed in the meantime.
long project_iterate_specs(t_project *x, project_itemfn fn, void *data)
{
    if (!x || !fn || !x->p_contents)
        return 0;
    for (long c = 0;; c++) {
        t_project_category *cat = project_category_getindex(c);
        if (!cat)
            break;
        std::vector<symbol *> names;
        t_dictionary *d = category_names(x, cat, names);
        if (!d)
            continue;
        for (long i = long(names.size()) - 1; i >= 0; i--) {
            t_project_dataspec *item = item_in(d, names[size_t(i)]);
            if (!item)
                continue; // gone while walking
            long r = fn(x, item, cat, data);
            if (r == PROJECT_ITER_STOP)
                return -1;
            // The walk frees the item itself; the callback must not do so as well when it gives
            // this answer.
            if (r == PROJECT_ITER_FREE) {
                unfile(x, item);
                project_free_dataspec(x, item);
            }
        }
    }
    return 0;
}

t_project_dataspec *project_spec_from_cat_item_impl(t_project *x, symbol *category, symbol *name, long ignorecase)
{
    if (!x || !category || !name)
        return nullptr;
    t_dictionary *d = category_dict(x, category);
    if (!d)
        return nullptr;
    if (t_project_dataspec *item = item_in(d, name))
        return item;
    if (!ignorecase)
        return nullptr;
    auto it = s_index.find(x);
    if (it == s_index.end())
        return nullptr;
    auto e = it->second.find(lowered(name->s_name));
    // The index covers the whole project, so a hit has to be confirmed in the category asked for:
    // "kick" filed under media is not an answer for patchers.
    if (e == it->second.end() || item_in(d, e->second->d_name) != e->second)
        return nullptr;
    return e->second;
}

// One look-up serves exact and other spellings, since the index key ignores case.
t_project_dataspec *project_finditem(t_project *x, const char *name)
{
    if (!x || !name || !name[0])
        return nullptr;
    auto it = s_index.find(x);
    if (it == s_index.end())
        return nullptr;
    auto e = it->second.find(lowered(name));
    return e == it->second.end() ? nullptr : e->second;
}

long project_itemname_is_unique(t_project *x, symbol *name, t_project_dataspec **out)
{
    t_project_dataspec *item = name ? project_finditem(x, name->s_name) : nullptr;
    if (out)
        *out = item;
    return item ? 0 : 1;
}

long project_spec_ispatcher(const t_project_dataspec *item)
{
    // Symbols are unique by spelling, so comparing pointers compares the kinds.
    return item && (item->d_kind == gensym("patcher") || item->d_kind == gensym("helpfile"));
}

long project_itemcount(t_project *x)
{
    auto it = s_index.find(x);
    return it == s_index.end() ? 0 : long(it->second.size());
}

void project_items_freeall(t_project *x)
{
    if (!x)
        return;
    // Every category is emptied at once and its items freed afterwards, in the order of a walk (categories
    // in turn, each from its last item): taking the items out one by one would search the category's order
    // list for each, which grows with the square of the number of items.
    std::vector<t_project_dataspec *> items;
    // Without contents the loop is skipped, but the index entry is still erased below.
    for (long c = 0; x->p_contents; c++) {
        t_project_category *cat = project_category_getindex(c);
        if (!cat)
            break;
        std::vector<symbol *> names;
        t_dictionary *d = category_names(x, cat, names);
        if (!d)
            continue;
        for (long i = long(names.size()) - 1; i >= 0; i--)
            if (t_project_dataspec *item = item_in(d, names[size_t(i)]))
                items.push_back(item);
        dictionary_clear(d); // the items are held by reference: the dictionary frees none of them
    }
    s_index.erase(x);
    for (t_project_dataspec *item : items)
        project_free_dataspec(x, item); // filed nowhere now: unfile finds nothing to take out
    assert(project_itemcount(x) == 0);
}

// Brings an open patcher to the front, even with show 0, or opens the file. Files that are not
// patchers, devices or snippets go to the editor and leave d_patcher null, so a caller has to test
// that field, not the answer 1.
long project_open_dataspec_vis(t_project *x, t_project_dataspec *item, long show)
{
    if (!x || !item)
        return 0;
    if (item->d_patcher) {
        object_method(item->d_patcher, gensym("front"));
        return 1;
    }
    // Begun here, so each return below has to end it first.
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
    long answer = 0;
    object *patcher = nullptr;
    char name[MAX_PATH_CHARS];
    short folder = 0;
    if (project_locate_dataspec(x, item, name, &folder, nullptr)) {
        eventcontext_end();
        return 0;
    }
    if (item->d_pinned != PROJECT_EMBEDDED) {
        t_fourcc type = 0;
        if (!fileformat_filetype(name, folder, &type, nullptr, 0, 1))
            type = 0;
        t_fourcc types[TYPELIST_MAX];
        short n = 0;
        typelist_make(types, TYPELIST_PATCHERS | TYPELIST_DEVICES | TYPELIST_SNIPPETS, &n);
        if (!typelist_included(type, types, n)) {
            // openfile answers 0 on success, which becomes 1 here.
            answer = g_files_editorseams.openfile(name, folder) == 0;
            eventcontext_end();
            return answer;
        }
        patcher = static_cast<object *>(fileload(name, folder));
        if (!patcher) {
            eventcontext_end();
            return 1;
        }
        recent_add(name, folder, type, 0);
    } else {
        patcher = item->d_embedded;
    }
    if (patcher) {
        if (jpatcher_filetype(reinterpret_cast<t_jpatcher *>(patcher)) != PLIX_FOURCC('t', 'q', 'x', 'd'))
            object_attr_setobj(patcher, gensym("project"), reinterpret_cast<object *>(x));
        if (show)
            object_method(patcher, gensym("vis"));
        // Attached so the project hears from the patcher; project_free_dataspec detaches it again,
        // and the open count moves together with d_patcher.
        object_attach_byptr_register(x, patcher, gensym("nobox"));
        item->d_patcher = patcher;
        x->p_openpatchers++;
    }
    eventcontext_end();
    return 1;
}

void project_open_dataspec(t_project *x, t_project_dataspec *item)
{
    project_open_dataspec_vis(x, item, 1);
}

// Null when there is no such patcher item or opening gave no patcher. show matters only for one
// that is not open yet.
object *project_open_patcher(t_project *x, symbol *name, long show)
{
    t_project_category *c = project_category_forkind(gensym("patcher"));
    if (!x || !c || !name)
        return nullptr;
    t_project_dataspec *item = project_spec_from_cat_item_impl(x, c->c_name, name, 1);
    if (!item)
        return nullptr;
    if (item->d_patcher)
        return item->d_patcher;
    project_open_dataspec_vis(x, item, show);
    return item->d_patcher;
}

// The patcher is already closing, so the item just forgets it: no "wclose" and no detaching as in
// project_free_dataspec. Only the category that takes the kind "patcher" is searched, item by
// item, since nothing maps a patcher back to its item.
long project_items_patcherfreed(t_project *x, object *patcher)
{
    if (!x || !patcher)
        return 0;
    t_project_category *c = project_category_forkind(gensym("patcher"));
    t_dictionary *d = c ? category_dict(x, c->c_name) : nullptr;
    if (!d)
        return 0;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) || !keys)
        return 0;
    t_project_dataspec *owner = nullptr;
    for (long i = 0; i < n && !owner; i++) {
        t_project_dataspec *item = item_in(d, keys[i]);
        if (item && item->d_patcher == patcher)
            owner = item;
    }
    // Given back before the folder is organised, and on both outcomes of the search.
    dictionary_freekeys(d, n, keys);
    if (!owner)
        return 0;
    owner->d_patcher = nullptr;
    x->p_openpatchers--;
    if (x->p_autoorganize)
        project_organize(x, 0);
    return 1;
}

} // extern "C"
