/*
** The projects' start: the project class registered, and the calls of the layers below that projects
** answer (opening a project file from a menu, a drop or the recent list; a device patcher's project; the
** collective merge's questions; the object model's shutdown).
** Invariants: the seams are filled once, before any file can be opened.
*/
#ifndef PLIX_BROWSER_PROJECTS_PROJECTS_STARTUP_H
#define PLIX_BROWSER_PROJECTS_PROJECTS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void projects_fill_seams(void);
void projects_startup(void);

/* The item's local flag as the collective merge asks it: 1 when the project's item of that name wants the
   version the ordinary search finds (it is not local), else 0 (also for no such item or no project). */
long project_filewantsglobal(object *project, symbol *name);
/* Makes the item of that name use the version the ordinary search finds. */
void project_setfilewantsglobal(object *project, symbol *name);
/* The project folder of a project, 0 for anything else. */
short project_getprojectpath(object *project);

PLIX_EXTERN_C_END

#endif
