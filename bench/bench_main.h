// The body of a benchmark program's main(): the benchmarks the command line asks for are run once the system
// is started, and an argument the benchmark library does not know fails the program (status 1).
#pragma once

#include <benchmark/benchmark.h>

#include "plix_startup.h"

namespace bench_main {

/* Runs the benchmarks the command line asks for, in a process whose set-up is done: the exit status. */
inline int run_benchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/* Starts the system, then runs the benchmarks: the exit status. */
inline int run(int argc, char **argv)
{
    plix_startup();
    return run_benchmarks(argc, argv);
}

} // namespace bench_main
