/*
** The start-up and shutdown lists, each a table of named steps in its fixed order. A step answers 0 when
** done, STEP_END when its list ends there (a standalone's early ending), and a negative number when it
** failed: the start-up then stops, the failure is posted with the step's name, and the shutdown list runs
** the steps whose start-up counterpart ran. A step calls the layers' functions directly; steps of
** subsystems that are not built yet call their member of g_startup_seams. Invariants: every shutdown step
** names the start-up step it undoes, and runs at most once.
*/
#include "shell/startup/startup.h"

#include "api/machoglue.h"
#include "app/app_startup.h"
#include "shell/cmdline/standalone.h"
#include "shell/startup/interface_above.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/boxcolors.h"
#include "app/prefs/prefs.h"
#include "browser/browser_startup.h"
#include "app/reveal/reveal.h"
#include "app/workspace/workspace.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "patcher/patcher_services.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/filepreferences/filepreferences.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "app/translation/translation_hook.h"
#include "browser/catalogue/catalogue_startup.h"
#include "browser/collections/collections_startup.h"
#include "console/debugger/msgstack.h"
#include "console/plixwindow.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "data/data_startup.h"
#include "data/regex/plixpcre.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/jfont.h"
#include "graphics/images/bitwrap.h"
#include "graphics/images/sketch_image.h"
#include "graphics/svg/jsvg.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/ports/proxy.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/startup.h"
#include "kernel/symbols/globalsymbol.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/syscrypto.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/systhread.h"
#include "kernel/time/transport.h"
#include "objects/objects.h"
#include "params/param_object.h"
#include "patcher/patcher_startup.h"
#include "patcher/document/jpatcher_apiinit.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "platform/platform_input.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/patcherview_initjuce.h"
#include "ui/services/menus/jm.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/colours/ColourSwatches.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/quit/quit.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows_startup.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr long STEP_END = 1;
constexpr long DISPLAY = STARTUP_NEEDS_DISPLAY;
constexpr long LOOP = STARTUP_NEEDS_LOOP;

startup_observer s_observer = nullptr;
std::atomic<bool> s_earlyfailed{false};
startup_ran *s_ran = nullptr;          // the steps of lists A and B that ran, for the shutdown
bool s_context_open = false;           // the start-up event context

template <void (*F)(void)> long call_void()
{
    F();
    return 0;
}

long step_locale()
{
    startup_setlocale();
    return 0;
}

long step_appfileref()
{
    t_fileref ref;
    // Without the application's own folder no resource, preference or search path can be found.
    return path_getappfileref(&ref) == 0 ? 0 : -1;
}

long step_plugoptions()
{
    g_plug_audiooptions = 1;
    g_plug_midioptions = 1;
    g_plug_extraoptions = nullptr;
    return 0;
}

// The kernel's layers and the object model: its own list (threads, symbols, heaps, deferred calls, the
// object model's classes, the character-set converter), after the seams into the layers above are filled.
long step_kernel()
{
    plix_fill_kernel_seams();
    plix_fill_upper_seams();
    kernel_early_startup();
    return 0;
}

long step_json()
{
    data_startup(); // the data layer's classes: the "yaml" and dict objects
    return jsonreader_initclass() == 0 && jsonwriter_initclass() == 0 ? 0 : -1;
}

long step_path_init()
{
    path_init();
    g_plix_singleplay = path_isstandalone() ? 1 : 0;
    get_plixversion();
    return 0;
}

// The translation's folders and the steps it runs come from the application's seams, which the application
// otherwise fills only with its object (m_obj_init, below): without them here the language would never load.
long step_translation_init()
{
    translation_fill_seams();
    translation_init();
    return 0;
}

long step_m_obj_init()
{
    app_fill_seams();
    get_plixversion();  // the seams' fill packs the plain version; a standalone's flag goes back on
    m_obj_init();
    return plix_get() ? 0 : -1;
}

long step_eventcontext_begin()
{
    eventcontext_startup();
    eventcontext_begin(EVENTCONTEXT_KIND_STARTUP, 0, 0, nullptr);
    s_context_open = true;
    return 0;
}

long step_tempfolder()
{
    path_copyexamples();
    return path_tempfolder() != 0 ? 0 : -1;
}

long step_fonts()
{
    fontinfo_init();
    fontmap_init();
    plixpcre_init();
    plixprivatefonts_init();
    return 0;
}

// The packages join the search path, then the user's own slots kept from the last run.
long step_path_initprefs()
{
    path_initprefs();
    searchpaths_restore();
    return 0;
}

long step_saveprefpaths()
{
    path_saveprefpaths();
    searchpaths_save();
    return 0;
}

long step_dialogfolders()
{
    fileutils_init();
    boxcolor_init();
    return 0;
}

// The patcher, box and interface classes, and the class texts their editor shows.
long step_jpatcher_api_init()
{
    patcher_startup();
    collections_startup(); // the collection classes and the browser's category owners
    catalogue_startup();   // the object catalogue's load and the query kind class
    // The interface classes that the later layers' start-ups make, each in its own layer's order.
    for (const char *made : {"patcherview_initjuce", "patcherview_initclass", "jwind_initclass", "textfield_initclass",
                             "clipboard_initclass", "jpatcherholder_initclass", "jpopupholder_initclass", "boxlayer_initclass", "jinlet_initclass",
                             "joutlet_initclass", "jbpatcher_initclass", "localize_init",
                             "jdatatree_initclass", "dictionaryview_initclass", "caption_initclass",
                             "viewzoommenu_initclass", "toolbartitle_initclass", "toolbartransport_initclass",
                             "toolbarmeterslider_initclass", "toolbaraudiopower_initclass", "toolbarcalendar_initclass",
                             "toolbarsearchbar_initclass", "toolbarsnapshotmenu_initclass", "playcircle_initclass",
                              "closebutton_initclass", "results_initclass", "photogrid2_initclass", "obc_initclass", "querylist_initclass", "chooser_initclass", "svgcolor_initclass",
                              "colorpanel_initclass", "colorwell_initclass", "palettepopup_initclass", "markup_initclass",
                             "toolbarautosavesnapshot_initclass", "rectbar_initclass", "jpreset_initclass",
                             "jed_initclass", "coloreditor_initclass", "colorpopup_initclass",
                             "draglist_initclass", "calendargrid_initclass", "calendarstream_initclass",
                             "calendar_init", "lesson_initclass", "lessonwindow_initclass", "jdatatest_initclass",
                             "refbar_initclass", "refbarwindow_initclass", "lessonbrowser_initclass",
                             "snapshotwindow_initclass", "patcherbrowser_initclass", "tourguide_initclass",
                             "helpover_initclass", "drawercontroller_initclass", "jinspector_initclass",
                             "unibrowser_search_initclass", "unibrowser_initclass", "unibrowser_communicator_initclass",
                             "parameter_map_init",
                             // made when first asked for
                             "browsermodel_initclass", "favoritesave_initclass"})
        jpatcher_api_fill(made, nullptr);
    jpatcher_api_init();
    localize_init();
    return 0;
}

long step_preferences_startup()
{
    if (preferences_startup() != PLIX_ERR_NONE)
        return -1;
    // The class behind the commands that show files in the desktop's file manager.
    return workspace_reveal_initclass() == 0 ? 0 : -1;
}

long step_crypto_transport()
{
    syscrypto_init();
    onecopy_init();
    itm_initclass();
    return 0;
}

long step_init_folders()
{
    startup_load("init");
    startup_load_from_packages("init");
    return 0;
}

long step_packages_startup()
{
    if (!g_plix_safemode)
        packages_startup();
    return 0;
}

long step_defaults()
{
    snippet_init();
    defaults_startup();
    return 0;
}

long step_prototypes()
{
    prototype_init5();
    post_init();
    bitwrap_init();      // the resampling kernels
    sketch_image_init(); // the pictures scripts draw and process
    return 0;
}

long step_standalone()
{
    if (!g_plix_singleplay)
        return 0;
    single_open();
    defer_low(nullptr, PLIX_METHOD(+[](void *, symbol *, short, atom *) { single_checkappforfiles(); }), nullptr,
              0, nullptr);
    if (s_context_open) {
        eventcontext_end();
        s_context_open = false;
    }
    return STEP_END;
}

long step_clue()
{
    if (preferences_getchar("cluewindow_startup")) {
        if (t_plix *x = plix_get())
            object_method_typed(x, psym_showclue, 0, nullptr, nullptr);
    }
    return 0;
}

long step_language()
{
    char *code = nullptr;
    char *name = nullptr;
    // Asked so the translation layer settles its language before any window; the answer itself is no news
    // to the person starting the application, so nothing is written.
    translation_getpreferredlanguage(&code, &name);
    std::free(code);
    std::free(name);
    return 0;
}

long step_eventcontext_end()
{
    if (s_context_open) {
        eventcontext_end();
        s_context_open = false;
    }
    return 0;
}

long step_setdefault()
{
    path_setdefault(path_getapppath(), 0);
    return 0;
}

// The stub library's binding: the entries the layers above the API layer define are handed to its table
// first, so every family goes over whole.
long step_machoglue_init()
{
    interface_provide_above();
    machoglue_init();
    return 0;
}

// Debug and sanitized builds stop here when a linked provider left a slot of its own at its default.
long step_seams_check()
{
#if PLIX_INVARIANTS
    plix_check_seams();
#endif
    return 0;
}

// The early start-up (before the message loop exists).
const startup_step s_early[] = {
    {"setlocale", step_locale, nullptr, 0},
    // With a display, the installed fonts are read on a thread of their own while the start-up goes on (the
    // first window's text waits for them); the thread reads the locale and environment, settled above.
    {"jfont_prefetch_fontlist", call_void<jfont_prefetch_fontlist>, nullptr, DISPLAY},
    // So are the desktop's settings the GUI library's start asks its settings programs for.
    {"patcherview_startdesktopqueries", call_void<patcherview_startdesktopqueries>, nullptr, DISPLAY},
    {"detect_safemode", call_void<detect_safemode>, nullptr, 0},
    {"path_getappfileref", step_appfileref, nullptr, 0},
    {"machoglue_init", step_machoglue_init, nullptr, 0},
    {"plug_options", step_plugoptions, nullptr, 0},
    {"sysinfo_acquire", [] { sysinfo_acquire(); return 0L; }, nullptr, 0},
    {"kernel_early_startup", step_kernel, nullptr, 0},
    {"filepreferences_initclass", call_void<filepreferences_initclass>, nullptr, 0},
    {"jsonreader_initclass", step_json, nullptr, 0},
    {"msg_stack_init", call_void<msg_stack_init>, nullptr, 0},
    {"obj2_init", call_void<obj2_init>, nullptr, 0},
    {"sysinfo_getappname", call_void<sysinfo_getappname>, nullptr, 0},
    {"fileformat_init", call_void<files_startup>, nullptr, 0},
    {"path_init", step_path_init, nullptr, 0},
    {"translation_init", step_translation_init, nullptr, 0},
    {"m_obj_init", step_m_obj_init, nullptr, 0},
    {"global_eventnotifier_init", [] { global_eventnotifier_init(); return 0L; }, nullptr, 0},
    {"preferences_preload", call_void<preferences_preload>, nullptr, 0},
    {"eventcontext_begin", step_eventcontext_begin, nullptr, 0},
    {"path_initprefs", step_path_initprefs, nullptr, 0},
    {"translation_initpaths", call_void<translation_initpaths>, nullptr, 0},
    {"simpleprefs_init", call_void<simpleprefs_init>, nullptr, 0},
};

// The main start-up. The GUI library starts first where there is a display: the start-up may make windows.
const startup_step s_main[] = {
    {"patcherview_initjuce", call_void<patcherview_initjuce>, nullptr, DISPLAY},
    {"path_tempfolder", step_tempfolder, nullptr, 0},
    {"xpcoll_init", call_void<xpcoll_init>, nullptr, 0},
    {"fontinfo_init", step_fonts, nullptr, 0},
    {"sched_init", call_void<sched_init>, nullptr, 0},
    {"fileutils_init", step_dialogfolders, nullptr, 0},
    {"jpatcher_api_init", step_jpatcher_api_init, nullptr, 0},
    {"preferences_startup", step_preferences_startup, nullptr, 0},
    {"syscrypto_init", step_crypto_transport, nullptr, 0},
    {"startup_load init", step_init_folders, nullptr, 0},
    {"sched_midiinit", call_void<sched_midiinit>, nullptr, 0},
    {"ad_load", call_void<ad_load>, nullptr, 0},
    {"path_buildcache", call_void<path_buildcache>, nullptr, 0},
    {"proxy_initclass", [] { return proxy_initclass() == 0 ? 0L : -1L; }, nullptr, 0},
    {"packages_startup", step_packages_startup, nullptr, 0},
    {"style_restorelibrary", call_void<style_restorelibrary>, nullptr, 0},
    // The watchers report changes through clocks that the message loop's pump serves.
    {"packages_startwatching", call_void<packages_startwatching>, nullptr, LOOP},
    {"pathcache_fast_startwatching", call_void<pathcache_fast_startwatching>, nullptr, LOOP},
    {"startup_load extensions", [] { startup_load("extensions"); return 0L; }, nullptr, 0},
    {"db_init", call_void<browser_startup>, nullptr, 0},
    {"ui_windows_startup", call_void<ui_windows_startup>, nullptr, 0},
    // The command interface reads its definition file and starts the interface colours' themes.
    {"jmenu_interface_startup", call_void<jmenu_interface_startup>, nullptr, 0},
    {"startup_load_from_packages extensions", [] { startup_load_from_packages("extensions"); return 0L; }, nullptr,
     0},
    {"preferences_checkvideoengineqt", call_void<preferences_checkvideoengineqt>, nullptr, 0},
    {"defaults_startup", step_defaults, nullptr, 0},
    // The timer thread asks the application's pump for its polls: without the message loop nobody serves them.
    {"sched_start", call_void<sched_start>, nullptr, LOOP},
    {"prototype_init5", step_prototypes, nullptr, 0},
    {"internals_initclass", call_void<objects_startup>, nullptr, 0},
    {"parameter_init", parameter_init, nullptr, 0},
    {"globalsymbol_initclass", [] { return globalsymbol_initclass() == 0 ? 0L : -1L; }, nullptr, 0},
    {"single_open", step_standalone, nullptr, 0},
    {"showclue", step_clue, nullptr, 0},
    // The console window opens at start-up when its preference is on, where there are windows at all.
    {"plixwindow_startup", call_void<post_mayshow>, nullptr, DISPLAY},
    {"translation_getpreferredlanguage", step_language, nullptr, 0},
    {"eventreporter_init", call_void<eventreporter_init>, nullptr, 0},
    {"eventcontext_end", step_eventcontext_end, nullptr, 0},
    {"path_setdefault", step_setdefault, nullptr, 0},
    {"plix_check_seams", step_seams_check, nullptr, 0},
};

long shut_audio()
{
    // The audio library is never loaded on this system (ad_load); nothing to release.
    return 0;
}

// The shutdown: the layers' shutdowns in the reverse order of their start-up. A step whose `needs` did not
// run is skipped: saving the preferences before they were restored would write the defaults over the
// user's file, and nothing runs when nothing started.
const startup_step s_shutdown[] = {
    {"obex_shutdown", call_void<obex_shutdown>, "kernel_early_startup", 0},
    {"unibrowser_communicator_shutdown", call_void<unibrowser_communicator_shutdown>, "ui_windows_startup", 0},
    {"browser_shutdown", call_void<browser_shutdown>, "db_init", 0},
    {"preferences_shutdown", call_void<preferences_shutdown>, "preferences_startup", 0},
    {"defaults_shutdown", call_void<defaults_shutdown>, "defaults_startup", 0},
    {"swatches_shutdown", call_void<swatches_shutdown>, "jmenu_interface_startup", 0},
    {"fontpanel_shutdown", call_void<fontpanel_shutdown>, "ui_windows_startup", 0},
    {"native_panels_free", call_void<native_panels_free>, "ui_windows_startup", 0},
    {"fileutils_saveprefs", call_void<fileutils_saveprefs>, "fileutils_init", 0},
    {"path_saveprefpaths", step_saveprefpaths, "path_initprefs", 0},
    {"recent_save", call_void<recent_save>, "preferences_startup", 0},
    {"sched_close", call_void<sched_close>, "sched_init", 0},
    {"jwind_close_temporaries", call_void<jwind_close_temporaries>, "ui_windows_startup", 0},
    {"path_deletetempfiles", call_void<path_deletetempfiles>, "path_tempfolder", 0},
    {"quittask_exec", call_void<quittask_exec>, "kernel_early_startup", 0},
    // The interface's commands and menus, then the menu bar's model, then the drawing layer's cache: each
    // may still use the one below it.
    {"jmenu_shutdown", call_void<jmenu_shutdown>, "jmenu_interface_startup", 0},
    {"jm_shutdown", call_void<jm_shutdown>, "ui_windows_startup", 0},
    {"jgraphics_shutdown", call_void<jgraphics_shutdown>, "jpatcher_api_init", 0},
    {"systhread_shutdown", call_void<systhread_shutdown>, "kernel_early_startup", 0},
    {"plixwindow_shutdown", call_void<plixwindow_shutdown>, "kernel_early_startup", 0},
    {"patcherview_uninitjuce", call_void<patcherview_uninitjuce>, "patcherview_initjuce", 0},
    {"bitwrap_quit", call_void<bitwrap_quit>, "prototype_init5", 0},
    {"fileformat_shutdown", call_void<fileformat_shutdown>, "fileformat_init", 0},
    {"ad_release", shut_audio, "ad_load", 0},
    {"machoglue_close", call_void<machoglue_close>, "machoglue_init", 0},
};

long list_of(const startup_step *steps)
{
    return steps == s_early ? STARTUP_LIST_EARLY : steps == s_main ? STARTUP_LIST_MAIN : -1;
}

void report_failure(const char *name)
{
    error("start-up failed at %s: shutting down what started", name);
    cpost("Plix: start-up failed at %s\n", name);
}

/* What the process before this one left of its open patchers when it ended without shutting down: taken off
   the disk before any patcher of this run writes the file, offered once the message loop runs. */
t_dictionary *s_recovered = nullptr;
void (*s_afterrecovery)(void) = nullptr;   /* called once the second phase restored what a crash left */
bool s_phase2ran = false;

void recover_workspace(void)
{
    t_dictionary *d = s_recovered;
    s_recovered = nullptr;
    if (!d)
        return;
    object *arr = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatomarray(d, gensym("clients"), &arr) == 0 && arr)
        atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    std::vector<t_dictionary *> entries;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_OBJ && object_classname(atom_getobj(av + i)) == gensym("dictionary"))
            entries.push_back((t_dictionary *)atom_getobj(av + i));
    if (!entries.empty()) {
        bool restore = !g_plixapp_disablecrashrecovery;
        if (restore && preferences_getsym("crashrecovery") != gensym("Always"))
            restore = advise_explain(str_tr("Plix did not shut down properly. Restore the patchers that were open, "
                                            "with their unsaved changes?"),
                                     "", str_tr("Restore"), str_tr("Don't Restore"), nullptr) == 1;
        t_plixworkspace *ws = plixworkspace_getglobal();
        if (restore) {
            plixworkspace_set_inside_restore(ws, 1);
            plixworkspace_set_restoreflag(ws, 1);
        }
        for (t_dictionary *e : entries)
            jpatcher_restorefromplixworkspace(nullptr, e, restore ? 1 : 0);
        if (restore) {
            plixworkspace_set_restoreflag(ws, 0);
            plixworkspace_set_inside_restore(ws, 0);
        }
    }
    object_free(d);
}

} // namespace

struct startup_ran {
    std::set<std::string> names;
};

extern "C" {

char g_plix_singleplay = 0;
long g_plug_audiooptions = 0;
long g_plug_midioptions = 0;
void *g_plug_extraoptions = nullptr;

const startup_step *startup_list(long which, long *count)
{
    switch (which) {
    case STARTUP_LIST_EARLY:
        *count = (long)(sizeof s_early / sizeof s_early[0]);
        return s_early;
    case STARTUP_LIST_MAIN:
        *count = (long)(sizeof s_main / sizeof s_main[0]);
        return s_main;
    case STARTUP_LIST_SHUTDOWN:
        *count = (long)(sizeof s_shutdown / sizeof s_shutdown[0]);
        return s_shutdown;
    default:
        *count = 0;
        return nullptr;
    }
}

startup_ran *startup_ran_new(void)
{
    return new startup_ran;
}

void startup_ran_free(startup_ran *r)
{
    delete r;
}

long startup_ran_has(const startup_ran *r, const char *name)
{
    return r && name && r->names.count(name) ? 1 : 0;
}

void startup_setobserver(startup_observer fn)
{
    s_observer = fn;
}

long startup_runsteps(const startup_step *steps, long count, startup_ran *ran, long have)
{
    const long list = list_of(steps);
    for (long i = 0; i < count; i++) {
        if ((steps[i].requires & ~have) != 0)
            continue;
        if (ran)
            ran->names.insert(steps[i].name);
        if (s_observer)
            s_observer(list, steps[i].name);
        const long r = steps[i].fn ? steps[i].fn() : 0;
        if (r < 0)
            return i;
        if (r == STEP_END)
            break;
    }
    return -1;
}

void startup_runshutdown(const startup_step *steps, long count, startup_ran *ran)
{
    // Decided before any step runs, and then nothing counts as started: a second shutdown runs nothing.
    std::vector<const startup_step *> due;
    for (long i = 0; i < count; i++)
        if (!ran || (steps[i].needs && startup_ran_has(ran, steps[i].needs)))
            due.push_back(steps + i);
    if (ran)
        ran->names.clear();
    for (const startup_step *step : due) {
        if (s_observer)
            s_observer(STARTUP_LIST_SHUTDOWN, step->name);
        if (step->fn)
            step->fn();
    }
}

void plix_early_startup(void)
{
    plix_early_startup_having(0);
}

void plix_early_startup_having(long have)
{
    // A trace of every step in the system log, for start-up problems reported from the field.
    const char *trace = std::getenv("PLIX_STARTUP_TRACE");
    if (trace && *trace && !s_observer)
        s_observer = [](long list, const char *name) {
            static const char *const kinds[] = {"early", "main", "shutdown"};
            cpost("Plix: %s step %s\n", list >= 0 && list <= 2 ? kinds[list] : "other", name);
        };
    if (!s_ran)
        s_ran = startup_ran_new();
    long n = 0;
    const startup_step *steps = startup_list(STARTUP_LIST_EARLY, &n);
    const long failed = startup_runsteps(steps, n, s_ran, have);
    if (failed >= 0) {
        report_failure(steps[failed].name);
        s_earlyfailed = true;
    }
}

long plix_mainstartup(long have)
{
    long n = 0;
    const startup_step *steps = startup_list(STARTUP_LIST_MAIN, &n);
    long failed = -1;
    if (!s_earlyfailed) {
        failed = startup_runsteps(steps, n, s_ran, have);
        if (failed >= 0)
            report_failure(steps[failed].name);
    }
    if (s_earlyfailed || failed >= 0) {
        plix_shutdown();
        return -1;
    }
    // The running application keeps its open patchers' entries on disk; what a run before left is taken first.
    if (have & STARTUP_NEEDS_LOOP) {
        s_recovered = plixworkspace_takefromdisk();
        plixworkspace_setfileenabled(1);
    }
    // The second phase is the message loop's first business; without a loop nothing would serve it.
    if (have & STARTUP_NEEDS_LOOP)
        defer_low(nullptr, PLIX_METHOD(+[](void *, symbol *, short, atom *) { plix_startup_phase2(); }), nullptr,
                  0, nullptr);
    return 0;
}

void plix_startup_phase2(void)
{
    dropload_markready();
    recover_workspace();
    s_phase2ran = true;
    if (void (*fn)(void) = s_afterrecovery) {
        s_afterrecovery = nullptr;
        fn();
    }
}

void plix_startup_afterrecovery(void (*fn)(void))
{
    if (s_phase2ran) {
        if (fn)
            fn();
        return;
    }
    s_afterrecovery = fn;
}

void plix_shutdown(void)
{
    if (!s_ran)
        return;
    if (s_context_open) {
        eventcontext_end();
        s_context_open = false;
    }
    long n = 0;
    const startup_step *steps = startup_list(STARTUP_LIST_SHUTDOWN, &n);
    startup_runshutdown(steps, n, s_ran);
}

void detect_safemode(void)
{
    // Shift, Option and Control held together (0x0200 | 0x0800 | 0x1000).
    if (cocoa_utils_shiftdown() && cocoa_utils_optiondown() && cocoa_utils_ctrldown()) {
        g_plix_safemode = 1;
        cpost("Plix: safemode enabled\n");
    }
}

const char *startup_setlocale(void)
{
    static const char *chosen = nullptr;
    // LANG goes each time: a later call is asked to leave the process as the start-up left it.
    unsetenv("LANG");
    if (chosen)
        return chosen;
    chosen = std::setlocale(LC_ALL, "en_US.UTF-8") ? "en_US.UTF-8" : nullptr;
    if (!chosen)
        chosen = std::setlocale(LC_ALL, "C.UTF-8") ? "C.UTF-8" : "C";
    if (std::strcmp(chosen, "en_US.UTF-8") == 0)
        cpost("Plix: numbers and text are read and written in the locale %s\n", chosen);
    else
        cpost("Plix: numbers and text are read and written in the locale %s (en_US.UTF-8 is not installed)\n",
              chosen);
    return chosen;
}

short get_plixversion(void)
{
    long v = 0;
#ifdef PLIX_VERSION_MAJOR
    v = plix_packversion(PLIX_VERSION_MAJOR, PLIX_VERSION_MINOR, PLIX_VERSION_PATCH) & 0xffff;
#endif
    if (v == 0)
        v = 2053;
    // A standalone marks its version by adding the flag, as the fields are added.
    if (g_plix_singleplay)
        v += 0x4000;
    g_plix_version = (short)(v & 0xffff);
    return g_plix_version;
}

void ad_load(void)
{
    post("unable to get frameworks URL to load audio lib!");
}

} // extern "C"
