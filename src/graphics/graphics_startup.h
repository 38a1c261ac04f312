/*
** The graphics layer's own fills of the records its modules call through. The whole system's start
** (plix_startup.h) runs it with the other layers' fills, before the kernel starts; it needs nothing running.
*/
#ifndef PLIX_GRAPHICS_GRAPHICS_STARTUP_H
#define PLIX_GRAPHICS_GRAPHICS_STARTUP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void graphics_fill_seams(void); /* images/jimage_file.cpp */

PLIX_EXTERN_C_END

#endif
