/*
** A search row's layout (SearchRowLayout.h).
*/
#include "ui/windows/console/SearchRowLayout.h"

// Shares the window width, less 5 pixels at each side, among nine items with JUCE's resizer, then
// adds up the widths from the left to place each rectangle. At a width of 293 the items get
// exactly their preferred 283 pixels: value starts at 127, minus at 252, and plus at 274, ending
// at 288.
SearchRowLayout SearchRowLayout::fit(double w, int index)
{
    // Preferred, least and most width of each item.
    static const double items[9][3] = {{100, 50, 150}, {5, 5, 5}, {12, 12, 12}, {5, 5, 5},       {100, 50, 150},
                                       {25, 4, 32768}, {14, 14, 14}, {8, 8, 8}, {14, 14, 14}};
    juce::StretchableObjectResizer resizer;
    for (const auto &item : items)
        resizer.addItem(item[0], item[1], item[2]);
    resizer.resizeToFit(w - 10);
    SearchRowLayout out;
    for (int i = 0; i < 9; i++)
        out.widths[(size_t)i] = resizer.getItemSize(i);
    const auto &s = out.widths;
    const double y = 30.0 * index;
    out.panel = {0, y, w, 30};
    out.separator = {0, y + 29, w, 1};
    out.criterion = {5, y + 4, s[0], 20};
    out.is = {5 + s[0] + s[1], y + 4, s[2], 20};
    out.value = {5 + s[0] + s[1] + s[2] + s[3], y + 4, s[4], 20};
    out.minus = {out.value.getX() + s[4] + s[5], y + 8, s[6], 14};
    out.plus = {out.minus.getX() + s[6] + s[7], y + 8, s[8], 14};
    return out;
}
