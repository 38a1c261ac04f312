// Typing into a box: the pure rules of an edit (Return and Tab with and without Shift, the word under the
// caret, justification, the fix-width flag) as tables, then whole edits of a real object box on a headless
// canvas, checked in the box's text and in the editing controller's undo history.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "app/prefs/userhistory.h"
#include "kernel/memory/sysmem.h"
#include "data/boxtext/boxtext.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldEditing.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"
#include "ui/patcherview/textfield/textfield.h"

#include <memory>
#include <string>

namespace TextfieldEditor_tests {
namespace {

using namespace textfieldediting;
using K = juce::KeyPress;
using M = juce::ModifierKeys;

// Each row gives decideKey a key and three flags of the field, then checks whether the edit ends.
// Without objectBox, wantsReturn swaps the two Returns: a comment ends on Return and types a line
// on Shift+Return, while a text wanting returns ends on Shift+Return. For an object box that does
// not want returns, Shift makes no difference.
TEST(TextfieldRules, ReturnAndTabEndTheEditOnlyWhereTheFieldDoesNotWantThem)
{
    struct Row {
        const char *what;
        K key;
        bool objectBox, wantsReturn, wantsTab;
        bool ends;
        bool plainReturnAfter;
    };
    const Row rows[] = {
        {"comment: Return ends", K(K::returnKey), false, false, false, true, true},
        {"comment: Shift+Return types a line", K(K::returnKey, M::shiftModifier, 0), false, false, false, false, true},
        {"text wanting returns: Shift+Return ends", K(K::returnKey, M::shiftModifier, 0), false, true, false, true, true},
        {"object box: Shift+Return ends like Return", K(K::returnKey, M::shiftModifier, 0), true, false, false, true, true},
        {"object box wanting returns: Return types", K(K::returnKey), true, true, false, false, true},
        {"Tab ends without wantstab", K(K::tabKey), true, false, false, true, false},
        {"Tab types with wantstab", K(K::tabKey), true, false, true, false, false},
        {"Ctrl+Return is no plain Return", K(K::returnKey, M::ctrlModifier, 0), true, false, false, false, false},
        {"a letter never ends", K('a', M(), 'a'), true, false, false, false, false},
    };
    for (const auto &r : rows) {
        const auto d = decideKey(r.key, r.objectBox, r.wantsReturn, r.wantsTab);
        EXPECT_EQ(d.endsEdit, r.ends) << r.what;
        // The key handed back is compared only on rows with plainReturnAfter. There it must be
        // Return with no modifiers, even when the edit goes on: Shift+Return in a comment does not
        // end the edit, but comes back with the Shift taken off.
        if (r.plainReturnAfter) {
            EXPECT_EQ(d.key, K(K::returnKey, M(), r.key.getTextCharacter())) << r.what;
        }
    }
}

// A word also counts when the index stands just behind its last character: in "metro 100" index 5
// is the space, yet gives "metro", and 6 gives "100". Index 2 of "a  b" has a space on both sides
// and gives nothing. The tilde is no part of a word, so index 4 of "line~" gives "line". Indices
// outside the text are allowed: -3 acts like 0, and 99 in "line~" finds no word.
TEST(TextfieldRules, TheWordAtAnIndex)
{
    struct Row {
        const char *text;
        int index;
        const char *word;
    } rows[] = {
        {"metro 100", 0, "metro"}, {"metro 100", 2, "metro"},  {"metro 100", 5, "metro"},
        {"metro 100", 6, "100"},   {"metro 100", 9, "100"},    {"a  b", 2, ""},
        {"", 0, ""},               {"line~", 99, ""},          {"line~", 4, "line"},
        {"x", -3, "x"},
    };
    for (const auto &r : rows) {
        const juce::String t(r.text);
        const auto range = wordAt(t, r.index);
        // The words are compared, not the ranges, so for an empty result the place of the empty
        // range does not matter.
        EXPECT_EQ(t.substring(range.getStart(), range.getEnd()), juce::String(r.word)) << r.text << " @" << r.index;
    }
}

// With no bits set the text goes left and top. When two bits of one direction are set, one wins: 2
// (right) over 4 (centred), and 16 (bottom) over 32 (centred). So 16 | 32 | 4 gives horizontally
// centred at the bottom.
TEST(TextfieldRules, JustificationBitsPickOneHorizontalAndOneVerticalPlace)
{
    using J = juce::Justification;
    struct Row {
        long bits;
        int flags;
    } rows[] = {
        {0, J::left | J::top},          {2, J::right | J::top},
        {4, J::horizontallyCentred | J::top}, {2 | 4, J::right | J::top},
        {16, J::left | J::bottom},      {32, J::left | J::verticallyCentred},
        {16 | 32 | 4, J::horizontallyCentred | J::bottom},
    };
    for (const auto &r : rows)
        EXPECT_EQ(justificationFor(r.bits).getFlags(), r.flags) << r.bits;
}

// The rows follow one rule: locked gives false whatever the rest; unlocked, the result is field
// and pref together, inverted when option is held. Field and pref both on with option gives false;
// both off with option gives true.
TEST(TextfieldRules, FixWidthIsOffLockedAndOptionInvertsIt)
{
    struct Row {
        bool locked, field, pref, option, fix;
    } rows[] = {
        {false, true, true, false, true},  {false, true, false, false, false}, {false, false, true, false, false},
        {false, true, true, true, false},  {false, false, false, true, true},  {true, true, true, false, false},
        {true, false, false, true, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(fixWidth(r.locked, r.field, r.pref, r.option), r.fix)
            << r.locked << r.field << r.pref << r.option;
}

// Line feed and carriage return both become the Return key, code 13. A letter's key code is its
// upper case while the text character stays as typed: 'm' has code 'M' and text 'm'. No modifiers
// are added.
TEST(TextfieldRules, TypedCharactersBecomeTheirKeys)
{
    EXPECT_EQ(keyForCharacter('\t').getKeyCode(), 9);
    EXPECT_EQ(keyForCharacter('\n').getKeyCode(), 13);
    EXPECT_EQ(keyForCharacter('\r').getKeyCode(), 13);
    EXPECT_EQ(keyForCharacter(' ').getKeyCode(), 32);
    EXPECT_EQ(keyForCharacter('m').getKeyCode(), 'M');
    EXPECT_EQ(keyForCharacter('m').getTextCharacter(), (juce::juce_wchar)'m');
    EXPECT_TRUE(keyForCharacter('m').getModifiers().getRawFlags() == 0);
}

// Whole edits of an object box "+ 1" on a headless canvas of an unlocked patcher.
class BoxEdit : public ::testing::Test {
protected:
    // The JUCE GUI system must be up before a component is made and must outlast them all, so it
    // is held for the suite, while each test's view is gone by the end of its TearDown.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        textfield_setup();
        // This is a global that outlives the test, so its value is kept here and put back in
        // TearDown.
        savedMechanics = g_plix_patching_mechanics_enabled;
        g_plix_patching_mechanics_enabled = 0;
        patcher = uitest_patcher_new();
        box = (t_jbox *)newobject_sprintf((object *)patcher,
                                          "@plixclass newobj @text \"+ 1\" @patching_rect 10 10 60 22");
        ASSERT_NE(box, nullptr);
        // The id is the lasting handle on the box: entering a text may replace the box object, but
        // the new one carries the same id.
        boxId = jbox_get_id(box);
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        ASSERT_NE(comp(), nullptr);
        // Read last, after the box and its view are made, so that a test can tell a step of its
        // own from whatever the setup left on top of the undo history.
        startUndo = undoName();
    }
    // The view goes before the patcher it was made on, as its components stand for the patcher's
    // boxes.
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        g_plix_patching_mechanics_enabled = savedMechanics;
    }
    // Entering a new text may remake the box under the same id: it is always found again by it.
    t_jbox *current() const
    {
        for (long i = 0, n = (long)linklist_getsize(patcher->p_boxes); i < n; i++) {
            auto *b = static_cast<t_jbox *>(linklist_getindex(patcher->p_boxes, i));
            if (jbox_get_id(b) == boxId)
                return b;
        }
        // Null when no box carries the id. The helpers below pass this on: comp() and editor()
        // give null and text() gives an empty string.
        return nullptr;
    }
    BoxComponent *comp() const { return current() ? view->getNotices().componentOf(current()) : nullptr; }
    t_jpatchercontroller *controller() const { return reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller); }
    std::string undoName() const { return jpatchercontroller_topundoname(controller()); }
    // Reads the box's text field, not the editor, so it tells what the box holds rather than what
    // is being typed. A missing box also reads as empty, so comparing with a real text catches
    // that too.
    std::string text() const
    {
        object *tf = current() ? jbox_get_textfield(current()) : nullptr;
        const char *t = tf ? (const char *)object_method(tf, gensym("getptr")) : nullptr;
        return t ? t : "";
    }
    // Null when the box, its text component or the editor is missing. It is looked up afresh at
    // each call, because a key such as Return can end the edit.
    TextfieldTextEditor *editor() const
    {
        auto *t = comp() ? comp()->getTextfieldComponent() : nullptr;
        return t ? t->getEditor() : nullptr;
    }
    // The key goes straight to the editor, so no window or keyboard focus is needed. A failed
    // assertion here leaves only this function, not the test that called it.
    void press(const K &k) { ASSERT_NE(editor(), nullptr) << "not editing"; editor()->keyPressed(k); }
    // Each character becomes a key press in the form keyForCharacter gives: 'p' has key code 'P'
    // and text 'p', while digits are the same in both. An upper-case letter would be sent without
    // Shift.
    void typeText(const std::string &s)
    {
        for (char c : s)
            press(K(c == ' ' ? K::spaceKey : (int)juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c), M(),
                    (juce::juce_wchar)c));
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    // Good only until an entry remakes the box; after SetUp the tests go through current()
    // instead.
    t_jbox *box = nullptr;
    symbol *boxId = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::string startUndo;
    char savedMechanics = 0;
};
juce::ScopedJuceInitialiser_GUI *BoxEdit::gui_ = nullptr;

TEST_F(BoxEdit, TypedTextIsEnteredOnReturnAsOneUndoableStep)
{
    ASSERT_TRUE(comp()->beginEdit());
    EXPECT_TRUE(comp()->isEditing());
    EXPECT_EQ(TextfieldComponent::getCanvasEditBox(view->getCanvas()), comp());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->getText(), "+ 1") << "the editor starts with the box's text";
    // The caret is placed explicitly, so that "05" follows the "1" and makes "+ 105".
    editor()->moveCaretToEnd();
    typeText("05");
    EXPECT_EQ(editor()->getText(), "+ 105");
    press(K(K::returnKey));
    // Looked up again, since Return entered the text and the box may be a new object with a new
    // component.
    ASSERT_NE(comp(), nullptr);
    EXPECT_FALSE(comp()->isEditing());
    EXPECT_TRUE(comp()->isSelected()) << "Return selects the entered box alone";
    EXPECT_EQ(TextfieldComponent::getCanvasEditBox(view->getCanvas()), nullptr);
    EXPECT_EQ(text(), "+ 105");
    EXPECT_NE(undoName(), startUndo) << "the entry is an undo step";
    long n = 0;
    t_historyentry *typed = nullptr;
    // The search hands back an array that the caller frees with sysmem_freeptr. The count is
    // asserted before the first entry is read. That entry holds just the name "+", without the
    // argument 105.
    userhistory_search(gensym("newobj"), "", &n, &typed);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(typed[0].h_text->s_name, "+") << "the typed name is the most recent of the history";
    sysmem_freeptr(typed);
    ASSERT_EQ(jpatchercontroller_undo(controller()), PLIX_ERR_NONE);
    // text() finds the box by its id, so this also shows that the box is still found under that id
    // after the undo.
    EXPECT_EQ(text(), "+ 1") << "one undo puts the old text back";
}

TEST_F(BoxEdit, ABoxHoldsATextComponentOnceEditedOrWhileItsFieldStartsAnEditOnAClick)
{
    // An object box's field never starts an edit on a click: nothing is made for it until its edit begins.
    ASSERT_EQ(comp()->getTextfieldComponent(), nullptr) << "a box never edited holds no text component";
    EXPECT_FALSE(comp()->isEditing());
    EXPECT_TRUE(comp()->canEdit()) << "an object box is edited unlocked";
    // Beginning the edit is what makes the text component; up to here getTextfieldComponent gave
    // null.
    ASSERT_TRUE(comp()->beginEdit());
    TextfieldComponent *made = comp()->getTextfieldComponent();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getParentComponent(), comp());
    // In JUCE child 0 is the rearmost, so other children are drawn over the text and get the mouse
    // first.
    EXPECT_EQ(comp()->getIndexOfChildComponent(made), 0) << "behind whatever else the box holds";
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->getText(), "+ 1");
    comp()->endEdit();
    EXPECT_FALSE(comp()->isEditing());
    // The same pointer as during the edit: ending takes the editor out of use but leaves the
    // component in place.
    EXPECT_EQ(comp()->getTextfieldComponent(), made) << "kept once made";

    // A field that starts its edit on a click has its component at once, taking clicks in a locked view.
    t_jbox *other =
        (t_jbox *)newobject_sprintf((object *)patcher, "@plixclass newobj @text \"+ 2\" @patching_rect 100 10 60 22");
    ASSERT_NE(other, nullptr);
    BoxComponent *oc = view->getNotices().componentOf(other);
    ASSERT_NE(oc, nullptr);
    ASSERT_EQ(oc->getTextfieldComponent(), nullptr);
    // Setting the attribute is enough: the component is there on the very next line, with no edit
    // begun and no message loop run.
    object_attr_setlong(jbox_get_textfield(other), gensym("editonclick"), 1);
    TextfieldComponent *clicked = oc->getTextfieldComponent();
    ASSERT_NE(clicked, nullptr) << "the field's notice made the component that takes the click";
    view->setLocked(true);
    oc->notify_canhilite(true);
    bool takes = false, children = false;
    // Fills two answers, whether the component itself takes clicks and whether its children do;
    // only the first is checked.
    clicked->getInterceptsMouseClicks(takes, children);
    EXPECT_TRUE(takes) << "locked, the click reaches the field";
    view->setLocked(false);
}

TEST_F(BoxEdit, EndingWithoutTypingMakesNoUndoStepAndKeepsTheText)
{
    ASSERT_TRUE(comp()->beginEdit());
    comp()->endEdit();
    EXPECT_FALSE(comp()->isEditing());
    EXPECT_EQ(text(), "+ 1");
    // Undo steps are compared by the name of the topmost one, which must still be the one SetUp
    // saw.
    EXPECT_EQ(undoName(), startUndo);
}

// Both keys work on the same box, one after the other, so the text grows: "+ 1" becomes "+ 10"
// with Shift+Return and "+ 100" with Tab. The single check at the end therefore fails if either
// edit was not entered.
TEST_F(BoxEdit, ShiftReturnEndsAnObjectBoxEditAndTabToo)
{
    for (const K &k : {K(K::returnKey, M::shiftModifier, 0), K(K::tabKey)}) {
        ASSERT_NE(comp(), nullptr);
        // Ending an edit by Return leaves the box selected, so the selection is cleared to give
        // both passes the same start.
        comp()->getCanvas().getSelectedBoxes().deselectAll();
        ASSERT_TRUE(comp()->beginEdit());
        editor()->moveCaretToEnd();
        typeText("0");
        press(k);
        ASSERT_NE(comp(), nullptr);
        EXPECT_FALSE(comp()->isEditing()) << k.getTextDescription();
    }
    EXPECT_EQ(text(), "+ 100");
}

TEST_F(BoxEdit, BeginningAnotherBoxEndsTheFirstAndEntersItsText)
{
    t_jbox *other = (t_jbox *)newobject_sprintf((object *)patcher,
                                                "@plixclass newobj @text \"* 2\" @patching_rect 10 80 60 22");
    ASSERT_NE(other, nullptr);
    BoxComponent *second = view->getNotices().componentOf(other);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(comp()->beginEdit());
    editor()->moveCaretToEnd();
    typeText("7");
    // The id is taken before the edits change hands, as the box pointer may not outlast the entry
    // of the first text. From here on the second box is recognised by its id, and its component is
    // asked of the canvas again.
    const symbol *secondId = jbox_get_id(other);
    ASSERT_TRUE(second->beginEdit());
    // text() reads the first box: the 7 typed behind "+ 1" was entered without any key to end the
    // edit, just by the other box beginning its own.
    EXPECT_EQ(text(), "+ 17");
    BoxComponent *edited = TextfieldComponent::getCanvasEditBox(view->getCanvas());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(jbox_get_id(edited->getBox()), secondId);
    EXPECT_TRUE(edited->isEditing());
    // The second edit is still open, and is ended here while the view and the patcher exist.
    edited->endEdit();
}

TEST_F(BoxEdit, InsertTextReplacesTheWholeTextAndHighlightingStaysInRange)
{
    ASSERT_TRUE(comp()->beginEdit());
    // The old "+ 1" goes entirely, though nothing was highlighted by the test. The caret ends
    // behind the new text, at 8, its length.
    comp()->insertText("pack 1 2");
    EXPECT_EQ(editor()->getText(), "pack 1 2");
    EXPECT_EQ(editor()->getCaretPosition(), 8);
    // An end beyond the text is cut to its length: 5 to 100 becomes 5 to 8, the "1 2" of "pack 1
    // 2".
    comp()->setTextHighlightedRegion(5, 100);
    EXPECT_EQ(editor()->getHighlightedRegion(), juce::Range<int>(5, 8));
    // A negative end means the whole text, and the start is then ignored: 2 to -1 highlights 0 to
    // 8.
    comp()->setTextHighlightedRegion(2, -1);
    EXPECT_EQ(editor()->getHighlightedRegion(), juce::Range<int>(0, 8));
    // Asked while the whole text is highlighted, so there is something to cut or copy.
    EXPECT_TRUE(comp()->canCutOrCopyTextEditing());
    comp()->endEdit();
    EXPECT_EQ(text(), "pack 1 2");
}

TEST_F(BoxEdit, ThePointerEnteringTheTextTakesTheAttributePanelButtonAwayUnlessAButtonIsHeld)
{
    ASSERT_TRUE(comp()->beginEdit());
    CanvasOverlays *overlays = static_cast<PatcherCanvasHost &>(*view).getCanvasOverlays();
    ASSERT_NE(overlays, nullptr);
    // Builds a mouse event by hand and gives it to the editor directly, so the real pointer plays
    // no part. The two calls differ only in the modifiers, which say whether a button is held.
    const auto enter = [&](juce::ModifierKeys mods) {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor(), editor(),
                                 juce::Time::getCurrentTime(), {2.0f, 2.0f}, juce::Time::getCurrentTime(), 0, false);
        editor()->mouseEnter(e);
    };
    overlays->showInspectorButtonFor(comp());
    // The held button comes first, because it must leave the panel button standing for the second
    // call to take away.
    enter(juce::ModifierKeys::leftButtonModifier);
    EXPECT_NE(overlays->getInspectorButton(), nullptr) << "a press may still be on the button";
    enter(juce::ModifierKeys());
    EXPECT_EQ(overlays->getInspectorButton(), nullptr);
    comp()->endEdit();
}

/* The editor over the box: the text in the box's text colour over the box's own fill (the editor has no
   background), the selection in the editing colour that suits the text's brightness, the caret in the text
   colour, and all of it inside the text area: the box less its margin of 7 and the text margins (the right
   one taken 3 smaller). */
TEST_F(BoxEdit, TheEditorDrawsInTheBoxColoursInsideTheTextMargins)
{
    // A static shared by all canvases, so the old value is kept and put back at the end of the
    // test.
    const int savedFadeTime = PatcherComponent::s_boxfadetime;
    PatcherComponent::s_boxfadetime = 0;
    const t_jrgba boxSelection = {0.1, 0.8, 0.1, 1}, editing = {0.2, 0.3, 0.95, 1};
    // What each colour was before the test. The flag had tells an existing colour, which gets its
    // value back, from one that was not there and must be removed again.
    struct Saved {
        symbol *id;
        bool had;
        t_jrgba was;
    } saved[] = {{gensym("patcher_box_selection"), false, {}}, {gensym("text_editingcolor"), false, {}}};
    // This has to run before the two colours are set below, or the test's own values would be
    // saved as the old ones.
    for (Saved &sv : saved) {
        sv.had = jcolor_lookup(sv.id) != nullptr;
        if (sv.had)
            jcolor_getcolor(sv.id, &sv.was, nullptr);
    }
    jcolor_new(saved[0].id, &boxSelection, &boxSelection, 0, nullptr, nullptr);
    jcolor_new(saved[1].id, &editing, &editing, 0, nullptr, nullptr);
    const t_jrgba fill = {0.95, 0.85, 0.2, 1}, border = {0.0, 0.55, 0.55, 1};
    const struct {
        const char *what;
        t_jrgba text;
        t_jrgba highlight;
    } cases[] = {
        {"dark text selects in the editing colour", {0.6, 0.0, 0.0, 1}, editing},
        {"light text selects in the box selection colour", {1.0, 0.3, 1.0, 1}, boxSelection},
    };
    for (const auto &c : cases) {
        // Looked up on each pass, as ending the edit of the pass before may have remade the box.
        ASSERT_NE(current(), nullptr);
        ASSERT_EQ(object_attr_setjrgba(current(), csym_bgcolor, &fill), 0);
        ASSERT_EQ(object_attr_setjrgba(current(), csym_color, &border), 0);
        ASSERT_EQ(object_attr_setjrgba(current(), csym_textcolor, &c.text), 0);
        ASSERT_TRUE(comp()->beginEdit());
        ASSERT_NE(editor(), nullptr);
        editor()->setHighlightedRegion({2, 3});   // the "1" of "+ 1"
        // Without the keyboard focus (no window here) the library draws the selection at half strength.
        const juce::Colour textC = juce_color_from_jrgba(c.text), fillC = juce_color_from_jrgba(fill),
                           highC = editor()->hasKeyboardFocus(true)
                                       ? juce_color_from_jrgba(c.highlight)
                                       : fillC.overlaidWith(juce_color_from_jrgba(c.highlight).withAlpha(0.5f));
        EXPECT_EQ(editor()->findColour(juce::CaretComponent::caretColourId), textC) << c.what;

        // The text area, in the box component's own pixels.
        double m[4] = {0, 0, 0, 0};
        // The call must deliver all four margins. As used below they are left, top, right and
        // bottom.
        ASSERT_EQ(object_attr_getdouble_array(jbox_get_textfield(current()), csym_textmargins, 4, m), 4);
        const t_rect r = comp()->getBoxRect();
        const juce::Rectangle<int> area = comp()->getTextfieldComponent()->getBoundsInParent();
        const double margin = BoxComponent::getMargin();
        EXPECT_EQ(area.getX(), juce::roundToInt(margin + m[0])) << c.what;
        EXPECT_EQ(area.getY(), juce::roundToInt(margin + m[1])) << c.what;
        // The right margin is taken 3 smaller only if it is at least 3: 5 counts as 2, while 2
        // stays 2. The component's own margin moves the left and top edges but is not taken from
        // the width or height, which start from the box's rectangle.
        EXPECT_EQ(area.getWidth(), juce::roundToInt(r.width - m[0] - (m[2] >= 3 ? m[2] - 3 : m[2]))) << c.what;
        EXPECT_EQ(area.getHeight(), juce::roundToInt(r.height - m[1] - m[3])) << c.what;

        // The component is drawn into an image without a window. The image has the box component's
        // coordinates, the same ones the text area is given in, so pixels and area compare
        // directly.
        const juce::Image shot = comp()->createComponentSnapshot(comp()->getLocalBounds());
        int textInside = 0, highInside = 0, outside = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x) {
                // At half strength the highlight is a mix with the fill: for the dark text, {0.2,
                // 0.3, 0.95} over {0.95, 0.85, 0.2} gives about 0.575 in each channel, a grey.
                // Inside the area a pixel near both colours counts as text, since that is tried
                // first.
                const bool isText = uitest_near(shot, x, y, textC, 30), isHigh = uitest_near(shot, x, y, highC, 30);
                if (!area.contains(x, y))
                    outside += (isText || isHigh) ? 1 : 0;
                else if (isText)
                    ++textInside;
                else if (isHigh)
                    ++highInside;
            }
        // Lower bounds only: the blended pixels at the edges of the glyphs need not match the text
        // colour, and the exact count depends on the font.
        EXPECT_GT(textInside, 8) << c.what << ": the glyphs in the text colour";
        EXPECT_GT(highInside, 20) << c.what << ": the selection behind the \"1\"";
        EXPECT_EQ(outside, 0) << c.what << ": nothing of the edit outside the text area";
        // This point is 2 in from the right edge at mid height, well past the short "+ 1", so only
        // the background can show there.
        EXPECT_TRUE(uitest_near(shot, area.getRight() - 2, area.getCentreY(), fillC, 12))
            << c.what << ": the box's fill shows through the editor";
        // Each case leaves a picture in the working directory, named by the red of its text: 1.0
        // gives "light" and 0.6 "dark".
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(
            juce::String("textfield_edit_") + (c.text.red > 0.9 ? "light" : "dark") + ".png");
        // An old picture is deleted first, because a JUCE output stream on an existing file writes
        // at its end. If no stream can be opened, the picture is left out and the test goes on.
        out.deleteFile();
        if (auto stream = out.createOutputStream())
            juce::PNGImageFormat().writeImageToStream(shot, *stream);
        comp()->endEdit();
    }
    // Puts the colour table back as it was: old values are set again, and colours the test added
    // are deleted.
    for (const Saved &sv : saved) {
        if (sv.had)
            jcolor_new(sv.id, &sv.was, &sv.was, 0, nullptr, nullptr);
        else
            hashtab_delete(jcolor_table(), sv.id);
    }
    PatcherComponent::s_boxfadetime = savedFadeTime;
}

TEST_F(BoxEdit, APatcherWithAnEmptyClassNamespaceTypesIntoTheBoxNamespace)
{
    // Clears what earlier tests entered, so that the counts below come from this entry alone.
    objectcollection_reset_for_tests();
    symbol *saved = patcher->p_classnamespace;
    patcher->p_classnamespace = gensym("");
    ASSERT_TRUE(comp()->beginEdit());
    comp()->insertText("* 3");
    press(K(K::returnKey));
    EXPECT_EQ(text(), "* 3");
    ASSERT_NE(current(), nullptr);
    // A text whose class is not found would leave a bogus box, so this shows that "*" was looked
    // up with success.
    EXPECT_FALSE(current()->b_bogus) << "the class is found in the box namespace";
    long n = 0;
    atom *names = nullptr;
    objectcollection_getlist(csym_box, csym_newobj, psym_recent, &n, &names);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(atom_getsym(names)->s_name, "*") << "recent in the box namespace";
    // Both outputs are cleared before the second query, so that nothing from the first can be
    // taken for its answer.
    names = nullptr;
    n = 0;
    objectcollection_getlist(gensym(""), csym_newobj, psym_recent, &n, &names);
    EXPECT_EQ(n, 0) << "no collection of an empty namespace";
    patcher->p_classnamespace = saved;
}

} // namespace
} // namespace TextfieldEditor_tests
