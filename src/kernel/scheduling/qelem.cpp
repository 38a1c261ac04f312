/*
** The main-thread queue and deferred calls. The queue is a singly linked FIFO with a tail link; an element is
** linked exactly when its set flag is nonzero, and both change only under the queue mutex. The mutex is
** recursive so that freeing records from inside a purge (which holds it) is safe.
*/
#include "kernel/scheduling/qelem.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduling_private.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/threads/systhread.h"
#include "kernel/objects/obex_private.h"

#include <cassert>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Carries work from other threads to the main thread through one linked queue. A deferred call is
// packed into a record with its selector, owner and a copy of its atoms; the record is wrapped in
// a queue element whose function is defer_exec, and the two point at each other. Setting an
// element on an empty queue asks the pump for a run; defer_exec then makes the call and frees the
// record, which takes the element with it. Freeing an owner goes through sched_purgeqelems, which
// finds its elements by their owner field and through the records they carry.
t_systhread_mutex s_queuemutex = nullptr;
// The tail is the address of the link to fill next, not the last element. With nothing queued it
// is the head link itself, so an append needs no special case for an empty queue.
sched_private::mainqueue s_queue = {nullptr, &s_queue.head};
plixclass *s_deferclass = nullptr;
std::once_flag s_deferclass_once;
plixclass *s_qelemclass = nullptr;
std::once_flag s_qelemclass_once;

void queue_firstuse()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ksym_qelem_setowner->s_thing = reinterpret_cast<object *>(qelem_setowner);
    });
}

plixclass *deferclass()
{
    std::call_once(s_deferclass_once, [] {
        // The free routine given here is also the record's mark: is_record_of compares it to tell
        // a deferred record from a spawned task in the purge.
        s_deferclass = class_new("defer_record", nullptr, PLIX_METHOD(defer_free), sizeof(t_deferrecord),
                                 nullptr, 0);
        s_deferclass->c_tiny = 1; // no ports, no extra table: records are short-lived and many
    });
    return s_deferclass;
}

/* The fixed class record elements are made from. An element's own fields overlay the header the allocation
** writes, so an element carries no magic word (the record freeing tells the two kinds of element apart by it). */
plixclass *qelemclass()
{
    std::call_once(s_qelemclass_once, [] {
        s_qelemclass = class_new("qelem", nullptr, nullptr, sizeof(t_qelem), nullptr, 0);
        s_qelemclass->c_tiny = 1;
    });
    return s_qelemclass;
}

t_deferrecord *defer_record(void *owner, method fn, symbol *s, short ac, atom *av)
{
    assert(ac >= 0);
    t_deferrecord *d = static_cast<t_deferrecord *>(object_alloc(deferclass()));
    if (!d)
        return nullptr;
    // The caller's array may be gone by the time the call runs, hence the copy. A count of 3 with
    // a null array makes a record without atoms.
    if (ac > 0 && av) {
        d->d_atoms = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom) * (size_t)ac));
        if (!d->d_atoms) {
            freeobject(reinterpret_cast<object *>(d));
            return nullptr;
        }
        std::memcpy(d->d_atoms, av, sizeof(atom) * (size_t)ac);
        d->d_count = ac;
    }
    d->d_sel = s;
    d->d_owner = static_cast<object *>(owner);
    d->d_fn = fn;
    return d;
}

enum class where { tail, front };

// The result only tells queued from failed: once the element is linked, the main thread may run
// the call and free the record before this returns.
void *defer_queue(void *owner, method fn, symbol *s, short ac, atom *av, where w)
{
    using namespace sched_private;
    t_deferrecord *d = defer_record(owner, fn, s, ac, av);
    if (!d)
        return nullptr;
    t_qelem *q = qelem_new(d, PLIX_METHOD(defer_exec));
    if (!q) {
        freeobject(reinterpret_cast<object *>(d));
        return nullptr;
    }
    // Must be set before the element is queued: the call can run at once on the main thread, and
    // defer_free finds the element to release through this field.
    d->d_element = q;
    if (s != ksym_idlepriority) {
        d->d_idle = 0;
        qelem_setowner(q, static_cast<object *>(owner));
    } else {
        // Not the element's owner, yet a freed owner still removes the call: see sched_purgeqelems.
        if (owner)
            flag_for_purge(static_cast<object *>(owner), OBEX_QR_QELEMS);
        if (w == where::front)
            d->d_idle = 1;
    }
    // The "idlepriority" selector goes to the head even when the caller asked for the tail.
    if (w == where::front || s == ksym_idlepriority)
        qelem_front(q);
    else
        qelem_set(q);
    return d;
}

} // namespace

namespace sched_private {

mainqueue &queue()
{
    using namespace sched_private;
    return s_queue;
}

// The caller holds the queue mutex. Following the links rather than the elements needs no special
// case for the head. With A then B queued, removing B stops at A's link, clears it and moves the
// tail back to it; a tail left on B would make the next append write into an element no longer
// queued.
void unlink_locked(t_qelem *q)
{
    using namespace sched_private;
    t_qelem **pp = &s_queue.head;
    while (*pp && *pp != q)
        pp = &(*pp)->q_next;
    assert(*pp == q);
    if (*pp != q)
        return;
    *pp = q->q_next;
    if (s_queue.tail == &q->q_next)
        s_queue.tail = pp;
    q->q_next = nullptr;
    q->q_set = 0;
}

bool flag_for_purge(object *x, long flag)
{
    if (!x || x->o_magic != OB_MAGIC)
        return false;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr && (!object_obex_enforce(x) || !(qr = obex_private::quickref_of(x))))
        return false;
    // Atomic, so that one thread adding the queue flag and another adding the clock flag at the
    // same time both keep their bit.
    __atomic_fetch_or(&qr->q_flags, (t_atom_long)flag, __ATOMIC_RELAXED);
    return true;
}

void unflag_for_purge(object *x, long flag)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (qr)
        __atomic_fetch_and(&qr->q_flags, ~(t_atom_long)flag, __ATOMIC_RELAXED);
}

bool is_record_of(const void *x, method fn)
{
    const object *o = static_cast<const object *>(x);
    if (!o || o->o_magic != OB_MAGIC)
        return false;
    plixclass *c = object_class(const_cast<object *>(o));
    return c && c->c_freefun == fn;
}

} // namespace sched_private

extern "C" {

void defer_init(void)
{
    queue_firstuse();
}

/* ---------------------------------------------------------------- elements */

void qelem_critical_enter(void)
{
    // The mutex starts null and nothing else here creates it: this call makes it on first use as
    // well as locking it, so an exit must follow an enter.
    systhread_mutex_newlock(&s_queuemutex, SYSTHREAD_MUTEX_RECURSIVE);
}

void qelem_critical_exit(void)
{
    systhread_mutex_unlock(s_queuemutex);
}

t_qelem *qelem_new(void *arg, method fn)
{
    queue_firstuse();
    t_qelem *q = static_cast<t_qelem *>(c_newobject(qelemclass()->c_messlist));
    if (!q)
        return nullptr;
    q->q_next = nullptr;
    q->q_arg = arg;
    q->q_fn = fn;
    q->q_set = 0;
    q->q_owner = nullptr;
    return q;
}

void qelem_set(t_qelem *q)
{
    using namespace sched_private;
    if (!q)
        return;
    qelem_critical_enter();
    // Read before linking, because the set that finds the queue empty is the one that asks the
    // pump: A, B and C set in a row make one request, for A. An element already queued keeps its
    // place.
    const bool wasempty = s_queue.head == nullptr;
    if (!q->q_set) {
        q->q_set = 1;
        q->q_next = nullptr;
        *s_queue.tail = q;
        s_queue.tail = &q->q_next;
    }
    qelem_critical_exit();
    if (wasempty)
        plixapplication_triggerscheddequeue();
}

void qelem_front(t_qelem *q)
{
    using namespace sched_private;
    if (!q)
        return;
    qelem_critical_enter();
    // Taken before the unlink, so moving the sole queued element to the head makes no second
    // request.
    const bool wasempty = s_queue.head == nullptr;
    if (q->q_set)
        unlink_locked(q);
    q->q_set = 1;
    q->q_next = s_queue.head;
    if (!s_queue.head)
        s_queue.tail = &q->q_next;
    s_queue.head = q;
    qelem_critical_exit();
    if (wasempty)
        plixapplication_triggerscheddequeue();
}

void qelem_unset(t_qelem *q)
{
    using namespace sched_private;
    if (!q)
        return;
    qelem_critical_enter();
    if (q->q_set)
        unlink_locked(q);
    qelem_critical_exit();
}

void qelem_free(t_qelem *q)
{
    if (!q)
        return;
    // Unset under the mutex whatever the flag read says: a set racing this free on another thread either
    // finished (and is undone here) or waits for the mutex; nothing freed stays linked.
    qelem_unset(q);
    freeraw(q, qelemclass());
}

void qelem_setowner(t_qelem *q, object *owner)
{
    using namespace sched_private;
    if (!q)
        return;
    q->q_owner = owner;
    if (owner)
        flag_for_purge(owner, OBEX_QR_QELEMS);
}

void qelem_idleset(t_qelem *q)
{
    qelem_set(q);
}

void qelem_idlefront(t_qelem *q)
{
    qelem_front(q);
}

void qelem_idleunset(t_qelem *q)
{
    qelem_unset(q);
}

void qelem_idlefree(t_qelem *q)
{
    qelem_free(q);
}

/* ---------------------------------------------------------------- deferred calls */

void *defer(void *owner, method fn, symbol *s, short ac, atom *av)
{
    using namespace sched_private;
    // On the main thread the function gets the caller's own atoms, not a copy. The result is null
    // there, as it is for a failed queueing elsewhere, so null alone does not mean failure.
    if (systhread_ismainthread()) {
        fn_cast<defer_fn>(fn)(owner, s, ac, av);
        return nullptr;
    }
    return defer_low(owner, fn, s, ac, av);
}

void *defer_medium(void *owner, method fn, symbol *s, short ac, atom *av)
{
    return defer(owner, fn, s, ac, av);
}

void *defer_low(void *owner, method fn, symbol *s, short ac, atom *av)
{
    return defer_queue(owner, fn, s, ac, av, where::tail);
}

void *defer_front(void *owner, method fn, symbol *s, short ac, atom *av)
{
    return defer_queue(owner, fn, s, ac, av, where::front);
}

void *defer_sys_low(void *owner, method fn, symbol *s, short ac, atom *av)
{
    using namespace sched_private;
    t_deferrecord *d = defer_record(owner, fn, s, ac, av);
    if (!d)
        return nullptr;
    t_sysqelem *e = sysqelem_new(d, PLIX_METHOD(defer_exec), nullptr, nullptr);
    if (!e) {
        freeobject(reinterpret_cast<object *>(d));
        return nullptr;
    }
    d->d_element = e;
    // The system queue has no owner removal of its own; the purge looks there for this owner's calls.
    if (owner)
        flag_for_purge(static_cast<object *>(owner), OBEX_QR_QELEMS);
    sysqelem_set(e);
    return d;
}

void defer_exec(t_deferrecord *d)
{
    using namespace sched_private;
    object *owner = d->d_owner;
    if (d->d_fn && (!owner || owner->o_magic == OB_MAGIC)) {
        t_eventcontext *ctx = eventcontext_get();
        // The event context can name the record, since that is the argument the element runs with;
        // the function gets to see its owner there instead.
        if (ctx && ctx->e_object == reinterpret_cast<object *>(d))
            ctx->e_object = owner;
        fn_cast<defer_fn>(d->d_fn)(owner, d->d_sel, d->d_count, d->d_count ? d->d_atoms : nullptr);
    }
    // This also frees the element that brought the call here, so a service running elements must
    // be done with the element before it calls this function.
    freeobject(reinterpret_cast<object *>(d));
}

void defer_free(t_deferrecord *d)
{
    if (d->d_atoms) {
        sysmem_freeptr(d->d_atoms);
        d->d_atoms = nullptr;
    }
    void *e = d->d_element;
    d->d_element = nullptr;
    if (!e)
        return;
    if (static_cast<object *>(e)->o_magic == OB_MAGIC)
        object_free(e); // a system-queue element
    else
        qelem_free(static_cast<t_qelem *>(e));
}

/* ---------------------------------------------------------------- purge */

void sched_purgeqelems(object *owner)
{
    using namespace sched_private;
    if (!owner)
        return;
    std::vector<void *> records;
    qelem_critical_enter();
    t_qelem **pp = &s_queue.head;
    while (*pp) {
        t_qelem *q = *pp;
        bool deferred = q->q_fn == PLIX_METHOD(defer_exec);
        bool spawned = q->q_fn == PLIX_METHOD(spawn_exec);
        bool match = q->q_owner == owner;
        // Calls with "idlepriority" carry no owner on the element, so the record is asked as well.
        if (!match && deferred)
            match = static_cast<t_deferrecord *>(q->q_arg)->d_owner == owner;
        if (!match && spawned)
            match = spawn_owner(q->q_arg) == owner;
        if (!match) {
            pp = &q->q_next;
            continue;
        }
        *pp = q->q_next;
        if (s_queue.tail == &q->q_next)
            s_queue.tail = pp;
        q->q_next = nullptr;
        q->q_set = 0;
        // A plain element is unlinked but not freed, as whoever made it still holds it. A record
        // has no other holder and would leak if it were just unlinked.
        if (deferred || spawned)
            records.push_back(q->q_arg);
    }
    qelem_critical_exit();
    // Freed outside the mutex: a record's free routine may take the clock mutex, which is taken before the
    // queue mutex elsewhere.
    for (void *r : records) {
        if (is_record_of(r, PLIX_METHOD(defer_free)))
            freeobject(static_cast<object *>(r));
        else
            spawn_purgefree(r);
    }
    sysqelem_purge_deferred(owner);
}

} // extern "C"
