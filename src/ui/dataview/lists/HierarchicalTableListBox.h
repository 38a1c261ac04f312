/*
** A table list box whose rows are grouped in sections: each section may show a header row (drawn by an
** HTLBSectionHeaderComponent across the whole row), folds away, and shows only its first rows until asked
** for all. The table stores no data: it maps its flat rows to (section, row within the section; -1 for a
** header) and asks its HierarchicalTableListBoxModel for everything, sections being opaque pointers. Cell
** hover comes from a mouse listener over the rows (TableCellHover) and reaches the model in section terms.
** Invariants: the flat rows are the sections' row counts laid end to end in model order; a header row has
** a header component in its first visible column and no other; the model is never owned. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_HIERARCHICALTABLELISTBOX_H
#define PLIX_UI_DATAVIEW_LISTS_HIERARCHICALTABLELISTBOX_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/dataview/lists/SectionNavigation.h"
#include "ui/dataview/lists/SectionRows.h"
#include "ui/dataview/lists/TableCellHover.h"

#include <memory>

/** What a HierarchicalTableListBox shows. Operations without a body must be supplied. */
class HierarchicalTableListBoxModel {
public:
    virtual ~HierarchicalTableListBoxModel() = default;

    virtual int getNumSections() = 0;
    virtual void *getSectionAtIndex(int index) = 0;
    virtual bool sectionHeaderIsSelectable(void *s);
    virtual bool isSectionOpen(void *s) = 0;
    virtual void sectionSetOpen(void *s, bool open) = 0;
    virtual bool sectionShowsAll(void *s) = 0;
    virtual void sectionSetShowsAll(void *s, bool all);
    virtual bool isSectionHeaderVisible(void *s) = 0;
    virtual void topWasSelected();
    virtual bool sectionHeaderDrawsGradient(void *s) = 0;
    virtual int getNumRowsForSection(void *s) = 0;
    /** True when the section has more rows than its default showing count (which is not 0). */
    virtual bool sectionShowsMoreOrLess(void *s);
    virtual juce::String getSectionHeaderName(void *s) = 0;
    /** Rows shown until the section shows all; 0 shows all always. */
    virtual int getSectionDefaultShowingItemCount(void *s) = 0;
    /** "Show First %d Results" while showing all, else "Show %d More" with the rows hidden. */
    virtual juce::String getSectionHeaderShowMoreText(void *s);
    virtual juce::Image getSectionHeaderIcon(void *s) = 0;
    virtual juce::Font getSectionHeaderFont(void *s) = 0;
    virtual void paintSectionCell(juce::Graphics &g, void *s, int row, int columnId, int width, int height,
                                  bool rowSelected) = 0;
    virtual void paintSectionRowBackground(juce::Graphics &g, void *s, int row, int width, int height,
                                           bool rowSelected) = 0;
    virtual juce::Component *refreshComponentForSectionCell(void *s, int row, int columnId, bool rowSelected,
                                                            juce::Component *existing) = 0;
    virtual void sectionOpeningChanged(void *s);
    virtual void sectionShowsAllChanged(void *s);
    virtual void sectionHeaderSelected(void *s);
    virtual bool sectionHeaderClicked(void *s, const juce::MouseEvent &e);
    virtual bool sectionHeaderDoubleClicked(void *s, const juce::MouseEvent &e);
    virtual void sectionCellClicked(void *s, int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void sectionCellDoubleClicked(void *s, int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void backgroundClicked(const juce::MouseEvent &e) = 0;
    virtual void sortOrderChanged(int columnId, bool forwards) = 0;
    virtual juce::String getSectionCellTooltip(void *s, int row, int columnId) = 0;
    virtual juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) = 0;
    virtual void mouseEnteredSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseExitedSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseMovedInSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height) = 0;
    virtual void returnKeyPressedInSection(void *s, int row) = 0;
    virtual void deleteKeyPressedInSection(void *s, int row) = 0;
    virtual bool otherKeyPressedInSection(const juce::KeyPress &key, void *s, int row) = 0;
    virtual bool keyPressedWhenNothingSelected(const juce::KeyPress &key) = 0;
    virtual bool ignoreAllKeyPresses() = 0;
    virtual juce::Colour getSectionHeaderBackgroundColour(void *s, bool rowSelected) = 0;
    virtual juce::Colour getSectionHeaderTextColour(void *s, bool rowSelected) = 0;
    virtual juce::Colour getSectionItemTextColour(void *s, int row, bool rowSelected);
    virtual juce::Colour getSectionItemBackgroundColour(void *s, int row, bool rowSelected) = 0;
    virtual void getSectionHeaderOutline(bool &top, bool &bottom) = 0;
    virtual juce::Colour getSectionHeaderOutlineColour(void *s, bool rowSelected) = 0;
    virtual int getRowHeight();
    virtual void selectedRowsChangedInSection(void *s, int row) = 0;
    virtual void allRowsUnselected() = 0;
    virtual int getColumnAutoSizeWidthForSection(void *s, int columnId) = 0;

    /** The arrows wrap from the last row to the first and back. */
    bool selectionIsCircular = false;
    /** Moving up from the first row, or wrapping past the last, leaves the list (topWasSelected). */
    bool topIsSelectable = false;
};

class HierarchicalTableListBox : public juce::TableListBox,
                                 public juce::TableListBoxModel,
                                 private TableCellHoverTarget {
public:
    /** The model is not owned; it must outlive the list box. Its row height becomes the table's. */
    HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *model);
    ~HierarchicalTableListBox() override;

    HierarchicalTableListBoxModel *getHierarchicalModel() const noexcept { return model; }

    /** Plain up and down arrows move over items and selectable headers (selectNext, selectPrevious); other
        keys are the GUI library list box's, then otherKeyPressed's. Nothing while the model ignores keys. */
    bool keyPressed(const juce::KeyPress &key) override;

    int getNumRows() override;
    void selectedRowsChanged(int lastRow) override;
    void deleteKeyPressed(int row) override;
    void returnKeyPressed(int row) override;
    void backgroundClicked(const juce::MouseEvent &e) override;
    void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool rowSelected) override;
    void paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool rowSelected) override;
    juce::Component *refreshComponentForCell(int row, int columnId, bool rowSelected, juce::Component *existing) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent &e) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e) override;
    void sortOrderChanged(int columnId, bool forwards) override;
    int getColumnAutoSizeWidth(int columnId) override;
    juce::String getCellTooltip(int row, int columnId) override;
    virtual bool otherKeyPressed(const juce::KeyPress &key, int row);
    virtual bool ignoreAllKeyPresses();
    /** The pointer entered, moved in or left a cell (row, column id) of the table. */
    virtual void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e);
    virtual void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e);
    virtual void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e);
    virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height);
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

    /** The section holding a flat row (null for none; row then untouched), the row within it (-1 for the
        header) and whether it is the header. */
    void rowToSectionAndRow(int flatRow, void **section, int &row, bool &isHeader);
    /** The flat row of a row of a section (-1 for the header): -1 when the section is closed, 0 when the
        model has no such section. */
    void sectionAndRowToRow(void *section, int row, int &flatRow);
    int sectionRowCount(void *section);
    SectionShape sectionShape(void *section);

    juce::Component *getSectionCellComponent(void *section, int columnId, int row);
    juce::Rectangle<int> getSectionCellPosition(void *section, int columnId, int row, bool relativeToComponentTopLeft);
    juce::Component *getSectionRowComponent(void *section, int row);
    bool isRowSelectedInSection(void *section, int row);
    void selectRowInSection(void *section, int row, bool dontScroll, bool deselectOthersFirst);
    void flipRowSelectionInSection(void *section, int row);
    void reportRowInSection(void *section, int row);
    void scrollToEnsureSectionRowIsOnscreen(void *section, int row);
    void scrollToSectionHeader(void *section);
    void toggleHeaderOpen(void *section);
    void toggleMoreOrLess(void *section);
    void getSelectedRowsAndSection(juce::SparseSet<int> &rows, void **section);
    /** The flat rows as ranges within one section, in a set shared by all tables and valid until the next
        call; the section of the last range goes to section (null for an empty set). */
    const juce::SparseSet<int> &transformRows(const juce::SparseSet<int> &rows, void **section);
    void selectNext();
    void selectPrevious();

    /** The table's hover tracking (for tests and owners that ask where the pointer is). */
    const TableCellHover &cellHover() const noexcept { return *hover; }

private:
    void cellEntered(int row, int columnId, const juce::MouseEvent &e) override { mouseEnteredCell(row, columnId, e); }
    void cellMovedIn(int row, int columnId, const juce::MouseEvent &e) override { mouseMovedInCell(row, columnId, e); }
    void cellExited(int row, int columnId, const juce::MouseEvent &e) override { mouseExitedCell(row, columnId, e); }
    SectionNavigationFacts navigationFacts();
    void follow(const SectionNavigation &step);

    HierarchicalTableListBoxModel *model;
    std::unique_ptr<TableCellHover> hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HierarchicalTableListBox)
};

#endif
