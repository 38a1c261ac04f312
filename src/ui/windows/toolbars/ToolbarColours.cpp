/*
** The toolbars' named colours (see ToolbarColours.h).
*/
#include "ui/windows/toolbars/ToolbarColours.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/symbols/symbol.h"

// Resolves colour names to juce::Colour, using a built-in fallback when jcolor_getcolor returns
// non-zero. The background and disabled colours differ by window activity and go through this
// lookup, as do icon colours when the command supplies none. Nothing is cached here, so each call
// asks again.
juce::Colour toolbar_namedcolour(const char *name, juce::Colour fallback)
{
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym(name), &on, &off) != 0)
        return fallback;
    return juce_color_from_jrgba(on);
}

juce::Colour toolbar_background(bool windowActive)
{
    return windowActive ? toolbar_namedcolour("toolbar_background_active", juce::Colour(0xffd9d9d9))
                        : toolbar_namedcolour("toolbar_background_inactive", juce::Colour(0xffe8e8e8));
}

juce::Colour toolbar_disabled(bool windowActive)
{
    return windowActive ? toolbar_namedcolour("toolbar_disabled_active", juce::Colour(0xff808080))
                        : toolbar_namedcolour("toolbar_disabled_inactive", juce::Colour(0xffa6a6a6));
}

juce::Colour toolbar_transformcolour(symbol *commandColour, bool on)
{
    if (commandColour && commandColour->s_name[0]) {
        t_jrgba c{}, off{};
        // A colour that is not found, or is flagged JCOLOR_FLAG_NOOFF, has no off variant; an icon
        // that is off then takes the on colour c.
        const bool hasOff = jcolor_lookup(commandColour) && !(jcolor_lookup(commandColour)->c_flags & JCOLOR_FLAG_NOOFF);
        if (jcolor_getcolor(commandColour, &c, &off) == 0)
            return juce_color_from_jrgba(on || !hasOff ? c : off);
    }
    // Reached for a null or empty name, or when the command's colour lookup fails.
    return on ? toolbar_namedcolour("toolbar_enabled_on", juce::Colour(0xff262626))
              : toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
}
