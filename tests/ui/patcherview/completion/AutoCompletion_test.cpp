// The completion popup of an object box being typed into, on a canvas under the display: the best name is
// filled in with only its added characters selected, Tab accepts it, Backspace over it does not fill again,
// Up and Down walk the rows and the top row in a circle, Escape closes the list, a word past the class name
// closes it (no class information yet), the first popup's size follows its rows and later ones keep it,
// and a name completed in the popup is what Return enters (and the most recent name made); past the class
// name the list holds the class's arguments and attributes under headers that open and close, and "@"
// narrows it to the attributes typed. Classes of the test's own keep the catalogue known.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "app/prefs/userhistory.h"
#include "data/boxtext/boxtext.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/objectbox/newobj_completion.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/completion/ClassReference.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"
#include "ui/patcherview/textfield/textfield.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace AutoCompletion_tests {
namespace {

using K = juce::KeyPress;
using M = juce::ModifierKeys;

// The constructor of the classes registered below. It makes no object, because the tests need the
// classes' names, argument types and attributes, never an instance. A name can therefore be
// entered into the box while nothing of that class comes into being.
void *nothing_new(void)
{
    return nullptr;
}

// Lends its size and field offsets to the zqgamma class. No value is ever stored in these fields,
// since the class's constructor makes nothing.
struct t_zqgamma {
    object ob;
    t_atom_long format, fontsize, size, hidden;
};

// Adds one long attribute at the given offset. A null label leaves out both label and category, so
// the attribute has nothing but its name to show. Labels carry their own inner quotes because they
// go through a parser, and two words such as Number Format must stay one symbol. The function
// returns void because ASSERT_EQ needs that, and a failed assertion leaves this helper only, not
// its caller.
void addAttribute(plixclass *c, const char *name, long offset, uint64_t flags, const char *label)
{
    object *a = attr_offset_new(name, csym_long, (long)flags, nullptr, nullptr, offset);
    ASSERT_EQ(class_addattr(c, a), 0);
    if (label) {
        class_attr_addattr_parse(c, name, "label", csym_symbol, 0, label);
        class_attr_addattr_parse(c, name, "category", csym_symbol, 0, "Appearance");
    }
}

// Runs once for the whole process, although SetUp calls it before each test: the class registry
// outlives a test, so a second run would register the same names again.
void registerNames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Three names begin with "zqa" and one with "zqb", so a few typed letters give a known set of
    // rows. "zqalpha" is also the beginning of "zqalphabet", and "zqalpi" leaves "zqalpine" alone.
    for (const char *n : {"zqalpha", "zqalphabet", "zqalpine", "zqbeta"}) {
        plixclass *c = class_new(n, PLIX_METHOD(nothing_new), nullptr, sizeof(object), nullptr, 0);
        class_register(csym_box, c);
    }
    // A class that tells its arguments (an optional number, a required name) and its attributes.
    plixclass *g = class_new("zqgamma", PLIX_METHOD(nothing_new), nullptr, sizeof(t_zqgamma), nullptr, A_DEFLONG,
                             A_SYM, 0);
    // The attributes are added out of alphabetical order on purpose of the row checks: the popup
    // is expected to list fontsize, format, size. Of the four, "size" has no label and "hidden"
    // carries the flag that keeps it out of the list.
    addAttribute(g, "format", offsetof(t_zqgamma, format), 0, "\"Number Format\"");
    addAttribute(g, "fontsize", offsetof(t_zqgamma, fontsize), 0, "\"Font Size\"");
    addAttribute(g, "size", offsetof(t_zqgamma, size), 0, nullptr);
    addAttribute(g, "hidden", offsetof(t_zqgamma, hidden), ATTRFLAG_NOUSERSET, nullptr);
    class_register(csym_box, g);
}

// Gives each test a patcher with one object box that is already being edited. The helpers find
// box, component, editor and popup afresh on each call instead of keeping pointers, since any of
// them can go away or be replaced while keys are handled. Global settings changed for the tests
// are put back afterwards.
class GuiCompletion : public ::testing::Test {
protected:
    // One initialiser serves all tests of the suite. It is held by pointer so that JUCE starts
    // when the suite runs and is shut down at its end, not during the destruction of statics.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    // The order matters: settings, classes, history and section states are shared by the process
    // and must be in place before the last line starts the edit that reads them.
    void SetUp() override
    {
        textfield_setup();
        registerNames();
        savedMechanics = g_plix_patching_mechanics_enabled;
        g_plix_patching_mechanics_enabled = 0;
        savedSpace = g_plix_spacebarautocomplete;
        g_plix_spacebarautocomplete = 1;
        // The popup's size is remembered in static state. Without this call a size set by one test
        // would decide how the next test's popup opens.
        AutoCompletionComponent::forgetRememberedSize();
        userhistory_reset_for_tests();   // names entered by earlier tests are not recent here
        classreference_fillseams();      // classes tell what the kernel knows of them
        for (int i = 0; i < AutoCompletionComponent::numSections; i++)
            AutoCompletionComponent::setSectionOpen((AutoCompletionComponent::Section)i, true);
        patcher = uitest_patcher_new();
        box = (t_jbox *)newobject_sprintf((object *)patcher, "@plixclass newobj @patching_rect 10 10 60 22");
        ASSERT_NE(box, nullptr);
        // The id is kept for current(), which searches by it. The box pointer is not used after
        // SetUp.
        boxId = jbox_get_id(box);
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        ASSERT_NE(comp(), nullptr);
        ASSERT_TRUE(comp()->beginEdit());
    }
    // The view was built on the patcher, so it is destroyed before the patcher is freed. The
    // history is cleared again so that names entered here do not count as recent in other suites,
    // and the class information seams return to their defaults.
    void TearDown() override
    {
        view.reset();
        userhistory_reset_for_tests();
        object_free(patcher);
        g_plix_patching_mechanics_enabled = savedMechanics;
        g_plix_spacebarautocomplete = savedSpace;
        g_newobj_refseams = g_newobj_refseams_defaults;
    }
    // Searches the patcher's boxes for the remembered id, so a box that took the place of the
    // first one under the same id is still found. Gives null when no box has it, and comp(),
    // editor(), popup() and boxText() pass that on as null or empty text.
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
    // Null as soon as one link from box to component to textfield is missing, or when the
    // textfield has no editor. Tests use this to see whether an edit is still going on.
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
    // Hands the key straight to the editor, so neither keyboard focus nor a real window event is
    // needed. The assertion ends this helper only. The test itself goes on, which is why some
    // tests check editor() again after a key.
    void press(const K &k)
    {
        ASSERT_NE(editor(), nullptr) << "not editing";
        editor()->keyPressed(k);
    }
    // Sends one key at a time, so completion runs after each letter and the next letter replaces
    // the filled-in selection. The key code is the upper-case letter while the text character
    // keeps its case: 'a' goes out as code 'A' with character 'a'. It works byte by byte, so the
    // text has to be ASCII.
    void typeText(const std::string &s)
    {
        for (char c : s)
            press(K(c == ' ' ? K::spaceKey : (int)juce::CharacterFunctions::toUpperCase((juce::juce_wchar)c), M(),
                    (juce::juce_wchar)c));
    }
    // Lists headers and entries alike in display order, so an index into this list is also the
    // index for getRowDetail() and rowClicked(). The popup must exist, as its pointer is used
    // without a check.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < (int)popup()->getRows().size(); i++)
            out.push_back(popup()->getRowName(i).toStdString());
        return out;
    }
    std::string text() const { return editor()->getText().toStdString(); }
    // Start and end of the highlighted text. Equal numbers mean a bare caret with nothing
    // selected.
    std::pair<int, int> selection() const
    {
        const auto r = editor()->getHighlightedRegion();
        return {r.getStart(), r.getEnd()};
    }
    // Reads the text from the box's own textfield object rather than from the editor, so it also
    // works once Return has ended the edit.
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
    // Three characters were typed and the name has seven, so the added "lpha" is the range 3 to 7.
    // After Tab the range shrinks to 7, 7: the name is kept and the caret stands behind it.
    EXPECT_EQ(selection(), std::make_pair(3, 7));
    EXPECT_EQ(popup()->getSelectedRow(), 0);
    press(K(K::tabKey));
    ASSERT_NE(editor(), nullptr) << "Tab with the list showing accepts the name and does not end the edit";
    EXPECT_EQ(text(), "zqalpha");
    EXPECT_EQ(selection(), std::make_pair(7, 7));
}

// "zqalpi" fits one name, so "ne" is added as the range 6 to 8. The first Backspace removes that
// range and the second the typed "i". The remaining "zqalp" begins three names again, so the list
// grows back from one row to three while the text stays as it is.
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

// Three rows and the top, numbered -1, make a circle of four places. The edit starts on row 0 with
// "zqalpha" filled in, so four Downs go 1, 2, -1 and back to 0. On the top the editor shows the
// typed "zqal" again.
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
    // The steps are one continuous walk: each expects the row that the step before it left
    // selected.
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
    // Drops any selection first. With "eta" still selected, Backspace would remove all three
    // letters and leave "zqb", whereas from the end it removes one and leaves "zqbet".
    editor()->moveCaretToEnd();
    press(K(K::backspaceKey));
    EXPECT_EQ(text(), "zqbet");
    EXPECT_TRUE(popup()->listBoxVisible());
    EXPECT_TRUE(popup()->isOnDesktop());
}

TEST_F(GuiCompletion, AWordPastTheClassNameClosesTheListWhileClassesTellNothingOfTheirArguments)
{
    // SetUp has filled the class information seams, so the list closes here because "zqbeta" was
    // registered with no argument types and no attributes. The same space after "zqgamma" keeps
    // the list open.
    typeText("zqbeta");
    EXPECT_TRUE(popup()->listBoxVisible());
    typeText(" 5");
    EXPECT_EQ(text(), "zqbeta 5");
    EXPECT_EQ(popup()->getTokenMode(), 1);
    EXPECT_FALSE(popup()->listBoxVisible());
}

TEST_F(GuiCompletion, TheFirstPopupIsSizedByItsRowsAndLaterOnesKeepThatSize)
{
    // Sets the text without key presses, so the popup's first showing, which fixes the size,
    // happens with the three rows of "zqa" and not with the longer or different list of a shorter
    // word.
    editor()->setTextSynchronous("zq");   // the popup first shows for "zqa": three rows
    typeText("a");
    const juce::Point<int> first = AutoCompletionComponent::getRememberedSize();
    EXPECT_EQ(first, juce::Point<int>(AutoCompletionComponent::defaultWidth, 7 * AutoCompletionComponent::rowHeight))
        << "3 rows make the least height, 7 rows";
    // The remembered height covers the rows alone, while the window is taller by bottomBorder. The
    // same difference is taken off again below, where a window of 250 is remembered as 250 less
    // the border.
    EXPECT_EQ(popup()->getHeight(), 7 * AutoCompletionComponent::rowHeight + AutoCompletionComponent::bottomBorder);
    popup()->setSize(300, 250);
    EXPECT_EQ(AutoCompletionComponent::getRememberedSize(),
              juce::Point<int>(300, 250 - AutoCompletionComponent::bottomBorder));
    // Hides the window and brings it back with a key that changes the text. The caret goes to the
    // end first so that Backspace removes one character.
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
    // Both positions are in screen coordinates because the popup is a window of its own. The left
    // edges must agree exactly, while the vertical check allows a gap below the editor.
    const auto at = editor()->getScreenPosition();
    EXPECT_EQ(popup()->getScreenPosition().x, at.x);
    EXPECT_GE(popup()->getScreenPosition().y, at.y + editor()->getHeight());
}

TEST_F(GuiCompletion, ReturnEntersTheNameTheListFilledIn)
{
    typeText("zqal");
    // Moves from "zqalpha" to the second row, so the name entered is one that was chosen in the
    // list and not the one first filled in.
    press(K(K::downKey));
    ASSERT_EQ(text(), "zqalphabet");
    press(K(K::returnKey));
    EXPECT_EQ(boxText(), "zqalphabet");
    long n = 0;
    atom *names = nullptr;
    // The first atom is taken as the most recent name. SetUp cleared the history, so a name from
    // an earlier test cannot stand there.
    objectcollection_getlist(csym_box, csym_newobj, psym_recent, &n, &names);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(atom_getsym(names)->s_name, "zqalphabet") << "a typed class name is the most recent one made";
}

// The two argument rows come from the types given to class_new: A_DEFLONG reads as an optional int
// and A_SYM as a required symbol. The rows are then 0 header, 1 and 2 arguments, 3 header, and the
// clicks below rely on these indexes.
TEST_F(GuiCompletion, PastTheClassNameTheListHoldsItsArgumentsAndItsAttributesUnderClosedHeader)
{
    typeText("zqgamma");
    EXPECT_FALSE(popup()->isDescriptionShown()) << "names have no description pane";
    typeText(" ");
    EXPECT_EQ(popup()->getTokenMode(), 1);
    ASSERT_TRUE(popup()->listBoxVisible());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"zqgamma Arguments (2)", "arg1", "arg2", "zqgamma Attributes (3)"}))
        << "the attributes' section is closed in the argument mode; an attribute no user sets is not counted";
    EXPECT_EQ(popup()->getRowDetail(1).toStdString(), "(int)");
    EXPECT_EQ(popup()->getRowDetail(2).toStdString(), "(symbol, required)");
    EXPECT_TRUE(popup()->isDescriptionShown());
    press(K(K::downKey));
    EXPECT_EQ(popup()->getSelectedRow(), 1) << "headers are not selectable";
    EXPECT_EQ(popup()->getDescription().toStdString(), "Argument 1: an optional int.");
    EXPECT_EQ(text(), "zqgamma ") << "choosing an argument leaves the text alone";

    popup()->rowClicked(3);   // the attributes' header opens its section
    EXPECT_TRUE(AutoCompletionComponent::isSectionOpen(AutoCompletionComponent::attributesSection));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"zqgamma Arguments (2)", "arg1", "arg2", "zqgamma Attributes (3)",
                                                    "@fontsize", "@format", "@size"}));
    // With the section open, row 4 is @fontsize and row 5 is @format. The detail joins the
    // attribute's type and its label.
    EXPECT_EQ(popup()->getRowDetail(5).toStdString(), "(long) - Number Format");
    // Clicking the arguments' header folds its two rows away, which moves the attributes' header
    // from row 3 to row 1.
    popup()->rowClicked(0);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"zqgamma Arguments (2)", "zqgamma Attributes (3)", "@fontsize",
                                                    "@format", "@size"}));
}

TEST_F(GuiCompletion, AnAtWordListsTheAttributesItBeginsAndChoosingOneKeepsTheRest)
{
    // The typed part is matched without regard to case, so "@FO" finds fontsize and format but not
    // size. Both headers stay even when "@zz" matches nothing, and the count in the header remains
    // 3 however few rows are left. A description is expected without a selection when one
    // attribute alone matches.
    struct Case {
        const char *typed;
        std::vector<std::string> rows;
        const char *description;
    } cases[] = {
        {"zqgamma @", {"zqgamma Arguments (2)", "zqgamma Attributes (3)", "@fontsize", "@format", "@size"}, ""},
        {"zqgamma @FO", {"zqgamma Arguments (2)", "zqgamma Attributes (3)", "@fontsize", "@format"}, ""},
        {"zqgamma 1 @form", {"zqgamma Arguments (2)", "zqgamma Attributes (3)", "@format"},
         "Number Format (Appearance)."},   // exactly one: its description at once
        {"zqgamma @zz", {"zqgamma Arguments (2)", "zqgamma Attributes (3)"}, ""},
    };
    for (const Case &c : cases) {
        // Empties the editor so that each case starts from nothing and is typed through class
        // name, arguments and "@" word in turn.
        editor()->setTextSynchronous({});
        typeText(c.typed);
        EXPECT_EQ(popup()->getTokenMode(), 2) << c.typed;
        ASSERT_TRUE(popup()->listBoxVisible()) << c.typed;
        EXPECT_EQ(rowNames(), c.rows) << c.typed;
        EXPECT_EQ(popup()->getDescription().toStdString(), c.description) << c.typed;
    }
    // Choosing "format" while the editor holds "zqgamma @fo 1" (the caret after "@fo").
    editor()->setTextSynchronous({});
    typeText("zqgamma @fo 1");
    // "zqgamma " takes 8 characters and "@fo" ends at 11. Choosing format replaces just that word
    // with the 7 characters of "@format", so the caret lands at 8 + 7 = 15 and the " 1" behind it
    // is untouched.
    editor()->setCaretPosition(11);
    popup()->notifyMouseDown();   // a click puts the caret there and completes what is before it
    ASSERT_EQ(rowNames()[3], "@format");
    popup()->rowClicked(3);
    EXPECT_EQ(text(), "zqgamma @format 1");
    EXPECT_EQ(editor()->getCaretPosition(), 15);
    EXPECT_EQ(selection(), std::make_pair(15, 15));
}

TEST_F(GuiCompletion, RowsAreStripedAndSelectedInTheNamedColours)
{
    const struct {
        symbol *id;
        juce::Colour colour;
    } named[] = {
        {psym_inspector_background, juce::Colour(0xff203040)},
        {psym_refbar_stripe2, juce::Colour(0xff405060)},
        {psym_inspector_selectedrow, juce::Colour(0xff10a010)},
        {psym_inspector_header_background, juce::Colour(0xffa01010)},
    };
    for (const auto &n : named) {
        // The colours must not exist yet, because the clean-up below deletes these entries from
        // the shared table and would otherwise take away a colour that others use.
        ASSERT_EQ(jcolor_lookup(n.id), nullptr) << n.id->s_name << " is a colour already";
        const t_jrgba c = jrgba_from_juce_color(n.colour);
        jcolor_new(n.id, &c, &c, 0, nullptr, nullptr);
    }
    // A destructor does the clean-up so that it also happens when one of the following ASSERTs
    // returns from the test early. Colours left behind would show up in later tests.
    struct Forget {
        ~Forget()
        {
            for (symbol *id : {psym_inspector_background, psym_refbar_stripe2, psym_inspector_selectedrow,
                               psym_inspector_header_background})
                hashtab_delete(jcolor_table(), id);
        }
    } forget;
    typeText("zqgamma ");
    ASSERT_TRUE(popup()->listBoxVisible());
    press(K(K::downKey));   // selects row 1
    // "zqgamma " gives four rows, 0 to 3, so the place of a row 4 must lie on the bare list for
    // the last check to see its background.
    popup()->setSize(350, 300);   // room below the rows, above the description
    const juce::Image shot = popup()->createComponentSnapshot(popup()->getLocalBounds());
    const int rh = AutoCompletionComponent::rowHeight;
    // Reads one pixel, 30 from the right edge and halfway down the row: row 2 is read at 2 * rh +
    // rh / 2. Alpha is forced to full so that the comparison is about the colour alone.
    const auto at = [&](int row) { return shot.getPixelAt(shot.getWidth() - 30, row * rh + rh / 2).withAlpha(1.0f); };
    EXPECT_EQ(at(0), named[3].colour) << "a header";
    EXPECT_EQ(at(1), named[2].colour) << "the selected row";
    EXPECT_EQ(at(2), named[1].colour) << "an even flat row";
    EXPECT_EQ(at(4), named[0].colour) << "below the rows: the list's background";
}

TEST_F(GuiCompletion, TheKindsOfNamesHaveDrawingsOfTheirOwnAndBadDrawingsAreRefused)
{
    // The source tree's resources: two folders above the tests' fixtures folder.
    const juce::File icons = juce::File(PLIX_TEST_FIXTURES).getParentDirectory().getParentDirectory()
                                 .getChildFile("resources").getChildFile("fileicons");
    const juce::Colour ink(0xff3c3c3c);
    const struct {
        const char *kind;
        int x, y;
        bool inked;   // the drawing's dark ink at the point, else nothing drawn there
    } points[] = {
        {"object", 16, 16, true}, {"object", 7, 5, true}, {"object", 1, 1, false}, {"object", 26, 5, false},
        {"patcher", 10, 8, true}, {"patcher", 20, 22, true}, {"patcher", 0, 0, false},
    };
    for (const auto &p : points) {
        const juce::Image icon = AutoCompletionComponent::kindIconIn(icons, gensym(p.kind));
        ASSERT_TRUE(icon.isValid()) << p.kind << ": resources/fileicons/" << p.kind << "_icon.svg";
        EXPECT_EQ(icon.getWidth(), AutoCompletionComponent::iconSide);
        const juce::Colour c = icon.getPixelAt(p.x, p.y);
        if (p.inked) {
            EXPECT_GT(c.getAlpha(), 200) << p.kind << " at " << p.x << "," << p.y;
            // Red and green together may be off by less than 24, which leaves room for softened
            // edges and rounding in the drawing.
            EXPECT_LT(std::abs(c.getRed() - ink.getRed()) + std::abs(c.getGreen() - ink.getGreen()), 24)
                << p.kind << " at " << p.x << "," << p.y;
        } else {
            EXPECT_EQ(c.getAlpha(), 0) << p.kind << " at " << p.x << "," << p.y;
        }
    }
    EXPECT_FALSE(AutoCompletionComponent::kindIconIn(icons, gensym("zqnokind")).isValid());
    EXPECT_FALSE(AutoCompletionComponent::kindIconIn(icons, gensym("")).isValid());
    juce::String deep;
    // Opens 5000 groups one inside another. A reader that called itself for each level would go
    // 5000 calls deep, so the text has to be refused before that.
    for (int i = 0; i < 5000; i++)
        deep << "<g>";
    // Besides text that is no drawing, another root element and a tag cut short, the last entry
    // holds two references in a ring: "a" points to "b", and the group "b" holds a reference back
    // to "a". Following them without a limit would never end.
    const char *refused[] = {"", "not a drawing", "<html><body/></html>", "<svg><rect width=\"4\"",
                             "<svg><use id=\"a\" xlink:href=\"#b\"/><g id=\"b\"><use xlink:href=\"#a\"/></g></svg>"};
    for (const char *text : refused)
        EXPECT_FALSE(AutoCompletionComponent::drawKindIcon(text, 16).isValid()) << text;
    EXPECT_FALSE(AutoCompletionComponent::drawKindIcon("<svg>" + deep + "</svg>", 16).isValid()) << "too deep";
    // A page that could be read still gives no image when the side asked for is 0.
    EXPECT_FALSE(AutoCompletionComponent::drawKindIcon("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 0).isValid());

    // An instruction followed by text inside an element, which the GUI library's parser loops over for ever
    // unless the reader cleans the text first: the page is the reader's, so a square page with ink in its top
    // half keeps the ink at the top (fitting the ink alone would centre it).
    const juce::Image top = AutoCompletionComponent::drawKindIcon(
        "<svg width=\"32\" height=\"32\"><g><?x?>ink<rect width=\"32\" height=\"16\" fill=\"#000000\"/></g></svg>", 16);
    ASSERT_TRUE(top.isValid());
    // The 32 by 32 page is drawn at 16, so the rectangle covers rows 0 to 7: row 2 is inked and
    // row 12 is empty. Ink centred by itself would cover rows 4 to 11 and leave row 2 empty.
    EXPECT_GT(top.getPixelAt(8, 2).getAlpha(), 200) << "the page's top half is inked";
    EXPECT_EQ(top.getPixelAt(8, 12).getAlpha(), 0) << "its bottom half is not";
    const juce::Image looped = AutoCompletionComponent::drawKindIcon(
        "<svg><u xlink:href=\"#b\"/><?>id=\"b\"><use xlink:href=\"#a\"/><svg><u xlink:href=\"#b\"/><?>id=\"b\">"
        "<use xlink:href=\"#a\"/></</g></svg>\n", 16);
    // Either result will do for this broken text, no image or one of the right width. What counts
    // is that the call returns at all.
    EXPECT_TRUE(!looped.isValid() || looped.getWidth() == 16);
}

} // namespace
} // namespace AutoCompletion_tests
