/*
** The canvas's answers to the events of its boxes. A press gathers its facts, the rules of BoxPressRules.h
** decide whether the object is operated and where an editing press goes (a cord being drawn, a cord over
** the box, the part of the box hit), and the small steps here act. Main thread only.
*/
#include "ui/patcherview/mouse/BoxGestures.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "patcher/groups/jboxgroup.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/editmenu/BoxExtraction.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxCircleMenu.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/mouse/BoxPressRules.h"
#include "ui/patcherview/mouse/CanvasMouse.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/mouse/CanvasPressRules.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"

#include <cassert>

namespace {

using L = PatcherComponentListener;

using canvas_private::isPort;

bool isBody(int kind) { return kind == JBOX_HIT_CONTENT || kind == JBOX_HIT_EDIT; }

using canvas_private::controllerOf;

} // namespace

BoxGestures::BoxGestures(PatcherComponent &c, CanvasMouse &m) : canvas(c), canvasMouse(m) {}

CanvasMouseState &BoxGestures::state() const { return canvas.getMouseState(); }

/* ------------------------------------------------------------------------------------------------ press */

bool BoxGestures::mouseDown(const juce::MouseEvent &event, BoxComponent *box, int kind, long index, bool editable,
                            bool wantsInteraction)
{
    assert(systhread_ismainthread());
    auto &s = state();
    assert(s.isValid());
    if (s.down)
        return canvas.getLocked() || canvas.isBoxAutoLocked(box);
    const juce::MouseEvent e = event.getEventRelativeTo(canvas.getWorldComponent());
    juce::Component::SafePointer<juce::Component> weakBox;
    weakBox = box;
    beginPress(e, box);
    const bool interact = pressInteracts(e, box, kind, wantsInteraction);
    if (weakBox == nullptr)
        return false;
    if (interact)
        return true;
    s.kind = kind;
    s.index = index;
    if (CanvasOverlays *o = canvas.getHost().getCanvasOverlays())
        o->showInspectorButtonFor(nullptr);
    const bool pending = canvas.getConnector().hasPendingLines();
    const PatcherLayerComponent *cords = canvas.getCordLayer();
    const int part = boxPressPart(kind, cords != nullptr && cords->isVisible());
    int segment = 0;
    PatcherCanvasCord *cord = nullptr;
    if (!pending && !isPort(part) && part != hitSizingHandle)
        cord = canvas.getPatchLineForMouseEvent(e, &segment);
    const BoxPressRoute route = boxPressRoute(pending, part, cord != nullptr);
    if (route == BoxPressRoute::pendingCord) {
        pressWithPendingCord(e, box);
        return false;
    }
    s.kind = part;
    if (route == BoxPressRoute::cord)
        canvasMouse.pressCord(e, cord, segment);
    else if ((box = enterEditedBox(box, part)) != nullptr && !pressPart(e, box, part, index, editable))
        return false;   // the inlet's menu took the box away
    endPressAt(e);
    return false;
}

void BoxGestures::beginPress(const juce::MouseEvent &e, BoxComponent *box)
{
    auto &s = state();
    s.down = true;
    s.downBox = box;
    s.downComponent = box;
    s.sourceType = (int)e.source.getType();
    s.sourceIndex = e.source.getIndex();
    s.lockedAtDown = canvas.getLocked();
    s.downTime = e.eventTime;
    s.wasDragged = false;
    canvas.getHost().sendViewMessage("startdrag");
    s.downPosition = e.getPosition();
    s.contextualUpHandled = false;
}

/* Whether the object is operated: the first rule that applies decides. A press anywhere but on a sizing
   handle ends the window's in-place edit (a handle may size it); an edit in this canvas is ended by an
   editing press only, which goes on with what then shows the box. */
bool BoxGestures::pressInteracts(const juce::MouseEvent &e, BoxComponent *box, int kind, bool wantsInteraction)
{
    auto &host = canvas.getHost();
    BoxPressFacts facts;
    facts.locked = canvas.getLocked();
    facts.ignoreClick = box->ignoresClick();
    facts.kind = kind;
    facts.connecting = canvas.isConnecting();
    facts.command = e.mods.isCommandDown();
    facts.wantsInteraction = wantsInteraction;
    facts.currentUseBox = canvas.getCurrentUseBox() == box;
    facts.autolock = canvas.getAutoLockUnselected(box);
    facts.operateSelected = (int)host.getViewAttribute("operateselected") != 0;
    facts.selected = canvas.getSelectedBoxes().isSelected(box);
    facts.shift = e.mods.isShiftDown();
    facts.alt = e.mods.isAltDown();
    const bool interact = boxPressInteracts(facts);
    state().unlockedInteraction = interact && !canvas.getLocked();
    if (state().unlockedInteraction)
        host.setViewAttribute("unlockedinteraction", 1);
    if (kind != hitSizingHandle)
        canvas.endWindowEdit(interact);
    return interact;
}

void BoxGestures::pressWithPendingCord(const juce::MouseEvent &e, BoxComponent *box)
{
    auto &connector = canvas.getConnector();
    PendingCordFacts f;
    f.command = e.mods.isCommandDown();
    f.boxInUse = canvas.getCurrentUseBox() == box;
    f.segmented = connector.isSegmentedConnection();
    if (!f.command && !f.boxInUse) {
        // The free ends follow the press first; the port they then point at decides.
        connector.updatePendingLinesEndpoint(e.getPosition());
        f.nearPort = isPort(canvas.getMouseNearKind());
    }
    switch (boxPressOnPendingCord(f)) {
    case PendingCordPress::finish:
        connector.finishPendingLine(e);
        break;
    case PendingCordPress::addCorner:
        connector.insertPendingLineEndpoint(connector.getPendingLine(0), e.getPosition());
        break;
    case PendingCordPress::abandon:
    case PendingCordPress::removeCorner:   // never decided on a box
        connector.abandonPendingLine(false);
        break;
    }
    state().lastPosition = e.getPosition();
    connector.clearMousePositionHistory();
    connector.addMousePositionToHistory(e);
}

/* Pressing the box being edited (not to size it or draw a cord from it) enters its text; entering may
   replace the box, and the press goes on with whatever shows it now (null: nothing does). A press on another
   box ends the edit. */
BoxComponent *BoxGestures::enterEditedBox(BoxComponent *box, int part)
{
    BoxComponent *editing = canvas.getCurrentEditBox();
    if (editing == nullptr)
        return box;
    if (editing != box) {
        canvas.endEditBox();
        return box;
    }
    if (part == hitSizingHandle || part == JBOX_HIT_OUTLET)
        return box;
    juce::Component::SafePointer<juce::Component> weakBox;
    weakBox = box;
    BoxComponent *now = canvas.endEditBox();
    if (weakBox != nullptr)
        now = box;
    if (now != nullptr) {
        state().downBox = now;
        state().downComponent = now;
    }
    return now;
}

/* The part's own press: a port starts a cord (an inlet's contextual click opens its menu), a body selects;
   false when the box went away. */
bool BoxGestures::pressPart(const juce::MouseEvent &e, BoxComponent *box, int part, long index, bool editable)
{
    auto &s = state();
    auto &connector = canvas.getConnector();
    juce::Component::SafePointer<juce::Component> weakBox;
    weakBox = box;
    const bool wasSelected = canvas.getSelectedBoxes().isSelected(box);
    canvas.updateMouseNearParameters(part, box, (int)index);
    s.downMods = e.mods;
    connector.clearMousePositionHistory();
    connector.addMousePositionToHistory(e);
    s.duplicateTried = false;
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    bool boxMenu = false;
    switch (boxPartPress(part, e.mods.isPopupMenu(), p && p->p_classnamespace == csym_box)) {
    case BoxPartPress::connect:
        canvas.getSelectedBoxes().deselectAll();
        canvas.getSelectedCords().deselectAll();
        canvas.forgetGroupIndividualSelection();
        connector.setSegmentedConnection((g_plix_straight != 0) != e.mods.isShiftDown());
        connector.startConnecting(box->getBox(), index, part == JBOX_HIT_OUTLET);
        break;
    case BoxPartPress::inletMenu:
        BoxCircleMenu::showInletMenu(*box, canvas, index);
        if (weakBox == nullptr)
            return false;
        break;
    case BoxPartPress::boxMenu:
        boxMenu = true;
        canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseDownOverBox(c); });
        break;
    case BoxPartPress::tellListeners:
        canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseDownOverBox(c); });
        break;
    case BoxPartPress::nothing:
        break;
    }
    if (weakBox != nullptr && isBody(part))
        pressBody(e, box, wasSelected, editable);
    if (boxMenu && weakBox != nullptr)
        openBoxMenuAt(box, e.getScreenPosition());
    return true;
}

/* The box's menu at the pointer, once the press has been handled: the menu runs a modal loop, which inside
   the press's window-system event could not read the events that draw the menu and move through it. */
void BoxGestures::openBoxMenuAt(BoxComponent *box, juce::Point<int> screen)
{
    juce::Component::SafePointer<juce::Component> canvasRef, boxRef;
    canvasRef = &canvas;
    boxRef = box;
    juce::MessageManager::callAsync([canvasRef, boxRef, screen] {
        auto *c = dynamic_cast<PatcherComponent *>(canvasRef.getComponent());
        auto *bc = dynamic_cast<BoxComponent *>(boxRef.getComponent());
        if (c && bc && !c->getLocked())
            BoxCircleMenu::showAt(*bc, *c, screen);
    });
}

/* Shift (without Alt) adds the box, or its group, to the selection; else the box (or its group) becomes the
   selection unless it was selected already, and the release may begin editing its text. */
void BoxGestures::pressBody(const juce::MouseEvent &e, BoxComponent *box, bool wasSelected, bool editable)
{
    auto &s = state();
    auto &selection = canvas.getSelectedBoxes();
    if (e.mods.isShiftDown() && !e.mods.isAltDown()) {
        if (!wasSelected) {
            std::vector<PatcherCanvasBox *> group;
            std::vector<void *> list = selection.getObjects();
            if (canvas.handleBoxGroup(box, &group)) {
                for (PatcherCanvasBox *g : group)
                    list.push_back(g->getBoxObject());
            } else {
                list.push_back(box->getBoxObject());
            }
            selection.setSelectedObjects(list);
            s.selectionExtended = true;
        }
        return;
    }
    if ((!wasSelected || e.getNumberOfClicks() == 3) && !canvas.handleBoxGroup(box, nullptr)) {
        canvas.getSelectedCords().deselectAll();
        canvas.forgetGroupIndividualSelection();
        selection.selectOnly(box);
    }
    BoxEditArmFacts arm;
    arm.canEdit = box->canEdit();
    arm.wasSelected = wasSelected;
    arm.selectTextOnClick = g_plix_selecttextonclick_patching != 0;
    arm.editable = editable;
    arm.modifier = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isCommandDown();
    arm.grouped = jboxgroup_boxisgrouped(box->getBox()) != 0;
    arm.groupMemberSelected = canvas.getGroupIndividualSelection() != nullptr;
    arm.clicks = e.getNumberOfClicks();
    arm.autolockAttr = (int)canvas.getHost().getViewAttribute("autolockunselected") != 0;
    arm.wantsDoubleClick = box->boxWantsDoubleClick();
    s.editOnUp = boxPressArmsTextEdit(arm);
}

void BoxGestures::endPressAt(const juce::MouseEvent &e)
{
    state().lastPosition = e.getPosition();
    state().history.assign(1, e.getPosition());
}

/* ------------------------------------------------------------------------------------------------ drag */

bool BoxGestures::mouseDrag(const juce::MouseEvent &event, BoxComponent *box)
{
    auto &s = state();
    if (canvas.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!canvas.insideMouseDownForEvent(event))
        return canvas.getLocked() || canvas.isBoxAutoLocked(box);
    if (s.unlockedInteraction || s.lockedAtDown)
        return true;
    const juce::MouseEvent e = event.getEventRelativeTo(canvas.getWorldComponent());
    canvasMouse.autoScroll(e);
    if (e.getPosition() == s.lastPosition)
        return false;
    s.wasDragged = true;
    auto &connector = canvas.getConnector();
    connector.addMousePositionToHistory(e);
    if (connector.hasPendingLines()) {
        connector.updatePendingLinesEndpoint(e.getPosition());
    } else if (s.draggedCord != nullptr) {
        canvasMouse.dragCordSegment(e);   // a cord over the box took the press
        return false;
    } else if ((isBody(s.kind) || s.kind == hitSizingHandle) && !dragBody(e)) {
        return false;
    }
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    return false;
}

/* A drag step on a sizing handle sizes the selection; on a body it moves it (after the copies of an Alt-drag,
   or the extraction of a lone box under Shift). False when nothing moves. */
bool BoxGestures::dragBody(const juce::MouseEvent &e)
{
    auto &s = state();
    BoxMover &mover = canvas.getBoxMover();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas.worldToCanvas(s.downPosition.x, s.downPosition.y, x0, y0);
    canvas.worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
    if (s.kind == hitSizingHandle) {
        if (!mover.getGestureState().sizing)
            mover.beginSizeSelectedBoxes(true, (SizingMode)s.index);
        mover.sizeBoxes(x1 - x0, y1 - y0);
        return true;
    }
    if (s.downMods.isAltDown() && !s.duplicateTried)
        duplicateSelectionForDrag();
    else if (!s.downMods.isAltDown())
        extractLoneBoxForDrag();
    if (s.kind == 0)
        return false;
    if (!mover.getGestureState().moving)
        mover.beginMoveSelectedBoxes(true);
    mover.moveBoxes(x1 - x0, y1 - y0);
    mover.handleDragBoxOverLineHitTest();
    return true;
}

void BoxGestures::duplicateSelectionForDrag()
{
    // The copies land exactly over the originals and become the selection; the drag then moves them, and the
    // copying and the move are one undo step. The copies are made here, as the view's Duplicate makes them:
    // the view's command would be refused inside the transaction the press opened. A view without
    // duplication makes none; then the press moves nothing, for moving the originals is not what an Alt-drag
    // asks.
    auto &s = state();
    BoxMover &mover = canvas.getBoxMover();
    s.duplicateTried = true;
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    object *view = canvas.getHost().getViewForEditing();
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!p || !view || !ctl || !zgetfn(view, psym_dup)) {
        s.kind = 0;
        return;
    }
    if (!mover.getGestureState().transactionOpen &&
        jpatchercontroller_begintransaction_command(ctl, psym_dup) == PLIX_ERR_NONE)
        mover.adoptTransaction();
    const long before = (long)linklist_getsize(p->p_boxes);
    const long offset = jpatchercontroller_disableoffset(ctl, 1);
    canvas.forgetPreviousDuplicate();
    canvas.menu_dup();
    jpatchercontroller_disableoffset(ctl, offset);
    const bool done = (long)linklist_getsize(p->p_boxes) > before;
    mover.setDuplicatedByDrag(done);
    if (!done)
        s.kind = 0;
}

void BoxGestures::extractLoneBoxForDrag()
{
    // Shift at the press takes a lone box out of the cords through it before it moves; the rejoining and the
    // move are one undo step.
    auto &s = state();
    BoxMover &mover = canvas.getBoxMover();
    const BoxGestureState &gesture = mover.getGestureState();
    auto &selection = canvas.getSelectedBoxes();
    if (!s.downMods.isShiftDown() || gesture.transactionOpen || gesture.moving || selection.getNumSelected() != 1)
        return;
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    auto *lone = dynamic_cast<BoxComponent *>(selection.getSelectedItem(0));
    if (!ctl || !lone || !canBoxBeExtracted(p, lone->getBox()))
        return;
    if (jpatchercontroller_begintransaction(ctl, "extract box") != PLIX_ERR_NONE)
        return;
    mover.adoptTransaction();
    extractBox(p, lone->getBox());
}

/* ------------------------------------------------------------------------------------------------ release */

bool BoxGestures::mouseUp(const juce::MouseEvent &event, BoxComponent *)
{
    auto &s = state();
    assert(s.isValid());
    if (!canvas.insideMouseDownForEvent(event))
        return canvas.getLocked();
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    auto &connector = canvas.getConnector();
    bool result = false;
    switch (boxReleaseRoute(s.unlockedInteraction, s.lockedAtDown, connector.hasPendingLines())) {
    case BoxReleaseRoute::operated:
        s.unlockedInteraction = false;
        canvas.getHost().setViewAttribute("unlockedinteraction", 0);
        result = true;
        break;
    case BoxReleaseRoute::locked:
        result = true;
        break;
    case BoxReleaseRoute::pendingCord:
        // A click without a drag leaves the cord pending for a later click to finish.
        if (s.wasDragged && !connector.isSegmentedConnection() && !connector.isContinueConnecting())
            connector.finishPendingLine(event.getEventRelativeTo(canvas.getWorldComponent()));
        s.previousKind = s.kind;
        s.kind = 0;
        s.index = 0;
        break;
    case BoxReleaseRoute::edit:
        if (!releaseEditing(event))
            return result;
        break;
    }
    canvas.getHost().sendViewMessage("enddrag");
    if (!self)
        return result;
    s.end();
    return result;
}

/* The release of an editing press; false when the press ended here already (or the canvas went). A
   contextual click's press is reset once: the menu it opens may send its own release. */
bool BoxGestures::releaseEditing(const juce::MouseEvent &e)
{
    auto &s = state();
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    const bool body = isBody(s.kind);
    releaseBody(e, body);
    if (!self)
        return false;
    const bool contextualClick = body && e.mods.isPopupMenu() && !e.mods.isAltDown();
    if (contextualClick && s.contextualUpHandled) {
        s.contextualUpHandled = false;
        canvas.getHost().sendViewMessage("enddrag");
        s.end();
        return false;
    }
    endEditingRelease();
    if (contextualClick)
        s.contextualUpHandled = true;
    return true;
}

/* A box dragged onto a cord goes into it; a body released without a drag deselects, opens help or begins
   editing the box's text as the release rule says. */
void BoxGestures::releaseBody(const juce::MouseEvent &e, bool body)
{
    BoxMover &mover = canvas.getBoxMover();
    if (mover.getDragOverLineTarget() != nullptr) {
        mover.handleDragBoxOverLineMouseUp();
        return;
    }
    const BoxGestureState &g = mover.getGestureState();
    auto *b = dynamic_cast<BoxComponent *>(state().downBox.getComponent());
    if (!b || !body || g.moving || g.sizing || g.duplicated || canvas.getLocked())
        return;
    BoxReleaseFacts release;
    release.shift = e.mods.isShiftDown();
    release.alt = e.mods.isAltDown();
    release.contextual = e.mods.isPopupMenu();
    release.selectionExtended = state().selectionExtended;
    release.editArmed = state().editOnUp;
    release.debuggerHolds = g_post_seams.msg_debug_canstep() != 0;
    switch (boxReleaseAction(release)) {
    case BoxReleaseAction::deselect:
        canvas.getSelectedBoxes().deselect(b);
        break;
    case BoxReleaseAction::help:
        // The box's "help" answers for its help file (it says so while there is no help window).
        object_method_typed((object *)b->getBox(), csym_help, 0, nullptr, nullptr);
        break;
    case BoxReleaseAction::beginEdit:
        canvas.beginEditBox(b->getBox(), nullptr);
        break;
    case BoxReleaseAction::nothing:
        break;
    }
}

/* The press's state is reset and its gesture ends: the move or sizing, the segment drag, the transactions. */
void BoxGestures::endEditingRelease()
{
    auto &s = state();
    s.previousKind = s.kind;
    s.kind = 0;
    s.index = 0;
    s.selectionExtended = false;
    s.editOnUp = false;
    s.duplicateTried = false;
    const bool segmentDragged = s.draggedCord != nullptr && canvas.isGestureInProgress();
    s.draggedCord = nullptr;
    s.segmentIndex = 0;
    BoxMover &mover = canvas.getBoxMover();
    mover.endDrag();
    if (segmentDragged)
        canvas.doUpdateBounds();
    mover.closeTransaction();
    if (s.transactionOpen) {
        if (t_jpatchercontroller *c = controllerOf(canvas))
            jpatchercontroller_endtransaction(c);
        s.transactionOpen = false;
    }
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseUpOverBox(c); });
}

/* ------------------------------------------------------------------------------------------------ hover */

bool BoxGestures::mouseMove(const juce::MouseEvent &event, BoxComponent *box)
{
    if (state().down)
        return canvas.getLocked();
    const juce::MouseEvent e = event.getEventRelativeTo(canvas.getWorldComponent());
    auto &connector = canvas.getConnector();
    if (connector.hasPendingLines()) {
        connector.addMousePositionToHistory(e);
        connector.updatePendingLinesEndpoint(e.getPosition());
        return false;
    }
    if (canvas.getLocked())
        return true;
    int segment = 0;
    PatcherCanvasCord *cord = canvas.getPatchLineForMouseEvent(e, &segment);
    double x = 0, y = 0;
    canvas.worldToCanvas(e.getPosition().x, e.getPosition().y, x, y);
    long kind = 0, index = 0;
    jbox_hittest(box->getBox(), box->getView(), kernel_modifiers(e.mods), &kind, &index, x, y);
    if (cord != nullptr && !isPort((int)kind)) {
        canvas.updateMouseNearParameters(L::hoverLine, cord, segment);
    } else {
        canvas.updateMouseNearParameters((int)kind, kind ? box : nullptr, (int)index);
        if (kind != 0)
            updateMenuButton(box, (int)kind, e.mods, x, y);
    }
    return canvas.getAutoLockUnselected(box) && zgetfn((object *)box->getBox(), csym_mousemove) && isBody((int)kind);
}

/* Shows or removes the circle-menu button as the pointer moves over a box (canvas point x, y). */
void BoxGestures::updateMenuButton(BoxComponent *box, int kind, const juce::ModifierKeys &mods, double x, double y)
{
    CanvasOverlays *overlays = canvas.getHost().getCanvasOverlays();
    if (!overlays)
        return;
    t_jbox *b = box->getBox();
    object *o = jbox_get_object((object *)b);
    BoxMenuButtonFacts f;
    f.patching = !canvas.getLocked() && !canvas.getPresentation();
    f.hasObjectOrDragTarget = o != nullptr;
    if (!f.hasObjectOrDragTarget && zgetfn((object *)b, csym_dragtarget))
        f.hasObjectOrDragTarget = object_method((object *)b, csym_dragtarget) != nullptr;
    f.editingObjectBox = box->isEditing() && b->b_objectboxtext != 0;
    f.kind = kind;
    f.modifier = mods.isShiftDown() || mods.isAltDown() || mods.isCommandDown();
    double bx = 0, by = 0, bw = 0, bh = 0;
    box->getBoundsCanvasRelative(bx, by, bw, bh);
    f.overButton = boxPointIsOverMenuButton({bx, by, bw, bh}, BoxComponent::getMargin(), x, y);
    f.selectedCount = canvas.getSelectedBoxes().getNumSelected();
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
        self = &canvas;
        button->onPress = [self](PatcherCanvasBox &pressed) {
            // The menu runs a modal loop: shown from inside the press's window-system event, the loop could not
            // read the events that draw the menu and move through it (the menu stayed blank and the window
            // froze). It opens once the press has been handled.
            juce::Component::SafePointer<juce::Component> boxRef;
            boxRef = dynamic_cast<BoxComponent *>(&pressed);
            juce::MessageManager::callAsync([self, boxRef] {
                auto *c = dynamic_cast<PatcherComponent *>(self.getComponent());
                auto *bc = dynamic_cast<BoxComponent *>(boxRef.getComponent());
                t_jpatcher *p = c ? c->getHost().getPatcherForEditing() : nullptr;
                if (bc && p && p->p_classnamespace == csym_box)
                    c->showCircleMenuFor(bc);
            });
        };
    }
}

bool BoxGestures::mouseEnter(const juce::MouseEvent &, BoxComponent *box)
{
    if (canvas.getLocked() || canvas.isBoxAutoLocked(box))
        return true;
    if (state().down)
        return false;
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseEnterBox(c); });
    return false;
}

bool BoxGestures::mouseExit(const juce::MouseEvent &e, BoxComponent *box)
{
    if (state().down)
        return canvas.getLocked();
    if (e.source.canHover())
        canvas.updateMouseNearParameters(0, nullptr, 0);
    if (state().unlockedInteraction || canvas.isBoxAutoLocked(box) || canvas.getLocked())
        return true;
    box->setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}

bool BoxGestures::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box)
{
    if (e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return canvas.getLocked();
    if (canvas.getLocked() || e.mods.isCommandDown())
        return true;
    // A grouped box becomes the group's one member selected alone.
    if (jboxgroup_boxisgrouped(box->getBox())) {
        canvas.forgetGroupIndividualSelection();
        canvas.getSelectedCords().deselectAll();
        canvas.getSelectedBoxes().selectOnly(box);
        canvas.setGroupIndividualSelection(box);
        return false;
    }
    canvas.forgetGroupIndividualSelection();
    if ((int)canvas.getHost().getViewAttribute("autolockunselected") != 0 && box->boxWantsDoubleClick())
        return true;
    return canvas.getCurrentUseBox() == box;
}
