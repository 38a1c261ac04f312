// Layer buffers: the image covers only the visible part of the layer's children (never the world-sized
// layer), at no more than the largest zoom's pixel scale; repaints redraw only what was invalidated, or the
// rectangle around it once the valid area is too fragmented; a covered area that moves is redrawn rather than
// trusted; a buffer put back after a snapshot starts empty. Painted through the library into plain images.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/colours_near.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace PatcherLayerComponent_tests {
namespace {

constexpr int kWorld = 65536;

// A stand-in for a cord or box: counts its paints and fills itself, in stripes 50 pixels wide when asked.
struct Shape : juce::Component {
    explicit Shape(juce::Colour c, bool striped = false) : colour(c), stripes(striped) {}
    void paint(juce::Graphics &g) override
    {
        ++paints;
        if (!stripes) {
            g.fillAll(colour);
            return;
        }
        const auto clip = g.getClipBounds();
        for (int x = (clip.getX() / 50) * 50; x < clip.getRight(); x += 50) {
            g.setColour((x / 50) % 2 == 0 ? juce::Colours::red : juce::Colours::blue);
            g.fillRect(x, 0, 50, getHeight());
        }
    }
    juce::Colour colour;
    bool stripes;
    int paints = 0;
};

// A window-sized top component holding a world-sized canvas (scrolled by moving it) with one buffered layer.
struct Scene {
    explicit Scene(int w = 200, int h = 100)
    {
        top.setBounds(0, 0, w, h);
        top.addAndMakeVisible(canvas);
        canvas.setBounds(0, 0, kWorld, kWorld);
        canvas.addAndMakeVisible(layer);
        layer.setBounds(canvas.getLocalBounds());
        layer.setBufferLayerToImage(true);
    }
    Shape &add(juce::Rectangle<int> r, juce::Colour c, bool striped = false)
    {
        shapes.push_back(std::make_unique<Shape>(c, striped));
        layer.addAndMakeVisible(*shapes.back());
        shapes.back()->setBounds(r);
        return *shapes.back();
    }
    void scrollTo(int x, int y) { canvas.setTopLeftPosition(-x, -y); }
    juce::Image paint(float scale = 1.0f)
    {
        juce::Image img(juce::Image::ARGB, juce::roundToInt(top.getWidth() * scale),
                        juce::roundToInt(top.getHeight() * scale), true);
        juce::Graphics g(img);
        g.addTransform(juce::AffineTransform::scale(scale));
        top.paintEntireComponent(g, true);
        return img;
    }
    PatcherLayerComponent::PatcherLayerComponentImage &buffer() { return *layer.getLayerImage(); }

    juce::ScopedJuceInitialiser_GUI gui; // started before the components, stopped after them
    juce::Component top, canvas;
    PatcherLayerComponent layer;
    std::vector<std::unique_ptr<Shape>> shapes;
};

bool patcherLayerComponentNear(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return colours_near(a, b, tolerance);
}

TEST(PatcherLayer, ImageCoversOnlyTheVisiblePartAtTheCappedScale)
{
    struct Case {
        float scale;
        int maxWidth, maxHeight;  // visible 200 x 100 times min(scale, 4)
    } cases[] = {{1.0f, 200, 100}, {2.0f, 400, 200}, {4.0f, 800, 400}, {8.0f, 800, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        Scene s;
        // A cord across the whole world, and one box far out of view (the union of the two reaches down to it).
        s.add({0, 30000, kWorld, 4}, juce::Colours::green);
        s.add({kWorld - 100, kWorld - 100, 50, 50}, juce::Colours::blue);
        s.scrollTo(30000, 29960);
        s.paint(c.scale);
        const auto &img = s.buffer().getImage();
        ASSERT_TRUE(img.isValid());
        EXPECT_LE(img.getWidth(), c.maxWidth);
        EXPECT_LE(img.getHeight(), c.maxHeight);
        EXPECT_EQ(s.buffer().getBounds(), juce::Rectangle<int>(30000, 30000, 200, 60));
    }
}

TEST(PatcherLayer, ChildrenAppearWhereTheyLie)
{
    Scene s;
    s.add({10, 10, 20, 20}, juce::Colours::red);
    s.add({100, 50, 30, 10}, juce::Colours::blue);
    const auto img = s.paint();
    plix_gui_harness::saveImage(img, "PatcherLayer-children");
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(15, 15), juce::Colours::red));
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(110, 55), juce::Colours::blue));
    EXPECT_EQ(img.getPixelAt(60, 30).getAlpha(), 0);
    EXPECT_EQ(s.buffer().getBounds(), juce::Rectangle<int>(10, 10, 120, 50));
}

TEST(PatcherLayer, WithoutChildrenAOnePixelImageAndNothingVisible)
{
    Scene s;
    const auto img = s.paint();
    EXPECT_TRUE(s.buffer().getBounds().isEmpty());
    EXPECT_EQ(s.buffer().getImage().getWidth(), 1);
    EXPECT_EQ(s.buffer().getImage().getHeight(), 1);
    for (auto p : {juce::Point<int>(0, 0), juce::Point<int>(100, 50), juce::Point<int>(199, 99)})
        EXPECT_EQ(img.getPixelAt(p.x, p.y).getAlpha(), 0);
}

TEST(PatcherLayer, RepaintsOnlyInvalidatedPartsUntilTheValidAreaIsTooFragmented)
{
    // Twenty shapes side by side; invalidating the first n of them (each splits the valid area once more)
    // redraws just those, until more than ten valid rectangles remain: then the rectangle around the holes is
    // redrawn, which takes in the first n and none beyond them.
    struct Case {
        int invalidated;
        int redrawn;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {11, 11}, {14, 14}, {20, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.invalidated);
        Scene s(700, 100);
        std::vector<Shape *> row;
        for (int i = 0; i < 20; ++i)
            row.push_back(&s.add({10 + i * 30, 10, 20, 80}, juce::Colours::red));
        s.paint();
        for (auto *p : row)
            ASSERT_EQ(p->paints, 1);
        // Invalidate the first n shapes, skipping none; each hole lies inside the covered area.
        for (int i = 0; i < c.invalidated; ++i)
            row[(size_t)i]->repaint();
        s.paint();
        int repainted = 0;
        for (auto *p : row)
            repainted += p->paints - 1;
        EXPECT_EQ(repainted, c.redrawn);
    }
}

TEST(PatcherLayer, ARepaintedChildShowsItsNewPixels)
{
    Scene s;
    auto &p = s.add({10, 10, 20, 20}, juce::Colours::red);
    s.add({150, 10, 20, 20}, juce::Colours::green);
    s.paint();
    p.colour = juce::Colours::yellow;
    p.repaint();
    const auto img = s.paint();
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(15, 15), juce::Colours::yellow));
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(155, 15), juce::Colours::green));
}

TEST(PatcherLayer, ACoveredAreaThatMovesIsRedrawnNotReused)
{
    // A striped cord wider than the view: scrolling keeps the covered size, so the image is kept, but the
    // valid parts it held show other layer points now.
    Scene s;
    s.add({0, 20, 4000, 40}, juce::Colours::red, true);
    s.scrollTo(1000, 0);
    s.paint();
    for (int dx : {25, 10, 120}) {
        SCOPED_TRACE(dx);
        s.scrollTo(1000 + dx, 0);
        const auto img = s.paint();
        for (int x : {0, 20, 49, 80, 150, 199}) {
            const int layerX = 1000 + dx + x;
            const auto expected = (layerX / 50) % 2 == 0 ? juce::Colours::red : juce::Colours::blue;
            EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(x, 40), expected)) << "x " << x;
        }
    }
}

TEST(PatcherLayer, ScrollingACordAwayShrinksTheImageAndBackGrowsIt)
{
    Scene s;
    s.add({100, 10, 300, 20}, juce::Colours::red);
    s.paint();
    EXPECT_EQ(s.buffer().getImage().getWidth(), 100);  // 100..200 visible
    s.scrollTo(350, 0);
    s.paint();
    EXPECT_EQ(s.buffer().getBounds(), juce::Rectangle<int>(350, 10, 50, 20));
    EXPECT_EQ(s.buffer().getImage().getWidth(), 50);
    s.scrollTo(0, 0);
    const auto img = s.paint();
    EXPECT_EQ(s.buffer().getImage().getWidth(), 100);
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(150, 20), juce::Colours::red));
}

TEST(PatcherLayer, ABufferRemovedForASnapshotComesBackEmpty)
{
    Scene s;
    s.add({10, 10, 20, 20}, juce::Colours::red);
    s.paint();
    ASSERT_TRUE(s.buffer().getImage().isValid());
    s.layer.setBufferLayerToImage(false);
    EXPECT_EQ(s.layer.getLayerImage(), nullptr);
    const auto snapshot = s.paint();
    EXPECT_TRUE(patcherLayerComponentNear(snapshot.getPixelAt(15, 15), juce::Colours::red));
    s.layer.setBufferLayerToImage(true);
    ASSERT_NE(s.layer.getLayerImage(), nullptr);
    EXPECT_TRUE(s.buffer().getImage().isNull());
    EXPECT_TRUE(s.buffer().getValidArea().isEmpty());
    const auto img = s.paint();
    EXPECT_TRUE(patcherLayerComponentNear(img.getPixelAt(15, 15), juce::Colours::red));
    s.buffer().releaseResources();
    EXPECT_TRUE(s.buffer().getImage().isNull());
}

// The union a fresh walk of the children gives: what the kept union must always equal.
juce::Rectangle<int> walkedUnion(const juce::Component &layer)
{
    juce::Rectangle<int> r;
    for (auto *child : layer.getChildren()) {
        const auto b = child->getBoundsInParent();
        r = r.isEmpty() ? b : (b.isEmpty() ? r : r.getUnion(b));
    }
    return r;
}

TEST(PatcherLayer, AChildMovedWithinTheUnionCostsNoWalkOfTheChildren)
{
    // Four shapes: a and b share the left edge, c alone holds the right edge and d the bottom one. Each case
    // moves one shape from the same start; a walk is needed only when the sole holder of an edge leaves it.
    struct Case {
        const char *what;
        int shape;
        juce::Rectangle<int> to;
        bool walks;
    } cases[] = {
        {"one of two on the left edge moves inside", 1, {30, 30, 20, 20}, false},
        {"the top edge's holder slides along it, off the left edge b still holds", 0, {60, 10, 20, 20}, false},
        {"the right edge's holder moves out", 2, {210, 40, 20, 20}, false},
        {"the bottom edge's holder grows down", 3, {50, 100, 20, 60}, false},
        {"a shape pushes the top edge up", 1, {30, -5, 20, 20}, false},
        {"the right edge's holder moves in", 2, {100, 40, 20, 20}, true},
        {"the bottom edge's holder shrinks", 3, {50, 100, 20, 5}, true},
        {"the right edge's holder becomes empty", 2, {150, 40, 0, 0}, true},
        {"the same bounds again", 0, {10, 10, 20, 20}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(400, 300);
        s.add({10, 10, 20, 20}, juce::Colours::red);
        s.add({10, 60, 20, 20}, juce::Colours::red);
        s.add({180, 40, 20, 20}, juce::Colours::red);
        s.add({50, 100, 20, 50}, juce::Colours::red);
        ASSERT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
        const int walks = s.layer.getChildBoundsWalkCount();
        s.shapes[(size_t)c.shape]->setBounds(c.to);
        EXPECT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
        EXPECT_EQ(s.layer.getChildBoundsWalkCount() - walks, c.walks ? 1 : 0);
        // The buffer covers the union within the view.
        s.paint();
        EXPECT_EQ(s.buffer().getBounds(), walkedUnion(s.layer).getIntersection(s.top.getLocalBounds()));
    }
}

TEST(PatcherLayer, ManyMovesKeepTheUnionAndPaintsWalkOnlyWhenAnEdgeIsLeft)
{
    // A drag across a grid of shapes: every step agrees with a fresh walk, children added or removed are seen,
    // and a drag in the middle of many shapes walks them never.
    Scene s(400, 300);
    for (int i = 0; i < 100; ++i)
        s.add({10 + (i % 10) * 30, 10 + (i / 10) * 25, 20, 15}, juce::Colours::red);
    s.paint();
    const int walks = s.layer.getChildBoundsWalkCount();
    auto &dragged = *s.shapes[44];
    for (int step = 0; step < 30; ++step) {
        dragged.setTopLeftPosition(dragged.getX() + 2, dragged.getY() + 1);
        s.paint();
        ASSERT_EQ(s.buffer().getBoundsOfChildComponents(), walkedUnion(s.layer)) << "step " << step;
    }
    EXPECT_EQ(s.layer.getChildBoundsWalkCount(), walks);

    // Out past the right edge and back: the way out grows the union, the way back needs one walk.
    dragged.setTopLeftPosition(380, 100);
    EXPECT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
    dragged.setTopLeftPosition(100, 100);
    EXPECT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
    EXPECT_EQ(s.layer.getChildBoundsWalkCount(), walks + 1);

    s.add({500, 500, 10, 10}, juce::Colours::blue);
    EXPECT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
    s.layer.removeChildComponent(s.shapes.back().get());
    EXPECT_EQ(s.layer.getUnionOfChildBounds(), walkedUnion(s.layer));
    s.layer.removeAllChildren();
    EXPECT_TRUE(s.layer.getUnionOfChildBounds().isEmpty());
}

} // namespace
} // namespace PatcherLayerComponent_tests
