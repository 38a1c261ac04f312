// After each test, the GUI library is either started (a message manager exists) or wholly stopped, its window
// system closed. The library keeps its window system for the rest of the process once opened, and registers
// the display connection only with a message loop that exists when it opens: a window system opened while
// no loop runs is never read by the loops of later tests, and every window they show waits for ever. Two ways
// were found to leave one: a test that used the desktop without starting the library (no
// juce::ScopedJuceInitialiser_GUI or harness session around the use), and an object the library deletes as it
// stops that asks for the desktop again (a menu bar model left alive when a suite's session ends). The test
// that ended, or the suite that ended just before it, fails here, named, and the window system is closed so
// that the tests after it start the library afresh.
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
                      << " (or the suite that ended before it) left the GUI library's window system open without "
                         "the library running: the desktop used without starting the library "
                         "(juce::ScopedJuceInitialiser_GUI), or a menu bar left for the library to delete as it "
                         "stops; the windows of later tests would never show";
        juce::DeletedAtShutdown::deleteAll();
        // One made while the library stopped is no longer on the library's list of what it deletes.
        juce::XWindowSystem::deleteInstance();
    }
};

} // namespace

void plix_test_watch_gui_library()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuiLibraryCheck);
}
