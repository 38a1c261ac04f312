/*
** Pending cords, auto-targeting, finishing, abandoning and re-connecting by a handle. Every change of the
** document goes through the patcher's editing controller; the cord components come and go through the
** model notifications. Invariants (asserted in debug builds): pending cords are distinct and each has
** exactly one box; the history never holds more than 10 points.
*/
#include "ui/patcherview/connect/PatcherConnector.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/ConnectTargetRules.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineHandleComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

namespace {

using L = PatcherComponentListener;

// getMouseDragLine measures from the oldest kept point to the newest, so this length sets how many
// past moves the direction is averaged over: ten points span nine moves.
constexpr size_t kHistoryLength = 10;
// findNearestPort divides the drag line by this same length to get the unit direction back, so
// both uses have to share the constant.
constexpr double kDragLineLength = 200.0;
// Used when the box that sets the spacing has fewer than two ports to measure between.
constexpr double kSpacingWithoutPorts = 40.0;

// Null for a null patcher, so callers can pass getPatcher() straight in.
t_jpatchercontroller *controllerOf(t_jpatcher *p)
{
    return p ? reinterpret_cast<t_jpatchercontroller *>(p->p_controller) : nullptr;
}

/* The horizontal distance between ports 0 and 1 of a box; false when it has fewer than two. */
bool portSpacing(t_jbox *b, bool outlets, double &out)
{
    // On any false answer out keeps its old value, so it is only to be read after true.
    if ((outlets ? jbox_numoutlets(b) : jbox_numinlets(b)) <= 1)
        return false;
    t_rect r0{}, r1{};
    if (jbox_ioplacement(b, nullptr, 0, &r0, nullptr, outlets ? 1 : 0) != 0 ||
        jbox_ioplacement(b, nullptr, 1, &r1, nullptr, outlets ? 1 : 0) != 0)
        return false;
    // A plain difference of left edges: port 0 at x = 12 and port 1 at x = 52 give 40.
    out = r1.x - r0.x;
    return true;
}

/* A list of box atoms the patcher filters in place; frees what jpatcher_getboxes allocated. */
struct BoxAtoms {
    // The filters lower count while argv stays the block that was allocated, so the destructor
    // frees the whole of it however few boxes are left.
    long count = 0;
    atom *argv = nullptr;
    ~BoxAtoms()
    {
        if (argv)
            sysmem_freeptr(argv);
    }
};

/* A cord's corners as its "midpoints" attribute gives them (x, y pairs). */
std::vector<double> midpointsOf(t_jpatchline *l)
{
    // Stays empty when the attribute cannot be read or has no values; detachCord takes that as a
    // cord without corners.
    std::vector<double> out;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(l, csym_midpoints, &ac, &av) == 0 && av) {
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
    }
    return out;
}

// Compares object pointers, so it asks for this very box and not for an equal one.
bool holds(long count, const atom *argv, const t_jbox *b)
{
    for (long i = 0; i < count; i++)
        if (atom_getobj(argv + i) == b)
            return true;
    return false;
}

} // namespace

PatcherConnector::PatcherConnector(PatcherComponent &c) : canvas(c)
{
    assert(systhread_ismainthread());
}

PatcherConnector::~PatcherConnector()
{
    // A canvas that goes away mid-gesture leaves no half-made cord in the document.
    for (auto &p : pending)
        object_free(p.cord);
    pending.clear();
    // The pending cords are freed before the transaction closes. It is ended here, not cancelled,
    // so what was already done inside it stands.
    if (transactionOpen)
        if (auto *c = controllerOf(getPatcher()))
            jpatchercontroller_endtransaction(c);
}

t_jpatcher *PatcherConnector::getPatcher() const { return canvas.getHost().getPatcherForEditing(); }

object *PatcherConnector::getView() const { return canvas.getHost().getViewForEditing(); }

juce::Point<double> PatcherConnector::worldToCanvas(juce::Point<int> p) const
{
    double x = 0, y = 0;
    canvas.worldToCanvas(p.x, p.y, x, y);
    return {x, y};
}

juce::Point<int> PatcherConnector::currentMouseWorldPosition() const
{
    // The input source gives screen coordinates; a null source component makes getLocalPoint read
    // them as such. startConnecting uses this because it is handed no mouse event.
    const auto screen = canvas.getInputSource().getMousePosition();
    return canvas.getWorldComponent()->getLocalPoint(nullptr, screen);
}

// Answers -1 both for a cord that is not pending and for a pending one that was newly drawn, so -1
// alone does not tell the two apart.
long PatcherConnector::formerIndexOf(const t_jpatchline *cord) const
{
    for (auto &p : pending)
        if (p.cord == cord)
            return p.formerEndIndex;
    return -1;
}

/* ------------------------------------------------------------------------------------------ history */

void PatcherConnector::addMousePositionToHistory(const juce::MouseEvent &e)
{
    const auto p = worldToCanvas(e.getPosition());
    addCanvasPointToHistory(p.toFloat());
}

void PatcherConnector::addCanvasPointToHistory(juce::Point<float> p)
{
    // The newest point goes in front and the trim below cuts the tail, so an eleventh point pushes
    // out the oldest. getMouseDragLine relies on this order.
    history.insert(history.begin(), p);
    if (history.size() > kHistoryLength)
        history.resize(kHistoryLength);
    assert(history.size() <= kHistoryLength);
}

bool PatcherConnector::getMouseDragLine(juce::Line<float> &line) const
{
    if (history.size() < 2)
        return false;
    const auto n = history.front(), o = history.back();
    const auto delta = n - o;
    const float d2 = delta.x * delta.x + delta.y * delta.y;
    // Compares squares, 16 being 4 units: a move of (3, 2) gives 13 and is refused, (3, 3) gives
    // 18 and passes. It also keeps a zero length out of the division below.
    if (d2 < 16.0f)
        return false;
    const auto dir = delta / std::sqrt(d2);
    // With the newest point (13, 4) and the oldest (10, 0), the delta (3, 4) has length 5 and the
    // direction is (0.6, 0.8), so the line runs from (13, 4) to (133, 164).
    line = juce::Line<float>(n, n + dir * (float)kDragLineLength);
    return true;
}

/* ------------------------------------------------------------------------------------------ pending cords */

t_jpatchline *PatcherConnector::startConnecting(t_jbox *box, long index, bool fromOutlet)
{
    JUCE_ASSERT_MESSAGE_THREAD
    t_jpatcher *p = getPatcher();
    if (!p || !box)
        return nullptr;
    // The atoms are patcher, source box, outlet, destination box, inlet. The free end is a null
    // box with port -1; targeting later tells the direction of search from which box is null.
    atom av[5];
    atom_setobj(av, p);
    if (fromOutlet) {
        atom_setobj(av + 1, box);
        atom_setlong(av + 2, index);
        atom_setobj(av + 3, nullptr);
        atom_setlong(av + 4, -1);
    } else {
        atom_setobj(av + 1, nullptr);
        atom_setlong(av + 2, -1);
        atom_setobj(av + 3, box);
        atom_setlong(av + 4, index);
    }
    auto *cord = static_cast<t_jpatchline *>(object_new_typed(csym_nobox, csym_jpatchline, 5, av));
    if (!cord)
        return nullptr;
    assert(std::none_of(pending.begin(), pending.end(), [cord](const Pending &q) { return q.cord == cord; }));
    // The former index starts as -1. In a re-connection detachCord writes the real number only
    // after this method has returned, so the placement that counts is the update at the end of
    // handleDragConnection.
    pending.push_back({cord, -1});
    // One flag serves all pending cords, and it must be set before the free end is placed below,
    // because it decides at which end of the cord the corner goes.
    connectFromOutlet = fromOutlet;
    // Sent once for each cord started, whereas abandonPendingLine sends a single end notice for
    // the whole gesture.
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseConnectBegin(c); });
    cord->l_straightthresh = segmented ? 5.0 : 0.0;
    const auto mouse = currentMouseWorldPosition();
    // The update that follows overwrites an existing corner, so the corner for the free end has to
    // be inserted first.
    insertPendingLineEndpoint(cord, mouse);
    updatePendingLinesEndpoint(mouse);
    return cord;
}

void PatcherConnector::insertPendingLineEndpoint(t_jpatchline *cord, juce::Point<int> worldPoint)
{
    if (!cord)
        return;
    const auto p = worldToCanvas(worldPoint);
    // Position -1 appends and 0 prepends: the corners run from outlet to inlet, so the free end of
    // a cord drawn from an outlet is the last one.
    jpatchline_insertsegment(cord, connectFromOutlet ? -1 : 0, p.x, p.y);
}

void PatcherConnector::updatePendingLinesEndpoint(juce::Point<int> worldPoint)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (pending.empty())
        return;
    const auto p = worldToCanvas(worldPoint);
    auto &hover = canvas.getListeners();
    // The hover target read in this loop is the one the previous call left; the new one is guessed
    // only after the loop. The spacing therefore follows a change of target one update later.
    for (auto &q : pending) {
        t_jbox *spacingBox = nullptr;
        if (auto *bc = dynamic_cast<PatcherCanvasBox *>(hover.getHoverTarget()))
            spacingBox = static_cast<t_jbox *>(bc->getBoxObject());
        else
            spacingBox = reconnectBox;
        // With neither a hovered box nor a re-connected one the last spacing stays. Cords from an
        // outlet measure the inlets first and fall back to the outlets; cords from an inlet
        // measure the outlets only.
        if (spacingBox) {
            double s = 0;
            if (connectFromOutlet && portSpacing(spacingBox, false, s))
                spacing = s;
            else if (portSpacing(spacingBox, true, s))
                spacing = s;
            else
                spacing = kSpacingWithoutPorts;
        }
        // The cord that left the handle's own port stays under the pointer and the others keep
        // their places beside it: with reconnectIndex 1 and spacing 20, cords formerly at ports 0,
        // 1 and 3 are offset by -20, 0 and 40.
        const double offset = reconnecting ? (double)(q.formerEndIndex - reconnectIndex) * spacing : 0.0;
        jpatchline_setmidpoint(q.cord, connectFromOutlet ? -1 : 0, p.x + offset, p.y);
        // Only cords moved by a handle are straightened as they go; newly drawn cords and Option
        // copies are left as placed.
        if (reconnecting && moveReconnected) {
            atom one;
            atom_setlong(&one, 1);
            jpatchline_straighten(q.cord, csym_straighten, 1, &one, nullptr);
        }
    }
    // Runs once for the whole group and at the pointer itself, without any cord's offset.
    updateHighlightedInletOrOutlet(p.x, p.y);
}

/* ------------------------------------------------------------------------------------------ targeting */

void PatcherConnector::updateHighlightedInletOrOutlet(double x, double y)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (pending.empty())
        return;
    // The first cord can speak for the group because all pending cords search in the same
    // direction.
    t_jpatchline *first = pending.front().cord;
    // A cord that has its source box is looking for an inlet; one without it is looking for an
    // outlet.
    const bool forInlet = first->l_box1 != nullptr;
    t_jbox *fixedBox = first->l_box1 ? first->l_box1 : first->l_box2;
    // Stays 0 when there is no patcher or view to test against, and is passed on as the hover kind
    // when no port is chosen.
    long hitKind = 0;
    t_jbox *underMouse = nullptr;
    if (fixedBox && getPatcher() && getView()) {
        long part = 0;
        jpatcher_hittest(getPatcher(), getView(), &hitKind, &underMouse, &part, x, y);
    }
    ConnectTargetFacts f;
    f.overFixedBox = underMouse != nullptr && underMouse == fixedBox;
    t_jbox *target = nullptr;
    long targetNum = -1;
    // The search is skipped over the fixed box, since connectTarget would ignore its result, and
    // allPendingConnectTo is asked only once there is a target to ask about.
    if (!f.overFixedBox) {
        f.portFound = findNearestPort(x, y, underMouse, target, targetNum);
        f.allConnect = f.portFound && allPendingConnectTo(target, targetNum);
    }
    auto &hover = canvas.getListeners();
    switch (connectTarget(f)) {
    case ConnectTarget::fixedBox:
        hover.setHover(canvas.boxComponentFromBox(fixedBox), L::hoverBox, 0);
        break;
    case ConnectTarget::port:
        // finishPendingLine connects to whatever this call leaves in the hover state; it does no
        // search of its own.
        hover.setHover(canvas.boxComponentFromBox(target), forInlet ? L::hoverInlet : L::hoverOutlet, (int)targetNum);
        break;
    case ConnectTarget::none:
        // The kind of the hit is kept but the target is null, which is enough to make
        // finishPendingLine complete nothing.
        hover.setHover(nullptr, (int)hitKind, -1);
        break;
    }
}

/* The boxes near (x, y), and ahead of the pointer's motion when it moved enough, that every pending cord may
   connect to; of those the nearest port the cords head for. False when there is none. */
bool PatcherConnector::findNearestPort(double x, double y, t_jbox *underMouse, t_jbox *&target, long &targetNum)
{
    t_jpatcher *patcher = getPatcher();
    object *view = getView();
    t_jpatchline *first = pending.front().cord;
    const bool forInlet = first->l_box1 != nullptr;
    // Holds every box of the patcher at first; the steps below narrow the same array in place, and
    // its destructor frees it on each of the returns.
    BoxAtoms c;
    if (!patcher || jpatcher_getboxes(patcher, &c.count, &c.argv) != 0 || !c.argv)
        return false;
    // Segmented drawing looks only in a 2 by 2 square at the pointer, free drawing in a 200 by 200
    // one: at (300, 200) that is x 200 to 400 and y 100 to 300.
    const double half = segmented ? 1.0 : 100.0;
    const t_rect square{x - half, y - half, 2 * half, 2 * half};
    jpatcher_rectintersectsboxrect(patcher, &square, csym_patching_rect, &c.count, c.argv);
    juce::Line<float> drag;
    // Without enough motion there is no direction, and the boxes in the square are then taken from
    // all sides.
    if (c.count > 0 && getMouseDragLine(drag)) {
        // Dividing by the line's length gives back the unit vector the cone expects: a line
        // running 120 across and 160 down gives (0.6, 0.8).
        const auto cone = connectDragCone(drag.getStartX(), drag.getStartY(),
                                          (double)(drag.getEndX() - drag.getStartX()) / kDragLineLength,
                                          (double)(drag.getEndY() - drag.getStartY()) / kDragLineLength);
        if (forInlet)
            jpatcher_hasconnectableinletbetweenlines(patcher, view, first->l_box1, (long)first->l_outletnum,
                                                     cone.data(), &c.count, c.argv);
        else
            jpatcher_hasconnectableoutletbetweenlines(patcher, view, first->l_box2, (long)first->l_inletnum,
                                                      cone.data(), &c.count, c.argv);
    }
    if (c.count == 0)
        return false;
    keepConnectable(c.count, c.argv, y, underMouse);
    if (c.count == 0)
        return false;
    if (forInlet)
        jpatcher_nearestinlet(patcher, view, c.count, c.argv, &target, &targetNum, x, y);
    else
        jpatcher_nearestoutlet(patcher, view, c.count, c.argv, &target, &targetNum, x, y);
    // The caller passes target in as null, so a null here means that no port was found.
    return target != nullptr;
}

/* Filters the candidate boxes in place: not the boxes the cords come from, no background box of a patcher
   whose background is locked, only boxes every pending cord may connect to, and only those on the pointer's
   side of the fixed box's edge (the box under the pointer always stays). */
void PatcherConnector::keepConnectable(long &count, atom *boxes, double y, t_jbox *underMouse)
{
    t_jpatcher *patcher = getPatcher();
    t_jpatchline *first = pending.front().cord;
    const bool forInlet = first->l_box1 != nullptr;
    t_jbox *fixedBox = first->l_box1 ? first->l_box1 : first->l_box2;
    // One entry per pending cord, so a box that several cords come from appears several times.
    std::vector<atom> fixedBoxes;
    for (auto &q : pending) {
        atom a;
        atom_setobj(&a, forInlet ? q.cord->l_box1 : q.cord->l_box2);
        fixedBoxes.push_back(a);
    }
    jpatcher_excludeboxes(patcher, (long)fixedBoxes.size(), fixedBoxes.data(), &count, boxes);
    if (patcher->p_bglocked) {
        atom zero;
        atom_setlong(&zero, 0);
        jpatcher_queryattr(patcher, csym_background, 0, 0, 1, &zero, &count, boxes);
    }
    // Each pass filters what the one before left, so a box that is still in the list at the end
    // was accepted for every pending cord.
    for (auto &q : pending) {
        if (forInlet)
            jpatcher_outletcanconnect(patcher, q.cord->l_box1, (long)q.cord->l_outletnum, &count, boxes);
        else
            jpatcher_inletcanconnect(patcher, q.cord->l_box2, (long)q.cord->l_inletnum, &count, boxes);
    }
    if (count == 0 || !fixedBox)
        return;
    t_rect fr{};
    jbox_get_rect_for_view(fixedBox, getView(), &fr);
    // Seeking an inlet, the line that divides the candidates is the bottom of the fixed box;
    // seeking an outlet, it is the top. A box at y = 100 with height 22 gives 122 or 100.
    const double edge = forInlet ? fr.y + fr.height : fr.y;
    // Has to be asked before the position filter, which may take the box out; a box that an
    // earlier filter refused must not come back below.
    const bool underWasCandidate = underMouse && holds(count, boxes, underMouse);
    // The first flag says on which side of the edge the pointer is: with the edge at 122, a
    // pointer at y = 150 passes 0 and one at y = 90 passes 1.
    jpatcher_boxverticalposition(patcher, edge > y ? 1 : 0, forInlet ? 1 : 0, edge, &count, boxes);
    // Writing at index count stays within the array, because the filter has just dropped at least
    // this one box from it.
    if (underWasCandidate && !holds(count, boxes, underMouse))
        atom_setobj(boxes + count++, underMouse);
}

/* Whether every pending cord may connect to port targetNum of target (a re-connection keeps the cords'
   spacing of ports). */
bool PatcherConnector::allPendingConnectTo(t_jbox *target, long targetNum) const
{
    const bool forInlet = pending.front().cord->l_box1 != nullptr;
    for (auto &q : pending) {
        // The number is shifted as the free ends are: with reconnectIndex 1, a cord formerly at
        // port 0 goes to port 1 when the target is port 2. For target port 0 it would need port
        // -1, which the check below refuses.
        const long n = targetNum + (reconnecting ? q.formerEndIndex - reconnectIndex : 0);
        // The receiving box comes first and the sending box second, so the target changes places
        // with the direction of search.
        const bool ok = n >= 0 && (forInlet ? jbox_outletcanconnecttoinlet(target, q.cord->l_box1,
                                                                          (long)q.cord->l_outletnum, n)
                                            : jbox_outletcanconnecttoinlet(q.cord->l_box2, target, n,
                                                                          (long)q.cord->l_inletnum));
        if (!ok)
            return false;
    }
    return true;
}

/* ------------------------------------------------------------------------------------------ finishing */

namespace {

/* Where a Shift-finish carries on drawing: the fixed end of the first pending cord, with its formatting. */
struct Continuation {
    t_jbox *box = nullptr;
    long index = -1;
    // Owned by whoever holds the Continuation; finishPendingLine frees it after the next cord has
    // taken it over.
    struct _dictionary *formatting = nullptr;
};

Continuation continuationOf(t_jpatchline *first, bool fromOutlet)
{
    Continuation c;
    c.box = fromOutlet ? first->l_box1 : first->l_box2;
    c.index = (long)(fromOutlet ? first->l_outletnum : first->l_inletnum);
    // A set box means that the end is usable, and formatting is only fetched in that case, so
    // finishPendingLine needs to test nothing but the box.
    if (c.box && c.index >= 0)
        c.formatting = jpatchline_getformatting(first);
    else
        c.box = nullptr;
    return c;
}

} // namespace

void PatcherConnector::finishPendingLine(const juce::MouseEvent &e)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connectionEnded = true;
    auto &hover = canvas.getListeners();
    t_jpatchercontroller *controller = controllerOf(getPatcher());
    const int kind = hover.getHoverKind();
    auto *targetComponent = dynamic_cast<PatcherCanvasBox *>(hover.getHoverTarget());
    bool anyCompleted = false;
    bool backInPlace = false;
    // The direction and the continuation are noted now because the pending cords are used up
    // before drawing resumes.
    const bool continueFromOutlet = connectFromOutlet;
    Continuation next;

    if ((kind == L::hoverInlet || kind == L::hoverOutlet) && targetComponent) {
        auto *target = static_cast<t_jbox *>(targetComponent->getBoxObject());
        const long hoverNum = hover.getHoverIndex();
        // True only for a moved cord, not an Option copy, dropped on the very port its handle was
        // taken from.
        backInPlace = reconnecting && moveReconnected && canvas.getActivePatchlineHandleComponent() &&
                      target == reconnectBox && hoverNum == reconnectIndex;
        // Clearing the flag keeps abandonPendingLine from closing a transaction that has already
        // been cancelled.
        if (backInPlace && transactionOpen) {
            jpatchercontroller_canceltransaction(controller, 0);
            transactionOpen = false;
        }
        // Shift counts only when the release is over a port; anywhere else nothing is carried on.
        continueConnecting = e.mods.isShiftDown();
        // Must come before completePendingAt, which empties the list and may free this cord.
        if (continueConnecting && !pending.empty())
            next = continuationOf(pending.front().cord, connectFromOutlet);
        anyCompleted = completePendingAt(target, hoverNum, backInPlace);
    }
    // The moved cords landed nowhere, so the step is renamed as a removal. This has to happen
    // before abandonPendingLine ends the transaction.
    if (!anyCompleted && !backInPlace && transactionOpen)
        jpatchercontroller_renametransaction_localized(controller, psym_removeline);
    // Also frees the cords that are still pending when no port was under the pointer. Passing
    // false ends the transaction, so the change is kept and not reverted.
    abandonPendingLine(false);
    // Starts after the abandonment has reset the re-connection state, so the new cord gets no port
    // offset.
    if (next.box) {
        connectFromOutlet = continueFromOutlet;
        if (t_jpatchline *cord = startConnecting(next.box, next.index, continueFromOutlet)) {
            if (next.formatting)
                jpatchline_applyformatting(cord, next.formatting);
        }
        // Set again because abandonPendingLine has just cleared it.
        continueConnecting = true;
    }
    if (next.formatting)
        object_free(next.formatting);
}

/* Connects every pending cord to port hoverNum of target (a re-connection keeps the cords' spacing of ports);
   back in place, the cords are completed as they were, outside the transaction. A refused connection leaves
   no half-made cord behind. True when any cord was completed. */
bool PatcherConnector::completePendingAt(t_jbox *target, long hoverNum, bool backInPlace)
{
    t_jpatchercontroller *controller = controllerOf(getPatcher());
    bool anyCompleted = false;
    while (!pending.empty()) {
        // The entry is copied and taken out first, so the list does not hold a cord that is
        // already connected or freed.
        const Pending q = pending.front();
        pending.erase(pending.begin());
        const long n = hoverNum + (reconnecting ? q.formerEndIndex - reconnectIndex : 0);
        t_plixerr err;
        if (backInPlace) {
            // This path does not go through the controller, and so it notifies the outlet itself
            // once the cord is complete.
            err = jpatchline_completeconnection(q.cord, target, n);
            if (err == 0 && q.cord->l_box1)
                if (auto *o = jbox_getoutlet(q.cord->l_box1, (long)q.cord->l_outletnum))
                    outlet_notify(o);
        } else {
            err = jpatchercontroller_completeconnection(controller, q.cord, target, n);
        }
        if (err == 0) {
            anyCompleted = true;
            // The others stay selected, so cords re-connected together end up selected together.
            // While Shift carries on, completed cords are not selected.
            if (!continueConnecting)
                selectCordOf(q.cord, false);
        } else {
            object_free(q.cord);
        }
    }
    return anyCompleted;
}

void PatcherConnector::abandonPendingLine(bool cancelIfMoved)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connectionEnded = true;
    // Noted before the loop empties the list, because the choice between cancelling and ending
    // below depends on it.
    const bool hadPending = !pending.empty();
    while (!pending.empty()) {
        t_jpatchline *cord = pending.front().cord;
        pending.erase(pending.begin());
        object_free(cord);
    }
    // Sent even when no cord was pending, as after a finish that completed them all.
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseConnectEnd(c); });
    // The controller is given the view just for the closing call and loses it again afterwards.
    // Cancelling takes all three conditions; an Option copy, for instance, is ended even when
    // cancelIfMoved is set.
    if (transactionOpen) {
        t_jpatchercontroller *controller = controllerOf(getPatcher());
        jpatchercontroller_setpatcherview(controller, getView());
        if (hadPending && moveReconnected && cancelIfMoved)
            jpatchercontroller_canceltransaction(controller, 1);
        else
            jpatchercontroller_endtransaction(controller);
        jpatchercontroller_setpatcherview(controller, nullptr);
        transactionOpen = false;
    }
    setHideWhenDraggingVisible(true);
    // The direction, the segmented flag and reconnectIndex are not reset; reconnectIndex only
    // counts while reconnecting is true.
    reconnecting = false;
    moveReconnected = false;
    continueConnecting = false;
    reconnectBox = nullptr;
    spacing = 0;
}

/* ------------------------------------------------------------------------------------------ handles */

void PatcherConnector::setHideWhenDraggingVisible(bool visible)
{
    // A child with the mouse button down on it is left as it is, so a handle being dragged is not
    // hidden in the middle of its own drag.
    if (auto *layer = canvas.getHideWhenDraggingLayer())
        for (auto *child : layer->getChildren())
            if (!child->isMouseButtonDown())
                child->setVisible(visible);
}

void PatcherConnector::selectCordOf(t_jpatchline *cord, bool deselectOthers)
{
    auto &selection = canvas.getSelectedCords();
    if (deselectOthers)
        selection.deselectAll();
    // A cord without a component cannot be selected and is passed over, though the others have
    // been deselected by then if that was asked for.
    if (auto *comp = canvas.cordComponentFromCord(cord))
        selection.addToSelection(comp);
}

// Called for each drag step, but the detaching is done once: as soon as reconnecting is set, later
// steps return at the top.
void PatcherConnector::handleDragConnection(const juce::MouseEvent &e)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (reconnecting)
        return;
    setHideWhenDraggingVisible(false);
    if (!dynamic_cast<PatchlineComponent *>(canvas.getListeners().getHoverTarget()))
        return;
    auto *handle = dynamic_cast<PatchlineHandleComponent *>(canvas.getActivePatchlineHandleComponent());
    t_jpatcher *patcher = getPatcher();
    t_jpatchercontroller *controller = controllerOf(patcher);
    if (!handle || !patcher || !controller)
        return;
    const bool atOutlet = handle->getIsOnOutletSide();
    const bool option = e.mods.isAltDown();
    // These flags come before any cord is started, because startConnecting reads segmented and its
    // update of the free ends reads reconnecting.
    reconnecting = true;
    moveReconnected = !option;
    spacing = 0;
    segmented = false;
    // Opened before the first cord is made or removed, so that the whole re-connection falls into
    // one transaction.
    if (!transactionOpen) {
        jpatchercontroller_begintransaction_localized(controller, option ? psym_dupconnection : csym_movelines);
        transactionOpen = true;
    }
    reconnectBox = static_cast<t_jbox *>(handle->getBox());
    reconnectIndex = handle->getIndex();
    if (!reconnectBox)
        return;

    // The selection is copied first because detachCord changes it while the cords are worked
    // through.
    std::vector<t_jpatchline *> cords;
    // A cord that ends at the box has its component: the box is in view.
    for (auto *sel : canvas.getSelectedCords().getMadeComponents())
        if (auto *line = dynamic_cast<PatchlineComponent *>(sel))
            cords.push_back(static_cast<t_jpatchline *>(line->getCordObject()));
    // Keeps the cords that meet the handle's box on the handle's side, at whatever port; their
    // port numbers later give the spacing between them.
    cords.erase(std::remove_if(cords.begin(), cords.end(),
                               [&](t_jpatchline *l) { return (atOutlet ? l->l_box1 : l->l_box2) != reconnectBox; }),
                cords.end());
    const auto mouse = worldToCanvas(e.getPosition());
    std::vector<atom> removed;
    for (t_jpatchline *old : cords)
        detachCord(old, *handle, atOutlet, mouse, removed);
    // The old cords are removed together, after the loop, since detachCord still reads their ends,
    // look and corners.
    if (moveReconnected && !removed.empty())
        jpatchercontroller_removelines(controller, (long)removed.size(), removed.data());
    // By now each pending cord has its former index, so the free ends land at their proper
    // offsets.
    updatePendingLinesEndpoint(e.getPosition());
}

/* One selected cord leaves the handle's end: a pending cord starts from its other end with its look (moved:
   its corners up to the pointer and its watchpoint too, and the old cord joins removed; copied by Option: the
   old cord stays, deselected). */
void PatcherConnector::detachCord(t_jpatchline *old, PatchlineHandleComponent &handle, bool atOutlet,
                                  juce::Point<double> mouse, std::vector<atom> &removed)
{
    std::vector<double> mids;
    long wiretapId = 0, wiretapFlags = 0;
    const bool hadWiretap = old->l_wiretap != nullptr;
    if (moveReconnected) {
        mids = midpointsOf(old);
        atom a;
        atom_setobj(&a, old);
        removed.push_back(a);
        wiretapId = (long)old->l_wiretapid;
        wiretapFlags = (long)old->l_wiretapflags;
    } else {
        canvas.getSelectedCords().deselectAll();
    }
    // Allocated for this method and freed at its end, whether or not a new cord could be started.
    struct _dictionary *formatting = jpatchline_getformatting(old);
    // The new cord hangs on the end that does not move: a handle at the outlet side leaves the
    // inlet's box fixed, and the cord then searches for an outlet.
    t_jbox *otherBox = atOutlet ? old->l_box2 : old->l_box1;
    const long otherNum = (long)(atOutlet ? old->l_inletnum : old->l_outletnum);
    const long former = (long)(atOutlet ? old->l_outletnum : old->l_inletnum);
    if (t_jpatchline *cord = startConnecting(otherBox, otherNum, !atOutlet)) {
        // startConnecting has just appended this cord, so the last entry is the right one.
        pending.back().formerEndIndex = former;
        if (auto *comp = dynamic_cast<PatchlineComponent *>(canvas.cordComponentFromCord(cord))) {
            // The dragged handle passes to the one cord that left its port, so that the handle
            // does not go away with the old cord.
            if (former == reconnectIndex)
                comp->movePatchlineHandleComponentToThisLine(&handle);
            canvas.getSelectedCords().addToSelection(comp);
        }
        object_attr_setsym(cord, psym_defpaintmethod, jpatchline_gettype(old));
        // The pointer becomes the corner at the free end: corners 10, 20, 30, 40 and the pointer
        // at (5, 6) give 5, 6, 10, 20, 30, 40 for a free outlet end, and 5, 6 come last for a free
        // inlet end. Later updates move just that corner. Without old corners, the one
        // startConnecting inserted stays.
        if (moveReconnected && !mids.empty()) {
            if (atOutlet)
                mids.insert(mids.begin(), {mouse.x, mouse.y});
            else
                mids.insert(mids.end(), {mouse.x, mouse.y});
            std::vector<atom> av(mids.size());
            for (size_t i = 0; i < mids.size(); i++)
                atom_setfloat(&av[i], mids[i]);
            object_attr_setvalueof(cord, csym_midpoints, (long)av.size(), av.data());
        }
        if (formatting)
            jpatchline_applyformatting(cord, formatting);
        if (moveReconnected && hadWiretap)
            jpatchline_addwiretap(cord, wiretapId, wiretapFlags);
    }
    if (formatting)
        object_free(formatting);
}
