/*
** The inert toolbar overflow button. Every input handler is empty on purpose: the library's would press it.
*/
#include "ui/services/lookandfeel/DummyButton.h"

DummyButton::DummyButton(const juce::String &name) : juce::Button(name)
{
    setWantsKeyboardFocus(false);
}

DummyButton::~DummyButton() = default;

void DummyButton::mouseMove(const juce::MouseEvent &) {}
void DummyButton::mouseDown(const juce::MouseEvent &) {}
void DummyButton::mouseDrag(const juce::MouseEvent &) {}
void DummyButton::mouseUp(const juce::MouseEvent &) {}
void DummyButton::triggerClick() {}
void DummyButton::paintButton(juce::Graphics &, bool, bool) {}
