// The interface classes' set-up: the graphics engine's shared checker pattern is built then and is freed by
// exactly one quit task, however often the set-up is asked for.
#include <gtest/gtest.h>

#include "graphics/context/jgraphics_context.h"
#include "kernel/objects/class.h"
#include "patcher/patcher_services.h"
#include "ui/windows/quit/quit.h"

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

// The set-up runs once in the application's start-up list (the tests' start-up runs the layers only): the
// first call builds the pattern and installs its quit task, a second adds nothing.
TEST(PatcherApiInit, TheSetUpInstallsTheCheckerPatternsQuitTaskOnce)
{
    t_quittask *system = quittask_swap(nullptr);   // the tasks of the test's process, put back below
    jpatcher_api_init();
    jpatcher_api_init();
    t_quittask *ours = quittask_swap(system);
    EXPECT_EQ(cleanup_tasks(ours), 1);
    // Run as at quit: the pattern is freed, and freeing it again is harmless.
    quittask_swap(ours);
    quittask_exec();
    quittask_swap(system);
    jgraphics_cleanup();
}
