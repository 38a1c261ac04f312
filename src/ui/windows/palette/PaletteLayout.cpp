/*
** The object palette's layout (see PaletteLayout.h).
*/
#include "ui/windows/palette/PaletteLayout.h"

#include <cassert>

namespace {

// Computes the palette's geometry from counts of icons and categories. forIcons settles columns,
// rows and window size, and the rectangle methods derive positions from those fields, so positions
// match only when they come from a layout made with the same counts.
constexpr int kPaletteCell = 32, kPaletteMaxColumns = 17, kPaletteNamesHeight = 33;

} // namespace

PaletteLayout PaletteLayout::forIcons(int n, int categoryCount, int mostIcons)
{
    PaletteLayout l;
    n = n < 0 ? 0 : n;
    l.withCategoryNames = categoryCount >= 2;
    if (l.withCategoryNames) {
        l.columns = mostIcons < 0 ? 0 : mostIcons;
        l.rows = 1;
        l.iconAreaHeight = kPaletteCell;
    } else {
        int rows0 = n / kPaletteMaxColumns;
        const int remainder = n % kPaletteMaxColumns;
        l.columns = kPaletteMaxColumns;
        // A last row nearly full is spread over the rows, fewer columns each.
        if (remainder >= 12 && n >= kPaletteMaxColumns) {
            // With 30 icons the remainder is 13, so the columns become 17 - 4 / 2 = 15 and the
            // icons fill two rows of 15 instead of 17 and 13.
            l.columns = kPaletteMaxColumns - (kPaletteMaxColumns - remainder) / (rows0 + 1);
            rows0 = n / l.columns;
        }
        l.rows = rows0 + (n % l.columns != 0 ? 1 : 0);
        // A single row shrinks to its own icons. No icons gives no rows, and the columns stay at
        // 17.
        if (l.rows == 1) {
            l.columns = n;
            l.iconAreaHeight = kPaletteCell;
        } else {
            l.iconAreaHeight = l.rows * kPaletteCell;
        }
    }
    // Seven columns give 7 * 32 + 16 = 240, so 240 is the smallest width; eight give 272.
    l.width = l.columns > 7 ? l.columns * kPaletteCell + 16 : 240;
    l.height = l.iconAreaHeight + (l.withCategoryNames ? 82 : 49);
    assert(l.rows >= 0 && l.columns >= 0);
    return l;
}

juce::Rectangle<int> PaletteLayout::iconRect(int k) const
{
    // Columns can be 0 when the categories hold no icons, hence the guard on the division. With 17
    // columns, icon 18 is in column 1 of row 1.
    const int c = columns > 0 ? k % columns : 0, r = columns > 0 ? k / columns : 0;
    return {c * kPaletteCell + 12, r * kPaletteCell + 12 + (withCategoryNames ? kPaletteNamesHeight : 0), 24, 24};
}

int PaletteLayout::separatorY() const
{
    return rows * kPaletteCell + 17 + (withCategoryNames ? kPaletteNamesHeight : 0);
}

std::vector<juce::Rectangle<double>> PaletteLayout::categoryNameRects(const std::vector<double> &textWidths) const
{
    std::vector<juce::Rectangle<double>> out;
    if (textWidths.empty())
        return out;
    double total = 0;
    for (double w : textWidths)
        total += w + 6;
    const bool top = textWidths.size() >= 2;
    const double y = top ? 5 : separatorY();
    // The width left over is shared between the gaps. Text widths 40 and 60 in a width of 240 give
    // a total of 112 and a spacing of 115, so the names start at 8 and 166.
    const double spacing = top ? (width - 16 - total) / (double)(textWidths.size() - 1) + 3 : 3;
    double x = 8;
    for (double w : textWidths) {
        out.push_back({x, y, w + 3, 30});
        x += w + 3 + spacing;
    }
    return out;
}

juce::Rectangle<double> PaletteLayout::underlineFor(const juce::Rectangle<double> &nameRect)
{
    return {nameRect.getX() + 2, 25, nameRect.getWidth(), 3};
}
