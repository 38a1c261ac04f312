// Queue elements and deferred calls: collapsing sets, order, the pump request on the empty-to-busy edge, the
// per-service budget, and calls whose owner was freed before they ran.
#include "kernel/scheduling_helper.h"
#include "kernel/atoms_helper.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kernel/services/eventcontext.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/scheduling/sysqelem.h"

namespace {

std::vector<std::string> g_log;

void log_arg(void *arg)
{
    g_log.push_back(static_cast<const char *>(arg));
}

struct Resetter {
    t_qelem *q = nullptr;
    int calls = 0;
};

void resets_itself(Resetter *r)
{
    r->calls++;
    qelem_set(r->q);
}

struct DeferSeen {
    int calls = 0;
    void *owner = nullptr;
    symbol *sel = nullptr;
    std::vector<t_atom_long> values;
    bool onmain = false;
    t_eventcontext ctx = {};
};
DeferSeen g_seen;

void deferred(void *owner, symbol *s, short ac, atom *av)
{
    g_seen.calls++;
    g_seen.owner = owner;
    g_seen.sel = s;
    g_seen.values.clear();
    for (short i = 0; i < ac; i++)
        g_seen.values.push_back(av[i].a_w.w_long);
    g_seen.onmain = systhread_ismainthread();
    if (eventcontext_get())
        g_seen.ctx = *eventcontext_get();
}

} // namespace

class QelemTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_log.clear();
        g_seen = DeferSeen();
    }
};

TEST_F(QelemTest, RepeatedSetsCollapseAndOnlyTheFirstOfABurstAsksThePump)
{
    t_qelem *a = qelem_new((void *)"a", PLIX_METHOD(log_arg));
    t_qelem *b = qelem_new((void *)"b", PLIX_METHOD(log_arg));
    qelem_set(a);
    qelem_set(a);
    qelem_set(b);
    qelem_set(a);
    EXPECT_EQ(g_pumpcounts.dequeue.load(), 1);
    sched_dequeue();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b"}));
    qelem_free(a);
    qelem_free(b);
}

TEST_F(QelemTest, ElementsCarryNoMagicWordSoARecordFreesItsElementAsAnElement)
{
    // A record's element is freed as a queue element when it has no magic word, as an object otherwise.
    t_qelem *q = qelem_new((void *)"a", PLIX_METHOD(log_arg));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(reinterpret_cast<object *>(q)->o_magic, OB_MAGIC);
    EXPECT_EQ(q->q_next, nullptr);
    EXPECT_EQ(q->q_set, 0);
    EXPECT_EQ(q->q_owner, nullptr);
    qelem_free(q);

    auto *d = static_cast<t_deferrecord *>(defer_low(nullptr, PLIX_METHOD(deferred), gensym("go"), 0, nullptr));
    ASSERT_NE(d, nullptr);
    EXPECT_NE(static_cast<object *>(d->d_element)->o_magic, OB_MAGIC);
    sched_dequeue();   // runs the call, then frees the record and its element
    EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(QelemTest, FrontMovesAQueuedElementToTheHeadAndUnsetRemoves)
{
    t_qelem *a = qelem_new((void *)"a", PLIX_METHOD(log_arg));
    t_qelem *b = qelem_new((void *)"b", PLIX_METHOD(log_arg));
    t_qelem *c = qelem_new((void *)"c", PLIX_METHOD(log_arg));
    qelem_set(a);
    qelem_set(b);
    qelem_set(c);
    qelem_front(c);
    qelem_unset(b);
    qelem_set(b); // to the tail again
    sched_dequeue();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c", "a", "b"}));
    for (t_qelem *q : {a, b, c})
        qelem_free(q);
}

TEST_F(QelemTest, AnElementThatSetsItselfRunsOncePerService)
{
    Resetter r;
    r.q = qelem_new(&r, PLIX_METHOD(resets_itself));
    qelem_set(r.q);
    sched_dequeue();
    EXPECT_EQ(r.calls, 1);
    sched_dequeue();
    EXPECT_EQ(r.calls, 2);
    qelem_free(r.q);
    sched_dequeue();
    EXPECT_EQ(r.calls, 2);
}

TEST_F(QelemTest, AServiceRunsAtMostTheThrottleAndAsksForAnother)
{
    std::vector<t_qelem *> qs;
    for (int i = 0; i < 150; i++) {
        qs.push_back(qelem_new((void *)"x", PLIX_METHOD(log_arg)));
        qelem_set(qs.back());
    }
    g_pumpcounts.dequeue = 0;
    sched_dequeue();
    EXPECT_EQ(g_log.size(), 100u);
    EXPECT_EQ(g_pumpcounts.dequeue.load(), 1);
    sched_dequeue();
    EXPECT_EQ(g_log.size(), 150u);
    EXPECT_EQ(sched_idledequeue(), 1);
    for (t_qelem *q : qs)
        qelem_free(q);
}

TEST_F(QelemTest, DeferOnTheMainThreadCallsAtOnce)
{
    atom a = L(5);
    EXPECT_EQ(defer(nullptr, PLIX_METHOD(deferred), gensym("now"), 1, &a), nullptr);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.values, std::vector<t_atom_long>{5});
}

TEST_F(QelemTest, DeferFromAnotherThreadQueuesACopyOfTheAtoms)
{
    object *o = owner();
    void *record = nullptr;
    std::thread([&] {
        atom av[2] = {L(1), L(2)};
        record = defer(o, PLIX_METHOD(deferred), gensym("later"), 2, av);
        av[0].a_w.w_long = 99; // the caller's atoms change; the queued copy does not
    }).join();
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(g_seen.calls, 0);
    sched_dequeue();
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(g_seen.onmain);
    EXPECT_EQ(g_seen.owner, o);
    EXPECT_EQ(g_seen.sel, gensym("later"));
    EXPECT_EQ(g_seen.values, (std::vector<t_atom_long>{1, 2}));
    EXPECT_EQ(g_seen.ctx.e_kind, EVENTCONTEXT_KIND_QUEUE);
    EXPECT_EQ(g_seen.ctx.e_object, o) << "the record is replaced by the owner while the call runs";
    freeobject(o);
}

TEST_F(QelemTest, DeferFrontGoesAheadOfQueuedWork)
{
    t_qelem *a = qelem_new((void *)"a", PLIX_METHOD(log_arg));
    qelem_set(a);
    defer_front(nullptr, PLIX_METHOD(deferred), gensym("first"), 0, nullptr);
    sched_dequeue();
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_log.size(), 1u);
    qelem_free(a);
}

// Every deferral path, the idle-priority one and the system queue included, drops a call whose owner is freed
// before it runs, without reading the freed owner.
TEST_F(QelemTest, CallsOfAFreedOwnerArePurgedNotCalled)
{
    struct Case {
        const char *name;
        void *(*queue)(void *, method, symbol *, short, atom *);
        const char *selector;
    };
    const Case cases[] = {
        {"defer_low", defer_low, "go"},
        {"defer_front", defer_front, "go"},
        {"defer_low idle", defer_low, "idlepriority"},
        {"defer_front idle", defer_front, "idlepriority"},
        {"defer_sys_low", defer_sys_low, "go"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_seen = DeferSeen();
        object *o = owner();
        atom a = L(3);
        ASSERT_NE(c.queue(o, PLIX_METHOD(deferred), gensym(c.selector), 1, &a), nullptr);
        freeobject(o);
        sched_dequeue();
        sysqelem_dequeue();
        EXPECT_EQ(g_seen.calls, 0);
        EXPECT_EQ(sched_idledequeue(), 1);
    }
}

TEST_F(QelemTest, AnOwnedElementLeavesTheQueueWithItsOwner)
{
    object *o = owner();
    t_qelem *a = qelem_new((void *)"a", PLIX_METHOD(log_arg));
    t_qelem *b = qelem_new((void *)"b", PLIX_METHOD(log_arg));
    qelem_setowner(a, o);
    qelem_set(a);
    qelem_set(b);
    freeobject(o);
    sched_dequeue();
    EXPECT_EQ(g_log, std::vector<std::string>{"b"});
    qelem_free(a);
    qelem_free(b);
}

// Elements set and freed on one thread while the main thread services the queue: no freed element may stay
// linked (the sanitizer run would catch the service touching one).
TEST_F(QelemTest, FreeRacingSetAndServiceLeavesNothingFreedInTheQueue)
{
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 20000; i++) {
            t_qelem *q = qelem_new((void *)"r", PLIX_METHOD(log_arg));
            qelem_set(q);
            if (i % 3 == 0)
                qelem_set(q);
            qelem_free(q);
        }
        done = true;
    });
    while (!done.load())
        sched_dequeue();
    producer.join();
    sched_dequeue();
    EXPECT_EQ(sched_idledequeue(), 1);
    g_log.clear();
    t_qelem *probe = qelem_new((void *)"p", PLIX_METHOD(log_arg));
    qelem_set(probe);
    sched_dequeue();
    EXPECT_EQ(g_log, std::vector<std::string>{"p"}) << "the queue links are intact";
    qelem_free(probe);
}
