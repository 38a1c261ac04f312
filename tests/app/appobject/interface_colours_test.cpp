// The named interface colours in the running system: start-up fills the colour table's seams from the file
// and preference layers and defines the "colortheme" preference; an application installed with an
// "interfaces" folder finds its themes and loads "default.plixtheme" as it starts (this program started
// again from such an installation); the application object's "setcolor", "loadtheme" and "savetheme".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/app_startup.h"
#include "app/appobject/appmsg_helper.h"
#include "app/prefs/prefs.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/atoms_helper.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

const char *const k_themes_childvar = "PLIX_TEST_INSTALLED_THEMES";

void expect_on(const char *id, double r, double g, double b, double a)
{
    t_jrgba on = {-1, -1, -1, -1};
    ASSERT_EQ(jcolor_getcolor(gensym(id), &on, nullptr), 0) << id;
    EXPECT_NEAR(on.red, r, 1e-9) << id;
    EXPECT_NEAR(on.green, g, 1e-9) << id;
    EXPECT_NEAR(on.blue, b, 1e-9) << id;
    EXPECT_NEAR(on.alpha, a, 1e-9) << id;
}

std::string enumvals_of_colortheme()
{
    long ac = 0;
    atom *av = nullptr;
    std::string out;
    if (class_attr_attr_getvalueof(object_class(appobject()), gensym("colortheme"), gensym("enumvals"), &ac, &av) ==
        0) {
        for (long i = 0; i < ac; i++)
            out += std::string(i ? " " : "") + atom_getsym(av + i)->s_name;
    }
    sysmem_freeptr(av);
    return out;
}

TEST(InterfaceColours, StartUpFillsTheColourSeamsAndDefinesTheThemePreference)
{
    EXPECT_EQ(g_jcolor_seams.path_getpath, &path_getpath);
    EXPECT_NE(g_jcolor_seams.path_openfolder, nullptr);
    EXPECT_NE(g_jcolor_seams.path_foldernextfile, nullptr);
    EXPECT_NE(g_jcolor_seams.path_closefolder, nullptr);
    EXPECT_EQ(g_jcolor_seams.preferences_define, &preferences_define);
    EXPECT_NE(class_findbyname(gensym("box"), gensym("themecolor")), nullptr);
    // The preference is an attribute of the application object, answering the recorded theme.
    ASSERT_NE(object_attr_get(appobject(), gensym("colortheme")), nullptr);
    EXPECT_EQ(object_attr_getsym(appobject(), gensym("colortheme")), jcolor_theme_current());
    // This program has no "interfaces" folder: no theme list, so no enumerated values.
    EXPECT_EQ(app_interfaces_folder(), 0);
    EXPECT_EQ(jcolor_theme_count(), 0);
    EXPECT_EQ(enumvals_of_colortheme(), "");
}

TEST(InterfaceColours, SetcolorTakesExactlyAnIdAndFourNumbers)
{
    const t_jrgba start = {0.1, 0.2, 0.3, 0.4};
    jcolor_new(gensym("ic_setcolor"), &start, &start, 0, nullptr, nullptr);
    struct Case {
        std::vector<atom> args;
        t_jrgba want;
    } cases[] = {
        {{S("ic_setcolor"), F(1), F(0.5), F(0), F(1)}, {1, 0.5, 0, 1}},
        {{S("ic_setcolor"), F(0), F(0), F(1)}, {1, 0.5, 0, 1}},                 // four arguments: ignored
        {{S("ic_setcolor"), F(0), F(0), F(1), F(1), F(1)}, {1, 0.5, 0, 1}},     // six: ignored
        {{F(0), F(0), F(0), F(1), F(1)}, {1, 0.5, 0, 1}},                       // no id: ignored
        {{S("ic_setcolor"), L(1), L(0), L(0), L(1)}, {1, 0, 0, 1}},             // integers as numbers
        {{S("ic_no_such_colour"), F(0), F(0), F(0), F(1)}, {1, 0, 0, 1}},       // unknown id: nothing
    };
    for (const Case &c : cases) {
        PostCapture cap;
        appsend("setcolor", c.args);
        EXPECT_EQ(cap.text(), "");
        expect_on("ic_setcolor", c.want.red, c.want.green, c.want.blue, c.want.alpha);
        // the off colour is never touched
        t_jrgba off = {};
        jcolor_getcolor(gensym("ic_setcolor"), nullptr, &off);
        EXPECT_EQ(jrgba_compare(&off, &start), 1);
    }
    EXPECT_EQ(jcolor_lookup(gensym("ic_no_such_colour")), nullptr);
}

/* Run only as the installed program the next test starts (disabled, so the suite itself never runs it): by
   then start-up has run from the installation. */
TEST(InterfaceColoursInstalled, DISABLED_StartUpLoadedTheDefaultThemeAndTheMessagesUseTheThemesFolder)
{
    const char *themes = std::getenv(k_themes_childvar);
    ASSERT_NE(themes, nullptr) << "run by InterfaceColours.AnInstalledApplicationLoadsItsDefaultTheme only";
    ASSERT_NE(app_interfaces_folder(), 0);
    ASSERT_NE(app_themes_folder(), 0);
    expect_on("ic_probe", 1, 128.0 / 255.0, 0, 1);
    EXPECT_EQ(jcolor_theme_count(), 2);
    const std::string names = enumvals_of_colortheme();
    EXPECT_TRUE(names == "default dark" || names == "dark default") << names;
    EXPECT_EQ(object_attr_getsym(appobject(), gensym("colortheme")), gensym("default"));

    // "savetheme" writes into the themes folder; "loadtheme" reads it back from there.
    const atom name = S("mine.plixtheme");
    {
        PostCapture cap;
        appsend("savetheme", {name});
        EXPECT_EQ(cap.text(), "");
    }
    EXPECT_TRUE(fs::exists(fs::path(themes) / "mine.plixtheme"));
    appsend("setcolor", atoms({"ic_probe", 0.0, 0.0, 1.0, 1.0}));
    expect_on("ic_probe", 0, 0, 1, 1);
    {
        PostCapture cap;
        appsend("loadtheme", {name});
        const std::string said = cap.text();
        EXPECT_EQ(said.find("loadtheme"), std::string::npos) << said;
    }
    expect_on("ic_probe", 1, 128.0 / 255.0, 0, 1);

    // No name, or the empty one: "default.plixtheme". A file that cannot be read is named and changes nothing.
    appsend("setcolor", atoms({"ic_probe", 0.0, 0.0, 1.0, 1.0}));
    const atom missing = S("nosuch.plixtheme");
    {
        PostCapture cap;
        appsend("loadtheme", {missing});
        EXPECT_NE(cap.text().find("loadtheme: can't read nosuch.plixtheme"), std::string::npos);
    }
    expect_on("ic_probe", 0, 0, 1, 1);
    appsend("loadtheme", {S("")});
    expect_on("ic_probe", 1, 128.0 / 255.0, 0, 1);
}

/* This program installed as the application is (the executable in bin, its support folder "resources" beside
   it holding "interfaces/themes"), started again to run the test above. */
TEST(InterfaceColours, AnInstalledApplicationLoadsItsDefaultTheme)
{
    char pattern[] = "/tmp/plix-themes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path bin = root / "bin", themes = bin / "resources" / "interfaces" / "themes";
    fs::create_directories(themes);
    std::ofstream(themes / "default.plixtheme") << R"({"colors":[{"id":"ic_probe","oncolor":[255,128,0]}]})";
    std::ofstream(themes / "dark.plixtheme") << R"({"colors":[]})";
    std::ofstream(themes / "notes.txt") << "not a theme";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path exe = bin / self.filename();
    std::error_code ec;
    fs::create_hard_link(self, exe, ec);
    if (ec)
        fs::copy_file(self, exe);

    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::string(*e).rfind("GTEST_", 0) != 0)   // not the shard of the parent's run
            env.push_back(*e);
    env.push_back(std::string(k_themes_childvar) + "=" + themes.string());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = exe.string(), filter = "--gtest_filter=InterfaceColoursInstalled.*",
                disabled = "--gtest_also_run_disabled_tests";
    char *argv[] = {path.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    fs::remove_all(root, ec);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the installed program's run failed: see its output above";
}

} // namespace
