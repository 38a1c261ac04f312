/*
** The editor components' text rules (see EditorText.h).
*/
#include "ui/codeeditor/components/EditorText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace EditorText {
namespace {

// One element per character and no case folding that changes length, so an index into the result
// is also a character index into s; both finders return such indexes unchanged.
std::vector<juce::juce_wchar> lowered(const juce::String &s)
{
    std::vector<juce::juce_wchar> out;
    out.reserve((size_t)s.length());
    for (auto p = s.getCharPointer(); !p.isEmpty();)
        out.push_back(juce::CharacterFunctions::toLowerCase(p.getAndAdvance()));
    return out;
}

// Every start of needle in hay (both lowered), in order, within [0, limit) for the start, the match ending by
// end; calls found(start) until it answers false.
template <typename Found>
void eachTextMatch(const std::vector<juce::juce_wchar> &hay, const std::vector<juce::juce_wchar> &needle, size_t end,
               Found found)
{
    // The empty needle leaves here, before needle[0] is read, and that is how both finders come to
    // answer -1 for it. With n at least 1, needle.begin() + 1 below is valid too.
    const size_t n = needle.size();
    if (n == 0 || end > hay.size() || n > end)
        return;
    const juce::juce_wchar first = needle[0];
    // The start moves on by one, not by n, so overlapping matches are all reported: "aa" in "aaa"
    // gives 0 and 1.
    for (size_t i = 0; i + n <= end; ++i) {
        if (hay[i] != first)
            continue;
        if (std::equal(needle.begin() + 1, needle.end(), hay.begin() + (long)i + 1) && !found(i))
            return;
    }
}

bool isTokenLetter(juce::juce_wchar c) { return juce::CharacterFunctions::isLetter(c); }
bool isTokenDigit(juce::juce_wchar c) { return juce::CharacterFunctions::isDigit(c); }

// The flags outlive one call: tokenAround passes the same pair through its scan to the right and
// then its scan to the left. A point therefore counts only while no letter or underscore has been
// met in either scan, which keeps "3.14" whole from index 1 but cuts "foo.bar" at index 4 down to
// "bar".
bool belongs(juce::juce_wchar c, bool &letter, bool &underscore)
{
    if (isTokenLetter(c)) {
        letter = true;
        return true;
    }
    if (isTokenDigit(c))
        return true;
    if (c == '_') {
        underscore = true;
        return true;
    }
    return c == '.' && !letter && !underscore;
}

} // namespace

juce::String fromOutsideUTF8(const char *bytes, size_t length)
{
    // Indexed by sequence length: the least code point that needs that many bytes. A smaller
    // decoded value is an overlong form; C0 80 decodes to 0, below 0x80, and is refused.
    static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    std::string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length && bytes[i] != 0) {
        const unsigned char c = (unsigned char)bytes[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes before any continuation byte is read, so a sequence cut off by the
        // end of the input is refused without reading past it.
        bool whole = n > 0 && n <= length - i;
        uint32_t code = n == 1 ? c : n == 2 ? (c & 0x1fu) : n == 3 ? (c & 0x0fu) : (c & 0x07u);
        for (size_t k = 1; whole && k < n; ++k) {
            const unsigned char d = (unsigned char)bytes[i + k];
            whole = (d & 0xc0) == 0x80;
            code = (code << 6) | (d & 0x3fu);
        }
        whole = whole && code >= smallest[n] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        if (whole) {
            out.append(bytes + i, n);
            i += n;
        } else {
            // One replacement per bad byte, and only that byte is passed over, so the next one is
            // judged afresh. E2 82 41 looks like three bytes but 41 is no continuation: E2 and 82
            // each become U+FFFD and the "A" survives.
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    jassert(juce::CharPointer_UTF8::isValidString(out.data(), (int)out.size()));
    return juce::String::fromUTF8(out.data(), (int)out.size());
}

juce::String normaliseLineBreaks(const juce::String &text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '\r') {
            // At the end of the text *p is the terminating zero, so a final CR also becomes an LF.
            // "\r\r\n" gives two LFs: the first CR is made one, the second is dropped in favour of
            // the LF after it.
            if (*p != '\n')
                out << '\n';
        } else {
            out << juce::String::charToString(c);
        }
    }
    return out;
}

bool whitespaceUntilEnd(const juce::String &line, int index)
{
    const int n = line.length();
    // A negative index starts at 0; an index at or beyond the end leaves nothing to test and
    // answers true.
    for (int i = std::max(0, index); i < n; ++i)
        if (!juce::CharacterFunctions::isWhitespace(line[i]))
            return false;
    return true;
}

int newLineTabs(const juce::String &line, int index)
{
    const int n = line.length();
    // The caret's position decides only between -1 and a count; the count itself takes in the
    // whole line. For "\tif (x) {\n" with the caret at 9, only the line break follows, and one
    // leading tab plus one brace gives 2.
    if (!whitespaceUntilEnd(line, index) && index < n - 1)
        return -1;
    int tabs = 0;
    while (tabs < n && line[tabs] == '\t')
        ++tabs;
    for (int i = 0; i < n; ++i)
        tabs += line[i] == '{' ? 1 : 0;
    return tabs;
}

juce::Range<int> tokenAround(const juce::String &line, int index)
{
    const int n = line.length();
    bool letter = false, underscore = false;
    // An index outside the line is brought to its nearest end. When neither neighbour belongs to a
    // token, the result is an empty range at that place.
    int end = std::clamp(index, 0, n);
    while (end < n && belongs(line[end], letter, underscore))
        ++end;
    int start = end;
    while (start > 0 && belongs(line[start - 1], letter, underscore))
        --start;
    return {start, end};
}

int findNextIgnoringCase(const juce::String &text, const juce::String &needle, int from)
{
    const auto hay = lowered(text);
    const auto pin = lowered(needle);
    long after = -1, first = -1;
    const size_t start = (size_t)std::max(0, from);
    eachTextMatch(hay, pin, hay.size(), [&](size_t i) {
        // The first match is noted on the way, so wrapping needs no second scan. For "ab" in "Ab
        // ab", from 1 finds 3, while from 4 passes both matches and returns the noted 0.
        if (first < 0)
            first = (long)i;
        if (i >= start) {
            after = (long)i;
            return false;
        }
        return true;
    });
    return (int)(after >= 0 ? after : first);
}

int findPreviousIgnoringCase(const juce::String &text, const juce::String &needle, int caret)
{
    const auto hay = lowered(text);
    const auto pin = lowered(needle);
    long before = -1, last = -1;
    // The bound applies to the end of the match, so one that ends at the caret is not found again.
    // In "ab ab" with the caret at 5, matches must end by 4: the one at 3 is left out and 0 is
    // returned.
    if (caret > 1)
        eachTextMatch(hay, pin, std::min(hay.size(), (size_t)(caret - 1)), [&](size_t i) {
            before = (long)i;
            return true;
        });
    if (before >= 0)
        return (int)before;
    // Wrapping takes the last match of the whole text, hence a callback that never stops the scan.
    eachTextMatch(hay, pin, hay.size(), [&](size_t i) {
        last = (long)i;
        return true;
    });
    return (int)last;
}

int statusLineNumber(const std::string &status)
{
    const size_t at = status.find("line");
    if (at == std::string::npos)
        return -1;
    // Steps over the four letters and one character of any kind. This may land past the end when
    // the text stops at "line", so every read below tests i < n first.
    size_t i = at + 5;
    const size_t n = status.size();
    while (i < n && (status[i] == ' ' || (status[i] >= '\t' && status[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (status[i] == '-' || status[i] == '+')) {
        negative = status[i] == '-';
        ++i;
    }
    if (i >= n || status[i] < '0' || status[i] > '9')
        return -1;
    long value = 0;
    // Stops adding digits once the value reaches 100000000, so it is at most 999999999 and fits an
    // int with either sign; further digits are ignored.
    while (i < n && status[i] >= '0' && status[i] <= '9' && value < 100000000L)
        value = value * 10 + (status[i++] - '0');
    const long v = negative ? -value : value;
    return v == -1 ? -1 : (int)v;
}

juce::String convertTabs(const juce::String &text, int width)
{
    if (width <= 0)
        return text.replace("\t", "");
    juce::String out;
    int column = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '\t') {
            // Between 1 and width blanks, so a tab that already stands on a stop still moves a
            // full width. With width 4, "ab\tc" gets two blanks and the c lands in column 4.
            const int blanks = width - (column % width);
            out << juce::String::repeatedString(" ", blanks);
            column += blanks;
        } else {
            out << juce::String::charToString(c);
            ++column;
        }
    }
    return out;
}

bool annotationShows(int line, int firstLine, int visibleLines, int lineCount)
{
    // firstLine is zero-based and line one-based, so firstLine < line admits the top line itself.
    // With firstLine 10 and 20 visible lines, 11 to 31 show: the 20 lines on screen and one below
    // them, cut at lineCount.
    return firstLine < line && line <= std::min(firstLine + visibleLines + 1, lineCount);
}

} // namespace EditorText
