// The hub's gathering through dial boxes in real patchers: the list sorted by order then long name byte by
// byte, host indexes only for Float/Int/Enum records in use and Automated (records after a hidden one move up),
// a gather under the top-level flag that leaves a new record out and a swap that then indexes exactly what it
// counted, deleted boxes pruned from every table, and the look-ups by name.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "kernel/containers/hashtab.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <map>
#include <set>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_param_object *hub_dial(t_jpatcher *p, const char *name, const char *settings = nullptr)
{
    t_param_object *r = record_of(named_dial(p, name));
    EXPECT_NE(r, nullptr);
    if (r && settings) {
        EXPECT_EQ(hub_param_set(r, settings), 0) << settings;
    }
    return r;
}

void gather_and_swap(t_param_hub *hub, char toplevel_only = 0)
{
    param_hub_gather(hub, toplevel_only);
    param_hub_swap_data(hub);
}

/* Every index-table slot holds a record whose index is that slot, and no listed record outside the table has an
** index: no two records share one. */
void expect_indexes_consistent(t_param_hub *hub)
{
    ASSERT_NE(hub->current, nullptr);
    std::set<long> seen;
    for (long i = 0; i < hub->current->index_count; ++i) {
        ASSERT_NE(hub->current->index_table[i], nullptr) << i;
        EXPECT_EQ(hub->current->index_table[i]->index, i);
    }
    for (long index : list_indexes(hub)) {
        if (index < 0)
            continue;
        EXPECT_TRUE(seen.insert(index).second) << "index " << index << " held twice";
        EXPECT_LT(index, hub->current->index_count);
    }
}

} // namespace

TEST(ParamHub, TheListIsSortedByOrderThenNameAndOnlyAutomatableRecordsAreIndexed)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    hub_dial(hp.p, "b", "parameter_order 1");
    hub_dial(hp.p, "a");
    t_param_object *B = hub_dial(hp.p, "B");
    hub_dial(hp.p, "A");
    hub_dial(hp.p, "hid", "parameter_invisible 2");
    hub_dial(hp.p, "stored", "parameter_invisible 1");
    hub_dial(hp.p, "bytes", "parameter_type 3");
    hub_dial(hp.p, "early", "parameter_order -3");
    t_param_hub *hub = hub_of(hp.p);
    ASSERT_NE(hub, nullptr);
    gather_and_swap(hub);
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"early", "A", "B", "a", "bytes", "hid", "stored", "b"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2, 3, -1, -1, -1, 4}));
    EXPECT_EQ(hub->current->index_count, 5);
    expect_indexes_consistent(hub);
    EXPECT_TRUE(param_hub_has_gathered(hub));
    EXPECT_TRUE(param_hub_hasparameters(hub));
    EXPECT_FALSE(param_hub_hasbogusparameters(hub));

    // Hidden keeps its place in the list and leaves the index table; those after it move up one.
    ASSERT_EQ(hub_param_set(B, "parameter_invisible 2"), 0);
    gather_and_swap(hub);
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"early", "A", "B", "a", "bytes", "hid", "stored", "b"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, -1, 2, -1, -1, -1, 3}));
    expect_indexes_consistent(hub);

    // A new order re-sorts the current list at once.
    ASSERT_EQ(hub_param_set(B, "parameter_order 2"), 0);
    EXPECT_EQ(list_names(hub).back(), "B");
}

TEST(ParamHub, ARenameSinceTheLastGatherPutsTheRecordInItsNewPlaceAmongEqualOrders)
{
    struct Case {
        const char *renamed, *to;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"a", "d", {"b", "c", "d"}},
        {"c", "0", {"0", "a", "b"}},
        {"b", "bb", {"a", "bb", "c"}},   // still in order: the last gather's order stands
        {"b", "c2", {"a", "c", "c2"}},
    };
    for (const Case &c : cases) {
        HubPatcher hp;
        ASSERT_NE(hp.p, nullptr);
        t_param_object *renamed = nullptr;
        for (const char *name : {"a", "b", "c"}) {
            t_param_object *r = hub_dial(hp.p, name);
            ASSERT_NE(r, nullptr) << name;
            if (!std::strcmp(name, c.renamed))
                renamed = r;
        }
        t_param_hub *hub = hub_of(hp.p);
        ASSERT_NE(hub, nullptr);
        gather_and_swap(hub);
        ASSERT_EQ(list_names(hub), (std::vector<std::string>{"a", "b", "c"}));
        ASSERT_EQ(hub_param_set(renamed, (std::string("parameter_longname ") + c.to).c_str()), 0) << c.to;
        ASSERT_EQ(renamed->longname, gensym(c.to));
        gather_and_swap(hub);
        EXPECT_EQ(list_names(hub), c.after) << c.renamed << " to " << c.to;
        EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2})) << c.to;
        expect_indexes_consistent(hub);
    }
}

TEST(ParamHub, AFlaggedGatherLeavesANewTopLevelRecordOutAndTheSwapIndexesOnlyWhatItCounted)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    hub_dial(hp.p, "a");
    hub_dial(hp.p, "b");
    hub_dial(hp.p, "c");
    t_param_hub *hub = hub_of(hp.p);
    ASSERT_NE(hub, nullptr);
    gather_and_swap(hub);
    ASSERT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2}));
    // Sorted first and not indexed yet.
    t_param_object *fresh = hub_dial(hp.p, "new", "parameter_order -1");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->index, -1);
    object_notify(hp.p, gensym("pupdate"), nullptr);
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"new", "a", "b", "c"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{-1, 0, 1, 2}));
    EXPECT_EQ(hub->current->index_count, 3);
    expect_indexes_consistent(hub);
    EXPECT_EQ(param_hub_get_param_index(hub, gensym("new")), -1);
    // A gather without the flag (a save's) counts it.
    gather_and_swap(hub);
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2, 3}));
    expect_indexes_consistent(hub);
}

TEST(ParamHub, ADeletedBoxIsOrphanedThenPrunedFromEveryTableAtTheNextGather)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_jbox *gone = named_dial(hp.p, "a");
    t_param_object *kept = hub_dial(hp.p, "b");
    t_param_hub *hub = hub_of(hp.p);
    ASSERT_TRUE(gone && kept && hub);
    gather_and_swap(hub);
    ASSERT_EQ(list_indexes(hub), (std::vector<long>{0, 1}));
    std::vector<std::string> removed;
    jpatcher_deleteobj(hp.p, gone);
    // Orphaned, still listed and indexed until the next gather.
    EXPECT_TRUE(param_hub_hasbogusparameters(hub));
    gather_and_swap(hub);
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"b"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0}));
    EXPECT_FALSE(param_hub_hasbogusparameters(hub));
    auto *names = (t_hashtab *)object_findregistered(gensym("\"parameter\""),
                                                     param_object_patcher_to_hashtab_name((object *)hp.p));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(hashtab_getsize(names), 1);
    expect_indexes_consistent(hub);
}

TEST(ParamHub, LookUpsByNameAnswerOnlyWhatTheCurrentSetHolds)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *a = hub_dial(hp.p, "a");
    t_param_object *blob = hub_dial(hp.p, "bytes", "parameter_type 3");
    HubDial *inside = hubdial_of(named_dial(hp.p, "probe"));
    t_param_hub *hub = hub_of(hp.p);
    ASSERT_TRUE(a && blob && inside && hub);
    EXPECT_EQ(param_hub_get_param_index(hub, gensym("a")), -1);  // not swapped yet
    gather_and_swap(hub);
    struct Case {
        const char *name;
        long index;
        t_param_object *record;
    } cases[] = {{"a", 0, a}, {"bytes", -1, blob}, {"none", -1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(param_hub_get_param_index(hub, gensym(c.name)), c.index);
        EXPECT_EQ(object_parameter_get_param_object((object *)hp.p, gensym(c.name)), c.record);
        EXPECT_EQ(object_parameter_get_param_object(&inside->ob, gensym(c.name)), c.record);
    }
    EXPECT_EQ(param_hub_get_param_index(nullptr, gensym("a")), -1);
    EXPECT_EQ(param_hub_owner_get(hub), (object *)hp.p);
    EXPECT_EQ((object *)parameter_gethub(hp.p, 0), &hub->ob);
}

TEST(ParamHub, AHubThatHasNotGatheredGathersForTheHostsFirstQuestion)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_hub *hub = hub_of(hp.p, true);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(param_hub_has_gathered(hub), 0);
    EXPECT_EQ(param_hub_hasparameters(hub), 0);
    long count = 7;
    // A hub that has not gathered gathers for the host's first question.
    EXPECT_EQ(param_hub_getparamcount(hub, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(param_hub_has_gathered(hub), 1);
}
