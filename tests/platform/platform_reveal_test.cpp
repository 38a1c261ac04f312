// The reveal's requests: what the file manager is asked over the bus, and the program vector of the
// fallback when the bus does not answer. Nothing is started: both ways out are recorded stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/argv_words.h"
#include "platform/platform_reveal.h"

namespace {

struct Calls {
    std::vector<std::string> bus;                // "Method uri"
    std::vector<std::vector<std::string>> spawn; // argument vectors
    int busresult = 0;
    int spawnresult = 0;
};
Calls *g_calls = nullptr;

int fake_bus(const char *method, const char *uri)
{
    g_calls->bus.push_back(std::string(method) + " " + uri);
    return g_calls->busresult;
}

int fake_reveal_spawn(char *const argv[])
{
    g_calls->spawn.push_back(argv_words(argv));
    return g_calls->spawnresult;
}

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = &calls;
        const platform_reveal_seams seams = {fake_bus, fake_reveal_spawn};
        platform_reveal_setseams(&seams);
    }
    void TearDown() override
    {
        platform_reveal_setseams(nullptr);
        g_calls = nullptr;
    }
    Calls calls;
};

TEST(RevealUri, EscapesEverythingButUnreservedAndSlash)
{
    struct Case {
        const char *path;
        const char *uri;
    } cases[] = {
        {"/home/a/b.txt", "file:///home/a/b.txt"},
        {"/tmp/two words/x#1?.plx", "file:///tmp/two%20words/x%231%3F.plx"},
        {"/a/%25;$(rm)", "file:///a/%2525%3B%24%28rm%29"},
        {"/caf\xc3\xa9", "file:///caf%C3%A9"},
        {"/", "file:///"},
    };
    for (const Case &c : cases) {
        char out[256];
        EXPECT_EQ(platform_reveal_fileuri(c.path, out, sizeof out), (long)std::string(c.uri).size()) << c.path;
        EXPECT_STREQ(out, c.uri) << c.path;
    }
}

TEST(RevealUri, RefusesRelativeNamesAndShortBuffers)
{
    char out[16] = "junk";
    EXPECT_EQ(platform_reveal_fileuri("relative/x", out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    strcpy(out, "junk");
    EXPECT_EQ(platform_reveal_fileuri("/a/very/long/name/indeed", out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    // Exactly filling the buffer leaves no room for the terminator.
    EXPECT_EQ(platform_reveal_fileuri("/abcdefgh", out, 16), -1);
    EXPECT_EQ(platform_reveal_fileuri("/abcdefg", out, 16), 15);
}

TEST_F(RevealTest, AFileIsShownSelectedByTheFileManager)
{
    EXPECT_EQ(platform_reveal("/home/u/My Patch.plx", 0), 0);
    EXPECT_EQ(calls.bus, std::vector<std::string>{"ShowItems file:///home/u/My%20Patch.plx"});
    EXPECT_TRUE(calls.spawn.empty());
}

TEST_F(RevealTest, AFolderIsOpenedItself)
{
    EXPECT_EQ(platform_reveal("/home/u/prefs/", 1), 0);
    EXPECT_EQ(calls.bus, std::vector<std::string>{"ShowFolders file:///home/u/prefs"});
    EXPECT_TRUE(calls.spawn.empty());
}

TEST_F(RevealTest, WithoutAFileManagerTheContainingFolderIsOpened)
{
    calls.busresult = -1;
    struct Case {
        const char *path;
        int isfolder;
        std::vector<std::string> argv;
    } cases[] = {
        {"/home/u/My Patch.plx", 0, {"xdg-open", "/home/u"}},
        {"/top.txt", 0, {"xdg-open", "/"}},
        {"/home/u/prefs", 1, {"xdg-open", "/home/u/prefs"}},
        {"/home/u/prefs//", 1, {"xdg-open", "/home/u/prefs"}},
        // A name a shell would act on is one argument, passed as it is.
        {"/tmp/a; rm -rf ~/x `y` $(z)/f", 0, {"xdg-open", "/tmp/a; rm -rf ~/x `y` $(z)"}},
    };
    for (const Case &c : cases) {
        calls.spawn.clear();
        EXPECT_EQ(platform_reveal(c.path, c.isfolder), 0) << c.path;
        ASSERT_EQ(calls.spawn.size(), 1u) << c.path;
        EXPECT_EQ(calls.spawn[0], c.argv) << c.path;
    }
    EXPECT_EQ(calls.bus.size(), 5u);
}

TEST_F(RevealTest, FailureOfBothWaysIsReported)
{
    calls.busresult = -1;
    calls.spawnresult = -1;
    EXPECT_EQ(platform_reveal("/home/u/x", 0), -1);
    EXPECT_EQ(calls.spawn.size(), 1u);
}

TEST_F(RevealTest, RelativeOrMissingNamesAskNothing)
{
    EXPECT_EQ(platform_reveal("home/u/x", 0), -1);
    EXPECT_EQ(platform_reveal(nullptr, 1), -1);
    EXPECT_TRUE(calls.bus.empty());
    EXPECT_TRUE(calls.spawn.empty());
}

// The real bus route with a session bus address that leads nowhere: the call fails at once and the fallback
// runs; nothing is started because the spawner is the recording stand-in.
TEST_F(RevealTest, AnUnreachableSessionBusFallsBackToTheFolder)
{
    const char *old = getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/plix-test-bus", 1);
    const platform_reveal_seams seams = {nullptr, fake_reveal_spawn};
    platform_reveal_setseams(&seams);
    EXPECT_EQ(platform_reveal("/home/u/a.txt", 0), 0);
    ASSERT_EQ(calls.spawn.size(), 1u);
    EXPECT_EQ(calls.spawn[0], (std::vector<std::string>{"xdg-open", "/home/u"}));
    if (old)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
