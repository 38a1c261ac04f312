// A text window with real keys under a window manager: a JavaScript file opened as text shows coloured; three
// lines selected with Shift+Down are indented by Ctrl+] in one step that Ctrl+Z takes back; typed text and Ctrl+S
// write the file; closing with unsaved changes asks (Cancel keeps the window, Don't Save closes it and leaves
// the file as saved); Ctrl+F opens the find bar, Return finds, Escape closes it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/codeeditor/codeeditor_gui.h"

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedFrameComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/scoped_theme_colour.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace guijedwindow_tests {
namespace {

namespace gh = plix_gui_harness;


std::string gui_jed_window_read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char *const kFixture = "function f() {\nvar a = 1;\nvar b = 2;\n}\n";

// The unsaved-changes alert's answers, scripted: the questions asked, and the buttons given in turn.
enum { kSave = 0, kCancel = 1, kDontSave = 2 };
std::vector<std::string> s_asked;
std::deque<long> s_answers;
long answer(const char *message, const char *const[3], const long[3])
{
    s_asked.push_back(message ? message : "");
    if (s_answers.empty())
        return kCancel;
    const long a = s_answers.front();
    s_answers.pop_front();
    return a;
}

class GuiJedWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        codeeditor_gui::startInterface();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        codeeditor_gui::stopInterface();
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-guijed-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        file = root + "/fixture.js";
        std::ofstream(file) << kFixture;
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        alert_settestanswerer(answer);
        // The colours the editor reads from the theme, distinct from each other.
        colours.push_back(std::make_unique<ScopedThemeColour>("jed_background", juce::Colours::white));
        colours.push_back(std::make_unique<ScopedThemeColour>("jed_defaulttext", juce::Colours::black));
        colours.push_back(std::make_unique<ScopedThemeColour>("jed_js_keyword", juce::Colour(0xffc01010)));
        ASSERT_EQ(jed_openfile("fixture.js", folder), 0);
        jwind_iterate(
            [](object *owner, void *v, t_jwind *) -> long {
                if (owner && object_classname(owner) == gensym("jed")) {
                    *static_cast<object **>(v) = owner;
                    return 1;
                }
                return 0;
            },
            &editor);
        ASSERT_NE(editor, nullptr);
        window = jwind_getwindow((t_jwind *)object_attr_getobj(editor, gensym("wind")));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::waitFor([this] { return code().hasKeyboardFocus(true); }));
    }
    void TearDown() override
    {
        alert_settestanswerer(nullptr);
        if (editorAlive())
            object_free(editor);
        gh::settle();
        colours.clear();
        platform_files_removetree(root.c_str());
    }
    bool editorAlive()
    {
        bool alive = false;
        std::pair<object *, bool *> seek(editor, &alive);
        jwind_iterate(
            [](object *owner, void *v, t_jwind *) -> long {
                auto *p = static_cast<std::pair<object *, bool *> *>(v);
                if (owner == p->first)
                    *p->second = true;
                return 0;
            },
            &seek);
        return alive;
    }
    JedCodeEditorComponent &code() { return jed_gettexteditor(editor)->getCodeEditor(); }
    std::string text() { return jed_gettexteditor(editor)->getDocument().getAllContent().toStdString(); }
    bool key(const char *name, int mods = gh::none)
    {
        const bool ok = gh::pressKey(name, mods);
        gh::settle();
        return ok;
    }

    std::string root, file;
    std::vector<std::unique_ptr<ScopedThemeColour>> colours;
    short folder = 0;
    object *editor = nullptr;
    PlixTopLevelWindow *window = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiJedWindow::session_ = nullptr;

TEST_F(GuiJedWindow, IndentUndoTypeSaveAndCloseWithRealKeys)
{
    EXPECT_EQ(text(), kFixture);
    EXPECT_EQ(window->getName(), "fixture.js");
    // Coloured as JavaScript: "function" is a keyword, drawn in the theme's keyword colour.
    const juce::Colour keyword = code().getColourForTokenType(2);
    EXPECT_EQ(keyword, juce::Colour(0xffc01010));
    // What the screen shows once the window has painted: the first line's first word in the keyword colour.
    const juce::Rectangle<int> cell = code().getCharacterBounds(juce::CodeDocument::Position(code().getDocument(), 0, 0));
    juce::Image shot;
    auto keywordShown = [&] {
        shot = gh::grabScreen(code().getScreenBounds());
        if (!shot.isValid())
            return false;
        for (int x = cell.getX(); x < cell.getX() + cell.getWidth() * 8; ++x)
            for (int y = cell.getY(); y < cell.getBottom(); ++y) {
                const juce::Colour c = shot.getPixelAt(x, y);
                if (c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90)
                    return true;
            }
        return false;
    };
    const bool sawKeyword = gh::waitFor(keywordShown);
    if (!sawKeyword)
        gh::saveImage(shot, "guijed_keyword");
    EXPECT_TRUE(sawKeyword) << "no keyword colour on the first line (picture: guijed_keyword.png)";

    // The second line down to the start of the fifth: three lines.
    ASSERT_TRUE(key("Home", gh::ctrl));
    ASSERT_TRUE(key("Down"));
    ASSERT_TRUE(key("Down", gh::shift));
    ASSERT_TRUE(key("Down", gh::shift));
    ASSERT_TRUE(key("bracketright", gh::ctrl));
    EXPECT_EQ(text(), "function f() {\n\tvar a = 1;\n\tvar b = 2;\n\t}\n");
    // The selection starts and ends at the same characters as before.
    EXPECT_EQ(code().getSelectionStart().getCharacter(), 'v');
    EXPECT_EQ(code().getSelectionEnd().getCharacter(), '}');
    EXPECT_NE(object_attr_getlong(editor, gensym("dirty")), 0);
    ASSERT_TRUE(key("z", gh::ctrl));
    EXPECT_EQ(text(), kFixture) << "one undo step";
    EXPECT_EQ(object_attr_getlong(editor, gensym("dirty")), 0) << "back at the saved text";

    ASSERT_TRUE(key("End", gh::ctrl));
    ASSERT_TRUE(gh::typeText("f();"));
    gh::settle();
    EXPECT_EQ(text(), std::string(kFixture) + "f();");
    ASSERT_TRUE(key("s", gh::ctrl));
    EXPECT_TRUE(gh::waitFor([&] { return gui_jed_window_read_file(file) == std::string(kFixture) + "f();"; }))
        << gui_jed_window_read_file(file);
    EXPECT_EQ(object_attr_getlong(editor, gensym("dirty")), 0);

    // Unsaved changes: closing asks (the test answers as the user would: the process has no application for the
    // alert window itself); Cancel keeps the window, Don't Save closes it and the file stays as saved.
    ASSERT_TRUE(gh::typeText(" more"));
    gh::settle();
    s_asked.clear();
    s_answers = {kCancel};
    ASSERT_TRUE(key("w", gh::ctrl));
    ASSERT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(s_asked[0], "Save changes to fixture.js before closing?");
    ASSERT_TRUE(editorAlive()) << "Cancel keeps the window";
    s_answers = {kDontSave};
    ASSERT_TRUE(key("w", gh::ctrl));
    EXPECT_EQ(s_asked.size(), 2u);
    EXPECT_TRUE(gh::waitFor([&] { return !editorAlive(); })) << "Don't Save closes the window";
    EXPECT_EQ(gui_jed_window_read_file(file), std::string(kFixture) + "f();");
}

TEST_F(GuiJedWindow, TheFindBarOpensFindsAndEscapeClosesIt)
{
    FindComponent *bar = jed_getframe(editor)->getFindBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(key("f", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return bar->isVisible() && bar->getSearchField().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::typeText("var"));
    ASSERT_TRUE(key("Return"));
    EXPECT_EQ(code().getHighlightedRegion(), juce::Range<int>(15, 18));
    // The editor took the focus with the found text: Return in the bar again needs the bar.
    bar->getSearchField().grabKeyboardFocus();
    gh::settle();
    ASSERT_TRUE(key("Return"));
    EXPECT_EQ(code().getHighlightedRegion(), juce::Range<int>(26, 29));
    bar->getSearchField().grabKeyboardFocus();
    gh::settle();
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(gh::waitFor([&] { return !bar->isVisible(); }));
    EXPECT_TRUE(gh::waitFor([&] { return code().hasKeyboardFocus(true); }));
}

} // namespace
} // namespace guijedwindow_tests
