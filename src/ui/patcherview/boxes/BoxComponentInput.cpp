/*
** The input side of the box component: mouse, wheel, keys, focus, tooltips and the clue text. Every event
** goes to the canvas first; the canvas answers whether the object gets it too. The object may close its
** patcher from inside any of its methods, so every step after a call into the canvas or the object checks a
** weak reference to the component before touching it. Invariant: the keys in s_current_box_keys_down were
** passed to an object as "key" and have had no "keyup" yet. Main thread only.
*/
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "app/appobject/appobject.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/services/menus/jm.h"

#include <cassert>
#include <cstring>

// Turns JUCE component events into method calls on the box's object. A pointer event normally
// passes the canvas and then sendMouseMessage, which checks the pointer and picks the ordinary or
// the multitouch method, with coordinates relative to the box rectangle. In an unlocked patcher a
// press can go to a child component instead; interactionTarget then gets the drags and the release
// until endInteraction or handleFocusLost clears it. Keys reach the object through the canvas, and
// this static array, shared by the box components, holds them until keyStateChanged or focusLost
// sends the release.
juce::Array<juce::KeyPress> BoxComponent::s_current_box_keys_down;

namespace {

using canvas_private::receiverOf;

using canvas_private::as;

using MouseFn = long (*)(object *, object *, t_pt, long);
using PointerFn = long (*)(object *, object *, t_pointer_record *);

/* The multitouch form of a mouse selector, or null when it has none. */
symbol *multitouchSelector(symbol *s)
{
    // Only these six selectors have a multitouch form. For others, such as csym_mousedoubleclick
    // or psym_wantsunlockedinteraction, the null makes sendMouseMessage use the ordinary method
    // even when the class is multitouch.
    if (s == csym_mouseenter)
        return psym_mt_mouseenter;
    if (s == csym_mousemove)
        return psym_mt_mousemove;
    if (s == csym_mousedown)
        return psym_mt_mousedown;
    if (s == csym_mousedrag)
        return psym_mt_mousedrag;
    if (s == csym_mouseup)
        return psym_mt_mouseup;
    if (s == csym_mouseleave)
        return psym_mt_mouseleave;
    return nullptr;
}

/* Writes to the clue window (user text or system text); an application without one shows nothing. */
void writeClue(long usertext, const char *title, const char *text)
{
    // Null becomes an empty string, and longer text is cut to 1023 bytes plus the terminator, so
    // the seam gets two terminated strings.
    char t[1024], x[1024];
    std::snprintf(t, sizeof t, "%s", title ? title : "");
    std::snprintf(x, sizeof x, "%s", text ? text : "");
    g_appobject_seams.jclue_writetext(usertext, t, x);
}

} // namespace

/* ---- mouse messages to the object ---- */

juce::Point<double> BoxComponent::boxRelativeCanvasPoint(const juce::MouseEvent &e)
{
    double x = 0, y = 0;
    // The event may come from a child component, so it is first brought into this component's
    // coordinates. Floor is used because a cast alone rounds towards zero: -0.5 must become -1,
    // outside the box, and not 0. With a canvas point of (130, 75) and a box at (100, 50) the
    // result is (30, 25).
    const auto p = e.getEventRelativeTo(this).position;
    canvas.componentPositionToCanvas(this, (int)std::floor(p.x), (int)std::floor(p.y), x, y);
    const t_rect r = getBoxRect();
    return {x - r.x, y - r.y};
}

// An object without the method answers 0, the same as a refusal; mouseDown relies on this when it
// asks for unlocked interaction. The object may close the patcher in the call, so a caller must
// test its weak reference before using the component again.
long BoxComponent::callMouseMethod(symbol *selector, const juce::MouseEvent &e)
{
    object *o = canvas_private::mouseReceiverOf(box, selector);
    method m = zgetfn(o, selector);
    if (!m)
        return 0;
    const auto p = boxRelativeCanvasPoint(e);
    const t_pt pt = {p.x, p.y};
    return as<MouseFn>(m)(o, view, pt, kernel_modifiers(e.mods));
}

// The gate for messages that belong to one pointer. Drag and release are marked in the last
// argument of the check because they continue an earlier press. A pointer that may not send gives
// 0, so the caller can't tell it from an object that returned 0.
long BoxComponent::sendMouseMessage(const juce::MouseEvent &e, symbol *selector)
{
    assert(systhread_ismainthread());
    object *o = receiverOf(box);
    const bool multitouch = class_is_multitouch(object_class(o)) != 0;
    const auto pointer = BoxPointerSet::pointerOf(e.source);
    if (!box_pointer_may_send(pointers, pointer, multitouch, selector == csym_mousedrag || selector == csym_mouseup))
        return 0;
    // Recorded before the object's method runs. mouseDown and mouseUp later ask this set whether
    // the press reached sendMouseMessage: a press the canvas kept is not in it and gets no
    // mouseup.
    if (selector == csym_mousedown)
        pointers.record(pointer);
    if (multitouch) {
        // For a multitouch class these selectors go out as one pointer record and the method's
        // result is dropped, so the answer is 0. There is no falling back to the ordinary method
        // when the multitouch one is absent.
        if (symbol *mt = multitouchSelector(selector)) {
            const auto p = boxRelativeCanvasPoint(e);
            t_pointer_record record = make_pointer_record(e, p.x, p.y);
            if (method m = zgetfn(o, mt))
                as<PointerFn>(m)(o, view, &record);
            if (mt == psym_mt_mouseup)
                pointers.release(pointer);
            return 0;
        }
    }
    // The pointer is released before the call, because the object may delete this component in its
    // mouseup and the set is a member.
    if (selector == csym_mouseup)
        pointers.release(pointer);
    return callMouseMethod(selector, e);
}

/* ---- mouse ---- */

void BoxComponent::mouseEnter(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    // The clue is shown before the canvas is asked, so it appears even when the canvas keeps the
    // event from the object.
    showAnnotation();
    if (canvas.mouseEnter(e, this) && self)
        sendMouseMessage(e, csym_mouseenter);
}

void BoxComponent::mouseMove(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (canvas.mouseMove(e, this) && self)
        sendMouseMessage(e, csym_mousemove);
    if (!self || canvas.getLocked())
        return;
    // The hover outline belongs to an unlocked patcher: it shows near an edit hit or with Shift
    // held, but not while a child component has the interaction.
    const bool hover = interactionTarget == nullptr &&
                       (canvas.getMouseNearKind() == JBOX_HIT_EDIT || e.mods.isShiftDown());
    setHoverOutline(hover);
}

void BoxComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    // The clue is cleared whatever the canvas answers, matching mouseEnter; the outline comes last
    // because it needs the component to be alive still.
    clearAnnotation();
    if (canvas.mouseExit(e, this) && self)
        sendMouseMessage(e, csym_mouseleave);
    if (self)
        setHoverOutline(false);
}

void BoxComponent::mouseDown(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    pressed = true;
    pressType = e.source.getType();
    pressIndex = e.source.getIndex();
    // Taken in this component's coordinates, since the event may have been raised by a child. The
    // details of the press are stored before the canvas or the object can run.
    pressPosition = e.getEventRelativeTo(this).mouseDownPosition;
    pressMods = e.mods;
    pressTime = e.eventTime;

    double cx = 0, cy = 0;
    const auto local = e.getEventRelativeTo(this).position;
    canvas.componentPositionToCanvas(this, (int)std::floor(local.x), (int)std::floor(local.y), cx, cy);
    long kind = 0, index = 0;
    // The hit kind is found before the object is asked anything: it decides below whether the
    // object's wish counts, and it goes on to the canvas with the inlet or outlet index.
    jbox_hittest(box, view, kernel_modifiers(e.mods), &kind, &index, cx, cy);

    long wants = 0;
    if (!canvas.getLocked() && !canvas.isConnecting()) {
        // Asked only while unlocked and with no connection being drawn. A nonzero answer means the
        // object wants the press for itself although the patcher is being edited.
        wants = sendMouseMessage(e, psym_wantsunlockedinteraction);
        if (!self)
            return;
        if (wants != 0) {
            // Inlets and outlets win over the object: the wish is dropped and the canvas treats
            // the press as if the object had refused.
            if (kind == JBOX_HIT_INLET || kind == JBOX_HIT_OUTLET) {
                wants = 0;
            } else {
                // The object takes the press, so the selection is emptied, the contained component
                // may take the keyboard focus and the canvas notes this box as the one in use.
                // endInteraction and handleFocusLost clear that note again.
                canvas.getSelectedBoxes().deselectAll();
                canvas.getSelectedCords().deselectAll();
                if (contained != nullptr)
                    contained->setWantsKeyboardFocus(true);
                canvas.setCurrentUseBox(this);
            }
        }
    }
    // If the canvas keeps the press, no mousedown is sent and the pointer is not recorded, so
    // mouseUp sends no mouseup for it either.
    if (!canvas.mouseDown(e, this, (int)kind, index, true, wants != 0) || !self)
        return;
    // A box that already holds the focus gets no focus callback from this press, so the focus work
    // is run by hand.
    if (wants != 0 && hasKeyboardFocus(true))
        handleFocusGained();
    if (!self)
        return;
    if (canvas.getLocked()) {
        const bool help = canvas.getHelpInLockedPatchers() && e.mods.isAltDown();
        // A popup click in a locked patcher is first offered as a context menu, except for an Alt
        // click while help in locked patchers is on. A nonzero answer ends the press here; with 0,
        // or without the method, it continues as an ordinary mousedown.
        if (!help && e.mods.isPopupMenu()) {
            object *o = receiverOf(box);
            if (method m = zgetfn(o, csym_boxcontextmenu)) {
                const auto p = boxRelativeCanvasPoint(e);
                const t_pt pt = {p.x, p.y};
                if (as<MouseFn>(m)(o, view, pt, kernel_modifiers(e.mods)) != 0 || !self)
                    return;
            }
        }
    } else if (!hasTextField() || doesDisplayPatcherView()) {
        if (contained != nullptr && (containedClicks || containedChildClicks) &&
            !(e.mods.isShiftDown() && e.mods.isCommandDown())) {
            // Interception is switched on before the lookup, since getComponentAt can't find a
            // child that lets clicks through. If only the box itself is found it is switched off
            // again below; otherwise it stays on for the length of the interaction.
            contained->setInterceptsMouseClicks(containedClicks, containedChildClicks);
            juce::Component *deepest = getComponentAt(e.getEventRelativeTo(this).getPosition());
            if (deepest != nullptr && deepest != this) {
                interactionTarget = deepest;
                if (wants != 0)
                    deepest->toFront(false);
                // Saved before the child's cursor replaces it; mouseUp puts it back when the
                // interaction ends.
                savedCursor = getMouseCursor();
                // The child may delete itself or the whole box in its mouseDown, so both are
                // tested before its cursor is read.
                deepest->mouseDown(e.getEventRelativeTo(deepest));
                if (self && interactionTarget != nullptr)
                    setMouseCursor(interactionTarget->getMouseCursor());
                return;
            }
            contained->setInterceptsMouseClicks(false, false);
        }
    }
    savedCursor = getMouseCursor();
    sendMouseMessage(e, csym_mousedown);
    // Relative dragging starts only if the press was really recorded for this pointer. Unbounded
    // movement lets the deltas continue past the screen edge with the pointer hidden, and the
    // press position becomes the start of the first delta. The source is a light handle, so
    // changing the copy acts on the real pointer.
    if (self && box->b_mousedragdelta && pointers.contains(BoxPointerSet::pointerOf(e.source))) {
        juce::MouseInputSource source = e.source;
        source.enableUnboundedMouseMovement(true, false);
        unboundedDrag = true;
        lastDragPosition = e.position;
    }
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    // Movement within JUCE's click tolerance is not a drag yet.
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    if (interactionTarget != nullptr) {
        interactionTarget->mouseDrag(e.getEventRelativeTo(interactionTarget.getComponent()));
        if (self && interactionTarget != nullptr)
            setMouseCursor(interactionTarget->getMouseCursor());
        return;
    }
    if (!canvas.mouseDrag(e, this) || !self)
        return;
    if (!box->b_mousedragdelta) {
        sendMouseMessage(e, csym_mousedrag);
        return;
    }
    const auto previous = lastDragPosition;
    // Skipped events above leave lastDragPosition alone, so no movement is lost: after a press at
    // (10, 10) and a tolerated move to (11, 10), a drag to (15, 12) gives the delta (5, 2).
    lastDragPosition = e.position;
    if (previous == e.position)
        return;
    object *o = receiverOf(box);
    if (method m = zgetfn(o, csym_mousedragdelta)) {
        using DeltaFn = long (*)(object *, object *, t_pt, long);
        // The delta is the difference of component positions; it is not converted to canvas
        // coordinates as the points in the other messages are.
        const t_pt delta = {(double)(e.position.x - previous.x), (double)(e.position.y - previous.y)};
        as<DeltaFn>(m)(o, view, delta, kernel_modifiers(e.mods));
    }
}

void BoxComponent::endInteraction()
{
    // Ends what a press into a child component set up. Only an unlocked patcher makes the
    // contained component let clicks through again, so that the next press lands on the box; in a
    // locked one its interception is left as it is.
    interactionTarget = nullptr;
    canvas.getHost().setViewAttribute("unlockedinteraction", 0);
    canvas.setCurrentUseBox(nullptr);
    if (contained != nullptr && !canvas.getLocked())
        contained->setInterceptsMouseClicks(false, false);
}

void BoxComponent::mouseUp(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    pressed = false;
    if (releasingForRemoval) {
        // The pending cords may end on this box, which is about to be freed with its cords.
        releasingForRemoval = false;
        if (canvas.isConnecting())
            canvas.getConnector().abandonPendingLine(false);
    }
    if (interactionTarget != nullptr) {
        // The child that got the press gets the release first, in its own coordinates, while
        // interactionTarget still points to it.
        interactionTarget->mouseUp(e.getEventRelativeTo(interactionTarget.getComponent()));
        if (!self)
            return;
        object *o = receiverOf(box);
        method m = zgetfn(o, psym_unlockedinteraction_continuousfocus);
        const long continuous = m ? callMouseMethod(psym_unlockedinteraction_continuousfocus, e) : 0;
        if (!self)
            return;
        // A missing method counts as 0 and ends the interaction with the release. A nonzero answer
        // keeps interactionTarget set, so it lasts until a later release is answered with 0 or the
        // focus is lost; the canvas still hears of this release below.
        if (continuous == 0) {
            endInteraction();
            setMouseCursor(savedCursor);
            canvas.mouseUp(e, this);
            return;
        }
    }
    // Read before canvas.mouseUp, which may delete the component and its pointer set.
    const bool sentDown = pointers.contains(BoxPointerSet::pointerOf(e.source));
    canvas.mouseUp(e, this);
    if (!self || !sentDown)
        return;
    if (unboundedDrag) {
        // The flag and the pointer are restored before the mouseup goes out: the object may close
        // the patcher there, and the pointer would stay unbounded.
        unboundedDrag = false;
        juce::MouseInputSource source = e.source;
        source.enableUnboundedMouseMovement(false, false);
        // The object sees the release where the press was, and the pointer returns there too.
        source.setScreenPosition(localPointToGlobal(e.getEventRelativeTo(this).mouseDownPosition));
        sendMouseMessage(e.withNewPosition(e.mouseDownPosition), csym_mouseup);
        return;
    }
    sendMouseMessage(e, csym_mouseup);
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (!canvas.mouseDoubleClick(e, this) || !self)
        return;
    // An object box's object that answers "dblclick" hears it through its box, which forwards it.
    object *o = receiverOf(box);
    // An object with its own mousedoubleclick skips this branch and gets the message directly. The
    // branch returns even when the box has no method to forward with.
    if (box->b_objectboxtext && o != (object *)box && !zgetfn(o, csym_mousedoubleclick) &&
        zgetfn(o, csym_dblclick)) {
        if (method m = zgetfn((object *)box, csym_mousedoubleclick)) {
            const auto p = boxRelativeCanvasPoint(e);
            as<MouseFn>(m)((object *)box, view, t_pt{p.x, p.y}, kernel_modifiers(e.mods));
        }
        return;
    }
    sendMouseMessage(e, csym_mousedoubleclick);
}

// The wheel has three ways out: the object's mousewheel if the canvas lets it through, the direct
// method if an unlocked object asks for interaction, and otherwise JUCE's default, which hands the
// event to the parent component.
void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    object *o = receiverOf(box);
    if (canvas.mouseWheelMoveOverBox(e, wheel, this)) {
        if (!self)
            return;
        if (method m = zgetfn(o, csym_mousewheel)) {
            using WheelFn = long (*)(object *, object *, t_pt, long, double, double);
            const auto p = boxRelativeCanvasPoint(e);
            const t_pt pt = {p.x, p.y};
            as<WheelFn>(m)(o, view, pt, kernel_modifiers(e.mods), (double)wheel.deltaX,
                                         (double)wheel.deltaY);
            return;
        }
    } else if (self && !canvas.getLocked() && !canvas.isConnecting() &&
               sendMouseMessage(e, psym_wantsunlockedinteraction) != 0 && self) {
        if (method m = zgetfn(o, psym_mousewheeldirect)) {
            using DirectFn = long (*)(object *, object *, const juce::MouseEvent *, const juce::MouseWheelDetails *);
            // The object gets the addresses of the JUCE event and wheel details, which are valid
            // only during this call.
            as<DirectFn>(m)(o, view, &e, &wheel);
            return;
        }
    }
    if (self)
        juce::Component::mouseWheelMove(e, wheel);
}

// JUCE asks this before it picks a target for the mouse, so a point where the box reports no hit
// falls through to what lies behind it. No event comes with the question, hence the modifiers are
// read from the canvas's input source.
bool BoxComponent::hitTest(int x, int y)
{
    if (!juce::Component::hitTest(x, y))
        return false;
    double cx = 0, cy = 0;
    canvas.componentPositionToCanvas(this, x, y, cx, cy);
    const bool option = canvas.getInputSource().getModifiers().isAltDown();
    long kind = 0, index = 0;
    return jbox_hittest(box, view, option ? 8 : 0, &kind, &index, cx, cy) != JBOX_HIT_NONE;
}

bool BoxComponent::boxWantsDoubleClick()
{
    // For an object box the object decides, and either method name will do, matching the two
    // routes in mouseDoubleClick. Other boxes answer for themselves.
    if (box->b_objectboxtext) {
        object *o = jbox_get_object((object *)box);
        return o && (zgetfn(o, csym_dblclick) || zgetfn(o, csym_mousedoubleclick));
    }
    return zgetfn((object *)box, csym_mousedoubleclick) != nullptr;
}

/* ---- keys and focus ---- */

bool BoxComponent::keyPressed(const juce::KeyPress &key)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (!canvas.keyPressed(key, this) || !self)
        return false;
    // Auto-repeat calls this again while the key is held, and the test keeps a single entry so
    // that one keyup follows. The key is added before it is sent: if the object moves the focus in
    // its key method, focusLost already finds it.
    if (!s_current_box_keys_down.contains(key))
        s_current_box_keys_down.add(key);
    if (canvas.sendKeyMessageToObject(key, this, false))
        return true;
    // An Escape the object did not take gives the focus back to the canvas. It is still answered
    // with false, so JUCE goes on offering the key.
    if (self && key.getKeyCode() == juce::KeyPress::escapeKey)
        canvas.grabKeyboardFocus();
    return false;
}

bool BoxComponent::keyStateChanged(bool)
{
    // JUCE says only that some key changed, so the held keys are polled one by one, from the end
    // because entries are removed on the way.
    for (int i = s_current_box_keys_down.size(); --i >= 0;) {
        if (i >= s_current_box_keys_down.size())
            continue;  // a keyup removed keys behind us
        const juce::KeyPress k = s_current_box_keys_down[i];
        if (!k.isCurrentlyDown()) {
            // Removed before the keyup is sent. If that keyup moves the focus, focusLost runs
            // inside it and would otherwise send the same release twice.
            s_current_box_keys_down.removeFirstMatchingValue(k);
            canvas.sendKeyMessageToObject(k, this, true);
        }
    }
    return false;
}

// Once the focus is gone the real releases are reported elsewhere, so the held keys are released
// here even if they are still down.
void BoxComponent::focusLost(FocusChangeType)
{
    for (int i = s_current_box_keys_down.size(); --i >= 0;) {
        if (i >= s_current_box_keys_down.size())
            continue;
        // A copy, because the array entry it comes from is removed on the next line.
        const juce::KeyPress k = s_current_box_keys_down[i];
        s_current_box_keys_down.removeFirstMatchingValue(k);
        canvas.sendKeyMessageToObject(k, this, true);
    }
}

void BoxComponent::focusOfChildComponentChanged(FocusChangeType cause)
{
    // Focus in a child counts as focus of the box, so a move from one child to another runs
    // handleFocusGained again and not handleFocusLost.
    if (hasKeyboardFocus(true))
        handleFocusGained();
    else
        handleFocusLost();
    juce::ignoreUnused(cause);
}

void BoxComponent::handleFocusGained()
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    // When the canvas refuses the focus the box is only redrawn: the object hears nothing and
    // focusMessageSent is not set.
    if (!canvas.focusGained(juce::Component::focusChangedDirectly, this)) {
        if (self)
            repaint();
        return;
    }
    if (!self)
        return;
    object *o = (object *)box;
    if (zgetfn(o, csym_focusgained))
        object_method(o, csym_focusgained, view);
    if (!self)
        return;
    // Set even if the box has no focusgained method; it records that the gain got this far, and
    // handleFocusLost sends focuslost only when it is set.
    focusMessageSent = true;
    // A text that is not edited through the patcher's editing (no "editwhenunlocked") is typed into as soon
    // as its box has the focus, unless the field asks not to be activated.
    object *field = doesDisplayPatcherView() ? nullptr : jbox_get_textfield(box);
    if (field && !TextfieldComponent::fieldFlagOf(field, "noactivate") &&
        !TextfieldComponent::fieldFlagOf(field, "editwhenunlocked"))
        beginEdit();
}

void BoxComponent::handleFocusLost()
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    // Also ends an interaction that mouseUp kept alive because the object asked for continuous
    // focus.
    if (interactionTarget != nullptr) {
        if (!canvas.getLocked() && contained != nullptr)
            contained->setInterceptsMouseClicks(false, false);
        interactionTarget = nullptr;
        canvas.getHost().setViewAttribute("unlockedinteraction", 0);
        canvas.setCurrentUseBox(nullptr);
    }
    repaint();
    if (focusMessageSent) {
        // Cleared before the call, so a second loss of focus from inside the object's method sends
        // no second focuslost.
        focusMessageSent = false;
        object *o = (object *)box;
        if (zgetfn(o, csym_focuslost))
            object_method(o, csym_focuslost, view);
    }
    juce::ignoreUnused(self);
}

// Without a keyfilter method the key passes unchanged. Otherwise the object may rewrite key code,
// modifiers and character through the pointers, and its result says whether the key goes on.
bool BoxComponent::keyPressedFilter(juce::KeyPress &key)
{
    object *o = receiverOf(box);
    method m = zgetfn(o, csym_keyfilter);
    if (!m)
        return true;
    const juce::ModifierKeys mods = key.getModifiers();
    long keycode = key.getKeyCode();
    long modifiers = kernel_modifiers(mods);
    long character = (long)key.getTextCharacter();
    using FilterFn = long (*)(object *, object *, long *, long *, long *);
    const long result = as<FilterFn>(m)(o, view, &keycode, &modifiers, &character);
    int jmods = 0;
    if (modifiers & kmod_command)
        jmods |= juce::ModifierKeys::ctrlModifier;
    if (modifiers & kmod_shift)
        jmods |= juce::ModifierKeys::shiftModifier;
    if (modifiers & kmod_option)
        jmods |= juce::ModifierKeys::altModifier;
    // The key is rebuilt whatever the result. Only command, shift and option are carried back:
    // command plus shift gives ctrlModifier | shiftModifier, and any other modifier of the
    // original key is gone.
    key = juce::KeyPress((int)keycode, juce::ModifierKeys(jmods), (juce::juce_wchar)character);
    return result != 0;
}

/* ---- tooltips ---- */

juce::TooltipClient *BoxComponent::getTooltipSource()
{
    // With auto lock in effect only a hit on the box's content may show a tip; without it an
    // unlocked patcher shows none. No event is at hand here, so the mouse position comes from the
    // canvas.
    if (autoLockApplies()) {
        double x = 0, y = 0;
        const auto m = canvas.getInputSource().getMousePosition();
        canvas.screenToCanvas(m.x, m.y, x, y);
        long kind = 0, index = 0;
        if (jbox_hittest(box, view, 0, &kind, &index, x, y) != JBOX_HIT_CONTENT)
            return nullptr;
    } else if (!canvas.getLocked()) {
        return nullptr;
    }
    if (box->b_hidden || object_attr_getlong(box, csym_hint_disabled) != 0)
        return nullptr;
    if (box->b_hint && box->b_hint[0])
        return this;
    if (object_classname(box) == csym_hint)
        return nullptr;
    juce::TooltipClient *other = canvas.getTooltipClientForHintObjectUnderMouse();
    // The box's own hint was found null or empty above, so answering with the box itself would
    // make getTooltip read that hint.
    return other == this ? nullptr : other;
}

juce::String BoxComponent::getTooltip()
{
    juce::TooltipClient *source = getTooltipSource();
    if (source == nullptr)
        return {};
    if (source == this)
        return juce::String::fromUTF8(box->b_hint);
    return source->getTooltip();
}

int BoxComponent::getDelayBeforeTipAppears()
{
    juce::TooltipClient *source = getTooltipSource();
    if (source == nullptr)
        return 0;
    if (source != this)
        return source->getDelayBeforeTipAppears();
    // Stays 0 unless the object has the method and writes its delay through the pointer.
    int32_t delay = 0;
    object *o = receiverOf(box);
    if (zgetfn(o, csym_gethintdelay))
        object_method(o, csym_gethintdelay, &delay);
    return (int)delay;
}

void BoxComponent::updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                                       juce::Rectangle<int> &bounds)
{
    juce::TooltipClient *source = getTooltipSource();
    if (source == nullptr)
        return;
    if (source != this) {
        source->updateTooltipBounds(tip, pos, parentArea, bounds);
        return;
    }
    const auto screen = getScreenBounds();
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // Centred under the box with a gap of half the tip's height. For a box from x 100 to 200 with
    // its bottom at 80, a 60 by 20 tip goes to x = 150 - 30 = 120 and y = 80 + 10 = 90. It is then
    // shrunk and moved to fit the parent area.
    juce::Rectangle<int> r(screen.getCentreX() - w / 2, screen.getBottom() + h / 2, w, h);
    r.setSize(juce::jmin(r.getWidth(), parentArea.getWidth()), juce::jmin(r.getHeight(), parentArea.getHeight()));
    bounds = r.constrainedWithin(parentArea);
}

/* ---- the clue window ---- */

void BoxComponent::showAnnotation()
{
    // Set even when there is no annotation. While it is set, a change of the box's text calls this
    // method again to refresh the clue.
    annotationShown = true;
    if (box->b_annotation && box->b_annotation[0]) {
        symbol *name = object_attr_getsym(box, csym_annotation_name);
        long usertext = 1;
        const char *title = nullptr;
        // Declared outside the branch that fills it because title still points into it when
        // writeClue runs.
        char both[1024];
        // The title is the annotation name if there is one, then the class and the box's own name,
        // as in "slider (cutoff)", and the description only for a box without a name.
        if (name && name->s_name[0]) {
            title = name->s_name;
            usertext = 1;
        } else if (!box->b_varname || !box->b_varname->s_name[0]) {
            symbol *d = object_attr_getsym(box, csym_description);
            title = d ? d->s_name : "";
        } else {
            std::snprintf(both, sizeof both, "%s (%s)", object_classname(receiverOf(box))->s_name,
                          box->b_varname->s_name);
            title = both;
        }
        writeClue(usertext, title, box->b_annotation);
    }
    // Without an annotation the clue comes from the reference information of the box's class, which this
    // application does not carry: nothing is shown.
}

void BoxComponent::clearAnnotation()
{
    annotationShown = false;
    g_jm_commandseams.jclue_clear();
}
