// The file-browser panel on a patcher window, over the real file database, with real input: pictures of our
// own (named with one unusual word) are indexed by the file layer; the panel opened on the view for the image
// category shows its window beside the patcher's; a search typed into its search field reaches the real
// model and image owner, whose rows appear in the panel's results list on the screen; a click shows a row's
// details, and a double-click puts a picture box for the row's file into the target patcher.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "schedpoll.h"
#include "ui/colours_near.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/scoped_theme_colour.h"

#include "browser/categories/listowners.h"
#include "browser/db/plixdb.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/placeholder/placeholder.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_sidebar.h"
#include "ui/windows/filebrowser/browserlabel.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/filebrowser/patcherbrowser.h"
#include "ui/windows/filebrowser/searchfield.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/results/ResultsComponent.h"
#include "ui/windows/results/resultsbox.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace PatcherBrowserGui_tests {
namespace {

namespace gh = plix_gui_harness;

const juce::Colour kDark(30, 30, 60), kLight(60, 30, 30), kSelected(220, 200, 40), kText(250, 250, 250);

void writePngPatcherBrowser(const juce::File &f, juce::Colour c)
{
    juce::Image img(juce::Image::RGB, 32, 32, false);
    img.clear(img.getBounds(), c);
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(img, out);
}

/* The indexed folder, made once for the process (the database keeps its rows while the process lives). */
const juce::File &indexedFolder()
{
    static const juce::File folder = [] {
        const char *data = std::getenv("XDG_DATA_HOME");
        EXPECT_TRUE(data && *data) << "the tests' own data folder";
        juce::File root = juce::File(data && *data ? data : "/tmp").getNonexistentChildFile("pbrowser", "");
        EXPECT_TRUE(root.createDirectory());
        writePngPatcherBrowser(root.getChildFile("vrendle one.png"), juce::Colours::red);
        writePngPatcherBrowser(root.getChildFile("vrendle two.png"), juce::Colours::blue);
        writePngPatcherBrowser(root.getChildFile("other three.png"), juce::Colours::green);
        EXPECT_EQ(path_addnamed(1, root.getFullPathName().toRawUTF8(), 1), 0);
        plixdb_waitidle();
        return root;
    }();
    return folder;
}

/* A category of the test's own whose one tab has three subcategories; it records each tab choice. */
struct TabOwner {
    object ob;
    t_categoryowner_common common;
    t_dictionary *tabs;
};
std::vector<std::pair<long, long>> g_chosen;
void tabowner_filtertab(TabOwner *x, t_dictionary **out) { *out = x->tabs; }
void tabowner_ouc_dictionary(TabOwner *, long tab, long sub, t_dictionary **out)
{
    g_chosen.push_back({tab, sub});
    *out = dictionary_new();
}
void tabowner_submenucount(TabOwner *, long, long *out) { *out = 3; }
object *tabowner_new(symbol *, symbol *)
{
    static plixclass *c = [] {
        plixclass *k = class_new("pbguitest_owner", nullptr, nullptr, (long)sizeof(TabOwner), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(tabowner_filtertab), "filtertab", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(tabowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(tabowner_submenucount), "submenucount", A_CANT, 0);
        categoryowner_addcommonattrs(k, (long)offsetof(TabOwner, common));
        class_register(csym_nobox, k);
        return k;
    }();
    auto *x = (TabOwner *)object_alloc(c);
    x->common.rowheight = 20;
    x->common.label = gensym("Tabs");
    x->common.kind = gensym("testfile");
    x->tabs = dictionary_new();
    t_dictionary *tab = dictionary_new();
    dictionary_appendsym(tab, gensym("label"), gensym("Loops"));
    atom subs[3];
    atom_setsym(subs, gensym("Drums"));
    atom_setsym(subs + 1, gensym("Bass"));
    atom_setsym(subs + 2, gensym("Keys"));
    dictionary_appendatoms(tab, gensym("subcategories"), 3, subs);
    atom a;
    atom_setobj(&a, tab);
    t_atomarray *arr = atomarray_new(1, &a);
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(x->tabs, gensym("tabs"), (object *)arr);
    return &x->ob;
}

PlixTopLevelWindow *windowOf(object *view)
{
    return view ? jwind_getwindow((t_jwind *)((t_patcherview *)view)->v_window) : nullptr;
}

class GuiPatcherBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(plixdb_getdb(), nullptr) << "no file database";
        ASSERT_TRUE(indexedFolder().isDirectory());
        patcherview_initclass();
        jwind_initclass();
        results_initclass();
        markup_initclass();
        patcherbrowser_initclass();
        browsersearchfield_initclass();
        image_categoryowner_setup();
        const std::string text = R"({"patcher": {"rect": [40, 60, 400, 400], "boxes": []}})";
        target_ = (t_jpatcher *)jpatcher_load_frombuffer("pbtarget.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(target_, nullptr);
        object_method(target_, gensym("vis"));
        view_ = jpatcher_get_firstview(target_);
        ASSERT_NE(view_, nullptr);
        object_attr_setlong(view_, csym_locked, 0);
        PlixTopLevelWindow *w = windowOf(view_);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*w));
        gh::settle();
    }
    void TearDown() override
    {
        if (object *panel = view_ ? patcherbrowser_visiblefortarget(view_) : nullptr)
            object_free(panel);
        if (target_)
            object_free(target_);
        gh::settle();
    }
    static gh::Session *session_;
    t_jpatcher *target_ = nullptr;
    object *view_ = nullptr;
};
gh::Session *GuiPatcherBrowser::session_ = nullptr;

TEST_F(GuiPatcherBrowser, ATypedSearchShowsTheDatabasesRowsAndADoubleClickPutsOneInThePatcher)
{
    ScopedThemeColour c1("patcherbrowser_results_darkrowbg", kDark), c2("patcherbrowser_results_lightrowbg", kLight),
        c3("patcherbrowser_results_selected", kSelected), c4("patcherbrowser_results_textcolor", kText);
    // The list view (the owner remembers the user's last choice, which may be the grid).
    object *owner = categoryowner_lookup(gensym("browser_images"), csym_box, nullptr);
    ASSERT_NE(owner, nullptr);
    object_attr_setsym(owner, gensym("results_classname"), gensym("results"));
    object *panel = patcherbrowser_open(view_, gensym("browser_images"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    object *panelview = patcherbrowser_panelview(panel);
    PlixTopLevelWindow *pw = windowOf(panelview);
    ASSERT_NE(pw, nullptr) << "the panel has no window";
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    gh::settle();
    EXPECT_GE(pw->getScreenBounds().getX(), windowOf(view_)->getScreenBounds().getRight())
        << "the panel stands beside its patcher";

    juce::Component *field = nullptr;
    object_method(panelview, csym_getcontainedcomponent, patcherbrowser_searchfield(panel), &field);
    ASSERT_NE(field, nullptr) << "no search field on the screen";
    ResultsComponent *list = results_getcomponent(patcherbrowser_resultsbox(panel));
    ASSERT_NE(list, nullptr);
    juce::ListBox &lb = list->getListBox();

    gh::click(gh::centreOf(*field));
    gh::settle();
    ASSERT_TRUE(gh::typeText("vrendle"));
    // The model waits 10 ms of scheduler time for more typing before it runs the query.
    ASSERT_TRUE(gh::waitFor([&] {
        double now = 0;
        scheduler_gettime(scheduler_getglobal(), &now);
        plixtest_poll_at(now + 20);
        sched_dequeue();
        return lb.getModel() && lb.getModel()->getNumRows() == 2;
    }, 10000)) << "rows: " << (lb.getModel() ? lb.getModel()->getNumRows() : -1);
    const auto rowPoint = [&](int row, int x) {
        const juce::Rectangle<int> r = lb.getRowPosition(row, true);
        return lb.localPointToGlobal(juce::Point<int>(r.getX() + x, r.getCentreY()));
    };
    const auto screenShows = [&](juce::Point<int> p, juce::Colour c) {
        return gh::waitFor([&] {
            const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
            return img.isValid() && colours_near(img.getPixelAt(0, 0), c, 40);
        }, 3000);
    };
    EXPECT_TRUE(screenShows(rowPoint(0, lb.getWidth() - 10), kLight)) << "row 0";
    EXPECT_TRUE(screenShows(rowPoint(1, lb.getWidth() - 10), kDark)) << "row 1";

    // A click shows the row's details from the image owner.
    gh::click(rowPoint(1, 20));
    gh::settle();
    const char *details = markup_gettext(patcherbrowser_detailsbox(panel));
    EXPECT_NE(std::string(details ? details : "").find("vrendle two.png"), std::string::npos)
        << (details ? details : "(none)");

    // A double-click puts a picture box for the row into the target patcher.
    gh::moveTo(rowPoint(0, 30) + juce::Point<int>(0, 30));
    gh::settle();
    gh::click(rowPoint(0, 20));
    gh::click(rowPoint(0, 20));
    ASSERT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target_) == 1; }, 5000))
        << jpatcher_get_count(target_) << " boxes in the patcher";
    object *b = jbox_get_object(jpatcher_get_firstobject(target_));
    symbol *cls = object_classname(b) == gensym("juibogus") ? ((t_juibogus *)b)->j_realclass : object_classname(b);
    EXPECT_EQ(cls, gensym("fpic"));
    symbol *pic = object_attr_getsym(b, gensym("pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_NE(std::string(pic->s_name).find("vrendle one.png"), std::string::npos) << pic->s_name;

    // The search handed over: the browser window's file pane opens on "#browse/" and the category's search.
    std::vector<juce::TopLevelWindow *> before;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++)
        before.push_back(juce::TopLevelWindow::getTopLevelWindow(i));
    object_method(panel, gensym("notify"), gensym("nobox"), gensym("openquery"), nullptr, nullptr);
    PlixTopLevelWindow *browser = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && !browser; i++)
            if (auto *bw = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (std::find(before.begin(), before.end(), bw) == before.end())
                    browser = bw;
        return browser != nullptr;
    })) << "no browser window";
    auto *bview = (t_patcherview *)browser->getWindowObject()->w_owner;
    ASSERT_NE(bview, nullptr);
    object *web = jbox_get_object(jpatcher_get_firstobject(bview->v_patcher));
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        symbol *u = object_attr_getsym(web, csym_url);
        return u && std::string(u->s_name).find("#browse/") != std::string::npos;
    })) << "the browser's page";
    const std::string shown = object_attr_getsym(web, csym_url)->s_name;
    EXPECT_NE(shown.find("vrendle"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(' '), std::string::npos) << "the search is percent-encoded: " << shown;
    // Another window in front closes the panel.
    EXPECT_TRUE(gh::waitFor([&] { return patcherbrowser_visiblefortarget(view_) == nullptr; }))
        << "the panel stayed open under the browser window";
    object_free(bview->v_patcher);
    gh::settle();
}

/* How many pixels of the screen rectangle are near the colour. */
int pixelsNear(const juce::Rectangle<int> &r, juce::Colour c)
{
    sched_dequeue(); // the boxes' repaints are queued, as the application's pump would run them
    sysqelem_dequeue();
    const juce::Image img = gh::grabScreen(r);
    int n = 0;
    for (int y = 0; y < img.getHeight(); y++)
        for (int x = 0; x < img.getWidth(); x++)
            n += colours_near(img.getPixelAt(x, y), c, 60) ? 1 : 0;
    return n;
}

// The label and the row of the two views, on the screen and by clicks: the image category's label in the plain
// text colour; its views' names with the chosen one in the active colour and its mark on; a click on the grid's
// side shows the grid (the filter tabs gone, the results the whole width), one on the list's side the list again;
// a click in the patcher's window, under its click screen, closes the panel.
TEST_F(GuiPatcherBrowser, TheLabelAndTheViewRowShowAndClicksSwitchTheViewAndAClickInThePatcherClosesThePanel)
{
    const juce::Colour plain(200, 30, 30), active(30, 170, 40);
    ScopedThemeColour c1("plixwindow_posttext", plain), c2("toolbar_active_unique", active);
    object *owner = categoryowner_lookup(gensym("browser_images"), csym_box, nullptr);
    ASSERT_NE(owner, nullptr);
    object_attr_setsym(owner, gensym("results_classname"), gensym("results"));
    object *panel = patcherbrowser_open(view_, gensym("browser_images"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    object *panelview = patcherbrowser_panelview(panel);
    PlixTopLevelWindow *pw = windowOf(panelview);
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    gh::settle();
    // The panel's patcher on the screen: the search field stands at (94, 3) of it.
    juce::Component *field = nullptr;
    object_method(panelview, csym_getcontainedcomponent, patcherbrowser_searchfield(panel), &field);
    ASSERT_NE(field, nullptr);
    const juce::Point<int> origin = field->getScreenPosition() - juce::Point<int>(94, 3);
    auto at = [&](int x, int y, int w, int h) { return juce::Rectangle<int>(origin.x + x, origin.y + y, w, h); };
    const juce::Rectangle<int> label = at(5, 3, 70, 20), gridText = at(22, 31, 98, 24), listText = at(142, 31, 98, 24);

    EXPECT_EQ(std::string(browserlabel_text(patcherbrowser_labelbox(panel))->s_name),
              object_attr_getsym(owner, gensym("label"))->s_name);
    EXPECT_TRUE(gh::waitFor([&] { return pixelsNear(label, plain) > 15; }, 5000)) << "the label is not on the screen";
    EXPECT_TRUE(gh::waitFor([&] { return pixelsNear(listText, active) > 15 && pixelsNear(gridText, plain) > 15; },
                            5000))
        << "the list's name in the active colour, the grid's in the plain one";
    EXPECT_EQ(browsermark_value(patcherbrowser_viewmark(panel, 1)), 1);
    EXPECT_EQ(browsermark_value(patcherbrowser_viewmark(panel, 0)), 0);
    ASSERT_NE(patcherbrowser_tabbox(panel), nullptr) << "the list has its filter tabs";
    gh::saveImage(gh::grabScreen(pw->getScreenBounds()), "panel_list");

    struct Case {
        const char *name;
        juce::Point<int> click;
        const char *cls;
        bool tabs;
        juce::Rectangle<int> chosen, other;
    } cases[] = {
        {"grid", at(60, 43, 1, 1).getPosition(), "photogrid", false, gridText, listText},
        {"list", at(180, 43, 1, 1).getPosition(), "results", true, listText, gridText},
    };
    for (const Case &k : cases) {
        gh::click(k.click);
        ASSERT_TRUE(gh::waitFor([&] {
            object *r = patcherbrowser_resultsbox(panel);
            return r && object_classname(jbox_get_object(r)) == gensym(k.cls);
        }, 5000)) << k.name << ": the results are not shown as " << k.cls;
        EXPECT_EQ(patcherbrowser_tabbox(panel) != nullptr, k.tabs) << k.name;
        EXPECT_EQ(browsermark_value(patcherbrowser_viewmark(panel, k.tabs ? 1 : 0)), 1) << k.name;
        EXPECT_EQ(browsermark_value(patcherbrowser_viewmark(panel, k.tabs ? 0 : 1)), 0) << k.name;
        EXPECT_TRUE(gh::waitFor([&] { return pixelsNear(k.chosen, active) > 15 && pixelsNear(k.other, plain) > 15; },
                                5000))
            << k.name << ": the chosen view's name is not the one in the active colour";
        gh::saveImage(gh::grabScreen(pw->getScreenBounds()), std::string("panel_") + k.name);
        EXPECT_EQ(object_attr_getsym(owner, gensym("results_classname")), gensym(k.cls)) << k.name;
        EXPECT_EQ(patcherbrowser_visiblefortarget(view_), panel) << k.name << ": a click in the panel keeps it";
    }

    // A click in the patcher's window lands on the panel's click screen: the panel closes, the patcher stays.
    PlixTopLevelWindow *w = windowOf(view_);
    ASSERT_NE(w, nullptr);
    gh::click(w->getScreenBounds().getCentre());
    EXPECT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return patcherbrowser_visiblefortarget(view_) == nullptr;
    }, 5000)) << "a click in the patcher left the panel open";
    EXPECT_EQ(jpatcher_get_count(target_), 0) << "the click reached the patcher";
}

// A row dragged from the list onto the patcher's window lands in the patcher, though the panel's click screen
// covers that window: the screen is down while the drag lasts and up again after it.
TEST_F(GuiPatcherBrowser, ARowDraggedOntoThePatcherLandsThereThroughTheClickScreen)
{
    object *owner = categoryowner_lookup(gensym("browser_images"), csym_box, nullptr);
    ASSERT_NE(owner, nullptr);
    object_attr_setsym(owner, gensym("results_classname"), gensym("results"));
    object *panel = patcherbrowser_open(view_, gensym("browser_images"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    object *panelview = patcherbrowser_panelview(panel);
    PlixTopLevelWindow *pw = windowOf(panelview);
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    gh::settle();
    juce::Component *framec = nullptr;
    object_method(view_, gensym("getframecomponent"), &framec);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(framec);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->getClickScreen(), nullptr) << "no click screen over the patcher";

    juce::Component *field = nullptr;
    object_method(panelview, csym_getcontainedcomponent, patcherbrowser_searchfield(panel), &field);
    ASSERT_NE(field, nullptr);
    ResultsComponent *list = results_getcomponent(patcherbrowser_resultsbox(panel));
    ASSERT_NE(list, nullptr);
    juce::ListBox &lb = list->getListBox();
    gh::click(gh::centreOf(*field));
    gh::settle();
    ASSERT_TRUE(gh::typeText("vrendle"));
    ASSERT_TRUE(gh::waitFor([&] {
        double now = 0;
        scheduler_gettime(scheduler_getglobal(), &now);
        plixtest_poll_at(now + 20);
        sched_dequeue();
        return lb.getModel() && lb.getModel()->getNumRows() == 2;
    }, 10000));
    const juce::Rectangle<int> r = lb.getRowPosition(0, true);
    const juce::Point<int> from = lb.localPointToGlobal(juce::Point<int>(r.getX() + 30, r.getCentreY()));
    const juce::Point<int> to = windowOf(view_)->getScreenBounds().getCentre();
    gh::drag(from, to, 16);
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return jpatcher_get_count(target_) == 1;
    }, 5000)) << jpatcher_get_count(target_) << " boxes in the patcher";
    EXPECT_TRUE(gh::waitFor([&] { return frame->getClickScreen() != nullptr; }, 5000))
        << "the click screen did not come back after the drag";
}

// The patcher closed while its panel is open, its click screen over the patcher's window: the panel goes with it.
TEST_F(GuiPatcherBrowser, ClosingThePatcherUnderItsClickScreenFreesThePanel)
{
    object *panel = patcherbrowser_open(view_, gensym("browser_images"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    PlixTopLevelWindow *pw = windowOf(patcherbrowser_panelview(panel));
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    juce::Component::SafePointer<juce::Component> panelWindow(pw);
    object_free(target_);
    target_ = nullptr;
    view_ = nullptr;
    gh::settle();
    EXPECT_EQ(panelWindow.getComponent(), nullptr) << "the panel's window stayed";
}

TEST_F(GuiPatcherBrowser, TheFileBrowserCommandOfAPatcherWindowOpensItsPanelOnce)
{
    PlixTopLevelWindow *w = windowOf(view_);
    ASSERT_NE(w, nullptr);
    gh::click(w->getScreenBounds().getCentre());
    gh::settle();
    ASSERT_TRUE(gh::waitFor([&] { return w->isActiveWindow(); })) << "the patcher's window is not in front";
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return object_attr_getobj(app, csym_activewindow) != nullptr; }));
    // The menu's "File Browser" sends the application "showunibrowser" (the test has no menu bar of its own).
    object_method_typed(app, psym_showunibrowser, 0, nullptr, nullptr);
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return patcherbrowser_visiblefortarget(view_) != nullptr;
    }, 5000)) << "the command opened no panel";
    object *panel = patcherbrowser_visiblefortarget(view_);
    EXPECT_EQ(patcherbrowser_menucommand(panel), gensym("showunibrowser")) << "the panel's own command";
    PlixTopLevelWindow *pw = windowOf(patcherbrowser_panelview(panel));
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    // The command again, from the patcher's window brought to the front (a click in it would close the panel):
    // the same panel, no second one.
    w->toFront(true);
    gh::settle();
    ASSERT_TRUE(gh::waitFor([&] { return w->isActiveWindow(); }));
    ASSERT_TRUE(gh::waitFor([&] { return object_attr_getobj(app, csym_activewindow) != nullptr; }));
    object_method_typed(app, psym_showunibrowser, 0, nullptr, nullptr);
    gh::settle();
    sched_dequeue();
    EXPECT_EQ(patcherbrowser_visiblefortarget(view_), panel);
    // Hiding the view's slide-outs closes it.
    patcherview_hideslideouts((t_patcherview *)view_, 0);
    EXPECT_EQ(patcherbrowser_visiblefortarget(view_), nullptr);
}

TEST_F(GuiPatcherBrowser, ASubcategoryChosenFromTheTabsMenuAppliesThatTabAndKeepsThePanelOpen)
{
    categoryowner_register(gensym("pbguitest_tabs"), tabowner_new);
    object *panel = patcherbrowser_open(view_, gensym("pbguitest_tabs"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    PlixTopLevelWindow *pw = windowOf(patcherbrowser_panelview(panel));
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*pw));
    gh::settle();
    g_chosen.clear();
    const juce::Rectangle<int> b = pw->getScreenBounds();
    const double rect[4] = {(double)b.getX() + 10, (double)b.getY() + 60, 110, 20};
    bool stayed = false;
    // The second item, "Bass": subcategory 1. A click in the screen while the menu is open does not close it.
    MenuScript script([&](juce::Component &) {
        object_method(panel, gensym("clickinscreen"));
        stayed = patcherbrowser_visiblefortarget(view_) == panel;
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    object_method(panel, gensym("filtertab_itemsubmenupopup"), (t_atom_long)0, rect);
    EXPECT_TRUE(script.ran) << "no menu opened";
    EXPECT_TRUE(stayed) << "the panel closed while its menu was open";
    ASSERT_EQ(g_chosen, (std::vector<std::pair<long, long>>{{0, 1}}));
    char *text = nullptr;
    char freeit = 0;
    object_method(panel, gensym("filtertab_getitem"), (t_atom_long)0, (t_atom_long)1, &text, nullptr, nullptr, &freeit);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Loops Bass");
    if (freeit)
        sysmem_freeptr(text);
    // Without the menu, the same click closes the panel.
    object_method(panel, gensym("clickinscreen"));
    EXPECT_EQ(patcherbrowser_visiblefortarget(view_), nullptr);
}

} // namespace
} // namespace PatcherBrowserGui_tests
