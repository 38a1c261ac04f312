/*
** The event probe: with event probing on, the mouse resting on a cord that carries messages shows the last
** message that travelled along it in a bubble at the mouse, 100 ms after it came, and the bubble follows each
** new message; with Option held each shown message is also posted under the name of the object that sent it.
** Invariants: the probed cord and the bubble are held by safe pointers, so a cord freed while probed (its
** freeingLine) or a bubble gone unseen is never touched; the cord's outlet reports to it exactly while it
** is probed (from the timer's step to the leaving). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PROBES_EVENTPROBEPATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_PROBES_EVENTPROBEPATCHERCOMPONENTLISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/patcher_records.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"

class PatchlineComponent;

class EventProbePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    /* The wait between reaching a cord and showing its probe, and the most atoms a probe shows. */
    static constexpr int delayMs = 100;
    static constexpr long maxAtoms = 10;

    /* canvas: the canvas it listens to (it outlives the listener); the patcher's class namespace is read now. */
    explicit EventProbePatcherComponentListener(PatcherComponent &canvas);
    ~EventProbePatcherComponentListener() override;

    void mouseEnterLine(PatcherComponent *) override { enter(); }
    void mouseEnterLineLocked(PatcherComponent *) override { enter(); }
    void mouseExitLine(PatcherComponent *) override { leave(); }
    void mouseExitLineLocked(PatcherComponent *) override { leave(); }
    void freeingLine(PatcherComponent *, juce::Component *line) override;
    void lineWatchpointGotMessage(PatcherComponent *, juce::Component *line) override;

    /* The probe's text of the cord's last message: "no data" (translated) when nothing passed; else the selector
       (but for int, float and list) and the first maxAtoms atoms, " ..." when there were more. */
    static juce::String getProbeValues(t_jpatchline *cord);
    /* Posts the text as the object of the cord's source box (the box itself when it has none). */
    static void print(t_jpatchline *cord, const juce::String &text);

    /* The bubble shown now and the cord probed or waited for (null when none). */
    juce::Component *getBubble() const noexcept { return bubble.getComponent(); }
    PatchlineComponent *getProbedLine() const noexcept;

private:
    void enter();
    void leave();
    void timerCallback() override;
    void show();
    bool optionHeld() const;

    PatcherComponent &canvas;
    juce::Component::SafePointer<juce::Component> bubble;
    juce::Component::SafePointer<juce::Component> line;
    t_jpatchline *cord = nullptr;       // line's cord, valid while line is
    bool reporting = false;             // the cord's outlet reports to it
    symbol *classNamespace = nullptr;
    juce::Rectangle<int> target;        // where the bubble was put

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EventProbePatcherComponentListener)
};

#endif
