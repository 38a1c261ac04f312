// The debugger headless, on the real patcher loader, outlets and console: a chain "trigger b b" whose right
// outlet feeds "print first" and whose left feeds "trigger b" -> "print second". The application kernel
// object's nested loop is stood in for by an object answering "run" and "quit" whose "run" plays the test's
// part of the user (reads the stack, steps, continues, aborts) and then returns as the real loop does once
// "quit" arrives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "console/console_helper.h"
#include "console/debugger/msgstack.h"
#include "console/debugger/plixdebug.h"
#include "console/debugger/wiretap.h"
#include "console/plixwindow.h"
#include "app/appobject/appobject.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace {

/* ---- the stand-in for the nested loop ---- */

struct HeldLoop {
    // Only the object header: what the loop does and records lives in the globals below, which the
    // tests can reach directly.
    object ob;
};
// Runs in the user's place each time the debugger holds. SetUp empties it, so a test that expects
// a hold must set it before sending the message.
std::function<void()> g_onhold;
// The number of holds, as each hold calls "run" once.
int g_runs = 0;
bool g_quitasked = false;

// The flag is cleared before the callback, so only a "quit" sent during this very hold counts. A
// hold no test prepared for also fails here: with no callback, nothing has asked to quit.
long heldloop_run(HeldLoop *)
{
    g_runs++;
    g_quitasked = false;
    if (g_onhold)
        g_onhold();
    EXPECT_TRUE(g_quitasked) << "the loop ends only on \"quit\"";
    return 0;
}

// Arrives while heldloop_run is still on the call stack, from inside the callback, so it only sets
// the flag and lets the callback finish.
long heldloop_quit(HeldLoop *, long)
{
    g_quitasked = true;
    return 0;
}

// Made once and kept, since SetUp allocates a new loop object from it for every test.
plixclass *heldloop_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("debuggertest_loop", nullptr, nullptr, (long)sizeof(HeldLoop), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(heldloop_run), "run", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(heldloop_quit), "quit", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// No atoms and a failed conversion both give an empty string. The text is allocated by
// atom_gettext and freed here once copied.
std::string atoms_text(long ac, atom *av)
{
    long size = 0;
    char *text = nullptr;
    std::string out;
    if (ac > 0 && atom_gettext(ac, av, &size, &text, 0) == PLIX_ERR_NONE && text)
        out = text;
    sysmem_freeptr(text);
    return out;
}

// A failed read gives "<unread>", to keep it apart from an attribute whose value is empty. The
// atoms come back in memory that the caller must free.
std::string attr_text(object *o, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) != PLIX_ERR_NONE)
        return "<unread>";
    std::string s = atoms_text(ac, av);
    sysmem_freeptr(av);
    return s;
}

// Loads the chain afresh for each test and puts a HeldLoop where the debugger looks for the
// application's loop. TearDown also checks that the test left no debugger state behind.
struct DebuggerTest : ::testing::Test {
    t_jpatcher *p = nullptr;
    object *trig = nullptr, *first = nullptr, *inner = nullptr, *second = nullptr;
    // Named by the box numbers they join: c12 runs from the first trigger's right outlet to "print
    // first", c13 from its left outlet to the second trigger, c34 from there to "print second".
    t_jpatchline *c12 = nullptr, *c13 = nullptr, *c34 = nullptr;
    object *savedapp = nullptr;
    HeldLoop *loop = nullptr;
    t_plixwindow *con = nullptr;

    void SetUp() override
    {
        con = fresh_console();
        ASSERT_NE(con, nullptr);
        loop = static_cast<HeldLoop *>(object_alloc(heldloop_class()));
        ASSERT_NE(loop, nullptr);
        // The debugger reaches its nested loop through this symbol. Without the swap a hold would
        // enter the real loop and wait for a user; the old value is kept for TearDown.
        savedapp = csym_plixapplication->s_thing;
        csym_plixapplication->s_thing = &loop->ob;
        // The globals outlive the fixture, so a count or callback from an earlier test must not
        // leak into this one.
        g_runs = 0;
        g_onhold = nullptr;
        p = fixture_patcher_of("debugchain.plixpat");
        ASSERT_NE(p, nullptr);
        trig = object_in(p, "obj-1");
        first = object_in(p, "obj-2");
        inner = object_in(p, "obj-3");
        second = object_in(p, "obj-4");
        ASSERT_TRUE(trig && first && inner && second);
        // The numbers are the outlet and then the inlet. Outlet 1 is the right one, which a
        // trigger fires first, so "print first" prints before anything passes through c13.
        c12 = jpatcher_linefromobjects(p, trig, first, 1, 0);
        c13 = jpatcher_linefromobjects(p, trig, inner, 0, 0);
        c34 = jpatcher_linefromobjects(p, inner, second, 0, 0);
        ASSERT_TRUE(c12 && c13 && c34);
        ASSERT_EQ(wiretap_count(), 0) << "no watchpoint is left from another test";
    }
    void TearDown() override
    {
        // Watchpoints come off while their cords still exist, before the patcher that owns the
        // cords is freed. A cord is null when SetUp stopped early.
        for (t_jpatchline *l : {c12, c13, c34})
            if (l)
                jpatchline_removewiretap(l);
        trace_enable(0);
        g_onhold = nullptr;
        if (p)
            object_free(p);
        // The symbol is put back before the loop is freed, so it never points at a freed object.
        csym_plixapplication->s_thing = savedapp;
        if (loop)
            object_free(loop);
        // Tracing, the nested loop and the message stack are shared by the process. Checking them
        // here blames the test that left them changed, not the one that runs next.
        EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0);
        EXPECT_EQ(g_msg_debug_intraceloop, 0);
        EXPECT_EQ(msg_stack_objectcount(), 0);
    }
    // Compares pointers without reading the object, with "-" for none and "?" for an object
    // outside the chain.
    std::string name_of(object *o)
    {
        if (!o)
            return "-";
        const std::map<object *, std::string> names = {
            {trig, "trig"}, {first, "first"}, {inner, "inner"}, {second, "second"}};
        auto it = names.find(o);
        return it == names.end() ? "?" : it->second;
    }
    // The whole chain runs inside this call, holds included. When it returns, the message has been
    // delivered, stepped through or aborted.
    void bang() { object_method(trig, csym_bang); }
    // Flushes first, so rows posted a moment ago, even during a hold, are in the store before it
    // is read.
    std::vector<std::string> rows()
    {
        plixwindow_flush(con);
        std::vector<std::string> out;
        for (long i = 0; i < plixwindow_getcount(con); i++)
            out.push_back(std::string(plixwindow_getrow(con, i)->pr_name->s_name) + ": " +
                          plixwindow_getrow(con, i)->pr_text);
        return out;
    }
    // Keeps only what the two print objects printed, so lines a watchpoint posts in the sender's
    // name do not disturb the comparison.
    std::vector<std::string> posted()
    {
        std::vector<std::string> v;
        for (const std::string &r : rows())
            if (r.rfind("first:", 0) == 0 || r.rfind("second:", 0) == 0)
                v.push_back(r);
        return v;
    }
};

/* Sends the application object a command: with a symbol argument (an "updatecommand" answer comes back), a
** number, or nothing. */
long app_command(const char *command, const char *symarg = nullptr, long numarg = -1)
{
    // Commands go to the real application object, not to the HeldLoop behind the symbol, which
    // answers only "run" and "quit".
    t_plix *app = plix_get();
    EXPECT_NE(app, nullptr);
    if (!app)
        return -2;
    if (symarg)
        return (long)(t_ptr_int)object_method(app, gensym(command), gensym(symarg));
    atom a;
    atom_setlong(&a, numarg);
    // A negative number means that no argument is sent at all, so -1 tests a command's form
    // without one. The 0 returned afterwards says nothing about the outcome.
    object_method_typed(app, gensym(command), numarg >= 0 ? 1 : 0, &a, nullptr);
    return 0;
}

TEST_F(DebuggerTest, TheApplicationsTraceCommandsSwitchTracing)
{
    // A plain watch does not hold, so the bang below runs through; a hold would fail in
    // heldloop_run, as no callback is set.
    jpatchline_addwiretap(c12, 0, WIRETAP_WATCH);
    struct Case {
        const char *command;
        long arg;
        char after;
    } cases[] = {
        {"traceenable", 1, 1},  {"traceenable", 1, 1},   {"traceenable", 0, 0},
        {"traceenable", -1, 1}, {"tracedisable", -1, 0}, {"traceenable", 0, 0},
    };
    // Tracing is a switch, not a count: two enables in a row are undone by a single 0.
    // "traceenable" without an argument switches it on.
    for (const Case &k : cases) {
        app_command(k.command, nullptr, k.arg);
        EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), k.after) << k.command << " " << k.arg;
    }
    app_command("traceenable", nullptr, 1);
    // The answer is the number of watchpoints, not just a yes; with two of them it is 2.
    EXPECT_EQ(app_command("updatecommand", "removeallwiretaps"), 1) << "one watchpoint";
    bang();
    EXPECT_EQ(app_command("updatecommand", "tracepause"), 0) << "nothing under way between messages";
}

// "removeallwiretaps" takes every watchpoint off its cord as one undoable step of the cord's patcher, switching
// tracing off with the last one; undo brings back each cord's number and flags, and the command is enabled only
// while a watchpoint exists.
TEST_F(DebuggerTest, RemoveAllWatchpointsTakesThemOffAsOneUndoableStep)
{
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    ASSERT_NE(c, nullptr) << "the fixture's patcher has no editing controller";
    // The two cords get different numbers and flags, so an undo that mixed them up or fell back to
    // defaults would show.
    ASSERT_EQ(jpatchline_addwiretap(c12, 4, WIRETAP_BREAK), PLIX_ERR_NONE);
    ASSERT_EQ(jpatchline_addwiretap(c34, 0, WIRETAP_WATCH | WIRETAP_POST), PLIX_ERR_NONE);
    app_command("traceenable", nullptr, 1);
    ASSERT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 1);
    EXPECT_EQ(app_command("updatecommand", "removeallwiretaps"), 2);
    app_command("removeallwiretaps");
    EXPECT_EQ(wiretap_count(), 0);
    EXPECT_EQ(c12->l_wiretap, nullptr);
    EXPECT_EQ(c34->l_wiretap, nullptr);
    EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0) << "the last watchpoint switches tracing off";
    EXPECT_EQ(app_command("updatecommand", "removeallwiretaps"), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "Remove All Watchpoints");
    // A single undo has to bring both back, which shows that the removals were recorded as one
    // step.
    ASSERT_EQ(jpatchercontroller_undo(c), PLIX_ERR_NONE);
    ASSERT_NE(c12->l_wiretap, nullptr);
    ASSERT_NE(c34->l_wiretap, nullptr);
    EXPECT_EQ(c12->l_wiretapid, 4);
    EXPECT_EQ(c12->l_wiretapflags, WIRETAP_BREAK);
    EXPECT_EQ(c34->l_wiretapflags, WIRETAP_WATCH | WIRETAP_POST);
    EXPECT_EQ(wiretap_count(), 2);
    // The watchpoints restored by the undo must be ordinary members of the list, or this second
    // removal would miss them.
    app_command("removeallwiretaps");
    EXPECT_EQ(wiretap_count(), 0) << "a second removal after the undo";
}

/* What the debugger shows at a hold: depth, each node's sender>receiver:outlet, and the top's attributes. */
struct HoldView {
    // The nodes from the base of the stack up, as "trig>inner:0 inner>second:0": the second call
    // was made while the first was still open.
    std::string nodes;
    // The six attributes read in the callback, joined by bars. In
    // "print|bang||debugchain|1|trigger" the empty field is a bang's missing arguments, and 1 is
    // the number a watchpoint gets when 0 is asked for.
    std::string top;
    std::string held; // which objects msg_stack_contains_object answers for
};

TEST_F(DebuggerTest, StackAtABreakNamesEveryOutletCallAndTheCordsDestination)
{
    struct Case {
        const char *what;
        // A pointer to a fixture member, so the table names the cord and the loop looks it up in
        // the running fixture.
        t_jpatchline *DebuggerTest::*cord;
        HoldView expect;
        std::vector<std::string> before; // printed when the hold begins
    } cases[] = {
        {"the right outlet's cord",
         &DebuggerTest::c12,
         {"trig>first:1", "print|bang||debugchain|1|trigger", "trig first"},
         {}},
        {"the nested cord",
         &DebuggerTest::c34,
         {"trig>inner:0 inner>second:0", "print|bang||debugchain|1|trigger", "trig inner second"},
         {"first: bang"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t_jpatchline *cord = this->*k.cord;
        ASSERT_EQ(jpatchline_addwiretap(cord, 0, WIRETAP_BREAK), PLIX_ERR_NONE);
        // A watchpoint alone holds nothing; breaks take effect only while tracing is on.
        trace_enable(1);
        HoldView seen;
        g_runs = 0;
        g_onhold = [&] {
            t_msg_stack *st = msg_stack_current();
            ASSERT_NE(st, nullptr);
            // In the nested case "first" is absent, since the right outlet's call has already
            // returned and its node was popped.
            for (t_msg_stack_node *n = st->base; n; n = n->above) {
                if (!seen.nodes.empty())
                    seen.nodes += " ";
                seen.nodes += name_of(n->sender) + ">" + name_of(n->receiver) + ":" + std::to_string(n->outlet);
            }
            object *top = &st->top->ob;
            for (const char *a : {"classsym", "messagesym", "arguments", "patchersym", "breakpoint", "senderclasssym"})
                seen.top += (seen.top.empty() ? "" : "|") + attr_text(top, a);
            for (object *o : {trig, first, inner, second})
                if (msg_stack_contains_object(o))
                    seen.held += (seen.held.empty() ? "" : " ") + name_of(o);
            EXPECT_EQ(msg_debug_canstep(), 1);
            EXPECT_EQ(msg_debug_canpause(), 1);
            EXPECT_EQ(cord->l_pulsate, 1) << "the crossed cord pulsates";
            EXPECT_EQ(posted(), k.before) << "held before the message crosses";
            // Asks the loop to quit; without it heldloop_run would report that the hold ended on
            // its own.
            msg_debug_continue();
        };
        bang();
        EXPECT_EQ(g_runs, 1);
        EXPECT_EQ(seen.nodes, k.expect.nodes);
        EXPECT_EQ(seen.top, k.expect.top);
        EXPECT_EQ(seen.held, k.expect.held);
        EXPECT_EQ(cord->l_pulsate, 0) << "the pulsing stops as the loop ends";
        EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang", "second: bang"}));
        EXPECT_EQ(msg_stack_objectcount(), 0);
        EXPECT_EQ(msg_debug_canpause(), 0);
        // Taking the watchpoint off frees its number, so the next case's breakpoint is number 1
        // again, as its expected text says.
        jpatchline_removewiretap(cord);
        trace_enable(0);
        plixwindow_clear(con);
    }
}

// The break is on the left outlet's cord, so "print first" has printed before the first hold.
// Stepping then also stops at "second", whose cord has no watchpoint; continuing runs past it, and
// aborting keeps it from printing.
TEST_F(DebuggerTest, StepHoldsAtEveryDeliveryContinueOnlyAtBreaks)
{
    struct Case {
        const char *what;
        const char *command;            // the application's command, as the Debugging menu sends it
        std::vector<std::string> holds; // the receiver at each hold
        std::vector<std::string> printed;
    } cases[] = {
        // Stepping holds at every delivery until the outermost outlet call returns.
        {"step", "tracestep", {"inner", "second"}, {"first: bang", "second: bang"}},
        {"continue", "tracecontinue", {"inner"}, {"first: bang", "second: bang"}},
        {"abort", "traceabort", {"inner"}, {"first: bang"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        plixwindow_clear(con);
        jpatchline_addwiretap(c13, 0, WIRETAP_BREAK);
        // Needed in each case, because removing the only watchpoint at the end of the case before
        // switched tracing off.
        app_command("traceenable", nullptr, 1);
        EXPECT_EQ(app_command("updatecommand", k.command), 0) << "not enabled before a hold";
        std::vector<std::string> holds;
        g_onhold = [&] {
            // The top node's receiver is the box the held message is about to reach, not one that
            // already has it.
            holds.push_back(name_of(msg_stack_current()->top->receiver));
            EXPECT_EQ(app_command("updatecommand", k.command), 1) << "enabled while held";
            app_command(k.command);
        };
        bang();
        EXPECT_EQ(holds, k.holds);
        EXPECT_EQ(msg_stack_objectcount(), 0);
        EXPECT_EQ(g_msg_debug_stepping, 0);
        EXPECT_EQ(g_msg_debug_wantabort, 0) << "abort ends as the nesting unwinds";
        EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 1) << "tracing stays on";
        EXPECT_EQ(posted(), k.printed);
        jpatchline_removewiretap(c13);
        EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0) << "the last watchpoint's removal ends tracing";
    }
}

TEST_F(DebuggerTest, AbortAtANestedBreakStopsTheWholeMessage)
{
    // The hold is two outlet calls deep, and the abort has to unwind both. What "print first"
    // printed before the hold stays.
    jpatchline_addwiretap(c34, 0, WIRETAP_BREAK);
    trace_enable(1);
    g_onhold = [] { msg_debug_abort(); };
    bang();
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang"}));
    EXPECT_EQ(g_msg_debug_wantabort, 0);
    // The next message runs whole.
    plixwindow_clear(con);
    // The break is still on the cord, so the second message holds as well and needs a callback
    // that lets it go on. A leftover abort request would cut it short.
    g_onhold = [] { msg_debug_continue(); };
    bang();
    EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang", "second: bang"}));
}

TEST_F(DebuggerTest, SwitchingTracingOffWhileHeldRunsOnWithoutBreakingThenTracingIsOff)
{
    jpatchline_addwiretap(c12, 0, WIRETAP_BREAK);
    jpatchline_addwiretap(c34, 0, WIRETAP_BREAK);
    trace_enable(1);
    g_onhold = [] {
        // Nothing here continues or steps, so switching tracing off must itself end the hold, or
        // heldloop_run would fail its check for "quit".
        trace_enable(0);
        EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 1) << "still on while the message runs";
    };
    bang();
    EXPECT_EQ(g_runs, 1) << "the later break of the same message does not hold";
    EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang", "second: bang"}));
    EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0) << "off once the outermost call returned";
    EXPECT_EQ(g_msg_debug_ignorebreaks, 0);
    // Off means off: the next message is not held.
    bang();
    EXPECT_EQ(g_runs, 1);
}

TEST_F(DebuggerTest, QuittingWhileHeldDeliversNothingMore)
{
    jpatchline_addwiretap(c12, 0, WIRETAP_BREAK);
    trace_enable(1);
    t_plix *app = plix_get();
    ASSERT_NE(app, nullptr);
    g_onhold = [&] {
        // With the application quitting, even a step must deliver nothing. The break is on the
        // first cord crossed, so no print has been reached yet.
        app->quitting = 1;
        msg_debug_step();
    };
    bang();
    // This is the real application object, shared with the other tests, so the flag is taken back
    // as soon as the message has ended.
    app->quitting = 0;
    EXPECT_EQ(g_runs, 1);
    EXPECT_TRUE(posted().empty()) << "no outlet of the held message delivered";
    EXPECT_EQ(msg_stack_objectcount(), 0);
    EXPECT_EQ(g_msg_debug_wantabort, 0);
}

TEST_F(DebuggerTest, AHeldBoxCannotBeDeletedNorItsPatcherClosed)
{
    // The hold is on the last cord, so "print second", the box to be deleted, is the receiver in
    // the top node of the stack.
    jpatchline_addwiretap(c34, 0, WIRETAP_BREAK);
    trace_enable(1);
    auto *ctl = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    ASSERT_NE(ctl, nullptr);
    std::string out;
    long boxesafter = -1;
    object *refused = nullptr;
    g_onhold = [&] {
        plixwindow_flush(con);
        PostCapture cap;
        atom a;
        atom_setobj(&a, jpatcher_getboxfromid(p, gensym("obj-4")));
        jpatchercontroller_removeobjects(ctl, 1, &a);
        // Answers the object that stands in the way of closing, or null when the patcher may
        // close.
        refused = static_cast<object *>(jpatcher_forbidclose(p));
        out = cap.text();
        // Counted while the message is still held, before the step that lets it run on.
        boxesafter = (long)linklist_getsize(p->p_boxes);
        msg_debug_continue();
    };
    bang();
    EXPECT_EQ(boxesafter, 4) << "the box stays";
    EXPECT_NE(out.find("error: removeobject: object in use by debugger"), std::string::npos) << out;
    EXPECT_NE(refused, nullptr) << "the patcher refuses to close";
    EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang", "second: bang"})) << "the message went on";
    EXPECT_EQ(jpatcher_forbidclose(p), nullptr) << "nothing is held once the message ended";
}

// Pushes nodes straight onto the stack, with no outlet behind them, so a node has neither a
// receiver's class nor a watchpoint to name.
TEST_F(DebuggerTest, NodesKeepAtMost256ArgumentsAndGetIndexWalksUp)
{
    t_msg_stack *st = msg_stack_current();
    ASSERT_NE(st, nullptr);
    std::vector<atom> many(300);
    for (long i = 0; i < 300; i++)
        atom_setlong(&many[(size_t)i], i);
    struct Case {
        long count;
        long kept;
    } cases[] = {{0, 0}, {1, 1}, {256, 256}, {257, 256}, {300, 256}};
    for (const Case &k : cases) {
        // The nodes are not popped inside the loop: the five that pile up are what the index
        // checks below walk through.
        t_msg_stack_node *n = msg_stack_push(st, nullptr, csym_list, k.count, many.data());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->count, k.kept) << k.count;
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(n, gensym("arguments"), &ac, &av), PLIX_ERR_NONE);
        EXPECT_EQ(ac, k.kept);
        if (ac == 256) {
            // The arguments equal their positions, so 255 in the last place shows that the first
            // 256 are kept in order and the rest are cut off.
            EXPECT_EQ(atom_getlong(av + 255), 255);
        }
        sysmem_freeptr(av);
        EXPECT_EQ(attr_text(&n->ob, "classsym"), "<none>");
        EXPECT_EQ(attr_text(&n->ob, "breakpoint"), "") << "no watchpoint: the empty symbol";
    }
    t_msg_stack_node *base = st->base;
    // Asked of the base node, which answers for the nodes stacked on it: size 5, index 0 for
    // itself and 4 for the top. Indexes -1 and 5 give null.
    EXPECT_EQ((long)(t_ptr_int)object_method(base, gensym("getsize")), 5);
    EXPECT_EQ(object_method(base, gensym("getindex"), (void *)0), static_cast<void *>(base));
    EXPECT_EQ(object_method(base, gensym("getindex"), (void *)4), static_cast<void *>(st->top));
    EXPECT_EQ(object_method(base, gensym("getindex"), (void *)5), nullptr);
    EXPECT_EQ(object_method(base, gensym("getindex"), (void *)(t_ptr_int)-1), nullptr);
    EXPECT_EQ(object_method(st, gensym("getstackbase")), static_cast<void *>(base));
    for (int i = 0; i < 5; i++)
        msg_stack_pop(st);
    msg_stack_pop(st); // empty: nothing
    EXPECT_EQ(msg_stack_count(st), 0);
    EXPECT_EQ(st->base, nullptr);
    EXPECT_EQ(st->top, nullptr);
}

TEST_F(DebuggerTest, APoppedNodeIsKeptForTheNextPushUnlessAViewMayHoldItOrItsArgumentsAreLarge)
{
    t_msg_stack *st = msg_stack_current();
    ASSERT_NE(st, nullptr);
    ASSERT_EQ(msg_stack_count(st), 0);
    std::vector<atom> many(100);
    for (long i = 0; i < 100; i++)
        atom_setlong(&many[(size_t)i], i);
    struct Case {
        const char *what;
        bool client; // a view attached while the node is pushed
        long count;  // arguments pushed
        bool kept;
    } cases[] = {
        {"one atom", false, 1, true},
        {"no atoms", false, 0, true},
        {"64 atoms", false, 64, true},
        {"a view attached", true, 1, false},
        {"65 atoms", false, 65, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Comes before the pushes, because a node is registered, or not, at the moment it is
        // pushed.
        if (k.client)
            object_method(st, gensym("addclient"));
        // A node below the one under test, so that the pop leaves the stack non-empty and its link
        // to the popped node can be checked.
        t_msg_stack_node *under = msg_stack_push(st, nullptr, csym_int, 1, many.data());
        ASSERT_NE(under, nullptr);
        t_msg_stack_node *n = msg_stack_push(st, nullptr, csym_list, k.count, many.data());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->registered, k.client ? 1 : 0);
        // Read after both pushes, as a push may itself take a node from the spare list. A kept
        // node becomes the new head, and reusing it brings this head back.
        t_msg_stack_node *spare = st->spare;
        const t_atom_long changes = st->changes;
        EXPECT_EQ(changes & 1, 0) << "even between pops";
        msg_stack_pop(st);
        EXPECT_EQ(st->top, under);
        EXPECT_EQ(under->above, nullptr);
        EXPECT_EQ(msg_stack_count(st), 1);
        if (k.kept) {
            EXPECT_EQ(st->spare, n) << "kept at the head of the spare list";
            EXPECT_EQ(st->changes, changes + 2) << "a pop that keeps its node counts two changes";
            EXPECT_EQ(msg_stack_push(st, nullptr, csym_bang, 0, nullptr), n) << "the next push reuses it";
            EXPECT_EQ(st->spare, spare);
            // Pops the reused node, so that both branches go on with only the lower node on the
            // stack.
            msg_stack_pop(st);
        } else {
            // The limit lies between 64 and 65 arguments. A registered node is not reused either,
            // since an attached view may still point to it.
            EXPECT_EQ(st->spare, spare) << "freed, not kept";
            EXPECT_EQ(st->changes & 1, 0);
        }
        msg_stack_pop(st);
        EXPECT_EQ(msg_stack_count(st), 0);
        EXPECT_EQ(st->base, nullptr);
        EXPECT_EQ(msg_stack_topobject(st), nullptr);
        // Matches the addclient above; a client left counted would keep the nodes of the next case
        // registered.
        if (k.client)
            object_method(st, gensym("removeclient"));
    }
}

/* A view of the stack: counts the stack's "modified" notifications and whether each saw only registered
** nodes from base to top. */
struct StackView {
    object ob;
    long told;
    // Nodes met without registration. It must stay 0, because a view may keep only nodes that are
    // registered.
    long unregistered;
};

// Other notices are ignored, so only the stack's changes count. The sender is the stack itself,
// which is walked from base to top on each notice.
void *stackview_notify(StackView *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != gensym("modified"))
        return nullptr;
    x->told++;
    for (t_msg_stack_node *n = static_cast<t_msg_stack *>(sender)->base; n; n = n->above)
        if (!n->registered)
            x->unregistered++;
    return nullptr;
}

TEST_F(DebuggerTest, AnAttachedViewIsToldOfEveryTracedDeliveryAndPopAndEveryNodeIsRegistered)
{
    static plixclass *c = [] {
        plixclass *k = class_new("debuggertest_stackview", nullptr, nullptr, (long)sizeof(StackView), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(stackview_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    t_msg_stack *st = msg_stack_current();
    ASSERT_NE(st, nullptr);
    auto *view = static_cast<StackView *>(object_alloc(c));
    ASSERT_NE(view, nullptr);
    // Attaching only lets notices through. The stack sends them when it also counts a client,
    // which the middle case checks by leaving addclient out.
    ASSERT_EQ(object_attach_byptr(view, st), PLIX_ERR_NONE);
    trace_enable(1);
    // The chain makes three outlet calls, each delivering once: told before and after each delivery and at
    // each pop, but only while the view counts itself a client of the stack.
    struct Case {
        // Three outlet calls with three notices each make 9. The third case repeats the first, to
        // show that attaching again works after a time without a client.
        bool client;
        long told;
    } cases[] = {{true, 9}, {false, 0}, {true, 9}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.client ? "a client" : "no client");
        view->told = view->unregistered = 0;
        if (k.client)
            object_method(st, gensym("addclient"));
        bang();
        if (k.client)
            object_method(st, gensym("removeclient"));
        EXPECT_EQ(view->told, k.told);
        EXPECT_EQ(view->unregistered, 0) << "a view sees only nodes it may hold";
        EXPECT_EQ(msg_stack_count(st), 0);
        EXPECT_EQ(posted(), (std::vector<std::string>{"first: bang", "second: bang"}));
        plixwindow_clear(con);
    }
    trace_enable(0);
    // The view stops listening before it is freed, so no notice can reach a freed object.
    object_detach_byptr(view, st);
    object_free(view);
}

TEST_F(DebuggerTest, WithTracingOffNothingIsPushedAndWatchRecordsNothing)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH | WIRETAP_POST), PLIX_ERR_NONE);
    auto *w = reinterpret_cast<t_wiretap *>(c12->l_wiretap);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0) << "a watchpoint does not switch tracing on";
    bang();
    EXPECT_EQ(w->count, 0);
    EXPECT_EQ(msg_stack_objectcount(), 0);
    // Compares the whole console, not only posted(), since a line from the watchpoint would be
    // credited to the sender and posted() would leave it out.
    EXPECT_EQ(rows(), (std::vector<std::string>{"first: bang", "second: bang"}));
}

TEST_F(DebuggerTest, WatchAndPrintPostTheirMessagesWithTheBadge)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 7, WIRETAP_WATCH | WIRETAP_POST), PLIX_ERR_NONE);
    auto *w = reinterpret_cast<t_wiretap *>(c12->l_wiretap);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->id, 7);
    trace_enable(1);
    // Sending straight from the outlet that c12 leaves lets each message type cross the watched
    // cord without running the rest of the chain.
    t_outlet *out = outlet_nth(trig, 1);
    ASSERT_NE(out, nullptr);
    atom three[3], mixed[2];
    atom_setlong(three, 1);
    atom_setlong(three + 1, 2);
    atom_setlong(three + 2, 3);
    atom_setsym(mixed, gensym("bar"));
    atom_setfloat(mixed + 1, 0.5);
    struct Case {
        const char *what;
        std::function<void()> send;
        // Numbers and lists are printed without a message name, which leaves two blanks before the
        // values; a bang has a name but no values, hence its trailing blank.
        const char *line;
        const char *last;
    } cases[] = {
        {"bang", [&] { outlet_bang(out); }, "(to print) bang ", "bang"},
        {"int", [&] { outlet_int(out, 5); }, "(to print)  5", "5"},
        {"float", [&] { outlet_float(out, 2.5); }, "(to print)  2.5", "2.5"},
        {"list", [&] { outlet_list(out, csym_list, 3, three); }, "(to print)  1 2 3", "1 2 3"},
        {"message", [&] { outlet_anything(out, gensym("foo"), 2, mixed); }, "(to print) foo bar 0.5", "foo bar 0.5"},
    };
    long n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        plixwindow_clear(con);
        k.send();
        plixwindow_flush(con);
        n++;
        // Counts messages and not atoms: the list of three raises it by one.
        EXPECT_EQ(w->count, n);
        EXPECT_EQ(attr_text(&w->ob, "lastmessage"), k.last);
        ASSERT_GE(plixwindow_getcount(con), 1);
        // Row 0 is the watchpoint's line, so it is posted ahead of what the print object itself
        // prints.
        const postrow *r = plixwindow_getrow(con, 0);
        EXPECT_STREQ(r->pr_text, k.line);
        EXPECT_EQ(r->pr_badge, 7);
        EXPECT_EQ(r->pr_object, trig) << "credited to the sender";
    }
    char recent[256];
    // The history is one run of atoms across messages and ends in 3, foo, bar, 0.5. The newest,
    // 0.5, is left out, and the three before it are read backwards.
    history_textrecent(w->history, 0, sizeof recent, recent);
    EXPECT_STREQ(recent, "bar foo 3") << "the three before the newest, newest first";
}

// A request is granted when it is free and from 1 to 1000; otherwise the lowest free number is
// taken. Requests 5, 0, 3 and 0 give 5, 1, 3 and 2.
TEST_F(DebuggerTest, WatchpointNumbersAreTakenLowestFirstAndKeptInOrder)
{
    struct Case {
        const char *what;
        std::vector<long> requested; // one watchpoint each, made in this order
        long freeindex;              // index of one to free afterwards, -1 none
        long thenrequest;            // the next watchpoint's request
        std::vector<long> listed;    // the list's numbers at the end
    } cases[] = {
        {"free 2 of 1 2 3, none asked", {0, 0, 0}, 1, 0, {1, 2, 3}},
        {"a free number asked", {0, 0}, -1, 9, {1, 2, 9}},
        {"a taken number asked", {0, 0}, -1, 2, {1, 2, 3}},
        {"out of range, low", {0}, -1, -4, {1, 2}},
        {"out of range, high", {0}, -1, 1001, {1, 2}},
        {"kept order with a request", {5, 0, 3}, -1, 0, {1, 2, 3, 5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<t_wiretap *> made;
        for (long r : k.requested)
            made.push_back(wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, r, WIRETAP_WATCH));
        if (k.freeindex >= 0) {
            object_free(made[(size_t)k.freeindex]);
            // Removed from the vector as well, so the clean-up at the end of the case does not
            // free it a second time.
            made.erase(made.begin() + k.freeindex);
        }
        made.push_back(wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, k.thenrequest, 1));
        std::vector<long> listed;
        // The list runs by number and not by age: the watchpoint that takes over number 2 stands
        // between 1 and 3 although it is the newest.
        t_linklist *l = wiretap_list();
        for (long i = 0; i < (long)linklist_getsize(l); i++)
            listed.push_back((long)static_cast<t_wiretap *>(linklist_getindex(l, i))->id);
        EXPECT_EQ(listed, k.listed);
        for (t_wiretap *w : made)
            object_free(w);
        EXPECT_EQ(wiretap_count(), 0);
    }
}

TEST_F(DebuggerTest, TheThousandAndFirstWatchpointIsNumberZeroAndFreesNoSlot)
{
    std::vector<t_wiretap *> made;
    // Takes every number from 1 to 1000, so made[i] holds number i + 1.
    for (int i = 0; i < WIRETAP_MAXID; i++)
        made.push_back(wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1));
    EXPECT_EQ(made.back()->id, 1000);
    t_wiretap *extra = wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1);
    ASSERT_NE(extra, nullptr);
    // Running out is no failure: the watchpoint is made all the same, with 0 to say that it has no
    // number.
    EXPECT_EQ(extra->id, 0);
    object_free(extra);
    // Freeing number 0 left every slot taken.
    t_wiretap *again = wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(again->id, 0);
    object_free(again);
    // Index 499 holds number 500, which becomes the only free number and so the one handed out
    // next.
    object_free(made[499]);
    t_wiretap *reuse = wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(reuse->id, 500);
    // Replaces the freed pointer, so the loop below frees the new watchpoint and not the old one
    // again.
    made[499] = reuse;
    for (t_wiretap *w : made)
        object_free(w);
    EXPECT_EQ(wiretap_count(), 0);
}

// The attribute takes a number and flags. Two cords asking for 3 get 3 and 1; 1001 is out of
// range, so after 2 it becomes 1; -7 after 1 becomes 2.
TEST_F(DebuggerTest, AWiretapInfoNumberFromAFileIsReplacedWhenOutOfRangeOrTaken)
{
    struct Case {
        long first, second;
        long got;
    } cases[] = {{3, 3, 1}, {0, 1000, 1000}, {2, 1001, 1}, {1, -7, 2}};
    for (const Case &k : cases) {
        atom av[2];
        atom_setlong(av, k.first);
        atom_setlong(av + 1, 1);
        ASSERT_EQ(object_attr_setvalueof(c12, gensym("wiretap_info"), 2, av), PLIX_ERR_NONE);
        atom_setlong(av, k.second);
        ASSERT_EQ(object_attr_setvalueof(c34, gensym("wiretap_info"), 2, av), PLIX_ERR_NONE);
        EXPECT_EQ(wiretap_getid(c34->l_wiretap), k.got) << k.first << " then " << k.second;
        // The cord keeps the number it was given and not the one it asked for, so what it saves
        // matches its watchpoint.
        EXPECT_EQ(c34->l_wiretapid, k.got);
        jpatchline_removewiretap(c12);
        jpatchline_removewiretap(c34);
    }
}

// Only the lowest three bits survive: 0x12 keeps 2, while -1 and 0x7fffffff both keep 7. Unknown
// bits are dropped without refusing the whole value.
TEST_F(DebuggerTest, FlagsFromAFileKeepOnlyWatchBreakAndPost)
{
    struct Case {
        long asked;
        long kept;
    } cases[] = {{-1, 7}, {0x10 | 2, 2}, {5, 5}, {0x7fffffff, 7}};
    for (const Case &k : cases) {
        atom av[2];
        atom_setlong(av, 1);
        atom_setlong(av + 1, k.asked);
        ASSERT_EQ(object_attr_setvalueof(c12, gensym("wiretap_info"), 2, av), PLIX_ERR_NONE);
        ASSERT_NE(c12->l_wiretap, nullptr);
        EXPECT_EQ(object_attr_getlong(c12->l_wiretap, gensym("flags")), k.kept) << k.asked;
        EXPECT_EQ(c12->l_wiretapflags, k.kept) << "the cord saves what the watchpoint holds";
        // Asked again of a cord that has its watchpoint: only the flags change.
        ASSERT_EQ(object_attr_setvalueof(c12, gensym("wiretap_info"), 2, av), PLIX_ERR_NONE);
        EXPECT_EQ(c12->l_wiretapflags, k.kept);
        jpatchline_removewiretap(c12);
    }
}

TEST(DebuggerHistory, TheRingKeeps2048AtomsOldestFirst)
{
    t_history *h = history_new(0);
    ASSERT_NE(h, nullptr);
    // Asking for a capacity of 0 gives the default one.
    EXPECT_EQ(h->capacity, HISTORY_CAPACITY);
    struct Case {
        // Once full, each new atom pushes out the oldest: 4101 appended leave 2048 held, the first
        // of them 4101 - 2048 = 2053.
        long appended;
        long held;
        long oldest;
    } cases[] = {{1, 1, 0}, {2048, 2048, 0}, {2049, 2048, 1}, {2048 * 2 + 5, 2048, 2048 + 5}};
    for (const Case &k : cases) {
        // Empties the ring by hand, so one history serves all the cases and each counts from 0.
        h->count = h->start = 0;
        for (long i = 0; i < k.appended; i++) {
            atom a;
            atom_setlong(&a, i);
            history_appendatom(h, &a);
        }
        EXPECT_EQ(h->count, k.held);
        long size = 0;
        char *text = nullptr;
        ASSERT_EQ(history_totext_count(h, h->count, 0, &size, &text), PLIX_ERR_NONE);
        std::string s = text ? text : "";
        sysmem_freeptr(text);
        std::string expect;
        for (long i = k.oldest; i < k.appended; i++)
            expect += (expect.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(s, expect) << k.appended;
    }
    object_free(h);
}

TEST(DebuggerHistory, RecentTextLeavesOutTheNewestAndIsCutToTheCallersSize)
{
    // Room for 8 atoms. Of the 11 values appended below, 100 to 1100, the ring keeps 400 to 1100.
    t_history *h = history_new(8);
    ASSERT_NE(h, nullptr);
    char out[64];
    history_textrecent(h, 0, sizeof out, out);
    EXPECT_STREQ(out, "");
    for (long i = 1; i <= 11; i++) {
        atom a;
        atom_setlong(&a, i * 100);
        history_appendatom(h, &a);
    }
    struct Case {
        // A count of 0 stands for three atoms, and 40 is cut to the seven left beside the newest.
        // A size of 6 holds "1000 " and its end mark; a size of 1 holds only the end mark.
        long n, size;
        const char *text;
    } cases[] = {
        {0, 64, "1000 900 800"}, {2, 64, "1000 900"}, {40, 64, "1000 900 800 700 600 500 400"},
        {0, 6, "1000 "},         {0, 1, ""},
    };
    for (const Case &k : cases) {
        char buf[80];
        // The buffer is larger than any size passed and filled with x, so a byte written beyond
        // the size is noticed.
        std::memset(buf, 'x', sizeof buf);
        history_textrecent(h, k.n, k.size, buf);
        EXPECT_STREQ(buf, k.text) << k.n << "," << k.size;
        for (long i = k.size; i < (long)sizeof buf; i++)
            ASSERT_EQ(buf[i], 'x') << "written past the caller's size at " << i;
    }
    object_free(h);
}

TEST_F(DebuggerTest, TracedCallsAndMonitorsOnAnotherThreadReturnAtOnce)
{
    ASSERT_EQ(jpatchline_addwiretap(c12, 0, WIRETAP_WATCH), PLIX_ERR_NONE);
    auto *w = reinterpret_cast<t_wiretap *>(c12->l_wiretap);
    trace_enable(1);
    t_msg_stack *mine = msg_stack_current();
    // Starts as the main thread's stack, so the null checked below can only have come from the
    // call on the other thread.
    t_msg_stack *theirs = mine;
    std::thread other([&] {
        theirs = msg_stack_current();
        // Given the main thread's own stack, the call still must not push, as it runs on the wrong
        // thread.
        message_debug_push_outlet(mine, outlet_nth(trig, 1), csym_bang, 0, nullptr);
        wiretap_monitor(w, csym_int, 0, nullptr);
        atom a;
        atom_setlong(&a, 3);
        wiretap_monitor(w, csym_int, 1, &a);
    });
    // The join comes before the checks, so the results are read only after the other thread has
    // finished writing.
    other.join();
    EXPECT_EQ(theirs, nullptr) << "no stack off the main thread";
    EXPECT_EQ(msg_stack_count(mine), 0);
    EXPECT_EQ(w->count, 0);
}

TEST(DebugStatistics, WithoutAStatisticsClassNothingIsMadeOrKept)
{
    // Loading and freeing a patcher first gives its boxes the chance to report statistics before
    // the checks that nothing was created.
    t_jpatcher *p = fixture_patcher_of("debugchain.plixpat");
    ASSERT_NE(p, nullptr);
    object_free(p);
    EXPECT_EQ(plixdebug_hasinstance(), 0);
    EXPECT_EQ(plixdebug_isenabled(), 0);
    // The formatted call answers success although there is nothing to keep the value, while
    // setting atoms below answers an error; callers can tell only from the second.
    EXPECT_EQ(plixdebug_setformat(gensym("jbox_instances"), "l", (t_atom_long)3), PLIX_ERR_NONE);
    atom a;
    atom_setlong(&a, 1);
    EXPECT_EQ(plixdebug_setatoms(gensym("jbox_instances"), 1, &a), PLIX_ERR_GENERIC);
    EXPECT_EQ(plixdebug_hasinstance(), 0);
}

} // namespace
