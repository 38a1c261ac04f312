/*
** The scheduler service: the poll that moves the global scheduler's time to now, hands on MIDI packets and runs
** due clocks (one of each per pass, at most the poll throttle of passes); the main-thread queue service (at
** most the queue throttle of the elements waiting when it starts); their settings; the stop on Command-period;
** suspend and resume; the hand-over of timing to an outside driver (takeover) and overdrive.
*/
#ifndef PLIX_KERNEL_SCHED_H
#define PLIX_KERNEL_SCHED_H

#include "kernel/ports/midiseams.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _scheduler;

/* Shared with separately loaded audio code through the thing of "__takeover"; the layout is fixed. */
typedef struct _takeover {
    void (*t_takeaction)(void);       /* systimer_takeaction */
    void (*t_settakeover)(void *p);   /* sched_set_takeover */
    double t_time;                    /* takeover time, ms */
    double t_samplesperms;            /* 44.1 */
    double t_mspersample;             /* 1 / 44.1 */
    double t_samplesperms2;
    double t_mspersample2;
    double *t_timeptr;                /* a kernel double kept for outside use */
    void *t_reserved;
    char *t_overdrive;                /* &g_plix_preempt */
} t_takeover;

extern t_takeover g_sched_takeover;

/* --- Start-up and shut-down --- */
void sched_init(void);      /* the hooks, the takeover record, the system-queue class */
void sched_start(void);     /* the timer thread */
void sched_midiinit(void);
void sched_close(void);

/* --- Poll and queue service --- */
void sched_poll(long flag);                  /* at the time the timer thread stamped */
void sched_takepoll(long flag, double *now); /* flag 0: timer thread or take action; else the main thread */
void sched_midipacket_scheduler(sysmidi_port *port, unsigned char *data, long count, struct _scheduler *s,
                                double time);
void sched_dequeue(void);                    /* main thread */
long sched_idledequeue(void);                /* 1 when fewer than 10 elements wait */
void *sched_disablequeue(void *value);       /* non-null disables the queue service; returns the previous */
void sched_purgeqelems(object *owner);

/* --- Settings: old receives the present value; -1 (-1.0) only reads --- */
long sched_setpollthrottle(long value, long *old);
long sched_setqueuethrottle(long value, long *old);
void sched_setslop(double *old, double value);

/* --- Queries --- */
long sched_isinpoll(void);
long sched_isinqueue(void);
long isr(void);
long serialno(void);        /* the count of queue services */

/* --- Stop, resume, suspend --- */
void sched_stop(void);
void sched_restart(void);
long sched_isstopped(void);
void sched_suspend(void);
void sched_resume(void);
long sched_ignorecancel(long flag);  /* returns the previous in-dialog flag */
void sched_resetcancel(void);

/* --- Takeover and overdrive --- */
void sched_set_takeover(void *p);
void sched_preempt(long oldstate, long newstate);

/* --- Debugging dumps --- */
void sched_takedump(void);
void sched_printqueue(void);
void sched_printthreads(void);

PLIX_EXTERN_C_END

#endif
