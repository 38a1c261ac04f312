/*
** The C++ tokeniser (see PlixCPlusPlusCodeTokeniser.h).
*/
#include "ui/codeeditor/tokenisers/PlixCPlusPlusCodeTokeniser.h"

#include "ui/codeeditor/tokenisers/TokeniserColours.h"

// Colours C++ with all 11 library entries; the last, at position 10, serves the preprocessor
// class.
juce::CodeEditorComponent::ColourScheme PlixCPlusPlusCodeTokeniser::getDefaultColourScheme()
{
    return tokeniser_colourscheme(g_tokeniser_librarycolours, 11);
}
