/*
** Alerts the kernel raises. There is no window system yet: an alert is posted to the console as an
** error, which is what the windowed form does off the main thread as well.
*/
#ifndef PLIX_UI_ALERT_H
#define PLIX_UI_ALERT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Shows the formatted message (at most 256 characters) to the user. */
void ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* Posts the error "<name>: read failed". */
void readerror(const char *name);

PLIX_EXTERN_C_END

#endif
