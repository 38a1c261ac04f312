// Invariant checks of the lock-free queue: pushes, pops and resizing pass its check after every change (and,
// where the automatic checks are compiled in, run it), and counts further apart than a full queue are caught.
#include <gtest/gtest.h>

#include "kernel/invariants.h"
#include "kernel/threads/lockfreequeue.h"
#include "kernel/invariants_helper.h"

#include <cstdint>

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

TEST(Invariants, LockFreeQueueChangesKeepTheCountsInRange)
{
    t_lockfreequeue *q = lockfreequeue_new(4, 8);
    int64_t v = 0;
    auto push = [&] { EXPECT_EQ(lockfreequeue_push(q, &++v), LOCKFREEQUEUE_OK); };
    auto pop = [&] {
        int64_t out = 0;
        EXPECT_EQ(lockfreequeue_pop(q, &out), LOCKFREEQUEUE_OK);
    };
    run_steps(PLIX_CHECK_LOCKFREEQUEUE,
              {
                  {"push", push},
                  {"push", push},
                  {"pop", pop},
                  {"push", push},
                  {"push", push},
                  {"push to full", push},
                  {"pop", pop},
                  {"pop", pop},
                  {"pop", pop},
                  {"pop to empty", pop},
                  {"resize while empty", [&] { EXPECT_EQ(lockfreequeue_resize(q, 16, 4), PLIX_ERR_NONE); }},
                  {"push after resizing", push},
              },
              [&] { lockfreequeue_check(q); });
    lockfreequeue_free(q);
}

TEST(InvariantsDeathTest, LockFreeQueueCountsTooFarApart)
{
    rerun_for_death_tests();
    t_lockfreequeue *q = lockfreequeue_new(4, 8);
    q->l_writecount = 2 * 5; // five waiting in a queue of four
    EXPECT_DEATH(lockfreequeue_check(q), "never more waiting than the capacity");
    q->l_writecount = 0;
    q->l_readcount = 2; // one more taken than ever pushed
    EXPECT_DEATH(lockfreequeue_check(q), "never more waiting than the capacity");
    q->l_readcount = 0;
    q->l_capacity = 3;
    EXPECT_DEATH(lockfreequeue_check(q), "power of two");
    q->l_capacity = 4;
    lockfreequeue_free(q);
}
