/*
** The debug output and the system log: lines written here go to syslog(3) and to standard error, from
** any thread. Nothing here allocates, so it stays usable when memory has run out.
*/
#ifndef PLIX_PLATFORM_PLATFORM_LOG_H
#define PLIX_PLATFORM_PLATFORM_LOG_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

#define HATE_BUFSIZE 200   /* hate keeps at most 199 characters */

/* Writes the UTF-8 text to the system log and standard error as it is (null writes nothing). */
void cocoa_utils_outputdebugstring(const char *s);

/* Reports a fault the program survives to the debug output, cut to HATE_BUFSIZE - 1 characters. The
   text is written as it is: a percent sign in it is not a format. */
void hate(const char *s);

PLIX_EXTERN_C_END

#endif
