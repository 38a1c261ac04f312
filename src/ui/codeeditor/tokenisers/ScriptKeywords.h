/*
** The reserved words of the two script languages, by length: a table for each length from 2 to 6 and one
** shared by lengths 7 to 16 (the longest a keyword may be); the expression language's named constants.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_SCRIPTKEYWORDS_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_SCRIPTKEYWORDS_H

#include <juce_core/juce_core.h>

namespace ScriptKeywords {
/* Whether the identifier of n characters (2 to 16) is a JavaScript, or an expression-language, keyword. */
bool isJavaScriptKeyword(const juce::juce_wchar *chars, int n) noexcept;
bool isExprKeyword(const juce::juce_wchar *chars, int n) noexcept;
/* Whether it is one of the expression language's 26 named constants (at most 8 characters). */
bool isExprNamedConstant(const juce::juce_wchar *chars, int n) noexcept;
} // namespace ScriptKeywords

#endif
