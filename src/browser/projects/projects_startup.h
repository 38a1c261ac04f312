/*
** The projects' start: the project class registered, and the calls of the layers below that projects
** answer (opening a project file from a menu, a drop or the recent list; a device patcher's project; a
** patcher's project in its workspace entry and its crash recovery; the collective merge's questions; the
** object model's shutdown).
** Invariants: the seams are filled once, before any file can be opened.
*/
#ifndef PLIX_BROWSER_PROJECTS_PROJECTS_STARTUP_H
#define PLIX_BROWSER_PROJECTS_PROJECTS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void projects_fill_seams(void);
void projects_startup(void);

PLIX_EXTERN_C_END

#endif
