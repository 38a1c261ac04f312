// Where a cord runs: its ends at the outlet and inlet centres, the midpoint list's capacity, snapping each
// point to its neighbour within the threshold, pulling the ends straight, inserting and removing points with
// out-of-range indices, moving a segment along its own direction, laying a cord out in right angles, and
// the "linechanged" notice after every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace jpatchline_geometry_test {

namespace {

typedef std::vector<double> Points;   // x0, y0, x1, y1, ...

/* Two test boxes 40 x 20: a's single outlet has its centre at (103, 30), b's single inlet at (309.5, 400),
** so the cord from a to b starts at (103, 30) and ends one pixel above the inlet centre, at (309.5, 399). */
struct Cords : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        // The first port's centre lies 9.5 in from the left edge: 93.5 + 9.5 = 103 for the outlet,
        // 300 + 9.5 = 309.5 for the inlet. The outlet sits on the bottom edge, 10 + 20 = 30.
        t_testbox *ta = testbox_new(p, 93.5, 10, 1, 1), *tb = testbox_new(p, 300, 400, 1, 0);
        ASSERT_TRUE(ta && tb);
        a = &ta->tb_box;
        b = &tb->tb_box;
    }
    // The tests free no box or cord themselves; releasing the patcher is the whole teardown, so a
    // cord must be back in a valid state when a test ends.
    void TearDown() override { object_free(p); }

    t_jpatchline *connected() { return test_connect(p, a, 0, b, 0); }

    /* A cord with one box: from a's outlet with no destination yet, or to b's inlet with no source yet. */
    t_jpatchline *pending(bool hassource)
    {
        // The arguments are patcher, source box, outlet number, destination box, inlet number. The
        // missing box is passed as the integer 0 rather than as an object atom.
        atom av[5];
        atom_setobj(av, p);
        if (hassource) {
            atom_setobj(av + 1, a);
            atom_setlong(av + 3, 0);
        } else {
            atom_setlong(av + 1, 0);
            atom_setobj(av + 3, b);
        }
        atom_setlong(av + 2, 0);
        atom_setlong(av + 4, 0);
        return static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    }
};

/* The points as they are, without snapping. */
void put(t_jpatchline *l, const Points &pts)
{
    // A fatal failure here leaves this helper but not the calling test. The points must come as
    // whole x, y pairs, since the copy below runs over all of the numbers.
    ASSERT_EQ(jpatchline_alloctrail(l, (t_atom_long)pts.size() / 2), 0);
    // Allocating secures room but does not set how many points are in use: a list that is kept
    // still has its old count, and a new one starts at zero.
    l->l_midpoints->count = (t_atom_long)pts.size() / 2;
    for (size_t i = 0; i < pts.size(); i++)
        l->l_midpoints->xy[i] = pts[i];
}

Points points(t_jpatchline *l)
{
    if (!l->l_midpoints)
        return Points{};   // a cord that never had a bend has no list
    return Points(l->l_midpoints->xy, l->l_midpoints->xy + 2 * l->l_midpoints->count);
}

// Goes through the attribute setter, so the cord snaps the points, sets its straight flags and
// sends its notice; put() above bypasses all of that. An empty list is passed on as zero atoms.
t_plixerr set_midpoints(t_jpatchline *l, const Points &pts)
{
    std::vector<atom> av;
    for (double v : pts)
        av.push_back(F(v));
    return object_attr_setvalueof(l, gensym("midpoints"), (long)av.size(), av.data());
}

Points start_of(t_jpatchline *l)
{
    // Starting at -1 makes a coordinate the call never wrote show up as a mismatch, since no
    // expected end point in these tests has that value.
    double x = -1, y = -1;
    jpatchline_getstartpoint(l, &x, &y);
    return {x, y};
}

Points end_of(t_jpatchline *l)
{
    double x = -1, y = -1;
    jpatchline_getendpoint(l, &x, &y);
    return {x, y};
}

/* The cord notices the test's view heard; what counts here is how many are "linechanged". */
std::vector<std::string> g_cord_notices;

// Other notices the view may have recorded are passed over, so a test can count changes without
// depending on what else the patcher announces.
long linechanged_heard()
{
    return (long)std::count(g_cord_notices.begin(), g_cord_notices.end(), "linechanged");
}

} // namespace

// ------------------------------------------------------------------------------------------------ the ends

TEST_F(Cords, EndsAreTheOutletAndInletCentresElseTheNearestPoint)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(start_of(l), (Points{103, 30}));
    EXPECT_EQ(end_of(l), (Points{309.5, 399}));

    // The third of three outlets of a 40-wide box at x 150 has its centre 30.5 in.
    t_testbox *c = testbox_new(p, 150, 100, 1, 3);
    ASSERT_NE(c, nullptr);
    t_jpatchline *l3 = test_connect(p, &c->tb_box, 2, b, 0);
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(start_of(l3), (Points{180.5, 120}));

    // Each of these cords has one end held by a box and one dangling, so the dangling end has to
    // be derived from the midpoints or, with none, from the held end.
    t_jpatchline *noend = pending(true), *nostart = pending(false);
    ASSERT_TRUE(noend && nostart);
    EXPECT_EQ(end_of(noend), start_of(noend)) << "no destination and no midpoints: the start stands in";
    EXPECT_EQ(start_of(nostart), end_of(nostart)) << "no source and no midpoints: the end stands in";
    put(noend, {70, 200, 80, 210});
    put(nostart, {10, 20, 30, 40});
    EXPECT_EQ(end_of(noend), (Points{80, 210})) << "the dangling end is the last midpoint";
    EXPECT_EQ(start_of(nostart), (Points{10, 20})) << "the dangling start is the first midpoint";

    // An outlet the box does not have: an error, and the point is (0, 0).
    l->l_outletnum = 5;
    // Neither 7 can survive: the failing call has to write zeros as well as return an error.
    double x = 7, y = 7;
    EXPECT_NE(jpatchline_getstartpoint(l, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Outlet 0 is the one this cord really uses; the valid number is back before the fixture frees
    // the patcher.
    l->l_outletnum = 0;
}

// ------------------------------------------------------------------------------------------------ capacity

TEST_F(Cords, TheListGrowsOnlyWhenTooSmallAndNeverBelowTen)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_midpoints, nullptr) << "a new cord has no list";
    ASSERT_EQ(jpatchline_alloctrail(l, 0), 0);
    ASSERT_NE(l->l_midpoints, nullptr);
    EXPECT_EQ(l->l_midpoints->capacity, 10) << "a cord's first list";
    // A request above the capacity grows the list to exactly that number: from 10, asking for 11
    // gives 11, with no spare room. The last row asks for 2^41 points, which cannot be met, and
    // expects the old block, capacity and points to remain.
    const struct Case {
        t_atom_long before, n;
        t_plixerr result;
        t_atom_long after;
        bool sameblock;
    } cases[] = {
        {10, 0, 0, 10, true},  {10, 10, 0, 10, true}, {10, 11, 0, 11, false},
        {11, 3, 0, 11, true},  {30, 29, 0, 30, true}, {10, (t_atom_long)1 << 41, PLIX_ERR_OUT_OF_MEM, 10, true},
    };
    for (const Case &k : cases) {
        sysmem_freeptr(l->l_midpoints);   // a list of exactly the capacity wanted
        // The pointer has to be cleared after the free, or the next allocation would inspect a
        // released block instead of starting a first list.
        l->l_midpoints = nullptr;
        ASSERT_EQ(jpatchline_alloctrail(l, k.before), 0);
        put(l, {1, 2, 3, 4});
        // Kept for comparing addresses and never read through, because a successful growth
        // replaces the block.
        t_jpatchline_midpoints *was = l->l_midpoints;
        SCOPED_TRACE("capacity " + std::to_string(k.before) + ", wanted " + std::to_string(k.n));
        EXPECT_EQ(jpatchline_alloctrail(l, k.n), k.result);
        EXPECT_EQ(l->l_midpoints->capacity, k.after);
        EXPECT_EQ(l->l_midpoints == was, k.sameblock);
        // A list kept keeps its points; a new list starts empty.
        EXPECT_EQ(points(l), k.sameblock ? (Points{1, 2, 3, 4}) : Points{});
    }
}

// ------------------------------------------------------------------------------------------------ snapping

TEST_F(Cords, SettingMidpointsSnapsEachPointAndStraightensTheEnds)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    // Each point is compared with its neighbour after that one has snapped: with the outlet at x
    // 103, 100 becomes 103, and the next 100 then follows it. The limit is inclusive between bends
    // (206 against 200 snaps at threshold 6) but exclusive at the inlet (303.5 is exactly 6 from
    // 309.5 and stays). When a two-point cord's middle segment is level, both ends go straight
    // however far they are from the boxes.
    const struct Case {
        const char *what;
        double threshold;
        Points in, out;
        int straightstart, straightend;   // -1: not looked at (fewer than two points)
    } cases[] = {
        {"nearly vertical points take the outlet's x", 6, {100, 50, 100, 80}, {103, 50, 103, 80}, 1, 0},
        {"a nearly level bend takes its neighbour's height",
         6, {150, 100, 152, 200, 250, 204, 260, 300}, {150, 100, 150, 200, 250, 200, 260, 300}, 0, 0},
        {"a bend exactly at the threshold snaps",
         6, {150, 100, 150, 200, 250, 206, 260, 300}, {150, 100, 150, 200, 250, 200, 260, 300}, 0, 0},
        {"a bend past the threshold stays",
         6, {150, 100, 150, 200, 250, 206.5, 260, 300}, {150, 100, 150, 200, 250, 206.5, 260, 300}, 0, 0},
        {"threshold 0 snaps nothing",
         0, {150, 100, 152, 200, 250, 204, 260, 300}, {150, 100, 152, 200, 250, 204, 260, 300}, 0, 0},
        {"the first bend keeps its height beside the outlet",
         6, {200, 33, 200, 150, 250, 300}, {200, 33, 200, 150, 250, 300}, 0, 0},
        {"level ends are pulled under the outlet and over the inlet",
         6, {150, 200, 250, 203}, {103, 200, 309.5, 200}, 1, 1},
        {"a last point within 6 of the inlet is pulled over it",
         6, {150, 100, 150, 300, 305, 380}, {150, 100, 150, 300, 309.5, 380}, 0, 1},
        {"a last point 6 away from the inlet stays",
         6, {150, 100, 150, 300, 303.5, 380}, {150, 100, 150, 300, 303.5, 380}, 0, 0},
        {"an odd number leaves out the last", 6, {150, 100, 150, 300, 7}, {150, 100, 150, 300}, 0, 0},
        {"a single point beside the outlet", 6, {105, 60}, {103, 60}, -1, -1},
        {"no numbers, no midpoints", 6, {}, {}, -1, -1},
    };
    // One cord serves all rows, so each set must replace the previous list completely, including
    // going back to no points in the last row.
    for (const Case &k : cases) {
        // The setter reads the threshold while it snaps, so it has to be in place before the
        // points are set.
        l->l_straightthresh = k.threshold;
        // The flags start opposite to what is expected, so each must be set or cleared.
        l->l_straightstart = k.straightstart == 1 ? 0 : 1;
        l->l_straightend = k.straightend == 1 ? 0 : 1;
        EXPECT_EQ(set_midpoints(l, k.in), 0) << k.what;
        // Exact comparison of doubles works because the coordinates are whole or half numbers,
        // which binary floating point holds without rounding.
        EXPECT_EQ(points(l), k.out) << k.what;
        if (k.straightstart >= 0) {
            EXPECT_EQ(l->l_straightstart, k.straightstart) << k.what;
            EXPECT_EQ(l->l_straightend, k.straightend) << k.what;
        }
    }
}

// With no outlet to line up with, the first point's reference is the second point, and that must
// be the incoming one rather than the one still stored.
TEST_F(Cords, TheFirstPointOfACordWithoutSourceSnapsToTheNewSecondPoint)
{
    t_jpatchline *l = pending(false);
    ASSERT_NE(l, nullptr);
    // Leaves 500 as the stored second x. Measured against that, the 100 set next would be 400 away
    // and would not snap.
    ASSERT_EQ(set_midpoints(l, {500, 0, 500, 10}), 0);
    // The first point is 3 left of the new second point: it takes that x, whatever the list held before.
    ASSERT_EQ(set_midpoints(l, {100, 50, 103, 200, 300, 250}), 0);
    EXPECT_EQ(points(l), (Points{103, 50, 103, 200, 300, 250}));
    // The first two points now share x 103, and that counts as a straight start even though no box
    // holds that end.
    EXPECT_EQ(l->l_straightstart, 1);
}

TEST_F(Cords, PastedMidpointsMoveByThePasteOffset)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    // The offset belongs to the patcher, not the cord, and is added to every point: (200, 150)
    // becomes (215, 165). After the shift neighbouring points, outlet and inlet included, differ
    // by at least 14.5 in x and in y, so snapping does not blur the result.
    p->p_newboxoffset = t_pt{15, 15};
    EXPECT_EQ(set_midpoints(l, {200, 150, 230, 250, 280, 330}), 0);
    p->p_newboxoffset = t_pt{0, 0};
    EXPECT_EQ(points(l), (Points{215, 165, 245, 265, 295, 345}));
}

TEST_F(Cords, SetmidpointSnapsOnePointAtAClampedIndex)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    atom rv;
    // The cord has no list at all yet; the call must report failure without creating a point.
    EXPECT_EQ(jpatchline_setmidpoint(l, 0, 1, 1), -1) << "an empty list";
    EXPECT_EQ(points(l), Points{});
    // An index outside the list means the last point, and that holds for negative ones too: -5
    // does not become 0. The chosen point snaps to the one before it, or to the outlet for index
    // 0, while the other points stay as they are. So y 203 becomes 200, but x 160 stays 10 away
    // from 150.
    const struct Case {
        long index;
        double x, y;
        Points out;
    } cases[] = {
        {99, 260, 203, {150, 100, 150, 200, 260, 200}},   // the last, level with the one before
        {-5, 160, 260, {150, 100, 150, 200, 160, 260}},   // the last, not near enough to snap
        {0, 105, 60, {103, 60, 150, 200, 250, 300}},      // under the outlet
        {1, 153, 250, {150, 100, 150, 250, 250, 300}},    // under the point before
    };
    for (const Case &k : cases) {
        put(l, {150, 100, 150, 200, 250, 300});
        EXPECT_EQ(object_method_typed(l, gensym("setmidpoint"), 3, atoms({(int)k.index, k.x, k.y}).data(), &rv), 0);
        EXPECT_EQ(points(l), k.out) << "index " << k.index;
    }
}

// ------------------------------------------------------------------------------------------------ insert and remove

TEST_F(Cords, InsertAndRemoveClampTheirIndex)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    // Inserting puts the new point before the one at the index; an index that is negative or not
    // below the count appends. Removing with such an index takes the last point. Neither message
    // snaps: points just 1 apart come back unchanged.
    const struct Case {
        const char *message;
        long index;
        Points out;
    } cases[] = {
        {"insertsegment", -1, {1, 1, 2, 2, 3, 3, 9, 9}}, {"insertsegment", 99, {1, 1, 2, 2, 3, 3, 9, 9}},
        {"insertsegment", 3, {1, 1, 2, 2, 3, 3, 9, 9}},  {"insertsegment", 0, {9, 9, 1, 1, 2, 2, 3, 3}},
        {"insertsegment", 2, {1, 1, 2, 2, 9, 9, 3, 3}},  {"removesegment", 99, {1, 1, 2, 2}},
        {"removesegment", -1, {1, 1, 2, 2}},             {"removesegment", 0, {2, 2, 3, 3}},
        {"removesegment", 1, {1, 1, 3, 3}},
    };
    for (const Case &k : cases) {
        put(l, {1, 1, 2, 2, 3, 3});
        // The first letter tells the two messages apart: inserting needs the point's coordinates
        // after the index, removing takes the index alone.
        std::vector<atom> av = k.message[0] == 'i' ? atoms({(int)k.index, 9., 9.}) : atoms({(int)k.index});
        EXPECT_EQ(object_method_typed(l, gensym(k.message), (long)av.size(), av.data(), nullptr), 0);
        EXPECT_EQ(points(l), k.out) << k.message << " " << k.index;
    }
    // This leaves an allocated list with a count of zero, which differs from the missing list of a
    // new cord. Removing from it succeeds and does nothing.
    put(l, {});
    EXPECT_EQ(jpatchline_removesegment(l, 0), 0);
    EXPECT_EQ(points(l), Points{}) << "an empty list stays empty";
}

TEST_F(Cords, InsertingIntoAFullListGrowsItByTwenty)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    Points ten;
    for (int i = 0; i < 20; i++)
        ten.push_back(i);
    // Twenty numbers are ten points, which fill the minimum capacity exactly, so the next
    // insertion has to grow the list.
    put(l, ten);
    ASSERT_EQ(l->l_midpoints->capacity, 10);
    // Growth must carry the points over, although jpatchline_alloctrail by itself hands back an
    // empty list when it replaces the block.
    EXPECT_EQ(jpatchline_insertsegment(l, 5, -1, -2), 0);
    EXPECT_EQ(l->l_midpoints->capacity, 30);
    Points want = ten;
    // Point 5 begins at number 2 * 5 = 10 in the flat x, y sequence.
    want.insert(want.begin() + 10, {-1, -2});
    EXPECT_EQ(points(l), want);
}

// ------------------------------------------------------------------------------------------------ moving

TEST_F(Cords, MovesegmentKeepsASegmentsDirectionUnlessFree)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    // Segment 1 is vertical, 2 horizontal, 3 slanted.
    const Points start = {100, 50, 100, 80, 150, 80, 200, 120};
    // The arguments are segment, dx, dy and an optional flag that frees the movement. Segment n
    // joins points n - 1 and n counted from zero, so four points give movable segments 1 to 3.
    // Segments 0 and 4 reach the boxes and are refused, as is a call lacking dy. A vertical
    // segment takes just dx (100 to 105), a level one just dy (80 to 87), a slanted one both.
    const struct Case {
        std::vector<atom> args;
        t_plixerr result;
        Points out;
    } cases[] = {
        {atoms({1, 5., 7.}), 0, {105, 50, 105, 80, 150, 80, 200, 120}},
        {atoms({1, 5., 7., 1}), 0, {105, 57, 105, 87, 150, 80, 200, 120}},
        {atoms({1, 5., 7., 0}), 0, {105, 50, 105, 80, 150, 80, 200, 120}},
        {atoms({2, 5., 7.}), 0, {100, 50, 100, 87, 150, 87, 200, 120}},
        {atoms({3, 5., 7.}), 0, {100, 50, 100, 80, 155, 87, 205, 127}},
        {atoms({0, 5., 7.}), -1, start},
        {atoms({4, 5., 7.}), -1, start},
        {atoms({1, 5.}), -1, start},
    };
    for (const Case &k : cases) {
        put(l, start);
        atom rv;
        // The message call takes a writable atom array, while the table row is const.
        std::vector<atom> av = k.args;
        EXPECT_EQ(object_method_typed(l, gensym("movesegment"), (long)av.size(), av.data(), &rv), k.result)
            << atoms_text((long)av.size(), av.data());
        EXPECT_EQ(points(l), k.out) << atoms_text((long)av.size(), av.data());
    }
}

TEST_F(Cords, OffsettingMidpointsKeepsStraightEndsStraight)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    put(l, {103, 200, 309.5, 300});
    // put() leaves the flags alone, so they are set by hand. The straight start holds x at 103 and
    // moves down from 200 to 205; the free end moves both ways, to (319.5, 305).
    l->l_straightstart = 1;
    l->l_straightend = 0;
    EXPECT_EQ(jpatchline_offsetmidpoints(l, 10, 5), 0);
    EXPECT_EQ(points(l), (Points{103, 205, 319.5, 305}));
}

// ------------------------------------------------------------------------------------------------ straightening

TEST_F(Cords, StraightenAppliesTheFlagsToTheEndsABoxHolds)
{
    t_jpatchline *l = connected(), *nostart = pending(false), *noend = pending(true);
    ASSERT_TRUE(l && nostart && noend);
    // Straightening changes x and leaves heights alone. Where a box holds the end, the nearest
    // midpoint moves to the box's x; where the end dangles, that midpoint is itself the end, so
    // its neighbour moves instead.
    const struct Case {
        const char *what;
        t_jpatchline *cord;
        char straightstart, straightend;
        Points in, out;
    } cases[] = {
        {"start", l, 1, 0, {70, 200, 300, 300}, {103, 200, 300, 300}},
        {"end", l, 0, 1, {70, 200, 300, 300}, {70, 200, 309.5, 300}},
        {"both", l, 1, 1, {70, 200, 150, 250, 300, 300}, {103, 200, 150, 250, 309.5, 300}},
        {"neither", l, 0, 0, {70, 200, 300, 300}, {70, 200, 300, 300}},
        {"one point is left alone", l, 1, 1, {70, 200}, {70, 200}},
        // Without a source the first point is the start: the second goes under it.
        {"start without source", nostart, 1, 0, {70, 200, 100, 250, 300, 300}, {70, 200, 70, 250, 300, 300}},
        // Without a destination the last point is the end: the one before goes over it.
        {"end without destination", noend, 0, 1, {70, 200, 100, 250, 300, 300}, {70, 200, 300, 250, 300, 300}},
    };
    for (const Case &k : cases) {
        put(k.cord, k.in);
        // The flags go in after the raw points, which need not agree with them; the message is
        // what brings the two into line.
        k.cord->l_straightstart = k.straightstart;
        k.cord->l_straightend = k.straightend;
        atom rv;
        EXPECT_EQ(object_method_typed(k.cord, gensym("straighten"), 0, nullptr, &rv), 0) << k.what;
        EXPECT_EQ(points(k.cord), k.out) << k.what;
    }
}

TEST_F(Cords, LineupMakesRightAnglesDownwardOrAroundUpward)
{
    t_jpatchline *down = connected();
    // From an outlet at (59.5, 320) up to an inlet at (309.5, 99).
    t_testbox *lo = testbox_new(p, 50, 300, 1, 1), *hi = testbox_new(p, 300, 100, 1, 0);
    ASSERT_TRUE(down && lo && hi);
    t_jpatchline *up = test_connect(p, &lo->tb_box, 0, &hi->tb_box, 0);
    ASSERT_NE(up, nullptr);
    // The upward cord leaves 10 below its outlet (320 + 10 = 330), crosses over at the middle x,
    // (59.5 + 309.5) / 2 = 184.5, and comes in 10 above its end (99 - 10 = 89). The downward one
    // needs two bends, at (30 + 399) / 2 = 214.5.
    const struct Case {
        t_jpatchline *cord;
        Points out;
        char straight;
    } cases[] = {
        {down, {103, 214.5, 309.5, 214.5}, 1},   // halfway between 30 and 399
        {up, {59.5, 330, 184.5, 330, 184.5, 89, 309.5, 89}, 1},
    };
    for (const Case &k : cases) {
        // Five points beforehand are more than either layout has, so any left over from the old
        // list would show in the comparison.
        put(k.cord, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        atom rv;
        EXPECT_EQ(object_method_typed(k.cord, gensym("lineup"), 0, nullptr, &rv), 0);
        EXPECT_EQ(points(k.cord), k.out);
        EXPECT_EQ(k.cord->l_straightstart, k.straight);
        EXPECT_EQ(k.cord->l_straightend, k.straight);
    }
}

// ------------------------------------------------------------------------------------------------ notices

TEST_F(Cords, EveryChangeIsAnnouncedAndNothingElse)
{
    t_jpatchline *l = connected();
    ASSERT_NE(l, nullptr);
    object *view = cordnotice_view_new(&g_cord_notices);
    jpatcher_linkview(p, view);
    // The order of the steps matters, since each works on the list and flags the previous ones
    // left. Straightening is silent at first because no flag is set; lineup sets both, after which
    // the call without arguments is announced and the one with 0 is not.
    const struct Step {
        const char *what;
        std::vector<atom> args;
        long notices;
    } steps[] = {
        {"setmidpoint", atoms({0, 1., 1.}), 0},   // the list is empty
        {"midpoints", atoms({150., 100., 150., 200., 250., 300.}), 1},
        {"insertsegment", atoms({1, 150., 150.}), 1},
        {"removesegment", atoms({1}), 1},
        {"setmidpoint", atoms({2, 260., 310.}), 1},
        {"offsetmidpoints", atoms({1., 1.}), 1},
        {"movesegment", atoms({1, 5., 5.}), 1},
        {"movesegment", atoms({9, 5., 5.}), 0},
        {"straighten", atoms({1}), 0},   // no flag is set
        {"lineup", {}, 1},
        {"straighten", {}, 1},
        {"straighten", atoms({0}), 0},
    };
    for (const Step &s : steps) {
        // Clearing before each step ties the count to that step alone and drops anything heard
        // while the view was being linked.
        g_cord_notices.clear();
        std::vector<atom> av = s.args;
        atom rv;
        // The midpoints are an attribute, so this step uses the setter; the other steps are
        // messages sent by name.
        if (std::string(s.what) == "midpoints")
            object_attr_setvalueof(l, gensym("midpoints"), (long)av.size(), av.data());
        else
            object_method_typed(l, gensym(s.what), (long)av.size(), av.data(), &rv);
        EXPECT_EQ(linechanged_heard(), s.notices) << s.what << " " << atoms_text((long)av.size(), av.data());
    }
    // The view is unlinked before it is freed, and both happen before teardown frees the patcher,
    // so no later notice can reach a released view.
    jpatcher_unlinkview(p, view);
    object_free(view);
}

} // namespace jpatchline_geometry_test
