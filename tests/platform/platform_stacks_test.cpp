// Stack segments: a call runs on a segment of its own, which the stack bounds report while it runs; calls
// nest, each on its own segment; an exception comes out on the caller's stack; and work far deeper than the
// thread's own stack runs when each level that finds its stack low goes on on a fresh segment.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdexcept>
#include <vector>

#include "platform/platform_stacks.h"
#include "platform/platform_threads.h"

namespace {

struct Seen {
    char *low = nullptr;
    size_t size = 0;
    char *frame = nullptr;
    bool bounds_agree = false;
};

__attribute__((noinline)) void look(void *p)
{
    auto *s = static_cast<std::vector<Seen> *>(p);
    Seen seen;
    void *low = nullptr;
    size_t size = 0;
    EXPECT_EQ(platform_stack_segmentbounds(&low, &size), 0);
    seen.low = static_cast<char *>(low);
    seen.size = size;
    seen.frame = static_cast<char *>(__builtin_frame_address(0));
    void *tlow = nullptr;
    size_t tsize = 0;
    seen.bounds_agree = platform_thread_stackbounds(&tlow, &tsize) == 0 && tlow == low && tsize == size;
    s->push_back(seen);
    if (s->size() < 3) {
        EXPECT_EQ(platform_stack_call(64 << 10, look, p), 0);
    }
    // Back from the inner segment: this one is the thread's again.
    EXPECT_EQ(platform_stack_segmentbounds(&low, &size), 0);
    EXPECT_EQ(static_cast<char *>(low), seen.low);
}

/* Recursion as deep as levels, each level holding 4 KiB of its own; a level that finds less than 64 KiB
   left of its stack goes on on a fresh 256 KiB segment. */
struct Deep {
    long levels;
    long reached = 0;
    long segments = 0;
};

__attribute__((noinline)) void level(Deep *d, long n)
{
    volatile char room[4096];
    room[0] = (char)n;
    room[sizeof room - 1] = room[0];
    if (n > d->reached)
        d->reached = n;
    if (n >= d->levels)
        return;
    void *low = nullptr;
    size_t size = 0;
    ASSERT_EQ(platform_thread_stackbounds(&low, &size), 0);
    char *here = static_cast<char *>(__builtin_frame_address(0));
    if (here - static_cast<char *>(low) < (64 << 10)) {
        d->segments++;
        struct hop {
            Deep *d;
            long n;
        } h{d, n + 1};
        ASSERT_EQ(platform_stack_call(256 << 10, [](void *q) { auto *hh = static_cast<hop *>(q); level(hh->d, hh->n); },
                                      &h),
                  0);
        return;
    }
    level(d, n + 1);
}

void *deep_thread(void *p)
{
    level(static_cast<Deep *>(p), 1);
    return nullptr;
}

} // namespace

TEST(PlatformStacks, ACallRunsOnASegmentOfItsOwnAndCallsNest)
{
    void *low = nullptr;
    size_t size = 0;
    EXPECT_EQ(platform_stack_segmentbounds(&low, &size), -1) << "the thread's own stack";
    std::vector<Seen> seen;
    ASSERT_EQ(platform_stack_call(64 << 10, look, &seen), 0);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(seen[i].size, (size_t)(64 << 10));
        EXPECT_TRUE(seen[i].frame > seen[i].low && seen[i].frame < seen[i].low + seen[i].size);
        EXPECT_TRUE(seen[i].bounds_agree);
        if (i) {
            EXPECT_NE(seen[i].low, seen[i - 1].low) << "each call on a segment of its own";
        }
    }
    EXPECT_EQ(platform_stack_segmentbounds(&low, &size), -1);
}

TEST(PlatformStacks, AnExceptionComesOutOnTheCallersStack)
{
    bool caught = false;
    try {
        platform_stack_call(64 << 10, [](void *) { throw std::runtime_error("from the segment"); }, nullptr);
    } catch (const std::runtime_error &e) {
        caught = std::string(e.what()) == "from the segment";
    }
    EXPECT_TRUE(caught);
    void *low = nullptr;
    size_t size = 0;
    EXPECT_EQ(platform_stack_segmentbounds(&low, &size), -1);
}

// 2,000 levels of 4 KiB each (8 MB of frames) on a thread of 512 KiB: only segments make room for them.
TEST(PlatformStacks, WorkDeeperThanTheSmallestStackGoesOnOnSegments)
{
    Deep d;
    d.levels = 2000;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 << 10), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, deep_thread, &d), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(d.reached, d.levels);
    EXPECT_GT(d.segments, 10);
}
