/*
** Between the console window controller's files: the class set-up's parts kept beside the commands and the
** preferences, and the window place's report. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_PLIXWINDOWCONTROLLER_PRIVATE_H
#define PLIX_UI_WINDOWS_CONSOLE_PLIXWINDOWCONTROLLER_PRIVATE_H

#include "ui/windows/console/plixwindowcontroller.h"

plixclass *plixwindowcontroller_class(void);
/* The commands with their enablers and the direct methods ("updatecommand", "saveto" ...). */
void plixwindowcontroller_addcommands(plixclass *c);
/* The read-only attribute "selectedboxes". */
void plixwindowcontroller_addselectedboxes(plixclass *c);
/* The five console preferences. */
void plixwindowcontroller_defineprefs(void);
/* The standalone window moved or was resized: the layout (when resized), the saved place, the save clock. */
void plixwindowcontroller_updaterect(t_plixwindowcontroller *x, long resized);

#endif
