/*
** One-pixel caret. The library's positioning runs first so its blinking and visibility stay as they are.
*/
#include "ui/services/lookandfeel/PlixCaretComponent.h"

PlixCaretComponent::PlixCaretComponent(juce::Component *keyFocusOwner) : juce::CaretComponent(keyFocusOwner) {}

PlixCaretComponent::~PlixCaretComponent() = default;

void PlixCaretComponent::setCaretPosition(const juce::Rectangle<int> &characterArea)
{
    juce::CaretComponent::setCaretPosition(characterArea);
    setBounds(characterArea.getX(), characterArea.getY(), 1, characterArea.getHeight());
}
