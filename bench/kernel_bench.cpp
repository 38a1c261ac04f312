// Kernel foundation benchmarks, each beside its obvious baseline.
#include <benchmark/benchmark.h>

#include "kernel/startup.h"

int main(int argc, char **argv)
{
    kernel_early_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
