// Box layers through their C calls on boxes shown in canvas views: the pixel size at each zoom and device
// scale (capped at zoom 4), reuse of a valid image, redraw after invalidation or a zoom change, the box's own
// size for a zero size, invalidation across every view of the patcher, and the refusals of missing pieces.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <memory>

namespace boxlayer_tests {
namespace {

// Opens canvas views on a patcher holding one 100 by 20 box and runs named layers through their
// life: start, draw, end, paint, invalidate, remove. A layer is found by box, view and name
// together, so the same name in two views means two layers. Start gives a context only when the
// image has to be drawn, and end succeeds only after such a start. The JUCE initialiser is shared
// by the whole suite, while patcher, box and views are made afresh for each test.
class BoxLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcher = uitest_patcher_new();
        box = uitestbox_new(patcher, 10, 10, 100, 20, 1, 0);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        // The views were built on this patcher, so they go before it is freed.
        views.clear();
        object_free(patcher);
    }
    object *open(double scale = 1.0)
    {
        // The vector holds pointers, so opening another view does not move the earlier ones, and
        // view objects already handed out stay usable until views is cleared.
        views.push_back(std::make_unique<PatcherCanvasView>(patcher, scale));
        views.back()->getCanvas().setSize(300, 200);
        return views.back()->getViewObject();
    }
    // A missing layer or image counts as 0 pixels, so the comparison fails instead of reading
    // through a null pointer.
    static long pixelWidth(t_boxlayer *l) { return l && l->surface ? jgraphics_image_surface_get_width(l->surface) : 0; }
    static long pixelHeight(t_boxlayer *l) { return l && l->surface ? jgraphics_image_surface_get_height(l->surface) : 0; }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_uitestbox *box = nullptr;
    std::vector<std::unique_ptr<PatcherCanvasView>> views;
};

juce::ScopedJuceInitialiser_GUI *BoxLayerTest::gui_ = nullptr;

TEST_F(BoxLayerTest, PixelSizeFollowsZoomAndScaleUpToZoomFour)
{
    // The expected pixels are size times min(zoom, 4) times scale. Zoom 2 at scale 2 gives 100 * 2
    // * 2 = 400 by 80; zoom 8 at scale 1 is held at 4 and gives 400 by 80 too.
    struct Case {
        double zoom, scale;
        long w, h;
    } cases[] = {{1, 1, 100, 20}, {2, 1, 200, 40}, {2, 2, 400, 80}, {4, 1, 400, 80}, {8, 1, 400, 80},
                 {0.5, 1, 50, 10}, {1, 2, 200, 40}};
    for (const auto &k : cases) {
        // A new view for each case starts without the last case's layer, so the start below has to
        // hand out a context.
        views.clear();
        object *v = open(k.scale);
        ASSERT_TRUE(views.back()->getCanvas().ZoomTo(k.zoom, false, {})) << k.zoom;
        symbol *name = gensym("dial");
        t_jgraphics *g = jbox_start_layer(&box->b, v, name, 100, 20);
        ASSERT_NE(g, nullptr) << k.zoom << " " << k.scale;
        EXPECT_EQ(jbox_end_layer(&box->b, v, name), 0);
        t_boxlayer *l = jbox_get_layer(&box->b, v, name);
        EXPECT_EQ(pixelWidth(l), k.w) << k.zoom << " " << k.scale;
        EXPECT_EQ(pixelHeight(l), k.h) << k.zoom << " " << k.scale;
        // This field holds the capped zoom without the device scale: for zoom 2 at scale 2 it is
        // 2, though the image is 4 times the layer's size.
        EXPECT_EQ(l->effectivezoom, std::min(k.zoom, 4.0));
    }
}

TEST_F(BoxLayerTest, ValidLayerIsReusedUntilInvalidatedOrTheZoomChanges)
{
    object *v = open();
    symbol *name = gensym("face");
    ASSERT_NE(jbox_start_layer(&box->b, v, name, 100, 20), nullptr);
    jbox_end_layer(&box->b, v, name);
    EXPECT_EQ(jbox_start_layer(&box->b, v, name, 100, 20), nullptr);  // valid: only paint it
    EXPECT_EQ(jbox_end_layer(&box->b, v, name), -1);                  // no drawing was started
    // At zoom 2 the image needs 200 by 40 pixels instead of 100 by 20, so the next start must
    // redraw with no invalidation asked for.
    ASSERT_TRUE(views.back()->getCanvas().ZoomTo(2.0, false, {}));
    ASSERT_NE(jbox_start_layer(&box->b, v, name, 100, 20), nullptr);  // the pixel size changed
    jbox_end_layer(&box->b, v, name);
    EXPECT_EQ(jbox_start_layer(&box->b, v, name, 100, 20), nullptr);
    // Size and zoom stay the same here, so the context from the next start can only be due to the
    // invalidation.
    EXPECT_EQ(jbox_invalidate_layer(&box->b, v, name), 0);
    EXPECT_NE(jbox_start_layer(&box->b, v, name, 100, 20), nullptr);
    jbox_end_layer(&box->b, v, name);
}

TEST_F(BoxLayerTest, ZeroSizeMeansTheBoxsOwnSize)
{
    object *v = open();
    symbol *name = gensym("whole");
    ASSERT_NE(jbox_start_layer(&box->b, v, name, 0, 0), nullptr);
    jbox_end_layer(&box->b, v, name);
    t_boxlayer *l = jbox_get_layer(&box->b, v, name);
    // The layer keeps the size worked out from the box, not the zeros passed in.
    EXPECT_EQ(l->width, 100);
    EXPECT_EQ(l->height, 20);
}

TEST_F(BoxLayerTest, InvalidationReachesEveryViewOrEveryLayer)
{
    object *v1 = open(), *v2 = open();
    // From here b alone is a layer name, while &box->b is still the box.
    symbol *a = gensym("a"), *b = gensym("b");
    // Leaves four valid layers, two names in each of two views, so an invalid mark found later
    // comes from the call just before it.
    for (object *v : {v1, v2})
        for (symbol *n : {a, b}) {
            ASSERT_NE(jbox_start_layer(&box->b, v, n, 10, 10), nullptr);
            jbox_end_layer(&box->b, v, n);
        }
    // A null view: layer a in both views, b untouched.
    jbox_invalidate_layer(&box->b, nullptr, a);
    EXPECT_EQ(jbox_get_layer(&box->b, v1, a)->invalid, 1);
    EXPECT_EQ(jbox_get_layer(&box->b, v2, a)->invalid, 1);
    EXPECT_EQ(jbox_get_layer(&box->b, v1, b)->invalid, 0);
    // A null name: every layer of the box in that view only.
    jbox_invalidate_layer(&box->b, v1, nullptr);
    EXPECT_EQ(jbox_get_layer(&box->b, v1, b)->invalid, 1);
    // Layer b in the second view was touched by neither call: the first named only a, the second
    // only the first view.
    EXPECT_EQ(jbox_get_layer(&box->b, v2, b)->invalid, 0);
    // Removal in every view.
    BoxComponent *c2 = views[1]->getNotices().componentOf(&box->b);
    // The count is read first and compared after, so the test proves that exactly one layer went,
    // whatever the component held.
    const long before = c2->getNumLayers();
    EXPECT_EQ(jbox_remove_layer(&box->b, nullptr, b), 0);
    EXPECT_EQ(c2->getNumLayers(), before - 1);
    EXPECT_EQ(c2->getLayer(b, false), nullptr);
}

TEST_F(BoxLayerTest, PaintingDrawsTheImageOnlyWhileTheViewPaints)
{
    object *v = open();
    symbol *name = gensym("spot");
    t_jgraphics *g = jbox_start_layer(&box->b, v, name, 10, 10);
    ASSERT_NE(g, nullptr);
    jgraphics_rectangle(g, 0, 0, 10, 10);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_fill(g);
    jbox_end_layer(&box->b, v, name);
    // The layer has a finished image at this point, so the refusal comes from the view having no
    // current context.
    EXPECT_EQ(jbox_paint_layer(&box->b, v, name, 0, 0), -1);  // the view is not painting
    juce::Image img(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics jg(img);
        // A context made by hand over the image stands in for a real paint pass; jbox_paint_layer
        // reaches it through the view.
        t_jgraphics *ctx = jgraphics_create_internal(&jg, juce::AffineTransform(), 40, 40);
        patcherview_set_jgraphics(v, ctx);
        EXPECT_EQ(jbox_paint_layer(&box->b, v, name, 5, 5), 0);
        // The view lets go of the context before it is destroyed, so it never keeps a pointer to a
        // dead one.
        patcherview_set_jgraphics(v, nullptr);
        jgraphics_destroy(ctx);
    }
    // Painted at 5, 5 with a size of 10, the layer covers pixels 5 to 14 both ways: 10, 10 is
    // inside, while 2, 2 and 20, 20 must stay transparent.
    EXPECT_TRUE(uitest_near(img, 10, 10, juce::Colours::red));
    EXPECT_EQ(img.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_EQ(img.getPixelAt(20, 20).getAlpha(), 0);
}

TEST_F(BoxLayerTest, MissingPiecesAreRefused)
{
    object *v = open();
    symbol *n = gensym("x");
    EXPECT_EQ(jbox_get_layer(nullptr, v, n), nullptr);
    EXPECT_EQ(jbox_get_layer(&box->b, nullptr, n), nullptr);
    EXPECT_EQ(jbox_get_layer(&box->b, v, nullptr), nullptr);
    // Start needs a definite view; a null one means every view only for invalidation and removal.
    EXPECT_EQ(jbox_start_layer(&box->b, nullptr, n, 1, 1), nullptr);
    EXPECT_EQ(jbox_end_layer(&box->b, v, nullptr), -1);
    EXPECT_EQ(jbox_paint_layer(nullptr, v, n, 0, 0), -1);
    EXPECT_EQ(jbox_invalidate_layer(nullptr, v, n), -1);
    // Removal refuses a null name, unlike invalidation, where it stands for all layers of the box.
    EXPECT_EQ(jbox_remove_layer(&box->b, v, nullptr), -1);
    // A box shown in no view has no layers there.
    t_uitestbox *other = uitestbox_new(patcher, 200, 10, 20, 20, 1, 0);
    // The view is told the box is going while the object itself still exists, so the lookup below
    // gets a valid box that this view no longer shows.
    views.back()->getNotices().boxNotify(gensym("free"), &other->b);
    EXPECT_EQ(jbox_get_layer(&other->b, v, n), nullptr);
    // A pixel size of 0 leaves the layer without image and context.
    EXPECT_EQ(jbox_start_layer(&box->b, v, n, 0.001, 10), nullptr);
    // At zoom 1 a width of 0.001 comes to no whole pixel. The layer record is still there to be
    // looked up, but it has no image, so painting it is refused as well.
    EXPECT_EQ(jbox_get_layer(&box->b, v, n)->surface, nullptr);
    EXPECT_EQ(jbox_paint_layer(&box->b, v, n, 0, 0), -1);
}

} // namespace
} // namespace boxlayer_tests
