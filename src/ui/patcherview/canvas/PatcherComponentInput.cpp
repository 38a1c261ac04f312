/*
** The canvas's mouse: presses, drags and releases on its empty area and on cords, moves, entering and
** leaving, the hover state with its listeners, the box-in-use and learning-focus markers and the hint
** tooltips. Positions are world coordinates (those of the layers) unless a name says canvas. Every edit a
** press makes goes through the patcher's editing controller. Invariant: getMouseState().sourceIndex is -1
** exactly while no press is in progress. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/editmenu/BoxScaling.h"
#include "ui/patcherview/keys/CanvasKeys.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/BoxInputListeners.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/mouse/CanvasMouseGeometry.h"

#include <cassert>
#include <cmath>

namespace {

using L = PatcherComponentListener;

t_jpatchercontroller *controllerOf(PatcherComponent &c)
{
    t_jpatcher *p = c.getHost().getPatcherForEditing();
    return p ? (t_jpatchercontroller *)p->p_controller : nullptr;
}

bool isPopupClick(const juce::ModifierKeys &m)
{
    return m.isPopupMenu();
}

bool sameSource(const CanvasMouseState &s, const juce::MouseEvent &e)
{
    return (int)e.source.getType() == s.sourceType && e.source.getIndex() == s.sourceIndex;
}

long cordMidpointCount(t_jpatchline *line)
{
    return line && line->l_midpoints ? (long)line->l_midpoints->count : 0;
}

} // namespace

/* ---- questions ---- */

bool PatcherComponent::insideMouseDownForEvent(const juce::MouseEvent &e) const
{
    return mouseState.down && sameSource(mouseState, e);
}

bool PatcherComponent::isConnecting() const
{
    return connector != nullptr && connector->hasPendingLines();
}

bool PatcherComponent::getHelpInLockedPatchers() const
{
    return g_plix_helpinlocked != 0;
}

PatcherCanvasCord *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment)
{
    if (segment)
        *segment = 0;
    if (auto *handle = getActivePatchlineHandleComponent())
        for (juce::Component *p = handle->getParentComponent(); p; p = p->getParentComponent())
            if (auto *cord = dynamic_cast<PatcherCanvasCord *>(p))
                return cord;
    if (cordLayer == nullptr || !cordLayer->isVisible())
        return nullptr;
    const juce::Point<int> p = e.getEventRelativeTo(world.get()).getPosition();
    const int side = PatchlineComponent::hitSquareSide(getZoomFactor());
    auto tryCord = [&](PatcherCanvasCord *c) -> bool {
        auto *line = dynamic_cast<PatchlineComponent *>(c);
        if (!line || !line->isVisible() || !line->getBounds().expanded(side).contains(p))
            return false;
        long seg = 0;
        if (!line->hitTest(p.x - line->getX(), p.y - line->getY(), &seg))
            return false;
        if (segment)
            *segment = (int)seg;
        return true;
    };
    for (int i = 0; i < selectedCords.getNumSelected(); ++i)
        if (tryCord(selectedCords.getSelectedItem(i)))
            return selectedCords.getSelectedItem(i);
    for (const auto &c : cordComponents)
        if (tryCord(c.get()))
            return c.get();
    return nullptr;
}

bool PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &width, bool &height, bool &deviceWidth)
{
    width = height = deviceWidth = false;
    long allowWidth = 1, allowHeight = 1;
    if (object *view = host.getViewForEditing()) {
        object *owner = object_attr_getobj(view, csym_owner);
        if (owner && zgetfn(owner, psym_cansizeopenrect))
            object_method(owner, psym_cansizeopenrect, &allowWidth, &allowHeight);
    }
    deviceWidth = allowHeight == 0;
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
    if (kind == mouseNearKind && component == mouseNearComponent.getComponent() && index == mouseNearIndex)
        return;
    mouseNearKind = kind;
    mouseNearComponent = component;
    mouseNearIndex = index;
    // The listener list raises the exit of the old kind and the enter of the new one. A box being edited
    // (or the band around a selected box) is hovering the box for the listeners.
    const int listenerKind = kind == JBOX_HIT_EDIT ? (int)L::hoverBox : kind;
    listeners->setHover(component, listenerKind, index);
    if (listenerKind == L::hoverBox)
        if (auto *b = dynamic_cast<BoxComponent *>(component))
            b->showAnnotation();
}

void PatcherComponent::setCurrentUseBox(BoxComponent *box)
{
    if (currentUseBox.getComponent() == box)
        return;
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

void PatcherComponent::setLearningFocusBox(BoxComponent *box, bool reveal)
{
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
    if (auto *overlay = getMappingOverlayComponent())
        overlay->repaint();
}

BoxComponent *PatcherComponent::getLearningFocusBox() const
{
    return dynamic_cast<BoxComponent *>(learningFocusBox.getComponent());
}

juce::TooltipClient *PatcherComponent::getTooltipClientForHintObjectUnderMouse()
{
    if (!getLocked())
        return nullptr;
    const juce::Point<int> screen = inputSource->getMousePosition();
    for (PatcherLayerComponent *layer : {foregroundBoxLayer.get(), backgroundBoxLayer.get()}) {
        if (layer == nullptr)
            continue;
        for (int i = layer->getNumChildComponents(); --i >= 0;) {
            juce::Component *child = layer->getChildComponent(i);
            const auto p = child->getLocalPoint(nullptr, screen);
            if (p.x < 0 || p.y < 0 || p.x >= child->getWidth() || p.y >= child->getHeight())
                continue;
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
    if (juce::TooltipClient *c = getTooltipClientForHintObjectUnderMouse())
        c->updateTooltipBounds(tip, pos, parentArea, bounds);
}

/* ---- the empty canvas ---- */

void PatcherComponent::mouseDown(const juce::MouseEvent &event)
{
    assert(systhread_ismainthread());
    auto &s = mouseState;
    if (s.down)
        return;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    s.connectionEnded = false;
    connector->setConnectionEndedDuringPress(false);
    s.down = true;
    s.downComponent = this;
    s.sourceType = (int)e.source.getType();
    s.sourceIndex = e.source.getIndex();
    s.downTime = e.eventTime;
    s.downMods = e.mods;
    grabKeyboardFocus();
    s.popupToggle = false;
    s.cordAddedAtDown = false;
    s.downPosition = s.lastPosition = e.getPosition();
    s.history.assign(1, e.getPosition());
    connector->clearMousePositionHistory();
    connector->addMousePositionToHistory(e);
    s.dragRect = {s.downPosition.x, s.downPosition.y, 0, 0};
    s.kind = 0;
    setCurrentUseBox(nullptr);
    setLearningFocusBox(nullptr, false);

    if (getLocked()) {
        s.lockedAtDown = true;
        if (e.mods.isShiftDown() && e.mods.isCommandDown()) {
            s.dragScroll = true;
            s.dragScrollOffset = {};
        }
        return;
    }
    s.lockedAtDown = false;
    host.sendViewMessage("startdrag");
    if (!self)
        return;

    if (connector->hasPendingLines()) {
        auto *first = connector->getPendingLine(0);
        if (connector->isSegmentedConnection() && e.mods.isAltDown()) {
            // Option takes the newest corner back.
            const long n = first && first->l_midpoints ? (long)first->l_midpoints->count : 0;
            if (n > 1)
                object_method(first, csym_removesegment, (t_atom_long)(connector->isConnectingFromOutlet() ? n - 2 : 1));
            return;
        }
        if (!e.mods.isCommandDown() &&
            (mouseNearKind == JBOX_HIT_INLET || mouseNearKind == JBOX_HIT_OUTLET) &&
            dynamic_cast<BoxComponent *>(mouseNearComponent.getComponent()) != nullptr) {
            connector->finishPendingLine(e);
            return;
        }
        if (!connector->isSegmentedConnection()) {
            connector->abandonPendingLine(false);
            return;
        }
        connector->insertPendingLineEndpoint(first, e.getPosition());
        if (connector->hasPendingLines())
            return;
    }
    int segment = 0;
    if (PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment)) {
        handleClickOnPatchline(e, cord, segment);
        return;
    }
    const bool extend = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isRightButtonDown();
    if (!extend)
        selectedBoxes.deselectAll();

    bool w = false, h = false, dw = false;
    if (canSizeOpenRect(e, w, h, dw)) {
        s.sizingWidth = w;
        s.sizingHeight = h;
        s.sizingDeviceWidth = dw;
        const juce::var r = host.getPatcherAttribute("openrect");
        if (auto *a = r.getArray(); a != nullptr && a->size() >= 4)
            s.openRectAtDown = {(double)(*a)[0], (double)(*a)[1], (double)(*a)[2], (double)(*a)[3]};
        if (dw)
            s.openRectAtDown.setWidth((double)host.getPatcherAttribute("devicewidth"));
        if (auto *c = controllerOf(*this)) {
            jpatchercontroller_begintransaction(c, dw ? "Change Device Width" : "Change Initial Window Position");
            s.transactionOpen = true;
        }
        listeners->call([](L &l, PatcherComponent *c) { l.sizeOpenRectBegin(c); });
        return;
    }
    if (e.mods.isShiftDown() && e.mods.isCommandDown()) {
        s.dragScroll = true;
        s.dragScrollOffset = {};
    } else if (!extend) {
        selectedCords.deselectAll();
    }
}

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatcherCanvasCord *cord, int segment)
{
    auto &s = mouseState;
    s.kind = L::hoverLine;
    s.downMods = e.mods;
    s.downComponent = cord;
    listeners->call([](L &l, PatcherComponent *c) { l.mouseDownOverLine(c); });
    auto *line = (t_jpatchline *)cord->getCordObject();
    if (segment > 0 && e.mods.isCommandDown()) {
        if (auto *c = controllerOf(*this)) {
            atom a;
            atom_setobj(&a, line);
            jpatchercontroller_removesegment(c, &a, segment - 1);
        }
        return;
    }
    const bool popup = isPopupClick(e.mods);
    if (e.mods.isShiftDown()) {
        if (!selectedCords.isSelected(cord)) {
            selectedCords.addToSelection(cord);
            s.cordAddedAtDown = true;
        }
        if (popup && selectedCords.getNumSelected() > 0)
            s.popupToggle = !s.popupToggle;
        return;
    }
    if (!selectedCords.isSelected(cord)) {
        selectedCords.deselectAll();
        selectedBoxes.deselectAll();
        selectedCords.addToSelection(cord);
    }
    if (popup) {
        s.popupToggle = !s.popupToggle;
    } else if (segment > 0 && line && segment < cordMidpointCount(line)) {
        s.draggedCord = cord;
        s.segmentIndex = segment;
        if (auto *c = controllerOf(*this))
            if (!s.transactionOpen) {
                jpatchercontroller_begintransaction(c, "movesegment");
                s.transactionOpen = true;
            }
        s.firstSegmentMove = true;
    }
}

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e)
{
    auto &s = mouseState;
    setGestureInProgress(true);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    worldToCanvas(s.lastPosition.x, s.lastPosition.y, x0, y0);
    worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
    if (auto *cord = dynamic_cast<PatcherCanvasCord *>(s.draggedCord.getComponent()))
        if (auto *c = controllerOf(*this))
            jpatchercontroller_movesegment(c, (t_jpatchline *)cord->getCordObject(), s.firstSegmentMove ? 1 : 0,
                                           s.segmentIndex, x1 - x0, y1 - y0);
    s.firstSegmentMove = false;
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
}

void PatcherComponent::handleDragScroll(const juce::MouseEvent &e)
{
    auto &s = mouseState;
    const juce::Point<int> total = e.getPosition() - s.downPosition;
    const juce::Point<int> d = total - s.dragScrollOffset;
    s.dragScrollOffset = total;
    if (viewport != nullptr)
    {
        const juce::Point<int> to = viewport->getViewPosition() - d;
        viewport->setViewPosition(to.x, to.y);
    }
}

void PatcherComponent::handleDragAutoScroll(const juce::MouseEvent &e)
{
    if (viewport == nullptr)
        return;
    const juce::Point<int> p = e.getEventRelativeTo(viewport.get()).getPosition();
    const int vw = viewport->getMaximumVisibleWidth(), vh = viewport->getMaximumVisibleHeight();
    if (p.x > 0 && p.x < vw && p.y > 0 && p.y < vh)
        return;
    beginDragAutoRepeat(50);
    const juce::Point<int> step(autoScrollStep(p.x, vw), autoScrollStep(p.y, vh));
    juce::Component *viewed = viewport->getViewedComponent();
    const int maxX = viewed ? juce::jmax(0, viewed->getWidth() - vw) : 0;
    const int maxY = viewed ? juce::jmax(0, viewed->getHeight() - vh) : 0;
    const juce::Point<int> pos = viewport->getViewPosition() + step;
    viewport->setViewPosition(juce::jlimit(0, maxX, pos.x), juce::jlimit(0, maxY, pos.y));
}

void PatcherComponent::repaintDragRect()
{
    const auto &r = mouseState.dragRect;
    if (r.isEmpty() || content == nullptr)
        return;
    const auto topLeft = content->getLocalPoint(world.get(), r.getPosition());
    content->repaint(juce::Rectangle<int>(topLeft.x, topLeft.y, r.getWidth(), r.getHeight()).expanded(1));
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &event)
{
    auto &s = mouseState;
    if (!insideMouseDownForEvent(event) || isCurrentlyBlockedByAnotherModalComponent())
        return;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    if (s.dragScroll) {
        handleDragScroll(e);
        return;
    }
    if (getLocked() || (int)host.getViewAttribute("ismappingenabled") != 0)
        return;
    s.inCanvasDrag = true;
    handleDragAutoScroll(e);
    if (e.getPosition() != s.lastPosition) {
        if (connector->hasPendingLines()) {
            connector->updatePendingLinesEndpoint(e.getPosition());
        } else if (s.draggedCord != nullptr) {
            handleDragPatchline(e);
        } else if (getActivePatchlineHandleComponent() != nullptr) {
            connector->handleDragConnection(e);
        } else if (s.isSizingOpenRect()) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            worldToCanvas(s.downPosition.x, s.downPosition.y, x0, y0);
            worldToCanvas(e.getPosition().x, e.getPosition().y, x1, y1);
            const auto &r = s.openRectAtDown;
            const double w = s.sizingWidth ? juce::jmax(5.0, r.getWidth() + (x1 - x0)) : r.getWidth();
            const double h = s.sizingHeight ? juce::jmax(5.0, r.getHeight() + (y1 - y0)) : r.getHeight();
            if (auto *c = controllerOf(*this)) {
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
            listeners->call([](L &l, PatcherComponent *c) { l.sizedOpenRect(c); });
        } else if (s.kind == 0) {
            if (!s.rubberBand) {
                s.rubberBand = true;
                for (auto &b : boxComponents) {
                    b->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
                    if (selectedBoxes.isSelected(b.get()))
                        b->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
                }
                for (auto &c : cordComponents) {
                    c->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
                    if (selectedCords.isSelected(c.get()))
                        c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
                }
            } else {
                repaintDragRect();
            }
            s.dragRect = rubberBandRect(s.downPosition, e.getPosition());
            repaintDragRect();
            selectWithin(true, e.mods.isAltDown(), &s.dragRect, e.mods.isShiftDown());
        }
    }
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    connector->addMousePositionToHistory(e);
    s.inCanvasDrag = false;
}

void PatcherComponent::mouseUp(const juce::MouseEvent &event)
{
    auto &s = mouseState;
    if (!insideMouseDownForEvent(event))
        return;
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    const bool popup = isPopupClick(s.downMods);
    if (s.lockedAtDown) {
        if (popup) {
            if (s.popupToggle) {
                s.popupToggle = false;
                s.end();
                return;
            }
            s.popupToggle = true;
        }
        s.end();
        if (e.mods.isCommandDown() && !s.dragScroll)
            if (object *view = host.getViewForEditing())
                if (zgetfn(view, csym_updatecommand))
                    object_method(view, csym_updatecommand, csym_edit);
        s.dragScroll = false;
        return;
    }
    const bool hadRubberBand = s.rubberBand;
    s.rubberBand = false;
    if (connector->hasPendingLines()) {
        // A segmented or continued connection stays pending; each further click adds a corner.
        const bool straight = !connector->isSegmentedConnection() && !connector->isContinueConnecting();
        if (straight || e.mods.isCommandDown()) {
            if (e.mods.isCommandDown())
                connector->abandonPendingLine(false);
            else
                connector->finishPendingLine(e);
            s.end();
            host.sendViewMessage("enddrag");
        }
        return;
    }

    if (s.transactionOpen) {
        if (auto *c = controllerOf(*this))
            jpatchercontroller_endtransaction(c);
        s.transactionOpen = false;
    } else if (!hadRubberBand && !e.mods.isShiftDown() && !e.mods.isCtrlDown() && !e.mods.isAltDown() &&
               s.kind == 0 && s.previousKind == 0 && e.getNumberOfClicks() == 2 &&
               (e.eventTime - s.downTime).inMilliseconds() < juce::MouseEvent::getDoubleClickTimeout()) {
        showObjectPalette(e);
        if (!self)
            return;
    }
    // A Shift-press on a selected cord takes it out of the selection, now that no drag came of it.
    if (s.kind == L::hoverLine && s.downMods.isShiftDown() && !s.cordAddedAtDown && s.draggedCord == nullptr)
        if (auto *cord = dynamic_cast<PatcherCanvasCord *>(s.downComponent.getComponent()))
            selectedCords.deselect(cord);

    bool updateHover = true;
    if (s.kind == 0) {
        if (e.mods.isCommandDown() && !s.dragScroll) {
            updateHover = connector->getConnectionEndedDuringPress();
        } else if (popup) {
            if (s.popupToggle)
                s.popupToggle = false;
            else {
                s.popupToggle = true;
                updateHover = false;
            }
        }
    }
    if (hadRubberBand && e.mods.isCommandDown())
        BoxScaling::toggle(*this, BoxScaling::Mode::objects);
    if (s.isSizingOpenRect()) {
        s.sizingWidth = s.sizingHeight = s.sizingDeviceWidth = false;
        listeners->call([](L &l, PatcherComponent *c) { l.sizeOpenRectEnd(c); });
    }
    const bool segmentDragged = s.draggedCord != nullptr && isGestureInProgress();
    s.previousKind = s.kind;
    s.kind = 0;
    s.index = 0;
    s.segmentIndex = 0;
    setGestureInProgress(false);
    s.cordAddedAtDown = false;
    s.dragScroll = false;
    s.draggedCord = nullptr;
    repaintDragRect();
    host.sendViewMessage("enddrag");
    if (!self)
        return;
    if (segmentDragged)
        doUpdateBounds();
    if (updateHover) {
        int segment = 0;
        if (PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment)) {
            updateMouseNearParameters(L::hoverLine, cord, segment);
            listeners->call([](L &l, PatcherComponent *c) { l.mouseUpOverLine(c); });
        } else {
            updateMouseNearParameters(0, nullptr, 0);
        }
    }
    s.dragRect = {};
    s.end();
}

void PatcherComponent::mouseMove(const juce::MouseEvent &event)
{
    auto &s = mouseState;
    if (s.down || !event.source.canHover())
        return;
    const juce::MouseEvent e = event.getEventRelativeTo(world.get());
    s.lastPosition = e.getPosition();
    s.history.push_back(e.getPosition());
    if (s.history.size() > 64)
        s.history.erase(s.history.begin(), s.history.end() - 32);
    if (connector->hasPendingLines()) {
        connector->addMousePositionToHistory(e);
        connector->updatePendingLinesEndpoint(e.getPosition());
        return;
    }
    int segment = 0;
    const bool locked = getLocked();
    if (PatcherCanvasCord *cord = getPatchLineForMouseEvent(e, &segment)) {
        updateMouseNearParameters(locked ? L::hoverLineLocked : L::hoverLine, cord, segment);
        if (!locked)
            listeners->call([](L &l, PatcherComponent *c) { l.mouseMoveOverLine(c); });
        return;
    }
    updateMouseNearParameters(0, nullptr, 0);
    if (!locked && content != nullptr) {
        bool w = false, h = false, dw = false;
        canSizeOpenRect(e, w, h, dw);
        content->setMouseCursor(w && h ? juce::MouseCursor::BottomRightCornerResizeCursor
                                : w    ? juce::MouseCursor::RightEdgeResizeCursor
                                : h    ? juce::MouseCursor::BottomEdgeResizeCursor
                                       : juce::MouseCursor::NormalCursor);
    }
}

void PatcherComponent::mouseEnter(const juce::MouseEvent &e)
{
    enterOrExitFromOuterBox(e, true);
}

void PatcherComponent::mouseExit(const juce::MouseEvent &e)
{
    if (mouseState.down || !e.source.canHover())
        return;
    // Moving from the canvas onto one of its boxes leaves the canvas too; the box then sets the hover state.
    if (getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        return;
    enterOrExitFromOuterBox(e, false);
    updateMouseNearParameters(0, nullptr, 0);
}

void PatcherComponent::enterOrExitFromOuterBox(const juce::MouseEvent &e, bool enter)
{
    if (mouseState.down || !e.source.canHover())
        return;
    auto *box = findParentComponentOfClass<BoxComponent>();
    if (box == nullptr)
        return;
    PatcherComponent *outer = box->findParentComponentOfClass<PatcherComponent>();
    if (outer == nullptr)
        return;
    box_tell_listeners(outer->getHost().getPatcherForEditing(), box->getBox(), outer->getHost().getViewForEditing(),
                       enter ? psym_boxmouseenter : psym_boxmouseleave);
    if (enter && outer->getLocked())
        box->showAnnotation();
    else if (!enter)
        box->clearAnnotation();
}

void PatcherComponent::showObjectPalette(const juce::MouseEvent &e)
{
    double x = 0, y = 0;
    worldToCanvas(e.getPosition().x, e.getPosition().y, x, y);
    t_jpatcher *p = host.getPatcherForEditing();
    auto *c = controllerOf(*this);
    if (!p || !c)
        return;
    if ((int)host.getViewAttribute("gridsnap") != 0)
        jpatcher_snappointtogrid(p, &x, &y);
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100.0);
    atom_setfloat(r + 3, 22.0);
    dictionary_appendsym(d, csym_plixclass, csym_newobj);
    dictionary_appendatoms(d, csym_patching_rect, 4, r);
    // The new box is opened for typing at once (its name is completed as it is typed).
    if (t_jbox *made = jpatchercontroller_createobject(c, d, NEWOBJ_SELECT))
        beginEditBox(made, nullptr);
}
