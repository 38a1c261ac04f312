/*
** Clocks. A clock's list, holder and times change only under the clock mutex of its effective scheduler; the
** list is sorted by due time with equal times in the order set. The class "clock" is made on first use.
** Every link of a list is written with an atomic store, so the poll may look at a list's head without the
** mutex to learn whether it is empty (it takes the mutex for anything more).
*/
#include "kernel/scheduling/clock.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/saturate.h"
#include "kernel/services/eventcontext.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/scheduling/systimer.h"

#include <cmath>
#include <mutex>

namespace {

messlist *s_clock_ident = nullptr;   // the classic class's method table (entry 0)

/* The classic class "clock": no messages, no inlet, its free routine unsets the clock. */
messlist *clockclass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        symbol *name = csym_clock;
        c_setup(nullptr, name, 0, nullptr);
        c_new(name, PLIX_METHOD(clock_dofree), sizeof(t_clock), 0, 1);
        c_install(&s_clock_ident);
        ksym_clock_setowner->s_thing = reinterpret_cast<object *>(clock_setowner);
    });
    return s_clock_ident;
}

double now_of(t_clock *c)
{
    double t = 0;
    scheduler_gettime(c->c_sched, &t);
    return t;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making */

t_clock *clock_new(void *obj, method fn)
{
    return clock_new_withscheduler(obj, fn, scheduler_fromobject(obj));
}

t_clock *clock_new_withscheduler(void *arg, method fn, t_scheduler *s)
{
    using namespace sched_private;
    if (!s)
        s = scheduler_getglobal();
    t_clock *c = static_cast<t_clock *>(c_newobject(clockclass()));
    if (!c)
        return nullptr;
    c->c_arg = arg;
    c->c_fn = fn;
    c->c_sched = s;
    c->c_next = nullptr;
    c->c_holder = nullptr;
    c->c_due = c->c_logical = 0;
    c->c_owner = nullptr;
    c->c_qelem = nullptr;
    object *o = static_cast<object *>(arg);
    if (o && o->o_magic == OB_MAGIC) {
        flag_for_purge(o, OBEX_QR_CLOCKS);
        c->c_owner = o;
    }
    return c;
}

void clock_setowner(t_clock *c, object *owner)
{
    if (c)
        c->c_owner = owner;
}

void clock_set_mainthread(t_clock *c, long flag)
{
    if (!c)
        return;
    if (flag) {
        if (!c->c_qelem)
            c->c_qelem = qelem_new(c, PLIX_METHOD(clock_doexecute));
    } else if (c->c_qelem) {
        t_qelem *q = c->c_qelem;
        c->c_qelem = nullptr;
        qelem_free(q);
    }
}

void clock_free(t_clock *c)
{
    if (c)
        freeobject(&c->c_ob);
}

void clock_dofree(t_clock *c)
{
    clock_unset(c);
    if (c->c_qelem) {
        qelem_free(c->c_qelem);
        c->c_qelem = nullptr;
    }
}

/* ---------------------------------------------------------------- setting */

void clock_insert2(t_clock *c, double time, double offset)
{
    if (!c)
        return;
    t_scheduler *s = c->c_sched;
    t_systhread_mutex m = scheduler_get_clock_mutex(s);
    systhread_mutex_lock(m);
    t_clock **head = scheduler_getclkset(s);
    // The head's time before this clock moves, itself included: the timer thread waits toward it.
    const bool hadhead = *head != nullptr;
    const double oldhead = hadhead ? (*head)->c_due : 0;
    if (c->c_holder)
        clock_unset_nolock(c);
    const double due = time + offset;
    t_clock **pp = head;
    while (*pp && due >= (*pp)->c_due)
        pp = &(*pp)->c_next;
    c->c_next = *pp;
    __atomic_store_n(pp, c, __ATOMIC_RELEASE);
    __atomic_store_n(&c->c_holder, head, __ATOMIC_RELEASE);
    c->c_logical = time;
    c->c_due = due;
    // The timer thread sleeps until the old head was due: only a head due sooner needs it awake. A head that
    // moved later (its clock re-armed, as a file watcher's delay is at every notice) lets it wake at the old
    // time, find nothing due and wait again, instead of being woken at every re-arm.
    if (s->s_chained && (!hadhead || (*head)->c_due < oldhead))
        systimer_signal();
    systhread_mutex_unlock(m);
}

void clock_set(t_clock *c, long ms)
{
    clock_insert2(c, (double)ms, 0);
}

void clock_fset(t_clock *c, double ms)
{
    clock_insert2(c, ms, 0);
}

void clock_insert(t_clock *c, double ms)
{
    clock_insert2(c, ms, 0);
}

void clock_fset2(t_clock *c, double time, double offset)
{
    clock_insert2(c, time, offset);
}

void clock_delay(t_clock *c, long ms)
{
    if (!c)
        return;
    clock_insert2(c, now_of(c) + (double)(ms < 0 ? 0 : ms), 0);
}

void clock_fdelay(t_clock *c, double ms)
{
    if (!c)
        return;
    clock_insert2(c, now_of(c) + ms, 0);
}

void clock_fdelay2(t_clock *c, double ms, double offset)
{
    if (!c)
        return;
    clock_insert2(c, now_of(c) + ms, offset);
}

/* ---------------------------------------------------------------- unsetting */

long clock_unset(t_clock *c)
{
    if (!c || !__atomic_load_n(&c->c_holder, __ATOMIC_ACQUIRE))
        return 0;
    t_systhread_mutex m = scheduler_get_clock_mutex(c->c_sched);
    systhread_mutex_lock(m);
    clock_unset_nolock(c);
    return systhread_mutex_unlock(m);
}

void clock_unset_nolock(t_clock *c)
{
    if (!c->c_holder)
        return;
    t_clock **pp = c->c_holder;
    while (*pp && *pp != c)
        pp = &(*pp)->c_next;
    if (*pp == c)
        __atomic_store_n(pp, c->c_next, __ATOMIC_RELEASE);
    c->c_next = nullptr;
    __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
    if (c->c_qelem)
        qelem_unset(c->c_qelem);
}

long clock_isset_nolock(t_clock *c)
{
    return c && __atomic_load_n(&c->c_holder, __ATOMIC_ACQUIRE) ? 1 : 0;
}

/* ---------------------------------------------------------------- running */

void clock_execute(t_clock *c)
{
    if (c->c_qelem) {
        qelem_set(c->c_qelem);
        return;
    }
    eventcontext_begin(EVENTCONTEXT_KIND_SCHEDULER, 0, 0, static_cast<object *>(c->c_arg));
    c->c_fn(c->c_arg);
    eventcontext_end();
}

void clock_doexecute(t_clock *c)
{
    t_eventcontext *ctx = eventcontext_get();
    if (ctx && ctx->e_object == &c->c_ob)
        ctx->e_object = static_cast<object *>(c->c_arg);
    c->c_fn(c->c_arg);
}

/* ---------------------------------------------------------------- time readers */

void clock_getftime(double *out)
{
    scheduler_gettime(scheduler_get(), out);
}

double clock_returntime(void)
{
    if (!scheduler_getglobal())
        return g_sched_takeover.t_time;
    double t = 0;
    clock_getftime(&t);
    return t;
}

void clock_getftime_nocache(double *out)
{
    scheduler_gettime_nocache(scheduler_get(), out);
}

void object_getftime(void *obj, double *out)
{
    scheduler_gettime(scheduler_fromobject(obj), out);
}

double gettime_forobject(void *obj)
{
    double t = 0;
    object_getftime(obj, &t);
    return t;
}

long getschedtime(void)
{
    double t = 0;
    clock_getftime(&t);
    return (long)plix_trunc_to_long(t);
}

long gettime(void)
{
    return getschedtime();
}

long getexttime(void)
{
    return 0;
}

long clock_getextfmt(void)
{
    return 0;
}

void clock_xdelay(t_clock *c, long ms)
{
    clock_delay(c, ms);
}

void clock_xset(t_clock *c, long ms)
{
    clock_set(c, ms);
}

long clock_xunset(t_clock *c)
{
    return clock_unset(c);
}

} // extern "C"
