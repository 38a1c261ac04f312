/*
** The editor components' reading of a named interface colour of the current theme: transparent black when
** the theme has no colour of that name.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_NAMEDCOLOUR_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_NAMEDCOLOUR_H

#include "graphics/colour/jrgba.h"
#include "kernel/symbols/symbol.h"

#include <juce_graphics/juce_graphics.h>

inline juce::Colour namedColour(const char *name)
{
    juce::Colour c;
    jcolor_getjucecolor(gensym(name), &c);
    return c;
}

#endif
