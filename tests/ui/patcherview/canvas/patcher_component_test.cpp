// The patcher canvas off the desktop, with a fake view and patcher: its component tree and layer order,
// the extent that never moves what is on screen, zooming (snap to 1, about a point, about the selection,
// refusal of impossible factors), scrolling (to a point, to show a rectangle, animated, constrained), the
// visibility of boxes and cords in the three states, snapshots and the bound on the cord layer's image; a
// zoom moving only what is near the view, the rest when the view comes near.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/lookandfeel/PatcherLookAndFeel.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"
#include "gui_harness/GuiHarness.h"

#include <cmath>
#include <limits>
#include <memory>

namespace patcher_component_tests {
namespace {

using canvas_fakes::Box;
using canvas_fakes::Cord;
using canvas_fakes::Host;

// Builds a new canvas for each test, 400 by 300 and off the desktop, so at zoom 1 it shows 400 by
// 300 canvas units; most expected numbers below follow from that. Only the JUCE initialiser is
// shared between tests.
class Canvas : public ::testing::Test {
protected:
    // Components need JUCE's GUI set up before the first of them is made and until the last is
    // gone, so one initialiser spans the whole suite.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        canvas = std::make_unique<PatcherComponent>(host);
        // Hidden bars take no strip from the view; the tests about margins and room for bars turn
        // them on again or build their own canvas.
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
        // Drops what the setup itself sent, so that a test counts only the messages it causes.
        host.messages.clear();
    }
    void TearDown() override { canvas.reset(); }

    // Adds a box and widens the fake patcher's span to include it. Boxes {10, 10, 50, 50} and
    // {-100, -50, 30, 20} give a span of {-100, -50, 160, 110}. The content follows only when the
    // canvas updates its bounds, which is why most tests call doUpdateBounds() after adding.
    Box *addBox(juce::Rectangle<double> r, juce::Colour c = juce::Colours::blue)
    {
        auto b = std::make_unique<Box>(canvas->getZoomController(), r, c);
        auto *raw = b.get();
        EXPECT_TRUE(canvas->addBoxComponent(std::move(b)));
        host.span = host.span.isEmpty() ? r : host.span.getUnion(r);
        return raw;
    }
    // The cord runs between the centres the two rectangles have now, and names both box objects as
    // its ends. Changing a box's rect afterwards does not move the points passed here.
    Cord *addCord(Box *a, Box *b)
    {
        auto c = std::make_unique<Cord>(canvas->getZoomController(), a->rect.getCentre(), b->rect.getCentre(),
                                        a->getBoxObject(), b->getBoxObject());
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        return raw;
    }
    // Where a canvas point shows, in the canvas component's pixels.
    juce::Point<int> onScreen(double x, double y)
    {
        int cx = 0, cy = 0;
        canvas->canvasToComponentPosition(x, y, canvas.get(), cx, cy);
        return {cx, cy};
    }
    // Asks the viewport's own getters, which give the target during an animated scroll. Tests that
    // need the frame being shown call juce::Viewport::getViewPosition() by its qualified name.
    juce::Point<int> viewPosition() { return {canvas->getViewport()->getViewPositionX(), canvas->getViewport()->getViewPositionY()}; }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    // Declared before the canvas, which is built on it, so that it also outlives the canvas.
    Host host;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Canvas::gui_ = nullptr;

TEST_F(Canvas, TreeHasOneViewportTheContentTheWorldAndSixLayers)
{
    auto *vp = canvas->getViewport();
    ASSERT_EQ(canvas->getNumChildComponents(), 1);
    EXPECT_EQ(canvas->getChildComponent(0), vp);
    EXPECT_EQ(vp->getBounds(), canvas->getLocalBounds());
    EXPECT_EQ(vp->getViewedComponent(), (juce::Component *)canvas->getContentComponent());
    auto *world = canvas->getWorldComponent();
    EXPECT_EQ(world->getParentComponent(), (juce::Component *)canvas->getContentComponent());
    EXPECT_EQ(world->getWidth(), 65536);
    // Half the world lies on each side of the content's origin: canvas point (0, 0) sits at world
    // (32768, 32768), which leaves room for negative coordinates.
    EXPECT_EQ(world->getPosition(), juce::Point<int>(-32768, -32768));
    ASSERT_EQ(world->getNumChildComponents(), 6);
    // All six layers cover the whole world, so they share one coordinate space and a box can sit
    // in either box layer with the same bounds.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(world->getChildComponent(i)->getBounds(), juce::Rectangle<int>(0, 0, 65536, 65536));
    // Unlocked: cords over every box, under the tools.
    juce::Component *order[] = {canvas->getBackgroundBoxLayer(), canvas->getForegroundBoxLayer(),
                                canvas->getCordLayer(), canvas->getToolsLayer(),
                                canvas->getHideWhenDraggingLayer(), canvas->getPatchingToolsLayer()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(world->getChildComponent(i), order[i]) << i;
    // Both start as true, so the expectations below hold only if the cord layer really reports
    // false for each.
    bool self = true, children = true;
    canvas->getCordLayer()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_NE(canvas->getCordLayer()->getLayerImage(), nullptr);
    canvas->getToolsLayer()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    // The tools layer itself lets clicks through to what lies under it, but the tools on it still
    // receive theirs.
    EXPECT_TRUE(children);
    EXPECT_NE(canvas->getMappingOverlayComponent(), nullptr);
    EXPECT_FALSE(canvas->getViewport()->getWantsKeyboardFocus());
    EXPECT_EQ(&vp->getLookAndFeel(), (juce::LookAndFeel *)PatcherLookAndFeel::getInstance());
}

TEST_F(Canvas, LockingPutsCordsBetweenBackgroundAndOrdinaryBoxes)
{
    auto *world = canvas->getWorldComponent();
    auto index = [&](juce::Component *c) { return world->getIndexOfChildComponent(c); };
    // Locks, unlocks and locks again, so the order is checked in both directions of change and not
    // just from the state the canvas starts in.
    for (bool locked : {true, false, true}) {
        host.locked = locked;
        canvas->updateVisibilityOfContent(false, false);
        if (locked) {
            // Exactly one below the ordinary boxes: cords are drawn under them when locked, yet
            // still over the background boxes.
            EXPECT_EQ(index(canvas->getCordLayer()), index(canvas->getForegroundBoxLayer()) - 1);
            EXPECT_GT(index(canvas->getCordLayer()), index(canvas->getBackgroundBoxLayer()));
        } else {
            EXPECT_EQ(index(canvas->getCordLayer()), index(canvas->getToolsLayer()) - 1);
            EXPECT_GT(index(canvas->getCordLayer()), index(canvas->getForegroundBoxLayer()));
        }
    }
}

TEST_F(Canvas, AnEmptyPatcherSpansAtLeastTheCanvasFromTheOrigin)
{
    auto *content = canvas->getContentComponent();
    // With an empty span the content takes the size of the canvas itself.
    EXPECT_EQ(content->getWidth(), 400);
    EXPECT_EQ(content->getHeight(), 300);
    EXPECT_EQ(canvas->getVisibleCanvasRect(), juce::Rectangle<double>(0, 0, 400, 300));
    EXPECT_EQ(onScreen(0, 0), juce::Point<int>(0, 0));
}

TEST_F(Canvas, BoxesAtNegativeCoordinatesExtendTheExtentWithoutMovingTheView)
{
    addBox({10, 10, 50, 50});
    canvas->doUpdateBounds();
    const auto before = onScreen(10, 10);
    addBox({-100, -50, 30, 20});
    canvas->doUpdateBounds();
    // The content now starts 100 further left and 50 further up, so the view position inside it
    // has to shift by the same amount for this point to stay under its pixel.
    EXPECT_EQ(onScreen(10, 10), before);
    // From -100 to the canvas's right edge at 400 makes 500, and from -50 to 300 makes 350.
    EXPECT_EQ(canvas->getContentComponent()->getWidth(), 500);
    EXPECT_EQ(canvas->getContentComponent()->getHeight(), 350);
    // The new box can be scrolled to.
    canvas->scrollViewportToShow({-100, -50, 30, 20}, false);
    // Position (0, 0) is the content's top-left corner, which is now the corner of the new box and
    // no longer the canvas origin.
    EXPECT_EQ(viewPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(onScreen(-100, -50), juce::Point<int>(0, 0));
}

TEST_F(Canvas, TheMinimumViewSpanGrowsTheExtent)
{
    juce::Array<juce::var> span{-200, 0, 100, 1000};
    host.viewAttributes.set("minimumviewspan", span);
    canvas->doUpdateBounds();
    // The left edge at -200 and the canvas's own right edge at 400 make 600; the height of 1000
    // exceeds the canvas's 300 and is taken as it is.
    EXPECT_EQ(canvas->getContentComponent()->getWidth(), 600);
    EXPECT_EQ(canvas->getContentComponent()->getHeight(), 1000);
}

TEST_F(Canvas, ZoomFactorsNearOneSnapAndTinyChangesDoNothing)
{
    struct Case {
        double from, to, expected;
        bool changes;
    };
    // Values close to 1 become exactly 1: from 2.0, both 0.997 and 1.004 end at 1.0 and count as a
    // change. From 1.0, 1.002 snaps back to where it was, so nothing changes. 1.5009 is not near
    // 1, but differs too little from 1.5 to be applied.
    const Case cases[] = {
        {2.0, 0.997, 1.0, true}, {2.0, 1.004, 1.0, true}, {1.0, 1.0009, 1.0, false},
        {1.0, 1.002, 1.0, false}, {1.5, 1.5009, 1.5, false}, {1.0, 0.5, 0.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Puts the canvas at the starting factor; its messages are cleared next, so only the
        // second zoom is counted.
        ASSERT_TRUE(canvas->ZoomTo(c.from, false, {}));
        host.messages.clear();
        // A zoom that changes nothing still returns true; false is kept for factors that are
        // refused.
        EXPECT_TRUE(canvas->ZoomTo(c.to, false, {}));
        EXPECT_EQ(canvas->getZoomFactor(), c.expected);
        // One update of each kind for a real change and none otherwise, so that the view is not
        // told of zooms that did not happen.
        EXPECT_EQ(host.count("commandupdate"), c.changes ? 1 : 0);
        EXPECT_EQ(host.count("attr_modified zoomfactor"), c.changes ? 1 : 0);
    }
}

TEST_F(Canvas, ImpossibleZoomFactorsAreRefused)
{
    ASSERT_TRUE(canvas->ZoomTo(2.0, false, {}));
    host.messages.clear();
    // 1e300 and 1e-300 are finite and positive, yet refused as well, so a check for finite and
    // positive values alone would not be enough.
    for (double f : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     1e300, 1e-300}) {
        EXPECT_FALSE(canvas->ZoomTo(f, false, {})) << f;
        // A refused factor leaves the old one in place and sends no message.
        EXPECT_EQ(canvas->getZoomFactor(), 2.0);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Canvas, ZoomingAboutAPointKeepsItUnderTheSamePixel)
{
    addBox({0, 0, 2000, 2000});
    canvas->doUpdateBounds();
    juce::Point<double> p(300, 200);
    // The view now shows 300 to 700 across and 200 to 500 down, so all three anchors start inside
    // it, the second only 10 and 5 units from its corner.
    canvas->scrollViewportTo(&p, false);
    const juce::Point<double> anchors[] = {{450, 350}, {310, 205}, {600, 480}};
    const double zooms[] = {2.0, 0.75, 3.0, 1.0};
    for (auto a : anchors)
        for (double z : zooms) {
            SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " at " << z);
            const auto before = onScreen(a.x, a.y);
            ASSERT_TRUE(canvas->ZoomTo(z, true, a));
            const auto after = onScreen(a.x, a.y);
            // View positions are whole pixels, so the anchor may land one pixel off after
            // rounding.
            EXPECT_NEAR(after.x, before.x, 1);
            EXPECT_NEAR(after.y, before.y, 1);
        }
}

TEST_F(Canvas, ZoomingCentresTheSelectionOrKeepsTheVisibleCentre)
{
    addBox({0, 0, 3000, 3000});
    auto *sel = addBox({1000, 800, 100, 50});
    canvas->doUpdateBounds();
    // Nothing selected: the visible centre stays.
    juce::Point<double> p(500, 500);
    // Shows 500 to 900 across and 500 to 800 down, with its centre at (700, 650). At zoom 2 half
    // as much fits, and keeping the centre gives 600 to 800 and 575 to 725.
    canvas->scrollViewportTo(&p, false);
    auto centre = canvas->getVisibleCanvasRect().getCentre();
    ASSERT_TRUE(canvas->ZoomTo(2.0, false, {}));
    EXPECT_NEAR(canvas->getVisibleCanvasRect().getCentre().x, centre.x, 1.0);
    EXPECT_NEAR(canvas->getVisibleCanvasRect().getCentre().y, centre.y, 1.0);
    // Selected: the selection's centre comes to the centre.
    canvas->getSelectedBoxes().addToSelection(sel);
    ASSERT_TRUE(canvas->ZoomTo(1.5, false, {}));
    // The box starts at (1000, 800) and measures 100 by 50, so its centre is (1050, 825). The
    // visible centre moves there although the zoom was not given a point.
    EXPECT_NEAR(canvas->getVisibleCanvasRect().getCentre().x, 1050, 1.0);
    EXPECT_NEAR(canvas->getVisibleCanvasRect().getCentre().y, 825, 1.0);
    // Boxes drop their zoom-dependent layers.
    EXPECT_EQ(sel->invalidations, 2);
}

// Checks that a zoom places only what is near the view and defers the rest. A deferred component
// keeps its old bounds, while getPlacedBounds() says where it belongs; code that looks for
// components by position has to use the latter until the view comes near.
TEST_F(Canvas, AZoomMovesWhatIsNearTheViewAndTheRestWhenTheViewComesNear)
{
    auto *near = addBox({50, 50, 40, 20});
    auto *far = addBox({1800, 1500, 40, 20});
    auto *farther = addBox({1900, 1600, 40, 20});
    auto *cord = addCord(far, farther);
    canvas->doUpdateBounds();
    // The bounds at zoom 1, to show later that two zooms have not touched them.
    const juce::Rectangle<int> before = far->getBounds();
    for (double zoom : {2.0, 3.0}) {
        SCOPED_TRACE(zoom);
        // Zooming about the origin keeps the view at the top left: the near box goes to (100, 100)
        // and then (150, 150), still visible, while the far one belongs at (3600, 3000) and then
        // (5400, 4500).
        ASSERT_TRUE(canvas->ZoomTo(zoom, true, {0, 0}));
        EXPECT_FALSE(near->isPlacementDeferred());
        EXPECT_EQ(near->getBounds(), near->getComponentBounds());
        // Far from the view the boxes and the cord keep their bounds, and say where they belong.
        for (ZoomableComponent *c : std::initializer_list<ZoomableComponent *>{far, farther, cord}) {
            EXPECT_TRUE(c->isPlacementDeferred());
            EXPECT_EQ(c->getPlacedBounds(), c->getComponentBounds());
        }
        // Even after the second zoom these are the bounds from zoom 1, so a deferral can span
        // several zooms.
        EXPECT_EQ(far->getBounds(), before);
    }
    // A rubber band where the far box belongs selects it, and the cord leaving it, and nothing else.
    auto band = far->getPlacedBounds();
    // The band is taken from the placed bounds. Selecting by the stale ones would miss the far
    // box, which still lies where zoom 1 put it.
    canvas->selectWithin(true, true, &band, false);
    EXPECT_TRUE(canvas->getSelectedBoxes().contains(far));
    EXPECT_FALSE(canvas->getSelectedBoxes().contains(farther));
    EXPECT_TRUE(canvas->getSelectedCords().contains(cord));
    canvas->getSelectedBoxes().deselectAll();
    canvas->getSelectedCords().deselectAll();

    // Scrolled near, they move to where the last zoom put them, and the box drops its old layers.
    const int invalidations = far->invalidations;
    // The smallest scroll brings the far box's right edge, at 1840, to the edge of the view. The
    // other box starts at 1900, which is 180 pixels further at zoom 3, and it is placed too: near
    // reaches beyond what is visible.
    canvas->scrollViewportToShow(far->rect, false);
    for (ZoomableComponent *c : std::initializer_list<ZoomableComponent *>{far, farther, cord}) {
        EXPECT_FALSE(c->isPlacementDeferred());
        EXPECT_EQ(c->getBounds(), c->getComponentBounds());
    }
    EXPECT_GT(far->invalidations, invalidations);
    // 40 units at the last zoom of 3 make 120 pixels; the zoom of 2 in between leaves no trace.
    EXPECT_EQ(far->getBounds().getWidth(), 120);
}

TEST_F(Canvas, ScrollingToShowMovesAsLittleAsNeeded)
{
    addBox({0, 0, 2000, 2000});
    canvas->doUpdateBounds();
    struct Case {
        juce::Rectangle<double> rect;
        juce::Point<int> expected; // view position after, from (100, 100)
    };
    // From (100, 100) the view shows 100 to 500 across and 100 to 400 down. The fourth rectangle
    // starts at 40, so x goes to 40, and ends at 410, 10 below the view, so y goes to 110. The
    // last ends at 2003, which asks for 1603 and 1703, but the content allows no more than 2000 -
    // 400 = 1600 and 2000 - 300 = 1700.
    const Case cases[] = {
        {{150, 150, 50, 50}, {100, 100}},    // already visible
        {{450, 150, 50, 50}, {100, 100}},    // right edge exactly on the visible right edge
        {{450, 150, 51, 50}, {101, 100}},    // one unit beyond it
        {{40, 380, 10, 30}, {40, 110}},      // left and below
        {{600, 600, 1000, 900}, {600, 600}}, // larger than the visible area: its top-left
        {{50, 50, 1000, 900}, {50, 50}},     // the same, starting above and to the left
        {{1998, 1998, 5, 5}, {1600, 1700}},  // beyond the end: constrained to the content
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.toString());
        juce::Point<double> start(100, 100);
        // Each case starts from the same position, since the result depends on where the view was.
        canvas->scrollViewportTo(&start, false);
        ASSERT_EQ(viewPosition(), juce::Point<int>(100, 100));
        canvas->scrollViewportToShow(c.rect, false);
        EXPECT_EQ(viewPosition(), c.expected);
    }
}

TEST_F(Canvas, AnimatedScrollingReportsAndConstrainsTheTarget)
{
    addBox({0, 0, 2000, 2000});
    canvas->doUpdateBounds();
    auto *vp = canvas->getViewport();
    juce::Point<double> to(500, 400);
    canvas->scrollViewportTo(&to, true);
    ASSERT_TRUE(vp->isAnimating());
    // The target is reported as soon as the animation starts, so code asking for the position sees
    // where the view will end up, while the base class still has the old frame.
    EXPECT_EQ(viewPosition(), juce::Point<int>(500, 400));
    EXPECT_EQ(vp->juce::Viewport::getViewPosition(), juce::Point<int>(0, 0));
    // A target beyond the content is corrected; the frame being shown is not touched.
    vp->setViewPosition(5000, -20);
    vp->constrainVisibleArea();
    // 5000 comes down to the largest position, 2000 - 400 = 1600, and -20 comes up to 0.
    EXPECT_EQ(viewPosition(), juce::Point<int>(1600, 0));
    EXPECT_EQ(vp->juce::Viewport::getViewPosition(), juce::Point<int>(0, 0));
    // One step moves part of the way; a step at or after the end arrives.
    const auto now = juce::Time::getMillisecondCounter();
    // The test makes the steps itself with times it chooses, so the outcome does not depend on a
    // running timer.
    vp->animationStep(now);
    const auto mid = vp->juce::Viewport::getViewPosition();
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(mid.x, 1600);
    // Ten seconds on is well past the end, so this step must land exactly on the corrected target
    // and finish the animation.
    vp->animationStep(now + 10000);
    EXPECT_FALSE(vp->isAnimating());
    EXPECT_EQ(vp->juce::Viewport::getViewPosition(), juce::Point<int>(1600, 0));
}

TEST_F(Canvas, BoxVisibilityFollowsLockAndPresentation)
{
    struct Case {
        bool locked, presentation, hidden, inPresentation, visible;
    };
    // A box disappears if it is hidden and the view is locked. In presentation it must also belong
    // to the presentation. Unlocked, the hidden flag has no effect, so a hidden box can still be
    // seen while editing: {false, true, true, true} is visible and {true, true, true, true} is
    // not.
    const Case cases[] = {
        {false, false, false, false, true}, {false, false, true, false, true},  {true, false, true, false, false},
        {true, false, false, false, true},  {false, true, false, false, false}, {false, true, true, true, true},
        {true, true, false, true, true},    {true, true, true, true, false},    {true, true, false, false, false},
    };
    auto *b = addBox({10, 10, 20, 20});
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << c.presentation << c.hidden << c.inPresentation);
        host.locked = c.locked;
        host.presentation = c.presentation;
        b->hidden = c.hidden;
        b->inPresentation = c.inPresentation;
        canvas->updateVisibilityOfContent(false, false);
        EXPECT_EQ(b->isVisible(), c.visible);
        // The alpha is set along with the flag; a box made visible with an alpha left at 0 would
        // still not be seen.
        EXPECT_EQ(b->getAlpha(), c.visible ? 1.0f : 0.0f);
        // The same pass tells the box the lock state, even when the box ends up invisible.
        EXPECT_EQ(b->lockedSeen, c.locked);
        EXPECT_EQ(canvas->getPatchingToolsLayer()->isVisible(), !c.presentation);
    }
}

TEST_F(Canvas, CordsShowOutsidePresentationUnlessHiddenAndLocked)
{
    auto *a = addBox({10, 10, 20, 20});
    auto *b = addBox({100, 100, 20, 20});
    auto *cord = addCord(a, b);
    struct Case {
        bool locked, presentation, hidden, visible;
    };
    // A cord follows the box rule for hidden and locked, but in presentation it is gone in both
    // lock states.
    const Case cases[] = {{false, false, true, true}, {true, false, true, false}, {true, false, false, true},
                          {false, true, false, false}, {true, true, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << c.presentation << c.hidden);
        host.locked = c.locked;
        host.presentation = c.presentation;
        cord->hidden = c.hidden;
        canvas->updateVisibilityOfContent(false, false);
        EXPECT_EQ(cord->isVisible(), c.visible);
    }
}

TEST_F(Canvas, ALockedBoxWithIgnoreClickTakesNoClicks)
{
    auto *b = addBox({10, 10, 20, 20});
    b->ignoreClick = true;
    // Locked first and then unlocked, to show that clicks come back: the attribute counts only
    // while locked, or such a box could no longer be clicked for editing.
    for (bool locked : {true, false}) {
        host.locked = locked;
        canvas->updateVisibilityOfContent(false, false);
        bool self = false, children = false;
        b->getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, !locked);
        EXPECT_EQ(children, !locked);
    }
}

TEST_F(Canvas, ACanvasThatIsNotShowingChangesWithoutFading)
{
    auto *b = addBox({10, 10, 20, 20});
    host.patcherAttributes.set("boxanimatetime", 500);
    b->hidden = true;
    host.locked = true;
    // Animation is asked for and the patcher gives 500, but a canvas off the desktop has nobody to
    // show a fade to, so the box goes at once.
    canvas->updateVisibilityOfContent(true, false);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(b));
    // No animation time is left behind in the zoom controller, where it would make later moves
    // animate.
    EXPECT_EQ(canvas->getZoomController().getAnimationTime(), 0);
}

TEST_F(Canvas, BoxesAreKeptInTheirTablesOnce)
{
    auto *b = addBox({10, 10, 20, 20});
    EXPECT_EQ(canvas->boxComponentFromBox(b->getBoxObject()), b);
    EXPECT_EQ(b->getParentComponent(), (juce::Component *)canvas->getForegroundBoxLayer());
    auto again = std::make_unique<Box>(canvas->getZoomController(), juce::Rectangle<double>(0, 0, 1, 1));
    // A second component for a box already shown is refused.
    struct Twin : Box {
        using Box::Box;
        void *target = nullptr;
        void *getBoxObject() const override { return target; }
    };
    auto twin = std::make_unique<Twin>(canvas->getZoomController(), juce::Rectangle<double>(0, 0, 1, 1));
    twin->target = b->getBoxObject();
    // The table holds one component per box object; a second one would leave the lookup by box
    // ambiguous.
    EXPECT_FALSE(canvas->addBoxComponent(std::move(twin)));
    EXPECT_EQ(canvas->getNumBoxComponents(), 1);
    auto bg = std::make_unique<Box>(canvas->getZoomController(), juce::Rectangle<double>(0, 0, 1, 1));
    bg->background = true;
    auto *bgRaw = bg.get();
    EXPECT_TRUE(canvas->addBoxComponent(std::move(bg)));
    // The background flag is set before the box is added, and the box then goes to the background
    // layer instead of the foreground one.
    EXPECT_EQ(bgRaw->getParentComponent(), (juce::Component *)canvas->getBackgroundBoxLayer());
    canvas->getSelectedBoxes().addToSelection(b);
    EXPECT_TRUE(canvas->removeBoxComponent(b->getBoxObject()));
    // The selection holds plain pointers, so a removed box has to leave it as well.
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 0);
    // The address of a local variable serves as a box object that was not added: the lookup gives
    // null and the removal false.
    EXPECT_EQ(canvas->boxComponentFromBox(&again), nullptr);
    EXPECT_FALSE(canvas->removeBoxComponent(&again));
}

TEST_F(Canvas, ASnapshotOfTheSelectionShowsOnlyItAndChangesNothing)
{
    // The centres are (40, 40) for a, (220, 40) for b and (40, 220) for c. The cord from a to c
    // runs straight down and the one from a to b straight across, which fixes the pixels read
    // below.
    auto *a = addBox({20, 20, 40, 40}, juce::Colours::red);
    auto *b = addBox({200, 20, 40, 40}, juce::Colours::yellow);
    auto *c = addBox({20, 200, 40, 40}, juce::Colours::red);
    b->hidden = true; // hidden, but shown: the view is unlocked
    auto *ac = addCord(a, c);
    auto *ab = addCord(a, b);
    canvas->updateVisibilityOfContent(false, false);
    canvas->getSelectedBoxes().addToSelection(a);
    canvas->getSelectedBoxes().addToSelection(c);
    // This cord is selected but ends at an unselected box, while the cord from a to c is not
    // selected itself. The pixels below show that the selected boxes decide which cords appear: a
    // cord needs both its ends among them.
    canvas->getSelectedCords().addToSelection(ab);

    // With no rectangle given, the snapshot has the width of the canvas.
    auto image = canvas->createPatcherSnapshot(nullptr, true, true);
    ASSERT_TRUE(image.isValid());
    plix_gui_harness::saveImage(image, "canvas-snapshot-selected");
    EXPECT_EQ(image.getWidth(), 400);
    // Compares all four channels, each within 40, so a pixel need not match to the last bit.
    auto near = [](juce::Colour x, juce::Colour y) {
        return std::abs(x.getRed() - y.getRed()) < 40 && std::abs(x.getGreen() - y.getGreen()) < 40 &&
               std::abs(x.getBlue() - y.getBlue()) < 40 && std::abs(x.getAlpha() - y.getAlpha()) < 40;
    };
    EXPECT_TRUE(near(image.getPixelAt(30, 30), juce::Colours::red));
    EXPECT_TRUE(near(image.getPixelAt(30, 210), juce::Colours::red));
    const auto background = host.editingColour;
    EXPECT_TRUE(near(image.getPixelAt(220, 40), background)); // the unselected box
    EXPECT_LT(image.getPixelAt(40, 120).getGreen(), 120);     // the cord between the two selected boxes
    EXPECT_TRUE(near(image.getPixelAt(130, 40), background)); // the cord to the unselected box

    // Nothing changed: flags, visibility, selections, the cord layer's buffer.
    EXPECT_TRUE(b->hidden);
    EXPECT_FALSE(a->hidden);
    EXPECT_FALSE(ab->hidden);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(ab->isVisible());
    EXPECT_TRUE(ac->isVisible());
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 2);
    EXPECT_TRUE(canvas->getSelectedCords().isSelected(ab));
    EXPECT_NE(canvas->getCordLayer()->getLayerImage(), nullptr);
    EXPECT_EQ(PatcherComponent::s_boxfadetime, 200);

    // A part of the canvas.
    juce::Rectangle<double> part(10, 10, 60, 60);
    auto small = canvas->createPatcherSnapshot(&part, false, false);
    EXPECT_EQ(small.getWidth(), 60);
    // The part starts at (10, 10), so its pixel (20, 20) is canvas point (30, 30), inside the red
    // box.
    EXPECT_TRUE(near(small.getPixelAt(20, 20), juce::Colours::red));
}

TEST_F(Canvas, TheCordLayerImageNeverCoversMoreThanTheVisibleArea)
{
    // Cords across most of the world: a cache of the whole layer would be gigabytes.
    auto *a = addBox({-30000, -30000, 10, 10});
    auto *b = addBox({30000, 30000, 10, 10});
    addCord(a, b);
    for (double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(canvas->ZoomTo(zoom, false, {}));
        juce::Image target(juce::Image::ARGB, 400, 300, true);
        juce::Graphics g(target);
        // The layer's image is filled while painting, so the canvas is painted once at each zoom
        // before the image is measured.
        canvas->paintEntireComponent(g, false);
        auto *cache = canvas->getCordLayer()->getLayerImage();
        ASSERT_NE(cache, nullptr);
        ASSERT_TRUE(cache->getImage().isValid());
        EXPECT_LE(cache->getImage().getWidth(), 400);
        EXPECT_LE(cache->getImage().getHeight(), 300);
    }
}

TEST_F(Canvas, TheViewportFillsItsMarginsWithTheBackground)
{
    auto *vp = canvas->getViewport();
    addBox({0, 0, 2000, 2000});
    vp->setScrollBarsShown(true, true);
    vp->setScrollBarThickness(10);
    canvas->doUpdateBounds();
    // Makes sure that the bars really take room; otherwise there would be no margin to look at.
    ASSERT_LT(vp->getMaximumVisibleWidth(), vp->getWidth());
    for (bool locked : {false, true}) {
        host.locked = locked;
        juce::Image img(juce::Image::ARGB, 400, 300, true);
        juce::Graphics g(img);
        // Paints the viewport alone, without its children. The colour is asked for at this moment,
        // so a change of lock shows without an update of the canvas.
        vp->paint(g);
        // With bars 10 thick the right strip is 390 to 400 and the bottom strip 290 to 300, so x =
        // 395 and y = 295 lie inside them.
        EXPECT_EQ(img.getPixelAt(395, 100), locked ? host.lockedColour : host.editingColour);
        EXPECT_EQ(img.getPixelAt(100, 295), locked ? host.lockedColour : host.editingColour);
        // The area of the content stays transparent: the viewport fills only the strips that the
        // content does not cover.
        EXPECT_EQ(img.getPixelAt(100, 100).getAlpha(), 0);
    }
}

TEST_F(Canvas, TheBoxSnapMarginPreferenceNeverGoesNegative)
{
    struct Case {
        long given, stored;
    };
    // A negative margin is stored as 0 and other values as given. The margin is static, so it
    // holds for all canvases at once.
    const Case cases[] = {{-5, 0}, {7, 7}, {0, 0}};
    for (const auto &c : cases) {
        atom a;
        atom_setlong(&a, c.given);
        PatcherComponent::boxSnapMarginSet(nullptr, nullptr, 1, &a);
        EXPECT_EQ(PatcherComponent::s_boxsnapmargin, c.stored);
    }
    // With a count of 0 there is no atom to read, and the pointer is null.
    PatcherComponent::boxSnapMarginSet(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(PatcherComponent::s_boxsnapmargin, 0);
    // A count of 0 and a null pointer leave it to the getter to allocate the atom, which the
    // caller then has to free.
    long ac = 0;
    atom *av = nullptr;
    PatcherComponent::s_boxsnapmargin = 2;
    ASSERT_EQ(PatcherComponent::boxSnapMarginGet(nullptr, nullptr, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 2);
    sysmem_freeptr(av);
}

// Sets the fade-out time of the scroll bars. The canvas uses it to tell bars that lie over the
// content, with a time above 0, from fixed ones that take room.
struct ScrollLook : juce::LookAndFeel_V4 {
    int fadeTime = 0;
    int getScrollbarFadeOutTime() override { return fadeTime; }
};

TEST_F(Canvas, TheExtentLeavesRoomForScrollBarsOnlyWhenTheyTakeRoom)
{
    struct Case {
        juce::Rectangle<double> span;
        bool fading;
        int width, height;
    };
    // The canvas is 400 by 300 and a fixed bar is 10 thick. One horizontal bar leaves 300 - 10 =
    // 290, and with both bars the boxes' 600 grows to 610. A width of 395 fits the canvas but not
    // the 390 beside a vertical bar, so the content becomes 410 wide.
    const Case cases[] = {
        {{0, 0, 1000, 100}, false, 1000, 290}, // a horizontal bar takes the bottom strip
        {{0, 0, 1000, 100}, true, 1000, 300},  // a fading bar lies over the content
        {{0, 0, 1000, 600}, false, 1000, 610}, // both bars: the boxes must clear the horizontal one
        {{0, 0, 100, 700}, false, 390, 700},   // a vertical bar takes the right strip
        {{0, 0, 395, 700}, false, 410, 700},   // boxes reach under the vertical bar: room for it too
    };
    ScrollLook fadingLook, fixedLook;
    fadingLook.fadeTime = 300;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.span.toString() << " fading " << c.fading);
        // A new canvas for each case, so that the extent from one does not carry over into the
        // next.
        canvas = std::make_unique<PatcherComponent>(host);
        auto *vp = canvas->getViewport();
        vp->setScrollBarThickness(10);
        // Thickness and look are set before the size, so the first layout already knows what room
        // the bars take.
        vp->setLookAndFeel(c.fading ? &fadingLook : &fixedLook);
        canvas->setSize(400, 300);
        host.span = c.span;
        canvas->doUpdateBounds();
        EXPECT_EQ(canvas->getContentComponent()->getWidth(), c.width);
        EXPECT_EQ(canvas->getContentComponent()->getHeight(), c.height);
        // The two looks are locals of this test and die before the fixture's canvas, so the
        // viewport must let go of them here.
        vp->setLookAndFeel(nullptr);
    }
}

TEST_F(Canvas, AutomaticLockingOfUnselectedBoxesAsksTheViewAndTheBox)
{
    struct Refusing : Box {
        using Box::Box;
        bool refusesAutoLockUnselected() override { return true; }
    };
    // These boxes are not added to the canvas; the question needs only the box passed in.
    Box plain(canvas->getZoomController(), {0, 0, 1, 1});
    Refusing refusing(canvas->getZoomController(), {0, 0, 1, 1});
    struct Case {
        int attribute;
        PatcherCanvasBox *box;
        bool expected;
    };
    // The view's attribute comes first: at 0 the answer is no for whatever box. At 1 a box may
    // still refuse, and a null box leaves the answer to the view.
    const Case cases[] = {{0, nullptr, false}, {0, &plain, false}, {1, nullptr, true},
                          {1, &plain, true},   {1, &refusing, false}};
    for (const auto &c : cases) {
        host.viewAttributes.set("autolockunselected", c.attribute);
        EXPECT_EQ(canvas->getAutoLockUnselected(c.box), c.expected);
    }
}

TEST_F(Canvas, TheViewHearsOfResizingAndScrolling)
{
    addBox({0, 0, 2000, 2000});
    canvas->setSize(500, 300);
    EXPECT_EQ(host.count("resizenotify"), 1);
    host.messages.clear();
    juce::Point<double> p(100, 100);
    canvas->scrollViewportTo(&p, false);
    // At least one, since a single scroll may tell the view more than once.
    EXPECT_GE(host.count("visiblecanvasrectnotify"), 1);
    EXPECT_EQ(canvas->getMappingOverlayComponent()->getBounds(), canvas->getViewport()->getLocalBounds());
    // The overlay exists from the start, but it is shown only when an update of the visibility
    // finds this attribute set.
    host.viewAttributes.set("ismappingenabled", 1);
    canvas->updateVisibilityOfContent(false, false);
    EXPECT_TRUE(canvas->getMappingOverlayComponent()->isVisible());
}

TEST_F(Canvas, ScreenAndCanvasPointsMapBothWays)
{
    canvas->ZoomTo(2.0, false, {});
    int sx = 0, sy = 0;
    canvas->canvasToScreen(30, 40, sx, sy);
    double x = 0, y = 0;
    canvas->screenToCanvas(sx, sy, x, y);
    // The way back must give the exact starting point, since the zoom of 2 and whole pixels leave
    // nothing to round.
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_DOUBLE_EQ(y, 40);
    canvas->screenToCanvas(sx + 1, sy, x, y);
    // One screen pixel at zoom 2 is half a canvas unit, so positions between whole units are kept.
    EXPECT_DOUBLE_EQ(x, 30.5);
}

TEST_F(Canvas, AViewOfNoSizeZoomsToFiniteFactors)
{
    auto *b = addBox({100, 100, 20, 20});
    // A view of no size has no visible area to take a centre or a ratio from, which is where a
    // division by zero could slip into the zoom.
    canvas->setSize(0, 0);
    EXPECT_EQ(canvas->getVisibleCanvasRect().getWidth(), 0);
    // Runs through both ways to choose a centre: the visible one when nothing is selected, then
    // the selection's.
    for (bool selected : {false, true}) {
        if (selected)
            canvas->getSelectedBoxes().addToSelection(b);
        ASSERT_TRUE(canvas->ZoomTo(selected ? 3.0 : 2.0, false, {}));
        EXPECT_TRUE(std::isfinite(canvas->getZoomFactor()));
        double x = 0, y = 0;
        // A broken offset would show here even if the factor itself is finite, because the mapping
        // uses both.
        canvas->worldToCanvas(40000, 40000, x, y);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(y));
    }
    // The refusal holds for a zoom about a given point too, in a view of no size.
    EXPECT_FALSE(canvas->ZoomTo(std::numeric_limits<double>::infinity(), true, {0, 0}));
}

TEST_F(Canvas, FreeingCachedImagesRenewsTheBuffersOfBufferedBoxesOnly)
{
    // Says that it uses an image buffer, which is how the canvas knows whose buffer to renew.
    struct Buffered : Box {
        using Box::Box;
        bool usesImageBuffer() override { return true; }
    };
    auto made = std::make_unique<Buffered>(canvas->getZoomController(), juce::Rectangle<double>(10, 10, 20, 20));
    auto *buffered = made.get();
    ASSERT_TRUE(canvas->addBoxComponent(std::move(made)));
    auto *plain = addBox({50, 10, 20, 20});
    buffered->setBufferedToImage(true);
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    // Paints the whole canvas over the same image and reads one pixel, so each call shows what a
    // repaint would bring at that moment.
    auto paintAt = [&](int x, int y) {
        juce::Graphics g(image);
        canvas->paintEntireComponent(g, false);
        return image.getPixelAt(x, y);
    };
    EXPECT_EQ(paintAt(20, 20), juce::Colours::blue);
    // A change the box has not announced: its cached pixels still show the old colour...
    buffered->colour = juce::Colours::red;
    EXPECT_EQ(paintAt(20, 20), juce::Colours::blue);
    // ...until the canvas drops the cached images.
    canvas->freeCachedImages();
    // The buffer is replaced and not just taken away: the box stays buffered, and the next paint
    // fills the buffer anew.
    EXPECT_NE(buffered->getCachedComponentImage(), nullptr);
    EXPECT_EQ(paintAt(20, 20), juce::Colours::red);
    // The plain box had no buffer before and must not gain one when the cached images are dropped.
    EXPECT_EQ(plain->getCachedComponentImage(), nullptr);
}

TEST_F(Canvas, ScrollingToNoPointDoesNothing)
{
    addBox({0, 0, 2000, 2000});
    canvas->doUpdateBounds();
    juce::Point<double> p(100, 50);
    canvas->scrollViewportTo(&p, false);
    // Animation is asked for as well, so a null point must neither move the view nor start an
    // animation without a target.
    canvas->scrollViewportTo(nullptr, true);
    EXPECT_EQ(viewPosition(), juce::Point<int>(100, 50));
    EXPECT_FALSE(canvas->getViewport()->isAnimating());
}

} // namespace
} // namespace patcher_component_tests
