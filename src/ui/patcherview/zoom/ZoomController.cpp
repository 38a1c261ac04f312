/*
** Zoom and coordinate mapping of one canvas. Bounds are always recomputed from canvas rectangles, never
** from previous zoomed bounds, so repeated zooming cannot drift; corners are converted one by one, so
** rectangles that touch in canvas units touch at every zoom.
*/
#include "ui/patcherview/zoom/ZoomController.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <cassert>
#include <cmath>
#include <limits>

ZoomController::ZoomController(juce::Component *rootComponent, juce::Component *worldComponent)
    : root(rootComponent), world(worldComponent)
{
    assert(systhread_ismainthread());
}

int ZoomController::roundCoordinate(double v) noexcept
{
    // The small bias sends exact halves up whatever the binary error of the product.
    double r = std::floor(v + 1.5e-8 + 0.5);
    if (!(r > -coordinateLimit)) // also NaN
        return -coordinateLimit;
    if (r > coordinateLimit)
        return coordinateLimit;
    return (int)r;
}

bool ZoomController::isUsableFactor(double factor) noexcept
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return false;
    // The painting transform holds floats: the scale and its inverse must both survive the narrowing.
    const double limit = (double)std::numeric_limits<float>::max();
    const double inverse = 1.0 / factor;
    return factor < limit && inverse < limit && (float)factor > 0.0f && (float)inverse > 0.0f;
}

bool ZoomController::setFactor(double factor)
{
    assert(systhread_ismainthread());
    if (!isUsableFactor(factor))
        return false;
    zoom = factor;
    toWorld = juce::AffineTransform::scale((float)factor);
    toCanvas = toWorld.inverted();
    assert(toCanvas.mat00 > 0.0f);
    return true;
}

bool ZoomController::ZoomTo(double factor)
{
    if (!setFactor(factor))
        return false;
    if (root != nullptr)
        notifyZoom(root);
    return true;
}

void ZoomController::notifyZoom(juce::Component *c)
{
    notifyZoom(c, nullptr);
}

void ZoomController::notifyZoom(juce::Component *c, const Placer &place)
{
    assert(systhread_ismainthread());
    if (c == nullptr)
        return;
    if (auto *z = dynamic_cast<ZoomableComponent *>(c)) {
        if (place && !place(*z))
            return;
        z->updateComponentBounds();
    }
    // Last to first: a child that removes itself while moving does not make the walk skip one.
    for (int i = c->getNumChildComponents(); --i >= 0;)
        if (i < c->getNumChildComponents())
            notifyZoom(c->getChildComponent(i), place);
}

void ZoomController::canvasToWorld(double x, double y, int &wx, int &wy) const
{
    // The scale is uniform: the double factor is exact where the transform's floats are not.
    wx = roundCoordinate(zoom * x) + originX;
    wy = roundCoordinate(zoom * y) + originY;
}

void ZoomController::worldToCanvas(int wx, int wy, double &x, double &y) const
{
    x = ((double)wx - originX) / zoom;
    y = ((double)wy - originY) / zoom;
}

void ZoomController::canvasToComponentPosition(double x, double y, const juce::Component *c, int &cx,
                                               int &cy) const
{
    canvasToWorld(x, y, cx, cy);
    if (c != nullptr && world != nullptr && c != world) {
        auto p = c->getLocalPoint(world, juce::Point<int>(cx, cy));
        cx = p.x;
        cy = p.y;
    }
}

void ZoomController::componentPositionToCanvas(const juce::Component *c, int cx, int cy, double &x,
                                               double &y) const
{
    juce::Point<int> p(cx, cy);
    if (c != nullptr && world != nullptr && c != world)
        p = world->getLocalPoint(c, p);
    worldToCanvas(p.x, p.y, x, y);
}
