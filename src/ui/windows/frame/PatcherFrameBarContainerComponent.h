/*
** A slot under a patcher window's top toolbar that slides a bar (find bar, message bar) out from under its
** anchor and back. Three positioners keep it between the left and right toolbars and below its anchor, so
** stacked containers follow each other. Invariants: slid in, it sits its own height above its anchor's
** bottom (hidden under it); slid out, directly below it; the bar, when present, fills it.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERFRAMEBARCONTAINERCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERFRAMEBARCONTAINERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ComponentPositioner;

class PatcherFrameBarContainerComponent : public juce::Component {
public:
    /* leftToolbar, rightToolbar: the frame's side toolbars; anchor: what the container sits under. */
    PatcherFrameBarContainerComponent(juce::Component &leftToolbar, juce::Component &rightToolbar,
                                      juce::Component &anchor, juce::Component *bar);
    ~PatcherFrameBarContainerComponent() override;

    /* Replaces the bar (not owned; null for none). Removing the bar keeps a snapshot painting meanwhile. */
    void setBarComponent(juce::Component *bar);
    juce::Component *getBarComponent() const noexcept { return bar.getComponent(); }
    /* Slides out or in over the given milliseconds (below 1: at once); nothing when already there. */
    void animateBar(bool slideOut, int milliseconds);
    bool isSlidOut() const noexcept { return slidOut; }
    /* Holds a bar and is slid out: its height counts in layout. */
    bool isShowingBar() const noexcept { return slidOut && bar != nullptr; }
    bool hasSnapshot() const noexcept { return snapshot.isValid(); }

    void paint(juce::Graphics &) override;
    void resized() override;

private:
    void updatePositioners();

    bool slidOut = false;
    juce::Component::SafePointer<juce::Component> bar;
    std::unique_ptr<ComponentPositioner> leftPositioner, verticalPositioner, rightPositioner;
    juce::Image snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameBarContainerComponent)
};

#endif
