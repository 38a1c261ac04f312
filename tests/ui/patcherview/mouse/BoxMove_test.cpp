// Moving and sizing boxes on a canvas off the desktop, fed synthesised mouse events and driven through the
// canvas's gesture calls: one undo step per gesture, steps computed from the start, axis lock, the edge that
// stays while a box refuses a size, aspect keeping, cord midpoints that travel with both their boxes,
// drag-over badges, and a lone box dropped onto a cord.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "mousefixture_helper.h"
#include "movefixture_helper.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace BoxMove_tests {
namespace {

using Log = std::vector<std::string>;
using M = juce::ModifierKeys;

struct Input : CanvasInputSource {
    juce::ModifierKeys mods;
    juce::Point<int> mouse;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return mouse; }
};

struct GestureLog : PatcherComponentListener {
    Log *log;
    explicit GestureLog(Log *l) : log(l) {}
    void moveBoxBegin(PatcherComponent *, bool byDrag) override
    {
        log->push_back(byDrag ? "move begin drag" : "move begin");
    }
    void movedBox(PatcherComponent *) override { log->push_back("moved"); }
    void moveBoxEnd(PatcherComponent *) override { log->push_back("move end"); }
    void sizeBoxBegin(PatcherComponent *, bool byDrag) override
    {
        log->push_back(byDrag ? "size begin drag" : "size begin");
    }
    void sizedBox(PatcherComponent *) override { log->push_back("sized"); }
    void sizeBoxEnd(PatcherComponent *) override { log->push_back("size end"); }
};

class BoxMoveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        mousetest_log().clear();
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    void show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(600, 400);
        view->getCanvas().setInputSource(&input);
        view->setLocked(false);
        view->getCanvas().getListeners().add(std::make_unique<GestureLog>(&log));
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    BoxComponent *comp(t_jbox *b) { return view->getNotices().componentOf(b); }
    // The component's local point of a box-relative canvas point (zoom 1: the margin is 7 pixels).
    static juce::Point<float> at(double x, double y) { return {(float)(x + 7), (float)(y + 7)}; }
    // A press at from, drags through the points, release at the last; the points are in c's coordinates at
    // the press. Each event is made in c's coordinates of its moment, as the pointer's screen position would
    // be read: c moves under the pointer while it drags its box.
    void drag(juce::Component *c, juce::Point<float> from, std::vector<juce::Point<float>> through, M mods = {})
    {
        juce::Component *world = canvas().getWorldComponent();
        const auto toWorld = [&](juce::Point<float> p) { return world->getLocalPoint(c, p); };
        const auto here = [&](juce::Point<float> w) { return c->getLocalPoint(world, w); };
        const auto fromW = toWorld(from);
        std::vector<juce::Point<float>> throughW;
        for (auto p : through)
            throughW.push_back(toWorld(p));
        const M down(mods.getRawFlags() | M::leftButtonModifier);
        c->mouseDown(mousetest_event(c, from, down));
        for (auto w : throughW)
            c->mouseDrag(mousetest_event(c, here(w), down, here(fromW), 1, true));
        c->mouseUp(mousetest_event(c, here(throughW.back()), mods, here(fromW), 1, true));
    }
    void select(std::vector<t_jbox *> boxes)
    {
        std::vector<atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&av[i], (object *)boxes[i]);
        canvas().setSelectedBoxes((long)av.size(), av.data());
    }
    juce::Component *badgeOn(t_jbox *b)
    {
        return canvas().getPatchingToolsLayer()->findChildWithID(juce::String::formatted("%p_dofbadge", (void *)b));
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Input input;
    Log log;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *BoxMoveTest::gui_ = nullptr;

TEST_F(BoxMoveTest, DraggingASelectedBoxMovesTheSelectionAsOneUndoStep)
{
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *b = &mousetestbox_new(patcher, 150, 120, 60, 30)->b;
    show();
    select({a, b});
    BoxComponent *ca = comp(a);
    ASSERT_NE(ca, nullptr);
    ASSERT_FALSE(jpatchercontroller_canundo(controller()));
    // Each step is measured from the press: the second step lands at +30, +20, not at the sum of both.
    drag(ca, at(20, 10), {at(30, 15), at(50, 30)});
    EXPECT_EQ(mousetest_rect(a).x, 80);
    EXPECT_EQ(mousetest_rect(a).y, 70);
    EXPECT_EQ(mousetest_rect(b).x, 180);
    EXPECT_EQ(mousetest_rect(b).y, 140);
    EXPECT_EQ(log, (Log{"move begin drag", "moved", "moved", "move end"}));
    EXPECT_FALSE(canvas().isGestureInProgress());
    // Nothing of where the boxes started is kept after the gesture.
    EXPECT_TRUE(canvas().getGestureState().starts.empty());
    EXPECT_TRUE(canvas().getSelectedBoxes().isSelected(ca));
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "Move boxes");

    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(mousetest_rect(a).x, 50);
    EXPECT_EQ(mousetest_rect(a).y, 50);
    EXPECT_EQ(mousetest_rect(b).x, 150);
    EXPECT_EQ(mousetest_rect(b).y, 120);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    ASSERT_EQ(jpatchercontroller_redo(controller()), 0);
    EXPECT_EQ(mousetest_rect(a).x, 80);
    EXPECT_EQ(mousetest_rect(b).y, 140);
}

TEST_F(BoxMoveTest, ShiftLocksTheSmallerOffsetWhileItStaysUnderTen)
{
    struct Case {
        M mods;
        double dx, dy, wantX, wantY;
    };
    const M shift(M::shiftModifier), shiftCmd(M::shiftModifier | M::commandModifier);
    const Case cases[] = {
        {shift, 35, 6, 35, 0},    {shift, 35, 12, 35, 12}, {shift, 6, 35, 0, 35},    {shift, 9, 9, 9, 0},
        {shiftCmd, 35, 6, 35, 6}, {M(), 3, 4, 3, 4},       {shift, -35, -6, -35, 0},
    };
    t_jbox *a = &mousetestbox_new(patcher, 100, 100, 60, 30)->b;
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " mods " << c.mods.getRawFlags());
        const t_rect before = mousetest_rect(a);
        atom av;
        atom_setobj(&av, (object *)a);
        canvas().beginMoveBoxes(1, &av, "Move", false);
        input.mods = c.mods;
        canvas().moveBoxes(c.dx, c.dy);
        input.mods = M();
        canvas().endMoveBoxes();
        EXPECT_EQ(mousetest_rect(a).x - before.x, c.wantX);
        EXPECT_EQ(mousetest_rect(a).y - before.y, c.wantY);
    }
}

TEST_F(BoxMoveTest, TheGestureListHoldsTheBoxesLastFirstAndRefusesShortArrays)
{
    t_jbox *a = &mousetestbox_new(patcher, 10, 10, 60, 30)->b;
    t_jbox *b = &mousetestbox_new(patcher, 10, 60, 60, 30)->b;
    t_jbox *c = &mousetestbox_new(patcher, 10, 110, 60, 30)->b;
    show();
    atom av[4];
    atom_setobj(av, (object *)a);
    atom_setobj(av + 1, (object *)b);
    atom_setobj(av + 2, (object *)patcher); // not a box of this canvas: left out
    atom_setobj(av + 3, (object *)c);
    canvas().beginMoveBoxes(4, av, "Move", false);
    long n = 0;
    atom *out = nullptr;
    ASSERT_EQ(canvas().getCurrentBoxes(&n, &out), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(atom_getobj(out), (object *)c);
    EXPECT_EQ(atom_getobj(out + 1), (object *)b);
    EXPECT_EQ(atom_getobj(out + 2), (object *)a);
    sysmem_freeptr(out);
    atom two[2];
    atom *twop = two;
    long small = 2;
    EXPECT_EQ(canvas().getCurrentBoxes(&small, &twop), -1);
    EXPECT_EQ(small, 2);
    EXPECT_EQ(canvas().getCurrentBoxes(nullptr, &twop), -1);
    // A second begin while the move runs ends it and starts nothing.
    canvas().beginMoveBoxes(1, av, "Move", false);
    EXPECT_FALSE(canvas().getGestureState().moving);
    n = 0;
    ASSERT_EQ(canvas().getCurrentBoxes(&n, &out), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(BoxMoveTest, AspectKeepingMovesOnlyTheDraggedEdgesAgainstTheStart)
{
    struct Case {
        SizingMode mode;
        double l, t, r, b;     // proposed edges
        double wl, wt, wr, wb; // after the constraint
    };
    const t_rect start{0, 0, 100, 50};
    const Case cases[] = {
        // An edge grows the other axis evenly on both sides.
        {SizingMode::right, 0, 0, 200, 50, 0, -25, 200, 75},
        {SizingMode::left, -100, 0, 100, 50, -100, -25, 100, 75},
        {SizingMode::bottom, 0, 0, 100, 100, -50, 0, 150, 100},
        // A corner: the larger relative size wins; the corner opposite the dragged one stays.
        {SizingMode::bottomRight, 0, 0, 300, 60, 0, 0, 300, 150},
        {SizingMode::bottomRight, 0, 0, 110, 200, 0, 0, 400, 200},
        {SizingMode::topLeft, -100, -10, 100, 50, -100, -50, 100, 50},
        {SizingMode::topRight, 0, -50, 110, 50, 0, -50, 200, 50},
        {SizingMode::bottomLeft, -200, 0, 100, 60, -200, 0, 100, 150},
        {SizingMode::move, 5, 6, 7, 8, 5, 6, 7, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.mode);
        double l = c.l, t = c.t, r = c.r, b = c.b;
        PatcherComponent::constrainAspectRatio(c.mode, l, t, r, b, start);
        EXPECT_DOUBLE_EQ(l, c.wl);
        EXPECT_DOUBLE_EQ(t, c.wt);
        EXPECT_DOUBLE_EQ(r, c.wr);
        EXPECT_DOUBLE_EQ(b, c.wb);
    }
}

TEST_F(BoxMoveTest, DraggingACornerHandleSizesByTheBoxsGrowFlagsInOneUndoStep)
{
    struct Case {
        long flags;
        double wantW, wantH;
    };
    const Case cases[] = {
        {0, 100, 30},             // width only: the handle sizes by the right edge
        {JBOX_GROWBOTH, 100, 50}, // free
        {JBOX_GROWY, 100, 50},    // always keeps its aspect: 60 x 30 grows to 100 x 50
        {JBOX_NOGROW, 60, 30},    // refuses
    };
    show();
    double y = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        t_jbox *a = &mousetestbox_new(patcher, 50, y, 60, 30, false, c.flags)->b;
        select({a});
        BoxComponent *ca = comp(a);
        ASSERT_NE(ca, nullptr);
        BoxSizingComponent *handle = nullptr;
        for (BoxSizingComponent *h : canvas().getBoxSizingComponents(ca))
            if (h->getPositionMode() == SizingMode::bottomRight)
                handle = h;
        ASSERT_NE(handle, nullptr);
        const juce::Point<float> p(4, 4);
        const long before =
            jpatchercontroller_canundo(controller()) ? jpatchercontroller_topserialnumber(controller()) : -1;
        drag(handle, p, {p + juce::Point<float>(20, 10), p + juce::Point<float>(40, 20)});
        EXPECT_EQ(mousetest_rect(a).x, 50);
        EXPECT_EQ(mousetest_rect(a).y, y);
        EXPECT_EQ(mousetest_rect(a).width, c.wantW);
        EXPECT_EQ(mousetest_rect(a).height, c.wantH);
        EXPECT_FALSE(canvas().isGestureInProgress());
        EXPECT_TRUE(handle->isVisible()); // shown again after the gesture
        if (c.flags != JBOX_NOGROW) {
            EXPECT_NE(jpatchercontroller_topserialnumber(controller()), before);
            EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "sizebox");
            ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
            EXPECT_EQ(mousetest_rect(a).width, 60);
            EXPECT_EQ(mousetest_rect(a).height, 30);
        }
        y += 80;
    }
}

TEST_F(BoxMoveTest, ABoxAtItsMinimumKeepsTheEdgeOppositeTheDraggedOne)
{
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30, false, JBOX_GROWBOTH)->b;
    show();
    // Boxes made while no view shows the patcher skip their size checks until one does; this canvas is off
    // the desktop, so the box is told here that it may check.
    a->b_state = (unsigned char)(a->b_state & ~JBOX_STATE_DEFERMEASURE);
    atom av;
    atom_setobj(&av, (object *)a);
    canvas().beginSizeBoxes(1, &av, false, SizingMode::left);
    canvas().sizeBoxes(100, 0); // would make the box -40 wide
    canvas().endSizeBoxes();
    EXPECT_EQ(mousetest_rect(a).x + mousetest_rect(a).width, 110);
    EXPECT_EQ(mousetest_rect(a).width, 10);

    // With Shift the right edge of a 100 x 50 box dragged to 200 wide makes it 100 high, 25 higher up.
    t_jbox *b = &mousetestbox_new(patcher, 200, 200, 100, 50, false, JBOX_GROWBOTH)->b;
    atom_setobj(&av, (object *)b);
    canvas().beginSizeBoxes(1, &av, false, SizingMode::right);
    input.mods = M(M::shiftModifier);
    canvas().sizeBoxes(100, 0);
    input.mods = M();
    canvas().endSizeBoxes();
    EXPECT_EQ(mousetest_rect(b).width, 200);
    EXPECT_EQ(mousetest_rect(b).height, 100);
    EXPECT_EQ(mousetest_rect(b).y, 175);
}

TEST_F(BoxMoveTest, MidpointsOfACordBetweenTwoMovedBoxesTravelAndUndoWithThem)
{
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *b = &mousetestbox_new(patcher, 200, 200, 60, 30)->b;
    t_jbox *c = &mousetestbox_new(patcher, 400, 50, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), a, 0, b, 0, nullptr), 0);
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), a, 0, c, 0, nullptr), 0);
    t_jpatchline *ab = nullptr, *ac = nullptr;
    for (t_jpatchline *l : jpatcher_cordsof(patcher, a))
        (l->l_box2 == b ? ab : ac) = l;
    ASSERT_TRUE(ab && ac);
    atom mid[2];
    atom_setfloat(mid, 100);
    atom_setfloat(mid + 1, 150);
    ASSERT_EQ(jpatchline_settrail(ab, 2, mid), 0);
    ASSERT_EQ(jpatchline_settrail(ac, 2, mid), 0);

    select({a, b});
    drag(comp(a), at(10, 10), {at(15, 10), at(30, 25)});
    ASSERT_EQ(ab->l_midpoints->count, 1);
    EXPECT_EQ(ab->l_midpoints->xy[0], 120);
    EXPECT_EQ(ab->l_midpoints->xy[1], 165);
    // A cord with one end left behind keeps its midpoints.
    EXPECT_EQ(ac->l_midpoints->xy[0], 100);
    EXPECT_EQ(ac->l_midpoints->xy[1], 150);

    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(mousetest_rect(a).x, 50);
    EXPECT_EQ(ab->l_midpoints->xy[0], 100);
    EXPECT_EQ(ab->l_midpoints->xy[1], 150);
}

// Each cord's ends follow the boxes that moved, whether no cord, or a cord, joins two of the moved boxes (a
// step updates a box's own cords as it moves, or all of them at once when a cord joins two moved boxes).
TEST_F(BoxMoveTest, CordEndsFollowTheMovedBoxesWhicheverBoxesMove)
{
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *b = &mousetestbox_new(patcher, 200, 200, 60, 30)->b;
    t_jbox *c = &mousetestbox_new(patcher, 400, 50, 60, 30)->b;
    t_jbox *d = &mousetestbox_new(patcher, 400, 250, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), a, 0, b, 0, nullptr), 0);
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), c, 0, d, 0, nullptr), 0);
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), b, 0, d, 0, nullptr), 0);
    struct Case {
        const char *name;
        std::vector<t_jbox *> moved;
    };
    const Case cases[] = {
        {"one box", {a}},
        {"two boxes no cord joins", {a, c}},
        {"a cord joins two", {a, b}},
        {"a chain of three", {b, c, d}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        struct Ends {
            t_jpatchline *cord;
            double sx, sy, ex, ey;
        };
        std::vector<Ends> before;
        for (long i = 0; i < (long)linklist_getsize(patcher->p_lines); i++) {
            Ends e{(t_jpatchline *)linklist_getindex(patcher->p_lines, i), 0, 0, 0, 0};
            ASSERT_EQ(jpatchline_getstartpoint(e.cord, &e.sx, &e.sy), 0);
            ASSERT_EQ(jpatchline_getendpoint(e.cord, &e.ex, &e.ey), 0);
            before.push_back(e);
        }
        ASSERT_EQ(before.size(), 3u);
        select(k.moved);
        drag(comp(k.moved.front()), at(10, 10), {at(15, 10), at(30, 25)});
        const auto moved = [&](t_jbox *x) { return std::find(k.moved.begin(), k.moved.end(), x) != k.moved.end(); };
        for (const auto &e : before) {
            double sx = 0, sy = 0, ex = 0, ey = 0;
            ASSERT_EQ(jpatchline_getstartpoint(e.cord, &sx, &sy), 0);
            ASSERT_EQ(jpatchline_getendpoint(e.cord, &ex, &ey), 0);
            const double s = moved(e.cord->l_box1) ? 1 : 0, t = moved(e.cord->l_box2) ? 1 : 0;
            EXPECT_DOUBLE_EQ(sx, e.sx + 20 * s);
            EXPECT_DOUBLE_EQ(sy, e.sy + 15 * s);
            EXPECT_DOUBLE_EQ(ex, e.ex + 20 * t);
            EXPECT_DOUBLE_EQ(ey, e.ey + 15 * t);
            // The cord on the canvas was told: its component reaches both ends where they are now.
            auto *cc = dynamic_cast<juce::Component *>(canvas().cordComponentFromCord(e.cord));
            ASSERT_NE(cc, nullptr);
            juce::Component *world = canvas().getWorldComponent();
            const auto placed = world->getLocalArea(cc->getParentComponent(), cc->getBounds()).expanded(1);
            int wx = 0, wy = 0;
            canvas().getZoomController().canvasToWorld(sx, sy, wx, wy);
            EXPECT_TRUE(placed.contains(wx, wy)) << placed.toString() << " " << wx << "," << wy;
            canvas().getZoomController().canvasToWorld(ex, ey, wx, wy);
            EXPECT_TRUE(placed.contains(wx, wy)) << placed.toString() << " " << wx << "," << wy;
        }
        ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    }
}

TEST_F(BoxMoveTest, BadgesMarkBoxesThatWouldTakeTheMovedBoxAndGoWhenTheGestureEnds)
{
    t_movetestdrop *target = movetestdrop_new(patcher, 300, 50, 60, 30, 1);
    t_movetestdrop *refuser = movetestdrop_new(patcher, 300, 200, 60, 30, 0);
    t_jbox *moved = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    show();
    atom av;
    atom_setobj(&av, (object *)moved);
    canvas().beginMoveBoxes(1, &av, "Move", false);
    canvas().moveBoxes(240, 0); // over the target
    EXPECT_NE(badgeOn(moved), nullptr);
    EXPECT_GT(target->asked, 0);
    canvas().moveBoxes(240, 150); // over the box that refuses
    EXPECT_EQ(badgeOn(moved), nullptr);
    EXPECT_GT(refuser->asked, 0);
    canvas().moveBoxes(240, 0);
    ASSERT_NE(badgeOn(moved), nullptr);
    canvas().endMoveBoxes();
    EXPECT_EQ(badgeOn(moved), nullptr);

    // A moved box that takes boxes marks the one it lies over, and the mark follows it away.
    t_jbox *plain = &mousetestbox_new(patcher, 50, 300, 60, 30)->b;
    atom_setobj(&av, (object *)&target->b);
    canvas().beginMoveBoxes(1, &av, "Move", false);
    canvas().moveBoxes(-250, 250);
    EXPECT_NE(badgeOn(plain), nullptr);
    canvas().moveBoxes(0, 0);
    EXPECT_EQ(badgeOn(plain), nullptr);
    canvas().moveBoxes(-250, 250);
    EXPECT_NE(badgeOn(plain), nullptr);
    canvas().endMoveBoxes();
    EXPECT_EQ(badgeOn(plain), nullptr);
}

TEST_F(BoxMoveTest, ALoneBoxShiftDraggedOntoACordIsInsertedIntoItInOneUndoStep)
{
    t_jbox *src = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *dst = &mousetestbox_new(patcher, 50, 250, 60, 30)->b;
    t_jbox *box = &mousetestbox_new(patcher, 250, 150, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), src, 0, dst, 0, nullptr), 0);
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 1);
    auto *cord = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
    t_rect out{}, in{};
    ASSERT_EQ(jbox_ioplacement(src, nullptr, 0, &out, nullptr, 1), 0);
    ASSERT_EQ(jbox_ioplacement(box, nullptr, 0, &in, nullptr, 0), 0);
    // The cord runs straight down from the source's outlet; the box's inlet is brought onto it.
    const double cordX = 50 + out.x + out.width / 2;
    const double dx = cordX - (250 + in.x + in.width / 2);
    const double dy = 0;
    select({box});
    BoxComponent *cb = comp(box);
    input.mods = M(M::shiftModifier);
    const auto from = at(30, 15);
    cb->mouseDown(mousetest_event(cb, from, M(M::shiftModifier | M::leftButtonModifier)));
    const auto to = from + juce::Point<float>((float)dx, (float)dy);
    cb->mouseDrag(mousetest_event(cb, to, M(M::shiftModifier | M::leftButtonModifier), from, 1, true));
    EXPECT_NE(canvas().getDragOverLineTarget(), nullptr);
    EXPECT_EQ(cb->getHilitedInlet(), 0);
    cb->mouseUp(mousetest_event(cb, to, M(M::shiftModifier), from, 1, true));
    input.mods = M();
    EXPECT_EQ(canvas().getDragOverLineTarget(), nullptr);
    EXPECT_EQ(cb->getHilitedInlet(), -1);
    EXPECT_TRUE(canvas().getSelectedBoxes().isSelected(cb)); // the drag kept it selected

    ASSERT_EQ(linklist_getsize(patcher->p_lines), 2);
    bool in0 = false, out0 = false;
    for (long i = 0; i < 2; i++) {
        auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, i);
        in0 |= l->l_box1 == src && l->l_box2 == box && l->l_inletnum == 0;
        out0 |= l->l_box1 == box && l->l_box2 == dst && l->l_outletnum == 0;
    }
    EXPECT_TRUE(in0);
    EXPECT_TRUE(out0);
    (void)cord;

    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 1);
    auto *back = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
    EXPECT_EQ(back->l_box1, src);
    EXPECT_EQ(back->l_box2, dst);
    EXPECT_EQ(mousetest_rect(box).x, 250);
}

TEST_F(BoxMoveTest, ShiftScalesTheFontOfAWidthOnlyTextBoxAndReleasingShiftRestoresIt)
{
    t_jbox *a = movetesttext_new(patcher, 50, 50, 60, 30);
    ASSERT_NE(a, nullptr);
    show();
    const double font = jbox_get_fontsize(a);
    ASSERT_GT(font, 0);
    atom av;
    atom_setobj(&av, (object *)a);
    canvas().beginSizeBoxes(1, &av, false, SizingMode::bottomRight);
    input.mods = M(M::shiftModifier);
    canvas().sizeBoxes(60, 0); // twice as wide: the height and the font follow
    EXPECT_GT(mousetest_rect(a).height, 30);
    EXPECT_NEAR(jbox_get_fontsize(a), font * mousetest_rect(a).height / 30, 0.01);
    input.mods = M();
    canvas().sizeBoxes(60, 0); // Shift released: only the width changes, the font is back
    EXPECT_EQ(jbox_get_fontsize(a), font);
    EXPECT_EQ(mousetest_rect(a).height, 30);
    input.mods = M(M::shiftModifier);
    canvas().sizeBoxes(30, 0);
    const double scaled = jbox_get_fontsize(a);
    EXPECT_GT(scaled, font);
    canvas().endSizeBoxes();
    EXPECT_TRUE(canvas().getGestureState().starts.empty());
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(jbox_get_fontsize(a), font);
    EXPECT_EQ(mousetest_rect(a).width, 60);
    ASSERT_EQ(jpatchercontroller_redo(controller()), 0);
    EXPECT_EQ(jbox_get_fontsize(a), scaled);
}

TEST_F(BoxMoveTest, BoxesMovedOutOfSightAreScrolledIntoViewAndOthersLeaveTheViewAlone)
{
    const int savedScroll = PatcherComponent::s_scrollanimatetime;
    PatcherComponent::s_scrollanimatetime = 0;
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    show();
    const auto before = canvas().getVisibleCanvasRect();
    atom av;
    atom_setobj(&av, (object *)a);
    canvas().beginMoveBoxes(1, &av, "Move", false);
    canvas().moveBoxes(100, 100);
    canvas().endMoveBoxes();
    EXPECT_EQ(canvas().getVisibleCanvasRect(), before);
    canvas().beginMoveBoxes(1, &av, "Move", false);
    canvas().moveBoxes(2000, 1500);
    canvas().endMoveBoxes();
    const auto after = canvas().getVisibleCanvasRect();
    const t_rect r = mousetest_rect(a);
    EXPECT_TRUE(after.contains(juce::Rectangle<double>(r.x, r.y, r.width, r.height))) << after.toString();
    PatcherComponent::s_scrollanimatetime = savedScroll;
}

// An Alt-drag moves copies; a view that cannot make them (this one has no duplication) leaves the originals
// where they are rather than moving them, and no undo step behind.
TEST_F(BoxMoveTest, AnAltDragNeverMovesTheOriginalsWhenNoCopiesCanBeMade)
{
    t_jbox *a = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    show();
    select({a});
    drag(comp(a), at(20, 10), {at(30, 20), at(60, 40)}, M(M::altModifier));
    EXPECT_EQ(mousetest_rect(a).x, 50);
    EXPECT_EQ(mousetest_rect(a).y, 50);
    EXPECT_FALSE(canvas().getGestureState().moving);
    EXPECT_FALSE(canvas().getGestureState().transactionOpen);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

// The midpoints before the segment under the box's inlet go to the cord into the box, the rest to the cord
// out of it (here the inlet lies on the first segment: all go out); both keep the old cord's colour.
TEST_F(BoxMoveTest, ABoxDroppedOnACordSplitsItsMidpointsAtTheSegmentUnderTheInlet)
{
    t_jbox *src = &mousetestbox_new(patcher, 50, 50, 60, 30)->b;
    t_jbox *dst = &mousetestbox_new(patcher, 50, 300, 60, 30)->b;
    t_rect out{}, in{};
    ASSERT_EQ(jbox_ioplacement(src, nullptr, 0, &out, nullptr, 1), 0);
    ASSERT_EQ(jbox_ioplacement(src, nullptr, 0, &in, nullptr, 0), 0);
    // The box's inlet centre lands at y 110 on the cord's first segment, straight down from the outlet.
    const double top = 110 - (in.y + in.height / 2);
    t_jbox *box = &mousetestbox_new(patcher, 400, top, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), src, 0, dst, 0, nullptr), 0);
    auto *cord = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
    const double ox = 50 + out.x + out.width / 2;
    atom mid[4];
    atom_setfloat(mid, ox);
    atom_setfloat(mid + 1, 140);
    atom_setfloat(mid + 2, 350);
    atom_setfloat(mid + 3, 140);
    atom ca;
    atom_setobj(&ca, (object *)cord);
    ASSERT_EQ(jpatchercontroller_setattr(controller(), 1, &ca, gensym("midpoints"), -1, 4, mid), 0);
    const t_jrgba colour{0.8, 0.1, 0.2, 1};
    ASSERT_EQ(jpatchercontroller_setcolorattr(controller(), 1, &ca, gensym("patchlinecolor"), 0, &colour), 0);

    // The cord keeps its own form of the points (its ends may be straightened): they are compared as it holds them.
    ASSERT_EQ(cord->l_midpoints->count, 2);
    const std::vector<double> before(cord->l_midpoints->xy, cord->l_midpoints->xy + 4);
    select({box});
    BoxComponent *cb = comp(box);
    input.mods = M(M::shiftModifier);
    // The inlet centre moves from x 400 + ... to 50 + ..., the outlet's x.
    drag(cb, at(30, 15), {at(-100, 15), at(-320, 15)}, M(M::shiftModifier));
    input.mods = M();
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 2);
    t_jpatchline *into = nullptr, *outof = nullptr;
    for (long i = 0; i < 2; i++) {
        auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, i);
        (l->l_box2 == box ? into : outof) = l;
    }
    ASSERT_TRUE(into && outof);
    EXPECT_EQ(outof->l_box1, box);
    EXPECT_TRUE(into->l_midpoints == nullptr || into->l_midpoints->count == 0);
    ASSERT_NE(outof->l_midpoints, nullptr);
    ASSERT_EQ(outof->l_midpoints->count, 2);
    EXPECT_EQ(std::vector<double>(outof->l_midpoints->xy, outof->l_midpoints->xy + 4), before);
    for (t_jpatchline *l : {into, outof}) {
        EXPECT_DOUBLE_EQ(l->l_color.red, 0.8);
        EXPECT_DOUBLE_EQ(l->l_color.blue, 0.2);
    }
}

TEST_F(BoxMoveTest, AShiftDragTakesALoneBoxOutOfItsCordsAndMovesItInOneUndoStep)
{
    t_jbox *src = &mousetestbox_new(patcher, 50, 20, 60, 30)->b;
    t_jbox *mid = &mousetestbox_new(patcher, 50, 120, 60, 30)->b;
    t_jbox *dst = &mousetestbox_new(patcher, 50, 220, 60, 30)->b;
    show();
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), src, 0, mid, 0, nullptr), 0);
    ASSERT_EQ(jpatchercontroller_connectobjects(controller(), mid, 0, dst, 0, nullptr), 0);
    const auto joins = [&](t_jbox *a, t_jbox *b) {
        for (long i = 0; i < linklist_getsize(patcher->p_lines); i++) {
            auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, i);
            if (l->l_box1 == a && l->l_box2 == b)
                return true;
        }
        return false;
    };
    struct Case {
        const char *what;
        M mods;
        bool extracted;
    };
    const Case cases[] = {
        {"plain drag moves it with its cords", M(), false},
        {"Shift drag takes it out", M(M::shiftModifier), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        select({mid});
        input.mods = c.mods;
        drag(comp(mid), at(30, 15), {at(130, 15), at(230, 15)}, c.mods);
        input.mods = M();
        EXPECT_EQ(mousetest_rect(mid).x, 250);
        EXPECT_EQ(joins(src, dst), c.extracted);
        EXPECT_EQ(joins(src, mid), !c.extracted);
        EXPECT_EQ(joins(mid, dst), !c.extracted);
        EXPECT_EQ(linklist_getsize(patcher->p_lines), c.extracted ? 1 : 2);
        // One step takes back the move and, with it, the rejoining.
        ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
        EXPECT_EQ(mousetest_rect(mid).x, 50);
        EXPECT_TRUE(joins(src, mid));
        EXPECT_TRUE(joins(mid, dst));
        EXPECT_FALSE(joins(src, dst));
    }
}

TEST_F(BoxMoveTest, ASizingHandleSizesUnderTheCommandKeyToo)
{
    show();
    t_jbox *a = &mousetestbox_new(patcher, 50, 20, 60, 30, false, JBOX_GROWBOTH)->b;
    select({a});
    BoxSizingComponent *handle = nullptr;
    for (BoxSizingComponent *h : canvas().getBoxSizingComponents(comp(a)))
        if (h->getPositionMode() == SizingMode::bottomRight)
            handle = h;
    ASSERT_NE(handle, nullptr);
    const juce::Point<float> p(4, 4);
    drag(handle, p, {p + juce::Point<float>(40, 20)}, M(M::commandModifier));
    EXPECT_EQ(mousetest_rect(a).width, 100);
    EXPECT_EQ(mousetest_rect(a).height, 50);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "sizebox");
}

} // namespace
} // namespace BoxMove_tests
