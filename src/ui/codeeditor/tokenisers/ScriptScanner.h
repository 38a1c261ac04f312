/*
** The scanner the JavaScript and expression-language tokenisers share: it cuts the next token from a
** document iterator and answers its class; only the class of an identifier differs between the two
** languages, and a classifier passed in decides it. Numbers are read by one reader for both.
** Invariants: a token always takes at least one character unless the iterator is at the end of the document
** (then class 0, nothing taken); a string or a block comment without its end runs to the end of the document.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_SCRIPTSCANNER_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_SCRIPTSCANNER_H

#include <juce_gui_extra/juce_gui_extra.h>

namespace ScriptScanner {

/* The token classes both languages share; 10 and above are the language's own. */
enum TokenClass {
    tokenError = 0,
    tokenComment = 1,
    tokenKeyword = 2,
    tokenIdentifier = 3,
    tokenInteger = 4,
    tokenFloat = 5,
    tokenString = 6,
    tokenOperator = 7,
    tokenBracket = 8,
    tokenPunctuation = 9
};

/* The longest identifier prefix handed to a classifier; n counts the identifier's whole length. */
constexpr int identifierBuffer = 17;

/* Classifies an identifier of n characters (chars holds the first min(n, identifierBuffer)). */
using IdentifierClassifier = int (*)(const juce::juce_wchar *chars, int n);

/* Reads the next token (white space skipped first) and answers its class. */
int readToken(juce::CodeDocument::Iterator &source, IdentifierClassifier classify);

/* Reads a number at the iterator: class 4 (integer) or 5 (float) with the number taken, or -1 with nothing
   taken when no number starts there. */
int readNumber(juce::CodeDocument::Iterator &source);

/* Whether the n characters at chars spell text (ASCII), over their whole length. */
bool spells(const juce::juce_wchar *chars, int n, const char *text) noexcept;

} // namespace ScriptScanner

#endif
