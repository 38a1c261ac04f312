/*
** The GUI library's start and stop for the whole application: the application look-and-feel, the
** event-context listener and the tooltip window exist from patcherview_initjuce to
** patcherview_uninitjuce. Main thread; a second start does nothing, and a stop undoes only what a start made.
*/
#ifndef PLIX_UI_PATCHERVIEW_PATCHERVIEW_INITJUCE_H
#define PLIX_UI_PATCHERVIEW_PATCHERVIEW_INITJUCE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Once, before any window exists. */
void patcherview_initjuce(void);
/* Once, at shutdown: the tooltips, the listener, the drawing cache, the menus, the look-and-feel, the library. */
void patcherview_uninitjuce(void);
/* Starts the desktop's settings queries (theme, display scale) on threads of their own, so that the library's
   start takes their results instead of waiting for their processes. Any thread, before or after the start;
   a second call does nothing. */
void patcherview_startdesktopqueries(void);
/* 1 between the two. */
long patcherview_juceinitialised(void);

/* The most separate areas a window keeps waiting to be repainted (the desktop's limit; below 1 counts as 1). */
void patcherview_setmaxdeferredpaintrects(long count);
long patcherview_getmaxdeferredpaintrects(void);

/* Fills the application object's seam for the limit above (the ui start-up calls it). */
void patcherview_initjuce_fillseams(void);

PLIX_EXTERN_C_END

#endif
