// The snapshot list's rules that need no screen: where a click on a row lands, which move a drop makes, and
// what the row context menu offers.
#include <gtest/gtest.h>

#include "ui/windows/snapshots/snapshotlistview.h"

#include <string>

namespace snapshotlistview_tests {
namespace {

TEST(SnapshotListViewRules, AClickLandsOnTheStateIconTheEmbedIconOrTheName)
{
    const struct {
        int x, zone;
    } cases[] = {{0, 0}, {41, 0}, {42, 1}, {47, 1}, {53, 1}, {54, 2}, {300, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(snapshotlistview_clickzone(c.x), c.zone) << "x " << c.x;
}

TEST(SnapshotListViewRules, ADropMovesTheDraggedSnapshotToWhereItLands)
{
    const struct {
        long dragged, insertion, target;
    } cases[] = {
        {0, 3, 2},    // the first of three below the last
        {0, 2, 1},    // between the second and the third
        {2, 0, 0},    // the last to the top
        {1, 0, 0},
        {1, 1, -1},   // onto itself
        {1, 2, -1},   // just below itself: the same place
        {-1, 2, -1},  // nothing dragged
        {1, -1, -1},  // nowhere to drop
    };
    for (const auto &c : cases)
        EXPECT_EQ(snapshotlistview_droptarget(c.dragged, c.insertion), c.target)
            << c.dragged << " onto " << c.insertion;
}

TEST(SnapshotListViewRules, TheContextMenuNamesTheEmbedChoiceAfterTheSnapshot)
{
    ASSERT_EQ(snapshotlistview_menucount(), 7);
    const char *const file[] = {"Restore Snapshot", "Snapshot",        "Add Snapshot",        "Embed Snapshot",
                                "Rename Snapshot",  "Delete Snapshot", "Show in File Manager"};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(std::string(snapshotlistview_menutext(i, false)), file[i]) << i;
        EXPECT_EQ(std::string(snapshotlistview_menutext(i, true)), i == 3 ? "Unembed Snapshot" : file[i]) << i;
    }
}

} // namespace
} // namespace snapshotlistview_tests
