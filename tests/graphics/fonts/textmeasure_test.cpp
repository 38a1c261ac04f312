// Headless text measurement: default names measure as DejaVu Sans, lines break at spaces within the width,
// a long word stands alone on its line, line breaks in the text start new lines, and threads measuring at once
// (glyphs loading, from other fonts too, on whichever thread asks first) get what one thread alone gets (run
// under the thread sanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// Hebrew letters, which DejaVu Serif lacks and DejaVu Sans has, Thai letters, which no installed font has, and
// Latin ones, in bold italic serif (a typeface no other test of the process loads), each thread taking the texts
// in an order of its own so that the first measure of each glyph falls to different threads.
TEST(TextMeasure, ThreadsMeasuringAtOnceGetWhatOneThreadGets)
{
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += (char)(0xC0 | (c >> 6));
        } else {
            s += (char)(0xE0 | (c >> 12));
            s += (char)(0x80 | ((c >> 6) & 0x3F));
        }
        s += (char)(0x80 | (c & 0x3F));
        return s;
    };
    std::vector<std::string> texts;
    for (char32_t c = 0x05D0, t = 0x0E01; c <= 0x05EA; c++, t++)
        texts.push_back("x" + utf8(c) + utf8(t) + " " + utf8(c) + std::string(1, (char)('a' + (c % 26))));
    const int threads = 6;
    std::vector<std::vector<double>> widths(threads, std::vector<double>(texts.size(), 0));
    std::atomic<int> ready{0};
    std::vector<std::thread> measurers;
    for (int t = 0; t < threads; t++)
        measurers.emplace_back([&, t] {
            ready++;
            while (ready.load() < threads) {
            }
            for (size_t k = 0; k < texts.size(); k++) {
                const size_t n = texts.size(), j = t % 2 ? n - 1 - k : k;   // backwards on odd threads
                const size_t i = (j + (size_t)t * 5) % n;
                t_textmeasure m;
                textmeasure_layout("DejaVu Serif", 12, 3, texts[i].c_str(), 0, 1000, &m);
                widths[(size_t)t][i] = m.width;
            }
        });
    for (std::thread &t : measurers)
        t.join();
    for (size_t i = 0; i < texts.size(); i++) {
        t_textmeasure alone;
        textmeasure_layout("DejaVu Serif", 12, 3, texts[i].c_str(), 0, 1000, &alone);
        EXPECT_GT(alone.width, 0) << texts[i];
        for (int t = 0; t < threads; t++)
            EXPECT_DOUBLE_EQ(widths[(size_t)t][i], alone.width) << "thread " << t << ", text " << i;
    }
}

} // namespace
