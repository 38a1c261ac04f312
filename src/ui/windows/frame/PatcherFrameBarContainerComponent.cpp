/*
** The sliding bar slot: its vertical offset is 0 when slid out and minus its height when slid in, so the
** vertical positioner alone decides where it sits; the animator only eases it between the two places.
*/
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"

#include "ui/windows/frame/MessageThreadCheck.h"
#include "ui/windows/frame/ComponentPositioner.h"

#include <cassert>

// The positioners tie the slot to the left toolbar's right edge, the anchor's bottom edge and the
// right toolbar's left edge. They are made before setBarComponent is called, since that ends in
// updatePositioners, which dereferences all three.
PatcherFrameBarContainerComponent::PatcherFrameBarContainerComponent(juce::Component &leftToolbar,
                                                                     juce::Component &rightToolbar,
                                                                     juce::Component &anchor, juce::Component *b)
{
    assert(onMessageThread());
    leftPositioner = std::make_unique<ComponentPositioner>(leftToolbar, *this, ComponentPositioner::rightEdge, false);
    verticalPositioner = std::make_unique<ComponentPositioner>(anchor, *this, ComponentPositioner::bottomEdge, true);
    rightPositioner = std::make_unique<ComponentPositioner>(rightToolbar, *this, ComponentPositioner::leftEdge, false);
    setBarComponent(b);
}

PatcherFrameBarContainerComponent::~PatcherFrameBarContainerComponent()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
}

void PatcherFrameBarContainerComponent::updatePositioners()
{
    // The offset is set before verticalPositioner places the slot: a 26 pixel slot that is slid in
    // gets -26.
    verticalPositioner->setOffset(slidOut ? 0 : -getHeight());
    leftPositioner->updateBounds();
    verticalPositioner->updateBounds();
    rightPositioner->updateBounds();
}

void PatcherFrameBarContainerComponent::setBarComponent(juce::Component *newBar)
{
    assert(onMessageThread());
    auto *old = bar.getComponent();
    // The picture is taken while the old bar is still a child; a slot without area has nothing to
    // capture.
    if (old != nullptr && newBar == nullptr && getWidth() > 0 && getHeight() > 0)
        snapshot = createComponentSnapshot(getLocalBounds());
    if (old != nullptr && old != newBar)
        removeChildComponent(old);
    bar = newBar;
    if (newBar != nullptr) {
        snapshot = {};
        setSize(newBar->getWidth(), newBar->getHeight());
        addAndMakeVisible(newBar);
    }
    updatePositioners();
    // setSize does not call resized when the size stays the same, so the new bar is fitted here as
    // well.
    resized();
}

void PatcherFrameBarContainerComponent::animateBar(bool slideOut, int milliseconds)
{
    assert(onMessageThread());
    if (slidOut == slideOut)
        return;
    slidOut = slideOut;
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // Cancelling with false leaves the slot where it is, so a slide reversed halfway starts from
    // there. With slidOut already flipped, updatePositioners moves the slot to its goal; after
    // reads that goal, and the slot is put back to be eased there.
    animator.cancelAnimation(this, false);
    const auto before = getBounds();
    updatePositioners();
    const auto after = getBounds();
    if (milliseconds >= 1 && before != after) {
        setBounds(before);
        animator.animateComponent(this, after, 1.0f, milliseconds, false, 3.0, 0.0);
    }
}

void PatcherFrameBarContainerComponent::paint(juce::Graphics &g)
{
    if (bar == nullptr && snapshot.isValid())
        g.drawImageAt(snapshot, 0, 0);
}

void PatcherFrameBarContainerComponent::resized()
{
    if (auto *b = bar.getComponent())
        b->setBounds(getLocalBounds());
}
