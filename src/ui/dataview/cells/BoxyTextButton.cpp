/*
** The label cell's side button (see BoxyTextButton.h).
*/
#include "ui/dataview/cells/BoxyTextButton.h"

#include <algorithm>

// Draws its caption through a look-and-feel held as a member, unhooked in the destructor before it
// dies; a height of 20 gives 12 points, 25 or more 15.
juce::Font BoxyTextButton::BoxyTextButtonLookAndFeel::getTextButtonFont(juce::TextButton &, int buttonHeight)
{
    return PlixLookAndFeel::systemFont(std::min(0.6f * (float) buttonHeight, 15.0f), true);
}

BoxyTextButton::BoxyTextButton(const juce::String &buttonText) : juce::TextButton(buttonText)
{
    setLookAndFeel(&lookAndFeel);
}

BoxyTextButton::~BoxyTextButton()
{
    setLookAndFeel(nullptr);
}
