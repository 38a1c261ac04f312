/*
** The event probe (see EventProbePatcherComponentListener.h). Reaching a cord only arms the timer; its one
** step asks the cord's outlet to report and shows the bubble. Leaving or the cord's freeing ends both.
*/
#include "ui/patcherview/probes/EventProbePatcherComponentListener.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/probes/CordProbeTarget.h"
#include "ui/patcherview/probes/ProbeBubbleSeams.h"

#include <cassert>

// Turns hover notices from the canvas into a bubble with the hovered cord's last message. A notice
// of entry leads to enter(), which filters the cord and arms the timer; the timer's step runs
// show(), which turns on the cord's reporting, and from then on lineWatchpointGotMessage rewrites
// the same bubble. The raw cord pointer counts only while the weak line pointer is set, so code
// that uses a stored cord tests line first. leave() is the one way back to the idle state.
EventProbePatcherComponentListener::EventProbePatcherComponentListener(PatcherComponent &c) : canvas(c)
{
    const juce::var ns = canvas.getHost().getPatcherAttribute("classnamespace");
    // Symbols are unique per name, so enter() can compare this pointer with csym_box; a null here
    // fails that test and the probe stays idle.
    classNamespace = ns.isString() ? gensym(ns.toString().toRawUTF8()) : nullptr;
}

EventProbePatcherComponentListener::~EventProbePatcherComponentListener()
{
    stopTimer();
    // Stop is sent only to a cord that was sent start and whose component still exists.
    if (reporting && line != nullptr)
        object_method(cord, gensym("eventprobe_stop"));
    if (auto *b = bubble.getComponent())
        g_patcherview_probebubbleseams.fadeoutanddelete(b);
}

PatchlineComponent *EventProbePatcherComponentListener::getProbedLine() const noexcept
{
    return dynamic_cast<PatchlineComponent *>(line.getComponent());
}

bool EventProbePatcherComponentListener::optionHeld() const
{
    // Read at each showing, so pressing Option while a bubble is up takes effect with the next
    // message.
    return canvas.getInputSource().getModifiers().isAltDown();
}

void EventProbePatcherComponentListener::enter()
{
    assert(systhread_ismainthread());
    // 1 to 3.
    if (!g_outlet_cache)
        return;
    PatchlineComponent *hovered = cord_probe::hoveredLine(canvas);
    if (!hovered)
        return;
    t_jpatchline *c = cord_probe::cordOf(hovered);
    if (classNamespace != csym_box || jpatchline_issignaltype(c) || jpatchline_gettype(c) == csym_gmr_matrix)
        return;
    // 4.
    if (hovered == line.getComponent()) {
        stopTimer();
        show();
        return;
    }
    // The old cord must get its stop before line and cord are overwritten below.
    if (line != nullptr && line.getComponent() != hovered)
        leave();
    line = hovered;
    cord = c;
    startTimer(delayMs);
}

void EventProbePatcherComponentListener::timerCallback()
{
    // A juce::Timer repeats until stopped, and the probe needs a single step.
    stopTimer();
    show();
}

void EventProbePatcherComponentListener::show()
{
    if (line == nullptr)
        return;
    // 1, 2.
    const juce::String text = getProbeValues(cord);
    // A repeated show() on the same cord must not send a second start; the flag stays set until
    // leave().
    if (!reporting) {
        object_method(cord, gensym("eventprobe_start"));
        reporting = true;
    }
    // 3, 4: a new bubble each time, the one still shown going.
    if (auto *old = bubble.getComponent())
        g_patcherview_probebubbleseams.fadeoutanddelete(old);
    bubble = g_patcherview_probebubbleseams.makemessage();
    target = cord_probe::squareAtPointer(canvas);
    if (auto *b = bubble.getComponent())
        g_patcherview_probebubbleseams.showmessage(b, target, text.toRawUTF8());
    // 5.
    if (optionHeld())
        print(cord, text);
}

void EventProbePatcherComponentListener::lineWatchpointGotMessage(PatcherComponent *, juce::Component *l)
{
    // Messages count only once a bubble is up, and only from the probed cord. The bubble keeps the
    // place show() gave it, even if the pointer has moved along the cord since.
    if (bubble == nullptr || l == nullptr || l != line.getComponent())
        return;
    const juce::String text = getProbeValues(cord);
    if (text.isEmpty())
        return;
    g_patcherview_probebubbleseams.showmessage(bubble.getComponent(), target, text.toRawUTF8());
    if (optionHeld())
        print(cord, text);
}

void EventProbePatcherComponentListener::leave()
{
    stopTimer();
    // This comes before the resets below, which clear the very pointers it needs.
    if (reporting && line != nullptr)
        object_method(cord, gensym("eventprobe_stop"));
    reporting = false;
    if (auto *b = bubble.getComponent())
        g_patcherview_probebubbleseams.fadeoutanddelete(b);
    bubble = nullptr;
    line = nullptr;
    cord = nullptr;
}

void EventProbePatcherComponentListener::freeingLine(PatcherComponent *, juce::Component *l)
{
    // The weak pointer still matches during this notice, so leave() can send the stop before the
    // cord goes.
    if (l != nullptr && l == line.getComponent())
        leave();
}

juce::String EventProbePatcherComponentListener::getProbeValues(t_jpatchline *c)
{
    if (!c)
        return {};
    symbol *sel = nullptr;
    long count = 0;
    atom *atoms = nullptr;
    // Asked for all its atoms, the cord says how many there were; the first maxAtoms are shown.
    object_method(c, gensym("eventprobe_getdata"), &sel, &count, &atoms);
    juce::String text;
    // The selector stays null unless the cord fills it in, which is how "no data" is told from a
    // message without atoms.
    if (!sel) {
        text = juce::String::fromUTF8(str_tr("no data"));
    } else {
        // A message "set" with 12 atoms gives "set ", the first ten atoms and " ..."; a lone int 5
        // gives just "5", and an empty list gives an empty text.
        if (sel != csym_int && sel != csym_float && sel != csym_list)
            text << juce::String::fromUTF8(sel->s_name) << (count > 0 ? " " : "");
        const long shown = count < maxAtoms ? count : maxAtoms;
        long size = 0;
        char *buf = nullptr;
        if (shown > 0 && atoms &&
            atom_gettext(shown, atoms, &size, &buf, ATOM_GETTEXT_NOQUOTE | ATOM_GETTEXT_2DECIMALS) == 0 && buf)
            text << juce::String::fromUTF8(buf);
        // The buffer is freed outside the condition so that a failed conversion that still
        // allocated one doesn't leak it.
        if (buf)
            sysmem_freeptr(buf);
        if (count > maxAtoms)
            text << " ...";
    }
    if (atoms)
        sysmem_freeptr(atoms);
    return text;
}

void EventProbePatcherComponentListener::print(t_jpatchline *c, const juce::String &text)
{
    t_jbox *source = c ? jpatchline_get_box1(c) : nullptr;
    if (!source)
        return;
    object *o = jbox_get_object((object *)source);
    // The text goes through "%s" because a message may itself contain percent signs.
    object_post(o ? o : (object *)source, "%s", text.toRawUTF8());
}
