// "seq" in a patcher on the real scheduler in logical time: notes sent through the loopback driver reach
// "midiin", which feeds "seq"; the recording is written as a .mid in a temporary folder, checked byte for
// byte, read back by a second "seq" and played at speeds 1024 and 2048 and by ticks, every event's time
// checked; and "follow" playing its score out of its pitch outlet. Each step runs in a scheduler poll at a time
// the test chooses.
#include <gtest/gtest.h>

#include "../../routing_helper.h"
#include "devices/midi/sysmidi.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "schedpoll.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

double g_base = 0;                // the logical time the test counts from
std::vector<std::string> g_timed; // "<ms since base>:<value>"

struct t_timedrec {
    object r_ob;
};
plixclass *s_timedrec_class = nullptr;

double since_base()
{
    double t = 0;
    scheduler_gettime(scheduler_getglobal(), &t);
    return t - g_base;
}

void timedrec_int(t_timedrec *, t_atom_long n)
{
    char line[64];
    std::snprintf(line, sizeof line, "%g:%lld", since_base(), (long long)n);
    g_timed.push_back(line);
}

void timedrec_bang(t_timedrec *)
{
    char line[64];
    std::snprintf(line, sizeof line, "%g:done", since_base());
    g_timed.push_back(line);
}

void *timedrec_new(void)
{
    return object_alloc(s_timedrec_class);
}

std::string timed_take()
{
    std::string r;
    for (const std::string &s : g_timed)
        r += (r.empty() ? "" : "|") + s;
    g_timed.clear();
    return r;
}

/* What a clock runs: a buffer as large as an object header first (the kernel looks for a magic word in every
   argument), then the step. */
struct Step {
    char header[128] = {};
    std::function<void()> fn;
};

void run_step(Step *s)
{
    s->fn();
}

/* Runs fn inside a poll of the global scheduler at base + ms, and the clocks due by then. */
void at(double ms, std::function<void()> fn)
{
    Step s;
    s.fn = std::move(fn);
    t_clock *c = clock_new(&s, PLIX_METHOD(run_step));
    clock_fset(c, g_base + ms);
    plixtest_poll_at(g_base + ms);
    clock_free(c);
}

void poll_until(double ms)
{
    plixtest_poll_at(g_base + ms);
}

void send(object *o, const char *sel, long n = -100000)
{
    atom a;
    atom_setlong(&a, n);
    typedmess(o, gensym(sel), n == -100000 ? 0 : 1, &a);
}

void seq_record(object *o)
{
    typedmess(o, gensym("record"), 0, nullptr);
}

void send_path(object *o, const char *sel, const std::string &path)
{
    atom a;
    atom_setsym(&a, gensym(path.c_str()));
    typedmess(o, gensym(sel), 1, &a);
}

class SeqLoopback : public ::testing::Test {
protected:
    std::string dir;
    std::vector<object *> recs;
    struct Kept {
        t_midiportinfo *port;
        short abbrev, offset;
    };
    std::vector<Kept> kept;

    void SetUp() override
    {
        if (!s_timedrec_class) {
            plixclass *c = class_new("seqloop_rec", PLIX_METHOD(timedrec_new), nullptr, (long)sizeof(t_timedrec),
                                     nullptr, 0);
            ASSERT_NE(c, nullptr);
            class_addmethod(c, PLIX_METHOD(timedrec_int), "int", A_LONG, 0);
            class_addmethod(c, PLIX_METHOD(timedrec_bang), "bang", 0);
            class_register(csym_nobox, c);
            s_timedrec_class = c;
        }
        ASSERT_NE(sysmidi_getinstance(), nullptr);
        for (long direction : {1L, 0L}) {
            t_linklist *list = sysmidi_getports(direction);
            for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
                auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
                kept.push_back({p, p->p_abbrev, p->p_chanoffset});
            }
        }
        typedmess(sysmidi_getinstance(), gensym("autosetup"), 0, nullptr);
        ASSERT_NE(sysmidi_nametoport(gensym("to loopback 1"), 0), nullptr);
        char tmpl[] = "/tmp/plix_seqloop_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        g_base = systimer_gettime() + 1000;
        poll_until(0);
        g_timed.clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < 1000 && g_sched_midiseams.haspacket(); i++)
            plixtest_poll_at(systimer_gettime() + 100000);
        for (object *r : recs)
            object_free(r);
        for (const Kept &k : kept) {
            k.port->p_abbrev = k.abbrev;
            k.port->p_chanoffset = k.offset;
        }
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    void listen(object *seq)
    {
        for (long k = 0; k < 2; k++) {
            object *r = (object *)object_new_typed(csym_nobox, gensym("seqloop_rec"), 0, nullptr);
            ASSERT_NE(r, nullptr);
            recs.push_back(r);
            ASSERT_EQ(outlet_add((t_outlet *)outlet_nth(seq, k), r), 0);
        }
    }
};

TEST_F(SeqLoopback, RecordsFromTheLoopbackWritesReadsBackAndPlays)
{
    RtPatch P = rt_build({"midiin", "seq", "seq"}, {{0, 0, 1, 0}});
    ASSERT_EQ(P.boxes.size(), 3u);
    object *rec = P.obj(1), *player = P.obj(2);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(player, nullptr);
    listen(player);
    t_midiportinfo *out = sysmidi_nametoport(gensym("to loopback 1"), 0);

    at(0, [&] { seq_record(rec); });
    // Each note goes out of the loopback's output port and is handed on to midiin by a poll at the same time.
    const struct {
        double ms;
        long b1, b2, b3;
    } notes[] = {{100, 144, 60, 100}, {350, 128, 60, 0}, {600, 144, 64, 90}, {850, 128, 64, 0}};
    for (const auto &n : notes) {
        at(n.ms, [&] { sysmidi_sendbytes(out, 3, n.b1, n.b2, n.b3); });
        for (int i = 0; i < 10 && g_sched_midiseams.haspacket(); i++)
            poll_until(n.ms);
    }
    at(900, [&] { send(rec, "stop"); });
    const std::string file = dir + "/take.mid";
    send_path(rec, "write", file);

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 100 ms after "record" (192 ticks), then 250 ms (480 ticks) apart.
    const std::vector<uint8_t> expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0,
                                           'M', 'T', 'r', 'k', 0, 0, 0, 24,
                                           0x81, 0x40, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0,
                                           0x83, 0x60, 0x90, 64, 90, 0x83, 0x60, 0x80, 64, 0, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(bytes, expected) << file;

    send_path(player, "read", file);
    atom shift;
    atom_setfloat(&shift, -100);   // every event 100 ms earlier: the first at 0
    typedmess(player, gensym("addeventdelay"), 1, &shift);
    g_timed.clear();
    at(2000, [&] { send(player, "start", 1024); });
    for (double t = 2000; t <= 3000; t++)
        poll_until(t);
    EXPECT_EQ(timed_take(), "2000:144|2000:60|2000:100|2250:128|2250:60|2250:0|2500:144|2500:64|2500:90|"
                            "2750:128|2750:64|2750:0|2750:done");
    at(4000, [&] { send(player, "start", 2048); });
    for (double t = 4000; t <= 5000; t++)
        poll_until(t);
    EXPECT_EQ(timed_take(), "4000:144|4000:60|4000:100|4125:128|4125:60|4125:0|4250:144|4250:64|4250:90|"
                            "4375:128|4375:64|4375:0|4375:done");
    // By ticks, one every 10 ms: a tick stands for 20.83333333 ms, so 250 ms of sequence time are passed
    // after 13 ticks (12 fall a hair short), and the events sound 130 ms, then 120 ms, apart.
    at(6000, [&] { send(player, "start", -1); });
    for (int k = 0; k <= 40; k++)
        at(6000 + 10.0 * k, [&] { send(player, "tick"); });
    EXPECT_EQ(timed_take(), "6000:144|6000:60|6000:100|6130:128|6130:60|6130:0|6250:144|6250:64|6250:90|"
                            "6370:128|6370:64|6370:0|6370:done");
    P.free();
}

TEST_F(SeqLoopback, FollowPlaysItsScoreOutOfThePitchOutlet)
{
    std::ofstream(dir + "/score.txt") << "0 144 60 90;\n100 144 62 90;\n150 176 7 100;\n200 144 64 90;\n"
                                         "250 144 64 0;\n300 144 65 90;\n700 144 67 90;\n";
    atom name;
    atom_setsym(&name, gensym((dir + "/score.txt").c_str()));
    object *f = (object *)object_new_typed(csym_box, gensym("follow"), 1, &name);
    ASSERT_NE(f, nullptr);
    listen(f);
    at(0, [&] { typedmess(f, gensym("bang"), 0, nullptr); });
    for (double t = 0; t <= 1000; t++)
        poll_until(t);
    // Every note-on's pitch, velocity 0 too, at its time; the controller is not a note; no done bang.
    EXPECT_EQ(timed_take(), "0:60|100:62|200:64|250:64|300:65|700:67");
    object_free(f);
}

} // namespace
