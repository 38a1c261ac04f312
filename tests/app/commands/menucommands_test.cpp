// The application object's menu-facing commands: snap to grid tells the patchers once per change, what
// "updatecommand" answers for the commands it decides, the engine lists of "installglengine", and the errors
// and forwarding of the documentation and web commands; the window, example, editor and tour commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/commands/app_commands.h"
#include "app/prefs/prefs.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_open.h"
#include "postcapture.h"

namespace {

std::vector<std::string> s_notified;
std::vector<std::pair<std::string, long>> s_states;

// Replaces the two window-layer seams the commands reach for the test's lifetime.
class MenuSeams {
public:
    MenuSeams() : saved_(g_appobject_seams)
    {
        s_notified.clear();
        s_states.clear();
        g_appobject_seams.patchers_notify = [](symbol *s) { s_notified.push_back(s->s_name); };
        g_appobject_seams.menu_setstate = [](symbol *s, long on) { s_states.emplace_back(s->s_name, on); };
    }
    ~MenuSeams() { g_appobject_seams = saved_; }

private:
    appobject_seams saved_;
};

long updatecommand(const char *name)
{
    return (long)(t_ptr_int)object_method(appobject(), gensym("updatecommand"), gensym(name));
}

std::string enumvals(const char *pref)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_attr_getvalueof(appobject(), gensym(pref), gensym("enumvals"), &ac, &av) != PLIX_ERR_NONE)
        return "?";
    std::string out = atoms_text(ac, av);
    sysmem_freeptr(av);
    return out;
}

TEST(MenuCommands, SnapToGridTellsThePatchersOncePerChange)
{
    ASSERT_NE(appobject(), nullptr);
    MenuSeams seams;
    appsend("snaptogrid", atoms({1}));
    appsend("snaptogrid", atoms({1}));
    EXPECT_EQ(s_notified, (std::vector<std::string>{"snaptogrid_notify"}));
    EXPECT_EQ(s_states, (std::vector<std::pair<std::string, long>>{{"snaptogrid", 1}}));
    EXPECT_EQ(g_plix_snaptogrid, 1);
    appsend("snaptogrid", atoms({0}));
    EXPECT_EQ(s_notified.size(), 2u);
    EXPECT_EQ(g_plix_snaptogrid, 0);
}

TEST(MenuCommands, UpdateCommandDecidesTheSchedulerAndProjectCommandsAndChecksLongAttributes)
{
    MenuSeams seams;
    struct Case {
        const char *command;
        long answer;
    } cases[] = {
        {"stopscheduler", 1},   // running, stopping allowed
        {"resume", 0},          // not stopped
        {"newproj", 1},
        {"tracestep", 0},       // no debugger to step
        {"tracepause", 0},
        {"removeallwiretaps", 0},
        {"reference", 1},       // no front window: the browser answers
        {"locked", -1},         // a long attribute: its value becomes the check mark, no change of enabling
        {"no_such_command", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(updatecommand(c.command), c.answer) << c.command;
    EXPECT_EQ(s_states, (std::vector<std::pair<std::string, long>>{{"locked", 1}}));
}

// A front window whose "reference" is a raw call, as a document window's is: the count of calls it took.
long s_raw_references = 0;

void *rawwindow_reference(object *)
{
    s_raw_references++;
    return nullptr;
}

TEST(MenuCommands, ReferenceReachesTheFrontWindowsRawMethod)
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("menutest_rawwindow", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(rawwindow_reference), "reference", A_CANT, 0);
    }
    object *window = (object *)object_alloc(c);
    ASSERT_NE(window, nullptr);
    atom a;
    atom_setobj(&a, window);
    ASSERT_EQ(object_attr_setvalueof(appobject(), gensym("activewindow"), 1, &a), 0);
    s_raw_references = 0;
    // As the menu item sends it: the command with its item id.
    appsend("reference", atoms({0}));
    EXPECT_EQ(s_raw_references, 1);
    object_attr_setvalueof(appobject(), gensym("activewindow"), 0, nullptr);
    object_free(window);
}

TEST(MenuCommands, InstallingAnEngineAddsItsNameOnceAndOnlyForThisPlatform)
{
    const std::string before = enumvals("glengine");
    ASSERT_NE(before, "?");
    appsend("installglengine", atoms({"menutest_engine"}));
    const std::string once = enumvals("glengine");
    EXPECT_EQ(once, before + " menutest_engine");
    appsend("installglengine", atoms({"menutest_engine"}));
    appsend("installglengine", atoms({"menutest_other", "win"}));
    appsend("installglengine", {});
    EXPECT_EQ(enumvals("glengine"), once);
    appsend("installglengine", atoms({"menutest_mac", "mac"}));
    EXPECT_EQ(enumvals("glengine"), once + " menutest_mac");
}

TEST(MenuCommands, DocumentationAndWebCommandsSayWhatIsMissingAndForwardAddresses)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        const char *posted;   // a part of what is posted; "" for nothing at all
    } cases[] = {
        {"openweb", {}, "plix showweb needs URL/filename"},
        {"showdoc", {}, "plix showdoc needs URL/filename and optional style arg"},
        {"showdoc", atoms({"https://example.org/page"}), ""},   // an address goes to the browser (below)
        {"showdoc", atoms({"menutest_no_such_document"}), ""},              // an unknown name: silent
        {"newtable", {}, "bug: plix_newtable: no longer supported"},
    };
    static std::vector<std::string> spawned;
    spawned.clear();
    platform_open_setspawn([](char *const argv[]) {
        for (char *const *a = argv; *a; ++a)
            spawned.emplace_back(*a);
        return 0;
    });
    for (const Case &c : cases) {
        post_capture_begin();
        appsend(c.selector, c.args);
        const std::string posted = post_capture_end();
        if (c.posted[0])
            EXPECT_NE(posted.find(c.posted), std::string::npos) << c.selector << ": " << posted;
        else
            EXPECT_EQ(posted, "") << c.selector;
    }
    platform_open_setspawn(nullptr);
    EXPECT_EQ(spawned, (std::vector<std::string>{"xdg-open", "https://example.org/page"}));
}

} // namespace

namespace {

// What the window, example and editor commands ask of the window layer, in order.
std::vector<std::string> s_calls;

class WindowSeams {
public:
    WindowSeams() : saved_(g_appobject_seams), savedPost_(g_post_seams)
    {
        s_calls.clear();
        appobject_seams &a = g_appobject_seams;
        a.windows_minimizeall = [] { s_calls.push_back("minimize"); };
        a.windows_bringalltofront = [] { s_calls.push_back("front"); };
        a.relaunch = [] { s_calls.push_back("relaunch"); };
        a.menu_windowitem = [](long id) { s_calls.push_back("item " + std::to_string(id)); };
        a.examples_open = [](long id) { s_calls.push_back("example " + std::to_string(id)); };
        a.examples_fromname = [](symbol *s) { s_calls.push_back(std::string("example ") + s->s_name); };
        a.examples_enumerate = [](void *, void *) { s_calls.push_back("list examples"); };
        a.prefeditors_open = [](long id) { s_calls.push_back("editor " + std::to_string(id)); };
        a.prefeditors_enumerate = [](void *, void *) { s_calls.push_back("list editors"); };
        a.plixwindowcontroller_clearall = [] { s_calls.push_back("clear console"); };
        g_post_seams.plixwindowcontroller_showstandalone = [] { s_calls.push_back("console"); };
    }
    ~WindowSeams()
    {
        g_appobject_seams = saved_;
        g_post_seams = savedPost_;
    }

private:
    appobject_seams saved_;
    post_seams savedPost_;
};

TEST(MenuCommands, WindowExampleAndEditorCommandsReachTheWindowLayerWithTheirItem)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        std::vector<std::string> calls;
        const char *posted;   // a part of what is posted; "" for nothing at all
    } cases[] = {
        {"minimizeall", {}, {"minimize"}, ""},
        {"minimizeall", atoms({"Minimize All", 4101}), {"minimize", "item 4101"}, ""},
        {"bringalltofront", atoms({"Bring All to Front", 4102}), {"front", "item 4102"}, ""},
        {"relaunchplix", {}, {"relaunch"}, ""},
        {"plixwindow", atoms({"Console", 4103}), {"console", "item 4103"}, ""},
        {"plixwindow", {}, {"console"}, ""},
        {"clearplixwindow", {}, {"clear console"}, ""},
        {"example", atoms({"Bells", 4200}), {"example 4200"}, ""},
        {"example", atoms({4201}), {"example 4201"}, ""},
        {"example", {}, {}, "example: needs the menu id of an example"},
        {"examplebyname", atoms({"bells.plixpat"}), {"example bells.plixpat"}, ""},
        {"examplebyname", {}, {}, ""},
        {"editor", atoms({"Midi...", 4300}), {"editor 4300"}, ""},
        {"editor", {}, {}, ""},
        {"preferences", {}, {}, ""}, // the single inspector of the application, made by the objects layer
    };
    WindowSeams seams;
    for (const Case &c : cases) {
        s_calls.clear();
        object_notavailable_forget();
        post_capture_begin();
        appsend(c.selector, c.args);
        const std::string posted = post_capture_end();
        EXPECT_EQ(s_calls, c.calls) << c.selector;
        if (c.posted[0])
            EXPECT_NE(posted.find(c.posted), std::string::npos) << c.selector << ": " << posted;
        else
            EXPECT_EQ(posted, "") << c.selector;
    }
    s_calls.clear();
    EXPECT_EQ(object_method(appobject(), gensym("listexamples"), nullptr, nullptr), nullptr);
    EXPECT_EQ(object_method(appobject(), gensym("listeditors"), nullptr, nullptr), nullptr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"list examples", "list editors"}));

    // Without a console window (a build without the interface) the console command says so, and still
    // passes its menu item on.
    g_post_seams.plixwindowcontroller_showstandalone = g_post_seams_defaults.plixwindowcontroller_showstandalone;
    s_calls.clear();
    object_notavailable_forget();
    post_capture_begin();
    appsend("plixwindow", atoms({"Console", 4103}));
    EXPECT_NE(post_capture_end().find("plixwindow: not available yet"), std::string::npos);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"item 4103"}));
}

// The tour shows when asked by force, or at start-up when its option is on; showing it is the tour's own
// message, whose guide names the start-up tour it cannot read here (these tests' search path holds no tours).
TEST(MenuCommands, TheStartUpTourFollowsItsOptionUnlessForced)
{
    const t_atom_long saved = g_plix_startuptour;
    struct Case {
        const char *selector;
        t_atom_long option;
        bool shown;
    } cases[] = {
        {"startuptour", 1, true},
        {"startuptour", 0, false},
        {"forcestartuptour", 0, true},
        {"forcestartuptour", 1, true},
    };
    for (const Case &c : cases) {
        g_plix_startuptour = c.option;
        object_notavailable_forget();
        post_capture_begin();
        appsend(c.selector);
        const std::string posted = post_capture_end();
        EXPECT_EQ(posted.find("no tour file plix_startuptour.plixtour could be read") != std::string::npos, c.shown)
            << c.selector << " with the option " << c.option << ": " << posted;
    }
    g_plix_startuptour = saved;
}

} // namespace

namespace {

// Before a menu opens, "updatecommand" regenerates the entries of the recent-file and subwindow commands (the
// lists change while no menu is open) and leaves every other command's entries alone.
TEST(MenuCommands, UpdateCommandRefreshesTheRecentAndSubwindowListsOnly)
{
    static std::vector<std::string> refreshed;
    const appobject_seams saved = g_appobject_seams;
    g_appobject_seams.menu_refreshcommand = [](symbol *s) { refreshed.push_back(s->s_name); };
    struct Case {
        const char *command;
        bool refreshes;
    } cases[] = {
        {"openrecent", true}, {"openrecentproject", true}, {"subwindow", true},
        {"listrecent", false}, {"extra", false},           {"snaptogrid", false},
    };
    for (const Case &c : cases) {
        refreshed.clear();
        EXPECT_EQ(updatecommand(c.command), -1) << c.command << ": enabling is not changed";
        EXPECT_EQ(refreshed, c.refreshes ? std::vector<std::string>{c.command} : std::vector<std::string>{})
            << c.command;
    }
    g_appobject_seams = saved;
}

} // namespace
