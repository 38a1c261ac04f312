/*
** Moving and sizing boxes: every step writes rectangles (inside one bulk update when a cord joins two of the
** boxes), so the model and every view follow at once; the finish records each box's start and end as its undo
** and redo steps, then brings the boxes into view. Main thread only.
*/
#include "ui/patcherview/move/BoxMover.h"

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
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

using L = PatcherComponentListener;

t_jpatchercontroller *hostController(PatcherCanvasHost &host)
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

bool hasFontSize(t_jbox *b)
{
    return object_attr_get((object *)b, csym_fontsize) != nullptr;
}

/* The rectangle a box started the gesture with (cur when it has no start). */
t_rect startRect(const BoxGestureState &g, const void *box, const t_rect &cur)
{
    auto it = g.starts.find(box);
    return it != g.starts.end() ? it->second.rect : cur;
}

/* The font size a box had before the gesture scaled it, or 0 while it has not. */
double startFontSize(const BoxGestureState &g, const void *box)
{
    auto it = g.starts.find(box);
    return it != g.starts.end() ? it->second.fontSize : 0;
}

/* A box of the gesture's list that the canvas still shows (one freed meanwhile is passed over). */
t_jbox *liveBox(const PatcherComponent &c, void *box)
{
    return c.showsBox(box) ? c.getPatcherBoxOf(box) : nullptr;
}

/* Shift without Command locks the move to an axis: the smaller offset is dropped while it stays under 10. */
void lockToAxis(double &dx, double &dy)
{
    if (std::fabs(dy) > std::fabs(dx) && std::fabs(dx) < 10)
        dx = 0;
    else if (std::fabs(dy) < 10)
        dy = 0;
}

/* A side handle keeps the aspect by growing the other axis about the start's centre line. */
void constrainSide(SizingMode mode, double &left, double &top, double &right, double &bottom, const t_rect &s)
{
    if (mode == SizingMode::right || mode == SizingMode::left) {
        const double h = (right - left) * s.height / s.width;
        top = s.y - (h - s.height) / 2;
        bottom = s.y + s.height + (h - s.height) / 2;
    } else {
        const double w = (bottom - top) * s.width / s.height;
        left = s.x - (w - s.width) / 2;
        right = s.x + s.width + (w - s.width) / 2;
    }
}

/* A corner handle keeps the aspect by the side the pointer lies beyond of the start's diagonal: that side's
   length decides, the other follows. */
void constrainCorner(SizingMode mode, double &left, double &top, double &right, double &bottom, const t_rect &s)
{
    const double X = s.x, Y = s.y, W = s.width, H = s.height;
    bool heightWins = false;
    if (mode == SizingMode::topLeft)
        heightWins = (X - left) * H + (top - Y) * W < 0;
    else if (mode == SizingMode::topRight)
        heightWins = (right - X) * H + (top - Y - H) * W < 0;
    else if (mode == SizingMode::bottomRight)
        heightWins = (X - right) * H + (bottom - Y) * W > 0;
    else
        heightWins = (left - X) * H + (bottom - Y - H) * W > 0;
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

/* Whether a step's rectangles must be written inside one bulk update of the patcher. */
bool stepNeedsBulkUpdate(const PatcherComponent &canvas, t_jpatcher *patcher, const BoxGestureState &gesture)
{
    // A bulk update clears a mark on every box of the patcher when it begins and looks at every cord when it
    // ends: a step of a one-box drag cost the whole patcher. Outside one, each box's new rectangle updates
    // that box's own cords at once, which ends the same while no cord joins two moving boxes (one joining two
    // is then updated once, with both its ends moved). Cost: the cords of the moving boxes.
    if (patcher == nullptr)
        return false;
    std::unordered_set<t_jbox *> moving;
    moving.reserve(gesture.boxes.size());
    for (void *b : gesture.boxes)
        if (t_jbox *live = liveBox(canvas, b))
            moving.insert(live);
    if (moving.size() < 2)
        return false;
    for (t_jbox *b : moving)
        for (t_jpatchline *l : jpatcher_cordsof(patcher, b))
            if (l->l_box1 != l->l_box2 && moving.count(l->l_box1 == b ? l->l_box2 : l->l_box1) != 0)
                return true;
    return false;
}

} // namespace

BoxMover::BoxMover(PatcherComponent &c) : canvas(c) {}

long BoxMover::getCurrentBoxes(long *count, atom **boxes)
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
    for (void *b : gesture.boxes) {
        atom_setobj(*boxes + i, (object *)liveBox(canvas, b));
        i++;
    }
    return 0;
}

/* Fills the gesture list from the named boxes, last to first, with each one's start rectangle. */
void BoxMover::collectGestureBoxes(long count, atom *boxes)
{
    gesture.boxes.clear();
    gesture.starts.clear();
    symbol *which = rectInUse(canvas);
    for (long i = count; i-- > 0;) {
        if (atom_gettype(boxes + i) != A_OBJ)
            continue;
        void *o = atom_getobj(boxes + i);
        t_jbox *b = liveBox(canvas, o);
        if (!b || gesture.starts.count(b) != 0)
            continue;
        t_rect r{-1, -1, -1, -1};
        jbox_getrect(b, which, &r);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || r.width < 0 || r.height < 0)
            continue; // no rectangle of that kind to start from
        gesture.starts[b] = {r, 0};
        gesture.boxes.push_back(b);
        if (PatcherCanvasBox *c = canvas.findBoxComponent(b))
            c->repaint();
    }
}

void BoxMover::noteStartFontSize(const void *box, double size)
{
    if (auto it = gesture.starts.find(box); it != gesture.starts.end() && it->second.fontSize == 0)
        it->second.fontSize = size;
}

/* ------------------------------------------------------------------------------------------------ moving */

void BoxMover::beginMoveSelectedBoxes(bool byMouse)
{
    long n = 0;
    atom *av = nullptr;
    if (canvas.getSelectedBoxes(&n, &av, 0, 0) == 0 && n > 0)
        beginMoveBoxes(n, av, str_tr("Move"), byMouse);
    if (av)
        sysmem_freeptr(av);
}

void BoxMover::beginMoveBoxes(long count, atom *boxes, const char *verb, bool byMouse)
{
    assert(systhread_ismainthread());
    assert(gesture.isValid());
    if (gesture.moving) {
        endMoveBoxes();
        return;
    }
    if (!gesture.transactionOpen) {
        if (t_jpatchercontroller *c = hostController(canvas.getHost())) {
            const char *noun = nullptr;
            localize_lookupstring(psym_things, count == 1 ? csym_box : csym_boxes, &noun);
            char text[256];
            std::snprintf(text, sizeof text, "%s %s", verb ? verb : "", noun ? noun : "");
            if (jpatchercontroller_begintransaction(c, text) == PLIX_ERR_NONE)
                gesture.transactionOpen = true;
        }
    }
    collectGestureBoxes(count, boxes);
    gesture.moving = true;
    gesture.firstMoveStep = true;
    gesture.candidatesKnown = false;
    canvas.setMovingBoxes(true);
    setHideWhenDraggingVisible(canvas, false);
    canvas.getListeners().call([byMouse](L &l, PatcherComponent *c) { l.moveBoxBegin(c, byMouse); });
    canvas.getHost().sendViewMessage("startmoveboxes");
    canvas.setGestureInProgress(true);
}

void BoxMover::moveBoxes(double dx, double dy)
{
    assert(systhread_ismainthread());
    if (gesture.boxes.empty() || !gesture.moving)
        return;
    const juce::ModifierKeys mods = canvas.getInputSource().getModifiers();
    if (mods.isShiftDown() && !mods.isCommandDown())
        lockToAxis(dx, dy);
    const bool presentation = canvas.getPresentation();
    const bool movePatching = !presentation || gesture.duplicated;
    const bool movePresentation = presentation || gesture.duplicated;

    t_jbox *first = nullptr;
    for (void *b : gesture.boxes)
        if ((first = liveBox(canvas, b)) != nullptr)
            break;
    t_rect firstBefore{};
    if (first)
        jbox_get_patching_rect(first, &firstBefore);

    moveRectangles(dx, dy, movePatching, movePresentation);
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.movedBox(c); });
    if (movePatching && first)
        moveCordsBetweenMovedBoxes(firstBefore, first);
    gesture.firstMoveStep = false;
    updateDragoverFeedback(false);
}

/* Each box's patching and presentation rectangles (those asked for) go to their start plus (dx, dy). */
void BoxMover::moveRectangles(double dx, double dy, bool patching, bool presentation)
{
    t_jpatcher *patcher = canvas.getHost().getPatcherForEditing();
    const bool bulk = stepNeedsBulkUpdate(canvas, patcher, gesture);
    if (bulk)
        jpatcher_beginbulkupdate(patcher);
    for (void *o : gesture.boxes) {
        t_jbox *b = liveBox(canvas, o);
        if (!b)
            continue;
        for (int pass = 0; pass < 2; pass++) {
            if ((pass == 0 && !patching) || (pass == 1 && !presentation))
                continue;
            symbol *which = pass == 0 ? csym_patching_rect : csym_presentation_rect;
            t_rect r{};
            jbox_getrect(b, which, &r);
            const t_rect start = startRect(gesture, b, r);
            jbox_setrect(b, which, start.x + dx, start.y + dy, r.width, r.height);
        }
    }
    if (bulk)
        jpatcher_finishbulkupdate(patcher);
}

/* The corners of the cords between two moved boxes move by as much as the first box moved. Each cord is found
   from its source box, so it is taken once. */
void BoxMover::moveCordsBetweenMovedBoxes(const t_rect &firstBefore, t_jbox *first)
{
    t_jpatcher *patcher = canvas.getHost().getPatcherForEditing();
    if (!patcher)
        return;
    t_rect firstAfter{};
    jbox_get_patching_rect(first, &firstAfter);
    std::unordered_set<t_jbox *> moved;
    for (void *o : gesture.boxes)
        if (t_jbox *b = liveBox(canvas, o))
            moved.insert(b);
    std::vector<atom> cords;
    for (t_jbox *b : moved)
        for (t_jpatchline *l : jpatcher_cordsof(patcher, b))
            if (l->l_box1 == b && moved.count(l->l_box2) && l->l_midpoints && l->l_midpoints->count > 0) {
                atom a;
                atom_setobj(&a, (object *)l);
                cords.push_back(a);
            }
    if (!cords.empty())
        if (t_jpatchercontroller *ctl = hostController(canvas.getHost()))
            jpatchercontroller_movelines(ctl, gesture.firstMoveStep ? 1 : 0, (long)cords.size(), cords.data(),
                                         firstAfter.x - firstBefore.x, firstAfter.y - firstBefore.y);
}

void BoxMover::endMoveBoxes()
{
    assert(systhread_ismainthread());
    if (gesture.moving) {
        canvas.getListeners().call([](L &l, PatcherComponent *c) { l.moveBoxEnd(c); });
        gesture.moving = false;
    }
    canvas.setMovingBoxes(false);
    canvas.getHost().sendViewMessage("endmoveboxes");
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects();
    setHideWhenDraggingVisible(canvas, true);
    // Those without components are far from the view: nothing of them is on the screen.
    for (PatcherCanvasCord *cord : canvas.getSelectedCords().getMadeComponents())
        cord->repaint();
}

void BoxMover::moveBoxesByKeys(long count, atom *boxes, const std::function<void()> &edit)
{
    assert(systhread_ismainthread());
    if (gesture.moving || gesture.sizing) {
        edit();
        return;
    }
    collectGestureBoxes(count, boxes);
    gesture.moving = true;
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.moveBoxBegin(c, false); });
    edit();
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.movedBox(c); });
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.moveBoxEnd(c); });
    gesture.moving = false;
    gesture.boxes.clear();
    gesture.starts.clear();
    assert(gesture.isValid());
}

/* ------------------------------------------------------------------------------------------------ sizing */

void BoxMover::beginSizeSelectedBoxes(bool byMouse, SizingMode mode)
{
    long n = 0;
    atom *av = nullptr;
    if (canvas.getSelectedBoxes(&n, &av, 0, 0) == 0 && n > 0)
        beginSizeBoxes(n, av, byMouse, mode);
    if (av)
        sysmem_freeptr(av);
}

void BoxMover::beginSizeBoxes(long count, atom *boxes, bool byMouse, SizingMode mode)
{
    assert(systhread_ismainthread());
    if (gesture.sizing)
        endSizeBoxes();
    if (!gesture.transactionOpen)
        if (t_jpatchercontroller *c = hostController(canvas.getHost()))
            if (jpatchercontroller_begintransaction_localized(c, count < 2 ? psym_sizebox : csym_sizeboxes) ==
                PLIX_ERR_NONE)
                gesture.transactionOpen = true;
    collectGestureBoxes(count, boxes);
    gesture.sizing = true;
    gesture.sizingMode = mode;
    gesture.candidatesKnown = false;
    canvas.setGestureInProgress(true);
    setHideWhenDraggingVisible(canvas, false);
    canvas.getListeners().call([byMouse](L &l, PatcherComponent *c) { l.sizeBoxBegin(c, byMouse); });
    assert(gesture.isValid());
}

void BoxMover::constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                                    const t_rect &start)
{
    if (start.width <= 0 || start.height <= 0)
        return;
    switch (mode) {
    case SizingMode::right:
    case SizingMode::left:
    case SizingMode::top:
    case SizingMode::bottom:
        constrainSide(mode, left, top, right, bottom, start);
        return;
    case SizingMode::topLeft:
    case SizingMode::topRight:
    case SizingMode::bottomRight:
    case SizingMode::bottomLeft:
        constrainCorner(mode, left, top, right, bottom, start);
        return;
    default:
        return;
    }
}

void BoxMover::sizeBoxes(double dx, double dy)
{
    assert(systhread_ismainthread());
    if (!gesture.sizing)
        return;
    // The handle says which edges follow the pointer: modes run clockwise from the top-left corner.
    const int m = (int)gesture.sizingMode;
    Edges offsets;
    offsets.left = (m == 0 || m == 6 || m == 7) ? dx : 0;
    offsets.right = (m == 2 || m == 3 || m == 4) ? dx : 0;
    offsets.top = (m == 0 || m == 1 || m == 2) ? dy : 0;
    offsets.bottom = (m == 4 || m == 5 || m == 6) ? dy : 0;
    const bool shift = canvas.getInputSource().getModifiers().isShiftDown();
    symbol *which = rectInUse(canvas);
    t_jpatcher *patcher = canvas.getHost().getPatcherForEditing();
    const bool bulk = stepNeedsBulkUpdate(canvas, patcher, gesture);
    if (bulk)
        jpatcher_beginbulkupdate(patcher);
    for (void *o : gesture.boxes)
        if (t_jbox *b = liveBox(canvas, o))
            sizeOneBox(b, offsets, which, shift);
    if (bulk)
        jpatcher_finishbulkupdate(patcher);
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.sizedBox(c); });
    updateDragoverFeedback(false);
}

/* Each box corrects its own copy of the offsets: one box's limits never move another's edges. The box's
   own size check may refuse the proposal; its answer moves the dragged edges, and a second proposal is made
   from them. A box that grows only in width scales its font under Shift instead. */
void BoxMover::sizeOneBox(t_jbox *b, Edges off, symbol *which, bool shift)
{
    if (b->b_nogrow)
        return;
    const int m = (int)gesture.sizingMode;
    const bool leftMode = m == 0 || m == 6 || m == 7, topMode = m == 0 || m == 1 || m == 2;
    const bool growy = b->b_growy != 0, growboth = b->b_growboth != 0;
    const bool widthOnly = !growy && !growboth, aspect = shift || (growy && !growboth);
    t_rect cur{};
    jbox_getrect(b, which, &cur);
    const t_rect start = startRect(gesture, b, cur);
    t_rect proposed{};
    bool scaleFont = false;
    for (int pass = 0; pass < 2; pass++) {
        double left = start.x + off.left, top = start.y + off.top;
        double right = start.x + start.width + off.right, bottom = start.y + start.height + off.bottom;
        if (aspect)
            constrainAspectRatio(gesture.sizingMode, left, top, right, bottom, start);
        proposed = {left, top, right - left, bottom - top};
        if (widthOnly && shift && hasFontSize(b)) {
            scaleFont = true;
            break;
        }
        if (widthOnly) {
            proposed.y = start.y;
            proposed.height = start.height;
        }
        t_rect allowed = proposed;
        jbox_checksize(b, which, &allowed);
        const double dw = allowed.width - proposed.width, dh = allowed.height - proposed.height;
        (leftMode ? off.left : off.right) += leftMode ? -dw : dw;
        (topMode ? off.top : off.bottom) += topMode ? -dh : dh;
        if (dw == 0 && dh == 0)
            break;
    }
    const double startFont = startFontSize(gesture, b);
    if (scaleFont) {
        if (startFont == 0)
            noteStartFontSize(b, jbox_get_fontsize(b));
        jbox_setrect_scalefontsize(b, which, &proposed);
    } else {
        if (startFont > 0)
            jbox_set_fontsize(b, startFont);
        jbox_setrect(b, which, proposed.x, proposed.y, proposed.width, proposed.height);
    }
}

void BoxMover::endSizeBoxes()
{
    assert(systhread_ismainthread());
    if (gesture.sizing) {
        canvas.getListeners().call([](L &l, PatcherComponent *c) { l.sizeBoxEnd(c); });
        gesture.sizing = false;
        gesture.sizingMode = SizingMode::none;
    }
    setHideWhenDraggingVisible(canvas, true);
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects();
}

/* ------------------------------------------------------------------------------------------------ finish */

/* Records each box's undo and redo steps, closes the transaction and brings the boxes into view. */
void BoxMover::finishMoveOrSizeObjects()
{
    assert(systhread_ismainthread());
    symbol *which = rectInUse(canvas);
    t_jpatchercontroller *ctl = hostController(canvas.getHost());
    juce::Rectangle<double> span;
    bool any = false;
    for (void *o : gesture.boxes)
        if (t_jbox *b = liveBox(canvas, o)) {
            t_rect r{};
            jbox_getrect(b, which, &r);
            const juce::Rectangle<double> rr(r.x, r.y, r.width, r.height);
            span = any ? span.getUnion(rr) : rr;
            any = true;
        }
    // The list is copied: recording a box's step may free boxes (their notices then change the canvas).
    const std::vector<void *> moved = gesture.boxes;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        t_jbox *b = liveBox(canvas, *it);
        if (!b)
            continue;
        // Recorded into whichever transaction is open (the controller refuses when none is).
        if (ctl) {
            const t_rect before = startRect(gesture, b, {0, 0, 0, 0});
            jpatchercontroller_finishmoveorsizebox(ctl, b, which, &before, startFontSize(gesture, b));
        }
        if (PatcherCanvasBox *c = canvas.findBoxComponent(b))
            c->repaint();
    }
    gesture.boxes.clear();
    gesture.starts.clear();
    gesture.dragoverCandidates.clear();
    gesture.candidatesKnown = false;
    closeTransaction();
    canvas.setGestureInProgress(false);
    if (any) {
        if (span.intersects(canvas.getVisibleCanvasRect()))
            canvas.doUpdateBounds();
        else
            canvas.scrollViewportToShow(span, true);
    }
}

void BoxMover::endDrag()
{
    if (gesture.sizing)
        endSizeBoxes();
    if (gesture.moving)
        endMoveBoxes();
    gesture.duplicated = false;
    canvas.setGestureInProgress(false);
}

void BoxMover::closeTransaction()
{
    if (!gesture.transactionOpen)
        return;
    if (t_jpatchercontroller *ctl = hostController(canvas.getHost()))
        jpatchercontroller_endtransaction(ctl);
    gesture.transactionOpen = false;
}
