// A patcher far bigger than its window, with real input: boxes out of view have no components, yet a box scrolled
// into view gets one and is drawn where its box stands, a real click on it selects it, and boxes selected out of
// view move with a real drag of a box in view and with the arrow keys, and show their selection once scrolled to;
// after a zoom, far boxes scrolled to with the wheel are drawn where a fresh layout at that zoom puts them; every
// selected box in view shows its four handles, and those scrolled to show theirs.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/move/canvaswindow_helper.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ComponentsInViewGui_tests {
namespace {

namespace gh = plix_gui_harness;

constexpr int kSide = 20;   // 400 boxes at a pitch of 150 x 100: a canvas of 3,000 x 2,000 in a window of 600 x 400
constexpr double kPitchX = 150, kPitchY = 100, kWidth = 60, kHeight = 24;

class GuiComponentsInView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        for (int i = 0; i < kSide * kSide; ++i) {
            t_uitestbox *b = uitestbox_new(patcher, 10 + kPitchX * (i % kSide), 10 + kPitchY * (i / kSide), kWidth,
                                           kHeight, 1, 1);
            ASSERT_NE(b, nullptr);
            b->paintcolour = t_jrgba{1, 0, 0, 1};
            boxes.push_back(b);
        }
        showCanvasInWindow(patcher, false, 600, 400, view, window);
    }
    void TearDown() override
    {
        if (window && view)
            window->removeChildComponent(&view->getCanvas());
        window.reset();
        view.reset();
        if (patcher)
            object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    t_uitestbox *at(int column, int row) const { return boxes[(size_t)(row * kSide + column)]; }
    static t_rect rectOf(t_uitestbox *b)
    {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        return r;
    }
    // The screen point of a canvas point.
    juce::Point<int> screen(double x, double y) const
    {
        int sx = 0, sy = 0;
        canvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    juce::Point<int> centreOnScreen(t_uitestbox *b) const
    {
        const t_rect r = rectOf(b);
        return screen(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Puts the canvas point at the view's top-left, lets the canvas drop what left the view, and waits until the
    // box far behind has lost its component.
    void scrollTo(double x, double y, t_uitestbox *gone)
    {
        const juce::Point<double> p(x, y);
        canvas().scrollViewportTo(&p, false);
        ASSERT_TRUE(gh::settle());
        ASSERT_TRUE(gh::waitFor([&] { return canvas().findBoxComponent(&gone->b) == nullptr; }))
            << "a box far out of view kept its component";
    }
    // Whether the screen shows the box's paint colour at its centre, and the canvas's own colour just outside it,
    // waiting for the window's next paint (it follows the display's refresh) with a deadline.
    ::testing::AssertionResult drawnAt(t_uitestbox *b) const
    {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "never looked";
        gh::waitFor([&] { return (bool)(last = shows(b)); });
        return last;
    }
    ::testing::AssertionResult shows(t_uitestbox *b) const
    {
        const t_rect r = rectOf(b);
        const auto inside = screen(r.x + r.width / 2, r.y + r.height / 2);
        const auto outside = screen(r.x + r.width / 2, r.y + r.height + 12);
        const juce::Image in = gh::grabScreen({inside.x, inside.y, 1, 1});
        const juce::Image out = gh::grabScreen({outside.x, outside.y, 1, 1});
        if (!in.isValid() || !out.isValid())
            return ::testing::AssertionFailure() << "the screen could not be read";
        if (!uitest_near(in, 0, 0, juce::Colours::red))
            return ::testing::AssertionFailure() << "inside the box the screen shows " << in.getPixelAt(0, 0).toString();
        if (uitest_near(out, 0, 0, juce::Colours::red))
            return ::testing::AssertionFailure() << "below the box the screen shows its colour too";
        return ::testing::AssertionSuccess();
    }
    void selectAll()
    {
        const juce::Rectangle<int> world(0, 0, PatcherComponent::worldSize, PatcherComponent::worldSize);
        canvas().selectWithin(true, true, &world, false);
        ASSERT_TRUE(gh::settle());
        ASSERT_EQ(canvas().getSelectedBoxes().getNumSelected(), kSide * kSide);
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    std::vector<t_uitestbox *> boxes;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
    int savedFade = 0;
};
gh::Session *GuiComponentsInView::session_ = nullptr;

TEST_F(GuiComponentsInView, ABoxScrolledIntoViewGetsItsComponentIsDrawnAndTakesAClick)
{
    t_uitestbox *home = at(0, 0), *far = at(15, 15);   // far at (2260, 1510)
    ASSERT_NE(canvas().findBoxComponent(&home->b), nullptr);
    EXPECT_TRUE(drawnAt(home));
    ASSERT_EQ(canvas().findBoxComponent(&far->b), nullptr);
    EXPECT_EQ(far->paints, 0);
    EXPECT_LT(canvas().getNumBoxComponents(), kSide * kSide / 4);

    scrollTo(2200, 1450, home);
    ASSERT_NE(canvas().findBoxComponent(&far->b), nullptr);
    EXPECT_TRUE(drawnAt(far));
    EXPECT_GT(far->paints, 0);
    EXPECT_LT(canvas().getNumBoxComponents(), kSide * kSide / 4);

    // The click lands on the box the view shows there: it alone is selected.
    gh::click(centreOnScreen(far));
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(canvas().getSelectedBoxes().getNumSelected(), 1);
    EXPECT_TRUE(canvas().getSelectedBoxes().containsObject(&far->b));
    // And back: the first box is made and drawn again.
    scrollTo(0, 0, far);
    ASSERT_NE(canvas().findBoxComponent(&home->b), nullptr);
    EXPECT_TRUE(drawnAt(home));
}

TEST_F(GuiComponentsInView, BoxesSelectedOutOfViewMoveWithARealDragAndTheArrowKeys)
{
    t_uitestbox *home = at(1, 1), *far = at(15, 15);
    std::vector<t_rect> before;
    for (auto *b : boxes)
        before.push_back(rectOf(b));
    selectAll();
    ASSERT_EQ(canvas().findBoxComponent(&far->b), nullptr);
    EXPECT_LT(canvas().getNumBoxComponents(), kSide * kSide / 4);

    // A real drag of a box in view moves every selected box, those without a component too.
    const auto from = centreOnScreen(home);
    gh::drag(from, from + juce::Point<int>(30, 20));
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(canvas().isGestureInProgress());
    EXPECT_EQ(canvas().findBoxComponent(&far->b), nullptr);
    EXPECT_LT(canvas().getNumBoxComponents(), kSide * kSide / 4);
    for (size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_EQ(rectOf(boxes[i]).x, before[i].x + 30) << i;
        ASSERT_EQ(rectOf(boxes[i]).y, before[i].y + 20) << i;
    }
    // The press gave the canvas the keys: an arrow moves them all a pixel more.
    ASSERT_TRUE(gh::waitFor([&] { return canvas().hasKeyboardFocus(true); })) << "the canvas lacks the keys";
    ASSERT_TRUE(gh::pressKey("Right"));
    ASSERT_TRUE(gh::settle());
    for (size_t i = 0; i < boxes.size(); ++i)
        ASSERT_EQ(rectOf(boxes[i]).x, before[i].x + 31) << i;
    EXPECT_EQ(canvas().findBoxComponent(&far->b), nullptr);

    // Scrolled to, the far box shows its selection where it was moved to.
    scrollTo(2200, 1450, home);
    auto *c = dynamic_cast<BoxComponent *>(canvas().findBoxComponent(&far->b));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(canvas().getBoxSizingComponents(c).size(), 4u);
    EXPECT_TRUE(drawnAt(far));
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), kSide * kSide);
}

// The boxes lying wholly in the shown area, with room for their handles.
std::vector<t_uitestbox *> boxesInView(const std::vector<t_uitestbox *> &boxes, juce::Rectangle<double> shown)
{
    std::vector<t_uitestbox *> in;
    for (auto *b : boxes) {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        if (shown.contains(juce::Rectangle<double>(r.x - 6, r.y - 6, r.width + 12, r.height + 12)))
            in.push_back(b);
    }
    return in;
}

TEST_F(GuiComponentsInView, EverySelectedBoxInViewShowsItsHandlesAndThoseScrolledToShowTheirs)
{
    // A handle's light square lies over the box's corner: just inside the corner the screen shows the box's red
    // (or its border) without a handle, a light colour with one.
    auto lit = [&](t_uitestbox *b) {
        const t_rect r = rectOf(b);
        const juce::Point<int> corners[] = {screen(r.x + 1, r.y + 1), screen(r.x + r.width - 2, r.y + 1),
                                            screen(r.x + r.width - 2, r.y + r.height - 2),
                                            screen(r.x + 1, r.y + r.height - 2)};
        int n = 0;
        for (const auto &p : corners) {
            const juce::Image px = gh::grabScreen({p.x, p.y, 1, 1});
            if (px.isValid() && px.getPixelAt(0, 0).getGreen() >= 150 && px.getPixelAt(0, 0).getBlue() >= 150)
                ++n;
        }
        return n;
    };
    auto allLit = [&](const std::vector<t_uitestbox *> &in) {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "never looked";
        gh::waitFor([&] {
            for (auto *b : in)
                if (const int n = lit(b); n != 4) {
                    last = ::testing::AssertionFailure() << "a box at " << rectOf(b).x << ", " << rectOf(b).y
                                                         << " shows " << n << " handles of 4";
                    return false;
                }
            last = ::testing::AssertionSuccess();
            return true;
        });
        return last;
    };
    const auto home = boxesInView(boxes, canvas().getVisibleCanvasRect());
    ASSERT_GE(home.size(), 6u);
    ASSERT_TRUE(drawnAt(home.front()));
    for (auto *b : home)
        ASSERT_EQ(lit(b), 0) << "a box not selected shows handles at " << rectOf(b).x << ", " << rectOf(b).y;

    selectAll();
    EXPECT_TRUE(allLit(home));

    // Scrolled to the middle of the patcher, the boxes that came into view show theirs.
    scrollTo(1210, 810, at(0, 0));
    const auto middle = boxesInView(boxes, canvas().getVisibleCanvasRect());
    ASSERT_GE(middle.size(), 6u);
    for (auto *b : middle)
        ASSERT_EQ(std::find(home.begin(), home.end(), b), home.end());
    EXPECT_TRUE(allLit(middle));
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), kSide * kSide);
}

TEST_F(GuiComponentsInView, AZoomedPatcherScrolledByTheWheelDrawsFarBoxesWhereAFreshLayoutPutsThem)
{
    // Far down, in the row above the last: one box whose component a caller outside the view holds (a zoom leaves it
    // behind, to be placed when the view comes near), one with no component until then.
    t_uitestbox *kept = at(0, 18), *lazy = at(1, 18), *home = at(0, 0);
    ASSERT_NE(canvas().keepBoxComponent(&kept->b), nullptr);
    ASSERT_EQ(canvas().findBoxComponent(&lazy->b), nullptr);
    const double zoom = 2.0;
    ASSERT_TRUE(canvas().ZoomTo(zoom, true, {0, 0}));
    ASSERT_TRUE(gh::settle());
    auto *keptComponent = canvas().findBoxComponent(&kept->b);
    ASSERT_NE(keptComponent, nullptr);
    ASSERT_TRUE(keptComponent->isPlacementDeferred()) << "the zoom placed a box far from the view";
    EXPECT_TRUE(drawnAt(home));

    // Whether a fresh layout at this zoom and scroll puts the box, and the canvas just around it, in view.
    auto inView = [&](t_uitestbox *b) {
        const t_rect r = rectOf(b);
        const juce::Rectangle<double> around(r.x - 5, r.y - 5, r.width + 10, r.height + 10);
        return canvas().getVisibleCanvasRect().contains(around);
    };
    // The wheel, turned over the canvas (down, or up once past), scrolls the view until the box shows.
    const auto visible = canvas().getVisibleCanvasRect();
    const auto over = screen(visible.getCentreX(), visible.getCentreY());
    auto wheelTo = [&](t_uitestbox *b) {
        for (int turns = 0; turns < 600 && !inView(b); ++turns) {
            gh::click(over, rectOf(b).y < canvas().getVisibleCanvasRect().getY() ? 4 : 5);
            if (!gh::settle())
                return false;
        }
        return inView(b);
    };
    // On the screen, each box's colour fills the rectangle a fresh layout gives it at the zoom: inside its
    // edges and not beyond them.
    auto drawnZoomed = [&](t_uitestbox *b) {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "never looked";
        gh::waitFor([&] {
            const t_rect r = rectOf(b);
            const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
            struct Probe {
                double x, y;
                bool red;
            } probes[] = {
                {cx, cy, true},
                {r.x + 3, cy, true},
                {r.x + r.width - 3, cy, true},
                {cx, r.y + 3, true},
                {cx, r.y + r.height - 3, true},
                {r.x + r.width + 4, cy, false},
                {cx, r.y + r.height + 4, false},
                {r.x - 4, cy, false},
            };
            for (const auto &p : probes) {
                const auto at = screen(p.x, p.y);
                const juce::Image img = gh::grabScreen({at.x, at.y, 1, 1});
                if (!img.isValid())
                    return (bool)(last = ::testing::AssertionFailure() << "the screen could not be read");
                if (uitest_near(img, 0, 0, juce::Colours::red) != p.red)
                    return (bool)(last = ::testing::AssertionFailure()
                                         << "at canvas (" << p.x << ", " << p.y << ") of the box at (" << r.x << ", "
                                         << r.y << ") the screen shows " << img.getPixelAt(0, 0).toString());
            }
            return (bool)(last = ::testing::AssertionSuccess());
        });
        return last;
    };
    ASSERT_TRUE(wheelTo(kept)) << "the wheel never brought the kept box into view: the view shows "
                               << canvas().getVisibleCanvasRect().toString();
    EXPECT_FALSE(keptComponent->isPlacementDeferred());
    EXPECT_EQ(keptComponent->getBounds(), keptComponent->getComponentBounds());
    EXPECT_TRUE(drawnZoomed(kept));
    ASSERT_TRUE(wheelTo(lazy)) << "the wheel never brought the other box into view: the view shows "
                               << canvas().getVisibleCanvasRect().toString();
    ASSERT_NE(canvas().findBoxComponent(&lazy->b), nullptr);
    EXPECT_TRUE(drawnZoomed(lazy));
    // And the box the view showed at the start is far behind now: no component is kept for it.
    EXPECT_TRUE(gh::waitFor([&] { return canvas().findBoxComponent(&home->b) == nullptr; }));
}

} // namespace
} // namespace ComponentsInViewGui_tests
