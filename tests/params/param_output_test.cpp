// Parameter output timing through a real record and a valued owner: setting states on the event context
// stack, ramps (a ramp never passes its target, a jump lands), outputs at the same logical time, the speed
// limit thinning a burst to its last value on the scheduler, deferral to the main thread, the output without
// notification, the modulation modes, and sets refused while the owner is being written.
#include <gtest/gtest.h>

#include "params/param_owner_helper.h"
#include "schedpoll.h"

#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/eventcontext.h"
#include "params/param_object.h"
#include "params/param_output.h"

#include <thread>

namespace {

/* A loaded Float record 0..100 of a valued owner, with its last output at t0. */
struct Loaded : ParamFixtureRecord {
    explicit Loaded(double t0 = 0) : ParamFixtureRecord(PARAM_TYPE_FLOAT, 0, 100, PARAM_UNIT_NATIVE, false, true)
    {
        EXPECT_NE(p, nullptr);
        if (!p)
            return;
        p->loaded = 1;
        p->last_output_time = t0;
        owner->sets = 0;
    }
};

TEST(ParamOutput, SettingStatesNestOnTheThreadAndNameTheirRecord)
{
    Loaded a, b;
    ASSERT_NE(a.p, nullptr);
    ASSERT_NE(b.p, nullptr);
    EXPECT_EQ(param_get_setting_state(a.p), -1);
    EXPECT_EQ(param_get_notify_state(a.p), 1);
    param_begin_setting_state(a.p, 1, 1);
    param_begin_setting_state(b.p, 3, 0);
    EXPECT_EQ(param_get_setting_state(a.p), 1);
    EXPECT_EQ(param_get_notify_state(a.p), 1);
    EXPECT_EQ(param_get_setting_state(b.p), 3);
    EXPECT_EQ(param_get_notify_state(b.p), 0);
    param_begin_setting_state(a.p, 2, 0);
    EXPECT_EQ(param_get_setting_state(a.p), 2);
    EXPECT_EQ(param_get_notify_state(a.p), 0);
    // Another thread sees none of them.
    long other = 99;
    std::thread([&] { other = param_get_setting_state(a.p); }).join();
    EXPECT_EQ(other, -1);
    param_end_setting_state(a.p);
    EXPECT_EQ(param_get_setting_state(a.p), 1);
    param_end_setting_state(b.p);
    param_end_setting_state(a.p);
    EXPECT_EQ(param_get_setting_state(a.p), -1);
    EXPECT_EQ(param_get_setting_state(b.p), -1);
    // State -1 opens 0.
    param_begin_setting_state(a.p, -1, 1);
    EXPECT_EQ(param_get_setting_state(a.p), 0);
    param_end_setting_state(a.p);
}

TEST(ParamOutput, EndOfAHostRestoreAndMappingAreSeenOnTheStack)
{
    Loaded a;
    ASSERT_NE(a.p, nullptr);
    object *device = &a.owner->ob;
    EXPECT_FALSE(object_parameter_is_in_endrestorepreset(device));
    for (int64_t variant : {(int64_t)0x904, (int64_t)0x904 | ((int64_t)1 << 28)}) {
        eventcontext_begin(EVENTCONTEXT_KIND_PARAMETER, variant, (t_ptr_int)device, nullptr);
        EXPECT_TRUE(object_parameter_is_in_endrestorepreset(device));
        EXPECT_FALSE(object_parameter_is_in_endrestorepreset(&a.p->ob));
        eventcontext_end();
    }
    EXPECT_FALSE(object_parameter_enable_inmapping());
    eventcontext_begin(EVENTCONTEXT_KIND_PARAMETERMAPPING, 4096, 0, nullptr);
    EXPECT_TRUE(object_parameter_enable_inmapping());
    eventcontext_end();
}

TEST(ParamOutput, ARampNeverPassesItsTargetAndAJumpLands)
{
    struct Tick {
        double at, value;
    };
    struct Case {
        double increment, remaining;
        std::vector<Tick> ticks;
    } cases[] = {
        // 0.5 per ms for 10 ms from 0: the ramp ends at 5.
        {0.5, 10, {{0, 0}, {4, 2}, {12, 5}, {20, 5}}},
        {-0.25, 8, {{2, -0.5}, {6, -1.5}, {100, -2}}},
        // No time left: the increment is added at once, whenever the tick comes.
        {3, 0, {{0, 3}, {5, 3}}},
    };
    for (const Case &c : cases) {
        Loaded r;
        ASSERT_NE(r.p, nullptr);
        ASSERT_EQ(param_set(r.p, "parameter_range -100 100"), 0);
        r.p->automation = {0, c.increment, 0, c.remaining};
        r.p->speedlim = 0;
        for (const Tick &t : c.ticks) {
            param_object_tick(r.p, 0, t.at);
            EXPECT_DOUBLE_EQ(r.p->automation.value, t.value) << c.increment << " at " << t.at;
        }
        EXPECT_EQ(r.p->automation.increment, 0);
        EXPECT_DOUBLE_EQ(r.owner->value, c.ticks.back().value);
    }
}

TEST(ParamOutput, TheOutputWritesTheOwnerUnderStateTwoAndRefusesSetsFromInside)
{
    Loaded r;
    ASSERT_NE(r.p, nullptr);
    ASSERT_EQ(param_set(r.p, "parameter_exponent 2"), 0);
    r.p->automation.value = 50;
    param_object_tick(r.p, 1, 0);
    EXPECT_EQ(r.owner->sets, 1);
    EXPECT_DOUBLE_EQ(r.owner->value, 25);  // the real form of linear 50
    EXPECT_EQ(r.owner->last_state, 2);
    EXPECT_EQ(r.owner->last_notify, 1);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 50);
    EXPECT_EQ(r.p->busy, 0);
    // A set the owner makes while being written is refused.
    r.owner->reenter = 1;
    r.p->automation.value = 60;
    param_object_tick(r.p, 1, 0);
    EXPECT_EQ(r.owner->sets, 2);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 60);
    r.owner->reenter = 0;
    // In state 3 nothing is written.
    param_begin_setting_state(r.p, 3, 1);
    param_object_parameter_tarvixval_setter(r.p, 10);
    param_end_setting_state(r.p);
    EXPECT_EQ(r.owner->sets, 2);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 60);
    // Blob and File write nothing.
    ASSERT_EQ(param_set(r.p, "parameter_type 3"), 0);
    const long before = r.owner->sets;
    param_object_parameter_tarvixval_setter(r.p, 10);
    EXPECT_EQ(r.owner->sets, before);
}

TEST(ParamOutput, TwoTicksAtOneTimeBothOutputAndNothingMovedOutputsNothing)
{
    Loaded r;
    ASSERT_NE(r.p, nullptr);
    r.p->speedlim = 50;
    r.p->automation.value = 10;
    param_object_tick(r.p, 1, 0);
    param_object_tick(r.p, 1, 0);
    EXPECT_EQ(r.owner->sets, 2);
    param_object_tick(r.p, 0, 0);  // no ramp, not forced, nothing pending
    EXPECT_EQ(r.owner->sets, 2);
    // Not loaded, or busy: no tick at all.
    r.p->loaded = 0;
    param_object_tick(r.p, 1, 0);
    r.p->loaded = 1;
    r.p->busy = 1;
    param_object_tick(r.p, 1, 0);
    r.p->busy = 0;
    EXPECT_EQ(r.owner->sets, 2);
}

TEST(ParamOutput, TheSpeedLimitThinsABurstToItsLastValue)
{
    // The timer thread stays out of the scheduler while the test runs: a poll of its own between the ticks moved
    // the time the speed limit counts from, and the test's polls then came too early (seen under load).
    t_critical region = scheduler_get_timer_critical(scheduler_getglobal());
    critical_enter(region);
    struct Leave {
        t_critical r;
        ~Leave() { critical_exit(r); }
    } leave{region};
    double base = 0;
    scheduler_gettime(scheduler_getglobal(), &base);
    Loaded r(base);
    ASSERT_NE(r.p, nullptr);
    r.p->speedlim = 50;
    r.p->automation.value = 10;
    param_object_tick(r.p, 1, base + 10);  // arms the clock for 40 ms
    r.p->automation.value = 20;
    param_object_tick(r.p, 1, base + 20);  // re-arms it for 30 ms
    EXPECT_EQ(r.owner->sets, 0);
    plixtest_poll_at(base + 29);
    EXPECT_EQ(r.owner->sets, 0);
    plixtest_poll_at(base + 31);
    EXPECT_EQ(r.owner->sets, 1);
    EXPECT_DOUBLE_EQ(r.owner->value, 20);
    plixtest_poll_at(base + 45);  // the cancelled first arming never fires
    EXPECT_EQ(r.owner->sets, 1);
}

TEST(ParamOutput, OtherThreadsDeferToTheMainThreadUnlessNotNotifying)
{
    Loaded r;
    ASSERT_NE(r.p, nullptr);
    r.p->defer_output = 1;
    r.p->speedlim = 1;
    r.p->automation.value = 30;
    // Start-up leaves calls on the queue (a class-information look-up for each box class), more than one
    // service runs: serve them first, so that the one service below reaches what the other thread queued.
    for (int i = 0; i < 1000 && !sched_idledequeue(); i++)
        sched_dequeue();
    sched_dequeue();
    std::thread([&] { param_object_tick(r.p, 1, 100); }).join();
    EXPECT_EQ(r.owner->sets, 0);
    sched_dequeue();
    EXPECT_EQ(r.owner->sets, 1);
    EXPECT_DOUBLE_EQ(r.owner->value, 30);
    EXPECT_EQ(r.owner->last_state, 2);
    // Without notification the output is made at once, on that thread.
    r.p->automation.value = 40;
    std::thread([&] {
        param_begin_setting_state(r.p, 0, 0);
        param_object_tick(r.p, 1, 300);
        param_end_setting_state(r.p);
    }).join();
    EXPECT_EQ(r.owner->sets, 2);
    EXPECT_DOUBLE_EQ(r.owner->value, 40);
    EXPECT_EQ(r.owner->last_notify, 0);
}

TEST(ParamOutput, ModulationModesShapeTheOutput)
{
    struct Case {
        const char *mode;
        double a, m, out;
    } cases[] = {
        {"0", 40, 0.7, 40},
        {"1", 40, 1, 40},
        {"1", 40, 0, 20},       // the midpoint of lmin (0) and a
        {"2", 40, 0.5, 60},     // a below the middle: a + m (a - lmin)
        {"2", 80, 0.5, 90},     // above: a + m (lmax - a)
        {"2", 40, -1, 0},
        {"3", 40, 0.5, 65},     // a + range / 2 * m
        {"3", 90, 1, 100},      // limited
        {"4", 40, 7, 47},
        {"4", 40, -70, 0},
    };
    for (const Case &c : cases) {
        Loaded r;
        ASSERT_NE(r.p, nullptr);
        const std::string set = std::string("parameter_modmode ") + c.mode;
        ASSERT_EQ(param_set(r.p, set.c_str()), 0);
        r.p->automation.value = c.a;
        r.p->modulation.value = c.m;
        param_object_tick(r.p, 1, 0);
        EXPECT_DOUBLE_EQ(r.owner->value, c.out) << "mode " << c.mode << " a " << c.a << " m " << c.m;
    }
}

} // namespace
