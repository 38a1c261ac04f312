// The hand-off to the external editor: the file of a saved text window opens in the program the preference
// "externaleditor" names (xdg-open when it names none), started with the file as its one argument, and the
// window goes; a window with unsaved changes asks first: Cancel keeps it and starts nothing, Save writes the
// file before it goes. Nothing is started: the way out is a recording stand-in.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/argv_words.h"
#include "platform/platform_files.h"
#include "platform/platform_open.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace jed_handoff_tests {
namespace {

std::vector<std::vector<std::string>> s_spawned;
int record_spawn(char *const argv[])
{
    // The words are copied into strings, so a test can compare them after the caller's argv array
    // is gone.
    s_spawned.push_back(argv_words(argv));
    return 0;
}
std::vector<std::string> s_asked;
std::deque<long> s_answers;
long jed_handoff_answer(const char *message, const char *const[3], const long[3])
{
    s_asked.push_back(message ? message : "");
    // A question no test queued an answer for counts as Cancel; front() and pop_front() are
    // undefined on an empty deque, hence the two checks.
    const long a = s_answers.empty() ? 1 : s_answers.front();   // 1: "Cancel"
    if (!s_answers.empty())
        s_answers.pop_front();
    return a;
}

// Searches the owners of the open windows and only compares the pointer, never follows it, so it
// may be asked about an editor that has already been freed.
bool alive(object *editor)
{
    bool found = false;
    // The callback captures nothing, so the editor sought and the result travel together through
    // its void pointer.
    std::pair<object *, bool *> seek(editor, &found);
    jwind_iterate(
        [](object *owner, void *v, t_jwind *) -> long {
            auto *p = static_cast<std::pair<object *, bool *> *>(v);
            if (owner == p->first)
                *p->second = true;
            return 0;
        },
        &seek);
    return found;
}

class JedHandOff : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        s_spawned.clear();
        s_asked.clear();
        s_answers.clear();
        platform_open_setspawn(record_spawn);
        alert_settestanswerer(jed_handoff_answer);
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; an
        // unset and an empty TMPDIR both give /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-handoff-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        prefs = csym_plix->s_thing;
        ASSERT_NE(prefs, nullptr);
        // The preferences object outlives the test, so TearDown puts this value back.
        saved = object_attr_getsym(prefs, gensym("externaleditor"));
        editor = jed_new(nullptr, 1);
        ASSERT_NE(editor, nullptr);
        object_method(editor, gensym("settext"), "first", gensym("utf-8"));
        // Saving here gives each test a clean editor whose file holds "first".
        ASSERT_EQ(object_method(editor, gensym("saveto"), "notes.txt", (void *)(t_ptr_int)folder), nullptr);
    }
    void TearDown() override
    {
        // A completed hand-off has already taken the editor away and left this pointer stale;
        // freeing it without asking alive() would free it twice.
        if (editor && alive(editor))
            object_free(editor);
        object_attr_setsym(prefs, gensym("externaleditor"), saved ? saved : csym_emptyname);
        alert_settestanswerer(nullptr);
        platform_open_setspawn(nullptr);
        platform_files_removetree(root.c_str());
    }
    // The editor may be gone when this returns, and the member is not reset: ask alive(editor)
    // before using it again.
    void handOff()
    {
        atom rv;
        object_method_typed(editor, gensym("openexternaleditor"), 0, nullptr, &rv);
    }
    std::string file() const { return root + "/notes.txt"; }
    // Opens the file afresh, so it shows what is on disk and not the editor's text; a missing file
    // reads as an empty string.
    std::string read() const
    {
        std::ifstream in(file());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root;
    short folder = 0;
    object *prefs = nullptr;
    symbol *saved = nullptr;
    object *editor = nullptr;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *JedHandOff::gui_ = nullptr;

TEST_F(JedHandOff, ASavedFileOpensInTheProgramChosenAndTheWindowGoes)
{
    EXPECT_NE(object_method(editor, csym_updatecommand, gensym("openexternaleditor")), nullptr);
    object_attr_setsym(prefs, gensym("externaleditor"), gensym("mousepad"));
    handOff();
    // The outer list has one entry, so a second launch would fail the comparison as well as a
    // wrong program or argument.
    EXPECT_EQ(s_spawned, (std::vector<std::vector<std::string>>{{"mousepad", file()}}));
    EXPECT_TRUE(s_asked.empty()) << "nothing unsaved: nothing asked";
    EXPECT_FALSE(alive(editor));
}

TEST_F(JedHandOff, WithoutAChoiceTheDesktopsProgramOpensIt)
{
    // Set explicitly, because the preference may already name a program.
    object_attr_setsym(prefs, gensym("externaleditor"), csym_emptyname);
    handOff();
    EXPECT_EQ(s_spawned, (std::vector<std::vector<std::string>>{{"xdg-open", file()}}));
}

TEST_F(JedHandOff, UnsavedChangesAreAskedAboutFirst)
{
    // The caret is at the start, so "first" becomes "more first" and the document has unsaved
    // changes.
    jed_gettexteditor(editor)->getCodeEditor().insertTextAtCaret("more ");
    s_answers = {1};   // Cancel
    handOff();
    ASSERT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(s_asked[0], "Save changes to notes.txt before opening it in the external editor?");
    EXPECT_TRUE(s_spawned.empty());
    EXPECT_TRUE(alive(editor)) << "Cancel keeps the window and its text";
    // Cancel left the same editor open, so the hand-off can be repeated on it.
    s_answers = {0};   // Save
    handOff();
    EXPECT_EQ(read(), "more first");
    // Only the count is compared: this test does not set the preference, so the program's name is
    // not fixed here.
    EXPECT_EQ(s_spawned.size(), 1u);
    EXPECT_FALSE(alive(editor));
}

} // namespace
} // namespace jed_handoff_tests
