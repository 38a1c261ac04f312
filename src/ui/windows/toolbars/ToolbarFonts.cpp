/*
** The styled system fonts of toolbar items (see ToolbarFonts.h).
*/
#include "ui/windows/toolbars/ToolbarFonts.h"

#include "app/prefs/prefs.h"
#include "graphics/fonts/jfont.h"
#include "kernel/symbols/symbol.h"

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

juce::Font toolbar_styledsystemfont(const char *style, float height)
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
