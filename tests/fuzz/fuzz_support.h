// What every fuzz target shares: the kernel started once before the first input, as the application starts
// it, and the console rows an input posted dropped after it, so that memory stays flat over millions of runs.
// FUZZ_CHECK stops the run (a crash libFuzzer keeps the input of) when a property of the code under test fails.
#pragma once

#include "console/postrow.h"
#include "plix_startup.h"

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

inline void fuzz_startup()
{
    plix_startup();
}

/* Drops the console rows posted so far; answers how many there were. */
inline long fuzz_drain_posts()
{
    return postrow_drain(-1, nullptr, nullptr);
}
