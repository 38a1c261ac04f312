/*
** Parameter output timing: the setting states a record marks its work with (kind-9 event contexts of the
** calling thread, the record as data), the data clock and data queue element that delay and defer an output,
** the tick that advances the automation and modulation ramps and applies the speed limit and deferral, the
** output step that applies modulation, and the write of the value into the owner.
** Invariants: every state opened here is closed on the same thread before the call returns; busy is changed
** only atomically and is back to its former count when an output step returns; lock is held exactly while
** the owner's value is written; a ramp never passes its target (a ramp of no time left is a jump and lands
** at once); a tick re-arms the data clock, so the last value of a burst is the one output.
*/
#include "params/param_output.h"
#include "params/param_object.h"
#include "params/params_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

constexpr int64_t STATE_BASE = 0x900;
constexpr int64_t NOTIFY_BIT = (int64_t)1 << 28;
constexpr int64_t ENDRESTORE = 0x904;
constexpr int64_t MAPPING_VARIANT = 4096;

plixclass *s_dataclock_class, *s_dataqelem_class;

/* The innermost kind-9 context of this thread whose data is x, or null. */
t_eventcontext *find_state(const void *x)
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_PARAMETER && c->e_data == (t_ptr_int)x)
            return c;
    return nullptr;
}

void dataclock_tick(t_param_dataclock *d)
{
    if (d->target && d->callback)
        params_private::as_fn<void (*)(object *, long)>(d->callback)(d->target, d->arg);
}

void dataqelem_run(t_param_dataqelem *d)
{
    if (d->target && d->callback)
        params_private::as_fn<void (*)(object *, long)>(d->callback)(d->target, d->arg);
}

void dataclock_free(t_param_dataclock *d)
{
    if (d->clock)
        clock_free(d->clock);
    d->clock = nullptr;
}

void dataqelem_free(t_param_dataqelem *d)
{
    if (d->qelem)
        qelem_free(d->qelem);
    d->qelem = nullptr;
}

/* Advances one ramp to now; true when it moved. A ramp with no time left is a jump: its increment is added
** once. A timed ramp moves by its increment per ms of the time elapsed, never past the time it had left. */
bool advance(t_param_ramp &r, double now)
{
    if (r.increment == 0)
        return false;
    if (!(r.remaining > 0)) {
        r.value += r.increment;
        r.increment = 0;
        r.remaining = 0;
        r.last_time = now;
        return true;
    }
    double step = now > r.last_time ? now - r.last_time : 0;
    if (step > r.remaining)
        step = r.remaining;
    r.value += r.increment * step;
    r.remaining -= step;
    r.last_time = now;
    if (!(r.remaining > 0)) {
        r.remaining = 0;
        r.increment = 0;
    }
    return true;
}

double logical_time(t_param_object *x)
{
    double now = 0;
    scheduler_gettime(scheduler_fromobject(x), &now);
    return now;
}

} // namespace

extern "C" {

long param_get_setting_state(t_param_object *x)
{
    const t_eventcontext *c = find_state(x);
    if (!c)
        return -1;
    const int64_t s = (c->e_variant & 0xffff) - STATE_BASE;
    return s >= 0 && s <= 3 ? (long)s : -1;
}

long param_get_notify_state(t_param_object *x)
{
    const t_eventcontext *c = find_state(x);
    return c ? ((c->e_variant & NOTIFY_BIT) ? 1 : 0) : 1;
}

void param_begin_setting_state(t_param_object *x, long state, long notify)
{
    const int64_t s = state >= 1 && state <= 3 ? state : 0;
    eventcontext_begin(EVENTCONTEXT_KIND_PARAMETER, (STATE_BASE + s) | (notify ? NOTIFY_BIT : 0), (t_ptr_int)x,
                       nullptr);
}

void param_end_setting_state(t_param_object *)
{
    eventcontext_end();
}

long object_parameter_is_in_endrestorepreset(object *device)
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_PARAMETER && (c->e_variant & ~NOTIFY_BIT) == ENDRESTORE &&
            c->e_data == (t_ptr_int)device)
            return 1;
    return 0;
}

long object_parameter_enable_inmapping(void)
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_PARAMETERMAPPING && c->e_variant == MAPPING_VARIANT)
            return 1;
    return 0;
}

long param_datatimers_init(void)
{
    if (s_dataclock_class)
        return 0;
    plixclass *c = class_new("dataclock", nullptr, PLIX_METHOD(dataclock_free), (long)sizeof(t_param_dataclock),
                             nullptr, 0);
    plixclass *q = class_new("dataqelem", nullptr, PLIX_METHOD(dataqelem_free), (long)sizeof(t_param_dataqelem),
                             nullptr, 0);
    if (!c || !q)
        return -1;
    class_register(csym_nobox, c);
    class_register(csym_nobox, q);
    s_dataqelem_class = q;
    s_dataclock_class = c;
    return 0;
}

t_param_dataclock *param_dataclock_new_withscheduler(object *target, method callback, t_scheduler *s)
{
    if (!s_dataclock_class)
        return nullptr;
    auto *d = (t_param_dataclock *)object_alloc(s_dataclock_class);
    if (!d)
        return nullptr;
    d->target = target;
    d->callback = callback;
    d->clock = clock_new_withscheduler(d, PLIX_METHOD(dataclock_tick), s ? s : scheduler_getglobal());
    if (!d->clock) {
        object_free(d);
        return nullptr;
    }
    return d;
}

t_param_dataclock *param_dataclock_new(object *target, method callback)
{
    return param_dataclock_new_withscheduler(target, callback, nullptr);
}

t_param_dataqelem *param_dataqelem_new(object *target, method callback)
{
    if (!s_dataqelem_class)
        return nullptr;
    auto *d = (t_param_dataqelem *)object_alloc(s_dataqelem_class);
    if (!d)
        return nullptr;
    d->target = target;
    d->callback = callback;
    d->qelem = qelem_new(d, PLIX_METHOD(dataqelem_run));
    if (!d->qelem) {
        object_free(d);
        return nullptr;
    }
    return d;
}

void param_object_tick(t_param_object *x, long force, double now)
{
    if (!x->loaded || __atomic_load_n(&x->busy, __ATOMIC_ACQUIRE) != 0)
        return;
    const double elapsed = now - x->last_output_time;
    if (std::trunc(elapsed) < 0)
        x->last_output_time = 0;
    // The data clock belongs to the load; a record ticked before one gets it on its own scheduler.
    if (!x->data_clock)
        x->data_clock = (object *)param_dataclock_new_withscheduler(&x->ob, PLIX_METHOD(param_object_speedlim_cfn),
                                                                    scheduler_fromobject(x));
    auto *dc = (t_param_dataclock *)x->data_clock;
    if (dc)
        clock_unset(dc->clock);
    const bool moved_a = advance(x->automation, now);
    const bool moved_m = advance(x->modulation, now);
    if (moved_a || moved_m)
        x->output_pending = 1;
    if (!moved_a && !moved_m && !force && !x->output_pending)
        return;
    if (elapsed != 0 && param_get_notify_state(x)) {
        if (elapsed < x->speedlim && dc) {
            dc->arg = 1;
            clock_fdelay(dc->clock, x->speedlim - elapsed);
            return;
        }
        if (!systhread_ismainthread() && x->defer_output) {
            param_object_defer_set(x, 1);
            return;
        }
    }
    param_object_tick_finish(x, now);
}

double param_object_modulated(t_param_object *x)
{
    const double a = x->automation.value, b = x->lmin, c = x->lmax, m = x->modulation.value;
    auto lim = [b, c](double v) { return v < b ? b : v > c ? c : v; };
    switch (x->modmode) {
    case PARAM_MOD_UNIPOLAR: return a * (m * 0.5 + 0.5) + b * (0.5 - m * 0.5);
    case PARAM_MOD_BIPOLAR: return lim(a + m * (a <= (b + c) / 2 ? a - b : c - a));
    case PARAM_MOD_ADDITIVE: return lim(a + (c - b) * 0.5 * m);
    case PARAM_MOD_ABSOLUTE: return lim(a + m);
    default: return a;
    }
}

void param_object_tick_finish(t_param_object *x, double now)
{
    x->last_output_time = now;
    const double v = param_object_modulated(x);
    __atomic_add_fetch(&x->busy, 1, __ATOMIC_ACQ_REL);
    param_object_parameter_settarvixval(x, v);
    __atomic_sub_fetch(&x->busy, 1, __ATOMIC_ACQ_REL);
    x->output_pending = 0;
}

void param_object_speedlim_cfn(t_param_object *x, long notify)
{
    if (x->defer_output)
        param_object_defer_set(x, notify);
    else
        param_object_do_defer_qelem(x, notify);
}

void param_object_defer_set(t_param_object *x, long notify)
{
    if (!x->data_qelem)
        x->data_qelem = (object *)param_dataqelem_new(&x->ob, PLIX_METHOD(param_object_defer_qfn));
    auto *d = (t_param_dataqelem *)x->data_qelem;
    if (!d)
        return;
    d->arg = notify;
    qelem_set(d->qelem);
}

void param_object_do_defer_qelem(t_param_object *x, long notify)
{
    const double now = logical_time(x);
    param_begin_setting_state(x, 0, notify);
    param_object_tick_finish(x, now);
    param_end_setting_state(x);
}

void param_object_defer_qfn(t_param_object *x, long notify)
{
    param_object_do_defer_qelem(x, notify);
}

void param_object_parameter_settarvixval(t_param_object *x, double linear)
{
    if (x->owner && x->loaded) {
        param_object_parameter_tarvixval_setter(x, linear);
        param_object_update_values(x);
        return;
    }
    // Not in its hub yet: the value is kept, clipped and stepped, for the load to output.
    param_object_parameter_do_tarvixval_set(x, linear);
}

void param_object_parameter_tarvixval_setter(t_param_object *x, double linear)
{
    if (!params_private::numeric(x) || !x->owner)
        return;
    const long state = param_get_setting_state(x);
    if (state == 2 || state == 3)
        return;
    const double stored = param_object_parameter_do_tarvixval_set(x, linear);
    const long notify = param_get_notify_state(x);
    critical_enter(x->lock);
    param_begin_setting_state(x, 2, notify);
    atom a;
    atom_setfloat(&a, param_object_linear2real(x, stored));
    object_attr_setvalueof(x->owner, gensym("valueof"), 1, &a);
    param_end_setting_state(x);
    critical_exit(x->lock);
}

void param_object_tarvix_gesture_begin_qfn(t_param_object *x)
{
    if (object *device = param_object_get_plugdevice(x))
        object_method(device, gensym("begingesture"), x);
}

void param_object_tarvix_gesture_begin(t_param_object *x)
{
    object *device = param_object_get_plugdevice(x);
    if (!device)
        return;
    symbol *cls = object_classname(device);
    if (cls != gensym("xvt_device") && cls != gensym("tarvixowner"))
        return;
    if (systhread_ismainthread())
        param_object_tarvix_gesture_begin_qfn(x);
    else if (x->gesture_qelem)
        qelem_set(x->gesture_qelem);
}

} // extern "C"
