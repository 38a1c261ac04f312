/*
** The mixer owner of a patcher view: the object the audio engine keeps for the view's top-level patcher (in that
** patcher's extra table under "##mixerpatcherowner##"), through which the audio of the patcher is switched and
** its output gain reached. Null while no audio engine has made one. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_MIXER_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_MIXER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The mixer owner of the view's top-level patcher; null for a null view or when there is none. */
object *patcherview_getmixerpatcherowner(object *view);

PLIX_EXTERN_C_END

#endif
