/*
** The box scaling overlay (see BoxScalingComponent.h). A drag runs through the canvas's move gesture: its
** begin keeps each box's start rectangle on the box component and opens the undo transaction, its end records
** every box's rectangle (and font size) before and after and closes it. Scaling writes the rectangles itself
** from those starts; moving hands the offset to the gesture.
*/
#include "ui/patcherview/editmenu/BoxScalingComponent.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/services/menus/jm.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace G = BoxScalingGeometry;

namespace {

/* Where a box started the running gesture (cur when it is no box of the gesture), and the font size it had
   before the gesture scaled its font (0 while it has not). */
t_rect scalingStartOf(const PatcherComponent &c, const t_jbox *b, const t_rect &cur)
{
    const auto &starts = c.getGestureState().starts;
    auto it = starts.find(b);
    return it != starts.end() ? it->second.rect : cur;
}

double scalingStartFontOf(const PatcherComponent &c, const t_jbox *b)
{
    const auto &starts = c.getGestureState().starts;
    auto it = starts.find(b);
    return it != starts.end() ? it->second.fontSize : 0;
}

t_jpatchercontroller *scalingControllerOf(PatcherComponent &canvas)
{
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    return p ? (t_jpatchercontroller *)p->p_controller : nullptr;
}

// b_growboth wins over b_growy. A box with neither flag is width-only, the one kind whose font
// scaleStep scales along with it.
G::Grow growOf(const t_jbox *b)
{
    if (b->b_growboth)
        return G::Grow::both;
    return b->b_growy ? G::Grow::square : G::Grow::widthOnly;
}

} // namespace

// In makeSpace the overlay starts at the point of the last mouse press and picks its own boxes. In
// the other modes it takes the boxes given, or the canvas's selection when none are given. The
// given array is copied from and stays the caller's.
BoxScalingComponent::BoxScalingComponent(PatcherComponent &c, Mode m, long count, atom *given, bool addToLayer)
    : ZoomableComponent(c.getZoomController()), canvas(c), mode(m)
{
    assert(systhread_ismainthread());
    assert(m == Mode::objects || m == Mode::spacing || m == Mode::makeSpace);
    setWantsKeyboardFocus(false);
    PatcherLayerComponent *layer = nullptr;
    if (mode == Mode::makeSpace) {
        layer = canvas.getPatchingToolsLayer();
        const juce::Point<int> down = canvas.getMouseState().downPosition;
        canvas.worldToCanvas(down.x, down.y, frame.x, frame.y);
        // The frame must be in place before the boxes are chosen, since its top-left corner is the
        // point they are compared with.
        frame.width = frame.height = 20;
        selectObjectsBelowAndToTheRight();
    } else {
        layer = canvas.getHideWhenDraggingLayer();
        if (count > 0 && given) {
            updateBoxes(count, given);
        } else {
            long n = 0;
            atom *av = nullptr;
            if (canvas.getSelectedBoxes(&n, &av, 0, 0) == 0)
                updateBoxes(n, av);
            // updateBoxes has copied the atoms it keeps, so the selection's array can go; it is
            // freed even when the call reported an error.
            if (av)
                sysmem_freeptr(av);
        }
    }
    // Without a layer the overlay has no parent, and updateBoxes and handleAsyncUpdate then leave
    // its bounds alone.
    if (addToLayer && layer) {
        layer->addAndMakeVisible(this);
        updateComponentBounds();
    }
}

// A gesture still running is closed first, so the canvas is not left inside it. That has to come
// before freeMidpoints, because endGesture records the cords listed in bends.
BoxScalingComponent::~BoxScalingComponent()
{
    assert(systhread_ismainthread());
    cancelPendingUpdate();
    if (movingBegun)
        endGesture();
    freeScaleAssistanceComponent();
    freeMidpoints();
}

symbol *BoxScalingComponent::rectName() const
{
    return canvas.getPresentation() ? csym_presentation_rect : csym_patching_rect;
}

/* ------------------------------------------------------------------------------------------------ boxes */

void BoxScalingComponent::updateBoxes(long count, atom *given)
{
    // In makeSpace the boxes come from the press point, so a list from outside is ignored.
    if (mode == Mode::makeSpace)
        return;
    boxes.clear();
    // Atoms that hold no object, and objects the canvas does not show as boxes, are dropped. A
    // null array leaves the overlay with no boxes.
    for (long i = 0; i < count && given; i++)
        if (atom_gettype(given + i) == A_OBJ && canvas.showsBox(atom_getobj(given + i)))
            boxes.push_back(given[i]);
    collectCords();
    frame = {0, 0, 0, 0};
    if (getParentComponent())
        updateComponentBounds();
}

// Several boxes moving in one go lead to a single later update. During a gesture the notice is
// ignored, because dragStep updates the bounds itself after each step.
void BoxScalingComponent::boxMoved()
{
    if (!movingBegun && mode != Mode::makeSpace)
        triggerAsyncUpdate();
}

void BoxScalingComponent::handleAsyncUpdate()
{
    // Tested again here, as a gesture may have begun, or the overlay left its layer, between the
    // request and this call.
    if (!movingBegun && getParentComponent())
        updateComponentBounds();
}

// Finds the cords that run between the overlay's boxes. It must run again whenever boxes changes;
// the bends kept for the former cords are dropped with them.
void BoxScalingComponent::collectCords()
{
    cords.clear();
    freeMidpoints();
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    if (!p || boxes.empty())
        return;
    long n = 0;
    atom *av = nullptr;
    if (jpatcher_getfullyconnectedlines(p, (long)boxes.size(), boxes.data(), &n, &av) == 0 && av)
        cords.assign(av, av + n);
    if (av)
        sysmem_freeptr(av);
}

void BoxScalingComponent::selectObjectsBelowAndToTheRight()
{
    assert(mode == Mode::makeSpace);
    boxes.clear();
    symbol *which = rectName();
    // The canvas's components in the order they were made, as the patcher keeps its boxes.
    for (const auto &item : canvas.getBoxes()) {
        t_jbox *b = canvas.getPatcherBox(item);
        if (!b)
            continue;
        t_rect r{};
        jbox_getrect(b, which, &r);
        // Compares the box's rectangle in the current view (patching or presentation) with the
        // frame's corner.
        if (!G::takenBelowAndRight(frame.x, frame.y, r))
            continue;
        atom a;
        atom_setobj(&a, (object *)b);
        boxes.push_back(a);
    }
    collectCords();
    // The boxes found also become the canvas's selection; when none were found, it is handed an
    // empty list.
    canvas.setSelectedBoxes((long)boxes.size(), boxes.data());
}

// Makes the frame the union of the boxes' present rectangles. Boxes at (10,10) sized 20 by 20 and
// at (50,40) sized 30 by 10 reach from 10,10 to 80,50, so the frame is (10,10) sized 70 by 40.
// With no box left it is all zero.
void BoxScalingComponent::spanOfBoxes()
{
    symbol *which = rectName();
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (const atom &a : boxes) {
        t_jbox *box = canvas.showsBox(atom_getobj(&a)) ? canvas.getPatcherBoxOf(atom_getobj(&a)) : nullptr;
        if (!box)
            continue;   // freed since it was taken
        t_rect rr{};
        jbox_getrect(box, which, &rr);
        if (!any) {
            l = rr.x, t = rr.y, r = rr.x + rr.width, b = rr.y + rr.height;
            any = true;
        } else {
            l = std::min(l, rr.x), t = std::min(t, rr.y);
            r = std::max(r, rr.x + rr.width), b = std::max(b, rr.y + rr.height);
        }
    }
    frame = any ? t_rect{l, t, r - l, b - t} : t_rect{0, 0, 0, 0};
}

/* ------------------------------------------------------------------------------------------------ geometry */

void BoxScalingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    // The frame follows the boxes, except in makeSpace, where it is a rectangle of its own that
    // dragStep moves and resizes.
    if (mode != Mode::makeSpace)
        spanOfBoxes();
    // The component is larger than the frame by margin on each side, which leaves room for the
    // handles; sizingModeForPosition and paint take the same margin into account.
    x = frame.x - margin;
    y = frame.y - margin;
    width = frame.width + 2 * margin;
    height = frame.height + 2 * margin;
    // The readout is refreshed here because the frame has just been brought up to date; earlier in
    // the step it would show the previous size.
    if (movingBegun)
        updateReadout();
}

juce::Rectangle<float> BoxScalingComponent::getRectangleBounds(SizingMode part) const
{
    return G::handleBounds(part, frame.width, frame.height, handleSize);
}

SizingMode BoxScalingComponent::sizingModeForPosition(int x, int y) const
{
    // Turns component pixels into frame coordinates: at zoom 2, x = 40 is 20 - margin. The bounds
    // test next to it uses the raw pixels, as the local bounds are in pixels.
    const double zoom = canvas.getZoomFactor();
    const double fx = x / zoom - margin, fy = y / zoom - margin;
    return G::partAt(fx, fy, frame.width, frame.height, handleSize, allowMove, getLocalBounds().contains(x, y));
}

// Points that belong to no part are not the overlay's, so the mouse there reaches what lies
// beneath.
bool BoxScalingComponent::hitTest(int x, int y)
{
    return sizingModeForPosition(x, y) != SizingMode::none;
}

void BoxScalingComponent::setWantsRectangles(bool wants)
{
    if (wants == wantsRectangles)
        return;
    wantsRectangles = wants;
    repaint();
}

/* ------------------------------------------------------------------------------------------------ mouse */

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e)
{
    using C = juce::MouseCursor;
    switch (sizingModeForPosition(e.x, e.y)) {
    case SizingMode::move: setMouseCursor(C::DraggingHandCursor); break;
    case SizingMode::top:
    case SizingMode::bottom: setMouseCursor(C::UpDownResizeCursor); break;
    case SizingMode::right:
    case SizingMode::left: setMouseCursor(C::LeftRightResizeCursor); break;
    case SizingMode::topRight:
    case SizingMode::bottomLeft: setMouseCursor(C::TopRightCornerResizeCursor); break;
    case SizingMode::topLeft:
    case SizingMode::bottomRight: setMouseCursor(C::TopLeftCornerResizeCursor); break;
    default: break;
    }
}

void BoxScalingComponent::mouseExit(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void BoxScalingComponent::mouseDown(const juce::MouseEvent &e)
{
    pressPart(sizingModeForPosition(e.x, e.y));
}

// Keeps the frame as it was at the press. Each dragStep works from this start and the whole offset
// since then, so steps do not add up rounding or each other's changes.
void BoxScalingComponent::pressPart(SizingMode part)
{
    dragged = part;
    start = frame;
    dragOffset = {};
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e)
{
    // A press without a drag opens no gesture, so release has none to close.
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    const juce::Point<int> off = e.getOffsetFromDragStart();
    dragStep(off.x, off.y, e.mods);
}

void BoxScalingComponent::mouseUp(const juce::MouseEvent &)
{
    release();
}

void BoxScalingComponent::release()
{
    // The gesture ends while bends is still filled, since endGesture records from it; emptying it
    // first would lose the bends' final positions for undo.
    if (movingBegun)
        endGesture();
    freeScaleAssistanceComponent();
    freeMidpoints();
    // With no part held, a later dragStep returns at once.
    dragged = SizingMode::none;
    repaint();
}

/* ------------------------------------------------------------------------------------------------ dragging */

void BoxScalingComponent::beginGesture(const char *verb)
{
    // Each drag step calls this; the first one opens the gesture and the rest pass through.
    if (movingBegun)
        return;
    // From here on boxMoved ignores the moves the gesture itself causes, and
    // getBoundsCanvasRelative refreshes the readout.
    movingBegun = true;
    canvas.beginMoveBoxes((long)boxes.size(), boxes.data(), str_tr(verb), true);
    // The gesture hides what sits on the hide-when-dragging layer; the overlay stays to show the dragged handle.
    setVisible(true);
    repaint();
}

void BoxScalingComponent::endGesture()
{
    movingBegun = false;
    dragMoves = false;
    // True only after a scaling step in the patching view; a drag that just moves boxes has no
    // bends to record here.
    if (bendsRead)
        if (t_jpatchercontroller *ctl = scalingControllerOf(canvas)) {
            std::vector<atom> changed;
            for (const CordBends &c : bends) {
                // A cord removed during the drag is skipped; its pointer is just looked up.
                if (!canvas.showsCord(c.cord))
                    continue;
                atom a;
                atom_setobj(&a, c.cord);
                changed.push_back(a);
            }
            // The second argument 1 records the values after the change, the counterpart of the 0
            // in initMidpoints. It must come before endMoveBoxes, which closes the undo
            // transaction.
            if (!changed.empty())
                jpatchercontroller_saveattr(ctl, 1, (long)changed.size(), changed.data(), csym_midpoints);
        }
    canvas.endMoveBoxes();
}

void BoxScalingComponent::dragStep(double px, double py, juce::ModifierKeys mods)
{
    assert(systhread_ismainthread());
    if (dragged == SizingMode::none || boxes.empty())
        return;
    const double zoom = canvas.getZoomFactor();
    // Screen distance becomes canvas distance: 30 pixels at zoom 1.5 are 20 units.
    const double dx = px / zoom, dy = py / zoom;
    const int part = (int)dragged;
    // Parts numbered up to 7 scale the boxes. The remaining part, and every part in makeSpace,
    // moves them instead.
    if (part <= 7 && mode != Mode::makeSpace) {
        G::Edges e = G::draggedEdges(dragged, start, dx, dy);
        // Shift acts on the edges after the drag has placed them and before any box is scaled, so
        // the boxes follow the constrained frame.
        if (mods.isShiftDown())
            PatcherComponent::constrainAspectRatio(dragged, e.left, e.top, e.right, e.bottom, start);
        beginGesture("Scale");
        scaleStep(e, mods.isCommandDown());
    } else {
        dragMoves = true;
        beginGesture(mode == Mode::makeSpace ? "Move" : "Scale");
        // The offset is the whole distance since the press, not the distance since the last step.
        canvas.moveBoxes(dx, dy);
        // No box span sets this frame, so it is carried along here. Dragging its move part shifts
        // it; any other part resizes it: from 20 wide, a drag of 15 to the right gives 35, and one
        // of 50 to the left gives -30.
        if (mode == Mode::makeSpace) {
            if (dragged == SizingMode::move)
                frame.x = start.x + dx, frame.y = start.y + dy;
            else
                frame.width = start.width + dx, frame.height = start.height + dy;
        }
    }
    dragOffset = {dx, dy};
    // Comes last, so that the overlay is placed around the boxes as this step left them.
    updateComponentBounds();
}

// Maps each box from the start frame to the edges e, beginning with the rectangle it had when the
// gesture began. Dragging back to the press point therefore brings the boxes back to where they
// were. Command is read at each step, so whether sizes scale may change in mid-drag.
void BoxScalingComponent::scaleStep(const G::Edges &e, bool command)
{
    t_jpatcher *patcher = canvas.getHost().getPatcherForEditing();
    symbol *which = rectName();
    // Outside a bulk update each box's new rectangle updates its own cords at once; a cord joining two scaled
    // boxes is then updated once per end, which a bulk update saves. Without such cords, none is needed.
    const bool bulk = patcher && !cords.empty();
    if (bulk)
        jpatcher_beginbulkupdate(patcher);
    for (const atom &a : boxes) {
        // Boxes may be freed during the drag; the pointer is looked up on the canvas before it is
        // used.
        t_jbox *b = canvas.showsBox(atom_getobj(&a)) ? canvas.getPatcherBoxOf(atom_getobj(&a)) : nullptr;
        if (!b)
            continue;
        t_rect cur{};
        jbox_getrect(b, which, &cur);
        // A box the gesture holds no start for is scaled from its current rectangle.
        const t_rect from = scalingStartOf(canvas, b, cur);
        const bool sizes = G::scalesSizes(mode, command, b->b_nogrow != 0);
        const G::Grow grow = growOf(b);
        const double startFont = scalingStartFontOf(canvas, b);
        const t_rect r = G::scaledBox(from, start, e, sizes, grow);
        // This branch also changes the font, so the size it had must be noted before the first
        // such change. A later step finds startFont above 0 and keeps the first note.
        if (sizes && grow == G::Grow::widthOnly) {
            // The font follows the width; the gesture's end records the size it had for undo.
            if (startFont == 0)
                canvas.getBoxMover().noteStartFontSize(b, jbox_get_fontsize(b));
            jbox_setrect_scalefontsize(b, which, &r);
        } else {
            // If an earlier step of this drag scaled the font and sizes now stay as they are, the
            // font returns to its starting size. A startFont of 0 means it was not touched.
            if (startFont > 0)
                jbox_set_fontsize(b, startFont);
            jbox_setrect(b, which, r.x, r.y, r.width, r.height);
        }
    }
    // The bends move inside the same update: a cord then finds its new shape once, ends and bends together.
    if (which == csym_patching_rect) {   // cord bends live in the patching view
        // The bends are read once per gesture, before the first one moves; reading them again
        // later would take already scaled points as the start.
        if (!bendsRead)
            initMidpoints();
        for (const CordBends &c : bends) {
            if (!canvas.showsCord(c.cord))
                continue;
            std::vector<atom> av(c.start.size());
            for (size_t i = 0; i + 1 < c.start.size(); i += 2) {
                // The starting points are mapped, not the present ones, through the same start and
                // edges as the boxes, so bends and boxes stay in proportion.
                const juce::Point<double> p = G::mapPoint(c.start[i], c.start[i + 1], start, e);
                atom_setfloat(&av[i], p.x);
                atom_setfloat(&av[i + 1], p.y);
            }
            object_attr_setvalueof(c.cord, csym_midpoints, (long)av.size(), av.data());
        }
    }
    // Closes the update begun above. A return added between the two would leave the patcher in its
    // bulk update.
    if (bulk)
        jpatcher_finishbulkupdate(patcher);

}

void BoxScalingComponent::initMidpoints()
{
    freeMidpoints();
    // Set even when no cord turns out to have bends, so that the following steps do not search
    // again.
    bendsRead = true;
    std::vector<atom> recorded;
    for (const atom &a : cords) {
        auto *l = (t_jpatchline *)atom_getobj(&a);
        // A cord freed since it was taken has no component here; its pointer is only looked up, never read.
        if (!l || !canvas.showsCord(l) || !l->l_midpoints || l->l_midpoints->count * 2 <= 1)
            continue;
        CordBends c;
        c.cord = (object *)l;
        // A copy is kept because each step overwrites the cord's own midpoints.
        c.start.assign(l->l_midpoints->xy, l->l_midpoints->xy + 2 * l->l_midpoints->count);
        bends.push_back(std::move(c));
        recorded.push_back(a);
    }
    // The 0 records the midpoints before the change, for undo. It has to happen before scaleStep
    // writes the first new ones, and inside the gesture's transaction, which dragStep has opened
    // by then.
    if (!recorded.empty())
        if (t_jpatchercontroller *ctl = scalingControllerOf(canvas))
            jpatchercontroller_saveattr(ctl, 0, (long)recorded.size(), recorded.data(), csym_midpoints);
}

void BoxScalingComponent::freeMidpoints()
{
    bends.clear();
    bendsRead = false;
}

/* ------------------------------------------------------------------------------------------------ readout */

void BoxScalingComponent::updateReadout()
{
    // Command is read from the canvas's input, as this runs from the bounds update, which carries
    // no mouse event.
    const bool command = canvas.getInputSource().getModifiers().isCommandDown();
    const bool moving = dragMoves;
    const std::string numbers = G::readout(moving, frame, start);
    const char *label = moving ? "move" : G::scalingLabel(mode, command);
    // With layout bubbles on, label and numbers go in one line to a bubble by the frame, and the
    // headline stays empty. Otherwise headline and numbers go to the clue text separately.
    if (g_plix_layoutbubbles) {
        lastHeadline.clear();
        lastReadout = std::string(str_tr(label)) + ": " + numbers;
        showScaleAssistanceComponentAt(frame, lastReadout);
        return;
    }
    // Compares the label before translation, so this text must stay equal to the one scalingLabel
    // returns.
    const bool spacing = !moving && std::string(label) == "scale spacing";
    lastHeadline = str_tr(moving ? "Move Objects" : spacing ? "Scale Object Spacing" : "Scale Objects");
    lastReadout = numbers;
    g_appobject_seams.jclue_writetext(0, lastHeadline.c_str(), lastReadout.c_str());
}

// Makes the bubble the first time it is needed and keeps it for the following steps. If none could
// be made, showing it does nothing.
void BoxScalingComponent::makeScaleAssistanceComponent()
{
    if (bubble == nullptr)
        bubble = g_patcherview_layoutbubbleseams.make();
}

void BoxScalingComponent::showScaleAssistanceComponentAt(const t_rect &r, const std::string &text)
{
    makeScaleAssistanceComponent();
    if (bubble == nullptr)
        return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas.canvasToScreen(r.x, r.y, x0, y0);
    canvas.canvasToScreen(r.x + r.width, r.y + r.height, x1, y1);
    // The bubble is kept 10 pixels clear of the frame on each side: a frame at (200,300) sized 100
    // by 50 gives (190,290) sized 120 by 70. A makeSpace frame dragged past its own corner has a
    // negative size, which counts as 0.
    const juce::Rectangle<int> around = juce::Rectangle<int>(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)).expanded(10);
    g_patcherview_layoutbubbleseams.show(bubble.getComponent(), around.getX(), around.getY(),
                                         std::max(0, around.getWidth()), std::max(0, around.getHeight()),
                                         text.c_str());
}

void BoxScalingComponent::freeScaleAssistanceComponent()
{
    if (juce::Component *b = bubble.getComponent()) {
        // Let go of before the fade starts, so a new drag makes its own bubble and does not write
        // into the one fading out.
        bubble = nullptr;
        g_patcherview_layoutbubbleseams.fadeoutanddelete(b);
    }
}

/* ------------------------------------------------------------------------------------------------ painting */

void BoxScalingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    juce::Colour colour = customColour;
    // Without a custom colour the overlay contrasts with the patcher's editing background, or with
    // white when there is no patcher, and is drawn at 0.75 opacity.
    if (!hasCustomColour) {
        t_jrgba bg{1, 1, 1, 1};
        if (t_jpatcher *p = canvas.getHost().getPatcherForEditing())
            jpatcher_get_editing_bgcolor(p, &bg);
        const t_jrgba c = jgraphics_jrgba_contrasting(&bg, 0.75);
        colour = juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, 0.75f);
    }
    g.setColour(colour);
    // The handle rectangles count from the frame's corner, which lies margin inside the component;
    // the half unit shifts the one-unit strokes along with it.
    const auto t = juce::AffineTransform::translation((float)(margin - 0.5), (float)(margin - 0.5)).followedBy(transform);
    const juce::PathStrokeType stroke(1.0f);
    // Just the overlay on the hide-when-dragging layer reduces itself to the dragged handle. In
    // makeSpace it sits on the patching tools layer and keeps its outline and handles during the
    // drag.
    const bool dragging = movingBegun && getParentComponent() == canvas.getHideWhenDraggingLayer();
    auto strokeRect = [&](juce::Rectangle<float> r) {
        juce::Path p;
        p.addRectangle(r);
        g.strokePath(p, stroke, t);
    };
    if (wantsRectangles) {
        for (SizingMode m : G::handlePositions)
            if (!dragging || m == dragged)
                strokeRect(getRectangleBounds(m));
    }
    if (!dragging)
        strokeRect(getRectangleBounds(SizingMode::move));
}
