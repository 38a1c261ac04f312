// What every fuzz target shares: the kernel started once before the first input, as the application starts
// it, with the pool of given-up unique names already full, and the console rows an input posted dropped after
// it, so that memory stays flat over millions of runs.
// FUZZ_CHECK stops the run (a crash libFuzzer keeps the input of) when a property of the code under test fails.
#pragma once

#include "console/postrow.h"
#include "kernel/containers/dictionary.h"
#include "kernel/invariants.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/commonsyms.h"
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

/* Starts the kernel, then names a run of objects under fresh unique names and gives them up, until the kernel
   hands given-up names out again. Before that, every input that frees a registered object (a patcher, a box)
   adds its name to the pool of given-up names, and the fuzzer takes each such input for a leak and scans the
   heap. The pool stops growing there by design, so filling it belongs to the set-up. */
inline void fuzz_startup()
{
    plix_startup();
    object *x = (object *)dictionary_new();
    FUZZ_CHECK(x != nullptr);
    // The pool's own checks would cost each target two of its seconds: the inputs are what is checked.
    plix_invariants_hold(1);
    for (long i = 0; i <= REG_UNIQUE_POOL_REUSE; i++) {
        FUZZ_CHECK(object_register(csym_nobox, symbol_unique(), x) == x);
        object_unregister(x);
    }
    plix_invariants_hold(0);
    object_free(x);
}

/* Drops the console rows posted so far; answers how many there were. */
inline long fuzz_drain_posts()
{
    return postrow_drain(-1, nullptr, nullptr);
}
