// Transports and transport clocks on virtual time: the position line, the regular and permanent lists, the
// event limit, seeks (order kept, quanta, interrupts), the time signature and the clock-source seams.
#include "kernel/transport_helper.h"

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/time/transportclock.h"
#include "kernel/containers/linklist.h"
#include "kernel/registry/notify.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/time/timeunits.h"
#include "postcapture.h"

namespace {

// Owner of a test clock; the id is what identifies it in g_fired.
struct evowner {
    object ob;
    int id;
};
// The callback receives nothing but its owner, so results, the transport and the hook are passed
// through globals that SetUp resets for each test.
std::vector<std::pair<int, double>> g_fired;   // owner id, ticks seen while firing
t_itm *g_itm = nullptr;
void (*g_during)(evowner *) = nullptr;

// The entry is stored before the hook runs, so a hook that seeks cannot alter the position
// recorded for its own event.
void fire(evowner *o)
{
    g_fired.push_back({o->id, itm_getticks(g_itm)});
    if (g_during)
        g_during(o);
}

plixclass *transport_owner_class()
{
    static plixclass *c = class_new("itm_test_owner", nullptr, nullptr, sizeof(evowner), nullptr, 0);
    return c;
}

} // namespace

class TransportTest : public ItmTest {
protected:
    std::vector<object *> made;
    void SetUp() override
    {
        // The base has to run first, as it provides the transport that g_itm is pointed at.
        ItmTest::SetUp();
        g_fired.clear();
        g_itm = x;
        g_during = nullptr;
    }
    void TearDown() override
    {
        // Walks the list backwards, which frees every clock before any owner. See clk for how the
        // order comes about.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
        ItmTest::TearDown();
    }
    // Owners go in at the front and clocks at the back, so a clock never outlives its owner during
    // the cleanup. After clk(1) and clk(2) the list is owner 2, owner 1, clock 1, clock 2, and it
    // is freed from the end.
    t_itmclock *clk(int id, bool permanent = false)
    {
        auto *o = static_cast<evowner *>(object_alloc(transport_owner_class()));
        o->id = id;
        made.insert(made.begin(), &o->ob);
        t_itmclock *c = itmclock_new(o, nullptr, PLIX_METHOD(fire), nullptr, permanent ? 1 : 0);
        made.push_back(&c->ic_ob);
        return c;
    }
    std::vector<int> ids()
    {
        std::vector<int> v;
        for (auto &f : g_fired)
            v.push_back(f.first);
        return v;
    }
};

TEST_F(TransportTest, PositionAdvancesAtTheTempoWhileRunning)
{
    EXPECT_DOUBLE_EQ(itm_getticks(x), 0);
    itm_resume(x);
    run_to(1500);   // 500 ms at 120 bpm: one quarter note
    EXPECT_DOUBLE_EQ(itm_getticks(x), 480);
    itm_pause(x);
    // Another 1500 ms pass, yet the position stays where the pause left it.
    run_to(3000);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 480);
    EXPECT_EQ(itm_getstate(x), 0);
}

TEST_F(TransportTest, RegularClocksFireOnceInOrderAtTheirPositions)
{
    // Installed out of order on purpose: the list sorts by position, and equal positions keep the
    // order in which they were set. At 120, tick 960 is reached at time 2000.
    itmclock_set(clk(2), x, nullptr, 960);
    itmclock_set(clk(1), x, nullptr, 480);
    itmclock_set(clk(3), x, nullptr, 960);   // same position: after the one set earlier
    itm_resume(x);
    run_to(1000 + 1000);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(g_fired[0].second, 480) << "the logical ticks while an event runs";
    // A regular clock leaves the list when it fires, which is why running on to 5000 adds nothing.
    EXPECT_EQ(linklist_getsize(x->it_regular), 0);
    run_to(5000);
    EXPECT_EQ(g_fired.size(), 3u);
}

TEST_F(TransportTest, SettingAgainMovesAClock)
{
    t_itmclock *c = clk(1);
    // Setting an installed clock first takes it out of the list, so it is held once, at the newer
    // position.
    itmclock_set(c, x, nullptr, 100);
    itmclock_set(c, x, nullptr, 900);
    EXPECT_EQ(linklist_getsize(x->it_regular), 1);
    itmclock_delay(c, x, nullptr, 0, 480);
    // With the transport stopped this field is the position itself, so the test can place the
    // playhead without a seek, which would move the clocks as well. A delay of 480 then ends at
    // 580.
    x->it_refticks = 100;   // stopped at tick 100
    itmclock_delay(c, x, nullptr, 0, 480);
    EXPECT_DOUBLE_EQ(c->ic_position, 580);
    itmclock_unset(c);
    // Unsetting a clock that is no longer installed does nothing.
    itmclock_unset(c);
    EXPECT_EQ(c->ic_itm, nullptr);
}

TEST_F(TransportTest, EntriesWithinThreeTicksAreDue)
{
    x->it_refticks = 1000;
    itm_resume(x);
    // With the playhead at 1000, an entry at 1003 lies exactly on the tolerance and fires now;
    // 1003.5 is past it and stays in the list.
    itmclock_set(clk(1), x, nullptr, 1003);
    itmclock_set(clk(2), x, nullptr, 1003.5);
    itm_tick(x);
    EXPECT_EQ(ids(), std::vector<int>{1});
    EXPECT_EQ(linklist_getsize(x->it_regular), 1);
}

TEST_F(TransportTest, OneCallbackRunsAtMostTheEventLimitAndTheRestFollow)
{
    itm_resume(x);
    // One clock more than a single callback may run, all due at once.
    for (int i = 0; i < 301; i++)
        itmclock_set(clk(i), x, nullptr, 0);
    itm_tick(x);
    EXPECT_EQ(g_fired.size(), 300u);
    EXPECT_EQ(linklist_getsize(x->it_regular), 1);
    // The leftover entry is already due, so a further millisecond is enough to run it; it does not
    // wait for another event.
    run_to(1001);
    EXPECT_EQ(g_fired.size(), 301u) << "the entry past the limit is not left behind";
}

TEST_F(TransportTest, PermanentClocksFireOnEveryPass)
{
    t_itmclock *p = clk(7, true);
    itmclock_set(p, x, nullptr, 480);
    itm_resume(x);
    // Tick 480 is passed at 1500. The seek at 1600 puts the playhead back to 0, so the same clock
    // comes round again at 2100.
    run_to(1600);
    EXPECT_EQ(ids(), std::vector<int>{7});
    itm_seek(x, itm_getticks(x), 0);
    run_to(2200);
    EXPECT_EQ(ids(), (std::vector<int>{7, 7}));
    EXPECT_EQ(p->ic_itm, x) << "a permanent clock stays installed";
}

TEST_F(TransportTest, NamedEventListsHoldAndDropClocks)
{
    t_itmclock *p = clk(1, true);
    itmclock_set(p, x, gensym("verse"), 100);
    // The list stays in place when its last clock is unset: the pointer still answers with size 0,
    // and switching to the name gives the same list.
    t_linklist *verse = itm_getlistforeventlist(x, gensym("verse"), 0);
    ASSERT_NE(verse, nullptr);
    EXPECT_EQ(linklist_getsize(verse), 1);
    itmclock_unset(p);
    EXPECT_EQ(linklist_getsize(verse), 0);
    EXPECT_EQ(itm_switcheventlist(x, gensym("verse")), verse);
    EXPECT_EQ(x->it_eventlistseek, 1);
    // An unknown name gives null. The next line makes "verse" current again, so that deleting it
    // tests the case where the list in use disappears and the permanent list has to take over.
    EXPECT_EQ(itm_switcheventlist(x, gensym("chorus")), nullptr);
    itm_switcheventlist(x, gensym("verse"));
    itm_deleteeventlist(x, gensym("verse"));
    EXPECT_EQ(x->it_curlist, x->it_perm);
    long n = -1;
    symbol **names = nullptr;
    // The names array is handed to the caller to free, and may be null when there are none.
    itm_geteventlistnames(x, &n, &names);
    EXPECT_EQ(n, 0);
    if (names)
        sysmem_freeptr(names);
}

TEST_F(TransportTest, SeekMovesEntriesByTheirQuantumAndKeepsTimeOrder)
{
    // The list starts as 980, 1000, 1600. The seek carries the unquantized entries along by the
    // full 1500, while the quantized one lands on the first multiple of 480 after 1500, which is
    // 1920. It thereby overtakes the first entry, so the list has to be put in order again.
    t_itmclock *q = clk(1);
    t_itmclock *a = clk(2);
    t_itmclock *b = clk(3);
    itmclock_delay(q, x, nullptr, 480, 1000);   // quantized, at 1000
    itmclock_set(a, x, nullptr, 980);           // before the playhead after the seek: follows it
    itmclock_set(b, x, nullptr, 1600);
    itm_seek(x, 0, 1500);
    EXPECT_DOUBLE_EQ(q->ic_position, 1920);
    EXPECT_DOUBLE_EQ(a->ic_position, 2480);
    EXPECT_DOUBLE_EQ(b->ic_position, 3100);
    std::vector<double> order;
    for (t_atom_long i = 0; i < linklist_getsize(x->it_regular); i++)
        order.push_back(static_cast<t_itmclock *>(linklist_getindex(x->it_regular, (long)i))->ic_position);
    EXPECT_EQ(order, (std::vector<double>{1920, 2480, 3100})) << "no due entry waits behind a later one";
    itm_resume(x);
    // 430 ticks at 120 are about 448 ms, enough to pass 1920 but not 2480, so just the quantized
    // clock fires.
    run_to(1000 + itm_tickstoms(x, 1930 - 1500));
    EXPECT_EQ(ids(), std::vector<int>{1});
}

TEST_F(TransportTest, ClocksBehindAStoppedPlayheadFollowASeek)
{
    x->it_refticks = 1000;
    t_itmclock *c = clk(1);
    itmclock_set(c, x, nullptr, 980);   // installed while stopped, 20 behind
    // The entry at 980 is pulled up to the new playhead and not shifted to 1980, so it does not
    // start out behind again.
    itm_seek(x, 1000, 2000);
    EXPECT_DOUBLE_EQ(c->ic_position, 2000);
    itm_resume(x);
    t_itmclock *d = clk(2);
    // The contrast to the first clock: the same 20 ticks behind, but set while running, so a seek
    // of 100 moves it by 100 and the gap remains.
    itmclock_set(d, x, nullptr, itm_getticks(x) - 20);   // installed while running keeps its distance
    itm_pause(x);
    // Read after the pause, when the position no longer moves, so the seek and the check use the
    // same number.
    const double at = itm_getticks(x);
    itm_seek(x, at, at + 100);
    EXPECT_DOUBLE_EQ(d->ic_position, at + 80);
}

TEST_F(TransportTest, SeekInsideAnEventInterruptsTheLoop)
{
    itm_resume(x);
    itmclock_set(clk(1), x, nullptr, 0);
    itmclock_set(clk(2), x, nullptr, 0);
    // The first event moves the playhead while the list is still being worked through. The second
    // was due in the same pass, but the seek changed its position, so the loop has to stop instead
    // of going on with stale entries. The lambda captures nothing, as g_during is a plain function
    // pointer.
    g_during = [](evowner *o) {
        if (o->id == 1)
            itm_seek(g_itm, 0, 960);
    };
    itm_tick(x);
    EXPECT_EQ(ids(), std::vector<int>{1});
    EXPECT_EQ(x->it_interrupted, 1);
}

TEST_F(TransportTest, TimeSignature)
{
    // A denominator of 0 is raised to 1, which keeps divisions by it defined.
    itm_settimesignature(x, 3, 0);
    EXPECT_EQ(x->it_tsnum, 3);
    EXPECT_EQ(x->it_tsden, 1);
    t_atom_long n = 0, d = 0;
    itm_gettimesignature(x, &n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 1);
    // Gives the signature an origin: bar 3 begins at tick 2000, and later bars are counted from
    // there. Once the playhead goes before the origin, that count no longer applies and starts
    // over.
    itm_settimesignature_base(x, 4, 4, 3, 2000);
    EXPECT_DOUBLE_EQ(x->it_originticks, 2000);
    EXPECT_EQ(x->it_originbar, 3);
    itm_seek(x, 2500, 1000);   // before the origin: back to bar 1 at tick 0
    EXPECT_DOUBLE_EQ(x->it_originticks, 0);
    EXPECT_EQ(x->it_originbar, 1);
    EXPECT_EQ(x->it_originbeat, 1);
}

TEST_F(TransportTest, TempoChangeKeepsThePosition)
{
    itm_resume(x);
    run_to(1500);
    ASSERT_DOUBLE_EQ(itm_getticks(x), 480);
    {
        PostCapture cap;
        // The refused tempo returns -1 and posts a message, leaving position and tempo as they
        // were.
        EXPECT_EQ(itm_attr_settempo(x, 0), -1);
        EXPECT_NE(cap.text().find("cannot set master clock tempo negative or zero"), std::string::npos);
    }
    // A new tempo alters only how fast ticks pass from here on. The 480 ticks reached so far stay,
    // and the next 1000 ms at 60 add one quarter note, another 480.
    itm_attr_settempo(x, 60);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 480);
    run_to(2500);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 960);
}

namespace {
// State of the pretend external source, read by the functions below each time the transport asks.
double g_srcticks = 0;
t_atom_long g_srcstate = 1;
void src_ticks(t_itm_clocksource *, t_itm *, double *t)
{
    *t = g_srcticks;
}
t_atom_long src_state(t_itm_clocksource *, t_itm *)
{
    return g_srcstate;
}
void src_tempo(t_itm_clocksource *, t_itm *, double *t)
{
    *t = 0;   // reads as 120
}
void src_sr(t_itm_clocksource *, t_itm *, double *sr)
{
    *sr = 48000;
}
} // namespace

TEST_F(TransportTest, ExternalSourceDrivesTheTransport)
{
    t_itm_clocksource *src = itm_clocksource_getnamed(gensym("itm_test_source"), 1);
    ASSERT_NE(src, nullptr);
    src->cs_getticks = src_ticks;
    src->cs_getstate = src_state;
    src->cs_gettempo = src_tempo;
    src->cs_getsr = src_sr;
    itm_clocksource_assign(x, gensym("itm_test_source"));
    EXPECT_EQ(x->it_source, src);
    g_srcticks = 2000;
    // The position comes straight from the source, with no time having passed on the scheduler.
    EXPECT_DOUBLE_EQ(itm_getticks(x), 2000);
    EXPECT_DOUBLE_EQ(itm_gettempo(x), 120);
    EXPECT_DOUBLE_EQ(itm_getsr(x), 48000);
    itm_pause(x);   // the source decides: nothing happens
    EXPECT_EQ(x->it_state, 0);
    itm_resume(x);
    EXPECT_EQ(x->it_state, 0);

    // Notices from the source, on the transport's scheduler.
    t_scheduler *prev = scheduler_set(s);
    // The old and the new position, in the same order as the arguments of itm_seek.
    double seek[2] = {2000, 100};
    object_notify(src, gensym("seek"), seek);
    EXPECT_DOUBLE_EQ(x->it_refticks, 100);
    t_itm_timesig_notice ts = {7, 8, 0, 1};
    object_notify(src, gensym("timesigchanged"), &ts);
    EXPECT_EQ(x->it_tsnum, 7);
    EXPECT_EQ(x->it_tsden, 8);
    scheduler_set(prev);
    object_notify(src, gensym("timesigchanged"), &ts);   // from another scheduler: ignored
    // "default" is accepted as another name for the internal source.
    itm_clocksource_assign(x, gensym("default"));
    EXPECT_EQ(x->it_source, itm_clocksource_getnamed(gensym("internal"), 0));
    g_srcstate = 1;
}

TEST_F(TransportTest, FindingTransports)
{
    t_itm *g = itm_getglobal();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(itm_getnamed(gensym("<default>"), nullptr, nullptr, 0), g);
    EXPECT_EQ(itm_getnamed(gensym("itm_test"), s, nullptr, 0), x);
    EXPECT_EQ(itm_getnamed(gensym("itm_test"), nullptr, nullptr, 0), nullptr) << "one per scheduler";
    // The same name without that scheduler makes a second transport. The two are separate objects
    // but share it_samename, so all transports of one name can be reached together.
    t_itm *other = itm_getnamed(gensym("itm_test"), nullptr, nullptr, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->it_samename, x->it_samename);
    itm_reference(other);
    // Taking one reference and giving it back drops the count to nothing, which frees the
    // transport and removes it from the lookup. The global one below goes through the same steps
    // three times and stays.
    itm_dereference(other);   // freed: the last reference
    EXPECT_EQ(itm_getnamed(gensym("itm_test"), nullptr, nullptr, 0), nullptr);
    for (int i = 0; i < 3; i++)
        itm_reference(g);
    for (int i = 0; i < 3; i++)
        itm_dereference(g);
    EXPECT_EQ(g->it_ob.o_magic, OB_MAGIC) << "the global transport outlives every reference taken by others";
}

TEST_F(TransportTest, FreeingATransportUninstallsItsClocks)
{
    t_itm *t = itm_new(gensym("itm_short_lived"), s, nullptr);
    t_itmclock *c = clk(1);
    itmclock_set(c, t, nullptr, 100);
    // The dying transport clears the link in each clock it still holds. Without that, the later
    // unset and the cleanup in TearDown would follow a pointer to freed memory.
    object_free(t);
    EXPECT_EQ(c->ic_itm, nullptr);
    itmclock_unset(c);   // nothing to reach
}

TEST_F(TransportTest, DumpPostsBothLists)
{
    // One clock of each kind, so that each list has a single entry to print: the class name of the
    // clock's owner and its position with two decimals.
    itmclock_set(clk(1), x, nullptr, 10);
    itmclock_set(clk(2, true), x, nullptr, 20);
    PostCapture cap;
    itm_dump(x);
    const std::string t = cap.text();
    EXPECT_NE(t.find("itm_test regular list:"), std::string::npos);
    EXPECT_NE(t.find("itm_test_owner 10.00"), std::string::npos);
    EXPECT_NE(t.find("itm_test permanent list:"), std::string::npos);
    EXPECT_NE(t.find("itm_test_owner 20.00"), std::string::npos);
}

namespace {
// A client of the transport recording the attributes whose change it heard.
struct transport_listener {
    object ob;
    void *obex;
    std::vector<std::string> *heard;
};
// For "attr_modified" the data argument is the attribute object, which is asked for its name;
// other notices are ignored.
void *transport_listener_notify(transport_listener *l, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("attr_modified"))
        l->heard->push_back(static_cast<symbol *>(object_method(data, gensym("getname")))->s_name);
    return nullptr;
}
plixclass *transport_listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("itm_test_listener", nullptr, nullptr, sizeof(transport_listener), nullptr, 0);
        class_obexoffset_set(k, offsetof(transport_listener, obex));
        class_addmethod(k, PLIX_METHOD(transport_listener_notify), "notify", A_CANT, 0);
        return k;
    }();
    return c;
}
// Stands in for the audio engine bound to "dsp".
struct dspstub {
    object ob;
};
void dsp_getsr(dspstub *, double *sr)
{
    *sr = 96000;
}
plixclass *dsp_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("itm_test_dsp", nullptr, nullptr, sizeof(dspstub), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(dsp_getsr), "getsr", A_CANT, 0);
        return k;
    }();
    return c;
}
} // namespace

TEST_F(TransportTest, TempoAttributeNotifiesAttachedClients)
{
    auto *l = static_cast<transport_listener *>(object_alloc(transport_listener_class()));
    std::vector<std::string> heard;
    l->heard = &heard;
    // Attached before the tempo is set, since a listener hears only what changes afterwards.
    ASSERT_EQ(object_attach_byptr(l, x), 0);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 120);
    object_attr_setfloat(x, gensym("tempo"), 90);
    EXPECT_DOUBLE_EQ(itm_gettempo(x), 90);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 90);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "tempo");

    // A tempo notice from the clock source goes through the attribute too.
    t_itm_clocksource *src = itm_clocksource_getnamed(gensym("itm_attr_source"), 1);
    itm_clocksource_assign(x, gensym("itm_attr_source"));
    // Emptied after the source is assigned, so that anything the assignment itself announced is
    // not mistaken for the tempo notice.
    heard.clear();
    t_scheduler *prev = scheduler_set(s);
    double tempo = 150;
    object_notify(src, gensym("tempo"), &tempo);
    scheduler_set(prev);
    EXPECT_EQ(heard, std::vector<std::string>{"tempo"});
    EXPECT_DOUBLE_EQ(x->it_lastsettempo, 150);
    itm_clocksource_assign(x, gensym("default"));
    object_free(l);
}

TEST_F(TransportTest, SourceAndSampleRateAttributes)
{
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sr")), 44100) << "nothing answers getsr";
    EXPECT_NE(object_attr_setfloat(x, gensym("sr"), 48000), 0);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sr")), 44100);
    auto *dsp = static_cast<dspstub *>(object_alloc(dsp_class()));
    // The transport finds the engine through the object bound to the symbol "dsp", so placing the
    // stub there is enough to change the rate it reports. The binding is undone before the stub is
    // freed, or the symbol would point at a dead object.
    gensym("dsp")->s_thing = &dsp->ob;
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sr")), 96000);
    gensym("dsp")->s_thing = nullptr;
    object_free(dsp);

    // Derived from the clock source, not stored on its own: 0 with the internal source, 1 with
    // another. This is why it follows the two clocksource changes below and refuses to be set
    // directly.
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);
    object_attr_setsym(x, gensym("clocksource"), gensym("itm_attr_source2"));
    EXPECT_EQ(x->it_source, itm_clocksource_getnamed(gensym("itm_attr_source2"), 0));
    EXPECT_EQ(object_attr_getsym(x, gensym("clocksource")), gensym("itm_attr_source2"));
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 1);
    EXPECT_NE(object_attr_setlong(x, gensym("externalsync"), 0), 0) << "read only";
    object_attr_setsym(x, gensym("clocksource"), gensym("default"));
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);

    object_attr_setchar(x, gensym("resetbarcount"), 1);
    EXPECT_EQ(x->it_resetbarcount, 1);
}
