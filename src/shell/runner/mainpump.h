/*
** The main-thread pump: the one way by which the main-thread queue, the system (redraw) queue and the
** scheduler poll get time on the main thread. Any thread asks for a run of one kind; requests of a kind
** coalesce (a pending kind is counted once), and a kind is served at most once per event interval counted
** from the end of its previous run. A wait of 1 ms or less is posted at once; a longer one arms the host's
** one-shot timer. The pending flags and the posted/running marks change only under the pump's lock, which
** is never held while a service runs, so services may ask for more runs.
*/
#ifndef PLIX_SHELL_RUNNER_MAINPUMP_H
#define PLIX_SHELL_RUNNER_MAINPUMP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* What the pump needs of its surroundings. Every member may be null ("nothing"), except now. post and
** starttimer may be called from any thread (with the pump's lock held); the rest run on the main thread. */
typedef struct mainpump_host {
    void *ctx;
    double (*now)(void *ctx);                 /* milliseconds; systimer_gettime in the application */
    void (*post)(void *ctx);                  /* make mainpump_invoke run soon on the main thread */
    void (*starttimer)(void *ctx, long ms);   /* make mainpump_invoke run once after ms */
    void (*begincontext)(void *ctx);          /* a run starts / ends (the GUI library's event context) */
    void (*endcontext)(void *ctx);
    void (*firsttimeinit)(void *ctx);         /* once, at the first run: the menu bar */
    void (*scheddequeue)(void *ctx);          /* sched_dequeue */
    void (*sysqelemdequeue)(void *ctx);       /* sysqelem_dequeue */
    void (*schedpoll)(void *ctx);             /* sched_poll(1) */
    long (*intraceloop)(void *ctx);           /* non-zero while the debugger's trace loop runs */
    long (*overdrive)(void *ctx);             /* non-zero while the timer thread polls by itself */
} mainpump_host;

typedef struct mainpump mainpump;

#define MAINPUMP_EVENTINTERVAL 2.0        /* ms, until the application object's "eventinterval" says */
#define MAINPUMP_SYSQELEMINTERVAL 33.3333 /* ms: the age limit of system-queue requests */

mainpump *mainpump_new(const mainpump_host *host); /* the host is copied */
void mainpump_free(mainpump *p);

/* --- Requests: any thread --- */
void mainpump_triggerscheddequeue(mainpump *p);
void mainpump_triggersysqelemdequeue(mainpump *p);
void mainpump_triggerschedpoll(mainpump *p);

/* --- The run: main thread; the host's post and timer end here --- */
void mainpump_invoke(mainpump *p);

/* --- Settings and state --- */
void mainpump_seteventinterval(mainpump *p, double ms);  /* main thread */
double mainpump_geteventinterval(mainpump *p);
double mainpump_wait(mainpump *p);  /* ms until the pending kinds may run (0 or less: at once); lock taken */
long mainpump_isposted(mainpump *p); /* a run is scheduled (timer armed or post queued) */
long mainpump_pending(mainpump *p);  /* bits: 1 queue, 2 system queue, 4 poll */

PLIX_EXTERN_C_END

#endif
