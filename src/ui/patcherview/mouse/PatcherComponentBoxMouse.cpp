/*
** The canvas's answers to the events of its boxes: whether the event edits the patcher (select, connect)
** or belongs to the box's object (a locked view, a box under autolock, a Command-click, a box that asks for
** unlocked interaction). True gives the event to the object. A drag on a box body moves the selection (an
** Alt-drag moves copies; with Shift a lone box may be dropped onto a cord), a drag on a sizing handle sizes
** it; each is one undoable gesture that the release ends. Editing text in place is not handled here yet.
** Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "patcher/groups/jboxgroup.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "kernel/symbols/plixsyms.h"
#include "app/prefs/prefs.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"

#include <cassert>

namespace {

using L = PatcherComponentListener;

constexpr int hitSizingHandle = 4;   // a press on a sizing handle; the index is its SizingMode

// Gives a generic method pointer its real signature. F must match the function's actual parameters
// and return type, since nothing checks the cast and a call through a wrong type is undefined.
template <typename F> F as(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

// Selecting a box lifts autolock for it: the same event that goes to the object while the box is
// unselected edits the patcher once it is selected.
bool autolockOn(PatcherComponent &c, BoxComponent *box)
{
    return c.getAutoLockUnselected(box) && !c.getSelectedBoxes().isSelected(box);
}

} // namespace

// Records the press, decides who owns it, and for an editing press tries in turn the cords being
// drawn, a cord lying over the box, a port, and finally the selection. mouseDrag and mouseUp read
// what is stored here instead of deciding again, so ownership holds for the whole press. True
// means the object gets the press.
bool PatcherComponent::mouseDown(const juce::MouseEvent &event, BoxComponent *box, int kind, long index, bool,
                                 bool wantsInteraction)
{
    assert(systhread_ismainthread());
    auto &s = mouseState;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    juce::Component::SafePointer<juce::Component> weakBox;
    weakBox = box;
    // A second press during one in progress must not overwrite the stored state, which the first
    // press's drags and release still need; it is only answered.
    if (s.down)
        return getLocked() || autolockOn(*this, box);
    s.down = true;
    s.downBox = box;
    s.downComponent = box;
    s.sourceType = (int)e.source.getType();
    s.sourceIndex = e.source.getIndex();
    // Drags and the release go by this copy, so a view locked or unlocked in mid-press does not
    // change who owns the press.
    s.lockedAtDown = getLocked();
    s.downTime = e.eventTime;
    s.wasDragged = false;
    host.sendViewMessage("startdrag");
    s.downPosition = e.getPosition();
    s.contextualUpHandled = false;

    // The first rule that applies decides whether the object is operated.
    bool interact = false;
    // The order matters. Command on an outlet operates the box, because Command is asked before
    // the ports; during a connection it does not, because isConnecting() is asked earlier still. A
    // plain click on the content of an unselected box under autolock falls through to the last
    // rule and operates it, while Shift or Alt there stops one rule short and edits.
    if (getLocked())
        interact = true;
    else if (box->ignoresClick())
        interact = false;
    else if (isConnecting())
        interact = false;
    else if (e.mods.isCommandDown() || wantsInteraction)
        interact = true;
    else if (kind == JBOX_HIT_INLET || kind == JBOX_HIT_OUTLET || kind == JBOX_HIT_EDIT)
        interact = false;
    else if (getCurrentUseBox() == box)
        interact = true;
    else if (kind != JBOX_HIT_CONTENT || !getAutoLockUnselected(box))
        interact = false;
    else if ((int)host.getViewAttribute("operateselected") == 0 && selectedBoxes.isSelected(box))
        interact = false;
    else if (e.mods.isShiftDown() || e.mods.isAltDown())
        interact = false;
    else
        interact = true;
    // Stays false in a locked view, where lockedAtDown already gives the press to the object. The
    // release clears both this flag and the view attribute.
    s.unlockedInteraction = interact && !getLocked();
    if (s.unlockedInteraction)
        host.setViewAttribute("unlockedinteraction", 1);
    // The view attribute change may have cost the box its life, and everything below uses the raw
    // pointer.
    if (weakBox == nullptr)
        return false;
    if (interact)
        return true;

    // Stored only for an editing press. The drag picks its gesture from kind, and a kind of 0
    // matches none of the box gestures.
    s.kind = kind;
    s.index = index;
    if (connector->hasPendingLines()) {
        // A cord in progress consumes the press, so the selection is not touched. For example, a
        // straight cord pressed onto a box body with no port near is given up, while a segmented
        // one gains a corner there and goes on.
        if (e.mods.isCommandDown() || getCurrentUseBox() == box) {
            connector->abandonPendingLine(false);
        } else {
            connector->updatePendingLinesEndpoint(e.getPosition());
            if (mouseNearKind == JBOX_HIT_INLET || mouseNearKind == JBOX_HIT_OUTLET)
                connector->finishPendingLine(e);
            else if (connector->isSegmentedConnection())
                connector->insertPendingLineEndpoint(connector->getPendingLine(0), e.getPosition());
            else
                connector->abandonPendingLine(false);
        }
        s.lastPosition = e.getPosition();
        connector->clearMousePositionHistory();
        connector->addMousePositionToHistory(e);
        return false;
    }
    // A cord drawn over the box takes a press that is not on a port or a handle.
    if (kind != JBOX_HIT_INLET && kind != JBOX_HIT_OUTLET && kind != hitSizingHandle) {
        int segment = 0;
        // A hit here leaves the box unselected. If the click takes a segment, draggedCord is what
        // routes later drags to the cord instead of the box.
        if (PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment)) {
            handleClickOnPatchline(e, cord, segment);
            s.lastPosition = e.getPosition();
            s.history.assign(1, e.getPosition());
            return false;
        }
    }
    updateMouseNearParameters(kind, box, (int)index);
    s.downMods = e.mods;
    connector->clearMousePositionHistory();
    connector->addMousePositionToHistory(e);
    // An outlet starts a cord with any button, an inlet with any but the right one. The last
    // argument of startConnecting tells which end the cord begins at.
    if (kind == JBOX_HIT_OUTLET || (kind == JBOX_HIT_INLET && !e.mods.isRightButtonDown())) {
        selectedBoxes.deselectAll();
        selectedCords.deselectAll();
        // Shift inverts the preference. With g_plix_straight at 0 a plain press gives false
        // (straight) and Shift gives true (segmented); with it nonzero the two swap.
        connector->setSegmentedConnection((g_plix_straight != 0) != e.mods.isShiftDown());
        connector->startConnecting(box->getBox(), index, kind == JBOX_HIT_OUTLET);
    } else if (kind != 0) {
        listeners->call([](L &l, PatcherComponent *c) { l.mouseDownOverBox(c); });
    }
    // Connecting or a listener may have removed the box, hence the second check before it is
    // selected.
    if (weakBox != nullptr && (kind == JBOX_HIT_CONTENT || kind == JBOX_HIT_EDIT)) {
        // Shift adds the box to a copy of the selection, which is then set in one call;
        // handleBoxGroup may take the whole job over. With Alt also down the other branch runs, so
        // an already selected group of boxes stays whole for an Alt-drag.
        if (e.mods.isShiftDown() && !e.mods.isAltDown()) {
            if (!selectedBoxes.isSelected(box)) {
                std::vector<PatcherCanvasBox *> list;
                for (int i = 0; i < selectedBoxes.getNumSelected(); ++i)
                    list.push_back(selectedBoxes.getSelectedItem(i));
                if (!handleBoxGroup(box, &list))
                    list.push_back(box);
                selectedBoxes.setSelectedComponents(list);
                // Keeps the release from deselecting the box that this same press has just added.
                s.selectionExtended = true;
            }
        } else if (!selectedBoxes.isSelected(box) || e.getNumberOfClicks() == 3) {
            // Reached for an unselected box or a triple click. A plain press on a selected box
            // changes nothing, so that a drag can move the whole selection.
            if (!handleBoxGroup(box, nullptr)) {
                selectedCords.deselectAll();
                forgetGroupIndividualSelection();
                selectedBoxes.selectOnly(box);
            }
        }
    }
    s.lastPosition = e.getPosition();
    s.history.assign(1, e.getPosition());
    return false;
}

// Carries on what the press chose. The object keeps its press throughout; otherwise a pending cord
// comes first, then a cord segment, then sizing or moving the boxes.
bool PatcherComponent::mouseDrag(const juce::MouseEvent &event, BoxComponent *box)
{
    auto &s = mouseState;
    if (isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!insideMouseDownForEvent(event))
        return getLocked() || autolockOn(*this, box);
    if (s.unlockedInteraction || s.lockedAtDown)
        return true;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    // Comes before the unchanged-position test, so a pointer resting outside the visible area
    // still scrolls with each drag event.
    handleDragAutoScroll(e);
    // A drag event without movement does not set wasDragged, so the release still treats the press
    // as a click.
    if (e.getPosition() == s.lastPosition)
        return false;
    s.wasDragged = true;
    connector->addMousePositionToHistory(e);
    if (connector->hasPendingLines()) {
        connector->updatePendingLinesEndpoint(e.getPosition());
    } else if (s.draggedCord != nullptr) {
        handleDragPatchline(e);   // a cord over the box took the press
        return false;
    } else if (s.kind == JBOX_HIT_CONTENT || s.kind == JBOX_HIT_EDIT || s.kind == hitSizingHandle) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Both ends are converted to canvas units and the total offset since the press is passed
        // on, not the step since the last event. With the press at x = 100, pointers at 130 and
        // then 125 give 30 and then 25.
        worldToCanvas(s.downPosition.x, s.downPosition.y, x0, y0);
        worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
        if (s.kind == hitSizingHandle) {
            // Sizing, like moving below, begins with the first real movement, so a click alone
            // starts no gesture.
            if (!gesture.sizing)
                beginSizeSelectedBoxes(true, (SizingMode)s.index);
            sizeBoxes(x1 - x0, y1 - y0);
        } else {
            // Must precede beginMoveSelectedBoxes, so that the move starts with the copies as the
            // selection.
            if (s.downMods.isAltDown() && !s.duplicateTried)
                duplicateSelectionForDrag();
            // A failed duplication set kind to 0. This drag stops here, and later drags of the
            // press match no box gesture.
            if (s.kind == 0)
                return false;
            if (!gesture.moving)
                beginMoveSelectedBoxes(true);
            moveBoxes(x1 - x0, y1 - y0);
            handleDragBoxOverLineHitTest();
        }
    }
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    return false;
}

void PatcherComponent::duplicateSelectionForDrag()
{
    // The copies land exactly over the originals and become the selection; the drag then moves them. The
    // duplication belongs to the view; when it fails (it has said why) the press moves nothing, for moving
    // the originals is not what an Alt-drag asks.
    auto &s = mouseState;
    // Set before the attempt, so a failure is not repeated on each drag event. The release clears
    // it.
    s.duplicateTried = true;
    t_jpatcher *p = host.getPatcherForEditing();
    object *view = host.getViewForEditing();
    if (!p || !view)
        return;
    auto *ctl = (t_jpatchercontroller *)p->p_controller;
    // Opened ahead of the duplication so that the copies and their move undo as one step; mouseUp
    // closes it. The flag is set only when the begin succeeds, so the release never ends a
    // transaction that was not opened here.
    if (!gesture.transactionOpen && ctl &&
        jpatchercontroller_begintransaction_command(ctl, psym_dup) == PLIX_ERR_NONE)
        gesture.transactionOpen = true;
    // The offset is switched off only for this call; the returned value is put back below whether
    // or not the duplication succeeds.
    const long offset = ctl ? jpatchercontroller_disableoffset(ctl, 1) : 0;
    atom rv;
    atom_setlong(&rv, 0);
    const bool done = object_method_typed(view, psym_dup, 0, nullptr, &rv) == PLIX_ERR_NONE;
    if (ctl)
        jpatchercontroller_disableoffset(ctl, offset);
    gesture.duplicated = done;
    if (!done)
        s.kind = 0;
}

// Ends whatever the press began. A press owned by the object skips all the editing steps, and one
// with a pending cord skips the selection, gesture and transaction steps. True means the release
// belongs to the object.
bool PatcherComponent::mouseUp(const juce::MouseEvent &event, BoxComponent *box)
{
    auto &s = mouseState;
    juce::ignoreUnused(box);
    if (!insideMouseDownForEvent(event))
        return getLocked();
    // Guards against the canvas itself being deleted by what the release sets off; s refers to a
    // member and would dangle with it.
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    bool result = false;
    if (s.unlockedInteraction) {
        s.unlockedInteraction = false;
        host.setViewAttribute("unlockedinteraction", 0);
        result = true;
    } else if (s.lockedAtDown) {
        result = true;
    } else if (connector->hasPendingLines()) {
        // A click without a drag leaves the cord pending for a later click to finish.
        if (s.wasDragged && !connector->isSegmentedConnection() && !connector->isContinueConnecting())
            connector->finishPendingLine(event.getEventRelativeTo(world.get()));
        // The kind is kept as previousKind because a later release may need to know what the press
        // before it hit.
        s.previousKind = s.kind;
        s.kind = 0;
        s.index = 0;
    } else {
        // A box dropped on a cord is handled while the gesture's transaction is still open, as
        // that is ended further down.
        if (getDragOverLineTarget() != nullptr) {
            // Shift-click on a box that was already selected deselects it here rather than at the
            // press, so a Shift-drag can still move it. A box added by this press is exempt
            // through selectionExtended.
            handleDragBoxOverLineMouseUp();
        } else if (s.downBox != nullptr && (s.kind == JBOX_HIT_CONTENT || s.kind == JBOX_HIT_EDIT) &&
                   !s.wasDragged && event.mods.isShiftDown() && !s.selectionExtended) {
            if (auto *b = dynamic_cast<BoxComponent *>(s.downBox.getComponent()))
                selectedBoxes.deselect(b);
        }
        s.previousKind = s.kind;
        s.kind = 0;
        s.index = 0;
        s.selectionExtended = false;
        s.editOnUp = false;
        s.duplicateTried = false;
        // Must be read now: draggedCord and gestureInProgress are both cleared below, yet the
        // bounds update depends on them.
        const bool segmentDragged = s.draggedCord != nullptr && isGestureInProgress();
        s.draggedCord = nullptr;
        s.segmentIndex = 0;
        // Sizing and moving end before the transaction does, so that their final edits fall inside
        // the same undo step.
        if (gesture.sizing)
            endSizeBoxes();
        if (gesture.moving)
            endMoveBoxes();
        gesture.duplicated = false;
        gestureInProgress = false;
        if (segmentDragged)
            doUpdateBounds();
        // The gesture and the press state each have their own flag, and each ends only the
        // transaction it stands for. The flag is cleared even if the patcher is no longer
        // available.
        if (gesture.transactionOpen) {
            if (t_jpatcher *p = host.getPatcherForEditing())
                jpatchercontroller_endtransaction((t_jpatchercontroller *)p->p_controller);
            gesture.transactionOpen = false;
        }
        if (s.transactionOpen) {
            if (t_jpatcher *p = host.getPatcherForEditing())
                jpatchercontroller_endtransaction((t_jpatchercontroller *)p->p_controller);
            s.transactionOpen = false;
        }
        listeners->call([](L &l, PatcherComponent *c) { l.mouseUpOverBox(c); });
    }
    host.sendViewMessage("enddrag");
    // If the canvas went away, only the local result may be used.
    if (!self)
        return result;
    s.end();
    return result;
}

// Follows the pointer between presses: it stretches a pending cord, or else updates the hover
// state in an unlocked view. A pending cord is served before the lock is asked about.
bool PatcherComponent::mouseMove(const juce::MouseEvent &event, BoxComponent *box)
{
    if (mouseState.down)
        return getLocked();
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    if (connector->hasPendingLines()) {
        connector->addMousePositionToHistory(e);
        connector->updatePendingLinesEndpoint(e.getPosition());
        return false;
    }
    if (getLocked())
        return true;
    int segment = 0;
    PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment);
    double x = 0, y = 0;
    worldToCanvas(e.getPosition().x, e.getPosition().y, x, y);
    long kind = 0, index = 0;
    // The hit test takes canvas units, unlike the cord lookup above, which works on the world
    // event. A kind of 0 means no part of the box was hit.
    jbox_hittest(box->getBox(), box->getView(), kernel_modifiers(e.mods), &kind, &index, x, y);
    // A port wins over a cord drawn across it, so a connection can still be started there;
    // elsewhere the cord takes the hover.
    if (cord != nullptr && kind != JBOX_HIT_INLET && kind != JBOX_HIT_OUTLET)
        updateMouseNearParameters(L::hoverLine, cord, segment);
    else
        updateMouseNearParameters((int)kind, kind ? box : nullptr, (int)index);
    // The object gets the move only if it has a method for it and the pointer is on its content or
    // text, not on a port or a handle.
    return getAutoLockUnselected(box) && zgetfn((object *)box->getBox(), csym_mousemove) &&
           (kind == JBOX_HIT_CONTENT || kind == JBOX_HIT_EDIT);
}

bool PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *box)
{
    if (getLocked() || autolockOn(*this, box))
        return true;
    if (mouseState.down)
        return false;
    listeners->call([](L &l, PatcherComponent *c) { l.mouseEnterBox(c); });
    return false;
}

// Clears the hover state in locked and unlocked views alike, as that comes before the ownership
// test. A source that cannot hover, such as touch, leaves it unchanged.
bool PatcherComponent::mouseExit(const juce::MouseEvent &e, BoxComponent *box)
{
    if (mouseState.down)
        return getLocked();
    if (e.source.canHover())
        updateMouseNearParameters(0, nullptr, 0);
    if (mouseState.unlockedInteraction || autolockOn(*this, box) || getLocked())
        return true;
    // Reached only when the patcher owns the box's events: a cursor set for a part of the box must
    // not linger.
    box->setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}

// Only a real mouse edits by double click; other sources just get the lock's answer. Command is
// asked before grouping, so a Command-double-click on a grouped box still goes to the object.
bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box)
{
    if (e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return getLocked();
    if (getLocked() || e.mods.isCommandDown())
        return true;
    // A grouped box becomes the group's one member selected alone.
    if (jboxgroup_boxisgrouped(box->getBox())) {
        // The former individual member is forgotten first; the new one is recorded only after it
        // has become the sole selection.
        forgetGroupIndividualSelection();
        selectedCords.deselectAll();
        selectedBoxes.selectOnly(box);
        setGroupIndividualSelection(box);
        return false;
    }
    forgetGroupIndividualSelection();
    // The object gets the double click only if the view's autolock setting is on and the box wants
    // it, or if the box is already being operated.
    if ((int)host.getViewAttribute("autolockunselected") != 0 && box->boxWantsDoubleClick())
        return true;
    return getCurrentUseBox() == box;
}

bool PatcherComponent::mouseWheelMoveOverBox(const juce::MouseEvent &, const juce::MouseWheelDetails &,
                                             BoxComponent *)
{
    return getLocked();
}

// True passes the key to the object. The mapping test comes first and so holds even in a locked
// view.
bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *box)
{
    // Mapping mode takes every key for choosing what to map.
    if ((int)host.getViewAttribute("ismappingenabled") != 0)
        return false;
    return getLocked() || autolockOn(*this, box) || getCurrentUseBox() == box;
}

// Looks up the object's own key or key-up method and calls it directly. False means the key was
// not used, either because there is no such method or because the method returned 0.
bool PatcherComponent::sendKeyMessageToObject(const juce::KeyPress &key, BoxComponent *box, bool up)
{
    object *o = jbox_get_object((object *)box->getBox());
    // A box without a separate object handles its keys itself.
    if (!o)
        o = (object *)box->getBox();
    symbol *selector = up ? psym_keyup : csym_key;
    method m = zgetfn(o, selector);
    if (!m)
        return false;
    using KeyFn = long (*)(object *, object *, long, long, long);
    // The argument order is fixed by KeyFn: receiver, view, key code, modifiers, character. An
    // object's method must have exactly this signature.
    return as<KeyFn>(m)(o, box->getView(), (long)key.getKeyCode(), kernel_modifiers(key.getModifiers()),
                                      (long)key.getTextCharacter()) != 0;
}

// The same ownership test as for keys, but without the mapping mode exception.
bool PatcherComponent::focusGained(FocusChangeType, BoxComponent *box)
{
    return getLocked() || autolockOn(*this, box) || getCurrentUseBox() == box;
}
