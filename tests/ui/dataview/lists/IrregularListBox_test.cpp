// The list of rows of varying height without a window: row positions and the row at a point for mixed
// heights, scrolled or not; scrolling that asks the model for no line counts (the prefix table answers);
// the line height's floor; the empty list's one row component; selection trimmed by a shrinking model;
// clicks and keys scrolling a partly shown row into view or not; ranges, flips and keys of the selection;
// lines changed in stretches mended by reading those rows alone, keeping what shows or going to the end; rows
// appended while showing the end; a list emptied and filled again painting only its new rows.
#include <gtest/gtest.h>

#include "ui/dataview/lists/lists_models.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace IrregularListBox_tests {
namespace {

using lists_test::IrregularModel;

struct Fixture {
    juce::ScopedJuceInitialiser_GUI gui;
    IrregularModel model;
    IrregularListBox list{"list", &model};

    Fixture(std::vector<int> lines, int lineHeight, int w, int h)
    {
        model.lines = std::move(lines);
        list.setBounds(0, 0, w, h);
        list.setVisible(true);
        list.setLineHeight(lineHeight);
    }
    void scrollTo(int y) { list.getViewport()->setViewPosition(0, y); }
    int scrolled() const { return list.getViewport()->getViewPositionY(); }
};

TEST(IrregularListBox, RowsOfMixedHeightsArePlacedAndFound)
{
    Fixture f({1, 3, 1}, 22, 200, 300);
    EXPECT_EQ(f.list.getRowPosition(0, false), juce::Rectangle<int>(0, 0, 200, 22));
    EXPECT_EQ(f.list.getRowPosition(1, false), juce::Rectangle<int>(0, 22, 200, 66));
    EXPECT_EQ(f.list.getRowPosition(2, false), juce::Rectangle<int>(0, 88, 200, 22));
    EXPECT_EQ(f.list.getContentHeight(), 110);
    struct Case {
        int x, y, row;
    } const cases[] = {{10, 40, 1}, {10, 0, 0}, {10, 87, 1}, {10, 88, 2}, {10, 109, 2}, {10, 110, -1},
                       {-1, 40, -1}, {200, 40, -1}, {199, 40, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(f.list.getRowContainingPosition(c.x, c.y), c.row) << c.x << "," << c.y;
}

TEST(IrregularListBox, ScrolledPositionsComeFromThePrefixTableAlone)
{
    std::vector<int> lines(100000);
    for (size_t r = 0; r < lines.size(); r++)
        lines[r] = 1 + (int)(r % 5);
    Fixture f(lines, 20, 300, 200);
    ASSERT_EQ(f.list.getContentHeight(), 20 * 300000);
    f.model.recordAsks = true;
    for (int row : {0, 7, 49999, 99998, 99999, 61234}) {
        const int top = f.list.getRowTop(row);
        // Rows before row r hold 3 lines per row on average: 15 per five rows.
        EXPECT_EQ(top, 20 * ((row / 5) * 15 + (row % 5) * (row % 5 + 1) / 2)) << row;
        f.scrollTo(top);
        EXPECT_EQ(f.scrolled(), std::min(top, f.list.getContentHeight() - 200)) << row;
        const int atTop = f.list.getRowContainingPosition(5, 0);
        EXPECT_EQ(f.list.getRowTop(atTop) <= f.scrolled(), true) << row;
        EXPECT_GT(f.list.getRowTop(atTop) + f.list.getRowHeight(atTop), f.scrolled()) << row;
        if (top <= f.list.getContentHeight() - 200) {
            EXPECT_EQ(atTop, row);
        }
    }
    // The model was asked no line count while scrolling: the row components took theirs from the table.
    EXPECT_TRUE(f.model.askedLinesFor.empty()) << f.model.askedLinesFor.size() << " asks";
}

TEST(IrregularListBox, TheLineHeightIsAtLeastOne)
{
    Fixture f({2, 2}, 0, 100, 100);
    EXPECT_EQ(f.list.getLineHeight(), 1);
    EXPECT_EQ(f.list.getContentHeight(), 4);
    f.list.setLineHeight(-7);
    EXPECT_EQ(f.list.getLineHeight(), 1);
}

TEST(IrregularListBox, AnEmptyListSelectsNothingAndAsksAboutRowMinusOne)
{
    Fixture f({}, 22, 200, 100);
    f.model.recordAsks = true;
    f.list.updateContent();
    (void)f.list.createComponentSnapshot(f.list.getLocalBounds());
    // Its one row component shows row -1, whose height the model is asked for (and nothing else).
    EXPECT_FALSE(f.model.askedLinesFor.empty());
    for (int row : f.model.askedLinesFor)
        EXPECT_EQ(row, -1);
    EXPECT_EQ(f.list.getContentHeight(), 0);
    for (int key : {juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::homeKey, juce::KeyPress::endKey,
                    juce::KeyPress::pageDownKey, juce::KeyPress::returnKey})
        f.list.keyPressed(juce::KeyPress(key));
    EXPECT_EQ(f.list.getNumSelectedRows(), 0);
    EXPECT_EQ(f.list.getLastRowSelected(), -1);
    EXPECT_EQ(f.model.count("return -1"), 0);
}

TEST(IrregularListBox, ShrinkingDropsSelectedRowsPastTheEndAndReportsOnce)
{
    Fixture f(std::vector<int>(10, 1), 20, 200, 300);
    f.list.setMultipleSelectionEnabled(true);
    f.list.flipRowSelection(3);
    f.list.flipRowSelection(8);
    f.list.flipRowSelection(9);
    ASSERT_EQ(f.list.getNumSelectedRows(), 3);
    ASSERT_EQ(f.list.getLastRowSelected(), 9);
    f.model.log.clear();
    f.model.lines.resize(5);
    f.list.updateContent();
    EXPECT_EQ(f.list.getNumSelectedRows(), 1);
    EXPECT_TRUE(f.list.isRowSelected(3));
    EXPECT_EQ(f.list.getLastRowSelected(), 3);
    EXPECT_EQ(f.model.log, (std::vector<std::string>{"selection 3"}));
    // Nothing past the end: nothing to report.
    f.model.log.clear();
    f.list.updateContent();
    EXPECT_TRUE(f.model.log.empty());
}

TEST(IrregularListBox, AClickedPartlyShownRowStaysWhereItIsAKeyBringsItIn)
{
    // Rows of one and two lines of 20: row 4 spans 120 .. 160 in a list 130 high, so it shows in part.
    Fixture f({1, 2, 1, 2, 2, 1, 1, 1}, 20, 200, 130);
    ASSERT_EQ(f.list.getRowContainingPosition(5, 125), 4);
    f.list.selectRowsBasedOnModifierKeys(4, juce::ModifierKeys(), false);
    EXPECT_TRUE(f.list.isRowSelected(4));
    EXPECT_EQ(f.scrolled(), 0);
    f.list.selectRowsBasedOnModifierKeys(3, juce::ModifierKeys(), false);
    ASSERT_EQ(f.scrolled(), 0);
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_TRUE(f.list.isRowSelected(4));
    EXPECT_EQ(f.scrolled(), 160 - 130);
    // Up to a row above the screen's top brings its top to the top.
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::homeKey));
    EXPECT_EQ(f.scrolled(), 0);
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::endKey));
    EXPECT_TRUE(f.list.isRowSelected(7));
    EXPECT_EQ(f.scrolled(), f.list.getContentHeight() - 130);
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_TRUE(f.list.isRowSelected(6));
}

TEST(IrregularListBox, AKeyJumpOntoTallRowsShowsTheRowWhole)
{
    // Twenty rows of one line, then three of ten: a jump to the end counted in rows of the first screen
    // would put row 13 at the top and leave the last row below the screen.
    std::vector<int> lines(20, 1);
    lines.insert(lines.end(), {10, 10, 10});
    Fixture f(lines, 10, 200, 100);
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::endKey));
    EXPECT_TRUE(f.list.isRowSelected(22));
    EXPECT_EQ(f.scrolled(), 500 - 100);
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::homeKey));
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey));
    const int row = f.list.getLastRowSelected();
    EXPECT_GE(f.list.getRowTop(row), f.scrolled());
    EXPECT_LE(f.list.getRowTop(row) + f.list.getRowHeight(row), f.scrolled() + 100);
}

TEST(IrregularListBox, SelectionRangesFlipsAndKeys)
{
    Fixture f(std::vector<int>(30, 1), 20, 200, 200);
    struct Step {
        const char *what;
        std::function<void(IrregularListBox &)> act;
        std::vector<int> selected;
        int last;
    };
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    const Step single[] = {
        {"click 2", [](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(2, {}, false); }, {2}, 2},
        {"shift-click 5 without multiple selection selects 5 alone",
         [&](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(5, shift, false); }, {5}, 5},
        {"ctrl-click 7 without multiple selection selects 7 alone",
         [&](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(7, ctrl, false); }, {7}, 7},
    };
    for (const Step &s : single) {
        s.act(f.list);
        std::vector<int> got;
        for (int i = 0; i < f.list.getNumSelectedRows(); i++)
            got.push_back(f.list.getSelectedRow(i));
        EXPECT_EQ(got, s.selected) << s.what;
        EXPECT_EQ(f.list.getLastRowSelected(), s.last) << s.what;
    }
    f.list.setMultipleSelectionEnabled(true);
    const Step multiple[] = {
        {"click 2", [](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(2, {}, false); }, {2}, 2},
        {"shift-click 5", [&](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(5, shift, false); }, {2, 3, 4, 5}, 5},
        {"ctrl-click 3 flips it off", [&](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(3, ctrl, false); },
         {2, 4, 5}, 5},
        {"ctrl-click 9 adds it", [&](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(9, ctrl, false); },
         {2, 4, 5, 9}, 9},
        {"shift-up extends", [](IrregularListBox &l) { l.keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)); },
         {2, 4, 5, 8, 9}, 8},
        {"a right click on a selected row keeps the selection",
         [](IrregularListBox &l) { l.selectRowsBasedOnModifierKeys(4, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), false); },
         {2, 4, 5, 8, 9}, 8},
        {"down selects the next row alone", [](IrregularListBox &l) { l.keyPressed(juce::KeyPress(juce::KeyPress::downKey)); }, {9}, 9},
        {"ctrl-a selects all", [](IrregularListBox &l) { l.keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)); },
         [] { std::vector<int> v; for (int i = 0; i < 30; i++) v.push_back(i); return v; }(), 29},
        {"deselect 29", [](IrregularListBox &l) { l.deselectRow(29); },
         [] { std::vector<int> v; for (int i = 0; i < 29; i++) v.push_back(i); return v; }(), 0},
        {"deselect all", [](IrregularListBox &l) { l.deselectAllRows(); }, {}, -1},
    };
    for (const Step &s : multiple) {
        s.act(f.list);
        std::vector<int> got;
        for (int i = 0; i < f.list.getNumSelectedRows(); i++)
            got.push_back(f.list.getSelectedRow(i));
        EXPECT_EQ(got, s.selected) << s.what;
        EXPECT_EQ(f.list.getLastRowSelected(), s.last) << s.what;
    }
    f.list.selectRowsBasedOnModifierKeys(4, {}, false);
    f.model.log.clear();
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    f.list.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(f.model.log, (std::vector<std::string>{"return 4", "delete 4", "delete 4"}));
    EXPECT_FALSE(f.list.keyPressed(juce::KeyPress('x')));
}

/* The list's picture, painted as the screen would show it. */
juce::Image picture(IrregularListBox &list)
{
    juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    juce::Graphics g(image);
    list.paintEntireComponent(g, false);
    return image;
}

int differing(const juce::Image &a, const juce::Image &b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); y++)
        for (int x = 0; x < a.getWidth(); x++)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return n;
}

// Lines changed in stretches: the list reads those rows alone, places every row as a list built afresh does,
// and keeps what shows: at its end it stays at its end, elsewhere its first row shown keeps its place on
// screen, and told to go to its end it goes there.
TEST(IrregularListBox, ChangedStretchesAreReadAloneAndKeepWhatShows)
{
    std::vector<int> base(3000);
    for (size_t r = 0; r < base.size(); r++)
        base[r] = 1 + (int)(r % 3);
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> stretches;   // [first, end), each row given 4 lines
        int scrollRow;                                // -1: the list's end
        bool toEnd;
    } const cases[] = {
        {"two stretches far apart, in the middle", {{10, 20}, {2900, 2950}}, 1500, false},
        {"a stretch above the rows shown", {{1000, 1400}}, 1500, false},
        {"stretches above and below, at the end", {{5, 9}, {2990, 3000}}, -1, false},
        {"one row, told to go to the end", {{2999, 3000}}, 100, true},
        {"stretches past the last row are cut", {{2995, 4000}}, 40, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(base, 10, 200, 300);
        juce::Viewport &vp = *f.list.getViewport();
        if (c.scrollRow < 0)
            f.scrollTo(f.list.getContentHeight());
        else
            f.scrollTo(f.list.getRowTop(c.scrollRow) + 3);
        const int anchor = f.list.firstVisibleRowAt(f.scrolled());
        const int onScreen = f.list.getRowTop(anchor) - f.scrolled();
        juce::SparseSet<int> rows;
        std::vector<int> asked;
        for (const auto &[first, end] : c.stretches) {
            rows.addRange({first, end});
            for (int r = first; r < std::min(end, (int)base.size()); r++) {
                f.model.lines[(size_t)r] = 4;
                asked.push_back(r);
            }
        }
        f.model.recordAsks = true;
        f.list.rowsChanged(rows, c.toEnd);
        f.model.recordAsks = false;
        std::vector<int> got = f.model.askedLinesFor;
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        EXPECT_EQ(got, asked) << "only the changed rows are read";
        Fixture fresh(f.model.lines, 10, 200, 300);
        for (int r = 0; r <= (int)base.size(); r++)
            ASSERT_EQ(f.list.getRowTop(r), fresh.list.getRowTop(r)) << "row " << r;
        if (c.toEnd || c.scrollRow < 0) {
            EXPECT_EQ(f.scrolled() + vp.getMaximumVisibleHeight(), f.list.getContentHeight()) << "at the end";
        } else {
            EXPECT_EQ(f.list.firstVisibleRowAt(f.scrolled()), anchor);
            EXPECT_EQ(f.list.getRowTop(anchor) - f.scrolled(), onScreen) << "the first row shown stays in place";
        }
        fresh.scrollTo(f.scrolled());
        EXPECT_EQ(differing(picture(f.list), picture(fresh.list)), 0) << "the picture is a fresh list's";
    }
}

// Rows appended while the list shows its end: one pass leaves the list at its new end, laid out as a fresh
// list scrolled there, whether it stood at its top, its end or in between.
TEST(IrregularListBox, RowsAppendedShowingTheEndLeaveTheListAtItsNewEnd)
{
    for (const int start : {0, 150, -1}) {
        SCOPED_TRACE("from " + std::to_string(start));
        Fixture f(std::vector<int>(60, 2), 10, 200, 300);
        f.scrollTo(start < 0 ? f.list.getContentHeight() : start);
        for (int r = 0; r < 90; r++)
            f.model.lines.push_back(1 + r % 4);
        f.list.rowsAppended(true);
        EXPECT_EQ(f.list.getNumRows(), 150);
        EXPECT_EQ(f.scrolled() + f.list.getViewport()->getMaximumVisibleHeight(), f.list.getContentHeight());
        Fixture fresh(f.model.lines, 10, 200, 300);
        fresh.scrollTo(fresh.list.getContentHeight());
        EXPECT_EQ(fresh.scrolled(), f.scrolled());
        EXPECT_EQ(differing(picture(f.list), picture(fresh.list)), 0);
    }
}

// A list that showed a screenful of rows, emptied and filled with fewer, taller or more rows, paints what a
// list built afresh with them paints: the row components it kept from before show nothing of the old rows.
TEST(IrregularListBox, AListEmptiedAndFilledAgainPaintsOnlyItsNewRows)
{
    const std::vector<std::vector<int>> fills = {{1, 1}, {3, 5, 2}, std::vector<int>(80, 1), {}, {2}};
    Fixture f(std::vector<int>(100, 1), 10, 200, 300);
    f.scrollTo(400);
    for (const auto &lines : fills) {
        SCOPED_TRACE(std::to_string(lines.size()) + " rows");
        f.model.lines.clear();
        f.list.updateContent();
        f.model.lines = lines;
        f.list.updateContent();
        Fixture fresh(lines, 10, 200, 300);
        fresh.scrollTo(f.scrolled());
        ASSERT_EQ(fresh.scrolled(), f.scrolled());
        EXPECT_EQ(differing(picture(f.list), picture(fresh.list)), 0);
    }
}

} // namespace
} // namespace IrregularListBox_tests
