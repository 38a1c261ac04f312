// midiparse and midiformat in a patcher: tables of inputs and every output in order, each pitch-bend form,
// channels from the arguments and the channel inlet, the box's inlet numbering (midiformat has no built-in
// leftmost inlet), a round trip through a real cord, the "hires" attribute and the assistance texts.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/* ---- midiparse: every input goes to its only inlet, the object itself ---- */

class MidiParseFlow : public ::testing::TestWithParam<RtFlowCase> {};

TEST_P(MidiParseFlow, Outputs)
{
    const RtFlowCase &c = GetParam();
    EXPECT_EQ(rt_run(c.text, c.inputs), c.outputs) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, MidiParseFlow, ::testing::Values(
    // Running status: the second note needs no status byte.
    RtFlowCase{"midiparse", {{0, "int 144"}, {0, "int 60"}, {0, "int 100"}, {0, "int 62"}, {0, "int 0"}},
               "6:int 1|0:list 60 100|7:midievent 144 60 100|6:int 1|0:list 62 0|7:midievent 144 62 0"},
    // Note-off shows a velocity of 0; the event keeps the release velocity.
    RtFlowCase{"midiparse", {{0, "int 128"}, {0, "int 60"}, {0, "int 64"}},
               "6:int 1|0:list 60 0|7:midievent 128 60 64"},
    RtFlowCase{"midiparse", {{0, "int 175"}, {0, "int 60"}, {0, "int 30"}},
               "6:int 16|1:list 60 30|7:midievent 175 60 30"},
    RtFlowCase{"midiparse", {{0, "int 179"}, {0, "int 7"}, {0, "int 100"}, {0, "int 10"}, {0, "int 1"}},
               "6:int 4|2:list 7 100|7:midievent 179 7 100|6:int 4|2:list 10 1|7:midievent 179 10 1"},
    // Program numbers pass as they are (not plus one); running status repeats them.
    RtFlowCase{"midiparse", {{0, "int 192"}, {0, "int 5"}, {0, "int 6"}},
               "6:int 1|3:int 5|7:midievent 192 5|6:int 1|3:int 6|7:midievent 192 6"},
    RtFlowCase{"midiparse", {{0, "int 217"}, {0, "int 100"}}, "6:int 10|4:int 100|7:midievent 217 100"}
));

INSTANTIATE_TEST_SUITE_P(PitchBend, MidiParseFlow, ::testing::Values(
    RtFlowCase{"midiparse", {{0, "int 224"}, {0, "int 0"}, {0, "int 64"}}, "6:int 1|5:int 64|7:midievent 224 0 64"},
    RtFlowCase{"midiparse @hires 1", {{0, "int 224"}, {0, "int 0"}, {0, "int 64"}},
               "6:int 1|5:float 0.|7:midievent 224 0 64"},
    RtFlowCase{"midiparse @hires 2", {{0, "int 224"}, {0, "int 0"}, {0, "int 64"}},
               "6:int 1|5:int 0|7:midievent 224 0 64"},
    RtFlowCase{"midiparse @hires 1", {{0, "int 224"}, {0, "int 127"}, {0, "int 127"}, {0, "int 0"}, {0, "int 0"}},
               "6:int 1|5:float 0.9998779296875|7:midievent 224 127 127|6:int 1|5:float -1.|7:midievent 224 0 0"},
    RtFlowCase{"midiparse @hires 2", {{0, "int 239"}, {0, "int 127"}, {0, "int 127"}, {0, "int 5"}, {0, "int 0"}},
               "6:int 16|5:int 8191|7:midievent 239 127 127|6:int 16|5:int -8187|7:midievent 239 5 0"},
    // The form changes by message too.
    RtFlowCase{"midiparse", {{0, "hires 2"}, {0, "int 224"}, {0, "int 1"}, {0, "int 64"}},
               "6:int 1|5:int 1|7:midievent 224 1 64"}
));

INSTANTIATE_TEST_SUITE_P(Ignored, MidiParseFlow, ::testing::Values(
    // No status yet, or a system status: data bytes are dropped.
    RtFlowCase{"midiparse", {{0, "int 60"}, {0, "int 100"}}, ""},
    RtFlowCase{"midiparse", {{0, "int 240"}, {0, "int 1"}, {0, "int 2"}, {0, "int 247"}, {0, "int 3"}}, ""},
    RtFlowCase{"midiparse", {{0, "int 144"}, {0, "int 60"}, {0, "int 248"}, {0, "int 100"}, {0, "int 1"}}, ""},
    // bang forgets the status and the first byte.
    RtFlowCase{"midiparse", {{0, "int 144"}, {0, "int 60"}, {0, "bang"}, {0, "int 100"}, {0, "int 1"}}, ""},
    // A new status drops the half-received message.
    RtFlowCase{"midiparse", {{0, "int 144"}, {0, "int 60"}, {0, "int 176"}, {0, "int 7"}, {0, "int 100"}},
               "6:int 1|2:list 7 100|7:midievent 176 7 100"},
    RtFlowCase{"midiparse", {{0, "int 224"}, {0, "int 3"}, {0, "bang"}, {0, "int 224"}, {0, "int 0"}, {0, "int 64"}},
               "6:int 1|5:int 64|7:midievent 224 0 64"}
));

INSTANTIATE_TEST_SUITE_P(Numbers, MidiParseFlow, ::testing::Values(
    // Floats become integers; a status keeps its low eight bits; a data byte its low seven.
    RtFlowCase{"midiparse", {{0, "float 144.9"}, {0, "float 60.7"}, {0, "float 100.2"}},
               "6:int 1|0:list 60 100|7:midievent 144 60 100"},
    RtFlowCase{"midiparse", {{0, "int 400"}, {0, "int -1"}, {0, "int -128"}},
               "6:int 1|0:list 127 0|7:midievent 144 127 0"},
    RtFlowCase{"midiparse", {{0, "int 192"}, {0, "float -1.0e300"}}, "6:int 1|3:int 0|7:midievent 192 0"},
    // A number whose low eight bits are below 128 is a status of no kind: what follows is ignored.
    RtFlowCase{"midiparse", {{0, "int 256"}, {0, "int 60"}, {0, "int 100"}, {0, "int 300"}, {0, "int 1"}, {0, "int 2"}},
               ""}
));
// clang-format on

/* ---- midiformat: inlet n of the box is the n-th inlet in its list (no built-in leftmost inlet) ---- */

/* The log after sending the inputs in order to a fresh rig of that text; inlet -1 is the object itself. */
std::string mf_run(const std::string &text, const std::vector<RtInput> &inputs)
{
    RtRig rig(text);
    if (!rig.box() || !rig.box()->b_firstin)
        return "<no object>";
    reclog_clear();
    for (const RtInput &in : inputs) {
        auto *o = in.inlet < 0 ? rig.box()->b_firstin : (object *)jbox_getinlet(rig.box(), in.inlet);
        if (!o)
            return "<no inlet " + std::to_string(in.inlet) + ">";
        rt_send(o, in.message);
    }
    return reclog_joined();
}

class MidiFormatFlow : public ::testing::TestWithParam<RtFlowCase> {};

TEST_P(MidiFormatFlow, Outputs)
{
    const RtFlowCase &c = GetParam();
    EXPECT_EQ(mf_run(c.text, c.inputs), c.outputs) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, MidiFormatFlow, ::testing::Values(
    RtFlowCase{"midiformat 2", {{0, "list 60 100"}}, "1:midievent 145 60 100|0:int 145|0:int 60|0:int 100"},
    // Three numbers with a velocity of 0 and a release velocity: note-off.
    RtFlowCase{"midiformat 2", {{0, "list 60 0 64"}}, "1:midievent 129 60 64|0:int 129|0:int 60|0:int 64"},
    // Otherwise a note-on, a velocity of 0 included.
    RtFlowCase{"midiformat", {{0, "list 60 0"}, {0, "list 60 0 0"}, {0, "list 60 5 64"}, {0, "list 60 0 64 1"}},
               "1:midievent 144 60 0|0:int 144|0:int 60|0:int 0|"
               "1:midievent 144 60 0|0:int 144|0:int 60|0:int 0|"
               "1:midievent 144 60 5|0:int 144|0:int 60|0:int 5|"
               "1:midievent 144 60 0|0:int 144|0:int 60|0:int 0"},
    RtFlowCase{"midiformat", {{1, "list 60 30 9"}}, "1:midievent 160 60 30|0:int 160|0:int 60|0:int 30"},
    RtFlowCase{"midiformat", {{2, "list 7 100"}}, "1:midievent 176 7 100|0:int 176|0:int 7|0:int 100"},
    RtFlowCase{"midiformat", {{3, "int 5"}, {3, "float 6.9"}},
               "1:midievent 192 5|0:int 192|0:int 5|1:midievent 192 6|0:int 192|0:int 6"},
    RtFlowCase{"midiformat", {{4, "int 100"}}, "1:midievent 208 100|0:int 208|0:int 100"},
    // Data bytes keep their low seven bits; floats in a list become integers.
    RtFlowCase{"midiformat", {{0, "list 200 300"}, {2, "list 7.9 -1"}},
               "1:midievent 144 72 44|0:int 144|0:int 72|0:int 44|1:midievent 176 7 127|0:int 176|0:int 7|0:int 127"}
));

INSTANTIATE_TEST_SUITE_P(Ignored, MidiFormatFlow, ::testing::Values(
    RtFlowCase{"midiformat", {{0, "list 60"}, {1, "list 1"}, {2, "list 2"}}, ""},
    // A number reaching the object other than through the pitch-bend inlet is no pitch bend.
    RtFlowCase{"midiformat", {{-1, "int 64"}, {-1, "float 0.5"}}, ""},
    // The channel inlet is cold.
    RtFlowCase{"midiformat", {{6, "int 3"}}, ""}
));

INSTANTIATE_TEST_SUITE_P(Channels, MidiFormatFlow, ::testing::Values(
    RtFlowCase{"midiformat 0", {{3, "int 1"}}, "1:midievent 192 1|0:int 192|0:int 1"},
    RtFlowCase{"midiformat 16", {{3, "int 1"}}, "1:midievent 207 1|0:int 207|0:int 1"},
    RtFlowCase{"midiformat 17", {{3, "int 1"}}, "1:midievent 192 1|0:int 192|0:int 1"},
    RtFlowCase{"midiformat -1", {{3, "int 1"}}, "1:midievent 206 1|0:int 206|0:int 1"},
    RtFlowCase{"midiformat -9223372036854775808", {{3, "int 1"}}, "1:midievent 207 1|0:int 207|0:int 1"},
    RtFlowCase{"midiformat 5 @hires 2", {{5, "int 0"}}, "1:midievent 228 0 64|0:int 228|0:int 0|0:int 64"},
    // The channel inlet sets every kind; 0 there is channel 16.
    RtFlowCase{"midiformat", {{6, "int 3"}, {0, "list 1 2"}, {5, "int 64"}, {6, "int 0"}, {4, "int 9"}},
               "1:midievent 146 1 2|0:int 146|0:int 1|0:int 2|1:midievent 226 0 64|0:int 226|0:int 0|0:int 64|"
               "1:midievent 223 9|0:int 223|0:int 9"}
));
// clang-format on

/* Pitch bend: the value into inlet 5 and the two data bytes (least significant first). */
struct BendCase {
    const char *text;
    const char *value;
    int lsb, msb;
};

class MidiFormatBend : public ::testing::TestWithParam<BendCase> {};

TEST_P(MidiFormatBend, Bytes)
{
    const BendCase &c = GetParam();
    char expect[128];
    std::snprintf(expect, sizeof expect, "1:midievent 224 %d %d|0:int 224|0:int %d|0:int %d", c.lsb, c.msb, c.lsb,
                  c.msb);
    EXPECT_EQ(mf_run(c.text, {{5, c.value}}), expect) << c.text << " " << c.value;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, MidiFormatBend, ::testing::Values(
    BendCase{"midiformat", "int 64", 0, 64},
    BendCase{"midiformat", "int 127", 126, 127},
    BendCase{"midiformat", "int 100", 72, 100},
    BendCase{"midiformat", "int 65", 0, 65},
    BendCase{"midiformat", "int 66", 4, 66},
    BendCase{"midiformat", "int -5", 0, 0},
    BendCase{"midiformat", "int 500", 126, 127},
    BendCase{"midiformat", "float 64.9", 0, 64},
    BendCase{"midiformat", "float 1.0e300", 126, 127},
    BendCase{"midiformat @hires 1", "float -1.0", 0, 0},
    BendCase{"midiformat @hires 1", "float 0.0", 0, 64},
    BendCase{"midiformat @hires 1", "float 1.0", 127, 127},
    BendCase{"midiformat @hires 1", "float 0.5", 0, 96},
    BendCase{"midiformat @hires 1", "float -0.5", 0, 32},
    BendCase{"midiformat @hires 1", "float 7.5", 127, 127},
    BendCase{"midiformat @hires 1", "float -1.0e300", 0, 0},
    BendCase{"midiformat @hires 1", "int 1", 127, 127},
    BendCase{"midiformat @hires 1", "int 0", 0, 64},
    BendCase{"midiformat @hires 1", "int -9223372036854775808", 0, 0},
    BendCase{"midiformat @hires 2", "int -9000", 0, 0},
    BendCase{"midiformat @hires 2", "int 0", 0, 64},
    BendCase{"midiformat @hires 2", "int 8191", 127, 127},
    BendCase{"midiformat @hires 2", "int 100", 100, 64},
    BendCase{"midiformat @hires 2", "int 9223372036854775807", 127, 127},
    BendCase{"midiformat @hires 2", "float 100.9", 100, 64},
    BendCase{"midiformat @hires 2", "float -1.0e300", 0, 0}
));
// clang-format on

/* midiformat's bytes through a real cord into midiparse give back what went in: every 14-bit bend value, and
   the other kinds on the channel of the argument. */
TEST(MidiBytesRoundTrip, ThroughACord)
{
    std::vector<std::string> texts = {"midiformat 5 @hires 2", "midiparse @hires 2"};
    std::vector<RtCord> cords = {{0, 0, 1, 0}};
    for (long k = 0; k < 8; k++) {
        texts.push_back("msgrec " + std::to_string(k));
        cords.push_back({1, k, 2 + k, 0});
    }
    RtPatch P = rt_build(texts, cords);
    ASSERT_TRUE(P.p);
    ASSERT_EQ(P.boxes.size(), texts.size());
    for (t_jbox *b : P.boxes)
        ASSERT_TRUE(b && b->b_firstin);
    auto send = [&](long inlet, const std::string &m) {
        auto *o = (object *)jbox_getinlet(P.boxes[0], inlet);
        ASSERT_TRUE(o) << inlet;
        reclog_clear();
        rt_send(o, m);
    };
    send(0, "list 60 100");
    EXPECT_EQ(reclog_joined(), "6:int 5|0:list 60 100|7:midievent 148 60 100");
    send(0, "list 60 0 64");
    EXPECT_EQ(reclog_joined(), "6:int 5|0:list 60 0|7:midievent 132 60 64");
    send(1, "list 61 33");
    EXPECT_EQ(reclog_joined(), "6:int 5|1:list 61 33|7:midievent 164 61 33");
    send(2, "list 64 127");
    EXPECT_EQ(reclog_joined(), "6:int 5|2:list 64 127|7:midievent 180 64 127");
    send(3, "int 0");
    EXPECT_EQ(reclog_joined(), "6:int 5|3:int 0|7:midievent 196 0");
    send(4, "int 127");
    EXPECT_EQ(reclog_joined(), "6:int 5|4:int 127|7:midievent 212 127");
    long wrong = 0;
    for (long v = -8192; v <= 8191; v++) {
        send(5, "int " + std::to_string(v));
        char expect[96];
        std::snprintf(expect, sizeof expect, "6:int 5|5:int %ld|7:midievent 228 %ld %ld", v, (v + 8192) & 127,
                      (v + 8192) >> 7);
        if (reclog_joined() != expect && wrong++ < 5)
            ADD_FAILURE() << "bend " << v << ": " << reclog_joined();
    }
    EXPECT_EQ(wrong, 0);
    // The channel inlet re-aims both ends' view of the channel.
    send(6, "int 12");
    EXPECT_EQ(reclog_joined(), "");
    send(3, "int 9");
    EXPECT_EQ(reclog_joined(), "6:int 12|3:int 9|7:midievent 203 9");
    P.free();
}

/* midiparse with only some of its outlets connected: each connected one still gets its part of every message
   in order, whichever of the others have no cord (one message of each kind, plus running status). */
TEST(MidiParseSomeOutlets, EachConnectedOutletHearsItsPart)
{
    struct Row {
        std::vector<long> outlets;
        const char *log;
    };
    const std::vector<std::string> bytes = {"int 144", "int 60", "int 100", "int 61", "int 0", "int 161", "int 1",
                                            "int 2", "int 178", "int 3", "int 4", "int 195", "int 5", "int 212",
                                            "int 6", "int 229", "int 0", "int 64"};
    const Row rows[] = {
        {{}, ""},
        {{7}, "7:midievent 144 60 100|7:midievent 144 61 0|7:midievent 161 1 2|7:midievent 178 3 4|"
              "7:midievent 195 5|7:midievent 212 6|7:midievent 229 0 64"},
        {{6}, "6:int 1|6:int 1|6:int 2|6:int 3|6:int 4|6:int 5|6:int 6"},
        {{0, 3}, "0:list 60 100|0:list 61 0|3:int 5"},
        {{1, 2, 4, 5}, "1:list 1 2|2:list 3 4|4:int 6|5:int 64"},
        {{0, 7}, "0:list 60 100|7:midievent 144 60 100|0:list 61 0|7:midievent 144 61 0|7:midievent 161 1 2|"
                 "7:midievent 178 3 4|7:midievent 195 5|7:midievent 212 6|7:midievent 229 0 64"},
    };
    for (const Row &r : rows) {
        std::vector<std::string> texts = {"midiparse"};
        std::vector<RtCord> cords;
        for (long k : r.outlets) {
            texts.push_back("msgrec " + std::to_string(k));
            cords.push_back({0, k, (long)texts.size() - 1, 0});
        }
        RtPatch P = rt_build(texts, cords);
        ASSERT_TRUE(P.p);
        ASSERT_EQ(P.boxes.size(), texts.size());
        auto *o = (object *)jbox_getinlet(P.boxes[0], 0);
        ASSERT_TRUE(o);
        reclog_clear();
        for (const std::string &b : bytes)
            rt_send(o, b);
        EXPECT_EQ(reclog_joined(), r.log) << r.outlets.size() << " outlets";
        P.free();
    }
}

/* The float form: a value in -1..1 comes back within one step of 1/8192. */
TEST(MidiBytesRoundTrip, FloatBendWithinOneStep)
{
    std::vector<std::string> texts = {"midiformat @hires 1", "midiparse @hires 1", "msgrec bend"};
    RtPatch P = rt_build(texts, {{0, 0, 1, 0}, {1, 5, 2, 0}});
    ASSERT_TRUE(P.p);
    for (t_jbox *b : P.boxes)
        ASSERT_TRUE(b && b->b_firstin);
    auto *in = (object *)jbox_getinlet(P.boxes[0], 5);
    ASSERT_TRUE(in);
    for (double x : {-1.0, -0.75, -0.123456, -1.0 / 8192, 0.0, 1.0 / 8192, 0.3, 0.999, 1.0}) {
        reclog_clear();
        char m[64];
        std::snprintf(m, sizeof m, "float %.17f", x);
        rt_send(in, m);
        ASSERT_EQ(g_reclog.size(), 1u) << x;
        double back = 0;
        ASSERT_EQ(std::sscanf(g_reclog[0].c_str(), "bend:float %lf", &back), 1) << g_reclog[0];
        EXPECT_LE(std::fabs(back - x), 1.0 / 8192 + 1e-12) << x << " came back as " << back;
    }
    P.free();
}

/* "hires" is an attribute of both classes: set by the box's arguments or by message, kept within 0..2. */
TEST(MidiBytesHires, AttributeSetAndKeptInRange)
{
    struct Case {
        const char *text;
        const char *message;
        t_atom_long expect;
    };
    const Case cases[] = {
        {"midiparse", nullptr, 0},          {"midiparse @hires 2", nullptr, 2}, {"midiparse", "hires 1", 1},
        {"midiparse", "hires 9", 2},        {"midiparse", "hires -4", 0},       {"midiformat", nullptr, 0},
        {"midiformat 3 @hires 1", nullptr, 1}, {"midiformat", "hires 2", 2}, {"midiformat", "hires 300", 2},
    };
    for (const Case &c : cases) {
        RtRig rig(c.text);
        ASSERT_TRUE(rig.box() && rig.box()->b_firstin) << c.text;
        object *o = rig.box()->b_firstin;
        if (c.message)
            rt_send(o, c.message);
        EXPECT_EQ(object_attr_getlong(o, gensym("hires")), c.expect) << c.text << " " << (c.message ? c.message : "");
    }
}

class MidiBytesAssist : public ::testing::TestWithParam<RtAssistCase> {};

TEST_P(MidiBytesAssist, Label)
{
    const RtAssistCase &c = GetParam();
    RtRig rig(c.text);
    ASSERT_TRUE(rig.box()) << c.text;
    EXPECT_EQ(rt_assist(rig.box(), c.kind, c.index), c.label) << c.text << " " << c.kind << " " << c.index;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Parse, MidiBytesAssist, ::testing::Values(
    RtAssistCase{"midiparse", 1, 0, " MIDI Message Input"},
    RtAssistCase{"midiparse", 2, 0, "Note-on and Note-off (list: Pitch, Velocity)"},
    RtAssistCase{"midiparse", 2, 1, "Poly Key Pressure (list: Key, Value)"},
    RtAssistCase{"midiparse", 2, 2, "Control Change (list: Controller Number, Value)"},
    RtAssistCase{"midiparse", 2, 3, "Program Change"},
    RtAssistCase{"midiparse", 2, 4, "Aftertouch"},
    RtAssistCase{"midiparse", 2, 5, "Pitch Bend (0-127)"},
    RtAssistCase{"midiparse @hires 1", 2, 5, "Pitch Bend (-1 to 1)"},
    RtAssistCase{"midiparse @hires 2", 2, 5, "Pitch Bend (-8192 to 8191)"},
    RtAssistCase{"midiparse", 2, 6, "MIDI Channel"},
    RtAssistCase{"midiparse", 2, 7, "midievent Message"}
));

INSTANTIATE_TEST_SUITE_P(Format, MidiBytesAssist, ::testing::Values(
    RtAssistCase{"midiformat", 1, 0, " Note-on or Note-off (list: Pitch, Velocity)"},
    RtAssistCase{"midiformat", 1, 1, " Poly Key Pressure (list: Key, Value)"},
    RtAssistCase{"midiformat", 1, 2, " Control Change (list: Controller Number, Value)"},
    RtAssistCase{"midiformat", 1, 3, " Program Change"},
    RtAssistCase{"midiformat", 1, 4, " After Touch"},
    RtAssistCase{"midiformat", 1, 5, "Pitch Bend (0-127)"},
    RtAssistCase{"midiformat @hires 1", 1, 5, "Pitch Bend (-1 to 1)"},
    RtAssistCase{"midiformat @hires 2", 1, 5, "Pitch Bend (-8192 to 8191)"},
    RtAssistCase{"midiformat", 1, 6, " Set MIDI Channel"},
    RtAssistCase{"midiformat", 2, 0, " MIDI Message Output"},
    RtAssistCase{"midiformat", 2, 1, "midievent Message Output"}
));
// clang-format on

/* The boxes' ports: midiparse one inlet and eight outlets, midiformat seven inlets (only the channel cold)
   and two outlets. */
TEST(MidiBytesPorts, CountsAndColdInlet)
{
    RtRig parse("midiparse");
    ASSERT_TRUE(parse.box());
    EXPECT_EQ(jbox_numinlets(parse.box()), 1);
    EXPECT_EQ(jbox_numoutlets(parse.box()), 8);
    RtRig format("midiformat");
    ASSERT_TRUE(format.box());
    EXPECT_EQ(jbox_numinlets(format.box()), 7);
    EXPECT_EQ(jbox_numoutlets(format.box()), 2);
    for (long i = 0; i < 7; i++) {
        char cold = -1;
        rt_assist(format.box(), 1, i, &cold);
        EXPECT_EQ(cold, i == 6 ? 1 : 0) << "inlet " << i;
    }
}

} // namespace
