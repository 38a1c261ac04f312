// A console search row's layout at several window widths: the nine widths fill the width less 10 when they
// can, the fixed items keep their widths, the criterion and value stay within 50 to 150 and stay equal, no
// item narrows as the window widens, and the boxes' rectangles follow one another along the row at 30 pixels
// a row, the plus button ending 5 pixels from the window's right edge.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/console/SearchRowLayout.h"

#include <numeric>
#include <string>

namespace {

const double kWidths[] = {150, 243, 283, 293, 350, 603, 1000, 2400};

TEST(SearchRowLayout, WidthsFitTheWindowWithinTheirBounds)
{
    SearchRowLayout previous = SearchRowLayout::fit(100, 0);
    for (double w : kWidths) {
        SCOPED_TRACE("window " + std::to_string(w));
        const SearchRowLayout l = SearchRowLayout::fit(w, 0);
        const auto &s = l.widths;
        EXPECT_DOUBLE_EQ(s[1], 5);
        EXPECT_DOUBLE_EQ(s[2], 12);
        EXPECT_DOUBLE_EQ(s[3], 5);
        EXPECT_DOUBLE_EQ(s[6], 14);
        EXPECT_DOUBLE_EQ(s[7], 8);
        EXPECT_DOUBLE_EQ(s[8], 14);
        for (size_t i : {(size_t)0, (size_t)4}) {
            EXPECT_GE(s[i], 50);
            EXPECT_LE(s[i], 150);
        }
        EXPECT_DOUBLE_EQ(s[0], s[4]) << "criterion and value share their bounds";
        EXPECT_GE(s[5], 4);
        if (w - 10 >= 50 + 5 + 12 + 5 + 50 + 4 + 14 + 8 + 14) {
            EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0), w - 10, 1e-6) << "the items fill the row";
        }
        for (size_t i = 0; i < 9; i++)
            EXPECT_GE(s[i], previous.widths[i] - 1e-9) << "item " << i << " narrowed as the window widened";
        previous = l;
    }
    // At the preferred widths' sum the items keep them.
    const SearchRowLayout exact = SearchRowLayout::fit(293, 0);
    const double preferred[9] = {100, 5, 12, 5, 100, 25, 14, 8, 14};
    for (size_t i = 0; i < 9; i++)
        EXPECT_NEAR(exact.widths[i], preferred[i], 1e-6) << "item " << i;
}

TEST(SearchRowLayout, RectanglesFollowOneAnotherAlongTheRow)
{
    for (double w : {293.0, 603.0}) {
        for (int index : {0, 1, 3}) {
            SCOPED_TRACE("window " + std::to_string(w) + " row " + std::to_string(index));
            const SearchRowLayout l = SearchRowLayout::fit(w, index);
            const auto &s = l.widths;
            const double y = 30.0 * index;
            EXPECT_EQ(l.panel, juce::Rectangle<double>(0, y, w, 30));
            EXPECT_EQ(l.separator, juce::Rectangle<double>(0, y + 29, w, 1));
            EXPECT_EQ(l.criterion, juce::Rectangle<double>(5, y + 4, s[0], 20));
            EXPECT_DOUBLE_EQ(l.is.getX(), l.criterion.getRight() + 5);
            EXPECT_DOUBLE_EQ(l.value.getX(), l.is.getRight() + 5);
            EXPECT_EQ(l.value.withX(0), juce::Rectangle<double>(0, y + 4, s[4], 20));
            EXPECT_DOUBLE_EQ(l.minus.getX(), l.value.getRight() + s[5]);
            EXPECT_EQ(l.minus.withX(0), juce::Rectangle<double>(0, y + 8, 14, 14));
            EXPECT_DOUBLE_EQ(l.plus.getX(), l.minus.getRight() + 8);
            EXPECT_EQ(l.plus.withX(0), juce::Rectangle<double>(0, y + 8, 14, 14));
            EXPECT_NEAR(l.plus.getRight(), w - 5, 1e-6) << "the plus button ends 5 pixels from the edge";
        }
    }
}

} // namespace
