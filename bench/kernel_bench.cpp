// Kernel foundation benchmarks, each beside its obvious baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kernel/startup.h"
#include "kernel/sysmem.h"

static void BM_SysmemNewFree(benchmark::State &state)
{
    for (auto _ : state) {
        t_ptr p = sysmem_newptr(32);
        benchmark::DoNotOptimize(p);
        sysmem_freeptr(p);
    }
}
BENCHMARK(BM_SysmemNewFree);

static void BM_MallocFree(benchmark::State &state)
{
    for (auto _ : state) {
        void *p = std::malloc(32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree);

int main(int argc, char **argv)
{
    kernel_early_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
