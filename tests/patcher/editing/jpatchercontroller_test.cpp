// The editing controller on a real patcher: every patcher has one; transactions nest, coalesce by name within
// 200 ms on the controller's clock, stack only when they did something, and tell the views; cancelling or
// discarding an extension of the previous step takes out only the extension; the dirty state follows the
// serial numbers, also after the oldest steps were dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace jpatchercontroller_test {

namespace {

using Log = std::vector<std::string>;

// The clock, the log and the notices are members, so they exist before SetUp builds the patcher
// and are still there when TearDown frees it. The controller in c is the one the patcher made for
// itself, and t is the value the tests change through recorded, undoable edits.
struct ControllerTest : ::testing::Test {
    testclock clock;
    Log log, notices;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    rectarget *t = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        t = rectarget_new(&log);
    }
    void TearDown() override
    {
        // The patcher goes before the target, so t is still alive while the patcher is torn down.
        object_free(p);
        rectarget_free(t);
    }
    // Counts finished steps only: while a transaction is open, what it has recorded so far is not
    // included.
    t_atom_long steps() { return linklist_getsize(c->c_undomanager->m_undostack); }
    long count(const Log &l, const std::string &what) { return (long)std::count(l.begin(), l.end(), what); }
};

} // namespace

TEST_F(ControllerTest, EveryPatcherHasAControllerOfItsOwn)
{
    EXPECT_EQ(c->c_patcher, p);
    EXPECT_EQ(c->c_undomanager->m_owner, &c->c_ob);
    EXPECT_EQ(jpatchercontroller_topserialnumber(c), 0);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
}

TEST_F(ControllerTest, SameNamedEditsCoalesceOnlyWithinTheWindow)
{
    struct Case {
        const char *what;
        const char *first, *second;
        double gap;   // ms from the first end to the second opening
        t_atom_long steps;
    };
    // The window is half open: a gap of 199.9 ms still joins the two edits, a gap of exactly 200
    // ms gives two steps. Two unnamed edits stay apart even 10 ms from each other.
    const Case cases[] = {
        {"150 ms", "move", "move", 150, 1},
        {"just under 200 ms", "move", "move", 199.9, 1},
        {"200 ms", "move", "move", 200, 2},
        {"250 ms", "move", "move", 250, 2},
        {"another name", "move", "resize", 10, 2},
        {"no name", nullptr, nullptr, 10, 2},
    };
    for (const Case &k : cases) {
        // The patcher still holds the freed pointer until p_controller is set below, so nothing
        // may use the patcher between these lines.
        object_free(c);   // a clean controller for each case, on the same patcher
        c = jpatchercontroller_new(p);
        p->p_controller = &c->c_ob;
        // Set directly, without recording it, so that undoing everything has 0 to come back to in
        // each case.
        t->value = 0;
        edit(c, k.first, t, 1);
        clock.advance(k.gap);
        edit(c, k.second, t, 2);
        EXPECT_EQ(steps(), k.steps) << k.what;
        // Whichever way they were grouped, the second step got the next serial number...
        EXPECT_EQ(jpatchercontroller_topserialnumber(c), 2) << k.what;
        // ...and undoing everything restores exactly the first state, redoing everything the last.
        while (jpatchercontroller_undo(c) == 0) {
        }
        EXPECT_EQ(t->value, 0) << k.what;
        EXPECT_EQ(jpatchercontroller_topserialnumber(c), 0) << k.what;
        // Redo returns something other than 0 once nothing is left, which ends the loop. It
        // succeeds once for a joined step and twice for separate ones, and the value must be 2
        // either way.
        while (jpatchercontroller_redo(c) == 0) {
        }
        EXPECT_EQ(t->value, 2) << k.what;
        clock.advance(1000);
    }
}

TEST_F(ControllerTest, NestedTransactionsMakeOneStepUnderTheOutermostName)
{
    ASSERT_EQ(jpatchercontroller_begintransaction(c, "outer"), 0);
    record_set(c, t, 1);
    ASSERT_EQ(jpatchercontroller_begintransaction(c, "inner"), 0);
    record_set(c, t, 2);
    // Closing the inner transaction only goes back to the outer one; the step is stacked when the
    // outermost closes.
    ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
    EXPECT_TRUE(jpatchercontroller_insidetransaction(c));
    EXPECT_EQ(steps(), 0);
    ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
    EXPECT_FALSE(jpatchercontroller_insidetransaction(c));
    EXPECT_EQ(steps(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "outer");
    // With nothing open, ending, cancelling and renaming all return -1.
    EXPECT_EQ(jpatchercontroller_endtransaction(c), -1);
    EXPECT_EQ(jpatchercontroller_canceltransaction(c, 1), -1);
    EXPECT_EQ(jpatchercontroller_renametransaction_localized(c, gensym("x")), -1);
    // A single undo takes back both recordings, the inner one included, so the value goes from 2
    // to 0.
    jpatchercontroller_undo(c);
    EXPECT_EQ(t->value, 0);
}

TEST_F(ControllerTest, ViewsHearTheTransactionAndTheDirtyState)
{
    recview *v = recview_new(p, &notices);
    // A transaction that does nothing: its opening is told, nothing else.
    jpatchercontroller_begintransaction(c, "nothing");
    jpatchercontroller_endtransaction(c);
    EXPECT_EQ(notices, (Log{"notify:begintransaction"}));
    EXPECT_EQ(steps(), 0);
    notices.clear();
    edit(c, "move", t, 1);
    // The order matters here: views hear that the patcher became dirty before they hear that the
    // transaction ended.
    EXPECT_EQ(notices, (Log{"notify:begintransaction", "patchernotify:dirty", "notify:endtransaction"}));
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    notices.clear();
    jpatchercontroller_undo(c);
    // Undoing the only step returns to serial number 0, the clean state, so the dirty flag changes
    // again; no transaction notice goes with it.
    EXPECT_EQ(notices, (Log{"patchernotify:dirty"}));
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    // The view is unlinked before it is freed, so the patcher, which lives until TearDown, keeps
    // no pointer to it.
    jpatcher_unlinkview(p, &v->ob);
    object_free(v);
}

TEST_F(ControllerTest, CancellingOrDiscardingAnExtensionKeepsTheEarlierStep)
{
    struct Case {
        const char *what;
        int how;                    // 0 cancel, 1 cancel and revert, 2 discard
        t_atom_long valueafter;     // the target right after closing
    };
    const Case cases[] = {
        {"cancel", 0, 2},
        {"cancel with revert", 1, 1},
        {"discard", 2, 2},
    };
    for (const Case &k : cases) {
        t->value = 0;
        // All cases share one controller and the name "move", so the clock must pass the window or
        // this edit would join the previous case's step. The stack also grows from case to case,
        // which is why the counts below are compared with before.
        clock.advance(1000);
        edit(c, "move", t, 1);
        t_atom_long serial = jpatchercontroller_topserialnumber(c);
        t_atom_long before = steps();
        clock.advance(50);
        if (k.how == 2) {
            // A wrapper takes its name from this lookup. Answering "move" for every symbol makes
            // the wrapper's transaction match the step above and reopen it, although it is opened
            // with another symbol.
            g_jpatchercontroller_seams.transaction_text = [](symbol *) -> const char * { return "move"; };
            jpatchercontroller_wrapper_begin(c, gensym("anything"));
            g_jpatchercontroller_seams.transaction_text = g_jpatchercontroller_seams_defaults.transaction_text;
        } else {
            jpatchercontroller_begintransaction(c, "move");
        }
        // Reopening takes the earlier step off the stack, so closing has to put it back.
        EXPECT_EQ(steps(), before - 1) << k.what << ": the earlier step is reopened";
        record_set(c, t, 2);
        if (k.how == 2)
            jpatchercontroller_wrapper_end(c, 1);
        else
            jpatchercontroller_canceltransaction(c, k.how == 1);
        EXPECT_FALSE(jpatchercontroller_insidetransaction(c)) << k.what;
        // Cancelling without revert and discarding both forget the recording but leave its effect,
        // so the value stays 2. Only the revert runs it backwards, to 1.
        EXPECT_EQ(t->value, k.valueafter) << k.what;
        // The earlier step is back, with its own number and only its own invocations.
        EXPECT_EQ(steps(), before) << k.what;
        EXPECT_EQ(jpatchercontroller_topserialnumber(c), serial) << k.what;
        EXPECT_STREQ(jpatchercontroller_topundoname(c), "move") << k.what;
        // Cleared so that the log shows this undo alone. Had the extension stayed in the step, the
        // undo would have had two recordings to take back and not just the one that sets 0.
        log.clear();
        ASSERT_EQ(jpatchercontroller_undo(c), 0) << k.what;
        EXPECT_EQ(log, (Log{"set 0"})) << k.what;
        ASSERT_EQ(jpatchercontroller_redo(c), 0) << k.what;
        EXPECT_EQ(t->value, 1) << k.what;
    }
}

TEST_F(ControllerTest, CancellingAFreshTransactionLeavesTheStacksAlone)
{
    edit(c, "move", t, 1);
    // Past the window, so the same name opens a new transaction and does not reopen the earlier
    // step.
    clock.advance(1000);
    jpatchercontroller_begintransaction(c, "move");
    record_set(c, t, 5);
    record_set(c, t, 6);
    // The revert takes back both recordings, from 6 to 1, the value the first edit left.
    jpatchercontroller_canceltransaction(c, 1);
    EXPECT_EQ(t->value, 1);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(jpatchercontroller_topserialnumber(c), 1);
}

TEST_F(ControllerTest, DirtyStateFollowsTheSavedStepAfterTheOldestAreDropped)
{
    undomanager_setlimit(c->c_undomanager, 3);
    // The names differ, so these become two steps although the clock does not move between them.
    edit(c, "a", t, 1);
    edit(c, "b", t, 2);
    ASSERT_EQ(jpatcher_set_dirty(p, 0), 0);   // saved at step 2
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    for (t_atom_long v = 3; v <= 5; v++) {
        clock.advance(1000);
        edit(c, "c", t, v);   // steps 1 and 2 are dropped
    }
    EXPECT_EQ(steps(), 3);
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    // Steps 3, 4 and 5 are left, so three undos empty the stack at value 2. That is the saved step
    // 2, so the patcher must be clean: an empty stack does not always mean serial number 0.
    while (jpatchercontroller_undo(c) == 0) {
    }
    EXPECT_EQ(t->value, 2);
    EXPECT_EQ(jpatcher_getdirty(p), 0) << "back at the saved state";
    jpatchercontroller_redo(c);
    EXPECT_EQ(jpatcher_getdirty(p), 1);
}

TEST_F(ControllerTest, AWrapperOpensALocalisedTransactionExceptDuringAReplay)
{
    ASSERT_EQ(jpatchercontroller_wrapper_begin(c, gensym("group")), 0);
    EXPECT_TRUE(jpatchercontroller_insidetransaction(c));
    EXPECT_TRUE(jpatchercontroller_currenttransactionisempty(c));
    record_set(c, t, 1);
    EXPECT_FALSE(jpatchercontroller_currenttransactionisempty(c));
    jpatchercontroller_wrapper_end(c, 0);
    EXPECT_FALSE(jpatchercontroller_insidetransaction(c));
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "group");
    // While an undo runs, the pair does nothing.
    c->c_undomanager->m_undodepth++;
    // The depth is raised by hand to look like a running undo, and lowered again before the
    // patcher is freed.
    jpatchercontroller_wrapper_begin(c, gensym("group"));
    EXPECT_FALSE(jpatchercontroller_insidetransaction(c));
    c->c_undomanager->m_undodepth--;
}

TEST_F(ControllerTest, NamesFromMenusCommandsAndTheTransactionTable)
{
    g_jpatchercontroller_seams.menu_label = [](symbol *s) -> const char * {
        return s == gensym("align") ? "Align" : nullptr;
    };
    g_jpatchercontroller_seams.command_label = [](symbol *s) -> const char * {
        return s == gensym("left") ? "Left Edges" : nullptr;
    };
    struct Case {
        const char *menu, *command, *expected;
    };
    // The two labels are joined by a space. An unknown command adds neither label nor space, while
    // an unknown menu still leaves the space in front.
    const Case cases[] = {
        {"align", "left", "Align Left Edges"},
        {"align", "unknown", "Align"},
        {"nomenu", "left", " Left Edges"},
    };
    for (const Case &k : cases) {
        jpatchercontroller_begintransaction_submenu_command(c, gensym(k.menu), gensym(k.command));
        // The name is read while the transaction is open; cancelling then closes it, so the next
        // case does not nest inside it.
        EXPECT_STREQ(c->c_opencommand->c_name, k.expected) << k.menu << " " << k.command;
        jpatchercontroller_canceltransaction(c, 0);
    }
    jpatchercontroller_begintransaction_command(c, gensym("unknown"));
    // A command without a label gives an empty name, not a null one.
    EXPECT_STREQ(c->c_opencommand->c_name, "");
    EXPECT_EQ(jpatchercontroller_renametransaction_localized(c, gensym("Paste")), 0);
    EXPECT_STREQ(c->c_opencommand->c_name, "Paste");
    jpatchercontroller_canceltransaction(c, 0);
    // The seams are global, so the defaults go back before another test runs.
    g_jpatchercontroller_seams.menu_label = g_jpatchercontroller_seams_defaults.menu_label;
    g_jpatchercontroller_seams.command_label = g_jpatchercontroller_seams_defaults.command_label;
}

TEST_F(ControllerTest, TheStepsSettingReachesNewControllers)
{
    EXPECT_EQ(undomanager_getlimit(c->c_undomanager), 10000);
    // The limit is replaced only while q is built, so the 25 found afterwards was taken when its
    // controller was created.
    g_jpatchercontroller_seams.undo_limit = [] { return (t_atom_long)25; };
    t_jpatcher *q = test_patcher_new();
    g_jpatchercontroller_seams.undo_limit = g_jpatchercontroller_seams_defaults.undo_limit;
    auto *qc = reinterpret_cast<t_jpatchercontroller *>(q->p_controller);
    ASSERT_NE(qc, nullptr);
    EXPECT_EQ(undomanager_getlimit(qc->c_undomanager), 25);
    object_free(q);
}

} // namespace jpatchercontroller_test
