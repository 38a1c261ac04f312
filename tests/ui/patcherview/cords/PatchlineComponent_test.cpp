// The cord component on a canvas off the desktop with a fake model cord: the hit square at each zoom, the
// rubber-band test (whole bounds without asking the cord, crossing bounds by the cord's answer), the
// longest segment, handles through selection and a drag, highlighting of the joined ports, and painting
// (pixels on and off the cord, the selected flag while boxes move, the hover shadow).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/cords/cords_fakes_helper.h"

#include <cmath>
#include <memory>

namespace PatchlineComponent_tests {
namespace {

using cords_fakes::HiliteBox;
using cords_fakes::Model;

// Each test gets a new 400 by 300 canvas, while JUCE starts once for the suite. Cords made by
// addLine() belong to the canvas and carry a fake model that records what the component asks of
// it, which tests read back through model().
class Patchline : public ::testing::Test {
protected:
    // Created and deleted by hand, so that JUCE stops when the suite ends instead of during the
    // program's static destruction.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
    }
    // The canvas goes while JUCE and the host it was built from are still alive.
    void TearDown() override { canvas.reset(); }

    // A cord through the given canvas points; the model stays reachable through the component.
    PatchlineComponent *addLine(std::vector<juce::Point<double>> points)
    {
        // The component takes over the model and the canvas takes over the component, so the
        // returned pointer holds until the cord is removed or the canvas goes. The bounds are
        // brought up to date last, once the cord is on the canvas.
        auto m = std::make_unique<Model>();
        m->points = std::move(points);
        auto c = std::make_unique<PatchlineComponent>(*canvas, std::move(m));
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        raw->updateComponentBounds();
        return raw;
    }
    static Model &model(PatchlineComponent *c) { return static_cast<Model &>(c->getModel()); }

    // Takes the canvas with its children at scale 1, so a component pixel is an image pixel. The
    // PNG left in the working directory is an extra: if it cannot be opened, the test goes on with
    // the image in memory.
    juce::Image paintCanvas(const char *name)
    {
        auto image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(name) + ".png");
        juce::FileOutputStream out(file);
        if (out.openedOk()) {
            // juce::FileOutputStream opens an existing file at its end, so without these two calls
            // a rerun would append a second picture to the first.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        return image;
    }
    juce::Colour pixelAtCanvas(const juce::Image &image, double x, double y)
    {
        int cx = 0, cy = 0;
        canvas->canvasToComponentPosition(x, y, canvas.get(), cx, cy);
        return image.getPixelAt(cx, cy);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Patchline::gui_ = nullptr;

// The cases fit 3.5 pixels times the zoom. Zoom 1 gives 3.5, which rounds to the even 4; 5/7 gives
// 2.5, which rounds to the even 2; 0.1 gives 0.35, which would round to 0 and is raised to 1.
TEST(PatchlineHitSquare, SideFollowsZoomRoundedHalfToEvenAndNeverZero)
{
    struct Case {
        double zoom;
        int side;
    } cases[] = {{0.1, 1}, {1.0, 4}, {2.0, 7}, {5.0 / 7.0, 2}, {0.01, 1}, {4.0, 14}};
    for (auto c : cases)
        EXPECT_EQ(PatchlineComponent::hitSquareSide(c.zoom), c.side) << "zoom " << c.zoom;
}

TEST_F(Patchline, MadeWithItsPropertiesAndNoMouseClicks)
{
    auto *line = addLine({{10, 10}, {100, 10}});
    EXPECT_TRUE((bool)line->getProperties()[PatchlineComponent::PROP_PATCHLINECOMPONENT]);
    EXPECT_TRUE(line->getProperties().contains(PatcherComponent::PROP_SELECTED));
    EXPECT_FALSE(line->isSelected());
    bool self = true, children = true;
    line->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(line->getType(), csym_patchline);
    EXPECT_EQ(line->getObject(), model(line).getCordObject());
    EXPECT_EQ(canvas->cordComponentFromCord(line->getCordObject()), line);
}

TEST_F(Patchline, RubberBandHoldingTheWholeCordHitsWithoutAskingTheCord)
{
    auto *line = addLine({{10, 10}, {100, 60}});
    // A marker that is no segment of this cord: still finding 77 afterwards shows that the output
    // was left alone.
    long segment = 77;
    EXPECT_TRUE(line->intersects(line->getBounds().expanded(5), &segment));
    EXPECT_TRUE(model(line).hitCalls.empty());
    EXPECT_EQ(segment, 77);
    // Far away: no hit and no question.
    EXPECT_FALSE(line->intersects(line->getBounds().translated(1000, 0), &segment));
    EXPECT_TRUE(model(line).hitCalls.empty());
}

// An answer of 0 or more is a hit on that segment, 0 included; -1 is a miss, and so is a failed
// call even when the answer says 3. On a miss the caller's segment stays at 77.
TEST_F(Patchline, RubberBandCrossingTheBoundsHitsByTheCordsAnswer)
{
    struct Case {
        bool succeeds;
        long answer;
        bool hit;
        long segment;
    } cases[] = {{true, 2, true, 2}, {true, 0, true, 0}, {true, -1, false, 77}, {false, 3, false, 77}};
    for (auto c : cases) {
        auto *line = addLine({{10, 10}, {100, 60}});
        model(line).hitCallSucceeds = c.succeeds;
        model(line).hitAnswer = c.answer;
        long segment = 77;
        auto b = line->getBounds();
        // Starts inside the bounds and is too small to hold them, which is what makes the
        // component ask the model.
        const juce::Rectangle<int> band{b.getX() + 5, b.getY() + 5, 10, 10};
        EXPECT_EQ(line->intersects(band, &segment), c.hit) << c.succeeds << " " << c.answer;
        EXPECT_EQ(segment, c.segment);
        ASSERT_EQ(model(line).hitCalls.size(), 1u);
        // The cord hears the band in canvas coordinates.
        double x = 0, y = 0;
        canvas->worldToCanvas(band.getX(), band.getY(), x, y);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getX(), (float)x);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getY(), (float)y);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getWidth(), 10.0f);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getHeight(), 10.0f);
        canvas->removeCordComponent(line->getCordObject());
    }
}

// The point is relative to the cord component, so its position is added before converting. At zoom
// 2 the side is 7 and half of it 3 by integer division: the square starts 3 pixels before the
// point and is 7 / 2 = 3.5 canvas units wide.
TEST_F(Patchline, PointHitTestAsksWithTheZoomedSquareCentredOnThePoint)
{
    struct Case {
        double zoom;
        float side;
    } cases[] = {{1.0, 4.0f}, {2.0, 7.0f}};
    for (auto c : cases) {
        // Zoomed before the cord is added, so that its bounds are made at this zoom.
        ASSERT_TRUE(canvas->ZoomTo(c.zoom, false, {}));
        auto *line = addLine({{10, 10}, {100, 60}});
        model(line).hitAnswer = 0;
        long segment = -5;
        EXPECT_TRUE(line->hitTest(20, 20, &segment));
        EXPECT_EQ(segment, 0);
        ASSERT_EQ(model(line).hitCalls.size(), 1u);
        const int side = (int)c.side;
        double x = 0, y = 0;
        canvas->worldToCanvas(20 + line->getX() - side / 2, 20 + line->getY() - side / 2, x, y);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getX(), (float)x);
        EXPECT_FLOAT_EQ(model(line).hitCalls[0].getWidth(), c.side / (float)c.zoom) << "zoom " << c.zoom;
        canvas->removeCordComponent(line->getCordObject());
    }
}

// The second row has lengths 10, 10 and 30 and gives its last segment; the third has three of 20
// and gives the first, so a later segment must be strictly longer to win.
TEST_F(Patchline, LongestSegmentTakesTheEarlierOfEqualsAndZeroWithoutTwoPoints)
{
    struct Case {
        std::vector<juce::Point<double>> points;
        double x1, y1, x2, y2;
    } cases[] = {
        {{{0, 0}, {30, 40}}, 0, 0, 30, 40},                           // one segment
        {{{0, 0}, {10, 0}, {10, 10}, {40, 10}}, 10, 10, 40, 10},      // the longest
        {{{0, 0}, {20, 0}, {20, 20}, {40, 20}}, 0, 0, 20, 0},         // equals: the earlier
        {{{5, 5}}, 0, 0, 0, 0},                                       // one point
        {{}, 0, 0, 0, 0},                                             // none
    };
    for (auto &c : cases) {
        auto *line = addLine(c.points);
        // Starting at -1 tells zeros that were written from outputs left alone.
        double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        line->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y2, c.y2);
        canvas->removeCordComponent(line->getCordObject());
    }
}

// Handles go to the first and last points, so a cord of three points gets indices 0 and 2 and its
// bend none.
TEST_F(Patchline, SelectionAddsHandlesAtBothEndsAndDeselectionDropsThem)
{
    auto *line = addLine({{10, 10}, {50, 30}, {100, 60}});
    line->selectionStatusChanged(true);
    ASSERT_EQ(line->getNumHandles(), 2);
    EXPECT_EQ(line->getHandle(0)->getPointIndex(), 0);
    EXPECT_EQ(line->getHandle(1)->getPointIndex(), 2);
    // The end handle sits on the cord 6.6 units before its last point (100, 60), along the last segment.
    const double back = 6.6 / std::hypot(50.0, 30.0);
    int cx = 0, cy = 0;
    // getBounds() is relative to the handle's parent, so the point is converted to that component
    // too.
    canvas->getZoomController().canvasToComponentPosition(100 - 50 * back, 60 - 30 * back,
                                                          line->getHandle(1)->getParentComponent(), cx, cy);
    EXPECT_TRUE(line->getHandle(1)->getBounds().contains(cx, cy));
    line->selectionStatusChanged(false);
    EXPECT_EQ(line->getNumHandles(), 0);
    EXPECT_FALSE(line->isSelected());
}

// The active handle must outlive deselection, or its drag would lose the component it works on.
// With the start handle dropped, it moves from index 1 to 0 and still belongs to the cord.
TEST_F(Patchline, DeselectionKeepsTheHandleBeingDragged)
{
    auto *line = addLine({{10, 10}, {100, 60}});
    line->selectionStatusChanged(true);
    PatchlineHandleComponent *dragged = line->getHandle(1);
    canvas->setActivePatchlineHandleComponent(dragged);
    line->selectionStatusChanged(false);
    ASSERT_EQ(line->getNumHandles(), 1);
    EXPECT_EQ(line->getHandle(0), dragged);
    EXPECT_EQ(dragged->getLine(), line);
}

TEST_F(Patchline, HandleMovesToAnotherCordWithoutBeingDeleted)
{
    auto *a = addLine({{10, 10}, {100, 60}});
    auto *b = addLine({{10, 100}, {100, 160}});
    a->selectionStatusChanged(true);
    // A SafePointer turns null when its component is deleted, which tells a real move from a
    // delete and remake, and at the end shows that the handle went with b.
    juce::Component::SafePointer<PatchlineHandleComponent> handle(a->getHandle(1));
    b->movePatchlineHandleComponentToThisLine(handle.getComponent());
    ASSERT_NE(handle.getComponent(), nullptr);
    EXPECT_EQ(a->getNumHandles(), 1);
    ASSERT_EQ(b->getNumHandles(), 1);
    EXPECT_EQ(b->getHandle(0), handle.getComponent());
    EXPECT_EQ(handle->getLine(), b);
    // Moving it to the cord that holds it already changes nothing.
    b->movePatchlineHandleComponentToThisLine(handle.getComponent());
    EXPECT_EQ(b->getNumHandles(), 1);
    // The handle goes with its new cord.
    canvas->removeCordComponent(b->getCordObject());
    EXPECT_EQ(handle.getComponent(), nullptr);
}

// In a HiliteBox -1 means no port is lit. The source must light just its outlet and the
// destination just its inlet, so swapped ends would show.
TEST_F(Patchline, HighlightsTheSourceOutletAndTheDestinationInlet)
{
    auto box1 = std::make_unique<HiliteBox>(canvas->getZoomController(), juce::Rectangle<double>(0, 0, 50, 20));
    auto box2 = std::make_unique<HiliteBox>(canvas->getZoomController(), juce::Rectangle<double>(0, 80, 50, 20));
    auto *s = box1.get(), *d = box2.get();
    canvas->addBoxComponent(std::move(box1));
    canvas->addBoxComponent(std::move(box2));
    auto *line = addLine({{5, 20}, {45, 80}});
    model(line).box1 = s->getBoxObject();
    model(line).box2 = d->getBoxObject();
    model(line).outletnum = 1;
    model(line).inletnum = 2;
    line->hiliteConnectedInletAndOutlet(true);
    EXPECT_EQ(s->outlet, 1);
    EXPECT_EQ(s->inlet, -1);
    EXPECT_EQ(d->inlet, 2);
    EXPECT_EQ(d->outlet, -1);
    line->hiliteConnectedInletAndOutlet(false);
    EXPECT_EQ(s->outlet, -1);
    EXPECT_EQ(d->inlet, -1);
    // A cord with a free end (or ends without box components) touches nothing.
    model(line).box2 = nullptr;
    // The source outlet is lit even with the destination gone: just the free end is left out.
    line->hiliteConnectedInletAndOutlet(true);
    EXPECT_EQ(s->outlet, 1);
    EXPECT_EQ(d->inlet, -1);
}

TEST_F(Patchline, LineChangeMovesTheComponentAndTellsTheListeners)
{
    struct Counter : juce::ChangeListener {
        int n = 0;
        void changeListenerCallback(juce::ChangeBroadcaster *) override { ++n; }
    } counter;
    auto *line = addLine({{10, 10}, {100, 60}});
    // A cord nobody listens to carries no broadcaster (nor its pending message), also through changes.
    line->notify_linechanged();
    EXPECT_FALSE(line->hasChangeBroadcaster());
    line->addChangeListener(&counter);
    EXPECT_TRUE(line->hasChangeBroadcaster());
    // Change messages normally wait for the message loop, which the test does not run, so it
    // delivers them itself.
    line->dispatchPendingMessages();
    EXPECT_EQ(counter.n, 0) << "a change before the listener came is not told to it";
    const auto before = line->getBounds();
    // Moving just the last point by (100, 100) leaves the left edge alone and grows both sizes by
    // exactly 100, whatever margin the bounds have.
    model(line).points = {{10, 10}, {200, 160}};
    line->notify_linechanged();
    line->dispatchPendingMessages();
    EXPECT_EQ(counter.n, 1);
    EXPECT_EQ(line->getX(), before.getX());
    EXPECT_EQ(line->getWidth(), before.getWidth() + 100);
    EXPECT_EQ(line->getHeight(), before.getHeight() + 100);
    // The counter is a local and is destroyed before TearDown() drops the canvas, so the cord must
    // not keep it.
    line->removeChangeListener(&counter);
}

// The cord runs from x = 20 to 220 at y = 40. Two points on it must be dark; one 10 units below it
// and one 30 past its end must be bright.
TEST_F(Patchline, PaintsTheCordAtItsPlaceInCanvasCoordinates)
{
    addLine({{20, 40}, {220, 40}});
    auto image = paintCanvas("patchline_paint");
    EXPECT_LT(pixelAtCanvas(image, 120, 40).getBrightness(), 0.3f);
    EXPECT_LT(pixelAtCanvas(image, 30, 40).getBrightness(), 0.3f);
    EXPECT_GT(pixelAtCanvas(image, 120, 50).getBrightness(), 0.7f);
    EXPECT_GT(pixelAtCanvas(image, 250, 40).getBrightness(), 0.7f);
}

TEST_F(Patchline, SelectedCordPaintsUnselectedWhileBoxesMove)
{
    auto *line = addLine({{20, 40}, {220, 40}});
    line->selectionStatusChanged(true);
    line->setMouseIsOver(true);
    paintCanvas("patchline_selected");
    canvas->setMovingBoxes(true);
    line->repaint();
    paintCanvas("patchline_selected_moving");
    // The model records a (selected, hovered) pair for a paint. The first has both set; with boxes
    // moving the selected flag falls while the hover flag stays.
    ASSERT_GE(model(line).paints.size(), 2u);
    EXPECT_EQ(model(line).paints.front(), std::make_pair(true, true));
    EXPECT_EQ(model(line).paints.back(), std::make_pair(false, true));
}

TEST_F(Patchline, HoveredCordCastsAShadow)
{
    auto *line = addLine({{20, 40}, {220, 40}});
    auto plain = paintCanvas("patchline_plain");
    line->setMouseIsOver(true);
    EXPECT_TRUE(line->getMouseIsOver());
    auto hovered = paintCanvas("patchline_hovered");
    // Just beside the stroke, inside the cord's bounds: untouched without hover, darkened by the shadow.
    const auto a = pixelAtCanvas(plain, 120, 41), b = pixelAtCanvas(hovered, 120, 41);
    // The margin of 0.02 keeps a rounding difference from passing as a shadow.
    EXPECT_LT(b.getBrightness() + 0.02f, a.getBrightness());
}

} // namespace
} // namespace PatchlineComponent_tests
