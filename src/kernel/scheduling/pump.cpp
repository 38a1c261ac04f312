/*
** The pump requests and application settings the scheduler reads. The pump record is swapped atomically so a
** request from the timer thread sees either no pump or a whole one. The overdrive switch changes only under the
** overdrive lock; the timer thread and other readers load it with relaxed atomic loads (it guards no data).
** Each overdrive lock remembers the state in force when it was taken, and releasing it puts that state back.
*/
#include "kernel/scheduling/pump.h"

#include "kernel/scheduling/service.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace {

std::atomic<const plixapplication_pump *> s_pump{nullptr};
plixapplication_pump s_pumpcopy;
std::mutex s_overdrivelock;
std::vector<char> s_overdrivesaved; // the state before each lock held, outermost first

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
long g_plix_lockpreempt = 0;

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

void plixapplication_setoverdrive(long state)
{
    std::lock_guard<std::mutex> lock(s_overdrivelock);
    set_overdrive(state ? 1 : 0);
}

void plix_lockoverdrive(void *, long flag)
{
    std::lock_guard<std::mutex> lock(s_overdrivelock);
    const char now = g_plix_preempt;
    // A nested lock that asks for normal running leaves overdrive on when an outer lock has it on.
    const char next = (g_plix_lockpreempt > 0 && now && !flag) ? 1 : (flag ? 1 : 0);
    s_overdrivesaved.push_back(now);
    __atomic_store_n(&g_plix_lockpreempt, g_plix_lockpreempt + 1, __ATOMIC_RELAXED);
    set_overdrive(next);
}

void plix_unlockoverdrive(void *, long)
{
    std::lock_guard<std::mutex> lock(s_overdrivelock);
    if (g_plix_lockpreempt <= 0)
        return;
    assert((long)s_overdrivesaved.size() == g_plix_lockpreempt);
    // Whatever the level, releasing a lock restores the state that was in force when it was taken: leaving a
    // nested lock must never switch overdrive on by itself.
    const char back = s_overdrivesaved.back();
    s_overdrivesaved.pop_back();
    __atomic_store_n(&g_plix_lockpreempt, g_plix_lockpreempt - 1, __ATOMIC_RELAXED);
    set_overdrive(back);
}

void sysabout_post(const char *, ...) {}

} // extern "C"
