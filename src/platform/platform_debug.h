/*
** Debugger output: where the kernel sends lines meant for a developer watching the process rather than
** for the console. On Linux that is standard error.
*/
#ifndef PLIX_PLATFORM_DEBUG_H
#define PLIX_PLATFORM_DEBUG_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* Writes a length-prefixed string (length byte, then that many bytes) as one line. */
void platform_debugstr(const unsigned char *pstring);

PLIX_EXTERN_C_END

#endif
