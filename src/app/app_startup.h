/*
** The application layer's part of the start-up: its fills of the records below it, and the interface
** colours' start, which the command interface's start-up runs. Main thread.
*/
#ifndef PLIX_APP_APP_STARTUP_H
#define PLIX_APP_APP_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The application object's seams and the version number: the start-up list's step before the application
** object is made. */
void app_fill_seams(void);
/* The named interface colours' start-up, the part of reading the interface definition that is built: the
** themes of the "interfaces" folder ("default.plixtheme" loaded) and the "colortheme" preference. Runs once
** the preferences are restored. */
void app_interface_colours(void);
short app_interfaces_folder(void);   /* the "interfaces" folder, else 0 */
short app_themes_folder(void);       /* its "themes" folder, else 0 (the default folder) */

PLIX_EXTERN_C_END

#endif
