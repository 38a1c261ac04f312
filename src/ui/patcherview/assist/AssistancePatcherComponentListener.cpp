/*
** When assistance for an inlet or outlet shows (see AssistancePatcherComponentListener.h).
*/
#include "ui/patcherview/assist/AssistancePatcherComponentListener.h"

#include "app/appobject/appobject.h"
#include "data/translate/translate.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/services/menus/jm.h"

#include <cassert>

// Decides when the assistance component lives. An entry into an inlet or outlet area writes the
// clue at once and starts a delay; when that ends, timerCallback() calls fire(), which builds a
// new component for the pending canvas. Leaving the area, or beginning or ending a connection,
// deletes the component, and its destructor sends the bubble away. The delay runs on the
// listener's own timer or on a Clock given to setClock(), and startDelay() and stopDelay() hide
// which. Here the delay is stopped first, because its callback refers to this listener.
AssistancePatcherComponentListener::~AssistancePatcherComponentListener()
{
    assert(systhread_ismainthread());
    stopDelay();
    assistance.reset();
}

void AssistancePatcherComponentListener::setClock(Clock *c)
{
    // The old clock is stopped while clock still points to it; after the assignment it could no
    // longer be reached and would fire into this listener.
    stopDelay();
    clock = c;
}

std::uint32_t AssistancePatcherComponentListener::now()
{
    return clock ? clock->now() : juce::Time::getMillisecondCounter();
}

void AssistancePatcherComponentListener::startDelay(int ms)
{
    running = true;
    lastDelay = ms;
    if (clock)
        clock->start(ms, [this] { timerCallback(); });
    else
        startTimer(ms);
}

void AssistancePatcherComponentListener::stopDelay()
{
    running = false;
    if (clock)
        clock->stop();
    stopTimer();
}

const char *AssistancePatcherComponentListener::clueText(bool outlet, bool connect, bool buttonDown) noexcept
{
    // The button matters only while connecting; otherwise it is ignored for inlets and outlets
    // alike.
    if (outlet) {
        if (connect)
            return buttonDown ? "Release mouse button to connect to highlighted outlet"
                              : "Click and drag to connect to highlighted outlet";
        return "Click and drag to connect from the outlet";
    }
    if (connect)
        return buttonDown ? "Release mouse button to connect to highlighted inlet" : "Click to connect to highlighted inlet";
    return "Drag to connect from this inlet";
}

void AssistancePatcherComponentListener::enter(PatcherComponent *canvas, bool outlet)
{
    assert(systhread_ismainthread());
    if (!canvas)
        return;
    // 1.
    const juce::ModifierKeys mods = canvas->getInputSource().getModifiers();
    // Returning here leaves a running delay, the last box and its time as the previous entry set
    // them.
    if (mods.isCommandDown())
        return;
    // 2, 3. A quick return to the same box shows its next bubble sooner.
    const void *box = dynamic_cast<BoxComponent *>(canvas->getListeners().getHoverTarget());
    const std::uint32_t t = now();
    const std::uint32_t window = outlet ? outletQuickWindow : inletQuickWindow;
    // The time counts from the last entry, not from the exit. An outlet entered 700 ms after the
    // same box's last entry waits 200 ms, after 1100 ms it waits 750 ms, while an inlet would
    // still be quick then. The unsigned difference stays right when the millisecond counter wraps
    // round, and the null test keeps an entry without a box from matching the initial lastBox.
    const bool quick = box != nullptr && box == lastBox && t - lastTime < window;
    // 4.
    pendingCanvas = canvas;
    // Stopping comes before starting because stopDelay() clears running, which startDelay() sets.
    stopDelay();
    startDelay(quick ? quickDelay : delay);
    lastBox = box;
    lastTime = t;
    // 5.
    g_appobject_seams.jclue_writetext(0, str_tr("connect"),
                                      str_tr(clueText(outlet, connecting, mods.isAnyMouseButtonDown())));
}

void AssistancePatcherComponentListener::mouseEnterOutletArea(PatcherComponent *canvas)
{
    enter(canvas, true);
}

void AssistancePatcherComponentListener::mouseEnterInletArea(PatcherComponent *canvas)
{
    enter(canvas, false);
}

void AssistancePatcherComponentListener::deleteAssistance()
{
    assistance.reset();
}

void AssistancePatcherComponentListener::mouseExitOutletArea(PatcherComponent *)
{
    // The delay keeps running: when it ends, nothing is hovered and nothing shows.
    deleteAssistance();
    g_jm_commandseams.jclue_clear();
}

void AssistancePatcherComponentListener::mouseExitInletArea(PatcherComponent *canvas)
{
    // Without a pending canvas fire() returns before it builds anything, and isPending() turns
    // false although the timer may still run.
    pendingCanvas = nullptr;
    mouseExitOutletArea(canvas);
}

void AssistancePatcherComponentListener::mouseConnectBegin(PatcherComponent *)
{
    connecting = true;
    deleteAssistance();
}

void AssistancePatcherComponentListener::mouseConnectEnd(PatcherComponent *)
{
    connecting = false;
    deleteAssistance();
}

void AssistancePatcherComponentListener::timerCallback()
{
    // A juce::Timer repeats until it is stopped; this makes it fire once per entry.
    stopDelay();
    fire();
}

void AssistancePatcherComponentListener::fire()
{
    // A canvas deleted during the delay leaves the pointer null, and the cast then ends the call.
    auto *canvas = dynamic_cast<PatcherComponent *>(pendingCanvas.getComponent());
    if (!canvas)
        return;
    // 1.
    if (canvas->getPresentation()) {
        // The canvas may have gone into presentation after the delay began, so the mode is asked
        // again now.
        deleteAssistance();
        return;
    }
    // 2. The new one replaces the old, whose bubble fades out.
    deleteAssistance();
    // It paints nothing and takes no clicks, so it stays out of the canvas's children (the viewport alone).
    assistance = std::make_unique<AssistanceComponent>(*canvas);
    assistance->show();
}
