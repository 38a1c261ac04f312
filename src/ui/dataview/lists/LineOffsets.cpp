/*
** The blocked table of rows' first lines (see LineOffsets.h). The row at a line is found by a binary search
** over the blocks' first lines, then one over the rows of that block.
*/
#include "ui/dataview/lists/LineOffsets.h"

#include <algorithm>
#include <cassert>

LineOffsets::LineOffsets() : blockFirst(1, 0) {}

void LineOffsets::push(int lines)
{
    const size_t r = inner.size();
    if (r % kBlock == 0) {
        inner.push_back(0);
        blockFirst.push_back(blockFirst.back());
    } else {
        inner.push_back(blockFirst.back() - blockFirst[blockFirst.size() - 2]);
    }
    blockFirst.back() += std::max(lines, 0);
}

void LineOffsets::rebuild(int rows, const std::function<int(int)> &linesForRow)
{
    rows = std::max(rows, 0);
    inner.clear();
    blockFirst.assign(1, 0);
    inner.reserve((size_t)rows);
    blockFirst.reserve((size_t)rows / kBlock + 2);
    for (int r = 0; r < rows; r++)
        push(linesForRow(r));
    assert(firstLine(0) == 0 && (size_t)rows == inner.size());
}

void LineOffsets::append(int rows, const std::function<int(int)> &linesForRow)
{
    const int had = this->rows();
    if (rows < had) {
        rebuild(rows, linesForRow);
        return;
    }
    for (int r = had; r < rows; r++)
        push(linesForRow(r));
}

void LineOffsets::change(int from, int to, const std::function<int(int)> &linesForRow)
{
    from = std::max(from, 0);
    to = std::min(to, rows());
    if (from >= to)
        return;
    const size_t firstBlock = (size_t)from / kBlock, lastBlock = (size_t)(to - 1) / kBlock;
    const size_t blocks = blockFirst.size() - 1;
    // The changed blocks' own lines anew, each row's lines taken from the table or asked for.
    std::vector<int64_t> length(lastBlock - firstBlock + 1);
    for (size_t k = firstBlock; k <= lastBlock; k++) {
        const size_t begin = k * kBlock, end = std::min(begin + kBlock, inner.size());
        const int64_t blockLines = blockFirst[k + 1] - blockFirst[k];
        int64_t at = 0;
        for (size_t r = begin; r < end; r++) {
            const int64_t was = (r + 1 < end ? inner[r + 1] : blockLines) - inner[r];
            const int64_t now = ((int)r >= from && (int)r < to) ? std::max(linesForRow((int)r), 0) : was;
            inner[r] = at;
            at += now;
        }
        length[k - firstBlock] = at;
    }
    // The blocks' first lines from the first changed one on: the changed blocks by their new lines, the
    // others by their old ones.
    int64_t wasStart = blockFirst[firstBlock];
    for (size_t k = firstBlock; k < blocks; k++) {
        const int64_t wasNext = blockFirst[k + 1];
        const int64_t len = k <= lastBlock ? length[k - firstBlock] : wasNext - wasStart;
        blockFirst[k + 1] = blockFirst[k] + len;
        wasStart = wasNext;
    }
}

int LineOffsets::rowAtLine(int64_t line) const noexcept
{
    assert(line >= 0 && line < totalLines());
    // The last block starting at or before the line holds it (a block of no lines starts where the next
    // does, so the search passes it); within it, the last row starting at or before the line.
    const size_t blocks = blockFirst.size() - 1;
    const auto b = std::upper_bound(blockFirst.begin(), blockFirst.begin() + (long)blocks, line) - 1;
    const size_t k = (size_t)(b - blockFirst.begin());
    const size_t begin = k * kBlock, end = std::min(begin + kBlock, inner.size());
    const auto r = std::upper_bound(inner.begin() + (long)begin, inner.begin() + (long)end, line - *b) - 1;
    const int row = (int)(r - inner.begin());
    assert(row >= 0 && row < rows() && firstLine(row) <= line && firstLine(row + 1) > line);
    return row;
}

int64_t LineOffsets::firstLine(int row) const noexcept
{
    if (row <= 0)
        return 0;
    if (row >= rows())
        return totalLines();
    return blockFirst[(size_t)row / kBlock] + inner[(size_t)row];
}

int LineOffsets::lines(int row) const noexcept
{
    if (row < 0 || row >= rows())
        return 0;
    return (int)(firstLine(row + 1) - firstLine(row));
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
