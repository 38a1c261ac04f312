/*
** Sets a canvas's hover state for a point without a mouse event (after a scroll, or from a test): a box,
** or else a cord (with the segment hit), or nothing. Pointer events set the hover state through the canvas's
** and the boxes' own mouse handlers. Invariant: nothing is hovered in a locked view. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_CANVASHOVERTRACKER_H
#define PLIX_UI_PATCHERVIEW_NOTICES_CANVASHOVERTRACKER_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class CanvasHoverTracker {
public:
    explicit CanvasHoverTracker(PatcherComponent &canvas);
    ~CanvasHoverTracker();

    /* Sets the hovered target for a point in the world's coordinates (those of the layers). */
    void updateHover(juce::Point<int> worldPoint);

private:
    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CanvasHoverTracker)
};

#endif
