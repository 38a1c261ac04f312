/*
** The check-box cell (kind 1): an on/off value. A change reaches the client once, as one integer (0 or 1)
** between the begin and the end of a change, before the click is reported.
** Invariants: last value is the value last shown or sent; clicked is set by a click and cleared once the
** click was reported. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_CHECKBOXCUSTOMCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_CHECKBOXCUSTOMCOMPONENT_H

#include "ui/dataview/cells/DataTableComponent.h"

#include <memory>

class CheckBoxCustomComponent : public DataTableComponent, public juce::Button::Listener {
public:
    CheckBoxCustomComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~CheckBoxCustomComponent() override;

    void resized() override;
    void setState() override;
    bool returnKeyPressed() override;
    void buttonClicked(juce::Button *b) override;
    void buttonStateChanged(juce::Button *b) override;

    juce::Button &getButton() noexcept { return *button; }

private:
    std::unique_ptr<juce::Button> button;
    t_atom_long lastValue = 0;
    bool clicked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CheckBoxCustomComponent)
};

#endif
