// After each test, the GUI library is either started (a message manager exists) or wholly stopped: a test that
// used its desktop without starting it (no juce::ScopedJuceInitialiser_GUI or harness session around the
// use) opened the library's window system outside any message loop. The library keeps that window system for
// the rest of the process, and registers its display connection only with a message loop that exists when
// it opens: the next test that starts the library gets a loop that never reads the display, and every window
// it shows waits for ever. Such a test fails here, named, and the window system it left is closed so that the
// tests after it start the library afresh.
// Invariants: runs on the main thread, between tests; never starts the library itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui_library_check.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

class GuiLibraryCheck : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            || juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
            return;
        // Reported as a failure of the test that just ended (the framework records it outside the test's own
        // result, and the run fails).
        ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                      << " used the GUI library's desktop without starting the library "
                         "(juce::ScopedJuceInitialiser_GUI): its window system was left open, and the windows of "
                         "later tests would never show";
        juce::DeletedAtShutdown::deleteAll();
    }
};

} // namespace

void plix_test_watch_gui_library()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuiLibraryCheck);
}
