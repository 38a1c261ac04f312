/*
** Scheduler objects. The global scheduler is made once at start-up, is chained to itself and is never freed;
** its timer critical region is the kernel's global timer critical region. The existing and chained counts
** change by atomic additions; the current scheduler is per thread.
*/
#include "kernel/scheduling/scheduler.h"

#include "kernel/attributes/attr.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/systimer.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Keeps schedulers, each with a time, a list of waiting clocks, a mutex for the list and a
// critical region held while clocks run. A chained scheduler uses the global one's list and locks,
// a choice made in eff. A run takes due clocks off the list one by one and executes them, moving
// the time along. Time readers get the stored time during a poll and otherwise an estimate from
// the system timer, with a separate time for the audio thread. Freed objects lose their clocks
// through scheduler_purgefreed.
plixclass *s_schedclass = nullptr;
t_scheduler *s_global = nullptr;
std::atomic<int32_t> s_existing{0};
std::atomic<int32_t> s_chainedcount{0};
thread_local t_scheduler *t_current = nullptr;
thread_local bool t_current_set = false; // false: none set, the global one answers

// Before scheduler_init there is no global scheduler, and a chained one answers for itself. The
// argument must not be null.
t_scheduler *eff(t_scheduler *s)
{
    return s->s_chained && s_global ? s_global : s;
}

bool is_scheduler(const void *x)
{
    const object *o = static_cast<const object *>(x);
    return o && o->o_magic == OB_MAGIC && s_schedclass && object_class(const_cast<object *>(o)) == s_schedclass;
}

} // namespace

extern "C" void *scheduler_freelock_enter(object *sched)
{
    t_scheduler *s = is_scheduler(sched) ? reinterpret_cast<t_scheduler *>(sched) : s_global;
    if (!s)
        return nullptr;
    // The region is returned so that the leave call exits the very one entered, even if the
    // scheduler is chained or unchained in between.
    t_critical region = scheduler_get_timer_critical(s);
    critical_enter(region);
    return region;
}

extern "C" void scheduler_freelock_leave(void *region)
{
    if (region)
        critical_exit(static_cast<t_critical>(region));
}

extern "C" object *scheduler_ownerof(object *sched)
{
    return is_scheduler(sched) ? reinterpret_cast<t_scheduler *>(sched)->s_owner : nullptr;
}

extern "C" void scheduler_purgefreed(object *sched, object *x)
{
    t_scheduler *s = is_scheduler(sched) ? reinterpret_cast<t_scheduler *>(sched) : nullptr;
    if (s)
        scheduler_purgeclocks(s, x);
    // An object with a scheduler of its own can still have clocks on the global one, as spawned
    // tasks do, so both are searched.
    if (s_global && s != s_global)
        scheduler_purgeclocks(s_global, x);
}

namespace {

/* Empties a clock list: every clock in it is dropped unset. The caller holds its mutex. */
void empty_list(t_clock **head)
{
    while (t_clock *c = *head) {
        __atomic_store_n(head, c->c_next, __ATOMIC_RELEASE);
        c->c_next = nullptr;
        __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
    }
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making */

long scheduler_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_schedclass = class_new("scheduler", nullptr, PLIX_METHOD(scheduler_free), sizeof(t_scheduler), nullptr, 0);
        // "owner" is set by the kernel only; "chaintoglobal" goes through the chaining call.
        class_addattr(s_schedclass, attr_offset_new("owner", csym_object, (long)ATTRFLAG_NOUSERSET, nullptr,
                                                    nullptr, (long)offsetof(t_scheduler, s_owner)));
        class_addattr(s_schedclass, attribute_new("chaintoglobal", csym_long, 0,
                                                  PLIX_METHOD(scheduler_chaintoglobal_get),
                                                  PLIX_METHOD(scheduler_chaintoglobal_set)));
        class_register(csym_nobox, s_schedclass);
    });
    return s_schedclass ? 0 : -1;
}

void scheduler_init(void)
{
    if (s_global)
        return;
    scheduler_initclass();
    t_scheduler *g = scheduler_new();
    if (!g)
        return;
    // Set by hand, not through scheduler_chaintoglobal, so the global scheduler is counted in
    // s_existing but not in s_chainedcount; scheduler_any_threads_possible allows for that.
    g->s_chained = 1;
    // Adopt the thread layer's global region rather than replace it: code may already have entered it.
    critical_free(g->s_critical);
    g->s_critical = critical_getglobal();
    s_global = g;
}

t_scheduler *scheduler_new(void)
{
    scheduler_initclass();
    t_scheduler *s = static_cast<t_scheduler *>(object_alloc(s_schedclass));
    if (!s)
        return nullptr;
    s->s_owner = nullptr;
    s->s_clocks = nullptr;
    s->s_time = s->s_audiotime = s->s_runstart = s->s_estimate = 0;   // not yet seen by another thread
    s->s_chained = 0;
    s->s_pluginterface = 0;
    s->s_clockmutex = nullptr;
    s->s_critical = nullptr;
    systhread_mutex_new(&s->s_clockmutex, SYSTHREAD_MUTEX_NORMAL);
    critical_new(&s->s_critical);
    if (!s->s_clockmutex || !s->s_critical) {
        // Not counted yet: undo by hand rather than through the free routine.
        if (s->s_clockmutex)
            systhread_mutex_free(s->s_clockmutex);
        if (s->s_critical)
            critical_free(s->s_critical);
        s->s_ob.o_magic = 0;
        sysmem_freeptr(s);
        return nullptr;
    }
    s_existing.fetch_add(1);
    return s;
}

void scheduler_free(t_scheduler *s)
{
    if (scheduler_get() == s) {
        t_current = nullptr;
        t_current_set = false;
    }
    if (s == s_global)
        return; // never freed; keep its locks for whoever still holds them
    t_systhread_mutex m = scheduler_get_clock_mutex(s);
    // A chained scheduler's clocks sit in the global list among others, hence the c_sched test.
    // The search restarts from the head for each clock, because the list may change while the
    // mutex is released. The clocks are unset, not freed.
    for (;;) {
        t_clock *found = nullptr;
        systhread_mutex_lock(m);
        for (t_clock *c = *scheduler_getclkset(s); c; c = c->c_next)
            if (c->c_sched == s) {
                found = c;
                break;
            }
        if (found)
            clock_unset_nolock(found);
        systhread_mutex_unlock(m);
        if (!found)
            break;
    }
    systhread_mutex_free(s->s_clockmutex);
    s->s_clockmutex = nullptr;
    critical_free(s->s_critical);
    s->s_critical = nullptr;
    if (s->s_chained)
        s_chainedcount.fetch_sub(1);
    s_existing.fetch_sub(1);
}

/* ---------------------------------------------------------------- current and global */

t_scheduler *scheduler_get(void)
{
    return t_current_set && t_current ? t_current : s_global;
}

t_scheduler *scheduler_set(t_scheduler *s)
{
    t_scheduler *prev = scheduler_get();
    t_current = s;
    t_current_set = s != nullptr;
    return prev;
}

t_scheduler *scheduler_getglobal(void)
{
    return s_global;
}

t_scheduler *scheduler_fromobject(void *obj)
{
    object *x = static_cast<object *>(obj);
    if (!x || x->o_magic != OB_MAGIC)
        return s_global;
    // Both ways to a scheduler of its own go through the extra table; most objects freed have none.
    if (!object_obex_get(x))
        return s_global;
    object *found = nullptr;
    if (object_obex_lookup(x, ksym_pound_S, &found) == 0 && found && found->o_magic == OB_MAGIC)
        return reinterpret_cast<t_scheduler *>(found);
    object *patcher = nullptr;
    if (object_obex_lookup(x, csym_pound_P, &patcher) == 0 && patcher && patcher->o_magic == OB_MAGIC) {
        found = nullptr;
        if (object_obex_lookup(patcher, ksym_pound_S, &found) == 0 && found && found->o_magic == OB_MAGIC) {
            object_obex_storeflags(x, ksym_pound_S, found, 1);
            return reinterpret_cast<t_scheduler *>(found);
        }
    }
    return s_global;
}

/* ---------------------------------------------------------------- effective parts */

t_clock **scheduler_getclkset(t_scheduler *s)
{
    return &eff(s)->s_clocks;
}

// The answer changes when the scheduler is chained or unchained, so a caller should unlock through
// the pointer it locked, not ask again.
t_systhread_mutex scheduler_get_clock_mutex(t_scheduler *s)
{
    return eff(s)->s_clockmutex;
}

t_critical scheduler_get_timer_critical(t_scheduler *s)
{
    return eff(s)->s_critical;
}

/* ---------------------------------------------------------------- chaining and driving */

void scheduler_chaintoglobal(t_scheduler *s, long flag)
{
    if (!s || s == s_global)
        return;
    const t_ptr_int want = flag ? 1 : 0;
    // Without this a repeated call would count the scheduler twice. The flag is brought to 0 or 1
    // first, so 5 on a chained scheduler also stops here.
    if (s->s_chained == want)
        return;
    t_scheduler *from = eff(s);
    systhread_mutex_lock(from->s_clockmutex);
    s_chainedcount.fetch_add(want ? 1 : -1);
    std::vector<t_clock *> mine;
    for (t_clock *c = from->s_clocks; c; c = c->c_next)
        if (c->c_sched == s)
            mine.push_back(c);
    for (t_clock *c : mine)
        clock_unset_nolock(c);
    // Switched after the clocks have left the old list and while its mutex is still held; switched
    // sooner, eff would point at the new list while they are being unset.
    s->s_chained = want;
    systhread_mutex_unlock(from->s_clockmutex);
    // Into the new effective list at their logical times; the order among equal times is kept.
    for (t_clock *c : mine)
        clock_insert(c, c->c_logical);
}

void scheduler_is_run_by_pluginterface(t_scheduler *s)
{
    if (s)
        s->s_pluginterface = 1;
}

long scheduler_any_threads_possible(void)
{
    if (__atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED))
        return 1;
    // The global scheduler is in s_existing alone, hence the -1. With it and two chained ones, 3 -
    // 1 equals 2 and the answer is 0; unchain one and 2 differs from 1, so the answer is 1.
    return s_existing.load() - 1 != s_chainedcount.load() ? 1 : 0;
}

void scheduler_run(t_scheduler *s, double endtime)
{
    scheduler_run_flags(s, 0, endtime);
}

void scheduler_run_flags(t_scheduler *s, long flags, double endtime)
{
    using namespace sched_private;
    if (!s)
        return;
    const bool audio = systhread_isaudiothread() != 0;
    const double savedaudio = time_load(&s->s_audiotime);
    time_store(&s->s_runstart, systimer_gettime());
    if (sched_isstopped()) {
        systhread_mutex_lock(s->s_clockmutex);
        empty_list(&s->s_clocks);
        systhread_mutex_unlock(s->s_clockmutex);
        return;
    }
    if (!(flags & SCHEDULER_RUN_NOTIMERTHREAD))
        systhread_timerstacksetup();
    // A caller passing SCHEDULER_RUN_LOCKED answers for the region and the mutex: the run then
    // neither takes them nor releases the mutex around a clock's function.
    const bool locked = flags & SCHEDULER_RUN_LOCKED;
    // If the region is taken, the run is given up; s_time stays and due clocks wait for a later
    // run.
    if (!locked && critical_tryenter(s->s_critical) != 0)
        return;
    evnum_incr();
    t_scheduler *prev = scheduler_set(s);
    if (!locked)
        systhread_mutex_lock(s->s_clockmutex);
    long throttle = 40;
    sched_setpollthrottle(-1, &throttle);
    double slop = 25.0;
    sched_setslop(&slop, -1.0);
    for (long i = 0; i < throttle; i++) {
        // Read afresh on each pass, as the function just run may have changed the list. This is
        // the scheduler's own list: a chained scheduler's clocks fire in the global run. A clock
        // whose logical time equals endtime still runs.
        t_clock *c = s->s_clocks;
        if (!c || endtime < c->c_logical)
            break;
        // A clock late by less than the slop sees its own logical time, a later one sees endtime.
        // With slop 25 and time 1000, a clock due at 990 is 10 late and keeps its logical time;
        // one due at 960 is 40 late and gets endtime.
        const double t = slop > time_load(&s->s_time) - c->c_due ? c->c_logical : endtime;
        time_store(&s->s_time, t);
        if (audio)
            time_store(&s->s_audiotime, t);
        // Unlinked before it runs, so that its function can set it again.
        __atomic_store_n(&s->s_clocks, c->c_next, __ATOMIC_RELEASE);
        c->c_next = nullptr;
        __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
        // The mutex is not recursive, and the function may set clocks itself. After the call c is
        // not touched, as a scheduled call frees its own clock.
        if (!locked)
            systhread_mutex_unlock(s->s_clockmutex);
        clock_execute(c);
        if (!locked)
            systhread_mutex_lock(s->s_clockmutex);
    }
    if (!locked)
        systhread_mutex_unlock(s->s_clockmutex);
    time_store(&s->s_time, endtime);
    // Clock functions on the audio thread see the time of their clock; the value from before the
    // run is put back for the code that follows.
    if (audio)
        time_store(&s->s_audiotime, savedaudio);
    if (!locked)
        critical_exit(s->s_critical);
    // scheduler_set reports the global scheduler when none was set, so that answer is turned back
    // into none set.
    scheduler_set(prev == s_global ? nullptr : prev);
}

void scheduler_shift(t_scheduler *s, double delta)
{
    using namespace sched_private;
    if (!s)
        return;
    t_systhread_mutex m = scheduler_get_clock_mutex(s);
    systhread_mutex_lock(m);
    // Time and clocks move together, so waits are kept: time 1000 with a clock at 1010, shifted by
    // 500, becomes 1500 and 1510, still 10 ms apart. The order of the list does not change.
    time_store(&s->s_time, time_load(&s->s_time) + delta);
    for (t_clock *c = s->s_clocks; c; c = c->c_next) {
        c->c_due += delta;
        c->c_logical += delta;
    }
    systhread_mutex_unlock(m);
}

void scheduler_purgeclocks(t_scheduler *s, object *owner)
{
    using namespace sched_private;
    if (!s || !owner)
        return;
    std::vector<t_clock *> records;
    t_systhread_mutex m = scheduler_get_clock_mutex(s);
    systhread_mutex_lock(m);
    t_clock **pp = scheduler_getclkset(s);
    while (t_clock *c = *pp) {
        if (c->c_owner != owner || c->c_sched != s) {
            pp = &c->c_next;
            continue;
        }
        __atomic_store_n(pp, c->c_next, __ATOMIC_RELEASE);
        c->c_next = nullptr;
        __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
        // These functions mark clocks that belong to a record, which is freed along with its
        // clock. Other clocks are just unset and stay with whoever made them.
        if (c->c_fn == PLIX_METHOD(schedule_exec) || c->c_fn == PLIX_METHOD(schedule_execdefer) ||
            c->c_fn == PLIX_METHOD(spawn_tick))
            records.push_back(c);
    }
    systhread_mutex_unlock(m);
    // The records are freed once the mutex is released: a spawned task's free takes the queue mutex.
    for (t_clock *c : records) {
        if (c->c_fn == PLIX_METHOD(spawn_tick))
            spawn_purgefree(c->c_arg);
        else
            schedule_purgefree(static_cast<t_schedulerecord *>(c->c_arg));
    }
}

/* ---------------------------------------------------------------- time */

void scheduler_settime(t_scheduler *s, double time)
{
    using namespace sched_private;
    if (!s) {
        // Null stands for the global scheduler; the time is kept in g_sched_takeover even when
        // there is none yet.
        g_sched_takeover.t_time = time;
        if (s_global)
            time_store(&s_global->s_time, time);
        return;
    }
    time_store(&s->s_time, time);
}

void scheduler_setaudioschedulertime(t_scheduler *s, double time)
{
    using namespace sched_private;
    if (s)
        time_store(&eff(s)->s_audiotime, time);
}

void scheduler_getaudioschedulertime(t_scheduler *s, double *out)
{
    using namespace sched_private;
    if (!s || !out)
        return;
    const double a = time_load(&eff(s)->s_audiotime);
    // Zero counts as no audio time set, so the ordinary time answers.
    if (a != 0)
        *out = a;
    else
        scheduler_gettime(s, out);
}

namespace {

/* scheduler_gettime_nocache past its check of out, inline in scheduler_gettime: a recorder reads the time for
** every message it stores. */
__attribute__((always_inline)) inline void gettime_nocache(t_scheduler *s, double *out)
{
    using namespace sched_private;
    if (!s) {
        *out = s_global ? time_load(&s_global->s_time) : 0;
        return;
    }
    t_scheduler *e = eff(s);
    if (s->s_pluginterface || sched_isinpoll()) {
        if (time_load(&s->s_time) == 0 && s_global)
            time_store(&s->s_time, time_load(&s_global->s_time));
        *out = time_load(&e->s_time);
        return;
    }
    // The time passed since the last run began is added to the scheduler's time: timer 5012, run
    // start 5000 and time 2000 give 2012.
    double estimate = systimer_gettime() - time_load(&e->s_runstart) + time_load(&e->s_time);
    // Readers race to move the estimate on: the larger value wins, so the answer never moves back.
    double stored = time_load(&s->s_estimate);
    // The stored estimate moves in steps of more than 2 ms: with 2011 stored, 2012 is dropped and
    // 2011 returned; with 2005 stored, 2012 replaces it. A failed exchange reloads stored, so the
    // test is made again against the other thread's value.
    while (estimate > stored + 2.0) {
        if (__atomic_compare_exchange(&s->s_estimate, &stored, &estimate, false,
                                      __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            stored = estimate;
            break;
        }
    }
    *out = stored;
}

} // namespace

void scheduler_gettime(t_scheduler *s, double *out)
{
    using namespace sched_private;
    if (!out)
        return;
    if (s && kernel_private::t_audio_marks != 0) {   // systhread_isaudiothread, without the call
        *out = time_load(&eff(s)->s_audiotime);
        return;
    }
    gettime_nocache(s, out);
}

void scheduler_gettime_nocache(t_scheduler *s, double *out)
{
    if (!out)
        return;
    gettime_nocache(s, out);
}

/* ---------------------------------------------------------------- attributes */

t_plixerr scheduler_chaintoglobal_get(t_scheduler *s, void *, long *ac, atom **av)
{
    if (!s || !ac || !av)
        return PLIX_ERR_GENERIC;
    // The caller's atom is used if there is one; otherwise one is allocated here and is the
    // caller's to free.
    if (!*ac || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_GENERIC;
    }
    *ac = 1;
    atom_setlong(*av, s->s_chained ? 1 : 0);
    return PLIX_ERR_NONE;
}

t_plixerr scheduler_chaintoglobal_set(t_scheduler *s, void *, long ac, atom *av)
{
    if (!s || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // The first atom decides; further ones are ignored.
    scheduler_chaintoglobal(s, atom_getlong(av) != 0);
    return PLIX_ERR_NONE;
}

} // extern "C"
