/*
** The small round button at the left edge of the box under the mouse: a constant 18 pixels on screen at
** every zoom, following its box as it moves or resizes. Invariants: while it exists the box component is
** marked as showing it (cleared on destruction); the box component outlives it. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_BOXINFOBUTTONCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_BOXINFOBUTTONCOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <functional>

class PatcherCanvasBox;

class InspectorButtonComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    explicit InspectorButtonComponent(PatcherCanvasBox &box);
    ~InspectorButtonComponent() override;

    /* Side on screen, in pixels. */
    static constexpr double screenSize = 18.0;

    /* Called on a press: the canvas opens the box's circular menu there. */
    std::function<void(PatcherCanvasBox &)> onPress;

    bool isPressed() const noexcept { return pressed; }
    /* The box it belongs to (it may be gone: see isBoxGone). */
    PatcherCanvasBox &getBox() const noexcept { return box; }
    bool isBoxGone() const noexcept { return boxGone; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override;
    /* The box went first (deleted under the button): the button forgets it and hides. */
    void componentBeingDeleted(juce::Component &) override;
    void setBoxMarked(bool marked);

    bool pressed = false;
    bool boxGone = false;
    PatcherCanvasBox &box;
    juce::DropShadowEffect shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InspectorButtonComponent)
};

#endif
