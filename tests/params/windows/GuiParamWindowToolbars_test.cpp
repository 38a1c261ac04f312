// The parameters and banks windows with the application's interface loaded: their toolbars show the
// windows' own commands, and a click on an item does what the command does (a snapshot of the patcher taken,
// the restore item enabled by it; a bank added, then the selected one removed; the selected mapping deleted,
// then all of them as one step). A dial box turned by a real drag in its patcher window shows its new value in
// the Value cells of the parameters window and of the mappings window at once.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "gui_harness/GuiHarness.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/banks/param_banks.h"
#include "params/hub/hub_fixture_helper.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

// The toolbar windows' helper of the window tests, built into this executable too.
#include "ui/windows/toolbars/toolbar_window_helper.cpp"
#include "kernel/memory/sysmem.h"

namespace GuiParamWindowToolbars_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// A dial box: a Float parameter of the default range 0..127, its level filling the box from the bottom. A drag
// turns it by a step a pixel upwards from where the press found it, and the box reports each new value to its
// parameter as a box under the mouse does.
struct DragDial {
    // It has to stay the first member: pointers to the dial are used as box and object pointers,
    // and dragdial_class passes an offset inside t_jbox as the offset inside DragDial. With
    // anything in front of it both would point at the wrong bytes.
    t_jbox b;
    // The level shown and reported. A drag keeps it within 0 to 127, while dragdial_valueof_set
    // stores what it is given.
    double value;
    // The value at the last press. Every drag event counts from here and not from the event
    // before.
    double anchor;
    // The y of that press, in the coordinates the mouse methods receive, where a smaller y is
    // higher up.
    double pressed_y;
};
// Null until dragdial_class has run, so no dial can be made before that.
plixclass *s_dragdial = nullptr;

// Builds the box in stages: the t_jbox part from the creation arguments, then the dial's own
// fields, then its parameter, and jbox_ready last, when all of it is in place. Returns null if
// either the allocation or jbox_new fails.
void *dragdial_new(symbol *, long argc, atom *argv)
{
    auto *x = (DragDial *)object_alloc(s_dragdial);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The last test gets from the t_jbox back to the dial through this pointer, to read the value
    // directly.
    x->b.b_firstin = (object *)x;
    x->value = x->anchor = x->pressed_y = 0;
    // The parameter hangs on the dial under the name "_parameter". If none can be made the dial is
    // still created, only without one, so the test that needs it asserts that it is there.
    if (t_param_object *r = param_object_new(&x->b.b_ob))
        object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    jbox_ready(&x->b);
    return x;
}
void dragdial_free(DragDial *x) { jbox_free(&x->b); }
// Draws in the box's own coordinates, with 0, 0 at its top left, so only the width and height of
// the patching rectangle are used. The grey track goes first because the level is painted over it.
void dragdial_paint(DragDial *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    const double w = x->b.b_patching_rect.width, h = x->b.b_patching_rect.height;
    const t_jrgba track = {0.8, 0.8, 0.8, 1}, level = {0.2, 0.3, 0.8, 1};
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_set_source_jrgba(g, &track);
    jgraphics_fill(g);
    // The level's height is in proportion to the value: in a box 160 high, the value 50 fills 160
    // * 50 / 127, about 63 pixels. Since y grows downwards, its rectangle starts at h - filled,
    // here about 97.
    const double filled = h * x->value / 127.;
    jgraphics_rectangle(g, 0, h - filled, w, filled);
    jgraphics_set_source_jrgba(g, &level);
    jgraphics_fill(g);
}
t_plixerr dragdial_valueof_get(DragDial *x, void *, long *ac, atom **av) { return atom_answer_float(ac, av, x->value); }
// An empty list leaves the value alone and still returns 0. A value set here redraws the box but
// is not reported to the parameter, which only dragdial_mousedrag does.
t_plixerr dragdial_valueof_set(DragDial *x, void *, long ac, atom *av)
{
    if (ac > 0 && av) {
        x->value = atom_getfloat(av);
        jbox_redraw(&x->b);
    }
    return 0;
}
// The two methods below share the attribute's accessors, passing null for the attribute argument,
// which neither accessor reads. The attribute and the methods therefore can't disagree about the
// value.
t_plixerr dragdial_getvalueof(DragDial *x, long *ac, atom **av) { return dragdial_valueof_get(x, nullptr, ac, av); }
t_plixerr dragdial_setvalueof(DragDial *x, long ac, atom *av) { return dragdial_valueof_set(x, nullptr, ac, av); }
// Changes nothing visible. It only fixes the two reference points that dragdial_mousedrag measures
// from, so a press without a move keeps the value.
void dragdial_mousedown(DragDial *x, object *, t_pt pt, long)
{
    x->anchor = x->value;
    x->pressed_y = pt.y;
}
// Works out the value afresh from the press on each event, so the result depends on where the
// pointer is and not on how many events led there. Past either end the value stops at 0 or 127,
// and it moves again only once the pointer is back within range of the press.
void dragdial_mousedrag(DragDial *x, object *, t_pt pt, long)
{
    // Upwards is a smaller y, so the difference is positive: pressed at y 120 with the value 0, a
    // pointer at y 70 gives 0 + (120 - 70) = 50.
    const double v = std::round(x->anchor + (x->pressed_y - pt.y));
    x->value = v < 0 ? 0 : v > 127 ? 127 : v;
    jbox_redraw(&x->b);
    // Comes after the new value is stored, so whoever asks the dial for its value during this call
    // gets the new one. The redraw above concerns the box alone; the windows' cells depend on this
    // report.
    object_parameter_value_changed(&x->b.b_ob, 1);
}

// Registers the class once per process; later calls return at once. It is a void function because
// ASSERT_NE returns from it on failure, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void dragdial_class()
{
    if (s_dragdial)
        return;
    s_dragdial = class_new("valuecelldial", PLIX_METHOD(dragdial_new), PLIX_METHOD(dragdial_free),
                           (long)sizeof(DragDial), nullptr, A_GIMME, 0);
    ASSERT_NE(s_dragdial, nullptr);
    jbox_initclass(s_dragdial, 0);
    // The offset is taken in t_jbox, which is right for DragDial only because the box is its first
    // member.
    class_obexoffset_set(s_dragdial, (long)offsetof(t_jbox, b_obex));
    class_addattr(s_dragdial, attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(dragdial_valueof_get),
                                            PLIX_METHOD(dragdial_valueof_set)));
    class_addmethod(s_dragdial, PLIX_METHOD(dragdial_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(s_dragdial, PLIX_METHOD(dragdial_setvalueof), "setvalueof", A_CANT, 0);
    class_addmethod(s_dragdial, PLIX_METHOD(dragdial_paint), "paint", A_CANT, 0);
    class_addmethod(s_dragdial, PLIX_METHOD(dragdial_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(s_dragdial, PLIX_METHOD(dragdial_mousedrag), "mousedrag", A_CANT, 0);
    // Registered among the box classes, under the name that the patcher text in the last test
    // gives as the box's "plixclass".
    class_register(csym_box, s_dragdial);
}

/* The table a window patcher's box of that class shows, once on the screen. */
DataViewComponent *table_of_valuecells(t_jpatcher *window, const char *boxclass)
{
    // A null window gives a null view and no boxes, so callers may pass the result of a failed
    // lookup and get null back.
    auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
    object *box = nullptr;
    for (t_jbox *b = window ? (t_jbox *)jpatcher_get_firstobject(window) : nullptr; b; b = jbox_get_nextobject(b))
        if (jbox_get_plixclass(b) == gensym(boxclass))
            box = (object *)b;
    if (!v || !box)
        return nullptr;
    DataViewComponent *table = nullptr;
    // The component is asked for again on each poll, because the view may not have made it yet. A
    // table counts as ready only when it is showing and has a width, since its cells can't be
    // found on the screen before that.
    gh::waitFor([&] {
        juce::Component *bc = nullptr;
        object_method(v, gensym("boxcomponent"), box, &bc);
        table =
            bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent()) : nullptr;
        return table && table->isShowing() && table->getWidth() > 0;
    });
    return table;
}

/* The text a row's cell of the column shows on the screen; "no cell" while the cell is not shown. */
std::string shown_text_of_valuecells(DataViewComponent *table, const char *column, void *row)
{
    // Only the first section is searched. The row argument is the row's id in the model, while the
    // list box wants its position, so the loop looks for the position that currently holds that
    // id; sorting may change it.
    t_jdataview *model = table->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(model, 0);
    for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, first); ++r)
        if (jdataview_id2row(model, first, r) == row) {
            auto *label = dynamic_cast<LabelCustomComponent *>(table->getListBox()->getSectionCellComponent(
                first, (int)jdataview_colname2id(model, gensym(column)), (int)r));
            return label && label->isShowing() ? label->getLabel().getText().toStdString() : "no cell";
        }
    // Both failure texts begin with "no ", which the last test searches for to tell a missing cell
    // from a number.
    return "no row";
}

class GuiParamWindowToolbars : public ::testing::Test {
protected:
    // Runs once for all tests of the suite. The session comes first and the pump last; if loading
    // the interface or the icons fails, the function returns early and pump_ stays null, which the
    // delete in TearDownTestSuite accepts.
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();
        datacells_fillseams();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        short icons = 0;
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons));
        pump_ = new twh::ApplicationPump(true);
    }
    static void TearDownTestSuite()
    {
        // Undoes the setup backwards. The interface is dropped and the events that follow are
        // settled while the pump and the session still exist.
        twh::drop_interface();
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    /* The toolbar item of the command on the window's frame, once it shows. */
    static juce::Component *toolbarItem(t_jpatcher *window, const char *command)
    {
        auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
        juce::Component *c = nullptr;
        // The method writes the frame through the pointer, so c stays null when there is no view.
        // The cast below then gives a null frame, and the wait runs out without an item.
        if (v)
            object_method(v, gensym("getframecomponent_nosearch"), &c);
        auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
        juce::Component *item = nullptr;
        gh::waitFor([&] {
            item = frame ? frame->getToolbarItemForCommand(command) : nullptr;
            return item && item->isShowing() && item->getWidth() > 0;
        });
        // Checked once more because the wait may have ended by running out of time. Callers get
        // either an item that can be clicked or null, never a hidden one.
        return item && item->isShowing() ? item : nullptr;
    }
    // Shared by the tests of this class, created before the first and deleted after the last.
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};
gh::Session *GuiParamWindowToolbars::session_ = nullptr;
twh::ApplicationPump *GuiParamWindowToolbars::pump_ = nullptr;

TEST_F(GuiParamWindowToolbars, TheSnapshotItemTakesASnapshotOfThePatcher)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "alpha", {"parameter_range 0 100"}), nullptr);
    t_param_hub *hub = gathered_hub(hp.p);
    ASSERT_NE(hub, nullptr);
    param_hub_show_window(hub);
    ASSERT_NE(hub->window, nullptr);
    t_jpatcher *window = param_hub_window_getpatcher(hub->window);
    // Asks the patcher itself and not the window, so the count proves that the click reached the
    // snapshot list.
    auto snapshots = [&] { return (long)(t_ptr_int)object_method(hp.p, gensym("getnumsnapshots")); };
    ASSERT_EQ(snapshots(), 0);
    juce::Component *take = toolbarItem(window, "snapshotpatcher");
    ASSERT_NE(take, nullptr) << "no snapshot item on the parameters window's toolbar";
    ASSERT_NE(toolbarItem(window, "backtodefault"), nullptr);
    gh::saveImage(gh::grabScreen(take->getScreenBounds()), "paramswindow-snapshotitem");
    gh::click(take->getScreenBounds().getCentre());
    // The click is real input, handled some time after gh::click returns, so the result is waited
    // for and not read at once.
    ASSERT_TRUE(gh::waitFor([&] { return snapshots() == 1; })) << snapshots();
    juce::Component *restore = toolbarItem(window, "restorepatchersnapshot");
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(gh::waitFor([&] { return restore->isEnabled(); })) << "a snapshot to restore enables the item";
    // The window is closed here, before hp goes out of scope and takes the patcher with it.
    object_free(window);
    gh::settle();
}

TEST_F(GuiParamWindowToolbars, TheBankItemsAddABankAndRemoveTheSelectedOne)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    // One parameter with a mapping index is enough for the hub to start with one bank, as the
    // count below confirms.
    set_dial(host.p, "a", {"parameter_mapping_index 1"});
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    object_method(hub, gensym("showbankswindow"));
    ASSERT_NE(hub->banks_window, nullptr);
    t_jpatcher *window = param_banks_window_getpatcher(hub->banks_window);
    t_jdataview *dv = param_banks_window_getdataview(hub->banks_window);
    ASSERT_NE(dv, nullptr);
    ASSERT_EQ(param_banks_getbankcount(hub), 1);
    juce::Component *add = toolbarItem(window, "addbank");
    ASSERT_NE(add, nullptr) << "no Add Bank item on the banks window's toolbar";
    gh::click(add->getScreenBounds().getCentre());
    // The hub's count and the table's rows are both waited for, because the clicks further down
    // need the second row to exist.
    ASSERT_TRUE(gh::waitFor([&] { return param_banks_getbankcount(hub) == 2 && jdataview_getnumrows(dv) == 2; }));
    // Both banks selected and removed: bank 0 cannot go, and the refusal renumbers nothing, so the other one
    // is the one removed.
    t_jdataview_section *first = jdataview_getnthsection(dv, 0);
    auto *v = (t_patcherview *)jpatcher_get_firstview(window);
    object *box = jpatcher_get_firstobject(window);
    juce::Component *bc = nullptr;
    object_method(v, gensym("boxcomponent"), box, &bc);
    auto *table =
        bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent()) : nullptr;
    ASSERT_NE(table, nullptr);
    // This column serves only to find the rows' heights on the screen. The clicks themselves land
    // 4 pixels from the table's left edge, away from the cell, which might otherwise take the
    // press for itself.
    const int namecol = (int)jdataview_colname2id(dv, gensym("param5"));
    juce::Component *row0 = table->getListBox()->getSectionCellComponent(first, namecol, 0);
    juce::Component *row1 = table->getListBox()->getSectionCellComponent(first, namecol, 1);
    ASSERT_TRUE(row0 && row1);
    gh::click(juce::Point<int>(table->getScreenX() + 4, row0->getScreenBounds().getCentreY()));
    // With shift held, the click extends the selection from row 0 to row 1 instead of replacing
    // it.
    gh::click(juce::Point<int>(table->getScreenX() + 4, row1->getScreenBounds().getCentreY()), 1, gh::shift);
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_selectedrowcount(dv) == 2; })) << jdataview_selectedrowcount(dv);
    juce::Component *remove = toolbarItem(window, "removebank");
    ASSERT_NE(remove, nullptr);
    gh::click(remove->getScreenBounds().getCentre());
    // Two banks were selected and one is left, which shows that the command passed over bank 0 and
    // still went on to the other.
    ASSERT_TRUE(gh::waitFor([&] { return param_banks_getbankcount(hub) == 1 && jdataview_getnumrows(dv) == 1; }))
        << param_banks_getbankcount(hub);
    object_free(window);
    gh::settle();
}

/* "source" of the patcher's MIDI mapping of dst, or "none". */
std::string midi_source(t_jpatcher *p, const char *dst)
{
    // Filled by the lookup, and read only when that returns 0. A patcher without a mapping table
    // gives the same "none" as one without this mapping.
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    if (!t || parameter_map_table_lookup(t, gensym("midi"), gensym(dst), &m) != 0)
        return "none";
    return m.srcname->s_name;
}

TEST_F(GuiParamWindowToolbars, TheMappingItemsDeleteTheSelectedMappingThenAll)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    for (const char *n : {"alpha", "beta", "gamma"})
        ASSERT_NE(set_dial(hp.p, n, {"parameter_range 0 100"}), nullptr) << n;
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    const char *const sources[] = {"1.ctrl.0.chan.midi", "2.ctrl.0.chan.midi", "3.ctrl.0.chan.midi"};
    const char *const params[] = {"alpha", "beta", "gamma"};
    // Makes one mapping for each parameter, straight in the patcher and without the learning
    // steps. The dictionary only carries the mapping into the call and remains the test's to free.
    for (int i = 0; i < 3; i++) {
        t_parameter_mapinfo m;
        parameter_mapinfo_init(&m, nullptr);
        m.srctype = gensym("midi");
        m.srcname = gensym(sources[i]);
        m.dstname = gensym(params[i]);
        m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
        t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(parameter_map_docreate_direct(hp.p, d), 0);
        object_free(d);
    }
    object *mw = parameter_map_window_open((object *)hp.p);
    ASSERT_NE(mw, nullptr);
    t_jpatcher *window = parameter_map_window_getpatcher(mw);
    t_jdataview *dv = parameter_map_window_getdataview(mw);
    ASSERT_TRUE(window && dv);
    ASSERT_EQ(jdataview_getnumrows(dv), 3);
    juce::Component *remove = toolbarItem(window, "removemap");
    ASSERT_NE(remove, nullptr) << "no Delete Mapping item on the mappings window's toolbar";
    juce::Component *all = toolbarItem(window, "removeallmaps");
    ASSERT_NE(all, nullptr);

    // beta's row selected by a click at the row's left edge, then the item clicked.
    auto *v = (t_patcherview *)jpatcher_get_firstview(window);
    // Found by its class, so the test doesn't depend on the table being the window's first box.
    object *box = nullptr;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(window); b; b = jbox_get_nextobject(b))
        if (jbox_get_plixclass(b) == gensym("parameter_map_windata"))
            box = (object *)b;
    ASSERT_NE(box, nullptr);
    juce::Component *bc = nullptr;
    object_method(v, gensym("boxcomponent"), box, &bc);
    auto *table =
        bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent()) : nullptr;
    ASSERT_NE(table, nullptr);
    // Clicks are aimed once the window manager has put the window at its place (under load it moves it after
    // it shows).
    ASSERT_TRUE(gh::waitUntilPlaced(*table->getTopLevelComponent())) << "the mappings window never settled";
    t_jdataview_section *first = jdataview_getnthsection(dv, 0);
    const int col = (int)jdataview_colname2id(dv, gensym("parameter"));
    juce::Component *row1 = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        row1 = table->getListBox()->getSectionCellComponent(first, col, 1);
        return row1 && row1->isShowing();
    }));
    // The name is read from the row about to be clicked and not taken from the order of creation,
    // so the checks below hold however the table sorts its rows. It must be read before the
    // deletion, while row 1 still is that mapping.
    const std::string picked = [&] {
        char text[64] = "";
        jdataview_getcelltext(dv, gensym("parameter"), jdataview_id2row(dv, first, 1), text, sizeof text);
        return std::string(text);
    }();
    gh::click(juce::Point<int>(table->getScreenX() + 4, row1->getScreenBounds().getCentreY()));
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_selectedrowcount(dv) == 1; }));
    gh::click(remove->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return midi_source(hp.p, picked.c_str()) == "none"; })) << picked;
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_getnumrows(dv) == 2; })) << jdataview_getnumrows(dv);
    // Counts the mappings that remain, each comparison adding 0 or 1: three were made and one
    // deleted, so 2 are expected.
    int kept = 0;
    for (const char *n : params)
        kept += midi_source(hp.p, n) != "none";
    EXPECT_EQ(kept, 2) << "only the selected mapping goes";

    // Steps of one name made in quick succession join into one: the next click comes as a user's would.
    juce::Thread::sleep(250);
    gh::click(all->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_getnumrows(dv) == 0; }));
    for (const char *n : params)
        EXPECT_EQ(midi_source(hp.p, n), "none") << n;
    auto *c = (t_jpatchercontroller *)hp.p->p_controller;
    ASSERT_NE(c, nullptr);
    // A single undo tells the cases apart. Two mappings back means that deleting all was one step
    // of its own; one would mean a step for each mapping, and three that it had joined with the
    // earlier single deletion.
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    kept = 0;
    for (const char *n : params)
        kept += midi_source(hp.p, n) != "none";
    EXPECT_EQ(kept, 2) << "deleting all is one step";
    object_free(window);
    gh::settle();
}

TEST_F(GuiParamWindowToolbars, ADialTurnedByADragShowsItsNewValueInBothWindowsValueCells)
{
    ASSERT_NO_FATAL_FAILURE(dragdial_class());
    // The dial's window below the parameters window and left of the mappings window, so that neither covers it.
    const std::string text =
        R"({"patcher": {"rect": [60, 480, 300, 260], "boxes": [)"
        R"({"box": {"plixclass": "valuecelldial", "id": "obj-1", "patching_rect": [60.0, 40.0, 60.0, 160.0]}}]}})";
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("valuecells.plixpat", text, patcher, view, frame, window));
    // Frees the patcher on every way out, including an assertion that returns early. On the normal
    // way the two other windows are closed before this runs.
    struct Closer {
        t_jpatcher *p;
        ~Closer()
        {
            if (p)
                object_free(p);
            gh::settle();
        }
    } closer{patcher};
    auto *box = (t_jbox *)jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    auto *r = (t_param_object *)parameter_api_getparameter((object *)patcher, (object *)box);
    ASSERT_NE(r, nullptr);
    // The mapping below names its target "cutoff", so the parameter must carry that name before
    // the hub gathers it and the mapping is made.
    ASSERT_EQ(object_attr_setsym(r, gensym("parameter_longname"), gensym("cutoff")), 0);
    auto *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 1);
    ASSERT_NE(hub, nullptr);
    param_hub_gather(hub, 0);
    param_hub_swap_data(hub);
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, (object *)patcher);
    m.srctype = gensym("midi");
    m.srcname = gensym("7.ctrl.0.chan.midi");
    m.dstname = gensym("cutoff");
    // The mapping's two ends are those of the dial's range.
    m.min = 0;
    m.zod = 127;
    m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
    t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
    ASSERT_NE(d, nullptr);
    // The result is kept so that the dictionary is freed before the assertion can leave the test.
    const t_plixerr mapped = parameter_map_docreate_direct(patcher, d);
    object_free(d);
    ASSERT_EQ(mapped, 0);

    param_hub_show_window(hub);
    ASSERT_NE(hub->window, nullptr);
    DataViewComponent *params = table_of_valuecells(param_hub_window_getpatcher(hub->window), "param_hub_windata");
    ASSERT_NE(params, nullptr) << "the parameters window's table shows";
    object *mw = parameter_map_window_open((object *)patcher);
    ASSERT_NE(mw, nullptr);
    DataViewComponent *maps = table_of_valuecells(parameter_map_window_getpatcher(mw), "parameter_map_windata");
    ASSERT_NE(maps, nullptr) << "the mappings window's table shows";
    t_jdataview *mdv = maps->getDataView();
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_getnumrows(mdv) == 1; }));
    void *maprow = nullptr;
    {
        // The array is the caller's to free with sysmem_freeptr. The row id copied out of it is
        // used after that.
        void **all = jdataview_getallrows(mdv);
        maprow = all ? all[0] : nullptr;
        if (all)
            sysmem_freeptr(all);
    }
    ASSERT_NE(maprow, nullptr);
    // Joins the two cells into one text, parameters window first, so that a failure message shows
    // both. In the parameters window the row id is the parameter object itself; in the mappings
    // window it is the id fetched above.
    auto shown = [&] {
        return shown_text_of_valuecells(params, "parameter_maxval", r) + " | " +
               shown_text_of_valuecells(maps, "value", maprow);
    };
    // The text is also searched for "no " because atof gives 0 for "no cell" as well, and a table
    // not yet drawn would pass for a dial at 0.
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        const std::string now = shown();
        return std::atof(now.c_str()) == 0 && now.find("no ") == std::string::npos;
    })) << "both Value cells show the dial at 0 first: " << shown();

    // A drag of 50 pixels up the dial in its own window, with the mouse.
    object_attr_setlong(view, gensym("locked"), 1);   // a press in a locked patcher goes to the box
    // Brought to the front again, as the two windows opened since have taken its place, and waited
    // for until it stops moving, because the drag is aimed at screen coordinates.
    ASSERT_TRUE(gh::showAndWait(*window, true));
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    gh::settle();
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);
    t_rect rect{};
    jbox_get_patching_rect(box, &rect);
    // The box lies at 60, 40 and is 60 by 160, so the press lands at 90, 160 on the canvas, which
    // is 30, 120 inside the box. Fifty pixels higher is y 70 inside it, so the whole drag stays on
    // the dial.
    const auto from = canvas->localPointToGlobal(juce::Point<int>((int)(rect.x + 30), (int)(rect.y + 120)));
    gh::drag(from, from.translated(0, -50), 10);
    auto *dial = (DragDial *)box->b_firstin;
    // From the value 0, one step a pixel over 50 pixels makes exactly 50. The value is checked in
    // the dial first, so a drag that missed is not mistaken for cells that failed to update.
    ASSERT_TRUE(gh::waitFor([&] { return dial->value == 50; })) << "the drag turned the dial to " << dial->value;

    // Both windows' Value cells read 50 on the screen, from one notice of the hub.
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        const std::string now = shown();
        // The parameters window's part is compared as a number, since atof stops at the separator.
        // The mappings window's part, starting 3 characters after the bar's first space, must
        // match its three decimals exactly.
        const size_t bar = now.find(" | ");
        return bar != std::string::npos && std::atof(now.c_str()) == 50 && now.substr(bar + 3) == "50.000";
    })) << "the Value cells show " << shown() << " for the dial at " << dial->value;

    // Both windows go while the patcher and its hub still exist, since the second line reads the
    // window from the hub. The patcher itself is left to closer.
    object_free(parameter_map_window_getpatcher(mw));
    object_free(param_hub_window_getpatcher(hub->window));
    gh::settle();
}

} // namespace
} // namespace GuiParamWindowToolbars_tests
