/*
** The check-box cell (see CheckBoxCustomComponent.h).
*/
#include "ui/dataview/cells/CheckBoxCustomComponent.h"

#include "kernel/symbols/symbol.h"
#include "ui/dataview/cells/CellServices.h"

// Wraps a toggle button and passes its changes to the table. setState loads the table's value into
// the button, and a click comes back through the two listener methods, which share lastValue and
// clicked to send the value first and the click after it.
CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : DataTableComponent(table, optionValue, s)
{
    if (auto make = dataCellServices().makeCheckBox)
        button = make(gensym("plixwindow_posttext"), table.getFont());
    if (button == nullptr)
        button = std::make_unique<juce::ToggleButton>();
    addAndMakeVisible(*button);
    button->addListener(this);
    button->setWantsKeyboardFocus(false);
    button->setClickingTogglesState(true);
    button->setTriggeredOnMouseDown(true);
}

CheckBoxCustomComponent::~CheckBoxCustomComponent()
{
    button->removeListener(this);
}

void CheckBoxCustomComponent::resized()
{
    button->setBounds(getLocalBounds().reduced(2));
}

void CheckBoxCustomComponent::setState()
{
    auto *o = getOwner();
    if (o == nullptr)
        return;
    // Stored before the button is touched, so a state message that follows compares equal and
    // sends nothing back.
    lastValue = o->getSectionCellIntegerValue(section, row, column);
    button->setToggleState(lastValue != 0, juce::dontSendNotification);
}

bool CheckBoxCustomComponent::returnKeyPressed()
{
    // triggerClick posts the click, so the value changes after this method has returned, by the
    // same path as a pointer click.
    button->triggerClick();
    return true;
}

void CheckBoxCustomComponent::buttonClicked(juce::Button *)
{
    // Only noted here; buttonStateChanged reports it once the value is out.
    clicked = true;
}

void CheckBoxCustomComponent::buttonStateChanged(juce::Button *)
{
    juce::Component::SafePointer<CheckBoxCustomComponent> self;
    self = this;
    const bool on = button->getToggleState();
    // JUCE also sends this message for hover and press, so only a real difference from lastValue
    // starts a change.
    if (on != (lastValue != 0)) {
        lastValue = on ? 1 : 0;
        juce::Component::SafePointer<DataViewComponent> table;
    table = getOwner();
        if (table != nullptr) {
            void *s = section;
            const int r = row, c = column;
            table->notifyBeginChange(s, r, c);
            if (table != nullptr)
                table->setSectionCellIntegerValue(s, r, c, lastValue);
            if (table != nullptr)
                table->notifyEndChange(s, r, c);
        }
    }
    // The table's callbacks may have deleted this cell, so self is tested before a member is read.
    if (self != nullptr && clicked) {
        notifyClicked();
        if (self != nullptr)
            clicked = false;
    }
}
