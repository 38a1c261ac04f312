// trigger and unpack in a patcher: a table of inputs and every output in order (rightmost outlet first),
// with the per-outlet conversions, then the assistance texts and the outlets the arguments make.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "kernel/ports/outlet.h"

#include <string>
#include <vector>

namespace {

// Runs small patches built from box text and compares what comes out with literal strings. The
// flow and assistance tables feed parameterized tests, while the port tests walk local arrays and
// inspect outlets directly or drive a fixture patcher. A flow log joins its entries with "|", each
// one an outlet number, a colon and the message, so a single string comparison checks values,
// conversions and firing order together. The fixture test reads a log shared between sends, which
// has to be cleared before each one.
class TriggerFlow : public ::testing::TestWithParam<RtFlowCase> {};

// One body serves both the trigger and the unpack tables. The inputs of a row reach the same box
// in turn, so a later input sees the state left by earlier ones. A missing, extra or reordered
// output fails the row.
TEST_P(TriggerFlow, OutputsRightToLeft)
{
    const RtFlowCase &c = GetParam();
    EXPECT_EQ(rt_run(c.text, c.inputs), c.outputs) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Trigger, TriggerFlow, ::testing::Values(
    RtFlowCase{"t b i f", {{0, "int 3"}}, "2:float 3.|1:int 3|0:bang"},
    RtFlowCase{"t b i f", {{0, "float 2.7"}}, "2:float 2.7|1:int 2|0:bang"},
    RtFlowCase{"t 5 s", {{0, "foo"}, {0, "foo 1 2"}}, "1:foo|0:int 5|1:foo 1 2|0:int 5"},
    RtFlowCase{"t l", {{0, "int 7"}, {0, "bang"}, {0, "float 1.5"}, {0, "list 1 2"}, {0, "foo 1"}},
             "0:int 7|0:bang|0:float 1.5|0:list 1 2|0:foo 1"},
    RtFlowCase{"t l i", {{0, "list 1 2 3"}}, "1:int 1|0:list 1 2 3"},
    // No arguments: two integer outlets.
    RtFlowCase{"t", {{0, "int 4"}, {0, "float -2.7"}}, "1:int 4|0:int 4|1:int -2|0:int -2"},
    RtFlowCase{"t f i", {{0, "list 2.5 x"}, {0, "foo"}}, "1:int 2|0:float 2.5|1:int 0|0:float 0."},
    RtFlowCase{"t 1.5 foo", {{0, "bang"}}, "1:foo|0:float 1.5"},
    // An unfilled argument placeholder passes the input on.
    RtFlowCase{"t #1", {{0, "int 5"}, {0, "float 0.5"}, {0, "foo 2"}, {0, "bang"}, {0, "list 3 4"}},
             "0:int 5|0:float 0.5|0:foo 2|0:bang|0:int 3"},
    // A longer symbol is a constant message.
    RtFlowCase{"t bar b", {{0, "int 1"}}, "1:bang|0:bar"},
    RtFlowCase{"t getfoo b", {{0, "int 1"}}, "1:bang|0:getfoo"},
    // Float to integer saturates instead of overflowing.
    RtFlowCase{"t i i", {{0, "float 1.0e300"}, {0, "float -1.0e300"}},
             "1:int 9223372036854775807|0:int 9223372036854775807|"
             "1:int -9223372036854775808|0:int -9223372036854775808"}
));

// These rows rely on unpack keeping its elements between inputs. A short list fires only the
// outlets it reaches, whereas bang fires all of them: with no arguments, "list 5" gives 0:int 5,
// then bang gives 1:int 0 and 0:int 5. Surplus elements are dropped. A leading symbol counts as
// element 0, so "foo 1 2 3 4" into three integer outlets gives 0, 1, 2 from left to right.
INSTANTIATE_TEST_SUITE_P(Unpack, TriggerFlow, ::testing::Values(
    RtFlowCase{"unpack 0 0. foo", {{0, "list 1 2 bar"}, {0, "bang"}},
             "2:bar|1:float 2.|0:int 1|2:bar|1:float 2.|0:int 1"},
    RtFlowCase{"unpack", {{0, "list 5"}, {0, "bang"}}, "0:int 5|1:int 0|0:int 5"},
    // A symbol element passes an integer on; hello as an integer is 0.
    RtFlowCase{"unpack i s", {{0, "hello 3"}}, "1:int 3|0:int 0"},
    RtFlowCase{"unpack f i", {{0, "list 2.9 3.7"}, {0, "int 4"}, {0, "float 1.5"}},
             "1:int 3|0:float 2.9|0:float 4.|0:float 1.5"},
    RtFlowCase{"unpack s s", {{0, "list 1 2.5"}, {0, "list x y"}}, "1:float 2.5|0:int 1|1:y|0:x"},
    RtFlowCase{"unpack 1 2", {{0, "list 7 8 9"}}, "1:int 8|0:int 7"},
    RtFlowCase{"unpack i i i", {{0, "foo 1 2 3 4"}}, "2:int 2|1:int 1|0:int 0"},
    RtFlowCase{"unpack i", {{0, "float 1.0e300"}}, "0:int 9223372036854775807"}
));
// clang-format on

class TriggerAssist : public ::testing::TestWithParam<RtAssistCase> {};

TEST_P(TriggerAssist, Label)
{
    const RtAssistCase &c = GetParam();
    RtRig rig(c.text);
    // Kind 1 asks for an inlet's text and kind 2 for an outlet's; the index counts from 0 although
    // the labels count from 1.
    EXPECT_EQ(rt_assist(rig.box(), c.kind, c.index), c.label) << c.text << " " << c.kind << " " << c.index;
}

// Nine items, so the label of outlet i carries order 9 - i: outlet 0 fires last as 9, outlet 8
// first as 1. Adding or removing an item shifts the expected number in every outlet row.
const char *kAll = "t b i f 5 2.5 foo l s #1";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, TriggerAssist, ::testing::Values(
    RtAssistCase{kAll, 1, 0, "Message to be Fanned to Multiple Outputs"},
    RtAssistCase{kAll, 2, 0, "Output Order 9 (bang)"},
    RtAssistCase{kAll, 2, 1, "Output Order 8 (int)"},
    RtAssistCase{kAll, 2, 2, "Output Order 7 (float)"},
    RtAssistCase{kAll, 2, 3, "Output Order 6 (5)"},
    RtAssistCase{kAll, 2, 4, "Output Order 5 (2.500000)"},
    RtAssistCase{kAll, 2, 5, "Output Order 4 (foo)"},
    RtAssistCase{kAll, 2, 6, "Output Order 3 (list)"},
    RtAssistCase{kAll, 2, 7, "Output Order 2 (symbol)"},
    RtAssistCase{kAll, 2, 8, "Output Order 1 (anything)"},
    RtAssistCase{"unpack a b c", 1, 0, "List to be Unpacked"},
    RtAssistCase{"unpack a b c", 2, 0, "Element 1 of List"},
    RtAssistCase{"unpack a b c", 2, 2, "Element 3 of List"}
));
// clang-format on

TEST(TriggerPorts, OneOutletPerItemTypedByKind)
{
    struct {
        const char *text;
        long outlets;
        // Needs one entry per outlet, because the loop below indexes it up to the outlet count.
        std::vector<const char *> types;   // outlet types left to right, "" for untyped
    } cases[] = {
        {"t", 2, {"", ""}},
        {"t b i f l s 3 0.5 foo getx #2", 10, {"bang", "int", "float", "", "", "int", "float", "foo", "", ""}},
        {"trigger int", 1, {"int"}},
        {"unpack", 2, {"int", "int"}},
        {"unpack 1 2.5 i f x", 5, {"int", "float", "int", "float", ""}},
    };
    for (auto &c : cases) {
        RtRig rig(c.text);
        ASSERT_NE(rig.box(), nullptr) << c.text;
        object *o = rig.P.obj(0);
        ASSERT_NE(o, nullptr) << c.text;
        // Must stop the test on a mismatch, since the loop then fetches that many outlets and
        // dereferences each one.
        ASSERT_EQ(outlet_count(o), c.outlets) << c.text;
        for (long i = 0; i < c.outlets; i++) {
            t_outlet *ou = outlet_nth(o, i);
            // An untyped outlet has a null o_type, mapped to "" to match the table. A constant
            // symbol such as foo is its own type, but getx leaves its outlet untyped.
            std::string type = ou->o_type ? ou->o_type->s_name : "";
            EXPECT_EQ(type, c.types[(size_t)i]) << c.text << " outlet " << i;
        }
    }
}

// The log shows depth-first order across objects: the float outlet reports first, then everything
// route emits, then select's result.
TEST(TriggerPorts, FixturePatcherFansOutRightToLeftIntoRouteAndSelect)
{
    RtPatch P = rt_fixture("routing.plixpat");
    object *t = rt_objid(P, "trig");
    ASSERT_NE(t, nullptr);
    struct {
        const char *in, *out;
    } cases[] = {
        {"int 1", "f:float 1.|r0:bang|r1:bang|s2:symbol bang"},
        {"int 3", "f:float 3.|r2:int 3|s2:symbol bang"},
        {"float 1.5", "f:float 1.5|r0:bang|r1:bang|s2:symbol bang"},
    };
    for (auto &c : cases) {
        reclog_clear();
        rt_send(t, c.in);
        EXPECT_EQ(reclog_joined(), c.out) << c.in;
    }
    // Cleared before the inlet is set, so the expected string also proves that setting it outputs
    // nothing.
    reclog_clear();
    // Has to follow the table: those rows expect the symbol bang to leave select unmatched at s2,
    // and after this it matches and gives s0:bang.
    rt_send_inlet(rt_boxid(P, "sel"), 1, "bang");   // select's first value becomes the symbol bang
    rt_send(t, "int 7");
    EXPECT_EQ(reclog_joined(), "f:float 7.|r2:int 7|s0:bang");
    P.free();
}

} // namespace
