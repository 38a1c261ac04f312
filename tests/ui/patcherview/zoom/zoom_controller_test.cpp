// The zoom controller's mappings (rounding, offset, inverse), its refusal of factors that are not positive
// and finite, the walk that reaches every zoomable component, and zoomable components' bounds: corners
// converted one by one, moved at once when not showing, painted through the controller's transform.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <cmath>
#include <limits>
#include <vector>

namespace zoom_controller_tests {
namespace {

// Starts JUCE's GUI once for the whole suite and shuts it down after the last test. The pointer is
// static because gtest builds a new fixture object for every test, while the initialiser has to
// outlive them all.
class ZoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *ZoomTest::gui_ = nullptr;

// A zoomable component at a fixed canvas rectangle that records the order it was moved in.
struct Box : ZoomableComponent {
    // The log is optional and not owned, so the vector must outlive the box. The base is
    // constructed before rect and moves, so the canvas bounds can't be asked for until this
    // constructor is done.
    Box(ZoomController &zc, juce::Rectangle<double> r, std::vector<Box *> *log = nullptr)
        : ZoomableComponent(zc), rect(r), moves(log)
    {
    }
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override
    {
        x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
        // An entry is made whenever the bounds are asked for, so the log counts queries as well as
        // giving their order.
        if (moves != nullptr)
            moves->push_back(this);
    }
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override
    {
        // Kept so a test can check which transform reached the paint call. The fill itself ignores
        // t and covers the whole clip region.
        seen = t;
        g.fillAll(juce::Colours::red);
    }
    juce::Rectangle<double> rect;
    std::vector<Box *> *moves;
    juce::AffineTransform seen;
};

// The world component sits in a parent the way the canvas places it.
struct World {
    World()
    {
        // Shifting the world by minus the offset puts its point (worldOffset, worldOffset), where
        // canvas (0, 0) lands, on the root's (0, 0). Nothing here puts the root on the desktop, so
        // no child of it is ever showing.
        world.setBounds(-ZoomController::worldOffset, -ZoomController::worldOffset, 65536, 65536);
        root.addAndMakeVisible(world);
    }
    juce::Component root, world;
    // Declared after the two components it points to, so it is built after them and destroyed
    // before them.
    ZoomController zc{&root, &world};
};

TEST_F(ZoomTest, CanvasToWorldRoundsHalvesUpAndAddsTheOffset)
{
    struct Case {
        double zoom, x, y;
        int wx, wy;
    };
    const int o = ZoomController::worldOffset;
    // The expected values follow floor(canvas * zoom + 0.5) + offset. At zoom 1, 2.5 gives 3 but
    // -2.5 gives -2; at zoom 0.5, 101 becomes 50.5 and then 51, while -101 becomes -50.5 and then
    // -50. Rounding halves away from zero would fail the negative cases.
    const Case cases[] = {
        {1.0, 0, 0, o, o},          {1.0, 0.5, -0.5, o + 1, o},    {1.0, -2.5, 2.5, o - 2, o + 3},
        {1.0, 0.49, -0.51, o, o - 1}, {1.25, 3, 2, o + 4, o + 3},  {2.0, 0.25, -0.25, o + 1, o},
        {0.5, 101, -101, o + 51, o - 50}, {4.0, -1.125, 0.125, o - 4, o + 1},
    };
    World w;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.x << "," << c.y);
        ASSERT_TRUE(w.zc.ZoomTo(c.zoom));
        int wx = 0, wy = 0;
        w.zc.canvasToWorld(c.x, c.y, wx, wy);
        EXPECT_EQ(wx, c.wx);
        EXPECT_EQ(wy, c.wy);
        double x = 0, y = 0;
        w.zc.worldToCanvas(wx, wy, x, y);
        // The inverse starts from the rounded pixel, so it needn't return the original coordinate:
        // 3 at zoom 1.25 goes to pixel 4, which comes back as 3.2.
        EXPECT_NEAR(x, (wx - o) / c.zoom, 1e-9);
        EXPECT_NEAR(y, (wy - o) / c.zoom, 1e-9);
    }
}

TEST_F(ZoomTest, HugeAndNotANumberCoordinatesStayInRange)
{
    World w;
    // Converting a NaN or an out-of-range double to int is undefined in C++, so these have to be
    // dealt with before the conversion.
    const double values[] = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (double v : values) {
        int wx = 0, wy = 0;
        w.zc.canvasToWorld(v, v, wx, wy);
        // Widened to long long first, so neither the absolute value nor the sum can overflow an
        // int.
        EXPECT_LE(std::abs((long long)wx), (long long)ZoomController::coordinateLimit + ZoomController::worldOffset);
    }
}

TEST_F(ZoomTest, ComponentPositionsGoThroughTheWorld)
{
    World w;
    ASSERT_TRUE(w.zc.ZoomTo(2.0));
    int cx = 0, cy = 0;
    // The root's (0, 0) is world (32768, 32768), which is canvas (0, 0).
    w.zc.canvasToComponentPosition(10, -5, &w.root, cx, cy);
    // Canvas 10 at zoom 2 is world 32768 + 20, and the root's origin is at world 32768, which
    // leaves 20. In the same way -5 becomes -10.
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, -10);
    double x = 0, y = 0;
    w.zc.componentPositionToCanvas(&w.root, 20, -10, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, -5);
}

TEST_F(ZoomTest, FactorsThatAreNotPositiveAndFiniteAreRefused)
{
    World w;
    ASSERT_TRUE(w.zc.ZoomTo(1.5));
    // The last four are positive, finite doubles that don't survive conversion to the transform's
    // float: 1e300 and 1e39 overflow it, while 1e-300 and 1e-46 become zero.
    const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -0.0, 1e300, 1e-300, 1e39, 1e-46};
    for (double f : bad) {
        EXPECT_FALSE(w.zc.ZoomTo(f)) << f;
        // A refused factor must leave both the stored zoom and the transform as they were;
        // starting from 1.5 tells that apart from a reset to 1.
        EXPECT_EQ(w.zc.getZoomFactor(), 1.5);
        EXPECT_FLOAT_EQ(w.zc.getTransform().mat00, 1.5f);
    }
}

TEST_F(ZoomTest, AZoomReachesComponentsBelowPlainContainersLastChildFirst)
{
    World w;
    std::vector<Box *> moves;
    juce::Component holder, inner;
    w.world.addAndMakeVisible(holder);
    // Both containers sit at (0, 0) in their parents, so positions inside them equal world
    // positions and the expected bounds below need no correction.
    holder.setBounds(0, 0, 65536, 65536);
    holder.addAndMakeVisible(inner);
    inner.setBounds(0, 0, 65536, 65536);
    Box a(w.zc, {10, 10, 20, 20}, &moves), b(w.zc, {40, 10, 20, 20}, &moves), c(w.zc, {0, 0, 5, 5}, &moves);
    inner.addAndMakeVisible(a);
    inner.addAndMakeVisible(b);
    w.world.addAndMakeVisible(c);
    ASSERT_TRUE(w.zc.ZoomTo(2.0));
    // The world's last child is c; inside the holder b comes before a.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], &c);
    EXPECT_EQ(moves[1], &b);
    EXPECT_EQ(moves[2], &a);
    // The corner 10 * 2 is added to the offset of 32768, and the side becomes 20 * 2 = 40.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(32768 + 20, 32768 + 20, 40, 40));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(32768 + 80, 32768 + 20, 40, 40));
}

TEST_F(ZoomTest, TouchingRectanglesStayTouchingAtEveryZoom)
{
    World w;
    const double zooms[] = {1.25, 1.1, 0.3, 3.7, 0.77};
    for (double z : zooms) {
        SCOPED_TRACE(z);
        ASSERT_TRUE(w.zc.ZoomTo(z));
        // The right edge of a and the left edge of b are both canvas 10.6. At zoom 1.1 that is
        // 11.66, so pixel 12 for both; rounding position and width separately would give 0 + 11 =
        // 11 and open a gap of one pixel.
        Box a(w.zc, {0.3, 0.3, 10.3, 10.3}), b(w.zc, {10.6, 10.6, 10.3, 10.3});
        w.world.addChildComponent(a);
        w.world.addChildComponent(b);
        auto ra = a.getComponentBounds(), rb = b.getComponentBounds();
        EXPECT_EQ(ra.getRight(), rb.getX());
        EXPECT_EQ(ra.getBottom(), rb.getY());
    }
}

TEST_F(ZoomTest, AComponentThatIsNotShowingMovesAtOnceWhileAnimating)
{
    World w;
    Box a(w.zc, {10, 10, 20, 20});
    w.world.addAndMakeVisible(a);
    // The box is flagged visible, but its parents aren't on the desktop. The rest of the test
    // depends on this.
    ASSERT_FALSE(a.isShowing());
    w.zc.setAnimationTime(500);
    ASSERT_TRUE(w.zc.ZoomTo(3.0));
    // Read straight after the zoom with no message loop run, so the final bounds must already be
    // set despite the 500 set above.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(32768 + 30, 32768 + 30, 60, 60));
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(&a));
    w.zc.setAnimationTime(0);
}

TEST_F(ZoomTest, PaintingMarksThePaintedFlagAndUsesTheZoomTransform)
{
    World w;
    Box a(w.zc, {0, 0, 10, 10});
    EXPECT_TRUE((bool)a.getProperties()[ZoomableComponent::PROP_ZOOMABLECOMPONENT]);
    EXPECT_EQ(ZoomableComponent::PROP_ZOOMABLECOMPONENT.toString(), "ZoomableComponent");
    w.world.addAndMakeVisible(a);
    ASSERT_TRUE(w.zc.ZoomTo(2.5));
    // Being made visible and zoomed doesn't count as painted; the flag changes only with the paint
    // below.
    EXPECT_FALSE(a.hasBeenPainted());
    juce::Image img(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(img);
    // Draws synchronously into the image, so no window is needed. At zoom 2.5 the box is 25 pixels
    // wide, which puts the pixel tested at (5, 5) inside it.
    a.paintEntireComponent(g, false);
    EXPECT_TRUE(a.hasBeenPainted());
    EXPECT_FLOAT_EQ(a.seen.mat00, 2.5f);
    EXPECT_FLOAT_EQ(a.seen.mat11, 2.5f);
    EXPECT_EQ(img.getPixelAt(5, 5), juce::Colours::red);
}

} // namespace
} // namespace zoom_controller_tests
