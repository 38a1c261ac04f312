// The window layer's start-up: the menu objects' class exists once the system has started (before any menu
// is asked for), and the application's lists carry the layer's steps: its start-up, and the panels'
// deletion before the GUI library goes.
#include <gtest/gtest.h>

#include "shell/startup/startup.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstring>

namespace windows_startup_tests {
namespace {

long index_in(long list, const char *name)
{
    long n = 0;
    const startup_step *steps = startup_list(list, &n);
    for (long i = 0; i < n; i++)
        if (!std::strcmp(steps[i].name, name))
            return i;
    return -1;
}

TEST(WindowsStartup, MenuClassAndStepsAreSetUpAtStart)
{
    // No test of this process has made a menu yet when this one runs first (run it alone to see).
    EXPECT_NE(class_findbyname(csym_nobox, gensym("_jm")), nullptr);
    EXPECT_GE(index_in(STARTUP_LIST_MAIN, "ui_windows_startup"), 0);
    const long panels = index_in(STARTUP_LIST_SHUTDOWN, "native_panels_free");
    EXPECT_GE(panels, 0);
    EXPECT_LT(panels, index_in(STARTUP_LIST_SHUTDOWN, "patcherview_uninitjuce"));
}

} // namespace
} // namespace windows_startup_tests
