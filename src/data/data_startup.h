/*
** The data layer's start-up and its half of the kernel's seams. The whole system's start (plix_startup.h)
** fills the seams before the kernel starts and runs data_startup once the kernel runs.
*/
#ifndef PLIX_DATA_DATA_STARTUP_H
#define PLIX_DATA_DATA_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void data_startup(void);             /* the data layer's classes made by name (data_startup.cpp) */
void data_fill_kernel_seams(void);   /* kernel_seams.cpp */

PLIX_EXTERN_C_END

#endif
