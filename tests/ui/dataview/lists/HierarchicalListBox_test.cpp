// The sectioned list box without a window: flat rows to (section, row) and back for open, closed, shortened
// and header-less sections; header clicks opening, closing and switching "Show More"; the keys forwarded in
// section terms; rows of a drag converted; a header row painted with its triangle, count and switch, and an
// item row with the model's background.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/dataview/lists/lists_models.h"
#include "ui/scoped_theme_colour.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace HierarchicalListBox_tests {
namespace {

using lists_test::ListModel;
using lists_test::Section;

// A: no header, 5 items; B: closed; C: 25 items cut to 20; D: 25 items showing all; E: no header and closed;
// F: exactly 20 items. Rows: 5 + 1 + 21 + 26 + 0 + 21 = 74.
void fill(ListModel &m)
{
    m.sections = {{"A", 5, false, true},       {"B", 3, true, false},       {"C", 25, true, true},
                  {"D", 25, true, true, true}, {"E", 4, false, false},      {"F", 20, true, true}};
}

TEST(HierarchicalListBox, FlatRowsMapToSectionsAndBack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    EXPECT_EQ(list.getNumRows(), 74);
    const int counts[] = {5, 1, 21, 26, 0, 21};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(list.sectionRowCount(m.at(i)), counts[i]) << m.sections[(size_t)i].name;

    struct Case {
        int flat, section, row;
        bool header;
    } const cases[] = {{0, 0, 0, false},   {4, 0, 4, false},   {5, 1, -1, true},   {6, 2, -1, true},
                       {7, 2, 0, false},   {26, 2, 19, false}, {27, 3, -1, true},  {28, 3, 0, false},
                       {52, 3, 24, false}, {53, 5, -1, true},  {54, 5, 0, false},  {73, 5, 19, false},
                       {74, -1, 77, false}, {-1, -1, 77, false}};
    for (const Case &c : cases) {
        void *s = m.at(0);
        int row = 77;  // left alone for a row in no section
        bool header = true;
        list.rowToSectionAndRow(c.flat, &s, row, header);
        EXPECT_EQ(c.section < 0 ? nullptr : m.at(c.section), s) << "flat " << c.flat;
        EXPECT_EQ(row, c.row) << "flat " << c.flat;
        EXPECT_EQ(header, c.header) << "flat " << c.flat;
        if (c.section >= 0) {
            int back = -5;
            list.sectionAndRowToRow(s, row, back);
            EXPECT_EQ(back, c.flat) << "back from flat " << c.flat;
        }
    }
    // A closed section's rows still count from its start; a section the model lacks gives 0.
    int flat = -5;
    list.sectionAndRowToRow(m.at(1), 0, flat);
    EXPECT_EQ(flat, 6);
    Section stranger;
    list.sectionAndRowToRow(&stranger, 3, flat);
    EXPECT_EQ(flat, 0);
}

TEST(HierarchicalListBox, HeaderClicksOpenCloseAndSwitchShowMore)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    list.setSize(300, 400);
    list.updateContent();
    // C's header (row 6): right of the triangle it shows all 25, then 20 again.
    list.listBoxItemClicked(6, lists_test::eventAt(list, 100, 10));
    EXPECT_EQ(list.sectionRowCount(m.at(2)), 26);
    EXPECT_EQ(list.getNumRows(), 79);
    EXPECT_EQ(m.log, (std::vector<std::string>{"headerclicked 2", "showingall 2"}));
    list.listBoxItemClicked(6, lists_test::eventAt(list, 100, 10));
    EXPECT_EQ(list.sectionRowCount(m.at(2)), 21);
    // On the triangle (x <= 17) it closes; a double click anywhere opens it again.
    m.log.clear();
    list.listBoxItemClicked(6, lists_test::eventAt(list, 17, 10));
    EXPECT_EQ(list.sectionRowCount(m.at(2)), 1);
    list.listBoxItemDoubleClicked(6, lists_test::eventAt(list, 200, 10, 2));
    EXPECT_EQ(list.sectionRowCount(m.at(2)), 21);
    EXPECT_EQ(m.log, (std::vector<std::string>{"headerclicked 2", "opening 2", "opening 2"}));
    // F has exactly its default count: a click right of the triangle reaches the model and nothing else.
    m.log.clear();
    void *s = nullptr;
    int row = 0;
    bool header = false;
    list.rowToSectionAndRow(53, &s, row, header);
    ASSERT_TRUE(header);
    ASSERT_EQ(s, m.at(5));
    list.listBoxItemClicked(53, lists_test::eventAt(list, 100, 10));
    EXPECT_EQ(m.log, (std::vector<std::string>{"headerclicked 5"}));
    EXPECT_EQ(list.getNumRows(), 74);
    // An item row's click and double click reach the model in section terms.
    m.log.clear();
    list.listBoxItemClicked(8, lists_test::eventAt(list, 100, 10));
    list.listBoxItemDoubleClicked(8, lists_test::eventAt(list, 100, 10, 2));
    EXPECT_EQ(m.log, (std::vector<std::string>{"clicked 2 1", "doubleclicked 2 1"}));
}

TEST(HierarchicalListBox, ScrollingToASectionPutsItsHeaderOrFirstItemAtTheTop)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    list.setBounds(0, 0, 300, 200);  // ten rows of 20 on screen, 74 rows
    list.updateContent();
    struct Case {
        int section, topRow;
    } const cases[] = {{2, 6}, {3, 27}, {0, 0}, {5, 53}};
    for (const Case &c : cases) {
        list.scrollToSectionHeader(m.at(c.section));
        EXPECT_EQ(list.getViewport()->getViewPositionY(), 20 * c.topRow) << m.sections[(size_t)c.section].name;
    }
    // Everything on screen: the top.
    m.sections.resize(2);
    list.updateContent();
    list.scrollToSectionHeader(m.at(1));
    EXPECT_EQ(list.getViewport()->getViewPositionY(), 0);
}

TEST(HierarchicalListBox, KeysAndSelectionReachTheModelInSectionTerms)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    list.deleteKeyPressed(3);
    list.returnKeyPressed(6);    // a header: row -1
    list.deleteKeyPressed(500);  // in no section: null section and row 0
    list.returnKeyPressed(-1);
    list.selectedRowsChanged(7);
    list.selectedRowsChanged(6);   // a header: nothing
    list.selectedRowsChanged(-1);  // nothing selected: nothing
    EXPECT_EQ(m.log, (std::vector<std::string>{"delete 0 3", "return 2 -1", "delete -1 0", "return -1 0",
                                               "selected 2 0"}));

    // Rows of a drag starting on a header give a range from -1.
    juce::SparseSet<int> rows;
    rows.addRange({6, 9});
    EXPECT_EQ(list.getDragSourceDescription(rows).toString(), "drag 2 -1 3");
    void *s = m.at(0);
    const juce::SparseSet<int> none = list.transformRows(juce::SparseSet<int>(), &s);
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(list.getDragSourceDescription(juce::SparseSet<int>()).toString(), "");
}

TEST(HierarchicalListBox, AModelWithoutSectionsHasNothingToShow)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Empty : HierarchicalListBoxModel {
        std::vector<std::string> log;
        void deleteKeyPressed(void *s, int row) override
        {
            log.push_back(std::string(s == nullptr ? "null" : "section") + " " + std::to_string(row));
        }
    } m;
    HierarchicalListBox list("list", &m);
    EXPECT_EQ(list.getNumRows(), 0);
    juce::Image img(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(img);
        list.paintListBoxItem(0, g, 100, 20, false);
    }
    EXPECT_EQ(img.getPixelAt(50, 10).getAlpha(), 0);
    EXPECT_EQ(list.refreshComponentForRow(0, false, new juce::Component()), nullptr);  // deleted, not leaked
    list.deleteKeyPressed(0);
    EXPECT_EQ(m.log, (std::vector<std::string>{"null 0"}));
    EXPECT_EQ(m.getSectionHeaderShowMoreText(nullptr), "Show More");
}

// The header is painted by the look-and-feel in the theme's header colours.
TEST(HierarchicalListBox, AHeaderRowShowsItsTriangleCountAndSwitch)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Colour ink(0xff400040);
    ScopedThemeColour text("toolbar_disabled_active", ink), selectedText("toolbar_enabled_off", ink);
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    struct Case {
        const char *what;
        int section;
        bool open, showCount;
    } const cases[] = {{"open, long", 2, true, true}, {"closed", 2, false, true}, {"no count", 2, true, false},
                       {"exactly the default count", 5, true, true}};
    const int W = 320, H = 20;
    juce::Image reference;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m.sections[(size_t)c.section].open = c.open;
        int flat = 0;
        list.sectionAndRowToRow(m.at(c.section), -1, flat);
        juce::Image img(juce::Image::ARGB, W, H, true);
        {
            juce::Graphics g(img);
            if (c.showCount) {
                list.paintListBoxItem(flat, g, W, H, false);
            } else {
                struct NoCount : ListModel {
                    bool getSectionHeaderShowItemCount(void *) override { return false; }
                } other;
                fill(other);
                HierarchicalListBox plain("plain", &other);
                plain.paintListBoxItem(flat, g, W, H, false);
            }
        }
        plix_gui_harness::saveImage(img, juce::String("HierarchicalListBox-header-") + juce::String(c.what).replace(" ", "-").replace(",", ""));
        // The triangle: open points down (ink at the top of the middle, y = 7), closed points right.
        const bool downInk = colours_near(img.getPixelAt(13, 7), ink, 80);
        const bool rightInk = colours_near(img.getPixelAt(11, 10), ink, 80) && !colours_near(img.getPixelAt(13, 6), ink, 80);
        EXPECT_EQ(downInk, c.open);
        EXPECT_EQ(rightInk, !c.open);
        // The switch: ink in the last 40 pixels only for an open section with more items than it shows.
        bool switchInk = false;
        for (int y = 0; y < H; y++)
            for (int x = W - 40; x < W - 5; x++)
                switchInk = switchInk || colours_near(img.getPixelAt(x, y), ink, 100);
        EXPECT_EQ(switchInk, c.open && c.section == 2);
        if (c.section == 2 && c.open && c.showCount)
            reference = img;
        if (!c.showCount) {
            // Without the count the title ends earlier: some pixel right of "C" differs.
            bool differs = false;
            for (int y = 0; y < H; y++)
                for (int x = 40; x < 120; x++)
                    differs = differs || img.getPixelAt(x, y) != reference.getPixelAt(x, y);
            EXPECT_TRUE(differs);
        }
    }
}

TEST(HierarchicalListBox, AnItemRowHasTheModelsBackgroundAndName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedThemeColour text("plixwindow_posttext", juce::Colours::black);
    ListModel m;
    fill(m);
    HierarchicalListBox list("list", &m);
    struct Case {
        int flat;
        bool selected;
        juce::Colour ground;
    } const cases[] = {{0, false, juce::Colours::whitesmoke}, {1, false, juce::Colours::white},
                       {2, true, juce::Colours::lightblue}};
    for (const Case &c : cases) {
        juce::Image img(juce::Image::ARGB, 300, 20, true);
        {
            juce::Graphics g(img);
            list.paintListBoxItem(c.flat, g, 300, 20, c.selected);
        }
        EXPECT_TRUE(colours_near(img.getPixelAt(5, 10), c.ground, 2)) << c.flat;
        EXPECT_TRUE(colours_near(img.getPixelAt(299, 1), c.ground, 2)) << c.flat;
        bool text = false;
        for (int y = 0; y < 20; y++)
            for (int x = 36; x < 80; x++)
                text = text || !colours_near(img.getPixelAt(x, y), c.ground, 40);
        EXPECT_TRUE(text) << c.flat;
    }
}

} // namespace
} // namespace HierarchicalListBox_tests
