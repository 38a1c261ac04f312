/*
** Kernel start-up: the early start-up steps of the kernel, in their fixed order, and the set-ups the object
** model runs (obex_init) from the same list. The layers above the kernel start from plix_startup.h.
*/
#ifndef PLIX_KERNEL_STARTUP_H
#define PLIX_KERNEL_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Runs the kernel's early start-up once (later calls do nothing). */
void kernel_early_startup(void);

/* Called by obex_init: the registered-object tables (0, or -1 when one could not be made), then the
   class set-ups in their order. */
long kernel_startup_registries(void);
void kernel_startup_classes(void);

PLIX_EXTERN_C_END

#endif
