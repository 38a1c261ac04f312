/*
** Animated scrolling recomputes every step from the time left, so a late timer still ends on time; the
** constraint works on the reported position, so during an animation it corrects the target, never the
** frame being shown.
*/
#include "ui/patcherview/canvas/PatcherViewport.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>

// Scrolls the canvas content either at once or in timer steps, and reports one position to callers
// throughout. The timed setViewPosition records a target and an end time, and the timer then runs
// animationStep until it lands there. Meanwhile the getters answer with the target, so code that
// needs the place on screen must call the juce::Viewport versions. Those are not virtual, so
// JUCE's own scrolling code also works on the real position.
PatcherViewport::PatcherViewport(PatcherComponent &o) : juce::Viewport(juce::String()), owner(o), mappingOverlay(o)
{
    assert(systhread_ismainthread());
    setWantsKeyboardFocus(false);
    // Added without being made visible; its bounds come later, from visibleAreaChanged.
    addChildComponent(mappingOverlay);
}

PatcherViewport::~PatcherViewport()
{
    stopTimer();
    // The content belongs to the canvas.
    setViewedComponent(nullptr, false);
    removeChildComponent(&mappingOverlay);
}

int PatcherViewport::getViewPositionX() const noexcept
{
    return animationEnd != 0 ? targetX : juce::Viewport::getViewPositionX();
}

int PatcherViewport::getViewPositionY() const noexcept
{
    return animationEnd != 0 ? targetY : juce::Viewport::getViewPositionY();
}

void PatcherViewport::setViewPosition(int x, int y)
{
    assert(systhread_ismainthread());
    // Only the target moves and the end time stays, so the remaining steps grow or shrink to
    // arrive on time.
    if (animationEnd != 0) {
        targetX = x;
        targetY = y;
        return;
    }
    juce::Viewport::setViewPosition(x, y);
}

void PatcherViewport::stopAnimation()
{
    stopTimer();
    animationEnd = 0;
}

void PatcherViewport::setViewPosition(int x, int y, int milliseconds)
{
    assert(systhread_ismainthread());
    // Stopping leaves the content where the last step put it, so a new animation starts from there
    // without a jump.
    stopAnimation();
    if (milliseconds <= 0) {
        juce::Viewport::setViewPosition(x, y);
        return;
    }
    targetX = x;
    targetY = y;
    animationEnd = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    if (animationEnd == 0) // the counter wrapped onto the "none" value
        animationEnd = 1;
    startTimer(animationPeriod);
    assert(isTimerRunning());
}

void PatcherViewport::constrainVisibleArea()
{
    assert(systhread_ismainthread());
    if (!constrain)
        return;
    const int x = getViewPositionX(), y = getViewPositionY();
    int w = 0, h = 0;
    if (auto *c = getViewedComponent()) {
        w = c->getWidth();
        h = c->getHeight();
    }
    // Content 1000 wide in a 400 wide view allows 0 to 600, so 700 becomes 600. Content smaller
    // than the view, or none at all, gives an upper limit of 0 and pins the position there.
    const int nx = juce::jlimit(0, juce::jmax(0, w - getMaximumVisibleWidth()), x);
    const int ny = juce::jlimit(0, juce::jmax(0, h - getMaximumVisibleHeight()), y);
    if (nx != x || ny != y)
        setViewPosition(nx, ny);
}

void PatcherViewport::notifyLocked() { repaint(); }

void PatcherViewport::animationStep(juce::uint32 now)
{
    assert(isTimerRunning() == (animationEnd != 0));
    if (animationEnd == 0)
        return;
    // The counter wraps; the signed difference is the time left either side of the wrap.
    const int left = (int)(animationEnd - now);
    // With 330 ms left there are 10 steps, so 100 pixels to go means 10 now. Under 33 ms, or past
    // the end, the division gives zero or less and the view jumps to the target.
    const int steps = left / animationPeriod;
    if (steps <= 0) {
        stopAnimation();
        juce::Viewport::setViewPosition(targetX, targetY);
        return;
    }
    const int cx = juce::Viewport::getViewPositionX(), cy = juce::Viewport::getViewPositionY();
    const int dx = ZoomController::roundCoordinate((double)(targetX - cx) / steps);
    const int dy = ZoomController::roundCoordinate((double)(targetY - cy) / steps);
    // Both moves rounded to nothing: the animation ends early, on the exact target.
    if (dx == 0 && dy == 0) {
        stopAnimation();
        juce::Viewport::setViewPosition(targetX, targetY);
        return;
    }
    juce::Viewport::setViewPosition(cx + dx, cy + dy);
}

void PatcherViewport::timerCallback() { animationStep(juce::Time::getMillisecondCounter()); }

void PatcherViewport::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    juce::Viewport::mouseWheelMove(e, wheel);
}

void PatcherViewport::paint(juce::Graphics &g)
{
    assert(systhread_ismainthread());
    const bool locked = owner.getLocked();
    g.setColour(owner.getHost().getBackgroundColour(locked).withAlpha(1.0f));
    // A component 500 wide showing 485 gets a 15 pixel strip painted at its right edge.
    const int vw = getMaximumVisibleWidth(), vh = getMaximumVisibleHeight();
    if (getWidth() > vw)
        g.fillRect(vw, 0, getWidth() - vw, getHeight());
    if (getHeight() > vh)
        g.fillRect(0, vh, getWidth(), getHeight() - vh);
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &)
{
    mappingOverlay.setBounds(getLocalBounds());
    owner.getHost().sendViewMessage("visiblecanvasrectnotify");
    owner.updateSizingHandlesInView();
    if (auto *c = getViewedComponent())
        c->repaint();
}
