// The three list boxes in real windows under openbox, driven by real input (XTest): clicks, Shift and Ctrl
// clicks, arrow keys (wrapping round in the sectioned lists, stopping at the ends in the multi-line list),
// the mouse wheel, the hover reports of the multi-line list and of the sectioned table's cells as the
// pointer crosses them, header clicks, and a drag of rows out of the multi-line list onto a drop target.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/dataview/lists/lists_models.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GuiLists_tests {
namespace {

namespace gh = plix_gui_harness;
using lists_test::IrregularModel;
using lists_test::ListModel;
using lists_test::Section;
using lists_test::TableModel;

// Puts three kinds of list box on the desktop and checks what real pointer and key input does to
// them. A window struct for each kind holds a recording model and its list, and turns rows or
// cells into screen points; a test shows the window, sends input through the harness, then
// compares the selection, the scroll position and the model's log. The tests share one harness
// session, and the pointer stays where the last test left it, so hover tests first park it outside
// the list. Two clicks close together can count as a double click, so several tests move or click
// elsewhere in between.
std::vector<int> selectedRows(const juce::SparseSet<int> &set)
{
    std::vector<int> rows;
    for (int i = 0; i < set.size(); i++)
        rows.push_back(set[i]);
    return rows;
}

// Keeps the order of the remaining entries. The prefix counts at the start of an entry: "moved"
// drops "moved -1" and "moved 0 0 2" but keeps "entered 0 0 1".
std::vector<std::string> without(const std::vector<std::string> &log, const std::string &prefix)
{
    std::vector<std::string> out;
    for (const auto &e : log)
        if (e.rfind(prefix, 0) != 0)
            out.push_back(e);
    return out;
}

// Compares whole entries, so "clicked 2" is not found in a log that holds just "clicked 20".
bool has(const std::vector<std::string> &log, const std::string &entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

struct DropTarget : juce::Component, juce::DragAndDropTarget {
    juce::String got;
    // Counted apart from the text, so that a second drop with the same description would still
    // show.
    int drops = 0;
    bool isInterestedInDragSource(const SourceDetails &) override { return true; }
    void itemDropped(const SourceDetails &d) override
    {
        got = d.description.toString();
        drops++;
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgreen); }
};

class GuiLists : public ::testing::Test {
protected:
    // One session serves the whole suite; it has to exist before the first window is shown.
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    // The test's window is a local of the test body and is already destroyed here, so events still
    // pending from it are handled before the next test starts.
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};
gh::Session *GuiLists::session_ = nullptr;

//==============================================================================
struct IrregularWindow : juce::Component, juce::DragAndDropContainer {
    // Declared before the list, which keeps a pointer to it: members are destroyed in reverse
    // order, so the list goes first.
    IrregularModel model;
    IrregularListBox list{"list", &model};
    DropTarget target;

    IrregularWindow()
    {
        // Twenty rounds of 1 + 2 + 3 lines make 120 lines, far more than the 240-pixel list can
        // show at 16 pixels a line, so there is something to scroll.
        for (int r = 0; r < 60; r++)
            model.lines.push_back(1 + r % 3);  // rows of 1, 2 and 3 lines
        list.setMultipleSelectionEnabled(true);
        addAndMakeVisible(list);
        addAndMakeVisible(target);
        setBounds(120, 120, 420, 240);
        list.setBounds(0, 0, 260, 240);
        // Starts 20 pixels right of the list's edge, so a point in the target is clearly off the
        // list.
        target.setBounds(280, 0, 140, 240);
        list.setLineHeight(16);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    // The position is relative to the list as it is scrolled now, so ask again after any scroll. A
    // row scrolled out of view gives a point outside the list.
    juce::Point<int> rowPoint(int row, int x = 60)
    {
        const auto r = list.getRowPosition(row, true);
        return list.localPointToGlobal(juce::Point<int>(x, r.getCentreY()));
    }
    int scrolled() { return list.getViewport()->getViewPositionY(); }
};

TEST_F(GuiLists, IrregularListClicksShiftAndCtrlSelectAndArrowsStopAtTheEnds)
{
    IrregularWindow w;
    ASSERT_TRUE(gh::showAndWait(w));
    gh::click(w.rowPoint(2));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{2}));
    EXPECT_TRUE(w.list.hasKeyboardFocus(true));
    gh::moveTo(w.rowPoint(4) + juce::Point<int>(0, 60));  // away, so the next press is no double click
    // Shift extends the selection from row 2, the row clicked before, to row 5 with both ends
    // included.
    gh::click(w.rowPoint(5), 1, gh::shift);
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{2, 3, 4, 5}));
    // Ctrl toggles one row: 3 was selected, so it drops out and the others stay.
    gh::click(w.rowPoint(3), 1, gh::ctrl);
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{2, 4, 5}));
    EXPECT_TRUE(has(w.model.log, "clicked 2") && has(w.model.log, "clicked 5") && has(w.model.log, "clicked 3"));

    // Moves on from row 5, the end of the selection, and not from row 3, which the last click took
    // out. Without Shift the new row replaces the old selection.
    ASSERT_TRUE(gh::pressKey("Down"));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{6}));
    ASSERT_TRUE(gh::pressKey("Down", gh::shift));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{6, 7}));
    ASSERT_TRUE(gh::pressKey("Home"));
    // Row 0 is already selected, so Up has nowhere to go; a wrapping list would land on row 59.
    ASSERT_TRUE(gh::pressKey("Up"));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{0}));
    EXPECT_EQ(w.scrolled(), 0);
    ASSERT_TRUE(gh::pressKey("End"));
    ASSERT_TRUE(gh::pressKey("Down"));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{59}));
    // The last row is wholly on screen, at the bottom.
    EXPECT_EQ(w.scrolled(), w.list.getContentHeight() - w.list.getViewport()->getViewHeight());
    // Shows that the Down pressed at the end left no hidden extra step behind: one Up gives 58.
    ASSERT_TRUE(gh::pressKey("Up"));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{58}));
}

TEST_F(GuiLists, IrregularListWheelScrollsAndClicksFindTheRowUnderThePointer)
{
    IrregularWindow w;
    ASSERT_TRUE(gh::showAndWait(w));
    const auto inside = w.list.localPointToGlobal(juce::Point<int>(60, 100));
    gh::moveTo(inside);
    for (int i = 0; i < 3; i++) {
        // X reports the wheel as buttons: 5 is a notch down, 4 a notch up, each a press and a
        // release.
        gh::buttonDown(5);
        gh::buttonUp(5);
    }
    const int y = w.scrolled();
    EXPECT_GT(y, 0);
    // Asked after the scrolling, with a point in the list's own coordinates.
    const int expected = w.list.getRowContainingPosition(60, 100);
    ASSERT_GE(expected, 0);
    // getRowTop counts from the top of the content, so the scroll offset is added to the point's
    // 100 before comparing. The row must start at or above that line and end below it.
    EXPECT_LE(w.list.getRowTop(expected), y + 100);
    EXPECT_GT(w.list.getRowTop(expected) + w.list.getRowHeight(expected), y + 100);
    gh::click(inside);
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{expected}));
    // Rows have at most three lines of 16 pixels, so the one under y = 100 fits wholly in the
    // 240-pixel view and needs no scroll to be seen.
    EXPECT_EQ(w.scrolled(), y) << "a click on a whole row does not scroll";
    gh::buttonDown(4);
    gh::buttonUp(4);
    EXPECT_LT(w.scrolled(), y);
}

TEST_F(GuiLists, AClickBelowTheIrregularListsRowsIsABackgroundClick)
{
    IrregularWindow w;
    w.model.lines = {1, 2};
    // The constructor has already shown the list 60 rows; it has to be told that the model now has
    // two.
    w.list.updateContent();
    ASSERT_TRUE(gh::showAndWait(w));
    gh::click(w.rowPoint(1));
    ASSERT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{1}));
    w.model.log.clear();
    // The two rows have three lines between them, so y = 200 lies well below the last one.
    gh::click(w.list.localPointToGlobal(juce::Point<int>(60, 200)));
    // Hover entries are left out because moving the pointer to the click may log them too. The
    // click must not clear the selection either.
    EXPECT_EQ(without(w.model.log, "moved"), (std::vector<std::string>{"background"}));
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{1}));
}

TEST_F(GuiLists, IrregularListReportsTheRowUnderThePointer)
{
    IrregularWindow w;
    ASSERT_TRUE(gh::showAndWait(w, false));
    // Starting off the list makes the move onto row 1 a real change of row.
    gh::moveTo(w.target.localPointToGlobal(juce::Point<int>(50, 50)));  // wherever an earlier test left it
    gh::moveTo(w.rowPoint(1));
    gh::moveTo(w.rowPoint(4));
    // Searched for anywhere in the log, while the row where the pointer comes to rest has to be
    // the last entry.
    EXPECT_TRUE(has(w.model.log, "moved 1"));
    EXPECT_EQ(w.model.log.back(), "moved 4");
    gh::moveTo(w.target.localPointToGlobal(juce::Point<int>(50, 50)));
    // Row -1 stands for no row: the pointer has left the list.
    EXPECT_EQ(w.model.log.back(), "moved -1");
}

TEST_F(GuiLists, ADragOutOfTheIrregularListCarriesItsSelectedRows)
{
    IrregularWindow w;
    ASSERT_TRUE(gh::showAndWait(w));
    gh::click(w.rowPoint(3));
    gh::moveTo(w.rowPoint(3) + juce::Point<int>(0, 80));
    gh::click(w.rowPoint(4), 1, gh::ctrl);
    ASSERT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{3, 4}));
    // The press lands on a row that is already selected and must not reduce the selection to it,
    // or the text would be "rows 4".
    gh::drag(w.rowPoint(4), w.target.localPointToGlobal(juce::Point<int>(60, 100)), 12);
    ASSERT_TRUE(gh::waitFor([&] { return w.target.drops == 1; }));
    EXPECT_EQ(w.target.got, "rows 3 4");

    // Waiting for the first drag to finish keeps it from being mistaken for the second one below.
    ASSERT_TRUE(gh::waitFor([&] { return !w.isDragAndDropActive(); })) << "the drag ends with its drop";

    // A description that is an empty string starts no drag.
    w.model.dragText = {};
    gh::drag(w.rowPoint(6), w.target.localPointToGlobal(juce::Point<int>(60, 100)), 12);
    // Gives a wrongly started drag time to appear before its absence is checked.
    gh::settle();
    EXPECT_FALSE(w.isDragAndDropActive());
    EXPECT_EQ(w.target.drops, 1);
}

//==============================================================================
struct SectionedWindow : juce::Component {
    ListModel model;
    HierarchicalListBox list{"sections", &model};

    explicit SectionedWindow(int itemsEach)
    {
        // Rows: [H0 a0 a1 a2 H4 b0 b1 b2] with three items each; headers cannot be selected.
        model.sections = {{"Alpha", itemsEach, true, true}, {"Beta", itemsEach, true, true}};
        list.setMultipleSelectionEnabled(true);
        addAndMakeVisible(list);
        setBounds(140, 140, 300, 200);
        list.setBounds(getLocalBounds());
        // The list was constructed over a model with no sections yet, so it has to read them
        // again.
        list.updateContent();
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    juce::Point<int> rowPoint(int row, int x = 100)
    {
        const auto r = list.getRowPosition(row, true);
        return list.localPointToGlobal(juce::Point<int>(x, r.getCentreY()));
    }
};

TEST_F(GuiLists, SectionedListClicksSelectAndHeadersOpenAndClose)
{
    SectionedWindow w(3);
    ASSERT_TRUE(gh::showAndWait(w));
    gh::click(w.rowPoint(1));
    gh::moveTo(w.rowPoint(1) + juce::Point<int>(0, 90));
    // Rows 1 to 3 are the whole of Alpha, so the range crosses no header.
    gh::click(w.rowPoint(3), 1, gh::shift);
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{1, 2, 3}));
    gh::click(w.rowPoint(2), 1, gh::ctrl);
    EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{1, 3}));
    // The log counts by section and item, without headers: list row 1 is item 0 of section 0, and
    // list row 3 is its item 2.
    EXPECT_TRUE(has(w.model.log, "clicked 0 0") && has(w.model.log, "selected 0 2"));

    // The triangle of Beta's header closes the section, and opens it again (a click elsewhere between the
    // two, so that the second is no double click, which toggles once more).
    gh::click(w.rowPoint(4, 10));
    EXPECT_FALSE(w.model.sections[1].open);
    // Beta's three items go and its header stays: 8 - 3 = 5 rows.
    EXPECT_EQ(w.list.getNumRows(), 5);
    gh::click(w.rowPoint(1));
    // Beta's header is still row 4, because Alpha above it has stayed open.
    gh::click(w.rowPoint(4, 10));
    EXPECT_TRUE(w.model.sections[1].open);
    EXPECT_EQ(w.list.getNumRows(), 8);
}

TEST_F(GuiLists, SectionedListArrowsSkipHeadersAndWrapRound)
{
    SectionedWindow w(3);
    ASSERT_TRUE(gh::showAndWait(w));
    // Row 7 is Beta's last item and the last row of the list.
    gh::click(w.rowPoint(7));
    ASSERT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{7}));
    // From 7, Down wraps past header 0 to 1 and Up wraps back to 7. Two more Ups give 6 and 5, the
    // next skips header 4 to reach 3, and Down skips it again to 5.
    struct Step {
        const char *key;
        int row;
    } const steps[] = {{"Down", 1}, {"Up", 7}, {"Up", 6}, {"Up", 5}, {"Up", 3}, {"Down", 5}};
    for (const Step &s : steps) {
        ASSERT_TRUE(gh::pressKey(s.key));
        EXPECT_EQ(selectedRows(w.list.getSelectedRows()), (std::vector<int>{s.row})) << s.key << " to " << s.row;
    }
    // A list whose top is selectable leaves it going up from the first item.
    w.model.topSelectable = true;
    gh::click(w.rowPoint(1));
    // The same key on the same row wrapped to the end in the steps above; with topSelectable set,
    // it clears the selection and logs "top" instead.
    ASSERT_TRUE(gh::pressKey("Up"));
    EXPECT_EQ(w.list.getNumSelectedRows(), 0);
    EXPECT_EQ(w.model.log.back(), "top");
}

TEST_F(GuiLists, SectionedListWheelScrolls)
{
    // Two headers and 36 items, too many for a height of 200.
    SectionedWindow w(18);
    ASSERT_TRUE(gh::showAndWait(w, false));
    gh::moveTo(w.rowPoint(2));
    for (int i = 0; i < 3; i++) {
        gh::buttonDown(5);
        gh::buttonUp(5);
    }
    EXPECT_GT(w.list.getViewport()->getViewPositionY(), 0);
    // Section 0's header is the first row, so bringing it to the top means a scroll position of 0.
    w.list.scrollToSectionHeader(w.model.at(0));
    EXPECT_EQ(w.list.getViewport()->getViewPositionY(), 0);
}

//==============================================================================
struct TableWindow : juce::Component {
    TableModel model;
    HierarchicalTableListBox table{"table", &model};

    explicit TableWindow(int rowsEach)
    {
        // Rows: [H0 a0 .. a4 H6 b0 .. b4] with five rows each; headers cannot be selected.
        model.sections = {{"Alpha", rowsEach, true, true, false, 0}, {"Beta", rowsEach, true, true, false, 0}};
        // Read when an arrow key reaches an end; one test switches it off halfway through.
        model.selectionIsCircular = true;
        // The ids 1 to 3 are the column numbers that the log entries and cellPoint use. Together
        // the columns take 240 of the 300 pixels.
        table.getHeader().addColumn("one", 1, 80);
        table.getHeader().addColumn("two", 2, 80);
        table.getHeader().addColumn("three", 3, 80);
        table.setMultipleSelectionEnabled(true);
        addAndMakeVisible(table);
        setBounds(160, 160, 300, 260);
        table.setBounds(getLocalBounds());
        table.updateContent();
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    juce::Point<int> cellPoint(int row, int column)
    {
        // getCellPosition takes the column before the row, the reverse of cellPoint. The result
        // follows the current scroll position.
        const auto r = table.getCellPosition(column, row, true);
        return table.localPointToGlobal(r.getCentre());
    }
};

TEST_F(GuiLists, TableHoverReportsCellsAsThePointerCrossesThem)
{
    TableWindow w(5);
    ASSERT_TRUE(gh::showAndWait(w, false));
    // A negative y lies above the table, so the pointer starts outside it.
    gh::moveTo(w.table.localPointToGlobal(juce::Point<int>(100, -30)));  // wherever an earlier test left it
    w.model.log.clear();
    gh::moveTo(w.cellPoint(0, 2));  // the header row: no report
    EXPECT_TRUE(w.model.log.empty());
    gh::moveTo(w.cellPoint(1, 1));
    gh::moveTo(w.cellPoint(1, 2));
    gh::moveTo(w.cellPoint(1, 3));
    gh::moveTo(w.cellPoint(2, 3));
    gh::moveTo(w.cellPoint(7, 2));
    gh::moveTo(w.table.localPointToGlobal(juce::Point<int>(100, -30)));  // out of the table
    // Entries read section, row, column. Enter and exit go by row, not by cell: crossing columns 1
    // to 3 of one row gives a single pair, and its exit repeats column 1, where the pointer came
    // in. List row 7 is Beta's first row, hence "entered 1 0 2".
    EXPECT_EQ(without(w.model.log, "moved"),
              (std::vector<std::string>{"entered 0 0 1", "exited 0 0 1", "entered 0 1 3", "exited 0 1 3",
                                        "entered 1 0 2", "exited 1 0 2"}));
    EXPECT_TRUE(has(w.model.log, "moved 0 0 2"));
    EXPECT_TRUE(has(w.model.log, "moved 0 0 3"));
    // Moves in a row come between its enter and its exit.
    const auto enter = std::find(w.model.log.begin(), w.model.log.end(), "entered 0 0 1");
    const auto move = std::find(w.model.log.begin(), w.model.log.end(), "moved 0 0 3");
    const auto exit = std::find(w.model.log.begin(), w.model.log.end(), "exited 0 0 1");
    EXPECT_TRUE(enter < move && move < exit);
}

TEST_F(GuiLists, TableClicksShiftAndCtrlSelectAndArrowsWrapRound)
{
    TableWindow w(5);
    ASSERT_TRUE(gh::showAndWait(w));
    gh::click(w.cellPoint(1, 1));
    gh::moveTo(w.cellPoint(1, 1) + juce::Point<int>(0, 100));
    // The click is in another column, but the selection is by whole rows, so the column makes no
    // difference to it.
    gh::click(w.cellPoint(3, 2), 1, gh::shift);
    EXPECT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{1, 2, 3}));
    gh::click(w.cellPoint(2, 3), 1, gh::ctrl);
    EXPECT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{1, 3}));
    // Table row 1 is row 0 of section 0, because the header takes row 0 of the table.
    EXPECT_TRUE(has(w.model.log, "clicked 0 0 1"));

    gh::moveTo(w.cellPoint(1, 1) + juce::Point<int>(0, 100));
    gh::click(w.cellPoint(11, 1));
    ASSERT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{11}));
    // Rows run from 0 to 11 with headers at 0 and 6. Down from 11 wraps past header 0 to 1, Up
    // returns to 11 and then gives 10, and three Downs lead through 11 and 1 to 2.
    struct Step {
        const char *key;
        int row;
    } const steps[] = {{"Down", 1}, {"Up", 11}, {"Up", 10}, {"Down", 11}, {"Down", 1}, {"Down", 2}};
    for (const Step &s : steps) {
        ASSERT_TRUE(gh::pressKey(s.key));
        EXPECT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{s.row})) << s.key << " to " << s.row;
    }
    // Across a header: from the last row of Alpha down to the first of Beta.
    gh::moveTo(w.cellPoint(1, 1) + juce::Point<int>(0, 100));
    gh::click(w.cellPoint(5, 1));
    // Row 5 is Alpha's last and row 6 is Beta's header, which cannot be selected, so the selection
    // lands on 7.
    ASSERT_TRUE(gh::pressKey("Down"));
    EXPECT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{7}));
    // Not circular: the last row keeps the selection.
    w.model.selectionIsCircular = false;
    gh::click(w.cellPoint(11, 1));
    // With wrapping on, this same step went to row 1.
    ASSERT_TRUE(gh::pressKey("Down"));
    EXPECT_EQ(selectedRows(w.table.getSelectedRows()), (std::vector<int>{11}));
}

TEST_F(GuiLists, TableWheelScrollsAndAHeaderPressFoldsItsSection)
{
    // Two headers and 60 rows, so the wheel has room to scroll.
    TableWindow w(30);
    ASSERT_TRUE(gh::showAndWait(w, false));
    gh::moveTo(w.cellPoint(3, 2));
    for (int i = 0; i < 3; i++) {
        gh::buttonDown(5);
        gh::buttonUp(5);
    }
    EXPECT_GT(w.table.getViewport()->getViewPositionY(), 0);
    // Brings Alpha's header back into view, since the click below needs it on screen.
    w.table.scrollToSectionHeader(w.model.at(0));
    gh::settle();
    EXPECT_EQ(w.table.getViewport()->getViewPositionY(), 0);
    // The height comes from the header's own row, while x = 10 puts the press near its left end.
    gh::click(w.table.localPointToGlobal(juce::Point<int>(10, w.table.getCellPosition(1, 0, true).getCentreY())));
    EXPECT_FALSE(w.model.sections[0].open);
    // Alpha keeps its header, 1 row; Beta adds its header and 30 rows, 31 more.
    EXPECT_EQ(w.table.getNumRows(), 1 + 31);
}

} // namespace
} // namespace GuiLists_tests
