// Speech-bubble placement as tables: the content size with margins and minimum width, the side a bubble takes
// beside a whole target (the side with the most room, ties to the later side), the side it takes beside a spot
// (screen edges and bias override the spot's side), centre mode; then the bubble component itself: its bounds
// around the arrow's tip, and the tip's distance from the target.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/bubbles/BubblePlacement.h"
#include "ui/windows/bubbles/MyBubbleComponent.h"

#include <cmath>

namespace bubble_placement_tests {
namespace {

using R = juce::Rectangle<int>;
using P = juce::Point<int>;

TEST(BubbleContentSize, MarginsComeFirstAndTheMinimumWidthAppliesToTheSum)
{
    struct Row {
        P content;
        int h, v, minimum;
        P expected;
    } rows[] = {
        {{40, 13}, 7, 7, 90, {90, 20}},   // 47 is raised to the minimum
        {{40, 13}, 7, 7, 0, {47, 20}},    // no minimum
        {{100, 13}, 7, 7, 90, {107, 20}}, // already wider than the minimum
        {{40, 13}, 16, 16, 56, {56, 29}}, // exactly the minimum
    };
    for (const auto &r : rows)
        EXPECT_EQ(bubble_contentsize(r.content, r.h, r.v, r.minimum), r.expected) << r.content.toString();
}

TEST(BubblePlaceAtRect, TheSideWithTheMostRoomTiesGoingToTheLaterSide)
{
    const R display(0, 0, 1000, 800);
    const P size(100, 30);
    struct Row {
        const char *what;
        R display, target;
        int extra;
        P tip;
        R content;
    } rows[] = {
        // left 900 beats right 50, above 390, below 390: the tip sits the gap (10) left of the target
        {"left", display, {900, 390, 50, 20}, 0, {890, 400}, {784, 385, 100, 30}},
        // left 20, right 930
        {"right", display, {20, 390, 50, 20}, 0, {80, 400}, {86, 385, 100, 30}},
        // left and right tie at 450 (no side wins outright), above 700 beats below 80
        {"above", display, {450, 700, 100, 20}, 0, {500, 690}, {450, 654, 100, 30}},
        // all four equal: below
        {"all equal", {0, 0, 300, 300}, {100, 100, 100, 100}, 0, {150, 210}, {100, 216, 100, 30}},
        // left equals above, both beat right and below: above is the later side
        {"left ties above", display, {500, 500, 400, 200}, 0, {700, 490}, {650, 454, 100, 30}},
        // the extra height lengthens the body: centred with it, placed above by it
        {"left with extra", display, {900, 390, 50, 20}, 10, {890, 400}, {784, 380, 100, 30}},
        {"above with extra", display, {450, 700, 100, 20}, 10, {500, 690}, {450, 644, 100, 30}},
    };
    for (const auto &r : rows) {
        const auto place = bubble_placeatrect(r.display, r.target, size, r.extra, 10);
        EXPECT_EQ(place.tip, r.tip) << r.what;
        EXPECT_EQ(place.content, r.content) << r.what;
    }
}

TEST(BubblePlaceAtPoint, ScreenEdgesAndBiasOverrideTheSpotsSide)
{
    const R display(0, 0, 1000, 800);
    const P size(100, 30);
    struct Row {
        const char *what;
        P spot;
        R target;
        int bias;
        P tip;
        R content;
    } rows[] = {
        // right of the spot's middle and below it: right and below
        {"below right", {520, 410}, {450, 390, 100, 40}, 0, {525, 415}, {535, 438, 100, 30}},
        // left of the middle with room: left; above the middle with room: above
        {"above left", {460, 395}, {450, 390, 100, 40}, 0, {455, 390}, {345, 352, 100, 30}},
        // bias 1 keeps it right of a spot left of the middle
        {"bias 1", {460, 420}, {450, 390, 100, 40}, 1, {465, 425}, {475, 438, 100, 30}},
        // near the right edge: left even with bias 1
        {"right edge", {950, 420}, {900, 390, 80, 40}, 1, {945, 425}, {835, 438, 100, 30}},
        // bias -1: left even though it leaves the screen
        {"bias -1", {10, 420}, {0, 390, 80, 40}, -1, {5, 425}, {-105, 438, 100, 30}},
        // no room above a spot high in the target: below
        {"no room above", {460, 15}, {450, 10, 100, 40}, 0, {455, 20}, {345, 58, 100, 30}},
        // too near the bottom: above, whatever the spot's side
        {"bottom edge", {520, 780}, {450, 760, 100, 30}, 0, {525, 775}, {535, 722, 100, 30}},
    };
    for (const auto &r : rows) {
        const auto place = bubble_placeatpoint(display, r.spot, r.target, size, r.bias, false);
        EXPECT_EQ(place.tip, r.tip) << r.what;
        EXPECT_EQ(place.content, r.content) << r.what;
    }
}

TEST(BubblePlaceAtPoint, CentreModeCentresOnTheTargetAndGoesAboveOnlyWhenBelowLeavesTheScreen)
{
    const R display(0, 0, 1000, 800);
    auto below = bubble_placeatpoint(display, {470, 400}, {450, 390, 100, 40}, {60, 30}, 1, true);
    EXPECT_EQ(below.content, R(470, 438, 60, 30));
    EXPECT_EQ(below.tip, P(470, 400));
    auto above = bubble_placeatpoint(display, {470, 770}, {450, 740, 100, 40}, {60, 30}, -1, true);
    EXPECT_EQ(above.content, R(470, 702, 60, 30));
    EXPECT_EQ(above.tip, P(470, 740));
}

/* A bubble of a fixed content on a fixed display. */
class FixedBubble : public MyBubbleComponent {
public:
    P content{40, 13};
    void getContentSize(int &w, int &h) override
    {
        w = content.x;
        h = content.y;
    }
    void paintContent(juce::Graphics &g, int w, int h) override
    {
        g.setColour(juce::Colours::black);
        g.fillRect(0, 0, w, h);
    }

protected:
    R getDisplayAreaAt(P) const override { return {0, 0, 1000, 800}; }
};

class Bubble : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application): started otherwise
        // first in a process, it leaves the windows of later suites unable to show.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *Bubble::gui_ = nullptr;

TEST_F(Bubble, TheArrowTipOfABubbleLeftOfItsTargetIsTheGapFromTheTargetsLeftEdge)
{
    FixedBubble b;
    b.setShowArrow(true);
    const R target(900, 390, 50, 20);
    b.setPosition(target);
    // The body path's right end is the tip, in the bubble's own coordinates.
    const auto path = b.getBodyPath().getBounds();
    EXPECT_NEAR(b.getX() + path.getRight(), target.getX() - 10, 1.0);
    EXPECT_NEAR(b.getY() + path.getCentreY(), 400, 3.0);
    // The bounds are the path's grown by the outer spacing (3).
    EXPECT_EQ(b.getRight(), (int)std::lround(b.getX() + path.getRight()) + 3);
    EXPECT_TRUE(b.getBounds().contains(P(target.getX() - 11, 400)));
    EXPECT_FALSE(b.getBounds().intersects(target));
    // The content area is the margined content (40 + 16, 13 + 16) left of the tip.
    EXPECT_EQ(b.getContentArea().getWidth(), 56);
    EXPECT_EQ(b.getContentArea().getHeight(), 29);
    EXPECT_EQ(b.getX() + b.getContentArea().getRight(), target.getX() - 10 - 6);
}

TEST_F(Bubble, WithoutArrowTheBodyIsTheContentAndACircleWidensOnlyTheBounds)
{
    FixedBubble b;
    b.updatePathAndBounds(500, 300, R(100, 100, 56, 29));
    EXPECT_EQ(b.getBounds(), R(97, 97, 62, 35));
    EXPECT_EQ(b.getContentArea(), R(3, 3, 56, 29));
    b.setUseCircle(true, 20.0, 3.0, 0, true);
    b.updatePathAndBounds(200, 100, R(100, 100, 56, 29));
    // The circle around (200, 100) reaches x 220 and y 80.
    EXPECT_EQ(b.getBounds(), R(97, 77, 126, 55));
    EXPECT_EQ(b.getCircleColour(), juce::Colours::blue.withAlpha(0.3f));
    // Rectangle placement turns the circle off again.
    b.setPosition(R(900, 390, 50, 20));
    EXPECT_LT(b.getHeight(), 50);
}

TEST_F(Bubble, PaintsTheOutlineAroundTheContentAndNothingWhenTheBubbleIsHidden)
{
    FixedBubble b;
    b.setColours(juce::Colours::white, juce::Colours::white, juce::Colours::red);
    b.updatePathAndBounds(0, 0, R(100, 100, 56, 29));
    juce::Image image(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    {
        juce::Graphics g(image);
        b.paintEntireComponent(g, false);
    }
    const auto area = b.getContentArea();
    // The content (black) fills the content area; the outline's outer half (red) lies just outside it;
    // beyond the outer spacing nothing is drawn.
    EXPECT_EQ(image.getPixelAt(area.getX() + 1, area.getY() + 1).getBrightness(), 0.0f);
    const auto edge = image.getPixelAt(area.getX() - 1, area.getCentreY());
    EXPECT_GT(edge.getAlpha(), 0);
    EXPECT_GT(edge.getRed(), edge.getGreen());
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    b.setShowBubble(false);
    juce::Image none(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    {
        juce::Graphics g(none);
        b.paintEntireComponent(g, false);
    }
    EXPECT_EQ(none.getPixelAt(area.getX() + 1, area.getY() + 1).getAlpha(), 0);
}

} // namespace
} // namespace bubble_placement_tests
