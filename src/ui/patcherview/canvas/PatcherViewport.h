/*
** The viewport that scrolls a patcher canvas's content, with animated scrolling and a constraint that keeps
** the view position inside the content. Invariants: animation end is 0 exactly when no animation runs (and
** then the timer is stopped); while an animation runs the reported view position is its target. Main
** thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERVIEWPORT_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERVIEWPORT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/ParameterMappingOverlay.h"

class PatcherComponent;

class PatcherViewport : public juce::Viewport, private juce::Timer {
public:
    explicit PatcherViewport(PatcherComponent &owner);
    ~PatcherViewport() override;

    /* Milliseconds between animation steps. */
    static constexpr int animationPeriod = 33;

    /* The view position, or the target of a running animation. */
    int getViewPositionX() const noexcept;
    int getViewPositionY() const noexcept;
    /* Moves the view at once, or only retargets a running animation. */
    void setViewPosition(int x, int y);
    /* Ends any running animation, then moves at once (0 ms) or animates over the given time. */
    void setViewPosition(int x, int y, int milliseconds);
    bool isAnimating() const noexcept { return animationEnd != 0; }

    /* While on (the default) the view position stays inside the content. */
    void setConstrainViewPosition(bool shouldConstrain) noexcept { constrain = shouldConstrain; }
    bool getConstrainViewPosition() const noexcept { return constrain; }
    /* Clamps the view position (or the animation's target) into the content. */
    void constrainVisibleArea();

    /* The view's lock state changed: the margins change colour. */
    void notifyLocked();

    /* The overlay of parameter mapping, covering the whole viewport. */
    ParameterMappingOverlay &getMappingOverlay() noexcept { return mappingOverlay; }

    /* One step of a running animation at time now (the millisecond counter); the timer calls it. */
    void animationStep(juce::uint32 now);

    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    void paint(juce::Graphics &g) override;
    void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;

private:
    void timerCallback() override;
    void stopAnimation();

    PatcherComponent &owner;
    juce::uint32 animationEnd = 0;
    int targetX = 0, targetY = 0;
    bool constrain = true;
    ParameterMappingOverlay mappingOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherViewport)
};

#endif
