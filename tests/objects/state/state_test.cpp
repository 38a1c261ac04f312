// The small state objects: one script of messages per box (outputs in order, right to left where there are
// several), random's first draws for fixed seeds, sends to named objects, creation limits and errors, and the
// assistance texts.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <vector>

namespace {

// Drives the small state boxes with text messages and compares the recorded output exactly.
// run_script builds a patcher with one box, sends a step's message to an inlet and takes the
// recorder's text at once, so an expectation covers that step alone. The table of scripts and the
// named-destination test both go through it; the other tests build their boxes themselves because
// they look at port counts, posted errors, the whole log or assistance texts. The recorder is
// shared, so a test that makes output takes or clears it before it ends.
struct StateStep {
    // Inlets count from 0 at the left, so 1 and 2 are the inlets that store a value without
    // output.
    long inlet;
    // Plain text: "9" arrives as an int, "7.9" as a float and "7 1" as a list.
    const char *message;
    // An empty string demands silence. Several outputs are joined with " | " in order of arrival,
    // so "o1 int 1 | o0 int 4" means outlet 1 spoke before outlet 0.
    const char *expect;
};

// The box text carries the creation arguments. All steps run on the same box, so a step depends on
// the state left by those before it; a script that needs a fresh box gets an entry of its own, as
// the "bag" ones do.
struct Script {
    const char *box;
    std::vector<StateStep> steps;
};

// A fatal assertion here leaves this function but not its caller, so a loop over several scripts
// goes on with the next one.
void run_script(const Script &s)
{
    SCOPED_TRACE(s.box);
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher(s.box, &b);
    ASSERT_NE(b, nullptr);
    object *o = jbox_getobject(b);
    for (const StateStep &st : s.steps) {
        // Lives for one turn of the loop, so a mismatch is reported with the inlet and message
        // that caused it, under the box text traced above.
        SCOPED_TRACE(std::to_string(st.inlet) + ": " + st.message);
        send_text(o, st.inlet, st.message);
        // Taking the text also empties the recorder; otherwise this step's output would show up
        // again in the next comparison. EXPECT lets the remaining steps run after a mismatch.
        EXPECT_EQ(rec_take(), st.expect);
    }
    object_free(p);
}

class StateScripts : public testing::TestWithParam<Script> {};

TEST_P(StateScripts, OutputsInOrder)
{
    run_script(GetParam());
}

// Stored numbers are cut toward zero (-2.7 gives -2), but accum's integer product is rounded: 2 +
// 3 = 5, times 1.5 is 7.5, output 8; and -1 times 2.5 is -2.5, output -3. With "change -", 0 to 5
// reports the rise at outlet 1, 5 to 3 gives -1, and 3 to 0 gives the fall at outlet 2 and then
// -1. In bag a nonzero right inlet adds and 0 removes; bang lists the newest first, while cut
// takes the oldest, so 1, 2, 3 dumps as 3, 2, 1 and cuts 1.
const Script kScripts[] = {
    {"int 4", {{0, "bang", "o0 int 4"}, {0, "float -2.7", "o0 int -2"}, {1, "9", ""}, {0, "bang", "o0 int 9"},
               {0, "set 3", ""}, {0, "bang", "o0 int 3"}, {1, "7.9", ""}, {0, "bang", "o0 int 7"},
               {0, "float 1e30", "o0 int 9223372036854775807"}, {0, "float -1e30", "o0 int -9223372036854775808"}}},
    {"i 2", {{0, "bang", "o0 int 2"}}},
    {"f 1.5", {{0, "bang", "o0 float 1.5"}, {0, "int 3", "o0 float 3.0"}, {1, "2.25", ""},
               {0, "bang", "o0 float 2.25"}, {0, "set 4", ""}, {0, "bang", "o0 float 4.0"}}},
    {"float", {{0, "bang", "o0 float 0.0"}, {0, "0.1", "o0 float 0.1"}}},
    {"abs", {{0, "int -5", "o0 int 5"}, {0, "float -3.9", "o0 int 3"},
             {0, "int -9223372036854775808", "o0 int 9223372036854775807"}}},
    {"abs 0.5", {{0, "int -3", "o0 float 3.0"}, {0, "float -2.5", "o0 float 2.5"}, {0, "float -0.0", "o0 float 0.0"}}},
    {"accum 2", {{1, "3", ""}, {2, "1.5", ""}, {0, "bang", "o0 int 8"}}},
    {"accum", {{0, "int -1", "o0 int -1"}, {2, "2.5", ""}, {0, "bang", "o0 int -3"}, {0, "set 2.7", ""},
               {0, "bang", "o0 int 2"}, {1, "1.9", ""}, {0, "bang", "o0 int 3"}}},
    {"accum 1.5", {{1, "0.25", ""}, {0, "bang", "o0 float 1.75"}, {0, "set 2.7", ""}, {0, "bang", "o0 float 2.7"},
                   {0, "int 2", "o0 float 2.0"}}},
    {"change -", {{0, "5", "o1 int 1"}, {0, "3", "o0 int -1"}, {0, "3", ""}, {0, "0", "o2 int 1 | o0 int -1"}}},
    {"change", {{0, "0", ""}, {0, "4", "o1 int 1 | o0 int 4"}, {0, "float 4.7", ""}, {0, "float 5.2", "o0 int 5"},
                {0, "set 0", ""}, {0, "0", ""}, {0, "7", "o1 int 1 | o0 int 7"}}},
    {"change 1.5 +", {{0, "float 1.5", ""}, {0, "float 2.5", "o0 int 1"}, {0, "float 0.0", "o2 int 1"},
                      {0, "int 2", "o1 int 1 | o0 int 1"}, {0, "mode all", ""}, {0, "int 1", "o0 int 1"},
                      {0, "float 0.5", "o0 float 0.5"}}},
    {"random 100 1", {{0, "bang", "o0 int 76"}, {0, "bang", "o0 int 19"}, {0, "bang", "o0 int 63"},
                      {0, "bang", "o0 int 49"}, {0, "bang", "o0 int 94"}}},
    {"random 40000 12345", {{0, "bang", "o0 int 26332"}, {0, "bang", "o0 int 26902"}, {0, "bang", "o0 int 2143"},
                            {0, "bang", "o0 int 27620"}, {0, "bang", "o0 int 38519"}}},
    {"random 100 12345", {{0, "bang", "o0 int 47"}, {0, "bang", "o0 int 76"}, {0, "seed 1", ""},
                          {0, "bang", "o0 int 76"}, {0, "bang", "o0 int 19"}, {1, "0", ""}, {0, "bang", "o0 int 0"},
                          {1, "40000", ""}, {0, "seed 12345", ""}, {0, "bang", "o0 int 26332"}}},
    // A seed the generator cannot run from acts as 1 instead of giving 0 for ever.
    {"random 100 2147483647", {{0, "bang", "o0 int 76"}, {0, "bang", "o0 int 19"}}},
    {"random 1 5", {{0, "bang", "o0 int 0"}, {0, "bang", "o0 int 0"}}},
    {"bag", {{1, "1", ""}, {0, "5", ""}, {0, "5", ""}, {0, "length", "o0 int 1"}}},
    {"bag dup", {{1, "1", ""}, {0, "5", ""}, {0, "5", ""}, {0, "length", "o0 int 2"}}},
    {"bag", {{1, "1", ""}, {0, "1", ""}, {0, "2", ""}, {0, "float 3.9", ""}, {0, "bang", "o0 int 3 | o0 int 2 | o0 int 1"},
             {0, "cut", "o0 int 1"}, {1, "0", ""}, {0, "3", ""}, {0, "bang", "o0 int 2"}, {0, "clear", ""},
             {0, "length", "o0 int 0"}, {0, "cut", ""}, {0, "bang", ""}}},
    {"bag", {{0, "7 1", ""}, {0, "8 1", ""}, {0, "bang", "o0 int 8 | o0 int 7"}, {0, "7 0", ""},
             {0, "bang", "o0 int 8"}}},
    {"bangbang 3", {{0, "foo 1", "o2 bang | o1 bang | o0 bang"}, {0, "int 4", "o2 bang | o1 bang | o0 bang"}}},
    {"b", {{0, "bang", "o1 bang | o0 bang"}, {0, "2.5", "o1 bang | o0 bang"}}},
    {"stripnote", {{0, "60", ""}, {1, "100", ""}, {0, "60", "o1 int 100 | o0 int 60"}, {0, "float 61.7", "o1 int 100 | o0 int 61"},
                   {1, "0", ""}, {0, "62", ""}, {1, "2.5", ""}, {0, "63", "o1 int 2 | o0 int 63"}}},
};

// The generated tests are numbered by their place in the table, so an entry put in the middle
// shifts the numbers after it. The traced box text helps to find a failing one, though several
// entries share the text "bag".
INSTANTIATE_TEST_SUITE_P(Table, StateScripts, testing::ValuesIn(kScripts));

// Creation arguments can change the ports. For bangbang no argument, 0 and -3 all give 2 outlets,
// 7 gives 7 and 99 is held to 40; accum keeps its three inlets whether its argument is absent or a
// float.
TEST(StateObjects, PortCountsFollowTheArguments)
{
    struct Case {
        const char *text;
        long inlets, outlets;
    } cases[] = {
        {"int", 2, 1},       {"f", 2, 1},          {"abs", 1, 1},       {"accum", 3, 1},    {"accum 1.5", 3, 1},
        {"change", 1, 3},    {"random", 2, 1},     {"bag", 2, 1},       {"bangbang", 1, 2}, {"bangbang 0", 1, 2},
        {"bangbang -3", 1, 2}, {"bangbang 7", 1, 7}, {"bangbang 99", 1, 40}, {"stripnote", 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        // Inside the test body itself this ends the whole test, so the cases after a box that
        // could not be made are not tried.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(jbox_numinlets(b), c.inlets);
        EXPECT_EQ(jbox_numoutlets(b), c.outlets);
        object_free(p);
    }
}

// The refusal is checked from two sides: the posted message and the box that results.
TEST(StateObjects, AccumRefusesASymbolArgument)
{
    // Has to exist before the box is built, because the complaint is posted during creation.
    PostCapture cap;
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("accum foo", &b);
    // A refused object still leaves a box in the patcher, so a null here would mean something
    // other than the refusal.
    ASSERT_NE(b, nullptr);
    EXPECT_NE(cap.text().find("accum: bad input arg"), std::string::npos);
    EXPECT_EQ(jbox_numoutlets(b), 0);   // a placeholder keeps the text; no accumulator was made
    object_free(p);
}

// A recorder bound to a symbol catches what "send" delivers. Its lines begin with "dest", which
// tells them apart from the "o0" lines of the box's own outlet.
TEST(StateObjects, SendReachesTheNamedObjectDirectly)
{
    t_jbox *rb = nullptr;
    t_jpatcher *rp = single_box_patcher("testrec dest", &rb);
    ASSERT_NE(rb, nullptr);
    symbol *name = gensym("state_test_dest");
    // Binding the object to the symbol is what lets a message naming "state_test_dest" find it.
    name->s_thing = jbox_getobject(rb);
    // "send name 7" stores 7 as well as delivering it, which the following bang shows. With no
    // value, or with a symbol such as foo, the stored number goes out instead. A name bound to
    // nothing gives no output, yet the 5 is still stored.
    struct Case {
        const char *box;
        std::vector<StateStep> steps;
    } cases[] = {
        {"int 3", {{0, "send state_test_dest 7", "dest int 7"}, {0, "bang", "o0 int 7"},
                   {0, "send state_test_dest", "dest int 7"}, {0, "send state_test_dest foo", "dest int 7"},
                   {0, "send nobody_has_this_name 5", ""}, {0, "bang", "o0 int 5"}}},
        {"f 0.5", {{0, "send state_test_dest", "dest float 0.5"}, {0, "send state_test_dest 2", "dest float 2.0"},
                   {0, "send state_test_dest 0.1", "dest float 0.1"}}},
        {"bag dup", {{1, "1", ""}, {0, "4", ""}, {0, "6", ""}, {0, "6", ""},
                     {0, "send state_test_dest", "dest int 6 | dest int 6 | dest int 4"},
                     {0, "send state_test_dest length", "dest int 3"}}},
    };
    for (const Case &c : cases)
        run_script({c.box, c.steps});
    // Symbols outlive the test, so the binding is removed before the recorder is freed; otherwise
    // the name would go on pointing at a freed object.
    name->s_thing = nullptr;
    object_free(rp);
}

// Both a bare "send" and one whose first argument is a number lack a destination name, and both
// must be refused by all three boxes.
TEST(StateObjects, SendWithoutANameComplains)
{
    for (const char *box : {"int", "f", "bag"}) {
        SCOPED_TRACE(box);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(box, &b);
        ASSERT_NE(b, nullptr);
        for (const char *msg : {"send", "send 4"}) {
            // A new capture for each message, so the complaint about "send" cannot satisfy the
            // check for "send 4".
            PostCapture cap;
            send_text(jbox_getobject(b), 0, msg);
            EXPECT_NE(cap.text().find("missing or incorrect arguments to send"), std::string::npos) << msg;
        }
        // Checked after both messages: a refused send must not fall back to the box's outlet.
        EXPECT_EQ(rec_take(), "");
        object_free(p);
    }
}

// Draws without a fixed seed cannot be predicted, so the test asks only that they lie in 0 to 2
// for a range of 3, first as created and then after "seed 0".
TEST(StateObjects, RandomSeededFromTheClockStaysInRange)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("random 3", &b);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 50; i++)
        send_text(jbox_getobject(b), 0, "bang");
    send_text(jbox_getobject(b), 0, "seed 0");
    for (int i = 0; i < 50; i++)
        send_text(jbox_getobject(b), 0, "bang");
    // Reads the log without emptying it. The loop would also pass on an empty log, which is why
    // the size is checked next: 50 + 50 bangs must leave 100 lines.
    for (const std::string &line : rec_log())
        EXPECT_TRUE(line == "o0 int 0" || line == "o0 int 1" || line == "o0 int 2") << line;
    EXPECT_EQ(rec_log().size(), 100u);
    // rec_log leaves its lines in place, so they are cleared here before another test compares
    // output.
    rec_clear();
    object_free(p);
}

TEST(StateObjects, Assistance)
{
    struct Case {
        const char *box;
        // kind 1 asks about an inlet and kind 2 about an outlet; n counts from 0 at the left. For
        // "bangbang 3" outlet 2 is therefore the "First bang Output", as the right one fires
        // first.
        long kind, n;
        const char *text;
        int cold;   // -1: not asked
    } cases[] = {
        {"int", 1, 0, " bang Outputs Value, int Sets and Outputs Value", 0},
        {"int", 1, 1, " Set Value Without Output", 1},
        {"int", 2, 0, " Value", -1},
        {"f", 1, 0, " bang Outputs Value, int Sets and Outputs Value", 0},
        {"f", 1, 1, " Set Value Without Output", 1},
        {"f", 2, 0, " Value", -1},
        {"abs", 1, 0, " Input for Absolute Value", -1},
        {"abs", 2, 0, " Absolute Value of Input", -1},
        {"accum", 1, 0, " int Sets and Outputs Value, bang Outputs Value", 0},
        {"accum", 1, 1, " Add Input to Current Value", 1},
        {"accum", 1, 2, " Multiplies Current Value by Input", 1},
        {"accum", 2, 0, " Accumulator Output", -1},
        {"change", 1, 0, " Repeated to Output if Number Changes", -1},
        {"change", 2, 0, " Number if it Changes", -1},
        {"change", 2, 1, " 1 for Logical Transition from 0 to Non-Zero", -1},
        {"change", 2, 2, " 1 for Logical Transition from Non-Zero to 0", -1},
        {"random", 1, 0, " Causes Random Number Output", 0},
        {"random", 1, 1, " Set the Random Number Range", 1},
        {"random", 2, 0, " Random Number Output", -1},
        {"bag", 1, 0, " list Adds Items, bang Dumps Items", 0},
        {"bag", 1, 1, " Item Value in List", 1},
        {"bag", 2, 0, " Output for Items When bang is Received", -1},
        {"bangbang 3", 1, 0, "Any Message, Repeated as One or More bangs", -1},
        {"bangbang 3", 2, 2, "First bang Output", -1},
        {"bangbang 3", 2, 1, "bang Output After Right Outlet", -1},
        {"bangbang 3", 2, 0, "Last bang Output", -1},
        {"stripnote", 1, 0, " Pitch (from notein Left Outlet)", 0},
        {"stripnote", 1, 1, " Velocity (from notein Velocity Outlet)", 1},
        {"stripnote", 2, 0, " Pitch", -1},
        {"stripnote", 2, 1, " Velocity if Note-on Message", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.kind) + "/" + std::to_string(c.n));
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.box, &b);
        ASSERT_NE(b, nullptr);
        // Starts as neither 0 nor 1, so a call that leaves it untouched fails the comparison
        // below.
        char cold = -1;
        // A null pointer is passed where the row does not ask for the cold flag, so the call has
        // to cope with both forms.
        EXPECT_EQ(assist_of(b, c.kind, c.n, c.cold >= 0 ? &cold : nullptr), c.text);
        if (c.cold >= 0) {
            EXPECT_EQ(cold, c.cold);
        }
        object_free(p);
    }
}

} // namespace

namespace {

// "b 2" first adds 3 to the accumulator through "i 3" (right outlet), then makes it output (left outlet);
// "change" passes each new sum once and reports the first step away from 0.
TEST(StateObjects, ChainInAPatcherFile)
{
    t_jpatcher *p = fixture_patcher("state.plixpat");
    ASSERT_NE(p, nullptr);
    // Drops whatever was recorded while the patcher loaded, so the first comparison sees the first
    // bang alone.
    rec_clear();
    object *bang = object_of(p, "obj-1");
    send_text(bang, 0, "bang");
    // The sum goes from 1 to 1 + 3 = 4. The rise comes first because change outputs from right to
    // left.
    EXPECT_EQ(rec_take(), "rise int 1 | c int 4");
    send_text(bang, 0, "bang");
    EXPECT_EQ(rec_take(), "c int 7");
    send_text(object_of(p, "obj-2"), 1, "-7");   // stored without output
    send_text(bang, 0, "bang");
    // 7 + -7 = 0: the new sum passes, and a step to 0 is no rise.
    EXPECT_EQ(rec_take(), "c int 0");
    send_text(object_of(p, "obj-3"), 0, "set 0");
    send_text(bang, 0, "bang");
    EXPECT_EQ(rec_take(), "rise int 1 | c int -7");   // from 0 to -7
    // Sets what change compares with, silently. The accumulator is then put back to 0, so the next
    // bang again makes 0 + -7 = -7 and nothing passes.
    send_text(object_of(p, "obj-4"), 0, "set -7");
    send_text(object_of(p, "obj-3"), 0, "set 0");
    send_text(bang, 0, "bang");
    EXPECT_EQ(rec_take(), "");                  // -7 again: unchanged
    object_free(p);
}

} // namespace
