/*
** Where the object palette puts things, in canvas pixels: its icon grid (up to 17 columns of 32-pixel cells,
** or one row of every category's icons when there are two or more categories), its window size, each icon's
** rectangle, the separator line, the title and description comments and the category names along the top.
** Plain arithmetic, no state. Invariants: rows and columns are never negative; an empty palette is 17
** columns of no rows.
*/
#ifndef PLIX_UI_WINDOWS_PALETTE_PALETTELAYOUT_H
#define PLIX_UI_WINDOWS_PALETTE_PALETTELAYOUT_H

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct PaletteLayout {
    int rows = 0, columns = 0;
    int width = 0, height = 0;
    int iconAreaHeight = 0;
    bool withCategoryNames = false;   // two or more categories: their names sit above the icons

    /* The layout for n icons shown, with that many categories and the most icons any category holds. */
    static PaletteLayout forIcons(int n, int categoryCount, int mostIcons);

    /* The rectangle of the k-th icon shown, row by row from the top left. */
    juce::Rectangle<int> iconRect(int k) const;
    /* The separator's top (the title and description comments sit there too). */
    int separatorY() const;
    juce::Rectangle<int> titleRect() const { return {8, separatorY(), 100, 0}; }
    juce::Rectangle<int> descriptionRect() const { return {108, separatorY(), width - 108, 0}; }

    /* The category names' rectangles for their text widths: along the top with two or more, spaced to fill
       the width; a single one on the separator's line. */
    std::vector<juce::Rectangle<double>> categoryNameRects(const std::vector<double> &textWidths) const;
    /* The underline below the current category's name. */
    static juce::Rectangle<double> underlineFor(const juce::Rectangle<double> &nameRect);
};

#endif
