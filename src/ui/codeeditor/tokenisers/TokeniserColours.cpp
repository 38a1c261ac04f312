/*
** The tokenisers' colour schemes (see TokeniserColours.h).
*/
#include "ui/codeeditor/tokenisers/TokeniserColours.h"

#include "graphics/colour/jrgba.h"
#include "kernel/symbols/symbol.h"

// Builds a colour scheme from a table whose order gives the class numbers. The order here is that
// of the library's own scanners, with Operator at 3 and Identifier at 4, and differs from
// ScriptScanner's, where 3 is the identifier.
const TokenColourEntry g_tokeniser_librarycolours[11] = {
    {"Error", "jed_expr_error"},           {"Comment", "jed_expr_comment"}, {"Keyword", "jed_expr_keyword"},
    {"Operator", "jed_expr_operator"},     {"Identifier", "jed_expr_identifier"},
    {"Integer", "jed_expr_integer"},       {"Float", "jed_expr_float"},     {"String", "jed_expr_string"},
    {"Bracket", "jed_expr_bracket"},       {"Punctuation", "jed_expr_punctuation"},
    {"Preprocessor", "jed_cpp_preprocessor"},
};

juce::CodeEditorComponent::ColourScheme tokeniser_colourscheme(const TokenColourEntry *entries, int count)
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (int i = 0; i < count; ++i) {
        // Reset for each entry, so a lookup that writes nothing cannot pass on the previous
        // entry's colour.
        juce::Colour colour = juce::Colours::transparentBlack;
        jcolor_getjucecolor(gensym(entries[i].colourName), &colour);
        scheme.set(entries[i].className, colour);
    }
    return scheme;
}
