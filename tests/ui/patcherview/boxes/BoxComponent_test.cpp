// The box component over real boxes of a patcher shown in a canvas view off the desktop: its geometry at
// several zooms, and its picture checked at chosen pixels: the object's paint clipped to the box, the border,
// connected and unconnected inlets in the three view states, the presentation frame and the selection
// outline; the frame and background layers kept while nothing they show changes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <memory>

namespace BoxComponent_tests {
namespace {

// Tests add their boxes to the patcher first and then call show(), which builds the view that
// comp() looks in. JUCE is initialised once for the whole suite, while the patcher and the view
// are new for each test.
class BoxComponentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The fade time is a static shared by every canvas in the process, so the old value is
        // kept here for TearDown to put back. Otherwise a zero would leak into tests that run
        // later.
        savedFadeTime = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The view was built on the patcher and goes first, so its components are gone before the
        // boxes they refer to are freed.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    void show(double scale = 1.0)
    {
        view = std::make_unique<PatcherCanvasView>(patcher, scale);
        view->getCanvas().setSize(400, 300);
    }
    // Needs show() to have run. The component belongs to the view, so the pointer must not be used
    // after the view is reset.
    BoxComponent *comp(t_uitestbox *b) const { return view->getNotices().componentOf(&b->b); }
    // The component's whole picture, children and overlays included.
    static juce::Image picture(BoxComponent *c)
    {
        // The image starts fully transparent, so alpha 0 at a pixel means nothing was painted
        // there. It covers the margin too: at zoom 1, pixel (x, y) of the box is found at (7 + x,
        // 7 + y).
        juce::Image img(juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
        juce::Graphics g(img);
        // Paints the component itself rather than copying its cached image, so every call runs the
        // drawing code again. The true ignores the component's own alpha level.
        c->paintEntireComponent(g, true);
        return img;
    }
    static juce::Colour named(const char *name)
    {
        t_jrgba on, off;
        // Fills both colours; the tests compare with the first one only.
        BoxComponent::interfaceColour(name, on, off);
        return juce_color_from_jrgba(on);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    int savedFadeTime = 0;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::ScopedJuceInitialiser_GUI *BoxComponentTest::gui_ = nullptr;

TEST_F(BoxComponentTest, MarginAndBoundsFollowTheZoom)
{
    t_uitestbox *b = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1);
    ASSERT_NE(b, nullptr);
    show();
    BoxComponent *c = comp(b);
    ASSERT_NE(c, nullptr);
    struct Case {
        double zoom;
        int margin;
    } cases[] = {{1.0, 7}, {1.5, 11}, {2.0, 14}, {0.5, 4}};
    for (const auto &k : cases) {
        // The margin is 7 canvas units times the zoom, rounded to a whole pixel with halves going
        // up: 7 * 1.5 = 10.5 gives 11, and 7 * 0.5 = 3.5 gives 4.
        ASSERT_TRUE(view->getCanvas().ZoomTo(k.zoom, false, {}));
        EXPECT_EQ(c->getMarginForScreen(), k.margin) << k.zoom;
        double x, y, w, h;
        c->getBoundsCanvasRelative(x, y, w, h);
        // Canvas units do not change with the zoom: the box at (30, 40), 60 by 20, grows by 7 on
        // each side, to (23, 33) and 74 by 34.
        EXPECT_EQ(juce::Rectangle<double>(x, y, w, h), juce::Rectangle<double>(23, 33, 74, 34)) << k.zoom;
        // One pixel of slack for rounding: at zoom 1.5 the exact width is 111, while 90 for the
        // box plus two margins of 11 would make 112.
        EXPECT_NEAR(c->getWidth(), 74 * k.zoom, 1.0) << k.zoom;
    }
    EXPECT_TRUE(c->getProperties()[BoxComponent::PROP_BOXCOMPONENT]);
    EXPECT_EQ(c->getBoxObject(), (void *)&b->b);
}

TEST_F(BoxComponentTest, BufferedToAnImageOnlyUpToZoomFour)
{
    t_uitestbox *b = uitestbox_new(patcher, 10, 10, 40, 20, 1, 0);
    show();
    BoxComponent *c = comp(b);
    // The limit is inclusive: 4.0 still has a cached image, 5.0 has none.
    ASSERT_TRUE(view->getCanvas().ZoomTo(4.0, false, {}));
    c->resized();
    EXPECT_NE(c->getCachedComponentImage(), nullptr);
    ASSERT_TRUE(view->getCanvas().ZoomTo(5.0, false, {}));
    c->resized();
    EXPECT_EQ(c->getCachedComponentImage(), nullptr);
}

TEST_F(BoxComponentTest, ObjectPaintIsClippedToTheBoxAndTheBorderIsDrawn)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 1, 0);
    b->paintcolour = t_jrgba{1, 0, 0, 1};
    show();
    BoxComponent *c = comp(b);
    auto img = picture(c);
    EXPECT_GT(b->paints, 0);
    // The object's paint was handed this view, not merely some view.
    EXPECT_EQ(b->lastview, view->getViewObject());
    // Inside: the object's red. Three pixels outside the box: nothing (the paint reached 20 beyond).
    EXPECT_TRUE(uitest_near(img, 7 + 30, 7 + 15, juce::Colours::red));
    // Row 3 lies in the top margin, which takes rows 0 to 6. The object painted red there as well,
    // so an alpha of exactly 0 shows that the clip works.
    EXPECT_EQ(img.getPixelAt(7 + 30, 3).getAlpha(), 0);
    EXPECT_EQ(img.getPixelAt(2, 7 + 15).getAlpha(), 0);
    // The border (1 pixel, the patcher's grey) on the box's left edge.
    EXPECT_TRUE(uitest_near(img, 7, 7 + 15, juce::Colour(146, 146, 146)));
    img.convertedToFormat(juce::Image::ARGB);
    juce::PNGImageFormat png;
    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("boxcomponent_paint.png");
    // A JUCE file output stream appends to an existing file, so an old picture has to go first.
    // The file is only for looking at: if it can't be opened, the test does not fail.
    out.deleteFile();
    if (auto stream = out.createOutputStream())
        png.writeImageToStream(img, *stream);
}

TEST_F(BoxComponentTest, InletsAndOutletsInTheThreeViewStates)
{
    t_uitestbox *src = uitestbox_new(patcher, 20, 120, 60, 30, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 2, 1);
    // Connects inlet 0 of b only. Its inlet 1 and its outlet stay unconnected, which gives the
    // loop both kinds to check.
    ASSERT_NE(uitest_connect(patcher, &src->b, 0, &b->b, 0), nullptr);
    show();
    BoxComponent *c = comp(b);
    t_rect in0, in1, out0;
    // The last argument picks the side, 0 for inlets and 1 for outlets. The zones come back
    // relative to the box, so the points below add the margin of 7.
    ASSERT_EQ(jbox_ioplacement(&b->b, nullptr, 0, &in0, nullptr, 0), 0);
    ASSERT_EQ(jbox_ioplacement(&b->b, nullptr, 1, &in1, nullptr, 0), 0);
    ASSERT_EQ(jbox_ioplacement(&b->b, nullptr, 0, &out0, nullptr, 1), 0);
    // Points inside the half discs: below the centre of an inlet's zone, above the centre of an outlet's.
    auto inletPoint = [](const t_rect &z) { return juce::Point<int>(7 + (int)(z.x + 3.5), 7 + (int)(z.y + 5.5)); };
    // A zone at (10, 24) gives (7 + 13, 7 + 26) = (20, 33), as the cast drops the half.
    auto outletPoint = [](const t_rect &z) { return juce::Point<int>(7 + (int)(z.x + 3.5), 7 + (int)(z.y + 2)); };
    const juce::Colour hot = named("patcher_hot_inlet");
    const juce::Colour inner = named("toolbar_background_active");

    struct Case {
        const char *what;
        bool locked, presentation;
        bool connectedDrawn, unconnectedDrawn;
    } cases[] = {
        {"unlocked", false, false, true, true},
        {"locked", true, false, false, false},
        {"presentation", false, true, false, false},
    };
    for (const auto &k : cases) {
        view->setLocked(k.locked);
        view->setPresentation(k.presentation);
        if (k.presentation)
            continue;  // the box is not in the presentation: it is not shown at all
        // Drops the kept frame, so the picture is drawn for the state just set.
        c->invalidateFrame();
        auto img = picture(c);
        auto p = inletPoint(in0);
        // The connected inlet: a ring of the hot colour around the inner colour.
        const bool ring = uitest_near(img, p.x, p.y + 1, hot, 40) || uitest_near(img, p.x, p.y, hot, 40) ||
                          uitest_near(img, p.x, p.y - 1, inner, 40);
        // One match among the three neighbouring rows is enough, which leaves room for smoothed
        // edges of the ring.
        EXPECT_EQ(ring, k.connectedDrawn) << k.what;
        auto q = inletPoint(in1);
        // No paint colour is set on this box, so a mostly opaque pixel here can only come from the
        // inlet itself.
        EXPECT_EQ(img.getPixelAt(q.x, q.y).getAlpha() > 128, k.unconnectedDrawn) << k.what;
        auto o = outletPoint(out0);
        EXPECT_EQ(img.getPixelAt(o.x, o.y).getAlpha() > 128, k.unconnectedDrawn) << k.what;
    }
    // A hilited inlet shows even locked.
    view->setPresentation(false);
    // The loop ends unlocked and in presentation, so both states are set again before the hilite
    // is tested.
    view->setLocked(true);
    c->setHilitedInletOutlet(1, false);
    auto img = picture(c);
    auto q = inletPoint(in1);
    EXPECT_GT(img.getPixelAt(q.x, q.y).getAlpha(), 128);
    // An index of -1 takes the hilite away, and the locked box hides the inlet again.
    c->setHilitedInletOutlet(-1, false);
    img = picture(c);
    EXPECT_LT(img.getPixelAt(q.x, q.y).getAlpha(), 128);
}

// The inlet and outlet shapes a box keeps between paints follow it: after each change its picture is the one a
// view that never painted it draws.
TEST_F(BoxComponentTest, KeptInletAndOutletShapesFollowTheBox)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 3, 2);
    show();
    BoxComponent *c = comp(b);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char *what;
        double width;
        int hilitedInlet;
    } cases[] = {
        {"wider", 120, -1},
        {"an inlet hilited", 120, 1},
        {"narrower, hilite gone", 45, -1},
    };
    for (const auto &k : cases) {
        (void)picture(c);   // the shapes as they were are kept
        // Only the width changes; position and height stay, so a difference comes from how the
        // inlets and outlets are spread.
        t_rect r = {20, 20, k.width, 30};
        ASSERT_EQ(jbox_set_patching_rect(&b->b, &r), 0) << k.what;
        view->getNotices().componentOf(&b->b)->setHilitedInletOutlet(k.hilitedInlet, false);
        const juce::Image kept = picture(c);
        // A second view on the same patcher has new components with nothing kept from earlier
        // paints. It lives for one pass of the loop, so the next case gets another.
        PatcherCanvasView fresh(patcher, 1.0);
        fresh.getCanvas().setSize(400, 300);
        BoxComponent *f = fresh.getNotices().componentOf(&b->b);
        ASSERT_NE(f, nullptr) << k.what;
        // The hilite is set on a component, so the new one has to be given it too before the
        // pictures can match.
        f->setHilitedInletOutlet(k.hilitedInlet, false);
        const juce::Image first = picture(f);
        // Checked before the pixels, as the loops run over the size of the first picture only.
        ASSERT_EQ(kept.getBounds(), first.getBounds()) << k.what;
        int differ = 0;
        for (int y = 0; y < kept.getHeight(); y++)
            for (int x = 0; x < kept.getWidth(); x++)
                differ += kept.getPixelAt(x, y) != first.getPixelAt(x, y);
        // No tolerance: both pictures come from the same drawing code, so a single differing pixel
        // means a stale shape.
        EXPECT_EQ(differ, 0) << k.what;
    }
}

TEST_F(BoxComponentTest, PresentationFrameHidesWhenSelected)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 1, 0);
    jbox_setpresentation(&b->b, 1);
    show();
    BoxComponent *c = comp(b);
    const juce::Colour frame = named("presentation_frame");
    auto img = picture(c);
    EXPECT_TRUE(uitest_near(img, 7 - 2, 7 + 15, frame, 60)) << img.getPixelAt(5, 22).toString();
    EXPECT_GT(img.getPixelAt(7 - 2, 7 + 15).getAlpha(), 100);
    // The selection set and the component are told separately: first the canvas selects the box,
    // then the component hears of its new status.
    view->getCanvas().getSelectedBoxes().selectOnly(c);
    c->selectionStatusChanged(true);
    img = picture(c);
    EXPECT_FALSE(uitest_near(img, 7 - 2, 7 + 15, frame, 60));
    // The selection outline lies just outside the box instead.
    EXPECT_GT(img.getPixelAt(7 - 1, 7 + 15).getAlpha(), 100);
}

TEST_F(BoxComponentTest, FrameAndBackgroundLayersAreRedrawnOnlyWhenTheyChange)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 1, 1, JBOX_DRAWBACKGROUND);
    patcher->p_boxfillcolor = t_jrgba{0, 0, 1, 1};
    show();
    BoxComponent *c = comp(b);
    // The first picture fills both layers, so the counts taken after it are the base for the later
    // comparisons.
    picture(c);
    const int frames = c->getFrameDraws(), backgrounds = c->getBackgroundDraws();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(backgrounds, 1);
    auto img = picture(c);
    EXPECT_EQ(c->getFrameDraws(), frames);
    EXPECT_EQ(c->getBackgroundDraws(), backgrounds);
    EXPECT_TRUE(uitest_near(img, 7 + 30, 7 + 15, juce::Colours::blue));
    // A new fill colour redraws the background; a new border colour the frame.
    patcher->p_boxfillcolor = t_jrgba{0, 1, 0, 1};
    // The colour was written straight into the patcher and no notice was sent, so the component
    // has to find the change itself while painting.
    img = picture(c);
    EXPECT_EQ(c->getBackgroundDraws(), backgrounds + 1);
    EXPECT_TRUE(uitest_near(img, 7 + 30, 7 + 15, juce::Colour(0, 255, 0)));
    patcher->p_bordercolor = t_jrgba{1, 0, 0, 1};
    img = picture(c);
    EXPECT_EQ(c->getFrameDraws(), frames + 1);
    EXPECT_TRUE(uitest_near(img, 7, 7 + 15, juce::Colours::red));
    // Redrawing a layer replaces it: after three draws of a layer's contents in places, there are
    // still just the frame and the background.
    EXPECT_EQ(c->getNumLayers(), 2);
}

TEST_F(BoxComponentTest, ABoxWithoutBorderDrawsItsFrameWithoutALayer)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 1, 1, JBOX_NODRAWBOX);
    show();
    BoxComponent *c = comp(b);
    picture(c);
    picture(c);
    EXPECT_EQ(c->getLayer(gensym("#framelayer"), false), nullptr);
    // Two pictures draw the frame twice, where the box with a border in the test above drew it
    // once for its first two.
    EXPECT_EQ(c->getFrameDraws(), 2);
}

TEST_F(BoxComponentTest, ProgressBarLivesBetweenStartAndStop)
{
    t_uitestbox *b = uitestbox_new(patcher, 20, 20, 60, 30, 1, 0);
    show();
    BoxComponent *c = comp(b);
    double value = 0.5;
    // The value is passed by address, so it must outlive the progress bar; stopProgress() runs
    // before it leaves scope.
    c->startProgress(&value);
    ASSERT_NE(c->getProgressBar(), nullptr);
    // The bar covers the box without its margin: 74 by 44 reduced by 7 on each side is 60 by 30 at
    // (7, 7).
    EXPECT_EQ(c->getProgressBar()->getBounds(), c->getLocalBounds().reduced(c->getMarginForScreen()));
    c->stopProgress();
    EXPECT_EQ(c->getProgressBar(), nullptr);
}

// A text notice of the patcher, and whether a box showing a text repaints for it.
struct TextNotice {
    const char *name;
    bool repaints;
};
// The first five notices concern how the text looks and must repaint; the others must leave the
// kept image alone.
const TextNotice kTextNotices[] = {
    {"textchanged", true}, {"textcolor", true},   {"wordwrap", true},    {"useellipsis", true},
    {"textmargins", true}, {"readonly", false},   {"autoscroll", false}, {"wantsreturn", false},
    {"wantstab", false},   {"editonclick", false}, {"showcaption", false}, {"hidecaption", false},
};

TEST_F(BoxComponentTest, TextNoticesRepaintOnlyTheBoxThatShowsText)
{
    t_uitestbox *text = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1, JBOX_TEXTFIELD);
    t_uitestbox *plain = uitestbox_new(patcher, 100, 10, 40, 20, 1, 1);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(jbox_get_textfield(&text->b), nullptr);
    ASSERT_EQ(jbox_get_textfield(&plain->b), nullptr);
    text->paintcolour = plain->paintcolour = t_jrgba{0.2, 0.4, 0.9, 1.0};
    show();
    PatcherComponent &canvas = view->getCanvas();
    juce::Image img(juce::Image::ARGB, 400, 300, true);
    auto paintAll = [&] {
        juce::Graphics g(img);
        // Painted from the canvas, unlike picture(), so the boxes go through their cached images
        // and a paint count rises only after a repaint was asked for.
        canvas.paintEntireComponent(g, false);
    };
    // Fills the cached images first; otherwise the first notice would be charged with the initial
    // paint.
    paintAll();
    EXPECT_TRUE(comp(text)->hasTextField());
    EXPECT_FALSE(comp(plain)->hasTextField());
    for (const auto &n : kTextNotices) {
        const long textBefore = text->paints, plainBefore = plain->paints;
        // The new look shows only once the box is painted again, never from the kept image.
        text->paintcolour = plain->paintcolour = n.repaints ? t_jrgba{0.9, 0.2, 0.1, 1.0} : t_jrgba{0.2, 0.4, 0.9, 1.0};
        view->getNotices().boxNotify(gensym(n.name), &text->b);
        view->getNotices().boxNotify(gensym(n.name), &plain->b);
        paintAll();
        EXPECT_EQ(text->paints - textBefore, n.repaints ? 1 : 0) << n.name;
        // The box without a text field ignores even the notices that repaint the other one.
        EXPECT_EQ(plain->paints, plainBefore) << n.name;
        const juce::Colour shown = n.repaints ? juce::Colour(0xffe6331a) : juce::Colour(0xff3366e6);
        // The centre of the text box: 10 + 40 / 2 = 30 across and 10 + 20 / 2 = 20 down.
        EXPECT_TRUE(uitest_near(img, 30, 20, shown)) << n.name;
        text->paintcolour = plain->paintcolour = t_jrgba{0.2, 0.4, 0.9, 1.0};
        // Puts both boxes back to blue in their cached images too. Without it, a notice that must
        // not repaint would still show the colour of the row before.
        view->getNotices().boxNotify(gensym("redraw"), &text->b);
        view->getNotices().boxNotify(gensym("redraw"), &plain->b);
        paintAll();
    }
}

} // namespace
} // namespace BoxComponent_tests
