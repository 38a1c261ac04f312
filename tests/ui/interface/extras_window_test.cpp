// The Extras menu with real input: a window whose menu bar carries an Extras menu filled from an "extras"
// folder on the search path; a click opens the menu, which lists the folder's patcher, and a click on it opens
// that patcher in a window of its own. Runs under a virtual X display with a window manager, driven by real X
// input through the window-test harness.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/symbols/commonsyms.h"
#include "platform/platform_files.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/menus/menusession_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "gui_harness/GuiHarness.h"
#include "plix_startup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace extras_window_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<long> s_ran;
long (*s_process)(long, void *) = nullptr;
long record_process(long id, void *window)
{
    s_ran.push_back(id);
    return s_process(id, window);
}

const char *const kPatcher = R"({"patcher": {"fileversion": 1, "classnamespace": "box",
  "rect": [200.0, 200.0, 300.0, 200.0], "boxes": [], "lines": []}})";

const char *const kInterface = R"({"interface": {
  "commands": [{"message": "extra", "label": "Extras", "enumtarget": "plix", "enummsg": "listextras"}],
  "menus": [{"id": "guiextras", "label": "Extras", "commands": ["extra"]}],
  "menubar": {"id": "guiextrasbar", "menus_runtime": ["guiextras"]}}})";

std::vector<t_jwind *> document_windows()
{
    std::vector<t_jwind *> out;
    for (long i = 0; i < jwind_getcount(); i++)
        if (t_jwind *w = jwind_getat(i))
            out.push_back(w);
    return out;
}

class GuiExtrasMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-extras-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
        ASSERT_EQ(::mkdir((root_ + "/extras").c_str(), 0755), 0);
        std::ofstream(root_ + "/extras/tool.plixpat") << kPatcher;
        std::ofstream(root_ + "/extras/notes.txt") << "not a patcher";
        char name[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((root_ + "/extras").c_str(), &extras_, name), 0);
        path_addsearchpath(extras_, 0);
        ASSERT_NE(csym_plix->s_thing, nullptr) << "the application object answers the Extras commands";
        jmenu_fillseams();
        shell_fill_seams();   // the menus' record of the command interface, as the shell has it
        patcherview_initclass(); // patchers get views (and windows) only where the message loop runs
        s_ran.clear();
        s_process = g_jm_commandseams.interface_process;
        g_jm_commandseams.interface_process = record_process;
        const std::string text = kInterface;
        ASSERT_EQ(jmenu_interface_fromtext(text.c_str(), (long)text.size(), "extras-test.json"), 0);
        jmenu_startup();

        frame_ = std::make_unique<BarFrameWindow>();
        frame_->setBounds(100, 100, 420, 300);
        frame_->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*frame_, false)) << "the window was not shown in time";
        ASSERT_EQ(frame_->bar.getModel(), jm_getbar());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        if (s_process)
            g_jm_commandseams.interface_process = s_process;
        frame_.reset();
        gh::settle();
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        // path_removepath takes out a top folder's entries, and a folder path_addsearchpath added has the
        // list's first folder as its top: the entry itself goes.
        if (extras_)
            path_remove(path_searchlist(), extras_, 0);
        platform_files_removetree(root_.c_str());
    }

    static gh::Session *session_;
    std::string root_;
    short extras_ = 0;
    std::unique_ptr<BarFrameWindow> frame_;
};
gh::Session *GuiExtrasMenu::session_ = nullptr;

TEST_F(GuiExtrasMenu, ChoosingAnExtraOpensItsPatcherInAWindow)
{
    PostCapture cap;
    const std::vector<t_jwind *> before = document_windows();
    const auto bar = frame_->bar.getScreenBounds();
    gh::click({bar.getX() + 12, bar.getCentreY()});
    juce::Component *menu = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (menu = open_menu_window(frame_.get())) != nullptr; })) << "no menu opened";
    ASSERT_EQ(menu->getNumChildComponents(), 1) << "the folder's one patcher, and not its text file";
    const auto opened = juce::Time::getMillisecondCounter();
    // A menu ignores a release that comes sooner after it opened than a hand could manage.
    gh::waitFor([&] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
    gh::click(gh::centreOf(*menu->getChildComponent(0)));
    ASSERT_TRUE(gh::waitFor([] { return !s_ran.empty(); })) << "the chosen entry never ran";
    t_jwind *opened_window = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        for (t_jwind *w : document_windows())
            if (std::find(before.begin(), before.end(), w) == before.end())
                opened_window = w;
        return opened_window != nullptr;
    }, 10000)) << "choosing the entry opened no window; the console said: " << cap.text();
    EXPECT_EQ(s_ran.size(), 1u) << "the choice reaches the command interface once";
    ASSERT_TRUE(gh::waitFor([&] { return jwind_getwindow(opened_window) != nullptr; }));
    EXPECT_TRUE(jwind_getwindow(opened_window)->getName().contains("tool")) << jwind_getwindow(opened_window)->getName();
    jwind_close(opened_window);
    gh::settle();
}

} // namespace
} // namespace extras_window_tests
