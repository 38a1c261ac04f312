// The canvas's Edit-menu helpers on a real patcher shown off the desktop: the selection info record field by
// field, the colour of the selection (also through a style map), no in-place edit while the debugger holds,
// a selection changed by the canvas's own drag ending the press as a connection would, and Shift-delete
// rejoining cords only when the one selected box stands alone.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "editmenufixture_helper.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace EditMenu_tests {
namespace {

using M = juce::ModifierKeys;
using K = EditMenuBoxKind;

// Input source that the fixture hands to the canvas, so a test decides which modifier keys count
// as held by setting mods instead of depending on the real keyboard. The default is no modifiers.
struct Input : CanvasInputSource {
    juce::ModifierKeys mods;
    juce::ModifierKeys getModifiers() override { return mods; }
};

// A test makes its boxes and cords in patcher, calls show() to put a canvas on it, then drives
// that canvas through select() and the helper under test. The view depends on both the patcher and
// input, so it has to go before either of them.
class EditMenuTest : public ::testing::Test {
protected:
    // One JUCE initialiser serves the whole suite. It is held by pointer so that it ends in
    // TearDownTestSuite, after the last view is gone, and not at static destruction.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The view goes first because its canvas still refers to the patcher and to input.
        view.reset();
        object_free(patcher);
    }
    void show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(600, 400);
        view->getCanvas().setInputSource(&input);
        // The helpers are tested on an unlocked canvas, where boxes and cords can be selected and
        // edited.
        view->setLocked(false);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    // Wraps each pointer in an object atom, the form the canvas's selection setters take. An empty
    // list gives an empty vector, so the setters get a count of 0.
    static std::vector<atom> atoms(const std::vector<void *> &objects)
    {
        std::vector<atom> av(objects.size());
        for (size_t i = 0; i < objects.size(); i++)
            atom_setobj(&av[i], (object *)objects[i]);
        return av;
    }
    // Replaces the whole selection. Both setters run even for empty lists, so select({}) clears
    // everything and select({box}) also drops cords left selected by an earlier case.
    void select(const std::vector<void *> &boxes, const std::vector<void *> &cords = {})
    {
        auto b = atoms(boxes), c = atoms(cords);
        canvas().setSelectedBoxes((long)b.size(), b.data());
        canvas().setSelectedLines((long)c.size(), c.data());
    }
    // Finds a cord by its direction, from a to b, whatever its outlet or inlet; null if there is
    // none. The pointers are compared as addresses, which works for a t_editmenubox because its
    // t_jbox is the first member.
    t_jpatchline *cordBetween(void *a, void *b)
    {
        for (t_llelem *e = patcher->p_lines->l_head; e; e = e->next) {
            auto *l = (t_jpatchline *)e->thing;
            if ((void *)l->l_box1 == a && (void *)l->l_box2 == b)
                return l;
        }
        return nullptr;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Input input;
};
juce::ScopedJuceInitialiser_GUI *EditMenuTest::gui_ = nullptr;

using Fields = std::array<int64_t, 23>;

// Views the record as an array so that one comparison covers all of it. This relies on t_pvselinfo
// being exactly 23 64-bit integers, 184 bytes; a field added to the record needs a larger array
// here.
Fields fieldsOf(const t_pvselinfo &info)
{
    Fields f;
    std::memcpy(f.data(), &info, sizeof info);
    return f;
}

// Fields are named by their place in the record, counted from 1.
Fields fields(std::initializer_list<std::pair<int, int64_t>> set)
{
    Fields f{};
    // Matches the 77 that the tests store in unused9 before the call, so a helper that wrote to
    // that field would fail the comparison.
    f[8] = 77;   // field 9 is the caller's
    for (auto [at, v] : set)
        f[(size_t)at - 1] = v;
    return f;
}

TEST_F(EditMenuTest, TheSelectionInfoCountsEachOfItsTwentyThreeFields)
{
    auto *plain = editmenubox_new(patcher, K::plain, 20, 20);
    auto *rich = editmenubox_new(patcher, K::rich, 200, 20);
    auto *mapped = editmenubox_new(patcher, K::mapped, 20, 200);
    ASSERT_TRUE(plain && rich && mapped);
    // The flags are spread over the boxes so that their fields can be told apart: three on rich,
    // one on mapped and none on plain.
    rich->b.b_hidden = 1;
    rich->b.b_background = 1;
    rich->b.b_presentation = 1;
    mapped->b.b_ignoreclick = 1;
    ASSERT_NE(object_attr_usercanset(&mapped->b, gensym("ignoreclick")), 0);
    t_jpatchline *plainCord = editmenu_connect(patcher, &plain->b, 0, &rich->b);
    t_jpatchline *quietCord = editmenu_connect(patcher, &rich->b, 0, &mapped->b);
    // Outlet 1 is the signal outlet of these boxes, which makes this the one signal cord of the
    // four; the others leave from outlet 0.
    t_jpatchline *signalCord = editmenu_connect(patcher, &mapped->b, 1, &plain->b);
    t_jpatchline *watchedCord = editmenu_connect(patcher, &plain->b, 0, &mapped->b);
    ASSERT_TRUE(plainCord && quietCord && signalCord && watchedCord);
    ASSERT_NE(jpatchline_issignaltype(signalCord), 0);
    quietCord->l_hidden = 1;
    ASSERT_EQ(object_attr_setlong(quietCord, gensym("disabled"), 1), 0); // unplugged, as a disabled cord is
    // Two atoms, x and y, make a single midpoint, so this cord is bent while the others stay
    // straight.
    atom mid[2];
    atom_setfloat(mid, 150);
    atom_setfloat(mid + 1, 120);
    ASSERT_EQ(object_attr_setvalueof(quietCord, gensym("midpoints"), 2, mid), 0);
    // The field only has to be non-null here, so a bare dictionary does. Flag value 1 on this cord
    // and 2 on watchedCord give the selection two differently flagged taps.
    signalCord->l_wiretap = (object *)dictionary_new();
    signalCord->l_wiretapflags = 1;
    watchedCord->l_wiretap = (object *)dictionary_new();
    watchedCord->l_wiretapflags = 2;
    show();

    struct Case {
        const char *what;
        std::vector<void *> boxes, cords;
        Fields expect;
    };
    // Counts add up over the selection while field 18 does not: plain and rich each give 1 in
    // field 5, so together they give 2, but field 18 falls from 1 to 0 because their classes
    // differ. Cords alone still give 1 there.
    const Case cases[] = {
        {"nothing", {}, {}, fields({})},
        {"a plain box", {plain}, {}, fields({{1, 1}, {5, 1}, {18, 1}})},
        {"a box with everything",
         {rich},
         {},
         fields({{1, 1}, {3, 1}, {5, 1}, {7, 1}, {8, 1}, {10, 1}, {11, 1}, {13, 1}, {18, 1}, {23, 1}})},
        {"a box ignoring clicks whose colour is named by its style map",
         {mapped},
         {},
         fields({{1, 1}, {6, 1}, {8, 1}, {18, 1}})},
        {"boxes of two classes",
         {plain, rich},
         {},
         fields({{1, 2}, {3, 1}, {5, 2}, {7, 1}, {8, 1}, {10, 1}, {11, 1}, {13, 1}, {23, 1}})},
        {"cords only",
         {},
         {plainCord, quietCord, signalCord, watchedCord},
         fields({{2, 4}, {4, 1}, {14, 2}, {15, 1}, {16, 1}, {17, 2}, {18, 1}, {20, 1}, {21, 1}, {22, 1}})},
        {"a box and a cord", {plain}, {plainCord}, fields({{1, 1}, {2, 1}, {5, 1}, {18, 1}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        select(c.boxes, c.cords);
        t_pvselinfo got;
        // Fills every field with -1, so a field the helper forgets to write shows up as -1 and
        // cannot pass for a counted 0.
        std::memset(&got, 0xff, sizeof got);
        got.unused9 = 77;
        canvas().menu_selectioninfo(&got);
        EXPECT_EQ(fieldsOf(got), c.expect);
    }
    // Field 19: a box's text is being edited in place.
    select({});
    // Nothing is selected at this point, so field 19 has to come from the edit box alone and all
    // the counts must stay 0.
    canvas().setCurrentEditBox(dynamic_cast<BoxComponent *>(canvas().boxComponentFromBox(plain)));
    t_pvselinfo got{};
    got.unused9 = 77;
    canvas().menu_selectioninfo(&got);
    EXPECT_EQ(fieldsOf(got), fields({{19, 1}}));
    canvas().setCurrentEditBox(nullptr);
    // The stand-in taps were never attached: the cords must not take them for real ones when they go.
    for (t_jpatchline *l : {signalCord, watchedCord}) {
        object_free(l->l_wiretap);
        l->l_wiretap = nullptr;
        l->l_wiretapflags = 0;
    }
}

TEST_F(EditMenuTest, TheSubpatcherFieldCountsBoxesHoldingAPatcher)
{
    auto *plain = editmenubox_new(patcher, K::plain, 20, 20);
    // Made from object text, so that the box really holds a patcher; the assertion on the class
    // name below confirms it before any counting.
    auto *sub = (t_jbox *)newobject_sprintf((object *)patcher,
                                           "@plixclass newobj @text \"p inner\" @patching_rect 200 20 60 22");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(object_classname(jbox_getobject(sub)), gensym("jpatcher"));
    show();
    struct Case {
        std::vector<void *> boxes;
        int64_t subpatchers;
    };
    // The mixed case shows that the field counts matching boxes and not the selection: two boxes
    // are selected, one holds a patcher, and the answer is 1.
    const Case cases[] = {{{plain}, 0}, {{sub}, 1}, {{plain, sub}, 1}};
    for (const Case &c : cases) {
        select(c.boxes);
        t_pvselinfo got{};
        canvas().menu_selectioninfo(&got);
        EXPECT_EQ(got.subpatcherBoxes, c.subpatchers) << c.boxes.size() << " boxes";
    }
}

TEST_F(EditMenuTest, TheColourOfTheSelectionIsReadFromTheFirstBoxOrWhereItsStyleMapSays)
{
    auto *plain = editmenubox_new(patcher, K::plain, 20, 20);
    auto *rich = editmenubox_new(patcher, K::rich, 200, 20);
    auto *mapped = editmenubox_new(patcher, K::mapped, 20, 200);
    ASSERT_TRUE(plain && rich && mapped);
    // The value of untouched differs from both colours in every component, so a result that was
    // never written can be told from one that was read.
    const t_jrgba red{1, 0, 0, 1}, teal{0, 0.5, 0.5, 1}, untouched{0.25, 0.25, 0.25, 0.25};
    ASSERT_EQ(object_attr_setjrgba(rich, gensym("color"), &red), 0);
    ASSERT_EQ(object_attr_setjrgba(mapped, gensym("fillcolor"), &teal), 0);
    show();
    struct Case {
        const char *what;
        std::vector<void *> boxes;
        int answer;
        t_jrgba colour;
    };
    // The answer says whether a box was selected, not whether a colour was found: plain has no
    // colour, yet gives 1 and leaves the caller's value alone.
    const Case cases[] = {
        {"nothing selected", {}, 0, untouched},
        {"a box with a colour", {rich}, 1, red},
        {"a box whose style map names its colour", {mapped}, 1, teal},
        {"a box without a colour keeps the caller's", {plain}, 1, untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        select(c.boxes);
        // Reset for each case; otherwise the teal of the mapped box would still be there when
        // plain is asked.
        t_jrgba got = untouched;
        EXPECT_EQ(canvas().getColorOfSelection(&got), c.answer);
        EXPECT_DOUBLE_EQ(got.red, c.colour.red);
        EXPECT_DOUBLE_EQ(got.green, c.colour.green);
        EXPECT_DOUBLE_EQ(got.blue, c.colour.blue);
        EXPECT_DOUBLE_EQ(got.alpha, c.colour.alpha);
    }
}

// The boxes whose in-place edit began (the editor itself is stood in for).
std::vector<BoxComponent *> g_begun;
// Takes the place of the real beginEdit, noting the box and returning true as if the editor had
// opened.
bool recordBegin(BoxComponent &b, const juce::KeyPress *)
{
    g_begun.push_back(&b);
    return true;
}
// The seam is a plain function pointer and can carry no state, so its answer is kept in a global
// that the test sets.
long g_debuggerHolds = 0;
long debuggerHolds() { return g_debuggerHolds; }

TEST_F(EditMenuTest, NoTextEditBeginsWhileTheDebuggerHoldsExecution)
{
    auto *a = editmenubox_new(patcher, K::plain, 20, 20);
    auto *b = editmenubox_new(patcher, K::plain, 200, 20);
    show();
    // Both hooks are global and outlive the test, so they are saved here and put back at the end.
    // The checks in between are EXPECT and not ASSERT, so a failure still reaches the restoring
    // lines.
    const auto savedBegin = boxtextediting().beginEdit;
    const auto savedSeam = g_post_seams.msg_debug_canstep;
    boxtextediting().beginEdit = recordBegin;
    g_post_seams.msg_debug_canstep = debuggerHolds;
    for (long holds : {1L, 0L}) {
        SCOPED_TRACE(holds ? "held" : "running");
        g_debuggerHolds = holds;
        g_begun.clear();
        // Selects b but asks to edit a, so that a change of selection can be seen: held, b stays
        // selected and nothing begins; running, one edit begins and b is deselected.
        select({b});
        canvas().beginEditBox(&a->b, nullptr);
        EXPECT_EQ(g_begun.size(), holds ? 0u : 1u);
        // Held, nothing changes: the selection stays as it was.
        EXPECT_EQ(canvas().isBoxSelected(&b->b), holds != 0);
    }
    g_post_seams.msg_debug_canstep = savedSeam;
    boxtextediting().beginEdit = savedBegin;
}

TEST_F(EditMenuTest, ASelectionChangedByTheCanvasDragEndsThePressAsAConnectionWould)
{
    auto *a = editmenubox_new(patcher, K::plain, 20, 20);
    show();
    for (bool inDrag : {false, true}) {
        SCOPED_TRACE(inDrag ? "during the canvas's drag" : "outside it");
        // Clearing first makes the later select({a}) a real change. It happens outside a drag, and
        // the connector's flag is reset after it, so only the second selection can set that flag.
        select({});
        canvas().getMouseState().inCanvasDrag = inDrag;
        canvas().getConnector().setConnectionEndedDuringPress(false);
        select({a});
        EXPECT_EQ(canvas().getConnector().getConnectionEndedDuringPress(), inDrag);
        canvas().getMouseState().inCanvasDrag = false;
    }
}

// Each case builds src to mid to dst and deletes mid. Rejoining leaves one cord, from src straight
// to dst; otherwise both cords go with the box and none is left.
TEST_F(EditMenuTest, ShiftDeleteRejoinsTheCordsOnlyWhenTheOneBoxIsSelectedWithoutCords)
{
    struct Case {
        const char *what;
        bool shift, withCord, rejoined;
    };
    const Case cases[] = {
        {"Shift, the box alone", true, false, true},
        {"no Shift", false, false, false},
        {"Shift, the box and its own cord", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *src = editmenubox_new(patcher, K::plain, 20, 20);
        auto *mid = editmenubox_new(patcher, K::plain, 20, 120);
        auto *dst = editmenubox_new(patcher, K::plain, 20, 220);
        t_jpatchline *in = editmenu_connect(patcher, &src->b, 0, &mid->b);
        ASSERT_NE(editmenu_connect(patcher, &mid->b, 0, &dst->b), nullptr);
        show();
        select({mid}, c.withCord ? std::vector<void *>{in} : std::vector<void *>{});
        // Set before the call because deleteSelection takes no argument for Shift; it learns of
        // the key from the canvas's input source.
        input.mods = c.shift ? M(M::shiftModifier) : M();
        canvas().deleteSelection();
        input.mods = M();
        EXPECT_EQ(linklist_objptr2index(patcher->p_boxes, mid), -1);
        EXPECT_EQ(cordBetween(src, dst) != nullptr, c.rejoined);
        EXPECT_EQ(linklist_getsize(patcher->p_lines), c.rejoined ? 1 : 0);
        // One undo step brings the box and its two cords back (the box as a new object), and takes away the
        // rejoined cord.
        ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
        EXPECT_EQ(linklist_getsize(patcher->p_boxes), 3);
        EXPECT_EQ(linklist_getsize(patcher->p_lines), 2);
        EXPECT_EQ(cordBetween(src, dst), nullptr);
        // With nothing left to undo, the box, its cords and any rejoined cord were a single step,
        // and the setup itself recorded none.
        EXPECT_FALSE(jpatchercontroller_canundo(controller()));
        // Each case needs a patcher without boxes, cords or undo history. The order is that of
        // TearDown, view before patcher, and the new patcher is the one TearDown or the next case
        // will use.
        view.reset();
        object_free(patcher);
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
}

TEST_F(EditMenuTest, OneCanvasOfAWindowEditsAtATimeTheEmbeddedOneIncluded)
{
    auto *outerBox = editmenubox_new(patcher, K::plain, 20, 20);
    show();
    auto *inner = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(inner, nullptr);
    auto *innerBox = editmenubox_new(inner, K::plain, 10, 10);
    auto innerView = std::make_unique<PatcherCanvasView>(inner, 1.0);
    PatcherComponent &embedded = innerView->getCanvas();
    canvas().addAndMakeVisible(embedded);   // as a subpatcher's view inside a box
    auto *outerComp = dynamic_cast<BoxComponent *>(canvas().boxComponentFromBox(outerBox));
    auto *innerComp = dynamic_cast<BoxComponent *>(embedded.boxComponentFromBox(innerBox));
    ASSERT_TRUE(outerComp && innerComp);
    struct Step {
        PatcherComponent *editing;
        BoxComponent *box;
        BoxComponent *outerAfter, *innerAfter;
    };
    const Step steps[] = {
        {&canvas(), outerComp, outerComp, nullptr},
        {&embedded, innerComp, nullptr, innerComp},   // the outer canvas is left without an edit box
        {&canvas(), outerComp, outerComp, nullptr},
        {&canvas(), nullptr, nullptr, nullptr},
    };
    // The steps build on each other and must run in this order: step 2 proves that the outer edit
    // box is dropped only because step 1 set it, and step 3 proves the same the other way round.
    for (const Step &s : steps) {
        s.editing->setCurrentEditBox(s.box);
        EXPECT_EQ(canvas().getCurrentEditBox(), s.outerAfter);
        EXPECT_EQ(embedded.getCurrentEditBox(), s.innerAfter);
    }
    // The embedded canvas belongs to innerView, so it is taken out of the outer canvas before that
    // view is destroyed, and the inner patcher is freed last.
    canvas().removeChildComponent(&embedded);
    innerView.reset();
    object_free(inner);
}

} // namespace
} // namespace EditMenu_tests
