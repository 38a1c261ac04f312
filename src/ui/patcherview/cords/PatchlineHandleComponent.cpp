/*
** Cord end handles. The handle sits a short way along the cord's drawn path from its end (closer on very
** short cords, on a short vertical piece at the end on the shortest), so that it never covers the port it
** starts from. Every press, drag and release goes to the canvas, which re-connects the cord (the connector).
*/
#include "ui/patcherview/cords/PatchlineHandleComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>
#include <cmath>

namespace {

// How finely curved paths are flattened when measured: the drawing interface measures them the same way.
constexpr float kPathTolerance = 0.6f;
constexpr double kShortCord = 17.4;
constexpr double kOffset = 3.6;
constexpr double kSegmentLength = 6.0;
constexpr double kCentreAlong = 3.0;
constexpr double kHalfSide = 6.0;

} // namespace

PatchlineHandleComponent::PatchlineHandleComponent(PatchlineComponent &l, int index)
    : ZoomableComponent(l.getZoomController()), line(&l), pointIndex(index)
{
    assert(systhread_ismainthread());
    assert(index >= 0);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    auto &canvas = l.getCanvas();
    if (auto *layer = canvas.getHideWhenDraggingLayer())
        layer->addChildComponent(*this);
    setVisible(!canvas.getConnector().isReconnecting());
    update();
}

PatchlineHandleComponent::~PatchlineHandleComponent() = default;

void *PatchlineHandleComponent::getBox() const
{
    if (!line)
        return nullptr;
    return getIsOnOutletSide() ? line->getModel().getBox1() : line->getModel().getBox2();
}

int PatchlineHandleComponent::getIndex() const
{
    if (!line)
        return -1;
    return getIsOnOutletSide() ? line->getModel().getOutletNum() : line->getModel().getInletNum();
}

void PatchlineHandleComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    x = y = width = height = 0;
    if (!line)
        return;
    juce::Path path = line->getModel().getPath();
    // Measuring a curved path dominates placing a handle; the place only changes with the path.
    if (measuredLine == line && !path.isEmpty() && path == measuredPath) {
        x = centre.x - kHalfSide, y = centre.y - kHalfSide, width = height = 2 * kHalfSide;
        return;
    }
    measuredLine = nullptr;
    const auto n = (int)line->getModel().getAllPoints().size();
    if (n < 2 || pointIndex >= n || path.isEmpty())
        return;
    const double length = path.getLength(juce::AffineTransform(), kPathTolerance);
    hidden = false;
    const double o = length < kShortCord ? juce::jmax(-3.0, (length - 12.0) / 2.0) : kOffset;
    const bool outletEnd = getIsOnOutletSide();
    if (outletEnd) {
        fillColour = juce::Colours::lightgreen.withAlpha(0.3f);
        outlineColour = juce::Colours::darkgreen;
    } else {
        fillColour = juce::Colours::red.withAlpha(0.3f);
        outlineColour = juce::Colours::darkred;
    }
    auto along = [&path](double d) { return path.getPointAlongPath((float)d, juce::AffineTransform(), kPathTolerance); };
    juce::Point<float> from, to;
    if (o >= 0) {
        from = outletEnd ? along(o) : along(length - o - kSegmentLength);
        to = outletEnd ? along(o + kSegmentLength) : along(length - o);
    } else {
        // Too short to hold the handle beside the port: a vertical piece past the end holds it instead.
        const auto shift = (float)-o;
        if (outletEnd) {
            from = along(0) - juce::Point<float>(0, shift);
            to = from + juce::Point<float>(0, (float)kSegmentLength);
        } else {
            to = along(length) + juce::Point<float>(0, shift);
            from = to - juce::Point<float>(0, (float)kSegmentLength);
        }
    }
    segment = {from, to};
    const float d = from.getDistanceFrom(to);
    centre = d > 0 ? from + (to - from) * (float)(kCentreAlong / d) : from;
    x = centre.x - kHalfSide, y = centre.y - kHalfSide, width = height = 2 * kHalfSide;
    outline.reset();
    measuredLine = line;
    measuredPath = std::move(path);
}

void PatchlineHandleComponent::update()
{
    updateComponentBounds();
}

bool PatchlineHandleComponent::makeOutline()
{
    if (hidden)
        return false;
    if (!outline) {
        outline = std::make_unique<juce::Path>();
        const auto r = (float)(diameter / 2);
        outline->addEllipse(centre.x - r, centre.y - r, 2 * r, 2 * r);
    }
    return true;
}

bool PatchlineHandleComponent::hitTest(int x, int y)
{
    if (!makeOutline())
        return false;
    double cx = 0, cy = 0;
    getZoomController().componentPositionToCanvas(this, x, y, cx, cy);
    const double dx = cx - centre.x, dy = cy - centre.y;
    return dx * dx + dy * dy <= (diameter / 2) * (diameter / 2);
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // The handle vanishes while it is dragged: the cord's free end shows where it goes.
    if (hidden || isMouseButtonDown() || !makeOutline())
        return;
    int originX = 0, originY = 0;
    getZoomController().canvasToComponentPosition(0, 0, this, originX, originY);
    const auto t = transform.translated((float)originX, (float)originY);
    juce::Path p(*outline);
    p.applyTransform(t);
    g.setColour(pointerOver ? fillColour.withAlpha(1.0f) : fillColour);
    g.fillPath(p);
    g.setColour(outlineColour);
    g.strokePath(p, juce::PathStrokeType(1.0f));
}

void PatchlineHandleComponent::updateCursor(const juce::ModifierKeys &mods)
{
    // An Option drag copies the cords instead of moving them.
    setMouseCursor(mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &e)
{
    updateCursor(e.mods);
    pointerOver = true;
    if (line)
        line->getCanvas().setActivePatchlineHandleComponent(this);
    repaint();
}

void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &)
{
    pointerOver = false;
    if (line && line->getCanvas().getActivePatchlineHandleComponent() == this)
        line->getCanvas().setActivePatchlineHandleComponent(nullptr);
    repaint();
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e)
{
    updateCursor(e.mods);
    if (line)
        line->getCanvas().mouseMove(e.getEventRelativeTo(&line->getCanvas()));
}

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e)
{
    if (line)
        line->getCanvas().mouseDown(e.getEventRelativeTo(&line->getCanvas()));
}

void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (line)
        line->getCanvas().mouseDrag(e.getEventRelativeTo(&line->getCanvas()));
}

void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e)
{
    if (line)
        line->getCanvas().mouseUp(e.getEventRelativeTo(&line->getCanvas()));
}

void PatchlineHandleComponent::visibilityChanged()
{
    if (isShowing())
        update();
}
