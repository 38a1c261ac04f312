/*
** Find in a code document line by line (see DocumentFind.h). A line's text is the document's own string (no
** copy); in a line of ASCII a byte is a character, so a byte position is the match's offset in the line.
*/
#include "ui/codeeditor/components/DocumentFind.h"

#include "ui/codeeditor/components/EditorText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace DocumentFind {
namespace {

// ASCII folded to lower case; every other byte as it is.
struct FoldTable {
    unsigned char t[256];
    FoldTable()
    {
        for (int i = 0; i < 256; i++)
            t[i] = (unsigned char)(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
};
const FoldTable s_fold;

unsigned char fold(unsigned char c) noexcept { return s_fold.t[c]; }

// The needle folded to lower-case ASCII bytes; false when it holds anything else or a line break.
bool asciiNeedle(const juce::String &needle, std::string &out)
{
    out.clear();
    for (auto p = needle.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c >= 0x80 || c == '\n' || c == '\r')
            return false;
        out.push_back((char)fold((unsigned char)c));
    }
    return !out.empty();
}

// The matches of the folded needle in one line of text that begins at offset lineStart, in order, reported as
// eachMatch says; false when found asked to stop (or the limit was passed).
template <typename Found>
bool lineMatches(const juce::String &line, const char *text, size_t size, bool ascii, int lineStart,
                 const std::string &pin, int from, int limit, Found &found)
{
    const size_t n = pin.size();
    auto report = [&](size_t index) {
        const int at = lineStart + (int)index;
        if (at + (int)n > limit)
            return false;
        return at < from || found(at);
    };
    if (ascii) {
        // ASCII: a byte is a character. The first letter's two cases are looked for with memchr.
        const auto first = (unsigned char)pin[0];
        const unsigned char upper = first >= 'a' && first <= 'z' ? (unsigned char)(first - ('a' - 'A')) : first;
        const char *end = text + size;
        const char *lo = static_cast<const char *>(std::memchr(text, first, size));
        const char *up = upper != first ? static_cast<const char *>(std::memchr(text, upper, size)) : nullptr;
        while (lo || up) {
            const char *p = !up || (lo && lo < up) ? lo : up;
            if ((size_t)(end - p) >= n) {
                size_t k = 1;
                while (k < n && s_fold.t[(unsigned char)p[k]] == (unsigned char)pin[k])
                    k++;
                if (k == n && !report((size_t)(p - text)))
                    return false;
            }
            if (p == lo)
                lo = static_cast<const char *>(std::memchr(p + 1, first, (size_t)(end - p - 1)));
            else
                up = static_cast<const char *>(std::memchr(p + 1, upper, (size_t)(end - p - 1)));
        }
        return true;
    }
    // Beyond ASCII: character by character, folded as the text search folds (a character there may fold to an
    // ASCII one).
    size_t i = 0;
    for (auto p = line.getCharPointer(); !p.isEmpty(); ++i, ++p) {
        auto q = p;
        size_t k = 0;
        while (k < n && !q.isEmpty() &&
               juce::CharacterFunctions::toLowerCase(q.getAndAdvance()) == (juce::juce_wchar)(unsigned char)pin[k])
            k++;
        if (k == n && !report(i))
            return false;
    }
    return true;
}

// Calls found(character offset in the document) for each match in document order while it answers true; a
// match is reported when it starts at or after `from` (a character offset) and ends within `limit` characters.
template <typename Found>
void eachMatch(const juce::CodeDocument &doc, const std::string &pin, int from, int limit, Found found)
{
    const int lines = doc.getNumLines();
    int lineStart = 0;
    for (int l = 0; l < lines && lineStart < limit; l++) {
        const juce::String line = doc.getLine(l);
        const char *text = line.toRawUTF8();
        const size_t size = std::strlen(text);
        unsigned char any = 0;
        for (size_t i = 0; i < size; i++)
            any = (unsigned char)(any | (unsigned char)text[i]);
        const bool ascii = !(any & 0x80);
        const int chars = ascii ? (int)size : line.length();
        if (lineStart + chars > from && chars >= (int)pin.size() &&
            !lineMatches(line, text, size, ascii, lineStart, pin, from, limit, found))
            return;
        lineStart += chars;
    }
}

} // namespace

int findNext(const juce::CodeDocument &doc, const juce::String &needle, int from)
{
    std::string pin;
    if (!asciiNeedle(needle, pin))
        return needle.isEmpty() ? -1 : EditorText::findNextIgnoringCase(doc.getAllContent(), needle, from);
    int after = -1;
    eachMatch(doc, pin, std::max(0, from), doc.getNumCharacters(), [&](int at) {
        after = at;
        return false;
    });
    if (after >= 0)
        return after;
    int first = -1;
    eachMatch(doc, pin, 0, doc.getNumCharacters(), [&](int at) {
        first = at;
        return false;
    });
    return first;
}

int findPrevious(const juce::CodeDocument &doc, const juce::String &needle, int caret)
{
    std::string pin;
    if (!asciiNeedle(needle, pin))
        return needle.isEmpty() ? -1 : EditorText::findPreviousIgnoringCase(doc.getAllContent(), needle, caret);
    int before = -1;
    if (caret > 1)
        eachMatch(doc, pin, 0, caret - 1, [&](int at) {
            before = at;
            return true;
        });
    if (before >= 0)
        return before;
    int last = -1;
    eachMatch(doc, pin, 0, doc.getNumCharacters(), [&](int at) {
        last = at;
        return true;
    });
    return last;
}

bool Snapshot::ready()
{
    if (!valid) {
        const juce::String all = doc.getAllContent();
        bytes.assign(all.toRawUTF8(), all.getNumBytesAsUTF8());
        unsigned char any = 0;
        for (unsigned char c : bytes)
            any = (unsigned char)(any | c);
        ascii = !(any & 0x80);
        valid = true;
    }
    return ascii;
}

int Snapshot::findNext(const juce::String &needle, int from)
{
    std::string pin;
    if (!ready() || !asciiNeedle(needle, pin))
        return DocumentFind::findNext(doc, needle, from);
    int after = -1, first = -1;
    const juce::String empty;
    auto scan = [&](int start, int &out) {
        int found = -1;
        auto take = [&](int at) {
            found = at;
            return false;
        };
        lineMatches(empty, bytes.c_str(), bytes.size(), true, 0, pin, start, (int)bytes.size(), take);
        out = found;
    };
    scan(std::max(0, from), after);
    if (after >= 0)
        return after;
    scan(0, first);
    return first;
}

int Snapshot::findPrevious(const juce::String &needle, int caret)
{
    std::string pin;
    if (!ready() || !asciiNeedle(needle, pin))
        return DocumentFind::findPrevious(doc, needle, caret);
    const juce::String empty;
    int before = -1, last = -1;
    auto keep = [](int &into) {
        return [&into](int at) {
            into = at;
            return true;
        };
    };
    if (caret > 1) {
        auto f = keep(before);
        lineMatches(empty, bytes.c_str(), bytes.size(), true, 0, pin, 0, caret - 1, f);
    }
    if (before >= 0)
        return before;
    auto f = keep(last);
    lineMatches(empty, bytes.c_str(), bytes.size(), true, 0, pin, 0, (int)bytes.size(), f);
    return last;
}

} // namespace DocumentFind
