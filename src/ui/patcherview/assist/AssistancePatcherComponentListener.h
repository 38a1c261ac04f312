/*
** Assistance for inlets and outlets: when the mouse rests on an inlet or outlet of a box on an unlocked
** canvas, the clue window says at once how to connect from or to it, and after a delay a bubble beside it shows
** the box's own description of it. The delay is 750 ms, or 200 ms when the mouse comes from the same box
** within 1 s (outlets) or 2 s (inlets). AssistanceComponent builds and places the bubble.
** Invariants: at most one assistance component exists per listener; the
** timer fires once per entry; nothing happens while the command key is held; the last box is compared by
** identity only, never read. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_ASSIST_ASSISTANCEPATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_ASSIST_ASSISTANCEPATCHERCOMPONENTLISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/assist/AssistanceComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AssistancePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    /* The delays before the bubble shows, and how soon a return to the same box counts as quick. */
    static constexpr int delay = 750;
    static constexpr int quickDelay = 200;
    static constexpr int outletQuickWindow = 1000;
    static constexpr int inletQuickWindow = 2000;

    /* What tells the time and fires the delay: the system's clock and the listener's own timer unless a test
       puts a clock of its own. */
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual std::uint32_t now() = 0;
        /* fire is called once, ms from now, unless stopped or started again first. */
        virtual void start(int ms, std::function<void()> fire) = 0;
        virtual void stop() = 0;
    };

    AssistancePatcherComponentListener() = default;
    ~AssistancePatcherComponentListener() override;

    void mouseEnterOutletArea(PatcherComponent *canvas) override;
    void mouseExitOutletArea(PatcherComponent *canvas) override;
    void mouseEnterInletArea(PatcherComponent *canvas) override;
    void mouseExitInletArea(PatcherComponent *canvas) override;
    void mouseConnectBegin(PatcherComponent *canvas) override;
    void mouseConnectEnd(PatcherComponent *canvas) override;

    /* The delay ran out: the bubble for the pending canvas (none in presentation). */
    void fire();

    AssistanceComponent *getAssistanceComponent() const noexcept { return assistance.get(); }
    bool isConnecting() const noexcept { return connecting; }
    /* The delay the last entry started (0 before any), and whether it still runs. */
    int getLastDelay() const noexcept { return lastDelay; }
    bool isPending() const noexcept { return pendingCanvas != nullptr && running; }
    /* The clue text of an entry (untranslated): for an outlet or an inlet, while connecting with or without
       a button down, or not connecting. */
    static const char *clueText(bool outlet, bool connecting, bool buttonDown) noexcept;
    /* The clock (null: the system's clock and the listener's timer); it must outlive its use here. */
    void setClock(Clock *clock);

private:
    void timerCallback() override;
    void enter(PatcherComponent *canvas, bool outlet);
    void deleteAssistance();
    void startDelay(int ms);
    void stopDelay();
    std::uint32_t now();

    std::unique_ptr<AssistanceComponent> assistance;
    bool connecting = false;
    juce::Component::SafePointer<juce::Component> pendingCanvas;
    const void *lastBox = nullptr;
    std::uint32_t lastTime = 0;
    bool running = false;
    int lastDelay = 0;
    Clock *clock = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AssistancePatcherComponentListener)
};

#endif
