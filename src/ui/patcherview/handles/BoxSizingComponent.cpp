/*
** Sizing handles. The square is computed from the box component's own bounds (which reach a margin beyond
** the box) so a handle lands on the drawn border whatever the zoom; at small zooms the square keeps two
** screen pixels so it can still be hit.
*/
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>

BoxSizingComponent::BoxSizingComponent(BoxComponent &b, SizingMode sizing, SizingMode position)
    : ZoomableComponent(b.getZoomController()), box(b), sizingMode(sizing), positionMode(position)
{
    assert(systhread_ismainthread());
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    box.addComponentListener(this);
    const auto standard = cursorForMode(sizingMode);
    if (standard != juce::MouseCursor::NormalCursor)
        setMouseCursor(standard);
    if (auto *layer = box.getCanvas().getHideWhenDraggingLayer()) {
        layer->addAndMakeVisible(this);
        toFront(false);
        updateComponentBounds();
    }
}

BoxSizingComponent::~BoxSizingComponent()
{
    assert(systhread_ismainthread());
    box.removeComponentListener(this);
}

juce::MouseCursor::StandardCursorType BoxSizingComponent::cursorForMode(SizingMode mode) noexcept
{
    switch (mode) {
    case SizingMode::top:
    case SizingMode::bottom:
        return juce::MouseCursor::UpDownResizeCursor;
    case SizingMode::right:
    case SizingMode::left:
        return juce::MouseCursor::LeftRightResizeCursor;
    case SizingMode::topLeft:
    case SizingMode::bottomRight:
        return juce::MouseCursor::BottomRightCornerResizeCursor;
    case SizingMode::topRight:
    case SizingMode::bottomLeft:
        return juce::MouseCursor::BottomLeftCornerResizeCursor;
    default:
        return juce::MouseCursor::NormalCursor;
    }
}

float BoxSizingComponent::getSquareSizeForBox(const BoxComponent &box)
{
    const float zoom = (float)box.getZoomFactor();
    return 8.0f * zoom < 2.0f ? 2.0f / zoom : 8.0f;
}

void BoxSizingComponent::getBoundsCanvasRelativeForBox(BoxComponent &box, SizingMode position, double &x,
                                                       double &y, double &w, double &h)
{
    const auto bounds = box.getPlacedBounds();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto &zoom = box.getZoomController();
    zoom.componentPositionToCanvas(box.getParentComponent(), bounds.getX(), bounds.getY(), x0, y0);
    zoom.componentPositionToCanvas(box.getParentComponent(), bounds.getRight(), bounds.getBottom(), x1, y1);
    const double margin = BoxComponent::getMargin();
    const double left = x0 + margin, top = y0 + margin;
    const double width = (x1 - x0) - 2 * margin, height = (y1 - y0) - 2 * margin;

    const double s = getSquareSizeForBox(box), o = s / 2;
    t_jboxdrawparams params{};
    jbox_getdrawparams(box.getBox(), nullptr, &params);
    const double b = params.d_borderthickness / 2.0;

    double dx = 0, dy = 0;
    switch (position) {
    case SizingMode::topLeft:
    case SizingMode::bottomLeft:
    case SizingMode::left:
        dx = b - o;
        break;
    case SizingMode::top:
    case SizingMode::bottom:
        dx = width / 2 - o;
        break;
    default:
        dx = width - b - o;
        break;
    }
    switch (position) {
    case SizingMode::topLeft:
    case SizingMode::top:
    case SizingMode::topRight:
        dy = b - o;
        break;
    case SizingMode::right:
    case SizingMode::left:
        dy = height / 2 - s / 2;
        break;
    default:
        dy = height - b - o;
        break;
    }
    x = left + dx;
    y = top + dy;
    w = s;
    h = s;
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    getBoundsCanvasRelativeForBox(box, positionMode, x, y, width, height);
}

void BoxSizingComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    updateComponentBounds();
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    const float s = getSquareSizeForBox(box);
    const bool presentation = box.getCanvas().getPresentation();
    // Rectangles, not a path: under a plain translation (every handle of an unzoomed view) the library fills
    // them directly, where a path is flattened and stroked for every handle at every paint. The frame is the
    // outline a 1-pixel stroke of the square inset by half a pixel covers.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(transform);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(juce::Rectangle<float>(0.5f, 0.5f, s - 1.0f, s - 1.0f));
    g.setColour(juce::Colours::black.withAlpha(presentation ? 1.0f : 0.5f));
    const int whole = (int)s;
    if ((float)whole == s && whole > 2 && transform.isIdentity() &&
        g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f) {
        // Whole pixels under a plain translation: the four sides a frame of rectangles is made of, each filled
        // as a rectangle, cover the pixels that frame's list covers, with the same blend, without the list's
        // edge table built and sorted for every handle at every paint.
        g.fillRect(0, 0, whole, 1);
        g.fillRect(0, whole - 1, whole, 1);
        g.fillRect(0, 1, 1, whole - 2);
        g.fillRect(whole - 1, 1, 1, whole - 2);
    } else if ((float)whole == s)
        g.drawRect(0, 0, whole, whole, 1);  // whole pixels: four plain rectangle fills
    else
        g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, s, s), 1.0f);
}
