// Platform services benchmarks: parallel-task speed-up over one fixed numeric job on 1, 2, 4 and 8
// workers, beside the same job as a plain loop on the calling thread; and the latency from queueing a
// background task to its start, beside a condition-variable hand-off to a waiting thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/threads/backgroundtask.h"
#include "bench_main.h"
#include "kernel/objects/object.h"
#include "kernel/threads/sysparallel.h"

namespace {

// 1 << 22 is 4,194,304 terms. The product kJobSize * (id + 1) in jobWorker peaks at 33,554,432 for
// 8 workers, which fits even a 32-bit long.
const long kJobSize = 1 << 22;

struct Job {
    // One slot per possible worker id, allocated up front so the vector never moves while workers
    // write. No lock is needed because a worker writes only the slot of its own id.
    std::vector<double> partial = std::vector<double>(SYSPARALLEL_MAX_WORKERS);
};

// The fixed job: a transcendental sum over kJobSize terms, cut into equal shares.
double jobShare(long begin, long end)
{
    double sum = 0;
    for (long i = begin; i < end; i++)
        sum += std::sqrt((double)i) * std::sin((double)i * 1e-3);
    return sum;
}

void jobWorker(t_sysparallel_worker *w)
{
    auto *job = static_cast<Job *>(w->data);
    const long n = (long)w->task->workercount;
    // Multiplying before dividing makes one worker's end equal the next one's begin, so no term is
    // lost or counted twice even when n does not divide the job. With n = 4, worker 1 takes
    // 1,048,576 up to but not including 2,097,152.
    const long begin = kJobSize * w->id / n, end = kJobSize * (w->id + 1) / n;
    job->partial[w->id] = jobShare(begin, end);
}

} // namespace

static void BM_NumericJobPlainLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(jobShare(0, kJobSize));
}
BENCHMARK(BM_NumericJobPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_NumericJobParallelTask(benchmark::State &state)
{
    Job job;
    // Made once outside the timed loop, so the figure covers running the job and adding the
    // shares, not setting up the task.
    t_sysparallel_task *task = sysparallel_task_new(&job, jobWorker, state.range(0));
    for (auto _ : state) {
        if (sysparallel_task_execute(task) != 0)
            state.SkipWithError("pool busy");
        // The shares are read without any lock, which relies on execute returning only after the
        // workers are done. Adding by share changes the rounding order, so the last bits may
        // differ from the plain loop's sum.
        double sum = 0;
        for (long i = 0; i < task->workercount; i++)
            sum += job.partial[i];
        benchmark::DoNotOptimize(sum);
    }
    object_free(task);
}
// Wall time is what shows the speed-up; the calling thread's CPU time would leave out work done on
// other threads.
BENCHMARK(BM_NumericJobParallelTask)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

using Clock = std::chrono::steady_clock;

struct Pickup {
    std::atomic<bool> started{false};
    Clock::time_point at;
};

void markStart(void *owner, void *, t_backgroundtask *)
{
    auto *p = static_cast<Pickup *>(owner);
    // The time must be written before the flag: the release store publishes it to the thread that
    // sees started as true with an acquire load.
    p->at = Clock::now();
    p->started.store(true, std::memory_order_release);
}

} // namespace

static void BM_BackgroundTaskPickup(benchmark::State &state)
{
    for (auto _ : state) {
        Pickup p;
        const Clock::time_point queued = Clock::now();
        if (backgroundtask_execute(&p, nullptr, markStart, nullptr, nullptr, 0) != 0) {
            // Without a queued task nothing would ever set started, so the loop is left before the
            // wait below.
            state.SkipWithError("not queued");
            break;
        }
        while (!p.started.load(std::memory_order_acquire))
            std::this_thread::yield();
        // Only the span from queueing to the task's own time stamp is reported; the polling delay
        // and the join stay out of it.
        state.SetIterationTime(std::chrono::duration<double>(p.at - queued).count());
        backgroundtask_join_object(&p); // gone before p goes out of scope
    }
}
BENCHMARK(BM_BackgroundTaskPickup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

static void BM_ConditionVariableHandoff(benchmark::State &state)
{
    std::mutex m;
    std::condition_variable cv;
    bool job = false, quit = false;
    std::atomic<bool> started{false};
    Clock::time_point at;
    std::thread worker([&] {
        std::unique_lock<std::mutex> l(m);
        for (;;) {
            // The predicate is tested before sleeping as well as after waking, so a notification
            // sent before the worker waits is not lost, and a spurious wake-up does nothing.
            cv.wait(l, [&] { return job || quit; });
            if (quit)
                return;
            job = false;
            at = Clock::now();
            started.store(true, std::memory_order_release);
        }
    });
    for (auto _ : state) {
        // Cleared before job is set; otherwise the wait below could pass on the previous round's
        // true and read the old time.
        started = false;
        const Clock::time_point queued = Clock::now();
        {
            std::lock_guard<std::mutex> l(m);
            job = true;
        }
        cv.notify_one();
        while (!started.load(std::memory_order_acquire))
            std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(at - queued).count());
    }
    {
        std::lock_guard<std::mutex> l(m);
        quit = true;
    }
    cv.notify_one();
    // The worker uses the locals by reference, so it has to end before they go out of scope.
    worker.join();
}
BENCHMARK(BM_ConditionVariableHandoff)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

int main(int argc, char **argv) { return bench_main::run(argc, argv); }
