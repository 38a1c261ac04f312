// Proxies: the inlet number a message came through, per thread and in the owner's field, hidden during the
// owner's own outlet calls, and the fallbacks for missing owner methods.
#include <gtest/gtest.h>

#include <thread>

#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objcore_helper.h"
#include "kernel/ports_helper.h"

namespace {

// Sends messages through the proxy inlets of one owner object and checks which inlet number the
// owner reads, from proxy_getinlet and from its stuff field. The number lasts only as long as a
// delivery, so the tests read it in a hook that the owner's methods run synchronously. SetUp
// empties the shared log, and TearDown deletes both proxies before the owner they forward to.
class Proxies : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_portlog.clear();
        x = portrecv_new("X");
        // Both proxies are given the same field, x->stuff, so it holds the number of whichever one
        // is delivering.
        p2 = proxy_new(x, 2, &x->stuff);
        p1 = proxy_new(x, 1, &x->stuff);
    }
    void TearDown() override
    {
        proxy_delete(p1);
        proxy_delete(p2);
        freeobject(&x->ob);
    }
    portrecv *x;
    void *p1, *p2;
};

TEST_F(Proxies, OwnerLearnsTheInletDuringTheMessageOnly)
{
    // No inlet is numbered -1, so a hook that never runs fails the checks instead of passing for
    // inlet 0.
    long seen = -1, stuff = -1;
    std::function<void(portrecv *, const std::string &)> look = [&](portrecv *r, const std::string &) {
        seen = proxy_getinlet(&r->ob);
        stuff = r->stuff;
    };
    portrecv_sethook(x, &look);
    inlet_int(static_cast<t_inlet *>(inlet_nth(&x->ob, 2)), 7);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(stuff, 2);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    EXPECT_EQ(x->stuff, 0);
    EXPECT_EQ(portlog_joined(), "X:int 7");
}

TEST_F(Proxies, OwnOutletCallHidesTheNumberFromTheLeftInlet)
{
    x->out = outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(x->out, &x->ob), 0);
    std::vector<long> seen;
    std::function<void(portrecv *, const std::string &)> look = [&](portrecv *r, const std::string &what) {
        seen.push_back(proxy_getinlet(&r->ob));
        // Only the first delivery sends on. The bang that returns is logged as "bang", does not
        // match here and so ends the loop. The readings are 2 on entry, 0 inside the nested bang
        // and 2 again once it returns.
        if (what == "int 1") {
            outlet_bang(r->out); // comes straight back into the leftmost inlet
            seen.push_back(proxy_getinlet(&r->ob));
        }
    };
    portrecv_sethook(x, &look);
    inlet_int(static_cast<t_inlet *>(inlet_nth(&x->ob, 2)), 1);
    EXPECT_EQ(seen, (std::vector<long>{2, 0, 2}));
    outlet_rm(x->out, &x->ob);
}

TEST_F(Proxies, NumbersArePerThread)
{
    long other = -1;
    std::function<void(portrecv *, const std::string &)> look = [&](portrecv *r, const std::string &) {
        // Starting and joining the thread inside the hook makes it read while the delivery through
        // inlet 1 is still in progress on the sending thread.
        std::thread t([&] { other = proxy_getinlet(&r->ob); });
        t.join();
    };
    portrecv_sethook(x, &look);
    inlet_bang(static_cast<t_inlet *>(inlet_nth(&x->ob, 1)));
    EXPECT_EQ(other, 0);
}

TEST_F(Proxies, MissingMethodsAndTheAnythingMap)
{
    portrecv *b = portrecv_new_bangonly("B");
    void *p = proxy_new(b, 1, nullptr);
    {
        PostCapture cap;
        atom f;
        f.a_type = A_FLOAT;
        f.a_w.w_float = 1.5;
        // The bang-only class has neither "float" nor "anything" to fall back on, so the message
        // ends in an error that names the owner's class, not the proxy's.
        typedmess(static_cast<object *>(p), gensym("float"), 1, &f);
        EXPECT_NE(cap.text().find("portrecv_bang doesn't understand \"float\""), std::string::npos);
    }
    proxy_delete(p);
    freeobject(&b->ob);

    atom av[2];
    av[0].a_type = av[1].a_type = A_LONG;
    av[0].a_w.w_long = 1;
    av[1].a_w.w_long = 2;
    object_method(p1, gensym("anythingmap"), gensym("mapped"));
    typedmess(static_cast<object *>(p1), gensym("foo"), 2, av);
    // The map names the owner method that gets every other message: X has no "mapped", so nothing runs.
    EXPECT_EQ(portlog_joined(), "");
    // With the map set to a method X does have, foo reaches r_anything under its own name and with
    // both atoms.
    object_method(p1, gensym("anythingmap"), gensym("anything"));
    typedmess(static_cast<object *>(p1), gensym("foo"), 2, av);
    EXPECT_EQ(portlog_joined(), "X:foo 1 2");
}

TEST_F(Proxies, SetinletptrGivesTheOldInletBackToTheOwner)
{
    t_inlet *old = static_cast<t_inlet *>(proxy_getinletptr(p1));
    t_inlet *fresh = inlet_append(&x->ob, &x->ob, nullptr, nullptr);
    EXPECT_EQ(proxy_setinletptr(p1, fresh), old);
    EXPECT_EQ(old->i_receiver, &x->ob);
    EXPECT_EQ(fresh->i_receiver, static_cast<object *>(p1));
    long seen = -1;
    std::function<void(portrecv *, const std::string &)> look = [&](portrecv *r, const std::string &) {
        seen = proxy_getinlet(&r->ob);
    };
    portrecv_sethook(x, &look);
    // The old inlet now delivers straight to x and reads as 0, while the fresh one goes through p1
    // and reads as 1: the number follows the proxy, not the inlet.
    inlet_int(old, 3);
    EXPECT_EQ(seen, 0);
    inlet_int(fresh, 3);
    EXPECT_EQ(seen, 1);
}

} // namespace
