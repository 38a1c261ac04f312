/*
** The calls the platform layer makes into the kernel above it, through one record the kernel fills when it
** starts (kernel_early_startup), before anything runs. An empty seam answers "nothing": no memory, so the
** platform call that needed it fails as it does when memory runs out.
*/
#ifndef PLIX_PLATFORM_SEAMS_H
#define PLIX_PLATFORM_SEAMS_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

typedef struct platform_seams {
    /* sysmem_newptr: a block the kernel frees with sysmem_freeptr; null when none. */
    t_ptr (*newptr)(t_ptr_size size);
} platform_seams;

extern platform_seams g_platform_seams;

PLIX_EXTERN_C_END

#endif
