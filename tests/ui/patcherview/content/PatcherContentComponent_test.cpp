// The patcher content component against a fake canvas: locked and unlocked backgrounds, the device area and
// its frame, the grid brush (its size, cells, tile correction and when it is rebuilt), the tiled grid in
// phase after scrolling, the rubber band and drop frame, input and tooltips passed to the canvas, and focus
// traversal along box focus names. Painting goes into plain images checked at chosen pixels.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/content/FakeContentCanvas.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/content/PatcherKeyboardFocusTraverser.h"
#include "ui/colours_near.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace PatcherContentComponent_tests {
namespace {

bool near(juce::Colour a, juce::Colour b, int tolerance = 3) { return colours_near(a, b, tolerance); }

const juce::Colour kEditing = juce::Colour(0xffe0e8f0);

// A test changes the fake's model, then calls paint() or a method of the content and checks the
// result. Members are built from top to bottom and destroyed in reverse: JUCE must run before a
// component exists, and the content is built from the fake, so their order must stay.
struct Fixture {
    Fixture()
    {
        fake.model.editingBackground = kEditing;
        fake.model.lockedBackground = juce::Colour(0xff203040);
        content.setSize(400, 300);
    }
    // Renders the w by h window of the content whose top left corner is (x, y): with x = 15000,
    // content column 15025 lands in image column 25. Both painting methods are called directly, so
    // children of the content leave no pixels of their own.
    juce::Image paint(int x = 0, int y = 0, int w = 400, int h = 300)
    {
        // Cleared to transparent, so a pixel that nothing painted reads as alpha 0; the device
        // area test depends on that.
        juce::Image img(juce::Image::ARGB, w, h, true);
        juce::Graphics g(img);
        g.setOrigin({-x, -y});
        content.paint(g);
        content.paintOverChildren(g);
        return img;
    }
    juce::ScopedJuceInitialiser_GUI gui; // started before the components, stopped after them
    FakeContentCanvas fake;
    PatcherContentComponent content{fake};
};

TEST(PatcherContent, LockedViewShowsOnlyTheBackground)
{
    for (bool inHolder : {false, true}) {
        SCOPED_TRACE(inHolder);
        Fixture f;
        f.fake.model.locked = true;
        f.fake.model.inHolder = inHolder;
        f.fake.model.gridSize = std::make_pair(15.0, 15.0);
        f.fake.model.grid = 1;
        f.fake.model.deviceWidth = 100;
        f.fake.model.deviceHeight = 100;
        const auto img = f.paint();
        // Held in a box: the box's own colour is not applied.
        const auto expected = inHolder ? f.fake.model.lockedBackground : f.fake.overridden;
        // (100, 50) is the canvas origin and (99, 49) lies just outside it, where a grid crossing
        // and the device frame would show in an unlocked view.
        for (auto p : {juce::Point<int>(0, 0), juce::Point<int>(100, 50), juce::Point<int>(99, 49),
                       juce::Point<int>(200, 150), juce::Point<int>(399, 299)})
            EXPECT_TRUE(near(img.getPixelAt(p.x, p.y), expected)) << p.toString();
        // Painting a locked view must not even build the brush, not merely leave it undrawn.
        EXPECT_TRUE(f.content.getGridBrushImage().isNull());
    }
}

// The expectations follow 512 / step rounded to whole cells, and cells times step rounded to whole
// pixels. Step 15 gives 34.13, so 34 cells and 510 pixels; step 200 gives 2.56, so 3 cells and 600
// pixels. The correction is what rounding the size added: 41 cells of 12.5 make 512.5, the brush
// is 513, and 0.5 is left over.
TEST(PatcherContent, BrushSizeCellsAndTileCorrection)
{
    struct Case {
        double step;
        int cells, size;
        double correction;
    } cases[] = {
        {15.0, 34, 510, 0.0},   {700.0, 1, 700, 0.0}, {512.0, 1, 512, 0.0}, {12.5, 41, 513, 0.5},
        {10.0, 51, 510, 0.0},   {7.0, 73, 511, 0.0},  {0.25, 2048, 512, 0.0}, {511.0, 1, 511, 0.0},
        {200.0, 3, 600, 0.0},   {300.0, 2, 600, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const auto a = PatcherContentComponent::brushAxisFor(c.step);
        EXPECT_EQ(a.cells, c.cells);
        EXPECT_EQ(a.size, c.size);
        EXPECT_NEAR(a.tileCorrection, c.correction, 1e-9);
    }
}

// The step on an axis is the grid size times the zoom: 15 by 20 at zoom 2 steps by 30 and 40,
// giving 17 cells in 510 pixels and 13 cells in 520. A zero on either axis switches the whole grid
// off, steps included, and so does a spacing of 100000.
TEST(PatcherContent, BrushFollowsGridSizeZoomAndMode)
{
    struct Case {
        double gx, gy, zoom;
        char grid;
        int width, height;  // 0: no grid
        double stepX, stepY;
    } cases[] = {
        {15, 15, 1.0, 0, 510, 510, 15, 15},  {15, 20, 2.0, 1, 510, 520, 30, 40},
        {0, 15, 1.0, 1, 0, 0, 0, 0},          {15, 0, 1.0, 0, 0, 0, 0, 0},
        {350, 10, 2.0, 1, 700, 520, 700, 20}, {100000, 10, 1.0, 1, 0, 0, 0, 0},
        // Far below a pixel: half a million cells per side, drawn as at most one dot per pixel.
        {0.001, 0.001, 1.0, 0, 512, 512, 0.001, 0.001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << " " << c.gy << " " << c.zoom);
        // A fresh fixture for each row, since a content component can keep the brush of an earlier
        // setting.
        Fixture f;
        f.fake.model.gridSize = std::make_pair(c.gx, c.gy);
        f.fake.zoom = c.zoom;
        f.fake.model.grid = c.grid;
        f.content.makeGridBrushImageCurrent();
        EXPECT_EQ(f.content.getGridStepX(), c.stepX);
        EXPECT_EQ(f.content.getGridStepY(), c.stepY);
        if (c.width == 0) {
            EXPECT_TRUE(f.content.getGridBrushImage().isNull());
            continue;
        }
        EXPECT_EQ(f.content.getGridBrushImage().getWidth(), c.width);
        EXPECT_EQ(f.content.getGridBrushImage().getHeight(), c.height);
        EXPECT_EQ(f.content.isBrushDrawnAsLines(), c.grid != 0);
    }
}

TEST(PatcherContent, BrushIsRebuiltOnlyWhenItsInputsChange)
{
    Fixture f;
    f.fake.model.gridSize = std::make_pair(15.0, 15.0);
    f.content.makeGridBrushImageCurrent();
    // Copies of an image share their pixel data, so an unchanged pointer shows that the brush was
    // kept; equal colours could not tell it from an identical rebuilt one.
    auto *pixels = f.content.getGridBrushImage().getPixelData();
    f.content.makeGridBrushImageCurrent();
    EXPECT_EQ(f.content.getGridBrushImage().getPixelData(), pixels);

    // A negative spacing keeps the brush it had.
    f.fake.model.gridSize = std::make_pair(-15.0, 15.0);
    f.content.makeGridBrushImageCurrent();
    EXPECT_EQ(f.content.getGridBrushImage().getPixelData(), pixels);
    EXPECT_EQ(f.content.getGridStepX(), 15.0);

    // Back to the spacing the kept brush was made for, which leaves the background colour as the
    // sole changed input.
    f.fake.model.gridSize = std::make_pair(15.0, 15.0);
    f.fake.model.editingBackground = juce::Colours::black;
    f.content.makeGridBrushImageCurrent();
    EXPECT_NE(f.content.getGridBrushImage().getPixelData(), pixels);
}

// Offsets count from the canvas origin at step 15. (30, 45) is a crossing. (30, 52) is on a
// vertical line but between the horizontal ones at 45 and 60, so it is blank with dots and
// coloured with lines. (37, 52) lies between lines both ways.
TEST(PatcherContent, GridModeSwitchesFromDotsToLinesAtTheNextPaint)
{
    Fixture f;
    f.fake.model.gridSize = std::make_pair(15.0, 15.0);
    const auto dotColour = kEditing.contrasting(0.2f), lineColour = kEditing.contrasting(0.1f);
    auto dots = f.paint();
    // Canvas (0, 0) is at (100, 50): a crossing there, and halfway between crossings on a grid line.
    EXPECT_TRUE(near(dots.getPixelAt(100 + 30, 50 + 45), dotColour));
    EXPECT_TRUE(near(dots.getPixelAt(100 + 30, 50 + 52), kEditing));
    // Only the model changes here, so paint() itself has to notice the new mode and renew the
    // brush.
    f.fake.model.grid = 1;
    auto lines = f.paint();
    plix_gui_harness::saveImage(lines, "PatcherContent-grid-lines");
    EXPECT_TRUE(f.content.isBrushDrawnAsLines());
    EXPECT_TRUE(near(lines.getPixelAt(100 + 30, 50 + 52), lineColour));
    EXPECT_TRUE(near(lines.getPixelAt(100 + 37, 50 + 52), kEditing));
}

TEST(PatcherContent, GridStaysInPhaseFarAlongTheCanvas)
{
    // A brush of 41 cells of 12.5 pixels is 513 pixels wide (0.5 more than its cells): without the tile
    // correction, a view scrolled 29 tiles along would find the lines 14 pixels off.
    for (double step : {15.0, 12.5}) {
        SCOPED_TRACE(step);
        Fixture f;
        f.content.setSize(20000, 300);
        juce::Viewport vp;
        // Passing false leaves ownership with the fixture; the viewport must not delete the
        // content.
        vp.setViewedComponent(&f.content, false);
        vp.setScrollBarsShown(false, false);
        vp.setSize(300, 200);
        vp.setViewPosition(15000, 0);
        f.fake.viewport = &vp;
        f.fake.model.gridSize = std::make_pair(step, step);
        f.fake.model.grid = 1;
        f.fake.origin = {100, 0};
        const auto img = f.paint(15000, 0, 300, 200);
        const auto lineColour = kEditing.contrasting(0.1f);
        // Vertical lines lie at 100 + k * step; look one pixel either side for the rounding of the brush.
        int found = 0, checked = 0;
        // Starts one past the first line in view: for step 15, 14900 / 15 = 993.3 rounds up to
        // 994, and k = 995 lies at 15025, column 25. Stopping before 15290 keeps x - 1 and x + 1
        // inside the 300 pixel image. At that step row 101 falls between the horizontal lines at
        // 90 and 105, so a match belongs to a vertical one.
        for (int k = (int)std::ceil((15000 - 100) / step) + 1; 100 + k * step < 15000 + 290; ++k, ++checked) {
            const int x = juce::roundToInt(100 + k * step) - 15000;
            bool line = false;
            for (int dx = -1; dx <= 1; ++dx)
                line = line || near(img.getPixelAt(x + dx, 101), lineColour);
            found += line ? 1 : 0;
        }
        // Guards against an empty loop, where found and checked would agree at 0.
        EXPECT_GT(checked, 10);
        EXPECT_EQ(found, checked);
        vp.setViewedComponent(nullptr, false);
    }
}

// Width and height are settled separately: a device size above zero wins, then the open
// rectangle's size, then the distance to the content's edge, 400 - 100 = 300 by 300 - 50 = 250.
// The open rectangle's position does not count: {10, 10, 150, 80} still starts at (100, 50). When
// the presentation flags differ, the area runs to the edges without surround or frame, even with a
// device size set.
TEST(PatcherContent, DeviceAreaSurroundAndFrame)
{
    struct Case {
        const char *what;
        char presentation, openInPresentation;
        double dw, dh;
        juce::Rectangle<double> openRect;
        bool shown;
        juce::Rectangle<int> area;  // editing area
    } cases[] = {
        {"device size", 0, 0, 200, 100, {}, true, {100, 50, 200, 100}},
        {"open rect", 1, 1, 0, 0, {10, 10, 150, 80}, true, {100, 50, 150, 80}},
        {"device width, open rect height", 0, 0, 120, 0, {0, 0, 300, 90}, true, {100, 50, 120, 90}},
        {"nothing set: to the edges", 0, 0, 0, 0, {}, true, {100, 50, 300, 250}},
        {"presentation differs", 1, 0, 200, 100, {}, false, {100, 50, 300, 250}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.fake.model.presentation = c.presentation;
        f.fake.model.openInPresentation = c.openInPresentation;
        f.fake.model.deviceWidth = c.dw;
        f.fake.model.deviceHeight = c.dh;
        f.fake.model.openRect = c.openRect;
        bool shown = false;
        EXPECT_EQ(f.content.getEditingArea(f.fake.model, shown), c.area);
        EXPECT_EQ(shown, c.shown);
        const auto img = f.paint();
        const auto surround = kEditing.contrasting(0.05f), frame = kEditing.contrasting(0.7f);
        EXPECT_TRUE(near(img.getPixelAt(c.area.getX() + 5, c.area.getY() + 5), kEditing));
        if (c.shown) {
            EXPECT_TRUE(near(img.getPixelAt(10, 10), surround));
            // The frame runs one pixel outside the area: for {100, 50, 200, 100} it is found in
            // columns 99 and 300 and in row 49.
            EXPECT_TRUE(near(img.getPixelAt(c.area.getX() - 1, c.area.getY() + 5), frame));
            EXPECT_TRUE(near(img.getPixelAt(c.area.getX() + 5, c.area.getY() - 1), frame));
            // With nothing set the area ends at 400, so a right frame would fall outside the
            // image.
            if (c.area.getRight() < 400) {
                EXPECT_TRUE(near(img.getPixelAt(c.area.getRight(), c.area.getY() + 5), frame));
            }
        } else {
            EXPECT_EQ(img.getPixelAt(10, 10).getAlpha(), 0);  // nothing painted before the canvas origin
            EXPECT_TRUE(near(img.getPixelAt(c.area.getX() - 1, c.area.getY() + 5), juce::Colours::transparentBlack));
        }
    }
}

TEST(PatcherContent, UnreadableEditingColourIsWhite)
{
    Fixture f;
    f.fake.model.editingBackground.reset();
    const auto img = f.paint();
    EXPECT_TRUE(near(img.getPixelAt(200, 150), juce::Colours::white));
}

TEST(PatcherContent, RubberBandAndDropFrameOverTheChildren)
{
    Fixture f;
    // Made a child so that the band's position can be converted: the canvas component sits at (20,
    // 10), which takes (30, 30) to (50, 40).
    f.content.addAndMakeVisible(f.fake.canvasComponent);
    f.fake.canvasComponent.setBounds(20, 10, 300, 200);
    f.fake.rubberBand = true;
    f.fake.rubberRect = {30, 30, 60, 40};  // in the canvas component: (50, 40) in the content
    f.fake.selection = juce::Colour(0xff00c000);
    f.fake.dragging = true;
    f.fake.visibleCanvas = {10, 100, 200, 100};  // (110, 150) to (310, 250)
    const auto img = f.paint();
    plix_gui_harness::saveImage(img, "PatcherContent-over-children");
    EXPECT_TRUE(near(img.getPixelAt(70, 60), f.fake.selection));
    EXPECT_TRUE(near(img.getPixelAt(49, 60), kEditing.contrasting(0.05f)) || near(img.getPixelAt(49, 60), kEditing));
    const auto frame = kEditing.overlaidWith(juce::Colours::mediumblue.withAlpha(0.25f));
    // Two pixels inside the left edge at 110 and the top edge at 150 the blend shows, while the
    // middle keeps the plain background: the drop frame is a hollow border.
    EXPECT_TRUE(near(img.getPixelAt(112, 200), frame, 4));
    EXPECT_TRUE(near(img.getPixelAt(200, 152), frame, 4));
    EXPECT_TRUE(near(img.getPixelAt(200, 200), kEditing));
    f.content.removeChildComponent(&f.fake.canvasComponent);
}

TEST(PatcherContent, InputAndTooltipsGoToTheCanvas)
{
    Fixture f;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e(source, {5, 5}, {}, 0, 0, 0, 0, 0, &f.content, &f.content, juce::Time(), {5, 5},
                             juce::Time(), 1, false);
    f.content.mouseMove(e);
    f.content.mouseEnter(e);
    f.content.mouseExit(e);
    f.content.mouseDown(e);
    f.content.mouseDrag(e);
    f.content.mouseUp(e);
    f.content.mouseDoubleClick(e);
    EXPECT_TRUE(f.content.keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(f.content.keyPressed(juce::KeyPress('b')));
    EXPECT_FALSE(f.content.keyStateChanged(true));
    EXPECT_FALSE(f.fake.lastKeyState);
    // The whole list is compared, so a lost, doubled or reordered call fails. "key" stands twice
    // because the refused 'b' is offered to the canvas as well.
    EXPECT_EQ(f.fake.calls, (std::vector<std::string>{"mouseMove", "mouseEnter", "mouseExit", "mouseDown", "mouseDrag",
                                                      "mouseUp", "mouseDoubleClick", "key", "key", "keyState"}));
    EXPECT_EQ(f.content.getTooltip(), "tip from canvas");
    EXPECT_EQ(f.content.getDelayBeforeTipAppears(), 321);
    juce::Rectangle<int> bounds(10, 10, 50, 20);
    f.content.updateTooltipBounds("x", {}, {}, bounds);
    EXPECT_EQ(bounds, juce::Rectangle<int>(17, 10, 50, 20));
    EXPECT_TRUE(f.content.getWantsKeyboardFocus());
    EXPECT_TRUE(f.content.isKeyboardFocusContainer());
}

TEST(PatcherContent, FocusFollowsBoxFocusNamesInALockedView)
{
    Fixture f;
    juce::Component a, b, c, shy;
    // These ints lend four distinct addresses to serve as box identities; they hold no box, so
    // nothing may read through the pointers.
    int boxes[4] = {};
    auto *boxA = reinterpret_cast<struct _jbox *>(&boxes[0]);
    auto *boxB = reinterpret_cast<struct _jbox *>(&boxes[1]);
    auto *boxC = reinterpret_cast<struct _jbox *>(&boxes[2]);
    auto *boxShy = reinterpret_cast<struct _jbox *>(&boxes[3]);
    for (auto [comp, box] : {std::pair{&a, boxA}, {&b, boxB}, {&c, boxC}, {&shy, boxShy}}) {
        f.fake.boxOf[comp] = box;
        f.fake.componentOf[box] = comp;
        comp->setWantsKeyboardFocus(comp != &shy);
    }
    f.fake.named[gensym("bee")] = boxB;
    f.fake.named[gensym("shy")] = boxShy;
    // In each pair the first name leads forwards and the second backwards. "nobody" is left out of
    // the named boxes on purpose.
    f.fake.names[boxA] = {gensym("bee"), gensym("nobody")};
    f.fake.names[boxB] = {gensym(""), gensym("bee")};
    f.fake.names[boxC] = {gensym("shy"), nullptr};
    juce::Component notABox;

    auto traverser = f.content.createKeyboardFocusTraverser();
    ASSERT_NE(dynamic_cast<PatcherKeyboardFocusTraverser *>(traverser.get()), nullptr);
    juce::Component *content = &f.content, *canvas = &f.fake.self;
    struct Case {
        bool locked;
        juce::Component *current;
        juce::Component *next, *previous;
    } cases[] = {
        {false, &a, content, canvas},  // unlocked: always the fallbacks
        {true, &a, &b, canvas},        // "bee" forwards; "nobody" names no box
        {true, &b, content, &b},       // empty name; "bee" backwards is itself
        {true, &c, content, canvas},   // a box that takes no focus; no name
        {true, &notABox, content, canvas},
        {true, nullptr, content, canvas},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.locked << " " << k.current);
        // One traverser serves all rows, so the lock state has to be read at each call rather than
        // kept from its creation.
        f.fake.model.locked = k.locked;
        EXPECT_EQ(traverser->getNextComponent(k.current), k.next);
        EXPECT_EQ(traverser->getPreviousComponent(k.current), k.previous);
    }
    EXPECT_EQ(traverser->getDefaultComponent(&f.content), nullptr);
}

} // namespace
} // namespace PatcherContentComponent_tests
