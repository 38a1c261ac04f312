/*
** The JavaScript tokeniser of the code editor: the script scanner with JavaScript's keywords and two lists
** of function names that plug-ins register at run time (syntax_addtoken), core functions (class 10) and the
** system's object functions (class 11). Only names of 2 to 16 characters are keywords or functions.
** The tokeniser holds no state; the name lists are process-wide and never shrink.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_JSCODETOKENISER_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_JSCODETOKENISER_H

#include "ui/codeeditor/tokenisers/FunctionNameList.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace JSTokeniser {
/* The registered names (class 10 and class 11). */
FunctionNameList &coreFunctions();
FunctionNameList &plixObjectFunctions();
} // namespace JSTokeniser

class JSCodeTokeniser : public juce::CodeTokeniser {
public:
    enum TokenType { tokenCoreFunction = 10, tokenPlixFunction = 11 };

    JSCodeTokeniser() = default;
    ~JSCodeTokeniser() override = default;

    int readNextToken(juce::CodeDocument::Iterator &source) override;
    /* The 12 classes with the "jed_js_" colours of the current theme, built afresh. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /* Adds a name to the core list (flag 0) or the object list (any other flag), once. */
    static void addFunctionName(const juce::String &name, long flag);
    /* The class of an identifier of n characters (see ScriptScanner::IdentifierClassifier). */
    static int classifyIdentifier(const juce::juce_wchar *chars, int n);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JSCodeTokeniser)
};

#endif
