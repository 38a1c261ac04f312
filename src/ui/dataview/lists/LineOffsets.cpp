/*
** The prefix table of rows' first lines (see LineOffsets.h). Look-ups are binary searches over it.
*/
#include "ui/dataview/lists/LineOffsets.h"

#include <algorithm>
#include <cassert>

LineOffsets::LineOffsets() : first(1, 0) {}

void LineOffsets::rebuild(int rows, const std::function<int(int)> &linesForRow)
{
    rows = std::max(rows, 0);
    first.assign((size_t)rows + 1, 0);
    for (int r = 0; r < rows; r++)
        first[(size_t)r + 1] = first[(size_t)r] + std::max(linesForRow(r), 0);
    assert(first.front() == 0);
}

int64_t LineOffsets::firstLine(int row) const noexcept
{
    if (row <= 0)
        return 0;
    return first[(size_t)std::min(row, rows())];
}

int LineOffsets::lines(int row) const noexcept
{
    if (row < 0 || row >= rows())
        return 0;
    return (int)(first[(size_t)row + 1] - first[(size_t)row]);
}

int LineOffsets::firstRowEndingAtOrAfter(int64_t p, int lineHeight) const noexcept
{
    assert(lineHeight >= 1);
    // The bottoms of rows 0 .. n - 1 are first[1 .. n] lines: the first bottom at or past p.
    const auto it = std::lower_bound(first.begin() + 1, first.end(), p,
                                     [lineHeight](int64_t line, int64_t pixel) { return line * lineHeight < pixel; });
    if (it == first.end())
        return rows() - 1;
    return (int)(it - (first.begin() + 1));
}

int LineOffsets::rowAtPixel(int64_t y, int lineHeight) const noexcept
{
    assert(lineHeight >= 1);
    if (y < 0)
        return -1;
    // The first row whose bottom lies below y; its top is at or above y since the rows before end by y.
    const auto it = std::upper_bound(first.begin() + 1, first.end(), y,
                                     [lineHeight](int64_t pixel, int64_t line) { return pixel < line * lineHeight; });
    if (it == first.end())
        return -1;
    return (int)(it - (first.begin() + 1));
}
