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

PLIX_EXTERN_C_END

#endif
