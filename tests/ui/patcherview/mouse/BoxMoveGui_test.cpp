// Moving and sizing boxes with real input: a canvas in a window on the display, the pointer pressed, moved
// and released through the X server. Each gesture leaves the model where the pointer took it and one undo
// step that takes it back. A click without a move on a selected object box begins its text edit on the release
// (never on the press).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/textfield.h"
#include "mousefixture_helper.h"
#include "ui/patcherview/move/canvaswindow_helper.h"

#include <cmath>
#include <memory>
#include <vector>

namespace BoxMoveGui_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiBoxMove : public ::testing::Test {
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
        textfield_setup();
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    // Shows the canvas in a window of its own and waits until the window manager has placed it.
    void show()
    {
        showCanvasInWindow(patcher, false, 600, 400, view, window);
    }
    BoxComponent *comp(t_jbox *b) { return view->getNotices().componentOf(b); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    // The screen point of a canvas point.
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        view->getCanvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    void select(t_jbox *b)
    {
        atom a;
        atom_setobj(&a, (object *)b);
        view->getCanvas().setSelectedBoxes(1, &a);
        ASSERT_TRUE(gh::settle());
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
    int savedFade = 0;
};
gh::Session *GuiBoxMove::session_ = nullptr;

TEST_F(GuiBoxMove, ARealDragMovesTheBoxByThePointersPathAndShiftLocksTheSmallerAxis)
{
    struct Case {
        int modifiers;
        int dx, dy, wantX, wantY;
    };
    const Case cases[] = {{gh::none, 60, 5, 60, 5}, {gh::shift, 60, 5, 60, 0}, {gh::shift, 40, 30, 40, 30}};
    t_jbox *b = &mousetestbox_new(patcher, 100, 100, 60, 30)->b;
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mods " << c.modifiers << " by " << c.dx << "," << c.dy);
        select(b);
        const t_rect before = mousetest_rect(b);
        const auto from = screen(before.x + 30, before.y + 15);
        gh::drag(from, from + juce::Point<int>(c.dx, c.dy), 8, c.modifiers);
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(mousetest_rect(b).x - before.x, c.wantX);
        EXPECT_EQ(mousetest_rect(b).y - before.y, c.wantY);
        EXPECT_FALSE(view->getCanvas().isGestureInProgress());
        ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
        EXPECT_EQ(mousetest_rect(b).x, before.x);
        EXPECT_EQ(mousetest_rect(b).y, before.y);
        gh::moveTo(screen(400, 350)); // away, so the next press is not a double click
        ASSERT_TRUE(gh::settle());
    }
}

TEST_F(GuiBoxMove, ARealDragOfTheCornerHandleSizesTheBox)
{
    t_jbox *b = &mousetestbox_new(patcher, 100, 100, 60, 30, false, JBOX_GROWBOTH)->b;
    show();
    select(b);
    BoxSizingComponent *handle = nullptr;
    for (BoxSizingComponent *h : view->getCanvas().getBoxSizingComponents(comp(b)))
        if (h->getPositionMode() == SizingMode::bottomRight)
            handle = h;
    ASSERT_NE(handle, nullptr);
    const auto from = gh::centreOf(*handle);
    gh::drag(from, from + juce::Point<int>(50, 25));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(mousetest_rect(b).x, 100);
    EXPECT_EQ(mousetest_rect(b).y, 100);
    EXPECT_EQ(mousetest_rect(b).width, 110);
    EXPECT_EQ(mousetest_rect(b).height, 55);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(mousetest_rect(b).width, 60);
    EXPECT_EQ(mousetest_rect(b).height, 30);
}

// Everything selected in a patcher bigger than the window: a box far out of view has no handles until the
// view is scrolled to it; then its corner handle is on the screen where it was drawn and a real drag of it
// sizes the box.
TEST_F(GuiBoxMove, AfterSelectingAllABoxScrolledIntoViewHasHandlesThatARealDragUses)
{
    constexpr int side = 15;   // a grid of 225 boxes over 1,760 x 1,760
    std::vector<t_jbox *> grid;
    for (int i = 0; i < side * side; ++i)
        grid.push_back(&mousetestbox_new(patcher, 20 + 120 * (i % side), 20 + 120 * (i / side), 60, 30, false,
                                         JBOX_GROWBOTH)->b);
    show();
    auto &canvas = view->getCanvas();
    const juce::Rectangle<int> world(0, 0, PatcherComponent::worldSize, PatcherComponent::worldSize);
    canvas.selectWithin(true, true, &world, false);
    ASSERT_TRUE(gh::settle());
    t_jbox *far = grid[12 * side + 12];   // at (1460, 1460), well inside the grid's far corner
    ASSERT_EQ(canvas.getSelectedBoxes().getNumSelected(), side * side);
    EXPECT_TRUE(canvas.getBoxSizingComponents(comp(far)).empty());

    const juce::Point<double> corner(1300, 1300);
    canvas.scrollViewportTo(&corner, false);
    ASSERT_TRUE(gh::settle());
    BoxSizingComponent *handle = nullptr;
    for (BoxSizingComponent *h : canvas.getBoxSizingComponents(comp(far)))
        if (h->getPositionMode() == SizingMode::bottomRight)
            handle = h;
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->isShowing());
    const auto from = gh::centreOf(*handle);
    EXPECT_LE(from.getDistanceFrom(screen(1460 + 60, 1460 + 30)), 2) << from.toString();
    // Only the far box is sized: a drag of one box's handle sizes the boxes selected with it too, so the
    // selection is narrowed to it by the handle's own press first.
    select(far);
    handle = nullptr;
    for (BoxSizingComponent *h : canvas.getBoxSizingComponents(comp(far)))
        if (h->getPositionMode() == SizingMode::bottomRight)
            handle = h;
    ASSERT_NE(handle, nullptr);
    gh::drag(gh::centreOf(*handle), gh::centreOf(*handle) + juce::Point<int>(40, 20));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(mousetest_rect(far).width, 100);
    EXPECT_EQ(mousetest_rect(far).height, 50);
}

TEST_F(GuiBoxMove, ARealShiftDragDropsALoneBoxIntoACord)
{
    t_jbox *src = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *dst = &mousetestbox_new(patcher, 50, 300, 60, 30)->b;
    t_jbox *box = &mousetestbox_new(patcher, 300, 160, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), src, 0, dst, 0, nullptr), 0);
    t_rect out{}, in{};
    ASSERT_EQ(jbox_ioplacement(src, nullptr, 0, &out, nullptr, 1), 0);
    ASSERT_EQ(jbox_ioplacement(box, nullptr, 0, &in, nullptr, 0), 0);
    const int dx = (int)std::lround((50 + out.x + out.width / 2) - (300 + in.x + in.width / 2));
    select(box);
    const auto from = screen(330, 175);
    gh::drag(from, from + juce::Point<int>(dx, 0), 10, gh::shift);
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 2);
    bool in0 = false, out0 = false;
    for (long i = 0; i < 2; i++) {
        auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, i);
        in0 |= l->l_box1 == src && l->l_box2 == box;
        out0 |= l->l_box1 == box && l->l_box2 == dst;
    }
    EXPECT_TRUE(in0);
    EXPECT_TRUE(out0);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 1);
    EXPECT_EQ(mousetest_rect(box).x, 300);
}

// The boxes whose in-place text edit began, in order (the editor itself is stood in for).
std::vector<BoxComponent *> g_begun;
bool recordBegin(BoxComponent &b, const juce::KeyPress *)
{
    g_begun.push_back(&b);
    return true;
}

// Each case clicks 20 pixels right of the last, so that no two clicks count as one double click.
TEST_F(GuiBoxMove, ARealClickOnASelectedObjectBoxBeginsItsTextEditOnTheReleaseOnly)
{
    struct Case {
        const char *what;
        bool selectedBefore;
        int modifiers;
        bool editing;
    };
    const Case cases[] = {
        {"plain click, box selected", true, gh::none, true},
        {"plain click, box not selected (it is only selected)", false, gh::none, false},
        {"Shift-click, box selected (it is deselected)", true, gh::shift, false},
        {"Alt-click, box selected (its help is asked for)", true, gh::alt, false},
    };
    ASSERT_NE(newobject_sprintf((object *)patcher, "@plixclass newobj @text \"+ 1\" @patching_rect 40 40 260 22"), nullptr);
    show();
    auto *b = (t_jbox *)linklist_getindex(patcher->p_boxes, 0);
    ASSERT_NE(comp(b), nullptr);
    ASSERT_TRUE(comp(b)->canEdit());
    const auto savedBegin = boxtextediting().beginEdit;
    boxtextediting().beginEdit = recordBegin;
    int x = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_begun.clear();
        view->getCanvas().getSelectedBoxes().deselectAll();
        if (c.selectedBefore)
            select(b);
        const auto at = screen(x, 51);
        x += 20;
        gh::moveTo(at);
        ASSERT_TRUE(gh::settle());
        gh::buttonDown(1, c.modifiers);
        ASSERT_TRUE(gh::settle());
        EXPECT_TRUE(g_begun.empty()) << "the edit began on the press";
        gh::buttonUp(1, c.modifiers);
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(g_begun, c.editing ? std::vector<BoxComponent *>{comp(b)} : std::vector<BoxComponent *>{});
        EXPECT_EQ(mousetest_rect(b).x, 40);   // a click moves nothing
        gh::moveTo(screen(500, 350));
        ASSERT_TRUE(gh::settle());
    }
    boxtextediting().beginEdit = savedBegin;
}

} // namespace
} // namespace BoxMoveGui_tests
