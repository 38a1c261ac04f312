/*
** Watchpoint bubbles: made by the cord component through its bubble seam, re-shown for each watched message.
*/
#include "ui/windows/bubbles/WatchpointDisplayComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineBubbleSeams.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineModel.h"

#include <cassert>

// Turns a cord's last watchpoint message into a bubble at the cord's badge. The seam function
// reuses the bubble it is handed or makes one, then calls show(), which reads the message from the
// cord's model at that moment.
WatchpointDisplayComponent::WatchpointDisplayComponent(PatchlineComponent &l)
{
    line = &l;
    setInterceptsMouseClicks(true, true);
    setUseActivityIndicator(true, juce::Colour(255, 230, 128), juce::Colour(153, 153, 153), false);
    setFadeTimes(0, fadeOutMs);
    setDuration(durationMs);
}

WatchpointDisplayComponent::~WatchpointDisplayComponent() = default;

PatchlineComponent *WatchpointDisplayComponent::getLine() const noexcept
{
    return line.getComponent();
}

void WatchpointDisplayComponent::show()
{
    assert(systhread_ismainthread());
    PatchlineComponent *l = line.getComponent();
    // The null test must come first: the cord component can go while the bubble is still up, and
    // the model is reached through it.
    if (l == nullptr || !l->getModel().isLive() || !l->getModel().hasWatchpoint())
        return;
    const juce::String message = l->getModel().getWatchpointLastMessage();
    if (message.isEmpty())
        return;
    if (!isOnDesktop())
        addToDesktopWithoutFocus();
    showAt(l->getBadge(), message);
}

namespace {

juce::Component *watchpoint_show(PatchlineComponent &line, juce::Component *bubble)
{
    auto *display = dynamic_cast<WatchpointDisplayComponent *>(bubble);
    // The cord passed in matters just for a new display; a reused one stays with the cord it was
    // made for.
    if (display == nullptr)
        display = new WatchpointDisplayComponent(line);
    juce::Component::SafePointer<juce::Component> kept;
    kept = display;
    display->show();
    // A bubble that could not be placed deletes itself: the caller is told it has none.
    return kept.getComponent();
}

} // namespace

void watchpointdisplay_fillseams()
{
    g_patchline_bubbleseams.watchpoint_show = watchpoint_show;
}
