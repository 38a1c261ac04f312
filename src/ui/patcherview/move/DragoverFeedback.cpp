/*
** Drag-over feedback while boxes move or resize: a badge on each moved box that a box under it would take,
** and on each box under a moved box that the moved box would take. The boxes that answer
** "testdragoverfeedback" are found once per gesture, so a step costs (moved boxes x candidates) plus, when
** moved boxes answer it themselves (at most 256 a step), one walk of the boxes and (those moved boxes x the
** boxes within their span). Invariants: at most one badge per box;
** after a clearing update no badge made by a scan remains. Main thread only.
*/
#include "ui/patcherview/move/BoxMover.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/DragoverFeedbackBadgeComponent.h"

#include <unordered_set>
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

object *objectOf(t_jbox *b)
{
    object *o = jbox_get_object((object *)b);
    return o ? o : (object *)b;
}

object *objectOf(BoxComponent &bc)
{
    return objectOf(bc.getBox());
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

juce::Rectangle<double> rectOf(t_jbox *b, symbol *which)
{
    t_rect r{};
    jbox_getrect(b, which, &r);
    return {r.x, r.y, r.width, r.height};
}

juce::Rectangle<double> rectOf(BoxComponent &bc, symbol *which)
{
    return rectOf(bc.getBox(), which);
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

void addBadge(PatcherComponent &canvas, BoxComponent &on, object *other)
{
    CanvasOverlays *o = canvas.getHost().getCanvasOverlays();
    if (!o)
        return;
    if (auto *badge = o->addDragoverFeedbackBadge(on, other)) {
        badge->toFront(false);
        badge->setVisible(true);
        badge->repaint();
    }
}

/* Keeps a badge on bc: made with other when missing, else moved to where bc is now. */
void keepBadge(PatcherComponent &canvas, BoxComponent &bc, BoxComponent &other)
{
    if (auto *badge = findBadge(canvas, bc))
        badge->updateComponentBounds();
    else
        addBadge(canvas, bc, objectOf(other));
}

using BoxRects = std::vector<std::pair<BoxComponent *, juce::Rectangle<double>>>;

/* The boxes of list (patcher boxes) whose rectangles meet span, with their components and rectangles: only
   those get a component (made when they have none). */
template <typename List, typename BoxOf, typename ComponentOf>
BoxRects boxesWithin(const List &list, BoxOf boxOf, ComponentOf componentOf, symbol *which,
                     const juce::Rectangle<double> &span)
{
    BoxRects out;
    for (const auto &item : list)
        if (t_jbox *b = boxOf(item)) {
            const auto r = rectOf(b, which);
            if (!r.intersects(span))
                continue;
            if (BoxComponent *c = componentOf(b))
                out.emplace_back(c, r);
        }
    return out;
}

/* The first pass: each moved box that a candidate under it would take keeps a badge, the others lose theirs.
   A moved box that answers "testdragoverfeedback" itself is recorded (at most maxRecorded) for the second. */
std::vector<BoxComponent *> badgeTakenBoxes(PatcherComponent &canvas, const BoxRects &moved, const BoxRects &near,
                                            bool clear)
{
    std::vector<BoxComponent *> recorded;
    for (const auto &[m, mr] : moved) {
        bool accepted = false;
        for (const auto &[c, cr] : near) {
            if (!cr.intersects(mr))
                continue;
            if (c == m) {
                if (recorded.size() < maxRecorded)
                    recorded.push_back(m);
                continue;
            }
            if (wouldTake(*c, *m) != 0) {
                accepted = true;
                keepBadge(canvas, *m, *c);
            }
        }
        if (clear || !accepted)
            if (findBadge(canvas, *m))
                removeBadge(*m);
    }
    return recorded;
}

/* The second pass: each box under a recorded box that the recorded box would take gets a badge. One walk of
   the boxes finds those near any recorded box (within the span of them all); each recorded box is then tested
   against those only. */
std::vector<juce::Component::SafePointer<juce::Component>> badgeTakingBoxes(PatcherComponent &canvas,
                                                                            const std::vector<BoxComponent *> &recorded,
                                                                            symbol *which)
{
    std::vector<juce::Rectangle<double>> rects;
    juce::Rectangle<double> recordedSpan;
    for (BoxComponent *m : recorded) {
        rects.push_back(rectOf(*m, which));
        recordedSpan = rects.size() == 1 ? rects.back() : recordedSpan.getUnion(rects.back());
    }
    const auto boxesNear = boxesWithin(
        canvas.getBoxes(), [&canvas](const PatcherComponent::ShownBox &b) { return canvas.getPatcherBox(b); },
        [&canvas](t_jbox *b) { return dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(b)); }, which,
        recordedSpan);
    std::vector<juce::Component::SafePointer<juce::Component>> now;
    for (size_t i = 0; i < recorded.size(); i++) {
        BoxComponent *m = recorded[i];
        for (const auto &[b, r] : boxesNear) {
            if (b == m || !r.intersects(rects[i]) || wouldTake(*m, *b) == 0)
                continue;
            keepBadge(canvas, *b, *m);
            now.push_back(weakComponent(b));
        }
    }
    return now;
}

} // namespace

void BoxMover::findDragoverCandidates()
{
    if (gesture.candidatesKnown)
        return;
    gesture.dragoverCandidates.clear();
    for (const auto &shown : canvas.getBoxes())
        if (t_jbox *b = canvas.getPatcherBox(shown))
            if (zgetfn(objectOf(b), psym_testdragoverfeedback))
                gesture.dragoverCandidates.push_back(b);
    gesture.candidatesKnown = true;
}

void BoxMover::updateDragoverFeedback(bool clear)
{
    assert(systhread_ismainthread());
    if (!clear && !gesture.moving && !gesture.sizing)
        return;
    findDragoverCandidates();
    auto &previous = previousScan();
    if (gesture.dragoverCandidates.empty() && previous.empty())
        return;
    symbol *which = canvas.getPresentation() ? csym_presentation_rect : csym_patching_rect;

    // The candidates within the span of the moved boxes, found in one walk of the candidates. A candidate
    // freed during the gesture has no component any more: its box is never touched.
    std::vector<std::pair<t_jbox *, juce::Rectangle<double>>> movedRects;
    juce::Rectangle<double> span;
    for (void *o : gesture.boxes)
        if (t_jbox *b = canvas.showsBox(o) ? canvas.getPatcherBoxOf(o) : nullptr) {
            movedRects.emplace_back(b, rectOf(b, which));
            span = movedRects.size() == 1 ? movedRects.back().second : span.getUnion(movedRects.back().second);
        }
    const auto near = boxesWithin(
        gesture.dragoverCandidates, [this](void *cb) { return canvas.showsBox(cb) ? static_cast<t_jbox *>(cb) : nullptr; },
        [this](t_jbox *cb) { return dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(cb)); }, which, span);
    // A moved box needs its component only when it meets a candidate (a badge may go on it) or has one (it may
    // wear a badge to take off): a big selection dragged makes no component for the rest.
    BoxRects moved;
    for (const auto &[b, r] : movedRects) {
        bool needed = canvas.findBoxComponent(b) != nullptr;
        for (size_t i = 0; i < near.size() && !needed; i++)
            needed = near[i].second.intersects(r);
        if (needed)
            if (auto *m = dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(b)))
                moved.emplace_back(m, r);
    }
    const auto recorded = badgeTakenBoxes(canvas, moved, near, clear);

    std::vector<juce::Component::SafePointer<juce::Component>> now;
    if (!clear && !recorded.empty())
        now = badgeTakingBoxes(canvas, recorded, which);
    std::unordered_set<juce::Component *> kept;
    for (const auto &n : now)
        kept.insert(n.getComponent());
    for (const auto &p : previous) {
        auto *b = dynamic_cast<BoxComponent *>(p.getComponent());
        if (b && !kept.count(b))
            removeBadge(*b);
    }
    previous = std::move(now);
}
