/*
** Recent object collections (see objectcollection.h). Each list lives as an atom array in its collection's
** dictionary; an insertion rewrites that one list, so its work is bounded by the list's bound. The table
** keeps its keys in the order they were made so that the saved form does not shuffle between runs.
*/
#include "app/prefs/objectcollection.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Keeps most-recent-first lists of names in collections found by a pair of symbols, and carries
// them between runs through the simple preferences. The first lookup or creation registers the
// class, makes the table and restores what was saved; a pair not yet in the table then gets an
// empty collection. Additions go from objectcollection_addtext through the lookup to
// objectcollection_insert_limited, and a changed list sets the collection's queue element, whose
// task stores the whole table again. Restoring filters the saved atoms through usable_names, so
// both ways into a list keep the same rules.
plixclass *s_objectcollection_class = nullptr;
// Symbols are interned, so hashing and comparing the pointers is enough. A new key enters this map
// and s_order together; objectcollection_save relies on finding each ordered key here.
std::unordered_map<symbol *, t_objectcollection *> *s_table = nullptr;
std::vector<symbol *> *s_order = nullptr;   // keys in the order they were first made

long bound_for(symbol *listname)
{
    return listname == psym_recent ? OBJECTCOLLECTION_RECENT_MAX : OBJECTCOLLECTION_LIST_MAX;
}

// Debug builds only: asserts the list rules after an insertion or a restore.
void check(t_objectcollection *c)
{
#ifndef NDEBUG
    long numkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(c->c_lists, &numkeys, &keys) != 0)
        return;
    for (long k = 0; k < numkeys; k++) {
        long argc = 0;
        atom *argv = nullptr;
        if (dictionary_getatoms(c->c_lists, keys[k], &argc, &argv) != 0)
            continue;
        assert(argc <= bound_for(keys[k]));
        for (long i = 0; i < argc; i++) {
            assert(atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i)->s_name[0]);
            // Searches only the i atoms before this one, so a hit means the name occurs twice.
            assert(objectcollection_getindex(i, argv, atom_getsym(argv + i)) < 0);
        }
    }
    dictionary_freekeys(c->c_lists, numkeys, keys);
#else
    (void)c;
#endif
}

// The collection passed in is ignored: a change in one of them writes them all.
void save_task(t_objectcollection *)
{
    objectcollection_save();
}

void collection_free(t_objectcollection *c)
{
    // Either member can be null here, because objectcollection_new also frees a collection whose
    // parts could not all be made.
    if (c->c_save)
        qelem_free(c->c_save);
    c->c_save = nullptr;
    if (c->c_lists)
        object_free(c->c_lists);
    c->c_lists = nullptr;
}

void *collection_new(void)
{
    return nullptr;   // made only by objectcollection_new
}

void ensure_table(void)
{
    if (!s_table) {
        s_table = new std::unordered_map<symbol *, t_objectcollection *>();
        s_order = new std::vector<symbol *>();
    }
}

symbol *key_for(symbol *ns, symbol *kind)
{
    // A null symbol counts as an empty name: no namespace and the kind "newobj" give "|newobj".
    // The length includes the bar, so 255 bytes pass and 256 give null.
    const std::string key = std::string(ns ? ns->s_name : "") + "|" + (kind ? kind->s_name : "");
    return key.size() > OBJECTCOLLECTION_KEY_MAX ? nullptr : gensym(key.c_str());
}

/* The names of a saved list that can go into a collection: symbols other than the empty one, first
   occurrence only, at most the bound. */
std::vector<atom> usable_names(long argc, const atom *argv, long bound)
{
    std::vector<atom> out;
    // The bound counts names kept, not atoms read: with a bound of 2, the atoms a, 5, a, b give a,
    // b.
    for (long i = 0; i < argc && (long)out.size() < bound; i++) {
        if (atom_gettype(argv + i) != A_SYM)
            continue;
        symbol *s = atom_getsym(argv + i);
        if (!s || !s->s_name[0] || objectcollection_getindex((long)out.size(), out.data(), s) >= 0)
            continue;
        out.push_back(argv[i]);
    }
    return out;
}

} // namespace

extern "C" {

void objectcollection_initclass(void)
{
    // The table doubles as the "already done" mark. If the class cannot be made it stays null, and
    // the next call tries again.
    if (s_table)
        return;
    if (!s_objectcollection_class) {
        plixclass *c = class_new("objectcollection", PLIX_METHOD(collection_new), PLIX_METHOD(collection_free),
                                 sizeof(t_objectcollection), nullptr, 0);
        if (!c)
            return;
        class_register(csym_nobox, c);
        s_objectcollection_class = c;
    }
    // Must come before the restore: objectcollection_restorefrom calls objectcollection_new, which
    // calls this function again, and only the existing table stops the recursion.
    ensure_table();
    if (t_dictionary *prefs = simpleprefs_dictionary()) {
        object *saved = nullptr;
        if (dictionary_entryisdictionary(prefs, psym_objectcollection) &&
            dictionary_getdictionary(prefs, psym_objectcollection, &saved) == 0 && saved)
            objectcollection_restorefrom(reinterpret_cast<t_dictionary *>(saved));
    }
}

t_objectcollection *objectcollection_new(symbol *ns, symbol *kind)
{
    assert(systhread_ismainthread());
    // May itself restore a collection under this same key; the code below then replaces it with
    // the new empty one.
    objectcollection_initclass();
    symbol *key = key_for(ns, kind);
    if (!s_objectcollection_class || !key)
        return nullptr;
    auto *c = static_cast<t_objectcollection *>(object_alloc(s_objectcollection_class));
    if (!c)
        return nullptr;
    c->c_lists = dictionary_new();
    c->c_save = qelem_new(c, PLIX_METHOD(save_task));
    c->c_key = key;
    if (!c->c_lists || !c->c_save) {
        object_free(c);
        return nullptr;
    }
    auto it = s_table->find(key);
    if (it != s_table->end()) {
        // Pointers to the replaced collection die here, as do arrays got from its lists. The key
        // is already in s_order and keeps its place there.
        object_free(it->second);
        it->second = c;
    } else {
        s_table->emplace(key, c);
        s_order->push_back(key);
    }
    return c;
}

t_objectcollection *objectcollection_lookup(symbol *ns, symbol *kind)
{
    // Comes before the search so that saved collections are in the table; otherwise the first
    // lookup would miss them.
    objectcollection_initclass();
    symbol *key = key_for(ns, kind);
    if (!key || !s_table)
        return nullptr;
    auto it = s_table->find(key);
    return it != s_table->end() ? it->second : objectcollection_new(ns, kind);
}

void objectcollection_parsekey(symbol *key, symbol **ns, symbol **kind)
{
    if (!key)
        return;
    // A namespace holding a bar splits differently but rejoins to the same key: "a|b" with "c"
    // comes back as "a" with "b|c", and both make "a|b|c".
    const char *bar = strchr(key->s_name, '|');
    if (!bar)
        return;
    if (ns)
        *ns = gensym(std::string(key->s_name, (size_t)(bar - key->s_name)).c_str());
    if (kind)
        *kind = gensym(bar + 1);
}

long objectcollection_getindex(long argc, const atom *argv, symbol *name)
{
    if (!name || !name->s_name[0])
        return -1;
    for (long i = 0; i < argc; i++)
        if (atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i) == name)
            return i;
    return -1;
}

// Changes the list only; asking for a save is left to the caller, which uses the result to decide.
long objectcollection_insert_limited(t_objectcollection *c, symbol *listname, symbol *name)
{
    if (!c || !listname || !name || !name->s_name[0])
        return 0;
    long argc = 0;
    atom *argv = nullptr;
    if (dictionary_getatoms(c->c_lists, listname, &argc, &argv) != 0) {
        atom a;
        atom_setsym(&a, name);
        dictionary_appendatoms(c->c_lists, listname, 1, &a);
        check(c);
        return 1;
    }
    // A name already in front changes nothing, so repeated use of one name causes no save.
    if (argc > 0 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == name)
        return 0;
    // The name goes first, an earlier occurrence leaves its place, and what passes the bound drops off.
    const long bound = bound_for(listname);
    // Built apart because argv points at the list stored in the dictionary, which is still being
    // read while the new order is made.
    std::vector<atom> next;
    next.reserve((size_t)bound);
    atom first;
    atom_setsym(&first, name);
    next.push_back(first);
    // Adding c to a, b, c gives c, a, b. With "recent" full at 20, a new name is followed by the
    // first 19 old ones and the last is lost.
    for (long i = 0; i < argc && (long)next.size() < bound; i++)
        if (!(atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i) == name))
            next.push_back(argv[i]);
    dictionary_appendatoms(c->c_lists, listname, (long)next.size(), next.data());
    check(c);
    return 1;
}

void objectcollection_addtext(symbol *ns, symbol *kind, symbol *listname, symbol *name)
{
    assert(systhread_ismainthread());
    t_objectcollection *c = objectcollection_lookup(ns, kind);
    if (c && objectcollection_insert_limited(c, listname, name))
        qelem_set(c->c_save);
}

void objectcollection_addobject(symbol *ns, symbol *listname, object *o)
{
    if (!o)
        return;
    objectcollection_addtext(ns, csym_newobj, listname, object_classname(o));
}

// Asking for a list makes the collection when it is missing, and the next save then includes it,
// even empty.
void objectcollection_getlist(symbol *ns, symbol *kind, symbol *listname, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    t_objectcollection *c = objectcollection_lookup(ns, kind);
    if (!c || dictionary_getatoms(c->c_lists, listname, argc, argv) != 0) {
        *argc = 0;
        *argv = nullptr;
    }
}

void objectcollection_save(void)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    // Without a table nothing has been restored yet, so the saved entry is left as it is.
    if (!prefs || !s_table)
        return;
    t_dictionary *all = dictionary_new();
    if (!all)
        return;
    for (symbol *key : *s_order) {
        // A clone goes in because the outer dictionary owns what is appended to it, while the live
        // lists stay with their collection, which frees them.
        t_dictionary *copy = dictionary_clone((*s_table)[key]->c_lists);
        if (copy)
            dictionary_appenddictionary(all, key, reinterpret_cast<object *>(copy));
    }
    // Storing the whole entry again (not changing the dictionary inside it) is what asks for a write.
    dictionary_appenddictionary(prefs, psym_objectcollection, reinterpret_cast<object *>(all));
}

void objectcollection_restorefrom(t_dictionary *saved)
{
    if (!saved)
        return;
    long numkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(saved, &numkeys, &keys) != 0)
        return;
    long refused = 0;
    for (long k = 0; k < numkeys; k++) {
        symbol *ns = nullptr, *kind = nullptr;
        objectcollection_parsekey(keys[k], &ns, &kind);
        object *lists = nullptr;
        // A key without a bar leaves ns and kind null and is refused here.
        if (!ns || !kind || !dictionary_entryisdictionary(saved, keys[k]) ||
            dictionary_getdictionary(saved, keys[k], &lists) != 0 || !lists) {
            refused++;
            continue;
        }
        auto *d = reinterpret_cast<t_dictionary *>(lists);
        // A restored collection takes the place of a live one under the same key; the two are not
        // merged.
        t_objectcollection *c = objectcollection_new(ns, kind);
        if (!c) {
            refused++;
            continue;
        }
        long numlists = 0;
        symbol **names = nullptr;
        if (dictionary_getkeys_ordered(d, &numlists, &names) != 0)
            continue;
        for (long l = 0; l < numlists; l++) {
            long argc = 0;
            atom *argv = nullptr;
            if (dictionary_getatoms_ext(d, names[l], 1, &argc, &argv) != 0) {
                refused++;
                continue;
            }
            // Stored in one piece, which keeps the saved order and queues no save; inserting the
            // names one at a time would reverse them.
            std::vector<atom> kept = usable_names(argc, argv, bound_for(names[l]));
            if (!kept.empty())
                dictionary_appendatoms(c->c_lists, names[l], (long)kept.size(), kept.data());
        }
        dictionary_freekeys(d, numlists, names);
        check(c);
    }
    dictionary_freekeys(saved, numkeys, keys);
    // The count covers whole collections and whole lists; single atoms dropped by usable_names are
    // not reported.
    if (refused)
        error("objectcollection: %ld saved entries are not collections of names and were skipped", refused);
}

// The class stays registered, so the next use only makes a new table and reads the preferences
// again.
void objectcollection_reset_for_tests(void)
{
    if (s_table) {
        for (auto &kv : *s_table)
            object_free(kv.second);
        delete s_table;
        delete s_order;
    }
    s_table = nullptr;
    s_order = nullptr;
}

} // extern "C"
