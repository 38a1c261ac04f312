/*
** The graphics layer's half of the seams of the layers below it: the patcher's boxes measure their text with
** this layer's fonts. Filled once by the whole system's start (plix_startup.h), before any box is made.
*/
#ifndef PLIX_GRAPHICS_GRAPHICS_STARTUP_H
#define PLIX_GRAPHICS_GRAPHICS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void graphics_fill_seams(void);

PLIX_EXTERN_C_END

#endif
