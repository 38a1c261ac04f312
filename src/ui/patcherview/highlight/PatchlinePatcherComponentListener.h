/*
** Marks the patch cord under the mouse in an unlocked view and, over a segment between two midpoints, sets
** the cursor that says which way the segment drags. Invariant: at most one cord is marked, held through a
** safe pointer, and the content's cursor is the normal one whenever none is. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_HIGHLIGHT_PATCHLINEPATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_HIGHLIGHT_PATCHLINEPATCHERCOMPONENTLISTENER_H

#include "ui/patcherview/listeners/PatcherComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/cords/PatchlineComponent.h"

class PatchlinePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    explicit PatchlinePatcherComponentListener(PatcherComponent &canvas);
    ~PatchlinePatcherComponentListener() override;

    /* The cursor for dragging the segment from a to b: both coordinates differ (move), a horizontal
       segment (up-down), a vertical one (left-right). */
    static juce::MouseCursor::StandardCursorType segmentCursor(juce::Point<double> a, juce::Point<double> b);

    PatchlineComponent *getHoveredLine() const noexcept { return hovered.getComponent(); }

    void mouseEnterLine(PatcherComponent *) override;
    void mouseExitLine(PatcherComponent *) override;
    void mouseEnterOutletArea(PatcherComponent *) override;
    void mouseEnterInletArea(PatcherComponent *) override;
    void mouseEnterBox(PatcherComponent *) override;
    void freeingLine(PatcherComponent *, juce::Component *line) override;

private:
    void timerCallback() override;
    void handleMouseExitLine();

    PatcherComponent &canvas;
    juce::Component::SafePointer<PatchlineComponent> hovered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlinePatcherComponentListener)
};

#endif
