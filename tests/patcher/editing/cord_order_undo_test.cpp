// Two cords leave one outlet for boxes standing level (the same integer x and the same y), so neither
// position decides which is served first. Edits that move a box away and back, or take a cord away and make
// it again, then are cancelled or undone, must give back that order, and with it the saved "order" keys.
#include <gtest/gtest.h>

#include "../patcher_helper.h"
#include "patcher/editing/edits_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <functional>
#include <string>
#include <vector>

namespace cord_order_undo_test {

namespace {


struct CordOrderUndo : ::testing::Test, EditsFixture {
    t_jbox *src = nullptr, *left = nullptr, *right = nullptr;
    t_jpatchline *first = nullptr, *second = nullptr;
    void SetUp() override
    {
        ASSERT_NE(c, nullptr);
        src = &testbox_new(p, 20, 20, 1, 1)->tb_box;
        left = &testbox_new(p, 100.2, 200, 1, 0)->tb_box;
        right = &testbox_new(p, 100.7, 200, 1, 0)->tb_box;
        ASSERT_TRUE(src && left && right);
        first = test_connect(p, src, 0, left, 0);
        second = test_connect(p, src, 0, right, 0);
        ASSERT_TRUE(first && second);
    }
    long order(t_jpatchline *l) const { return outlet_getorder(l->l_outlet, reinterpret_cast<object *>(l->l_inlet)); }
    /* The cord to box d, made again by an undo. */
    t_jpatchline *cord_to(t_jbox *d) const
    {
        for (t_llelem *e = p->p_lines->l_head; e; e = e->next)
            if (static_cast<t_jpatchline *>(e->thing)->l_box2 == d)
                return static_cast<t_jpatchline *>(e->thing);
        return nullptr;
    }
    /* A move of one box as the view records a drag. */
    void move(t_jbox *b, double dx)
    {
        atom ba = obj_atom(b);
        atom saved[2];
        atom_setsym(saved, PR());
        saved[1] = ba;
        jpatchercontroller_begintransaction(c, "move");
        jpatchercontroller_saveboxrect(c, 2, saved);
        jpatchercontroller_moveboxes(c, 1, &ba, PR(), dx, 0);
        jpatchercontroller_dosaveboxrects(c, c->c_opencommand->c_do, PR(), 1, &ba);
        jpatchercontroller_endtransaction(c);
    }
};

struct order_case {
    const char *name;
    std::function<void(CordOrderUndo &)> edit_and_back;
};

} // namespace

TEST_F(CordOrderUndo, LevelDestinationsGetTheirOrderBack)
{
    const std::vector<order_case> cases = {
        {"cancelled move away and back",
         [](CordOrderUndo &t) {
             jpatchercontroller_begintransaction(t.c, "cancelled");
             t.move(t.left, 100);   // now rightmost: served first
             t.move(t.left, -100);
             jpatchercontroller_canceltransaction(t.c, 1);
         }},
        {"cancelled move away",
         [](CordOrderUndo &t) {
             jpatchercontroller_begintransaction(t.c, "cancelled");
             t.move(t.left, 100);
             jpatchercontroller_canceltransaction(t.c, 1);
         }},
        {"undone move",
         [](CordOrderUndo &t) {
             t.clock.advance(1000);
             t.move(t.left, 100);
             t.undo();
         }},
        {"undone removal of the older cord",
         [](CordOrderUndo &t) {
             t.clock.advance(1000);
             atom la = obj_atom(t.first);
             ASSERT_EQ(jpatchercontroller_removelines(t.c, 1, &la), 0);
             t.undo();
             t.first = t.cord_to(t.left);
         }},
        {"undone removal of the newer cord",
         [](CordOrderUndo &t) {
             t.clock.advance(1000);
             atom la = obj_atom(t.second);
             ASSERT_EQ(jpatchercontroller_removelines(t.c, 1, &la), 0);
             t.undo();
             t.second = t.cord_to(t.right);
         }},
    };
    // Level destinations: the newer cord is served first, as when it was made.
    for (const order_case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(order(second), 0);
        ASSERT_EQ(order(first), 1);
        const std::string before = text();
        k.edit_and_back(*this);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(order(second), 0);
        EXPECT_EQ(order(first), 1);
        EXPECT_EQ(text(), before);
        // Put back as it was for the next case, whatever the result.
        if (order(second) != 0) {
            move(right, 100);
            move(right, -100);
        }
    }
}

} // namespace cord_order_undo_test
