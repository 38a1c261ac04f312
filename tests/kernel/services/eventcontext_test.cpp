// Event contexts: per-thread nesting, the shared pool under threads and past its size, and the purge of a
// freed object.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "kernel/services/eventcontext.h"
#include "kernel/objcore_helper.h"
#include "kernel/objects/object.h"

TEST(EventContext, NestsPerThreadAndEndsBackToNone)
{
    ASSERT_EQ(eventcontext_get(), nullptr);
    t_eventcontext *a = eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 7, nullptr);
    t_eventcontext *b = eventcontext_begin(EVENTCONTEXT_KIND_SCHEDULER, 0, 0, nullptr);
    EXPECT_EQ(eventcontext_get(), b);
    EXPECT_EQ(b->e_previous, a);
    EXPECT_GT(b->e_serial, a->e_serial);
    EXPECT_EQ(a->e_data, 7);
    std::thread([] { EXPECT_EQ(eventcontext_get(), nullptr); }).join();
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), a);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    eventcontext_end(); // nothing current: only clears
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST(EventContext, SetSwapsWithoutTouchingLinks)
{
    t_eventcontext *a = eventcontext_begin(EVENTCONTEXT_KIND_UI, EVENTCONTEXT_VARIANT_MOUSE, 0, nullptr);
    EXPECT_EQ(eventcontext_set(nullptr), a);
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(eventcontext_set(a), nullptr);
    EXPECT_EQ(a->e_previous, nullptr);
    eventcontext_end();
}

TEST(EventContext, BeyondThePoolRecordsComeFromTheHeapAndPoolRecordsAreReused)
{
    std::vector<t_eventcontext *> open;
    for (int i = 0; i < EVENTCONTEXT_POOLSIZE + 2; i++)
        open.push_back(eventcontext_begin(i, 0, i, nullptr));
    std::set<t_eventcontext *> distinct(open.begin(), open.end());
    EXPECT_EQ(distinct.size(), open.size());
    for (size_t i = 0; i < open.size(); i++)
        eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    t_eventcontext *again = eventcontext_begin(0, 0, 0, nullptr);
    EXPECT_EQ(again, open.front()) << "the first pool record is free again";
    eventcontext_end();
}

TEST(EventContext, ThreadsClaimDistinctRecords)
{
    constexpr int kThreads = 4, kDepth = 100;
    std::vector<std::vector<t_eventcontext *>> seen(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> opened{0};
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t, &seen, &opened] {
            for (int i = 0; i < kDepth; i++)
                seen[t].push_back(eventcontext_begin(t, 0, i, nullptr));
            opened++;
            while (opened.load() < kThreads) // all open at once, so none can reuse another's record
                std::this_thread::yield();
            for (int i = kDepth - 1; i >= 0; i--) {
                EXPECT_EQ(eventcontext_get(), seen[t][i]);
                EXPECT_EQ(eventcontext_get()->e_data, i);
                eventcontext_end();
            }
        });
    for (auto &th : threads)
        th.join();
    std::set<t_eventcontext *> all;
    for (auto &v : seen)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), (size_t)kThreads * kDepth) << "no record was handed to two open contexts";
}

TEST(EventContext, FreeingTheObjectClearsItFromThisThreadsChain)
{
    static plixclass *c = probe_class("eventcontext_probe");
    object *x = static_cast<object *>(object_alloc(c));
    object *y = static_cast<object *>(object_alloc(c));
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_KIND_QUEUE, 0, 0, x);
    t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_KIND_SCHEDULER, 0, 0, y);
    freeobject(x);
    EXPECT_EQ(outer->e_object, nullptr);
    EXPECT_EQ(inner->e_object, y);
    eventcontext_end();
    eventcontext_end();
    freeobject(y);
}
