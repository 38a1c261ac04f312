/*
** The result grid's plain rules, kept apart from its components so they can be checked without a window:
** the frame's columns and content height, each item's cell, the selection over item indices (the list box's
** rules), the fitting or filling of a picture into a cell, and the bounds of the composite drag image.
** Invariants: a selection holds only indices below its item count; its anchor is -1 or a selected index;
** columns are at least 2; a drag image is never larger than the visible area it is capped at.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace photogrid {

/* The frame's layout for its width, the box's item size (0 means 80) and the item count. */
struct FrameLayout {
    int columns;
    double cell;
    int contentHeight;
};
FrameLayout frameLayout(int width, long itemsize, int count);

/* Item index's cell in a content of that width. */
juce::Rectangle<int> itemBounds(int index, int columns, int contentWidth);

/* The selection of a grid of count items. */
class Selection {
public:
    void setCount(int n);
    int getCount() const { return count; }
    void setMultiselect(bool m) { multiselect = m; }
    bool getMultiselect() const { return multiselect; }
    /* A press (or release) on index with these modifiers. */
    void selectBasedOnModifierKeys(int index, juce::ModifierKeys mods, bool isMouseUp);
    void flip(int index);
    void selectRange(int from, int to);
    void selectInternal(int index, bool deselectOthers);
    void deselect(int index);
    void deselectAll();
    /* Replaces the selection, dropping indices outside the items; keeps the anchor when it stays selected. */
    void setSelected(const juce::SparseSet<int> &s);
    /* The n-th selected index in ascending order, -1 when n is out of range. */
    int getSelected(int n) const;
    bool isSelected(int index) const { return set.contains(index); }
    int getAnchor() const { return anchor; }
    const juce::SparseSet<int> &get() const { return set; }
    void clear();

private:
    juce::SparseSet<int> set;
    int anchor = -1;
    int count = 0;
    bool multiselect = true;
};

/* A picture of sw x sh in a cell of W x H: fitted (the whole source drawn into dest at the top-left, never
   enlarged) or filled (the source part with the cell's proportions drawn over the whole cell). */
struct Placement {
    juce::Rectangle<int> source;
    juce::Rectangle<int> dest;
};
Placement placePicture(int sw, int sh, int W, int H, bool fit, bool centre);

/* The composite drag image of the selection: its span of columns and rows, the clicked item's offset from
   its corner, and the scale (at most 1) that keeps it within the visible area. */
struct DragBounds {
    int minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
    juce::Point<int> offset;
    int width = 0, height = 0;   // unscaled, in pixels
    double scale = 1.0;
};
DragBounds dragImageBounds(const juce::SparseSet<int> &selection, int clicked, int columns, int cell,
                           juce::Rectangle<int> visible);

} // namespace photogrid
