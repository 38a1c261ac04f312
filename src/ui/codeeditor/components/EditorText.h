/*
** The plain text rules of the editor components, apart from any component so that tables test them: line
** breaks made uniform, the indentation of a new line, the token around a position, find forward and backward
** ignoring case with wrapping, the line a status text names, tabs expanded to tab stops, and where an
** annotation shows, and text from outside made a string whose bad bytes are replacement characters. All
** indexes count characters, not bytes.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_EDITORTEXT_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_EDITORTEXT_H

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

namespace EditorText {

/* The UTF-8 bytes as a string, up to the first zero byte: every byte that starts no well-formed character
   (a stray continuation, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF) becomes U+FFFD, so
   that the document and its tokenisers only ever read whole characters. */
juce::String fromOutsideUTF8(const char *bytes, size_t length);
inline juce::String fromOutsideUTF8(const char *text)
{
    return text ? fromOutsideUTF8(text, std::strlen(text)) : juce::String();
}

/* Every CR followed by LF dropped, every other CR made an LF. */
juce::String normaliseLineBreaks(const juce::String &text);

/* Whether every character of line from index to its end, its line break included, is white space. */
bool whitespaceUntilEnd(const juce::String &line, int index);

/* The tabs a new line after line (its text with its line break) gets: its leading tabs plus every "{" in it;
   -1 when the caret at index is followed by text on the line (then only the line break goes in). */
int newLineTabs(const juce::String &line, int index);

/* The token around index of line: a name of letters, digits and underscores, or a decimal number with its
   point; two names joined by a point are tokens of their own. The range of line's indexes. */
juce::Range<int> tokenAround(const juce::String &line, int index);

/* The first index at or after from where needle occurs in text ignoring case, else the first from 0; -1 when
   it occurs nowhere or needle is empty. */
int findNextIgnoringCase(const juce::String &text, const juce::String &needle, int from);
/* The last occurrence lying within the first caret - 1 characters (none when caret <= 1), else the last in
   the whole text; -1 when none or needle is empty. */
int findPreviousIgnoringCase(const juce::String &text, const juce::String &needle, int caret);

/* The number written after "line" and one more character in a status text (case matters, read as "%d"
   reads: white space, a sign, digits), or -1 when there is none; never reads past the text. */
int statusLineNumber(const std::string &status);

/* The text with each tab replaced by blanks up to the next multiple of width. */
juce::String convertTabs(const juce::String &text, int width);

/* Whether an annotation of one-based line shows with first visible line firstLine (zero-based), visibleLines
   lines on screen and lineCount lines in the document. */
bool annotationShows(int line, int firstLine, int visibleLines, int lineCount);

} // namespace EditorText

#endif
