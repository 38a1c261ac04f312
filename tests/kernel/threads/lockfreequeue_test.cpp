// Lock-free queue: sizing, full and empty answers, order across index and count wraps, and a real
// producer/consumer pair handing over a sequence without loss or reordering.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "kernel/threads/lockfreequeue.h"

namespace {

struct QueueDeleter {
    void operator()(t_lockfreequeue *q) const { lockfreequeue_free(q); }
};
using QueuePtr = std::unique_ptr<t_lockfreequeue, QueueDeleter>;

} // namespace

TEST(LockFreeQueue, SizesAreRoundedAndDefaulted)
{
    struct Case {
        int64_t capacity, elementsize, wantcapacity, wantsize;
    } cases[] = {
        {0, 0, 32, 8}, {1, -3, 32, 8}, {20, 3, 32, 4}, {2, 1, 2, 1}, {64, 16, 64, 16}, {65, 17, 128, 32},
    };
    for (const Case &c : cases) {
        QueuePtr q(lockfreequeue_new(c.capacity, c.elementsize));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->l_capacity, c.wantcapacity) << c.capacity;
        EXPECT_EQ(q->l_doublecapacity, 2 * c.wantcapacity);
        EXPECT_EQ(q->l_elementsize, c.wantsize) << c.elementsize;
    }
}

TEST(LockFreeQueue, ResizeToPresentSizeIsRefused)
{
    QueuePtr q(lockfreequeue_new(20, 3));
    EXPECT_EQ(lockfreequeue_resize(q.get(), 32, 4), -1);
    EXPECT_EQ(lockfreequeue_resize(q.get(), 17, 3), -1); // rounds to the same
    EXPECT_EQ(lockfreequeue_resize(q.get(), 64, 4), 0);
    EXPECT_EQ(q->l_capacity, 64);
    EXPECT_EQ(lockfreequeue_resize(q.get(), int64_t(1) << 40, 4), -1); // counts could not tell full from empty
    EXPECT_EQ(q->l_capacity, 64);
}

TEST(LockFreeQueue, FullAndEmptyAnswers)
{
    QueuePtr q(lockfreequeue_new(32, 8));
    int64_t v = 0;
    EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
    for (int64_t i = 0; i < 32; i++)
        ASSERT_EQ(lockfreequeue_push(q.get(), &i), 0);
    int64_t extra = 99;
    EXPECT_EQ(lockfreequeue_push(q.get(), &extra), 1);
    ASSERT_EQ(lockfreequeue_pop(q.get(), &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(lockfreequeue_push(q.get(), &extra), 0);
    for (int64_t i = 1; i < 32; i++) {
        ASSERT_EQ(lockfreequeue_pop(q.get(), &v), 0);
        EXPECT_EQ(v, i);
    }
    ASSERT_EQ(lockfreequeue_pop(q.get(), &v), 0);
    EXPECT_EQ(v, 99);
    EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
}

// An odd count is the other side in the middle of its copy: the deciding slot must not be touched.
TEST(LockFreeQueue, BusyWhileTheOtherSideCopies)
{
    QueuePtr q(lockfreequeue_new(2, 4));
    int32_t v = 7;
    q->l_writecount = 1; // a push of the only element is under way
    EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 2);

    q->l_writecount = 4; // full: two elements
    q->l_readcount = 1;  // and a pop of the oldest is under way
    EXPECT_EQ(lockfreequeue_push(q.get(), &v), 2);
    q->l_readcount = 0;
    EXPECT_EQ(lockfreequeue_push(q.get(), &v), 1);
}

TEST(LockFreeQueue, OrderHoldsAcrossSlotAndCountWraps)
{
    QueuePtr q(lockfreequeue_new(4, 4));
    // Start a few elements before the 32-bit counts wrap, so the run crosses both wraps.
    q->l_writecount = q->l_readcount = 0xFFFFFFF0u;
    uint32_t next_in = 0, next_out = 0;
    for (int round = 0; round < 40; round++) {
        int pushes = 1 + round % 4;
        for (int i = 0; i < pushes; i++) {
            long r = lockfreequeue_push(q.get(), &next_in);
            if (r == 1)
                break;
            ASSERT_EQ(r, 0);
            next_in++;
        }
        int pops = 1 + (round * 7) % 3;
        for (int i = 0; i < pops; i++) {
            uint32_t v = 0;
            long r = lockfreequeue_pop(q.get(), &v);
            if (r == 1)
                break;
            ASSERT_EQ(r, 0);
            ASSERT_EQ(v, next_out++);
        }
    }
    EXPECT_LT(q->l_writecount, 0x100u); // the counts did wrap
    EXPECT_GT(next_out, 20u);
}

TEST(LockFreeQueue, ProducerAndConsumerThreadsHandOverEverything)
{
    QueuePtr q(lockfreequeue_new(16, 8));
    constexpr uint64_t kCount = 200000;
    std::thread producer([&] {
        for (uint64_t i = 1; i <= kCount;) {
            if (lockfreequeue_push(q.get(), &i) == 0)
                i++;
            else
                std::this_thread::yield();
        }
    });
    uint64_t expect = 1, v = 0;
    while (expect <= kCount) {
        if (lockfreequeue_pop(q.get(), &v) == 0) {
            ASSERT_EQ(v, expect);
            expect++;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(lockfreequeue_pop(q.get(), &v), 1);
}
