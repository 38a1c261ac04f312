// A scheduler poll at a time the test chooses, which always happens.
// The poll gives way when another thread holds the scheduler's region (the timer thread simply polls again
// on its next tick), so a test that polled without holding the region could lose its poll to any thread
// that happened to be inside it, and its clocks would not fire. The region is recursive: holding it here
// lets the poll's own attempt succeed.
#pragma once

#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/threads/systhread.h"

inline void plixtest_poll_at(double t)
{
    t_critical region = scheduler_get_timer_critical(scheduler_getglobal());
    critical_enter(region);
    sched_takepoll(1, &t);
    critical_exit(region);
}
