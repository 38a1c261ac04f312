// gate, switch, swap and grab: a behaviour table per class on its fixture patcher (outputs in order, right to
// left where there are several), creation limits, grab's outlet substitution, and the assistance texts.
#include <gtest/gtest.h>

#include "kernel/atoms_helper.h"
#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <string>

namespace {

// Drives each class through its inlets and compares the recorded output, state reports and labels
// with tables. Fixture tables run on one patcher, so the open port or stored value left by one row
// is the starting point of the next, while the limit tests make a new patcher for each row. Label
// rows go through check_assist, where kind 1 means an inlet and kind 2 an outlet, both indexed
// from 0. The named grab test binds a symbol by hand and has to take its bindings apart in order
// before the patcher is freed.
struct AssistCase {
    long kind, n;
    const char *text;
    int cold;   // -1: not asked
};

// Failures are EXPECTs, so one wrong label does not hide the rows after it; the trace prints kind
// and index, as in "2/1".
void check_assist(t_jbox *b, const AssistCase *cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const AssistCase &c = cases[i];
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.n));
        char cold = -1;
        // A row with cold set to -1 passes a null pointer and gets only its text compared.
        // Otherwise the local flag starts at -1, so a flag left unwritten cannot match 0 or 1.
        EXPECT_EQ(assist_of(b, c.kind, c.n, c.cold >= 0 ? &cold : nullptr), c.text);
        if (c.cold >= 0) {
            EXPECT_EQ(cold, c.cold);
        }
    }
}

} // namespace

TEST(Gate, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("gate.plixpat");
    ASSERT_NE(p, nullptr);
    // Inlet 0 chooses the outlet and inlet 1 carries the messages. After int 5 the 9 leaves by g2,
    // because obj-1 has two outlets; int -3 opens outlet 1 instead of closing the gate, as the
    // later bang confirms with "g1 int 1". That report leaves by the leftmost outlet whichever one
    // is open, so obj-2, open at 2 with nothing connected on the left, shows no answer to bang.
    const BoxStep steps[] = {
        {"obj-1", 1, "int 9", ""},                    // closed when made
        {"obj-1", 0, "bang", "g1 int 0"},
        {"obj-1", 0, "int 5", ""},                    // above the count: the last outlet
        {"obj-1", 1, "int 9", "g2 int 9"},
        {"obj-1", 0, "int -3", ""},                   // negative: outlet 1
        {"obj-1", 1, "1 2", "g1 list 1 2"},
        {"obj-1", 1, "foo bar", "g1 foo bar"},
        {"obj-1", 1, "2.5", "g1 float 2.5"},
        {"obj-1", 0, "bang", "g1 int 1"},
        {"obj-1", 0, "float 2.7", ""},                // truncated: outlet 2
        {"obj-1", 1, "bang", "g2 bang"},
        {"obj-1", 0, "int 0", ""},                    // closed drops everything
        {"obj-1", 1, "1 2", ""},
        {"obj-1", 1, "symbol x", ""},
        {"obj-1", 1, "int 1", ""},
        {"obj-2", 1, "int 4", "h2 int 4"},            // "gate 3 2": open at 2 when made
        {"obj-2", 0, "bang", ""},                     // its leftmost outlet is not connected
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    object_free(p);
}

TEST(Gate, CountsAndInitialOutletAreLimited)
{
    // The outlet count is held between 1 and 100 and the initial outlet between 0 and the count:
    // 500 becomes 100, and 9 of 3 becomes 3. A negative initial outlet means closed, so "gate 3
    // -2" reports 0, unlike a negative number sent later, which opens outlet 1.
    struct Case {
        const char *text;
        long outlets;
        const char *bang;
    } cases[] = {
        {"gate", 1, "o0 int 0"},        {"gate 0", 1, "o0 int 0"},     {"gate -4 1", 1, "o0 int 1"},
        {"gate 500", 100, "o0 int 0"},  {"gate 3 9", 3, "o0 int 3"},   {"gate 3 -2", 3, "o0 int 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(jbox_numoutlets(b), c.outlets);
        // The number of outlets does not affect the inlets: one for control, one for messages.
        EXPECT_EQ(jbox_numinlets(b), 2);
        // bang reads the open outlet back without passing a message through the gate.
        send_text(jbox_getobject(b), 0, "bang");
        EXPECT_EQ(rec_take(), c.bang);
        object_free(p);
    }
}

TEST(Gate, Assistance)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("gate 3 2", &b);
    ASSERT_NE(b, nullptr);
    // The control inlet is the cold one here, since it normally only changes state, and the
    // message inlet is hot. Labels count outlets from 1 while the index starts at 0, so "gate 3 2"
    // shows index 1 as open.
    const AssistCase cases[] = {
        {1, 0, " 0 Closes gate, Non-zero Opens Gate Outlet", 1},
        {1, 1, " Incoming Gated Messages", 0},
        {2, 0, "Gate Output 1 (Currently Closed)", -1},
        {2, 1, "Gate Output 2 (Currently Open)", -1},
        {2, 2, "Gate Output 3 (Currently Closed)", -1},
    };
    check_assist(b, cases, sizeof cases / sizeof *cases);
    object_free(p);
}

TEST(Switch, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("switch.plixpat");
    ASSERT_NE(p, nullptr);
    // Inlet 0 is the control and inlets 1 to 3 are the inputs of obj-1. A negative number counts
    // by its size, unlike in gate: -2 opens input 2, and -1.5 is cut to -1 and opens input 1.
    // Messages at the other inputs are dropped, so int 4 at inlet 1 gives nothing while input 2 is
    // open. bang reports through the same single outlet that carries the messages.
    const BoxStep steps[] = {
        {"obj-1", 1, "int 1", ""},                    // no input open when made
        {"obj-1", 0, "int -2", ""},                   // the magnitude: input 2
        {"obj-1", 2, "int 4", "s int 4"},
        {"obj-1", 1, "int 4", ""},
        {"obj-1", 0, "int 9", ""},                    // above the count: the last input
        {"obj-1", 3, "foo 1", "s foo 1"},
        {"obj-1", 2, "int 4", ""},
        {"obj-1", 0, "bang", "s int 3"},
        {"obj-1", 0, "int 3", ""},                    // the same number changes nothing
        {"obj-1", 3, "1 2", "s list 1 2"},
        {"obj-1", 0, "float -1.5", ""},               // truncated, then the magnitude
        {"obj-1", 1, "symbol z", "s symbol z"},
        {"obj-1", 0, "int 0", ""},                    // every input closed
        {"obj-1", 1, "int 5", ""},
        {"obj-1", 3, "int 5", ""},
        {"obj-1", 0, "bang", "s int 0"},
        {"obj-2", 1, "int 6", "t int 6"},             // "switch 2 1": open at 1 when made
        {"obj-2", 2, "int 6", ""},
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    object_free(p);
}

TEST(Switch, CountsAreLimitedAndAssistance)
{
    // The expected number is the inputs plus the control inlet. Inputs are held between 2 and 100,
    // so "switch 1" still has 3 inlets and "switch 400" has 101.
    struct Case {
        const char *text;
        long inlets;
    } cases[] = {{"switch", 3}, {"switch 1", 3}, {"switch 4", 5}, {"switch 400", 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(jbox_numinlets(b), c.inlets);
        object_free(p);
    }
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("switch 2 2", &b);
    ASSERT_NE(b, nullptr);
    // Input numbers equal inlet indexes because the control takes index 0. A closed input still
    // counts as hot; only the control is cold.
    const AssistCase acases[] = {
        {1, 0, "0 Turns switch Off, Non-zero Selects Input", 1},
        {1, 1, "Switch Input 1 (Currently Closed)", 0},
        {1, 2, "Switch Input 2 (Currently Open)", 0},
        {2, 0, "Output if Open Input Receives Anything", -1},
    };
    check_assist(b, acases, sizeof acases / sizeof *acases);
    object_free(p);
}

TEST(Swap, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("swap.plixpat");
    ASSERT_NE(p, nullptr);
    // The values cross over: the left inlet feeds the right outlet and the right inlet feeds the
    // left one. Expected text lists the outputs in firing order, so "4 6" gives wr int 4 before wl
    // int 6. Each side has its own type: "swap 1.5" keeps a float for the left outlet yet still
    // sends int 2 from the right.
    const BoxStep steps[] = {
        // "swap 5": right outlet first
        {"obj-1", 0, "int 3", "wr int 3 | wl int 5"},
        {"obj-1", 1, "int 8", ""},
        {"obj-1", 0, "bang", "wr int 3 | wl int 8"},
        {"obj-1", 0, "float 2.9", "wr int 2 | wl int 8"},
        {"obj-1", 1, "float -1.5", ""},               // the int right inlet truncates
        {"obj-1", 0, "bang", "wr int 2 | wl int -1"},
        {"obj-1", 0, "4 6", "wr int 4 | wl int 6"},   // a list: right value first
        // "fswap": the left value is a float, the right one the int 0
        {"obj-2", 0, "int 3", "fr float 3.0 | fl int 0"},
        {"obj-2", 0, "float 2.5", "fr float 2.5 | fl int 0"},
        {"obj-2", 1, "int 7", ""},
        {"obj-2", 0, "bang", "fr float 2.5 | fl int 7"},
        // "swap 1.5": the right value is a float
        {"obj-3", 0, "int 2", "xr int 2 | xl float 1.5"},
        {"obj-3", 1, "int 4", ""},                    // the float right inlet converts
        {"obj-3", 0, "bang", "xr int 2 | xl float 4.0"},
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    // The object reports the class name, not the name typed in its box.
    EXPECT_EQ(object_classname(object_of(p, "obj-2")), gensym("swap"));   // fswap is a swap
    object_free(p);
}

TEST(Swap, ArgumentsAndAssistance)
{
    // Only the first argument is used, and it sets the value for the left outlet. A symbol there
    // leaves 0 without a warning, while a second argument of any type shown here warns. The
    // warning says "swap" even for fswap.
    struct Case {
        const char *text;
        const char *out;
        bool warned;
    } cases[] = {
        {"swap", "o1 int 1 | o0 int 0", false},
        {"swap foo", "o1 int 1 | o0 int 0", false},
        {"swap 5 6", "o1 int 1 | o0 int 5", true},
        {"fswap 2.5 x", "o1 float 1.0 | o0 float 2.5", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Made before the box, because the warning is posted while the arguments are read.
        PostCapture cap;
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        ASSERT_NE(b, nullptr);
        std::string posted = cap.text();
        // Comparing the search result with the flag checks both directions: the warning must
        // appear where expected and stay away elsewhere.
        EXPECT_EQ(posted.find("warning: swap: too many arguments") != std::string::npos, c.warned) << posted;
        send_text(jbox_getobject(b), 0, "int 1");
        EXPECT_EQ(rec_take(), c.out);
        object_free(p);
    }
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("swap", &b);
    ASSERT_NE(b, nullptr);
    const AssistCase acases[] = {
        {1, 0, " Sets Value for Right Outlet, Causes Output", 0},
        {1, 1, " Sets Value for Left Outlet", 1},
        {2, 0, " Value From Right Inlet", -1},
        {2, 1, " Value From Left Inlet", -1},
    };
    check_assist(b, acases, sizeof acases / sizeof *acases);
    object_free(p);
}

TEST(Grab, TargetOutletResultsComeBackThroughGrab)
{
    t_jpatcher *p = fixture_patcher("grab.plixpat");
    ASSERT_NE(p, nullptr);
    // While grab sends, the target's output is redirected, so the first row shows res and not own.
    // Sending 4 straight to obj-2 afterwards must give own int 5, which proves the cords were
    // restored. Float 6.5 is cut to 6 and gives 7, and bang repeats 7 from the stored left
    // operand.
    const BoxStep steps[] = {
        {"obj-1", 0, "int 4", "res int 5"},           // "+ 1" answers through grab, not its own cord
        {"obj-2", 0, "int 4", "own int 5"},           // its own connection is back afterwards
        {"obj-1", 0, "set grabnamed", ""},            // a name is set, yet the target outlet comes first
        {"obj-1", 0, "int 2", "res int 3"},
        {"obj-1", 0, "float 6.5", "res int 7"},
        {"obj-1", 0, "bang", "res int 7"},
        {"obj-1", 0, "plus 1", ""},                   // what the target does not understand: nothing back
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    object_free(p);
}

TEST(Grab, NamedTargetsAndChannels)
{
    t_jpatcher *p = fixture_patcher("grab.plixpat");
    ASSERT_NE(p, nullptr);
    object *grab = object_of(p, "obj-3");   // "grab 2 grabtarget"
    object *plus = object_of(p, "obj-2");
    // gensym returns one shared symbol per name, so setting s_thing here changes what the grab box
    // finds under "grabtarget".
    symbol *name = gensym("grabtarget");
    name->s_thing = nullptr;
    send_text(grab, 0, "int 1");            // bound to nothing: nothing happens
    EXPECT_EQ(rec_take(), "");

    // The box was made while the name was unbound, so this works only because the name is looked
    // up when a message arrives; 1 through "+ 1" comes back as 2.
    name->s_thing = plus;
    send_text(grab, 0, "int 1");
    EXPECT_EQ(rec_take(), "named0 int 2");

    // A named channel: every receiver's downstream object answers through grab.
    name->s_thing = nullptr;
    // The symbol was cleared just above so that the channel can take the name in place of the
    // directly bound object.
    t_through *channel = through_new(name);
    ASSERT_NE(channel, nullptr);
    t_outlet *receiver = outlet_new(nullptr, nullptr);   // stands for a receive object's outlet
    // Grab has to go through the channel to this outlet and on to the object connected to it,
    // which then answers 7 with 8.
    outlet_add(receiver, plus);
    through_add(channel, nullptr, (object *)receiver);
    send_text(grab, 0, "int 7");
    EXPECT_EQ(rec_take(), "named0 int 8");
    // Taken apart before the outlet is freed: the channel must not keep a pointer to it, and plus
    // must lose the connection while both ends still exist.
    through_rm(channel, nullptr, (object *)receiver);
    outlet_rm(receiver, plus);
    object_free(receiver);
    through_detach(channel);
    // Detaching must unbind the name as well, or later lookups would still find the channel.
    EXPECT_EQ(name->s_thing, nullptr);

    send_text(grab, 0, "set nothingbound");
    send_text(grab, 0, "int 7");
    EXPECT_EQ(rec_take(), "");
    object_free(p);
}

TEST(Grab, OutletsAndAssistance)
{
    // Without a name there is one extra outlet on the right for the target, so "grab 3" has 4, and
    // "grab 0" is raised to one result and has 2. With a name that outlet is left out: "grab 2
    // foo" has just its 2 results.
    struct Case {
        const char *text;
        long outlets;
        const char *last;   // the rightmost outlet's label
    } cases[] = {
        {"grab", 2, "Connect to Object That Will Receive Message"},
        {"grab 0", 2, "Connect to Object That Will Receive Message"},
        {"grab 3", 4, "Connect to Object That Will Receive Message"},
        {"grab 2 foo", 2, "Result of Remote Message"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(jbox_numoutlets(b), c.outlets);
        EXPECT_EQ(jbox_numinlets(b), 1);
        EXPECT_EQ(assist_of(b, 1, 0), "Message to Send to Object");
        EXPECT_EQ(assist_of(b, 2, 0), "Result of Remote Message");
        EXPECT_EQ(assist_of(b, 2, c.outlets - 1), c.last);
        object_free(p);
    }
}
