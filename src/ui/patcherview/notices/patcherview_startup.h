/*
** The patcher view's part of the ui start-up: installs the box text field in place of the patcher's
** headless stand-in, makes the canvas view's class and fills the patcher's view seams and the object box's
** class reference. Once, on the main thread, after the patcher module started (the stand-in it replaces
** must be registered first); later calls do nothing. The text field asks the view through the canvas's
** answers below.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_PATCHERVIEW_STARTUP_H
#define PLIX_UI_PATCHERVIEW_NOTICES_PATCHERVIEW_STARTUP_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void ui_patcherview_startup(void);

/* The canvas registered for the view answers; a view without one is unlocked, not in presentation, and has
   no visible rectangle (1; 0 when *out was filled). */
long patcherview_view_locked(object *view);
long patcherview_view_presentation(object *view);
long patcherview_view_visiblecanvasrect(object *view, t_rect *out);

PLIX_EXTERN_C_END

#endif
