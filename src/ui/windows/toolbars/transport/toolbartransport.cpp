/*
** The transport item's kernel class (see toolbartransport.h).
*/
#include "ui/windows/toolbars/transport/toolbartransport.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "kernel/time/timeunits.h"
#include "kernel/time/transport.h"
#include "patcher/patcher_services.h"
#include "ui/windows/toolbars/transport/ToolbarTransportComponent.h"

#include <cassert>
#include <cmath>

namespace {

// Publishes a tempo transport's state for the toolbar ring. A transport arrives at construction or
// through toolbartransport_settransport, which builds the clock and the queue element around it. A
// tick copies the transport into the atomic fields, sets the queue element and arms the next tick;
// the chain ends when a tick finds the transport stopped, and the "start" notice begins it again.
// The getters answer from the fields alone, so painting does not query the transport.
// toolbartransport_initclass must run before an item is made, since the constructor allocates from
// this class.
plixclass *s_toolbartransport_class;

/* Reads the transport into the fields the item shows (any thread: the transport's own or the main one). */
void readtransport(t_toolbartransport *x)
{
    t_itm *t = x->t_transport;
    // With no transport all three fields become 0; a numerator of 0 lights no segment of the ring.
    if (!t) {
        x->t_running.store(0);
        x->t_num.store(0);
        x->t_beat.store(0);
        return;
    }
    t_atom_long num = 0, den = 0;
    itm_gettimesignature(t, &num, &den);
    t_atom_long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(t, itm_getticks(t), &bars, &beats, &units, 1);
    x->t_num.store((long)num);
    x->t_beat.store((long)beats);
    x->t_running.store(itm_getstate(t) ? 1 : 0);
}

/* The main-thread element: the component shows what the fields hold now. */
void repaintcomponent(t_toolbartransport *x)
{
    assert(systhread_ismainthread());
    // The cast gives null for a null component as well as for one of another type, so a repaint
    // without a component does nothing.
    if (auto *c = dynamic_cast<ToolbarTransportComponent *>(x->t_base.tc_component))
        c->transportChanged();
}

void *toolbartransport_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbartransport *)object_alloc(s_toolbartransport_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->t_base, item, control);
    // toolbartransport_settransport reads these fields to decide what to release, so they are
    // cleared before it is called.
    x->t_transport = nullptr;
    x->t_tick = nullptr;
    x->t_repaint = nullptr;
    x->t_running.store(0);
    x->t_num.store(0);
    x->t_beat.store(0);
    x->t_ticks.store(0);
    // An item without a patcher has no transport: it shows a stopped ring and its clicks do nothing.
    object *view = toolbarcontrol_activeview(&x->t_base);
    object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (patcher)
        toolbartransport_settransport(x, itm_getfromarg(patcher, csym_emptyname));
    return x;
}

void toolbartransport_free(t_toolbartransport *x)
{
    // Taking null releases the clock, the element, the observation and the reference in the order
    // settransport keeps. An item that held no transport has none of them, and the call returns
    // early.
    toolbartransport_settransport(x, nullptr);
}

} // namespace

namespace transport_beats {

// With b = 480 and t = 1000, the floor of 2.08 plus 1 is 3, and 3 * 480 - 1000 = 440. Exactly on a
// boundary, t = 960, the answer is a whole beat (480) and not 0.
double ticksToNextBeat(double t, double b)
{
    assert(b > 0);
    const double next = (std::floor(t / b) + 1) * b - t;
    // Rounding in the division can leave next at 0 or below; a whole beat is then the answer,
    // which keeps the result positive.
    return next > 0 ? next : b;
}

long delayFor(double ms)
{
    // Written as a negation so that a NaN also ends up at 1. A wait of 0.4 gives 1, one of 12.2
    // gives 13.
    if (!(ms > 1))
        return 1;
    // The cap comes before the conversion, because a double too large for a long has no defined
    // integer value.
    return ms > 1e9 ? 1000000000L : (long)std::ceil(ms);
}

} // namespace transport_beats

void toolbartransport_initclass(void)
{
    if (s_toolbartransport_class)
        return;
    plixclass *c = class_new("toolbartransport", PLIX_METHOD(toolbartransport_new),
                             PLIX_METHOD(toolbartransport_free), (long)sizeof(t_toolbartransport), nullptr, A_CANT,
                             0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_getstate), "getstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_getnum), "getnum", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_getbeat), "getbeat", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbartransport_setstate), "setstate", A_CANT, 0);
    class_register(csym_nobox, c);
    s_toolbartransport_class = c;
}

void toolbartransport_settransport(t_toolbartransport *x, t_itm *transport)
{
    assert(systhread_ismainthread());
    if (x->t_transport == transport)
        return;
    // The clock sits on the old transport's scheduler, so it is freed while the reference to that
    // transport is still held.
    if (x->t_tick) {
        clock_free(x->t_tick);
        x->t_tick = nullptr;
    }
    if (x->t_repaint) {
        qelem_free(x->t_repaint);
        x->t_repaint = nullptr;
    }
    if (t_itm *old = x->t_transport) {
        // The field is cleared before detaching, so a notice from the old transport no longer
        // matches t_transport in toolbartransport_notify.
        x->t_transport = nullptr;
        object_detach_byptr(x, old);
        itm_dereference(old);
    }
    if (transport) {
        itm_reference(transport);
        x->t_transport = transport;
        object_attach_byptr_register(x, transport, csym_nobox);
        // The tick reads the transport: it runs where the transport runs.
        x->t_tick = clock_new_withscheduler(x, PLIX_METHOD(toolbartransport_tick), transport->it_sched);
        x->t_repaint = qelem_new(x, PLIX_METHOD(repaintcomponent));
    }
    // Also reached with null, where it sets the published fields to 0.
    readtransport(x);
}

void toolbartransport_createcomponent(t_toolbartransport *x, juce::Component **out)
{
    auto *c = new ToolbarTransportComponent(x->t_base.tc_item, (object *)x, x->t_base.tc_control);
    x->t_base.tc_component = c;
    // The transport may have moved since construction; reading it again lets the first paint show
    // the present beat.
    readtransport(x);
    if (x->t_transport && x->t_running.load())
        toolbartransport_tick(x);
    if (out)
        *out = c;
}

void *toolbartransport_notify(t_toolbartransport *x, symbol *, symbol *msg, void *sender, void *)
{
    // The sender is tested for null first, since a null sender would otherwise equal the null
    // t_transport of an item without a transport.
    if (sender && sender == x->t_transport && msg == csym_start)
        toolbartransport_tick(x);
    return nullptr;
}

void toolbartransport_getstate(t_toolbartransport *x, long *out)
{
    if (out)
        *out = x->t_running.load();
}

void toolbartransport_getnum(t_toolbartransport *x, long *out)
{
    if (out)
        *out = x->t_num.load();
}

void toolbartransport_getbeat(t_toolbartransport *x, long *out)
{
    if (out)
        *out = x->t_beat.load();
}

void toolbartransport_setstate(t_toolbartransport *x, long state)
{
    assert(systhread_ismainthread());
    if (!x->t_transport)
        return;
    if (state)
        itm_resume(x->t_transport);
    else
        itm_pause(x->t_transport);
    // The getters are right as soon as this returns, without waiting for a tick. After a pause, a
    // tick still pending finds the transport stopped and does not re-arm.
    readtransport(x);
}

void toolbartransport_tick(t_toolbartransport *x)
{
    t_itm *t = x->t_transport;
    if (!t || !x->t_tick)
        return;
    x->t_ticks.fetch_add(1);
    // 1.
    readtransport(x);
    // Set before the running test, so that the tick that finds the transport stopped still has the
    // ring repainted without its lit segment.
    qelem_set(x->t_repaint);
    // 2.
    if (!x->t_running.load())
        return;
    // 3.
    const double now = itm_getticks(t);
    double beat = 0;
    // Zero bars and one beat, converted to ticks, give the length of a beat at this moment; it is
    // asked for on each tick because the time signature may change between them.
    itm_barbeatunitstoticks(t, 0, 1, 0, &beat, 0);
    if (!(beat > 0))
        return;
    // 4.
    clock_delay(x->t_tick, transport_beats::delayFor(itm_tickstoms(t, transport_beats::ticksToNextBeat(now, beat))));
}
