/*
** Clocks: one-shot timers in the time-ordered clock list of a scheduler. A clock is set exactly when its holder
** (the list head that holds it) is not null; the clock mutex of its scheduler guards the links, the holder and
** both times. Equal due times run in the order they were set. Times are milliseconds on the scheduler's base.
*/
#ifndef PLIX_KERNEL_CLOCK_H
#define PLIX_KERNEL_CLOCK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _scheduler;
struct _qelem;

typedef struct _clock {
    object c_ob;
    struct _clock *c_next;        /* next in the list that holds the clock */
    void *c_arg;                  /* passed to the function; normally the object that made the clock */
    method c_fn;                  /* called as fn(arg) */
    struct _clock **c_holder;     /* head of the holding list; null while unset */
    double c_due;                 /* logical time + offset: the list order */
    double c_logical;             /* the scheduler time while the function runs (subject to the slop) */
    struct _scheduler *c_sched;   /* never null */
    object *c_owner;              /* freeing it purges the clock; null for none */
    struct _qelem *c_qelem;       /* set: the clock runs on the main thread through it */
} t_clock;

/* --- Making and ownership --- */
t_clock *clock_new(void *obj, method fn);   /* on scheduler_fromobject(obj) */
t_clock *clock_new_withscheduler(void *arg, method fn, struct _scheduler *s); /* an object arg becomes owner */
void clock_setowner(t_clock *c, object *owner);   /* no purge flagging */
void clock_set_mainthread(t_clock *c, long flag);
void clock_free(t_clock *c);
void clock_dofree(t_clock *c);               /* the class free routine */

/* --- Setting (a set clock is moved); now is scheduler_gettime of the clock's scheduler --- */
void clock_set(t_clock *c, long ms);
void clock_fset(t_clock *c, double ms);
void clock_insert(t_clock *c, double ms);
void clock_fset2(t_clock *c, double time, double offset);
void clock_delay(t_clock *c, long ms);       /* a negative delay counts as 0 */
void clock_fdelay(t_clock *c, double ms);    /* not clamped */
void clock_fdelay2(t_clock *c, double ms, double offset);
void clock_insert2(t_clock *c, double time, double offset);

/* --- Unsetting, queries --- */
long clock_unset(t_clock *c);                /* no lock when already unset */
void clock_unset_nolock(t_clock *c);         /* the caller holds the clock mutex */
long clock_isset_nolock(t_clock *c);

/* --- Running (the poll and scheduler runs; no clock mutex held) --- */
void clock_execute(t_clock *c);
void clock_doexecute(t_clock *c);            /* the main-thread element's function */

/* --- Time readers --- */
void clock_getftime(double *out);            /* the calling thread's current scheduler */
double clock_returntime(void);
void clock_getftime_nocache(double *out);
void object_getftime(void *obj, double *out);
double gettime_forobject(void *obj);
long getschedtime(void);
long gettime(void);
long getexttime(void);                       /* no external time source: 0 */
long clock_getextfmt(void);                  /* 0 */

/* --- Classic names --- */
void clock_xdelay(t_clock *c, long ms);
void clock_xset(t_clock *c, long ms);
long clock_xunset(t_clock *c);

PLIX_EXTERN_C_END

#endif
