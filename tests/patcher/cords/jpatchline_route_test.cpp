// Routing a cord around the boxes of its patcher: a box in the way is walked around with right angles, the
// route leaves the outlet and reaches the inlet vertically, a clear way gives a simple dog-leg, a route that
// runs out of budget leaves the straight cord, and the step costs the search asks of the cord.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/cords/astar/astar.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace jpatchline_route_test {

namespace {

typedef std::vector<double> Points;   // x0, y0, x1, y1, ...

/* Every point the cord passes through, start and end included. */
Points all_points(t_jpatchline *l)
{
    Points pts;
    double x, y;
    jpatchline_getstartpoint(l, &x, &y);
    pts = {x, y};
    for (t_atom_long i = 0; l->l_midpoints && i < l->l_midpoints->count; i++) {
        pts.push_back(l->l_midpoints->xy[2 * i]);
        pts.push_back(l->l_midpoints->xy[2 * i + 1]);
    }
    jpatchline_getendpoint(l, &x, &y);
    pts.push_back(x);
    pts.push_back(y);
    return pts;
}

/* Whether some segment of the cord passes through the inside of r (walked in quarter pixels). */
bool crosses(const Points &pts, const t_rect &r)
{
    for (size_t i = 2; i + 1 < pts.size(); i += 2) {
        const double x0 = pts[i - 2], y0 = pts[i - 1], x1 = pts[i], y1 = pts[i + 1];
        const double len = std::hypot(x1 - x0, y1 - y0);
        for (double t = 0; t <= len; t += 0.25) {
            const double px = x0 + (x1 - x0) * t / len, py = y0 + (y1 - y0) * t / len;
            if (px > r.x && px < r.x + r.width && py > r.y && py < r.y + r.height)
                return true;
        }
    }
    return false;
}

struct Route : ::testing::Test {
    t_jpatcher *p = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jbox *box(double x, double y, double w = 40, double h = 20)
    {
        t_testbox *b = testbox_new(p, x, y, 1, 1);
        if (!b)
            return nullptr;
        b->tb_box.b_patching_rect = t_rect{x, y, w, h};
        return &b->tb_box;
    }
    t_plixerr route(t_jpatchline *l) { return (t_plixerr)(intptr_t)object_method(l, gensym("route")); }
};

TEST_F(Route, GoesAroundTheBoxesInTheWay)
{
    struct {
        const char *what;
        double ax, ay, bx, by;          /* source and destination boxes */
        std::vector<t_rect> obstacles;
    } cases[] = {
        {"one box between, straight below", 100, 10, 100, 300, {{60, 140, 120, 40}}},
        {"two boxes staggered", 100, 10, 300, 400, {{40, 120, 200, 30}, {180, 250, 200, 30}}},
        {"destination above the source", 100, 300, 320, 20, {{200, 100, 60, 200}}},
    };
    for (const auto &k : cases) {
        t_jbox *a = box(k.ax, k.ay), *b = box(k.bx, k.by);
        std::vector<t_jbox *> made;
        for (const t_rect &r : k.obstacles)
            made.push_back(box(r.x, r.y, r.width, r.height));
        t_jpatchline *l = test_connect(p, a, 0, b, 0);
        ASSERT_NE(l, nullptr) << k.what;
        ASSERT_TRUE(crosses(all_points(l), k.obstacles[0]) || k.obstacles.size() > 1 || k.ay > k.by)
            << k.what << ": the fixture's straight cord must meet an obstacle";
        EXPECT_EQ(route(l), 0) << k.what;
        const Points pts = all_points(l);
        ASSERT_GE(pts.size(), 6u) << k.what;
        for (const t_rect &r : k.obstacles)
            EXPECT_FALSE(crosses(pts, r)) << k.what << ": through the box at " << r.x << "," << r.y;
        // Right angles between the midpoints, and the ends are left and reached vertically.
        for (size_t i = 4; i + 3 < pts.size(); i += 2)
            EXPECT_TRUE(pts[i] == pts[i - 2] || pts[i + 1] == pts[i - 1]) << k.what << ": slanted at point " << i / 2;
        EXPECT_DOUBLE_EQ(pts[2], pts[0]) << k.what << ": leaves the outlet straight down";
        EXPECT_DOUBLE_EQ(pts[pts.size() - 4], pts[pts.size() - 2]) << k.what << ": reaches the inlet straight";
        object_free(l);
        for (t_jbox *m : made)
            object_free(m);
        object_free(a);
        object_free(b);
    }
}

TEST_F(Route, AClearWayGivesTwoBendsAtTheOutletsHeight)
{
    // Nothing between: the path is one straight run of cells, so the two points share the first one's height
    // and stand under the outlet and over the inlet.
    t_jbox *a = box(100, 10), *b = box(100, 200);
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(route(l), 0);
    double sx, sy, ex, ey;
    jpatchline_getstartpoint(l, &sx, &sy);
    jpatchline_getendpoint(l, &ex, &ey);
    ASSERT_EQ(l->l_midpoints->count, 2);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[0], sx);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[2], ex);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[1], l->l_midpoints->xy[3]);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[1], (double)((t_atom_long)sy / 3 + 1) * 3);
}

TEST_F(Route, APanelBehindTheBoxesIsNoObstacle)
{
    // A box that holds the source or the destination box (a panel behind them) is left out of the
    // obstacles: the route runs across it as across open ground, bending as it would without it.
    struct {
        const char *what;
        t_rect panel;
    } cases[] = {
        {"behind both boxes", {0, 0, 600, 600}},
        {"behind the source only, reaching far down", {90, 0, 70, 300}},
        {"behind the destination only, reaching far up", {290, 100, 60, 330}},
    };
    for (const auto &k : cases) {
        t_jbox *a = box(100, 10), *b = box(300, 400);
        t_jbox *panel = box(k.panel.x, k.panel.y, k.panel.width, k.panel.height);
        ASSERT_TRUE(a && b && panel) << k.what;
        t_jpatchline *l = test_connect(p, a, 0, b, 0);
        ASSERT_NE(l, nullptr) << k.what;
        EXPECT_EQ(route(l), 0) << k.what;
        const Points withpanel = all_points(l);
        object_free(panel);
        EXPECT_EQ(route(l), 0) << k.what;
        EXPECT_EQ(withpanel, all_points(l)) << k.what;
        object_free(l);
        object_free(a);
        object_free(b);
    }
}

TEST_F(Route, ARouteThatRunsOutLeavesTheStraightCord)
{
    // A wall far wider than any detour the budget allows, between outlet and inlet: the search runs out, the
    // old midpoints go and the cord runs straight.
    t_jbox *a = box(30000, 10), *b = box(30000, 900);
    t_jbox *wall = box(0, 300, 60000, 300);
    ASSERT_TRUE(a && b && wall);
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    atom mid[4];
    atom_setfloat(mid, 20), atom_setfloat(mid + 1, 100), atom_setfloat(mid + 2, 20), atom_setfloat(mid + 3, 800);
    ASSERT_EQ(jpatchline_settrail(l, 4, mid), 0);
    EXPECT_EQ(route(l), -1);
    EXPECT_EQ(l->l_midpoints->count, 0);
    EXPECT_EQ(l->l_routedata, nullptr) << "the route data lives only inside the route";
}

TEST_F(Route, StepCostsFollowBoxesMarginsTurnsAndNegativeCells)
{
    // The cord's own boxes are obstacles like any other: a covers pixels 30..70 x 30..50, its margin 20..80 x
    // 20..60; b lies far away.
    t_jbox *a = box(30, 30), *b = box(300, 300);
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    t_astar *s = astar_new((object *)l, 1500);
    ASSERT_NE(s, nullptr);
    struct {
        const char *what;
        t_atom_long x, y, d;    /* the step: into cell (x, y) by direction d (3 right, 5 down) */
        t_atom_long cameby;     /* direction by which the parent cell was reached */
        t_atom_long want;
    } cases[] = {
        {"straight on, open ground", 51, 50, 3, 3, 10},
        {"a turn", 50, 51, 5, 3, 20},
        {"into a box (cell 15,12 covers pixels 45..47 x 36..38)", 15, 12, 3, 3, 500},
        {"into a margin (cell 8,8 covers pixels 24..26)", 8, 8, 3, 3, 20},
        {"a turn into a box", 15, 12, 5, 3, 1000},
        {"a negative cell, even over a box's margin", -1, 8, 3, 3, 100},
        {"the cell holding the box's last column (pixels 69..71)", 23, 12, 3, 3, 500},
        {"the next cell is margin", 24, 12, 3, 3, 20},
    };
    jpatchline_route_init(l);
    ASSERT_NE(l->l_routedata, nullptr);
    for (const auto &k : cases) {
        t_astarnode parent = {nullptr, k.cameby, k.x - (k.d == 3 ? 1 : 0), k.y - (k.d == 5 ? 1 : 0), 0, 0, 0};
        EXPECT_EQ(jpatchline_movementcost(l, s, &parent, k.x, k.y, k.d), k.want) << k.what;
    }
    jpatchline_route_uninit(l);
    EXPECT_EQ(l->l_routedata, nullptr);
    // Without route data only turns and negative cells weigh.
    t_astarnode parent = {nullptr, 3, 14, 12, 0, 0, 0};
    EXPECT_EQ(jpatchline_movementcost(l, s, &parent, 15, 12, 3), 10);
    object_free(s);
}

} // namespace

} // namespace jpatchline_route_test
