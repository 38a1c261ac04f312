// The sidebar's search pane in a real patcher window under openbox, with real X input: the toolbar's Search
// button opens the drawer on the pane, whose page (the application's own, in a web view) appears once loaded;
// text typed into the page's field is searched through the local search server over HTTP, the rows of the
// real file database come up on the screen, a double-click on the row of a patcher opens that patcher, and
// Escape in the page closes the sidebar.
// The pane itself: its view's owner is the pane; the web view box is hidden and holds the page with the
// server's port and the run's token in its fragment, and shows only once the handler hears the page's
// "onloadend" (through the web view's "plixmessage" outlet); a port the server reports later is handed to the
// page; the pane answers every command but the edit commands; freeing the pane's view takes its patcher and
// the pane with it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "browser/db/plixdb.h"
#include "browser/server/searchhttpd.h"
#include "browser/server/sidebarsearch.h"
#include "browser/server/sidebarsearchserver.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_boxes.h"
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
const juce::Colour kFocusedField(0xff5f9ee6);   // the border of the page's field while it has the focus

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

struct Pane {
    object *view = nullptr, *pane = nullptr, *webview = nullptr, *handler = nullptr;
    t_jbox *webbox = nullptr;
};

Pane make_pane()
{
    Pane p;
    p.view = sidebarsearch_create_and_make_view();
    if (!p.view)
        return p;
    p.pane = object_attr_getobj(p.view, csym_owner);
    object *patcher = patcherview_get_patcher(p.view);
    for (t_jbox *b = patcher ? (t_jbox *)jpatcher_get_firstobject((t_jpatcher *)patcher) : nullptr; b;
         b = jbox_get_nextobject(b)) {
        object *o = jbox_get_object((object *)b);
        if (object_classname(o) == gensym("jweb")) {
            p.webbox = b;
            p.webview = o;
        } else if (object_classname(o) == gensym("searchhandler")) {
            p.handler = o;
        }
    }
    return p;
}

/* Hears that the object it is attached to went. */
struct t_gone {
    object g_ob;
    bool *g_gone;
};
plixclass *s_gone_class = nullptr;

void *gone_notify(t_gone *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == csym_free)
        *x->g_gone = true;
    return nullptr;
}

t_gone *watch(object *what, bool *gone)
{
    if (!s_gone_class) {
        s_gone_class = class_new("sidebarsearch_testwatch", nullptr, nullptr, (long)sizeof(t_gone), nullptr, 0);
        class_addmethod(s_gone_class, PLIX_METHOD(gone_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_gone_class);
    }
    auto *x = (t_gone *)object_alloc(s_gone_class);
    x->g_gone = gone;
    object_attach_byptr_register(x, what, csym_nobox);
    return x;
}

std::string url_of(object *webview)
{
    sched_dequeue(); // a read deferred to the main thread
    symbol *u = object_attr_getsym(webview, gensym("url"));
    return u ? u->s_name : "";
}

// The patcher of the showing window whose name holds the piece, or null.
t_jpatcher *patcherNamed(const juce::String &piece)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++) {
        auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i));
        if (!w || !w->isShowing() || !w->getName().contains(piece) || !w->getWindowObject())
            continue;
        if (object *owner = w->getWindowObject()->w_owner)
            return (t_jpatcher *)patcherview_get_patcher(owner);
    }
    return nullptr;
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
        // The page, as the application's resources hold it, in a folder of the test's own.
        std::filesystem::create_directories(folder_ + "/page folder");
        std::filesystem::create_directories(folder_ + "/empty");
        std::filesystem::copy_file(root / "resources" / "pages" / "nrvsearch.client.html",
                                   folder_ + "/page folder/nrvsearch.client.html");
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
        sidebarsearch_setpagefolder((folder_ + "/page folder").c_str());
        patcherview_initclass();
        drawercontroller_fillseams();
        g_drawer_paneseams = g_drawer_paneseams_defaults; // the real search pane
        drawercontroller_setsharedwidth(320);
    }
    void TearDown() override
    {
        sidebarsearch_setpagefolder(nullptr);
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
    static std::string escapedFolder()
    {
        std::string out;
        for (char c : folder_)
            out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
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
    const juce::Rectangle<int> field(area.getX(), area.getY() + 4, area.getWidth(), 30);
    // The page program may show the page a moment before it takes input (more so on a loaded machine): a
    // click it did not take is made again. Clicking a field that has the focus leaves it there.
    bool focused = false;
    for (int attempt = 0; attempt < 5 && !focused; ++attempt) {
        gh::click({area.getCentreX(), area.getY() + 18});
        focused = gh::waitFor([&] {
            juce::Image img = gh::grabScreen(field);
            return img.isValid() && findColour(img, field, kFocusedField).has_value();
        }, 4000);
    }
    ASSERT_TRUE(focused) << "the page's field did not take the focus";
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
    t_jpatcher *found = patcherNamed("zulufindme");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(jpatcher_get_filename(found)->s_name, "zulufindme.plixpat");
    opened.push_back(found);

    // Escape in the page's field asks for the sidebar to close ("closesidebar" through the handler).
    auto *w = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(w, nullptr);
    // The patcher just opened may be mapped and given the focus after this window was asked to the front: it
    // is asked again, now and then, until the window manager has it in front.
    int asked = 0;
    ASSERT_TRUE(gh::waitFor([w, &asked] {
        if (!w->isActiveWindow() && asked++ % 25 == 0)
            w->toFront(true);
        return w->isActiveWindow();
    }, 20000)) << "the sidebar's window never came back to the front";
    gh::settle();
    gh::click({area.getCentreX(), area.getY() + 18});
    ASSERT_TRUE(gh::waitFor([&] {
        juce::Image img = gh::grabScreen(field);
        return img.isValid() && findColour(img, field, kFocusedField).has_value();
    }, 10000)) << "the page's field did not take the focus again";
    ASSERT_TRUE(gh::pressKey("Escape"));
    ASSERT_TRUE(waitServing([&] { return !frame->isDrawerOpen(); }, 10000)) << "the sidebar stayed open";
}

TEST_F(GuiSidebarSearch, ThePaneShowsTheOwnPageOnceLoadedWithThePortAndToken)
{
    // The test program has no resources of the application: no page, until the test's folder holds one.
    char page[4096];
    sidebarsearch_setpagefolder(nullptr);
    EXPECT_EQ(sidebarsearch_pageurl(page, sizeof page), -1);
    sidebarsearch_setpagefolder((folder_ + "/empty").c_str());
    EXPECT_EQ(sidebarsearch_pageurl(page, sizeof page), -1);
    sidebarsearch_setpagefolder((folder_ + "/page folder").c_str());
    ASSERT_EQ(sidebarsearch_pageurl(page, sizeof page), 0);
    EXPECT_EQ(std::string(page), "file://" + escapedFolder() + "/page%20folder/nrvsearch.client.html");

    Pane p = make_pane();
    ASSERT_NE(p.view, nullptr);
    ASSERT_NE(p.pane, nullptr);
    EXPECT_EQ(object_classname(p.pane), gensym("sidebarsearch"));
    ASSERT_NE(p.webbox, nullptr);
    ASSERT_NE(p.handler, nullptr);
    object *server = sidebarsearchserver_getinstance();
    object *script = sidebarsearchserver_scriptobject(server);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(object_attr_getlong(script, gensym("running")), 1) << "the pane starts the server";
    const long port = (long)object_attr_getlong(server, gensym("port"));

    EXPECT_EQ(jbox_get_hidden(p.webbox), 1) << "hidden while the page loads";
    const std::string shown = url_of(p.webview);
    EXPECT_EQ(shown, std::string(page) + "#port=" + std::to_string(port) + "&token=" + searchhttpd_token());

    // What else the web view says changes nothing; the page's "onloadend" shows it.
    atom a;
    atom_setsym(&a, gensym("Search"));
    object_method_typed(p.handler, gensym("title"), 1, &a, nullptr);
    EXPECT_EQ(jbox_get_hidden(p.webbox), 1);
    atom_setsym(&a, gensym("onloadend"));
    object_method_typed(p.handler, gensym("plixmessage"), 1, &a, nullptr);
    EXPECT_EQ(jbox_get_hidden(p.webbox), 0);

    // A port reported later reaches the page; the same port again reads nothing anew.
    object_attr_setlong(server, gensym("port"), 9124);
    EXPECT_NE(url_of(p.webview).find("#port=9124&token="), std::string::npos) << url_of(p.webview);
    object_attr_setlong(server, gensym("port"), port);
    EXPECT_EQ(url_of(p.webview), shown);

    const struct {
        const char *command;
        long flag;
    } commands[] = {{"copy", 7}, {"paste", 7}, {"selectall", 7}, {"undo", 7}, {"save", 1}, {"closesidebar", 1}};
    for (const auto &c : commands) {
        t_atom_long flag = 7;
        object_method(p.pane, gensym("updatecommand"), gensym(c.command), &flag);
        EXPECT_EQ(flag, c.flag) << c.command;
    }

    // The view goes: its patcher and the pane follow once the main thread's queue runs.
    bool gone = false;
    t_gone *w = watch(p.pane, &gone);
    object_free(p.view);
    EXPECT_FALSE(gone) << "the pane goes after its view, not inside its free";
    sched_dequeue();
    EXPECT_TRUE(gone) << "the pane outlived its view";
    object_free(w);
}

} // namespace
} // namespace guisidebarsearch_tests
