// The sidebar drawer in real patcher windows under openbox, driven by real X input where the window has a
// control for it: the toolbar's Search button opens the drawer on the search pane (panes are stand-in patcher
// views that the panes' seams answer); each tab shows its own pane; dragging the divider widens the drawer, and
// a new window's drawer opens at that width.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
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
#include "ui/windows/frame/DividerComponent.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace guidrawer_tests {
namespace {

namespace gh = plix_gui_harness;

/* The stand-in panes: a patcher each, with the view the pane's seam answers; kept by title. */
std::map<std::string, t_jpatcher *> s_panepatchers;
std::map<std::string, object *> s_panes;
std::map<std::string, symbol *> paneids;

object *makepane(const char *title)
{
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (!p)
        return nullptr;
    s_panepatchers[title] = p;
    paneids[title] = p->p_patcherid;
    // A pane's view has no window of its own: the drawer's window shows it.
    atom a[2];
    atom_setobj(a, p);
    atom_setsym(a + 1, gensym(""));
    object *view = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a);
    s_panes[title] = view;
    return view;
}
object *search_double()
{
    return makepane("Search");
}
object *console_double()
{
    return makepane("Plix");
}
object *lessons_double(object *)
{
    return makepane("Lessons");
}
object *snapshots_double(object *)
{
    return makepane("Snapshots");
}

class GuiDrawer : public ::testing::Test {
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
        drawercontroller_fillseams();   // as the windows' start-up does; a suite before may have put stand-ins back
        savedWidth = drawercontroller_sharedwidth();
        drawercontroller_setsharedwidth(300);
        g_drawer_paneseams.sidebarsearch_create_and_make_view = search_double;
        g_drawer_paneseams.plixwindowcontroller_drawer = console_double;
        g_drawer_paneseams.lessonbrowser_drawerview = lessons_double;
        g_drawer_paneseams.snapshotwindow_drawerview = snapshots_double;
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        for (t_jpatcher *p : opened)
            object_free(p);
        opened.clear();
        gh::settle();
        // Closing a pane's view (the controller does, as it goes) frees its patcher: free those left only.
        for (auto &pp : s_panepatchers)
            if (pp.second && jpatcher_frompatcherid(paneids[pp.first]) == pp.second)
                object_free(pp.second);
        paneids.clear();
        s_panepatchers.clear();
        s_panes.clear();
        g_drawer_paneseams = g_drawer_paneseams_defaults;
        drawercontroller_setsharedwidth(savedWidth);
        gh::settle();
    }
    /* A patcher window with the editing toolbar, placed and active; its view. */
    t_patcherview *openWindow(int x)
    {
        const std::string text = R"({"patcher": {"rect": [)" + std::to_string(x) +
                                 R"(, 150, 560, 360], "toolbarvisible": 1, "toolbarid": "patchereditor", "boxes": []}})";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer("drawer.plixpat", 0, text.c_str(), (long)text.size(), 0,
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
    static juce::Component *paneComponent(const char *title)
    {
        auto it = s_panes.find(title);
        if (it == s_panes.end() || !it->second)
            return nullptr;
        juce::Component *c = nullptr;
        object_method(it->second, gensym("getcomponent"), &c);
        return c;
    }
    /* Clicks the toolbar's Search button and waits for the drawer to show the search pane. */
    void openSearch(PatcherFrameComponent *frame)
    {
        juce::Component *search = frame->getToolbarItemForCommand("showsidebarsearch");
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return search->isShowing() && search->isEnabled(); }));
        gh::click(gh::centreOf(*search));
        ASSERT_TRUE(gh::waitFor([&] {
            return frame->isDrawerOpen() && frame->getDrawer()->getContentComponent() != nullptr &&
                   frame->getDrawer()->getContentComponent() == paneComponent("Search");
        })) << "the drawer shows the search pane";
        ASSERT_TRUE(gh::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    }

    t_atom_long savedWidth = 0;
    std::vector<t_jpatcher *> opened;
    static gh::Session *session_;
    static short icons_;
};
gh::Session *GuiDrawer::session_ = nullptr;
short GuiDrawer::icons_ = 0;

TEST_F(GuiDrawer, TheToolbarOpensTheDrawerEachTabShowsItsPaneAndTheDraggedWidthIsKept)
{
    t_patcherview *view = openWindow(120);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->v_drawercontroller, nullptr) << "a window's view has its drawer controller";
    PatcherFrameComponent *frame = frameOf(view);
    ASSERT_NE(frame, nullptr);
    openSearch(frame);
    EXPECT_EQ(frame->getDrawer()->getWidth(), 300) << "the shared width";
    EXPECT_STREQ(object_attr_getsym(view->v_drawercontroller, gensym("activeviewname"))->s_name, "Search");

    // Each tab shows its own pane, made once.
    for (const char *title : {"Plix", "Lessons", "Snapshots", "Plix"}) {
        SCOPED_TRACE(title);
        drawercontroller_clicked(view->v_drawercontroller, gensym(title));
        ASSERT_TRUE(gh::waitFor([&] {
            return frame->getDrawer()->getContentComponent() == paneComponent(title) && paneComponent(title);
        }));
        EXPECT_EQ(object_attr_getobj(view->v_drawercontroller, gensym("activeview")), s_panes[title]);
    }
    EXPECT_EQ(s_panepatchers.size(), 4u);

    // The divider dragged 80 pixels to the left widens the drawer by 80, and the width is kept.
    DividerComponent *divider = frame->getDivider();
    ASSERT_NE(divider, nullptr);
    ASSERT_TRUE(divider->isShowing());
    const auto from = gh::centreOf(*divider);
    gh::drag(from, from - juce::Point<int>(80, 0), 10);
    ASSERT_TRUE(gh::waitFor([&] { return frame->getDrawer()->getWidth() == 380; }))
        << "drawer " << frame->getDrawer()->getWidth();
    EXPECT_EQ(drawercontroller_sharedwidth(), 380);

    // A new window's drawer opens at that width.
    t_patcherview *second = openWindow(200);
    ASSERT_NE(second, nullptr);
    PatcherFrameComponent *secondFrame = frameOf(second);
    ASSERT_NE(secondFrame, nullptr);
    s_panes.erase("Search");
    openSearch(secondFrame);
    EXPECT_EQ(secondFrame->getDrawer()->getWidth(), 380);
}

} // namespace
} // namespace guidrawer_tests
