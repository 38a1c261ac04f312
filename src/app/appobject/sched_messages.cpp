/*
** The application object's scheduler and timing messages: they change and report values that belong to the
** scheduler, the timer, the queues and the pump, each within the range the message accepts (anything else,
** NaN included, is ignored without a post). Replies go to the thing of the symbol argument. The overdrive
** locks themselves live with the scheduler (kernel/scheduling/pump.h).
*/
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>

extern "C" {
char g_plix_optionsdirty = 0;
t_atom_long g_plix_flush = 1;
}

namespace {

// The timer's interval is accepted only in this range (ms).
const double kIntervalMin = 1.0;
const double kIntervalMax = 20.0;

void purge_post(t_string *x, symbol *, short, atom *)
{
    post("%s", string_getptr(x));
}

void schedule_purgetest_post(t_string *x, long delay)
{
    schedule_defer(x, PLIX_METHOD(purge_post), delay, nullptr, 0, nullptr);
}

} // namespace

extern "C" {

void plix_set(t_plix *, double a1)
{
    if (std::isfinite(a1))
        systimer_settime(a1);
}

void plix_preempt(t_plix *x, t_atom_long a1)
{
    // plix_setoverdrive: the preference's notifier switches the scheduler and the menu command.
    object_attr_setchar(x, csym_overdrive, a1 ? 1 : 0);
}

void plix_checkpreempt(t_plix *x, symbol *a1)
{
    // The preference "overdrive" answers the state in force: the wanted one, or a lock's while it holds one.
    plix_reply_long(a1, object_attr_getlong(x, csym_overdrive) ? 1 : 0);
}

void plix_stopscheduler(t_plix *, symbol *, long, atom *)
{
    sched_stop();
}

void plix_resume(t_plix *, symbol *, long, atom *)
{
    sched_restart();
}

void plix_interval(t_plix *, double a1)
{
    if (!(a1 >= kIntervalMin && a1 <= kIntervalMax))
        return;
    systimer_setinterval(a1); // keeps at least the timer's own minimum of 1 ms
    g_plix_optionsdirty = 1;
}

void plix_sendinterval(t_plix *, symbol *a1)
{
    plix_reply_float(a1, systimer_getinterval());
}

void plix_takedump(t_plix *)
{
    sched_takedump();
}

void plix_setcontext(t_plix *x, t_atom_long a1)
{
    utils_setcontext(x, a1);
}

void plix_usecontext(t_plix *, t_atom_long a1)
{
    utils_usecontext(a1 ? 1 : 0);
}

void plix_seteventinterval(t_plix *x, t_atom_long a1)
{
    if (a1 > 0)
        object_attr_setlong(x, csym_eventinterval, a1); // the pump follows the attribute's notice
}

void plix_geteventinterval(t_plix *x, symbol *a1)
{
    plix_reply_long(a1, x ? x->eventinterval : 0);
}

void plix_setslop(t_plix *, double a1)
{
    if (a1 >= 1.0 && std::isfinite(a1))
        sched_setslop(nullptr, a1);
}

void plix_getslop(t_plix *, symbol *a1)
{
    double slop = 0;
    sched_setslop(&slop, -1.0);
    plix_reply_float(a1, slop);
}

void plix_setpollthrottle(t_plix *, t_atom_long a1)
{
    if (a1 > 0)
        sched_setpollthrottle((long)a1, nullptr);
}

void plix_getpollthrottle(t_plix *, symbol *a1)
{
    plix_reply_long(a1, sched_setpollthrottle(-1, nullptr));
}

void plix_setqueuethrottle(t_plix *, t_atom_long a1)
{
    if (a1 > 0)
        sched_setqueuethrottle((long)a1, nullptr);
}

void plix_getqueuethrottle(t_plix *, symbol *a1)
{
    plix_reply_long(a1, sched_setqueuethrottle(-1, nullptr));
}

void plix_setsysqelemthrottle(t_plix *, t_atom_long a1)
{
    if (a1 > 0)
        sysqelem_setthrottle((long)a1, nullptr);
}

void plix_getsysqelemthrottle(t_plix *, symbol *a1)
{
    plix_reply_long(a1, sysqelem_setthrottle(-1, nullptr));
}

void plix_printthreads(t_plix *)
{
    sched_printthreads();
}

void plix_printqueue(t_plix *)
{
    sched_printqueue();
}

void plix_refreshrate(t_plix *, double a1)
{
    // A rate that is not a finite number would store a period the system queue cannot use.
    if (!std::isfinite(a1))
        return;
    if (a1 != 0)
        g_plix_flushrate = 1000.0 / a1; // sign kept: a negative period limits the system queue
    g_appsettings_seams.jgraphics_setwindowrefreshperiod(g_plix_flushrate);
}

void plix_getrefreshrate(t_plix *, symbol *a1)
{
    const double period = g_plix_flushrate;
    plix_reply_float(a1, period != 0 ? 1000.0 / period : 0.0);
}

void plix_enablerefresh(t_plix *, t_atom_long a1)
{
    g_plix_flush = a1 ? 1 : 0;
}

void plix_getenablerefresh(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_flush);
}

void *plix_within_freeobject(t_plix *)
{
    return (void *)(t_ptr_int)within_freeobject();
}

t_plixerr plix_loadbangsuspend(t_plix *, symbol *, long, atom *, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    loadbang_suspend();
    return PLIX_ERR_NONE;
}

t_plixerr plix_loadbangresume(t_plix *, symbol *, long, atom *, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    loadbang_resume();
    return PLIX_ERR_NONE;
}

void plix_testschedulepurge(t_plix *)
{
    // Freeing an object purges the calls scheduled on it, so none of these posts ever appears.
    if (t_string *lone = string_new("hello")) {
        schedule_purgetest_post(lone, 1000000);
        object_free(lone);
    }
    t_string *both = string_new("hello again");
    t_string *first = string_new("hello");
    t_string *second = string_new("again");
    if (both)
        schedule_purgetest_post(both, 1000000);
    if (first)
        schedule_purgetest_post(first, 2000000);
    if (second)
        schedule_purgetest_post(second, 3000000);
    if (first)
        object_free(first);
    if (second)
        object_free(second);
    if (both)
        object_free(both);
}

} // extern "C"
