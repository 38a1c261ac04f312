/*
** The toolbars' timed state machines and their clock (see ToolbarTiming.h).
*/
#include "ui/windows/toolbars/ToolbarTiming.h"

#include <juce_core/juce_core.h>

namespace toolbar_timing {

RevealAction revealActionForMouse(const RevealInput &in)
{
    if (in.pinned || in.windowAnimating || in.toolbarAnimating)
        return RevealAction::none;
    if (in.inActivationArea) {
        if (in.showing)
            return in.timerRunning ? RevealAction::cancelTimer : RevealAction::none;
        return !in.leftButtonDown && !in.timerRunning ? RevealAction::startReveal : RevealAction::none;
    }
    if (in.showing && !in.timerRunning && !in.focusInToolbarOrTopBars)
        return RevealAction::startHide;
    return RevealAction::none;
}

int captionDelay(double nowMs, double lastExitMs)
{
    return lastExitMs >= 0 && nowMs - lastExitMs < captionQuickMs ? 0 : captionDelayMs;
}

void PressAndHold::press(double nowMs, bool popupClick, bool enabled)
{
    if (popupClick)
        return;
    pending = fired = false;
    if (enabled) {
        pending = armed = true;
        dueAt = nowMs + holdMs;
    }
}

bool PressAndHold::fireIfDue(double nowMs)
{
    // The timer runs on after a release or a drag out: when it comes due the hold counts as fired, and the
    // menu opens only while the press still holds.
    if (!armed || nowMs < dueAt)
        return false;
    armed = false;
    fired = true;
    return pending;
}

bool PressAndHold::release()
{
    const bool click = !fired;
    pending = false;
    return click;
}

} // namespace toolbar_timing

namespace {
std::function<double()> &toolbarClockOverride()
{
    static std::function<double()> clock;
    return clock;
}
} // namespace

double toolbarclock_now()
{
    auto &clock = toolbarClockOverride();
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void toolbarclock_set(std::function<double()> clock)
{
    toolbarClockOverride() = std::move(clock);
}
