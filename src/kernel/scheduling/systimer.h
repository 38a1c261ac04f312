/*
** The system timer: the scheduler's time base (milliseconds since first read, on the monotonic clock) and the
** one real-time thread that watches the global clock list and the MIDI input FIFO. When work is due it polls
** the scheduler itself (overdrive) or asks the main-thread pump for a poll, every millisecond until served.
** The thread holds the global clock mutex except while it waits or polls.
*/
#ifndef PLIX_KERNEL_SYSTIMER_H
#define PLIX_KERNEL_SYSTIMER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* --- The kernel's interface --- */
void systimer_start(void);
void systimer_stop(void);
double systimer_gettime(void);          /* system time, ms */
void systimer_settime(double time);     /* timer time = time; the time base moves so that now reads time */
double systimer_gettimertime(void);     /* the time the thread stamped when it last found work due */
void systimer_signal(void);             /* wakes the thread to recompute its wait */
long systimer_signalcount(void);        /* how many wake-ups were asked so far (the clock list's tests) */
void systimer_pollaction(void);         /* sched_poll(0) */
double systimer_setinterval(double ms); /* stores max(ms, 1.0); returns ms */
double systimer_getinterval(void);
void systimer_dosynctakeovertime(double tolerance);
void systimer_notifystartiovector(void);
void systimer_takeaction(void);
long isr_set(void *x, ...);             /* not supported: posts and returns 0 */
long inisr_set(void *x, ...);

/* --- The thread level --- */
void mactimer_init(void);
double mactimer_gettime(void);
void mactimer_settime(double time);
void mactimer_signal(void);
void mactimer_start(void);
void mactimer_stop(void);
void *mactimer_isr(void *arg);
long move_pthread_to_realtime_scheduling_class(void); /* 0 when the thread runs real-time */

PLIX_EXTERN_C_END

#endif
