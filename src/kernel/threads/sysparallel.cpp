/*
** Parallel tasks over worker pools of 64 thread slots. A run claims its pool under the pool mutex
** (the busy mark), so two runs never share a pool; every worker of a claimed run is handed to an idle
** slot or, failing that, run on the calling thread, so no worker is ever skipped. Slot threads are made
** on first need and wait on their slot condition between runs; the slot mutex is held while a worker runs.
*/
#include "kernel/threads/sysparallel.h"
#include "kernel/attributes/attr.h"
#include "kernel/kernel_private.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"
#include "kernel/scheduling/systimer.h"
#include "platform/platform_sysinfo.h"
#include "platform/platform_threads.h"

#include <pthread.h>
#include <sched.h>

#include <cassert>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

// Runs a worker function on several threads at once and returns when the run is over.
// sysparallel_task_execute picks a pool from the task's priority, claims it, hands the workers
// before the last to slot threads, runs the last one itself and waits until the pool's active
// count is back at 0. A slot's state tells its thread to run, wait or leave, while the control
// block counts running slots and carries the claim. Where both locks are held, the slot mutex is
// taken first. A task owns its workers and any pool made for it, and frees both.
long g_parallel_host_multithreads_low = 0;
// For these three switches, 0 lets tasks of that priority share one pool. Another value gives each
// task its own pool or, when g_parallel_host_task_owns_threadpool is 0, a single-threaded run.
long g_parallel_host_multithreads_med = 1;
long g_parallel_host_multithreads_high = 1;
long g_parallel_host_task_owns_threadpool = 1;

// SLOT_IDLE has to be 0: pools are made zeroed, and a new slot must count as idle.
enum { SLOT_IDLE = 0, SLOT_RUN = 1, SLOT_EXIT = 3 };

struct _sysparallel_thread_pool;

// One thread's place in a pool, kept from run to run. The handing-over side sets SLOT_RUN, the
// thread itself goes back to SLOT_IDLE, and SLOT_EXIT ends it.
struct sysparallel_thread {
    t_systhread thread;
    bool hasthread;
    t_systhread_mutex mutex; // guards worker and state
    t_systhread_cond cond;
    t_sysparallel_worker *worker;
    long state;
    struct _sysparallel_thread_pool *pool;
};

// The claim needs a mark of its own: activecount is still 0 between claiming and the first
// handover, and can fall back to 0 while later slots are being filled.
struct sysparallel_thread_control {
    t_atom_long activecount; // slots still running a worker of the current run
    bool busy;               // a run has claimed the pool
    t_systhread_mutex mutex;
    t_systhread_cond cond;
};

struct _sysparallel_thread_pool {
    sysparallel_thread slots[SYSPARALLEL_MAX_WORKERS];
    sysparallel_thread_control control;
};

namespace {

using kernel_private::add_offset_attr;

plixclass *s_task_class = nullptr;
plixclass *s_worker_class = nullptr;

_sysparallel_thread_pool *_pool_low = nullptr;
_sysparallel_thread_pool *_pool_med = nullptr;
_sysparallel_thread_pool *_pool_high = nullptr;

// The copy of the real-time policy high-priority threads run with.
struct {
    std::once_flag read;
    int policy;
    sched_param param;
} _threadpolicy_high;

void sysparallel_thread_pool_free_resources(_sysparallel_thread_pool *pool);

_sysparallel_thread_pool *sysparallel_thread_pool_init()
{
    // The empty parentheses zero the whole pool, so handles not yet made are null and no slot has
    // a thread. The cleanup after a partial failure relies on this.
    auto *pool = new (std::nothrow) _sysparallel_thread_pool();
    if (!pool)
        return nullptr;
    bool ok = true;
    for (sysparallel_thread &s : pool->slots) {
        // After the first failure the short circuit creates nothing more, and the remaining
        // handles stay null.
        ok = ok && systhread_mutex_new(&s.mutex, SYSTHREAD_MUTEX_NORMAL) == 0 && systhread_cond_new(&s.cond, 0) == 0;
        s.pool = pool;
    }
    ok = ok && systhread_mutex_new(&pool->control.mutex, SYSTHREAD_MUTEX_NORMAL) == 0 &&
         systhread_cond_new(&pool->control.cond, 0) == 0;
    if (!ok) {
        sysparallel_thread_pool_free_resources(pool);
        return nullptr;
    }
    return pool;
}

void sysparallel_thread_pool_free_resources(_sysparallel_thread_pool *pool)
{
    if (!pool)
        return;
    for (sysparallel_thread &s : pool->slots) {
        if (!s.hasthread)
            continue;
        // A slot thread holds this mutex while its worker runs, so the lock waits for that worker.
        // It is released before the join because the thread must take it again to see SLOT_EXIT.
        systhread_mutex_lock(s.mutex);
        s.state = SLOT_EXIT;
        systhread_cond_signal(s.cond);
        systhread_mutex_unlock(s.mutex);
        systhread_join(s.thread, nullptr);
        s.hasthread = false;
    }
    // This waits for the joins of all slots, since a finishing thread still uses the control mutex
    // and condition.
    for (sysparallel_thread &s : pool->slots) {
        if (s.mutex)
            systhread_mutex_free(s.mutex);
        if (s.cond)
            systhread_cond_free(s.cond);
    }
    if (pool->control.mutex)
        systhread_mutex_free(pool->control.mutex);
    if (pool->control.cond)
        systhread_cond_free(pool->control.cond);
    delete pool;
}

// Reads the calling thread's real-time policy, or chooses FIFO scheduling when it has none.
void sysparallel_get_threadpolicy_high()
{
    int policy = SCHED_OTHER;
    sched_param param = {};
    int err = pthread_getschedparam(pthread_self(), &policy, &param);
    if (err)
        error("get_threadpolicy() time constraint failed. %d", err);
    if (err || (policy != SCHED_FIFO && policy != SCHED_RR)) {
        // No real-time policy to copy: the thread layer's choice, high in FIFO's range.
        policy = SCHED_FIFO;
        const int lo = sched_get_priority_min(SCHED_FIFO), hi = sched_get_priority_max(SCHED_FIFO);
        // Integer arithmetic: a range of 1 to 99 gives 1 + 98 * 8 / 10 = 79.
        param.sched_priority = lo + (hi - lo) * 8 / 10;
    }
    _threadpolicy_high.policy = policy;
    _threadpolicy_high.param = param;
}

// Called on the thread that starts a run, ahead of the handover. The first thread to get here
// decides the policy for the whole process.
void read_threadpolicy_high()
{
    std::call_once(_threadpolicy_high.read, sysparallel_get_threadpolicy_high);
}

// Real-time scheduling needs a privilege the process may lack; the thread then keeps its policy. The
// refusal is posted once: every slot thread of every high pool would meet it again.
void sysparallel_set_threadpolicy_high()
{
    static std::atomic<bool> posted{false};
    int err = pthread_setschedparam(pthread_self(), _threadpolicy_high.policy, &_threadpolicy_high.param);
    if (err && !posted.exchange(true))
        error("set_threadpolicy() time constraint failed. %d", err);
}

// Priority 15 on the kernel's -30..30 scale, through the thread layer.
void set_medium_priority()
{
    systhread_setpriority(systhread_self(), 15);
}

// The loop goes by the state and not by the wake-up, so it copes with a state set before the
// thread first gets the mutex and with a spurious wake-up. The slot mutex is given up only in the
// condition wait and on exit.
void *sysparallel_threadproc(void *arg)
{
    auto *s = static_cast<sysparallel_thread *>(arg);
    systhread_mutex_lock(s->mutex);
    bool prioritised = false;
    for (;;) {
        if (s->state == SLOT_RUN) {
            // Done once, from the task of the first worker the thread gets; a later change of that
            // task's priority does not reach a thread already running.
            if (!prioritised) {
                prioritised = true;
                const char p = s->worker->task ? s->worker->task->priority : 0;
                if (p & SYSPARALLEL_PRIORITY_HIGH)
                    sysparallel_set_threadpolicy_high();
                else if (p & SYSPARALLEL_PRIORITY_MEDIUM)
                    set_medium_priority();
            }
            sysparallel_worker_execute(s->worker);
            // Idle is set before the count is lowered: once the count is 0 and the claim dropped,
            // another run may take the pool and must find its slots idle.
            s->state = SLOT_IDLE;
            sysparallel_thread_control &c = s->pool->control;
            systhread_mutex_lock(c.mutex);
            c.activecount--;
            systhread_cond_broadcast(c.cond);
            systhread_mutex_unlock(c.mutex);
        } else if (s->state == SLOT_EXIT) {
            systhread_mutex_unlock(s->mutex);
            return nullptr;
        } else {
            systhread_cond_wait(s->cond, s->mutex);
        }
    }
}

// Made at the first run that needs it and kept until the task is freed. After a failure the
// pointer stays null, so the next run tries again.
_sysparallel_thread_pool *own_pool(t_sysparallel_task *x)
{
    if (!x->pool)
        x->pool = sysparallel_thread_pool_init();
    return x->pool;
}

// The pool a run uses, or null for a single-threaded run (the worker count then drops to 1).
_sysparallel_thread_pool *sysparallel_task_getpool(t_sysparallel_task *x)
{
    const unsigned char p = (unsigned char)x->priority;
    _sysparallel_thread_pool *pool = nullptr;
    // A task that asks for its own pool gets it whatever the host switches say.
    if (p & (SYSPARALLEL_PRIORITY_OWNPOOL | SYSPARALLEL_PRIORITY_OWNPOOL_ALT)) {
        if (p & SYSPARALLEL_PRIORITY_HIGH)
            read_threadpolicy_high();
        pool = own_pool(x);
    } else {
        long shared_switch;
        _sysparallel_thread_pool *shared;
        if (p == SYSPARALLEL_PRIORITY_MEDIUM) {
            shared_switch = g_parallel_host_multithreads_med;
            shared = _pool_med;
        } else if (p == SYSPARALLEL_PRIORITY_HIGH) {
            read_threadpolicy_high();
            shared_switch = g_parallel_host_multithreads_high;
            shared = _pool_high;
        } else {
            shared_switch = g_parallel_host_multithreads_low;
            shared = _pool_low;
        }
        // With the starting values a low-priority task uses the shared pool (switch 0), while a
        // medium one (switch 1) gets its own. With g_parallel_host_task_owns_threadpool at 0, the
        // medium task would be left with null.
        if (shared_switch == 0)
            pool = shared;
        else if (g_parallel_host_task_owns_threadpool)
            pool = own_pool(x);
    }
    // Also reached when a pool could not be allocated. sysparallel_task_execute puts the count
    // back after the run.
    if (!pool)
        x->workercount = 1;
    return pool;
}

// Hands workers 0..n-2 to slots 0..n-2 of a pool this run has claimed. A worker whose slot cannot take
// it (no thread could be made) is run here instead, so that every worker runs exactly once.
void sysparallel_task_signalworkers(t_sysparallel_task *x, _sysparallel_thread_pool *pool, long n)
{
    // The last worker is left to the calling thread: n = 4 fills slots 0 to 2, and the limit of 64
    // workers fills slots 0 to 62.
    for (long i = 0; i < n - 1; i++) {
        sysparallel_thread &s = pool->slots[i];
        t_sysparallel_worker *w = x->workers[i];
        systhread_mutex_lock(s.mutex);
        assert(s.state == SLOT_IDLE); // the claim guarantees it: the last run's slots all went idle
        // A new thread blocks on the slot mutex held here until worker and state are set. After a
        // failed creation hasthread stays false, so a later run tries again.
        if (!s.hasthread)
            s.hasthread = systhread_create(sysparallel_threadproc, &s, 0, 0, 0, &s.thread) == 0;
        if (!s.hasthread) {
            systhread_mutex_unlock(s.mutex);
            // activecount is not raised for this worker, as it has finished when the call returns.
            sysparallel_worker_execute(w);
            continue;
        }
        // Counted before the slot mutex is released: otherwise a quick worker could lower the
        // count first, and the wait in sysparallel_task_execute could end too early.
        systhread_mutex_lock(pool->control.mutex);
        pool->control.activecount++;
        systhread_mutex_unlock(pool->control.mutex);
        s.worker = w;
        s.state = SLOT_RUN;
        systhread_cond_signal(s.cond);
        systhread_mutex_unlock(s.mutex);
    }
}

// Attributes are bound to struct fields by offset and type name, so a field whose type changes
// needs the same change here.
void sysparallel_initclasses()
{
    symbol *nobox = csym_nobox;
    s_task_class = class_new("sysparallel_task", PLIX_METHOD(sysparallel_task_new), PLIX_METHOD(sysparallel_task_free),
                             sizeof(t_sysparallel_task), nullptr, A_CANT, 0);
    if (s_task_class) {
        class_obexoffset_set(s_task_class, offsetof(t_sysparallel_task, t_obex));
        class_addmethod(s_task_class, PLIX_METHOD(sysparallel_task_execute), "execute", 0);
        class_addmethod(s_task_class, PLIX_METHOD(sysparallel_task_cancel), "cancel", 0);
        class_addmethod(s_task_class, PLIX_METHOD(sysparallel_task_workerproc), "workerproc", A_CANT, 0);
        class_addmethod(s_task_class, PLIX_METHOD(sysparallel_task_data), "data", A_CANT, 0);
        add_offset_attr(s_task_class, "priority", "char", offsetof(t_sysparallel_task, priority));
        add_offset_attr(s_task_class, "benchmark", "char", offsetof(t_sysparallel_task, benchmark));
        add_offset_attr(s_task_class, "iteration", "long", offsetof(t_sysparallel_task, iteration));
        add_offset_attr(s_task_class, "begintime", "float64", offsetof(t_sysparallel_task, begintime));
        add_offset_attr(s_task_class, "endtime", "float64", offsetof(t_sysparallel_task, endtime));
        class_register(nobox, s_task_class);
    }
    s_worker_class = class_new("sysparallel_worker", PLIX_METHOD(sysparallel_worker_new),
                               PLIX_METHOD(sysparallel_worker_free), sizeof(t_sysparallel_worker), nullptr, A_CANT, 0);
    if (s_worker_class) {
        class_obexoffset_set(s_worker_class, offsetof(t_sysparallel_worker, w_obex));
        class_addmethod(s_worker_class, PLIX_METHOD(sysparallel_worker_execute), "execute", 0);
        add_offset_attr(s_worker_class, "id", "long", offsetof(t_sysparallel_worker, id));
        add_offset_attr(s_worker_class, "begintime", "float64", offsetof(t_sysparallel_worker, begintime));
        add_offset_attr(s_worker_class, "endtime", "float64", offsetof(t_sysparallel_worker, endtime));
        class_register(nobox, s_worker_class);
    }
}

} // namespace

extern "C" {

// Both constructors call this, so it needs no separate start. The host switches are set inside the
// once block, so values written before the first call are replaced.
void sysparallel_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        sysparallel_initclasses();
        // A shared pool that cannot be made stays null, and runs that choose it fall back to one
        // worker.
        _pool_low = sysparallel_thread_pool_init();
        _pool_med = sysparallel_thread_pool_init();
        _pool_high = sysparallel_thread_pool_init();
        g_parallel_host_multithreads_low = 0;
        g_parallel_host_multithreads_med = 1;
        g_parallel_host_multithreads_high = 1;
        g_parallel_host_task_owns_threadpool = 1;
    });
}

long sysparallel_processorcount(void)
{
    return cocoa_utils_get_processorcount();
}

t_sysparallel_worker *sysparallel_worker_new(void *data, sysparallel_workerproc proc, t_sysparallel_task *task)
{
    sysparallel_init();
    if (!proc || !task)
        return nullptr;
    auto *w = static_cast<t_sysparallel_worker *>(object_alloc(s_worker_class));
    if (!w)
        return nullptr;
    w->data = data;
    w->workerproc = proc;
    w->task = task;
    return w;
}

// Runs on a slot thread or on the thread that executes the task. Without benchmark both times are
// reset to 0, so no earlier measurement lingers.
long sysparallel_worker_execute(t_sysparallel_worker *x)
{
    const bool bench = x->task && x->task->benchmark;
    x->begintime = bench ? systimer_gettime() : 0;
    if (x->workerproc)
        x->workerproc(x);
    x->endtime = bench ? systimer_gettime() : 0;
    return 0;
}

// Nothing to release: data and task are borrowed pointers.
void sysparallel_worker_free(t_sysparallel_worker *)
{
}

t_sysparallel_task *sysparallel_task_new(void *data, sysparallel_workerproc proc, long count)
{
    sysparallel_init();
    if (!proc)
        return nullptr;
    // 0 means the processor count; a negative count counts by its size.
    if (count == 0)
        count = sysparallel_processorcount();
    if (count < 0)
        count = -count;
    // With the steps above, a count of -4 gives 4 and 100 gives 64.
    if (count > SYSPARALLEL_MAX_WORKERS)
        count = SYSPARALLEL_MAX_WORKERS;
    auto *x = static_cast<t_sysparallel_task *>(object_alloc(s_task_class));
    if (!x)
        return nullptr;
    x->data = data;
    x->workerproc = proc;
    // maxworkercount records how many workers are made; workercount may later vary up to it.
    x->workercount = x->maxworkercount = count;
    // Sized for the maximum whatever the count, and zeroed, so that sysparallel_task_free can walk
    // the whole table and skip entries not filled, also when the loop below fails halfway.
    x->workers = reinterpret_cast<t_sysparallel_worker **>(
        sysmem_newptrclear(SYSPARALLEL_MAX_WORKERS * sizeof(t_sysparallel_worker *)));
    if (!x->workers) {
        freeobject(&x->t_ob);
        return nullptr;
    }
    for (long i = 0; i < count; i++) {
        t_sysparallel_worker *w = sysparallel_worker_new(data, proc, x);
        if (!w) {
            freeobject(&x->t_ob);
            return nullptr;
        }
        w->id = i;
        x->workers[i] = w;
    }
    return x;
}

void sysparallel_task_free(t_sysparallel_task *x)
{
    if (!x)
        return;
    // The pool goes first: its threads are joined there, and they use the workers freed below.
    sysparallel_thread_pool_free_resources(x->pool);
    x->pool = nullptr;
    if (x->workers) {
        for (long i = 0; i < SYSPARALLEL_MAX_WORKERS; i++)
            if (x->workers[i])
                freeobject(&x->workers[i]->w_ob);
        sysmem_freeptr(x->workers);
        x->workers = nullptr;
    }
}

// Blocks until the run is over. It gives -1 without starting a worker when the task is null, has
// no worker table or finds its pool in use.
long sysparallel_task_execute(t_sysparallel_task *x)
{
    if (!x || !x->workers)
        return -1;
    // Worker functions may write the count directly: never run workers that were not made.
    if (x->workercount < 1 || x->workercount > x->maxworkercount)
        x->workercount = x->workercount < 1 ? 1 : x->maxworkercount;
    // Kept because choosing the pool may lower workercount to 1. Worker functions see the lowered
    // value during the run, and n is put back on the way out.
    const t_atom_long n = x->workercount;
    _sysparallel_thread_pool *pool = sysparallel_task_getpool(x);
    const t_atom_long runcount = x->workercount; // 1 when no pool is used
    // With the flag set the pool is still claimed, but nothing is handed out and only worker
    // runcount - 1 runs.
    const bool handout = pool && runcount > 1 && !(x->flags & SYSPARALLEL_FLAG_SKIPSIGNAL);
    if (pool && runcount > 1) {
        // Claim the pool: checking and marking under one lock keeps a second run out.
        systhread_mutex_lock(pool->control.mutex);
        // This also covers nesting: a worker function that starts another multi-worker run on the
        // same pool gets -1 and does not wait for slots its own run occupies.
        const bool busy = pool->control.busy || pool->control.activecount != 0;
        if (!busy)
            pool->control.busy = true;
        systhread_mutex_unlock(pool->control.mutex);
        if (busy) {
            x->workercount = n;
            return -1;
        }
    }
    x->begintime = x->benchmark ? systimer_gettime() : 0;
    if (handout)
        sysparallel_task_signalworkers(x, pool, (long)runcount);
    // The calling thread does its share: worker 3 of 4, or worker 0 in a single-threaded run.
    sysparallel_worker_execute(x->workers[runcount - 1]);
    if (pool && runcount > 1) {
        systhread_mutex_lock(pool->control.mutex);
        // Each finishing slot broadcasts, so the count is tested again after every wake-up. The
        // claim is dropped under the same lock that saw the count at 0.
        while (pool->control.activecount != 0)
            systhread_cond_wait(pool->control.cond, pool->control.mutex);
        pool->control.busy = false;
        systhread_mutex_unlock(pool->control.mutex);
    }
    x->endtime = x->benchmark ? systimer_gettime() : 0;
    x->workercount = n;
    return 0;
}

// Only raises the flag. sysparallel_task_execute neither tests nor clears it, so stopping early is
// up to the worker function.
long sysparallel_task_cancel(t_sysparallel_task *x)
{
    if (x)
        x->cancel = 1;
    return 0;
}

// Chooses how many of the existing workers take part and makes none. For a task made with 8, a
// count of 20 gives 8, -3 gives 3, and 0 gives the processor count, at most 8.
long sysparallel_task_workercount(t_sysparallel_task *x, long count)
{
    if (!x)
        return 0;
    t_atom_long n = count < 0 ? -(t_atom_long)count : count;
    if (n > x->maxworkercount)
        n = x->maxworkercount;
    if (n == 0) {
        n = sysparallel_processorcount();
        if (n > x->maxworkercount)
            n = x->maxworkercount;
    }
    x->workercount = n;
    return 0;
}

// Workers beyond the present workercount are updated too, so raising the count later does not
// bring back the old function. No lock is taken, so a call during a run may reach some workers too
// late.
void sysparallel_task_workerproc(t_sysparallel_task *x, sysparallel_workerproc proc)
{
    if (!x)
        return;
    x->workerproc = proc;
    for (long i = 0; i < x->maxworkercount; i++)
        if (x->workers && x->workers[i])
            x->workers[i]->workerproc = proc;
}

void sysparallel_task_data(t_sysparallel_task *x, void *data)
{
    if (!x)
        return;
    // Only pointers are replaced; the previous data is not released.
    x->data = data;
    for (long i = 0; i < x->maxworkercount; i++)
        if (x->workers && x->workers[i])
            x->workers[i]->data = data;
}

// The times are 0 unless benchmark was set for the run. Workers overlap, so their sum can exceed
// the task time: four side by side at 10 each sum to 40 and average 10, with a total near 10.
void sysparallel_task_benchprint(t_sysparallel_task *x)
{
    if (!x)
        return;
    post("SYSPARALLEL BENCH");
    post("PROCESSOR COUNT: %d", (int)sysparallel_processorcount());
    post("WORKER COUNT: %d", (int)x->workercount);
    post("TOTAL TASK TIME:  %f", x->endtime - x->begintime);
    double sum = 0;
    for (long i = 0; i < x->workercount; i++) {
        t_sysparallel_worker *w = x->workers ? x->workers[i] : nullptr;
        if (!w) {
            post("error trying to print worker[%d]", (int)i);
            continue;
        }
        post("WORKER[%d] TIME:  %f", (int)i, w->endtime - w->begintime);
        sum += w->endtime - w->begintime;
    }
    post("AVERAGE WORKER TIME: %f", x->workercount ? sum / (double)x->workercount : 0.0);
}

} // extern "C"
