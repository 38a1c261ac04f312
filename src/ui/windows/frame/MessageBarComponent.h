/*
** The bar under a patcher window's top toolbar that shows the patcher's obtrusive error. It has no face yet
** (zero height, so it never slides out); the frame already routes its clicks and its message. Invariants:
** hidden whenever there is no message or its key is suppressed; the listener, when set, outlives the bar.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_MESSAGEBARCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_MESSAGEBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    virtual void messageBarClicked() = 0;
    virtual void messageBarClearButtonClicked() = 0;
    virtual void messageBarLinkButtonClicked(juce::Button *button) = 0;
};

class MessageBarComponent : public juce::Component {
public:
    MessageBarComponent();
    ~MessageBarComponent() override;

    void setListener(MessageBarComponentListener *newListener) noexcept { listener = newListener; }
    MessageBarComponentListener *getListener() const noexcept { return listener; }
    /* Takes the message; answers whether the bar is to be hidden (no message, or suppressed by the user). */
    bool setMessage(const juce::String &className, const juce::String &message, const juce::String &linkText,
                    const juce::String &linkAddress, const juce::String &key, const juce::String &extra,
                    bool suppressed);
    const juce::String &getMessage() const noexcept { return message; }

private:
    MessageBarComponentListener *listener = nullptr;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageBarComponent)
};

#endif
