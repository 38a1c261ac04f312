/*
** A tint over a region that draws attention to it: fully shown for a while from its first paint (2.5 s for a
** highlight, 1 s otherwise), then fading in 0.05 steps every 100 ms until it deletes itself. A tint the canvas holds is
** not timed and stays until the canvas deletes it. Invariant: alpha stays within [0, 0.5].
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_TINGECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_TINGECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class PatcherComponent;

class TingeComponent : public ZoomableComponent, public juce::Timer {
public:
    /* rect: the canvas region to tint (the tint grows it by 4 on every side). */
    TingeComponent(PatcherComponent &canvas, juce::Rectangle<double> rect);
    ~TingeComponent() override;

    /* Adds the tint to the canvas's tools layer at alpha 0.5; unless held, its first paint starts the delay
       before the fade (or the fade starts after firstPaintWaitMs without a paint). The tint then owns itself:
       it deletes itself once faded. */
    void show(bool highlight, bool held);

    /* Starts fading at once (100 ms steps) and deletes itself at the end; from then on it owns itself. */
    void fadeOut();

    double getAlpha() const noexcept { return alpha; }
    bool isFading() const noexcept { return fading; }
    static constexpr int firstPaintWaitMs = 5000;
    juce::Colour getColour() const noexcept { return colour; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    /* One tick: the first switches to fading; each after lowers alpha and the last deletes the tint. */
    void timerCallback() override;

private:
    double alpha = 0.5;
    bool fading = false;
    int holdMs = 0;   // the hold still to start at the first paint, 0 once started or when held
    juce::Colour colour;
    PatcherComponent &canvas;
    juce::Rectangle<double> rect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TingeComponent)
};

#endif
