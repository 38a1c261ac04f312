// Kernel foundation benchmarks, each beside its obvious baseline.
#include <benchmark/benchmark.h>

#include "plix_startup.h"

int main(int argc, char **argv)
{
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
