/*
** The obtrusive-error bar without a face: it keeps the message and answers whether it is to be hidden.
*/
#include "ui/windows/frame/MessageBarComponent.h"

MessageBarComponent::MessageBarComponent()
{
    setSize(0, 0);
}

MessageBarComponent::~MessageBarComponent() = default;

bool MessageBarComponent::setMessage(const juce::String &, const juce::String &newMessage, const juce::String &,
                                     const juce::String &, const juce::String &, const juce::String &,
                                     bool suppressed)
{
    message = suppressed ? juce::String() : newMessage;
    return message.isEmpty();
}
