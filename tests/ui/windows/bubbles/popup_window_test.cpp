// A box popup over a real window under a window manager, with real pointer input: it shows beside its box
// without taking the focus from the window, relights its dot for each new text, holds while the pointer is
// over it, starts its time again when the pointer leaves, then fades out and is gone; closing the box's
// window takes a following popup with it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "ui/windows/bubbles/PopupComponent.h"

#include <memory>

namespace popup_window_tests {
namespace {

namespace gh = plix_gui_harness;

struct BoxWindow : juce::Component {
    BoxWindow()
    {
        box.setBounds(150, 120, 60, 20);
        addAndMakeVisible(box);
        setBounds(200, 200, 400, 300);
        setWantsKeyboardFocus(true);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    juce::Component box;
};

class GuiPopup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        window = std::make_unique<BoxWindow>();
        ASSERT_TRUE(gh::showAndWait(*window, true));
        gh::moveTo({20, 20});
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        delete popup.getComponent();
        window.reset();
        gh::settle();
    }
    std::unique_ptr<BoxWindow> window;
    juce::Component::SafePointer<PopupComponent> popup;
    static gh::Session *session_;
};
gh::Session *GuiPopup::session_ = nullptr;

TEST_F(GuiPopup, ShowsBesideItsBoxHoldsUnderThePointerAndFadesOutAfterItLeaves)
{
    const auto active = gh::activeWindow();
    ASSERT_NE(active, 0ul);
    popup = new PopupComponent(&window->box);
    popup->show("first");
    auto *dot = popup->getActivityIndicator();
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isLit()) << "lit by the text, until its timer runs";
    ASSERT_TRUE(popup->isOnDesktop());
    ASSERT_TRUE(gh::waitUntilPlaced(*popup));
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_EQ(gh::activeWindow(), active) << "the popup took the focus";
    EXPECT_TRUE(popup->isVisible());
    // Beside the box, its arrow's tip a pixel off it (the bounds add the outer spacing of 3).
    const auto box = window->box.getScreenBounds();
    EXPECT_FALSE(popup->getBounds().contains(box.getCentre()));
    EXPECT_TRUE(popup->getBounds().intersects(box.expanded(2)));
    ASSERT_TRUE(gh::waitFor([dot] { return !dot->isLit(); }));
    popup->show("second");
    EXPECT_TRUE(dot->isLit());
    EXPECT_TRUE(popup->isTimerRunning());

    gh::moveTo(gh::centreOf(*popup));
    ASSERT_TRUE(gh::waitFor([this] { return popup != nullptr && popup->isMouseOverBubble(); }));
    EXPECT_FALSE(popup->isTimerRunning()) << "no time runs out under the pointer";
    gh::moveTo({20, 20});
    ASSERT_TRUE(gh::waitFor([this] { return popup != nullptr && !popup->isMouseOverBubble(); }));
    EXPECT_TRUE(popup->isTimerRunning());
    EXPECT_EQ(popup->getTimerInterval(), PopupComponent::durationMs);
    ASSERT_TRUE(gh::waitFor([this] { return popup == nullptr; }, 5000));
}

TEST_F(GuiPopup, ClosingTheBoxsWindowTakesTheFollowingPopupWithIt)
{
    popup = new PopupComponent(&window->box);
    popup->show("text");
    ASSERT_TRUE(gh::waitUntilPlaced(*popup));
    window.reset();
    EXPECT_EQ(popup.getComponent(), nullptr);
}

} // namespace
} // namespace popup_window_tests
