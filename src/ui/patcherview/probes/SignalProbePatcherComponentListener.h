/*
** The signal probe: with probing on, the mouse resting on a cord that carries a signal opens a bubble at the
** mouse showing the signal's values, one row per channel, repainted every 100 ms; the keys page through the
** channels and switch the visualizer. It also starts and ends the cord's own probe for cords that carry
** messages, and shows a multichannel cord's channel-count badge while hovered in a locked view. Invariants:
** the probed cord and the bubble are held by safe pointers, and a cord freed while probed ends the probe
** (freeingLine); a cord's probe is started at most once before it is ended; the timer runs only while a
** bubble is open. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PROBES_SIGNALPROBEPATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_PROBES_SIGNALPROBEPATCHERCOMPONENTLISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_records.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"

class PatchlineComponent;
class SignalBubbleContent;

class SignalProbePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    static constexpr int refreshMs = 100;

    /* canvas: the canvas it listens to (it outlives the listener). */
    explicit SignalProbePatcherComponentListener(PatcherComponent &canvas);
    ~SignalProbePatcherComponentListener() override;

    void mouseEnterLine(PatcherComponent *) override { enter(); }
    void mouseEnterLineLocked(PatcherComponent *) override { enter(); }
    void mouseExitLine(PatcherComponent *) override { leave(); }
    void mouseExitLineLocked(PatcherComponent *) override { leave(); }
    void freeingLine(PatcherComponent *, juce::Component *line) override;

    /* The bubble open now and its content (null when none); the cord probed; whether it carries messages. */
    juce::Component *getBubble() const noexcept { return bubble.getComponent(); }
    SignalBubbleContent *getContent() const noexcept;
    PatchlineComponent *getProbedLine() const noexcept;
    bool isMessageProbe() const noexcept { return messageProbe; }

private:
    void enter();
    void leave();
    void timerCallback() override;
    void openBubble(t_jpatchline *cord, long channels);

    PatcherComponent &canvas;
    juce::Component::SafePointer<juce::Component> bubble;
    SignalBubbleContent *content = nullptr;   // the bubble's, valid while bubble is
    juce::Component::SafePointer<juce::Component> line;
    t_jpatchline *cord = nullptr;             // line's cord, valid while line is
    bool messageProbe = false;
    bool started = false;                     // the cord's probe was started and not ended
    juce::WeakReference<juce::Component> keyTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SignalProbePatcherComponentListener)
};

#endif
