/*
** The prefix table of rows' first lines (see LineOffsets.h). The row at a line is found from the row of its
** bucket by a walk over the few rows that start within the bucket.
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
    shift = shiftFor(first.back(), rows);
    bucketRow.clear();
    fillBuckets(0);
}

void LineOffsets::append(int rows, const std::function<int(int)> &linesForRow)
{
    const int had = this->rows();
    if (rows < had) {
        rebuild(rows, linesForRow);
        return;
    }
    first.resize((size_t)rows + 1);
    for (int r = had; r < rows; r++)
        first[(size_t)r + 1] = first[(size_t)r] + std::max(linesForRow(r), 0);
    const int wanted = shiftFor(first.back(), rows);
    if (wanted != shift) {
        shift = wanted;
        bucketRow.clear();
        fillBuckets(0);
        return;
    }
    // The buckets that named a row before the old end keep it (the rows before stay as they were); those that
    // named the end, and the new ones, are found anew.
    const size_t from = (size_t)(std::lower_bound(bucketRow.begin(), bucketRow.end(), had) - bucketRow.begin());
    bucketRow.resize(from);
    fillBuckets(from);
}

int LineOffsets::shiftFor(int64_t total, int rows) noexcept
{
    int s = 0;
    while ((total >> s) > 2 * (int64_t)std::max(rows, 1))
        s++;
    return s;
}

void LineOffsets::fillBuckets(size_t from)
{
    const int rows = this->rows();
    const size_t buckets = (size_t)(first.back() >> shift) + 1;
    bucketRow.resize(buckets, rows);
    int r = from > 0 ? bucketRow[from - 1] : 0;
    for (size_t b = from; b < buckets; b++) {
        const int64_t line = (int64_t)b << shift;
        while (r < rows && first[(size_t)r + 1] <= line)
            r++;
        bucketRow[b] = r;
    }
}

int LineOffsets::rowAtLine(int64_t line) const noexcept
{
    assert(line >= 0 && line < totalLines());
    // Rows before the bucket's row end by the bucket's first line; with about two lines a bucket per row,
    // the walk below passes a row or two.
    const size_t b = (size_t)(line >> shift);
    int row = bucketRow[b];
    const int last = b + 1 < bucketRow.size() ? std::min(bucketRow[b + 1], rows() - 1) : rows() - 1;
    if (last - row > 8) {  // rows of no lines crowd the bucket: search them
        const auto it = std::upper_bound(first.begin() + row + 1, first.begin() + last + 2, line);
        row = (int)(it - (first.begin() + 1));
    }
    while (first[(size_t)row + 1] <= line)
        row++;
    assert(row < rows() && first[(size_t)row] <= line);
    return row;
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
    if (rows() == 0)
        return -1;
    // The first row whose bottom line count reaches ceil(p / lineHeight): the row holding the line before.
    const int64_t lines = p <= 0 ? 0 : (p + lineHeight - 1) / lineHeight;
    if (lines == 0)
        return 0;
    if (lines > totalLines())
        return rows() - 1;
    return rowAtLine(lines - 1);
}

int LineOffsets::rowAtPixel(int64_t y, int lineHeight) const noexcept
{
    assert(lineHeight >= 1);
    if (y < 0 || y / lineHeight >= totalLines())
        return -1;
    return rowAtLine(y / lineHeight);
}
