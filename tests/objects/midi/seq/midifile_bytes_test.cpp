// An event's bytes: sizes on either side of what an event holds in place, made a byte at a time or in one
// range, copied, moved and assigned, each keeping exactly the bytes given.
#include <gtest/gtest.h>

#include "objects/midi/seq/midifile_bytes.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t n, int seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(seed + i * 7);
    return b;
}

Bytes as_vector(const mf_bytes &m)
{
    return Bytes(m.begin(), m.end());
}

class EventBytes : public ::testing::TestWithParam<size_t> {};

TEST_P(EventBytes, KeepTheirBytesThroughGrowthCopiesAndMoves)
{
    const size_t n = GetParam();
    const Bytes want = pattern(n, 3);

    mf_bytes one_by_one;
    for (uint8_t b : want)
        one_by_one.push_back(b);
    mf_bytes ranged;
    ranged.append(want.data(), want.data() + want.size() / 3);   // in two ranges: the second may grow it
    ranged.append(want.data() + want.size() / 3, want.data() + want.size());
    EXPECT_EQ(as_vector(one_by_one), want);
    EXPECT_EQ(as_vector(ranged), want);
    EXPECT_EQ(one_by_one.size(), n);
    EXPECT_EQ(one_by_one.empty(), n == 0);
    EXPECT_TRUE(one_by_one == ranged);

    // A copy is its own: changing it leaves the original.
    mf_bytes copy(one_by_one);
    if (n > 0) {
        copy[n - 1] ^= 0xFF;
        EXPECT_FALSE(copy == one_by_one);
        EXPECT_EQ(as_vector(one_by_one), want);
    }
    // Moving takes the bytes and leaves the source empty and usable.
    mf_bytes moved(std::move(ranged));
    EXPECT_EQ(as_vector(moved), want);
    EXPECT_TRUE(ranged.empty());
    ranged.push_back(9);
    EXPECT_EQ(as_vector(ranged), Bytes{9});

    // Assigning over bytes of every other size, in place and in a block.
    for (size_t other : {(size_t)0, (size_t)3, (size_t)mf_bytes::k_inline, (size_t)40}) {
        const Bytes before = pattern(other, 11);
        mf_bytes target(before.data(), before.size());
        target = one_by_one;
        EXPECT_EQ(as_vector(target), want) << "copied over " << other;
        mf_bytes source(one_by_one);
        mf_bytes into(before.data(), before.size());
        into = std::move(source);
        EXPECT_EQ(as_vector(into), want) << "moved over " << other;
        EXPECT_TRUE(source.empty());
    }
    mf_bytes self(one_by_one);
    const mf_bytes &alias = self;
    self = alias;
    EXPECT_EQ(as_vector(self), want);

    one_by_one.clear();
    EXPECT_TRUE(one_by_one.empty());
    one_by_one.push_back(1);
    EXPECT_EQ(as_vector(one_by_one), Bytes{1});
}

// Up to 8 bytes are held in place (copied in one or two pieces of 4 or 8); 9 and more in a block, grown from
// 9 by doubling.
INSTANTIATE_TEST_SUITE_P(Sizes, EventBytes,
                         ::testing::Values((size_t)0, (size_t)1, (size_t)3, (size_t)4, (size_t)7, (size_t)8,
                                           (size_t)9, (size_t)15, (size_t)16, (size_t)17, (size_t)33,
                                           (size_t)1000));

TEST(EventBytesCompare, EqualOnlyWithTheSameBytesInTheSameOrder)
{
    struct Case {
        Bytes a, b;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{0x90, 60, 100}, {0x90, 60, 100}, true},
        {{0x90, 60, 100}, {0x90, 60}, false},
        {{0x90, 60, 100}, {0x90, 100, 60}, false},
        {pattern(17, 1), pattern(17, 1), true},
        {pattern(17, 1), pattern(16, 1), false},
        {pattern(40, 1), pattern(40, 2), false},
    };
    for (const Case &c : cases) {
        const mf_bytes a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a.size() << " and " << c.b.size() << " bytes";
        EXPECT_EQ(a != b, !c.equal);
    }
}

} // namespace
