/*
** The application layer's start-up, one line per module in start-up order. The preferences folder and the
** simple preferences come first; the new-object set-up then makes the application object "plix" (its class
** carrying the built-in preferences, with their defaults), "#N" and the video placeholder, so start-up files
** and patchers that address "plix" find it; the preferences file is restored once the object exists. The
** file-manager reveal class is registered for the commands that show files, and the regular-expression
** class for the code that makes matchers by name. The interface colours and their themes start once the
** preferences are restored (the "colortheme" preference is defined then). What the start-up lists and the
** command line need of the layers (a standalone's collective, the packages' start-up) is the shell's to fill
** (shell/shell_seams.cpp).
*/
#include "app/app_startup.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/reveal/reveal.h"
#include "files/files.h"
#include "app/translation/translation_hook.h"
#include "data/regex/plixpcre.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/fontinfo.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/classic.h"
#include "kernel/scheduling/pump.h"

#include <cstring>

extern "C" void app_fill_seams(void)
{
#ifdef PLIX_VERSION_MAJOR
    g_plix_version = (short)plix_packversion(PLIX_VERSION_MAJOR, PLIX_VERSION_MINOR, PLIX_VERSION_PATCH);
#endif
    g_appobject_seams.preferences_plixclass = preferences_plixclass;
    g_appobject_seams.preferences_defaults = preferences_defaults;
    // The scheduler's half of the "overdrive" preference; the menu command's half comes with the commands.
    if (g_preferences_seams.plix_overdrive == g_preferences_seams_defaults.plix_overdrive)
        g_preferences_seams.plix_overdrive = plixapplication_setoverdrive;
    // Packages: their preferences live in the preferences folder, and safe mode skips them. Their start-up
    // folders load as the application's own do (the shell's start-up list: shell/shell_seams.cpp).
    g_packages_seams.preferences_folder = [](short create, short *path) -> short {
        return preferences_path("", create, path);
    };
    g_packages_seams.safemode = []() -> long { return g_plix_safemode != 0; };
    translation_fill_seams();
    g_jcolor_seams.preferences_define = preferences_define;
    g_appsettings_seams.jgraphics_setwindowrefreshperiod = jgraphics_setwindowrefreshperiod;
    // What the graphics engine's font services ask of the application: its support folder, the import font
    // scale.
    g_fonts_seams.importfontscale = []() -> double { return g_plix_importfontscale; };
    g_fonts_seams.supportfolder = [](char *out, long size) -> long {
        char name[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
        short path = path_getsupportpath();
        if (!path || path_topathname(path, "", name) != 0 ||
            path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) != 0 ||
            static_cast<long>(strlen(native)) >= size)
            return 0;
        strcpy(out, native);
        return 1;
    };
}

extern "C" void app_startup(void)
{
    app_fill_seams();
    preferences_preload();
    simpleprefs_init();
    m_obj_init();
    preferences_startup();
    app_interface_colours();
    workspace_reveal_initclass();
    plixpcre_init();
}
