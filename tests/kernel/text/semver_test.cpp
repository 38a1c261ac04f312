// Semantic versions: parsing and precedence as tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/text/semver.h"

namespace {

// Parses in the constructor and frees the two strings in the destructor. The v{} initialiser
// matters: a parse that fails before setting them leaves null pointers, which free ignores. Don't
// copy a Version, since both copies would free the same strings.
struct Version {
    t_semver v{};
    long err;
    explicit Version(const char *text) { err = semver_parse(text, &v); }
    ~Version()
    {
        std::free(v.metadata);
        std::free(v.prerelease);
    }
};

} // namespace

TEST(Semver, ParseTable)
{
    const struct {
        const char *text;
        long err;
        int major, minor, patch;
        const char *pre, *meta;
    } cases[] = {
        {"1.4.2-beta.3+build.7", 0, 1, 4, 2, "beta.3", "build.7"},
        {"1.2", 0, 1, 2, 0, nullptr, nullptr},
        {"1.2.3.4", 0, 1, 2, 3, nullptr, nullptr},
        {"1..2", 0, 1, 2, 0, nullptr, nullptr},
        {"1.0.0-rc-1", 0, 1, 0, 0, "rc-1", nullptr},
        {"1.x", -1, 1, 0, 0, nullptr, nullptr},
        {"1.2.3.x", -1, 1, 2, 3, nullptr, nullptr},
        {"1.0 0", -1, 0, 0, 0, nullptr, nullptr},
        {"1_0", -1, 0, 0, 0, nullptr, nullptr},
        {"", 0, 0, 0, 0, nullptr, nullptr},
        {"99999999999.0.0", -1, 0, 0, 0, nullptr, nullptr}, // beyond 32 bits
        {"2147483647.0.0", 0, 2147483647, 0, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        Version v(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(v.err, c.err);
        if (c.err)
            continue;
        EXPECT_EQ(v.v.major, c.major);
        EXPECT_EQ(v.v.minor, c.minor);
        EXPECT_EQ(v.v.patch, c.patch);
        // EXPECT_STREQ treats null as equal to null alone, so a nullptr in the table demands an
        // absent part, not an empty one.
        EXPECT_STREQ(v.v.prerelease, c.pre);
        EXPECT_STREQ(v.v.metadata, c.meta);
    }
}

TEST(Semver, LengthIsBounded)
{
    std::string ok(255, '1');
    // Validity here is not a promise that parsing succeeds: 255 digits pass this check, while
    // semver_parse below refuses a single piece of 51.
    EXPECT_EQ(semver_is_valid(ok.c_str()), 1);
    std::string tooLong(256, '1');
    EXPECT_EQ(semver_is_valid(tooLong.c_str()), 0);
    std::string huge(1 << 20, '1');
    Version v(huge.c_str());
    EXPECT_EQ(v.err, -1);
    std::string longpiece(51, '1');
    Version p(longpiece.c_str());
    EXPECT_EQ(p.err, -1);
    EXPECT_EQ(semver_is_valid(nullptr), 0);
}

TEST(Semver, PrecedenceTable)
{
    // Each row: a, b and the result of comparing a with b (1: a later).
    const struct {
        // Pre-release pieces made of digits compare as numbers, so beta.11 is later than beta.2
        // and 007 equals 7. Digits rank below letters, and a longer list wins when the shared
        // pieces are equal. The 23-digit row exceeds 64 bits, so it can't be compared through a
        // machine integer. Metadata after the plus sign has no influence.
        const char *a, *b;
        long result;
    } cases[] = {
        {"1.2.3", "1.2.3", 0},
        {"1.10.0", "1.9.9", 1},
        {"2.0.0", "1.99.99", 1},
        {"1.0.0-beta", "1.0.0", -1},
        {"1.0.0-rc", "1.0.0-beta", 1},
        {"1.0.0-beta.2", "1.0.0-beta.1", 1},
        {"1.0.0-beta.11", "1.0.0-beta.2", 1},
        {"1.0.0-1", "1.0.0-1.1", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-alpha.beta", "1.0.0-beta", -1},
        {"1.0.0-beta", "1.0.0-beta.2", -1},
        {"1.0.0-1", "1.0.0-alpha", -1},
        {"1.0.0-beta+a", "1.0.0-alpha+b", 1},
        {"1.0.0+a", "1.0.0+zzz", 0},
        {"1.0.0-abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.2",
         "1.0.0-abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.10", -1},
        {"1.0.0-99999999999999999999999", "1.0.0-99999999999999999999998", 1},
        {"1.0.0-007", "1.0.0-7", 0},
    };
    for (const auto &c : cases) {
        Version a(c.a), b(c.b);
        // Both texts must parse first, or the comparison would run on half-filled versions.
        ASSERT_EQ(a.err, 0) << c.a;
        ASSERT_EQ(b.err, 0) << c.b;
        EXPECT_EQ(semver_compare(&a.v, &b.v), c.result) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which also covers the opposite result for
        // every row without listing it twice.
        EXPECT_EQ(semver_compare(&b.v, &a.v), -c.result) << c.b << " vs " << c.a;
    }
}
