// Box-list filters and snapping: which boxes each filter keeps and in what order, the near-to tests at their
// boundaries, snapping of points to boxes, cords and the grid, offsets of new boxes, spans, neighbours and
// the boxes found below a set. Patchers are built from test boxes at chosen rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/document/snapview_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace snap_test {

namespace {

// Accepts the boxes listed in the vector behind record, compared by pointer. The caller must pass
// the address of a vector of exactly this type, because the cast is unchecked.
long listed_selector(t_jbox *b, void *record)
{
    for (t_jbox *k : *static_cast<const std::vector<t_jbox *> *>(record))
        if (k == b)
            return 1;
    return 0;
}

// Gives each test one patcher and one view, whose fields the tests set directly to choose what is
// visible, locked or in presentation.
class Snap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test box class has to be ready before the first box is made.
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        view = snapview_new();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The view goes first, while the patcher it was used with still exists.
        object_free(view);
        object_free(p);
    }
    // The tests do not free these boxes; they belong to the patcher. Order of creation matters to
    // tests that compare lists, because the patcher's list runs from the newest box to the oldest.
    t_jbox *box(double x, double y, double w = 40, double h = 20, long inlets = 1, long outlets = 1)
    {
        t_jbox *b = snapbox(p, x, y, w, h, inlets, outlets);
        EXPECT_NE(b, nullptr);
        return b;
    }
    object *v() { return &view->ob; }
    t_jpatcher *p = nullptr;
    SnapView *view = nullptr;
};

TEST_F(Snap, SelectorKeepsAcceptedBoxesInOrderAndDropsNullAtoms)
{
    t_jbox *a = box(10, 10), *b = box(20, 20), *c = box(30, 30), *d = box(40, 40);
    // Contains a null atom in the middle and b twice, so one list tests both skipping and repeats.
    std::vector<atom> list = box_atoms({a, b, nullptr, c, d, b});
    std::vector<t_jbox *> keep = {b, d};
    long count = static_cast<long>(list.size());
    // The filter works in place: count and the array go in as the candidates and come out as the
    // kept boxes. Repeated entries are kept, so b appears twice in the result.
    ASSERT_EQ(jpatcher_apply_selector(nullptr, listed_selector, &keep, &count, list.data()), 0);
    EXPECT_EQ(boxes_of(count, list.data()), (std::vector<t_jbox *>{b, d, b}));

    // a count of 0 reads nothing; null selector, count or array are refused
    long zero = 0;
    EXPECT_EQ(jpatcher_apply_selector(nullptr, listed_selector, &keep, &zero, list.data()), 0);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, nullptr, &keep, &count, list.data()), -1);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, listed_selector, &keep, nullptr, list.data()), -1);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, listed_selector, &keep, &count, nullptr), -1);
}

TEST_F(Snap, ExcludeRemovesBoxesNamedByObjectOrIdAndSkipsUnknownNames)
{
    t_jbox *a = box(10, 10), *b = box(60, 10), *c = box(110, 10);
    std::vector<atom> list = box_atoms({a, b, c});
    // c is excluded by object and b by its id. The third name matches no box and must neither fail
    // the call nor remove anything.
    std::vector<atom> excl = box_atoms({c});
    excl.push_back(S(b->b_id->s_name));
    excl.push_back(S("obj-no-such"));
    long count = 3;
    ASSERT_EQ(jpatcher_excludeboxes(p, (long)excl.size(), excl.data(), &count, list.data()), 0);
    EXPECT_EQ(boxes_of(count, list.data()), (std::vector<t_jbox *>{a}));

    EXPECT_EQ(jpatcher_excludeboxes(nullptr, 0, nullptr, &count, list.data()), -1);
    // Two names are announced without an array, which is refused. No array at all is accepted only
    // together with a count of 0.
    EXPECT_EQ(jpatcher_excludeboxes(p, 2, nullptr, &count, list.data()), -1);
    EXPECT_EQ(jpatcher_excludeboxes(p, 0, nullptr, nullptr, list.data()), -1);
}

TEST_F(Snap, RectangleFilterKeepsIntersectingBoxesOfTheNamedRectangle)
{
    t_jbox *a = box(0, 0, 50, 50), *b = box(100, 0, 50, 50), *c = box(200, 200, 20, 20);
    // c gets a presentation place far from its patching place, so the same test rectangle can hit
    // it under one name and miss it under the other.
    jbox_setpresentation(c, 1);
    jbox_setrect(c, gensym("presentation_rect"), 10, 10, 20, 20);
    struct {
        t_rect r;
        const char *rectname;
        std::vector<t_jbox *> kept;
    } cases[] = {
        {{40, 10, 70, 10}, "patching_rect", {a, b}},
        {{60, 60, 10, 10}, "patching_rect", {}},
        {{205, 205, 1, 1}, "patching_rect", {c}},
        {{205, 205, 1, 1}, "presentation_rect", {}},
        {{15, 15, 1, 1}, "presentation_rect", {c}},
    };
    // The first rectangle spans x 40 to 110 and so meets a (0 to 50) and b (100 to 150). The
    // point-like one at 205 lies in c's patching rectangle (200 to 220) but outside its
    // presentation one (10 to 30), and the one at 15 is the reverse.
    for (const auto &k : cases) {
        // Rebuilt for each case, because the filter overwrites the list and the count.
        std::vector<atom> list = box_atoms({a, b, c});
        long count = 3;
        ASSERT_EQ(jpatcher_rectintersectsboxrect(p, &k.r, gensym(k.rectname), &count, list.data()), 0);
        EXPECT_EQ(boxes_of(count, list.data()), k.kept) << k.r.x << " " << k.r.y << " " << k.rectname;
    }
    long count = 3;
    std::vector<atom> list = box_atoms({a, b, c});
    EXPECT_EQ(jpatcher_rectintersectsboxrect(p, nullptr, gensym("patching_rect"), &count, list.data()), -1);
    EXPECT_EQ(jpatcher_rectintersectsboxrect(p, &cases[0].r, nullptr, &count, list.data()), -1);
    // A refused call leaves the count as it was.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(jpatcher_rectintersectsboxrect_selector(a, nullptr), 0);
}

TEST_F(Snap, NearToTestsIncludeBothEndsOfTheThreshold)
{
    // box 105 50 40 20: left 105, top 50, right 145, bottom 70, centres 125 (x) and 60 (y)
    t_jbox *b = box(105, 50, 40, 20);
    // Ordered by kind, so kind 1 to 6 is index 0 to 5. The names of the last two refer to the
    // centre line: kind 5 compares y with the vertical centre, and kind 6 compares x with the
    // horizontal one.
    const t_jpatcher_selectorfn fns[6] = {jpatcher_leftedgeisnearto_selector,   jpatcher_topedgeisnearto_selector,
                                          jpatcher_rightedgeisnearto_selector,  jpatcher_bottomedgeisnearto_selector,
                                          jpatcher_vcenterisnearto_selector,    jpatcher_hcenterisnearto_selector};
    struct {
        long kind;
        double x, y;
        long want;
    } cases[] = {
        {1, 100, 0, 1},  {1, 110, 0, 1},  {1, 111, 0, 0},  {1, 99.9, 0, 0},
        {2, 0, 45, 1},   {2, 0, 55, 1},   {2, 0, 56, 0},
        {3, 140, 0, 1},  {3, 150, 0, 1},  {3, 151, 0, 0},  {3, 105, 0, 0},
        {4, 0, 65, 1},   {4, 0, 75, 1},   {4, 0, 76, 0},
        {5, 0, 55, 1},   {5, 0, 65, 1},   {5, 0, 65.5, 0}, {5, 60, 0, 0},
        {6, 120, 0, 1},  {6, 130, 0, 1},  {6, 131, 0, 0},  {6, 0, 125, 0},
    };
    for (const auto &k : cases) {
        // The threshold is 5, so the left edge at 105 accepts x from 100 to 110 with both ends
        // included, while 99.9 and 111 fail. Each selector reads one coordinate only, so a fitting
        // value in the other one does not help: kind 5 at (60, 0) fails.
        t_jpatcher_neartorecord rec = {gensym("patching_rect"), k.x, k.y, 5.};
        EXPECT_EQ(fns[k.kind - 1](b, &rec), k.want) << "kind " << k.kind << " at " << k.x << "," << k.y;
    }
    for (auto fn : fns)
        EXPECT_EQ(fn(b, nullptr), 0);
}

TEST_F(Snap, SnapsAPointToTheNearestAcceptedVisibleBox)
{
    t_jbox *a = box(105, 100, 40, 20);
    struct {
        double x;
        t_jbox *want;
        double wantx;
    } cases[] = {{100, a, 105}, {110, a, 105}, {111, nullptr, 111}};
    for (const auto &k : cases) {
        // y is far below the box on purpose: for the left edge only x decides whether the point is
        // within the threshold.
        double x = k.x, y = 300;
        EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 0, nullptr, 5., 0, nullptr, 1), k.want) << k.x;
        EXPECT_EQ(x, k.wantx);
        EXPECT_EQ(y, 300);   // the other coordinate is left alone
    }

    // of two accepted boxes the nearer one wins; an excluded box and a box off the canvas never do
    t_jbox *b = box(103, 400, 40, 20);
    // The left edges at 103 and 105 are both 1 away from x 104, so the edge distance cannot
    // separate the boxes. The point at y 390 is close to b, which starts at 400, and far from a,
    // which ends at 120.
    double x = 104, y = 390;
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 0, nullptr, 5., 0, nullptr, 1), b);
    EXPECT_EQ(x, 103);
    std::vector<atom> excl = box_atoms({b});
    x = 104, y = 390;
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 0, nullptr, 5., 1, excl.data(), 1), a);
    EXPECT_EQ(x, 105);
    // The canvas now starts at y 300, which leaves b in view and a above it. The next point is
    // beside a, yet b is chosen.
    view->visiblecanvasrect[0] = 0, view->visiblecanvasrect[1] = 300;
    view->visiblecanvasrect[2] = 500, view->visiblecanvasrect[3] = 500;
    x = 104, y = 110;
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 0, nullptr, 5., 0, nullptr, 1), b);

    // a given list limits the candidates; kinds outside 1..6 snap nothing
    std::vector<atom> only = box_atoms({a});
    x = 104, y = 390;
    // Brings a back into view; otherwise the list would hold no visible candidate.
    view->visiblecanvasrect[1] = 0;
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 1, only.data(), 5., 0, nullptr, 1), a);
    for (long kind : {0L, 7L}) {
        // Exactly on the corner of a, so only the kind can be the reason that nothing is found.
        x = 105, y = 100;
        EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 0, nullptr, 5., 0, nullptr, kind), nullptr);
    }
    // the other kinds write their own coordinate
    x = 0, y = 118;
    // Kind 4 snaps to the bottom edge: 100 + 20 = 120 is 2 away from y 118.
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 1, only.data(), 5., 0, nullptr, 4), a);
    EXPECT_EQ(y, 120);
    x = 127, y = 0;
    // Kind 6 snaps to the horizontal centre: 105 + 40 / 2 = 125 is 2 away from x 127.
    EXPECT_EQ(jpatcher_snappointtoobject(p, v(), &x, &y, 1, only.data(), 5., 0, nullptr, 6), a);
    EXPECT_EQ(x, 125);
}

TEST_F(Snap, LinesAMovedBoxUpWithADownwardStraightCord)
{
    // Two outlets above and two inlets below on boxes of equal width put the first ports at the
    // same inset, so the ends of the cord differ by just the distance between the boxes, 103 - 100
    // = 3.
    t_jbox *top = box(100, 100, 40, 20, 1, 2), *moved = box(103, 200, 40, 20, 2, 1);
    t_jbox *other = box(300, 300, 40, 20, 1, 1);
    t_jpatchline *l = test_connect(p, top, 0, moved, 0);
    ASSERT_NE(l, nullptr);
    // Both start at 9, a value no call here returns, so an output that was not written would show.
    long number = 9, dest = 9;
    double bx = 0, by = 0, fx = 0, fy = 0;
    ASSERT_EQ(jpatcher_snapobjecttoconnection(p, moved, 0, nullptr, 0, 0, 5., &number, &bx, &by, &dest, &fx, &fy), 0);
    EXPECT_EQ(number, 0);
    // 1 means that the moved box is at the destination end of the cord; number is then its inlet.
    EXPECT_EQ(dest, 1);
    double sx, sy, ex, ey;
    jpatchline_getstartpoint(l, &sx, &sy);
    jpatchline_getendpoint(l, &ex, &ey);
    // The first point is the cord's end at the moved box and the second is the one at the far box,
    // so their difference is how far the box has to move to make the cord straight.
    EXPECT_EQ(bx, ex);
    EXPECT_EQ(by, ey);
    EXPECT_EQ(fx, sx);
    EXPECT_EQ(fy, sy);
    EXPECT_DOUBLE_EQ(bx - fx, 3.);

    // refused: beyond the threshold, mode 3 on number 0 (unless unrestricted), mode 1 on the last inlet,
    // a far end among the moving boxes
    struct {
        const char *what;
        long mode, unrestricted;
        double threshold;
        std::vector<t_jbox *> moving;
        long want;
    } cases[] = {
        {"threshold", 0, 0, 2.9, {}, -1},
        {"mode 3 number 0", 3, 0, 5., {}, -1},
        {"mode 3 unrestricted", 3, 1, 5., {}, 0},
        {"mode 1 not the last inlet", 1, 0, 5., {}, 0},
        {"far end moving too", 0, 0, 5., {top, moved}, -1},
    };
    // The cord is off by 3, so a threshold of 2.9 refuses it. Mode 3 refuses number 0 unless the
    // unrestricted flag is set. Mode 1 accepts, because inlet 0 is not the last of two. With top
    // in the moving list, the far end would move along and there is nothing fixed to line up with.
    for (const auto &k : cases) {
        std::vector<atom> m = box_atoms(k.moving);
        number = 9;
        jpatcher_snapobjecttoconnection(p, moved, (long)m.size(), m.data(), k.mode, k.unrestricted, k.threshold,
                                        &number, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(number, k.want) << k.what;
    }

    // a cord that goes upwards, or has midpoints, is never lined up
    t_jbox *below = box(100, 400, 40, 20, 1, 1);
    ASSERT_NE(test_connect(p, below, 0, other, 0), nullptr);
    number = 9;
    // The large threshold rules out distance as the reason for the refusal; what remains is that
    // the cord runs from y 400 up to a box at 300.
    jpatcher_snapobjecttoconnection(p, other, 0, nullptr, 0, 0, 1000., &number, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
    EXPECT_EQ(number, -1);
    // Two numbers make one midpoint, x and then y. The same call with the same threshold was
    // accepted above while the cord was straight.
    std::vector<atom> mid = atoms({120, 150});
    ASSERT_EQ(jpatchline_settrail(l, 2, mid.data()), 0);
    number = 9;
    jpatcher_snapobjecttoconnection(p, moved, 0, nullptr, 0, 0, 5., &number, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(jpatcher_snapobjecttoconnection(nullptr, moved, 0, nullptr, 0, 0, 5., &number, nullptr, nullptr,
                                              nullptr, nullptr, nullptr),
              -1);
}

TEST_F(Snap, CordsIntoTheBoxOutrankCordsOutAndHigherNumbersOutrankLower)
{
    // b takes cords at inlets 0 and 1 from above, and gives one from its outlet to a box below
    t_jbox *up0 = box(100, 0, 40, 20, 1, 1), *up1 = box(100, 0, 40, 20, 1, 1);
    t_jbox *b = box(100, 100, 40, 20, 2, 1), *down = box(100, 200, 40, 20, 1, 1);
    jbox_setrect(up1, gensym("patching_rect"), 100 + 0, 0, 40, 20);
    // The cord out of b is made first and exists alone with the cord into it in the first call, so
    // the result shows the precedence of direction before a second inlet comes into play.
    ASSERT_NE(test_connect(p, b, 0, down, 0), nullptr);
    ASSERT_NE(test_connect(p, up0, 0, b, 0), nullptr);
    long number = 9, dest = 9;
    // The unrestricted flag and the large threshold keep mode and distance from refusing any cord,
    // which leaves the ranking as the deciding rule.
    jpatcher_snapobjecttoconnection(p, b, 0, nullptr, 0, 1, 1000., &number, nullptr, nullptr, &dest, nullptr, nullptr);
    EXPECT_EQ(dest, 1) << "a cord out of the box is refused once a cord into it was recorded";
    EXPECT_EQ(number, 0);
    ASSERT_NE(test_connect(p, up1, 0, b, 1), nullptr);
    number = 9;
    jpatcher_snapobjecttoconnection(p, b, 0, nullptr, 0, 1, 1000., &number, nullptr, nullptr, &dest, nullptr, nullptr);
    // Both cords into b now qualify, and the one at inlet 1 replaces the one at inlet 0.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(dest, 1);
}

TEST_F(Snap, GridRoundsHalfWayAwayFromZero)
{
    // Different steps for x and y, so swapping the two would show.
    p->p_gridsize = t_size{15., 10.};
    struct {
        double x, y, wantx, wanty;
    } cases[] = {
        {7.4, 4.9, 0, 0},     {7.5, 5, 15, 10},   {-7.5, -5, -15, -10}, {0, 0, 0, 0},
        {22.6, 14.9, 30, 10}, {-7.4, -4.9, 0, 0}, {-22.5, 25, -30, 30},
    };
    for (const auto &k : cases) {
        double x = k.x, y = k.y;
        // Each coordinate goes to the nearest multiple of its step, with halves going outwards:
        // 7.5 / 15 = 0.5 gives 15, -22.5 / 15 = -1.5 gives -30, and 25 / 10 = 2.5 gives 30. Below
        // the half, 7.4 goes to 0.
        jpatcher_snappointtogrid(p, &x, &y);
        EXPECT_EQ(x, k.wantx) << k.x;
        EXPECT_EQ(y, k.wanty) << k.y;
    }
    double x = 7.5;
    // Either pointer may be left out when only one coordinate is wanted.
    jpatcher_snappointtogrid(p, &x, nullptr);
    EXPECT_EQ(x, 15);
    // A step of zero or less means no grid in that direction, so the value passes unchanged and
    // nothing is divided by zero.
    p->p_gridsize = t_size{0., -3.};
    double y = 7.3;
    x = 7.3;
    jpatcher_snappointtogrid(p, &x, &y);
    EXPECT_EQ(x, 7.3);
    EXPECT_EQ(y, 7.3);
    // Has no result to compare; the call only has to return without touching a null patcher.
    jpatcher_snappointtogrid(nullptr, &x, &y);
}

TEST_F(Snap, OffsetMovesNewBoxesAndTheirPresentationPlaceWhenTheyHaveOne)
{
    t_jbox *a = box(10, 20, 40, 20), *b = box(50, 60, 40, 20);
    jbox_setpresentation(b, 1);
    jbox_setrect(b, gensym("presentation_rect"), 5, 5, 40, 20);
    jpatcher_offsetobject(p, a);   // no offset: nothing moves
    EXPECT_EQ(a->b_patching_rect.x, 10);
    // Added to the position and not to the size: a goes from (10, 20) to (20, 35), and the
    // presentation place of b from (5, 5) to (15, 20).
    p->p_newboxoffset = t_pt{10., 15.};
    jpatcher_offsetobject(p, a);
    jpatcher_offsetobject(p, b);
    EXPECT_EQ(a->b_patching_rect.x, 20);
    EXPECT_EQ(a->b_patching_rect.y, 35);
    EXPECT_EQ(a->b_presentation_rect.x, 0);   // not in presentation: its zero rectangle stays
    EXPECT_EQ(a->b_presentation_rect.width, 0);
    EXPECT_EQ(b->b_presentation_rect.x, 15);
    EXPECT_EQ(b->b_presentation_rect.y, 20);
    EXPECT_EQ(b->b_patching_rect.width, 40);
}

TEST_F(Snap, SpanCoversShownBoxesAndCordsWithinTheSet)
{
    // Filled with ones so that the zero rectangle for an empty patcher can be seen to have been
    // written.
    t_rect r = {1, 1, 1, 1};
    ASSERT_EQ(jpatcher_boxspan(p, v(), 0, nullptr, &r), 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.width, 0);
    t_jbox *a = box(100, 100, 40, 20), *b = box(200, 300, 40, 20), *far = box(1000, 1000, 40, 20);
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    std::vector<atom> mid = atoms({50, 200});
    ASSERT_EQ(jpatchline_settrail(l, 2, mid.data()), 0);
    // far is not in the list ab, so neither it nor this cord may widen the span, although the cord
    // starts at a.
    ASSERT_NE(test_connect(p, a, 0, far, 0), nullptr);
    std::vector<atom> ab = box_atoms({a, b});
    struct {
        const char *what;
        long presentation, locked;
        char cordhidden, bhidden;
        t_rect want;
    } cases[] = {
        // The cord's drawn path rounds its corner at the midpoint (50, 200): its bounds, margin included, start
        // right of the midpoint.
        {"cord midpoint widens", 0, 0, 0, 0, {53.7684326171875, 100, 186.2315673828125, 220}},
        {"hidden cord counts while unlocked", 0, 0, 1, 0, {53.7684326171875, 100, 186.2315673828125, 220}},
        {"hidden cord and box drop out when locked", 0, 1, 1, 1, {100, 100, 40, 20}},
    };
    // In the first two cases the cord's curve sets the left side, a sets the top at 100, and b
    // sets the right side at 240 and the bottom at 320. When locked, the hidden cord and the
    // hidden b no longer count, which leaves the rectangle of a.
    for (const auto &k : cases) {
        view->presentation = k.presentation, view->locked = k.locked;
        l->l_hidden = k.cordhidden;
        b->b_hidden = k.bhidden;
        ASSERT_EQ(jpatcher_boxspan(p, v(), 2, ab.data(), &r), 0);
        EXPECT_DOUBLE_EQ(r.x, k.want.x) << k.what;
        EXPECT_DOUBLE_EQ(r.y, k.want.y) << k.what;
        EXPECT_DOUBLE_EQ(r.width, k.want.width) << k.what;
        EXPECT_DOUBLE_EQ(r.height, k.want.height) << k.what;
    }
    l->l_hidden = 0, b->b_hidden = 0;
    // in presentation only presentation boxes count, and no cords
    view->presentation = 1, view->locked = 0;
    jbox_setpresentation(a, 1);
    jbox_setrect(a, gensym("presentation_rect"), 10, 20, 30, 40);
    // b is in the list but not in presentation, so the result is exactly the presentation
    // rectangle of a.
    ASSERT_EQ(jpatcher_boxspan(p, v(), 2, ab.data(), &r), 0);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(r.height, 40);
    // without a view every box of the patcher and every cord between them counts
    ASSERT_EQ(jpatcher_boxspan(p, nullptr, 0, nullptr, &r), 0);
    EXPECT_EQ(r.x, 53.7684326171875);
    EXPECT_EQ(r.y, 100);
    // With a count of 0 the whole patcher is measured, so far now counts and sets the right side
    // at 1000 + 40 and the bottom at 1000 + 20.
    EXPECT_EQ(r.x + r.width, 1040);
    EXPECT_EQ(r.y + r.height, 1020);
    EXPECT_EQ(jpatcher_boxspan(p, nullptr, 0, nullptr, nullptr), -1);
}

/* The patcher's boxes in list order. */
TEST_F(Snap, NeighboursKeepTheNearestSlotsInSlotOrder)
{
    // reference point: the middle of b's bottom edge, (120, 120); list order b, d10, d30, d20, tie
    t_jbox *tie = box(70, 140, 40, 20);    // 20 + 30 = 50
    // The distance is the x difference plus the y difference from the middle of b's bottom edge to
    // the middle of the neighbour's top edge. Here that point is (110, 130), which is 10 + 10 away
    // from (120, 120).
    t_jbox *d20 = box(90, 130, 40, 20);    // 10 + 10 = 20
    t_jbox *d30 = box(130, 140, 40, 20);   // 20 + 10 = 30
    t_jbox *d10 = box(100, 130, 40, 20);   // 10 + 0 = 10
    t_jbox *b = box(100, 100, 40, 20);
    // The order is checked first because the expected results below depend on it: slots are filled
    // in list order, not by distance.
    ASSERT_EQ(files_boxes(p), (std::vector<t_jbox *>{b, d10, d30, d20, tie})) << "new boxes enter at the back";
    struct {
        long maximum;
        std::vector<t_jbox *> want;
    } cases[] = {
        {2, {d10, d20}},             // d20 takes the slot of d30, in place
        {1, {d10}},
        {3, {d10, d30, d20}},
        {9, {d10, d30, d20, tie}},
    };
    for (const auto &k : cases) {
        long count = 0;
        atom *av = nullptr;
        // With a maximum of 2, d10 and d30 fill the slots; d20 at 20 is nearer than d30 at 30 and
        // takes its slot, and tie at 50 is too far. With 3, all three nearer boxes stay in list
        // order, so d30 comes before d20.
        ASSERT_EQ(jpatcher_getneighbors(p, b, 0, k.maximum, nullptr, &count, &av), 0);
        EXPECT_EQ(boxes_of(count, av), k.want) << k.maximum;
        sysmem_freeptr(av);
    }
    // an equal distance does not replace the earlier box
    jbox_setrect(tie, gensym("patching_rect"), 110, 130, 40, 20);   // 10 + 10 = 20, as d20
    long count = 0;
    atom *av = nullptr;
    // tie now has the same distance as d20 but comes later in the list, so d20 keeps the slot it
    // took from d30.
    ASSERT_EQ(jpatcher_getneighbors(p, b, 0, 2, nullptr, &count, &av), 0);
    EXPECT_EQ(boxes_of(count, av), (std::vector<t_jbox *>{d10, d20}));
    sysmem_freeptr(av);

    // a box without inlets counts only with flag bit 0; an excluded class never counts
    t_jbox *noin = box(100, 121, 40, 20, 1, 1);   // distance 1
    noin->b_drawfirstin = 0;                       // as a class without a first inlet: no inlets at all
    ASSERT_EQ(object_attr_getlong(noin, gensym("numinlets")), 0);
    // At distance 1 the new box would win easily, so finding d10 shows that it was left out for
    // its missing inlets.
    ASSERT_EQ(jpatcher_getneighbors(p, b, 0, 1, nullptr, &count, &av), 0);
    EXPECT_EQ(boxes_of(count, av), (std::vector<t_jbox *>{d10}));
    sysmem_freeptr(av);
    ASSERT_EQ(jpatcher_getneighbors(p, b, 1, 1, nullptr, &count, &av), 0);
    EXPECT_EQ(boxes_of(count, av), (std::vector<t_jbox *>{noin}));
    sysmem_freeptr(av);
    symbol *excluded[] = {gensym("testbox"), gensym("")};
    // Cleared because the block from the last call has been freed; the check below expects the
    // pointer to be null when nothing is found.
    av = nullptr;
    ASSERT_EQ(jpatcher_getneighbors(p, b, 1, 3, excluded, &count, &av), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(av, nullptr);
}

TEST_F(Snap, FindConnectedFollowsCordsDownwardsOnly)
{
    t_jbox *feeder = box(0, 0), *s = box(0, 50), *c1 = box(0, 100), *c2 = box(0, 150), *c3 = box(0, 200);
    t_jbox *apart = box(300, 0);
    // Starts at 7 so that the 0 below must have been written by the call.
    long count = 7;
    atom *av = nullptr;
    std::vector<atom> start = box_atoms({s});
    ASSERT_EQ(jpatcher_findconnected(p, 1, start.data(), &count, &av), 0);
    EXPECT_EQ(count, 0);   // no cords: nothing
    ASSERT_NE(test_connect(p, feeder, 0, s, 0), nullptr);
    ASSERT_NE(test_connect(p, s, 0, c1, 0), nullptr);
    ASSERT_NE(test_connect(p, c1, 0, c2, 0), nullptr);
    ASSERT_NE(test_connect(p, c2, 0, c3, 0), nullptr);
    ASSERT_NE(test_connect(p, c3, 0, s, 0), nullptr);   // a loop ends the walk, it does not hang it
    // s is now named twice, by object and by id, together with a name that matches no box. The
    // result still lists s once and ignores the unknown name.
    start.push_back(S(s->b_id->s_name));
    start.push_back(S("obj-none"));
    ASSERT_EQ(jpatcher_findconnected(p, (long)start.size(), start.data(), &count, &av), 0);
    std::vector<t_jbox *> got = boxes_of(count, av);
    sysmem_freeptr(av);
    // four boxes, in list order (the newest box is at the front of the list); neither the feeder nor the
    // unconnected box
    EXPECT_EQ(got, (std::vector<t_jbox *>{c3, c2, c1, s}));
    (void)apart;
    // The walk marks boxes to know where it has been. Marks left behind would make a later walk
    // take those boxes for visited, so all of them must be clear again.
    for (t_jbox *b : files_boxes(p))
        EXPECT_EQ(b->b_tempmark, 0u);
}

}  // namespace

} // namespace snap_test
