// The GUI library's start and stop for the application: between them interface notices open kernel event
// contexts and the tooltip window exists (not observable from here); a second start adds
// nothing and a stop without a start is harmless. And the application's limit of deferred paint areas.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/patcherview_initjuce.h"

#include "postcapture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace patcherview_initjuce_tests {
namespace {

using Type = juce::EventContextListener::EventContextType;

bool noticeOpensContext()
{
    juce::MessageManager::ScopedEventContext scope(Type::mouseEvent);
    const t_eventcontext *e = eventcontext_get();
    return e && e->e_kind == EVENTCONTEXT_KIND_UI && e->e_variant == EVENTCONTEXT_VARIANT_MOUSE;
}

class PatcherviewInitJuce : public ::testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(PatcherviewInitJuce, StartMakesThePartsAndStopUndoesThem)
{
    ASSERT_EQ(patcherview_juceinitialised(), 0);
    patcherview_uninitjuce();   // nothing made yet: harmless
    EXPECT_FALSE(noticeOpensContext());

    patcherview_initjuce();
    patcherview_initjuce();   // once only
    EXPECT_EQ(patcherview_juceinitialised(), 1);
    EXPECT_TRUE(noticeOpensContext());
    EXPECT_EQ(eventcontext_get(), nullptr) << "the context ends with the notice";

    patcherview_uninitjuce();
    EXPECT_EQ(patcherview_juceinitialised(), 0);
    EXPECT_FALSE(noticeOpensContext());
    EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the library stays for its other holder";
}

TEST_F(PatcherviewInitJuce, DeferredPaintRectanglesMessagePostsAndSets)
{
    const int before = (int)patcherview_getmaxdeferredpaintrects();
    struct Case {
        long count;
        long expected;
    };
    const Case cases[] = {{8, 8}, {1, 1}, {0, 1}, {-5, 1}, {40, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        PostCapture cap;
        atom a;
        atom_setlong(&a, c.count);
        object_method_typed(plix_get(), gensym("setmaxdeferredpaintrects"), 1, &a, nullptr);
        const std::string text = cap.text();
        EXPECT_NE(text.find("Zod of " + std::to_string(c.count) + " paint rectangles will be deferred"),
                  std::string::npos)
            << text;
        EXPECT_EQ(patcherview_getmaxdeferredpaintrects(), c.expected);
    }
    patcherview_setmaxdeferredpaintrects(before);
}


// The desktop's settings programs, given a theme and a scale through their key-file store: the library's
// start reads the same dark mode and display scale whether the queries were started ahead (twice: the second
// does nothing) or run where they are first used. Each in a process of its own, whose library start is its
// own. The theme is read on every display; the scale only where the display lists its outputs (a virtual
// display with a window manager does), elsewhere each display is at the library's own scale.
void useDesktopSettingsFile()
{
    const std::string dir = ::testing::TempDir() + "plix-desktop-settings";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir((dir + "/glib-2.0").c_str(), 0700);
    ::mkdir((dir + "/glib-2.0/settings").c_str(), 0700);
    std::ofstream(dir + "/glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/interface]\ngtk-theme='Plix-Dark'\nscaling-factor=uint32 2\n";
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

[[noreturn]] void exitWithDesktopSettings(bool ahead)
{
    useDesktopSettingsFile();
    if (ahead) {
        patcherview_startdesktopqueries();
        patcherview_startdesktopqueries();
    }
    int code = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        auto &desktop = juce::Desktop::getInstance();
        const juce::Displays::Display *primary = desktop.getDisplays().getPrimaryDisplay();
        code = (desktop.isDarkModeActive() ? 1 : 0) | (!primary ? 4 : primary->scale == 2.0 ? 2 : 0);
    }
    std::_Exit(code);
}

TEST(PatcherviewInitJuceDeathTest, DesktopSettingsStartedAheadReadAsThoseRunAtTheirFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int atFirstUse = -1, ahead = -1;
    auto keep = [](int &code) {
        return [&code](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        };
    };
    EXPECT_EXIT(exitWithDesktopSettings(false), keep(atFirstUse), "");
    EXPECT_EXIT(exitWithDesktopSettings(true), keep(ahead), "");
    // 1: the dark theme the settings programs give; 2: their scale of 2; 4: no display at all.
    EXPECT_EQ(atFirstUse & 5, 1);
    EXPECT_EQ(ahead, atFirstUse);
}

} // namespace
} // namespace patcherview_initjuce_tests
