/*
** The shell's half of the seams of the layers below it: what the runner and the start-up lists answer for
** the application core, and the seams whose two sides only the shell sees both of (the quit tasks of the
** window layer for the modules below it, the menu commands' states for posting and for the recent files,
** a standalone's patchers). A slot already filled (a test's stand-in) is kept. Filling only stores function
** pointers, so it needs nothing running.
*/
#include "plix_startup.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "console/clue/jclue.h"
#include "devices/net/plixserver.h"
#include "files/async/asyncfile.h"
#include "files/collectives/collectives.h"
#include "files/kinds/seams.h"
#include "files/packages/packages.h"
#include "files/usage/usage.h"
#include "graphics/context/jgraphics_seams.h"
#include "graphics/fonts/fontinfo.h"
#include "kernel/services/post.h"
#include "patcher/document/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/standalone.h"
#include "shell/runner/runner.h"
#include "shell/startup/startup.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/quit/quit.h"

extern "C" void shell_fill_seams(void)
{
    if (g_appobject_seams.quit == g_appobject_seams_defaults.quit)
        g_appobject_seams.quit = runner_quitapplication;
    shell_fill_midiseams();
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
        fill(g_plixserver_seams.quittask_install, g_plixserver_seams_defaults.quittask_install);
    }
    // The remote object server looks for "/sms " in the launch's command line.
    if (g_plixserver_seams.commandline == g_plixserver_seams_defaults.commandline)
        g_plixserver_seams.commandline = []() -> const char * { return g_plixapp_commandline; };
    // Packages: their start-up folders load as the application's own do.
    if (g_packages_seams.startup_doload == g_packages_seams_defaults.startup_doload)
        g_packages_seams.startup_doload = startup_doload;
    // A standalone's patchers cannot be closed when it says so.
    if (g_xpcoll_seams.noclose == g_xpcoll_seams_defaults.noclose)
        g_xpcoll_seams.noclose = []() -> long { return g_plix_singleplay && g_plix_nopclose ? 1 : 0; };
    // The menu commands' states for the posting layer, and the generated entries the recent files clear.
    if (g_post_seams.jmenu_command_setstate == g_post_seams_defaults.jmenu_command_setstate)
        g_post_seams.jmenu_command_setstate = [](symbol *command, long state) {
            jmenu_command_setstate(command, state);
        };
    // What a menu's choice runs: the command of that id for the window, then the menus refreshed.
    jm_commandseams &jm = g_jm_commandseams;
    const jm_commandseams &jmd = g_jm_commandseams_defaults;
    if (jm.interface_process == jmd.interface_process)
        jm.interface_process = [](long id, void *window) -> long {
            const long result = jmenu_process(id, static_cast<object *>(window));
            jm_update();
            return result;
        };
    if (jm.interface_gettopwindow == jmd.interface_gettopwindow)
        jm.interface_gettopwindow = jmenu_activewindow;
    if (jm.jmenu_showcmdclue == jmd.jmenu_showcmdclue)
        jm.jmenu_showcmdclue = [](long id) { jmenu_showcmdclue(id); };
    // The clue window the interface writes into.
    if (jm.jclue_clear == jmd.jclue_clear)
        jm.jclue_clear = jclue_clear;
    if (jm.jclue_writemessage == jmd.jclue_writemessage)
        jm.jclue_writemessage = jclue_writemessage;
    if (jm.jmenu_inhibitupdates == jmd.jmenu_inhibitupdates)
        jm.jmenu_inhibitupdates = jmenu_inhibitupdates;
    if (g_files_usageseams.menu_clearenums == g_files_usageseams_defaults.menu_clearenums)
        g_files_usageseams.menu_clearenums = [](object *menu, object *item) {
            jmenu_clearenums(reinterpret_cast<t_jmenu *>(menu), reinterpret_cast<t_jcommand *>(item));
        };
}
