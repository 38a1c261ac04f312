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
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;
    assert(!"a native helper was called off the message thread");
    error("%s: called off the message thread", what);
    return false;
}
