/*
** The cells' common base (see DataTableComponent.h). Every call into the table goes through the SafePointer
** owner: the client may rebuild the table while a cell is in the middle of an edit.
*/
#include "ui/dataview/cells/DataTableComponent.h"

#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cassert>

// The event may carry a child's coordinates. It is passed on unchanged, since the cell's own
// handler converts it.
void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    cell.mouseEnter(e);
}

void DataTableMouseListener::mouseExit(const juce::MouseEvent &e)
{
    cell.mouseExit(e);
}

// A null symbol is replaced here, so getSymbol needs no null check. The editor-closed time starts
// at the present, so labelJustWentAway is also true for about the first 50 ms of a cell's life.
DataTableComponent::DataTableComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : optionBits(dataCellOptionBits(optionValue)), sym(s ? s : gensym("")), mouseListener(std::make_unique<DataTableMouseListener>(*this)),
      editorClosedTime((int64_t) juce::Time::getApproximateMillisecondCounter())
{
    assert(systhread_ismainthread());
    owner = &table;
    // The true asks for events of nested children as well, without which moving onto a child would
    // go unreported.
    addMouseListener(mouseListener.get(), true);
}

// The listener is still alive here, as members are destroyed after this body. Unhooking it first
// keeps the component from holding a pointer to a dead listener.
DataTableComponent::~DataTableComponent()
{
    removeMouseListener(mouseListener.get());
}

// The place is stored before setState runs, because the override reads the value through these
// fields.
void DataTableComponent::setSectionRowAndColumn(void *s, int r, int c)
{
    section = s;
    row = r;
    column = c;
    setState();
}

void DataTableComponent::notifyClicked()
{
    if (auto *o = getOwner())
        o->notifySectionCellClicked(section, row, column);
}

void DataTableComponent::notifyContextualClicked()
{
    if (auto *o = getOwner())
        o->notifySectionCellContextualClicked(section, row, column);
}

void DataTableComponent::calculateScreenRect(juce::Rectangle<int> &r, int index, int dx, int itemHeight,
                                             int separators)
{
    if (index == -1)
        return;
    int idealWidth = 0, idealHeight = 0;
    // Only the height is used afterwards. An itemHeight of 20 asks for a standard height of (int)
    // 32.0 = 32, which the look and feel may adjust.
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize("Foo", false, (int) (1.6 * itemHeight), idealWidth, idealHeight);
    r = dataCellPopupRect(r, index, dx, itemHeight, separators, idealHeight);
}

// The arrows are placed from x and the cell's full height; the last argument is ignored.
void DataTableComponent::drawArrows(juce::Graphics &g, int x, int)
{
    const auto a = dataCellArrows((float) x, (float) getHeight());
    g.setColour(PlixLookAndFeel::interfaceColour("plixwindow_posttext"));
    juce::Path p;
    p.addTriangle(a.up[0], a.up[1], a.up[2]);
    p.addTriangle(a.down[0], a.down[1], a.down[2]);
    g.fillPath(p);
}

void DataTableComponent::labelWentAway()
{
    editorClosedTime = (int64_t) juce::Time::getApproximateMillisecondCounter();
}

// With an editor closed at 1000, this is true at 1049 and false at 1050.
bool DataTableComponent::labelJustWentAway() const
{
    const int64_t now = (int64_t) juce::Time::getApproximateMillisecondCounter();
    return now - editorClosedTime < 50;
}

// The event is made relative to the cell, so the table gets cell coordinates even when a child was
// entered.
void DataTableComponent::mouseEnter(const juce::MouseEvent &e)
{
    if (auto *o = getOwner())
        o->mouseEnteredSectionCell(section, row, column, e.getEventRelativeTo(this));
}

void DataTableComponent::mouseExit(const juce::MouseEvent &e)
{
    if (auto *o = getOwner())
        o->mouseExitedSectionCell(section, row, column, e.getEventRelativeTo(this));
}

// Sets no colour, so the line takes whatever colour g holds when this is called.
void DataTableComponent::paint(juce::Graphics &g)
{
    if (auto *o = getOwner())
        if (o->shouldDrawBottomLine(section, row, column))
            g.fillRect(0, getHeight() - 1, getWidth(), 1);
}
