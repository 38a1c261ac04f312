// Shared set-up of the scheduler tests.
#include "kernel/scheduling_helper.h"

#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"

PumpCounts g_pumpcounts;

namespace {
const plixapplication_pump kCountingPump = {
    [] { g_pumpcounts.dequeue++; },
    [] { g_pumpcounts.poll++; },
    [] { g_pumpcounts.sysqelem++; },
};
} // namespace

long global_clock_count(void)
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

void SchedTest::SetUp()
{
    sched_init();
    plixapplication_setpump(&kCountingPump);
    drain();
    g_pumpcounts.dequeue = g_pumpcounts.poll = g_pumpcounts.sysqelem = 0;
    ASSERT_EQ(global_clock_count(), 0) << "an earlier test left clocks in the global list";
}

void SchedTest::TearDown()
{
    drain();
    EXPECT_EQ(global_clock_count(), 0) << "the test left clocks in the global list";
    plixapplication_setpump(nullptr);
}

double SchedTest::fresh_time()
{
    static double t = 1.0e7;
    t += 1.0e5;
    return t;
}

void SchedTest::drain(int n)
{
    for (int i = 0; i < n; i++)
        sched_dequeue();
}

object *SchedTest::owner()
{
    static plixclass *c = probe_class("sched_owner_probe");
    return static_cast<object *>(object_alloc(c));
}
