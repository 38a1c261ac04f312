// Documents opened by name for scripts: "openfile" binds a patcher to a symbol and refuses a symbol in use,
// "openfilefront" opens once and fronts on later calls, a patcher freed by other means leaves no binding
// behind, and the URL and file-manager messages refuse what they cannot do with a line naming it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "app/appobject/openfile_messages.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_open.h"
#include "postcapture.h"

namespace {

// Opens small patcher files by name through the application object and follows where each patcher
// can then be found: in the bound symbol's s_thing after "openfile", or through
// plix_openfront_lookup after "openfilefront". Each test gets a temporary folder with one patcher
// file, and the folder's path id goes along with the file name. Symbols outlive a test, so the
// tests use different names and close or free what they opened. Calls that would reach the desktop
// or the window layer are recorded in vectors at namespace scope.
class AppOpenfileMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process use the same name in turn, as TearDown removes it.
        dir = std::filesystem::temp_directory_path() / ("plix_appmsg_openfile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before any message opens it.
        std::ofstream(dir / kFile) << R"({"patcher":{"fileversion":1,"rect":[10.0,10.0,200.0,100.0],)"
                                      R"("boxes":[],"lines":[]}})";
        char name[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(dir.string().c_str(), &path, name), 0);
        ASSERT_NE(path, 0);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
    void openfile(const char *selector, symbol *bind)
    {
        // The order is fixed: the symbol to bind, the file name, then the folder's path id.
        appsend(selector, {S(bind->s_name), S(kFile), L(path)});
    }

    static constexpr const char *kFile = "appmsg_openfile.plixpat";
    std::filesystem::path dir;
    short path = 0;
};

TEST_F(AppOpenfileMessages, OpenfileBindsAndRefusesASymbolInUse)
{
    symbol *bind = gensym("appmsg_openfile_bind");
    {
        PostCapture cap;
        openfile("openfile", bind);
        EXPECT_EQ(cap.text(), "");
    }
    auto *p = (object *)bind->s_thing;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    {
        PostCapture cap;
        openfile("openfile", bind);
        EXPECT_EQ(cap.text(), "error: openfile: appmsg_openfile_bind: symbol in use\n");
    }
    // The refusal must come before anything replaces s_thing; otherwise the first patcher could no
    // longer be reached through its symbol.
    EXPECT_EQ(bind->s_thing, p) << "the first binding stays";
    appsend("closefile", {S(bind->s_name)});
    EXPECT_EQ(bind->s_thing, nullptr);
}

TEST_F(AppOpenfileMessages, APatcherFreedElsewhereLeavesNoBinding)
{
    symbol *bind = gensym("appmsg_openfile_freed");
    openfile("openfile", bind);
    ASSERT_NE(bind->s_thing, nullptr);
    // Frees the patcher without "closefile". Its end must clear the symbol by itself, or the later
    // "closefile" would work on a freed object.
    object_free((object *)bind->s_thing);
    EXPECT_EQ(bind->s_thing, nullptr);
    PostCapture cap;
    appsend("closefile", {S(bind->s_name)});
    EXPECT_EQ(cap.text(), "error: closefile: no patcher associated with appmsg_openfile_freed\n");
}

TEST_F(AppOpenfileMessages, RefusalsNameWhatWasRefused)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        std::string posted;
    };
    // The address with the control character \x01 is refused with -1, while "launchbrowser"
    // without an address is ignored in silence.
    const Case cases[] = {
        {"openfile", {S("appmsg_openfile_missing"), S("appmsg_no_such_file.plixpat")},
         "error: openfile: appmsg_no_such_file.plixpat: file not found\n"},
        {"reveal", {S("appmsg_no_such_file.plixpat")},
         "warning: Could not locate file at path appmsg_no_such_file.plixpat\n"},
        {"launchbrowser", {S("http://example.invalid/\x01")}, "error: Plix could not launch URL. err = -1\n"},
        {"launchbrowser", {}, ""},
        {"openrefbar", {S("anything")}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        PostCapture cap;
        appsend(c.selector, c.args);
        EXPECT_EQ(cap.text(), c.posted);
    }
    // A failed open must leave the symbol free for a later one.
    EXPECT_EQ(gensym("appmsg_openfile_missing")->s_thing, nullptr);
}

std::vector<std::string> s_spawned;

TEST_F(AppOpenfileMessages, LaunchbrowserHandsTheWholeUrlToTheDesktop)
{
    s_spawned.clear();
    // The replacement starts no program. It copies each argument up to the closing null pointer,
    // since the array need not outlast the call, and returns 0 for success.
    platform_open_setspawn([](char *const argv[]) {
        for (char *const *a = argv; *a; ++a)
            s_spawned.emplace_back(*a);
        return 0;
    });
    PostCapture cap;
    appsend("launch_browser", {S("https://example.org/a b?c=1")});
    platform_open_setspawn(nullptr);
    EXPECT_EQ(cap.text(), "");
    // The address arrives as a single argument with its space and question mark unchanged;
    // splitting it at the space would give three strings.
    EXPECT_EQ(s_spawned, (std::vector<std::string>{"xdg-open", "https://example.org/a b?c=1"}));
}

TEST_F(AppOpenfileMessages, OpenfilefrontOpensOnceUntilThePatcherGoes)
{
    symbol *bind = gensym("appmsg_openfront");
    openfile("openfilefront", bind);
    object *p = plix_openfront_lookup(bind);
    ASSERT_NE(p, nullptr);
    // The patcher is not held in s_thing, so the name has to be kept elsewhere: in the patcher's
    // "openfrontname" attribute and in the lookup.
    EXPECT_EQ(bind->s_thing, nullptr) << "the symbol serves again";
    EXPECT_EQ(object_attr_getsym(p, gensym("openfrontname")), bind);
    openfile("openfilefront", bind);
    EXPECT_EQ(plix_openfront_lookup(bind), p) << "fronted, nothing new opened";
    EXPECT_EQ(bind->s_thing, nullptr);
    object_free(p);
    EXPECT_EQ(plix_openfront_lookup(bind), nullptr);
    openfile("openfilefront", bind);
    // Only checked for being there, not for differing from p, because a new object may be given
    // the address of the freed one.
    object *again = plix_openfront_lookup(bind);
    ASSERT_NE(again, nullptr);
    object_free(again);
    EXPECT_EQ(plix_openfront_lookup(bind), nullptr);
}


// The boxes shown by "showtinge" and "tinge", as the window layer would be asked to show them.
struct ShownCall {
    std::string how;
    std::vector<object *> boxes;
};
std::vector<ShownCall> s_shown;

void record_show(long count, object **objects, atom *)
{
    // The pointers are copied out during the call, so the record does not depend on how long the
    // caller's array lives.
    s_shown.push_back({"show", std::vector<object *>(objects, objects + count)});
}
void record_show_ifvisible(long count, object **objects, atom *)
{
    s_shown.push_back({"ifvisible", std::vector<object *>(objects, objects + count)});
}

// "showtinge" and "tinge" find the boxes by their scripting names in the patcher opened under the open-front
// name (unknown names skipped) and show them, "tinge" only where the patcher is shown already; a name bound
// by "openfile" alone, or a call without box names, shows nothing.
TEST_F(AppOpenfileMessages, TingeShowsTheNamedBoxesOfAnOpenFrontPatcher)
{
    std::ofstream(dir / "appmsg_tinge.plixpat")
        << R"({"patcher":{"fileversion":1,"rect":[10.0,10.0,200.0,100.0],"boxes":[)"
           R"({"box":{"plixclass":"comment","text":"one","varname":"first","patching_rect":[10,10,50,20]}},)"
           R"({"box":{"plixclass":"comment","text":"two","varname":"second","patching_rect":[10,50,50,20]}}],)"
           R"("lines":[]}})";
    const auto saved = g_appobject_seams;
    g_appobject_seams.object_show = record_show;
    g_appobject_seams.object_show_ifvisible = record_show_ifvisible;
    s_shown.clear();
    symbol *front = gensym("appmsg_tingefront");
    symbol *bound = gensym("appmsg_tingebound");
    appsend("openfilefront", {S(front->s_name), S("appmsg_tinge.plixpat"), L(path)});
    // The same file is opened a second time under a plain binding, which gives a patcher that has
    // a box called "first" but no open-front name.
    appsend("openfile", {S(bound->s_name), S("appmsg_tinge.plixpat"), L(path)});
    object *p = plix_openfront_lookup(front);
    ASSERT_NE(p, nullptr);
    // The boxes are fetched from the open-front patcher itself, so the pointers compared below
    // also show that the other patcher's boxes were not used.
    object *first = static_cast<object *>(object_method(p, gensym("getnamedbox"), gensym("first")));
    object *second = static_cast<object *>(object_method(p, gensym("getnamedbox"), gensym("second")));
    ASSERT_TRUE(first && second);

    // The boxes must come in the order of the arguments, not of the file: "second", then "first",
    // with "nobody" dropped from between them.
    appsend("showtinge", {S(front->s_name), S("second"), S("nobody"), S("first")});
    appsend("tinge", {S(front->s_name), S("first")});
    appsend("tinge", {S(bound->s_name), S("first")});
    appsend("tinge", {S(front->s_name)});
    // When no name matches, the show function is not called at all, not even with a count of 0.
    // With the two sends before it also showing nothing, exactly two calls remain.
    appsend("tinge", {S(front->s_name), S("nobody")});
    g_appobject_seams = saved;
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(s_shown[0].how, "show");
    EXPECT_EQ(s_shown[0].boxes, (std::vector<object *>{second, first}));
    EXPECT_EQ(s_shown[1].how, "ifvisible");
    EXPECT_EQ(s_shown[1].boxes, (std::vector<object *>{first}));
    appsend("closefile", {S(bound->s_name)});
    // The open-front patcher has no s_thing binding for "closefile" to follow, so it is freed
    // directly.
    object_free(p);
}

// A plug-in scan notice sets the scan state: in a scan while its dictionary reports progress 0 or more, out
// of it for anything else (a finished scan, no dictionary).
TEST_F(AppOpenfileMessages, ScanNoticesSetTheScanState)
{
    object *app = appobject();
    // Sends one notice with an empty symbol and no sender, then reads the state back from the
    // "vstscan" attribute; an empty name means that no scan is running.
    auto notice = [&](const char *what, t_dictionary *d) {
        object_method(app, gensym("notify"), gensym(""), gensym(what), (void *)nullptr, d);
        return std::string(object_attr_getsym(app, gensym("vstscan"))->s_name);
    };
    t_dictionary *running = dictionary_new();
    t_dictionary *waiting = dictionary_new();
    // These two values lie on either side of the limit: 0 already counts as a running scan, -1
    // does not.
    dictionary_appendlong(running, gensym("progress"), 0);
    dictionary_appendlong(waiting, gensym("progress"), -1);
    EXPECT_NE(notice("scanstatus", running), "");
    EXPECT_EQ(notice("scanstatus_complete", nullptr), "");
    EXPECT_EQ(notice("scanstatus", waiting), "");
    // Enters the scan state again, so that the empty answer to the next notice comes from its
    // missing dictionary and is not left over from before.
    EXPECT_NE(notice("scanstatus", running), "");
    EXPECT_EQ(notice("scanstatus", nullptr), "");
    object_free(running);
    object_free(waiting);
}

} // namespace
