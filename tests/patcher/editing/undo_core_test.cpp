// The undo core: the merge rule of recorded invocations, replay order, serial numbers, the bound on both
// stacks (oldest dropped, base serial number following), and clones that own their own argument objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/editing_helper.h"

namespace undo_core_test {

namespace {

using Log = std::vector<std::string>;

struct CoreTest : ::testing::Test {
    Log log;
    rectarget *t = nullptr;
    t_undomanager *m = nullptr;
    void SetUp() override
    {
        t = rectarget_new(&log);
        m = undomanager_new(nullptr);
        ASSERT_NE(m, nullptr);
    }
    void TearDown() override
    {
        object_free(m);
        rectarget_free(t);
    }
    /* A stacked command doing "set to" and undoing to "set from". */
    t_undoable_command *push(const char *name, t_atom_long from, t_atom_long to)
    {
        t_undoable_command *c = undoable_command_new(name);
        undoable_command_add_undo_invocation(c, set_invocation(t, from), nullptr, nullptr);
        undoable_command_add_do_invocation(c, set_invocation(t, to), nullptr, nullptr);
        undomanager_pushundoablecommand(m, c);
        return c;
    }
};

t_atom_long first_value(t_linklist *l, long i)
{
    auto *inv = static_cast<t_invocation *>(linklist_getindex(l, i));
    return atom_getlong(inv->i_argv);
}

} // namespace

TEST_F(CoreTest, RepeatedChangesOfOneThingKeepTheLatestDoAndTheFirstUndo)
{
    struct Case {
        const char *what;
        bool withmatch, withkey;
        long docount, undocount;
        t_atom_long dovalue, undovalue;   // of the first item of each list
    };
    const Case cases[] = {
        {"match and key", true, true, 1, 1, 3, 0},
        {"match alone", true, false, 1, 1, 3, 0},
        {"neither: nothing dropped", false, false, 3, 3, 1, 2},
    };
    for (const Case &k : cases) {
        t_undoable_command *c = undoable_command_new("move");
        t_invocation_matchfn mf = k.withmatch ? match_same_target : nullptr;
        t_invocation_keyfn kf = k.withkey ? key_of_target : nullptr;
        for (t_atom_long v = 1; v <= 3; v++) {   // 0 -> 1 -> 2 -> 3
            undoable_command_add_undo_invocation(c, set_invocation(t, v - 1), mf, kf);
            undoable_command_add_do_invocation(c, set_invocation(t, v), mf, kf);
        }
        EXPECT_EQ(linklist_getsize(c->c_do), k.docount) << k.what;
        EXPECT_EQ(linklist_getsize(c->c_undo), k.undocount) << k.what;
        EXPECT_EQ(first_value(c->c_do, 0), k.dovalue) << k.what;
        EXPECT_EQ(first_value(c->c_undo, 0), k.undovalue) << k.what;
        // Whatever was kept, undo brings back the first state and redo the last.
        log.clear();
        undoable_command_undo(c);
        EXPECT_EQ(t->value, 0) << k.what;
        undoable_command_do(c);
        EXPECT_EQ(t->value, 3) << k.what;
        object_free(c);
    }
}

TEST_F(CoreTest, UndoRunsNewestFirstAndRedoInRecordingOrder)
{
    t_undoable_command *c = undoable_command_new("three");
    for (t_atom_long v : {1, 2, 3}) {
        undoable_command_add_undo_invocation(c, set_invocation(t, -v), nullptr, nullptr);
        undoable_command_add_do_invocation(c, set_invocation(t, v), nullptr, nullptr);
    }
    undomanager_pushundoablecommand(m, c);
    ASSERT_EQ(undomanager_undo(m), 0);
    ASSERT_EQ(undomanager_redo(m), 0);
    EXPECT_EQ(log, (Log{"set -3", "set -2", "set -1", "set 1", "set 2", "set 3"}));
}

TEST_F(CoreTest, SerialNumbersNamesAndEmptyStacks)
{
    EXPECT_EQ(undomanager_topserialnumber(m), 0);
    EXPECT_STREQ(undomanager_topundoname(m), "");
    EXPECT_STREQ(undomanager_topredoname(m), "");
    EXPECT_EQ(undomanager_topundocategory(m), gensym(""));
    EXPECT_EQ(undomanager_undo(m), -1);
    EXPECT_EQ(undomanager_redo(m), -1);

    push("a", 0, 1);
    t_undoable_command *b = push("b", 1, 2);
    undoable_command_set_category(b, gensym("snapshotlist"));
    EXPECT_EQ(undomanager_topserialnumber(m), 2);
    EXPECT_EQ(undomanager_topundocategory(m), gensym("snapshotlist"));
    ASSERT_EQ(undomanager_undo(m), 0);
    EXPECT_EQ(undomanager_topserialnumber(m), 1);
    EXPECT_STREQ(undomanager_topredoname(m), "b");
    EXPECT_EQ(undomanager_topredocategory(m), gensym("snapshotlist"));
    // A new step after an undo empties the redo stack and takes the number after the last one given out.
    push("c", 1, 5);
    EXPECT_FALSE(undomanager_canredo(m));
    EXPECT_EQ(undomanager_topserialnumber(m), 3);
    EXPECT_STREQ(undomanager_topundoname(m), "c");
    // A null command, or no manager, changes nothing.
    undomanager_pushundoablecommand(m, nullptr);
    t_undoable_command *lost = undoable_command_new("lost");
    undomanager_pushundoablecommand(nullptr, lost);
    EXPECT_EQ(lost->c_serialnumber, 0);
    object_free(lost);
    EXPECT_EQ(undomanager_topserialnumber(m), 3);
}

TEST_F(CoreTest, BoundedStacksDropTheOldestAndKeepTheStatesTheirNumbersName)
{
    undomanager_setlimit(m, 3);
    for (t_atom_long v = 1; v <= 5; v++)
        push("move", v - 1, v);
    EXPECT_EQ(linklist_getsize(m->m_undostack), 3);
    EXPECT_EQ(undomanager_topserialnumber(m), 5);
    // Undoing every step left reaches the state after step 2, which is what the base number now names.
    while (undomanager_undo(m) == 0) {
    }
    EXPECT_EQ(t->value, 2);
    EXPECT_EQ(undomanager_topserialnumber(m), 2);
    EXPECT_EQ(linklist_getsize(m->m_redostack), 3);
    // Lowering the limit drops the oldest at once: from the redo stack, the steps furthest ahead.
    undomanager_setlimit(m, 1);
    EXPECT_EQ(linklist_getsize(m->m_redostack), 1);
    ASSERT_EQ(undomanager_redo(m), 0);
    EXPECT_EQ(t->value, 3);
    EXPECT_EQ(undomanager_topserialnumber(m), 3);
    EXPECT_EQ(undomanager_redo(m), -1);
    // 0 lifts the bound.
    undomanager_setlimit(m, 0);
    for (int i = 0; i < 20; i++)
        push("move", 0, 1);
    EXPECT_EQ(linklist_getsize(m->m_undostack), 21);
}

TEST_F(CoreTest, ANewManagerKeepsTenThousandSteps)
{
    EXPECT_EQ(undomanager_getlimit(m), 10000);
    for (int i = 0; i < 10005; i++)
        push("move", i, i + 1);
    EXPECT_EQ(linklist_getsize(m->m_undostack), 10000);
    EXPECT_EQ(undomanager_topserialnumber(m), 10005);
    EXPECT_EQ(m->m_baseserial, 5);
}

TEST_F(CoreTest, ClonesOwnTheirArgumentObjects)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("x"), 7);
    atom a[2];
    atom_setobj(a, d);
    atom_setsym(a + 1, gensym("name"));
    t_invocation *inv = invocation_new(&t->ob, gensym("set"), 2, a);
    ASSERT_NE(inv, nullptr);
    t_invocation *copy = invocation_clone(inv);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->i_argc, 2);
    EXPECT_EQ(copy->i_selector, gensym("set"));
    auto *cd = static_cast<t_dictionary *>(atom_getobj(copy->i_argv));
    ASSERT_NE(cd, nullptr);
    EXPECT_NE(cd, d);
    t_atom_long x = 0;
    EXPECT_EQ(dictionary_getlong(cd, gensym("x"), &x), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(atom_getsym(copy->i_argv + 1), gensym("name"));
    object_free(inv);    // frees d
    object_free(copy);   // frees its own clone (a double free would show in the sanitized run)
}

TEST_F(CoreTest, AnotherCommandsUndoInvocationsGoInFrontInTheirOrder)
{
    t_undoable_command *x = undoable_command_new("x");
    t_undoable_command *y = undoable_command_new("y");
    undoable_command_add_undo_invocation(x, set_invocation(t, 9), nullptr, nullptr);
    for (t_atom_long v : {1, 2})   // y's undo list: 2, 1
        undoable_command_add_undo_invocation(y, set_invocation(t, v), nullptr, nullptr);
    undoable_command_append_command_undo_invocations(x, y);
    undoable_command_undo(x);
    EXPECT_EQ(log, (Log{"set 2", "set 1", "set 9"}));
    EXPECT_EQ(linklist_getsize(y->c_undo), 2);
    object_free(x);
    object_free(y);
}

TEST_F(CoreTest, AnInvocationWithoutTargetOrSelectorDoesNothing)
{
    atom a;
    atom_setlong(&a, 1);
    t_invocation *none[] = {invocation_new(nullptr, gensym("set"), 1, &a), invocation_new(&t->ob, nullptr, 1, &a)};
    for (t_invocation *inv : none) {
        invocation_invoke(inv);
        object_free(inv);
    }
    EXPECT_TRUE(log.empty());
}

} // namespace undo_core_test
