/*
** The pump requests and application settings the scheduler reads. The pump record is swapped atomically so a
** request from the timer thread sees either no pump or a whole one. The overdrive switch changes only under the
** overdrive lock; the timer thread and other readers load it with relaxed atomic loads (it guards no data).
*/
#include "kernel/scheduling/pump.h"

#include "kernel/scheduling/service.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<const plixapplication_pump *> s_pump{nullptr};
plixapplication_pump s_pumpcopy;
std::mutex s_overdrivelock;
long s_overdrivelocks = 0;
char s_overdrivesaved = 0;

void set_overdrive(char value)
{
    if (value != g_plix_preempt) {
        sched_preempt(g_plix_preempt, value);
        __atomic_store_n(&g_plix_preempt, value, __ATOMIC_RELAXED);
    }
}

} // namespace

extern "C" {

char g_plix_preempt = 0;
char g_plix_disable_schedstop = 0;
double g_plix_flushrate = 33.333333;

void plixapplication_setpump(const plixapplication_pump *pump)
{
    if (!pump) {
        s_pump.store(nullptr);
        return;
    }
    // One installed pump at a time; the copy outlives the caller's record.
    s_pumpcopy = *pump;
    s_pump.store(&s_pumpcopy);
}

void plixapplication_triggerscheddequeue(void)
{
    const plixapplication_pump *p = s_pump.load();
    if (p && p->triggerscheddequeue)
        p->triggerscheddequeue();
}

void plixapplication_triggerschedpoll(void)
{
    const plixapplication_pump *p = s_pump.load();
    if (p && p->triggerschedpoll && !__atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED))
        p->triggerschedpoll();
}

void plixapplication_triggersysqelemdequeue(void)
{
    const plixapplication_pump *p = s_pump.load();
    if (p && p->triggersysqelemdequeue)
        p->triggersysqelemdequeue();
}

void plix_lockoverdrive(void *, long flag)
{
    std::lock_guard<std::mutex> lock(s_overdrivelock);
    if (s_overdrivelocks++ == 0)
        s_overdrivesaved = g_plix_preempt;
    set_overdrive(flag ? 1 : 0);
}

void plix_unlockoverdrive(void *, long)
{
    std::lock_guard<std::mutex> lock(s_overdrivelock);
    if (s_overdrivelocks <= 0)
        return;
    if (--s_overdrivelocks == 0)
        set_overdrive(s_overdrivesaved);
}

void sysabout_post(const char *, ...) {}

} // extern "C"
