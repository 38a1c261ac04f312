/*
** Scheduled calls, scheduled queues and spawned tasks. Each record is a small kernel object that owns its
** clock (and element) and its copy of the atoms; it frees itself after its last call, or is freed by the clock
** or queue purge of its owner, in which case its function is not called.
*/
#include "kernel/scheduling/scheduledcalls.h"

#include "kernel/objects/class.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// Runs functions later: once at a set time, for values passed through a small queue, or repeatedly
// as a task. A scheduled call is a record with a clock that runs or defers the function and then
// frees the record. A scheduled queue takes pointers from a producer, and its clock hands them to
// the function. A spawned task moves between a queue element, which runs it on the main thread,
// and a clock, which waits out the delay it returned. The classes behind the three are made
// together by setup, on first use.
plixclass *s_recordclass = nullptr;
plixclass *s_queueclass = nullptr;
plixclass *s_spawnclass = nullptr;

void setup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_recordclass = class_new("schedule_record", nullptr, PLIX_METHOD(schedule_free), sizeof(t_schedulerecord),
                                  nullptr, 0);
        class_obexoffset_set(s_recordclass, offsetof(t_schedulerecord, r_extra));
        s_queueclass = class_new("schedule_queue", nullptr, PLIX_METHOD(schedule_queue_free),
                                 sizeof(t_schedulequeue), nullptr, 0);
        s_spawnclass = class_new("spawn_record", nullptr, PLIX_METHOD(spawn_free), sizeof(t_spawn), nullptr, 0);
    });
}

bool owner_alive(const object *owner)
{
    return !owner || owner->o_magic == OB_MAGIC;
}

// Null means no atoms or no memory. The callers then set the count to 0, so a failed copy of 3
// atoms leads to a call with none, not to a count of 3 with a null array.
atom *copy_atoms(short ac, const atom *av)
{
    assert(ac >= 0);
    if (ac <= 0 || !av)
        return nullptr;
    atom *copy = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom) * (size_t)ac));
    if (copy)
        std::memcpy(copy, av, sizeof(atom) * (size_t)ac);
    return copy;
}

typedef void (*call_fn)(void *owner, symbol *s, short ac, atom *av);
typedef long (*spawn_fn)(void *owner, symbol *s, short ac, atom *av);
typedef void (*spawnfree_fn)(void *record, symbol *s, short ac, atom *av);

/* Steps 1 to 3 of every scheduled call; the caller sets the clock. */
t_schedulerecord *schedule_make(void *owner, method fn, symbol *s, short ac, atom *av, method exec)
{
    using namespace sched_private;
    setup();
    t_schedulerecord *r = static_cast<t_schedulerecord *>(object_alloc(s_recordclass));
    if (!r)
        return nullptr;
    // Lets scheduler_fromobject on the record answer with the owner's scheduler. It must be stored
    // before clock_new, which is given the record but no scheduler.
    object_obex_storeflags(r, ksym_pound_S, reinterpret_cast<object *>(scheduler_fromobject(owner)), 2);
    r->r_atoms = copy_atoms(ac, av);
    r->r_count = r->r_atoms ? ac : 0;
    r->r_sel = s;
    r->r_owner = static_cast<object *>(owner);
    r->r_fn = fn;
    if (owner)
        flag_for_purge(static_cast<object *>(owner), OBEX_QR_CLOCKS);
    r->r_clock = clock_new(r, exec);
    if (!r->r_clock) {
        freeobject(&r->r_ob);
        return nullptr;
    }
    clock_setowner(r->r_clock, static_cast<object *>(owner));
    // The clock now belongs to the owner, and the record releases it in schedule_free, so freeing
    // the record needs no clock purge of its own.
    unflag_for_purge(&r->r_ob, OBEX_QR_CLOCKS);
    return r;
}

double now()
{
    double t = 0;
    clock_getftime(&t);
    return t;
}

void requeue(t_spawn *p)
{
    if (p->p_front)
        qelem_front(p->p_qelem);
    else
        qelem_set(p->p_qelem);
}

} // namespace

namespace sched_private {

object *spawn_owner(void *record)
{
    return static_cast<t_spawn *>(record)->p_owner;
}

void spawn_purgefree(void *record)
{
    freeobject(static_cast<object *>(record));
}

} // namespace sched_private

extern "C" {

/* ---------------------------------------------------------------- scheduled calls */

void schedule(void *owner, method fn, long time, symbol *s, short ac, atom *av)
{
    // The time is absolute and becomes a delay: 1000 at time 400 waits 600 ms, and 300 at time 400
    // gives 0 rather than a negative delay.
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_exec)))
        clock_fdelay(r->r_clock, std::max(0.0, (double)time - now()));
}

void schedulef(void *owner, method fn, symbol *s, short ac, atom *av, double time)
{
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_exec)))
        clock_fdelay(r->r_clock, std::max(0.0, time - now()));
}

void schedule_delay(void *owner, method fn, long delay, symbol *s, short ac, atom *av)
{
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_exec)))
        clock_delay(r->r_clock, delay);
}

void schedule_fdelay(void *owner, method fn, symbol *s, short ac, atom *av, double delay)
{
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_exec)))
        clock_fdelay(r->r_clock, delay);
}

void schedule_defer(void *owner, method fn, long delay, symbol *s, short ac, atom *av)
{
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_execdefer)))
        clock_delay(r->r_clock, delay);
}

void schedule_fdefer(void *owner, method fn, symbol *s, short ac, atom *av, double delay)
{
    if (t_schedulerecord *r = schedule_make(owner, fn, s, ac, av, PLIX_METHOD(schedule_execdefer)))
        clock_fdelay(r->r_clock, delay);
}

void schedule_exec(t_schedulerecord *r)
{
    using namespace sched_private;
    if (owner_alive(r->r_owner) && r->r_fn)
        fn_cast<call_fn>(r->r_fn)(r->r_owner, r->r_sel, r->r_count, r->r_atoms);
    freeobject(&r->r_ob);
}

void schedule_execdefer(t_schedulerecord *r)
{
    // The record can go right after this: defer has either run the call already, on the main
    // thread, or copied the atoms for later.
    if (owner_alive(r->r_owner) && r->r_fn)
        defer(r->r_owner, r->r_fn, r->r_sel, r->r_count, r->r_atoms);
    freeobject(&r->r_ob);
}

void schedule_free(t_schedulerecord *r)
{
    if (r->r_atoms) {
        sysmem_freeptr(r->r_atoms);
        r->r_atoms = nullptr;
    }
    if (r->r_clock) {
        clock_free(r->r_clock);
        r->r_clock = nullptr;
    }
}

void schedule_purgefree(t_schedulerecord *r)
{
    // The purge has unlinked the clock already; freeing it takes no lock.
    if (r->r_clock) {
        clock_free(r->r_clock);
        // Cleared so that schedule_free, reached through freeobject below, does not free the clock
        // again.
        r->r_clock = nullptr;
    }
    freeobject(&r->r_ob);
}

/* ---------------------------------------------------------------- scheduled queues */

t_schedulequeue *schedule_queue_new(void *arg, method fn)
{
    setup();
    t_schedulequeue *r = static_cast<t_schedulequeue *>(object_alloc(s_queueclass));
    if (!r)
        return nullptr;
    r->q_arg = arg;
    r->q_fn = fn;
    r->q_queue = lockfreequeue_new(32, sizeof(void *));
    r->q_clock = clock_new_withscheduler(r, PLIX_METHOD(schedule_queue_exec), scheduler_fromobject(arg));
    if (!r->q_queue || !r->q_clock) {
        freeobject(&r->q_ob);
        return nullptr;
    }
    return r;
}

long schedule_queue(t_schedulequeue *r, void *value)
{
    if (!r || lockfreequeue_push(r->q_queue, &value) != LOCKFREEQUEUE_OK)
        return -1;
    // One clock serves the whole queue, so values pushed before it fires are handed over in one
    // run.
    clock_fdelay(r->q_clock, 0);
    return 0;
}

void schedule_queue_exec(t_schedulequeue *r)
{
    if (!r->q_queue)
        return;
    void *value = nullptr;
    // The limit keeps a busy producer from holding the scheduler. Values left over get their turn,
    // because a push made during the run sets the clock again.
    for (int i = 0; i < 32 && lockfreequeue_pop(r->q_queue, &value) == LOCKFREEQUEUE_OK; i++)
        if (r->q_fn)
            r->q_fn(r->q_arg, value);
}

void schedule_queue_free(t_schedulequeue *r)
{
    // The order matters: without its clock no new run can start, then the values still waiting are
    // handed over so their pointers are not lost, and the queue goes last. The function and its
    // argument must still be valid here.
    if (r->q_clock) {
        clock_free(r->q_clock);
        r->q_clock = nullptr;
    }
    schedule_queue_exec(r);
    if (r->q_queue) {
        lockfreequeue_free(r->q_queue);
        r->q_queue = nullptr;
    }
}

/* ---------------------------------------------------------------- spawned tasks */

t_spawn *spawn_new(void *owner, method fn, method freefn, symbol *s, short ac, atom *av, long front)
{
    using namespace sched_private;
    setup();
    t_spawn *p = static_cast<t_spawn *>(object_alloc(s_spawnclass));
    if (!p)
        return nullptr;
    p->p_owner = static_cast<object *>(owner);
    p->p_sel = s;
    p->p_fn = fn;
    p->p_freefn = freefn;
    p->p_atoms = copy_atoms(ac, av);
    p->p_count = p->p_atoms ? ac : 0;
    p->p_front = front ? 1 : 0;
    p->p_qelem = qelem_new(p, PLIX_METHOD(spawn_exec));
    // The clock sits on the global scheduler whatever the owner's is, so a purge of the owner has
    // to look there too.
    p->p_clock = clock_new_withscheduler(p, PLIX_METHOD(spawn_tick), scheduler_getglobal());
    if (!p->p_qelem || !p->p_clock) {
        freeobject(&p->p_ob);
        return nullptr;
    }
    // A freed owner removes the task wherever it waits (queue or clock), and its function is not called again.
    if (owner) {
        qelem_setowner(p->p_qelem, p->p_owner);
        flag_for_purge(p->p_owner, OBEX_QR_CLOCKS);
        clock_setowner(p->p_clock, p->p_owner);
    }
    requeue(p);
    return p;
}

void spawn_kill(t_spawn *p)
{
    // This just marks the task. One waiting out a 500 ms delay stays until its clock and then the
    // queue bring it to spawn_exec, which frees it without another call.
    if (p)
        p->p_killed = 1;
}

void spawn_exec(t_spawn *p)
{
    using namespace sched_private;
    // The function's result steers the task: 250 queues it again after 250 ms, 0 queues it again
    // at once, and a negative value ends it. Starting from -1 ends a task that was killed or whose
    // owner is gone in the same way.
    long result = -1;
    if (!p->p_killed && owner_alive(p->p_owner) && p->p_fn)
        result = fn_cast<spawn_fn>(p->p_fn)(p->p_owner, p->p_sel, p->p_count, p->p_atoms);
    if (result < 0) {
        freeobject(&p->p_ob);
        return;
    }
    p->p_last = result;
    if (result > 0)
        clock_delay(p->p_clock, result);
    else
        requeue(p);
}

void spawn_tick(t_spawn *p)
{
    // The clock fires in the scheduler, so the function is not called here; queueing sends it back
    // to the main thread.
    requeue(p);
}

void spawn_free(t_spawn *p)
{
    using namespace sched_private;
    if (p->p_qelem) {
        qelem_free(p->p_qelem);
        p->p_qelem = nullptr;
    }
    if (p->p_clock) {
        clock_free(p->p_clock);
        p->p_clock = nullptr;
    }
    // Called after the element and clock are gone, so nothing can start the task again, and before
    // the atoms are freed, because it receives them. A purged task gets this call too.
    if (p->p_freefn)
        fn_cast<spawnfree_fn>(p->p_freefn)(p, p->p_sel, p->p_count, p->p_atoms);
    if (p->p_atoms) {
        sysmem_freeptr(p->p_atoms);
        p->p_atoms = nullptr;
    }
}

} // extern "C"
