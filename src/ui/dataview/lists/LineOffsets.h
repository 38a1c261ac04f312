/*
** The first line of every row of a list whose rows span whole numbers of lines, kept in blocks of kBlock
** rows: each row's first line within its block, and each block's first line in the list. A row's position
** costs two look-ups, the row at a position two binary searches, and a change of some rows' lines a pass
** over their blocks and over the blocks' first lines after them, instead of a walk over every row.
** Invariants: firstLine(0) == 0; firstLine is non-decreasing (a row spans 0 or more lines, a negative count
** is taken as 0); firstLine(rows()) == totalLines(); blockFirst holds one entry per block and one more (the
** total), the first row of a block has an inner line of 0, and the inner lines of a block's rows never pass
** the block's own line count.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_LINEOFFSETS_H
#define PLIX_UI_DATAVIEW_LISTS_LINEOFFSETS_H

#include <cstdint>
#include <functional>
#include <vector>

class LineOffsets {
public:
    LineOffsets();

    /** Asks linesForRow for each of rows rows (rows < 0 taken as 0) and keeps their first lines. */
    void rebuild(int rows, const std::function<int(int)> &linesForRow);
    /** The same table as rebuild's when only rows were added at the end since the last one and the rows
        before keep their lines: asks linesForRow for the new rows alone. Fewer rows than before: a rebuild. */
    void append(int rows, const std::function<int(int)> &linesForRow);
    /** The same table as rebuild's when only the rows of [from, to) changed their lines: asks linesForRow for
        those alone and moves the blocks after by the difference. */
    void change(int from, int to, const std::function<int(int)> &linesForRow);

    /** The number of rows of the last rebuild. */
    int rows() const noexcept { return (int)inner.size(); }
    /** The sum of the rows' lines. */
    int64_t totalLines() const noexcept { return blockFirst.back(); }
    /** The first line of a row; 0 for a row before the first, totalLines() for one past the last. */
    int64_t firstLine(int row) const noexcept;
    /** The lines a row spans; 0 for a row out of range. */
    int lines(int row) const noexcept;

    /** The first row whose bottom (in pixels, lineHeight per line) is at or below pixel p; the last row
        when no row reaches p (-1 when there are none). */
    int firstRowEndingAtOrAfter(int64_t p, int lineHeight) const noexcept;
    /** The row whose span [top, top + height) in pixels holds pixel y; -1 when none does. */
    int rowAtPixel(int64_t y, int lineHeight) const noexcept;

    static constexpr int kBlock = 64;

private:
    /** The row holding a line, 0 <= line < totalLines(). */
    int rowAtLine(int64_t line) const noexcept;
    /** Adds a row of the given lines at the end. */
    void push(int lines);

    std::vector<int64_t> inner;       // inner[r]: the lines of the rows of r's block before r
    std::vector<int64_t> blockFirst;  // blockFirst[k]: the lines of the blocks before block k; one entry more
};

#endif
