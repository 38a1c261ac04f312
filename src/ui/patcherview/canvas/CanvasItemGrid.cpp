/*
** The cells of the item grid (see CanvasItemGrid.h). A cell lists its items in no order; taking one out swaps
** the last into its place, and a cell left empty is dropped, so the cells kept are those holding items. A search
** marks each item it answers with the search's stamp, so an item in several cells is answered once.
*/
#include "ui/patcherview/canvas/CanvasItemGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

int32_t CanvasItemGrid::cellOf(double v) noexcept
{
    // Canvas units stay far inside the 32-bit range of cells (the world is 65,536 pixels at the least zoom).
    const double c = std::floor(v / cellSize);
    return (int32_t)std::clamp(c, -1.0e9, 1.0e9);
}

void CanvasItemGrid::file(Item &item, juce::Rectangle<double> rect)
{
    const bool usable = std::isfinite(rect.getX()) && std::isfinite(rect.getY()) && std::isfinite(rect.getWidth()) &&
                        std::isfinite(rect.getHeight()) && rect.getWidth() > 0 && rect.getHeight() > 0;
    if (item.filed) {
        if (usable && rect == item.rect)
            return;
        const int32_t x0 = cellOf(rect.getX()), y0 = cellOf(rect.getY());
        const int32_t x1 = cellOf(rect.getRight()), y1 = cellOf(rect.getBottom());
        // Moved within the cells it covers: only the rectangle changes.
        if (usable && !item.wide && x0 == item.x0 && y0 == item.y0 && x1 == item.x1 && y1 == item.y1) {
            item.rect = rect;
            return;
        }
        remove(item);
    }
    if (!usable)
        return;
    item.rect = rect;
    item.x0 = cellOf(rect.getX());
    item.y0 = cellOf(rect.getY());
    item.x1 = cellOf(rect.getRight());
    item.y1 = cellOf(rect.getBottom());
    item.filed = true;
    ++count;
    const int64_t n = ((int64_t)item.x1 - item.x0 + 1) * ((int64_t)item.y1 - item.y0 + 1);
    item.wide = n > maxCellsPerItem;
    if (item.wide) {
        wide.push_back(&item);
        return;
    }
    for (int32_t cy = item.y0; cy <= item.y1; ++cy)
        for (int32_t cx = item.x0; cx <= item.x1; ++cx)
            cells[keyOf(cx, cy)].push_back(&item);
}

void CanvasItemGrid::unlist(Item &item)
{
    auto take = [&item](std::vector<Item *> &list) {
        auto it = std::find(list.begin(), list.end(), &item);
        assert(it != list.end());
        if (it == list.end())
            return;
        *it = list.back();
        list.pop_back();
    };
    if (item.wide) {
        take(wide);
        return;
    }
    for (int32_t cy = item.y0; cy <= item.y1; ++cy)
        for (int32_t cx = item.x0; cx <= item.x1; ++cx) {
            auto cell = cells.find(keyOf(cx, cy));
            assert(cell != cells.end());
            if (cell == cells.end())
                continue;
            take(cell->second);
            if (cell->second.empty())
                cells.erase(cell);
        }
}

void CanvasItemGrid::remove(Item &item)
{
    if (!item.filed)
        return;
    unlist(item);
    item.filed = false;
    item.wide = false;
    assert(count > 0);
    --count;
}

void CanvasItemGrid::clear()
{
    cells.clear();
    wide.clear();
    count = 0;
}

void CanvasItemGrid::search(juce::Rectangle<double> area, const std::function<void(Item &)> &found)
{
    if (count == 0 || area.isEmpty())
        return;
    if (++serial == 0) {
        // The stamps wrapped round: every item forgets the searches it was answered in.
        for (auto &cell : cells)
            for (Item *i : cell.second)
                i->stamp = 0;
        for (Item *i : wide)
            i->stamp = 0;
        serial = 1;
    }
    auto answer = [&](Item &i) {
        if (i.stamp == serial)
            return;
        i.stamp = serial;
        if (i.rect.intersects(area))
            found(i);
    };
    for (Item *i : wide)
        answer(*i);
    const int32_t x0 = cellOf(area.getX()), y0 = cellOf(area.getY());
    const int32_t x1 = cellOf(area.getRight()), y1 = cellOf(area.getBottom());
    // An area of more cells than are kept reads the kept cells instead of looking each of its own up.
    const int64_t n = ((int64_t)x1 - x0 + 1) * ((int64_t)y1 - y0 + 1);
    if (n > (int64_t)cells.size()) {
        for (auto &cell : cells) {
            const auto cx = (int32_t)(uint32_t)((uint64_t)cell.first >> 32), cy = (int32_t)(uint32_t)cell.first;
            if (cx < x0 || cx > x1 || cy < y0 || cy > y1)
                continue;
            for (Item *i : cell.second)
                answer(*i);
        }
        return;
    }
    for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx) {
            auto cell = cells.find(keyOf(cx, cy));
            if (cell == cells.end())
                continue;
            for (Item *i : cell->second)
                answer(*i);
        }
}
