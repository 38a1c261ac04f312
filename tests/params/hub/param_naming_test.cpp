// Naming parameters and entering them in their hub, through dial boxes in real patchers: the bisecting search
// for a free "name[n]", names unique per hub but not across hubs, the scripting name as the default name, the
// tables kept both ways, and orphans: kept with their settings, value and box path when their box goes, and
// taken over by a newcomer of that name (settings copied only for a plain deletion).
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "kernel/attributes/objattr.h"
#include "files/load/load.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace {

// Finds the patcher's table from long name to record through the registry on every call, so
// callers never hold a stale pointer to it. The quote marks in the namespace string are part of
// its name.
t_hashtab *names_of(t_jpatcher *p)
{
    return (t_hashtab *)object_findregistered(gensym("\"parameter\""), param_object_patcher_to_hashtab_name((object *)p));
}

// Goes from name to record. Null comes back both for a patcher with no table and for a name that
// is not in it; a lookup result of 0 means found.
t_param_object *named_in(t_jpatcher *p, const char *name)
{
    object *o = nullptr;
    t_hashtab *h = names_of(p);
    return h && hashtab_lookup(h, gensym(name), &o) == 0 ? (t_param_object *)o : nullptr;
}

// Goes the other way, from record to name. This table hangs on the s_thing of the very symbol the
// forward table is registered under. Its key is the record's address, cast to a symbol pointer
// only to fit the key type.
symbol *reverse_name(t_jpatcher *p, t_param_object *r)
{
    symbol *tname = param_object_patcher_to_hashtab_name((object *)p);
    auto *rtab = (t_hashtab *)tname->s_thing;
    symbol *s = nullptr;
    return rtab && hashtab_lookupsym(rtab, (symbol *)(void *)r, &s) == 0 ? s : nullptr;
}

} // namespace

TEST(ParamNaming, ATakenNameIsMadeUniqueByBisectingForAFreeIndex)
{
    struct Case {
        std::vector<const char *> taken;
        const char *candidate;
        const char *chosen;
    };
    // In the "gain[3]" row the bare "gain" is free, yet the answer is gain[1]: once a candidate is
    // taken, a bracketed index is always looked for. In the last row "a" is created after a[1] to
    // a[5] and still gets its plain name, so numbered names do not block the bare one.
    const Case cases[] = {
        {{}, "freq", "freq"},
        {{"gain"}, "freq", "freq"},
        {{"freq"}, "freq", "freq[1]"},                        // probes freq[2], then freq[1]
        {{"freq", "freq[1]"}, "freq", "freq[2]"},
        {{"freq", "freq[1]", "freq[2]"}, "freq", "freq[3]"},  // freq[3], freq[2] taken, freq[3]
        {{"gain[3]"}, "gain[3]", "gain[1]"},                  // the base is cut at the bracket
        {{"a[1]", "a[2]", "a[3]", "a[4]", "a[5]", "a"}, "a", "a[6]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.candidate);
        // A fresh patcher for each case, since names taken in one hub would change which index the
        // next search finds free.
        HubPatcher hp;
        ASSERT_NE(hp.p, nullptr);
        std::vector<t_param_object *> earlier;
        for (const char *t : c.taken) {
            t_param_object *r = record_of(named_dial(hp.p, t));
            ASSERT_NE(r, nullptr);
            // The search result depends on exactly these names being taken, so a case stops here
            // if one of them was itself altered.
            ASSERT_STREQ(r->longname->s_name, t);
            earlier.push_back(r);
        }
        t_param_object *r = record_of(named_dial(hp.p, c.candidate));
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->longname->s_name, c.chosen);
        EXPECT_EQ(r->loaded, 1);
        EXPECT_EQ(named_in(hp.p, c.chosen), r);
        EXPECT_EQ(reverse_name(hp.p, r), gensym(c.chosen));
        // The taken names plus the newcomer: with three taken the table holds 4. An entry left
        // behind for an index that was only probed would make it larger.
        EXPECT_EQ(hashtab_getsize(names_of(hp.p)), (t_atom_long)c.taken.size() + 1);
        // The newcomer gives way; the names already held must not move.
        for (size_t i = 0; i < earlier.size(); ++i)
            EXPECT_STREQ(earlier[i]->longname->s_name, c.taken[i]);
    }
}

TEST(ParamNaming, NamesAreUniquePerHubNotAcrossHubsAndFollowRenames)
{
    HubPatcher one, two;
    ASSERT_TRUE(one.p && two.p);
    t_param_object *a = record_of(named_dial(one.p, "freq"));
    t_param_object *b = record_of(named_dial(two.p, "freq"));
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->longname->s_name, "freq");
    EXPECT_STREQ(b->longname->s_name, "freq");
    // Both dials could be called "freq" only because each patcher has its own hub, and so its own
    // name table.
    EXPECT_NE(hub_of(one.p), hub_of(two.p));
    // A rename leaves no entry under the old name, in either table.
    ASSERT_EQ(object_attr_setsym(a, gensym("parameter_longname"), gensym("cutoff")), 0);
    EXPECT_STREQ(a->longname->s_name, "cutoff");
    EXPECT_EQ(named_in(one.p, "freq"), nullptr);
    EXPECT_EQ(named_in(one.p, "cutoff"), a);
    EXPECT_EQ(reverse_name(one.p, a), gensym("cutoff"));
    // One dial, one entry: the rename moved the entry and did not add a second one beside it.
    EXPECT_EQ(hashtab_getsize(names_of(one.p)), 1);
    // The freed name is free again.
    t_param_object *c = record_of(named_dial(one.p, "freq"));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->longname->s_name, "freq");
}

// hubdial_box leaves a record unnamed and not loaded until parameter_phase runs, whereas the
// records from named_dial are already entered when it returns.
TEST(ParamNaming, AnUnnamedParameterTakesItsScriptingNameAtTheParameterPhase)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *scripted = record_of(hubdial_box(hp.p, "dial"));
    t_param_object *plain1 = record_of(hubdial_box(hp.p));
    t_param_object *plain2 = record_of(hubdial_box(hp.p));
    ASSERT_TRUE(scripted && plain1 && plain2);
    EXPECT_EQ(scripted->loaded, 0);
    parameter_phase(hp.p);
    EXPECT_STREQ(scripted->longname->s_name, "dial");
    // Symbols are interned, so equal pointers mean equal text: the short name also defaults to the
    // scripting name.
    EXPECT_EQ(scripted->shortname, scripted->longname);
    EXPECT_EQ(scripted->loaded, 1);
    EXPECT_EQ(scripted->readonly, 0);
    EXPECT_EQ(named_in(hp.p, "dial"), scripted);
    // Without a scripting name the text of the default is left open; it only has to be non-empty
    // and different for the two dials.
    EXPECT_NE(plain1->longname->s_name[0], 0);
    EXPECT_NE(plain1->longname, plain2->longname);
    EXPECT_EQ(hashtab_getsize(names_of(hp.p)), 3);
    // A second parameter phase changes nothing.
    parameter_phase(hp.p);
    EXPECT_STREQ(scripted->longname->s_name, "dial");
    EXPECT_EQ(hashtab_getsize(names_of(hp.p)), 3);
}

TEST(ParamNaming, AnOrphanKeepsItsNameAndIsTakenOverByANewcomerOfThatName)
{
    struct Case {
        const char *transaction;   // open while the box is deleted, or null
        int32_t state;
        double minimum, maximum;   // what the newcomer ends with
    };
    // 10 and 20 are the range set on the old dial below. 0 and 127 are what a new dial has when
    // nothing was copied into it.
    const Case cases[] = {
        {nullptr, PARAM_BOGUS_ORPHANED, 10, 20},   // the settings go to the newcomer
        {"replace", PARAM_BOGUS_REPLACED, 0, 127}, // only the name does
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transaction ? c.transaction : "plain");
        HubPatcher hp;
        ASSERT_NE(hp.p, nullptr);
        t_jbox *old_box = named_dial(hp.p, "freq");
        t_param_object *old_r = record_of(old_box);
        ASSERT_NE(old_r, nullptr);
        ASSERT_EQ(hub_param_set(old_r, "parameter_range 10 20"), 0);
        // The value is written straight into the dial, so the 15 expected later shows that the
        // record picked it up from its object when the box went.
        hubdial_of(old_box)->value = 15;
        auto *controller = (t_jpatchercontroller *)hp.p->p_controller;
        if (c.transaction) {
            ASSERT_NE(controller, nullptr);
            const char *name = g_jpatchercontroller_seams.transaction_text(gensym(c.transaction));
            ASSERT_EQ(jpatchercontroller_begintransaction(controller, name), 0);
        }
        // The deletion has to happen while the transaction is open, because that is what decides
        // between orphaned and replaced. The state is checked after the transaction has ended, so
        // it must outlast it.
        jpatcher_deleteobj(hp.p, old_box);
        if (c.transaction)
            jpatchercontroller_canceltransaction(controller, 0);
        EXPECT_EQ(old_r->bogus, c.state);
        // The record outlives its box, which is why old_r can still be read here, but it no longer
        // points to an owner.
        EXPECT_EQ(old_r->owner, nullptr);
        EXPECT_EQ(named_in(hp.p, "freq"), old_r);
        // Stops the case before orphan_value is read if no value was kept.
        ASSERT_EQ(old_r->orphan_count, 1);
        EXPECT_DOUBLE_EQ(atom_getfloat(old_r->orphan_value), 15);
        EXPECT_NE(old_r->orphan_boxpath->s_name[0], 0);

        t_param_object *fresh = record_of(named_dial(hp.p, "freq"));
        ASSERT_NE(fresh, nullptr);
        EXPECT_STREQ(fresh->longname->s_name, "freq");
        EXPECT_EQ(fresh->bogus, PARAM_BOGUS_INUSE);
        EXPECT_DOUBLE_EQ(fresh->minimum, c.minimum);
        EXPECT_DOUBLE_EQ(fresh->maximum, c.maximum);
        EXPECT_EQ(named_in(hp.p, "freq"), fresh);
        EXPECT_EQ(reverse_name(hp.p, fresh), gensym("freq"));
        // The newcomer replaced the orphan's entry; two records under one name would break the
        // look-ups in both directions.
        EXPECT_EQ(hashtab_getsize(names_of(hp.p)), 1);
        const std::vector<std::string> listed = list_names(hub_of(hp.p));
        EXPECT_EQ(listed, std::vector<std::string>{"freq"});
        t_param_hub *hub = hub_of(hp.p);
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(object_parameter_get_param_object((object *)hp.p, gensym("freq")), fresh);
    }
}

TEST(ParamNaming, ANewcomerWithAnotherNameLeavesTheOrphanAlone)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_jbox *old_box = named_dial(hp.p, "freq");
    t_param_object *old_r = record_of(old_box);
    ASSERT_NE(old_r, nullptr);
    jpatcher_deleteobj(hp.p, old_box);
    t_param_object *other = record_of(named_dial(hp.p, "gain"));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->longname->s_name, "gain");
    EXPECT_EQ(named_in(hp.p, "freq"), old_r);
    EXPECT_EQ(old_r->bogus, PARAM_BOGUS_ORPHANED);
    // The orphan still occupies "freq" beside the new "gain", so an orphan counts as an entry
    // until it is taken over or pruned.
    EXPECT_EQ(hashtab_getsize(names_of(hp.p)), 2);
}

TEST(ParamNaming, APatcherOpenedByTheLoaderNamesItsParametersOnceAndKeepsThemUnique)
{
    // Two boxes share the scripting name "gain" on purpose, so loading has to make one of them
    // unique.
    static const char k_file[] = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "newobj", "id": "d1", "text": "hubdial", "varname": "gain", "patching_rect": [10, 10, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "d2", "text": "hubdial", "varname": "gain", "patching_rect": [10, 60, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "d3", "text": "hubdial", "varname": "pan", "patching_rect": [10, 110, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "d4", "text": "hubdial", "varname": "freq", "patching_rect": [10, 160, 40, 22]}}]}})";
    HubPatcher classes;  // registers the dial class the file names
    // The length leaves out the terminating zero that sizeof counts.
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_file, (long)sizeof k_file - 1);
    ASSERT_NE(p, nullptr);
    t_param_hub *hub = hub_of(p);
    ASSERT_NE(hub, nullptr);
    long count = 0;
    // Asking for the count makes a hub that has not gathered yet do so, which fills the list and
    // the indexes read below.
    ASSERT_EQ(param_hub_getparamcount(hub, &count), 0);
    EXPECT_EQ(count, 4);
    const std::vector<std::string> names = list_names(hub);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "freq");
    EXPECT_EQ(names[1], "gain");
    // A test for the prefix "gain[", leaving the index open. Plain "gain" sorts ahead of it
    // because a shorter name comes before its own extensions.
    EXPECT_EQ(names[2].rfind("gain[", 0), 0u) << names[2];
    EXPECT_EQ(names[3], "pan");
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(hashtab_getsize(names_of(p)), 4);
    // The box named pan goes; a new box of that scripting name takes its orphan over.
    t_param_object *pan = named_in(p, "pan");
    ASSERT_NE(pan, nullptr);
    object *box = nullptr;
    // The box is reached through the record's owner, so this must come before the deletion, which
    // clears the owner.
    ASSERT_EQ(object_obex_lookup(pan->owner, gensym("#B"), &box), 0);
    hub_param_set(pan, "parameter_range 5 6");
    jpatcher_deleteobj(p, (t_jbox *)box);
    ASSERT_EQ(pan->bogus, PARAM_BOGUS_ORPHANED);
    t_jbox *again = hubdial_box(p, "pan");
    ASSERT_NE(again, nullptr);
    parameter_phase(p);
    t_param_object *fresh = record_of(again);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->longname->s_name, "pan");
    // 5 comes from the orphan's range, where an untouched dial would start at 0, so the settings
    // were carried over.
    EXPECT_DOUBLE_EQ(fresh->minimum, 5);
    EXPECT_EQ(named_in(p, "pan"), fresh);
    EXPECT_EQ(hashtab_getsize(names_of(p)), 4);
    // It keeps the orphan's index slot.
    EXPECT_EQ(param_hub_get_param_index(hub, gensym("pan")), 3);
    // This patcher came from the loader and not from a HubPatcher, so the test frees it itself.
    object_free(p);
}
