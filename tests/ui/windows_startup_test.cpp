// The window layer's start-up: the menu objects' class exists once the system has started (before any menu
// is asked for), and the application's lists carry the layer's steps: its start-up, and the panels'
// deletion before the GUI library goes.
#include <gtest/gtest.h>

#include "shell/startup/startup.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows_startup.h"

#include <cstring>

namespace {

TEST(WindowsStartup, MenuClassAndSeamsAreSetUpAtStart)
{
    // No test of this process has made a menu yet when this one runs first (run it alone to see).
    EXPECT_NE(class_findbyname(csym_nobox, gensym("_jm")), nullptr);
    EXPECT_EQ(g_startup_seams.ui_startup, &ui_windows_startup);
    EXPECT_EQ(g_startup_seams.fontpanel_shutdown, &native_panels_free);

    long seams = 0;
    const startup_seamentry *table = startup_seamtable(&seams);
    for (const char *name : {"ui_startup", "fontpanel_shutdown"}) {
        bool filled = false;
        for (long i = 0; i < seams; i++)
            if (!std::strcmp(table[i].name, name))
                filled = table[i].filled() != 0;
        EXPECT_TRUE(filled) << name;
    }
}

} // namespace
