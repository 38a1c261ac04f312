/*
** The application layer's start-up, one line per module in start-up order. The preferences folder and the
** simple preferences come first; the new-object set-up then makes the application object "plix" (its class
** carrying the built-in preferences, with their defaults), "#N" and the video placeholder, so start-up files
** and patchers that address "plix" find it; the preferences file is restored once the object exists. The
** file-manager reveal class is registered for the commands that show files, and the regular-expression
** class for the code that makes matchers by name.
*/
#include "app/app_startup.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/reveal/reveal.h"
#include "app/startup/startup.h"
#include "app/startup/translation_hook.h"
#include "data/regex/plixpcre.h"
#include "kernel/objects/classic.h"
#include "kernel/scheduling/pump.h"

extern "C" void app_fill_seams(void)
{
#ifdef PLIX_VERSION_MAJOR
    g_plix_version = (short)plix_packversion(PLIX_VERSION_MAJOR, PLIX_VERSION_MINOR, PLIX_VERSION_PATCH);
#endif
    g_appobject_seams.preferences_plixclass = preferences_plixclass;
    g_appobject_seams.preferences_defaults = preferences_defaults;
    // The scheduler's half of the "overdrive" preference; the menu command's half comes with the commands.
    if (!g_preferences_seam.plix_overdrive)
        g_preferences_seam.plix_overdrive = plixapplication_setoverdrive;
    if (!g_startup_seams.plixpcre_init)
        g_startup_seams.plixpcre_init = [] { plixpcre_init(); };
    translation_fill_seams();
}

extern "C" void app_startup(void)
{
    app_fill_seams();
    preferences_preload();
    simpleprefs_init();
    m_obj_init();
    preferences_startup();
    workspace_reveal_initclass();
    plixpcre_init();
}
