// The scheduler service: polls at explicit times (throttle, slop, MIDI packets), the stop, settings, takeover
// and the dumps.
#include "kernel/scheduling_helper.h"

#include <deque>
#include <string>
#include <vector>

#include "kernel/ports/midiseams.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/systimer.h"

namespace {

// Holds one entry per clock run, in run order. SetUp empties it, so its size counts the clocks the
// current test has run.
std::vector<double> g_times;
void note_time(void *)
{
    // Read from inside a running clock, this is the time the poll chose for that clock, either the
    // clock's own or the poll's. That is how the slop test tells the two apart.
    double t = 0;
    clock_getftime(&t);
    g_times.push_back(t);
}

struct FakePacket {
    double stamp;
    std::vector<unsigned char> bytes;
};
std::deque<FakePacket> g_fifo;
sysmidi_port g_port;
long g_rcvcalls = 0;

struct Input {
    long kind; // 1-3 for midiin_sendinput, 0 for stdin_sendinput
    double time;
    std::vector<unsigned char> bytes;
};
std::vector<Input> g_inputs;

// Hands out one packet per call from the front of g_fifo, and -1 once it is empty, which tells the
// poll that no input is left. The call that finds nothing is counted in g_rcvcalls too.
long fake_rcv(sysmidi_packethdr *hdr, sysmidi_packetdata *data)
{
    g_rcvcalls++;
    if (g_fifo.empty())
        return -1;
    FakePacket p = g_fifo.front();
    g_fifo.pop_front();
    hdr->h_port = &g_port;
    hdr->h_count = (long)p.bytes.size();
    hdr->h_time = p.stamp;
    // The bytes go inline when they fit. A packet longer than SYSMIDI_INLINEBYTES gets a block of
    // its own, passed on in d_block, and dst follows whichever place was chosen.
    unsigned char *dst = data->d_bytes;
    if (p.bytes.size() > SYSMIDI_INLINEBYTES)
        dst = data->d_block = reinterpret_cast<unsigned char *>(sysmem_newptr(p.bytes.size()));
    std::copy(p.bytes.begin(), p.bytes.end(), dst);
    return 0;
}

// Takes s_time during the call, because the scheduler carries the packet's time only while that
// packet is handed on. The bytes are copied, so the record does not depend on the caller's buffer.
void fake_midiin(long kind, t_scheduler *s, long *, sysmidi_port *, unsigned char *bytes, long count)
{
    g_inputs.push_back({kind, s->s_time, std::vector<unsigned char>(bytes, bytes + count)});
}

void fake_stdin(t_scheduler *s, long *state, sysmidi_port *, unsigned char *)
{
    // Kind 0 marks a parsed message; its two bytes are the message kind and the channel taken from
    // the parser's state.
    g_inputs.push_back({0, s->s_time, {(unsigned char)state[0], (unsigned char)state[1]}});
}

} // namespace

class SchedServiceTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_times.clear();
        g_inputs.clear();
        g_fifo.clear();
        g_rcvcalls = 0;
        g_port = sysmidi_port();
        // This has to be read before a test calls use_fake_midi, or TearDown would put the fakes
        // back instead of the real functions.
        m_saved = g_sched_midiseams;
    }
    // What the process's start-up filled comes back: the tests after these run with the real MIDI system.
    void TearDown() override
    {
        g_sched_midiseams = m_saved;
        SchedTest::TearDown();
    }
    sched_midiseams m_saved = g_sched_midiseams_defaults;
    static void use_fake_midi()
    {
        g_sched_midiseams.usingdriver = [] { return 1L; };
        g_sched_midiseams.rcvpacket = fake_rcv;
        g_sched_midiseams.midiin_sendinput = fake_midiin;
        g_sched_midiseams.stdin_sendinput = fake_stdin;
    }
};

TEST_F(SchedServiceTest, APollRunsAtMostTheThrottleOfDueClocks)
{
    const double t = fresh_time();
    std::vector<t_clock *> clocks;
    for (int i = 0; i < 41; i++) {
        clocks.push_back(clock_new(nullptr, PLIX_METHOD(note_time)));
        // The due times run from t to t + 0.40, so all 41 clocks are due at t + 1. The throttle of
        // 40 leaves one, which stays set and runs at the second poll although the time has not
        // moved.
        clock_fset(clocks.back(), t + i * 0.01);
    }
    poll_at(t + 1);
    EXPECT_EQ(g_times.size(), 40u);
    poll_at(t + 1);
    EXPECT_EQ(g_times.size(), 41u);
    for (t_clock *c : clocks)
        clock_free(c);
}

TEST_F(SchedServiceTest, SlopDecidesBetweenLogicalAndPollTime)
{
    const double t = fresh_time();
    t_clock *a = clock_new(nullptr, PLIX_METHOD(note_time));
    t_clock *b = clock_new(nullptr, PLIX_METHOD(note_time));
    // With the slop at 25 ms, a clock 10 ms late still sees its own time, t - 10. The second clock
    // is 30 ms late, beyond the slop, so it sees the poll's time, t + 100.
    clock_fset(a, t - 10); // 10 ms late
    poll_at(t);
    clock_fset(b, t + 70); // 30 ms late
    poll_at(t + 100);
    ASSERT_EQ(g_times.size(), 2u);
    EXPECT_EQ(g_times[0], t - 10);
    EXPECT_EQ(g_times[1], t + 100);
    EXPECT_EQ(scheduler_getglobal()->s_time, t + 100);
    clock_free(a);
    clock_free(b);
}

TEST_F(SchedServiceTest, ThrottleAndSlopSettersOnlyReadWithMinusOne)
{
    long old = 0;
    EXPECT_EQ(sched_setpollthrottle(-1, &old), 40);
    EXPECT_EQ(old, 40);
    EXPECT_EQ(sched_setqueuethrottle(-1, &old), 100);
    double slop = 0;
    sched_setslop(&slop, -1.0);
    EXPECT_EQ(slop, 25.0);
    // Each call stores the previous value: this one gives 25 and sets 5, the next gives 5 and sets
    // 25 again. The final 5 therefore proves that the first call took effect, and the default is
    // back for later tests.
    sched_setslop(&slop, 5.0);
    sched_setslop(&slop, 25.0);
    EXPECT_EQ(slop, 5.0);
}

TEST_F(SchedServiceTest, ZeroThrottleRunsNothing)
{
    const double t = fresh_time();
    t_clock *a = clock_new(nullptr, PLIX_METHOD(note_time));
    clock_fset(a, t);
    long old = 0;
    // The old throttle is kept so that it can be restored below. The second poll at the same time
    // then runs the clock, which shows that a zero throttle leaves due clocks waiting and does not
    // drop them.
    sched_setpollthrottle(0, &old);
    poll_at(t);
    EXPECT_TRUE(g_times.empty());
    sched_setpollthrottle(old, nullptr);
    poll_at(t);
    EXPECT_EQ(g_times.size(), 1u);
    clock_free(a);
}

TEST_F(SchedServiceTest, OldPacketsAreStampedWithThePollTime)
{
    use_fake_midi();
    const double t = fresh_time();
    // At 1500 ms old this packet takes the poll's time, while the next, 900 ms old, keeps its own
    // stamp. Each packet gives two inputs, so entries 0 and 2 are the packets and 1 and 3 the
    // parsed messages.
    g_fifo.push_back({t - 1500, {0x90, 60, 100}});
    g_fifo.push_back({t - 900, {0x80, 60, 0}});
    poll_at(t);
    ASSERT_EQ(g_inputs.size(), 4u); // packet and parsed message for each
    EXPECT_EQ(g_inputs[0].kind, 2);
    EXPECT_EQ(g_inputs[0].time, t);
    EXPECT_EQ(g_inputs[2].time, t - 900);
    EXPECT_EQ(g_inputs[1].kind, 0);
    EXPECT_EQ(g_inputs[1].bytes, (std::vector<unsigned char>{1, 0})); // note-on kind, channel 0
    EXPECT_EQ(scheduler_getglobal()->s_time, t) << "the time goes back to the poll's after each packet";
}

TEST_F(SchedServiceTest, EachPassHandsOnOnePacketAndRunsOneClock)
{
    use_fake_midi();
    const double t = fresh_time();
    t_clock *a = clock_new(nullptr, PLIX_METHOD(note_time));
    t_clock *b = clock_new(nullptr, PLIX_METHOD(note_time));
    clock_fset(a, t - 1);
    clock_fset(b, t - 1);
    // One packet more than there are clocks: the first two passes have both a clock and a packet,
    // the third only a packet. The poll must go on while either kind of work remains.
    for (int i = 0; i < 3; i++)
        g_fifo.push_back({t, {0xB0, 7, (unsigned char)i}});
    poll_at(t);
    EXPECT_EQ(g_times.size(), 2u);
    EXPECT_EQ(g_rcvcalls, 4) << "three passes with packets, a fourth finds none and ends the poll";
    clock_free(a);
    clock_free(b);
}

TEST_F(SchedServiceTest, RealTimeBytesAndSystemExclusive)
{
    use_fake_midi();
    // A non-zero offset makes the channel check at the end meaningful: 0xB3 must leave 3 in
    // p_state[1], where adding the offset early would leave 19.
    g_port.p_chanoffset = 16;
    sched_midipacket_scheduler(nullptr, nullptr, 0, nullptr, 5); // no port: nothing
    unsigned char clock[] = {0xF8};
    sched_midipacket_scheduler(&g_port, clock, 1, nullptr, 5);
    ASSERT_EQ(g_inputs.size(), 1u);
    EXPECT_EQ(g_inputs[0].kind, 1);
    g_inputs.clear();
    unsigned char sysex[20] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xF7};
    unsigned char head[3] = {0xF0, 1, 2}, tail[2] = {3, 0xF7};
    sched_midipacket_scheduler(&g_port, sysex, 20, nullptr, 5);
    EXPECT_EQ(g_port.p_insysex, 0) << "the closing byte ends system exclusive";
    ASSERT_EQ(g_inputs.size(), 3u);
    EXPECT_EQ(g_inputs[0].kind, 2);
    EXPECT_EQ(g_inputs[2].kind, 3);
    g_inputs.clear();
    // The same kind of message split over two packets. The second starts with a plain data byte,
    // so only p_insysex, kept on the port between calls, says that it continues system exclusive.
    sched_midipacket_scheduler(&g_port, head, 3, nullptr, 5);
    EXPECT_EQ(g_port.p_insysex, 1);
    sched_midipacket_scheduler(&g_port, tail, 2, nullptr, 5);
    EXPECT_EQ(g_port.p_insysex, 0);
    unsigned char cc[3] = {0xB3, 7, 1};
    sched_midipacket_scheduler(&g_port, cc, 3, nullptr, 5);
    EXPECT_EQ(g_port.p_state[0], 3);
    EXPECT_EQ(g_port.p_state[1], 3) << "the channel within the port: its offset is added as the message is made";
    // p_data points into the caller's buffer, just after the status byte, and is not a copy, so it
    // is good only as long as that buffer.
    EXPECT_EQ(g_port.p_data, cc + 1);
}

TEST_F(SchedServiceTest, StopDropsClocksUntilRestart)
{
    const double t = fresh_time();
    t_clock *a = clock_new(nullptr, PLIX_METHOD(note_time));
    clock_fset(a, t + 10);
    PostCapture cap;
    sched_stop();
    sched_stop(); // collapses into the first
    EXPECT_EQ(clock_isset_nolock(a), 0);
    // Setting a clock while stopped is accepted, but the next poll drops it without running it.
    // Restarting does not bring it back, which is why it is set again after sched_restart.
    clock_fset(a, t + 20);
    poll_at(t + 30);
    EXPECT_EQ(clock_isset_nolock(a), 0);
    EXPECT_TRUE(g_times.empty());
    std::string text = cap.text();
    size_t first = text.find("Choose Resume to restart the scheduler.");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("Choose Resume", first + 1), std::string::npos) << "one alert per stop";
    sched_restart();
    clock_fset(a, t + 40);
    poll_at(t + 40);
    EXPECT_EQ(g_times.size(), 1u);
    clock_free(a);
}

TEST_F(SchedServiceTest, DisabledQueueAsksAgainAndRunsNothing)
{
    int calls = 0;
    // The unary plus turns the lambda into a plain function pointer, the form the other callbacks
    // here have.
    t_qelem *q = qelem_new(&calls, PLIX_METHOD(+[](int *n) { ++*n; }));
    qelem_set(q);
    void *old = sched_disablequeue((void *)1);
    // Cleared after qelem_set, so that the count of 1 below can come only from sched_dequeue
    // asking for another service.
    g_pumpcounts.dequeue = 0;
    sched_dequeue();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_pumpcounts.dequeue.load(), 1);
    EXPECT_EQ(sched_disablequeue(old), (void *)1);
    // The element was not set again: it stayed queued while the queue was disabled and runs now.
    sched_dequeue();
    EXPECT_EQ(calls, 1);
    qelem_free(q);
}

TEST_F(SchedServiceTest, HooksArePublishedOnSymbols)
{
    EXPECT_EQ((void *)gensym("__takeover")->s_thing, (void *)&g_sched_takeover);
    EXPECT_EQ((void *)gensym("sched_start")->s_thing, (void *)systimer_start);
    // Here s_thing holds the number 1 itself, not an address, so it must be cast and never
    // followed.
    EXPECT_EQ((t_ptr_int)gensym("##_initialenable_##")->s_thing, 1);
    EXPECT_EQ(g_sched_takeover.t_samplesperms, 44.1);
    EXPECT_EQ(g_sched_takeover.t_overdrive, &g_plix_preempt);
    EXPECT_EQ(offsetof(t_takeover, t_time), 16u);
    EXPECT_EQ(offsetof(t_takeover, t_overdrive), 72u);
}

TEST_F(SchedServiceTest, TakedumpListsTheGlobalClocks)
{
    const double t = 1.0e9; // never polled: only listed
    t_clock *a = clock_new(nullptr, PLIX_METHOD(note_time));
    clock_fset2(a, t, 2.5);
    PostCapture cap;
    sched_takedump();
    std::string text = cap.text();
    // The first number is the due time with the 2.5 offset added, the second the logical time
    // without it.
    EXPECT_NE(text.find("  1: t 1000000002.50 1000000000.00"), std::string::npos) << text;
    clock_free(a);
}

TEST_F(SchedServiceTest, SuspendAndResumeQueueTheirNotices)
{
    sched_suspend();
    EXPECT_GE(sched_idledequeue(), 0);
    sched_resume();
    sched_dequeue(); // the notices run with no outlet stored and no transport: nothing else happens
    // Before the notices have run, only a non-negative answer is required; after sched_dequeue it
    // must be exactly 1.
    EXPECT_EQ(sched_idledequeue(), 1);
}

TEST_F(SchedServiceTest, IgnoreCancelReturnsThePreviousDialogFlagAndResetsLater)
{
    EXPECT_EQ(sched_ignorecancel(1), 0);
    const double t = fresh_time();
    poll_at(t);
    EXPECT_EQ(sched_ignorecancel(0), 1);
    // Two calls have been made, yet one clock is pending, so a repeated call does not pile up
    // resets. It also makes the head of the list the reset clock, whose due time is polled next.
    EXPECT_EQ(global_clock_count(), 1) << "the reset waits a second";
    t_clock *c = *scheduler_getclkset(scheduler_getglobal());
    poll_at(c->c_due);
    EXPECT_EQ(global_clock_count(), 0);
}
