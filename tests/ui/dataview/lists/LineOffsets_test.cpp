// The prefix table of rows' first lines: tops, the row at a pixel and the first row reaching a pixel for
// rows of mixed heights, rows of no lines, negative counts and the empty list, checked against a plain walk;
// a table grown by rows added at the end, or mended after some rows changed their lines, against one made anew.
#include <gtest/gtest.h>

#include "ui/dataview/lists/LineOffsets.h"

#include <algorithm>
#include <random>
#include <vector>

namespace LineOffsets_tests {
namespace {

LineOffsets table(const std::vector<int> &lines)
{
    LineOffsets t;
    t.rebuild((int)lines.size(), [&](int r) { return lines[(size_t)r]; });
    return t;
}

// The walk from row 0 that the table stands for.
int walkRowAt(const std::vector<int> &lines, int y, int lh)
{
    if (y < 0)
        return -1;
    int top = 0;
    for (size_t r = 0; r < lines.size(); r++) {
        const int h = std::max(lines[r], 0) * lh;
        if (y >= top && y < top + h)
            return (int)r;
        top += h;
    }
    return -1;
}

int walkFirstReaching(const std::vector<int> &lines, int p, int lh)
{
    int top = 0;
    for (size_t r = 0; r < lines.size(); r++) {
        top += std::max(lines[r], 0) * lh;
        if (top >= p)
            return (int)r;
    }
    return (int)lines.size() - 1;
}

TEST(LineOffsets, MixedHeightsGiveTopsRowAtPixelAndContentHeight)
{
    const LineOffsets t = table({1, 3, 1});
    const int lh = 22;
    EXPECT_EQ(t.firstLine(0) * lh, 0);
    EXPECT_EQ(t.firstLine(1) * lh, 22);
    EXPECT_EQ(t.firstLine(2) * lh, 88);
    EXPECT_EQ(t.totalLines() * lh, 110);
    struct Case {
        int y, row;
    } const cases[] = {{-1, -1}, {0, 0}, {21, 0}, {22, 1}, {40, 1}, {87, 1}, {88, 2}, {109, 2}, {110, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(t.rowAtPixel(c.y, lh), c.row) << "y " << c.y;
}

TEST(LineOffsets, FirstRowReachingAPixel)
{
    const LineOffsets t = table({2, 1, 4});  // bottoms at 20, 30, 70 with 10 per line
    struct Case {
        int p, row;
    } const cases[] = {{-5, 0}, {0, 0}, {20, 0}, {21, 1}, {30, 1}, {31, 2}, {70, 2}, {71, 2}, {1000, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(t.firstRowEndingAtOrAfter(c.p, 10), c.row) << "p " << c.p;
}

TEST(LineOffsets, RowsOfNoLinesAndNegativeCountsTakeNoRoom)
{
    const LineOffsets t = table({0, 2, -3, 1});
    EXPECT_EQ(t.rows(), 4);
    EXPECT_EQ(t.lines(0), 0);
    EXPECT_EQ(t.lines(2), 0);
    EXPECT_EQ(t.totalLines(), 3);
    EXPECT_EQ(t.rowAtPixel(0, 5), 1);   // row 0 holds no pixel
    EXPECT_EQ(t.rowAtPixel(10, 5), 3);  // nor does row 2
    EXPECT_EQ(t.firstLine(3), 2);
    EXPECT_EQ(t.lines(-1), 0);
    EXPECT_EQ(t.lines(4), 0);
    EXPECT_EQ(t.firstLine(99), 3);
}

TEST(LineOffsets, AnEmptyListHasNoRows)
{
    const LineOffsets t = table({});
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(t.totalLines(), 0);
    EXPECT_EQ(t.rowAtPixel(0, 22), -1);
    EXPECT_EQ(t.firstRowEndingAtOrAfter(0, 22), -1);
}

TEST(LineOffsets, AgreesWithAWalkOnRandomRows)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> lines(0, 5);
    for (int round = 0; round < 20; round++) {
        std::vector<int> rows((size_t)(round * 7));
        for (int &l : rows)
            l = lines(rng);
        const LineOffsets t = table(rows);
        const int lh = 1 + round % 4;
        const int end = (int)t.totalLines() * lh + 3;
        for (int y = -2; y < end; y++) {
            ASSERT_EQ(t.rowAtPixel(y, lh), walkRowAt(rows, y, lh)) << "round " << round << " y " << y;
            ASSERT_EQ(t.firstRowEndingAtOrAfter(y, lh), walkFirstReaching(rows, y, lh))
                << "round " << round << " y " << y;
        }
    }
}

TEST(LineOffsets, CrowdsOfRowsWithoutLinesAreSkipped)
{
    // Thousands of empty rows between two lines, and at the end: every line still finds its row.
    std::vector<int> rows = {1};
    rows.insert(rows.end(), 5000, 0);
    rows.push_back(2);
    rows.insert(rows.end(), 3000, 0);
    rows.push_back(1);
    rows.insert(rows.end(), 100, 0);
    const LineOffsets t = table(rows);
    ASSERT_EQ(t.totalLines(), 4);
    struct Case {
        int y, row;
    } const cases[] = {{0, 0}, {1, 5001}, {2, 5001}, {3, 8002}, {4, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(t.rowAtPixel(c.y, 1), c.row) << c.y;
        EXPECT_EQ(t.rowAtPixel(c.y, 1), walkRowAt(rows, c.y, 1)) << c.y;
    }
    EXPECT_EQ(t.firstRowEndingAtOrAfter(2, 1), 5001);
    EXPECT_EQ(t.firstRowEndingAtOrAfter(99, 1), 8102);
}

TEST(LineOffsets, ARebuildForgetsTheOldRows)
{
    std::vector<int> rows = {3, 3, 3};
    LineOffsets t = table(rows);
    rows = {1};
    t.rebuild(1, [&](int r) { return rows[(size_t)r]; });
    EXPECT_EQ(t.rows(), 1);
    EXPECT_EQ(t.totalLines(), 1);
    EXPECT_EQ(t.rowAtPixel(5, 10), 0);
    EXPECT_EQ(t.rowAtPixel(15, 10), -1);
}

// Rows added at the end grow the table to the one a rebuild makes: the same tops, rows at every pixel and rows
// reaching every pixel, whether the added rows keep the buckets' spacing or change it (many lines a row, or
// none), after an end of rows without lines, and fewer rows than before.
TEST(LineOffsets, AppendingRowsGivesTheTableARebuildGives)
{
    struct Case {
        const char *what;
        std::vector<int> before, added;
    } const cases[] = {
        {"same spacing", {1, 2, 1, 3}, {2, 1, 2}},
        {"nothing added", {2, 2}, {}},
        {"to an empty table", {}, {1, 4, 0, 2}},
        {"after rows of no lines", {1, 0, 0, 0}, {0, 3, 1}},
        {"many lines a row: wider buckets", {1, 1, 1}, {40, 90, 7}},
        {"rows of no lines: narrower buckets", {30, 30}, std::vector<int>(300, 0)},
        {"negative counts", {2, -1}, {-4, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> rows = c.before;
        LineOffsets grown = table(rows);
        rows.insert(rows.end(), c.added.begin(), c.added.end());
        int asked = 0;
        grown.append((int)rows.size(), [&](int r) {
            asked++;
            EXPECT_GE(r, (int)c.before.size()) << "a row from before was asked again";
            return rows[(size_t)r];
        });
        EXPECT_EQ(asked, (int)c.added.size());
        const LineOffsets made = table(rows);
        ASSERT_EQ(grown.rows(), made.rows());
        ASSERT_EQ(grown.totalLines(), made.totalLines());
        for (int r = -1; r <= (int)rows.size(); r++)
            ASSERT_EQ(grown.firstLine(r), made.firstLine(r)) << "row " << r;
        for (int y = -2; y < (int)made.totalLines() * 3 + 3; y++) {
            ASSERT_EQ(grown.rowAtPixel(y, 3), walkRowAt(rows, y, 3)) << "y " << y;
            ASSERT_EQ(grown.firstRowEndingAtOrAfter(y, 3), walkFirstReaching(rows, y, 3)) << "y " << y;
        }
    }
    // Fewer rows than before: the table is made anew from the rows there are.
    std::vector<int> rows = {3, 3, 3};
    LineOffsets t = table(rows);
    rows = {1, 2};
    t.append(2, [&](int r) { return rows[(size_t)r]; });
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.totalLines(), 3);
    EXPECT_EQ(t.rowAtPixel(1, 1), 1);
}

// Rows whose lines changed mend the table to the one a rebuild makes, whichever blocks they fall in: only they
// are asked again, and the tops, rows at every pixel and rows reaching every pixel after them move with them.
TEST(LineOffsets, ChangedRowsGiveTheTableARebuildGives)
{
    const int B = LineOffsets::kBlock;
    std::vector<int> many(3 * B + 5);
    for (size_t r = 0; r < many.size(); r++)
        many[r] = (int)(r % 5);
    struct Case {
        const char *what;
        std::vector<int> rows;
        int from, to;
        int now;   // the changed rows' new lines
    } const cases[] = {
        {"one row grows", {1, 2, 1, 3}, 1, 2, 6},
        {"the first row to no lines", {2, 2, 2}, 0, 1, 0},
        {"the last row", {1, 1, 1}, 2, 3, -3},
        {"within one block of many", many, B + 3, B + 9, 7},
        {"across block ends", many, B - 2, 2 * B + 2, 1},
        {"the last, partial block", many, 3 * B, 3 * B + 5, 12},
        {"every row", many, 0, 3 * B + 5, 2},
        {"nothing", many, 9, 9, 4},
        {"a range past the end is cut", {1, 2}, 1, 40, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> rows = c.rows;
        LineOffsets mended = table(rows);
        for (int r = c.from; r < std::min(c.to, (int)rows.size()); r++)
            rows[(size_t)r] = c.now;
        int asked = 0;
        mended.change(c.from, c.to, [&](int r) {
            asked++;
            EXPECT_TRUE(r >= c.from && r < c.to) << "row " << r << " was asked again";
            return rows[(size_t)r];
        });
        EXPECT_EQ(asked, std::max(0, std::min(c.to, (int)rows.size()) - c.from));
        const LineOffsets made = table(rows);
        ASSERT_EQ(mended.rows(), made.rows());
        ASSERT_EQ(mended.totalLines(), made.totalLines());
        for (int r = -1; r <= (int)rows.size(); r++) {
            ASSERT_EQ(mended.firstLine(r), made.firstLine(r)) << "row " << r;
            ASSERT_EQ(mended.lines(r), made.lines(r)) << "row " << r;
        }
        for (int y = -2; y < (int)made.totalLines() * 2 + 3; y++) {
            ASSERT_EQ(mended.rowAtPixel(y, 2), walkRowAt(rows, y, 2)) << "y " << y;
            ASSERT_EQ(mended.firstRowEndingAtOrAfter(y, 2), walkFirstReaching(rows, y, 2)) << "y " << y;
        }
        // Rows added after a change still land where a rebuild puts them.
        rows.insert(rows.end(), {3, 0, 1});
        mended.append((int)rows.size(), [&](int r) { return rows[(size_t)r]; });
        for (int y = -1; y < (int)mended.totalLines() + 2; y++)
            ASSERT_EQ(mended.rowAtPixel(y, 1), walkRowAt(rows, y, 1)) << "after an append, y " << y;
    }
}

// Many small appends, as a console's drain makes, agree with a walk after each one.
TEST(LineOffsets, ManySmallAppendsAgreeWithAWalk)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> lines(0, 6), count(0, 9);
    std::vector<int> rows;
    LineOffsets t;
    for (int round = 0; round < 60; round++) {
        const int n = count(rng);
        for (int i = 0; i < n; i++)
            rows.push_back(round % 20 < 10 ? lines(rng) : lines(rng) * 9);   // spells of long rows
        t.append((int)rows.size(), [&](int r) { return rows[(size_t)r]; });
        const int end = (int)t.totalLines() + 2;
        for (int y = -1; y < end; y++)
            ASSERT_EQ(t.rowAtPixel(y, 1), walkRowAt(rows, y, 1)) << "round " << round << " y " << y;
    }
}

} // namespace
} // namespace LineOffsets_tests
