/*
** The sectioned table (see HierarchicalTableListBox.h): the table model's calls mapped from flat rows to
** sections, header rows given a header component, the arrows walked over selectable rows, and the cell
** hover of TableCellHover forwarded for item rows.
*/
#include "ui/dataview/lists/HierarchicalTableListBox.h"

#include "ui/dataview/lists/HTLBSectionHeaderComponent.h"

#include <algorithm>
#include <cstdio>

//==============================================================================
bool HierarchicalTableListBoxModel::sectionHeaderIsSelectable(void *) { return false; }
void HierarchicalTableListBoxModel::sectionSetShowsAll(void *, bool) {}
void HierarchicalTableListBoxModel::topWasSelected() {}
// Compares the count of all items, not of those showing, so the switch stays available for going
// back after everything has been shown.
bool HierarchicalTableListBoxModel::sectionShowsMoreOrLess(void *s)
{
    const int d = getSectionDefaultShowingItemCount(s);
    return d != 0 && getNumRowsForSection(s) > d;
}
juce::String HierarchicalTableListBoxModel::getSectionHeaderShowMoreText(void *s)
{
    char text[64];
    // With n = 35 and d = 20 the text is "Show First 20 Results" while all show and "Show 15 More"
    // otherwise. If d is 0 or n does not exceed it the number is 0, never negative. Both texts fit
    // well within 64 characters for any int.
    const int n = getNumRowsForSection(s), d = getSectionDefaultShowingItemCount(s);
    if (sectionShowsAll(s))
        std::snprintf(text, sizeof text, "Show First %d Results", d);
    else
        std::snprintf(text, sizeof text, "Show %d More", d != 0 && n > d ? n - d : 0);
    return juce::String(text);
}
void HierarchicalTableListBoxModel::sectionOpeningChanged(void *) {}
void HierarchicalTableListBoxModel::sectionShowsAllChanged(void *) {}
void HierarchicalTableListBoxModel::sectionHeaderSelected(void *) {}
bool HierarchicalTableListBoxModel::sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
bool HierarchicalTableListBoxModel::sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
juce::Colour HierarchicalTableListBoxModel::getSectionItemTextColour(void *, int, bool) { return juce::Colours::black; }
int HierarchicalTableListBoxModel::getRowHeight() { return 20; }

//==============================================================================
HierarchicalTableListBox::HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *m)
    : juce::TableListBox(name, nullptr), model(m)
{
    // The base starts without a model since this object's model part is not built at that time.
    // setModel then counts the rows at once through getNumRows, so the model member has to be set
    // before.
    setModel(this);
    if (model != nullptr)
        setRowHeight(model->getRowHeight());
    // The hover object gets this table twice, as the component to watch and as the target of the
    // cell enter, exit and move calls.
    hover.reset(new TableCellHover(*this, static_cast<TableCellHoverTarget &>(*this)));
}

HierarchicalTableListBox::~HierarchicalTableListBox()
{
    // Released by hand before anything else goes, because the hover object was given references to
    // this table and must not outlast any part of it.
    hover.reset();
}

SectionShape HierarchicalTableListBox::sectionShape(void *s) { return sectionShapeOf(model, s); }

int HierarchicalTableListBox::sectionRowCount(void *section) { return ::sectionRowCount(sectionShape(section)); }

void HierarchicalTableListBox::rowToSectionAndRow(int flatRow, void **section, int &row, bool &isHeader)
{
    const SectionRowPlace place = sectionPlaceOfRow(model, flatRow);
    *section = place.section;
    isHeader = place.isHeader;
    if (place.section != nullptr)
        row = place.rowInSection;
}

// There are three outcomes: 0 for a section the model does not have, -1 for any row of a folded
// section, its header included, and otherwise the flat row. An open section starting at 8 with one
// header row maps -1 to 8 and item 2 to 11.
void HierarchicalTableListBox::sectionAndRowToRow(void *section, int row, int &flatRow)
{
    int start = 0;
    SectionShape shape;
    if (!sectionStartRow(model, section, start, shape))
        flatRow = 0;
    else
        flatRow = shape.open ? start + sectionHeaderRows(shape) + row : -1;
}

int HierarchicalTableListBox::getNumRows() { return sectionedRowCount(model); }

//==============================================================================
void HierarchicalTableListBox::selectedRowsChanged(int lastRow)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, lastRow);
    if (m.section != nullptr && !m.isHeader)
        model->selectedRowsChangedInSection(m.section, m.rowInSection);
    else
        model->allRowsUnselected();
}

void HierarchicalTableListBox::deleteKeyPressed(int row)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr)
        model->deleteKeyPressedInSection(m.section, m.rowInSection);
    else
        model->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::deleteKey));
}

void HierarchicalTableListBox::returnKeyPressed(int row)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    // For a selected header the model gets row -1; with nothing selected the key is dropped.
    if (m.section != nullptr)
        model->returnKeyPressedInSection(m.section, m.rowInSection);
}

void HierarchicalTableListBox::backgroundClicked(const juce::MouseEvent &e) { model->backgroundClicked(e); }

void HierarchicalTableListBox::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool rowSelected)
{
    // Header rows are left out because their own component paints the full width. JUCE may also
    // ask for rows past the end, which have no section.
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        model->paintSectionRowBackground(g, m.section, m.rowInSection, width, height, rowSelected);
}

void HierarchicalTableListBox::paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool rowSelected)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        model->paintSectionCell(g, m.section, m.rowInSection, columnId, width, height, rowSelected);
}

// Takes over existing and must return it, replace it or delete it. Cells are recycled as rows
// scroll or sections fold, so existing can come from a row of the other kind, and each branch has
// to deal with that.
juce::Component *HierarchicalTableListBox::refreshComponentForCell(int row, int columnId, bool rowSelected,
                                                                   juce::Component *existing)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section == nullptr) {
        delete existing;
        return nullptr;
    }
    if (m.isHeader) {
        delete existing;
        // The header component widens itself over the whole row, so one is enough. The index
        // counts visible columns only, so hiding the first column moves the header to the next one
        // instead of losing it.
        if (columnId != getHeader().getColumnIdOfIndex(0, true))
            return nullptr;
        // Made anew on every refresh, since row, section and selection are fixed when it is built
        // and a reused one would show the old state.
        return new HTLBSectionHeaderComponent(row, *this, *model, m.section, rowSelected);
    }
    // A header component left over from before must not reach the model, which would take it for
    // one of its own cell components.
    if (dynamic_cast<HTLBSectionHeaderComponent *>(existing) != nullptr) {
        delete existing;
        existing = nullptr;
    }
    return model->refreshComponentForSectionCell(m.section, m.rowInSection, columnId, rowSelected, existing);
}

void HierarchicalTableListBox::cellClicked(int row, int columnId, const juce::MouseEvent &e)
{
    // Clicks on a header are dropped here, as its component handles the mouse itself.
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        model->sectionCellClicked(m.section, m.rowInSection, columnId, e);
}

void HierarchicalTableListBox::cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        model->sectionCellDoubleClicked(m.section, m.rowInSection, columnId, e);
}

void HierarchicalTableListBox::sortOrderChanged(int columnId, bool forwards) { model->sortOrderChanged(columnId, forwards); }

// Widths of 80, 140 and 95 in three sections give 140. With no sections the result is 0, for which
// JUCE leaves the column's width alone.
int HierarchicalTableListBox::getColumnAutoSizeWidth(int columnId)
{
    int widest = 0;
    const int sections = model->getNumSections();
    for (int i = 0; i < sections; i++)
        widest = std::max(widest, model->getColumnAutoSizeWidthForSection(model->getSectionAtIndex(i), columnId));
    return widest;
}

juce::String HierarchicalTableListBox::getCellTooltip(int row, int columnId)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        return model->getSectionCellTooltip(m.section, m.rowInSection, columnId);
    return {};
}

void HierarchicalTableListBox::mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader)
        model->mouseEnteredSectionCell(m.section, m.rowInSection, columnId, e);
}

void HierarchicalTableListBox::mouseExitedCell(int row, int columnId, const juce::MouseEvent &e)
{
    // The row is looked up in the model as it is now. After a fold or a change of data an exit may
    // find no section, or another item than the one entered, so a model should not rely on matched
    // pairs.
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader && m.rowInSection >= 0)
        model->mouseExitedSectionCell(m.section, m.rowInSection, columnId, e);
}

void HierarchicalTableListBox::mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    if (m.section != nullptr && !m.isHeader && m.rowInSection >= 0)
        model->mouseMovedInSectionCell(m.section, m.rowInSection, columnId, e);
}

void HierarchicalTableListBox::paintBackground(juce::Graphics &g, int x, int y, int width, int height)
{
    model->paintBackground(g, x, y, width, height);
}

juce::var HierarchicalTableListBox::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    void *s = nullptr;
    // Copied because the set is shared by all tables, and the model's code runs while it is in
    // use.
    const juce::SparseSet<int> inSection = transformRows(rows, &s);
    return model->getSectionDragSourceDescription(s, inSection);
}

bool HierarchicalTableListBox::ignoreAllKeyPresses() { return model->ignoreAllKeyPresses(); }

//==============================================================================
bool HierarchicalTableListBox::keyPressed(const juce::KeyPress &key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model == nullptr || ignoreAllKeyPresses())
        return false;
    const bool arrow = key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey);
    // Plain arrows are tried here before the base class, which would step onto unselectable
    // headers. If this returns false, as it can with nothing selected, the base class still gets
    // the arrow.
    if (arrow && key.getModifiers().withoutMouseButtons().getRawFlags() == 0 && otherKeyPressed(key, getLastRowSelected()))
        return true;
    if (juce::TableListBox::keyPressed(key))
        return true;
    // Arrows are kept out of this last try: a plain one has had its turn above, and one with a
    // modifier must not be taken for a simple step.
    return !arrow && otherKeyPressed(key, getLastRowSelected());
}

bool HierarchicalTableListBox::otherKeyPressed(const juce::KeyPress &key, int row)
{
    const SectionRowPlace m = sectionPlaceOfRow(model, row);
    // With nothing selected even the arrows go to the model, which decides whether they do
    // anything.
    if (m.section == nullptr)
        return model->keyPressedWhenNothingSelected(key);
    if (key.isKeyCode(juce::KeyPress::upKey)) {
        selectPrevious();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey)) {
        selectNext();
        return true;
    }
    return model->otherKeyPressedInSection(key, m.section, m.rowInSection);
}

SectionNavigationFacts HierarchicalTableListBox::navigationFacts()
{
    // Wrapping and leaving at the top are plain fields of the model here, not virtual calls. The
    // model is read without a null check; keyPressed has tested it, and direct callers of
    // selectNext or selectPrevious need a table with a model.
    return sectionNavigationFactsOf(model, getNumRows(), getSelectedRow(0), model->selectionIsCircular, model->topIsSelectable);
}

void HierarchicalTableListBox::follow(const SectionNavigation &step) { followSectionStep(*this, model, step); }

void HierarchicalTableListBox::selectNext() { follow(sectionNavigateNext(navigationFacts())); }

void HierarchicalTableListBox::selectPrevious() { follow(sectionNavigatePrevious(navigationFacts())); }

//==============================================================================
juce::Component *HierarchicalTableListBox::getSectionCellComponent(void *section, int columnId, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    // A folded section gives -1 and so null. Callers have to pass a section the model has, because
    // an unknown one maps to row 0.
    return flat >= 0 ? getCellComponent(columnId, flat) : nullptr;
}

juce::Rectangle<int> HierarchicalTableListBox::getSectionCellPosition(void *section, int columnId, int row,
                                                                      bool relativeToComponentTopLeft)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    return getCellPosition(columnId, flat, relativeToComponentTopLeft);
}

juce::Component *HierarchicalTableListBox::getSectionRowComponent(void *section, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    return flat >= 0 ? getComponentForRowNumber(flat) : nullptr;
}

bool HierarchicalTableListBox::isRowSelectedInSection(void *section, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    // Rows of a folded section count as unselected.
    return flat >= 0 && isRowSelected(flat);
}

void HierarchicalTableListBox::selectRowInSection(void *section, int row, bool dontScroll, bool deselectOthersFirst)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    if (flat >= 0)
        selectRow(flat, dontScroll, deselectOthersFirst);
}

void HierarchicalTableListBox::flipRowSelectionInSection(void *section, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    if (flat >= 0)
        flipRowSelection(flat);
}

void HierarchicalTableListBox::reportRowInSection(void *, int) {}

void HierarchicalTableListBox::scrollToEnsureSectionRowIsOnscreen(void *section, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
    if (flat >= 0)
        scrollToEnsureRowIsOnscreen(flat);
}

void HierarchicalTableListBox::scrollToSectionHeader(void *section)
{
    const int scrollable = getNumRows() - getNumRowsOnScreen();
    // All rows fit, so the view belongs at the top; this also keeps a zero out of the division.
    if (scrollable <= 0) {
        setVerticalPosition(0.0);
        return;
    }
    int flat = 0;
    sectionAndRowToRow(section, model->isSectionHeaderVisible(section) ? -1 : 0, flat);
    // With 60 rows of which 20 fit, scrollable is 40, and flat row 10 gives 0.25. The clamp keeps
    // -1 from becoming a negative proportion, and the cast keeps the division from dropping the
    // fraction.
    setVerticalPosition(std::max(flat, 0) / (double)scrollable);
}

void HierarchicalTableListBox::toggleHeaderOpen(void *section)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetOpen(section, !model->isSectionOpen(section));
    model->sectionOpeningChanged(section);
    // Needs the model's new state, from which the rows are counted again. It also deletes and
    // remakes the header components, perhaps the very one whose mouse handler is calling; section
    // is a copy of the pointer and stays usable.
    updateContent();
    repaint();
}

void HierarchicalTableListBox::toggleMoreOrLess(void *section)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
    // Told before the rows are recounted, so the model can prepare the items that are about to
    // show.
    model->sectionShowsAllChanged(section);
    updateContent();
    repaint();
}

// The rows are copied into the caller's set, which unlike the result of transformRows stays valid
// after later calls.
void HierarchicalTableListBox::getSelectedRowsAndSection(juce::SparseSet<int> &rows, void **section)
{
    rows = transformRows(getSelectedRows(), section);
}

const juce::SparseSet<int> &HierarchicalTableListBox::transformRows(const juce::SparseSet<int> &rows, void **section)
{
    static juce::SparseSet<int> result;  // shared, as documented: main thread only
    JUCE_ASSERT_MESSAGE_THREAD
    sectionRowsOf(model, rows, result, section);
    return result;
}
