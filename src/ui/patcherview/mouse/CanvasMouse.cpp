/*
** The canvas's empty area under the mouse. Each press and release gathers its facts, the rules of
** CanvasPressRules.h decide, and the small steps here act; a press that the rules give to a cord goes on as
** that cord's press. Invariant: getMouseState().sourceIndex is -1 exactly while no press is in progress.
** Main thread only.
*/
#include "ui/patcherview/mouse/CanvasMouse.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxInputListeners.h"
#include "ui/patcherview/mouse/CanvasMouseGeometry.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/mouse/CanvasPressRules.h"
#include "ui/services/commands/commands.h"

#include <cassert>
#include <string>

namespace {

using L = PatcherComponentListener;

using canvas_private::controllerOf;

// A null line and a line without a midpoint list both count 0, so callers can compare the count
// without testing first.
long cordMidpointCount(t_jpatchline *line)
{
    return line && line->l_midpoints ? (long)line->l_midpoints->count : 0;
}

using canvas_private::isPort;

} // namespace

CanvasMouse::CanvasMouse(PatcherComponent &c) : canvas(c) {}

// The press state is kept by the canvas, so the steps of a press pass everything to each other
// through this one object.
CanvasMouseState &CanvasMouse::state() const { return canvas.getMouseState(); }

// The positions kept in the state are in the world component's coordinates. Each handler converts
// its event first, so that new and stored positions can be subtracted.
juce::MouseEvent CanvasMouse::toWorld(const juce::MouseEvent &e) const
{
    return e.getEventRelativeTo(canvas.getWorldComponent());
}

/* ------------------------------------------------------------------------------------------------ press */

void CanvasMouse::mouseDown(const juce::MouseEvent &event)
{
    assert(systhread_ismainthread());
    auto &s = state();
    assert(s.isValid());
    // A second press while one is in progress is dropped, so it cannot overwrite the first one's
    // starting position and modifiers.
    if (s.down)
        return;
    const juce::MouseEvent e = toWorld(event);
    // The "startdrag" message below reaches code outside this class, which may delete the canvas.
    // The state is not touched again until this pointer has been checked.
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    beginPress(e);
    // The lock is noted at the press and the release goes by this value, so a press that began
    // locked also ends as a locked one when the lock changes in between.
    s.lockedAtDown = canvas.getLocked();
    if (!s.lockedAtDown) {
        canvas.getHost().sendViewMessage("startdrag");
        if (!self)
            return;
        // A false answer means the cords left the press unused, and it then goes on through the
        // rules below like any other.
        if (canvas.getConnector().hasPendingLines() && pressWithPendingCord(e))
            return;
    }
    CanvasPressFacts f;
    f.locked = s.lockedAtDown;
    f.shift = e.mods.isShiftDown();
    f.command = e.mods.isCommandDown();
    int segment = 0;
    // A locked canvas looks for no cord, so cordUnder stays false there and cord cannot be
    // dereferenced below without having been found.
    PatcherCanvasCord *cord = f.locked ? nullptr : canvas.getPatchLineForMouseEvent(e, &segment);
    f.cordUnder = cord != nullptr;
    // The owner is asked about the open rectangle only when no earlier rule decides.
    bool width = false, height = false, deviceWidth = false;
    f.openRectEdge = !f.locked && !f.cordUnder && canvas.canSizeOpenRect(e, width, height, deviceWidth);
    const CanvasPress action = canvasPressAction(f);
    // pressCord opens its own menu and handles both selections itself, so the menu and deselection
    // steps below must not run for it.
    if (action == CanvasPress::cord) {
        pressCord(e, cord, segment);
        return;
    }
    PressMenuFacts menu;
    menu.contextual = e.mods.isPopupMenu();
    menu.locked = f.locked;
    menu.shift = f.shift;
    menu.command = f.command;
    menu.openRectEdge = f.openRectEdge;
    // The menu is only queued here. The selection changes below are therefore made before it
    // appears, and its commands see the new selection.
    openMenu(pressMenu(menu));
    // Shift, Ctrl or the right button keeps the present selection: the first two are for adding to
    // it, and the menu of a right click needs it to act on.
    const bool extend = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isRightButtonDown();
    if (!f.locked && !extend)
        canvas.getSelectedBoxes().deselectAll();
    if (action == CanvasPress::openRect) {
        // sizeOpenRect reads these flags on each drag step to know which dimensions follow the
        // pointer, and whether the result is the device width instead of the window rectangle.
        s.sizingWidth = width;
        s.sizingHeight = height;
        s.sizingDeviceWidth = deviceWidth;
        beginOpenRectSizing(deviceWidth);
    } else if (action == CanvasPress::dragScroll) {
        startDragScroll();
    } else if (action == CanvasPress::select && !extend) {
        canvas.getSelectedCords().deselectAll();   // the rubber band comes with the drag
    }
}

// Puts every field that a press reads later back to its starting value before any rule runs. What
// pressCord or the sizing steps set afterwards must not be set before this call, or it would be
// lost.
void CanvasMouse::beginPress(const juce::MouseEvent &e)
{
    auto &s = state();
    auto &connector = canvas.getConnector();
    // Both the state and the connector keep this flag. The connector's copy is the one
    // hoverFollowsRelease asks for, so it has to be cleared for each press.
    s.connectionEnded = false;
    connector.setConnectionEndedDuringPress(false);
    s.down = true;
    s.downComponent = &canvas;
    s.sourceType = (int)e.source.getType();
    s.sourceIndex = e.source.getIndex();
    s.downTime = e.eventTime;
    // The modifiers at the press are kept because the release asks about them, for instance
    // whether it was a popup press, even if the keys have changed by then.
    s.downMods = e.mods;
    canvas.grabKeyboardFocus();
    s.popupToggle = false;
    s.cordAddedAtDown = false;
    // Both positions start equal, so a drag event without movement does nothing in mouseDrag.
    s.downPosition = s.lastPosition = e.getPosition();
    s.history.assign(1, e.getPosition());
    connector.clearMousePositionHistory();
    connector.addMousePositionToHistory(e);
    s.dragRect = {s.downPosition.x, s.downPosition.y, 0, 0};
    // Kind 0 stands for the empty area: mouseDrag starts a rubber band only with it. pressCord
    // replaces it when the press turns out to be on a cord.
    s.kind = 0;
    canvas.setCurrentUseBox(nullptr);
    canvas.setLearningFocusBox(nullptr, false);
}

/* True when the press ends with what it did to the cords being drawn. */
bool CanvasMouse::pressWithPendingCord(const juce::MouseEvent &e)
{
    auto &connector = canvas.getConnector();
    // Corners are added to and taken from the first pending line only, also when several are being
    // drawn.
    t_jpatchline *first = connector.getPendingLine(0);
    PendingCordFacts f;
    f.command = e.mods.isCommandDown();
    f.alt = e.mods.isAltDown();
    f.segmented = connector.isSegmentedConnection();
    f.nearPort = isPort(canvas.getMouseNearKind());
    f.nearBox = dynamic_cast<BoxComponent *>(canvas.getMouseNearComponent()) != nullptr;
    switch (canvasPressOnPendingCord(f)) {
    case PendingCordPress::removeCorner:
        // With four midpoints a cord drawn from an outlet passes 2 and one drawn from an inlet
        // passes 1, counting from the end the drawing started at or back from the moving one. With
        // fewer than two nothing is removed, but the press is still used up.
        if (const long n = cordMidpointCount(first); n > 1)
            object_method(first, csym_removesegment, (t_atom_long)(connector.isConnectingFromOutlet() ? n - 2 : 1));
        return true;
    case PendingCordPress::finish:
        connector.finishPendingLine(e);
        return true;
    case PendingCordPress::abandon:
        connector.abandonPendingLine(false);
        return true;
    case PendingCordPress::addCorner:
        break;
    }
    // Adding the corner may leave no pending line. The result is then false and mouseDown treats
    // the press as an ordinary one.
    connector.insertPendingLineEndpoint(first, e.getPosition());
    return connector.hasPendingLines();
}

void CanvasMouse::beginOpenRectSizing(bool deviceWidth)
{
    auto &s = state();
    auto &host = canvas.getHost();
    const juce::var r = host.getPatcherAttribute("openrect");
    // Only an array of at least four numbers is taken as x, y, width and height; with anything
    // else the stored rectangle is not changed.
    if (auto *a = r.getArray(); a != nullptr && a->size() >= 4)
        s.openRectAtDown = {(double)(*a)[0], (double)(*a)[1], (double)(*a)[2], (double)(*a)[3]};
    // Device width sizing starts from its own attribute, put in place of the window's width, so
    // that sizeOpenRect can use the same arithmetic for both.
    if (deviceWidth)
        s.openRectAtDown.setWidth((double)host.getPatcherAttribute("devicewidth"));
    if (auto *c = controllerOf(canvas)) {
        // The transaction brackets all attribute changes of the drag. transactionOpen is what
        // makes endTransactionOrPlaceBox close it at the release, so it is set only where one was
        // begun.
        jpatchercontroller_begintransaction(c, deviceWidth ? "Change Device Width" : "Change Initial Window Position");
        s.transactionOpen = true;
    }
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.sizeOpenRectBegin(c); });
}

void CanvasMouse::startDragScroll()
{
    state().dragScroll = true;
    // dragScroll works with differences from the previous total, so a new scroll has to begin at
    // zero.
    state().dragScrollOffset = {};
}

/* The interface menu of the press, its top left at the pointer, once the press has been handled: the menu runs
   a modal loop, which inside the press's window-system event could not read the events that draw the menu and
   move through it. The view shows it for its window, whose menus' commands the items are. */
void CanvasMouse::openMenu(PressMenu which)
{
    // The name stays null for answers without a menu in this function, and nothing is queued then.
    symbol *name = nullptr;
    if (which == PressMenu::cord) {
        name = csym_linecontextmenu;
    } else if (which == PressMenu::lockedCanvas) {
        name = csym_lockedpatchercontextmenu;
    } else if (which == PressMenu::canvas) {
        // Each namespace of boxes has a menu of its own.
        t_jpatcher *p = canvas.getHost().getPatcherForEditing();
        // A patcher without a namespace uses "box", which gives the name "patchercontextmenu_box".
        const std::string ns = p && p->p_classnamespace ? p->p_classnamespace->s_name : "box";
        name = gensym(("patchercontextmenu_" + ns).c_str());
    }
    if (!name)
        return;
    // The canvas may be deleted before the queued call runs. The safe pointer then gives null, the
    // cast gives null, and neither menu nor view is looked up.
    juce::Component::SafePointer<juce::Component> canvasRef;
    canvasRef = &canvas;
    // The pointer is read now and not in the queued call, so the menu opens where the press was
    // even if the mouse has moved on.
    const juce::Point<int> screen = juce::Desktop::getMousePosition();
    juce::MessageManager::callAsync([canvasRef, name, screen] {
        auto *c = dynamic_cast<PatcherComponent *>(canvasRef.getComponent());
        t_jmenu *menu = c ? jmenu_lookup(name) : nullptr;
        object *view = menu ? c->getHost().getViewForEditing() : nullptr;
        if (view)
            object_method(view, csym_popupmenu, menu, (void *)(t_ptr_int)screen.x, (void *)(t_ptr_int)screen.y);
    });
}

/* ------------------------------------------------------------------------------------------------ cords */

void CanvasMouse::pressCord(const juce::MouseEvent &e, PatcherCanvasCord *cord, int segment)
{
    auto &s = state();
    auto &selectedCords = canvas.getSelectedCords();
    // A kind other than 0 keeps mouseDrag from starting a rubber band, and lets releaseEditing
    // recognise a press on a cord.
    s.kind = L::hoverLine;
    s.downMods = e.mods;
    // releaseEditing finds the cord to deselect through this pointer, which beginPress had set to
    // the canvas.
    s.downComponent = cord;
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseDownOverLine(c); });
    auto *line = (t_jpatchline *)cord->getCordObject();
    PressMenuFacts menu;
    menu.on = PressTarget::cord;
    menu.contextual = e.mods.isPopupMenu();
    menu.shift = e.mods.isShiftDown();
    menu.command = e.mods.isCommandDown();
    menu.innerSegment = segment > 0;
    openMenu(pressMenu(menu));
    // Command on an inner segment removes it and leaves the selection alone. The controller counts
    // from one lower than the hit test: segment 2 is removed as index 1. Segment 0 falls through
    // to the ordinary selection steps.
    if (segment > 0 && e.mods.isCommandDown()) {
        if (auto *c = controllerOf(canvas)) {
            atom a;
            atom_setobj(&a, line);
            jpatchercontroller_removesegment(c, &a, segment - 1);
        }
        return;
    }
    const bool popup = e.mods.isPopupMenu();
    if (e.mods.isShiftDown()) {
        if (!selectedCords.isSelected(cord)) {
            selectedCords.addToSelection(cord);
            // Tells the release that this very press added the cord. Without it a Shift-click
            // would select the cord and deselect it again at once.
            s.cordAddedAtDown = true;
        }
        // beginPress cleared the toggle, so it becomes true here, and mouseUp hands it to the
        // release rules.
        if (popup && selectedCords.getNumSelected() > 0)
            s.popupToggle = !s.popupToggle;
        return;
    }
    // A press on a cord that is already selected keeps the whole selection. Any other cord
    // replaces it, boxes included.
    if (!selectedCords.isSelected(cord)) {
        selectedCords.deselectAll();
        canvas.getSelectedBoxes().deselectAll();
        selectedCords.addToSelection(cord);
    }
    // A popup press never starts a segment drag. Otherwise only segments between two midpoints can
    // be dragged: with three midpoints these are 1 and 2, while 0 and 3 run to the ends of the
    // cord.
    if (popup) {
        s.popupToggle = !s.popupToggle;
    } else if (segment > 0 && line && segment < cordMidpointCount(line)) {
        s.draggedCord = cord;
        s.segmentIndex = segment;
        if (auto *c = controllerOf(canvas))
            if (!s.transactionOpen) {
                // transactionOpen is tested first so that transactions are not nested: the release
                // ends exactly one.
                jpatchercontroller_begintransaction(c, "movesegment");
                s.transactionOpen = true;
            }
        // dragCordSegment passes this on with the first step of the move and then clears it, so
        // the controller can tell the start of a move from its continuation.
        s.firstSegmentMove = true;
    }
}

void CanvasMouse::dragCordSegment(const juce::MouseEvent &e)
{
    auto &s = state();
    // A press on a segment without movement never gets here. releaseEditing uses this flag to tell
    // a real drag from a click.
    canvas.setGestureInProgress(true);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both points are converted before they are subtracted, so the step is in canvas units
    // whatever the scale of the view. It runs from the previous event, not from the press, since
    // the controller is given relative moves.
    canvas.worldToCanvas(s.lastPosition.x, s.lastPosition.y, x0, y0);
    canvas.worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
    // The cord's component can disappear during the drag. The pointer is then null and no move is
    // sent, while the position still advances.
    if (auto *cord = dynamic_cast<PatcherCanvasCord *>(s.draggedCord.getComponent()))
        if (auto *c = controllerOf(canvas))
            jpatchercontroller_movesegment(c, (t_jpatchline *)cord->getCordObject(), s.firstSegmentMove ? 1 : 0,
                                           s.segmentIndex, x1 - x0, y1 - y0);
    s.firstSegmentMove = false;
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
}

/* ------------------------------------------------------------------------------------------------ drag */

void CanvasMouse::mouseDrag(const juce::MouseEvent &event)
{
    auto &s = state();
    if (!canvas.insideMouseDownForEvent(event) || canvas.isCurrentlyBlockedByAnotherModalComponent())
        return;
    const juce::MouseEvent e = toWorld(event);
    // Scrolling is handled before the lock is tested, because it does not edit and so need not
    // stop on a locked canvas.
    if (s.dragScroll) {
        dragScroll(e);
        return;
    }
    // This asks for the present lock, not the one noted at the press, so locking the patcher in
    // the middle of a drag stops the editing.
    if (canvas.getLocked() || (int)canvas.getHost().getViewAttribute("ismappingenabled") != 0)
        return;
    auto &connector = canvas.getConnector();
    // Stays set for the whole step, autoscroll included, and is cleared on the last line. An early
    // return added between the two would leave it set.
    s.inCanvasDrag = true;
    autoScroll(e);
    // The position is compared in world coordinates. When autoscroll moves the view under a
    // resting pointer, the repeated event has a new world position, and the cord or rubber band
    // keeps growing.
    if (e.getPosition() != s.lastPosition) {
        // The first thing in progress takes the movement: cords being drawn, then a segment, then
        // a cord pulled from a handle, then the open rectangle. The rubber band comes last and
        // needs kind 0, so a press on a cord's end segment drags nothing.
        if (connector.hasPendingLines())
            connector.updatePendingLinesEndpoint(e.getPosition());
        else if (s.draggedCord != nullptr)
            dragCordSegment(e);
        else if (canvas.getActivePatchlineHandleComponent() != nullptr)
            connector.handleDragConnection(e);
        else if (s.isSizingOpenRect())
            sizeOpenRect(e);
        else if (s.kind == 0)
            dragRubberBand(e);
    }
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    connector.addMousePositionToHistory(e);
    s.inCanvasDrag = false;
}

void CanvasMouse::dragScroll(const juce::MouseEvent &e)
{
    auto &s = state();
    // The total runs from the press and only its change is applied: totals of 10 and then 15 move
    // the view by 10 and then by 5. It is subtracted because the view position falls as the
    // pointer moves right or down.
    const juce::Point<int> total = e.getPosition() - s.downPosition;
    const juce::Point<int> d = total - s.dragScrollOffset;
    s.dragScrollOffset = total;
    if (auto *viewport = canvas.getViewport()) {
        const juce::Point<int> to = viewport->getViewPosition() - d;
        viewport->setViewPosition(to.x, to.y);
    }
}

void CanvasMouse::autoScroll(const juce::MouseEvent &e)
{
    auto *viewport = canvas.getViewport();
    if (viewport == nullptr)
        return;
    const juce::Point<int> p = e.getEventRelativeTo(viewport).getPosition();
    const int vw = viewport->getMaximumVisibleWidth(), vh = viewport->getMaximumVisibleHeight();
    // The comparisons are strict, so a pointer exactly on the border already scrolls. In a window
    // that touches the screen's edge it could not get any further out.
    if (p.x > 0 && p.x < vw && p.y > 0 && p.y < vh)
        return;
    // Keeps drag events coming every 50 ms while the pointer rests outside; otherwise scrolling
    // would stop as soon as the mouse does.
    juce::Component::beginDragAutoRepeat(50);
    const juce::Point<int> step(autoScrollStep(p.x, vw), autoScrollStep(p.y, vh));
    juce::Component *viewed = viewport->getViewedComponent();
    // The furthest scroll position is what the content has beyond the view: 800 wide in a view of
    // 600 gives 200. Content smaller than the view gives 0 and not a negative limit, which jlimit
    // does not accept.
    const int maxX = viewed ? juce::jmax(0, viewed->getWidth() - vw) : 0;
    const int maxY = viewed ? juce::jmax(0, viewed->getHeight() - vh) : 0;
    const juce::Point<int> pos = viewport->getViewPosition() + step;
    viewport->setViewPosition(juce::jlimit(0, maxX, pos.x), juce::jlimit(0, maxY, pos.y));
}

void CanvasMouse::sizeOpenRect(const juce::MouseEvent &e)
{
    auto &s = state();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The change is measured from the press and added to the rectangle of that moment, so steps do
    // not add up rounding or clamping. From a width of 300, 40 units to the left give 260 and 400
    // give the minimum of 5, and moving back restores the width.
    canvas.worldToCanvas(s.downPosition.x, s.downPosition.y, x0, y0);
    canvas.worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
    const auto &r = s.openRectAtDown;
    const double w = s.sizingWidth ? juce::jmax(5.0, r.getWidth() + (x1 - x0)) : r.getWidth();
    const double h = s.sizingHeight ? juce::jmax(5.0, r.getHeight() + (y1 - y0)) : r.getHeight();
    if (auto *c = controllerOf(canvas)) {
        // Device width is an attribute of its own, and the window rectangle is not written in this
        // case. Otherwise all four numbers are sent, with x and y unchanged, since the attribute
        // is set as a whole.
        if (s.sizingDeviceWidth) {
            atom a;
            atom_setfloat(&a, w);
            jpatchercontroller_setpatcherattr(c, psym_devicewidth, 1, &a);
        } else {
            atom a[4];
            atom_setfloat(a, r.getX());
            atom_setfloat(a + 1, r.getY());
            atom_setfloat(a + 2, w);
            atom_setfloat(a + 3, h);
            jpatchercontroller_setpatcherattr(c, csym_openrect, 4, a);
        }
    }
    canvas.getListeners().call([](L &l, PatcherComponent *c) { l.sizedOpenRect(c); });
}

void CanvasMouse::dragRubberBand(const juce::MouseEvent &e)
{
    auto &s = state();
    if (!s.rubberBand) {
        // What each box and cord was at the start: a toggling band flips it from there.
        s.rubberBand = true;
        canvas.noteSelectionAtDragStart();
    } else {
        // The old band is repainted before dragRect changes and the new one after it. With only
        // the second call, a shrinking band would leave its former outline behind.
        repaintDragRect();
    }
    s.dragRect = rubberBandRect(s.downPosition, e.getPosition());
    repaintDragRect();
    // The selection is worked out again from the whole band at each step, with Alt and Shift as
    // they are now, so pressing or releasing a key during the drag takes effect with the next
    // movement.
    canvas.selectWithin(true, e.mods.isAltDown(), &s.dragRect, e.mods.isShiftDown());
}

void CanvasMouse::repaintDragRect()
{
    const auto &r = state().dragRect;
    auto *content = canvas.getContentComponent();
    if (r.isEmpty() || content == nullptr)
        return;
    // dragRect is in world coordinates but the content component does the painting, so the corner
    // is converted. The extra unit on each side covers a line drawn on the band's edge.
    const auto topLeft = content->getLocalPoint(canvas.getWorldComponent(), r.getPosition());
    content->repaint(juce::Rectangle<int>(topLeft.x, topLeft.y, r.getWidth(), r.getHeight()).expanded(1));
}

/* ------------------------------------------------------------------------------------------------ release */

void CanvasMouse::mouseUp(const juce::MouseEvent &event)
{
    auto &s = state();
    assert(s.isValid());
    if (!canvas.insideMouseDownForEvent(event))
        return;
    const juce::MouseEvent e = toWorld(event);
    auto &connector = canvas.getConnector();
    CanvasReleaseFacts f;
    f.lockedAtDown = s.lockedAtDown;
    // Whether it was a popup press comes from the modifiers at the press, while Command is read at
    // the release, so letting go of Command before the button changes the answer.
    f.popup = s.downMods.isPopupMenu();
    f.popupToggle = s.popupToggle;
    f.pending = connector.hasPendingLines();
    f.straight = !connector.isSegmentedConnection() && !connector.isContinueConnecting();
    f.command = e.mods.isCommandDown();
    const CanvasRelease action = canvasReleaseAction(f);
    if (action == CanvasRelease::closePopup) {
        s.popupToggle = false;
        s.end();
        return;
    }
    if (action == CanvasRelease::locked) {
        releaseLocked(e);
        return;
    }
    // The flag is cleared before any of the editing routes and handed on as a local value, so the
    // later repaint of the band's area happens with no band active.
    const bool hadRubberBand = s.rubberBand;
    s.rubberBand = false;
    if (action == CanvasRelease::edit) {
        releaseEditing(e, hadRubberBand);
        return;
    }
    if (action == CanvasRelease::keepCord)
        return;   // each further click adds a corner
    if (action == CanvasRelease::abandonCord)
        connector.abandonPendingLine(false);
    else
        connector.finishPendingLine(e);
    s.end();
    canvas.getHost().sendViewMessage("enddrag");
}

void CanvasMouse::releaseLocked(const juce::MouseEvent &e)
{
    auto &s = state();
    if (s.downMods.isPopupMenu())
        s.popupToggle = true;
    s.end();
    // A Command-click on a locked canvas sends the view the edit command, unless the press
    // scrolled. zgetfn makes sure that the view has the method before it is called.
    if (e.mods.isCommandDown() && !s.dragScroll)
        if (object *view = canvas.getHost().getViewForEditing())
            if (zgetfn(view, csym_updatecommand))
                object_method(view, csym_updatecommand, csym_edit);
    // Cleared last because the test above still needs to know whether the press scrolled.
    s.dragScroll = false;
}

void CanvasMouse::releaseEditing(const juce::MouseEvent &e, bool hadRubberBand)
{
    auto &s = state();
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    // False means the canvas went while the box was placed. The state went out of reach with it,
    // so nothing more may be done here.
    if (!endTransactionOrPlaceBox(e, hadRubberBand))
        return;
    // A Shift-press on a selected cord takes it out of the selection, now that no drag came of it.
    if (s.kind == L::hoverLine && s.downMods.isShiftDown() && !s.cordAddedAtDown && s.draggedCord == nullptr)
        if (auto *cord = dynamic_cast<PatcherCanvasCord *>(s.downComponent.getComponent()))
            canvas.getSelectedCords().deselect(cord);
    // Has to come before endReleaseState, which clears the kind and the scroll flag this decision
    // reads. It may also change popupToggle.
    const bool updateHover = hoverFollowsRelease(e);
    if (hadRubberBand && e.mods.isCommandDown())
        canvas.handle_scale_menu((int)BoxScalingComponent::Mode::objects);
    if (s.isSizingOpenRect()) {
        // The flags are cleared before the listeners are called, so a listener that asks finds the
        // sizing already over.
        s.sizingWidth = s.sizingHeight = s.sizingDeviceWidth = false;
        canvas.getListeners().call([](L &l, PatcherComponent *c) { l.sizeOpenRectEnd(c); });
    }
    // Both values are reset by endReleaseState on the next line, so the answer is saved first.
    const bool segmentDragged = s.draggedCord != nullptr && canvas.isGestureInProgress();
    endReleaseState();
    // Erases the band: dragRect still holds its last area here and is emptied only at the end.
    repaintDragRect();
    canvas.getHost().sendViewMessage("enddrag");
    // The "enddrag" message can delete the canvas just as "startdrag" can, and everything below
    // uses it.
    if (!self)
        return;
    if (segmentDragged)
        canvas.doUpdateBounds();
    if (updateHover) {
        // The cord is looked for again at the release point, because a drag may have ended far
        // from what was pressed or have moved the cord itself.
        int segment = 0;
        if (PatcherCanvasCord *cord = canvas.getPatchLineForMouseEvent(e, &segment)) {
            canvas.updateMouseNearParameters(L::hoverLine, cord, segment);
            canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseUpOverLine(c); });
        } else {
            canvas.updateMouseNearParameters(0, nullptr, 0);
        }
    }
    s.dragRect = {};
    s.end();
}

/* Ends the press's own transaction, or places a box on a plain double click; false when the canvas went. */
bool CanvasMouse::endTransactionOrPlaceBox(const juce::MouseEvent &e, bool hadRubberBand)
{
    auto &s = state();
    CanvasDoubleClickFacts f;
    // Taken before the transaction is closed below. Read afterwards it would be false, and the
    // rule could not tell that this press was sizing or moving something.
    f.transactionOpen = s.transactionOpen;
    f.rubberBand = hadRubberBand;
    f.modifier = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    // previousKind is what the press before this one hit. A double click whose first click landed
    // on a cord therefore does not count as one on the empty area.
    f.pressedSomething = s.kind != 0 || s.previousKind != 0;
    f.clicks = e.getNumberOfClicks();
    // Measured from the press to the release of this click, so a second click that is held down
    // longer than the double-click time does not count as quick.
    f.quick = (e.eventTime - s.downTime).inMilliseconds() < juce::MouseEvent::getDoubleClickTimeout();
    if (s.transactionOpen) {
        if (auto *c = controllerOf(canvas))
            jpatchercontroller_endtransaction(c);
        s.transactionOpen = false;
    }
    if (!canvasReleasePlacesBox(f))
        return true;
    // Creating the box and opening its editor runs much code outside this class, so the canvas is
    // checked again before the caller goes on.
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    placeBox(e);
    return self != nullptr;
}

// Besides answering whether the hover state should be brought up to date, this opens or closes the
// popup toggle, so it must be called just once for each release.
bool CanvasMouse::hoverFollowsRelease(const juce::MouseEvent &e)
{
    auto &s = state();
    CanvasReleaseHoverFacts f;
    f.pressedSomething = s.kind != 0;
    f.command = e.mods.isCommandDown();
    f.dragScroll = s.dragScroll;
    f.connectionEnded = canvas.getConnector().getConnectionEndedDuringPress();
    f.popup = s.downMods.isPopupMenu();
    f.popupToggle = s.popupToggle;
    switch (canvasReleaseHover(f)) {
    case CanvasReleaseHover::update:
        return true;
    case CanvasReleaseHover::keep:
        return false;
    case CanvasReleaseHover::closePopup:
        s.popupToggle = false;
        return true;
    case CanvasReleaseHover::openPopup:
        s.popupToggle = true;
        return false;
    }
    return true;
}

void CanvasMouse::endReleaseState()
{
    auto &s = state();
    // Saved before the kind is cleared, for the double-click test of the next release.
    s.previousKind = s.kind;
    s.kind = 0;
    s.index = 0;
    s.segmentIndex = 0;
    canvas.setGestureInProgress(false);
    s.cordAddedAtDown = false;
    s.dragScroll = false;
    s.draggedCord = nullptr;
}

/* A double click on the empty area places a new object box there and opens it for typing (its name is
   completed as it is typed). */
void CanvasMouse::placeBox(const juce::MouseEvent &e)
{
    double x = 0, y = 0;
    canvas.worldToCanvas(e.getPosition().x, e.getPosition().y, x, y);
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    auto *c = controllerOf(canvas);
    if (!p || !c)
        return;
    // Snapping comes before the rectangle is built, so the box is created on the grid and need not
    // be moved there afterwards.
    if ((int)canvas.getHost().getViewAttribute("gridsnap") != 0)
        jpatcher_snappointtogrid(p, &x, &y);
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    // The box starts 100 wide and 22 high with its top left corner at the click.
    atom_setfloat(r + 2, 100.0);
    atom_setfloat(r + 3, 22.0);
    dictionary_appendsym(d, csym_plixclass, csym_newobj);
    dictionary_appendatoms(d, csym_patching_rect, 4, r);
    // The new box is selected as it is made. If creation fails the result is null and no editor is
    // opened.
    if (t_jbox *made = jpatchercontroller_createobject(c, d, NEWOBJ_SELECT))
        canvas.beginEditBox(made, nullptr);
}

/* ------------------------------------------------------------------------------------------------ hover */

void CanvasMouse::mouseMove(const juce::MouseEvent &event)
{
    auto &s = state();
    // During a press the drag handler keeps the position, and a source that cannot hover, such as
    // touch, has no hover state to update.
    if (s.down || !event.source.canHover())
        return;
    const juce::MouseEvent e = toWorld(event);
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    // The history is trimmed in blocks and not at every move: when it reaches 65 entries the
    // oldest 33 go and the latest 32 stay.
    if (s.history.size() > 64)
        s.history.erase(s.history.begin(), s.history.end() - 32);
    auto &connector = canvas.getConnector();
    // Cords being drawn follow the pointer with no button held. The return leaves the cord hover
    // and the resize cursors alone while that goes on.
    if (connector.hasPendingLines()) {
        connector.addMousePositionToHistory(e);
        connector.updatePendingLinesEndpoint(e.getPosition());
        return;
    }
    int segment = 0;
    const bool locked = canvas.getLocked();
    if (PatcherCanvasCord *cord = canvas.getPatchLineForMouseEvent(e, &segment)) {
        // A locked canvas records the cord under a kind of its own and does not tell the
        // listeners, so hovering there offers no editing.
        canvas.updateMouseNearParameters(locked ? L::hoverLineLocked : L::hoverLine, cord, segment);
        if (!locked)
            canvas.getListeners().call([](L &l, PatcherComponent *c) { l.mouseMoveOverLine(c); });
        return;
    }
    canvas.updateMouseNearParameters(0, nullptr, 0);
    if (auto *content = canvas.getContentComponent(); !locked && content != nullptr) {
        bool w = false, h = false, dw = false;
        // The return value is not needed, since the flags say which edge is near. They start
        // false, so away from the edges the normal cursor comes back.
        canvas.canSizeOpenRect(e, w, h, dw);
        content->setMouseCursor(w && h ? juce::MouseCursor::BottomRightCornerResizeCursor
                                : w    ? juce::MouseCursor::RightEdgeResizeCursor
                                : h    ? juce::MouseCursor::BottomEdgeResizeCursor
                                       : juce::MouseCursor::NormalCursor);
    }
}

void CanvasMouse::mouseEnter(const juce::MouseEvent &e) { enterOrExitFromOuterBox(e, true); }

void CanvasMouse::mouseExit(const juce::MouseEvent &e)
{
    // The hover state is left alone during a press, since a drag may well leave the canvas and
    // come back.
    if (state().down || !e.source.canHover())
        return;
    // Moving from the canvas onto one of its boxes leaves the canvas too; the box then sets the hover state.
    if (canvas.getLocalBounds().contains(e.getEventRelativeTo(&canvas).getPosition()))
        return;
    enterOrExitFromOuterBox(e, false);
    canvas.updateMouseNearParameters(0, nullptr, 0);
}

/* A canvas shown inside a box of another canvas tells that box's listeners the mouse came in or left. */
void CanvasMouse::enterOrExitFromOuterBox(const juce::MouseEvent &e, bool enter)
{
    if (state().down || !e.source.canHover())
        return;
    // A canvas that is not inside a box, such as one filling its own window, has nobody to tell.
    auto *box = canvas.findParentComponentOfClass<BoxComponent>();
    if (box == nullptr)
        return;
    PatcherComponent *outer = box->findParentComponentOfClass<PatcherComponent>();
    if (outer == nullptr)
        return;
    box_tell_listeners(outer->getHost().getPatcherForEditing(), box->getBox(), outer->getHost().getViewForEditing(),
                       enter ? psym_boxmouseenter : psym_boxmouseleave);
    // The annotation is shown only when the outer canvas is locked but cleared whatever its lock
    // is, so one shown before unlocking does not stay behind.
    if (enter && outer->getLocked())
        box->showAnnotation();
    else if (!enter)
        box->clearAnnotation();
}
