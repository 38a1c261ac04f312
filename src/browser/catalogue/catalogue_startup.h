/*
** The object catalogue's start: its rows of the interface classes' set-up (the catalogue's load, the query
** kind and the object search controller classes) and the application object's seams it answers. Main thread, once.
*/
#ifndef PLIX_BROWSER_CATALOGUE_CATALOGUE_STARTUP_H
#define PLIX_BROWSER_CATALOGUE_CATALOGUE_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Fills the set-up rows "objdata_init" (made by the browser's start-up: objdata_init, once the packages are
   on the search path), "querykind_initclass" and "objectsearch_initclass"; before jpatcher_api_init. */
void catalogue_startup(void);
/* Fills the application object's seams of the finder, the catalogue and the export. */
void catalogue_fill_seams(void);

PLIX_EXTERN_C_END

#endif
