// Where a row's event reaches the drag list's owner: the hooks the tree gives in the whole list's coordinates
// (press, release, the click and drag questions) arrive shifted to the row; the others arrive as given.
#include <gtest/gtest.h>

#include "ui/windows/draglist/PlaylistComponent.h"

namespace playlist_rows_tests {
namespace {

TEST(PlaylistRowEvents, PositionsReachTheOwnerWithinTheRow)
{
    struct Case {
        double y;
        int index;
        double rowHeight;
        bool wholeList;
        double want;
    };
    const Case cases[] = {
        {65, 2, 30, true, 5},    // a press at y 65 with rows of 30: row 2, 5 pixels in
        {65, 2, 30, false, 65},  // a drag or move: already within the row
        {5, 0, 30, true, 5},     {119, 2, 40, true, 39}, {0, 3, 24, true, -72},
        {12, -1, 30, true, 12},  // the root (drops outside any row) is not shifted
    };
    for (const Case &c : cases)
        EXPECT_EQ(playlist_rowy(c.y, c.index, c.rowHeight, c.wholeList), c.want)
            << c.y << " row " << c.index << " of " << c.rowHeight << (c.wholeList ? " whole" : " row");
}

} // namespace
} // namespace playlist_rows_tests
