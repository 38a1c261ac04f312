/*
** What the audio items share about the mixer owner of their view (the audio engine's object for the view's
** top-level patcher): finding it and whether the patcher's audio is local to it. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_AUDIOMIXER_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_AUDIOMIXER_H

#include "kernel/types.h"

/* The mixer owner of the view; null without a view or an owner. */
object *audiomixer_owner(object *view);
/* Local audio: the view's top-level patcher has a non-zero "isolateaudio", or the owner a non-zero
   "exclusivepatcher". */
bool audiomixer_islocal(object *view, object *owner);

#endif
