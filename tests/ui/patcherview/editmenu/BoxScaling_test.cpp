// The box scaling overlay: its arithmetic by tables (handle squares and hits, dragged edges, which sizes scale,
// where boxes land, the readout), then the overlay on a canvas off the desktop, driven through its drag steps:
// the scaling command toggles it and it stands in for the boxes' own handles; scaling the boxes or their
// spacing, fonts that follow and come back, cord bends that keep their places, making space at zoom 2, the
// readout in the clue window or a layout bubble, and one undo step per drag; and with real input in a window,
// the overlay chosen as the Arrange menu gives it, its corner handle dragged with the mouse scales the
// selection, and undo puts it back.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/editmenu/BoxScalingGeometry.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/move/canvaswindow_helper.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/mouse/movefixture_helper.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/services/menus/jm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace BoxScaling_tests {
namespace {

namespace G = BoxScalingGeometry;
using S = SizingMode;
using M = juce::ModifierKeys;

/* ------------------------------------------------------------------------------------------------ tables */

TEST(BoxScalingGeometry, HandlesSitOnTheFrameAndOnlyTheRightAndBottomMiddlesAreRounded)
{
    // Bounds are relative to the frame's top-left corner, so squares centred on the top or left
    // edge start at -3. The move part answers the whole frame and none answers an empty rectangle.
    // Odd sides are used because only a half such as 50.5 tells rounding to even from rounding up,
    // and 51.5 and 101.5 show the other direction.
    struct Case {
        S part;
        double w, h;
        juce::Rectangle<float> expected;
    };
    // a = 6, b = 3. Width 201 and height 101: the halves are 100.5 and 50.5.
    const Case cases[] = {
        {S::topLeft, 201, 101, {-3, -3, 6, 6}},
        {S::top, 201, 101, {97.5f, -3, 6, 6}},          // W/2 - b, not rounded
        {S::topRight, 201, 101, {198, -3, 6, 6}},
        {S::right, 201, 101, {198, 47, 6, 6}},          // R(50.5) = 50, halves to even
        {S::bottomRight, 201, 101, {198, 98, 6, 6}},
        {S::bottom, 201, 101, {97, 98, 6, 6}},          // R(100.5) = 100
        {S::bottomLeft, 201, 101, {-3, 98, 6, 6}},
        {S::left, 201, 101, {-3, 47.5f, 6, 6}},         // H/2 - b, not rounded
        {S::right, 200, 103, {197, 49, 6, 6}},          // R(51.5) = 52
        {S::bottom, 203, 100, {99, 97, 6, 6}},          // R(101.5) = 102
        {S::move, 201, 101, {0, 0, 201, 101}},
        {S::none, 201, 101, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.part);
        EXPECT_EQ(G::handleBounds(c.part, c.w, c.h, 6), c.expected);
    }
}

// Handles are tried before the frame's inside, so a point that lies in both belongs to the handle.
// Each square is half open: the one around the corner holds -3 up to but not including 3 on both
// axes, so (2.9, 2.9) hits it and (3, 0) falls through to move.
TEST(BoxScalingGeometry, AHitTakesTheFirstHandleHoldingThePointWithItsFarEdgesOutside)
{
    // allowMove decides only whether a point inside the frame, off the handles, answers move.
    // inComponent is worked out by the caller and passed in, and when it is false the expected
    // answer is none.
    struct Case {
        double x, y;
        bool allowMove, inComponent;
        S expected;
    };
    // A 100 x 60 frame, handles of side 6.
    const Case cases[] = {
        {-3, -3, true, true, S::topLeft},       // the top-left corner of the square is inside
        {2.9, 2.9, true, true, S::topLeft},
        {3, 0, true, true, S::move},            // its right edge is not
        {0, 3, true, true, S::move},            // nor its bottom edge
        {50, 0, true, true, S::top},
        {100, 0, true, true, S::topRight},
        {100, 30, true, true, S::right},
        {100, 60, true, true, S::bottomRight},
        {50, 60, true, true, S::bottom},
        {0, 60, true, true, S::bottomLeft},
        {0, 30, true, true, S::left},
        {50, 30, true, true, S::move},
        {50, 30, false, true, S::none},         // moving not allowed
        {0, 30, false, true, S::left},          // handles still answer
        {150, 30, true, false, S::none},        // outside the component
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(juce::String(c.x) + "," + juce::String(c.y));
        EXPECT_EQ(G::partAt(c.x, c.y, 100, 60, 6, c.allowMove, c.inComponent), c.expected);
    }
}

// A part moves the edges it is named after and leaves the others. The start rectangle has its
// edges at 10, 20, 110 and 70, and the drag is (5, 7), so topLeft gives left 15 and top 27 while
// right and bottom stay. The two distances differ so that mixed-up axes would show.
TEST(BoxScalingGeometry, EachPartMovesItsOwnEdges)
{
    const t_rect start{10, 20, 100, 50};
    struct Case {
        S part;
        G::Edges expected;
    };
    // The move part changes no edge here: the edges describe a stretch, so a plain move has to be
    // carried out elsewhere than in draggedEdges.
    const Case cases[] = {
        {S::topLeft, {15, 27, 110, 70}},  {S::top, {10, 27, 110, 70}},     {S::topRight, {10, 27, 115, 70}},
        {S::right, {10, 20, 115, 70}},    {S::bottomRight, {10, 20, 115, 77}}, {S::bottom, {10, 20, 110, 77}},
        {S::bottomLeft, {15, 20, 110, 77}}, {S::left, {15, 20, 110, 70}},   {S::move, {10, 20, 110, 70}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.part);
        const G::Edges e = G::draggedEdges(c.part, start, 5, 7);
        EXPECT_EQ(e.left, c.expected.left);
        EXPECT_EQ(e.top, c.expected.top);
        EXPECT_EQ(e.right, c.expected.right);
        EXPECT_EQ(e.bottom, c.expected.bottom);
    }
}

// Command swaps the two modes: sizes scale when exactly one of spacing mode and Command is in
// force, provided the box can grow. The label follows the mode and Command but not nogrow, so it
// reads "scale" even for a box that keeps its size.
TEST(BoxScalingGeometry, SizesScaleInObjectsModeUnlessCommandAndInSpacingModeOnlyWithIt)
{
    struct Case {
        G::Mode mode;
        bool command, nogrow, sizes;
        const char *label;
    };
    const Case cases[] = {
        {G::Mode::objects, false, false, true, "scale"},
        {G::Mode::objects, true, false, false, "scale spacing"},
        {G::Mode::spacing, false, false, false, "scale spacing"},
        {G::Mode::spacing, true, false, true, "scale"},
        {G::Mode::objects, false, true, false, "scale"},   // a box that cannot grow never does
        {G::Mode::spacing, true, true, false, "scale"},
    };
    for (const Case &c : cases) {
        // Packs the three inputs into one number, so that a failure message tells which row of the
        // table it came from.
        SCOPED_TRACE((int)c.mode * 4 + c.command * 2 + c.nogrow);
        EXPECT_EQ(G::scalesSizes(c.mode, c.command, c.nogrow), c.sizes);
        EXPECT_STREQ(G::scalingLabel(c.mode, c.command), c.label);
    }
}

TEST(BoxScalingGeometry, BoxesLandByTheFrameAndGrowByTheirOwnPolicy)
{
    // Two boxes spanning x 100..300, y 50..150; the right and bottom edges dragged to double both sides.
    const t_rect frame{100, 50, 200, 100};
    // These are edges, not a rectangle: the last two numbers are right and bottom, so the new
    // frame is 400 by 200 against the starting 200 by 100.
    const G::Edges doubled{100, 50, 500, 250};
    struct Case {
        const char *what;
        t_rect box, startFrame;
        G::Edges e;
        bool sizes;
        G::Grow grow;
        t_rect expected;
    };
    // A position keeps its fraction of the frame. The right box starts at (240 - 100) / 200 = 0.7
    // across and 0.8 down, so it lands at 100 + 0.7 * 400 = 380 and 50 + 0.8 * 200 = 210. With
    // widthOnly the height keeps the box's own proportions, 20 * 120 / 60 = 40, whatever the
    // vertical scale is. When the left edge is dragged to 0, fractions are measured from the new
    // left: 0 + 0.5 * 300 = 150.
    const Case cases[] = {
        {"left box, sizes scaled, width only", {100, 50, 60, 20}, frame, doubled, true, G::Grow::widthOnly,
         {100, 50, 120, 40}},
        {"right box, sizes scaled", {240, 130, 60, 20}, frame, doubled, true, G::Grow::widthOnly,
         {380, 210, 120, 40}},
        {"right box, sizes kept", {240, 130, 60, 20}, frame, doubled, false, G::Grow::widthOnly,
         {380, 210, 60, 20}},
        {"square keeps height = width", {240, 130, 60, 20}, frame, doubled, true, G::Grow::square,
         {380, 210, 120, 120}},
        {"both scale on their own axes", {240, 130, 60, 20}, frame, {100, 50, 500, 150}, true, G::Grow::both,
         {380, 130, 120, 20}},
        {"dragged left edge", {200, 50, 100, 100}, frame, {0, 50, 300, 150}, true, G::Grow::both,
         {150, 50, 150, 100}},
        // An empty start frame (one zero-width box) maps onto the new edge, never NaN.
        {"zero-width frame", {100, 50, 0, 20}, {100, 50, 0, 20}, {100, 50, 140, 90}, true, G::Grow::both,
         {100, 50, 0, 40}},
        {"zero-width box keeps its height", {100, 50, 0, 20}, {100, 50, 0, 20}, {100, 50, 140, 90}, true,
         G::Grow::widthOnly, {100, 50, 0, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Start box and start frame go in together, so the result depends on the current edges
        // alone and not on any earlier step of a drag. The comparisons below allow for the
        // rounding that fractions such as 0.7 bring.
        const t_rect r = G::scaledBox(c.box, c.startFrame, c.e, c.sizes, c.grow);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.height, c.expected.height);
    }
}

TEST(BoxScalingGeometry, TheReadoutAndWhatMakingSpaceTakes)
{
    // The first argument picks the form: true reads the distance between the two corners (112 -
    // 100 = 12, 40 - 50 = -10) and ignores the sizes, false reads the sizes as percentages of the
    // starting ones (300 / 200 is 150.0%) and ignores the positions.
    EXPECT_EQ(G::readout(true, {112, 40, 50, 50}, {100, 50, 50, 50}), "\xce\x94x=12 \xce\x94y=-10");
    EXPECT_EQ(G::readout(false, {0, 0, 300, 25}, {0, 0, 200, 100}), "width=150.0% height=25.0%");
    EXPECT_EQ(G::readout(false, {0, 0, 30, 25}, {0, 0, 0, 100}), "width=100.0% height=25.0%")
        << "a side of no length reads 100%";
    // Two thirds is taken as 0.66 here: the limits for this box are 100 + 0.66 * 100 = 166 and 100
    // + 0.66 * 50 = 133, both included. That is why 166.1 already fails, where an exact two thirds
    // would still let it pass. Both axes must hold, so (300, 0) fails on x alone.
    struct Case {
        double x, y;
        bool taken;
    };
    // A 100 x 50 box at (100, 100): taken while the square's corner is at most two thirds into it.
    const Case cases[] = {{0, 0, true}, {166, 133, true}, {166.1, 100, false}, {100, 133.1, false}, {300, 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(G::takenBelowAndRight(c.x, c.y, {100, 100, 100, 50}), c.taken) << c.x << "," << c.y;
}

/* ------------------------------------------------------------------------------------------------ on a canvas */


struct Clue {
    std::string headline, text;
};
// The clue and bubble hooks are plain functions with no argument for a test object, so they reach
// the running test's records through these pointers. SetUp points them at the fixture's members
// and TearDown clears them.
Clue *s_clue = nullptr;
void writeClue(long, const char *headline, const char *text)
{
    // A call while no test is listening is dropped. Null text is stored as an empty string,
    // because assigning a null pointer to a std::string is undefined. The comma keeps both
    // assignments under the one condition.
    if (s_clue)
        s_clue->headline = headline ? headline : "", s_clue->text = text ? text : "";
}

// What the bubble hooks saw. text and area hold the latest call only, while shownIn and freed
// gather over the whole test. Pointers in freed are dead by the time a test looks at them: compare
// them, never follow them.
struct Bubbles {
    std::vector<juce::Component *> shownIn, freed;
    std::string text;
    juce::Rectangle<int> area;
};
Bubbles *s_bubbles = nullptr;
juce::Component *makeBubble()
{
    return new juce::Component();
}
void boxScalingShowBubble(juce::Component *b, int x, int y, int w, int h, const char *text)
{
    // The same bubble may be shown again at every drag step, so it is listed once. The size of
    // shownIn then counts distinct bubbles rather than calls.
    if (std::find(s_bubbles->shownIn.begin(), s_bubbles->shownIn.end(), b) == s_bubbles->shownIn.end())
        s_bubbles->shownIn.push_back(b);
    s_bubbles->text = text;
    s_bubbles->area = {x, y, w, h};
}
// The bubble comes from new in makeBubble and is deleted here, so whoever asked for it must give
// it back through this hook exactly once. The address is noted before the delete.
void freeBubble(juce::Component *b)
{
    s_bubbles->freed.push_back(b);
    delete b;
}

// Gives the canvas its modifier keys and pointer position without a real keyboard or mouse. The
// position is always the origin, so tests hand the distance of a drag to the overlay directly.
struct Input : CanvasInputSource {
    M mods;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return {}; }
};

// Runs the overlay on a canvas that has no window. Tests make their boxes first, then call show(),
// then select(), and only then ask for the overlay, since canvas(), comp() and overlay() all go
// through the view that show() creates.
class BoxScalingTest : public ::testing::Test {
protected:
    // JUCE components need its message manager, so one initialiser lives for the whole suite. It
    // is deleted after the last test and not left to static destruction.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The hooks and settings replaced below are globals shared by every test in the program.
        // Their old values are kept so that TearDown can put them back, otherwise later tests
        // would call into this fixture's functions.
        savedClue = g_appobject_seams.jclue_writetext;
        savedBubbles = g_patcherview_layoutbubbleseams;
        savedLayout = g_plix_layoutbubbles;
        g_appobject_seams.jclue_writetext = writeClue;
        g_patcherview_layoutbubbleseams = {makeBubble, boxScalingShowBubble, freeBubble};
        // With layout bubbles off the readout goes to the clue window, which is where most tests
        // here look for it. The bubble test turns them on for itself.
        g_plix_layoutbubbles = 0;
        s_clue = &clue;
        s_bubbles = &bubbles;
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The canvas holds a pointer to the fixture's input, so it is detached first. The view was
        // built on the patcher and therefore goes before it. A test that ends early may have no
        // view, hence the check.
        if (view)
            view->getCanvas().setInputSource(nullptr);
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        g_appobject_seams.jclue_writetext = savedClue;
        g_patcherview_layoutbubbleseams = savedBubbles;
        g_plix_layoutbubbles = savedLayout;
        s_clue = nullptr;
        s_bubbles = nullptr;
    }
    void show()
    {
        // At zoom 1 a pixel of drag is one canvas unit, so tests can give distances in box
        // coordinates. The making-space test changes the zoom after this call.
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(800, 600);
        view->getCanvas().setInputSource(&input);
        view->setLocked(false);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    BoxComponent *comp(t_jbox *b) { return view->getNotices().componentOf(b); }
    // Replaces the selection with these boxes. Any overlay in place goes with the old selection,
    // so call this before choosing a scaling mode, not after.
    void select(std::vector<t_jbox *> boxes)
    {
        std::vector<atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&av[i], (object *)boxes[i]);
        canvas().setSelectedBoxes((long)av.size(), av.data());
    }
    BoxScalingComponent *overlay() { return canvas().getScalingComponent(); }
    /* A drag of part by (dx, dy) pixels, in steps, with the modifiers held; released unless asked not to. */
    void drag(S part, double dx, double dy, M mods = {}, bool release = true)
    {
        BoxScalingComponent *o = overlay();
        // A fatal assertion returns from this helper only, and the calling test carries on. Tests
        // that use the overlay afterwards need their own check.
        ASSERT_NE(o, nullptr);
        // The modifiers go in twice: the input source answers code that asks the canvas for them,
        // and dragStep takes them as an argument. Both must agree, or a step would see different
        // keys from the rest of the gesture.
        input.mods = mods;
        o->pressPart(part);
        // Each step gives the whole distance from the press, not the distance from the previous
        // step. A dx of 200 is sent as 50, 100, 150 and 200, so adding steps does not change where
        // the boxes end.
        for (int step = 1; step <= 4; step++)
            o->dragStep(dx * step / 4, dy * step / 4, mods);
        // With release false the gesture stays open so that a test can look at the state in
        // mid-drag. That test must then call release() on the overlay itself.
        if (release)
            o->release();
    }
    static t_rect rect(t_jbox *b) { return mousetest_rect(b); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Input input;
    Clue clue;
    Bubbles bubbles;
    decltype(g_appobject_seams.jclue_writetext) savedClue = nullptr;
    patcherview_layoutbubbleseams savedBubbles{};
    char savedLayout = 0;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *BoxScalingTest::gui_ = nullptr;

TEST_F(BoxScalingTest, TheCommandTogglesOneOverlayThatStandsInForTheHandles)
{
    t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
    show();
    select({a, b});
    // Four handles for each of the two selected boxes; with one box selected at the end of the
    // test the count is 4.
    ASSERT_EQ(canvas().getNumBoxSizingComponents(), 8);
    canvas().handle_scale_menu(0);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(canvas().isScaleActive());
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0) << "the overlay's handles stand for the boxes' own";
    EXPECT_EQ(overlay()->getParentComponent(), canvas().getHideWhenDraggingLayer());
    EXPECT_EQ(overlay()->getBoxes().size(), 2u);
    const t_rect f = overlay()->getFrame();
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 50);
    EXPECT_EQ(f.width, 200);
    EXPECT_EQ(f.height, 100);
    // The component reaches the margin beyond the frame; a press there on a handle hits it.
    EXPECT_EQ(overlay()->getWidth(), 212);
    EXPECT_EQ(overlay()->sizingModeForPosition(6 + 200, 6 + 50), S::right);
    EXPECT_EQ(overlay()->sizingModeForPosition(6 + 100, 6 + 50), S::move);
    EXPECT_FALSE(overlay()->hitTest(212 + 5, 6));

    canvas().handle_scale_menu(1);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_FALSE(canvas().isScaleActive());
    EXPECT_TRUE(canvas().isScaleSpaceActive()) << "another mode replaces it";
    canvas().handle_scale_menu(1);
    EXPECT_EQ(overlay(), nullptr) << "the same mode again takes it away";
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 8) << "and the boxes' own handles come back";

    canvas().handle_scale_menu(0);
    ASSERT_NE(overlay(), nullptr);
    select({a});
    EXPECT_EQ(overlay(), nullptr) << "a new selection takes it away";
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4);
}

// Each row drags the right edge from 300 to 500. Distances from the left edge double in all four
// rows, and only the sizes depend on mode and Command.
TEST_F(BoxScalingTest, DraggingTheRightHandleScalesPositionsAndSizesByModeAndCommandAsOneUndoStep)
{
    struct Case {
        int mode;
        M mods;
        double widthA, widthB;   // after the frame's width went from 200 to 400
        const char *headline;
        const char *readout;     // of the boxes' span: scaled heights reach further down
    };
    // The readout measures the span of the boxes and not the dragged frame. With sizes scaled the
    // second box ends at 380 + 120 = 500 and, its height having followed its width to 40, at 130 +
    // 40 = 170: 400 by 120 against 200 by 100. With sizes kept it ends at 440 and 150, so the span
    // is 340 wide, or 170%.
    const Case cases[] = {
        {0, M(), 120, 120, "Scale Objects", "width=200.0% height=120.0%"},
        {0, M(M::commandModifier), 60, 60, "Scale Object Spacing", "width=170.0% height=100.0%"},
        {1, M(), 60, 60, "Scale Object Spacing", "width=170.0% height=100.0%"},
        {1, M(M::commandModifier), 120, 120, "Scale Objects", "width=200.0% height=120.0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 2 + c.mods.isCommandDown());
        t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
        t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
        show();
        select({a, b});
        canvas().handle_scale_menu(c.mode);
        // Left unreleased because the clue text and the overlay's visibility are checked while the
        // gesture is still going.
        drag(S::right, 200, 0, c.mods, false);
        EXPECT_EQ(rect(a).x, 100) << "the left edge stays";
        EXPECT_EQ(rect(b).x, 380) << "distances from the left edge double";
        EXPECT_EQ(rect(b).y, 130);
        EXPECT_EQ(rect(a).width, c.widthA);
        EXPECT_EQ(rect(b).width, c.widthB);
        EXPECT_EQ(clue.headline, c.headline);
        EXPECT_EQ(clue.text, c.readout);
        EXPECT_TRUE(overlay()->isVisible()) << "the gesture hides the layer's children, not the overlay";
        overlay()->release();
        EXPECT_FALSE(canvas().isGestureInProgress());
        // The four steps of the drag must have been gathered into one entry: a single undo has to
        // restore the positions and the sizes together.
        ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
        EXPECT_EQ(rect(b).x, 240) << "one undo step puts everything back";
        EXPECT_EQ(rect(b).width, 60);
        EXPECT_EQ(rect(a).width, 60);
        // The frame follows the boxes undo moved, once the message loop turns.
        ASSERT_NE(overlay(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(overlay()->getFrame().width, 200);
        ASSERT_EQ(jpatchercontroller_redo(controller()), 0);
        EXPECT_EQ(rect(b).x, 380);
        // Every row gets a fresh patcher, so boxes and undo history from one row cannot reach the
        // next. The view goes first because it was built on the old patcher, and TearDown frees
        // the last patcher.
        view.reset();
        object_free(patcher);
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
}

TEST_F(BoxScalingTest, AWidthOnlyTextBoxKeepsItsAspectAndItsFontFollowsUntilCommandPutsItBack)
{
    t_jbox *t = movetesttext_new(patcher, 100, 100, 60, 30);
    t_jbox *other = &mousetestbox_new(patcher, 200, 100, 40, 30)->b;
    ASSERT_NE(t, nullptr);
    show();
    const double font = jbox_get_fontsize(t);
    ASSERT_GT(font, 0);
    select({t, other});
    canvas().handle_scale_menu(0);
    BoxScalingComponent *o = overlay();
    ASSERT_NE(o, nullptr);
    // The frame is 140 wide: the bottom-right corner dragged by 140 doubles it.
    o->pressPart(S::bottomRight);
    // Only the width is dragged. The text box still becomes twice as high, as its height comes
    // from its own proportions, and the font is expected to grow by the same ratio, 60 / 30.
    o->dragStep(140, 0, M());
    EXPECT_EQ(rect(t).width, 120);
    EXPECT_NEAR(rect(t).height, 60, 0.5) << "the height follows the width";
    EXPECT_NEAR(jbox_get_fontsize(t), font * rect(t).height / 30, 0.05);
    input.mods = M(M::commandModifier);
    // The distance is the same as before and only the modifier has changed. Size and font must
    // return exactly to their starting values, which works only if each step starts from what was
    // recorded at the press. Positions still scale: the other box lands at 100 + 100 * 2 = 300.
    o->dragStep(140, 0, input.mods);
    EXPECT_EQ(jbox_get_fontsize(t), font) << "sizes no longer scaled: the starting font is back";
    EXPECT_EQ(rect(t).width, 60);
    EXPECT_EQ(rect(t).x, 100);
    EXPECT_EQ(rect(other).x, 300);
    input.mods = M();
    o->dragStep(140, 0, M());
    const double scaled = jbox_get_fontsize(t);
    EXPECT_GT(scaled, font);
    o->release();
    // One undo restores both font and width, although the drag scaled them, put them back and
    // scaled them again on the way.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(jbox_get_fontsize(t), font);
    EXPECT_EQ(rect(t).width, 60);
}

TEST_F(BoxScalingTest, ACordsBendsKeepTheirPlacesAndComeBackWithUndo)
{
    t_jbox *a = &uitestbox_new(patcher, 100, 100, 40, 20, 1, 1)->b;
    t_jbox *b = &uitestbox_new(patcher, 260, 300, 40, 20, 1, 1)->b;
    t_jpatchline *l = uitest_connect(patcher, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    l->l_straightthresh = 0;   // bends stay where they are put: no straightening toward their neighbours
    atom bends[6];
    // Apart from the cord's ends and on different heights, so that no bend is straightened onto an end.
    const double xy[6] = {150, 150, 200, 180, 230, 250};
    for (int i = 0; i < 6; i++)
        atom_setfloat(bends + i, xy[i]);
    // The attribute takes a flat list of x and y values, six for three bends, while the count
    // checked below is in points.
    ASSERT_EQ(object_attr_setvalueof(l, csym_midpoints, 6, bends), 0);
    show();
    select({a, b});
    canvas().handle_scale_menu(1);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getNumCords(), 1);
    // The frame (100, 100, 200, 220) doubled to the right and down.
    drag(S::bottomRight, 200, 220);
    ASSERT_NE(l->l_midpoints, nullptr);
    ASSERT_EQ(l->l_midpoints->count, 3);
    // Bends are mapped like box corners, from the frame's corner at (100, 100) by a factor of 2:
    // (150, 150) becomes (200, 200) and (230, 250) becomes (360, 400).
    const double expected[6] = {200, 200, 300, 260, 360, 400};
    for (int i = 0; i < 6; i++)
        EXPECT_DOUBLE_EQ(l->l_midpoints->xy[i], expected[i]) << i;
    EXPECT_EQ(rect(b).x, 420);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    ASSERT_EQ(l->l_midpoints->count, 3);
    for (int i = 0; i < 6; i++)
        EXPECT_DOUBLE_EQ(l->l_midpoints->xy[i], xy[i]) << i;
    EXPECT_EQ(rect(b).x, 260);
}

TEST_F(BoxScalingTest, MakingSpaceAtZoomTwoMovesWhatLiesBelowAndRightAndTheSquareByHalfThePointer)
{
    t_jbox *above = &mousetestbox_new(patcher, 40, 20, 60, 20)->b;
    t_jbox *left = &mousetestbox_new(patcher, 10, 200, 60, 20)->b;
    t_jbox *below = &mousetestbox_new(patcher, 150, 200, 60, 20)->b;
    t_jbox *across = &mousetestbox_new(patcher, 60, 120, 60, 20)->b;   // reaches x 99.6 at two thirds
    show();
    ASSERT_TRUE(canvas().ZoomTo(2.0, false, {}));
    // The last mouse-down point, in world pixels, at canvas (100, 100).
    int wx = 0, wy = 0;
    canvas().canvasToComponentPosition(100, 100, canvas().getWorldComponent(), wx, wy);
    // Set before the mode is chosen, because the overlay for making space is placed from this
    // point and decides at once which boxes it takes. World positions are whole pixels, so the
    // conversion back is allowed half a unit of difference.
    canvas().getMouseState().downPosition = {wx, wy};
    double cx = 0, cy = 0;
    const juce::Point<int> down = canvas().getMouseState().downPosition;
    canvas().worldToCanvas(down.x, down.y, cx, cy);
    ASSERT_NEAR(cx, 100, 0.5);
    canvas().handle_scale_menu(2);
    BoxScalingComponent *o = overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getParentComponent(), canvas().getPatchingToolsLayer());
    // Measured from (100, 100), only one box passes on both axes. The one at x 60 reaches 60 +
    // 0.66 * 60 = 99.6 and just misses, and the other two fail on x as well, at 49.6 and 79.6.
    EXPECT_EQ(canvas().boxselectcount(), 1) << "it selects what it takes";
    EXPECT_TRUE(canvas().isBoxSelected(below));
    EXPECT_FALSE(canvas().isBoxSelected(across));
    EXPECT_FALSE(canvas().isBoxSelected(left));
    EXPECT_FALSE(canvas().isBoxSelected(above));
    const t_rect before = o->getFrame();
    drag(S::move, 40, 40, M(), false);
    EXPECT_EQ(rect(below).x, 170) << "40 pixels at zoom 2 are 20 canvas units";
    EXPECT_EQ(rect(below).y, 220);
    EXPECT_EQ(rect(left).x, 10);
    EXPECT_DOUBLE_EQ(o->getFrame().x, before.x + 20);
    EXPECT_DOUBLE_EQ(o->getFrame().y, before.y + 20);
    EXPECT_EQ(clue.headline, "Move Objects");
    EXPECT_EQ(clue.text, "\xce\x94x=20 \xce\x94y=20");
    o->release();
    // A corner handle stretches the square instead.
    drag(S::bottomRight, 40, 20);
    EXPECT_DOUBLE_EQ(o->getFrame().width, before.width + 20);
    EXPECT_DOUBLE_EQ(o->getFrame().height, before.height + 10);
    EXPECT_EQ(rect(below).x, 190);
    // Two moves of the same name in quick succession are one undo step (the controller joins them).
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(rect(below).x, 150);
    EXPECT_EQ(rect(below).y, 200);
}

TEST_F(BoxScalingTest, WithLayoutBubblesTheReadoutShowsBesideTheFrameAndGoesWithTheRelease)
{
    g_plix_layoutbubbles = 1;
    t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
    show();
    select({a, b});
    canvas().handle_scale_menu(0);
    // Emptied after the overlay is chosen, so that the check further down concerns only what the
    // drag itself writes.
    clue = {};
    drag(S::bottom, 0, 50, M(), false);
    // The drag makes four steps, so a bubble created anew at each step would show up as more than
    // one entry.
    ASSERT_EQ(bubbles.shownIn.size(), 1u) << "one bubble for the whole drag";
    juce::Component *shown = bubbles.shownIn[0];
    EXPECT_EQ(overlay()->getReadoutBubble(), shown);
    // The lower box goes from y 130 to 170 and keeps its height: the span is 140 high.
    EXPECT_EQ(bubbles.text, "scale: width=100.0% height=140.0%");
    EXPECT_TRUE(clue.headline.empty());
    // The area handed to the bubble is in screen coordinates and reaches 10 pixels beyond the
    // boxes' span on every side, hence the 20 added to width and height.
    int x0 = 0, y0 = 0;
    canvas().canvasToScreen(100, 50, x0, y0);
    EXPECT_EQ(bubbles.area.getX(), x0 - 10);
    EXPECT_EQ(bubbles.area.getY(), y0 - 10);
    EXPECT_EQ(bubbles.area.getWidth(), 200 + 20);
    EXPECT_EQ(bubbles.area.getHeight(), 140 + 20);
    overlay()->release();
    EXPECT_NE(std::find(bubbles.freed.begin(), bubbles.freed.end(), shown), bubbles.freed.end());
    EXPECT_EQ(overlay()->getReadoutBubble(), nullptr);
}

TEST_F(BoxScalingTest, ItStrokesItsEightHandlesAndFrameAndWhileDraggingOnlyTheDraggedHandle)
{
    t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
    show();
    select({a, b});
    canvas().handle_scale_menu(0);
    BoxScalingComponent *o = overlay();
    ASSERT_NE(o, nullptr);
    // A colour the boxes and background do not use makes the strokes easy to recognise by pixel.
    // The image starts out transparent and the overlay alone is painted on it, so nothing else can
    // colour a pixel.
    o->setCustomColour(juce::Colours::red);
    // A line at frame coordinate v is stroked one pixel wide centred on v + 5.5 (the margin, half a pixel
    // back): it fills the pixels v + 5.
    auto draw = [&](const char *name) {
        juce::Image img(juce::Image::ARGB, o->getWidth(), o->getHeight(), true);
        juce::Graphics g(img);
        o->paintEntireComponent(g, false);
        plix_gui_harness::saveImage(img, name);
        return img;
    };
    // The limits are loose on purpose: a stroke may be partly transparent or blended at its edges
    // and still counts as red.
    auto red = [](const juce::Image &img, int x, int y) {
        const juce::Colour c = img.getPixelAt(x, y);
        return c.getAlpha() > 60 && c.getRed() > 150 && c.getGreen() < 90;
    };
    const juce::Image still = draw("scaling_overlay_still");
    // The top-left handle's square runs from -3 to 3 around the corner; the bottom-right one's right side is
    // at frame x 203.
    EXPECT_TRUE(red(still, 5 - 3, 5 + 1)) << "the top-left handle";
    EXPECT_TRUE(red(still, 5 + 203, 5 + 100)) << "the bottom-right handle";
    // This point lies within the square of the top handle, which runs from 97 to 103. That square
    // is stroked and not filled, and its sides pass 3 away, so red here can only come from the
    // frame's line.
    EXPECT_TRUE(red(still, 5 + 100, 5 + 0)) << "the frame's top edge";
    EXPECT_FALSE(red(still, 5 + 100, 5 + 50)) << "nothing inside the frame";
    o->pressPart(S::bottomRight);
    o->dragStep(4, 4, M());
    ASSERT_TRUE(o->isMovingBegun());
    const juce::Image dragging = draw("scaling_overlay_dragging");
    EXPECT_FALSE(red(dragging, 5 - 3, 5 + 1)) << "other handles go while dragging";
    EXPECT_FALSE(red(dragging, 5 + 100, 5 + 0)) << "and the frame";
    // The frame is read after the step because it has grown with the boxes. The sample is taken on
    // the right side of the dragged handle, 3 beyond the corner and level with it.
    const t_rect f = o->getFrame();
    EXPECT_TRUE(red(dragging, 5 + (int)f.width + 3, 5 + (int)f.height)) << "the dragged handle stays";
    o->release();
}

TEST_F(BoxScalingTest, ACordFreedAfterItsBendsWereReadIsPassedOver)
{
    t_jbox *a = &uitestbox_new(patcher, 100, 100, 40, 20, 1, 1)->b;
    t_jbox *b = &uitestbox_new(patcher, 260, 300, 40, 20, 1, 1)->b;
    t_jpatchline *l = uitest_connect(patcher, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    l->l_straightthresh = 0;
    atom bends[4];
    const double xy[4] = {150, 150, 230, 250};
    for (int i = 0; i < 4; i++)
        atom_setfloat(bends + i, xy[i]);
    ASSERT_EQ(object_attr_setvalueof(l, csym_midpoints, 4, bends), 0);
    show();
    select({a, b});
    canvas().handle_scale_menu(0);
    ASSERT_NE(overlay(), nullptr);
    overlay()->pressPart(S::bottomRight);
    overlay()->dragStep(50, 50, M());   // the bends are read here
    object_free(l);                      // and the cord goes before the next step
    overlay()->dragStep(100, 100, M());
    // The frame is 200 wide and the right edge moved by 100, a factor of 1.5, so the box starting
    // 160 from the left lands at 340. Losing the cord must not stop the boxes from following, nor
    // the undo below from working.
    EXPECT_EQ(rect(b).x, 100 + 160 * 1.5);
    overlay()->release();
    EXPECT_FALSE(canvas().isGestureInProgress());
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(rect(b).x, 260);
}

TEST_F(BoxScalingTest, ABoxFreedWhileFramedIsPassedOverAndTheSelectionTakesTheOverlay)
{
    t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
    show();
    select({a, b});
    canvas().handle_scale_menu(0);
    ASSERT_NE(overlay(), nullptr);
    overlay()->pressPart(S::right);
    overlay()->dragStep(100, 0, M());
    object_free(b);   // freed mid-drag: the overlay passes over it
    overlay()->dragStep(200, 0, M());
    // The scale still comes from the frame as it was at the press, 200 wide with both boxes.
    // Dragged by 200 it doubles, and the remaining box goes from 60 to 120 as if the other were
    // still there.
    EXPECT_EQ(rect(a).width, 120);
    overlay()->release();
    EXPECT_FALSE(canvas().isGestureInProgress());
}

/* ------------------------------------------------------------------------------------------------ real input */

namespace gh = plix_gui_harness;

class GuiBoxScaling : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};
gh::Session *GuiBoxScaling::session_ = nullptr;

TEST_F(GuiBoxScaling, TheCornerHandleDraggedWithTheMouseScalesTheSelectionAndUndoPutsItBack)
{
    t_jbox *a = &mousetestbox_new(patcher, 100, 50, 60, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 240, 130, 60, 20)->b;
    show();
    // Both kinds of snapping are turned off, as either could pull the dragged corner away from the
    // exact position that the numbers below depend on.
    view->setViewAttribute("gridsnap", 0);
    view->setViewAttribute("snaptoobjects", 0);
    select({a, b});
    // "scale" as the Arrange menu hands it to the canvas (the menu bar belongs to the document window).
    canvas().handle_scale_menu((int)BoxScalingComponent::Mode::objects);
    ASSERT_TRUE(gh::settle());
    BoxScalingComponent *o = canvas().getScalingComponent();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->isShowing());
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0);

    // The bottom-right handle sits on the frame's corner (300, 150); dragged to (400, 200) the frame grows by
    // half on both sides.
    const auto from = screen(300, 150), to = screen(400, 200);
    gh::moveTo(from);
    // Waiting for the cursor makes sure the overlay has noticed the pointer on its handle before
    // the button goes down. The bottom-right corner shares its diagonal with the top-left one, and
    // either resize cursor stands for that direction.
    ASSERT_TRUE(gh::waitFor([&] { return o->getMouseCursor() == juce::MouseCursor::TopLeftCornerResizeCursor; }))
        << "the pointer on the corner handle shows the corner cursor";
    gh::buttonDown(1);
    for (int step = 1; step <= 6; step++)
        gh::moveTo(from + (to - from) * step / 6);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(o->isMovingBegun());
    EXPECT_TRUE(o->isShowing()) << "the overlay stays while the selection scales";
    gh::buttonUp(1);
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(o->isMovingBegun());
    EXPECT_FALSE(canvas().isGestureInProgress());
    // The factor is 1.5 on both axes: widths go from 60 to 90, and the second box lands at 100 +
    // 140 * 1.5 = 310 and 50 + 80 * 1.5 = 170. Its right edge at 400 gives the frame width of 300
    // checked below.
    EXPECT_EQ(rectOf(a).x, 100);
    EXPECT_EQ(rectOf(a).y, 50);
    EXPECT_EQ(rectOf(a).width, 90);
    EXPECT_EQ(rectOf(b).x, 310);
    EXPECT_EQ(rectOf(b).y, 170);
    EXPECT_EQ(rectOf(b).width, 90);
    // The frame follows the boxes it scaled.
    EXPECT_EQ(o->getFrame().width, 300);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(rectOf(b).x, 240);
    EXPECT_EQ(rectOf(b).y, 130);
    EXPECT_EQ(rectOf(b).width, 60);
    EXPECT_EQ(rectOf(a).width, 60);
    away();
}

} // namespace
} // namespace BoxScaling_tests
