/*
** Zoomable components take their pixel bounds from their canvas rectangle at every zoom change; the size is
** the difference of the converted corners, never a scaled size, so neighbours stay flush.
*/
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>

const juce::Identifier ZoomableComponent::PROP_ZOOMABLECOMPONENT("ZoomableComponent");

ZoomableComponent::ZoomableComponent(ZoomController &zc) : controller(zc)
{
    assert(systhread_ismainthread());
    getProperties().set(PROP_ZOOMABLECOMPONENT, true);
}

ZoomableComponent::~ZoomableComponent() = default;

void ZoomableComponent::paint(juce::Graphics &, const juce::AffineTransform &) {}

void ZoomableComponent::paintOverChildren(juce::Graphics &, const juce::AffineTransform &) {}

void ZoomableComponent::paint(juce::Graphics &g)
{
    painted = true;
    paint(g, controller.getTransform());
}

void ZoomableComponent::paintOverChildren(juce::Graphics &g)
{
    paintOverChildren(g, controller.getTransform());
}

juce::Rectangle<int> ZoomableComponent::getComponentBounds()
{
    double x = 0, y = 0, w = 0, h = 0;
    getBoundsCanvasRelative(x, y, w, h);
    int left = 0, top = 0, right = 0, bottom = 0;
    const juce::Component *parent = getParentComponent();
    controller.canvasToComponentPosition(x, y, parent, left, top);
    controller.canvasToComponentPosition(x + w, y + h, parent, right, bottom);
    // A negative canvas size (a model value we do not control) gives an empty component, not a flipped one.
    return {left, top, juce::jmax(0, right - left), juce::jmax(0, bottom - top)};
}

void ZoomableComponent::updateComponentBounds()
{
    assert(systhread_ismainthread());
    // The animation time first: without one (the usual case) the walk up to the window is not needed.
    int time = controller.getAnimationTime();
    if (time != 0 && !isShowing())
        time = 0;
    auto bounds = getComponentBounds();
    const bool wasDeferred = placementDeferred;
    placementDeferred = false;
    auto &animator = juce::Desktop::getInstance().getAnimator();
    if (time != 0) {
        animator.animateComponent(this, bounds, 1.0f, time, false, 1.0, 1.0);
    } else {
        animator.cancelAnimation(this, true);
        setBounds(bounds);
    }
    if (wasDeferred)
        catchUpAfterDeferral();
}

void ZoomableComponent::endDeferredPlacement()
{
    if (!placementDeferred)
        return;
    placementDeferred = false;
    catchUpAfterDeferral();
}

void ZoomableComponent::catchUpAfterDeferral()
{
    // The zoom that deferred this component skipped its subtree too.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (i < getNumChildComponents())
            controller.notifyZoom(getChildComponent(i));
    placedAfterDeferral();
}
