/*
** The dynamic toolbar's mouse watcher (see PatcherToolbarPatcherComponentMouseListener.h).
*/
#include "ui/windows/toolbars/PatcherToolbarPatcherComponentMouseListener.h"

#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/ToolbarTiming.h"

// Turns mouse events into the delayed slide of one toolbar. Moves and enters are packed into a
// RevealInput, and toolbar_timing::revealActionForMouse decides whether to start, cancel or leave
// alone the single timer; pendingReveal carries the chosen direction to timerCallback, which does
// the sliding. Separately, enters and exits refresh the toolbar's mouse-over flag, which the
// resize handler reads before hiding. The toolbar is held by reference, so it must outlive this
// object.
PatcherToolbarPatcherComponentMouseListener::PatcherToolbarPatcherComponentMouseListener(PatcherToolbarComponent &t)
    : toolbar(t)
{
}

PatcherToolbarPatcherComponentMouseListener::~PatcherToolbarPatcherComponentMouseListener()
{
    stopTimer();
}

void PatcherToolbarPatcherComponentMouseListener::activateIfMouseEventIsInRange(juce::Point<int> screenPoint,
                                                                                bool leftButtonDown)
{
    auto *frame = toolbar.getFrame();
    if (frame == nullptr)
        return;
    const bool focus = toolbar.hasKeyboardFocus(true) || frame->anyTopBarsHaveFocus();
    // The initialiser is positional and mostly bools, so a swapped pair would still compile; keep
    // the order of RevealInput's fields.
    const toolbar_timing::RevealInput in{toolbar.isPinned(),
                                         frame->isWindowAnimating(),
                                         toolbar.isAnimating(),
                                         toolbar.isScreenPositionInActivationArea(screenPoint),
                                         toolbar.isToolbarShowing(),
                                         leftButtonDown,
                                         isTimerRunning(),
                                         focus};
    switch (toolbar_timing::revealActionForMouse(in)) {
    case toolbar_timing::RevealAction::cancelTimer:
        stopTimer();
        break;
    case toolbar_timing::RevealAction::startReveal:
        // Set together with the timer: startTimer on a running timer restarts it with the new
        // interval, so one timer serves both directions.
        pendingReveal = true;
        startTimer(toolbar_timing::revealDelayMs);
        break;
    case toolbar_timing::RevealAction::startHide:
        pendingReveal = false;
        startTimer(toolbar_timing::hideDelayMs);
        break;
    case toolbar_timing::RevealAction::none:
        break;
    }
}

void PatcherToolbarPatcherComponentMouseListener::updateMouseOver(const juce::MouseEvent &e)
{
    // Goes through screen coordinates because the event may come from another component, whose
    // local position means nothing to the toolbar.
    const auto local = toolbar.getLocalPoint(nullptr, e.getScreenPosition());
    toolbar.setMouseOverToolbar(toolbar.getLocalBounds().contains(local));
}

void PatcherToolbarPatcherComponentMouseListener::mouseMove(const juce::MouseEvent &e)
{
    activateIfMouseEventIsInRange(e.getScreenPosition(), e.mods.isLeftButtonDown());
}

void PatcherToolbarPatcherComponentMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    activateIfMouseEventIsInRange(e.getScreenPosition(), e.mods.isLeftButtonDown());
    updateMouseOver(e);
}

void PatcherToolbarPatcherComponentMouseListener::mouseExit(const juce::MouseEvent &e)
{
    // Tests the position again, so an exit into a child inside the toolbar's bounds leaves the
    // flag true.
    updateMouseOver(e);
}

void PatcherToolbarPatcherComponentMouseListener::componentMovedOrResized(juce::Component &, bool, bool wasResized)
{
    auto *frame = toolbar.getFrame();
    if (wasResized && frame != nullptr && frame->getToolbarMode() == PatcherFrameComponent::toolbarsPinnable &&
        !toolbar.isMouseOverToolbar())
        toolbar.hideDynamicToolbar(true);
}

void PatcherToolbarPatcherComponentMouseListener::timerCallback()
{
    // A JUCE timer repeats until stopped; this makes it fire once per start.
    stopTimer();
    if (pendingReveal) {
        pendingReveal = false;
        // The mouse may have left during the delay, so its current position is checked before
        // revealing.
        if (toolbar.isScreenPositionInActivationArea(juce::Desktop::getMousePosition()))
            toolbar.showDynamicToolbar(true);
    } else {
        toolbar.hideDynamicToolbar(true);
    }
}
