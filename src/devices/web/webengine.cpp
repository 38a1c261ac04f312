/*
** The embedded web-engine entry points (webengine.h): there is no embedded engine.
*/
#include "devices/web/webengine.h"

PLIX_EXTERN_C_BEGIN

long plix_cef_isavailable(void)
{
    return 0;
}

long plix_cef_startup(void)
{
    return -1;
}

long plix_cef_shutdown(void)
{
    return 0;
}

void cweb_getproxyurlfromfile(char *)
{
}

PLIX_EXTERN_C_END
