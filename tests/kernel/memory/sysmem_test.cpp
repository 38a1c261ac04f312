// Memory blocks and handles: headers and their checks, resizing that never loses data, handle locking and the
// byte and text helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#if PLIX_HAVE_MIMALLOC
#include <mimalloc.h>
#else
#include <malloc.h>
#endif

#include "kernel/kernel_testing.h"
#include "kernel/memory/sysmem.h"
#include "kernel/memory/sysrecord.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Far beyond any heap: refused before the C library is asked.
constexpr t_ptr_size kHuge = (t_ptr_size)1 << 50;

std::string handle_bytes(t_handle h)
{
    return std::string(*h, sysmem_handlesize(h));
}

} // namespace

TEST(SysmemPtr, ZeroSizeAndNullAreQuiet)
{
    CaptureStderr();
    EXPECT_EQ(sysmem_newptr(0), nullptr);
    EXPECT_EQ(sysmem_newptrclear(0), nullptr);
    EXPECT_EQ(sysmem_ptrsize(nullptr), 0u);
    sysmem_freeptr(nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(SysmemPtr, ClearBlockIsZeroAndKeepsRequestedSize)
{
    t_ptr p = sysmem_newptrclear(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 1000u);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(p[i], 0) << i;
    sysmem_freeptr(p);
}

// Cleared blocks are zeroed by the allocator, which skips memory it knows is fresh: blocks that reuse freed
// memory full of other bytes must come back zero too, for small, page-sized and large blocks alike.
TEST(SysmemPtr, ClearBlockReusingFreedMemoryIsZero)
{
    for (t_ptr_size size : {(t_ptr_size)8, (t_ptr_size)24, (t_ptr_size)1000, (t_ptr_size)4096, (t_ptr_size)70000,
                            (t_ptr_size)3 << 20}) {
        constexpr int kBlocks = 16;
        t_ptr used[kBlocks];
        for (auto &p : used) {
            p = sysmem_newptr(size);
            ASSERT_NE(p, nullptr);
            std::memset(p, 0xA5, size);
        }
        for (auto &p : used)
            sysmem_freeptr(p);
        for (auto &p : used) {
            p = sysmem_newptrclear(size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(sysmem_ptrsize(p), size);
            for (t_ptr_size i = 0; i < size; i++)
                ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
        }
        for (auto &p : used)
            sysmem_freeptr(p);
    }
}

// Records have no header: they are zero even over reused memory, and a refused size is reported, not taken.
// Blocks larger than half of the allocator's segments are handled apart from all others (mapped on their own
// by default); kept and reused, their cleared blocks must still come back zero.
constexpr t_ptr_size kBeyondSegment = (t_ptr_size)24 << 20;

TEST(SysmemPtr, ClearBlockBeyondHalfASegmentReusingFreedMemoryIsZero)
{
    t_ptr used[2];
    for (auto &p : used) {
        p = sysmem_newptr(kBeyondSegment);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA5, kBeyondSegment);
    }
    for (auto &p : used)
        sysmem_freeptr(p);
    for (auto &p : used) {
        p = sysmem_newptrclear(kBeyondSegment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::find_if(p, p + kBeyondSegment, [](char c) { return c != 0; }), p + kBeyondSegment);
    }
    for (auto &p : used)
        sysmem_freeptr(p);
}

// A large text read again and again (a file reloaded, a document written out) must not pay a page fault per
// page each time: freed memory stays with the process for the next block, also when the next comes a while
// later and small blocks came and went meanwhile. Both kinds of large block: one inside the allocator's
// segments (8 MiB) and one beyond half a segment (24 MiB). Under the sanitizers' allocator every large block
// is a fresh mapping by design, so this holds for the normal builds' allocator only (the sanitized builds,
// which keep the C library's allocator, do not have the test).
#if PLIX_HAVE_MIMALLOC
TEST(SysmemHandle, LargeBlockFreedAndTakenAgainNeedsNoFreshPages)
{
    auto faults = [] {
        rusage u;
        getrusage(RUSAGE_SELF, &u);
        return long(u.ru_minflt + u.ru_majflt);
    };
    for (t_ptr_size size : {(t_ptr_size)8 << 20, kBeyondSegment}) {
        auto round = [size] {
            t_handle h = sysmem_newhandle(size);
            ASSERT_NE(h, nullptr);
            std::memset(*h, 0x5A, size);
            /* Other blocks freed a while before this one: the allocator's delayed clean-up is due by then. */
            sysmem_freeptr(sysmem_newptr(1 << 20));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            sysmem_freehandle(h);
        };
        round();
        long before = faults();
        for (int i = 0; i < 3; i++)
            round();
        long pages = long(size / 4096);
        EXPECT_LT(faults() - before, pages / 8) << "a block of " << pages << " pages mapped afresh each time";
    }
}
#endif

TEST(SysmemRecord, ZeroFilledOverReusedMemoryAndRefusalsReported)
{
    for (t_ptr_size size : {(t_ptr_size)8, (t_ptr_size)40, (t_ptr_size)136, (t_ptr_size)5000}) {
        t_ptr r = sysmem_newrecord(size);
        ASSERT_NE(r, nullptr);
        std::memset(r, 0x5A, size);
        sysmem_freerecord(r);
        for (int k = 0; k < 8; k++) {
            t_ptr again = sysmem_newrecord(size);
            ASSERT_NE(again, nullptr);
            for (t_ptr_size i = 0; i < size; i++)
                ASSERT_EQ(again[i], 0) << "size " << size << " byte " << i;
            std::memset(again, 0x5A, size);
            sysmem_freerecord(again);
        }
    }
    CaptureStderr();
    EXPECT_EQ(sysmem_newrecord(0), nullptr);
    sysmem_freerecord(nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
    CaptureStderr();
    EXPECT_EQ(sysmem_newrecord(kHuge), nullptr);
    EXPECT_NE(GetCapturedStderr().find("sysmem_newrecord: unable to allocate record of size 1125899906842624!"),
              std::string::npos);
}

TEST(SysmemPtr, AllocationFailurePostsAndGivesNull)
{
    CaptureStderr();
    EXPECT_EQ(sysmem_newptr(kHuge), nullptr);
    EXPECT_NE(GetCapturedStderr().find("sysmem_newptr: unable to allocate block of size 1125899906842624!"),
              std::string::npos);
}

TEST(SysmemPtr, SmallMarkerIsReleasedLikeLarge)
{
    auto *words = static_cast<uint64_t *>(std::malloc(3 * sizeof(uint64_t)));
    words[0] = 8;
    words[1] = SYSMEM_MARKER_SMALL;
    CaptureStderr();
    sysmem_freeptr(words + 2); // the heap takes the header back; a leak or bad free shows under the sanitizers
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(SysmemPtr, ForeignMarkerIsRefusedWithALine)
{
    uint64_t fake[3] = {8, PLIX_FOURCC('J', 'U', 'N', 'K'), 0};
    CaptureStderr();
    sysmem_freeptr(fake + 2);
    std::string out = GetCapturedStderr();
    EXPECT_NE(out.find("sysmem_freeptr: trying to free bad ptr 0x"), std::string::npos) << out;
    EXPECT_EQ(fake[1], PLIX_FOURCC('J', 'U', 'N', 'K')); // nothing touched
}

TEST(SysmemPtrFreedMemory, SecondReleaseIsReportedNotPerformed)
{
    t_ptr p = sysmem_newptr(64);
    sysmem_freeptr(p);
    CaptureStderr();
    sysmem_freeptr(p);
    EXPECT_NE(GetCapturedStderr().find("sysmem_freeptr: trying to free bad ptr"), std::string::npos);
}

TEST(SysmemPtr, ResizeKeepsLeadingBytesAndMoves)
{
    t_ptr p = sysmem_newptr(8);
    std::memcpy(p, "abcdefgh", 8);
    t_ptr grown = sysmem_resizeptr(p, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(sysmem_ptrsize(grown), 16u);
    EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
    t_ptr same = sysmem_resizeptr(grown, 16);
    EXPECT_NE(same, grown); // a resize always hands out a fresh block
    t_ptr shrunk = sysmem_resizeptr(same, 3);
    EXPECT_EQ(std::memcmp(shrunk, "abc", 3), 0);
    EXPECT_EQ(sysmem_resizeptr(shrunk, 0), nullptr); // releases
}

TEST(SysmemPtr, ResizeOfNullAllocates)
{
    t_ptr p = sysmem_resizeptr(nullptr, 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 24u);
    sysmem_freeptr(p);
}

TEST(SysmemPtr, FailedResizeKeepsTheOldBlockAndItsData)
{
    t_ptr p = sysmem_newptr(5);
    std::memcpy(p, "keep", 5);
    CaptureStderr();
    EXPECT_EQ(sysmem_resizeptr(p, kHuge), nullptr);
    EXPECT_EQ(sysmem_resizeptrclear(p, kHuge), nullptr);
    GetCapturedStderr();
    // Still a valid block of the caller's: size, data and marker intact, and it releases cleanly.
    EXPECT_EQ(sysmem_ptrsize(p), 5u);
    EXPECT_STREQ(p, "keep");
    CaptureStderr();
    sysmem_freeptr(p);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(SysmemPtr, ResizeClearZeroesOnlyTheGrownPart)
{
    t_ptr p = sysmem_newptr(10);
    std::memset(p, 0x5A, 10);
    p = sysmem_resizeptrclear(p, 20);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(p[i], 0x5A) << i;
    for (int i = 10; i < 20; i++)
        EXPECT_EQ(p[i], 0) << i;
    p = sysmem_resizeptrclear(p, 4);
    EXPECT_EQ(sysmem_ptrsize(p), 4u);
    EXPECT_EQ(p[3], 0x5A);
    sysmem_freeptr(p);
}

TEST(SysmemPtr, CopyHandlesOverlapBothWays)
{
    struct Case {
        int src, dst, n;
        const char *want;
    } cases[] = {
        {0, 2, 6, "abab cde"}, // forward overlap
        {2, 0, 6, " cdef"},     // backward overlap
        {0, 0, 0, "ab cdef"},   // nothing
    };
    for (const Case &c : cases) {
        char buf[16] = "ab cdef";
        sysmem_copyptr(buf + c.src, buf + c.dst, c.n);
        EXPECT_STREQ(buf, c.want) << c.src << "->" << c.dst;
    }
}

TEST(SysmemHandle, NewHandleHasItsSizeAndClearIsZero)
{
    t_handle h = sysmem_newhandleclear(100);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 100u);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ((*h)[i], 0);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0); // left unlocked
    sysmem_freehandle(h);

    t_handle empty = sysmem_newhandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(*empty, nullptr);
    EXPECT_EQ(sysmem_handlesize(empty), 0u);
    disposhandle(empty);
}

TEST(SysmemHandle, RefusedHandleIsNullAndReported)
{
    CaptureStderr();
    EXPECT_EQ(sysmem_newhandle(kHuge), nullptr);
    EXPECT_NE(GetCapturedStderr().find(
                  "sysmem_newhandle: allocsize 0 is not equal to requested size 1125899906842624"),
              std::string::npos);
    EXPECT_EQ(newhandle(-1), nullptr);
}

// An empty handle sized up front (a file read into it) holds about its size; a handle that grows by appends
// gets room for more, so a run of appends moves its data only now and then.
TEST(SysmemHandle, SizingAnEmptyHandleTakesItsSizeAndAppendsLeaveRoom)
{
    auto usable = [](t_handle h) {
#if PLIX_HAVE_MIMALLOC
        return mi_usable_size(*h);
#else
        return malloc_usable_size(*h);
#endif
    };
    constexpr t_ptr_size kText = (t_ptr_size)10 << 20;
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(sysmem_resizehandle(h, kText), 0);
    EXPECT_LT(usable(h), kText + kText / 8);

    char chunk[1000];
    std::memset(chunk, 'x', sizeof chunk);
    int moves = 0;
    for (int i = 0; i < 1000; i++) {
        char *before = *h;
        ASSERT_EQ(sysmem_ptrandhand(chunk, h, sizeof chunk), 0);
        moves += *h != before;
    }
    EXPECT_EQ(sysmem_handlesize(h), kText + 1000 * sizeof chunk);
    EXPECT_LE(moves, 2);
    sysmem_freehandle(h);
}

TEST(SysmemHandle, LockReturnsThePreviousLockBit)
{
    t_handle h = sysmem_newhandle(4);
    EXPECT_EQ(sysmem_lockhandle(h, 1), 0);
    EXPECT_EQ(sysmem_lockhandle(h, 1), SYSMEM_HANDLE_LOCKED);
    EXPECT_EQ(sysmem_lockhandle(h, 0), SYSMEM_HANDLE_LOCKED);
    sysmem_hlock(h);
    EXPECT_EQ(sysmem_lockhandle(h, 0), SYSMEM_HANDLE_LOCKED);
    sysmem_hunlock(h);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_freehandle(h);
}

TEST(SysmemHandle, UnlockedResizeKeepsData)
{
    t_handle h = handle_of("hello");
    EXPECT_EQ(sysmem_resizehandle(h, 100000), 0);
    EXPECT_EQ(sysmem_handlesize(h), 100000u);
    EXPECT_EQ(std::memcmp(*h, "hello", 5), 0);
    EXPECT_EQ(growhandle(h, 2), 0);
    EXPECT_EQ(handle_bytes(h), "he");
    sysmem_freehandle(h);
}

TEST(SysmemHandle, LockedHandleShrinksInPlaceAndStillGrows)
{
    t_handle h = handle_of("locked data");
    sysmem_hlock(h);
    char *data = *h;
    EXPECT_EQ(sysmem_resizehandle(h, 6), 0);
    EXPECT_EQ(*h, data); // a locked block gives no room back
    EXPECT_EQ(sysmem_resizehandle(h, 11), 0);
    EXPECT_EQ(*h, data); // and grows back into it
    EXPECT_EQ(sysmem_resizehandle(h, 1 << 20), 0);
    EXPECT_EQ(std::memcmp(*h, "locked data", 11), 0);
    EXPECT_EQ(sysmem_lockhandle(h, 0), SYSMEM_HANDLE_LOCKED); // still locked
    sysmem_freehandle(h);
}

TEST(SysmemHandle, FailedResizeKeepsDataAndIsReported)
{
    t_handle h = handle_of("data");
    CaptureStderr();
    long err = sysmem_resizehandle(h, kHuge);
    std::string out = GetCapturedStderr();
    EXPECT_EQ(err, SYSMEM_ERR_MEMFULL);
    EXPECT_NE(out.find("sysmem_resizehandle: allocsize 4 is not equal to requested size 1125899906842624"),
              std::string::npos)
        << out;
    EXPECT_EQ(handle_bytes(h), "data");
    sysmem_freehandle(h);
}

TEST(SysmemHandle, GrowhandleReportsMinusOneNotTheCode)
{
    t_handle h = handle_of("x");
    CaptureStderr();
    EXPECT_EQ(growhandle(h, (long)kHuge), -1);
    EXPECT_EQ(growhandle(h, -5), -1);
    GetCapturedStderr();
    EXPECT_EQ(handle_bytes(h), "x");
    sysmem_freehandle(h);
}

TEST(SysmemHandle, AppendAndPrepend)
{
    t_handle h = handle_of("middle");
    char head[] = "<<", tail[] = ">>";
    sysmem_hlock(h);
    EXPECT_EQ(sysmem_ptrandhand(tail, h, 2), 0);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0); // left unlocked whatever it was
    EXPECT_EQ(sysmem_ptrbeforehand(head, h, 2), 0);
    EXPECT_EQ(handle_bytes(h), "<<middle>>");
    // Bytes taken from the handle itself survive the resize that may move them.
    EXPECT_EQ(sysmem_ptrandhand(*h + 2, h, 6), 0);
    EXPECT_EQ(handle_bytes(h), "<<middle>>middle");
    EXPECT_EQ(sysmem_ptrbeforehand(*h + 10, h, 6), 0);
    EXPECT_EQ(handle_bytes(h), "middle<<middle>>middle");
    sysmem_freehandle(h);
}

TEST(SysmemHandle, ByteHelpersRefuseNullOrZeroAndTouchNothing)
{
    t_handle h = handle_of("ab");
    char src[] = "z";
    EXPECT_EQ(sysmem_ptrandhand(nullptr, h, 1), -1);
    EXPECT_EQ(sysmem_ptrandhand(src, nullptr, 1), -1);
    EXPECT_EQ(sysmem_ptrandhand(src, h, 0), -1);
    EXPECT_EQ(sysmem_ptrbeforehand(nullptr, h, 1), -1);
    EXPECT_EQ(sysmem_ptrbeforehand(src, nullptr, 1), -1);
    EXPECT_EQ(sysmem_ptrbeforehand(src, h, 0), -1);
    EXPECT_EQ(sysmem_appendtextptrtohand(nullptr, h), -1);
    EXPECT_EQ(sysmem_appendtextptrtohand("x", nullptr), -1);
    EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
    EXPECT_EQ(handle_bytes(h), "ab");
    sysmem_freehandle(h);
}

TEST(SysmemHandle, TextAppendKeepsExactlyOneTerminator)
{
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysmem_appendtextptrtohand("abc", h), 0);
    EXPECT_EQ(handle_bytes(h), std::string("abc\0", 4));
    EXPECT_EQ(sysmem_appendtextptrtohand("de", h), 0);
    EXPECT_EQ(handle_bytes(h), std::string("abcde\0", 6));
    EXPECT_EQ(sysmem_appendtextptrtohand("", h), 0);
    EXPECT_EQ(handle_bytes(h), std::string("abcde\0", 6));
    sysmem_freehandle(h);

    t_handle open = handle_of("xy"); // not terminated: gains L + 1 bytes
    EXPECT_EQ(sysmem_appendtextptrtohand("z", open), 0);
    EXPECT_EQ(handle_bytes(open), std::string("xyz\0", 4));
    EXPECT_EQ(sysmem_appendtextptrtohand(*open, open), 0); // its own text
    EXPECT_EQ(handle_bytes(open), std::string("xyzxyz\0", 7));
    sysmem_freehandle(open);
}

TEST(SysmemHandle, NullTerminateGrowsOnlyWhenNeeded)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", std::string("\0", 1)},
        {"ab", std::string("ab\0", 3)},
        {std::string("ab\0", 3), std::string("ab\0", 3)},
    };
    for (const Case &c : cases) {
        t_handle h = handle_of(c.in);
        EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
        EXPECT_EQ(handle_bytes(h), c.out) << c.in.size();
        sysmem_freehandle(h);
    }
}

TEST(SysmemHandle, ForeignHandleIsRefused)
{
    char *master = nullptr;
    char *fake[4] = {master, nullptr, nullptr, nullptr};
    CaptureStderr();
    sysmem_freehandle(fake);
    EXPECT_NE(GetCapturedStderr().find("sysmem_freehandle: trying to free bad handle"), std::string::npos);
    EXPECT_EQ(sysmem_handlesize(fake), 0u);
    EXPECT_EQ(sysmem_handlesize(nullptr), 0u);
    sysmem_freehandle(nullptr);
}
