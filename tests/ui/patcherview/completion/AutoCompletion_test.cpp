// The completion popup of an object box being typed into, on a canvas under the display: the best name is
// filled in with only its added characters selected, Tab accepts it, Backspace over it does not fill again,
// Up and Down walk the rows and the top row in a circle, Escape closes the list, a word past the class name
// closes it (no class information yet), the first popup's size follows its rows and later ones keep it,
// and a name completed in the popup is what Return enters (and the most recent name made). Classes of the
// test's own keep the catalogue known.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "app/prefs/userhistory.h"
#include "data/boxtext/boxtext.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"
#include "ui/patcherview/textfield/textfield.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using K = juce::KeyPress;
using M = juce::ModifierKeys;

void *nothing_new(void)
{
    return nullptr;
}

void registerNames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char *n : {"zqalpha", "zqalphabet", "zqalpine", "zqbeta"}) {
        plixclass *c = class_new(n, PLIX_METHOD(nothing_new), nullptr, sizeof(object), nullptr, 0);
        class_register(csym_box, c);
    }
}

class GuiCompletion : public ::testing::Test {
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
        registerNames();
        savedMechanics = g_plix_patching_mechanics_enabled;
        g_plix_patching_mechanics_enabled = 0;
        savedSpace = g_plix_spacebarautocomplete;
        g_plix_spacebarautocomplete = 1;
        AutoCompletionComponent::forgetRememberedSize();
        userhistory_reset_for_tests();   // names entered by earlier tests are not recent here
        patcher = uitest_patcher_new();
        box = (t_jbox *)newobject_sprintf((object *)patcher, "@plixclass newobj @patching_rect 10 10 60 22");
        ASSERT_NE(box, nullptr);
        boxId = jbox_get_id(box);
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        ASSERT_NE(comp(), nullptr);
        ASSERT_TRUE(comp()->beginEdit());
    }
    void TearDown() override
    {
        view.reset();
        userhistory_reset_for_tests();
        object_free(patcher);
        g_plix_patching_mechanics_enabled = savedMechanics;
        g_plix_spacebarautocomplete = savedSpace;
    }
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
    TextfieldTextEditor *editor() const
    {
        auto *t = comp() ? comp()->getTextfieldComponent() : nullptr;
        return t ? t->getEditor() : nullptr;
    }
    AutoCompletionComponent *popup() const
    {
        auto *t = comp() ? comp()->getTextfieldComponent() : nullptr;
        return t ? t->getAutoCompletion() : nullptr;
    }
    void press(const K &k)
    {
        ASSERT_NE(editor(), nullptr) << "not editing";
        editor()->keyPressed(k);
    }
    void typeText(const std::string &s)
    {
        for (char c : s)
            press(K(c == ' ' ? K::spaceKey : (int)juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c), M(),
                    (juce::juce_wchar)c));
    }
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < (int)popup()->getRows().size(); i++)
            out.push_back(popup()->getRowName(i).toStdString());
        return out;
    }
    std::string text() const { return editor()->getText().toStdString(); }
    std::pair<int, int> selection() const
    {
        const auto r = editor()->getHighlightedRegion();
        return {r.getStart(), r.getEnd()};
    }
    std::string boxText() const
    {
        object *tf = current() ? jbox_get_textfield(current()) : nullptr;
        const char *t = tf ? (const char *)object_method(tf, gensym("getptr")) : nullptr;
        return t ? t : "";
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_jbox *box = nullptr;
    symbol *boxId = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    char savedMechanics = 0, savedSpace = 0;
};
juce::ScopedJuceInitialiser_GUI *GuiCompletion::gui_ = nullptr;

TEST_F(GuiCompletion, TheBestNameIsFilledInWithOnlyItsAddedCharactersSelectedAndTabAcceptsIt)
{
    typeText("zqa");
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->listBoxVisible());
    EXPECT_TRUE(popup()->isOnDesktop());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"zqalpha", "zqalphabet", "zqalpine"}));
    EXPECT_EQ(popup()->getName(), "completion: zqalpha") << "the window is named after its first proposal";
    EXPECT_EQ(text(), "zqalpha");
    EXPECT_EQ(selection(), std::make_pair(3, 7));
    EXPECT_EQ(popup()->getSelectedRow(), 0);
    press(K(K::tabKey));
    ASSERT_NE(editor(), nullptr) << "Tab with the list showing accepts the name and does not end the edit";
    EXPECT_EQ(text(), "zqalpha");
    EXPECT_EQ(selection(), std::make_pair(7, 7));
}

TEST_F(GuiCompletion, TypingOverTheFilledInPartKeepsCompletingAndBackspaceDoesNotFillAgain)
{
    typeText("zqalpi");
    EXPECT_EQ(text(), "zqalpine");
    EXPECT_EQ(selection(), std::make_pair(6, 8));
    press(K(K::backspaceKey));
    EXPECT_EQ(text(), "zqalpi") << "Backspace deletes the filled-in part";
    press(K(K::backspaceKey));
    EXPECT_EQ(text(), "zqalp") << "and then what was typed, with nothing filled in again";
    EXPECT_TRUE(popup()->listBoxVisible());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"zqalpha", "zqalphabet", "zqalpine"}));
}

TEST_F(GuiCompletion, UpAndDownWalkTheRowsAndTheTopInACircle)
{
    typeText("zqal");
    ASSERT_EQ(text(), "zqalpha");
    struct Step {
        K key;
        int row;
        const char *text;
    };
    const Step steps[] = {
        {K(K::downKey), 1, "zqalphabet"},
        {K(K::downKey), 2, "zqalpine"},
        {K(K::downKey), -1, "zqal"},   // past the last row: the top, the typed text
        {K(K::downKey), 0, "zqalpha"},
        {K(K::downKey, M::shiftModifier, 0), -1, "zqal"},   // Shift+Down moves up
        {K(K::upKey), 2, "zqalpine"},                       // up from the top wraps to the last row
        {K(K::upKey), 1, "zqalphabet"},
    };
    for (const Step &s : steps) {
        press(s.key);
        EXPECT_EQ(popup()->getSelectedRow(), s.row) << s.text;
        EXPECT_EQ(text(), s.text);
    }
}

TEST_F(GuiCompletion, EscapeClosesTheListAndTheNextKeyShowsItAgain)
{
    typeText("zqb");
    EXPECT_EQ(text(), "zqbeta");
    press(K(K::escapeKey));
    ASSERT_NE(popup(), nullptr) << "the popup stays for the edit";
    EXPECT_FALSE(popup()->listBoxVisible());
    EXPECT_FALSE(popup()->isOnDesktop());
    editor()->moveCaretToEnd();
    press(K(K::backspaceKey));
    EXPECT_EQ(text(), "zqbet");
    EXPECT_TRUE(popup()->listBoxVisible());
    EXPECT_TRUE(popup()->isOnDesktop());
}

TEST_F(GuiCompletion, AWordPastTheClassNameClosesTheListWhileClassesTellNothingOfTheirArguments)
{
    typeText("zqbeta");
    EXPECT_TRUE(popup()->listBoxVisible());
    typeText(" 5");
    EXPECT_EQ(text(), "zqbeta 5");
    EXPECT_EQ(popup()->getTokenMode(), 1);
    EXPECT_FALSE(popup()->listBoxVisible());
}

TEST_F(GuiCompletion, TheFirstPopupIsSizedByItsRowsAndLaterOnesKeepThatSize)
{
    editor()->setTextSynchronous("zq");   // the popup first shows for "zqa": three rows
    typeText("a");
    const juce::Point<int> first = AutoCompletionComponent::getRememberedSize();
    EXPECT_EQ(first, juce::Point<int>(AutoCompletionComponent::defaultWidth, 7 * AutoCompletionComponent::rowHeight))
        << "3 rows make the least height, 7 rows";
    EXPECT_EQ(popup()->getHeight(), 7 * AutoCompletionComponent::rowHeight + AutoCompletionComponent::bottomBorder);
    popup()->setSize(300, 250);
    EXPECT_EQ(AutoCompletionComponent::getRememberedSize(),
              juce::Point<int>(300, 250 - AutoCompletionComponent::bottomBorder));
    press(K(K::escapeKey));
    ASSERT_FALSE(popup()->isOnDesktop());
    editor()->moveCaretToEnd();
    press(K(K::backspaceKey));
    ASSERT_TRUE(popup()->isOnDesktop());
    EXPECT_EQ(popup()->getWidth(), 300) << "a popup shown again opens at the size the last one had";
    EXPECT_EQ(popup()->getHeight(), 250);
}

TEST_F(GuiCompletion, TheWindowSitsBelowTheEditor)
{
    typeText("zqa");
    const auto at = editor()->getScreenPosition();
    EXPECT_EQ(popup()->getScreenPosition().x, at.x);
    EXPECT_GE(popup()->getScreenPosition().y, at.y + editor()->getHeight());
}

TEST_F(GuiCompletion, ReturnEntersTheNameTheListFilledIn)
{
    typeText("zqal");
    press(K(K::downKey));
    ASSERT_EQ(text(), "zqalphabet");
    press(K(K::returnKey));
    EXPECT_EQ(boxText(), "zqalphabet");
    long n = 0;
    atom *names = nullptr;
    objectcollection_getlist(csym_box, csym_newobj, psym_recent, &n, &names);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(atom_getsym(names)->s_name, "zqalphabet") << "a typed class name is the most recent one made";
}

} // namespace
