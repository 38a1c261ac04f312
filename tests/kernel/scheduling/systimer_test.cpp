// The system timer: its time base, the takeover synchronisation and, in real time with loose tolerances, the
// thread's requests and overdrive polls.
#include "kernel/scheduling_helper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "kernel/threads/systhread.h"
#include "kernel/scheduling/systimer.h"

namespace {
std::atomic<int> g_timer_fired{0};
std::atomic<bool> g_onmain{true};
void fired(void *)
{
    g_onmain = systhread_ismainthread();
    g_timer_fired++;
}

bool wait_for(const std::atomic<int> &v, int want, int ms)
{
    for (int i = 0; i < ms && v.load() < want; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return v.load() >= want;
}
} // namespace

using SystimerTest = SchedTest;

TEST_F(SystimerTest, IntervalHasAMinimum)
{
    EXPECT_EQ(systimer_setinterval(0.5), 0.5);
    EXPECT_EQ(systimer_getinterval(), 1.0);
    systimer_setinterval(2);
    EXPECT_EQ(systimer_getinterval(), 2.0);
}

TEST_F(SystimerTest, SetTimeMovesTheBaseAndTakeoverSyncHonoursTheTolerance)
{
    const double t = systimer_gettime() + 10000;
    systimer_settime(t);
    EXPECT_NEAR(systimer_gettime(), t, 50);
    EXPECT_EQ(systimer_gettimertime(), t);
    g_sched_takeover.t_time = systimer_gettime() + 500;
    systimer_dosynctakeovertime(1000);
    EXPECT_LT(systimer_gettime(), g_sched_takeover.t_time - 400) << "within the tolerance: unchanged";
    systimer_dosynctakeovertime(100);
    EXPECT_NEAR(systimer_gettime(), g_sched_takeover.t_time, 50);
}

namespace {
double monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec * 1e-6;
}
} // namespace

// The system time runs with the monotonic clock at its full resolution: over a sleep it moves as far as the
// clock does (each read bracketed by two clock reads), and it moves on in steps far finer than a millisecond,
// which clocks set to fractions of a millisecond rely on (a coarse clock moves in steps of a tick, 1 ms or more).
TEST_F(SystimerTest, SystemTimeFollowsTheMonotonicClockFinerThanAMillisecond)
{
    const double before0 = monotonic_ms(), sys0 = systimer_gettime(), after0 = monotonic_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double before1 = monotonic_ms(), sys1 = systimer_gettime(), after1 = monotonic_ms();
    EXPECT_GE(sys1 - sys0, before1 - after0 - 1e-3);
    EXPECT_LE(sys1 - sys0, after1 - before0 + 1e-3);
    EXPECT_GE(sys1 - sys0, 30.0);

    std::vector<double> steps;
    for (int i = 0; i < 20; i++) {
        const double t0 = systimer_gettime();
        double t1 = t0;
        for (long spins = 0; t1 == t0 && spins < 100000000; spins++)
            t1 = systimer_gettime();
        ASSERT_GT(t1, t0) << "the system time never moved on";
        steps.push_back(t1 - t0);
    }
    EXPECT_LT(*std::min_element(steps.begin(), steps.end()), 0.05) << "smallest step, ms";
}

TEST_F(SystimerTest, OldInterruptCallsSayTheyAreUnsupported)
{
    PostCapture cap;
    EXPECT_EQ(isr_set(nullptr), 0);
    EXPECT_EQ(inisr_set(nullptr), 0);
    std::string text = cap.text();
    EXPECT_NE(text.find("isr_set: not supported!"), std::string::npos);
    EXPECT_NE(text.find("inisr_set: not supported!"), std::string::npos);
}

// Real time: without overdrive the thread asks the pump again about every millisecond while a clock is due.
TEST_F(SystimerTest, WithoutOverdriveTheThreadKeepsAskingForAPoll)
{
    g_timer_fired = 0;
    g_plix_preempt = 0;
    t_clock *c = clock_new(nullptr, PLIX_METHOD(fired));
    systimer_start();
    clock_fset(c, systimer_gettime() + 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    systimer_stop();
    EXPECT_GE(g_pumpcounts.poll.load(), 10) << "about one request per millisecond, loosely";
    EXPECT_EQ(g_timer_fired.load(), 0) << "nothing polls but the main thread";
    clock_free(c);
}

// Real time: in overdrive the thread polls itself, and an earlier clock cuts a long wait short.
TEST_F(SystimerTest, OverdriveThreadRunsClocksAndWakesForAnEarlierOne)
{
    g_timer_fired = 0;
    t_clock *late = clock_new(nullptr, PLIX_METHOD(fired));
    t_clock *soon = clock_new(nullptr, PLIX_METHOD(fired));
    g_plix_preempt = 1;
    systimer_start();
    clock_fset(late, systimer_gettime() + 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the thread sleeps toward the late clock
    const double set = systimer_gettime();
    clock_fset(soon, set + 20);
    EXPECT_TRUE(wait_for(g_timer_fired, 1, 1500));
    EXPECT_LT(systimer_gettime() - set, 1500);
    EXPECT_FALSE(g_onmain.load());
    systimer_stop();
    g_plix_preempt = 0;
    clock_free(late);
    clock_free(soon);
    EXPECT_EQ(g_timer_fired.load(), 1);
}

// Real time: overdrive switched on while the thread runs reaches it, and the thread then runs the clock itself.
TEST_F(SystimerTest, OverdriveSwitchedOnWhileTheThreadRunsReachesIt)
{
    g_timer_fired = 0;
    g_plix_preempt = 0;
    t_clock *c = clock_new(nullptr, PLIX_METHOD(fired));
    systimer_start();
    clock_fset(c, systimer_gettime() + 5);
    plix_lockoverdrive(nullptr, 1);
    EXPECT_TRUE(wait_for(g_timer_fired, 1, 1500));
    EXPECT_FALSE(g_onmain.load());
    plix_unlockoverdrive(nullptr, 0);
    EXPECT_EQ(g_plix_preempt, 0);
    systimer_stop();
    clock_free(c);
}

// The thread is woken only when the list's head becomes due sooner: re-arming clocks in a burst (file
// watchers do, thousands at a notice) must not wake it once per clock.
TEST_F(SystimerTest, OnlyAHeadDueSoonerWakesTheThread)
{
    t_clock *a = clock_new(nullptr, PLIX_METHOD(fired));
    t_clock *b = clock_new(nullptr, PLIX_METHOD(fired));
    const double base = systimer_gettime() + 100000; // never due while the test runs
    struct Case {
        const char *what;
        t_clock *clock;
        double at;
        long wakes;
    } cases[] = {
        {"the first clock of an empty list", a, base + 10, 1},
        {"the only clock re-armed later", a, base + 15, 0},
        {"a clock behind the head", b, base + 20, 0},
        {"the head re-armed later, behind the other", a, base + 30, 0},
        {"a clock at the head's own time", a, base + 20, 0},
        {"the clock behind re-armed ahead of the head", a, base + 5, 1},
        {"the head re-armed sooner", a, base + 1, 1},
    };
    for (const Case &k : cases) {
        const long before = systimer_signalcount();
        clock_fset(k.clock, k.at);
        EXPECT_EQ(systimer_signalcount() - before, k.wakes) << k.what;
    }
    clock_free(a);
    clock_free(b);
}

// Real time: a head re-armed later is still run at its new time, the thread waking at the old one and
// waiting again; it never runs at the old time.
TEST_F(SystimerTest, AHeadReArmedLaterRunsAtItsNewTime)
{
    g_timer_fired = 0;
    t_clock *c = clock_new(nullptr, PLIX_METHOD(fired));
    g_plix_preempt = 1;
    systimer_start();
    const double set = systimer_gettime();
    clock_fset(c, set + 20);
    clock_fset(c, set + 80);
    EXPECT_TRUE(wait_for(g_timer_fired, 1, 3000));
    EXPECT_GE(systimer_gettime() - set, 80) << "run before its new time";
    systimer_stop();
    g_plix_preempt = 0;
    clock_free(c);
    EXPECT_EQ(g_timer_fired.load(), 1);
}
