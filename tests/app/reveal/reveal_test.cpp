// The reveal component as its callers use it: made by name, sent "revealinfinder" once with a folder's path
// id and a file name, then freed. The platform's two ways out are recorded stand-ins; nothing is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/prefs/prefs.h"
#include "app/reveal/reveal.h"
#include "files/files.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_reveal.h"

namespace {

// Sends the reveal component its message and checks what would have reached the desktop. The
// fixture puts fake_bus and fake_spawn in place of the two ways out, makes a temporary folder and
// turns it into a path id; reveal then makes the object, sends the message and frees it. The fakes
// write into these globals, which the tests compare with the expected request. The bus is asked
// first, and the spawn record fills when g_busresult makes the bus fail.
std::vector<std::string> g_bus;
std::vector<std::vector<std::string>> g_spawn;
// What the fake bus answers: 0 means the request was taken, and -1 sends the component on to
// xdg-open.
int g_busresult = 0;

// The call is recorded before the answer is given, so a refused request shows up in g_bus as well.
int fake_bus(const char *method, const char *uri)
{
    g_bus.push_back(std::string(method) + " " + uri);
    return g_busresult;
}

int fake_spawn(char *const argv[])
{
    std::vector<std::string> v;
    // The argument list ends with a null pointer, as for exec; the strings are copied because the
    // caller's array need not outlast the call.
    for (char *const *p = argv; *p; ++p)
        v.push_back(*p);
    g_spawn.push_back(v);
    return 0;
}

class RevealComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The records are globals and would otherwise carry one test's calls into the next.
        g_bus.clear();
        g_spawn.clear();
        g_busresult = 0;
        const platform_reveal_seams seams = {fake_bus, fake_spawn};
        platform_reveal_setseams(&seams);
        // The blank in the template puts a character that needs escaping into every folder name.
        // mkdtemp replaces the X's in place, hence the writable string.
        std::string templ = (std::filesystem::temp_directory_path() / "plix-reveal XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        // Links in the temporary path are resolved, so comparisons do not depend on how the system
        // names that folder.
        dir = std::filesystem::canonical(templ).string();
        char file[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname(dir.c_str(), &path, file), 0);
    }
    void TearDown() override
    {
        platform_reveal_setseams(nullptr);
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // What one caller does: make, send once, free.
    static long reveal(short p, const char *name)
    {
        void *x = object_new(gensym("nobox"), gensym("workspace"));
        EXPECT_NE(x, nullptr);
        // -99 differs from both results the tests expect, 0 and -1, so a missing class cannot pass
        // for either.
        if (!x)
            return -99;
        // The id is widened to pointer size before it goes through the untyped message call, and
        // the answer comes back at pointer size too.
        auto r = (long)(t_ptr_int)object_method(x, gensym("revealinfinder"), (t_ptr_int)p, name);
        object_free(x);
        return r;
    }
    static std::string uri(const std::string &path)
    {
        // Escaping can turn one byte into three, as a blank into %20; the 16 extra bytes hold the
        // scheme and the final zero.
        std::vector<char> out(path.size() * 3 + 16);
        platform_reveal_fileuri(path.c_str(), out.data(), (long)out.size());
        return out.data();
    }
    std::string dir;
    short path = 0;
};

TEST_F(RevealComponentTest, EmptyNameShowsTheFolderItself)
{
    EXPECT_EQ(reveal(path, ""), 0);
    EXPECT_EQ(g_bus, std::vector<std::string>{"ShowFolders " + uri(dir)});
    // The expected URI comes from the same encoder as the real one, so this line is what checks
    // the escaping itself.
    EXPECT_NE(g_bus[0].find("%20"), std::string::npos); // the blank of the folder's name is escaped
    EXPECT_TRUE(g_spawn.empty());
}

TEST_F(RevealComponentTest, AFileNameIsShownSelected)
{
    EXPECT_EQ(reveal(path, "a patch.plx"), 0);
    EXPECT_EQ(g_bus, std::vector<std::string>{"ShowItems " + uri(dir + "/a patch.plx")});
}

TEST_F(RevealComponentTest, WithoutTheFileManagerItsFolderIsOpened)
{
    // With the bus failing, the result is still 0, because opening the folder succeeds. xdg-open
    // gets the plain folder path, without the file name and not as a URI.
    g_busresult = -1;
    EXPECT_EQ(reveal(path, "a patch.plx"), 0);
    ASSERT_EQ(g_spawn.size(), 1u);
    EXPECT_EQ(g_spawn[0], (std::vector<std::string>{"xdg-open", dir}));
    // The record grows with each call, so it is emptied for the second count of one to hold.
    g_spawn.clear();
    EXPECT_EQ(reveal(path, ""), 0);
    ASSERT_EQ(g_spawn.size(), 1u);
    EXPECT_EQ(g_spawn[0], (std::vector<std::string>{"xdg-open", dir}));
}

TEST_F(RevealComponentTest, AnUnknownFolderAsksNothing)
{
    // The largest short stands for an id that no folder has; the failure comes before either way
    // out is tried.
    EXPECT_EQ(reveal(32767, "x"), -1);
    EXPECT_TRUE(g_bus.empty());
    EXPECT_TRUE(g_spawn.empty());
}

TEST_F(RevealComponentTest, ShowprefsfolderShowsThePreferencesFolderItself)
{
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    char full[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    ASSERT_EQ(path_topotentialname(prefs, "", full, 0), 0);
    ASSERT_EQ(path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
    std::string folder = native;
    // Trailing slashes are cut to match the form in the request, but a lone "/" would stay.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    atom rv;
    rv.a_type = A_NOTHING;
    object_method_typed(appobject(), gensym("showprefsfolder"), 0, nullptr, &rv);
    EXPECT_EQ(g_bus, std::vector<std::string>{"ShowFolders " + uri(folder)});
}

} // namespace
