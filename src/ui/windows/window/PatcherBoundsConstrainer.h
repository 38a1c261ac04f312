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
    static juce::Rectangle<int> clampDraggedEdges(juce::Rectangle<int> area, int minW, int minH, int maxW,
                                                  int maxH, bool top, bool left, bool bottom, bool right);

    juce::Component *getFrame() const noexcept { return frame.getComponent(); }
    bool hasFrame() const noexcept { return hadFrame; }

private:
    juce::Component::SafePointer<juce::Component> frame;
    bool hadFrame = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherBoundsConstrainer)
};

#endif
