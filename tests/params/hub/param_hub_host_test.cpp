// The hub's host-device side with the test host: queries by index (and their first values for an index the
// hub does not hold), the default answered as the stored linear value, ramps from the host advanced by ticks
// that the real scheduler runs as logical time moves (never past the target), values and gestures written back
// as zero-padded automation records with the host's time, a full buffer refusing, the automation states asked
// after a swap, and the calls by name and the API calls; a box's own values heard by the hub at once and told
// to its clients once a main-thread turn.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"
#include "schedpoll.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "kernel/registry/notify.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *indexed_name(t_param_hub *hub, long index)
{
    return hub->current->index_table[index]->longname->s_name;
}

HubDial *hubdial_of_record(t_param_object *r)
{
    return (HubDial *)r->owner;
}

double now_ms()
{
    double t = 0;
    scheduler_gettime(scheduler_getglobal(), &t);
    return t;
}

/* A clock on the global scheduler that ticks the hub every 5 ms of logical time while it runs. */
struct Ticker {
    t_param_hub *hub;
    t_clock *clock = nullptr;
    long ticks = 0;
    static void fire(Ticker *t)
    {
        ++t->ticks;
        param_hub_tick(t->hub);
        clock_fdelay(t->clock, 5);
    }
    explicit Ticker(t_param_hub *h) : hub(h)
    {
        clock = clock_new_withscheduler(this, PLIX_METHOD(fire), scheduler_getglobal());
        EXPECT_NE(clock, nullptr);
        if (clock)
            clock_fdelay(clock, 5);
    }
    ~Ticker()
    {
        if (clock)
            clock_free(clock);
    }
};

/* A client of a hub that counts the value notices it hears: "param_valuechanged" with the flag it carried last,
   and "parameter_valuemodified". */
struct ValueListener {
    object ob;
    long changed;
    long lastflag;
    long modified;
};

void *valuelistener_notify(ValueListener *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("param_valuechanged")) {
        ++x->changed;
        x->lastflag = (long)(t_ptr_int)data;
    } else if (msg == gensym("parameter_valuemodified")) {
        ++x->modified;
    }
    return nullptr;
}

ValueListener *valuelistener_new()
{
    static plixclass *c = [] {
        plixclass *k = class_new("hubhosttest_valuelistener", nullptr, nullptr, (long)sizeof(ValueListener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(valuelistener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    auto *x = (ValueListener *)object_alloc(c);
    if (x) {
        x->changed = 0;
        x->lastflag = -1;
        x->modified = 0;
    }
    return x;
}

void run_main_queue()
{
    for (int i = 0; i < 64; ++i)
        sched_dequeue();
}

} // namespace

TEST(ParamHubHost, QueriesByIndexAnswerTheRecordOrTheirFirstValues)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 10", "parameter_modmode 2", "parameter_modrange -1 1"});
    t_param_object *i = set_dial(host.p, "i", {"parameter_type 1", "parameter_range 0 100", "parameter_modmode 2"});
    t_param_object *j = set_dial(host.p, "j", {"parameter_type 1", "parameter_modmode 4"});
    t_param_object *e = set_dial(host.p, "e", {"parameter_type 2", "parameter_enum lo mid hi"});
    ASSERT_TRUE(f && i && j && e);
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    long count = 0;
    ASSERT_EQ(param_hub_getparamcount(hub, &count), 0);
    ASSERT_EQ(count, 4);
    const long fi = param_hub_get_param_index(hub, gensym("f")), ii = param_hub_get_param_index(hub, gensym("i")),
               ji = param_hub_get_param_index(hub, gensym("j")), ei = param_hub_get_param_index(hub, gensym("e"));

    struct Case {
        long index;
        int type;
        float lo, hi;
        int modmode;
    } cases[] = {{fi, 0, 0, 10, 2}, {ii, 1, 0, 100, 0}, {ji, 1, 0, 127, 4}, {ei, 2, 0, 2, 0},
                 {99, -1, 0, 0, 0}, {-1, -1, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const t_plixerr want = c.type < 0 ? -1 : 0;
        int type = 55, mode = 55;
        float lo = 55, hi = 55;
        EXPECT_EQ(param_hub_getparamtype(hub, c.index, &type), want);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(param_hub_getparamvaluerange(hub, c.index, &lo, &hi), want);
        EXPECT_FLOAT_EQ(lo, c.lo);
        EXPECT_FLOAT_EQ(hi, c.hi);
        EXPECT_EQ(param_hub_getparammodmode(hub, c.index, &mode), want);
        EXPECT_EQ(mode, c.modmode);
        const char *name = "x";
        EXPECT_EQ(param_hub_getparamname(hub, c.index, &name), want);
        if (want == 0) {
            EXPECT_STREQ(name, indexed_name(hub, c.index));
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
    char **names = (char **)&count;
    int n = 9;
    ASSERT_EQ(param_hub_getparamenumnames(hub, ei, &names, &n), 0);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[0], "lo");
    EXPECT_STREQ(names[1], "mid");
    EXPECT_STREQ(names[2], "hi");
    EXPECT_EQ(param_hub_getparamenumnames(hub, fi, &names, &n), -1);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(n, 0);
    float mlo = 0, mhi = 0;
    EXPECT_EQ(param_hub_getparammodrange(hub, fi, &mlo, &mhi), 0);
    EXPECT_FLOAT_EQ(mlo, -1);
    EXPECT_FLOAT_EQ(mhi, 1);
}

TEST(ParamHubHost, TheDefaultIsTheStoredLinearValueNotConvertedAgain)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 10", "parameter_exponent 3"});
    ASSERT_NE(f, nullptr);
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_EQ(param_hub_setparamvaluebyname(hub, gensym("f"), 5), 0);
    const double linear = f->linear_value;
    // The case only means something when converting again would change the value.
    ASSERT_GT(std::abs(param_object_real2linear(f, linear) - linear), 1e-3);
    float value = -1;
    int flag = 0;
    ASSERT_EQ(param_hub_getparamdefault(hub, f->index, &value, &flag), 0);
    EXPECT_FLOAT_EQ(value, (float)linear);
    EXPECT_EQ(flag, 1);
    double back = 0;
    ASSERT_EQ(param_hub_getparamvaluebyname(hub, gensym("f"), &back), 0);
    EXPECT_NEAR(back, 5, 1e-9);
}

TEST(ParamHubHost, AHostRampAdvancesWithLogicalTimeAndStopsAtItsTarget)
{
    HostPatcher host(64);
    ASSERT_NE(host.p, nullptr);
    t_jbox *box = named_dial(host.p, "f");
    t_param_object *f = record_of(box);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(hub_param_set(f, "parameter_range 0 1"), 0);
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    ASSERT_GE(f->index, 0);
    Ticker ticker(hub);
    const double base = now_ms();
    // A jump lands at once.
    ASSERT_EQ(param_hub_setautomationvalue(hub, f->index, 0.25, base, 0, 0), 0);
    EXPECT_DOUBLE_EQ(hubdial_of(box)->value, 0.25);
    // A ramp of 0.5 over 100 ms moves 0.005 per ms as the scheduler ticks.
    ASSERT_EQ(param_hub_setautomationvalue(hub, f->index, 0.75, base, 100, 0), 0);
    EXPECT_DOUBLE_EQ(f->automation.increment, 0.005);
    double last = 0.25;
    for (double t = 5; t <= 160; t += 5) {
        plixtest_poll_at(base + t);
        const double v = hubdial_of(box)->value;
        EXPECT_GE(v, last - 1e-12) << t;
        EXPECT_LE(v, 0.75 + 1e-12) << t;
        if (t <= 95) {
            EXPECT_LT(v, 0.75) << t;
        }
        last = v;
    }
    EXPECT_GT(ticker.ticks, 20);
    EXPECT_NEAR(hubdial_of(box)->value, 0.75, 1e-9);
    EXPECT_EQ(f->automation.increment, 0);
    // Nothing stays queued once the ramp is over.
    EXPECT_EQ(hub->touched_current->count, 0);
    // Host automation is not written back to the host.
    EXPECT_TRUE(host.written().empty());
}

TEST(ParamHubHost, OwnValuesAndGesturesAreWrittenAsZeroPaddedRecordsWithTheHostsTime)
{
    HostPatcher host(8);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 1"});
    set_dial(host.p, "g");
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->plug_interface, &host.plug->ob);
    host.plug->audio->now = 123456789012LL;
    ASSERT_EQ(param_object_set_automation_value(f, param_object_real2linear(f, 0.25)), 0);
    param_hub_begingesture(hub);
    param_hub_endgesture(hub);
    ASSERT_EQ(host.written().size(), 3u);
    struct Want {
        int64_t index;
        float value;
    } want[] = {{f->index, 0.25f}, {PARAM_GESTURE_INDEX, 1.0f}, {PARAM_GESTURE_INDEX, 0.0f}};
    static_assert(sizeof(t_param_automation_record) == 40, "the host reads 40-byte records");
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const t_param_automation_record &r = host.written()[k];
        EXPECT_EQ(r.time, 123456789012LL);
        EXPECT_EQ(r.index, want[k].index);
        EXPECT_FLOAT_EQ(r.value, want[k].value);
        const std::vector<unsigned char> &bytes = (*host.plug->buffer->bytes)[k];
        for (size_t b = offsetof(t_param_automation_record, value) + sizeof(float); b < bytes.size(); ++b)
            EXPECT_EQ(bytes[b], 0) << "byte " << b;
    }
    EXPECT_DOUBLE_EQ(hubdial_of_record(f)->value, 0.25);
}

TEST(ParamHubHost, AFullParameterBufferRefusesTheValue)
{
    HostPatcher host(2);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 10"});
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(param_hub_write_param_automation(hub, 0, 1.0f), 0);
    EXPECT_EQ(param_hub_write_param_automation(hub, 0, 2.0f), 0);
    EXPECT_EQ(param_hub_write_param_automation(hub, 0, 3.0f), -1);
    ASSERT_EQ(param_object_set_automation_value(f, 4), 0);
    EXPECT_EQ(param_hub_create_param_automation(hub, f), -1);
    ASSERT_EQ(host.written().size(), 2u);
    EXPECT_FLOAT_EQ(host.written()[1].value, 2.0f);
}

TEST(ParamHubHost, TheDeviceIsAskedForEachIndexsAutomationStateAfterASwap)
{
    HostPatcher host(8);
    ASSERT_NE(host.p, nullptr);
    t_param_object *a = set_dial(host.p, "a");
    t_param_object *b = set_dial(host.p, "b");
    ASSERT_TRUE(a && b);
    (*host.device->parameter_states)[0] = 3;   // index 1 answers a symbol: 0
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    b->automation_state = 9;
    // The swap asks the states from the main queue's tail: run everything before it too (a process that starts
    // with this test still holds the start-up's queued calls, more than one service runs).
    drain_main_queue();
    EXPECT_EQ(a->automation_state, 3);
    EXPECT_EQ(b->automation_state, 0);
    EXPECT_GE(host.device->asked, 2);
    // Focus goes to the device by index; the learning mode asks only a device that has the call.
    param_hub_wants_focus(hub, b);
    ASSERT_EQ(host.device->focused->size(), 1u);
    EXPECT_EQ(host.device->focused->back(), b->index);
    EXPECT_EQ(b->focus, 1);
    param_hub_unselect_device(hub);
    EXPECT_EQ(b->focus, 0);
    EXPECT_EQ(object_attr_getlong(a, gensym("parameter_learning_mode")), 0);
    EXPECT_EQ(param_hub_getdevicestate(hub), 0u);
    host.device->state = 6;
    EXPECT_EQ(param_hub_getdevicestate(hub), 6u);
}

TEST(ParamHubHost, CallsByNameSeeIndexedRecordsAndApiCallsSeeEveryNumberInUse)
{
    HostPatcher host(8);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 10", "parameter_units Hz"});
    set_dial(host.p, "hidden", {"parameter_invisible 2"});
    set_dial(host.p, "blob", {"parameter_type 3"});
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    t_param_object *found = nullptr;
    EXPECT_EQ(param_hub_getnamedparameter(hub, gensym("f"), &found), 0);
    EXPECT_EQ(found, f);
    EXPECT_EQ(param_hub_getnamedparameter(hub, gensym("hidden"), &found), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(param_hub_setparamvaluebyname(hub, gensym("f"), 7), 0);
    EXPECT_DOUBLE_EQ(hubdial_of_record(f)->value, 7);
    EXPECT_EQ(param_hub_setparamvaluebyname(hub, gensym("hidden"), 7), -1);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(param_hub_getparaminfobyname(hub, gensym("f"), &ac, &av), 0);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(atom_getsym(av), gensym("min"));
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 10);
    EXPECT_EQ(atom_getsym(av + 5), gensym("Hz"));
    sysmem_freeptr(av);
    long untouched = 77;
    atom *none = nullptr;
    EXPECT_EQ(param_hub_getparaminfobyname(hub, gensym("hidden"), &untouched, &none), 0);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(param_hub_api_getparamcount(hub), 2);
    t_atomarray *names = param_hub_api_getparamnames(hub);
    ASSERT_NE(names, nullptr);
    long n = 0;
    atom *nv = nullptr;
    atomarray_getatoms(names, &n, &nv);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getsym(nv), gensym("f"));
    EXPECT_EQ(atom_getsym(nv + 1), gensym("hidden"));
    object_free(names);
    EXPECT_EQ(param_hub_api_verify_paramname(hub, gensym("hidden")), 1);
    EXPECT_EQ(param_hub_api_verify_paramname(hub, gensym("blob")), 0);
    t_param_api_info info{};
    ASSERT_EQ(param_hub_api_getinfo(hub, gensym("f"), &info), 0);
    EXPECT_EQ(info.owner, f->owner);
    EXPECT_EQ(info.type, 0);
    EXPECT_DOUBLE_EQ(info.maximum, 10);
    EXPECT_EQ(param_hub_api_getinfo(hub, gensym("blob"), &info), -1);
    EXPECT_NE(param_hub_api_box_fromparamname(hub, gensym("f")), nullptr);

    // Assignment texts from the host: by kind, bounded.
    struct Case {
        long kind;
        std::string text;
        t_plixerr answer;
        const char *attr;
        const char *after;
    } cases[] = {{1, "CC 7", 0, "parameter_assignment_text_midi", "CC 7"},
                 {2, "K", 0, "parameter_assignment_text_key", "K"},
                 {3, "Macro 2", 0, "parameter_assignment_text_macro", "Macro 2"},
                 {4, "ignored", 0, "parameter_assignment_text_midi", "CC 7"},
                 {1, std::string(PARAM_NAME_MAX + 1, 'x'), -1, "parameter_assignment_text_midi", "CC 7"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(param_hub_assignment_changed(hub, f->index, c.kind, c.text.c_str()), c.answer);
        EXPECT_STREQ(object_attr_getsym(f, gensym(c.attr))->s_name, c.after);
    }
}

TEST(ParamHubHost, ABoxsOwnValueChangesTellTheHubsClientsOncePerMainThreadTurn)
{
    HostPatcher host(64);
    ASSERT_NE(host.p, nullptr);
    t_param_object *f = set_dial(host.p, "f", {"parameter_range 0 10"});
    t_param_object *g = set_dial(host.p, "g", {"parameter_range 0 10", "parameter_invisible 2"});
    ASSERT_TRUE(f && g);
    t_param_hub *hub = gathered_hub(host.p);
    ASSERT_NE(hub, nullptr);
    ValueListener *heard = valuelistener_new();
    ASSERT_NE(heard, nullptr);
    ASSERT_EQ(object_attach_byptr(heard, hub), PLIX_ERR_NONE);
    run_main_queue();
    heard->changed = heard->modified = 0;

    // Each box reports values of its own the way a box under the mouse does; the hub hears every one at once
    // and tells its clients of the change once, when the main thread next runs its queue. Only a change of a
    // record that is not hidden carries the flag.
    struct Case {
        t_param_object *record;
        long flag;
        size_t toHost;
    } cases[] = {{f, 1, 10}, {g, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record->longname->s_name);
        heard->changed = heard->modified = 0;
        const size_t before = host.written().size();
        for (int i = 1; i <= 10; ++i) {
            double real = 0.5 * i;
            ASSERT_EQ(object_parameter_value_set(c.record->owner, PARAM_VALUE_REAL, nullptr, &real, 1), 0);
        }
        EXPECT_DOUBLE_EQ(hubdial_of_record(c.record)->value, 5.0);
        EXPECT_EQ(heard->modified, 10) << "each value is heard by the hub as it is set";
        EXPECT_EQ(heard->changed, 0) << "the change notice waits for the main thread's queue";
        run_main_queue();
        EXPECT_EQ(heard->changed, 1) << "ten values, one notice";
        EXPECT_EQ(heard->lastflag, c.flag);
        EXPECT_EQ(host.written().size() - before, c.toHost) << "each value reaches the host once, hidden ones never";
    }
    object_detach_byptr(heard, hub);
    object_free(heard);
}
