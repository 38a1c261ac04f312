/*
** The colour schemes of the tokenisers: an ordered list of (token class name, named interface colour); the
** position in the list is the class number. Each colour is read from the current theme when the scheme is
** built, so a theme change reaches the next scheme; a name the theme lacks gives transparent black.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_TOKENISERCOLOURS_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_TOKENISERCOLOURS_H

#include <juce_gui_extra/juce_gui_extra.h>

struct TokenColourEntry {
    const char *className;
    const char *colourName;
};

/* The scheme of the entries, in order, each colour looked up in the current theme. */
juce::CodeEditorComponent::ColourScheme tokeniser_colourscheme(const TokenColourEntry *entries, int count);

/* The entries of the library-based tokenisers: Lua (the first 10) and C++ (all 11). */
extern const TokenColourEntry g_tokeniser_librarycolours[11];

#endif
