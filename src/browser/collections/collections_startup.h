/*
** The start-up of the browser's collections and category registry: fills their rows of the interface
** classes' set-up (patcher/document/jpatcher_apiinit.h), so that jpatcher_api_init makes the collection
** classes and runs the category owners' set-ups in that table's order. Called once, before
** jpatcher_api_init; main thread.
*/
#ifndef PLIX_BROWSER_COLLECTIONS_COLLECTIONS_STARTUP_H
#define PLIX_BROWSER_COLLECTIONS_COLLECTIONS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void collections_startup(void);

PLIX_EXTERN_C_END

#endif
