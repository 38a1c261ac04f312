/*
** The least of the two box classes the console's search rows are made of while the real ones do not exist:
** "clickscreen" (draws nothing; its clicks go to its "listener" as "clickscreen_mousedown" and
** "clickscreen_mouseup") and "svgcolor" (an SVG picture found on the search path or among the application's
** icons, its colours remapped by "remap_global" and "remap_off", the off colour also by the attribute
** "off_remap"). Each is registered only when no class of its name is there, so a real class is used instead.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_SEARCHROWSTANDINS_H
#define PLIX_UI_WINDOWS_CONSOLE_SEARCHROWSTANDINS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers the stand-ins missing from "box"; main thread, later calls do nothing more. */
void searchrow_standins_register(void);

PLIX_EXTERN_C_END

#endif
