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
bool HierarchicalTableListBoxModel::sectionShowsMoreOrLess(void *s)
{
    const int d = getSectionDefaultShowingItemCount(s);
    return d != 0 && getNumRowsForSection(s) > d;
}
juce::String HierarchicalTableListBoxModel::getSectionHeaderShowMoreText(void *s)
{
    char text[64];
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
    setModel(this);
    if (model != nullptr)
        setRowHeight(model->getRowHeight());
    hover.reset(new TableCellHover(*this, static_cast<TableCellHoverTarget &>(*this)));
}

HierarchicalTableListBox::~HierarchicalTableListBox()
{
    hover.reset();
}

SectionShape HierarchicalTableListBox::sectionShape(void *s)
{
    SectionShape shape;
    if (model == nullptr)
        return shape;
    shape.headerVisible = model->isSectionHeaderVisible(s);
    shape.open = model->isSectionOpen(s);
    if (shape.open) {
        shape.showsAll = model->sectionShowsAll(s);
        shape.items = model->getNumRowsForSection(s);
        shape.defaultShowing = model->getSectionDefaultShowingItemCount(s);
    }
    return shape;
}

int HierarchicalTableListBox::sectionRowCount(void *section) { return ::sectionRowCount(sectionShape(section)); }

void HierarchicalTableListBox::rowToSectionAndRow(int flatRow, void **section, int &row, bool &isHeader)
{
    *section = nullptr;
    isHeader = false;
    if (model == nullptr || flatRow < 0)
        return;
    const int sections = model->getNumSections();
    int start = 0;
    for (int i = 0; i < sections; i++) {
        void *s = model->getSectionAtIndex(i);
        const SectionShape shape = sectionShape(s);
        const int h = sectionHeaderRows(shape), count = ::sectionRowCount(shape);
        if (flatRow >= start && flatRow < start + count) {
            isHeader = flatRow == start && h == 1;
            row = flatRow - start - h;
            *section = s;
            return;
        }
        start += count;
    }
}

void HierarchicalTableListBox::sectionAndRowToRow(void *section, int row, int &flatRow)
{
    flatRow = 0;
    if (model == nullptr)
        return;
    const int sections = model->getNumSections();
    int start = 0;
    for (int i = 0; i < sections; i++) {
        void *s = model->getSectionAtIndex(i);
        const SectionShape shape = sectionShape(s);
        if (s == section) {
            flatRow = shape.open ? start + row + sectionHeaderRows(shape) : -1;
            return;
        }
        start += ::sectionRowCount(shape);
    }
}

int HierarchicalTableListBox::getNumRows()
{
    if (model == nullptr)
        return 0;
    int total = 0;
    const int sections = model->getNumSections();
    for (int i = 0; i < sections; i++)
        total += sectionRowCount(model->getSectionAtIndex(i));
    return total;
}

//==============================================================================
namespace {
struct Mapped {
    void *s = nullptr;
    int row = 0;
    bool header = false;
};

Mapped mapRow(HierarchicalTableListBox &list, int flat)
{
    Mapped m;
    list.rowToSectionAndRow(flat, &m.s, m.row, m.header);
    return m;
}
}  // namespace

void HierarchicalTableListBox::selectedRowsChanged(int lastRow)
{
    const Mapped m = mapRow(*this, lastRow);
    if (m.s != nullptr && !m.header)
        model->selectedRowsChangedInSection(m.s, m.row);
    else
        model->allRowsUnselected();
}

void HierarchicalTableListBox::deleteKeyPressed(int row)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr)
        model->deleteKeyPressedInSection(m.s, m.row);
    else
        model->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::deleteKey));
}

void HierarchicalTableListBox::returnKeyPressed(int row)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr)
        model->returnKeyPressedInSection(m.s, m.row);
}

void HierarchicalTableListBox::backgroundClicked(const juce::MouseEvent &e) { model->backgroundClicked(e); }

void HierarchicalTableListBox::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool rowSelected)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        model->paintSectionRowBackground(g, m.s, m.row, width, height, rowSelected);
}

void HierarchicalTableListBox::paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool rowSelected)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        model->paintSectionCell(g, m.s, m.row, columnId, width, height, rowSelected);
}

juce::Component *HierarchicalTableListBox::refreshComponentForCell(int row, int columnId, bool rowSelected,
                                                                   juce::Component *existing)
{
    const Mapped m = mapRow(*this, row);
    if (m.s == nullptr) {
        delete existing;
        return nullptr;
    }
    if (m.header) {
        delete existing;
        if (columnId != getHeader().getColumnIdOfIndex(0, true))
            return nullptr;
        return new HTLBSectionHeaderComponent(row, *this, *model, m.s, rowSelected);
    }
    if (dynamic_cast<HTLBSectionHeaderComponent *>(existing) != nullptr) {
        delete existing;
        existing = nullptr;
    }
    return model->refreshComponentForSectionCell(m.s, m.row, columnId, rowSelected, existing);
}

void HierarchicalTableListBox::cellClicked(int row, int columnId, const juce::MouseEvent &e)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        model->sectionCellClicked(m.s, m.row, columnId, e);
}

void HierarchicalTableListBox::cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        model->sectionCellDoubleClicked(m.s, m.row, columnId, e);
}

void HierarchicalTableListBox::sortOrderChanged(int columnId, bool forwards) { model->sortOrderChanged(columnId, forwards); }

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
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        return model->getSectionCellTooltip(m.s, m.row, columnId);
    return {};
}

void HierarchicalTableListBox::mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header)
        model->mouseEnteredSectionCell(m.s, m.row, columnId, e);
}

void HierarchicalTableListBox::mouseExitedCell(int row, int columnId, const juce::MouseEvent &e)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header && m.row >= 0)
        model->mouseExitedSectionCell(m.s, m.row, columnId, e);
}

void HierarchicalTableListBox::mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e)
{
    const Mapped m = mapRow(*this, row);
    if (m.s != nullptr && !m.header && m.row >= 0)
        model->mouseMovedInSectionCell(m.s, m.row, columnId, e);
}

void HierarchicalTableListBox::paintBackground(juce::Graphics &g, int x, int y, int width, int height)
{
    model->paintBackground(g, x, y, width, height);
}

juce::var HierarchicalTableListBox::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    void *s = nullptr;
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
    if (arrow && key.getModifiers().withoutMouseButtons().getRawFlags() == 0 && otherKeyPressed(key, getLastRowSelected()))
        return true;
    if (juce::TableListBox::keyPressed(key))
        return true;
    return !arrow && otherKeyPressed(key, getLastRowSelected());
}

bool HierarchicalTableListBox::otherKeyPressed(const juce::KeyPress &key, int row)
{
    const Mapped m = mapRow(*this, row);
    if (m.s == nullptr)
        return model->keyPressedWhenNothingSelected(key);
    if (key.isKeyCode(juce::KeyPress::upKey)) {
        selectPrevious();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey)) {
        selectNext();
        return true;
    }
    return model->otherKeyPressedInSection(key, m.s, m.row);
}

bool HierarchicalTableListBox::isUnselectableHeader(int flatRow)
{
    const Mapped m = mapRow(*this, flatRow);
    return m.header && !model->sectionHeaderIsSelectable(m.s);
}

SectionNavigationFacts HierarchicalTableListBox::navigationFacts()
{
    SectionNavigationFacts f;
    f.rows = getNumRows();
    f.current = getSelectedRow(0);
    f.circular = model->selectionIsCircular;
    f.topIsSelectable = model->topIsSelectable;
    if (model->getNumSections() > 0) {
        void *first = model->getSectionAtIndex(0);
        f.firstHeaderUnselectable = model->isSectionHeaderVisible(first) && !model->sectionHeaderIsSelectable(first);
    }
    f.skips = [this](int row) { return isUnselectableHeader(row); };
    return f;
}

void HierarchicalTableListBox::follow(const SectionNavigation &step)
{
    if (step.kind == SectionNavigation::selectRow) {
        selectRow(step.row, false, true);
    } else if (step.kind == SectionNavigation::leaveAtTop) {
        deselectAllRows();
        model->topWasSelected();
    }
}

void HierarchicalTableListBox::selectNext() { follow(sectionNavigateNext(navigationFacts())); }

void HierarchicalTableListBox::selectPrevious() { follow(sectionNavigatePrevious(navigationFacts())); }

//==============================================================================
juce::Component *HierarchicalTableListBox::getSectionCellComponent(void *section, int columnId, int row)
{
    int flat = 0;
    sectionAndRowToRow(section, row, flat);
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
    if (scrollable <= 0) {
        setVerticalPosition(0.0);
        return;
    }
    int flat = 0;
    sectionAndRowToRow(section, model->isSectionHeaderVisible(section) ? -1 : 0, flat);
    setVerticalPosition(std::max(flat, 0) / (double)scrollable);
}

void HierarchicalTableListBox::toggleHeaderOpen(void *section)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetOpen(section, !model->isSectionOpen(section));
    model->sectionOpeningChanged(section);
    updateContent();
    repaint();
}

void HierarchicalTableListBox::toggleMoreOrLess(void *section)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
    model->sectionShowsAllChanged(section);
    updateContent();
    repaint();
}

void HierarchicalTableListBox::getSelectedRowsAndSection(juce::SparseSet<int> &rows, void **section)
{
    rows = transformRows(getSelectedRows(), section);
}

const juce::SparseSet<int> &HierarchicalTableListBox::transformRows(const juce::SparseSet<int> &rows, void **section)
{
    static juce::SparseSet<int> result;  // shared, as documented: main thread only
    JUCE_ASSERT_MESSAGE_THREAD
    result.clear();
    *section = nullptr;
    for (int i = 0; i < rows.getNumRanges(); i++) {
        const auto range = rows.getRange(i);
        const Mapped m = mapRow(*this, range.getStart());
        result.addRange({m.row, std::max(m.row, m.row + range.getLength())});
        *section = m.s;
    }
    return result;
}
