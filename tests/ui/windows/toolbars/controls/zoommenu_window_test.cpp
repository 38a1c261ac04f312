// The toolbar's zoom menu in a real patcher window under openbox, driven by real X input: a click opens the
// menu of zoom steps, choosing 200% with the keyboard inside the menu's own loop zooms the canvas to 2 and the
// menu shows it; a right-click opens no menu; a zoom set from elsewhere shows in the menu.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/controls/ToolbarViewZoomMenuComponent.h"
#include "ui/windows/toolbars/controls/viewzoommenu.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zoommenu_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

class GuiZoomMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        viewzoommenu_initclass();
    }
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [120, 120, 760, 360], "toolbarvisible": 1, )"
                                 R"("toolbarid": "patchereditor", "boxes": []}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("zoommenu.plixpat", text, patcher, view, frame, window));
        item = dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand("zoom"));
        ASSERT_NE(item, nullptr) << "the patcher editor toolbar holds the zoom control";
        menu = dynamic_cast<ToolbarViewZoomMenuComponent *>(item->getControlComponent());
        ASSERT_NE(menu, nullptr) << "its class made the zoom menu";
        ASSERT_TRUE(gh::waitFor([this] { return menu->isShowing() && item->isEnabled(); }));
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }
    double canvasZoom() const { return patcherview_getcanvas(view)->getZoomFactor(); }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherToolbarItemComponent *item = nullptr;
    ToolbarViewZoomMenuComponent *menu = nullptr;
    static gh::Session *session_;
};

gh::Session *GuiZoomMenu::session_ = nullptr;

TEST_F(GuiZoomMenu, Choosing200PercentZoomsTheCanvasToTwo)
{
    ASSERT_EQ(canvasZoom(), 1.0);
    EXPECT_EQ(menu->getShownText(), "100%");
    gh::saveSnapshot(*item, "zoommenu_before");
    MenuScript script([](juce::Component &) {
        // The steps 25% .. 400%: the seventh is 200%.
        for (int i = 0; i < 7; ++i)
            gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(gh::centreOf(*menu));
    ASSERT_TRUE(gh::waitFor([this] { return canvasZoom() == 2.0; })) << "zoom now " << canvasZoom();
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(object_attr_getfloat(view, csym_zoomfactor), 2.0);
    ASSERT_TRUE(gh::waitFor([this] { return menu->getShownText() == "200%"; }));
    EXPECT_EQ(menu->getSelectedIndex(), 6);
    gh::saveSnapshot(*item, "zoommenu_after");
}

TEST_F(GuiZoomMenu, ARightClickOpensNoMenuAndAZoomFromElsewhereShows)
{
    // First a left click, to see that the script tells the zoom menu's popup when it is up.
    bool zoomMenuUp = false;
    {
        MenuScript script([&](juce::Component &) {
            zoomMenuUp = menu->isMenuShowing();
            gh::pressKey("Escape");
        });
        gh::click(gh::centreOf(*menu));
        ASSERT_TRUE(gh::waitFor([&] { return script.ran && !menu->isMenuShowing(); }));
        ASSERT_TRUE(zoomMenuUp);
    }
    zoomMenuUp = false;
    // The toolbar's own edit menu may come up for a right-click on an item; the zoom menu never does.
    MenuScript script([&](juce::Component &) {
        zoomMenuUp = menu->isMenuShowing();
        gh::pressKey("Escape");
    });
    gh::click(gh::centreOf(*menu), 3);
    gh::waitFor([&] { return script.ran; }, 1000);
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(zoomMenuUp);
    EXPECT_FALSE(menu->isMenuShowing());
    EXPECT_EQ(canvasZoom(), 1.0);
    EXPECT_EQ(menu->getShownText(), "100%");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(gh::settle());
    patcherview_set_zoomfactor((object *)view, 1.1);
    ASSERT_TRUE(gh::waitFor([this] { return menu->getShownText() == "110%"; })) << menu->getShownText();
    EXPECT_EQ(menu->getSelectedIndex(), -1) << "no step is ticked";
}

} // namespace
} // namespace zoommenu_window_tests
