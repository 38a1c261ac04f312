/*
** The cells' registration with the table component: the factory that makes a cell of each kind, the info
** button's and the click screen's, and the record of window-layer services the cells use.
*/
#include "kernel/threads/systhread.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/CellServices.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/ColorCustomComponent.h"
#include "ui/dataview/cells/DataViewClickScreenComponent.h"
#include "ui/dataview/cells/InfoButtonComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/cells/SliderCustomComponent.h"

#include <cassert>

namespace {

// dataCells_register overwrites this record whole, and dataCellServices hands out a reference to
// it, so a user of the services sees the latest registration.
DataCellServices s_services;

// An unknown kind yields null, so a caller has to cope with getting no cell. The cell does not
// know its place yet: setSectionRowAndColumn gives it one later and makes it read its value.
std::unique_ptr<juce::Component> makeCell(DataViewComponent &owner, int kind, uint32_t options, symbol *s)
{
    std::unique_ptr<DataTableComponent> cell;
    switch (kind) {
    case dataCellCheckBox: cell = std::make_unique<CheckBoxCustomComponent>(owner, options, s); break;
    case dataCellLabel: cell = std::make_unique<LabelCustomComponent>(owner, options, s); break;
    case dataCellSlider: cell = std::make_unique<SliderCustomComponent>(owner, options, s); break;
    case dataCellColour: cell = std::make_unique<ColorCustomComponent>(owner, options, s); break;
    case dataCellMenu: cell = std::make_unique<MenuCustomComponent>(owner, options, s); break;
    default: return nullptr;
    }
    // Done once here for every kind, after construction, so that JUCE's virtual enablement
    // callback reaches the finished derived class.
    if (options & DataCellBits::disabled)
        cell->setEnabled(false);
    return cell;
}

std::unique_ptr<juce::Component> makeInfoButton(DataViewComponent &owner, juce::Rectangle<int> bounds, juce::Colour fill,
                                                juce::Colour letter, void *section, int row, int columnId)
{
    auto button = std::make_unique<InfoButtonComponent>(owner, bounds, fill, letter);
    button->setCell(section, row, columnId);
    // The cell's place is set before the timer starts, because the timer is what makes the button
    // visible, and hovering over it asks the table for the clue of that section, row and column.
    button->startShowTimer();
    return button;
}

std::unique_ptr<juce::Component> makeClickScreen(DataViewComponent &owner, object *target)
{
    return std::make_unique<DataViewClickScreenComponent>(owner, target);
}

} // namespace

DataCellServices &dataCellServices()
{
    return s_services;
}

// Copies the record, so later changes to the caller's own have no effect. The proxy class is
// initialised before the factories are installed, so no colour cell can come from makeCell ahead
// of it.
void dataCells_register(const DataCellServices &services)
{
    assert(systhread_ismainthread());
    s_services = services;
    colorcomponentproxy_initclass();
    setCellFactory(makeCell);
    setInfoButtonFactory(makeInfoButton);
    setClickScreenFactory(makeClickScreen);
}
