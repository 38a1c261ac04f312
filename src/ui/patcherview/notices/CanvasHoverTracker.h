/*
** Follows the pointer over one canvas and tells its listener list what is under it: a box, or else a cord
** (with the segment hit), or nothing. The feedback listeners (cord marking, box highlighting) react to the
** hover changes the list raises. Invariants: the tracker listens to the canvas exactly while it exists;
** nothing is hovered in a locked view. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_CANVASHOVERTRACKER_H
#define PLIX_UI_PATCHERVIEW_NOTICES_CANVASHOVERTRACKER_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class CanvasHoverTracker : private juce::MouseListener {
public:
    explicit CanvasHoverTracker(PatcherComponent &canvas);
    ~CanvasHoverTracker() override;

    /* Sets the hovered target for a point in the world's coordinates (those of the layers). */
    void updateHover(juce::Point<int> worldPoint);

private:
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CanvasHoverTracker)
};

#endif
