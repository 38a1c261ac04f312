/*
** What the scheduler needs of the application object before it exists: the three pump requests (each asks the
** main-thread pump for one run of a service; requests made before the run is served merge into one), the
** overdrive setting with its locks, and the settings the queue services read. A request with no pump
** installed does nothing, as before the application object exists.
*/
#ifndef PLIX_KERNEL_PUMP_H
#define PLIX_KERNEL_PUMP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The pump's three entry points, filled by the application object when it exists (null: no pump yet). */
typedef struct plixapplication_pump {
    void (*triggerscheddequeue)(void);     /* run sched_dequeue on the main thread */
    void (*triggerschedpoll)(void);        /* run sched_poll(1) on the main thread; not while in overdrive */
    void (*triggersysqelemdequeue)(void);  /* run sysqelem_dequeue on the main thread */
} plixapplication_pump;

void plixapplication_setpump(const plixapplication_pump *pump); /* null removes it */

/* --- Pump requests: any thread --- */
void plixapplication_triggerscheddequeue(void);
void plixapplication_triggerschedpoll(void);
void plixapplication_triggersysqelemdequeue(void);

/* --- Settings --- */
extern char g_plix_preempt;            /* overdrive: nonzero while the timer thread polls the scheduler itself */
extern char g_plix_disable_schedstop;  /* nonzero: Command-period does not stop the scheduler */
extern double g_plix_flushrate;        /* refresh period, ms (33.333333); negative limits the system queue */

/* Overdrive locks (the debugger's trace mode). A lock sets overdrive to the flag, except that a nested lock
** with flag 0 leaves overdrive on when it is on; each unlock restores the state that was in force when its
** lock was taken (the unlock's flag is not used). The object is ignored. */
extern long g_plix_lockpreempt;        /* overdrive locks held; changed only by the two calls below */
/* Switches overdrive to the state (non-zero: on) at once, under the overdrive lock: the application's
** "overdrive" preference applies itself through this; a lock held keeps the state it will restore. */
void plixapplication_setoverdrive(long state);
void plix_lockoverdrive(void *x, long flag);
void plix_unlockoverdrive(void *x, long flag);

void sysabout_post(const char *fmt, ...); /* the start-up progress report: shows nothing */

PLIX_EXTERN_C_END

#endif
