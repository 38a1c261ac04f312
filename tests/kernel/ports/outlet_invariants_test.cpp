// Invariant checks of outlets: connecting and disconnecting objects and inlets passes the outlet's check after
// every change (and, where the automatic checks are compiled in, runs it), and broken connection lists are
// caught: a destination twice, a list linked one way only, an inlet registration naming the wrong entry, a list
// relinked by hand so that deliveries would not walk it.
#include <gtest/gtest.h>

#include "kernel/invariants.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/invariants_helper.h"
#include "kernel/ports_helper.h"

#include <vector>

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

namespace {

class OutletInvariants : public PortTest {};

class OutletInvariantsDeathTest : public OutletInvariants {};

object *as_object(t_inlet *in) { return reinterpret_cast<object *>(in); }

} // namespace

TEST_F(OutletInvariants, ConnectingAndDisconnectingKeepsTheListSound)
{
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B"), *c = recv("C");
    t_outlet *o = intout(src);
    t_inlet *in = intin(c, 1);
    run_steps(PLIX_CHECK_OUTLET,
              {
                  {"connect", [&] { EXPECT_EQ(outlet_add(o, &a->ob), 0); }},
                  {"connect a second", [&] { EXPECT_EQ(outlet_add(o, &b->ob), 0); }},
                  {"connect an inlet", [&] { EXPECT_EQ(outlet_add(o, as_object(in)), 0); }},
                  {"connect the inlet's owner", [&] { EXPECT_EQ(outlet_add(o, &c->ob), 0); }},
                  {"disconnect the middle", [&] { outlet_rm(o, &b->ob); }},
                  {"disconnect the inlet", [&] { outlet_rm(o, as_object(in)); }},
                  {"reconnect", [&] { EXPECT_EQ(outlet_add(o, &b->ob), 0); }},
              },
              [&] { outlet_check(o); });
    EXPECT_EQ(outlet_getorder(o, &b->ob), 0);
    EXPECT_EQ(outlet_getorder(o, &a->ob), 2);
}

TEST_F(OutletInvariantsDeathTest, BrokenConnectionListsAreCaught)
{
    rerun_for_death_tests();
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B"), *c = recv("C");
    t_outlet *o = intout(src);
    t_inlet *in = intin(c, 1);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    ASSERT_EQ(outlet_add(o, &b->ob), 0);
    ASSERT_EQ(outlet_add(o, as_object(in)), 0);
    t_dll *first = o->o_connections, *second = first->d_next, *third = second->d_next;
    ASSERT_NE(third, nullptr);

    object *kept = second->d_dest;
    second->d_dest = third->d_dest;
    EXPECT_DEATH(outlet_check(o), "no destination is connected twice");
    second->d_dest = kept;

    third->d_prev = first;
    EXPECT_DEATH(outlet_check(o), "linked both ways");
    third->d_prev = second;

    object *named = in->i_connected->d_dest;
    in->i_connected->d_dest = &second->d_ob;
    EXPECT_DEATH(outlet_check(o), "registration names the connection");
    in->i_connected->d_dest = named;

    // Relinked by hand, past outlet_sortconnections: the list is no longer what deliveries walk.
    o->o_connections = second;
    second->d_prev = nullptr;
    second->d_next = first;
    first->d_prev = second;
    first->d_next = third;
    third->d_prev = first;
    EXPECT_DEATH(outlet_check(o), "the snapshot holds the list in its order");
    o->o_connections = first;
    first->d_prev = nullptr;
    first->d_next = second;
    second->d_prev = first;
    second->d_next = third;
    third->d_prev = second;

    outlet_check(o);
}
