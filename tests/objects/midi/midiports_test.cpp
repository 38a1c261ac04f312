// The MIDI port objects. Output objects: the bytes each number makes, through a stand-in for the port's
// driver. Input objects: what reaches them through the loopback ports, the real ring and the scheduler's poll.
// And the plumbing they share: channels counted across ports, the port menu, the "name" attribute, following a
// port's letter when the port goes and comes back, a host device's interface, the event notifier, and
// system-exclusive messages of 100,000 bytes.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "devices/midi/sysmidi.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/midiports.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"
#include "schedpoll.h"

#include <string>
#include <vector>

namespace {

/* Polls until no packet waits (each poll hands on at most its throttle of packets). */
void midi_flush()
{
    // The count bounds the loop: if a packet never drains, the test goes on to fail at its own
    // comparison instead of hanging.
    for (int i = 0; i < 100000 && g_sched_midiseams.haspacket(); i++)
        plixtest_poll_at(systimer_gettime());
}

/* The loopback ports with letters and offsets in list order (a at 0, b at 16), put back afterwards. */
class MidiPorts : public ::testing::Test {
protected:
    // The letters and offsets are copied before "autosetup" reassigns them, so TearDown can put
    // back what the process had. The two assertions then pin the layout the case tables count on:
    // letter 2 is b, and offset 16 makes the second port's channels 17 to 32.
    void SetUp() override
    {
        msgrec_setup();
        ASSERT_NE(sysmidi_getinstance(), nullptr);
        // Direction 1 is the input ports and 0 the output ports, the same convention as the second
        // argument of sysmidi_nametoport.
        for (long direction : {1L, 0L}) {
            t_linklist *list = sysmidi_getports(direction);
            for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
                auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
                // The port itself is held by pointer, so a port listed here must still exist at
                // TearDown. Tests that delete ports delete only those they created after this
                // point, which are never in the list.
                kept_.push_back({p, p->p_abbrev, p->p_chanoffset});
            }
        }
        typedmess(sysmidi_getinstance(), gensym("autosetup"), 0, nullptr);
        ASSERT_EQ(sysmidi_nametoport(gensym("from loopback 2"), 1)->p_abbrev, 2);
        ASSERT_EQ(sysmidi_nametoport(gensym("to loopback 2"), 0)->p_chanoffset, 16);
        // Drain first, then clear: a packet left waiting from earlier would otherwise reach the
        // first object of this test and show up in its log.
        midi_flush();
        reclog_clear();
    }
    void TearDown() override
    {
        midi_flush();
        for (const Kept &k : kept_) {
            k.port->p_abbrev = k.abbrev;
            k.port->p_chanoffset = k.offset;
        }
    }
    struct Kept {
        t_midiportinfo *port;
        short abbrev, offset;
    };
    std::vector<Kept> kept_;
};

/* ---- Output objects: the bytes, through a stand-in for sysmidi_sendbytes ---- */

std::vector<std::string> s_sent;

// One entry is made for each call, not for each MIDI message, so the text also shows how the bytes
// were grouped. Only the first `count` bytes are written; a program change therefore reads "192
// 0", with no third number.
long record_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    std::string line = std::string(port->p_name->s_name) + ":";
    const long b[3] = {b1, b2, b3};
    for (long i = 0; i < count && i < 3; i++)
        line += " " + std::to_string(b[i]);
    s_sent.push_back(line);
    return 0;
}

// The "|" keeps the boundary between calls visible. No calls at all give "", which is what the
// disabled midiout case expects.
std::string midiports_joined(const std::vector<std::string> &v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); i++)
        s += (i ? "|" : "") + v[i];
    return s;
}

// One object's creation text, the messages sent to its inlets in order, and the calls expected at
// the driver, in the form record_sendbytes and midiports_joined produce.
struct SendCase {
    const char *text;
    std::vector<RtInput> inputs;
    const char *sent;
};

// Joins the port layout with the case table, so every case starts from letters and offsets set
// anew by SetUp.
class MidiOutputs : public MidiPorts, public ::testing::WithParamInterface<SendCase> {};

// The status byte carries the channel counted from 0 within the port. "noteout 2" gives 144 + 1 =
// 145 on the first port; "noteout 20" gives 20 - 1 - 16 = 3, so 147 on the port at offset 16.
TEST_P(MidiOutputs, SendTheBytesOfEachNumber)
{
    const SendCase &c = GetParam();
    auto saved = g_midiport_seams.sendbytes;
    g_midiport_seams.sendbytes = record_sendbytes;
    s_sent.clear();
    RtPatch P = rt_build({c.text}, {});
    ASSERT_NE(P.obj(0), nullptr) << c.text;
    // The leftmost inlet sends, while the others only store a value for the next send. In "ctlout
    // 7 3", 5 goes out as 178 7 5; then 9 in inlet 1 sends nothing by itself, and the following 6
    // goes out as 178 9 6.
    for (const RtInput &i : c.inputs)
        rt_send_inlet(P.boxes[0], i.inlet, i.message);
    g_midiport_seams.sendbytes = saved;
    EXPECT_EQ(midiports_joined(s_sent), c.sent) << c.text;
    P.free();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Typed, MidiOutputs, ::testing::Values(
    SendCase{"noteout 2", {{1, "int 100"}, {0, "int 60"}, {1, "int 0"}, {0, "int 60"}},
             "to loopback 1: 145 60 100|to loopback 1: 145 60 0"},
    // Both data bytes are clipped to 0..127; floats go toward zero, saturating.
    SendCase{"noteout", {{0, "int 300"}, {0, "int -4"}, {1, "int 200"}, {0, "int 1"}, {1, "int -5"}, {0, "int 1"}},
             "to loopback 1: 144 127 0|to loopback 1: 144 0 0|to loopback 1: 144 1 127|to loopback 1: 144 1 0"},
    SendCase{"noteout", {{0, "float 60.7"}, {0, "float -0.5"}, {0, "float 1.0e300"}, {0, "float -1.0e300"}},
             "to loopback 1: 144 60 0|to loopback 1: 144 0 0|to loopback 1: 144 127 0|to loopback 1: 144 0 0"},
    SendCase{"ctlout", {{0, "int 64"}}, "to loopback 1: 176 1 64"},
    SendCase{"ctlout 7 3", {{0, "int 5"}, {1, "int 9"}, {0, "int 6"}, {2, "int 4"}, {0, "int 1"}},
             "to loopback 1: 178 7 5|to loopback 1: 178 9 6|to loopback 1: 179 9 1"},
    SendCase{"polyout 60 1", {{0, "int 30"}}, "to loopback 1: 160 60 30"},
    SendCase{"pgmout", {{0, "int 1"}, {0, "int 0"}, {0, "float 5.0"}, {0, "int 200"}},
             "to loopback 1: 192 0|to loopback 1: 192 0|to loopback 1: 192 5|to loopback 1: 192 127"},
    SendCase{"pgmout 3", {{0, "int 10"}, {1, "int 4"}, {0, "int 10"}}, "to loopback 1: 194 9|to loopback 1: 195 9"},
    SendCase{"touchout", {{0, "int 50"}, {1, "int 4"}, {0, "int 50"}}, "to loopback 1: 208 50|to loopback 1: 211 50"},
    SendCase{"bendout", {{0, "int 64"}, {1, "int 2"}, {0, "int 127"}}, "to loopback 1: 224 0 64|to loopback 1: 225 0 127"},
    // Channels count across ports: 17 and up are the port at offset 16.
    SendCase{"noteout 20", {{0, "int 60"}}, "to loopback 2: 147 60 0"},
    SendCase{"noteout 17", {{0, "int 60"}, {2, "int 16"}, {0, "int 61"}},
             "to loopback 2: 144 60 0|to loopback 1: 159 61 0"},
    SendCase{"noteout 0", {{0, "int 60"}}, "to loopback 1: 144 60 0"},    // below 2: channel 1
    SendCase{"noteout 40", {{0, "int 60"}}, "to loopback 2: 159 60 0"},   // above the 32 channels: 32
    // A port by name or letter: its channels 1..16 are the object's.
    SendCase{"noteout b 2", {{0, "int 60"}}, "to loopback 2: 145 60 0"},
    SendCase{"noteout \"to loopback 2\" 1", {{0, "int 60"}}, "to loopback 2: 144 60 0"},
    SendCase{"noteout", {{0, "enable 0"}, {0, "int 60"}, {0, "enable 1"}, {0, "int 61"}}, "to loopback 1: 144 61 0"},
    SendCase{"noteout", {{0, "port b"}, {0, "int 60"}, {0, "a"}, {0, "int 61"}, {0, "nosuchport"}, {0, "int 62"}},
             "to loopback 2: 144 60 0|to loopback 1: 144 61 0|to loopback 1: 144 62 0"}
));

// midiout makes a separate call for each byte, so a list of three gives three entries. Of "1 foo
// 2.5 3" the symbol and the float are dropped and 1 and 3 remain.
INSTANTIATE_TEST_SUITE_P(Raw, MidiOutputs, ::testing::Values(
    SendCase{"midiout", {{0, "list 144 60 100"}}, "to loopback 1: 144|to loopback 1: 60|to loopback 1: 100"},
    // Unclipped; only the integers of a list.
    SendCase{"midiout b", {{0, "int 300"}, {0, "list 1 foo 2.5 3"}}, "to loopback 2: 300|to loopback 2: 1|to loopback 2: 3"},
    SendCase{"midiout 0", {{0, "enable 0"}, {0, "int 5"}}, ""}
));
// clang-format on

/* ---- Input objects: bytes sent out of "to loopback 1" arrive at "from loopback 1" (port a) ---- */

struct ReceiveCase {
    const char *text;
    std::vector<long> bytes;   // sent one at a time, as midiout sends them
    const char *log;           // "<outlet>:int <value>" in order
};

// Builds the object with recorders on its outlets, plays the bytes into the loopback and returns
// what was logged.
std::string receive(const char *text, const std::vector<long> &bytes)
{
    // An object that could not be made returns a text no log can equal; an empty string would pass
    // in the cases that expect silence.
    RtRig rig(text);
    if (!rig.P.obj(0))
        return "<no object>";
    t_midiportinfo *out = sysmidi_nametoport(gensym("to loopback 1"), 0);
    // With one byte to a call, the input side has to assemble each message across separate
    // arrivals. The last two arguments are placeholders, since the count is 1.
    for (long b : bytes)
        sysmidi_sendbytes(out, 1, b, 0, 0);
    // The bytes wait in the queue until the scheduler polls, so without this the log would still
    // be empty.
    midi_flush();
    return reclog_joined();
}

class MidiInputs : public MidiPorts, public ::testing::WithParamInterface<ReceiveCase> {};

// Outlets fire from the highest index down to 0, so the leftmost value comes last, when the others
// are already in place. A channel argument also removes the channel outlet: "notein" logs outlets
// 2, 1, 0, but "notein 3" only 1 and 0.
TEST_P(MidiInputs, OutputRightToLeftWhatMatchesTheirPortAndChannel)
{
    const ReceiveCase &c = GetParam();
    // Three numbers to trace: 145 is 144 + 1, logged as channel 2; in 144 60 100 62 0 the pair 62
    // 0 reuses status 144 and gives pitch 62 with velocity 0; program byte 127 comes out as 128,
    // because pgmin counts from 1 as pgmout does.
    EXPECT_EQ(receive(c.text, c.bytes), c.log) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Typed, MidiInputs, ::testing::Values(
    ReceiveCase{"notein", {145, 60, 100}, "2:int 2|1:int 100|0:int 60"},
    ReceiveCase{"notein", {129, 60, 64}, "2:int 2|1:int 0|0:int 60"},            // note-off: velocity 0
    ReceiveCase{"notein", {144, 60, 100, 62, 0}, "2:int 1|1:int 100|0:int 60|2:int 1|1:int 0|0:int 62"},
    ReceiveCase{"notein 3", {146, 60, 100, 145, 61, 100}, "1:int 100|0:int 60"},
    ReceiveCase{"notein a 3", {146, 60, 100}, "1:int 100|0:int 60"},
    ReceiveCase{"notein b", {144, 60, 100}, ""},                                   // another port's object
    ReceiveCase{"ctlin 7 2", {177, 7, 99, 177, 8, 99, 176, 7, 99}, "0:int 99"},
    ReceiveCase{"ctlin 128", {176, 0, 5, 176, 1, 5}, "1:int 1|0:int 5"},           // 128 means controller 0
    ReceiveCase{"ctlin", {178, 10, 20}, "2:int 3|1:int 10|0:int 20"},
    ReceiveCase{"polyin a 5", {164, 60, 30, 165, 60, 30}, "1:int 60|0:int 30"},
    ReceiveCase{"polyin 60", {160, 60, 30, 160, 61, 30}, "1:int 1|0:int 30"},
    ReceiveCase{"pgmin", {192, 0, 193, 127}, "1:int 1|0:int 1|1:int 2|0:int 128"},
    ReceiveCase{"touchin 1", {208, 50, 209, 51}, "0:int 50"},
    ReceiveCase{"bendin", {224, 5, 64, 224, 127, 64}, "1:int 1|0:int 64|1:int 1|0:int 64"},
    ReceiveCase{"notein", {144, 60, 100, 248}, "2:int 1|1:int 100|0:int 60"}    // real-time bytes: rtin only
));

// The three raw objects split the stream. midiin lets no real-time byte such as 248 through, rtin
// passes nothing else, and sysexin stops after 247, so the note that follows does not appear.
INSTANTIATE_TEST_SUITE_P(Raw, MidiInputs, ::testing::Values(
    ReceiveCase{"midiin", {144, 60, 100}, "0:int 144|0:int 60|0:int 100"},
    ReceiveCase{"midiin", {248}, ""},
    ReceiveCase{"midiin 1", {144, 60, 100}, ""},                                   // the port at offset 16
    ReceiveCase{"rtin", {248, 144, 60, 100, 250}, "0:int 248|0:int 250"},
    ReceiveCase{"sysexin", {240, 1, 2, 247, 144, 60, 100}, "0:int 240|0:int 1|0:int 2|0:int 247"}
));
// clang-format on

// A driver's packet that begins with a status byte inside an open system exclusive: sysexin gets the bytes
// after the status, never more than the packet holds (under the sanitizer a read past it is an error).
TEST_F(MidiPorts, APacketInsideASystemExclusiveHandsOnOnlyItsOwnBytes)
{
    RtRig rig("sysexin");
    t_midiportinfo *in = sysmidi_nametoport(gensym("from loopback 1"), 1);
    // There is no 0xF7 at the end, so the exclusive is still open when the next packet comes.
    const unsigned char open[3] = {0xF0, 1, 2};
    std::vector<unsigned char> status(20, 9);   // a block of exactly its length: nothing readable past it
    status[0] = 0x90;
    status.back() = 0xF7;
    // These packets go straight into the input port's queue, as a driver would deliver them,
    // rather than through the loopback's output. That keeps the packet boundaries exactly as
    // written here.
    sysmidi_enqbigpacket(in, open, 3, 1, 0);
    sysmidi_enqbigpacket(in, status.data(), (long)status.size(), 1, 0);
    midi_flush();
    std::string expected = "0:int 240|0:int 1|0:int 2";
    // Starts at 1 because the status byte 0x90 is not handed on. Of the 20 bytes, 19 are expected:
    // eighteen 9s and the closing 247.
    for (size_t i = 1; i < status.size(); i++)
        expected += "|0:int " + std::to_string(status[i]);
    EXPECT_EQ(reclog_joined(), expected);
}

TEST_F(MidiPorts, EnableZeroStopsInputUntilEnableOne)
{
    RtRig rig("notein");
    t_midiportinfo *out = sysmidi_nametoport(gensym("to loopback 1"), 0);
    rt_send(rig.P.obj(0), "enable 0");
    sysmidi_sendbytes(out, 3, 144, 60, 100);
    // The flush has to come before "enable 1". Otherwise the first note would still be waiting
    // when the object is switched on again, and would be logged.
    midi_flush();
    EXPECT_EQ(reclog_joined(), "");
    rt_send(rig.P.obj(0), "enable 1");
    sysmidi_sendbytes(out, 3, 144, 61, 100);
    midi_flush();
    EXPECT_EQ(reclog_joined(), "2:int 1|1:int 100|0:int 61");
}

TEST_F(MidiPorts, NoteoutToNoteinAcrossPortsThroughTheLoopback)
{
    // "noteout 20" sends channel 4 of the port at offset 16; "notein b 4" is that channel of port b.
    RtPatch P = rt_build({"noteout 20", "notein b 4", "notein b 1", "midiin b"}, {});
    // The loop below indexes boxes 1 to 3, so a missing one must stop the test here.
    ASSERT_EQ(P.boxes.size(), 4u);
    // Each outlet gets its own recorder, tagged with box and outlet, so "x1_0" is the leftmost
    // outlet of "notein b 4". The outlet count is asked for because a channel argument changes it.
    for (long box = 1; box <= 3; box++)
        for (long k = 0; k < jbox_numoutlets(P.boxes[(size_t)box]); k++)
            rt_connect(P.p, P.boxes[(size_t)box], k,
                       rt_box(P.p, "msgrec x" + std::to_string(box) + "_" + std::to_string(k), 300, 30.0 * (double)k), 0);
    reclog_clear();
    rt_send_inlet(P.boxes[0], 1, "int 100");
    rt_send_inlet(P.boxes[0], 0, "int 60");
    midi_flush();
    // Channel 20 leaves as 144 + 3 = 147. midiin logs its three raw bytes before notein logs the
    // finished note, and the x2 recorders of "notein b 1" stay silent because the channel is 4.
    EXPECT_EQ(reclog_joined(), "x3_0:int 147|x3_0:int 60|x3_0:int 100|x1_1:int 100|x1_0:int 60");
    P.free();
}

TEST_F(MidiPorts, ASystemExclusiveOf100000BytesPassesWhole)
{
    RtPatch P = rt_build({"midiout a", "sysexin a", "midiin a"}, {});
    ASSERT_EQ(P.boxes.size(), 3u);
    long received[2] = {0, 0};
    long sum[2] = {0, 0};
    std::vector<atom> bytes(100000);
    atom_setlong(&bytes[0], 0xF0);
    // The remainder keeps the filler in 0..127. A value of 128 or more would be read as a status
    // byte and would break up the exclusive.
    for (size_t i = 1; i + 1 < bytes.size(); i++)
        atom_setlong(&bytes[i], (long)(i % 128));
    atom_setlong(&bytes.back(), 0xF7);
    reclog_clear();
    for (long box = 1; box <= 2; box++)
        rt_connect(P.p, P.boxes[(size_t)box], 0, rt_box(P.p, "msgrec " + std::to_string(box), 300, 30), 0);
    // One list of every byte: its count is no 16-bit number.
    object_method_typed(P.obj(0), gensym("list"), (long)bytes.size(), bytes.data(), nullptr);
    midi_flush();
    for (const std::string &line : g_reclog) {
        // The recorders are named "1" and "2", so the first character gives the index: 0 for
        // sysexin, 1 for midiin. Lines from anything else are passed over.
        const long box = line[0] - '1';
        if (box < 0 || box > 1)
            continue;
        received[box]++;
        sum[box] += std::stol(line.substr(line.find("int ") + 4));
    }
    // The count alone would miss altered bytes, so the values are summed as well. The filler adds
    // 6348433 and the two framing bytes 487, 6348920 in all. The sum does not check the order.
    long expected = 0xF0 + 0xF7;
    for (size_t i = 1; i + 1 < bytes.size(); i++)
        expected += (long)(i % 128);
    for (long box : {0L, 1L}) {
        EXPECT_EQ(received[box], 100000) << (box ? "midiin" : "sysexin");
        EXPECT_EQ(sum[box], expected) << (box ? "midiin" : "sysexin");
    }
    // And one packet of 100,000 bytes from a driver, handed on whole.
    reclog_clear();
    std::vector<unsigned char> packet(100000, 5);
    packet.front() = 0xF0;
    packet.back() = 0xF7;
    sysmidi_enqbigpacket(sysmidi_nametoport(gensym("from loopback 1"), 1), packet.data(), (long)packet.size(), 1, 0);
    midi_flush();
    long lines = 0;
    // Only sysexin's lines, tagged "1", are counted here; midiin is still connected and logs under
    // "2".
    for (const std::string &line : g_reclog)
        lines += line[0] == '1' ? 1 : 0;
    EXPECT_EQ(lines, 100000);
    P.free();
}

/* A message to the system MIDI object, and the atoms it takes. */
void midiports_tell(const char *sel, std::vector<atom> av)
{
    // The count is narrowed to short, so this helper is for short argument lists only. The
    // 100,000-byte list above goes through object_method_typed for that reason.
    typedmess(sysmidi_getinstance(), gensym(sel), (short)av.size(), av.data());
}
atom midiports_sym(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
atom midiports_num(long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}

TEST_F(MidiPorts, AnObjectFollowsItsLetterWhenItsPortGoesAndComesBack)
{
    // The loopback driver pairs the names: bytes sent to "to letters" further down arrive at "from
    // letters".
    midiports_tell("createinport", {midiports_sym("from letters"), midiports_sym("loopback")});
    midiports_tell("portabbrev", {midiports_sym("innum"), midiports_sym("from letters"), midiports_num(3)});
    RtRig rig("notein c");
    // Reads the bound port directly. The cast holds only while t_midicommon is what the object's
    // memory begins with.
    auto *x = reinterpret_cast<t_midicommon *>(rig.P.obj(0));
    ASSERT_EQ(x->m_port, sysmidi_nametoport(gensym("from letters"), 1));
    midiports_tell("deleteinport", {midiports_sym("from letters")});
    EXPECT_EQ(x->m_port, nullptr) << "the object let go of the deleted port";
    midiports_tell("createinport", {midiports_sym("from letters"), midiports_sym("loopback")});
    // The same name is not enough to bind again: the object was made with the letter c, so it
    // waits until some port has letter 3.
    EXPECT_EQ(x->m_port, nullptr) << "a new port has no letter yet";
    midiports_tell("portabbrev", {midiports_sym("innum"), midiports_sym("from letters"), midiports_num(3)});
    ASSERT_EQ(x->m_port, sysmidi_nametoport(gensym("from letters"), 1)) << "bound again by its letter";
    sysmidi_sendbytes(sysmidi_nametoport(gensym("to letters"), 0), 3, 144, 60, 100);
    midi_flush();
    EXPECT_EQ(reclog_joined(), "2:int 1|1:int 100|0:int 60");
    // A change of a port's other settings leaves an object bound to it by name where it is.
    RtRig named("notein \"from letters\"");
    auto *y = reinterpret_cast<t_midicommon *>(named.P.obj(0));
    midiports_tell("portoffset", {midiports_sym("innum"), midiports_sym("from letters"), midiports_num(64)});
    EXPECT_EQ(y->m_port, sysmidi_nametoport(gensym("from letters"), 1));
    midiports_tell("deleteinport", {midiports_sym("from letters")});
    EXPECT_EQ(y->m_port, nullptr);
}

// Data bytes make a message only after a status byte (running status), and the channel they take counts from
// the port's offset when they come: a new port's first bytes without a status make nothing, and an offset
// changed between the status and its running data applies to the data.
TEST_F(MidiPorts, RunningStatusNeedsAStatusFirstAndTakesThePortsOffsetOfNow)
{
    // A port created here has no status byte remembered from earlier traffic, which the loopback
    // ports might have.
    midiports_tell("createinport", {midiports_sym("from running"), midiports_sym("loopback")});
    t_midiportinfo *in = sysmidi_nametoport(gensym("from running"), 1);
    ASSERT_NE(in, nullptr);
    midiports_tell("portoffset", {midiports_sym("innum"), midiports_sym("from running"), midiports_num(16)});
    ASSERT_EQ(in->p_chanoffset, 16);
    RtRig rig("notein");   // every port: the channel outlet counts across ports
    // 0x90 is the first channel of its port, so with offset 16 notein reports 1 + 16 = 17. The
    // last array has no status byte and depends on the one before it.
    const unsigned char data_only[2] = {60, 100}, note_on[3] = {0x90, 61, 100}, running[2] = {62, 90};
    sysmidi_enqbigpacket(in, data_only, 2, 1, 0);
    midi_flush();
    EXPECT_EQ(reclog_joined(), "") << "no status byte has come on this port yet";
    sysmidi_enqbigpacket(in, note_on, 3, 1, 0);
    midi_flush();
    EXPECT_EQ(reclog_joined(), "2:int 17|1:int 100|0:int 61");
    reclog_clear();
    midiports_tell("portoffset", {midiports_sym("innum"), midiports_sym("from running"), midiports_num(32)});
    sysmidi_enqbigpacket(in, running, 2, 1, 0);
    midi_flush();
    // 33 is 1 + 32: the channel comes from the 0x90 that arrived under offset 16, the offset from
    // the port as it is now.
    EXPECT_EQ(reclog_joined(), "2:int 33|1:int 90|0:int 62");
    // The port list is shared by the whole process, and the menu test expects exactly the two
    // loopback inputs.
    midiports_tell("deleteinport", {midiports_sym("from running")});
}

// Asks the object for its port menu and copies the names out. The object fills in the count and an
// array that the caller must release.
std::vector<std::string> menu_of(object *o)
{
    long count = 0;
    symbol **items = nullptr;
    object_method(o, gensym("objectspecific_enumerate"), &count, &items);
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(items[i]->s_name);
    // Only the array is freed. The symbols in it are interned and belong to the symbol table.
    if (items)
        sysmem_freeptr(items);
    return out;
}

TEST_F(MidiPorts, ThePortMenuListsThePortsAndBindsTheChosenOne)
{
    RtRig typed("notein a"), raw("midiin");
    // The "!" marks the current choice. The index passed to itemchosen counts from 0 and includes
    // the "-" lines, so 4 is "from loopback 2" here; the raw object has no entry for all devices,
    // so there the same port is 2.
    EXPECT_EQ(menu_of(typed.P.obj(0)), (std::vector<std::string>{"-", "All Devices by Channel", "-",
                                                                 "!from loopback 1", "from loopback 2"}));
    object_method(typed.P.obj(0), gensym("objectspecific_itemchosen"), 4);
    EXPECT_EQ(menu_of(typed.P.obj(0))[4], "!from loopback 2");
    object_method(typed.P.obj(0), gensym("objectspecific_itemchosen"), 1);
    EXPECT_EQ(menu_of(typed.P.obj(0))[1], "!All Devices by Channel");
    EXPECT_EQ(menu_of(raw.P.obj(0)), (std::vector<std::string>{"-", "!from loopback 1", "from loopback 2"}));
    object_method(raw.P.obj(0), gensym("objectspecific_itemchosen"), 2);
    EXPECT_EQ(menu_of(raw.P.obj(0)), (std::vector<std::string>{"-", "from loopback 1", "!from loopback 2"}));
}

TEST_F(MidiPorts, TheNameAttributeBindsTheFirstPortHoldingTheText)
{
    RtRig rig("ctlout");
    object *o = rig.P.obj(0);
    EXPECT_EQ(object_attr_getsym(o, gensym("name")), gensym("to loopback 1")) << "bound by its channel";
    // The match is on part of the name: "back 2" occurs in "to loopback 2" and not in "to loopback
    // 1".
    object_attr_setsym(o, gensym("name"), gensym("back 2"));
    EXPECT_EQ(object_attr_getsym(o, gensym("name")), gensym("to loopback 2"));
    object_attr_setsym(o, gensym("name"), gensym("nothing like it"));
    EXPECT_EQ(object_attr_getsym(o, gensym("name")), gensym("to loopback 2")) << "no match changes nothing";
    // The same text can fit an output port too; an input object searches only the inputs, so it
    // gets "from loopback 2".
    RtRig none("sysexin @name \"loopback 2\"");
    EXPECT_EQ(object_attr_getsym(none.P.obj(0), gensym("name")), gensym("from loopback 2"));
}

TEST_F(MidiPorts, ABadNumberArgumentMakesNoObject)
{
    // The capture has to exist before the object is made, because the error is posted during
    // creation.
    PostCapture cap;
    RtRig rig("notein 1.5");
    EXPECT_EQ(rig.P.obj(0), nullptr);
    EXPECT_NE(cap.text().find("error: notein: bad argument"), std::string::npos);
}

/* ---- The host device's interface: the port comes from it ---- */

struct t_fakeplug {
    object ob;
    void *obex;
    t_atom_long context;
    long announced, asked;
    t_midiportinfo *port;
};

void *fakeplug_announce(t_fakeplug *x)
{
    x->announced++;
    return nullptr;
}

void *fakeplug_port(t_fakeplug *x)
{
    x->asked++;
    return x->port;
}

TEST_F(MidiPorts, InsideAHostDeviceThePortComesFromItsInterface)
{
    // The static initialiser registers the class once per process, even if the test is repeated.
    static plixclass *c = [] {
        plixclass *k = class_new("fakeplugiface", nullptr, nullptr, (long)sizeof(t_fakeplug), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(fakeplug_announce), "announcemidiin", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(fakeplug_announce), "announcemidiout", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(fakeplug_port), "midiinport", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(fakeplug_port), "midioutport", A_CANT, 0);
        // Exposes the context field as an attribute read by offset, so the value 1 set below is
        // what a reader of "plugcontext" gets.
        object *a = attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                    (long)offsetof(t_fakeplug, context));
        class_addattr(k, a);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *plug = static_cast<t_fakeplug *>(object_alloc(c));
    plug->context = 1;
    // Deliberately not the port the box names: "a" would be "to loopback 1", so the output shows
    // which of the two won.
    plug->port = sysmidi_nametoport(gensym("to loopback 2"), 0);
    RtPatch P = rt_build({}, {});
    // The interface must be in the patcher before the box is made, because the box announces
    // itself during creation.
    object_obex_store(P.p, gensym("##pluginterface##"), &plug->ob);
    t_jbox *b = rt_box(P.p, "noteout a 1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(plug->announced, 1);
    auto saved = g_midiport_seams.sendbytes;
    g_midiport_seams.sendbytes = record_sendbytes;
    s_sent.clear();
    rt_send_inlet(b, 0, "port a");   // ignored inside a device
    rt_send_inlet(b, 0, "int 60");
    g_midiport_seams.sendbytes = saved;
    EXPECT_EQ(midiports_joined(s_sent), "to loopback 2: 144 60 0") << "the device's port, not the one named";
    // Only a lower bound: how many times the box asks for its port is not part of what is tested.
    EXPECT_GE(plug->asked, 1);
    // The patcher's table would free what it holds: the interface leaves it first, and is freed here.
    hashtab_chuckkey(object_obex_get(P.p), gensym("##pluginterface##"));
    P.free();
    // Freed after the patcher, so the interface outlives the box that was using it.
    object_free(plug);
}

/* ---- The event notifier hears of input on a port that asks for it ---- */

std::vector<std::string> s_events;

struct t_evclient {
    object ob;
    void *obex;
};

// Records an event as kind, two data bytes, channel, port name and letter. Other notifications,
// and any without data, are passed over.
void evclient_notify(t_evclient *, symbol *, symbol *msg, void *, void *data)
{
    if (msg != gensym("midi") || !data)
        return;
    auto *r = static_cast<t_midieventrecord *>(data);
    s_events.push_back(std::to_string(r->r_kind) + " " + std::to_string(r->r_data1) + " " +
                       std::to_string(r->r_data2) + " " + std::to_string(r->r_channel) + " " +
                       r->r_portname->s_name + " " + std::to_string(r->r_portabbrev));
}

TEST_F(MidiPorts, AnInputPortThatAsksForItIsToldToTheEventNotifier)
{
    static plixclass *c = [] {
        plixclass *k = class_new("evclient", nullptr, nullptr, (long)sizeof(t_evclient), nullptr, 0);
        // Tells the class where the obex pointer lies, so the struct's obex field and this offset
        // must stay together.
        class_obexoffset_set(k, (long)offsetof(t_evclient, obex));
        class_addmethod(k, PLIX_METHOD(evclient_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    object *notifier = ksym_pound_eventnotifier->s_thing;
    ASSERT_NE(notifier, nullptr);
    auto *client = static_cast<t_evclient *>(object_alloc(c));
    object_attach_byptr_register(client, notifier, gensym("nobox"));
    t_midiportinfo *in = sysmidi_nametoport(gensym("from loopback 2"), 1);
    t_midiportinfo *out = sysmidi_nametoport(gensym("to loopback 2"), 0);
    s_events.clear();
    sysmidi_sendbytes(out, 3, 0x91, 60, 100);   // not asked for yet
    // Drained before the flag is set; a message still in the queue would be polled with the flag
    // on and be reported.
    midi_flush();
    in->p_data2 |= SYSMIDI_PORTFLAG_NOTIFYEVENTS;
    sysmidi_sendbytes(out, 3, 0x91, 60, 100);
    sysmidi_sendbytes(out, 2, 0xC1, 5, 0);      // program changes are not told
    sysmidi_sendbytes(out, 3, 0xB2, 7, 99);
    midi_flush();
    // The port outlives this test, so the flag is taken off again. Widening before the complement
    // leaves the higher bits of the field as they were.
    in->p_data2 &= ~(t_atom_long)SYSMIDI_PORTFLAG_NOTIFYEVENTS;
    // The record's channel counts from 0 and includes the offset: 0x91 gives 1 + 16 = 17, where
    // notein would say 18. The final 2 is the letter b.
    EXPECT_EQ(s_events, (std::vector<std::string>{"1 60 100 17 from loopback 2 2", "3 7 99 18 from loopback 2 2"}));
    // Detach before freeing, so the notifier keeps no pointer to a client that is gone.
    object_detach_byptr(client, notifier);
    object_free(client);
}

/* ---- Assistance ---- */

class MidiAssist : public MidiPorts, public ::testing::WithParamInterface<RtAssistCase> {};

// The arguments alter the outlets, and the texts must follow: outlet 1 of "polyin" is the key
// number, but "polyin 60" has its key fixed and outlet 1 is then the channel.
TEST_P(MidiAssist, Texts)
{
    const RtAssistCase &c = GetParam();
    RtPatch P = rt_build({c.text}, {});
    ASSERT_NE(P.obj(0), nullptr) << c.text;
    char cold = 0;
    EXPECT_EQ(rt_assist(P.boxes[0], c.kind, c.index, &cold), c.label) << c.text;
    // Kind 1 is an inlet and 2 an outlet. Only the output objects have "out" in their text, and
    // only they have further inlets that can be cold.
    if (c.kind == 1 && std::string(c.text).find("out") != std::string::npos) {
        EXPECT_EQ(cold, c.index > 0 ? 1 : 0) << c.text << ": every inlet but the leftmost is cold";
    }
    P.free();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Boxes, MidiAssist, ::testing::Values(
    RtAssistCase{"notein", 1, 0, " port Message Sets MIDI Input Port/Device"},
    RtAssistCase{"notein", 2, 0, " Pitch"}, RtAssistCase{"notein", 2, 1, " Velocity"},
    RtAssistCase{"notein", 2, 2, " MIDI Channel"},
    RtAssistCase{"polyin", 2, 1, " Key Number"}, RtAssistCase{"polyin 60", 2, 1, " MIDI Channel"},
    RtAssistCase{"ctlin", 2, 0, " Controller Value"}, RtAssistCase{"ctlin 7", 2, 1, " MIDI Channel"},
    RtAssistCase{"pgmin", 2, 0, " Program Change"}, RtAssistCase{"touchin", 2, 0, " After Touch"},
    RtAssistCase{"bendin", 2, 0, " Pitch Bend Amount"}, RtAssistCase{"midiin", 2, 0, " Raw MIDI Messages"},
    RtAssistCase{"sysexin", 2, 0, " System-Exclusive Messages"}, RtAssistCase{"rtin", 2, 0, " Incoming MIDI Clock Messages"},
    RtAssistCase{"rtin", 1, 0, " port Message Sets MIDI Input Port/Device"},
    RtAssistCase{"noteout", 1, 0, " Pitch"}, RtAssistCase{"noteout", 1, 1, " Velocity (0 for Note-off)"},
    RtAssistCase{"noteout", 1, 2, " MIDI Channel"}, RtAssistCase{"ctlout", 1, 1, " Controller Number"},
    RtAssistCase{"polyout", 1, 0, " Key Pressure"}, RtAssistCase{"pgmout", 1, 1, " MIDI Channel"},
    RtAssistCase{"touchout", 1, 0, " After Touch"}, RtAssistCase{"bendout", 1, 0, " Pitch Bend Amount"},
    RtAssistCase{"midiout", 1, 0, " Raw MIDI Messages"}
));
// clang-format on

} // namespace
