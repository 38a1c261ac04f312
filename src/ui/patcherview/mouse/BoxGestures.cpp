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

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/services/post.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "kernel/symbols/plixsyms.h"
#include "app/prefs/prefs.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/editmenu/BoxExtraction.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxCircleMenu.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/mouse/BoxPressRules.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"

#include <cassert>

namespace {

using L = PatcherComponentListener;

constexpr int hitSizingHandle = 4;   // a press on a sizing handle; the index is its SizingMode

template <typename F> F as(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

bool autolockOn(PatcherComponent &c, BoxComponent *box)
{
    return c.getAutoLockUnselected(box) && !c.getSelectedBoxes().isSelected(box);
}

} // namespace

bool PatcherComponent::mouseDown(const juce::MouseEvent &event, BoxComponent *box, int kind, long index,
                                 bool editable, bool wantsInteraction)
{
    assert(systhread_ismainthread());
    auto &s = mouseState;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    juce::Component::SafePointer<juce::Component> weakBox;
    weakBox = box;
    if (s.down)
        return getLocked() || autolockOn(*this, box);
    s.down = true;
    s.downBox = box;
    s.downComponent = box;
    s.sourceType = (int)e.source.getType();
    s.sourceIndex = e.source.getIndex();
    s.lockedAtDown = getLocked();
    s.downTime = e.eventTime;
    s.wasDragged = false;
    host.sendViewMessage("startdrag");
    s.downPosition = e.getPosition();
    s.contextualUpHandled = false;

    // The first rule that applies decides whether the object is operated.
    BoxPressFacts facts;
    facts.locked = getLocked();
    facts.ignoreClick = box->ignoresClick();
    facts.kind = kind;
    facts.connecting = isConnecting();
    facts.command = e.mods.isCommandDown();
    facts.wantsInteraction = wantsInteraction;
    facts.currentUseBox = getCurrentUseBox() == box;
    facts.autolock = getAutoLockUnselected(box);
    facts.operateSelected = (int)host.getViewAttribute("operateselected") != 0;
    facts.selected = selectedBoxes.isSelected(box);
    facts.shift = e.mods.isShiftDown();
    facts.alt = e.mods.isAltDown();
    const bool interact = boxPressInteracts(facts);
    s.unlockedInteraction = interact && !getLocked();
    if (s.unlockedInteraction)
        host.setViewAttribute("unlockedinteraction", 1);
    // A press anywhere but on a sizing handle ends the window's in-place edit (a handle may size it). An
    // edit in this canvas is ended below by an editing press, which goes on with what then shows the box.
    if (kind != hitSizingHandle)
        if (auto *top = getTopLevelPatcherComponent())
            if (auto *editing = dynamic_cast<PatcherComponent *>(top->windowEditCanvas.getComponent());
                editing && (editing != this || interact) && editing->getCurrentEditBox() != nullptr)
                editing->endEditBox();
    if (weakBox == nullptr)
        return false;
    if (interact)
        return true;

    s.kind = kind;
    s.index = index;
    if (CanvasOverlays *o = host.getCanvasOverlays())
        o->showInspectorButtonFor(nullptr);
    if (connector->hasPendingLines()) {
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
    // With the cords hidden a port starts no cord: the press is one on the object's area.
    if ((kind == JBOX_HIT_INLET || kind == JBOX_HIT_OUTLET) && (cordLayer == nullptr || !cordLayer->isVisible())) {
        kind = JBOX_HIT_CONTENT;
        s.kind = kind;
    }
    // A cord drawn over the box takes a press that is not on a port or a handle.
    if (kind != JBOX_HIT_INLET && kind != JBOX_HIT_OUTLET && kind != hitSizingHandle) {
        int segment = 0;
        if (PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment)) {
            handleClickOnPatchline(e, cord, segment);
            s.lastPosition = e.getPosition();
            s.history.assign(1, e.getPosition());
            return false;
        }
    }
    // Pressing the box being edited (not to size it or draw a cord from it) enters its text; entering may
    // replace the box, and the press goes on with whatever shows it now.
    if (BoxComponent *editing = getCurrentEditBox()) {
        if (editing == box && kind != hitSizingHandle && kind != JBOX_HIT_OUTLET) {
            BoxComponent *now = endEditBox();
            if (weakBox == nullptr)
                box = now;
            if (box == nullptr) {
                s.lastPosition = e.getPosition();
                s.history.assign(1, e.getPosition());
                return false;
            }
            weakBox = box;
            s.downBox = box;
            s.downComponent = box;
        } else if (editing != box) {
            endEditBox();
        }
    }
    const bool wasSelected = selectedBoxes.isSelected(box);
    updateMouseNearParameters(kind, box, (int)index);
    s.downMods = e.mods;
    connector->clearMousePositionHistory();
    connector->addMousePositionToHistory(e);
    s.duplicateTried = false;
    const bool contextual = e.mods.isPopupMenu();
    if (kind == JBOX_HIT_OUTLET || (kind == JBOX_HIT_INLET && !contextual)) {
        selectedBoxes.deselectAll();
        selectedCords.deselectAll();
        forgetGroupIndividualSelection();
        connector->setSegmentedConnection((g_plix_straight != 0) != e.mods.isShiftDown());
        connector->startConnecting(box->getBox(), index, kind == JBOX_HIT_OUTLET);
    } else if (kind == JBOX_HIT_INLET) {
        // The contextual click on an inlet: its menu in a patcher of boxes, else the listeners hear it.
        t_jpatcher *p = host.getPatcherForEditing();
        if (p && p->p_classnamespace == csym_box) {
            BoxCircleMenu::showInletMenu(*box, *this, index);
            if (weakBox == nullptr)
                return false;
        } else {
            listeners->call([](L &l, PatcherComponent *c) { l.mouseDownOverBox(c); });
        }
    } else if (kind != 0) {
        listeners->call([](L &l, PatcherComponent *c) { l.mouseDownOverBox(c); });
    }
    if (weakBox != nullptr && (kind == JBOX_HIT_CONTENT || kind == JBOX_HIT_EDIT)) {
        if (e.mods.isShiftDown() && !e.mods.isAltDown()) {
            if (!wasSelected) {
                std::vector<PatcherCanvasBox *> list;
                for (int i = 0; i < selectedBoxes.getNumSelected(); ++i)
                    list.push_back(selectedBoxes.getSelectedItem(i));
                if (!handleBoxGroup(box, &list))
                    list.push_back(box);
                selectedBoxes.setSelectedComponents(list);
                s.selectionExtended = true;
            }
        } else {
            if (!wasSelected || e.getNumberOfClicks() == 3) {
                if (!handleBoxGroup(box, nullptr)) {
                    selectedCords.deselectAll();
                    forgetGroupIndividualSelection();
                    selectedBoxes.selectOnly(box);
                }
            }
            BoxEditArmFacts arm;
            arm.canEdit = box->canEdit();
            arm.wasSelected = wasSelected;
            arm.selectTextOnClick = g_plix_selecttextonclick_patching != 0;
            arm.editable = editable;
            arm.modifier = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown() ||
                           e.mods.isCommandDown();
            arm.grouped = jboxgroup_boxisgrouped(box->getBox()) != 0;
            arm.groupMemberSelected = getGroupIndividualSelection() != nullptr;
            arm.clicks = e.getNumberOfClicks();
            arm.autolockAttr = (int)host.getViewAttribute("autolockunselected") != 0;
            arm.wantsDoubleClick = box->boxWantsDoubleClick();
            s.editOnUp = boxPressArmsTextEdit(arm);
        }
    }
    s.lastPosition = e.getPosition();
    s.history.assign(1, e.getPosition());
    return false;
}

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
    handleDragAutoScroll(e);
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
        worldToCanvas(s.downPosition.x, s.downPosition.y, x0, y0);
        worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
        if (s.kind == hitSizingHandle) {
            if (!mover->getGestureState().sizing)
                mover->beginSizeSelectedBoxes(true, (SizingMode)s.index);
            sizeBoxes(x1 - x0, y1 - y0);
        } else {
            if (s.downMods.isAltDown() && !s.duplicateTried)
                duplicateSelectionForDrag();
            else if (!s.downMods.isAltDown())
                extractLoneBoxForDrag();
            if (s.kind == 0)
                return false;
            if (!mover->getGestureState().moving)
                mover->beginMoveSelectedBoxes(true);
            moveBoxes(x1 - x0, y1 - y0);
            mover->handleDragBoxOverLineHitTest();
        }
    }
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    return false;
}

void PatcherComponent::duplicateSelectionForDrag()
{
    // The copies land exactly over the originals and become the selection; the drag then moves them, and the
    // copying and the move are one undo step. The copies are made here, as the view's Duplicate makes them:
    // the view's command would be refused inside the transaction the press opened. A view without
    // duplication makes none; then the press moves nothing, for moving the originals is not what an Alt-drag
    // asks.
    auto &s = mouseState;
    s.duplicateTried = true;
    t_jpatcher *p = host.getPatcherForEditing();
    object *view = host.getViewForEditing();
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!p || !view || !ctl || !zgetfn(view, psym_dup)) {
        s.kind = 0;
        return;
    }
    if (!mover->getGestureState().transactionOpen &&
        jpatchercontroller_begintransaction_command(ctl, psym_dup) == PLIX_ERR_NONE)
        mover->adoptTransaction();
    const long before = (long)linklist_getsize(p->p_boxes);
    const long offset = jpatchercontroller_disableoffset(ctl, 1);
    previousDuplicateSpan = {};
    menu_dup();
    jpatchercontroller_disableoffset(ctl, offset);
    const bool done = (long)linklist_getsize(p->p_boxes) > before;
    mover->setDuplicatedByDrag(done);
    if (!done)
        s.kind = 0;
}

void PatcherComponent::extractLoneBoxForDrag()
{
    // Shift at the press takes a lone box out of the cords through it before it moves; the rejoining and the
    // move are one undo step.
    auto &s = mouseState;
    const BoxGestureState &gesture = mover->getGestureState();
    if (!s.downMods.isShiftDown() || gesture.transactionOpen || gesture.moving || selectedBoxes.getNumSelected() != 1)
        return;
    t_jpatcher *p = host.getPatcherForEditing();
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    auto *lone = dynamic_cast<BoxComponent *>(selectedBoxes.getSelectedItem(0));
    if (!ctl || !lone || !canBoxBeExtracted(p, lone->getBox()))
        return;
    if (jpatchercontroller_begintransaction(ctl, "extract box") != PLIX_ERR_NONE)
        return;
    mover->adoptTransaction();
    extractBox(p, lone->getBox());
}

bool PatcherComponent::mouseUp(const juce::MouseEvent &event, BoxComponent *box)
{
    auto &s = mouseState;
    juce::ignoreUnused(box);
    if (!insideMouseDownForEvent(event))
        return getLocked();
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
        s.previousKind = s.kind;
        s.kind = 0;
        s.index = 0;
    } else {
        const bool body = s.kind == JBOX_HIT_CONTENT || s.kind == JBOX_HIT_EDIT;
        if (getDragOverLineTarget() != nullptr) {
            mover->handleDragBoxOverLineMouseUp();
        } else if (auto *b = dynamic_cast<BoxComponent *>(s.downBox.getComponent());
                   b && body && !mover->getGestureState().moving && !mover->getGestureState().sizing &&
                   !mover->getGestureState().duplicated && !getLocked()) {
            BoxReleaseFacts release;
            release.shift = event.mods.isShiftDown();
            release.alt = event.mods.isAltDown();
            release.contextual = event.mods.isPopupMenu();
            release.selectionExtended = s.selectionExtended;
            release.editArmed = s.editOnUp;
            release.debuggerHolds = g_post_seams.msg_debug_canstep() != 0;
            switch (boxReleaseAction(release)) {
            case BoxReleaseAction::deselect:
                selectedBoxes.deselect(b);
                break;
            case BoxReleaseAction::help:
                // The box's "help" answers for its help file (it says so while there is no help window).
                object_method_typed((object *)b->getBox(), csym_help, 0, nullptr, nullptr);
                break;
            case BoxReleaseAction::beginEdit:
                beginEditBox(b->getBox(), nullptr);
                break;
            case BoxReleaseAction::nothing:
                break;
            }
        }
        if (!self)
            return result;
        // A contextual click's press is reset once: the menu it opens may send its own release.
        const bool contextualClick = body && event.mods.isPopupMenu() && !event.mods.isAltDown();
        if (contextualClick && s.contextualUpHandled) {
            s.contextualUpHandled = false;
            host.sendViewMessage("enddrag");
            s.end();
            return result;
        }
        s.previousKind = s.kind;
        s.kind = 0;
        s.index = 0;
        s.selectionExtended = false;
        s.editOnUp = false;
        s.duplicateTried = false;
        const bool segmentDragged = s.draggedCord != nullptr && isGestureInProgress();
        s.draggedCord = nullptr;
        s.segmentIndex = 0;
        mover->endDrag();
        if (segmentDragged)
            doUpdateBounds();
        mover->closeTransaction();
        if (s.transactionOpen) {
            if (t_jpatcher *p = host.getPatcherForEditing())
                jpatchercontroller_endtransaction((t_jpatchercontroller *)p->p_controller);
            s.transactionOpen = false;
        }
        listeners->call([](L &l, PatcherComponent *c) { l.mouseUpOverBox(c); });
        if (contextualClick)
            s.contextualUpHandled = true;
    }
    host.sendViewMessage("enddrag");
    if (!self)
        return result;
    s.end();
    return result;
}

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
    jbox_hittest(box->getBox(), box->getView(), kernel_modifiers(e.mods), &kind, &index, x, y);
    if (cord != nullptr && kind != JBOX_HIT_INLET && kind != JBOX_HIT_OUTLET) {
        updateMouseNearParameters(L::hoverLine, cord, segment);
    } else {
        updateMouseNearParameters((int)kind, kind ? box : nullptr, (int)index);
        if (kind != 0)
            updateMenuButton(box, (int)kind, e.mods, x, y);
    }
    return getAutoLockUnselected(box) && zgetfn((object *)box->getBox(), csym_mousemove) &&
           (kind == JBOX_HIT_CONTENT || kind == JBOX_HIT_EDIT);
}

void PatcherComponent::updateMenuButton(BoxComponent *box, int kind, const juce::ModifierKeys &mods, double x,
                                         double y)
{
    CanvasOverlays *overlays = host.getCanvasOverlays();
    if (!overlays)
        return;
    t_jbox *b = box->getBox();
    object *o = jbox_get_object((object *)b);
    BoxMenuButtonFacts f;
    f.patching = !getLocked() && !getPresentation();
    f.hasObjectOrDragTarget = o != nullptr;
    if (!f.hasObjectOrDragTarget && zgetfn((object *)b, csym_dragtarget))
        f.hasObjectOrDragTarget = object_method((object *)b, csym_dragtarget) != nullptr;
    f.editingObjectBox = box->isEditing() && b->b_objectboxtext != 0;
    f.kind = kind;
    f.modifier = mods.isShiftDown() || mods.isAltDown() || mods.isCommandDown();
    double bx = 0, by = 0, bw = 0, bh = 0;
    box->getBoundsCanvasRelative(bx, by, bw, bh);
    f.overButton = boxPointIsOverMenuButton({bx, by, bw, bh}, BoxComponent::getMargin(), x, y);
    f.selectedCount = selectedBoxes.getNumSelected();
    if (!boxMenuButtonShows(f)) {
        overlays->showInspectorButtonFor(nullptr);
        return;
    }
    // Made once per box: moving within the button's strip keeps the one shown.
    InspectorButtonComponent *shown = overlays->getInspectorButton();
    if (shown && !shown->isBoxGone() && &shown->getBox() == box)
        return;
    overlays->showInspectorButtonFor(box);
    if (InspectorButtonComponent *button = overlays->getInspectorButton()) {
        juce::Component::SafePointer<juce::Component> self;
        self = this;
        button->onPress = [self](PatcherCanvasBox &pressed) {
            // The menu runs a modal loop: shown from inside the press's window-system event, the loop could not
            // read the events that draw the menu and move through it (the menu stayed blank and the window
            // froze). It opens once the press has been handled.
            juce::Component::SafePointer<juce::Component> boxRef;
            boxRef = dynamic_cast<BoxComponent *>(&pressed);
            juce::MessageManager::callAsync([self, boxRef] {
                auto *canvas = dynamic_cast<PatcherComponent *>(self.getComponent());
                auto *bc = dynamic_cast<BoxComponent *>(boxRef.getComponent());
                t_jpatcher *p = canvas ? canvas->host.getPatcherForEditing() : nullptr;
                if (bc && p && p->p_classnamespace == csym_box)
                    canvas->showCircleMenuFor(bc);
            });
        };
    }
}

void PatcherComponent::showCircleMenuFor(BoxComponent *box)
{
    assert(systhread_ismainthread());
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    BoxCircleMenu::show(*box, *this);
    if (!self)
        return;
    // The button's press started the menu; it goes now (the button may be what called this: later).
    juce::MessageManager::callAsync([self] {
        if (auto *c = dynamic_cast<PatcherComponent *>(self.getComponent()))
            if (CanvasOverlays *o = c->host.getCanvasOverlays())
                o->showInspectorButtonFor(nullptr);
    });
    auto main = juce::Desktop::getInstance().getMainMouseSource();
    if (!main.isDragging())
        main.triggerFakeMove();
}

PatcherComponent *PatcherComponent::getTopLevelPatcherComponent()
{
    PatcherComponent *top = this;
    while (auto *outer = top->findParentComponentOfClass<PatcherComponent>())
        top = outer;
    return top;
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

bool PatcherComponent::mouseExit(const juce::MouseEvent &e, BoxComponent *box)
{
    if (mouseState.down)
        return getLocked();
    if (e.source.canHover())
        updateMouseNearParameters(0, nullptr, 0);
    if (mouseState.unlockedInteraction || autolockOn(*this, box) || getLocked())
        return true;
    box->setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}

bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box)
{
    if (e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return getLocked();
    if (getLocked() || e.mods.isCommandDown())
        return true;
    // A grouped box becomes the group's one member selected alone.
    if (jboxgroup_boxisgrouped(box->getBox())) {
        forgetGroupIndividualSelection();
        selectedCords.deselectAll();
        selectedBoxes.selectOnly(box);
        setGroupIndividualSelection(box);
        return false;
    }
    forgetGroupIndividualSelection();
    if ((int)host.getViewAttribute("autolockunselected") != 0 && box->boxWantsDoubleClick())
        return true;
    return getCurrentUseBox() == box;
}

bool PatcherComponent::mouseWheelMoveOverBox(const juce::MouseEvent &, const juce::MouseWheelDetails &,
                                             BoxComponent *)
{
    return getLocked();
}

bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *box)
{
    // Mapping mode takes every key for choosing what to map.
    if ((int)host.getViewAttribute("ismappingenabled") != 0)
        return false;
    return getLocked() || (int)host.getViewAttribute("unlockedinteraction") != 0 || autolockOn(*this, box) ||
           getCurrentUseBox() == box;
}

bool PatcherComponent::sendKeyMessageToObject(const juce::KeyPress &key, BoxComponent *box, bool up)
{
    object *o = jbox_get_object((object *)box->getBox());
    if (!o)
        o = (object *)box->getBox();
    symbol *selector = up ? psym_keyup : csym_key;
    method m = zgetfn(o, selector);
    if (!m)
        return false;
    using KeyFn = long (*)(object *, object *, long, long, long);
    return as<KeyFn>(m)(o, box->getView(), (long)key.getKeyCode(), kernel_modifiers(key.getModifiers()),
                                      (long)key.getTextCharacter()) != 0;
}

bool PatcherComponent::focusGained(FocusChangeType, BoxComponent *box)
{
    return getLocked() || (int)host.getViewAttribute("unlockedinteraction") != 0 || autolockOn(*this, box) ||
           getCurrentUseBox() == box;
}
