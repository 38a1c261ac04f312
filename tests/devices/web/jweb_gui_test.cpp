// A "jweb" box in a locked patcher window under a window manager, with real input on pages of files: the
// title and URL come out of the outlet, a clicked "plixmessage:hello/world" gives "plixmessage hello world", an
// allowed link loads the next page, whose "plix:" link is refused with a console line (a file page outside
// the application's folders), "back" and "forward" step through the box's own stack, "reload" sent from
// another thread runs on the main thread, and "gethistory" reports both pages; a page served on 127.0.0.1 has
// its "plix:" link refused; an unlocked view shows the panel; autosize, select all and copy; the find bar seen
// above the page; the page following the scrolled canvas; a file dropped on the page by another program.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/ShownOnScreen.h"
#include "objects/routing_helper.h"
#include "postcapture.h"
#include "schedpoll.h"

#include "devices/web/jweb.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "platform/platform_files.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/interface/interface.h"
#include "plix_startup.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <thread>

// The X library's names (None, Window) last: they would clash with the GUI library's.
#include "gui_harness/XdndSource.h"

namespace {

namespace H = plix_gui_harness;

// The URL is spelled by the same library call for the patcher text and for the expected messages.
// The log is compared as plain strings, so a different spelling of the same file would not match.
std::string fileUrl(const char *name)
{
    return juce::URL(juce::File(PLIX_TEST_FIXTURES "/web").getChildFile(name)).toString(false).toStdString();
}

// Every test writes a patcher file into a folder of its own, loads it, hooks a recorder to the
// box's outlet and only then opens the window, so that the first page's messages are caught. Tests
// send input or messages, wait for log entries with waitLogged, and look at single screen pixels
// to learn which page is really drawn.
class GuiWebViewBox : public ::testing::Test {
protected:
    // The session comes first and is shared by all tests of the suite; the classes are registered
    // once within it. A derived fixture that declares its own version hides this one and has to
    // call it.
    static void SetUpTestSuite()
    {
        session_ = new H::Session();
        patcherview_initclass();
        jwind_initclass();
        msgrec_setup();
    }
    static void TearDownTestSuite()
    {
        // The first model is fetched anew in each turn because destroying a bar changes the list.
        // The loop ends only because each destroyed bar leaves it.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        // Pending work of the closed windows and bars runs while the session still exists; the
        // session is deleted last.
        H::settle();
        delete session_;
        session_ = nullptr;
    }
    // The order matters: file, load, recorder, window, lock, then the delayed read. An ASSERT that
    // fails here leaves the later members null, which TearDown has to cope with.
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X's, so the template must be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/plix-jweb-gui-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // webRect_ and moreBoxes_ are pasted in here, so a derived fixture has to set them before
        // SetUp runs. moreBoxes_ follows the web box directly, which is why each of its entries
        // brings its own leading comma.
        const std::string text = "{\"patcher\": {\"rect\": [60, 60, 460, 360], \"boxes\": [{\"box\": {\"plixclass\": "
                                 "\"jweb\", \"id\": \"web\", \"patching_rect\": [" + webRect_ + "], \"enablefind\": 1, \"url\": \"" +
                                 fileUrl("first.html") + "\"}}" + moreBoxes_ + "], \"lines\": []}}";
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the patcher is loaded from it.
        std::ofstream(root_ + "/web.plixpat") << text;
        short folder = 0;
        char leaf[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(root_.c_str(), &folder, leaf), 0);
        top_ = (t_jpatcher *)jpatcher_load("web.plixpat", folder, 0, nullptr);
        ASSERT_NE(top_, nullptr);
        t_jbox *b = jpatcher_getboxfromid(top_, gensym("web"));
        ASSERT_NE(b, nullptr);
        web_ = jbox_getobject(b);
        ASSERT_NE(web_, nullptr);
        rec_ = rt_build({"msgrec w"}, {});
        ASSERT_NE(rec_.obj(0), nullptr);
        ASSERT_EQ(outlet_add(outlet_nth(web_, 0), rec_.obj(0)), 0);
        // Cleared before the window opens, not after: everything the first page sends from then on
        // has to stay in the log for the tests.
        reclog_clear();
        object_method(top_, gensym("vis"));
        view_ = jpatcher_get_firstview(top_);
        ASSERT_NE(view_, nullptr);
        object_attr_setlong(view_, csym_locked, 1);
        PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)view_)->v_window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(H::waitUntilPlaced(*w));
        H::settle();
        // The saved URL is read half a second of scheduler time after the view shows.
        double now = 0;
        scheduler_gettime(scheduler_getglobal(), &now);
        // 600 ms past the current scheduler time lies beyond the half second, so the read is due
        // within this poll.
        plixtest_poll_at(now + 600);
        H::settle();
    }
    // The patcher goes before the recorder, since the box's outlet still refers to it, and the
    // folder goes last, when nothing loaded from it is left.
    void TearDown() override
    {
        // Null when SetUp stopped before or at the load.
        if (top_)
            object_free(top_);
        top_ = nullptr;
        rec_.free();
        H::settle();
        platform_files_removetree(root_.c_str());
    }
    // Compares whole entries, not parts: "w:title First" would not match "w:title First page".
    // Entries stay until reclog_clear, so a test that expects the same message a second time must
    // clear the log first.
    static bool logged(const std::string &entry)
    {
        for (const std::string &e : g_reclog)
            if (e == entry)
                return true;
        return false;
    }
    // Waits for an outlet message, serving the main thread's queue as the application's loop does.
    static bool waitLogged(const std::string &entry, int ms = 20000)
    {
        // The queue is run in every turn of the wait, because messages deferred to the main thread
        // would otherwise never reach the recorder and the wait would run out.
        return H::waitFor([&] {
            sched_dequeue();
            return logged(entry);
        }, ms);
    }
    // The view is asked for the component it holds for the box. An empty rectangle means it holds
    // none, so callers check isEmpty() before they compute points from it. The result is a
    // snapshot: it has to be fetched again after scrolling or after the find bar opens.
    juce::Rectangle<int> pageOnScreen() const
    {
        juce::Component *c = nullptr;
        object_method(view_, csym_getcontainedcomponent, web_, &c);
        return c ? c->getScreenBounds() : juce::Rectangle<int>();
    }
    // Grabs a single screen pixel, so it tells what the user would see there, including anything
    // lying over the page. A failed grab gives a transparent colour, which equals none of the
    // opaque colours the tests wait for.
    static juce::Colour colourAt(juce::Point<int> p)
    {
        juce::Image img = H::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colours::transparentBlack;
    }
    char enabler(const char *which) const
    {
        // Starts at 9 so that an enabler that writes nothing is not mistaken for a no.
        char answer = 9;
        object_method(web_, gensym(which), &answer);
        return answer;
    }

    // The page box's patching rectangle and the patcher's other boxes (each with a leading comma).
    std::string webRect_ = "0, 0, 400, 300", moreBoxes_;
    std::string root_;
    t_jpatcher *top_ = nullptr;
    object *web_ = nullptr;
    object *view_ = nullptr;
    RtPatch rec_;
    // Static because it outlives the single test: it is made and deleted with the suite.
    static H::Session *session_;
};
H::Session *GuiWebViewBox::session_ = nullptr;

TEST_F(GuiWebViewBox, PagesLinksAndStepsComeOutOfTheOutlet)
{
    const std::string first = fileUrl("first.html"), second = fileUrl("second.html");
    ASSERT_TRUE(waitLogged("w:title First page")) << reclog_joined();
    ASSERT_TRUE(waitLogged("w:url " + first)) << reclog_joined();
    EXPECT_FALSE(logged("w:title " + first)) << "the page's own title came first: " << reclog_joined();

    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_FALSE(area.isEmpty()) << "the view holds no page";
    // Two points in the page's two links. For a page 300 pixels high, upper lies 75 below its top
    // and lower 37 above its bottom, at 263.
    const juce::Point<int> upper(area.getCentreX(), area.getY() + area.getHeight() / 4);
    const juce::Point<int> lower(area.getCentreX(), area.getBottom() - area.getHeight() / 8);
    // The messages alone do not prove that anything is drawn; a click is only worth sending once
    // the red link is on the screen.
    ASSERT_TRUE(H::waitFor([&] { return colourAt(upper) == juce::Colour(0xffff0000); }, 10000))
        << "the page is not on the screen";
    H::saveImage(H::grabScreen(area), "jweb_first");

    reclog_clear();
    H::click(upper);
    ASSERT_TRUE(waitLogged("w:plixmessage hello world")) << reclog_joined();

    reclog_clear();
    // The pointer arrives 20 pixels above the target first, so the page sees a movement inside the
    // same link before the press.
    H::moveTo(lower.translated(0, -20));
    H::click(lower);
    ASSERT_TRUE(waitLogged("w:title Second page")) << reclog_joined();
    ASSERT_TRUE(waitLogged("w:url " + second)) << reclog_joined();
    // Green belongs to the second page. Waiting for it makes sure that the next click at the same
    // point hits that page's link and not the first page's.
    ASSERT_TRUE(H::waitFor([&] { return colourAt(upper) == juce::Colour(0xff00ff00); }, 10000));
    // The stack now holds first and second with second current: there is a page to go back to and
    // none ahead.
    EXPECT_EQ(enabler("canback"), 1);
    EXPECT_EQ(enabler("canforward"), 0);

    {
        // Console text is collected from here to the end of the block, so the refusal found below
        // must come from this click.
        PostCapture cap;
        H::click(upper);
        // The condition never holds, so this spends the full 1500 ms while the page can work.
        // There is no message to wait for, since a refused link sends nothing out of the outlet.
        H::waitFor([] { return false; }, 1500); // the page asks about the link in its own time
        const std::string posted = cap.text();
        EXPECT_NE(posted.find("jweb: refused the link plix:foo/1 of the page " + second), std::string::npos)
            << posted;
        // Nothing of the refused link comes out of the outlet (the page's own address may hold any word, so the
        // link's own text is what is looked for).
        EXPECT_EQ(reclog_joined().find("foo/1"), std::string::npos) << reclog_joined();
    }

    // The first page's title and URL were already sent once. Without clearing, the waits below
    // would succeed at once on old entries.
    reclog_clear();
    object_method(web_, gensym("back"));
    ASSERT_TRUE(waitLogged("w:title First page")) << reclog_joined();
    ASSERT_TRUE(waitLogged("w:url " + first)) << reclog_joined();
    // Going back moves the position in the stack and keeps the page that was left: nothing lies
    // before first, and second is still ahead.
    EXPECT_EQ(enabler("canback"), 0);
    EXPECT_EQ(enabler("canforward"), 1);

    reclog_clear();
    object_method(web_, gensym("forward"));
    ASSERT_TRUE(waitLogged("w:url " + second)) << reclog_joined();
    EXPECT_EQ(enabler("canforward"), 0);

    // "reload" from another thread reaches the page through the main thread.
    reclog_clear();
    // The thread is finished before the wait begins, so the reload can only come from what it left
    // queued for the main thread.
    std::thread([this] { object_method(web_, gensym("reload")); }).join();
    ASSERT_TRUE(waitLogged("w:url " + second)) << reclog_joined();
    // g_reclog_main runs parallel to g_reclog: the flag at an index tells whether the entry at
    // that index arrived on the main thread.
    for (size_t i = 0; i < g_reclog.size(); i++)
        EXPECT_TRUE(g_reclog_main[i]) << g_reclog[i];

    reclog_clear();
    object_method(web_, gensym("gethistory"));
    // One entry for each of the two pages and a closing "done". Although back, forward and reload
    // came in between, no page is listed twice.
    ASSERT_EQ(g_reclog.size(), 3u) << reclog_joined();
    // rfind with position 0 is a test for the beginning only; what follows the number is left
    // unchecked. The newer page comes first.
    EXPECT_EQ(g_reclog[0].rfind("w:history " + second + " Second page 2 ", 0), 0u) << reclog_joined();
    EXPECT_EQ(g_reclog[1].rfind("w:history " + first + " First page 2 ", 0), 0u) << reclog_joined();
    EXPECT_EQ(g_reclog[2], "w:history done");
}

} // namespace

namespace {

// Here the application object makes the window, not the fixture. The test walks from the window
// back to its patcher and box to check how they were set up, then waits for the page to be drawn.
// The fixture's own window stays open beside it.
TEST_F(GuiWebViewBox, OpenwebShowsThePageInAWindowOfItsOwn)
{
    // The application object is reached through the symbol it is bound to.
    auto *app = (object *)csym_plix->s_thing;
    ASSERT_NE(app, nullptr);
    const std::string first = fileUrl("first.html");
    atom a;
    atom_setsym(&a, gensym(first.c_str()));
    object_method_typed(app, gensym("openweb"), 1, &a, nullptr);

    PlixTopLevelWindow *window = nullptr;
    ASSERT_TRUE(H::waitFor([&] {
        // The window is found by its title among all top-level windows, because openweb is called
        // without asking for a result.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++)
            if (auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (w->getName() == "Web Page" && w->isShowing())
                    window = w;
        return window != nullptr;
    })) << "no window titled Web Page";
    // The way from the screen to the document: the window's object, its owner, which is the view,
    // and the view's patcher.
    auto *wind = (t_jwind *)window->getWindowObject();
    ASSERT_NE(wind, nullptr);
    auto *view = (t_patcherview *)wind->w_owner;
    ASSERT_NE(view, nullptr);
    t_jpatcher *p = view->v_patcher;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_attr_getlong(p, csym_locked), 1);
    auto *b = (t_jbox *)jpatcher_get_firstobject(p);
    ASSERT_NE(b, nullptr);
    object *box = jbox_getobject(b);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_classname(box), gensym("jweb"));
    EXPECT_EQ(object_attr_getlong(box, gensym("scrollbars")), 1);
    EXPECT_EQ(object_attr_getlong(box, gensym("autosize")), 1);

    double now = 0;
    scheduler_gettime(scheduler_getglobal(), &now);
    // As in SetUp, the new view reads its URL only after half a second of scheduler time, so the
    // clock is taken afresh and moved past that.
    plixtest_poll_at(now + 600);
    juce::Component *c = nullptr;
    // The view is asked again in each turn, since the page's component may be made, or shown, only
    // after some of the queued work has run.
    ASSERT_TRUE(H::waitFor([&] {
        sched_dequeue();
        object_method(view, csym_getcontainedcomponent, box, &c);
        return c && c->isShowing();
    }));
    // 40 pixels below the page's top, inside the red link whatever height the window gave the
    // page.
    const juce::Point<int> upper(c->getScreenBounds().getCentreX(), c->getScreenY() + 40);
    EXPECT_TRUE(H::waitFor([&] { return colourAt(upper) == juce::Colour(0xffff0000); }, 20000))
        << "the page is not on the screen: " << colourAt(upper).toDisplayString(true);
    H::saveImage(H::grabScreen(window->getScreenBounds()), "jweb_openweb");
    // This patcher is not top_, so TearDown knows nothing of it and the test frees it itself.
    object_free(p);
}

} // namespace

namespace {

TEST_F(GuiWebViewBox, AnUnlockedViewShowsThePanelAndLockingShowsThePageWithItsTitleOnThePatcher)
{
    // With both attributes set, the patcher's title becomes the prefix, a colon, a space and the
    // page's title: "Help" and "First page" give "Help: First page".
    object_attr_setlong(web_, gensym("patcher_title"), 1);
    object_attr_setsym(web_, gensym("patcher_title_prefix"), gensym("Help"));
    ASSERT_TRUE(waitLogged("w:title First page")) << reclog_joined();
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    symbol *title = object_attr_getsym(top_, csym_title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->s_name, "Help: First page");

    // Taken while the page is up. The same screen point is then read locked, unlocked and locked
    // again, so a change of colour means that a different thing is drawn there.
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_FALSE(area.isEmpty());
    const juce::Point<int> inside(area.getX() + 6, area.getCentreY() - 40); // the red link, clear of the texts
    ASSERT_TRUE(H::waitFor([&] { return colourAt(inside) == juce::Colour(0xffff0000); }, 10000));

    object_attr_setlong(view_, csym_locked, 0);
    EXPECT_TRUE(H::waitFor([&] {
        sched_dequeue(); // the box's redraw
        return colourAt(inside) == juce::Colour(0xffdddddd);
    }, 5000))
        << "no information panel: " << colourAt(inside).toDisplayString(true);
    H::saveImage(H::grabScreen(area), "jweb_unlocked");

    EXPECT_EQ(reclog_joined().find("w:resource"), std::string::npos) << "resources are reported only when asked";
    // Removes the first load's URL entry, so the one awaited below can only come from the load
    // that locking starts.
    reclog_clear();
    // Switched on before the view is locked, so that the new load is counted from its first
    // request.
    object_attr_setlong(web_, gensym("res_report"), 1);
    object_attr_setlong(view_, csym_locked, 1);
    EXPECT_TRUE(H::waitFor([&] {
        sched_dequeue();
        return colourAt(inside) == juce::Colour(0xffff0000);
    }, 10000)) << "the page did not come back: " << colourAt(inside).toDisplayString(true);
    EXPECT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << "locking loads the page again";
    // The page itself is its one resource: requested, then finished, none failed.
    EXPECT_TRUE(waitLogged("w:resource 1 1 0")) << reclog_joined();
}

} // namespace

namespace {

TEST_F(GuiWebViewBox, SelectAllAndCopyPutThePagesTextOnTheClipboard)
{
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    // A known text replaces whatever the clipboard held, so finding the page's words later proves
    // that this copy put them there.
    juce::SystemClipboard::copyTextToClipboard("before");
    object_method(web_, gensym("selectall"));
    // The page says what its editor offers when asked; the box answers what it said last.
    ASSERT_TRUE(H::waitFor([&] { return enabler("cancopy") == 1; }, 10000)) << "copying is never offered";
    // This and the next two answers come after cancopy turned 1, when the page has reported its
    // state; asked earlier they could still be the answers from before the selection.
    EXPECT_EQ(enabler("canselectall"), 1);
    EXPECT_EQ(enabler("cancut"), 0) << "the page is not editable";
    EXPECT_EQ(enabler("canpaste"), 0);
    // The copy is done by the page in its own time, so the clipboard is polled rather than read
    // once.
    object_method(web_, gensym("bcopy"));
    EXPECT_TRUE(H::waitFor([] {
        return juce::SystemClipboard::getTextFromClipboard().contains("word word word");
    }, 10000)) << juce::SystemClipboard::getTextFromClipboard();
}

} // namespace

namespace {

// The box starts at 10, 10 with a size of 100 by 100. Growing and then shrinking the window checks
// two rules: the distances to the right and bottom edges of the visible canvas stay the same, and
// the size stops at 80 by 60 when they no longer can.
TEST_F(GuiWebViewBox, AutosizeKeepsTheMarginsToTheVisibleAreaDownToEightyBySixty)
{
    t_jbox *b = jpatcher_getboxfromid(top_, gensym("web"));
    ASSERT_NE(b, nullptr);
    const t_rect start{10, 10, 100, 100};
    // The rectangle is set before autosize goes on, since its distances to the visible edges are
    // the margins that have to be kept.
    ASSERT_EQ(jbox_set_rect_for_view(b, view_, &start), 0);
    object_attr_setlong(web_, gensym("autosize"), 1);
    PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)view_)->v_window);
    ASSERT_NE(w, nullptr);
    auto boxRect = [&] {
        t_rect r{};
        jbox_get_rect_for_view(b, view_, &r);
        return r;
    };
    // The attribute gives four numbers in the order x, y, width, height, the same order as the
    // rectangle's fields.
    auto visible = [&] {
        double v[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(view_, csym_visiblecanvasrect, 4, v);
        return t_rect{v[0], v[1], v[2], v[3]};
    };
    const t_rect v0 = visible();
    // 110 is the box's far edge, its offset of 10 plus its size of 100; what is left of the
    // visible area is the margin.
    const double right = v0.width - 110, bottom = v0.height - 110;

    w->setSize(w->getWidth() + 100, w->getHeight() + 100);
    // Waits for the view and the box together: the view may already have its new size while the
    // box's own change is still queued. With 100 more pixels to fill, the width goes from 100 to
    // 200.
    ASSERT_TRUE(H::waitFor([&] {
        sched_dequeue();
        return visible().width == v0.width + 100 && boxRect().width == 200;
    }, 5000)) << "box " << boxRect().width << " x " << boxRect().height << " in " << visible().width << " x "
                 << visible().height;
    EXPECT_EQ(boxRect().height, 200);
    EXPECT_EQ(boxRect().x, 10);
    // Checked against the current visible area, not the old one, so it holds only if the box grew
    // by exactly as much as the view.
    EXPECT_EQ(visible().width - (boxRect().x + boxRect().width), right);
    EXPECT_EQ(visible().height - (boxRect().y + boxRect().height), bottom);

    // Measured from the enlarged window. Keeping the margins would need 200 - 250 = -50 pixels in
    // each direction, so both sides end at their minimum.
    w->setSize(w->getWidth() - 250, w->getHeight() - 250);
    ASSERT_TRUE(H::waitFor([&] {
        sched_dequeue();
        return boxRect().width == 80 && boxRect().height == 60;
    }, 5000)) << "box " << boxRect().width << " x " << boxRect().height;
}

} // namespace

namespace {

// Serves one page on 127.0.0.1 to every connection until it goes: a full-page "plix:" link.
class OnePageServer {
public:
    // The address leaves the port at 0, which lets the system choose a free one; getsockname reads
    // it back. If any step fails, port_ stays 0 and no thread is started. The socket listens
    // before the thread runs, so a connection made right after construction waits in the backlog
    // instead of being refused.
    OnePageServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order is needed: the flag first, then shutdown, which on Linux wakes a thread blocked in
    // accept, then the join. The descriptor is closed only after the thread is gone, so its number
    // cannot be reused while serve() may still call accept on it.
    ~OnePageServer()
    {
        stop_ = true;
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    // 0 means the server is not listening.
    int port() const { return port_; }

private:
    // Answers one connection after the other and does not look at the request, so every path gets
    // the same page. The loop ends when accept fails, as it does after the destructor's shutdown,
    // when stop_ is set, or after 50 connections.
    void serve()
    {
        const std::string body = "<html><head><title>Served page</title><style>html,body{margin:0;height:100%}"
                                 "a{display:block;position:absolute;left:0;top:0;width:100%;height:100%;"
                                 "background:#0000ff}</style></head><body><a href=\"plix:foo/2\"></a></body></html>";
        // The length is computed from the body, so the page can be edited without touching the
        // header. Each reply announces the close that follows it.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
        for (int served = 0; !stop_ && served < 50; served++) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            // The request is read once and thrown away. On the send, MSG_NOSIGNAL keeps a browser
            // that has already hung up from ending the test program with SIGPIPE.
            char buf[2048];
            (void)::recv(c, buf, sizeof buf, 0);
            (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1, port_ = 0;
    // Atomic because the test's thread writes it while the server's thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(GuiWebViewBox, AServedPagesApplicationLinkIsRefused)
{
    // Lives until the end of the test, so the page can be requested more than once.
    OnePageServer server;
    ASSERT_NE(server.port(), 0) << "the test server could not listen";
    // The saved page has to arrive first; otherwise its messages could fall into the log after the
    // clear and mix with the served page's.
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    const std::string page = "http://127.0.0.1:" + std::to_string(server.port()) + "/page.html";
    reclog_clear();
    atom a;
    atom_setsym(&a, gensym(page.c_str()));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    ASSERT_TRUE(waitLogged("w:title Served page")) << reclog_joined();
    ASSERT_TRUE(waitLogged("w:url " + page)) << reclog_joined();
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_TRUE(H::waitFor([&] { return colourAt(area.getCentre()) == juce::Colour(0xff0000ff); }, 10000));
    // Started just before the click, so the console text belongs to the link. The expected line
    // names both the link and the page it was on.
    PostCapture cap;
    H::click(area.getCentre());
    H::waitFor([] { return false; }, 1500); // the page asks about the link in its own time
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("jweb: refused the link plix:foo/2 of the page " + page), std::string::npos) << posted;
}

} // namespace

namespace {

// The same kind of link as on the served page, but on a page below the application's support
// folder: here it is passed on. The page is written by the test, because the fixtures lie outside
// that folder.
TEST_F(GuiWebViewBox, AnApplicationPagesLinkReachesTheApplicationObject)
{
    char support[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(path_getsupportpath(), "", support), 0);
    const juce::File page = juce::File(support).getChildFile("plix-jweb-gui-test/app.html");
    // Creates the missing folder on the way as well as the file.
    ASSERT_TRUE(page.create().wasOk());
    ASSERT_TRUE(page.replaceWithText("<html><head><title>Application page</title><style>html,body{margin:0;"
                                     "height:100%}a{display:block;position:absolute;left:0;top:0;width:100%;"
                                     "height:100%;background:#0000ff}</style></head><body>"
                                     "<a href=\"plix:jwebguiping/7\"></a></body></html>"));
    // Made the same way as in fileUrl, so that the box is given the URL in the spelling used
    // elsewhere.
    const std::string url = juce::URL(page).toString(false).toStdString();
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    reclog_clear();
    atom a;
    atom_setsym(&a, gensym(url.c_str()));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    ASSERT_TRUE(waitLogged("w:title Application page")) << reclog_joined();
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_TRUE(H::waitFor([&] { return colourAt(area.getCentre()) == juce::Colour(0xff0000ff); }, 10000));
    PostCapture cap;
    H::click(area.getCentre());
    H::waitFor([] { return false; }, 1500);
    const std::string posted = cap.text();
    // The application object has no such message: that it says so shows the message reached it.
    EXPECT_NE(posted.find("jwebguiping"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("refused"), std::string::npos) << posted;
    // Removes only the test's own folder inside the support folder, with the page in it.
    page.getParentDirectory().deleteRecursively();
}

} // namespace

namespace {

// A click on the search link makes the box load the same page once more, now with a query string
// that names a results file and repeats the search words. The results file's name is not known
// beforehand, so the test checks what comes before and after it.
TEST_F(GuiWebViewBox, TheReferenceSearchLinkReadsItsPageAgainWithAResultsFileAndTheQuery)
{
    char support[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(path_getsupportpath(), "", support), 0);
    const juce::File page = juce::File(support).getChildFile("plix-jweb-gui-search/ref.html");
    ASSERT_TRUE(page.create().wasOk());
    ASSERT_TRUE(page.replaceWithText("<html><head><title>Reference</title><style>html,body{margin:0;height:100%}"
                                     "a{display:block;position:absolute;left:0;top:0;width:100%;height:100%;"
                                     "background:#0000ff}</style></head><body>"
                                     "<a href=\"plix:db.refwindowsearch/osc%20bank\"></a></body></html>"));
    const std::string url = juce::URL(page).toString(false).toStdString();
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    reclog_clear();
    atom a;
    atom_setsym(&a, gensym(url.c_str()));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    ASSERT_TRUE(waitLogged("w:url " + url)) << reclog_joined();
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_TRUE(H::waitFor([&] { return colourAt(area.getCentre()) == juce::Colour(0xff0000ff); }, 10000));
    reclog_clear();
    H::click(area.getCentre());
    std::string read;
    ASSERT_TRUE(H::waitFor([&] {
        sched_dequeue();
        // Looks for an entry that begins with the page's URL and the results parameter. A plain
        // reload of the page lacks the question mark part and is not taken for it.
        for (const std::string &e : g_reclog)
            if (e.rfind("w:url " + url + "?search_results=", 0) == 0)
                read = e;
        return !read.empty();
    }, 20000)) << reclog_joined();
    // The space in the search words is still written as %20 when it comes back in the query,
    // exactly as in the link.
    EXPECT_NE(read.find(".json&query=osc%20bank"), std::string::npos) << read;
    page.getParentDirectory().deleteRecursively();
}

} // namespace

namespace {

// A page box in a patcher taller than its window, which scrolls.
class GuiWebViewScrolled : public GuiWebViewBox {
protected:
    // Set in the constructor because the base SetUp builds the patcher's text from these members.
    // The second box, at 900 down, is what makes the canvas taller than the window and gives the
    // view something to scroll.
    GuiWebViewScrolled()
    {
        webRect_ = "20, 100, 300, 150";
        moreBoxes_ = ", {\"box\": {\"plixclass\": \"newobj\", \"id\": \"far\", \"text\": \"t b\", "
                     "\"patching_rect\": [20, 900, 40, 22]}}";
    }
};

// Scrolling the locked view moves the page with the canvas: the page's window is not left behind where the
// page was (it would hide the canvas there and show the page away from its box).
TEST_F(GuiWebViewScrolled, ThePageMovesWithTheScrolledCanvas)
{
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_FALSE(area.isEmpty()) << "the view holds no page";
    // The middle of the page's top edge, 3 pixels in, where the red link begins.
    const juce::Point<int> top = area.getPosition().translated(area.getWidth() / 2, 3);
    ASSERT_TRUE(H::waitFor([&] { return colourAt(top) == juce::Colour(0xffff0000); }, 10000))
        << "the page is not on the screen";
    const t_pt to = {0, 60};
    object_method(view_, gensym("scrollto"), &to, 0L);
    H::settle();
    const juce::Rectangle<int> moved = pageOnScreen();
    // Scrolling down by 60 must move the page up by 60 on the screen. This is only the component's
    // position; the pixel checks after it tell whether the drawn page followed.
    ASSERT_EQ(moved.getY(), area.getY() - 60) << "the canvas did not scroll";
    EXPECT_TRUE(H::waitFor([&] { return colourAt(moved.getPosition().translated(moved.getWidth() / 2, 3)) ==
                                        juce::Colour(0xffff0000); }))
        << "the page's top is not seen where its box went";
    // Where the page's blue lower part was and the canvas now is.
    const juce::Point<int> left(area.getCentreX(), area.getBottom() - 30);
    // The page's new bottom is 60 above the old one, so a point 30 above the old bottom now lies
    // 30 below the page.
    EXPECT_TRUE(H::waitFor([&] { return colourAt(left) != juce::Colour(0xff0000ff); }))
        << "the page is still seen below where its box went";
    H::saveImage(H::grabScreen(area.expanded(20, 80)), "jweb_scrolled");
}

// The box in a window with the application's menus and their keys.
class GuiWebViewFind : public GuiWebViewBox {
protected:
    // Adds the real menus to the base suite, because Ctrl-F reaches the find bar as a menu
    // command's key. The base part runs first, so the menus are built inside a live session.
    static void SetUpTestSuite()
    {
        GuiWebViewBox::SetUpTestSuite();
        // The interface text is the application's own, two levels above the fixtures folder.
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        // The defaults are put in first, so the two fill calls after it start from a known table
        // whatever ran before.
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();   // a command's key runs through the command interface, as in the application
        jmenu_fillseams();
        jm_setbar(jm_getbar());
    }
    // Menus go first and the table returns to its defaults; the base part, which deletes the
    // session, comes last.
    static void TearDownTestSuite()
    {
        jmenu_shutdown();
        jm_shutdown();
        g_jm_commandseams = g_jm_commandseams_defaults;
        GuiWebViewBox::TearDownTestSuite();
    }
    void SetUp() override
    {
        colours_ = std::make_unique<H::BarColours>(); // before the window, whose bar takes them when made
        GuiWebViewBox::SetUp();
    }
    void TearDown() override
    {
        // The window is gone before the colours it was made with are given back.
        GuiWebViewBox::TearDown();
        colours_.reset();
    }
    std::unique_ptr<H::BarColours> colours_;
};

// The view's find bar serves the page: Ctrl-F opens it above the page, which moves down under it (the page's
// window leaves the bar's field and buttons to be seen); the typed text is searched on the page at Return,
// which marks the match on the screen (the words are blue on blue until then); Escape closes it.
TEST_F(GuiWebViewFind, TheFindBarSearchesThePageForTheTypedText)
{
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    juce::Rectangle<int> area = pageOnScreen();
    ASSERT_FALSE(area.isEmpty()) << "the view holds no page";
    // The lower part of the page: the link holding the words.
    juce::Rectangle<int> words = area.withTrimmedTop(area.getHeight() * 6 / 10 + 2).reduced(2);
    // Counts the pixels that are not the link's blue. The words have the same colour as their
    // background, so the count is 0 until a search marks one. The lambda holds words by reference
    // and so follows the new rectangle assigned after the bar has pushed the page down.
    const auto marked = [&] {
        const juce::Image img = H::grabScreen(words);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += img.getPixelAt(x, y) != juce::Colour(0xff0000ff);
        return n;
    };
    ASSERT_TRUE(H::waitFor([&] { return colourAt(words.getCentre()) == juce::Colour(0xff0000ff); }, 10000))
        << "the page is not on the screen";
    ASSERT_EQ(marked(), 0) << "the words show before any search";
    PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)view_)->v_window);
    // A key goes to the active window, so the test waits for that before pressing Ctrl-F.
    ASSERT_TRUE(H::waitFor([&] { return w->isActiveWindow(); }));
    ASSERT_TRUE(H::pressKey("f", H::ctrl));
    H::settle();
    {
        juce::Component *c = nullptr;
        object_method(view_, gensym("getframecomponent_nosearch"), &c);
        auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(H::waitFor([&] { return frame->isFindVisible(); })) << "Ctrl-F opens the bar";
        FindComponent *bar = frame->getFindBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(H::waitFor([&] { return bar->getSearchField().getEditor().hasKeyboardFocus(true); }));
        // Once the bar has slid out, the page's window sits below it and the bar is seen as it paints.
        ASSERT_TRUE(H::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        struct Part {
            const char *what;
            juce::Component *c;
            int least; // colours it paints at least: a button's label is one
        } parts[] = {{"the bar", bar, 3},
                     {"its field", &bar->getSearchField(), 2},
                     {"Prev", &bar->getPrevButton(), 1},
                     {"Next", &bar->getNextButton(), 1}};
        // Each part is checked twice, since the faults differ: a part covered by the page's window
        // still paints its colours but is not seen on the screen.
        for (const Part &p : parts) {
            EXPECT_GE(H::coloursPainted(*p.c), p.least) << p.what << " paints nothing to be seen";
            EXPECT_TRUE(H::waitFor([&] { return H::shareShownOnScreen(*p.c) > 0.9; }))
                << p.what << " is not seen: " << H::shareShownOnScreen(*p.c);
        }
        H::saveImage(H::grabScreen(bar->getScreenBounds().expanded(0, 30)), "jweb_findbar");
        // The page has moved down, so its rectangle is fetched anew and the search area is worked
        // out again from it.
        area = pageOnScreen();
        ASSERT_EQ(area.getY(), bar->getScreenBounds().getBottom()) << "the page is not below the bar";
        EXPECT_TRUE(H::waitFor([&] { return colourAt(area.getPosition().translated(area.getWidth() / 2, 2)) ==
                                            juce::Colour(0xffff0000); }))
            << "the page's top is not seen right below the bar";
        words = area.withTrimmedTop(area.getHeight() * 6 / 10 + 2).reduced(2);
    }
    ASSERT_TRUE(H::typeText("word"));
    H::settle();
    // Looked at after the typed text has been handled, so a search started by typing would already
    // show.
    EXPECT_EQ(marked(), 0) << "typing alone searches nothing";
    ASSERT_TRUE(H::pressKey("Return"));
    // Any pixel that is no longer blue counts as a mark, so the test does not depend on the colour
    // of the highlighting.
    EXPECT_TRUE(H::waitFor([&] {
        sched_dequeue();
        return marked() > 0;
    }, 10000)) << "the search marked nothing";
    H::saveImage(H::grabScreen(area.expanded(40)), "jweb_find");
    ASSERT_TRUE(H::pressKey("Escape"));
    H::settle();
}

// A file dropped on the page by another program (its own connection to the display, as a file manager's)
// is loaded in the box.
TEST_F(GuiWebViewBox, AFileDroppedOnThePageByAnotherProgramIsLoaded)
{
    const std::string second = fileUrl("second.html");
    ASSERT_TRUE(waitLogged("w:url " + fileUrl("first.html"))) << reclog_joined();
    const juce::Rectangle<int> area = pageOnScreen();
    ASSERT_FALSE(area.isEmpty()) << "the view holds no page";
    // An eighth of the height above the bottom, inside the page, so the drop has to be taken by
    // the page's own window.
    const juce::Point<int> at(area.getCentreX(), area.getBottom() - area.getHeight() / 8);
    reclog_clear();
    // -1 while the other thread works, then 1 for a finished drop or 0 for a failed one.
    std::atomic<int> result{-1};
    std::string failure;
    // The dropping side runs on its own thread because it needs answers from the box's window
    // while it waits, and those are only given if the main thread goes on serving events below.
    std::thread other([&] {
        Display *d = XOpenDisplay(nullptr);
        if (!d) {
            failure = "no display";
        } else {
            {
                // The inner block ends the source's life before its display connection is closed.
                plix_gui_test::XdndSource source(d);
                const Window target = source.targetAt(at.x, at.y);
                if (target == 0)
                    failure = "no window under the point takes drops";
                else if (!source.drop(target, at.x, at.y, second + "\r\n"))
                    failure = "accepted " + std::to_string(source.accepted) + " finished " +
                              std::to_string(source.done);
            }
            XCloseDisplay(d);
        }
        // Set last, after failure has its final text. The main thread reads that text only after
        // the join, so the string needs no lock.
        result = failure.empty() ? 1 : 0;
    });
    const bool over = H::waitFor([&] {
        sched_dequeue();
        return result.load() >= 0;
    }, 60000);
    // Joined before the assertion: leaving the test with the thread still joinable would terminate
    // the program.
    other.join();
    ASSERT_TRUE(over);
    EXPECT_EQ(result.load(), 1) << failure;
    EXPECT_TRUE(waitLogged("w:url " + second)) << reclog_joined();
    EXPECT_TRUE(waitLogged("w:title Second page")) << reclog_joined();
}

} // namespace
