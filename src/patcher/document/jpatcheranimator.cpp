/*
** The patcher animator: one per patcher, kept in the patcher's extra table under "##patcheranimator##", made
** on first use. A task is an object, a context and a duration; each tick calls the object's "animate" with
** the progress and drops the task once its duration has passed. The animator ticks on the main thread every
** 33 ms while it has tasks and stops when it has none.
** Invariants: tasks are called in the order they were added; `live` counts the tasks not yet dropped; a task
** cancelled or finished during a tick is only marked (target null) and the list is compacted when the
** outermost tick ends; an animator freed from inside one of its own calls is never touched again by that
** tick. Main thread only.
*/
#include "patcher/patcher_document.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <vector>

typedef void *(*jpatcheranimator_fn)(object *o, void *context, long done, double progress, double duration);

/* One task (outside the anonymous namespace: the animator record holds a list of them). */
struct jpatcheranimator_task {
    double start;               /* system time (ms) when added */
    jpatcheranimator_fn method; /* the object's "animate", or null when it has none */
    object *target;             /* null once dropped */
    void *context;              /* passed back unchanged; never ours */
    double duration;            /* ms */
};

namespace {

constexpr double ANIMATOR_TICK_MS = 33;

/* A tick under way: an animator freed by one of the calls marks its frame, and the tick stops there; a task
   added by a call marks it too, and the tick reads the list afresh. */
struct animator_tickframe {
    t_jpatcheranimator *animator;
    bool freed; /* the animator was freed by a call */
    bool moved; /* a call added a task: the list may have moved */
    animator_tickframe *outer;
};

animator_tickframe *s_animatorticks;
plixclass *s_animatorclass;
symbol *s_animatorkey;

} // namespace

struct _jpatcheranimator {
    object a_ob;
    t_jpatcher *a_patcher;
    t_clock *a_clock;
    std::vector<jpatcheranimator_task> *a_tasks;
    double a_now;   /* system time (ms) of the current tick */
    long a_live;    /* tasks not yet dropped */
    long a_ticking; /* ticks under way (a call may tick again) */
};

namespace {

symbol *animator_key()
{
    if (!s_animatorkey)
        s_animatorkey = gensym("##patcheranimator##");
    return s_animatorkey;
}

void animator_compact(t_jpatcheranimator *a)
{
    auto &t = *a->a_tasks;
    size_t kept = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].target)
            t[kept++] = t[i];
    t.resize(kept);
    assert((long)kept == a->a_live);
}

void animator_drop(t_jpatcheranimator *a, jpatcheranimator_task &k)
{
    if (!k.target)
        return;
    k.target = nullptr;
    --a->a_live;
    assert(a->a_live >= 0);
}

void animator_clockfn(t_jpatcheranimator *a)
{
    jpatcheranimator_tick(a, systimer_gettime());
}

long animator_initclass()
{
    if (s_animatorclass)
        return 0;
    plixclass *c = class_new("jpatcheranimator", PLIX_METHOD(jpatcheranimator_new), PLIX_METHOD(jpatcheranimator_free),
                             (long)sizeof(t_jpatcheranimator), nullptr, A_CANT, 0);
    if (!c)
        return -1;
    class_register(csym_nobox, c);
    s_animatorclass = c;
    return 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_jpatcheranimator *jpatcheranimator_new(t_jpatcher *p)
{
    if (animator_initclass() != 0)
        return nullptr;
    auto *a = static_cast<t_jpatcheranimator *>(object_alloc(s_animatorclass));
    if (!a)
        return nullptr;
    a->a_patcher = p;
    a->a_tasks = new std::vector<jpatcheranimator_task>;
    a->a_now = 0;
    a->a_live = 0;
    a->a_ticking = 0;
    a->a_clock = clock_new(a, PLIX_METHOD(animator_clockfn));
    if (!a->a_clock) {
        object_free(a);
        return nullptr;
    }
    clock_set_mainthread(a->a_clock, 1);
    return a;
}

void jpatcheranimator_free(t_jpatcheranimator *a)
{
    if (!a)
        return;
    for (animator_tickframe *f = s_animatorticks; f; f = f->outer)
        if (f->animator == a)
            f->freed = f->moved = true;
    if (a->a_clock)
        object_free(a->a_clock);
    a->a_clock = nullptr;
    delete a->a_tasks;
    a->a_tasks = nullptr;
}

t_jpatcheranimator *jpatcheranimator_get(t_jpatcher *p)
{
    if (!p)
        return nullptr;
    object *found = nullptr;
    if (object_obex_lookup(p, animator_key(), &found) == PLIX_ERR_NONE && found)
        return reinterpret_cast<t_jpatcheranimator *>(found);
    t_jpatcheranimator *a = jpatcheranimator_new(p);
    if (!a)
        return nullptr;
    // Stored with no flags: the patcher's table frees it with the patcher.
    if (object_obex_store(p, animator_key(), &a->a_ob) != PLIX_ERR_NONE) {
        object_free(a);
        return nullptr;
    }
    return a;
}

t_jpatcheranimator *jpatcheranimator_find(t_jpatcher *p)
{
    object *found = nullptr;
    if (!p || object_obex_lookup(p, animator_key(), &found) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_jpatcheranimator *>(found);
}

void jpatcheranimator_addtask(t_jpatcheranimator *a, void *o, void *context, double duration)
{
    assert(systhread_ismainthread());
    if (!a || !a->a_tasks || !o)
        return;
    jpatcheranimator_task k;
    k.start = systimer_gettime();
    method m = zgetfn(static_cast<object *>(o), psym_animate);
    k.method = m ? reinterpret_cast<jpatcheranimator_fn>(reinterpret_cast<void (*)(void)>(m)) : nullptr;
    k.target = static_cast<object *>(o);
    k.context = context;
    k.duration = duration;
    a->a_tasks->push_back(k);
    if (a->a_ticking)
        for (animator_tickframe *f = s_animatorticks; f; f = f->outer)
            if (f->animator == a)
                f->moved = true;
    if (++a->a_live == 1)
        clock_fdelay(a->a_clock, 0);
}

void jpatcheranimator_canceltasks(t_jpatcheranimator *a, void *o)
{
    assert(systhread_ismainthread());
    if (!a || !a->a_tasks || !o)
        return;
    for (jpatcheranimator_task &k : *a->a_tasks)
        if (k.target == o)
            animator_drop(a, k);
    if (!a->a_ticking)
        animator_compact(a);
}

long jpatcheranimator_tick(t_jpatcheranimator *a, double now)
{
    assert(systhread_ismainthread());
    if (!a || !a->a_tasks)
        return 0;
    a->a_now = now;
    animator_tickframe frame = {a, false, false, s_animatorticks};
    s_animatorticks = &frame;
    ++a->a_ticking;
    // Tasks added by the calls wait for the next tick. The list is read in place; a call that adds a task
    // (the list may move) or frees the animator marks the frame, and only then is the list read afresh.
    const size_t n = a->a_tasks->size();
    jpatcheranimator_task *tasks = a->a_tasks->data();
    for (size_t i = 0; i < n; ++i) {
        jpatcheranimator_task &k = tasks[i];
        object *target = k.target;
        if (!target)
            continue;
        const jpatcheranimator_fn fn = k.method;
        if (!fn) {
            animator_drop(a, k);
            continue;
        }
        void *context = k.context;
        const double duration = k.duration, elapsed = now - k.start;
        long done = 0;
        double progress = 1.0;
        if (duration > elapsed)
            progress = elapsed > 0 ? elapsed / duration : 0;
        else {
            done = 1;
            // Dropped before the call: an object that frees itself on its last call cancels nothing twice.
            animator_drop(a, k);
        }
        fn(target, context, done, progress, duration);
        if (frame.moved) {
            if (frame.freed)
                break;
            frame.moved = false;
            tasks = a->a_tasks->data();
        }
    }
    s_animatorticks = frame.outer;
    if (frame.freed)
        return 0;
    if (--a->a_ticking == 0)
        animator_compact(a);
    if (a->a_live > 0) {
        clock_fdelay(a->a_clock, ANIMATOR_TICK_MS);
        return 1;
    }
    clock_unset(a->a_clock);
    return 0;
}

long jpatcheranimator_taskcount(t_jpatcheranimator *a)
{
    return a ? a->a_live : 0;
}

double jpatcheranimator_gettime(t_jpatcheranimator *a)
{
    return a ? a->a_now : 0;
}

long jpatcheranimator_step(t_jpatcher *p, double now)
{
    return jpatcheranimator_tick(jpatcheranimator_find(p), now);
}

PLIX_EXTERN_C_END
