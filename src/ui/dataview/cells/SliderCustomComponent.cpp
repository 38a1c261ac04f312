/*
** The slider cell (see SliderCustomComponent.h).
*/
#include "ui/dataview/cells/SliderCustomComponent.h"

#include "ui/dataview/cells/CellRules.h"

// A child slider does all the drawing and dragging: setState loads it from the owner table,
// sliderValueChanged stores its value back, and both do nothing once getOwner gives null.
SliderCustomComponent::SliderCustomComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : DataTableComponent(table, optionValue, s), slider(juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft)
{
    addAndMakeVisible(slider);
    slider.addListener(this);
    slider.setWantsKeyboardFocus(false);
    if (hasBits(DataCellBits::noTextBox))
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // The interval of 0.0 means no steps, so a value such as 0.333 is kept; without this bit the
    // slider stays on its default range.
    if (hasBits(DataCellBits::unitRange))
        slider.setRange(0.0, 1.0, 0.0);
}

SliderCustomComponent::~SliderCustomComponent()
{
    slider.removeListener(this);
}

void SliderCustomComponent::resized()
{
    slider.setBounds(getLocalBounds().reduced(2));
}

void SliderCustomComponent::setState()
{
    if (auto *o = getOwner())
        slider.setValue(o->getSectionCellDoubleValue(section, row, column), juce::sendNotificationAsync);
}

void SliderCustomComponent::sliderValueChanged(juce::Slider *)
{
    if (auto *o = getOwner())
        o->setSectionCellDoubleValue(section, row, column, slider.getValue());
}
