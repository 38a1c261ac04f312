/*
** The two animations of cords. The curve animation (one for the process) runs when curved cords are switched
** on or off: its clock only computes the progress and arms a main-thread queue element that redraws every
** cord. A cord's own animation (the wiggle after a connection, the retraction of an abandoned cord) is a task
** of its patcher's animator, which calls the cord's "animate" every 33 ms on the main thread. Invariants: a
** cord has a record exactly while its patcher's animator holds one task for it; an animator without tasks is
** freed. Times are milliseconds of the system timer.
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

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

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

/* ---------------------------------------------------------------------------------------- patcher animator */

struct task {
    t_jpatchline *cord;
    t_jpatchline_animation *record;
    double start;
    double duration;
};

struct t_patcheranimator {
    object ob;
    t_jpatcher *patcher;
    t_clock *clock;
    t_qelem *qelem;
    std::vector<task> *tasks;
};

plixclass *s_animatorclass;
std::unordered_map<t_jpatcher *, t_patcheranimator *> *s_animators;

void animator_free(t_patcheranimator *a)
{
    if (a->clock)
        object_free(a->clock);
    if (a->qelem)
        qelem_free(a->qelem);
    delete a->tasks;
}

void animator_release(t_patcheranimator *a)
{
    if (!a->tasks->empty())
        return;
    s_animators->erase(a->patcher);
    object_free(a);
}

void animator_qfn(t_patcheranimator *a)
{
    jpatcheranimator_step(a->patcher, systimer_gettime());
}

void animator_clockfn(t_patcheranimator *a)
{
    qelem_set(a->qelem);
}

t_patcheranimator *animator_get(t_jpatcher *p, bool make)
{
    if (!s_animators)
        s_animators = new std::unordered_map<t_jpatcher *, t_patcheranimator *>;
    auto found = s_animators->find(p);
    if (found != s_animators->end())
        return found->second;
    if (!make)
        return nullptr;
    if (!s_animatorclass) {
        s_animatorclass = class_new("jpatcheranimator", nullptr, PLIX_METHOD(animator_free),
                                    static_cast<long>(sizeof(t_patcheranimator)), nullptr, 0);
        if (!s_animatorclass)
            return nullptr;
        class_register(csym_nobox, s_animatorclass);
    }
    auto *a = static_cast<t_patcheranimator *>(object_alloc(s_animatorclass));
    if (!a)
        return nullptr;
    a->patcher = p;
    a->tasks = new std::vector<task>;
    a->clock = clock_new(a, PLIX_METHOD(animator_clockfn));
    a->qelem = qelem_new(a, PLIX_METHOD(animator_qfn));
    if (!a->clock || !a->qelem) {
        object_free(a);
        return nullptr;
    }
    (*s_animators)[p] = a;
    return a;
}

typedef void (*animatefn)(t_jpatchline *, t_jpatchline_animation *, double, long);

void call_animate(t_jpatchline *cord, t_jpatchline_animation *record, double progress, long done)
{
    method m = zgetfn(reinterpret_cast<object *>(cord), psym_animate);
    auto fn = m ? reinterpret_cast<animatefn>(reinterpret_cast<void (*)(void)>(m)) : nullptr;
    if (fn)
        fn(cord, record, progress, done);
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

/* ------------------------------------------------------------------------------------------ patcher animator */

t_plixerr jpatcheranimator_addtask(t_jpatcher *p, t_jpatchline *cord, t_jpatchline_animation *record, double duration)
{
    t_patcheranimator *a = p ? animator_get(p, true) : nullptr;
    if (!a)
        return PLIX_ERR_OUT_OF_MEM;
    const bool idle = a->tasks->empty();
    a->tasks->push_back({cord, record, systimer_gettime(), duration});
    if (idle)
        clock_fdelay(a->clock, FRAME_MS);
    return PLIX_ERR_NONE;
}

void jpatcheranimator_canceltasks(t_jpatcher *p, t_jpatchline *cord)
{
    t_patcheranimator *a = p && s_animators ? animator_get(p, false) : nullptr;
    if (!a)
        return;
    auto &t = *a->tasks;
    t.erase(std::remove_if(t.begin(), t.end(), [cord](const task &k) { return k.cord == cord; }), t.end());
    animator_release(a);
}

long jpatcheranimator_step(t_jpatcher *p, double now)
{
    assert(systhread_ismainthread());
    t_patcheranimator *a = p && s_animators ? animator_get(p, false) : nullptr;
    if (!a)
        return 0;
    // A cord may end its own task, or free itself, from "animate": work on a copy, and end finished tasks
    // before telling their cords.
    std::vector<task> now_running = *a->tasks;
    std::vector<task> finished;
    for (const task &k : now_running) {
        const double elapsed = now - k.start;
        if (k.duration <= 0 || elapsed >= k.duration)
            finished.push_back(k);
    }
    auto &t = *a->tasks;
    for (const task &f : finished)
        t.erase(std::remove_if(t.begin(), t.end(), [&f](const task &k) { return k.cord == f.cord; }), t.end());
    if (!t.empty())
        clock_fdelay(a->clock, FRAME_MS);
    for (const task &k : now_running) {
        const bool done = std::find_if(finished.begin(), finished.end(),
                                       [&k](const task &f) { return f.cord == k.cord; }) != finished.end();
        // A cord freed by an earlier call has lost its task: only the finished ones were taken out here.
        t_patcheranimator *still = animator_get(p, false);
        if (!done && (!still || std::none_of(still->tasks->begin(), still->tasks->end(),
                                             [&k](const task &r) { return r.cord == k.cord && r.record == k.record; })))
            continue;
        const double progress = done ? 1 : std::max(0.0, (now - k.start) / k.duration);
        call_animate(k.cord, k.record, progress, done ? 1 : 0);
    }
    // The calls may have freed the animator (its last cord went) or given it new tasks.
    a = animator_get(p, false);
    if (!a)
        return 0;
    if (a->tasks->empty()) {
        animator_release(a);
        return 0;
    }
    return 1;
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
    if (jpatcheranimator_addtask(x->l_patcher, x, r, duration) != PLIX_ERR_NONE) {
        sysmem_freeptr(r);
        return;
    }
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
    jpatcheranimator_canceltasks(x->l_patcher, x);
    sysmem_freeptr(x->l_animation);
    x->l_animation = nullptr;
}

void *jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *record, double progress, long done)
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
