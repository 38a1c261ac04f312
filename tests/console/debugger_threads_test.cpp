// The debugger with other threads about, for the thread sanitizer: while the main thread traces a chain of
// kernel objects (a node per hop on its stack, a watch watchpoint recording every message), one thread
// reads the main thread's stack through its lock and another sends over the watched connection. The reader
// sees a consistent stack, the sender's messages are neither traced nor recorded, and nothing races.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "console/debugger/msgstack.h"
#include "console/debugger/wiretap.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

namespace {

struct relay {
    object ob;
    t_outlet *out;
    std::atomic<long> seen;
};

plixclass *relay_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("debuggerthreads_relay", nullptr, nullptr, (long)sizeof(relay), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(+[](relay *x, t_atom_long n) -> void * {
                            x->seen.fetch_add(1, std::memory_order_relaxed);
                            outlet_int(x->out, n + 1);
                            return nullptr;
                        }),
                        "int", A_LONG, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

relay *relay_new()
{
    auto *x = static_cast<relay *>(object_alloc(relay_class()));
    x->out = intout(x);
    x->seen.store(0);
    return x;
}

TEST(DebuggerThreads, AReaderWalksTheTracedStackAndOtherThreadsAreNeitherTracedNorRecorded)
{
    constexpr int kHops = 32, kRuns = 300, kOther = 2000;
    std::vector<relay *> chain;
    for (int i = 0; i < kHops; i++)
        chain.push_back(relay_new());
    for (int i = 0; i + 1 < kHops; i++)
        ASSERT_EQ(outlet_add(chain[i]->out, &chain[i + 1]->ob), 0);
    t_wiretap *w =
        wiretap_new(chain[0]->out, &chain[0]->ob, &chain[1]->ob, &chain[1]->ob, nullptr, nullptr, 0, WIRETAP_WATCH);
    ASSERT_NE(w, nullptr);
    t_msg_stack *st = msg_stack_current();
    ASSERT_NE(st, nullptr);
    trace_enable(1);

    const std::set<object *> members = [&] {
        std::set<object *> m;
        for (relay *x : chain)
            m.insert(&x->ob);
        return m;
    }();
    std::atomic<bool> done{false};
    std::atomic<long> deepest{0}, inconsistent{0};
    std::thread reader([&] {
        while (!done.load()) {
            const long n = msg_stack_count(st);
            if (n < 0 || n > kHops)
                inconsistent++;
            long d = deepest.load();
            while (n > d && !deepest.compare_exchange_weak(d, n)) {
            }
            // The top's sender is one of the chain (the nodes' fields are whole once linked), or none.
            object *top = msg_stack_topobject(st);
            if (top && !members.count(top))
                inconsistent++;
        }
    });
    // Sent straight to the watched outlet from another thread: no stack there, nothing recorded.
    std::atomic<long> sent{0};
    std::thread sender([&] {
        EXPECT_EQ(msg_stack_current(), nullptr);
        for (int i = 0; i < kOther; i++) {
            outlet_int(chain[0]->out, 0);
            sent++;
        }
    });
    // Until the reader has caught the stack mid-message at least once (bounded).
    long runs = 0;
    do {
        object_method(&chain[0]->ob, csym_int, (void *)0);
        runs++;
    } while ((runs < kRuns || deepest.load() == 0) && runs < 2000000);
    sender.join();
    done.store(true);
    reader.join();

    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GT(deepest.load(), 0) << "the reader saw the stack while it was traced";
    EXPECT_EQ(msg_stack_count(st), 0);
    EXPECT_EQ(w->count, runs) << "the watchpoint recorded the main thread's messages only";
    EXPECT_EQ(chain[1]->seen.load(), runs + kOther) << "every message was delivered";
    object_free(w);
    EXPECT_EQ(__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED), 0) << "the last watchpoint took tracing off";
    for (relay *x : chain)
        object_free(x);
}

} // namespace
