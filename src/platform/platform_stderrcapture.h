/*
** Capturing the standard error stream: while a capture runs, descriptor 2 (and so the C library's stderr)
** writes to an unnamed temporary file (made with mkstemp and unlinked at once, so no name can be guessed
** and nothing is left behind). Ending the capture always puts the saved descriptor back. The captured text
** can then be read line by line once, or discarded. One capture at a time; main thread only.
*/
#ifndef PLIX_PLATFORM_STDERRCAPTURE_H
#define PLIX_PLATFORM_STDERRCAPTURE_H

#include <stddef.h>

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* Starts a capture into a file made in folder (a full native name; null or empty: $TMPDIR, else /tmp).
   0 started; 1 a capture already runs (nothing changes); -1 failure (stderr untouched). Text captured
   earlier and not yet read is discarded. */
int platform_stderrcapture_begin(const char *folder);
/* Flushes stderr and restores descriptor 2; nothing when no capture runs. */
void platform_stderrcapture_end(void);
/* 1 while a capture runs. */
int platform_stderrcapture_active(void);
/* Hands each non-empty line of the captured text to fn, read in pieces of at most piece - 1 characters cut
   at the newline (the newline removed), then discards the text. Call after platform_stderrcapture_end. */
void platform_stderrcapture_lines(size_t piece, void (*fn)(void *ctx, const char *line), void *ctx);
/* Discards the captured text. */
void platform_stderrcapture_discard(void);

PLIX_EXTERN_C_END

#endif
