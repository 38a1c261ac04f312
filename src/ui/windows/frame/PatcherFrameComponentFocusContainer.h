/*
** The component that fills a patcher window frame and holds its canvas (or tabs), toolbars and bar
** containers. It remembers which component inside it last had the keyboard focus and gives the focus back
** to it, or to the active canvas. Invariants: the remembered component is inside it or gone (weak).
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECOMPONENTFOCUSCONTAINER_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECOMPONENTFOCUSCONTAINER_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameComponent;

class PatcherFrameComponentFocusContainer : public juce::Component, public juce::FocusChangeListener {
public:
    explicit PatcherFrameComponentFocusContainer(PatcherFrameComponent &frame);
    ~PatcherFrameComponentFocusContainer() override;

    juce::Component *getLastFocusedComponent() const noexcept { return lastFocused.get(); }
    /* The component inside that takes the keyboard when the window next gets it (as the one that last had
       it would): a field a new window opens with, whose keys typed as the window arrives must reach it. */
    void setFocusTarget(juce::Component *c);

    void focusGained(FocusChangeType) override;
    void focusOfChildComponentChanged(FocusChangeType) override;
    void globalFocusChanged(juce::Component *focused) override;

private:
    PatcherFrameComponent &frame;
    juce::WeakReference<juce::Component> lastFocused;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameComponentFocusContainer)
};

#endif
