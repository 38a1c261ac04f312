// The inspector's windows in real patcher windows under openbox, with real input: two boxes selected by clicks
// show their rows in the sidebar's inspector, a place typed there moves both boxes on the screen as one step that
// Ctrl+Z in the patcher window takes back, clicks on the view selector choose the views, typing in the search
// bar leaves the rows that name the text, and a click on one box makes the sidebar show that box alone; Ctrl+,
// opens the preferences' single inspector, a value typed there is kept, and Ctrl+, again brings the same window.
// A drag on its "All" tab pops the categories up under the tab (the menu on the screen), and the one chosen with
// the keys is the one section left open, its rows on the screen; the font panel opened from a single inspector's
// window sets its object's font to the family clicked in the panel's list, drawn in the font's row; the pointer
// over a row of a single inspector shows the row's clue, looked up under its object's clue class, in the Clue
// Window, which the pointer leaving the row empties. In Preferences, the default font's row pops its font menu,
// whose "Show Fonts" opens the font panel; the family clicked there becomes the default font, drawn in the row,
// written to the preferences file when the application quits and read back when it starts again.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"

#include "app/prefs/prefs.h"
#include "files/load/load.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/inspectorcontroller.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/singleinspector.h"
#include "objects/inspector/tabbox.h"
#include "console/clue/jclue.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "objects/properties/objectlist.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/colours_near.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/inspector_seams.h"
#include "ui/services/native/NativeFontPanel.h"
#include "ui/services/native/native_utils.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace guiinspectorcontroller_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<double> rect_of(object *b)
{
    long n = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(b, gensym("patching_rect"), &n, &av) == 0 && av) {
        for (long i = 0; i < n; i++)
            v.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
    }
    return v;
}

juce::Component *controller_box_component(object *view, object *b)
{
    juce::Component *bc = nullptr;
    if (view)
        object_method(view, gensym("boxcomponent"), b, &bc);
    return bc;
}

/* The inspector's table in the view that shows its window patcher. */
DataViewComponent *table_of(object *view, t_jinspector *x)
{
    auto *bc = static_cast<BoxComponent *>(controller_box_component(view, (object *)x));
    return bc ? dynamic_cast<DataViewComponent *>(bc->getContainedComponent()) : nullptr;
}

LabelCustomComponent *value_cell(DataViewComponent *table, t_jinspector *x, const char *attr)
{
    t_attreditor *e = jinspector_editor(x, gensym(attr));
    t_jdataview_section *sec = nullptr;
    t_atom_long row = e && e->shown ? jdataview_row2id(x->dv, e, &sec) : -1;
    auto *lb = table ? table->getListBox() : nullptr;
    if (row < 0 || !lb)
        return nullptr;
    const int col = (int)jdataview_colname2id(x->dv, gensym("value"));
    return dynamic_cast<LabelCustomComponent *>(lb->getSectionCellComponent(sec, col, (int)row));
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

/* How many colours the screen shows in the area: a drawn text gives many, an empty cell one or two. */
int colours_in(juce::Rectangle<int> area)
{
    const juce::Image shot = gh::grabScreen(area);
    std::vector<juce::uint32> seen;
    for (int y = 0; y < shot.getHeight(); y++)
        for (int x = 0; x < shot.getWidth(); x++) {
            const juce::uint32 c = shot.getPixelAt(x, y).getARGB();
            if (std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
        }
    return (int)seen.size();
}

/* Types the text into the value cell: a double click starts the edit, Ctrl+A selects what is there. */
void type_into(LabelCustomComponent *cell, const char *text)
{
    const auto at = cell->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    ASSERT_TRUE(gh::waitFor([&] { return cell->isEditing(); }));
    ASSERT_TRUE(gh::pressKey("a", gh::ctrl));
    ASSERT_TRUE(gh::typeText(text));
    ASSERT_TRUE(gh::pressKey("Return"));
}

/* The main thread's queue runs from the GUI library's loop, as the application's pump has it run. */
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

t_atom_long s_level = 5;

t_plixerr pref_getlevel(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, s_level);
}

t_plixerr pref_setlevel(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    s_level = atom_getlong(av);
    return PLIX_ERR_NONE;
}

class GuiInspectorController : public ::testing::Test {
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
        // What was queued before there was a pump runs now: a queue left waiting is never asked again.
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
        datacells_fillseams();
        drawercontroller_fillseams();
        inspector_fillseams();
        inspectorcontroller_initclass();
        singleinspector_initclass();
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        for (t_jpatcher *p : opened)
            object_free(p);
        opened.clear();
        gh::settle();
    }
    /* A patcher window with the editing toolbar, placed and active; its view. */
    t_patcherview *openWindow(int x)
    {
        const std::string text = R"({"patcher": {"rect": [)" + std::to_string(x) +
                                 R"(, 80, 760, 420], "toolbarvisible": 1, "toolbarid": "patchereditor", "boxes": []}})";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer("inspector.plixpat", 0, text.c_str(), (long)text.size(), 0,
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
};
gh::Session *GuiInspectorController::session_ = nullptr;

TEST_F(GuiInspectorController, TheSidebarShowsTheClickedBoxesAndItsEditIsOneStepCtrlZTakesBack)
{
    t_patcherview *view = openWindow(60);
    ASSERT_NE(view, nullptr);
    t_jpatcher *p = view->v_patcher;
    object_attr_setlong(view, gensym("locked"), 0);   // editing: a click selects a box
    auto *a = (object *)uitestbox_new(p, 40, 40, 60, 30, 1, 1, 0);
    auto *b = (object *)uitestbox_new(p, 40, 140, 60, 30, 1, 1, 0);
    ASSERT_TRUE(a && b);
    juce::Component *ca = nullptr, *cb = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        ca = controller_box_component((object *)view, a);
        cb = controller_box_component((object *)view, b);
        return ca && cb && ca->isShowing() && cb->isShowing();
    }));
    gh::settle();
    // Two clicks select both boxes.
    gh::click(gh::centreOf(*ca));
    gh::click(gh::centreOf(*cb), 1, gh::shift);
    long count = 0;
    ASSERT_TRUE(gh::waitFor([&] {
        atom *av = nullptr;
        count = 0;
        object_attr_getvalueof(view, csym_selectedboxes, &count, &av);
        sysmem_freeptr(av);
        return count == 2;
    })) << count;

    // The sidebar's Inspector tab opens the inspector over them in the drawer.
    ASSERT_NE(view->v_drawercontroller, nullptr);
    drawercontroller_clicked(view->v_drawercontroller, gensym("Inspector"));
    object *holder = nullptr;
    object_method(view, gensym("getholder"), &holder);
    t_inspectorcontroller *x = inspectorcontroller_forholder(holder);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->windowview, nullptr);
    ASSERT_NE(x->inspector, nullptr);
    ASSERT_NE(x->tab, nullptr) << "the view selector";
    EXPECT_EQ(objectlist_count(x->inspected), 2);
    PatcherFrameComponent *frame = frameOf(view);
    ASSERT_NE(frame, nullptr);
    juce::Component *pane = nullptr;
    object_method(x->windowview, gensym("getcomponent"), &pane);
    ASSERT_TRUE(gh::waitFor([&] { return frame->isDrawerOpen() && pane && frame->getDrawer()->getContentComponent() == pane; }));
    ASSERT_TRUE(gh::waitFor([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    DataViewComponent *table = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(x->windowview, x->inspector);
        return table && table->isShowing() && table->getWidth() > 0;
    }));
    jinspector_selectview(x->inspector, 3);
    LabelCustomComponent *place = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        place = value_cell(table, x->inspector, "patching_rect");
        return place && place->isShowing();
    }));
    EXPECT_EQ(place->getLabel().getText().toStdString(), "40. 40. 60. 30.");
    EXPECT_TRUE(gh::waitFor([&] { return colours_in(place->getLabel().getScreenBounds()) > 3; }))
        << "the row's value is drawn on the screen";

    // A click on a segment of the view selector chooses that view: Basic at the left, All at the right.
    ASSERT_NE(x->tab, nullptr);
    juce::Component *tab = controller_box_component(x->windowview, x->tab);
    ASSERT_NE(tab, nullptr) << "the view selector shows";
    const juce::Rectangle<int> tb = tab->getScreenBounds();
    const struct {
        int eighth;
        long view;
    } segments[] = {{1, 0}, {5, 2}, {7, 3}};
    for (const auto &g : segments) {
        gh::click(juce::Point<int>(tb.getX() + tb.getWidth() * g.eighth / 8, tb.getCentreY()));
        EXPECT_TRUE(gh::waitFor([&] { return x->inspector->view == g.view; })) << g.view << " " << x->inspector->view;
    }
    // Typing in the sidebar's search bar leaves the rows that name it.
    juce::Component *drawn = frame->getDrawer()->getContentComponent();
    auto *bar = findIn<ToolbarSearchBarComponent>(drawn);
    ASSERT_NE(bar, nullptr) << "the inspector's toolbar has its search bar";
    ASSERT_TRUE(gh::waitFor([&] { return bar->isShowing(); }));
    gh::click(gh::centreOf(bar->getField().getEditor()));
    ASSERT_TRUE(gh::waitFor([&] { return bar->getField().getEditor().hasKeyboardFocus(false); }));
    ASSERT_TRUE(gh::typeText("patch"));
    t_attreditor *rectrow = jinspector_editor(x->inspector, gensym("patching_rect"));
    ASSERT_NE(rectrow, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return x->inspector->searchtext == gensym("patch"); }))
        << x->inspector->searchtext->s_name;
    long shownrows = 0, all = 0;
    for (const char *name : {"patching_rect", "hidden", "fontsize", "background"})
        if (t_attreditor *e = jinspector_editor(x->inspector, gensym(name))) {
            all++;
            shownrows += e->shown;
        }
    EXPECT_EQ(rectrow->shown, 1);
    EXPECT_EQ(shownrows, 1) << "of " << all;
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(gh::pressKey("BackSpace"));
    ASSERT_TRUE(gh::waitFor([&] { return x->inspector->searchtext == gensym(""); }));

    // Back on the All view, the place's cell is drawn again.
    ASSERT_TRUE(gh::waitFor([&] {
        place = value_cell(table_of(x->windowview, x->inspector), x->inspector, "patching_rect");
        return place && place->isShowing();
    }));
    const juce::Rectangle<int> before = ca->getScreenBounds();
    const std::vector<double> ra = rect_of(a), rb = rect_of(b);
    type_into(place, "200 60 60 30");
    ASSERT_TRUE(gh::waitFor([&] { return rect_of(b) == std::vector<double>{200, 60, 60, 30}; }));
    EXPECT_EQ(rect_of(a), (std::vector<double>{200, 60, 60, 30}));
    ASSERT_TRUE(gh::waitFor([&] { return ca->getScreenBounds().getX() == before.getX() + 160; }))
        << ca->getScreenBounds().toString();
    EXPECT_EQ(cb->getScreenBounds(), ca->getScreenBounds());

    // Ctrl+Z in the patcher's canvas (the click there selects nothing: the sidebar shows nothing): one step puts
    // both back.
    gh::click(juce::Point<int>(before.getX() + 300, before.getBottom() + 200));
    ASSERT_TRUE(gh::waitFor([&] { return ca->getTopLevelComponent()->hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::pressKey("z", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return rect_of(a) == ra; })) << rect_of(a)[0];
    EXPECT_EQ(rect_of(b), rb);
    EXPECT_TRUE(gh::waitFor([&] { return ca->getScreenBounds() == before; }));

    EXPECT_EQ(x->inspector, nullptr);
    // A click on one box: the sidebar shows that box alone.
    gh::click(gh::centreOf(*cb));
    ASSERT_TRUE(gh::waitFor([&] { return objectlist_count(x->inspected) == 1 && x->inspected->objects[0] == b; }))
        << objectlist_count(x->inspected);
    ASSERT_NE(x->inspector, nullptr);
    EXPECT_EQ(objectlist_count(x->inspector->inspectees), 1);
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(x->windowview, x->inspector);
        place = table ? value_cell(table, x->inspector, "patching_rect") : nullptr;
        return place && place->isShowing() && place->getLabel().getText() == "40. 140. 60. 30.";
    }));

    // The view tells when an edit of its patcher begins and ends: a selection made inside the edit shows once
    // it ends; one made after an edit that changed nothing (whose end is never told) shows at once.
    auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_NE(pc, nullptr);
    atom both[2];
    atom_setobj(both, a);
    atom_setobj(both + 1, b);
    ASSERT_EQ(jpatchercontroller_begintransaction(pc, "inspectortest"), 0);
    EXPECT_EQ(x->intransaction, 1);
    object_attr_setvalueof(view, csym_selectedboxes, 2, both);
    EXPECT_EQ(objectlist_count(x->inspected), 1);
    atom moved[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(moved + i, std::vector<double>{40, 150, 60, 30}[(size_t)i]);
    object *one[1] = {b};
    t_objectlist *l = objectlist_new(1, one);
    objectlist_setattr(l, gensym("patching_rect"), pc, 4, moved);
    object_free(l);
    jpatchercontroller_endtransaction(pc);
    EXPECT_EQ(x->intransaction, 0);
    EXPECT_EQ(objectlist_count(x->inspected), 2);
    ASSERT_EQ(jpatchercontroller_begintransaction(pc, "inspectortest"), 0);
    jpatchercontroller_endtransaction(pc);
    atom_setobj(both, b);
    object_attr_setvalueof(view, csym_selectedboxes, 1, both);
    EXPECT_TRUE(gh::waitFor([&] { return objectlist_count(x->inspected) == 1; }));
}

TEST_F(GuiInspectorController, TheFloatingWindowShowsTheActiveWindowsSelection)
{
    t_patcherview *first = openWindow(40);
    ASSERT_NE(first, nullptr);
    object_attr_setlong(first, gensym("locked"), 0);
    auto *a = (object *)uitestbox_new(first->v_patcher, 40, 40, 60, 30, 1, 1, 0);
    ASSERT_NE(a, nullptr);
    juce::Component *ca = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (ca = controller_box_component((object *)first, a)) && ca->isShowing(); }));
    gh::click(gh::centreOf(*ca));
    ASSERT_TRUE(gh::waitFor([&] {
        atom *av = nullptr;
        long n = 0;
        object_attr_getvalueof(first, csym_selectedboxes, &n, &av);
        sysmem_freeptr(av);
        return n == 1;
    }));
    object *windowview = inspectorcontroller_open((object *)first, 0, 0);
    t_inspectorcontroller *x = inspectorcontroller_window();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(windowview, nullptr);
    EXPECT_EQ(windowview, x->windowview);
    ASSERT_NE(x->inspector, nullptr);
    EXPECT_STREQ(object_attr_getsym(x->windowpatcher, gensym("title"))->s_name, "uitestbox inspector");
    juce::Component *pc = nullptr;
    object_method(windowview, gensym("getcomponent"), &pc);
    ASSERT_NE(pc, nullptr);
    juce::Component *window = pc->getTopLevelComponent();
    ASSERT_TRUE(window && gh::waitUntilPlaced(*window));
    EXPECT_NE(window, ca->getTopLevelComponent()) << "a window of its own";
    DataViewComponent *table = nullptr;
    LabelCustomComponent *place = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(windowview, x->inspector);
        place = table ? value_cell(table, x->inspector, "patching_rect") : nullptr;
        if (!place && table)
            jinspector_selectview(x->inspector, 3);
        return place && place->isShowing();
    }));
    EXPECT_TRUE(gh::waitFor([&] { return colours_in(place->getLabel().getScreenBounds()) > 3; }));

    // Another patcher window comes to the front locked: the inspector stays with the first. Unlocked, with
    // nothing selected, the window shows its patcher once it is the active window.
    t_patcherview *second = openWindow(420);
    ASSERT_NE(second, nullptr);
    gh::settle();
    EXPECT_EQ(x->followed, (object *)first);
    EXPECT_EQ(objectlist_getfirst(x->inspected), a);
    object_attr_setlong(second, gensym("locked"), 0);
    auto *w1 = jwind_getwindow((t_jwind *)first->v_window);
    auto *w2 = jwind_getwindow((t_jwind *)second->v_window);
    ASSERT_TRUE(w1 && w2);
    ASSERT_TRUE(gh::showAndWait(*w1, true));
    ASSERT_TRUE(gh::waitFor([&] { return w1->isActiveWindow(); }));
    ASSERT_TRUE(gh::showAndWait(*w2, true));
    ASSERT_TRUE(gh::waitFor([&] { return x->followed == (object *)second; }));
    EXPECT_EQ(x->inspectedpatcher, (object *)second->v_patcher);
    EXPECT_EQ(objectlist_getfirst(x->inspected), (object *)second->v_patcher);
    // Closing the followed window takes its patcher out of the inspector's window.
    opened.pop_back();
    object_free(second->v_patcher);
    gh::settle();
    EXPECT_NE(x->followed, (object *)second);
    // It shows nothing, or the first window's box once that window is the active one again.
    EXPECT_TRUE(objectlist_count(x->inspected) == 0 ||
                (objectlist_count(x->inspected) == 1 && x->inspected->objects[0] == a))
        << objectlist_count(x->inspected);
    // The inspector's window closes: the next one opens where it was.
    double r[4] = {0, 0, 0, 0};
    object_free(x->windowpatcher);
    gh::settle();
    inspectorcontroller_getsaverect(r);
    EXPECT_GT(r[2], 0) << "its rectangle kept";
    EXPECT_EQ(x->windowpatcher, nullptr);
}

/* A place as the inspector's cell writes it ("40. 40. 60. 30."); empty while a value has a fraction. */
std::string place_text(const std::vector<double> &r)
{
    std::string t;
    for (double v : r) {
        if (v != (double)(long)v)
            return "";
        t += (t.empty() ? "" : " ") + std::to_string((long)v) + ".";
    }
    return t;
}

// The view's "inspector" message opens the floating inspector on the boxes it names; a box dragged with the
// mouse holds the inspector back while the button is down, and its place row shows where the drag ended.
TEST_F(GuiInspectorController, TheViewsInspectorMessageOpensTheWindowWhoseRowFollowsADraggedBox)
{
    t_patcherview *view = openWindow(40);
    ASSERT_NE(view, nullptr);
    object_attr_setlong(view, gensym("locked"), 0);
    auto *a = (object *)uitestbox_new(view->v_patcher, 40, 40, 60, 30, 1, 1, 0);
    auto *b = (object *)uitestbox_new(view->v_patcher, 40, 160, 60, 30, 1, 1, 0);
    ASSERT_TRUE(a && b);
    juce::Component *ca = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (ca = controller_box_component((object *)view, a)) && ca->isShowing(); }));
    gh::settle();

    // An atom naming no box of the view selects nothing: the window shows the patcher.
    atom arg;
    atom_setlong(&arg, 12345);
    object_method_typed(view, gensym("inspector"), 1, &arg, nullptr);
    t_inspectorcontroller *x = inspectorcontroller_window();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->followed, (object *)view);
    EXPECT_EQ(objectlist_getfirst(x->inspected), (object *)view->v_patcher);

    atom_setobj(&arg, a);
    object_method_typed(view, gensym("inspector"), 1, &arg, nullptr);
    ASSERT_EQ(objectlist_count(x->inspected), 1);
    EXPECT_EQ(objectlist_getfirst(x->inspected), a);
    ASSERT_NE(x->windowview, nullptr);
    juce::Component *pc = nullptr;
    object_method(x->windowview, gensym("getcomponent"), &pc);
    ASSERT_NE(pc, nullptr);
    juce::Component *window = pc->getTopLevelComponent();
    ASSERT_TRUE(window && gh::waitUntilPlaced(*window));
    LabelCustomComponent *place = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        DataViewComponent *table = table_of(x->windowview, x->inspector);
        place = table ? value_cell(table, x->inspector, "patching_rect") : nullptr;
        if (!place && table)
            jinspector_selectview(x->inspector, 3);
        return place && place->isShowing();
    }));
    EXPECT_EQ(place->getLabel().getText().toStdString(), "40. 40. 60. 30.");
    EXPECT_TRUE(gh::waitFor([&] { return colours_in(place->getLabel().getScreenBounds()) > 3; }));

    // The drag, step by step with the button held: the inspector knows it is one until the button goes up.
    auto *w = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(gh::showAndWait(*w, true));
    const juce::Point<int> from = gh::centreOf(*ca);
    gh::moveTo(from);
    gh::buttonDown();
    for (int i = 1; i <= 8; i++) {
        gh::moveTo(from + juce::Point<int>(15 * i, 8 * i));
        gh::settle();
    }
    EXPECT_TRUE(gh::waitFor([&] { return x->dragging == 1; })) << "the view told the drag's start";
    EXPECT_EQ(x->inspector != nullptr ? objectlist_getfirst(x->inspected) : nullptr, a);
    gh::buttonUp();
    ASSERT_TRUE(gh::waitFor([&] { return x->dragging == 0; })) << "the view told the drag's end";
    ASSERT_TRUE(gh::waitFor([&] { return rect_of(a).size() == 4 && rect_of(a)[0] > 40; })) << "the box moved";
    EXPECT_EQ(objectlist_getfirst(x->inspected), a);
    ASSERT_TRUE(gh::waitFor([&] {
        DataViewComponent *table = table_of(x->windowview, x->inspector);
        place = table ? value_cell(table, x->inspector, "patching_rect") : nullptr;
        return place && place->isShowing() && !place_text(rect_of(a)).empty() &&
               place->getLabel().getText().toStdString() == place_text(rect_of(a));
    })) << (place ? place->getLabel().getText().toStdString() : "") << " / " << place_text(rect_of(a));
    // The drag brought the patcher's window to the front: the inspector's comes back over it to be looked at.
    ASSERT_TRUE(gh::showAndWait(*window, true));
    EXPECT_TRUE(gh::waitFor([&] { return colours_in(place->getLabel().getScreenBounds()) > 3; }));

    // A click on the row's label selects it; "makeselectedattr" makes a box for the attribute beside the box,
    // drawn in the patcher's window, and the box the row stands for is selected.
    EXPECT_EQ(object_commandenabled(x, gensym("makeselectedattr")), 0) << "no row selected yet";
    const juce::Rectangle<int> cell = place->getLabel().getScreenBounds();
    gh::click(juce::Point<int>(cell.getX() - 30, cell.getCentreY()));
    ASSERT_TRUE(gh::waitFor([&] { return object_commandenabled(x, gensym("makeselectedattr")) == 1; }));
    const t_atom_long before = jpatcher_get_count(view->v_patcher);
    atom rv;
    atom_setlong(&rv, 0);
    EXPECT_EQ(object_handlecommand(x, gensym("makeselectedattr"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 1);
    ASSERT_EQ(jpatcher_get_count(view->v_patcher), before + 1);
    object *made = nullptr;
    for (object *o = jpatcher_get_firstobject(view->v_patcher); o; o = (object *)jbox_get_nextobject((t_jbox *)o))
        if (o != a && o != b)
            made = o;
    ASSERT_NE(made, nullptr);
    juce::Component *cm = nullptr;
    EXPECT_TRUE(gh::waitFor([&] { return (cm = controller_box_component((object *)view, made)) && cm->isShowing(); }));
    if (cm) {
        ASSERT_TRUE(gh::showAndWait(*w, true));
        EXPECT_TRUE(gh::waitFor([&] { return colours_in(cm->getScreenBounds()) > 1; })) << "drawn";
    }
    atom *sel = nullptr;
    long nsel = 0;
    object_attr_getvalueof(view, csym_selectedboxes, &nsel, &sel);
    EXPECT_EQ(nsel, 1);
    if (nsel == 1) {
        EXPECT_EQ(atom_getobj(sel), (void *)a);
    }
    sysmem_freeptr(sel);
    object_free(x->windowpatcher);
    gh::settle();
}

TEST_F(GuiInspectorController, CtrlCommaOpensThePreferencesWhereATypedValueIsKept)
{
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    ASSERT_NE(app, nullptr);
    ASSERT_NE(preferences_define("inspectortest_level", "long", "Inspector Test Level", nullptr, "Inspector Test", 0,
                                 PLIX_METHOD(pref_getlevel), PLIX_METHOD(pref_setlevel), 0),
              nullptr);
    s_level = 5;
    t_patcherview *view = openWindow(60);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gh::pressKey("comma", gh::ctrl));
    t_singleinspector *s = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (s = singleinspector_find(app)) != nullptr && s->windowview; }));
    ASSERT_NE(s->inspector, nullptr);
    juce::Component *pc = nullptr;
    object_method(s->windowview, gensym("getcomponent"), &pc);
    ASSERT_NE(pc, nullptr);
    juce::Component *window = pc->getTopLevelComponent();
    ASSERT_TRUE(window && gh::waitUntilPlaced(*window));
    jinspector_setsearch(s->inspector, gensym("Inspector Test"));
    DataViewComponent *table = nullptr;
    LabelCustomComponent *level = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(s->windowview, s->inspector);
        level = table ? value_cell(table, s->inspector, "inspectortest_level") : nullptr;
        return level && level->isShowing();
    }));
    EXPECT_EQ(level->getLabel().getText().toStdString(), "5");
    gh::showAndWait(*window, true);
    type_into(level, "9");
    ASSERT_TRUE(gh::waitFor([&] { return s_level == 9; })) << s_level;
    EXPECT_EQ(object_attr_getlong(app, gensym("inspectortest_level")), 9);
    EXPECT_TRUE(gh::waitFor([&] { return level->getLabel().getText() == "9"; }));
    EXPECT_TRUE(gh::waitFor([&] { return colours_in(level->getLabel().getScreenBounds()) > 3; }))
        << "the value is drawn on the screen";

    // Ctrl+, again, from the patcher's window: the same window comes forward.
    auto *pw = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(pw, nullptr);
    gh::showAndWait(*pw, true);
    ASSERT_TRUE(gh::pressKey("comma", gh::ctrl));
    gh::settle();
    EXPECT_EQ(singleinspector_find(app), s);
    EXPECT_TRUE(gh::waitFor([&] { return window->isShowing(); }));
    object_free(s->inspector_patcher);
    EXPECT_EQ(singleinspector_find(app), nullptr);
    gh::settle();
    double kept[4] = {0, 0, 0, 0};
    EXPECT_EQ(singleinspector_keptrect(app, kept), 1) << "the closed window's rectangle is kept";

    // Opened again, the window shows the value kept, in the rectangle the last one had.
    gh::showAndWait(*pw, true);
    ASSERT_TRUE(gh::pressKey("comma", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return (s = singleinspector_find(app)) != nullptr && s->windowview; }));
    t_rect r = {0, 0, 0, 0};
    jpatcher_get_defrect(s->inspector_patcher, &r);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>(kept, kept + 4)));
    ASSERT_NE(s->inspector, nullptr);
    jinspector_setsearch(s->inspector, gensym("Inspector Test"));
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(s->windowview, s->inspector);
        level = table ? value_cell(table, s->inspector, "inspectortest_level") : nullptr;
        return level && level->isShowing() && level->getLabel().getText() == "9";
    }));
    object_free(s->inspector_patcher);
    gh::settle();
}

/* The preferences' single inspector, its window placed and in front. */
t_singleinspector *openPreferences(juce::Component **windowOut)
{
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    if (!app)
        return nullptr;
    t_singleinspector *s = singleinspector_open(app);
    if (!s || !gh::waitFor([&] { return s->windowview != nullptr; }) || !s->inspector)
        return nullptr;
    juce::Component *pc = nullptr;
    object_method(s->windowview, gensym("getcomponent"), &pc);
    juce::Component *window = pc ? pc->getTopLevelComponent() : nullptr;
    if (!window || !gh::waitUntilPlaced(*window) || !gh::showAndWait(*window, true))
        return nullptr;
    gh::settle();
    *windowOut = window;
    return s;
}

/* The sections of the inspector's view that hold rows, in order. */
std::vector<t_jdataview_section *> row_sections(t_jinspector *x)
{
    std::vector<t_jdataview_section *> v;
    for (t_atom_long i = 0; i < jdataview_numsections(x->dv); i++)
        if (t_jdataview_section *sec = jdataview_getnthsection(x->dv, i))
            if (jdataview_section_getnumrows(x->dv, sec) > 0)
                v.push_back(sec);
    return v;
}

/* The first row of the section, as its attribute's name. */
const char *first_row(t_jinspector *x, t_jdataview_section *sec)
{
    auto *e = (t_attreditor *)jdataview_id2row(x->dv, sec, 0);
    return e ? e->name->s_name : "";
}

TEST_F(GuiInspectorController, ADragOnTheAllTabPopsTheCategoriesAndTheChosenOneIsLeftOpen)
{
    juce::Component *window = nullptr;
    t_singleinspector *s = openPreferences(&window);
    ASSERT_NE(s, nullptr) << "the preferences window";
    t_jinspector *x = s->inspector;
    ASSERT_NE(s->tab, nullptr);
    jinspector_selectview(x, 3);
    const std::vector<t_jdataview_section *> secs = row_sections(x);
    ASSERT_GE(secs.size(), 3u) << "the preferences' categories";
    DataViewComponent *table = nullptr;
    LabelCustomComponent *first = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(s->windowview, x);
        first = table ? value_cell(table, x, first_row(x, secs[0])) : nullptr;
        return first && first->isShowing();
    })) << "the first category's first row on the screen";
    juce::Component *tab = controller_box_component(s->windowview, s->tab);
    ASSERT_NE(tab, nullptr);
    const juce::Rectangle<int> tb = tab->getScreenBounds();
    const juce::Point<int> all(tb.getX() + tb.getWidth() * 7 / 8, tb.getCentreY());

    // Pressed on "All" and dragged a little: the menu shows under the tab, from the All tab's left edge, drawn;
    // two Down keys and Return choose the second category.
    juce::Rectangle<int> shown;
    int drawn = 0;
    MenuScript script([&](juce::Component &menu) {
        shown = menu.getScreenBounds();
        drawn = colours_in(shown);
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::moveTo(all);
    gh::buttonDown();
    gh::moveTo(all + juce::Point<int>(4, 1));
    gh::moveTo(all + juce::Point<int>(8, 2));
    ASSERT_TRUE(gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "the category menu showed and closed";
    gh::buttonUp();
    EXPECT_GT(drawn, 3) << "the menu's items are drawn on the screen";
    EXPECT_GT(shown.getY(), tb.getCentreY()) << "under the tab (the menu's frame reaches a little above it)";
    EXPECT_NEAR(shown.getX(), tb.getX() + tb.getWidth() * 3 / 4, 6) << "from the All tab's left edge";

    // The second category is the one left open, scrolled to, its rows on the screen; the first's are gone.
    ASSERT_TRUE(gh::waitFor([&] { return !jdataview_section_isopen(x->dv, secs[0]); })) << "the others closed";
    for (size_t i = 0; i < secs.size(); i++)
        EXPECT_EQ(jdataview_section_isopen(x->dv, secs[i]) != 0, i == 1) << jdataview_section_getname(x->dv, secs[i])->s_name;
    LabelCustomComponent *chosen = nullptr;
    EXPECT_TRUE(gh::waitFor([&] {
        chosen = value_cell(table, x, first_row(x, secs[1]));
        return chosen && chosen->isShowing() && colours_in(chosen->getLabel().getScreenBounds()) > 3;
    })) << "the chosen category's row is drawn";
    EXPECT_TRUE(gh::waitFor([&] {
        LabelCustomComponent *c = value_cell(table, x, first_row(x, secs[0]));
        return !c || !c->isShowing();
    })) << "a closed category's row is off the screen";
    object_free(s->inspector_patcher);
    gh::settle();
}

/* An object with a font of its own for a single inspector: "facename", "facesize" and "facestyle". */
struct fontthing_t {
    object ob;
    symbol *facename;
    double facesize;
    t_atom_long facestyle;
};
symbol *fontthing_clueclass(fontthing_t *)
{
    return gensym("guiinspectortest.clues");
}
void fontthing_fontattr(fontthing_t *, symbol **name, symbol **size, symbol **face)
{
    *name = gensym("facename");
    *size = gensym("facesize");
    *face = gensym("facestyle");
}
fontthing_t *fontthing_new(symbol *family)
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("guiinspectortest.fontthing", nullptr, nullptr, (long)sizeof(fontthing_t), nullptr, 0, 0);
        class_addattr(c, attr_offset_new("facename", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(fontthing_t, facename)));
        class_addattr(c, attr_offset_new("facesize", csym_float64, 0, nullptr, nullptr,
                                         (long)offsetof(fontthing_t, facesize)));
        class_addattr(c, attr_offset_new("facestyle", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(fontthing_t, facestyle)));
        class_addmethod(c, PLIX_METHOD(fontthing_fontattr), "inspector_fontattr", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fontthing_clueclass), "inspector_clueclass", A_CANT, 0);
    }
    auto *t = (fontthing_t *)object_alloc(c);
    t->facename = family;
    t->facesize = 13;
    t->facestyle = 0;
    return t;
}

TEST_F(GuiInspectorController, TheFontPanelOfASingleInspectorSetsItsObjectsFontDrawnInItsRow)
{
    object *panel = fontpanel_getinstance();
    ASSERT_NE(panel, nullptr);
    const juce::StringArray families = juce::Font::findAllTypefaceNames();
    ASSERT_GE(families.size(), 2) << "the tests' fonts are installed";
    const juce::String start = families[0], pick = families[families.size() - 1];
    fontthing_t *t = fontthing_new(gensym(start.toRawUTF8()));
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return s->windowview != nullptr; }));
    juce::Component *pc = nullptr;
    object_method(s->windowview, gensym("getcomponent"), &pc);
    juce::Component *window = pc ? pc->getTopLevelComponent() : nullptr;
    ASSERT_TRUE(window && gh::waitUntilPlaced(*window) && gh::showAndWait(*window, true));
    EXPECT_EQ(object_attr_getsym(s, gensym("fontname")), t->facename) << "the window's font is its object's";
    EXPECT_EQ(object_attr_getfloat(s, gensym("fontsize")), 13);

    t_jinspector *x = s->inspector;
    ASSERT_NE(x, nullptr);
    jinspector_setsearch(x, gensym("facename"));
    DataViewComponent *table = nullptr;
    LabelCustomComponent *row = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(s->windowview, x);
        row = table ? value_cell(table, x, "facename") : nullptr;
        return row && row->isShowing() && row->getLabel().getText() == start;
    })) << "the font's row";
    const juce::Image before = gh::grabScreen(row->getLabel().getScreenBounds());

    // The window's command opens the panel on its font; a family clicked there becomes the object's font.
    atom rv;
    atom_setlong(&rv, 0);
    ASSERT_EQ(object_method_typed(s, gensym("showfontpanel"), 0, nullptr, &rv), PLIX_ERR_NONE);
    object **targets = nullptr;
    ASSERT_EQ(fontpanel_gettargets(panel, &targets), 1);
    EXPECT_EQ(targets[0], (object *)s) << "the window is the panel's only target";
    ASSERT_TRUE(NativeFontPanel::exists());
    NativeFontPanel &fp = NativeFontPanel::get();
    ASSERT_TRUE(gh::waitUntilPlaced(fp));
    ASSERT_TRUE(gh::moveAndWait(fp, {700, 80}));
    EXPECT_EQ(fp.getSelectedFamily(), NativeFontPanel::resolve(start)) << "the panel shows the window's font";
    juce::ListBox &list = fp.getFamilyList();
    const int at = families.indexOf(pick, true);
    list.scrollToEnsureRowIsOnscreen(at);
    gh::settle();
    gh::click(list.localPointToGlobal(list.getRowPosition(at, true).getCentre()));
    ASSERT_TRUE(gh::waitFor([&] { return t->facename && juce::String(t->facename->s_name) == pick; }))
        << "the object's font is the family clicked";
    EXPECT_EQ(t->facesize, 13) << "its size kept";
    EXPECT_TRUE(gh::waitFor([&] { return row->getLabel().getText() == pick; })) << "its row says so";
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image after = gh::grabScreen(row->getLabel().getScreenBounds());
        if (after.getWidth() != before.getWidth() || after.getHeight() != before.getHeight())
            return true;
        for (int y = 0; y < after.getHeight(); y++)
            for (int xx = 0; xx < after.getWidth(); xx++)
                if (after.getPixelAt(xx, y) != before.getPixelAt(xx, y))
                    return true;
        return false;
    })) << "and draws the new name";
    object_method(panel, gensym("hide"));
    object_free(t);   // its window goes with it
    gh::settle();
}

TEST_F(GuiInspectorController, ThePointerOverARowOfASingleInspectorShowsItsClueInTheClueWindow)
{
    t_dictionary *clues = dictionary_fromjson(
        R"({"clues": [{"class": "guiinspectortest.clues", "elements": [{"id": "facesize", "head": "Face Size",)"
        R"( "text": "How big the face is drawn."}]}]})");
    ASSERT_NE(clues, nullptr);
    jclue_interface_fromdictionary(clues);
    object_free(clues);
    object *clue = jclue_show();
    ASSERT_NE(clue, nullptr) << "the clue window";
    jclue_writetext(0, "", "");
    gh::settle();
    fontthing_t *t = fontthing_new(gensym("DejaVu Sans"));
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return s->windowview != nullptr; }));
    juce::Component *pc = nullptr;
    object_method(s->windowview, gensym("getcomponent"), &pc);
    juce::Component *window = pc ? pc->getTopLevelComponent() : nullptr;
    ASSERT_TRUE(window && gh::waitUntilPlaced(*window) && gh::showAndWait(*window, true));
    t_jinspector *x = s->inspector;
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->clueclass, gensym("guiinspectortest.clues")) << "the object's clue class";
    jinspector_setsearch(x, gensym("face"));
    DataViewComponent *table = nullptr;
    LabelCustomComponent *size = nullptr, *name = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        table = table_of(s->windowview, x);
        size = table ? value_cell(table, x, "facesize") : nullptr;
        name = table ? value_cell(table, x, "facename") : nullptr;
        return size && size->isShowing() && name && name->isShowing();
    }));
    // The clue window, moved clear of the inspector's.
    juce::Component *cluewindow = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); i++)
        if (auto *c = juce::Desktop::getInstance().getComponent(i); c->getName() == "Clue")
            cluewindow = c;
    ASSERT_NE(cluewindow, nullptr) << "the clue window on the screen";
    ASSERT_TRUE(gh::moveAndWait(*cluewindow, {560, 80}));
    gh::settle();
    const juce::Rectangle<int> cluearea = cluewindow->getScreenBounds();
    const juce::Image empty = gh::grabScreen(cluearea);
    auto differs = [&](const juce::Image &a) {
        if (a.getWidth() != empty.getWidth() || a.getHeight() != empty.getHeight())
            return true;
        for (int y = 0; y < a.getHeight(); y++)
            for (int xx = 0; xx < a.getWidth(); xx++)
                if (a.getPixelAt(xx, y) != empty.getPixelAt(xx, y))
                    return true;
        return false;
    };
    // Over the size row's setting: the clue table's text under the object's clue class, drawn in the window.
    const juce::Rectangle<int> sb = size->getScreenBounds();
    gh::moveTo({sb.getX() - 40, sb.getCentreY()});
    ASSERT_TRUE(gh::waitFor([&] { return std::string(jclue_lasttext()) == "How big the face is drawn."; }))
        << jclue_lasttext();
    EXPECT_STREQ(jclue_lastheadline(), "Face Size");
    EXPECT_TRUE(gh::waitFor([&] { return differs(gh::grabScreen(cluearea)); }))
        << "the clue's text is drawn in the clue window";
    // Over a row the clue table has nothing for: the clue window is emptied as the pointer leaves the first.
    const juce::Rectangle<int> nb = name->getScreenBounds();
    gh::moveTo({nb.getX() - 40, nb.getCentreY()});
    EXPECT_TRUE(gh::waitFor([&] { return std::string(jclue_lastheadline()).empty(); })) << jclue_lastheadline();
    object_free(t);
    jclue_shutdown();   // its window goes
    gh::settle();
}

/* Two grabs of the same area: true when a pixel differs or the sizes do. */
bool images_differ(const juce::Image &a, const juce::Image &b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return true;
    for (int y = 0; y < a.getHeight(); y++)
        for (int x = 0; x < a.getWidth(); x++)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return true;
    return false;
}

/* The value cell of the attribute's row, whatever kind of cell it is. */
juce::Component *any_value_cell(DataViewComponent *table, t_jinspector *x, const char *attr)
{
    t_attreditor *e = jinspector_editor(x, gensym(attr));
    t_jdataview_section *sec = nullptr;
    t_atom_long row = e && e->shown ? jdataview_row2id(x->dv, e, &sec) : -1;
    auto *lb = table ? table->getListBox() : nullptr;
    if (row < 0 || !lb)
        return nullptr;
    const int col = (int)jdataview_colname2id(x->dv, gensym("value"));
    return lb->getSectionCellComponent(sec, col, (int)row);
}

/* The text the table gives the value cell of the attribute's row (what the cell draws). */
std::string row_text(DataViewComponent *table, t_jinspector *x, const char *attr)
{
    t_attreditor *e = jinspector_editor(x, gensym(attr));
    t_jdataview_section *sec = nullptr;
    t_atom_long row = e && e->shown ? jdataview_row2id(x->dv, e, &sec) : -1;
    if (row < 0 || !table)
        return "";
    char text[512] = "";
    table->getSectionCellText(sec, (int)row, (int)jdataview_colname2id(x->dv, gensym("value")), text,
                              (long)sizeof text);
    return text;
}

/* A configuration folder of the test's own for the preferences file, put back with the former one. */
struct ScopedConfigFolder {
    ScopedConfigFolder()
    {
        const char *was = std::getenv("XDG_CONFIG_HOME");
        had = was != nullptr;
        former = had ? was : "";
        char tmpl[] = "/tmp/plix-prefsfont-XXXXXX";
        const char *made = mkdtemp(tmpl);
        path = made ? made : "";
        if (made)
            setenv("XDG_CONFIG_HOME", made, 1);
    }
    ~ScopedConfigFolder()
    {
        if (had)
            setenv("XDG_CONFIG_HOME", former.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    /* The text of the preferences file written under the folder, or empty. */
    std::string preferencesText() const
    {
        for (const auto &e : std::filesystem::recursive_directory_iterator(path))
            if (e.path().filename() == PREFERENCES_FILENAME) {
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream t;
                t << in.rdbuf();
                return t.str();
            }
        return "";
    }
    bool had = false;
    std::string former, path;
};

/* Ctrl+, from a patcher window: the preferences' single inspector, its window placed and in front. */
t_singleinspector *ctrlCommaPreferences(t_patcherview *from, juce::Component **windowOut)
{
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    auto *pw = from ? jwind_getwindow((t_jwind *)from->v_window) : nullptr;
    if (!app || !pw || !gh::showAndWait(*pw, true) || !gh::pressKey("comma", gh::ctrl))
        return nullptr;
    t_singleinspector *s = nullptr;
    if (!gh::waitFor([&] { return (s = singleinspector_find(app)) != nullptr && s->windowview && s->inspector; }))
        return nullptr;
    juce::Component *pc = nullptr;
    object_method(s->windowview, gensym("getcomponent"), &pc);
    juce::Component *window = pc ? pc->getTopLevelComponent() : nullptr;
    if (!window || !gh::waitUntilPlaced(*window) || !gh::showAndWait(*window, true))
        return nullptr;
    gh::settle();
    *windowOut = window;
    return s;
}

TEST_F(GuiInspectorController, ThePreferencesFontRowsShowFontsSetsTheDefaultFontKeptAcrossARestart)
{
    ScopedConfigFolder config;
    ASSERT_FALSE(config.path.empty()) << "a configuration folder of the test's own";
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    ASSERT_NE(app, nullptr);
    ASSERT_NE(object_attr_get(app, gensym("default_fontname")), nullptr) << "the application has a default font";
    object *panel = fontpanel_getinstance();
    ASSERT_NE(panel, nullptr);
    const juce::StringArray families = juce::Font::findAllTypefaceNames();
    ASSERT_GE(families.size(), 2) << "the tests' fonts are installed";
    ASSERT_EQ(preferences_setsym("default_fontname", gensym("Arial")), PLIX_ERR_NONE);
    juce::String pick = families[families.size() - 1];
    if (NativeFontPanel::resolve("Arial") == pick)
        pick = families[0];

    t_patcherview *view = openWindow(60);
    ASSERT_NE(view, nullptr);
    juce::Component *window = nullptr;
    t_singleinspector *s = ctrlCommaPreferences(view, &window);
    ASSERT_NE(s, nullptr);
    jinspector_setsearch(s->inspector, gensym("Default Font Name"));
    juce::Component *row = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        row = any_value_cell(table_of(s->windowview, s->inspector), s->inspector, "default_fontname");
        return row && row->isShowing();
    })) << "the default font's row";
    const juce::Rectangle<int> rowArea = row->getScreenBounds();
    ASSERT_TRUE(gh::waitFor([&] { return colours_in(rowArea) > 3; })) << "the row draws the font's name";
    const juce::Image before = gh::grabScreen(rowArea);

    // A click on the row pops its font menu; its first item, "Show Fonts", opens the panel on the default font.
    MenuScript script([&](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(rowArea.getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return NativeFontPanel::exists() && NativeFontPanel::get().isShowing(); }))
        << "Show Fonts opens the font panel";
    EXPECT_TRUE(script.ran);
    object **targets = nullptr;
    ASSERT_GE(fontpanel_gettargets(panel, &targets), 1);
    NativeFontPanel &fp = NativeFontPanel::get();
    ASSERT_TRUE(gh::waitUntilPlaced(fp));
    ASSERT_TRUE(gh::moveAndWait(fp, {700, 80}));
    EXPECT_EQ(fp.getSelectedFamily(), NativeFontPanel::resolve("Arial")) << "the panel shows the default font";
    juce::ListBox &list = fp.getFamilyList();
    const int at = families.indexOf(pick, true);
    list.scrollToEnsureRowIsOnscreen(at);
    gh::settle();
    gh::click(list.localPointToGlobal(list.getRowPosition(at, true).getCentre()));
    ASSERT_TRUE(gh::waitFor([&] { return juce::String(preferences_getsym("default_fontname")->s_name) == pick; }))
        << "the family clicked is the default font: " << preferences_getsym("default_fontname")->s_name;
    EXPECT_TRUE(gh::waitFor([&] { return row_text(table_of(s->windowview, s->inspector), s->inspector,
                                                  "default_fontname") == pick.toStdString(); }))
        << "the row says so";
    EXPECT_TRUE(gh::waitFor([&] { return images_differ(before, gh::grabScreen(rowArea)); }))
        << "the row draws the new name";
    object_method(panel, gensym("hide"));

    // Quitting saves the preferences; the next start begins from the defaults and reads the file.
    object_free(s->inspector_patcher);
    gh::settle();
    preferences_shutdown();
    EXPECT_NE(config.preferencesText().find("\"default_fontname\" : \"" + pick.toStdString() + "\""),
              std::string::npos)
        << config.preferencesText();
    preferences_defaults();
    ASSERT_EQ(preferences_getsym("default_fontname"), gensym("Arial"));
    ASSERT_EQ(preferences_startup(), 0);
    EXPECT_EQ(juce::String(preferences_getsym("default_fontname")->s_name), pick) << "still the default";

    s = ctrlCommaPreferences(view, &window);
    ASSERT_NE(s, nullptr);
    jinspector_setsearch(s->inspector, gensym("Default Font Name"));
    ASSERT_TRUE(gh::waitFor([&] {
        row = any_value_cell(table_of(s->windowview, s->inspector), s->inspector, "default_fontname");
        return row && row->isShowing() && colours_in(row->getScreenBounds()) > 3;
    })) << "the row after the restart";
    EXPECT_TRUE(gh::waitFor([&] { return row_text(table_of(s->windowview, s->inspector), s->inspector,
                                                  "default_fontname") == pick.toStdString(); }))
        << "the row after the restart says "
        << row_text(table_of(s->windowview, s->inspector), s->inspector, "default_fontname");
    EXPECT_TRUE(gh::waitFor([&] { return images_differ(before, gh::grabScreen(row->getScreenBounds())); }))
        << "the row no longer draws the font it showed before";
    object_free(s->inspector_patcher);
    gh::settle();
    preferences_setsym("default_fontname", gensym("Arial"));
}

} // namespace
} // namespace guiinspectorcontroller_tests
