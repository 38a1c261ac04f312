/*
** GUI notices into kernel event contexts. One listener for the process; the message manager calls it on the
** message thread, which is the thread whose context chain it changes.
*/
#include "ui/patcherview/patcherview_eventcontext.h"

#include "kernel/services/eventcontext.h"

#include <cassert>

int64_t PatcherviewEventContextListener::variantFor(EventContextType type)
{
    switch (type) {
    case mouseEvent: return EVENTCONTEXT_VARIANT_MOUSE;
    case keyboardEvent: return EVENTCONTEXT_VARIANT_KEYBOARD;
    case commandEvent: return EVENTCONTEXT_VARIANT_COMMAND;
    case paintEvent: return EVENTCONTEXT_VARIANT_PAINT;
    case windowEvent: return EVENTCONTEXT_VARIANT_WINDOW;
    default: return EVENTCONTEXT_VARIANT_NONE;
    }
}

void PatcherviewEventContextListener::eventContextBegin(EventContextType type, void *data, int depth)
{
    // The notice's data stays a value: code that walks the contexts for a source object must not take a
    // window's context value for one.
    if (t_eventcontext *c =
            eventcontext_begin(EVENTCONTEXT_KIND_UI, variantFor(type), reinterpret_cast<t_ptr_int>(data), nullptr))
        open.push_back({depth, c});
}

void PatcherviewEventContextListener::eventContextEnd(int depth)
{
    // Only the end of an event whose begin made a context ends one: an event that began before this listener
    // was there (or whose context could not be made) leaves the current context to whoever began it.
    if (open.empty() || open.back().depth != depth + 1)
        return;
    assert(eventcontext_get() == open.back().context);
    open.pop_back();
    eventcontext_end();
}

namespace {
PatcherviewEventContextListener s_listener;
}

void patcherview_eventcontext_install(void)
{
    juce::MessageManager::getInstance()->addEventContextListener(&s_listener);
}

void patcherview_eventcontext_uninstall(void)
{
    if (auto *mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->removeEventContextListener(&s_listener);
    s_listener.forgetOpen();
}
