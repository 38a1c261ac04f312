// Re-ordering an outlet's connections: the insertion rule (a later connection goes before the first placed
// one that it beats), stable ties, delivery in the new order, and entries that keep their registrations.
#include <gtest/gtest.h>

#include <map>

#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports_helper.h"

namespace {

class OutletSort : public PortTest {};

/* Orders by a key per destination, larger keys first (compare answers key(b) - key(a)). */
long by_key_descending(void *ctx, void *a, void *b)
{
    auto *keys = static_cast<std::map<object *, long> *>(ctx);
    return (*keys)[static_cast<t_dll *>(b)->d_dest] - (*keys)[static_cast<t_dll *>(a)->d_dest];
}

TEST_F(OutletSort, LargerKeysFirstAndTiesKeepTheirOrder)
{
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B"), *c = recv("C"), *d = recv("D");
    t_outlet *o = intout(src);
    for (portrecv *r : {a, b, c, d})
        ASSERT_EQ(outlet_add(o, &r->ob), 0);
    // Current order (newest first): D C B A. Keys: A 1, B 3, C 1, D 2.
    std::map<object *, long> keys = {{&a->ob, 1}, {&b->ob, 3}, {&c->ob, 1}, {&d->ob, 2}};
    outlet_sortconnections(o, by_key_descending, &keys);
    outlet_int(o, 1);
    // C stood before A and compares equal to it, so it stays before A.
    EXPECT_EQ(portlog_joined(), "B:int 1|D:int 1|C:int 1|A:int 1");
    EXPECT_EQ(outlet_getorder(o, &b->ob), 0);
    EXPECT_EQ(outlet_getorder(o, &a->ob), 3);
    // The list is linked both ways after the re-order.
    t_dll *last = nullptr;
    for (t_dll *e = o->o_connections; e; e = e->d_next) {
        EXPECT_EQ(e->d_prev, last);
        last = e;
    }
    EXPECT_EQ(last->d_dest, &a->ob);
}

TEST_F(OutletSort, SortedConnectionsStillDisconnectAndReachInlets)
{
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B");
    t_outlet *o = intout(src);
    t_inlet *ain = inlet_new(a, nullptr);
    object *ain_ob = reinterpret_cast<object *>(ain);
    ASSERT_EQ(outlet_add(o, ain_ob), 0);
    ASSERT_EQ(outlet_add(o, &b->ob), 0);
    std::map<object *, long> keys = {{ain_ob, 5}, {&b->ob, 0}};
    outlet_sortconnections(o, by_key_descending, &keys);
    EXPECT_EQ(outlet_getorder(o, ain_ob), 0);
    // The inlet's registration still names the moved entry, so removal is clean.
    ASSERT_NE(ain->i_connected, nullptr);
    EXPECT_EQ(ain->i_connected->d_dest, &o->o_connections->d_ob);
    outlet_rm(o, ain_ob);
    EXPECT_EQ(ain->i_connected, nullptr);
    EXPECT_EQ(outlet_get(o), &b->ob);
    outlet_sortconnections(o, by_key_descending, &keys);   // one connection, then none: nothing to do, nothing breaks
    outlet_rm(o, &b->ob);
    outlet_sortconnections(o, by_key_descending, &keys);
    EXPECT_EQ(o->o_connections, nullptr);
}

} // namespace
