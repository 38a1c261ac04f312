// The path-clipped component: the window outline a path gives (rows of rectangles covering exactly the pixels
// whose centres the path holds), hits only inside the path, its content painted through the path; and in a
// real window under openbox, the screen outside the path shows the window below while a click inside reaches
// the content at the same place.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "platform/platform_windowshape.h"
#include "ui/windows/pathclip/ClippedToPathComponent.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace clipped_to_path_tests {
namespace {

namespace gh = plix_gui_harness;
using R = juce::Rectangle<int>;

// A plain colour that records where it was pressed.
struct Swatch : juce::Component {
    explicit Swatch(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics &g) override { g.fillAll(colour); }
    void mouseDown(const juce::MouseEvent &e) override { downs.push_back(e.getPosition()); }
    void mouseUp(const juce::MouseEvent &) override { ++ups; }
    juce::Colour colour;
    std::vector<juce::Point<int>> downs;
    int ups = 0;
};

juce::Path ellipse(R area)
{
    juce::Path p;
    p.addEllipse(area.toFloat());
    return p;
}

// Every pixel of the area is in exactly one rectangle when the path holds its centre, and in none otherwise.
void expectCoversExactly(const juce::Path &path, R area, const std::vector<R> &rects)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            int hits = 0;
            for (const R &r : rects)
                hits += r.contains(x, y) ? 1 : 0;
            const int wanted = path.contains((float)x + 0.5f, (float)y + 0.5f) ? 1 : 0;
            ASSERT_EQ(hits, wanted) << "pixel " << x << ", " << y;
        }
}

TEST(ClippedToPathShape, ThePathGivesTheRectanglesOfThePixelsItHolds)
{
    juce::Path square;
    square.addRectangle(10.0f, 20.0f, 30.0f, 40.0f);
    juce::Path ring = ellipse({0, 0, 60, 60});
    ring.addEllipse(20.0f, 20.0f, 20.0f, 20.0f);
    ring.setUsingNonZeroWinding(false);
    struct Case {
        const char *what;
        juce::Path path;
        R area;
        size_t atMost;
    } cases[] = {
        {"a rectangle: one rectangle", square, {0, 0, 100, 100}, 1},
        {"a rectangle cut by the area", square, {0, 0, 25, 100}, 1},
        {"a circle: rows merged where they match", ellipse({5, 5, 90, 90}), {0, 0, 100, 100}, 90},
        {"a ring: two runs on its middle rows", ring, {0, 0, 60, 60}, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<R> rects = ClippedToPathComponent::shapeRectanglesForPath(c.path, c.area);
        EXPECT_FALSE(rects.empty());
        EXPECT_LE(rects.size(), c.atMost);
        expectCoversExactly(c.path, c.area, rects);
    }
    EXPECT_EQ(ClippedToPathComponent::shapeRectanglesForPath(square, {}).size(), 0u);
    EXPECT_EQ(ClippedToPathComponent::shapeRectanglesForPath(juce::Path(), {0, 0, 50, 50}).size(), 0u);
    EXPECT_EQ(ClippedToPathComponent::shapeRectanglesForPath(square, {0, 0, 100, 100}).front(), R(10, 20, 30, 40));
}

TEST(ClippedToPathComponentTest, HitsOnlyInsideThePathAndPaintsTheContentThroughIt)
{
    // The GUI library started as the application starts it: started otherwise first in a process, it leaves
    // the windows of later suites unable to show.
    gh::Session session;
    ClippedToPathComponent clipped;
    Swatch content(juce::Colours::blue);
    clipped.setSize(100, 100);
    clipped.setContentComponent(&content);
    clipped.setClippingPath(ellipse({10, 10, 80, 80}));
    EXPECT_EQ(content.getBounds(), R(0, 0, 100, 100)) << "the content fills the component";
    EXPECT_TRUE(clipped.isComponentContentComponentOrHolderComponent(&content));
    EXPECT_FALSE(clipped.isComponentContentComponentOrHolderComponent(&clipped));
    EXPECT_TRUE(clipped.hitTest(50, 50));
    EXPECT_FALSE(clipped.hitTest(12, 12)) << "inside the rectangle, outside the path";
    EXPECT_FALSE(clipped.getContentPeer()->contains({12, 12}, true));
    EXPECT_TRUE(clipped.getContentPeer()->contains({50, 50}, true));
    EXPECT_EQ(clipped.getContentPeer()->getNativeHandle(), nullptr) << "the private peer is no window";
    EXPECT_FALSE(clipped.updateWindowShape()) << "not on the desktop: no window to shape";

    juce::Image img(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(img);
        clipped.paintEntireComponent(g, true);
    }
    gh::saveImage(img, "clipped_to_path_paint");
    EXPECT_EQ(img.getPixelAt(50, 50).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ(img.getPixelAt(3, 3).getAlpha(), 0) << "nothing outside the path";

    clipped.setContentComponent(nullptr);
    EXPECT_EQ(content.getParentComponent(), nullptr) << "the content leaves the holder, not deleted";
}

// A frame showing part of a larger sheet of coloured cells, as a view shows part of its canvas: the sheet
// moves inside the frame when it scrolls, and a frame-fixed mark (optional) stays.
struct Sheet : juce::Component {
    void paint(juce::Graphics &g) override
    {
        for (int y = 0; y < getHeight(); y += 7)
            for (int x = 0; x < getWidth(); x += 9) {
                g.setColour(juce::Colour((juce::uint8)(x * 3), (juce::uint8)(y * 5), (juce::uint8)((x + y) & 255)));
                g.fillRect(x, y, 9, 7);
            }
        g.setColour(juce::Colours::white);
        g.drawEllipse(37.5f, 41.3f, 60.0f, 45.0f, 2.5f);
    }
};
struct Frame : juce::Component {
    Frame()
    {
        addAndMakeVisible(sheet);
        sheet.setBounds(-50, -50, 400, 400);
    }
    Sheet sheet;
};

juce::Image paintOf(ClippedToPathComponent &c)
{
    juce::Image img(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(img);
    c.paintEntireComponent(g, true);
    return img;
}

int largestDifference(const juce::Image &a, const juce::Image &b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            most = std::max({most, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                             std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
        }
    return most;
}

TEST(ClippedToPathComponentTest, TheKeptPaintingFollowsTheContentsRepaintsAndScrolls)
{
    gh::Session session;
    ClippedToPathComponent clipped;
    Frame frame;
    clipped.setSize(120, 120);
    clipped.setContentComponent(&frame);
    clipped.setClippingPath(ellipse({5, 5, 110, 110}));
    // Painted through the path as the content itself paints there (the rim aside).
    juce::Image direct(juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g(direct);
        frame.paintEntireComponent(g, true);
    }
    juce::Image kept = paintOf(clipped);
    gh::saveImage(kept, "clipped_to_path_kept");
    EXPECT_EQ(kept.getPixelAt(60, 60), direct.getPixelAt(60, 60));
    EXPECT_EQ(kept.getPixelAt(20, 60), direct.getPixelAt(20, 60));
    EXPECT_EQ(kept.getPixelAt(2, 2).getAlpha(), 0) << "nothing outside the path";
    const int paints = clipped.getContentPaintCount();
    (void)paintOf(clipped);
    EXPECT_EQ(clipped.getContentPaintCount(), paints) << "painted again though nothing changed";

    // A repaint the content asks for shows at the next paint.
    Swatch patch(juce::Colours::red);
    frame.addAndMakeVisible(patch);
    patch.setBounds(50, 50, 20, 20);
    kept = paintOf(clipped);
    EXPECT_EQ(kept.getPixelAt(60, 60).getARGB(), juce::Colours::red.getARGB());
    frame.removeChildComponent(&patch);
    kept = paintOf(clipped);
    EXPECT_EQ(kept.getPixelAt(60, 60), direct.getPixelAt(60, 60)) << "the patch stayed after it left";

    // Scrolls by whole pixels, with a repaint pending from before and one asked for within: the kept painting
    // moved and mended is the painting made afresh (within a level of anti-aliasing: the renderer's edges of a
    // shape at another offset may round one level apart; cells next to each other differ by 27 at least).
    const juce::Point<int> scrolls[] = {{5, 0}, {0, -7}, {-13, 9}, {31, 40}, {-119, 0}, {200, 3}};
    Swatch mark(juce::Colours::green), late(juce::Colours::blue);
    frame.sheet.addAndMakeVisible(mark);
    frame.sheet.addAndMakeVisible(late);
    juce::uint8 shade = 0;
    for (const auto &d : scrolls) {
        // Before the scroll: a mark on the sheet changes and moves under the frame's centre, not yet painted.
        shade = (juce::uint8)(shade + 60);
        mark.colour = juce::Colour(shade, 200, 40);
        mark.setBounds(55 - frame.sheet.getX(), 55 - frame.sheet.getY(), 10, 10);
        mark.repaint();
        clipped.beginContentScroll();
        frame.sheet.setTopLeftPosition(frame.sheet.getPosition() + d);
        // Within it: another mark changes where the scroll has put it.
        late.colour = juce::Colour(40, shade, 200);
        late.setBounds(20 - frame.sheet.getX(), 70 - frame.sheet.getY(), 12, 6);
        late.repaint();
        clipped.endContentScroll(d.toFloat(), frame.getBounds());
        const juce::Image moved = paintOf(clipped);
        clipped.contentAreaChanged(clipped.getLocalBounds());
        const juce::Image fresh = paintOf(clipped);
        EXPECT_LE(largestDifference(moved, fresh), 2) << "scrolled by " << d.x << ", " << d.y;
    }
    frame.sheet.removeChildComponent(&mark);
    frame.sheet.removeChildComponent(&late);
    // A scroll by part of a pixel paints everything again.
    const int before = clipped.getContentPaintCount();
    clipped.beginContentScroll();
    clipped.endContentScroll({0.5f, 0.0f}, frame.getBounds());
    (void)paintOf(clipped);
    EXPECT_EQ(clipped.getContentPaintCount(), before + 1);
    clipped.setContentComponent(nullptr);
}

class GuiClippedToPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};

gh::Session *GuiClippedToPath::session_ = nullptr;

TEST_F(GuiClippedToPath, OutsideItsPathTheScreenShowsTheWindowBelow)
{
    ASSERT_TRUE(platform_windowshape_available()) << "the X server has no Shape extension";
    const R area(300, 200, 200, 200);
    Swatch below(juce::Colours::red);
    below.setBounds(area.expanded(40));
    below.addToDesktop(0);
    ASSERT_TRUE(gh::showAndWait(below, false));

    Swatch content(juce::Colours::blue);
    ClippedToPathComponent lens;
    lens.setBounds(area);
    lens.setContentComponent(&content);
    lens.setClippingPath(ellipse(lens.getLocalBounds().reduced(5)));
    lens.addToDesktop(0);
    ASSERT_TRUE(gh::showAndWait(lens, false));
    EXPECT_TRUE(lens.updateWindowShape());

    // Inside the path the content (or the rim on the path), outside it the red window below.
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) < 40 && std::abs(a.getGreen() - b.getGreen()) < 40
               && std::abs(a.getBlue() - b.getBlue()) < 40;
    };
    juce::Image shot;
    const bool shown = gh::waitFor([&] {
        shot = gh::grabScreen(area);
        return shot.isValid() && near(shot.getPixelAt(100, 100), juce::Colours::blue)
               && near(shot.getPixelAt(2, 2), juce::Colours::red);
    });
    if (shot.isValid())
        gh::saveImage(shot, "clipped_to_path_screen");
    ASSERT_TRUE(shown) << "see clipped_to_path_screen.png";
    struct Probe {
        int x, y;
        juce::Colour colour;
    } probes[] = {{100, 100, juce::Colours::blue}, {60, 100, juce::Colours::blue}, {2, 2, juce::Colours::red},
                  {197, 2, juce::Colours::red},    {2, 197, juce::Colours::red},  {197, 197, juce::Colours::red},
                  {20, 20, juce::Colours::red}};
    for (const Probe &p : probes)
        EXPECT_TRUE(near(shot.getPixelAt(p.x, p.y), p.colour))
            << p.x << ", " << p.y << " shows " << shot.getPixelAt(p.x, p.y).toDisplayString(false);

    // A click inside the path reaches the content where it was made; one outside goes to the window below.
    gh::click(area.getPosition() + juce::Point<int>(70, 90));
    gh::moveTo({10, 10});
    ASSERT_EQ(content.downs.size(), 1u);
    EXPECT_EQ(content.downs[0], juce::Point<int>(70, 90));
    EXPECT_EQ(content.ups, 1) << "the release reaches the content too";
    gh::click(area.getPosition() + juce::Point<int>(3, 3));
    gh::moveTo({10, 10});
    EXPECT_EQ(content.downs.size(), 1u);
    EXPECT_EQ(below.downs.size(), 1u) << "the click outside the path fell through to the window below";
    lens.setContentComponent(nullptr);
}

} // namespace
} // namespace clipped_to_path_tests
