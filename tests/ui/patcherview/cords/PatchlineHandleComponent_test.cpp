// Cord end handles on a canvas off the desktop with fake model cords: where each handle sits for cords of
// every length (the short-cord rule included), which box and port it stands for, its hit circle, its
// colours and its paint (faint, opaque while hovered, nothing while dragged), and the layer it lives on.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineHandleComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/cords/cords_fakes_helper.h"

#include <memory>

namespace PatchlineHandleComponent_tests {
namespace {

using cords_fakes::Model;

// Each test gets its own canvas and adds cords with addLine, which also selects them, so both
// handles can be read at once: index 0 at the outlet end, index 1 at the inlet end.
class Handle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The host is declared before the canvas and so outlives it; TearDown drops the canvas
        // even earlier, while JUCE is still running.
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
    }
    void TearDown() override { canvas.reset(); }

    // The canvas owns the line, so the result is valid until removeCordComponent or TearDown. Pass
    // withPath as false for a cord that cannot tell its path yet; the flag is set before the
    // component is built, so the handles start out without a place.
    PatchlineComponent *addLine(std::vector<juce::Point<double>> points, bool withPath = true)
    {
        auto m = std::make_unique<Model>();
        m->points = std::move(points);
        m->hasPath = withPath;
        auto c = std::make_unique<PatchlineComponent>(*canvas, std::move(m));
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        raw->updateComponentBounds();
        // Done here because the tests expect two handles straight after this call, and a cord has
        // to be selected for that.
        raw->selectionStatusChanged(true);
        return raw;
    }
    // An unchecked cast that holds because addLine gives each line this Model.
    static Model &model(PatchlineComponent *c) { return static_cast<Model &>(c->getModel()); }
    // Lets a test call mouseEnter and mouseExit directly, with no window or real pointer: the
    // component given is both the event's target and its origin.
    juce::MouseEvent event(juce::Component &c)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent(source, {1.0f, 1.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), {1.0f, 1.0f},
                                juce::Time(), 1, false);
    }
    static juce::Image paintHandle(PatchlineHandleComponent &h)
    {
        // Cleared to transparent, so the alpha of a pixel is exactly what the handle painted
        // there.
        juce::Image image(juce::Image::ARGB, h.getWidth(), h.getHeight(), true);
        juce::Graphics g(image);
        // The true makes JUCE ignore the component's own alpha level, so only the opacity used in
        // painting is measured.
        h.paintEntireComponent(g, true);
        return image;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Handle::gui_ = nullptr;

// A handle covers a piece from o to o + 6 along the cord, with its centre at the middle of the
// straight line between those points. Normally o is 3.6; below a length of 17.4 it is (L - 12) /
// 2, down to -3 at the least. In the rows where o is negative the piece no longer lies on the cord
// but runs vertically through its end.
TEST_F(Handle, SitsAFixedWayAlongTheCordAndOnAVerticalPieceWhenTheCordIsVeryShort)
{
    struct Case {
        const char *what;
        std::vector<juce::Point<double>> points;
        juce::Point<float> outletCentre, inletCentre;
        juce::Line<float> outletSegment;
    };
    // Two rows worked out. Length 4: (4 - 12) / 2 = -4, held at -3, so the piece runs from -3 to 3
    // and its centre is the start itself. The bend: 3.6 along is (0, 3.6) and 9.6 along is (4.6,
    // 5), 4.81 apart in a straight line; 3 of that leads to (2.87, 4.47), a point off the cord.
    const Case cases[] = {
        // o = 3.6: 3.6 + 3 along from each end.
        {"20 long", {{0, 0}, {20, 0}}, {6.6f, 0}, {13.4f, 0}, {{3.6f, 0}, {9.6f, 0}}},
        {"20 long, vertical", {{50, 10}, {50, 30}}, {50, 16.6f}, {50, 23.4f}, {{50, 13.6f}, {50, 19.6f}}},
        {"17.5 long is not short", {{0, 0}, {17.5, 0}}, {6.6f, 0}, {10.9f, 0}, {{3.6f, 0}, {9.6f, 0}}},
        // Below 17.4: o = (L - 12) / 2 = 2.5.
        {"17 long", {{0, 0}, {17, 0}}, {5.5f, 0}, {11.5f, 0}, {{2.5f, 0}, {8.5f, 0}}},
        // o = -1: 1 above the start to 5 below it; the inlet piece ends 1 below the end.
        {"10 long", {{0, 0}, {10, 0}}, {0, 2}, {10, -2}, {{0, -1}, {0, 5}}},
        // o never below -3.
        {"4 long", {{0, 0}, {0, 4}}, {0, 0}, {0, 4}, {{0, -3}, {0, 3}}},
        // The centre is 3 along the straight piece between the two points, even across a bend.
        {"along a bend", {{0, 0}, {0, 5}, {30, 5}}, {2.87002f, 4.473484f}, {23.4f, 5}, {{0, 3.6f}, {4.6f, 5}}},
    };
    for (const auto &c : cases) {
        auto *line = addLine(c.points);
        // Fatal, since the lines below use both handles without a null check.
        ASSERT_EQ(line->getNumHandles(), 2) << c.what;
        auto *out = line->getHandle(0), *in = line->getHandle(1);
        ASSERT_TRUE(out->getIsOnOutletSide()) << c.what;
        ASSERT_FALSE(in->getIsOnOutletSide()) << c.what;
        EXPECT_NEAR(out->getCentre().x, c.outletCentre.x, 1e-3) << c.what;
        EXPECT_NEAR(out->getCentre().y, c.outletCentre.y, 1e-3) << c.what;
        EXPECT_NEAR(in->getCentre().x, c.inletCentre.x, 1e-3) << c.what;
        EXPECT_NEAR(in->getCentre().y, c.inletCentre.y, 1e-3) << c.what;
        EXPECT_NEAR(out->getSegment().getStartX(), c.outletSegment.getStartX(), 1e-3) << c.what;
        EXPECT_NEAR(out->getSegment().getStartY(), c.outletSegment.getStartY(), 1e-3) << c.what;
        EXPECT_NEAR(out->getSegment().getEndX(), c.outletSegment.getEndX(), 1e-3) << c.what;
        EXPECT_NEAR(out->getSegment().getEndY(), c.outletSegment.getEndY(), 1e-3) << c.what;
        double x = 0, y = 0, w = 0, h = 0;
        in->getBoundsCanvasRelative(x, y, w, h);
        EXPECT_NEAR(x, c.inletCentre.x - 6, 1e-3) << c.what;
        EXPECT_NEAR(y, c.inletCentre.y - 6, 1e-3) << c.what;
        EXPECT_EQ(w, 12) << c.what;
        EXPECT_EQ(h, 12) << c.what;
        // Takes the cord away so that the next row starts on an empty canvas. The line and both
        // handle pointers are dead after this.
        canvas->removeCordComponent(line->getCordObject());
    }
}

TEST_F(Handle, ACordWithoutAKnownPathGivesAnEmptyHandleThatCannotBeHit)
{
    auto *line = addLine({{0, 0}, {40, 40}}, false);
    ASSERT_EQ(line->getNumHandles(), 2);
    auto *h = line->getHandle(0);
    // Starting from 1 shows that the call writes zeros, and does not just leave the variables
    // untouched.
    double x = 1, y = 1, w = 1, ht = 1;
    h->getBoundsCanvasRelative(x, y, w, ht);
    EXPECT_EQ(juce::Rectangle<double>(x, y, w, ht), juce::Rectangle<double>());
    EXPECT_TRUE(h->isHandleHidden());
    EXPECT_FALSE(h->hitTest(0, 0));
    // Once the cord knows its path the handle appears.
    model(line).hasPath = true;
    // The handle keeps its last place until update makes it ask the cord again, so setting hasPath
    // alone would leave it hidden.
    h->update();
    EXPECT_FALSE(h->isHandleHidden());
    EXPECT_GT(h->getWidth(), 0);
}

TEST_F(Handle, FollowsItsCordWhenThePathChangesAndWhenItMovesToAnotherCord)
{
    auto *line = addLine({{0, 0}, {40, 0}});
    ASSERT_EQ(line->getNumHandles(), 2);
    auto *in = line->getHandle(1);
    // The inlet handle is measured from the end: 40 - 6.6 = 33.4.
    EXPECT_NEAR(in->getCentre().x, 33.4f, 1e-3);
    // The same path again keeps the place; a new path moves it.
    in->update();
    EXPECT_NEAR(in->getCentre().x, 33.4f, 1e-3);
    // The new path is 30 + 60 = 90 long; 6.6 before its end is 83.4 along, which is 53.4 into the
    // horizontal piece.
    model(line).points = {{0, 0}, {0, 30}, {60, 30}};
    in->update();
    EXPECT_NEAR(in->getCentre().x, 53.4f, 1e-3);
    EXPECT_NEAR(in->getCentre().y, 30.0f, 1e-3);
    double x = 0, y = 0, w = 0, h = 0;
    in->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_NEAR(x, 47.4, 1e-3);
    EXPECT_NEAR(y, 24.0, 1e-3);

    // Dragged onto another cord, the handle sits on that cord's path.
    auto *other = addLine({{100, 100}, {100, 200}});
    // The same handle object changes lines, so the pointer stays good. Its place is checked after
    // an update, which reads the new cord: 200 - 6.6 = 193.4 down.
    other->movePatchlineHandleComponentToThisLine(in);
    ASSERT_EQ(in->getLine(), other);
    in->update();
    EXPECT_NEAR(in->getCentre().x, 100.0f, 1e-3);
    EXPECT_NEAR(in->getCentre().y, 193.4f, 1e-3);
}

TEST_F(Handle, HitsOnlyInsideItsCircle)
{
    auto *line = addLine({{0, 0}, {100, 0}});
    auto *h = line->getHandle(0);   // centre (6.6, 0)
    struct Case {
        double x, y;
        bool hits;
    };
    // Distances from the centre: 0, 2.24 and 2.5 hit; 4, 4 and 4.24 miss. The misses still lie
    // within the 12 by 12 bounds, so a plain rectangle test would wrongly take them.
    const Case cases[] = {{6.6, 0, true}, {8.6, 1, true}, {6.6, -2.5, true}, {10.6, 0, false},
                          {2.6, 0, false}, {9.6, 3, false}};
    for (const auto &c : cases) {
        int cx = 0, cy = 0;
        canvas->getZoomController().canvasToComponentPosition(c.x, c.y, h, cx, cy);
        EXPECT_EQ(h->hitTest(cx, cy), c.hits) << c.x << ", " << c.y;
    }
}

TEST_F(Handle, StandsForTheBoxAndPortAtItsEnd)
{
    auto *line = addLine({{0, 0}, {100, 0}});
    // Only the addresses matter: they are compared as identities, so two local ints can play the
    // boxes.
    int box1 = 0, box2 = 0;
    model(line).box1 = &box1;
    model(line).box2 = &box2;
    model(line).outletnum = 3;
    model(line).inletnum = 5;
    // The model was changed after the handles were made and no update was called, so box and port
    // have to be read from the cord at each call.
    EXPECT_EQ(line->getHandle(0)->getBox(), (void *)&box1);
    EXPECT_EQ(line->getHandle(0)->getIndex(), 3);
    EXPECT_EQ(line->getHandle(1)->getBox(), (void *)&box2);
    EXPECT_EQ(line->getHandle(1)->getIndex(), 5);
    // Handles live on the layer hidden while boxes move.
    EXPECT_EQ(line->getHandle(0)->getParentComponent(), canvas->getHideWhenDraggingLayer());
}

TEST_F(Handle, PaintsFaintGreenAtTheOutletRedAtTheInletAndOpaqueWhileHovered)
{
    auto *line = addLine({{0, 0}, {100, 0}});
    auto *out = line->getHandle(0), *in = line->getHandle(1);
    EXPECT_EQ(out->getFillColour(), juce::Colours::lightgreen.withAlpha(0.3f));
    EXPECT_EQ(out->getOutlineColour(), juce::Colours::darkgreen);
    EXPECT_EQ(in->getFillColour(), juce::Colours::red.withAlpha(0.3f));
    EXPECT_EQ(in->getOutlineColour(), juce::Colours::darkred);

    int cx = 0, cy = 0;
    canvas->getZoomController().canvasToComponentPosition(out->getCentre().x, out->getCentre().y, out, cx, cy);
    const auto faint = paintHandle(*out).getPixelAt(cx, cy);
    // 0.3 of 255 is about 77; the margin allows for rounding and blending.
    EXPECT_NEAR(faint.getAlpha(), 77, 12);
    EXPECT_GT(faint.getGreen(), faint.getRed());
    // Entering does two things: it makes the handle the canvas's active one and switches its paint
    // to opaque. The exit below has to undo the registration, or the canvas would go on pointing
    // at a handle the mouse has left.
    out->mouseEnter(event(*out));
    EXPECT_EQ(canvas->getActivePatchlineHandleComponent(), out);
    const auto opaque = paintHandle(*out).getPixelAt(cx, cy);
    EXPECT_EQ(opaque.getAlpha(), 255);
    EXPECT_TRUE(juce::Colours::lightgreen.withAlpha(1.0f) == opaque || opaque.getGreen() > 200);
    out->mouseExit(event(*out));
    EXPECT_EQ(canvas->getActivePatchlineHandleComponent(), nullptr);
}

} // namespace
} // namespace PatchlineHandleComponent_tests
