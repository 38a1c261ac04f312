/*
** The fonts toolbar items draw text in: the system font with its style word ("Regular") replaced by another
** ("Light", "Bold"). Where no family of that styled name is installed, the family the name resolves to takes
** the style when it has one (DejaVu Sans has "Bold" and "ExtraLight"), else its plain face. A font is looked up
** once per system font name, style and height and kept (items paint with the kept one). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARFONTS_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARFONTS_H

#include <juce_gui_basics/juce_gui_basics.h>

/* The system font's name with "Regular" replaced by style (UTF-8). */
juce::String toolbar_styledsystemfontname(const char *style);
/* That font at height points: "Light" or "Bold" as the family can show it. */
juce::Font toolbar_styledsystemfont(const char *style, float height);

#endif
