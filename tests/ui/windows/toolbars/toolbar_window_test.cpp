// Patcher window toolbars in a real window under openbox, driven by real X input: a click on the "lock"
// button locks and unlocks the canvas, and the canvas shows the backgrounds its patcher's named style gives
// in editing and in locked mode (the patcher's own before them); the pointer at the window's bottom edge
// slides the unpinned toolbar in and it slides away once the pointer leaves, and a right-click on an item
// removes it from the toolbar through the edit menu (chosen with the keyboard inside the menu's own loop); a
// caption shows after its delay and goes when the mouse leaves its item.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_editing.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemFactory.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace toolbar_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
using TB = PatcherToolbarComponent;

class GuiToolbarWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The application's interface file, whose "patchereditor" toolbar the window shows.
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        // The icons it names, on the search path as the application's resources are.
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
    }
    // The interface this suite loaded goes with it, and its menu bars: later suites of the process load their
    // own commands, which must not meet these ones, and their windows must get no menu bar from them.
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0); // path_removepath would leave it (its top is another's)
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // Views exist only where the interface's loop runs: the process started before the session's loop.
        patcherview_initclass();
        const std::string toolbar_window_text = R"({"patcher": {"rect": [150, 150, 640, 360], "toolbarvisible": 1, )"
                                                R"("toolbarid": "patchereditor", "boxes": []}})";
        ASSERT_NO_FATAL_FAILURE(
            twh::open_patcher_window("toolbars.plixpat", toolbar_window_text, patcher, view, frame, window));
        ASSERT_EQ(frame->getToolbarMode(), PatcherFrameComponent::toolbarsPinnable);
        bottom = frame->getPatcherToolbarComponent(TB::bottom);
        ASSERT_TRUE(bottom->isVisible()) << "toolbar " << (bottom->getToolbarId() ? bottom->getToolbarId()->s_name : "none")
                                         << " definition entries "
                                         << (bottom->getFactory() ? bottom->getFactory()->getEntries().size() : 0u);
        ASSERT_TRUE(bottom->isPinned()) << "no pin state saved: pinned";
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    TB *bottom = nullptr;
    static gh::Session *session_;
    static short icons_;
};

gh::Session *GuiToolbarWindow::session_ = nullptr;
short GuiToolbarWindow::icons_ = 0;

TEST_F(GuiToolbarWindow, ClickingLockLocksAndUnlocksTheCanvas)
{
    auto *lock = frame->getToolbarItemForCommand("lock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->isShowing());
    ASSERT_TRUE(gh::waitFor([&] { return lock->isEnabled(); })) << "enabled once its window is active";
    const auto icon = lock->getScreenBounds();
    const char before = view->v_locked;
    const auto shotBefore = gh::saveSnapshot(*lock, "toolbar_lock_before");
    gh::click(gh::centreOf(*lock));
    ASSERT_TRUE(gh::waitFor([&] { return view->v_locked != before; })) << "the click changed the lock";
    gh::moveTo(frame->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::settle());
    // The button shows the new state: its icon is drawn differently (the open or the closed lock).
    const auto shotAfter = gh::saveSnapshot(*lock, "toolbar_lock_after");
    int differing = 0;
    for (int y = 0; y < shotAfter.getHeight(); ++y)
        for (int x = 0; x < shotAfter.getWidth(); ++x)
            differing += shotAfter.getPixelAt(x, y) != shotBefore.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 4) << "the icon shows the lock's state";
    gh::click(icon.getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return view->v_locked == before; })) << "a second click undoes it";
}

// The canvas's background as the patcher's canvas paints itself, where no box is: its centre.
juce::Colour canvasPixel(t_patcherview *view)
{
    PatcherComponent &canvas = view->v_canvasview->getCanvas();
    const juce::Image shot = canvas.createComponentSnapshot(canvas.getLocalBounds(), true, 1.0f);
    const auto at = canvas.getLocalBounds().getCentre();
    return shot.isValid() ? shot.getPixelAt(at.x, at.y) : juce::Colour();
}

bool toolbar_window_near(juce::Colour got, double r, double g, double b)
{
    auto close = [](int channel, double want) { return std::abs(channel - (int)std::lround(want * 255.)) <= 3; };
    return close(got.getRed(), r) && close(got.getGreen(), g) && close(got.getBlue(), b);
}

std::string toolbar_window_text(juce::Colour c)
{
    return c.toDisplayString(true).toStdString();
}

TEST_F(GuiToolbarWindow, ThePatchersStyleGivesItsBackgroundsWhenEditingAndWhenLocked)
{
    t_dictionary *d = dictionary_fromjson(R"({"name":"bgwindow","default":{"locked_bgcolor":[0.9,0.1,0.1,1.0],)"
                                          R"("editing_bgcolor":[0.1,0.1,0.9,1.0]}})");
    ASSERT_NE(d, nullptr);
    long conflict = 0;
    style_mergetopatcher(patcher, d, &conflict);
    object_free(d);
    auto *lock = frame->getToolbarItemForCommand("lock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return lock->isEnabled(); }));
    if (view->v_locked) {   // start in editing mode, by the lock button
        gh::click(gh::centreOf(*lock));
        ASSERT_TRUE(gh::waitFor([&] { return !view->v_locked; }));
    }
    gh::moveTo(frame->getScreenBounds().getTopLeft() + juce::Point<int>(5, 5));
    ASSERT_TRUE(gh::settle());
    // Inherited: the global style's editing background (as the process's earlier tests left it).
    long gn = 0;
    atom *gv = nullptr;
    ASSERT_EQ(style_getvalueof(style_getglobal(), gensym("editing_bgcolor"), gensym("editing_bgcolor"),
                               gensym("default"), &gn, &gv, nullptr),
              0);
    ASSERT_GE(gn, 3);
    const double gr = atom_getfloat(gv), gg = atom_getfloat(gv + 1), gb = atom_getfloat(gv + 2);
    sysmem_freeptr(gv);
    ASSERT_TRUE(gh::waitFor([&] { return toolbar_window_near(canvasPixel(view), gr, gg, gb); }))
        << "the global style's editing background, got " << toolbar_window_text(canvasPixel(view));

    atom name;
    atom_setsym(&name, gensym("bgwindow"));
    ASSERT_EQ(object_attr_setvalueof(patcher, gensym("style"), 1, &name), 0);
    ASSERT_TRUE(gh::waitFor([&] { return toolbar_window_near(canvasPixel(view), 0.1, 0.1, 0.9); }))
        << "the style's editing background, got " << toolbar_window_text(canvasPixel(view));
    gh::saveSnapshot(*frame, "style_background_editing");


    gh::click(gh::centreOf(*lock));
    ASSERT_TRUE(gh::waitFor([&] { return view->v_locked != 0; })) << "the click locked the patcher";
    gh::moveTo(frame->getScreenBounds().getTopLeft() + juce::Point<int>(5, 5));
    ASSERT_TRUE(gh::waitFor([&] { return toolbar_window_near(canvasPixel(view), 0.9, 0.1, 0.1); }))
        << "the style's locked background, got " << toolbar_window_text(canvasPixel(view));
    gh::saveSnapshot(*frame, "style_background_locked");

    // The patcher's own colour comes before its style's.
    t_jrgba own{0.1, 0.8, 0.1, 1.};
    ASSERT_EQ(jpatcher_set_bgcolor(patcher, &own), 0);
    ASSERT_TRUE(gh::waitFor([&] { return toolbar_window_near(canvasPixel(view), 0.1, 0.8, 0.1); }))
        << "the patcher's own locked background, got " << toolbar_window_text(canvasPixel(view));
    gh::click(gh::centreOf(*lock));
    ASSERT_TRUE(gh::waitFor([&] { return !view->v_locked; }));
}

TEST_F(GuiToolbarWindow, ThePointerAtTheBottomEdgeSlidesTheUnpinnedToolbarIn)
{
    bottom->setToolbarPinned(false, true);
    ASSERT_TRUE(gh::waitFor([this] { return !frame->isWindowAnimating(); }));
    gh::moveTo(frame->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::settle());
    ASSERT_FALSE(bottom->isToolbarShowing());
    ASSERT_FALSE(frame->getScreenBounds().intersects(bottom->getScreenBounds())) << "slid away below the window";

    const auto edge = frame->getScreenBounds();
    gh::moveTo({edge.getCentreX(), edge.getBottom() - 2});
    ASSERT_TRUE(gh::waitFor([this] { return bottom->isToolbarShowing() && !bottom->isAnimating(); }, 3000));
    EXPECT_EQ(bottom->getBounds(), bottom->getBoundsForDynamicLayout());
    EXPECT_EQ(bottom->getScreenBounds().getBottom(), edge.getBottom());
    // On screen: the toolbar's own background at its left end (before the first icon), over the canvas.
    const auto shot = gh::saveSnapshot(*frame, "toolbar_slid_in");
    EXPECT_EQ(shot.getPixelAt(3, frame->getHeight() - 3).getARGB(), toolbar_background(true).getARGB());

    gh::moveTo(edge.getCentre());
    ASSERT_TRUE(gh::waitFor([this] { return !bottom->isToolbarShowing() && !bottom->isAnimating(); }, 3000))
        << "it leaves once the pointer has gone";
    EXPECT_FALSE(frame->getScreenBounds().intersects(bottom->getScreenBounds()));
}

TEST_F(GuiToolbarWindow, RightClickRemovesAnItemFromTheToolbar)
{
    auto *grid = frame->getToolbarItemForCommand("showgrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isShowing());
    auto *next = frame->getToolbarItemForCommand("modifymenu");
    ASSERT_NE(next, nullptr);
    const int nextX = next->getScreenX();

    MenuScript script([](juce::Component &) {
        gh::pressKey("Down");  // the first item: "Remove Show Grid from Toolbar"
        gh::pressKey("Return");
    });
    gh::click(gh::centreOf(*grid), 3);
    ASSERT_TRUE(gh::waitFor([this] { return patcherview_toolbarcommand_visible(view, gensym("showgrid"), 1) == 0; }));
    EXPECT_TRUE(script.ran);
    ASSERT_TRUE(gh::settle());
    auto *gone = frame->getToolbarItemForCommand("showgrid");
    EXPECT_TRUE(gone == nullptr || !gone->isVisible()) << "the toolbar no longer shows it";
    auto *after = frame->getToolbarItemForCommand("modifymenu");
    ASSERT_NE(after, nullptr);
    EXPECT_LT(after->getScreenX(), nextX) << "the items after it moved up";
    gh::saveSnapshot(*frame, "toolbar_item_removed");
}

// A caption is a window of its own (a temporary one, which needs a window manager on the display), driven here
// by its timer calls and a test mouse.
TEST_F(GuiToolbarWindow, CaptionShowsAfterItsDelayAndGoesWhenTheMouseLeaves)
{
    ToolbarCaptionContainer holder;
    const juce::Rectangle<int> anchor{300, 300, 29, 34};
    auto caption = std::make_unique<ToolbarCaptionComponent>(&holder, "Alpha", anchor, TB::bottom,
                                                             juce::Rectangle<int>(0, 0, 800, 600),
                                                             juce::Colours::black, juce::Colours::white, false);
    juce::Point<int> mouse{310, 310};
    caption->setMousePositionSource([&mouse] { return mouse; });
    auto *shown = caption.get();
    holder.holdCaption(std::move(caption));
    EXPECT_EQ(shown->getHeight(), 26);
    EXPECT_EQ(shown->getWidth(), ToolbarCaptionComponent::captionFont().getStringWidth("Alpha") + 14);
    EXPECT_EQ(shown->getBottom(), anchor.getY());
    shown->show(false);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->getTimerInterval(), 500);
    shown->timerCallback();  // the delay is over
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isOnDesktop());
    EXPECT_EQ(shown->getTimerInterval(), 250);
    shown->timerCallback();  // the mouse is still on the item
    EXPECT_EQ(holder.getCaptionComponent(), shown);
    shown->setText("Alpha and more");
    EXPECT_EQ(shown->getBounds().getCentreX(), anchor.getCentreX());
    mouse = {200, 200};
    shown->timerCallback();
    EXPECT_EQ(holder.getCaptionComponent(), nullptr) << "gone through its container";
}

} // namespace
} // namespace toolbar_window_tests
