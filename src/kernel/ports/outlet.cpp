/*
** Outlets: connect and disconnect with their type and loop checks, depth-first delivery, grab substitution,
** monitors and the list-spreading helper. Invariants: the connection list is changed only inside the owner's
** timer region, and each change ends with a snapshot holding the list's entries in its order (published with a
** release store, read with an acquire load); an unlinked entry has a null destination from then on, and it
** and every replaced snapshot are freed only when retire() finds no thread that could still hold them.
*/
#include "kernel/ports/outlet.h"
#include "kernel/kernel_private.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/invariants.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/ports_private.h"
#include "kernel/services/post.h"
#include "kernel/ports/proxy.h"
#include "kernel/memory/saturate.h"
#include "kernel/ports/stackguard.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using obex_private::valid;

extern "C" {
/* The debugger's flags, set by it when it is built; the outlets read them. */
char g_msg_debug_intraceloop = 0;
char g_msg_debug_wantabort = 0;
}

namespace {

messlist *s_outlet_class = nullptr;
t_systhread_mutex s_cache_lock = nullptr;
t_systhread_cond s_notice_done = nullptr;   /* broadcast under the cache lock when a probe notice ends */


inline object *dest_of(t_dll *e)
{
    return __atomic_load_n(&e->d_dest, __ATOMIC_RELAXED);
}

void outlet_setup()
{
    c_new(csym_outlet, PLIX_METHOD(outlet_free), sizeof(t_outlet), 1, 0);
    addbang(PLIX_METHOD(outlet_bang));
    addint(PLIX_METHOD(outlet_int));
    addfloat(PLIX_METHOD(outlet_float));
    addmess(PLIX_METHOD(outlet_list), "list", A_GIMME, 0);
    addmess(PLIX_METHOD(outlet_anything), "anything", A_GIMME, 0);
}

messlist *outlet_class_get()
{
    static std::once_flag once;
    std::call_once(once, [] {
        c_setup(nullptr, nullptr, 0, nullptr);
        outlet_setup();
        c_install(&s_outlet_class);
    });
    return s_outlet_class;
}


bool has_method(object *x, symbol *s)
{
    method f = zgetfn(x, s);
    return f && f != PLIX_METHOD(nullfn);
}

/* The entry an object's own table gives for s (class table first for classes with method objects). */
messlist *entry_for(object *x, symbol *s)
{
    if (!x->o_messlist)
        return nullptr;
    messlist *m = object_mess(x, s);
    return m && m->m_sym == s ? m : nullptr;
}

/* ------------------------------------------------ the timer region of connect and disconnect */

struct region {
    void *sched_region;
};

region region_enter(object *owner)
{
    region r = {nullptr};
    if (owner) {
        object *sched = reinterpret_cast<object *>(scheduler_fromobject(owner));
        if (sched) {
            r.sched_region = scheduler_freelock_enter(sched);
            if (r.sched_region)
                return r;
        }
    }
    critical_enter(nullptr);
    return r;
}

void region_leave(region r)
{
    if (r.sched_region)
        scheduler_freelock_leave(r.sched_region);
    else
        critical_exit(nullptr);
}

/* ------------------------------------------------ chain walk, check, add, remove */

typedef long (*chainop)(t_outlet *x, object *dest, long report);

long chainapply(t_outlet *x, object *dest, chainop op, long report)
{
    using namespace ports_private;
    if (!x)
        return 1;
    if (!is_outlet(reinterpret_cast<object *>(x))) {
        bug("chainapply");
        return 1;
    }
    if (!(x->o_flags & OUTLET_FLAG_PASSTHROUGH)) {
        t_inlet *in = as_inlet(dest);
        if (in && (in->i_flags & INLET_FLAG_PASSTHROUGH)) {
            object *recv = in->i_receiver;
            if (!is_outlet(recv))
                return 1;
            for (t_dll *e = reinterpret_cast<t_outlet *>(recv)->o_connections; e; e = e->d_next)
                if (dest_of(e) && chainapply(x, dest_of(e), op, report))
                    return 1;
            return 0;
        }
        return op(x, dest, report);
    }
    if (x->o_feeding && dest == reinterpret_cast<object *>(x->o_feeding)) {
        error("outlet loop");
        return 1;
    }
    if (x->o_feeding)
        for (t_dll *r = x->o_feeding->i_connected; r; r = r->d_next)
            if (chainapply(reinterpret_cast<t_outlet *>(r->d_method), dest, op, report))
                return 1;
    return 0;
}

long op_check(t_outlet *x, object *dest, long report)
{
    using namespace ports_private;
    if (!dest || !valid(dest))
        return 1;
    for (t_dll *e = x->o_connections; e; e = e->d_next)
        if (e->d_dest == dest) {
            if (report)
                object_warn(dest, "outlet_add: already in table");
            return 1;
        }
    symbol *type = x->o_type;
    if (!type)
        return 0;
    method checkin = zgetfn(dest, ksym_checkin);
    if (checkin && checkin != PLIX_METHOD(nullfn)) {
        long r = reinterpret_cast<long (*)(object *, symbol *)>(reinterpret_cast<void (*)(void)>(checkin))(dest,
                                                                                                         type);
        if (!r)
            return 0;
        if (report) {
            t_inlet *in = as_inlet(dest);
            object *shown = in ? in->i_owner : dest;
            object_error(x->o_owner, "can't connect (%s) to (%s)", object_classname(x->o_owner)->s_name,
                         object_classname(shown)->s_name);
            post("(doesn't match \"%s\")", type->s_name);
        }
        return 1;
    }
    if (has_method(dest, type) || has_method(dest, csym_anything))
        return 0;
    if ((type == csym_list || type == csym_float || type == csym_int) &&
        (has_method(dest, csym_int) || has_method(dest, csym_float)))
        return 0;
    return 1;
}

/* ------------------------------------------------ snapshots */

outlet_snapshot *snapshot_new(long count)
{
    if (count <= 0)
        return nullptr;
    auto *s = reinterpret_cast<outlet_snapshot *>(
        sysmem_newptr(static_cast<t_ptr_size>(sizeof(outlet_snapshot) + (count - 1) * sizeof(outlet_slot))));
    if (s) {
        s->count = count;
        s->held = nullptr;
    }
    return s;
}

/* The slot of an entry in a snapshot made now. The count is read before the entry's method: a method kept
   while a table changed is looked up again once the change is over. */
outlet_slot dll_slot_of(t_dll *e)
{
    const uint64_t tables = obex_private::g_method_tables.load(std::memory_order_acquire);
    return {e, e->d_dest, e->d_method, tables};
}

/* Puts s in place of x's snapshot; deliveries that began with the old one keep it until they are done. */
void snapshot_install(t_outlet *x, outlet_snapshot *s)
{
    using namespace ports_private;
    outlet_snapshot *old = x->o_snapshot;
    __atomic_store_n(&x->o_snapshot, s, __ATOMIC_RELEASE);
    if (old)
        retire_snapshot(old);
}

/* A snapshot of x's list as it stands; false, with nothing changed, when there is no memory for it. */
bool snapshot_publish(t_outlet *x)
{
    long n = 0;
    for (t_dll *e = x->o_connections; e; e = e->d_next)
        n++;
    outlet_snapshot *s = snapshot_new(n);
    if (n && !s)
        return false;
    long i = 0;
    for (t_dll *e = x->o_connections; e; e = e->d_next)
        s->slots[i++] = dll_slot_of(e);
    snapshot_install(x, s);
    return true;
}

/* Links a new first entry and publishes it; null, with nothing changed, when memory runs out. */
t_dll *push_entry(t_outlet *x, object *dest, method m)
{
    t_dll *e = dll_new(x->o_connections);
    if (!e)
        return nullptr;
    e->d_dest = dest;
    e->d_method = m;
    x->o_connections = e;
    if (!snapshot_publish(x)) {
        // Never seen by any delivery: it can go at once.
        x->o_connections = e->d_next;
        if (e->d_next)
            e->d_next->d_prev = nullptr;
        e->d_next = nullptr;
        freeobject(&e->d_ob);
        error("outlet: out of memory: connection not made");
        return nullptr;
    }
    return e;
}

long op_add(t_outlet *x, object *dest, long)
{
    using namespace ports_private;
    method m = x->o_type ? egetfn(dest, x->o_type) : nullptr;
    t_dll *e = push_entry(x, dest, m);
    if (!e)
        return 1;
    if (t_inlet *in = as_inlet(dest))
        inlet_notify(in, x, e);
    return 0;
}

/* Unlinks an entry of an outlet's list. Deliveries holding it pass it by from now on: its destination is
** cleared before any new snapshot goes out. */
void unlink_entry(t_outlet *x, t_dll *e)
{
    using namespace ports_private;
    t_dll *n = e->d_next, *p = e->d_prev;
    if (p)
        p->d_next = n;
    else
        x->o_connections = n;
    if (n)
        n->d_prev = p;
    e->d_prev = nullptr;
    __atomic_store_n(&e->d_dest, nullptr, __ATOMIC_RELAXED);
    if (snapshot_publish(x)) {
        retire(e);
        return;
    }
    // No memory for a smaller snapshot: the current one keeps the entry (passed by) and frees it when it goes.
    outlet_snapshot *s = x->o_snapshot;
    if (!s) { // never while the list had entries; kept safe all the same
        retire(e);
        return;
    }
    e->d_next = s->held;
    s->held = e;
}

bool remove_first(t_outlet *x, object *dest)
{
    using namespace ports_private;
    for (t_dll *e = x->o_connections; e; e = e->d_next)
        if (e->d_dest == dest) {
            if (t_inlet *in = as_inlet(dest))
                inlet_notify(in, x, nullptr);
            unlink_entry(x, e);
            return true;
        }
    return false;
}

long op_remove(t_outlet *x, object *dest, long report)
{
    if (!remove_first(x, dest) && report)
        bug("outlet_rm: wasn't in table");
    return 0;
}

/* Removes the first registration of o from a pass-through inlet's list. */
void inlet_forget(t_inlet *in, t_outlet *o)
{
    for (t_dll *r = in->i_connected; r; r = r->d_next)
        if (r->d_method == reinterpret_cast<method>(o)) {
            if (r == in->i_connected)
                in->i_connected = r->d_next;
            freeobject(&r->d_ob);
            return;
        }
}

/* ------------------------------------------------ invariant checks */

[[maybe_unused]] t_atom_long connection_count(t_outlet *x)
{
    t_atom_long n = 0;
    for (t_dll *e = x->o_connections; e; e = e->d_next)
        n++;
    return n;
}

/* The inlet side of a connection to an inlet: the inlet registers the outlet once, naming this entry. */
void check_registration(t_outlet *x, t_inlet *in, t_dll *e)
{
    long found = 0;
    for (t_dll *r = in->i_connected; r; r = r->d_next)
        if (r->d_method == reinterpret_cast<method>(x)) {
            assert(r->d_dest == &e->d_ob && "the inlet's registration names the connection");
            found++;
        }
    assert(found == 1 && "an inlet registers each outlet connected to it once");
}

/* ------------------------------------------------ delivery */

inline bool tracing()
{
    if (!__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED))
        return false;
    // The main thread first: there the scheduler's seam is not asked at all.
    return systhread_ismainthread() || g_ports_seams.sched_singlethread();
}

inline bool uses_proxies(object *owner)
{
    plixclass *c = owner ? object_class(owner) : nullptr;
    return c && (c->c_flags & CLASS_FLAG_USES_PROXIES);
}

/* The pair of the innermost grab substitution running on this thread that stands in for x, or null. */
inline const ports_private::substitution::pair *substituted(t_outlet *x)
{
    using namespace ports_private;
    guard *g = t_guard;
    if (__builtin_expect(!g || !g->subst, 1))
        return nullptr;
    for (const substitution *sub = g->subst; sub; sub = sub->outer)
        for (int i = 0; i < sub->count; i++)
            if (sub->pairs[i].target == x)
                return &sub->pairs[i];
    return nullptr;
}

/* Where a delivery takes its snapshot, and the type that goes with it: the outlet's current one once the
** thread is inside the outlet call (a grab's while it stands in for the outlet on this thread), or one the
** caller took earlier (channels take every outlet of a send at its start). */
struct current_snapshot {
    outlet_snapshot *operator()(t_outlet *x) const
    {
        const ports_private::substitution::pair *p = substituted(x);
        return p ? p->snap : ports_private::snapshot_of(x);
    }
    symbol *type(t_outlet *x) const
    {
        const ports_private::substitution::pair *p = x ? substituted(x) : nullptr;
        return p ? p->type : x ? x->o_type : nullptr;
    }
};
struct given_snapshot {
    outlet_snapshot *snap;
    outlet_snapshot *operator()(t_outlet *) const { return snap; }
    symbol *type(t_outlet *x) const { return x ? x->o_type : nullptr; }
};

/* The delivery frame shared by every sending call. serve(slot, destination) delivers to one connection. */
template <typename Serve, typename Source = current_snapshot>
inline void *deliver(t_outlet *x, symbol *s, long ac, atom *av, const Serve &serve, const Source &source = Source())
{
    using namespace ports_private;
    if (!x || (x->o_flags & OUTLET_FLAG_DISABLED))
        return nullptr;
    object *owner = x->o_owner;
    guard *g = guard_get();
    if (!g || (guard_counter() && guard_blocked(g, owner)))
        return nullptr;
    long inletnum = 0;
    if (t_proxy_inlet && uses_proxies(owner))
        inletnum = proxy_enteroutlet_formaster(owner);
    guard_enter(g);

    void *stack = nullptr;
    if (tracing()) {
        if (g_msg_debug_intraceloop || (g_msg_debug_wantabort & 1)) {
            if (g_msg_debug_wantabort & 1) {
                if (g->depth == 1)
                    g_msg_debug_wantabort &= ~1;
                void *st = g_ports_seams.msg_stack_current();
                if (st && g_ports_seams.msg_stack_topobject(st) == owner)
                    g_ports_seams.message_debug_pop_outlet(st, x);
            }
            if (inletnum)
                proxy_exitoutlet_formaster(owner, inletnum);
            guard_exit(g);
            return nullptr;
        }
        stack = g_ports_seams.msg_stack_current();
        if (stack)
            g_ports_seams.message_debug_push_outlet(stack, x, s, ac, av);
    }

    if (guard_stack_exhausted(g)) {
        guard_overflow(g, owner, stack);
        if (inletnum)
            proxy_exitoutlet_formaster(owner, inletnum);
        guard_exit(g);
        return nullptr;
    }

    // x itself may be freed by a receiver: past this point only the snapshot and its entries (retired, never
    // freed, while this thread is inside an outlet call) and the saved owner pointer are used.
    outlet_snapshot *snap = source(x);
    const long count = snap ? snap->count : 0;
    for (long i = 0; i < count; i++) {
        const outlet_slot &slot = snap->slots[i];
        t_dll *e = slot.entry;
        object *dest = dest_of(e);
        if (!dest)
            continue; // disconnected after the delivery began
        if (e->d_flags & OUTLET_CONN_MONITORED)
            dll_notify(e, csym_monitor, s, ac, av);
        if (stack) {
            g_ports_seams.message_debug_outlet_target(stack, nullptr, e);
            if (g_msg_debug_wantabort & 1)
                break;
        }
        serve(slot, dest);
        if (guard_counter()) {
            // A live entry means its outlet, and so the owner, still exist.
            if (g->overflow || (dest_of(e) && guard_blocked(g, owner)))
                break;
        }
    }

    if (stack)
        g_ports_seams.message_debug_pop_outlet(stack, x);
    if (inletnum)
        proxy_exitoutlet_formaster(owner, inletnum);
    guard_exit(g);
    return reinterpret_cast<void *>(1);
}

/* Rare steps of the fast path, kept out of line so the hot loop's frame stays small. */
__attribute__((noinline)) void monitor_cold(t_dll *e, symbol *s, long ac, atom *av)
{
    dll_notify(e, csym_monitor, s, ac, av);
}

__attribute__((noinline)) bool stop_cold(ports_private::guard *g, object *owner, t_dll *e)
{
    return g->overflow || (dest_of(e) && guard_blocked(g, owner));
}

/* deliver_fast's nested call while tracing, neither held nor aborting: deliver()'s steps for that case (the
** debugger's node pushed, each cord's receiver told before the message crosses it, the node popped), in a
** frame of its own kept small, since a traced chain nests one such frame per hop. Returns false when not
** taken (no stack on this thread, or a step of the debugger's that only deliver() takes). */
template <typename Serve, typename Describe>
__attribute__((always_inline)) inline bool deliver_fast_traced(t_outlet *x, symbol *s, Serve serve, Describe describe)
{
    using namespace ports_private;
    // Only the main thread has a stack, so a stack found means tracing() holds; without one deliver() decides.
    // The debugger's flags are the main thread's: they are read only once the stack says this is it.
    void *stack = g_ports_seams.msg_stack_current();
    if (!stack)
        return false;
    if (g_msg_debug_intraceloop || (g_msg_debug_wantabort & 1))
        return false;
    // msg_stack_current gives a stack on the main thread alone; here the switch is all tracing() adds.
    assert(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) && "a thread with a debugger stack is traced");
    guard *g = t_guard;
    g->depth++;
    {
        atom a;
        const long ac = describe(a);
        g_ports_seams.message_debug_push_outlet(stack, x, s, ac, ac ? &a : nullptr);
    }
    // As in deliver(): x may be freed by a receiver, the snapshot stays.
    object *owner = x->o_owner;
    outlet_snapshot *snap = snapshot_of(x);
    const outlet_slot *at = snap ? snap->slots : nullptr;
    const outlet_slot *end = snap ? at + snap->count : nullptr;
    for (; at != end; ++at) {
        t_dll *e = at->entry;
        if (!dest_of(e))
            continue;
        if (__builtin_expect(e->d_flags & OUTLET_CONN_MONITORED, 0)) {
            atom a;
            long ac = describe(a);
            monitor_cold(e, s, ac, ac ? &a : nullptr);
        }
        g_ports_seams.message_debug_outlet_target(stack, nullptr, e);
        if (g_msg_debug_wantabort & 1)
            break;
        serve(*at, at->dest);
        if (__builtin_expect(guard_counter(), 0) && stop_cold(g, owner, e))
            break;
    }
    g_ports_seams.message_debug_pop_outlet(stack, x);
    g->depth--;
    return true;
}

/* The common case of a nested call: no overflow anywhere, no proxy number to hide, the thread already inside
** an outlet call; while tracing, deliver_fast_traced. Then the frame is the loop alone; anything else takes
** deliver(). serve gets the entry and destination; describe(atom &) gives the one atom monitors see. Returns
** false when not taken. */
template <typename Serve, typename Describe>
inline bool deliver_fast(t_outlet *x, symbol *s, Serve serve, Describe describe)
{
    using namespace ports_private;
    guard *g = t_guard;
    if (!g || g->depth <= 0 || g->subst || (x->o_flags & OUTLET_FLAG_DISABLED) || guard_counter() ||
        t_proxy_inlet || guard_stack_exhausted(g))
        return false;
    if (__builtin_expect(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0))
        return deliver_fast_traced(x, s, serve, describe);
    object *owner = x->o_owner;
    g->depth++;
    outlet_snapshot *snap = snapshot_of(x);
    const outlet_slot *at = snap ? snap->slots : nullptr;
    const outlet_slot *end = snap ? at + snap->count : nullptr;
    for (; at != end; ++at) {
        t_dll *e = at->entry;
        if (!dest_of(e))
            continue;
        object *dest = at->dest;
        if (__builtin_expect(e->d_flags & OUTLET_CONN_MONITORED, 0)) {
            atom a;
            long ac = describe(a);
            monitor_cold(e, s, ac, ac ? &a : nullptr);
        }
        serve(*at, dest);
        if (__builtin_expect(guard_counter(), 0) && stop_cold(g, owner, e))
            break;
    }
    g->depth--;
    return true;
}

/* True when a message out of x would reach nothing and do nothing on the way: x has no connections and is not
** disabled, this thread is not tracing, stands in for no grabbed outlet, hides no proxy number and has stack
** left, and no overflow is winding down. deliver() would then run its loop over nothing and answer 1; anything
** else takes deliver(). The snapshot pointer is only compared, never followed, so the thread needs no pin. */
inline bool reaches_nothing(t_outlet *x)
{
    using namespace ports_private;
    const guard *g = t_guard;
    return g && !snapshot_of(x) && !g->subst && !(x->o_flags & OUTLET_FLAG_DISABLED) && !guard_counter() &&
           !t_proxy_inlet && !__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) && !guard_stack_exhausted(g);
}

typedef void *(*bangfn)(object *);
typedef void *(*intfn)(object *, t_atom_long);
typedef void *(*floatfn)(object *, double);

enum typed_kind { TYPED_BANG, TYPED_INT, TYPED_FLOAT };

__attribute__((noinline)) method fresh_fn(object *dest, typed_kind kind)
{
    return egetfn(dest, kind == TYPED_BANG ? csym_bang : kind == TYPED_INT ? csym_int : csym_float);
}

/* The method a connection of an outlet of this type ("bang", "int" or "float") calls: the one found when it
** was made, while no method table has changed since its snapshot was made; else what the same look-up gives
** now. */
inline method kept_fn(const outlet_slot &c, object *dest, typed_kind kind)
{
    if (__builtin_expect(c.tables == obex_private::g_method_tables.load(std::memory_order_acquire), 1))
        return c.fn;
    return fresh_fn(dest, kind);
}

using kernel_private::fn_cast;

template <typename Source = current_snapshot>
void *send_anything(t_outlet *x, symbol *s, short ac, atom *av, long exact, Source source = Source())
{
    return deliver(
        x, s, ac, av,
        [s, ac, av, exact](const outlet_slot &, object *dest) {
            messlist *m = typedmess_lookup(dest, s, exact);
            if (m)
                typedmess_fun(dest, m, s, ac, av);
        },
        source);
}

template <typename Source = current_snapshot>
__attribute__((noinline)) void *bang_general(t_outlet *x, Source source = Source())
{
    if (x && source.type(x) == csym_bang)
        return deliver(
            x, csym_bang, 0, nullptr,
            [](const outlet_slot &c, object *dest) { fn_cast<bangfn>(kept_fn(c, dest, TYPED_BANG))(dest); }, source);
    return deliver(
        x, csym_bang, 0, nullptr,
        [](const outlet_slot &, object *dest) {
            messlist *m = entry_for(dest, csym_bang);
            if (m && m->m_fun)
                fn_cast<bangfn>(m->m_fun)(dest);
            else
                nomess(dest, csym_bang);
        },
        source);
}

template <typename Source = current_snapshot>
__attribute__((noinline)) void *int_general(t_outlet *x, t_atom_long n, Source source = Source())
{
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = n;
    if (x && source.type(x) == csym_int)
        return deliver(
            x, csym_int, 1, &a,
            [n](const outlet_slot &c, object *dest) { fn_cast<intfn>(kept_fn(c, dest, TYPED_INT))(dest, n); }, source);
    return deliver(
        x, csym_int, 1, &a,
        [n](const outlet_slot &, object *dest) {
            messlist *m = entry_for(dest, csym_int);
            if (m && m->m_fun)
                fn_cast<intfn>(m->m_fun)(dest, n);
            else
                nomess(dest, csym_int);
        },
        source);
}

template <typename Source = current_snapshot>
__attribute__((noinline)) void *float_general(t_outlet *x, double f, Source source = Source())
{
    atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = f;
    if (x && source.type(x) == csym_float)
        return deliver(
            x, csym_float, 1, &a,
            [f](const outlet_slot &c, object *dest) { fn_cast<floatfn>(kept_fn(c, dest, TYPED_FLOAT))(dest, f); },
            source);
    return deliver(
        x, csym_float, 1, &a,
        [f](const outlet_slot &, object *dest) {
            messlist *m = entry_for(dest, csym_float);
            if (m && m->m_fun)
                fn_cast<floatfn>(m->m_fun)(dest, f);
            else
                nomess(dest, csym_float);
        },
        source);
}

template <typename Source = current_snapshot>
void *list_general(t_outlet *x, symbol *s, short ac, atom *av, Source source = Source())
{
    return deliver(
        x, s ? s : csym_list, ac, av, [ac, av](const outlet_slot &, object *dest) { stdlist(dest, csym_list, ac, av); },
        source);
}

} // namespace

namespace ports_private {

bool is_outlet(object *x)
{
    messlist *c = outlet_class_get();
    return x && c && x->o_messlist == c + 1;
}

t_inlet *as_inlet(object *x)
{
    messlist *c = inlet_class();
    return x && c && x->o_messlist == c + 1 ? reinterpret_cast<t_inlet *>(x) : nullptr;
}

bool has_ports(object *x)
{
    plixclass *c = valid(x) ? obex_private::class_of(x) : nullptr;
    return c && !c->c_tiny;
}

void outlet_send_over(t_outlet *x, outlet_snapshot *snap, symbol *s, long ac, atom *av)
{
    given_snapshot given{snap};
    if (!x || !snap)
        return;
    if (s == csym_bang)
        bang_general(x, given);
    else if (s == csym_int)
        int_general(x, ac > 0 ? atom_getlong(av) : 0, given);
    else if (s == csym_float)
        float_general(x, ac > 0 ? atom_getfloat(av) : 0.0, given);
    else if (s == csym_list)
        list_general(x, s, static_cast<short>(ac), av, given);
    else
        send_anything(x, s, static_cast<short>(ac), av, 0, given);
}

} // namespace ports_private

extern "C" {

/* ---------------------------------------------------------------- making and freeing */

t_outlet *c_outlet_new(object *owner, symbol *type)
{
    using namespace ports_private;
    messlist *cls = outlet_class_get();
    t_outlet *x = cls ? static_cast<t_outlet *>(c_newobject(cls)) : nullptr;
    if (!x)
        return nullptr;
    x->o_owner = owner;
    x->o_type = type;
    if (has_ports(owner)) {
        x->o_next = owner->o_outlet;
        owner->o_outlet = x;
    }
    return x;
}

t_outlet *outlet_new(void *owner, const char *type)
{
    return c_outlet_new(static_cast<object *>(owner), type ? gensym(type) : nullptr);
}

t_outlet *bangout(void *owner)
{
    return c_outlet_new(static_cast<object *>(owner), csym_bang);
}

t_outlet *intout(void *owner)
{
    return c_outlet_new(static_cast<object *>(owner), csym_int);
}

t_outlet *floatout(void *owner)
{
    return c_outlet_new(static_cast<object *>(owner), csym_float);
}

t_outlet *listout(void *owner)
{
    return c_outlet_new(static_cast<object *>(owner), csym_list);
}

t_outlet *outlet_append(object *owner, symbol *, symbol *type)
{
    using namespace ports_private;
    t_outlet *x = c_outlet_new(nullptr, type);
    if (!x)
        return nullptr;
    x->o_owner = owner;
    if (has_ports(owner)) {
        t_outlet **p = &owner->o_outlet;
        while (*p)
            p = &(*p)->o_next;
        *p = x;
    }
    return x;
}

t_outlet *outlet_insert_after(object *owner, symbol *, symbol *type, t_outlet *previous)
{
    using namespace ports_private;
    if (!previous)
        return c_outlet_new(owner, type);
    t_outlet *x = c_outlet_new(nullptr, type);
    if (!x)
        return nullptr;
    x->o_owner = owner;
    if (has_ports(owner)) {
        x->o_next = previous->o_next;
        previous->o_next = x;
    }
    return x;
}

void outlet_delete(t_outlet *x)
{
    using namespace ports_private;
    if (!x)
        return;
    object *owner = x->o_owner;
    object *patcher = nullptr, *box = nullptr;
    if (has_ports(owner) && !object_obex_lookup(owner, csym_pound_P, &patcher) &&
        !object_obex_lookup(owner, csym_pound_B, &box) && patcher && box)
        object_method(patcher, ksym_freelinesconnectedto, box, nullptr, x);
    freeobject(reinterpret_cast<object *>(x));
}

void outlet_free(t_outlet *x)
{
    using namespace ports_private;
    while (x->o_connections) {
        t_dll *e = x->o_connections;
        outlet_rm(x, e->d_dest);
        if (x->o_connections == e) { // never loop on an entry that would not go
            region r = region_enter(x->o_owner);
            unlink_entry(x, e);
            region_leave(r);
        }
    }
    object *owner = x->o_owner;
    if (has_ports(owner)) {
        t_outlet **p = &owner->o_outlet;
        while (*p && *p != x)
            p = &(*p)->o_next;
        if (*p)
            *p = x->o_next;
        else
            bug("outlet: %s: didn't find it", object_classname(owner)->s_name);
    }
    // A grab standing in for it on this thread forgets it: a new outlet may take its address meanwhile.
    if (t_guard)
        for (substitution *sub = t_guard->subst; sub; sub = sub->outer)
            for (int i = 0; i < sub->count; i++)
                if (sub->pairs[i].target == x)
                    sub->pairs[i].target = nullptr;
    if (x->o_flags & OUTLET_FLAG_PROBED)
        outlet_setprobe(x, nullptr);
    if (x->o_cacheatoms) {
        sysmem_freeptr(x->o_cacheatoms);
        x->o_cacheatoms = nullptr;
    }
}

/* ---------------------------------------------------------------- connecting */

long outlet_add(t_outlet *x, object *dest)
{
    using namespace ports_private;
    if (!x)
        return 1;
    region r = region_enter(x->o_owner);
    if (chainapply(x, dest, op_check, 1)) {
        region_leave(r);
        return 1;
    }
    chainapply(x, dest, op_add, 1);
    if (x->o_flags & OUTLET_FLAG_PASSTHROUGH)
        push_entry(x, dest, nullptr);
    t_inlet *in = as_inlet(dest);
    if (in && (in->i_flags & INLET_FLAG_PASSTHROUGH)) {
        t_dll *reg = dll_new(in->i_connected);
        if (reg) {
            reg->d_method = reinterpret_cast<method>(x);
            in->i_connected = reg;
        }
    }
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_OUTLET, connection_count(x), outlet_check(x));
    region_leave(r);
    return 0;
}

void outlet_rm(t_outlet *x, object *dest)
{
    using namespace ports_private;
    if (!x)
        return;
    region r = region_enter(x->o_owner);
    chainapply(x, dest, op_remove, 1);
    if (x->o_flags & OUTLET_FLAG_PASSTHROUGH)
        remove_first(x, dest);
    t_inlet *in = as_inlet(dest);
    if (in && (in->i_flags & INLET_FLAG_PASSTHROUGH))
        inlet_forget(in, x);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_OUTLET, connection_count(x), outlet_check(x));
    region_leave(r);
}

/* Connections are linked both ways from o_connections, each live one has a destination, none is there twice,
** an inlet destination holds the matching registration, and the snapshot holds the same entries in the same
** order (beside the entries it holds for want of memory, which have none). Run inside the owner's timer region. */
void outlet_check(t_outlet *x)
{
    using namespace ports_private;
    if (!x)
        return;
    bool registered = !(x->o_flags & OUTLET_FLAG_PASSTHROUGH); // a pass-through outlet's own list is a plain copy
    std::unordered_set<object *> dests;
    t_dll *prev = nullptr;
    for (t_dll *e = x->o_connections; e; prev = e, e = e->d_next) {
        assert(e->d_prev == prev && "the connection list is linked both ways");
        assert(e->d_dest && "a linked connection has its destination");
        assert(dests.insert(e->d_dest).second && "no destination is connected twice");
        t_inlet *in = registered ? as_inlet(e->d_dest) : nullptr;
        if (in && !(in->i_flags & INLET_FLAG_PASSTHROUGH))
            check_registration(x, in, e);
    }
    const outlet_snapshot *snap = x->o_snapshot;
    long at = 0;
    auto next_live = [snap, &at]() -> const outlet_slot * {
        while (snap && at < snap->count && !snap->slots[at].entry->d_dest)
            at++;
        return snap && at < snap->count ? &snap->slots[at++] : nullptr;
    };
    for (t_dll *e = x->o_connections; e; e = e->d_next) {
        const outlet_slot *slot = next_live();
        assert(slot && slot->entry == e && "the snapshot holds the list in its order");
        assert(slot->dest == e->d_dest && slot->fn == e->d_method && "a snapshot's copies are its entries' own");
        (void)slot;
    }
    assert(!next_live() && "the snapshot holds nothing beyond the list");
    (void)next_live;
}

long outlet_canadd(t_outlet *x, object *dest)
{
    return chainapply(x, dest, op_check, 0) ? 0 : 1;
}

void outlet_sortconnections(t_outlet *x, long (*compare)(void *ctx, void *a, void *b), void *ctx)
{
    if (!x || !compare)
        return;
    region r = region_enter(x->o_owner);
    std::vector<t_dll *> sorted;
    for (t_dll *e = x->o_connections; e; e = e->d_next) {
        auto at = sorted.begin();
        while (at != sorted.end() && compare(ctx, *at, e) <= 0)
            ++at;
        sorted.insert(at, e);
    }
    outlet_snapshot *current = x->o_snapshot;
    const bool same = current ? current->count == static_cast<long>(sorted.size()) &&
                                    std::equal(sorted.begin(), sorted.end(), current->slots,
                                               [](t_dll *e, const outlet_slot &c) { return e == c.entry; })
                              : sorted.empty();
    if (!same && sorted.empty()) {
        snapshot_install(x, nullptr); // only entries held for want of memory were left in it
    } else if (!same) {
        outlet_snapshot *snap = snapshot_new(static_cast<long>(sorted.size()));
        if (!snap) {
            region_leave(r);
            error("outlet: out of memory: connections not re-ordered");
            return;
        }
        // Relink in place: the entries keep their inlet registrations and monitors, only their order changes.
        t_dll *prev = nullptr;
        long i = 0;
        for (t_dll *e : sorted) {
            e->d_prev = prev;
            if (prev)
                prev->d_next = e;
            prev = e;
            snap->slots[i++] = dll_slot_of(e);
        }
        prev->d_next = nullptr;
        x->o_connections = sorted.front();
        snapshot_install(x, snap);
    }
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_OUTLET, connection_count(x), outlet_check(x));
    region_leave(r);
}

/* ---------------------------------------------------------------- sending */

namespace {
void probe_keep(t_outlet *x, symbol *s, long ac, const atom *av);
inline void probe(t_outlet *x, symbol *s, long ac, const atom *av)
{
    if (x && (x->o_flags & OUTLET_FLAG_PROBED))
        probe_keep(x, s, ac, av);
}
} // namespace

} // extern "C"

namespace {

/* The whole path of each sending call, behind its front door (below): the probe, then deliver() or its nested
** fast form. Kept out of line, so that a front door that answers at once sets up no frame. */
__attribute__((noinline)) void *bang_slow(t_outlet *x)
{
    probe(x, csym_bang, 0, nullptr);
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    if (x && x->o_type == csym_bang &&
        deliver_fast(
            x, csym_bang,
            [](const outlet_slot &c, object *dest) { fn_cast<bangfn>(kept_fn(c, dest, TYPED_BANG))(dest); },
            [](atom &) { return 0L; }))
        return reinterpret_cast<void *>(1);
    return bang_general(x);
}

__attribute__((noinline)) void *int_slow(t_outlet *x, t_atom_long n)
{
    if (x && (x->o_flags & OUTLET_FLAG_PROBED)) {
        atom a;
        atom_setlong(&a, n);
        probe_keep(x, csym_int, 1, &a);
    }
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    if (x && x->o_type == csym_int &&
        deliver_fast(
            x, csym_int,
            [n](const outlet_slot &c, object *dest) { fn_cast<intfn>(kept_fn(c, dest, TYPED_INT))(dest, n); },
            [n](atom &a) {
                a.a_type = A_LONG;
                a.a_w.w_long = n;
                return 1L;
            }))
        return reinterpret_cast<void *>(1);
    return int_general(x, n);
}

__attribute__((noinline)) void *float_slow(t_outlet *x, double f)
{
    if (x && (x->o_flags & OUTLET_FLAG_PROBED)) {
        atom a;
        atom_setfloat(&a, f);
        probe_keep(x, csym_float, 1, &a);
    }
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    if (x && x->o_type == csym_float &&
        deliver_fast(
            x, csym_float,
            [f](const outlet_slot &c, object *dest) { fn_cast<floatfn>(kept_fn(c, dest, TYPED_FLOAT))(dest, f); },
            [f](atom &a) {
                a.a_type = A_FLOAT;
                a.a_w.w_float = f;
                return 1L;
            }))
        return reinterpret_cast<void *>(1);
    return float_general(x, f);
}

__attribute__((noinline)) void *list_slow(t_outlet *x, symbol *s, short ac, atom *av)
{
    probe(x, csym_list, ac, av);
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    return list_general(x, s, ac, av);
}

__attribute__((noinline)) void *anything_slow(t_outlet *x, symbol *s, short ac, atom *av)
{
    probe(x, s, ac, av);
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    return send_anything(x, s, ac, av, 0);
}

__attribute__((noinline)) void *anything_exact_slow(t_outlet *x, symbol *s, short ac, atom *av)
{
    probe(x, s, ac, av);
    if (x && (x->o_flags & OUTLET_FLAG_PROBED) && reaches_nothing(x)) // else the front door knew
        return reinterpret_cast<void *>(1);
    return send_anything(x, s, ac, av, 1);
}

/* The thread's guard record when its messages may take the short ways below: the thread is not tracing,
** stands in for no grabbed outlet, hides no proxy number and has stack left, and no overflow is winding down.
** Null: the whole path decides. */
inline ports_private::guard *short_way_thread()
{
    using namespace ports_private;
    guard *g = t_guard;
    if (!g || g->subst || guard_counter() || t_proxy_inlet || __atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) ||
        guard_stack_exhausted(g))
        return nullptr;
    return g;
}

/* short_way_thread() for a message out of x, which besides must not be watched by a probe nor disabled. */
inline ports_private::guard *short_way(t_outlet *x)
{
    if (!x || (x->o_flags & (OUTLET_FLAG_PROBED | OUTLET_FLAG_DISABLED)))
        return nullptr;
    return short_way_thread();
}

/* deliver_fast's loop for a front door that has made its checks (short_way) and found the thread inside an
** outlet call already (so snap, read before the depth is raised, stays whole). */
template <typename Serve, typename Describe>
__attribute__((noinline)) void *deliver_nested(t_outlet *x, symbol *s, ports_private::guard *g, outlet_snapshot *snap,
                                               Serve serve, Describe describe)
{
    using namespace ports_private;
#if PLIX_INVARIANTS
    assert(g == t_guard && g->depth > 0 && "a nested delivery runs inside an outlet call of its thread");
#endif
    object *owner = x->o_owner;
    g->depth++;
    const outlet_slot *at = snap->slots;
    const outlet_slot *end = at + snap->count;
    for (; at != end; ++at) {
        t_dll *e = at->entry;
        if (!dest_of(e))
            continue;
        if (__builtin_expect(e->d_flags & OUTLET_CONN_MONITORED, 0)) {
            atom a;
            long ac = describe(a);
            monitor_cold(e, s, ac, ac ? &a : nullptr);
        }
        serve(*at, at->dest);
        if (__builtin_expect(guard_counter(), 0) && stop_cold(g, owner, e))
            break;
    }
    g->depth--;
    return reinterpret_cast<void *>(1);
}

/* deliver_nested for a snapshot of one connection, neither gone nor monitored: the call alone between the
** depth's raise and fall, in the front door's own frame (after the one call nothing is left for an overflow
** to stop). False when not taken. */
template <typename Serve>
__attribute__((always_inline)) inline bool deliver_one(ports_private::guard *g, outlet_snapshot *snap, Serve serve)
{
    if (snap->count != 1)
        return false;
    const outlet_slot &c = snap->slots[0];
    t_dll *e = c.entry;
    if (!dest_of(e) || (e->d_flags & OUTLET_CONN_MONITORED))
        return false;
#if PLIX_INVARIANTS
    assert(g == ports_private::t_guard && g->depth > 0 && "a nested delivery runs inside an outlet call of its thread");
#endif
    g->depth++;
    serve(c, c.dest);
    g->depth--;
    return true;
}

} // namespace

extern "C" {

/* Each front door: a message that reaches nothing answers 1 at once, as the whole path would after its checks;
** a number or bang out of an outlet of its own type inside a delivery goes over the kept methods (to a single
** connection in the front door's own frame); anything else takes the whole path. */
void *outlet_bang(t_outlet *x)
{
    if (ports_private::guard *g = short_way(x)) {
        outlet_snapshot *snap = ports_private::snapshot_of(x);
        if (!snap)
            return reinterpret_cast<void *>(1);
        if (g->depth > 0 && x->o_type == csym_bang) {
            auto serve = [](const outlet_slot &c, object *dest) {
                fn_cast<bangfn>(kept_fn(c, dest, TYPED_BANG))(dest);
            };
            if (deliver_one(g, snap, serve))
                return reinterpret_cast<void *>(1);
            return deliver_nested(x, csym_bang, g, snap, serve, [](atom &) { return 0L; });
        }
    }
    return bang_slow(x);
}

void *outlet_int(t_outlet *x, t_atom_long n)
{
    if (ports_private::guard *g = short_way(x)) {
        outlet_snapshot *snap = ports_private::snapshot_of(x);
        if (!snap)
            return reinterpret_cast<void *>(1);
        if (g->depth > 0 && x->o_type == csym_int) {
            auto serve = [n](const outlet_slot &c, object *dest) {
                fn_cast<intfn>(kept_fn(c, dest, TYPED_INT))(dest, n);
            };
            if (deliver_one(g, snap, serve))
                return reinterpret_cast<void *>(1);
            return deliver_nested(x, csym_int, g, snap, serve, [n](atom &a) {
                a.a_type = A_LONG;
                a.a_w.w_long = n;
                return 1L;
            });
        }
    }
    return int_slow(x, n);
}

void *outlet_float(t_outlet *x, double f)
{
    if (ports_private::guard *g = short_way(x)) {
        outlet_snapshot *snap = ports_private::snapshot_of(x);
        if (!snap)
            return reinterpret_cast<void *>(1);
        if (g->depth > 0 && x->o_type == csym_float) {
            auto serve = [f](const outlet_slot &c, object *dest) {
                fn_cast<floatfn>(kept_fn(c, dest, TYPED_FLOAT))(dest, f);
            };
            if (deliver_one(g, snap, serve))
                return reinterpret_cast<void *>(1);
            return deliver_nested(x, csym_float, g, snap, serve, [f](atom &a) {
                a.a_type = A_FLOAT;
                a.a_w.w_float = f;
                return 1L;
            });
        }
    }
    return float_slow(x, f);
}

void *outlet_list(t_outlet *x, symbol *s, short ac, atom *av)
{
    if (x && !ports_private::snapshot_of(x) && short_way(x)) // a connected outlet goes on at once
        return reinterpret_cast<void *>(1);
    return list_slow(x, s, ac, av);
}

void *outlet_anything(t_outlet *x, symbol *s, short ac, atom *av)
{
    if (s == csym_list)
        return outlet_list(x, s, ac, av);
    if (x && !ports_private::snapshot_of(x) && short_way(x)) // a connected outlet goes on at once
        return reinterpret_cast<void *>(1);
    return anything_slow(x, s, ac, av);
}

void *outlet_anything_exact(t_outlet *x, symbol *s, short ac, atom *av)
{
    if (x && !ports_private::snapshot_of(x) && short_way(x)) // a connected outlet goes on at once
        return reinterpret_cast<void *>(1);
    return anything_exact_slow(x, s, ac, av);
}

void *outlet_atoms(t_outlet *x, short ac, atom *av)
{
    if (ac <= 0 || !av)
        return nullptr;
    if (ac == 1) {
        switch (av[0].a_type) {
        case A_LONG: return outlet_int(x, av[0].a_w.w_long);
        case A_FLOAT: return outlet_float(x, av[0].a_w.w_float);
        case A_SYM: return outlet_anything(x, av[0].a_w.w_sym, 0, nullptr);
        default: return nullptr;
        }
    }
    switch (av[0].a_type) {
    case A_LONG:
    case A_FLOAT: return outlet_list(x, csym_list, ac, av);
    case A_SYM: return outlet_anything(x, av[0].a_w.w_sym, static_cast<short>(ac - 1), av + 1);
    default: return nullptr;
    }
}

unsigned long outlet_quietmask(t_outlet *const *v, long n)
{
    assert(n >= 0 && n <= 32 && (v || n == 0));
    // The thread's part of short_way() once for all: it holds for every outlet or for none.
    if (n <= 0 || !short_way_thread())
        return 0;
    unsigned long quiet = 0;
    for (long i = 0; i < n; i++) {
        t_outlet *x = v[i];
        if (x && !(x->o_flags & (OUTLET_FLAG_PROBED | OUTLET_FLAG_DISABLED)) && !ports_private::snapshot_of(x))
            quiet |= 1ul << i;
    }
    return quiet;
}

void *outlet_msg(t_outlet *x, symbol *cname, symbol *s, void *a, void *b)
{
    using namespace ports_private;
    if (!x)
        return nullptr;
    pin held; // the methods called may disconnect what is walked
    outlet_snapshot *snap = current_snapshot()(x);
    for (long i = 0, n = snap ? snap->count : 0; i < n; i++) {
        t_inlet *in = as_inlet(dest_of(snap->slots[i].entry));
        if (in && in->i_owner && object_classname(in->i_owner) == cname)
            object_method(in->i_owner, s, a, b);
    }
    return reinterpret_cast<void *>(1);
}

void *substmess(object *dest, t_outlet *stop, t_outlet *first, symbol *s, short ac, atom *av)
{
    using namespace ports_private;
    // The target's own connections stay as they are: what it sends on this thread while the message runs is
    // delivered over the grabbing outlets' connections as they stand now, so connecting and disconnecting
    // meanwhile (either side's) follow the delivery rules of any outlet and apply to the next message.
    pin held;   // keeps the substituted snapshots whole until the message is done
    substitution sub;
    sub.count = 0;
    if (has_ports(dest)) {
        t_outlet *o = dest->o_outlet, *f = first;
        for (; o && f && f != stop && sub.count < substitution::MAXPAIRS; o = o->o_next, f = f->o_next)
            sub.pairs[sub.count++] = {o, snapshot_of(f), f->o_type};
    }
    guard *g = held.g;
    if (!g || !sub.count)
        return typedmess(dest, s, ac, av);
    sub.outer = g->subst;
    g->subst = &sub;
    void *r = typedmess(dest, s, ac, av);
    assert(g->subst == &sub && "substitutions end in the order they began");
    g->subst = sub.outer;
    return r;
}

void *outlet_substmess(t_outlet *x, t_outlet *first, symbol *s, short ac, atom *av)
{
    using namespace ports_private;
    return deliver(x, s, ac, av, [x, first, s, ac, av](const outlet_slot &, object *dest) {
        object *target = dest;
        if (t_inlet *in = as_inlet(dest)) {
            target = in->i_owner;
            if (!valid(target)) {
                error("grab: can only connect to leftmost inlet");
                return;
            }
        }
        substmess(target, x, first, s, ac, av);
    });
}

void *outlet_fanmess(t_outlet *x, t_outlet *first, symbol *s, short ac, atom *av)
{
    using namespace ports_private;
    return deliver(x, s, ac, av, [first, s, ac, av](const outlet_slot &, object *dest) {
        if (is_outlet(dest))
            outlet_substmess(reinterpret_cast<t_outlet *>(dest), first, s, ac, av);
    });
}

/* ---------------------------------------------------------------- queries and settings */

long outlet_count(object *x)
{
    using namespace ports_private;
    long n = 0;
    if (has_ports(x))
        for (t_outlet *o = x->o_outlet; o; o = o->o_next)
            n++;
    return n;
}

t_outlet *outlet_nth(object *x, long index)
{
    using namespace ports_private;
    if (!has_ports(x) || index < 0)
        return nullptr;
    t_outlet *o = x->o_outlet;
    for (; o && index > 0; index--)
        o = o->o_next;
    return o;
}

/* The queries read the snapshot, so that they may run on any thread while the connections change. Its
** entries unlinked since it was made have no destination; they are not counted. */
object *outlet_get(t_outlet *x)
{
    using namespace ports_private;
    if (!x)
        return nullptr;
    pin held;
    outlet_snapshot *snap = snapshot_of(x);
    for (long i = 0, n = snap ? snap->count : 0; i < n; i++)
        if (object *d = dest_of(snap->slots[i].entry))
            return d;
    return nullptr;
}

long outlet_connected(t_outlet *x, object *o)
{
    using namespace ports_private;
    if (!x || !o)
        return 0;
    pin held;
    outlet_snapshot *snap = snapshot_of(x);
    for (long i = 0, n = snap ? snap->count : 0; i < n; i++) {
        object *d = dest_of(snap->slots[i].entry);
        if (!d)
            continue;
        if (d == o)
            return 1;
        t_inlet *in = as_inlet(d);
        if (in && in->i_owner == o)
            return 1;
    }
    return 0;
}

long outlet_hasmultipleconnections(t_outlet *x)
{
    using namespace ports_private;
    if (!x)
        return 0;
    pin held;
    outlet_snapshot *snap = snapshot_of(x);
    long live = 0;
    for (long i = 0, n = snap ? snap->count : 0; i < n && live < 2; i++)
        if (dest_of(snap->slots[i].entry))
            live++;
    return live >= 2 ? 1 : 0;
}

long outlet_getorder(t_outlet *x, object *dest)
{
    using namespace ports_private;
    if (!x)
        return -1;
    pin held;
    outlet_snapshot *snap = snapshot_of(x);
    long order = 0;
    for (long i = 0, n = snap ? snap->count : 0; i < n; i++) {
        object *d = dest_of(snap->slots[i].entry);
        if (!d)
            continue;
        if (d == dest)
            return order;
        order++;
    }
    return -1;
}

void outlet_enable(t_outlet *x, short enable)
{
    if (!x)
        return;
    if (enable)
        x->o_flags &= ~OUTLET_FLAG_DISABLED;
    else
        x->o_flags |= OUTLET_FLAG_DISABLED;
}

static void checkchain(t_inlet *in)
{
    for (t_dll *r = in->i_connected; r; r = r->d_next) {
        t_outlet *o = reinterpret_cast<t_outlet *>(r->d_method);
        if (!o)
            continue;
        if (o->o_feeding) {
            checkchain(o->o_feeding);
        } else if (o->o_owner) {
            method f = zgetfn(o->o_owner, ksym_userconnect);
            if (f && f != PLIX_METHOD(nullfn))
                f(o->o_owner, o);
        }
    }
}

void outlet_notify(t_outlet *x)
{
    if (!x)
        return;
    if (x->o_feeding) {
        checkchain(x->o_feeding);
        return;
    }
    if (!valid(x->o_owner))
        return;
    method f = zgetfn(x->o_owner, ksym_userconnect);
    if (f && f != PLIX_METHOD(nullfn))
        f(x->o_owner, x);
}

void outlet_addmonitor(t_outlet *x, object *monitor, object *dest, symbol *key, long flags)
{
    for (t_dll *e = x ? x->o_connections : nullptr; e; e = e->d_next)
        if (e->d_dest == dest) {
            dll_addentry(e, flags, key, monitor);
            return;
        }
}

void outlet_removemonitor(t_outlet *x, object *dest, symbol *key, long flags)
{
    for (t_dll *e = x ? x->o_connections : nullptr; e; e = e->d_next)
        if (e->d_dest == dest) {
            dll_removeentry(e, flags, key);
            return;
        }
}

void outlet_cache_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        systhread_mutex_new(&s_cache_lock, 0);
        systhread_cond_new(&s_notice_done, 0);
    });
}

namespace {

/* The probe cords by outlet; read and written under the output cache lock. */
extern "C++" std::unordered_map<const t_outlet *, object *> &probe_cords()
{
    static auto *m = new std::unordered_map<const t_outlet *, object *>;
    return *m;
}

/* The threads telling a probe cord of a message right now, by outlet; under the output cache lock. A change of
   an outlet's probe waits until no other thread is in such a notice, so the cord it replaced can be freed. */
extern "C++" std::unordered_multimap<const t_outlet *, std::thread::id> &probe_notices()
{
    static auto *m = new std::unordered_multimap<const t_outlet *, std::thread::id>;
    return *m;
}

long s_probe_waiters = 0;                   /* threads waiting in a probe change; under the lock */

bool notice_elsewhere(const t_outlet *x)
{
    const std::thread::id self = std::this_thread::get_id();
    auto range = probe_notices().equal_range(x);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second != self)
            return true;
    return false;
}

/* Keeps the message in x's cache, then tells the probe cord outside the lock (the cord's notice may send); the
   notice is listed meanwhile so that the cord is not freed under it. */
void probe_keep(t_outlet *x, symbol *s, long ac, const atom *av)
{
    outlet_cache_init();
    if (ac < 0 || (ac > 0 && !av))
        ac = 0;
    systhread_mutex_lock(s_cache_lock);
    if (ac == 1) {
        x->o_cacheatom = av[0];
    } else if (ac > 1) {
        if (ac > x->o_cachecount || !x->o_cacheatoms) {
            if (x->o_cacheatoms)
                sysmem_freeptr(x->o_cacheatoms);
            x->o_cacheatoms = reinterpret_cast<atom *>(sysmem_newptr(ac * (long)sizeof(atom)));
        }
        if (!x->o_cacheatoms)
            ac = 0;
        else
            std::memcpy(x->o_cacheatoms, av, (size_t)ac * sizeof(atom));
    }
    x->o_cachesel = s;
    x->o_cachecount = ac;
    __atomic_add_fetch(&x->o_cacheserial, 1, __ATOMIC_RELAXED);
    x->o_flags = static_cast<char>(x->o_flags | OUTLET_FLAG_CACHED);
    auto found = probe_cords().find(x);
    object *cord = found != probe_cords().end() ? found->second : nullptr;
    auto notice = cord ? probe_notices().emplace(x, std::this_thread::get_id()) : probe_notices().end();
    systhread_mutex_unlock(s_cache_lock);
    if (!cord)
        return;
    object_method(cord, csym_setdata);
    systhread_mutex_lock(s_cache_lock);
    probe_notices().erase(notice);
    systhread_cond_broadcast(s_notice_done);
    systhread_mutex_unlock(s_cache_lock);
}

} // namespace

void outlet_setprobe(t_outlet *x, object *cord)
{
    if (!x)
        return;
    outlet_cache_init();
    systhread_mutex_lock(s_cache_lock);
    if (cord) {
        probe_cords()[x] = cord;
        x->o_flags = static_cast<char>(x->o_flags | OUTLET_FLAG_PROBED);
    } else {
        probe_cords().erase(x);
        x->o_flags = static_cast<char>(x->o_flags & ~OUTLET_FLAG_PROBED);
    }
    // A notice on this thread is the caller's own (a cord let go from inside its notice): waiting would hang.
    while (notice_elsewhere(x)) {
        s_probe_waiters++;
        systhread_cond_wait(s_notice_done, s_cache_lock);
        s_probe_waiters--;
    }
    systhread_mutex_unlock(s_cache_lock);
}

long outlet_probe_waiters(void)
{
    outlet_cache_init();
    systhread_mutex_lock(s_cache_lock);
    const long n = s_probe_waiters;
    systhread_mutex_unlock(s_cache_lock);
    return n;
}

object *outlet_getprobe(t_outlet *x)
{
    if (!x || !(x->o_flags & OUTLET_FLAG_PROBED))
        return nullptr;
    outlet_cache_init();
    systhread_mutex_lock(s_cache_lock);
    auto found = probe_cords().find(x);
    object *cord = found != probe_cords().end() ? found->second : nullptr;
    systhread_mutex_unlock(s_cache_lock);
    return cord;
}

long outlet_cache_getdata(t_outlet *x, symbol **s, long *ac, atom **av, t_atom_long *serial)
{
    if (!x)
        return 0;
    if (s && ac && av) {
        outlet_cache_init();
        systhread_mutex_lock(s_cache_lock);
        *s = x->o_cachesel;
        const long count = static_cast<long>(x->o_cachecount);
        const atom *src = count == 1 ? &x->o_cacheatom : x->o_cacheatoms;
        if (*ac > 0 && *av) {
            long n = *ac < count ? *ac : count;
            if (src && n > 0)
                std::memcpy(*av, src, n * sizeof(atom));
            *ac = n;
        } else {
            *ac = count;
            *av = count > 0 ? reinterpret_cast<atom *>(sysmem_newptr(count * sizeof(atom))) : nullptr;
            if (*av && src)
                std::memcpy(*av, src, count * sizeof(atom));
            else if (!*av)
                *ac = 0;
        }
        if (serial)
            *serial = x->o_cacheserial;
        systhread_mutex_unlock(s_cache_lock);
    }
    return x->o_flags & OUTLET_FLAG_CACHED;
}

/* ---------------------------------------------------------------- receiver helpers */

void nomess(object *x, symbol *s)
{
    if (!valid(x))
        error("bad receiver");
    else if (!s)
        error("bad message");
    else
        object_error(x, "doesn't understand \"%s\"", s->s_name);
}

void stdlist(object *x, symbol *s, short ac, atom *av)
{
    using namespace ports_private;
    if (ac <= 0 || !valid(x))
        return;
    plixclass *c = object_class(x);
    if (c && c->c_tiny) {
        method f = getfn(x, csym_list);
        reinterpret_cast<void *(*)(object *, symbol *, long, atom *)>(reinterpret_cast<void (*)(void)>(f))(x, s, ac,
                                                                                                        av);
        return;
    }
    if (messlist *m = entry_for(x, csym_list)) {
        if (m->m_fun) {
            typedmess_fun(x, m, s, ac, av);
            return;
        }
    }
    // No list method: atoms 2..n go to the extra inlets in order, then atom 1 to the object itself.
    t_inlet *in = has_ports(x) ? x->o_inlet : nullptr;
    if (in && !as_inlet(reinterpret_cast<object *>(in)))
        in = nullptr; // a carried extra-table container, not an inlet
    for (short i = 1; i < ac && in; i++, in = in->i_next) {
        if (av[i].a_type == A_LONG)
            inlet_int(in, av[i].a_w.w_long);
        else if (av[i].a_type == A_FLOAT)
            inlet_float(in, av[i].a_w.w_float);
    }
    if (av[0].a_type == A_LONG)
        fn_cast<intfn>(getfn(x, csym_int))(x, av[0].a_w.w_long);
    else if (av[0].a_type == A_FLOAT)
        fn_cast<floatfn>(getfn(x, csym_float))(x, av[0].a_w.w_float);
}

void stdfloat(object *x, double f)
{
    fn_cast<intfn>(egetfn(x, csym_int))(x, plix_trunc_to_long(f));
}

/* ---------------------------------------------------------------- start-up */

long ports_init(void)
{
    outlet_cache_init();
    dll_initclass();
    if (!outlet_class_get() || !inlet_class())
        return -1;
    return outlet_error_listener_initclass();
}

} // extern "C"
