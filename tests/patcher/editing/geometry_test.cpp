// Box rectangle and stacking edits of the editing controller: each is one named undo step whose undo puts back
// exactly the rectangles and box order from before and whose redo gives exactly the edited ones; within one
// step each rectangle keeps its first old and its last new value; alignment, distribution and lining up
// connections place boxes where they should; undo selects what it moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/snapview_helper.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/editing/modeview_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"

namespace geometry_test {

namespace {


// Puts boxes on a fresh patcher, sends edits to its controller and reads back the rectangles or
// the box order after the edit, after undo and after redo. Steps are counted as the length of the
// undo stack, and step names can be compared because the label functions return each symbol's own
// name. Same-named edits made close together merge into one step, so table-driven tests call
// later() to move the clock on between cases. Most of those tests also free their boxes after each
// case, because the patcher is shared by the whole table.
struct GeometryTest : ::testing::Test {
    // As a member it is built before SetUp and destroyed after TearDown, so the patcher is both
    // made and freed on the hand-moved time.
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use p
        // and c without checking them.
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        // Interface commands and menus read as their own names, so that step names can be checked.
        g_jpatchercontroller_seams.command_label = [](symbol *s) -> const char * { return s->s_name; };
        g_jpatchercontroller_seams.menu_label = [](symbol *s) -> const char * { return s->s_name; };
    }
    void TearDown() override
    {
        g_jpatchercontroller_seams.command_label = g_jpatchercontroller_seams_defaults.command_label;
        g_jpatchercontroller_seams.menu_label = g_jpatchercontroller_seams_defaults.menu_label;
        object_free(p);
    }
    t_jbox *box(double x, double y, double w, double h, long inlets = 1, long outlets = 1)
    {
        return snapbox(p, x, y, w, h, inlets, outlets);
    }
    t_atom_long steps() { return linklist_getsize(c->c_undomanager->m_undostack); }
    // Steps never coalesce unless a test means them to.
    void later() { clock.advance(1000); }
    // Walks the list from its head, which is the back-most box, so a box brought to the front ends
    // up last in the vector.
    std::vector<t_jbox *> order()
    {
        std::vector<t_jbox *> v;
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
            v.push_back(static_cast<t_jbox *>(e->thing));
        return v;
    }
};

t_rect box_rect(t_jbox *b, symbol *which = nullptr)
{
    // Zeroed first because the result of jbox_getrect is not looked at. Leaving out the name, or
    // passing null, reads the patching rectangle.
    t_rect r = {0, 0, 0, 0};
    jbox_getrect(b, which ? which : PR(), &r);
    return r;
}

bool same(const t_rect &a, const t_rect &b)
{
    // There is no tolerance: undo has to bring back the very numbers that were there, and even a
    // tiny drift should fail.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string geometry_text(const t_rect &r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

} // namespace

TEST_F(GeometryTest, SettingARectangleIsOneStepThatUndoesAndRedoesExactly)
{
    struct Case {
        const char *what;
        symbol *which;
        atom (*name)(t_jbox *);   // how the edit names the box
    };
    const Case cases[] = {
        {"patching, box object", PR(), obj},
        {"presentation, box object", PRES(), obj},
        {"patching, box id", PR(),
         [](t_jbox *b) {
             atom a;
             atom_setsym(&a, jbox_get_id(b));
             return a;
         }},
    };
    for (const Case &k : cases) {
        t_jbox *b = box(10, 20, 40, 20);
        jbox_setpresentation(b, 1);
        // Read back rather than written out, since box() takes a single rectangle and one of the
        // cases is about the presentation rectangle.
        const t_rect before = box_rect(b, k.which);
        // The stack is not emptied between cases. Each one leaves its redone step behind, so the
        // check below is for one more than the count taken here, not for 1.
        const t_atom_long n = steps();
        const t_rect to = {33.5, 44.25, 60, 30};
        atom a = k.name(b);
        EXPECT_EQ(jpatchercontroller_setboxrect(c, 1, &a, k.which, &to), 0) << k.what;
        EXPECT_TRUE(same(box_rect(b, k.which), to)) << k.what << ": " << geometry_text(box_rect(b, k.which));
        EXPECT_EQ(steps(), n + 1) << k.what;
        EXPECT_STREQ(jpatchercontroller_topundoname(c), "setboxrect") << k.what;
        jpatchercontroller_undo(c);
        EXPECT_TRUE(same(box_rect(b, k.which), before)) << k.what << ": " << geometry_text(box_rect(b, k.which));
        jpatchercontroller_redo(c);
        EXPECT_TRUE(same(box_rect(b, k.which), to)) << k.what << ": " << geometry_text(box_rect(b, k.which));
        // Without this pause the next case, which also makes a "setboxrect" step, could join this
        // one, and the count would not go up.
        later();
    }
}

TEST_F(GeometryTest, TwoChangesOfOneRectangleInOneStepKeepTheFirstOldAndTheLastNew)
{
    t_jbox *b = box(10, 20, 40, 20);
    t_jbox *other = box(100, 20, 40, 20);
    const t_rect r1 = {50, 50, 40, 20}, r2 = {70, 90, 40, 20}, r3 = {200, 20, 40, 20};
    atom a = obj(b), o = obj(other);
    // Inside the open transaction b goes from x 10 to 50 and then to 70. The stop at 50 must leave
    // no trace: undo keeps 10 and redo keeps 70. Moving the other box in between shows that the
    // two changes of b are matched even when they do not follow each other directly.
    jpatchercontroller_begintransaction(c, "drag");
    jpatchercontroller_setboxrect(c, 1, &a, PR(), &r1);
    jpatchercontroller_setboxrect(c, 1, &o, PR(), &r3);
    jpatchercontroller_setboxrect(c, 1, &a, PR(), &r2);
    jpatchercontroller_endtransaction(c);
    ASSERT_EQ(steps(), 1);
    // The assertion above also guards this line: with no step on the stack there would be no head
    // to read.
    auto *cmd = static_cast<t_undoable_command *>(c->c_undomanager->m_undostack->l_head->thing);
    // One undo and one do invocation per box rectangle.
    EXPECT_EQ(linklist_getsize(cmd->c_undo), 2);
    EXPECT_EQ(linklist_getsize(cmd->c_do), 2);
    jpatchercontroller_undo(c);
    EXPECT_TRUE(same(box_rect(b), t_rect{10, 20, 40, 20})) << geometry_text(box_rect(b));
    EXPECT_TRUE(same(box_rect(other), t_rect{100, 20, 40, 20})) << geometry_text(box_rect(other));
    jpatchercontroller_redo(c);
    EXPECT_TRUE(same(box_rect(b), r2)) << geometry_text(box_rect(b));
    EXPECT_TRUE(same(box_rect(other), r3)) << geometry_text(box_rect(other));
}

TEST_F(GeometryTest, SameNamedMovesSoonAfterEachOtherUndoAsOne)
{
    t_jbox *b = box(10, 20, 40, 20);
    atom a = obj(b);
    const t_rect r1 = {50, 50, 40, 20}, r2 = {70, 90, 40, 20};
    jpatchercontroller_setboxrect(c, 1, &a, PR(), &r1);
    // 100 ms is short enough for the second move to join the first step, while the 1000 ms of
    // later() keeps steps apart. The merged step has to take its old rectangle from the first move
    // and its new one from the second, so a single undo goes from (70, 90) straight to (10, 20).
    clock.advance(100);
    jpatchercontroller_setboxrect(c, 1, &a, PR(), &r2);
    EXPECT_EQ(steps(), 1);
    jpatchercontroller_undo(c);
    EXPECT_TRUE(same(box_rect(b), t_rect{10, 20, 40, 20})) << geometry_text(box_rect(b));
    jpatchercontroller_redo(c);
    EXPECT_TRUE(same(box_rect(b), r2)) << geometry_text(box_rect(b));
}

TEST_F(GeometryTest, MalformedRectangleMessagesChangeNothing)
{
    t_jbox *b = box(10, 20, 40, 20);
    struct Case {
        const char *what;
        std::vector<atom> av;
    };
    // Builds the message for one box: the rectangle's name, the number 1, the box and four
    // numbers, seven atoms in all. Cutting it to six loses the last number, and with numbers false
    // the last four atoms are symbols.
    auto msg = [&](symbol *name, bool numbers, long count) {
        std::vector<atom> v(7);
        atom_setsym(&v[0], name);
        atom_setlong(&v[1], 1);
        atom_setobj(&v[2], b);
        for (int i = 3; i < 7; i++) {
            if (numbers)
                atom_setfloat(&v[(size_t)i], 99);
            else
                atom_setsym(&v[(size_t)i], gensym("x"));
        }
        v.resize((size_t)count);
        return v;
    };
    const Case cases[] = {
        {"six atoms", msg(PR(), true, 6)},
        {"unknown rectangle", msg(gensym("rect"), true, 7)},
        {"symbols for numbers", msg(PR(), false, 7)},
    };
    for (const Case &k : cases) {
        // Copied because the cases are const and the handler takes a pointer to atoms it could
        // write to.
        std::vector<atom> av = k.av;
        EXPECT_EQ(jpatchercontroller_setboxrect_imp(c, gensym("setboxrect"), (long)av.size(), av.data()), -1)
            << k.what;
        EXPECT_TRUE(same(box_rect(b), t_rect{10, 20, 40, 20})) << k.what;
        EXPECT_EQ(steps(), 0) << k.what;
    }
    // A box that is gone is skipped: no error, no step.
    atom gone;
    atom_setsym(&gone, gensym("obj-999"));
    const t_rect to = {1, 2, 30, 30};
    EXPECT_EQ(jpatchercontroller_setboxrect(c, 1, &gone, PR(), &to), 0);
    EXPECT_EQ(steps(), 0);
}

TEST_F(GeometryTest, UndoSelectsWhatItMovesExceptWhileTheLogIsReadBack)
{
    for (int loading = 0; loading < 2; loading++) {
        ModeView *v = modeview_new();
        jpatchercontroller_setpatcherview(c, &v->ob);
        t_jbox *b = box(10, 20, 40, 20);
        t_jbox *unmoved = box(300, 20, 40, 20);
        v->boxes->push_back(&unmoved->b_ob);   // undo clears what was selected before
        atom a = obj(b);
        const t_rect to = {50, 50, 40, 20};
        jpatchercontroller_setboxrect(c, 1, &a, PR(), &to);
        // Raised only around the undo, so the edit before it is recorded in the same way in both
        // passes.
        c->c_undomanager->m_loading = (char)loading;
        jpatchercontroller_undo(c);
        c->c_undomanager->m_loading = 0;
        // In both passes the box selected beforehand is no longer selected. With the flag set
        // nothing takes its place; without it the moved box does.
        if (loading)
            EXPECT_TRUE(v->boxes->empty());
        else
            EXPECT_EQ(*v->boxes, std::vector<object *>{&b->b_ob});
        EXPECT_TRUE(same(box_rect(b), t_rect{10, 20, 40, 20}));
        // Taken off the controller before it is freed, so that the next pass does not start with a
        // controller pointing at a dead view.
        jpatchercontroller_setpatcherview(c, nullptr);
        object_free(v);
        later();
    }
}

TEST_F(GeometryTest, FinishingAMouseMoveRecordsTheRectangleFromBeforeAndNow)
{
    t_jbox *b = box(10, 20, 40, 20);
    const t_rect before = box_rect(b);
    // Unlike setboxrect, which makes a step of its own when no transaction is open, this call
    // needs one and returns -1 without it.
    EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(c, b, PR(), &before, 0), -1);   // no transaction open
    jpatchercontroller_begintransaction(c, "move");
    // Two drags within the one transaction of the view.
    jbox_setrect(b, PR(), 30, 40, 40, 20);
    // The box has already been moved by jbox_setrect, as a mouse drag would do. The call supplies
    // the old rectangle as an argument, and the new one is what the box holds now.
    EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(c, b, PR(), &before, 0), 0);
    // The second drag reports (30, 40) as its old position, but the step already holds (10, 20)
    // for this box. The first old rectangle wins, so undo goes back past the middle stop.
    const t_rect mid = box_rect(b);
    jbox_setrect(b, PR(), 80, 90, 50, 25);
    EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(c, b, PR(), &mid, 0), 0);
    jpatchercontroller_endtransaction(c);
    jpatchercontroller_undo(c);
    EXPECT_TRUE(same(box_rect(b), before)) << geometry_text(box_rect(b));
    jpatchercontroller_redo(c);
    EXPECT_TRUE(same(box_rect(b), t_rect{80, 90, 50, 25})) << geometry_text(box_rect(b));
}

TEST_F(GeometryTest, MovingBoxesForwardsToThePatcherAndRecordsNothing)
{
    t_jbox *a = box(10, 20, 40, 20), *b = box(100, 20, 40, 20);
    atom av[2] = {obj(a), obj(b)};
    // The offset is added to each box: (10, 20) becomes (15, 17) and (100, 20) becomes (105, 17).
    // The boxes move at once, yet the undo stack stays empty.
    EXPECT_EQ(jpatchercontroller_moveboxes(c, 2, av, PR(), 5, -3), 0);
    EXPECT_TRUE(same(box_rect(a), t_rect{15, 17, 40, 20})) << geometry_text(box_rect(a));
    EXPECT_TRUE(same(box_rect(b), t_rect{105, 17, 40, 20})) << geometry_text(box_rect(b));
    EXPECT_EQ(steps(), 0);
    // Two boxes alone, with no rectangle name and no amounts, do not make a full message, so it is
    // refused.
    EXPECT_EQ(jpatchercontroller_sizeboxes_imp(c, gensym("sizeboxes"), 2, av), -1);
}

TEST_F(GeometryTest, SpecificAlignmentPlacesEveryBox)
{
    // Boxes: (0, 10, 20, 10), (50, 40, 40, 30), (30, 0, 10, 50): L 0, R 90, T 0, B 70.
    struct Case {
        const char *how;
        double want[3][2];   // x, y of each box
    };
    // Centres and middles are taken from the common bounds. Across, the centre is 45, so the box
    // 20 wide goes to 45 - 10 = 35 and the one 40 wide to 25. Down, the middle is 35, so the box
    // 10 high goes to 30 and the one 50 high to 10. For right and bottom the size is taken off the
    // far edge, as in 90 - 20 = 70.
    const Case cases[] = {
        {"align_left", {{0, 10}, {0, 40}, {0, 0}}},
        {"align_center", {{35, 10}, {25, 40}, {40, 0}}},
        {"align_right", {{70, 10}, {50, 40}, {80, 0}}},
        {"align_top", {{0, 0}, {50, 0}, {30, 0}}},
        {"align_middle", {{0, 30}, {50, 20}, {30, 10}}},
        {"align_bottom", {{0, 60}, {50, 40}, {30, 20}}},
    };
    for (const Case &k : cases) {
        t_jbox *b[3] = {box(0, 10, 20, 10), box(50, 40, 40, 30), box(30, 0, 10, 50)};
        std::vector<atom> av = {atom(), atom()};
        atom_setsym(&av[0], PR());
        atom_setsym(&av[1], gensym(k.how));
        for (t_jbox *x : b)
            av.push_back(obj(x));
        EXPECT_EQ(jpatchercontroller_alignboxes_specific_imp(c, gensym("alignboxes_specific"), (long)av.size(),
                                                             av.data()),
                  0);
        EXPECT_EQ(std::string(jpatchercontroller_topundoname(c)), std::string("alignmenu ") + k.how);
        // Each alignment works along one axis. Checking both coordinates shows that the other one
        // is left as it was.
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(box_rect(b[i]).x, k.want[i][0]) << k.how << " box " << i;
            EXPECT_EQ(box_rect(b[i]).y, k.want[i][1]) << k.how << " box " << i;
        }
        jpatchercontroller_undo(c);
        EXPECT_TRUE(same(box_rect(b[0]), t_rect{0, 10, 20, 10})) << k.how;
        EXPECT_TRUE(same(box_rect(b[1]), t_rect{50, 40, 40, 30})) << k.how;
        EXPECT_TRUE(same(box_rect(b[2]), t_rect{30, 0, 10, 50})) << k.how;
        for (t_jbox *x : b)
            object_free(x);
        later();
    }
}

TEST_F(GeometryTest, LiningUpTakesTheRowOrColumnOfTheFirstExtremeBox)
{
    struct Case {
        const char *what;
        t_rect r[3];
        double want[3][2];
    };
    // In the row case x runs over 200 and y over only 25, so the boxes take y 30 from the one at x
    // 0. In the last case both run over 50, and the tie goes to a column at x 50, that of the box
    // at y 0. The deciding box is never listed first in these cases, so the result cannot come
    // from argument order.
    const Case cases[] = {
        // Wider than tall: a row on the y of the leftmost box.
        {"row", {{100, 5, 20, 20}, {0, 30, 20, 20}, {200, 12, 20, 20}}, {{100, 30}, {0, 30}, {200, 30}}},
        // Taller than wide: a column on the x of the topmost box.
        {"column", {{5, 100, 20, 20}, {30, 0, 20, 20}, {12, 200, 20, 20}}, {{30, 100}, {30, 0}, {30, 200}}},
        // Equal spreads make a column on the topmost box.
        {"equal spreads", {{0, 50, 20, 20}, {50, 0, 20, 20}, {25, 25, 20, 20}}, {{50, 50}, {50, 0}, {50, 25}}},
    };
    for (const Case &k : cases) {
        std::vector<t_jbox *> b;
        std::vector<atom> av(1);
        atom_setsym(&av[0], PR());
        for (const t_rect &r : k.r) {
            b.push_back(box(r.x, r.y, r.width, r.height));
            av.push_back(obj(b.back()));
        }
        EXPECT_EQ(jpatchercontroller_alignboxes_imp(c, gensym("alignboxes"), (long)av.size(), av.data()), 0);
        EXPECT_STREQ(jpatchercontroller_topundoname(c), "lineup") << k.what;
        for (size_t i = 0; i < 3; i++) {
            EXPECT_EQ(box_rect(b[i]).x, k.want[i][0]) << k.what << " box " << i;
            EXPECT_EQ(box_rect(b[i]).y, k.want[i][1]) << k.what << " box " << i;
        }
        jpatchercontroller_undo(c);
        for (size_t i = 0; i < 3; i++)
            EXPECT_TRUE(same(box_rect(b[i]), k.r[i])) << k.what << " box " << i;
        for (t_jbox *x : b)
            object_free(x);
        later();
    }
}

TEST_F(GeometryTest, DistributionSpacesBoxesEvenlyAndPacksThoseWiderThanTheirSpan)
{
    struct Case {
        const char *what;
        const char *direction;
        t_rect r[3];
        double want[3];   // the x (horizontal) or y (vertical) of each box
    };
    // Boxes are placed in order of position, not in the order given. In the first case the third
    // box follows the first, at 0 + 50 + 65 = 115, and the second comes after it at 115 + 20 + 65
    // = 200, where it already was. When packed, the box from x 20 goes to 60 and the one from x 40
    // to 120.
    const Case cases[] = {
        // Gap (250 - 0 - 120) / 2 = 65.
        {"horizontal", "distribute_horizontally", {{0, 0, 50, 10}, {200, 0, 50, 10}, {120, 0, 20, 10}}, {0, 200, 115}},
        {"vertical", "distribute_vertically", {{0, 0, 10, 50}, {0, 200, 10, 50}, {0, 120, 10, 20}}, {0, 200, 115}},
        // 60 + 60 + 60 wide over a span of 100: edge to edge from the leftmost.
        {"packed", "distribute_horizontally", {{0, 0, 60, 10}, {40, 0, 60, 10}, {20, 0, 60, 10}}, {0, 120, 60}},
    };
    for (const Case &k : cases) {
        std::vector<t_jbox *> b;
        std::vector<atom> boxes;
        for (const t_rect &r : k.r) {
            b.push_back(box(r.x, r.y, r.width, r.height));
            boxes.push_back(obj(b.back()));
        }
        EXPECT_EQ(jpatchercontroller_distribute(c, PR(), gensym(k.direction), 3, boxes.data()), 0) << k.what;
        EXPECT_EQ(std::string(jpatchercontroller_topundoname(c)), std::string("distributemenu ") + k.direction);
        // "distribute_" is 11 characters long, so index 11 holds the first letter of the
        // direction, h or v.
        const bool h = k.direction[11] == 'h';
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ(h ? box_rect(b[i]).x : box_rect(b[i]).y, k.want[i]) << k.what << " box " << i;
        jpatchercontroller_undo(c);
        for (size_t i = 0; i < 3; i++)
            EXPECT_TRUE(same(box_rect(b[i]), k.r[i])) << k.what << " box " << i;
        for (t_jbox *x : b)
            object_free(x);
        later();
    }
}

TEST_F(GeometryTest, TooFewBoxesOrAnUnknownAlignmentChangeNothing)
{
    t_jbox *a = box(0, 0, 20, 20), *b = box(50, 40, 20, 20);
    std::vector<atom> two = {obj(a), obj(b)};
    // Too few boxes is not an error: two for distributing, or one for lining up, return 0 and do
    // nothing. An alignment name that is not known returns -1. None of the three leaves a step
    // behind.
    EXPECT_EQ(jpatchercontroller_distribute(c, PR(), gensym("distribute_horizontally"), 2, two.data()), 0);
    std::vector<atom> one = {atom(), obj(a)};
    atom_setsym(&one[0], PR());
    EXPECT_EQ(jpatchercontroller_alignboxes_imp(c, gensym("alignboxes"), 2, one.data()), 0);
    std::vector<atom> bad = {atom(), atom(), obj(a), obj(b)};
    atom_setsym(&bad[0], PR());
    atom_setsym(&bad[1], gensym("align_diagonal"));
    EXPECT_EQ(jpatchercontroller_alignboxes_specific_imp(c, gensym("alignboxes_specific"), 4, bad.data()), -1);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(same(box_rect(a), t_rect{0, 0, 20, 20}));
    EXPECT_TRUE(same(box_rect(b), t_rect{50, 40, 20, 20}));
}

TEST_F(GeometryTest, LiningUpConnectionsPutsOutletAboveInlet)
{
    t_jbox *a = box(10, 10, 40, 20, 1, 2);
    t_jbox *b = box(100, 60, 40, 20, 1, 1);
    t_jbox *d = box(200, 120, 60, 20, 2, 1);
    t_jbox *e = box(300, 10, 40, 20, 2, 2);
    t_jbox *f = box(400, 10, 40, 20, 1, 1);
    t_jbox *g = box(500, 60, 60, 20, 2, 1);
    // A new cord goes to the head of the cord list: made last to first, they are taken in this order.
    ASSERT_NE(test_connect(p, f, 0, g, 1), nullptr);   // into another inlet: the source moves
    ASSERT_NE(test_connect(p, a, 1, e, 1), nullptr);   // neither end 0: ignored
    ASSERT_NE(test_connect(p, a, 0, d, 1), nullptr);   // would move a, but a served as a fixed end
    ASSERT_NE(test_connect(p, a, 0, b, 0), nullptr);   // into inlet 0: the destination moves, a is fixed
    // The placement is relative to the box, so the box's own x is added to get a position that can
    // be compared between boxes.
    auto centre = [](t_jbox *x, long n, long isoutlet) {
        t_rect io = {0, 0, 0, 0};
        jbox_ioplacement(x, nullptr, n, &io, nullptr, isoutlet);
        return box_rect(x).x + io.x + io.width / 2;
    };
    const std::vector<t_jbox *> all = {a, b, d, e, f, g};
    std::vector<t_rect> before;
    std::vector<atom> av;
    for (t_jbox *x : all) {
        before.push_back(box_rect(x));
        av.push_back(obj(x));
    }
    EXPECT_EQ(jpatchercontroller_alignconnections_imp(c, (long)av.size(), av.data()), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "lineupconnections");
    // Halving and adding may round differently for the two boxes, so the centres are compared to
    // within a few units in the last place instead of exactly.
    EXPECT_DOUBLE_EQ(centre(a, 0, 1), centre(b, 0, 0));
    EXPECT_DOUBLE_EQ(centre(f, 0, 1), centre(g, 1, 0));
    // Makes sure that b and f really moved, so the equal centres above cannot be an accident of
    // the starting layout.
    EXPECT_NE(box_rect(b).x, before[1].x);
    EXPECT_NE(box_rect(f).x, before[4].x);
    // These are a, d, e and g, which either serve as fixed ends or have no cord that may move
    // them.
    for (size_t i : {0, 2, 3, 5})
        EXPECT_TRUE(same(box_rect(all[i]), before[i])) << "box " << i << ": " << geometry_text(box_rect(all[i]));
    EXPECT_EQ(box_rect(b).y, before[1].y);   // only x changes
    jpatchercontroller_undo(c);
    for (size_t i = 0; i < all.size(); i++)
        EXPECT_TRUE(same(box_rect(all[i]), before[i])) << "box " << i;
}

TEST_F(GeometryTest, RestackingUndoesToTheExactOrder)
{
    struct Case {
        const char *what;
        t_plixerr (*fn)(t_jpatchercontroller *, symbol *, long, atom *);
        std::vector<int> moved;   // indexes of the boxes restacked
        std::vector<int> want;    // the order after, by index
    };
    // The boxes left alone keep their order, and so do the restacked ones among themselves. The
    // last case names 4 before 0, yet they end up as 0 then 4: stack order decides, not argument
    // order.
    const Case cases[] = {
        {"bring to front", jpatchercontroller_bringtofront_imp, {1, 3}, {0, 2, 4, 1, 3}},
        {"send to back", jpatchercontroller_sendtoback_imp, {1, 3}, {1, 3, 0, 2, 4}},
        {"bring forward", jpatchercontroller_bringforward_imp, {1}, {0, 2, 1, 3, 4}},
        {"send backward", jpatchercontroller_sendbackward_imp, {3}, {0, 1, 3, 2, 4}},
        {"bring to front, last and first", jpatchercontroller_bringtofront_imp, {4, 0}, {1, 2, 3, 0, 4}},
    };
    for (const Case &k : cases) {
        for (int i = 0; i < 5; i++)
            box(10.0 * i, 0, 20, 20);
        // Indexes follow the list as it stands after creation, so the cases do not depend on which
        // end of the list a new box joins.
        const std::vector<t_jbox *> b = order(), start = order();   // indexes count from the back-most box
        std::vector<atom> av;
        for (int i : k.moved)
            av.push_back(obj(b[(size_t)i]));
        // The message name is arbitrary, since the handler is picked by the pointer in the table
        // and the step's name is not checked here.
        EXPECT_EQ(k.fn(c, gensym("x"), (long)av.size(), av.data()), 0) << k.what;
        std::vector<t_jbox *> want;
        for (int i : k.want)
            want.push_back(b[(size_t)i]);
        EXPECT_EQ(order(), want) << k.what;
        const std::vector<t_jbox *> edited = order();
        jpatchercontroller_undo(c);
        EXPECT_EQ(order(), start) << k.what;
        jpatchercontroller_redo(c);
        EXPECT_EQ(order(), edited) << k.what;
        // order() lists every box of the patcher, so boxes left over from this case would shift
        // the indexes of the next.
        for (t_jbox *x : b)
            object_free(x);
        later();
    }
}

TEST_F(GeometryTest, ABackgroundBoxLastInTheListGoesBackToTheVeryEnd)
{
    // The list need not keep the background layer first: a background box can stand last of all. Restacking
    // it and undoing, or cancelling the restack, puts it back there, not at the end of the background layer.
    struct Case {
        const char *what;
        t_plixerr (*fn)(t_jpatchercontroller *, symbol *, long, atom *);
        std::vector<int> moved;   // indexes of the boxes restacked; box 3 is the background one
        bool cancel;
    };
    // The "send backward" cases restack the background box together with an ordinary one, so a
    // single undo or cancel has to put both back.
    const Case cases[] = {
        {"bring to front", jpatchercontroller_bringtofront_imp, {3}, false},
        {"bring to front, cancelled", jpatchercontroller_bringtofront_imp, {3}, true},
        {"send backward", jpatchercontroller_sendbackward_imp, {3, 1}, false},
        {"send backward, cancelled", jpatchercontroller_sendbackward_imp, {3, 1}, true},
        {"leave the background", jpatchercontroller_excludebg_imp, {3}, false},
    };
    for (const Case &k : cases) {
        for (int i = 0; i < 4; i++)
            box(10.0 * i, 0, 20, 20);
        const std::vector<t_jbox *> b = order();
        jbox_setbackground(b[3], 1);
        // Making the box a background one may move it in the list, so it is placed after box 2
        // again. The assertion below then confirms that the unusual order under test has really
        // been reached.
        jbox_orderafter(b[3], b[2]);
        const std::vector<t_jbox *> start = order();
        ASSERT_EQ(start, b) << k.what;
        std::vector<atom> av;
        for (int i : k.moved)
            av.push_back(obj(b[(size_t)i]));
        if (k.cancel) {
            jpatchercontroller_begintransaction(c, "cancelled");
            EXPECT_EQ(k.fn(c, gensym("x"), (long)av.size(), av.data()), 0) << k.what;
            // Shows that the restack did something; otherwise the check after the cancel would
            // pass with nothing to put back.
            EXPECT_NE(order(), start) << k.what;
            jpatchercontroller_canceltransaction(c, 1);
            EXPECT_EQ(order(), start) << k.what;
        } else {
            EXPECT_EQ(k.fn(c, gensym("x"), (long)av.size(), av.data()), 0) << k.what;
            const std::vector<t_jbox *> edited = order();
            EXPECT_NE(edited, start) << k.what;
            jpatchercontroller_undo(c);
            EXPECT_EQ(order(), start) << k.what;
            jpatchercontroller_redo(c);
            EXPECT_EQ(order(), edited) << k.what;
        }
        for (t_jbox *x : b)
            object_free(x);
        later();
    }
}

TEST_F(GeometryTest, StackOrdersComeBackFromPairsAndOddPairsAreRefused)
{
    for (int i = 0; i < 4; i++)
        box(10.0 * i, 0, 20, 20);
    const std::vector<t_jbox *> b = order();
    auto id = [&](int i) {
        atom a;
        atom_setsym(&a, i < 0 ? gensym("") : jbox_get_id(b[(size_t)i]));
        return a;
    };
    // Wanted: 3 0 2 1, given as each box and the box after it.
    std::vector<atom> pairs = {id(3), id(0), id(0), id(2), id(2), id(1), id(1), id(-1)};
    // The eight atoms are four pairs: 3 before 0, 0 before 2, 2 before 1, and 1 with no box after
    // it.
    EXPECT_EQ(jpatchercontroller_setzorder_imp(c, gensym("setzorder"), 8, pairs.data()), 0);
    EXPECT_EQ(order(), (std::vector<t_jbox *>{b[3], b[0], b[2], b[1]}));
    const std::vector<t_jbox *> now = order();
    // Three atoms are a pair and a half, and the message is refused.
    EXPECT_EQ(jpatchercontroller_setzorder_imp(c, gensym("setzorder"), 3, pairs.data()), -1);
    EXPECT_EQ(order(), now);
    // Holds for the accepted message too: setting the order this way changes the stack without
    // recording a step.
    EXPECT_EQ(steps(), 0);
}

TEST_F(GeometryTest, FittingWidthsUndoesBothRectangles)
{
    // A box class that fits its width by going back to its default size (70 x 21).
    t_dictionary *extra = dictionary_new();
    dictionary_appendlong(extra, gensym("test_boxflags"), JBOX_FIXWIDTH);
    t_testbox *t = testbox_new(p, 10, 20, 1, 1, extra);
    // The dictionary is needed only while the box is being made. The test owns it and frees it
    // here, even if no box came back.
    object_free(extra);
    ASSERT_NE(t, nullptr);
    t_jbox *b = &t->tb_box;
    jbox_setpresentation(b, 1);
    // Both rectangles start away from 70 x 21, so the fit has something to change. Their positions
    // and sizes also differ from each other, so an undo that mixed the two up would be noticed.
    jbox_setrect(b, PR(), 10, 20, 40, 30);
    jbox_setrect(b, PRES(), 5, 5, 45, 35);
    const t_rect pr = box_rect(b, PR()), pres = box_rect(b, PRES());
    std::vector<atom> av = {atom(), obj(b)};
    atom_setsym(&av[0], PR());
    // The message names only the patching rectangle, but the presentation rectangle is fitted as
    // well, and one undo has to restore both.
    EXPECT_EQ(jpatchercontroller_fixwidth_imp(c, gensym("fixwidth"), 2, av.data()), 0);
    const t_rect pr2 = box_rect(b, PR()), pres2 = box_rect(b, PRES());
    // Fatal on purpose: if the fit had changed nothing, the undo and redo checks below would pass
    // without proving anything.
    ASSERT_FALSE(same(pr2, pr)) << geometry_text(pr2);
    ASSERT_FALSE(same(pres2, pres)) << geometry_text(pres2);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "fixwidth");
    jpatchercontroller_undo(c);
    EXPECT_TRUE(same(box_rect(b, PR()), pr)) << geometry_text(box_rect(b, PR()));
    EXPECT_TRUE(same(box_rect(b, PRES()), pres)) << geometry_text(box_rect(b, PRES()));
    jpatchercontroller_redo(c);
    EXPECT_TRUE(same(box_rect(b, PR()), pr2)) << geometry_text(box_rect(b, PR()));
    EXPECT_TRUE(same(box_rect(b, PRES()), pres2)) << geometry_text(box_rect(b, PRES()));
}

} // namespace geometry_test
