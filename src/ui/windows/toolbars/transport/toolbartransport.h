/*
** The kernel class "toolbartransport" ("nobox"): the transport item's model. It holds the tempo transport of its
** item's patcher (referenced and observed), a tick clock on that transport's scheduler that fires on every beat
** boundary while the transport runs, and a queue element that repaints the component on the main thread. The
** tick may fire on the scheduler's own thread: it reads the transport there, publishes what the item shows
** (running, numerator, beat) in atomic fields and sets the queue element; the component, painting on the main
** thread, reads only those. Invariants: the clock and the element exist exactly while a transport is held; the
** component is never touched by the tick; the published beat counts from 1.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORT_H
#define PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORT_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <atomic>

struct _itm;
struct _clock;
struct _qelem;

typedef struct _toolbartransport {
    t_toolbarcontrol t_base;
    struct _itm *t_transport;     /* referenced and attached; null when the item had no patcher */
    struct _clock *t_tick;        /* on the transport's scheduler */
    struct _qelem *t_repaint;     /* repaints the component on the main thread */
    std::atomic<long> t_running;  /* what the tick or a main-thread change read last */
    std::atomic<long> t_num;
    std::atomic<long> t_beat;
    std::atomic<long> t_ticks;    /* how often the tick ran (read by tests) */
} t_toolbartransport;

void toolbartransport_initclass(void);
/* Takes transport (null: none) in place of the one held: references and observes it, makes the clock and the
   element, and reads it. The item's patcher's transport at construction; tests hand in their own. */
void toolbartransport_settransport(t_toolbartransport *x, struct _itm *transport);
/* "createcomponent": a new ToolbarTransportComponent through out; the clock starts at once when the transport
   runs. */
void toolbartransport_createcomponent(t_toolbartransport *x, juce::Component **out);
/* "notify": the transport's "start" starts the clock at once; all else is ignored. */
void *toolbartransport_notify(t_toolbartransport *x, symbol *s, symbol *msg, void *sender, void *data);
/* "getstate", "getnum", "getbeat" (out integer): what the item shows, as last read from the transport. */
void toolbartransport_getstate(t_toolbartransport *x, long *out);
void toolbartransport_getnum(t_toolbartransport *x, long *out);
void toolbartransport_getbeat(t_toolbartransport *x, long *out);
/* "setstate": non-zero resumes the transport, zero pauses it; then reads it again. Main thread. */
void toolbartransport_setstate(t_toolbartransport *x, long state);
/* The tick (the clock's function): reads the transport, sets the element and, while it runs, re-arms for the
   next beat boundary. */
void toolbartransport_tick(t_toolbartransport *x);

namespace transport_beats {
/* Ticks from position t to the next beat boundary of beats b ticks long (always more than 0). */
double ticksToNextBeat(double t, double b);
/* The clock's delay for a wait of ms: whole milliseconds, rounded up so that the tick falls on or after the
   boundary, and at least 1 (a tick at the same time would find the same beat and re-arm for nothing). */
long delayFor(double ms);
} // namespace transport_beats

#endif
