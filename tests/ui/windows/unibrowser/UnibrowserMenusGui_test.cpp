// The browser window's commands from its window's menus, with real keys under a window manager and the
// application's menus installed: on the file page and then another page, the View menu's Back shortcut goes
// back to the file page and Forward forward again, Home shows the pane's index page, and the Edit menu's Find
// opens the window's find bar over the page (the page moves down on the screen, the bar's field and buttons are
// seen), searching the page for the text typed into it; in a plain patcher window the three browser commands
// are off.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/ShownOnScreen.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/service.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "files/files.h"
#include "files/load/load.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/PatcherFindBar.h"
#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace UnibrowserMenusGui_tests {
namespace {

namespace gh = plix_gui_harness;

void pumpSysqelem()
{
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
void pumpPoll() {}
const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

/* Counts the pages the web view finished loading ("onloadend"). */
struct Watcher {
    object ob;
    long loads;
};
void *watcher_notify(Watcher *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("onloadend"))
        x->loads++;
    return nullptr;
}
Watcher *watcher_new()
{
    static plixclass *c = [] {
        plixclass *k = class_new("unibrowsermenustest_watcher", nullptr, nullptr, (long)sizeof(Watcher), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(watcher_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    auto *w = (Watcher *)object_alloc(c);
    if (w)
        w->loads = 0;
    return w;
}

class GuiUnibrowserMenus : public ::testing::Test {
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
        jm_setbar(jm_getbar());
        plixapplication_setpump(&s_pump);
        sched_dequeue();
    }
    static void TearDownTestSuite()
    {
        plixapplication_setpump(nullptr);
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
        jwind_initclass();
        unibrowser_initclass();
        const auto docs = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path() / "resources" / "docs";
        ASSERT_TRUE(std::filesystem::is_directory(docs)) << docs;
        // The application's pages folder in the search path: Home finds the pages again from there.
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(docs.string().c_str(), &resources_, file), 0);
        path_addsearchpath(resources_, 0);
        unibrowser_getbasepaths();
        ASSERT_STRNE(unibrowser_baseurl(gensym("file")), "") << "the application's file page";
        colours_ = std::make_unique<gh::BarColours>(); // before the window, whose bar takes them when made
    }
    void TearDown() override
    {
        if (watcher_) {
            if (web_)
                object_detach_byptr(watcher_, web_);
            object_free(watcher_);
        }
        watcher_ = nullptr;
        if (patcher_)
            object_free(patcher_);
        patcher_ = nullptr;
        gh::settle();
        if (resources_ != 0)
            path_remove(path_searchlist(), resources_, 0);
        resources_ = 0;
        unibrowser_getbasepaths();
        colours_.reset();
    }
    std::string url() const
    {
        symbol *u = web_ ? object_attr_getsym(web_, csym_url) : nullptr;
        return u ? u->s_name : "";
    }
    static juce::Colour colourAt(juce::Point<int> p)
    {
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colours::transparentBlack;
    }
    bool showsUrl(const std::string &expected) const
    {
        return gh::waitFor([&] { return url() == expected; }, 20000);
    }
    static gh::Session *session_;
    object *patcher_ = nullptr, *web_ = nullptr;
    short resources_ = 0;
    Watcher *watcher_ = nullptr;
    std::unique_ptr<gh::BarColours> colours_;
};
gh::Session *GuiUnibrowserMenus::session_ = nullptr;

TEST_F(GuiUnibrowserMenus, BackForwardHomeAndFindRunFromTheWindowsMenuShortcuts)
{
    object *browser = unibrowser_openaddress(gensym("#browse/one"));
    ASSERT_NE(browser, nullptr) << "no browser made";
    auto *view = (t_patcherview *)object_attr_getobj(browser, gensym("view"));
    ASSERT_NE(view, nullptr);
    patcher_ = (object *)view->v_patcher;
    EXPECT_EQ(object_attr_getobj((object *)view, csym_owner), browser) << "the browser owns its view";
    web_ = jbox_get_object(jpatcher_get_firstobject((t_jpatcher *)patcher_));
    ASSERT_NE(web_, nullptr);
    watcher_ = watcher_new();
    ASSERT_NE(watcher_, nullptr);
    object_attach_byptr_register(watcher_, web_, csym_box);
    // Each step waits for its page to have loaded, so that the history holds it.
    auto loaded = [&](long n) { return gh::waitFor([&] { return watcher_->loads >= n; }, 20000); };
    PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*w));
    const std::string base = unibrowser_baseurl(gensym("file"));
    const std::string first = base + "#browse/one";
    ASSERT_TRUE(showsUrl(first)) << "the page shown: " << url();
    ASSERT_TRUE(loaded(1)) << "the file page did not load";
    // Another page read into the web view: the file page is behind it in the history.
    const std::string other = juce::URL(juce::File(PLIX_TEST_FIXTURES "/web/first.html")).toString(false).toStdString();
    atom a;
    atom_setsym(&a, gensym(other.c_str()));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    ASSERT_TRUE(showsUrl(other)) << "the page shown: " << url();
    ASSERT_TRUE(loaded(2)) << "the other page did not load";
    w->toFront(true);
    ASSERT_TRUE(gh::waitFor([&] { return w->isActiveWindow(); })) << "the browser window is not in front";
    // Once the second page has loaded there is a page to go back to, and nothing ahead.
    EXPECT_TRUE(gh::waitFor([&] { return patcherview_commandenable(view, gensym("browser_back")) == 1; }, 20000));
    EXPECT_EQ(patcherview_commandenable(view, gensym("browser_fwd")), 0);

    struct Step {
        const char *what, *key;
        int modifiers;
        std::string expected;
        const char *command;
    } steps[] = {
        {"Back", "bracketleft", gh::ctrl, first, "browser_back"},
        {"Forward", "bracketright", gh::ctrl, other, "browser_fwd"},
        {"Home", "h", gh::ctrl | gh::shift, base, "browser_home"},
    };
    long loads = 2;
    for (const Step &k : steps) {
        // The page program tells the history after a page has loaded: the command is on once it has.
        ASSERT_TRUE(gh::waitFor([&] { return patcherview_commandenable(view, gensym(k.command)) == 1; }, 20000))
            << k.what << " never came on";
        // The page's own window, embedded from the page program, may take the keyboard as its page loads, and
        // it may do so after the window took the keyboard back: a key it swallowed leaves the page where it
        // was, so the window takes the keyboard again and the key is pressed again. Pressing again is safe:
        // once the page has moved, Back and Forward have nothing more that way and Home only reloads.
        bool moved = false;
        for (int attempt = 0; attempt < 5 && !moved; ++attempt) {
            w->toFront(true);
            if (auto *peer = w->getPeer())
                peer->grabFocus();
            ASSERT_TRUE(gh::waitFor([&] { return w->isActiveWindow(); })) << k.what;
            gh::settle();
            ASSERT_TRUE(gh::pressKey(k.key, k.modifiers)) << k.what;
            moved = gh::waitFor([&] { return url() == k.expected; }, 4000);
        }
        EXPECT_TRUE(showsUrl(k.expected)) << k.what << ": the page shown: " << url();
        EXPECT_TRUE(loaded(++loads)) << k.what << ": the page did not load";
    }

    // Find: the window's find bar shows, over the page, and searches it.
    auto *frame = dynamic_cast<PatcherViewFrame *>(view->v_frame);
    ASSERT_NE(frame, nullptr) << "no frame";
    PatcherFindBar *bar = frame->getPatcherFindBar();
    ASSERT_NE(bar, nullptr);
    auto *barComponent = dynamic_cast<juce::Component *>(bar);
    ASSERT_NE(barComponent, nullptr);
    EXPECT_FALSE(frame->isFindVisible()) << "the find bar shows already";
    const juce::Rectangle<int> page = w->getScreenBounds();
    // The file page's header: its colour at the page's top, before the bar opens above it.
    juce::Component *pageComponent = nullptr;
    object_method((object *)view, gensym("getcontainedcomponent"), web_, &pageComponent);
    ASSERT_NE(pageComponent, nullptr) << "the view holds no page";
    // The page program paints the page it loaded a moment after telling of the load.
    juce::Colour headerColour;
    ASSERT_TRUE(gh::waitFor([&] {
        headerColour = colourAt(pageComponent->getScreenPosition().translated(4, 4));
        return headerColour == juce::Colour(0xff2f6fb0);
    }, 10000)) << "the header is not on the screen: " << headerColour.toDisplayString(true);
    const juce::Image before = gh::grabScreen(page);
    ASSERT_TRUE(gh::pressKey("f", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return frame->isFindVisible() && barComponent->isShowing(); }, 5000))
        << "no find bar";
    const juce::Rectangle<int> strip = barComponent->getScreenBounds();
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image now = gh::grabScreen(strip);
        const juce::Image was = before.getClippedImage(strip - page.getPosition());
        int changed = 0;
        for (int y = 0; y < now.getHeight(); y++)
            for (int x = 0; x < now.getWidth(); x++)
                changed += now.getPixelAt(x, y) != was.getPixelAt(x, y) ? 1 : 0;
        return changed > now.getWidth();
    }, 5000)) << "the find bar is not on the screen";
    EXPECT_EQ(object_attr_getobj((object *)view, gensym("findmaster")), web_) << "the find bar searches the page";
    // Once the bar has slid out its field and buttons are seen as they paint, and the page's header is seen
    // right below it.
    auto *findBar = dynamic_cast<FindComponent *>(bar);
    ASSERT_NE(findBar, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    gh::saveImage(gh::grabScreen(page), "unibrowser_findbar");
    struct Part {
        const char *what;
        juce::Component *c;
        int least; // colours it paints at least: a button's label is one
    } parts[] = {{"the bar", barComponent, 3},
                 {"its field", &findBar->getSearchField(), 2},
                 {"Prev", &findBar->getPrevButton(), 1},
                 {"Next", &findBar->getNextButton(), 1}};
    for (const Part &p : parts) {
        EXPECT_GE(gh::coloursPainted(*p.c), p.least) << p.what << " paints nothing to be seen";
        EXPECT_TRUE(gh::waitFor([&] { return gh::shareShownOnScreen(*p.c) > 0.9; }))
            << p.what << " is not seen: " << gh::shareShownOnScreen(*p.c);
    }
    const juce::Rectangle<int> below = barComponent->getScreenBounds();
    const juce::Point<int> header(below.getX() + 4, below.getBottom() + 4);
    EXPECT_TRUE(gh::waitFor([&] { return colourAt(header) == headerColour; }))
        << "the page's header is not right below the bar: " << colourAt(header).toDisplayString(true);

    // Typed into the field, the text is searched on the page at Return: the match in the header is marked
    // (the header's pixels change; typing alone changes none of them).
    const juce::Rectangle<int> headerArea(below.getX(), below.getBottom(), below.getWidth(), 30);
    const juce::Image unmarked = gh::grabScreen(headerArea);
    ASSERT_TRUE(unmarked.isValid());
    const auto marked = [&] {
        const juce::Image img = gh::grabScreen(headerArea);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += img.getPixelAt(x, y) != unmarked.getPixelAt(x, y) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(gh::waitFor([&] { return findBar->getSearchField().getEditor().hasKeyboardFocus(true); }))
        << "the field does not take the keys";
    ASSERT_TRUE(gh::typeText("Browser"));
    EXPECT_TRUE(gh::waitFor([&] { return findBar->getSearchField().getEditor().getText() == "Browser"; }))
        << "the field shows: " << findBar->getSearchField().getEditor().getText();
    EXPECT_TRUE(gh::waitFor([&] { return gh::shareShownOnScreen(findBar->getSearchField()) > 0.97; }))
        << "the typed text is not seen in the field: " << gh::shareShownOnScreen(findBar->getSearchField());
    EXPECT_EQ(marked(), 0) << "typing alone marked the page";
    ASSERT_TRUE(gh::pressKey("Return"));
    EXPECT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return marked() > 0;
    }, 10000)) << "the search marked nothing on the page";
    gh::saveImage(gh::grabScreen(page), "unibrowser_findmarked");
    ASSERT_TRUE(gh::pressKey("Escape"));
    EXPECT_TRUE(gh::waitFor([&] { return !frame->isFindVisible(); })) << "Escape leaves the bar open";
}

TEST_F(GuiUnibrowserMenus, APlainPatcherWindowHasTheBrowserCommandsOff)
{
    const std::string text = R"({"patcher": {"rect": [60, 80, 400, 300], "boxes": []}})";
    patcher_ = (object *)jpatcher_load_frombuffer("plainbrowsercommands.plixpat", 0, text.c_str(), (long)text.size(),
                                                  0, nullptr);
    ASSERT_NE(patcher_, nullptr);
    object_method(patcher_, gensym("vis"));
    auto *view = (t_patcherview *)jpatcher_get_firstview((t_jpatcher *)patcher_);
    ASSERT_NE(view, nullptr);
    for (const char *c : {"browser_back", "browser_fwd", "browser_home"})
        EXPECT_EQ(patcherview_commandenable(view, gensym(c)), 0) << c;
}

} // namespace
} // namespace UnibrowserMenusGui_tests
