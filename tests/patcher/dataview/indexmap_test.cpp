// The index map: growth of the array and of the hash, dense positions after every kind of removal, look-ups
// that agree with positions, entries handed out again after removals, refusals, and the stable sort with the
// kernel list's comparison convention.
#include "patcher/dataview/indexmap.h"
#include "patcher/dataview/dataview_helper.h"

#include "kernel/objects/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Frees the map on every way out of a test, including the early return of a failed ASSERT. Copying
// is ruled out because two copies would free the same map.
struct ImTestMap {
    t_indexmap *m = indexmap_new();
    ImTestMap() { EXPECT_NE(m, nullptr); }
    ~ImTestMap() { object_free(m); }
    ImTestMap(const ImTestMap &) = delete;
    ImTestMap &operator=(const ImTestMap &) = delete;
};

std::vector<t_ptr_int> imorder(t_indexmap *m)
{
    std::vector<t_ptr_int> v;
    for (t_atom_long p = 0; p < indexmap_getsize(m); p++)
        v.push_back(dvi(indexmap_datafromindex(m, p)));
    return v;
}

/* Every row's look-up answers its position. */
void im_expect_consistent(t_indexmap *m)
{
    indexmap_check(m); // aborts on a broken invariant
    for (t_atom_long p = 0; p < indexmap_getsize(m); p++) {
        // Starts at -1, which is no position, so a look-up that reports success without writing
        // one fails the comparison.
        t_atom_long at = -1;
        ASSERT_EQ(indexmap_indexfromdata(m, indexmap_datafromindex(m, p), &at), 0);
        EXPECT_EQ(at, p);
    }
}

// Appends both ends of the range; from 1 to 0 appends nothing, which serves the empty case. Ids
// start at 1 because a null id is refused.
void imfill(t_indexmap *m, t_ptr_int from, t_ptr_int to)
{
    for (t_ptr_int i = from; i <= to; i++)
        ASSERT_EQ(indexmap_append(m, dvr(i)), 0);
}

} // namespace

TEST(IndexMap, GrowsByAHundredOrHalfItsCapacityAndKeepsPositions)
{
    // Each step adds 100 or half the capacity, whichever is larger: 100, 200, 300, then 450 and
    // 675. Continuing with halves rounded down gives 1012, 1518, 2277, 3415, 5122, 7683 and 11524,
    // the first to hold 10,000. A new map already has room for 100.
    const struct {
        t_ptr_int rows;
        t_atom_long capacity;
    } cases[] = {{0, 100}, {100, 100}, {101, 200}, {200, 200}, {201, 300}, {301, 450}, {451, 675}, {10000, 11524}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        ImTestMap m;
        imfill(m.m, 1, c.rows);
        EXPECT_EQ(indexmap_getcapacity(m.m), c.capacity);
        EXPECT_EQ(indexmap_getsize(m.m), (t_atom_long)c.rows);
        std::vector<t_ptr_int> want((size_t)c.rows);
        std::iota(want.begin(), want.end(), 1);
        EXPECT_EQ(imorder(m.m), want);
        im_expect_consistent(m.m);
    }
}

TEST(IndexMap, TheHashGrowsWithItsRowsAndFindsEveryOne)
{
    ImTestMap m;
    EXPECT_EQ(indexmap_getslotcount(m.m), 1021);
    // As many rows as slots is still allowed; the next row triggers the growth, to 2 * 1021 + 1 =
    // 2043.
    imfill(m.m, 1, 1021);
    EXPECT_EQ(indexmap_getslotcount(m.m), 1021);
    ASSERT_EQ(indexmap_append(m.m, dvr(1022)), 0);
    EXPECT_EQ(indexmap_getslotcount(m.m), 2043) << "more rows than slots doubles it";
    imfill(m.m, 1023, 50000);
    EXPECT_GE(indexmap_getslotcount(m.m), 50000);
    // Rows from both ends and from either side of the first growth, so entries hashed under the
    // old slot count must still be found under the new one.
    for (t_ptr_int i : {(t_ptr_int)1, (t_ptr_int)1021, (t_ptr_int)1022, (t_ptr_int)33333, (t_ptr_int)50000}) {
        t_atom_long at = -1;
        ASSERT_EQ(indexmap_indexfromdata(m.m, dvr(i), &at), 0) << i;
        EXPECT_EQ(at, i - 1);
    }
}

TEST(IndexMap, DeletingOneRowKeepsPositionsDense)
{
    // Covers a row from the middle, the first, the last and one that is not there. Removing from
    // the middle or the front shifts the later rows down by one.
    const struct {
        t_ptr_int gone;
        t_plixerr result;
        std::vector<t_ptr_int> after;
    } cases[] = {
        {4, 0, {1, 2, 3, 5, 6, 7, 8, 9, 10}},   // position 3 of 10
        {1, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {11, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // absent: nothing changes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        ImTestMap m;
        imfill(m.m, 1, 10);
        EXPECT_EQ(indexmap_delete(m.m, dvr(c.gone)), c.result);
        EXPECT_EQ(imorder(m.m), c.after);
        im_expect_consistent(m.m);
        // 77 lies outside the ten positions, so any write by the failed look-up would show.
        t_atom_long at = 77;
        EXPECT_NE(indexmap_indexfromdata(m.m, dvr(c.gone), &at), 0);
        EXPECT_EQ(at, 77) << "an absent row leaves the position untouched";
    }
}

TEST(IndexMap, BatchDeleteRemovesThePresentIdsInOnePassAndIgnoresTheRest)
{
    const struct {
        std::vector<t_ptr_int> gone;
        std::vector<t_ptr_int> after;
    } cases[] = {
        {{2, 99, 5, 100}, {1, 3, 4, 6}},
        {{99, 100}, {1, 2, 3, 4, 5, 6}},
        {{6, 1}, {2, 3, 4, 5}},
        {{1, 2, 3, 4, 5, 6}, {}},
        {{3, 3}, {1, 2, 4, 5, 6}}, // named twice: removed once
        {{}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        ImTestMap m;
        imfill(m.m, 1, 6);
        std::vector<void *> ids;
        for (t_ptr_int g : c.gone)
            ids.push_back(dvr(g));
        // Answers 0 even when none of the ids is present. The last case passes a count of 0 with
        // the data pointer of an empty vector, which may be null.
        EXPECT_EQ(indexmap_delete_multi(m.m, (t_atom_long)ids.size(), ids.data()), 0);
        EXPECT_EQ(imorder(m.m), c.after);
        im_expect_consistent(m.m);
        for (t_ptr_int g : c.gone)
            EXPECT_NE(indexmap_indexfromdata(m.m, dvr(g), nullptr), 0) << g;
        // removed rows may come back, at the end
        ASSERT_EQ(indexmap_append(m.m, dvr(3)) == 0, std::find(c.after.begin(), c.after.end(), 3) == c.after.end());
        // Row 3 is refused where it survived the batch and accepted where it was removed: the {3,
        // 3} case ends as 1, 2, 4, 5, 6, 3. Look-ups must agree with positions either way.
        im_expect_consistent(m.m);
    }
}

TEST(IndexMap, RefusesANullARepeatedIdAndAnswersNullOutOfRange)
{
    ImTestMap m;
    imfill(m.m, 1, 3);
    // Since null can't be stored, a null from indexmap_datafromindex can only mean that there is
    // no such position.
    EXPECT_EQ(indexmap_append(m.m, nullptr), -1);
    EXPECT_EQ(indexmap_append(m.m, dvr(2)), -1) << "one entry per row id";
    EXPECT_EQ(imorder(m.m), (std::vector<t_ptr_int>{1, 2, 3}));
    // One before the start, one past the last of three rows, and far beyond the array's use.
    for (t_atom_long p : {(t_atom_long)-1, (t_atom_long)3, (t_atom_long)1000})
        EXPECT_EQ(indexmap_datafromindex(m.m, p), nullptr) << p;
    EXPECT_EQ(indexmap_append(nullptr, dvr(1)), -1);
    EXPECT_EQ(indexmap_getsize(nullptr), 0);
}

TEST(IndexMap, ClearStartsAgainAsNew)
{
    ImTestMap m;
    // Enough rows to grow both the array and the hash, so the starting sizes checked below show
    // that clearing shrinks them again.
    imfill(m.m, 1, 3000);
    indexmap_clear(m.m);
    EXPECT_EQ(indexmap_getsize(m.m), 0);
    EXPECT_EQ(indexmap_getcapacity(m.m), 100);
    EXPECT_EQ(indexmap_getslotcount(m.m), 1021);
    EXPECT_NE(indexmap_indexfromdata(m.m, dvr(5), nullptr), 0);
    // Row 5 was in the map before, so accepting it proves that no old entry still marks it as a
    // duplicate.
    imfill(m.m, 5, 6);
    EXPECT_EQ(imorder(m.m), (std::vector<t_ptr_int>{5, 6}));
}

namespace {
// Nonzero leaves a ahead of b, as in rc_compare. For 21 and 22 this answers 1, since 2 <= 2, while
// the strict version below answers 0.
long im_by_tens_ascending(void *a, void *b) // keeps a first when its tens digit is not greater
{
    return dvi(a) / 10 <= dvi(b) / 10;
}
long im_by_tens_strictly(void *a, void *b) // keeps a first only when strictly smaller
{
    return dvi(a) / 10 < dvi(b) / 10;
}
} // namespace

TEST(IndexMap, SortIsTheListsMergeSortAndRewritesPositions)
{
    // An empty list of expected rows means that just the order of the groups is checked, not the
    // order inside them.
    const struct {
        const char *name;
        t_cmpfn cmp;
        std::vector<t_ptr_int> after;
    } cases[] = {
        // "less or equal" keeps equal rows in their order
        {"stable", im_by_tens_ascending, {11, 12, 13, 21, 22, 31, 32}},
        // "less" takes the later run first among equals, as the numeric ascending comparison does
        {"strict", im_by_tens_strictly, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ImTestMap m;
        // Equal tens are scattered on purpose: 11, 12 and 13 arrive in that order with other rows
        // between them, and a stable sort must bring them out in it.
        for (t_ptr_int v : {31, 21, 11, 12, 32, 13, 22})
            ASSERT_EQ(indexmap_append(m.m, dvr(v)), 0);
        indexmap_sort(m.m, c.cmp);
        std::vector<t_ptr_int> got = imorder(m.m);
        // a strict comparison may reorder equal rows; the groups still come out in order
        if (!c.after.empty()) {
            EXPECT_EQ(got, c.after);
        } else {
            std::vector<t_ptr_int> tens;
            for (t_ptr_int v : got)
                tens.push_back(v / 10);
            EXPECT_TRUE(std::is_sorted(tens.begin(), tens.end()));
        }
        // Sorting moves rows without adding any, so this catches look-ups that still answer the
        // positions from before.
        im_expect_consistent(m.m);
    }
}

TEST(IndexMap, RemovedEntriesAreUsedAgainAndEveryRowStaysFindable)
{
    ImTestMap m;
    imfill(m.m, 1, 1000);
    for (int round = 0; round < 5; round++) {
        std::vector<void *> gone;
        // Takes every third row starting one later each round: 1, 4, 7 and so on in the first, 334
        // rows, then 2, 5, 8. Later rounds thus remove rows that earlier ones had put back.
        for (t_ptr_int i = 1 + round; i <= 1000; i += 3)
            gone.push_back(dvr(i));
        ASSERT_EQ(indexmap_delete_multi(m.m, (t_atom_long)gone.size(), gone.data()), 0);
        for (void *g : gone)
            ASSERT_EQ(indexmap_append(m.m, g), 0);
        ASSERT_EQ(indexmap_getsize(m.m), 1000);
        // Runs the single removal against the same store of freed entries that the batch uses.
        ASSERT_EQ(indexmap_delete(m.m, dvr(500)), 0);
        ASSERT_EQ(indexmap_append(m.m, dvr(500)), 0);
        im_expect_consistent(m.m);
    }
    // After the first 1,000 rows the rounds append 1,670 more, 1,665 from the batches and 5 single
    // ones. If each took a new entry, four blocks would not hold them.
    EXPECT_EQ(m.m->m_blockcount, 4) << "1,000 rows fit in four blocks whatever came and went";
    for (t_ptr_int i = 1; i <= 1000; i++)
        ASSERT_EQ(indexmap_indexfromdata(m.m, dvr(i), nullptr), 0) << i;
}
