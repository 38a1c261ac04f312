/*
** The search for the bracket matching one under the caret: forward from an opening bracket to its closing one,
** or backward from a closing one to its opening one, counting nesting of the same kind only (strings,
** comments and other kinds of brackets are not known). Without a match the given position comes back.
*/
#ifndef PLIX_UI_CODEEDITOR_EXTENSIONS_BRACKETSEARCH_H
#define PLIX_UI_CODEEDITOR_EXTENSIONS_BRACKETSEARCH_H

#include <juce_gui_extra/juce_gui_extra.h>

namespace BracketSearch {

/* The position of the character toFind after position at nesting depth 0, where nest opens a level and toFind
   closes one; stepping by character over line breaks, to the end of the document. */
juce::CodeDocument::Position findNextMatchingCharacter(const juce::CodeDocument::Position &position,
                                                       juce::juce_wchar toFind, juce::juce_wchar nest);

/* The mirror: back from the character before position to the start of the document; line-break characters
   are not examined. */
juce::CodeDocument::Position findPreviousMatchingCharacter(const juce::CodeDocument::Position &position,
                                                           juce::juce_wchar toFind, juce::juce_wchar nest);

/* For a bracket character, the one to find and whether the search runs forward; false for any other. */
bool bracketPartner(juce::juce_wchar c, juce::juce_wchar &toFind, bool &forward) noexcept;

} // namespace BracketSearch

#endif
