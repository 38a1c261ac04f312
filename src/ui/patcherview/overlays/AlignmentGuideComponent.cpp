/*
** Guides take no clicks: they only show where a dragged item will line up.
*/
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/overlays/OverlayColours.h"

#include <cassert>
#include <cmath>

AlignmentGuideComponent::AlignmentGuideComponent(ZoomController &zc, juce::Point<double> a, juce::Point<double> b)
    : ZoomableComponent(zc), start(a), end(b)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
}

void AlignmentGuideComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    x = juce::jmin(start.x, end.x);
    y = juce::jmin(start.y, end.y);
    width = std::abs(end.x - start.x);
    height = std::abs(end.y - start.y);
    // "not above 0" also catches NaN, which the comparison below lets through as false.
    if (!(width > 0))
        width = 1;
    if (!(height > 0))
        height = 1;
    assert(width > 0 && height > 0);
}

void AlignmentGuideComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    g.fillAll(overlay_interface_colour("alignmentguide", juce::Colour(0xffff00ff)));
}
