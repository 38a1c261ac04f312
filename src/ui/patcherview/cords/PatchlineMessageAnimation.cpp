/*
** The message animation's runs, its frames on the 20 ms timer (500 ms while resting), its place along the
** copy of the cord's path and its painting: a dot of RGB (59, 182, 153) at alpha 0.77.
*/
#include "ui/patcherview/cords/PatchlineMessageAnimation.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineModel.h"

#include <cassert>

namespace {

// Each trigger copies the cord's path, picks a start and an end distance along it and starts the
// timer. A tick turns the time gone into a distance, and the component's bounds follow that
// distance, so the dot moves by moving the component and is painted at a fixed place inside it.
// Change notices from the cord refresh the path and the end distance. A tick or a notice may end
// with the cord component deleting the animation, after which no member may be touched.
juce::uint32 systemMilliseconds()
{
    return juce::Time::getMillisecondCounter();
}

} // namespace

juce::uint32 (*PatchlineMessageAnimation::clock)() = systemMilliseconds;

PatchlineMessageAnimation::PatchlineMessageAnimation(PatchlineComponent &l, PatchlineBadgeComponent *b)
    : ZoomableComponent(l.getZoomController())
{
    assert(systhread_ismainthread());
    line = &l;
    badge = b;
    // A safe pointer to a deleted badge reads as null, just like one that never had a badge; this
    // flag tells the two apart.
    madeWithBadge = b != nullptr;
    setInterceptsMouseClicks(false, false);
    l.addChangeListener(this);
    updatePath();
}

PatchlineMessageAnimation::~PatchlineMessageAnimation()
{
    assert(systhread_ismainthread());
    stopTimer();
    if (line != nullptr)
        line->removeChangeListener(this);
}

void PatchlineMessageAnimation::updatePath()
{
    path.clear();
    if (line != nullptr && line->getModel().isLive())
        path = line->getModel().buildPath();
}

float PatchlineMessageAnimation::target() const
{
    // A badge with a negative position has no place yet, so the middle is used: a path of length
    // 200 gives 100.
    if (badge != nullptr && badge->getPathPosition() >= 0)
        return badge->getPathPosition();
    return path.getLength() / 2;
}

void PatchlineMessageAnimation::triggerBreakpointAnimation()
{
    updatePath();
    startPosition = 0;
    endPosition = target();
    startTime = clock();
    currentPosition = startPosition;
    breakpointMode = true;
    holding = false;
    startTimer(frameInterval);
}

void PatchlineMessageAnimation::triggerContinueAnimation()
{
    updatePath();
    // Must follow updatePath(), since without a placed badge the target is measured on the new
    // copy.
    startPosition = target();
    endPosition = path.getLength();
    startTime = clock();
    currentPosition = startPosition;
    breakpointMode = false;
    holding = false;
    startTimer(frameInterval);
}

bool PatchlineMessageAnimation::endIfBadgeGone()
{
    if (!madeWithBadge || badge != nullptr)
        return false;
    stopTimer();
    if (line != nullptr) {
        line->endMessageAnimation(this); // deletes this
        return true;
    }
    return false;
}

void PatchlineMessageAnimation::timerCallback()
{
    assert(systhread_ismainthread());
    if (line == nullptr || !line->getModel().isLive()) {
        stopTimer();
        return;
    }
    if (endIfBadgeGone())
        return;
    const juce::uint32 now = clock();
    juce::uint32 elapsed = 0;
    // First tick after the rest: elapsed stays 0, so this tick puts the dot back at the start and
    // returns the timer to the frame rate.
    if (holding) {
        currentPosition = startPosition;
        startTime = now;
        holding = false;
        startTimer(frameInterval);
    } else {
        elapsed = now - startTime; // unsigned: a wrapped counter still gives the time gone
    }
    if (elapsed < (juce::uint32)travelTime) {
        // From 0 to 200 with 100 ms gone: 200 * 100 / 250 = 80.
        currentPosition = startPosition + (endPosition - startPosition) * (float)elapsed / (float)travelTime;
    } else if (breakpointMode) {
        holding = true;
        currentPosition = endPosition;
        startTimer(holdTime);
    } else {
        stopTimer();
        line->endMessageAnimation(this); // deletes this: nothing more happens
        return;
    }
    updateComponentBounds();
    repaint();
}

void PatchlineMessageAnimation::changeListenerCallback(juce::ChangeBroadcaster *)
{
    if (line == nullptr || !line->getModel().isLive())
        return;
    if (endIfBadgeGone())
        return;
    updatePath();
    if (!breakpointMode) {
        endPosition = path.getLength();
        return;
    }
    endPosition = target();
    // While resting, the next tick can be 500 ms away, so the dot is moved now; a running dot
    // picks up the new end at its next tick.
    if (holding) {
        currentPosition = endPosition;
        updateComponentBounds();
    }
}

void PatchlineMessageAnimation::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    const juce::Point<float> p = path.isEmpty() ? juce::Point<float>() : path.getPointAlongPath(currentPosition);
    // With p.x = 100 the left edge is 93 and the painted circle spans 94 to 106, so its centre
    // lies on the path.
    x = p.x - dotSize / 2;
    y = p.y - dotSize / 2;
    width = height = dotSize + 2;
}

void PatchlineMessageAnimation::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    juce::Path dot;
    dot.addEllipse(1.0f, 1.0f, dotSize - 2, dotSize - 2);
    g.setColour(juce::Colour((juce::uint8)59, (juce::uint8)182, (juce::uint8)153, 0.77f));
    g.fillPath(dot, transform);
}
