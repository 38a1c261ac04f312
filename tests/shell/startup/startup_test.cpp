// The start-up and shutdown lists: the calls of the steps that wait for subsystems not built yet, in their
// list order (recorded by hooks filled into those seams), the order rules the lists must keep, the steps that
// need a display or the message loop, every shutdown step's counterpart naming a real start-up step, a failed
// step stopping the start-up with its name and the shutdown running only for what started (once), the
// shutdown of the whole system running the quit tasks, and the version number's packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/startup/startup.h"
#include "api/machoglue.h"
#include "files/search/search.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/fonts/fontinfo.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"
#include "postcapture.h"
#include "ui/patcherview/patcherview_initjuce.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/quit/quit.h"

namespace {

std::vector<std::string> g_calls;

template <const char *Name> void startup_record()
{
    g_calls.push_back(Name);
}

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
        EXPECT_EQ(startup_runsteps(chosen.data(), (long)chosen.size(), nullptr, 0), -1);
    return g_calls;
}

class StartupSeams : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_startup_seams;
    }
    void TearDown() override { g_startup_seams = saved_; }
    startup_seams saved_;
};
TEST_F(StartupSeams, EachListCallsItsSeamsInOrder)
{
    EXPECT_EQ(seam_calls_of(STARTUP_LIST_EARLY, {"machoglue_init", "filepreferences_initclass", "msg_stack_init"}),
              (std::vector<std::string>{}))
        << "the stub library's binding, the file-preferences window classes and the debugger's stack classes are "
           "no seams: the shell calls the API layer, the windows and the console directly";
    EXPECT_NE(class_findbyname(csym_nobox, gensym("filepreferences")), nullptr);
    EXPECT_NE(class_findbyname(csym_box, gensym("fpviewer")), nullptr);
    // The console's shutdown is no seam: the shell calls the console, a layer below it, directly; so are the
    // legacy box colours' start, the swatches' shutdown and the browser window's communicator, of layers below
    // the shell.
    EXPECT_EQ(seam_calls_of(STARTUP_LIST_SHUTDOWN,
                            {"unibrowser_communicator_shutdown", "bitwrap_quit", "machoglue_close"}),
              (std::vector<std::string>{}));
}

TEST_F(StartupSeams, TheBindingStepHandsTheUpperLayersEntriesOverBeforeItBinds)
{
    // This test program has no stub library beside it: the step binds nothing and says nothing, and the
    // entries the layers above the API layer define have their addresses in the table.
    PostCapture cap;
    seam_calls_of(STARTUP_LIST_EARLY, {"machoglue_init"});
    EXPECT_EQ(machoglue_state(nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(cap.text(), "");
    long above = 0;
    for (const machoglue_entry &e : g_machoglue_entries)
        if (e.waits && std::strcmp(e.waits, "above") == 0) {
            EXPECT_NE(e.fn, nullptr) << e.name;
            above++;
        }
    EXPECT_GT(above, 100);
    seam_calls_of(STARTUP_LIST_SHUTDOWN, {"machoglue_close"});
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
        {STARTUP_LIST_EARLY, "setlocale", "jfont_prefetch_fontlist", "the fonts' thread reads a settled locale"},
        {STARTUP_LIST_EARLY, "kernel_early_startup", "jsonreader_initclass", "classes need the object model"},
        {STARTUP_LIST_EARLY, "fileformat_init", "path_init", "the path table asks the file-format table"},
        {STARTUP_LIST_EARLY, "path_init", "m_obj_init", "the version is known before the application object"},
        {STARTUP_LIST_EARLY, "m_obj_init", "preferences_preload", "preferences are the application object's"},
        {STARTUP_LIST_EARLY, "eventcontext_begin", "simpleprefs_init", "the start-up context covers the rest"},
        {STARTUP_LIST_MAIN, "sched_init", "jpatcher_api_init", "patchers need the scheduler's classes"},
        {STARTUP_LIST_MAIN, "jpatcher_api_init", "preferences_startup", "restored preferences reach the classes"},
        {STARTUP_LIST_MAIN, "preferences_startup", "startup_load init", "start-up files see the preferences"},
        {STARTUP_LIST_MAIN, "startup_load init", "startup_load extensions", "init before extensions"},
        {STARTUP_LIST_MAIN, "startup_load extensions", "db_init", "the database engine may come from an extension"},
        {STARTUP_LIST_MAIN, "path_buildcache", "packages_startup", "packages search the cached path"},
        {STARTUP_LIST_MAIN, "packages_startup", "style_restorelibrary", "the packages' style folders are known"},
        {STARTUP_LIST_MAIN, "preferences_startup", "style_restorelibrary", "the user's style folder is known"},
        {STARTUP_LIST_MAIN, "style_restorelibrary", "single_open", "styles are read before any patcher"},
        {STARTUP_LIST_MAIN, "jmenu_interface_startup", "startup_load_from_packages extensions", "after the menus"},
        {STARTUP_LIST_MAIN, "sched_start", "internals_initclass", "the built-in classes follow the timer"},
        {STARTUP_LIST_MAIN, "ui_windows_startup", "jmenu_interface_startup", "the command interface makes menus"},
        {STARTUP_LIST_MAIN, "single_open", "eventcontext_end", "a standalone ends before the rest"},
        {STARTUP_LIST_MAIN, "patcherview_initjuce", "path_tempfolder", "the GUI library before any window"},
        {STARTUP_LIST_MAIN, "path_setdefault", "plix_check_seams", "the seams are checked once all is filled"},
        {STARTUP_LIST_SHUTDOWN, "obex_shutdown", "preferences_shutdown", "the object model goes first"},
        {STARTUP_LIST_SHUTDOWN, "preferences_shutdown", "sched_close", "preferences saved before the scheduler"},
        {STARTUP_LIST_SHUTDOWN, "sched_close", "path_deletetempfiles", "nothing writes temporaries any more"},
        {STARTUP_LIST_SHUTDOWN, "quittask_exec", "plixwindow_shutdown", "quit tasks may still post"},
        {STARTUP_LIST_SHUTDOWN, "native_panels_free", "patcherview_uninitjuce", "no panel outlives the GUI library"},
        {STARTUP_LIST_SHUTDOWN, "jwind_close_temporaries", "jmenu_shutdown", "no window shows a menu any more"},
        {STARTUP_LIST_SHUTDOWN, "jmenu_shutdown", "jm_shutdown", "the menus refer to the bar's model"},
        {STARTUP_LIST_SHUTDOWN, "jm_shutdown", "jgraphics_shutdown", "the layers go in reverse order"},
        {STARTUP_LIST_SHUTDOWN, "jgraphics_shutdown", "patcherview_uninitjuce", "drawings use the GUI library"},
    };
    for (const auto &r : rules)
        EXPECT_LT(index_of(r.list, r.before), index_of(r.list, r.after)) << r.before << " / " << r.after << ": "
                                                                        << r.why;
    long n = 0;
    const startup_step *shut = startup_list(STARTUP_LIST_SHUTDOWN, &n);
    EXPECT_STREQ(shut[n - 1].name, "machoglue_close") << "the stub library is unloaded last";
    const startup_step *main = startup_list(STARTUP_LIST_MAIN, &n);
    EXPECT_STREQ(main[n - 1].name, "plix_check_seams") << "the seam check ends the main list";
}

// The steps that a run without a display or without the message loop leaves out, and none other: the GUI
// library's start and the console window's opening need the desktop, the package watchers and the timer
// thread a pump that serves their clocks and polls.
TEST(StartupLists, OnlyTheDisplayAndLoopStepsAreMarked)
{
    std::vector<std::string> marked;
    for (long list : {STARTUP_LIST_EARLY, STARTUP_LIST_MAIN}) {
        long n = 0;
        const startup_step *steps = startup_list(list, &n);
        for (long i = 0; i < n; i++)
            if (steps[i].requires)
                marked.push_back(std::string(steps[i].name) + (steps[i].requires == STARTUP_NEEDS_DISPLAY ? " display"
                                                               : steps[i].requires == STARTUP_NEEDS_LOOP  ? " loop"
                                                                                                          : " both"));
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"jfont_prefetch_fontlist display",
                                                "patcherview_startdesktopqueries display", "patcherview_initjuce display",
                                                "packages_startwatching loop",
                                                "pathcache_fast_startwatching loop", "sched_start loop",
                                                "plixwindow_startup display"}));
    // This process started without them: the GUI library's parts were not started by the lists, and no
    // search-path folder is watched (a watcher's notice would set a clock no loop here serves, left in the
    // global clock list when another process wrote into a watched folder).
    EXPECT_EQ(patcherview_juceinitialised(), 0);
    EXPECT_EQ(pathcache_fast_watching(), 0);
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
        ASSERT_NE(shut[i].needs, nullptr) << shut[i].name << " undoes no start-up step";
        EXPECT_TRUE(started.count(shut[i].needs)) << shut[i].name << " needs " << shut[i].needs;
        EXPECT_EQ(shut[i].requires, 0) << shut[i].name << ": a shutdown step runs when its start-up step ran";
    }
}

/* ---- The runner of a list ---- */

std::vector<std::string> g_ran;
long step_a() { g_ran.push_back("a"); return 0; }
long step_b() { g_ran.push_back("b"); return 0; }
long step_fail() { g_ran.push_back("fail"); return -1; }
long step_c() { g_ran.push_back("c"); return 0; }
long undo_a() { g_ran.push_back("undo a"); return 0; }
long undo_b() { g_ran.push_back("undo b"); return 0; }
long undo_c() { g_ran.push_back("undo c"); return 0; }

TEST(StartupRunner, AFailedStepStopsTheListAndOnlyWhatStartedIsShutDown)
{
    const startup_step start[] = {{"a", step_a, nullptr, 0}, {"b", step_b, nullptr, 0},
                                  {"broken", step_fail, nullptr, 0}, {"c", step_c, nullptr, 0}};
    const startup_step shut[] = {{"undo c", undo_c, "c", 0}, {"undo b", undo_b, "b", 0}, {"undo a", undo_a, "a", 0}};
    g_ran.clear();
    startup_ran *ran = startup_ran_new();
    EXPECT_EQ(startup_runsteps(start, 4, ran, 0), 2);
    EXPECT_TRUE(startup_ran_has(ran, "broken"));
    EXPECT_FALSE(startup_ran_has(ran, "c"));
    startup_runshutdown(shut, 3, ran);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"a", "b", "fail", "undo b", "undo a"}));
    // What was shut down counts as started no more: a second shutdown runs nothing.
    g_ran.clear();
    startup_runshutdown(shut, 3, ran);
    EXPECT_TRUE(g_ran.empty());
    startup_ran_free(ran);
}

// A step that needs a display or the loop is skipped (and so is its shutdown step) in a run without it; the
// same list with them runs it. Nothing started, nothing shut down.
TEST(StartupRunner, StepsNeedingWhatTheRunLacksAreSkipped)
{
    const startup_step start[] = {{"a", step_a, nullptr, 0},
                                  {"b", step_b, nullptr, STARTUP_NEEDS_DISPLAY},
                                  {"c", step_c, nullptr, STARTUP_NEEDS_LOOP}};
    const startup_step shut[] = {{"undo c", undo_c, "c", 0}, {"undo b", undo_b, "b", 0}, {"undo a", undo_a, "a", 0}};
    const struct {
        long have;
        std::vector<std::string> ran;
    } cases[] = {
        {0, {"a", "undo a"}},
        {STARTUP_NEEDS_LOOP, {"a", "c", "undo c", "undo a"}},
        {STARTUP_NEEDS_DISPLAY | STARTUP_NEEDS_LOOP, {"a", "b", "c", "undo c", "undo b", "undo a"}},
    };
    for (const auto &k : cases) {
        g_ran.clear();
        startup_ran *ran = startup_ran_new();
        EXPECT_EQ(startup_runsteps(start, 3, ran, k.have), -1);
        startup_runshutdown(shut, 3, ran);
        startup_ran_free(ran);
        EXPECT_EQ(g_ran, k.ran) << "have " << k.have;
    }
    g_ran.clear();
    startup_ran *none = startup_ran_new();
    startup_runshutdown(shut, 3, none);
    startup_ran_free(none);
    EXPECT_TRUE(g_ran.empty()) << "a shutdown without a start does nothing";
}

TEST(StartupRunner, TheObserverSeesEveryStepItRuns)
{
    static std::vector<std::string> seen;
    seen.clear();
    startup_setobserver([](long, const char *name) { seen.push_back(name); });
    const startup_step start[] = {{"a", step_a, nullptr, 0}, {"broken", step_fail, nullptr, 0},
                                  {"c", step_c, nullptr, 0}};
    startup_runsteps(start, 3, nullptr, 0);
    startup_setobserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "broken"}));
}

/* ---- The whole system's shutdown ---- */

bool on_quit_list(t_quittask *head, method fn)
{
    for (t_quittask *t = head; t; t = t->next)
        if (t->fn == fn)
            return true;
    return false;
}

// The shutdown list runs the quit tasks the layers installed while starting: the private fonts' (a font in
// the support folder's "fonts" is registered at start-up) and the drawing layer's shared pattern's among
// them; a second shutdown does nothing. In a process of its own, whose start-up finds the font: shutting down
// ends the system. Its exit code names the check that failed.
TEST(StartupShutdownDeathTest, RunsTheQuitTasksOfFontsAndImagesOnce)
{
    namespace fs = std::filesystem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char support[4096];
    ASSERT_TRUE(g_fonts_seams.supportfolder(support, sizeof support));
    // A folder of this machine's own naming, whatever the current folder (the system's "Computer:/..." form was
    // handed out here, which the file functions took as a folder below the current one).
    ASSERT_EQ(support[0], '/') << support;
    const fs::path fonts = fs::path(support) / "fonts";
    std::error_code ec;
    fs::create_directories(fonts, ec);
    ASSERT_FALSE(ec) << fonts;
    // The support folder is beside the test programs, so every test process of the tree registers what lies
    // in its "fonts" at its start-up and maps the file: a font of this process's own name, put in place whole
    // by a rename, never a shared name rewritten in place (another process running this test, say the random
    // order's, truncated a file a third had mapped, which then died of a bus error).
    // The death test's child runs this body again up to the check: it takes the font its parent placed, named
    // in its environment, and places none.
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char *given = std::getenv("PLIX_TEST_PRIVATE_FONT");
    const std::string own = given ? given : "PrivateTestSans-" + std::to_string(getpid());
    const fs::path placed = fonts / (own + ".ttf"), partial = fonts / ("." + own + ".part");
    if (!given) {
        fs::copy_file(font, partial, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << "the test font " << font << " is installed with the build's packages";
        fs::rename(partial, placed, ec);
        ASSERT_FALSE(ec) << placed;
        setenv("PLIX_TEST_PRIVATE_FONT", own.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            if (plixprivatefonts_count() < 1)
                std::_Exit(2); // the start-up did not register the private font
            t_quittask *head = quittask_swap(nullptr);
            const bool listed = on_quit_list(head, PLIX_METHOD(plixprivatefonts_quittask)) &&
                                on_quit_list(head, PLIX_METHOD(jgraphics_cleanup));
            quittask_swap(head);
            if (!listed)
                std::_Exit(3); // the quit tasks of fonts and images were not installed
            plix_shutdown();
            if (quittask_swap(nullptr) != nullptr)
                std::_Exit(4); // a quit task was left
            if (plixprivatefonts_count() != 0)
                std::_Exit(5); // the fonts' quit task did not run
            if (jm_getbar() != nullptr)
                std::_Exit(6); // the menu bar's model outlived the shutdown
            plix_shutdown();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The folder stays: another process running this test may be putting its own font in it now.
    unsetenv("PLIX_TEST_PRIVATE_FONT");
    fs::remove(placed, ec);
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
