// The start-up and shutdown lists: the seams' calls in their list order (recorded by hooks filled into every
// seam), the order rules the lists must keep, every shutdown step's counterpart naming a real start-up step,
// a failed step stopping the start-up with its name and the shutdown running only for what started, and the
// version number's packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "shell/startup/startup.h"
#include "kernel/objects/classic.h"
#include "postcapture.h"

namespace {

std::vector<std::string> g_calls;

template <const char *Name> void record()
{
    g_calls.push_back(Name);
}

#define SEAM_NAME(n) constexpr char n##_name[] = #n;
SEAM_NAME(machoglue_init)
SEAM_NAME(filepreferences_initclass)
SEAM_NAME(msg_stack_init)
SEAM_NAME(translation_init)
SEAM_NAME(translation_initpaths)
SEAM_NAME(xpcoll_init)
SEAM_NAME(fontinfo_init)
SEAM_NAME(fontmap_init)
SEAM_NAME(plixpcre_init)
SEAM_NAME(plixprivatefonts_init)
SEAM_NAME(fileutils_init)
SEAM_NAME(boxcolor_init)
SEAM_NAME(db_init)
SEAM_NAME(interface_init)
SEAM_NAME(unibrowser_communicator_shutdown)
SEAM_NAME(swatches_shutdown)
SEAM_NAME(fontpanel_shutdown)
SEAM_NAME(fileutils_saveprefs)
SEAM_NAME(userhistory_save)
SEAM_NAME(jwind_close_temporaries)
SEAM_NAME(quittask_exec)
SEAM_NAME(plixwindow_shutdown)
SEAM_NAME(patcherview_uninitjuce)
SEAM_NAME(bitwrap_quit)
SEAM_NAME(machoglue_close)

#define FILL(n) g_startup_seams.n = record<n##_name>

// Runs only the named steps of a list, in list order.
std::vector<std::string> seam_calls_of(long list, const std::set<std::string> &names)
{
    long n = 0;
    const startup_step *steps = startup_list(list, &n);
    std::vector<startup_step> chosen;
    for (long i = 0; i < n; i++)
        if (names.count(steps[i].name))
            chosen.push_back(steps[i]);
    EXPECT_EQ(chosen.size(), names.size()) << "a step named here is missing from list " << list;
    g_calls.clear();
    if (list == STARTUP_LIST_SHUTDOWN)
        startup_runshutdown(chosen.data(), (long)chosen.size(), nullptr);
    else
        EXPECT_EQ(startup_runsteps(chosen.data(), (long)chosen.size(), nullptr), -1);
    return g_calls;
}

class StartupSeams : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_startup_seams;
        FILL(machoglue_init); FILL(filepreferences_initclass); FILL(msg_stack_init); FILL(translation_init);
        FILL(translation_initpaths); FILL(xpcoll_init); FILL(fontinfo_init); FILL(fontmap_init);
        FILL(plixpcre_init); FILL(plixprivatefonts_init); FILL(fileutils_init); FILL(boxcolor_init);
        FILL(db_init); FILL(interface_init);
        FILL(unibrowser_communicator_shutdown); FILL(swatches_shutdown); FILL(fontpanel_shutdown);
        FILL(fileutils_saveprefs); FILL(userhistory_save); FILL(jwind_close_temporaries); FILL(quittask_exec);
        FILL(plixwindow_shutdown); FILL(patcherview_uninitjuce); FILL(bitwrap_quit); FILL(machoglue_close);
    }
    void TearDown() override { g_startup_seams = saved_; }
    startup_seams saved_;
};

TEST_F(StartupSeams, EachListCallsItsSeamsInOrder)
{
    EXPECT_EQ(seam_calls_of(STARTUP_LIST_EARLY, {"machoglue_init", "filepreferences_initclass", "msg_stack_init",
                                                 "translation_init", "translation_initpaths"}),
              (std::vector<std::string>{"machoglue_init", "filepreferences_initclass", "msg_stack_init",
                                        "translation_init", "translation_initpaths"}));
    EXPECT_EQ(seam_calls_of(STARTUP_LIST_MAIN, {"xpcoll_init", "fontinfo_init", "fileutils_init", "db_init",
                                                "interface_init"}),
              (std::vector<std::string>{"xpcoll_init", "fontinfo_init", "fontmap_init", "plixpcre_init",
                                        "plixprivatefonts_init", "fileutils_init", "boxcolor_init", "db_init",
                                        "interface_init"}));
    EXPECT_EQ(seam_calls_of(STARTUP_LIST_SHUTDOWN,
                            {"unibrowser_communicator_shutdown", "swatches_shutdown", "fontpanel_shutdown",
                             "fileutils_saveprefs", "userhistory_save", "jwind_close_temporaries", "quittask_exec",
                             "plixwindow_shutdown", "patcherview_uninitjuce", "bitwrap_quit", "machoglue_close"}),
              (std::vector<std::string>{"unibrowser_communicator_shutdown", "swatches_shutdown",
                                        "fontpanel_shutdown", "fileutils_saveprefs", "userhistory_save",
                                        "jwind_close_temporaries", "quittask_exec", "plixwindow_shutdown",
                                        "patcherview_uninitjuce", "bitwrap_quit", "machoglue_close"}));
}

TEST_F(StartupSeams, AnEmptyStubLibrarySeamIsReportedToTheSystemLog)
{
    g_startup_seams.machoglue_init = g_startup_seams_defaults.machoglue_init;
    PostCapture cap;
    seam_calls_of(STARTUP_LIST_EARLY, {"machoglue_init"});
    EXPECT_NE(cap.text().find("stub library for older plug-ins is not available yet"), std::string::npos);
}

long index_of(long list, const char *name)
{
    long n = 0;
    const startup_step *steps = startup_list(list, &n);
    for (long i = 0; i < n; i++)
        if (std::strcmp(steps[i].name, name) == 0)
            return i;
    ADD_FAILURE() << name << " is not in list " << list;
    return -1;
}

TEST(StartupLists, KeepTheOrderTheSubsystemsNeed)
{
    const struct {
        long list;
        const char *before, *after, *why;
    } rules[] = {
        {STARTUP_LIST_EARLY, "setlocale", "kernel_early_startup", "the locale is set before anything reads text"},
        {STARTUP_LIST_EARLY, "kernel_early_startup", "jsonreader_initclass", "classes need the object model"},
        {STARTUP_LIST_EARLY, "fileformat_init", "path_init", "the path table asks the file-format table"},
        {STARTUP_LIST_EARLY, "path_init", "m_obj_init", "the version is known before the application object"},
        {STARTUP_LIST_EARLY, "m_obj_init", "preferences_preload", "preferences are the application object's"},
        {STARTUP_LIST_EARLY, "eventcontext_begin", "simpleprefs_init", "the start-up context covers the rest"},
        {STARTUP_LIST_MAIN, "sched_init", "jpatcher_api_init", "patchers need the scheduler's classes"},
        {STARTUP_LIST_MAIN, "jpatcher_api_init", "preferences_startup", "restored preferences reach the classes"},
        {STARTUP_LIST_MAIN, "preferences_startup", "startup_load init", "start-up files see the preferences"},
        {STARTUP_LIST_MAIN, "startup_load init", "startup_load extensions", "init before extensions"},
        {STARTUP_LIST_MAIN, "path_buildcache", "packages_startup", "packages search the cached path"},
        {STARTUP_LIST_MAIN, "interface_init", "startup_load_from_packages extensions", "after the menus"},
        {STARTUP_LIST_MAIN, "sched_start", "internals_initclass", "the built-in classes follow the timer"},
        {STARTUP_LIST_MAIN, "ui_startup", "interface_init", "the command interface makes menus"},
        {STARTUP_LIST_MAIN, "single_open", "eventcontext_end", "a standalone ends before the rest"},
        {STARTUP_LIST_SHUTDOWN, "obex_shutdown", "preferences_shutdown", "the object model goes first"},
        {STARTUP_LIST_SHUTDOWN, "preferences_shutdown", "sched_close", "preferences saved before the scheduler"},
        {STARTUP_LIST_SHUTDOWN, "sched_close", "path_deletetempfiles", "nothing writes temporaries any more"},
        {STARTUP_LIST_SHUTDOWN, "quittask_exec", "plixwindow_shutdown", "quit tasks may still post"},
        {STARTUP_LIST_SHUTDOWN, "fontpanel_shutdown", "patcherview_uninitjuce", "no panel outlives the GUI library"},
    };
    for (const auto &r : rules)
        EXPECT_LT(index_of(r.list, r.before), index_of(r.list, r.after)) << r.before << " / " << r.after << ": "
                                                                        << r.why;
    long n = 0;
    const startup_step *shut = startup_list(STARTUP_LIST_SHUTDOWN, &n);
    EXPECT_STREQ(shut[n - 1].name, "machoglue_close") << "the stub library is unloaded last";
}

TEST(StartupLists, EveryShutdownStepUndoesARealStartupStep)
{
    std::set<std::string> started;
    for (long list : {STARTUP_LIST_EARLY, STARTUP_LIST_MAIN}) {
        long n = 0;
        const startup_step *steps = startup_list(list, &n);
        for (long i = 0; i < n; i++)
            EXPECT_TRUE(started.insert(steps[i].name).second) << "two steps named " << steps[i].name;
    }
    long n = 0;
    const startup_step *shut = startup_list(STARTUP_LIST_SHUTDOWN, &n);
    for (long i = 0; i < n; i++) {
        if (shut[i].needs) {
            EXPECT_TRUE(started.count(shut[i].needs)) << shut[i].name << " needs " << shut[i].needs;
        }
    }
    long seams = 0;
    const startup_seamentry *table = startup_seamtable(&seams);
    std::set<std::string> names;
    for (long i = 0; i < seams; i++)
        EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name << " listed twice";
}

/* ---- The runner of a list ---- */

std::vector<std::string> g_ran;
long step_a() { g_ran.push_back("a"); return 0; }
long step_b() { g_ran.push_back("b"); return 0; }
long step_fail() { g_ran.push_back("fail"); return -1; }
long step_c() { g_ran.push_back("c"); return 0; }
long undo_a() { g_ran.push_back("undo a"); return 0; }
long undo_c() { g_ran.push_back("undo c"); return 0; }
long always() { g_ran.push_back("always"); return 0; }

TEST(StartupRunner, AFailedStepStopsTheListAndOnlyWhatStartedIsShutDown)
{
    const startup_step start[] = {{"a", step_a, nullptr}, {"b", step_b, nullptr}, {"broken", step_fail, nullptr},
                                  {"c", step_c, nullptr}};
    const startup_step shut[] = {{"undo c", undo_c, "c"}, {"always", always, nullptr}, {"undo a", undo_a, "a"}};
    g_ran.clear();
    startup_ran *ran = startup_ran_new();
    EXPECT_EQ(startup_runsteps(start, 4, ran), 2);
    EXPECT_TRUE(startup_ran_has(ran, "broken"));
    EXPECT_FALSE(startup_ran_has(ran, "c"));
    startup_runshutdown(shut, 3, ran);
    startup_ran_free(ran);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"a", "b", "fail", "always", "undo a"}));
}

TEST(StartupRunner, TheObserverSeesEveryStepItRuns)
{
    static std::vector<std::string> seen;
    seen.clear();
    startup_setobserver([](long, const char *name) { seen.push_back(name); });
    const startup_step start[] = {{"a", step_a, nullptr}, {"broken", step_fail, nullptr}, {"c", step_c, nullptr}};
    startup_runsteps(start, 3, nullptr);
    startup_setobserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "broken"}));
}

TEST(StartupVersion, AStandaloneAddsItsFlagToThePackedVersion)
{
    const short plain = get_plixversion();
    EXPECT_EQ(plain, g_plix_version);
    EXPECT_NE(plain, 0);
    g_plix_singleplay = 1;
    EXPECT_EQ(get_plixversion(), (short)(plain + 0x4000));
    g_plix_singleplay = 0;
    EXPECT_EQ(get_plixversion(), plain);
}

TEST(StartupLocale, IsSetOnceToAUtf8LocaleAndLangIsRemoved)
{
    setenv("LANG", "xx_YY", 1);
    PostCapture cap;
    const char *first = startup_setlocale();
    const char *second = startup_setlocale();
    const std::string out = cap.text();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(std::strcmp(first, "en_US.UTF-8") == 0 || std::strcmp(first, "C.UTF-8") == 0) << first;
    EXPECT_EQ(std::getenv("LANG"), nullptr);
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 1) << "said once: " << out;
}

} // namespace
