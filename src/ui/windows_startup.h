/*
** The window layer's start-up: the menu objects' class is made here, once, before anything asks for a menu,
** and the application's shutdown is given the step that deletes the font and colour panels (it runs before
** the GUI library shuts down, so no panel window outlives the library). Main thread; later calls do nothing.
*/
#ifndef PLIX_UI_WINDOWS_STARTUP_H
#define PLIX_UI_WINDOWS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Makes the menu objects' class; needs the kernel running. */
void ui_windows_startup(void);

PLIX_EXTERN_C_END

#endif
