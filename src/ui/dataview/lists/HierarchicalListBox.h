/*
** A single-column list whose rows are grouped in sections: each section may show a header row (disclosure
** triangle, title, item count, a "Show More"/"Show Less" switch), and folds away or shows only its first
** items. The list owns no data: a HierarchicalListBoxModel gives sections (opaque pointers), items,
** painting and reactions, and is asked afresh for each call. The list maps its flat rows to (section, row
** within the section; -1 for a header) and forwards every event in those terms.
** Invariants: the flat rows are the sections' row counts laid end to end in model order; the list never
** stores a section nor deletes its model. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_HIERARCHICALLISTBOX_H
#define PLIX_UI_DATAVIEW_LISTS_HIERARCHICALLISTBOX_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/dataview/lists/SectionNavigation.h"
#include "ui/dataview/lists/SectionRows.h"

#include <memory>

class PlixLookAndFeel;

/** What a HierarchicalListBox shows. Every operation has a default; the list box calls all of them except
    getSectionHeaderIcon, sectionItemSelected, sectionHeaderSelected, sectionHeaderDoubleClicked and
    paintBackground, which are there for the models' owners. */
class HierarchicalListBoxModel {
public:
    virtual ~HierarchicalListBoxModel() = default;

    virtual int getNumSections();
    virtual void *getSectionAtIndex(int index);
    virtual bool sectionHeaderIsSelectable(void *s);
    virtual bool isSectionOpen(void *s);
    virtual void sectionSetOpen(void *s, bool open);
    virtual bool sectionShowsAll(void *s);
    virtual void sectionSetShowsAll(void *s, bool all);
    virtual bool isSectionHeaderVisible(void *s);
    virtual void topWasSelected();
    virtual int getNumRowsForSection(void *s);
    /** True when the section has more items than its default showing count (which is not 0). */
    virtual bool sectionShowsMoreOrLess(void *s);
    virtual juce::String getSectionHeaderName(void *s);
    /** 20; 0 shows every item always. */
    virtual int getSectionDefaultShowingItemCount(void *s);
    /** "Show Less" while the section shows all, else "Show More", translated. */
    virtual juce::String getSectionHeaderShowMoreText(void *s);
    virtual bool getSectionHeaderShowItemCount(void *s);
    virtual juce::Image getSectionHeaderIcon(void *s);
    virtual juce::Font getSectionHeaderFont(void *s);
    virtual void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &name,
                                juce::String &description);
    virtual juce::Font getSectionItemFont(void *s, int row);
    virtual void sectionOpeningChanged(void *s);
    virtual void sectionShowingAllChanged(void *s);
    virtual void sectionItemSelected(void *s, int row);
    virtual void sectionItemClicked(void *s, int row, const juce::MouseEvent &e);
    virtual void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &e);
    virtual void sectionHeaderSelected(void *s);
    /** True when the model handled the click (the list box then does nothing more). */
    virtual bool sectionHeaderClicked(void *s, const juce::MouseEvent &e);
    virtual bool sectionHeaderDoubleClicked(void *s, const juce::MouseEvent &e);
    virtual void selectedRowsChangedInSection(void *s, int row);
    /** True when the model painted the row itself (the standard painting is skipped). */
    virtual bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int w, int h, bool rowSelected);
    virtual bool paintSectionHeader(void *s, juce::Graphics &g, int w, int h, bool rowSelected);
    virtual void drawDisclosureTriangle(void *s, juce::Graphics &g, int w, int h, bool open, bool rowSelected,
                                        bool extra);
    virtual void drawMoreOrLess(void *s, juce::Graphics &g, int w, int h);
    /** Deletes the existing component and returns null. */
    virtual juce::Component *refreshComponentForSectionRow(void *s, int row, bool rowSelected,
                                                           juce::Component *existing);
    virtual juce::Colour getSectionHeaderBackgroundColour(void *s, bool rowSelected);
    virtual juce::Colour getSectionHeaderTextColour(void *s, bool rowSelected);
    virtual juce::Colour getSectionItemTextColour(void *s, int row, bool rowSelected);
    virtual juce::Colour getSectionItemBackgroundColour(void *s, int row, bool rowSelected);
    virtual int getRowHeight();
    virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRow);
    virtual void deleteKeyPressed(void *s, int row);
    virtual void returnKeyPressed(void *s, int row);
    /** Whether the arrow keys wrap from the last row to the first and back (true). */
    virtual bool getSelectionIsCircular();
    /** Whether moving up from the first row (or wrapping) leaves the list (false). */
    virtual bool getTopIsSelectable();
    virtual juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows);
    virtual void paintBackground(juce::Graphics &g, int x, int y, int w, int h);
};

class HierarchicalListBox : public juce::ListBox, public juce::ListBoxModel {
public:
    /** The model is not owned; it must outlive the list box. Its row height becomes the list's. */
    HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *model);
    ~HierarchicalListBox() override;

    virtual HierarchicalListBoxModel *getModel() const { return model; }

    /** The section holding a flat row (null for none; rowInSection then untouched), the row within it (-1
        for the header) and whether it is the header. */
    void rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader);
    /** The flat row of a row of a section (-1 for its header); 0 for a section the model does not have. */
    void sectionAndRowToRow(void *section, int rowInSection, int &row);
    int sectionRowCount(void *section);
    /** The section's shape as the model gives it now. */
    SectionShape sectionShape(void *section);

    void toggleHeaderOpen(void *section);
    void toggleMoreOrLess(void *section);
    void setHeaderOpen(void *section, bool open);
    /** Scrolls so that the section's header (or its first item when the header is hidden) shows. */
    void scrollToSectionHeader(void *section);
    /** The rows of one section as ranges within it, in a set shared by all lists and valid until the next
        call; the section of the last range goes to section (null for an empty set). */
    const juce::SparseSet<int> &transformRows(const juce::SparseSet<int> &rows, void **section);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool rowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    /** Up and down arrows move the selection (selectPrevious, selectNext); other keys go to the model. */
    virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRow);
    void deleteKeyPressed(int lastRow) override;
    void returnKeyPressed(int lastRow) override;
    virtual void selectNext();
    virtual void selectPrevious();
    juce::Component *refreshComponentForRow(int row, bool rowSelected, juce::Component *existing) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;
    void selectedRowsChanged(int lastRow) override;
    /** Plain up and down arrows go to otherKeyPressed, so that they skip unselectable headers and wrap as
        the model says; other keys are the GUI library list box's. */
    bool keyPressed(const juce::KeyPress &key) override;

private:
    SectionNavigationFacts navigationFacts();
    void follow(const SectionNavigation &step);
    void paintHeader(void *s, juce::Graphics &g, int w, int h, bool rowSelected);
    void paintItem(void *s, int row, juce::Graphics &g, int w, int h, bool rowSelected);
    PlixLookAndFeel &plixLook();

    HierarchicalListBoxModel *model;
    std::unique_ptr<PlixLookAndFeel> ownLook;  // when the list's look-and-feel is not the application's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HierarchicalListBox)
};

#endif
