// Filling, stroking, clipping and the fast operations: what clears the path, stroke widths and dashes under
// the user and base transforms, cap and join values outside the named ones, clip truncation, and the fast
// operations' rounding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "graphics/drawing/jdraw.h"
#include "graphics/drawing/jfillkept.h"
#include "graphics/paths/jpath.h"
#include "graphics/gfx_testing.h"
#include "postcapture.h"

namespace {

// Pairs an image surface with a graphics context that draws on it. The surface is declared first
// because members are initialised in declaration order and the context is created from it.
struct Canvas {
    t_jsurface *s;
    t_jgraphics *g;
    Canvas(int w, int h, double zoom = 1)
        : s(jgraphics_image_surface_create(0, w, h)), g(zoom == 1 ? jgraphics_create(s) : jgraphics_create_zoomed(s, zoom))
    {
        // Opaque black is the starting source, so a test that looks at coverage alone can read the
        // alpha channel without choosing a colour.
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    }
    ~Canvas()
    {
        // The context goes before the surface it draws on, the reverse of the order in which they
        // were made.
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
    // The opaque-enough run lengths along a row, alternating covered and not, starting covered at from.
    int covered_span(int y, int from) const
    {
        // Measures one run: it stops at the first pixel with alpha 127 or less, or at the right
        // edge, and gives 0 when the pixel at from is itself uncovered.
        int n = 0;
        while (from + n < jgraphics_image_surface_get_width(s) && gfxtest::alpha(s, from + n, y) > 127)
            n++;
        return n;
    }
    int covered_column(int x) const
    {
        // Counts covered pixels over the whole height, whether or not they touch. For a single
        // horizontal line this is its thickness in device pixels.
        int n = 0;
        for (int y = 0; y < jgraphics_image_surface_get_height(s); y++)
            n += gfxtest::alpha(s, x, y) > 127;
        return n;
    }
};

TEST(JDraw, FillClearsThePathAndPreserveKeepsIt)
{
    for (bool preserve : {false, true}) {
        Canvas c(40, 40);
        jgraphics_set_source_rgba(c.g, 0, 0, 0, 0);   // the fill leaves no mark: only the stroke shows
        jgraphics_rectangle(c.g, 10, 10, 20, 20);
        preserve ? jgraphics_fill_preserve(c.g) : jgraphics_fill(c.g);
        jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
        jgraphics_set_line_width(c.g, 2);
        jgraphics_stroke(c.g);
        // A stroke 2 wide along x = 10 covers 9 to 11, so pixel 10 is marked exactly when the
        // rectangle outlived the fill. The stroke then empties the path in both rounds.
        EXPECT_EQ(gfxtest::alpha(c.s, 10, 20) > 127, preserve) << preserve;
        EXPECT_TRUE(c.g->path.isEmpty());
    }
}

TEST(JDraw, SourceColoursAreLimitedAndRoundedAsColourAttributesAre)
{
    // Not-a-number counts as 0, and values beyond 0..1 are pulled to the nearer end: (nan, 2, -1)
    // becomes pure green, and a nan alpha makes the fill invisible. The last case lies 1e-8 short
    // of 127.5 yet must give 0x80 (128); rounding the unshortened double would give 127.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double r, g, b, a;
        juce::Colour want;
    } cases[] = {
        {nan, 2, -1, 1, juce::Colour(0xff00ff00)},
        {0.5, 1e300, -1e300, nan, juce::Colour(0x00000000)},
        {(127.5 - 1e-8) / 255.0, 0, 0, 1, juce::Colour(0xff800000)},
    };
    for (const Case &k : cases) {
        Canvas c(8, 8);
        jgraphics_set_source_rgba(c.g, k.r, k.g, k.b, k.a);
        jgraphics_rectangle(c.g, 0, 0, 8, 8);
        jgraphics_fill(c.g);
        EXPECT_TRUE(gfxtest::near(c.s, 4, 4, k.want, 0)) << k.want.toDisplayString(true);
    }
}

TEST(JDraw, StrokeWidthFollowsUserAndBaseTransforms)
{
    struct Case {
        const char *what;
        double zoom, userscale, width;
        int want;
    } cases[] = {
        {"plain", 1, 1, 1, 1},
        {"user scale 2", 1, 2, 1, 2},
        {"zoom 2", 2, 1, 1, 2},
        {"width 4, zoom 2", 2, 1, 4, 8},
    };
    for (const Case &k : cases) {
        Canvas c(60, 60, k.zoom);
        jgraphics_scale(c.g, k.userscale, k.userscale);
        jgraphics_set_line_width(c.g, k.width);
        // Puts the line where its edges fall on whole device pixels, so that no half-covered row
        // blurs the count. An odd thickness needs a centre on a half pixel: width 1 at y = 10.5
        // covers row 10 alone. An even one needs a whole pixel: width 4 at zoom 2 has its centre
        // at device 20 and covers rows 16 to 23, which makes 8.
        const double y = 10.0 / k.userscale + (k.want % 2 ? 0.5 / (k.zoom * k.userscale) : 0);
        jgraphics_move_to(c.g, 1, y);
        jgraphics_line_to(c.g, 20, y);
        jgraphics_stroke(c.g);
        EXPECT_EQ(c.covered_column(15), k.want) << k.what;
    }
}

TEST(JDraw, DashesScaleWithTheUserTransform)
{
    Canvas c(100, 20);
    jgraphics_scale(c.g, 2, 2);
    double dash[] = {4, 2};
    // Dash lengths are in user units, so under a scale of 2 the pattern {4, 2} becomes 8 on and 4
    // off: covered 0 to 8, clear 8 to 12, covered again from 12. The line itself lies at device y
    // 10 and is 4 thick, so row 10 is well inside it.
    jgraphics_set_dash(c.g, dash, 2, 0);
    jgraphics_set_line_width(c.g, 2);
    jgraphics_move_to(c.g, 0, 5);
    jgraphics_line_to(c.g, 45, 5);
    jgraphics_stroke(c.g);
    EXPECT_EQ(c.covered_span(10, 0), 8);     // dash of 8
    EXPECT_EQ(gfxtest::alpha(c.s, 10, 10), 0);
    EXPECT_EQ(gfxtest::alpha(c.s, 11, 10), 0);
    EXPECT_EQ(c.covered_span(10, 12), 8);    // after a gap of 4
    gfxtest::write_png(c.s, "dashes");
}

TEST(JDraw, CapAndJoinValuesOutsideTheNamedOnesAreSquareAndBevel)
{
    struct Case {
        int32_t cap;
        bool extends;
    } cases[] = {{0, false}, {2, true}, {7, true}};
    for (const Case &k : cases) {
        Canvas c(40, 40);
        jgraphics_set_line_width(c.g, 6);
        jgraphics_set_line_cap(c.g, k.cap);
        jgraphics_move_to(c.g, 10, 20);
        jgraphics_line_to(c.g, 30, 20);
        jgraphics_stroke(c.g);
        // The line starts at x = 10 and is 6 wide. A butt end stops there, while an end that
        // reaches out by half the width gets to x = 7 and covers pixel 8.
        EXPECT_EQ(gfxtest::alpha(c.s, 8, 20) > 127, k.extends) << k.cap;
    }
    // The bevel's cut runs from (40, 45) to (45, 40), where x + y = 85. Pixel (44, 44) starts at a
    // sum of 88, so it is beyond the cut and is marked under a miter alone.
    for (int32_t join : {0, 7}) {
        Canvas c(60, 60);
        jgraphics_set_line_width(c.g, 10);
        jgraphics_set_line_join(c.g, join);
        jgraphics_move_to(c.g, 10, 40);
        jgraphics_line_to(c.g, 40, 40);
        jgraphics_line_to(c.g, 40, 10);
        jgraphics_stroke(c.g);
        // The outer corner at (45, 45): a miter fills it, a bevel cuts it off.
        EXPECT_EQ(gfxtest::alpha(c.s, 44, 44) > 127, join == 0) << join;
    }
}

TEST(JDraw, ClipTruncatesItsCornersAndPaintFillsTheClip)
{
    Canvas c(20, 20);
    jgraphics_set_source_rgba(c.g, 0, 1, 0, 1);
    // The clip belongs to the saved state: the restore below lifts it, which is what lets the
    // second paint reach (19, 19).
    jgraphics_save(c.g);
    // Fractions are dropped, not rounded: 0.9 becomes 0 and 10.2 becomes 10. Rounding would start
    // the clip at 1 and leave pixel (0, 0) clear.
    jgraphics_clip(c.g, 0.9, 0.9, 10.2, 10.2);
    EXPECT_EQ(c.s->graphics->getClipBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    jgraphics_paint(c.g);
    jgraphics_restore(c.g);
    EXPECT_EQ(gfxtest::alpha(c.s, 0, 0), 255);
    EXPECT_EQ(gfxtest::alpha(c.s, 9, 9), 255);
    EXPECT_EQ(gfxtest::alpha(c.s, 10, 10), 0);
    jgraphics_paint(c.g);   // no clip: everything
    EXPECT_EQ(gfxtest::alpha(c.s, 19, 19), 255);
}

TEST(JDraw, FastRectangleRoundsHalvesUpAndSkipsEmptySizes)
{
    // Position and size are rounded separately. In the last case y 2.6 gives 3 and height 1.5
    // gives 2; rounding the bottom edge instead (4.1 to 4) would leave a height of 1.
    struct Case {
        double x, y, w, h;
        juce::Rectangle<int> want;
    } cases[] = {
        {10.5, 0, 20, 10, {11, 0, 20, 10}},
        {0, 0, 0, 10, {}},
        {0, 0, 10, -1, {}},
        {2.4, 2.6, 3.5, 1.5, {2, 3, 4, 2}},
    };
    for (const Case &k : cases) {
        Canvas c(40, 20);
        jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
        jgraphics_rectangle(c.g, 0, 0, 1, 1);   // the path is left alone
        jgraphics_rectangle_fill_fast(c.g, k.x, k.y, k.w, k.h);
        EXPECT_FALSE(c.g->path.isEmpty());
        // Checks the whole canvas, so a pixel too many fails as surely as one too few. An empty
        // wanted rectangle contains no point, and then no pixel may be fully opaque.
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(gfxtest::alpha(c.s, x, y) == 255, k.want.contains(x, y)) << x << "," << y << " of " << k.x;
    }
}

TEST(JDraw, FastOutlineAndLineUseTheStateColour)
{
    // Zoom 2 doubles the fast operations' coordinates and thickness alike: the rectangle from 2 to
    // 12 lands on 4 to 24, and its border takes columns 4, 5 and 22, 23, leaving column 6 clear.
    Canvas c(40, 40, 2);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    jgraphics_rectangle_draw_fast(c.g, 2, 2, 10, 10, 1);   // device 4..24, border 2
    EXPECT_TRUE(gfxtest::near(c.s, 4, 10, juce::Colours::blue, 0));
    EXPECT_TRUE(gfxtest::near(c.s, 5, 10, juce::Colours::blue, 0));
    EXPECT_EQ(gfxtest::alpha(c.s, 6, 10), 0);
    EXPECT_TRUE(gfxtest::near(c.s, 23, 10, juce::Colours::blue, 0));
    jgraphics_line_draw_fast(c.g, 2, 16, 18, 16, 1);       // device y 32, 2 thick
    // Two pixels centred on device y 32 are rows 31 and 32. The line is compared with a tolerance
    // of 8, where the rectangle's border had to match exactly.
    EXPECT_TRUE(gfxtest::near(c.s, 20, 31, juce::Colours::blue, 8));
    EXPECT_EQ(gfxtest::alpha(c.s, 20, 35), 0);
}

TEST(JDraw, DiagonalHatchingDrawsStripesAndStopsOnEmptySizes)
{
    Canvas c(60, 30);
    jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
    jgraphics_diagonal_line_fill(c.g, 2, 0, 0, 60, 30);
    int marked = 0;
    for (int x = 0; x < 60; x++)
        marked += gfxtest::alpha(c.s, x, 10) > 127;
    // Loose bounds on a row of 60 pixels: they tell stripes from a blank row or a solid one
    // without fixing the exact pattern.
    EXPECT_GT(marked, 5);
    EXPECT_LT(marked, 50);
    gfxtest::write_png(c.s, "hatching");
    EXPECT_EQ(jgraphics_get_line_width(c.g), 1);   // its own settings were restored
    // In these three calls the zero falls on the height, then on the number before the origin,
    // then on the width. Nothing is compared afterwards: the test passes by getting past them.
    jgraphics_diagonal_line_fill(c.g, 2, 0, 0, 60, 0);   // would never end: nothing
    jgraphics_diagonal_line_fill(c.g, 0, 0, 0, 60, 30);
    jgraphics_diagonal_line_fill(c.g, 2, 0, 0, 0, 30);
}

TEST(JDraw, StrokeScaleFactorOfTransforms)
{
    // The factor says how much a transform stretches lengths: scaling by 3 gives 3, while moving
    // and turning change no length and give 1. The identity must give 1 exactly; the others get a
    // small tolerance for floating-point error.
    EXPECT_EQ(jgraphics_scale_factor_from_transform(juce::AffineTransform()), 1.0);
    EXPECT_NEAR(jgraphics_scale_factor_from_transform(juce::AffineTransform::scale(3)), 3, 1e-6);
    EXPECT_NEAR(jgraphics_scale_factor_from_transform(juce::AffineTransform::translation(5, 5)), 1, 1e-6);
    EXPECT_NEAR(jgraphics_scale_factor_from_transform(juce::AffineTransform::rotation(1)), 1, 1e-6);
}

TEST(JDraw, RetiredRepaintSettingsSaySo)
{
    // The capture must exist before the calls so that it catches what they post. The setters are
    // given a null object, so they have to answer without one.
    PostCapture cap;
    jgraphics_setdebugrepaints(nullptr, 1);
    jgraphics_setcoalescerepaintrectangles(nullptr, 1);
    jgraphics_settriggerrepaintsfrommainthread(nullptr, 1);
    // These two calls are made while capturing, but the checks below look for none of their
    // output.
    jgraphics_setscrollmultiplier(2);
    jgraphics_setwindowrefreshperiod(20);
    std::string text = cap.text();
    for (const char *m : {"debugrepaints message is no longer supported!",
                          "coalescerepaintrectangles message is no longer supported!",
                          "triggerrepaintsfrommainthread message is no longer supported!"})
        EXPECT_NE(text.find(m), std::string::npos) << m;
}

TEST(JDraw, APictureOfShapesDrawsWhereItSays)
{
    Canvas c(120, 80);
    jgraphics_set_source_rgba(c.g, 1, 1, 1, 1);
    jgraphics_paint(c.g);
    t_jpattern *grad = jgraphics_pattern_create_linear(0, 0, 120, 0);
    jgraphics_pattern_add_color_stop_rgba(grad, 0, 0.2, 0.4, 0.8, 1);
    jgraphics_pattern_add_color_stop_rgba(grad, 1, 0.9, 0.3, 0.1, 1);
    jgraphics_set_source(c.g, grad);
    // The pattern is destroyed while it is still the source. The rounded rectangle filled next
    // depends on the context keeping what it needs of it.
    jgraphics_pattern_destroy(grad);
    jgraphics_rectangle_rounded(c.g, 5, 5, 50, 30, 10, 10);
    jgraphics_fill(c.g);
    jgraphics_set_source_rgba(c.g, 0, 0.5, 0, 1);
    jgraphics_ellipse(c.g, 65, 5, 50, 30);
    jgraphics_fill(c.g);
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_set_line_width(c.g, 3);
    jgraphics_move_to(c.g, 5, 70);
    jgraphics_curve_to(c.g, 40, 40, 80, 100, 115, 50);
    jgraphics_stroke(c.g);
    gfxtest::write_png(c.s, "shapes");
    // The ellipse's box starts at (65, 5) and measures 50 by 30, so this is its centre. A green of
    // 0.5 is stored as 128.
    EXPECT_TRUE(gfxtest::near(c.s, 90, 20, juce::Colour(0, 128, 0)));
    EXPECT_TRUE(gfxtest::near(c.s, 66, 6, juce::Colours::white));   // outside the ellipse, in its box
    // At its halfway point the curve weighs its points 1, 3, 3, 1 over 8: x = (5 + 120 + 240 +
    // 115) / 8 = 60 and y = (70 + 120 + 300 + 50) / 8 = 67.5.
    EXPECT_TRUE(gfxtest::near(c.s, 60, 67, juce::Colours::black, 60));   // the curve's middle (60, 67.5)
    EXPECT_LT(gfxtest::pixel(c.s, 10, 20).getRed(), gfxtest::pixel(c.s, 50, 20).getRed());   // the gradient rises
}

/* A background of many colours, some translucent, that a fill is blended over: the same in every canvas. */
void paint_background(t_jsurface *s)
{
    // Colours depend on the position alone, so two canvases of one size start out identical. The
    // casts wrap past 255 (x = 37 gives 259, stored as 3), which varies the colours further, and
    // columns divisible by 3 get alpha 140.
    juce::Image *im = jgraphics_image_from_surface(s);
    for (int y = 0; y < im->getHeight(); ++y)
        for (int x = 0; x < im->getWidth(); ++x)
            im->setPixelAt(x, y, juce::Colour((juce::uint8)(x * 7), (juce::uint8)(y * 11), (juce::uint8)(x * y),
                                              (juce::uint8)(x % 3 ? 255 : 140)));
}

/* How far apart two surfaces are at their worst channel, and where. */
int difference(t_jsurface *a, t_jsurface *b, int *wx, int *wy)
{
    // Starts at 0 and moves on strictly larger differences, so wx and wy name the first pixel with
    // the worst one and stay untouched when the images agree. Callers set them beforehand. The
    // loops follow a's size, so b must be at least as large.
    int worst = 0;
    juce::Image *ia = jgraphics_image_from_surface(a), *ib = jgraphics_image_from_surface(b);
    for (int y = 0; y < ia->getHeight(); ++y)
        for (int x = 0; x < ia->getWidth(); ++x) {
            // Compares premultiplied channels, so a colour difference in a nearly transparent
            // pixel counts for as little as it shows.
            const juce::PixelARGB p = ia->getPixelAt(x, y).getPixelARGB(), q = ib->getPixelAt(x, y).getPixelARGB();
            for (int d : {p.getAlpha() - q.getAlpha(), p.getRed() - q.getRed(), p.getGreen() - q.getGreen(),
                          p.getBlue() - q.getBlue()})
                if (std::abs(d) > worst)
                    worst = std::abs(d), *wx = x, *wy = y;
        }
    return worst;
}

TEST(JDraw, RectanglesOnWholePixelsFillAsTheirPathDoes)
{
    // Each case fills rectangles (or the outline of their stroke) through the drawing interface and, as the
    // reference, the very same path straight through the GUI library; the pixels must be the same exactly.
    struct Rect {
        double x, y, w, h;
    };
    // Most colours are translucent because that shows a pixel blended twice. Two overlapping
    // rectangles at 0.5, drawn one after the other, would reach 0.75 where they meet; a non-zero
    // path fill covers that area once, and an even-odd one leaves it out.
    struct Case {
        const char *what;
        std::vector<Rect> rects;
        double alpha;
        int rule;            // 0 non-zero winding, 1 even-odd
        double dx, dy;       // user translation
        double stroke;       // the stroke's outline is filled instead, when above 0
    } cases[] = {
        {"one opaque", {{3, 4, 20, 10}}, 1.0, 0, 0, 0, 0},
        {"one translucent", {{3, 4, 20, 10}}, 0.4, 0, 0, 0, 0},
        {"two bars apart", {{0, 0, 40, 3}, {0, 17, 40, 3}}, 0.7, 0, 0, 0, 0},
        {"touching", {{5, 5, 10, 10}, {15, 5, 10, 10}}, 0.5, 1, 0, 0, 0},
        {"moved by the user transform", {{1, 1, 12, 6}}, 0.6, 0, 7, 9, 0},
        {"half-pixel edges", {{2.5, 3, 10, 8.5}}, 0.8, 0, 0, 0, 0},
        {"overlapping, even-odd", {{5, 5, 20, 10}, {10, 8, 20, 10}}, 0.9, 1, 0, 0, 0},
        {"overlapping, non-zero", {{5, 5, 20, 10}, {10, 8, 20, 10}}, 0.5, 0, 0, 0, 0},
        {"moved by half a pixel", {{1, 1, 12, 6}}, 0.6, 0, 0.5, 0, 0},
        {"nested, even-odd: a frame", {{4, 4, 30, 20}, {8, 6, 10, 10}}, 0.7, 1, 0, 0, 0},
        {"nested, non-zero, same way round: filled whole", {{4, 4, 30, 20}, {8, 6, 10, 10}}, 0.7, 0, 0, 0, 0},
        {"a stroked outline on whole pixels", {{5, 5, 30, 16}}, 0.8, 0, 0, 0, 2},
        {"a stroked outline across pixels", {{5, 5, 30, 16}}, 0.8, 0, 0, 0, 1},
        {"a thick stroked outline", {{6, 6, 24, 14}}, 0.5, 1, 1, 1, 4},
    };
    for (const Case &k : cases) {
        Canvas ours(48, 32), ref(48, 32);
        paint_background(ours.s);
        paint_background(ref.s);
        jgraphics_translate(ours.g, k.dx, k.dy);
        jgraphics_set_fill_rule(ours.g, k.rule);
        jgraphics_set_source_rgba(ours.g, 0.9, 0.2, 0.4, k.alpha);
        for (const Rect &r : k.rects)
            jgraphics_rectangle(ours.g, r.x, r.y, r.w, r.h);
        // Swaps the rectangle for the outline of its stroke, an inner and an outer edge. On an
        // edge at 5, width 2 gives 4 and 6, whole pixels; width 1 gives 4.5 and 5.5, which cut
        // through pixels.
        if (k.stroke > 0) {
            t_jpath *shape = jgraphics_copy_path(ours.g);
            t_jpath *outline = jgraphics_path_createstroked(shape, k.stroke, 0, 0);
            jgraphics_new_path(ours.g);
            jgraphics_identity_matrix(ours.g);   // the outline is made from the path as it stands
            jgraphics_append_path(ours.g, outline);
            jgraphics_path_destroy(outline);
            jgraphics_path_destroy(shape);
        }
        // Copied before the fill, which empties the context's path. Its points already carry the
        // user translation, so the reference applies the base transform alone; adding the user
        // transform would move the shape twice.
        juce::Path path = ours.g->path;
        // The library reads the winding rule from the path itself, while the drawing interface was
        // given it as a setting of the context.
        path.setUsingNonZeroWinding(k.rule == 0);
        jgraphics_fill(ours.g);
        {
            juce::Graphics gfx(*jgraphics_image_from_surface(ref.s));
            gfx.setColour(ours.g->state->colour);   // the colour the interface made of the source
            gfx.fillPath(path, ours.g->state->base);
        }
        int x = 0, y = 0;
        EXPECT_EQ(difference(ours.s, ref.s, &x, &y), 0) << k.what << " at (" << x << ", " << y << ")";
    }
}

TEST(JDraw, KeptFillsDrawWhatThePlainFillDraws)
{
    // The same small shapes at several whole-pixel places (the graphics object's origin moved, as a box's
    // component is): the first fill of each is rasterised, the later ones drawn from its picture.
    struct Shape {
        const char *what;
        void (*build)(t_jgraphics *);
        double alpha;
    } shapes[] = {
        {"circle", [](t_jgraphics *g) { jgraphics_ellipse(g, 2.5, 3, 7, 7); }, 1.0},
        {"translucent half disc",
         [](t_jgraphics *g) {
             jgraphics_arc(g, 6, 6.5, 3.5, 0, 3.14159265358979);
             jgraphics_close_path(g);
         },
         0.55},
        {"rounded rectangle", [](t_jgraphics *g) { jgraphics_rectangle_rounded(g, 1, 1, 14, 9, 4, 4); }, 0.8},
    };
    const int places[][2] = {{0, 0}, {17, 3}, {40, 21}, {3, 30}};
    for (const Shape &k : shapes)
        for (bool asPath : {false, true}) {
            Canvas ours(64, 48), ref(64, 48);
            paint_background(ours.s);
            paint_background(ref.s);
            // The counter is shared by the whole process and other tests may have raised it, so
            // the growth is what gets checked.
            const long reusesBefore = jgraphics_fill_kept_reuses();
            for (const auto &at : places) {
                for (Canvas *c : {&ours, &ref}) {
                    c->s->graphics->saveState();
                    // setOrigin moves relative to the current origin, so the surface's state is
                    // saved here and restored at the end of each place. Without that the places
                    // would add up: (17, 3) followed by (40, 21) would draw at (57, 24).
                    c->s->graphics->setOrigin(at[0], at[1]);
                    jgraphics_set_source_rgba(c->g, 0.1, 0.6, 0.3, k.alpha);
                    k.build(c->g);
                }
                if (asPath) {
                    t_jpath *shape = jgraphics_copy_path(ours.g);
                    // Empties the context's own path, so that what appears can come from the
                    // separate shape alone.
                    jgraphics_new_path(ours.g);
                    jgraphics_fill_kept_path(ours.g, shape);
                    jgraphics_path_destroy(shape);
                } else {
                    jgraphics_fill_kept(ours.g);
                }
                jgraphics_fill(ref.g);
                EXPECT_TRUE(ours.g->path.isEmpty()) << k.what;
                for (Canvas *c : {&ours, &ref})
                    c->s->graphics->restoreState();
            }
            // Four places call for at least three reuses. The bound is not exact because the
            // second way of filling may already find the picture made by the first.
            EXPECT_GE(jgraphics_fill_kept_reuses() - reusesBefore, (long)std::size(places) - 1)
                << k.what << ": each later place is drawn from the first one's picture";
            int x = 0, y = 0;
            // A picture's shape is flattened at its own offset, where the curve's points round a little
            // differently in single precision: an anti-aliased edge pixel may differ by a few levels (a wrong
            // place, colour or opacity differs by far more).
            EXPECT_LE(difference(ours.s, ref.s, &x, &y), 3) << k.what << " at (" << x << ", " << y << ")";
            gfxtest::write_png(ours.s, std::string("kept-fill-") + (asPath ? "path-" : "") + k.what);
        }
}

TEST(JDraw, KeptFillsFallBackToThePlainFillOutsideWhatAPictureCanStandFor)
{
    // A gradient source, a large shape and a straight one are filled the plain way: no picture is made.
    Canvas c(120, 80);
    // Both counters must stand still through the three fills: no picture made, and none from
    // earlier fills used.
    const long kept = jgraphics_fill_kept_count(), reuses = jgraphics_fill_kept_reuses();
    t_jpattern *grad = jgraphics_pattern_create_linear(0, 0, 10, 0);
    jgraphics_pattern_add_color_stop_rgba(grad, 0, 0, 0, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(grad, 1, 1, 0, 0, 1);
    jgraphics_set_source(c.g, grad);
    jgraphics_pattern_destroy(grad);
    // Small and curved like the shapes that are kept, so here it is the gradient that rules a
    // picture out.
    jgraphics_ellipse(c.g, 1, 1, 8, 8);
    jgraphics_fill_kept(c.g);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    jgraphics_ellipse(c.g, 10, 10, 100, 60);
    jgraphics_fill_kept(c.g);
    jgraphics_rectangle(c.g, 1, 1, 5, 5);
    jgraphics_fill_kept(c.g);
    EXPECT_EQ(jgraphics_fill_kept_count(), kept);
    EXPECT_EQ(jgraphics_fill_kept_reuses(), reuses);
    EXPECT_TRUE(gfxtest::near(c.s, 60, 40, gfxtest::blue));   // the large ellipse was filled all the same
    // The rectangle was filled last, over the gradient ellipse, so solid blue at (3, 3) shows that
    // it was really drawn.
    EXPECT_TRUE(gfxtest::near(c.s, 3, 3, gfxtest::blue));
    EXPECT_TRUE(c.g->path.isEmpty());
}

} // namespace
