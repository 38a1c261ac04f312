/*
** Showing a file or a folder in the desktop's file manager. The file manager is asked over the session bus
** (org.freedesktop.FileManager1); when no bus or no file manager answers, the folder is opened with
** xdg-open, started directly with an argument vector (never through a shell). Both routes go through a
** seam record so that tests can see what would be asked without starting anything.
*/
#ifndef PLIX_PLATFORM_PLATFORM_REVEAL_H
#define PLIX_PLATFORM_PLATFORM_REVEAL_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

/* The two ways out of the process. Empty members use the built-in ones (libdbus, posix_spawnp). */
typedef struct platform_reveal_seams {
    /* Calls the file manager's method ("ShowItems" or "ShowFolders") with one URI; 0 when it answered
       without an error. */
    int (*bus_call)(const char *method, const char *uri);
    /* Starts the program argv[0] (looked up on PATH) with the null-terminated vector, without waiting for
       it; 0 when it was started. */
    int (*spawn)(char *const argv[]);
} platform_reveal_seams;

/* Replaces the seams (null restores the built-in ones); answers nothing. Main thread, before use. */
void platform_reveal_setseams(const platform_reveal_seams *seams);

/* The file URI of an absolute native path: "file://" and the path with every byte other than unreserved
   characters and "/" written as "%XX". Answers the length written, or -1 when the path is not absolute or
   the URI does not fit in size bytes (out is then empty). */
long platform_reveal_fileuri(const char *path, char *out, long size);

/* Shows the file at the absolute path selected in its folder (isfolder 0), or the folder itself
   (isfolder 1). Answers 0 when the file manager or the fallback was reached, -1 otherwise. */
int platform_reveal(const char *path, int isfolder);

PLIX_EXTERN_C_END

#endif
