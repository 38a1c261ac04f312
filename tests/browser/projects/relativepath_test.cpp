// Relative path names over a real tree: full names made relative to a base folder, relative names resolved
// against one (a ".." inside a name cancels the name before it), folders created only below the base, and
// names too long for the output refused rather than cut.
#include <gtest/gtest.h>

#include <string>

#include "browser/projects/relativepath.h"
#include "files/files.h"
#include "projects_helper.h"

namespace {

/* The tree the cases use: a project folder beside another folder, and a deep folder for climbing. */
class RelativePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok);
        tree.put("Users/a/proj/patchers/x.plixpat", "{}");
        tree.mkdir("Users/a/proj/media");
        tree.put("Users/a/proj/x", "");
        tree.put("Users/a/proj/a/c", "");
        tree.put("Users/a/other/y.txt", "");
        tree.mkdir("Users/a/lib");
        tree.mkdir("a/b/c");
        tree.mkdir("a/z");
    }
    ProjectTree tree;
};

TEST(RelativePathNames, WhichNamesAreRelative)
{
    const struct {
        const char *name;
        long relative;
    } cases[] = {
        {nullptr, 0},         {"", 0},          {"/a/b", 0},  {"\\a", 0},          {".", 1},
        {"..", 1},            {".hidden/x", 1}, {"a/b", 1},   {"Computer:/a", 0}, {"C:\\x", 0},
        {"plain", 1},         {"a:b", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(path_isrelativepath(c.name), c.relative) << (c.name ? c.name : "(null)");
}

TEST_F(RelativePaths, FullNamesBecomeRelativeToTheBase)
{
    const struct {
        const char *base;
        const char *target;
        const char *relative;
    } cases[] = {
        {"Users/a/proj", "Users/a/proj/patchers/x.plixpat", "./patchers/x.plixpat"},
        {"Users/a/proj", "Users/a/proj", "."},
        {"Users/a/proj", "Users/a/proj/patchers", "./patchers"},
        {"Users/a/proj", "Users/a/other/y.txt", "../other/y.txt"},
        {"Users/a/proj", "Users/a", ".."},
        {"a/b/c", "a/z", "../../z"},
        {"a/b/c", "a/b/c/../../z", "../../z"}, // the target's own ".." resolved first
        {"a/b", "a/bc", "../bc"},              // a shared prefix that is no shared folder
    };
    for (const auto &c : cases) {
        char out[RELATIVEPATH_MAX];
        EXPECT_EQ(path_torelativepath(tree.id(c.base), tree.at(c.target).c_str(), out), 0) << c.target;
        EXPECT_STREQ(out, c.relative) << c.base << " -> " << c.target;
    }
}

TEST_F(RelativePaths, NamesThatCannotBeComparedAreRefused)
{
    // One root: another volume's name is a folder under it like any other, so it is made relative.
    char out[RELATIVEPATH_MAX] = "junk";
    EXPECT_EQ(path_torelativepath(tree.id("Users/a/proj"), "", out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(path_torelativepath(tree.id("Users/a/proj"), nullptr, out), -1);
    EXPECT_EQ(path_torelativepath(PATH_NOFOLDER, tree.at("a/z").c_str(), out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(path_torelativepath(tree.id("Users/a/proj"), tree.at("a").c_str(), nullptr), -1);
}

TEST_F(RelativePaths, RelativeNamesResolveNameByName)
{
    const struct {
        const char *name;
        const char *folder; // under the tree
        const char *file;
    } cases[] = {
        {"../lib", "Users/a/lib", ""},
        {"./media", "Users/a/proj/media", ""},
        {".", "Users/a/proj", ""},
        {"..", "Users/a", ""},
        {"./patchers/x.plixpat", "Users/a/proj/patchers", "x.plixpat"},
        {"patchers/x.plixpat", "Users/a/proj/patchers", "x.plixpat"},
        {"..\\other\\y.txt", "Users/a/other", "y.txt"},
        {"a/../x", "Users/a/proj", "x"},         // stays inside the base
        {"a/b/../c", "Users/a/proj/a", "c"},
        {"./a/./c", "Users/a/proj/a", "c"},
        {"../../..", "", ""},                      // the tree's root, three folders up
        {"../proj/../other//y.txt", "Users/a/other", "y.txt"},
    };
    const short base = tree.id("Users/a/proj");
    for (const auto &c : cases) {
        char name[MAX_FILENAME_CHARS] = "junk";
        short folder = -1;
        ASSERT_EQ(path_fromrelativepath(base, c.name, name, &folder, 0), 0) << c.name;
        EXPECT_EQ(native_name(folder), tree.at(c.folder)) << c.name;
        EXPECT_STREQ(name, c.file) << c.name;
    }
}

TEST_F(RelativePaths, RefusedNamesLeaveTheOutputsEmpty)
{
    const short base = tree.id("Users/a/proj");
    for (const char *bad : {"", "/abs/olute", "Computer:/x", "./nothere", "a/../nothere"}) {
        char name[MAX_FILENAME_CHARS] = "junk";
        short folder = -1;
        EXPECT_NE(path_fromrelativepath(base, bad, name, &folder, 0), 0) << bad;
        EXPECT_STREQ(name, "") << bad;
        EXPECT_EQ(folder, 0) << bad;
    }
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    EXPECT_NE(path_fromrelativepath(base, nullptr, name, &folder, 0), 0);
    // Climbing past the root of the file system.
    std::string up;
    for (int i = 0; i < 64; i++)
        up += "../";
    EXPECT_NE(path_fromrelativepath(base, up.c_str(), name, &folder, 1), 0);
}

TEST_F(RelativePaths, RoundTripsThroughTheRelativeForm)
{
    const short base = tree.id("Users/a/proj");
    for (const char *target : {"Users/a/proj/patchers/x.plixpat", "Users/a/other/y.txt", "a/z", "Users/a/proj"}) {
        char rel[RELATIVEPATH_MAX], name[MAX_FILENAME_CHARS];
        short folder = 0;
        ASSERT_EQ(path_torelativepath(base, tree.at(target).c_str(), rel), 0) << target;
        ASSERT_EQ(path_fromrelativepath(base, rel, name, &folder, 0), 0) << rel;
        EXPECT_EQ(native_name(folder, name), tree.at(target)) << rel;
    }
}

TEST_F(RelativePaths, CreationMakesEveryFolderOfTheNameBelowTheBaseOnly)
{
    const short base = tree.id("Users/a/proj");
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    ASSERT_EQ(path_fromrelativepath(base, "./new/deeper", name, &folder, 1), 0);
    EXPECT_EQ(native_name(folder), tree.at("Users/a/proj/new/deeper"));
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(file_exists(tree.at("Users/a/proj/new/deeper")));

    // A name that climbs out of the base folder makes nothing anywhere.
    for (const char *outside : {"../made", "../../../made/here", "a/../../made"}) {
        EXPECT_NE(path_fromrelativepath(base, outside, name, &folder, 1), 0) << outside;
        EXPECT_EQ(folder, 0) << outside;
    }
    EXPECT_FALSE(file_exists(tree.at("Users/a/made")));
    EXPECT_FALSE(file_exists(tree.at("made")));
    // Without the flag nothing is made below the base either.
    EXPECT_NE(path_fromrelativepath(base, "./absent/folder", name, &folder, 0), 0);
    EXPECT_FALSE(file_exists(tree.at("Users/a/proj/absent")));
}

TEST_F(RelativePaths, NamesTooLongForTheOutputAreRefusedNotCut)
{
    // A folder deep enough that its relative name from the root no longer fits the output.
    std::string deep;
    std::string component(200, 'd');
    while (deep.size() < RELATIVEPATH_MAX + 200)
        deep += (deep.empty() ? "" : "/") + component;
    char out[RELATIVEPATH_MAX];
    const std::string target = tree.at(deep);
    EXPECT_NE(path_torelativepath(tree.id(""), target.c_str(), out), 0);
    EXPECT_STREQ(out, "");
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    EXPECT_NE(path_fromrelativepath(tree.id(""), ("./" + deep).c_str(), name, &folder, 1), 0);
    EXPECT_FALSE(file_exists(tree.at(component)));
}

} // namespace
