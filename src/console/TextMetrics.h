/*
** Measuring console text fast: the advance of every printable ASCII character of one font, taken once, so that
** a row's width and its lines wrapped at a width come from one pass over its bytes, with no glyph look-up or
** lock of the GUI library's per character. The console's list wraps and draws its rows by the same breaks.
** Text holding other bytes (anything from 128 up, control characters but tab and line feed) is not measured
** here: the answers say so and the caller measures it with the GUI library. Kerning is left out.
** Invariants: the table belongs to the font last set; a line break is a line feed, or a blank where the next
** word would pass the width, or inside a word wider than a whole line. Any thread, one table per user.
*/
#ifndef PLIX_CONSOLE_TEXTMETRICS_H
#define PLIX_CONSOLE_TEXTMETRICS_H

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

class TextMetrics {
public:
    /** The advances of the font's printable ASCII characters. */
    void setFont(const juce::Font &font);

    /** What one pass found: the widest line (line feeds only), the lines at the width (0 or less: no wrapping),
        and whether the text could be measured here at all. */
    struct Extent {
        float longest = 0;
        int lines = 1;
        bool measured = true;
    };
    Extent measure(const char *text, float maxWidth) const;
    /** The lines at the width, as byte ranges [first, end) of the text, blanks at a break left out; empty when
        the text cannot be measured here. */
    std::vector<std::pair<int, int>> lines(const char *text, float maxWidth) const;

private:
    template <class Emit> bool wrap(const char *text, float maxWidth, Emit emit, float &longest) const;

    enum Kind : unsigned char { Word, Blank, End, Refused };
    float advance[128] = {};
    unsigned char kind[256] = {};   // of every byte: on a word, a blank, the end of a line, or not measured here
    bool ready = false;
};

#endif
