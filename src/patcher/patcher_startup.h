/*
** The patcher module's start-up: run once by the start-up list, after the files layer's start-up and before
** the built-in objects', on the main thread.
*/
#ifndef PLIX_PATCHER_PATCHER_STARTUP_H
#define PLIX_PATCHER_PATCHER_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The patcher classes and their process-wide tables; once, after the files layer has started. */
void patcher_startup(void);

PLIX_EXTERN_C_END

#endif
