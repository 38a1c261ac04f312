/*
** Kernel start-up: the early start-up steps of the kernel, in their fixed order.
*/
#ifndef PLIX_KERNEL_STARTUP_H
#define PLIX_KERNEL_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Runs the kernel's early start-up once (later calls do nothing). */
void kernel_early_startup(void);

PLIX_EXTERN_C_END

#endif
