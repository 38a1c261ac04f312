// The kept picture of a box component: the painted bounds found in an image, and a canvas painted through
// the kept pictures showing what lies in a box's margin (the selection outline) only while it is drawn, the
// picture kept while nothing changes, and a part repainted after a partial repaint.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/colour/jrgba.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/BoxImageCache.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <memory>
#include <vector>

namespace BoxImageCache_tests {
namespace {

TEST(BoxImageCacheBounds, HoldEveryPixelWithAlphaWithinTheSearchedArea)
{
    struct Case {
        const char *what;
        std::vector<juce::Point<int>> pixels;
        juce::Rectangle<int> area, expected;
    } cases[] = {
        {"empty", {}, {0, 0, 20, 10}, {}},
        {"one pixel", {{3, 4}}, {0, 0, 20, 10}, {3, 4, 1, 1}},
        {"corners", {{0, 0}, {19, 9}}, {0, 0, 20, 10}, {0, 0, 20, 10}},
        {"two apart", {{2, 7}, {15, 1}}, {0, 0, 20, 10}, {2, 1, 14, 7}},
        {"outside the area", {{1, 1}, {12, 5}}, {5, 0, 15, 10}, {12, 5, 1, 1}},
        {"area beyond the image", {{19, 9}}, {10, 5, 40, 40}, {19, 9, 1, 1}},
    };
    for (const auto &k : cases) {
        juce::Image img(juce::Image::ARGB, 20, 10, true);
        for (auto p : k.pixels)
            img.setPixelAt(p.x, p.y, juce::Colour(0x01000000));  // the faintest alpha counts
        EXPECT_EQ(BoxImageCache::paintedBoundsOf(img, k.area), k.expected) << k.what;
    }
    juce::Image opaque(juce::Image::RGB, 20, 10, true);
    EXPECT_EQ(BoxImageCache::paintedBoundsOf(opaque, {2, 2, 5, 5}), juce::Rectangle<int>(2, 2, 5, 5));
}

class BoxImageCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFadeTime = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        box = uitestbox_new(patcher, 40, 40, 60, 30, 1, 1, JBOX_NODRAWBOX);
        box->paintcolour = t_jrgba{0.2, 0.4, 0.9, 1.0};
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(300, 200);
        c = view->getNotices().componentOf(&box->b);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    // The canvas painted as a window paints it: every box through its kept picture.
    juce::Image paintCanvas()
    {
        juce::Image img(juce::Image::ARGB, 300, 200, true);
        juce::Graphics g(img);
        view->getCanvas().paintEntireComponent(g, false);
        return img;
    }
    BoxImageCache *cache() const { return dynamic_cast<BoxImageCache *>(c->getCachedComponentImage()); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_uitestbox *box = nullptr;
    BoxComponent *c = nullptr;
    int savedFadeTime = 0;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::ScopedJuceInitialiser_GUI *BoxImageCacheTest::gui_ = nullptr;

TEST_F(BoxImageCacheTest, TheMarginShowsTheOutlineOnlyWhileItIsDrawn)
{
    ASSERT_NE(c, nullptr);
    ASSERT_NE(cache(), nullptr);
    const juce::Colour fill(0xff3366e6);
    auto img = paintCanvas();
    EXPECT_TRUE(uitest_near(img, 70, 55, fill));
    // Unselected: nothing left of the box's left edge, and the painted part stays inside the box's columns.
    EXPECT_LT(img.getPixelAt(38, 55).getAlpha(), 16);
    const auto unselected = cache()->getPaintedBounds();
    EXPECT_GE(unselected.getX(), c->getMarginForScreen());
    view->getCanvas().getSelectedBoxes().selectOnly(c);
    c->selectionStatusChanged(true);
    img = paintCanvas();
    EXPECT_GT(img.getPixelAt(39, 55).getAlpha(), 100) << "the outline outside the box is copied too";
    EXPECT_LT(cache()->getPaintedBounds().getX(), unselected.getX());
    view->getCanvas().getSelectedBoxes().deselectAll();
    c->selectionStatusChanged(false);
    img = paintCanvas();
    EXPECT_LT(img.getPixelAt(39, 55).getAlpha(), 16);
    EXPECT_EQ(cache()->getPaintedBounds(), unselected);
}

TEST_F(BoxImageCacheTest, KeptUntilARepaintAndThenRedrawnWhereAsked)
{
    view->getCanvas().getSelectedBoxes().selectOnly(c);
    c->selectionStatusChanged(true);
    paintCanvas();
    const int redraws = cache()->getRedraws();
    const long paints = box->paints;
    paintCanvas();
    EXPECT_EQ(cache()->getRedraws(), redraws);
    EXPECT_EQ(box->paints, paints);
    // A repaint of the box rectangle alone: the new colour shows there, the rest of the picture is kept.
    box->paintcolour = t_jrgba{0.9, 0.2, 0.1, 1.0};
    c->repaintCanvasInset(0);
    auto img = paintCanvas();
    EXPECT_EQ(cache()->getRedraws(), redraws + 1);
    EXPECT_TRUE(uitest_near(img, 70, 55, juce::Colour(0xffe6331a)));
    EXPECT_TRUE(uitest_near(img, 97, 55, juce::Colour(0xffe6331a)));
    // The outline outside the box, not repainted, is still copied from the kept picture.
    EXPECT_GT(img.getPixelAt(39, 55).getAlpha(), 100);
}

TEST_F(BoxImageCacheTest, ABoxChangedAtEveryPaintIsPaintedDirectlyUntilAPaintFindsItUnchanged)
{
    // Many paints in a row, each after the box changed colour: every one shows the new colour, and past the
    // first few no picture is kept.
    const juce::Colour colours[] = {juce::Colour(0xff3366e6), juce::Colour(0xffe6331a)};
    for (int i = 0; i < 40; i++) {
        SCOPED_TRACE(i);
        const juce::Colour want = colours[i % 2];
        box->paintcolour = t_jrgba{want.getFloatRed(), want.getFloatGreen(), want.getFloatBlue(), 1.0};
        c->repaint();
        const long paints = box->paints;
        auto img = paintCanvas();
        EXPECT_EQ(box->paints, paints + 1);
        EXPECT_TRUE(uitest_near(img, 70, 55, want));
    }
    EXPECT_TRUE(cache()->getPaintedBounds().isEmpty()) << "painted directly, no picture kept";
    const int redraws = cache()->getRedraws();
    // A paint with no change since the last: the picture is made again, and the next such paint copies it.
    const long paints = box->paints;
    auto img = paintCanvas();
    EXPECT_TRUE(uitest_near(img, 70, 55, colours[1]));
    EXPECT_EQ(cache()->getRedraws(), redraws + 1);
    EXPECT_FALSE(cache()->getPaintedBounds().isEmpty());
    img = paintCanvas();
    EXPECT_TRUE(uitest_near(img, 70, 55, colours[1]));
    EXPECT_EQ(box->paints, paints + 1) << "the second unchanged paint copies the picture";
    EXPECT_EQ(cache()->getRedraws(), redraws + 1);
}

TEST_F(BoxImageCacheTest, BufferingFollowsTheBoxAndTheZoom)
{
    EXPECT_NE(cache(), nullptr);
    box->b.b_useimagebuffer = 0;
    view->getNotices().boxNotify(gensym("useimagebuffer"), &box->b);
    EXPECT_EQ(c->getCachedComponentImage(), nullptr);
    const juce::Colour fill(0xff3366e6);
    EXPECT_TRUE(uitest_near(paintCanvas(), 70, 55, fill)) << "painted straight";
    box->b.b_useimagebuffer = 1;
    view->getNotices().boxNotify(gensym("useimagebuffer"), &box->b);
    EXPECT_NE(cache(), nullptr);
    ASSERT_TRUE(view->getCanvas().ZoomTo(5.0, false, {}));
    EXPECT_EQ(c->getCachedComponentImage(), nullptr);
    ASSERT_TRUE(view->getCanvas().ZoomTo(1.0, false, {}));
    EXPECT_NE(cache(), nullptr);
}

} // namespace
} // namespace BoxImageCache_tests
