// The probe of an outlet: a message sent on another thread tells the probe cord "setdata"; taking the probe off
// (as a cord does before it is freed) returns only when that notice is over, and a cord let go from inside its
// own notice does not wait for itself. The orderings are forced with latches, never with timing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objcore_helper.h"
#include "kernel/ports_helper.h"

namespace {

struct latch {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        std::lock_guard<std::mutex> g(m);
        open = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return open; });
    }
};

struct watcher;
using setdata_hook = void (*)(watcher *);

/* A stand-in for a probe cord: counts its notices and runs a hook inside each. */
struct watcher {
    object ob;
    std::atomic<long> notices;
    setdata_hook hook;
    void *context;
};

void *w_setdata(watcher *x)
{
    x->notices++;
    if (x->hook)
        x->hook(x);
    return nullptr;
}

plixclass *watcher_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("probewatcher", nullptr, nullptr, sizeof(watcher), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(w_setdata), "setdata", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

watcher *watcher_new(setdata_hook hook, void *context)
{
    auto *w = static_cast<watcher *>(object_alloc(watcher_class()));
    w->notices = 0;
    w->hook = hook;
    w->context = context;
    return w;
}

struct blocked_notice {
    latch entered, leave;
    std::vector<std::string> order;   // written by one thread at a time, ordered by the latches
    std::mutex order_lock;
    void note(const char *what)
    {
        std::lock_guard<std::mutex> g(order_lock);
        order.emplace_back(what);
    }
};

TEST(OutletProbe, TakingTheProbeOffWaitsForANoticeOnAnotherThread)
{
    portrecv *src = portrecv_new("src");
    t_outlet *o = intout(src);
    blocked_notice b;
    watcher *cord = watcher_new(
        [](watcher *w) {
            auto *ctx = static_cast<blocked_notice *>(w->context);
            ctx->entered.release();
            ctx->leave.wait();
            ctx->note("notice over");
        },
        &b);
    outlet_setprobe(o, &cord->ob);
    std::thread sender([&] { outlet_int(o, 7); });
    b.entered.wait();
    std::atomic<bool> cleared{false};
    std::thread freer([&] {
        outlet_setprobe(o, nullptr);
        b.note("probe off");
        cleared = true;
    });
    // Either the change is waiting for the notice (sound), or it has already returned while the sender may still
    // tell the cord (the cord could be freed under it).
    while (!cleared && outlet_probe_waiters() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(cleared) << "the probe came off while another thread was still telling the cord";
    b.leave.release();
    sender.join();
    freer.join();
    EXPECT_EQ(outlet_getprobe(o), nullptr);
    ASSERT_EQ(b.order.size(), 2u);
    EXPECT_EQ(b.order[0], "notice over");
    EXPECT_EQ(b.order[1], "probe off");
    EXPECT_EQ(cord->notices, 1);
    freeobject(&cord->ob);
    // Without a probe, nothing is told.
    outlet_int(o, 8);
    freeobject(&src->ob);
}

TEST(OutletProbe, ACordLetGoFromInsideItsOwnNoticeDoesNotWaitForItself)
{
    portrecv *src = portrecv_new("src");
    t_outlet *o = intout(src);
    watcher *cord = watcher_new([](watcher *w) { outlet_setprobe(static_cast<t_outlet *>(w->context), nullptr); },
                                nullptr);
    cord->context = o;
    outlet_setprobe(o, &cord->ob);
    outlet_int(o, 1);
    outlet_int(o, 2);
    EXPECT_EQ(cord->notices, 1);
    EXPECT_EQ(outlet_getprobe(o), nullptr);
    EXPECT_EQ(outlet_probe_waiters(), 0);
    freeobject(&cord->ob);
    freeobject(&src->ob);
}

} // namespace
