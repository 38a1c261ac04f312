// Measuring console text from a font's advances: a text's widest line, its lines wrapped at a width (breaks at
// blanks, inside a word wider than a line, at line feeds), the byte ranges the list draws, and text this
// measuring leaves to the GUI library (bytes from 128 up, control characters).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/TextMetrics.h"

#include <string>
#include <vector>

namespace {

class ConsoleTextMetrics : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = juce::Font("DejaVu Sans", 12.0f, juce::Font::plain).withPointHeight(12.0f);
        metrics.setFont(font);
    }
    float width(const std::string &s) const
    {
        float w = 0;
        for (unsigned char c : s)
            w += font.getStringWidthFloat(juce::String::charToString((juce::juce_wchar)c));
        return w;
    }
    std::vector<std::string> split(const std::string &text, float at) const
    {
        std::vector<std::string> out;
        for (const auto &l : metrics.lines(text.c_str(), at))
            out.push_back(text.substr((size_t)l.first, (size_t)(l.second - l.first)));
        return out;
    }

    juce::Font font{12.0f};
    TextMetrics metrics;
};

TEST_F(ConsoleTextMetrics, LinesBreakAtBlanksInsideLongWordsAndAtLineFeeds)
{
    const float w = width("aaaa bbbb");   // two words of four fit, three do not
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb", {"aaaa bbbb"}},
        {"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
        {"aaaa   bbbb   cccc dddd", {"aaaa", "bbbb", "cccc dddd"}},
        {"aaaa\nbbbb cccc", {"aaaa", "bbbb cccc"}},
        {"", {""}},
        {"\n", {"", ""}},
        {"  lead", {"  lead"}},
        {"abcdefghijklmnopqrstuvwxyz", {}},   // one word wider than a line: broken between characters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const auto got = split(c.text, w);
        if (!c.lines.empty()) {
            EXPECT_EQ(got, c.lines);
        }
        EXPECT_EQ(metrics.measure(c.text.c_str(), w).lines, (int)std::max<size_t>(1, got.size()));
        std::string joined;
        for (const auto &l : got) {
            EXPECT_LE(width(l), w + 0.01f) << l;
            joined += l;
        }
        std::string kept;
        for (char ch : c.text)
            if (ch != ' ' && ch != '\n')
                kept += ch;
        std::string words;
        for (char ch : joined)
            if (ch != ' ')
                words += ch;
        EXPECT_EQ(words, kept) << "every character but the blanks at breaks is drawn, in order";
    }
    EXPECT_GT(split("abcdefghijklmnopqrstuvwxyz", w).size(), 1u);
}

TEST_F(ConsoleTextMetrics, TheWidestLineAndTextLeftToTheLibrary)
{
    const TextMetrics::Extent e = metrics.measure("short\nthe longer line\nmid", 0);
    EXPECT_TRUE(e.measured);
    EXPECT_NEAR(e.longest, width("the longer line"), 0.01f);
    EXPECT_EQ(e.lines, 3);
    EXPECT_EQ(metrics.measure("no wrapping at all when the width is none", 0).lines, 1);
    for (const char *other : {"caf\xc3\xa9", "bell\a", "esc\x1b"}) {
        EXPECT_FALSE(metrics.measure(other, 100).measured) << other;
        EXPECT_TRUE(metrics.lines(other, 100).empty()) << other;
    }
    // Against the library's own measure of a plain text: the same within kerning's small differences.
    const juce::String plain("console rows of plain ASCII text");
    EXPECT_NEAR(metrics.measure(plain.toRawUTF8(), 0).longest, font.getStringWidthFloat(plain),
                0.05f * font.getStringWidthFloat(plain));
}

} // namespace
