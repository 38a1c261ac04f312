// Where a popup holder goes, as tables: the side of its button each toolbar gives, inside and outside the
// toolbar; narrow popups centred on the button and wide ones reaching past it; the arrow's share; keeping on
// screen at each of the four edges (and leaving alone what still touches it); the border, the strips it grows
// from, the offsets a follower keeps; and a border made thinner keeping the canvas in its place.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "ui/windows/popupholder/JPopupHolderComponent.h"
#include "ui/windows/popupholder/PopupPlacement.h"
#include "ui/windows/popupholder/WindowFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace popup_placement_tests {
namespace {

namespace pp = PopupPlacement;
using R = juce::Rectangle<int>;
using P = juce::Point<int>;

// For the four toolbars, turning inside into outside puts the popup on the opposite side. Below
// the button y is 70 + 3 = 73, above it 50 - 3 - 20 = 27. The tip ignores the offset and stays in
// the middle of the button edge facing the popup. Bar 7 is none of the four and gives the
// right-hand side either way.
TEST(PopupPlacement, EachToolbarPutsThePopupOnItsSideOfTheButton)
{
    // A 30 x 20 popup, narrower than twice the 20-pixel button: centred on it, 3 pixels off.
    const R button(100, 50, 20, 20);
    struct Case {
        int bar;
        bool inside;
        R bounds;
        P tip;
        int side;
    } cases[] = {
        {pp::barBottom, false, {95, 73, 30, 20}, {110, 70}, pp::arrowTop},
        {pp::barBottom, true, {95, 27, 30, 20}, {110, 50}, pp::arrowBottom},
        {pp::barTop, false, {95, 27, 30, 20}, {110, 50}, pp::arrowBottom},
        {pp::barTop, true, {95, 73, 30, 20}, {110, 70}, pp::arrowTop},
        {pp::barLeft, false, {67, 50, 30, 20}, {100, 60}, pp::arrowRight},
        {pp::barLeft, true, {123, 50, 30, 20}, {120, 60}, pp::arrowLeft},
        {pp::barRight, false, {123, 50, 30, 20}, {120, 60}, pp::arrowLeft},
        {pp::barRight, true, {67, 50, 30, 20}, {100, 60}, pp::arrowRight},
        {7, false, {123, 50, 30, 20}, {120, 60}, pp::arrowLeft},
        {7, true, {123, 50, 30, 20}, {120, 60}, pp::arrowLeft},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.bar << " inside " << c.inside);
        pp::NearButton f;
        f.owner = {0, 0, 800, 600};
        f.button = button;
        f.barPosition = c.bar;
        f.insideToolbar = c.inside;
        f.width = 30;
        f.height = 20;
        f.toolbarOffset = 3;
        const pp::Placed p = pp::placeNearButton(f);
        EXPECT_EQ(p.bounds, c.bounds);
        EXPECT_EQ(p.tip, c.tip);
        EXPECT_EQ(p.arrowSide, c.side);
    }
}

// Below twice the button's width, 40 here, x is 110 - 39 / 2 = 91 in whole numbers. A wider popup
// starts centred on the owner and is shifted until it passes both button edges by 15: at width 300
// the centred 250 becomes 100 - 15 = 85, or 720 + 15 - 300 = 435. At width 100 it spans 350 to
// 450, already past 375 and 425, and stays.
TEST(PopupPlacement, AWidePopupIsCentredOnTheOwnerButReaches15PixelsPastTheButton)
{
    struct Case {
        const char *what;
        R button;
        int width;
        int x;
    } cases[] = {
        {"narrow: centred on the button", {100, 50, 20, 20}, 39, 91},
        {"wide, button left of centre: starts 15 before it", {100, 50, 20, 20}, 300, 85},
        {"wide, button right: ends 15 past it", {700, 50, 20, 20}, 300, 435},
        {"wide, button in the middle: centred on the owner", {390, 50, 20, 20}, 100, 350},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pp::NearButton f;
        f.owner = {0, 0, 800, 600};
        f.button = c.button;
        f.barPosition = pp::barTop;
        f.insideToolbar = true;
        f.width = c.width;
        f.height = 20;
        const pp::Placed p = pp::placeNearButton(f);
        EXPECT_EQ(p.bounds.getX(), c.x);
        EXPECT_EQ(p.bounds.getY(), 70);
        EXPECT_LE(p.bounds.getX(), c.button.getX());
        EXPECT_GE(p.bounds.getRight(), c.button.getRight());
    }
}

TEST(PopupPlacement, TheArrowTakesItsDepthOnTheSideItPointsFrom)
{
    // Below a top-toolbar button: 2 x 16 wider for the choice across, then narrow again and moved by 16; the
    // height keeps both arrow depths.
    pp::NearButton f;
    f.owner = {0, 0, 800, 600};
    f.button = {100, 50, 20, 20};
    f.barPosition = pp::barTop;
    f.insideToolbar = true;
    f.width = 30;
    f.height = 20;
    f.drawArrow = true;
    const pp::Placed below = pp::placeNearButton(f);
    // The added 32 makes the width 62, over the narrow limit of 40, so the rule for wide popups
    // applies: x is 100 - 15 = 85, then 85 + 16 = 101. Without the arrow, the same popup would be
    // centred at 95.
    EXPECT_EQ(below.bounds, R(101, 70, 30, 52));
    EXPECT_EQ(below.tip, P(110, 70));
    EXPECT_EQ(below.arrowSide, pp::arrowTop);
    // Beside a left-toolbar button the width keeps them instead.
    f.barPosition = pp::barLeft;
    const pp::Placed right = pp::placeNearButton(f);
    EXPECT_EQ(right.bounds.getWidth(), 62);
    EXPECT_EQ(right.bounds.getHeight(), 20);
    EXPECT_EQ(right.bounds.getX(), 120);
    EXPECT_EQ(right.arrowSide, pp::arrowLeft);
}

// A popup that is moved goes just far enough to be whole again: from x 990 to 1000 - 200 = 800. If
// it then covers its button, it steps aside with a 5-pixel gap, to the right if it fits: 70 + 5 =
// 75. Beside the button at 850 it would end at 870 + 5 + 200 = 1075, off the screen, so it goes
// left: 850 - 5 - 200 = 645.
TEST(PopupPlacement, KeepsOnScreenAtEachEdgeAndLeavesAloneWhatStillTouchesIt)
{
    const R screen(0, 0, 1000, 800);
    struct Case {
        const char *what;
        R bounds, button, expected;
    } cases[] = {
        {"partly off, its inner part still on: left alone", {900, 100, 200, 100}, {}, {900, 100, 200, 100}},
        {"off the right edge", {990, 100, 200, 100}, {}, {800, 100, 200, 100}},
        {"off the left edge", {-190, 100, 200, 100}, {}, {0, 100, 200, 100}},
        {"off the top edge", {100, -95, 200, 100}, {}, {100, 0, 200, 100}},
        {"off the bottom edge", {100, 790, 200, 100}, {}, {100, 700, 200, 100}},
        {"off a corner", {-500, 900, 200, 100}, {}, {0, 700, 200, 100}},
        {"moved over its button, no room right: left of it", {990, 100, 200, 100}, {850, 120, 20, 20},
         {645, 100, 200, 100}},
        {"moved over its button, room right: right of it", {-190, 100, 200, 100}, {50, 120, 20, 20},
         {75, 100, 200, 100}},
        {"a popup too small to keep an inner part is always kept whole", {-5, 10, 30, 30}, {}, {0, 10, 30, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pp::keepOnScreen(c.bounds, screen, c.button), c.expected);
    }
}

TEST(PopupPlacement, BorderEnclosingRectanglesAndGrowStrips)
{
    // The thickness is rounded to whole pixels, 1.6 to 2 and 0.4 to 0, and the arrow's depth is
    // added on its own side alone. BorderSize takes top, left, bottom, right.
    EXPECT_EQ(pp::borderSize(3.0f, false, pp::arrowTop, 16), juce::BorderSize<int>(3));
    EXPECT_EQ(pp::borderSize(1.6f, true, pp::arrowTop, 16), juce::BorderSize<int>(18, 2, 2, 2));
    EXPECT_EQ(pp::borderSize(0.4f, true, pp::arrowRight, 10), juce::BorderSize<int>(0, 0, 0, 10));
    EXPECT_EQ(pp::borderSize(1.0f, true, pp::arrowLeft, 16), juce::BorderSize<int>(1, 17, 1, 1));
    EXPECT_EQ(pp::borderSize(1.0f, true, pp::arrowBottom, 16), juce::BorderSize<int>(1, 1, 17, 1));

    // Left and top round down, right and bottom round up, so the fractional rectangle is covered:
    // 1.5 to 11.5 becomes 1 to 12, a width of 11. Rounding the width by itself would fail for -1.5
    // to -0.5, which needs two pixels.
    EXPECT_EQ(pp::enclosing(1.5, 2.5, 10, 10), R(1, 2, 11, 11));
    EXPECT_EQ(pp::enclosing(-1.5, 0, 1, 1), R(-2, 0, 2, 1));
    EXPECT_EQ(pp::enclosing(std::numeric_limits<double>::quiet_NaN(), 0, 5, 5), R(0, 0, 0, 5));
    const R huge = pp::enclosing(0, 0, 1e12, 10);
    // Converting 1e12 straight to int is undefined in C++, so the edge has to be limited before
    // the conversion.
    EXPECT_EQ(huge.getRight(), std::numeric_limits<int>::max()) << "held in the 32-bit range";

    const R b(10, 20, 100, 50);
    // Edges count left, top, right, bottom from 0, and the strip is the outermost pixel line
    // inside the popup: the right one is at 10 + 100 - 1 = 109. For 9, which is no edge, the whole
    // popup comes back.
    EXPECT_EQ(pp::growStrip(b, 0), R(10, 20, 1, 50));
    EXPECT_EQ(pp::growStrip(b, 1), R(10, 20, 100, 1));
    EXPECT_EQ(pp::growStrip(b, 2), R(109, 20, 1, 50));
    EXPECT_EQ(pp::growStrip(b, 3), R(10, 69, 100, 1));
    EXPECT_EQ(pp::growStrip(b, 9), b);
}

TEST(PopupPlacement, TheBorderPathPointsItsArrowAtTheTip)
{
    const R body(16, 20, 100, 60);
    const juce::Path top = pp::borderPath(body, 10.0f, true, {50, 0}, pp::arrowTop, 16);
    // The body starts at y 20, so a point at y 4 can be inside the path only through the arrow,
    // which is there at x 50 and not at x 90.
    EXPECT_TRUE(top.contains(50.0f, 4.0f)) << "the arrow reaches towards the tip";
    EXPECT_FALSE(top.contains(90.0f, 4.0f)) << "nothing else above the body";
    EXPECT_TRUE(top.contains(60.0f, 50.0f));
    // The rounding is centred on (26, 30); this point is about 12.7 away, outside the radius of
    // 10.
    EXPECT_FALSE(top.contains(17.0f, 21.0f)) << "the corner is rounded";
    const juce::Path plain = pp::borderPath(body, 0.0f, false, {50, 0}, pp::arrowTop, 16);
    EXPECT_FALSE(plain.contains(50.0f, 4.0f));
    EXPECT_TRUE(plain.contains(17.0f, 21.0f));
    EXPECT_TRUE(pp::borderPath({0, 0, 1, 50}, 0.0f, false, {}, 0, 16).isEmpty());
}

TEST(PopupPlacement, AFollowerKeepsItsOffsetsFromTheEdgesItFollows)
{
    const R popup(300, 200, 50, 50), target(100, 50, 400, 300), moved(150, 80, 420, 300);
    struct Case {
        int edges;
        P expected;
    } cases[] = {
        {WindowFollower::left | WindowFollower::top, {350, 230}},
        {WindowFollower::right | WindowFollower::bottom, {370, 230}},
        {WindowFollower::left, {350, 200}},   // no vertical edge: it stays at its own height
        {0, {300, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edges);
        const P offset = WindowFollower::measureOffset(popup, target, c.edges);
        // followingPosition isn't given the popup, so on an axis with no followed edge the offset
        // must carry the popup's own coordinate; with edges 0 it is the whole position. Following
        // right, the popup stays 200 short of that edge: 570 - 200 = 370.
        EXPECT_EQ(WindowFollower::followingPosition(target, c.edges, offset), popup.getPosition());
        EXPECT_EQ(WindowFollower::followingPosition(moved, c.edges, offset), c.expected);
    }
}

TEST(PopupHolderComponent, AThinnerBorderKeepsTheCanvasInPlace)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The GUI library started as the application starts it: started otherwise first in a process, it leaves
    // the windows of later suites unable to show.
    plix_gui_harness::Session session;
    juce::Component canvas;
    canvas.setBounds(200, 100, 120, 80);
    JPopupHolderComponent holder(nullptr);
    holder.setPatcherComponent(&canvas);
    // The holder wraps its default frame of 3 round the canvas, 120 + 2 x 3 = 126 wide, and
    // becomes its parent. The canvas's bounds are relative from then on: 197 + 3 is still 200.
    EXPECT_EQ(holder.getBounds(), R(197, 97, 126, 86));
    EXPECT_EQ(canvas.getBounds(), R(3, 3, 120, 80));
    holder.setBorderThickness(0.0f);
    EXPECT_EQ(holder.getBounds(), R(200, 100, 120, 80)) << "3 right and down, 6 smaller";
    EXPECT_EQ(canvas.getBounds(), R(0, 0, 120, 80));
    holder.setPatcherComponent(nullptr);
    EXPECT_EQ(canvas.getParentComponent(), nullptr);
}

} // namespace
} // namespace popup_placement_tests
