/*
** A message bubble pointing at a box of a patcher view, which objects keep to show their latest message (the
** print object's popup mode), and the C calls that keep one: popup_new, popup_show, popup_free. Invariants:
** the box component is held by a SafePointer; a popper's popup is held by a weak reference, so a popup that
** faded out is simply gone; popup_show runs its work on the main thread. 
*/
#pragma once

#include "kernel/types.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

class PopupComponent : public MyBubbleMessageComponent
{
public:
    static constexpr int fadeOutMs = 250;
    static constexpr int durationMs = 1500;

    /** A popup for the box component (may be null); it intercepts clicks so that hovering pauses it. */
    explicit PopupComponent (juce::Component* boxComponent);
    ~PopupComponent() override;

    /** Puts the popup on the desktop when it is not there yet and shows the text at the box. */
    void show (const juce::String& newText);

    juce::Component* getBoxComponent() const noexcept { return boxComponent.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> boxComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupComponent)
};

PLIX_EXTERN_C_BEGIN

/** A new popup handle, owned by the caller (popup_free). Any thread. */
void* popup_new (void);
/** Shows the text at the box in the view, making the popup when it went or was never made; from another
    thread the latest text is shown on the main thread while the handle lives. */
void popup_show (void* popper, object* box, object* view, const char* text);
/** Deletes the popup when it is still up and frees the handle; null does nothing. */
void popup_free (void* popper);

/** Fills the print object's popup seams with the calls above. */
void popup_fillseams (void);

PLIX_EXTERN_C_END

/** The popup of a handle, or null (tests). */
PopupComponent* popup_getcomponent (void* popper);
