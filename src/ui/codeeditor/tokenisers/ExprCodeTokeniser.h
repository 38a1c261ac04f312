/*
** The expression language's tokeniser: the script scanner with the language's keywords (its inlets and
** outlets among them), its named constants (class 12) and two lists of registered function names, core
** (class 10) and user (class 11). Names of 1 character or more than 16 are tested against the named
** constants only, so "e" is a constant. The tokeniser holds no state; the lists never shrink.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_EXPRCODETOKENISER_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_EXPRCODETOKENISER_H

#include "ui/codeeditor/tokenisers/FunctionNameList.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ExprTokeniser {
FunctionNameList &coreFunctions();
FunctionNameList &userFunctions();
} // namespace ExprTokeniser

class ExprCodeTokeniser : public juce::CodeTokeniser {
public:
    enum TokenType { tokenCoreFunction = 10, tokenUserFunction = 11, tokenNamedConstant = 12 };

    ExprCodeTokeniser() = default;
    ~ExprCodeTokeniser() override = default;

    int readNextToken(juce::CodeDocument::Iterator &source) override;
    /* The 13 classes with the "jed_expr_" colours of the current theme, built afresh. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /* Adds a name to the core list (flag 0) or the user list (any other flag), once. */
    static void addFunctionName(const juce::String &name, long flag);
    static int classifyIdentifier(const juce::juce_wchar *chars, int n);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExprCodeTokeniser)
};

#endif
