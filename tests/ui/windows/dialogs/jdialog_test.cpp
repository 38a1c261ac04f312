// The dialogs in real windows, driven by real X input under a window manager: the keyed open dialog starts in
// the folder its key remembers and a cancelled one keeps it; while a file panel is up the scheduler ignores the
// cancel key; suppressed dialogs answer at once as cancelled
// and leave the key for the next; the name-and-password dialog hands back what was typed, cut to the sizes
// given; the text prompt hands back what was typed; the modal editor window answers OK with the typed text and Escape as cancelled, and follows the
// component it sits next to.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"

#include "app/appobject/dialogsuppress.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/service.h"
#include "platform/platform_files.h"
#include "ui/windows/dialogs/ModalEditorWindow.h"
#include "ui/windows/dialogs/NameAndPasswordContentComponent.h"
#include "ui/windows/dialogs/filedialogs.h"
#include "ui/windows/dialogs/jdialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace jdialog_tests {
namespace {

namespace gh = plix_gui_harness;


int shownWindows()
{
    int n = 0;
    auto &d = juce::Desktop::getInstance();
    for (int i = 0; i < d.getNumComponents(); i++)
        n += d.getComponent(i)->isShowing() ? 1 : 0;
    return n;
}

struct ScopedSuppress {
    ScopedSuppress() { g_plix_testing_dialogsuppress = 1; }
    ~ScopedSuppress() { g_plix_testing_dialogsuppress = 0; }
};

class GuiDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        filedialogs_reset();
        fileutils_cleardialogpaths();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
        for (const char *f : {"/one", "/two"}) {
            ASSERT_EQ(platform_files_makefolder((root_ + f).c_str(), 0755), 0);
            std::ofstream(root_ + f + "/in" + (f + 1) + ".txt") << "x";
        }
        char file[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((root_ + "/one").c_str(), &one_, file), 0);
        ASSERT_EQ(path_frompathname((root_ + "/two").c_str(), &two_, file), 0);
    }
    void TearDown() override
    {
        filedialogs_reset();
        fileutils_cleardialogpaths();
        platform_files_removetree(root_.c_str());
        gh::settle();
    }

    // Waits for the file panel to take the keyboard, then types into its name field and presses the key.
    static void answerPanel(const juce::String &typed, const juce::String &key)
    {
        gh::whenModalRunning([typed, key] {
            juce::FileChooserDialogBox *box = nullptr;
            ASSERT_TRUE(gh::waitFor([&] { return (box = gh::findShown<juce::FileChooserDialogBox>()) != nullptr; }));
            ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
            ASSERT_TRUE(gh::waitUntilPlaced(*box));
            // Asking with 1 again leaves the state as it is and answers the mark of a dialog up.
            EXPECT_EQ(sched_ignorecancel(1), 1) << "the scheduler was not told a panel is up";
            if (typed.isNotEmpty()) {
                auto *field = gh::editableTextIn(*box);
                ASSERT_NE(field, nullptr);
                ASSERT_TRUE(gh::waitFor([&] { return field->hasKeyboardFocus(false); }));
                gh::pressKey("a", gh::ctrl);
                ASSERT_TRUE(gh::typeText(typed));
            }
            ASSERT_TRUE(gh::pressKey(key));
            // A path with a folder: the first Return takes the panel there, the second chooses the name.
            if (key == "Return" && typed.containsChar('/')) {
                ASSERT_TRUE(gh::pressKey(key));
            }
            // Fails (and cancels) instead of waiting for ever on a panel the keys did not end.
            ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }))
                << "the panel stayed after " << key;
        });
    }

    std::string root_;
    short one_ = 0, two_ = 0;
    static gh::Session *session_;
};
gh::Session *GuiDialogs::session_ = nullptr;

// A dialog under a key starts in the folder the key remembers: a name alone typed is a file there. Another
// folder chosen is remembered; a dialog cancelled afterwards keeps it; each dialog clears the key.
TEST_F(GuiDialogs, KeyedOpenDialogStartsWhereItsKeyEndedAndACancelKeepsTheFolder)
{
    const t_fourcc key = PLIX_FOURCC('t', 'e', 's', 't');
    fileutils_savedialogpath(key, one_, 0);
    dialog_setkey(key);
    answerPanel("inone.txt", "Return");
    char name[MAX_FILENAME_CHARS] = {0};
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(open_dialog(name, &path, &type, nullptr, 0), 0);
    EXPECT_STREQ(name, "inone.txt");
    EXPECT_EQ(path, one_) << "the dialog did not start in the folder its key remembers";
    EXPECT_EQ(dialog_getkey(), 0u) << "the dialog left its key set";

    dialog_setkey(key);
    answerPanel((root_ + "/two/intwo.txt").c_str(), "Return");
    std::memset(name, 0, sizeof name);
    ASSERT_EQ(open_dialog(name, &path, &type, nullptr, 0), 0);
    EXPECT_STREQ(name, "intwo.txt");
    EXPECT_EQ(path, two_);
    short remembered = 0;
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, two_);

    dialog_setkey(key);
    answerPanel("", "Escape");
    path = 12345;
    EXPECT_NE(open_dialog(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, 12345) << "a cancelled dialog wrote its folder";
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, two_) << "the cancelled dialog lost the folder chosen before";
    EXPECT_EQ(dialog_getkey(), 0u);
    EXPECT_EQ(sched_ignorecancel(0), 0) << "the dialog left the scheduler ignoring the cancel key";
}

// The save dialog: the preset folder and the proposed name; the automatic suffix of the type chosen.
TEST_F(GuiDialogs, SaveDialogStartsInThePresetFolderAndAddsTheTypesSuffix)
{
    const t_fourcc key = PLIX_FOURCC('m', 's', 'a', 'v');
    const t_fourcc types[1] = {PLIX_FOURCC('T', 'E', 'X', 'T')};
    saveasdialog_pathset(two_, 1);
    dialog_setkey(key);
    answerPanel("notes", "Return");
    char name[MAX_FILENAME_CHARS] = "proposed.txt";
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(saveasdialog_extended(name, &path, &type, types, 1), 0);
    EXPECT_EQ(path, two_);
    EXPECT_STREQ(name, "notes.txt") << "no suffix added for the type chosen";
    EXPECT_EQ(type, types[0]);
    short remembered = 0;
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, two_);
}

// The folder dialog remembers the folder chosen under 'fold'.
TEST_F(GuiDialogs, FolderDialogRemembersTheFolderChosen)
{
    const t_fourcc fold = PLIX_FOURCC('f', 'o', 'l', 'd');
    fileutils_savedialogpath(fold, one_, 0);
    const juce::String two = juce::String((root_ + "/two").c_str());
    gh::whenModalRunning([two] {
        juce::FileChooserDialogBox *box = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (box = gh::findShown<juce::FileChooserDialogBox>()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
        ASSERT_TRUE(gh::waitUntilPlaced(*box));
        auto *browser = gh::findShown<juce::FileBrowserComponent>();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->getRoot().getFileName(), "one") << "the panel did not start in the folder remembered";
        EXPECT_EQ(sched_ignorecancel(1), 1) << "the scheduler was not told a panel is up";
        auto *field = gh::editableTextIn(*box);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return field->hasKeyboardFocus(false); }));
        ASSERT_TRUE(gh::typeText(two));
        ASSERT_TRUE(gh::pressKey("Return"));   // the panel goes to the folder typed
        ASSERT_TRUE(gh::waitFor([&] { return browser->getRoot().getFileName() == "two"; }));
        juce::Button *choose = nullptr;
        std::function<void(juce::Component &)> find = [&](juce::Component &c) {
            for (auto *ch : c.getChildren()) {
                if (auto *b = dynamic_cast<juce::TextButton *>(ch); b && b->getButtonText() == browser->getActionVerb())
                    choose = b;
                find(*ch);
            }
        };
        find(*box);
        ASSERT_NE(choose, nullptr);
        gh::click(gh::centreOf(*choose));
        ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }))
            << "the panel stayed after its button";
    });
    short path = 0;
    ASSERT_EQ(getfolder(&path), 0);
    EXPECT_EQ(sched_ignorecancel(0), 0) << "the dialog left the scheduler ignoring the cancel key";
    EXPECT_EQ(path, two_);
    short remembered = 0;
    ASSERT_EQ(fileutils_getdialogpath(fold, &remembered), 0);
    EXPECT_EQ(remembered, two_);
}

// With dialogs suppressed each dialog answers at once as cancelled, shows nothing and writes nothing; the key
// stays set for the next dialog.
TEST(DialogsSuppressed, AnswerAsCancelledAtOnceAndKeepTheKey)
{
    juce::ScopedJuceInitialiser_GUI gui;
    filedialogs_reset();
    ScopedSuppress suppressed;
    char name[MAX_FILENAME_CHARS] = "kept";
    short path = 77;
    t_fourcc type = 5;
    char *text = reinterpret_cast<char *>(0x1);
    const t_fourcc types[1] = {PLIX_FOURCC('T', 'E', 'X', 'T')};
    const int before = shownWindows();
    dialog_setkey(PLIX_FOURCC('m', 'o', 'p', 'n'));
    struct Case {
        const char *call;
        long answer, want;
    } cases[] = {
        {"jdialog_showtext", jdialog_showtext("p", "d", 0, &text), 0},
        {"jdialog_getfile", jdialog_getfile(name, &path, &type, types, 1, 0, nullptr, "p"), -1},
        {"jdialog_choosefolder", jdialog_choosefolder(&path, 0), -1},
        {"jdialog_savefile", jdialog_savefile(name, &path, &type, types, 1, 0, "x"), -1},
        {"jdialog_boxeditorwindow", jdialog_boxeditorwindow(nullptr, nullptr, "t", "x", 0, &text), -1},
        {"open_dialog", open_dialog(name, &path, &type, types, 1), 1},
        {"saveasdialog_extended", saveasdialog_extended(name, &path, &type, types, 1), 1},
        {"saveas_dialog", saveas_dialog(name, &path, nullptr), 1},
        {"getfolder", getfolder(&path), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer, c.want) << c.call;
    EXPECT_EQ(shownWindows(), before);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(path, 77);
    EXPECT_EQ(type, 5u);
    EXPECT_EQ(text, reinterpret_cast<char *>(0x1));
    EXPECT_EQ(dialog_getkey(), PLIX_FOURCC('m', 'o', 'p', 'n')) << "a suppressed dialog cleared the key";
    filedialogs_reset();
}

// Texts handed back through a caller's buffer fit its size and 511 bytes, cut on a whole character.
TEST(DialogsCopyText, CutsToTheSizeOnAWholeCharacter)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::string long600(600, 'n');
    struct Case {
        std::string text;
        long size;
        std::string want;
    } cases[] = {
        {"name", 64, "name"},
        {"abcdefghij", 8, "abcdefg"},
        {long600, 1024, std::string(511, 'n')},
        {"ab\xc3\xa9", 4, "ab"},         // the two bytes of é do not fit in 3
        {"ab\xc3\xa9", 5, "ab\xc3\xa9"},
        {"\xe2\x80\xa2x", 3, ""},        // nor the three of a bullet in 2
    };
    for (const Case &c : cases) {
        std::vector<char> out(static_cast<size_t>(c.size) + 8, '#');
        const long n = jdialog_copytext(out.data(), c.size, c.text.c_str());
        EXPECT_EQ(std::string(out.data()), c.want) << c.text.substr(0, 20) << " into " << c.size;
        EXPECT_EQ(n, static_cast<long>(c.want.size()));
        EXPECT_EQ(out[static_cast<size_t>(c.size)], '#') << "written past the size given";
    }
    char none = '#';
    EXPECT_EQ(jdialog_copytext(&none, 0, "x"), 0);
    EXPECT_EQ(none, '#');
}

// The multiple panel: with no types several files at once; otherwise one item, a folder for 'fold', a file for
// any other type, either when the list holds both.
TEST(DialogsMultiple, ModeFollowsTheTypes)
{
    const t_fourcc fold = PLIX_FOURCC('f', 'o', 'l', 'd'), text = PLIX_FOURCC('T', 'E', 'X', 'T');
    const t_fourcc onlyFold[1] = {fold}, onlyText[1] = {text}, both[2] = {text, fold};
    EXPECT_EQ(jdialog_multimode(nullptr, 0), 1 | 4);
    EXPECT_EQ(jdialog_multimode(onlyText, 0), 1 | 4);
    EXPECT_EQ(jdialog_multimode(onlyFold, 1), 2);
    EXPECT_EQ(jdialog_multimode(onlyText, 1), 1);
    EXPECT_EQ(jdialog_multimode(both, 2), 1 | 2);
}

// Typed into the dialog: the name cut to its buffer, the password, the toggle; Return in the password field
// confirms. Escape cancels and writes nothing. Without a remember flag there is no toggle.
TEST_F(GuiDialogs, NameAndPasswordHandsBackWhatWasTypedCutToTheSizesGiven)
{
    gh::whenModalRunning([] {
        NameAndPasswordContentComponent *c = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (c = gh::findShown<NameAndPasswordContentComponent>()) != nullptr; }));
        ASSERT_TRUE(gh::waitUntilPlaced(*c->getTopLevelComponent()));
        EXPECT_TRUE(c->getRememberToggle().isVisible());
        EXPECT_EQ(sched_ignorecancel(1), 1) << "the scheduler was not told a dialog is up";
        EXPECT_EQ(c->getNameEditor().getText(), "old");
        gh::click(gh::centreOf(c->getNameEditor()));
        ASSERT_TRUE(gh::waitFor([&] { return c->getNameEditor().hasKeyboardFocus(false); }));
        gh::pressKey("a", gh::ctrl);
        ASSERT_TRUE(gh::typeText("abcdefghij"));
        gh::click(gh::centreOf(c->getRememberToggle()));
        gh::click(gh::centreOf(c->getPasswordEditor()));
        ASSERT_TRUE(gh::waitFor([&] { return c->getPasswordEditor().hasKeyboardFocus(false); }));
        ASSERT_TRUE(gh::typeText("s3cret"));
        gh::pressKey("Return");
    });
    char name[8] = "old";
    char password[32] = "";
    char remember = 0;
    ASSERT_EQ(jdialog_getnameandpasswordandremember(name, sizeof name, password, sizeof password, &remember), 1);
    EXPECT_EQ(sched_ignorecancel(0), 0) << "the dialog left the scheduler ignoring the cancel key";
    EXPECT_STREQ(name, "abcdefg");
    EXPECT_STREQ(password, "s3cret");
    EXPECT_EQ(remember, 1);

    gh::whenModalRunning([] {
        NameAndPasswordContentComponent *c = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (c = gh::findShown<NameAndPasswordContentComponent>()) != nullptr; }));
        ASSERT_TRUE(gh::waitUntilPlaced(*c->getTopLevelComponent()));
        EXPECT_FALSE(c->getRememberToggle().isVisible()) << "a toggle shown without a remember flag";
        gh::click(gh::centreOf(c->getNameEditor()));
        ASSERT_TRUE(gh::waitFor([&] { return c->getNameEditor().hasKeyboardFocus(false); }));
        ASSERT_TRUE(gh::typeText("zz"));
        gh::pressKey("Escape");
    });
    char kept[16] = "kept";
    char keptpw[16] = "pw";
    EXPECT_EQ(jdialog_getnameandpassword(kept, sizeof kept, keptpw, sizeof keptpw), 0);
    EXPECT_STREQ(kept, "kept");
    EXPECT_STREQ(keptpw, "pw");
}

// The text prompt: the default text selected and replaced by what is typed, Return confirms with it; Escape
// cancels and writes nothing. The scheduler ignores the cancel key while the prompt is up, and no longer after.
TEST_F(GuiDialogs, TextPromptHandsBackWhatWasTypedAndIgnoresTheCancelKeyWhileUp)
{
    const auto answer = [](const char *typed, const char *key) {
        gh::whenModalRunning([typed, key] {
            juce::AlertWindow *w = nullptr;
            ASSERT_TRUE(gh::waitFor([&] { return (w = gh::findShown<juce::AlertWindow>()) != nullptr; }));
            ASSERT_TRUE(gh::waitUntilPlaced(*w));
            juce::TextEditor *field = w->getTextEditor("text");
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(gh::waitFor([&] { return field->hasKeyboardFocus(false); }));
            EXPECT_EQ(sched_ignorecancel(1), 1) << "the scheduler was not told the prompt is up";
            ASSERT_TRUE(gh::typeText(typed));
            ASSERT_TRUE(gh::pressKey(key));
            ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }))
                << "the prompt stayed after " << key;
        });
    };
    answer("renamed", "Return");
    char *text = nullptr;
    ASSERT_EQ(jdialog_showtext("New name:", "default", 0, &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "renamed");
    sysmem_freeptr(text);
    EXPECT_EQ(sched_ignorecancel(0), 0) << "the prompt left the scheduler ignoring the cancel key";

    answer("zz", "Escape");
    text = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(jdialog_showtext("New name:", "default", 0, &text), 0);
    EXPECT_EQ(text, reinterpret_cast<char *>(0x1)) << "a cancelled prompt wrote its answer";
    EXPECT_EQ(sched_ignorecancel(0), 0);
}

// The window goes 25 pixels right and down of the component, pulled inside the user area's right and bottom.
TEST(ModalEditorPlace, BesideTheComponentAndNeverOffTheArea)
{
    const juce::Rectangle<int> area(0, 30, 1024, 738);   // bottom 768
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {
        {100, 200, 125, 225},
        {1000, 200, 1024 - 418, 225},
        {100, 700, 125, 768 - 260},
        {1000, 700, 1024 - 418, 768 - 260},
        {1024 - 418 - 25, 768 - 260 - 25, 1024 - 418, 768 - 260},   // just fits
    };
    for (const Case &c : cases) {
        const auto p = modaleditor_place(c.x, c.y, area);
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
}

struct HostWindow : juce::DocumentWindow {
    HostWindow() : juce::DocumentWindow("host", juce::Colours::white, 0)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(new juce::Component(), false);
        getContentComponent()->setSize(300, 200);
        anchor.setBounds(40, 30, 60, 20);
        getContentComponent()->addAndMakeVisible(anchor);
        setTopLeftPosition(100, 100);
    }
    juce::Component anchor;
};

// Typed into the editor and OK clicked: 1 and the text; Escape: 0. The window sits beside the component and
// moves with it.
TEST_F(GuiDialogs, ModalEditorAnswersOkWithTheTextAndEscapeAsCancelled)
{
    HostWindow host;
    ASSERT_TRUE(gh::showAndWait(host));
    {
        ModalEditorWindow w(&host.anchor, "first line", "menubar script", false);
        const auto corner = host.anchor.getScreenPosition();
        EXPECT_EQ(w.getPosition(), corner + juce::Point<int>(25, 25));
        gh::whenModalRunning([&w, &host] {
            ASSERT_TRUE(gh::waitFor([&] { return w.getEditorComponent().getEditor().hasKeyboardFocus(false); }));
            ASSERT_TRUE(gh::waitUntilPlaced(w));
            EXPECT_EQ(sched_ignorecancel(1), 1) << "the scheduler was not told the editor is up";
            gh::pressKey("End", gh::ctrl);
            gh::pressKey("Return");   // a new line: Return does not confirm here
            ASSERT_TRUE(gh::typeText("second"));
            // The watched component moves: the window follows it.
            ASSERT_TRUE(gh::moveAndWait(host, {160, 140}));
            ASSERT_TRUE(gh::waitFor([&] {
                return w.getPosition() == host.anchor.getScreenPosition() + juce::Point<int>(25, 25);
            })) << "the editor did not follow the component";
            ASSERT_TRUE(gh::waitUntilPlaced(w));
            juce::Button *ok = nullptr;
            for (auto *c : w.getEditorComponent().getChildren())
                if (auto *b = dynamic_cast<juce::Button *>(c); b && b->getName() == "OK")
                    ok = b;
            ASSERT_NE(ok, nullptr);
            gh::click(gh::centreOf(*ok));
        });
        ASSERT_EQ(w.runModal(), 1);
        EXPECT_EQ(sched_ignorecancel(0), 0) << "the editor left the scheduler ignoring the cancel key";
        juce::String text;
        w.getEditorText(text);
        EXPECT_EQ(text, "first line\nsecond");
    }
    {
        ModalEditorWindow w(&host.anchor, "kept", "t", true);
        gh::whenModalRunning([&w] {
            ASSERT_TRUE(gh::waitFor([&] { return w.getEditorComponent().getEditor().hasKeyboardFocus(false); }));
            ASSERT_TRUE(gh::typeText("zz"));
            gh::pressKey("Escape");
        });
        EXPECT_EQ(w.runModal(), 0);
    }
    {
        // Return confirms when asked to.
        ModalEditorWindow w(&host.anchor, "", "t", true);
        gh::whenModalRunning([&w] {
            ASSERT_TRUE(gh::waitFor([&] { return w.getEditorComponent().getEditor().hasKeyboardFocus(false); }));
            ASSERT_TRUE(gh::typeText("one"));
            gh::pressKey("Return");
        });
        EXPECT_EQ(w.runModal(), 1);
        juce::String text;
        w.getEditorText(text);
        EXPECT_EQ(text, "one");
    }
}

} // namespace
} // namespace jdialog_tests
