/*
** The application layer's start-up, one line per module in start-up order. The preferences folder and the
** simple preferences come first; the new-object set-up then makes the application object "plix" (its class
** carrying the built-in preferences, with their defaults), "#N" and the video placeholder, so start-up files
** and patchers that address "plix" find it; the preferences file is restored once the object exists. The
** file-manager reveal class is registered for the commands that show files, and the regular-expression
** class for the code that makes matchers by name. The interface colours and their themes start once the
** preferences are restored (the "colortheme" preference is defined then). A standalone's collective is
** opened by the collective reader, and whether its patchers may be closed is the application's to say.
*/
#include "app/app_startup.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/cmdline/standalone.h"
#include "app/prefs/prefs.h"
#include "app/reveal/reveal.h"
#include "app/startup/startup.h"
#include "files/files.h"
#include "app/startup/translation_hook.h"
#include "data/regex/plixpcre.h"
#include "graphics/fonts/fontinfo.h"
#include "graphics/themes/jcolor.h"
#include "patcher/box/textfield.h"
#include "patcher/document/seams.h"
#include "kernel/objects/classic.h"
#include "kernel/scheduling/pump.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    // Packages: their preferences live in the preferences folder, their start-up folders load as the
    // application's own do, and safe mode skips them.
    g_packages_seams.preferences_folder = [](short create, short *path) -> short {
        return preferences_path("", create, path);
    };
    g_packages_seams.safemode = []() -> long { return g_plix_safemode != 0; };
    g_packages_seams.startup_doload = startup_doload;
    g_startup_seams.packages_startup = packages_startup;
    g_startup_seams.packages_subfolders = [](const char *name, short **paths) -> long {
        t_linklist *l = packages_createsubpathlist(name, 0);
        long n = l ? (long)linklist_getsize(l) : 0;
        *paths = n ? static_cast<short *>(std::malloc(sizeof(short) * (size_t)n)) : nullptr;
        if (!*paths)
            n = 0;
        for (long i = 0; i < n; i++)
            (*paths)[i] = static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(l, i)));
        if (l)
            object_free(l);
        return n;
    };
    if (!g_startup_seams.plixpcre_init)
        g_startup_seams.plixpcre_init = [] { plixpcre_init(); };
    // A standalone opens and loads its own collective; its patchers cannot be closed when it says so.
    g_single_xpcoll_open = [](const char *name, short path, t_fourcc type, long load) -> void * {
        return xpcoll_open(name, path, type, load, 0, nullptr);
    };
    g_xpcoll_noclose = []() -> long { return g_plix_singleplay && g_plix_nopclose ? 1 : 0; };
    translation_fill_seams();
    g_jcolor_seams.preferences_define = preferences_define;
    // The graphics engine's font services: start-up steps, the font map and legacy fonts for patchers, and
    // what the font services ask of the application (its support folder, the import font scale).
    g_startup_seams.fontinfo_init = fontinfo_init;
    g_startup_seams.fontmap_init = fontmap_init;
    g_startup_seams.plixprivatefonts_init = plixprivatefonts_init;
    g_jpatcher_seams.fontmap_getmapping = fontmap_getmapping;
    g_jpatcher_seams.fontinfo_getnumber = fontinfo_getnumber;
    g_jpatcher_seams.fontinfo_getsize = fontinfo_getsize;
    g_textfield_seams.fontinfo_getname = fontinfo_getname;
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
