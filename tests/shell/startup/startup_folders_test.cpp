// The start-up folder walks: the application's folder depth first (a folder's files together, a folder
// named "disabled" skipped with everything below it), the packages' folders one level deep with their
// sub-folders handed on as folders, and no package folder at all in safe mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/appobject/appsettings.h"
#include "shell/startup/startup.h"
#include "files/files.h"

namespace {

struct Entry {
    std::string name;
    t_fourcc type;
};
std::vector<Entry> g_seen;

long record(t_fourcc type, const char *name, short)
{
    g_seen.push_back({name, type});
    return 0;
}

class StartupFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (std::filesystem::temp_directory_path() / "plix-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = std::filesystem::canonical(templ).string();
        g_seen.clear();
        saved_ = g_startup_seams;
    }
    void TearDown() override
    {
        g_startup_seams = saved_;
        g_plix_safemode = 0;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void file(const std::string &rel)
    {
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
        std::ofstream(root_ + "/" + rel) << "{\"patcher\":{}}";
    }
    short folder(const std::string &rel)
    {
        const std::string full = root_ + "/" + rel;
        short parent = 0, id = 0;
        char name[MAX_PATH_CHARS];
        EXPECT_EQ(path_frompathname(full.c_str(), &parent, name), 0);
        if (!name[0])
            return parent;  // a folder's name gives the folder itself
        EXPECT_EQ(path_getpath(parent, name, &id), 0);
        return id;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (const Entry &e : g_seen)
            v.push_back(e.name);
        return v;
    }
    std::string root_;
    startup_seams saved_;
};

TEST_F(StartupFolders, TheApplicationsFolderIsWalkedDepthFirstWithoutDisabledFolders)
{
    file("init/a.plixpat");
    file("init/sub/c1.plixpat");
    file("init/sub/c2.plixpat");
    file("init/sub/disabled/never.plixpat");
    file("init/disabled/never2.plixpat");
    file("init/z.plixpat");
    startup_doload_with(folder("init"), record);
    std::vector<std::string> got = names();
    std::vector<std::string> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a.plixpat", "c1.plixpat", "c2.plixpat", "z.plixpat"}));
    const auto c1 = std::find(got.begin(), got.end(), "c1.plixpat");
    const auto c2 = std::find(got.begin(), got.end(), "c2.plixpat");
    EXPECT_EQ(std::abs(c1 - c2), 1) << "a folder's files are loaded together, in its place";
    for (const Entry &e : g_seen)
        EXPECT_NE(e.type, PLIX_FOURCC('f', 'o', 'l', 'd')) << e.name << ": folders are walked, not loaded";
}

// A link to a folder above it (made by mistake, or by an installer) must not walk forever: each real
// folder is walked once.
TEST_F(StartupFolders, AFolderLinkBackToItsParentIsWalkedOnce)
{
    file("init/a.plixpat");
    file("init/sub/b.plixpat");
    std::filesystem::create_directory_symlink(root_ + "/init", root_ + "/init/sub/back");
    startup_doload_with(folder("init"), record);
    std::vector<std::string> got = names();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a.plixpat", "b.plixpat"}));
}

// A folder deep enough that its full name passes 512 bytes is walked like any other (it was passed by, unsaid).
TEST_F(StartupFolders, AFolderWithALongFullNameIsWalked)
{
    const std::string deep = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c');
    file("init/top.plixpat");
    file("init/" + deep + "/deep.plixpat");
    ASSERT_GT((root_ + "/init/" + deep).size(), 600u);
    startup_doload_with(folder("init"), record);
    std::vector<std::string> got = names();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"deep.plixpat", "top.plixpat"}));
}

TEST_F(StartupFolders, PackageFoldersAreOneLevelDeepAndSkippedInSafeMode)
{
    file("pkg/init/p.plixpat");
    file("pkg/init/nested/q.plixpat");
    static short pkg = 0;
    pkg = folder("pkg/init");
    static long asked = 0;
    asked = 0;
    g_startup_seams.packages_subfolders = [](const char *name, short **paths) -> long {
        asked++;
        EXPECT_STREQ(name, "init");
        *paths = static_cast<short *>(std::malloc(sizeof(short)));
        (*paths)[0] = pkg;
        return 1;
    };
    g_plix_safemode = 1;
    startup_load_from_packages_with("init", record);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(g_seen.empty());
    g_plix_safemode = 0;
    startup_load_from_packages_with("init", record);
    EXPECT_EQ(asked, 1);
    std::vector<std::string> got = names();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"nested", "p.plixpat"}));
    for (const Entry &e : g_seen) {
        if (e.name == "nested") {
            EXPECT_EQ(e.type, PLIX_FOURCC('f', 'o', 'l', 'd')) << "handed on as a folder, not walked";
        }
    }
}

} // namespace
