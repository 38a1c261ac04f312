// Scheduler costs. Timer lateness: 1,000 clocks at random due times within PLIX_SCHED_BENCH_SECONDS (default 2)
// seconds, run by the timer thread itself (overdrive) or through a stand-in main-thread pump (the benchmark's
// own loop, answering poll requests), beside the lateness of a plain timed condition wait. Setting a clock among
// 10,000 pending ones beside a std::multimap. Queue-element set-and-service throughput beside a locked deque.
// Reading the scheduler's time outside a pass (an estimate from the system timer) on this thread and on four
// threads at once, beside reading the monotonic clock itself as often.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduler.h"
#include "plix_startup.h"
#include "kernel/threads/systhread.h"
#include "kernel/scheduling/systimer.h"

namespace {

constexpr int kClocks = 1000;

double bench_seconds()
{
    const char *env = std::getenv("PLIX_SCHED_BENCH_SECONDS");
    double s = env ? std::atof(env) : 2.0;
    return s > 0 ? s : 2.0;
}

struct LateClock {
    t_clock *clock;
    double late;
    std::atomic<bool> *done;
    std::atomic<int> *remaining;
};

void record_lateness(LateClock *lc)
{
    lc->late = systimer_gettime() - lc->clock->c_due;
    if (lc->remaining->fetch_sub(1) == 1)
        lc->done->store(true);
}

void report(benchmark::State &state, std::vector<double> late_ms)
{
    std::sort(late_ms.begin(), late_ms.end());
    auto at = [&](double q) { return late_ms[std::min(late_ms.size() - 1, (size_t)(q * late_ms.size()))] * 1000.0; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = late_ms.back() * 1000.0;
}

// The benchmark's stand-in for the application's main-thread pump: a poll request wakes this loop.
std::mutex s_pumplock;
std::condition_variable s_pumpcv;
bool s_pollrequested = false;

void request_poll()
{
    std::lock_guard<std::mutex> lock(s_pumplock);
    s_pollrequested = true;
    s_pumpcv.notify_one();
}

void timer_lateness(benchmark::State &state, bool overdrive)
{
    sched_init();
    const plixapplication_pump pump = {nullptr, request_poll, nullptr};
    plixapplication_setpump(&pump);
    g_plix_preempt = overdrive ? 1 : 0;
    systimer_start();
    std::mt19937 rng(7);
    const double span = bench_seconds() * 1000.0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<int> remaining{kClocks};
        std::vector<LateClock> lcs(kClocks);
        const double start = systimer_gettime() + 10;
        std::uniform_real_distribution<double> when(0, span);
        for (LateClock &lc : lcs) {
            lc = {clock_new(&lc, PLIX_METHOD(record_lateness)), 0, &done, &remaining};
            clock_fset(lc.clock, start + when(rng));
        }
        while (!done.load()) {
            if (overdrive) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::unique_lock<std::mutex> lock(s_pumplock);
            s_pumpcv.wait_for(lock, std::chrono::milliseconds(50), [] { return s_pollrequested; });
            const bool run = s_pollrequested;
            s_pollrequested = false;
            lock.unlock();
            if (run)
                sched_poll(1);
        }
        std::vector<double> late;
        for (LateClock &lc : lcs) {
            late.push_back(lc.late);
            clock_free(lc.clock);
        }
        report(state, late);
    }
    systimer_stop();
    g_plix_preempt = 0;
    plixapplication_setpump(nullptr);
}

void BM_TimerLatenessOverdrive(benchmark::State &state)
{
    timer_lateness(state, true);
}

void BM_TimerLatenessMainThreadPump(benchmark::State &state)
{
    timer_lateness(state, false);
}

// Baseline: how late a real-time-asked thread wakes from a plain timed wait to the same random times.
void BM_CondTimedWaitLateness(benchmark::State &state)
{
    std::mt19937 rng(7);
    const double span = bench_seconds() * 1000.0;
    for (auto _ : state) {
        std::vector<double> due(kClocks), late;
        std::uniform_real_distribution<double> when(0, span);
        const double start = systimer_gettime() + 10;
        for (double &d : due)
            d = start + when(rng);
        std::sort(due.begin(), due.end());
        std::thread waker([&] {
            systhread_setpriority(systhread_self(), 30);
            t_systhread_mutex m = nullptr;
            t_systhread_cond c = nullptr;
            systhread_mutex_new(&m, 0);
            systhread_cond_new(&c, 0);
            systhread_mutex_lock(m);
            for (double d : due) {
                double wait = d - systimer_gettime();
                if (wait > 0)
                    systhread_cond_timedwait(c, m, wait / 1000.0);
                late.push_back(systimer_gettime() - d);
            }
            systhread_mutex_unlock(m);
            systhread_cond_free(c);
            systhread_mutex_free(m);
        });
        waker.join();
        report(state, late);
    }
}

BENCHMARK(BM_TimerLatenessOverdrive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimerLatenessMainThreadPump)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CondTimedWaitLateness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void nothing(void *) {}

// Moving one clock to a random time among 10,000 pending ones on a scheduler nobody runs.
void BM_ClockSetAmongPending(benchmark::State &state)
{
    const int pending = (int)state.range(0);
    t_scheduler *s = scheduler_new();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> when(0, 1e6);
    std::vector<t_clock *> clocks;
    for (int i = 0; i < pending; i++) {
        clocks.push_back(clock_new_withscheduler(nullptr, PLIX_METHOD(nothing), s));
        clock_fset(clocks.back(), when(rng));
    }
    t_clock *moving = clock_new_withscheduler(nullptr, PLIX_METHOD(nothing), s);
    for (auto _ : state)
        clock_fset(moving, when(rng));
    clock_free(moving);
    for (t_clock *c : clocks)
        clock_free(c);
    object_free(s);
}
BENCHMARK(BM_ClockSetAmongPending)->Arg(10000);

// Baseline: the same move in an ordered multimap (erase the old entry, insert the new one).
void BM_MultimapMoveAmongPending(benchmark::State &state)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> when(0, 1e6);
    std::multimap<double, int> m;
    for (int i = 0; i < state.range(0); i++)
        m.emplace(when(rng), i);
    auto it = m.emplace(when(rng), -1);
    for (auto _ : state) {
        m.erase(it);
        it = m.emplace(when(rng), -1);
    }
}
BENCHMARK(BM_MultimapMoveAmongPending)->Arg(10000);

long s_served = 0;
void served(void *)
{
    s_served++;
}

// Setting 1,000 distinct elements and servicing the queue until empty (throttle 100 per service).
void BM_QelemSetAndService(benchmark::State &state)
{
    sched_init();
    plixapplication_setpump(nullptr);
    std::vector<t_qelem *> qs;
    for (int i = 0; i < 1000; i++)
        qs.push_back(qelem_new(nullptr, PLIX_METHOD(served)));
    for (auto _ : state) {
        for (t_qelem *q : qs)
            qelem_set(q);
        for (int i = 0; i < 10; i++)
            sched_dequeue();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    for (t_qelem *q : qs)
        qelem_free(q);
}
BENCHMARK(BM_QelemSetAndService);

// Baseline: a mutex-guarded deque of function-argument pairs, pushed and drained.
void BM_LockedDequePushDrain(benchmark::State &state)
{
    std::mutex m;
    std::deque<std::pair<void (*)(void *), void *>> q;
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) {
            std::lock_guard<std::mutex> lock(m);
            q.emplace_back(served, nullptr);
        }
        for (;;) {
            std::unique_lock<std::mutex> lock(m);
            if (q.empty())
                break;
            auto e = q.front();
            q.pop_front();
            lock.unlock();
            e.first(e.second);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LockedDequePushDrain);

// Reading the global scheduler's time outside any pass, as code on the main thread or on a thread of its own
// does between passes: the estimate from the system timer. threads > 1 reads on that many threads at once.
void BM_SchedulerTimeOutsideAPass(benchmark::State &state)
{
    t_scheduler *g = scheduler_getglobal();
    double sum = 0;
    for (auto _ : state) {
        double t = 0;
        scheduler_gettime(g, &t);
        sum += t;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SchedulerTimeOutsideAPass);
BENCHMARK(BM_SchedulerTimeOutsideAPass)->Threads(4)->UseRealTime();

// Baseline: the monotonic clock the system timer reads, read as often.
void BM_MonotonicClockBaseline(benchmark::State &state)
{
    double sum = 0;
    for (auto _ : state) {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        sum += (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec * 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MonotonicClockBaseline);
BENCHMARK(BM_MonotonicClockBaseline)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
