// Headless text measurement: default names measure as DejaVu Sans, lines break at spaces within the width,
// a long word stands alone on its line, and line breaks in the text start new lines.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/fonts/textmeasure.h"

namespace {

TEST(TextMeasure, DefaultNamesAndMissingFontsUseDejaVuSans)
{
    EXPECT_STREQ(textmeasure_fontname("Arial"), "DejaVu Sans");
    EXPECT_STREQ(textmeasure_fontname(nullptr), "DejaVu Sans");
    EXPECT_STREQ(textmeasure_fontname(""), "DejaVu Sans");
    EXPECT_STREQ(textmeasure_fontname("No Such Font 8f2c"), "DejaVu Sans");
    EXPECT_STREQ(textmeasure_fontname("DejaVu Sans Mono"), "DejaVu Sans Mono");
    t_textmeasure a, b;
    textmeasure_layout("Arial", 12, 0, "metro 100", 0, 1000, &a);
    textmeasure_layout("DejaVu Sans", 12, 0, "metro 100", 0, 1000, &b);
    EXPECT_DOUBLE_EQ(a.width, b.width);
    // DejaVu Sans at 12 points: the pinned widths every box size in the tests rests on.
    EXPECT_NEAR(a.width, 67.34, 0.05);
    EXPECT_NEAR(a.lineheight, 15.05, 0.05);
    EXPECT_NEAR(textmeasure_heighttocharheightratio("Arial", 12), 1.254, 0.001);
    EXPECT_EQ(textmeasure_heighttocharheightratio("Arial", 0), 0);
}

TEST(TextMeasure, WrapsAtSpacesAndKeepsWordsWhole)
{
    t_textmeasure one, m;
    textmeasure_layout(nullptr, 12, 0, "aaaa bbbb cccc", 0, 10, &one);
    EXPECT_EQ(one.lines, 1);
    textmeasure_layout(nullptr, 12, 0, "aaaa bbbb cccc", 1, one.width, &m);
    EXPECT_EQ(m.lines, 1);
    textmeasure_layout(nullptr, 12, 0, "aaaa bbbb cccc", 1, one.width - 1, &m);
    EXPECT_EQ(m.lines, 2);
    EXPECT_DOUBLE_EQ(m.height, 2 * m.lineheight);
    textmeasure_layout(nullptr, 12, 0, "aaaa bbbb cccc", 1, 1, &m);
    EXPECT_EQ(m.lines, 3);
    EXPECT_DOUBLE_EQ(m.width, m.minwidth);   // every word alone: the widest word is the widest line
    EXPECT_GT(m.width, 1);
    textmeasure_layout(nullptr, 12, 0, "a\nb\r\nc", 0, 1000, &m);
    EXPECT_EQ(m.lines, 3);
    textmeasure_layout(nullptr, 12, 0, "", 1, 100, &m);
    EXPECT_EQ(m.lines, 0);
    EXPECT_DOUBLE_EQ(m.width, 0);
    EXPECT_DOUBLE_EQ(m.height, m.lineheight);
}

} // namespace
