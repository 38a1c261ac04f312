/*
** Scheduler internals shared by its own files (queue, clocks, schedulers, service, system queue, scheduled
** calls). Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_SCHED_PRIVATE_H
#define PLIX_KERNEL_SCHED_PRIVATE_H

#include "kernel/kernel_private.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/types.h"

namespace sched_private {

using kernel_private::fn_cast;

/* A scheduler's times (time, audio time, run start, estimate) are written by the thread running it and read
   by any thread without a lock (readers outside a run only estimate from them). Every access goes through
   these: relaxed atomic loads and stores of the whole double, so a reader never sees half a value and the
   accesses are no data race. */
inline double time_load(const double *p)
{
    double v;
    __atomic_load(p, &v, __ATOMIC_RELAXED);
    return v;
}
inline void time_store(double *p, double v)
{
    __atomic_store(p, &v, __ATOMIC_RELAXED);
}

/* The main-thread queue, guarded by the queue mutex (qelem_critical_enter). */
struct mainqueue {
    t_qelem *head;
    t_qelem **tail;   /* &last->q_next, or &head when empty */
};
mainqueue &queue();
void unlink_locked(t_qelem *q);   /* q is set: unlinks it and clears its flag */

/* Marks an object for the clock (OBEX_QR_CLOCKS) or queue (OBEX_QR_QELEMS) purge when freed; makes its extra
   table when it can have one. False when the object cannot carry the mark. */
bool flag_for_purge(object *x, long flag);
void unflag_for_purge(object *x, long flag);

/* True for a valid object whose class free routine is fn. */
bool is_record_of(const void *x, method fn);

/* The count of queue services, shared by the two main-thread queues. */
void count_service();

/* Records whose owner was freed, found by the purges; freed by the purges once their locks are released. */
object *spawn_owner(void *record);
void spawn_purgefree(void *record);
void sysqelem_purge_deferred(object *owner); /* removes and frees defer_sys_low calls of a freed owner */

} // namespace sched_private

#endif
