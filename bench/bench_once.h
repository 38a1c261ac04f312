// The iteration counts and minimum times a benchmark fixes for itself, which override the command line's:
// in CI's one short run (bench/run_once.sh sets PLIX_BENCH_ONCE) they give way to a single iteration, so
// that the run checks the benchmark works without measuring it. By hand they are what the caller asked for.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace bench_once {

inline bool active()
{
    const char *v = std::getenv("PLIX_BENCH_ONCE");
    return v && *v;
}

/* The iterations to run: n, or 1 in the short run. */
inline int64_t iterations(int64_t n)
{
    return active() ? 1 : n;
}

/* How many of a benchmark's things (boxes, folders) to make: n, or the smaller `once` in the short run, whose
   check is that the benchmark works, not what it measures. */
inline long size(long n, long once)
{
    return active() ? once : n;
}

/* The least time to measure for, in seconds: t, or next to nothing in the short run. */
inline double min_time(double t)
{
    return active() ? 1e-6 : t;
}

} // namespace bench_once
