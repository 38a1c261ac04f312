/*
** The function-name registry of the script tokenisers (see syntax_addtoken.h). The three syntax symbols are
** made once, under a one-time guard, so that first calls from several threads make them once.
*/
#include "ui/codeeditor/tokenisers/syntax_addtoken.h"

#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"

#include <mutex>

namespace {

struct SyntaxSymbols {
    symbol *js = nullptr;
    symbol *expr = nullptr;
    symbol *lua = nullptr;
};

const SyntaxSymbols &syntaxSymbols()
{
    static SyntaxSymbols s;
    static std::once_flag once;
    std::call_once(once, [] {
        s.js = gensym(".js");
        s.expr = gensym(".expr");
        s.lua = gensym(".lua");
    });
    return s;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void syntax_addtoken(symbol *syntax, const char *name, long flag)
{
    const SyntaxSymbols &s = syntaxSymbols();
    if (!syntax || !name)
        return;
    const juce::String text = juce::String::fromUTF8(name);
    if (syntax == s.js)
        JSCodeTokeniser::addFunctionName(text, flag);
    else if (syntax == s.expr)
        ExprCodeTokeniser::addFunctionName(text, flag);
    else if (syntax == s.lua)
        PlixLuaCodeTokeniser::addFunctionName(text, flag);
}

PLIX_EXTERN_C_END
