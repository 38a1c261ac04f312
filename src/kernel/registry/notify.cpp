/*
** Attaching, subscribing and notification. Clients tables and client server lists change only inside the
** global timer critical region. object_notify holds no lock while receivers run: it walks the clients table's
** chain of clients, kept beside the table in the order clients hear a notice in (their address modulo 13, then
** attach order), under the table's delivery guard, so a receiver may detach or free clients, or end the
** server's registration, and the walk still never steps on freed memory.
** Invariants of the chain: every attached client has exactly one live link, and the table maps it to that
** link; links are ordered by residue, then by when they were chained; a detached client's link is marked dead
** at once, and leaves the chain and is freed only while no delivery runs (deliveries starting then wait).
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
#include <climits>
#include <thread>
#include <cassert>
#include <cstdint>
#include <new>

namespace {

#define CLIENTS_SLOTS 13
#define SUBSCRIBERS_SLOTS 13

plixclass *s_notify_entry_class = nullptr;
plixclass *s_subscriber_class = nullptr;
t_hashtab *s_subscriptions = nullptr;   // namespace -> (name -> subscription entry)

/* A client's place in the delivery chain. Writers (inside the global region) set prev and the chain; a
** delivery reads only client, slot, next and dead. */
struct client_link {
    object *client;
    std::atomic<client_link *> next{nullptr};
    client_link *prev = nullptr;      // writers only
    std::atomic<bool> dead{false};
    uint8_t slot = 0;                 // the client's address modulo CLIENTS_SLOTS
};

/* The delivery guard of a clients table, kept in the table's auxiliary record, with the delivery chain. */
struct clients_guard {
    std::atomic<int32_t> walkers{0};  // deliveries running; kSweeping while dead links are taken out
    std::atomic<int32_t> state{0};   // 0 in use, 1 released by its registration, 2 freed
    std::atomic<client_link *> head{nullptr};
    client_link *tails[CLIENTS_SLOTS] = {};   // writers only: the last chained link of each residue
    std::atomic<bool> dirty{false};           // a dead link is still chained
};

// Held in walkers while dead links leave the chain: a delivery starting meanwhile waits for the end.
constexpr int32_t kSweeping = INT32_MIN / 2;

clients_guard *guard_of(t_hashtab *t)
{
    return static_cast<clients_guard *>(t->reserved);
}

uint8_t slot_of(const object *client)
{
    return (uint8_t)((uintptr_t)client % CLIENTS_SLOTS);
}

void link_free(client_link *l)
{
    l->~client_link();
    sysmem_freeptr(l);
}

// The chain is ordered by residue, its back links mirror it, and each residue's tail is its last link.
[[maybe_unused]] void check_chain(clients_guard *g)
{
    client_link *last[CLIENTS_SLOTS] = {};
    client_link *prev = nullptr;
    for (client_link *l = g->head.load(); l; l = l->next.load()) {
        assert(l->prev == prev);
        assert(!prev || prev->slot <= l->slot);
        assert(l->slot == slot_of(l->client));
        last[l->slot] = l;
        prev = l;
    }
    for (int i = 0; i < CLIENTS_SLOTS; i++)
        assert(g->tails[i] == last[i]);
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

// Takes a link out of the chain and frees it (writers only, with no delivery running).
void unchain_link(clients_guard *g, client_link *l)
{
    client_link *before = l->next.load();
    (l->prev ? l->prev->next : g->head).store(before);
    if (before)
        before->prev = l->prev;
    if (g->tails[l->slot] == l)
        g->tails[l->slot] = l->prev && l->prev->slot == l->slot ? l->prev : nullptr;
    link_free(l);
}

// Unchains and frees the dead links when the walkers are as many as expected (0 for a writer, 1 for the one
// delivery that has finished its walk), holding deliveries off meanwhile (inside the global region only).
void chain_sweep(clients_guard *g, int32_t expected)
{
    if (!g->dirty.load() || !g->walkers.compare_exchange_strong(expected, kSweeping))
        return;
    const int32_t walkers = expected;
    g->dirty.store(false);
    for (client_link *l = g->head.load(), *next; l; l = next) {
        next = l->next.load();
        if (l->dead.load())
            unchain_link(g, l);
    }
    g->walkers.store(walkers);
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
        g->~clients_guard();
        sysmem_freeptr(g);
    }
}

void clients_free_if_idle(t_hashtab *t)
{
    clients_guard *g = guard_of(t);
    int32_t expected = 1;
    if (g->walkers.load() == 0 && g->state.compare_exchange_strong(expected, 2))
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
// never by what the call chained behind it in its own residue.
void deliver(t_hashtab *clients, symbol *name, symbol *msg, object *sender, void *data)
{
    using namespace obex_private;
    clients_guard *g = guard_of(clients);
    client_link *l = g->head.load();
    while (l) {
        client_link *next = l->next.load();
        if (!l->dead.load()) {
            // Once the server's registration has ended the sender may be gone: the rest hear nothing of it.
            if (registry_private::clients_released(clients))
                return;
            object *client = l->client;
            if (valid(client)) {
                if (method f = notify_method_of(client))
                    f(client, name, msg, sender, data);
            }
            if (!next || next->slot != l->slot) {
                next = l->next.load();
                while (next && next->slot == l->slot)
                    next = next->next.load();
            }
        }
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

void clients_enter(t_hashtab *t)
{
    std::atomic<int32_t> &walkers = guard_of(t)->walkers;
    int32_t seen = walkers.load();
    for (;;) {
        if (seen < 0) {
            std::this_thread::yield();   // dead links are leaving the chain: a short pass, no callbacks
            seen = walkers.load();
        } else if (walkers.compare_exchange_weak(seen, seen + 1)) {
            return;
        }
    }
}

bool clients_leave(t_hashtab *t)
{
    clients_guard *g = guard_of(t);
    const bool last = g->walkers.fetch_sub(1) == 1;
    const bool released = g->state.load() != 0;
    int32_t expected = 1;
    if (last && released && g->state.compare_exchange_strong(expected, 2))
        clients_free_now(t);
    return released;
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
        chain_sweep(g, 0);
        void *mem = sysmem_newptr(sizeof(client_link));
        auto *l = mem ? new (mem) client_link() : nullptr;
        if (l) {
            l->client = client;
            l->slot = slot_of(client);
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
        // Dead at once, so no delivery calls it again; out of the chain now only when no delivery runs.
        clients_guard *g = guard_of(rec->r_clients);
        reinterpret_cast<client_link *>(found)->dead.store(true);
        g->dirty.store(true);
        chain_sweep(g, 0);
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
    if (clients)
        clients_enter(clients);
    if (flags & OBEX_QR_NOTIFYSELF) {
        if (method f = notify_method_of(x))
            f(x, name, s, x, data);
    }
    bool ended = false;
    if (clients) {
        if (!clients_released(clients)) {
            deliver(clients, name, s, x, data);
            // The last delivery out takes out what was detached while deliveries ran, unless a writer is busy.
            clients_guard *g = guard_of(clients);
            if (g->dirty.load() && critical_tryenter(nullptr) == 0) {
                if (!clients_released(clients))
                    chain_sweep(g, 1);
                critical_exit(nullptr);
            }
        }
        ended = clients_leave(clients);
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
