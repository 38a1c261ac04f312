// Time values on virtual time: an owner whose scheduler runs inside a plug-in context (so its transport is its
// own, on that scheduler), time-valued attributes read and written in every unit, scheduling on either clock,
// quantizing, rate limiting, following the transport's tempo and time signature, and moving transports.
#include "kernel/transport_helper.h"

#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/time/transportclock.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/time/timevalue.h"
#include "postcapture.h"

namespace {

// The base object comes first and everything after it is plain data or a pointer, since
// object_alloc knows only the size and runs no C++ constructor. That is why defers is a pointer to
// a vector that is created and deleted by hand.
struct tvowner {
    object ob;
    void *obex;
    t_timevalue *delay;
    t_timevalue *quantize;
    double interval;          // receives the delay in ms when listening
    long canschedule;         // answer to "canschedule"
    long asked;               // "canschedule" questions received
    long rescheduled;
    std::vector<t_atom_long> *defers;   // defer flag of each callback
};

// Runs when a time value comes due. Each call appends one entry, so the size of defers is the
// number of calls and the entries show the defer flag the value passed along.
void owner_callback(tvowner *o, t_atom_long defer)
{
    o->defers->push_back(defer);
}

// The long answer travels back inside the pointer-sized return value, so 0 reads as null and
// refuses the scheduling. The counter lets a test prove that nobody asked at all.
void *owner_canschedule(tvowner *o, symbol *)
{
    o->asked++;
    return reinterpret_cast<void *>((t_ptr_int)o->canschedule);
}

void owner_reschedule(tvowner *o, t_timevalue *)
{
    o->rescheduled++;
}

// Frees whatever values the owner still holds. A test that frees one itself has to null the field,
// or this would free it a second time. The null tests also count on object_alloc leaving unset
// fields null, since make_owner sets neither delay nor quantize.
void owner_free(tvowner *o)
{
    if (o->delay)
        object_free(o->delay);
    if (o->quantize)
        object_free(o->quantize);
    delete o->defers;
}

// The class is built once, on the first call, and kept in a static, so later owners share one
// registration.
plixclass *owner_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tv_test_owner", nullptr, PLIX_METHOD(owner_free), sizeof(tvowner), nullptr, 0);
        class_obexoffset_set(k, offsetof(tvowner, obex));
        class_addmethod(k, PLIX_METHOD(owner_canschedule), "canschedule", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_reschedule), "reschedule", A_CANT, 0);
        // A plain float64 field with no accessors: time_listen is given this name and the value
        // then writes its milliseconds here.
        class_addattr(k, attr_offset_new("interval", gensym("float64"), 0, nullptr, nullptr,
                                         (long)offsetof(tvowner, interval)));
        // The flags bring companion attributes along with the value itself; the tests reach them
        // as lookahead, defer, transport and eventlist. The attribute belongs to the class, while
        // the t_timevalue behind it is created per owner under the same name.
        class_time_addattr(k, "delay", "Delay Time",
                           TIME_FLAGS_LOOKAHEAD | TIME_FLAGS_USEQELEM | TIME_FLAGS_TRANSPORT | TIME_FLAGS_EVENTLIST);
        class_time_addattr(k, "quantize", "Quantize", TIME_FLAGS_TICKSONLY);
        return k;
    }();
    return c;
}

/* The plug-in interface of a host: its "plugcontext" attribute says whether its scheduler is its own. */
struct pluginterface {
    object ob;
    void *obex;
    t_atom_long plugcontext;
};

plixclass *plug_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tv_test_plug", nullptr, nullptr, sizeof(pluginterface), nullptr, 0);
        class_obexoffset_set(k, offsetof(pluginterface, obex));
        class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(pluginterface, plugcontext)));
        return k;
    }();
    return c;
}

} // namespace

class TimeValueTest : public SchedTest {
protected:
    t_scheduler *s = nullptr;
    pluginterface *host = nullptr;   // the scheduler's owner, with its plug-in interface in its extra table
    // Replaced by nothing during a test, so the defers pointer below, which is only a borrowed
    // copy of o->defers, stays good until TearDown frees the owner.
    tvowner *o = nullptr;
    std::vector<t_atom_long> *defers = nullptr;

    // Builds the chain a time value follows to find its transport: owner to scheduler through
    // "#S", scheduler to host through s_owner, host to its plug-in interface through the extra
    // table. It has to be complete before time_new runs, because the transport is picked there.
    // Time starts at 1000, so a delay of 100 ms comes due at 1100.
    void SetUp() override
    {
        SchedTest::SetUp();
        s = scheduler_new();
        scheduler_is_run_by_pluginterface(s);
        scheduler_settime(s, 1000);
        host = static_cast<pluginterface *>(object_alloc(plug_class()));
        auto *pi = static_cast<pluginterface *>(object_alloc(plug_class()));
        pi->plugcontext = 1;
        object_obex_store(host, gensym("##pluginterface##"), &pi->ob);
        s->s_owner = &host->ob;
        o = make_owner();
        defers = o->defers;
    }
    void TearDown() override
    {
        // The owner goes first because its values hold clocks on the scheduler and its transport;
        // the scheduler goes last, after everything that refers to it.
        object_free(o);
        object_free(host);
        object_free(s);
        SchedTest::TearDown();
    }
    tvowner *make_owner()
    {
        auto *w = static_cast<tvowner *>(object_alloc(owner_class()));
        w->defers = new std::vector<t_atom_long>;
        w->canschedule = 1;
        // This entry is how a time value learns which scheduler its owner runs on. No value exists
        // yet; tests create them later with the flags they need.
        object_obex_storeflags(w, gensym("#S"), &s->s_ob, 2);
        return w;
    }
    /* Replaces the owner's "delay" value by one with these flags. */
    t_timevalue *delay(t_atom_long flags)
    {
        // The old value is freed before the new one takes the name "delay", so the owner never has
        // two under one name. A pointer returned by an earlier call is dead from here on.
        if (o->delay)
            object_free(o->delay);
        o->delay = time_new(&o->ob, gensym("delay"), PLIX_METHOD(owner_callback), flags);
        return o->delay;
    }
    // Looked up afresh on each call, because setting the "transport" attribute gives the value a
    // different transport.
    t_itm *itm() { return time_getitm(o->delay); }
    void run_to(double t) { scheduler_run(s, t); }
    void set(const char *attr, std::vector<atom> v)
    {
        object_attr_setvalueof(o, gensym(attr), (long)v.size(), v.data());
    }
    // Starting with a zero count and a null pointer makes the getter allocate the atoms, which
    // then belong to this function and are released after formatting. An attribute that does not
    // exist yields an empty text.
    std::string get(const char *attr)
    {
        long ac = 0;
        atom *av = nullptr;
        object_attr_getvalueof(o, gensym(attr), &ac, &av);
        std::string t = atoms_text(ac, av);
        sysmem_freeptr(av);
        return t;
    }
};

TEST_F(TimeValueTest, OwnTransportInsideAPlugInContext)
{
    t_timevalue *v = delay(0);
    ASSERT_NE(itm(), nullptr);
    EXPECT_EQ(itm()->it_sched, s) << "the plug-in's scheduler drives the transport";
    EXPECT_EQ(itm_getname(itm()), gensym("internal"));
    EXPECT_NE(itm(), itm_getglobal());
    EXPECT_EQ(time_getnamed(&o->ob, gensym("delay")), v);
    EXPECT_EQ(time_getowner(v), &o->ob);

    // Outside a plug-in context the global scheduler's transport is used.
    tvowner *plain = static_cast<tvowner *>(object_alloc(owner_class()));
    // Built by hand rather than by make_owner, but it still needs its own vector, since owner_free
    // deletes one.
    plain->defers = new std::vector<t_atom_long>;
    object_obex_storeflags(plain, gensym("#S"), &s->s_ob, 2);
    object *pi = nullptr;
    object_obex_lookup(host, gensym("##pluginterface##"), &pi);
    // Cleared before time_new, as the choice of transport happens when the value is created. The
    // value made earlier by delay() keeps the transport it already has.
    reinterpret_cast<pluginterface *>(pi)->plugcontext = 0;
    plain->delay = time_new(&plain->ob, gensym("delay"), nullptr, 0);
    EXPECT_EQ(time_getitm(plain->delay), itm_getglobal());
    object_free(plain);
}

// One input with every reading expected from it. For tempo-relative units ms is 0, since tv_ms
// holds only fixed durations; for fixed units ticks is 0, except for a clock reading, which fills
// both.
struct ValueCase {
    const char *what;
    t_atom_long flags;
    std::vector<atom> in;
    const char *text;   // read back through the attribute
    double ticks;
    double ms;
    bool fixed;
};

TEST_F(TimeValueTest, AttributeParsesAndFormatsEveryUnit)
{
    // All numbers assume 120 beats per minute, 480 ticks per quarter note, 4/4 and 44100 samples
    // per second. So 90500 ms is 90500 * 480 / 500 = 86880 ticks, and 3 2 0 is two whole bars plus
    // one beat, 2 * 1920 + 480 = 4320. Positions count from 1, which is why 2.1.0 is 1920 and not
    // 3840.
    const ValueCase cases[] = {
        {"note value, ticks only", TIME_FLAGS_TICKSONLY, atoms({"4n"}), "4n notevalues", 480, 0, false},
        {"dotted note", 0, atoms({"4nd"}), "4nd notevalues", 720, 0, false},
        {"500 ms", 0, atoms({500, "ms"}), "500 ms", 0, 500, true},
        {"one number is ms", 0, atoms({250}), "250 ms", 0, 250, true},
        {"clock reading, ticks too", 0, atoms({"0:1:30.500"}), "0 1 30 500 hh:mm:ss", 86880, 90500, true},
        {"minutes and seconds in ms", 0, atoms({1, 30, "ms"}), "90000 ms", 0, 90000, true},
        {"position", TIME_FLAGS_POSITION, atoms({"2.1.0"}), "2 1 0 bbu", 1920, 0, false},
        {"bars.beats.units list", TIME_FLAGS_POSITION, atoms({3, 2, 0}), "3 2 0 bars.beats.units", 4320, 0, false},
        {"2 hz", 0, atoms({2, "hz"}), "2 hz", 0, 500, true},
        {"ticks", 0, atoms({480, "ticks"}), "480 ticks", 480, 0, false},
        {"samples", 0, atoms({44100, "samples"}), "44100 samples", 0, 1000, true},
        {"500 ms in ticks only", TIME_FLAGS_TICKSONLY, atoms({500, "ms"}), "480 ticks", 480, 0, false},
        {"note value, fixed only", TIME_FLAGS_FIXEDONLY, atoms({"8n"}), "250 ms", 0, 250, true},
        {"no unit symbol", TIME_FLAGS_TICKSONLY | TIME_FLAGS_NOUNITS, atoms({"8n"}), "8n", 240, 0, false},
        {"positive only", TIME_FLAGS_POSITIVE, atoms({-100}), "0 ms", 0, 0, true},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Flags are fixed at creation, so each case gets a new value in place of the last one.
        t_timevalue *v = delay(c.flags);
        set("delay", c.in);
        EXPECT_EQ(get("delay"), c.text);
        EXPECT_DOUBLE_EQ(time_getticks(v), c.ticks);
        EXPECT_DOUBLE_EQ(v->tv_ms, c.ms);
        EXPECT_EQ(time_isfixedunit(v), c.fixed ? 1 : 0);
        // A tempo-relative value is converted at the moment of asking: the dotted quarter's 720
        // ticks give 720 * 500 / 480 = 750 ms.
        EXPECT_DOUBLE_EQ(time_getms(v), c.fixed ? c.ms : c.ticks * 500.0 / 480.0);
    }
}

TEST_F(TimeValueTest, BadInputKeepsTheValue)
{
    t_timevalue *v = delay(0);
    set("delay", atoms({"4n"}));
    {
        // The capture is opened before the bad input is set, so that the message is caught, and
        // closed again with its block.
        PostCapture cap;
        set("delay", atoms({"bad"}));
        EXPECT_NE(cap.text().find("not a time value"), std::string::npos);
    }
    EXPECT_EQ(get("delay"), "4n notevalues");
    EXPECT_DOUBLE_EQ(time_getticks(v), 480);

    // One atom more than the limit of 63, all of them valid numbers, so the count alone can be the
    // reason for refusal.
    std::vector<atom> many(64);
    for (atom &a : many)
        atom_setlong(&a, 1);
    {
        PostCapture cap;
        time_setvalue(v, nullptr, 64, many.data());
        EXPECT_NE(cap.text().find("at most 63"), std::string::npos);
    }
    EXPECT_EQ(get("delay"), "4n notevalues");
    EXPECT_EQ(get("nosuchvalue"), "");
}

TEST_F(TimeValueTest, SetValueTakesTheSelectorAsTheFirstAtom)
{
    t_timevalue *v = delay(0);
    // A message such as "8n" arrives as a selector with no atoms; the selector is then the value.
    // For "list" below the selector is dropped and only the atoms count.
    time_setvalue(v, gensym("8n"), 0, nullptr);
    EXPECT_EQ(get("delay"), "8n notevalues");
    std::vector<atom> l = atoms({2, "hz"});
    time_setvalue(v, gensym("list"), 2, l.data());
    EXPECT_EQ(get("delay"), "2 hz");
    EXPECT_TRUE(object_attr_ismodified(o, nullptr, gensym("delay"))) << "the owner's attribute was touched";
}

TEST_F(TimeValueTest, FixedUnitsScheduleTheSchedulerClock)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    set("delay", atoms({100, "ms"}));
    time_schedule(v, nullptr);
    // Scheduled at 1000 for 100 ms, so 1099 is the last millisecond without a call.
    run_to(1099);
    EXPECT_TRUE(defers->empty());
    run_to(1100);
    EXPECT_EQ(defers->size(), 1u);
    // This second run would be due at 1200. Running on to 1300 proves that stopping removed it
    // rather than postponed it.
    time_schedule(v, nullptr);
    time_stop(v);
    run_to(1300);
    EXPECT_EQ(defers->size(), 1u) << "stopped";
}

TEST_F(TimeValueTest, TempoRelativeUnitsScheduleTheTransportClock)
{
    // USEQELEM goes with the "defer" attribute, whose setting is handed to the callback as its
    // argument.
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQELEM);
    set("defer", atoms({1}));
    set("delay", atoms({"4n"}));
    // A transport clock only moves while its transport runs. From tick 0 at time 1000, the quarter
    // note's 480 ticks take 500 ms and end at 1500.
    itm_resume(itm());
    time_schedule(v, nullptr);
    ASSERT_EQ(v->tv_itmclock->ic_itm, itm());
    EXPECT_DOUBLE_EQ(v->tv_itmclock->ic_position, 480);
    run_to(1499);
    EXPECT_TRUE(defers->empty());
    run_to(1500);
    ASSERT_EQ(defers->size(), 1u);
    EXPECT_EQ((*defers)[0], 1) << "the callback gets the defer flag";

    // A unit change between scheduling and stopping still stops what was scheduled.
    time_schedule(v, nullptr);
    set("delay", atoms({10, "ms"}));
    // The value is in milliseconds now, but its pending event sits on the transport clock at tick
    // 960. Stopping by the current unit alone would leave that event to fire at 2000, before the
    // run to 3000 ends.
    time_stop(v);
    run_to(3000);
    EXPECT_EQ(defers->size(), 1u);
    itm_pause(itm());
}

TEST_F(TimeValueTest, QuantizeRoundsToTheGrid)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    o->quantize = time_new(&o->ob, gensym("quantize"), nullptr, TIME_FLAGS_TICKSONLY);
    set("quantize", atoms({"4n"}));
    // Playhead at 100 with a grid of 480. A 10 tick delay aims at 110, whose nearest grid point,
    // 0, has passed, so it takes 480, 380 ticks away. A 960 tick delay aims at 1060, nearest to
    // 960, 860 ticks away.
    itm_seek(itm(), 0, 100);
    set("delay", atoms({10, "ticks"}));
    EXPECT_DOUBLE_EQ(time_calcquantize(v, itm(), o->quantize), 380) << "up to the next grid point";
    set("delay", atoms({960, "ticks"}));
    EXPECT_DOUBLE_EQ(time_calcquantize(v, itm(), o->quantize), 860) << "to the nearest grid point";
    // Without a quantize value the delay comes back unrounded.
    EXPECT_DOUBLE_EQ(time_calcquantize(v, itm(), nullptr), 960);

    // The clock stores the absolute position, playhead 100 plus the rounded 860, and keeps the
    // grid as its quantum so that a later seek can respect it.
    time_schedule(v, o->quantize);
    EXPECT_DOUBLE_EQ(v->tv_itmclock->ic_position, 960);
    EXPECT_EQ(v->tv_itmclock->ic_quantum, 480);
    // The delay plays no part here: the first grid point after 100 is 480.
    time_now(v, o->quantize);
    EXPECT_DOUBLE_EQ(v->tv_itmclock->ic_position, 480) << "now, on the next grid point";
    time_stop(v);
}

TEST_F(TimeValueTest, PermanentPositionsAreAbsoluteAndFollowTheTimeSignature)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT | TIME_FLAGS_POSITION);
    set("delay", atoms({"3.1.0"}));   // setting a permanent value schedules it
    ASSERT_EQ(v->tv_itmclock->ic_itm, itm());
    // The start of bar 3 is two bars in, 2 * 1920 ticks in 4/4. With 3/4 below, a bar has 1440
    // ticks and the same text means 2880.
    EXPECT_DOUBLE_EQ(v->tv_itmclock->ic_position, 3840);
    EXPECT_EQ(linklist_getsize(itm()->it_perm), 1);
    itm_settimesignature(itm(), 3, 4);
    EXPECT_DOUBLE_EQ(time_getticks(v), 2880);
    EXPECT_DOUBLE_EQ(v->tv_itmclock->ic_position, 2880) << "rescheduled at the new position";
    // A permanent clock stays in the list after firing, so an explicit stop is what takes it out.
    time_stop(v);
    EXPECT_EQ(linklist_getsize(itm()->it_perm), 0);
}

TEST_F(TimeValueTest, ListeningFollowsTempoAndTimeSignature)
{
    t_timevalue *v = delay(TIME_FLAGS_POSITION);
    set("delay", atoms({"2.1.0"}));
    EXPECT_DOUBLE_EQ(time_getticks(v), 1920);
    // Listening writes the current value at once, before any change: 1920 ticks at 120 are 2000
    // ms. Halving the tempo doubles that.
    time_listen(v, gensym("interval"));
    EXPECT_DOUBLE_EQ(o->interval, 2000);
    object_attr_setfloat(itm(), gensym("tempo"), 60);
    EXPECT_DOUBLE_EQ(o->interval, 4000) << "the tempo attribute's change reaches the listener";
    itm_settimesignature(itm(), 3, 4);
    EXPECT_DOUBLE_EQ(time_getticks(v), 1440);
    // The sign tells where the value lies as seen from the playhead: 1 while 1440 is still ahead
    // of 0, 0 when they meet, -1 once the playhead is past it.
    EXPECT_EQ(time_comparecounter(v, itm()), 1);
    itm_seek(itm(), 0, 1440);
    EXPECT_EQ(time_comparecounter(v, itm()), 0);
    itm_seek(itm(), 1440, 2000);
    EXPECT_EQ(time_comparecounter(v, itm()), -1);
}

// Every value hears the global transport; a value on a transport of another scheduler (another thread) must not
// act on the global transport's tempo or time-signature notices.
TEST_F(TimeValueTest, NoticesOfAnotherTransportAreNotFollowed)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT | TIME_FLAGS_POSITION |
                           TIME_FLAGS_CHECKSCHEDULE);
    set("delay", atoms({"3.1.0"}));
    ASSERT_NE(itm(), itm_getglobal());
    time_listen(v, gensym("interval"));
    // time_listen has just filled the field, so it is overwritten with a number no conversion
    // could give; any write caused by the global transport would show.
    o->interval = -1;
    // Setting a value with CHECKSCHEDULE may already have asked, so the test compares with this
    // count and not with zero.
    const long asked = o->asked;
    t_itm *g = itm_getglobal();
    object_attr_setfloat(g, gensym("tempo"), 60);
    itm_settimesignature(g, 3, 4);
    EXPECT_DOUBLE_EQ(o->interval, -1) << "the global tempo is not this value's";
    EXPECT_EQ(o->asked, asked) << "nothing rescheduled from the global transport's notice";
    EXPECT_DOUBLE_EQ(time_getticks(v), 3840);
    // The global transport outlives this test, so its tempo and time signature are put back for
    // the tests that follow.
    object_attr_setfloat(g, gensym("tempo"), 120);
    itm_settimesignature(g, 4, 4);

    object_attr_setfloat(itm(), gensym("tempo"), 60);
    // 3840 ticks are eight quarter notes, one second each at 60.
    EXPECT_DOUBLE_EQ(o->interval, 8000) << "its own transport's tempo is followed";
    time_stop(v);
}

TEST_F(TimeValueTest, CanScheduleVetoes)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_CHECKSCHEDULE);
    set("delay", atoms({100, "ms"}));
    o->canschedule = 0;
    // Unlike time_schedule, this asks the owner first. The answer is 0, and the request is
    // dropped, not kept for later: nothing fires by 1200.
    time_mayschedule(v, nullptr);
    run_to(1200);
    EXPECT_TRUE(defers->empty());
    o->canschedule = 1;
    // Asked again at 1200, so the call comes at 1200 + 100 = 1300.
    time_mayschedule(v, nullptr);
    run_to(1300);
    EXPECT_EQ(defers->size(), 1u);
}

TEST_F(TimeValueTest, RateLimitCallsAtMostOncePerInterval)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQELEM);
    set("delay", atoms({100, "ms"}));
    std::vector<double> at;
    // The first request, at 1000, calls at once. Those at 1010 and 1020 fall inside the 100 ms
    // interval and merge into a single pending call at 1100, which in turn starts the next
    // interval.
    for (double t : {1000.0, 1010.0, 1020.0}) {
        run_to(t);
        time_schedule_limit(v, nullptr);
    }
    EXPECT_EQ(defers->size(), 1u);
    run_to(1099);
    EXPECT_EQ(defers->size(), 1u);
    run_to(1100);
    EXPECT_EQ(defers->size(), 2u) << "the pending call, once";
    run_to(1150);
    time_schedule_limit(v, nullptr);
    EXPECT_EQ(defers->size(), 2u) << "the interval counts from the pending call";
    run_to(1200);
    EXPECT_EQ(defers->size(), 3u);

    // Tempo-relative: the interval is in ticks of the running transport.
    set("delay", atoms({"4n"}));
    itm_resume(itm());
    // The new unit starts its own interval, so this request calls at once although the last call
    // was also at 1200. The next, at 1300, waits until 480 ticks have passed since 1200, which is
    // 1700.
    time_schedule_limit(v, nullptr);
    EXPECT_EQ(defers->size(), 4u);
    run_to(1300);
    time_schedule_limit(v, nullptr);
    EXPECT_EQ(defers->size(), 4u);
    run_to(1700);
    EXPECT_EQ(defers->size(), 5u);
    itm_pause(itm());
}

TEST_F(TimeValueTest, PhaseWithinTheValue)
{
    t_timevalue *v = delay(0);
    set("delay", atoms({480, "ticks"}));
    // 1200 ticks are two and a half lengths of 480, and the fraction 0.5 is the phase. The slope
    // is the phase gained per sample, hence 0 while stopped.
    itm_seek(itm(), 0, 1200);
    double phase = -1, slope = -1, ticks = 0;
    time_getphase(v, &phase, &slope, &ticks);
    EXPECT_DOUBLE_EQ(phase, 0.5);
    EXPECT_DOUBLE_EQ(slope, 0) << "stopped";
    EXPECT_DOUBLE_EQ(ticks, 1200);
    itm_resume(itm());
    time_getphase(v, &phase, &slope, nullptr);
    EXPECT_DOUBLE_EQ(slope, 1.0 / 22050) << "one quarter note at 120 is 22050 samples";
    itm_pause(itm());
    set("delay", atoms({100, "ms"}));
    // A fixed value has no place on the transport, so its phase is 0. Outputs that are not wanted
    // may be null.
    time_getphase(v, &phase, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(phase, 0);
}

TEST_F(TimeValueTest, CompanionAttributes)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    set("lookahead", atoms({20.0}));
    EXPECT_EQ(get("lookahead"), "20");
    // Stored negated, so that adding it to a due time moves the event earlier.
    EXPECT_DOUBLE_EQ(v->tv_lookahead, -20);
    set("eventlist", atoms({"verse"}));
    EXPECT_EQ(get("eventlist"), "verse");
    EXPECT_EQ(get("defer"), "0");
    EXPECT_EQ(std::string(object_attr_getsym(object_attr_get(o, gensym("delay")), gensym("style"))->s_name), "time");

    long ac = 0;
    atom *av = nullptr;
    // Asks for an attribute of an attribute. No quantize value exists in this owner, so the list
    // comes from the class: a ticks-only value offers just the tempo-relative units.
    object_attr_attr_getvalueof(o, gensym("quantize"), gensym("units"), &ac, &av);
    EXPECT_EQ(atoms_text(ac, av), "ticks bars.beats.units notevalues");
    sysmem_freeptr(av);
    ac = 0;
    av = nullptr;
    object_attr_attr_getvalueof(o, gensym("lookahead"), gensym("timeobj"), &ac, &av);
    EXPECT_EQ(atoms_text(ac, av), "delay");
    sysmem_freeptr(av);

    set("delay", atoms({100, "ms"}));
    // Quantize and transport mean nothing for a length in milliseconds, so they are disabled to
    // match the unit. The call is repeated after the unit changes to bring them back.
    time_enable_attributes(v);
    EXPECT_EQ(object_attr_getdisabled(o, gensym("quantize")), 1);
    EXPECT_EQ(object_attr_getdisabled(o, gensym("transport")), 1);
    set("delay", atoms({"4n"}));
    time_enable_attributes(v);
    EXPECT_EQ(object_attr_getdisabled(o, gensym("transport")), 0);
}

TEST_F(TimeValueTest, ChangingTheTransportMovesEveryValue)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    o->quantize = time_new(&o->ob, gensym("quantize"), nullptr, TIME_FLAGS_TICKSONLY);
    set("delay", atoms({"4n"}));
    itm_resume(itm());
    time_schedule(v, nullptr);
    t_itm *old = itm();
    EXPECT_EQ(get("transport"), "internal");
    set("transport", atoms({"tv_other"}));
    EXPECT_EQ(get("transport"), "tv_other");
    // Both values of the owner share the one transport attribute, and each sends "reschedule" for
    // itself. The pending clock is only unset; setting it on the new transport is left to the
    // owner's answer to that message.
    EXPECT_EQ(o->rescheduled, 2) << "once per value";
    EXPECT_EQ(time_getitm(v), time_getitm(o->quantize));
    EXPECT_NE(itm(), old);
    EXPECT_EQ(itm()->it_sched, s);
    EXPECT_EQ(v->tv_itmclock->ic_itm, nullptr) << "unset from the old transport";
    set("transport", atoms({"tv_other"}));
    EXPECT_EQ(o->rescheduled, 2) << "the same transport again changes nothing";
}

TEST_F(TimeValueTest, FreeingLeavesTheInterface)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    set("delay", atoms({"4n"}));
    time_listen(v, gensym("interval"));
    itm_resume(itm());
    time_schedule(v, nullptr);
    object_free(v);
    // Cleared because owner_free would otherwise free the value again in TearDown.
    o->delay = nullptr;
    EXPECT_EQ(time_getnamed(&o->ob, gensym("delay")), nullptr);
    EXPECT_EQ(get("delay"), "");
    // The freed value's clock was due at 1500, so running past it shows that no callback is left
    // behind.
    run_to(2000);
    EXPECT_TRUE(defers->empty());
}

TEST_F(TimeValueTest, SetclockBindingCarriesTheRemainingDelay)
{
    // The vector from atoms lives until the end of this whole expression, so its data pointer
    // holds for the length of the call.
    auto *sc = static_cast<t_setclock *>(object_new_typed(gensym("box"), gensym("setclock"), 1,
                                                          atoms({"tv_test_clock"}).data()));
    ASSERT_NE(sc, nullptr);
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK);
    set("delay", atoms({100, "ms"}));
    time_schedule(v, nullptr);
    run_to(1040);
    time_setclock(v, gensym("tv_test_clock"));   // 60 ms left, now on the setclock's time (0)
    run_to(1200);
    EXPECT_TRUE(defers->empty()) << "the scheduler no longer runs it";
    // The setclock stands at 0 when it takes over and the 60 ms left become a due time of 60 on
    // it, so 59 is still too early.
    setclock_float(sc, 59);
    EXPECT_TRUE(defers->empty());
    setclock_float(sc, 60);
    EXPECT_EQ(defers->size(), 1u);

    time_schedule(v, nullptr);   // 100 on the setclock: due at 160
    time_setclock(v, gensym(""));
    run_to(1299);
    EXPECT_EQ(defers->size(), 1u);
    // The scheduler stands at 1200 when the value leaves the setclock, and the setclock has not
    // moved from 60, so the full 100 ms remain and end at 1300.
    run_to(1300);
    EXPECT_EQ(defers->size(), 2u) << "back on the scheduler with the 100 ms left";
    object_free(sc);
}

TEST_F(TimeValueTest, FreeingTheLimiterQuantizeWhileACallIsPending)
{
    t_timevalue *v = delay(TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQELEM);
    o->quantize = time_new(&o->ob, gensym("quantize"), nullptr, TIME_FLAGS_TICKSONLY);
    set("quantize", atoms({"4n"}));
    set("delay", atoms({"8n"}));
    itm_resume(itm());
    // The interval is an eighth note, 240 ticks or 250 ms, so the request at 1100 falls inside it
    // and has to wait. The limiter keeps the quantize pointer for that pending call, which is what
    // makes freeing it delicate.
    time_schedule_limit(v, o->quantize);
    run_to(1100);
    time_schedule_limit(v, o->quantize);
    ASSERT_EQ(v->tv_limitpending, 1);
    object_free(o->quantize);
    // Nulled for owner_free, just as the limiter has to clear its own pointer: both would
    // otherwise reach a freed object.
    o->quantize = nullptr;
    EXPECT_EQ(v->tv_limitquantize, nullptr) << "the limiter forgets a freed quantize";
    run_to(3000);
    EXPECT_EQ(defers->size(), 2u) << "the pending call still runs";
    EXPECT_EQ(v->tv_limitpending, 0);
    itm_pause(itm());
}
