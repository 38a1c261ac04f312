/*
** The whole system's start: the one place that knows every layer. It fills the kernel's seams into the
** layers above it (each module's half lives in its own kernel_seams.cpp), starts the kernel, then runs the
** upper layers' start-ups. Call it once, on the main thread, before anything else (main, the tests and the
** benchmarks do); later calls do nothing.
*/
#ifndef PLIX_STARTUP_H
#define PLIX_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void plix_startup(void);
/* Posts to stderr each seam slot that a linked provider left at its default, then stops the process when
** there was one. plix_startup runs it last in debug and sanitized builds. */
void plix_check_seams(void);
/* The kernel's seams into the upper layers, filled once (plix_startup's first step; the application's
** start-up list runs it on its own, src/app/startup). */
void plix_fill_kernel_seams(void);
void app_startup(void);  /* the application's start-up (src/app/app_startup.cpp) */
void data_startup(void); /* the data layer's classes made by name (src/data/data_startup.cpp) */

/* Each upper module's half of the kernel's seams (src/<module>/kernel_seams.cpp). */
void console_fill_kernel_seams(void);
void data_fill_kernel_seams(void);
void files_fill_kernel_seams(void);
void objects_fill_kernel_seams(void);
void ui_fill_kernel_seams(void);

PLIX_EXTERN_C_END

#endif
