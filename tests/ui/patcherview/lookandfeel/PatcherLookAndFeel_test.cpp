// Patcher scroll bars follow "setscrollbarmode" at each layout: fading (700 ms, 11 pixels) when dynamic,
// always shown (0, 15 pixels) otherwise, the system default counting as always shown on this desktop; other
// windows keep the application look-and-feel's bars.
#include <gtest/gtest.h>

#include "app/prefs/prefs.h"
#include "ui/patcherview/lookandfeel/PatcherLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PatcherLookAndFeel_tests {
namespace {

class ScopedScrollbarMode {
public:
    explicit ScopedScrollbarMode(long mode) : saved(preferences_getlong("setscrollbarmode"))
    {
        EXPECT_EQ(preferences_setlong("setscrollbarmode", mode), 0);
    }
    ~ScopedScrollbarMode() { preferences_setlong("setscrollbarmode", saved); }

private:
    t_atom_long saved;
};

TEST(PatcherLookAndFeel, ScrollbarFadeAndWidthFollowTheMode)
{
    juce::ScopedJuceInitialiser_GUI gui; // the look-and-feel and the views are the library's
    struct Case {
        long mode;
        int fade, width;
    } cases[] = {{0, 700, 11}, {1, 0, 15}, {2, 0, 15}};
    auto *lf = PatcherLookAndFeel::getInstance();
    ASSERT_EQ(lf, PatcherLookAndFeel::getInstance());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ScopedScrollbarMode mode(c.mode);
        EXPECT_EQ(lf->getScrollbarFadeOutTime(), c.fade);
        EXPECT_EQ(lf->getDefaultScrollbarWidth(), c.width);
    }
}

TEST(PatcherLookAndFeel, AChangedModeNarrowsPatcherBarsOnlyAtTheNextLayout)
{
    juce::ScopedJuceInitialiser_GUI gui; // the look-and-feel and the views are the library's
    ScopedScrollbarMode always(1);
    juce::Component content;
    content.setSize(2000, 2000);
    juce::Viewport patcher, other;
    PlixLookAndFeel app;
    patcher.setLookAndFeel(PatcherLookAndFeel::getInstance());
    other.setLookAndFeel(&app);
    for (auto *v : {&patcher, &other})
        v->setSize(300, 200);
    EXPECT_EQ(patcher.getScrollBarThickness(), 15);
    const int otherWidth = other.getScrollBarThickness();
    {
        ScopedScrollbarMode dynamic(0);
        patcher.sendLookAndFeelChange();
        other.sendLookAndFeelChange();
        EXPECT_EQ(patcher.getScrollBarThickness(), 11);
        EXPECT_EQ(patcher.getLookAndFeel().getScrollbarFadeOutTime(), 700);
        EXPECT_EQ(other.getScrollBarThickness(), otherWidth);
        EXPECT_EQ(other.getLookAndFeel().getScrollbarFadeOutTime(), 0);
    }
    patcher.setLookAndFeel(nullptr);
    other.setLookAndFeel(nullptr);
}

} // namespace
} // namespace PatcherLookAndFeel_tests
