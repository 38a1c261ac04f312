/*
** The result grid's plain rules (photogridlayout.h).
** Invariants: as in the header; debug builds check the selection's after every change.
*/
#include "ui/windows/results/photogridlayout.h"

#include <algorithm>
#include <cassert>

namespace photogrid {

// Narrow frames, under 101 pixels, get two columns whatever the item size; wider ones get as many
// whole items as fit, and at least two. The cell then stretches to share the full width. Example:
// width 500 with item size 80 gives 6 columns and a cell of 83.33; 20 items take 4 rows, so the
// content is 333 high.
FrameLayout frameLayout(int width, long itemsize, int count)
{
    FrameLayout l{};
    const long s = itemsize > 0 ? itemsize : 80;
    l.columns = width < 101 ? 2 : (int)std::max<long>(2, (long)width / s);
    l.cell = (double)width / (double)l.columns;
    const long rows = count / l.columns + (count % l.columns ? 1 : 0);
    // The cap is applied while the value is still a double, since converting one beyond the range
    // of int is undefined. An empty grid still gets a height of 100.
    l.contentHeight = std::max(100, (int)std::min<double>((double)rows * l.cell, 1.0e9));
    return l;
}

juce::Rectangle<int> itemBounds(int index, int columns, int contentWidth)
{
    columns = std::max(1, columns);
    // Cells here are whole pixels, unlike the fractional cell of frameLayout: 500 over 6 columns
    // gives 83, and the last 2 pixels on the right stay unused. Index 8 then lies at x 166, y 83.
    const int cell = contentWidth / columns;
    return {(index % columns) * cell, (index / columns) * cell, cell, cell};
}

namespace {
void check(const juce::SparseSet<int> &set, int anchor, int count)
{
    (void)set;
    (void)anchor;
    (void)count;
    // The set is kept in ascending order, so its first and last members bound all the others.
    assert(set.isEmpty() || (set[0] >= 0 && set[set.size() - 1] < count));
    assert(anchor == -1 || set.contains(anchor));
}
} // namespace

void Selection::setCount(int n)
{
    count = std::max(0, n);
    set.removeRange({count, std::numeric_limits<int>::max()});
    // When the anchor is cut off, the lowest index still selected takes over.
    if (anchor >= count || !set.contains(anchor))
        anchor = set.isEmpty() ? -1 : set[0];
    check(set, anchor, count);
}

void Selection::clear()
{
    set.clear();
    anchor = -1;
}

void Selection::selectBasedOnModifierKeys(int index, juce::ModifierKeys mods, bool isMouseUp)
{
    // Command is tested before shift, so it wins when both are held. A menu click on a selected
    // item leaves the selection alone. A plain press on a selected item keeps the others, so that
    // several can be dragged; the release then reduces the selection to that item.
    if (multiselect && mods.isCommandDown())
        flip(index);
    else if (multiselect && mods.isShiftDown() && anchor >= 0)
        selectRange(anchor, index);
    else if (mods.isPopupMenu() && isSelected(index))
        return;
    else
        selectInternal(index, !(multiselect && !isMouseUp && isSelected(index)));
}

void Selection::flip(int index)
{
    if (isSelected(index))
        deselect(index);
    else
        selectInternal(index, false);
}

void Selection::selectRange(int from, int to)
{
    if (from != to && multiselect && count > 0) {
        from = juce::jlimit(0, count - 1, from);
        to = juce::jlimit(0, count - 1, to);
        // The target is added with the range and taken out again, because selectInternal returns
        // early for a selected index and would leave the anchor behind. From 2 to 5: 2 to 5 are
        // added, 5 is removed, then selectInternal puts 5 back and makes it the anchor.
        set.addRange({std::min(from, to), std::max(from, to) + 1});
        set.removeRange({to, to + 1});
    }
    selectInternal(to, false);
}

void Selection::selectInternal(int index, bool deselectOthers)
{
    if (!multiselect)
        deselectOthers = true;
    if (isSelected(index) && (!deselectOthers || set.size() == 1))
        return;
    // An index outside the items selects nothing, but still empties the selection when the others
    // were to go.
    if (index < 0 || index >= count) {
        if (deselectOthers)
            clear();
        check(set, anchor, count);
        return;
    }
    if (deselectOthers)
        set.clear();
    set.addRange({index, index + 1});
    anchor = index;
    check(set, anchor, count);
}

void Selection::deselect(int index)
{
    if (!isSelected(index))
        return;
    set.removeRange({index, index + 1});
    if (anchor == index)
        anchor = set.isEmpty() ? -1 : set[0];
    check(set, anchor, count);
}

void Selection::deselectAll()
{
    if (!set.isEmpty())
        clear();
}

void Selection::setSelected(const juce::SparseSet<int> &s)
{
    set = s;
    set.removeRange({std::numeric_limits<int>::min(), 0});
    set.removeRange({count, std::numeric_limits<int>::max()});
    if (!set.contains(anchor))
        anchor = set.isEmpty() ? -1 : set[0];
    check(set, anchor, count);
}

int Selection::getSelected(int n) const { return n >= 0 && n < set.size() ? set[n] : -1; }

Placement placePicture(int sw, int sh, int W, int H, bool fit, bool centre)
{
    Placement p;
    if (sw <= 0 || sh <= 0 || W <= 0 || H <= 0)
        return p;
    const double ta = (double)W / (double)H, sa = (double)sw / (double)sh;
    if (fit) {
        p.source = {0, 0, sw, sh};
        // The source is smaller than the cell on at least one side, so only a side that sticks out
        // causes shrinking: 100 x 400 in a cell of 200 x 200 becomes 50 x 200.
        if (sw < W || sh < H) {
            if (sh > H) {
                const double k = (double)H / (double)sh;
                p.dest = {0, 0, (int)(sw * k), (int)(sh * k)};
            } else if (sw > W) {
                const double k = (double)W / (double)sw;
                p.dest = {0, 0, (int)(sw * k), (int)(sh * k)};
            } else {
                p.dest = {0, 0, sw, sh};
            }
        } else if (sa > ta) {
            p.dest = {0, 0, W, (int)(H * (ta / sa))};
        } else {
            p.dest = {0, 0, (int)(W * (sa / ta)), H};
        }
        return p;
    }
    p.dest = {0, 0, W, H};
    // The source is narrower in proportion than the cell: its full width is used and its height is
    // cropped. Otherwise the width is cropped: 400 x 200 in a square cell uses a part 200 wide,
    // from x 100 when centred.
    if (ta > sa) {
        const int h = (int)((1.0 / ta) * sw);
        p.source = {0, centre ? (int)(sh / 2.0) - (int)(((1.0 / ta) * sw) / 2.0) : 0, sw, h};
    } else {
        const int w = (int)(sh * ta);
        p.source = {centre ? (int)(sw / 2.0) - (int)((sh * ta) / 2.0) : 0, 0, w, sh};
    }
    return p;
}

DragBounds dragImageBounds(const juce::SparseSet<int> &selection, int clicked, int columns, int cell,
                           juce::Rectangle<int> visible)
{
    DragBounds b;
    if (selection.isEmpty() || columns <= 0 || cell <= 0)
        return b;
    const int lo = selection[0];
    const int hi = selection.getRange(selection.getNumRanges() - 1).getEnd() - 1;
    if (hi + 1 - lo < 2) {
        b.minColumn = b.maxColumn = lo % columns;
        b.minRow = b.maxRow = lo / columns;
    } else {
        b.minRow = lo / columns;
        b.maxRow = hi / columns;
        // The span starts inverted, so the first column seen sets both ends.
        b.minColumn = columns;
        b.maxColumn = -1;
        // Only the columns matter: once every column is seen the rest of a long selection adds nothing.
        for (int r = 0; r < selection.getNumRanges() && (b.minColumn > 0 || b.maxColumn < columns - 1); r++) {
            const juce::Range<int> range = selection.getRange(r);
            // A run at least as long as a row touches every column, so its items need no visit.
            if (range.getLength() >= columns) {
                b.minColumn = 0;
                b.maxColumn = columns - 1;
                break;
            }
            for (int i = range.getStart(); i < range.getEnd(); i++) {
                b.minColumn = std::min(b.minColumn, i % columns);
                b.maxColumn = std::max(b.maxColumn, i % columns);
            }
        }
        const int crow = clicked / columns, ccol = clicked % columns;
        if (clicked != lo && crow > b.minRow)
            b.offset.y = (crow - b.minRow) * cell;
        if (ccol > b.minColumn)
            b.offset.x = (ccol - b.minColumn) * cell;
    }
    // Example with 4 columns and cells of 50: items 1 and 6 span columns 1 to 2 and rows 0 to 1,
    // so the image is 100 x 100; a click on 6 has offset 50, 50. A visible area of 80 x 200 gives
    // scale 0.8, while offset and size stay unscaled.
    b.width = (b.maxColumn - b.minColumn + 1) * cell;
    b.height = (b.maxRow - b.minRow + 1) * cell;
    if (visible.getWidth() > 0 && visible.getHeight() > 0)
        b.scale = std::min({1.0, (double)visible.getWidth() / b.width, (double)visible.getHeight() / b.height});
    return b;
}

} // namespace photogrid
