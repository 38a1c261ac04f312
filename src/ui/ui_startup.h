/*
** The user interface's half of the kernel's seams: filled once by the whole system's start (plix_startup.h),
** before the kernel starts, so the kernel's first alerts reach the user.
*/
#ifndef PLIX_UI_UI_STARTUP_H
#define PLIX_UI_UI_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void ui_fill_kernel_seams(void); /* kernel_seams.cpp */

PLIX_EXTERN_C_END

#endif
