// Where the save-by-name strip stands and how it arranges its field and link, as plain functions of the
// toolbar item's place and the strip's size.
#include <gtest/gtest.h>

#include "ui/windows/frame/SaveByNameComponent.h"

namespace savebyname_layout_tests {
namespace {

TEST(SaveByNameLayout, TheStripStandsRightOfItsItemAsHighAsItAndEndsAtTheFrameEdge)
{
    const struct {
        juce::Rectangle<int> item;
        int frameWidth;
        juce::Rectangle<int> strip;
    } cases[] = {
        {{100, 380, 30, 34}, 900, {130, 380, 310, 34}}, // room to the right
        {{0, 0, 24, 26}, 334, {24, 0, 310, 26}},        // ends exactly at the edge
        {{700, 380, 30, 34}, 900, {590, 380, 310, 34}}, // would pass the edge: moved left to end there
        {{870, 10, 30, 20}, 900, {590, 10, 310, 20}},   // an item at the very right
    };
    for (const auto &k : cases)
        EXPECT_EQ(SaveByNameComponent::stripBounds(k.item, k.frameWidth), k.strip) << k.item.toString();
}

TEST(SaveByNameLayout, TheFieldTakesTheRightTwoThirdsLessTheInsetAndTheLinkStandsFiftyFurther)
{
    const struct {
        int w, h;
        juce::Rectangle<int> field, link;
    } cases[] = {
        {310, 34, {103, 6, 189, 22}, {153, 6, 189, 22}},
        {300, 24, {100, 6, 182, 12}, {150, 6, 182, 12}},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(SaveByNameComponent::fieldBounds(k.w, k.h), k.field) << k.w << "x" << k.h;
        EXPECT_EQ(SaveByNameComponent::linkBounds(k.w, k.h), k.link) << k.w << "x" << k.h;
    }
}

} // namespace
} // namespace savebyname_layout_tests
