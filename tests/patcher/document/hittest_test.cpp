// Nearest boxes and hit tests: the front-most box under a point, the nearest by squared gap with ties in list
// order, which boxes a click may reach (hidden, ignoring clicks, background, presentation), and that the
// grid kept beside the box list answers exactly as the plain loop over every box does, on random patchers
// that are moved, resized, reordered, grown and shrunk between look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "patcher/document/snapview_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_boxindex.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

namespace hittest_test {

namespace {

// Asks the same questions of a loop over the whole box list and of the grid, and expects the same
// box from both. This helper is the loop's side for nearest boxes: it hands the patcher's complete
// list to jpatcher_nearestbox. Tests with hand-worked coordinates fix the rules first, then
// Compare puts both searches side by side at one point, and the random test calls it around each
// kind of change so that a stale grid shows up. Patcher, box list and the view's mode fields are
// shared by both searches, so nothing may change between the two calls of a pair.
t_jbox *nearest_plain(t_jpatcher *p, object *view, double x, double y)
{
    std::vector<atom> all = box_atoms(files_boxes(p));
    // Starts as a non-null pointer that is no box, so a search that fails to write its output
    // cannot pass for one that found nothing.
    t_jbox *out = reinterpret_cast<t_jbox *>(1);
    EXPECT_EQ(jpatcher_nearestbox(p, view, (long)all.size(), all.data(), &out, x, y), 0);
    return out;
}

// Each test has its own patcher and view. Tests choose the view's mode by writing its fields
// directly, and pass it on through v(), since the searches take a plain object pointer.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        view = snapview_new();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        object_free(view);
        object_free(p);
    }
    t_jbox *box(double x, double y, double w = 40, double h = 20)
    {
        t_jbox *b = snapbox(p, x, y, w, h);
        EXPECT_NE(b, nullptr);
        return b;
    }
    object *v() { return &view->ob; }
    t_jpatcher *p = nullptr;
    SnapView *view = nullptr;
};

TEST_F(HitTest, NearestIsTheFrontHolderElseTheSmallestSquaredGapFirstInListOnATie)
{
    // The two boxes cover 100 to 200 and 150 to 250 on both axes, so they share the square from
    // 150 to 200.
    t_jbox *under = box(100, 100, 100, 100), *over = box(150, 150, 100, 100);
    t_jbox *left = box(0, 400, 20, 20), *right = box(60, 400, 20, 20);   // 40 apart
    // New boxes enter at the back, so without this call the later box would lie behind the earlier
    // one.
    jbox_bringtofront(over);
    struct {
        // Worked gaps at y 410: x 30 is 10 from left and 30 from right, so 100 beats 900; x 56 is
        // 36 and 4 away, so 16 beats 1296; x 40 is 20 from both, and 400 against 400 falls to list
        // order. At x 250 the point touches the edge of "over" but lies 50 from "under".
        const char *what;
        double x, y;
        t_jbox *want;
    } cases[] = {
        {"inside both: the front one", 160, 160, over},
        {"inside the back one only", 120, 120, under},
        {"the right edge is outside", 250, 160, over},   // gap 0 but not holding: nearest by gap
        {"between: nearer by gap", 30, 410, left},
        {"between: nearer by gap (other side)", 56, 410, right},
        {"equal gaps: first in list (new boxes enter at the back)", 40, 410, right},
    };
    // The tie row depends on this order: the box made last stands first in the list, ahead of
    // left.
    ASSERT_EQ(files_boxes(p)[0], right);
    for (const auto &k : cases) {
        EXPECT_EQ(nearest_plain(p, v(), k.x, k.y), k.want) << k.what;
        t_jbox *fromgrid = nullptr;
        ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym("patching_rect"), k.x, k.y, &fromgrid));
        EXPECT_EQ(fromgrid, k.want) << k.what << " (grid)";
    }
    // No rectangle changes here, only the order, and the grid has already been read. It has to
    // follow the list order as well as the geometry.
    jbox_bringtofront(under);
    EXPECT_EQ(nearest_plain(p, v(), 160, 160), under);
    t_jbox *fromgrid = nullptr;
    ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym("patching_rect"), 160, 160, &fromgrid));
    EXPECT_EQ(fromgrid, under) << "the grid sees a reorder";

    // an empty list answers null; null patcher, list or out are refused
    atom none;
    t_jbox *out = under;
    EXPECT_EQ(jpatcher_nearestbox(p, v(), 0, &none, &out, 0, 0), 0);
    EXPECT_EQ(out, nullptr);
    // These calls also have a count of 0, so the pointer checks come before the empty-list answer:
    // a null list is an error even when no atoms are expected.
    EXPECT_EQ(jpatcher_nearestbox(nullptr, v(), 0, &none, &out, 0, 0), -1);
    EXPECT_EQ(jpatcher_nearestbox(p, v(), 0, nullptr, &out, 0, 0), -1);
    EXPECT_EQ(jpatcher_nearestbox(p, v(), 0, &none, nullptr, 0, 0), -1);
}

using hitfn = std::function<t_plixerr(t_jpatcher *, object *, long *, t_jbox **, long *, double, double)>;
// Both searches have the same signature, so each expectation below runs against both, and the name
// tells in a failure message which one was wrong.
const std::pair<const char *, hitfn> k_hitfns[] = {{"grid", jpatcher_hittest}, {"loop", jpatcher_hittest_plain}};

TEST_F(HitTest, ClicksReachOnlyBoxesTheFiltersKeep)
{
    t_jbox *visible = box(100, 100, 100, 100), *front = box(120, 120, 50, 50);
    jbox_bringtofront(front);
    // The point 130,130 lies in both boxes. Whenever a filter drops the front box the one behind
    // must be hit, and the background flag alone is not enough: it takes the patcher's background
    // lock too.
    struct {
        const char *what;
        char hidden, ignoreclick, background, bglocked, presentation;
        t_jbox *want;
    } cases[] = {
        {"front box in the way", 0, 0, 0, 0, 0, front},
        {"hidden front box", 1, 0, 0, 0, 0, visible},
        {"front box ignores clicks", 0, 1, 0, 0, 0, visible},
        {"background box, background not locked", 0, 0, 1, 0, 0, front},
        {"background box, background locked", 0, 0, 1, 1, 0, visible},
        {"presentation view: only presentation boxes", 0, 0, 0, 0, 1, front},
    };
    for (const auto &fn : k_hitfns)
        for (const auto &k : cases) {
            // Each row writes all of these fields, so no flag is carried over from the row before.
            front->b_hidden = k.hidden, front->b_ignoreclick = k.ignoreclick, front->b_background = k.background;
            p->p_bglocked = k.bglocked;
            view->presentation = k.presentation;
            if (k.presentation) {
                jbox_setpresentation(front, 1);
                jbox_setpresentation(visible, 0);
            }
            long kind = -5, part = -5;
            t_jbox *hit = nullptr;
            ASSERT_EQ(fn.second(p, v(), &kind, &hit, &part, 130, 130), 0);
            EXPECT_EQ(hit, k.want) << k.what << " (" << fn.first << ")";
            EXPECT_NE(kind, JBOX_HIT_NONE) << k.what;
            // Takes the front box out of presentation again, so the second search starts its rows
            // from the same state as the first.
            jbox_setpresentation(front, 0);
        }
    // The filters are cleared first, so that the miss below comes from distance alone.
    view->presentation = 0;
    p->p_bglocked = 0;
    front->b_hidden = front->b_ignoreclick = front->b_background = 0;
    for (const auto &fn : k_hitfns) {
        long kind = -5, part = -5;
        // Starts at a real box to show that a miss writes null. The miss itself returns 0; only a
        // null view or patcher gives -1.
        t_jbox *hit = front;
        ASSERT_EQ(fn.second(p, v(), &kind, &hit, &part, 900, 900), 0) << fn.first;
        EXPECT_EQ(kind, JBOX_HIT_NONE) << "nothing near: " << fn.first;
        EXPECT_EQ(hit, nullptr) << fn.first;
        EXPECT_EQ(fn.second(p, nullptr, &kind, &hit, &part, 0, 0), -1) << fn.first;
        EXPECT_EQ(fn.second(nullptr, v(), &kind, &hit, &part, 0, 0), -1) << fn.first;
    }
}

TEST_F(HitTest, AnInletJustAboveABoxIsHitFromOutsideIt)
{
    t_jbox *b = box(100, 100, 60, 30);
    for (const auto &fn : k_hitfns) {
        long kind = 0, part = -1;
        t_jbox *hit = nullptr;
        // The point is 109.5,99, one unit above the top edge at 100. The box does not hold it, yet
        // it is hit, with inlet number 0.
        ASSERT_EQ(fn.second(p, v(), &kind, &hit, &part, 100 + 6 + 3.5, 99), 0);
        EXPECT_EQ(hit, b) << fn.first;
        EXPECT_EQ(kind, JBOX_HIT_INLET) << fn.first;
        EXPECT_EQ(part, 0) << fn.first;
    }
}

/* ---- The grid against the plain loop ---- */

struct Compare {
    t_jpatcher *p;
    object *view;
    // Grows only at the end of at(), and a failed ASSERT leaves that method early, so this counts
    // the points where all comparisons passed.
    long checked = 0;

    // Compares the hit test, the nearest box by either rectangle and, outside presentation, the
    // nearest inlet. A failed ASSERT ends this call only; the test goes on with its next point.
    void at(double x, double y, const std::string &where)
    {
        long k1 = -7, k2 = -7, part1 = -7, part2 = -7;
        t_jbox *b1 = nullptr, *b2 = nullptr;
        ASSERT_EQ(jpatcher_hittest(p, view, &k1, &b1, &part1, x, y), 0);
        ASSERT_EQ(jpatcher_hittest_plain(p, view, &k2, &b2, &part2, x, y), 0);
        ASSERT_EQ(b1, b2) << where << " hit at " << x << "," << y;
        ASSERT_EQ(k1, k2) << where << " kind at " << x << "," << y;
        ASSERT_EQ(part1, part2) << where << " part at " << x << "," << y;
        for (const char *rectname : {"patching_rect", "presentation_rect"}) {
            // The two outputs start with different values, so a grid search that writes nothing
            // cannot agree by accident.
            t_jbox *fromgrid = reinterpret_cast<t_jbox *>(1);
            ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym(rectname), x, y, &fromgrid));
            // The list is read anew for each look-up because the callers reorder, add and free
            // boxes in between.
            std::vector<atom> all = box_atoms(files_boxes(p));
            t_jbox *plain = nullptr;
            // the plain search reads the rectangle from the view: a view in the matching mode asks it
            SnapView *sv = reinterpret_cast<SnapView *>(view);
            const t_atom_long was = sv->presentation;
            // The second letter tells the names apart: "presentation_rect" has an r there,
            // "patching_rect" an a. The view's own mode is put back after the search.
            sv->presentation = rectname[1] == 'r';
            ASSERT_EQ(jpatcher_nearestbox(p, view, (long)all.size(), all.data(), &plain, x, y), 0);
            sv->presentation = was;
            ASSERT_EQ(fromgrid, plain) << where << " nearest " << rectname << " at " << x << "," << y;
        }
        SnapView *sv = reinterpret_cast<SnapView *>(view);
        if (!sv->presentation) {
            t_jbox *gb = reinterpret_cast<t_jbox *>(1), *pb = reinterpret_cast<t_jbox *>(1);
            long gi = -7, pi = -7;
            // The grid search needs a reach to limit how far it looks, taken from the patcher. The
            // plain search goes through every box, so a reach that is too short would show here as
            // a difference.
            ASSERT_TRUE(jpatcher_boxindex_nearestinlet(p, view, x, y, jpatcher_boxreach(p), &gb, &gi));
            std::vector<atom> all = box_atoms(files_boxes(p));
            ASSERT_EQ(jpatcher_nearestinlet(p, view, (long)all.size(), all.data(), &pb, &pi, x, y), 0);
            ASSERT_EQ(gb, pb) << where << " nearest inlet at " << x << "," << y;
            ASSERT_EQ(gi, pi) << where << " nearest inlet at " << x << "," << y;
        }
        checked++;
    }
};

TEST_F(HitTest, TheGridAnswersAsThePlainLoopOnRandomPatchers)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated with the same
    // standard library.
    std::mt19937 rng(20261214);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto chance = [&](double q) { return uni(0, 1) < q; };
    std::vector<t_jbox *> boxes;
    auto add = [&] {
        // boxes gather in a few clusters, so that many overlap; some sit on a coarse lattice so that gaps tie
        double x, y;
        if (chance(0.3)) {
            // Lattice places are multiples of 50 across and 40 down, which makes equal gaps likely
            // and so tests the tie rule.
            x = 50. * std::floor(uni(0, 40)), y = 40. * std::floor(uni(0, 30));
        } else {
            const double cx = 300. * std::floor(uni(0, 6)), cy = 250. * std::floor(uni(0, 5));
            x = cx + uni(-80, 80), y = cy + uni(-60, 60);
        }
        // About one box in five may be up to 400 wide and so reach well past its neighbours.
        const double w = chance(0.2) ? uni(10, 400) : uni(10, 80), h = uni(10, 60);
        t_jbox *b = snapbox(p, x, y, w, h, 1 + (long)uni(0, 5), 1 + (long)uni(0, 3));
        ASSERT_NE(b, nullptr);
        b->b_hidden = chance(0.1), b->b_ignoreclick = chance(0.1), b->b_background = chance(0.15);
        // The presentation place is drawn independently of the patching place, so a search that
        // mixed up the two rectangles would give wrong boxes.
        if (chance(0.5)) {
            jbox_setpresentation(b, 1);
            jbox_setrect(b, gensym("presentation_rect"), uni(0, 1500), uni(0, 1000), uni(10, 120), uni(10, 60));
        }
        boxes.push_back(b);
    };
    for (int i = 0; i < 300; i++)
        add();
    Compare cmp{p, v()};
    for (int round = 0; round < 12; round++) {
        // The different divisors mix the modes instead of testing them one by one. Round 5, for
        // instance, is in presentation, locked, zoomed to 2 and has the background locked, while
        // round 0 has none of these.
        view->presentation = round % 3 == 2;
        view->locked = round % 4 == 1;
        view->autolockunselected = round % 5 == 3;
        view->unlockedinteraction = round % 6 == 4;
        view->zoomfactor = round % 7 == 5 ? 2. : 1.;
        p->p_bglocked = round % 2;
        const std::string where = "round " + std::to_string(round);
        for (int i = 0; i < 150; i++)
            cmp.at(uni(-150, 2200), uni(-150, 1600), where);
        // points on and just beside box edges, corners and inlets, where the rules are tight
        for (int i = 0; i < 60; i++) {
            t_jbox *b = boxes[(size_t)uni(0, (double)boxes.size())];
            const t_rect r = view->presentation ? b->b_presentation_rect : b->b_patching_rect;
            // The index pairs below step through all 25 combinations of these x and y values in 25
            // points, so 60 points cover them twice and 10 of them a third time.
            const double xs[] = {r.x, r.x + r.width, r.x - 3, r.x + r.width + 6, r.x + 8};
            const double ys[] = {r.y, r.y + r.height, r.y - 2, r.y + r.height + 1.5, r.y + 0.5};
            cmp.at(xs[i % 5], ys[(i / 5) % 5], where + " edge");
        }
        // change the patcher in every way the grid must notice, each change looked at on its own, where it was
        // made: around the box's old place, which the look-ups just before may have read from the grid
        for (int i = 0; i < 24; i++) {
            t_jbox *b = boxes[(size_t)uni(0, (double)boxes.size())];
            // Both rectangles are copies taken before the change. The box may be freed below, and
            // the look-ups after the switch still need its old place.
            const t_rect r = b->b_patching_rect;
            const t_rect q = view->presentation ? b->b_presentation_rect : r;
            cmp.at(q.x + q.width / 2, q.y + q.height / 2, where + " before a change");
            switch (i % 6) {
            case 0:
                jbox_setrect(b, gensym("patching_rect"), r.x + uni(-300, 300), r.y + uni(-200, 200), r.width,
                             r.height);
                break;
            case 1: jbox_setrect(b, gensym("patching_rect"), r.x, r.y, uni(10, 300), uni(10, 100)); break;
            case 2: jbox_bringtofront(b); break;
            case 3: jbox_sendtoback(b); break;
            case 4:
                // The pointer leaves the vector before the box is freed, so later picks cannot
                // land on it. Each round frees four boxes and adds four, which keeps the number at
                // 300.
                boxes.erase(std::find(boxes.begin(), boxes.end(), b));
                object_free(b);
                break;
            default: add(); break;
            }
            cmp.at(q.x + q.width / 2, q.y + q.height / 2, where + " change " + std::to_string(i % 6));
            cmp.at(q.x + 2, q.y - 1, where + " change " + std::to_string(i % 6));
        }
    }
    // a long drag: more moves between look-ups than the grid keeps aside before it is rebuilt
    view->presentation = 0, view->locked = 0, view->autolockunselected = 0, view->unlockedinteraction = 0;
    for (int i = 0; i < 400; i++) {
        t_jbox *b = boxes[(size_t)uni(0, (double)boxes.size())];
        const t_rect r = b->b_patching_rect;
        jbox_setrect(b, gensym("patching_rect"), r.x + uni(-40, 40), r.y + uni(-40, 40), r.width, r.height);
        // Looking only at every seventh step lets moves pile up in between. The point is the
        // centre of the place the box has just left.
        if (i % 7 == 0)
            cmp.at(r.x + r.width / 2, r.y + r.height / 2, "drag " + std::to_string(i));
    }
    // Each round checks 150 random and 60 edge points, 210 in all, before the changes add more.
    // The bound fails if many calls of at() ended early.
    EXPECT_GE(cmp.checked, 12 * 210);
}

TEST_F(HitTest, GridHandlesEmptyAndDegeneratePatchers)
{
    t_jbox *out = reinterpret_cast<t_jbox *>(1);
    // True with a null box means that the grid answered and there is no box. False, as for the
    // unknown rectangle name below, means that it gave no answer.
    ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym("patching_rect"), 5, 5, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(jpatcher_boxindex_nearest(p, gensym("other_rect"), 5, 5, &out));
    // all boxes in one place, and one box very far away
    t_jbox *a = box(10, 10, 10, 10), *b = box(10, 10, 10, 10), *far = box(1e7, 1e7, 10, 10);
    (void)a;
    Compare cmp{p, v()};
    for (double x : {0., 10., 15., 20., 1e5, 1e7 + 5, -1e6})
        cmp.at(x, x, "degenerate");
    ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym("patching_rect"), 1e7 + 5, 1e7 + 5, &out));
    EXPECT_EQ(out, far);
    // This point is about five million units from all three boxes on both axes, and the grid still
    // returns true, with null as its answer.
    ASSERT_TRUE(jpatcher_boxindex_nearest(p, gensym("patching_rect"), 5e6, 5e6, &out));
    EXPECT_EQ(out, nullptr) << "every box is 1e5 or more away: none wins";
    (void)b;
}

}  // namespace

} // namespace hittest_test
