/*
** The main-thread check of the frame's plain components, on the GUI library's own idea of its thread so
** that these files need nothing of the kernel.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_MESSAGETHREADCHECK_H
#define PLIX_UI_WINDOWS_FRAME_MESSAGETHREADCHECK_H

#include <juce_events/juce_events.h>

inline bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

#endif
