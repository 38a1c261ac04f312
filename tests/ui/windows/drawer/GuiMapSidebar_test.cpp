// The mappings pane in a real patcher window's sidebar, with real input, on a patcher of the test plug-in's
// dials: the toolbar's Mappings button opens the drawer on the mappings window's view of the patcher, whose rows
// are seen on the screen in the text colour; a Min typed into a cell becomes an undoable mapping step and the
// window's undo and redo items read after the step they would take; the Value column follows a dial; the
// title's check mark follows the keyboard focus, its toolbar item lit on the screen while it is checked; the
// pane's close button closes the drawer, and the window goes exactly once whether its view or its patcher goes
// first.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include "files/files.h"
#include "files/plugins/plugins.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace GuiMapSidebar_tests {
namespace {

namespace gh = plix_gui_harness;

const juce::Colour k_ink(0xffc02060);
const juce::Colour k_lit(0xff20b040);

std::string cell(t_jdataview *dv, const char *column, void *row)
{
    char text[256] = "";
    jdataview_getcelltext(dv, gensym(column), row, text, sizeof text);
    return text;
}

/* The row whose parameter cell reads name; null when none does. */
void *row_named(t_jdataview *dv, const std::string &name)
{
    void *found = nullptr;
    void **all = jdataview_getallrows(dv);
    for (long i = 0; all && all[i]; i++)
        if (cell(dv, "parameter", all[i]) == name)
            found = all[i];
    if (all)
        sysmem_freeptr(all);
    return found;
}

/* "source min..zod" of the patcher's MIDI mapping of dst, or "none". */
std::string mapped(t_jpatcher *p, symbol *dst)
{
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    if (!t || parameter_map_table_lookup(t, gensym("midi"), dst, &m) != 0)
        return "none";
    return std::string(m.srcname->s_name) + " " + std::to_string((int)m.min) + ".." + std::to_string((int)m.zod);
}

/* The pickup mode of the patcher's MIDI mapping of dst; -1 without one. */
long pickup_of(t_jpatcher *p, symbol *dst)
{
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    return t && parameter_map_table_lookup(t, gensym("midi"), dst, &m) == 0 ? (long)m.pickup : -1;
}

bool map_controller(t_jpatcher *p, const char *src, symbol *dst, double min, double zod)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym("midi");
    m.srcname = gensym(src);
    m.dstname = dst;
    m.min = min;
    m.zod = zod;
    m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
    t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
    const bool ok = d && parameter_map_docreate_direct(p, d) == 0;
    if (d)
        object_free(d);
    return ok;
}

/* The text of the first item of a menu holding one command. */
std::string item_text(t_jmenu *menu)
{
    auto *e = static_cast<t_jm *>(linklist_getindex(menu->m_sysmenu->j_items, 0));
    return e && e->j_text ? e->j_text->s_name : "";
}

class GuiMapSidebar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        pump_ = new toolbar_window_helper::ApplicationPump(true);   // parameters tell their hub from the scheduler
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
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons_, file), 0);
        path_addsearchpath(icons_, 0);
        short bundles = 0;
        ASSERT_EQ(path_frompathname(PLIX_TEST_PARAM_BUNDLES, &bundles, file), 0);
        ASSERT_EQ(external_load("paramdial.qxo", bundles, gensym("paramdial")), 0) << "the test plug-in's dial";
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
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
        drawercontroller_initclass();
        drawercontroller_fillseams();
        // A drawer wide enough for every column up to the menus.
        savedWidth = drawercontroller_sharedwidth();
        drawercontroller_setsharedwidth(560);
        short fixtures = 0;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(PLIX_TEST_PARAM_FIXTURES, &fixtures, file), 0);
        patcher = (t_jpatcher *)jpatcher_load("paramdials.plixpat", fixtures, 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        // The editing toolbar, which holds the Mappings button.
        object_attr_setsym(patcher, gensym("toolbarid"), gensym("patchereditor"));
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        juce::Component *f = nullptr;
        object_method(view, gensym("getframecomponent_nosearch"), &f);
        frame = dynamic_cast<PatcherFrameComponent *>(f);
        ASSERT_NE(frame, nullptr);
        for (const char *id : {"obj-1", "obj-2"}) {
            object *box = (object *)jpatcher_getboxfromid(patcher, gensym(id));
            ASSERT_NE(box, nullptr) << id;
            symbol *name = parameter_api_getparamname((object *)patcher, box);
            ASSERT_TRUE(name && name->s_name[0]) << id << " carries a parameter";
            names.push_back(name);
        }
        ASSERT_TRUE(map_controller(patcher, "7.ctrl.0.chan.midi", names[0], 100, 1000));
        ASSERT_TRUE(map_controller(patcher, "8.ctrl.0.chan.midi", names[1], 0, 2));
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        gh::settle();
        drawercontroller_setsharedwidth(savedWidth);
    }
    object *pane() { return object_attr_getobj(view->v_drawercontroller, gensym("activeview")); }
    object *sidebar()
    {
        object *p = pane();
        object *w = p ? object_attr_getobj(p, csym_owner) : nullptr;
        return w && object_classname(w) == gensym("parameter_map_window") ? w : nullptr;
    }
    void clickButton(PatcherFrameComponent *f, const char *command)
    {
        juce::Component *b = f ? f->getToolbarItemForCommand(command) : nullptr;
        ASSERT_NE(b, nullptr) << command << " is on the toolbar";
        ASSERT_TRUE(waitUntil([&] { return b->isShowing() && b->isEnabled(); })) << command;
        gh::click(gh::centreOf(*b));
        gh::settle();
    }
    /* Opens the sidebar on the mappings pane with the toolbar's button; the pane's table, shown. */
    DataViewComponent *openPane()
    {
        clickButton(frame, "showmappings");
        if (!waitUntil([&] { return sidebar() != nullptr && frame->isDrawerOpen(); }))
            return nullptr;
        DataViewComponent *table = nullptr;
        const bool shown = waitUntil([&] {
            table = tableOf(pane());
            return table && table->isShowing() && table->getHeight() > 100 &&
                   window->getScreenBounds().contains(table->getScreenBounds());
        });
        if (!shown)
            ADD_FAILURE() << "the table " << (table ? table->getScreenBounds().toString().toStdString() : "none")
                          << " showing " << (table && table->isShowing()) << " in the window "
                          << window->getScreenBounds().toString().toStdString();
        return shown ? table : nullptr;
    }
    DataViewComponent *tableOf(object *paneview)
    {
        t_jpatcher *wp = parameter_map_window_getpatcher(sidebar());
        object *box = nullptr;
        for (t_jbox *b = wp ? (t_jbox *)jpatcher_get_firstobject(wp) : nullptr; b; b = jbox_get_nextobject(b))
            if (jbox_get_plixclass(b) == gensym("parameter_map_windata"))
                box = (object *)b;
        juce::Component *bc = nullptr;
        if (paneview && box)
            object_method(paneview, gensym("boxcomponent"), box, &bc);
        return bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                  : nullptr;
    }
    juce::Component *cellOf(DataViewComponent *table, const char *column, void *row)
    {
        t_jdataview *model = table->getDataView();
        t_jdataview_section *first = jdataview_getnthsection(model, 0);
        for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, first); ++r)
            if (jdataview_id2row(model, first, r) == row)
                return table->getListBox()->getSectionCellComponent(
                    first, (int)jdataview_colname2id(model, gensym(column)), (int)r);
        return nullptr;
    }
    /* Pixels of the screen area near the ink colour. */
    static int inkIn(juce::Rectangle<int> area)
    {
        const juce::Image img = gh::grabScreen(area);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += colours_near(img.getPixelAt(x, y), k_ink, 60);
        return n;
    }
    /* Pixels of the screen area near the colour of a toolbar item that is on. */
    static int litIn(juce::Rectangle<int> area)
    {
        const juce::Image img = gh::grabScreen(area);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += colours_near(img.getPixelAt(x, y), k_lit, 40);
        return n;
    }
    bool waitUntil(const std::function<bool()> &f) { return gh::waitFor([&] { gh::settle(); return f(); }, 5000); }

    static gh::Session *session_;
    static toolbar_window_helper::ApplicationPump *pump_;
    static short icons_;
    // The cells' text colour from before the table is made to after it goes.
    ScopedThemeColour ink{"plixwindow_posttext", k_ink};
    // Toolbar items that are on, in a colour of their own.
    ScopedThemeColour on{"toolbar_enabled_on", k_lit};
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherFrameComponent *frame = nullptr;
    std::vector<symbol *> names;
    t_atom_long savedWidth = 0;
};
gh::Session *GuiMapSidebar::session_ = nullptr;
toolbar_window_helper::ApplicationPump *GuiMapSidebar::pump_ = nullptr;
short GuiMapSidebar::icons_ = 0;

TEST_F(GuiMapSidebar, TheToolbarOpensThePaneWhoseRowsShowAndTakeTypedEditsWithNamedUndo)
{
    DataViewComponent *table = openPane();
    ASSERT_NE(table, nullptr) << "the drawer shows the mappings table on the screen";
    object *mw = sidebar();
    EXPECT_STREQ(object_attr_getsym(view->v_drawercontroller, gensym("activeviewname"))->s_name, "Mappings");
    t_jdataview *dv = parameter_map_window_getdataview(mw);
    ASSERT_NE(dv, nullptr);
    ASSERT_TRUE(waitUntil([&] { return jdataview_getnumrows(dv) == 2; })) << jdataview_getnumrows(dv);
    void *first = row_named(dv, names[0]->s_name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cell(dv, "source", first), "CC#7/1");

    // Both rows' text is on the screen in the cells' colour; the table below them is empty.
    juce::Component *src0 = cellOf(table, "source", first);
    juce::Component *src1 = cellOf(table, "source", row_named(dv, names[1]->s_name));
    ASSERT_TRUE(src0 && src1);
    ASSERT_TRUE(waitUntil([&] { return src0->isShowing() && src1->isShowing(); }));
    const juce::Rectangle<int> r0 = src0->getScreenBounds(), r1 = src1->getScreenBounds();
    EXPECT_GT(inkIn(r0), 8) << "the first row's source text is drawn";
    EXPECT_GT(inkIn(r1), 8) << "the second row's source text is drawn";
    const juce::Rectangle<int> below(r1.getX(), r1.getBottom() + r1.getHeight(), r1.getWidth() * 3, r1.getHeight() * 2);
    ASSERT_TRUE(table->getScreenBounds().contains(below));
    EXPECT_EQ(inkIn(below), 0) << "no third row";
    gh::saveSnapshot(*window, "mappings_sidebar");

    // Min typed into the first row's cell: one undoable mapping step, shown once the table refreshes.
    auto *label = dynamic_cast<LabelCustomComponent *>(cellOf(table, "min", first));
    ASSERT_NE(label, nullptr);
    const auto at = label->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    ASSERT_TRUE(waitUntil([&] { return label->isEditing(); })) << "a double click edits the cell";
    ASSERT_TRUE(gh::pressKey("a", gh::ctrl) && gh::typeText("300") && gh::pressKey("Return"));
    ASSERT_TRUE(waitUntil([&] { return mapped(patcher, names[0]) == "7.ctrl.0.chan.midi 300..1000"; }))
        << mapped(patcher, names[0]);
    ASSERT_TRUE(waitUntil([&] {
        void *r = row_named(dv, names[0]->s_name);
        return r && cell(dv, "min", r) == "300.000";
    }));

    // The window's undo and redo items read after the step they would take, their own texts otherwise.
    auto *pc = (t_jpatchercontroller *)patcher->p_controller;
    ASSERT_NE(pc, nullptr);
    t_jmenu *undo = jmenu_new(gensym("mapsidebar_undo"), gensym("Edit"), gensym(""), gensym(""), gensym(""),
                              gensym(""), gensym(""), gensym(""), 0, 0, 0, nullptr);
    t_jmenu *redo = jmenu_new(gensym("mapsidebar_redo"), gensym("Edit"), gensym(""), gensym(""), gensym(""),
                              gensym(""), gensym(""), gensym(""), 0, 0, 0, nullptr);
    ASSERT_TRUE(undo && redo && jcommand_lookup(gensym("undo")) && jcommand_lookup(gensym("redo")));
    jmenu_add(undo, jcommand_lookup(gensym("undo")));
    jmenu_add(redo, jcommand_lookup(gensym("redo")));
    const std::string step = jpatchercontroller_topundoname(pc);
    ASSERT_FALSE(step.empty());
    atom steps;
    atom_setlong(&steps, 5);
    const struct {
        const char *what;
        std::function<void()> act;
        long undoOn, redoOn;
        std::string undoText, redoText;
    } states[] = {
        {"after the typed Min", [] {}, 1, 0, "Undo " + step, "Redo"},
        {"after a parameter edit",
         [&] { ASSERT_EQ(jpatchercontroller_setparameterattr(pc, names[0], gensym("parameter_steps"), 1, &steps), 0); },
         0, 0, "Undo", "Redo"},
        {"the parameter edit undone", [&] { ASSERT_EQ(jpatchercontroller_undo(pc), 0); }, 1, 1, "Undo " + step, "Redo"},
        {"the Min undone too", [&] { ASSERT_EQ(jpatchercontroller_undo(pc), 0); }, 0, 1, "Undo", "Redo " + step},
    };
    for (const auto &s : states) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(s.act());
        EXPECT_EQ(object_commandenabled(mw, gensym("undo")), s.undoOn);
        EXPECT_EQ(object_commandenabled(mw, gensym("redo")), s.redoOn);
        EXPECT_EQ(item_text(undo), s.undoText);
        EXPECT_EQ(item_text(redo), s.redoText);
    }
    EXPECT_EQ(mapped(patcher, names[0]), "7.ctrl.0.chan.midi 100..1000");
    atom rv;
    ASSERT_EQ(object_handlecommand(mw, gensym("redo"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(mapped(patcher, names[0]), "7.ctrl.0.chan.midi 300..1000") << "the window's redo";
    object_free(undo);
    object_free(redo);

    // "Scale" picked from the Pickup menu with the keys: the mapping's pickup mode becomes its index, and the cell
    // shows its label.
    {
        juce::Component *pickup = cellOf(table, "pickup", row_named(dv, names[0]->s_name));
        ASSERT_NE(pickup, nullptr);
        MenuScript script([](juce::Component &) {
            for (int i = 0; i < 3; ++i)
                gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(gh::centreOf(*pickup));
        ASSERT_TRUE(waitUntil([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return pickup_of(patcher, names[0]) == 2; })) << pickup_of(patcher, names[0]);
        void *r = nullptr;
        ASSERT_TRUE(waitUntil([&] { r = row_named(dv, names[0]->s_name); return r && cell(dv, "pickup", r) == "Scale"; }));
        auto *shown = dynamic_cast<MenuCustomComponent *>(cellOf(table, "pickup", r));
        ASSERT_NE(shown, nullptr);
        // The text right of the menu's arrows spans a word's width (the mode's index alone would be one digit).
        const juce::Rectangle<int> b = shown->getScreenBounds();
        int columns = 0;
        ASSERT_TRUE(waitUntil([&] {
            const juce::Image img = gh::grabScreen(b.withTrimmedLeft(14));
            columns = 0;
            for (int x = 0; x < img.getWidth(); x++)
                for (int y = 0; y < img.getHeight(); y++)
                    if (colours_near(img.getPixelAt(x, y), k_ink, 60)) {
                        columns++;
                        break;
                    }
            return columns > 15;
        })) << "the cell shows the label of its mode: " << columns << " columns of text";
    }

    // The Value column reads the dial and follows the values its hub is given (as a host's automation sets them)
    // on the screen.
    object *dial = jbox_getobject(jpatcher_getboxfromid(patcher, gensym("obj-1")));
    ASSERT_NE(dial, nullptr);
    t_param_object *record = object_parameter_getparameter(dial);
    ASSERT_NE(record, nullptr);
    double v = 0.25;
    for (int i = 0; i < 2; i++, v = 0.75) {
        param_object_parameter_settarvixval(record, v);
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_getvalueof(dial, &ac, &av), 0);
        ASSERT_GT(ac, 0);
        char want[32];
        std::snprintf(want, sizeof want, "%0.3f", atom_getfloat(av));
        sysmem_freeptr(av);
        SCOPED_TRACE(want);
        ASSERT_TRUE(waitUntil([&] {
            void *r = row_named(dv, names[0]->s_name);
            auto *value = r ? dynamic_cast<LabelCustomComponent *>(cellOf(table, "value", r)) : nullptr;
            return r && cell(dv, "value", r) == want && value && value->getLabel().getText() == want;
        })) << "the value cell shows " << want << ", not " << [&] {
            void *r = row_named(dv, names[0]->s_name);
            auto *value = r ? dynamic_cast<LabelCustomComponent *>(cellOf(table, "value", r)) : nullptr;
            return (r ? cell(dv, "value", r) : std::string("no row")) + " / " +
                   (value ? value->getLabel().getText().toStdString() : std::string("no cell"));
        }();
    }
}

TEST_F(GuiMapSidebar, TheTitleFollowsTheFocusTheCloseButtonClosesAndTheWindowGoesOnce)
{
    DataViewComponent *table = openPane();
    ASSERT_NE(table, nullptr);
    object *mw = sidebar();
    object *paneview = pane();
    t_jdataview *dv = parameter_map_window_getdataview(mw);
    ASSERT_TRUE(waitUntil([&] { return jdataview_getnumrows(dv) == 2; }));

    // The title's check mark, the interface file's command the pane's toolbar shows first: on while the pane's
    // view has the keyboard focus, off once the patcher has it. On the screen the item is drawn in the colour
    // of an item that is on only while it is checked.
    symbol *title = gensym("titleenabler");
    ASSERT_NE(jcommand_lookup(title), nullptr) << "the interface file defines the title's command";
    auto checked = [&] {
        long state = -1;
        object_commandenabled(mw, title);
        jmenu_command_getstate(title, &state);
        return state;
    };
    juce::Component *pf = nullptr;
    object_method(paneview, gensym("getframecomponent_nosearch"), &pf);
    auto *paneframe = dynamic_cast<PatcherFrameComponent *>(pf);
    ASSERT_NE(paneframe, nullptr);
    juce::Component *item = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        item = paneframe->getToolbarItemForCommand("titleenabler");
        return item && item->isShowing() && item->getWidth() > 0;
    })) << "the pane's toolbar shows the title item";
    auto lit = [&] { return litIn(item->getScreenBounds()); };
    juce::Component *row = cellOf(table, "parameter", row_named(dv, names[1]->s_name));
    ASSERT_NE(row, nullptr);
    gh::click(juce::Point<int>(table->getScreenX() + 4, row->getScreenBounds().getCentreY()));
    ASSERT_TRUE(waitUntil([&] { return checked() == 1; })) << "a click in the pane gives its view the focus";
    ASSERT_TRUE(waitUntil([&] { return lit() > 20; })) << "the title item is lit: " << lit() << " pixels";
    gh::saveImage(gh::grabScreen(item->getScreenBounds()), "mapsidebar-title-on");
    juce::Component *canvas = nullptr;
    object_method(view, gensym("getcomponent"), &canvas);
    ASSERT_NE(canvas, nullptr);
    gh::click(gh::centreOf(*canvas));
    ASSERT_TRUE(waitUntil([&] { return checked() == 0; })) << "a click in the patcher takes the focus away";
    ASSERT_TRUE(waitUntil([&] { return lit() == 0; })) << "the title item is not lit: " << lit() << " pixels";
    gh::saveImage(gh::grabScreen(item->getScreenBounds()), "mapsidebar-title-off");

    // The pane's toolbar acts on the pane though the patcher beside it has the focus: its Remove button removes
    // the mapping of the row selected in the pane.
    juce::Component *panef = nullptr;
    object_method(pane(), gensym("getframecomponent_nosearch"), &panef);
    ASSERT_NO_FATAL_FAILURE(clickButton(dynamic_cast<PatcherFrameComponent *>(panef), "removemap"));
    ASSERT_TRUE(waitUntil([&] { return jdataview_getnumrows(dv) == 1; })) << "the selected mapping was removed";
    EXPECT_EQ(row_named(dv, names[1]->s_name), nullptr);
    EXPECT_NE(row_named(dv, names[0]->s_name), nullptr);
    ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)patcher->p_controller), PLIX_ERR_NONE);
    ASSERT_TRUE(waitUntil([&] { return jdataview_getnumrows(dv) == 2; })) << "and its undo brought it back";

    // The pane's close button closes the drawer; the Mappings button shows the same pane again.
    auto closeButton = [&] {
        juce::Component *pf = nullptr;
        object_method(pane(), gensym("getframecomponent_nosearch"), &pf);
        clickButton(dynamic_cast<PatcherFrameComponent *>(pf), "closesidebar");
    };
    ASSERT_NO_FATAL_FAILURE(closeButton());
    ASSERT_TRUE(waitUntil([&] { return !frame->isDrawerOpen(); })) << "the close button closes the sidebar";
    ASSERT_NE(openPane(), nullptr);
    EXPECT_EQ(pane(), paneview) << "made once";
    EXPECT_EQ(sidebar(), mw);

    // The close button again, the pane's view having the focus now (the window object takes the command).
    row = cellOf(table, "parameter", row_named(dv, names[1]->s_name));
    ASSERT_NE(row, nullptr);
    gh::click(juce::Point<int>(table->getScreenX() + 4, row->getScreenBounds().getCentreY()));
    ASSERT_TRUE(waitUntil([&] { return checked() == 1; }));
    ASSERT_NO_FATAL_FAILURE(closeButton());
    ASSERT_TRUE(waitUntil([&] { return !frame->isDrawerOpen(); }));

    // The window goes with its view, once: here the view is closed first (its patcher with it); the teardown
    // frees the patcher window with a pane left to close.
    symbol *wid = parameter_map_window_getpatcher(mw)->p_patcherid;
    object_method(paneview, gensym("close"));
    ASSERT_TRUE(waitUntil([&] { return jpatcher_frompatcherid(wid) == nullptr; })) << "the pane's patcher went";
    ASSERT_NE(openPane(), nullptr) << "a new pane once the old one went";
    EXPECT_NE(pane(), paneview);
    object *held = nullptr;
    EXPECT_EQ(object_obex_lookup(pane(), gensym("##mappingswindow##"), &held), PLIX_ERR_NONE);
    EXPECT_EQ(held, sidebar()) << "the pane view holds its window";
}

} // namespace
} // namespace GuiMapSidebar_tests
