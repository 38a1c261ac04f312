/*
** Overlays that own themselves (fading tints, the cord deleter) are followed as component listeners, so
** their own deletion takes them out of the lists; the rest are owned here. Zoomable overlays take their bounds from the zoom once they are in their layer.
*/
#include "ui/patcherview/overlays/CanvasOverlays.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"
#include "ui/patcherview/overlays/DragoverFeedbackBadgeComponent.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/PaletteTargetComponent.h"
#include "ui/patcherview/overlays/PatcherComponentDisableScreen.h"
#include "ui/patcherview/overlays/PatchlineDeleterComponent.h"
#include "ui/patcherview/overlays/TingeComponent.h"

#include <algorithm>
#include <cassert>

/* Takes the button away when the pointer leaves its box (the canvas shows it while the pointer moves over the
   strip at a box's left edge). It lives in the canvas's listener list (which outlives
   the overlays), so the overlays cut the link when they go. */
class CanvasOverlays::HoverListener : public PatcherComponentListener {
public:
    explicit HoverListener(CanvasOverlays *o) : owner(o) {}
    void mouseExitBox(PatcherComponent *) override
    {
        if (!owner)
            return;
        // The pointer leaves the box for the button itself (it lies over the box's edge): the button stays.
        if (auto *b = owner->getInspectorButton(); b && b->isShowing() &&
            b->getScreenBounds().contains(juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt()))
            return;
        owner->showInspectorButtonFor(nullptr);
    }
    CanvasOverlays *owner;
};

namespace {

void place(juce::Component *layer, ZoomableComponent &c)
{
    if (layer)
        layer->addAndMakeVisible(c);
    c.updateComponentBounds();
}

} // namespace

CanvasOverlays::CanvasOverlays(PatcherComponent &c) : canvas(c)
{
    assert(systhread_ismainthread());
    auto listener = std::make_unique<HoverListener>(this);
    hoverListener = listener.get();
    canvas.getListeners().add(std::move(listener));
}

CanvasOverlays::~CanvasOverlays()
{
    assert(systhread_ismainthread());
    hoverListener->owner = nullptr;
    removeTinges();
    std::vector<juce::Component *> fading;
    fading.swap(fadingTinges);
    for (juce::Component *t : fading) {
        t->removeComponentListener(this);
        delete t;
    }
    if (deleter) {
        deleter->removeComponentListener(this);
        delete deleter;
    }
    inspector.reset();
}

TingeComponent *CanvasOverlays::tinge(juce::Rectangle<double> rect, bool highlight, bool held)
{
    assert(systhread_ismainthread());
    auto *t = new TingeComponent(canvas, rect);   // owns itself once shown, unless held here
    t->show(highlight, held);
    // Followed until it goes either way: a tint fading by itself must not outlive the canvas it draws on.
    t->addComponentListener(this);
    (held ? heldTinges : fadingTinges).push_back(t);
    return t;
}

void CanvasOverlays::removeTinges()
{
    std::vector<juce::Component *> held;
    held.swap(heldTinges);
    for (juce::Component *t : held) {
        t->removeComponentListener(this);
        delete t;
    }
}

void CanvasOverlays::fadeTingeAndDelete(TingeComponent *t, long when)
{
    assert(systhread_ismainthread());
    auto it = std::find(heldTinges.begin(), heldTinges.end(), static_cast<juce::Component *>(t));
    if (!t || it == heldTinges.end())
        return;
    heldTinges.erase(it);
    if (when < 0) {
        t->removeComponentListener(this);
        if (auto *parent = t->getParentComponent())
            parent->repaint(t->getBounds());
        delete t;
    } else {
        fadingTinges.push_back(t);
        t->fadeOut();   // owns itself from now on
    }
}

PaletteTargetComponent *CanvasOverlays::showTarget(int x, int y)
{
    assert(systhread_ismainthread());
    target = std::make_unique<PaletteTargetComponent>(canvas.getZoomController(), x, y);
    place(canvas.getToolsLayer(), *target);
    return target.get();
}

void CanvasOverlays::removeTarget()
{
    target.reset();
}

PaletteTargetComponent *CanvasOverlays::getTarget() const noexcept
{
    return target.get();
}

void CanvasOverlays::setPatcherDisabled(bool disabled)
{
    assert(systhread_ismainthread());
    if (disabled && !disableScreen)
        disableScreen = std::make_unique<PatcherComponentDisableScreen>(canvas);
    else if (!disabled)
        disableScreen.reset();
}

DragoverFeedbackBadgeComponent *CanvasOverlays::addDragoverFeedbackBadge(PatcherCanvasBox &box, object *targetObject)
{
    assert(systhread_ismainthread());
    removeDragoverFeedbackBadge(box);
    auto badge = std::make_unique<DragoverFeedbackBadgeComponent>(box, targetObject);
    badge->setComponentID(juce::String::formatted("%p_dofbadge", box.getBoxObject()));
    place(canvas.getPatchingToolsLayer(), *badge);
    badges.push_back(std::move(badge));
    return badges.back().get();
}

void CanvasOverlays::removeDragoverFeedbackBadge(PatcherCanvasBox &box)
{
    const juce::String id = juce::String::formatted("%p_dofbadge", box.getBoxObject());
    badges.erase(std::remove_if(badges.begin(), badges.end(),
                                [&](const std::unique_ptr<DragoverFeedbackBadgeComponent> &b) {
                                    return b->getComponentID() == id;
                                }),
                 badges.end());
}

AlignmentGuideComponent *CanvasOverlays::addAlignmentGuide(juce::Point<double> start, juce::Point<double> end)
{
    assert(systhread_ismainthread());
    guides.push_back(std::make_unique<AlignmentGuideComponent>(canvas.getZoomController(), start, end));
    place(canvas.getToolsLayer(), *guides.back());
    return guides.back().get();
}

void CanvasOverlays::clearAlignmentGuides()
{
    guides.clear();
}

void CanvasOverlays::showInspectorButtonFor(PatcherCanvasBox *box)
{
    assert(systhread_ismainthread());
    inspector.reset();
    if (!box)
        return;
    inspector = std::make_unique<InspectorButtonComponent>(*box);
    place(canvas.getToolsLayer(), *inspector);
}

void CanvasOverlays::showDeleterFor(PatchlineComponent &line, juce::Point<int> mouse)
{
    assert(systhread_ismainthread());
    delete deleter;   // its deletion clears the pointer
    double cx = 0, cy = 0;
    canvas.componentPositionToCanvas(&canvas, mouse.x, mouse.y, cx, cy);
    // It owns itself from here: it goes when the mouse leaves it or is released on it.
    deleter = new PatchlineDeleterComponent(canvas, line, mouse, cx, cy,
                                            [this](PatchlineComponent &l) { makeDeleterDisappear(l); });
    deleter->addComponentListener(this);
}

void CanvasOverlays::makeDeleterDisappear(PatchlineComponent &line)
{
    assert(systhread_ismainthread());
    delete deleter;
    PatchlineDeleterComponent::removeCordUndoably(line.getObject());
}

void CanvasOverlays::componentBeingDeleted(juce::Component &c)
{
    if (&c == deleter)
        deleter = nullptr;
    heldTinges.erase(std::remove(heldTinges.begin(), heldTinges.end(), &c), heldTinges.end());
    fadingTinges.erase(std::remove(fadingTinges.begin(), fadingTinges.end(), &c), fadingTinges.end());
}

/* ---------------------------------------------------------------- the seam */

namespace {

/* A box of the view's patcher highlighted for a moment, where the view shows it (patching or presentation). */
void tinge_boxes(object *view, long count, object **boxes)
{
    assert(systhread_ismainthread());
    if (!view || !boxes || !zgetfn(view, csym_patchercomponent))
        return;
    juce::Component *c = nullptr;
    object_method(view, csym_patchercomponent, &c);
    auto *canvas = dynamic_cast<PatcherComponent *>(c);
    CanvasOverlays *overlays = canvas ? canvas->getHost().getCanvasOverlays() : nullptr;
    if (!overlays)
        return;
    for (long i = 0; i < count; i++) {
        if (!boxes[i])
            continue;
        t_rect r{};
        jbox_get_rect_for_view((t_jbox *)boxes[i], view, &r);
        overlays->tinge({r.x, r.y, r.width, r.height}, true, false);
    }
}

} // namespace

void CanvasOverlays::fillSeams()
{
    g_inoutlet_seams.tinge = tinge_boxes;
}
