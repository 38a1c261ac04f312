// The font configuration: family names resolve to an installed family, a name that does not fit the buffer
// is refused rather than cut, and only font files register for the process.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform_fonts.h"

namespace {

TEST(PlatformFonts, FamiliesResolveAndLongNamesAreRefused)
{
    char out[256] = "";
    ASSERT_EQ(platform_fonts_match("DejaVu Sans Mono", 0, 0, out, sizeof out), 1);
    EXPECT_STREQ(out, "DejaVu Sans Mono");
    ASSERT_EQ(platform_fonts_match("DejaVu Serif", 1, 1, out, sizeof out), 1);
    EXPECT_STREQ(out, "DejaVu Serif");
    char tiny[4] = "abc";
    EXPECT_EQ(platform_fonts_match("DejaVu Sans", 0, 0, tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "abc");   // left as it was
    EXPECT_EQ(platform_fonts_match(nullptr, 0, 0, out, sizeof out), 0);
    EXPECT_EQ(platform_fonts_match("DejaVu Sans", 0, 0, nullptr, 10), 0);
}

TEST(PlatformFonts, OnlyFontFilesRegister)
{
    namespace fs = std::filesystem;
    fs::path junk = fs::temp_directory_path() / ("plix-notafont-" + std::to_string(getpid()) + ".ttf");
    std::ofstream(junk) << "not a font at all";
    EXPECT_EQ(platform_fonts_addfile(junk.c_str()), 0);
    fs::remove(junk);
    EXPECT_EQ(platform_fonts_addfile(""), 0);
    EXPECT_EQ(platform_fonts_addfile(nullptr), 0);
}

} // namespace
