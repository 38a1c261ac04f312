// Outlets: connection order, connect-time type checks, delivery of every kind of message, list spreading,
// and deliveries that survive receivers changing or freeing what is being delivered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objcore_helper.h"
#include "kernel/ports_helper.h"

namespace {

class Outlets : public ::testing::Test {
protected:
    void SetUp() override { g_portlog.clear(); }
    void TearDown() override
    {
        for (portrecv *x : made)
            if (x)
                freeobject(&x->ob);
    }
    portrecv *recv(const char *tag)
    {
        made.push_back(portrecv_new(tag));
        return made.back();
    }
    std::vector<portrecv *> made;
};

TEST_F(Outlets, DeliversDepthFirstNewestConnectionFirst)
{
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B"), *c = recv("C");
    t_outlet *o = intout(src);
    t_outlet *ao = intout(a);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    ASSERT_EQ(outlet_add(o, &b->ob), 0);
    ASSERT_EQ(outlet_add(ao, &c->ob), 0);
    // A forwards to C before B is served.
    std::function<void(portrecv *, const std::string &)> fwd = [](portrecv *x, const std::string &) {
        outlet_int(x->ob.o_outlet, 9);
    };
    portrecv_sethook(a, &fwd);
    EXPECT_EQ(outlet_int(o, 5), reinterpret_cast<void *>(1));
    EXPECT_EQ(portlog_joined(), "B:int 5|A:int 5|C:int 9");
    EXPECT_EQ(outlet_getorder(o, &b->ob), 0);
    EXPECT_EQ(outlet_getorder(o, &a->ob), 1);
    EXPECT_EQ(outlet_getorder(o, &c->ob), -1);
    EXPECT_EQ(outlet_get(o), &b->ob);
    EXPECT_TRUE(outlet_hasmultipleconnections(o));
}

TEST_F(Outlets, EveryKindOfMessageReachesItsMethod)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_outlet *o = outlet_new(src, nullptr);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    atom av[3];
    av[0].a_type = A_LONG;
    av[0].a_w.w_long = 1;
    av[1].a_type = A_FLOAT;
    av[1].a_w.w_float = 2.5;
    av[2].a_type = A_SYM;
    av[2].a_w.w_sym = gensym("x");
    outlet_bang(o);
    outlet_int(o, 3);
    outlet_float(o, 1.5);
    outlet_list(o, gensym("list"), 3, av);
    outlet_anything(o, gensym("foo"), 2, av);
    outlet_anything(o, gensym("list"), 2, av);
    outlet_atoms(o, 1, av + 2);
    outlet_atoms(o, 2, av + 1);
    outlet_atoms(o, 0, av);
    EXPECT_EQ(portlog_joined(), "A:bang|A:int 3|A:float 1.5|A:list 1 2.5 x|A:foo 1 2.5|A:list 1 2.5|A:x|A:list 2.5 x");
}

TEST_F(Outlets, ConnectChecksTypesAndDuplicates)
{
    portrecv *src = recv("src"), *a = recv("A");
    portrecv *ionly = portrecv_new_intonly("I");
    made.push_back(ionly);
    portrecv *bonly = portrecv_new_bangonly("B");
    made.push_back(bonly);
    t_inlet *in = intin(a, 1);
    t_outlet *list = listout(src);
    t_outlet *set = outlet_new(src, "set");
    t_outlet *fl = floatout(src);
    t_outlet *untyped = outlet_new(src, nullptr);

    EXPECT_EQ(outlet_canadd(list, reinterpret_cast<object *>(in)), 1);
    EXPECT_EQ(outlet_canadd(set, reinterpret_cast<object *>(in)), 0);
    EXPECT_EQ(outlet_canadd(fl, &ionly->ob), 1);      // int method accepts floats
    EXPECT_EQ(outlet_canadd(fl, &bonly->ob), 0);      // nothing to take a number
    EXPECT_EQ(outlet_canadd(untyped, &bonly->ob), 1); // untyped outlets connect to anything

    {
        PostCapture cap;
        EXPECT_EQ(outlet_add(set, reinterpret_cast<object *>(in)), 1);
        std::string t = cap.text();
        EXPECT_NE(t.find("can't connect (portrecv) to (portrecv)"), std::string::npos) << t;
        EXPECT_NE(t.find("(doesn't match \"set\")"), std::string::npos) << t;
    }
    ASSERT_EQ(outlet_add(list, reinterpret_cast<object *>(in)), 0);
    {
        PostCapture cap;
        EXPECT_EQ(outlet_canadd(list, reinterpret_cast<object *>(in)), 0);
        EXPECT_EQ(cap.text(), "");
    }
    {
        PostCapture cap;
        EXPECT_EQ(outlet_add(list, reinterpret_cast<object *>(in)), 1);
        EXPECT_NE(cap.text().find("outlet_add: already in table"), std::string::npos);
    }
    // Floats into an int-only object reach its do-nothing cached method and vanish.
    ASSERT_EQ(outlet_add(fl, &ionly->ob), 0);
    outlet_float(fl, 2.0);
    EXPECT_EQ(portlog_joined(), "");
    // An untyped outlet sending int to an object without "int" makes it complain.
    ASSERT_EQ(outlet_add(untyped, &bonly->ob), 0);
    PostCapture cap;
    outlet_int(untyped, 4);
    EXPECT_NE(cap.text().find("doesn't understand \"int\""), std::string::npos);
}

TEST_F(Outlets, TypedInletsConvertNumbers)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_inlet *f = floatin(a, 1);
    t_inlet *i = intin(a, 1);
    t_outlet *io = intout(src), *fo = floatout(src);
    ASSERT_EQ(outlet_add(io, reinterpret_cast<object *>(f)), 0);
    ASSERT_EQ(outlet_add(fo, reinterpret_cast<object *>(i)), 0);
    outlet_int(io, 3);
    outlet_float(fo, 2.9);
    outlet_float(fo, -2.9);
    EXPECT_EQ(portlog_joined(), "A:ft1 3|A:in1 2|A:in1 -2");
}

TEST_F(Outlets, ListSpreadsOverExtraInletsThenTheObject)
{
    portrecv *src = recv("src");
    portrecv *t = portrecv_new_intonly("T"); // no list method
    made.push_back(t);
    intin(t, 2);
    intin(t, 1);
    t_outlet *o = listout(src);
    ASSERT_EQ(outlet_add(o, &t->ob), 0);
    atom av[4];
    for (int k = 0; k < 4; k++) {
        av[k].a_type = A_LONG;
        av[k].a_w.w_long = k + 1;
    }
    outlet_list(o, gensym("list"), 3, av);
    EXPECT_EQ(portlog_joined(), "T:in1 2|T:in2 3|T:int 1");
    g_portlog.clear();
    outlet_list(o, gensym("list"), 4, av); // more atoms than inlets: the rest are dropped
    EXPECT_EQ(portlog_joined(), "T:in1 2|T:in2 3|T:int 1");
    g_portlog.clear();
    stdlist(&t->ob, gensym("list"), 0, av);
    EXPECT_EQ(portlog_joined(), "");
}

TEST_F(Outlets, DisabledOutletSendsNothingAndKeepsConnections)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_outlet *o = intout(src);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    outlet_enable(o, 0);
    EXPECT_EQ(outlet_int(o, 1), nullptr);
    EXPECT_EQ(outlet_bang(o), nullptr);
    EXPECT_EQ(outlet_get(o), &a->ob);
    outlet_enable(o, 1);
    EXPECT_EQ(outlet_int(o, 2), reinterpret_cast<void *>(1));
    EXPECT_EQ(portlog_joined(), "A:int 2");
}

// The quiet mask holds a bit for exactly the outlets whose sending calls would answer at once having done
// nothing: each row makes one outlet in one state, between two plain unconnected ones, and then sends to it.
TEST_F(Outlets, QuietMaskNamesTheOutletsThatWouldReachNothing)
{
    enum State { PLAIN, CONNECTED, DISABLED, PROBED, CONNECTED_DISABLED, NONE };
    struct Row {
        State state;
        bool quiet;
        const char *log;   // what sending 4 to it then shows (a probe keeps the message instead)
    };
    const Row rows[] = {
        {PLAIN, true, ""},
        {CONNECTED, false, "A:int 4"},
        {DISABLED, false, ""},
        {PROBED, false, ""},
        {CONNECTED_DISABLED, false, ""},
        {NONE, false, ""},
    };
    for (const Row &r : rows) {
        portrecv *src = recv("src"), *a = recv("A"), *cord = recv("cord");
        t_outlet *left = intout(src), *mid = intout(src), *right = intout(src);
        if (r.state == CONNECTED || r.state == CONNECTED_DISABLED) {
            ASSERT_EQ(outlet_add(mid, &a->ob), 0);
        }
        if (r.state == DISABLED || r.state == CONNECTED_DISABLED)
            outlet_enable(mid, 0);
        if (r.state == PROBED)
            outlet_setprobe(mid, &cord->ob);
        outlet_int(left, 0);   // the thread's guard record is made by its first sending call
        t_outlet *const v[3] = {left, r.state == NONE ? nullptr : mid, right};
        EXPECT_EQ(outlet_quietmask(v, 3), r.quiet ? 7ul : 5ul) << "row " << r.state;
        EXPECT_EQ(outlet_quietmask(v, 2), r.quiet ? 3ul : 1ul) << "row " << r.state;
        g_portlog.clear();
        auto kept = [mid] {
            symbol *sel = nullptr;
            atom buf;
            atom *av = &buf;
            long ac = 1;
            t_atom_long serial = 0;
            outlet_cache_getdata(mid, &sel, &ac, &av, &serial);
            return serial;
        };
        const t_atom_long before = r.state == NONE ? 0 : kept();
        if (r.state != NONE)
            outlet_int(mid, 4);
        EXPECT_EQ(portlog_joined(), r.log) << "row " << r.state;
        if (r.state != NONE) {
            EXPECT_EQ(kept() - before, r.state == PROBED ? 1 : 0) << "row " << r.state;
        }
        if (r.state == PROBED)
            outlet_setprobe(mid, nullptr);
    }
    EXPECT_EQ(outlet_quietmask(nullptr, 0), 0ul);
}

// While the thread is traced every sending call has the debugger to tell, so no outlet is quiet.
TEST_F(Outlets, QuietMaskIsEmptyWhileTracing)
{
    portrecv *src = recv("src");
    t_outlet *const v[2] = {intout(src), intout(src)};
    outlet_int(v[0], 0);   // the thread's guard record is made by its first sending call
    ASSERT_EQ(outlet_quietmask(v, 2), 3ul);
    trace_enable(1);
    EXPECT_EQ(outlet_quietmask(v, 2), 0ul);
    trace_enable(0);
    EXPECT_EQ(outlet_quietmask(v, 2), 3ul);
}

TEST_F(Outlets, OwnerListQueriesAndFreeingDisconnectsInlets)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_outlet *right = intout(src);
    t_outlet *left = intout(src);
    t_outlet *last = outlet_append(&src->ob, nullptr, gensym("int"));
    EXPECT_EQ(outlet_count(&src->ob), 3);
    EXPECT_EQ(outlet_nth(&src->ob, 0), left);
    EXPECT_EQ(outlet_nth(&src->ob, 1), right);
    EXPECT_EQ(outlet_nth(&src->ob, 2), last);
    EXPECT_EQ(outlet_nth(&src->ob, 3), nullptr);
    t_inlet *in = intin(a, 1);
    ASSERT_EQ(outlet_add(left, reinterpret_cast<object *>(in)), 0);
    EXPECT_EQ(outlet_connected(left, &a->ob), 1);
    EXPECT_NE(in->i_connected, nullptr);
    outlet_delete(left);
    EXPECT_EQ(in->i_connected, nullptr);
    EXPECT_EQ(outlet_count(&src->ob), 2);
    PostCapture cap;
    outlet_rm(right, &a->ob);
    EXPECT_NE(cap.text().find("outlet_rm: wasn't in table"), std::string::npos);
}

TEST_F(Outlets, ReceiverRemovingConnectionsDoesNotDisturbDelivery)
{
    portrecv *src = recv("src"), *a = recv("A"), *b = recv("B"), *c = recv("C");
    t_outlet *o = outlet_new(src, nullptr);
    ASSERT_EQ(outlet_add(o, &c->ob), 0);
    ASSERT_EQ(outlet_add(o, &b->ob), 0);
    ASSERT_EQ(outlet_add(o, &a->ob), 0); // order: A, B, C
    // A removes its own connection and B's: C is still served, B is not.
    std::function<void(portrecv *, const std::string &)> cut = [o, b](portrecv *x, const std::string &) {
        outlet_rm(o, &x->ob);
        outlet_rm(o, &b->ob);
    };
    portrecv_sethook(a, &cut);
    outlet_anything(o, gensym("go"), 0, nullptr);
    outlet_int(o, 1);
    EXPECT_EQ(portlog_joined(), "A:go|C:go|C:int 1");
}

TEST_F(Outlets, ReceiverFreeingTheSenderEndsDeliverySafely)
{
    portrecv *src = portrecv_new("src"), *a = recv("A"), *b = recv("B");
    t_outlet *o = intout(src);
    ASSERT_EQ(outlet_add(o, &b->ob), 0);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    std::function<void(portrecv *, const std::string &)> kill = [src](portrecv *, const std::string &) {
        freeobject(&src->ob);
    };
    portrecv_sethook(a, &kill);
    EXPECT_EQ(outlet_int(o, 7), reinterpret_cast<void *>(1));
    EXPECT_EQ(portlog_joined(), "A:int 7");
}

// Another thread connects and disconnects receivers while this one delivers: every message still reaches the
// receiver connected throughout, exactly once, and a connection made on the other thread is seen by the
// deliveries that follow it.
TEST_F(Outlets, ConnectingFromAnotherThreadWhileDelivering)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_outlet *o = outlet_new(src, nullptr);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    constexpr int kOthers = 8;
    std::vector<portrecv *> others;
    std::atomic<long> got[kOthers + 1] = {}; // [0] is A
    std::vector<std::function<void(portrecv *, const std::string &)>> counters;
    for (int i = 0; i <= kOthers; i++)
        counters.push_back([&got, i](portrecv *, const std::string &) { got[i]++; });
    portrecv_sethook(a, &counters[0]);
    for (int i = 0; i < kOthers; i++) {
        others.push_back(recv("X"));
        portrecv_sethook(others.back(), &counters[size_t(i) + 1]);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> unseen{0};
    std::thread editor([&] {
        for (int round = 0; round < 2000; round++)
            for (int i = 0; i < kOthers; i++) {
                long before = got[i + 1].load();
                EXPECT_EQ(outlet_add(o, &others[size_t(i)]->ob), 0);
                // Now and then wait for a delivery to reach the new connection (bounded, so a lost
                // connection fails the test instead of hanging it).
                if (round % 50 == 0) {
                    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (got[i + 1].load() == before && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                    if (got[i + 1].load() == before)
                        unseen++;
                }
                outlet_rm(o, &others[size_t(i)]->ob);
            }
        stop = true;
    });
    long sent = 0;
    do {
        outlet_bang(o);
        sent++;
        if (g_portlog.size() > 10000)
            g_portlog.clear();
    } while (!stop);
    editor.join();
    EXPECT_EQ(unseen.load(), 0);
    EXPECT_EQ(got[0].load(), sent);
    EXPECT_EQ(outlet_get(o), &a->ob);
    EXPECT_FALSE(outlet_hasmultipleconnections(o));
    // With every other connection gone, the next message reaches A alone.
    long others_got = 0;
    for (int i = 1; i <= kOthers; i++)
        others_got += got[i].load();
    EXPECT_GE(others_got, long(kOthers) * (2000 / 50));
    outlet_bang(o);
    EXPECT_EQ(got[0].load(), sent + 1);
    long others_after = 0;
    for (int i = 1; i <= kOthers; i++)
        others_after += got[i].load();
    EXPECT_EQ(others_after, others_got);
    for (portrecv *x : made)
        portrecv_sethook(x, nullptr);
}

// The trace switch is flipped on the main thread while another thread sends: that thread is never traced,
// and every one of its messages arrives.
TEST_F(Outlets, TraceSwitchFlippedWhileAnotherThreadSends)
{
    portrecv *src = recv("src"), *a = recv("A");
    t_outlet *o = intout(src);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    std::atomic<bool> stop{false};
    long sent = 0;
    std::thread sender([&] {
        do {
            outlet_int(o, 1);
            sent++;
            if (g_portlog.size() > 10000) {
                sent -= static_cast<long>(g_portlog.size());
                g_portlog.clear();
            }
        } while (!stop);
    });
    for (int i = 0; i < 200; i++) {
        trace_enable(1);
        trace_enable(0);
    }
    stop = true;
    sender.join();
    EXPECT_EQ(g_post_trace, 0);
    EXPECT_EQ(static_cast<long>(g_portlog.size()), sent);
}

TEST_F(Outlets, MonitorFlagsComeAndGoWithoutDisturbingDelivery)
{
    portrecv *src = recv("src"), *a = recv("A"), *mon = recv("M");
    t_outlet *o = intout(src);
    ASSERT_EQ(outlet_add(o, &a->ob), 0);
    outlet_addmonitor(o, &mon->ob, &a->ob, gensym("monitor"), OUTLET_CONN_MONITORED);
    outlet_int(o, 4);
    outlet_removemonitor(o, &a->ob, gensym("monitor"), OUTLET_CONN_MONITORED);
    outlet_int(o, 5);
    EXPECT_EQ(portlog_joined(), "A:int 4|A:int 5");
    EXPECT_EQ(o->o_connections->d_flags, 0);
}

TEST_F(Outlets, NomessNamesTheProblem)
{
    PostCapture cap;
    nomess(nullptr, gensym("int"));
    portrecv *a = recv("A");
    nomess(&a->ob, nullptr);
    nomess(&a->ob, gensym("zap"));
    std::string t = cap.text();
    EXPECT_NE(t.find("bad receiver"), std::string::npos);
    EXPECT_NE(t.find("bad message"), std::string::npos);
    EXPECT_NE(t.find("doesn't understand \"zap\""), std::string::npos);
}

} // namespace
