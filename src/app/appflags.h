/*
** Application settings the kernel reads: plain process-wide values written by the application object
** and its preferences, read without a lock from any thread. The kernel owns them (kernel/seams.h), so that
** it reads them without reaching up into the application; all start off (0).
*/
#ifndef PLIX_APP_APPFLAGS_H
#define PLIX_APP_APPFLAGS_H

#include "kernel/seams.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

extern char g_plix_mirrortoconsole;  /* mirror-to-console: console rows also go to the system log */
extern short g_plix_debug;           /* kernel debug flag: non-zero posts the kernel's debug lines */
extern char g_plix_startupwind;      /* open the console at start-up ("Windows" preference; on at first) */

PLIX_EXTERN_C_END

#endif
