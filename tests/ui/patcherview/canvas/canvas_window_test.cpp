// The canvas in a real window: fade times of a showing canvas (Shift slows a presentation change sevenfold,
// read through the injectable input source), fading boxes and cords, focus going to the content, zoomable
// components animating while showing, animated scrolling under the real timer, and coalesced bounds updates.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"

#include <memory>

namespace canvas_window_tests {
namespace {

namespace gh = plix_gui_harness;

using canvas_fakes::Box;
using canvas_fakes::Host;
using canvas_fakes::Input;

// Gives the canvas a real window: resized() stretches it over the whole client area, so the 400 by
// 300 set in the constructor is also the canvas's size.
struct Window : juce::Component {
    explicit Window(Host &host) : canvas(host)
    {
        // Without scroll bars no strip is taken from the visible area, so the expected sizes
        // follow from the canvas and the boxes alone.
        canvas.getViewport()->setScrollBarsShown(false, false);
        addAndMakeVisible(canvas);
        setBounds(100, 100, 400, 300);
    }
    void resized() override { canvas.setBounds(getLocalBounds()); }
    PatcherComponent canvas;
};

class GuiPatcherCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        window = std::make_unique<Window>(host);
        // The fake input is in place before the window shows, so the Shift state comes from the
        // test and not from the real keyboard.
        window->canvas.setInputSource(&input);
        window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        // A failure ends SetUp here and gtest skips the test body, since fades and focus need a
        // window that is really showing.
        ASSERT_TRUE(gh::showAndWait(*window));
        window->canvas.initBoundsAndVisibility();
    }
    void TearDown() override
    {
        // The canvas was given references to host and input, so it goes while both are still
        // alive.
        window.reset();
        gh::settle();
    }
    Box *addBox(juce::Rectangle<double> r)
    {
        auto b = std::make_unique<Box>(window->canvas.getZoomController(), r);
        // Taken before the move empties b; from then on the canvas has the box and the tests reach
        // it through this pointer.
        auto *raw = b.get();
        EXPECT_TRUE(window->canvas.addBoxComponent(std::move(b)));
        host.span = host.span.isEmpty() ? r : host.span.getUnion(r);
        return raw;
    }
    static bool animating(juce::Component *c) { return juce::Desktop::getInstance().getAnimator().isAnimating(c); }

    static gh::Session *session_;
    Host host;
    Input input;
    std::unique_ptr<Window> window;
};
gh::Session *GuiPatcherCanvas::session_ = nullptr;

TEST_F(GuiPatcherCanvas, AShowingCanvasFadesOverTheRightTime)
{
    auto &canvas = window->canvas;
    host.patcherAttributes.set("boxanimatetime", 150);
    struct Case {
        bool animate, shift;
        int expected;
    };
    // Without animation the time is 200 whether Shift is down or not. With it the patcher's 150
    // counts, and Shift makes that 7 * 150 = 1050.
    const Case cases[] = {{false, false, 200}, {false, true, 200}, {true, false, 150}, {true, true, 1050}};
    for (const auto &c : cases) {
        input.mods = c.shift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        EXPECT_EQ(canvas.getContentFadeTime(c.animate), c.expected) << c.animate << c.shift;
    }
    window->setVisible(false);
    // Hidden, the canvas answers 0 even when animation is asked for, so changes take effect at
    // once.
    EXPECT_EQ(canvas.getContentFadeTime(true), 0);
}

TEST_F(GuiPatcherCanvas, HidingAPaintedBoxFadesItAndAnUnpaintedOneGoesAtOnce)
{
    auto &canvas = window->canvas;
    auto *painted = addBox({10, 10, 40, 40});
    canvas.updateVisibilityOfContent(false, false);
    window->repaint();
    ASSERT_TRUE(gh::waitFor([&] { return painted->hasBeenPainted(); }));
    // Added after the wait, with no messages dispatched since, so it has had no chance to be
    // painted.
    auto *fresh = addBox({100, 10, 40, 40});
    painted->hidden = fresh->hidden = true;
    host.locked = true;
    canvas.updateVisibilityOfContent(false, false);
    // The visible flag falls at once while the fade still runs, so only the animator can tell when
    // the fade is over.
    EXPECT_FALSE(painted->isVisible());
    EXPECT_TRUE(animating(painted));
    EXPECT_FALSE(animating(fresh));
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_TRUE(gh::waitFor([&] { return !animating(painted); }));
    EXPECT_FALSE(painted->isVisible());
}

TEST_F(GuiPatcherCanvas, FocusGoesToTheContentWhenShowing)
{
    auto &canvas = window->canvas;
    canvas.grabKeyboardFocus();
    EXPECT_TRUE(gh::waitFor([&] { return canvas.getContentComponent()->hasKeyboardFocus(false); }));
}

TEST_F(GuiPatcherCanvas, ZoomableComponentsAnimateOnlyWhileShowing)
{
    auto &canvas = window->canvas;
    auto *b = addBox({10, 10, 40, 40});
    canvas.updateVisibilityOfContent(false, false);
    auto &zc = canvas.getZoomController();
    zc.setAnimationTime(120);
    b->rect = {60, 60, 40, 40};
    b->updateComponentBounds();
    const auto target = b->getComponentBounds();
    EXPECT_TRUE(animating(b));
    // Stops later moves from animating; the move already begun still has to arrive at its target.
    zc.setAnimationTime(0);
    EXPECT_TRUE(gh::waitFor([&] { return !animating(b) && b->getBounds() == target; }));
}

TEST_F(GuiPatcherCanvas, AnimatedScrollingArrivesAtItsTarget)
{
    auto &canvas = window->canvas;
    addBox({0, 0, 2000, 2000});
    // The content must have grown to 2000 by 2000 first, or the target would lie beyond what can
    // be scrolled to.
    canvas.doUpdateBounds();
    juce::Point<double> to(700, 900);
    canvas.scrollViewportTo(&to, true);
    auto *vp = canvas.getViewport();
    EXPECT_TRUE(vp->isAnimating());
    EXPECT_TRUE(gh::waitFor([&] { return !vp->isAnimating(); }));
    // The qualified call reads the position really shown, where the viewport's own getters report
    // the target during an animation.
    EXPECT_EQ(vp->juce::Viewport::getViewPosition(), juce::Point<int>(700, 900));
}

TEST_F(GuiPatcherCanvas, BoundsUpdateRequestsAreServedOnTheMessageThread)
{
    auto &canvas = window->canvas;
    addBox({0, 0, 900, 700});
    for (int i = 0; i < 5; ++i)
        canvas.updateBoundsLater();
    // Five requests have changed nothing yet: the content keeps its width until the message loop
    // runs.
    EXPECT_EQ(canvas.getContentComponent()->getWidth(), 400);
    EXPECT_TRUE(gh::waitFor([&] { return canvas.getContentComponent()->getWidth() == 900; }));
    EXPECT_EQ(canvas.getContentComponent()->getHeight(), 700);
    gh::saveSnapshot(*window, "canvas-window");
}

} // namespace
} // namespace canvas_window_tests
