// The list boxes of the data views, off screen (components laid out and painted into images, no window):
// the multi-line list with 1,000 and 100,000 rows of 1 to 5 lines, a scroll step (the view moved by one
// line and its row components updated) and a click's row look-up (the row at a point), against the GUI
// library's ListBox with the same rows at one line each in the same run; and a full repaint of a sectioned
// table of 100 sections of 100 rows against a plain TableListBox painting the same 10,000 texts.
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/dataview/lists/IrregularListBox.h"

#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace {

// Pixel sizes used by both sides of each comparison, so they fill the same area. At 16 pixels a
// line, 600 pixels show 37 whole one-line rows and half of another; the multi-line list shows
// fewer rows, as its rows are 1 to 5 lines high.
constexpr int kLine = 16, kWidth = 400, kHeight = 600;

// Both list models paint through this, so a row's own drawing is the same on each side. The height
// passed in is the whole row's, so in a row of several lines the number sits at its vertical
// centre.
void paintRow(juce::Graphics &g, int row, int w, int h, bool selected)
{
    g.fillAll(selected ? juce::Colours::lightblue : ((row & 1) ? juce::Colours::white : juce::Colours::whitesmoke));
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(row), 4, 0, w - 8, h, juce::Justification::centredLeft, false);
}

// The length of the vector is the row count, and each entry is that row's height in lines.
struct Irregular : IrregularListBoxModel {
    std::vector<int> lines;
    int getNumRows() override { return (int)lines.size(); }
    // A row outside the vector counts as one line, so the vector is not indexed past its end
    // whatever row is asked for.
    int getLinesForRow(int row) override { return row >= 0 && row < (int)lines.size() ? lines[(size_t)row] : 1; }
    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override { paintRow(g, row, w, h, selected); }
};

struct Plain : juce::ListBoxModel {
    int rows = 0;
    int getNumRows() override { return rows; }
    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override { paintRow(g, row, w, h, selected); }
};

// Lists of n rows, shown (laid out) but not on the desktop.
struct IrregularSetup {
    // The model stands before the list because the list is built with its address, and members are
    // destroyed in reverse order: the list goes first, while its model still exists.
    Irregular model;
    IrregularListBox list{"list", &model};
    explicit IrregularSetup(int n)
    {
        // The fixed seed repeats the same row heights for a given n, so runs can be compared. With
        // 3 lines a row on average, 1,000 rows come to about 3,000 lines, or 48,000 pixels,
        // against 16,000 in the plain list.
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> lines(1, 5);
        model.lines.resize((size_t)n);
        for (int &l : model.lines)
            l = lines(rng);
        list.setBounds(0, 0, kWidth, kHeight);
        list.setVisible(true);
        list.setLineHeight(kLine);
    }
};

struct PlainSetup {
    Plain model;
    // Declared after the model it points to, as in the setup above, and so destroyed before it.
    juce::ListBox list{"plain", &model};
    explicit PlainSetup(int n)
    {
        model.rows = n;
        list.setRowHeight(kLine);
        list.setBounds(0, 0, kWidth, kHeight);
        list.setVisible(true);
        // ListBox keeps its own row count, so it has to read the model again after rows went from
        // 0 to n.
        list.updateContent();
    }
};

// One scroll step: down by a line from the middle, then back (two steps per iteration).
template <class Setup>
void scrollSteps(benchmark::State &state)
{
    // Built before the timed loop, so neither filling the model nor the first layout is measured.
    Setup s((int)state.range(0));
    auto *vp = s.list.getViewport();
    // Starting halfway down keeps both moves clear of the ends, where the viewport would clamp
    // them. For 1,000 plain rows the content is 16,000 pixels high, so the view goes from 8,000 to
    // 8,016 and back.
    const int middle = vp->getViewedComponent()->getHeight() / 2;
    vp->setViewPosition(0, middle);
    for (auto _ : state) {
        vp->setViewPosition(0, middle + kLine);
        // Going back makes the next iteration's first move a real change too; setting a viewport
        // to the position it already has would move nothing.
        vp->setViewPosition(0, middle);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Works for either setup, which needs a constructor from a row count and a member named list. The
// heights looked up are drawn beforehand, so the random generator stays out of the timing.
template <class Setup>
void rowLookups(benchmark::State &state)
{
    Setup s((int)state.range(0));
    auto *vp = s.list.getViewport();
    vp->setViewPosition(0, vp->getViewedComponent()->getHeight() / 2);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> y(0, kHeight - 1);
    std::vector<int> ys(1024);
    for (int &v : ys)
        v = y(rng);
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division and relies on the table holding exactly 1024
        // entries: after 1023 comes 0 again. DoNotOptimize keeps the otherwise unused result from
        // being dropped.
        benchmark::DoNotOptimize(s.list.getRowContainingPosition(100, ys[i++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_IrregularScrollStep(benchmark::State &state) { scrollSteps<IrregularSetup>(state); }
void BM_ListBoxScrollStep(benchmark::State &state) { scrollSteps<PlainSetup>(state); }
void BM_IrregularRowAtPoint(benchmark::State &state) { rowLookups<IrregularSetup>(state); }
void BM_ListBoxRowAtPoint(benchmark::State &state) { rowLookups<PlainSetup>(state); }
// Two sizes a hundredfold apart show whether the cost of a step or a look-up grows with the number
// of rows.
BENCHMARK(BM_IrregularScrollStep)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ListBoxScrollStep)->Arg(1000)->Arg(100000);
BENCHMARK(BM_IrregularRowAtPoint)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ListBoxRowAtPoint)->Arg(1000)->Arg(100000);

//==============================================================================
constexpr int kSections = 100, kRowsEach = 100, kColumns = 4;

// Section 3, row 7, column 2 gives "3.7.2". The string is built on every cell paint, so its cost
// is part of both repaint timings.
juce::String cellText(int section, int row, int column)
{
    return juce::String(section) + "." + juce::String(row) + "." + juce::String(column);
}

void paintCellText(juce::Graphics &g, const juce::String &text, int w, int h)
{
    g.setColour(juce::Colours::black);
    g.drawText(text, 2, 0, w - 4, h, juce::Justification::centredLeft, true);
}

struct Sectioned : HierarchicalTableListBoxModel {
    // Filled once in the constructor and not resized afterwards, so the addresses handed out stay
    // valid as long as the model; push_back on a deque does not move earlier elements either.
    std::deque<int> sections;  // each the section's number; its address is the opaque pointer
    Sectioned()
    {
        for (int i = 0; i < kSections; i++)
            sections.push_back(i);
    }
    // Takes only pointers that came from getSectionAtIndex; a null one would be dereferenced.
    int number(void *s) { return *static_cast<int *>(s); }
    int getNumSections() override { return kSections; }
    void *getSectionAtIndex(int i) override { return &sections[(size_t)i]; }
    // Every section stays open and shows all its rows, since the setter below does nothing. That
    // keeps the row total at 100 times 100, matching the plain table.
    bool isSectionOpen(void *) override { return true; }
    void sectionSetOpen(void *, bool) override {}
    bool sectionShowsAll(void *) override { return true; }
    bool isSectionHeaderVisible(void *) override { return true; }
    bool sectionHeaderDrawsGradient(void *) override { return false; }
    int getNumRowsForSection(void *) override { return kRowsEach; }
    juce::String getSectionHeaderName(void *s) override { return "Section " + juce::String(number(s)); }
    int getSectionDefaultShowingItemCount(void *) override { return 0; }
    juce::Image getSectionHeaderIcon(void *) override { return {}; }
    juce::Font getSectionHeaderFont(void *) override { return juce::Font(13.0f); }
    void paintSectionCell(juce::Graphics &g, void *s, int row, int col, int w, int h, bool) override
    {
        paintCellText(g, cellText(number(s), row, col), w, h);
    }
    void paintSectionRowBackground(juce::Graphics &g, void *, int row, int w, int h, bool selected) override
    {
        // The null section is fine here because the colour depends only on the row and the
        // selection.
        g.setColour(getSectionItemBackgroundColour(nullptr, row, selected));
        g.fillRect(0, 0, w, h);
    }
    juce::Component *refreshComponentForSectionCell(void *, int, int, bool, juce::Component *existing) override
    {
        // Cells are painted, not made of components: a component passed in is deleted, as
        // ownership comes with it, and null is returned. Deleting null does nothing.
        delete existing;
        return nullptr;
    }
    void sectionCellClicked(void *, int, int, const juce::MouseEvent &) override {}
    void sectionCellDoubleClicked(void *, int, int, const juce::MouseEvent &) override {}
    void backgroundClicked(const juce::MouseEvent &) override {}
    void sortOrderChanged(int, bool) override {}
    juce::String getSectionCellTooltip(void *, int, int) override { return {}; }
    juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) override { return {}; }
    void mouseEnteredSectionCell(void *, int, int, const juce::MouseEvent &) override {}
    void mouseExitedSectionCell(void *, int, int, const juce::MouseEvent &) override {}
    void mouseMovedInSectionCell(void *, int, int, const juce::MouseEvent &) override {}
    void paintBackground(juce::Graphics &, int, int, int, int) override {}
    void returnKeyPressedInSection(void *, int) override {}
    void deleteKeyPressedInSection(void *, int) override {}
    bool otherKeyPressedInSection(const juce::KeyPress &, void *, int) override { return false; }
    bool keyPressedWhenNothingSelected(const juce::KeyPress &) override { return false; }
    bool ignoreAllKeyPresses() override { return false; }
    juce::Colour getSectionHeaderBackgroundColour(void *, bool) override { return juce::Colours::lightgrey; }
    juce::Colour getSectionHeaderTextColour(void *, bool) override { return juce::Colours::darkgrey; }
    juce::Colour getSectionItemBackgroundColour(void *, int row, bool selected) override
    {
        // The same striping as the plain table. As a section has an even number of rows, a row's
        // parity is the same counted within its section or over the whole table: row 101 is row 1
        // of section 1, both odd.
        return selected ? juce::Colours::lightblue : ((row & 1) ? juce::Colours::white : juce::Colours::whitesmoke);
    }
    void getSectionHeaderOutline(bool &top, bool &bottom) override { top = bottom = false; }
    juce::Colour getSectionHeaderOutlineColour(void *, bool) override { return juce::Colours::grey; }
    void selectedRowsChangedInSection(void *, int) override {}
    void allRowsUnselected() override {}
    int getColumnAutoSizeWidthForSection(void *, int) override { return 0; }
};

// The same texts in a plain table, row r holding section r / 100's row r % 100.
struct PlainTable : juce::TableListBoxModel {
    int getNumRows() override { return kSections * kRowsEach; }
    void paintRowBackground(juce::Graphics &g, int row, int w, int h, bool selected) override
    {
        g.setColour(selected ? juce::Colours::lightblue : ((row & 1) ? juce::Colours::white : juce::Colours::whitesmoke));
        g.fillRect(0, 0, w, h);
    }
    void paintCell(juce::Graphics &g, int row, int col, int w, int h, bool) override
    {
        // Row 1234 becomes section 12, row 34, so its texts start with "12.34.".
        paintCellText(g, cellText(row / kRowsEach, row % kRowsEach, col), w, h);
    }
};

template <class Table>
void addColumns(Table &t)
{
    // Column ids start at 1 because the table header does not accept 0 as an id. Four columns of
    // 100 pixels fill the width of 400.
    for (int c = 1; c <= kColumns; c++)
        t.getHeader().addColumn("c" + juce::String(c), c, kWidth / kColumns);
}

// A full repaint of the table's visible area, at a place in the middle (a section's header on screen).
template <class Table>
void repaintWhole(benchmark::State &state, Table &t)
{
    // Columns, size and content come first, because the middle position is worked out from the
    // height of the laid-out content.
    addColumns(t);
    t.setBounds(0, 0, kWidth, kHeight);
    t.setVisible(true);
    t.updateContent();
    t.getViewport()->setViewPosition(0, t.getViewport()->getViewedComponent()->getHeight() / 2);
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        // Paints the table and its child components straight into the image, so no window is
        // needed. The Graphics object is made anew in each iteration and is timed on both sides
        // alike.
        t.paintEntireComponent(g, false);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SectionedTableRepaint(benchmark::State &state)
{
    // Declared before the table that holds its address, so it outlives it.
    Sectioned model;
    HierarchicalTableListBox t("sectioned", &model);
    repaintWhole(state, t);
}

void BM_TableListBoxRepaint(benchmark::State &state)
{
    PlainTable model;
    juce::TableListBox t("plain", &model);
    repaintWhole(state, t);
}
BENCHMARK(BM_SectionedTableRepaint);
BENCHMARK(BM_TableListBoxRepaint);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
