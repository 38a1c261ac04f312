/*
** The palette target pulses by a fixed step; the turns at 0.7 and 0.3 keep it between 0.2 and 0.8.
*/
#include "ui/patcherview/overlays/PaletteTargetComponent.h"

#include "kernel/threads/systhread.h"

#include <cassert>

PaletteTargetComponent::PaletteTargetComponent(ZoomController &zc, int px, int py)
    : ZoomableComponent(zc), x(px), y(py)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
    startTimer(200);
}

PaletteTargetComponent::~PaletteTargetComponent()
{
    stopTimer();
}

void PaletteTargetComponent::getBoundsCanvasRelative(double &px, double &py, double &width, double &height)
{
    px = x, py = y, width = size, height = size;
}

void PaletteTargetComponent::timerCallback()
{
    alpha += step;
    // The small tolerance keeps sums of tenths from missing a turn by a rounding error.
    if (alpha > 0.7 + 1e-9)
        step = -0.1;
    else if (alpha < 0.3 - 1e-9)
        step = 0.1;
    assert(alpha > 0.2 - 1e-6 && alpha < 0.8 + 1e-6);
    repaint();
}

void PaletteTargetComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    g.setColour(juce::Colours::red.withAlpha((float)alpha));
    g.drawRoundedRectangle(2.0f, 2.0f, w - 4.0f, h - 4.0f, 6.0f, 4.0f);
    g.fillRoundedRectangle(w / 2 - 3.0f, h / 2 - 3.0f, 6.0f, 6.0f, 2.0f);
}
