/*
** The named interface colours the toolbars paint with, each with the fallback used while no theme defines
** it, and the colours an item's command asks for. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCOLOURS_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCOLOURS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

/* The on colour of the named colour, or fallback when it is unknown. */
juce::Colour toolbar_namedcolour(const char *name, juce::Colour fallback);
juce::Colour toolbar_background(bool windowActive);
juce::Colour toolbar_disabled(bool windowActive);
/* An enabled icon's colour: "toolbar_enabled_on" or "_off", replaced by the on or off colour of the
** command's own named colour when it has one. */
juce::Colour toolbar_transformcolour(symbol *commandColour, bool on);

#endif
