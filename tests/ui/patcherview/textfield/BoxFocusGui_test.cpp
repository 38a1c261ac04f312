// A box whose text is not edited through the patcher's editing is typed into as soon as it has the keyboard
// focus: the canvas in a window on the display, the focus given as the window system gives it, and the
// text field's "noactivate" and "editwhenunlocked" keeping the edit from starting.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"
#include "ui/patcherview/textfield/textfield.h"

#include <memory>

namespace BoxFocusGui_tests {
namespace {

namespace gh = plix_gui_harness;

// Each test gets one object box "+ 1" on the canvas of a locked view, shown in a real window on
// the display. Under the canvas lies a strip that can hold the focus, so that giving it to the box
// is a true change of focus.
class GuiBoxFocus : public ::testing::Test {
protected:
    // One session serves the whole suite; the windows come and go with each test inside its
    // lifetime.
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        textfield_setup();
        patcher = uitest_patcher_new();
        box = (t_jbox *)newobject_sprintf((object *)patcher,
                                          "@plixclass newobj @text \"+ 1\" @patching_rect 20 20 60 22");
        ASSERT_NE(box, nullptr);
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->setLocked(true);
        window = std::make_unique<juce::Component>();
        window->setSize(400, 300);
        window->addAndMakeVisible(view->getCanvas());
        // The canvas takes the upper 280 of the window's 300 and the strip the last 20, so neither
        // covers the other.
        view->getCanvas().setBounds(window->getLocalBounds().withTrimmedBottom(20));
        away.setWantsKeyboardFocus(true);
        window->addAndMakeVisible(away);
        away.setBounds(window->getLocalBounds().removeFromBottom(20));
        window->setTopLeftPosition(80, 80);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
    }
    // Taken down in the reverse order of making: the window showing the canvas, the view the
    // canvas came from, then the patcher the view was made on. If SetUp stopped early, the
    // pointers not yet filled are null and resetting them does nothing.
    void TearDown() override
    {
        window.reset();
        view.reset();
        object_free(patcher);
    }
    BoxComponent *comp() const { return view->getNotices().componentOf(box); }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_jbox *box = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
    juce::Component away;   // somewhere else for the focus to be
};
gh::Session *GuiBoxFocus::session_ = nullptr;

TEST_F(GuiBoxFocus, TakingTheFocusBeginsTheEditUnlessTheFieldAsksNotTo)
{
    struct Row {
        const char *what;
        long noactivate, editwhenunlocked;
        bool edits;
    } rows[] = {
        {"a plain text field", 0, 0, true},
        {"noactivate", 1, 0, false},
        {"edited through the patcher's editing", 0, 1, false},
    };
    object *tf = jbox_get_textfield(box);
    ASSERT_NE(tf, nullptr);
    for (const Row &r : rows) {
        // Both attributes are written on every row, since all rows share one field: the third row
        // needs noactivate back at 0 after the second set it to 1.
        object_attr_setlong(tf, gensym("noactivate"), r.noactivate);
        object_attr_setlong(tf, gensym("editwhenunlocked"), r.editwhenunlocked);
        // The focus first elsewhere in the window, as the window system has it once everything is handled.
        away.grabKeyboardFocus();
        ASSERT_TRUE(gh::settle());
        ASSERT_TRUE(gh::waitFor([&] { return away.hasKeyboardFocus(false); })) << r.what;
        // The row before must have left no edit running, or the check after the focus change would
        // prove nothing.
        ASSERT_FALSE(comp()->isEditing()) << r.what;
        comp()->setWantsKeyboardFocus(true);
        comp()->grabKeyboardFocus();
        ASSERT_TRUE(gh::settle());
        // Asked with true, this counts the focus of a child too: on the first row the editor
        // inside the box has it, not the box component itself. Waiting for it first means that a
        // row expecting no edit is judged after the focus has arrived, not before.
        ASSERT_TRUE(gh::waitFor([&] { return comp()->hasKeyboardFocus(true); })) << r.what;
        EXPECT_EQ(comp()->isEditing(), r.edits) << r.what;
        if (r.edits) {
            TextfieldTextEditor *editor = comp()->getTextfieldComponent()->getEditor();
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->hasKeyboardFocus(false)) << "the editor holds the focus the box was given";
            EXPECT_EQ(editor->getText(), "+ 1");
        }
        // Called on every row, edited or not, so the next one starts without an edit.
        comp()->endEdit();
    }
}

} // namespace
} // namespace BoxFocusGui_tests
