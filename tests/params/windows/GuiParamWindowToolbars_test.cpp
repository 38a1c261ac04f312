// The parameters and banks windows with the application's interface loaded: their toolbars show the
// windows' own commands, and a click on an item does what the command does (a snapshot of the patcher taken,
// the restore item enabled by it; a bank added, then the selected one removed).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "params/banks/param_banks.h"
#include "params/hub/hub_fixture_helper.h"
#include "params/hub/param_hub.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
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

} // namespace
} // namespace GuiParamWindowToolbars_tests
