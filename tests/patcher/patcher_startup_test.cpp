// The interface classes' set-up: the graphics engine's shared checker pattern is built then and is freed by
// exactly one quit task, however often the set-up is asked for.
#include <gtest/gtest.h>

#include "graphics/context/jgraphics_context.h"
#include "kernel/objects/class.h"
#include "patcher/patcher_services.h"
#include "ui/windows/quit/quit.h"

namespace patcher_startup_test {

namespace {

// The quit tasks of the list now that free the shared patterns.
int cleanup_tasks(t_quittask *head)
{
    int n = 0;
    for (t_quittask *t = head; t; t = t->next)
        if (t->fn == PLIX_METHOD(jgraphics_cleanup))
            n++;
    return n;
}

} // namespace

// The set-up runs once in the start-up list, which the tests' start-up runs too: it built the pattern and
// installed its quit task once; a later call adds nothing.
TEST(PatcherApiInit, TheSetUpInstallsTheCheckerPatternsQuitTaskOnce)
{
    t_quittask *system = quittask_swap(nullptr);   // the tasks of the test's process, put back below
    EXPECT_EQ(cleanup_tasks(system), 1) << "the start-up installed the pattern's quit task";
    jpatcher_api_init();
    t_quittask *ours = quittask_swap(system);
    EXPECT_EQ(cleanup_tasks(ours), 0) << "a second set-up adds nothing";
    quittask_swap(ours);
    quittask_exec();
    quittask_swap(system);
}

} // namespace patcher_startup_test
