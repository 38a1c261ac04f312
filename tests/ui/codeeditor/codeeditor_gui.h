// What the code editor's window suites share: the interface definition file read and the command interface
// filled as the application fills them (so that a key command reaches its target), and the application's pump
// of the main-thread queues, for the time of a suite.
#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace codeeditor_gui {

inline void pumpSysqelem()
{
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
inline void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
inline void pumpPoll() {}
inline const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

/* The interface as the application has it; fails the suite's set-up when the file cannot be read. */
inline void startInterface()
{
    const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
    std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    ASSERT_FALSE(json.empty());
    ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
    g_jm_commandseams = g_jm_commandseams_defaults;
    shell_fill_seams();
    jmenu_fillseams();
    jm_setbar(jm_getbar());
    plixapplication_setpump(&s_pump);
}

inline void stopInterface()
{
    plixapplication_setpump(nullptr);
    jmenu_shutdown();
    jm_shutdown();
    while (!PlixMenuModel::liveModels().isEmpty())
        jm_destroybar(PlixMenuModel::liveModels().getFirst());
    g_jm_commandseams = g_jm_commandseams_defaults;
}

} // namespace codeeditor_gui
