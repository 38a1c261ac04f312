/*
** Named channels. A main channel lives while it has references and its name's value slot points to it; a peer
** lives while connections go through it and is listed in its main channel's peer list; either lives on past
** that while sends still use it (t_busy), and the last of them frees it. A send takes the peer list and every
** outlet's snapshot when it begins and delivers with no lock held, so receivers may change the channel from
** inside it. A delivery copy is held once by the send that made it and once by each pending list holding it;
** the last release frees it and runs the send's completion.
*/
#include "kernel/ports/channels.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/ports_private.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

plixclass *s_throughclass = nullptr;
plixclass *s_copyclass = nullptr;

// A copy of one send for the receivers of other schedulers.
struct t_sendit_data {
    object d_ob;
    symbol *d_sel;
    long d_ac;
    atom *d_av;
    through_completion d_fn;
    void *d_arg;
    void *d_obex; // extra table: its reference count is the send's and each pending list's
};

struct t_sendrecord {
    t_scheduler *r_sender; // null on the main thread
    long r_flags;
    symbol *r_sel;
    long r_ac;
    atom *r_av;
    through_completion r_fn;
    void *r_arg;
    t_sendit_data *r_copy;
};

void copy_free(t_sendit_data *d)
{
    if (d->d_av)
        sysmem_freeptr(d->d_av);
    d->d_av = nullptr;
    if (d->d_fn)
        d->d_fn(d->d_arg);
}

void copy_retain(t_sendit_data *d)
{
    t_plixerr r = object_retain(d);
    assert(r == PLIX_ERR_NONE);
    (void)r;
}

void copy_release(t_sendit_data *d)
{
    object_release(d);
}

t_sendit_data *copy_new(const t_sendrecord *r)
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_copyclass = class_new("through_sendit_data", nullptr, PLIX_METHOD(copy_free), sizeof(t_sendit_data),
                                nullptr, 0);
        class_obexoffset_set(s_copyclass, offsetof(t_sendit_data, d_obex));
        class_register(csym_nobox, s_copyclass);
    });
    auto *d = static_cast<t_sendit_data *>(object_alloc(s_copyclass));
    if (!d)
        return nullptr;
    d->d_sel = r->r_sel;
    d->d_ac = r->r_ac;
    d->d_av = nullptr;
    if (r->r_ac > 0) {
        d->d_av = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(r->r_ac) * sizeof(atom)));
        if (!d->d_av) {
            d->d_fn = nullptr;
            freeobject(&d->d_ob);
            return nullptr;
        }
        std::memcpy(d->d_av, r->r_av, static_cast<size_t>(r->r_ac) * sizeof(atom));
    }
    d->d_fn = r->r_fn;
    d->d_arg = r->r_arg;
    return d;
}

/* ---------------------------------------------------------------- keeping channel objects for sends */

/* A send uses o: it stays whole until unuse. Taken only while o is surely there (held by a reference, listed
** under the peer lock, or running its own clock), so nothing can free it in between. */
void use(t_through *o)
{
    __atomic_add_fetch(&o->t_busy, 1, __ATOMIC_ACQ_REL);
}

void unuse(t_through *o)
{
    if (__atomic_sub_fetch(&o->t_busy, 1, __ATOMIC_ACQ_REL) == THROUGH_BUSY_FREED)
        freeobject(&o->t_ob);
}

/* o is let go of (no reference, or out of the peer list): freed now, or by the last send still using it. */
void let_go(t_through *o)
{
    if ((__atomic_fetch_or(&o->t_busy, THROUGH_BUSY_FREED, __ATOMIC_ACQ_REL) & ~THROUGH_BUSY_FREED) == 0)
        freeobject(&o->t_ob);
}

bool same_side(t_scheduler *s, t_scheduler *r)
{
    return s == r || !s || !r || (s->s_chained && r->s_chained);
}

// Runs on the receiving object's scheduler: sends what waited, in order, outside the lock. A receiver may let
// go of this peer meanwhile: it stays whole until the last copy is sent.
void through_tick(t_through *x)
{
    critical_enter(x->t_pendinglock);
    t_linklist *pending = x->t_pending;
    x->t_pending = nullptr;
    critical_exit(x->t_pendinglock);
    if (!pending)
        return;
    use(x);
    t_atom_long n = linklist_getsize(pending);
    for (t_atom_long i = 0; i < n; i++) {
        auto *d = static_cast<t_sendit_data *>(linklist_getindex(pending, static_cast<long>(i)));
        through_sendit(x, d->d_sel, d->d_ac, d->d_av);
    }
    for (t_atom_long i = 0; i < n; i++)
        copy_release(static_cast<t_sendit_data *>(linklist_getindex(pending, static_cast<long>(i))));
    linklist_chuck(pending);
    unuse(x);
}

/* One channel object of a send, with its outlet's snapshot as the send began. */
struct target {
    t_through *chan;
    outlet_snapshot *snap;
};

void deliver(t_through *o, outlet_snapshot *snap, t_sendrecord *r)
{
    t_scheduler *s = r->r_sender, *rs = o->t_scheduler;
    if (same_side(s, rs)) {
        ports_private::outlet_send_over(o->t_ob.o_outlet, snap, r->r_sel, r->r_ac, r->r_av);
        return;
    }
    if (r->r_flags & THROUGH_FLAG_NOCROSS)
        return;
    if (!r->r_copy && !(r->r_copy = copy_new(r)))
        return;
    copy_retain(r->r_copy);
    critical_enter(o->t_pendinglock);
    if (!o->t_pending) {
        o->t_pending = linklist_new();
        linklist_flags(o->t_pending, 1); // the references are released by hand, never freed by the list
    }
    linklist_append(o->t_pending, r->r_copy);
    critical_exit(o->t_pendinglock);
    double stime = 0, rtime = 0;
    scheduler_gettime(s, &stime);
    scheduler_gettime(rs, &rtime);
    clock_fdelay(o->t_clock, stime - rtime);
}

t_through *through_make(symbol *name, t_scheduler *sched)
{
    auto *x = static_cast<t_through *>(object_alloc(s_throughclass));
    if (!x)
        return nullptr;
    x->t_name = name;
    x->t_refs = 0;
    x->t_data = nullptr;
    x->t_datacount = 0;
    x->t_scheduler = sched;
    x->t_pendinglock = nullptr;
    x->t_pending = nullptr;
    x->t_peerlock = nullptr;
    x->t_peers = nullptr;
    x->t_busy = 0;
    // Stored before the outlet and clock are made: both find their scheduler through it.
    object_obex_store(x, ksym_pound_S, reinterpret_cast<object *>(sched));
    outlet_new(x, nullptr);
    critical_new(&x->t_pendinglock);
    x->t_clock = clock_new(x, PLIX_METHOD(through_tick));
    return x;
}

void peers_prepare(t_through *x)
{
    // Sends on other threads test t_peers first and then use the lock: both go out whole, the lock first.
    if (!x->t_peerlock) {
        t_systhread_rwlock lock = nullptr;
        systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_LITE);
        __atomic_store_n(&x->t_peerlock, lock, __ATOMIC_RELEASE);
    }
    if (!x->t_peers) {
        t_linklist *peers = linklist_new();
        linklist_flags(peers, 1);
        linklist_readonly(peers, 1); // the peer lock guards it
        __atomic_store_n(&x->t_peers, peers, __ATOMIC_RELEASE);
    }
}

t_through *findpeer_locked(t_through *x, t_scheduler *s)
{
    t_atom_long n = linklist_getsize(x->t_peers);
    for (t_atom_long i = 0; i < n; i++) {
        auto *p = static_cast<t_through *>(linklist_getindex(x->t_peers, static_cast<long>(i)));
        if (p && p->t_scheduler == s)
            return p;
    }
    return nullptr;
}

} // namespace

extern "C" {

void through_initclass(void)
{
    if (s_throughclass)
        return;
    plixclass *c = class_new("through", nullptr, PLIX_METHOD(through_free), sizeof(t_through), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_through, t_obex));
    class_addmethod(c, PLIX_METHOD(through_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(through_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(through_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(through_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(through_anything), "anything", A_GIMME, 0);
    class_register(csym_nobox, c);
    s_throughclass = c;
}

t_through *through_new(symbol *name)
{
    if (!name)
        return nullptr;
    through_initclass();
    object *thing = name->s_thing;
    t_through *x;
    if (!thing) {
        x = through_make(name, nullptr);
        if (!x)
            return nullptr;
        name->s_thing = &x->t_ob;
    } else if (thing->o_magic == OB_MAGIC && object_classname(thing) == s_throughclass->c_sym) {
        x = reinterpret_cast<t_through *>(thing);
    } else {
        error("%s: already exists", name->s_name);
        return nullptr;
    }
    __atomic_add_fetch(&x->t_refs, 1, __ATOMIC_SEQ_CST);
    return x;
}

void through_detach(t_through *x)
{
    if (!x || __atomic_sub_fetch(&x->t_refs, 1, __ATOMIC_SEQ_CST) > 0)
        return;
    // The name is free for a new channel at once, even while sends still use this one.
    if (x->t_name && x->t_name->s_thing == &x->t_ob)
        x->t_name->s_thing = nullptr;
    let_go(x);
}

void through_free(t_through *x)
{
    if (x->t_clock)
        clock_free(x->t_clock);
    x->t_clock = nullptr;
    if (x->t_datacount && x->t_data)
        sysmem_freeptr(x->t_data);
    x->t_data = nullptr;
    x->t_datacount = 0;
    if (x->t_name && x->t_name->s_thing == &x->t_ob)
        x->t_name->s_thing = nullptr;
    if (x->t_peerlock)
        systhread_rwlock_wrlock(x->t_peerlock);
    if (x->t_peers)
        linklist_chuck(x->t_peers); // the peers themselves stay
    x->t_peers = nullptr;
    if (x->t_peerlock) {
        systhread_rwlock_wrunlock(x->t_peerlock);
        systhread_rwlock_free(x->t_peerlock);
    }
    x->t_peerlock = nullptr;
    if (x->t_pending) {
        t_atom_long n = linklist_getsize(x->t_pending);
        for (t_atom_long i = 0; i < n; i++)
            copy_release(static_cast<t_sendit_data *>(linklist_getindex(x->t_pending, static_cast<long>(i))));
        linklist_chuck(x->t_pending);
    }
    x->t_pending = nullptr;
    if (x->t_pendinglock)
        critical_free(x->t_pendinglock);
    x->t_pendinglock = nullptr;
}

void through_add(t_through *x, t_scheduler *s, object *dest)
{
    if (!x) {
        bug("through_add: peer is NULL!");
        return;
    }
    if (!s) {
        outlet_add(x->t_ob.o_outlet, dest);
        return;
    }
    t_through *peer = through_findpeer(x, s);
    if (!peer) {
        peers_prepare(x);
        if (!x->t_peerlock || !x->t_peers) {
            error("through_add: out of memory: %s not connected", x->t_name->s_name);
            return;
        }
        systhread_rwlock_wrlock(x->t_peerlock);
        peer = findpeer_locked(x, s);
        if (!peer && (peer = through_make(x->t_name, s)))
            linklist_append(x->t_peers, peer);
        systhread_rwlock_wrunlock(x->t_peerlock);
        if (!peer)
            return;
    }
    __atomic_add_fetch(&peer->t_refs, 1, __ATOMIC_SEQ_CST);
    outlet_add(peer->t_ob.o_outlet, dest);
}

void through_rm(t_through *x, t_scheduler *s, object *dest)
{
    if (!x)
        return;
    if (!s) {
        outlet_rm(x->t_ob.o_outlet, dest);
        return;
    }
    t_through *peer = through_findpeer(x, s);
    if (!peer)
        return;
    outlet_rm(peer->t_ob.o_outlet, dest);
    if (__atomic_sub_fetch(&peer->t_refs, 1, __ATOMIC_SEQ_CST) > 0)
        return;
    systhread_rwlock_wrlock(x->t_peerlock);
    linklist_chuckobject(x->t_peers, peer);
    systhread_rwlock_wrunlock(x->t_peerlock);
    let_go(peer);
}

t_through *through_findpeer(t_through *x, t_scheduler *s)
{
    if (!x || !__atomic_load_n(&x->t_peers, __ATOMIC_ACQUIRE) || !x->t_peerlock)
        return nullptr;
    systhread_rwlock_rdlock(x->t_peerlock);
    t_through *p = findpeer_locked(x, s);
    systhread_rwlock_rdunlock(x->t_peerlock);
    return p;
}

atom *through_newdata(t_through *x, long count)
{
    if (!x)
        return nullptr;
    if (x->t_data)
        sysmem_freeptr(x->t_data);
    x->t_data = nullptr;
    short n = static_cast<short>(count);
    x->t_datacount = n > 0 ? n : 0;
    if (x->t_datacount)
        x->t_data = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(x->t_datacount) * sizeof(atom)));
    if (!x->t_data)
        x->t_datacount = 0;
    return x->t_data;
}

void through_sendit(t_through *x, symbol *s, long ac, atom *av)
{
    t_outlet *o = x->t_ob.o_outlet;
    if (!o || !outlet_get(o))
        return;
    if (s == csym_bang)
        outlet_bang(o);
    else if (s == csym_int)
        outlet_int(o, ac > 0 ? atom_getlong(av) : 0);
    else if (s == csym_float)
        outlet_float(o, ac > 0 ? atom_getfloat(av) : 0.0);
    else if (s == csym_list)
        outlet_list(o, s, static_cast<short>(ac), av);
    else
        outlet_anything(o, s, static_cast<short>(ac), av);
}

void through_scheduler_sendit_extended(t_through *x, t_scheduler *sched, object *handler, long flags, symbol *s,
                                       long ac, atom *av, through_completion fn, void *arg)
{
    if (!x || !s) {
        if (fn)
            fn(arg);
        return;
    }
    t_sendrecord r{systhread_ismainthread() ? nullptr : sched, flags, s, ac, av, fn, arg, nullptr};
    // Everything this send delivers to is taken now: the channel, its peers in list order and the snapshot of
    // each one's outlet, kept whole by the pin and by use() while receivers change them.
    ports_private::pin pinned;
    enum { INLINE_TARGETS = 8 };
    target inline_targets[INLINE_TARGETS];
    std::vector<target> more;
    target *targets = inline_targets;
    long count = 0;
    use(x);
    inline_targets[count++] = {x, nullptr};
    if (__atomic_load_n(&x->t_peers, __ATOMIC_ACQUIRE) && x->t_peerlock) {
        systhread_rwlock_rdlock(x->t_peerlock);
        t_atom_long n = linklist_getsize(x->t_peers);
        if (1 + n > INLINE_TARGETS) {
            more.reserve(static_cast<size_t>(1 + n));
            more.push_back(inline_targets[0]);
            targets = nullptr;
        }
        for (t_atom_long i = 0; i < n; i++) {
            auto *p = static_cast<t_through *>(linklist_getindex(x->t_peers, static_cast<long>(i)));
            if (!p)
                continue;
            use(p);
            if (targets)
                targets[count] = {p, nullptr};
            else
                more.push_back({p, nullptr});
            count++;
        }
        systhread_rwlock_rdunlock(x->t_peerlock);
        if (!targets)
            targets = more.data();
    }
    for (long i = 0; i < count; i++)
        if (t_outlet *o = targets[i].chan->t_ob.o_outlet)
            targets[i].snap = ports_private::snapshot_of(o);
    for (long i = 0; i < count; i++)
        deliver(targets[i].chan, targets[i].snap, &r);
    if (handler)
        object_method(handler, ksym_handlesend, x->t_name, s, reinterpret_cast<void *>(ac), av);
    if (r.r_copy)
        copy_release(r.r_copy);
    else if (fn)
        fn(arg);
    for (long i = count - 1; i >= 0; i--)
        unuse(targets[i].chan);
}

void through_scheduler_sendit(t_through *x, t_scheduler *sched, object *handler, long flags, symbol *s, long ac,
                              atom *av)
{
    through_scheduler_sendit_extended(x, sched, handler, flags, s, ac, av, nullptr, nullptr);
}

void through_scheduler_bang(t_through *x, t_scheduler *sched, object *handler, long flags)
{
    through_scheduler_sendit(x, sched, handler, flags, csym_bang, 0, nullptr);
}

void through_scheduler_int(t_through *x, t_scheduler *sched, object *handler, long flags, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    through_scheduler_sendit(x, sched, handler, flags, csym_int, 1, &a);
}

void through_scheduler_float(t_through *x, t_scheduler *sched, object *handler, long flags, double f)
{
    atom a;
    atom_setfloat(&a, f);
    through_scheduler_sendit(x, sched, handler, flags, csym_float, 1, &a);
}

void through_scheduler_list(t_through *x, t_scheduler *sched, object *handler, long flags, symbol *, long ac,
                            atom *av)
{
    through_scheduler_sendit(x, sched, handler, flags, csym_list, ac, av);
}

void through_scheduler_anything(t_through *x, t_scheduler *sched, object *handler, long flags, symbol *s, long ac,
                                atom *av)
{
    through_scheduler_sendit(x, sched, handler, flags, s, ac, av);
}

void through_bang(t_through *x)
{
    through_scheduler_bang(x, scheduler_get(), nullptr, 0);
}

void through_int(t_through *x, t_atom_long n)
{
    through_scheduler_int(x, scheduler_get(), nullptr, 0, n);
}

void through_float(t_through *x, double f)
{
    through_scheduler_float(x, scheduler_get(), nullptr, 0, f);
}

void through_list(t_through *x, symbol *s, long ac, atom *av)
{
    through_scheduler_list(x, scheduler_get(), nullptr, 0, s, ac, av);
}

void through_anything(t_through *x, symbol *s, long ac, atom *av)
{
    through_scheduler_anything(x, scheduler_get(), nullptr, 0, s, ac, av);
}

} // extern "C"
