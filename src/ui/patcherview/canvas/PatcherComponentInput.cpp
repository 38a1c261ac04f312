/*
** The canvas's input entry points and the state they share: the mouse events of the empty area and of the
** boxes go to the canvas mouse and the box gestures (ui/patcherview/mouse), keys to the canvas keys
** (ui/patcherview/keys); here are the questions they ask of the canvas, the hover state with its listeners,
** the box-in-use and learning-focus markers, the hint tooltips and the keys and focus of a box. Positions are
** world coordinates (those of the layers) unless a name says canvas. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/keys/CanvasKeys.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxCircleMenu.h"
#include "ui/patcherview/mouse/BoxGestures.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/mouse/CanvasMouse.h"
#include "ui/patcherview/mouse/CanvasMouseGeometry.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"

#include <algorithm>
#include <cassert>

namespace {

using L = PatcherComponentListener;

using canvas_private::as;

// The type is compared as well as the index because a finger and the mouse can both carry index 0.
bool sameSource(const CanvasMouseState &s, const juce::MouseEvent &e)
{
    return (int)e.source.getType() == s.sourceType && e.source.getIndex() == s.sourceIndex;
}

} // namespace

/* ---- questions ---- */

bool PatcherComponent::insideMouseDownForEvent(const juce::MouseEvent &e) const
{
    // The stored source counts only while a press is running; with down unset the answer is false
    // for any event, even one from the source that pressed last.
    return mouseState.down && sameSource(mouseState, e);
}

bool PatcherComponent::isConnecting() const
{
    // A connector may stand by with nothing pending, so its existence alone does not count as
    // connecting.
    return connector != nullptr && connector->hasPendingLines();
}

bool PatcherComponent::getHelpInLockedPatchers() const
{
    return g_plix_helpinlocked != 0;
}

// Finds the cord under the event in two stages: the cord that owns the active handle answers at
// once, and failing that the cords are tried by geometry. Returns null when neither finds one;
// segment may be null when the caller has no use for it.
PatcherCanvasCord *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment)
{
    // Set before any return, so a caller reads 0 when nothing is hit and when the cord is found
    // through its handle.
    if (segment)
        *segment = 0;
    // The handle sits somewhere inside its cord's component, so the parents are walked until one
    // is a cord. If none is, the search goes on with the geometry below.
    if (auto *handle = getActivePatchlineHandleComponent())
        for (juce::Component *p = handle->getParentComponent(); p; p = p->getParentComponent())
            if (auto *cord = dynamic_cast<PatcherCanvasCord *>(p))
                return cord;
    if (cordLayer == nullptr || !cordLayer->isVisible())
        return nullptr;
    // Cord positions are in the layer's coordinates, which are the world's, so the event is
    // brought into the world first.
    const juce::Point<int> p = e.getEventRelativeTo(world.get()).getPosition();
    const int side = PatchlineComponent::hitSquareSide(getZoomFactor());
    // The placed bounds, widened by the hit square's side, weed out distant cords before the
    // costlier hitTest. That test wants the cord's own coordinates: a pointer at x 130 over a cord
    // whose component starts at 100 is passed as 30.
    auto tryCord = [&](PatcherCanvasCord *c, long &seg) -> bool {
        auto *line = dynamic_cast<PatchlineComponent *>(c);
        if (!line || !line->isVisible() || !line->getPlacedBounds().expanded(side).contains(p))
            return false;
        return line->hitTest(p.x - line->getX(), p.y - line->getY(), &seg);
    };
    // The selected cord that joined first wins, else the first cord made; the cords under the pointer have
    // components (it is over the view).
    PatcherCanvasCord *found = nullptr;
    long foundSegment = 0;
    size_t foundJoin = 0;
    bool foundSelected = false;
    const auto &joined = selectedCords.getObjects();
    for (PatcherCanvasCord *c : getCordComponents()) {
        long seg = 0;
        if (!tryCord(c, seg))
            continue;
        // The place in the selection decides between selected cords, not the order of the
        // components. With B selected before A and both under the pointer, B has join 0 and A has
        // 1, so B is returned even if A is tried first.
        if (selectedCords.contains(c)) {
            const auto join = (size_t)(std::find(joined.begin(), joined.end(), c->getCordObject()) - joined.begin());
            // While foundSelected is unset, found may hold an unselected cord tried earlier; the
            // first selected hit replaces it whatever its join.
            if (!foundSelected || join < foundJoin) {
                found = c, foundSegment = seg, foundJoin = join;
                foundSelected = true;
            }
        } else if (found == nullptr) {
            // Reached with found still null, so an unselected cord cannot push out a selected one
            // or an earlier unselected one.
            found = c, foundSegment = seg;
        }
    }
    if (found != nullptr && segment)
        *segment = (int)foundSegment;
    return found;
}

// Tells which edges of the open rectangle the pointer can drag, width and height separately; both
// may be true at a corner. deviceWidth reports that the owner refuses a change of height, in which
// case the size comes from the device attributes.
bool PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &width, bool &height, bool &deviceWidth)
{
    // Cleared first because the caller's variables may hold the answer to an earlier event.
    width = height = deviceWidth = false;
    // Both directions are allowed unless the view's owner answers otherwise, so a view without an
    // owner, or an owner without the method, can be sized both ways.
    long allowWidth = 1, allowHeight = 1;
    if (object *view = host.getViewForEditing()) {
        object *owner = object_attr_getobj(view, csym_owner);
        if (owner && zgetfn(owner, psym_cansizeopenrect))
            object_method(owner, psym_cansizeopenrect, &allowWidth, &allowHeight);
    }
    // Decided by the height answer alone: an owner that allows width but not height gives
    // deviceWidth true, and allowWidth still limits the width edge through edges.
    deviceWidth = allowHeight == 0;
    // The rectangle's size is in canvas units, so the pointer goes from world to canvas before the
    // two are compared.
    const auto w = e.getEventRelativeTo(world.get()).getPosition();
    double x = 0, y = 0;
    worldToCanvas(w.x, w.y, x, y);
    OpenRectEdges edges;
    edges.allowWidth = allowWidth != 0;
    edges.allowHeight = allowHeight != 0;
    if (deviceWidth) {
        edges.w = (double)host.getPatcherAttribute("devicewidth");
        edges.h = (double)host.getPatcherAttribute("deviceheight");
    } else {
        // Elements 2 and 3 are the width and height: an openrect of 40, 60, 640, 480 gives edges
        // 640 by 480. With fewer than four elements, or no array, edges keeps the size it was made
        // with.
        const juce::var r = host.getPatcherAttribute("openrect");
        if (auto *a = r.getArray(); a != nullptr && a->size() >= 4) {
            edges.w = (double)(*a)[2];
            edges.h = (double)(*a)[3];
        }
    }
    openRectEdgesAt(edges, x, y, width, height);
    return width || height;
}

/* ---- keys ---- */

bool PatcherComponent::keyPressedFromContentComponent(const juce::KeyPress &key) { return keys->keyPressed(key); }

// The canvas keys are told of the change, but the result is false in any case, so the change is
// not reported as consumed.
bool PatcherComponent::keyStateChangedFromContentComponent(bool)
{
    keys->keyStateChanged();
    return false;
}

std::vector<juce::KeyPress> &PatcherComponent::getKeysHeld() { return CanvasKeys::getKeysHeld(); }

/* ---- hover, markers, tooltips ---- */

void PatcherComponent::updateMouseNearParameters(int kind, juce::Component *component, int index)
{
    assert(systhread_ismainthread());
    // Mouse moves within the same part of the same component end here; without this test the
    // listeners would be told of a hover on each of them.
    if (kind == mouseNearKind && component == mouseNearComponent.getComponent() && index == mouseNearIndex)
        return;
    // Stored before the listeners are told, so one that calls back with the same values returns at
    // the test above instead of going round again. The raw kind is kept here, while the listeners
    // get the translated one.
    mouseNearKind = kind;
    mouseNearComponent = component;
    mouseNearIndex = index;
    // The listener list raises the exit of the old kind and the enter of the new one. A box being edited
    // (or the band around a selected box) is hovering the box for the listeners.
    const int listenerKind = kind == JBOX_HIT_EDIT ? (int)L::hoverBox : kind;
    listeners->setHover(component, listenerKind, index);
    // The translated kind is tested, so a box in edit shows its annotation too. A hovered
    // component that is not a BoxComponent is passed over.
    if (listenerKind == L::hoverBox)
        if (auto *b = dynamic_cast<BoxComponent *>(component))
            b->showAnnotation();
}

void PatcherComponent::setCurrentUseBox(BoxComponent *box)
{
    if (currentUseBox.getComponent() == box)
        return;
    // Both boxes are repainted because the mark moves from one to the other. In JUCE repaint only
    // marks an area, so the old box is drawn later, when currentUseBox no longer names it.
    if (auto *old = currentUseBox.getComponent())
        old->repaint();
    currentUseBox = box;
    if (box)
        box->repaint();
}

BoxComponent *PatcherComponent::getCurrentUseBox() const
{
    return dynamic_cast<BoxComponent *>(currentUseBox.getComponent());
}

// Moves the learning focus to the box and, if asked, has the view bring it into sight. A null box
// clears the focus and skips the reveal.
void PatcherComponent::setLearningFocusBox(BoxComponent *box, bool reveal)
{
    // Set whether or not the reveal can be done: a missing view or a view without the method
    // affects the scrolling, not the marker.
    learningFocusBox = box;
    if (box && reveal)
        if (object *view = host.getViewForEditing()) {
            atom a[4];
            atom_setobj(a, box->getBox());
            atom_setlong(a + 1, 0);
            atom_setlong(a + 2, 1);
            atom_setlong(a + 3, 1);
            if (zgetfn(view, psym_reveal))
                object_method(view, psym_reveal, (t_atom_long)1, a, (t_atom_long)0, (t_atom_long)1,
                              (t_atom_long)1);
        }
    // Done for a null box as well, so the overlay is drawn again without the focus that was just
    // cleared.
    if (auto *overlay = getMappingOverlayComponent())
        overlay->repaint();
}

BoxComponent *PatcherComponent::getLearningFocusBox() const
{
    return dynamic_cast<BoxComponent *>(learningFocusBox.getComponent());
}

// Finds the front box under the pointer that has a hint. The three tooltip methods below call it
// afresh, so each answers for where the pointer is at that moment.
juce::TooltipClient *PatcherComponent::getTooltipClientForHintObjectUnderMouse()
{
    // Hints belong to the locked canvas; while it is unlocked there is no client and the tooltip
    // text is empty.
    if (!getLocked())
        return nullptr;
    const juce::Point<int> screen = inputSource->getMousePosition();
    // The foreground layer is tried first, so its boxes win over background boxes at the same
    // spot.
    for (PatcherLayerComponent *layer : {foregroundBoxLayer.get(), backgroundBoxLayer.get()}) {
        if (layer == nullptr)
            continue;
        // JUCE draws children in index order, the last in front, so the walk runs backwards to
        // meet the front box first.
        for (int i = layer->getNumChildComponents(); --i >= 0;) {
            juce::Component *child = layer->getChildComponent(i);
            // A null source means the point is in screen coordinates, which is what the input
            // source gives.
            const auto p = child->getLocalPoint(nullptr, screen);
            // The right and bottom edges are outside: in a box 40 wide, x 39 is a hit and x 40 is
            // not.
            if (p.x < 0 || p.y < 0 || p.x >= child->getWidth() || p.y >= child->getHeight())
                continue;
            // A box without a hint, or with an empty one, does not end the search, so a hint from
            // a box behind it can still be shown.
            auto *b = dynamic_cast<BoxComponent *>(child);
            if (b && b->getBox()->b_hint && b->getBox()->b_hint[0])
                return b;
        }
    }
    return nullptr;
}

juce::String PatcherComponent::getTooltip()
{
    juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse();
    // An empty string is how a JUCE tooltip client says there is nothing to show.
    return c ? c->getTooltip() : juce::String();
}

int PatcherComponent::getDelayBeforeTipAppears()
{
    juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse();
    return c ? c->getDelayBeforeTipAppears() : 0;
}

void PatcherComponent::updateTooltipBounds(const juce::String &tip, juce::Point<int> pos,
                                           juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    // Without a hinted box the caller's bounds are left as they came.
    if (juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse())
        c->updateTooltipBounds(tip, pos, parentArea, bounds);
}

/* ---- the mouse: the empty area's events go to the canvas mouse, a box's to the box gestures ---- */

void PatcherComponent::mouseDown(const juce::MouseEvent &e) { canvasMouse->mouseDown(e); }

void PatcherComponent::mouseDrag(const juce::MouseEvent &e) { canvasMouse->mouseDrag(e); }

void PatcherComponent::mouseUp(const juce::MouseEvent &e) { canvasMouse->mouseUp(e); }

void PatcherComponent::mouseMove(const juce::MouseEvent &e) { canvasMouse->mouseMove(e); }

void PatcherComponent::mouseEnter(const juce::MouseEvent &e) { canvasMouse->mouseEnter(e); }

void PatcherComponent::mouseExit(const juce::MouseEvent &e) { canvasMouse->mouseExit(e); }

bool PatcherComponent::mouseDown(const juce::MouseEvent &e, BoxComponent *box, int kind, long index, bool editable,
                                 bool wantsInteraction)
{
    // The answer of the gestures is handed back to the box unchanged, here and in the other box
    // overloads that follow.
    return boxGestures->mouseDown(e, box, kind, index, editable, wantsInteraction);
}

bool PatcherComponent::mouseDrag(const juce::MouseEvent &e, BoxComponent *box) { return boxGestures->mouseDrag(e, box); }

bool PatcherComponent::mouseUp(const juce::MouseEvent &e, BoxComponent *box) { return boxGestures->mouseUp(e, box); }

bool PatcherComponent::mouseMove(const juce::MouseEvent &e, BoxComponent *box) { return boxGestures->mouseMove(e, box); }

bool PatcherComponent::mouseEnter(const juce::MouseEvent &e, BoxComponent *box)
{
    return boxGestures->mouseEnter(e, box);
}

bool PatcherComponent::mouseExit(const juce::MouseEvent &e, BoxComponent *box) { return boxGestures->mouseExit(e, box); }

bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box)
{
    return boxGestures->mouseDoubleClick(e, box);
}

bool PatcherComponent::mouseWheelMoveOverBox(const juce::MouseEvent &, const juce::MouseWheelDetails &,
                                             BoxComponent *)
{
    // Depends on the lock state alone: neither the wheel's movement nor the box changes the
    // answer.
    return getLocked();
}

bool PatcherComponent::isBoxAutoLocked(PatcherCanvasBox *box) const
{
    // Selecting a box lifts its automatic lock, so the same box can change its answer as the
    // selection changes.
    return getAutoLockUnselected(box) && !selectedBoxes.isSelected(box);
}

/* ---- keys and focus of a box ---- */

bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *box)
{
    // Mapping mode takes every key for choosing what to map.
    if ((int)host.getViewAttribute("ismappingenabled") != 0)
        return false;
    // Says whether the box may handle the key; the key itself is not examined. One condition is
    // enough: a locked canvas, interaction allowed while unlocked, an automatically locked box, or
    // the box now in use.
    return getLocked() || (int)host.getViewAttribute("unlockedinteraction") != 0 || isBoxAutoLocked(box) ||
           getCurrentUseBox() == box;
}

bool PatcherComponent::sendKeyMessageToObject(const juce::KeyPress &key, BoxComponent *box, bool up)
{
    // A box may stand for a separate object; when it has none, the box itself receives the key.
    object *o = jbox_get_object((object *)box->getBox());
    if (!o)
        o = (object *)box->getBox();
    symbol *selector = up ? psym_keyup : csym_key;
    method m = zgetfn(o, selector);
    // An object without a method for the key reports it as not handled.
    if (!m)
        return false;
    using KeyFn = long (*)(object *, object *, long, long, long);
    // The method is called directly through a typed pointer, so an object's key method must take
    // exactly these arguments: the view, key code, modifiers and text character. A nonzero result
    // means the key was used.
    return as<KeyFn>(m)(o, box->getView(), (long)key.getKeyCode(), kernel_modifiers(key.getModifiers()),
                        (long)key.getTextCharacter()) != 0;
}

bool PatcherComponent::focusGained(FocusChangeType, BoxComponent *box)
{
    // The same conditions as for a key, but without the mapping test, so a box can gain the focus
    // in mapping mode although it then gets no keys.
    return getLocked() || (int)host.getViewAttribute("unlockedinteraction") != 0 || isBoxAutoLocked(box) ||
           getCurrentUseBox() == box;
}

/* ---- the circle menu, the outermost canvas ---- */

void PatcherComponent::showCircleMenuFor(BoxComponent *box)
{
    assert(systhread_ismainthread());
    // The canvas may be gone by the time the menu returns, so it is watched from outside and no
    // member is touched until self has been checked.
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    BoxCircleMenu::show(*box, *this);
    if (!self)
        return;
    // The button's press started the menu; it goes now (the button may be what called this: later).
    juce::MessageManager::callAsync([self] {
        // The canvas is looked up again when the message runs, as it may be deleted between now
        // and then; the lambda holds the safe pointer and not this.
        if (auto *c = dynamic_cast<PatcherComponent *>(self.getComponent()))
            if (CanvasOverlays *o = c->host.getCanvasOverlays())
                o->showInspectorButtonFor(nullptr);
    });
    // The pointer may have moved while the menu was up. A fake move lets the hover catch up with
    // where it is now, and is left out during a drag, which has its own events.
    auto main = juce::Desktop::getInstance().getMainMouseSource();
    if (!main.isDragging())
        main.triggerFakeMove();
}

PatcherComponent *PatcherComponent::getTopLevelPatcherComponent()
{
    PatcherComponent *top = this;
    // The search starts at the parent of top, so each round moves outward; a canvas that is not
    // nested in another returns itself.
    while (auto *outer = top->findParentComponentOfClass<PatcherComponent>())
        top = outer;
    return top;
}
