// Box components of a real patcher on a canvas off the desktop, fed synthesised mouse and key events: what
// reaches the object in a locked and an unlocked view, the drag-delta mode, the multitouch record, keys
// released on focus loss, the box listeners, the hover state's listener events, hint tooltips, and the
// canvas's own presses (rubber band, new object box on a double click, open-rectangle sizing), and a cord
// dragged from an outlet to an inlet.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/groups/jboxgroup.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxInputListeners.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "mousefixture_helper.h"
#include "postcapture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BoxInput_tests {
namespace {

using Log = std::vector<std::string>;
using M = juce::ModifierKeys;

struct Input : CanvasInputSource {
    juce::ModifierKeys mods;
    juce::Point<int> mouse;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return mouse; }
};

// Logs the hover events the canvas raises.
struct HoverLog : PatcherComponentListener {
    Log *log;
    explicit HoverLog(Log *l) : log(l) {}
    void mouseEnterOutletArea(PatcherComponent *) override { log->push_back("enter outlet"); }
    void mouseExitOutletArea(PatcherComponent *) override { log->push_back("exit outlet"); }
    void mouseEnterInletArea(PatcherComponent *) override { log->push_back("enter inlet"); }
    void mouseExitInletArea(PatcherComponent *) override { log->push_back("exit inlet"); }
    void mouseEnterBox(PatcherComponent *) override { log->push_back("enter box"); }
    void mouseExitBox(PatcherComponent *) override { log->push_back("exit box"); }
};

class BoxInputTest : public ::testing::Test {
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
        patcher = uitest_patcher_new_for_mouse();
        ASSERT_NE(patcher, nullptr);
        mousetest_log().clear();
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        BoxComponent::s_current_box_keys_down.clear();
    }
    static t_jpatcher *uitest_patcher_new_for_mouse()
    {
        return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    }
    void show(bool locked)
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(400, 300);
        view->getCanvas().setInputSource(&input);
        view->setLocked(locked);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    BoxComponent *comp(t_mousetestbox *b) { return view->getNotices().componentOf(&b->b); }
    // The component's local point of a box-relative canvas point (zoom 1: the margin is 7 pixels).
    static juce::Point<float> at(double x, double y) { return {(float)(x + 7), (float)(y + 7)}; }
    // The world point (canvas layers) of a canvas point.
    juce::Point<float> world(double x, double y)
    {
        int wx = 0, wy = 0;
        canvas().canvasToComponentPosition(x, y, canvas().getWorldComponent(), wx, wy);
        return {(float)wx, (float)wy};
    }
    void click(BoxComponent *c, juce::Point<float> p, M mods = M(M::leftButtonModifier))
    {
        c->mouseDown(mousetest_event(c, p, mods));
        c->mouseUp(mousetest_event(c, p, M(mods.getRawFlags() & ~M::allMouseButtonModifiers)));
    }
    static Log without(const Log &log, const std::string &drop)
    {
        Log out;
        for (const auto &s : log)
            if (s != drop)
                out.push_back(s);
        return out;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Input input;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *BoxInputTest::gui_ = nullptr;

TEST_F(BoxInputTest, ALockedViewGivesPressDragAndReleaseToTheObjectInBoxUnits)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    show(true);
    BoxComponent *c = comp(b);
    ASSERT_NE(c, nullptr);
    const M left(M::leftButtonModifier);
    c->mouseDown(mousetest_event(c, at(10, 5), left));
    c->mouseDrag(mousetest_event(c, at(14, 9), left, at(10, 5), 1, true));
    c->mouseUp(mousetest_event(c, at(14, 9), M(), at(10, 5), 1, true));
    EXPECT_EQ(mousetest_log(), (Log{"mousedown 10 5 16", "mousedrag 14 9 16", "mouseup 14 9 0"}));
    EXPECT_EQ(usergesture_get(), nullptr);   // the press's gesture ended with it
}

TEST_F(BoxInputTest, AnUnlockedClickSelectsTheBoxAndTheObjectGetsNothingUnlessItAsks)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    show(false);
    BoxComponent *c = comp(b);
    click(c, at(20, 15));
    EXPECT_TRUE(canvas().getSelectedBoxes().isSelected(c));
    EXPECT_EQ(without(mousetest_log(), "wantsunlockedinteraction"), Log{});

    // An object that asks for unlocked interaction is operated, and the selection is cleared for it.
    mousetest_log().clear();
    b->wantsunlocked = 1;
    click(c, at(20, 15));
    EXPECT_EQ(without(mousetest_log(), "wantsunlockedinteraction"), (Log{"mousedown 20 15 16", "mouseup 20 15 0"}));
    EXPECT_FALSE(canvas().getSelectedBoxes().isSelected(c));
}

TEST_F(BoxInputTest, DragDeltaModeReportsMovesAndReleasesAtThePress)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30, false, JBOX_MOUSEDRAGDELTA);
    show(true);
    BoxComponent *c = comp(b);
    const M left(M::leftButtonModifier);
    c->mouseDown(mousetest_event(c, at(10, 5), left));
    c->mouseDrag(mousetest_event(c, at(13, 9), left, at(10, 5), 1, true));
    c->mouseDrag(mousetest_event(c, at(13, 9), left, at(10, 5), 1, true));   // no move: nothing
    c->mouseDrag(mousetest_event(c, at(11, 9), left, at(10, 5), 1, true));
    c->mouseUp(mousetest_event(c, at(11, 9), M(), at(10, 5), 1, true));
    EXPECT_EQ(mousetest_log(), (Log{"mousedown 10 5 16", "mousedragdelta 3 4 16", "mousedragdelta -2 0 16",
                                    "mouseup 10 5 0"}));
}

TEST_F(BoxInputTest, AMultitouchObjectGetsThePointerRecordAndPlainDoubleClicks)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30, true);
    show(true);
    BoxComponent *c = comp(b);
    const M left(M::leftButtonModifier);
    c->mouseDown(mousetest_event(c, at(10, 5), left));
    c->mouseUp(mousetest_event(c, at(10, 5), M()));
    c->mouseDoubleClick(mousetest_event(c, at(10, 5), left, at(10, 5), 2));
    EXPECT_EQ(mousetest_log(), (Log{"mt_mousedown kind 1 index 0 x 10 y 5 mods 16",
                                    "mt_mouseup kind 1 index 0 x 10 y 5 mods 0", "mousedoubleclick 10 5 16"}));
    EXPECT_EQ(usergesture_get(), nullptr);
}

TEST_F(BoxInputTest, KeysAndFocusAreTheObjectsWhenLockedOrWhileItIsOperatedButKeysNeverInMappingMode)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    struct Case {
        bool locked, interaction, mapping;
        bool key, focus;
    };
    const Case cases[] = {
        {false, false, false, false, false}, {true, false, false, true, true}, {false, true, false, true, true},
        {true, false, true, false, true},    {false, true, true, false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.locked ? "locked" : "unlocked") + (k.interaction ? " operated" : "") +
                     (k.mapping ? " mapping" : ""));
        show(k.locked);
        view->setViewAttribute("unlockedinteraction", k.interaction ? 1 : 0);
        view->setViewAttribute("ismappingenabled", k.mapping ? 1 : 0);
        BoxComponent *c = comp(b);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(canvas().keyPressed(juce::KeyPress('a'), c), k.key);
        EXPECT_EQ(canvas().focusGained(juce::Component::focusChangedDirectly, c), k.focus);
    }
}

TEST_F(BoxInputTest, KeysHeldWhenFocusIsLostAreReleasedTheLaterFirst)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    show(true);
    BoxComponent *c = comp(b);
    EXPECT_TRUE(c->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(c->keyPressed(juce::KeyPress('b')));
    EXPECT_TRUE(c->keyPressed(juce::KeyPress('a')));   // a repeat is held once
    c->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(mousetest_log(), (Log{"key 97", "key 98", "key 97", "keyup 98", "keyup 97"}));
    EXPECT_TRUE(BoxComponent::s_current_box_keys_down.isEmpty());
}

TEST_F(BoxInputTest, BoxListenersHearTheBoxsOwnEventsOnly)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    object *listener = mousetest_listener_new();
    ASSERT_EQ(jpatcher_addboxlistener(patcher, listener), 0);
    show(true);
    BoxComponent *c = comp(b);
    BoxComponentMouseListener probe(*c);
    juce::Component child;
    c->addAndMakeVisible(child);
    probe.mouseEnter(mousetest_event(c, at(1, 1)));
    probe.mouseDown(mousetest_event(c, at(1, 1)));
    probe.mouseDown(mousetest_event(&child, {1, 1}));   // a child's event: not passed on
    probe.mouseUp(mousetest_event(c, at(1, 1)));
    probe.mouseExit(mousetest_event(c, at(1, 1)));
    EXPECT_EQ(mousetest_log(), (Log{"boxmouseenter", "boxmousedown", "boxmouseup", "boxmouseleave"}));
    c->removeChildComponent(&child);
    jpatcher_removeboxlistener(patcher, listener);
    object_free(listener);
}

TEST_F(BoxInputTest, AnObjectThatAsksHearsItsBoxMoveOnScreenAndOthersHearNothing)
{
    t_mousetestbox *w = mousetest_watchedbox_new(patcher, 50, 50, 60, 30);
    t_mousetestbox *b = mousetestbox_new(patcher, 150, 50, 60, 30);
    show(false);
    BoxComponent *cw = comp(w), *cb = comp(b);
    ASSERT_NE(cw, nullptr);
    ASSERT_NE(cb, nullptr);
    juce::Component *above = cw->getParentComponent();
    ASSERT_NE(above, nullptr);
    struct Step {
        const char *what;
        std::function<void()> act;
        Log heard;
    };
    const Step steps[] = {
        {"its box moves", [&] { cw->setTopLeftPosition(cw->getPosition() + juce::Point<int>(5, 0)); },
         {"boxscreenrectchanged"}},
        {"its box is resized", [&] { cw->setSize(cw->getWidth() + 4, cw->getHeight()); }, {"boxscreenrectchanged"}},
        {"a component above it moves", [&] { above->setTopLeftPosition(above->getPosition() + juce::Point<int>(0, 7)); },
         {"boxscreenrectchanged"}},
        {"another box moves", [&] { cb->setTopLeftPosition(cb->getPosition() + juce::Point<int>(5, 0)); }, {}},
    };
    for (const Step &step : steps) {
        mousetest_log().clear();
        step.act();
        EXPECT_EQ(mousetest_log(), step.heard) << step.what;
    }
}

TEST_F(BoxInputTest, TheHoverStateTellsListenersOnceAndPairsExitWithEnter)
{
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 50, 60, 30);
    show(false);
    BoxComponent *c = comp(b);
    Log log;
    canvas().getListeners().add(std::make_unique<HoverLog>(&log));
    struct Step {
        int kind;
        juce::Component *target;
        int index;
        Log events;
    } steps[] = {
        {2, c, 0, {"enter inlet"}},
        {2, c, 0, {}},                                 // the same again: nothing
        {3, c, 0, {"exit inlet", "enter outlet"}},     // inlet to outlet of the same box
        {2, c, 0, {"exit outlet", "enter inlet"}},
        {2, c, 1, {"exit inlet", "enter inlet"}},      // another inlet
        {7, c, 0, {"exit inlet", "enter box"}},        // the body of a box in editing hovers the box
        {0, nullptr, 0, {"exit box"}},
    };
    for (const auto &s : steps) {
        log.clear();
        canvas().updateMouseNearParameters(s.kind, s.target, s.index);
        EXPECT_EQ(log, s.events) << s.kind << " " << s.index;
        EXPECT_EQ(canvas().getMouseNearKind(), s.kind);
    }
}

TEST_F(BoxInputTest, ALockedViewShowsTheFrontMostHintUnderTheMouseEvenBelowABoxWithout)
{
    t_mousetestbox *hinted = mousetestbox_new(patcher, 50, 50, 60, 30);
    t_mousetestbox *plain = mousetestbox_new(patcher, 60, 55, 60, 30);   // made later: in front
    t_mousetestbox *empty = mousetestbox_new(patcher, 200, 50, 60, 30);
    jbox_set_hintstring(&hinted->b, "alpha");
    jbox_set_hintstring(&empty->b, "");
    show(true);
    BoxComponent *h = comp(hinted), *p = comp(plain), *e = comp(empty);
    input.mouse = p->localPointToGlobal(at(5, 5).toInt());   // over both boxes
    EXPECT_EQ(canvas().getTooltipClientForHintObjectUnderMouse(), h);
    EXPECT_EQ(p->getTooltip(), "alpha");
    EXPECT_EQ(canvas().getTooltip(), "alpha");
    input.mouse = e->localPointToGlobal(at(5, 5).toInt());   // an empty hint is no hint
    EXPECT_EQ(canvas().getTooltipClientForHintObjectUnderMouse(), nullptr);
    EXPECT_EQ(e->getTooltip(), "");
    // Unlocked, no hints at all.
    view->setLocked(false);
    input.mouse = p->localPointToGlobal(at(5, 5).toInt());
    EXPECT_EQ(canvas().getTooltipClientForHintObjectUnderMouse(), nullptr);
    EXPECT_EQ(h->getTooltip(), "");
}

// A click on a grouped box selects its group without handles; a double click selects that member alone with
// its handles, and a click on another member of the same group then selects that one alone.
TEST_F(BoxInputTest, AClickSelectsTheGroupAndADoubleClickOneMemberAlone)
{
    t_mousetestbox *a = mousetestbox_new(patcher, 20, 20, 40, 20);
    t_mousetestbox *b = mousetestbox_new(patcher, 100, 20, 40, 20);
    t_mousetestbox *c = mousetestbox_new(patcher, 200, 20, 40, 20);
    atom members[2];
    atom_setobj(members, a);
    atom_setobj(members + 1, b);
    show(false);   // groups are made through a view of the patcher
    ASSERT_EQ(jpatcher_newboxgroup(patcher, 2, members), 0);
    auto selected = [&] {
        std::vector<BoxComponent *> out;
        for (auto *x : {comp(a), comp(b), comp(c)})
            if (canvas().getSelectedBoxes().contains(x))
                out.push_back(x);
        return out;
    };
    click(comp(a), at(20, 10));
    EXPECT_EQ(selected(), (std::vector<BoxComponent *>{comp(a), comp(b)}));
    EXPECT_TRUE(canvas().getBoxSizingComponents(comp(a)).empty());

    const M left(M::leftButtonModifier);
    BoxComponent *ca = comp(a);
    ca->mouseDown(mousetest_event(ca, at(20, 10), left, {-1, -1}, 2));
    ca->mouseUp(mousetest_event(ca, at(20, 10), M(), {-1, -1}, 2));
    ca->mouseDoubleClick(mousetest_event(ca, at(20, 10), M(), {-1, -1}, 2));
    EXPECT_EQ(selected(), (std::vector<BoxComponent *>{comp(a)}));
    EXPECT_EQ(canvas().getGroupIndividualSelection(), comp(a));
    EXPECT_FALSE(canvas().getBoxSizingComponents(comp(a)).empty());

    click(comp(b), at(20, 10));
    EXPECT_EQ(selected(), (std::vector<BoxComponent *>{comp(b)}));
    EXPECT_FALSE(canvas().getBoxSizingComponents(comp(b)).empty());

    // A box outside the group forgets the member and selects itself alone.
    click(comp(c), at(20, 10));
    EXPECT_EQ(selected(), (std::vector<BoxComponent *>{comp(c)}));
    EXPECT_EQ(canvas().getGroupIndividualSelection(), nullptr);
}

TEST_F(BoxInputTest, ARubberBandSelectsWhatItCoversAndShiftFlipsIt)
{
    t_mousetestbox *a = mousetestbox_new(patcher, 50, 50, 40, 20);
    t_mousetestbox *b = mousetestbox_new(patcher, 150, 50, 40, 20);
    show(false);
    auto *w = canvas().getWorldComponent();
    auto band = [&](juce::Point<float> from, juce::Point<float> to, M mods) {
        const M down(mods.getRawFlags() | M::leftButtonModifier);
        canvas().mouseDown(mousetest_event(w, from, down));
        canvas().mouseDrag(mousetest_event(w, to, down, from, 1, true));
        EXPECT_TRUE(canvas().getMouseState().rubberBand);
        canvas().mouseUp(mousetest_event(w, to, mods, from, 1, true));
        EXPECT_FALSE(canvas().getMouseState().rubberBand);
    };
    band(world(20, 20), world(100, 100), M());
    EXPECT_TRUE(canvas().getSelectedBoxes().isSelected(comp(a)));
    EXPECT_FALSE(canvas().getSelectedBoxes().isSelected(comp(b)));
    // Shift over both: a (selected at the start) goes off, b comes on.
    band(world(20, 20), world(250, 100), M(M::shiftModifier));
    EXPECT_FALSE(canvas().getSelectedBoxes().isSelected(comp(a)));
    EXPECT_TRUE(canvas().getSelectedBoxes().isSelected(comp(b)));
    EXPECT_EQ(canvas().getMouseState().sourceIndex, -1);   // the press ended
}

// An Alt-click on a box in an unlocked view asks the box for its help on the release, selected or not, and
// makes no copy (Alt-drag duplicates only once the pointer moves); Shift with it deselects instead.
TEST_F(BoxInputTest, AnAltClickAsksTheBoxForHelpAndMakesNoCopy)
{
    t_mousetestbox *a = mousetestbox_new(patcher, 50, 50, 60, 20);
    show(false);
    struct Case {
        const char *what;
        bool selectedBefore;
        M mods;
        long helps;
    };
    const Case cases[] = {
        {"Alt, not selected", false, M(M::altModifier | M::leftButtonModifier), 1},
        {"Alt, selected", true, M(M::altModifier | M::leftButtonModifier), 1},
        {"plain, selected", true, M(M::leftButtonModifier), 0},
        {"Shift and Alt, selected", true, M(M::shiftModifier | M::altModifier | M::leftButtonModifier), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        canvas().getSelectedBoxes().deselectAll();
        if (c.selectedBefore)
            canvas().getSelectedBoxes().selectOnly(comp(a));
        mousetest_log().clear();
        click(comp(a), at(20, 10), c.mods);
        const Log &log = mousetest_log();
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("help")), c.helps);
        EXPECT_EQ(linklist_getsize(patcher->p_boxes), 1);
        EXPECT_FALSE(comp(a)->isEditing());
    }
}

// Ctrl (the command key) at the release of a rubber band shows the scaling overlay around the boxes it
// selected, in place of their own handles; a plain rubber band shows none.
TEST_F(BoxInputTest, ACtrlRubberBandShowsTheScalingOverlayAroundWhatItSelected)
{
    mousetestbox_new(patcher, 50, 50, 40, 20);
    show(false);
    auto *w = canvas().getWorldComponent();
    struct Case {
        M mods;
        bool asks;
    };
    for (const Case &c : {Case{M(), false}, Case{M(M::commandModifier), true}}) {
        canvas().getSelectedBoxes().deselectAll();
        const M down(c.mods.getRawFlags() | M::leftButtonModifier);
        const auto from = world(20, 20), to = world(100, 100);
        canvas().mouseDown(mousetest_event(w, from, down));
        canvas().mouseDrag(mousetest_event(w, to, down, from, 1, true));
        canvas().mouseUp(mousetest_event(w, to, c.mods, from, 1, true));
        EXPECT_EQ(canvas().boxselectcount(), 1);
        EXPECT_EQ(canvas().isScaleActive(), c.asks);
        EXPECT_EQ(canvas().getNumBoxSizingComponents(), c.asks ? 0 : 4) << "the overlay's handles stand in";
    }
}

TEST_F(BoxInputTest, ADoubleClickOnTheEmptyUnlockedCanvasMakesAnObjectBoxOnTheGrid)
{
    show(false);
    view->setViewAttribute("gridsnap", 1);
    jpatcher_setgridsize(patcher, 15, 15);
    auto *w = canvas().getWorldComponent();
    const auto p = world(37, 52);
    const M left(M::leftButtonModifier);
    const long before = (long)linklist_getsize(patcher->p_boxes);
    for (int clicks = 1; clicks <= 2; ++clicks) {
        canvas().mouseDown(mousetest_event(w, p, left, p, clicks));
        canvas().mouseUp(mousetest_event(w, p, M(), p, clicks));
    }
    ASSERT_EQ((long)linklist_getsize(patcher->p_boxes), before + 1);
    t_jbox *made = (t_jbox *)linklist_getindex(patcher->p_boxes, (long)linklist_getsize(patcher->p_boxes) - 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->b_patching_rect.x, 30);
    EXPECT_EQ(made->b_patching_rect.y, 45);
    EXPECT_STREQ(jpatchercontroller_topundoname((t_jpatchercontroller *)patcher->p_controller), "insertobject");

    // A double click whose first click was on a box makes nothing.
    t_mousetestbox *b = mousetestbox_new(patcher, 200, 200, 40, 20);
    view.reset();
    show(false);
    const long count = (long)linklist_getsize(patcher->p_boxes);
    BoxComponent *c = comp(b);
    click(c, at(5, 5));
    w = canvas().getWorldComponent();
    canvas().mouseDown(mousetest_event(w, p, left, p, 2));
    canvas().mouseUp(mousetest_event(w, p, M(), p, 2));
    EXPECT_EQ((long)linklist_getsize(patcher->p_boxes), count);
}

TEST_F(BoxInputTest, DraggingTheOpenRectanglesRightEdgeNeverMakesItNarrowerThanFive)
{
    atom r[4];
    atom_setfloat(r, 0);
    atom_setfloat(r + 1, 0);
    atom_setfloat(r + 2, 300);
    atom_setfloat(r + 3, 200);
    ASSERT_EQ(object_attr_setvalueof(patcher, gensym("openrect"), 4, r), 0);
    show(false);
    auto *w = canvas().getWorldComponent();
    const M left(M::leftButtonModifier);
    const auto from = world(301, 100), to = world(-200, 100);
    canvas().mouseDown(mousetest_event(w, from, left));
    EXPECT_TRUE(canvas().getMouseState().sizingWidth);
    EXPECT_FALSE(canvas().getMouseState().sizingHeight);
    canvas().mouseDrag(mousetest_event(w, to, left, from, 1, true));
    canvas().mouseUp(mousetest_event(w, to, M(), from, 1, true));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(patcher, gensym("openrect"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 5.0);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 200.0);
    sysmem_freeptr(av);
    EXPECT_STREQ(jpatchercontroller_topundoname((t_jpatchercontroller *)patcher->p_controller),
                 "Change Initial Window Position");
}

// The whole gesture through the box component the press landed on (it keeps the drag and the release, as a
// real pointer does): the press on the outlet starts a cord, the release over the inlet makes it.
TEST_F(BoxInputTest, DraggingFromAnOutletToAnInletMakesOneCordInOneUndoStep)
{
    t_mousetestbox *a = mousetestbox_new(patcher, 50, 50, 60, 30);
    t_mousetestbox *b = mousetestbox_new(patcher, 50, 150, 60, 30);
    show(false);
    BoxComponent *c = comp(a);
    ASSERT_NE(c, nullptr);
    auto *controller = (t_jpatchercontroller *)patcher->p_controller;
    ASSERT_FALSE(jpatchercontroller_canundo(controller));
    const M left(M::leftButtonModifier);
    // Ports are drawn (and hit) from 6 to 13 pixels in from the box's left; a press on the corner outside
    // them is a press on the box.
    const auto from = at(9, 28);    // a's outlet
    const auto to = at(9, 101);     // b's inlet, in a's coordinates
    input.mouse = c->localPointToGlobal(from.toInt());
    c->mouseDown(mousetest_event(c, from, left));
    ASSERT_TRUE(canvas().isConnecting());
    input.mouse = c->localPointToGlobal(to.toInt());
    c->mouseDrag(mousetest_event(c, to, left, from, 1, true));
    c->mouseUp(mousetest_event(c, to, M(), from, 1, true));
    EXPECT_FALSE(canvas().isConnecting());
    ASSERT_EQ(linklist_getsize(patcher->p_lines), 1);
    auto *cord = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
    EXPECT_EQ(cord->l_box1, &a->b);
    EXPECT_EQ(cord->l_outletnum, 0);
    EXPECT_EQ(cord->l_box2, &b->b);
    EXPECT_EQ(cord->l_inletnum, 0);
    ASSERT_TRUE(jpatchercontroller_canundo(controller));
    ASSERT_EQ(jpatchercontroller_undo(controller), 0);
    EXPECT_EQ(linklist_getsize(patcher->p_lines), 0);
    EXPECT_FALSE(jpatchercontroller_canundo(controller));
}

} // namespace
} // namespace BoxInput_tests
