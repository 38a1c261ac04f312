// Snapshot, parameter bank and mapping edits: each is one undo step of the right name and category whose undo
// gives back the state before (old name, old position, deleted container, old mapping state), a change that
// cannot be put back or that the parameter subsystem refuses records nothing, and the paste's log of new
// groups becomes one step. A stand-in snapshot list hangs off a test box; stand-in mappings fill the seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/editing/edits_helper.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace parameter_edits_test {

namespace {

/* A snapshot list: containers are dictionaries with "id" and "name", kept in order. */
struct snaplist {
    // The header has to stay the first member, because the pointer that object_alloc returns is
    // cast straight to snaplist.
    object ob;
    // The vector is allocated by the fixture after object_alloc and deleted in sl_free. The list
    // owns the dictionaries in it, so whatever takes one out for good must free it.
    std::vector<t_dictionary *> *items;
};

// Made by the first SnapshotFixture and reused by the later ones, so the class is registered once
// per run.
plixclass *s_snaplist = nullptr;

// Ids are compared as symbol pointers, which works because gensym gives the same pointer for the
// same text.
symbol *dict_id(t_dictionary *d)
{
    symbol *s = nullptr;
    dictionary_getsym(d, gensym("id"), &s);
    return s;
}

// A linear search that stops at the first match and gives -1 for an unknown id. The methods below
// test for that before they index the vector.
long parameter_edits_index_of(snaplist *l, symbol *id)
{
    for (size_t i = 0; i < l->items->size(); i++)
        if (dict_id((*l->items)[i]) == id)
            return (long)i;
    return -1;
}

// The result goes out as an untyped pointer, as the other getters' do, since these methods are
// registered with A_CANT and called without argument checking.
void *sl_getcontainerid(snaplist *, t_dictionary *d)
{
    return dict_id(d);
}
// Hands out the list's own dictionary, not a clone, so the pointer is good only until that
// container is replaced or deleted.
void *sl_getcontainerbyid(snaplist *l, symbol *id)
{
    long i = parameter_edits_index_of(l, id);
    return i < 0 ? nullptr : (*l->items)[(size_t)i];
}
// The index travels inside a pointer, so the caller must cast it back to an integer. Position 0
// then looks like a null pointer, and "not found" is -1, not null.
void *sl_getcontainerposition(snaplist *l, symbol *id)
{
    return (void *)(t_ptr_int)parameter_edits_index_of(l, id);
}
// Takes over d on both paths: it is stored, or freed when the id is unknown. The new container may
// carry another id than the one it replaces: after "d" takes the place of "b", only "d" finds that
// slot.
void sl_replacecontainer(snaplist *l, symbol *id, t_dictionary *d)
{
    long i = parameter_edits_index_of(l, id);
    if (i < 0) {
        object_free(d);
        return;
    }
    object_free((*l->items)[(size_t)i]);
    (*l->items)[(size_t)i] = d;
}
// Stores d itself, so the list owns it from here on. The position is clamped to 0..size, which
// keeps the iterator valid: with three items, 7 becomes 3 and appends, and -1 becomes 0.
void sl_insertcontainer(snaplist *l, t_dictionary *d, t_ptr_int pos, t_ptr_int)
{
    pos = std::max<t_ptr_int>(0, std::min<t_ptr_int>(pos, (t_ptr_int)l->items->size()));
    l->items->insert(l->items->begin() + pos, d);
}
void sl_deletecontainerandfile(snaplist *l, symbol *id)
{
    long i = parameter_edits_index_of(l, id);
    if (i < 0)
        return;
    // Freed before the erase, which would drop only the pointer and leave the dictionary without
    // an owner.
    object_free((*l->items)[(size_t)i]);
    l->items->erase(l->items->begin() + i);
}
// The position counts in the list without the moved container. Moving "a" to 2 in a, b, c first
// leaves b, c, then inserts at 2, the new end, giving b, c, a.
void sl_movecontainer(snaplist *l, symbol *id, t_ptr_int pos)
{
    long i = parameter_edits_index_of(l, id);
    if (i < 0)
        return;
    t_dictionary *d = (*l->items)[(size_t)i];
    l->items->erase(l->items->begin() + i);
    // Clamped after the erase, against the shortened size. The old size would let through an index
    // one past the end.
    pos = std::max<t_ptr_int>(0, std::min<t_ptr_int>(pos, (t_ptr_int)l->items->size()));
    l->items->insert(l->items->begin() + pos, d);
}
// Changes the entry inside the stored dictionary, so the container keeps its id and its place. An
// unknown id is ignored.
void sl_namecontainer(snaplist *l, symbol *id, symbol *name)
{
    long i = parameter_edits_index_of(l, id);
    if (i >= 0)
        dictionary_appendsym((*l->items)[(size_t)i], gensym("name"), name);
}
// Runs from the object_free in the fixture's destructor and frees the containers before the vector
// that holds the pointers to them.
void sl_free(snaplist *l)
{
    for (t_dictionary *d : *l->items)
        object_free(d);
    delete l->items;
}

// The caller owns the result until it passes it to the list, as the fixture's constructor does, or
// frees it.
t_dictionary *container(const char *id, const char *name)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("id"), gensym(id));
    dictionary_appendsym(d, gensym("name"), gensym(name));
    return d;
}

snaplist *g_list = nullptr;   // what the keeper's "snapshotlist" answers
// Reads the global at each call, so a test can take the list away from a keeper that still has the
// method.
void *keeper_snapshotlist(object *)
{
    return g_list;
}

// Adds to the editing fixture a box that answers "snapshotlist" with three containers. The method
// and the "autosave" attribute are added to this one box, not to its class, so another test box in
// the same patcher keeps no list.
struct SnapshotFixture : EditsFixture {
    t_jbox *keeper = nullptr;
    snaplist *list = nullptr;
    SnapshotFixture()
    {
        // The class outlives the fixture, so it is built on first use only.
        if (!s_snaplist) {
            s_snaplist = class_new("testsnaplist", nullptr, PLIX_METHOD(sl_free), (long)sizeof(snaplist), nullptr, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_getcontainerid), "getcontainerid", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_getcontainerbyid), "getcontainerbyid", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_getcontainerposition), "getcontainerposition", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_replacecontainer), "replacecontainer", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_insertcontainer), "insertcontainer", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_deletecontainerandfile), "deletecontainerandfile", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_movecontainer), "movecontainer", A_CANT, 0);
            class_addmethod(s_snaplist, PLIX_METHOD(sl_namecontainer), "namecontainer", A_CANT, 0);
            class_register(csym_nobox, s_snaplist);
        }
        list = static_cast<snaplist *>(object_alloc(s_snaplist));
        // class_new got no constructor, so the vector must be filled in by hand before any list
        // method runs.
        list->items = new std::vector<t_dictionary *>{container("a", "first"), container("b", "second"),
                                                      container("c", "third")};
        g_list = list;
        keeper = &testbox_new(p, 20., 20., 1, 1)->tb_box;
        object_addmethod(keeper, PLIX_METHOD(keeper_snapshotlist), "snapshotlist", A_CANT, 0);
        object_addattr(keeper, attribute_new("autosave", csym_long, 0, nullptr, nullptr));
    }
    ~SnapshotFixture()
    {
        // Cleared before the list is freed. The base fixture is torn down after this body, and the
        // keeper must not answer with a freed list by then.
        g_list = nullptr;
        object_free(list);
    }
    /* The list as "id:name" in order. */
    std::vector<std::string> state() const
    {
        // Ids and order are both part of the text, so one comparison catches a container that came
        // back in the wrong place or under its old id.
        std::vector<std::string> out;
        for (t_dictionary *d : *list->items) {
            symbol *name = nullptr;
            dictionary_getsym(d, gensym("name"), &name);
            out.push_back(std::string(dict_id(d)->s_name) + ":" + (name ? name->s_name : "?"));
        }
        return out;
    }
    std::string topname() const { return jpatchercontroller_topundoname(c); }
    std::string topcategory() const { return jpatchercontroller_topundocategory(c)->s_name; }
};

using S = std::vector<std::string>;

TEST(SnapshotEdits, EachIsOneNamedStepThatUndoesAndRedoes)
{
    struct Case {
        const char *what;
        const char *stepname;
        S after;
    };
    // The step name is not always the edit's own: move and name are expected under
    // "deletesnapshot", and replace and add share "snapshot".
    const Case cases[] = {
        {"replace", "snapshot", {"a:first", "d:fourth", "c:third"}},
        {"add", "snapshot", {"a:first", "d:fourth", "b:second", "c:third"}},
        {"delete", "deletesnapshot", {"a:first", "c:third"}},
        {"move", "deletesnapshot", {"b:second", "c:third", "a:first"}},
        {"name", "deletesnapshot", {"a:first", "b:renamed", "c:third"}},
    };
    const S before = {"a:first", "b:second", "c:third"};
    // A new fixture for each case gives every edit the same three containers and an empty undo
    // history, which the count of one step relies on.
    for (const Case &k : cases) {
        SnapshotFixture f;
        const std::string e = k.what;
        // Made for every case, though only replace and add pass it on, so the single object_free
        // below fits all five.
        t_dictionary *d = container("d", "fourth");
        object *o = &f.keeper->b_ob;
        // Each call is chosen so that a wrong position shows: add inserts at index 1, between "a"
        // and "b", delete takes the middle container, and move sends the first to the end.
        t_plixerr r = e == "replace" ? jpatchercontroller_replacesnapshot(f.c, o, gensym("b"), d)
                      : e == "add"   ? jpatchercontroller_addsnapshot(f.c, o, d, 1)
                      : e == "delete" ? jpatchercontroller_deletesnapshot(f.c, o, gensym("b"), 1)
                      : e == "move"   ? jpatchercontroller_movesnapshot(f.c, o, gensym("a"), 2)
                                      : jpatchercontroller_namesnapshot(f.c, o, gensym("b"), gensym("second"),
                                                                        gensym("renamed"));
        object_free(d);   // the edits keep clones only
        EXPECT_EQ(r, 0) << k.what;
        EXPECT_EQ(f.state(), k.after) << k.what;
        // Fatal, because the name, the category and the undo below need a step to be there.
        ASSERT_EQ(f.undosteps(), 1) << k.what;
        EXPECT_EQ(f.topname(), k.stepname) << k.what;
        EXPECT_EQ(f.topcategory(), "snapshotlist") << k.what;
        f.undo();
        EXPECT_EQ(f.state(), before) << k.what << " (undone)";
        f.redo();
        EXPECT_EQ(f.state(), k.after) << k.what << " (redone)";
        // The second undo shows that undo and redo did not use up what the step keeps: a deleted
        // container has to come back each time.
        f.undo();
        EXPECT_EQ(f.state(), before) << k.what << " (undone twice)";
        EXPECT_EQ(f.c->c_depth, 0) << k.what;
    }
}

TEST(SnapshotEdits, WithoutListOrKnownContainerNothingIsRecorded)
{
    SnapshotFixture f;
    object *o = &f.keeper->b_ob;
    // Unknown ids cannot be put back: refused, nothing changed or recorded.
    EXPECT_EQ(jpatchercontroller_deletesnapshot(f.c, o, gensym("zz"), 0), -1);
    EXPECT_EQ(jpatchercontroller_movesnapshot(f.c, o, gensym("zz"), 0), -1);
    EXPECT_EQ(jpatchercontroller_namesnapshot(f.c, o, gensym("zz"), gensym("x"), gensym("y")), -1);
    // A box keeping no snapshot list: nothing happens, 0.
    t_jbox *plain = &testbox_new(f.p, 100., 20., 1, 1)->tb_box;
    // Having no list is not an error and gives 0, unlike an unknown id in a list that exists,
    // which gives -1.
    EXPECT_EQ(jpatchercontroller_movesnapshot(f.c, &plain->b_ob, gensym("a"), 2), 0);
    g_list = nullptr;   // the keeper now answers no list
    EXPECT_EQ(jpatchercontroller_movesnapshot(f.c, o, gensym("a"), 2), 0);
    // Read through the fixture's own pointer, so it still works with g_list cleared.
    EXPECT_EQ(f.state(), (S{"a:first", "b:second", "c:third"}));
    EXPECT_EQ(f.undosteps(), 0);
    EXPECT_EQ(f.c->c_depth, 0);
}

TEST(SnapshotEdits, AutosaveIsUndoneToItsOldValue)
{
    SnapshotFixture f;
    object *o = &f.keeper->b_ob;
    // Sets a known old value first, so that the undo has a 0 to go back to.
    object_attr_setlong(o, gensym("autosave"), 0);
    jpatchercontroller_autosavesnapshot(f.c, o, 1);
    EXPECT_EQ(object_attr_getlong(o, gensym("autosave")), 1);
    ASSERT_EQ(f.undosteps(), 1);
    EXPECT_EQ(f.topname(), "autosavesnapshot");
    EXPECT_EQ(f.topcategory(), "snapshotlist");
    f.undo();
    EXPECT_EQ(object_attr_getlong(o, gensym("autosave")), 0);
    f.redo();
    EXPECT_EQ(object_attr_getlong(o, gensym("autosave")), 1);
}

/* ---- Mappings: a stand-in subsystem keeping mappings by "name" -> "target" ---- */

std::map<std::string, std::string> g_maps;
bool g_refuse = false;

// A missing key gives an empty string, so the callers need no null check.
std::string dstr(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    dictionary_getsym(d, gensym(key), &s);
    return s ? s->s_name : "";
}

// Replaces the whole set of mappings instead of merging. The refusal is tested before the clear,
// so a refused call loses nothing.
t_plixerr m_from(t_jpatcher *, t_dictionary *d, long)
{
    if (g_refuse)
        return -1;
    g_maps.clear();
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys(d, &n, &keys);
    for (long i = 0; i < n; i++)
        g_maps[keys[i]->s_name] = dstr(d, keys[i]->s_name);
    // The key array belongs to the caller of dictionary_getkeys. It is freed only after the loop
    // has read the names out of it.
    if (keys)
        dictionary_freekeys(d, n, keys);
    return 0;
}
// Writes one entry per mapping, name as key and target as value. That is the form m_from reads, so
// a dictionary filled here can restore the mappings.
t_plixerr m_append(t_jpatcher *, t_dictionary *d)
{
    for (auto &[k, v] : g_maps)
        dictionary_appendsym(d, gensym(k.c_str()), gensym(v.c_str()));
    return 0;
}
// The first dictionary picks the mapping by name alone and the second gives its new name and
// target, so an update can rename: "vol" goes and "gain" comes. Erasing before storing also keeps
// an update under the same name right.
t_plixerr m_update(t_jpatcher *, t_dictionary *first, t_dictionary *second)
{
    if (g_refuse || !g_maps.count(dstr(first, "name")))
        return -1;
    g_maps.erase(dstr(first, "name"));
    g_maps[dstr(second, "name")] = dstr(second, "target");
    return 0;
}
t_plixerr m_delete(t_jpatcher *, t_dictionary *m)
{
    // erase gives the number of entries removed, so an unknown name ends in -1. With g_refuse set
    // the erase is not reached at all.
    return g_refuse || !g_maps.erase(dstr(m, "name")) ? -1 : 0;
}
t_plixerr m_create(t_jpatcher *, t_dictionary *m)
{
    if (g_refuse)
        return -1;
    // A name already in the map gets the new target.
    g_maps[dstr(m, "name")] = dstr(m, "target");
    return 0;
}

struct MappingFixture : EditsFixture {
    MappingFixture()
    {
        g_maps = {{"vol", "ctl7"}, {"pan", "ctl10"}};
        g_refuse = false;
        // The order must match the members of the seam structure: from, append, update, delete,
        // create.
        g_parameter_map_seams = {m_from, m_append, m_update, m_delete, m_create};
    }
    // Puts the defaults back, which the later test without a parameter subsystem depends on.
    ~MappingFixture() { g_parameter_map_seams = g_parameter_map_seams_defaults; }
};

t_dictionary *mapping(const char *name, const char *target)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym(name));
    dictionary_appendsym(d, gensym("target"), gensym(target));
    return d;
}

using M = std::map<std::string, std::string>;

TEST(MappingEdits, EachIsOneStepOfItsCategoryThatUndoes)
{
    struct Case {
        const char *what;
        M after;
    };
    const Case cases[] = {
        {"delete", {{"pan", "ctl10"}}},
        {"create", {{"vol", "ctl7"}, {"pan", "ctl10"}, {"mix", "ctl1"}}},
        {"update", {{"pan", "ctl10"}, {"gain", "ctl8"}}},
        {"state", {{"solo", "ctl3"}}},
    };
    const M before = {{"vol", "ctl7"}, {"pan", "ctl10"}};
    for (const Case &k : cases) {
        MappingFixture f;
        const std::string e = k.what;
        // Create needs a name the map does not hold yet, while delete and update need one it
        // holds.
        t_dictionary *a = e == "create" ? mapping("mix", "ctl1") : mapping("vol", "ctl7");
        t_dictionary *b = mapping("gain", "ctl8");
        t_dictionary *state = dictionary_new();
        dictionary_appendsym(state, gensym("solo"), gensym("ctl3"));
        // The last argument 1 makes delete and create change the mappings as well as record the
        // step. With 0 only the step is recorded.
        t_plixerr r = e == "delete"   ? jpatchercontroller_mapping_delete(f.c, a, 1)
                      : e == "create" ? jpatchercontroller_mapping_create(f.c, a, 1)
                      : e == "update" ? jpatchercontroller_mapping_update(f.c, a, b)
                                      : jpatchercontroller_mapping_state(f.c, state);
        for (t_dictionary *d : {a, b, state})
            object_free(d);   // the steps keep clones only
        EXPECT_EQ(r, 0) << k.what;
        EXPECT_EQ(g_maps, k.after) << k.what;
        ASSERT_EQ(f.undosteps(), 1) << k.what;
        EXPECT_EQ(std::string(jpatchercontroller_topundocategory(f.c)->s_name), "parameter_map") << k.what;
        // The expected name is built from the case's word, so the words in the table must stay
        // equal to the ends of the step names.
        EXPECT_EQ(std::string(jpatchercontroller_topundoname(f.c)), "mapping_" + e) << k.what;
        f.undo();
        EXPECT_EQ(g_maps, before) << k.what << " (undone)";
        f.redo();
        EXPECT_EQ(g_maps, k.after) << k.what << " (redone)";
    }
}

TEST(MappingEdits, RefusedChangesRecordNothingAndARecordOnlyDeleteStillUndoes)
{
    MappingFixture f;
    t_dictionary *m = mapping("vol", "ctl7");
    t_dictionary *unknown = mapping("nothing", "ctl0");
    EXPECT_EQ(jpatchercontroller_mapping_delete(f.c, unknown, 1), -1);
    EXPECT_EQ(jpatchercontroller_mapping_update(f.c, unknown, m), -1);
    g_refuse = true;
    EXPECT_EQ(jpatchercontroller_mapping_create(f.c, unknown, 1), -1);
    EXPECT_EQ(f.undosteps(), 0);
    EXPECT_EQ(f.c->c_depth, 0);
    g_refuse = false;
    // The caller deleted already: only the step is made, and its undo makes the mapping again.
    g_maps.erase("vol");
    EXPECT_EQ(jpatchercontroller_mapping_delete(f.c, m, 0), 0);
    EXPECT_EQ(f.undosteps(), 1);
    f.undo();
    EXPECT_EQ(g_maps.count("vol"), 1u);
    object_free(m);
    object_free(unknown);
}

TEST(MappingEdits, WithoutTheParameterSubsystemNothingIsRecorded)
{
    EditsFixture f;
    t_dictionary *m = mapping("vol", "ctl7");
    t_dictionary *state = dictionary_new();
    EXPECT_EQ(jpatchercontroller_mapping_create(f.c, m, 1), -1);
    EXPECT_EQ(jpatchercontroller_mapping_state(f.c, state), -1);
    EXPECT_EQ(jpatchercontroller_setparameterbanks_state(f.c, state), -1);   // no hub
    EXPECT_EQ(f.undosteps(), 0);
    object_free(m);
    object_free(state);
}

/* ---- Parameter banks: a stand-in hub with a "parameterbanks_state" attribute ---- */

TEST(BankEdits, TheStateIsUndoneToTheHubsOldState)
{
    EditsFixture f;
    t_jbox *hub = &testbox_new(f.p, 20., 20., 1, 1)->tb_box;
    object_addattr(hub, attribute_new("parameterbanks_state", csym_object, 0, nullptr, nullptr));
    // Static, because the lambda below becomes a plain function pointer and so cannot capture a
    // local.
    static object *s_hub = nullptr;
    s_hub = &hub->b_ob;
    g_jpatcher_seams.parameter_gethub = [](t_jpatcher *, long) { return s_hub; };
    t_dictionary *old = dictionary_new(), *now = dictionary_new();
    dictionary_appendlong(old, gensym("bank"), 1);
    dictionary_appendlong(now, gensym("bank"), 2);
    atom a;
    atom_setobj(&a, old);
    object_attr_setvalueof(hub, gensym("parameterbanks_state"), 1, &a);
    // Reads through the attribute each time, since undo and redo may put another dictionary there.
    // 0 means that the hub has no state.
    auto bank = [&] {
        auto *d = reinterpret_cast<t_dictionary *>(object_attr_getobj(hub, gensym("parameterbanks_state")));
        t_atom_long v = 0;
        if (d)
            dictionary_getlong(d, gensym("bank"), &v);
        return v;
    };
    EXPECT_EQ(jpatchercontroller_setparameterbanks_state(f.c, now), 0);
    EXPECT_EQ(bank(), 2);
    EXPECT_EQ(f.undosteps(), 1);
    f.undo();
    EXPECT_EQ(bank(), 1);
    f.redo();
    EXPECT_EQ(bank(), 2);
    // The seam is global and s_hub keeps pointing at this test's box, so it must be put back here.
    // No check above is fatal, so this line is reached even when one fails.
    g_jpatcher_seams.parameter_gethub = g_jpatcher_seams_defaults.parameter_gethub;
    // The hub hands its state out to be kept: the undo step took "old" over and frees it with the patcher.
    object_free(now);
}

/* ---- The paste's log of new groups ---- */

TEST(NewGroupLog, GroupsMadeWhileLoggingBecomeOneStepThatUndoes)
{
    EditsFixture f;
    std::vector<t_jbox *> b;
    for (int i = 0; i < 4; i++)
        b.push_back(&testbox_new(f.p, 20. + 60. * i, 20., 1, 1)->tb_box);
    auto atoms = [&](int x, int y) {
        std::vector<atom> v(2);
        atom_setobj(&v[0], b[(size_t)x]);
        atom_setobj(&v[1], b[(size_t)y]);
        return v;
    };
    EXPECT_EQ(jpatchercontroller_processnewgroups(f.c), 0);   // no log: nothing
    jboxgroup_beginlognewgroups();
    // Kept in named vectors, because the calls below take bare pointers to the atoms.
    std::vector<atom> g1 = atoms(0, 1), g2 = atoms(2, 3);
    ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, f.p, 2, g1.data()), 0);
    ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, f.p, 2, g2.data()), 0);
    // Called while the log is still open, since this is where the logged groups are turned into a
    // step.
    EXPECT_EQ(jpatchercontroller_processnewgroups(f.c), 0);
    jboxgroup_endlognewgroups();
    EXPECT_EQ(f.undosteps(), 1);
    EXPECT_EQ(std::string(jpatchercontroller_topundoname(f.c)), "boxgroup_create_wrapper");
    f.undo();
    // Both groups go with a single undo, which shows that the one step covers the two calls.
    EXPECT_EQ(linklist_getsize(jpatcher_getgrouplist(f.p)), 0);
    f.redo();
    EXPECT_EQ(linklist_getsize(jpatcher_getgrouplist(f.p)), 2);
}

} // namespace

} // namespace parameter_edits_test
