/*
** The application layer's start-up, one line per module in start-up order. The preferences folder and the
** simple preferences come first; the preferences file is restored once the application object exists.
*/
#include "app/app_startup.h"
#include "app/prefs/prefs.h"

extern "C" void app_startup(void)
{
    preferences_preload();
    simpleprefs_init();
    preferences_startup();
}
