// The prefix table of rows' first lines: tops, the row at a pixel and the first row reaching a pixel for
// rows of mixed heights, rows of no lines, negative counts and the empty list, checked against a plain walk.
#include <gtest/gtest.h>

#include "ui/dataview/lists/LineOffsets.h"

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

} // namespace
} // namespace LineOffsets_tests
