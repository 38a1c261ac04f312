// The sizing listener on a canvas without a window: moves and size changes made by the canvas's own gesture
// calls are snapped by the effective snap settings (the view's two settings, Shift and Command), reported in the
// clue window or the layout bubble, and a cord whose ends come within reach is made vertical. Each step asks the
// canvas's edge index, which is built once for the whole gesture.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"
#include "ui/patcherview/snap/BoxEdgeIndex.h"
#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/patcherview/snap/SizingPatcherComponentListener.h"
#include "ui/services/menus/jm.h"

#include <memory>
#include <string>
#include <vector>

namespace SizingListener_tests {
namespace {

// Keeps the last text written and counts the calls, so a test can also prove that nothing was
// written.
struct Clue {
    std::string headline, text;
    int writes = 0, clears = 0;
};
// The seams hold plain functions, which cannot capture the fixture, so the running test's recorder
// is reached through this pointer. It is null outside a test.
Clue *s_clue = nullptr;

// Null texts are stored as empty ones, because building a std::string from a null pointer is
// undefined.
void writeClue(long, const char *headline, const char *text)
{
    if (s_clue) {
        s_clue->headline = headline ? headline : "";
        s_clue->text = text ? text : "";
        s_clue->writes++;
    }
}
void clearClue()
{
    if (s_clue)
        s_clue->clears++;
}

// The counts of bubbles made and freed let a test check that each one is given back exactly once.
struct Bubbles {
    int made = 0, shown = 0, freed = 0;
    std::string text;
    juce::Rectangle<int> area;
};
Bubbles *s_bubbles = nullptr;

// Unlike the clue functions, the bubble functions use their recorder without a null test, so they
// may run only while the fixture has it set.
juce::Component *makeBubble()
{
    s_bubbles->made++;
    return new juce::Component();
}
// Records the text and the area and leaves the component alone, since no window exists to show it
// in.
void sizingListenerShowBubble(juce::Component *, int x, int y, int w, int h, const char *text)
{
    s_bubbles->shown++;
    s_bubbles->text = text;
    s_bubbles->area = {x, y, w, h};
}
// Matches the new in makeBubble; the caller must not use the component after this.
void freeBubble(juce::Component *b)
{
    s_bubbles->freed++;
    delete b;
}

// Stands in for the real keyboard and mouse. A test writes mods before a gesture, and the canvas
// reads the keys from here.
class HeldKeys : public CanvasInputSource {
public:
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return {}; }
    juce::ModifierKeys mods;
};

// Replaces process-wide seams and flags for the length of one test. Every value changed in SetUp
// has to be saved there and put back in TearDown, or it would leak into later tests.
class SizingListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedClue = g_appobject_seams.jclue_writetext;
        savedClear = g_jm_commandseams.jclue_clear;
        savedBubbles = g_patcherview_layoutbubbleseams;
        savedLayoutBubbles = g_plix_layoutbubbles;
        g_appobject_seams.jclue_writetext = writeClue;
        g_jm_commandseams.jclue_clear = clearClue;
        g_patcherview_layoutbubbleseams = {makeBubble, sizingListenerShowBubble, freeBubble};
        // With the bubbles off, the numbers go to the clue window; the bubble test turns this on
        // before it begins its gesture.
        g_plix_layoutbubbles = 0;
        s_clue = &clue;
        s_bubbles = &bubbles;
        savedFade = PatcherComponent::s_boxfadetime;
        // A static shared by all canvases, so it is put back in TearDown like the seams.
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The canvas holds a bare pointer to keys, which is declared after view and would be
        // destroyed before it, so the pointer is taken away first. The view is missing when a test
        // never called show.
        if (view)
            view->getCanvas().setInputSource(nullptr);
        // The view goes before the patcher it displays. The recorders are let go last, so calls
        // made while both go away still find them.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        g_appobject_seams.jclue_writetext = savedClue;
        g_jm_commandseams.jclue_clear = savedClear;
        g_patcherview_layoutbubbleseams = savedBubbles;
        g_plix_layoutbubbles = savedLayoutBubbles;
        s_clue = nullptr;
        s_bubbles = nullptr;
    }
    // Builds the view on the first call only; later calls just change the two settings, which lets
    // a test go through many settings on one canvas. The methods below need the view, so this has
    // to come before them.
    void show(bool gridsnap, bool objects)
    {
        if (!view) {
            view = std::make_unique<PatcherCanvasView>(patcher);
            auto &c = view->getCanvas();
            // With no window to lay it out, the canvas gets its size by hand, and the scroll bars
            // are kept from taking part of it.
            c.getViewport()->setScrollBarsShown(false, false);
            c.setSize(800, 600);
            c.initBoundsAndVisibility();
            // Unlocked, so that the boxes can be edited, which the gestures of these tests rely
            // on.
            view->setLocked(false);
            c.setInputSource(&keys);
        }
        view->setViewAttribute("gridsnap", gridsnap ? 1 : 0);
        view->setViewAttribute("snaptoobjects", objects ? 1 : 0);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    BoxComponent *comp(t_jbox *b) { return view->getNotices().componentOf(b); }
    // Finds the canvas's own listener by its type, so the tests exercise the one the canvas
    // installed. The result is not owned, and is null if there is none.
    SizingPatcherComponentListener *listener()
    {
        for (int i = 0; i < canvas().getListeners().size(); i++)
            if (auto *l = dynamic_cast<SizingPatcherComponentListener *>(canvas().getListeners().get(i)))
                return l;
        return nullptr;
    }
    /* Presses b as the mouse would (it becomes the hover target) and begins moving it alone. */
    void beginMove(t_jbox *b)
    {
        // One atom holding the box serves both the selection and the gesture, so the two name the
        // same single box.
        atom a;
        atom_setobj(&a, (object *)b);
        canvas().setSelectedBoxes(1, &a);
        canvas().updateMouseNearParameters(1, comp(b), 0);
        canvas().beginMoveBoxes(1, &a, "Move", true);
    }

    // Declared first so that it is destroyed last, after the view and the other members that use
    // JUCE.
    juce::ScopedJuceInitialiser_GUI gui;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    HeldKeys keys;
    Clue clue;
    Bubbles bubbles;
    // The types are taken from the seams themselves, so a changed signature needs no change here.
    decltype(g_appobject_seams.jclue_writetext) savedClue = nullptr;
    decltype(g_jm_commandseams.jclue_clear) savedClear = nullptr;
    patcherview_layoutbubbleseams savedBubbles{};
    char savedLayoutBubbles = 0;
    int savedFade = 0;
};

TEST_F(SizingListenerTest, TheEffectiveSettingsDecideWhatADragSnapsTo)
{
    // mods are raw modifier flags, and the wanted values are the box's left and top after one
    // step.
    struct Case {
        bool grid, objects;
        int mods;
        double wantX, wantY;
    };
    // The grid is 15; the dragged box's left edge arrives at 102, 2 right of the other box's.
    const Case cases[] = {
        {false, true, 0, 100, 200},
        {false, false, 0, 102, 200},
        {true, false, 0, 105, 195},
        {true, true, 0, 100, 195},                                     // the edge takes x; y goes to the grid
        {false, false, juce::ModifierKeys::commandModifier, 100, 200}, // Command with both off: objects
        {false, true, juce::ModifierKeys::commandModifier, 102, 200},  // Command with either on: nothing
        {true, false, juce::ModifierKeys::commandModifier, 102, 200},
        {false, true, juce::ModifierKeys::shiftModifier, 102, 200}, // Shift on one selected box: nothing
    };
    // Set on the patcher before the view is first shown; the two numbers are the spacing across
    // and down.
    atom g[2];
    atom_setfloat(g, 15);
    atom_setfloat(g + 1, 15);
    object_attr_setvalueof(patcher, gensym("gridsize"), 2, g);
    mousetestbox_new(patcher, 100, 100, 60, 20);
    t_jbox *b = &mousetestbox_new(patcher, 300, 200, 60, 20)->b;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " objects " << c.objects << " mods " << c.mods);
        show(c.grid, c.objects);
        keys.mods = juce::ModifierKeys(c.mods);
        beginMove(b);
        // 300 - 198 = 102, which an edge takes to 100 and the grid to 105. The top at 200 is too
        // far from the other box for an edge, and goes to 195 on the grid.
        canvas().moveBoxes(-198, 0);
        EXPECT_EQ(mousetest_rect(b).x, c.wantX);
        EXPECT_EQ(mousetest_rect(b).y, c.wantY);
        canvas().endMoveBoxes();
        // Put back only after the gesture has ended, so every row starts from the same place.
        jbox_setrect(b, csym_patching_rect, 300, 200, 60, 20);
    }
}

TEST_F(SizingListenerTest, AMoveByMouseReportsInTheClueWindowAndEndsWithoutGuides)
{
    mousetestbox_new(patcher, 100, 100, 60, 20);
    t_jbox *b = &mousetestbox_new(patcher, 300, 200, 60, 20)->b;
    show(false, true);
    SizingPatcherComponentListener *snap = listener();
    ASSERT_NE(snap, nullptr);
    beginMove(b);
    // The pointer asks for 102, but the text below must give the snapped result: a change of -200
    // and an x of 100.
    canvas().moveBoxes(-198, 3);
    EXPECT_EQ(mousetest_rect(b).x, 100);
    EXPECT_EQ(clue.headline, "Move Object");
    EXPECT_EQ(clue.text, "mousetestbox\n\xce\x94x: -200 \xce\x94y: 3, x: 100 y: 203")
        << "the description, then the numbers";
    // An ASSERT, because the next line uses the pointer.
    ASSERT_NE(snap->getVerticalGuide(), nullptr);
    EXPECT_TRUE(snap->getVerticalGuide()->isVisible());
    // Out of reach: the guide goes at once, the box follows the pointer.
    canvas().moveBoxes(-150, 3);
    // Offsets count from where the gesture began, not from the previous step: 300 - 150 = 150,
    // although the box stood at 100.
    EXPECT_EQ(mousetest_rect(b).x, 150);
    EXPECT_EQ(snap->getVerticalGuide(), nullptr);
    // Many steps, one index: the steps never walk the patcher.
    for (int i = 0; i < 40; i++)
        canvas().moveBoxes(-200 + i, 3);
    // One build has served all the steps so far, with and without a snap.
    EXPECT_EQ(canvas().getBoxEdgeIndex().getBuildCount(), 1);
    // Snaps again, so that the end of the gesture has a guide to take away.
    canvas().moveBoxes(-198, 3);
    // Earlier calls may have cleared the clue too, so only the difference is checked.
    const int clears = clue.clears;
    canvas().endMoveBoxes();
    EXPECT_EQ(snap->getVerticalGuide(), nullptr);
    EXPECT_EQ(clue.clears, clears + 1);
    EXPECT_EQ(mousetest_rect(b).x, 100);
    // The index was kept through the gesture, so it must now agree with the place where the box
    // ended.
    EXPECT_TRUE(canvas().getBoxEdgeIndex().isConsistent());
}

TEST_F(SizingListenerTest, WithLayoutBubblesTheNumbersShowBesideTheBoxesInABubble)
{
    g_plix_layoutbubbles = 1;
    mousetestbox_new(patcher, 100, 100, 60, 20);
    t_jbox *b = &mousetestbox_new(patcher, 300, 200, 60, 20)->b;
    show(false, true);
    beginMove(b);
    // The bubble is made when the gesture begins, before any step has numbers to show.
    EXPECT_EQ(bubbles.made, 1);
    canvas().moveBoxes(-50, 0);
    EXPECT_EQ(bubbles.shown, 1);
    EXPECT_EQ(bubbles.text, "mousetestbox\n\xce\x94x: -50 \xce\x94y: 0, x: 250 y: 200");
    // Beside the boxes' span grown by 10 on every side.
    EXPECT_EQ(bubbles.area.getWidth(), 60 + 20);
    // 20 high plus 10 above and 10 below makes 40.
    EXPECT_EQ(bubbles.area.getHeight(), 20 + 20);
    // The bubble replaces the clue window; the numbers are not shown in both.
    EXPECT_EQ(clue.writes, 0);
    canvas().endMoveBoxes();
    EXPECT_EQ(bubbles.freed, 1);
    ASSERT_NE(listener(), nullptr);
    // The listener must also forget its pointer, since the bubble has been deleted.
    EXPECT_EQ(listener()->getLayoutBubble(), nullptr);
}

TEST_F(SizingListenerTest, SizingByTheRightEdgeSnapsItAndReportsTheSize)
{
    mousetestbox_new(patcher, 100, 100, 60, 20);
    // The box has to be one that grows both ways, so that a height left at 20 below shows the
    // gesture's doing and not the box's own limit.
    t_jbox *b = &mousetestbox_new(patcher, 100, 200, 50, 20, false, JBOX_GROWBOTH)->b;
    show(false, true);
    atom a;
    atom_setobj(&a, (object *)b);
    canvas().setSelectedBoxes(1, &a);
    canvas().updateMouseNearParameters(4, comp(b), 3);
    canvas().beginSizeBoxes(1, &a, true, SizingMode::right);
    // The snap adds the missing 2, so the width grows by 10 and the text has to say 10, not 8.
    canvas().sizeBoxes(8, 0); // the right edge arrives at 158, 2 short of the other box's
    EXPECT_EQ(mousetest_rect(b).x, 100);
    EXPECT_EQ(mousetest_rect(b).width, 60);
    EXPECT_EQ(mousetest_rect(b).height, 20);
    EXPECT_EQ(clue.headline, "Size Object");
    EXPECT_EQ(clue.text, "mousetestbox\n\xce\x94w: 10 \xce\x94h: 0, w: 60 h: 20");
    canvas().endSizeBoxes();
    // Undo gives 0 when it succeeds. A single call brings back the width from before the gesture,
    // snap included.
    ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)patcher->p_controller), 0);
    EXPECT_EQ(mousetest_rect(b).width, 50);
}

TEST_F(SizingListenerTest, ADragBringingACordsEndsWithinReachMakesItVertical)
{
    t_jbox *source = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *dest = &mousetestbox_new(patcher, 300, 200, 60, 20)->b;
    ASSERT_NE(jpatcher_doconnectobj(patcher, source, 0, dest, 0), nullptr);
    show(false, true);
    SizingPatcherComponentListener *snap = listener();
    ASSERT_NE(snap, nullptr);
    beginMove(dest);
    // The source's left edge is at 100 too, so an edge snap would also shift the box by -2.5. The
    // position alone cannot tell the two apart; the guide below does.
    canvas().moveBoxes(-197.5, 0); // 2.5 right of straight
    auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
    ASSERT_NE(l, nullptr);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    // The ends are asked of the cord after the step, so they reflect the snapped box.
    jpatchline_getstartpoint(l, &sx, &sy);
    jpatchline_getendpoint(l, &ex, &ey);
    EXPECT_DOUBLE_EQ(ex, sx) << "the cord is vertical";
    ASSERT_NE(snap->getVerticalGuide(), nullptr);
    // The guide runs beside the source's end, not along a box edge.
    double gx = 0, gy = 0, gw = 0, gh = 0;
    snap->getVerticalGuide()->getBoundsCanvasRelative(gx, gy, gw, gh);
    // A guide for a box edge would run along x 100; one for a cord stands 4 to the right of the
    // outlet end.
    EXPECT_DOUBLE_EQ(gx, sx + 4);
    EXPECT_DOUBLE_EQ(gy, sy + 4);
    // The cord is long enough for the full inset of 4 at both ends.
    EXPECT_DOUBLE_EQ(gy + gh, ey - 4);
    canvas().endMoveBoxes();
}

} // namespace
} // namespace SizingListener_tests
