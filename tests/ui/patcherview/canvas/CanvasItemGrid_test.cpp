// The item grid against a brute-force walk: items of every size (in one cell, across cells, wider than the cell
// limit, empty or not finite) filed, moved, removed and searched by areas of every size, each answered once.
#include <gtest/gtest.h>

#include "ui/patcherview/canvas/CanvasItemGrid.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace CanvasItemGrid_tests {
namespace {

using R = juce::Rectangle<double>;

// The items meeting area by a walk of all of them (those with a usable rectangle only).
std::multiset<const CanvasItemGrid::Item *> walk(const std::vector<CanvasItemGrid::Item> &items,
                                                  const std::vector<R> &rects, R area)
{
    std::multiset<const CanvasItemGrid::Item *> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const R r = rects[i];
        const bool usable = std::isfinite(r.getX()) && std::isfinite(r.getWidth()) && r.getWidth() > 0 &&
                            r.getHeight() > 0;
        if (usable && r.intersects(area))
            out.insert(&items[i]);
    }
    return out;
}

std::multiset<const CanvasItemGrid::Item *> search(CanvasItemGrid &g, R area)
{
    std::multiset<const CanvasItemGrid::Item *> out;
    g.search(area, [&](CanvasItemGrid::Item &i) { out.insert(&i); });
    return out;
}

TEST(CanvasItemGrid, SearchesAnswerWhatAWalkFindsOnceEachThroughMovesAndRemovals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double c = CanvasItemGrid::cellSize;
    std::vector<R> rects = {
        {10, 10, 50, 20},              // inside one cell
        {c - 5, c - 5, 10, 10},        // across four cells
        {-300, -40, 60, 20},           // at negative places
        {0, 0, c * 40, 30},            // a long thin one (40 cells)
        {-c * 30, -c * 30, c * 60, c * 60},  // wider than the cell limit: kept in the wide list
        {500, 500, 0, 20},             // empty: filed nowhere
        {nan, 0, 10, 10},              // not finite: filed nowhere
        {c * 3, c * 3, c, c},          // exactly one cell's span, touching the next ones' edges
    };
    std::vector<CanvasItemGrid::Item> items(rects.size());
    CanvasItemGrid g;
    for (size_t i = 0; i < items.size(); ++i)
        g.file(items[i], rects[i]);
    EXPECT_EQ(g.size(), rects.size() - 2);
    EXPECT_EQ(g.numWide(), 1u);

    const std::vector<R> areas = {
        {0, 0, 100, 100}, {c - 1, c - 1, 2, 2}, {-1000, -1000, 2000, 2000}, {c * 4, c * 3, c, c},
        {c * 3 - 1, c * 3, 1, 1}, {1e5, 1e5, 10, 10}, {-310, -50, 5, 5}, {0, 0, 0, 0},
        {-c * 100, -c * 100, c * 200, c * 200},   // more cells than are kept: the kept cells are read
    };
    auto check = [&](const char *when) {
        for (const R &a : areas)
            EXPECT_EQ(search(g, a), walk(items, rects, a)) << when << " area " << a.toString();
    };
    check("filed");

    // Moves within a cell, across cells, into and out of the wide list, to nowhere and back.
    const std::vector<std::pair<size_t, R>> moves = {
        {0, {20, 12, 50, 20}}, {1, {c * 5, c * 5, 10, 10}}, {3, {0, 0, c * 400, 30}},
        {4, {10, 10, 10, 10}}, {6, {c * 3 + 1, c * 3 + 1, 5, 5}}, {2, {0, 0, -5, 5}},
    };
    for (const auto &[i, r] : moves) {
        rects[i] = r;
        g.file(items[i], r);
        check("after a move");
    }
    EXPECT_EQ(g.numWide(), 1u);   // the long one is wide now, the square one no longer
    for (size_t i : {size_t(3), size_t(7), size_t(0)}) {
        g.remove(items[i]);
        rects[i] = R(0, 0, 0, 0);
        check("after a removal");
    }
    EXPECT_EQ(g.size(), 3u);
    g.remove(items[0]);   // not filed: nothing
    EXPECT_EQ(g.size(), 3u);
}

TEST(CanvasItemGrid, CellsLeftEmptyAreDropped)
{
    CanvasItemGrid g;
    std::vector<CanvasItemGrid::Item> items(50);
    for (size_t i = 0; i < items.size(); ++i)
        g.file(items[i], R(CanvasItemGrid::cellSize * (double)i, 0, 10, 10));
    EXPECT_EQ(g.numCells(), items.size());
    for (auto &i : items)
        g.file(i, R(5, 5, 10, 10));
    EXPECT_EQ(g.numCells(), 1u);
    for (auto &i : items)
        g.remove(i);
    EXPECT_EQ(g.numCells(), 0u);
    EXPECT_EQ(g.size(), 0u);
}

} // namespace
} // namespace CanvasItemGrid_tests
