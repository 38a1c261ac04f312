/*
** The bracket search (see BracketSearch.h). Both walks use a document iterator, so each step is a character
** read, not a position look-up.
*/
#include "ui/codeeditor/extensions/BracketSearch.h"

namespace BracketSearch {

// Finds a bracket's partner by walking the document one character at a time and keeping a nesting
// depth. bracketPartner supplies the character to find and the direction; the bracket itself
// serves as nest. The given position must be directly before that bracket in both directions,
// since neither walk may count it as a nested one.
juce::CodeDocument::Position findNextMatchingCharacter(const juce::CodeDocument::Position &position,
                                                       juce::juce_wchar toFind, juce::juce_wchar nest)
{
    juce::CodeDocument::Iterator it(position);
    it.skip();   // the character after the given position
    int depth = 0;
    while (!it.isEOF()) {
        // Taken before nextChar, which moves the iterator past the character it returns.
        const int at = it.getPosition();
        const juce::juce_wchar c = it.nextChar();
        if (c == 0)
            break;
        if (c == nest) {
            ++depth;
        } else if (c == toFind) {
            // In "(a(b)c)" from 0, the bracket at 2 raises the depth to 1, the one at 4 lowers it
            // to 0, and the one at 6 matches.
            if (depth == 0)
                return position.movedBy(at - position.getPosition());
            --depth;
        }
    }
    // A match always lies after the start, so getting the same position back can only mean none
    // was found.
    return position;
}

juce::CodeDocument::Position findPreviousMatchingCharacter(const juce::CodeDocument::Position &position,
                                                           juce::juce_wchar toFind, juce::juce_wchar nest)
{
    juce::CodeDocument::Iterator it(position);
    int depth = 0;
    while (!it.isSOF()) {
        const juce::juce_wchar c = it.previousChar();
        if (c == '\r' || c == '\n')
            continue;
        if (c == nest) {
            ++depth;
        } else if (c == toFind) {
            // previousChar steps back before reading, so the iterator already stands on the match
            // and no index needs saving.
            if (depth == 0)
                return position.movedBy(it.getPosition() - position.getPosition());
            --depth;
        }
    }
    return position;
}

bool bracketPartner(juce::juce_wchar c, juce::juce_wchar &toFind, bool &forward) noexcept
{
    // For any other character toFind and forward are left unset, so callers must test the result
    // first.
    switch (c) {
    case '(': toFind = ')'; forward = true; return true;
    case '[': toFind = ']'; forward = true; return true;
    case '{': toFind = '}'; forward = true; return true;
    case ')': toFind = '('; forward = false; return true;
    case ']': toFind = '['; forward = false; return true;
    case '}': toFind = '{'; forward = false; return true;
    default: return false;
    }
}

} // namespace BracketSearch
