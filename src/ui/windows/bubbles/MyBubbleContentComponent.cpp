/*
** Content bubbles (see MyBubbleContentComponent.h). The fade is the desktop windows' (DesktopFade), drawn
** through a transparency layer since a desktop window's own alpha is not applied on X11.
*/
#include "ui/windows/bubbles/MyBubbleContentComponent.h"

#include <cassert>

namespace
{

void assertBubbleThread()
{
    assert (juce::MessageManager::existsAndIsCurrentThread());
}

} // namespace

MyBubbleContentComponent::MyBubbleContentComponent()
{
    // Hidden from the start, so that the first fadeIn tells the fade that nothing is on screen
    // yet.
    setVisible (false);
}

MyBubbleContentComponent::~MyBubbleContentComponent()
{
    assertBubbleThread();
    // The target keeps a plain pointer to its listeners, so the bubble must unregister before it
    // goes.
    stopFollowing();
    stopTimer();
    fadeTimer.stopTimer();
}

void MyBubbleContentComponent::addToDesktopWithoutFocus()
{
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setWantsKeyboardFocus (false);
    // The peer exists only once addToDesktop has run. The click flags are read here once, so set
    // them before this call; later changes do not reach the window.
    if (auto* peer = getPeer())
    {
        peer->setInhibitBecomeFirstResponder (true);
        bool intercepts = false, childIntercepts = false;
        getInterceptsMouseClicks (intercepts, childIntercepts);
        if (! intercepts && ! childIntercepts)
            peer->setWindowIsTransparentToHitTest (true);
    }
}

void MyBubbleContentComponent::setFadeTimes (int fadeInMs, int fadeOutMs)
{
    fade.setTimes (fadeInMs, fadeOutMs);
}

void MyBubbleContentComponent::stopFollowing()
{
    if (auto* t = target.getComponent())
        t->removeComponentListener (this);
    target = nullptr;
}

void MyBubbleContentComponent::showContentAt (int x, int y, juce::Rectangle<int> area)
{
    setPosition (x, y, area);
    fadeIn();
}

// Placing and following come before the visibility tests: on a false answer for a component that
// is not null, the bubble still tracks it and is deleted when it goes.
bool MyBubbleContentComponent::showContentAt (juce::Component* component)
{
    assertBubbleThread();
    stopFollowing();
    if (component == nullptr)
        return false;
    const auto r = component->getScreenBounds();
    setPosition (r);
    target = component;
    component->addComponentListener (this);
    if (! juce::Process::isForegroundProcess())
        return false;
    // The bubble must not find itself over the corners.
    bool intercepts = false, childIntercepts = false;
    getInterceptsMouseClicks (intercepts, childIntercepts);
    setInterceptsMouseClicks (false, false);
    auto* targetPeer = component->getPeer();
    bool covered = false;
    for (auto corner : { r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight() })
    {
        auto* found = juce::Desktop::getInstance().findComponentAt (corner);
        // Windows are compared, not components, so a child or sibling in the target's own window
        // is no cover. One corner under another window, or over none, is enough to refuse.
        if (found == nullptr || found->getPeer() != targetPeer)
            covered = true;
    }
    setInterceptsMouseClicks (intercepts, childIntercepts);
    if (covered)
        return false;
    fadeIn();
    // With the mouse already over the bubble the countdown waits for mouseExit.
    if (duration > 0 && ! mouseOver)
        startTimer (duration);
    return true;
}

void MyBubbleContentComponent::fadeIn()
{
    // Showing again during a fade-out calls off the deletion, since applyFade deletes only while
    // this flag is set.
    fadingOut = false;
    applyFade (fade.show (isVisible(), juce::Time::getMillisecondCounter()));
}

void MyBubbleContentComponent::fadeOutAndDelete()
{
    assertBubbleThread();
    stopTimer();
    if (fade.getFadeOutMs() > 0 && isVisible())
    {
        // Set before the step is applied, because a step that hides at once must already delete.
        // No member may be touched after applyFade.
        fadingOut = true;
        applyFade (fade.hide (juce::Time::getMillisecondCounter()));
        return;
    }
    delete this;
}

void MyBubbleContentComponent::fadeOutAndDeleteBubble (juce::Component* bubble)
{
    // A null bubble fails the cast and reaches delete, which does nothing.
    if (auto* b = dynamic_cast<MyBubbleContentComponent*> (bubble))
        b->fadeOutAndDelete();
    else
        delete bubble;
}

void MyBubbleContentComponent::fadeTick()
{
    applyFade (fade.tick (juce::Time::getMillisecondCounter()));
}

// The hide step stays last since it may delete the bubble; callers must return without using it. A
// hide without fadingOut leaves the bubble alive for another showing.
void MyBubbleContentComponent::applyFade (const DesktopFadeStep& step)
{
    if (step.stopTimer)
        fadeTimer.stopTimer();
    if (step.show)
        setVisible (true);
    if (step.repaint)
        repaint();
    if (step.startTimer)
        fadeTimer.startTimer (DesktopFade::tickMs);
    if (step.hide)
    {
        setVisible (false);
        if (fadingOut)
            delete this;
    }
}

// Runs the whole placement again, so the bubble can switch sides as its target moves.
void MyBubbleContentComponent::updatePosition()
{
    if (auto* t = target.getComponent())
        setPosition (t->getScreenBounds());
}

void MyBubbleContentComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    // Stops the stay countdown only; the fade has its own timer and carries on.
    stopTimer();
}

void MyBubbleContentComponent::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    // Starts the full duration again, not the remainder: with 3000 the bubble stays 3000 ms after
    // each exit. During a fade-out a new countdown would only ask for the deletion again.
    if (duration > 0 && ! fadingOut)
        startTimer (duration);
}

void MyBubbleContentComponent::timerCallback()
{
    fadeOutAndDelete();
}

void MyBubbleContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    updatePosition();
}

// Deletes at once, without the fade-out. Every caller must end here.
void MyBubbleContentComponent::targetGone()
{
    stopFollowing();
    delete this;
}

void MyBubbleContentComponent::componentBeingDeleted (juce::Component&)
{
    targetGone();
}

void MyBubbleContentComponent::componentVisibilityChanged (juce::Component& c)
{
    if (! c.isVisible())
        targetGone();
}

void MyBubbleContentComponent::componentParentHierarchyChanged (juce::Component& c)
{
    // isShowing also looks at the parents and the window, so this catches a target taken out of
    // its window while its own visible flag stays set.
    if (! c.isShowing())
        targetGone();
}

void MyBubbleContentComponent::paint (juce::Graphics& g)
{
    const float opacity = fade.getOpacity();
    if (opacity >= 1.0f)
    {
        MyBubbleComponent::paint (g);
        return;
    }
    // The layer fades body, outline and content as one picture; fading each alone would let the
    // body show through what is drawn on it.
    g.beginTransparencyLayer (opacity);
    MyBubbleComponent::paint (g);
    g.endTransparencyLayer();
}
