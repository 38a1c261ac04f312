// The parameters window and the banks window on real windows under a window manager. The hub's "show_window"
// opens one parameters window whose rows are the hub's records: its cells read the records' attributes as
// text and menus, its edits are undoable parameter edits of each record's own patcher, a record that goes
// takes its row with it at once (its box deleted by a key press in its patcher window while the row shows),
// and a name typed into a Name cell and a unit style picked from its menu with real input reach the record.
// The banks window of the test host's hub lists its banks, takes a typed bank name and a parameter picked
// from a cell's menu, adds a bank before the selected one and deletes it again.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/banks/param_banks.h"
#include "params/hub/hub_fixture_helper.h"
#include "params/hub/param_hub.h"
#include "params/param_box_helper.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/scoped_theme_colour.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/datacells_seams.h"

namespace GuiParamWindows_tests {
namespace {

namespace gh = plix_gui_harness;

std::string cell(t_jdataview *dv, const char *column, void *row)
{
    char text[256] = "";
    jdataview_getcelltext(dv, gensym(column), row, text, sizeof text);
    return text;
}

/* A cell's menu as "item" or "(item)" for a disabled one, joined by "|". */
std::string menu(t_jdataview *dv, const char *column, void *row)
{
    std::vector<atom> items(600);
    long count = (long)items.size();
    char *enabled = nullptr;
    long current = -1;
    jdataview_getcellmenu(dv, gensym(column), row, &count, items.data(), &enabled, &current);
    std::string out;
    for (long i = 0; i < count; i++) {
        const std::string s = atom_getsym(&items[(size_t)i])->s_name;
        out += (i ? "|" : "") + (enabled && enabled[i] ? s : "(" + s + ")");
    }
    if (enabled)
        sysmem_freeptr(enabled);
    return out;
}

void setsym(t_jdataview *dv, const char *column, void *row, const char *value)
{
    atom a;
    atom_setsym(&a, gensym(value));
    jdataview_setcellvalue(dv, gensym(column), row, 1, &a);
}

void setlong(t_jdataview *dv, const char *column, void *row, t_atom_long value)
{
    atom a;
    atom_setlong(&a, value);
    jdataview_setcellvalue(dv, gensym(column), row, 1, &a);
}

std::vector<void *> rows_of(t_jdataview *dv)
{
    std::vector<void *> out;
    void **all = jdataview_getallrows(dv);
    for (long i = 0; all && all[i]; i++)
        out.push_back(all[i]);
    if (all)
        sysmem_freeptr(all);
    return out;
}

/* The box of a record's object. */
object *entry_box_of(t_param_object *r)
{
    object *v = nullptr;
    return r && r->owner && object_obex_lookup(r->owner, gensym("#B"), &v) == PLIX_ERR_NONE ? v : nullptr;
}

t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

/* The table of a window's patcher once it is on the screen, its window shown and focused. */
DataViewComponent *shown_table_guiparamwindows(t_jpatcher *window)
{
    auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
    object *box = window ? jpatcher_get_firstobject(window) : nullptr;
    if (!v || !box)
        return nullptr;
    DataViewComponent *table = nullptr;
    gh::waitFor([&] {
        juce::Component *bc = nullptr;
        object_method(v, gensym("boxcomponent"), box, &bc);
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

/* The screen colour of the tool column's circle in the record's row. */
juce::Colour tool_colour(DataViewComponent *table, void *row)
{
    juce::Component *name = cell_component(table, "parameter_longname", row);
    if (!name)
        return {};
    auto &header = table->getListBox()->getHeader();
    const int id = (int)jdataview_colname2id(table->getDataView(), gensym("tool"));
    const auto pos = header.getColumnPosition(header.getIndexOfColumnId(id, true));
    // Left of the white letter, inside the circle (its square starts 2.5 pixels into the cell).
    const juce::Point<int> at(header.getScreenX() + pos.getX() + 4, name->getScreenBounds().getCentreY());
    const juce::Image img = gh::grabScreen({at.x, at.y, 1, 1});
    return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
}

bool near(juce::Colour c, int r, int g, int b)
{
    return std::abs(c.getRed() - r) <= 14 && std::abs(c.getGreen() - g) <= 14 && std::abs(c.getBlue() - b) <= 14;
}

bool type_into_guiparamwindows(LabelCustomComponent *label, const char *text)
{
    const auto at = label->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    if (!gh::waitFor([&] { return label->isEditing(); }))
        return false;
    return gh::pressKey("a", gh::ctrl) && gh::typeText(text) && gh::pressKey("Return");
}

/* The dark pixels of a component as the screen shows it (text drawn on a light ground). */
int ink_of(juce::Component *c, const char *shot)
{
    const juce::Image img = gh::grabScreen(c->getScreenBounds());
    gh::saveImage(img, shot);
    int ink = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            ink += img.getPixelAt(x, y).getBrightness() < 0.5f;
    return ink;
}

/* Presses the keys that pick the item at position k (from 0) of the menu a click on the cell opens. */
bool pick_from_menu(juce::Component *menucell, int k)
{
    MenuScript script([k](juce::Component &) {
        for (int i = 0; i <= k; ++i)
            gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(menucell->localPointToGlobal(juce::Point<int>(menucell->getWidth() / 2, menucell->getHeight() / 2)));
    return gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; });
}

class GuiParamWindows : public ::testing::Test {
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
gh::Session *GuiParamWindows::session_ = nullptr;

TEST_F(GuiParamWindows, TheHubsWindowListsItsRecordsAndEditsThemAsUndoableSteps)
{
    auto hp = std::make_unique<HubPatcher>();
    ASSERT_NE(hp->p, nullptr);
    t_param_object *a = set_dial(hp->p, "alpha", {"parameter_range 0 10"});
    t_param_object *b = set_dial(hp->p, "beta", {"parameter_type 1", "parameter_unitstyle 4"});
    t_param_object *c = set_dial(hp->p, "gamma", {"parameter_type 2", "parameter_invisible 1"});
    ASSERT_TRUE(a && b && c);
    t_param_hub *hub = gathered_hub(hp->p);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->window, nullptr);
    PostCapture posted;
    object_method(hub, gensym("show_window"));
    const std::string said = posted.text();
    EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
    object *window = hub->window;
    ASSERT_NE(window, nullptr) << said;
    object_method(hub, gensym("show_window"));
    EXPECT_EQ(hub->window, window) << "a second call brings the same window forward";
    t_jdataview *dv = param_hub_window_getdataview(window);
    ASSERT_NE(dv, nullptr);
    ASSERT_NE(shown_table_guiparamwindows(param_hub_window_getpatcher(window)), nullptr);
    ASSERT_EQ(jdataview_getnumrows(dv), 3);

    const struct {
        t_param_object *r;
        const char *column, *text;
    } texts[] = {
        {a, "parameter_longname", "alpha"},
        {a, "parameter_type", "Float"},
        {b, "parameter_type", "Int (0-255)"},
        {c, "parameter_type", "Enum"},
        {b, "parameter_unitstyle", "Loudness (Decibels)"},
        {a, "parameter_modmode", "None"},
        {a, "parameter_invisible", "Automated and Stored"},
        {c, "parameter_invisible", "Stored Only"},
        {a, "parameter_range", "0. 10."},
    };
    for (const auto &t : texts)
        EXPECT_EQ(cell(dv, t.column, t.r), t.text) << t.r->longname->s_name << " " << t.column;

    // Menus: what each record's type allows.
    EXPECT_EQ(menu(dv, "parameter_modmode", b), "None|(Unipolar)|(Bipolar)|(Additive)|Absolute");
    EXPECT_EQ(menu(dv, "parameter_modmode", a), "None|Unipolar|Bipolar|Additive|Absolute");
    EXPECT_EQ(menu(dv, "parameter_invisible", a), "Automated and Stored|Stored Only|Hidden");
    EXPECT_EQ(menu(dv, "tool", a), "Reveal in Patcher|(-)|(Set to Initial Value)|Update Initial Value");
    const char kept = a->type_enable;
    a->type_enable = 0;
    EXPECT_EQ(menu(dv, "parameter_type", a), "") << "no Type menu without a type to choose";
    a->type_enable = 3;
    EXPECT_EQ(menu(dv, "parameter_type", a), "(Float)|(Int (0-255))|(Enum)|Blob|(File)");
    a->type_enable = kept;

    // Edits: each one step of the parameter's own patcher, taken back by its undo.
    t_jpatchercontroller *pc = controller_of(hp->p);
    ASSERT_NE(pc, nullptr);
    const struct {
        t_param_object *r;
        const char *column, *value;
        long (*read)(t_param_object *);
        long was, now;
    } edits[] = {
        {a, "parameter_modmode", "Absolute", [](t_param_object *r) { return (long)r->modmode; }, 0, 4},
        {b, "parameter_unitstyle", "Frequency (Hertz)", [](t_param_object *r) { return (long)r->unitstyle; }, 4, 3},
        {b, "parameter_unitstyle", "no such style", [](t_param_object *r) { return (long)r->unitstyle; }, 4, 10},
        {c, "parameter_invisible", "Hidden", [](t_param_object *r) { return (long)r->visibility; }, 1, 2},
    };
    for (const auto &e : edits) {
        ASSERT_EQ(e.read(e.r), e.was) << e.column;
        setsym(dv, e.column, e.r, e.value);
        EXPECT_EQ(e.read(e.r), e.now) << e.column << " " << e.value;
        EXPECT_EQ(cell(dv, e.column, e.r), e.now == 10 ? "Native (Type-based)" : e.value);
        ASSERT_EQ(jpatchercontroller_undo(pc), 0);
        EXPECT_EQ(e.read(e.r), e.was) << "undone: " << e.column;
    }
    setlong(dv, "parameter_order", b, 7);
    EXPECT_EQ(b->order, 7);
    EXPECT_EQ(cell(dv, "parameter_order", b), "7");

    // "Update Initial Value" without an initial value switches "I" on and leaves the value as it was.
    ASSERT_EQ(a->initial_enable, 0);
    const double value = a->linear_value;
    setlong(dv, "tool", a, 3);
    EXPECT_EQ(a->initial_enable, 1);
    EXPECT_EQ(a->linear_value, value);

    // A record whose box goes is orphaned: its row stays, disabled, its tool circle grey; once the hub
    // prunes the orphan, its row goes with it before anything reads it again.
    auto *gone = (t_jbox *)entry_box_of(c);
    ASSERT_NE(gone, nullptr);
    jpatcher_deleteobj(hp->p, gone);
    ASSERT_NE(c->bogus, 0);
    EXPECT_EQ(jdataview_getnumrows(dv), 3);
    EXPECT_EQ(cell(dv, "parameter_type", c), "Enum");
    EXPECT_EQ(cell(dv, "parameter_range", c), "") << "an orphan's value is no longer shown through its object";
    param_hub_prune(hub);
    drain_main_queue();
    EXPECT_EQ(jdataview_getnumrows(dv), 2);
    for (void *r : rows_of(dv))
        EXPECT_TRUE(r == a || r == b);
    gh::settle();

    // The hub's patcher goes: the window stays, empty, until it is closed.
    hp.reset();
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    gh::settle();
    object_free(param_hub_window_getpatcher(window));
    gh::settle();
}

TEST_F(GuiParamWindows, ANameTypedAndAUnitStylePickedReachTheRecordAndABoxDeletedTakesItsRow)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *a = set_dial(hp.p, "alpha");
    t_param_object *b = set_dial(hp.p, "beta");
    ASSERT_TRUE(a && b);
    t_param_hub *hub = gathered_hub(hp.p);
    ASSERT_NE(hub, nullptr);
    param_hub_show_window(hub);
    ASSERT_NE(hub->window, nullptr);
    t_jpatcher *window = param_hub_window_getpatcher(hub->window);
    DataViewComponent *table = shown_table_guiparamwindows(window);
    ASSERT_NE(table, nullptr);
    t_jdataview *dv = table->getDataView();
    t_jpatchercontroller *pc = controller_of(hp.p);
    ASSERT_NE(pc, nullptr);

    // A new long name typed into the Name cell, then undone.
    auto *name = dynamic_cast<LabelCustomComponent *>(cell_component(table, "parameter_longname", a));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(type_into_guiparamwindows(name, "cutoff2"));
    ASSERT_TRUE(gh::waitFor([&] { return a->longname == gensym("cutoff2"); })) << a->longname->s_name;
    EXPECT_EQ(cell(dv, "parameter_longname", a), "cutoff2");
    ASSERT_EQ(jpatchercontroller_undo(pc), 0);
    EXPECT_EQ(a->longname, gensym("alpha"));
    gh::settle();
    name = dynamic_cast<LabelCustomComponent *>(cell_component(table, "parameter_longname", a));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getLabel().getText().toStdString(), "alpha") << "the cell shows the name undone";

    // The "D" check box ticked by a click: the record defers its output, one undoable step; the box shows it.
    {
        ScopedThemeColour ink("plixwindow_posttext", juce::Colours::black);
        auto *defer = dynamic_cast<CheckBoxCustomComponent *>(cell_component(table, "parameter_defer", a));
        ASSERT_NE(defer, nullptr);
        defer->repaint();
        // The outline alone, once painted: a cell not painted yet reads dark all over, and two pictures in a row
        // agree once the paint is done.
        int empty = 0, before = -1;
        const int area = defer->getWidth() * defer->getHeight();
        ASSERT_TRUE(gh::waitFor([&] {
            empty = ink_of(defer, "paramswindow-defer-off");
            const bool settled = empty > 0 && empty < area / 4 && empty == before;
            before = empty;
            return settled;
        })) << "the box shows its outline (" << empty << " dark pixels of " << area << ")";
        ASSERT_EQ(a->defer_output, 0);
        gh::click(defer->localPointToGlobal(juce::Point<int>(8, defer->getHeight() / 2)));
        ASSERT_TRUE(gh::waitFor([&] { return a->defer_output == 1; }));
        int ticked = 0;
        EXPECT_TRUE(gh::waitFor(
            [&] {
                defer = dynamic_cast<CheckBoxCustomComponent *>(cell_component(table, "parameter_defer", a));
                return defer && (ticked = ink_of(defer, "paramswindow-defer-on")) > empty;
            },
            3000))
            << empty << " dark pixels unticked, " << ticked << " ticked";
        ASSERT_EQ(jpatchercontroller_undo(pc), 0);
        EXPECT_EQ(a->defer_output, 0);
    }

    // A unit style picked from its menu: the fourth item, "Frequency (Hertz)".
    juce::Component *units = cell_component(table, "parameter_unitstyle", b);
    ASSERT_NE(dynamic_cast<MenuCustomComponent *>(units), nullptr);
    const int before = ink_of(units, "paramswindow-unitstyle-before");
    ASSERT_TRUE(pick_from_menu(units, 3));
    ASSERT_TRUE(gh::waitFor([&] { return b->unitstyle == 3; })) << b->unitstyle;
    EXPECT_EQ(cell(dv, "parameter_unitstyle", b), "Frequency (Hertz)");
    int after = 0;
    EXPECT_TRUE(gh::waitFor(
        [&] {
            units = cell_component(table, "parameter_unitstyle", b);
            after = units ? ink_of(units, "paramswindow-unitstyle-after") : 0;
            return after != before;
        },
        3000))
        << "the cell repaints its new text: " << before << " dark pixels before, " << after << " after";

    // The box of beta deleted by a key press in its own patcher window while its row shows.
    object_method(hp.p, csym_vis);
    auto *pv = (t_patcherview *)jpatcher_get_firstview(hp.p);
    ASSERT_NE(pv, nullptr);
    object_attr_setlong(pv, csym_locked, 0);
    object *box = b->owner ? (object *)entry_box_of(b) : nullptr;
    ASSERT_NE(box, nullptr);
    // Apart from alpha's box, which the patcher placed at the same spot.
    double place[4] = {200, 150, 80, 22};
    object_attr_setdouble_array(box, csym_patching_rect, 4, place);
    juce::Component *bc = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        object_method(pv, gensym("boxcomponent"), box, &bc);
        return bc && bc->isShowing();
    }));
    if (auto *top = bc->getTopLevelComponent()) {
        ASSERT_TRUE(gh::showAndWait(*top, true));
    }
    ASSERT_EQ(pv->v_locked, 0) << "the dial's patcher opens for editing";
    gh::click(gh::centreOf(*bc));
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::pressKey("BackSpace"));
    ASSERT_TRUE(gh::waitFor([&] { return b->bogus != 0; }))
        << "the box was not deleted; box at " << bc->getScreenBounds().toString().toStdString() << " in "
        << (bc->getTopLevelComponent() ? bc->getTopLevelComponent()->getScreenBounds().toString().toStdString() : "");
    // The orphan's row shows disabled until the hub prunes it; then it goes.
    if (auto *top = table->getTopLevelComponent()) {
        ASSERT_TRUE(gh::showAndWait(*top, true));
    }
    gh::settle();
    juce::Component *orphan = cell_component(table, "parameter_longname", b);
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->isEnabled());
    // Its tool circle turns grey; the live parameter's stays blue.
    juce::Colour blue, grey;
    EXPECT_TRUE(gh::waitFor(
        [&] {
            blue = tool_colour(table, a);
            grey = tool_colour(table, b);
            return near(blue, 61, 164, 181) && near(grey, 128, 128, 128);
        },
        3000))
        << blue.toString().toStdString() << " " << grey.toString().toStdString();
    gh::saveImage(gh::grabScreen(table->getScreenBounds()), "paramswindow-orphan-row");
    param_hub_prune(hub);
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return jdataview_getnumrows(dv) == 1;
    })) << jdataview_getnumrows(dv);
    EXPECT_EQ(rows_of(dv), std::vector<void *>{a});
    // The table paints its one row again: the window's picture still shows alpha.
    if (auto *top = table->getTopLevelComponent()) {
        ASSERT_TRUE(gh::showAndWait(*top, true));
    }
    gh::settle();
    int ink = 0;
    EXPECT_TRUE(gh::waitFor(
        [&] {
            auto *left = cell_component(table, "parameter_longname", a);
            ink = left ? ink_of(left, "paramswindow-after-delete") : 0;
            return ink > 10;
        },
        3000))
        << ink;
    object_free(window);
    gh::settle();
    EXPECT_EQ(hub->window, nullptr) << "the hub forgets the window closed";
}

TEST_F(GuiParamWindows, TheWindowsCommandsReachTheSnapshotListAndItsAutosaveIsOneUndoableStep)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "alpha", {"parameter_range 0 100"}), nullptr);
    t_param_hub *hub = gathered_hub(hp.p);
    ASSERT_NE(hub, nullptr);
    param_hub_show_window(hub);
    object *window = hub->window;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(shown_table_guiparamwindows(param_hub_window_getpatcher(window)), nullptr);
    ASSERT_NE(zgetfn((object *)hp.p, gensym("getnumsnapshots")), nullptr) << "the patcher has no snapshot list";
    auto snapshots = [&] { return (long)(t_ptr_int)object_method(hp.p, gensym("getnumsnapshots")); };
    ASSERT_EQ(snapshots(), 0);
    for (const char *cmd : {"snapshotpatcher", "backtodefault", "autosavesnapshotenabler"})
        EXPECT_EQ(object_commandenabled(window, gensym(cmd)), 1) << cmd << ": the hub's patcher holds its hub";
    EXPECT_EQ(object_commandenabled(window, gensym("restorepatchersnapshot")), 0) << "nothing to restore yet";

    atom rv;
    object_handlecommand(window, gensym("snapshotpatcher"), 0, nullptr, &rv);
    drain_main_queue();
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(object_commandenabled(window, gensym("restorepatchersnapshot")), 1);

    // The toolbar's autosave switch acts on the snapshot list's "autosave", as one undoable step.
    EXPECT_EQ((long)(t_ptr_int)object_method(window, gensym("getautosavesnapshotstate")), 0);
    object_method(window, gensym("setautosavesnapshotstate"), (t_atom_long)1);
    EXPECT_EQ(object_attr_getlong(hp.p, gensym("autosave")), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(window, gensym("getautosavesnapshotstate")), 1);
    t_jpatchercontroller *pc = controller_of(hp.p);
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(jpatchercontroller_undo(pc), 0);
    EXPECT_EQ(object_attr_getlong(hp.p, gensym("autosave")), 0);
    object_free(param_hub_window_getpatcher(window));
    gh::settle();
}

TEST_F(GuiParamWindows, SortingByOrderFollowsTheHubsOrderEitherWayAndABlobShowsOnlyItsOwnCells)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *a = set_dial(hp.p, "alpha", {"parameter_order 2"});
    t_param_object *b = set_dial(hp.p, "beta", {"parameter_order 0"});
    t_param_object *c = set_dial(hp.p, "gamma", {"parameter_order 1"});
    ASSERT_TRUE(a && b && c);
    t_param_hub *hub = gathered_hub(hp.p);
    ASSERT_NE(hub, nullptr);
    param_hub_show_window(hub);
    ASSERT_NE(hub->window, nullptr);
    DataViewComponent *table = shown_table_guiparamwindows(param_hub_window_getpatcher(hub->window));
    ASSERT_NE(table, nullptr);
    t_jdataview *dv = table->getDataView();
    auto shown_order = [&] {
        std::vector<void *> out;
        t_jdataview_section *first = jdataview_getnthsection(dv, 0);
        for (t_atom_long r = 0; r < jdataview_section_getnumrows(dv, first); ++r)
            out.push_back(jdataview_id2row(dv, first, r));
        return out;
    };
    jdataview_sort(dv, gensym("parameter_order"), 1);
    EXPECT_EQ(shown_order(), (std::vector<void *>{b, c, a}));
    jdataview_sort(dv, gensym("parameter_order"), 0);
    EXPECT_EQ(shown_order(), (std::vector<void *>{a, c, b}));

    // A Blob: its type shows, its own columns show "empty" for no value, the others nothing; its
    // Visibility menu cannot make it automated.
    c->type_enable = 2;
    setsym(dv, "parameter_type", c, "Blob");
    ASSERT_EQ(c->type, PARAM_TYPE_BLOB);
    EXPECT_EQ(cell(dv, "parameter_type", c), "Blob");
    EXPECT_EQ(cell(dv, "parameter_range", c), "");
    EXPECT_EQ(cell(dv, "parameter_unitstyle", c), "");
    EXPECT_EQ(cell(dv, "parameter_longname", c), "gamma");
    EXPECT_EQ(menu(dv, "parameter_invisible", c), "(Automated and Stored)|Stored Only|Hidden");
    object_free(param_hub_window_getpatcher(hub->window));
    gh::settle();
}

TEST_F(GuiParamWindows, TheBanksWindowTakesANameAParameterAndABankAddedThenDeleted)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    set_dial(host.p, "a", {"parameter_mapping_index 1"});
    set_dial(host.p, "b", {"parameter_mapping_index 2"});
    set_dial(host.p, "c");
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    PostCapture posted;
    object_method(hub, gensym("showbankswindow"));
    const std::string said = posted.text();
    EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
    object *window = hub->banks_window;
    ASSERT_NE(window, nullptr);
    t_jpatcher *patcher = param_banks_window_getpatcher(window);
    ASSERT_NE(patcher, nullptr);
    EXPECT_STREQ(jpatcher_get_title(patcher)->s_name, "Parameter Banks in [unknown]");
    DataViewComponent *table = shown_table_guiparamwindows(patcher);
    ASSERT_NE(table, nullptr);
    t_jdataview *dv = table->getDataView();
    ASSERT_EQ(jdataview_getnumrows(dv), 1);
    void *row = rows_of(dv).front();
    EXPECT_EQ(cell(dv, "bankname", row), "Bank 1");
    EXPECT_EQ(cell(dv, "param1", row), "a");
    EXPECT_EQ(cell(dv, "param3", row), "-");
    EXPECT_EQ(menu(dv, "param3", row), "--|a|b|c");

    // Bank 0's third place filled from its menu: "c", the fourth item.
    juce::Component *third = cell_component(table, "param3", row);
    ASSERT_NE(dynamic_cast<MenuCustomComponent *>(third), nullptr);
    ASSERT_TRUE(pick_from_menu(third, 3));
    ASSERT_TRUE(gh::waitFor([&] {
        const t_param_bank *bk = param_banks_getbank(hub, 0);
        return bk && bk->params[2] == gensym("c");
    }));
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return !rows_of(dv).empty() && cell(dv, "param3", rows_of(dv).front()) == "c";
    }));

    // A bank added with nothing selected becomes bank 0; the old one moves up.
    atom rv;
    object_handlecommand(window, gensym("addbank"), 0, nullptr, &rv);
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return jdataview_getnumrows(dv) == 2;
    }));
    ASSERT_EQ(param_banks_getbankcount(hub), 2);
    EXPECT_EQ(param_banks_getbank(hub, 1)->params[2], gensym("c"));
    gh::settle();

    // Its name typed into its cell.
    void *added = nullptr;
    for (void *r : rows_of(dv))
        if (((t_param_bank *)r)->index == 0)
            added = r;
    ASSERT_NE(added, nullptr);
    auto *name = dynamic_cast<LabelCustomComponent *>(cell_component(table, "bankname", added));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(type_into_guiparamwindows(name, "drums"));
    ASSERT_TRUE(gh::waitFor([&] { return param_banks_getbankname(hub, 0) == gensym("drums"); }));

    // The second bank selected by a click and deleted.
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return jdataview_getnumrows(dv) == 2;
    }));
    void *second = nullptr;
    for (void *r : rows_of(dv))
        if (((t_param_bank *)r)->index == 1)
            second = r;
    ASSERT_NE(second, nullptr);
    juce::Component *secondname = cell_component(table, "param5", second);
    ASSERT_NE(secondname, nullptr);
    gh::click(juce::Point<int>(table->getScreenX() + 4, secondname->getScreenBounds().getCentreY()));
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_selectedrowcount(dv) == 1; }));
    object_handlecommand(window, gensym("removebank"), 0, nullptr, &rv);
    ASSERT_TRUE(gh::waitFor([&] { return param_banks_getbankcount(hub) == 1; }));
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return jdataview_getnumrows(dv) == 1;
    }));
    EXPECT_EQ(param_banks_getbankname(hub, 0), gensym("drums"));
    EXPECT_EQ(cell(dv, "bankname", rows_of(dv).front()), "drums");

    // A name cell given nothing brings the numbered text back.
    jdataview_setcellvalue(dv, gensym("bankname"), rows_of(dv).front(), 0, nullptr);
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return param_banks_getbankname(hub, 0) == gensym("");
    })) << param_banks_getbankname(hub, 0)->s_name;
    ASSERT_TRUE(gh::waitFor([&] {
        drain_main_queue();
        return cell(dv, "bankname", rows_of(dv).front()) == "Bank 1";
    }));

    // Closing the window: the hub forgets it; the next one opens where this one was.
    double shown[4] = {0, 0, 0, 0};
    ASSERT_EQ(object_attr_getdouble_array(jpatcher_get_firstview(patcher), csym_rect, 4, shown), 4);
    object_free(patcher);
    gh::settle();
    EXPECT_EQ(hub->banks_window, nullptr);
    double kept[4] = {0, 0, 0, 0};
    param_banks_window_getdefrect(kept);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(kept[i], shown[i]) << i;
}

TEST_F(GuiParamWindows, WindowsOutliveNoHubAndNoHubOutlivesItsWindows)
{
    // The hub's patcher goes while both windows show: the banks window closes with it, the parameters
    // window stays empty until it is closed.
    auto host = std::make_unique<HostPatcher>(16);
    ASSERT_NE(host->p, nullptr);
    set_dial(host->p, "a", {"parameter_mapping_index 1"});
    t_param_hub *hub = gathered_hub(host->p);
    ASSERT_NE(hub, nullptr);
    object_method(hub, gensym("showbankswindow"));
    param_hub_show_window(hub);
    ASSERT_NE(hub->banks_window, nullptr);
    ASSERT_NE(hub->window, nullptr);
    object *params = hub->window;
    t_jdataview *dv = param_hub_window_getdataview(params);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(jdataview_getnumrows(dv), 1);
    ASSERT_NE(shown_table_guiparamwindows(param_hub_window_getpatcher(params)), nullptr);
    auto banks_windows = [] {
        int n = 0;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            n += juce::TopLevelWindow::getTopLevelWindow(i)->getName().startsWith("Parameter Banks in");
        return n;
    };
    EXPECT_EQ(banks_windows(), 1);
    host.reset();
    drain_main_queue();
    gh::settle();
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    EXPECT_TRUE(gh::waitFor([&] { return banks_windows() == 0; })) << "the banks window closes with its hub";
    object_free(param_hub_window_getpatcher(params));
    gh::settle();
}

} // namespace
} // namespace GuiParamWindows_tests
