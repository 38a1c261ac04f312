// The object palette's layout: the grid for a number of icons (one row of them, 17 columns, a nearly full last
// row spread over fewer columns, one row of every category's icons with two or more categories), the window
// size, the icons' places, the separator, and the category names along the top or on the separator's line.
#include <gtest/gtest.h>

#include "ui/windows/palette/PaletteLayout.h"

namespace palettelayout_tests {
namespace {

TEST(PaletteLayout, TheGridAndTheWindowFollowTheNumberOfIcons)
{
    struct Case {
        int icons, categories, most;
        int rows, columns, width, height;
    } cases[] = {
        {5, 1, 5, 1, 5, 240, 81},      // one row of 5: the narrowest window
        {17, 1, 17, 1, 17, 560, 81},   // one full row
        {18, 1, 18, 2, 17, 560, 113},  // a second row of one
        {29, 1, 29, 2, 15, 496, 113},  // remainder 12: 17 - 5 / 2 = 15 columns
        {40, 1, 40, 3, 17, 560, 145},
        {0, 0, 0, 0, 17, 560, 49},     // no description: 17 columns of no rows
        {9, 2, 9, 1, 9, 304, 114},     // two categories of 3 and 9, the second shown
        {3, 2, 9, 1, 9, 304, 114},     // ... and the first: the window keeps its size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.icons << " icons in " << c.categories << " categories");
        const PaletteLayout l = PaletteLayout::forIcons(c.icons, c.categories, c.most);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
    }
}

TEST(PaletteLayout, IconsSeparatorAndNamesHaveTheirPlaces)
{
    const PaletteLayout one = PaletteLayout::forIcons(18, 1, 18);
    EXPECT_EQ(one.iconRect(0), juce::Rectangle<int>(12, 12, 24, 24));
    EXPECT_EQ(one.iconRect(16), juce::Rectangle<int>(16 * 32 + 12, 12, 24, 24));
    EXPECT_EQ(one.iconRect(17), juce::Rectangle<int>(12, 44, 24, 24));   // the second row
    EXPECT_EQ(one.separatorY(), 2 * 32 + 17);
    EXPECT_EQ(one.titleRect(), juce::Rectangle<int>(8, 81, 100, 0));
    EXPECT_EQ(one.descriptionRect(), juce::Rectangle<int>(108, 81, 560 - 108, 0));
    // A single category's name sits on the separator's line.
    const auto single = one.categoryNameRects({50});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], juce::Rectangle<double>(8, 81, 53, 30));

    // Two categories: the icons move down below the names, which are spread over the width.
    const PaletteLayout two = PaletteLayout::forIcons(3, 2, 9);
    EXPECT_EQ(two.iconRect(0), juce::Rectangle<int>(12, 45, 24, 24));
    EXPECT_EQ(two.separatorY(), 32 + 17 + 33);
    const auto names = two.categoryNameRects({40, 60});
    ASSERT_EQ(names.size(), 2u);
    const double spacing = (304 - 16 - (46 + 66)) / 1.0 + 3;
    EXPECT_EQ(names[0], juce::Rectangle<double>(8, 5, 43, 30));
    EXPECT_EQ(names[1], juce::Rectangle<double>(8 + 43 + spacing, 5, 63, 30));
    EXPECT_EQ(PaletteLayout::underlineFor(names[1]), juce::Rectangle<double>(names[1].getX() + 2, 25, 63, 3));
    EXPECT_TRUE(two.categoryNameRects({}).empty());
}

} // namespace
} // namespace palettelayout_tests
