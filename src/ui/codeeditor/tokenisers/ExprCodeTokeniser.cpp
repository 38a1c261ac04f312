/*
** The expression language's tokeniser (see ExprCodeTokeniser.h).
*/
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"

#include "ui/codeeditor/tokenisers/ScriptKeywords.h"
#include "ui/codeeditor/tokenisers/ScriptScanner.h"
#include "ui/codeeditor/tokenisers/TokeniserColours.h"

namespace ExprTokeniser {

// Made on first use and shared by all expression editors, so names can be added before any
// tokeniser exists.
FunctionNameList &coreFunctions()
{
    static FunctionNameList list;
    return list;
}

FunctionNameList &userFunctions()
{
    static FunctionNameList list;
    return list;
}

} // namespace ExprTokeniser

namespace {

// The colour scheme is looked up by token number, so the rows must stay in the order of those
// numbers; the last three are for the tokens this class adds to the scanner's.
const TokenColourEntry s_exprColours[13] = {
    {"Error", "jed_expr_error"},
    {"Comment", "jed_expr_comment"},
    {"Keyword", "jed_expr_keyword"},
    {"Identifier", "jed_expr_identifier"},
    {"Integer", "jed_expr_integer"},
    {"Float", "jed_expr_float"},
    {"String", "jed_expr_string"},
    {"Operator", "jed_expr_operator"},
    {"Bracket", "jed_expr_bracket"},
    {"Punctuation", "jed_expr_punctuation"},
    {"Expr Core Function", "jed_expr_corefunction"},
    {"Expr User Function", "jed_expr_userfunction"},
    {"Expr Named Constant", "jed_expr_namedconstant"},
};

} // namespace

// The order sets which meaning wins: keyword, named constant, core function, then user function,
// so a name in both lists is coloured as core. Names of one character, or longer than the lists
// test, can only be a constant or a plain identifier.
int ExprCodeTokeniser::classifyIdentifier(const juce::juce_wchar *chars, int n)
{
    if (n < 2 || n > FunctionNameList::maxTestedLength)
        return ScriptKeywords::isExprNamedConstant(chars, n) ? (int)tokenNamedConstant : (int)ScriptScanner::tokenIdentifier;
    if (ScriptKeywords::isExprKeyword(chars, n))
        return ScriptScanner::tokenKeyword;
    if (ScriptKeywords::isExprNamedConstant(chars, n))
        return tokenNamedConstant;
    if (ExprTokeniser::coreFunctions().contains(chars, n))
        return tokenCoreFunction;
    if (ExprTokeniser::userFunctions().contains(chars, n))
        return tokenUserFunction;
    return ScriptScanner::tokenIdentifier;
}

int ExprCodeTokeniser::readNextToken(juce::CodeDocument::Iterator &source)
{
    return ScriptScanner::readToken(source, classifyIdentifier);
}

juce::CodeEditorComponent::ColourScheme ExprCodeTokeniser::getDefaultColourScheme()
{
    return tokeniser_colourscheme(s_exprColours, 13);
}

// A flag of 0 adds to the core functions and any other to the user functions; only its low 32 bits
// count.
void ExprCodeTokeniser::addFunctionName(const juce::String &name, long flag)
{
    ((int32_t)flag == 0 ? ExprTokeniser::coreFunctions() : ExprTokeniser::userFunctions()).add(name);
}
