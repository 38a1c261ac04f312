/*
** Relaunching: quitting, and starting the application again once this process has ended. It sits beside
** quitting because it learns from the quit whether the application goes on. Message thread only.
*/
#ifndef PLIX_UI_WINDOWS_QUIT_RELAUNCH_H
#define PLIX_UI_WINDOWS_QUIT_RELAUNCH_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Starts a helper that waits for this process to end and then starts the executable anew, then sends
   "quit" to the application object: 0 when the helper started and quitting goes ahead; -1 (with an error)
   when the helper could not start or the quit was cancelled (the helper is then ended). */
long cocoa_utils_relaunchplix(void);

/* For tests: the program the helper starts instead of this executable, the process it waits for instead of
   this one, the call made instead of quitting (non-zero: quitting goes ahead), and where the helper's process
   id goes (each null or 0: the usual). A null record restores the usual. */
typedef struct native_relaunch_test {
    const char *executable;
    long pid;
    long (*quit)(void);
    long *helper;
} native_relaunch_test;
void native_relaunch_settest(const native_relaunch_test *test);

PLIX_EXTERN_C_END

#endif
