// Folder copy of the native helpers: the destination survives a failed copy, is replaced by a complete
// one, a destination inside the source is refused, and left-out names match whole path components.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform_fileio.h"
#include "platform/platform_files.h"
#include "platform/platform_foldercopy.h"

namespace {

// Runs folder copies and removals on real files, giving each test a fresh temporary root that is
// deleted afterwards. The helpers take paths relative to that root: a test builds its trees by
// writing files, calls the platform function on full paths, then reads back contents and
// existence. Listing a whole folder serves as the check that a copy, finished or failed, left no
// working files beside its destination.
class FolderCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-foldercopy-XXXXXX";
        // mkdtemp fills in the X characters inside the string itself, so the root is taken from
        // the pattern only after the call has succeeded.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
    }
    void TearDown() override { platform_files_removetree(root_.c_str()); }

    std::string at(const std::string &rel) const { return root_ + "/" + rel; }
    void write(const std::string &rel, const std::string &text) const
    {
        std::string full = at(rel);
        // Starts behind the root and makes a folder at each further slash: "src/sub/b.txt" makes
        // src, then src/sub. The result of mkdir is ignored because earlier writes may have made
        // the same folders.
        for (size_t i = root_.size() + 1; (i = full.find('/', i)) != std::string::npos; i++)
            ::mkdir(full.substr(0, i).c_str(), 0755);
        std::ofstream(full) << text;
    }
    std::string read(const std::string &rel) const
    {
        // A missing file reads as an empty string, so a comparison with non-empty text also proves
        // that the file exists.
        std::ifstream in(at(rel));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string &rel) const
    {
        struct stat st;
        // lstat does not follow links, so a link counts as existing even when its target is gone.
        return ::lstat(at(rel).c_str(), &st) == 0;
    }
    // Every name in the folder, for checking that nothing temporary was left beside the destination.
    std::set<std::string> names(const std::string &rel) const
    {
        std::vector<platform_direntry> entries;
        platform_files_listfolder(at(rel).c_str(), &entries);
        std::set<std::string> out;
        for (const auto &e : entries)
            out.insert(e.name);
        return out;
    }
    std::string root_;
};

TEST_F(FolderCopyTest, CopiesIntoANewFolder)
{
    write("src/a.txt", "A");
    write("src/sub/b.txt", "B");
    ::mkdir(at("out").c_str(), 0755);
    ASSERT_EQ(platform_foldercopy(at("src").c_str(), at("out/copy").c_str(), {}), 0);
    EXPECT_EQ(read("out/copy/a.txt"), "A");
    EXPECT_EQ(read("out/copy/sub/b.txt"), "B");
    EXPECT_EQ(names("out"), std::set<std::string>{"copy"});
}

TEST_F(FolderCopyTest, CopyOntoAnExistingFolderReplacesIt)
{
    write("src/a.txt", "new");
    write("dst/a.txt", "old");
    write("dst/only-old.txt", "old");
    ASSERT_EQ(platform_foldercopy(at("src").c_str(), at("dst").c_str(), {}), 0);
    EXPECT_EQ(read("dst/a.txt"), "new");
    // A merge of the two trees would also give the new a.txt; only the absence of this file tells
    // a replacement from a merge.
    EXPECT_FALSE(exists("dst/only-old.txt"));
    std::set<std::string> left = names("");
    EXPECT_EQ(left, (std::set<std::string>{"src", "dst"}));
}

TEST_F(FolderCopyTest, AFailedCopyLeavesTheDestinationAsItWas)
{
    write("src/a.txt", "new");
    // A FIFO has no contents to copy: the copy is refused (and must not wait on it).
    ASSERT_EQ(::mkfifo(at("src/pipe").c_str(), 0644), 0);
    write("dst/a.txt", "old");
    EXPECT_NE(platform_foldercopy(at("src").c_str(), at("dst").c_str(), {}), 0);
    EXPECT_EQ(read("dst/a.txt"), "old");
    EXPECT_EQ(names(""), (std::set<std::string>{"src", "dst"}));
}

TEST_F(FolderCopyTest, RefusesADestinationInsideTheSource)
{
    write("src/a.txt", "A");
    struct Case {
        const char *dst;
        short want;
    } cases[] = {
        {"src", PLATFORM_FILE_PARAM},
        {"src/inner", PLATFORM_FILE_PARAM},
        {"src/../src/inner/deeper", PLATFORM_FILE_PARAM},
        {"srcs", 0}, // a sibling whose name begins with the source's is not inside it
    };
    // The cases share one source and run in order. The refused ones must create nothing, or the
    // last case would copy their remains into srcs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dst);
        EXPECT_EQ(platform_foldercopy(at("src").c_str(), at(c.dst).c_str(), {}), c.want);
    }
    EXPECT_EQ(read("src/a.txt"), "A");
    EXPECT_FALSE(exists("src/inner"));
    EXPECT_EQ(read("srcs/a.txt"), "A");
}

TEST_F(FolderCopyTest, RefusesADestinationReachedThroughALinkIntoTheSource)
{
    write("src/a.txt", "A");
    ASSERT_EQ(::symlink(at("src").c_str(), at("alias").c_str()), 0);
    // As text, alias/inner has nothing in common with src; only following the link shows that the
    // destination lies inside the source.
    EXPECT_EQ(platform_foldercopy(at("src").c_str(), at("alias/inner").c_str(), {}), PLATFORM_FILE_PARAM);
    EXPECT_FALSE(exists("src/inner"));
}

TEST_F(FolderCopyTest, LeftOutNamesMatchWholeComponents)
{
    write("src/build/x.o", "x");
    write("src/sub/build/y.o", "y");
    write("src/builder.txt", "keep");
    write("src/mybuild/z.txt", "keep");
    write("src/sub/rebuild.txt", "keep");
    // The name is left out at both depths, src/build and src/sub/build, while builder.txt, mybuild
    // and rebuild.txt merely contain it and must be copied.
    ASSERT_EQ(platform_foldercopy(at("src").c_str(), at("dst").c_str(), {"build"}), 0);
    EXPECT_FALSE(exists("dst/build"));
    EXPECT_FALSE(exists("dst/sub/build"));
    EXPECT_EQ(read("dst/builder.txt"), "keep");
    EXPECT_EQ(read("dst/mybuild/z.txt"), "keep");
    EXPECT_EQ(read("dst/sub/rebuild.txt"), "keep");
}

TEST_F(FolderCopyTest, LeftOutNamesDoNotLookAtTheDestinationsOwnFolders)
{
    // The destination lies in a folder named like a left-out name: the copy itself is still whole.
    write("src/a.txt", "A");
    ::mkdir(at("build").c_str(), 0755);
    // Left-out names apply to what is found within the source; matching them against the full
    // destination path would drop everything here.
    ASSERT_EQ(platform_foldercopy(at("src").c_str(), at("build/dst").c_str(), {"build"}), 0);
    EXPECT_EQ(read("build/dst/a.txt"), "A");
}

TEST_F(FolderCopyTest, MissingSourceIsNotFound)
{
    EXPECT_EQ(platform_foldercopy(at("none").c_str(), at("dst").c_str(), {}), PLATFORM_FILE_NOTFOUND);
    write("file", "x");
    // A plain file given as the source gets the same answer as a missing one, and neither attempt
    // may create the destination.
    EXPECT_EQ(platform_foldercopy(at("file").c_str(), at("dst").c_str(), {}), PLATFORM_FILE_NOTFOUND);
    EXPECT_FALSE(exists("dst"));
}

TEST_F(FolderCopyTest, RemoveTakesTheFolderAndKeepsLinkTargets)
{
    write("keep/k.txt", "K");
    write("gone/a.txt", "A");
    // The link points at a folder outside the removed tree. A removal that descended through it
    // would delete k.txt, so the link itself has to be unlinked.
    ASSERT_EQ(::symlink(at("keep").c_str(), at("gone/link").c_str()), 0);
    EXPECT_EQ(platform_folderremove(at("gone").c_str()), 0);
    EXPECT_FALSE(exists("gone"));
    EXPECT_EQ(read("keep/k.txt"), "K");
    EXPECT_EQ(platform_folderremove(at("gone").c_str()), PLATFORM_FILE_NOTFOUND);
    // Unlike the copy, which reports a plain file source as not found, removal tells an existing
    // non-folder apart from a missing path.
    EXPECT_EQ(platform_folderremove(at("keep/k.txt").c_str()), PLATFORM_FILE_PARAM);
}

} // namespace
