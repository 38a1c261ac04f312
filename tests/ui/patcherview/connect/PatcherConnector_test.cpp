// Drawing cords with the mouse on a real patcher's canvas, headless: the direction of motion, which inlet or
// outlet the pointer is heading for (the search square, the direction wedge, the vertical side rule), the
// pending cord's start, finish and abandonment, and re-connecting selected cords by an end handle, each
// checked in the document and in the editing controller's undo history.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace PatcherConnector_tests {
namespace {

using L = PatcherComponentListener;

// Stands in for the real mouse. The position is a screen point that pointAt sets, and the
// modifiers are always empty, so a test that needs shift or option has to pass them in the event.
struct Pointer : CanvasInputSource {
    juce::Point<int> screen;
    juce::ModifierKeys getModifiers() override { return {}; }
    juce::Point<int> getMousePosition() override { return screen; }
};

// The canvas's listener list takes ownership of this object, so the counts live in the fixture and
// are reached through pointers. The fixture's integers outlive the listener, as the view is
// destroyed in TearDown.
struct ConnectCounter : PatcherComponentListener {
    int *begins, *ends;
    ConnectCounter(int *b, int *e) : begins(b), ends(e) {}
    void mouseConnectBegin(PatcherComponent *) override { ++*begins; }
    void mouseConnectEnd(PatcherComponent *) override { ++*ends; }
};

// Takes a snapshot of the patcher's cords in list order. The pointers are borrowed, so a test
// reads the list again after an undo or a reconnection instead of keeping an earlier result.
std::vector<t_jpatchline *> cordsOf(t_jpatcher *p)
{
    std::vector<t_jpatchline *> out;
    for (long i = 0, n = (long)linklist_getsize(p->p_lines); i < n; i++)
        out.push_back(static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, i)));
    return out;
}

// Gives each test its own patcher, view and counters, while JUCE itself is started once for the
// suite. The helpers take canvas coordinates and convert them, so the numbers in the tests can be
// compared directly with the boxes' rectangles.
class Connector : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The fade time is a static shared by every canvas in the process, so the old value is
        // kept here and put back in TearDown.
        savedFadeTime = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(800, 600);
        object *v = view->getViewObject();
        // Installed before a test adds boxes or cords, so that new cords get their components
        // through this function. The view object is captured as a pointer and stays valid as long
        // as the view does.
        view->getNotices().setCordMaker(
            [v](PatcherComponent &c, t_jpatchline *l) { return PatchlineObjectModel::makeComponent(c, l, v); });
        canvas().setInputSource(&pointer);
        canvas().getListeners().add(std::make_unique<ConnectCounter>(&begins, &ends));
    }
    void TearDown() override
    {
        // The order matters. The canvas must let go of the pointer while it still exists, the view
        // goes before the patcher it was built on, and the patcher is freed last.
        canvas().setInputSource(nullptr);
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    PatcherConnector &connector() const { return canvas().getConnector(); }
    PatcherComponentListenerList &hover() const { return canvas().getListeners(); }
    BoxComponent *comp(t_uitestbox *b) const { return view->getNotices().componentOf(&b->b); }
    t_jpatchercontroller *controller() const { return reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller); }
    std::string topUndo() const { return jpatchercontroller_topundoname(controller()); }

    juce::Point<int> world(double x, double y) const
    {
        // World coordinates are whole numbers, so a fractional canvas point, such as the centre of
        // an inlet, can lose its fraction here.
        int wx = 0, wy = 0;
        canvas().getZoomController().canvasToWorld(x, y, wx, wy);
        return {wx, wy};
    }
    // The pointer rests on canvas point (x, y).
    void pointAt(double x, double y)
    {
        // This changes nothing but the answer to getMousePosition. No event is sent, so the
        // connector sees the new place when it next asks or when a test calls it.
        pointer.screen = canvas().getWorldComponent()->localPointToGlobal(world(x, y));
    }
    // An event relative to the world component at canvas point (x, y).
    juce::MouseEvent event(double x, double y, juce::ModifierKeys mods = {})
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto p = world(x, y).toFloat();
        auto *w = canvas().getWorldComponent();
        // The same point serves as the current position and as the mouse-down position, so the
        // event is flagged as a drag while its distance from the press is zero. Motion therefore
        // has to come from the connector's history, not from the event.
        return juce::MouseEvent(source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, juce::Time(), p, juce::Time(), 1,
                                true);
    }
    // The pointer moves to (x, y) while a cord is pending: history, free ends and targeting.
    void dragTo(double x, double y)
    {
        // The pointer moves first so that the input source and the event agree, and the history
        // gets the point before the free ends are updated, because targeting takes its direction
        // from that history.
        pointAt(x, y);
        connector().addMousePositionToHistory(event(x, y));
        connector().updatePendingLinesEndpoint(world(x, y));
    }
    // The cord component of a cord, selected.
    PatchlineComponent *select(t_jpatchline *l)
    {
        // The result is null when the cord has no component or one of another type. Nothing is
        // selected then, and a caller that needs the component has to check for it.
        auto *line = dynamic_cast<PatchlineComponent *>(canvas().cordComponentFromCord(l));
        if (line) {
            canvas().getSelectedCords().addToSelection(line);
            // A selection set that tells its members has given the cord its handles already.
            if (line->getNumHandles() == 0)
                line->selectionStatusChanged(true);
        }
        return line;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Pointer pointer;
    int begins = 0, ends = 0;
    int savedFadeTime = 0;
};
juce::ScopedJuceInitialiser_GUI *Connector::gui_ = nullptr;

/* ------------------------------------------------------------------------------------------ direction */

TEST_F(Connector, DragLineNeedsTwoPointsFourUnitsApartAndPointsFromOldestToNewest)
{
    // The line starts at the newest point and runs 200 units on in the direction from the oldest
    // kept point to the newest. For the up-left row the motion is (-30, -40), 50 units long, so
    // the direction is (-0.6, -0.8) and the end is (-120, -160).
    struct Case {
        const char *what;
        std::vector<juce::Point<float>> points;   // oldest first
        bool exists;
        juce::Point<float> end;                   // with the newest point, when it exists
    };
    // The 3.9 and 4 unit rows fix the threshold from both sides: exactly 4 counts as motion. In
    // the eleven point row a kept first point would tilt the line almost level; with it gone the
    // motion is straight down, from 9 to 209.
    const Case cases[] = {
        {"one point", {{10, 10}}, false, {}},
        {"moved 3.9 units", {{10, 10}, {13.9f, 10}}, false, {}},
        {"moved exactly 4 units", {{10, 10}, {10, 14}}, true, {10, 214}},
        {"right", {{0, 0}, {5, 0}, {10, 0}}, true, {210, 0}},
        {"up-left", {{30, 40}, {0, 0}}, true, {-120, -160}},
        // Only the oldest of the last ten counts: the first point is pushed out by the eleventh.
        {"eleven points", {{-500, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}},
         true, {0, 209}},
    };
    for (const auto &c : cases) {
        // Without this the points of the row before would still be in the history and could serve
        // as the oldest point.
        connector().clearMousePositionHistory();
        for (auto p : c.points)
            connector().addCanvasPointToHistory(p);
        juce::Line<float> line;
        ASSERT_EQ(connector().getMouseDragLine(line), c.exists) << c.what;
        if (!c.exists)
            continue;
        // The start must be the newest point itself, so it is compared exactly. The end has been
        // through a float division by the length, so it gets a tolerance.
        EXPECT_EQ(line.getStart(), c.points.back()) << c.what;
        EXPECT_NEAR(line.getEndX(), c.end.x, 1e-3) << c.what;
        EXPECT_NEAR(line.getEndY(), c.end.y, 1e-3) << c.what;
    }
}

/* ------------------------------------------------------------------------------------------ targeting */

TEST_F(Connector, AutoTargetingPicksTheInletThePointerHeadsFor)
{
    // Source: one outlet at the bottom left of A. Targets below it, and one above it.
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    // A's bottom edge is at 120. This box begins at 250, below that edge, and the next one begins
    // at 20, above it, so the two lie on opposite sides for the side rule.
    t_uitestbox *b = uitestbox_new(patcher, 100, 250, 120, 20, 3, 0);   // three inlets
    t_uitestbox *above = uitestbox_new(patcher, 300, 20, 60, 20, 1, 0);
    ASSERT_TRUE(comp(a) && comp(b) && comp(above));
    double bx[3];
    for (long i = 0; i < 3; i++) {
        t_rect r{};
        ASSERT_EQ(jbox_ioplacement(&b->b, nullptr, i, &r, nullptr, 0), 0);
        // The placement is relative to the box, so the box's left edge, 100, is added, and half
        // the width moves the result to the inlet's centre.
        bx[i] = 100 + r.x + r.width / 2;
    }
    struct Case {
        const char *what;
        bool segmented;
        std::vector<juce::Point<float>> motion;   // history, oldest first; the pointer is at the last
        BoxComponent *target;                     // null: nothing highlighted
        int kind, index;
    };
    // Each motion row ends at the pointer. Going from 240 to 200 is 40 units upwards, so the wedge
    // opens away from the inlets and finds nothing. Going from 203 to 200 is 3 units, under the
    // threshold of 4, so there is no direction and nearness alone decides. In the segmented rows
    // B's top edge is 250: 248 is just outside it and 255 is inside.
    const Case cases[] = {
        {"still, near inlet 2", false, {{(float)bx[2] + 3, 240}}, comp(b), L::hoverInlet, 2},
        {"still, near inlet 0", false, {{(float)bx[0] - 5, 235}}, comp(b), L::hoverInlet, 0},
        {"straight: 90 units off still finds it", false, {{(float)bx[1], 160}}, comp(b), L::hoverInlet, 1},
        {"segmented: 2 units off finds nothing", true, {{(float)bx[1], 248}}, nullptr, 0, -1},
        {"segmented: on the box finds it", true, {{(float)bx[1], 255}}, comp(b), L::hoverInlet, 1},
        {"moving fast away from the inlets", false, {{(float)bx[1], 240}, {(float)bx[1], 200}}, nullptr, 0, -1},
        {"moving slowly away (under 4 units)", false, {{(float)bx[1], 203}, {(float)bx[1], 200}}, comp(b),
         L::hoverInlet, 1},
        {"moving towards them", false, {{(float)bx[1], 150}, {(float)bx[1], 200}}, comp(b), L::hoverInlet, 1},
        // Above the source's bottom edge (120) only boxes that begin above it are offered; below it, only
        // boxes that begin below it.
        {"above the source: the box above", false, {{330, 60}}, comp(above), L::hoverInlet, 0},
        {"below the source: not the box above", false, {{330, 125}}, nullptr, 0, -1},
    };
    for (const auto &c : cases) {
        connector().setSegmentedConnection(c.segmented);
        const auto last = c.motion.back();
        // The pointer is placed before the cord is started because starting one already looks for
        // a target at the pointer.
        pointAt(last.x, last.y);
        ASSERT_NE(connector().startConnecting(&a->b, 0, true), nullptr) << c.what;
        // Starting a cord may leave points in the history. Clearing it afterwards makes this row's
        // motion the whole of what the direction is taken from.
        connector().clearMousePositionHistory();
        for (auto p : c.motion)
            connector().addCanvasPointToHistory(p);
        connector().updateHighlightedInletOrOutlet(last.x, last.y);
        EXPECT_EQ(hover().getHoverTarget(), (juce::Component *)c.target) << c.what;
        // With no target the kind and index say nothing, so the 0 and -1 in those rows are
        // placeholders that are not compared.
        if (c.target) {
            EXPECT_EQ(hover().getHoverKind(), c.kind) << c.what;
            EXPECT_EQ(hover().getHoverIndex(), c.index) << c.what;
        }
        // Each row must end with its pending cord gone, or the next start would find one still
        // there. The check after the loop confirms that no row left a cord in the patcher.
        connector().abandonPendingLine(false);
    }
    EXPECT_TRUE(cordsOf(patcher).empty());
}

TEST_F(Connector, OverTheSourceBoxTheBoxItselfIsHighlightedAndTheBoxUnderThePointerAlwaysStays)
{
    // This box covers x 100 to 300 and y 100 to 140, so the point (150, 120) used below lies
    // inside it.
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 200, 40, 1, 1);
    // Begins above A's bottom edge (140) and reaches below it.
    t_uitestbox *tall = uitestbox_new(patcher, 320, 60, 60, 120, 1, 0);
    ASSERT_TRUE(comp(a) && comp(tall));
    pointAt(150, 120);
    ASSERT_NE(connector().startConnecting(&a->b, 0, true), nullptr);
    // The three searches in this test run with an empty history, so no direction of motion can
    // rule a box in or out.
    connector().clearMousePositionHistory();
    connector().updateHighlightedInletOrOutlet(150, 120);
    EXPECT_EQ(hover().getHoverTarget(), (juce::Component *)comp(a));
    EXPECT_EQ(hover().getHoverKind(), L::hoverBox);
    // Below the edge, beside the tall box, the side rule drops it (it begins above the edge)...
    connector().updateHighlightedInletOrOutlet(395, 160);
    EXPECT_EQ(hover().getHoverTarget(), nullptr);
    // ...but on it, it stays.
    connector().updateHighlightedInletOrOutlet(350, 160);
    EXPECT_EQ(hover().getHoverTarget(), (juce::Component *)comp(tall));
    EXPECT_EQ(hover().getHoverKind(), L::hoverInlet);
    EXPECT_EQ(hover().getHoverIndex(), 0);
    connector().abandonPendingLine(false);
}

TEST_F(Connector, BackgroundBoxesAreNotTargetsWhileTheBackgroundIsLocked)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 100, 200, 60, 20, 1, 0);
    ASSERT_TRUE(comp(a) && comp(b));
    object_attr_setlong(&b->b, gensym("background"), 1);
    // The unlocked round comes first and shows that the box can be reached from this point, 10
    // units above its top edge. The empty result in the locked round is then due to the lock and
    // not to distance.
    for (char locked : {0, 1}) {
        patcher->p_bglocked = locked;
        pointAt(110, 190);
        ASSERT_NE(connector().startConnecting(&a->b, 0, true), nullptr);
        connector().updateHighlightedInletOrOutlet(110, 190);
        EXPECT_EQ(hover().getHoverTarget(), locked ? nullptr : (juce::Component *)comp(b)) << (int)locked;
        connector().abandonPendingLine(false);
    }
    patcher->p_bglocked = 0;
}

TEST_F(Connector, FromAnInletTheSearchIsForOutlets)
{
    t_uitestbox *b = uitestbox_new(patcher, 100, 300, 60, 20, 1, 0);
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 2);
    ASSERT_TRUE(comp(a) && comp(b));
    t_rect r{};
    // The last argument selects the side: 1 asks for outlets, where the inlet tests pass 0. Index
    // 1 is A's second outlet, so a search that settled on the first one would fail.
    ASSERT_EQ(jbox_ioplacement(&a->b, nullptr, 1, &r, nullptr, 1), 0);
    const double ox = 100 + r.x + r.width / 2;
    pointAt(ox, 130);
    t_jpatchline *l = connector().startConnecting(&b->b, 0, false);
    ASSERT_NE(l, nullptr);
    // A cord keeps its outlet end in l_box1 and its inlet end in l_box2 whichever end it was drawn
    // from, so here the first one is still open.
    EXPECT_EQ(l->l_box1, nullptr);
    EXPECT_EQ(l->l_box2, &b->b);
    // No update has been called yet: the target was found by startConnecting itself, from the
    // pointer resting 10 units below A.
    EXPECT_EQ(hover().getHoverTarget(), (juce::Component *)comp(a));
    EXPECT_EQ(hover().getHoverKind(), L::hoverOutlet);
    EXPECT_EQ(hover().getHoverIndex(), 1);
    connector().finishPendingLine(event(ox, 130));
    auto cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 1u);
    EXPECT_EQ(cords[0]->l_box1, &a->b);
    EXPECT_EQ(cords[0]->l_outletnum, 1);
    EXPECT_EQ(cords[0]->l_box2, &b->b);
    EXPECT_EQ(cords[0]->l_connected, 1);
}

/* ------------------------------------------------------------------------------------------ connecting */

TEST_F(Connector, AStraightCordConnectsAsOneUndoableStepAndIsSelected)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 100, 200, 60, 20, 2, 0);
    ASSERT_TRUE(comp(a) && comp(b));
    pointAt(110, 125);
    t_jpatchline *l = connector().startConnecting(&a->b, 0, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(begins, 1);
    // A pending cord is already in the patcher and has a component on the canvas, although one end
    // is still open.
    ASSERT_NE(canvas().cordComponentFromCord(l), nullptr);
    // The free end follows the pointer.
    dragTo(140, 180);
    double ex = 0, ey = 0;
    jpatchline_getendpoint(l, &ex, &ey);
    EXPECT_NEAR(ex, 140, 1e-6);
    EXPECT_NEAR(ey, 180, 1e-6);
    dragTo(150, 195);
    // These are assertions because the release connects to whatever is highlighted. If the hover
    // were wrong, the checks after it would fail for a reason that is harder to see.
    ASSERT_EQ(hover().getHoverKind(), L::hoverInlet);
    ASSERT_EQ(hover().getHoverIndex(), 1);
    connector().finishPendingLine(event(150, 195));
    EXPECT_FALSE(connector().hasPendingLines());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(connector().getConnectionEndedDuringPress());
    ASSERT_EQ(cordsOf(patcher).size(), 1u);
    // Finishing fills in the open end of the same cord record, so the pointer returned by
    // startConnecting still names the connected cord.
    EXPECT_EQ(l->l_box2, &b->b);
    EXPECT_EQ(l->l_inletnum, 1);
    EXPECT_TRUE(canvas().getSelectedCords().isSelected(canvas().cordComponentFromCord(l)));
    ASSERT_TRUE(jpatchercontroller_canundo(controller()));
    // One undo has to empty the patcher, which shows that starting, dragging and connecting were
    // recorded as a single step. The cord pointer is not used after this.
    jpatchercontroller_undo(controller());
    EXPECT_TRUE(cordsOf(patcher).empty());
}

TEST_F(Connector, ASegmentedCordKeepsItsCornersAndConnectsThroughThem)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 300, 300, 60, 20, 1, 0);
    ASSERT_TRUE(comp(a) && comp(b));
    // Set before the cord is started, because the cord takes its straightening threshold when it
    // is made.
    connector().setSegmentedConnection(true);
    pointAt(160, 200);
    t_jpatchline *l = connector().startConnecting(&a->b, 0, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_straightthresh, 5.0);
    // A click on the empty canvas adds a corner (away from the outlet's line, so nothing straightens it); the
    // free end goes on following the pointer.
    connector().insertPendingLineEndpoint(l, world(160, 200));
    dragTo(250, 240);
    // The first midpoint is the corner just added and the last one is the free end, which moves
    // with the pointer. The array holds x and y in turn, so entries 0 and 1 are the corner (160,
    // 200) and entries 2 and 3 are (250, 240).
    ASSERT_EQ(l->l_midpoints->count, 2);
    EXPECT_NEAR(l->l_midpoints->xy[0], 160, 1e-6);
    EXPECT_NEAR(l->l_midpoints->xy[1], 200, 1e-6);
    EXPECT_NEAR(l->l_midpoints->xy[2], 250, 1e-6);
    EXPECT_NEAR(l->l_midpoints->xy[3], 240, 1e-6);
    // Only a box right under the pointer is a target.
    EXPECT_EQ(hover().getHoverTarget(), nullptr);
    dragTo(310, 305);
    ASSERT_EQ(hover().getHoverTarget(), (juce::Component *)comp(b));
    connector().finishPendingLine(event(310, 305));
    EXPECT_EQ(l->l_box2, &b->b);
    // Once the cord has its inlet, the midpoint that followed the pointer is dropped, as the inlet
    // now ends the cord. Of the two midpoints the corner alone remains.
    ASSERT_EQ(l->l_midpoints->count, 1);
    EXPECT_NEAR(l->l_midpoints->xy[0], 160, 1e-6);
    EXPECT_NEAR(l->l_midpoints->xy[1], 200, 1e-6);
}

TEST_F(Connector, ReleasingAwayFromAnyInletOrAbandoningLeavesNoCord)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    ASSERT_TRUE(comp(a));
    // Both ways of giving up must leave the same state: no cord in the patcher and nothing to
    // undo, so a failed attempt can't be seen in the history.
    for (bool finish : {true, false}) {
        pointAt(500, 500);
        ASSERT_NE(connector().startConnecting(&a->b, 0, true), nullptr);
        dragTo(520, 520);
        if (finish)
            connector().finishPendingLine(event(520, 520));
        else
            connector().abandonPendingLine(false);
        EXPECT_TRUE(cordsOf(patcher).empty()) << finish;
        EXPECT_FALSE(jpatchercontroller_canundo(controller())) << finish;
    }
    // Each round begins once and ends once, so a listener can pair the two calls however the
    // connection ends.
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(Connector, ShiftReleaseConnectsAndStartsAnotherCordFromTheSameOutletWithItsFormatting)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 2);
    t_uitestbox *b = uitestbox_new(patcher, 100, 200, 60, 20, 1, 0);
    ASSERT_TRUE(comp(a) && comp(b));
    pointAt(110, 195);
    // The cord starts from the second outlet, so a follow-up cord that fell back to outlet 0 would
    // be caught below.
    t_jpatchline *l = connector().startConnecting(&a->b, 1, true);
    ASSERT_NE(l, nullptr);
    const t_jrgba red{1, 0, 0, 1};
    jpatchline_setcolor(l, &red);
    dragTo(112, 198);
    ASSERT_EQ(hover().getHoverKind(), L::hoverInlet);
    connector().finishPendingLine(event(112, 198, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(l->l_box2, &b->b);
    ASSERT_TRUE(connector().hasPendingLines());
    EXPECT_TRUE(connector().isContinueConnecting());
    // The first cord is connected and no longer pending, so index 0 is the new one. It has the
    // same box and outlet, an open inlet end and the red set on the first cord.
    t_jpatchline *next = connector().getPendingLine(0);
    EXPECT_NE(next, l);
    EXPECT_EQ(next->l_box1, &a->b);
    EXPECT_EQ(next->l_outletnum, 1);
    EXPECT_EQ(next->l_box2, nullptr);
    EXPECT_EQ(next->l_color.red, 1.0);
    EXPECT_EQ(next->l_color.green, 0.0);
    // A continued connection does not select what it made.
    EXPECT_FALSE(canvas().getSelectedCords().isSelected(canvas().cordComponentFromCord(l)));
    connector().abandonPendingLine(false);
    // Abandoning removes the cord that is still pending and leaves the one already connected.
    EXPECT_EQ(cordsOf(patcher).size(), 1u);
}

TEST_F(Connector, ACanvasClosedMidConnectionLeavesNoHalfCord)
{
    t_uitestbox *a = uitestbox_new(patcher, 100, 100, 60, 20, 1, 1);
    ASSERT_TRUE(comp(a));
    pointAt(300, 300);
    ASSERT_NE(connector().startConnecting(&a->b, 0, true), nullptr);
    // The view is destroyed in the middle of a connection, so the canvas first gives up the
    // pointer, in the same order as in TearDown. The patcher lives on, which lets the next check
    // look for a leftover cord.
    canvas().setInputSource(nullptr);
    view.reset();
    EXPECT_TRUE(cordsOf(patcher).empty());
    // TearDown reaches the canvas through the view, so it needs one to exist. Without this new
    // view it would go through a null pointer.
    view = std::make_unique<PatcherCanvasView>(patcher);
    canvas().setInputSource(&pointer);
}

/* ------------------------------------------------------------------------------------------ handles */

class Reconnect : public Connector {
protected:
    void SetUp() override
    {
        // The base fixture makes the patcher and the view, so it has to run before any box is
        // created. A failed assertion in this method keeps the test body from running with null
        // pointers.
        Connector::SetUp();
        a = uitestbox_new(patcher, 100, 100, 120, 20, 1, 1);
        b = uitestbox_new(patcher, 100, 250, 120, 20, 3, 0);
        c = uitestbox_new(patcher, 300, 250, 120, 20, 3, 0);
        ASSERT_TRUE(comp(a) && comp(b) && comp(c));
        ab = uitest_connect(patcher, &a->b, 0, &b->b, 1);
        ASSERT_NE(ab, nullptr);
        line = select(ab);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->getNumHandles(), 2);
        inletHandle = line->getHandle(1);
        ASSERT_FALSE(inletHandle->getIsOnOutletSide());
        // handleDragConnection is given an event but no handle, so the active handle and the
        // hovered cord must be set on the canvas beforehand, as they would be with the pointer on
        // the handle.
        canvas().setActivePatchlineHandleComponent(inletHandle);
        hover().setHover(line, L::hoverLine, 0);
    }
    double inletX(t_uitestbox *box, long n)
    {
        t_rect r{};
        // An ASSERT would return without a value, which a function returning double doesn't allow,
        // so a failed placement is reported here and the sum goes on with a zero rectangle.
        EXPECT_EQ(jbox_ioplacement(&box->b, nullptr, n, &r, nullptr, 0), 0);
        return box->b.b_patching_rect.x + r.x + r.width / 2;
    }

    t_uitestbox *a = nullptr, *b = nullptr, *c = nullptr;
    // An ordinary handle drag replaces this cord with a new one, so this pointer and the component
    // below must not be used after it. With option held the original stays and they remain usable.
    t_jpatchline *ab = nullptr;
    PatchlineComponent *line = nullptr;
    PatchlineHandleComponent *inletHandle = nullptr;
};

TEST_F(Reconnect, DraggingTheInletHandleToAnotherInletMovesTheCordAsOneStep)
{
    pointAt(inletX(b, 1), 240);
    connector().handleDragConnection(event(inletX(b, 1), 240));
    EXPECT_TRUE(connector().isReconnecting());
    // Dragging an end makes a new pending cord that keeps A's outlet and has its inlet end open,
    // so the patcher still holds one cord and not two.
    ASSERT_EQ(connector().getNumPendingLines(), 1);
    t_jpatchline *moving = connector().getPendingLine(0);
    EXPECT_EQ(moving->l_box1, &a->b);
    EXPECT_EQ(moving->l_box2, nullptr);
    // The dragged handle went with the new cord; the old cord is gone.
    EXPECT_EQ(inletHandle->getLine(), canvas().cordComponentFromCord(moving));
    ASSERT_EQ(cordsOf(patcher).size(), 1u);
    dragTo(inletX(c, 2), 245);
    ASSERT_EQ(hover().getHoverTarget(), (juce::Component *)comp(c));
    ASSERT_EQ(hover().getHoverIndex(), 2);
    connector().finishPendingLine(event(inletX(c, 2), 245));
    auto cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 1u);
    EXPECT_EQ(cords[0]->l_box1, &a->b);
    EXPECT_EQ(cords[0]->l_box2, &c->b);
    EXPECT_EQ(cords[0]->l_inletnum, 2);
    // Taking out the old cord and connecting the new one are closed under one name. With the
    // transaction shut, the undo below brings back the old connection in a single step.
    EXPECT_EQ(topUndo(), "movelines");
    EXPECT_FALSE(connector().isTransactionOpen());
    // One undo puts the cord back where it was.
    jpatchercontroller_undo(controller());
    cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 1u);
    EXPECT_EQ(cords[0]->l_box2, &b->b);
    EXPECT_EQ(cords[0]->l_inletnum, 1);
}

TEST_F(Reconnect, ReleasingAtTheFormerInletLeavesNoUndoStepAndTheCordInPlace)
{
    connector().handleDragConnection(event(inletX(b, 1), 240));
    dragTo(inletX(b, 1), 245);
    ASSERT_EQ(hover().getHoverTarget(), (juce::Component *)comp(b));
    ASSERT_EQ(hover().getHoverIndex(), 1);
    // The cord ends where it began, so although one was taken out and another connected on the
    // way, no step may remain that would undo to the same picture.
    connector().finishPendingLine(event(inletX(b, 1), 245));
    auto cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 1u);
    EXPECT_EQ(cords[0]->l_box1, &a->b);
    EXPECT_EQ(cords[0]->l_box2, &b->b);
    EXPECT_EQ(cords[0]->l_inletnum, 1);
    EXPECT_EQ(cords[0]->l_connected, 1);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(Reconnect, ReleasingOverEmptyCanvasDeletesTheCordAsAnUndoableRemoval)
{
    connector().handleDragConnection(event(inletX(b, 1), 240));
    // This point is far from every box, so there is no target. The removal must stay undoable,
    // unlike giving up a newly drawn cord, because the cord existed before the drag.
    dragTo(700, 500);
    connector().finishPendingLine(event(700, 500));
    EXPECT_TRUE(cordsOf(patcher).empty());
    EXPECT_EQ(topUndo(), "removeline");
    jpatchercontroller_undo(controller());
    ASSERT_EQ(cordsOf(patcher).size(), 1u);
}

TEST_F(Reconnect, OptionDragDuplicatesTheCord)
{
    // Option matters at the start of the drag. The release below carries no modifier, and the copy
    // is still made.
    connector().handleDragConnection(event(inletX(b, 1), 240, juce::ModifierKeys::altModifier));
    ASSERT_EQ(connector().getNumPendingLines(), 1);
    EXPECT_EQ(cordsOf(patcher).size(), 2u);   // the original stays
    dragTo(inletX(c, 0), 245);
    connector().finishPendingLine(event(inletX(c, 0), 245));
    auto cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 2u);
    EXPECT_EQ(ab->l_box2, &b->b);
    // Picks whichever cord isn't the original, so the test doesn't depend on the order of the
    // list.
    t_jpatchline *dup = cords[0] == ab ? cords[1] : cords[0];
    EXPECT_EQ(dup->l_box1, &a->b);
    EXPECT_EQ(dup->l_box2, &c->b);
    EXPECT_EQ(dup->l_inletnum, 0);
    EXPECT_EQ(topUndo(), "dupconnection");
}

TEST_F(Reconnect, CordsSharingTheDraggedEndMoveTogetherSpreadByTheTargetsInletSpacing)
{
    // Three selected cords leave A's outlet for B's inlets 0, 1 and 2; the handle of the one to inlet 1 is
    // dragged.
    t_jpatchline *a0 = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    t_jpatchline *a2 = uitest_connect(patcher, &a->b, 0, &b->b, 2);
    // The fixture has already selected the cord to inlet 1, so these two bring the selection to
    // three. All of them leave the same outlet, which is why they move with the dragged one.
    select(a0);
    select(a2);
    connector().handleDragConnection(event(inletX(b, 1), 240));
    ASSERT_EQ(connector().getNumPendingLines(), 3);
    // Over C's middle inlet all three fit, spread like C's inlets.
    dragTo(inletX(c, 1), 245);
    ASSERT_EQ(hover().getHoverTarget(), (juce::Component *)comp(c));
    ASSERT_EQ(hover().getHoverIndex(), 1);
    // The dragged cord goes to the pointer's inlet and the others keep their distance from it in
    // inlets: one to the left, one to the right. The spacing is thus the gap between two
    // neighbouring inlets of C.
    const double pitch = inletX(c, 1) - inletX(c, 0);
    EXPECT_NEAR(connector().getPendingLineSpacing(), pitch, 1e-9);
    // This local vector hides the fixture's counter of the same name. It is sorted before the
    // checks because the order of the pending cords is not part of what is tested.
    std::vector<double> ends;
    for (int i = 0; i < 3; i++) {
        double x = 0, y = 0;
        jpatchline_getendpoint(connector().getPendingLine(i), &x, &y);
        ends.push_back(x);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_NEAR(ends[0], inletX(c, 1) - pitch, 1e-6);
    EXPECT_NEAR(ends[1], inletX(c, 1), 1e-6);
    EXPECT_NEAR(ends[2], inletX(c, 1) + pitch, 1e-6);
    // Over C's last inlet the third cord would need an inlet 3: nothing is offered.
    dragTo(inletX(c, 2) + 2, 245);
    EXPECT_EQ(hover().getHoverTarget(), nullptr);
    // The pointer has to go back to the middle inlet before the release, as the last move left no
    // target and the cords would have nothing to connect to.
    dragTo(inletX(c, 1), 245);
    connector().finishPendingLine(event(inletX(c, 1), 245));
    auto cords = cordsOf(patcher);
    ASSERT_EQ(cords.size(), 3u);
    std::vector<long> inlets;
    for (auto *l : cords) {
        EXPECT_EQ(l->l_box2, &c->b);
        inlets.push_back((long)l->l_inletnum);
    }
    std::sort(inlets.begin(), inlets.end());
    EXPECT_EQ(inlets, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(topUndo(), "movelines");
}

} // namespace
} // namespace PatcherConnector_tests
