/*
** Message-thread check shared by the native helpers. No message manager at all (a headless run) counts
** as off the thread: nothing may be shown then.
*/
#include <juce_events/juce_events.h>

#include "ui/services/native/native_thread.h"

#include "kernel/services/post.h"

#include <cassert>

bool native_on_message_thread(const char *what)
{
    auto *mm = juce::MessageManager::getInstanceWithoutCreating();
    if (!mm) {
        // A run without windows (headless, or a process that never made its loop) is a state, not a fault: a
        // panel or a window asked for there is refused, as a cancelled one would be.
        error("%s: there are no windows in this run", what);
        return false;
    }
    if (mm->isThisTheMessageThread())
        return true;
    assert(!"a native helper was called off the message thread");
    error("%s: called off the message thread", what);
    return false;
}
