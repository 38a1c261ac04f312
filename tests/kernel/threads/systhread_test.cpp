// The thread layer: critical regions and the global region, thread start and join, per-thread marks and keys,
// mutex kinds and lazy creation, timed waits, sleeps, priorities and stack limits.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/kernel_testing.h"
#include "kernel/threads/systhread.h"
#include "postcapture.h"
#include "platform/platform_threads.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The second spelling of the global region, next to null.
const t_critical kAllOnes = reinterpret_cast<t_critical>(~uintptr_t(0));

} // namespace

// Enters by one name and leaves by the other, so the two must share one lock and one depth count.
// The probes run on other threads because a try by the holder would succeed and prove nothing.
TEST(Critical, NullAndAllOnesAreTheSameRecursiveGlobalRegion)
{
    ASSERT_EQ(critical_enter(nullptr), 0);
    ASSERT_EQ(critical_enter(kAllOnes), 0); // the holder may enter again
    on_thread([] { EXPECT_NE(critical_tryenter(nullptr), 0); });
    critical_exit(nullptr);
    on_thread([] { EXPECT_NE(critical_tryenter(kAllOnes), 0); }); // one level still held
    critical_exit(kAllOnes);
    on_thread([] {
        EXPECT_EQ(critical_tryenter(nullptr), 0);
        critical_exit(nullptr);
    });
    EXPECT_EQ(critical_getglobal(), critical_getglobal());
}

TEST(Critical, OwnRegionIsRecursiveAndIndependent)
{
    critical_new(nullptr);  // nothing
    critical_free(nullptr); // nothing
    t_critical c = nullptr;
    critical_new(&c);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(critical_enter(c), 0);
    // A successful try adds a level just as enter does, so two exits are due before the region is
    // free.
    EXPECT_EQ(critical_tryenter(c), 0);
    on_thread([c] {
        EXPECT_NE(critical_tryenter(c), 0);
        EXPECT_EQ(critical_tryenter(nullptr), 0); // the global region is another lock
        critical_exit(nullptr);
    });
    critical_exit(c);
    critical_exit(c);
    critical_free(c);
}

// Both spellings of the global region are handed to critical_free. Entering it afterwards shows
// that it still exists.
TEST(Critical, GlobalRegionIsNeverFreedByCriticalFree)
{
    critical_free(critical_getglobal());
    critical_free(kAllOnes);
    EXPECT_EQ(critical_enter(nullptr), 0);
    critical_exit(nullptr);
}

TEST(Critical, PublishedRegionBecomesTheGlobalOne)
{
    // Kept so that the global region can be put back at the end. Other code that enters null would
    // otherwise use this test's region.
    t_critical before = critical_getglobal();
    t_critical mine = nullptr;
    critical_new(&mine);
    critical_setglobal(mine);
    ASSERT_EQ(critical_enter(nullptr), 0);
    on_thread([mine, before] {
        EXPECT_NE(critical_tryenter(mine), 0);
        EXPECT_EQ(critical_tryenter(before), 0); // the old region is no longer what null means
        critical_exit(before);
    });
    critical_exit(nullptr);
    // The old region goes back before mine is freed, or null would for a moment mean a freed
    // region.
    critical_setglobal(before);
    critical_free(mine);
}

TEST(Systhread, CreateRunsEntryAndJoinGivesLow32BitsOfStatus)
{
    // The thread reads this local through a pointer, so it has to live until the join.
    int arg = 7;
    t_systhread t = 0;
    auto entry = [](void *p) -> void * {
        // The star before static_cast is a dereference, not a multiplication. The entry returns
        // 0x1234567800000007, and its low 32 bits are the 7 that join reports.
        return reinterpret_cast<void *>((uintptr_t)0x1234567800000000ull + (uintptr_t) * static_cast<int *>(p));
    };
    ASSERT_EQ(systhread_create(entry, &arg, 12345, 0, 0x77, &t), 0);
    unsigned int status = 0;
    EXPECT_EQ(systhread_join(t, &status), 0);
    EXPECT_EQ(status, 7u);
    EXPECT_EQ(systhread_join(0, &status), -1);
}

TEST(Systhread, JoinWithoutStatusPointerAndExit)
{
    t_systhread t = 0;
    // systhread_exit ends the thread inside the call. If it came back, the return after it would
    // give status 0, which the second half would notice as not being 42.
    ASSERT_EQ(systhread_create([](void *) -> void * { systhread_exit(reinterpret_cast<void *>(42)); return nullptr; },
                               nullptr, 0, 0, 0, &t),
              0);
    EXPECT_EQ(systhread_join(t, nullptr), 0);
    ASSERT_EQ(systhread_create([](void *) -> void * { systhread_exit(reinterpret_cast<void *>(42)); return nullptr; },
                               nullptr, 0, 0, 0, &t),
              0);
    unsigned int status = 0;
    EXPECT_EQ(systhread_join(t, &status), 0);
    EXPECT_EQ(status, 42u);
    // The thread has already ended and been joined, and terminate still answers 0.
    EXPECT_EQ(systhread_terminate(t), 0);
}

TEST(Systhread, StartedThreadsFlushDenormals)
{
    // Flushing is a processor mode that each thread has for itself, so it has to be checked on a
    // started thread.
    on_thread([] {
        EXPECT_TRUE(platform_thread_denormalsflushed());
        // The smallest normal double is about 2.2e-308, so 1e-310 is a denormal. Volatile makes
        // the multiplication happen at run time; worked out by the compiler, it would not show the
        // processor mode.
        volatile double tiny = 1e-310; // a denormal: read as zero
        volatile double r = tiny * 1.0;
        EXPECT_EQ(r, 0.0);
    });
}

TEST(Systhread, IdentityAndMainThreadMark)
{
    EXPECT_EQ(systhread_ismainthread(), 1);
    t_systhread main = systhread_self();
    EXPECT_TRUE(systhread_equal(main, systhread_self()));
    on_thread([main] {
        EXPECT_EQ(systhread_ismainthread(), 0);
        EXPECT_FALSE(systhread_equal(main, systhread_self()));
    });
}

TEST(Systhread, TimerStackSetupMarksOnlyOtherThreads)
{
    // On the main thread the call sets no mark, so the check after it still reads 0.
    systhread_timerstacksetup();
    EXPECT_EQ(systhread_istimerthread(), 0);
    on_thread([] {
        EXPECT_EQ(systhread_istimerthread(), 0);
        systhread_timerstacksetup();
        EXPECT_EQ(systhread_istimerthread(), 1);
    });
    on_thread([] { EXPECT_EQ(systhread_istimerthread(), 0); }); // the mark is per thread
}

TEST(Systhread, AudioMarkNests)
{
    // The count goes 0, 1, 2, 1, 0 and then -1, and any value but 0 reads as an audio thread.
    // Using another thread lets the leftover -1 vanish with it, so the check on the test thread
    // still sees 0.
    on_thread([] {
        EXPECT_EQ(systhread_isaudiothread(), 0);
        EXPECT_EQ(systhread_markasaudiothread_begin(), 0);
        systhread_markasaudiothread_begin();
        systhread_markasaudiothread_end();
        EXPECT_EQ(systhread_isaudiothread(), 1);
        systhread_markasaudiothread_end();
        EXPECT_EQ(systhread_isaudiothread(), 0);
        systhread_markasaudiothread_end(); // unpaired: -1 still counts
        EXPECT_EQ(systhread_isaudiothread(), 1);
    });
    EXPECT_EQ(systhread_isaudiothread(), 0);
}

TEST(SysthreadKey, DestructorOrNullPointerIsRefused)
{
    t_systhread_key key = 0;
    {
        PostCapture cap;
        // A lambda without captures turns into a plain function pointer, here a destructor that is
        // not null. The refusal must also be posted and leave the key at 0.
        EXPECT_EQ(systhread_key_create(&key, [](void *) {}), -1);
        EXPECT_NE(cap.text().find("systhread_key_create: destructor must be NULL!"), std::string::npos);
    }
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);
}

TEST(SysthreadKey, ValuesArePerThread)
{
    t_systhread_key key = 0;
    ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
    int mine = 1, theirs = 2;
    EXPECT_EQ(systhread_getspecific(key), nullptr);
    EXPECT_EQ(systhread_setspecific(key, &mine), 0);
    // The value set on the test thread must not show here, and what is set here must not replace
    // it. Both are checked, one inside the thread and one after it.
    on_thread([key, &theirs] {
        EXPECT_EQ(systhread_getspecific(key), nullptr);
        systhread_setspecific(key, &theirs);
        EXPECT_EQ(systhread_getspecific(key), &theirs);
    });
    EXPECT_EQ(systhread_getspecific(key), &mine);
    EXPECT_EQ(systhread_key_delete(key), 0);
    // A deleted key is refused the second time, so a stale handle does not pass for a live one.
    EXPECT_NE(systhread_key_delete(key), 0); // already gone
}

// The old key is deleted while this thread still has a value stored under it. The new key must not
// inherit that value, and after it gets one of its own the old handle must still read null. That
// works only if the handles differ, even where the storage behind them is reused.
TEST(SysthreadKey, ReusedSlotStartsEmptyAndDeletedKeyReadsNull)
{
    t_systhread_key old = 0, fresh = 0;
    ASSERT_EQ(systhread_key_create(&old, nullptr), 0);
    int v = 5;
    systhread_setspecific(old, &v);
    systhread_key_delete(old);
    ASSERT_EQ(systhread_key_create(&fresh, nullptr), 0);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(systhread_getspecific(fresh), nullptr);
    systhread_setspecific(fresh, &v);
    EXPECT_EQ(systhread_getspecific(old), nullptr);
    systhread_key_delete(fresh);
}

TEST(SysthreadKey, FarMoreKeysThanTheSystemOffers)
{
    // glibc offers 1024 thread keys per process, so 5000 cannot each be backed by a system key.
    std::vector<t_systhread_key> keys(5000);
    for (size_t i = 0; i < keys.size(); i++) {
        ASSERT_EQ(systhread_key_create(&keys[i], nullptr), 0) << i;
        // Values start at 1, so that a lost value, which reads as null, differs from the first one
        // stored.
        systhread_setspecific(keys[i], reinterpret_cast<void *>(i + 1));
    }
    // Reading back waits until all the keys are set. A key that shares storage with a later one
    // would then show the wrong number.
    for (size_t i = 0; i < keys.size(); i++)
        ASSERT_EQ(systhread_getspecific(keys[i]), reinterpret_cast<void *>(i + 1)) << i;
    for (t_systhread_key k : keys)
        systhread_key_delete(k);
}

TEST(SysthreadMutex, KindsFollowTheFlags)
{
    struct Case {
        long flags;
        // When both flags are given, recursive wins: the second row expects 0 where error checking
        // alone gives EBUSY.
        long relock; // a second lock by the holder, tried without waiting
    } cases[] = {
        {SYSTHREAD_MUTEX_RECURSIVE, 0},
        {SYSTHREAD_MUTEX_RECURSIVE | SYSTHREAD_MUTEX_ERRORCHECK, 0},
        {SYSTHREAD_MUTEX_ERRORCHECK, EBUSY},
        {SYSTHREAD_MUTEX_NORMAL, EBUSY},
    };
    for (const Case &c : cases) {
        t_systhread_mutex m = nullptr;
        ASSERT_EQ(systhread_mutex_new(&m, c.flags), 0);
        ASSERT_EQ(systhread_mutex_lock(m), 0);
        EXPECT_EQ(systhread_mutex_trylock(m), c.relock) << c.flags;
        // A relock that worked added a level. Without this unlock the mutex would still be held
        // when it is freed.
        if (c.relock == 0)
            systhread_mutex_unlock(m);
        // For another thread the kinds do not differ: one level is still held, so the try reports
        // EBUSY.
        on_thread([m] { EXPECT_EQ(systhread_mutex_trylock(m), EBUSY); });
        EXPECT_EQ(systhread_mutex_unlock(m), 0);
        EXPECT_EQ(systhread_mutex_free(m), 0);
    }
    t_systhread_mutex m = nullptr;
    systhread_mutex_new(&m, SYSTHREAD_MUTEX_ERRORCHECK);
    systhread_mutex_lock(m);
    // A blocking relock is tried on the error-checking kind alone. A normal mutex would wait here
    // for itself and hang the test.
    EXPECT_EQ(systhread_mutex_lock(m), EDEADLK);
    systhread_mutex_unlock(m);
    systhread_mutex_free(m);
}

TEST(SysthreadMutex, NewlockCreatesOneMutexForRacingThreads)
{
    // Static, since the member function of a local class cannot reach the test's automatic
    // variables. The handle is set back to null on each run, so the threads race to create the
    // mutex.
    static t_systhread_mutex shared;
    static long counter;
    shared = nullptr;
    counter = 0;
    struct Worker {
        static void *run(void *)
        {
            for (int i = 0; i < 2000; i++) {
                // Creates the mutex if the handle is still null, then locks it. Should two threads
                // each create and lock one of their own, counter++ would run unprotected and the
                // total could fall short of 12000.
                if (systhread_mutex_newlock(&shared, SYSTHREAD_MUTEX_NORMAL) != 0)
                    return reinterpret_cast<void *>(1);
                counter++;
                systhread_mutex_unlock(shared);
            }
            return nullptr;
        }
    };
    t_systhread threads[6];
    for (t_systhread &t : threads)
        ASSERT_EQ(systhread_create(Worker::run, nullptr, 0, 0, 0, &t), 0);
    for (t_systhread &t : threads) {
        // Starts at a value no worker returns, so a join that writes nothing shows up as 9.
        unsigned int status = 9;
        systhread_join(t, &status);
        EXPECT_EQ(status, 0u);
    }
    EXPECT_EQ(counter, 6 * 2000);
    systhread_mutex_free(shared);
}

TEST(SysthreadCond, SignalWakesAWaiter)
{
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, 0), 0);
    // A nonzero flags value is passed on purpose; creation is still expected to return 0.
    ASSERT_EQ(systhread_cond_new(&c, 0x1234), 0);
    static bool ready;
    ready = false;
    // Held before the thread starts, so the worker blocks on its lock until the wait below lets
    // the mutex go. It cannot set ready early, and the wait is really entered.
    systhread_mutex_lock(m);
    t_systhread t = 0;
    struct Ctx {
        t_systhread_mutex m;
        t_systhread_cond c;
    } ctx{m, c};
    systhread_create(
        [](void *p) -> void * {
            auto *x = static_cast<Ctx *>(p);
            systhread_mutex_lock(x->m);
            // A plain bool will do, because both threads touch it while they hold the mutex.
            // Setting it before the broadcast lets the waiter see it on waking.
            ready = true;
            systhread_cond_broadcast(x->c);
            systhread_mutex_unlock(x->m);
            return nullptr;
        },
        &ctx, 0, 0, 0, &t);
    // A timeout too large for 32 bits waits (a year), so the signal is what ends the wait.
    while (!ready)
        EXPECT_EQ(systhread_cond_timedwait(c, m, 1e10), 0);
    systhread_mutex_unlock(m);
    systhread_join(t, nullptr);
    systhread_cond_free(c);
    systhread_mutex_free(m);
}

TEST(SysthreadCond, TimedWaitTimesOut)
{
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    systhread_mutex_new(&m, 0);
    systhread_cond_new(&c, 0);
    systhread_mutex_lock(m);
    // Zero, a negative time, 2 ms and NaN must all end in a time-out. NaN matters because
    // comparisons with it are false, so a careless limit check could turn it into an endless wait.
    for (double timeout : {0.0, -1.0, 0.002, std::nan("")}) {
        long r;
        do // a spurious wake-up returns 0; only the time-out ends the loop
            r = systhread_cond_timedwait(c, m, timeout);
        while (r == 0);
        EXPECT_EQ(r, ETIMEDOUT) << timeout;
    }
    systhread_cond_signal(c);
    systhread_mutex_unlock(m);
    systhread_cond_free(c);
    systhread_mutex_free(m);
}

TEST(Systhread, SleepLastsAtLeastItsDuration)
{
    // Positive arguments count milliseconds and negative ones microseconds, so -250 means at least
    // 0.25 ms. Only a lower bound is checked, since the scheduler may wake the thread later.
    struct Case {
        long arg;
        double min_ms;
    } cases[] = {{5, 5.0}, {-250, 0.25}, {0, 0.0}};
    for (const Case &c : cases) {
        double start = platform_monotonic_ms();
        systhread_sleep(c.arg);
        EXPECT_GE(platform_monotonic_ms() - start, c.min_ms) << c.arg;
    }
}

TEST(Systhread, PriorityOnOrdinaryThreadsMovesNiceAndReadsBack)
{
    long inherited = systhread_getpriority(systhread_self());
    // Done on another thread, so the lowered priority ends with it and the test thread keeps its
    // own.
    on_thread([inherited] {
        EXPECT_EQ(systhread_getpriority(systhread_self()), inherited);
        ASSERT_EQ(systhread_setpriority(systhread_self(), -30), 0); // lowering is always allowed
        EXPECT_EQ(systhread_getpriority(systhread_self()), -30);
        EXPECT_NE(systhread_setpriority(systhread_self(), 40), 0); // far off the scale: refused, not clamped
        EXPECT_NE(systhread_setpriority(systhread_self(), -40), 0);
        EXPECT_EQ(systhread_getpriority(systhread_self()), -30);
    });
}

TEST(Systhread, CreatePriorityIsAppliedAndZeroKeepsTheDefault)
{
    // Static and atomic: the lambda has to become a plain function pointer, so it cannot capture,
    // and the value crosses threads.
    static std::atomic<long> seen;
    t_systhread t = 0;
    auto report = [](void *) -> void * {
        seen = systhread_getpriority(systhread_self());
        return nullptr;
    };
    ASSERT_EQ(systhread_create(report, nullptr, 0, -20, 0, &t), 0);
    systhread_join(t, nullptr);
    // Nice values are coarser than the scale: read back through the same mapping.
    EXPECT_EQ(seen.load(), platform_priority_from_system(platform_priority_to_system(-20, 19, -20), 19, -20));
    // A bound that does not go through the mapping functions. If those were wrong in the same way
    // as the code under test, the equality above could still hold.
    EXPECT_LT(seen.load(), -15);
    ASSERT_EQ(systhread_create(report, nullptr, 0, 0, 0, &t), 0);
    systhread_join(t, nullptr);
    // Priority 0 asks for no change, so the new thread should read the same as its creator.
    EXPECT_EQ(seen.load(), systhread_getpriority(systhread_self()));
}

TEST(Systhread, PriorityOfAnotherRegisteredThread)
{
    // 1 means the thread is running and 2 lets it end. The thread has to be alive while its
    // priority is set and read from outside, so phase 2 comes after the last check.
    static std::atomic<int> phase{0};
    phase = 0;
    t_systhread t = 0;
    systhread_create(
        [](void *) -> void * {
            phase = 1;
            while (phase != 2)
                systhread_sleep(1);
            return nullptr;
        },
        nullptr, 0, 0, 0, &t);
    while (phase != 1)
        systhread_sleep(1);
    EXPECT_EQ(systhread_setpriority(t, -10), 0);
    EXPECT_EQ(systhread_getpriority(t), platform_priority_from_system(platform_priority_to_system(-10, 19, -20), 19, -20));
    EXPECT_LT(systhread_getpriority(t), -5);
    phase = 2;
    systhread_join(t, nullptr);
}

TEST(Systhread, StackSizeOfAThreadAndOfTheMainThread)
{
    t_ptr_size main_size = systhread_getstacksize();
    size_t limit = platform_process_stacklimit();
    // A limit of 0 stands for no known limit, and the size then falls back to 0x800000, which is 8
    // MiB.
    EXPECT_EQ(main_size, limit ? limit : 0x800000u);
    on_thread([] {
        void *low;
        size_t size;
        ASSERT_EQ(platform_thread_stackbounds(&low, &size), 0);
        EXPECT_EQ(systhread_getstacksize(), size);
    });
}

namespace {

// Recurses until depth is reached, then asks for the stack base there.
__attribute__((noinline)) void *stackbase_at_depth(int depth)
{
    volatile char pad[1024];
    pad[0] = (char)depth;
    if (depth == 0)
        return systhread_getstackbase();
    void *r = stackbase_at_depth(depth - 1);
    return (char *)r + pad[0] * 0; // keeps the frame alive
}

} // namespace

TEST(Systhread, StackBaseIsTheRealBottomPlusReserveAtAnyDepth)
{
    on_thread([] {
        void *low;
        size_t size;
        ASSERT_EQ(platform_thread_stackbounds(&low, &size), 0);
        void *shallow = systhread_getstackbase();
        // The base lies 64 KiB above the lowest address of the stack, so code that stops at the
        // base still has that reserve below it.
        EXPECT_EQ(shallow, static_cast<char *>(low) + 65536);
        EXPECT_EQ(stackbase_at_depth(100), shallow); // 100 KiB deeper: the limit does not move
        char here;
        // The stack grows downwards, so a local in use lies above the base.
        EXPECT_GT(&here, static_cast<char *>(shallow));
    });
}

namespace {

/* Work that nests levels deep, each level holding 2 KiB of its own and asking for 64 KiB of stack. */
struct dive {
    long levels;
    long reached;
    char *first_frame;   /* the first level's frame, and the caller's */
    char *caller_frame;
};

__attribute__((noinline)) void dive_level(void *p)
{
    auto *d = static_cast<dive *>(p);
    volatile char room[2048];
    // Written before the nested call and read after it, so the 2 KiB stay in use for the whole
    // call and the call cannot become a jump that reuses the frame.
    room[0] = static_cast<char>(d->reached);
    // The old count is tested, so just the first level sees 0 and records its frame.
    if (d->reached++ == 0)
        d->first_frame = static_cast<char *>(__builtin_frame_address(0));
    // reached already includes this level. With levels at 4000, the 4000th entry finds 4000 < 4000
    // false and the dive turns back.
    if (d->reached < d->levels) {
        EXPECT_EQ(systhread_callwithstack(64 << 10, dive_level, p), 0);
    }
    room[1] = room[0];
}

void *dive_thread(void *p)
{
    auto *d = static_cast<dive *>(p);
    d->caller_frame = static_cast<char *>(__builtin_frame_address(0));
    EXPECT_EQ(systhread_callwithstack(64 << 10, dive_level, p), 0);
    return nullptr;
}

} // namespace

// A call with room enough runs right where it is; one without goes on on a segment of its own, so work that
// asks at each level goes as deep as it likes: 4,000 levels of 2 KiB on a thread of 512 KiB.
TEST(SysthreadStack, WorkThatAsksAtEachLevelGoesDeeperThanTheSmallestStack)
{
    dive d = {4000, 0, nullptr, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The size has to be in the attributes before the thread is created, as it is fixed from then
    // on.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 << 10), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, dive_thread, &d), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(d.reached, d.levels);
    // On a stack that grows downwards, the first level's frame lies a little below its caller's. A
    // distance between 0 and 64 KiB therefore means that the call stayed on the same stack; a
    // segment of its own would not be expected in that range.
    EXPECT_LT(d.caller_frame - d.first_frame, 64 << 10) << "the first level ran on the thread's own stack";
    EXPECT_GT(d.caller_frame - d.first_frame, 0);
}
