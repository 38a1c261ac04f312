// A box's inlets and outlets: numbering, placement along the edges (the table of widths and counts), stored
// inlet x positions, connection tests and the order in which an outlet's connections are served (a
// subpatcher box's inlets and outlets following its inlet and outlet boxes are the objects' tests, with the
// real boxes).
#include <gtest/gtest.h>

#include "boxgeom_helper.h"
#include "patcher/box/jbox_io.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace jbox_io_test {

namespace {

class BoxIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        gp = geom_patcher_new();
        g_geomlog.clear();
    }
    void TearDown() override
    {
        for (t_geombox *b : made)
            geombox_free(b);
        geom_patcher_free(gp);
    }
    t_jbox *box(const char *tag, double x, double y, double w, long inlets, long outlets, double h = 20)
    {
        made.push_back(geombox_new(gp.p, tag, x, y, w, h, inlets, outlets));
        return &made.back()->g_box;
    }
    geom_patcher gp;
    std::vector<t_geombox *> made;
};

struct placement_case {
    double width;
    long count;
    long n;
    double x, w;
};

TEST_F(BoxIO, PlacementFollowsWidthAndCount)
{
    const placement_case cases[] = {
        {20, 1, 0, 6, 7},        // 13 fits within 17: the target width at the inset
        {12, 1, 0, 3, 6},        // too narrow to centre: 6 wide, 9 from the right
        {5, 1, 0, 0.5, 4},       // narrower still: 0.8 of the width from 0.1 of it
        {15.5, 1, 0, 6, 7},      // squeezed to 6 around the inset, then the first one is put back at 6, 7 wide
        {40, 8, 0, 4, 4},        // 8 in 40: 4 wide, the inset becomes (40 - 28) / 2 = 6
        {40, 8, 1, 8, 4},
        {40, 8, 7, 32, 4},
        {100, 3, 0, 6, 7},       // the documented example
        {100, 3, 1, 46.5, 7},
        {100, 3, 2, 87, 7},
        {50, 5, 1, 17.25 - 31 * 0.85 / 4.15 / 2, 31 * 0.85 / 4.15},   // between 4 and the target width
        {50, 5, 0, 6, 7},
        {30, 4, 0, 6, 7},        // inset 9 from the crowding rule; the first one is put back at 6
        {30, 4, 3, 19, 4},
    };
    for (const placement_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << ", " << c.count << " inlets, #" << c.n);
        t_jbox *b = box("b", 0, 0, c.width, c.count, 1);
        t_rect r;
        double extra = 0;
        ASSERT_EQ(jbox_ioplacement(b, nullptr, c.n, &r, &extra, 0), 0);
        EXPECT_NEAR(r.x, c.x, 1e-9);
        EXPECT_NEAR(r.width, c.w, 1e-9);
        EXPECT_DOUBLE_EQ(r.y, -4);
        EXPECT_DOUBLE_EQ(r.height, 8);
        EXPECT_DOUBLE_EQ(extra, 3);
    }
}

TEST_F(BoxIO, OutletsSitOnTheBottomEdgeAndCountsBoundTheNumbers)
{
    t_jbox *b = box("b", 0, 0, 100, 3, 2, 30);
    t_rect r;
    ASSERT_EQ(jbox_ioplacement(b, nullptr, 1, &r, nullptr, 1), 0);
    EXPECT_DOUBLE_EQ(r.y, 26);
    EXPECT_DOUBLE_EQ(r.height, 8);
    EXPECT_DOUBLE_EQ(r.x, 100 - 9.5 - 3.5);
    EXPECT_EQ(jbox_ioplacement(b, nullptr, 2, &r, nullptr, 1), -1);
    EXPECT_EQ(jbox_ioplacement(b, nullptr, 3, &r, nullptr, 0), -1);
    EXPECT_EQ(jbox_ioplacement(b, nullptr, -1, &r, nullptr, 0), -1);
    EXPECT_EQ(jbox_ioplacement(b, nullptr, 0, nullptr, nullptr, 0), -1);
    // The narrowest width keeping the target width: 3 inlets, 7 each, half a width apart, the insets around.
    EXPECT_DOUBLE_EQ(jbox_iowidth(b), 7 * 0.5 * 2 + 3 * 7 + 2 * 6);
}

TEST_F(BoxIO, PlacingAllAtOnceAnswersWhatPlacingOneByOneDoes)
{
    struct ports_case {
        double width;
        long inlets, outlets, asked;
    };
    const ports_case cases[] = {
        {100, 3, 2, 3}, {40, 8, 1, 8}, {30, 4, 4, 2},   // fewer asked than there are: only those
        {12, 1, 1, 5},                                   // more asked: only what there is
        {5, 9, 0, 9}, {0, 2, 2, 2},
    };
    for (const ports_case &c : cases) {
        t_jbox *b = box("b", 0, 0, c.width, c.inlets, c.outlets);
        for (long outlet = 0; outlet < 2; outlet++) {
            SCOPED_TRACE(::testing::Message() << "width " << c.width << ", " << (outlet ? "outlets" : "inlets"));
            const long have = outlet ? c.outlets : c.inlets;
            std::vector<t_rect> all((size_t)c.asked + 1, t_rect{-7, -7, -7, -7});
            const long placed = jbox_ioplacements(b, outlet, all.data(), c.asked);
            ASSERT_EQ(placed, std::min(have, c.asked));
            for (long n = 0; n < placed; n++) {
                t_rect one;
                ASSERT_EQ(jbox_ioplacement(b, nullptr, n, &one, nullptr, outlet), 0);
                EXPECT_EQ(all[(size_t)n].x, one.x) << "#" << n;
                EXPECT_EQ(all[(size_t)n].y, one.y) << "#" << n;
                EXPECT_EQ(all[(size_t)n].width, one.width) << "#" << n;
                EXPECT_EQ(all[(size_t)n].height, one.height) << "#" << n;
            }
            EXPECT_EQ(all[(size_t)placed].x, -7) << "nothing written past what was placed";
        }
    }
    t_rect r;
    EXPECT_EQ(jbox_ioplacements(nullptr, 0, &r, 1), 0);
    EXPECT_EQ(jbox_ioplacements(box("b", 0, 0, 50, 2, 0), 0, &r, 0), 0);
}

TEST_F(BoxIO, NumberingCountsTheFirstInletOnlyWhenDrawn)
{
    t_jbox *b = box("b", 0, 0, 100, 3, 2);
    t_inlet *first = b->b_ob.o_inlet;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(jbox_numinlets(b), 3);
    EXPECT_EQ(jbox_getinlet(b, 0), static_cast<void *>(b));
    EXPECT_EQ(jbox_getinlet(b, 1), first);
    EXPECT_EQ(jbox_getinlet(b, 2), first->i_next);
    EXPECT_EQ(jbox_getinlet(b, 3), nullptr);
    EXPECT_EQ(jbox_getinletindex(b, first->i_next), 2);
    EXPECT_EQ(jbox_getoutletindex(b, jbox_getoutlet(b, 1)), 2);
    EXPECT_EQ(jbox_getoutlet(b, 2), nullptr);
    // The stored x positions are the integer parts of the placed x: 46.5 and 87.
    EXPECT_EQ(first->i_xpos, 46);
    EXPECT_EQ(first->i_next->i_xpos, 87);
    b->b_drawfirstin = 0;
    EXPECT_EQ(jbox_numinlets(b), 2);
    EXPECT_EQ(jbox_getinlet(b, 0), first);
}

TEST_F(BoxIO, ABoxWithoutFirstInletObjectHasNoPorts)
{
    t_jbox *b = box("b", 0, 0, 60, 1, 0);
    t_jbox *src = box("s", 0, 0, 60, 1, 1);
    b->b_firstin = nullptr;
    jbox_io(b);
    EXPECT_EQ(b->b_ob.o_inlet, nullptr);
    EXPECT_EQ(jbox_numoutlets(b), 0);
    EXPECT_EQ(jbox_numinlets(b), 1);   // drawfirstin still counts the (missing) object's own inlet
    EXPECT_EQ(jbox_getinlet(b, 0), nullptr);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, src, 0, 0), 0);
    b->b_drawfirstin = 0;
    EXPECT_EQ(jbox_numinlets(b), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, src, 0, -1), 0);
}

TEST_F(BoxIO, ConnectionTests)
{
    t_jbox *a = box("A", 0, 0, 60, 1, 2);
    t_jbox *b = box("B", 0, 100, 60, 3, 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 1), 1);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 2, 1), 0);          // beyond the last outlet
    EXPECT_EQ(jbox_outletcanconnect(b, a, 2), 0);
    EXPECT_EQ(jbox_outletcanconnect(b, a, 1), 1);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 3), 0);          // beyond the last inlet
    EXPECT_EQ(jbox_outletcanconnecttoinlet(a, a, 0, 0), 0);          // a box to itself
    EXPECT_EQ(jbox_outletcanconnecttoinlet(a, b, 0, 0), 0);          // b has no outlets
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, -1, -1), 0);        // any to any
    EXPECT_EQ(jbox_outletcanconnecttoinlet(nullptr, a, 0, 0), 0);
    // An existing connection may not be made again; another outlet or inlet still may.
    ASSERT_EQ(outlet_add(jbox_getoutlet(a, 0), static_cast<object *>(jbox_getinlet(b, 1))), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 1), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, -1), 1);
    EXPECT_EQ(jbox_inletcanconnect(a, b, 1), 1);                     // through a's second outlet
    ASSERT_EQ(outlet_add(jbox_getoutlet(a, 1), static_cast<object *>(jbox_getinlet(b, 1))), 0);
    EXPECT_EQ(jbox_inletcanconnect(a, b, 1), 0);
    outlet_rm(jbox_getoutlet(a, 0), static_cast<object *>(jbox_getinlet(b, 1)));
    outlet_rm(jbox_getoutlet(a, 1), static_cast<object *>(jbox_getinlet(b, 1)));
}

TEST_F(BoxIO, MessagesLeaveRightmostDestinationFirstAndLowerFirstAtEqualX)
{
    t_jbox *src = box("S", 0, 0, 60, 1, 1);
    t_jbox *left = box("L", 100, 50, 40, 1, 0);
    t_jbox *right = box("R", 200, 50, 40, 1, 0);
    t_jbox *high = box("H", 100.4, 10, 40, 1, 0);
    t_jbox *low = box("W", 100.9, 80, 40, 1, 0);
    t_jbox *wide = box("T", 300, 50, 100, 3, 0);
    t_outlet *o = jbox_getoutlet(src, 0);
    // Connected so that the newest-first order is the opposite of the wanted one.
    for (t_jbox *d : {right, low, high, left})
        ASSERT_EQ(outlet_add(o, &d->b_ob), 0);
    ASSERT_EQ(outlet_add(o, static_cast<object *>(jbox_getinlet(wide, 2))), 0);   // x 300 + 87
    ASSERT_EQ(outlet_add(o, static_cast<object *>(jbox_getinlet(wide, 1))), 0);   // x 300 + 46
    outlet_int(o, 1);
    EXPECT_EQ((std::vector<std::string>{"T:1", "T:2", "L:0", "H:0", "W:0", "R:0"}), g_geomlog);
    g_geomlog.clear();
    jbox_sort_outlet(src, o);
    outlet_int(o, 1);
        // L, H and W share the integer x 100: the lowest first.
    EXPECT_EQ((std::vector<std::string>{"T:2", "T:1", "R:0", "W:0", "L:0", "H:0"}), g_geomlog);
    double x = 0, y = 0;
    jbox_inlet_loc(nullptr, jbox_getinlet(wide, 1), &x, &y);
    EXPECT_DOUBLE_EQ(x, 346);
    EXPECT_DOUBLE_EQ(y, 50);
    for (t_jbox *d : {left, right, high, low})
        outlet_rm(o, &d->b_ob);
    outlet_rm(o, static_cast<object *>(jbox_getinlet(wide, 1)));
    outlet_rm(o, static_cast<object *>(jbox_getinlet(wide, 2)));
}

TEST_F(BoxIO, DynamicInletsArePlacedAgainWhenTheChangeEnds)
{
    t_jbox *b = box("D", 0, 0, 100, 2, 0);
    t_inlet *first = static_cast<t_inlet *>(jbox_getinlet(b, 1));
    EXPECT_EQ(first->i_xpos, 100 - 9.5 - 3.5);
    t_geombox *g = made.back();
    jbox_dynlet_begin(b);
    g->g_proxies[g->g_nproxies] = proxy_append(g, g->g_nproxies + 1, &g->g_stuff);
    g->g_nproxies++;
    jbox_dynlet_end(b);
    EXPECT_EQ(jbox_numinlets(b), 3);
    EXPECT_EQ(first->i_xpos, 46);
    EXPECT_EQ(static_cast<t_inlet *>(jbox_getinlet(b, 2))->i_xpos, 87);
}

TEST_F(BoxIO, IsConnectedAsksThePatchersCords)
{
    t_testbox *a = testbox_new(gp.p, 0, 0, 1, 2), *b = testbox_new(gp.p, 0, 100, 3, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(gp.p, &a->tb_box, 1, &b->tb_box, 2);
    if (!l) {
        object_free(a);
        object_free(b);
    }
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(jbox_io_isconnected(&a->tb_box, 1, 1), 1);
    EXPECT_EQ(jbox_io_isconnected(&a->tb_box, 0, 1), 0);
    EXPECT_EQ(jbox_io_isconnected(&b->tb_box, 2, 0), 1);
    EXPECT_EQ(jbox_io_isconnected(&b->tb_box, 1, 0), 0);
    EXPECT_EQ(jbox_io_isconnected(&b->tb_box, 2, 1), 0);
    object_free(l);
    EXPECT_EQ(jbox_io_isconnected(&a->tb_box, 1, 1), 0);
    object_free(a);
    object_free(b);
}

} // namespace

} // namespace jbox_io_test
