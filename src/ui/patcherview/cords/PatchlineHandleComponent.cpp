/*
** Cord end handles: a small square on the cord's first or last point, painted as a filled dot. The handle's
** line is the cord component that holds it; a point index past the cord's current points follows the end.
*/
#include "ui/patcherview/cords/PatchlineHandleComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/cords/PatchlineComponent.h"

#include <cassert>

PatchlineHandleComponent::PatchlineHandleComponent(PatchlineComponent &l, int index)
    : ZoomableComponent(l.getZoomController()), line(&l), pointIndex(index)
{
    assert(systhread_ismainthread());
    assert(index >= 0);
}

PatchlineHandleComponent::~PatchlineHandleComponent() = default;

void PatchlineHandleComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    const auto points = line->getModel().getAllPoints();
    juce::Point<double> p;
    if (!points.empty())
        p = points[(size_t)juce::jmin(pointIndex, (int)points.size() - 1)];
    x = p.x - size / 2, y = p.y - size / 2, width = size, height = size;
}

void PatchlineHandleComponent::update()
{
    updateComponentBounds();
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillEllipse(getLocalBounds().toFloat().reduced(1.0f));
}
