// The layout bubble the window layer gives the canvas's sizing listener: a message bubble on the desktop that
// takes no clicks and no keys, shows the numbers beside a screen rectangle (a newline as a space) and goes at
// once when handed back, its fade-out time being 0.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

namespace layout_bubble_tests {
namespace {

TEST(LayoutBubble, TheSeamMakesAClickThroughBubbleThatShowsTheNumbersAndGoesAtOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component *made = g_patcherview_layoutbubbleseams.make();
    ASSERT_NE(made, nullptr) << "the window layer fills the seam at start-up";
    auto *bubble = dynamic_cast<MyBubbleMessageComponent *>(made);
    ASSERT_NE(bubble, nullptr);
    juce::Component::SafePointer<juce::Component> weak;
    weak = made;
    EXPECT_TRUE(made->isOnDesktop());
    bool intercepts = true, children = true;
    made->getInterceptsMouseClicks(intercepts, children);
    EXPECT_FALSE(intercepts);
    EXPECT_FALSE(children);
    EXPECT_FALSE(made->getWantsKeyboardFocus());

    g_patcherview_layoutbubbleseams.show(made, 200, 150, 80, 40, "gain\n\xce\x94x: 3 \xce\x94y: 0, x: 10 y: 20");
    EXPECT_EQ(bubble->getText(), juce::String::fromUTF8("gain \xce\x94x: 3 \xce\x94y: 0, x: 10 y: 20"));
    EXPECT_TRUE(made->isVisible());
    // Beside the rectangle, not over it.
    EXPECT_FALSE(made->getBounds().contains(juce::Rectangle<int>(200, 150, 80, 40).getCentre()));

    g_patcherview_layoutbubbleseams.fadeoutanddelete(made);
    EXPECT_EQ(weak.getComponent(), nullptr) << "no fade-out time: deleted at once";
}

} // namespace
} // namespace layout_bubble_tests
