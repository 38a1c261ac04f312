/*
** Translated interface texts as strings of the GUI library, for the windows and menus built on it. The
** same look-up as gensym_tr: the text itself when no translation is active.
*/
#ifndef PLIX_DATA_TRANSLATE_GUI_H
#define PLIX_DATA_TRANSLATE_GUI_H

#include <juce_core/juce_core.h>

juce::String String_tr(const char *s);

#endif
