// The snap of moved and sized boxes as a plain function: the ordered edge searches and their guides, the snap
// distance at its boundary, the gap beside a neighbour, cords made vertical, the grid, the edges that do not take
// part, how each box grows, and the numeric feedback texts.
#include <gtest/gtest.h>

#include "ui/patcherview/snap/BoxSnap.h"

#include <cmath>
#include <string>
#include <vector>

namespace BoxSnap_tests {
namespace {

// A move takes part with its left and top edges only, so a move's answer comes back in dL and dT
// while dR and dB stay 0. The extra flag is what tells it from sizing by the top left corner.
constexpr int kMove = boxsnap_left | boxsnap_top | boxsnap_move;

// The order stands for the box's place in the patcher's list. The id is only compared as a
// pointer, so any distinct address will do.
BoxSnapBox box(double x, double y, double w, double h, long order, const void *id)
{
    return {{x, y, w, h}, order, id};
}

// Turns on the object snap alone and leaves the grid and presentation settings at their defaults.
// A distance of 0 is how the rows about moving by keys ask for exact alignments only.
BoxSnapSettings objects(double distance = k_boxsnap_mousedistance, double gap = 2)
{
    BoxSnapSettings s;
    s.objects = true;
    s.distance = distance;
    s.gap = gap;
    return s;
}

// The rectangle is where the step would put the box before any snap, so every expected offset is
// measured from it. The inlet and outlet counts matter only to the cord searches and stay 0
// elsewhere.
BoxSnapRequest request(double x, double y, double w, double h, int flags, long inlets = 0, long outlets = 0)
{
    BoxSnapRequest r;
    r.start = {x, y, w, h};
    r.flags = flags;
    r.numInlets = inlets;
    r.numOutlets = outlets;
    return r;
}

// Only the addresses of these three are used, as box ids and as expected anchors; their values
// play no part.
const int A = 1, B = 2, C = 3; // box identities

// The expected form of either guide: a vertical one has x0 equal to x1, a horizontal one y0 equal
// to y1.
struct Guide {
    bool shown;
    double x0, y0, x1, y1;
};

// The ASSERT leaves only this helper, so a wrong shown flag skips the coordinates but the caller's
// loop goes on to its next check. The coordinates of a hidden guide are not compared, which is why
// the rows write zeros for them.
void expectGuide(const BoxSnapGuide &g, const Guide &want, const char *which)
{
    SCOPED_TRACE(which);
    ASSERT_EQ(g.shown, want.shown);
    if (!want.shown)
        return;
    EXPECT_DOUBLE_EQ(g.x0, want.x0);
    EXPECT_DOUBLE_EQ(g.y0, want.y0);
    EXPECT_DOUBLE_EQ(g.x1, want.x1);
    EXPECT_DOUBLE_EQ(g.y1, want.y1);
}

// One move or size change over fixed other boxes: where each edge goes, which box it snapped to and the guides.
TEST(BoxSnap, TheOrderedSearchesSnapTheEdgesThatTakePartAndDrawTheirGuides)
{
    // dL, dT, dR and dB are offsets to add to the requested edges, not positions. An anchor is the
    // id of the box an axis snapped to, or null when no box edge was found on that axis.
    struct Case {
        const char *name;
        BoxSnapRequest rq;
        BoxSnapSettings st;
        std::vector<BoxSnapBox> others;
        double dL, dT, dR, dB;
        const void *xAnchor, *yAnchor;
        Guide vertical, horizontal;
    };
    // Each row places the boxes so that one search decides. For the centres, 111 to 151 has its
    // centre at 131 against 130, while the left edges are 11 apart and the right edges 9, so only
    // the centre is in reach and dL is -1. Beside a near box the target is 160 + 2 = 162, so 163
    // goes back by 1; with a gap of 5 it is 165, so 163 goes on by 2. The guide stays on the
    // neighbour's edge at 160 in both, not at the snapped edge.
    const Case cases[] = {
        {"left edge within 3 of another's left edge: onto it, a guide spanning both boxes",
         request(102, 200, 50, 20, kMove),
         objects(),
         {box(100, 100, 80, 20, 0, &A)},
         -2,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 100, 100, 100, 220},
         {false, 0, 0, 0, 0}},
        {"exactly 3 away still snaps",
         request(103, 200, 50, 20, kMove),
         objects(),
         {box(100, 100, 80, 20, 0, &A)},
         -3,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 100, 100, 100, 220},
         {false, 0, 0, 0, 0}},
        {"3.5 away does not",
         request(103.5, 200, 50, 20, kMove),
         objects(),
         {box(100, 100, 80, 20, 0, &A)},
         0,
         0,
         0,
         0,
         nullptr,
         nullptr,
         {false, 0, 0, 0, 0},
         {false, 0, 0, 0, 0}},
        {"horizontal centres: the box shifts so that its centre lines up",
         request(111, 200, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         -1,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 130, 100, 130, 220},
         {false, 0, 0, 0, 0}},
        {"right edges: a move shifts the left edge by as much",
         request(118, 300, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         2,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 160, 100, 160, 320},
         {false, 0, 0, 0, 0}},
        {"beside a near box: its right edge plus the gap; the guide on its edge",
         request(163, 105, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         -1,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 160, 100, 160, 125},
         {false, 0, 0, 0, 0}},
        {"the gap is the box snap margin",
         request(163, 105, 40, 20, kMove),
         objects(3, 5),
         {box(100, 100, 60, 20, 0, &A)},
         2,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 160, 100, 160, 125},
         {false, 0, 0, 0, 0}},
        {"a far box's right edge is no neighbour: nothing",
         request(163, 400, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         0,
         0,
         nullptr,
         nullptr,
         {false, 0, 0, 0, 0},
         {false, 0, 0, 0, 0}},
        {"before a near box: its left edge less the gap",
         request(57, 105, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         1,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 100, 100, 100, 125},
         {false, 0, 0, 0, 0}},
        {"top edges: a horizontal guide spanning both",
         request(300, 101, 40, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         -1,
         0,
         0,
         nullptr,
         &A,
         {false, 0, 0, 0, 0},
         {true, 100, 100, 340, 100}},
        {"below a near box: its bottom plus the gap",
         request(105, 123, 60, 20, kMove),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         -1,
         0,
         0,
         nullptr,
         &A,
         {false, 0, 0, 0, 0},
         {true, 100, 120, 165, 120}},
        {"left edge before centre: the first match wins",
         request(101, 200, 60, 20, kMove),
         objects(),
         {box(40, 100, 180, 20, 0, &A), box(100, 300, 10, 10, 1, &B)},
         -1,
         0,
         0,
         0,
         &B,
         nullptr,
         {true, 100, 200, 100, 310},
         {false, 0, 0, 0, 0}},
        {"two left edges in reach: the box nearer the searched edge's middle",
         request(101, 200, 50, 20, kMove),
         objects(),
         {box(99, 500, 60, 20, 0, &A), box(102, 240, 60, 20, 1, &B)},
         1,
         0,
         0,
         0,
         &B,
         nullptr,
         {true, 102, 200, 102, 260},
         {false, 0, 0, 0, 0}},
        {"by keys only exact alignments count: one off is nothing",
         request(101, 200, 50, 20, kMove),
         objects(0),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         0,
         0,
         nullptr,
         nullptr,
         {false, 0, 0, 0, 0},
         {false, 0, 0, 0, 0}},
        {"by keys an exact alignment shows its guide",
         request(100, 200, 50, 20, kMove),
         objects(0),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         0,
         0,
         &A,
         nullptr,
         {true, 100, 100, 100, 220},
         {false, 0, 0, 0, 0}},
        {"sizing by the right edge onto another's right edge",
         request(100, 200, 58, 20, boxsnap_right),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         2,
         0,
         &A,
         nullptr,
         {true, 160, 100, 160, 220},
         {false, 0, 0, 0, 0}},
        {"sizing by the right edge: the left edge's neighbour is not searched, the right edge's is",
         request(163, 105, 40, 20, boxsnap_right),
         objects(),
         {box(100, 100, 60, 20, 0, &A), box(206, 300, 30, 20, 1, &B), box(206, 95, 30, 40, 2, &C)},
         0,
         0,
         1,
         0,
         &C,
         nullptr,
         {true, 206, 95, 206, 135},
         {false, 0, 0, 0, 0}},
        {"sizing by the bottom edge keeps the top",
         request(300, 95, 40, 27, boxsnap_bottom),
         objects(),
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         0,
         -2,
         nullptr,
         &A,
         {false, 0, 0, 0, 0},
         {true, 100, 120, 340, 120}},
        {"no snap setting on: nothing at all",
         request(102, 200, 50, 20, kMove),
         BoxSnapSettings{},
         {box(100, 100, 60, 20, 0, &A)},
         0,
         0,
         0,
         0,
         nullptr,
         nullptr,
         {false, 0, 0, 0, 0},
         {false, 0, 0, 0, 0}},
    };
    // The row's name goes into the trace, so a failure in the shared checks below still says which
    // row it came from.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No cords are given, so whatever moves here was moved by the edge searches, and cordMatch
        // has to stay false.
        const BoxSnapAnswer a = boxsnap_snap(c.rq, c.st, c.others, {});
        EXPECT_DOUBLE_EQ(a.dL, c.dL);
        EXPECT_DOUBLE_EQ(a.dT, c.dT);
        EXPECT_DOUBLE_EQ(a.dR, c.dR);
        EXPECT_DOUBLE_EQ(a.dB, c.dB);
        EXPECT_EQ(a.xAnchor, c.xAnchor);
        EXPECT_EQ(a.yAnchor, c.yAnchor);
        EXPECT_FALSE(a.cordMatch);
        expectGuide(a.vertical, c.vertical, "vertical");
        expectGuide(a.horizontal, c.horizontal, "horizontal");
    }
}

// A cord from a box above to the reference box's inlet k of n (or from its outlet): which cord is made vertical,
// how far the edge goes, and the guide beside the cord's other end.
TEST(BoxSnap, CordsAreMadeVerticalByTheirInletOrOutletsShare)
{
    // Third of four inlets at x 168.5 on a box (100, 200, 100, 20); the source's outlet at 171, 50 units above.
    BoxSnapCord toThird;
    // The s values are the cord's outlet end and the e values its inlet end. This cord is 171 -
    // 168.5 = 2.5 away from vertical, within the distance of 3.
    toThird.sx = 171, toThird.sy = 150, toThird.ex = 168.5, toThird.ey = 200;
    // Inlets are counted from 0, so the third of four is number 2 and sits 2/3 of the way along
    // the inlets. Widening the box by w on the right moves it by 2/3 w, and moving the left edge
    // by w moves it by 1/3 w. To cover 2.5 the width must therefore grow by 3.75, or the left edge
    // go by 7.5.
    toThird.number = 2;
    toThird.boxIsDestination = true;
    // match is the expected cordMatch. There is no anchor field, because a straightened cord names
    // no box and xAnchor has to stay null in every row.
    struct Case {
        const char *name;
        int flags;
        std::vector<BoxSnapCord> cords;
        bool match;
        double dL, dR;
        Guide vertical;
    };
    // This copy and the next three differ from toThird in one respect each, so a refusal in their
    // rows can only come from that respect.
    BoxSnapCord withCorners = toThird;
    withCorners.hasMidpoints = true;
    BoxSnapCord farMoving = toThird;
    farMoving.farIsChanged = true;
    BoxSnapCord sourceBelow = toThird;
    // The outlet end at 260 is now lower than the inlet end at 200.
    sourceBelow.sy = 260;
    BoxSnapCord tooFar = toThird;
    // 172 - 168.5 = 3.5, just past the reach of 3.
    tooFar.sx = 172;
    BoxSnapCord toFirst = toThird;
    // Offset by 1.5, so distance is no reason to refuse it. Inlet 0 stays put however wide the box
    // grows on the right, so no width could straighten the cord; a move still can.
    toFirst.number = 0, toFirst.ex = 101, toFirst.sx = 102.5;
    BoxSnapCord toLast = toThird;
    // The mirror case: the last inlet keeps its place when the left edge moves, so sizing by that
    // edge cannot bring it under the outlet, though it is only 1 away.
    toLast.number = 3, toLast.ex = 198, toLast.sx = 199;
    BoxSnapCord close = toThird;
    // The usual inset of 4 at both ends would cross over in a cord only 8 high. The inset becomes
    // (8 - 6) / 2 = 1, and the guide runs from 193 to 199.
    close.sy = 192; // 8 above: each end is pulled in by 1
    BoxSnapCord fromOutlet;
    // Here the reference box holds the outlet end, so the offset is taken the other way round: 103
    // - 101 = 2. The guide stands 4 beside the far end, at 107. boxIsDestination is left at its
    // default.
    fromOutlet.sx = 101, fromOutlet.sy = 220, fromOutlet.ex = 103, fromOutlet.ey = 300, fromOutlet.number = 0;
    const Case cases[] = {
        {"sizing by the right edge: the width grows by three times the offset over two",
         boxsnap_right,
         {toThird},
         true,
         0,
         3.75,
         {true, 175, 154, 175, 196}},
        {"sizing by the left edge: the left edge goes three times the offset",
         boxsnap_left,
         {toThird},
         true,
         7.5,
         0,
         {true, 175, 154, 175, 196}},
        {"a move goes by the offset", kMove, {toThird}, true, 2.5, 0, {true, 175, 154, 175, 196}},
        {"a cord with corners stays", boxsnap_right, {withCorners}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"a cord to a box moving too stays", kMove, {farMoving}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"a source below its destination stays", kMove, {sourceBelow}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"3.5 across stays", kMove, {tooFar}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"the right edge never straightens inlet 0", boxsnap_right, {toFirst}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"the left edge never straightens the last inlet", boxsnap_left, {toLast}, false, 0, 0, {false, 0, 0, 0, 0}},
        {"a move straightens inlet 0", kMove, {toFirst}, true, 1.5, 0, {true, 106.5, 154, 106.5, 196}},
        {"ends close together are pulled in by (distance - 6) / 2",
         kMove,
         {close},
         true,
         2.5,
         0,
         {true, 175, 193, 175, 199}},
        {"an outlet's cord alone: its inlet end goes under it",
         kMove,
         {fromOutlet},
         true,
         2,
         0,
         {true, 107, 224, 107, 296}},
        {"an inlet's cord goes before an outlet's, listed after it",
         kMove,
         {fromOutlet, toThird},
         true,
         2.5,
         0,
         {true, 175, 154, 175, 196}},
        {"an inlet's cord goes before an outlet's, listed before it",
         kMove,
         {toThird, fromOutlet},
         true,
         2.5,
         0,
         {true, 175, 154, 175, 196}},
    };
    // Where both cords are given, the inlet's asks for 2.5 and the outlet's for 2, so dL shows
    // which was chosen. The pair is tried in both orders to prove that the list order does not
    // decide.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reference box is the same in every row, with four inlets and one outlet. No other
        // boxes are given, so an edge search cannot produce the offset by chance.
        const BoxSnapAnswer a = boxsnap_snap(request(100, 200, 100, 20, c.flags, 4, 1), objects(), {}, c.cords);
        EXPECT_EQ(a.cordMatch, c.match);
        EXPECT_DOUBLE_EQ(a.dL, c.dL);
        EXPECT_DOUBLE_EQ(a.dR, c.dR);
        EXPECT_EQ(a.xAnchor, nullptr);
        expectGuide(a.vertical, c.vertical, "vertical");
    }
    // In presentation no cord is straightened; a left edge in reach then snaps instead.
    BoxSnapSettings presentation = objects();
    // The cord would ask for +2.5 and the box edge at 99 for -1, so the sign of dL tells which of
    // the two was followed.
    presentation.presentation = true;
    const BoxSnapAnswer p =
        boxsnap_snap(request(100, 200, 100, 20, kMove, 4, 1), presentation, {box(99, 0, 10, 10, 0, &A)}, {toThird});
    EXPECT_FALSE(p.cordMatch);
    EXPECT_EQ(p.xAnchor, &A);
    EXPECT_DOUBLE_EQ(p.dL, -1);
}

// Checks the rounding by itself first, then the grid alone, then the grid together with the object
// snap, and last a sizing step.
TEST(BoxSnap, TheGridTakesWhatNoBoxEdgeTook)
{
    BoxSnapSettings grid;
    grid.grid = true;
    // Both spacings are set, since each axis is rounded by its own.
    grid.gridWidth = grid.gridHeight = 15;
    struct Case {
        double x, wantX;
    };
    // A value halfway between two lines goes away from zero: 7.5 to 15 and -7.5 to -15. Below that
    // the nearer line wins: 22 is 7 from 15 and 8 from 30, so it goes to 15, and 23 goes to 30.
    for (const Case &c : {Case{22, 15}, Case{23, 30}, Case{-8, -15}, Case{0, 0}, Case{7.5, 15}, Case{-7.5, -15}}) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(boxsnap_gridround(c.x, 15), c.wantX);
        const BoxSnapAnswer a = boxsnap_snap(request(c.x, 40, 30, 20, kMove), grid, {}, {});
        EXPECT_DOUBLE_EQ(c.x + a.dL, c.wantX);
        // The top edge at 40 is 5 from 45 and 10 from 30.
        EXPECT_DOUBLE_EQ(40 + a.dT, 45);
        // Guides belong to edges and cords; a snap to the grid draws none.
        EXPECT_FALSE(a.vertical.shown);
    }
    // A spacing of zero or less hands the value back unchanged, so there is no division by zero.
    EXPECT_DOUBLE_EQ(boxsnap_gridround(22, 0), 22) << "no grid without a spacing";
    EXPECT_DOUBLE_EQ(boxsnap_gridround(22, -5), 22);
    // Both on: the edge found keeps its axis off the grid; the other axis goes to the grid.
    BoxSnapSettings both = objects();
    // The two settings are independent, so the grid is simply added to the object snap.
    both.grid = true;
    both.gridWidth = both.gridHeight = 15;
    // On x the edge at 100 is 2 away and wins, where the grid would have given 105. On y the other
    // box is far off at 400, so the top edge goes from 52 to the grid line at 45.
    const BoxSnapAnswer a = boxsnap_snap(request(102, 52, 30, 20, kMove), both, {box(100, 400, 10, 10, 0, &A)}, {});
    EXPECT_DOUBLE_EQ(a.dL, -2);
    EXPECT_DOUBLE_EQ(52 + a.dT, 45);
    // Sizing by the right edge on the grid moves the right edge only.
    const BoxSnapAnswer s = boxsnap_snap(request(22, 52, 30, 20, boxsnap_right), grid, {}, {});
    // The left edge at 22 and the top at 52 are both off the grid, so any offset here would mean
    // that an edge not being sized was rounded.
    EXPECT_DOUBLE_EQ(s.dL, 0);
    EXPECT_DOUBLE_EQ(s.dT, 0);
    EXPECT_DOUBLE_EQ(s.dB, 0);
    // 52 is the right edge, 22 + 30, which goes to 45: the width shrinks by 7.
    EXPECT_DOUBLE_EQ(52 + s.dR, 45);
}

// The total adds up sizes without their signs; otherwise the negative dT below would cancel part
// of dL.
TEST(BoxSnap, SizingFlagsFollowTheHandleAndTheTotalCountsAMoveTwice)
{
    // The handles are numbered clockwise from the top left corner, so even numbers are corners
    // with two edges and odd ones are single sides.
    const int want[] = {boxsnap_left | boxsnap_top,     boxsnap_top,    boxsnap_top | boxsnap_right,   boxsnap_right,
                        boxsnap_right | boxsnap_bottom, boxsnap_bottom, boxsnap_bottom | boxsnap_left, boxsnap_left};
    for (int mode = 0; mode < 8; mode++)
        EXPECT_EQ(boxsnap_sizingflags(mode), want[mode]) << mode;
    // A number outside 0 to 7 gives no edges at all, on either side of the range.
    EXPECT_EQ(boxsnap_sizingflags(9), 0);
    EXPECT_EQ(boxsnap_sizingflags(-1), 0);
    BoxSnapAnswer a;
    // For a move the left and top count twice, 2 * (0.2 + 0.1) = 0.6, and dR and dB are ignored.
    // For sizing all four are added: 0.2 + 0.1 + 0.1 + 0.05 = 0.45.
    a.dL = 0.2, a.dT = -0.1, a.dR = 0.1, a.dB = 0.05;
    EXPECT_DOUBLE_EQ(a.total(true), 0.6);
    EXPECT_DOUBLE_EQ(a.total(false), 0.45);
}

// Applies one answer to one rectangle under each policy, so that the rows differ only in how the
// size follows the edges.
TEST(BoxSnap, EachBoxGrowsByItsOwnPolicy)
{
    BoxSnapAnswer a;
    // The size changes by the difference of opposite edges: 6 - (-2) = 8 across and 3 - 1 = 2
    // down.
    a.dL = -2, a.dT = 1, a.dR = 6, a.dB = 3; // width +8, height +2
    const t_rect r{10, 20, 40, 20};
    struct Case {
        BoxSnapGrow grow;
        bool move;
        t_rect want;
    };
    // The position takes dL and dT under every policy, even none. The proportional box keeps its
    // ratio of 40 to 20, so a width of 48 gives a height of 24 and its own +2 is dropped. In the
    // last row the move keeps the size although the policy would let both grow.
    const Case cases[] = {
        {BoxSnapGrow::none, false, {8, 21, 40, 20}},         {BoxSnapGrow::both, false, {8, 21, 48, 22}},
        {BoxSnapGrow::proportional, false, {8, 21, 48, 24}}, {BoxSnapGrow::widthOnly, false, {8, 21, 48, 20}},
        {BoxSnapGrow::both, true, {8, 21, 40, 20}},
    };
    for (const Case &c : cases) {
        // Twice the policy plus the move flag gives each row its own number in the trace.
        SCOPED_TRACE((int)c.grow * 2 + c.move);
        const t_rect got = boxsnap_apply(r, a, c.move, c.grow);
        EXPECT_DOUBLE_EQ(got.x, c.want.x);
        EXPECT_DOUBLE_EQ(got.y, c.want.y);
        EXPECT_DOUBLE_EQ(got.width, c.want.width);
        EXPECT_DOUBLE_EQ(got.height, c.want.height);
    }
    // The larger change leads a proportional box: height +10 over width +2.
    a.dL = 0, a.dR = 2, a.dT = 0, a.dB = 10;
    // The height leads with 20 + 10 = 30, and the ratio of 2 makes the width 60, not the 42 that
    // dR alone would give.
    const t_rect p = boxsnap_apply(r, a, false, BoxSnapGrow::proportional);
    EXPECT_DOUBLE_EQ(p.height, 30);
    EXPECT_DOUBLE_EQ(p.width, 60);
}

// Also pins down what each flag drops from the text, and the spot where the window size is shown.
TEST(BoxSnap, TheFeedbackTextsCutTowardZero)
{
    // The fractions are chosen so that rounding, or cutting down instead of toward zero, would
    // give other numbers: -10.7 has to show as -10 and 20.9 as 20.
    const t_rect r{-10.7, 20.9, 40.6, 22.2};
    EXPECT_EQ(boxsnap_movetext(true, "", r, 5, 0), "\n\xce\x94x: -15 \xce\x94y: 20, x: -10 y: 20")
        << "a box without a description shows an empty first line";
    // The difference is taken first and cut afterwards: 20.9 - 30 = -9.1 shows as -9, where
    // cutting 20.9 first would give -10.
    EXPECT_EQ(boxsnap_movetext(true, "gain", r, -20, 30), "gain\n\xce\x94x: 9 \xce\x94y: -9, x: -10 y: 20");
    // With the first flag off, both the description and the absolute position go and only the
    // change is left.
    EXPECT_EQ(boxsnap_movetext(false, "gain", r, -20, 30), "\xce\x94x: 9 \xce\x94y: -9");
    EXPECT_EQ(boxsnap_sizetext(true, true, "d", r, 30, 20), "d\n\xce\x94w: 10 \xce\x94h: 2, w: 40 h: 22");
    // The second flag off drops the change in height, but the absolute height stays.
    EXPECT_EQ(boxsnap_sizetext(true, false, "d", r, 30, 20), "d\n\xce\x94w: 10, w: 40 h: 22");
    EXPECT_EQ(boxsnap_sizetext(false, true, "d", r, 50, 30), "\xce\x94w: -9 \xce\x94h: -7");
    EXPECT_EQ(boxsnap_openrecttext(true, true, false, 640.5, 480.9, 600, 500),
              "\xce\x94w: 40 \xce\x94h: -19, w: 640 h: 480");
    // The third flag leaves the height out of the absolute part as well; the next line has it off
    // and shows both.
    EXPECT_EQ(boxsnap_openrecttext(true, false, true, 640, 480, 600, 500), "\xce\x94w: 40, w: 640");
    EXPECT_EQ(boxsnap_openrecttext(true, false, false, 640, 480, 600, 500), "\xce\x94w: 40, w: 640 h: 480");
    EXPECT_EQ(boxsnap_openrecttext(false, true, false, 640, 480, 600, 500), "\xce\x94h: -20, w: 640 h: 480");
    // With neither dimension changing, the text is empty and not just a pair of absolute sizes.
    EXPECT_EQ(boxsnap_openrecttext(false, false, false, 640, 480, 600, 500), "");
    // A description too long for the text is cut, never overrun; a value that is not a number shows as 0.
    const std::string longer(2000, 'x');
    EXPECT_LT(boxsnap_movetext(true, longer, r, 0, 0).size(), 512u);
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the cut.
    EXPECT_EQ(boxsnap_movetext(false, "", t_rect{std::nan(""), 0, 0, 0}, 0, 0), "\xce\x94x: 0 \xce\x94y: 0");
    // The spot is the bottom right 100 units of the window: 640 - 100 = 540 and 480 - 100 = 380.
    const t_rect spot = boxsnap_openrectspot(640, 480);
    EXPECT_DOUBLE_EQ(spot.x, 540);
    EXPECT_DOUBLE_EQ(spot.y, 380);
    EXPECT_DOUBLE_EQ(spot.width, 100);
    // A window smaller than 100 is covered whole from its origin, so the spot never starts at a
    // negative coordinate.
    const t_rect small = boxsnap_openrectspot(60, 30);
    EXPECT_DOUBLE_EQ(small.x, 0);
    EXPECT_DOUBLE_EQ(small.y, 0);
    EXPECT_DOUBLE_EQ(small.width, 60);
    EXPECT_DOUBLE_EQ(small.height, 30);
}

} // namespace
} // namespace BoxSnap_tests
