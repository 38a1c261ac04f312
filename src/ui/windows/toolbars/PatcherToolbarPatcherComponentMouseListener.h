/*
** Slides a dynamic toolbar in and out with the mouse: it watches every mouse move over the window frame and
** its children, starts the reveal timer when the mouse comes near the hidden toolbar's place and the hide
** timer when it leaves the shown one, and hides the toolbar when the frame is resized. Invariant: at most
** one timer runs, and pendingReveal says which. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARPATCHERCOMPONENTMOUSELISTENER_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARPATCHERCOMPONENTMOUSELISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent;

class PatcherToolbarPatcherComponentMouseListener : public juce::MouseListener,
                                                    public juce::ComponentListener,
                                                    public juce::Timer {
public:
    explicit PatcherToolbarPatcherComponentMouseListener(PatcherToolbarComponent &toolbar);
    ~PatcherToolbarPatcherComponentMouseListener() override;

    /* A mouse move or enter at the screen point (left button held or not). */
    void activateIfMouseEventIsInRange(juce::Point<int> screenPoint, bool leftButtonDown);
    bool isRevealPending() const noexcept { return pendingReveal; }

    void mouseMove(const juce::MouseEvent &) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void componentMovedOrResized(juce::Component &, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

private:
    void updateMouseOver(const juce::MouseEvent &);

    PatcherToolbarComponent &toolbar;
    bool pendingReveal = false;
};

#endif
