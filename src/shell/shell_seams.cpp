/*
** The shell's half of the seams of the layers below it: what the runner, the start-up lists and the command
** line answer for the application core and the files layer, and the seams whose two sides only the shell
** sees both of (the patcher's texts translated by the data layer's translation, the application's packages
** started by the start-up list). A slot already filled (a test's stand-in) is kept. Filling only stores
** function pointers, so it needs nothing running.
*/
#include "plix_startup.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "data/regex/plixpcre.h"
#include "data/translate/translate.h"
#include "files/async/asyncfile.h"
#include "files/collectives/collectives.h"
#include "files/kinds/seams.h"
#include "files/packages/packages.h"
#include "graphics/context/jgraphics_seams.h"
#include "graphics/fonts/fontinfo.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "shell/cmdline/standalone.h"
#include "shell/runner/runner.h"
#include "shell/startup/startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/patcherview_initjuce.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/quit/quit.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows_startup.h"

#include <cstdint>
#include <cstdlib>

extern "C" void shell_fill_seams(void)
{
    if (g_appobject_seams.quit == g_appobject_seams_defaults.quit)
        g_appobject_seams.quit = runner_quitapplication;
    // Quitting closes every window (asking for each dirty document) and runs the quit tasks at shutdown.
    if (g_startup_seams.wind_closeall == g_startup_seams_defaults.wind_closeall)
        g_startup_seams.wind_closeall = jwind_closeall;
    if (g_startup_seams.quittask_exec == g_startup_seams_defaults.quittask_exec)
        g_startup_seams.quittask_exec = quittask_exec;
    // The modules below the window layer put their shutdown work on the one quit list. They do so from their
    // start-up, before the window layer starts: the slots are filled here, before any start-up runs.
    {
        void (*install)(method, void *) = [](method fn, void *arg) { (void)quittask_install(fn, arg); };
        auto fill = [install](void (*&slot)(method, void *), void (*empty)(method, void *)) {
            if (slot == empty)
                slot = install;
        };
        fill(g_plixworkspace_appseams.quittask_install, g_plixworkspace_appseams_defaults.quittask_install);
        fill(g_kinds_appseams.quittask_install, g_kinds_appseams_defaults.quittask_install);
        fill(g_packages_seams.quittask_install, g_packages_seams_defaults.quittask_install);
        fill(g_asyncfile_seams.quittask_install, g_asyncfile_seams_defaults.quittask_install);
        fill(g_jpatcher_seams.quittask_install, g_jpatcher_seams_defaults.quittask_install);
        fill(g_jgraphics_appseams.quittask_install, g_jgraphics_appseams_defaults.quittask_install);
        fill(g_fonts_seams.quittask_install, g_fonts_seams_defaults.quittask_install);
    }
    // Packages: their start-up folders load as the application's own do.
    if (g_packages_seams.startup_doload == g_packages_seams_defaults.startup_doload)
        g_packages_seams.startup_doload = startup_doload;
    if (g_startup_seams.packages_startup == g_startup_seams_defaults.packages_startup)
        g_startup_seams.packages_startup = packages_startup;
    if (g_startup_seams.packages_subfolders == g_startup_seams_defaults.packages_subfolders)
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
    if (g_startup_seams.plixpcre_init == g_startup_seams_defaults.plixpcre_init)
        g_startup_seams.plixpcre_init = [] { plixpcre_init(); };
    // The graphics engine's font tables and private fonts; the window layer's start-up (the menu objects'
    // class) and its panels' deletion, which runs before the GUI library shuts down.
    if (g_startup_seams.fontinfo_init == g_startup_seams_defaults.fontinfo_init)
        g_startup_seams.fontinfo_init = fontinfo_init;
    if (g_startup_seams.fontmap_init == g_startup_seams_defaults.fontmap_init)
        g_startup_seams.fontmap_init = fontmap_init;
    if (g_startup_seams.plixprivatefonts_init == g_startup_seams_defaults.plixprivatefonts_init)
        g_startup_seams.plixprivatefonts_init = plixprivatefonts_init;
    if (g_startup_seams.ui_startup == g_startup_seams_defaults.ui_startup)
        g_startup_seams.ui_startup = ui_windows_startup;
    // The command interface reads the interface definition file once the window layer is up.
    if (g_startup_seams.interface_init == g_startup_seams_defaults.interface_init)
        g_startup_seams.interface_init = jmenu_interface_startup;
    if (g_startup_seams.jmenu_startup == g_startup_seams_defaults.jmenu_startup)
        g_startup_seams.jmenu_startup = jmenu_startup;
    if (g_startup_seams.fontpanel_shutdown == g_startup_seams_defaults.fontpanel_shutdown)
        g_startup_seams.fontpanel_shutdown = native_panels_free;
    // The GUI run starts the library's parts before its start-up (runner); the shutdown list stops them.
    if (g_startup_seams.patcherview_uninitjuce == g_startup_seams_defaults.patcherview_uninitjuce)
        g_startup_seams.patcherview_uninitjuce = patcherview_uninitjuce;
    if (g_startup_seams.jwind_notifyprocessactive == g_startup_seams_defaults.jwind_notifyprocessactive)
        g_startup_seams.jwind_notifyprocessactive = jwind_notifyprocessactive;
    // A standalone opens and loads its own collective; its patchers cannot be closed when it says so.
    if (g_standalone_seams.xpcoll_open == g_standalone_seams_defaults.xpcoll_open)
        g_standalone_seams.xpcoll_open = [](const char *name, short path, t_fourcc type, long load) -> void * {
            return xpcoll_open(name, path, type, load, 0, nullptr);
        };
    if (g_xpcoll_seams.noclose == g_xpcoll_seams_defaults.noclose)
        g_xpcoll_seams.noclose = []() -> long { return g_plix_singleplay && g_plix_nopclose ? 1 : 0; };
    // The start-up list's collectives step: the collective class and its path seams, as the files layer makes them.
    if (g_startup_seams.xpcoll_init == g_startup_seams_defaults.xpcoll_init)
        g_startup_seams.xpcoll_init = xpcoll_init;
    // The interface-text translation: the start-up list's steps, and the patcher's texts.
    if (g_startup_seams.translation_getpreferredlanguage == g_startup_seams_defaults.translation_getpreferredlanguage)
        g_startup_seams.translation_getpreferredlanguage = translation_getpreferredlanguage;
    if (g_startup_seams.translation_init == g_startup_seams_defaults.translation_init)
        g_startup_seams.translation_init = translation_init;
    if (g_startup_seams.translation_initpaths == g_startup_seams_defaults.translation_initpaths)
        g_startup_seams.translation_initpaths = translation_initpaths;
    if (g_jpatcher_seams.str_tr == g_jpatcher_seams_defaults.str_tr)
        g_jpatcher_seams.str_tr = str_tr;
    if (g_jpatchline_seams.str_tr == g_jpatchline_seams_defaults.str_tr)
        g_jpatchline_seams.str_tr = str_tr;
    // Undo-step names from the "transactions" texts. A name the table lacks reads as its key, as the look-up
    // answers it: an empty name would let unlike steps made soon after each other merge into one.
    if (g_jpatchercontroller_seams.transaction_text == g_jpatchercontroller_seams_defaults.transaction_text)
        g_jpatchercontroller_seams.transaction_text = [](symbol *s) -> const char * {
            const char *text = nullptr;
            localize_lookupstring(psym_transactions, s, &text);
            return text;
        };
}
