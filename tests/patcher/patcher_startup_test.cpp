// The interface classes' set-up at start-up: the graphics engine's shared checker pattern is built then and
// is freed by exactly one quit task, however often the set-up is asked for.
#include <gtest/gtest.h>

#include "graphics/context/jgraphics_context.h"
#include "patcher/patcher_services.h"
#include "ui/windows/quit/quit.h"

namespace {

// The quit tasks waiting that free the shared patterns (the list is looked at, then put back).
int cleanup_tasks()
{
    t_quittask *head = quittask_swap(nullptr);
    int n = 0;
    for (t_quittask *t = head; t; t = t->next)
        if (t->fn == PLIX_METHOD(jgraphics_cleanup))
            n++;
    quittask_swap(head);
    return n;
}

} // namespace

TEST(PatcherApiInit, StartUpInstallsTheCheckerPatternsQuitTaskOnce)
{
    // The whole system started before the tests: its set-up ran once already.
    EXPECT_EQ(cleanup_tasks(), 1);
    jpatcher_api_init();
    EXPECT_EQ(cleanup_tasks(), 1) << "a second set-up adds nothing";
}
