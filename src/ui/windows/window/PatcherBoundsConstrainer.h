/*
** The bounds constrainer of a document window. In a window that shows a patcher window frame the size limits
** hold for the patcher area, not for the whole window with its bars and drawer; in any other window they hold
** for the window as usual. Invariant: it never keeps a pointer to a deleted frame (a safe pointer). Main
** thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOW_PATCHERBOUNDSCONSTRAINER_H
#define PLIX_UI_WINDOWS_WINDOW_PATCHERBOUNDSCONSTRAINER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

class PatcherFrameComponent;

class PatcherBoundsConstrainer : public juce::ComponentBoundsConstrainer {
public:
    /* Asks owner "getframecomponent" for the patcher window frame (none: plain constraining). */
    explicit PatcherBoundsConstrainer(object *owner);
    ~PatcherBoundsConstrainer() override;

    void checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previousBounds,
                     const juce::Rectangle<int> &limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

    /* Clamps a patcher area's size to the limits on the dragged edges only, keeping the opposite edge; a move
       clamps nothing. Pure, so it is testable. */
    static juce::Rectangle<int> clampDraggedEdges(juce::Rectangle<int> area, int minWidth, int minHeight,
                                                  int maxWidth, int maxHeight, bool top, bool left, bool bottom,
                                                  bool right);

    /* The size limits: of the patcher area in a window with a frame, else of the window. The limits the
       library sees (and the window manager gets as hints) are these enlarged by what lies around the patcher
       area; refresh keeps them so. */
    void setPatcherLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    int getPatcherMinimumWidth() const noexcept { return limits[0]; }
    int getPatcherMinimumHeight() const noexcept { return limits[1]; }
    int getPatcherMaximumWidth() const noexcept { return limits[2]; }
    int getPatcherMaximumHeight() const noexcept { return limits[3]; }

    /* Recomputes the library's limits for the window as it is laid out now (its native frame, its menu bar
       of height topInset, the frame's bars). True when they changed. */
    bool refresh(juce::Component &window, int topInset);

    PatcherFrameComponent *getFrame() const noexcept;
    bool hasFrame() const noexcept { return hadFrame; }

private:
    juce::Component::SafePointer<PatcherFrameComponent> frame;
    bool hadFrame = false;
    int limits[4] = {50, 50, 32768, 32768};
    int topInset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherBoundsConstrainer)
};

#endif
