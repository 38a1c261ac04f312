// Scroll bars that fade out, in a real window under openbox: a scrolled view shows its bars, fades them a
// fade-out time later, keeps them while the pointer rests on one and fades after it leaves; fading bars lie
// over the content instead of taking room; with no fade time everything is as the library has it.
// Waits are for conditions; the fade's timing is checked against timers due before or after the bar's
// (the library's timers fire in order of their due times).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>

namespace fading_scrollbar_tests {
namespace {

namespace gh = plix_gui_harness;

struct FadingLook : juce::LookAndFeel_V4 {
    int fadeTime = 0;
    int getScrollbarFadeOutTime() override { return fadeTime; }
};

// A one-shot timer: started with an interval longer than the bar's, it fires after the bar's has.
struct Later : juce::Timer {
    bool fired = false;
    void timerCallback() override
    {
        stopTimer();
        fired = true;
    }
};

constexpr int kFadeTime = 150;

// A desktop window holding a viewport on content larger than it in both directions.
struct View : juce::Component {
    explicit View(int fadeTime)
    {
        look.fadeTime = fadeTime;
        setLookAndFeel(&look);
        content.setSize(1000, 800);
        viewport.setViewedComponent(&content, false);
        viewport.setScrollBarThickness(12);
        addAndMakeVisible(viewport);
        setBounds(150, 150, 300, 200);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    ~View() override { setLookAndFeel(nullptr); }
    void resized() override { viewport.setBounds(getLocalBounds()); }

    FadingLook look;
    juce::Component content;
    juce::Viewport viewport;
};

bool isFading(juce::Component &c) { return juce::Desktop::getInstance().getAnimator().isAnimating(&c); }

class GuiFadingScrollBars : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }

    // Waits until a timer started now with more than the fade time plus the fade itself has fired.
    static bool waitPastTheFade()
    {
        Later later;
        later.startTimer(kFadeTime + 130 + 50);
        return gh::waitFor([&] { return later.fired; });
    }

    static gh::Session *session_;
};

gh::Session *GuiFadingScrollBars::session_ = nullptr;

TEST_F(GuiFadingScrollBars, WithoutAFadeTimeBarsTakeRoomAndStay)
{
    View view(0);
    ASSERT_TRUE(gh::showAndWait(view, false));
    auto &vbar = view.viewport.getVerticalScrollBar();
    auto &hbar = view.viewport.getHorizontalScrollBar();
    EXPECT_FALSE(vbar.fadesOut());
    EXPECT_EQ(view.viewport.getMaximumVisibleWidth(), 300 - 12);
    EXPECT_EQ(view.viewport.getMaximumVisibleHeight(), 200 - 12);
    EXPECT_EQ(vbar.getBounds(), juce::Rectangle<int>(288, 0, 12, 188));
    EXPECT_EQ(hbar.getBounds(), juce::Rectangle<int>(0, 188, 288, 12));

    view.viewport.setViewPosition(100, 100);
    ASSERT_TRUE(waitPastTheFade());
    EXPECT_TRUE(vbar.isVisible());
    EXPECT_FALSE(isFading(vbar));
    EXPECT_EQ(vbar.getAlpha(), 1.0f);
}

TEST_F(GuiFadingScrollBars, FadingBarsLieOverTheContentsEdges)
{
    View view(kFadeTime);
    ASSERT_TRUE(gh::showAndWait(view, false));
    auto &vbar = view.viewport.getVerticalScrollBar();
    auto &hbar = view.viewport.getHorizontalScrollBar();
    EXPECT_TRUE(vbar.fadesOut());
    EXPECT_EQ(view.viewport.getMaximumVisibleWidth(), 300);
    EXPECT_EQ(view.viewport.getMaximumVisibleHeight(), 200);
    EXPECT_EQ(vbar.getBounds(), juce::Rectangle<int>(288, 0, 12, 200));
    EXPECT_EQ(hbar.getBounds(), juce::Rectangle<int>(0, 188, 300, 12));
    // In front of the content, so that they get the clicks where they lie over it.
    EXPECT_GT(view.viewport.getIndexOfChildComponent(&vbar),
              view.viewport.getIndexOfChildComponent(view.viewport.getViewedComponent()->getParentComponent()));
}

TEST_F(GuiFadingScrollBars, AScrolledViewFadesItsBarsAfterTheFadeTime)
{
    View view(kFadeTime);
    ASSERT_TRUE(gh::showAndWait(view, false));
    gh::moveTo({10, 10}); // the pointer away from the window
    auto &vbar = view.viewport.getVerticalScrollBar();
    ASSERT_TRUE(gh::waitFor([&] { return vbar.getAlpha() == 0.0f; })) << "faded once shown";

    // A real wheel scroll over the view (button 5 scrolls down) brings the bar back at once.
    gh::moveTo(view.getScreenPosition() + juce::Point<int>(100, 100));
    Later earlier; // due before the bar's wait is over, however late the wheel's event is handled
    earlier.startTimer(kFadeTime - 10);
    gh::buttonDown(5);
    gh::buttonUp(5);
    EXPECT_GT(view.viewport.getViewPositionY(), 0);
    EXPECT_EQ(vbar.getAlpha(), 1.0f);
    EXPECT_TRUE(vbar.isVisible());
    EXPECT_FALSE(isFading(vbar));

    ASSERT_TRUE(gh::waitFor([&] { return isFading(vbar) || vbar.getAlpha() < 1.0f; }));
    EXPECT_TRUE(earlier.fired) << "not before its time";
    ASSERT_TRUE(gh::waitFor([&] { return vbar.getAlpha() == 0.0f && !isFading(vbar); }));
    EXPECT_TRUE(vbar.isVisible()) << "a faded bar is still there to be clicked";
}

TEST_F(GuiFadingScrollBars, ThePointerOnABarKeepsItShownUntilItLeaves)
{
    View view(kFadeTime);
    ASSERT_TRUE(gh::showAndWait(view, false));
    auto &vbar = view.viewport.getVerticalScrollBar();

    gh::moveTo(gh::centreOf(vbar));
    EXPECT_EQ(vbar.getAlpha(), 1.0f);
    view.viewport.setViewPosition(0, 50); // a scroll while the pointer rests on the bar
    ASSERT_TRUE(waitPastTheFade());
    EXPECT_FALSE(isFading(vbar));
    EXPECT_EQ(vbar.getAlpha(), 1.0f) << "kept while the pointer is on it";

    gh::moveTo(view.getScreenPosition() + juce::Point<int>(50, 50)); // off the bar, over the content
    ASSERT_TRUE(gh::waitFor([&] { return vbar.getAlpha() == 0.0f; })) << "fades once the pointer has left";

    gh::moveTo(gh::centreOf(vbar));
    EXPECT_EQ(vbar.getAlpha(), 1.0f) << "the pointer entering shows it at once";
}

TEST_F(GuiFadingScrollBars, ABarTheOwnerHidStaysHidden)
{
    View view(kFadeTime);
    ASSERT_TRUE(gh::showAndWait(view, false));
    auto &vbar = view.viewport.getVerticalScrollBar();
    view.viewport.setScrollBarsShown(false, true);
    view.viewport.setViewPosition(0, 80);
    EXPECT_FALSE(vbar.isVisible());
    vbar.setVisible(false);
    vbar.setCurrentRange(10.0, 50.0);
    EXPECT_FALSE(vbar.isVisible());
}

} // namespace
} // namespace fading_scrollbar_tests
