// Platform services benchmarks: parallel-task speed-up over one fixed numeric job on 1, 2, 4 and 8
// workers, beside the same job as a plain loop on the calling thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/startup.h"
#include "kernel/object.h"
#include "kernel/sysparallel.h"

namespace {

const long kJobSize = 1 << 22;

struct Job {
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
    t_sysparallel_task *task = sysparallel_task_new(&job, jobWorker, state.range(0));
    for (auto _ : state) {
        if (sysparallel_task_execute(task) != 0)
            state.SkipWithError("pool busy");
        double sum = 0;
        for (long i = 0; i < task->workercount; i++)
            sum += job.partial[i];
        benchmark::DoNotOptimize(sum);
    }
    object_free(task);
}
BENCHMARK(BM_NumericJobParallelTask)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    kernel_early_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
