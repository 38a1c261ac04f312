/*
** Reader-writer locks. Every lock is one zero-filled kernel block whose first field points at its kind's table of
** nine operations. A lite lock is two counters changed by full-barrier atomic additions plus a writer mutex: a
** reader announces itself and then checks for writers, a writer announces itself and then waits for readers, so
** at least one of two racing parties sees the other. A waiting reader withdraws while a writer is announced, so
** an announced writer never waits on a reader that waits on it.
*/
#include "kernel/threads/systhread_rwlock.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/threads/systhread.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_threads.h"

#include <atomic>
#include <new>
#include <pthread.h>
#include <sched.h>

// Each lock starts with a pointer to one of two constant operation tables, and the exported calls
// at the end forward through it, so callers use both kinds alike. One table wraps the system's
// pthread lock; the other spins on two counters and can give up after a settable time.
// systhread_rwlock_new picks the kind and fills the record, the lock and unlock calls then work on
// that record alone, and systhread_rwlock_free runs the kind's clean-up before it releases the
// block. Each successful lock call needs one matching unlock of the same sort.
typedef long (*rwlock_fn)(t_systhread_rwlock);

struct rwlock_class {
    rwlock_fn rdlock;
    rwlock_fn tryrdlock;
    rwlock_fn rdunlock;
    rwlock_fn wrlock;
    rwlock_fn trywrlock;
    rwlock_fn wrunlock;
    rwlock_fn free;
    // These two may be null: a kind without a spin time leaves them out, and the exported calls
    // test for that before calling.
    long (*setspintime)(t_systhread_rwlock, double);
    long (*getspintime)(t_systhread_rwlock, double *);
};

// The common head of both records. r_class must stay the first member in each of them, because a
// handle is cast to this type to find its table before the kind is known.
struct _systhread_rwlock {
    const rwlock_class *r_class;
};

namespace {

struct pthread_rwlock_rec {
    const rwlock_class *r_class;
    pthread_rwlock_t r_lock;
};

struct lite_rwlock_rec {
    const rwlock_class *r_class;
    std::atomic<double> r_spintime; /* ms; 0 or less waits without limit */
    std::atomic<int32_t> r_readers;
    std::atomic<int32_t> r_writers; /* 0 or 1: writers hold r_writer while counted */
    t_systhread_mutex r_writer;
};

// Only a cast, with no null test: the exported calls turn null away before a system operation is
// reached.
pthread_rwlock_t *sys(t_systhread_rwlock x) { return &reinterpret_cast<pthread_rwlock_rec *>(x)->r_lock; }
lite_rwlock_rec *lite(t_systhread_rwlock x) { return reinterpret_cast<lite_rwlock_rec *>(x); }

/* ---- System kind ---- */

long systhread_pthread_rwlock_rdlock(t_systhread_rwlock x) { return pthread_rwlock_rdlock(sys(x)); }
long systhread_pthread_rwlock_tryrdlock(t_systhread_rwlock x) { return pthread_rwlock_tryrdlock(sys(x)); }
long systhread_pthread_rwlock_rdunlock(t_systhread_rwlock x) { return pthread_rwlock_unlock(sys(x)); }
long systhread_pthread_rwlock_wrlock(t_systhread_rwlock x) { return pthread_rwlock_wrlock(sys(x)); }
long systhread_pthread_rwlock_trywrlock(t_systhread_rwlock x) { return pthread_rwlock_trywrlock(sys(x)); }
long systhread_pthread_rwlock_wrunlock(t_systhread_rwlock x) { return pthread_rwlock_unlock(sys(x)); }
long systhread_pthread_rwlock_free(t_systhread_rwlock x) { return pthread_rwlock_destroy(sys(x)); }

const rwlock_class s_pthread_rwlock_class = {
    systhread_pthread_rwlock_rdlock,  systhread_pthread_rwlock_tryrdlock, systhread_pthread_rwlock_rdunlock,
    systhread_pthread_rwlock_wrlock,  systhread_pthread_rwlock_trywrlock, systhread_pthread_rwlock_wrunlock,
    systhread_pthread_rwlock_free,    nullptr,                            nullptr,
};

/* ---- Lite kind ---- */

double clock_ms()
{
    return systimer_gettime();
}

// Measures one wait against the lock's spin time, which is re-read on every pass so a change takes effect.
struct SpinWait {
    // The clock is read only when a limit is already set, so an unlimited wait starts without a
    // clock call.
    explicit SpinWait(lite_rwlock_rec *l) : lock(l)
    {
        if (l->r_spintime.load(std::memory_order_relaxed) > 0) {
            start = clock_ms();
            started = true;
        }
    }

    // One pass of the wait: pauses, then tells whether the limit has run out. With a limit of 5,
    // exactly 5 ms elapsed still waits and anything above gives up.
    bool expired()
    {
        relax();
        double limit = lock->r_spintime.load(std::memory_order_relaxed);
        if (limit <= 0)
            return false;
        // The limit was set after the wait began, so time counts from this pass and not from the
        // start of the wait.
        if (!started) {
            start = clock_ms();
            started = true;
        }
        return clock_ms() - start > limit;
    }

    // The low ten bits of the count are zero once in 1,024 passes; the other passes stay on the
    // processor.
    void relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        // Give the processor up now and then: the holder may be waiting for it on a loaded machine.
        if ((++spins & 1023) == 0)
            sched_yield();
    }

    lite_rwlock_rec *lock;
    double start = 0;
    bool started = false;
    unsigned spins = 0;
};

// Returns 0 with the reader counted, or -1 with the count withdrawn. A thread that already holds a
// read lock must not wait here for a second: its first count would keep an announced writer
// waiting while that writer keeps this call waiting.
long systhread_lite_rwlock_rdlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    // Count first, look second, both sequentially consistent. In the other order a writer could
    // announce itself between the two steps, see no reader, and both would enter.
    l->r_readers.fetch_add(1);
    if (l->r_writers.load() == 0)
        return 0;
    SpinWait wait(l);
    for (;;) {
        l->r_readers.fetch_sub(1); // step aside while a writer is announced
        while (l->r_writers.load() != 0) {
            // The count was already taken back above, so giving up leaves nothing to undo.
            if (wait.expired())
                return -1;
        }
        // A new writer may have come since the inner loop ended, so the announcement and the check
        // are repeated. For example, readers goes 0 to 1, writers reads 1 again, and the outer
        // loop drops readers to 0 for another wait.
        l->r_readers.fetch_add(1);
        if (l->r_writers.load() == 0)
            return 0;
    }
}

long systhread_lite_rwlock_tryrdlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    // The brief count is visible to others: a trywrlock at this moment can fail although no reader
    // holds the lock.
    l->r_readers.fetch_add(1);
    if (l->r_writers.load() == 0)
        return 0;
    l->r_readers.fetch_sub(1);
    return -1;
}

long systhread_lite_rwlock_rdunlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite(x)->r_readers.fetch_sub(1);
    return 0;
}

long systhread_lite_rwlock_wrlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    // Writers queue here without a time limit; the spin time bounds only the later wait for
    // readers.
    if (systhread_mutex_lock(l->r_writer) != 0)
        return -1;
    // From here new readers step aside, so the count of those inside can drain to zero.
    l->r_writers.fetch_add(1);
    if (l->r_readers.load() == 0)
        return 0;
    SpinWait wait(l);
    while (l->r_readers.load() != 0) {
        if (wait.expired()) {
            // Withdrawing the announcement lets waiting readers in again. It comes before the
            // unlock so that the next writer starts from 0 and the counter stays within 0 and 1.
            l->r_writers.fetch_sub(1);
            systhread_mutex_unlock(l->r_writer);
            return -1;
        }
    }
    return 0;
}

long systhread_lite_rwlock_trywrlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    // The mutex's busy code is turned into -1, whereas the system kind passes on the pthread code.
    if (systhread_mutex_trylock(l->r_writer) != 0)
        return -1;
    l->r_writers.fetch_add(1);
    if (l->r_readers.load() == 0)
        return 0;
    l->r_writers.fetch_sub(1);
    systhread_mutex_unlock(l->r_writer);
    return -1;
}

// Must run on the thread that took the write lock, since it unlocks that thread's mutex. Readers
// may enter between the two steps; the next writer then waits for them.
long systhread_lite_rwlock_wrunlock(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    l->r_writers.fetch_sub(1);
    systhread_mutex_unlock(l->r_writer);
    return 0;
}

// Ends the record's life but leaves its memory to systhread_rwlock_free. No thread may hold or
// wait for the lock by then.
long systhread_lite_rwlock_free(t_systhread_rwlock x)
{
    if (!x)
        return -1;
    lite_rwlock_rec *l = lite(x);
    long err = systhread_mutex_free(l->r_writer);
    l->~lite_rwlock_rec();
    return err;
}

long systhread_lite_rwlock_setspintime(t_systhread_rwlock x, double ms)
{
    if (!x)
        return -1;
    // Relaxed order is enough because the value guards no other data; a running wait picks it up
    // on a later pass.
    lite(x)->r_spintime.store(ms, std::memory_order_relaxed);
    return 0;
}

long systhread_lite_rwlock_getspintime(t_systhread_rwlock x, double *ms)
{
    if (!x || !ms)
        return -1;
    *ms = lite(x)->r_spintime.load(std::memory_order_relaxed);
    return 0;
}

const rwlock_class s_lite_rwlock_class = {
    systhread_lite_rwlock_rdlock,  systhread_lite_rwlock_tryrdlock, systhread_lite_rwlock_rdunlock,
    systhread_lite_rwlock_wrlock,  systhread_lite_rwlock_trywrlock, systhread_lite_rwlock_wrunlock,
    systhread_lite_rwlock_free,    systhread_lite_rwlock_setspintime, systhread_lite_rwlock_getspintime,
};

} // namespace

extern "C" {

long systhread_rwlock_new(t_systhread_rwlock *rwlock, long flags)
{
    if (!rwlock)
        return -1;
    if (flags == SYSTHREAD_RWLOCK_NORMAL) {
        auto *r = reinterpret_cast<pthread_rwlock_rec *>(sysmem_newptrclear(sizeof(pthread_rwlock_rec)));
        if (!r)
            return -1;
        r->r_class = &s_pthread_rwlock_class;
        int err = pthread_rwlock_init(&r->r_lock, nullptr);
        if (err) {
            sysmem_freeptr(r);
            *rwlock = nullptr;
            return err;
        }
        *rwlock = reinterpret_cast<t_systhread_rwlock>(r);
        return 0;
    }
    // The flags are compared as a whole value, not tested as bits, so a combination matching
    // neither kind ends in -1.
    if (flags == SYSTHREAD_RWLOCK_LITE) {
        void *block = sysmem_newptrclear(sizeof(lite_rwlock_rec));
        if (!block)
            return -1;
        // Placement new begins the life of the atomics in the raw block. The spin time starts at
        // 0, so waits are unlimited until it is set.
        auto *l = new (block) lite_rwlock_rec{&s_lite_rwlock_class, {0.0}, {0}, {0}, nullptr};
        long err = systhread_mutex_new(&l->r_writer, SYSTHREAD_MUTEX_NORMAL);
        if (err) {
            // A lite lock without its writer mutex would fail its first writer: hand out nothing.
            l->~lite_rwlock_rec();
            sysmem_freeptr(block);
            return err;
        }
        *rwlock = reinterpret_cast<t_systhread_rwlock>(l);
        return 0;
    }
    return -1;
}

long systhread_rwlock_free(t_systhread_rwlock rwlock)
{
    if (!rwlock)
        return -1;
    // The kind's clean-up must come first, as it still reads the record that the next line
    // releases.
    long err = rwlock->r_class->free(rwlock);
    sysmem_freeptr(rwlock);
    return err;
}

long systhread_rwlock_rdlock(t_systhread_rwlock x) { return x ? x->r_class->rdlock(x) : -1; }
long systhread_rwlock_tryrdlock(t_systhread_rwlock x) { return x ? x->r_class->tryrdlock(x) : -1; }
long systhread_rwlock_rdunlock(t_systhread_rwlock x) { return x ? x->r_class->rdunlock(x) : -1; }
long systhread_rwlock_wrlock(t_systhread_rwlock x) { return x ? x->r_class->wrlock(x) : -1; }
long systhread_rwlock_trywrlock(t_systhread_rwlock x) { return x ? x->r_class->trywrlock(x) : -1; }
long systhread_rwlock_wrunlock(t_systhread_rwlock x) { return x ? x->r_class->wrunlock(x) : -1; }

long systhread_rwlock_setspintime(t_systhread_rwlock x, double spintime_ms)
{
    // Gives -1 for a system lock, whose table has no such entry.
    if (!x || !x->r_class->setspintime)
        return -1;
    return x->r_class->setspintime(x, spintime_ms);
}

long systhread_rwlock_getspintime(t_systhread_rwlock x, double *spintime_ms)
{
    if (!x || !x->r_class->getspintime)
        return -1;
    return x->r_class->getspintime(x, spintime_ms);
}

} // extern "C"
