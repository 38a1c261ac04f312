// The MIDI port objects on the loopback ports: what an output object sends arrives at an input object of the
// partner port, through the real ring and the scheduler's poll.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/midiseams.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "schedpoll.h"

#include <string>
#include <vector>

namespace {

/* Polls until no packet waits (each poll hands on at most its throttle of packets). */
void midi_flush()
{
    for (int i = 0; i < 100000 && g_sched_midiseams.haspacket(); i++)
        plixtest_poll_at(systimer_gettime());
}

std::string loop_run(const std::string &out, const std::vector<RtInput> &inputs, const std::string &in)
{
    RtPatch P = rt_build({out, in}, {});
    if (P.boxes.size() < 2 || !P.obj(0) || !P.obj(1)) {
        P.free();
        return "<no object>";
    }
    long n = jbox_numoutlets(P.boxes[1]);
    for (long k = 0; k < n; k++) {
        t_jbox *r = rt_box(P.p, "msgrec " + std::to_string(k), 200, 10 + 30.0 * (double)k);
        rt_connect(P.p, P.boxes[1], k, r, 0);
    }
    midi_flush();
    reclog_clear();
    for (const RtInput &i : inputs)
        rt_send_inlet(P.boxes[0], i.inlet, i.message);
    midi_flush();
    std::string log = reclog_joined();
    P.free();
    return log;
}

TEST(MidiPortsSmoke, NoteoutReachesNotein)
{
    msgrec_setup();
    EXPECT_EQ(loop_run("noteout \"to loopback 1\" 2", {{1, "int 100"}, {0, "int 60"}}, "notein \"from loopback 1\""),
              "2:int 2|1:int 100|0:int 60");
}

} // namespace
