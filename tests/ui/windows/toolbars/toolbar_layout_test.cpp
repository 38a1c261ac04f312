// The rules of patcher window toolbars without a screen: where a dynamic toolbar sits on each edge showing
// and hidden, where the mouse reveals it, its pin, captions, the item ids and sizes a definition gives, the
// caption text, and the timed behaviour (reveal and hide, caption delay, press-and-hold) on a test clock.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/toolbars/PatcherToolbarLayout.h"
#include "ui/windows/toolbars/ToolbarTiming.h"

namespace toolbar_layout_tests {
namespace {

using R = juce::Rectangle<int>;
namespace L = toolbar_layout;
namespace T = toolbar_timing;

TEST(ToolbarLayout, DynamicBoundsOnEachEdgeShowingAndHidden)
{
    const R area{10, 20, 400, 300};
    const struct {
        int position;
        bool showing;
        int topHide;
        R expected;
    } cases[] = {
        {L::bottom, true, 0, {10, 286, 400, 34}},
        {L::bottom, false, 0, {10, 320, 400, 34}},
        {L::top, true, 0, {10, 20, 400, 34}},
        {L::top, false, 0, {10, -14, 400, 34}},
        {L::top, false, 25, {10, -39, 400, 34}},  // the format palette hides with it
        {L::top, true, 25, {10, 20, 400, 34}},
        {L::left, true, 0, {10, 20, 34, 300}},
        {L::left, false, 0, {-24, 20, 34, 300}},
        {L::right, true, 0, {376, 20, 34, 300}},
        {L::right, false, 0, {410, 20, 34, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(L::dynamicBounds(c.position, area, 34, c.showing, c.topHide), c.expected)
            << "position " << c.position << " showing " << c.showing;
}

TEST(ToolbarLayout, ActivationAreaGrowsByTheMarginAndStaysNearTheFrame)
{
    const R area{0, 0, 400, 300};
    // A hidden bottom toolbar lies below the area: only the margin above its place reaches into the frame.
    const auto hiddenBottom = L::dynamicBounds(L::bottom, area, 34, false, 0);
    EXPECT_EQ(L::activationArea(L::bottom, hiddenBottom, area, false, 0, 0), R(-4, 296, 408, 8));
    // A hidden top toolbar: its margin, stretched down by the bars that hide with it.
    const auto hiddenTop = L::dynamicBounds(L::top, area, 34, false, 0);
    EXPECT_EQ(L::activationArea(L::top, hiddenTop, area, false, 30, 0), R(-4, -4, 408, 8));
    // Inside a frame whose top bars push the patcher down, the stretch reaches over the bars that hide with it.
    const R lower{0, 50, 400, 250};
    EXPECT_EQ(L::activationArea(L::top, L::dynamicBounds(L::top, lower, 34, false, 20), lower, false, 30, 20),
              R(-4, 46, 408, 8));
    // Showing, the top toolbar keeps the mouse over every top bar below it.
    const auto shownTop = L::dynamicBounds(L::top, area, 34, true, 0);
    EXPECT_EQ(L::activationArea(L::top, shownTop, area, true, 30, 0), R(-4, -4, 408, 42 + 30));
    const auto hiddenLeft = L::dynamicBounds(L::left, area, 34, false, 0);
    EXPECT_EQ(L::activationArea(L::left, hiddenLeft, area, false, 0, 0), R(-4, -4, 8, 308));
    const auto hiddenRight = L::dynamicBounds(L::right, area, 34, false, 0);
    EXPECT_EQ(L::activationArea(L::right, hiddenRight, area, false, 0, 0), R(396, -4, 8, 308));
}

TEST(ToolbarLayout, PinSitsOnTheEdgeFacingThePatcherAndPointsAway)
{
    const struct {
        int position;
        R bounds;
        juce::Point<float> tip;
    } cases[] = {
        {L::bottom, {93, 0, 14, 7}, {100, 7}},
        {L::top, {93, 27, 14, 7}, {100, 27}},
        {L::left, {27, 93, 7, 14}, {27, 100}},
        {L::right, {0, 93, 7, 14}, {7, 100}},
    };
    for (const auto &c : cases) {
        const bool horizontal = L::isHorizontal(c.position);
        const auto b = L::pinBounds(c.position, horizontal ? 200 : 34, horizontal ? 34 : 200, 93);
        EXPECT_EQ(b, c.bounds) << c.position;
        const auto path = L::pinTriangle(c.position, b.toFloat());
        EXPECT_EQ(path.getBounds(), b.toFloat()) << c.position;
        // Just inside the tip lies in the triangle; the two corners of the bounds beside the tip do not.
        const auto f = b.toFloat();
        EXPECT_TRUE(path.contains(c.tip + (f.getCentre() - c.tip) * 0.2f)) << c.position;
        for (auto corner : {f.getTopLeft(), f.getTopRight(), f.getBottomLeft(), f.getBottomRight()})
            if (corner.getDistanceFrom(c.tip) < juce::jmax(f.getWidth(), f.getHeight()) * 0.6f &&
                corner.getDistanceFrom(c.tip) > 0.1f) {
                EXPECT_FALSE(path.contains(corner + (f.getCentre() - corner) * 0.1f)) << c.position;
            }
    }
}

TEST(ToolbarLayout, PinGoesBetweenIconsNearestTheMiddle)
{
    const struct {
        L::CentreKind kind;
        int start, end, expected;
    } cases[] = {
        {L::CentreKind::none, 0, 0, 100},
        {L::CentreKind::flexibleSpacer, 60, 140, 100},
        {L::CentreKind::fixedSpacer, 90, 120, 105},
        {L::CentreKind::item, 95, 124, 95},   // the start is nearer
        {L::CentreKind::item, 80, 109, 109},  // the end is nearer
        {L::CentreKind::item, 90, 110, 110},  // as near: the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(L::midpointBetweenIcons(100, c.kind, c.start, c.end), c.expected);
}

TEST(ToolbarLayout, CaptionsSitBesideTheirAnchorAndStayInTheWindow)
{
    const R clip{0, 0, 800, 600};
    const R anchor{300, 500, 29, 34};
    EXPECT_EQ(L::captionBounds(L::bottom, 60, anchor, clip), R(284, 474, 60, 26));
    EXPECT_EQ(L::captionBounds(L::top, 60, anchor.withY(0), clip), R(284, 34, 60, 26));
    EXPECT_EQ(L::captionBounds(L::left, 60, R(0, 200, 34, 29), clip), R(34, 201, 60, 26));
    EXPECT_EQ(L::captionBounds(L::right, 60, R(766, 200, 34, 29), clip), R(706, 201, 60, 26));
    // The first item of a bottom toolbar: the caption is moved right to stay inside.
    EXPECT_EQ(L::captionBounds(L::bottom, 120, R(0, 566, 34, 34), clip), R(0, 540, 120, 26));
    // At the right end, pulled back left.
    EXPECT_EQ(L::captionBounds(L::bottom, 120, R(766, 566, 34, 34), clip), R(680, 540, 120, 26));
    // A new text keeps the edge next to a side toolbar, else the centre.
    const R old{100, 50, 60, 26};
    EXPECT_EQ(L::captionResized(L::left, old, 80), R(100, 50, 80, 26));
    EXPECT_EQ(L::captionResized(L::right, old, 80), R(80, 50, 80, 26));
    EXPECT_EQ(L::captionResized(L::bottom, old, 80), R(90, 50, 80, 26));
}

TEST(ToolbarLayout, ItemIdsOfADefinition)
{
    const juce::StringArray vertical{"a", "--", "b"};
    EXPECT_EQ(L::defaultItemSet(vertical, true), juce::Array<int>({-101, 1, -3, 3, -101}));
    EXPECT_EQ(L::defaultItemSet(vertical, false), juce::Array<int>({1, -3, 3}));
    EXPECT_TRUE(L::defaultItemSet({}, true).isEmpty());
    const juce::StringArray mixed{"lock", "-", "zoom", " ", "-", ":", "grid", "--"};
    EXPECT_EQ(L::defaultItemSet(mixed, false), juce::Array<int>({1, -1, 3, -2, -1, -100, 7, -3}));
    EXPECT_EQ(L::allItemIds(mixed, false), juce::Array<int>({1, 3, 7, -1, -2, -3, -100}));
    EXPECT_EQ(L::allItemIds(mixed, true), juce::Array<int>({1, 3, 7, -1, -2, -3, -100, -101}));
}

TEST(ToolbarLayout, ItemAndSpacerSizes)
{
    EXPECT_EQ(L::buttonItemSizes(1), (L::ItemSizes{34, 27, 37}));
    EXPECT_EQ(L::buttonItemSizes(2), (L::ItemSizes{29, 27, 37}));
    EXPECT_EQ(L::controlItemSizes(0, 0), (L::ItemSizes{100, 100, 100}));
    EXPECT_EQ(L::controlItemSizes(60, 50), (L::ItemSizes{60, 50, 60}));
    // A quarter of the thickness, halves to even: 8.5 gives 8, 10.5 gives 10, 9.5 gives 10.
    EXPECT_EQ(L::spacerSizes(34, false), (L::ItemSizes{8, 4, 8}));
    EXPECT_EQ(L::spacerSizes(42, false), (L::ItemSizes{10, 4, 10}));
    EXPECT_EQ(L::spacerSizes(38, false), (L::ItemSizes{10, 4, 10}));
    EXPECT_EQ(L::spacerSizes(12, false), (L::ItemSizes{3, 3, 3}));
    EXPECT_EQ(L::spacerSizes(34, true), (L::ItemSizes{17, 4, 17}));
}

TEST(ToolbarLayout, CaptionTextAndItsKey)
{
    const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
    EXPECT_EQ(L::captionText("Unlock", "Lock", "Edit Mode", true, {}), "Unlock");
    EXPECT_EQ(L::captionText("Unlock", "Lock", "Edit Mode", false, {}), "Lock");
    EXPECT_EQ(L::captionText("", "Lock", "Edit Mode", true, {}), "Lock");
    EXPECT_EQ(L::captionText("", "", "Edit Mode", false, "E"), "Edit Mode  (" + thin + "E" + thin + ")");
    EXPECT_EQ(L::captionText("", "", "", false, "E"), "");
}

TEST(ToolbarLayout, EditMenuOpensAwayFromTheEdge)
{
    const R t{100, 500, 400, 34};
    EXPECT_EQ(L::editMenuAnchor(L::bottom, {150, 510}, t), R(150, 500, 1, 1));
    EXPECT_EQ(L::editMenuAnchor(L::top, {150, 510}, t.withY(0)), R(150, 34, 1, 1));
    EXPECT_EQ(L::editMenuAnchor(L::left, {10, 80}, R(0, 0, 34, 300)), R(34, 80, 50, 1));
    EXPECT_EQ(L::editMenuAnchor(L::right, {10, 80}, R(366, 0, 34, 300)), R(364, 80, 0, 0));
}

TEST(ToolbarTiming, RevealAndHideFollowTheMouse)
{
    using A = T::RevealAction;
    // pinned, window animating, toolbar animating, in area, showing, left button, timer running, focus
    const struct {
        T::RevealInput in;
        A expected;
    } cases[] = {
        {{false, false, false, true, false, false, false, false}, A::startReveal},
        {{false, false, false, true, false, true, false, false}, A::none},   // not while dragging
        {{false, false, false, true, false, false, true, false}, A::none},   // a timer runs already
        {{false, false, false, true, true, false, true, false}, A::cancelTimer},
        {{false, false, false, true, true, false, false, false}, A::none},
        {{false, false, false, false, true, false, false, false}, A::startHide},
        {{false, false, false, false, true, false, false, true}, A::none},   // focus in the toolbar or a top bar
        {{false, false, false, false, true, false, true, false}, A::none},
        {{false, false, false, false, false, false, false, false}, A::none},
        {{true, false, false, true, false, false, false, false}, A::none},   // pinned
        {{false, true, false, true, false, false, false, false}, A::none},   // the window animates
        {{false, false, true, false, true, false, false, false}, A::none},   // the toolbar slides
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(T::revealActionForMouse(cases[i].in), cases[i].expected) << "case " << i;
    EXPECT_EQ(T::revealDelayMs, 150);
    EXPECT_EQ(T::hideDelayMs, 400);
    EXPECT_EQ(T::slideMs, 250);
}

TEST(ToolbarTiming, CaptionShowsAtOnceRightAfterAnotherItem)
{
    EXPECT_EQ(T::captionDelay(10000, -1), 500);     // never left an item
    EXPECT_EQ(T::captionDelay(10000, 9800), 0);     // 200 ms ago
    EXPECT_EQ(T::captionDelay(10000, 9751), 0);
    EXPECT_EQ(T::captionDelay(10000, 9750), 500);   // 250 ms ago is too long
    EXPECT_EQ(T::captionDelay(10000, 2000), 500);
}

TEST(ToolbarTiming, PressAndHoldOnATestClock)
{
    double now = 1000;
    toolbarclock_set([&now] { return now; });
    EXPECT_EQ(toolbarclock_now(), 1000);

    T::PressAndHold hold;
    hold.press(toolbarclock_now(), false, true);
    now += 599;
    EXPECT_FALSE(hold.fireIfDue(toolbarclock_now()));
    now += 1;
    EXPECT_TRUE(hold.fireIfDue(toolbarclock_now())) << "600 ms after the press the menu opens";
    EXPECT_FALSE(hold.fireIfDue(toolbarclock_now() + 1000)) << "once";
    EXPECT_FALSE(hold.release()) << "the release after the hold is no click";

    hold.press(toolbarclock_now(), false, true);
    now += 300;
    EXPECT_TRUE(hold.release()) << "a short press clicks";
    now += 300;
    EXPECT_FALSE(hold.fireIfDue(toolbarclock_now())) << "released: no menu";

    hold.press(toolbarclock_now(), false, true);
    hold.dragOut();
    now += 600;
    EXPECT_FALSE(hold.fireIfDue(toolbarclock_now())) << "dragged out: no menu";
    EXPECT_FALSE(hold.release()) << "the hold's time passed: no click either";

    hold.press(toolbarclock_now(), false, false);
    EXPECT_FALSE(hold.isArmed()) << "a disabled item does not arm";
    hold.press(toolbarclock_now(), true, true);
    EXPECT_FALSE(hold.isArmed()) << "a popup-menu click does not arm";

    toolbarclock_set({});
    EXPECT_NE(toolbarclock_now(), now);
}

} // namespace
} // namespace toolbar_layout_tests
