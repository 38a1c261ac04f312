/*
** Fast console text measuring (TextMetrics.h).
*/
#include "console/TextMetrics.h"

#include <algorithm>

void TextMetrics::setFont(const juce::Font &font)
{
    for (int c = 0; c < 128; c++)
        advance[c] = 0;
    // A pair of one character measured against the character alone: the advance, whatever the glyph's bounds.
    for (int c = 32; c < 127; c++)
        advance[c] = font.getStringWidthFloat(juce::String::charToString((juce::juce_wchar)c));
    advance[(int)'\t'] = advance[(int)' '] * 4;
    for (int c = 0; c < 256; c++)
        kind[c] = (c > 32 && c < 128) ? Word : (c == ' ' || c == '\t') ? Blank : (c == 0 || c == '\n') ? End : Refused;
    ready = true;
}

template <class Emit> bool TextMetrics::wrap(const char *text, float maxWidth, Emit emit, float &longest) const
{
    longest = 0;
    const bool wraps = maxWidth > 0;
    int lineStart = 0, lineEnd = 0;   // the line so far: [lineStart, lineEnd), up to the end of its last wordWidth
    float lineWidth = 0;              // of [lineStart, lineEnd)
    float unwrapped = 0;              // since the last line feed
    int i = 0;
    for (;;) {
        const unsigned char c = (unsigned char)text[i];
        if (kind[c] == End) {
            emit(lineStart, lineEnd);
            longest = std::max(longest, unwrapped);
            if (c == 0)
                return true;
            unwrapped = 0;
            lineStart = lineEnd = ++i;
            lineWidth = 0;
            continue;
        }
        if (kind[c] == Refused)
            return false;
        if (kind[c] == Blank) {
            unwrapped += advance[c];
            ++i;
            continue;
        }
        // A wordWidth, [i, j), and the blanks before it on the line: one table look-up a byte says whether it
        // goes on the word.
        int j = i;
        float wordWidth = 0;
        unsigned char d = c;
        while (kind[d] == Word) {
            wordWidth += advance[d];
            d = (unsigned char)text[++j];
        }
        if (kind[d] == Refused)
            return false;
        float gap = 0;
        for (int k = lineEnd; k < i; k++)
            gap += advance[(unsigned char)text[k]];
        unwrapped += wordWidth;
        if (!wraps || lineWidth + gap + wordWidth <= maxWidth) {
            lineEnd = j;
            lineWidth += gap + wordWidth;
            i = j;
            continue;
        }
        // It does not fit: a line with words breaks before it, the blanks between going.
        if (lineEnd > lineStart) {
            emit(lineStart, lineEnd);
            lineStart = lineEnd = i;
            lineWidth = 0;
            gap = 0;
        }
        if (gap + wordWidth <= maxWidth) {
            lineEnd = j;
            lineWidth = gap + wordWidth;
            i = j;
            continue;
        }
        // A wordWidth wider than a whole line breaks between its characters.
        float w = gap;
        int start = lineStart;
        for (int k = i; k < j; k++) {
            const float a = advance[(unsigned char)text[k]];
            if (w + a > maxWidth && k > start) {
                emit(start, k);
                start = k;
                w = 0;
            }
            w += a;
        }
        lineStart = start;
        lineEnd = j;
        lineWidth = w;
        i = j;
    }
}

TextMetrics::Extent TextMetrics::measure(const char *text, float maxWidth) const
{
    Extent e;
    if (!ready || !text) {
        e.measured = ready && text;
        return e;
    }
    int count = 0;
    e.measured = wrap(text, maxWidth, [&count](int, int) { count++; }, e.longest);
    e.lines = std::max(1, count);
    return e;
}

std::vector<std::pair<int, int>> TextMetrics::lines(const char *text, float maxWidth) const
{
    std::vector<std::pair<int, int>> out;
    float longest = 0;
    if (!ready || !text || !wrap(text, maxWidth, [&out](int a, int b) { out.emplace_back(a, b); }, longest))
        out.clear();
    return out;
}
