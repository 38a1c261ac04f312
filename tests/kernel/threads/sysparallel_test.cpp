// Parallel tasks: worker counts, pool choice, every worker run exactly once per run, busy pools refused,
// own pools joined on free.
#include <gtest/gtest.h>

#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/sysparallel.h"
#include "kernel/scheduling/systimer.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reaches the workers through the task's data pointer. The counts are atomic and the two sets are
// guarded by lock; the tests read the sets without it after execute has returned, so they rely on
// no worker still running by then.
struct Record {
    // Indexed by worker id, so it has room for the largest count a task can have.
    std::atomic<int> calls[SYSPARALLEL_MAX_WORKERS];
    std::atomic<int> total{0};
    std::mutex lock;
    std::set<pthread_t> threads;
    std::set<long> tids; // the kernel's ids of the threads that ran workers
    Record()
    {
        // A default-constructed atomic holds no defined value before C++20, so each slot is set
        // explicitly.
        for (auto &c : calls)
            c = 0;
    }
};

// The kernel ids of the threads that ran a worker and have since ended. A thread's thread_local objects are
// destroyed as it exits, before a join of it can return, so a thread joined is in this set when the join
// returns; its /proc entry may still be there a moment longer (the kernel reaps it after waking the joiner).
std::mutex g_exitedLock;
std::set<long> g_exitedTids;

// The id is read when the object is built, on the thread that owns it, and is put into the set by
// the destructor on that same thread.
struct ThreadExitMark {
    long tid = (long)syscall(SYS_gettid);
    ~ThreadExitMark()
    {
        std::lock_guard<std::mutex> g(g_exitedLock);
        g_exitedTids.insert(tid);
    }
};

bool threadExited(long tid)
{
    std::lock_guard<std::mutex> g(g_exitedLock);
    return g_exitedTids.count(tid) != 0;
}

void recordWorker(t_sysparallel_worker *w)
{
    // Built the first time a thread gets here and kept for its later runs, so a thread leaves one
    // mark however many workers it ran. The main thread gets one too; its thread_local objects are
    // destroyed before the statics, so the set and its lock still exist then.
    static thread_local ThreadExitMark exitMark;
    (void)exitMark.tid;
    auto *r = static_cast<Record *>(w->data);
    r->calls[w->id]++;
    r->total++;
    std::lock_guard<std::mutex> g(r->lock);
    r->threads.insert(pthread_self());
    r->tids.insert((long)syscall(SYS_gettid));
}

// Tasks are released through object_free, not delete. Holding them in a TaskPtr also frees them
// when a failed ASSERT leaves the test early.
struct TaskDeleter {
    void operator()(t_sysparallel_task *t) const { object_free(t); }
};
using TaskPtr = std::unique_ptr<t_sysparallel_task, TaskDeleter>;

} // namespace

// A request of 0 means one worker per processor, a negative one counts by its absolute value, and
// 64 is the ceiling: -3 gives 3, and -100 becomes 100 and then 64.
TEST(Sysparallel, WorkerCountsAtCreation)
{
    const long cpus = sysparallel_processorcount();
    ASSERT_GE(cpus, 1);
    struct Case {
        long asked, want;
    } cases[] = {{0, cpus > 64 ? 64 : cpus}, {-3, 3}, {100, 64}, {-100, 64}, {1, 1}, {5, 5}};
    Record r;
    for (const Case &c : cases) {
        TaskPtr t(sysparallel_task_new(&r, recordWorker, c.asked));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->maxworkercount, c.want) << c.asked;
        EXPECT_EQ(t->workercount, c.want) << c.asked;
        // Goes through the whole array, not just the workers in use, so that the slots past the
        // count are shown to be null.
        for (long i = 0; i < SYSPARALLEL_MAX_WORKERS; i++) {
            if (i < c.want) {
                ASSERT_NE(t->workers[i], nullptr);
                EXPECT_EQ(t->workers[i]->id, i);
                EXPECT_EQ(t->workers[i]->task, t.get());
                EXPECT_EQ(t->workers[i]->data, &r);
            } else {
                EXPECT_EQ(t->workers[i], nullptr);
            }
        }
    }
    // A task without a worker procedure is not created at all.
    EXPECT_EQ(sysparallel_task_new(&r, nullptr, 4), nullptr);
}

// The count given at creation stays the upper limit: 10 and -10 both end at 4. Asking for 2 and
// then -3 gives 2 and then 3, so a lowered count can rise again, and 0 takes the processor count,
// cut to 4.
TEST(Sysparallel, WorkerCountForLaterRuns)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 4));
    const long cpus = sysparallel_processorcount();
    struct Case {
        long asked, want;
    } cases[] = {{10, 4}, {-10, 4}, {2, 2}, {-3, 3}, {0, cpus < 4 ? cpus : 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(sysparallel_task_workercount(t.get(), c.asked), 0);
        EXPECT_EQ(t->workercount, c.want) << c.asked;
    }
}

TEST(Sysparallel, EveryWorkerRunsOncePerRun)
{
    // Each priority starts with a new task and record, so the totals don't mix: 50 runs of 8
    // workers make 50 calls per id and 400 in all.
    for (char priority : {(char)0, (char)SYSPARALLEL_PRIORITY_MEDIUM, (char)SYSPARALLEL_PRIORITY_OWNPOOL}) {
        Record r;
        TaskPtr t(sysparallel_task_new(&r, recordWorker, 8));
        t->priority = priority;
        for (int run = 0; run < 50; run++)
            ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(r.calls[i].load(), 50) << "worker " << i << " priority " << (int)priority;
        EXPECT_EQ(r.total.load(), 400);
        // Asks only for more than one thread, since which thread takes which worker, and how many
        // differ over the runs, is not fixed here.
        EXPECT_GT(r.threads.size(), 1u);
        EXPECT_EQ(t->workercount, 8);
    }
}

TEST(Sysparallel, OneWorkerRunsOnTheCallingThread)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 1));
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    EXPECT_EQ(r.total.load(), 1);
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_TRUE(pthread_equal(*r.threads.begin(), pthread_self()));
    // A single worker needs no helpers, so the run must not have given the task a pool.
    EXPECT_EQ(t->pool, nullptr);
}

TEST(Sysparallel, SingleThreadedWhenNoPoolMayBeUsed)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 4));
    t->priority = SYSPARALLEL_PRIORITY_MEDIUM;
    // This switch is global to the process, so its old value is put back before the results are
    // checked and later tests find it unchanged.
    const long saved = g_parallel_host_task_owns_threadpool;
    g_parallel_host_task_owns_threadpool = 0;
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    g_parallel_host_task_owns_threadpool = saved;
    // Only the last worker's share, on this thread; the count is back for the next run.
    EXPECT_EQ(r.total.load(), 1);
    // The share that ran has id 0, not 3: the run was cut to one worker, whose last id is 0. The
    // count of 4 is expected back afterwards.
    EXPECT_EQ(r.calls[0].load(), 1);
    EXPECT_EQ(t->workercount, 4);
}

namespace {

// Lets a test hold a run in the middle: entered tells how many workers have begun, and open lets
// them all go.
struct WorkerGate {
    std::atomic<int> entered{0};
    std::atomic<bool> open{false};
};

void gatedWorker(t_sysparallel_worker *w)
{
    auto *g = static_cast<WorkerGate *>(w->data);
    g->entered++;
    while (!g->open.load())
        usleep(200);
}

} // namespace

TEST(Sysparallel, SecondRunOnABusySharedPoolIsRefused)
{
    WorkerGate gate;
    Record r;
    TaskPtr a(sysparallel_task_new(&gate, gatedWorker, 3));
    TaskPtr b(sysparallel_task_new(&r, recordWorker, 3));
    std::thread first([&] { EXPECT_EQ(sysparallel_task_execute(a.get()), 0); });
    // All three workers, the calling thread's share included, are inside before the second task
    // tries, so the refusal can't depend on timing.
    while (gate.entered.load() < 3)
        usleep(200);
    EXPECT_EQ(sysparallel_task_execute(b.get()), -1);
    EXPECT_EQ(r.total.load(), 0); // nothing of the refused run ran
    gate.open = true;
    first.join();
    // The join means the first run has returned, so the pool must be free and the same task that
    // was refused now runs in full.
    EXPECT_EQ(sysparallel_task_execute(b.get()), 0);
    EXPECT_EQ(r.total.load(), 3);
}

TEST(Sysparallel, BusyUntilTheCallingThreadsShareIsDone)
{
    // The pool's workers finish long before the caller's own share: the pool stays claimed meanwhile.
    struct Slow {
        std::atomic<bool> release{false};
        std::atomic<int> done{0};
    } slow;
    // Captures nothing, so it converts to the plain function pointer a task takes; its state comes
    // through the data pointer instead.
    auto proc = [](t_sysparallel_worker *w) {
        auto *s = static_cast<Slow *>(w->data);
        // The highest id is the calling thread's share, here 2 of 0 to 2. It alone waits, while
        // ids 0 and 1 finish at once on the pool.
        if (w->id == w->task->workercount - 1)
            while (!s->release.load())
                usleep(200);
        s->done++;
    };
    Record r;
    TaskPtr a(sysparallel_task_new(&slow, proc, 3));
    TaskPtr b(sysparallel_task_new(&r, recordWorker, 3));
    std::thread first([&] { EXPECT_EQ(sysparallel_task_execute(a.get()), 0); });
    // With the last worker held back, a count of 2 can only come from the two pool workers.
    while (slow.done.load() < 2)
        usleep(200);
    EXPECT_EQ(sysparallel_task_execute(b.get()), -1);
    slow.release = true;
    first.join();
    EXPECT_EQ(slow.done.load(), 3);
    EXPECT_EQ(r.total.load(), 0);
}

TEST(Sysparallel, BenchmarkTimesOnlyWhenAsked)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 4));
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    EXPECT_EQ(t->begintime, 0);
    EXPECT_EQ(t->endtime, 0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(t->workers[i]->begintime + t->workers[i]->endtime, 0);
    // Printing with no times taken must simply return; nothing of its output is checked.
    sysparallel_task_benchprint(t.get());

    // Times are read from the scheduler's clock.
    t->benchmark = 1;
    // The two clock readings enclose the run, so the times must nest: before, task begin, worker
    // begin, then worker end, task end, after.
    const double before = systimer_gettime();
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    const double after = systimer_gettime();
    EXPECT_GE(t->begintime, before);
    EXPECT_GE(t->endtime, t->begintime);
    EXPECT_LE(t->endtime, after);
    for (int i = 0; i < 4; i++) {
        EXPECT_GE(t->workers[i]->begintime, t->begintime);
        EXPECT_LE(t->workers[i]->endtime, t->endtime);
    }
}

TEST(Sysparallel, TaskAndWorkerFieldsAreAttributes)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 3));
    EXPECT_EQ(object_attr_setlong(t.get(), gensym("iteration"), 12), 0);
    EXPECT_EQ(t->iteration, 12);
    EXPECT_EQ(object_attr_setchar(t.get(), gensym("priority"), SYSPARALLEL_PRIORITY_MEDIUM), 0);
    EXPECT_EQ(t->priority, SYSPARALLEL_PRIORITY_MEDIUM);
    // Without this the times would stay 0, and comparing attribute with field below would prove
    // little.
    EXPECT_EQ(object_attr_setchar(t.get(), gensym("benchmark"), 1), 0);
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    EXPECT_EQ(object_attr_getfloat(t.get(), gensym("begintime")), t->begintime);
    EXPECT_EQ(object_attr_getfloat(t.get(), gensym("endtime")), t->endtime);
    EXPECT_NE(t->endtime, 0);
    for (long i = 0; i < 3; i++) {
        t_sysparallel_worker *w = t->workers[i];
        EXPECT_EQ(object_attr_getlong(w, gensym("id")), i);
        EXPECT_EQ(object_attr_getfloat(w, gensym("begintime")), w->begintime);
        EXPECT_EQ(object_attr_getfloat(w, gensym("endtime")), w->endtime);
    }
}

// The flag keeps the pool's workers from being started, so just the calling thread's share is
// done. The count stays 4 during the run, which is why that share has id 3 here and not 0 as in
// the run without a pool.
TEST(Sysparallel, SkipFlagHandsNothingOut)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 4));
    t->flags = SYSPARALLEL_FLAG_SKIPSIGNAL;
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    EXPECT_EQ(r.total.load(), 1);
    EXPECT_EQ(r.calls[3].load(), 1);
}

TEST(Sysparallel, SettersReachEveryWorker)
{
    Record r1, r2;
    TaskPtr t(sysparallel_task_new(&r1, recordWorker, 3));
    // Replaces the data pointer in workers that already exist; if one kept the old pointer, r1
    // would count a call.
    sysparallel_task_data(t.get(), &r2);
    ASSERT_EQ(sysparallel_task_execute(t.get()), 0);
    EXPECT_EQ(r1.total.load(), 0);
    EXPECT_EQ(r2.total.load(), 3);
    EXPECT_EQ(sysparallel_task_cancel(t.get()), 0);
    EXPECT_EQ(t->cancel, 1);
}

namespace {

// Whether the process still has the thread of this kernel id.
bool threadAlive(long tid)
{
    // Linux keeps a folder there for each thread of the process, named by its kernel id; F_OK asks
    // only whether it exists.
    return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

} // namespace

TEST(Sysparallel, FreeingATaskJoinsItsOwnPool)
{
    Record r;
    // Held as a plain pointer because the moment of freeing is what is tested.
    t_sysparallel_task *t = sysparallel_task_new(&r, recordWorker, 4);
    t->priority = SYSPARALLEL_PRIORITY_MEDIUM; // an own pool with the start-up switches
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    ASSERT_NE(t->pool, nullptr);
    // The pool's own threads, told apart from any other thread the process starts or ends meanwhile.
    std::set<long> pool = r.tids;
    // The calling thread ran a worker too but lives on after the free, so it must not be among the
    // threads expected to end.
    pool.erase((long)syscall(SYS_gettid));
    EXPECT_EQ(pool.size(), 3u) << "the calling thread runs one worker, the pool's three threads the others";
    for (long tid : pool)
        EXPECT_TRUE(threadAlive(tid)) << "a pool thread ended before its task was freed";
    for (long tid : pool)
        EXPECT_FALSE(threadExited(tid)) << "a pool thread ended before its task was freed";
    object_free(t);
    // Joined, not merely told to stop: each thread has run its exit when free returns.
    for (long tid : pool)
        EXPECT_TRUE(threadExited(tid)) << "thread " << tid << " outlived its task";
}

TEST(Sysparallel, TasksAndWorkersAreObjectsAnsweringMessages)
{
    Record r;
    TaskPtr t(sysparallel_task_new(&r, recordWorker, 3));
    EXPECT_EQ(object_classname(t.get()), gensym("sysparallel_task"));
    EXPECT_EQ(object_classname(t->workers[0]), gensym("sysparallel_worker"));
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("sysparallel_task")), nullptr);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("sysparallel_worker")), nullptr);

    object_method(t.get(), gensym("execute"));
    EXPECT_EQ(r.total.load(), 3);
    object_method(t.get(), gensym("cancel"));
    EXPECT_EQ(t->cancel, 1);

    // A worker made directly gets id 0, like the task's first one. The task's run already counted
    // one call for that id, so running this worker brings calls[0] to 2 while the task's other
    // workers stay idle.
    t_sysparallel_worker *w = sysparallel_worker_new(&r, recordWorker, t.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->id, 0);
    object_method(w, gensym("execute"));
    EXPECT_EQ(r.calls[0].load(), 2);
    // Freed before the task it points to, which t releases at the end of the test.
    object_free(w);
    EXPECT_EQ(sysparallel_worker_new(&r, nullptr, t.get()), nullptr);
    EXPECT_EQ(sysparallel_worker_new(&r, recordWorker, nullptr), nullptr);
}
