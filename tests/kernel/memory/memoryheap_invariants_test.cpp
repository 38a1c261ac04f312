// Invariant checks of the small-block heaps: handing out, giving back and preparing arenas pass the heap's
// check after every change (and, where the automatic checks are compiled in, run it), and a bump pointer off
// its arena or a misaligned free list is caught.
#include <gtest/gtest.h>

#include "kernel/invariants.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/invariants_helper.h"

#include <vector>

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

TEST(Invariants, HeapChangesKeepBlocksOnGranules)
{
    // Classes up to 128 bytes in 16-byte steps; 2,048-byte arenas, so a run of blocks moves to the next arena.
    t_memoryheap *h = memoryheap_new(2048, 16, 8, 4);
    ASSERT_NE(h, nullptr);
    std::vector<void *> blocks;
    auto take = [&](t_ptr_size size) { blocks.push_back(memoryheap_getbytes(h, size)); };
    run_steps(PLIX_CHECK_MEMORYHEAP,
              {
                  {"small block", [&] { take(1); }},
                  {"rounded block", [&] { take(40); }},
                  {"give back", [&] { memoryheap_freebytes(h, blocks.back(), 40); }},
                  {"the same class again", [&] { take(33); }},
                  {"into the next arena", [&] {
                       for (int i = 0; i < 40; i++)
                           blocks.push_back(memoryheap_getbytes(h, 100));
                   }},
                  {"prepare an arena", [&] { memoryheap_poll(h); }},
              },
              [&] { memoryheap_check(h); });
    for (void *b : blocks)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
}

TEST(InvariantsDeathTest, HeapBumpPointerOffItsArenaOrMisalignedFreeBlock)
{
    rerun_for_death_tests();
    t_memoryheap *h = memoryheap_new(2048, 16, 8, 4);
    ASSERT_NE(h, nullptr);
    char *next = h->next;
    h->next = h->end + 16;
    EXPECT_DEATH(memoryheap_check(h), "inside the arena");
    h->next = next + 8;
    EXPECT_DEATH(memoryheap_check(h), "granule boundaries");
    h->next = next;
    void *b = memoryheap_getbytes(h, 16);
    memoryheap_freebytes(h, b, 16);
    h->freelists[1] = static_cast<char *>(b) + 4;
    EXPECT_DEATH(memoryheap_check(h), "granule-aligned");
    h->freelists[1] = b;
    memoryheap_check(h);
}
