// The save-as-template window over a real patcher window under openbox, with real keys: it opens with the
// keyboard in its name field; a refused name keeps it open with nothing written; a name typed and Return
// write the owner's patcher into the templates folder, tell the caller once and close the window; asked again,
// also from its own window, it is the same window; and the owner's window going while it is open closes it
// without reaching anything freed.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/prototypes/templates.h"
#include "postcapture.h"
#include "ui/externals_path.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/calendar/saveastemplatewindow.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace saveastemplate_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
namespace fs = std::filesystem;

int g_saved = 0;
void note_saved()
{
    g_saved++;
}

class GuiSaveAsTemplateWindow : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(ui_test_externals_on_searchpath()); // the labels are the built-in package's
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        pump_ = new twh::ApplicationPump(true);
    }
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        g_saved = 0;
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/templatewindow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, file), 0);
        templates_setfolders(&folder, 1);
        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [60, 60, 500, 360], "boxes": [{"box": {"plixclass": )"
                                 R"("newobj", "text": "t b", "id": "obj-1", "patching_rect": [40, 40, 40, 22]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("templateowner.plixpat", text, patcher, view, frame, window));
    }
    void TearDown() override
    {
        if (t_saveastemplatewindow *w = saveastemplatewindow_find((object *)view))
            object_free(w);
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
        templates_setfolders(nullptr, 0);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    /* The window opened for the view, once its name field has the keyboard. */
    t_saveastemplatewindow *open()
    {
        t_saveastemplatewindow *w = saveastemplatewindow_show((object *)view, note_saved);
        if (!w)
            return nullptr;
        const bool typing = gh::waitFor([] {
            return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
        });
        return typing ? w : nullptr;
    }

    std::string root;
    short folder = 0;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};

gh::Session *GuiSaveAsTemplateWindow::session_ = nullptr;
twh::ApplicationPump *GuiSaveAsTemplateWindow::pump_ = nullptr;

TEST_F(GuiSaveAsTemplateWindow, ANameTypedAndReturnWriteTheOwnersPatcherAndARefusedOneKeepsTheWindow)
{
    ASSERT_NE(open(), nullptr) << "the window's name field never had the keyboard";
    {
        PostCapture posts;
        ASSERT_TRUE(gh::typeText("a/b"));
        ASSERT_TRUE(gh::pressKey("Return"));
        EXPECT_TRUE(gh::waitFor([&] { return posts.text().find("a/b: a template name is a plain file name") !=
                                             std::string::npos; }))
            << posts.text();
    }
    gh::settle();
    EXPECT_NE(saveastemplatewindow_find((object *)view), nullptr) << "the refused name closed the window";
    EXPECT_EQ(g_saved, 0);
    EXPECT_TRUE(fs::is_empty(root));
    // The text is kept: it is selected and typed over.
    ASSERT_TRUE(gh::pressKey("a", gh::ctrl));
    ASSERT_TRUE(gh::typeText("mine"));
    ASSERT_TRUE(gh::pressKey("Return"));
    const std::string file = root + "/mine.plixpat";
    ASSERT_TRUE(gh::waitFor([&] { return fs::exists(file); })) << "no template written";
    EXPECT_TRUE(gh::waitFor([&] { return saveastemplatewindow_find((object *)view) == nullptr; }));
    EXPECT_EQ(g_saved, 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"t b\""), std::string::npos) << text.str();
}

TEST_F(GuiSaveAsTemplateWindow, TheOwnersWindowGoingClosesItAndShowingItAgainBringsTheSameOne)
{
    t_saveastemplatewindow *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(saveastemplatewindow_show((object *)view, note_saved), w) << "a second window for the same view";
    // Asked again from the window's own view (its menu bar's command), it is the same window still.
    EXPECT_EQ(saveastemplatewindow_show(jpatcher_get_firstview(w->patcher), note_saved), w)
        << "a window to save the template window's own patcher";
    ASSERT_TRUE(gh::typeText("unsaved"));
    object_free(patcher); // its window and view go, with the template window after them
    patcher = nullptr;
    const object *owner = (object *)view;
    view = nullptr;
    EXPECT_TRUE(gh::waitFor([&] { return saveastemplatewindow_find(const_cast<object *>(owner)) == nullptr; }));
    gh::settle();
    EXPECT_EQ(g_saved, 0);
    EXPECT_TRUE(fs::is_empty(root));
}

} // namespace
} // namespace saveastemplate_window_tests
