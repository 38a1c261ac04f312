// The application's look-and-feel is the desktop's default from the GUI start to its stop, so every window,
// bar and alert draws with it; the in-window menu bars keep the library's own look for themselves and the
// menus they open (the application's draws popup menus on a transparent window and has no menu bar of its
// own: as the bars' look it left them without a ground).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/patcherview_initjuce.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/menus/PlixMenuBarComponent.h"

namespace default_lookandfeel_tests {
namespace {

bool isPlix(juce::LookAndFeel &lf)
{
    return dynamic_cast<PlixLookAndFeel *>(&lf) != nullptr;
}

TEST(PlixDefaultLookAndFeel, TheGuiStartMakesItTheDefaultAndMenuBarsKeepTheLibrarysLook)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_EQ(patcherview_juceinitialised(), 0);
    EXPECT_FALSE(isPlix(juce::LookAndFeel::getDefaultLookAndFeel()));
    patcherview_initjuce();
    EXPECT_TRUE(isPlix(juce::LookAndFeel::getDefaultLookAndFeel()));
    {
        juce::Component plain;
        EXPECT_TRUE(isPlix(plain.getLookAndFeel()));
        PlixMenuBarComponent bar;
        EXPECT_FALSE(isPlix(bar.getLookAndFeel()));
        EXPECT_TRUE(bar.findColour(juce::PopupMenu::backgroundColourId).isOpaque())
            << "the bar's menus would have no ground";
    }
    patcherview_uninitjuce();
    EXPECT_FALSE(isPlix(juce::LookAndFeel::getDefaultLookAndFeel()));
}

} // namespace
} // namespace default_lookandfeel_tests
