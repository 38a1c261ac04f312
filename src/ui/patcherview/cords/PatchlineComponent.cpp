/*
** Cord components hand the painting and the hit test to the cord itself; the component only places the cord
** in canvas coordinates, adds the hover shadow and keeps the handles of a selected cord.
*/
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineBubbleSeams.h"
#include "ui/patcherview/cords/PatchlineInfoBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineMessageAnimation.h"

#include "graphics/context/jgraphics_context.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/highlight/BoxHighlighting.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>
#include <cmath>

// Turns the state of one cord model into what the canvas shows, and turns canvas pixels back into
// questions the model can answer. Notices of a new shape, hover, selection, pulsation or a
// watchpoint message come in through public methods, which create, place or delete the decorations
// to match. Handles and decorations sit on layers of the canvas but belong to this object, so they
// do not follow it by themselves and have to be placed again when the cord moves. Hover and
// selection are stored before the updates that read them.
const juce::Identifier PatchlineComponent::PROP_PATCHLINECOMPONENT("PatchlineComponent");

namespace {

/* Half-way values go to the even neighbour (the default rounding mode). */
int roundHalfEven(double v) noexcept
{
    // With the default mode 3.5 gives 4, but 10.5 gives 10.
    return (int)std::nearbyint(v);
}

} // namespace

PatchlineComponent::PatchlineComponent(PatcherComponent &c, std::unique_ptr<PatchlineModel> m)
    : PatcherCanvasCord(c.getZoomController()), canvas(c), model(std::move(m))
{
    assert(systhread_ismainthread());
    // Tests the member, because the parameter m was emptied by the move.
    assert(model != nullptr);
    getProperties().set(PROP_PATCHLINECOMPONENT, true);
    getProperties().set(PatcherComponent::PROP_SELECTED, false);
    // The canvas decides what the mouse is over by asking hitTest itself.
    setInterceptsMouseClicks(false, false);
    // Comes last because the badge receives this component and may ask it for its model and
    // canvas. A cord that is already disabled thus shows its badge from the start.
    updateBadge();
}

PatchlineComponent::~PatchlineComponent()
{
    assert(systhread_ismainthread());
    // The safe pointer does not own the bubble and turns null if something else deleted it, so
    // this delete cannot hit it twice.
    if (auto *bubble = watchpointDisplay.getComponent())
        delete bubble;
    setComponentEffect(nullptr);
    // The animation goes before the badge because it was handed a plain pointer to that badge when
    // it was made.
    messageAnimation.reset();
    infoBadge.reset();
    badge.reset();
    handles.clear();
}

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    auto r = model->getBounds();
    x = r.getX(), y = r.getY(), width = r.getWidth(), height = r.getHeight();
}

bool PatchlineComponent::isSelected() const
{
    return (bool)getProperties()[PatcherComponent::PROP_SELECTED];
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    // The transform only scales: moving the origin to canvas (0, 0) in the world, less our own position,
    // lets the cord draw in canvas coordinates.
    int originX = 0, originY = 0;
    getZoomController().canvasToComponentPosition(0, 0, getParentComponent(), originX, originY);
    // Example: with canvas (0, 0) at parent pixel (100, 50) and this component at (130, 70), the
    // origin becomes (-30, -20), so the part of the cord under the component lands inside it.
    g.setOrigin(juce::Point<int>(originX, originY) - getPosition());
    if (mouseOver) {
        juce::Path outline = model->getStrokedPath();
        outline.applyTransform(transform);
        // The zoom transform has no rotation: its scale is the root of its determinant.
        const int radius = roundHalfEven(2.0 * std::sqrt(std::abs((double)transform.getDeterminant())));
        // Drawn before the cord so that the cord covers its own shadow. The radius follows the
        // zoom: a scale of 1.5 has determinant 2.25, whose root doubled gives 3 pixels.
        juce::DropShadow(juce::Colours::black, radius, {0, 0}).drawForPath(g, outline);
    }
    double x = 0, y = 0, w = 0, h = 0;
    getBoundsCanvasRelative(x, y, w, h);
    t_jgraphics *jg = jgraphics_create_internal(&g, transform, w, h);
    if (!jg)
        return;
    // Selected cords paint as unselected while boxes are dragged.
    model->paint(jg, isSelected() && !canvas.isMovingBoxes(), mouseOver);
    // The context wraps the Graphics of this one call, so it must not outlive the paint.
    jgraphics_destroy(jg);
}

void PatchlineComponent::resized()
{
    for (auto &h : handles)
        if (h->isShowing())
            h->update();
    canvas.updateHandlesOfMovedCord(*this);
}

void PatchlineComponent::moved()
{
    // Needed beside resized because JUCE calls only moved when the position changes and the size
    // stays the same.
    canvas.updateHandlesOfMovedCord(*this);
}

void PatchlineComponent::updateHandlesForArea(const juce::Rectangle<int> &area, bool mayDrop)
{
    assert(systhread_ismainthread());
    if (!isSelected())
        return;
    // Handles that already exist are left alone here, so repeated calls while the view scrolls do
    // not build them anew.
    if (area.intersects(getPlacedBounds())) {
        if (!handles.empty())
            return;
        const auto n = (int)model->getAllPoints().size();
        if (n == 0)
            return;
        addHandle(std::make_unique<PatchlineHandleComponent>(*this, 0));
        // The second handle takes the index of the last point: a cord of 4 points gets handles 0
        // and 3.
        addHandle(std::make_unique<PatchlineHandleComponent>(*this, n - 1));
    } else if (mayDrop && !handles.empty() && canvas.getActivePatchlineHandleComponent() == nullptr) {
        handles.clear();
    }
}

int PatchlineComponent::hitSquareSide(double zoom) noexcept
{
    // Zoom 1 gives 3.5 and so a side of 4, zoom 2 gives 7, and zoom 0.1 gives 0.35, which rounds
    // to 0 and is raised to 1. Without that minimum the square would be empty on a far zoomed-out
    // canvas.
    const float side = 3.5f * (float)zoom;
    if (!std::isfinite(side))
        return 1;
    return juce::jmax(1, roundHalfEven((double)side));
}

bool PatchlineComponent::hitTest(int x, int y)
{
    return hitTest(x, y, nullptr);
}

bool PatchlineComponent::hitTest(int x, int y, long *segment)
{
    const int side = hitSquareSide(canvas.getZoomFactor());
    // Adding getX and getY turns component pixels into the parent pixels intersects expects.
    // Subtracting half the side centres the square on the pointer: side 4 at parent x 50 covers 48
    // up to 52.
    return intersects({x + getX() - side / 2, y + getY() - side / 2, side, side}, segment);
}

bool PatchlineComponent::intersects(juce::Rectangle<int> rect, long *segment)
{
    const auto bounds = getPlacedBounds();
    if (!rect.intersects(bounds))
        return false;
    // The model is not asked here, so segment keeps whatever the caller put in it. A caller that
    // reads it after a true result must set it beforehand.
    if (rect.contains(bounds))
        return true;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both corners are converted, rather than one corner and the size, so that the width and
    // height passed to the model are in canvas units too.
    canvas.worldToCanvas(rect.getX(), rect.getY(), x1, y1);
    canvas.worldToCanvas(rect.getRight(), rect.getBottom(), x2, y2);
    long hit = -1;
    if (!model->hitTest((float)x1, (float)y1, (float)(x2 - x1), (float)(y2 - y1), hit) || hit < 0)
        return false;
    if (segment)
        *segment = hit;
    return true;
}

void PatchlineComponent::getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2)
{
    x1 = y1 = x2 = y2 = 0;
    const auto points = model->getAllPoints();
    // Starting below zero lets a segment of length 0 win, so a cord whose points all coincide
    // reports that point instead of (0, 0). Squared lengths are enough for comparing: (0,0),
    // (3,4), (3,9) gives 25 twice, and the strict test keeps the first.
    double best = -1;
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
        const double d = dx * dx + dy * dy;
        if (d > best) {
            best = d;
            x1 = points[i - 1].x, y1 = points[i - 1].y, x2 = points[i].x, y2 = points[i].y;
        }
    }
}

void PatchlineComponent::notify_linechanged()
{
    assert(systhread_ismainthread());
    updateComponentBounds();
    repaint();
    updateBadge();
    // Only queues the message, so listeners run later from the message loop and then read the
    // bounds already set above.
    if (changes)
        changes->sendChangeMessage();
}

void PatchlineComponent::addChangeListener(juce::ChangeListener *listener)
{
    assert(systhread_ismainthread());
    if (!changes)
        changes = std::make_unique<juce::ChangeBroadcaster>();
    changes->addChangeListener(listener);
}

void PatchlineComponent::removeChangeListener(juce::ChangeListener *listener)
{
    // The broadcaster stays after its last listener has gone, so isHeld goes on returning true for
    // this cord.
    if (changes)
        changes->removeChangeListener(listener);
}

void PatchlineComponent::dispatchPendingMessages()
{
    if (changes)
        changes->dispatchPendingMessages();
}

void PatchlineComponent::setMouseIsOver(bool over)
{
    assert(systhread_ismainthread());
    mouseOver = over;
    updateBadge();
    // Reads mouseOver, so the flag must be set first. With false as the argument, the end of a
    // hover deletes the channel-count badge.
    updateTemporaryBadge(false);
    repaint();
}

void PatchlineComponent::hiliteConnectedInletAndOutlet(bool on)
{
    assert(systhread_ismainthread());
    // A box far from the view has no component to light up (nothing of it is on the screen).
    auto component = [this](void *box) { return box ? canvas.findBoxComponent(box) : nullptr; };
    // The two ends are handled separately, so a missing component at one end does not stop the
    // other from being lit or cleared. Port -1 clears.
    if (auto *source = component(model->getBox1()))
        boxhighlight_setport(source, on ? model->getOutletNum() : -1, true);
    if (auto *destination = component(model->getBox2()))
        boxhighlight_setport(destination, on ? model->getInletNum() : -1, false);
}

void PatchlineComponent::addHandle(std::unique_ptr<PatchlineHandleComponent> handle)
{
    // The handle places itself on the hide-when-dragging layer (hidden while boxes move).
    handle->update();
    handles.push_back(std::move(handle));
}

std::unique_ptr<PatchlineHandleComponent> PatchlineComponent::releaseHandle(PatchlineHandleComponent *handle)
{
    for (auto i = handles.begin(); i != handles.end(); ++i)
        if (i->get() == handle) {
            auto kept = std::move(*i);
            handles.erase(i);
            return kept;
        }
    return nullptr;
}

void PatchlineComponent::selectionStatusChanged(bool selected)
{
    assert(systhread_ismainthread());
    // Must precede updateHandlesForArea, which returns at once while this property is false.
    getProperties().set(PatcherComponent::PROP_SELECTED, selected);
    updateBadge();
    if (selected) {
        updateHandlesForArea(canvas.getSizingHandleArea(), false);
        return;
    }
    // A handle being dragged survives the deselection its drag may cause.
    auto kept = releaseHandle(dynamic_cast<PatchlineHandleComponent *>(canvas.getActivePatchlineHandleComponent()));
    // Deletes every handle still in the array, which is why the active one has to be taken out
    // beforehand. If the active handle belongs to another cord or there is none, kept is null and
    // all go.
    handles.clear();
    if (kept)
        handles.push_back(std::move(kept));
}

void PatchlineComponent::movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle)
{
    assert(systhread_ismainthread());
    if (!handle)
        return;
    PatchlineComponent *owner = handle->getLine();
    std::unique_ptr<PatchlineHandleComponent> moved;
    if (owner && owner != this)
        moved = owner->releaseHandle(handle);
    if (!moved)
        return;   // already ours, or not held by any cord: nothing to take over
    // Follows releaseHandle because getLine has to name the old owner until the handle has left
    // that owner's array. Ownership passes through moved, so the handle is not deleted on the way.
    handle->setLine(*this);
    handles.push_back(std::move(moved));
}

/* ---- decorations ---- */

namespace {

/* On top of the patching-tools layer (a canvas without one shows no decorations). */
void addOnTop(PatcherComponent &canvas, juce::Component &c)
{
    if (auto *layer = canvas.getPatchingToolsLayer())
        layer->addAndMakeVisible(c);
}

} // namespace

void PatchlineComponent::updateBadge()
{
    assert(systhread_ismainthread());
    if (model->hasWatchpoint() || model->isDisabled()) {
        if (!badge) {
            badge = std::make_unique<PatchlineBadgeComponent>(*this);
            addOnTop(canvas, *badge);
        }
        badge->updateComponentBounds();
        badge->repaint();
        return;
    }
    if (!badge)
        return;
    // An animation made with this badge ends with it.
    if (messageAnimation && messageAnimation->wasMadeWithBadge())
        messageAnimation.reset();
    badge.reset();
}

void PatchlineComponent::showTemporaryBadge()
{
    infoBadge = std::make_unique<PatchlineInfoBadgeComponent>(*this);
    addOnTop(canvas, *infoBadge);
    infoBadge->updateComponentBounds();
    infoBadge->repaint();
}

void PatchlineComponent::updateTemporaryBadge(bool show)
{
    assert(systhread_ismainthread());
    if (!model->isMultichannelSignal())
        return;
    if (mouseOver || show) {
        if (!infoBadge) {
            showTemporaryBadge();
            return;
        }
        // Without a hover, a call with show true falls through and removes a badge that already
        // exists.
        if (mouseOver)
            return;
    }
    infoBadge.reset();
}

void PatchlineComponent::updatePulsation()
{
    assert(systhread_ismainthread());
    if (model->isPulsating()) {
        if (!messageAnimation) {
            // The badge pointer may be null, as a cord can pulsate without having a badge.
            messageAnimation = std::make_unique<PatchlineMessageAnimation>(*this, badge.get());
            addOnTop(canvas, *messageAnimation);
        }
        messageAnimation->triggerBreakpointAnimation();
        messageAnimation->updateComponentBounds();
    } else if (messageAnimation) {
        // The animation is kept here so that the continue run can be seen; endMessageAnimation
        // deletes it.
        messageAnimation->triggerContinueAnimation();
        messageAnimation->updateComponentBounds();
    }
}

void PatchlineComponent::watchpointGotMessage()
{
    assert(systhread_ismainthread());
    if (!badge)
        return;
    badge->repaint();
    // Passes the current bubble, or null if it has been deleted meanwhile, and keeps whichever one
    // comes back.
    watchpointDisplay = g_patchline_bubbleseams.watchpoint_show(*this, watchpointDisplay.getComponent());
}

void PatchlineComponent::endMessageAnimation(juce::Component *animation)
{
    // The comparison keeps a late call for an earlier animation from deleting its successor. When
    // the animation itself calls this, it is destroyed before the call returns and must not touch
    // its members afterwards.
    if (animation && animation == messageAnimation.get())
        messageAnimation.reset();
}
