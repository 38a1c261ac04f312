// Folder-change subscriptions: many share one folder (and one system watch); ending some, first, last or
// in between, leaves exactly the others to hear the folder's next change; once every subscription of a
// folder has ended, a new one to the same folder hears changes again.
#include <gtest/gtest.h>

#include "platform/platform_filewatch.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct WatchedFolder {
    std::string root;
    WatchedFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "plix-filewatch-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~WatchedFolder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// One subscriber's count of the notices it heard.
struct NoticeCount {
    std::atomic<int> count{0};
};

void count_notice(long message, void *arg)
{
    if (message == PLATFORM_FILEWATCH_CHANGED)
        static_cast<NoticeCount *>(arg)->count.fetch_add(1);
}

// Waits (at most 10 s) until every subscriber of `which` heard at least one notice.
bool all_noticed(const std::vector<NoticeCount> &heard, const std::vector<size_t> &which)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        bool all = true;
        for (size_t i : which)
            all = all && heard[i].count.load() > 0;
        if (all)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(PlatformFilewatch, EndingSomeSubscriptionsOfAFolderLeavesExactlyTheOthersToHearIt)
{
    WatchedFolder folder;
    ASSERT_FALSE(folder.root.empty());
    constexpr size_t kCount = 200;
    std::vector<NoticeCount> heard(kCount);
    std::vector<platform_filewatch *> subs(kCount, nullptr);
    for (size_t i = 0; i < kCount; i++)
        ASSERT_EQ(platform_filewatch_subscribe(folder.root.c_str(), count_notice, &heard[i], &subs[i]), 0) << i;
    // The first, the last and every third in between end.
    std::vector<size_t> ended, kept;
    for (size_t i = 0; i < kCount; i++)
        (i == 0 || i == kCount - 1 || i % 3 == 1 ? ended : kept).push_back(i);
    for (size_t i : ended) {
        platform_filewatch_unsubscribe(subs[i]);
        subs[i] = nullptr;
    }
    std::ofstream(folder.root + "/changed.txt") << "x";
    // One change reaches every subscriber of the folder in the same pass, so once the kept ones have all
    // heard it, an ended one that was still filed would have heard it too.
    ASSERT_TRUE(all_noticed(heard, kept)) << "a kept subscription never heard the change";
    for (size_t i : ended)
        EXPECT_EQ(heard[i].count.load(), 0) << "subscription " << i << " was ended but still heard the change";
    for (size_t i : kept)
        platform_filewatch_unsubscribe(subs[i]);
}

TEST(PlatformFilewatch, AFolderWhoseSubscriptionsAllEndedCanBeWatchedAgain)
{
    WatchedFolder folder;
    ASSERT_FALSE(folder.root.empty());
    std::vector<NoticeCount> first(3);
    std::vector<platform_filewatch *> subs(3, nullptr);
    for (size_t i = 0; i < subs.size(); i++)
        ASSERT_EQ(platform_filewatch_subscribe(folder.root.c_str(), count_notice, &first[i], &subs[i]), 0);
    for (platform_filewatch *s : subs)
        platform_filewatch_unsubscribe(s);
    std::vector<NoticeCount> again(1);
    platform_filewatch *sub = nullptr;
    ASSERT_EQ(platform_filewatch_subscribe(folder.root.c_str(), count_notice, &again[0], &sub), 0);
    std::ofstream(folder.root + "/changed.txt") << "x";
    EXPECT_TRUE(all_noticed(again, {0})) << "the renewed subscription never heard the change";
    for (const NoticeCount &h : first)
        EXPECT_EQ(h.count.load(), 0);
    platform_filewatch_unsubscribe(sub);
}

} // namespace
