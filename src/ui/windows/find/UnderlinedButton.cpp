/*
** The link-drawn text button (see UnderlinedButton.h).
*/
#include "ui/windows/find/UnderlinedButton.h"

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

UnderlinedButton::UnderlinedButton(const juce::String &buttonText) : juce::HyperlinkButton(buttonText, juce::URL())
{
    setFont(PlixLookAndFeel::systemFont(14.0f, true), false,
            juce::Justification::centredLeft);
    setTextColour(PlixLookAndFeel::interfaceColour("favicolor"));
    setWantsKeyboardFocus(false);
}

UnderlinedButton::~UnderlinedButton() = default;

void UnderlinedButton::setTextColour(juce::Colour colour)
{
    setColour(juce::HyperlinkButton::textColourId, colour);
}

int UnderlinedButton::getWidthForText() const
{
    // The library's own fitting: the text's width in its font plus a margin of the button's height.
    return PlixLookAndFeel::systemFont(14.0f, true).getStringWidth(getButtonText()) + 6;
}

void UnderlinedButton::clicked() {}
