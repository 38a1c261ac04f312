// Which of the thirteen console colours a row takes by its kind and place: errors on the error grounds,
// warnings and bug rows on the warning grounds, posts on the list's own, even and odd rows alternating; the
// text and name colours by kind.
#include <gtest/gtest.h>

#include "console/postrow.h"
#include "console/rowcolours.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(RowColours, GroundTextAndNameByKindAndPlace)
{
    const struct {
        long kind, index;
        int ground, text, name;
    } cases[] = {
        {POSTROW_POST, 0, ROWCOLOUR_BGCOLOR, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {POSTROW_POST, 1, ROWCOLOUR_STRIPE2, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {POSTROW_POST, 10000, ROWCOLOUR_BGCOLOR, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {POSTROW_ERROR, 2, ROWCOLOUR_ERRORBG1, ROWCOLOUR_ERRORTEXT, ROWCOLOUR_ERRORTEXT},
        {POSTROW_ERROR, 3, ROWCOLOUR_ERRORBG2, ROWCOLOUR_ERRORTEXT, ROWCOLOUR_ERRORTEXT},
        {POSTROW_WARNING, 0, ROWCOLOUR_WARNBG1, ROWCOLOUR_WARNTEXT, ROWCOLOUR_WARNTEXT},
        {POSTROW_WARNING, 5, ROWCOLOUR_WARNBG2, ROWCOLOUR_WARNTEXT, ROWCOLOUR_WARNTEXT},
        {POSTROW_BUG, 4, ROWCOLOUR_WARNBG1, ROWCOLOUR_BUGTEXT, ROWCOLOUR_BUGTEXT},
        {POSTROW_BUG, 7, ROWCOLOUR_WARNBG2, ROWCOLOUR_BUGTEXT, ROWCOLOUR_BUGTEXT},
        // A kind outside the four is a post.
        {9, 1, ROWCOLOUR_STRIPE2, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {-1, 0, ROWCOLOUR_BGCOLOR, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " index " + std::to_string(c.index));
        EXPECT_EQ(rowcolour_background(c.kind, c.index), c.ground);
        EXPECT_EQ(rowcolour_text(c.kind), c.text);
        EXPECT_EQ(rowcolour_name(c.kind), c.name);
    }
}

TEST(RowColours, EachAttributeFollowsItsOwnInterfaceColour)
{
    std::set<std::string> attributes, named;
    for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
        attributes.insert(rowcolour_attributes[i]);
        named.insert(rowcolour_named[i]);
    }
    EXPECT_EQ(attributes.size(), (size_t)ROWCOLOUR_COUNT);
    EXPECT_EQ(named.size(), (size_t)ROWCOLOUR_COUNT);
    EXPECT_STREQ(rowcolour_attributes[ROWCOLOUR_ERRORBG2], "errorbg2");
    EXPECT_STREQ(rowcolour_named[ROWCOLOUR_ERRORBG2], "plixwindow_errorbackground2");
    EXPECT_STREQ(rowcolour_attributes[ROWCOLOUR_HILITETEXT], "hilitetext");
    EXPECT_STREQ(rowcolour_named[ROWCOLOUR_HILITETEXT], "plixwindow_postobject_hilite");
}

TEST(RowColours, TheFallbacksAreTheDefaultThemesColours)
{
    const auto file = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path() / "resources" / "themes" /
                      "default.plixtheme";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string theme = text.str();
    ASSERT_FALSE(theme.empty()) << file;
    for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
        const std::regex entry("\"id\" : \"" + std::string(rowcolour_named[i]) +
                               "\", \"oncolor\" : \\[ ([0-9.]+), ([0-9.]+), ([0-9.]+), ([0-9.]+) \\]");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(theme, m, entry)) << rowcolour_named[i] << " is in the default theme";
        for (int k = 0; k < 4; k++)
            EXPECT_DOUBLE_EQ(std::stod(m[(size_t)k + 1].str()), rowcolour_defaults[i][k]) << rowcolour_named[i];
    }
}

} // namespace
