/*
** The watchpoint bubble of a cord: a message bubble on the desktop that shows the last message that passed
** the cord's watchpoint, pointing at the watchpoint badge, with the activity dot lit for each message; it
** fades out 1,500 ms after the last one over 250 ms and deletes itself. Invariants: the cord component is
** held by a safe pointer (the component deletes a bubble still up when it goes, and the bubble never reads a
** cord component that went); a message with no text shows nothing. Main thread only.
*/
#pragma once

#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

class PatchlineComponent;

class WatchpointDisplayComponent : public MyBubbleMessageComponent {
public:
    static constexpr int fadeOutMs = 250;
    static constexpr int durationMs = 1500;

    explicit WatchpointDisplayComponent(PatchlineComponent &line);
    ~WatchpointDisplayComponent() override;

    /** Shows the watchpoint's last message at the badge; nothing without a watchpoint or a text. */
    void show();

    PatchlineComponent *getLine() const noexcept;

private:
    juce::Component::SafePointer<PatchlineComponent> line;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WatchpointDisplayComponent)
};

/** Fills the cord components' bubble seam. */
void watchpointdisplay_fillseams();
