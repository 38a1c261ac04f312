/*
** Focus memory of the patcher window frame: whatever inside it last had the keyboard focus gets it back.
*/
#include "ui/windows/frame/PatcherFrameComponentFocusContainer.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameHost.h"

#include <cassert>

PatcherFrameComponentFocusContainer::PatcherFrameComponentFocusContainer(PatcherFrameComponent &f) : frame(f)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherFrameComponentFocusContainer::~PatcherFrameComponentFocusContainer()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void PatcherFrameComponentFocusContainer::focusGained(FocusChangeType cause)
{
    focusOfChildComponentChanged(cause);
    if (auto *last = lastFocused.get()) {
        if (last != this && last->isShowing())
            last->grabKeyboardFocus();
        return;
    }
    if (auto *canvas = frame.getActivePatcherComponent())
        canvas->grabKeyboardFocus();
}

void PatcherFrameComponentFocusContainer::setFocusTarget(juce::Component *c)
{
    assert(systhread_ismainthread());
    assert(c == nullptr || isParentOf(c));
    if (c != nullptr && c != this && isParentOf(c))
        lastFocused = c;
}

void PatcherFrameComponentFocusContainer::focusOfChildComponentChanged(FocusChangeType)
{
    // Focus moving anywhere inside the window activates its view; the focus changes on deactivation are
    // not of interest (nothing inside has the focus then).
    if (!hasKeyboardFocus(true))
        return;
    auto &host = frame.getHost();
    if (!host.isActiveViewActive())
        host.activateActiveView();
}

void PatcherFrameComponentFocusContainer::globalFocusChanged(juce::Component *focused)
{
    if (focused == nullptr)
        return;
    if (focused != this && isParentOf(focused))
        lastFocused = focused;
    // The container hears of focus moving between its children only through this: the child-focus
    // callback fires only when the focus enters or leaves it as a whole.
    if (focused == this || isParentOf(focused))
        focusOfChildComponentChanged(focusChangedDirectly);
}
