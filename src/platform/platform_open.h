/*
** Opening a file or a link with the desktop's preferred program: xdg-open, started with an argument vector
** by posix_spawnp (never through a shell), not waited for. Only absolute file names and URLs with a scheme
** are handed on, so nothing given can be read as an option. The way out is a seam, for tests.
*/
#ifndef PLIX_PLATFORM_OPEN_H
#define PLIX_PLATFORM_OPEN_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* Starts argv[0] (looked up on PATH) with the null-terminated vector without waiting; 0 when started. */
typedef int (*platform_open_spawn_fn)(char *const argv[]);
/* Replaces the way out (null: the built-in posix_spawnp). Main thread, before use. */
void platform_open_setspawn(platform_open_spawn_fn fn);

/* 1 when the text may be opened: an absolute file name ("/..."), or a URL whose scheme (letters, digits,
   "+", "-", "." after a first letter) is followed by ":"; no control characters anywhere. */
int platform_open_acceptable(const char *target);
/* Opens the file or URL: 0 when xdg-open was started, -1 when the text is refused or nothing started. */
int platform_open(const char *target);
/* Opens the file with a program of the user's choice, a bare program name found on PATH or an absolute file
   name (null or empty: xdg-open), the file its one argument: 0 when started, -1 when the program name or the
   file is refused (a name that begins with "-", holds a control character or a relative folder) or nothing
   started. */
int platform_open_with(const char *program, const char *target);

PLIX_EXTERN_C_END

#endif
