/*
** The application layer's fills of the records of the layers below it that it answers: the packages'
** preferences folder and safe mode, the translation's folders, the interface colours' preferences, the
** font services' support folder and the keeper of the search-path slots. The start-up lists (shell/startup)
** run it before the application object is made; the steps of the application layer themselves are theirs.
** What the start-up lists and the command line need of the layers is the shell's to fill
** (shell/shell_seams.cpp).
*/
#include "app/app_startup.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/reveal/reveal.h"
#include "files/files.h"
#include "files/paths/seams.h"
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
    // Packages: their preferences live in the preferences folder, and safe mode skips them. Their start-up
    // folders load as the application's own do (the shell's start-up list: shell/shell_seams.cpp).
    g_packages_seams.preferences_folder = [](short create, short *path) -> short {
        return preferences_path("", create, path);
    };
    g_packages_seams.safemode = []() -> long { return g_plix_safemode != 0; };
    translation_fill_seams();
    g_jcolor_seams.preferences_define = preferences_define;
    // The user's search-path slots are kept with the preferences.
    g_files_slotseams.slots_changed = searchpaths_changed;
    // What the graphics engine's font services ask of the application: its support folder, the import font
    // scale.
    g_fonts_seams.importfontscale = []() -> double { return g_plix_importfontscale; };
    g_fonts_seams.supportfolder = [](char *out, long size) -> long {
        char name[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
        short path = path_getsupportpath();
        if (!path || path_topathname(path, "", name) != 0 ||
            path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0 ||
            static_cast<long>(strlen(native)) >= size)
            return 0;
        strcpy(out, native);
        return 1;
    };
}
