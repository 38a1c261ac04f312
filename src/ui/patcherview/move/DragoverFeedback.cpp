/*
** Drag-over feedback while boxes move or resize: a badge on each moved box that a box under it would take,
** and on each box under a moved box that the moved box would take. The boxes that answer
** "testdragoverfeedback" are found once per gesture, so a step costs (moved boxes x candidates) plus, for
** each moved candidate (at most 256 a step), one walk of the boxes. Invariants: at most one badge per box;
** after a clearing update no badge made by a scan remains. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/DragoverFeedbackBadgeComponent.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

/* The boxes that got a badge from the second pass of the previous scan, shared by every canvas: a badge
   left by one canvas's scan is taken away by the next scan, whichever canvas runs it. */
std::vector<juce::Component::SafePointer<juce::Component>> &previousScan()
{
    static std::vector<juce::Component::SafePointer<juce::Component>> list;
    return list;
}

constexpr size_t maxRecorded = 256;

object *objectOf(BoxComponent &bc)
{
    object *o = jbox_get_object((object *)bc.getBox());
    return o ? o : (object *)bc.getBox();
}

/* The object's answer to "testdragoverfeedback" about other: nonzero when it would take it. */
long wouldTake(BoxComponent &taker, BoxComponent &other)
{
    object *o = objectOf(taker);
    method m = zgetfn(o, psym_testdragoverfeedback);
    if (!m)
        return 0;
    using Fn = long (*)(object *, object *);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(m))(o, objectOf(other));
}

juce::Rectangle<double> rectOf(BoxComponent &bc, symbol *which)
{
    t_rect r{};
    jbox_getrect(bc.getBox(), which, &r);
    return {r.x, r.y, r.width, r.height};
}

juce::String badgeId(BoxComponent &bc)
{
    return juce::String::formatted("%p_dofbadge", bc.getBoxObject());
}

DragoverFeedbackBadgeComponent *findBadge(PatcherComponent &canvas, BoxComponent &bc)
{
    auto *layer = canvas.getPatchingToolsLayer();
    return layer ? dynamic_cast<DragoverFeedbackBadgeComponent *>(layer->findChildWithID(badgeId(bc))) : nullptr;
}

void removeBadge(BoxComponent &bc)
{
    if (CanvasOverlays *o = bc.getCanvas().getHost().getCanvasOverlays())
        o->removeDragoverFeedbackBadge(bc);
}

/* Keeps a badge on bc: made with other when missing, else moved to where bc is now. */
void keepBadge(PatcherComponent &canvas, BoxComponent &bc, BoxComponent &other)
{
    if (auto *badge = findBadge(canvas, bc))
        badge->updateComponentBounds();
    else
        canvas.addDragoverFeedbackBadge(&bc, objectOf(other));
}

} // namespace

void PatcherComponent::addDragoverFeedbackBadge(BoxComponent *on, object *other)
{
    assert(systhread_ismainthread());
    CanvasOverlays *o = host.getCanvasOverlays();
    if (!on || !o)
        return;
    if (auto *badge = o->addDragoverFeedbackBadge(*on, other)) {
        badge->toFront(false);
        badge->setVisible(true);
        badge->repaint();
    }
}

void PatcherComponent::updateDragoverFeedback(bool clear)
{
    assert(systhread_ismainthread());
    if (!clear && !gesture.moving && !gesture.sizing)
        return;
    if (!gesture.candidatesKnown) {
        gesture.dragoverCandidates.clear();
        for (const auto &pb : boxComponents)
            if (auto *bc = dynamic_cast<BoxComponent *>(pb.get()))
                if (zgetfn(objectOf(*bc), psym_testdragoverfeedback))
                    gesture.dragoverCandidates.push_back(bc->getBox());
        gesture.candidatesKnown = true;
    }
    auto &previous = previousScan();
    if (gesture.dragoverCandidates.empty() && previous.empty())
        return;
    symbol *which = getPresentation() ? csym_presentation_rect : csym_patching_rect;

    std::vector<BoxComponent *> recorded;
    for (const auto &g : gesture.boxes) {
        auto *m = dynamic_cast<BoxComponent *>(g.getComponent());
        if (!m)
            continue;
        const auto mr = rectOf(*m, which);
        bool accepted = false;
        for (void *cb : gesture.dragoverCandidates) {
            // A candidate freed during the gesture has no component any more: never touch its box.
            auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(cb));
            if (!c || !rectOf(*c, which).intersects(mr))
                continue;
            if (c == m) {
                if (recorded.size() < maxRecorded)
                    recorded.push_back(m);
                continue;
            }
            if (wouldTake(*c, *m) != 0) {
                accepted = true;
                keepBadge(*this, *m, *c);
            }
        }
        if (clear || !accepted)
            if (findBadge(*this, *m))
                removeBadge(*m);
    }

    std::vector<juce::Component::SafePointer<juce::Component>> now;
    if (!clear) {
        for (BoxComponent *m : recorded) {
            const auto mr = rectOf(*m, which);
            for (const auto &pb : boxComponents) {
                auto *b = dynamic_cast<BoxComponent *>(pb.get());
                if (!b || b == m || !rectOf(*b, which).intersects(mr))
                    continue;
                if (wouldTake(*m, *b) != 0) {
                    keepBadge(*this, *b, *m);
                    now.push_back(weakComponent(b));
                }
            }
        }
    }
    for (const auto &p : previous) {
        auto *b = dynamic_cast<BoxComponent *>(p.getComponent());
        if (!b)
            continue;
        const bool kept =
            std::any_of(now.begin(), now.end(),
                        [b](const juce::Component::SafePointer<juce::Component> &n) { return n.getComponent() == b; });
        if (!kept)
            removeBadge(*b);
    }
    previous = std::move(now);
}
