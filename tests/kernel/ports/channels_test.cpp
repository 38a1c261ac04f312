// Named channels: one channel per name, delivery to every receiver at once on one side, copies delivered by the
// receiving scheduler's clock across schedulers (at the sender's time), completion after the last delivery,
// peers made and freed with their connections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/symbol.h"
#include "kernel/ports/channels.h"
#include "kernel/ports_helper.h"
#include "postcapture.h"
#include "kernel/scheduling_helper.h"

namespace {

// Owns the receivers a test makes and starts it with an empty log. Tests undo their own
// connections before the end, since teardown frees receivers without telling any channel.
class Through : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_portlog.clear();
    }
    void TearDown() override
    {
        // Receivers go before the base class takes the scheduler set-up down.
        for (portrecv *r : made)
            freeobject(&r->ob);
        SchedTest::TearDown();
    }
    // Receivers are kept in the order they were made, so a test can reach an unnamed one by index,
    // such as made[0]. The caller must not free them.
    portrecv *recv(const char *tag)
    {
        made.push_back(portrecv_new(tag));
        return made.back();
    }
    std::vector<portrecv *> made;
};

TEST_F(Through, EverySenderReachesEveryReceiverAtOnceNewestFirst)
{
    symbol *name = gensym("through_test_fanout");
    t_through *s1 = through_new(name), *s2 = through_new(name);
    ASSERT_NE(s1, nullptr);
    // Asking for the same name again returns the existing channel and adds a reference, so the
    // three through_new calls here need three detaches.
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(name->s_thing, &s1->t_ob);
    t_through *r = through_new(name);
    through_add(r, nullptr, &recv("A")->ob);
    through_add(r, nullptr, &recv("B")->ob);
    through_add(r, nullptr, &recv("C")->ob);
    through_int(s1, 7);
    atom av[2];
    atom_setsym(av, gensym("x"));
    atom_setfloat(av + 1, 1.5);
    through_anything(s2, gensym("go"), 2, av);
    // Connected as A, B, C and served as C, B, A. The second message starts only after the first
    // has reached all three, whichever sender handle was used.
    EXPECT_EQ(portlog_joined(), "C:int 7|B:int 7|A:int 7|C:go x 1.5|B:go x 1.5|A:go x 1.5");
    for (portrecv *p : made)
        through_rm(r, nullptr, &p->ob);
    through_detach(r);
    through_detach(s2);
    through_detach(s1);
    EXPECT_EQ(name->s_thing, nullptr) << "the last detach frees the channel";
}

// The data set through one handle is seen through the next at the same address and with its count
// of 3, with no copying.
TEST_F(Through, ValueObjectsShareTheData)
{
    symbol *name = gensym("through_test_value");
    t_through *a = through_new(name);
    atom *data = through_newdata(a, 3);
    ASSERT_NE(data, nullptr);
    t_through *b = through_new(name);
    EXPECT_EQ(b->t_data, data);
    EXPECT_EQ(b->t_datacount, 3);
    through_detach(b);
    through_detach(a);
}

TEST_F(Through, ANameHoldingAnotherObjectIsRefused)
{
    symbol *name = gensym("through_test_taken");
    portrecv *other = recv("other");
    name->s_thing = &other->ob;
    PostCapture cap;
    EXPECT_EQ(through_new(name), nullptr);
    EXPECT_NE(cap.text().find("error: through_test_taken: already exists"), std::string::npos);
    // Cleared by hand, because teardown frees the receiver the symbol still points at.
    name->s_thing = nullptr;
}

// A null channel is reported as a bug in the post window and the call returns.
TEST_F(Through, AddingToNoChannelIsABug)
{
    PostCapture cap;
    through_add(nullptr, nullptr, &recv("A")->ob);
    EXPECT_NE(cap.text().find("bug: through_add: peer is NULL!"), std::string::npos);
}

// Counts completions. The static function fits a plain callback pointer, and the Done object
// travels as its argument, so it must outlive the delivery.
struct Done {
    int calls = 0;
    static void fn(void *arg) { static_cast<Done *>(arg)->calls++; }
};

TEST_F(Through, CompletionRunsAtOnceWithoutACopy)
{
    t_through *x = through_new(gensym("through_test_done"));
    through_add(x, nullptr, &recv("A")->ob);
    Done done;
    atom a;
    atom_setlong(&a, 1);
    // The receiver sits on the channel's own outlet, so nothing has to wait for another scheduler
    // and the callback has run by the time this returns.
    through_scheduler_sendit_extended(x, scheduler_getglobal(), nullptr, 0, gensym("int"), 1, &a, Done::fn, &done);
    EXPECT_EQ(done.calls, 1);
    through_rm(x, nullptr, &made[0]->ob);
    through_detach(x);
}

// Sends from a thread running scheduler A (not chained) at A's time `at`.
void send_from_A(t_scheduler *A, t_through *x, double at, long flags, Done *done)
{
    // A thread of its own makes A the current scheduler during the send. It is joined before
    // returning, so the captured references stay valid and the send has been made when the caller
    // goes on.
    std::thread([&] {
        // The clock function takes a single pointer, so everything the send needs is bundled here.
        struct Ctx {
            t_through *x;
            long flags;
            Done *done;
        } ctx{x, flags, done};
        // The unary plus turns the captureless lambda into the plain function pointer that
        // PLIX_METHOD needs.
        t_clock *c = clock_new_withscheduler(nullptr, PLIX_METHOD(+[](Ctx *k) {
                                                 atom a;
                                                 atom_setlong(&a, 5);
                                                 through_scheduler_sendit_extended(
                                                     k->x, scheduler_get(), nullptr, k->flags, gensym("int"), 1, &a,
                                                     k->done ? Done::fn : nullptr, k->done);
                                             }),
                                             A);
        c->c_arg = &ctx;
        clock_fset(c, at); // an absolute time
        // Running A up to the set time fires the clock on this thread, which is where
        // scheduler_get picks up A as the sender.
        scheduler_run(A, at);
        clock_free(c);
    }).join();
}

// The copy keeps the sender's time of 500: running B to 490 delivers nothing and running it to 520
// does. Completion is tied to that delivery and not to the send.
TEST_F(Through, CrossingSchedulersDeliversByTheReceiversClockAtTheSendersTime)
{
    t_scheduler *A = scheduler_new(), *B = scheduler_new();
    // Both schedulers start at the same time so that a time on A means the same on B.
    scheduler_settime(A, 100);
    scheduler_settime(B, 100);
    t_through *x = through_new(gensym("through_test_cross"));
    portrecv *r = recv("B");
    through_add(x, B, &r->ob);
    t_through *peer = through_findpeer(x, B);
    ASSERT_NE(peer, nullptr);
    // The connection for B is served by a separate peer object that belongs to B.
    EXPECT_EQ(scheduler_fromobject(peer), B);

    Done done;
    send_from_A(A, x, 500, 0, &done);
    EXPECT_EQ(portlog_joined(), "") << "nothing arrives synchronously";
    EXPECT_EQ(done.calls, 0) << "completion waits for the receiving side";
    scheduler_run(B, 490);
    EXPECT_EQ(portlog_joined(), "");
    scheduler_run(B, 520);
    EXPECT_EQ(portlog_joined(), "B:int 5");
    EXPECT_EQ(done.calls, 1);

    // Marked not to cross: never delivered, completion at once.
    g_portlog.clear();
    Done skipped;
    send_from_A(A, x, 700, THROUGH_FLAG_NOCROSS, &skipped);
    EXPECT_EQ(skipped.calls, 1);
    // Far past the send at 700, so a copy that was merely late would have arrived by now.
    scheduler_run(B, 2000);
    EXPECT_EQ(portlog_joined(), "");

    // The last connection of a peer frees it; a new connection makes another.
    through_rm(x, B, &r->ob);
    EXPECT_EQ(through_findpeer(x, B), nullptr);
    through_add(x, B, &r->ob);
    EXPECT_NE(through_findpeer(x, B), nullptr);
    through_rm(x, B, &r->ob);
    through_detach(x);
    object_free(A);
    object_free(B);
}

// Only the object header: the class needs nothing but its "handlesend" method.
struct handler {
    object ob;
};

void *handler_handlesend(handler *, symbol *name, symbol *s, long ac, atom *)
{
    g_portlog.push_back(std::string("H:handlesend ") + name->s_name + " " + s->s_name + " " + std::to_string(ac));
    return nullptr;
}

TEST_F(Through, AMainThreadSendReachesPeersAtOnceAndTellsTheHandler)
{
    // The static initialiser builds and registers the class once for the process.
    static plixclass *hc = [] {
        plixclass *k = class_new("through_test_handler", nullptr, nullptr, sizeof(handler), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(handler_handlesend), "handlesend", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    t_scheduler *B = scheduler_new();
    t_through *x = through_new(gensym("through_test_main"));
    portrecv *r = recv("B");
    auto *h = static_cast<handler *>(object_alloc(hc));
    through_add(x, B, &r->ob);
    through_scheduler_int(x, B, &h->ob, 0, 3); // made on the main thread: no scheduler is crossed
    // The receiver is served first and the handler is told afterwards, with the channel name, the
    // message and its atom count.
    EXPECT_EQ(portlog_joined(), "B:int 3|H:handlesend through_test_main int 1");
    freeobject(&h->ob);
    through_rm(x, B, &r->ob);
    through_detach(x);
    object_free(B);
}

/* ---------------------------------------------------------------- changes during a send */

// A send on the main thread reaches the receivers of every peer at once; the receivers change the channel
// while it runs. Nothing they do waits on a lock the send holds, and what they change applies to the next send.
class ThroughChanges : public Through {
protected:
    void SetUp() override
    {
        Through::SetUp();
        B = scheduler_new();
        C = scheduler_new();
    }
    void TearDown() override
    {
        // Freed before the base teardown. By then a test must have removed its connections to B
        // and C, as the peers belong to these schedulers.
        object_free(B);
        object_free(C);
        Through::TearDown();
    }
    t_scheduler *B = nullptr, *C = nullptr;
};

// B's only receiver leaves while it is being served. The send still goes on to A, and the second
// send reaches A alone, which shows that B's peer is really gone.
TEST_F(ThroughChanges, AReceiverRemovingTheLastConnectionOfItsPeerDuringASend)
{
    t_through *x = through_new(gensym("through_test_rm_own_peer"));
    portrecv *a = recv("A"), *b = recv("B");
    through_add(x, B, &b->ob);
    through_add(x, C, &a->ob);
    std::function<void(portrecv *, const std::string &)> leave = [&](portrecv *r, const std::string &) {
        through_rm(x, B, &r->ob);
    };
    // The hook is passed by address, so the function object has to stay alive for as long as the
    // receiver may be called.
    portrecv_sethook(b, &leave);
    through_int(x, 1); // B's peer loses its last connection while it delivers: no wait, no freed peer used
    EXPECT_EQ(through_findpeer(x, B), nullptr);
    through_int(x, 2);
    EXPECT_EQ(portlog_joined(), "B:int 1|A:int 1|A:int 2");
    through_rm(x, C, &a->ob);
    through_detach(x);
}

TEST_F(ThroughChanges, ReceiversConnectedDuringASendGetTheNextOne)
{
    t_through *x = through_new(gensym("through_test_add_during"));
    portrecv *a = recv("A"), *late_c = recv("lateC"), *late_main = recv("lateMain"), *late_new = recv("lateNew");
    through_add(x, B, &a->ob);
    // Made inline without a variable, after four named receivers, so it is made[4] when it is
    // disconnected below.
    through_add(x, C, &recv("C")->ob);
    t_scheduler *D = scheduler_new();
    // Without this guard the second send would connect the same three receivers again.
    bool once = false;
    std::function<void(portrecv *, const std::string &)> join = [&](portrecv *, const std::string &) {
        if (once)
            return;
        once = true;
        through_add(x, C, &late_c->ob);     // a peer the send has not reached yet
        through_add(x, nullptr, &late_main->ob); // the channel's own outlet, already served
        through_add(x, D, &late_new->ob);   // a peer made during the send
    };
    portrecv_sethook(a, &join);
    through_int(x, 1);
    EXPECT_EQ(portlog_joined(), "A:int 1|C:int 1");
    g_portlog.clear();
    through_int(x, 2);
    // Shows the order of service: the channel's own outlet, then the peers as they were made, B, C
    // and D, and within C the newer lateC before C.
    EXPECT_EQ(portlog_joined(), "lateMain:int 2|A:int 2|lateC:int 2|C:int 2|lateNew:int 2");
    through_rm(x, nullptr, &late_main->ob);
    through_rm(x, B, &a->ob);
    through_rm(x, C, &late_c->ob);
    through_rm(x, C, &made[4]->ob);
    through_rm(x, D, &late_new->ob);
    through_detach(x);
    object_free(D);
}

// C2 was connected after C and is served before it. A's hook removes C while both still wait, and
// that must not make the send skip C2.
TEST_F(ThroughChanges, ReceiversRemovedDuringASendBeforeTheirTurnGetNothing)
{
    t_through *x = through_new(gensym("through_test_rm_during"));
    portrecv *a = recv("A"), *c = recv("C"), *c2 = recv("C2");
    through_add(x, B, &a->ob);
    through_add(x, C, &c->ob);
    through_add(x, C, &c2->ob);
    std::function<void(portrecv *, const std::string &)> cut = [&](portrecv *, const std::string &) {
        through_rm(x, C, &c->ob);
    };
    portrecv_sethook(a, &cut);
    through_int(x, 1);
    EXPECT_EQ(portlog_joined(), "A:int 1|C2:int 1");
    portrecv_sethook(a, nullptr);
    through_rm(x, B, &a->ob);
    through_rm(x, C, &c2->ob);
    through_detach(x);
}

TEST_F(ThroughChanges, ASendOutlivesItsChannelLettingGo)
{
    // The only reference goes while the channel delivers: the channel stays whole until the send is done, and
    // the name is free for a new channel at once.
    symbol *name = gensym("through_test_last_ref");
    t_through *x = through_new(name);
    portrecv *a = recv("A"), *b = recv("B");
    through_add(x, B, &a->ob);
    through_add(x, C, &b->ob);
    t_through *during = nullptr;
    std::function<void(portrecv *, const std::string &)> drop = [&](portrecv *, const std::string &) {
        through_rm(x, B, &a->ob);
        through_rm(x, C, &b->ob);
        through_detach(x);
        // Read inside the hook, right after the last detach, to see whether the name was released
        // while the send was still running.
        during = static_cast<t_through *>(static_cast<void *>(name->s_thing));
    };
    portrecv_sethook(a, &drop);
    through_int(x, 1);
    EXPECT_EQ(during, nullptr);
    // B was disconnected before its turn, so only A appears. After this send x is gone and must
    // not be used.
    EXPECT_EQ(portlog_joined(), "A:int 1");
    // The released name yields a working channel again, with this call holding its only reference.
    t_through *again = through_new(name);
    ASSERT_NE(again, nullptr);
    through_detach(again);
}

TEST_F(ThroughChanges, APeerLosingItsLastConnectionWhileItsClockDelivers)
{
    // Two copies wait for B's clock; the receiver leaves at the first: the peer stays whole for the second.
    t_scheduler *A = scheduler_new();
    scheduler_settime(A, 100);
    scheduler_settime(B, 100);
    t_through *x = through_new(gensym("through_test_tick_leave"));
    portrecv *r = recv("R");
    through_add(x, B, &r->ob);
    std::function<void(portrecv *, const std::string &)> leave = [&](portrecv *self, const std::string &) {
        through_rm(x, B, &self->ob);
    };
    portrecv_sethook(r, &leave);
    Done done;
    send_from_A(A, x, 500, 0, &done);
    send_from_A(A, x, 501, 0, &done);
    // Runs B on its own thread past both send times, so the two copies from 500 and 501 are
    // handled in one run.
    std::thread([&] { scheduler_run(B, 1000); }).join();
    EXPECT_EQ(portlog_joined(), "R:int 5");
    // The second copy finds no receiver and logs nothing, but its completion still runs; a sender
    // waiting on it would otherwise never be told.
    EXPECT_EQ(done.calls, 2) << "both copies released";
    EXPECT_EQ(through_findpeer(x, B), nullptr);
    through_detach(x);
    // Only A is freed here; B belongs to the fixture.
    object_free(A);
}

} // namespace
