/*
** Moving and sizing boxes as one undoable gesture: a begin opens the transaction and keeps each box's start
** rectangle on its component; every step writes rectangles computed from the start (never from the last
** step) inside one bulk update, so the model and every view follow at once; the finish records each box's
** start and end as its undo and redo steps. Invariants: the start properties exist only between a begin and
** the finish; the canvas holds at most one open transaction. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

using L = PatcherComponentListener;

t_jpatchercontroller *controllerOf(PatcherCanvasHost &host)
{
    t_jpatcher *p = host.getPatcherForEditing();
    return p ? (t_jpatchercontroller *)p->p_controller : nullptr;
}

symbol *rectInUse(const PatcherComponent &c)
{
    return c.getPresentation() ? csym_presentation_rect : csym_patching_rect;
}

void setHideWhenDraggingVisible(PatcherComponent &c, bool visible)
{
    if (auto *layer = c.getHideWhenDraggingLayer())
        for (auto *child : layer->getChildren())
            child->setVisible(visible);
}

double prop(const juce::Component &c, const juce::Identifier &id, double fallback)
{
    const juce::var *v = c.getProperties().getVarPointer(id);
    return v != nullptr ? (double)*v : fallback;
}

bool hasFontSize(t_jbox *b)
{
    return object_attr_get((object *)b, csym_fontsize) != nullptr;
}

} // namespace

long PatcherComponent::getCurrentBoxes(long *count, atom **boxes)
{
    assert(systhread_ismainthread());
    if (!count || !boxes)
        return -1;
    const long n = (long)gesture.boxes.size();
    if (*count == 0) {
        *boxes = nullptr;
        if (n > 0) {
            *boxes = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)n));
            if (!*boxes)
                return -1;
        }
        *count = n;
    } else if (*count < n) {
        return -1;
    }
    long i = 0;
    for (const auto &c : gesture.boxes) {
        auto *bc = dynamic_cast<BoxComponent *>(c.getComponent());
        if (bc)
            atom_setobj(*boxes + i, (object *)bc->getBox());
        else
            atom_setobj(*boxes + i, nullptr);
        i++;
    }
    return 0;
}

/* Fills the gesture list from the named boxes, last to first, with each one's start rectangle. */
static void collectGestureBoxes(PatcherComponent &canvas, BoxGestureState &g, long count, atom *boxes)
{
    g.boxes.clear();
    symbol *which = rectInUse(canvas);
    for (long i = count; i-- > 0;) {
        if (atom_gettype(boxes + i) != A_OBJ)
            continue;
        auto *bc = dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(atom_getobj(boxes + i)));
        if (!bc)
            continue;
        t_rect r{-1, -1, -1, -1};
        jbox_getrect(bc->getBox(), which, &r);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || r.width < 0 || r.height < 0)
            continue; // no rectangle of that kind to start from
        auto &props = bc->getProperties();
        props.set(PatcherComponent::PROP_START_X, r.x);
        props.set(PatcherComponent::PROP_START_Y, r.y);
        props.set(PatcherComponent::PROP_START_WIDTH, r.width);
        props.set(PatcherComponent::PROP_START_HEIGHT, r.height);
        g.boxes.push_back(weakComponent(bc));
        bc->repaint();
    }
}

void PatcherComponent::beginMoveSelectedBoxes(bool byMouse)
{
    long n = 0;
    atom *av = nullptr;
    if (getSelectedBoxes(&n, &av, 0, 0) == 0 && n > 0)
        beginMoveBoxes(n, av, str_tr("Move"), byMouse);
    if (av)
        sysmem_freeptr(av);
}

void PatcherComponent::beginMoveBoxes(long count, atom *boxes, const char *verb, bool byMouse)
{
    assert(systhread_ismainthread());
    assert(gesture.isValid());
    if (gesture.moving) {
        endMoveBoxes();
        return;
    }
    if (!gesture.transactionOpen) {
        if (t_jpatchercontroller *c = controllerOf(host)) {
            const char *noun = nullptr;
            localize_lookupstring(psym_things, count == 1 ? csym_box : csym_boxes, &noun);
            char text[256];
            std::snprintf(text, sizeof text, "%s %s", verb ? verb : "", noun ? noun : "");
            if (jpatchercontroller_begintransaction(c, text) == PLIX_ERR_NONE)
                gesture.transactionOpen = true;
        }
    }
    collectGestureBoxes(*this, gesture, count, boxes);
    gesture.moving = true;
    gesture.firstMoveStep = true;
    gesture.candidatesKnown = false;
    setMovingBoxes(true);
    setHideWhenDraggingVisible(*this, false);
    listeners->call([byMouse](L &l, PatcherComponent *c) { l.moveBoxBegin(c, byMouse); });
    host.sendViewMessage("startmoveboxes");
    gestureInProgress = true;
}

void PatcherComponent::moveBoxes(double dx, double dy)
{
    assert(systhread_ismainthread());
    if (gesture.boxes.empty() || !gesture.moving)
        return;
    const juce::ModifierKeys mods = inputSource->getModifiers();
    if (mods.isShiftDown() && !mods.isCommandDown()) {
        // Axis lock: the smaller offset is dropped while it stays under 10.
        if (std::fabs(dy) > std::fabs(dx) && std::fabs(dx) < 10)
            dx = 0;
        else if (std::fabs(dy) < 10)
            dy = 0;
    }
    const bool presentation = getPresentation();
    const bool movePatching = !presentation || gesture.duplicated;
    const bool movePresentation = presentation || gesture.duplicated;
    t_jpatcher *patcher = host.getPatcherForEditing();

    BoxComponent *first = nullptr;
    for (const auto &c : gesture.boxes)
        if ((first = dynamic_cast<BoxComponent *>(c.getComponent())) != nullptr)
            break;
    t_rect firstBefore{};
    if (first)
        jbox_get_patching_rect(first->getBox(), &firstBefore);

    if (patcher)
        jpatcher_beginbulkupdate(patcher);
    for (const auto &c : gesture.boxes) {
        auto *bc = dynamic_cast<BoxComponent *>(c.getComponent());
        if (!bc)
            continue;
        t_jbox *b = bc->getBox();
        for (int pass = 0; pass < 2; pass++) {
            if ((pass == 0 && !movePatching) || (pass == 1 && !movePresentation))
                continue;
            symbol *which = pass == 0 ? csym_patching_rect : csym_presentation_rect;
            t_rect r{};
            jbox_getrect(b, which, &r);
            jbox_setrect(b, which, prop(*bc, PROP_START_X, r.x) + dx, prop(*bc, PROP_START_Y, r.y) + dy, r.width,
                         r.height);
        }
    }
    if (patcher)
        jpatcher_finishbulkupdate(patcher);
    listeners->call([](L &l, PatcherComponent *c) { l.movedBox(c); });

    if (movePatching && first && patcher) {
        t_rect firstAfter{};
        jbox_get_patching_rect(first->getBox(), &firstAfter);
        // Cords between two moved boxes: each is found from its source box, so it is taken once.
        std::unordered_set<t_jbox *> moved;
        for (const auto &c : gesture.boxes)
            if (auto *bc = dynamic_cast<BoxComponent *>(c.getComponent()))
                moved.insert(bc->getBox());
        std::vector<atom> cords;
        for (t_jbox *b : moved)
            for (t_jpatchline *l : jpatcher_cordsof(patcher, b))
                if (l->l_box1 == b && moved.count(l->l_box2) && l->l_midpoints && l->l_midpoints->count > 0) {
                    atom a;
                    atom_setobj(&a, (object *)l);
                    cords.push_back(a);
                }
        if (!cords.empty())
            if (t_jpatchercontroller *ctl = controllerOf(host))
                jpatchercontroller_movelines(ctl, gesture.firstMoveStep ? 1 : 0, (long)cords.size(), cords.data(),
                                             firstAfter.x - firstBefore.x, firstAfter.y - firstBefore.y);
    }
    gesture.firstMoveStep = false;
    updateDragoverFeedback(false);
}

void PatcherComponent::endMoveBoxes()
{
    assert(systhread_ismainthread());
    if (gesture.moving) {
        listeners->call([](L &l, PatcherComponent *c) { l.moveBoxEnd(c); });
        gesture.moving = false;
    }
    setMovingBoxes(false);
    host.sendViewMessage("endmoveboxes");
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects();
    setHideWhenDraggingVisible(*this, true);
    for (PatcherCanvasCord *cord : selectedCords)
        if (auto *c = dynamic_cast<juce::Component *>(cord))
            c->repaint();
}

void PatcherComponent::beginSizeSelectedBoxes(bool byMouse, SizingMode mode)
{
    long n = 0;
    atom *av = nullptr;
    if (getSelectedBoxes(&n, &av, 0, 0) == 0 && n > 0)
        beginSizeBoxes(n, av, byMouse, mode);
    if (av)
        sysmem_freeptr(av);
}

void PatcherComponent::beginSizeBoxes(long count, atom *boxes, bool byMouse, SizingMode mode)
{
    assert(systhread_ismainthread());
    if (gesture.sizing)
        endSizeBoxes();
    if (!gesture.transactionOpen)
        if (t_jpatchercontroller *c = controllerOf(host))
            if (jpatchercontroller_begintransaction_localized(c, count < 2 ? psym_sizebox : csym_sizeboxes) ==
                PLIX_ERR_NONE)
                gesture.transactionOpen = true;
    collectGestureBoxes(*this, gesture, count, boxes);
    gesture.sizing = true;
    gesture.sizingMode = mode;
    gesture.candidatesKnown = false;
    gestureInProgress = true;
    setHideWhenDraggingVisible(*this, false);
    listeners->call([byMouse](L &l, PatcherComponent *c) { l.sizeBoxBegin(c, byMouse); });
    assert(gesture.isValid());
}

void PatcherComponent::constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                                            const t_rect &start)
{
    const double X = start.x, Y = start.y, W = start.width, H = start.height;
    if (W <= 0 || H <= 0)
        return;
    switch (mode) {
    case SizingMode::right:
    case SizingMode::left: {
        const double h = (right - left) * H / W;
        top = Y - (h - H) / 2;
        bottom = Y + H + (h - H) / 2;
        return;
    }
    case SizingMode::top:
    case SizingMode::bottom: {
        const double w = (bottom - top) * W / H;
        left = X - (w - W) / 2;
        right = X + W + (w - W) / 2;
        return;
    }
    case SizingMode::topLeft:
    case SizingMode::topRight:
    case SizingMode::bottomRight:
    case SizingMode::bottomLeft:
        break;
    default:
        return;
    }
    double s = 0;
    bool heightWins = false;
    switch (mode) {
    case SizingMode::topLeft:
        s = (X - left) * H + (top - Y) * W;
        heightWins = s < 0;
        break;
    case SizingMode::topRight:
        s = (right - X) * H + (top - Y - H) * W;
        heightWins = s < 0;
        break;
    case SizingMode::bottomRight:
        s = (X - right) * H + (bottom - Y) * W;
        heightWins = s > 0;
        break;
    default: // bottomLeft
        s = (left - X) * H + (bottom - Y - H) * W;
        heightWins = s > 0;
        break;
    }
    const bool leftDragged = mode == SizingMode::topLeft || mode == SizingMode::bottomLeft;
    const bool topDragged = mode == SizingMode::topLeft || mode == SizingMode::topRight;
    if (heightWins) {
        const double w = W * (bottom - top) / H;
        if (leftDragged)
            left = right - w;
        else
            right = left + w;
    } else {
        const double h = H * (right - left) / W;
        if (topDragged)
            top = bottom - h;
        else
            bottom = top + h;
    }
}

void PatcherComponent::sizeBoxes(double dx, double dy)
{
    assert(systhread_ismainthread());
    if (!gesture.sizing)
        return;
    const int m = (int)gesture.sizingMode;
    double offLeft = (m == 0 || m == 6 || m == 7) ? dx : 0;
    double offRight = (m == 2 || m == 3 || m == 4) ? dx : 0;
    double offTop = (m == 0 || m == 1 || m == 2) ? dy : 0;
    double offBottom = (m == 4 || m == 5 || m == 6) ? dy : 0;
    const bool leftMode = m == 0 || m == 6 || m == 7;
    const bool topMode = m == 0 || m == 1 || m == 2;
    const juce::ModifierKeys mods = inputSource->getModifiers();
    const bool shift = mods.isShiftDown();
    symbol *which = rectInUse(*this);
    t_jpatcher *patcher = host.getPatcherForEditing();

    if (patcher)
        jpatcher_beginbulkupdate(patcher);
    for (const auto &c : gesture.boxes) {
        auto *bc = dynamic_cast<BoxComponent *>(c.getComponent());
        if (!bc)
            continue;
        t_jbox *b = bc->getBox();
        if (b->b_nogrow)
            continue;
        const bool growy = b->b_growy != 0, growboth = b->b_growboth != 0;
        const bool widthOnly = !growy && !growboth;
        const bool aspect = shift || (growy && !growboth);
        // Each box corrects its own copy of the offsets: one box's limits never move another's edges.
        double l0 = offLeft, r0 = offRight, t0 = offTop, b0 = offBottom;
        t_rect cur{};
        jbox_getrect(b, which, &cur);
        const t_rect start{prop(*bc, PROP_START_X, cur.x), prop(*bc, PROP_START_Y, cur.y),
                           prop(*bc, PROP_START_WIDTH, cur.width), prop(*bc, PROP_START_HEIGHT, cur.height)};
        t_rect proposed{};
        bool scaleFont = false;
        for (int pass = 0; pass < 2; pass++) {
            double left = start.x + l0, top = start.y + t0;
            double right = start.x + start.width + r0, bottom = start.y + start.height + b0;
            if (aspect)
                constrainAspectRatio(gesture.sizingMode, left, top, right, bottom, start);
            proposed = {left, top, right - left, bottom - top};
            if (widthOnly) {
                if (shift && hasFontSize(b)) {
                    scaleFont = true;
                    break;
                }
                proposed.y = start.y;
                proposed.height = start.height;
            }
            t_rect allowed = proposed;
            jbox_checksize(b, which, &allowed);
            const bool widthChanged = allowed.width != proposed.width;
            const bool heightChanged = allowed.height != proposed.height;
            if (widthChanged) {
                if (leftMode)
                    l0 -= allowed.width - proposed.width;
                else
                    r0 -= proposed.width - allowed.width;
            }
            if (heightChanged) {
                if (topMode)
                    t0 -= allowed.height - proposed.height;
                else
                    b0 -= proposed.height - allowed.height;
            }
            if (!widthChanged && !heightChanged)
                break;
        }
        const double startFont = prop(*bc, PROP_START_FONTSIZE, 0);
        if (scaleFont) {
            if (startFont == 0)
                bc->getProperties().set(PROP_START_FONTSIZE, jbox_get_fontsize(b));
            jbox_setrect_scalefontsize(b, which, &proposed);
        } else {
            if (startFont > 0)
                jbox_set_fontsize(b, startFont);
            jbox_setrect(b, which, proposed.x, proposed.y, proposed.width, proposed.height);
        }
    }
    if (patcher)
        jpatcher_finishbulkupdate(patcher);
    listeners->call([](L &l, PatcherComponent *c) { l.sizedBox(c); });
    updateDragoverFeedback(false);
}

void PatcherComponent::endSizeBoxes()
{
    assert(systhread_ismainthread());
    if (gesture.sizing) {
        listeners->call([](L &l, PatcherComponent *c) { l.sizeBoxEnd(c); });
        gesture.sizing = false;
        gesture.sizingMode = SizingMode::none;
    }
    setHideWhenDraggingVisible(*this, true);
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects();
}

void PatcherComponent::finishMoveOrSizeObjects()
{
    assert(systhread_ismainthread());
    symbol *which = rectInUse(*this);
    t_jpatchercontroller *ctl = controllerOf(host);
    juce::Rectangle<double> span;
    bool any = false;
    for (const auto &c : gesture.boxes)
        if (auto *bc = dynamic_cast<BoxComponent *>(c.getComponent())) {
            t_rect r{};
            jbox_getrect(bc->getBox(), which, &r);
            const juce::Rectangle<double> rr(r.x, r.y, r.width, r.height);
            span = any ? span.getUnion(rr) : rr;
            any = true;
        }
    for (auto it = gesture.boxes.rbegin(); it != gesture.boxes.rend(); ++it) {
        auto *bc = dynamic_cast<BoxComponent *>(it->getComponent());
        if (!bc)
            continue;
        const t_rect before{prop(*bc, PROP_START_X, 0), prop(*bc, PROP_START_Y, 0), prop(*bc, PROP_START_WIDTH, 0),
                            prop(*bc, PROP_START_HEIGHT, 0)};
        // Recorded into whichever transaction is open (the controller refuses when none is).
        if (ctl)
            jpatchercontroller_finishmoveorsizebox(ctl, bc->getBox(), which, &before,
                                                   prop(*bc, PROP_START_FONTSIZE, 0));
        auto &props = bc->getProperties();
        for (const auto *id :
             {&PROP_START_FONTSIZE, &PROP_START_X, &PROP_START_Y, &PROP_START_WIDTH, &PROP_START_HEIGHT})
            props.remove(*id);
        bc->repaint();
    }
    gesture.boxes.clear();
    gesture.dragoverCandidates.clear();
    gesture.candidatesKnown = false;
    if (gesture.transactionOpen) {
        if (ctl)
            jpatchercontroller_endtransaction(ctl);
        gesture.transactionOpen = false;
    }
    gestureInProgress = false;
    if (any) {
        if (span.intersects(getVisibleCanvasRect()))
            doUpdateBounds();
        else
            scrollViewportToShow(span, true);
    }
}

void PatcherComponent::scrollSelectedObjectsIntoView(bool animate)
{
    symbol *which = rectInUse(*this);
    juce::Rectangle<double> span;
    bool any = false;
    for (PatcherCanvasBox *pb : selectedBoxes)
        if (auto *bc = dynamic_cast<BoxComponent *>(pb)) {
            t_rect r{};
            jbox_getrect(bc->getBox(), which, &r);
            const juce::Rectangle<double> rr(r.x, r.y, r.width, r.height);
            span = any ? span.getUnion(rr) : rr;
            any = true;
        }
    if (any)
        scrollViewportToShow(span.expanded(20), animate);
}
