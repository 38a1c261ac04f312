// Notices delivered on several threads at once while another thread attaches and detaches clients of the same
// server: every client attached throughout hears every notice exactly once, and none of the clients that come
// and go is called once the threads have stopped and it has been detached.
#include "kernel/kernel_testing.h"
#include "kernel/registry_helper.h"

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
    // A fixed number of rounds: links detached while deliveries run stay chained, dead, until a moment when
    // none runs, which senders that never pause may not leave.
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

} // namespace
