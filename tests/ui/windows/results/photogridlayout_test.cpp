// The result grid's plain rules: columns and content height for widths and item sizes, item cells, the
// selection with Shift, Command and the popup button (and with multiselect off), fitting and filling
// pictures of every shape, and the composite drag image's span, offset and cap.
#include <gtest/gtest.h>

#include "ui/windows/results/photogridlayout.h"

#include <vector>

namespace photogridlayout_tests {
namespace {

using namespace photogrid;

// The set yields its items in ascending order whatever order they were selected in, so the
// expected lists below are ascending too.
std::vector<int> items(const Selection &s)
{
    std::vector<int> v;
    for (int i = 0; i < s.get().size(); i++)
        v.push_back(s.get()[i]);
    return v;
}

TEST(PhotoGridLayout, ColumnsAndContentHeightFollowTheWidthAndItemSize)
{
    // The first three members are the input, the rest the expected layout. The cell is a double
    // because the width need not divide evenly among the columns.
    struct Case {
        int width;
        long itemsize;
        int count, columns;
        double cell;
        int height;
    };
    // The height is rows times cell, cut to whole pixels and at least 100: 4 items in 3 columns of
    // 250 / 3 make 2 rows, 166.67, so 166, while one row of 80 gives 100. Two columns are the
    // fewest, even for an item wider than the view, and a size of 0 lays out like 80.
    for (const Case &c : {Case{100, 10, 9, 2, 50.0, 250}, Case{400, 80, 10, 5, 80.0, 160},
                          Case{400, 300, 3, 2, 200.0, 400}, Case{400, 0, 1, 5, 80.0, 100},
                          Case{180, 60, 7, 3, 60.0, 180}, Case{101, 80, 0, 2, 50.5, 100},
                          Case{250, 80, 4, 3, 250.0 / 3, 166}}) {
        // Puts width and item size into one number for the failure message: 400 and 80 read as
        // 400080.
        SCOPED_TRACE(c.width * 1000 + c.itemsize);
        const FrameLayout l = frameLayout(c.width, c.itemsize, c.count);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_DOUBLE_EQ(l.cell, c.cell);
        EXPECT_EQ(l.contentHeight, c.height);
    }
    // Item 7 of three columns is column 1, row 2, at 60 pixels a cell. In the next check the cell
    // is 83.33, and position and size are both cut to 83.
    EXPECT_EQ(itemBounds(7, 3, 180), juce::Rectangle<int>(60, 120, 60, 60));
    EXPECT_EQ(itemBounds(4, 3, 250), juce::Rectangle<int>(83, 83, 83, 83));
}

TEST(PhotoGridLayout, SelectionFollowsTheListBoxRules)
{
    const juce::ModifierKeys none, shift(juce::ModifierKeys::shiftModifier),
        cmd(juce::ModifierKeys::commandModifier), right(juce::ModifierKeys::rightButtonModifier);
    // One press, or a release when up is true, with the selection and the anchor expected right
    // after it; an anchor of -1 means none.
    struct Step {
        int index;
        juce::ModifierKeys mods;
        bool up;
        std::vector<int> after;
        int anchor;
    };
    // The steps build on each other, so each expected state is also the starting state of the next
    // step.
    struct Case {
        const char *name;
        bool multi;
        std::vector<Step> steps;
    };
    // Shift takes the range from the old anchor to the item and then moves the anchor there: 2,
    // then 5 with Shift, gives 2 to 5 and anchor 5. A plain press inside a multiple selection
    // leaves the anchor where it was; the release moves it.
    const std::vector<Case> cases = {
        {"shift without an anchor selects the one item", true, {{4, shift, false, {4}, 4}}},
        {"shift extends from the anchor", true, {{2, none, false, {2}, 2}, {5, shift, false, {2, 3, 4, 5}, 5}}},
        {"shift backwards", true, {{6, none, false, {6}, 6}, {3, shift, false, {3, 4, 5, 6}, 3}}},
        {"command adds and removes", true,
         {{1, none, false, {1}, 1}, {3, cmd, false, {1, 3}, 3}, {1, cmd, false, {3}, 3}}},
        {"command without multiselect replaces", false, {{1, none, false, {1}, 1}, {3, cmd, false, {3}, 3}}},
        {"shift without multiselect replaces", false, {{1, none, false, {1}, 1}, {3, shift, false, {3}, 3}}},
        {"a press on a selected item keeps a multiple selection", true,
         {{1, none, false, {1}, 1}, {2, cmd, false, {1, 2}, 2}, {1, none, false, {1, 2}, 2}}},
        {"its release keeps only it", true,
         {{1, none, false, {1}, 1}, {2, cmd, false, {1, 2}, 2}, {1, none, true, {1}, 1}}},
        {"a right press on a selected item changes nothing", true,
         {{1, none, false, {1}, 1}, {2, cmd, false, {1, 2}, 2}, {1, right, false, {1, 2}, 2}}},
        {"a right press on another item selects it alone", true,
         {{1, none, false, {1}, 1}, {5, right, false, {5}, 5}}},
        {"a press outside the items clears", true, {{1, none, false, {1}, 1}, {20, none, false, {}, -1}}},
        {"a range past the end is clamped", true, {{8, none, false, {8}, 8}, {30, shift, false, {8, 9}, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new selection for each case, so no anchor carries over. The ten items are what makes
        // index 20 lie outside and 30 clamp to 9.
        Selection s;
        s.setCount(10);
        s.setMultiselect(c.multi);
        for (const Step &st : c.steps) {
            s.selectBasedOnModifierKeys(st.index, st.mods, st.up);
            EXPECT_EQ(items(s), st.after);
            EXPECT_EQ(s.getAnchor(), st.anchor);
        }
    }
}

TEST(PhotoGridLayout, SettingAndReadingTheSelection)
{
    Selection s;
    s.setCount(5);
    s.selectInternal(3, true);
    juce::SparseSet<int> set;
    // The ranges leave out their end: this one holds 1 alone, the next holds 3 to 8, of which 3
    // and 4 exist among five items, and the negative one holds nothing that exists.
    set.addRange({1, 2});
    set.addRange({3, 9});
    set.addRange({-4, -2});
    s.setSelected(set);
    EXPECT_EQ(items(s), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(s.getAnchor(), 3) << "the anchor stays while selected";
    EXPECT_EQ(s.getSelected(0), 1);
    EXPECT_EQ(s.getSelected(2), 4);
    // Positions before the first or past the last selected item answer -1 and not an item.
    EXPECT_EQ(s.getSelected(3), -1);
    EXPECT_EQ(s.getSelected(-1), -1);
    s.deselect(3);
    EXPECT_EQ(s.getAnchor(), 1) << "the first selected becomes the anchor";
    // With one item left only index 0 is valid, so the selected 1 and 4 drop out and the anchor
    // goes with them.
    s.setCount(1);
    EXPECT_TRUE(items(s).empty());
    EXPECT_EQ(s.getAnchor(), -1);
}

TEST(PhotoGridLayout, PicturesAreFittedOrFilled)
{
    // The source is the part of the sw by sh picture that is drawn, the destination the place in
    // the W by H cell that it is drawn to.
    struct Case {
        const char *name;
        int sw, sh, W, H;
        bool fit, centre;
        juce::Rectangle<int> source, dest;
    };
    // Filling cuts a square from the picture: 160 by 100 gives a side of 100, centred at (160 -
    // 100) / 2 = 30. Fitting takes the whole picture and shrinks it by the tighter side, 200 by
    // 100 becoming 80 by 40, but does not enlarge 40 by 30. A fitted picture is placed at the
    // origin even when centring is asked for.
    for (const Case &c : {
             Case{"fill wide centred", 160, 100, 80, 80, false, true, {30, 0, 100, 100}, {0, 0, 80, 80}},
             Case{"fill wide at the left", 160, 100, 80, 80, false, false, {0, 0, 100, 100}, {0, 0, 80, 80}},
             Case{"fill tall at the top", 100, 160, 80, 80, false, false, {0, 0, 100, 100}, {0, 0, 80, 80}},
             Case{"fill tall centred", 100, 160, 80, 80, false, true, {0, 30, 100, 100}, {0, 0, 80, 80}},
             Case{"fill square", 50, 50, 80, 80, false, true, {0, 0, 50, 50}, {0, 0, 80, 80}},
             Case{"fill small wide", 40, 30, 80, 80, false, true, {5, 0, 30, 30}, {0, 0, 80, 80}},
             Case{"fit small", 40, 30, 80, 80, true, true, {0, 0, 40, 30}, {0, 0, 40, 30}},
             Case{"fit large wide", 200, 100, 80, 80, true, true, {0, 0, 200, 100}, {0, 0, 80, 40}},
             Case{"fit large tall", 100, 200, 80, 80, true, false, {0, 0, 100, 200}, {0, 0, 40, 80}},
             Case{"fit narrow tall", 40, 160, 80, 80, true, true, {0, 0, 40, 160}, {0, 0, 20, 80}},
             Case{"fit short wide", 160, 40, 80, 80, true, true, {0, 0, 160, 40}, {0, 0, 80, 20}},
             Case{"fit large square", 400, 400, 80, 80, true, true, {0, 0, 400, 400}, {0, 0, 80, 80}},
             Case{"no source", 0, 10, 80, 80, true, true, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        const Placement p = placePicture(c.sw, c.sh, c.W, c.H, c.fit, c.centre);
        EXPECT_EQ(p.source, c.source);
        EXPECT_EQ(p.dest, c.dest);
    }
}

TEST(PhotoGridLayout, TheDragImageSpansTheSelectionAndIsCappedAtTheVisibleArea)
{
    // Adds each item as a range of one, since the end of a range is not part of it.
    auto set = [](std::vector<int> v) {
        juce::SparseSet<int> s;
        for (int i : v)
            s.addRange({i, i + 1});
        return s;
    };
    // Larger than any of the small selections below, so their scale stays at 1.
    const juce::Rectangle<int> big(0, 0, 4000, 4000);
    // Items 2, 3 and 7 of a five-column grid, item 3 dragged: columns 2..3, rows 0..1, one cell across.
    DragBounds b = dragImageBounds(set({2, 3, 7}), 3, 5, 80, big);
    EXPECT_EQ(b.minColumn, 2);
    EXPECT_EQ(b.maxColumn, 3);
    EXPECT_EQ(b.minRow, 0);
    EXPECT_EQ(b.maxRow, 1);
    // The offset runs from the corner of the span to the dragged cell: item 3 is in column 3, the
    // span starts at column 2, so one cell of 80 across.
    EXPECT_EQ(b.offset, juce::Point<int>(80, 0));
    EXPECT_EQ(b.width, 160);
    EXPECT_EQ(b.height, 160);
    EXPECT_DOUBLE_EQ(b.scale, 1.0);
    // Item 7 of the same: one row down, no column across.
    b = dragImageBounds(set({2, 3, 7}), 7, 5, 80, big);
    EXPECT_EQ(b.offset, juce::Point<int>(0, 80));
    // One item: its own cell.
    b = dragImageBounds(set({6}), 6, 5, 80, big);
    // Item 6 of five columns is 6 % 5 = 1 across and 6 / 5 = 1 down.
    EXPECT_EQ(b.minColumn, 1);
    EXPECT_EQ(b.minRow, 1);
    EXPECT_EQ(b.width, 80);
    EXPECT_EQ(b.offset, juce::Point<int>(0, 0));
    // Thousands of items: all columns, every row, scaled down to the visible area.
    juce::SparseSet<int> many;
    many.addRange({0, 5000});
    // Width and height stay unscaled and the cap is in the scale alone: 5000 items in 5 columns
    // are 1000 rows, 80000 pixels, so the scale can be at most 300 / 80000 = 0.00375.
    b = dragImageBounds(many, 0, 5, 80, {0, 0, 400, 300});
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, 1000 * 80);
    // The small allowance covers rounding in the product, not a picture that is too large.
    EXPECT_LE(b.width * b.scale, 400.0 + 1e-9);
    EXPECT_LE(b.height * b.scale, 300.0 + 1e-9);
    EXPECT_GT(b.scale, 0.0);
}

} // namespace
} // namespace photogridlayout_tests
