// The sidebar's search pane in a real patcher window under openbox, with real X input: the toolbar's Search
// button opens the drawer on the pane, whose page (the application's own, in a web view) appears once loaded;
// text typed into the page's field is searched through the local search server over HTTP, the rows of the
// real file database come up on the screen, and a double-click on the row of a patcher opens that patcher.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "browser/db/plixdb.h"
#include "browser/server/sidebarsearchserver.h"
#include "devices/web/webview_child.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace guisidebarsearch_tests {
namespace {

namespace gh = plix_gui_harness;

const juce::Colour kPageBackground(0xff2b2b2b); // the page's body
const juce::Colour kSelectedRow(0xff3d6fb4);    // the page's selected row

// The main thread's queue served as the application's pump would: the server's searches run there.
bool waitServing(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    return gh::waitFor([&] {
        sched_dequeue();
        return condition();
    }, timeoutMs);
}

std::optional<juce::Point<int>> findColour(const juce::Image &img, juce::Rectangle<int> area, juce::Colour c)
{
    for (int y = 0; y < img.getHeight(); y++)
        for (int x = 0; x < img.getWidth(); x++)
            if (img.getPixelAt(x, y).getARGB() == c.getARGB())
                return juce::Point<int>(area.getX() + x, area.getY() + y);
    return std::nullopt;
}

bool windowNamed(const juce::String &piece)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++)
        if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i))
            if (w->isShowing() && w->getName().contains(piece))
                return true;
    return false;
}

class GuiSidebarSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();
        jmenu_fillseams();
        short icons = 0;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons, file), 0);
        path_addsearchpath(icons, 0);
        icons_ = icons;

        // A patcher of its own, indexed by the file database from a folder on the search path.
        const char *data = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data && *data);
        std::string pattern = std::string(data) + "/sidebarsearch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ + "/zulufindme.plixpat")
            << R"({"patcher": {"rect": [400, 200, 300, 200], "boxes": []}})";
        ASSERT_EQ(path_addnamed(1, folder_.c_str(), 0), 0);
        plixdb_waitidle();
        ASSERT_NE(plixdb_getdb(), nullptr);
    }
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        drawercontroller_fillseams();
        g_drawer_paneseams = g_drawer_paneseams_defaults; // the real search pane
        drawercontroller_setsharedwidth(320);
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        for (t_jpatcher *p : opened)
            object_free(p);
        opened.clear();
        gh::settle();
    }
    t_patcherview *openWindow()
    {
        const std::string text = R"({"patcher": {"rect": [60, 120, 520, 420], "toolbarvisible": 1, )"
                                 R"("toolbarid": "patchereditor", "boxes": []}})";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer("sidebarhost.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                          nullptr);
        if (!p)
            return nullptr;
        opened.push_back(p);
        object_method(p, gensym("vis"));
        auto *v = (t_patcherview *)jpatcher_get_firstview(p);
        if (!v || !v->v_window)
            return nullptr;
        auto *w = jwind_getwindow((t_jwind *)v->v_window);
        if (!w || !gh::waitUntilPlaced(*w) || !gh::waitFor([w] { return w->isActiveWindow(); }))
            return nullptr;
        gh::settle();
        return v;
    }
    static PatcherFrameComponent *frameOf(t_patcherview *v)
    {
        juce::Component *c = nullptr;
        object_method(v, gensym("getframecomponent_nosearch"), &c);
        return dynamic_cast<PatcherFrameComponent *>(c);
    }

    std::vector<t_jpatcher *> opened;
    static gh::Session *session_;
    static short icons_;
    static std::string folder_;
};
gh::Session *GuiSidebarSearch::session_ = nullptr;
short GuiSidebarSearch::icons_ = 0;
std::string GuiSidebarSearch::folder_;

TEST_F(GuiSidebarSearch, TheSearchPaneFindsAPatcherThroughTheLocalServerAndOpensIt)
{
    ASSERT_EQ(jweb_pagechild_init(), 0) << "no page child program was built";
    t_patcherview *view = openWindow();
    ASSERT_NE(view, nullptr);
    PatcherFrameComponent *frame = frameOf(view);
    ASSERT_NE(frame, nullptr);
    juce::Component *search = frame->getToolbarItemForCommand("showsidebarsearch");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return search->isShowing() && search->isEnabled(); }));
    gh::click(gh::centreOf(*search));
    ASSERT_TRUE(waitServing([&] {
        return frame->isDrawerOpen() && frame->getDrawer()->getContentComponent() != nullptr;
    })) << "the drawer shows the search pane";
    ASSERT_TRUE(gh::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    object *script = sidebarsearchserver_scriptobject(sidebarsearchserver_getinstance());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(object_attr_getlong(script, gensym("running")), 1) << "the pane started the server";

    // The page appears once it has loaded: its background fills the drawer.
    const juce::Rectangle<int> area = frame->getDrawer()->getScreenBounds();
    const juce::Point<int> lowerMiddle(area.getCentreX(), area.getBottom() - 20);
    ASSERT_TRUE(waitServing([&] {
        juce::Image px = gh::grabScreen({lowerMiddle.x, lowerMiddle.y, 1, 1});
        return px.isValid() && px.getPixelAt(0, 0) == kPageBackground;
    }, 30000)) << "the search page is not shown";

    // Typed into the page's field, the text is searched; the patcher's row comes up selected.
    gh::click({area.getCentreX(), area.getY() + 18});
    gh::settle();
    ASSERT_TRUE(gh::typeText("zulufindme"));
    std::optional<juce::Point<int>> row;
    ASSERT_TRUE(waitServing([&] {
        juce::Image img = gh::grabScreen(area);
        row = img.isValid() ? findColour(img, area, kSelectedRow) : std::nullopt;
        return row.has_value();
    }, 20000)) << "no result row came up";
    gh::saveImage(gh::grabScreen(area), "sidebarsearch_results");

    // A double-click on it opens the patcher.
    const juce::Point<int> at(area.getX() + 40, row->y + 6);
    gh::click(at);
    gh::click(at);
    ASSERT_TRUE(waitServing([] { return windowNamed("zulufindme"); }, 20000)) << "the patcher did not open";
}

} // namespace
} // namespace guisidebarsearch_tests
