// Random numbers: the minimal standard sequence, the shuffle, and independence of caller-held state.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "kernel/objects/random.h"

namespace {

// Reference sequence computed directly from the recurrence, to compare with the table-based
// generator. The product is taken in 64 bits, since a state near 2147483646 times 16807 does not
// fit in 32. One step from 1 gives 16807.
int32_t minstd(int32_t s, int steps)
{
    for (int i = 0; i < steps; i++)
        s = (int32_t)(((int64_t)s * 16807) % 2147483647);
    return s;
}

} // namespace

TEST(Random, InitialisationRunsFortySteps)
{
    int32_t seed = 1, table[RAND_TABLE_SIZE] = {}, last = 0;
    long first = ran1s(&seed, table, &last);
    // Forty steps set up the table and one more produces the state for this first draw.
    EXPECT_EQ(seed, minstd(1, 41));
    // Slot 0 holds the 40th state and chooses the first slot read.
    int32_t slot0 = minstd(1, 40);
    // Dividing by 2^26 maps a value below 2^31 to a slot from 0 to 31. The table is filled
    // downwards with slot 0 last, so slot j holds state 40 - j.
    int j = slot0 / (1 << 26);
    EXPECT_EQ(first, minstd(1, 40 - j));
    EXPECT_EQ(last, first);
}

TEST(Random, ShuffleSlotFollowsThePreviousOutput)
{
    int32_t seed = 12345, table[RAND_TABLE_SIZE] = {}, last = 0;
    long prev = ran1s(&seed, table, &last);
    for (int i = 0; i < 200; i++) {
        int32_t copy[RAND_TABLE_SIZE];
        // Copied before the call because the drawn slot is refilled at once: the old content is
        // the output and the new seed takes its place.
        std::copy(table, table + RAND_TABLE_SIZE, copy);
        int j = (int)(prev / (1 << 26));
        long v = ran1s(&seed, table, &last);
        EXPECT_EQ(v, copy[j]);
        EXPECT_EQ(table[j], seed);
        prev = v;
    }
}

TEST(Random, ValuesStayInRangeAndVary)
{
    int32_t seed = 7, table[RAND_TABLE_SIZE] = {}, last = 0;
    std::set<long> seen;
    long repeats_of_previous = 0, prev = 0;
    for (int i = 0; i < 10000; i++) {
        long v = ran1s(&seed, table, &last);
        ASSERT_GE(v, 1);
        // The modulus less one; a state of 0 would stay 0 for good, so it must not occur.
        ASSERT_LE(v, 2147483646);
        seen.insert(v);
        repeats_of_previous += (v == prev);
        prev = v;
    }
    EXPECT_GT(seen.size(), 9990u);
    EXPECT_EQ(repeats_of_previous, 0);
}

TEST(Random, CallerStateIsIndependentOfTheKernelGenerator)
{
    int32_t s1 = 99, t1[RAND_TABLE_SIZE] = {}, y1 = 0;
    int32_t s2 = 99, t2[RAND_TABLE_SIZE] = {}, y2 = 0;
    for (int i = 0; i < 100; i++) {
        long a = ran1s(&s1, t1, &y1);
        // Advances the kernel's generator between the two draws; if it shared state with the
        // callers, the sequences would drift apart.
        rerand();
        EXPECT_EQ(a, ran1s(&s2, t2, &y2));
    }
}

TEST(Random, NegativeSeedActsAsItsMagnitude)
{
    int32_t a = -5, ta[RAND_TABLE_SIZE] = {}, ya = 0;
    int32_t b = 5, tb[RAND_TABLE_SIZE] = {}, yb = 0;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(ran1s(&a, ta, &ya), ran1s(&b, tb, &yb));
}

TEST(Random, KernelSeedReinitialisesWhenNegative)
{
    rand_setseed(-5);
    long k1 = rerand();
    long k2 = rerand();
    int32_t b = 5, tb[RAND_TABLE_SIZE] = {}, yb = 0;
    // Setting -5 must give the same sequence as a new caller-held state seeded with 5.
    EXPECT_EQ(k1, ran1s(&b, tb, &yb));
    EXPECT_EQ(k2, ran1s(&b, tb, &yb));
    rand_setseed(0); // the tick count: any positive sequence
    long v = rerand();
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 2147483646);
}
