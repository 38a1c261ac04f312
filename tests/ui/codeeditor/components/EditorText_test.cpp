// The editor components' text rules, as tables: line breaks made uniform, the tabs a new line gets, the token
// around a position, find forward and backward ignoring case with wrapping, the line a status names (never
// reading past the text), tabs to tab stops and where an annotation shows; the document search agrees with the
// text search.
#include <gtest/gtest.h>

#include "ui/codeeditor/components/DocumentFind.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"

#include <string>
#include <vector>

namespace EditorText_tests {
namespace {

TEST(EditorText, LineBreaksBecomeLineFeeds)
{
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\r\r\nb", "a\n\nb"}, {"\r", "\n"}, {"a\nb", "a\nb"}, {"", ""},
        {"caf\xc3\xa9\r", "caf\xc3\xa9\n"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(EditorText::normaliseLineBreaks(juce::String::fromUTF8(r.first)).toStdString(), r.second) << r.first;
}

TEST(EditorText, OutsideBytesThatStartNoWholeCharacterBecomeReplacementCharacters)
{
    const std::string bad = "\xef\xbf\xbd";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"0x\xc0 }", "0x" + bad + " }"},              // a lead byte before no continuation
        {"a\x80" "b", "a" + bad + "b"},                // a stray continuation
        {"\xc0\x80", bad + bad},                       // an overlong zero
        {"\xe0\x80\xaf", bad + bad + bad},            // an overlong slash
        {"\xed\xa0\x80", bad + bad + bad},            // a surrogate
        {"\xf4\x90\x80\x80", bad + bad + bad + bad}, // beyond U+10FFFF
        {"\xff\xfe", bad + bad},
        {"cut \xe2\x82", "cut " + bad + bad},          // a sequence cut by the end
        {std::string("ab\0cd", 5), "ab"},             // the text ends at a zero byte
        {"", ""},
    };
    for (const auto &r : rows) {
        const juce::String s = EditorText::fromOutsideUTF8(r.first.data(), r.first.size());
        EXPECT_EQ(s.toStdString(), r.second) << r.first;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(s.toRawUTF8(), (int)s.getNumBytesAsUTF8())) << r.first;
    }
    EXPECT_EQ(EditorText::fromOutsideUTF8(nullptr).toStdString(), "");

    // The input that stalled the script tokeniser: every token now takes a character until the end.
    juce::CodeDocument doc;
    doc.replaceAllContent(EditorText::fromOutsideUTF8("out1 = q18 + 08 + 0x\xc0 }\nx;"));
    JSCodeTokeniser js;
    juce::CodeDocument::Iterator it(doc);
    int tokens = 0;
    while (!it.isEOF() && tokens < 100) {
        const int before = it.getPosition();
        js.readNextToken(it);
        ASSERT_GT(it.getPosition(), before) << "a token took nothing at " << before;
        ++tokens;
    }
    EXPECT_EQ(it.getPosition(), doc.getNumCharacters());
}

TEST(EditorText, ANewLineIndentsByLeadingTabsAndOpeningBraces)
{
    struct Row {
        const char *line;
        int index;
        int tabs;
    } rows[] = {
        {"\tif (x) {\n", 9, 2},        // at the end of a line with one tab and a brace
        {"\tif (x) {", 9, 2},          // the last line, no line break
        {"a { b {\n", 7, 2},           // two braces anywhere
        {"  spaced\n", 8, 0},          // blanks count for nothing
        {"\t}\n", 2, 1},               // a closing brace takes nothing away
        {"one two\n", 3, -1},          // text after the caret: the line break only
        {"one   \n", 3, 1 - 1},        // only blanks after the caret: indents (none to give)
        {"\t\tx   \n", 3, 2},
        {"", 0, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(EditorText::newLineTabs(juce::String::fromUTF8(r.line), r.index), r.tabs) << r.line << "@" << r.index;
}

TEST(EditorText, TheTokenAroundAPositionIsANameOrANumber)
{
    struct Row {
        const char *line;
        int index;
        const char *token;
    } rows[] = {
        {"foo_bar1 = 2", 3, "foo_bar1"},
        {"x = 3.14;", 5, "3.14"},
        {"obj.method()", 6, "method"},
        {"obj.method()", 1, "obj"},
        {"a.b", 2, "b"},
        {"12.5.3", 0, "12.5.3"},
        {"_x.y", 0, "_x"},
        {"  + ", 2, ""},
    };
    for (const Row &r : rows) {
        const juce::String line(r.line);
        const juce::Range<int> t = EditorText::tokenAround(line, r.index);
        EXPECT_EQ(line.substring(t.getStart(), t.getEnd()).toStdString(), r.token) << r.line << "@" << r.index;
    }
}

TEST(EditorText, FindWrapsAndIgnoresCase)
{
    const juce::String text("One two ONE three one");   // matches of "one" at 0, 8, 18
    struct Row {
        bool forward;
        const char *needle;
        int caret;
        int found;
    } rows[] = {
        {true, "one", 0, 0},
        {true, "one", 1, 8},
        {true, "one", 8, 8},
        {true, "one", 19, 0},      // after the last: wraps to the first
        {true, "ONE", 11, 18},
        {true, "four", 0, -1},
        {true, "", 0, -1},         // an empty text never matches
        {false, "one", 21, 8},     // from the end of a match: the one before it, not itself
        {false, "one", 11, 0},
        {false, "one", 12, 8},
        {false, "one", 3, 18},     // from the end of the first: wraps to the last
        {false, "one", 1, 18},     // caret 0 or 1: the last in the whole text
        {false, "one", 0, 18},
        {false, "", 10, -1},
        {true, "e t", 0, 2},
    };
    for (const Row &r : rows) {
        const int f = r.forward ? EditorText::findNextIgnoringCase(text, r.needle, r.caret)
                                : EditorText::findPreviousIgnoringCase(text, r.needle, r.caret);
        EXPECT_EQ(f, r.found) << (r.forward ? "next " : "previous ") << r.needle << " from " << r.caret;
    }
    // Characters beyond ASCII fold too, and indexes count characters, not bytes.
    const juce::String accents = juce::String::fromUTF8("\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89");
    EXPECT_EQ(EditorText::findNextIgnoringCase(accents, juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"), 1), 4);
}

TEST(EditorText, AStatusNamesALineOnlyWithinItsText)
{
    struct Row {
        const char *status;
        int line;
    } rows[] = {
        {"error at line 12: unexpected token", 12},
        {"line 7", 7},
        {"line:3", 3},
        {"line  -2", -2},
        {"line", -1},             // ends in "line": nothing read past it
        {"line ", -1},
        {"Line 5", -1},           // a capital L is not "line"
        {"syntax error", -1},
        {"line x4", -1},
        {"line -1", -1},
        {"first line 2 then line 9", 2},
    };
    for (const Row &r : rows)
        EXPECT_EQ(EditorText::statusLineNumber(r.status), r.line) << r.status;
}

TEST(EditorText, TabsGoToTheNextStop)
{
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"ab\tc", "ab  c"}, {"\tx", "    x"}, {"abcd\te", "abcd    e"}, {"a\t\tb", "a       b"}, {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(EditorText::convertTabs(r.first, 4).toStdString(), r.second) << r.first;
}

TEST(EditorText, AnAnnotationShowsWhileItsLineIsOnScreen)
{
    struct Row {
        int line, first, visible, count;
        bool shows;
    } rows[] = {
        {1, 0, 10, 20, true},     // the first line, on screen
        {5, 5, 10, 20, false},    // its line scrolled above the first visible one
        {6, 5, 10, 20, true},
        {16, 5, 10, 20, true},    // the line after the last visible one still shows its bar
        {17, 5, 10, 20, false},
        {21, 0, 30, 20, false},   // past the end of the document
        {20, 0, 30, 20, true},
        {0, 0, 10, 20, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(EditorText::annotationShows(r.line, r.first, r.visible, r.count), r.shows)
            << r.line << " first " << r.first;
}

// The document search answers what the text search answers, on texts of several lines, with characters beyond
// ASCII (one of which folds to an ASCII letter), needles with and without a line break or a capital, and every
// caret position.
TEST(EditorText, TheDocumentSearchAgreesWithTheTextSearch)
{
    const char *const texts[] = {
        "One two\nONE three one\n\ttwo one", "caf\xc3\xa9 CAF\xc3\x89\ncaf\xc3\xa9", "\xe2\x84\xaa kelvin K k\nk",
        "abab\r\nbaba\rab", "", "x", "plain ascii text\nwith ONE match of one",
    };
    const char *const needles[] = {"one", "ONE", "two one", "e\nO", "caf\xc3\xa9", "k", "ab", "ba\r\nb", "zz", ""};
    for (const char *t : texts) {
        juce::CodeDocument doc;
        doc.replaceAllContent(juce::String::fromUTF8(t));
        const juce::String all = doc.getAllContent();
        DocumentFind::Snapshot snapshot(doc);
        for (const char *n : needles) {
            const juce::String needle = juce::String::fromUTF8(n);
            for (int c = 0; c <= all.length() + 1; c++) {
                EXPECT_EQ(snapshot.findNext(needle, c), EditorText::findNextIgnoringCase(all, needle, c))
                    << "kept text: next " << n << " in " << t << " from " << c;
                EXPECT_EQ(snapshot.findPrevious(needle, c), EditorText::findPreviousIgnoringCase(all, needle, c))
                    << "kept text: previous " << n << " in " << t << " from " << c;
                EXPECT_EQ(DocumentFind::findNext(doc, needle, c), EditorText::findNextIgnoringCase(all, needle, c))
                    << "next " << n << " in " << t << " from " << c;
                EXPECT_EQ(DocumentFind::findPrevious(doc, needle, c), EditorText::findPreviousIgnoringCase(all, needle, c))
                    << "previous " << n << " in " << t << " from " << c;
            }
        }
    }
}

} // namespace
} // namespace EditorText_tests
