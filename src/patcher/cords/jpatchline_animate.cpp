/*
** The two animations of cords. The curve animation (one for the process) runs when curved cords are switched
** on or off: its clock only computes the progress and arms a main-thread queue element that redraws every
** cord. A cord's own animation (the wiggle after a connection, the retraction of an abandoned cord) is a task
** of its patcher's animator, which calls the cord's "animate" every 33 ms on the main thread. Invariant: a
** cord has a record exactly while its patcher's animator holds one task for it. Times are milliseconds of the
** system timer.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

constexpr double FRAME_MS = 33;

/* ---------------------------------------------------------------------------------------- curve animation */

struct t_curveanimator {
    object ob;
    t_clock *clock;
    t_qelem *qelem;
    double start;       /* 0 while idle */
    double duration;
    double progress;    /* 0..1 */
};

plixclass *s_curveclass;
t_curveanimator *s_curve;

/* Drops the cord's paths and tells the views it changed. */
void jpatchline_notifychanged(t_jpatchline *l)
{
    jpatchline_freepath(l);
    jpatcher_linenotify(l->l_patcher, l, csym_linechanged);
}

void jpatchlineanimator_dorepaint_fun(t_jpatcher *p, void *)
{
    for (void *l : jpatcher_listitems(p->p_lines))
        jpatchline_notifychanged(static_cast<t_jpatchline *>(l));
}

void jpatchlineanimator_dorepaint(t_curveanimator *)
{
    jpatcher_foreach(jpatchlineanimator_dorepaint_fun, nullptr);
}

void jpatchlineanimator_tick(t_curveanimator *a)
{
    if (jpatchline_curveanimation_advance(systimer_gettime()))
        clock_fdelay(a->clock, FRAME_MS);
}

void jpatchlineanimator_free(t_curveanimator *a)
{
    if (a->clock)
        object_free(a->clock);
    if (a->qelem)
        qelem_free(a->qelem);
}

t_curveanimator *jpatchlineanimator_new()
{
    if (!s_curveclass) {
        s_curveclass = class_new("jpatchlineanimator", nullptr, PLIX_METHOD(jpatchlineanimator_free),
                                 static_cast<long>(sizeof(t_curveanimator)), nullptr, 0);
        if (!s_curveclass)
            return nullptr;
        class_register(csym_nobox, s_curveclass);
    }
    auto *a = static_cast<t_curveanimator *>(object_alloc(s_curveclass));
    if (!a)
        return nullptr;
    a->clock = clock_new(a, PLIX_METHOD(jpatchlineanimator_tick));
    a->qelem = qelem_new(a, PLIX_METHOD(jpatchlineanimator_dorepaint));
    if (!a->clock || !a->qelem) {
        object_free(a);
        return nullptr;
    }
    return a;
}

/* The process's one curve animator, made on first use. */
t_curveanimator *curve_animator()
{
    if (!s_curve)
        s_curve = jpatchlineanimator_new();
    return s_curve;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------------------------ curve animation */

void jpatchline_curveanimation_start(long curved)
{
    t_curveanimator *a = curve_animator();
    if (!a)
        return;
    // Opening files and starting up set the preference without anything to watch.
    t_eventcontext *ec = eventcontext_get();
    if (ec && ec->e_kind == EVENTCONTEXT_KIND_STARTUP)
        return;
    a->duration = ShiftKeyDown() ? 2500 : curved ? 1000 : 500;
    a->start = systimer_gettime();
    if (a->start <= 0)
        a->start = 1e-9;   // 0 means idle
    a->progress = 0;
    clock_fdelay(a->clock, 0);
}

long jpatchline_curveanimation_advance(double now)
{
    t_curveanimator *a = s_curve;
    if (!a || a->start <= 0)
        return 0;
    const double elapsed = now - a->start;
    long running = 1;
    if (elapsed < a->duration) {
        a->progress = elapsed > 0 ? elapsed / a->duration : 0;
    } else {
        a->progress = 1;
        a->start = 0;
        running = 0;
    }
    qelem_set(a->qelem);
    return running;
}

long jpatchline_curveanimation_phase(double *phase)
{
    const t_curveanimator *a = s_curve;
    if (!a || a->start <= 0 || a->progress >= 1)
        return 0;
    if (phase)
        *phase = a->progress;
    return 1;
}

double jpatchline_curveanimation_duration(void)
{
    return s_curve ? s_curve->duration : 0;
}

/* ------------------------------------------------------------------------------------------ a cord's animation */

void jpatchline_wiggle(t_jpatchline *x, double duration)
{
    if (!x || !x->l_patcher)
        return;
    jpatchline_cancelanimations(x);
    auto *r = reinterpret_cast<t_jpatchline_animation *>(sysmem_newptrclear(sizeof(t_jpatchline_animation)));
    if (!r)
        return;
    t_jpatcheranimator *a = jpatcheranimator_get(x->l_patcher);
    if (!a) {
        sysmem_freeptr(r);
        return;
    }
    jpatcheranimator_addtask(a, x, r, duration);
    x->l_animation = r;
}

void jpatchline_free_animated(t_jpatchline *x, double duration)
{
    if (!x)
        return;
    jpatchline_wiggle(x, duration);
    auto *r = static_cast<t_jpatchline_animation *>(x->l_animation);
    if (!r) {
        object_free(x);
        return;
    }
    // The dangling end slides back to where the cord's last fixed point is.
    const t_atom_long n = x->l_midpoints ? x->l_midpoints->count : 0;
    double px = 0, py = 0;
    if (x->l_box1) {
        jpatchline_getendpoint(x, &px, &py);
        if (n > 0)
            jpatchline_removesegment(x, static_cast<long>(n - 1));
        r->a_endmoves = 1;
    } else {
        jpatchline_getstartpoint(x, &px, &py);
        if (n > 0)
            jpatchline_removesegment(x, 0);
        r->a_startmoves = 1;
    }
    r->a_oldx = px;
    r->a_oldy = py;
    r->a_split = 1;
    r->a_freewhendone = 1;
}

void jpatchline_cancelanimations(t_jpatchline *x)
{
    if (!x || !x->l_animation)
        return;
    // A patcher being torn down may have let its animator go already: none is made for this.
    jpatcheranimator_canceltasks(jpatcheranimator_find(x->l_patcher), x);
    sysmem_freeptr(x->l_animation);
    x->l_animation = nullptr;
}

void *jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *record, long done, double progress, double)
{
    if (!x || !record || record != x->l_animation)
        return nullptr;
    record->a_progress = progress;
    if (done) {
        const bool freeing = record->a_freewhendone;
        sysmem_freeptr(record);
        x->l_animation = nullptr;
        if (freeing) {
            object_free(x);
            return nullptr;
        }
    }
    jpatchline_freepath(x);
    if (x->l_patcher)
        jpatcher_linenotify(x->l_patcher, x, csym_linechanged);
    return nullptr;
}

PLIX_EXTERN_C_END
