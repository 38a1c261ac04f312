// Notices delivered on several threads at once while another thread attaches and detaches clients of the same
// server: every client attached throughout hears every notice exactly once, and none of the clients that come
// and go is called once the threads have stopped and it has been detached; what detached clients leave
// behind stays bounded while deliveries never pause, nested on one thread and running on another.
#include "kernel/kernel_testing.h"
#include "kernel/registry_helper.h"
#include "kernel/objects/obex_private.h"
#include "kernel/registry/registry_private.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

struct counting {
    object ob;
    void *extra;
    std::atomic<long> heard;
};

void *counting_notify(counting *x, symbol *, symbol *, void *, void *)
{
    x->heard.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

plixclass *counting_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("ntf_thr_counting", nullptr, nullptr, sizeof(counting), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(counting_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, offsetof(counting, extra));
        return k;
    }();
    return c;
}

counting *counting_new()
{
    auto *x = static_cast<counting *>(object_alloc(counting_class()));
    if (x)
        new (&x->heard) std::atomic<long>(0);
    return x;
}

TEST(NotifyThreads, StableClientsHearEveryNoticeWhileOthersComeAndGo)
{
    counting *server = counting_new();
    ASSERT_NE(server, nullptr);
    symbol *name = symbol_unique();
    ASSERT_EQ(object_register(nobox(), name, server), server);
    symbol *tick = gensym("tick");

    std::vector<counting *> stable, passing;
    for (int i = 0; i < 3; i++) {
        counting *c = counting_new();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(object_attach(nobox(), name, c), server);
        stable.push_back(c);
    }
    for (int i = 0; i < 24; i++) {
        counting *c = counting_new();
        ASSERT_NE(c, nullptr);
        passing.push_back(c);
    }

    const int threads = 3, notices = 2000;
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; t++)
        senders.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < notices; i++)
                object_notify(server, tick, nullptr);
        });
    go.store(true);
    long rounds = 0;
    // A fixed number of rounds, so that the senders are still running throughout.
    while (rounds < 100) {
        for (size_t i = 0; i < passing.size(); i++) {
            if ((i + (size_t)rounds) % 3 == 0)
                object_detach(nobox(), name, passing[i]);
            else
                object_attach(nobox(), name, passing[i]);
        }
        rounds++;
    }
    for (std::thread &t : senders)
        t.join();

    for (counting *c : stable)
        EXPECT_EQ(c->heard.load(), (long)threads * notices);
    for (counting *c : passing)
        object_detach(nobox(), name, c);
    std::vector<long> before;
    for (counting *c : passing)
        before.push_back(c->heard.load());
    object_notify(server, tick, nullptr);
    for (size_t i = 0; i < passing.size(); i++)
        EXPECT_EQ(passing[i]->heard.load(), before[i]) << i;
    for (counting *c : stable)
        EXPECT_EQ(c->heard.load(), (long)threads * notices + 1);
    for (counting *c : passing)
        object_release(c);
    for (counting *c : stable)
        object_release(c);
    object_release(server);
}

/* ---- clients coming and going while deliveries never pause ----
** A second thread notifies the server without a break. On the test's thread every notice runs nested ones:
** its churning client detaches and attaches clients, and notifies the server again from inside the notice,
** whose churning client does the same once more. A client the test's thread detached is never called by a
** delivery of that thread, nor by one of the other thread that began after the detach; the delivery chain
** holds only the attached clients and the few a delivery is calling, and the links of detached clients are
** freed as the deliveries they were detached in end, however many come and go. */

std::atomic<uint64_t> g_ticket{0};      // taken by every notice before it is sent
std::thread::id g_test_thread;
std::atomic<long> g_wrong_calls{0};

struct churning {
    object ob;
    void *extra;
    std::atomic<uint64_t> detached_at;   // the last ticket taken before its detach returned; 0 while attached
    std::atomic<long> heard;
    int role;                            // 0 passing, 1 churning at the top, 2 churning nested
};

struct Churn {
    symbol *name = nullptr;
    object *server = nullptr;
    std::vector<churning *> passing;
    size_t turn = 0;
    long detaches = 0;
};
Churn *g_churn = nullptr;

void churn_some(Churn &ch, int count)
{
    for (int i = 0; i < count; i++, ch.turn++) {
        churning *c = ch.passing[(ch.turn * 7) % ch.passing.size()];
        if (c->detached_at.load() == 0) {
            object_detach(nobox(), ch.name, c);
            c->detached_at.store(g_ticket.load());
            ch.detaches++;
        } else {
            c->detached_at.store(0);
            object_attach(nobox(), ch.name, c);
        }
    }
}

void notify_ticketed(object *server, symbol *msg)
{
    object_notify(server, msg, reinterpret_cast<void *>((uintptr_t)(g_ticket.fetch_add(1) + 1)));
}

void *churning_notify(churning *x, symbol *, symbol *msg, void *, void *data)
{
    x->heard.fetch_add(1, std::memory_order_relaxed);
    const uint64_t detached = x->detached_at.load();
    const bool mine = std::this_thread::get_id() == g_test_thread;
    if (detached != 0 && (mine || (uint64_t)(uintptr_t)data > detached))
        g_wrong_calls.fetch_add(1);
    if (!mine || !g_churn)
        return nullptr;
    if (x->role == 1 && msg == gensym("outer")) {
        churn_some(*g_churn, 12);
        notify_ticketed(g_churn->server, gensym("inner"));
        churn_some(*g_churn, 12);
    } else if (x->role == 2 && msg == gensym("inner")) {
        churn_some(*g_churn, 8);
    }
    return nullptr;
}

plixclass *churning_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("ntf_thr_churning", nullptr, nullptr, sizeof(churning), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(churning_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, offsetof(churning, extra));
        return k;
    }();
    return c;
}

churning *churning_new(int role)
{
    auto *x = static_cast<churning *>(object_alloc(churning_class()));
    if (x) {
        new (&x->detached_at) std::atomic<uint64_t>(0);
        new (&x->heard) std::atomic<long>(0);
        x->role = role;
    }
    return x;
}

TEST(NotifyThreads, DetachedClientsLeaveLittleBehindWhileDeliveriesNeverPause)
{
    g_test_thread = std::this_thread::get_id();
    g_wrong_calls.store(0);
    churning *server = churning_new(0);
    ASSERT_NE(server, nullptr);
    Churn ch;
    ch.name = symbol_unique();
    ch.server = &server->ob;
    ASSERT_EQ(object_register(nobox(), ch.name, server), server);
    churning *top = churning_new(1), *nested = churning_new(2);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(object_attach(nobox(), ch.name, top), server);
    ASSERT_EQ(object_attach(nobox(), ch.name, nested), server);
    for (int i = 0; i < 40; i++) {
        churning *c = churning_new(0);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(object_attach(nobox(), ch.name, c), server);
        ch.passing.push_back(c);
    }
    auto *rec = static_cast<t_reg_object *>(obex_private::quickref_of(server)->q_registration);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(rec->r_clients, nullptr);
    auto attached = [&] { return (long)hashtab_getsize(rec->r_clients); };

    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        while (!stop.load()) {
            notify_ticketed(&server->ob, gensym("tick"));
            sent.fetch_add(1);
        }
    });
    while (sent.load() == 0)
        std::this_thread::yield();
    g_churn = &ch;
    const long per_round = 12 + 12 + 8;   // at most as many detached during one round
    long most_chained_over = 0, most_held = 0;
    for (int round = 0; round < 400; round++) {
        // Each round lasts until the other thread has sent two notices whole: its delivery running at the
        // check began during the round, whatever the scheduler did to it.
        const long before = sent.load();
        notify_ticketed(&server->ob, gensym("outer"));
        while (sent.load() < before + 2)
            std::this_thread::yield();
        long chained = 0, held = 0;
        registry_private::clients_links(rec->r_clients, &chained, &held);
        most_chained_over = std::max(most_chained_over, chained - attached());
        most_held = std::max(most_held, held);
    }
    g_churn = nullptr;
    stop.store(true);
    sender.join();

    EXPECT_GT(ch.detaches, 4000);
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(g_wrong_calls.load(), 0);
    // Beyond the attached clients, the chain holds at most the link the other thread is calling.
    EXPECT_LE(most_chained_over, 1);
    // What this round and the one before detached: what was detached in an epoch is freed once the next
    // has begun and the deliveries of its own are over, so at most two rounds wait.
    EXPECT_LE(most_held, 2 * per_round + 2);
    // With no delivery left running, the next notice frees all that is held.
    notify_ticketed(&server->ob, gensym("tick"));
    long chained = 0, held = 0;
    registry_private::clients_links(rec->r_clients, &chained, &held);
    EXPECT_EQ(chained, attached());
    EXPECT_EQ(held, 0);
    EXPECT_EQ(g_wrong_calls.load(), 0);
    EXPECT_EQ(top->heard.load() + nested->heard.load(), 2 * (sent.load() + 1 + 400 * 2));

    for (churning *c : ch.passing)
        object_release(c);
    object_release(top);
    object_release(nested);
    object_release(server);
}

} // namespace
