// Edits whose undo and redo depend on more than one recorded value: taking boxes into and out of
// presentation (which sets the presentation rectangle anew) and scaling a box with its font (which starts
// from the state it finds). Undo must give back the saved patcher and every box rectangle exactly, redo the
// edited ones, also when one step changes the same box more than once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../files/files_helper.h"
#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/patcher_boxes.h"

namespace undo_exact_test {

namespace {


struct UndoExactTest : ::testing::Test {
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override { object_free(p); }

    /* The saved patcher with both stored rectangles and the font size of every box: a box out of
       presentation may hold a presentation rectangle the file does not show. */
    std::string state()
    {
        std::string s = files_savetext(p);
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next) {
            auto *b = static_cast<t_jbox *>(e->thing);
            for (symbol *n : {PR(), PRES()}) {
                t_rect r = {0, 0, 0, 0};
                jbox_getrect(b, n, &r);
                s += std::string("\n") + n->s_name + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                     std::to_string(r.width) + " " + std::to_string(r.height);
            }
            s += "\nfont " + std::to_string(b->b_fontsize);
        }
        return s;
    }
    /* Runs step as one undo step, then checks undo gives the state from before and redo the one after. */
    void undo_and_redo_exactly(const std::function<void()> &step)
    {
        clock.advance(1000);   // a step of its own, not merged into the one before
        const std::string before = state();
        const t_atom_long steps = linklist_getsize(c->c_undomanager->m_undostack);
        jpatchercontroller_begintransaction(c, "step");
        step();
        jpatchercontroller_endtransaction(c);
        const std::string after = state();
        ASSERT_NE(after, before) << "the step changed nothing";
        ASSERT_EQ(linklist_getsize(c->c_undomanager->m_undostack), steps + 1);
        jpatchercontroller_undo(c);
        EXPECT_EQ(state(), before) << "undo";
        jpatchercontroller_redo(c);
        EXPECT_EQ(state(), after) << "redo";
    }
};

void into_presentation(t_jpatchercontroller *c, t_jbox *b, bool in)
{
    atom a = obj(b);
    if (in)
        jpatchercontroller_addtopresentation_imp(c, gensym("addtopresentation"), 1, &a);
    else
        jpatchercontroller_removefrompresentation_imp(c, gensym("removefrompresentation"), 1, &a);
}

/* Flags 1 records the rectangle alone, 3 scales the font with it. */
void setrect(t_jpatchercontroller *c, t_jbox *b, long flags, symbol *which, t_rect r)
{
    atom a = obj(b);
    jpatchercontroller_setboxrect(c, flags, &a, which, &r);
}

} // namespace

TEST_F(UndoExactTest, PresentationChangesGiveBackThePresentationRectangle)
{
    struct Case {
        const char *what;
        bool inpresentation;            // the box before the step
        std::vector<bool> changes;      // into (true) or out of presentation, in one step
    };
    const Case cases[] = {
        {"taken out", true, {false}},
        {"taken out and back in", true, {false, true}},
        {"taken in, out of presentation with a rectangle of its own", false, {true}},
        {"taken in and out again", false, {true, false}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t_jbox *b = &testbox_new(p, 120, 40, 1, 1)->tb_box;
        ASSERT_NE(b, nullptr);
        if (k.inpresentation)
            jbox_setpresentation(b, 1);
        // Its own presentation rectangle, away from the patching one; set by name also outside presentation.
        jbox_setrect(b, PRES(), 15, 25, 50, 30);
        undo_and_redo_exactly([&] {
            for (bool in : k.changes)
                into_presentation(c, b, in);
        });
    }
}

TEST_F(UndoExactTest, ScalingWithTheFontRedoesEachScalingOfTheStep)
{
    struct Case {
        const char *what;
        std::vector<std::pair<long, t_rect>> sets;   // flags and rectangle, in one step
    };
    const Case cases[] = {
        {"scaled twice", {{3, {250, 260, 60, 50}}, {3, {250, 260, 140, 30}}}},
        {"set, scaled, set again", {{1, {250, 260, 70, 22}}, {3, {250, 260, 60, 50}}, {1, {240, 250, 140, 30}}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t_jbox *b = objbox_new(p, "obt.io 1 1", 250, 260);
        ASSERT_NE(b, nullptr);
        undo_and_redo_exactly([&] {
            for (const auto &s : k.sets)
                setrect(c, b, s.first, PR(), s.second);
        });
    }
}

TEST_F(UndoExactTest, AScaledFontSizeIsTheBoxsOwnAndACancelledScalingGivesItBack)
{
    t_jbox *b = objbox_new(p, "obt.io 1 1", 250, 260);
    ASSERT_NE(b, nullptr);
    setrect(c, b, 3, PR(), {250, 260, 60, 50});
    ASSERT_GT(b->b_fontsize, 12.);
    // Saved and read back as the box's size, not the one its style would give.
    const std::string saved = files_savetext(p);
    EXPECT_NE(saved.find("\"fontsize\" : " + std::to_string((long)b->b_fontsize)), std::string::npos) << saved;
    clock.advance(1000);
    const std::string before = state();
    jpatchercontroller_begintransaction(c, "cancelled");
    setrect(c, b, 3, PR(), {250, 260, 140, 30});
    jpatchercontroller_canceltransaction(c, 1);
    EXPECT_EQ(state(), before);
}

} // namespace undo_exact_test
