/*
** The plain check box (see CheckBoxToggleButton.h).
*/
#include "ui/windows/frame/CheckBoxToggleButton.h"

#include "graphics/colour/jrgba.h"
#include "kernel/symbols/symbol.h"

// Sizes the box, cross and text from font rather than from the button's height, and looks
// colourName up at each paint, so a change to either shows at the next repaint.
CheckBoxToggleButton::CheckBoxToggleButton (const juce::String& buttonText) : juce::ToggleButton (buttonText)
{
    colourName = gensym ("");
}

CheckBoxToggleButton::~CheckBoxToggleButton() = default;

void CheckBoxToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    juce::Colour colour;
    jcolor_getjucecolor (colourName, &colour);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    const float f = font.getHeight();
    const float h = (float) getHeight();
    // A font height of 14 gives a box 11 wide, which starts at y 4.5 in a button 20 high; the
    // cross below stays 3 pixels inside it.
    const float s = f - 3.0f;
    const float y = (h - s) * 0.5f;
    g.drawRect (juce::Rectangle<float> (4.0f, y, s, s), 1.0f);
    if (getToggleState())
    {
        g.drawLine (7.0f, y + 3.0f, s + 1.0f, y + s - 3.0f, 2.0f);
        g.drawLine (7.0f, y + s - 3.0f, s + 1.0f, y + 3.0f, 2.0f);
    }
    g.setFont (font);
    g.drawText (getButtonText(), juce::Rectangle<float> (f + 7.0f, 0.0f, (float) getWidth() - (s + 8.5f), h),
                juce::Justification::centredLeft, true);
}
