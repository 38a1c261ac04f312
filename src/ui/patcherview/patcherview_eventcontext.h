/*
** The patcher view's listener to the GUI library's event notices: each interface event becomes a kernel event
** context of kind "class_ui" for as long as it runs, with no source object and the notice's data (the window
** peer's context value) as the context's data. Begins and ends arrive strictly nested on the message thread,
** so every context begun here is ended here, and only those: the end of an event that began before the
** listener was installed leaves the context then current to whoever began it.
*/
#ifndef PLIX_UI_PATCHERVIEW_EVENTCONTEXT_H
#define PLIX_UI_PATCHERVIEW_EVENTCONTEXT_H

#include <juce_events/juce_events.h>

#include "kernel/services/eventcontext.h"

#include <cstdint>
#include <vector>

class PatcherviewEventContextListener : public juce::EventContextListener {
public:
    void eventContextBegin(EventContextType type, void *data, int depth) override;
    void eventContextEnd(int depth) override;

    /* The kernel variant for a notice type: mouse, keyboard, command, paint, window; 0 for the rest. */
    static int64_t variantFor(EventContextType type);

    /* Lets go of the contexts still open (the listener is being removed inside an event): they are never
       ended here, since ending one from outside its event would end whichever context is innermost. */
    void forgetOpen() { open.clear(); }

private:
    struct Open {
        int depth;   // the notice's depth at its begin
        t_eventcontext *context;
    };
    // The contexts this listener began and has not ended yet, innermost last.
    std::vector<Open> open;
};

/* Registers (or removes) the one patcher-view listener with the message manager; call on the message thread. */
void patcherview_eventcontext_install(void);
void patcherview_eventcontext_uninstall(void);

#endif
