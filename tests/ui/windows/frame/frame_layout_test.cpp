// The patcher window frame off the desktop, in a plain parent standing for its window: toolbar modes, the
// layout with toolbars, bars and drawer, the bounds conversions, the window growing (or the canvas giving
// way) when a toolbar is pinned or the drawer opens, the divider's drag, tabs, the message bar, the click
// screen, and the small components the frame is made of.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/windows/frame/ComponentPositioner.h"
#include "ui/windows/frame/DividerComponent.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/frame/frame_fakes_helper.h"

#include <memory>

namespace frame_layout_tests {
namespace {

using R = juce::Rectangle<int>;
using TB = PatcherToolbarComponent;

// Passes its size on to its first child, so resizing it lays out the frame as a real window would.
// The check for a child matters, since tests also size the window when the frame is already gone.
struct Window : juce::Component {
    void resized() override
    {
        if (auto *c = getChildComponent(0))
            c->setBounds(getLocalBounds());
    }
};

// The frame holds on to the host and sits inside the window, so it has to go first. TearDown does
// this explicitly, and the member order would give the same result.
class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application): started otherwise
        // first in a process, it leaves the windows of later suites unable to show.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // Kept for the whole suite: components, timers and animations need the GUI library
        // running, and the tests create and drop many frames in between.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void make(R windowBounds = {100, 200, 800, 600})
    {
        // Can be called repeatedly in one test, after the host's fields are set. The frame gets
        // its bounds explicitly because the window may already have the wanted size from the pass
        // before; then setBounds on the window causes no resized() and a new frame would stay
        // empty.
        frame = std::make_unique<PatcherFrameComponent>(host);
        window.addAndMakeVisible(*frame);
        window.setBounds(windowBounds);
        frame->setBounds(window.getLocalBounds());
        frame->layout(0);
    }
    void TearDown() override { frame.reset(); }
    TB &toolbar(int position) { return *frame->getPatcherToolbarComponent(position); }
    R canvasBounds() const { return frame->getContentComponent()->getBounds(); }
    R canvasOnScreen() const { return frame->getContentComponent()->getScreenBounds(); }
    // A bar of the given height in the container (the bars of the frame have no face of their own yet).
    void giveBarHeight(int container, juce::Component &bar, int height)
    {
        // The height is set before the bar is handed over, because the container takes its own
        // height from the bar. The bar stays the caller's, so it has to outlive the frame or be
        // taken out first.
        bar.setSize(bar.getWidth(), height);
        frame->getBarContainer(container)->setBarComponent(&bar);
    }

    frame_fakes::Host host;
    Window window;
    std::unique_ptr<PatcherFrameComponent> frame;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *Frame::gui_ = nullptr;

TEST_F(Frame, ToolbarModeFollowsTheViewsAttributes)
{
    // The host's visible flag and id decide the starting mode: hidden gives 0, the two editor ids
    // give 2, and the other ids here, the empty one included, give 1. For those a later request
    // for 2 leaves the frame in mode 1, while a hidden editor toolbar can go from 0 to 2.
    struct Case {
        bool visible;
        const char *id;
        int made;        // the mode the frame is made with
        int asked, got;  // a later setToolbarMode
    } cases[] = {
        {false, "patchereditor", 0, 2, 2},
        {true, "patchereditor", 2, 1, 1},
        {true, "tarvixeditor9", 2, 0, 0},
        {true, "patcherinspector", 1, 2, 1},
        {true, "", 1, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Set before make(), since the frame chooses its first mode from these while it is being
        // built.
        host.toolbarVisible = c.visible;
        host.toolbarId = c.id;
        make();
        EXPECT_EQ(frame->getToolbarMode(), c.made);
        frame->setToolbarMode(c.asked, false);
        EXPECT_EQ(frame->getToolbarMode(), c.got);
        // A mode out of range must leave the present one alone, and not fall back to 0 or to the
        // nearest valid mode.
        frame->setToolbarMode(7, false);  // refused
        EXPECT_EQ(frame->getToolbarMode(), c.got);
        frame.reset();
    }
}

TEST_F(Frame, TheCanvasSitsInTheFocusContainerBehindToolbarsAndBars)
{
    make();
    auto &fc = frame->getFocusContainer();
    EXPECT_EQ(frame->getContentComponent(), host.canvas.get());
    // Index 0 is the back, so whatever else is in the focus container is drawn over the canvas. An
    // overlaying toolbar or find bar depends on this.
    EXPECT_EQ(fc.getIndexOfChildComponent(host.canvas.get()), 0);
    // Front to back: bottom toolbar, top toolbar (the bars slide out from under it).
    const int n = fc.getNumChildComponents();
    EXPECT_EQ(fc.getChildComponent(n - 1), &toolbar(TB::bottom));
    EXPECT_EQ(fc.getChildComponent(n - 2), &toolbar(TB::top));
    // The three bar containers lie below both the top and the bottom toolbar. Otherwise a bar
    // sliding in would pass visibly across the toolbar it should vanish under.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(fc.getIndexOfChildComponent(frame->getBarContainer(i)), n - 2);
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(toolbar(p).isVisible()) << "a toolbar without items stays invisible";
    EXPECT_EQ(canvasBounds(), R(0, 0, 800, 600));
    // Positions run from 0 to 3; one outside gives null, so callers can test the result.
    EXPECT_EQ(frame->getPatcherToolbarComponent(4), nullptr);
    EXPECT_EQ(frame->getPatcherToolbarComponent(-1), nullptr);
}

TEST_F(Frame, LayoutGivesTheCanvasWhatToolbarsBarsAndDrawerLeave)
{
    // The bits follow the toolbar positions: 1 is bottom, 2 top, 4 left and 8 right. A toolbar
    // that takes space costs 34 pixels. With top toolbar and message bar the canvas starts at 34 +
    // 24 = 58 and keeps 600 - 58 = 542. With both side toolbars and the drawer it is 800 - 2 * 34
    // - 3 - 300 = 429 wide.
    struct Case {
        const char *what;
        int mode;
        int items;    // bit per toolbar position with items
        int pinned;   // bit per pinned toolbar
        int findH, messageH;
        bool drawer;  // open, 300 wide (plus the 3-pixel divider)
        R canvas;
    } cases[] = {
        {"nothing shown", 1, 0, 0, 0, 0, false, {0, 0, 800, 600}},
        {"mode 0 hides every toolbar", 0, 15, 15, 0, 0, false, {0, 0, 800, 600}},
        {"mode 1 shows all four", 1, 15, 0, 0, 0, false, {34, 34, 800 - 68, 600 - 68}},
        {"mode 1, top and left only", 1, 2 | 4, 0, 0, 0, false, {34, 34, 766, 566}},
        {"mode 2, unpinned take no space", 2, 15, 0, 0, 0, false, {0, 0, 800, 600}},
        {"mode 2, pinned bottom", 2, 15, 1, 0, 0, false, {0, 0, 800, 566}},
        {"message bar pushes the canvas", 1, 2, 0, 0, 24, false, {0, 58, 800, 542}},
        {"find bar overlays under an unpinned top", 2, 2, 0, 30, 0, false, {0, 0, 800, 600}},
        {"find bar pushes under a pinned top", 2, 2, 2, 30, 0, false, {0, 64, 800, 536}},
        {"find bar pushes without toolbars", 0, 0, 0, 30, 24, false, {0, 54, 800, 546}},
        {"drawer open", 1, 0, 0, 0, 0, true, {0, 0, 497, 600}},
        {"drawer with side toolbars", 1, 4 | 8, 0, 0, 0, true, {34, 0, 429, 600}},
    };
    // Declared outside the loop so that they outlive the frame of each pass, whose containers
    // point to them.
    juce::Component findBar, messageBar;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.toolbarVisible = c.mode != 0;
        host.toolbarId = "patchereditor";
        make();
        frame->setToolbarMode(c.mode, false);
        for (int p = 0; p < 4; ++p) {
            toolbar(p).setNumItems((c.items >> p) & 1);
            toolbar(p).setPinned(((c.pinned >> p) & 1) != 0);
        }
        if (c.findH > 0) {
            giveBarHeight(1, findBar, c.findH);
            // A duration of 0 puts the bar in its place at once, so the layout below sees the
            // final state.
            frame->getBarContainer(1)->animateBar(true, 0);
        }
        if (c.messageH > 0) {
            giveBarHeight(2, messageBar, c.messageH);
            frame->getBarContainer(2)->animateBar(true, 0);
        }
        if (c.drawer) {
            host.fullScreen = true;  // the window stays; the layout alone places the drawer
            frame->openDrawer(nullptr);
            // Cancelling the animation jumps to its end instead of stopping half way. The drawer
            // tests use it to reach the final layout without waiting.
            frame->cancelCurrentWindowAnimation();
            host.fullScreen = false;
            // Only the width counts here. layout(0) keeps it and gives the drawer its height.
            frame->getDrawer()->setSize(300, 0);
        }
        frame->layout(0);
        EXPECT_EQ(canvasBounds(), c.canvas);
        // The toolbars that take space hug the canvas; the bars sit between the top toolbar and it.
        const auto cb = canvasBounds();
        // Bars that overlay the canvas do not count in this height. With a pinned top toolbar and
        // a 30-pixel find bar the canvas starts at 64, so the toolbar has to end at 64 - 30 = 34.
        const int barsH = frame->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
        if (frame->getToolbarHeightForLayout(&toolbar(TB::top)) > 0) {
            EXPECT_EQ(toolbar(TB::top).getBottom(), cb.getY() - barsH);
        }
        if (frame->getToolbarHeightForLayout(&toolbar(TB::bottom)) > 0) {
            EXPECT_EQ(toolbar(TB::bottom).getY(), cb.getBottom());
        }
        if (frame->getToolbarWidthForLayout(&toolbar(TB::right)) > 0) {
            EXPECT_EQ(toolbar(TB::right).getX(), cb.getRight());
        }
        if (c.drawer) {
            // From left to right come the canvas, the right toolbar, the divider and the drawer.
            // With both side toolbars the canvas ends at 34 + 429 = 463, the toolbar at 497, and
            // the drawer fills 500 to 800.
            EXPECT_EQ(frame->getDivider()->getBounds(),
                      R(cb.getRight() + frame->getToolbarWidthForLayout(&toolbar(TB::right)), 0, 3, 600));
            EXPECT_EQ(frame->getDrawer()->getRight(), 800);
        }
        // The bars between the side toolbars, stacked under the top toolbar.
        if (c.findH > 0) {
            auto *find = frame->getBarContainer(1);
            EXPECT_EQ(find->getY(), toolbar(TB::top).getBottom());
            EXPECT_EQ(find->getX(), toolbar(TB::left).getRight());
            EXPECT_EQ(find->getRight(), toolbar(TB::right).getX());
        }
        // The frame goes before the bars are set to zero size, so no container follows that
        // change, and the next pass starts with fresh bars.
        frame.reset();
        findBar.setSize(0, 0);
        messageBar.setSize(0, 0);
    }
}

TEST_F(Frame, BoundsConversionsAreInverseAroundTheCanvas)
{
    // toolbarId stays empty here, so the frame is in mode 1 and each toolbar with items takes 34.
    // With all four, the frame starts 34 further left and up and is 68 larger each way: 10 becomes
    // -24 and 300 becomes 368. The drawer adds 303 on the right, or 337 together with the right
    // toolbar.
    struct Case {
        int items;
        bool drawer;
        int messageH;
        R canvas, frameBounds;
    } cases[] = {
        {0, false, 0, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {15, false, 0, {10, 20, 300, 200}, {-24, -14, 368, 268}},
        {2, false, 24, {10, 20, 300, 200}, {10, -38, 300, 258}},
        {0, true, 0, {10, 20, 300, 200}, {10, 20, 603, 200}},
        {8, true, 0, {10, 20, 300, 200}, {10, 20, 637, 200}},
    };
    juce::Component messageBar;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        host.toolbarVisible = true;
        make();
        for (int p = 0; p < 4; ++p)
            toolbar(p).setNumItems((c.items >> p) & 1);
        if (c.messageH > 0) {
            giveBarHeight(2, messageBar, c.messageH);
            frame->getBarContainer(2)->animateBar(true, 0);
        }
        if (c.drawer) {
            host.fullScreen = true;
            frame->openDrawer(nullptr);
            frame->cancelCurrentWindowAnimation();
            host.fullScreen = false;
            // Here the drawer's width is passed in, so it is 300 and not the 297 that opening in
            // full screen leaves.
            frame->layout(300);
        }
        EXPECT_EQ(frame->getBoundsForPatcherComponentBounds(c.canvas), c.frameBounds);
        EXPECT_EQ(frame->getPatcherComponentBoundsForWindowBounds(c.frameBounds), c.canvas);
        // The same rectangle without drawer and divider: it starts at the same point and is 303
        // narrower when the drawer is open.
        EXPECT_EQ(frame->getBoundsForPatcherAndVisibleBars(),
                  frame->getBoundsForPatcherComponentBounds(canvasBounds())
                      .withWidth(frame->getBoundsForPatcherComponentBounds(canvasBounds()).getWidth() -
                                 (c.drawer ? 303 : 0)));
        // Only the message bar counts for the saved rectangle, not the toolbars. With a 24-pixel
        // bar, y 50 becomes 26 and the height 100 becomes 124, so the bottom edge stays.
        EXPECT_EQ(frame->adjustPatcherRectForSave({5, 50, 100, 100}), R(5, 50 - c.messageH, 100, 100 + c.messageH));
        frame.reset();
        messageBar.setSize(0, 0);
    }
    // A frame smaller than its toolbars gives an empty canvas, never a negative one.
    host.toolbarVisible = true;
    make();
    for (int p = 0; p < 4; ++p)
        toolbar(p).setNumItems(1);
    // Four toolbars need 68 pixels each way and the frame has 40, so the difference of -28 has to
    // be raised to 0.
    const auto tiny = frame->getPatcherComponentBoundsForWindowBounds({0, 0, 40, 40});
    EXPECT_EQ(tiny.getWidth(), 0);
    EXPECT_EQ(tiny.getHeight(), 0);
}

TEST_F(Frame, MonitorRectLeavesRoomForTheTitleBar)
{
    make();
    // The area starts at y 30, which shows that the 22 pixels of the title bar are added to the
    // display's own top: 30 + 22 = 52, and 1050 - 22 = 1028 remain. In the last case 10 - 22 is
    // negative and the height becomes 0.
    host.display = {0, 30, 1920, 1050};
    EXPECT_EQ(frame->getMonitorRectReducedByWindowBorders(), R(0, 30, 1920, 1050));
    host.documentWindow = true;
    EXPECT_EQ(frame->getMonitorRectReducedByWindowBorders(), R(0, 52, 1920, 1028));
    host.display = {0, 0, 100, 10};
    EXPECT_EQ(frame->getMonitorRectReducedByWindowBorders(), R(0, 22, 100, 0));
}

TEST_F(Frame, PinningTheTopToolbarGrowsTheWindowUpwardAndTheCanvasStaysPut)
{
    host.toolbarVisible = true;
    host.toolbarId = "patchereditor";
    make({100, 200, 800, 600});
    auto &top = toolbar(TB::top);
    top.setNumItems(1);
    frame->layout(0);
    const auto before = canvasOnScreen();
    ASSERT_EQ(before, R(100, 200, 800, 600));

    // The pin is changed first and then reported: the notification starts the animation toward the
    // layout that the new state needs.
    top.setPinned(true);
    frame->notifyToolbarPinChanged(&top);
    EXPECT_TRUE(frame->isWindowAnimating());
    // Half way through, the canvas has not moved on screen.
    window.setBounds(100, 183, 800, 617);
    // With the window 17 of the 34 pixels on its way, the frame has to place the canvas at y 17,
    // so that 183 + 17 is still 200. If the canvas jumped to its final offset at the start, it
    // would shake on screen.
    EXPECT_EQ(canvasOnScreen(), before);
    frame->cancelCurrentWindowAnimation();
    EXPECT_FALSE(frame->isWindowAnimating());
    EXPECT_EQ(window.getBounds(), R(100, 166, 800, 634));
    EXPECT_EQ(canvasOnScreen(), before);
    EXPECT_EQ(top.getBounds(), R(0, 0, 800, 34));

    top.setPinned(false);
    frame->notifyToolbarPinChanged(&top);
    // The way back passes through the same half-way bounds, so the canvas has to stay at 200 in
    // this direction too.
    window.setBounds(100, 183, 800, 617);
    EXPECT_EQ(canvasOnScreen(), before);
    frame->cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), R(100, 200, 800, 600));
    EXPECT_EQ(canvasOnScreen(), before);
    // No offset from the animation may remain: the focus container fills the frame again.
    EXPECT_EQ(frame->getFocusContainer().getBounds(), R(0, 0, 800, 600));
}

TEST_F(Frame, WithoutRoomAboveTheWindowGrowsDownward)
{
    host.toolbarVisible = true;
    host.toolbarId = "patchereditor";
    // Only 10 pixels are free above. Growing upward by 34 would put the top at -24, so the window
    // stops at 0 and the rest goes downward. The canvas moves on screen in this case, from y 10 to
    // 34.
    make({100, 10, 800, 600});
    auto &top = toolbar(TB::top);
    top.setNumItems(1);
    top.setPinned(true);
    frame->notifyToolbarPinChanged(&top);
    frame->cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), R(100, 0, 800, 634)) << "kept inside the display";
}

TEST_F(Frame, InFullScreenPinningLaysOutAtOnce)
{
    host.toolbarVisible = true;
    host.toolbarId = "patchereditor";
    make();
    // A full-screen window cannot grow, so the canvas has to give up the 34 pixels and there is
    // nothing to animate. The flag is read when the pin changes, which is why it can be set after
    // make().
    host.fullScreen = true;
    auto &top = toolbar(TB::top);
    top.setNumItems(1);
    top.setPinned(true);
    frame->notifyToolbarPinChanged(&top);
    EXPECT_FALSE(frame->isWindowAnimating());
    EXPECT_EQ(window.getBounds(), R(100, 200, 800, 600));
    EXPECT_EQ(canvasBounds(), R(0, 34, 800, 566));
    frame->setToolbarMode(0, true);  // so does a change of mode
    EXPECT_FALSE(frame->isWindowAnimating());
    EXPECT_EQ(window.getBounds(), R(100, 200, 800, 600));
    EXPECT_EQ(canvasBounds(), R(0, 0, 800, 600));
}

TEST_F(Frame, ChangingTheModeGrowsTheWindowAroundTheCanvas)
{
    host.toolbarVisible = false;
    make({100, 200, 800, 600});
    for (int p = 0; p < 4; ++p)
        toolbar(p).setNumItems(1);
    // From mode 0 to 1 all four toolbars appear at once. The window moves 34 left and up and grows
    // by 68 each way, from 800 x 600 to 868 x 668, which leaves the canvas where it was on screen.
    frame->setToolbarMode(1, true);
    EXPECT_TRUE(frame->isWindowAnimating());
    frame->cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), R(66, 166, 868, 668));
    EXPECT_EQ(canvasOnScreen(), R(100, 200, 800, 600));
    // Going back has to undo the growth exactly; any rounding or leftover would make the window
    // creep with each change of mode.
    frame->setToolbarMode(0, true);
    frame->cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), R(100, 200, 800, 600));
    EXPECT_EQ(canvasOnScreen(), R(100, 200, 800, 600));
}

TEST_F(Frame, OpeningTheDrawerGrowsTheWindowOrNarrowsTheCanvas)
{
    // Given 280 or more free pixels, the window grows and the drawer gets the smaller of stored
    // and free width, with the divider's 3 on top. At x 610, 500 are free, so a stored 600 becomes
    // 500 and the window 800 + 500 + 3 = 1303. At x 910 only 200 are free: the window stays and
    // the stored 300 comes out of the canvas, 3 for the divider and 297 for the drawer.
    struct Case {
        const char *what;
        int windowX;  // the display is 1920 wide; free width = 1920 - 10 - (x + 800)
        int stored;
        R window;          // after the animation
        int canvasWidth, drawerWidth;
    } cases[] = {
        {"room to the right", 100, 300, {100, 200, 1103, 600}, 800, 300},
        {"just the room asked for", 807, 300, {807, 200, 1103, 600}, 800, 300},
        {"less room than stored but above 280", 610, 600, {610, 200, 1303, 600}, 800, 500},
        {"below 280: the canvas gives way", 910, 300, {910, 200, 800, 600}, 500, 297},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.drawerWidth = c.stored;
        make({c.windowX, 200, 800, 600});
        // Local to the pass and not owned by the drawer. The frame is reset at the end of the
        // pass, before this goes out of scope.
        juce::Component content;
        frame->openDrawer(&content);
        // Which of the two runs depends on the case: the window's animation when it grows, the
        // canvas's when it has to give way.
        EXPECT_TRUE(frame->isWindowAnimating() || frame->isPatcherAnimating());
        frame->cancelCurrentWindowAnimation();
        EXPECT_EQ(window.getBounds(), c.window);
        EXPECT_EQ(canvasBounds().getWidth(), c.canvasWidth);
        EXPECT_EQ(frame->getDrawer()->getWidth(), c.drawerWidth);
        // A tight place on the display must not overwrite the width the user chose, or the drawer
        // would stay small after the window has moved to where there is room.
        EXPECT_EQ(frame->getDrawer()->getStoredWidth(), c.stored) << "the stored width stays";
        EXPECT_EQ(frame->getDrawer()->getRight(), c.window.getWidth());
        EXPECT_EQ(content.getParentComponent(), frame->getDrawer());
        EXPECT_EQ(content.getBounds(), frame->getDrawer()->getLocalBounds());
        // The window grows to the right only, so the canvas's corner does not move.
        EXPECT_EQ(canvasOnScreen().getTopLeft(), juce::Point<int>(c.windowX, 200));

        frame->closeDrawer();
        frame->cancelCurrentWindowAnimation();
        EXPECT_EQ(window.getBounds(), R(c.windowX, 200, 800, 600));
        EXPECT_EQ(canvasBounds(), R(0, 0, 800, 600));
        EXPECT_FALSE(frame->getDrawer()->isVisible());
        EXPECT_FALSE(frame->getDivider()->isVisible());
        // A closed drawer reports width 0, although its stored width is still there for the next
        // opening.
        EXPECT_EQ(frame->getDrawerWidth(), 0);
        frame.reset();
    }
}

TEST_F(Frame, TheNarrowedCanvasShowsTheSelectionAndScrollsBackOnClosing)
{
    // At x 910 the drawer takes its space from the canvas, which shrinks to 500. The box at 700 to
    // 760 is visible in the 800-wide canvas and would be cut off without scrolling.
    make({910, 200, 800, 600});
    auto &canvas = *host.canvas;
    canvas.initBoundsAndVisibility();
    auto box = std::make_unique<canvas_fakes::Box>(canvas.getZoomController(), juce::Rectangle<double>(700, 100, 60, 20));
    // The plain pointer is taken before the box is moved into the canvas, which owns it from then
    // on.
    auto *b = box.get();
    ASSERT_TRUE(canvas.addBoxComponent(std::move(box)));
    // The fake host reports the extent of the contents, and doUpdateBounds makes the canvas take
    // it over. Without this there would be nothing to scroll to.
    host.canvasHost.span = {700, 100, 60, 20};
    canvas.doUpdateBounds();
    canvas.getSelectedBoxes().selectOnly(b);
    const auto visibleBefore = canvas.getVisibleCanvasRect();
    ASSERT_TRUE(visibleBefore.contains(b->rect));

    frame->openDrawer(nullptr);
    frame->cancelCurrentWindowAnimation();
    EXPECT_EQ(canvasBounds().getWidth(), 500);
    EXPECT_TRUE(canvas.getVisibleCanvasRect().contains(b->rect)) << "the selected box is scrolled into view";
    // Guards against a pass without any scrolling: the view really has to have moved.
    EXPECT_NE(canvas.getVisibleCanvasRect().getX(), visibleBefore.getX());

    frame->closeDrawer();
    frame->cancelCurrentWindowAnimation();
    // Closing brings back the scroll position from before the opening, not merely some position
    // that shows the box.
    EXPECT_EQ(canvas.getVisibleCanvasRect().getPosition(), visibleBefore.getPosition());
}

TEST_F(Frame, DividerDragsResizeTheDrawerAndAShortOneClosesIt)
{
    // The limit is 50: a drawer let go at 49 closes and stores nothing, one at 50 stays open and
    // reports its width. A closing drag therefore leaves the stored width for the next opening.
    struct Case {
        int width;
        bool open;
        std::vector<std::string> calls;
    } cases[] = {
        {40, false, {}},
        {49, false, {}},
        {50, true, {"drawerwidth 50"}},
        {60, true, {"drawerwidth 60"}},
        {0, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        host.fullScreen = true;  // no window animation in the way
        make();
        frame->openDrawer(nullptr);
        frame->cancelCurrentWindowAnimation();
        host.fullScreen = false;
        // Opening may have recorded calls of its own; from here on only the drag's are compared.
        host.calls.clear();
        // The bounds from before the drag are handed to dividerBarDragStop, since by then the
        // drawer already has the dragged width.
        const auto start = frame->getDrawer()->getBounds();
        frame->dividerBarDragStart();
        frame->dividerBarDragged(c.width, 600);
        EXPECT_EQ(frame->getDrawer()->getWidth(), c.width);
        EXPECT_EQ(window.getWidth(), 800) << "the window keeps its size";
        // The drag shares out a fixed width: at 40 the canvas gets 800 - 3 - 40 = 757.
        EXPECT_EQ(canvasBounds().getWidth(), 800 - 3 - c.width);
        frame->dividerBarDragStop(start);
        frame->cancelCurrentWindowAnimation();
        EXPECT_EQ(frame->isDrawerOpen(), c.open);
        EXPECT_EQ(host.calls, c.calls);
        frame.reset();
    }
}

TEST_F(Frame, ResizingWithCommandHeldResizesTheDrawerInstead)
{
    host.fullScreen = true;
    make();
    frame->openDrawer(nullptr);
    frame->cancelCurrentWindowAnimation();
    host.fullScreen = false;
    // In full screen the canvas gave way to the drawer.
    ASSERT_EQ(canvasBounds().getWidth(), 500);
    ASSERT_EQ(frame->getDrawer()->getWidth(), 297);

    window.setSize(900, 600);  // plain resize: the canvas takes it
    EXPECT_EQ(canvasBounds().getWidth(), 600);
    EXPECT_EQ(frame->getDrawer()->getWidth(), 297);

    // The drawer takes the change when the user is resizing and Command is held. The extra 100
    // pixels then go to it, 297 + 100 = 397, and the canvas keeps its 600.
    host.userResizing = host.commandDown = true;
    host.calls.clear();
    window.setSize(1000, 600);  // with Command: the drawer takes it, and remembers it
    EXPECT_EQ(canvasBounds().getWidth(), 600);
    EXPECT_EQ(frame->getDrawer()->getWidth(), 397);
    EXPECT_EQ(frame->getDrawer()->getStoredWidth(), 397);
    EXPECT_EQ(host.calls.back(), "drawerwidth 397");

    // Taking 350 pixels from the drawer would leave 47, below the minimum of 50. The drawer keeps
    // 397 and the canvas falls to 650 - 3 - 397 = 250.
    window.setSize(650, 600);  // the drawer would fall below 50: it stays, the canvas gives way
    EXPECT_EQ(frame->getDrawer()->getWidth(), 397);
    EXPECT_EQ(canvasBounds().getWidth(), 250);

    host.commandDown = false;  // without Command the canvas takes the change again
    window.setSize(750, 600);
    EXPECT_EQ(canvasBounds().getWidth(), 350);
    // Resizing without Command leaves the stored width as it was.
    EXPECT_EQ(frame->getDrawer()->getStoredWidth(), 397);
}

TEST_F(Frame, TabsTakeTheCanvasPlaceAndGiveItBack)
{
    make();
    auto &fc = frame->getFocusContainer();
    const int index = fc.getIndexOfChildComponent(host.canvas.get());
    host.wantsTabs = true;
    frame->updateTabs();
    auto *tabs = dynamic_cast<juce::TabbedComponent *>(frame->getTabbedComponent());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabBarDepth(), 26);
    // The tabs take over the canvas's place in the order too. Added at the front, they would cover
    // the toolbars and bars.
    EXPECT_EQ(fc.getIndexOfChildComponent(tabs), index);
    // The canvas leaves the focus container, so that the tabs can show it as their content.
    EXPECT_NE(host.canvas->getParentComponent(), &fc);
    EXPECT_EQ(frame->getContentComponent(), tabs);
    EXPECT_EQ(tabs->getBounds(), R(0, 0, 800, 600));
    EXPECT_EQ(host.calls, std::vector<std::string>{"update tabs"});

    host.wantsTabs = false;
    frame->updateTabs();
    // Without tabs the frame drops the component it had from the host, after the host has cleared
    // it, and puts the canvas back at its old index.
    EXPECT_EQ(frame->getTabbedComponent(), nullptr);
    EXPECT_EQ(fc.getIndexOfChildComponent(host.canvas.get()), index);
    EXPECT_TRUE(host.canvas->isVisible());
    EXPECT_EQ(canvasBounds(), R(0, 0, 800, 600));
    EXPECT_EQ(host.calls.back(), "clear tabs");
}

TEST_F(Frame, TheCanvasOutlivesTheFrameAndTheFrameSurvivesTheCanvas)
{
    // The canvas belongs to the host and not to the frame, so either can go first, with the canvas
    // shown directly or inside tabs. Each order needs its own pass, because the frame must neither
    // delete the canvas nor use it after it is gone.
    struct Case {
        const char *what;
        bool tabs;
        bool canvasFirst;  // the view frees its canvas before the frame goes
    } cases[] = {
        {"frame goes first", false, false},
        {"frame with tabs goes first", true, false},
        {"canvas goes first", false, true},
        {"canvas goes first, with tabs", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new canvas for each pass, since the one before may have been freed.
        host.canvas = std::make_unique<PatcherComponent>(host.canvasHost);
        host.wantsTabs = c.tabs;
        make();
        frame->updateTabs();
        if (auto *tabs = dynamic_cast<juce::TabbedComponent *>(frame->getTabbedComponent()))
            tabs->addTab("one", juce::Colours::grey, host.canvas.get(), false);  // the tabs show the canvas
        if (c.canvasFirst) {
            // From here getPatcherComponent returns null. The resize and the opening of the drawer
            // then go through the layout without a canvas, which must not touch the old one.
            host.canvas.reset();
            window.setSize(700, 500);  // lays out without a canvas
            frame->openDrawer(nullptr);
            frame->cancelCurrentWindowAnimation();
            frame.reset();
        } else {
            frame.reset();
            ASSERT_NE(host.canvas, nullptr);
            EXPECT_EQ(host.canvas->getParentComponent(), nullptr) << "the canvas leaves the frame alive";
        }
        // The frame is gone, so this only restores the size for the next pass.
        window.setSize(800, 600);
    }
}

TEST_F(Frame, MessageBarSlidesOutUnlessSuppressedAndRoutesItsClicks)
{
    make();
    auto *bar = frame->getMessageBar();
    giveBarHeight(2, *bar, 24);
    // Serves as a distinct address to compare with; the test and the fake host do not look behind
    // it.
    object *owner = reinterpret_cast<object *>(&host);
    host.hasError = true;
    host.error.owner = owner;
    host.error.message = "no such object";
    host.error.dontShowAgainKey = "nosuchobject";

    // A suppressed key keeps the bar in although an error is present. The same error shows it once
    // the key is removed, so the host is asked again at each update.
    host.suppressedKeys.add("nosuchobject");
    frame->updateObtrusiveErrors();
    EXPECT_FALSE(frame->getBarContainer(2)->isSlidOut());
    EXPECT_EQ(canvasBounds().getY(), 0);

    host.suppressedKeys.clear();
    frame->updateObtrusiveErrors();
    // Finishes the slide at once: the animator moves its components to their final places, and the
    // canvas can be checked without waiting.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    EXPECT_TRUE(frame->getBarContainer(2)->isSlidOut());
    EXPECT_EQ(canvasBounds().getY(), 24);
    EXPECT_EQ(frame->getBarContainer(2)->getBounds().getY(), 0);

    frame->messageBarClicked();
    EXPECT_EQ(host.revealed, std::vector<object *>{owner});
    frame->messageBarClearButtonClicked();
    juce::HyperlinkButton link("Read more", juce::URL("https://example.org/help"));
    juce::TextButton notALink("Read more");
    // A button that is no hyperlink has no address and must pass nothing on. The exact list below
    // therefore holds one link entry, though both buttons have the same text.
    frame->messageBarLinkButtonClicked(&notALink);
    frame->messageBarLinkButtonClicked(&link);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear error", "link Read more https://example.org/help"}));

    host.hasError = false;
    frame->updateObtrusiveErrors();
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    EXPECT_FALSE(frame->getBarContainer(2)->isSlidOut());
    EXPECT_EQ(canvasBounds().getY(), 0);
    frame->messageBarClicked();
    // Still the one entry from the first click; a click without an error adds none.
    EXPECT_EQ(host.revealed.size(), 1u) << "no error, nothing to reveal";
}

TEST_F(Frame, FindBarShowsUnderThePinnedTopToolbarOnly)
{
    host.toolbarVisible = true;
    host.toolbarId = "patchereditor";
    make();
    auto &top = toolbar(TB::top);
    top.setNumItems(1);
    giveBarHeight(1, *frame->getFindBar(), 30);

    frame->setFindVisible(true, false);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    EXPECT_TRUE(frame->isFindVisible());
    EXPECT_TRUE(frame->getFindBar()->isActive());
    EXPECT_FALSE(frame->getFindBar()->isSelectAllShown());
    EXPECT_FALSE(frame->isFormatPaletteVisible());
    // This id puts the frame in mode 2, where an unpinned toolbar takes no space, and a find bar
    // hanging under it takes none either.
    EXPECT_EQ(canvasBounds().getY(), 0) << "unpinned top toolbar: the find bar overlays the canvas";

    top.setPinned(true);
    frame->layout(0);
    // Once pinned, toolbar and find bar both push the canvas: 34 + 30 = 64.
    EXPECT_EQ(canvasBounds().getY(), 64);
    EXPECT_EQ(frame->getBarContainer(1)->getY(), 34);

    frame->setFindVisible(false, true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    EXPECT_FALSE(frame->isFindVisible());
    EXPECT_FALSE(frame->getFindBar()->isActive());
    EXPECT_EQ(canvasBounds().getY(), 34);
    // The 30-pixel container ends where the toolbar ends, so it lies at y 4 to 34, hidden behind
    // it.
    EXPECT_EQ(frame->getBarContainer(1)->getBottom(), 34) << "slid in under the top toolbar";
}

TEST_F(Frame, TheFramesOwnFindBarTakesItsHeightWhenShown)
{
    host.toolbarVisible = false;
    make();
    frame->setToolbarMode(0, false);
    // No height is given to the bar here, unlike in the test before: the 26 pixels have to come
    // from the find bar itself.
    frame->setFindVisible(true, true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    frame->layout(0);
    // The bar is 26 high and as wide as the frame; the canvas starts below it.
    EXPECT_EQ(frame->getBarContainer(1)->getBounds(), R(0, 0, 800, 26));
    EXPECT_EQ(frame->getFindBar()->getBounds(), R(0, 0, 800, 26));
    EXPECT_EQ(canvasBounds(), R(0, 26, 800, 574));

    frame->setFindVisible(false, true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    frame->layout(0);
    EXPECT_EQ(canvasBounds(), R(0, 0, 800, 600));
    // Without a visible toolbar to hide under, the bar slides out of the frame: a bottom at 0 puts
    // its top at -26.
    EXPECT_EQ(frame->getBarContainer(1)->getBottom(), 0) << "slid in above the canvas";
}

TEST_F(Frame, ClickScreenLeavesTheAskedToolbarsFree)
{
    // The border flags are ordered top, left, bottom, right, which is not the order of the toolbar
    // positions. Each flag keeps 34 pixels free, and the 24 of the message bar are kept free in
    // every case. With all four the height is 600 - 34 - 24 - 34 = 508.
    struct Case {
        int border[4];  // top, left, bottom, right
        R bounds;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 24, 800, 576}},
        {{1, 0, 0, 0}, {0, 58, 800, 542}},
        {{0, 1, 0, 1}, {34, 24, 732, 576}},
        {{1, 1, 1, 1}, {34, 58, 732, 508}},
    };
    host.toolbarVisible = true;
    make();
    for (int p = 0; p < 4; ++p)
        toolbar(p).setNumItems(1);
    juce::Component messageBar;
    giveBarHeight(2, messageBar, 24);
    frame->getBarContainer(2)->animateBar(true, 0);
    frame->layout(0);
    object *owner = reinterpret_cast<object *>(&host);
    for (const auto &c : cases) {
        // Added again without being removed, so a second call has to take the new border and not
        // keep the first one's bounds.
        frame->addClickScreen(owner, c.border);
        ASSERT_NE(frame->getClickScreen(), nullptr);
        EXPECT_EQ(frame->getClickScreen()->getBounds(), c.bounds);
        EXPECT_TRUE(frame->getClickScreen()->isAlwaysOnTop());
    }
    window.setSize(900, 600);
    // The last border is remembered for later layouts: 900 - 34 - 34 = 832.
    EXPECT_EQ(frame->getClickScreen()->getWidth(), 832) << "sized again with the frame";
    frame->removeClickScreen();
    EXPECT_EQ(frame->getClickScreen(), nullptr);
}

TEST(FramePositioner, PlacesAgainstEachEdge)
{
    // Anchor 100 to 300 across and 50 to 90 down; the rectangle lies at 120 to 180 and 70 to 100.
    // Moving keeps its size, so edge 0 gives x 100 - 60 = 40. Stretching moves a single edge: for
    // edge 3 the top goes to 90 and the bottom stays at 100, which leaves 10. An edge outside 0 to
    // 3 changes nothing.
    const R anchor{100, 50, 200, 40};
    const R pos{120, 70, 60, 30};
    struct Case {
        int edge;
        bool moveOnly;
        int offset;
        R expected;
    } cases[] = {
        {0, false, 0, {100, 70, 0, 30}},    // right edge to the anchor's left; the left edge passed it
        {0, true, 0, {40, 70, 60, 30}},
        {1, false, 0, {300, 70, 0, 30}},    // left edge to the anchor's right; width not below 0
        {1, true, 5, {305, 70, 60, 30}},
        {2, false, 0, {120, 50, 60, 0}},
        {2, true, 0, {120, 20, 60, 30}},
        {3, false, 0, {120, 90, 60, 10}},   // top to the anchor's bottom, bottom stays
        {3, true, -30, {120, 60, 60, 30}},
        {4, true, 0, pos},
        {-1, false, 0, pos},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComponentPositioner::place(anchor, pos, c.edge, c.moveOnly, c.offset), c.expected)
            << c.edge << " " << c.moveOnly;
    // Stretching keeps the far edge where it does not pass.
    EXPECT_EQ(ComponentPositioner::place(anchor, {0, 0, 60, 30}, 0, false, 0), R(0, 0, 100, 30));
    // The bottom goes down from 30 to the anchor's top at 50 and the top stays at 0. In the line
    // below the left edge goes from 400 to 300 with the right one kept at 460, so the width is
    // 160.
    EXPECT_EQ(ComponentPositioner::place(anchor, {0, 0, 60, 30}, 2, false, 0), R(0, 0, 60, 50));
    EXPECT_EQ(ComponentPositioner::place(anchor, {400, 0, 60, 30}, 1, false, 0), R(300, 0, 160, 30));
}

// Uses the fixture only for the running GUI library; no frame is made. A component that is not in
// a window counts as inactive.
TEST_F(Frame, DividerOffTheDesktopPaintsInactive)
{
    juce::Component drawer;
    DividerComponent divider(drawer);
    divider.setSize(DividerComponent::thickness, 50);
    EXPECT_FALSE(divider.isWindowActive());
    EXPECT_FALSE(divider.getWantsKeyboardFocus());
    const auto look = divider.createComponentSnapshot(divider.getLocalBounds());
    // The divider is 3 pixels wide, so x 1 is its middle column, away from both edges.
    EXPECT_EQ(look.getPixelAt(1, 20).getARGB(), 0xffb4b4b4u);
}

TEST(FrameDivider, DragWidths)
{
    // The drawer is on the right, so dragging left widens it: 250 + 100 = 350. The upper limit is
    // the parent's width less the divider, 1000 - 3 = 997. In a parent of 2 that limit is
    // negative, and the result still has to be 0.
    struct Case {
        int start, dx, parent, width;
    } cases[] = {
        {250, -100, 1000, 350},
        {250, 900, 1000, 0},
        {250, -2000, 1000, 997},
        {250, 0, 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DividerComponent::widthForDrag(c.start, c.dx, c.parent), c.width);
}

TEST_F(Frame, BarContainerFollowsItsAnchorAndKeepsDrawingWhileSliding)
{
    struct Red : juce::Component {
        void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::red); }
    };
    juce::Component parent, left, right, anchor;
    Red bar, lower;
    parent.setSize(500, 400);
    for (auto *c : {&left, &right, &anchor})
        parent.addAndMakeVisible(c);
    left.setBounds(0, 0, 20, 400);
    right.setBounds(480, 0, 20, 400);
    anchor.setBounds(0, 0, 500, 34);
    bar.setSize(10, 30);
    lower.setSize(10, 24);
    // The containers form a chain: the first hangs on the anchor and the second on the first. They
    // are declared after the components they follow, so they are destroyed before them.
    PatcherFrameBarContainerComponent container(left, right, anchor, &bar);
    PatcherFrameBarContainerComponent below(left, right, container, &lower);
    parent.addAndMakeVisible(container);
    parent.addAndMakeVisible(below);
    below.animateBar(true, 0);

    // The width is what the side components leave, 20 to 480. Slid in, the 30-pixel container ends
    // at the anchor's bottom edge, so it starts at 34 - 30 = 4.
    EXPECT_EQ(container.getBounds(), R(20, 4, 460, 30)) << "slid in: hidden under its anchor";
    EXPECT_EQ(bar.getBounds(), R(0, 0, 460, 30));
    EXPECT_EQ(below.getY(), 34);
    container.animateBar(true, 0);
    EXPECT_EQ(container.getBounds(), R(20, 34, 460, 30));
    // The second container follows the first one's new bottom, 34 + 30, without a call of its own.
    EXPECT_EQ(below.getY(), 64) << "the container below follows";
    EXPECT_TRUE(container.isShowingBar());

    anchor.setSize(500, 50);
    EXPECT_EQ(container.getBounds(), R(20, 50, 460, 30)) << "moves with its anchor, keeps its height";
    anchor.setSize(500, 34);
    // The side components are followed too: the left edge moves to 40 while the right edge stays
    // at 480, so the container gets narrower and does not shift.
    left.setSize(40, 400);
    EXPECT_EQ(container.getX(), 40);
    EXPECT_EQ(container.getRight(), 480);

    // Removing the bar keeps its picture while the container slides up.
    container.setBarComponent(nullptr);
    // The container keeps a picture of the bar, so there is something to draw during the slide
    // although the bar itself has already gone.
    EXPECT_TRUE(container.hasSnapshot());
    EXPECT_FALSE(container.isShowingBar());
    container.animateBar(false, 150);
    auto &animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE(animator.isAnimating(&container));
    EXPECT_EQ(container.getY(), 34) << "starts where it was";
    const auto image = container.createComponentSnapshot(container.getLocalBounds());
    // The bar is no longer a child, so a red pixel here can come only from the kept picture.
    EXPECT_EQ(image.getPixelAt(100, 10).getRed(), 255);
    // The flag sends the container to its final place, and the one below has to follow this last
    // step as well.
    animator.cancelAnimation(&container, true);
    EXPECT_EQ(container.getY(), 4);
    EXPECT_EQ(below.getY(), 34) << "the container below followed it up";
    container.animateBar(false, 150);
    EXPECT_FALSE(animator.isAnimating(&container)) << "already slid in: nothing to do";

    container.setBarComponent(&bar);
    // A new bar replaces the picture; with both kept, the old look could be drawn instead of the
    // live bar.
    EXPECT_FALSE(container.hasSnapshot());
    EXPECT_EQ(bar.getParentComponent(), &container);
}

TEST_F(Frame, DrawerTakesItsContentOnceAndItsWidthFromTheController)
{
    host.drawerWidth = 240;
    // Made directly on the fake host without a frame, so it starts with the controller's 240 and
    // no layout changes that.
    DrawerComponent drawer(host);
    EXPECT_EQ(drawer.getWidth(), 240);
    EXPECT_EQ(drawer.getStoredWidth(), 240);
    // Counts changes of parent. Removing and adding again would raise the count although the final
    // state looks the same.
    struct Counting : juce::Component {
        int moves = 0;
        void parentHierarchyChanged() override { ++moves; }
    } a, b;
    drawer.setSize(240, 500);
    drawer.setContentComponent(&a);
    const int afterFirst = a.moves;
    drawer.setContentComponent(&a);
    EXPECT_EQ(a.moves, afterFirst) << "the same content is not removed and added again";
    EXPECT_EQ(a.getBounds(), R(0, 0, 240, 500));
    drawer.setContentComponent(&b);
    EXPECT_EQ(a.getParentComponent(), nullptr);
    EXPECT_EQ(b.getParentComponent(), &drawer);
    {
        // Destroyed while it is still the drawer's content. A component takes itself out of its
        // parent when it is deleted, so the drawer must notice that its content is gone and not
        // use the old pointer in the next call.
        juce::Component gone;
        drawer.setContentComponent(&gone);
    }
    drawer.setContentComponent(nullptr);  // the old content went away meanwhile: nothing to remove
    EXPECT_EQ(drawer.getNumChildComponents(), 0);
    // A negative width is stored as 0, so a later opening cannot start from a width below zero.
    drawer.storeWidth(-5);
    EXPECT_EQ(drawer.getStoredWidth(), 0);
}

} // namespace
} // namespace frame_layout_tests
