/*
** Overlay colours come from the themes; without a definition the overlay keeps a visible fallback.
*/
#include "ui/patcherview/overlays/OverlayColours.h"

#include "graphics/themes/jcolor.h"
#include "kernel/symbols/symbol.h"

juce::Colour overlay_interface_colour(const char *name, juce::Colour fallback)
{
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym(name), &on, &off) != 0)
        return fallback;
    return juce::Colour::fromFloatRGBA((float)on.red, (float)on.green, (float)on.blue, (float)on.alpha);
}
