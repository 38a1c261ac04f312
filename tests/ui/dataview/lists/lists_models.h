// Models for the list box tests: sections described by a small record each, and every call the list boxes
// make that a test looks at written into a log ("clicked 1 3", "entered 0 2 20").
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/dataview/lists/IrregularListBox.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace lists_test {

/* A mouse event at a point of a component, as the list boxes' handlers get it (clicks: 1 or 2). */
inline juce::MouseEvent eventAt(juce::Component &c, float x, float y, int clicks = 1,
                                juce::ModifierKeys mods = juce::ModifierKeys())
{
    // One time and one point serve both the event and its mouse-down, and the last argument says
    // no drag took place, so handlers get a click that never moved.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, now, {x, y}, now, clicks, false);
}

// A section holds only a count of items, no rows of its own; names and cell texts are made from
// the row number when asked for. The lists change open and showsAll through the models' setters,
// the other fields change only when a test writes them.
struct Section {
    std::string name;
    int items = 0;
    bool headerVisible = true;
    bool open = true;
    bool showsAll = false;
    int defaultShowing = 20;
    bool selectable = false;
};

/* The index of a section in the model, as its opaque pointer. */
inline int sectionIndex(const std::deque<Section> &all, void *s)
{
    // Compares addresses and never reads through s, so sections with equal fields stay distinct
    // and null gives -1 without harm.
    for (size_t i = 0; i < all.size(); i++)
        if (&all[i] == s)
            return (int)i;
    return -1;
}

// Answers the list box from the section records and writes its notifications into log in the order
// they come. The opaque pointer handed out by getSectionAtIndex comes back in the other calls,
// where of() reads the record and idx() turns it into the number that is logged.
struct ListModel : HierarchicalListBoxModel {
    // Addresses hold while sections are added at either end; inserting in the middle, or clearing,
    // would leave a list box with stale pointers.
    std::deque<Section> sections;  // a deque keeps the sections' addresses when sections are added
    std::vector<std::string> log;
    bool circular = true, topSelectable = false;

    // Does no range check; getSectionAtIndex tests the index before coming here.
    void *at(int i) { return &sections[(size_t)i]; }
    // Needs a pointer that came from at(); null must be ruled out first, as isSectionOpen does.
    Section &of(void *s) { return *static_cast<Section *>(s); }
    int idx(void *s) { return sectionIndex(sections, s); }
    void note(const std::string &s) { log.push_back(s); }

    int getNumSections() override { return (int)sections.size(); }
    // With three sections, indices -1 and 3 both give null.
    void *getSectionAtIndex(int i) override { return i >= 0 && i < (int)sections.size() ? at(i) : nullptr; }
    bool sectionHeaderIsSelectable(void *s) override { return of(s).selectable; }
    // The null test has to come first, since of() would read through the pointer; a null section
    // counts as closed.
    bool isSectionOpen(void *s) override { return s != nullptr && of(s).open; }
    // Changes the record without logging. The "opening" entry comes from sectionOpeningChanged
    // alone, so the log shows whether the list box announced the change, not merely that it set
    // it.
    void sectionSetOpen(void *s, bool o) override { of(s).open = o; }
    bool sectionShowsAll(void *s) override { return of(s).showsAll; }
    void sectionSetShowsAll(void *s, bool a) override { of(s).showsAll = a; }
    bool isSectionHeaderVisible(void *s) override { return s != nullptr && of(s).headerVisible; }
    void topWasSelected() override { note("top"); }
    // The full count, whether or not the section is closed or showing only its default number of
    // items.
    int getNumRowsForSection(void *s) override { return of(s).items; }
    juce::String getSectionHeaderName(void *s) override { return of(s).name; }
    int getSectionDefaultShowingItemCount(void *s) override { return of(s).defaultShowing; }
    void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *, juce::String &name,
                        juce::String &description) override
    {
        // Hands back a null image and leaves the second image, an unnamed pointer, untouched.
        icon = juce::Image();
        name = juce::String(of(s).name) + " item " + juce::String(row);
        description = "about " + juce::String(row);
    }
    void sectionOpeningChanged(void *s) override { note("opening " + std::to_string(idx(s))); }
    void sectionShowingAllChanged(void *s) override { note("showingall " + std::to_string(idx(s))); }
    void sectionItemClicked(void *s, int row, const juce::MouseEvent &) override
    {
        note("clicked " + std::to_string(idx(s)) + " " + std::to_string(row));
    }
    void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) override
    {
        note("doubleclicked " + std::to_string(idx(s)) + " " + std::to_string(row));
    }
    bool sectionHeaderClicked(void *s, const juce::MouseEvent &) override
    {
        note("headerclicked " + std::to_string(idx(s)));
        return false;
    }
    void selectedRowsChangedInSection(void *s, int row) override
    {
        note("selected " + std::to_string(idx(s)) + " " + std::to_string(row));
    }
    void deleteKeyPressed(void *s, int row) override
    {
        note("delete " + std::to_string(idx(s)) + " " + std::to_string(row));
    }
    void returnKeyPressed(void *s, int row) override
    {
        note("return " + std::to_string(idx(s)) + " " + std::to_string(row));
    }
    bool getSelectionIsCircular() override { return circular; }
    bool getTopIsSelectable() override { return topSelectable; }
    juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override
    {
        // Without this an empty set would still give a text such as "drag 1 0 0", because a
        // SparseSet read past its end yields 0.
        if (rows.isEmpty())
            return {};
        // Holds the section, the first row and the number of rows: rows 2, 3 and 5 of section 1
        // give "drag 1 2 3", so gaps in the selection don't show.
        return "drag " + juce::String(idx(s)) + " " + juce::String(rows[0]) + " " + juce::String(rows.size());
    }
};

// Works as ListModel does, but its entries name a cell: section, row, column. The flags and the
// icon apply to every section alike, since the callbacks that return them ignore the section.
struct TableModel : HierarchicalTableListBoxModel {
    std::deque<Section> sections;
    std::vector<std::string> log;
    bool gradient = false;
    bool outlineTop = false, outlineBottom = false;
    juce::Image icon;

    void *at(int i) { return &sections[(size_t)i]; }
    Section &of(void *s) { return *static_cast<Section *>(s); }
    int idx(void *s) { return sectionIndex(sections, s); }
    void note(const std::string &s) { log.push_back(s); }
    std::string cell(void *s, int row, int col)
    {
        // Section 0, row 2, column 20 gives "0 2 20". The log entries and the tooltips share this
        // form, so changing it changes what tests must expect of both.
        return std::to_string(idx(s)) + " " + std::to_string(row) + " " + std::to_string(col);
    }

    int getNumSections() override { return (int)sections.size(); }
    void *getSectionAtIndex(int i) override { return i >= 0 && i < (int)sections.size() ? at(i) : nullptr; }
    bool sectionHeaderIsSelectable(void *s) override { return of(s).selectable; }
    bool isSectionOpen(void *s) override { return s != nullptr && of(s).open; }
    void sectionSetOpen(void *s, bool o) override { of(s).open = o; }
    bool sectionShowsAll(void *s) override { return of(s).showsAll; }
    void sectionSetShowsAll(void *s, bool a) override { of(s).showsAll = a; }
    bool isSectionHeaderVisible(void *s) override { return s != nullptr && of(s).headerVisible; }
    void topWasSelected() override { note("top"); }
    bool sectionHeaderDrawsGradient(void *) override { return gradient; }
    int getNumRowsForSection(void *s) override { return of(s).items; }
    juce::String getSectionHeaderName(void *s) override { return of(s).name; }
    int getSectionDefaultShowingItemCount(void *s) override { return of(s).defaultShowing; }
    juce::Image getSectionHeaderIcon(void *) override { return icon; }
    juce::Font getSectionHeaderFont(void *) override { return juce::Font(13.0f); }
    void paintSectionCell(juce::Graphics &g, void *s, int row, int col, int w, int h, bool) override
    {
        g.setColour(juce::Colours::black);
        g.setFont(12.0f);
        g.drawText(juce::String(idx(s)) + ":" + juce::String(row) + ":" + juce::String(col), 2, 0, w - 4, h,
                   juce::Justification::centredLeft, true);
    }
    void paintSectionRowBackground(juce::Graphics &g, void *s, int row, int w, int h, bool selected) override
    {
        // Takes the colour from the model's own callback, so the painted row and the colour
        // reported for it can't drift apart.
        g.setColour(getSectionItemBackgroundColour(s, row, selected));
        g.fillRect(0, 0, w, h);
    }
    juce::Component *refreshComponentForSectionCell(void *, int, int, bool, juce::Component *existing) override
    {
        // Takes ownership of the old component: it is gone after this call and the caller must use
        // the returned null instead. Deleting null does nothing.
        delete existing;
        return nullptr;
    }
    void sectionOpeningChanged(void *s) override { note("opening " + std::to_string(idx(s))); }
    void sectionShowsAllChanged(void *s) override { note("showsall " + std::to_string(idx(s))); }
    void sectionCellClicked(void *s, int row, int col, const juce::MouseEvent &) override
    {
        note("clicked " + cell(s, row, col));
    }
    void sectionCellDoubleClicked(void *s, int row, int col, const juce::MouseEvent &) override
    {
        note("doubleclicked " + cell(s, row, col));
    }
    void backgroundClicked(const juce::MouseEvent &) override { note("background"); }
    void sortOrderChanged(int col, bool) override { note("sort " + std::to_string(col)); }
    juce::String getSectionCellTooltip(void *s, int row, int col) override { return cell(s, row, col); }
    juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) override { return {}; }
    void mouseEnteredSectionCell(void *s, int row, int col, const juce::MouseEvent &) override
    {
        note("entered " + cell(s, row, col));
    }
    void mouseExitedSectionCell(void *s, int row, int col, const juce::MouseEvent &) override
    {
        note("exited " + cell(s, row, col));
    }
    void mouseMovedInSectionCell(void *s, int row, int col, const juce::MouseEvent &) override
    {
        note("moved " + cell(s, row, col));
    }
    void paintBackground(juce::Graphics &, int, int, int, int) override {}
    // A key press has no column, so 0 stands in for it: return on row 3 of section 1 logs "return
    // 1 3 0".
    void returnKeyPressedInSection(void *s, int row) override { note("return " + cell(s, row, 0)); }
    void deleteKeyPressedInSection(void *s, int row) override { note("delete " + cell(s, row, 0)); }
    bool otherKeyPressedInSection(const juce::KeyPress &, void *, int) override { return false; }
    bool keyPressedWhenNothingSelected(const juce::KeyPress &k) override
    {
        // The key is logged as its numeric code, so a test builds the expected entry from the same
        // KeyPress constant.
        note("nothingselected " + std::to_string(k.getKeyCode()));
        return false;
    }
    bool ignoreAllKeyPresses() override { return false; }
    juce::Colour getSectionHeaderBackgroundColour(void *, bool selected) override
    {
        return selected ? juce::Colour(0xff4080ff) : juce::Colour(0xffc0c0c0);
    }
    juce::Colour getSectionHeaderTextColour(void *, bool) override { return juce::Colour(0xff800000); }
    juce::Colour getSectionItemBackgroundColour(void *, int row, bool selected) override
    {
        if (selected)
            return juce::Colour(0xff80c0ff);
        // Even rows are grey and odd ones white; selection, tested above, wins over the stripes.
        return (row & 1) ? juce::Colours::white : juce::Colour(0xfff0f0f0);
    }
    void getSectionHeaderOutline(bool &top, bool &bottom) override
    {
        top = outlineTop;
        bottom = outlineBottom;
    }
    juce::Colour getSectionHeaderOutlineColour(void *, bool) override { return juce::Colour(0xff00a000); }
    void selectedRowsChangedInSection(void *s, int row) override { note("selected " + cell(s, row, 0)); }
    void allRowsUnselected() override { note("unselected"); }
    // Differs by section and by column, so a test can tell whose width was used: for column 3,
    // sections 0, 1 and 2 give 3, 13 and 23.
    int getColumnAutoSizeWidthForSection(void *s, int col) override { return 10 * idx(s) + col; }
};

// Rows are plain line counts. After changing lines a test must tell the list, through
// updateContent, rowsAppended or rowsChanged, because the list answers from its own prefix table.
struct IrregularModel : IrregularListBoxModel {
    std::vector<int> lines;
    std::vector<std::string> log;
    juce::String dragText = "rows";
    // Kept in the order asked, repeats included, so a test comparing it with a set of rows sorts
    // it and drops duplicates first.
    std::vector<int> askedLinesFor;  // rows asked since the last clear, beyond the prefix table's build
    // Switched on after the list is built, or the reads that first fill the table would be
    // recorded too.
    bool recordAsks = false;

    int getNumRows() override { return (int)lines.size(); }
    int getLinesForRow(int row) override
    {
        if (recordAsks)
            askedLinesFor.push_back(row);
        // Rows outside the list count as one line. An empty list's single row component asks about
        // row -1 and gets 1 here rather than an access out of bounds.
        return row >= 0 && row < (int)lines.size() ? lines[(size_t)row] : 1;
    }
    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        // Only rows below 0 are logged, so painting real rows leaves the log free for exact
        // comparisons such as a lone "selection 3".
        if (row < 0)
            log.push_back("painted -1");
        // Fills the whole row before the text, so nothing painted earlier shows through. Stripe,
        // selection colour and row number make a misplaced row show up when two pictures are
        // compared pixel by pixel.
        g.fillAll(selected ? juce::Colour(0xff3050f0) : ((row & 1) ? juce::Colours::white : juce::Colour(0xffe0e0e0)));
        g.setColour(juce::Colours::black);
        g.drawText("row " + juce::String(row), 2, 0, w - 4, h, juce::Justification::centredLeft, true);
    }
    void listBoxItemClicked(int row, const juce::MouseEvent &) override { log.push_back("clicked " + std::to_string(row)); }
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override
    {
        log.push_back("doubleclicked " + std::to_string(row));
    }
    void listBoxItemMouseMoved(int row, const juce::MouseEvent &) override { log.push_back("moved " + std::to_string(row)); }
    void backgroundClicked(const juce::MouseEvent &) override { log.push_back("background"); }
    void selectedRowsChanged(int last) override { log.push_back("selection " + std::to_string(last)); }
    void deleteKeyPressed(int last) override { log.push_back("delete " + std::to_string(last)); }
    void returnKeyPressed(int last) override { log.push_back("return " + std::to_string(last)); }
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override
    {
        // Emptying dragText makes the description an empty string whatever rows are selected.
        if (dragText.isEmpty())
            return juce::String();
        // Works on a copy, so dragText doesn't grow with each call.
        juce::String text = dragText;
        // Here i counts through the set and rows[i] is the row itself: rows 1, 2 and 5 give "rows
        // 1 2 5".
        for (int i = 0; i < rows.size(); i++)
            text << " " << rows[i];
        return text;
    }

    // Matches whole entries, so counting "return 1" doesn't take in "return 12".
    int count(const std::string &entry) const { return (int)std::count(log.begin(), log.end(), entry); }
};

} // namespace lists_test
