// MIDI feedback of mapped parameters through stand-in output ports: a controller moving a mapped parameter is
// echoed 200 ms after its last movement (not before), once, to the flagged ports whose channels hold the
// mapping's, with each port's status byte; unflagged ports and ports of other channels get nothing; a 14-bit
// controller sends its coarse and fine pair; a freed patcher's pending feedback never fires; a value set by
// other means goes out on the next scheduler pass, as a controller, a bend or a note; every parameter of one
// controller is echoed, and one moved to another controller echoes as that one; whether an echo can reach a
// port at all follows the ports' flags as their changes are told, a replaced port look-up and a stored mapping.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "schedpoll.h"

#include "kernel/ports/midiseams.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/midiports.h"
#include "kernel/symbols/atom.h"
#include "params/global/param_access.h"
#include "params/mapping/param_map_feedback.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_registry.h"
#include "params/mapping/param_mapinfo.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"

#include <string>
#include <vector>

namespace param_map_feedback_tests {
namespace {

t_midiportinfo s_ports[3];
std::vector<std::string> s_sent;

t_midiportinfo *standin_indextoport(long index, long direction)
{
    return direction == 0 && index >= 0 && index < 3 ? &s_ports[index] : nullptr;
}
long standin_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    char line[64];
    snprintf(line, sizeof line, "%s %ld: %02lx %ld %ld", port->p_name->s_name, count, b1, b2, b3);
    s_sent.push_back(line);
    return 0;
}

struct Ports {
    Ports()
    {
        s_sent.clear();
        const char *names[3] = {"A", "B", "C"};
        const short offsets[3] = {0, 16, 0};
        const char flags[3] = {1, 1, 0};
        for (int i = 0; i < 3; ++i) {
            s_ports[i] = t_midiportinfo{};
            s_ports[i].p_name = gensym(names[i]);
            s_ports[i].p_chanoffset = offsets[i];
            s_ports[i].p_enabled = 1;
            s_ports[i].p_mappingenable = flags[i];
        }
        g_midiport_seams.indextoport = standin_indextoport;
        g_midiport_seams.sendbytes = standin_sendbytes;
    }
    ~Ports() { g_midiport_seams = g_midiport_seams_defaults; }
};

double now()
{
    double t = 0;
    scheduler_gettime(scheduler_getglobal(), &t);
    return t;
}

void controller(unsigned char number, unsigned char value, t_atom_long channel)
{
    t_midi_eventnotification n = {3, number, value, channel, gensym("a-port"), 1};
    parameter_map_registry_midi(&n);
}

std::string joined()
{
    std::string s;
    for (const std::string &l : s_sent)
        s += (s.empty() ? "" : "; ") + l;
    return s;
}

void map(t_jpatcher *p, const char *src, const char *dst, double zod)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym("midi");
    m.srcname = gensym(src);
    m.dstname = gensym(dst);
    m.zod = zod;
    m.flags = 2;
    t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(parameter_map_docreate_direct(p, d), 0);
    object_free(d);
}

/* The owner changes its own value, as a box does under the mouse, and says so. */
void moved_by_hand(t_jpatcher *p, const char *name, double value)
{
    t_param_api_info info = {};
    ASSERT_EQ(parameter_api_getinfo((object *)p, gensym(name), &info), 0) << name;
    ((HubDial *)info.owner)->value = value;
    object_notify(info.owner, gensym("modified"), nullptr);
}

} // namespace

TEST(MapFeedback, AControllerIsEchoedToFlaggedPorts200MsAfterItsLastMovement)
{
    Ports ports;
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *level = set_dial(hp.p, "level", {"parameter_range 0 100"});
    ASSERT_NE(level, nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "7.ctrl.0.chan.1.port.midi", "level", 100));
    const double base = now();
    controller(7, 127, 0);
    plixtest_poll_at(base + 100);
    controller(7, 64, 0);   // moving again puts the echo off
    plixtest_poll_at(base + 250);
    EXPECT_EQ(joined(), "") << "nothing before 200 ms after the last movement";
    plixtest_poll_at(base + 400);
    // port A (channels 1-16) hears status b0; port B (17-32) does not hold channel 0; port C is not flagged
    EXPECT_EQ(joined(), "A 3: b0 7 64");
    plixtest_poll_at(base + 800);
    EXPECT_EQ(s_sent.size(), 1u) << "one echo";
}

TEST(MapFeedback, FourteenBitPairsAndPortsOfOtherChannels)
{
    Ports ports;
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "wide", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(set_dial(hp.p, "far", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "1.ctrl14.0.chan.1.port.midi", "wide", 100));
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "5.ctrl.17.chan.1.port.midi", "far", 100));
    const double base = now();
    controller(1, 127, 0);
    controller(33, 127, 0);
    controller(5, 127, 17);
    plixtest_poll_at(base + 300);
    // the pair at full scale; channel 17 reaches port B only, as its second channel (status b1)
    EXPECT_EQ(joined(), "A 3: b0 1 127; A 3: b0 33 127; B 3: b1 5 127");
}

TEST(MapFeedback, AFreedPatchersPendingEchoNeverFires)
{
    Ports ports;
    const double base = now();
    {
        HubPatcher hp;
        ASSERT_NE(hp.p, nullptr);
        ASSERT_NE(set_dial(hp.p, "level", {"parameter_range 0 100"}), nullptr);
        ASSERT_NE(gathered_hub(hp.p), nullptr);
        ASSERT_NO_FATAL_FAILURE(map(hp.p, "7.ctrl.0.chan.1.port.midi", "level", 100));
        controller(7, 127, 0);
    }
    plixtest_poll_at(base + 400);
    EXPECT_EQ(joined(), "");
}

TEST(MapFeedback, AValueSetByOtherMeansGoesOutAtOnceAndAMidiMovementStillWaits)
{
    Ports ports;
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "level", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(set_dial(hp.p, "pitch", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(set_dial(hp.p, "loose", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "7.ctrl.0.chan.1.port.midi", "level", 100));
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "bend.0.chan.1.port.midi", "pitch", 100));
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "60.note.0.chan.1.port.midi", "loose", 100));
    const struct {
        const char *name;
        double value;
        const char *sent;   // what port A hears on the next scheduler pass
    } table[] = {
        {"level", 100, "A 3: b0 7 127"},
        {"level", 50, "A 3: b0 7 64"},
        {"pitch", 50, "A 3: e0 0 64"},    // 8192 in two seven-bit halves
        {"loose", 100, "A 3: 90 60 64"},  // a note never heard yet: the template's velocity
    };
    for (const auto &row : table) {
        s_sent.clear();
        ASSERT_NO_FATAL_FAILURE(moved_by_hand(hp.p, row.name, row.value));
        // the next pass after the movement (a clock read before it may lie behind the echo's time on a busy
        // machine, where a movement can take longer than a millisecond)
        plixtest_poll_at(now() + 1);
        EXPECT_EQ(joined(), row.sent) << row.name << " " << row.value;
    }
    // a controller movement is echoed 200 ms after it, not at once, though it set the value too
    s_sent.clear();
    const double base = now();
    controller(7, 32, 0);
    const double after = now();
    plixtest_poll_at(base + 100);
    EXPECT_EQ(joined(), "");
    plixtest_poll_at(after + 300);
    EXPECT_EQ(joined(), "A 3: b0 7 32");
    // a parameter without a MIDI mapping sends nothing
    ASSERT_NE(set_dial(hp.p, "alone", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    s_sent.clear();
    ASSERT_NO_FATAL_FAILURE(moved_by_hand(hp.p, "alone", 10));
    plixtest_poll_at(now() + 300);
    EXPECT_EQ(joined(), "");
}

TEST(MapFeedback, EveryParameterOfOneControllerIsEchoedAndARemappedOneFollowsItsNewSource)
{
    Ports ports;
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    // more parameters on one controller than one event arms at a time
    const int count = 70;
    for (int i = 0; i < count; ++i) {
        const std::string name = "p" + std::to_string(i);
        ASSERT_NE(set_dial(hp.p, name.c_str(), {"parameter_range 0 100"}), nullptr) << name;
    }
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    for (int i = 0; i < count; ++i)
        ASSERT_NO_FATAL_FAILURE(map(hp.p, "7.ctrl.0.chan.1.port.midi", ("p" + std::to_string(i)).c_str(), 100));
    // a scheduler pass runs a bounded number of clocks: the echoes take a few passes
    const auto passes = [](double at) {
        for (int k = 0; k < 4; ++k)
            plixtest_poll_at(at + k);
    };
    double base = now();
    controller(7, 127, 0);
    passes(base + 300);
    ASSERT_EQ(s_sent.size(), (size_t)count);
    for (const std::string &line : s_sent)
        EXPECT_EQ(line, "A 3: b0 7 127");
    // p5 moves to another controller: its echo carries that controller's number, the others' stay on 7
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "9.ctrl.0.chan.1.port.midi", "p5", 100));
    s_sent.clear();
    base = now();
    controller(9, 64, 0);
    passes(base + 300);
    EXPECT_EQ(joined(), "A 3: b0 9 64");
    s_sent.clear();
    base = now();
    controller(7, 0, 0);
    passes(base + 300);
    EXPECT_EQ(s_sent.size(), (size_t)count - 1);
    for (const std::string &line : s_sent)
        EXPECT_EQ(line, "A 3: b0 7 0");
}

namespace {

t_midiportinfo s_other_port;
t_midiportinfo *other_indextoport(long index, long direction)
{
    return direction == 0 && index == 0 ? &s_other_port : nullptr;
}

} // namespace

TEST(MapFeedback, WhetherAnEchoCanReachAPortFollowsThePortsFlagsAndLookUp)
{
    Ports ports;
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "level", {"parameter_range 0 100"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "7.ctrl.0.chan.1.port.midi", "level", 100));
    // the ports' flags as the system MIDI layer changes them, each change told; then the look-up replaced
    const struct {
        const char *step;
        char a, b;          // the flags of ports A and B
        bool other;         // the look-up answers one flagged port of its own
        long reachable;
        const char *sent;   // after a controller movement and 300 ms
    } table[] = {
        {"none flagged", 0, 0, false, 0, ""},
        {"A flagged", 1, 0, false, 1, "A 3: b0 7 127"},
        {"A and B unflagged again", 0, 0, false, 0, ""},
        {"B flagged, whose channels do not hold the controller's", 0, 1, false, 1, ""},
        {"another look-up", 0, 0, true, 1, "D 3: b0 7 127"},
        {"the stand-in look-up again", 1, 0, false, 1, "A 3: b0 7 127"},
    };
    s_other_port = t_midiportinfo{};
    s_other_port.p_name = gensym("D");
    s_other_port.p_enabled = 1;
    s_other_port.p_mappingenable = 1;
    for (const auto &row : table) {
        SCOPED_TRACE(row.step);
        s_ports[0].p_mappingenable = row.a;
        s_ports[1].p_mappingenable = row.b;
        midiports_changed();
        g_midiport_seams.indextoport = row.other ? other_indextoport : standin_indextoport;
        EXPECT_EQ(parameter_map_feedback_reachable(), row.reachable);
        s_sent.clear();
        const double base = now();
        controller(7, 127, 0);
        plixtest_poll_at(base + 300);
        EXPECT_EQ(joined(), row.sent);
        // the port flagged after the movement, told: the echo of the next movement reaches it
        if (!row.reachable && !row.other) {
            s_ports[0].p_mappingenable = 1;
            midiports_changed();
            EXPECT_EQ(parameter_map_feedback_reachable(), 1);
            s_sent.clear();
            const double again = now();
            controller(7, 127, 0);
            plixtest_poll_at(again + 300);
            EXPECT_EQ(joined(), "A 3: b0 7 127");
        }
    }
    // a flag set without a change told is seen once a mapping is stored
    s_ports[0].p_mappingenable = 0;
    s_ports[1].p_mappingenable = 0;
    midiports_changed();
    EXPECT_EQ(parameter_map_feedback_reachable(), 0);
    s_ports[0].p_mappingenable = 1;
    EXPECT_EQ(parameter_map_feedback_reachable(), 0) << "the answer is kept";
    ASSERT_NO_FATAL_FAILURE(map(hp.p, "8.ctrl.0.chan.1.port.midi", "level", 100));
    EXPECT_EQ(parameter_map_feedback_reachable(), 1);
    s_sent.clear();
    const double base = now();
    controller(8, 127, 0);
    plixtest_poll_at(base + 300);
    EXPECT_EQ(joined(), "A 3: b0 8 127");
}

} // namespace param_map_feedback_tests
