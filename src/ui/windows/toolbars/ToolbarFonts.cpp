/*
** The styled system fonts of toolbar items (see ToolbarFonts.h).
*/
#include "ui/windows/toolbars/ToolbarFonts.h"

#include "app/prefs/prefs.h"
#include "graphics/fonts/jfont.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <vector>

namespace {

/* The installed style of the family that best stands for the style word; empty when none does. */
juce::String style_for(const juce::String &family, const juce::String &word)
{
    const juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
    for (const auto &s : styles)
        if (s.equalsIgnoreCase(word))
            return s;
    // A lighter face under another name ("ExtraLight", "Thin") stands for "Light".
    if (word.equalsIgnoreCase("Light"))
        for (const char *other : {"ExtraLight", "Extra Light", "Thin"})
            for (const auto &s : styles)
                if (s.equalsIgnoreCase(other))
                    return s;
    return {};
}

} // namespace

juce::String toolbar_styledsystemfontname(const char *style)
{
    symbol *name = preferences_getsystemfontname();
    const juce::String base = juce::String::fromUTF8(name && name->s_name[0] ? name->s_name : "Arial");
    return base.replace("Regular", juce::String::fromUTF8(style ? style : ""));
}

namespace {

/* A font made by styled_font, by what it was made from. */
struct KeptFont {
    symbol *systemFont;
    juce::String style;
    float height;
    juce::Font font;
};

juce::Font styled_font(const char *style, float height)
{
    const juce::String styled = toolbar_styledsystemfontname(style);
    juce::Font f = jfont_make_juce(styled.toRawUTF8(), false, false, height);
    // The styled name found as a family of its own is the font; otherwise the family it resolved to shows the
    // style as well as it can.
    if (!f.getTypefaceName().equalsIgnoreCase(styled)) {
        const juce::String s = style_for(f.getTypefaceName(), juce::String::fromUTF8(style ? style : ""));
        if (s.isNotEmpty())
            f.setTypefaceStyle(s);
    }
    return f;
}

/* The few fonts the items paint with; a new system font name makes new ones. Bounded: emptied when full. Gone
   when the GUI library shuts down, with the typefaces the fonts hold. */
constexpr size_t keptFontsLimit = 32;
struct KeptFonts : public juce::DeletedAtShutdown {
    ~KeptFonts() override { clearSingletonInstance(); }
    std::vector<KeptFont> fonts;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(KeptFonts)
};
JUCE_IMPLEMENT_SINGLETON(KeptFonts)

} // namespace

juce::Font toolbar_styledsystemfont(const char *style, float height)
{
    assert(systhread_ismainthread());
    symbol *systemFont = preferences_getsystemfontname();
    const juce::String styleWord = juce::String::fromUTF8(style ? style : "");
    std::vector<KeptFont> &kept = KeptFonts::getInstance()->fonts;
    for (const KeptFont &k : kept)
        if (k.systemFont == systemFont && k.height == height && k.style == styleWord)
            return k.font;
    if (kept.size() >= keptFontsLimit)
        kept.clear();
    kept.push_back({systemFont, styleWord, height, styled_font(style, height)});
    assert(kept.size() <= keptFontsLimit);
    return kept.back().font;
}
