/*
** Scheduled calls, scheduled queues and spawned tasks: conveniences over clocks and queue elements. Each keeps
** its own record (a small kernel object) that frees itself when done; a record whose owner is freed first is
** purged with the owner's clocks or queue elements and its function is never called.
*/
#ifndef PLIX_KERNEL_SCHEDULE_H
#define PLIX_KERNEL_SCHEDULE_H

#include "kernel/threads/lockfreequeue.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _clock;
struct _qelem;

typedef struct _schedulerecord {
    object r_ob;
    struct _hashtab *r_extra;   /* holds "#S": the owner's scheduler */
    object *r_owner;
    symbol *r_sel;
    method r_fn;                /* called as fn(owner, selector, count, atoms) */
    short r_count;
    atom *r_atoms;
    struct _clock *r_clock;
} t_schedulerecord;

typedef struct _schedulequeue {
    object q_ob;
    void *q_arg;
    t_lockfreequeue *q_queue;   /* 32 slots of one pointer */
    struct _clock *q_clock;     /* schedule_queue_exec */
    method q_fn;                /* called as fn(arg, value) */
} t_schedulequeue;

typedef struct _spawn {
    object p_ob;
    object *p_owner;
    symbol *p_sel;
    method p_fn;                /* long fn(owner, selector, count, atoms): the delay before the next call */
    method p_freefn;            /* fn(record, selector, count, atoms), the last call */
    short p_count;
    atom *p_atoms;
    struct _qelem *p_qelem;     /* spawn_exec */
    short p_front;
    short p_killed;
    long p_last;
    struct _clock *p_clock;     /* spawn_tick */
} t_spawn;

/* --- Scheduled calls (times in ms; now is clock_getftime) --- */
void schedule(void *owner, method fn, long time, symbol *s, short ac, atom *av);
void schedulef(void *owner, method fn, symbol *s, short ac, atom *av, double time);
void schedule_delay(void *owner, method fn, long delay, symbol *s, short ac, atom *av);
void schedule_fdelay(void *owner, method fn, symbol *s, short ac, atom *av, double delay);
void schedule_defer(void *owner, method fn, long delay, symbol *s, short ac, atom *av);
void schedule_fdefer(void *owner, method fn, symbol *s, short ac, atom *av, double delay);
void schedule_exec(t_schedulerecord *r);
void schedule_execdefer(t_schedulerecord *r);
void schedule_free(t_schedulerecord *r);
void schedule_purgefree(t_schedulerecord *r); /* the clock purge: releases the clock directly */

/* --- Scheduled queues: one producing thread at a time --- */
t_schedulequeue *schedule_queue_new(void *arg, method fn);
long schedule_queue(t_schedulequeue *r, void *value); /* -1 not queued (the caller keeps the value), else 0 */
void schedule_queue_exec(t_schedulequeue *r);
void schedule_queue_free(t_schedulequeue *r);

/* --- Spawned tasks: on the main thread --- */
t_spawn *spawn_new(void *owner, method fn, method freefn, symbol *s, short ac, atom *av, long front);
void spawn_kill(t_spawn *p);
void spawn_exec(t_spawn *p);
void spawn_tick(t_spawn *p);
void spawn_free(t_spawn *p);

PLIX_EXTERN_C_END

#endif
