/*
** The system timer over the monotonic clock. The time base is a start count of nanoseconds, taken once by the
** first read of any thread (no read sees the time base before it is taken) and then moved atomically by settime
** and the takeover synchronisation; a read once it is taken costs one acquire load and one clock read. The
** clock is CLOCK_MONOTONIC at its full resolution: clocks are set, and the thread waits, to fractions of a
** millisecond, which a coarse clock ticking every few milliseconds would not give. The thread sleeps on its
** condition with the global clock mutex until the head clock is due (at most 5 s); clock insertion signals it
** under the same mutex, so a signal cannot fall between its check and its wait.
*/
#include "kernel/scheduling/systimer.h"

#include "kernel/scheduling/clock.h"
#include "kernel/memory/saturate.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_threads.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <ctime>
#include <mutex>

namespace {

constexpr double kMinIntervalMs = 1.0;
constexpr double kIdleWait = 5000.0;

std::atomic<int64_t> s_start{0};
std::atomic<bool> s_startknown{false};   // set, with release, once s_start holds the first reading
std::once_flag s_startonce;
std::atomic<double> s_timertime{0};
std::atomic<double> s_interval{kMinIntervalMs};
std::atomic<char> s_timer_started{0};
std::atomic<char> s_acquired{0};
std::atomic<char> s_exit{0};
std::atomic<t_systhread_cond> s_cond{nullptr};
std::atomic<long> s_signals{0}; // wake-ups asked of the thread, ever
t_systhread s_thread = 0;

inline int64_t host_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void take_start()
{
    std::call_once(s_startonce, [] {
        s_start.store(host_ns(), std::memory_order_relaxed);
        s_startknown.store(true, std::memory_order_release);
    });
}

/* Takes the time base on the first read; every later read only loads the flag. */
inline void ensure_start()
{
    if (__builtin_expect(!s_startknown.load(std::memory_order_acquire), 0))
        take_start();
    assert(s_startknown.load(std::memory_order_relaxed));
}

/* Milliseconds since the time base: the system time. */
inline double elapsed_ms()
{
    ensure_start();
    const uint64_t diff = (uint64_t)host_ns() - (uint64_t)s_start.load(std::memory_order_relaxed);
    return (double)diff * 1e-6;
}

void sync_to(double target, double tolerance)
{
    const double now = systimer_gettime();
    if (now - target > tolerance || target - now > tolerance) {
        s_timertime = target;
        mactimer_settime(target);
    }
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- the kernel's interface */

void systimer_start(void)
{
    if (s_timer_started.load())
        return;
    ksym_systimer_notifystartiovector->s_thing = reinterpret_cast<object *>(systimer_notifystartiovector);
    mactimer_start();
    s_timer_started = 1;
}

void systimer_stop(void)
{
    if (!s_timer_started.load())
        return;
    mactimer_stop();
    s_timer_started = 0;
}

double systimer_gettime(void)
{
    return elapsed_ms();
}

void systimer_settime(double time)
{
    s_timertime = time;
    mactimer_settime(time);
}

double systimer_gettimertime(void)
{
    return s_timertime.load();
}

void systimer_signal(void)
{
    s_signals.fetch_add(1, std::memory_order_relaxed);
    mactimer_signal();
}

long systimer_signalcount(void)
{
    return s_signals.load(std::memory_order_relaxed);
}

void systimer_pollaction(void)
{
    sched_poll(0);
}

double systimer_setinterval(double ms)
{
    s_interval = std::max(ms, kMinIntervalMs);
    return ms;
}

double systimer_getinterval(void)
{
    return s_interval.load();
}

void systimer_dosynctakeovertime(double tolerance)
{
    sync_to(g_sched_takeover.t_time, tolerance);
}

void systimer_notifystartiovector(void)
{
    systimer_dosynctakeovertime(1.0);
}

void systimer_takeaction(void)
{
    if (!__atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED))
        return;
    systimer_dosynctakeovertime(100.0);
    double t = g_sched_takeover.t_time;
    sched_takepoll(0, &t);
}

long isr_set(void *, ...)
{
    post("isr_set: not supported!");
    return 0;
}

long inisr_set(void *, ...)
{
    post("inisr_set: not supported!");
    return 0;
}

/* ---------------------------------------------------------------- the thread level */

void mactimer_init(void)
{
    ensure_start();
}

double mactimer_gettime(void)
{
    return elapsed_ms();
}

void mactimer_settime(double time)
{
    s_start.fetch_add(int64_t(plix_trunc_to_long((elapsed_ms() - time) * 1e6)));
}

void mactimer_signal(void)
{
    t_systhread_cond c = s_cond.load();
    if (c)
        systhread_cond_signal(c);
}

void mactimer_start(void)
{
    if (s_acquired.load())
        return;
    mactimer_init();
    t_systhread_cond c = nullptr;
    systhread_cond_new(&c, 0);
    s_cond = c;
    if (s_interval.load() == 0)
        s_interval = kMinIntervalMs;
    long err = systhread_create(mactimer_isr, nullptr, 0, 0, 0, &s_thread);
    if (err)
        error("mactimer thread could not be created: %ld", err);
    s_acquired = 1;
}

void mactimer_stop(void)
{
    if (!s_acquired.exchange(0))
        return;
    s_exit = 1;
    // Under the clock mutex so the wake cannot fall between the thread's exit check and its wait.
    t_systhread_mutex m = scheduler_get_clock_mutex(scheduler_getglobal());
    systhread_mutex_lock(m);
    mactimer_signal();
    systhread_mutex_unlock(m);
    if (s_thread)
        systhread_join(s_thread, nullptr);
    s_exit = 0;
    s_thread = 0;
    t_systhread_cond c = s_cond.exchange(nullptr);
    if (c)
        systhread_cond_free(c);
}

long move_pthread_to_realtime_scheduling_class(void)
{
    // A refusal is logged once by the platform layer; the thread then runs at normal priority.
    return platform_thread_setrealtime();
}

void *mactimer_isr(void *)
{
    move_pthread_to_realtime_scheduling_class();
    s_timertime = systimer_gettime();
    t_scheduler *g = scheduler_getglobal();
    t_systhread_mutex m = scheduler_get_clock_mutex(g);
    t_clock **head = scheduler_getclkset(g);
    t_systhread_cond cond = s_cond.load();
    systhread_mutex_lock(m);
    while (!s_exit.load()) {
        const bool packet = g_sched_midiseams.haspacket();
        const double now = systimer_gettime();
        const double wait = *head ? (*head)->c_due - now : kIdleWait;
        const double sleep = std::min(kIdleWait, wait);
        if (!packet && sleep > 0) {
            systhread_cond_timedwait(cond, m, sleep / 1000.0);
            continue;
        }
        s_timertime = now;
        if (__atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED)) {
            systhread_mutex_unlock(m);
            systimer_pollaction();
            systhread_mutex_lock(m);
        } else {
            plixapplication_triggerschedpoll();
            systhread_cond_timedwait(cond, m, 0.001);
        }
    }
    systhread_mutex_unlock(m);
    s_exit = 0;
    return nullptr;
}

} // extern "C"
