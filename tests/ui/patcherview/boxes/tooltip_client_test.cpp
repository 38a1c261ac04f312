// Tooltip clients choosing their own delay and their tip's bounds, with the real pointer resting on them
// under openbox. The tooltip window's own delay is long, so a tip that shows early shows by the client's.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>
#include <optional>

namespace tooltip_client_tests {
namespace {

namespace gh = plix_gui_harness;

constexpr int kWindowDelay = 5000;

struct Client : juce::Component, juce::TooltipClient {
    juce::String getTooltip() override { return "the tip"; }
    int getDelayBeforeTipAppears() override { return delay; }
    void updateTooltipBounds(const juce::String &tip, juce::Point<int>, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override
    {
        ++boundsAsked;
        EXPECT_EQ(tip, "the tip");
        EXPECT_FALSE(parentArea.isEmpty());
        if (moveTo)
            bounds.setPosition(*moveTo);
    }
    int delay = 0, boundsAsked = 0;
    std::optional<juce::Point<int>> moveTo;
};

struct Window : juce::Component {
    Window()
    {
        setWantsKeyboardFocus(true);
        for (auto *c : {&left, &right})
            addAndMakeVisible(*c);
        left.setBounds(0, 0, 150, 100);
        right.setBounds(150, 0, 150, 100);
        setBounds(200, 200, 300, 100);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    Client left, right;
};

class GuiTooltipClients : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        gh::moveTo({5, 5});
        window_ = std::make_unique<Window>();
        ASSERT_TRUE(gh::showAndWait(*window_));
        tooltips_ = std::make_unique<juce::TooltipWindow>(nullptr, kWindowDelay);
    }
    void TearDown() override
    {
        tooltips_.reset();
        window_.reset();
        gh::settle();
    }
    bool tipShowing() const { return tooltips_->isVisible() && tooltips_->isOnDesktop(); }

    static gh::Session *session_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<juce::TooltipWindow> tooltips_;
};

gh::Session *GuiTooltipClients::session_ = nullptr;

TEST_F(GuiTooltipClients, AClientsOwnDelayReplacesTheWindowsAndZeroKeepsIt)
{
    window_->left.delay = 0;
    window_->right.delay = 100;

    // Resting on the client answering 0: the window's 5 s apply, so no tip for the second we look.
    gh::moveTo(gh::centreOf(window_->left));
    const auto restedAt = juce::Time::getMillisecondCounter();
    EXPECT_FALSE(gh::waitFor([&] { return tipShowing(); }, 1000));
    EXPECT_LT(juce::Time::getMillisecondCounter() - restedAt, (juce::uint32)kWindowDelay);

    // Then away (a tip just hidden would come back at once) and onto the one answering 100 ms.
    gh::moveTo({5, 5});
    gh::moveTo(gh::centreOf(window_->right));
    EXPECT_TRUE(gh::waitFor([&] { return tipShowing(); }, 3000));
    EXPECT_EQ(window_->right.boundsAsked, 1);
    EXPECT_EQ(window_->left.boundsAsked, 0);
}

TEST_F(GuiTooltipClients, AClientMayPlaceItsTip)
{
    window_->right.delay = 50;
    window_->right.moveTo = juce::Point<int>(600, 500);
    gh::moveTo(gh::centreOf(window_->right));
    ASSERT_TRUE(gh::waitFor([&] { return tipShowing(); }, 3000));
    EXPECT_EQ(tooltips_->getScreenPosition(), juce::Point<int>(600, 500));
}

} // namespace
} // namespace tooltip_client_tests
