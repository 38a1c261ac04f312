/*
** GUI notices into kernel event contexts. One listener for the process; the message manager calls it on the
** message thread, which is the thread whose context chain it changes.
*/
#include "ui/patcherview/patcherview_eventcontext.h"

#include "kernel/services/eventcontext.h"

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

void PatcherviewEventContextListener::eventContextBegin(EventContextType type, void *data, int)
{
    // The notice's data stays a value: code that walks the contexts for a source object must not take a
    // window's context value for one.
    eventcontext_begin(EVENTCONTEXT_KIND_UI, variantFor(type), reinterpret_cast<t_ptr_int>(data), nullptr);
}

void PatcherviewEventContextListener::eventContextEnd(int)
{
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
}
