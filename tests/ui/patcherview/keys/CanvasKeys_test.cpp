// The canvas's keys and Edit commands on a real patcher shown off the desktop, fed synthesised key presses:
// nudging by one or by the grid, keys held down reaching the key objects once, keys swallowed while a cord
// is drawn, Ctrl-arrow and Alt-arrow navigation, Tab (and Tab in mapping mode), typing into a box, deleting and extracting as one
// undo step each, repeated duplicates, the Edit commands given to a focused box, and the selection info.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "app/prefs/prefs.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/services/clipboard/clipboard.h"
#include "gui_harness/GuiHarness.h"
#include "keysfixture_helper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CanvasKeys_tests {
namespace {

namespace gh = plix_gui_harness;
using KP = juce::KeyPress;
using M = juce::ModifierKeys;

// Modifiers and mouse position that a test sets by hand. They start as no modifiers and the
// origin, so the state of the real keyboard and mouse does not reach the canvas through this
// source.
struct Input : CanvasInputSource {
    juce::ModifierKeys mods;
    juce::Point<int> mouse;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return mouse; }
};

// Hears what the key objects are told (the application's event notifier hears every key first).
struct hearer {
    // The object header comes first because the code casts between hearer and object pointers.
    object ob;
    void *obex;
};
// A global, since the notify method is a plain function that cannot reach the fixture.
std::vector<std::string> g_heard;
// Records the message name and the second number of the data, which is the key code: a press of
// 'a' gives "key 97" and its release "keyup 97".
t_plixerr hearer_notify(hearer *, symbol *, symbol *msg, void *, void *data)
{
    const long *v = static_cast<const long *>(data);
    g_heard.push_back(std::string(msg->s_name) + " " + std::to_string(v[1]));
    return 0;
}

// The in-place editor as a test sees it: which boxes began editing, with which key.
std::vector<std::string> g_edits;
// Stands in for the real editor and answers that editing began. A box at x 50 given the key 'a' is
// recorded as "begin 50 key 97"; without a key the entry is just "begin 50".
bool fakeBegin(BoxComponent &b, const juce::KeyPress *key)
{
    g_edits.push_back("begin " + std::to_string((long)b.getBoxRect().x) + (key ? " key " + std::to_string(key->getKeyCode()) : ""));
    return true;
}

// Each test makes boxes in a fresh patcher, calls show() to build the view on it, then presses
// keys and reads the result mostly from the patcher's own lists and rectangles. What the canvas
// calls are the fakes and logs cleared in SetUp.
class CanvasKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The fade time is static and outlives the test, so the old value is kept for TearDown to
        // put back.
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        keystest_log().clear();
        g_heard.clear();
        g_edits.clear();
        // The set of held keys is shared by all canvases. A key left in it by an earlier test
        // would make the first press here count as a repeat.
        PatcherComponent::getKeysHeld().clear();
    }
    void TearDown() override
    {
        // The view goes before the patcher it was built on, and before input, which its canvas
        // points to.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        PatcherComponent::getKeysHeld().clear();
        boxtextediting_reset();
    }
    // Builds the view on the patcher as it stands, so tests usually make their boxes first.
    // Nothing that goes through canvas() or view may be used before this call.
    void show(bool locked = false)
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(400, 300);
        view->getCanvas().setInputSource(&input);
        view->setLocked(locked);
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    PatcherCanvasBox *comp(void *b) { return canvas().boxComponentFromBox(b); }
    // Calls the canvas's key handler directly and returns whether the canvas took the key. The
    // character is what the key types; keys that type nothing leave it at 0.
    bool press(int code, M mods = {}, juce::juce_wchar ch = 0)
    {
        return canvas().keyPressedFromContentComponent(KP(code, mods, ch));
    }
    // Replaces the selected boxes; an empty list selects none. Cords are selected separately by
    // selectCords, so a test that wants both calls the two in turn.
    void select(std::vector<void *> boxes)
    {
        std::vector<atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&av[i], (object *)boxes[i]);
        canvas().setSelectedBoxes((long)av.size(), av.data());
    }
    void selectCords(std::vector<void *> cords)
    {
        std::vector<atom> av(cords.size());
        for (size_t i = 0; i < cords.size(); i++)
            atom_setobj(&av[i], (object *)cords[i]);
        canvas().setSelectedLines((long)av.size(), av.data());
    }
    // Reads the rectangle stored in the box, not the bounds of its component, so the checks are
    // about the patcher and not about what is drawn.
    static t_rect rectOf(void *b)
    {
        t_rect r;
        jbox_get_patching_rect((t_jbox *)b, &r);
        return r;
    }
    std::vector<void *> selectedBoxes()
    {
        return canvas().getSelectedBoxes().getObjects();
    }
    std::vector<void *> selectedCordObjects()
    {
        return canvas().getSelectedCords().getObjects();
    }
    long numBoxes() const { return (long)linklist_getsize(patcher->p_boxes); }
    long numCords() const { return (long)linklist_getsize(patcher->p_lines); }
    // Direction counts: a is the box the cord leaves and b the one it enters. Returns the first
    // match, or null when there is none.
    t_jpatchline *cordBetween(void *a, void *b)
    {
        for (t_llelem *e = patcher->p_lines->l_head; e; e = e->next) {
            auto *l = (t_jpatchline *)e->thing;
            if ((void *)l->l_box1 == a && (void *)l->l_box2 == b)
                return l;
        }
        return nullptr;
    }
    // The assertion inside the loop also ends it: an undo that fails returns from here instead of
    // being tried forever.
    void undoAll()
    {
        while (jpatchercontroller_canundo(controller()))
            ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    }
    // Keys heard by the event notifier while f runs.
    template <class F> std::vector<std::string> hear(F f)
    {
        // The notifier is found through the symbol it is bound to. If it is missing the
        // expectation fails, but f still runs and the result is empty.
        object *notifier = gensym("##eventnotifier##")->s_thing;
        EXPECT_NE(notifier, nullptr);
        // The class is made on the first call and reused after that, as hear() runs many times in
        // one process.
        static plixclass *c = nullptr;
        if (!c) {
            c = class_new("keystest.hearer", nullptr, nullptr, (long)sizeof(hearer), nullptr, 0);
            class_obexoffset_set(c, (long)offsetof(hearer, obex));
            class_addmethod(c, PLIX_METHOD(hearer_notify), "notify", A_CANT, 0);
        }
        object *h = (object *)object_alloc(c);
        if (notifier)
            object_attach_byptr_register(h, notifier, gensym("nobox"));
        // Cleared after attaching, so that the list holds what f itself caused.
        g_heard.clear();
        f();
        // The hearer is detached before it is freed, so the notifier is not left with a pointer to
        // it.
        if (notifier)
            object_detach_byptr(h, notifier);
        object_free(h);
        return g_heard;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    // Declared after view and therefore destroyed before it. This is sound because TearDown has
    // already reset the view whose canvas points here.
    Input input;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *CanvasKeysTest::gui_ = nullptr;

TEST_F(CanvasKeysTest, ArrowsNudgeByOneOrByTheGridAsGridsnapAndShiftSay)
{
    // Shift reverses what gridsnap says: the step is the grid when exactly one of the two is set,
    // and 1 when both or neither are. The grid differs in width and height, so a step taken from
    // the wrong axis would show, as with up, which must give -12 and not -10.
    struct Case {
        bool gridsnap, shift;
        int key;
        double dx, dy;
    };
    // The patcher's grid is 10 wide and 12 high.
    const Case cases[] = {
        {false, false, KP::rightKey, 1, 0},  {false, true, KP::rightKey, 10, 0}, {true, false, KP::rightKey, 10, 0},
        {true, true, KP::rightKey, 1, 0},    {false, true, KP::upKey, 0, -12},   {true, false, KP::leftKey, -10, 0},
        {false, false, KP::downKey, 0, 1},
    };
    auto *a = keystestbox_new(patcher, 50, 60);
    auto *b = keystestbox_new(patcher, 150, 60);
    atom g[2];
    atom_setfloat(g, 10);
    atom_setfloat(g + 1, 12);
    object_attr_setvalueof(patcher, gensym("gridsize"), 2, g);
    show();
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.key) + (k.gridsnap ? " gridsnap" : "") + (k.shift ? " shift" : ""));
        view->setViewAttribute("gridsnap", k.gridsnap ? 1 : 0);
        select({a, b});
        // Nudges add up from case to case, so each is measured from where the boxes stand now.
        const t_rect ra = rectOf(a), rb = rectOf(b);
        EXPECT_TRUE(press(k.key, k.shift ? M(M::shiftModifier) : M()));
        EXPECT_DOUBLE_EQ(rectOf(a).x, ra.x + k.dx);
        EXPECT_DOUBLE_EQ(rectOf(a).y, ra.y + k.dy);
        EXPECT_DOUBLE_EQ(rectOf(b).x, rb.x + k.dx);
        EXPECT_DOUBLE_EQ(rectOf(b).y, rb.y + k.dy);
        // No release follows the press, so the key is dropped by hand; otherwise the next press of
        // the same arrow would count as a repeat.
        PatcherComponent::getKeysHeld().clear();
    }
    // Every nudge is undoable, and undoing all of them puts the boxes back.
    undoAll();
    EXPECT_DOUBLE_EQ(rectOf(a).x, 50);
    EXPECT_DOUBLE_EQ(rectOf(a).y, 60);
    EXPECT_DOUBLE_EQ(rectOf(b).x, 150);
}

TEST_F(CanvasKeysTest, AHeldArrowNudgesOnEachRepeatButTheKeyObjectsHearOneDownAndOneUp)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    show();
    select({a});
    // Three presses without a release are what a held key looks like. Each one nudges, taking x
    // from 50 to 53, but the key objects hear just the first.
    const auto heard = hear([&] {
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(press(KP::rightKey));
        // The key is not down on this machine's keyboard: the state change releases it.
        canvas().keyStateChangedFromContentComponent(false);
    });
    EXPECT_DOUBLE_EQ(rectOf(a).x, 53);
    const std::string right = std::to_string(KP::rightKey);
    // The exact list is compared, so an extra "key" from a repeat would fail as surely as a
    // missing "keyup".
    EXPECT_EQ(heard, (std::vector<std::string>{"key " + right, "keyup " + right}));
    EXPECT_TRUE(PatcherComponent::getKeysHeld().empty());
}

TEST_F(CanvasKeysTest, AnEmbeddedCanvasNeverSendsKeyDownsItself)
{
    show();
    PatcherCanvasView outer(patcher, 1.0);
    // Having another canvas as its parent is what makes this one embedded. Both show the same
    // patcher.
    outer.getCanvas().addAndMakeVisible(canvas());
    const auto heard = hear([&] { press('a', {}, 'a'); });
    // Taken out again before the local outer view is destroyed, so the fixture's canvas is back on
    // its own.
    outer.getCanvas().removeChildComponent(&canvas());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(PatcherComponent::getKeysHeld().empty());
}

TEST_F(CanvasKeysTest, WhileACordIsDrawnLettersDoNothingAndEscapeAbandonsIt)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    show();
    select({a});
    ASSERT_NE(canvas().getConnector().startConnecting(&a->b, 0, true), nullptr);
    ASSERT_TRUE(canvas().isConnecting());
    const auto heard = hear([&] {
        // Swallowed keys count as handled, so they go no further. Box a is selected, and the arrow
        // would have moved it to 51 if it had not been swallowed.
        EXPECT_TRUE(press('a', {}, 'a'));
        EXPECT_TRUE(press(KP::rightKey));
    });
    EXPECT_TRUE(heard.empty());
    EXPECT_DOUBLE_EQ(rectOf(a).x, 50);
    EXPECT_TRUE(press(KP::escapeKey));
    EXPECT_FALSE(canvas().isConnecting());
    // Abandoning the cord leaves none behind in the patcher.
    EXPECT_EQ(numCords(), 0);
}

TEST_F(CanvasKeysTest, CtrlArrowsSelectTheNeighbouringBoxAndStartFromTheFirstWithNothingSelected)
{
    // One neighbour lies straight below and one straight to the right, so each arrow has a single
    // clear answer. The command modifier is Ctrl on Windows and Linux and Command on macOS.
    auto *a = keystestbox_new(patcher, 50, 50);
    auto *below = keystestbox_new(patcher, 50, 200);
    auto *right = keystestbox_new(patcher, 250, 50);
    show();
    const M ctrl(M::commandModifier);
    // Nothing selected: the patcher's first box.
    EXPECT_TRUE(press(KP::downKey, ctrl));
    // The expected box is read from the head of the patcher's list, so the test does not assume
    // which of the three comes first there.
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{patcher->p_boxes->l_head->thing}));
    select({a});
    EXPECT_TRUE(press(KP::downKey, ctrl));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{below}));
    EXPECT_TRUE(press(KP::upKey, ctrl));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{a}));
    EXPECT_TRUE(press(KP::rightKey, ctrl));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{right}));
    // Nothing further right: the key is not the canvas's, and the selection stays.
    EXPECT_FALSE(press(KP::rightKey, ctrl));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{right}));
    // A Command letter is refused in the same way, which leaves it for whatever else handles
    // shortcuts.
    EXPECT_FALSE(press('s', ctrl, 's'));
}

// Alt-down from a box selects its leftmost outgoing cord, left and right move among the sorted
// cords, and down or up from a cord selects the box at that end. A cord and a box are never
// selected together on this walk.
TEST_F(CanvasKeysTest, AltArrowsWalkFromABoxToItsSortedCordsAndAlongThemToTheirEnds)
{
    auto *src = keystestbox_new(patcher, 350, 20);
    auto *d3 = keystestbox_new(patcher, 300, 200);
    auto *d1 = keystestbox_new(patcher, 100, 200);
    auto *d2 = keystestbox_new(patcher, 200, 200);
    // The cords are made in the order right, left, middle, so walking them in the order of
    // creation would not give l1, l2, l3.
    t_jpatchline *l3 = keystest_connect(patcher, &src->b, 0, &d3->b, 0);
    t_jpatchline *l1 = keystest_connect(patcher, &src->b, 0, &d1->b, 0);
    t_jpatchline *l2 = keystest_connect(patcher, &src->b, 0, &d2->b, 0);
    ASSERT_TRUE(l1 && l2 && l3);
    show();
    const M alt(M::altModifier);
    select({src});
    EXPECT_TRUE(press(KP::downKey, alt));
    EXPECT_TRUE(selectedBoxes().empty());
    EXPECT_EQ(selectedCordObjects(), (std::vector<void *>{l1}));
    struct Step {
        int key;
        void *cord;
    };
    // Starting on l1, the steps go right past the last cord and left past the first. At either end
    // the selection stays put, yet the key still counts as handled.
    const Step steps[] = {{KP::rightKey, l2}, {KP::rightKey, l3}, {KP::rightKey, l3}, {KP::leftKey, l2},
                          {KP::leftKey, l1},  {KP::leftKey, l1}};
    for (const Step &s : steps) {
        EXPECT_TRUE(press(s.key, alt));
        EXPECT_EQ(selectedCordObjects(), (std::vector<void *>{s.cord}));
    }
    // The walk ended on l1, so down leads to its destination d1 and up from there leads back
    // through l1 to src.
    EXPECT_TRUE(press(KP::downKey, alt));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{d1}));
    EXPECT_TRUE(selectedCordObjects().empty());
    EXPECT_TRUE(press(KP::upKey, alt));
    EXPECT_EQ(selectedCordObjects(), (std::vector<void *>{l1}));
    EXPECT_TRUE(press(KP::upKey, alt));
    EXPECT_EQ(selectedBoxes(), (std::vector<void *>{src}));
}

TEST_F(CanvasKeysTest, TabClearsTheSelectionAndReturnOrATypedKeyStartsEditingTheLoneBox)
{
    auto *a = keystestbox_new(patcher, 50, 50);
    auto *b = keystestbox_new(patcher, 150, 50);
    show();
    boxtextediting().beginEdit = fakeBegin;
    // The preference is a global, so it is saved here and put back once the typing cases are done.
    const char saved = g_plix_autoboxedit_patching;
    struct Case {
        bool autoedit;
        int key;
        juce::juce_wchar ch;
        bool edits;
    };
    // Return starts editing even with automatic editing off, a letter needs it on, and Escape does
    // not start it even then.
    const Case cases[] = {{false, KP::returnKey, '\r', true}, {false, 'a', 'a', false},
                          {true, 'a', 'a', true},             {true, KP::escapeKey, 0, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.key) + (k.autoedit ? " autoedit" : ""));
        g_plix_autoboxedit_patching = k.autoedit ? 1 : 0;
        g_edits.clear();
        select({a});
        press(k.key, {}, k.ch);
        EXPECT_EQ(g_edits, k.edits ? std::vector<std::string>{"begin 50 key " + std::to_string(k.key)}
                                   : std::vector<std::string>{});
        // Editing began: the box leaves the selection.
        EXPECT_EQ(selectedBoxes().empty(), k.edits);
        PatcherComponent::getKeysHeld().clear();
    }
    // Two boxes selected: nothing is typed into either.
    g_plix_autoboxedit_patching = 1;
    g_edits.clear();
    select({a, b});
    press('a', {}, 'a');
    EXPECT_TRUE(g_edits.empty());
    g_plix_autoboxedit_patching = saved;
    EXPECT_TRUE(press(KP::tabKey));
    EXPECT_TRUE(selectedBoxes().empty());
}

// The parameters of the mapping test: the boxes the parameter services would name.
std::vector<void *> g_parameters;
long isTestParameter(object *, object *box)
{
    return std::find(g_parameters.begin(), g_parameters.end(), (void *)box) != g_parameters.end() ? 1 : 0;
}

TEST_F(CanvasKeysTest, TabInMappingModeWalksTheLearnFocusThroughTheParametersTopToBottomThenLeftToRight)
{
    // Made out of their order on the screen: sorted, they are left (50 50), right (200 50), low (100 120).
    auto *right = keystestbox_new(patcher, 200, 50);
    auto *left = keystestbox_new(patcher, 50, 50);
    // Being topmost and leftmost, this box would be the first stop if the walk took in boxes that
    // are not parameters.
    auto *other = keystestbox_new(patcher, 10, 10);   // not a parameter, and above them all
    auto *low = keystestbox_new(patcher, 100, 120);
    g_parameters = {right, left, low};
    const auto savedSeam = g_canvas_parameterseams.objectisparameter;
    g_canvas_parameterseams.objectisparameter = isTestParameter;
    show();
    view->setViewAttribute("ismappingenabled", 1);
    // Gives the box under the learn focus, or null when there is none, so that both can be
    // compared with a step's want.
    auto learning = [&]() -> void * {
        BoxComponent *b = canvas().getLearningFocusBox();
        return b ? b->getBox() : nullptr;
    };
    struct Step {
        bool shift;
        void *want;
    };
    // Without a learn focus Tab takes the first and Shift-Tab the last; both wrap round.
    const Step forward[] = {{false, left}, {false, right}, {false, low}, {false, left}, {true, low}, {true, right}};
    for (const Step &s : forward) {
        const auto heard = hear([&] { EXPECT_TRUE(press(KP::tabKey, s.shift ? M(M::shiftModifier) : M())); });
        EXPECT_EQ(learning(), s.want);
        EXPECT_TRUE(heard.empty()) << "the key objects heard Tab";
    }
    canvas().setLearningFocusBox(nullptr, false);
    // With the focus taken away, Shift-Tab starts at the end of the order and not at its
    // beginning.
    EXPECT_TRUE(press(KP::tabKey, M(M::shiftModifier)));
    EXPECT_EQ(learning(), (void *)low);
    // A learn focus on a box that is not a parameter stays there.
    canvas().setLearningFocusBox(dynamic_cast<BoxComponent *>(comp(other)), false);
    EXPECT_TRUE(press(KP::tabKey));
    EXPECT_EQ(learning(), (void *)other);
    // No parameters at all (the services not built): Tab leaves the learn focus alone.
    g_canvas_parameterseams.objectisparameter = savedSeam;
    canvas().setLearningFocusBox(nullptr, false);
    EXPECT_TRUE(press(KP::tabKey));
    EXPECT_EQ(learning(), nullptr);
    // The list holds pointers to boxes that are freed with the patcher, so it is emptied before
    // TearDown.
    g_parameters.clear();
}

TEST_F(CanvasKeysTest, DeleteRemovesBoxesAndCordsInOneStepAndUndoBringsThemBack)
{
    auto *a = keystestbox_new(patcher, 50, 50);
    auto *b = keystestbox_new(patcher, 50, 150);
    auto *c = keystestbox_new(patcher, 200, 50);
    auto *d = keystestbox_new(patcher, 200, 150);
    t_jpatchline *ab = keystest_connect(patcher, &a->b, 0, &b->b, 0);
    t_jpatchline *cd = keystest_connect(patcher, &c->b, 0, &d->b, 0);
    ASSERT_TRUE(ab && cd);
    show();
    // Two boxes and a cord of two other boxes; a's cord to b goes with them.
    select({a, b});
    // Selecting cords leaves the selected boxes as they are, so the one key press has to delete
    // both kinds.
    selectCords({cd});
    EXPECT_TRUE(press(KP::deleteKey));
    // Boxes c and d remain. Both cords are gone, ab because its ends were deleted and cd because
    // it was selected itself.
    EXPECT_EQ(numBoxes(), 2);
    EXPECT_EQ(numCords(), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "delete");
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(numBoxes(), 4);
    EXPECT_EQ(numCords(), 2);
    // A single undo emptied the history, so the delete was one step, and making the boxes and
    // cords beforehand had added none.
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

// Put in place of the post seam to report that the debugger holds execution.
long debuggerHolding() { return 1; }

TEST_F(CanvasKeysTest, WhileTheDebuggerHoldsExecutionKeysNeitherDeleteNorTypeNorReachTheKeyObjects)
{
    auto *a = keystestbox_new(patcher, 50, 50);
    show();
    boxtextediting().beginEdit = fakeBegin;
    const char savedAutoedit = g_plix_autoboxedit_patching;
    g_plix_autoboxedit_patching = 1;
    const auto savedSeam = g_post_seams.msg_debug_canstep;
    struct Case {
        int key;
        juce::juce_wchar ch;
        bool handled;   // delete keys count as handled though nothing is deleted
    };
    const Case cases[] = {{KP::deleteKey, 0, true}, {KP::backspaceKey, 0, true}, {KP::returnKey, '\r', false},
                          {'a', 'a', false}};
    // The same keys run first with the debugger holding and then without, so the second round
    // shows that it was the hold that stopped them and not the set-up.
    for (bool holds : {true, false}) {
        g_post_seams.msg_debug_canstep = holds ? debuggerHolding : savedSeam;
        for (const Case &k : cases) {
            SCOPED_TRACE(std::to_string(k.key) + (holds ? " held" : " running"));
            // In the second round the delete keys really remove the box, so the next case needs a
            // new one.
            if (numBoxes() == 0)
                a = keystestbox_new(patcher, 50, 50);
            g_edits.clear();
            select({a});
            bool handled = false;
            const auto heard = hear([&] { handled = press(k.key, {}, k.ch); });
            PatcherComponent::getKeysHeld().clear();
            if (holds) {
                EXPECT_EQ(handled, k.handled);
                EXPECT_EQ(numBoxes(), 1);
                EXPECT_TRUE(g_edits.empty());
                EXPECT_TRUE(heard.empty());
            } else {
                // Running, the same keys delete or begin typing, and the key objects hear them.
                EXPECT_TRUE(handled);
                // The condition fits both sorts of key: a delete key leaves no boxes, a typing key
                // leaves the box and an entry in g_edits.
                EXPECT_TRUE(numBoxes() == 0 || !g_edits.empty());
                EXPECT_FALSE(heard.empty());
            }
        }
    }
    g_post_seams.msg_debug_canstep = savedSeam;
    g_plix_autoboxedit_patching = savedAutoedit;
}

TEST_F(CanvasKeysTest, EscapeTakesTheInspectorButtonAwayFirstAndIsLeftUnhandledWithoutIt)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    show();
    view->getOverlays().showInspectorButtonFor(comp(a));
    ASSERT_NE(view->getOverlays().getInspectorButton(), nullptr);
    EXPECT_TRUE(press(KP::escapeKey));
    EXPECT_EQ(view->getOverlays().getInspectorButton(), nullptr);
    // Without this the second Escape would count as a repeat of the first.
    PatcherComponent::getKeysHeld().clear();
    // With no button left and nothing else for it to do, Escape is passed on as not handled.
    EXPECT_FALSE(press(KP::escapeKey));
}

TEST_F(CanvasKeysTest, DeletingTheBoxUnderTheInspectorButtonLeavesTheButtonNothingToTouch)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    auto *b = keystestbox_new(patcher, 150, 60);
    show();
    // The mouse rests on a: its inspector button shows; Delete takes a away under it.
    view->getOverlays().showInspectorButtonFor(comp(a));
    ASSERT_NE(view->getOverlays().getInspectorButton(), nullptr);
    select({a});
    EXPECT_TRUE(press(KP::deleteKey));
    EXPECT_EQ(numBoxes(), 1);
    // The button object outlives its box here: it is hidden at once but still there, and goes when
    // the overlays are next asked to show another or none.
    EXPECT_FALSE(view->getOverlays().getInspectorButton()->isVisible());
    // The mouse moves on to b: the old button goes without reaching for the freed box.
    view->getOverlays().showInspectorButtonFor(comp(b));
    // Asking for no box takes the button away altogether, so the getter returns null.
    view->getOverlays().showInspectorButtonFor(nullptr);
    EXPECT_EQ(view->getOverlays().getInspectorButton(), nullptr);
}

// Extracting joins each source to the destination in place of the deleted box. The first half
// shows it happening; the second adds a cord into inlet 1, which turns the same key into a plain
// delete.
TEST_F(CanvasKeysTest, ShiftDeleteExtractsABoxOnlyWhenEveryCordRunsThroughInletAndOutletZero)
{
    // Two sources feed the middle box's inlet 0; it feeds one destination from outlet 0.
    auto *s1 = keystestbox_new(patcher, 20, 20);
    auto *s2 = keystestbox_new(patcher, 120, 20);
    auto *mid = keystestbox_new(patcher, 70, 100, 2, 1);
    auto *dst = keystestbox_new(patcher, 70, 200);
    ASSERT_NE(keystest_connect(patcher, &s1->b, 0, &mid->b, 0), nullptr);
    ASSERT_NE(keystest_connect(patcher, &s2->b, 0, &mid->b, 0), nullptr);
    ASSERT_NE(keystest_connect(patcher, &mid->b, 0, &dst->b, 0), nullptr);
    show();
    // The canvas has two places to learn of Shift, the key press and its input source, so both are
    // given it, as with a real key.
    input.mods = M(M::shiftModifier);
    select({mid});
    EXPECT_TRUE(press(KP::backspaceKey, M(M::shiftModifier)));
    // One box of four is gone. Its three cords went with it and two new ones were made, from s1
    // and from s2 to dst.
    EXPECT_EQ(numBoxes(), 3);
    EXPECT_EQ(numCords(), 2);
    EXPECT_NE(cordBetween(s1, dst), nullptr);
    EXPECT_NE(cordBetween(s2, dst), nullptr);
    // One step: undo brings the box and its three cords back and leaves no rejoined cord.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    EXPECT_EQ(numBoxes(), 4);
    EXPECT_EQ(numCords(), 3);
    EXPECT_EQ(cordBetween(s1, dst), nullptr);

    // A cord into inlet 1 as well: the box is deleted without rejoining.
    auto *mid2 = keystestbox_new(patcher, 270, 100, 2, 1);
    auto *s3 = keystestbox_new(patcher, 220, 20);
    auto *d2 = keystestbox_new(patcher, 270, 200);
    ASSERT_NE(keystest_connect(patcher, &s3->b, 0, &mid2->b, 0), nullptr);
    ASSERT_NE(keystest_connect(patcher, &s1->b, 0, &mid2->b, 1), nullptr);
    ASSERT_NE(keystest_connect(patcher, &mid2->b, 0, &d2->b, 0), nullptr);
    select({mid2});
    EXPECT_TRUE(press(KP::deleteKey, M(M::shiftModifier)));
    // Three new boxes made seven and one was deleted. There were six cords, and the three on mid2
    // went with no new one made, so the three of the restored first group remain.
    EXPECT_EQ(numBoxes(), 6);
    EXPECT_EQ(numCords(), 3);
    EXPECT_EQ(cordBetween(s3, d2), nullptr);
}

// A first Duplicate uses a fixed offset of 15 each way. When the copy is then moved and duplicated
// again, the whole distance from the original to the moved copy becomes the new step, for as long
// as the selection stays on the copies.
TEST_F(CanvasKeysTest, RepeatedDuplicatesContinueTheDisplacementOfThePreviousCopy)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    show();
    // Whether a repeated step may leave the visible area is not what this test is about.
    const char constrain = g_plix_constrainduplicates;
    g_plix_constrainduplicates = 0;
    select({a});
    canvas().menu_dup();
    g_plix_constrainduplicates = constrain;
    ASSERT_EQ(numBoxes(), 2);
    auto copy1 = selectedBoxes();
    ASSERT_EQ(copy1.size(), 1u);
    EXPECT_DOUBLE_EQ(rectOf(copy1[0]).x, 65);
    EXPECT_DOUBLE_EQ(rectOf(copy1[0]).y, 75);
    // The copy moved 50 right: the next Duplicate repeats that step from it.
    t_rect r = rectOf(copy1[0]);
    r.x += 50;
    atom target;
    atom_setobj(&target, (object *)copy1[0]);
    // Moves the copy through the controller to (115, 75), which is 65 across and 15 down from the
    // original at (50, 60).
    jpatchercontroller_setboxrect(controller(), 1, &target, gensym("patching_rect"), &r);
    g_plix_constrainduplicates = 0;
    canvas().menu_dup();
    auto copy2 = selectedBoxes();
    ASSERT_EQ(copy2.size(), 1u);
    // The step of 65 and 15 is repeated from the moved copy, giving (180, 90); the next Duplicate
    // adds it once more and gives (245, 105).
    EXPECT_DOUBLE_EQ(rectOf(copy2[0]).x, 115 + 65);
    EXPECT_DOUBLE_EQ(rectOf(copy2[0]).y, 75 + 15);
    canvas().menu_dup();
    auto copy3 = selectedBoxes();
    ASSERT_EQ(copy3.size(), 1u);
    EXPECT_DOUBLE_EQ(rectOf(copy3[0]).x, 180 + 65);
    EXPECT_DOUBLE_EQ(rectOf(copy3[0]).y, 90 + 15);
    g_plix_constrainduplicates = constrain;
    // A new selection starts again from the controller's own offset.
    select({a});
    canvas().menu_dup();
    // Back to 50 + 15: the step learnt from the earlier copies does not carry over to a selection
    // made by hand.
    EXPECT_DOUBLE_EQ(rectOf(selectedBoxes()[0]).x, 65);
    // The original, three copies in a row and the one just made.
    EXPECT_EQ(numBoxes(), 5);
    undoAll();
    EXPECT_EQ(numBoxes(), 1);
}

TEST_F(CanvasKeysTest, DuplicateCopiesTheCordsBetweenTheBoxesOnlyAndIsRefusedWhenLocked)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    auto *b = keystestbox_new(patcher, 50, 160);
    auto *c = keystestbox_new(patcher, 150, 160);
    ASSERT_NE(keystest_connect(patcher, &a->b, 0, &b->b, 0), nullptr);
    ASSERT_NE(keystest_connect(patcher, &a->b, 0, &c->b, 0), nullptr);
    show();
    select({a, b});
    canvas().menu_dup();
    EXPECT_EQ(numBoxes(), 5);
    // The cord from a to b is copied since both its ends are selected; the one from a to c is not,
    // as c is left out.
    EXPECT_EQ(numCords(), 3);
    const auto copies = selectedBoxes();
    ASSERT_EQ(copies.size(), 2u);
    // The order of the copies in the selection is not fixed here, so the cord is looked for in
    // both directions.
    EXPECT_TRUE(cordBetween(copies[0], copies[1]) || cordBetween(copies[1], copies[0]));
    view->setLocked(true);
    canvas().menu_dup();
    // The locked Duplicate left the count at five. That one undo below empties the history shows
    // it added no step either.
    EXPECT_EQ(numBoxes(), 5);
    // The copies and their cord are one undo step.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(numBoxes(), 3);
    EXPECT_EQ(numCords(), 2);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(CanvasKeysTest, PasteReplaceSwapsTheSelectedBoxesForTheClipboardsInOneStepAndOnlyWhenItCan)
{
    // Switched on for this test and off again on its last line, as the setting is not part of the
    // fixture.
    clipboard_usememory(1);
    auto *a = keystestbox_new(patcher, 50, 60);
    auto *b = keystestbox_new(patcher, 150, 60);
    auto *c = keystestbox_new(patcher, 50, 160);
    ASSERT_NE(keystest_connect(patcher, &a->b, 0, &c->b, 0), nullptr);
    show();
    select({b});
    canvas().menu_copy(false);
    // Nothing selected, locked, or a box being edited in place: nothing is replaced.
    select({});
    canvas().menu_pastereplace();
    view->setLocked(true);
    select({a});
    canvas().menu_pastereplace();
    view->setLocked(false);
    EXPECT_EQ(numBoxes(), 3);
    // The count alone would not reveal a swap of one box for one box; an empty undo history shows
    // that nothing was done.
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));

    select({a});
    canvas().menu_pastereplace();
    // One box goes and one comes, so the count stays at three. The checks below tell that b and c
    // were left alone and that there is a change to undo.
    EXPECT_EQ(numBoxes(), 3);
    EXPECT_NE(linklist_objptr2index(patcher->p_boxes, b), -1);
    EXPECT_NE(linklist_objptr2index(patcher->p_boxes, c), -1);
    EXPECT_TRUE(jpatchercontroller_canundo(controller()));
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(numBoxes(), 3);
    EXPECT_FALSE(jpatchercontroller_canundo(controller())) << "one step";
    clipboard_usememory(0);
}

TEST_F(CanvasKeysTest, TheSelectionInfoCountsWhatTheMenusAskAbout)
{
    auto *a = keystestbox_new(patcher, 50, 60, 1, 1);
    auto *b = keystestbox_new(patcher, 50, 160);
    t_jpatchline *l = keystest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    // The two boxes differ in one respect each: a is hidden but takes clicks, b is visible but
    // ignores them. With both selected, the hidden and the clickable counts are therefore 1 and 1.
    a->b.b_hidden = 1;
    b->b.b_ignoreclick = 1;
    show();
    struct Case {
        std::vector<void *> boxes, cords;
        t_pvselinfo expect;
    };
    // Builds an expected result from the five counts that vary. The fields not named here stay 0,
    // apart from unused9, which carries the marker the call has to leave alone.
    auto info = [](int64_t boxes, int64_t cords, int64_t hidden, int64_t clickable, int64_t same) {
        t_pvselinfo i{};
        i.boxes = boxes;
        i.cords = cords;
        i.hiddenBoxes = hidden;
        i.clickableBoxes = clickable;
        i.sameClass = same;
        i.unused9 = 77;
        return i;
    };
    // The class flag is 0 for an empty selection but 1 for a lone cord. A hidden box still counts
    // as clickable, as the second row shows.
    const Case cases[] = {
        {{}, {}, info(0, 0, 0, 0, 0)},
        {{a}, {}, info(1, 0, 1, 1, 1)},
        {{a, b}, {l}, info(2, 1, 1, 1, 1)},
        {{}, {l}, info(0, 1, 0, 0, 1)},
    };
    for (const Case &k : cases) {
        select(k.boxes);
        selectCords(k.cords);
        t_pvselinfo got;
        // Filled with ones, so that a field the call does not write cannot pass for a correct 0.
        std::memset(&got, 0xff, sizeof got);
        got.unused9 = 77;
        canvas().menu_selectioninfo(&got);
        EXPECT_EQ(got.boxes, k.expect.boxes);
        EXPECT_EQ(got.cords, k.expect.cords);
        EXPECT_EQ(got.hiddenBoxes, k.expect.hiddenBoxes);
        EXPECT_EQ(got.clickableBoxes, k.expect.clickableBoxes);
        EXPECT_EQ(got.sameClass, k.expect.sameClass);
        EXPECT_EQ(got.unused9, 77);
        EXPECT_EQ(got.editing, 0);
        EXPECT_EQ(got.cordsWithMidpoints, 0);
        // These two methods count the same selection on their own and must agree with the
        // filled-in record.
        EXPECT_EQ(canvas().boxselectcount(), (long)k.boxes.size());
        EXPECT_EQ(canvas().lineselectcount(), (long)k.cords.size());
    }
}

// On the desktop with a window manager, typed as real keys.
class GuiCanvasKeys : public CanvasKeysTest {
protected:
    // The base fixture comes up first and the session after it; TearDown ends the session last.
    void SetUp() override
    {
        CanvasKeysTest::SetUp();
        session = std::make_unique<gh::Session>();
    }
    void TearDown() override
    {
        // The window is there only if the test called showInWindow. The canvas belongs to the view
        // and not to the window, so it is taken out before the window is destroyed.
        if (window) {
            window->removeChildComponent(&canvas());
            window.reset();
        }
        // Lets pending window events run out while the canvas and patcher still exist.
        gh::settle();
        CanvasKeysTest::TearDown();
        session.reset();
    }
    // The canvas in a window of its own, shown and holding the keyboard focus.
    bool showInWindow(bool locked)
    {
        show(locked);
        window = std::make_unique<juce::Component>();
        window->setBounds(200, 200, 400, 300);
        window->addAndMakeVisible(canvas());
        canvas().setBounds(0, 0, 400, 300);
        window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        // False means the window did not appear, and the tests then stop, since real keys would
        // have nowhere to go.
        return gh::showAndWait(*window);
    }
    std::unique_ptr<gh::Session> session;
    std::unique_ptr<juce::Component> window;
};

TEST_F(GuiCanvasKeys, RealArrowKeysNudgeTheSelectionAndDeleteRemovesIt)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    auto *b = keystestbox_new(patcher, 150, 60);
    ASSERT_TRUE(showInWindow(false));
    select({a, b});
    canvas().grabKeyboardFocus();
    // Real keys go to whatever holds the focus, and focus arrives some time after it is asked for,
    // so the test waits for it before typing.
    ASSERT_TRUE(gh::waitFor([&] { return canvas().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::pressKey("Right"));
    ASSERT_TRUE(gh::pressKey("Down"));
    // The keys arrive as events later on, so the positions are polled instead of checked once. The
    // wait ends when both nudges are in, with a at (51, 61).
    EXPECT_TRUE(gh::waitFor([&] { return rectOf(a).x == 51 && rectOf(a).y == 61 && rectOf(b).x == 151; }));
    ASSERT_TRUE(gh::pressKey("Delete"));
    EXPECT_TRUE(gh::waitFor([&] { return numBoxes() == 0; }));
    // Takes back the delete and both nudges, whatever number of steps they made.
    undoAll();
    EXPECT_EQ(numBoxes(), 2);
}

TEST_F(GuiCanvasKeys, EditCommandsGoToAFocusedBoxThatHandlesThemAndNotToTheController)
{
    auto *a = keystestbox_new(patcher, 50, 60);
    ASSERT_TRUE(showInWindow(true));
    auto *bc = dynamic_cast<BoxComponent *>(comp(a));
    ASSERT_NE(bc, nullptr);
    // JUCE components do not accept keyboard focus unless told to, so without this the grab would
    // have no effect.
    bc->setWantsKeyboardFocus(true);
    bc->grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return bc->hasKeyboardFocus(true); }));
    EXPECT_EQ(canvas().getFocusedChildBoxComponent(), bc);
    canvas().menu_copy(false);
    canvas().menu_cut();
    canvas().menu_clear();
    EXPECT_EQ(keystest_log(), (std::vector<std::string>{"bcopy", "bcut", "bclear"}));
    // The box heard the cut and the clear itself, and the controller did not delete it.
    EXPECT_EQ(numBoxes(), 1);
    // Unlocked, the box takes them only when it asks for continuous focus.
    view->setLocked(false);
    keystest_log().clear();
    // The focus is taken again after the change of lock, so that the empty log below is down to
    // the box not asking for continuous focus.
    bc->grabKeyboardFocus();
    canvas().menu_copy(false);
    EXPECT_TRUE(keystest_log().empty());
    // Nothing else changes between the two copies, so this flag alone decides that the second one
    // reaches the box.
    a->continuousfocus = 1;
    canvas().menu_copy(false);
    EXPECT_EQ(keystest_log(), (std::vector<std::string>{"bcopy"}));
}

} // namespace
} // namespace CanvasKeys_tests
