/*
** The pulsing red target where an object from the palette will land: its alpha moves by 0.1 every 200 ms
** between 0.2 and 0.8. Invariant: alpha stays within [0.2, 0.8] and the step is +0.1 or -0.1.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_PALETTETARGETCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_PALETTETARGETCOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class PaletteTargetComponent : public ZoomableComponent, public juce::Timer {
public:
    /* x, y: the target's top-left in canvas units. */
    PaletteTargetComponent(ZoomController &zc, int x, int y);
    ~PaletteTargetComponent() override;

    static constexpr int size = 20;

    double getAlpha() const noexcept { return alpha; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void timerCallback() override;

private:
    int x, y;
    double alpha = 0.2, step = 0.1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PaletteTargetComponent)
};

#endif
