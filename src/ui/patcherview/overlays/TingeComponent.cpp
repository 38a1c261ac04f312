/*
** Tints fade by their own timer and delete themselves at the end; nothing else may hold one by ownership
** once it is shown unheld.
*/
#include "ui/patcherview/overlays/TingeComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/overlays/OverlayColours.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>

TingeComponent::TingeComponent(PatcherComponent &c, juce::Rectangle<double> r)
    : ZoomableComponent(c.getZoomController()), canvas(c), rect(r)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
}

TingeComponent::~TingeComponent()
{
    stopTimer();
}

void TingeComponent::show(bool highlight, bool held)
{
    assert(systhread_ismainthread());
    if (auto *layer = canvas.getToolsLayer())
        layer->addAndMakeVisible(*this);
    updateComponentBounds();
    alpha = 0.5;
    fading = false;
    colour = highlight ? overlay_interface_colour("patcher_tinge_hilite", juce::Colour(0xff3f8fd8))
                       : overlay_interface_colour("patcher_tinge_object", juce::Colour(0xffd8a03f));
    // The hold runs from the tint's first paint: a window that takes a while to come up still shows the
    // tint whole for the full hold. A tint never painted (off screen) fades once the wait runs out.
    holdMs = held ? 0 : (highlight ? 2500 : 1000);
    if (!held)
        startTimer(firstPaintWaitMs);
}

void TingeComponent::fadeOut()
{
    holdMs = 0;
    fading = true;
    startTimer(100);
}

void TingeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    auto r = rect.expanded(4);
    x = r.getX(), y = r.getY(), width = r.getWidth(), height = r.getHeight();
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    if (holdMs > 0) {
        startTimer(holdMs);
        holdMs = 0;
    }
    g.setColour(colour.withMultipliedAlpha((float)alpha));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), (float)(9.0 * getZoomController().getZoomFactor()));
}

void TingeComponent::timerCallback()
{
    if (!fading) {
        holdMs = 0;
        fading = true;
        startTimer(100);
        return;
    }
    repaint();
    alpha -= 0.05;
    if (alpha <= 0.05 + 1e-9) {
        stopTimer();
        delete this;   // nothing of this object may be touched after this line
    }
}
