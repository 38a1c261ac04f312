// The mappings window on a real window under a window manager: a "mappings" box's double-click opens it on
// the kind the patcher maps, its rows read the mappings of the kind its tab shows, a click on the tab switches
// the kind, a Min and a source name typed into their cells with real input become undoable mapping steps (a
// source that names no control leaves the mapping as it was), and a selected row deleted from the window's
// command goes, comes back on the window's undo and goes again on its redo; the mappings saved to a file
// the save dialog chose, all deleted, and loaded back from the file chosen in the open dialog as one step
// (with dialogs suppressed neither command does anything).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/tabbox.h"
#include "params/hub/hub_fixture_helper.h"
#include "app/appobject/dialogsuppress.h"
#include "files/files.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/param_box_helper.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/params_seams.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/datacells_seams.h"
#include "kernel/containers/dictionary.h"
#include "data/boxtext/boxtext.h"

namespace GuiMapWindow_tests {
namespace {

namespace gh = plix_gui_harness;

std::string cell(t_jdataview *dv, const char *column, void *row)
{
    char text[256] = "";
    jdataview_getcelltext(dv, gensym(column), row, text, sizeof text);
    return text;
}

/* The row whose parameter cell reads name; null when none does. */
void *row_named(t_jdataview *dv, const char *name)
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

/* "source min..zod" of the patcher's mapping of the kind for dst, or "none". */
std::string mapped(t_jpatcher *p, const char *kind, const char *dst)
{
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    if (!t || parameter_map_table_lookup(t, gensym(kind), gensym(dst), &m) != 0)
        return "none";
    return std::string(m.srcname->s_name) + " " + std::to_string((int)m.min) + ".." + std::to_string((int)m.zod);
}

bool map_guimapwindow(t_jpatcher *p, const char *kind, symbol *src, const char *dst, long flags)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym(kind);
    m.srcname = src;
    m.dstname = gensym(dst);
    m.min = 0;
    m.zod = 100;
    m.flags = (uint32_t)flags;
    t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
    const bool ok = d && parameter_map_docreate_direct(p, d) == 0;
    if (d)
        object_free(d);
    return ok;
}

juce::Component *box_component(t_jpatcher *window, object *box)
{
    auto *v = (t_patcherview *)jpatcher_get_firstview(window);
    juce::Component *bc = nullptr;
    if (v && box)
        object_method(v, gensym("boxcomponent"), box, &bc);
    return bc;
}

DataViewComponent *shown_table(t_jpatcher *window, object *box)
{
    DataViewComponent *table = nullptr;
    gh::waitFor([&] {
        juce::Component *bc = box_component(window, box);
        table =
            bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent()) : nullptr;
        return table && table->isShowing() && table->getWidth() > 0;
    });
    if (table)
        if (auto *w = table->getTopLevelComponent())
            gh::showAndWait(*w, true);
    gh::settle();
    return table;
}

juce::Component *cell_component(DataViewComponent *table, const char *column, void *row)
{
    t_jdataview *model = table->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(model, 0);
    for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, first); ++r)
        if (jdataview_id2row(model, first, r) == row)
            return table->getListBox()->getSectionCellComponent(first, (int)jdataview_colname2id(model, gensym(column)),
                                                                (int)r);
    return nullptr;
}

bool type_into(DataViewComponent *table, const char *column, const char *param, const char *text)
{
    auto *label = dynamic_cast<LabelCustomComponent *>(cell_component(table, column, row_named(table->getDataView(),
                                                                                             param)));
    if (!label)
        return false;
    const auto at = label->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    if (!gh::waitFor([&] { return label->isEditing(); }))
        return false;
    return gh::pressKey("a", gh::ctrl) && gh::typeText(text) && gh::pressKey("Return");
}

/* Waits for the condition while running the main queue, where the table's refresh runs (the application's
** loop runs it by itself; a test process has no pump of it). */
bool refreshed(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return gh::waitFor(
        [&] {
            drain_main_queue();
            return condition();
        },
        timeoutMs);
}

bool command(object *window, const char *name)
{
    atom rv;
    return object_commandenabled(window, gensym(name)) &&
           object_handlecommand(window, gensym(name), 0, nullptr, &rv) == PLIX_ERR_NONE;
}

/* The file dialogs as a user who picks the test's folder: the save dialog keeps the offered name. */
short s_folder = 0;
std::string s_offered;
short chosen_save(char *name, short *path, t_fourcc *type, const t_fourcc *, short)
{
    s_offered = name;
    *path = s_folder;
    *type = PARAMETER_MAP_FILETYPE;
    return 0;
}
short chosen_open(char *name, short *path, t_fourcc *type, const t_fourcc *, short)
{
    std::snprintf(name, MAX_PATH_CHARS, "%s", s_offered.c_str());
    *path = s_folder;
    *type = PARAMETER_MAP_FILETYPE;
    return 0;
}

class GuiMapWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};
gh::Session *GuiMapWindow::session_ = nullptr;

TEST_F(GuiMapWindow, TabRowsTypedEditsDeleteUndoRedoSaveAndLoad)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    for (const char *n : {"alpha", "beta", "gamma"})
        ASSERT_NE(set_dial(hp.p, n, {"parameter_range 0 100"}), nullptr) << n;
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    symbol *key_a = parameter_map_source_key_setreadablename(gensym("a"));
    ASSERT_NE(key_a, nullptr);
    ASSERT_TRUE(map_guimapwindow(hp.p, "key", key_a, "gamma", PARAMETER_MAP_FLAG_BUTTON));

    // Only key mappings: the window opens on the "Keyboard" tab, from a mappings box's double-click.
    object *mapbox = newobject_sprintf((object *)hp.p, "@plixclass newobj @text mappings @patching_rect 10. 10. 80. 22.");
    ASSERT_NE(mapbox, nullptr);
    object *mapobj = jbox_get_object(mapbox);
    ASSERT_NE(mapobj, nullptr);
    object_method(mapobj, gensym("dblclick"));
    object *window = parameter_map_window_open((object *)hp.p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(parameter_map_window_open((object *)hp.p), window) << "the patcher has one mappings window";
    EXPECT_EQ(parameter_map_window_getfilter(window), gensym("key"));
    t_jpatcher *wp = parameter_map_window_getpatcher(window);
    ASSERT_NE(wp, nullptr);
    t_jdataview *dv = parameter_map_window_getdataview(window);
    ASSERT_NE(dv, nullptr);
    object *tab = parameter_map_window_gettab(window);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tabbox_active(tab), 1);
    object *tablebox = nullptr;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(wp); b; b = jbox_get_nextobject(b))
        if (jbox_get_plixclass(b) == gensym("parameter_map_windata"))
            tablebox = (object *)b;
    ASSERT_NE(tablebox, nullptr);
    DataViewComponent *table = shown_table(wp, tablebox);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(jdataview_getnumrows(dv), 1);
    void *g = row_named(dv, "gamma");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(cell(dv, "source", g), "a");
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("exponent"), g), 0) << "a key's exponent is not editable";
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("relative"), g), 0);
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("min"), g), 1);

    // MIDI mappings made meanwhile reach the window by the table's refresh.
    ASSERT_TRUE(map_guimapwindow(hp.p, "midi", gensym("7.ctrl.0.chan.midi"), "alpha", PARAMETER_MAP_FLAG_CONTINUOUS));
    ASSERT_TRUE(map_guimapwindow(hp.p, "midi", gensym("8.ctrl.0.chan.midi"), "beta", PARAMETER_MAP_FLAG_CONTINUOUS));

    // A click on the left half of the tab shows the MIDI rows.
    juce::Component *tabc = box_component(wp, tab);
    ASSERT_NE(tabc, nullptr);
    gh::click(tabc->localPointToGlobal(juce::Point<int>(tabc->getWidth() / 4, tabc->getHeight() / 2)));
    ASSERT_TRUE(refreshed([&] { return parameter_map_window_getfilter(window) == gensym("midi"); }));
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 2; })) << jdataview_getnumrows(dv);
    void *a = row_named(dv, "alpha");
    ASSERT_NE(a, nullptr);
    const struct {
        const char *column, *text;
    } texts[] = {{"source", "CC#7/1"}, {"min", "0.000"}, {"zod", "100.000"}, {"steps", "0"},
                 {"relative", "Off"},  {"trigger", "Toggle"}, {"pickup", "Off"}, {"active", "1"}};
    for (const auto &t : texts)
        EXPECT_EQ(cell(dv, t.column, a), t.text) << t.column;
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("relative"), a), 1);
    t_jpatchercontroller *pc = (t_jpatchercontroller *)hp.p->p_controller;
    ASSERT_NE(pc, nullptr);

    // Min typed: one undoable step, shown once the table refreshes.
    ASSERT_TRUE(type_into(table, "min", "alpha", "12"));
    ASSERT_TRUE(refreshed([&] { return mapped(hp.p, "midi", "alpha") == "7.ctrl.0.chan.midi 12..100"; }))
        << mapped(hp.p, "midi", "alpha");
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "alpha") && cell(dv, "min", row_named(dv, "alpha")) == "12.000"; }));
    {
        void **sel = jdataview_getselectedrows(dv);
        EXPECT_TRUE(sel && sel[0] == row_named(dv, "alpha") && !sel[1]) << "the edited row stays selected";
        if (sel)
            sysmem_freeptr(sel);
    }
    EXPECT_EQ(std::string(jpatchercontroller_topundocategory(pc)->s_name), "parameter_map");

    // Steps of one name made in quick succession join into one: the next edit comes as a user's would.
    juce::Thread::sleep(250);
    // A source typed: controller 9 on channel 2; then a source that names no control changes nothing.
    ASSERT_TRUE(type_into(table, "source", "alpha", "CC#9/2"));
    ASSERT_TRUE(refreshed([&] { return mapped(hp.p, "midi", "alpha") == "9.ctrl.1.chan.midi 12..100"; }))
        << mapped(hp.p, "midi", "alpha");
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "alpha") && cell(dv, "source", row_named(dv, "alpha")) == "CC#9/2"; }));
    ASSERT_TRUE(type_into(table, "source", "beta", "CC#200"));
    gh::settle();
    EXPECT_EQ(mapped(hp.p, "midi", "beta"), "8.ctrl.0.chan.midi 0..100");
    ASSERT_NE(row_named(dv, "beta"), nullptr);
    EXPECT_EQ(cell(dv, "source", row_named(dv, "beta")), "CC#8/1");

    // The window's undo takes the source back, its redo gives it again.
    ASSERT_TRUE(command(window, "undo"));
    EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "7.ctrl.0.chan.midi 12..100");
    ASSERT_TRUE(command(window, "redo"));
    EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "9.ctrl.1.chan.midi 12..100");

    // beta's row selected by a click and deleted by the window's command; undo and redo.
    gh::settle();
    drain_main_queue(); // the refill the redo asked for, which would drop the selection made before it
    void *b = row_named(dv, "beta");
    ASSERT_NE(b, nullptr);
    juce::Component *param = cell_component(table, "parameter", b);
    ASSERT_NE(param, nullptr);
    gh::click(param->getScreenBounds().getCentre());
    ASSERT_TRUE(refreshed([&] {
        void **sel = jdataview_getselectedrows(dv);
        const bool one = sel && sel[0] == row_named(dv, "beta") && !sel[1];
        if (sel)
            sysmem_freeptr(sel);
        return one;
    }));
    gh::pressKey("Escape"); // a click may have begun an edit of the name
    ASSERT_TRUE(command(window, "removemap"));
    EXPECT_EQ(mapped(hp.p, "midi", "beta"), "none");
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 1 && !row_named(dv, "beta"); }));
    ASSERT_TRUE(command(window, "undo"));
    EXPECT_EQ(mapped(hp.p, "midi", "beta"), "8.ctrl.0.chan.midi 0..100");
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "beta") != nullptr; }));
    ASSERT_TRUE(command(window, "redo"));
    EXPECT_EQ(mapped(hp.p, "midi", "beta"), "none");
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 1; }));
    EXPECT_EQ(mapped(hp.p, "key", "gamma"), std::string(key_a->s_name) + " 0..100") << "the other kind is kept";

    // Saved to a mapping file, all deleted, then loaded back from the file as one undoable step.
    const std::string dir = testing::TempDir() + "plix-mapwindow-" + std::to_string((long)getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(dir.c_str(), &s_folder, file), 0);
    const params_dialogseams kept = g_params_dialogseams;
    {
        // Dialogs that answer cancelled, as every dialog does while dialogs are suppressed: nothing happens.
        const t_atom_long was = g_plix_testing_dialogsuppress;
        g_plix_testing_dialogsuppress = 1;
        g_params_dialogseams = g_params_dialogseams_defaults;
        ASSERT_TRUE(command(window, "savemappings"));
        ASSERT_TRUE(command(window, "loadmappings"));
        g_plix_testing_dialogsuppress = was;
        EXPECT_TRUE(std::filesystem::is_empty(dir));
        EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "9.ctrl.1.chan.midi 12..100");
    }
    g_params_dialogseams.saveasdialog_extended = chosen_save;
    g_params_dialogseams.open_dialog = chosen_open;
    ASSERT_TRUE(command(window, "savemappings"));
    EXPECT_EQ(s_offered, "Untitled.plixmap");
    EXPECT_TRUE(std::filesystem::exists(dir + "/Untitled.plixmap"));
    juce::Thread::sleep(250);
    ASSERT_TRUE(command(window, "removeallmaps"));
    EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "none");
    EXPECT_EQ(mapped(hp.p, "key", "gamma"), "none");
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 0; }));
    juce::Thread::sleep(250);
    ASSERT_TRUE(command(window, "loadmappings"));
    g_params_dialogseams = kept;
    EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "9.ctrl.1.chan.midi 12..100");
    EXPECT_EQ(mapped(hp.p, "key", "gamma"), std::string(key_a->s_name) + " 0..100");
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 1 && row_named(dv, "alpha"); }));
    EXPECT_EQ(cell(dv, "source", row_named(dv, "alpha")), "CC#9/2");
    ASSERT_TRUE(command(window, "undo"));
    EXPECT_EQ(mapped(hp.p, "midi", "alpha"), "none") << "the load is one step";
    std::filesystem::remove_all(dir);

    object_free(wp);
    gh::settle();
}

TEST_F(GuiMapWindow, ABoxDeletedTakesItsRowAndThePatcherGoneEmptiesTheWindow)
{
    auto hp = std::make_unique<HubPatcher>();
    ASSERT_NE(hp->p, nullptr);
    t_param_object *a = set_dial(hp->p, "alpha", {"parameter_range 0 100"});
    ASSERT_NE(set_dial(hp->p, "beta", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(gathered_hub(hp->p), nullptr);
    ASSERT_TRUE(map_guimapwindow(hp->p, "midi", gensym("7.ctrl.0.chan.midi"), "alpha", PARAMETER_MAP_FLAG_CONTINUOUS));
    ASSERT_TRUE(map_guimapwindow(hp->p, "midi", gensym("60.note.0.chan.midi"), "beta", PARAMETER_MAP_FLAG_BUTTON));
    object *window = parameter_map_window_open((object *)hp->p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(parameter_map_window_getfilter(window), gensym("midi"));
    t_jpatcher *wp = parameter_map_window_getpatcher(window);
    t_jdataview *dv = parameter_map_window_getdataview(window);
    ASSERT_TRUE(wp && dv);
    ASSERT_EQ(jdataview_getnumrows(dv), 2);
    void *note = row_named(dv, "beta");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(cell(dv, "source", note), "NOTE#60/1");
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("steps"), note), 0) << "a note's steps are not editable";
    EXPECT_EQ(jdataview_getcelleditable(dv, gensym("relative"), note), 0);

    // The column labels and menus that read differently from the saved keys and values.
    const struct {
        const char *column, *label;
    } labels[] = {{"zod", "Maximum"}, {"min", "Min."}, {"relative", "Relative Mode"}, {"active", "On"}};
    for (const auto &l : labels) {
        t_jcolumn *c = jdataview_getnamedcolumn(dv, gensym(l.column));
        ASSERT_NE(c, nullptr) << l.column;
        EXPECT_EQ(std::string(jcolumn_getlabel(c)->s_name), l.label);
    }
    void *cc = row_named(dv, "alpha");
    ASSERT_NE(cc, nullptr);
    const struct {
        const char *column, *items;
    } menus[] = {
        {"relative", "Off|Relative (1..3 / 127..125)|Relative (64 \xc2\xb1 n)|Relative (16 \xc2\xb1 n)"},
        {"trigger", "Toggle|Momentary Switch|Cycle|Retrigger"},
        {"pickup", "Off|Pickup|Scale"},
    };
    for (const auto &m : menus) {
        std::vector<atom> items(16);
        long count = (long)items.size();
        char *enabled = nullptr;
        long current = -1;
        jdataview_getcellmenu(dv, gensym(m.column), cc, &count, items.data(), &enabled, &current);
        std::string joined;
        for (long i = 0; i < count; i++)
            joined += (i ? "|" : "") + std::string(atom_getsym(&items[(size_t)i])->s_name);
        if (enabled)
            sysmem_freeptr(enabled);
        EXPECT_EQ(joined, m.items) << m.column;
        EXPECT_EQ(current, 0) << m.column;
    }

    // "Scale" picked in the pickup menu: one undoable step; picking it again records nothing.
    t_jpatchercontroller *pc = (t_jpatchercontroller *)hp->p->p_controller;
    ASSERT_NE(pc, nullptr);
    atom scale;
    atom_setlong(&scale, 2);
    jdataview_setcellvalue(dv, gensym("pickup"), cc, 1, &scale);
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "alpha") && cell(dv, "pickup", row_named(dv, "alpha")) == "Scale"; }));
    const t_atom_long serial = jpatchercontroller_topserialnumber(pc);
    jdataview_setcellvalue(dv, gensym("pickup"), row_named(dv, "alpha"), 1, &scale);
    EXPECT_EQ(jpatchercontroller_topserialnumber(pc), serial) << "the value it had: no step";
    EXPECT_TRUE(object_commandenabled(window, gensym("undo")));

    // Undo is the window's only while the patcher's last step is a mapping edit; redo whenever it can redo.
    atom steps;
    atom_setlong(&steps, 5);
    ASSERT_EQ(jpatchercontroller_setparameterattr(pc, gensym("beta"), gensym("parameter_steps"), 1, &steps), 0);
    EXPECT_FALSE(object_commandenabled(window, gensym("undo")));
    EXPECT_FALSE(object_commandenabled(window, gensym("redo")));
    ASSERT_EQ(jpatchercontroller_undo(pc), 0);
    EXPECT_TRUE(object_commandenabled(window, gensym("undo"))) << "the pickup change is on top again";
    EXPECT_TRUE(object_commandenabled(window, gensym("redo"))) << "a parameter edit to redo";

    // Mapping mode and the tab follow each other: the mode switched on for keys shows the key rows, and the tab
    // switched back to MIDI switches the mode to MIDI.
    object *tab = parameter_map_window_gettab(window);
    ASSERT_NE(tab, nullptr);
    parameter_map_mappingenabled((object *)hp->p, gensym("key"), 1);
    EXPECT_EQ(parameter_map_window_getfilter(window), gensym("key"));
    EXPECT_EQ(tabbox_active(tab), 1);
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    atom zero;
    atom_setlong(&zero, 0);
    object_method_typed(tab, gensym("int"), 1, &zero, nullptr);
    EXPECT_EQ(parameter_map_window_getfilter(window), gensym("midi"));
    symbol *mode = nullptr;
    EXPECT_TRUE(parameter_map_ismapping((object *)hp->p, &mode, nullptr));
    EXPECT_EQ(mode, gensym("midi"));
    EXPECT_EQ(jdataview_getnumrows(dv), 2);
    parameter_map_mappingenabled((object *)hp->p, gensym("midi"), 0);

    // A parameter name typed into beta's row: only a parameter of the patcher without a MIDI mapping is taken,
    // as one undoable step; the moved row is selected.
    ASSERT_NE(set_dial(hp->p, "gamma", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(gathered_hub(hp->p), nullptr);
    for (const char *refused : {"nosuch", "alpha", ""}) {
        atom t;
        atom_setsym(&t, gensym(refused));
        jdataview_setcellvalue(dv, gensym("parameter"), row_named(dv, "beta"), 1, &t);
        drain_main_queue();
        EXPECT_EQ(mapped(hp->p, "midi", "beta"), "60.note.0.chan.midi 0..100") << refused;
        EXPECT_EQ(mapped(hp->p, "midi", "alpha"), "7.ctrl.0.chan.midi 0..100") << refused;
        ASSERT_NE(row_named(dv, "beta"), nullptr) << refused;
    }
    atom t;
    atom_setsym(&t, gensym("gamma"));
    jdataview_setcellvalue(dv, gensym("parameter"), row_named(dv, "beta"), 1, &t);
    EXPECT_EQ(mapped(hp->p, "midi", "beta"), "none");
    EXPECT_EQ(mapped(hp->p, "midi", "gamma"), "60.note.0.chan.midi 0..100");
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "gamma") != nullptr; }));
    {
        void **sel = jdataview_getselectedrows(dv);
        EXPECT_TRUE(sel && sel[0] == row_named(dv, "gamma") && !sel[1]) << "the moved row is selected";
        if (sel)
            sysmem_freeptr(sel);
    }
    ASSERT_EQ(jpatchercontroller_undo(pc), 0);
    EXPECT_EQ(mapped(hp->p, "midi", "beta"), "60.note.0.chan.midi 0..100") << "one step";
    EXPECT_EQ(mapped(hp->p, "midi", "gamma"), "none");
    ASSERT_TRUE(refreshed([&] { return row_named(dv, "beta") != nullptr && !row_named(dv, "gamma"); }));

    // A change of a mapped parameter that leaves its mappings as they were refills nothing (a refill would
    // end an edit in progress): the rows stay the same rows.
    void *same = row_named(dv, "beta");
    ASSERT_NE(same, nullptr);
    atom five;
    atom_setlong(&five, 5);
    ASSERT_EQ(jpatchercontroller_setparameterattr(pc, gensym("beta"), gensym("parameter_steps"), 1, &five), 0);
    drain_main_queue();
    EXPECT_EQ(row_named(dv, "beta"), same);

    // alpha's box deleted: its mapping goes, and its row with it at the table's refresh.
    object *owner = a->owner;
    object *box = nullptr;
    ASSERT_EQ(object_obex_lookup(owner, gensym("#B"), &box), 0);
    ASSERT_NE(box, nullptr);
    jpatcher_deleteobj(hp->p, (t_jbox *)box);
    void *left = row_named(dv, "alpha");
    EXPECT_EQ(cell(dv, "parameter", left), left ? "alpha" : "") << "a row shown until the refresh reads its own copy";
    ASSERT_TRUE(refreshed([&] { return jdataview_getnumrows(dv) == 1 && !row_named(dv, "alpha"); }))
        << jdataview_getnumrows(dv);
    EXPECT_EQ(mapped(hp->p, "midi", "alpha"), "none");

    // The patcher goes: the window stays, empty, until it is closed; a new patcher gets a window of its own.
    hp.reset();
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    EXPECT_FALSE(command(window, "undo"));
    HubPatcher next;
    ASSERT_NE(next.p, nullptr);
    object *other = parameter_map_window_open((object *)next.p);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(parameter_map_window_getpatcher(other), wp);
    object_free(parameter_map_window_getpatcher(other));
    object_free(wp);
    gh::settle();
}

} // namespace
} // namespace GuiMapWindow_tests
