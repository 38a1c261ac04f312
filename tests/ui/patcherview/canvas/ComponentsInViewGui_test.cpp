// A patcher far bigger than its window, with real input: boxes out of view have no components, yet a box scrolled
// into view gets one and is drawn where its box stands, a real click on it selects it, and boxes selected out of
// view move with a real drag of a box in view and with the arrow keys, and show their selection once scrolled to.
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

} // namespace
} // namespace ComponentsInViewGui_tests
