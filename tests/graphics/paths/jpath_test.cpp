// Paths: arcs turn the documented way and at most once, shapes land where their sizes say (negative sizes and
// oversize corners included), the path is kept in path space, and the geometry tests treat edges as
// documented.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/jdraw.h"
#include "graphics/gfx_testing.h"
#include "kernel/memory/sysmem.h"

namespace {

juce::Path &path_of(t_jgraphics *g)
{
    return g->path;
}

juce::Point<float> start_of(const juce::Path &p)
{
    juce::Path::Iterator it(p);
    it.next();
    return {it.x1, it.y1};
}

double length_of(t_jgraphics *g)
{
    t_jpath *p = jgraphics_copy_path(g);
    double len = jgraphics_path_getlength(p);
    jgraphics_path_destroy(p);
    return len;
}

TEST(JPath, ArcsRunClockwiseAndAtMostOneTurn)
{
    const double r = 10, xc = 50, yc = 40, quarter = M_PI * r / 2;
    struct Case {
        const char *what;
        bool negative;
        double a1, a2;
        double startx, starty, endx, endy, length;
    } cases[] = {
        {"quarter", false, 0, M_PI / 2, xc + r, yc, xc, yc + r, quarter},
        {"end below start is raised a turn", false, M_PI / 2, 0, xc, yc + r, xc + r, yc, 3 * quarter},
        {"more than a turn is one turn", false, 0, 5 * M_PI, xc + r, yc, xc + r, yc, 4 * quarter},
        {"negative quarter", true, M_PI / 2, 0, xc, yc + r, xc + r, yc, quarter},
    };
    for (const Case &c : cases) {
        t_jgraphics *g = jgraphics_create(nullptr);
        if (c.negative)
            jgraphics_arc_negative(g, xc, yc, r, c.a1, c.a2);
        else
            jgraphics_arc(g, xc, yc, r, c.a1, c.a2);
        juce::Point<float> s = start_of(path_of(g));
        EXPECT_NEAR(s.x, c.startx, 1e-3) << c.what;
        EXPECT_NEAR(s.y, c.starty, 1e-3) << c.what;
        double x, y;
        jgraphics_get_current_point(g, &x, &y);
        EXPECT_NEAR(x, c.endx, 1e-3) << c.what;
        EXPECT_NEAR(y, c.endy, 1e-3) << c.what;
        EXPECT_NEAR(length_of(g), c.length, 0.2) << c.what;
        jgraphics_destroy(g);
    }
}

TEST(JPath, ArcAfterAMoveIsJoinedByALine)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_move_to(g, 0, 0);
    jgraphics_arc(g, 50, 0, 10, 0, M_PI / 2);
    t_jpath *p = jgraphics_copy_path(g);
    t_jgraphics_path_elem *e = nullptr;
    long n = jgraphics_path_getpathelems(p, &e);
    ASSERT_GE(n, 3);
    EXPECT_EQ(e[0].type, 0);
    EXPECT_EQ(e[1].type, 1);   // the line from (0, 0) to the arc's start
    EXPECT_FLOAT_EQ(e[1].x1, 60);
    for (long i = 1; i < n; i++)
        EXPECT_NE(e[i].type, 0) << "element " << i << " starts a new sub-path";
    sysmem_freeptr(e);
    jgraphics_path_destroy(p);
    jgraphics_destroy(g);
}

TEST(JPath, ShapesUnderTheUserTransformLandInPathSpace)
{
    struct Case {
        const char *what;
        void (*draw)(t_jgraphics *);
        juce::Rectangle<float> bounds;
    } cases[] = {
        {"arc under scale (2, 1)", [](t_jgraphics *g) { jgraphics_scale(g, 2, 1); jgraphics_arc(g, 20, 20, 10, 0, 2 * M_PI); },
         {20, 10, 40, 20}},
        {"rectangle of negative size", [](t_jgraphics *g) { jgraphics_rectangle(g, 10, 10, -5, -5); }, {5, 5, 5, 5}},
        {"rectangle translated", [](t_jgraphics *g) { jgraphics_translate(g, 5, 5); jgraphics_rectangle(g, 0, 0, 10, 20); },
         {5, 5, 10, 20}},
        {"ellipse scaled", [](t_jgraphics *g) { jgraphics_scale(g, 2, 2); jgraphics_ellipse(g, 1, 1, 10, 5); },
         {2, 2, 20, 10}},
        {"oval ignores the user transform", [](t_jgraphics *g) { jgraphics_scale(g, 2, 2); jgraphics_oval(g, 1, 1, 10, 5); },
         {1, 1, 10, 5}},
        {"triangle", [](t_jgraphics *g) { jgraphics_triangle(g, 0, 0, 10, 0, 5, 8); }, {0, 0, 10, 8}},
        {"pie", [](t_jgraphics *g) { jgraphics_piesegment(g, 10, 10, 10, 0, M_PI / 2, 0); }, {10, 10, 10, 10}},
        {"rounded rectangle", [](t_jgraphics *g) { jgraphics_rectangle_rounded(g, 0, 0, 30, 20, 6, 6); },
         {0, 0, 30, 20}},
        {"bubble without arrow", [](t_jgraphics *g) { jgraphics_bubble(g, 0, 0, 40, 20, 4, 20, 40, 4, 0.5, 6); },
         {0, 0, 40, 20}},
        {"bubble with arrow below", [](t_jgraphics *g) { jgraphics_bubble(g, 0, 0, 40, 20, 4, 20, 30, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 6); },
         {0, 0, 40, 30}},
        {"bubble with arrow left", [](t_jgraphics *g) { jgraphics_bubble(g, 10, 0, 40, 20, 4, 0, 10, JGRAPHICS_BUBBLE_SIDE_LEFT, 0.5, 6); },
         {0, 0, 50, 20}},
    };
    for (const Case &c : cases) {
        t_jgraphics *g = jgraphics_create(nullptr);
        c.draw(g);
        juce::Rectangle<float> b = path_of(g).getBounds();
        EXPECT_NEAR(b.getX(), c.bounds.getX(), 0.01) << c.what;
        EXPECT_NEAR(b.getY(), c.bounds.getY(), 0.01) << c.what;
        EXPECT_NEAR(b.getWidth(), c.bounds.getWidth(), 0.01) << c.what;
        EXPECT_NEAR(b.getHeight(), c.bounds.getHeight(), 0.01) << c.what;
        jgraphics_destroy(g);
    }
}

TEST(JPath, RoundedRectangleWithOversizeCornersIsAnEllipse)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_rectangle_rounded(g, 0, 0, 40, 20, 100, 100);
    EXPECT_EQ(jgraphics_in_fill(g, 20, 10), 1);
    EXPECT_EQ(jgraphics_in_fill(g, 2, 2), 0);    // a corner of the box is outside the ellipse
    EXPECT_EQ(jgraphics_in_fill(g, 38, 18), 0);
    jgraphics_destroy(g);
}

TEST(JPath, ThinBubbleAddsNothing)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_bubble(g, 0, 0, 1, 20, 4, 0, 30, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 6);
    jgraphics_bubble(g, 0, 0, 20, 1, 4, 0, 30, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 6);
    EXPECT_TRUE(path_of(g).isEmpty());
    jgraphics_destroy(g);
}

TEST(JPath, RelativeFormsAndCurrentPointWorkInUserSpace)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_scale(g, 2, 2);
    jgraphics_move_to(g, 1, 1);
    jgraphics_rel_line_to(g, 3, 0);
    double x, y;
    jgraphics_get_current_point(g, &x, &y);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 1);
    EXPECT_EQ(path_of(g).getCurrentPosition(), juce::Point<float>(8, 2));
    jgraphics_rel_curve_to(g, 1, 0, 1, 1, 0, 1);
    jgraphics_get_current_point(g, &x, nullptr);
    EXPECT_DOUBLE_EQ(x, 4);
    jgraphics_rel_move_to(g, 1, 1);
    jgraphics_get_current_point(g, &x, &y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 3);
    jgraphics_new_path(g);
    jgraphics_get_current_point(g, &x, &y);
    EXPECT_EQ(x, 0);
    jgraphics_destroy(g);
}

TEST(JPath, ExtentsAreInUserSpaceAndElementsInPathSpace)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_translate(g, 5, 5);
    jgraphics_rectangle(g, 0, 0, 10, 20);
    double x1, y1, x2, y2;
    jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(y1, 0);
    EXPECT_DOUBLE_EQ(x2, 10);
    EXPECT_DOUBLE_EQ(y2, 20);
    t_jpath *p = jgraphics_copy_path(g);
    t_jgraphics_path_elem *e = nullptr;
    ASSERT_EQ(jgraphics_path_getpathelems(p, &e), 5);
    const int32_t types[] = {0, 1, 1, 1, 4};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(e[i].type, types[i]);
    EXPECT_FLOAT_EQ(e[0].x1, 5);
    EXPECT_FLOAT_EQ(e[2].y1, 25);
    EXPECT_EQ(e[4].x1, 0);
    sysmem_freeptr(e);
    EXPECT_NEAR(jgraphics_path_getlength(p), 60, 0.01);
    double px, py;
    jgraphics_path_getpointalongpath(p, 15, &px, &py);
    EXPECT_NEAR(px, 15, 0.01);
    EXPECT_NEAR(py, 10, 0.01);
    EXPECT_NEAR(jgraphics_path_getnearestpoint(p, 30, 0, &px, &py), 10, 0.01);
    EXPECT_NEAR(px, 15, 0.01);
    EXPECT_EQ(jgraphics_path_intersectsline(p, 0, 15, 10, 15), 1);
    EXPECT_EQ(jgraphics_path_intersectsline(p, 0, 0, 4, 4), 0);
    EXPECT_EQ(jgraphics_path_intersects_line(g, 5, -5, 5, 5), 1);   // user space: crosses the top edge
    t_jpath *stroked = jgraphics_path_createstroked(p, 4, 0, 0);
    EXPECT_EQ(jgraphics_juce_path_from_path(stroked)->getBounds(), juce::Rectangle<float>(3, 3, 14, 24));
    jgraphics_path_destroy(stroked);
    jgraphics_path_destroy(p);
    jgraphics_path_destroy(nullptr);
    jgraphics_destroy(g);
}

TEST(JPath, FillRuleDecidesInFillOfOverlaps)
{
    for (int32_t rule : {0, 1}) {
        t_jgraphics *g = jgraphics_create(nullptr);
        jgraphics_set_fill_rule(g, rule);
        jgraphics_rectangle(g, 0, 0, 20, 20);
        jgraphics_rectangle(g, 5, 5, 10, 10);
        jgraphics_fill_preserve(g);   // sets the winding mode
        EXPECT_EQ(jgraphics_in_fill(g, 10, 10), rule == 0 ? 1 : 0) << rule;
        EXPECT_EQ(jgraphics_in_fill(g, 2, 2), 1) << rule;
        jgraphics_destroy(g);
    }
}

TEST(JGeometry, RoundHalvesUp)
{
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {0.5, 1}, {-0.5, 0}, {1.5, 2}, {0.49999, 0}, {-1.7, -2}, {3.0, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(jgraphics_round(c.in), c.out) << c.in;
}

TEST(JGeometry, RectangleTestsAtTheirEdges)
{
    const t_rect r {10, 10, 20, 10};
    const struct {
        t_pt p;
        long in;
    } pts[] = {{{10, 10}, 1}, {{29.99, 19.99}, 1}, {{30, 15}, 0}, {{15, 20}, 0}, {{9.99, 15}, 0}};
    for (const auto &c : pts)
        EXPECT_EQ(jgraphics_ptinrect(c.p, r), c.in) << c.p.x << "," << c.p.y;
    const struct {
        t_rect a, b;
        long intersects;
    } pairs[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, -1},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, 0},   // touching
        {{0, 0, 0, 10}, {-5, 0, 10, 10}, 0},    // A has no width
        {{0, 0, 10, 0}, {0, -5, 10, 10}, 0},
    };
    for (const auto &c : pairs)
        EXPECT_EQ(jgraphics_rectintersectsrect(c.a, c.b), c.intersects);
    EXPECT_EQ(jgraphics_rectcontainsrect(t_rect {0, 0, 10, 10}, t_rect {0, 0, 10, 10}), -1);
    EXPECT_EQ(jgraphics_rectcontainsrect(t_rect {0, 0, 10, 10}, t_rect {1, 1, 10, 2}), 0);
    EXPECT_EQ(jgraphics_ptinroundedrect(t_pt {15, 11}, r, 4, 4), 1);    // across the middle
    EXPECT_EQ(jgraphics_ptinroundedrect(t_pt {10.2, 10.2}, r, 8, 8), 0); // in the cut-off corner
    EXPECT_EQ(jgraphics_ptinroundedrect(t_pt {30, 15}, r, 4, 4), 0);
}

TEST(JGeometry, LinesAndSides)
{
    double x = 0, y = 0;
    EXPECT_EQ(jgraphics_lines_intersect(0, 0, 10, 10, 0, 10, 10, 0, &x, &y), 1);
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 5, 1e-5);
    EXPECT_EQ(jgraphics_lines_intersect(0, 0, 1, 1, 0, 10, 10, 0, &x, &y), 0);
    EXPECT_NEAR(x, 5, 1e-5);   // the crossing of the lines through them
    // Edges are tried top, left, right, bottom: a line through the top and the bottom answers the top.
    EXPECT_EQ(jgraphics_line_intersects_rect(5, -5, 5, 25, t_rect {0, 0, 10, 20}, &x, &y), 1);
    EXPECT_NEAR(y, 0, 1e-5);
    EXPECT_EQ(jgraphics_line_intersects_rect(-5, 10, 25, 10, t_rect {0, 0, 10, 20}, &x, &y), 1);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_EQ(jgraphics_line_intersects_rect(2, 2, 8, 8, t_rect {0, 0, 10, 20}, &x, &y), 0);
    EXPECT_EQ(jgraphics_points_on_same_side_of_line(0, 1, 5, 3, 0, 0, 10, 0), 1);
    EXPECT_EQ(jgraphics_points_on_same_side_of_line(0, 1, 5, -3, 0, 0, 10, 0), 0);
    EXPECT_EQ(jgraphics_points_on_same_side_of_line(0, 0, 5, 3, 0, 0, 10, 0), 0);   // on the line
}

} // namespace
