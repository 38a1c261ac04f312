/*
** The console's half of the kernel's seams: filled once by the whole system's start (plix_startup.h),
** before the kernel starts, so the kernel's first posted lines already become console rows.
*/
#ifndef PLIX_CONSOLE_CONSOLE_STARTUP_H
#define PLIX_CONSOLE_CONSOLE_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void console_fill_kernel_seams(void); /* kernel_seams.cpp */

PLIX_EXTERN_C_END

#endif
