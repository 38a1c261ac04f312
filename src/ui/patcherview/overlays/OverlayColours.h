/*
** The interface colours the canvas overlays paint with, read by name from the colour themes at each use so
** that a theme change shows at the next paint; a name the themes do not define gives the fallback.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_OVERLAYCOLOURS_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_OVERLAYCOLOURS_H

#include <juce_graphics/juce_graphics.h>

juce::Colour overlay_interface_colour(const char *name, juce::Colour fallback);

#endif
