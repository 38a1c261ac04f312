/*
** The application layer's start-up: run once by plix_startup, after the file layer's start-up and before
** the patcher's, on the main thread.
*/
#ifndef PLIX_APP_APP_STARTUP_H
#define PLIX_APP_APP_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void app_startup(void);
/* The application object's seams and the version number: app_startup's first step, and the application's
** start-up list's before the application object is made. */
void app_fill_seams(void);
/* The named interface colours' start-up, the part of reading the interface definition that is built: the
** themes of the "interfaces" folder ("default.plixtheme" loaded) and the "colortheme" preference. Runs once
** the preferences are restored. */
void app_interface_colours(void);
short app_interfaces_folder(void);   /* the "interfaces" folder, else 0 */
short app_themes_folder(void);       /* its "themes" folder, else 0 (the default folder) */

PLIX_EXTERN_C_END

#endif
