/*
** The whole system's start for the tests and the benchmarks: the application's early and main start-up
** lists (shell/startup/startup.h), without the steps that need a display or the message loop. Call it once,
** on the main thread, before anything else; later calls do nothing and answer what the first answered.
*/
#ifndef PLIX_STARTUP_H
#define PLIX_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* 0 when every step ran; -1 when one failed (it was reported, and what had started is shut down). */
long plix_startup(void);
/* Posts to stderr each seam slot that a linked provider left at its default, then stops the process when
** there was one. The main start-up list runs it last in debug and sanitized builds. */
void plix_check_seams(void);
/* The kernel's seams into the upper layers, filled once (the early start-up list's kernel step). */
void plix_fill_kernel_seams(void);
/* The seams of the layers above the kernel into higher ones (the shell's), filled once right after the
** kernel's. */
void plix_fill_upper_seams(void);
void shell_fill_seams(void); /* the shell's half (src/shell/shell_seams.cpp) */
void shell_fill_midiseams(void); /* system MIDI's (src/shell/midi_seams.cpp) */

PLIX_EXTERN_C_END

#endif
