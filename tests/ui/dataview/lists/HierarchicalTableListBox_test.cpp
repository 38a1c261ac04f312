// The sectioned table list box without a window: flat rows to (section, row) and back for open, closed,
// shortened and header-less sections; the "Show More" texts and their toggle; header components made in the
// first visible column only and dropped when the row becomes an item; a header painted with its triangle,
// outline and switch; presses and double clicks on a header; the table model's calls in section terms.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/dataview/lists/HTLBSectionHeaderComponent.h"
#include "ui/dataview/lists/lists_models.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace HierarchicalTableListBox_tests {
namespace {

using lists_test::Section;
using lists_test::TableModel;

// A: no header, 5 rows; B: closed; C: 10 rows cut to 4; D: 10 rows, default 0 (all). Rows 5 + 1 + 5 + 11.
void hierarchicalTableListBoxFill(TableModel &m)
{
    m.sections = {{"A", 5, false, true, false, 0}, {"B", 3, true, false, false, 0}, {"C", 10, true, true, false, 4},
                  {"D", 10, true, true, false, 0}};
}

void addColumns(HierarchicalTableListBox &t)
{
    t.getHeader().addColumn("one", 1, 80);
    t.getHeader().addColumn("two", 2, 80);
    t.getHeader().addColumn("three", 3, 80);
}

TEST(HierarchicalTableListBox, FlatRowsMapToSectionsAndBack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    EXPECT_EQ(t.getNumRows(), 22);
    struct Case {
        int flat, section, row;
        bool header;
    } const cases[] = {{0, 0, 0, false},  {4, 0, 4, false},  {5, 1, -1, true},  {6, 2, -1, true}, {7, 2, 0, false},
                       {10, 2, 3, false}, {11, 3, -1, true}, {21, 3, 9, false}, {22, -1, 9, false}};
    for (const Case &c : cases) {
        void *s = nullptr;
        int row = 9;
        bool header = true;
        t.rowToSectionAndRow(c.flat, &s, row, header);
        EXPECT_EQ(c.section < 0 ? nullptr : m.at(c.section), s) << "flat " << c.flat;
        EXPECT_EQ(row, c.row) << "flat " << c.flat;
        EXPECT_EQ(header, c.header) << "flat " << c.flat;
        if (c.section >= 0 && c.section != 1) {
            int back = -5;
            t.sectionAndRowToRow(s, row, back);
            EXPECT_EQ(back, c.flat) << "back from flat " << c.flat;
        }
    }
    // Any row of a closed section has no flat row; a section the model does not have gives 0.
    for (int row : {-1, 0, 2}) {
        int flat = 5;
        t.sectionAndRowToRow(m.at(1), row, flat);
        EXPECT_EQ(flat, -1) << row;
    }
    Section stranger;
    int flat = 5;
    t.sectionAndRowToRow(&stranger, 2, flat);
    EXPECT_EQ(flat, 0);
    // Nothing is selected in a closed section, and selecting there does nothing.
    t.selectRowInSection(m.at(1), 0, true, true);
    EXPECT_EQ(t.getNumSelectedRows(), 0);
    t.selectRowInSection(m.at(2), 1, true, true);
    EXPECT_TRUE(t.isRowSelected(8));
    EXPECT_TRUE(t.isRowSelectedInSection(m.at(2), 1));
}

TEST(HierarchicalTableListBox, ShowMoreTextsAndTheirToggle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    EXPECT_TRUE(m.sectionShowsMoreOrLess(m.at(2)));
    EXPECT_FALSE(m.sectionShowsMoreOrLess(m.at(3)));
    EXPECT_EQ(t.sectionRowCount(m.at(2)), 5);
    EXPECT_EQ(m.getSectionHeaderShowMoreText(m.at(2)), "Show 6 More");
    t.toggleMoreOrLess(m.at(2));
    EXPECT_EQ(m.getSectionHeaderShowMoreText(m.at(2)), "Show First 4 Results");
    EXPECT_EQ(t.sectionRowCount(m.at(2)), 11);
    EXPECT_EQ(t.getNumRows(), 28);
    t.toggleHeaderOpen(m.at(1));
    EXPECT_EQ(t.sectionRowCount(m.at(1)), 4);
    EXPECT_EQ(m.log, (std::vector<std::string>{"showsall 2", "opening 1"}));
    // A section with no more rows than shown says there are 0 more.
    EXPECT_EQ(m.getSectionHeaderShowMoreText(m.at(3)), "Show 0 More");
}

TEST(HierarchicalTableListBox, HeaderComponentsOnlyInTheFirstVisibleColumn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    addColumns(t);
    t.getHeader().setColumnVisible(1, false);  // column 2 is the first visible one
    t.setBounds(0, 0, 300, 600);
    t.updateContent();
    // The table's own rows: headers at 5, 6 and 11 got one, in column 2, spanning the table.
    for (int row = 0; row < t.getNumRows(); row++) {
        void *s = nullptr;
        int r = 0;
        bool header = false;
        t.rowToSectionAndRow(row, &s, r, header);
        auto *comp = dynamic_cast<HTLBSectionHeaderComponent *>(t.getCellComponent(2, row));
        EXPECT_EQ(comp != nullptr, header) << row;
        EXPECT_EQ(dynamic_cast<HTLBSectionHeaderComponent *>(t.getCellComponent(3, row)), nullptr) << row;
        if (comp != nullptr) {
            EXPECT_EQ(comp->getSection(), s);
            EXPECT_EQ(comp->getWidth(), t.getWidth()) << row;
        }
    }
    // Asked directly: an item row drops a header component it is handed and gets the model's (none).
    juce::Component::SafePointer<juce::Component> old(
        t.refreshComponentForCell(6, 2, false, nullptr));
    ASSERT_NE(dynamic_cast<HTLBSectionHeaderComponent *>(old.getComponent()), nullptr);
    EXPECT_EQ(t.refreshComponentForCell(7, 2, false, old.getComponent()), nullptr);
    EXPECT_EQ(old.getComponent(), nullptr);
    EXPECT_EQ(t.refreshComponentForCell(6, 3, false, nullptr), nullptr);
    // A section whose header is hidden makes none: flat row 0 is its first item.
    EXPECT_EQ(t.refreshComponentForCell(0, 2, false, nullptr), nullptr);
}

TEST(HierarchicalTableListBox, AHeaderPaintsBackgroundOutlineTriangleNameAndSwitch)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    t.setSize(300, 200);
    const juce::Colour ground(0xffc0c0c0), ink(0xff800000), line(0xff00a000);
    struct Case {
        const char *what;
        int section;
        bool open, top, bottom;
    } const cases[] = {{"open with a switch", 2, true, true, false},
                       {"closed", 2, false, false, true},
                       {"open without a switch", 3, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m.sections[(size_t)c.section].open = c.open;
        m.outlineTop = c.top;
        m.outlineBottom = c.bottom;
        HTLBSectionHeaderComponent header(6, t, m, m.at(c.section), false);
        header.setSize(300, 20);
        const juce::Image img = header.createComponentSnapshot(header.getLocalBounds(), true, 1.0f);
        plix_gui_harness::saveImage(img, juce::String("HierarchicalTableListBox-header-") + juce::String(c.what).replace(" ", "-"));
        EXPECT_TRUE(colours_near(img.getPixelAt(150, 10), ground, 2));
        EXPECT_EQ(colours_near(img.getPixelAt(150, 0), line, 2), c.top);
        EXPECT_EQ(colours_near(img.getPixelAt(150, 19), line, 2), c.bottom);
        EXPECT_EQ(colours_near(img.getPixelAt(13, 7), ink, 60), c.open);   // down: wide at the top
        EXPECT_EQ(colours_near(img.getPixelAt(11, 10), ink, 60) && !colours_near(img.getPixelAt(13, 6), ink, 60),
                  !c.open);                                                // right: wide at the left
        bool name = false, right = false;
        for (int y = 0; y < 20; y++) {
            for (int x = 26; x < 40; x++)
                name = name || colours_near(img.getPixelAt(x, y), ink, 90);
            for (int x = 250; x < 295; x++)
                right = right || colours_near(img.getPixelAt(x, y), ink, 90);
        }
        EXPECT_TRUE(name);
        const bool hasSwitch = c.open && c.section == 2;
        EXPECT_EQ(right, hasSwitch);
        const juce::Font font = PlixLookAndFeel::systemFont(15.0f, true);
        EXPECT_EQ(header.getShowMoreX(),
                  hasSwitch ? 300 - juce::roundToInt(font.getStringWidthFloat("Show 6 More")) - 5 : 0);
    }
}

TEST(HierarchicalTableListBox, PressesOnAHeaderToggle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    t.setSize(300, 200);
    HTLBSectionHeaderComponent header(6, t, m, m.at(2), false);
    header.setSize(300, 20);
    // Before any paint the switch's edge is 0: a press anywhere right of the triangle switches.
    header.mouseDown(lists_test::eventAt(header, 40, 10));
    EXPECT_TRUE(m.sections[2].showsAll);
    header.mouseDown(lists_test::eventAt(header, 10, 10));
    EXPECT_FALSE(m.sections[2].open);
    header.mouseDoubleClick(lists_test::eventAt(header, 200, 10, 2));
    EXPECT_TRUE(m.sections[2].open);
    // Once painted, only a press right of the switch's edge switches.
    (void)header.createComponentSnapshot(header.getLocalBounds());
    ASSERT_GT(header.getShowMoreX(), 40);
    header.mouseDown(lists_test::eventAt(header, 40, 10));
    EXPECT_TRUE(m.sections[2].showsAll);
    header.mouseDown(lists_test::eventAt(header, (float)header.getShowMoreX() + 2, 10));
    EXPECT_FALSE(m.sections[2].showsAll);
    EXPECT_EQ(m.log, (std::vector<std::string>{"showsall 2", "opening 2", "opening 2", "showsall 2"}));
}

TEST(HierarchicalTableListBox, TheTableModelsCallsGoToTheModelInSectionTerms)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TableModel m;
    hierarchicalTableListBoxFill(m);
    HierarchicalTableListBox t("table", &m);
    t.cellClicked(7, 2, lists_test::eventAt(t, 1, 1));
    t.cellClicked(6, 2, lists_test::eventAt(t, 1, 1));  // a header: nothing
    t.cellDoubleClicked(12, 3, lists_test::eventAt(t, 1, 1, 2));
    t.selectedRowsChanged(3);
    t.selectedRowsChanged(6);
    t.selectedRowsChanged(-1);
    t.returnKeyPressed(6);
    t.deleteKeyPressed(8);
    t.deleteKeyPressed(-1);
    t.mouseEnteredCell(7, 1, lists_test::eventAt(t, 1, 1));
    t.mouseEnteredCell(6, 1, lists_test::eventAt(t, 1, 1));  // a header: nothing
    t.mouseMovedInCell(7, 2, lists_test::eventAt(t, 1, 1));
    t.mouseExitedCell(7, 1, lists_test::eventAt(t, 1, 1));
    EXPECT_EQ(m.log, (std::vector<std::string>{"clicked 2 0 2", "doubleclicked 3 0 3", "selected 0 3 0",
                                               "unselected", "unselected", "return 2 -1 0", "delete 2 1 0",
                                               "nothingselected " + std::to_string(juce::KeyPress::deleteKey),
                                               "entered 2 0 1", "moved 2 0 2", "exited 2 0 1"}));
    EXPECT_EQ(t.getCellTooltip(8, 3), "2 1 3");
    EXPECT_EQ(t.getCellTooltip(6, 3), "");
    EXPECT_EQ(t.getColumnAutoSizeWidth(2), 32);  // the widest section's
    juce::SparseSet<int> rows;
    rows.addRange({6, 9});
    void *s = nullptr;
    const juce::SparseSet<int> inSection = t.transformRows(rows, &s);
    EXPECT_EQ(s, m.at(2));
    EXPECT_EQ(inSection.getRange(0), juce::Range<int>(-1, 2));
}

} // namespace
} // namespace HierarchicalTableListBox_tests
