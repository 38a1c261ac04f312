// Typing into a box: the pure rules of an edit (Return and Tab with and without Shift, the word under the
// caret, justification, the fix-width flag) as tables, then whole edits of a real object box on a headless
// canvas, checked in the box's text and in the editing controller's undo history.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/prefs.h"
#include "app/prefs/userhistory.h"
#include "kernel/memory/sysmem.h"
#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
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

namespace {

using namespace textfieldediting;
using K = juce::KeyPress;
using M = juce::ModifierKeys;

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
        if (r.plainReturnAfter) {
            EXPECT_EQ(d.key, K(K::returnKey, M(), r.key.getTextCharacter())) << r.what;
        }
    }
}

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
        EXPECT_EQ(t.substring(range.getStart(), range.getEnd()), juce::String(r.word)) << r.text << " @" << r.index;
    }
}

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
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        textfield_setup();
        savedMechanics = g_plix_patching_mechanics_enabled;
        g_plix_patching_mechanics_enabled = 0;
        patcher = uitest_patcher_new();
        box = (t_jbox *)newobject_sprintf((object *)patcher,
                                          "@plixclass newobj @text \"+ 1\" @patching_rect 10 10 60 22");
        ASSERT_NE(box, nullptr);
        boxId = jbox_get_id(box);
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        ASSERT_NE(comp(), nullptr);
        startUndo = undoName();
    }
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
        return nullptr;
    }
    BoxComponent *comp() const { return current() ? view->getNotices().componentOf(current()) : nullptr; }
    t_jpatchercontroller *controller() const { return reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller); }
    std::string undoName() const { return jpatchercontroller_topundoname(controller()); }
    std::string text() const
    {
        object *tf = current() ? jbox_get_textfield(current()) : nullptr;
        const char *t = tf ? (const char *)object_method(tf, gensym("getptr")) : nullptr;
        return t ? t : "";
    }
    TextfieldTextEditor *editor() const
    {
        auto *t = comp() ? comp()->getTextfieldComponent() : nullptr;
        return t ? t->getEditor() : nullptr;
    }
    void press(const K &k) { ASSERT_NE(editor(), nullptr) << "not editing"; editor()->keyPressed(k); }
    void typeText(const std::string &s)
    {
        for (char c : s)
            press(K(c == ' ' ? K::spaceKey : (int)juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c), M(),
                    (juce::juce_wchar)c));
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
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
    editor()->moveCaretToEnd();
    typeText("05");
    EXPECT_EQ(editor()->getText(), "+ 105");
    press(K(K::returnKey));
    ASSERT_NE(comp(), nullptr);
    EXPECT_FALSE(comp()->isEditing());
    EXPECT_TRUE(comp()->isSelected()) << "Return selects the entered box alone";
    EXPECT_EQ(TextfieldComponent::getCanvasEditBox(view->getCanvas()), nullptr);
    EXPECT_EQ(text(), "+ 105");
    EXPECT_NE(undoName(), startUndo) << "the entry is an undo step";
    long n = 0;
    t_historyentry *typed = nullptr;
    userhistory_search(gensym("newobj"), "", &n, &typed);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(typed[0].h_text->s_name, "+") << "the typed name is the most recent of the history";
    sysmem_freeptr(typed);
    ASSERT_EQ(jpatchercontroller_undo(controller()), PLIX_ERR_NONE);
    EXPECT_EQ(text(), "+ 1") << "one undo puts the old text back";
}

TEST_F(BoxEdit, EndingWithoutTypingMakesNoUndoStepAndKeepsTheText)
{
    ASSERT_TRUE(comp()->beginEdit());
    comp()->endEdit();
    EXPECT_FALSE(comp()->isEditing());
    EXPECT_EQ(text(), "+ 1");
    EXPECT_EQ(undoName(), startUndo);
}

TEST_F(BoxEdit, ShiftReturnEndsAnObjectBoxEditAndTabToo)
{
    for (const K &k : {K(K::returnKey, M::shiftModifier, 0), K(K::tabKey)}) {
        ASSERT_NE(comp(), nullptr);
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
    const symbol *secondId = jbox_get_id(other);
    ASSERT_TRUE(second->beginEdit());
    EXPECT_EQ(text(), "+ 17");
    BoxComponent *edited = TextfieldComponent::getCanvasEditBox(view->getCanvas());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(jbox_get_id(edited->getBox()), secondId);
    EXPECT_TRUE(edited->isEditing());
    edited->endEdit();
}

TEST_F(BoxEdit, InsertTextReplacesTheWholeTextAndHighlightingStaysInRange)
{
    ASSERT_TRUE(comp()->beginEdit());
    comp()->insertText("pack 1 2");
    EXPECT_EQ(editor()->getText(), "pack 1 2");
    EXPECT_EQ(editor()->getCaretPosition(), 8);
    comp()->setTextHighlightedRegion(5, 100);
    EXPECT_EQ(editor()->getHighlightedRegion(), juce::Range<int>(5, 8));
    comp()->setTextHighlightedRegion(2, -1);
    EXPECT_EQ(editor()->getHighlightedRegion(), juce::Range<int>(0, 8));
    EXPECT_TRUE(comp()->canCutOrCopyTextEditing());
    comp()->endEdit();
    EXPECT_EQ(text(), "pack 1 2");
}

TEST_F(BoxEdit, ThePointerEnteringTheTextTakesTheAttributePanelButtonAwayUnlessAButtonIsHeld)
{
    ASSERT_TRUE(comp()->beginEdit());
    CanvasOverlays *overlays = static_cast<PatcherCanvasHost &>(*view).getCanvasOverlays();
    ASSERT_NE(overlays, nullptr);
    const auto enter = [&](juce::ModifierKeys mods) {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor(), editor(),
                                 juce::Time::getCurrentTime(), {2.0f, 2.0f}, juce::Time::getCurrentTime(), 0, false);
        editor()->mouseEnter(e);
    };
    overlays->showInspectorButtonFor(comp());
    enter(juce::ModifierKeys::leftButtonModifier);
    EXPECT_NE(overlays->getInspectorButton(), nullptr) << "a press may still be on the button";
    enter(juce::ModifierKeys());
    EXPECT_EQ(overlays->getInspectorButton(), nullptr);
    comp()->endEdit();
}

} // namespace
