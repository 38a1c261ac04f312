/*
** Boxes come before cords: a box covers the cords under it. Cords are asked only when their bounds, grown by
** the hit square, hold the point, so a move costs a bounds test per cord and a hit test for the few near it.
*/
#include "ui/patcherview/notices/CanvasHoverTracker.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <cassert>

namespace {

/* The box component at p in layer (world coordinates), or null. */
PatcherCanvasBox *boxAt(juce::Component *layer, juce::Point<int> p)
{
    if (!layer || !layer->isVisible())
        return nullptr;
    for (juce::Component *c = layer->getComponentAt(p); c && c != layer; c = c->getParentComponent())
        if (auto *b = dynamic_cast<PatcherCanvasBox *>(c))
            return b->isVisible() ? b : nullptr;
    return nullptr;
}

} // namespace

CanvasHoverTracker::CanvasHoverTracker(PatcherComponent &c) : canvas(c)
{
    assert(systhread_ismainthread());
}

CanvasHoverTracker::~CanvasHoverTracker()
{
    assert(systhread_ismainthread());
}

void CanvasHoverTracker::updateHover(juce::Point<int> p)
{
    assert(systhread_ismainthread());
    if (canvas.getLocked()) {
        canvas.updateMouseNearParameters(PatcherComponentListener::hoverNone, nullptr, 0);
        return;
    }
    for (juce::Component *layer : {(juce::Component *)canvas.getForegroundBoxLayer(),
                                    (juce::Component *)canvas.getBackgroundBoxLayer()})
        if (PatcherCanvasBox *b = boxAt(layer, p)) {
            canvas.updateMouseNearParameters(PatcherComponentListener::hoverBox, b, 0);
            return;
        }
    const int side = PatchlineComponent::hitSquareSide(canvas.getZoomFactor());
    // The pointer is over the view: the cords near it have their components.
    for (PatcherCanvasCord *c : canvas.getCordComponents()) {
        auto *line = dynamic_cast<PatchlineComponent *>(c);
        if (!line || !line->isVisible() || !line->getPlacedBounds().expanded(side).contains(p))
            continue;
        long segment = 0;
        if (line->hitTest(p.x - line->getX(), p.y - line->getY(), &segment)) {
            canvas.updateMouseNearParameters(PatcherComponentListener::hoverLine, line, (int)segment);
            return;
        }
    }
    canvas.updateMouseNearParameters(PatcherComponentListener::hoverNone, nullptr, 0);
}

