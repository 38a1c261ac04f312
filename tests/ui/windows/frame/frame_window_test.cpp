// The patcher window frame in a real document window under a window manager: resized by the manager it
// lays out again; pinning a toolbar grows the window around a canvas that stays put on screen; the divider
// dragged with the mouse resizes the drawer and stores its width; hiding the find bar while typing in it
// gives the focus back to the canvas; a field named for the focus takes the keyboard as the window gets it;
// focus inside activates the view; the click screen takes clicks.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/windows/frame/DividerComponent.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameComponentFocusContainer.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/frame/frame_fakes_helper.h"
#include "ui/windows/toolbars/ToolbarColours.h"

#include <memory>

namespace frame_window_tests {
namespace {

namespace gh = plix_gui_harness;

using TB = PatcherToolbarComponent;

// The manager draws the title bar and borders, as the native title bar is on. The final false of
// the base constructor keeps the window off the desktop, so a test can set content and position
// first and then call addToDesktop. The close button is overridden to do nothing, because JUCE's
// own handler asserts when it is not replaced.
struct Window : juce::DocumentWindow {
    Window() : juce::DocumentWindow("frame test", juce::Colours::grey, juce::DocumentWindow::allButtons, false)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, false);
    }
    void closeButtonPressed() override {}
};

// One GUI session serves the whole suite, while host, frame and window are built anew for each
// test. The frame is built on the host and the window shows the frame without owning it, so they
// are made in that order and dropped in reverse.
class GuiPatcherFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        host = std::make_unique<frame_fakes::Host>();
        host->onDesktop = true;
        host->documentWindow = true;
        host->toolbarVisible = true;
        host->toolbarId = "patchereditor";
        host->canvasHost.editingColour = juce::Colour(0xff20c040);
        frame = std::make_unique<PatcherFrameComponent>(*host);
        frame->setSize(600, 400);
        window = std::make_unique<Window>();
        // True makes the window take the content's size, so the 600 by 400 set on the frame is the
        // area inside the title bar. Non-owned leaves the deletion of the frame to the fixture.
        window->setContentNonOwned(frame.get(), true);
        // The tests need free screen around the window: pinning a toolbar moves its top edge up by
        // 34 pixels, and the open drawer makes it 203 wider.
        window->setTopLeftPosition(200, 300);
        window->addToDesktop();
        ASSERT_TRUE(gh::showAndWait(*window));
        host->canvas->initBoundsAndVisibility();
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        // The animator belongs to the desktop and outlives the test, so a running animation has to
        // be stopped here. False leaves the components where they are instead of jumping them to
        // their end positions.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        // The window goes first because it still shows the frame, and the host goes last because
        // the frame was built on it.
        window.reset();
        frame.reset();
        host.reset();
        gh::settle();
    }
    juce::Rectangle<int> canvasOnScreen() const { return host->canvas->getScreenBounds(); }

    std::unique_ptr<frame_fakes::Host> host;
    std::unique_ptr<PatcherFrameComponent> frame;
    std::unique_ptr<Window> window;
    static gh::Session *session_;
};

gh::Session *GuiPatcherFrame::session_ = nullptr;

TEST_F(GuiPatcherFrame, ResizedByTheWindowManagerItLaysOut)
{
    // With one item in each toolbar, both take 34 pixels of the frame in this mode, so the canvas
    // starts at 34 and is 400 - 34 - 34 = 332 high.
    frame->setToolbarMode(1, false);
    frame->getPatcherToolbarComponent(TB::top)->setNumItems(1);
    frame->getPatcherToolbarComponent(TB::bottom)->setNumItems(1);
    frame->layout(0);
    ASSERT_EQ(host->canvas->getBounds(), juce::Rectangle<int>(0, 34, 600, 332));

    // Maximising is two separate states for the window manager, one for each direction. Both are
    // asked for, as the wait below needs the width and the height to grow. The manager answers in
    // its own time, hence a wait instead of a single reading.
    gh::requestWindowState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", true);
    gh::requestWindowState(*window, "_NET_WM_STATE_MAXIMIZED_HORZ", true);
    ASSERT_TRUE(gh::windowManagerSync());
    ASSERT_TRUE(gh::waitFor([this] { return frame->getWidth() > 600 && frame->getHeight() > 400; }));
    // The maximised size depends on the screen, so the expected bounds are worked out from the
    // size really reached: the canvas gets the height less the two bars, h - 68.
    const int w = frame->getWidth(), h = frame->getHeight();
    EXPECT_EQ(host->canvas->getBounds(), juce::Rectangle<int>(0, 34, w, h - 68));
    EXPECT_EQ(frame->getPatcherToolbarComponent(TB::bottom)->getBounds(), juce::Rectangle<int>(0, h - 34, w, 34));
    EXPECT_EQ(frame->getPatcherToolbarComponent(TB::top)->getBounds(), juce::Rectangle<int>(0, 0, w, 34));
    const auto image = gh::saveSnapshot(*frame, "frame_maximised");
    // The centre of the frame lies in the canvas, which must show the editing colour given to the
    // host in SetUp. The two samples below, 10 pixels from the top and bottom edges, fall inside
    // the 34-pixel toolbars.
    EXPECT_EQ(image.getPixelAt(w / 2, h / 2).getARGB(), host->canvasHost.editingColour.getARGB()) << "the canvas";
    // The toolbars paint their background, in the colour of the window's activity.
    const auto toolbarColour = toolbar_background(frame->getPatcherToolbarComponent(TB::top)->isWindowActive());
    EXPECT_EQ(image.getPixelAt(w / 2, 10).getARGB(), toolbarColour.getARGB()) << "the top toolbar";
    EXPECT_EQ(image.getPixelAt(w / 2, h - 10).getARGB(), toolbarColour.getARGB()) << "the bottom toolbar";

    gh::requestWindowState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", false);
    gh::requestWindowState(*window, "_NET_WM_STATE_MAXIMIZED_HORZ", false);
    ASSERT_TRUE(gh::windowManagerSync());
    // The old size has to come back exactly, so that the canvas bounds can be compared with those
    // from before maximising.
    ASSERT_TRUE(gh::waitFor([this] { return frame->getWidth() == 600 && frame->getHeight() == 400; }));
    EXPECT_EQ(host->canvas->getBounds(), juce::Rectangle<int>(0, 34, 600, 332));
}

TEST_F(GuiPatcherFrame, PinningAToolbarGrowsTheWindowAroundAStillCanvas)
{
    auto &top = *frame->getPatcherToolbarComponent(TB::top);
    top.setNumItems(1);
    frame->layout(0);
    // Screen coordinates are taken because the window itself moves: bounds inside the frame would
    // change by 34 even when the canvas stays still for the user.
    const auto before = canvasOnScreen();
    const auto windowBefore = window->getScreenBounds();

    // Setting the flag comes first and the frame is told afterwards. The check that follows
    // without any wait shows that the animation has begun by the time the notification returns.
    top.setPinned(true);
    frame->notifyToolbarPinChanged(&top);
    ASSERT_TRUE(frame->isWindowAnimating());
    ASSERT_TRUE(gh::waitFor([this] { return !frame->isWindowAnimating(); }));
    // The end of the frame's animation does not mean the manager has finished placing the window,
    // so the test waits for both before it reads screen bounds.
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    // withTop moves the top edge and keeps the bottom one, so the window is 34 higher up and 34
    // taller. Inside it the canvas sits 34 lower, and the two shifts cancel out.
    EXPECT_EQ(window->getScreenBounds(), windowBefore.withTop(windowBefore.getY() - 34));
    EXPECT_EQ(canvasOnScreen(), before);

    top.setPinned(false);
    frame->notifyToolbarPinChanged(&top);
    ASSERT_TRUE(gh::waitFor([this] { return !frame->isWindowAnimating(); }));
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    // Unpinning must undo the growth to the pixel, otherwise the window would drift with every pin
    // and unpin.
    EXPECT_EQ(window->getScreenBounds(), windowBefore);
    EXPECT_EQ(canvasOnScreen(), before);
}

TEST_F(GuiPatcherFrame, DraggingTheDividerResizesTheDrawer)
{
    // The stored width is set before the drawer opens, as opening reads it. The frame then
    // measures 600 for the canvas, 3 for the divider and 200 for the drawer, 803 in all.
    host->drawerWidth = 200;
    juce::Component content;
    frame->openDrawer(&content);
    ASSERT_TRUE(gh::waitFor([this] { return !frame->isWindowAnimating() && !frame->isPatcherAnimating(); }));
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    ASSERT_EQ(frame->getWidth(), 803);
    ASSERT_EQ(frame->getDrawer()->getWidth(), 200);
    // Whatever opening the drawer logged is dropped, so the comparison after the drag sees the
    // drag's calls alone.
    host->calls.clear();
    const auto look = frame->getDivider()->createComponentSnapshot(frame->getDivider()->getLocalBounds());
    EXPECT_TRUE(frame->getDivider()->isWindowActive());
    EXPECT_EQ(look.getPixelAt(1, 100).getARGB(), 0xff8c8c8cu) << "the active window's divider colour";

    const auto divider = gh::centreOf(*frame->getDivider());
    // The drawer is on the right, so moving the divider 100 to the left widens it from 200 to 300
    // and narrows the canvas from 600 to 500. With the divider that is 500 + 3 + 300 = 803 again.
    gh::drag(divider, divider.translated(-100, 0));
    EXPECT_EQ(frame->getDrawer()->getWidth(), 300);
    EXPECT_EQ(host->canvas->getWidth(), 500);
    EXPECT_EQ(frame->getWidth(), 803) << "the window keeps its size";
    // The log must hold this single entry: the new width is reported once for the whole drag.
    EXPECT_EQ(host->calls, std::vector<std::string>{"drawerwidth 300"});
    EXPECT_EQ(content.getBounds(), frame->getDrawer()->getLocalBounds());

    // Dragged almost shut, the drawer closes on release and the window shrinks back.
    const auto again = gh::centreOf(*frame->getDivider());
    // From a width of 300, a move of 280 to the right leaves about 20 pixels, little enough for
    // the drawer to close.
    gh::drag(again, again.translated(280, 0));
    ASSERT_TRUE(gh::waitFor([this] { return !frame->isWindowAnimating() && !frame->isPatcherAnimating(); }));
    EXPECT_FALSE(frame->isDrawerOpen());
    // The closing drag must not overwrite the stored width: it stays 300, not 20.
    EXPECT_EQ(frame->getDrawer()->getStoredWidth(), 300);
}

TEST_F(GuiPatcherFrame, HidingTheFindBarWhileTypingGivesTheCanvasTheFocus)
{
    juce::TextEditor field;
    auto *find = frame->getFindBar();
    find->addAndMakeVisible(field);
    find->setSize(600, 30);
    frame->getBarContainer(1)->setBarComponent(find);
    frame->setFindVisible(true, true);
    ASSERT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    // The field is sized after the animation has ended, when the find bar has its final bounds.
    field.setBounds(find->getLocalBounds());
    // The view starts inactive and the log empty, so an activation recorded below can come only
    // from the focus entering the field.
    host->active = false;
    host->calls.clear();

    gh::click(gh::centreOf(field));
    ASSERT_TRUE(gh::waitFor([&] { return field.hasKeyboardFocus(false); }));
    EXPECT_TRUE(frame->anyTopBarsHaveFocus());
    // Settling before the comparison gives a second, late activation the chance to show up in the
    // log.
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(host->calls, std::vector<std::string>{"activate 1"}) << "focus inside activates the view once";
    ASSERT_TRUE(gh::typeText("abc"));

    // The checks follow without a wait although the hiding is animated, so the focus has to move
    // within this call. Passing true to the canvas check also accepts focus held by a child of the
    // canvas.
    frame->setFindVisible(false, true);
    EXPECT_FALSE(field.hasKeyboardFocus(false));
    EXPECT_TRUE(host->canvas->hasKeyboardFocus(true));
    EXPECT_FALSE(frame->anyTopBarsHaveFocus());
}

TEST_F(GuiPatcherFrame, AFieldNamedForTheFocusTakesTheKeyboardTheMomentANewWindowGetsIt)
{
    // A second window, named its field before it shows: when the keyboard first reaches it, the field has it
    // at once (not the canvas), and keys typed then reach the field.
    frame_fakes::Host otherHost;
    otherHost.onDesktop = true;
    otherHost.documentWindow = true;
    PatcherFrameComponent otherFrame(otherHost);
    otherFrame.setSize(400, 300);
    juce::TextEditor field;
    auto *find = otherFrame.getFindBar();
    find->addAndMakeVisible(field);
    find->setSize(400, 30);
    otherFrame.getBarContainer(1)->setBarComponent(find);
    otherFrame.setFindVisible(true, false);
    field.setBounds(find->getLocalBounds());
    // Declared after the host, the frame and the field, so it is destroyed before them.
    Window other;
    other.setWantsKeyboardFocus(false); // as the application's windows: the keyboard goes to what is inside
    other.setContentNonOwned(&otherFrame, true);
    // The fixture's window spans 200 to 800 across, so at 850 the new one stands beside it.
    other.setTopLeftPosition(850, 300);
    other.addToDesktop();
    otherHost.canvas->initBoundsAndVisibility();
    auto *container = dynamic_cast<PatcherFrameComponentFocusContainer *>(&otherFrame.getFocusContainer());
    ASSERT_NE(container, nullptr);
    // The target has to be named before the window shows, since it decides where the first focus
    // goes.
    container->setFocusTarget(&field);

    other.setVisible(true);
    other.toFront(true);
    ASSERT_TRUE(gh::waitFor([&] { return other.getPeer() != nullptr && other.getPeer()->isFocused(); }));
    // Waiting for the field here would hide a detour through the canvas, so its focus is read as
    // soon as the peer has the keyboard.
    EXPECT_TRUE(field.hasKeyboardFocus(false)) << "the keyboard went to the canvas";
    ASSERT_TRUE(gh::typeText("abc"));
    EXPECT_EQ(field.getText(), "abc");
    other.clearContentComponent();
}

TEST_F(GuiPatcherFrame, TheClickScreenTakesTheClick)
{
    const int border[4] = {0, 0, 0, 0};
    // The host's address serves merely as a token: the test compares it with what the click
    // reports.
    object *owner = reinterpret_cast<object *>(host.get());
    frame->addClickScreen(owner, border);
    ASSERT_TRUE(gh::settle());
    gh::click(gh::centreOf(*frame));
    EXPECT_EQ(host->clicked, std::vector<object *>{owner});
    frame->removeClickScreen();
    gh::click(gh::centreOf(*frame));
    // The same click after removal must add nothing, so the count stays at the one from before.
    EXPECT_EQ(host->clicked.size(), 1u);
}

} // namespace
} // namespace frame_window_tests
