// The parameters and banks windows with the application's interface loaded: their toolbars show the
// windows' own commands, and a click on an item does what the command does (a snapshot of the patcher taken,
// the restore item enabled by it; a bank added, then the selected one removed; the selected mapping deleted,
// then all of them as one step).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "gui_harness/GuiHarness.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "params/banks/param_banks.h"
#include "params/hub/hub_fixture_helper.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

// The toolbar windows' helper of the window tests, built into this executable too.
#include "ui/windows/toolbars/toolbar_window_helper.cpp"

namespace GuiParamWindowToolbars_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

class GuiParamWindowToolbars : public ::testing::Test {
protected:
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
        if (v)
            object_method(v, gensym("getframecomponent_nosearch"), &c);
        auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
        juce::Component *item = nullptr;
        gh::waitFor([&] {
            item = frame ? frame->getToolbarItemForCommand(command) : nullptr;
            return item && item->isShowing() && item->getWidth() > 0;
        });
        return item && item->isShowing() ? item : nullptr;
    }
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
    auto snapshots = [&] { return (long)(t_ptr_int)object_method(hp.p, gensym("getnumsnapshots")); };
    ASSERT_EQ(snapshots(), 0);
    juce::Component *take = toolbarItem(window, "snapshotpatcher");
    ASSERT_NE(take, nullptr) << "no snapshot item on the parameters window's toolbar";
    ASSERT_NE(toolbarItem(window, "backtodefault"), nullptr);
    gh::saveImage(gh::grabScreen(take->getScreenBounds()), "paramswindow-snapshotitem");
    gh::click(take->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return snapshots() == 1; })) << snapshots();
    juce::Component *restore = toolbarItem(window, "restorepatchersnapshot");
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(gh::waitFor([&] { return restore->isEnabled(); })) << "a snapshot to restore enables the item";
    object_free(window);
    gh::settle();
}

TEST_F(GuiParamWindowToolbars, TheBankItemsAddABankAndRemoveTheSelectedOne)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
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
    const int namecol = (int)jdataview_colname2id(dv, gensym("param5"));
    juce::Component *row0 = table->getListBox()->getSectionCellComponent(first, namecol, 0);
    juce::Component *row1 = table->getListBox()->getSectionCellComponent(first, namecol, 1);
    ASSERT_TRUE(row0 && row1);
    gh::click(juce::Point<int>(table->getScreenX() + 4, row0->getScreenBounds().getCentreY()));
    gh::click(juce::Point<int>(table->getScreenX() + 4, row1->getScreenBounds().getCentreY()), 1, gh::shift);
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_selectedrowcount(dv) == 2; })) << jdataview_selectedrowcount(dv);
    juce::Component *remove = toolbarItem(window, "removebank");
    ASSERT_NE(remove, nullptr);
    gh::click(remove->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return param_banks_getbankcount(hub) == 1 && jdataview_getnumrows(dv) == 1; }))
        << param_banks_getbankcount(hub);
    object_free(window);
    gh::settle();
}

/* "source" of the patcher's MIDI mapping of dst, or "none". */
std::string midi_source(t_jpatcher *p, const char *dst)
{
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
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    kept = 0;
    for (const char *n : params)
        kept += midi_source(hp.p, n) != "none";
    EXPECT_EQ(kept, 2) << "deleting all is one step";
    object_free(window);
    gh::settle();
}

} // namespace
} // namespace GuiParamWindowToolbars_tests
