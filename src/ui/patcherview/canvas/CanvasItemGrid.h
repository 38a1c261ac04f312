/*
** The canvas rectangles of the boxes or cords a canvas shows, filed in square cells, so that the items that may
** meet an area are found from the cells the area covers, never from a walk of every item. The grid holds no
** items of its own: each item is a record its owner keeps (and keeps in place while filed). An item covering
** more than maxCellsPerItem cells is kept in a list of its own, which every search reads. Invariants: a filed
** item is listed in exactly the cells its rectangle covers, or in the wide list; a search answers each item
** once. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_CANVASITEMGRID_H
#define PLIX_UI_PATCHERVIEW_CANVAS_CANVASITEMGRID_H

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CanvasItemGrid {
public:
    /* One filed item: the owner sets nothing here but through the grid. */
    struct Item {
        juce::Rectangle<double> rect;   // as filed
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;   // the cells covered (inclusive)
        uint32_t stamp = 0;
        bool filed = false, wide = false;
    };

    /* Side of a cell, in canvas units. */
    static constexpr double cellSize = 128.0;
    /* An item covering more cells than this goes to the wide list. */
    static constexpr int64_t maxCellsPerItem = 256;

    CanvasItemGrid() = default;

    /* Files the item at rect (moving it when filed already). A rectangle that is empty or not finite files the
       item nowhere: no search finds it until it is filed again. */
    void file(Item &item, juce::Rectangle<double> rect);
    /* Takes the item out; nothing for an item not filed. */
    void remove(Item &item);
    /* Forgets every item (their records are left as they are: file them again before use). */
    void clear();

    /* Calls found once for every filed item whose rectangle meets area (a shared edge does not meet), in no
       particular order. found must not file or remove items. */
    void search(juce::Rectangle<double> area, const std::function<void(Item &)> &found);

    /* How many items are filed, and how many of them are wide (for tests and figures). */
    size_t size() const noexcept { return count; }
    size_t numWide() const noexcept { return wide.size(); }
    /* How many cells hold items. */
    size_t numCells() const noexcept { return cells.size(); }

private:
    static int32_t cellOf(double v) noexcept;
    static int64_t keyOf(int32_t cx, int32_t cy) noexcept
    {
        return (int64_t)(((uint64_t)(uint32_t)cx << 32) | (uint32_t)cy);
    }
    void unlist(Item &item);

    std::unordered_map<int64_t, std::vector<Item *>> cells;
    std::vector<Item *> wide;
    size_t count = 0;
    uint32_t serial = 0;
};

#endif
