/*
** The dot that runs along a cord when the debugger stops at it and when it continues. The breakpoint run
** carries it from the cord's start to the watchpoint badge (or the middle) in 250 ms, rests 500 ms and starts
** again until the continue run carries it once from there to the cord's end; then the animation asks its cord
** component to delete it. Invariants: the cord component and the badge are held by safe pointers and never
** read once gone; a badge that goes during the animation ends it (the cord component deletes it at once);
** the cord is read only while the patcher's live table still holds it; time comes from `clock`, which tests
** replace. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEMESSAGEANIMATION_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEMESSAGEANIMATION_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <juce_events/juce_events.h>

class PatchlineBadgeComponent;
class PatchlineComponent;

class PatchlineMessageAnimation : public ZoomableComponent, public juce::ChangeListener, public juce::Timer {
public:
    /* badge: the cord's watchpoint badge now, or null (a later badge is never taken). */
    PatchlineMessageAnimation(PatchlineComponent &line, PatchlineBadgeComponent *badge);
    ~PatchlineMessageAnimation() override;

    static constexpr int holdTime = 500, frameInterval = 20, travelTime = 250;
    static constexpr float dotSize = 14.0f;
    /* The millisecond counter the animation reads (the GUI library's by default). */
    static juce::uint32 (*clock)();

    void triggerBreakpointAnimation();
    void triggerContinueAnimation();
    /* Refreshes the copy of the cord's path. */
    void updatePath();

    /* ---- ZoomableComponent, ChangeListener, Timer ---- */
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    /* The point at the current distance along the path, as the centre of a square of dotSize + 2. */
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;
    /* May delete this animation (the end of a continue run, or its badge gone): the last thing it does. */
    void timerCallback() override;

    float getStartPosition() const noexcept { return startPosition; }
    float getEndPosition() const noexcept { return endPosition; }
    float getCurrentPosition() const noexcept { return currentPosition; }
    bool isBreakpointMode() const noexcept { return breakpointMode; }
    bool isHolding() const noexcept { return holding; }
    bool wasMadeWithBadge() const noexcept { return madeWithBadge; }
    const juce::Path &getPath() const noexcept { return path; }

private:
    /* Where the dot rests: the badge's path position, else half the path's length. */
    float target() const;
    /* The badge it was made with went: the animation ends. True when this was deleted. */
    bool endIfBadgeGone();

    juce::Component::SafePointer<PatchlineComponent> line;
    juce::Component::SafePointer<PatchlineBadgeComponent> badge;
    bool madeWithBadge = false;
    juce::Path path;
    float startPosition = 0, endPosition = 0;
    juce::uint32 startTime = 0;
    bool breakpointMode = false;
    bool holding = false;
    float currentPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineMessageAnimation)
};

#endif
