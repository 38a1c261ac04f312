/*
** A plain check box: a square outline, a cross when on, and its text beside it, in a named interface colour
** (each user names one; the empty name finds none) at half alpha while disabled.
*/
#pragma once

#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CheckBoxToggleButton : public juce::ToggleButton
{
public:
    explicit CheckBoxToggleButton (const juce::String& buttonText = {});
    ~CheckBoxToggleButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Font font;
    /** The named interface colour of the box, cross and text. */
    symbol* colourName = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckBoxToggleButton)
};
