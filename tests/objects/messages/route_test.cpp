// route, routepass, messfilt and select in a patcher: each outlet feeds a recorder, and a table gives the
// messages sent (to which inlet) and every output in order, right-to-left firing included; then the
// assistance texts and which inlets are cold.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the routing objects by sending each box a list of messages and comparing all its outputs,
// joined into one string, with the expected text. Flow rows go through rt_run and share a single
// parameterised test, label rows build an RtRig and ask rt_assist, and the remaining tests look at
// port counts, the selector limit, cold inlets and the help name. Inputs within a row are sent in
// order to the same box, so values changed at an inlet stay changed for the rest of that row.
class RouteFlow : public ::testing::TestWithParam<RtFlowCase> {};

// Each output reads as outlet index, colon, message, with bars between them in firing order. An
// input that produces nothing leaves no mark, so the string does not show which input caused which
// output.
TEST_P(RouteFlow, OutputsInOrder)
{
    const RtFlowCase &c = GetParam();
    EXPECT_EQ(rt_run(c.text, c.inputs), c.outputs) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Route, RouteFlow, ::testing::Values(
    // No arguments: the value int 0.
    RtFlowCase{"route", {{0, "int 0"}, {0, "int 1"}, {0, "foo 2"}}, "0:bang|1:int 1|1:foo 2"},
    // Equal values fire every match, leftmost first.
    RtFlowCase{"route 1 1", {{0, "int 1"}}, "0:bang|1:bang"},
    RtFlowCase{"route 1 2", {{0, "int 3"}, {0, "float 1."}}, "2:int 3|2:float 1."},
    RtFlowCase{"route 1", {{0, "list 1 2"}, {0, "list 1"}, {0, "list 1 2 3"}, {0, "list 1 foo 3"}},
             "0:int 2|0:bang|0:list 2 3|0:foo 3"},
    RtFlowCase{"route 1", {{0, "list"}, {0, "list 2 5"}}, "1:list 2 5"},
    // Ints and floats meet through single precision.
    RtFlowCase{"route 1 16777217", {{0, "list 1. 5"}, {0, "list 16777216. 6"}, {0, "list 16777217.5 7"}},
             "0:int 5|1:int 6|2:list 16777217.5 7"},
    RtFlowCase{"route 2.5", {{0, "float 2.5"}, {0, "list 2.5 x"}, {0, "int 2"}}, "0:bang|0:x|1:int 2"},
    RtFlowCase{"route foo", {{0, "foo bar 3"}, {0, "foo 1 2"}, {0, "foo"}, {0, "foo 2.5"}, {0, "bar"}},
             "0:bar 3|0:list 1 2|0:bang|0:float 2.5|1:bar"},
    RtFlowCase{"route list int float bang", {{0, "list 1 2 3"}, {0, "int 4"}, {0, "float 0.5"}, {0, "bang"}},
             "0:list 1 2 3|1:int 4|2:float 0.5|3:bang"},
    RtFlowCase{"route 2", {{0, "bang"}}, "1:bang"},
    RtFlowCase{"route foo", {{0, "list foo 3"}}, "0:int 3"},
    // Right inlets set values silently.
    RtFlowCase{"route 1 2", {{2, "int 5"}, {0, "int 5"}, {1, "foo"}, {0, "foo 7"}, {1, "bang"}, {0, "bang"},
                           {2, "list 9 8"}, {0, "int 9"}, {1, "float 0.5"}, {0, "float 0.5"}},
             "1:bang|0:int 7|0:bang|1:bang|0:bang"},
    RtFlowCase{"routepass 1", {{0, "list 1 2"}, {0, "int 1"}}, "0:list 1 2|0:int 1"},
    RtFlowCase{"routepass foo", {{0, "foo bar 3"}, {0, "foo"}}, "0:foo bar 3|0:foo"}
));

// A matching selector is removed and the rest is sent as its natural message: "foo bar 2" leaves
// as "bar 2", "foo 1 2" as a list and "foo 4" as int 4. The number in "messfilt 5 foo" never
// matches but still takes outlet 0, so foo stays at outlet 1 and rejects go to 2.
INSTANTIATE_TEST_SUITE_P(Messfilt, RouteFlow, ::testing::Values(
    // Every match fires, the last argument's first.
    RtFlowCase{"messfilt foo foo", {{0, "foo"}}, "1:bang|0:bang"},
    RtFlowCase{"messfilt int float list bang foo",
             {{0, "int 3"}, {0, "float 2.5"}, {0, "list 1 2"}, {0, "bang"}, {0, "foo bar 2"}, {0, "foo 1 2"},
              {0, "foo 4"}, {0, "baz 1"}},
             "0:int 3|1:float 2.5|2:list 1 2|3:bang|4:bar 2|4:list 1 2|4:int 4|5:baz 1"},
    // An argument that is no symbol matches nothing.
    RtFlowCase{"messfilt 5 foo", {{0, "foo"}, {0, "int 5"}}, "1:bang|2:int 5"},
    RtFlowCase{"messfilt", {{0, "foo 1"}}, "0:foo 1"}
));

// In the "sel" row, list 5 5 first makes 5 the value and then matches it; list 5 6 makes the value
// 6, so 5 is rejected and the later int 6 matches. In the "select 1 2" row with right inlets, list
// 8 9 at inlet 1 does not make 8 match, whereas "in1 4" at the left inlet sets the first value to
// 4. A rejected list passes on only its first element, as "list baz 3" shows.
INSTANTIATE_TEST_SUITE_P(Select, RouteFlow, ::testing::Values(
    RtFlowCase{"select 1 2", {{0, "float 2.7"}, {0, "int 3"}, {0, "int 1"}, {0, "float -1.5"}},
             "1:bang|2:int 3|0:bang|2:float -1.5"},
    // Only the first match fires.
    RtFlowCase{"select 1 1", {{0, "int 1"}}, "0:bang"},
    // No arguments: the value 0, loose; a list's second element first becomes the value.
    RtFlowCase{"sel", {{0, "list 5 5"}, {0, "list 5 6"}, {0, "int 6"}}, "0:bang|1:int 5|0:bang"},
    RtFlowCase{"select foo", {{0, "bang"}, {0, "symbol foo"}, {0, "symbol bar"}, {0, "foo 1 2"}, {0, "bar 1 2"},
                            {0, "list foo 3"}, {0, "list baz 3"}},
             "1:symbol bang|0:bang|1:symbol bar|0:bang|1:bar 1 2|0:bang|1:baz"},
    RtFlowCase{"select bang", {{0, "bang"}}, "0:bang"},
    // Truncation matches ints with floats only once a right inlet took a number.
    RtFlowCase{"select 2.5", {{0, "int 2"}, {0, "float 2.9"}, {1, "float 2.5"}, {0, "int 2"}, {0, "float 2.9"}},
             "1:int 2|1:float 2.9|0:bang|0:bang"},
    RtFlowCase{"select 1 2", {{2, "int 7"}, {0, "int 7"}, {1, "list 8 9"}, {0, "int 8"}, {0, "in1 4"}, {0, "int 4"}},
             "1:bang|2:int 8|0:bang"},
    RtFlowCase{"select foo", {{1, "bar"}, {0, "bar"}, {1, "symbol baz"}, {0, "symbol baz"}, {1, "bang"}, {0, "bang"}},
             "0:bang|0:bang|0:bang"},
    // Saturating truncation: huge floats neither wrap nor trap.
    RtFlowCase{"select 9223372036854775807", {{0, "float 1.0e300"}}, "0:bang"}
));
// clang-format on

class RouteAssist : public ::testing::TestWithParam<RtAssistCase> {};

// Indexes follow the arguments, so with three of them outlet 3 is the one for rejects. On inlets
// the numbering shifts by one because index 0 takes the input: inlet 2 of "route 1 foo 2.5"
// belongs to foo. Floats are shown with two decimals, so 2.5 reads "2.50".
TEST_P(RouteAssist, Label)
{
    const RtAssistCase &c = GetParam();
    RtRig rig(c.text);
    // The label lookup below needs a created object; the text is printed to name the failing row.
    ASSERT_NE(rig.P.obj(0), nullptr) << c.text;
    EXPECT_EQ(rt_assist(rig.box(), c.kind, c.index), c.label) << c.text << " " << c.kind << " " << c.index;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, RouteAssist, ::testing::Values(
    RtAssistCase{"route 1 foo 2.5", 1, 0, "Number or list to be Routed"},
    RtAssistCase{"route 1 foo 2.5", 1, 1, "Change Selector for Match 1"},
    RtAssistCase{"route 1 foo 2.5", 1, 2, "Change Selector for Match foo"},
    RtAssistCase{"route 1 foo 2.5", 1, 3, "Change Selector for Match 2.50"},
    RtAssistCase{"route 1 foo 2.5", 2, 1, "Outputs if Input Matches foo"},
    RtAssistCase{"route 1 foo 2.5", 2, 3, "Input if Input Doesn't Match"},
    RtAssistCase{"routepass 7", 2, 0, "Outputs if Input Matches 7"},
    RtAssistCase{"messfilt foo bar", 1, 0, "Message to be Routed"},
    RtAssistCase{"messfilt foo bar", 2, 1, "Message Arguments if Message is bar"},
    RtAssistCase{"messfilt foo bar", 2, 2, "Input Message if Message Doesn't Match"},
    RtAssistCase{"select 3 x", 1, 0, "Value to be Tested"},
    RtAssistCase{"select 3 x", 1, 2, "Set Value (x) to Match"},
    RtAssistCase{"select 3 x", 2, 0, "bang if Input Matches 3"},
    RtAssistCase{"select 3 x", 2, 2, "Input if Input Doesn't Match"}
));
// clang-format on

TEST(RoutePorts, ValuesMakeInletsAndOutletsTheRejectOutletRightmost)
{
    // Each value adds an inlet and an outlet to the input inlet and the reject outlet, so three
    // values give 4 and 4. With no arguments route and select still hold one value, giving 2 and
    // 2. messfilt gets outlets for its selectors but keeps a single inlet.
    struct {
        const char *text;
        long inlets, outlets;
    } cases[] = {{"route", 2, 2}, {"route a b c", 4, 4}, {"messfilt a b", 1, 3}, {"select", 2, 2},
                 {"sel 1 2 3", 4, 4}};
    for (auto &c : cases) {
        RtRig rig(c.text);
        ASSERT_NE(rig.box(), nullptr) << c.text;
        EXPECT_EQ(jbox_numinlets(rig.box()), c.inlets) << c.text;
        EXPECT_EQ(jbox_numoutlets(rig.box()), c.outlets) << c.text;
    }
}

TEST(RoutePorts, MessfiltKeepsTenSelectorsAndSaysSo)
{
    // Declared before the rig, since the message is posted while the box is being made.
    PostCapture cap;
    RtRig rig("messfilt a b c d e f g h i j k");
    std::string posted = cap.text();
    ASSERT_NE(rig.box(), nullptr);
    // Ten selector outlets plus the one for rejects.
    EXPECT_EQ(jbox_numoutlets(rig.box()), 11);
    EXPECT_NE(posted.find("messfilt: only the first 10 selectors are used"), std::string::npos) << posted;
    rt_send_inlet(rig.box(), 0, "k 1");
    rt_send_inlet(rig.box(), 0, "j 1");
    // k is the eleventh selector and was dropped, so "k 1" leaves whole by the reject outlet 10. j
    // is the tenth and still matches, so outlet 9 sends only its argument.
    EXPECT_EQ(reclog_joined(), "10:k 1|9:int 1");
}

TEST(RoutePorts, RightInletsAreColdTheLeftOneHot)
{
    for (const char *text : {"select 1 2", "route 1 2", "routepass a b"}) {
        RtRig rig(text);
        char cold = -1;
        rt_assist(rig.box(), 1, 0, &cold);
        EXPECT_EQ(cold, 0) << text;
        for (long n : {1, 2}) {
            // Reset for each inlet; otherwise the 1 left by inlet 1 would let inlet 2 pass even if
            // its flag were never written.
            cold = -1;
            rt_assist(rig.box(), 1, n, &cold);
            EXPECT_EQ(cold, 1) << text << " inlet " << n;
        }
    }
}

// The object must give back the name typed in its box, so "routepass 1" answers "routepass" and
// not "route".
TEST(RoutePorts, HelpNameFollowsTheModeTypedName)
{
    // This must match the method's real signature, because calling through a mismatched function
    // pointer type is undefined.
    typedef void (*helpname_fn)(object *, char *);
    for (auto [text, name] : {std::pair<const char *, const char *>{"route 1", "route"}, {"routepass 1", "routepass"}}) {
        RtRig rig(text);
        // The lookup returns a generic method pointer. Going through void (*)(void) is the usual
        // way to convert between function pointer types without a compiler warning.
        auto fn = (helpname_fn)(void (*)(void))zgetfn(rig.P.obj(0), gensym("helpname"));
        ASSERT_NE(fn, nullptr);
        char buf[64] = "";
        fn(rig.P.obj(0), buf);
        EXPECT_STREQ(buf, name);
    }
}

} // namespace
