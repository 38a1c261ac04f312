// Window objects with real windows under a window manager: showing with the owner's content, title and size,
// activation reported to the owner and the application object, the window order, hiding, closing by the
// close button through the owner, the size limits holding while the user drags the frame's corner, and the
// window's rectangle being its content's, the menu bar above it.
// Runs under a virtual X display with a window manager, driven by real X input through the harness.
#include <functional>
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "jwind_testowner.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/window/jwind_seams.h"
#include "patcher/document/seams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace jwind_window_tests {
namespace {

namespace gh = plix_gui_harness;

using jwind_test::Owner;

class GuiJwindWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        jwind_initclass();
        jwind_test::owner_initclass();
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it)
                object_free(*it);
        made.clear();
        gh::settle();
    }
    Owner *owner(const char *title, double w = 420, double h = 310)
    {
        Owner *o = jwind_test::owner_new(0, 0, w, h);
        o->title = gensym(title);
        made.push_back(&o->ob);
        return o;
    }
    t_jwind *window(Owner *o)
    {
        t_jwind *w = jwind_new(&o->ob);
        made.push_back(&w->w_ob);
        return w;
    }
    static bool isActive(t_jwind *w)
    {
        auto *peer = jwind_getwindow(w)->getPeer();
        return peer && gh::activeWindow() == (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
    }
    static object *appActiveWindow()
    {
        object *app = csym_plix ? static_cast<object *>(csym_plix->s_thing) : nullptr;
        return app ? object_attr_getobj(app, csym_activewindow) : nullptr;
    }
    void show(t_jwind *w)
    {
        jwind_vis(w);
        ASSERT_TRUE(gh::waitUntilPlaced(*jwind_getwindow(w)));
        ASSERT_TRUE(gh::waitFor([w] { return isActive(w) && w->w_active == 1; }));
    }

    std::vector<object *> made;
    static gh::Session *session_;
};

gh::Session *GuiJwindWindow::session_ = nullptr;

// What the menus asked for, as the application object and the command interface would hear it.
void *s_refreshedFor = nullptr;       // the bar's window while "updatemenu" ran
std::vector<void *> s_commandWindows; // the window each chosen command was run for
struct t_barapp {
    object ob;
};
void *barapp_updatemenu(t_barapp *, void *)
{
    s_refreshedFor = jm_menuwindow();
    return nullptr;
}
long barapp_process(long, void *window)
{
    s_commandWindows.push_back(window);
    return 0;
}

// A menu bar lives inside its window, so its menus and shortcuts act for that window, whichever window the
// GUI library counts as active: the library can miss a focus change under load and then counts none.
TEST_F(GuiJwindWindow, AMenuBarsMenusActForItsOwnWindowNotTheActiveOne)
{
    static plixclass *appClass = [] {
        plixclass *c = class_new("jwindtest_barapp", nullptr, nullptr, (long)sizeof(t_barapp), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(barapp_updatemenu), "updatemenu", A_CANT, 0);
        class_register(csym_nobox, c);
        return c;
    }();
    object *app = static_cast<object *>(object_alloc(appClass));
    object *savedApp = csym_plix->s_thing;
    csym_plix->s_thing = app;
    const jm_commandseams savedSeams = g_jm_commandseams;
    t_jm *file = nullptr;
    // The application object and the seams are the process's: put back however the test ends, so that a
    // failed step here leaves no stand-in application for the tests after it.
    struct Restore {
        std::function<void()> fn;
        ~Restore() { fn(); }
    } restore{[&] {
        jm_shutdown();
        if (file)
            jm_delete(file);
        g_jm_commandseams = savedSeams;
        csym_plix->s_thing = savedApp;
        object_free(app);
    }};
    g_jm_commandseams.interface_process = barapp_process;
    g_jm_commandseams.interface_gettopwindow = []() -> void * { return jwind_getactive(); };
    s_refreshedFor = nullptr;
    s_commandWindows.clear();

    file = jm_new(0, "File");
    jm_appenditem(file, "Open");
    jm_setcmdid(file, 1, 41);
    jm_setshortcut(nullptr, 41, 1, 'o', 0, 0);
    jm_insertmenu(file, 0);
    jm_setbar(jm_getbar());

    Owner *oa = owner("Behind");
    Owner *ob = owner("Front");
    t_jwind *a = window(oa);
    t_jwind *b = window(ob);
    show(a);
    show(b);
    ASSERT_EQ(jwind_getactive(), b);

    // The behind window's bar opens its menu (from the keyboard: a click would first activate the window).
    auto *bar = dynamic_cast<PlixMenuBarComponent *>(jwind_getwindow(a)->getMenuBarComponent());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(s_refreshedFor, a) << "the menu was refreshed for another window than its bar's";
    EXPECT_EQ(jm_menuwindow(), nullptr) << "the bar's window outlives the refresh";
    juce::PopupMenu::dismissAllActiveMenus();
    gh::settle();
    auto *model = dynamic_cast<PlixMenuModel *>(bar->getModel());
    ASSERT_NE(model, nullptr);
    model->menuItemSelected(41, 0);
    ASSERT_EQ(s_commandWindows.size(), 1u);
    EXPECT_EQ(s_commandWindows[0], a) << "the choice ran for the active window, not the bar's";

    // A shortcut typed into the front window runs for the front window, the bar last used notwithstanding.
    // The dismissed menu may leave the keyboard elsewhere a moment on a loaded machine: the front window takes
    // it back before each press, and a press that ran nothing is made again.
    s_commandWindows.clear();
    for (int attempt = 0; attempt < 5 && s_commandWindows.empty(); ++attempt) {
        jwind_getwindow(b)->toFront(true);
        ASSERT_TRUE(gh::waitFor([&] { return jwind_getactive() == b; }));
        gh::settle();
        ASSERT_TRUE(gh::pressKey("o", gh::ctrl));
        gh::waitFor([] { return !s_commandWindows.empty(); }, 3000);
    }
    ASSERT_FALSE(s_commandWindows.empty()) << "the shortcut never ran";
    EXPECT_EQ(s_commandWindows[0], b);
}

TEST_F(GuiJwindWindow, ShownWindowHasTheOwnersTitleSizeAndContentAndIsActive)
{
    ASSERT_TRUE(gh::windowManagerRunning());
    Owner *o = owner("Alpha", 420, 310);
    t_jwind *w = window(o);
    auto *tw = jwind_getwindow(w);
    EXPECT_FALSE(tw->isVisible());
    show(w);
    EXPECT_TRUE(tw->isShowing());
    EXPECT_EQ(tw->getName(), "Alpha");
    EXPECT_EQ(tw->getWidth(), 420);
    EXPECT_EQ(tw->getHeight(), 310);
    ASSERT_EQ(tw->getContentComponent(), o->content);
    // The content sits below the in-window menu bar and fills the rest.
    EXPECT_EQ(o->content->getBounds(),
              juce::Rectangle<int>(0, tw->getMenuBarHeight(), 420, 310 - tw->getMenuBarHeight()));
    EXPECT_EQ(jwind_getactive(), w);
    EXPECT_EQ(*o->activations, std::vector<long>{-1});
    if (csym_plix->s_thing) {
        EXPECT_EQ(appActiveWindow(), &w->w_ob);
    }
    // The patcher finds the window's view through its seams.
    jwind_fillseams();
    EXPECT_EQ(g_jpatcher_seams.topwindow_activeview(), &o->ob);
    bool found = false;
    for (long i = 0; i < g_jpatcher_seams.window_count(); i++)
        found = found || g_jpatcher_seams.window_viewat(i) == &o->ob;
    EXPECT_TRUE(found);
    EXPECT_EQ(g_jpatcher_seams.window_viewat(g_jpatcher_seams.window_count()), nullptr);
    // A new title from the owner reaches the window.
    object_attr_setsym(&o->ob, csym_title, gensym("Beta"));
    EXPECT_EQ(tw->getName(), "Beta");
}

// The darkest pixel against the lightest in a band of rows of the window's picture.
int bandContrast(const juce::Image &img, int y0, int y1)
{
    float lo = 1.0f, hi = 0.0f;
    for (int y = y0; y < y1 && y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x) {
            const float b = img.getPixelAt(x, y).getPerceivedBrightness();
            lo = std::min(lo, b);
            hi = std::max(hi, b);
        }
    return (int)((hi - lo) * 255.0f);
}

TEST_F(GuiJwindWindow, TheMenuBarTakesRoomOnlyWhileAModelGivesItMenus)
{
    Owner *o = owner("Bar", 420, 310);
    t_jwind *w = window(o);
    show(w);
    auto *tw = jwind_getwindow(w);
    ASSERT_EQ(jm_getbar(), nullptr);
    t_jm *file = nullptr;
    struct Step {
        const char *name;
        bool installed;
    } steps[] = {{"jwind_bar_none", false}, {"jwind_bar_model", true}, {"jwind_bar_removed", false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.installed) {
            file = jm_new(0, "File");
            jm_appenditem(file, "Open");
            jm_insertmenu(file, 0);
            jm_setbar(jm_getbar());
        } else if (file) {
            jm_shutdown();
            jm_delete(file);
            file = nullptr;
        }
        gh::settle();
        const int barH = tw->getMenuBarHeight();
        // The content fills what the bar leaves; a bar without menus leaves everything.
        EXPECT_EQ(o->content->getBounds(), juce::Rectangle<int>(0, barH, 420, 310 - barH));
        const juce::Image img = gh::saveSnapshot(*tw, step.name);
        if (step.installed) {
            EXPECT_GE(barH, 20);
            EXPECT_GE(bandContrast(img, 0, barH), 60) << "the bar shows no menu title";
        } else {
            EXPECT_EQ(barH, 0);
            EXPECT_LT(bandContrast(img, 0, 30), 10) << "something is drawn above the content";
        }
    }
}

// The window's rectangle, as its owner hands it over and the window object reads and sets it, is what the
// content fills: the in-window menu bar goes above it, so a rectangle read back is the one given, and the
// content lands on the screen there.
TEST_F(GuiJwindWindow, TheRectangleIsTheContentsWithTheMenuBarAbove)
{
    t_jm *file = jm_new(0, "File");
    jm_appenditem(file, "Open");
    jm_insertmenu(file, 0);
    jm_setbar(jm_getbar());

    Owner *o = jwind_test::owner_new(200, 150, 420, 310);
    made.push_back(&o->ob);
    o->title = gensym("Placed");
    t_jwind *w = window(o);
    auto *tw = jwind_getwindow(w);
    const int barH = tw->getMenuBarHeight();
    EXPECT_GE(barH, 20) << "the bar takes no room with menus installed";
    EXPECT_EQ(tw->getBounds(), juce::Rectangle<int>(200, 150 - barH, 420, 310 + barH));

    struct Step {
        const char *name;
        juce::Rectangle<int> set;   // empty: as the owner placed it
        juce::Rectangle<int> want;
    } steps[] = {
        {"made", {}, {200, 150, 420, 310}},
        {"setrect", {230, 180, 400, 260}, {230, 180, 400, 260}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.set.isEmpty()) {
            double r[4] = {(double)step.set.getX(), (double)step.set.getY(), (double)step.set.getWidth(),
                           (double)step.set.getHeight()};
            ASSERT_EQ(object_method(w, csym_setrect, r), (void *)-1);
        }
        double r[4] = {0, 0, 0, 0};
        ASSERT_EQ(object_method(w, csym_getrect, r), (void *)-1);
        EXPECT_EQ(juce::Rectangle<int>((int)r[0], (int)r[1], (int)r[2], (int)r[3]), step.want);
        double size[2] = {0, 0};
        EXPECT_EQ(object_attr_getdouble_array(w, csym_size, 2, size), 2);
        EXPECT_EQ(size[0], step.want.getWidth());
        EXPECT_EQ(size[1], step.want.getHeight());
    }
    // Shown, the content is on the screen where the rectangle says.
    show(w);
    ASSERT_EQ(tw->getContentComponent(), o->content);
    EXPECT_TRUE(gh::waitFor([&] { return o->content->getScreenBounds() == juce::Rectangle<int>(230, 180, 400, 260); }))
        << "the content is at " << o->content->getScreenBounds().toString();
    // A size keeps the place and sizes the content.
    object_attr_setdouble_array(w, csym_size, 2, std::vector<double>{380, 240}.data());
    EXPECT_EQ(o->content->getBounds().getHeight(), 240);
    EXPECT_EQ(o->content->getBounds().getWidth(), 380);

    jm_shutdown();
    jm_delete(file);
}

TEST_F(GuiJwindWindow, ActivationMovesBetweenWindowsAndHidingClearsIt)
{
    Owner *oa = owner("First");
    Owner *ob = owner("Second");
    t_jwind *a = window(oa);
    t_jwind *b = window(ob);
    show(a);
    show(b);
    EXPECT_EQ(jwind_getactive(), b);
    ASSERT_TRUE(gh::waitFor([a] { return a->w_active == 0; }));
    EXPECT_EQ(oa->activations->back(), 0);
    EXPECT_EQ(jwind_gettopwindow(), b);
    EXPECT_EQ(jwind_getnext(b), a);
    EXPECT_EQ(jwind_getprev(a), b);
    EXPECT_EQ(jwind_getprev(b), a); // past the front-most the walk wraps to the bottom-most

    // Clicking the other window's content activates it.
    ASSERT_TRUE(gh::moveAndWait(*jwind_getwindow(b), {700, 550}));
    gh::click(gh::centreOf(*oa->content));
    ASSERT_TRUE(gh::waitFor([a] { return isActive(a) && a->w_active == 1; }));
    EXPECT_EQ(jwind_gettopwindow(), a);
    if (csym_plix->s_thing) {
        EXPECT_EQ(appActiveWindow(), &a->w_ob);
    }

    jwind_invis(a, 0);
    EXPECT_FALSE(jwind_getwindow(a)->isVisible());
    EXPECT_EQ(jwind_getwindow(a)->getContentComponent(), nullptr);
    if (csym_plix->s_thing) {
        EXPECT_NE(appActiveWindow(), &a->w_ob);
    }
    EXPECT_EQ(jwind_getnext(b), nullptr); // a hidden window is out of the order
}

TEST_F(GuiJwindWindow, NextWindowOnTheOnlyWindowBringsItBack)
{
    Owner *o = owner("Only");
    t_jwind *w = window(o);
    show(w);
    object_method(w, gensym("nextwindow"), gensym("nextwindow"), (void *)0, (void *)nullptr);
    gh::windowManagerSync();
    EXPECT_EQ(jwind_gettopwindow(), w);
    EXPECT_TRUE(jwind_getwindow(w)->isShowing());
}

TEST_F(GuiJwindWindow, SizeLimitsHoldWhileTheCornerIsDragged)
{
    Owner *o = owner("Limits", 500, 400);
    t_jwind *w = window(o);
    show(w);
    atom args[3];
    atom_setsym(args, gensym("constrain"));
    atom_setlong(args + 1, 300);
    atom_setlong(args + 2, 250);
    object_method(w, csym_window, csym_window, (void *)(t_ptr_int)3, args);
    ASSERT_TRUE(gh::windowManagerSync());
    ASSERT_TRUE(gh::waitUntilPlaced(*jwind_getwindow(w)));
    auto *tw = jwind_getwindow(w);
    const auto extents = gh::windowProperty(*tw, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    ASSERT_EQ(extents.size(), 4u);
    const auto screen = tw->getScreenBounds();
    const juce::Point<int> corner(screen.getRight() + (int)extents[1] - 2, screen.getBottom() + (int)extents[3] - 2);
    ASSERT_TRUE(gh::dragWithWindowManager(corner, corner - juce::Point<int>(400, 350), 10));
    // What the drag met, for a failure to show: the window and its frame before and after, and the corner.
    const auto describe = [&] {
        const auto now = gh::windowProperty(*tw, "_NET_FRAME_EXTENTS");
        juce::String text;
        text << "window before " << screen.toString() << ", now " << tw->getScreenBounds().toString()
             << "; extents before";
        for (long e : extents)
            text << " " << (int)e;
        text << ", now";
        for (long e : now)
            text << " " << (int)e;
        text << "; corner pressed " << corner.toString();
        return text.toStdString();
    };
    ASSERT_TRUE(gh::waitFor([tw] { return tw->getWidth() < 500 && tw->getHeight() < 400; }))
        << "it did not shrink: " << describe();
    ASSERT_TRUE(gh::waitUntilPlaced(*tw));
    // The limits are of the whole window, its native frame included.
    EXPECT_GE(tw->getWidth() + (int)(extents[0] + extents[1]), 300);
    EXPECT_GE(tw->getHeight() + (int)(extents[2] + extents[3]), 250);
}

// New limits reach the window manager as hints alone: the window asks for no move or resize with them. The
// bounds such a request carried were the library's last reading of the server, a passing one while the manager
// framed a new window, and the request made it the window's place and size for good (a document window came up
// at the frame's corner, or at its first cascade place and size, over the window the user worked in).
TEST_F(GuiJwindWindow, NewSizeLimitsAreWrittenAsHintsWithoutMovingTheWindow)
{
    Owner *o = owner("Hints", 500, 400);
    t_jwind *w = window(o);
    show(w);
    auto *tw = jwind_getwindow(w);
    ASSERT_TRUE(gh::windowManagerSync());
    ASSERT_TRUE(gh::waitUntilPlaced(*tw));
    const auto before = tw->getBounds();

    struct Changes : juce::ComponentListener {
        std::vector<juce::Rectangle<int>> seen;
        void componentMovedOrResized(juce::Component &c, bool, bool) override { seen.push_back(c.getBounds()); }
    } changes;
    tw->addComponentListener(&changes);
    atom args[3];
    atom_setsym(args, gensym("constrain"));
    atom_setlong(args + 1, 321);
    atom_setlong(args + 2, 263);
    object_method(w, csym_window, csym_window, (void *)(t_ptr_int)3, args);
    tw->removeComponentListener(&changes);

    juce::String moves;
    for (const auto &r : changes.seen)
        moves << " " << r.toString();
    EXPECT_TRUE(changes.seen.empty()) << "the window was moved or resized with its limits:" << moves;
    // WM_NORMAL_HINTS: flags, x, y, width, height, minimum width and height, ...; the limits are of the whole
    // window, its native frame included (_NET_FRAME_EXTENTS: left, right, top, bottom).
    const auto extents = gh::windowProperty(*tw, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    const long wantWidth = 321 - (extents[0] + extents[1]), wantHeight = 263 - (extents[2] + extents[3]);
    std::vector<long> hints;
    EXPECT_TRUE(gh::waitFor([&] {
        hints = gh::windowProperty(*tw, "WM_NORMAL_HINTS");
        return hints.size() > 6 && (hints[0] & (1L << 4)) != 0 && hints[5] == wantWidth && hints[6] == wantHeight;
    })) << "the hints never took the limits: minimum " << (hints.size() > 6 ? hints[5] : -1) << " by "
        << (hints.size() > 6 ? hints[6] : -1) << ", not " << wantWidth << " by " << wantHeight;
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_EQ(tw->getBounds(), before);
}

TEST_F(GuiJwindWindow, CloseButtonClosesThroughTheOwnerWhichFreesTheWindow)
{
    Owner *o = owner("Closing");
    t_jwind *w = window(o);
    show(w);
    o->freeWindowOnClose = w;
    made.erase(std::find(made.begin(), made.end(), &w->w_ob));
    jwind_getwindow(w)->closeButtonPressed();
    gh::settle();
    EXPECT_EQ(o->closes, 1);
    EXPECT_EQ(jwind_getactive(), nullptr);
    if (csym_plix->s_thing) {
        EXPECT_EQ(appActiveWindow(), nullptr);
    }
}

TEST_F(GuiJwindWindow, OwnerGoneWhileShownLeavesAWindowThatAsksNothing)
{
    Owner *o = owner("Orphan");
    t_jwind *w = window(o);
    show(w);
    auto *tw = jwind_getwindow(w);
    // The owner deletes its content with itself; the window neither deletes it again nor reaches the owner.
    object_free(&o->ob);
    made.erase(std::find(made.begin(), made.end(), &o->ob));
    EXPECT_EQ(w->w_owner, nullptr);
    EXPECT_EQ(tw->getContentComponent(), nullptr);
    tw->setSize(300, 200);
    tw->updateComponent();
    tw->updateTitle();
    gh::saveSnapshot(*tw, "jwind_orphan");
    jwind_invis(w, 0);
    jwind_vis(w); // without an owner: stays hidden
    EXPECT_FALSE(tw->isVisible());
}

} // namespace
} // namespace jwind_window_tests
