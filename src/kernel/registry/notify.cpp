/*
** Attaching, subscribing and notification. Clients tables and client server lists change only inside the
** global timer critical region. object_notify holds no lock while receivers run: it walks the clients table's
** chain of clients, kept beside the table in the order clients hear a notice in (their address modulo 13, then
** attach order), under the table's delivery guard, so a receiver may detach or free clients, or end the
** server's registration, and the walk still never steps on freed memory.
** Invariants of the chain: every attached client has exactly one live link, and the table maps it to that
** link; links are ordered by residue, then by when they were chained; a detached client's link is marked dead
** at once and leaves the chain at once, or, while a delivery is calling that client, at the first change or
** end of a delivery after the call; a link out of the chain is freed once every delivery that may still read it has ended, so what the
** detached clients hold is bounded by what was detached during the deliveries running, never by how long
** deliveries go on one after another.
*/
#include "kernel/registry/notify.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/registry/registry_private.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <new>

namespace {

#define CLIENTS_SLOTS 13
#define SUBSCRIBERS_SLOTS 13

plixclass *s_notify_entry_class = nullptr;
plixclass *s_subscriber_class = nullptr;
t_hashtab *s_subscriptions = nullptr;   // namespace -> (name -> subscription entry)

/* A client's place in the delivery chain. Writers (inside the global region) link, unlink and retire links;
** a delivery reads client, slot, next and dead, and pins the link whose client it is calling. */
struct client_link {
    object *client;
    std::atomic<client_link *> next{nullptr};   // left as it was when the link leaves the chain
    client_link *prev = nullptr;                // writers only
    client_link *later = nullptr;               // writers only: the next of the stranded or retired list
    std::atomic<int32_t> pins{0};               // deliveries calling this client now
    std::atomic<bool> dead{false};
    bool stranded = false;                      // writers only: dead, still chained, waiting for its pins
    uint8_t slot = 0;                           // the client's address modulo CLIENTS_SLOTS
};

/* The delivery guard of a clients table, kept in the table's auxiliary record, with the delivery chain.
** A link leaves the chain as soon as it is dead and no delivery calls its client; a delivery standing on it
** or about to read it still reads it whole, since it is freed only after a grace period: every delivery
** runs within one of two alternating epochs, counted in a half of runs, and the links taken out during an
** epoch are freed once the epoch after it has begun and no delivery of theirs is left. */
struct clients_guard {
    std::atomic<uint64_t> runs{0};    // deliveries running, of the even epochs (low half) and the odd (high)
    std::atomic<int32_t> state{0};    // 0 in use, 1 released by its registration, 2 freed
    std::atomic<uint32_t> epoch{0};
    std::atomic<client_link *> head{nullptr};
    std::atomic<int32_t> held{0};     // links stranded or retired, not yet freed
    client_link *tails[CLIENTS_SLOTS] = {};   // writers only: the last chained link of each residue
    client_link *stranded = nullptr;          // writers only
    client_link *retired[2] = {};             // writers only: taken out of the chain in an even or odd epoch
};

constexpr uint64_t run_unit(uint32_t parity)
{
    return parity ? (uint64_t)1 << 32 : 1;
}

uint32_t runs_of(uint64_t runs, uint32_t parity)
{
    return (uint32_t)(parity ? runs >> 32 : runs);
}

clients_guard *guard_of(t_hashtab *t)
{
    return static_cast<clients_guard *>(t->reserved);
}

uint8_t client_slot_of(const object *client)
{
    return (uint8_t)((uintptr_t)client % CLIENTS_SLOTS);
}

void link_free(client_link *l)
{
    l->~client_link();
    sysmem_freeptr(l);
}

// The chain is ordered by residue, its back links mirror it, each residue's tail is its last link, and the
// links held count the stranded and retired lists; every link of the stranded list is chained and dead.
[[maybe_unused]] void check_chain(clients_guard *g)
{
    client_link *last[CLIENTS_SLOTS] = {};
    client_link *prev = nullptr;
    for (client_link *l = g->head.load(); l; l = l->next.load()) {
        assert(l->prev == prev);
        assert(!prev || prev->slot <= l->slot);
        assert(l->slot == client_slot_of(l->client));
        assert(l->stranded == l->dead.load());
        last[l->slot] = l;
        prev = l;
    }
    for (int i = 0; i < CLIENTS_SLOTS; i++)
        assert(g->tails[i] == last[i]);
    int32_t held = 0;
    for (client_link *l = g->stranded; l; l = l->later, held++)
        assert(l->stranded && l->dead.load());
    for (client_link *list : g->retired)
        for (client_link *l = list; l; l = l->later, held++)
            assert(!l->stranded && l->dead.load());
    assert(held == g->held.load());
}
// After a change of the chain of table t (debug and sanitized builds, sampled by size as the containers are).
#define CHECK_CHAIN(t, g) PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, hashtab_getsize(t), check_chain(g))

// Chains a new link behind the last one of its residue or of the nearest lower one (writers only). The
// store that makes it reachable comes last, so a delivery reads it whole.
void chain_link(clients_guard *g, client_link *l)
{
    client_link *after = nullptr;
    for (int k = l->slot; k >= 0 && !after; k--)
        after = g->tails[k];
    client_link *before = after ? after->next.load() : g->head.load();
    l->prev = after;
    l->next.store(before);
    if (before)
        before->prev = l;
    (after ? after->next : g->head).store(l);
    g->tails[l->slot] = l;
}

// Takes a dead link out of the chain, its own next left as it was, and keeps it until no delivery that may
// have read it is left (writers only).
void retire_link(clients_guard *g, client_link *l)
{
    client_link *before = l->next.load();
    (l->prev ? l->prev->next : g->head).store(before);
    if (before)
        before->prev = l->prev;
    if (g->tails[l->slot] == l)
        g->tails[l->slot] = l->prev && l->prev->slot == l->slot ? l->prev : nullptr;
    const uint32_t parity = g->epoch.load() & 1;
    l->later = g->retired[parity];
    g->retired[parity] = l;
}

void free_list(clients_guard *g, client_link *&list)
{
    int32_t n = 0;
    for (client_link *l = list, *later; l; l = later, n++) {
        later = l->later;
        link_free(l);
    }
    list = nullptr;
    g->held.fetch_sub(n);
}

// A detached client's link: out of the chain at once unless a delivery is calling its client now, then
// stranded until it has left (writers only).
void drop_link(clients_guard *g, client_link *l)
{
    l->dead.store(true);
    g->held.fetch_add(1);
    if (l->pins.load() == 0) {
        retire_link(g, l);
        return;
    }
    l->stranded = true;
    l->later = g->stranded;
    g->stranded = l;
}

// Takes out the stranded links nobody calls any more, and frees what an ended epoch retired, counting out
// the delivery asking when it has finished its walk (writers only; self is the parity of that delivery, or
// -1). Costs in proportion to what is stranded and freed, not to the chain.
void chain_reclaim(clients_guard *g, int self)
{
    for (client_link **at = &g->stranded; *at;) {
        client_link *l = *at;
        if (l->pins.load() != 0) {
            at = &l->later;
            continue;
        }
        *at = l->later;
        l->stranded = false;
        retire_link(g, l);
    }
    auto idle = [&](uint32_t parity) {
        return runs_of(g->runs.load(), parity) == (self == (int)parity ? 1u : 0u);
    };
    const uint32_t epoch = g->epoch.load();
    const uint32_t cur = epoch & 1, prev = cur ^ 1;
    if (g->retired[prev] && idle(prev))
        free_list(g, g->retired[prev]);
    // The next epoch begins when the one before the current has no delivery left; the current one's links
    // are freed as soon as its own deliveries are gone.
    if (!g->retired[prev] && g->retired[cur] && idle(prev)) {
        g->epoch.store(epoch + 1);
        if (idle(cur))
            free_list(g, g->retired[cur]);
    }
}

void clients_free_now(t_hashtab *t)
{
    clients_guard *g = guard_of(t);
    t->reserved = nullptr;
    hashtab_chuck(t);
    if (g) {
        for (client_link *l = g->head.load(), *next; l; l = next) {
            next = l->next.load();
            link_free(l);
        }
        free_list(g, g->retired[0]);
        free_list(g, g->retired[1]);
        g->~clients_guard();
        sysmem_freeptr(g);
    }
}

void clients_free_if_idle(t_hashtab *t)
{
    clients_guard *g = guard_of(t);
    int32_t expected = 1;
    if (g->runs.load() == 0 && g->state.compare_exchange_strong(expected, 2))
        clients_free_now(t);
}

/* The receiver's "notify" method: cached in its quick-reference record when it has one. Deliveries on
** several threads may fill the cache of one receiver at once, all with the same method: the cache is read
** and written as a relaxed atomic. */
method notify_method_of(object *x)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (qr) {
        method cached = __atomic_load_n(&qr->q_notify, __ATOMIC_RELAXED);
        if (cached != OBEX_NOTIFY_UNKNOWN)
            return cached;
    }
    method f = object_getmethod(x, csym_notify);
    if (f == PLIX_METHOD(method_false) || f == PLIX_METHOD(nullfn))
        f = nullptr;
    if (qr)
        __atomic_store_n(&qr->q_notify, f, __ATOMIC_RELAXED);
    return f;
}

// Calls every client of the chain in order. A link dead when reached is skipped. A call may change the
// chain: what it chains behind a client of the current residue still to come is met; a client that was the
// last of its residue when called is followed by the chain of the later residues as it is after the call,
// never by what the call chained behind it in its own residue. The link being called is pinned, so it stays
// chained until the call is over even when the call detaches its client.
void notify_deliver(t_hashtab *clients, symbol *name, symbol *msg, object *sender, void *data)
{
    using namespace obex_private;
    clients_guard *g = guard_of(clients);
    client_link *l = g->head.load();
    while (l) {
        client_link *next;
        l->pins.fetch_add(1);
        if (!l->dead.load()) {
            // Once the server's registration has ended the sender may be gone: the rest hear nothing of it.
            if (registry_private::clients_released(clients)) {
                l->pins.fetch_sub(1);
                return;
            }
            next = l->next.load();
            const bool last_of_residue = !next || next->slot != l->slot;
            object *client = l->client;
            if (valid(client)) {
                if (method f = notify_method_of(client))
                    f(client, name, msg, sender, data);
            }
            next = l->next.load();
            if (last_of_residue)
                while (next && next->slot == l->slot)
                    next = next->next.load();
        } else {
            next = l->next.load();
        }
        l->pins.fetch_sub(1);
        l = next;
    }
}

t_reg_object *registration_of(object *x)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    return qr ? static_cast<t_reg_object *>(qr->q_registration) : nullptr;
}

/* ---- subscriptions ---- */

t_reg_object_subscription_entry *subscription_entry_new(symbol *ns, symbol *name)
{
    auto *e = static_cast<t_reg_object_subscription_entry *>(object_alloc(s_notify_entry_class));
    if (!e)
        return nullptr;
    e->e_namespace = ns;
    e->e_name = name;
    e->e_subscribers = hashtab_new(SUBSCRIBERS_SLOTS);
    if (!e->e_subscribers) {
        object_free(e);
        return nullptr;
    }
    return e;
}

void subscription_entry_free(t_reg_object_subscription_entry *e)
{
    if (e->e_subscribers)
        object_free(e->e_subscribers);
    e->e_subscribers = nullptr;
}

t_reg_object_subscriber *subscriber_new(symbol *ns, symbol *name, symbol *classname, object *client)
{
    auto *r = static_cast<t_reg_object_subscriber *>(object_alloc(s_subscriber_class));
    if (!r)
        return nullptr;
    r->s_namespace = ns;
    r->s_name = name;
    r->s_classname = classname;
    r->s_client = client;
    return r;
}

void subscriber_free(t_reg_object_subscriber *)
{
}

t_hashtab *subscription_names(symbol *ns, bool make)
{
    if (!s_subscriptions) {
        if (!make)
            return nullptr;
        s_subscriptions = hashtab_new(0);
        if (!s_subscriptions)
            return nullptr;
    }
    object *t = nullptr;
    hashtab_lookup(s_subscriptions, ns, &t);
    if (!t && make) {
        t_hashtab *made = hashtab_new(0);
        if (made && hashtab_store(s_subscriptions, ns, &made->ob) == 0)
            t = &made->ob;
        else if (made)
            object_free(made);
    }
    return reinterpret_cast<t_hashtab *>(t);
}

t_reg_object_subscription_entry *subscription_find(symbol *ns, symbol *name, bool make)
{
    t_hashtab *names = subscription_names(ns, make);
    if (!names)
        return nullptr;
    object *e = nullptr;
    hashtab_lookup(names, name, &e);
    if (!e && make) {
        t_reg_object_subscription_entry *made = subscription_entry_new(ns, name);
        if (made && hashtab_store(names, name, &made->ob) == 0)
            e = &made->ob;
        else if (made)
            object_free(made);
    }
    return reinterpret_cast<t_reg_object_subscription_entry *>(e);
}

void *offer_cb(t_hashtab_entry *he, object *registered)
{
    using namespace obex_private;
    auto *sub = reinterpret_cast<t_reg_object_subscriber *>(he ? he->value : nullptr);
    if (!valid(sub) || !sub->s_client)
        return nullptr;
    if (sub->s_classname && sub->s_classname != csym_emptyname && object_classname(registered) != sub->s_classname)
        return nullptr;
    object_attach(sub->s_namespace, sub->s_name, sub->s_client);
    return nullptr;
}

} // namespace

namespace registry_private {

t_hashtab *clients_new(void)
{
    t_hashtab *t = hashtab_new(CLIENTS_SLOTS);
    if (!t)
        return nullptr;
    void *mem = sysmem_newptrclear(sizeof(clients_guard));
    if (!mem) {
        object_free(t);
        return nullptr;
    }
    t->reserved = new (mem) clients_guard();
    return t;
}

void clients_release(t_hashtab *t)
{
    if (!t)
        return;
    guard_of(t)->state.store(1);
    clients_free_if_idle(t);
}

uint32_t clients_enter(t_hashtab *t)
{
    clients_guard *g = guard_of(t);
    const uint32_t parity = g->epoch.load() & 1;
    g->runs.fetch_add(run_unit(parity));
    return parity;
}

bool clients_leave(t_hashtab *t, uint32_t parity)
{
    clients_guard *g = guard_of(t);
    const bool last = g->runs.fetch_sub(run_unit(parity)) == run_unit(parity);
    const bool released = g->state.load() != 0;
    int32_t expected = 1;
    if (last && released && g->state.compare_exchange_strong(expected, 2))
        clients_free_now(t);
    return released;
}

void clients_links(t_hashtab *t, long *chained, long *held)
{
    clients_guard *g = guard_of(t);
    long n = 0;
    for (client_link *l = g->head.load(); l; l = l->next.load())
        n++;
    *chained = n;
    *held = g->held.load();
}

bool clients_released(t_hashtab *t)
{
    return guard_of(t)->state.load() != 0;
}

long subscription_initclasses(void)
{
    if (s_notify_entry_class)
        return 0;
    plixclass *e = class_new("reg_object_subscription_entry", PLIX_METHOD(subscription_entry_new),
                             PLIX_METHOD(subscription_entry_free), sizeof(t_reg_object_subscription_entry), nullptr,
                             A_CANT, 0);
    plixclass *s = class_new("reg_object_subscriber", PLIX_METHOD(subscriber_new), PLIX_METHOD(subscriber_free),
                             sizeof(t_reg_object_subscriber), nullptr, A_CANT, 0);
    if (!e || !s)
        return -1;
    class_register(csym_nobox, e);
    class_register(csym_nobox, s);
    s_notify_entry_class = e;
    s_subscriber_class = s;
    return 0;
}

void subscriptions_offer(symbol *ns, symbol *name, object *registered)
{
    t_reg_object_subscription_entry *e = subscription_find(ns, name, false);
    if (!e || !e->e_subscribers || hashtab_getsize(e->e_subscribers) == 0)
        return;
    hashtab_funall(e->e_subscribers, PLIX_METHOD(offer_cb), registered);
    object_notify(registered, ksym_subscribe_attach, registered);
}

} // namespace registry_private

extern "C" {

/* ---------------------------------------------------------------- attaching */

void *object_attach(symbol *ns, symbol *s, void *xv)
{
    using namespace registry_private;
    object *client = static_cast<object *>(xv);
    if (!client)
        return nullptr;
    object *server = static_cast<object *>(object_findregistered(ns, s));
    if (!server)
        return nullptr;
    if (server == client) {
        object_obex_autostimulate_set(server, 1);
        return server;
    }
    // The client's server list lives in its extra table: one that cannot have a table could not be
    // detached when it is freed, and would stay behind in the clients table.
    if (!object_obex_enforce(client))
        return nullptr;
    object_obex_has_clients_set(server, 1);
    critical_enter(nullptr);
    t_reg_object *rec = registration_of(server);
    if (!rec) {
        critical_exit(nullptr);
        return nullptr;
    }
    bool attached = false;
    if (rec->r_clients) {
        object *there = nullptr;
        attached = hashtab_lookup(rec->r_clients, reinterpret_cast<symbol *>(client), &there) == 0;
        if (attached && g_plix_debug)
            post("object_attach: object %p is already attached to object %p", (void *)client, (void *)server);
    } else if (!(rec->r_clients = clients_new())) {
        critical_exit(nullptr);
        return nullptr;
    }
    if (!attached) {
        clients_guard *g = guard_of(rec->r_clients);
        chain_reclaim(g, -1);
        void *mem = sysmem_newptr(sizeof(client_link));
        auto *l = mem ? new (mem) client_link() : nullptr;
        if (l) {
            l->client = client;
            l->slot = client_slot_of(client);
        }
        if (!l || hashtab_storeflags(rec->r_clients, reinterpret_cast<symbol *>(client), reinterpret_cast<object *>(l),
                                     OBJ_FLAG_DATA) != 0) {
            if (l)
                link_free(l);
            critical_exit(nullptr);
            return nullptr;
        }
        chain_link(g, l);
        CHECK_CHAIN(rec->r_clients, g);
        object_attach_addserver(client, server);
    }
    critical_exit(nullptr);
    return server;
}

t_plixerr object_detach(symbol *ns, symbol *s, void *xv)
{
    object *client = static_cast<object *>(xv);
    if (!client)
        return PLIX_ERR_GENERIC;
    object *server = static_cast<object *>(object_findregistered(ns, s));
    t_reg_object *rec = server ? registration_of(server) : nullptr;
    if (!rec)
        return PLIX_ERR_GENERIC;
    if (server == client) {
        object_obex_autostimulate_set(server, 0);
        return PLIX_ERR_NONE;
    }
    critical_enter(nullptr);
    if (!rec->r_clients) {
        object_obex_has_clients_set(server, 0);
        critical_exit(nullptr);
        return PLIX_ERR_GENERIC;
    }
    object *found = nullptr;
    const bool was = hashtab_lookup(rec->r_clients, reinterpret_cast<symbol *>(client), &found) == 0 &&
                     hashtab_chuckkey(rec->r_clients, reinterpret_cast<symbol *>(client)) == 0;
    if (was) {
        // Dead at once, so no delivery calls it again; out of the chain at once unless it is being called.
        clients_guard *g = guard_of(rec->r_clients);
        drop_link(g, reinterpret_cast<client_link *>(found));
        chain_reclaim(g, -1);
        CHECK_CHAIN(rec->r_clients, g);
    }
    if (hashtab_getsize(rec->r_clients) == 0)
        object_obex_has_clients_set(server, 0);
    if (was)
        object_detach_removeserver(client, server);
    else if (g_plix_debug)
        post("object_detach: object %p wasn't attached to object %p", (void *)client, (void *)server);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr object_attach_byptr(void *x, void *server)
{
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, server) != 0) {
        error("object_attach_byptr: %s is not registered. trying to attach %s", object_classname(server)->s_name,
              object_classname(x)->s_name);
        return PLIX_ERR_GENERIC;
    }
    object_attach(ns, name, x);
    return PLIX_ERR_NONE;
}

void *object_attach_byptr_register(void *x, void *server, symbol *ns)
{
    symbol *rns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&rns, &name, server) != 0)
        object_register(ns ? ns : csym_nobox, symbol_unique(), server);
    if (object_findregisteredbyptr(&rns, &name, server) == 0)
        object_attach(rns, name, x);
    return nullptr;
}

t_plixerr object_detach_byptr(void *x, void *server)
{
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, server) != 0)
        return PLIX_ERR_GENERIC;
    object_detach(ns, name, x);
    return PLIX_ERR_NONE;
}

t_plixerr object_obex_autostimulate_set(void *x, long flag)
{
    if (!object_obex_enforce(x))
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return PLIX_ERR_GENERIC;
    if (flag)
        qr->q_flags |= OBEX_QR_NOTIFYSELF;
    else
        qr->q_flags &= ~(t_atom_long)OBEX_QR_NOTIFYSELF;
    return PLIX_ERR_NONE;
}

void object_obex_has_clients_set(void *x, long flag)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return;
    // Written only when it changes: deliveries on other threads read the flags while clients come and go.
    if (!(qr->q_flags & OBEX_QR_HASCLIENTS) == !flag)
        return;
    if (flag)
        qr->q_flags |= OBEX_QR_HASCLIENTS;
    else
        qr->q_flags &= ~(t_atom_long)OBEX_QR_HASCLIENTS;
}

void object_attach_addserver(void *x, void *server)
{
    if (!object_obex_enforce(x))
        return;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return;
    t_atom_long &count = qr->q_servercount;
    if (count <= 0) {
        qr->q_servers = server;
        count = 1;
    } else if (count == 1) {
        t_linklist *list = linklist_new();
        if (!list)
            return;
        linklist_flags(list, OBJ_FLAG_DATA);
        linklist_append(list, qr->q_servers);
        linklist_append(list, server);
        qr->q_servers = list;
        count = 2;
    } else if (linklist_append(static_cast<t_linklist *>(qr->q_servers), server) > 0) {
        count++;
    }
}

void object_detach_removeserver(void *x, void *server)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return;
    t_atom_long &count = qr->q_servercount;
    if (count == 1 && qr->q_servers == server) {
        qr->q_servers = nullptr;
        count = 0;
    } else if (count >= 2) {
        auto *list = static_cast<t_linklist *>(qr->q_servers);
        if (linklist_chuckobject_unique(list, server) != 0) // attaching keeps a server in the list once
            return;
        if (--count == 1) {
            qr->q_servers = linklist_getindex(list, 0);
            linklist_chuck(list);
        }
    }
}

/* ---------------------------------------------------------------- notifying */

t_plixerr object_notify(void *xv, symbol *s, void *data)
{
    using namespace obex_private;
    using namespace registry_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return PLIX_ERR_NONE;
    const t_atom_long flags = qr->q_flags;
    plixclass *c = object_class(x);
    object *box = qr->q_box;
    const bool via_box = c && (c->c_flags & CLASS_FLAG_BOX) && !(c->c_flags & CLASS_FLAG_UIOBJECT) && box &&
                         box != x;
    if (!(flags & (OBEX_QR_NOTIFYSELF | OBEX_QR_HASCLIENTS)) && !via_box)
        return PLIX_ERR_NONE;

    // Read everything needed from the sender before any receiver runs: a receiver may end the sender's
    // registration or free it. The clients table stays until this delivery leaves it.
    symbol *name = qr->q_name;
    t_reg_object *rec = static_cast<t_reg_object *>(qr->q_registration);
    t_hashtab *clients = (flags & OBEX_QR_HASCLIENTS) && rec ? rec->r_clients : nullptr;
    const uint32_t parity = clients ? clients_enter(clients) : 0;
    if (flags & OBEX_QR_NOTIFYSELF) {
        if (method f = notify_method_of(x))
            f(x, name, s, x, data);
    }
    bool ended = false;
    if (clients) {
        if (!clients_released(clients)) {
            notify_deliver(clients, name, s, x, data);
            // What was detached while deliveries ran is taken out and freed as their epochs end, here unless a
            // writer is busy (it does so itself then).
            clients_guard *g = guard_of(clients);
            if (g->held.load() != 0 && critical_tryenter(nullptr) == 0) {
                if (!clients_released(clients))
                    chain_reclaim(g, (int)parity);
                critical_exit(nullptr);
            }
        }
        ended = clients_leave(clients, parity);
    }
    if (via_box && !ended)
        object_notify(box, s, data);
    return PLIX_ERR_NONE;
}

t_plixerr object_notify_specific(void *xv, symbol *s, void *data, void *receiver)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    object *r = static_cast<object *>(receiver);
    if (!valid(r))
        return PLIX_ERR_NONE;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (method f = notify_method_of(r))
        f(r, qr ? qr->q_name : nullptr, s, x, data);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- subscribing */

void *object_subscribe(symbol *ns, symbol *s, symbol *classname, void *xv)
{
    object *client = static_cast<object *>(xv);
    if (!client)
        return nullptr;
    t_reg_object_subscription_entry *e = subscription_find(ns, s, true);
    if (!e)
        return nullptr;
    object *there = nullptr;
    if (hashtab_lookup(e->e_subscribers, reinterpret_cast<symbol *>(client), &there) == 0)
        return nullptr;
    t_reg_object_subscriber *sub = subscriber_new(ns, s, classname, client);
    if (!sub)
        return nullptr;
    if (hashtab_store(e->e_subscribers, reinterpret_cast<symbol *>(client), &sub->ob) != 0) {
        object_free(sub);
        return nullptr;
    }
    object *server = static_cast<object *>(object_attach(ns, s, client));
    if (server)
        object_notify_specific(server, ksym_subscribe_attach, server, client);
    return server;
}

t_plixerr object_unsubscribe(symbol *ns, symbol *s, symbol *, void *xv)
{
    object *client = static_cast<object *>(xv);
    if (!client)
        return PLIX_ERR_GENERIC;
    t_reg_object_subscription_entry *e = subscription_find(ns, s, false);
    object *there = nullptr;
    if (!e || hashtab_lookup(e->e_subscribers, reinterpret_cast<symbol *>(client), &there) != 0)
        return PLIX_ERR_GENERIC;
    hashtab_delete(e->e_subscribers, reinterpret_cast<symbol *>(client));
    object_detach(ns, s, client);
    if (hashtab_getsize(e->e_subscribers) == 0)
        hashtab_delete(subscription_names(ns, false), s);
    return PLIX_ERR_NONE;
}

} // extern "C"

#undef CLIENTS_SLOTS
#undef SUBSCRIBERS_SLOTS
