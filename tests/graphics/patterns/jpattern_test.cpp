// Patterns and matrices: type codes, matrix steps applied after the existing matrix in single precision,
// gradient stops and midpoints, and fills that follow each call's own transform and alpha.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/jdraw.h"
#include "graphics/gfx_testing.h"

namespace {

TEST(JPattern, TypesExtendsAndSurfaces)
{
    t_jsurface *s = jgraphics_image_surface_create(0, 2, 2);
    t_jpattern *p[] = {jgraphics_pattern_create_rgba(1, 0, 0, 1.5), jgraphics_pattern_create_for_surface(s),
                       jgraphics_pattern_create_linear(0, 0, 1, 1), jgraphics_pattern_create_radial(0, 0, 1, 5, 5, 2)};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(jgraphics_pattern_get_type(p[i]), i);
    EXPECT_EQ(jgraphics_pattern_get_extend(p[1]), JGRAPHICS_EXTEND_NONE);
    EXPECT_EQ(jgraphics_pattern_get_extend(p[2]), JGRAPHICS_EXTEND_PAD);
    jgraphics_pattern_set_extend(p[2], JGRAPHICS_EXTEND_REFLECT);
    EXPECT_EQ(jgraphics_pattern_get_extend(p[2]), JGRAPHICS_EXTEND_REFLECT);
    EXPECT_EQ(jgraphics_pattern_get_surface(p[1]), s);
    EXPECT_EQ(jgraphics_pattern_get_surface(p[0]), nullptr);
    EXPECT_EQ(jgraphics_pattern_get_surface(nullptr), nullptr);
    EXPECT_EQ(s->refcount, 2);
    EXPECT_DOUBLE_EQ(dynamic_cast<t_jpattern_solid *>(p[0])->alpha, 1.5);
    EXPECT_EQ(p[0]->getFillType(juce::AffineTransform(), 1).colour.getAlpha(), 255);
    jgraphics_pattern_add_color_stop_rgba(p[0], 0.5, 0, 0, 0, 1);   // not a gradient: nothing
    for (t_jpattern *q : p)
        jgraphics_pattern_destroy(q);
    EXPECT_EQ(s->refcount, 1);
    jgraphics_pattern_translate(nullptr, 1, 1);
    jgraphics_pattern_destroy(nullptr);
    jgraphics_surface_destroy(s);
}

TEST(JMatrix, OperationsTable)
{
    struct Case {
        const char *what;
        void (*make)(t_jmatrix *);
        double x, y, wantx, wanty;
    } cases[] = {
        {"rotate a quarter", [](t_jmatrix *m) { jgraphics_matrix_init_rotate(m, M_PI / 2); }, 1, 0, 0, 1},
        {"scale then translate",
         [](t_jmatrix *m) {
             jgraphics_matrix_init_scale(m, 2, 2);
             jgraphics_matrix_translate(m, 10, 0);
         },
         1, 0, 12, 0},
        {"multiply scale, translation",
         [](t_jmatrix *m) {
             t_jmatrix a, b;
             jgraphics_matrix_init_scale(&a, 2, 2);
             jgraphics_matrix_init_translate(&b, 10, 0);
             jgraphics_matrix_multiply(m, &a, &b);
         },
         1, 0, 12, 0},
        {"multiply translation, scale",
         [](t_jmatrix *m) {
             t_jmatrix a, b;
             jgraphics_matrix_init_translate(&a, 10, 0);
             jgraphics_matrix_init_scale(&b, 2, 2);
             jgraphics_matrix_multiply(m, &a, &b);
         },
         1, 0, 22, 0},
        {"translate then rotate",
         [](t_jmatrix *m) {
             jgraphics_matrix_init_translate(m, 1, 0);
             jgraphics_matrix_rotate(m, M_PI / 2);
         },
         1, 0, 0, 2},
        {"scale then invert",
         [](t_jmatrix *m) {
             jgraphics_matrix_init_identity(m);
             jgraphics_matrix_scale(m, 4, 2);
             jgraphics_matrix_invert(m);
         },
         8, 8, 2, 4},
    };
    for (const Case &c : cases) {
        t_jmatrix m;
        c.make(&m);
        double x = c.x, y = c.y;
        jgraphics_matrix_transform_point(&m, &x, &y);
        EXPECT_NEAR(x, c.wantx, 1e-6) << c.what;
        EXPECT_NEAR(y, c.wanty, 1e-6) << c.what;
    }
    t_jmatrix zero;
    jgraphics_matrix_init(&zero, 0, 0, 0, 0, 0, 0);
    jgraphics_matrix_invert(&zero);
    EXPECT_EQ(zero.xx, 0);
    EXPECT_EQ(zero.yy, 0);
    EXPECT_EQ(zero.x0, 0);
    t_jmatrix exact;
    jgraphics_matrix_init_translate(&exact, 0.1, 0);   // initialisers keep doubles
    EXPECT_EQ(exact.x0, 0.1);
    jgraphics_matrix_translate(&exact, 0, 0);          // the others go through single precision
    EXPECT_EQ(exact.x0, (double)0.1f);
}

TEST(JPattern, ProportionMovesTheMidpointOfATwoColourGradient)
{
    t_jsurface *s = jgraphics_image_surface_create(0, 100, 1);
    t_jgraphics *g = jgraphics_create(s);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 100, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
    jgraphics_pattern_add_color_for_proportion(p, 0.25);
    jgraphics_set_source(g, p);
    jgraphics_paint(g);
    EXPECT_NEAR(gfxtest::pixel(s, 25, 0).getRed(), 128, 6);
    EXPECT_NEAR(gfxtest::pixel(s, 62, 0).getRed(), 191, 8);
    EXPECT_NEAR(gfxtest::pixel(s, 2, 0).getRed(), 10, 4);   // 2/25 of the way to the grey
    jgraphics_pattern_destroy(p);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JPattern, GradientSetupStopsAndDirections)
{
    t_jrgba black {0, 0, 0, 1}, white {1, 1, 1, 1};
    t_rect r {0, 0, 100, 50};
    struct Case {
        double proportion, angle;
        int stops;
        float p1x, p1y, p2x, p2y;
    } cases[] = {
        {0.5, 0, 2, 0, 25, 100, 25},     // left to right
        {0.5, 90, 2, 50, 50, 50, 0},     // bottom to top
        {0.5, 270, 2, 50, 0, 50, 50},    // top to bottom
        {0.5, -90, 2, 50, 0, 50, 50},
        {1.7, 0, 3, 0, 25, 100, 25},     // limited to 1: a third stop at the end
        {0.2, 0, 3, 0, 25, 100, 25},
    };
    for (const Case &c : cases) {
        t_jpattern *p = nullptr;
        jgraphics_gradient_setup(nullptr, &black, &white, &r, &p, c.proportion, c.angle);
        auto *gp = dynamic_cast<t_jpattern_gradient *>(p);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(gp->gradient.getNumColours(), c.stops) << c.angle << " " << c.proportion;
        EXPECT_NEAR(gp->gradient.point1.x, c.p1x, 1e-3) << c.angle;
        EXPECT_NEAR(gp->gradient.point1.y, c.p1y, 1e-3) << c.angle;
        EXPECT_NEAR(gp->gradient.point2.x, c.p2x, 1e-3) << c.angle;
        EXPECT_NEAR(gp->gradient.point2.y, c.p2y, 1e-3) << c.angle;
        if (c.proportion == 1.7) {
            EXPECT_EQ(gp->gradient.getColourPosition(2), 1.0);
        }
        jgraphics_pattern_destroy(p);
    }
}

TEST(JPattern, SurfaceFillFollowsEachCallsTransform)
{
    t_jsurface *src = jgraphics_image_surface_create(0, 4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            jgraphics_image_surface_set_pixel(src, x, y, t_jrgba {0, 0, 1, 1});
    t_jsurface *dst = jgraphics_image_surface_create(0, 40, 40);
    t_jgraphics *g = jgraphics_create(dst);
    t_jpattern *p = jgraphics_pattern_create_for_surface(src);
    for (double at : {0.0, 20.0}) {
        jgraphics_save(g);
        jgraphics_translate(g, at, at);
        jgraphics_set_source(g, p);
        jgraphics_rectangle(g, 0, 0, 4, 4);
        jgraphics_fill(g);
        jgraphics_restore(g);
    }
    EXPECT_TRUE(gfxtest::near(dst, 1, 1, juce::Colours::blue));
    EXPECT_TRUE(gfxtest::near(dst, 22, 22, juce::Colours::blue));
    EXPECT_EQ(gfxtest::alpha(dst, 10, 10), 0);
    // Placed at (x, y) with set_source_surface: the pattern is translated by (-x, -y).
    jgraphics_set_source_surface(g, src, 30, 2);
    jgraphics_rectangle(g, 30, 2, 4, 4);
    jgraphics_fill(g);
    EXPECT_TRUE(gfxtest::near(dst, 31, 3, juce::Colours::blue));
    t_jmatrix m;
    jgraphics_pattern_get_matrix(g->state->source, &m);
    EXPECT_EQ(m.x0, -30);
    jgraphics_pattern_destroy(p);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(dst);
    jgraphics_surface_destroy(src);
}

TEST(JPattern, AlphaAppliesToItsOwnCallOnly)
{
    t_jsurface *s = jgraphics_image_surface_create(0, 20, 10);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_rectangle(g, 0, 0, 10, 10);
    jgraphics_fill_with_alpha(g, 0.5);
    jgraphics_rectangle(g, 10, 0, 10, 10);
    jgraphics_fill(g);
    EXPECT_NEAR(gfxtest::alpha(s, 5, 5), 128, 1);
    EXPECT_EQ(gfxtest::alpha(s, 15, 5), 255);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

} // namespace

// A gradient of fewer than two stops cannot be drawn as a gradient: none paints nothing, one paints its colour.
TEST(JPattern, GradientsWithFewerThanTwoStopsPaintSafely)
{
    for (int stops = 0; stops < 3; stops++) {
        SCOPED_TRACE(stops);
        t_jsurface *s = jgraphics_image_surface_create(0, 10, 10);
        t_jgraphics *g = jgraphics_create(s);
        t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
        if (stops >= 1)
            jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
        if (stops >= 2)
            jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
        jgraphics_set_source(g, p);
        jgraphics_paint_with_alpha(g, 0.5);
        jgraphics_paint(g);
        if (stops == 0)
            EXPECT_TRUE(gfxtest::near(s, 5, 5, gfxtest::none));
        else if (stops == 1)
            EXPECT_TRUE(gfxtest::near(s, 9, 5, gfxtest::red));
        else
            EXPECT_TRUE(gfxtest::near(s, 9, 5, gfxtest::blue, 40));
        jgraphics_pattern_destroy(p);
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
}
