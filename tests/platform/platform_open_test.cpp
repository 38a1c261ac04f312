// Opening files and links: which texts are handed to xdg-open, and the exact argument vector it gets.
// Nothing is started: the way out is a recording stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/argv_words.h"
#include "platform/platform_open.h"

namespace {

std::vector<std::vector<std::string>> *g_spawned = nullptr;

int fake_open_spawn(char *const argv[])
{
    g_spawned->push_back(argv_words(argv));
    return 0;
}

TEST(PlatformOpen, HandsOnlyFileNamesAndUrlsToXdgOpen)
{
    std::vector<std::vector<std::string>> spawned;
    g_spawned = &spawned;
    platform_open_setspawn(fake_open_spawn);
    struct Case {
        const char *target;
        int want;
    } cases[] = {
        {"/home/u/a patch.plixpat", 0},
        {"https://example.org/a?b=c&d;e", 0},
        {"file:///tmp/x", 0},
        {"mailto:someone@example.org", 0},
        {"x-plix+help.1:page", 0},
        {"--help", -1},             // would be an option
        {"-/etc/passwd", -1},
        {"relative/name", -1},      // no folder to be relative to
        {"", -1},
        {"1http://a", -1},          // a scheme begins with a letter
        {"http:", -1},              // a scheme with nothing after it
        {"/tmp/a\nb", -1},          // control characters
        {"$(touch x)", -1},
    };
    std::vector<std::vector<std::string>> want;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(platform_open(c.target), c.want);
        if (c.want == 0)
            want.push_back({"xdg-open", c.target});
    }
    EXPECT_EQ(spawned, want);
    EXPECT_EQ(platform_open(nullptr), -1);
    platform_open_setspawn(nullptr);
    g_spawned = nullptr;
}

// A program of the user's choice gets the file as its one argument; an empty choice is xdg-open's; names that
// could be read as options, relative folders, control characters and files that are not absolute are refused.
TEST(PlatformOpen, OpensAFileWithTheProgramChosen)
{
    std::vector<std::vector<std::string>> spawned;
    g_spawned = &spawned;
    platform_open_setspawn(fake_open_spawn);
    struct Case {
        const char *program;
        const char *target;
        int want;
        std::vector<std::string> argv;
    } cases[] = {
        {"gedit", "/home/u/notes.txt", 0, {"gedit", "/home/u/notes.txt"}},
        {"/usr/bin/mousepad", "/tmp/a b.js", 0, {"/usr/bin/mousepad", "/tmp/a b.js"}},
        {"", "/tmp/x.txt", 0, {"xdg-open", "/tmp/x.txt"}},
        {nullptr, "/tmp/x.txt", 0, {"xdg-open", "/tmp/x.txt"}},
        {"-e", "/tmp/x.txt", -1, {}},
        {"bin/editor", "/tmp/x.txt", -1, {}},
        {"ed\nitor", "/tmp/x.txt", -1, {}},
        {"gedit", "relative.txt", -1, {}},
        {"gedit", "https://example.org/", -1, {}},   // a program gets files, not links
        {"gedit", "--help", -1, {}},
        {"gedit", "/tmp/a\tb", -1, {}},
    };
    std::vector<std::vector<std::string>> want;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program ? c.program : "(null)") + " " + c.target);
        EXPECT_EQ(platform_open_with(c.program, c.target), c.want);
        if (c.want == 0)
            want.push_back(c.argv);
    }
    EXPECT_EQ(spawned, want);
    platform_open_setspawn(nullptr);
    g_spawned = nullptr;
}

} // namespace
