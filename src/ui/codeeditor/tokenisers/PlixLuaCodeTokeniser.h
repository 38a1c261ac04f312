/*
** The Lua tokeniser: the GUI library's, with the colour scheme taken from the theme's expression colours.
** Names registered for Lua are kept in two lists (core and user), which the library's scanner does not
** consult. No state of its own; the lists never shrink.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_PLIXLUACODETOKENISER_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_PLIXLUACODETOKENISER_H

#include "ui/codeeditor/tokenisers/FunctionNameList.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace PlixLuaTokeniser {
FunctionNameList &coreFunctions();
FunctionNameList &userFunctions();
} // namespace PlixLuaTokeniser

class PlixLuaCodeTokeniser : public juce::LuaTokeniser {
public:
    PlixLuaCodeTokeniser() = default;
    ~PlixLuaCodeTokeniser() override = default;

    /* The library's 10 classes with the "jed_expr_" colours of the current theme, built afresh. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /* Adds a name to the core list (flag 0) or the user list (any other flag), once. */
    static void addFunctionName(const juce::String &name, long flag);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixLuaCodeTokeniser)
};

#endif
