// The scheduler and timing messages of the application object against the kernel's scheduler, timer and
// queues: accepted ranges (everything else changes nothing), the replies of the queries, the overdrive locks
// and the purge test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "schedpoll.h"

namespace {

// NaN compares false with every number, itself included, so a range check written as "refuse when
// below or above" would let it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts the clocks waiting in the global scheduler by walking its linked list. The clock mutex is
// held for the whole walk, because a clock set or fired meanwhile could change the links being
// followed.
long global_clocks()
{
    t_scheduler *g = scheduler_getglobal();
    t_systhread_mutex m = scheduler_get_clock_mutex(g);
    systhread_mutex_lock(m);
    long n = 0;
    for (t_clock *c = *scheduler_getclkset(g); c; c = c->c_next)
        n++;
    systhread_mutex_unlock(m);
    return n;
}

// Records the timing settings that live in kernel globals and puts them back after each test, so
// the order of the tests does not matter. The event interval and overdrive are not among them: a
// test that changes those has to restore them itself.
class SchedMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(appobject(), nullptr);
        interval_ = systimer_getinterval();
        flushrate_ = g_plix_flushrate;
        // The setters double as getters: -1 leaves the value alone, and the current one comes back
        // through the first argument here and as the return value in the three throttle calls
        // below.
        sched_setslop(&slop_, -1.0);
        poll_ = sched_setpollthrottle(-1, nullptr);
        queue_ = sched_setqueuethrottle(-1, nullptr);
        sysq_ = sysqelem_setthrottle(-1, nullptr);
        g_plix_optionsdirty = 0;
    }
    void TearDown() override
    {
        systimer_setinterval(interval_);
        g_plix_flushrate = flushrate_;
        sched_setslop(nullptr, slop_);
        sched_setpollthrottle(poll_, nullptr);
        sched_setqueuethrottle(queue_, nullptr);
        sysqelem_setthrottle(sysq_, nullptr);
        // Set to 1 outright, since SetUp records no earlier value for it.
        g_plix_flush = 1;
        g_plix_optionsdirty = 0;
    }
    double interval_ = 0, flushrate_ = 0, slop_ = 0;
    long poll_ = 0, queue_ = 0, sysq_ = 0;
};

TEST_F(SchedMessagesTest, IntervalAcceptsOneToTwentyMilliseconds)
{
    // Both ends of the range are accepted, 1 and 20, while 0.5 and 20.5 fall just outside.
    struct Case {
        double value;
        bool taken;
    } cases[] = {{0.5, false},  {25, false}, {0, false}, {-3, false}, {kNaN, false},
                 {20.5, false}, {1, true},   {20, true}, {7.5, true}};
    ReplyProbe probe;
    for (const Case &c : cases) {
        // The starting value 3.0 is none of the cases, so a refused value shows as 3.0 and a taken
        // one as itself. The dirty flag is cleared as well, because it must rise only for a value
        // that was taken.
        systimer_setinterval(3.0);
        g_plix_optionsdirty = 0;
        appsend("interval", {F(c.value)});
        EXPECT_EQ(systimer_getinterval(), c.taken ? c.value : 3.0) << c.value;
        EXPECT_EQ(g_plix_optionsdirty, c.taken ? 1 : 0) << c.value;
        EXPECT_GE(systimer_getinterval(), 1.0);
    }
    systimer_setinterval(2.5);
    appsend("sendinterval", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float 2.5"});
}

TEST_F(SchedMessagesTest, RefreshRateIsStoredAsAPeriod)
{
    ReplyProbe probe;
    appsend("refreshrate", {F(60)});
    // The global holds milliseconds between refreshes: a rate of 60 is stored as 1000 / 60, about
    // 16.67, and the query divides again to answer 60.
    EXPECT_NEAR(g_plix_flushrate, 1000.0 / 60, 1e-9);
    appsend("getrefreshrate", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float 60"});

    // 0 and numbers that are not finite keep the period.
    for (double bad : {0.0, kNaN, std::numeric_limits<double>::infinity()}) {
        // Infinity matters as much as 0 here: 1000 divided by it would store a period of 0.
        appsend("refreshrate", {F(bad)});
        EXPECT_NEAR(g_plix_flushrate, 1000.0 / 60, 1e-9) << bad;
    }

    // A negative rate keeps its sign: the system queue reads it as a lower bound between runs.
    appsend("refreshrate", {F(-30)});
    EXPECT_NEAR(g_plix_flushrate, -1000.0 / 30, 1e-9);
    appsend("getrefreshrate", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float -30"});

    // A period of 0 answers 0 instead of dividing by it.
    g_plix_flushrate = 0;
    // Written straight to the global, as the message has just been shown to refuse the rates that
    // would lead to a period of 0.
    appsend("getrefreshrate", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float 0"});
}

TEST_F(SchedMessagesTest, RefreshPeriodIsHandedToTheGraphicsEngineWhateverTheRate)
{
    // Static, because the seam is a plain function pointer: only a lambda without captures
    // converts to one, and such a lambda can still reach a static variable.
    static double handed;
    handed = -1;
    g_appsettings_seams.jgraphics_setwindowrefreshperiod = [](double ms) { handed = ms; };
    appsend("refreshrate", {F(50)});
    EXPECT_DOUBLE_EQ(handed, 20.0);
    // Reset so that the next check proves a second call. Rate 0 is refused, yet the engine must be
    // handed the period again, still 1000 / 50 = 20.
    handed = -1;
    appsend("refreshrate", {F(0)});
    EXPECT_DOUBLE_EQ(handed, 20.0); // the period in force, unchanged
    g_appsettings_seams.jgraphics_setwindowrefreshperiod = g_appsettings_seams_defaults.jgraphics_setwindowrefreshperiod;
}

TEST_F(SchedMessagesTest, ThrottlesTakeOnlyPositiveValues)
{
    // Each row pairs the two messages with a direct read of the kernel's value, so the setter is
    // checked without relying on the query message.
    struct Throttle {
        const char *set;
        const char *get;
        long (*read)();
    } throttles[] = {
        {"setpollthrottle", "getpollthrottle", [] { return sched_setpollthrottle(-1, nullptr); }},
        {"setqueuethrottle", "getqueuethrottle", [] { return sched_setqueuethrottle(-1, nullptr); }},
        {"setsysqelemthrottle", "getsysqelemthrottle", [] { return sysqelem_setthrottle(-1, nullptr); }},
    };
    ReplyProbe probe;
    for (const Throttle &t : throttles) {
        appsend(t.set, {L(17)});
        EXPECT_EQ(t.read(), 17) << t.set;
        appsend(t.set, {L(0)});
        appsend(t.set, {L(-1)}); // -1 would otherwise be the kernel's "only read"
        appsend(t.set, {L(-40)});
        EXPECT_EQ(t.read(), 17) << t.set;
        appsend(t.get, {probe.name()});
        EXPECT_EQ(probe.take(), std::vector<std::string>{"int 17"}) << t.get;
    }
}

TEST_F(SchedMessagesTest, SlopTakesOneMillisecondOrMore)
{
    ReplyProbe probe;
    appsend("setslop", {F(30)});
    // 0.99 lies just under the limit, and the 1 sent further down lies exactly on it and is taken.
    for (double bad : {0.99, 0.0, -5.0, kNaN})
        appsend("setslop", {F(bad)});
    appsend("getslop", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float 30"});
    appsend("setslop", {F(1)});
    appsend("getslop", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"float 1"});
}

TEST_F(SchedMessagesTest, EventIntervalSetsTheAttributeForValuesAboveZero)
{
    auto *x = (t_plix *)appobject();
    // The fixture does not cover this field, so the test keeps the old value and writes it back at
    // the end.
    const t_atom_long before = x->eventinterval;
    ReplyProbe probe;
    appsend("seteventinterval", {L(7)});
    EXPECT_EQ(x->eventinterval, 7);
    appsend("seteventinterval", {L(0)});
    appsend("seteventinterval", {L(-2)});
    EXPECT_EQ(x->eventinterval, 7);
    appsend("geteventinterval", {probe.name()});
    EXPECT_EQ(probe.take(), std::vector<std::string>{"int 7"});
    x->eventinterval = before;
}

TEST_F(SchedMessagesTest, RefreshSwitch)
{
    ReplyProbe probe;
    appsend("enablerefresh", {L(0)});
    appsend("getenablerefresh", {probe.name()});
    // Any value other than 0 counts as on: 9 is answered as 1. The probe gathers both replies in
    // order until take() is called.
    appsend("enablerefresh", {L(9)});
    appsend("getenablerefresh", {probe.name()});
    EXPECT_EQ(probe.take(), (std::vector<std::string>{"int 0", "int 1"}));
}

TEST_F(SchedMessagesTest, QueriesWithoutAReceiverSendNothing)
{
    PostCapture cap;
    // The name is a valid symbol with nothing bound to receive the reply. Each query must still
    // return 0 and post no error.
    for (const char *q : {"sendinterval", "getslop", "getpollthrottle", "getrefreshrate", "checkpreempt"})
        EXPECT_EQ(appsend(q, {S("appmsg_nobody_here")}), 0) << q;
    EXPECT_EQ(cap.text(), "");
}

TEST_F(SchedMessagesTest, PreemptSetsTheWantedOverdriveThatCheckpreemptAnswers)
{
    ReplyProbe probe;
    // The wanted state is kept as 0 or 1, so 5 is answered as 1.
    appsend("preempt", {L(5)});
    appsend("checkpreempt", {probe.name()});
    appsend("preempt", {L(0)});
    appsend("checkpreempt", {probe.name()});
    EXPECT_EQ(probe.take(), (std::vector<std::string>{"int 1", "int 0"}));
}

TEST_F(SchedMessagesTest, PreemptSwitchesTheSchedulerAndALockGivesBackWhatItFound)
{
    object *x = appobject();
    appsend("preempt", {L(1)});
    EXPECT_EQ(g_plix_preempt, 1);
    appsend("preempt", {L(0)});
    EXPECT_EQ(g_plix_preempt, 0);

    // Tracing starts (lock with 0), the user switches overdrive on meanwhile, tracing stops: the state found
    // by the lock comes back.
    object_method(x, gensym("lockoverdrive"), 0);
    appsend("preempt", {L(1)});
    EXPECT_EQ(g_plix_preempt, 1);
    object_method(x, gensym("unlockoverdrive"), 0);
    EXPECT_EQ(g_plix_preempt, 0);
    appsend("preempt", {L(0)});
}

// Follows the lock count and the overdrive state through several nestings. The first lock
// remembers the state it found, inner locks and unlocks leave the state as it is, and the unlock
// that brings the count to 0 restores what was remembered. Each block has to end with the count at
// 0, since the next one starts from there.
TEST_F(SchedMessagesTest, NestedOverdriveLocksNeverSwitchOverdriveOnByThemselves)
{
    object *x = appobject();
    // Called through object_method, because these two messages cannot be reached by a typed
    // message, as a later test checks.
    auto lock = [x](long flag) { object_method(x, gensym("lockoverdrive"), flag); };
    auto unlock = [x](long flag) { object_method(x, gensym("unlockoverdrive"), flag); };
    ASSERT_EQ(g_plix_preempt, 0);

    // Two nested debugger locks while overdrive is off: off all along, then off restored.
    lock(0);
    lock(0);
    EXPECT_EQ(g_plix_lockpreempt, 2);
    unlock(0);
    EXPECT_EQ(g_plix_preempt, 0);
    unlock(0);
    EXPECT_EQ(g_plix_preempt, 0);
    EXPECT_EQ(g_plix_lockpreempt, 0);

    // An outer lock that asks for overdrive keeps it on through a nested lock asking for normal running.
    lock(1);
    EXPECT_EQ(g_plix_preempt, 1);
    lock(0);
    EXPECT_EQ(g_plix_preempt, 1);
    unlock(0);
    EXPECT_EQ(g_plix_preempt, 1);
    unlock(0);
    EXPECT_EQ(g_plix_preempt, 0);

    // A lock taken while overdrive is on turns it off and gives it back.
    lock(1);
    lock(0); // stays on (nested, on, flag 0)
    // The count goes 1, 2, 3 and then 2, 1, 0. Overdrive is still on at count 1 and returns to the
    // 0 found by the first lock only at the last unlock, although the flags of the unlocks do not
    // mirror those of the locks.
    lock(1);
    unlock(1);
    unlock(1);
    EXPECT_EQ(g_plix_preempt, 1);
    unlock(0);
    EXPECT_EQ(g_plix_preempt, 0);

    // An unlock without a lock changes nothing.
    unlock(1);
    EXPECT_EQ(g_plix_preempt, 0);
    EXPECT_EQ(g_plix_lockpreempt, 0);
}

// While a lock holds overdrive in a state of its own, the "overdrive" preference and "checkpreempt" say the
// state in force, as they would after "preempt"; the preferences file still gets the state the user chose,
// and the lock alone writes nothing.
TEST_F(SchedMessagesTest, ALockedOverdriveIsReportedButNeverSaved)
{
    object *x = appobject();
    // Writes the preferences into a memory handle and returns the single character after the
    // overdrive key, "0" or "1", or "absent" when the key is not there. The text is built with the
    // handle's size, so it needs no terminating zero.
    auto saved_overdrive = [x]() {
        t_handle h = sysmem_newhandle(0);
        EXPECT_EQ(preferences_savetohandle(x, gensym("preferences"), h, 0), PLIX_ERR_NONE);
        const std::string text(*h, (size_t)sysmem_handlesize(h));
        sysmem_freehandle(h);
        const std::string key = "\"overdrive\" : ";
        const size_t at = text.find(key);
        return at == std::string::npos ? std::string("absent") : text.substr(at + key.size(), 1);
    };
    ReplyProbe probe;
    const struct {
        long wanted, flag;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        appsend("preempt", {L(c.wanted)});
        // Runs the queued work first, so that a write of the preferences caused by "preempt" is
        // already in the count and is not taken for one caused by the lock. The second
        // sched_dequeue below gives a write queued by the lock its chance to show.
        sched_dequeue();
        const long saves = preferences_savecount();
        object_method(x, gensym("lockoverdrive"), c.flag);
        ASSERT_EQ(g_plix_preempt, c.flag);
        EXPECT_EQ(object_attr_getlong(x, gensym("overdrive")), c.flag);
        appsend("checkpreempt", {probe.name()});
        EXPECT_EQ(saved_overdrive(), std::to_string(c.wanted)) << "the file keeps the user's choice";
        object_method(x, gensym("unlockoverdrive"), c.flag);
        EXPECT_EQ(object_attr_getlong(x, gensym("overdrive")), c.wanted);
        appsend("checkpreempt", {probe.name()});
        sched_dequeue();
        EXPECT_EQ(preferences_savecount(), saves) << "a lock schedules no write of the preferences";
        EXPECT_EQ(probe.take(),
                  (std::vector<std::string>{"int " + std::to_string(c.flag), "int " + std::to_string(c.wanted)}));
    }
    appsend("preempt", {L(0)});
}

TEST_F(SchedMessagesTest, TheLockMessagesAreNotReachableByTypedMessage)
{
    // Had the message got through, the lock count would be 1 and overdrive on.
    appsend("lockoverdrive", {L(1)});
    EXPECT_EQ(g_plix_lockpreempt, 0);
    EXPECT_EQ(g_plix_preempt, 0);
}

TEST_F(SchedMessagesTest, SchedulePurgeTestLeavesNoCallBehind)
{
    PostCapture cap;
    // Other clocks may already be waiting in the scheduler, so the count is compared with the one
    // before and not with 0.
    const long clocks = global_clocks();
    appsend("testschedulepurge");
    EXPECT_EQ(global_clocks(), clocks);
    // Run every queue and a poll long after the last call would have been due.
    double later = systimer_gettime() + 4e6;
    plixtest_poll_at(later);
    for (int i = 0; i < 5; i++)
        sched_dequeue();
    EXPECT_EQ(cap.text().find("hello"), std::string::npos);
}

TEST_F(SchedMessagesTest, LoadbangSuspensionNestsAndAnswersZero)
{
    // loadbang_suspend answers the new depth, so one less is the depth before the call, and the
    // resume undoes the probing. The test works from this base because the depth need not start at
    // 0.
    const long base = loadbang_suspend() - 1;
    loadbang_resume();
    // Preset to 99 so that the 0 read below must have been written by the message.
    atom rv = L(99);
    EXPECT_EQ(object_method_typed(appobject(), gensym("loadbangsuspend"), 0, nullptr, &rv), 0);
    EXPECT_EQ(rv.a_type, A_LONG);
    EXPECT_EQ(rv.a_w.w_long, 0);
    EXPECT_EQ(loadbang_suspend(), base + 2); // ours and this one
    loadbang_resume();
    rv = L(99);
    EXPECT_EQ(object_method_typed(appobject(), gensym("loadbangresume"), 0, nullptr, &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, 0);
    // After the message's own resume the depth is back at base, so this probe makes it base + 1.
    // Every probing suspend is paired with a resume, which leaves the depth as it was found.
    EXPECT_EQ(loadbang_suspend(), base + 1);
    loadbang_resume();
}

TEST_F(SchedMessagesTest, ContextNumberKeepsThreeDigits)
{
    appsend("setcontext", {L(12345)});
    // The last three digits are kept: 12345 gives 345.
    EXPECT_EQ(utils_getcontextnumber(), 345);
    // utils_usecontext sets the new value and returns the old one. This call saves the old value
    // while switching to 0, and the one below restores it while returning what the message left,
    // which is 1 for an argument of 4.
    const short before = utils_usecontext(0);
    appsend("usecontext", {L(4)});
    EXPECT_EQ(utils_usecontext(before), 1);
}

TEST_F(SchedMessagesTest, SetMovesTheTimerTime)
{
    // The timer keeps running after it is set, so the time read next is checked against a range
    // and not for equality.
    appsend("set", {F(5e6)});
    const double now = systimer_gettime();
    EXPECT_GE(now, 5e6);
    EXPECT_LT(now, 5e6 + 60000); // the test does not take a minute
}

TEST_F(SchedMessagesTest, TakedumpStartsWithTheSchedulerTime)
{
    PostCapture cap;
    appsend("takedump");
    const std::string text = cap.text();
    EXPECT_NE(text.find("time "), std::string::npos) << text;
}

TEST_F(SchedMessagesTest, WithinFreeobjectIsZeroOutsideAFree)
{
    // The untyped call hands its result back as a pointer, so it is cast to an integer of the same
    // size to be compared with 0.
    EXPECT_EQ((t_ptr_int)object_method(appobject(), gensym("within_freeobject")), 0);
}

} // namespace
