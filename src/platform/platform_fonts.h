/*
** The system's font configuration (fontconfig): which installed family a family name and style resolve to,
** and font files registered for this process only (never written into the user's or the system's set).
** Every call asks the current configuration; registered files stay until the process ends. Main thread.
*/
#ifndef PLIX_PLATFORM_FONTS_H
#define PLIX_PLATFORM_FONTS_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* The family of the font the configuration picks for family (bold, italic: 0 or 1), written zero-terminated
   into out (at most size bytes). 1 when a font was picked, 0 when none (out is then left as it was). */
int platform_fonts_match(const char *family, int bold, int italic, char *out, long size);
/* Registers the fonts in the file for this process: 1 when the configuration took the file, else 0. */
int platform_fonts_addfile(const char *path);

PLIX_EXTERN_C_END

#endif
