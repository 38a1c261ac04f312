/*
** The patcher view's part of the ui start-up: installs the box text field in place of the patcher's
** headless stand-in, makes the canvas view's class and fills the patcher's view seams and the text field's
** view calls with the canvas's answers. Once, on the main thread, after the patcher module started (the
** stand-in it replaces must be registered first); later calls do nothing.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_PATCHERVIEW_STARTUP_H
#define PLIX_UI_PATCHERVIEW_NOTICES_PATCHERVIEW_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void ui_patcherview_startup(void);

PLIX_EXTERN_C_END

#endif
