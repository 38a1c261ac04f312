/*
** Queue elements and deferred calls: work for the main thread. An element is in the one main-thread queue at
** most once (its set flag says whether), so bursts of sets collapse into one call. The queue mutex guards the
** links and set flags. A deferred call copies its atoms and runs once; it is skipped, never run, when its owner
** has been freed: freeing an owner removes its queued calls from both main-thread queues.
*/
#ifndef PLIX_KERNEL_QELEM_H
#define PLIX_KERNEL_QELEM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A kernel record made from a fixed class record; its fields overlay the object header, so it has no magic word. */
typedef struct _qelem {
    struct _qelem *q_next;  /* next in the main-thread queue */
    void *q_arg;
    method q_fn;            /* called as fn(arg) */
    short q_set;            /* nonzero while queued */
    object *q_owner;        /* freeing it removes the element from the queue */
} t_qelem;

/* A deferred call: a small kernel object (class "defer_record") freed by defer_free once it ran or was purged. */
typedef void (*defer_fn)(void *owner, symbol *s, short ac, atom *av);
typedef struct _deferrecord {
    tinyobject d_ob;
    object *d_owner;
    symbol *d_sel;
    method d_fn;            /* called as fn(owner, selector, count, atoms) */
    short d_count;
    atom *d_atoms;          /* the copy; null for no atoms */
    void *d_element;        /* the qelem, or for defer_sys_low the sysqelem object */
    short d_idle;           /* 1 for defer_front with "idlepriority" */
} t_deferrecord;

void defer_init(void); /* early start-up: caches "idlepriority", connects the owner purge */

/* --- Queue elements: any thread --- */
t_qelem *qelem_new(void *arg, method fn);
void qelem_set(t_qelem *q);        /* appends once; asks the pump when the queue was empty */
void qelem_front(t_qelem *q);      /* moves or inserts at the head; asks the pump when the queue was empty */
void qelem_unset(t_qelem *q);      /* never asks the pump */
void qelem_free(t_qelem *q);       /* unsets under the queue mutex, then frees */
void qelem_setowner(t_qelem *q, object *owner); /* freeing owner removes q from the queue */
void qelem_idleset(t_qelem *q);
void qelem_idlefront(t_qelem *q);
void qelem_idleunset(t_qelem *q);
void qelem_idlefree(t_qelem *q);
void qelem_critical_enter(void);   /* the queue mutex (recursive) */
void qelem_critical_exit(void);

/* --- Deferred calls: fn(owner, s, ac, av) on the main thread --- */
void *defer(void *owner, method fn, symbol *s, short ac, atom *av);        /* main thread: at once, null */
void *defer_medium(void *owner, method fn, symbol *s, short ac, atom *av); /* same as defer */
void *defer_low(void *owner, method fn, symbol *s, short ac, atom *av);    /* always queues at the tail */
void *defer_front(void *owner, method fn, symbol *s, short ac, atom *av);  /* queues at the head */
void *defer_sys_low(void *owner, method fn, symbol *s, short ac, atom *av); /* the system queue's tail */
void defer_exec(t_deferrecord *d);  /* runs the call unless its owner is gone, then frees the record */
void defer_free(t_deferrecord *d);  /* the record class's free routine */

PLIX_EXTERN_C_END

#endif
