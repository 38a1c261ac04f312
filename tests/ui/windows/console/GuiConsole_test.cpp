// The console window and the console sidebar pane under a window manager, driven by real input: Ctrl+M opens
// the console, which shows what a patcher's print boxes post with their names; typing in its search bar
// filters the rows; a right-click on a row and "Delete All Output By This Object" removes that object's rows;
// Save As writes the shown rows as text; a patcher window's sidebar console, given a search row for "this
// patcher", shows only that patcher's rows and follows the patcher; the pointer over one of its rows tints the
// poster's box in the window. A clear, a freed poster or a closed
// console while a row's menu is up leaves the menu acting on nothing that went (the sanitized trees run it). A
// burst with the pointer resting on the list: while its rows are measured the row under the pointer stays, and
// the last line shows.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"

#include "console/PlixWindowEventViewerModel.h"
#include "console/plixwindow.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/console_ui_helper.h"
#include "ui/windows/console/plixviewerbox.h"
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/console/searchrow.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace guiconsole_tests {
namespace {

namespace gh = plix_gui_harness;
using namespace console_ui;
using strings = std::vector<std::string>;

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

/* Runs fn once a modal loop (a menu or a dialog the next input opens) is running, inside it: the input's own
   dispatch comes first, so fn waits for the loop by timer. The answer says what became of it: 0 waiting, 1 run;
   the caller sets -1 to give up waiting. A failed fn cancels every modal window, so that the test fails instead
   of waiting in the loop for ever. */
std::shared_ptr<int> whenModalUp(std::function<void()> fn)
{
    auto state = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself until it is done; the hold is let go from outside the step, once it ran.
    auto release = [step] { juce::MessageManager::callAsync([step] { *step = nullptr; }); };
    *step = [fn = std::move(fn), state, step, release]() {
        if (*state != 0) {
            release();
            return;
        }
        if (juce::Component::getNumCurrentlyModalComponents() == 0) {
            juce::Timer::callAfterDelay(10, [step] { (*step)(); });
            return;
        }
        *state = 1;
        fn();
        if (::testing::Test::HasFailure())
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        release();
    };
    juce::Timer::callAfterDelay(10, [step] { (*step)(); });
    return state;
}

/* Waits for what whenModalUp was asked to do to have run; gives it up when it did not come. */
bool ranWhenUp(const std::shared_ptr<int> &state)
{
    const bool ran = gh::waitFor([&] { return *state == 1; }, 10000);
    if (!ran)
        *state = -1;
    return ran;
}

template <typename T> T *findIn(juce::Component *c)
{
    if (!c)
        return nullptr;
    if (auto *t = dynamic_cast<T *>(c))
        return t;
    for (auto *ch : c->getChildren())
        if (auto *t = findIn<T>(ch))
            return t;
    return nullptr;
}

PatcherFrameComponent *frameOf(object *v)
{
    juce::Component *c = nullptr;
    object_method(v, gensym("getframecomponent_nosearch"), &c);
    return dynamic_cast<PatcherFrameComponent *>(c);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GuiConsole : public ::testing::Test {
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
        short icons = 0;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons, file), 0);
        path_addsearchpath(icons, 0);
        icons_ = icons;
    }
    static void TearDownTestSuite()
    {
        plixwindowcontroller_shutdown();
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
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
        ensure_externals();
        patcherview_initclass();
        drawercontroller_fillseams();
        console = fresh_console();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        plixwindowcontroller_shutdown();
        for (t_jpatcher *p : opened)
            object_free(p);
        opened.clear();
        gh::settle();
        fresh_console();
    }
    /* A patcher window with the editing toolbar and a print box for each name, placed and active. */
    t_patcherview *openWindow(const char *name, int x, const strings &prints)
    {
        std::string boxes;
        int y = 20;
        for (const std::string &p : prints) {
            boxes += (boxes.empty() ? "" : ", ") + std::string(R"({"box": {"id": "obj-)") + std::to_string(y) +
                     R"(", "plixclass": "newobj", "text": "print )" + p + R"(", "patching_rect": [20, )" +
                     std::to_string(y) + ", 90, 22]}}";
            y += 40;
        }
        const std::string text = R"({"patcher": {"rect": [)" + std::to_string(x) +
                                 R"(, 120, 520, 380], "toolbarvisible": 1, "toolbarid": "patchereditor", "boxes": [)" +
                                 boxes + "]}}";
        const std::string file = std::string(name) + ".plixpat";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer(file.c_str(), 0, text.c_str(), (long)text.size(), 0, nullptr);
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
    /* The print object of a name in a patcher shown by the view. */
    static object *printIn(t_patcherview *v, const char *name) { return print_of(v->v_patcher, name); }
    /* The print posts its message, as a message box's click would make it. */
    static void say(object *print, const char *word) { object_method_typed(print, gensym(word), 0, nullptr, nullptr); }
    /* Opens the standalone console with Ctrl+M and waits for its list to show. */
    EventViewerComponent *openConsoleByShortcut()
    {
        EXPECT_TRUE(gh::pressKey("m", gh::ctrl));
        t_plixwindowcontroller *s = nullptr;
        EventViewerComponent *c = nullptr;
        EXPECT_TRUE(gh::waitFor([&] {
            s = plixwindowcontroller_standalone();
            c = s && s->c_viewerbox ? plixviewerbox_getcomponent(s->c_viewerbox) : nullptr;
            return c && c->isShowing() && c->getWidth() > 100;
        })) << "Ctrl+M shows the console window";
        if (c) {
            EXPECT_TRUE(gh::waitUntilPlaced(*c->getTopLevelComponent()));
        }
        return c;
    }
    static strings shown(object *viewerbox) { return shown_texts(viewerbox); }
    /* The screen point of a row of the list, a little into its text. */
    static juce::Point<int> rowPoint(EventViewerComponent &c, int row)
    {
        const auto r = c.getList().getRowPosition(row, true);
        return c.getList().localPointToGlobal(juce::Point<int>(r.getX() + 60, r.getCentreY()));
    }
    /* Right-clicks the row and chooses the context menu's item by the keyboard, running during the menu. */
    void chooseFromRowMenu(EventViewerComponent &c, int row, int item, std::function<void()> whileUp = {})
    {
        auto up = whenModalUp([item, whileUp] {
            gh::settle();
            if (whileUp) {
                whileUp();
                // What went may have had the keyboard: the keys below reach the menu only through a window of
                // ours, so they wait for the window manager to hand the focus to one.
                ASSERT_TRUE(gh::waitFor([] {
                    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); i++)
                        if (juce::ComponentPeer::getPeer(i)->isFocused())
                            return true;
                    return false;
                })) << "no window of the application has the keyboard after the change made while the menu was up";
            }
            for (int i = 0; i < item; i++)
                ASSERT_TRUE(gh::pressKey("Down"));
            ASSERT_TRUE(gh::pressKey("Return"));
            ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
        });
        gh::click(rowPoint(c, row), 3);
        ASSERT_TRUE(ranWhenUp(up)) << "the row's menu came up";
        ASSERT_TRUE(gh::settle());
    }

    t_plixwindow *console = nullptr;
    std::vector<t_jpatcher *> opened;
    static gh::Session *session_;
    static short icons_;
};
gh::Session *GuiConsole::session_ = nullptr;
short GuiConsole::icons_ = 0;

TEST_F(GuiConsole, TheShortcutOpensTheConsoleWhichShowsSearchesDeletesAndSavesWhatAPatcherPosts)
{
    t_patcherview *v = openWindow("posting", 80, {"alpha", "beta"});
    ASSERT_NE(v, nullptr);
    EventViewerComponent *list = openConsoleByShortcut();
    ASSERT_NE(list, nullptr);
    t_plixwindowcontroller *s = plixwindowcontroller_standalone();
    EXPECT_EQ(postrow_getstdoutmirror(), 0) << "with a console shown, lines stay off standard output";
    object *alpha = printIn(v, "alpha"), *beta = printIn(v, "beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    say(alpha, "apple");
    say(beta, "banana");
    say(alpha, "apricot");
    ASSERT_TRUE(gh::waitFor([&] { return shown(s->c_viewerbox) == strings{"apple", "banana", "apricot"}; }))
        << "the posted rows reach the console";
    ASSERT_TRUE(gh::waitFor([&] { return list->getList().getNumRows() == 3; }));
    ASSERT_TRUE(gh::settle());
    // The rows on the screen: dark text on the first row's line, once the window has painted it.
    const juce::Rectangle<int> first = list->getList().getRowPosition(0, true) + list->getList().getScreenPosition();
    auto darkPixels = [&] {
        const juce::Image shot = gh::grabScreen(first);
        int dark = 0;
        for (int x = 0; shot.isValid() && x < shot.getWidth(); x++)
            for (int y = 0; y < shot.getHeight(); y++)
                dark += shot.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
        return dark;
    };
    EXPECT_TRUE(gh::waitFor([&] { return darkPixels() > 20; })) << "the row's text shows";
    gh::saveImage(gh::grabScreen(list->getScreenBounds()), "console_window_rows");

    // New output and a new error mark the patcher window's console button; the console coming to the front
    // takes the mark of new output away.
    auto *pw = jwind_getwindow((t_jwind *)v->v_window);
    gh::click(pw->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([pw] { return pw->isActiveWindow(); }));
    say(beta, "bark");
    ASSERT_TRUE(gh::waitFor([&] { return v->v_consolenews == 1; })) << "new output is marked";
    EXPECT_EQ(v->v_consolenewserror, 0);
    object_error(alpha, "an alarm");
    ASSERT_TRUE(gh::waitFor([&] { return v->v_consolenewserror == 1; })) << "a new error is marked, after output";
    gh::click(gh::centreOf(*list));
    ASSERT_TRUE(gh::waitFor([&] { return v->v_consolenews == 0; })) << "the console at the front: the output is seen";
    plixwindow_delete(console, 0, nullptr);
    std::vector<postrow *> extra;
    for (long i = 3; i < plixwindow_getcount(console); i++)
        extra.push_back(plixwindow_getrow(console, i));
    plixwindow_delete(console, (long)extra.size(), extra.data());
    ASSERT_TRUE(gh::waitFor([&] { return shown(s->c_viewerbox).size() == 3; }));

    // Typing in the search bar filters as it goes.
    auto *bar = findIn<ToolbarSearchBarComponent>(list->getTopLevelComponent());
    ASSERT_NE(bar, nullptr) << "the console's toolbar has its search bar";
    ASSERT_TRUE(gh::waitFor([&] { return bar->isShowing(); }));
    gh::click(gh::centreOf(bar->getField().getEditor()));
    ASSERT_TRUE(gh::waitFor([&] { return bar->getField().getEditor().hasKeyboardFocus(false); }));
    ASSERT_TRUE(gh::typeText("ap"));
    ASSERT_TRUE(gh::waitFor([&] { return shown(s->c_viewerbox) == strings{"apple", "apricot"}; }))
        << "typing filters the rows";
    ASSERT_TRUE(gh::pressKey("BackSpace"));
    ASSERT_TRUE(gh::pressKey("BackSpace"));
    ASSERT_TRUE(gh::waitFor([&] { return shown(s->c_viewerbox).size() == 3; }));

    // The row menu deletes every row of beta's.
    ASSERT_TRUE(gh::waitFor([&] { return list->getList().getNumRows() == 3; }));
    chooseFromRowMenu(*list, 1, 5);
    ASSERT_TRUE(gh::waitFor([&] { return shown(s->c_viewerbox) == strings{"apple", "apricot"}; }))
        << "\"Delete All Output By This Object\" took beta's row";
    EXPECT_EQ(plixwindow_getcount(console), 2);

    // Save As writes the rows shown as text.
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("plixconsole" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(out);
    const juce::String typed = juce::String(out.string());
    auto dialog = whenModalUp([typed] {
        juce::FileChooserDialogBox *box = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (box = gh::findShown<juce::FileChooserDialogBox>()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
        ASSERT_TRUE(gh::waitUntilPlaced(*box));
        auto *field = gh::editableTextIn(*box);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return field->hasKeyboardFocus(false); }));
        gh::pressKey("a", gh::ctrl);
        ASSERT_TRUE(gh::typeText(typed));
        ASSERT_TRUE(gh::pressKey("Return"));
        if (juce::Component::getNumCurrentlyModalComponents() > 0)
            gh::pressKey("Return");
        ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
    });
    gh::click(gh::centreOf(*list));
    ASSERT_TRUE(gh::pressKey("s", gh::ctrl | gh::shift));
    ASSERT_TRUE(ranWhenUp(dialog)) << "Save As showed its dialog";
    ASSERT_TRUE(gh::waitFor([&] { return std::filesystem::exists(out); })) << "Save As wrote the file";
    EXPECT_EQ(readFile(out.string()), "alpha: apple\nalpha: apricot\n");
    std::filesystem::remove(out);
}

TEST_F(GuiConsole, TheSidebarShowsOnlyThisPatchersRowsAndFollowsThePatcher)
{
    t_patcherview *a = openWindow("first", 60, {"one"});
    ASSERT_NE(a, nullptr);
    t_patcherview *b = openWindow("second", 620, {"two"});
    ASSERT_NE(b, nullptr);
    say(printIn(a, "one"), "from_first");
    say(printIn(b, "two"), "from_second");
    // Back to the first window; its toolbar's console button opens the sidebar's console.
    auto *wa = jwind_getwindow((t_jwind *)a->v_window);
    gh::click(wa->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([wa] { return wa->isActiveWindow(); }));
    PatcherFrameComponent *frame = frameOf((object *)a);
    ASSERT_NE(frame, nullptr);
    juce::Component *button = frame->getToolbarItemForCommand("openplixwindowsidebar");
    ASSERT_NE(button, nullptr) << "the patcher window's toolbar has its console button";
    ASSERT_TRUE(gh::waitFor([&] { return button->isShowing() && button->isEnabled(); }));
    gh::click(gh::centreOf(*button));
    ASSERT_TRUE(gh::waitFor([&] { return frame->isDrawerOpen(); })) << "the sidebar opens";
    t_plixwindowcontroller *pane = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        object *view = nullptr;
        view = (object *)object_method(a, gensym("keepopenplixsidebar"));
        pane = view ? plixwindowcontroller_cast(object_attr_getobj(view, gensym("owner"))) : nullptr;
        return pane && pane->c_rootpatcherview == (object *)a && plixviewerbox_getcomponent(pane->c_viewerbox) &&
               plixviewerbox_getcomponent(pane->c_viewerbox)->isShowing();
    })) << "the pane's console is told the window it is in";
    ASSERT_TRUE(gh::waitFor([&] { return shown(pane->c_viewerbox) == strings{"from_first", "from_second"}; }));
    ASSERT_TRUE(gh::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    // A search row, by its toolbar button; its criterion Patcher and its value "(this patcher)" by their menus.
    PatcherFrameComponent *paneFrame = frameOf(pane->c_windowview);
    ASSERT_NE(paneFrame, nullptr);
    juce::Component *add = paneFrame->getToolbarItemForCommand("addsearchrow");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return add->isShowing(); }));
    gh::click(gh::centreOf(*add));
    ASSERT_TRUE(gh::waitFor([&] { return pane->c_rows->size() == 1; })) << "a row was added";
    t_searchrow *row = pane->c_rows->front();
    ASSERT_TRUE(gh::settle());
    auto clickBox = [&](object *box, int item) {
        PatcherComponent *canvas = patcherview_getcanvas((t_patcherview *)pane->c_windowview);
        ASSERT_NE(canvas, nullptr);
        auto *bc = dynamic_cast<juce::Component *>(canvas->boxComponentFromBox((t_jbox *)box));
        ASSERT_NE(bc, nullptr);
        auto up = whenModalUp([item] {
            gh::settle();
            for (int i = 0; i < item; i++)
                ASSERT_TRUE(gh::pressKey("Down"));
            ASSERT_TRUE(gh::pressKey("Return"));
            ASSERT_TRUE(gh::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
        });
        gh::click(gh::centreOf(*bc));
        ASSERT_TRUE(ranWhenUp(up)) << "the box's menu came up";
        ASSERT_TRUE(gh::settle());
    };
    clickBox(row->r_criterionbutton, 2);
    ASSERT_EQ(row->r_criterion, SEARCHROW_PATCHER) << "the criterion menu chose Patcher";
    clickBox(row->r_valuebutton, 2);
    EXPECT_EQ(row->r_thispatcher, 1) << "the value menu's \"(this patcher)\"";
    ASSERT_TRUE(gh::waitFor([&] { return shown(pane->c_viewerbox) == strings{"from_first"}; }))
        << "only this patcher's rows";
    const juce::Image picture = gh::grabScreen(frame->getScreenBounds());
    gh::saveImage(picture, "console_sidebar_this_patcher");

    // The pointer over the row tints its poster's box in the window's patcher.
    PatcherComponent *canvas = patcherview_getcanvas(a);
    ASSERT_NE(canvas, nullptr);
    juce::Component *poster = nullptr;
    for (t_jbox *bx = (t_jbox *)jpatcher_get_firstobject(a->v_patcher); bx && !poster; bx = jbox_get_nextobject(bx))
        if (jbox_get_object((object *)bx) == printIn(a, "one"))
            poster = dynamic_cast<juce::Component *>(canvas->boxComponentFromBox(bx));
    ASSERT_NE(poster, nullptr);
    const juce::Rectangle<int> around = poster->getScreenBounds().expanded(6);
    const juce::Image plain = gh::grabScreen(around);
    auto changedPixels = [&] {
        const juce::Image now = gh::grabScreen(around);
        int changed = 0;
        for (int x = 0; now.isValid() && plain.isValid() && x < now.getWidth() && x < plain.getWidth(); x++)
            for (int y = 0; y < now.getHeight() && y < plain.getHeight(); y++) {
                const juce::Colour p = plain.getPixelAt(x, y), q = now.getPixelAt(x, y);
                if (std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                        std::abs(p.getBlue() - q.getBlue()) > 40)
                    changed++;
            }
        return changed;
    };
    EventViewerComponent *paneList = plixviewerbox_getcomponent(pane->c_viewerbox);
    ASSERT_NE(paneList, nullptr);
    gh::moveTo(rowPoint(*paneList, 0));
    EXPECT_TRUE(gh::waitFor([&] { return changedPixels() > 50; })) << "the row's poster's box is tinted";
    gh::saveImage(gh::grabScreen(around), "console_sidebar_hover_tint");
    // The row follows the patcher that becomes active in the sidebar's window.
    plixwindowcontroller_updateactivepatcher(pane, (object *)b->v_patcher);
    EXPECT_EQ(shown(pane->c_viewerbox), strings{"from_second"});
}

TEST_F(GuiConsole, AMenuUpWhileItsRowsItsPosterOrItsConsoleGoActsOnNothingThatWent)
{
    const long mirror = postrow_getstdoutmirror();
    postrow_setstdoutmirror(1);
    t_patcherview *v = openWindow("menu", 80, {"gone"});
    ASSERT_NE(v, nullptr);
    EventViewerComponent *list = openConsoleByShortcut();
    ASSERT_NE(list, nullptr);
    t_plixwindowcontroller *s = plixwindowcontroller_standalone();
    say(printIn(v, "gone"), "first");
    say(printIn(v, "gone"), "second");
    ASSERT_TRUE(gh::waitFor([&] { return list->getList().getNumRows() == 2; }));
    // The console is cleared and the poster's patcher freed while the menu is up: "Delete" then deletes nothing.
    chooseFromRowMenu(*list, 0, 5, [&] {
        plixwindow_clear(console);
        object_free(v->v_patcher);
        opened.clear();
    });
    EXPECT_EQ(plixwindow_getcount(console), 0);
    ASSERT_NE(plixwindowcontroller_standalone(), nullptr);
    t_patcherview *w = openWindow("menu2", 80, {"stays"});
    ASSERT_NE(w, nullptr);
    say(printIn(w, "stays"), "third");
    ASSERT_TRUE(gh::waitFor([&] { return s->c_viewerbox && shown(s->c_viewerbox) == strings{"third"}; }));
    // The console window closes while its row's menu is up: the box and its rows go, the menu does nothing.
    list = plixviewerbox_getcomponent(s->c_viewerbox);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return list->getList().getNumRows() == 1; }));
    chooseFromRowMenu(*list, 0, 5, [&] { object_method(s->c_patcher, gensym("wclose")); });
    EXPECT_TRUE(gh::waitFor([] { return plixwindowcontroller_standalone() == nullptr; })) << "the console closed";
    EXPECT_EQ(plixwindow_getcount(console), 1) << "the closed console's menu deleted nothing";
    EXPECT_EQ(postrow_getstdoutmirror(), 1) << "no console view: lines go to standard output again";
    postrow_setstdoutmirror(mirror);
}

/* A row's text: its number, then words enough for one to four lines at the console window's width. */
std::string long_row_text(int i)
{
    std::string s = "row " + std::to_string(i) + ":";
    for (int w = 0; w < (i * 7) % 45; w++)
        s += " word" + std::to_string((i + w) % 31);
    return s;
}

// A burst into the console window with the pointer resting on its list: once the last rows came, the list
// shows its end while the other rows are measured a few an idle turn, and the row under the pointer stays the
// same row through every turn; the last line shows on the screen. A sampler queued between the idle turns
// reads the list as the turns go.
TEST_F(GuiConsole, WhileABurstsRowsAreMeasuredTheRowUnderThePointerStaysAndTheLastLineShows)
{
    t_patcherview *v = openWindow("burst", 80, {"alpha"});
    ASSERT_NE(v, nullptr);
    EventViewerComponent *list = openConsoleByShortcut();
    ASSERT_NE(list, nullptr);
    t_plixwindowcontroller *s = plixwindowcontroller_standalone();
    ASSERT_NE(s, nullptr);
    PlixWindowEventViewerModel *m = plixviewerbox_getmodel(s->c_viewerbox);
    ASSERT_NE(m, nullptr);
    object *alpha = printIn(v, "alpha");
    ASSERT_NE(alpha, nullptr);
    IrregularListBox &l = list->getList();
    juce::Viewport &vp = *l.getViewport();
    const int visible = vp.getMaximumVisibleHeight();
    const juce::Point<int> at = l.localPointToGlobal(juce::Point<int>(60, visible * 3 / 4));
    gh::moveTo(at);

    struct Sample {
        int rows, unsettled, underPointer, hover, y, content;
    };
    // The sampler queues itself again until the burst came and every row is measured (the message loop runs a
    // queue until it is empty, so it must end by itself), at most a bounded number of times.
    const int burst = 3000;
    auto samples = std::make_shared<std::vector<Sample>>();
    auto step = std::make_shared<std::function<void()>>();
    *step = [=, &l, &vp] {
        const juce::Point<int> p = l.getLocalPoint(nullptr, at);
        samples->push_back({l.getNumRows(), m->getFirstUnsettledRow(), l.getRowContainingPosition(p.x, p.y),
                            list->getHoverRow(), vp.getViewPositionY(), l.getContentHeight()});
        const bool done = (samples->back().rows == burst && samples->back().unsettled < 0) || samples->size() > 100000;
        juce::MessageManager::callAsync([step, done] {
            if (done)
                *step = nullptr;
            else
                (*step)();
        });
    };
    juce::MessageManager::callAsync([step] { (*step)(); });
    for (int i = 0; i < burst; i++)
        object_post(alpha, "%s", long_row_text(i).c_str());
    const bool settled = gh::waitFor([&] { return l.getNumRows() == burst && m->getFirstUnsettledRow() < 0; }, 60000);
    ASSERT_TRUE(settled) << "the burst came and every row was measured";
    ASSERT_TRUE(gh::waitFor([&] { return *step == nullptr; })) << "the sampler ended";
    ASSERT_LE(samples->size(), 100000u) << "the sampler ended with the measuring";
    ASSERT_TRUE(gh::settle());

    const juce::Point<int> p = l.getLocalPoint(nullptr, at);
    const int row = l.getRowContainingPosition(p.x, p.y);
    ASSERT_GE(row, 0) << "the pointer rests on a row";
    int measuring = 0;
    for (const Sample &x : *samples) {
        if (x.rows != burst)
            continue;   // the burst still coming: the list follows its end, under the pointer too
        measuring += x.unsettled >= 0;
        EXPECT_EQ(x.underPointer, row) << "sample " << &x - samples->data();
        EXPECT_EQ(x.y + visible, x.content) << "the list stays at its end";
        EXPECT_TRUE(x.hover == -1 || x.hover == row) << x.hover;
    }
    ASSERT_GT(measuring, 10) << "the samples saw the rows being measured";
    EXPECT_EQ(vp.getViewPositionY() + visible, l.getContentHeight());

    // The last row ends the list's screen, its text dark on it once the window has painted.
    const juce::Rectangle<int> last = l.getRowPosition(burst - 1, true) + l.getScreenPosition();
    EXPECT_EQ(last.getBottom(), l.getScreenPosition().y + vp.getY() + visible);
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image shot = gh::grabScreen(last.withWidth(200));
        int dark = 0;
        for (int x = 0; shot.isValid() && x < shot.getWidth(); x++)
            for (int y = 0; y < shot.getHeight(); y++)
                dark += shot.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
        return dark > 20;
    })) << "the last line's text shows";
    gh::saveImage(gh::grabScreen(list->getScreenBounds()), "console_window_burst_end");
}

} // namespace
} // namespace guiconsole_tests
