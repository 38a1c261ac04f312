// The dictionary viewer's picture, painted into an image and read at chosen pixels: rows alternate between
// the stripe colour (even rows) and the background (odd rows) from the left edge across the full width, the
// rest of the component shows the background, texts and a branch's triangle use the text colour, the triangle
// points down when open and right when closed. Each picture is saved beside the tests for a look.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/colours_near.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/dataview/tree/BranchItem.h"
#include "ui/dataview/tree/DictionaryViewComponent.h"
#include "ui/dataview/tree/LeafItem.h"

#include <memory>

namespace DictionaryViewPaint_tests {
namespace {

const juce::Colour kBackground(200, 30, 30);
const juce::Colour kStripe(30, 200, 30);
const juce::Colour kText(20, 20, 230);

DictViewNode leaf(const char *key, long v)
{
    DictViewNode n;
    n.label = key;
    atom a;
    atom_setlong(&a, v);
    n.value.push_back(a);
    return n;
}

class DictionaryViewPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        view = std::make_unique<DictionaryViewComponent>([] { return DictViewColours{kBackground, kStripe, kText}; });
        view->setSize(300, 200);
        // a: 1 / [b] / c: 2 (under b) / d: 3
        DictViewNode root;
        root.branch = true;
        root.children.push_back(leaf("a", 1));
        DictViewNode b;
        b.branch = true;
        b.label = "b";
        b.children.push_back(leaf("c", 2));
        root.children.push_back(b);
        root.children.push_back(leaf("d", 3));
        view->rebuild(root);
    }
    juce::Image picture(const char *name)
    {
        // The tree lays its rows out on the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        juce::Image img(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        {
            juce::Graphics g(img);
            view->paintEntireComponent(g, true);
        }
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(name) + ".png");
        juce::File temp = out.getSiblingFile(out.getFileName() + ".part");
        temp.deleteFile();
        {
            juce::FileOutputStream stream(temp);
            juce::PNGImageFormat png;
            if (stream.openedOk())
                png.writeImageToStream(img, stream);
        }
        temp.moveFileTo(out);
        return img;
    }
    /* Whether some pixel of the area is near the colour. */
    static bool anyNear(const juce::Image &img, juce::Rectangle<int> area, juce::Colour c, int tolerance)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (colours_near(img.getPixelAt(x, y), c, tolerance))
                    return true;
        return false;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::unique_ptr<DictionaryViewComponent> view;
};

juce::ScopedJuceInitialiser_GUI *DictionaryViewPaint::gui_ = nullptr;

TEST_F(DictionaryViewPaint, RowsAlternateStripeAndBackgroundAcrossTheWholeWidth)
{
    ASSERT_EQ(view->getTree().getNumRowsInTree(), 4);
    const juce::Image img = picture("dictionaryview_rows");
    struct Probe {
        int row;
        juce::Colour expected;
    } probes[] = {{0, kStripe}, {1, kBackground}, {2, kStripe}, {3, kBackground}};
    for (const auto &p : probes) {
        SCOPED_TRACE(p.row);
        const int y = p.row * DictionaryViewComponent::rowHeight + 2;
        // The left edge (under the rows' own offset) and the far right.
        EXPECT_TRUE(colours_near(img.getPixelAt(0, y), p.expected, 3));
        EXPECT_TRUE(colours_near(img.getPixelAt(295, y), p.expected, 3));
    }
    // Below the rows, the component's own background.
    EXPECT_TRUE(colours_near(img.getPixelAt(150, 150), kBackground, 3));
    // Keys and values in the text colour: "a: 1" from x = 5 on the first row, "c: 2" further in on the third.
    EXPECT_TRUE(anyNear(img, {5, 2, 30, 16}, kText, 40));
    EXPECT_FALSE(anyNear(img, {0, 2, 5, 16}, kText, 40));
    EXPECT_TRUE(anyNear(img, {29, 42, 30, 16}, kText, 40));
    EXPECT_FALSE(anyNear(img, {0, 42, 28, 16}, kText, 40));
    // The branch's label from x = 30, right of its triangle.
    EXPECT_TRUE(anyNear(img, {30, 22, 20, 16}, kText, 40));
    EXPECT_FALSE(anyNear(img, {20, 22, 10, 16}, kText, 40));
}

TEST_F(DictionaryViewPaint, ABranchTrianglePointsDownOpenAndRightClosed)
{
    const int top = DictionaryViewComponent::rowHeight;  // the branch is row 1
    {
        const juce::Image img = picture("dictionaryview_open");
        // Open: (9, 6), (13.5, 14), (18, 6) in the row: filled near the top middle, empty at the tip's sides.
        EXPECT_TRUE(colours_near(img.getPixelAt(13, top + 8), kText, 40));
        EXPECT_TRUE(colours_near(img.getPixelAt(10, top + 13), kBackground, 40));
    }
    auto *b = view->getRootItem().getSubItem(1);
    ASSERT_NE(b, nullptr);
    b->setOpen(false);
    ASSERT_EQ(view->getTree().getNumRowsInTree(), 3);
    {
        const juce::Image img = picture("dictionaryview_closed");
        // Closed: (10, 5.5), (17, 10), (10, 14.5): filled left of centre, empty where the open one was.
        EXPECT_TRUE(colours_near(img.getPixelAt(12, top + 10), kText, 40));
        EXPECT_TRUE(colours_near(img.getPixelAt(17, top + 6), kBackground, 40));
        // The row after the closed branch is the next even row.
        EXPECT_TRUE(colours_near(img.getPixelAt(295, 2 * DictionaryViewComponent::rowHeight + 2), kStripe, 3));
    }
}

} // namespace
} // namespace DictionaryViewPaint_tests
