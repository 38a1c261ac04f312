// Trigger-to-run latency of the main-thread pump under load: a producer thread makes 10,000 deferred calls
// a second for one second, each asking the pump for a main-thread-queue run; the main thread runs the pump
// with a loop like the headless one. Reported: mean, 99th percentile and worst latency from a call to its
// run, and how many pump runs served the calls (coalescing). Baseline: the same calls handed to the main
// thread one by one through a condition variable, with no pump.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/runner/mainpump.h"
#include "kernel/scheduling/systimer.h"
#include "plix_startup.h"

namespace {

// A producer thread stamps the time of each call into Harness::calls and then asks for service;
// the main thread waits on the condition variable, swaps the waiting calls out in serve and
// records how old each one is. With the pump, the ask goes through mainpump_triggerscheddequeue,
// and the host callbacks turn the pump's wishes into the posted flag or a deadline. In the
// baseline the ask sets posted directly. Both loops end when the producer has set done and no
// calls are left, then join the thread and hand the latencies to report.
constexpr int kCallsPerSecond = 10000;
constexpr int kSeconds = 1;

// The lock guards posted, deadline and calls, which both threads use. Only the consuming thread
// touches latencies and runs, and done is atomic because the producer sets it without the lock.
struct Harness {
    std::mutex lock;
    std::condition_variable cv;
    bool posted = false;
    // A systimer time in milliseconds at which a run falls due; a negative value means that no
    // timer is set.
    double deadline = -1;
    std::deque<double> calls;   // the times the waiting calls were made
    std::vector<double> latencies;
    long runs = 0;
    std::atomic<bool> done{false};
};

void serve(Harness &h)
{
    std::deque<double> taken;
    {
        std::lock_guard<std::mutex> held(h.lock);
        taken.swap(h.calls);
    }
    // One reading serves the whole batch: calls stamped 5.0 and 5.2 and taken at 5.3 add latencies
    // of 0.3 and 0.1 ms, while runs goes up by one.
    const double now = systimer_gettime();
    for (double t : taken)
        h.latencies.push_back(now - t);
    h.runs++;
}

void report(benchmark::State &state, Harness &h)
{
    std::vector<double> &l = h.latencies;
    if (l.empty())
        return;
    std::sort(l.begin(), l.end());
    double sum = 0;
    for (double v : l)
        sum += v;
    state.counters["calls"] = (double)l.size();
    state.counters["runs"] = (double)h.runs;
    state.counters["mean_ms"] = sum / (double)l.size();
    // The index is cut to a whole number and stays below the size: 10,000 latencies give index
    // 9900, a single one gives index 0.
    state.counters["p99_ms"] = l[(size_t)((double)l.size() * 0.99)];
    state.counters["max_ms"] = l.back();
}

void produce(Harness &h, void (*ask)(Harness &))
{
    const auto start = std::chrono::steady_clock::now();
    const auto step = std::chrono::microseconds(1000000 / kCallsPerSecond);
    for (int i = 0; i < kCallsPerSecond * kSeconds; i++) {
        // Call i is due at start plus i times 100 microseconds, so a late wake-up does not delay
        // the calls after it; overdue ones follow without a sleep until the schedule is met again.
        std::this_thread::sleep_until(start + step * i);
        {
            std::lock_guard<std::mutex> held(h.lock);
            h.calls.push_back(systimer_gettime());
        }
        // Asked with the lock released, because the baseline's ask and the pump host's callbacks
        // lock the same non-recursive mutex.
        ask(h);
    }
    // Set after the last push. The consumers test done before calls, so once they see it set, an
    // empty queue means that every call was served.
    h.done = true;
    std::lock_guard<std::mutex> held(h.lock);
    h.cv.notify_all();
}

Harness *s_h = nullptr;
mainpump *s_pump = nullptr;

void BM_PumpLatencyUnderLoad(benchmark::State &state)
{
    for (auto _ : state) {
        Harness h;
        s_h = &h;
        mainpump_host host{};
        host.now = [](void *) { return systimer_gettime(); };
        host.post = [](void *) {
            std::lock_guard<std::mutex> held(s_h->lock);
            s_h->posted = true;
            s_h->cv.notify_all();
        };
        host.starttimer = [](void *, long ms) {
            std::lock_guard<std::mutex> held(s_h->lock);
            s_h->deadline = systimer_gettime() + (double)ms;
            s_h->cv.notify_all();
        };
        host.scheddequeue = [](void *) { serve(*s_h); };
        s_pump = mainpump_new(&host);
        std::thread producer(produce, std::ref(h), [](Harness &) { mainpump_triggerscheddequeue(s_pump); });
        std::unique_lock<std::mutex> held(h.lock);
        while (!h.done || !h.calls.empty()) {
            // With nothing posted and no timer the wait is at most 50 ms; with a timer it lasts
            // until the deadline, or no time at all if that has passed; with a post there is no
            // wait.
            if (!h.posted && h.deadline < 0)
                h.cv.wait_for(held, std::chrono::milliseconds(50));
            else if (!h.posted)
                h.cv.wait_for(held, std::chrono::microseconds(
                                        (long)std::max(0.0, (h.deadline - systimer_gettime()) * 1000.0)));
            bool run = h.posted || (h.deadline >= 0 && systimer_gettime() >= h.deadline);
            if (run) {
                // Cleared before the run and under the lock, so that a post made during the run is
                // kept for the next turn.
                h.posted = false;
                if (h.deadline >= 0 && systimer_gettime() >= h.deadline)
                    h.deadline = -1;
                held.unlock();
                mainpump_invoke(s_pump);
                held.lock();
            }
        }
        held.unlock();
        // The producer's asks use s_pump, so the thread must have ended before the pump is freed.
        producer.join();
        mainpump_free(s_pump);
        report(state, h);
    }
}
BENCHMARK(BM_PumpLatencyUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BaselineHandOffPerCall(benchmark::State &state)
{
    for (auto _ : state) {
        Harness h;
        std::thread producer(produce, std::ref(h), [](Harness &x) {
            std::lock_guard<std::mutex> held(x.lock);
            x.posted = true;
            x.cv.notify_all();
        });
        std::unique_lock<std::mutex> held(h.lock);
        while (!h.done || !h.calls.empty()) {
            if (!h.posted)
                h.cv.wait_for(held, std::chrono::milliseconds(50));
            if (h.posted) {
                h.posted = false;
                held.unlock();
                serve(h);
                held.lock();
            }
        }
        held.unlock();
        producer.join();
        report(state, h);
    }
}
BENCHMARK(BM_BaselineHandOffPerCall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
