// Small-block heaps: size classes, reuse of freed blocks, arena switching and the counters.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/memory/memoryheap.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

TEST(MemoryHeap, RoundsToGranularityAndCountsBothWays)
{
    // The last argument is the shift that matches the granularity, 1 << 4 = 16, and 64 classes of
    // 16 bytes reach 1024.
    t_memoryheap *h = memoryheap_new(4096, 16, 64, 4);
    ASSERT_NE(h, nullptr);
    // A size of 0 still takes one granule, 17 goes up to 32, and 1023 rounds to the 1024 limit.
    struct Case {
        t_ptr_size size, rounded;
    } const cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {1023, 1024}};
    for (const Case &c : cases) {
        // Both counters start again for each case, so they show the rounded size of this one block
        // and not a running sum.
        h->handedout = h->givenback = 0;
        void *p = memoryheap_getbytes(h, c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(h->handedout, c.rounded) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        memoryheap_freebytes(h, p, c.size);
        EXPECT_EQ(h->givenback, c.rounded) << c.size;
    }
}

TEST(MemoryHeap, FreedBlockIsReusedLastInFirstOutForItsSizeOnly)
{
    // With 8-byte granules, 24 is an exact class, 17 rounds up to it and 40 falls into another.
    // After the two frees below, b lies on top of a in the class of 24.
    t_memoryheap *h = memoryheap_new(4096, 8, 128, 3);
    ASSERT_NE(h, nullptr);
    void *a = memoryheap_getbytes(h, 24);
    void *b = memoryheap_getbytes(h, 24);
    memoryheap_freebytes(h, a, 24);
    memoryheap_freebytes(h, b, 24);
    EXPECT_NE(memoryheap_getbytes(h, 40), b); // another size class
    EXPECT_EQ(memoryheap_getbytes(h, 17), b); // same rounded size, newest first
    EXPECT_EQ(memoryheap_getbytes(h, 24), a);
}

TEST(MemoryHeap, BlocksStayDistinctAcrossArenaSwitches)
{
    t_memoryheap *h = memoryheap_new(2048, 16, 64, 4);
    ASSERT_NE(h, nullptr);
    std::set<char *> seen;
    std::vector<char *> blocks;
    // 96 bytes are six granules, so a 2048-byte arena holds at most 21 blocks and the loop has to
    // change arenas again and again.
    for (int i = 0; i < 1000; i++) { // ~50 arenas' worth
        auto *p = static_cast<char *>(memoryheap_getbytes(h, 96));
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0xff, 96); // each block is writable over its whole size
        EXPECT_TRUE(seen.insert(p).second);
        blocks.push_back(p);
    }
    // The contents are read back only once every block is filled: a later block lying over an
    // earlier one would have changed its pattern. The pattern repeats after 256 blocks, so the set
    // of addresses above also rules out exact duplicates.
    for (size_t i = 0; i < blocks.size(); i++)
        for (int k = 0; k < 96; k++)
            ASSERT_EQ(static_cast<unsigned char>(blocks[i][k]), i & 0xff) << "blocks overlap";
}

TEST(MemoryHeap, LargeSizesArePlainMemoryBlocks)
{
    // 512 classes of 16 bytes reach 8192, and a request of exactly that size is already served as
    // a plain block with a sysmem header.
    t_memoryheap *h = memoryheap_new(32768, 16, 512, 4);
    ASSERT_NE(h, nullptr);
    void *p = memoryheap_getbytes(h, 8192);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(static_cast<t_ptr>(p)), 8192u);
    memoryheap_freebytes(h, p, 8192);
}

TEST(MemoryHeap, RejectsInconsistentShapes)
{
    EXPECT_EQ(memoryheap_new(4096, 12, 64, 3), nullptr);  // granularity not a power of two
    // A shift of 3 means 8-byte granules, which contradicts the 16 given.
    EXPECT_EQ(memoryheap_new(4096, 16, 64, 3), nullptr);  // shift does not match
    EXPECT_EQ(memoryheap_new(4096, 16, 0, 4), nullptr);
    EXPECT_EQ(memoryheap_getbytes(nullptr, 16), nullptr);
}

TEST(Getbytes16, OneAndSixteenShareTheFirstClassAndComeBackThroughFreebytes16)
{
    // This heap is shared by the whole process, so the test relies on last in, first out order
    // alone: p is the newest free block of its class when 16 bytes are asked for.
    char *p = getbytes16(1);
    ASSERT_NE(p, nullptr);
    freebytes16(p, 1);
    char *q = getbytes16(16);
    EXPECT_EQ(q, p); // the freed block is handed out again: freebytes16 pairs with getbytes16
    freebytes16(q, 16);
}

TEST(Getbytes16, SizeOf8192IsAPlainBlock)
{
    char *p = getbytes16(8192);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 8192u);
    freebytes16(p, 8192);
}

TEST(Getbytes, ZeroIsNullAndBlocksArePlain)
{
    // Unlike the heap calls, which round 0 up to a granule, this one gives null for 0 and keeps 24
    // as it is.
    EXPECT_EQ(getbytes(0), nullptr);
    char *p = getbytes(24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 24u);
    freebytes(p);
}

TEST(UtilsReport, PostsZerosAfterReset)
{
    // Traffic before the reset makes the counters non-zero, so the zeros below come from the reset
    // and not from an unused heap.
    freebytes16(getbytes16(40), 40);
    utils_resetcount();
    std::string out;
    {
        PostCapture cap;
        utils_report();
        out = cap.text();
    }
    EXPECT_NE(out.find("s_util_heap_plix_mem: gb 0, fb 0"), std::string::npos) << out;
    EXPECT_NE(out.find("s_util_heap_plix_16mem: gb 0, fb 0"), std::string::npos) << out;
    // 40 bytes count as three granules, 48, in both directions.
    freebytes16(getbytes16(40), 40);
    {
        PostCapture cap;
        utils_report();
        out = cap.text();
    }
    EXPECT_NE(out.find("s_util_heap_plix_16mem: gb 48, fb 48"), std::string::npos) << out;
}

} // namespace
