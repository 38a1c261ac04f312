// Helpers of the invariant-check tests: a mixed run of changes that checks the container after each one and,
// where the automatic checks are compiled in, that each change ran its container's check; and death tests
// that re-run the executable (the kernel has started threads by then, which a bare fork would copy half-done).
#ifndef PLIX_TESTS_KERNEL_INVARIANTS_HELPER_H
#define PLIX_TESTS_KERNEL_INVARIANTS_HELPER_H

#include <gtest/gtest.h>

#include "kernel/invariants.h"

#include <functional>
#include <vector>

namespace invariants_test {

struct Step {
    const char *name;
    std::function<void()> run;
};

// Runs the steps in order. After each: the automatic checks of kind ran at least once when compiled in and
// never otherwise, and check (the container's check, called directly) passes in every build.
inline void run_steps(t_plix_check kind, const std::vector<Step> &steps, const std::function<void()> &check)
{
    for (const Step &s : steps) {
        t_atom_long before = plix_invariants_runs(kind);
        s.run();
        t_atom_long ran = plix_invariants_runs(kind) - before;
        if (plix_invariants_on())
            EXPECT_GE(ran, 1) << s.name << ": the change ran no check";
        else
            EXPECT_EQ(ran, 0) << s.name << ": checks run although compiled out";
        check();
    }
}

inline void rerun_for_death_tests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

} // namespace invariants_test

#endif
