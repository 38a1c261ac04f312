/*
** The signal probe (see SignalProbePatcherComponentListener.h). The steps follow the entering and leaving of
** a cord; painting reads the cord's probe buffer, which the audio engine fills from its own thread.
*/
#include "ui/patcherview/probes/SignalProbePatcherComponentListener.h"

#include "app/prefs/prefs.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/threads/systhread.h"
#include "patcher/cords/signalprobe.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/probes/CordProbeTarget.h"
#include "ui/patcherview/probes/ProbeBubbleSeams.h"
#include "ui/patcherview/probes/SignalBubbleContent.h"

#include <cassert>

// Follows the mouse over the canvas's cords and keeps at most one of them as the probed cord.
// enter starts the cord's probe and, for a signal, opens a bubble that a timer refreshes; leave
// takes this down, and freeingLine calls it when the probed cord is about to go. line, cord,
// started and messageProbe describe one probe and are reset together in leave. cord is a plain
// pointer, so it is used only after line is found to be still alive.
SignalProbePatcherComponentListener::SignalProbePatcherComponentListener(PatcherComponent &c) : canvas(c) {}

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener()
{
    stopTimer();
    if (started && line != nullptr)
        jpatchline_endprobe(cord);
    if (auto *b = bubble.getComponent()) {
        content->listenTo(nullptr);
        content->forgetCord();
        g_patcherview_probebubbleseams.fadeoutanddelete(b);
    }
}

SignalBubbleContent *SignalProbePatcherComponentListener::getContent() const noexcept
{
    // content is a plain pointer to something the bubble owns, so it is handed out only while the
    // safe pointer says the bubble lives.
    return bubble != nullptr ? content : nullptr;
}

PatchlineComponent *SignalProbePatcherComponentListener::getProbedLine() const noexcept
{
    return dynamic_cast<PatchlineComponent *>(line.getComponent());
}

void SignalProbePatcherComponentListener::enter()
{
    assert(systhread_ismainthread());
    // 1.
    PatchlineComponent *hovered = cord_probe::hoveredLine(canvas);
    if (!hovered)
        return;
    // Entering a cord while another is still held leaves that one first, since the fields have
    // room for one probe only.
    if (line != nullptr)
        leave();
    t_jpatchline *c = cord_probe::cordOf(hovered);
    // 2.
    if (canvas.getLocked() && jpatchline_ismultichannelsignal(c))
        hovered->updateTemporaryBadge(true);
    // 3.
    if (!jpatchline_issignaltype(c)) {
        messageProbe = true;
        const auto value = (t_ptr_int)jpatchline_startprobe(c, nullptr);
        started = true;
        line = hovered;
        cord = c;
        // -1 means there is no value to fetch. Otherwise the atoms are fetched only for their
        // count and freed at once; with at least one, the probe stays running until leave ends it.
        if (value != -1) {
            long count = 0;
            atom *atoms = nullptr;
            jpatchline_getprobevalue(c, (void *)value, &count, &atoms);
            if (atoms)
                sysmem_freeptr(atoms);
            if (count > 0)
                return;
        }
        // Nothing to probe: the probe ends now, and no cord is remembered.
        jpatchline_endprobe(c);
        started = false;
        line = nullptr;
        cord = nullptr;
        messageProbe = false;
        return;
    }
    // 4.
    if (!g_plix_probe_enable)
        return;
    const long channels = (long)(t_ptr_int)jpatchline_startprobe(c, nullptr);
    // The probe was already started by the call above, so it is ended here even though no bubble
    // opens and no cord is remembered.
    if (channels <= 0) {
        jpatchline_endprobe(c);
        return;
    }
    started = true;
    line = hovered;
    cord = c;
    openBubble(c, channels);
}

void SignalProbePatcherComponentListener::openBubble(t_jpatchline *c, long channels)
{
    // 4.1, 4.2.
    auto *made = new SignalBubbleContent(c, channels);
    made->activate();
    // 4.3: the bubble owns its content from here on.
    content = made;
    bubble = g_patcherview_probebubbleseams.makecontent(made);
    if (bubble == nullptr) {
        content = nullptr;
        return;
    }
    made->setRepaintTarget(bubble.getComponent());
    // 4.4.
    g_patcherview_probebubbleseams.showcontent(bubble.getComponent(), cord_probe::squareAtPointer(canvas));
    // 4.5.
    juce::Component *focus = juce::Component::getCurrentlyFocusedComponent();
    // Keys are taken from whatever already has the focus, so the bubble need not grab it; with
    // nothing focused, the canvas is listened to instead.
    keyTarget = focus ? focus : &canvas;
    made->listenTo(keyTarget.get());
    // 4.6.
    startTimer(refreshMs);
}

void SignalProbePatcherComponentListener::timerCallback()
{
    if (!g_plix_probe_enable || bubble == nullptr) {
        stopTimer();
        return;
    }
    // Only the rows change by themselves; the keys repaint the whole bubble.
    g_patcherview_probebubbleseams.refreshcontent(bubble.getComponent());
}

void SignalProbePatcherComponentListener::leave()
{
    assert(systhread_ismainthread());
    // 1.
    stopTimer();
    // Null when the line's component is already gone; cord may then point at freed memory, and
    // each step below that uses it is skipped.
    auto *l = getProbedLine();
    // 2.
    if (!g_plix_probe_enable && l) {
        long redraw = 0;
        jpatchline_exitprobe(cord, &redraw);
        if (redraw)
            l->repaint();
    }
    // 3.
    if ((bubble != nullptr || messageProbe) && started && l)
        jpatchline_endprobe(cord);
    started = false;
    if (auto *b = bubble.getComponent()) {
        // The content is cut off before the fade starts: the bubble may live on for a while, and a
        // repaint during that time must not reach for the cord or its probe.
        content->listenTo(nullptr);
        content->forgetCord();
        g_patcherview_probebubbleseams.fadeoutanddelete(b);
    }
    bubble = nullptr;
    content = nullptr;
    keyTarget = nullptr;
    // 4.
    if (l && canvas.getLocked() && jpatchline_ismultichannelsignal(cord))
        l->updateTemporaryBadge(false);
    // 5.
    line = nullptr;
    cord = nullptr;
    messageProbe = false;
}

void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *, juce::Component *l)
{
    // Only the probed line matters here, and leaving now lets the cord's probe be ended while the
    // line's component still exists.
    if (l != nullptr && l == line.getComponent())
        leave();
}
