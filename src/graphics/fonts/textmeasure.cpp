/*
** Text measurement with the GUI library's fonts, without a display: a font is a typeface at a point height,
** widths are glyph advances. Lines break greedily at spaces; a word wider than the line stands alone.
*/
#include "graphics/fonts/textmeasure.h"

#include <juce_graphics/juce_graphics.h>

#include <cassert>
#include <cstring>
#include <mutex>

namespace {

const char *const k_fallback = "DejaVu Sans";

bool installed(const juce::String &name)
{
    static std::mutex lock;
    static juce::StringArray names;
    std::lock_guard<std::mutex> hold(lock);
    if (names.isEmpty())
        names = juce::Font::findAllTypefaceNames();
    return names.contains(name, true);
}

juce::Font make_font(const char *fontname, double size, long face)
{
    int style = juce::Font::plain;
    if (face & 1)
        style |= juce::Font::bold;
    if (face & 2)
        style |= juce::Font::italic;
    juce::Font f(juce::String(textmeasure_fontname(fontname)), 12.f, style);
    return f.withPointHeight(static_cast<float>(size > 0 ? size : 1.));
}

double width_of(const juce::Font &f, const juce::String &s)
{
    return static_cast<double>(f.getStringWidthFloat(s));
}

} // namespace

extern "C" {

const char *textmeasure_fontname(const char *name)
{
    static const char *const defaults[] = {"Arial", "Arial Bold", "Helvetica", "Lato", "Sans Serif", "Sans-Serif",
                                           "<Sans-Serif>", "sans-serif", "Default"};
    if (!name || !*name)
        return k_fallback;
    for (const char *d : defaults)
        if (!strcmp(name, d))
            return k_fallback;
    return installed(juce::String(name)) ? name : k_fallback;
}

void textmeasure_layout(const char *fontname, double size, long face, const char *text, long wrap, double width,
                        t_textmeasure *out)
{
    assert(out);
    juce::Font f = make_font(fontname, size, face);
    double space = width_of(f, " ");
    out->lineheight = static_cast<double>(f.getHeight());
    out->width = 0;
    out->minwidth = 0;
    out->lines = 0;
    juce::String all = juce::String::fromUTF8(text ? text : "");
    if (all.isEmpty()) {
        out->height = out->lineheight;
        return;
    }
    juce::StringArray paragraphs;
    paragraphs.addLines(all);   // breaks at \n, \r and \r\n
    for (const juce::String &para : paragraphs) {
        juce::StringArray words;
        words.addTokens(para, " ", "");
        double line = 0;
        bool open = false;      // the current line holds something (a word or leading spaces)
        for (const juce::String &w : words) {
            double ww = width_of(f, w);
            if (ww > out->minwidth)
                out->minwidth = ww;
            if (!open) {
                line = ww;
                open = true;
            } else if (wrap && line + space + ww > width && ww > 0) {
                out->width = juce::jmax(out->width, line);
                out->lines++;
                line = ww;
            } else {
                line += space + ww;
            }
        }
        out->width = juce::jmax(out->width, line);
        out->lines++;
    }
    out->height = static_cast<double>(out->lines) * out->lineheight;
}

double textmeasure_heighttocharheightratio(const char *fontname, double size)
{
    if (!(size > 0))
        return 0;
    juce::Font f = make_font(fontname, size, 0);
    return static_cast<double>(f.getHeight()) / size;
}

} // extern "C"
