// The sequencer "seq" on a scheduler of its own in logical time: recording (running status, sysex, active
// sensing, append), playback at any speed and by ticks, the done bang, MIDI files and text sequences written to
// and read from a temporary folder byte for byte, multi-track files, printing, and the refusals.
#include <gtest/gtest.h>

#include "../../../postcapture.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/seq/seq.h"
#include "objects/midi/seq/seq_private.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The cases live in a namespace of their own: the recording class and log share names with the folder's helpers.
namespace seq_test {
namespace {

using Bytes = std::vector<uint8_t>;

t_scheduler *g_sched = nullptr;
std::vector<std::string> g_log;

struct t_seqrec {
    object r_ob;
    long r_tag;
};
plixclass *s_rec_class = nullptr;

double sched_now()
{
    double t = 0;
    scheduler_gettime(g_sched, &t);
    return t;
}

void rec_int(t_seqrec *x, t_atom_long n)
{
    char line[96];
    std::snprintf(line, sizeof line, "%g:%s%lld", sched_now(), x->r_tag ? "done " : "", (long long)n);
    g_log.push_back(line);
}

void rec_bang(t_seqrec *x)
{
    char line[64];
    std::snprintf(line, sizeof line, "%g:%s", sched_now(), x->r_tag ? "done" : "bang");
    g_log.push_back(line);
}

void *rec_new(symbol *, long ac, atom *av)
{
    auto *x = (t_seqrec *)object_alloc(s_rec_class);
    if (x)
        x->r_tag = ac > 0 ? (long)atom_getlong(av) : 0;
    return x;
}

/* The log joined with "|", then cleared. */
std::string seq_take()
{
    std::string r;
    for (const std::string &s : g_log)
        r += (r.empty() ? "" : "|") + s;
    g_log.clear();
    return r;
}

std::vector<atom> words(const std::string &text)
{
    std::vector<atom> av;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        atom a;
        char *end = nullptr;
        const long long n = std::strtoll(w.c_str(), &end, 10);
        if (*end == 0 && !w.empty())
            atom_setlong(&a, n);
        else if (w.find('.') != std::string::npos && (std::strtod(w.c_str(), &end), *end == 0))
            atom_setfloat(&a, std::strtod(w.c_str(), nullptr));
        else
            atom_setsym(&a, gensym(w.c_str()));
        av.push_back(a);
    }
    return av;
}

/* "sel args..." or a bare number to the object. */
void seq_send(object *o, const std::string &text)
{
    std::vector<atom> av = words(text);
    ASSERT_FALSE(av.empty());
    if (av[0].a_type == A_SYM)
        typedmess(o, av[0].a_w.w_sym, (short)(av.size() - 1), av.data() + 1);
    else
        typedmess(o, av[0].a_type == A_LONG ? csym_int : csym_float, 1, av.data());
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes read_bytes(const std::string &path)
{
    const std::string s = read_file(path);
    return Bytes(s.begin(), s.end());
}

void write_file(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class SeqTest : public ::testing::Test {
protected:
    std::string dir;
    std::vector<object *> made;

    void SetUp() override
    {
        if (!s_rec_class) {
            plixclass *c = class_new("seqtest_rec", PLIX_METHOD(rec_new), nullptr, (long)sizeof(t_seqrec), nullptr,
                                     A_GIMME, 0);
            ASSERT_NE(c, nullptr);
            class_addmethod(c, PLIX_METHOD(rec_int), "int", A_LONG, 0);
            class_addmethod(c, PLIX_METHOD(rec_bang), "bang", 0);
            class_register(csym_nobox, c);
            s_rec_class = c;
        }
        g_sched = scheduler_new();
        ASSERT_NE(g_sched, nullptr);
        scheduler_chaintoglobal(g_sched, 0);
        scheduler_is_run_by_pluginterface(g_sched);
        scheduler_settime(g_sched, 1000);
        char tmpl[] = "/tmp/plix_seq_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        g_log.clear();
    }
    void TearDown() override
    {
        for (object *o : made)
            object_free(o);
        made.clear();
        if (g_sched)
            object_free(g_sched);
        g_sched = nullptr;
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    /* A box object of the class on the test's scheduler, its outlets to recorders (the last one tagged done). */
    object *make(const char *cls, const std::string &args = "")
    {
        std::vector<atom> av = words(args);
        object *o = (object *)object_new_typed(csym_box, gensym(cls), (long)av.size(), av.data());
        if (!o)
            return nullptr;
        made.push_back(o);
        auto *x = (t_midiseq *)o;
        object_obex_store(o, gensym("#S"), (object *)g_sched);
        clock_free(x->s_clock);
        x->s_clock = clock_new_withscheduler(o, PLIX_METHOD(seq_private::midiseq_clk), g_sched);
        for (long k = 0; k < 2; k++) {
            atom tag;
            atom_setlong(&tag, k == 1 && std::string(cls) == "seq" ? 1 : 0);
            object *r = (object *)object_new_typed(csym_nobox, gensym("seqtest_rec"), 1, &tag);
            made.push_back(r);
            EXPECT_EQ(outlet_add((t_outlet *)outlet_nth(o, k), r), 0);
        }
        return o;
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    /* Sends bytes at the given time ("time: b b b"). */
    void at(object *o, double time, const std::string &bytes)
    {
        scheduler_settime(g_sched, time);
        for (const atom &a : words(bytes))
            typedmess(o, csym_int, 1, const_cast<atom *>(&a));
    }
    void run_until(double t) { scheduler_run(g_sched, t); }
};

const Bytes k_recorded_file = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0,
    'M', 'T', 'r', 'k', 0, 0, 0, 28,
    0, 0x90, 60, 100,               // 0 ms
    0x83, 0x60, 0x80, 60, 0,        // 250 ms: 480 ticks
    0x83, 0x60, 0x90, 62, 90,       // 500 ms
    0, 64, 80,                      // running status kept on writing
    0x81, 0x40, 0xF0, 3, 1, 2, 0xF7,// 600 ms: 192 ticks
    0, 0xFF, 0x2F, 0};

TEST_F(SeqTest, RecordsWritesReadsBackAndPlaysAtEverySpeed)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "144 60 100");
    at(o, 1250, "128 60 0 254");    // active sensing is not recorded
    at(o, 1500, "144 62 90 64 80"); // running status: the second note needs no status byte
    at(o, 1600, "240 1 2 247");
    seq_send(o, "stop");
    seq_send(o, "write " + path("rec.mid"));
    EXPECT_EQ(read_bytes(path("rec.mid")), k_recorded_file);

    object *back = make("seq");
    ASSERT_NE(back, nullptr);
    seq_send(back, "read " + path("rec.mid"));
    struct Speed {
        const char *start;
        const char *expect;
    };
    const Speed speeds[] = {
        {"start", "5000:144|5000:60|5000:100|5250:128|5250:60|5250:0|5500:144|5500:62|5500:90|5500:144|5500:64|"
                  "5500:80|5600:240|5600:1|5600:2|5600:247|5600:done"},
        {"start 2048", "5000:144|5000:60|5000:100|5125:128|5125:60|5125:0|5250:144|5250:62|5250:90|5250:144|"
                       "5250:64|5250:80|5300:240|5300:1|5300:2|5300:247|5300:done"},
        {"start 512", "5000:144|5000:60|5000:100|5500:128|5500:60|5500:0|6000:144|6000:62|6000:90|6000:144|"
                      "6000:64|6000:80|6200:240|6200:1|6200:2|6200:247|6200:done"},
    };
    for (const Speed &sp : speeds) {
        scheduler_settime(g_sched, 5000);
        seq_send(back, sp.start);
        run_until(7000);
        EXPECT_EQ(seq_take(), sp.expect) << sp.start;
    }
}

TEST_F(SeqTest, TheFirstEventSoundsAfterItsTimeTimesTheSpeedFactor)
{
    write_file(path("late.txt"), "300 144 60 100;\n400 128 60 0;\n");
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "read " + path("late.txt"));
    seq_send(o, "start 2048");
    run_until(1149);
    EXPECT_EQ(seq_take(), "");
    run_until(2000);
    EXPECT_EQ(seq_take(), "1150:144|1150:60|1150:100|1200:128|1200:60|1200:0|1200:done");
}

TEST_F(SeqTest, TextSequenceReadPlaysAndWritesBackTheSameLines)
{
    const std::string text = "0 144 60 100;\n500 128 60 0;\n";
    write_file(path("note.txt"), text);
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    {
        PostCapture cap;
        seq_send(o, "read " + path("note.txt"));
        EXPECT_NE(cap.text().find("reading note.txt"), std::string::npos);
    }
    seq_send(o, "bang");
    run_until(3000);
    EXPECT_EQ(seq_take(), "1000:144|1000:60|1000:100|1500:128|1500:60|1500:0|1500:done");
    seq_send(o, "write " + path("back.txt"));
    EXPECT_EQ(read_file(path("back.txt")), text);
}

TEST_F(SeqTest, TickDrivenPlaybackSpreadsEventsAtTheTickRate)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "144 60 100");
    at(o, 1041.6666, "128 60 0");
    seq_send(o, "stop");
    seq_send(o, "start -1");
    for (double t = 2000; t <= 2040; t += 10) {
        scheduler_settime(g_sched, t);
        seq_send(o, "tick");
        run_until(t + 9);
    }
    // 41.67 ms of sequence time are two ticks of 20.83 ms: the second event two ticks after the first.
    EXPECT_EQ(seq_take(), "2000:144|2000:60|2000:100|2020:128|2020:60|2020:0|2020:done");
}

TEST_F(SeqTest, AppendContinuesFromTheLastRecordedTime)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "192 1");
    at(o, 3000, "192 2");
    scheduler_settime(g_sched, 4000);
    seq_send(o, "append");
    at(o, 4100, "192 3");
    seq_send(o, "stop");
    seq_send(o, "write " + path("append.txt"));
    EXPECT_EQ(read_file(path("append.txt")), "0 192 1;\n2000 192 2;\n2100 192 3;\n");
}

TEST_F(SeqTest, MetaEventsOfAFileAreNeverPlayed)
{
    const Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 21,
                        0, 0xFF, 0x03, 1, 'x', 0, 0xC0, 7, 0x87, 0x40, 0xFF, 0x01, 1, 'y', 0, 0xC0, 8, 0,
                        0xFF, 0x2F, 0};
    write_file(path("meta.mid"), std::string(file.begin(), file.end()));
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "read " + path("meta.mid"));
    seq_send(o, "start");
    run_until(3000);
    EXPECT_EQ(seq_take(), "1000:192|1000:7|1500:192|1500:8|1500:done");
}

// A two-track file at 960 ticks a quarter: a tempo (120 beats a minute) and a name in the first track, notes on
// channels 1 and 2 in the second.
const Bytes k_two_tracks = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xC0,
    'M', 'T', 'r', 'k', 0, 0, 0, 16, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x03, 1, 'a', 0, 0xFF, 0x2F, 0,
    'M', 'T', 'r', 'k', 0, 0, 0, 13, 0, 0x90, 60, 100, 0x87, 0x40, 0x91, 64, 100, 0, 0xFF, 0x2F, 0};

TEST_F(SeqTest, MultiTrackWriteKeepsTheTracksOfTheFileReadAndSingleTrackMergesThem)
{
    write_file(path("two.mid"), std::string(k_two_tracks.begin(), k_two_tracks.end()));
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "read " + path("two.mid"));
    seq_send(o, "write " + path("multi.mid") + " 1");
    EXPECT_EQ(read_bytes(path("multi.mid")), k_two_tracks);
    // The single-track form is made from the play sequence, which holds no meta events: only the notes.
    seq_send(o, "write " + path("single.mid"));
    const Bytes notes_only = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                              0, 0x90, 60, 100, 0x87, 0x40, 0x91, 64, 100, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(read_bytes(path("single.mid")), notes_only);

    // Appended after the read: a channel the file's tracks hold joins their track, a new one gets its own.
    scheduler_settime(g_sched, 2000);
    seq_send(o, "append");
    at(o, 2000, "144 72 1 146 70 1");
    seq_send(o, "stop");
    seq_send(o, "write " + path("appended.mid") + " 1");
    const Bytes appended = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x03, 0xC0,
        'M', 'T', 'r', 'k', 0, 0, 0, 16, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x03, 1, 'a', 0, 0xFF, 0x2F, 0,
        'M', 'T', 'r', 'k', 0, 0, 0, 17, 0, 0x90, 60, 100, 0x87, 0x40, 0x91, 64, 100, 0, 0x90, 72, 1,
        0, 0xFF, 0x2F, 0,
        'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x87, 0x40, 0x92, 70, 1, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(read_bytes(path("appended.mid")), appended);

    // With nothing kept (a cleared sequence), the multi-track form holds what was recorded, a track a channel.
    scheduler_settime(g_sched, 3000);
    seq_send(o, "record");
    at(o, 3000, "146 70 1");
    at(o, 3500, "144 60 1");
    seq_send(o, "stop");
    seq_send(o, "write " + path("rec2.mid") + " 1");
    const Bytes recorded = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xC0,
                            'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x87, 0x40, 0x90, 60, 1, 0, 0xFF, 0x2F, 0,
                            'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0x92, 70, 1, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(read_bytes(path("rec2.mid")), recorded);
}

TEST_F(SeqTest, WriteNamesAndRefusals)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "192 1");
    seq_send(o, "stop");
    seq_send(o, "write " + path("song.MID"));
    EXPECT_TRUE(exists(path("song.MID.mid")));
    EXPECT_FALSE(exists(path("song.MID")));
    seq_send(o, "write " + path("song.mid"));
    EXPECT_TRUE(exists(path("song.mid")));
    EXPECT_FALSE(exists(path("song.mid.mid")));

    // A write that cannot be made says so.
    {
        PostCapture cap;
        seq_send(o, "write " + path("nofolder/x.mid"));
        EXPECT_NE(cap.text().find("x.mid: can't create"), std::string::npos);
    }
    {
        PostCapture cap;
        seq_send(o, "write " + std::string(600, 'a') + ".mid");
        EXPECT_NE(cap.text().find("longer than 511"), std::string::npos);
    }
    {
        PostCapture cap;
        seq_send(o, "read " + path("missing.mid"));
        EXPECT_NE(cap.text().find("could not locate"), std::string::npos);
    }
    {
        write_file(path("broken.mid"), "MThd");
        PostCapture cap;
        seq_send(o, "read " + path("broken.mid"));
        EXPECT_NE(cap.text().find("broken.mid: can't open"), std::string::npos);
    }
    seq_send(o, "write " + path("still.txt"));
    EXPECT_EQ(read_file(path("still.txt")), "0 192 1;\n");   // the failed read changed nothing
}

TEST_F(SeqTest, TextSequenceWithoutItsSemicolonKeepsWhatWasRead)
{
    write_file(path("cut.txt"), "0 192 1;\n10 192 2\n");
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    PostCapture cap;
    seq_send(o, "read " + path("cut.txt"));
    EXPECT_NE(cap.text().find("bad MIDI file (truncated)"), std::string::npos);
    seq_send(o, "write " + path("kept.txt"));
    EXPECT_EQ(read_file(path("kept.txt")), "0 192 1;\n10 192 2;\n");
}

/* The events of the sequence as "time:b b b|...", through the same access playback uses. */
std::string seq_events(object *o)
{
    auto *x = (t_midiseq *)o;
    std::string r;
    const long n = seq_private::midiseq_numevents(x);
    for (long i = 0; i < n; i++) {
        t_midifile_event e;
        if (seq_private::midiseq_getevent(x, i, &e) != 0)
            return r + "|no event " + std::to_string(i);
        r += (r.empty() ? "" : "|") + std::to_string((long)e.time) + ":";
        for (t_atom_long k = 0; k < e.size; k++)
            r += (k ? " " : "") + std::to_string((int)e.bytes[k]);
    }
    return r;
}

TEST_F(SeqTest, TextLinesInAnyOrderOfTimeAreReadInTheOrderInsertingEachGives)
{
    struct Message {
        long time;
        Bytes bytes;
    };
    struct Case {
        const char *text;
        std::vector<Message> messages;   // as the file gives them, running status and sysex completed
    };
    const Case cases[] = {
        {"30 192 3;\n10 192 1;\n20 192 2;\n", {{30, {192, 3}}, {10, {192, 1}}, {20, {192, 2}}}},
        {"10 192 1;\n5 192 2;\n10 192 3;\n5 192 4;\n10 192 5;\n",
         {{10, {192, 1}}, {5, {192, 2}}, {10, {192, 3}}, {5, {192, 4}}, {10, {192, 5}}}},
        {"7 192 1;\n7 192 2;\n7 192 3;\n", {{7, {192, 1}}, {7, {192, 2}}, {7, {192, 3}}}},
        {"0 192 1;\n100 192 2;\n50 192 3;\n100 192 4;\n0 192 5;\n",
         {{0, {192, 1}}, {100, {192, 2}}, {50, {192, 3}}, {100, {192, 4}}, {0, {192, 5}}}},
        // running status carried from one line to the next in the file's order, whatever their times
        {"20 144 60 100;\n10 61 90;\n10 62 80;\n0 128 60 0;\n30 61 0;\n",
         {{20, {144, 60, 100}}, {10, {144, 61, 90}}, {10, {144, 62, 80}}, {0, {128, 60, 0}}, {30, {128, 61, 0}}}},
        // a sysex over two lines takes the time of its last byte
        {"9 192 1;\n5 240 1;\n3 2 247;\n3 192 2;\n", {{9, {192, 1}}, {3, {240, 1, 2, 247}}, {3, {192, 2}}}},
        // a last line cut short keeps what was read, still in order
        {"20 192 1;\n10 192 2;\n20 192 3;\n5 192 4", {{20, {192, 1}}, {10, {192, 2}}, {20, {192, 3}}, {5, {192, 4}}}},
    };
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    int n = 0;
    for (const Case &c : cases) {
        // Each message after every one of the same or an earlier time, one at a time.
        std::vector<Message> inserted;
        for (const Message &m : c.messages) {
            auto at = inserted.begin();
            while (at != inserted.end() && at->time <= m.time)
                ++at;
            inserted.insert(at, m);
        }
        std::string want;
        for (const Message &m : inserted) {
            want += (want.empty() ? "" : "|") + std::to_string(m.time) + ":";
            for (size_t k = 0; k < m.bytes.size(); k++)
                want += (k ? " " : "") + std::to_string((int)m.bytes[k]);
        }
        const std::string name = "order" + std::to_string(n++) + ".txt";
        write_file(path(name.c_str()), c.text);
        seq_send(o, "read " + path(name.c_str()));
        EXPECT_EQ(seq_events(o), want) << c.text;
        // What is written back is in that order too.
        seq_send(o, "write " + path("back.txt"));
        std::string lines;
        for (const Message &m : inserted) {
            lines += std::to_string(m.time);
            for (uint8_t b : m.bytes)
                lines += " " + std::to_string((int)b);
            lines += ";\n";
        }
        EXPECT_EQ(read_file(path("back.txt")), lines) << c.text;
    }
    // An event moved after such a read finds its place among the others.
    write_file(path("late.txt"), "50 192 1;\n10 192 2;\n60 192 3;\n");
    seq_send(o, "read " + path("late.txt"));
    seq_send(o, "delay 55");   // the first event (10) moves to 55
    EXPECT_EQ(seq_events(o), "50:192 1|55:192 2|60:192 3");
}

TEST_F(SeqTest, PrintShowsTheFirstSixteenEvents)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1010, "144");
    at(o, 1011, "60");
    at(o, 1012, "100");   // one note at 12 ms, made when its last byte arrives
    at(o, 1020, "192 5");
    at(o, 1030, "240 1 2 3 247");
    for (int i = 0; i < 14; i++)
        at(o, 1100 + i, "208 1");
    seq_send(o, "stop");
    PostCapture cap;
    seq_send(o, "print");
    const std::string out = cap.text();
    for (const char *line : {"midiseq:", "(12) 144 60 100", "(20) 192 5", "(30) -> sysex start", " -> 1 2 3 247 ",
                             "(100) 208 1", "(112) 208 1", "..."})
        EXPECT_NE(out.find(line), std::string::npos) << "[" << line << "] in\n" << out;
    EXPECT_EQ(out.find("(113) 208 1"), std::string::npos) << out;
}

TEST_F(SeqTest, ByteAssemblyReportsMalformedStreamsAndComesBackInStep)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    std::string debug;
    {
        PostCapture cap;
        at(o, 1000, "60");           // no status yet
        at(o, 1001, "247");          // an end without a start
        at(o, 1002, "144 61 1");
        debug = cap.text();
    }
    EXPECT_NE(debug.find("unknown status byte 0"), std::string::npos) << debug;
    EXPECT_NE(debug.find("end sysex without start"), std::string::npos) << debug;
    seq_send(o, "stop");
    seq_send(o, "write " + path("step.txt"));
    EXPECT_EQ(read_file(path("step.txt")), "1 247;\n2 144 61 1;\n");
}

TEST_F(SeqTest, StopInsideASysexCompletesIt)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "240 1 2");
    {
        PostCapture cap;
        seq_send(o, "stop");
        EXPECT_NE(cap.text().find("incomplete sysex"), std::string::npos);
    }
    seq_send(o, "write " + path("sysex.txt"));
    EXPECT_EQ(read_file(path("sysex.txt")), "0 240 1 2 247;\n");
}

TEST_F(SeqTest, DelaysAndScaling)
{
    write_file(path("two.txt"), "0 192 1;\n100 192 2;\n");
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    struct Step {
        const char *message;
        const char *posted;     // a fragment of what is posted, or ""
        const char *written;    // the sequence afterwards
    };
    const Step steps[] = {
        {"delay 500", "", "100 192 2;\n500 192 1;\n"},
        {"delay -1", "cannot set delay before time 0", "100 192 2;\n500 192 1;\n"},
        {"addeventdelay 50.", "", "150 192 2;\n550 192 1;\n"},
        {"addeventdelay -200.", "first event delayed before time 0", "150 192 2;\n550 192 1;\n"},
        {"hook 2.", "", "300 192 2;\n1100 192 1;\n"},
        {"clear", "", ""},
        {"delay 5", "empty", ""},
        {"addeventdelay 5.", "empty", ""},
    };
    seq_send(o, "read " + path("two.txt"));
    for (const Step &s : steps) {
        PostCapture cap;
        seq_send(o, s.message);
        const std::string posted = cap.text();
        if (*s.posted) {
            EXPECT_NE(posted.find(s.posted), std::string::npos) << s.message << ": " << posted;
        }
        seq_send(o, "write " + path("d.txt"));
        EXPECT_EQ(read_file(path("d.txt")), s.written) << s.message;
    }
}

/* A long recording of every kind of message: notes with and without running status, two-byte messages,
** controllers and bends, sysexes short and long (longer than an event holds in place), sysexes spread over
** two times, and active sensing between and inside messages. Each entry is what is sent at its time and, when
** it completes a message, the message as the sequence must hold it. */
struct Sent {
    double time;     // scheduler ms
    Bytes bytes;     // as sent
    Bytes message;   // the message completed by the last byte, status included; empty when none
};

std::vector<Sent> mixed_stream()
{
    std::vector<Sent> out;
    double t = 1000;
    uint8_t last_status = 0;   // of the last channel message sent, while running status holds
    for (int k = 0; k < 600; k++) {
        if (k % 5 != 4)   // every fifth message shares the time of the one before
            t += 25;
        const uint8_t ch = (uint8_t)(k % 16);
        Bytes msg;
        switch (k % 9) {
        case 0:
        case 1:
            msg = {(uint8_t)(0x90 | (k / 9 % 3)), (uint8_t)(36 + k % 48), (uint8_t)(1 + k % 127)};
            break;
        case 2:
            msg = {(uint8_t)(0x80 | (k / 9 % 3)), (uint8_t)(36 + k % 48), 0};
            break;
        case 3:
            msg = {(uint8_t)(0xC0 | ch), (uint8_t)(k % 128)};
            break;
        case 4:
            msg = {(uint8_t)(0xB0 | ch), 7, (uint8_t)(k % 128)};
            break;
        case 5:
            msg = {(uint8_t)(0xE0 | ch), (uint8_t)(k % 128), (uint8_t)(k * 3 % 128)};
            break;
        case 6:
            msg = {(uint8_t)(0xD0 | ch), (uint8_t)(k % 100)};
            break;
        default: {
            // Sysexes of 2 to 41 bytes; some are cut in two, their end coming 25 ms later.
            msg = {0xF0};
            const int n = (k * 7) % 40;
            for (int i = 0; i < n; i++)
                msg.push_back((uint8_t)((k + i) % 128));
            msg.push_back(0xF7);
            if (k % 4 == 0 && msg.size() > 3) {
                const size_t half = msg.size() / 2;
                out.push_back({t, Bytes(msg.begin(), msg.begin() + (long)half), {}});
                out.back().bytes.push_back(254);   // active sensing inside the sysex
                t += 25;
                out.push_back({t, Bytes(msg.begin() + (long)half, msg.end()), msg});
            } else {
                out.push_back({t, msg, msg});
            }
            last_status = 0;   // a sysex ends running status: the next message sends its status again
            continue;
        }
        }
        Bytes sent = msg;
        if (msg[0] == last_status)
            sent.erase(sent.begin());   // running status
        if (k % 11 == 0)
            sent.insert(sent.begin() + 1, 254);   // active sensing between the bytes of a message
        last_status = msg[0];
        out.push_back({t, sent, msg});
    }
    return out;
}

/* Writes a number as a MIDI file's variable-length quantity. */
void put_varlen(Bytes &out, uint32_t v)
{
    Bytes rev{(uint8_t)(v & 0x7F)};
    while ((v >>= 7) != 0)
        rev.push_back((uint8_t)(0x80 | (v & 0x7F)));
    out.insert(out.end(), rev.rbegin(), rev.rend());
}

/* Runs the scheduler from 100000 ms to past the sequence's end in short steps: a run takes a few dozen clocks
** at most. */
void play_through(double length)
{
    for (double t = 100000; t <= 100000 + length + 100; t += 5)
        scheduler_run(g_sched, t);
}

TEST_F(SeqTest, ALongMixedRecordingPlaysBackAndIsWrittenAsItCame)
{
    const std::vector<Sent> stream = mixed_stream();
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    scheduler_settime(g_sched, 1000);
    seq_send(o, "record");
    for (const Sent &s : stream) {
        scheduler_settime(g_sched, s.time);
        for (uint8_t b : s.bytes) {
            atom a;
            atom_setlong(&a, b);
            typedmess(o, csym_int, 1, &a);
        }
    }
    seq_send(o, "stop");

    // What must have been recorded: each message at the time of its last byte, after recording began.
    std::string played, text;
    Bytes track;
    long long last_tick = 0;
    uint8_t last_status = 0;
    size_t messages = 0;
    double last_time = 0;
    for (const Sent &s : stream) {
        if (s.message.empty())
            continue;
        messages++;
        const double t = s.time - 1000;
        last_time = t;
        text += std::to_string((long)t);
        for (uint8_t b : s.message) {
            played += (played.empty() ? "" : "|") + std::to_string((long)(100000 + t)) + ":" + std::to_string(b);
            text += " " + std::to_string(b);
        }
        text += ";\n";
        // 960 ticks a quarter note at 120 a minute: 25 ms are 48 ticks.
        const long long tick = std::llround(t * 1.92);
        put_varlen(track, (uint32_t)(tick - last_tick));
        last_tick = tick;
        const uint8_t status = s.message[0];
        if (status == 0xF0) {
            track.push_back(0xF0);
            put_varlen(track, (uint32_t)(s.message.size() - 1));
            track.insert(track.end(), s.message.begin() + 1, s.message.end());
        } else {
            track.insert(track.end(), s.message.begin() + (status == last_status ? 1 : 0), s.message.end());
        }
        last_status = status;
    }
    played += "|" + std::to_string((long)(100000 + last_time)) + ":done";
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back((uint8_t)(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    ASSERT_EQ(seq_private::midiseq_numevents((t_midiseq *)o), (long)messages);

    scheduler_settime(g_sched, 100000);
    seq_send(o, "start");
    play_through(last_time);
    EXPECT_EQ(seq_take(), played);
    seq_send(o, "write " + path("long.txt"));
    EXPECT_EQ(read_file(path("long.txt")), text);
    seq_send(o, "write " + path("long.mid"));
    EXPECT_EQ(read_bytes(path("long.mid")), file);

    // The file read back by another sequencer plays the same.
    object *back = make("seq");
    ASSERT_NE(back, nullptr);
    seq_send(back, "read " + path("long.mid"));
    scheduler_settime(g_sched, 100000);
    seq_send(back, "start");
    play_through(last_time);
    EXPECT_EQ(seq_take(), played);
}

/* A sequence object that recorded and then reads a file plays the file, and still holds what it recorded for
** a multi-track write until it is cleared. */
TEST_F(SeqTest, ASequenceReadAfterRecordingKeepsWhatWasRecorded)
{
    object *jm = (object *)object_new_typed(csym_nobox, gensym("jmidifile"), 0, nullptr);
    ASSERT_NE(jm, nullptr);
    made.push_back(jm);
    for (const auto &[time, byte] : std::vector<std::pair<double, int>>{{0, 0xC2}, {0, 5}, {250, 0xC2}, {250, 6}}) {
        t_midifile_byte b;
        b.time = time;
        b.byte = (unsigned char)byte;
        object_method(jm, gensym("addbyte"), &b);
    }
    write_file(path("one.mid"), std::string(k_recorded_file.begin(), k_recorded_file.end()));
    ASSERT_EQ((t_ptr_int)object_method(jm, gensym("read"), path("one.mid").c_str(), (t_ptr_int)0), 0);
    EXPECT_EQ((long)(t_ptr_int)object_method(jm, gensym("getnumevents")), 5);   // the file's events
    ASSERT_EQ((t_ptr_int)object_method(jm, gensym("write"), path("multi.mid").c_str(), (t_ptr_int)0, (t_ptr_int)1), 0);
    EXPECT_EQ(read_bytes(path("multi.mid")),
              (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 10, 0, 0xC2,
                     5, 0x83, 0x60, 6, 0, 0xFF, 0x2F, 0}));
    object_method(jm, gensym("clear"));
    ASSERT_EQ((t_ptr_int)object_method(jm, gensym("write"), path("none.mid").c_str(), (t_ptr_int)0, (t_ptr_int)1), 0);
    EXPECT_EQ(read_bytes(path("none.mid")), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x03, 0xC0}));
}

/* A file read while recording replaces the sequence the bytes go to: the message under way goes with the old
** sequence, and the new one starts with no running status, so a data byte in step with nothing is dropped. */
TEST_F(SeqTest, RecordingGoesOnIntoASequenceReadMeanwhile)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    write_file(path("one.mid"), std::string(k_recorded_file.begin(), k_recorded_file.end()));
    seq_send(o, "record");
    at(o, 1000, "144 60 100 62");   // a note, and the first data byte of one by running status
    seq_send(o, "read " + path("one.mid"));
    at(o, 1100, "90 144 64 80 66");
    at(o, 1200, "70");              // the running status of the new sequence's own note
    seq_send(o, "stop");
    scheduler_settime(g_sched, 5000);
    seq_send(o, "start");
    run_until(7000);
    EXPECT_EQ(seq_take(), "5000:144|5000:60|5000:100|5100:144|5100:64|5100:80|5200:144|5200:66|5200:70|5250:128|"
                          "5250:60|5250:0|5500:144|5500:62|5500:90|5500:144|5500:64|5500:80|5600:240|5600:1|5600:2|"
                          "5600:247|5600:done");
}

/* Shifting or scaling what was played leaves what was recorded: a multi-track write holds the messages at the
** times they came, the single-track one as they now play; what is recorded afterwards goes to both. */
TEST_F(SeqTest, ShiftsAndScalingChangeWhatPlaysNotWhatWasRecorded)
{
    const Bytes mthd = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0};
    const Bytes division = {0x03, 0xC0};
    const Bytes mtrk = {'M', 'T', 'r', 'k', 0, 0, 0};
    // Program changes on channel 1 at 0 and 250 ms (480 ticks), as recorded, the second by running status.
    const Bytes as_recorded = {10, 0, 0xC0, 1, 0x83, 0x60, 2, 0, 0xFF, 0x2F, 0};
    struct Case {
        const char *message;
        Bytes played;     // the single-track write's track: what plays
        Bytes appended;   // the delta time of a message appended after it, at the last event's time
    };
    const Case cases[] = {
        {"addeventdelay 500.", {11, 0x87, 0x40, 0xC0, 1, 0x83, 0x60, 2, 0, 0xFF, 0x2F, 0}, {0x8B, 0x20}},
        {"hook 2.", {10, 0, 0xC0, 1, 0x87, 0x40, 2, 0, 0xFF, 0x2F, 0}, {0x87, 0x40}},
        {"delay 500", {11, 0x83, 0x60, 0xC0, 2, 0x83, 0x60, 1, 0, 0xFF, 0x2F, 0}, {0x87, 0x40}},
    };
    const auto file = [&](int tracks, std::vector<Bytes> bodies) {
        Bytes f = mthd;
        f.push_back((uint8_t)tracks);
        f.insert(f.end(), division.begin(), division.end());
        for (const Bytes &b : bodies) {
            f.insert(f.end(), mtrk.begin(), mtrk.end());
            f.insert(f.end(), b.begin(), b.end());
        }
        return f;
    };
    for (const Case &c : cases) {
        object *o = make("seq");
        ASSERT_NE(o, nullptr);
        scheduler_settime(g_sched, 1000);
        seq_send(o, "record");
        at(o, 1000, "192 1");
        at(o, 1250, "192 2");
        seq_send(o, "stop");
        seq_send(o, c.message);
        seq_send(o, "write " + path("single.mid"));
        EXPECT_EQ(read_bytes(path("single.mid")), file(1, {c.played})) << c.message;
        seq_send(o, "write " + path("multi.mid") + " 1");
        EXPECT_EQ(read_bytes(path("multi.mid")), file(1, {as_recorded})) << c.message;

        scheduler_settime(g_sched, 5000);
        seq_send(o, "append");
        at(o, 5000, "193 3");
        seq_send(o, "stop");
        seq_send(o, "write " + path("multi.mid") + " 1");
        Bytes second = {8};
        second.insert(second.end(), c.appended.begin(), c.appended.end());
        second.insert(second.end(), {0xC1, 3, 0, 0xFF, 0x2F, 0});
        EXPECT_EQ(read_bytes(path("multi.mid")), file(2, {as_recorded, second})) << c.message;
    }
}

} // namespace

namespace {

// The dialogs, scripted: the name and folder to answer, the types asked for, and whether to cancel.
struct DialogScript {
    std::string name;
    short folder = 0;
    t_fourcc type = 0;
    bool cancel = false;
    std::vector<t_fourcc> asked;
    std::string offered;   // the name the save dialog started from
} s_dialog;

long scripted_open(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    s_dialog.asked.assign(typelist, typelist + count);
    if (s_dialog.cancel)
        return 1;
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", s_dialog.name.c_str());
    *path = s_dialog.folder;
    *type = s_dialog.type;
    return 0;
}

short scripted_save(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    s_dialog.offered = name;
    return (short)scripted_open(name, path, type, typelist, count);
}

class SeqDialogs : public SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        kept_open = g_files_documentseams.open_dialog;
        kept_save = g_seq_seams.saveasdialog;
        g_files_documentseams.open_dialog = scripted_open;
        g_seq_seams.saveasdialog = scripted_save;
        s_dialog = DialogScript();
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(dir.c_str(), &s_dialog.folder, leaf), 0);
    }
    void TearDown() override
    {
        g_files_documentseams.open_dialog = kept_open;
        g_seq_seams.saveasdialog = kept_save;
        SeqTest::TearDown();
    }
    long (*kept_open)(char *, short *, t_fourcc *, const t_fourcc *, short) = nullptr;
    short (*kept_save)(char *, short *, t_fourcc *, const t_fourcc *, short) = nullptr;
};

const t_fourcc k_midi_type = PLIX_FOURCC('M', 'i', 'd', 'i'), k_text_type = PLIX_FOURCC('T', 'E', 'X', 'T');

TEST_F(SeqDialogs, ReadAndWriteWithoutANameAskTheDialogs)
{
    write_file(path("pick.txt"), "0 192 4;\n");
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    // The open dialog offers MIDI files and text; a text choice is read as text.
    s_dialog.name = "pick.txt";
    s_dialog.type = k_text_type;
    seq_send(o, "read");
    EXPECT_EQ(s_dialog.asked, (std::vector<t_fourcc>{k_midi_type, k_text_type}));
    // The save dialog starts from "Untitled.mid"; a MIDI choice gets the single-track form.
    s_dialog.name = "chosen";
    s_dialog.type = k_midi_type;
    seq_send(o, "write");
    EXPECT_EQ(s_dialog.offered, "Untitled.mid");
    EXPECT_EQ(read_bytes(path("chosen.mid")),
              (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 7, 0, 0xC0,
                     4, 0, 0xFF, 0x2F, 0}));
    // A MIDI choice in the open dialog is read as a MIDI file; cancelling changes nothing.
    s_dialog.name = "chosen.mid";
    seq_send(o, "read");
    s_dialog.name = "again.txt";
    s_dialog.type = k_text_type;
    seq_send(o, "write");
    EXPECT_EQ(read_file(path("again.txt")), "0 192 4;\n");
    s_dialog.cancel = true;
    seq_send(o, "clear");
    seq_send(o, "read");
    seq_send(o, "write");
    EXPECT_FALSE(exists(path("again.txt.mid")));
}

TEST_F(SeqDialogs, TheSaveDialogStartsFromTheCreationFileName)
{
    write_file(path("start.txt"), "5 192 9;\n");
    object *o = make("seq", path("start.txt"));
    ASSERT_NE(o, nullptr);
    s_dialog.name = "out.txt";
    s_dialog.type = k_text_type;
    seq_send(o, "write");
    EXPECT_EQ(s_dialog.offered, path("start.txt"));
    EXPECT_EQ(read_file(path("out.txt")), "5 192 9;\n");   // the creation argument was read at once
    PostCapture cap;
    object *missing = make("seq", path("nothere.mid"));
    EXPECT_NE(missing, nullptr);
    EXPECT_NE(cap.text().find("could not locate"), std::string::npos);
}

TEST_F(SeqTest, AWriteOverSomethingThatIsNoFileSaysSoAndLeavesIt)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "192 1");
    seq_send(o, "stop");
    ASSERT_EQ(mkdir(path("taken.mid").c_str(), 0700), 0);
    write_file(path("taken.mid/inside"), "kept");
    for (const char *name : {"taken.mid", "taken.mid.txt"}) {
        if (std::string(name) == "taken.mid.txt") {
            ASSERT_EQ(mkdir(path(name).c_str(), 0700), 0);
            write_file(path("taken.mid.txt/inside"), "kept");
        }
        PostCapture cap;
        seq_send(o, "write " + path(name));
        const std::string posted = cap.text();
        EXPECT_NE(posted.find(std::string(name) + ": can't create"), std::string::npos) << name << ": " << posted;
        EXPECT_EQ(read_file(path(name) + "/inside"), "kept") << name;
    }
}

TEST_F(SeqTest, AssistanceTexts)
{
    object *o = make("seq");
    object *f = (object *)object_new_typed(csym_box, gensym("follow"), 0, nullptr);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(f, nullptr);
    made.push_back(f);
    typedef void (*assist_fn)(object *, void *, long, long, char *);
    struct Row {
        object *x;
        long kind, n;
        const char *text;
    };
    const Row rows[] = {
        {o, 1, 0, " MIDI Data In, Many Other Messages"},     {o, 2, 0, " MIDI Data Out When Playing"},
        {o, 2, 1, " bang When Sequence Done"},               {f, 1, 0, " MIDI Pitch Input, Many Other Messages"},
        {f, 2, 0, " Number of Note In Score"},               {f, 2, 1, " MIDI Pitch Output"},
    };
    for (const Row &r : rows) {
        method m = zgetfn(r.x, gensym("assist"));
        ASSERT_NE(m, nullptr);
        char text[512] = "";
        ((assist_fn)(void *)m)(r.x, nullptr, r.kind, r.n, text);
        EXPECT_STREQ(text, r.text);
    }
}

} // namespace

namespace {

TEST_F(SeqTest, AOneTrackFileIsNotKeptSoAMultiTrackWriteHoldsOnlyWhatWasRecordedSince)
{
    object *o = make("seq");
    ASSERT_NE(o, nullptr);
    seq_send(o, "record");
    at(o, 1000, "193 7");
    seq_send(o, "stop");
    write_file(path("one.mid"), std::string(k_recorded_file.begin(), k_recorded_file.end()));
    seq_send(o, "read " + path("one.mid"));
    // Nothing recorded since the read, and the file's one track is not kept: a file of no tracks.
    seq_send(o, "write " + path("none.mid") + " 1");
    EXPECT_EQ(read_bytes(path("none.mid")), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x03, 0xC0}));
    // Appended after the file's last event (600 ms, 1152 ticks): only that.
    scheduler_settime(g_sched, 5000);
    seq_send(o, "append");
    at(o, 5000, "193 9");
    seq_send(o, "stop");
    seq_send(o, "write " + path("multi.mid") + " 1");
    EXPECT_EQ(read_bytes(path("multi.mid")),
              (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x89, 0x00,
                     0xC1, 9, 0, 0xFF, 0x2F, 0}));
}

} // namespace
} // namespace seq_test
