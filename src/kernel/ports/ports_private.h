/*
** Internals shared by the port files (outlet, inlet, proxy, stack guard, channels): the per-thread guard record
** with its inline steps for the hot path, outlet snapshots, retirement of entries and snapshots, and the
** proxy's per-thread state. Invariants: a thread's guard record is online (non-zero epoch) exactly while its
** outlet depth is above 0; a snapshot is never changed once published. Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_PORTS_PRIVATE_H
#define PLIX_KERNEL_PORTS_PRIVATE_H

#include "kernel/registry/notifyentry.h"
#include "kernel/ports/outlet.h"
#include "kernel/types.h"

#include <atomic>
#include <cstdint>

struct proxy;
struct inlet;
struct outlet_snapshot;

namespace ports_private {

/* A grab's substitution while its message runs on the thread (substmess): what the target's outlets send on
** this thread goes over the grabbing object's outlets' connections as they stood when the message began, with
** their types. Substitutions nest, innermost first; the target's own connections are never touched. */
struct substitution {
    enum { MAXPAIRS = 60 };          /* outlets beyond this many keep their own connections */
    struct pair {
        t_outlet *target;            /* the target's outlet; null once it was freed */
        outlet_snapshot *snap;       /* the substituted outlet's connections, pinned by the thread */
        symbol *type;                /* and its type */
    };
    substitution *outer;
    int count;
    pair pairs[MAXPAIRS];
};

struct guard {
    t_atom_long depth;               /* outlet calls active on the thread */
    char *limit;                     /* the stack may not go below this */
    object *overflow_owner;          /* owner of the outlet whose call found the stack exhausted */
    t_atom_long overflow;            /* non-zero while the thread winds down */
    object *overflow_patcher;        /* its top patcher, found while the owner was surely alive */
    substitution *subst;             /* the innermost grab substitution running on the thread, or null */
    std::atomic<uint64_t> online;    /* 0 outside outlet calls; else the retirement epoch seen on entry */
    guard *next;                     /* registry of guard records */
};

// The thread's slots read by every outlet call sit at fixed offsets (the kernel is linked into the executables,
// never into a module loaded later): reading one is a load, not a call that the caller saves registers for.
extern __attribute__((tls_model("initial-exec"))) __thread guard *t_guard;
extern std::atomic<int32_t> g_overflow;        /* the overflow counter */
extern std::atomic<int32_t> g_retired;         /* connection entries waiting to be freed */

guard *guard_make();                           /* first outlet call of a thread; null when out of memory */
void guard_online(guard *g);                   /* depth 0 -> 1 */
void guard_offline_slow(guard *g);             /* depth 1 -> 0 with an overflow or retired entries pending */
bool guard_blocked(guard *g, object *owner);   /* entry and stop tests once the counter is non-zero */
void guard_overflow(guard *g, object *owner, void *debugstack);

inline guard *guard_get()
{
    guard *g = t_guard;
    return g ? g : guard_make();
}

inline void guard_enter(guard *g)
{
    if (g->depth++ == 0)
        guard_online(g);
}

inline void guard_exit(guard *g)
{
    if (--g->depth == 0) {
        g->online.store(0, std::memory_order_release);
        if (g->overflow || g_retired.load(std::memory_order_relaxed))
            guard_offline_slow(g);
    }
}

inline bool guard_counter()
{
    return g_overflow.load(std::memory_order_relaxed) != 0;
}

inline bool guard_stack_exhausted(const guard *g)
{
    return static_cast<char *>(__builtin_frame_address(0)) <= g->limit;
}

/* An entry unlinked from an outlet's list: freed once no thread that might hold it remains inside an outlet
** call. Its destination is null from its unlinking on, so a delivery holding it passes it by. */
void retire(t_dll *e);

} // namespace ports_private

/* One connection in a snapshot: its entry, with the destination and cached method copied beside it so that a
** delivery reaches the call in as few steps as through the entry. The entry's destination says whether the
** connection is still there (null once unlinked). tables is the method tables count
** (obex_private::g_method_tables) when the snapshot was made: fn, found when the connection was made, is what
** a look-up would give only while the count is still there; once it has moved a delivery looks fn up again. */
struct outlet_slot {
    t_dll *entry;
    object *dest;
    method fn;
    uint64_t tables;
};

/* The connections of an outlet as one delivery sees them, in delivery order, never changed once published.
** held lists (through d_next) entries unlinked while no new snapshot could be made; they are still in slots,
** with null destinations, and go when this snapshot goes. */
struct outlet_snapshot {
    long count;
    t_dll *held;
    outlet_slot slots[1];
};

namespace ports_private {

/* The snapshot deliveries begin with now; call inside an outlet call (or pinned), so that it stays whole. */
inline outlet_snapshot *snapshot_of(t_outlet *x)
{
    return __atomic_load_n(&x->o_snapshot, __ATOMIC_ACQUIRE);
}

/* A replaced snapshot: freed, with its held entries, as retire() frees an entry. */
void retire_snapshot(outlet_snapshot *s);

/* Keeps whatever the thread reads of snapshots and entries alive for its scope, as an outlet call does. */
struct pin {
    guard *g;
    pin() : g(guard_get())
    {
        if (g)
            guard_enter(g);
    }
    ~pin()
    {
        if (g)
            guard_exit(g);
    }
    pin(const pin &) = delete;
    pin &operator=(const pin &) = delete;
};

/* Sends a message out of x as through_sendit does ("bang", "int", "float", "list", or any other selector),
** over a snapshot of x taken earlier by the caller, who keeps the thread pinned from taking it to here. */
void outlet_send_over(t_outlet *x, outlet_snapshot *snap, symbol *s, long ac, atom *av);

/* Port identity: outlets and inlets are told apart by their method tables. */
bool is_outlet(object *x);
::inlet *as_inlet(object *x);     /* x as an inlet, or null (containers are not inlets) */
bool has_ports(object *x);             /* a valid object with inlet and outlet lists (not tiny) */

/* The proxy's per-thread state. */
extern __attribute__((tls_model("initial-exec"))) __thread ::proxy *t_proxy_active;
extern __attribute__((tls_model("initial-exec"))) __thread long t_proxy_inlet;

} // namespace ports_private

#endif
