// Folder listings of the native helpers: every entry once, "." and ".." never, each with the status lstat
// gives it (a link's own, a dangling link included), handed to the caller on its own thread, for folders
// small enough to be read on one thread and large enough to share the reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/platform_files.h"

namespace {

class ListFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-listfolder-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
    }
    void TearDown() override { platform_files_removetree(root_.c_str()); }

    // A folder of `files` files (file i holding i bytes), two sub-folders, a link to a file and a dangling
    // link: the names with what lstat says of each.
    std::map<std::string, struct stat> make(const std::string &name, int files) const
    {
        const std::string dir = root_ + "/" + name;
        EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0);
        for (int i = 0; i < files; i++)
            std::ofstream(dir + "/f" + std::to_string(i)) << std::string(size_t(i % 97), 'x');
        EXPECT_EQ(::mkdir((dir + "/sub a").c_str(), 0755), 0);
        EXPECT_EQ(::mkdir((dir + "/sub b").c_str(), 0755), 0);
        EXPECT_EQ(::symlink("f0", (dir + "/link").c_str()), 0);
        EXPECT_EQ(::symlink("nowhere", (dir + "/dangling").c_str()), 0);
        std::map<std::string, struct stat> out;
        std::vector<std::string> names = {"sub a", "sub b", "link", "dangling"};
        for (int i = 0; i < files; i++)
            names.push_back("f" + std::to_string(i));
        for (const std::string &n : names) {
            struct stat st;
            EXPECT_EQ(::lstat((dir + "/" + n).c_str(), &st), 0) << n;
            out[n] = st;
        }
        return out;
    }
    std::string root_;
};

struct ListingSeen {
    std::map<std::string, struct stat> entries;
    std::vector<std::string> twice;
    std::thread::id caller;
    long elsewhere = 0; // entries handed over on another thread
};

void note_entry(void *arg, const char *entry, const struct stat *st)
{
    ListingSeen &s = *static_cast<ListingSeen *>(arg);
    if (std::this_thread::get_id() != s.caller)
        s.elsewhere++;
    if (!s.entries.emplace(entry, *st).second)
        s.twice.push_back(entry);
}

TEST_F(ListFolderTest, EveryEntryOnceWithItsOwnStatusOnTheCallersThread)
{
    // Below, at and above the size from which the statuses are read by several threads.
    for (int files : {0, 1, 507, 508, 509, 2000}) {
        SCOPED_TRACE(files);
        const std::string name = "folder" + std::to_string(files);
        const std::map<std::string, struct stat> expected = make(name, files);
        ListingSeen seen;
        seen.caller = std::this_thread::get_id();
        ASSERT_EQ(platform_files_eachentry((root_ + "/" + name).c_str(), note_entry, &seen), 0);
        EXPECT_TRUE(seen.twice.empty()) << seen.twice.front();
        EXPECT_EQ(seen.elsewhere, 0);
        ASSERT_EQ(seen.entries.size(), expected.size());
        for (const auto &[n, st] : expected) {
            auto it = seen.entries.find(n);
            ASSERT_NE(it, seen.entries.end()) << n;
            EXPECT_EQ(it->second.st_ino, st.st_ino) << n;
            EXPECT_EQ(it->second.st_mode, st.st_mode) << n; // a link's own mode: never followed
            EXPECT_EQ(it->second.st_size, st.st_size) << n;
            EXPECT_EQ(it->second.st_mtim.tv_sec, st.st_mtim.tv_sec) << n;
        }
        std::vector<platform_direntry> listed;
        ASSERT_EQ(platform_files_listfolder((root_ + "/" + name).c_str(), &listed), 0);
        EXPECT_EQ(listed.size(), expected.size());
    }
}

TEST_F(ListFolderTest, AMissingFolderIsAFileCodeAndCallsNothing)
{
    ListingSeen seen;
    seen.caller = std::this_thread::get_id();
    EXPECT_NE(platform_files_eachentry((root_ + "/absent").c_str(), note_entry, &seen), 0);
    EXPECT_TRUE(seen.entries.empty());
}

} // namespace
