// Text button outlines in real windows under a window manager: full strength in the active window, 0.85
// alpha once another window is active, half alpha when disabled whatever the window.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <memory>

namespace GuiPlixLookAndFeel_tests {
namespace {

namespace gh = plix_gui_harness;

struct Window : juce::TopLevelWindow {
    Window(const char *name, int x) : juce::TopLevelWindow(name, true)
    {
        button.setSize(60, 24);
        addAndMakeVisible(button);
        setBounds(x, 100, 200, 100);
    }
    juce::TextButton button{"b"};
};

class GuiPlixLookAndFeel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }

    // The alpha of the outline's top edge (row 2, a full pixel of the one-pixel stroke).
    static float outlineAlpha(PlixLookAndFeel &lf, juce::TextButton &b)
    {
        juce::Image img(juce::Image::ARGB, 60, 24, true);
        juce::Graphics g(img);
        lf.drawButtonBackground(g, b, juce::Colours::red, false, false);
        return img.getPixelAt(30, 2).getFloatAlpha();
    }

    static gh::Session *session_;
};

gh::Session *GuiPlixLookAndFeel::session_ = nullptr;

TEST_F(GuiPlixLookAndFeel, ButtonAlphaFollowsTheWindowsActivationAndTheButtonsState)
{
    // An opaque post-text colour for the test (the theme may not define one).
    symbol *id = gensym("plixwindow_posttext");
    auto *saved = (object *)jcolor_lookup(id);
    if (saved != nullptr)
        hashtab_chuckkey(jcolor_table(), id);
    t_jrgba black;
    jrgba_set(&black, 0, 0, 0, 1);
    jcolor_new(id, &black, &black, JCOLOR_FLAG_NOOFF, nullptr, nullptr);

    PlixLookAndFeel lf;
    Window first("first", 100), second("second", 400);
    ASSERT_TRUE(gh::showAndWait(first));
    ASSERT_TRUE(gh::waitFor([&] { return first.isActiveWindow(); }));
    EXPECT_NEAR(outlineAlpha(lf, first.button), 1.0f, 0.02f);
    first.button.setEnabled(false);
    EXPECT_NEAR(outlineAlpha(lf, first.button), 0.5f, 0.02f);
    first.button.setEnabled(true);

    ASSERT_TRUE(gh::showAndWait(second));
    ASSERT_TRUE(gh::waitFor([&] { return second.isActiveWindow() && !first.isActiveWindow(); }));
    EXPECT_NEAR(outlineAlpha(lf, first.button), 0.85f, 0.02f);
    EXPECT_NEAR(outlineAlpha(lf, second.button), 1.0f, 0.02f);

    hashtab_delete(jcolor_table(), id);
    if (saved != nullptr)
        hashtab_store(jcolor_table(), id, saved);
}

} // namespace
} // namespace GuiPlixLookAndFeel_tests
