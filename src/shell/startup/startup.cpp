/*
** The start-up and shutdown lists, each a table of named steps in its fixed order. A step answers 0 when
** done, STEP_END when its list ends there (a standalone's early ending), and a negative number when it
** failed: the start-up then stops, the failure is posted with the step's name, and the shutdown list runs
** the steps whose start-up counterpart ran. Steps of subsystems that are not built yet call their member of
** g_startup_seams; the seam table below lists them all.
*/
#include "shell/startup/startup.h"

#include "app/app_startup.h"
#include "shell/cmdline/standalone.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/translation/translation_hook.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "data/data_startup.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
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
#include "patcher/patcher_startup.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "platform/platform_input.h"
#include "plix_startup.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr long STEP_END = 1;

startup_observer s_observer = nullptr;
std::atomic<bool> s_earlyfailed{false};
startup_ran *s_ran = nullptr;          // the steps of lists A and B that ran, for the shutdown
bool s_standalone_ended = false;       // steps 26 to 31 of the main list are skipped
bool s_context_open = false;           // the start-up event context

template <void (*F)(void)> long call_void()
{
    F();
    return 0;
}

// A seam's step: runs the member (its default does nothing).
#define SEAM_STEP(member) [] { g_startup_seams.member(); return 0L; }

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

long step_machoglue_init()
{
    g_startup_seams.machoglue_init();
    return 0;
}

long step_plugoptions()
{
    g_plug_audiooptions = 1;
    g_plug_midioptions = 1;
    g_plug_extraoptions = nullptr;
    return 0;
}

long step_sysinfo()
{
    sysinfo_acquire();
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

long step_appname()
{
    sysinfo_getappname();
    return 0;
}

// The file layer: the file-format table, its sniffers and the path layer's seams of it.
long step_fileformat()
{
    files_startup();
    return 0;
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
    g_startup_seams.translation_init();
    return 0;
}

long step_m_obj_init()
{
    app_fill_seams();
    get_plixversion();  // the seams' fill packs the plain version; a standalone's flag goes back on
    m_obj_init();
    return plix_get() ? 0 : -1;
}

long step_eventnotifier()
{
    global_eventnotifier_init();
    return 0;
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
    g_startup_seams.fontinfo_init();
    g_startup_seams.fontmap_init();
    g_startup_seams.plixpcre_init();
    g_startup_seams.plixprivatefonts_init();
    return 0;
}

long step_dialogfolders()
{
    g_startup_seams.fileutils_init();
    g_startup_seams.boxcolor_init();
    return 0;
}

// The patcher, box and interface classes, and the class texts their editor shows.
long step_jpatcher_api_init()
{
    patcher_startup();
    jpatcher_api_init();
    localize_init();
    return 0;
}

long step_preferences_startup()
{
    return preferences_startup() == PLIX_ERR_NONE ? 0 : -1;
}

long step_crypto_transport()
{
    syscrypto_init();
    onecopy_init();
    g_startup_seams.key_initclass();
    g_startup_seams.keyup_initclass();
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
        g_startup_seams.packages_startup();
    return 0;
}

long step_extensions()
{
    startup_load("extensions");
    return 0;
}

// The command interface reads its definition file and starts the interface colours' themes.
long step_interface()
{
    g_startup_seams.interface_init();
    return 0;
}

long step_package_extensions()
{
    startup_load_from_packages("extensions");
    return 0;
}

long step_defaults()
{
    snippet_init();
    defaults_startup();
    return 0;
}

long step_sched_start()
{
    sched_start();
    return 0;
}

long step_prototypes()
{
    prototype_init5();
    post_init();
    g_startup_seams.bitwrap_init();
    return 0;
}

long step_globalsymbol()
{
    return globalsymbol_initclass() == 0 ? 0 : -1;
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
    s_standalone_ended = true;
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
    g_startup_seams.translation_getpreferredlanguage(&code, &name);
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

// The early start-up (before the message loop exists).
const startup_step s_early[] = {
    {"setlocale", step_locale, nullptr},
    {"detect_safemode", [] { detect_safemode(); return 0L; }, nullptr},
    {"path_getappfileref", step_appfileref, nullptr},
    {"machoglue_init", step_machoglue_init, nullptr},
    {"plug_options", step_plugoptions, nullptr},
    {"sysinfo_acquire", step_sysinfo, nullptr},
    {"kernel_early_startup", step_kernel, nullptr},
    {"filepreferences_initclass", SEAM_STEP(filepreferences_initclass), nullptr},
    {"jsonreader_initclass", step_json, nullptr},
    {"msg_stack_init", SEAM_STEP(msg_stack_init), nullptr},
    {"obj2_init", call_void<obj2_init>, nullptr},
    {"sysinfo_getappname", step_appname, nullptr},
    {"fileformat_init", step_fileformat, nullptr},
    {"path_init", step_path_init, nullptr},
    {"translation_init", step_translation_init, nullptr},
    {"m_obj_init", step_m_obj_init, nullptr},
    {"global_eventnotifier_init", step_eventnotifier, nullptr},
    {"preferences_preload", call_void<preferences_preload>, nullptr},
    {"eventcontext_begin", step_eventcontext_begin, nullptr},
    {"path_initprefs", call_void<path_initprefs>, nullptr},
    {"translation_initpaths", SEAM_STEP(translation_initpaths), nullptr},
    {"simpleprefs_init", call_void<simpleprefs_init>, nullptr},
};

// The main start-up.
const startup_step s_main[] = {
    {"path_tempfolder", step_tempfolder, nullptr},
    {"xpcoll_init", SEAM_STEP(xpcoll_init), nullptr},
    {"fontinfo_init", step_fonts, nullptr},
    {"sched_init", call_void<sched_init>, nullptr},
    {"fileutils_init", step_dialogfolders, nullptr},
    {"jpatcher_api_init", step_jpatcher_api_init, nullptr},
    {"preferences_startup", step_preferences_startup, nullptr},
    {"syscrypto_init", step_crypto_transport, nullptr},
    {"startup_load init", step_init_folders, nullptr},
    {"sched_midiinit", call_void<sched_midiinit>, nullptr},
    {"ad_load", call_void<ad_load>, nullptr},
    {"path_buildcache", call_void<path_buildcache>, nullptr},
    {"proxy_initclass", [] { return proxy_initclass() == 0 ? 0L : -1L; }, nullptr},
    {"packages_startup", step_packages_startup, nullptr},
    {"startup_load extensions", step_extensions, nullptr},
    {"db_init", SEAM_STEP(db_init), nullptr},
    {"ui_startup", SEAM_STEP(ui_startup), nullptr},
    {"interface_init", step_interface, nullptr},
    {"startup_load_from_packages extensions", step_package_extensions, nullptr},
    {"preferences_checkvideoengineqt", call_void<preferences_checkvideoengineqt>, nullptr},
    {"defaults_startup", step_defaults, nullptr},
    {"sched_start", step_sched_start, nullptr},
    {"prototype_init5", step_prototypes, nullptr},
    {"internals_initclass", call_void<objects_startup>, nullptr},
    {"globalsymbol_initclass", step_globalsymbol, nullptr},
    {"single_open", step_standalone, nullptr},
    {"showclue", step_clue, nullptr},
    {"translation_getpreferredlanguage", step_language, nullptr},
    {"eventreporter_init", call_void<eventreporter_init>, nullptr},
    {"eventcontext_end", step_eventcontext_end, nullptr},
    {"path_setdefault", step_setdefault, nullptr},
};

long shut_audio()
{
    // The audio library is never loaded on this system (ad_load); nothing to release.
    return 0;
}

// The shutdown. A step whose `needs` did not run is skipped: saving the preferences before they were
// restored would write the defaults over the user's file.
const startup_step s_shutdown[] = {
    {"obex_shutdown", call_void<obex_shutdown>, "kernel_early_startup"},
    {"unibrowser_communicator_shutdown", SEAM_STEP(unibrowser_communicator_shutdown), nullptr},
    {"preferences_shutdown", call_void<preferences_shutdown>, "preferences_startup"},
    {"defaults_shutdown", call_void<defaults_shutdown>, "defaults_startup"},
    {"swatches_shutdown", SEAM_STEP(swatches_shutdown), nullptr},
    {"fontpanel_shutdown", SEAM_STEP(fontpanel_shutdown), nullptr},
    {"fileutils_saveprefs", SEAM_STEP(fileutils_saveprefs), "fileutils_init"},
    {"path_saveprefpaths", call_void<path_saveprefpaths>, nullptr},
    {"recent_save", call_void<recent_save>, nullptr},
    {"userhistory_save", SEAM_STEP(userhistory_save), nullptr},
    {"sched_close", call_void<sched_close>, "sched_init"},
    {"jwind_close_temporaries", SEAM_STEP(jwind_close_temporaries), nullptr},
    {"path_deletetempfiles", call_void<path_deletetempfiles>, "path_tempfolder"},
    {"quittask_exec", SEAM_STEP(quittask_exec), nullptr},
    {"systhread_shutdown", call_void<systhread_shutdown>, nullptr},
    {"plixwindow_shutdown", SEAM_STEP(plixwindow_shutdown), nullptr},
    {"patcherview_uninitjuce", SEAM_STEP(patcherview_uninitjuce), nullptr},
    {"bitwrap_quit", SEAM_STEP(bitwrap_quit), nullptr},
    {"fileformat_shutdown", call_void<fileformat_shutdown>, "fileformat_init"},
    {"ad_release", shut_audio, nullptr},
    {"machoglue_close", SEAM_STEP(machoglue_close), nullptr},
};

#define SEAM_ENTRY(member) {#member, [] { return g_startup_seams.member != g_startup_seams_defaults.member ? 1L : 0L; }}

const startup_seamentry s_seamtable[] = {
    SEAM_ENTRY(machoglue_init), SEAM_ENTRY(filepreferences_initclass), SEAM_ENTRY(msg_stack_init),
    SEAM_ENTRY(translation_init), SEAM_ENTRY(translation_initpaths),
    SEAM_ENTRY(xpcoll_init), SEAM_ENTRY(fontinfo_init), SEAM_ENTRY(fontmap_init), SEAM_ENTRY(plixpcre_init),
    SEAM_ENTRY(plixprivatefonts_init), SEAM_ENTRY(fileutils_init), SEAM_ENTRY(boxcolor_init),
    SEAM_ENTRY(key_initclass), SEAM_ENTRY(keyup_initclass), SEAM_ENTRY(packages_startup), SEAM_ENTRY(db_init),
    SEAM_ENTRY(interface_init), SEAM_ENTRY(bitwrap_init), SEAM_ENTRY(translation_getpreferredlanguage), SEAM_ENTRY(ui_startup), SEAM_ENTRY(packages_subfolders),
    SEAM_ENTRY(jmenu_startup), SEAM_ENTRY(fontpanel_refresh), SEAM_ENTRY(unibrowser_communicator_shutdown),
    SEAM_ENTRY(swatches_shutdown), SEAM_ENTRY(fontpanel_shutdown), SEAM_ENTRY(fileutils_saveprefs),
    SEAM_ENTRY(userhistory_save), SEAM_ENTRY(jwind_close_temporaries), SEAM_ENTRY(quittask_exec),
    SEAM_ENTRY(plixwindow_shutdown), SEAM_ENTRY(patcherview_uninitjuce), SEAM_ENTRY(bitwrap_quit),
    SEAM_ENTRY(machoglue_close), SEAM_ENTRY(jwind_notifyprocessactive), SEAM_ENTRY(wind_closeall),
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

const startup_seamentry *startup_seamtable(long *count)
{
    *count = (long)(sizeof s_seamtable / sizeof s_seamtable[0]);
    return s_seamtable;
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

long startup_runsteps(const startup_step *steps, long count, startup_ran *ran)
{
    const long list = list_of(steps);
    for (long i = 0; i < count; i++) {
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

void startup_runshutdown(const startup_step *steps, long count, const startup_ran *ran)
{
    for (long i = 0; i < count; i++) {
        if (ran && steps[i].needs && !startup_ran_has(ran, steps[i].needs))
            continue;
        if (s_observer)
            s_observer(STARTUP_LIST_SHUTDOWN, steps[i].name);
        if (steps[i].fn)
            steps[i].fn();
    }
}

void plix_early_startup(void)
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
    const long failed = startup_runsteps(steps, n, s_ran);
    if (failed >= 0) {
        report_failure(steps[failed].name);
        s_earlyfailed = true;
    }
}

long plix_mainstartup(void)
{
    long n = 0;
    const startup_step *steps = startup_list(STARTUP_LIST_MAIN, &n);
    long failed = -1;
    if (!s_earlyfailed) {
        failed = startup_runsteps(steps, n, s_ran);
        if (failed >= 0)
            report_failure(steps[failed].name);
    }
    if (s_earlyfailed || failed >= 0) {
        plix_shutdown();
        return -1;
    }
    defer_low(nullptr, PLIX_METHOD(+[](void *, symbol *, short, atom *) { plix_startup_phase2(); }), nullptr, 0,
              nullptr);
    return 0;
}

void plix_startup_phase2(void)
{
    dropload_markready();
}

void plix_shutdown(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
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
    if (chosen)
        return chosen;
    unsetenv("LANG");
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
