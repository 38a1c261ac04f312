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
** start-up list runs it on its own, src/shell/startup). */
void plix_fill_kernel_seams(void);
/* The seams of the layers above the kernel into higher ones (the graphics layer's, the shell's), filled once
** right after the kernel's, by plix_startup and by the application's start-up list. */
void plix_fill_upper_seams(void);
void shell_fill_seams(void); /* the shell's half (src/shell/shell_seams.cpp) */

PLIX_EXTERN_C_END

#endif
