/*
** The watchpoint badge of a cord: a numbered disc of 16 canvas units at the middle of the cord's longest
** segment, shown while the cord carries a watchpoint or is disabled. It follows every change its cord
** component broadcasts, and keeps the distance along the cord's path of the point nearest its centre for the
** message animation. Invariants: the cord component outlives the badge (it owns it); the badge listens to
** that component from construction to destruction; it never takes a mouse click. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEBADGECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEBADGECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <juce_events/juce_events.h>

class PatchlineComponent;

class PatchlineBadgeComponent : public ZoomableComponent, public juce::ChangeListener {
public:
    explicit PatchlineBadgeComponent(PatchlineComponent &line);
    ~PatchlineBadgeComponent() override;

    /* The disc's diameter, canvas units. */
    static constexpr float size = 16.0f;

    /* The badge colours, read from the interface colours "patchline_badge_monitor", "_break", "_post" and
       "_disabled" whenever a badge is made (so a theme change reaches badges made after it). */
    static juce::Colour monitorColour, breakColour, postColour, disabledColour;
    static void readColours();

    /* What a watchpoint badge shows, worked out from the cord's state alone (tested by tables). */
    struct Look {
        bool visible = false;
        juce::String label;
        float fontSize = 14.0f;
        float alpha = 1.0f;
        juce::Colour disc;    /* the full disc */
        bool twoTone = false; /* a disc of 0.6 x size in `inner` over it */
        juce::Colour inner;
        juce::Colour text;
    };
    /* watchpointId is used only with a watchpoint; flags are 0 without one. */
    static Look watchpointLook(bool disabled, bool hasWatchpoint, long watchpointId, long flags, bool tracing,
                               bool hidden, bool locked);
    /* The label's font size: 14 for at most one character, then 12 (and 10 from three when small3). */
    static float labelFontSize(const juce::String &label, bool small3) noexcept;

    /* ---- ZoomableComponent ---- */
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    /* At the middle (cx, cy) of the longest segment: (cx - size/2, cy - size/2, size + 2, size + 2). */
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;

    /* The distance along the cord's path of the path point nearest the badge's centre; negative until the
       bounds were computed with a path. */
    float getPathPosition() const noexcept { return pathPosition; }
    PatchlineComponent &getLine() const noexcept { return line; }

    /* Whether tracing is on (the debugger's switch); tests set it through the kernel switch. */
    static bool tracingOn() noexcept;

protected:
    /* Paints the label centred in the square (0, 0, size, size). */
    static void paintLabel(juce::Graphics &g, const juce::AffineTransform &transform, const juce::String &label,
                           float fontSize, juce::Colour colour);

    PatchlineComponent &line;

private:
    float pathPosition = -1.0f;
    juce::DropShadowEffect shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineBadgeComponent)
};

/* Path helpers shared with the message animation. The distance along path of its point nearest to p (0 for
   an empty path). */
float patchline_pathDistanceOfNearestPoint(const juce::Path &path, juce::Point<float> p);

#endif
