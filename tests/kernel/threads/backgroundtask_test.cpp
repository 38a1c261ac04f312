// Background tasks: order and concurrency of the four workers, cancel and join of queued and running
// requests, per-object purge and join, the method form, and termination.
#include <gtest/gtest.h>

#include "kernel/threads/backgroundtask.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/services/eventcontext.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Serves as the owner of the requests and holds their tasks back until open is set, which lets a
// test keep the workers busy for as long as it likes. The counters are atomic because tests poll
// them without the lock; the vectors may be touched only while holding it.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> started{0}, tasks{0}, completions{0};
    std::mutex lock;
    std::vector<long> order;
    std::vector<std::thread::id> taskThread, completeThread;
};

void gatedTask(void *owner, void *arg, t_backgroundtask *r)
{
    auto *g = static_cast<Gate *>(owner);
    EXPECT_EQ(r->state, BACKGROUNDTASK_STATE_RUNNING);
    // Counted before the wait, so that a test can tell when a worker has picked up the request,
    // while tasks counts those that got through.
    g->started++;
    while (!g->open.load())
        usleep(500);
    std::lock_guard<std::mutex> l(g->lock);
    g->order.push_back((long)(intptr_t)arg);
    g->taskThread.push_back(std::this_thread::get_id());
    g->tasks++;
}

void countCompletion(void *owner, void *, t_backgroundtask *r)
{
    auto *g = static_cast<Gate *>(owner);
    // The state must already say done when the completion is called, not only after it returns.
    EXPECT_EQ(r->state, BACKGROUNDTASK_STATE_DONE);
    std::lock_guard<std::mutex> l(g->lock);
    g->completeThread.push_back(std::this_thread::get_id());
    g->completions++;
}

// Gives up after about four seconds (4000 rounds of at least 1 ms) without reporting a failure, so
// the caller has to check the count itself.
void waitFor(const std::atomic<int> &v, int n)
{
    for (int i = 0; i < 4000 && v.load() < n; i++)
        usleep(1000);
}

} // namespace

TEST(Backgroundtask, FourRunAtOnceTheFifthWhenOneEnds)
{
    Gate g;
    t_backgroundtask *r[5] = {};
    for (long i = 0; i < 5; i++)
        ASSERT_EQ(backgroundtask_execute(&g, (void *)(intptr_t)i, gatedTask, countCompletion, &r[i], 0), 0);
    waitFor(g.started, 4);
    usleep(30 * 1000); // several polling rounds: the fifth must still be queued
    EXPECT_EQ(g.started.load(), 4);
    // The record may be read here because the closed gate keeps the fifth request queued. After
    // the gate opens, requests end on their own and the pointers in r must not be followed.
    EXPECT_EQ(r[4]->state, BACKGROUNDTASK_STATE_QUEUED);
    g.open = true;
    // Waits for the queued request as well as the running ones. It also keeps g alive for the
    // workers, since g is on this test's stack.
    backgroundtask_join_object(&g);
    EXPECT_EQ(g.tasks.load(), 5);
    EXPECT_EQ(g.completions.load(), 5);
    // The completion runs on the thread that ran the task, right after it.
    std::lock_guard<std::mutex> l(g.lock);
    for (auto id : g.completeThread)
        EXPECT_NE(id, std::this_thread::get_id());
}

// The contexts are stored as copies, because the test looks at them after the task and the
// completion have returned.
struct SeenContext {
    std::atomic<int> done{0};
    t_eventcontext task = {}, completion = {};
    std::atomic<bool> task_had{false}, completion_had{false}, left_open{false};
};

void contextTask(void *owner, void *, t_backgroundtask *)
{
    auto *s = static_cast<SeenContext *>(owner);
    // The assignment inside the condition is intended: it records whether there was a context, and
    // the copy is made only if there was one.
    if ((s->task_had = eventcontext_get() != nullptr))
        s->task = *eventcontext_get();
}

void contextCompletion(void *owner, void *, t_backgroundtask *)
{
    auto *s = static_cast<SeenContext *>(owner);
    if ((s->completion_had = eventcontext_get() != nullptr))
        s->completion = *eventcontext_get();
    // Has to stay the last step: the test waits on this counter and then reads the copies from
    // another thread without a lock.
    s->done++;
}

void afterCompletion(void *owner, void *, t_backgroundtask *)
{
    // A later request on a worker: the context of the one before must have ended, not be beneath this one.
    auto *s = static_cast<SeenContext *>(owner);
    t_eventcontext *c = eventcontext_get();
    // A context with a previous one beneath it means that an earlier request on this worker never
    // closed its own.
    if (!c || c->e_previous)
        s->left_open = true;
    s->done++;
}

TEST(Backgroundtask, TaskAndCompletionRunInsideAContextOfKind14CarryingTheOwner)
{
    SeenContext s;
    ASSERT_EQ(backgroundtask_execute(&s, nullptr, contextTask, contextCompletion, nullptr, 0), 0);
    waitFor(s.done, 1);
    ASSERT_TRUE(s.task_had);
    ASSERT_TRUE(s.completion_had);
    for (const t_eventcontext *c : {&s.task, &s.completion}) {
        EXPECT_EQ(c->e_kind, 14);
        EXPECT_EQ(c->e_variant, 0);
        // The owner travels as an integer in e_data, while e_object stays null: an owner can be
        // any pointer, such as this struct on the stack.
        EXPECT_EQ(c->e_data, reinterpret_cast<t_ptr_int>(&s));
        EXPECT_EQ(c->e_object, nullptr);
    }
    SeenContext later;
    // The task function is null here, and the completion still has to run for each request.
    for (int i = 0; i < 8; i++)   // more requests than workers: the workers run again
        backgroundtask_execute(&later, nullptr, nullptr, afterCompletion, nullptr, 0);
    waitFor(later.done, 8);
    EXPECT_FALSE(later.left_open.load());
}

TEST(Backgroundtask, CancelQueuedAndRunning)
{
    Gate g;
    t_backgroundtask *r[5] = {};
    for (long i = 0; i < 5; i++)
        ASSERT_EQ(backgroundtask_execute(&g, (void *)(intptr_t)i, gatedTask, countCompletion, &r[i], 0), 0);
    waitFor(g.started, 4);
    EXPECT_EQ(backgroundtask_cancel(r[4]), 0); // still queued: neither function will run

    // The start value differs from both results expected of a cancel, 0 and 1, so seeing it
    // unchanged shows that the call hasn't returned.
    std::atomic<long> cancelled{-5};
    // Cancelling a running request blocks until it ends, and this test's own thread is the one
    // that opens the gate. Called directly, the cancel would wait forever.
    std::thread canceller([&] { cancelled = backgroundtask_cancel(r[0]); });
    usleep(20 * 1000);
    EXPECT_EQ(cancelled.load(), -5); // waits for the running request
    g.open = true;
    canceller.join();
    EXPECT_EQ(cancelled.load(), 1);
    backgroundtask_join_object(&g);
    // Four, not five: the request cancelled in the queue never ran, while the one cancelled when
    // already running finished with its completion.
    EXPECT_EQ(g.tasks.load(), 4);
    EXPECT_EQ(g.completions.load(), 4);
    EXPECT_EQ(backgroundtask_join(r[1]), -1); // long gone
}

TEST(Backgroundtask, JoinWaitsForARunningRequest)
{
    Gate g;
    t_backgroundtask *r = nullptr;
    ASSERT_EQ(backgroundtask_execute(&g, nullptr, gatedTask, countCompletion, &r, 7), 0);
    // Read while the gate is still closed, since the record may be gone once the request has
    // ended.
    EXPECT_EQ(r->flags, 7);
    waitFor(g.started, 1);
    // The join below blocks this thread, so another one has to open the gate. The delay gives the
    // join time to begin waiting first.
    std::thread opener([&] {
        usleep(20 * 1000);
        g.open = true;
    });
    EXPECT_EQ(backgroundtask_join(r), 0);
    // When the join returns the completion has run as well, not just the task.
    EXPECT_EQ(g.completions.load(), 1);
    opener.join();
}

namespace {

// A small class whose "ping" counts calls and remembers its atoms.
struct Pinger {
    // Keep this member first: the purge test queues requests with &p->ob but purges p, and the two
    // must be the same address.
    object ob;
    // No constructor runs for an object from object_alloc. The tests count from zero, so they rely
    // on its memory starting out cleared.
    std::atomic<int> pings;
    std::atomic<long> lastvalue;
};

plixclass *pingerClass()
{
    // The static initialiser runs once, so the class is registered a single time however many
    // objects the tests create.
    static plixclass *c = [] {
        plixclass *k = class_new("backgroundtask_pinger", nullptr, nullptr, sizeof(Pinger), nullptr, A_CANT, 0);
        // The plus sign turns the lambda into a plain function pointer; this works only as long as
        // it captures nothing.
        class_addmethod(k, PLIX_METHOD(+[](Pinger *x, symbol *, long ac, atom *av) {
                            x->pings++;
                            // Without an integer as the first atom the call is counted, but the
                            // last value stays as it was.
                            if (ac > 0 && av[0].a_type == A_LONG)
                                x->lastvalue = (long)av[0].a_w.w_long;
                        }),
                        "ping", A_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Pinger *newPinger()
{
    return static_cast<Pinger *>(object_alloc(pingerClass()));
}

} // namespace

TEST(Backgroundtask, MethodFormSendsBothMessagesWithCopiedAtoms)
{
    Pinger *target = newPinger(), *done = newPinger();
    atom av[1], cav[1];
    av[0].a_type = A_LONG;
    av[0].a_w.w_long = 42;
    cav[0].a_type = A_LONG;
    cav[0].a_w.w_long = 7;
    t_backgroundtask *r = nullptr;
    ASSERT_EQ(backgroundtask_execute_method(&target->ob, gensym("ping"), 1, av, &done->ob, gensym("ping"), 1, cav,
                                            &r, 0),
              0);
    av[0].a_w.w_long = 0; // the service sends its own copies
    cav[0].a_w.w_long = 0;
    // On a loaded machine the request may be over before the join looks (-1): both messages went out either way.
    const long joined = backgroundtask_join(r);
    EXPECT_TRUE(joined == 0 || joined == -1) << joined;
    EXPECT_EQ(target->pings.load(), 1);
    EXPECT_EQ(target->lastvalue.load(), 42);
    EXPECT_EQ(done->pings.load(), 1);
    EXPECT_EQ(done->lastvalue.load(), 7);
    // Both objects may be freed only now, after the join, because until then a worker could still
    // send them a message.
    object_free(target);
    object_free(done);
}

TEST(Backgroundtask, PurgeCancelsQueuedAndWaitsForRunning)
{
    Gate g;
    Pinger *p = newPinger();
    // Four gated jobs fill the workers; the object owns the first.
    for (long i = 0; i < 4; i++)
        ASSERT_EQ(backgroundtask_execute(&g, (void *)i, gatedTask, countCompletion,
                                         nullptr, 0),
                  0);
    waitFor(g.started, 4);
    t_backgroundtask *queued[2] = {};
    // The object is the target of this request's task, while in the next request it appears only
    // as the receiver of the completion. The purge has to find it in both roles.
    ASSERT_EQ(backgroundtask_execute_method(&p->ob, gensym("ping"), 0, nullptr, nullptr, nullptr, 0, nullptr,
                                            &queued[0], 0),
              0);
    ASSERT_EQ(backgroundtask_execute_method(nullptr, nullptr, 0, nullptr, &p->ob, gensym("ping"), 0, nullptr,
                                            &queued[1], 0),
              0);
    // This must return while the gate is still closed; if it waited for the gate's own requests,
    // the test would hang here.
    backgroundtask_purge_object(p); // both still queued: cancelled, records released
    EXPECT_EQ(backgroundtask_join(queued[0]), -1);
    EXPECT_EQ(backgroundtask_join(queued[1]), -1);

    // A running job of an owner is waited for.
    std::atomic<bool> purged{false};
    // Purging the gate blocks until its running tasks end, so it needs a thread of its own while
    // this one opens the gate.
    std::thread purger([&] {
        backgroundtask_purge_object(&g);
        purged = true;
    });
    usleep(20 * 1000);
    EXPECT_FALSE(purged.load());
    g.open = true;
    purger.join();
    EXPECT_EQ(g.tasks.load(), 4);
    // Neither cancelled request may have sent its ping, even though workers became free after the
    // gate opened.
    EXPECT_EQ(p->pings.load(), 0);
    object_free(p);
}

TEST(Backgroundtask, NothingIsQueuedAfterTermination)
{
    // The threadsafe style starts the test program afresh for the child. A bare fork would copy
    // only the calling thread, so workers started by earlier tests would be missing there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Termination is final for the process, so it happens in a child. The first request makes sure
    // the service has been used before it stops. The child exits with 0 only if the later request
    // returns -1 and leaves r null, and cancelling a null request still returns 0.
    EXPECT_EXIT(
        {
            Gate g;
            g.open = true;
            backgroundtask_execute(&g, nullptr, gatedTask, nullptr, nullptr, 0);
            backgroundtask_terminate();
            t_backgroundtask *r = nullptr;
            const bool refused = backgroundtask_execute(&g, nullptr, gatedTask, nullptr, &r, 0) == -1 && !r;
            std::exit(refused && backgroundtask_cancel(nullptr) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
