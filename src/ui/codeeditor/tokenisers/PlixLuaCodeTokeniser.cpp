/*
** The Lua tokeniser (see PlixLuaCodeTokeniser.h).
*/
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"

#include "ui/codeeditor/tokenisers/TokeniserColours.h"

namespace PlixLuaTokeniser {

// Gives the library's Lua scanner its theme colours and stores registered Lua names in two lists,
// each built on first use and shared by the whole process.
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

} // namespace PlixLuaTokeniser

juce::CodeEditorComponent::ColourScheme PlixLuaCodeTokeniser::getDefaultColourScheme()
{
    // Stops before entry 10, the preprocessor colour, which only C++ uses.
    return tokeniser_colourscheme(g_tokeniser_librarycolours, 10);
}

void PlixLuaCodeTokeniser::addFunctionName(const juce::String &name, long flag)
{
    ((int32_t)flag == 0 ? PlixLuaTokeniser::coreFunctions() : PlixLuaTokeniser::userFunctions()).add(name);
}
