/*
** The application layer's start-up, one line per module in start-up order. The preferences folder and the
** simple preferences come first; the preferences file is restored into the application object, so that
** object must be made before preferences_startup runs (without it only the clients are told).
*/
#include "app/app_startup.h"
#include "app/prefs/prefs.h"

extern "C" void app_startup(void)
{
    preferences_preload();
    simpleprefs_init();
    preferences_startup();
}
