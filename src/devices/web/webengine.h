/*
** The embedded web-engine entry points. Pages here run in the GUI library's page child (plix-webview), never in
** an engine embedded in the application's own process, so the entry points say there is none: the application's
** early start-up asks and starts nothing, its shutdown stops nothing, and the proxy read from the engine's file
** leaves its buffer as it was.
*/
#ifndef PLIX_DEVICES_WEB_WEBENGINE_H
#define PLIX_DEVICES_WEB_WEBENGINE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

long plix_cef_isavailable(void);   /* 0: no embedded engine */
long plix_cef_startup(void);       /* -1 */
long plix_cef_shutdown(void);      /* 0 */
void cweb_getproxyurlfromfile(char *buffer);   /* leaves the buffer unchanged */

PLIX_EXTERN_C_END

#endif
