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
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_open.h"
#include "postcapture.h"

namespace {

class AppOpenfileMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("plix_appmsg_openfile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / kFile) << R"({"patcher":{"fileversion":1,"rect":[10.0,10.0,200.0,100.0],)"
                                      R"("boxes":[],"lines":[]}})";
        char name[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(dir.string().c_str(), &path, name), 0);
        ASSERT_NE(path, 0);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void openfile(const char *selector, symbol *bind)
    {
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
    EXPECT_EQ(bind->s_thing, p) << "the first binding stays";
    appsend("closefile", {S(bind->s_name)});
    EXPECT_EQ(bind->s_thing, nullptr);
}

TEST_F(AppOpenfileMessages, APatcherFreedElsewhereLeavesNoBinding)
{
    symbol *bind = gensym("appmsg_openfile_freed");
    openfile("openfile", bind);
    ASSERT_NE(bind->s_thing, nullptr);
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
    EXPECT_EQ(gensym("appmsg_openfile_missing")->s_thing, nullptr);
}

std::vector<std::string> s_spawned;

TEST_F(AppOpenfileMessages, LaunchbrowserHandsTheWholeUrlToTheDesktop)
{
    s_spawned.clear();
    platform_open_setspawn([](char *const argv[]) {
        for (char *const *a = argv; *a; ++a)
            s_spawned.emplace_back(*a);
        return 0;
    });
    PostCapture cap;
    appsend("launch_browser", {S("https://example.org/a b?c=1")});
    platform_open_setspawn(nullptr);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(s_spawned, (std::vector<std::string>{"xdg-open", "https://example.org/a b?c=1"}));
}

TEST_F(AppOpenfileMessages, OpenfilefrontOpensOnceUntilThePatcherGoes)
{
    symbol *bind = gensym("appmsg_openfront");
    openfile("openfilefront", bind);
    object *p = plix_openfront_lookup(bind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bind->s_thing, nullptr) << "the symbol serves again";
    EXPECT_EQ(object_attr_getsym(p, gensym("openfrontname")), bind);
    openfile("openfilefront", bind);
    EXPECT_EQ(plix_openfront_lookup(bind), p) << "fronted, nothing new opened";
    EXPECT_EQ(bind->s_thing, nullptr);
    object_free(p);
    EXPECT_EQ(plix_openfront_lookup(bind), nullptr);
    openfile("openfilefront", bind);
    object *again = plix_openfront_lookup(bind);
    ASSERT_NE(again, nullptr);
    object_free(again);
    EXPECT_EQ(plix_openfront_lookup(bind), nullptr);
}

} // namespace
