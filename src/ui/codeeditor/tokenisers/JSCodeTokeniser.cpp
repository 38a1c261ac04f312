/*
** The JavaScript tokeniser (see JSCodeTokeniser.h).
*/
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"

#include "ui/codeeditor/tokenisers/ScriptKeywords.h"
#include "ui/codeeditor/tokenisers/ScriptScanner.h"
#include "ui/codeeditor/tokenisers/TokeniserColours.h"

namespace JSTokeniser {

// Hands the shared scanner a classifier that sorts identifiers into keywords, registered names and
// plain identifiers, and supplies the colours for the resulting class numbers. addFunctionName
// fills the two lists that classifyIdentifier reads, so a name counts from the next scan after it
// is added.
FunctionNameList &coreFunctions()
{
    static FunctionNameList list;
    return list;
}

FunctionNameList &plixObjectFunctions()
{
    static FunctionNameList list;
    return list;
}

} // namespace JSTokeniser

namespace {

// Position is class number: entries 0 to 9 follow ScriptScanner::TokenClass, 10 and 11 follow
// TokenType. Moving an entry shifts the colours.
const TokenColourEntry s_jsColours[12] = {
    {"Error", "jed_js_error"},
    {"Comment", "jed_js_comment"},
    {"Keyword", "jed_js_keyword"},
    {"Identifier", "jed_js_identifier"},
    {"Integer", "jed_js_integer"},
    {"Float", "jed_js_float"},
    {"String", "jed_js_string"},
    {"Operator", "jed_js_operator"},
    {"Bracket", "jed_js_bracket"},
    {"Punctuation", "jed_js_punctuation"},
    {"JS Core Function", "jed_js_corefunction"},
    {"Plix JS Object Function", "jed_js_plixfunction"},
};

} // namespace

int JSCodeTokeniser::classifyIdentifier(const juce::juce_wchar *chars, int n)
{
    // n may exceed the 17 characters that chars holds, so the length is tested before anything
    // reads chars up to n.
    if (n < 2 || n > FunctionNameList::maxTestedLength)
        return ScriptScanner::tokenIdentifier;
    // The order settles overlaps: a registered name spelled like a keyword stays a keyword, and
    // one in both lists gets class 10.
    if (ScriptKeywords::isJavaScriptKeyword(chars, n))
        return ScriptScanner::tokenKeyword;
    if (JSTokeniser::coreFunctions().contains(chars, n))
        return tokenCoreFunction;
    if (JSTokeniser::plixObjectFunctions().contains(chars, n))
        return tokenPlixFunction;
    return ScriptScanner::tokenIdentifier;
}

int JSCodeTokeniser::readNextToken(juce::CodeDocument::Iterator &source)
{
    return ScriptScanner::readToken(source, classifyIdentifier);
}

juce::CodeEditorComponent::ColourScheme JSCodeTokeniser::getDefaultColourScheme()
{
    return tokeniser_colourscheme(s_jsColours, 12);
}

void JSCodeTokeniser::addFunctionName(const juce::String &name, long flag)
{
    ((int32_t)flag == 0 ? JSTokeniser::coreFunctions() : JSTokeniser::plixObjectFunctions()).add(name);
}
