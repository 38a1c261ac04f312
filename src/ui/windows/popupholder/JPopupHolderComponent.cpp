/*
** The popup holder's window: placement, showing and hiding, following, the frame and its mouse. The view is
** reached only by message ("patchercomponent", "patchercontentcomponent", "visible", "bgcolor"), the owner
** view by "rect", "getcomponent" and "gettoolbaritemscreenboundsandbar". Invariant: the follower exists only
** while the holder is shown with "followownerview" set.
*/
#include "ui/windows/popupholder/JPopupHolderComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_windowowner.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/windows/popupholder/PopupAnimator.h"
#include "ui/windows/popupholder/PopupPlacement.h"
#include "ui/windows/popupholder/WindowFollower.h"

#include <cassert>

namespace {

// Null when there is no view, when the view has no method for the selector, or when that method
// writes nothing. The answer is written through an untyped pointer, so the selector must be one
// that yields a juce::Component pointer.
juce::Component *view_component(object *view, symbol *selector)
{
    juce::Component *c = nullptr;
    if (view && zgetfn(view, selector))
        object_method(view, selector, &c);
    return c;
}

juce::Rectangle<double> view_rect(object *view)
{
    // The zeros stand when there is no view, which gives an empty rectangle at the origin.
    double r[4] = {0, 0, 0, 0};
    if (view)
        object_attr_getdouble_array(view, csym_rect, 4, r);
    return {r[0], r[1], r[2], r[3]};
}

} // namespace

JPopupHolderComponent::JPopupHolderComponent(object *view)
    : popupView(view)
{
    setPatcherComponent(view_component(view, csym_patchercomponent));
    setWantsKeyboardFocus(wantsFocus);
    contentComponent = view_component(view, psym_patchercontentcomponent);
    // The content's own clicks, not its children's: a click on the canvas's empty background.
    if (contentComponent != nullptr)
        contentComponent->addMouseListener(this, false);
}

JPopupHolderComponent::~JPopupHolderComponent()
{
    // A holder growing in stops here. A closed one is hidden: its picture shrinks on in a window of the
    // animator's, which ends it (at the latest when the library shuts down).
    if (auto *animator = PopupAnimator::existing(); animator != nullptr && isVisible())
        animator->cancelAnimation(this, false);
    // The follower was made with a pointer to this holder, so it ends while the holder is still
    // whole.
    follower.reset();
    if (contentComponent != nullptr)
        contentComponent->removeMouseListener(this);
    if (clickScreen != nullptr)
        clickScreen->removeMouseListener(this);
    clickScreen.reset();
}

// The one source of the frame's insets: setPatcherComponentBounds adds them around the view and
// resized takes them off again, so both must use this or the view would change size on the way.
juce::BorderSize<int> JPopupHolderComponent::getBorderSize() const
{
    return PopupPlacement::borderSize(borderThickness, drawArrow, arrowSide, arrowSize);
}

// Takes the view's component in as a child and fits the holder around it. The previous one is
// removed, not deleted. Null leaves the holder without a view and its bounds as they were.
void JPopupHolderComponent::setPatcherComponent(juce::Component *c)
{
    if (patcherComponent != nullptr)
        removeChildComponent(patcherComponent.getComponent());
    patcherComponent = c;
    if (c == nullptr)
        return;
    addAndMakeVisible(c, 0);
    c->toFront(false);
    setPatcherComponentBounds(c->getBounds());
}

void JPopupHolderComponent::setPatcherComponentBounds(juce::Rectangle<int> r)
{
    // With a border of 2 on each side, a view at (100, 50) of 300 x 200 gives a holder at (98, 48)
    // of 304 x 204; resized then lays the view inside.
    setBounds(getBorderSize().addedTo(r));
}

void JPopupHolderComponent::setBorderThickness(float thickness)
{
    if (thickness != borderThickness) {
        // The frame grows outwards: from 1 to 4, d is -3, so the holder moves 3 left and up and
        // gains 6 in width and height. The difference is cut to whole pixels, so from 1 to 1.5 the
        // bounds stay.
        const int d = (int)(borderThickness - thickness);
        borderThickness = thickness;
        setBounds(getX() + d, getY() + d, getWidth() - 2 * d, getHeight() - 2 * d);
    }
    // Called directly because setBounds does so only when the size changes, which a change of less
    // than a pixel does not cause.
    resized();
    repaint();
}

void JPopupHolderComponent::resized()
{
    const juce::Rectangle<int> inside = getBorderSize().subtractedFrom(getLocalBounds());
    if (juce::Component *c = patcherComponent.getComponent()) {
        auto *viewport = dynamic_cast<PatcherComponent *>(c) ? static_cast<PatcherComponent *>(c)->getViewport()
                                                              : nullptr;
        // The scroll position is read before the view is resized and put back after, since
        // resizing can move it.
        const juce::Point<int> position = viewport ? viewport->getViewPosition() : juce::Point<int>();
        c->setBounds(inside);
        if (viewport)
            viewport->setViewPosition(position.x, position.y);
    }
    if (clickScreen != nullptr)
        clickScreen->setBounds(inside);
}

void JPopupHolderComponent::setAnchor(juce::Component *c, int barPosition)
{
    anchor = c;
    anchorBar = barPosition;
}

// On false both outputs keep the values they came with, and the callers here rely on that instead
// of testing the result. An anchor goes before the toolbar command, and one with empty screen
// bounds fails without falling back to it.
bool JPopupHolderComponent::getToolbarButtonRectAndBar(juce::Rectangle<int> &button, int &barPosition) const
{
    if (anchor != nullptr) {
        if (anchor->getScreenBounds().isEmpty())
            return false;
        button = anchor->getScreenBounds();
        barPosition = anchorBar;
        return true;
    }
    if (!ownerView || !toolbarCommand)
        return false;
    double r[4] = {0, 0, 0, 0};
    t_atom_long bar = 0;
    object_method(ownerView, gensym("gettoolbaritemscreenboundsandbar"), toolbarCommand, r, &bar);
    // Written as a negated test so that a NaN size is refused as well as zero or less.
    if (!(r[2] > 0 && r[3] > 0))
        return false;
    button = PopupPlacement::enclosing(r[0], r[1], r[2], r[3]);
    barPosition = (int)bar;
    return true;
}

// Works from the holder's current size, so that must be settled first. Does nothing without a
// toolbar command or an anchor.
void JPopupHolderComponent::positionNearToolbarButton()
{
    if (!toolbarCommand && anchor == nullptr)
        return;
    PopupPlacement::NearButton facts;
    facts.owner = view_rect(ownerView);
    getToolbarButtonRectAndBar(facts.button, facts.barPosition);
    facts.width = getWidth();
    facts.height = getHeight();
    facts.drawArrow = drawArrow;
    facts.arrowSize = arrowSize;
    facts.toolbarOffset = toolbarOffset;
    facts.insideToolbar = positionInsideToolbar;
    const PopupPlacement::Placed placed = PopupPlacement::placeNearButton(facts);
    arrowTip = placed.tip;
    // Stored before setBounds, because the resized that it triggers takes the border, and with it
    // the arrow's side, from here.
    arrowSide = placed.arrowSide;
    setBounds(placed.bounds);
}

void JPopupHolderComponent::adjustBoundsToKeepOnScreen()
{
    juce::Rectangle<int> button;
    int bar = 0;
    getToolbarButtonRectAndBar(button, bar);
    const juce::Rectangle<int> bounds = getBounds();
    // The display is the one for the holder's centre; when there is none, the bounds are left
    // alone.
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(bounds.getCentre());
    if (display == nullptr)
        return;
    setBounds(PopupPlacement::keepOnScreen(bounds, display->totalArea, button));
}

// Windows are compared, not components: a target in the window already followed keeps the present
// follower. A null target ends the following.
void JPopupHolderComponent::followComponent(juce::Component *target)
{
    juce::Component *top = target ? target->getTopLevelComponent() : nullptr;
    if (follower != nullptr && top != nullptr && follower->getFollowed() == top)
        return;
    follower.reset();
    if (target != nullptr)
        follower = std::make_unique<WindowFollower>(this, target, followEdges);
}

void JPopupHolderComponent::addWindowFollower()
{
    if (ownerView && followOwnerView)
        followComponent(view_component(ownerView, csym_getcomponent));
}

void JPopupHolderComponent::removeWindowFollower()
{
    if (follower != nullptr && follower->getFollowed() != nullptr)
        follower.reset();
}

void JPopupHolderComponent::vis(bool shouldBeModal)
{
    // 1, 2.
    addWindowFollower();
    // Settled before the animation, which takes the bounds at that moment as the ones to grow to.
    adjustBoundsToKeepOnScreen();
    // 3, 4.
    if (animationTime > 0)
        animateVisible();
    else
        setVisible(true);
    // This makes the native window, which setNativeOwner needs: without a peer it returns at once.
    addToDesktop(ignoreKeyPresses ? juce::ComponentPeer::windowIgnoresKeyPresses : 0);
    // 5. Owned by the followed window, the popup stays in front of it (the follower moves it along).
    if (follower != nullptr)
        if (juce::Component *followed = follower->getFollowed())
            setNativeOwner(followed);
    // 6.
    if (getWantsKeyboardFocus())
        grabKeyboardFocus();
    // 7.
    modal = shouldBeModal;
    // False: entering the modal state takes no focus itself, as that was decided in the step
    // before.
    if (modal)
        enterModalState(false);
}

// The order matters: the native owner is released while the window still exists, and the closing
// animation starts while the holder is still visible. When the view's answer has already run these
// steps, the outer run finds the holder hidden and starts no second animation.
void JPopupHolderComponent::invis()
{
    // 1. A visible view answers with "invis", which runs these steps once more.
    if (popupView)
        object_attr_setlong(popupView, csym_visible, 0);
    // 2.
    removeWindowFollower();
    // 3.
    setNativeOwner(nullptr);
    // 4, 5.
    if (animationTime > 0 && isVisible())
        animateInvisible();
    // False also counts a modal state that lies beneath another modal component's.
    if (isCurrentlyModal(false))
        exitModalState(0);
    setVisible(false);
    removeFromDesktop();
    nativeOwner = 0;   // a later window of this holder is a new one, owned by nothing yet
}

// Null releases the window from its owner. An owner that has no window yet changes nothing, rather
// than releasing the present one.
void JPopupHolderComponent::setNativeOwner(juce::Component *owner)
{
    assert(juce::MessageManager::existsAndIsCurrentThread());
    auto *peer = getPeer();
    if (peer == nullptr)
        return;
    auto *ownerPeer = owner != nullptr ? owner->getPeer() : nullptr;
    if (owner != nullptr && ownerPeer == nullptr)
        return;
    const auto window = (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
    const auto ownerWindow = ownerPeer != nullptr ? (unsigned long)(juce::pointer_sized_uint)ownerPeer->getNativeHandle() : 0ul;
    if (ownerWindow == nativeOwner)
        return;
    // Remembered only on success, so a failed call is tried again next time instead of being
    // skipped as unchanged.
    if (platform_windowowner_set(window, ownerWindow))
        nativeOwner = ownerWindow;
}

void JPopupHolderComponent::animateVisible()
{
    // Read before the holder is cut down to the strip it grows from; it is made visible only after
    // that, so the full size does not flash up first.
    const juce::Rectangle<int> finalBounds = getBounds();
    setBounds(PopupPlacement::growStrip(finalBounds, animationGrowPosition));
    setVisible(true);
    PopupAnimator::get().animateComponent(this, finalBounds, 1.0f, animationTime, false, 3.0, 0.0);
}

void JPopupHolderComponent::animateInvisible()
{
    PopupAnimator::get().animateComponent(
        this, PopupPlacement::growStrip(getBounds(), animationGrowPosition), 1.0f, animationTime, true, 3.0, 0.0);
}

juce::Colour JPopupHolderComponent::getBackgroundColor() const
{
    double c[4] = {0, 0, 0, 0.5};
    if (popupView && object_attr_getdouble_array(popupView, gensym("bgcolor"), 4, c) == 4)
        return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
    // A short answer may have overwritten part of c, so the fallback is built afresh.
    return juce::Colours::black.withAlpha(0.5f);
}

void JPopupHolderComponent::paint(juce::Graphics &g)
{
    const juce::Colour background = getBackgroundColor();
    const float t = borderThickness;
    if (drawArrow) {
        juce::Rectangle<int> body = getLocalBounds();
        if (juce::Component *c = patcherComponent.getComponent())
            body = c->getBounds();
        // The tip is kept in screen coordinates and converted at each paint, so it stays put when
        // the holder's bounds shift.
        const juce::Path path = PopupPlacement::borderPath(body, cornerSize, true, getLocalPoint(nullptr, arrowTip),
                                                           arrowSide, arrowSize);
        if (background.getAlpha() != 0) {
            g.setColour(background);
            g.fillPath(path);
        }
        if (t > 0 && borderColour.getAlpha() != 0) {
            g.setColour(borderColour);
            g.strokePath(path, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        return;
    }
    if (background.getAlpha() != 0) {
        g.setColour(background);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize);
    }
    if (t > 0 && borderColour.getAlpha() != 0) {
        g.setColour(borderColour);
        // The stroke lies half on each side of its outline, hence the inset: with t of 4 and a
        // width of 200 the outline runs from 2 to 198 and the stroke fills 0 to 4 and 196 to 200.
        g.drawRoundedRectangle(t / 2, t / 2, (float)getWidth() - t, (float)getHeight() - t, cornerSize, t);
    }
}

// Also receives presses on the content's background and on the click screen, where the holder is a
// listener.
void JPopupHolderComponent::mouseDown(const juce::MouseEvent &)
{
    if (follower != nullptr)
        if (juce::Component *followed = follower->getFollowed())
            followed->toFront(true);
    dragOrigin = getPosition();
}

void JPopupHolderComponent::mouseDrag(const juce::MouseEvent &e)
{
    // The whole offset is added to the position at the press, so steps do not add up errors: from
    // (100, 50), an offset of (12, -5) gives (112, 45).
    if (canDragBackground)
        setTopLeftPosition(dragOrigin + e.getOffsetFromDragStart());
}

void JPopupHolderComponent::inputAttemptWhenModal()
{
    if (!modal)
        return;
    // Leaving the modal state and hiding can move the focus; the flag keeps
    // focusOfChildComponentChanged from closing the holder a second time meanwhile.
    closing = true;
    exitModalState(0);
    invis();
    closing = false;
}

void JPopupHolderComponent::focusOfChildComponentChanged(FocusChangeType)
{
    // True counts focus in a child, so moving between the view's own fields does not close the
    // popup.
    if (modal && getWantsKeyboardFocus() && !closing && !hasKeyboardFocus(true)) {
        exitModalState(0);
        invis();
    }
}

// The click screen is made only once blocking is wanted. After that it is kept, and turning
// blocking off just lets clicks through to the view.
void JPopupHolderComponent::setupClickScreenComponent()
{
    if (clickScreen == nullptr) {
        if (!clickScreenBlocksMouse)
            return;
        clickScreen = std::make_unique<juce::Component>();
        addAndMakeVisible(clickScreen.get());
        clickScreen->toFront(false);
        clickScreen->addMouseListener(this, false);
    }
    clickScreen->setInterceptsMouseClicks(clickScreenBlocksMouse, false);
    // Gives the click screen its bounds, the same as the view's.
    resized();
}
