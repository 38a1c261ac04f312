/*
** The table component's key and info-button decisions.
*/
#include "ui/dataview/view/TypeToSelect.h"

// Decides two things by arithmetic alone, with no state: what a typed key does to a search text,
// and where a cell's info button goes.
TypeToSelectStep typeToSelectStep(uint32_t lastTyped, uint32_t now, bool rowGiven, int keyCode,
                                  juce::juce_wchar character)
{
    TypeToSelectStep step{false, false, false};
    step.restart = now > (uint32_t)(lastTyped + 1000u);
    if ((rowGiven && keyCode == juce::KeyPress::spaceKey) || keyCode == juce::KeyPress::tabKey) {
        step.usedUp = true;
        return step;
    }
    step.append = character != 0 && juce::String::charToString(character).containsNonWhitespaceChars();
    return step;
}

juce::Rectangle<int> infoButtonRect(int textWidth, double indent, int w, int h)
{
    // For textWidth 40, indent 5, w 100 and h 20, x is min(52, 86) = 52, side 10 and y 4.
    const int x = juce::jmin((int)(textWidth + indent + 7.0), (int)(w - (0.5 * h + 4.0)));
    const int side = (int)(0.5 * h);
    return {x, (int)(0.2 * h), side, side};
}
