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

} // namespace
