/*
** The browser layer's start: its seams into the layers below filled once by the whole system's start
** (plix_startup.h), the database client, the search classes and the object catalogue set up by the main
** start-up list's "db_init" step, and the file database closed by the shutdown.
** Invariants: each call does its work once; browser_shutdown waits for every queued database write.
*/
#ifndef PLIX_BROWSER_BROWSER_STARTUP_H
#define PLIX_BROWSER_BROWSER_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void browser_fill_seams(void);
void browser_startup(void);
void browser_shutdown(void);

PLIX_EXTERN_C_END

#endif
