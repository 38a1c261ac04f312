/*
** The first line of every row of a list whose rows span whole numbers of lines: a prefix table rebuilt when
** the rows change (or grown by the new rows alone when rows were only added at the end), so that a row's
** position costs a look-up and the row at a position a step over the few rows of one bucket of lines (the
** row at every 2^shift-th line is kept), instead of a walk from the first row.
** Invariants: firstLine(0) == 0; firstLine is non-decreasing (a row spans 0 or more lines, a negative count
** is taken as 0); firstLine(rows()) == totalLines(); bucketRow[b] is the row holding line b << shift (rows()
** past the end), and there are at most about twice as many buckets as rows (so a bucket spans few rows unless
** rows of no lines crowd there).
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

    /** The number of rows of the last rebuild. */
    int rows() const noexcept { return (int)first.size() - 1; }
    /** The sum of the rows' lines. */
    int64_t totalLines() const noexcept { return first.back(); }
    /** The first line of a row; 0 for a row before the first, totalLines() for one past the last. */
    int64_t firstLine(int row) const noexcept;
    /** The lines a row spans; 0 for a row out of range. */
    int lines(int row) const noexcept;

    /** The first row whose bottom (in pixels, lineHeight per line) is at or below pixel p; the last row
        when no row reaches p (-1 when there are none). */
    int firstRowEndingAtOrAfter(int64_t p, int lineHeight) const noexcept;
    /** The row whose span [top, top + height) in pixels holds pixel y; -1 when none does. */
    int rowAtPixel(int64_t y, int lineHeight) const noexcept;

private:
    /** The row holding a line, 0 <= line < totalLines(). */
    int rowAtLine(int64_t line) const noexcept;
    /** The fewest halvings of total that leave at most two lines' buckets a row. */
    static int shiftFor(int64_t total, int rows) noexcept;
    /** Finds the row of every bucket from the given one on, the buckets before being right. */
    void fillBuckets(size_t from);

    std::vector<int64_t> first;  // first[r] = the lines of rows 0 .. r - 1; one entry more than the rows
    std::vector<int> bucketRow;  // the row holding line b << shift
    int shift = 6;
};

#endif
