/*
** Text measurement with the GUI library's fonts, without a display: a font is a typeface at a point height,
** widths are glyph advances. Lines break greedily at spaces; a word wider than the line stands alone. A name
** resolves once and its answer is kept for the process.
*/
#include "graphics/fonts/textmeasure.h"

#include <juce_graphics/juce_graphics.h>

#include <cassert>
#include <cstring>
#include <strings.h>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/platform_fonts.h"

namespace {

const char *const k_fallback = "DejaVu Sans";
const char *const k_fixed = "DejaVu Sans Mono";

// Names of the usual system and interface fonts, which stand for DejaVu Sans, and of the usual fixed-width
// ones, which stand for DejaVu Sans Mono, whether or not something of that name is installed: a text measures
// the same on every machine.
const char *const k_sans_names[] = {"Arial", "Arial Bold", "Helvetica", "Helvetica Neue", "Lato", "Sans Serif",
                                    "Sans-Serif", "<Sans-Serif>", "sans-serif", "Default", "Lucida Grande",
                                    "Lucida Sans", "Lucida Sans Unicode", "Geneva", "Verdana", "Tahoma",
                                    "Segoe UI", "Microsoft Sans Serif", "MS Sans Serif", "Arial Unicode MS",
                                    "System", ".SF NS", "San Francisco"};
const char *const k_fixed_names[] = {"Courier", "Courier New", "Monaco", "Menlo", "Lucida Console",
                                     "Lucida Sans Typewriter", "Consolas", "Andale Mono", "Fixedsys",
                                     "<Monospaced>", "monospace", "Monospace"};

// The installed spelling of a family, compared ignoring case; empty when none is installed.
juce::String installed(const juce::String &name)
{
    static std::mutex lock;
    static juce::StringArray names;
    std::lock_guard<std::mutex> hold(lock);
    if (names.isEmpty())
        names = juce::Font::findAllTypefaceNames();
    int i = names.indexOf(name, true);
    return i >= 0 ? names[i] : juce::String();
}

// Resolved names by the name asked for. Entries are never removed, so the texts handed out stay valid.
const char *remembered(const char *name, const std::function<std::string()> &resolve)
{
    static std::mutex lock;
    static std::map<std::string, std::string> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = known.find(name);
        if (found != known.end())
            return found->second.c_str();
    }
    std::string value = resolve();
    std::lock_guard<std::mutex> hold(lock);
    return known.emplace(name, value).first->second.c_str();
}

juce::Font make_font(const char *fontname, double size, long face)
{
    int style = juce::Font::plain;
    if (face & 1)
        style |= juce::Font::bold;
    if (face & 2)
        style |= juce::Font::italic;
    juce::Font f(textmeasure_string(textmeasure_fontname(fontname)), 12.f, style);
    return f.withPointHeight(static_cast<float>(size > 0 ? size : 1.));
}

double width_of(const juce::Font &f, const juce::String &s)
{
    return static_cast<double>(f.getStringWidthFloat(s));
}

} // namespace

namespace {

// The length of the well-formed UTF-8 sequence at p and its value, or 0 when p begins none.
int sequence_at(const unsigned char *p, char32_t &value)
{
    const unsigned char b = *p;
    if (b < 0x80) {
        value = b;
        return 1;
    }
    const int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : 0;
    if (!extra)
        return 0;
    char32_t v = static_cast<char32_t>(b & (0x3F >> extra));
    for (int i = 1; i <= extra; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | static_cast<char32_t>(p[i] & 0x3F);
    }
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    value = v;
    return extra + 1;
}

} // namespace

juce::String textmeasure_string(const char *utf8)
{
    if (!utf8)
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    char32_t c = 0;
    const unsigned char *q = p;
    int n = 0;
    while (*q && (n = sequence_at(q, c)) > 0)
        q += n;
    if (!*q)   // well-formed throughout: the library's conversion is safe
        return juce::String(juce::CharPointer_UTF8(utf8));
    std::u32string out;
    while (*p) {
        n = sequence_at(p, c);
        out.push_back(n ? c : char32_t(0xFFFD));
        p += n ? n : 1;
    }
    assert(out.find(char32_t(0)) == std::u32string::npos);
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar *>(out.c_str())));
}

extern "C" {

const char *textmeasure_fontname(const char *name)
{
    if (!name || !*name)
        return k_fallback;
    for (const char *d : k_sans_names)
        if (!strcasecmp(name, d))
            return k_fallback;
    for (const char *d : k_fixed_names)
        if (!strcasecmp(name, d))
            return k_fixed;
    return remembered(name, [name] {
        juce::String have = installed(textmeasure_string(name));
        if (have.isNotEmpty())
            return have.toStdString();
        // Not installed under this name: the family the system's font configuration picks, when the GUI
        // library has it too.
        char match[256];
        if (platform_fonts_match(name, 0, 0, match, sizeof match)) {
            have = installed(textmeasure_string(match));
            if (have.isNotEmpty())
                return have.toStdString();
        }
        return std::string(k_fallback);
    });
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
    juce::String all = textmeasure_string(text);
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
