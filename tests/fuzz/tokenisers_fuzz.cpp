// The code editor's readers of user text over any bytes: the text (as UTF-8, bad bytes replaced) cut into tokens
// by the JavaScript, expression, Lua and C++ tokenisers, and the status-line reading of a line number. Every
// token but the one at the end takes at least one character, every class is one of its tokeniser's, the tokens
// and the white space between them cover the text exactly, and reading again from a token's start gives the
// same token. The status reading never looks past the text. Nothing may crash, hang or leak.
#include "fuzz_support.h"

#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixCPlusPlusCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/syntax_addtoken.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    // Registered names, so that identifiers are also looked up in non-empty lists.
    for (const char *name : {"post", "outlet", "messnamed", "arrayfromargs"})
        syntax_addtoken(gensym(".js"), name, 1);
    for (const char *name : {"sin", "cos", "abs", "cmp"})
        syntax_addtoken(gensym(".expr"), name, 0);
    return 0;
}

namespace {

void walk(juce::CodeTokeniser &t, const juce::CodeDocument &doc, int classes)
{
    juce::CodeDocument::Iterator it(doc);
    const int total = doc.getNumCharacters();
    for (int guard = 0; guard <= total + 1; ++guard) {
        juce::CodeDocument::Iterator start(it);
        const int cls = t.readNextToken(it);
        FUZZ_CHECK(cls >= 0 && cls < classes);
        FUZZ_CHECK(it.getPosition() >= start.getPosition());
        FUZZ_CHECK(it.getPosition() <= total);
        if (it.getPosition() == start.getPosition()) {
            // Only at the end of the text, after its white space, does a token take nothing. The end is
            // told by position: past a final line break the library's iterator can stand on the empty
            // last line with every character read and not yet say it is at the end.
            juce::CodeDocument::Iterator rest(start);
            rest.skipWhitespace();
            FUZZ_CHECK(rest.getPosition() == total);
            return;
        }
        juce::CodeDocument::Iterator again(start);
        FUZZ_CHECK(t.readNextToken(again) == cls);
        FUZZ_CHECK(again.getPosition() == it.getPosition());
    }
    FUZZ_CHECK(!"a token took no character before the end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    juce::CodeDocument doc;
    doc.replaceAllContent(EditorText::fromOutsideUTF8(bytes.data(), bytes.size()));
    JSCodeTokeniser js;
    ExprCodeTokeniser expr;
    PlixLuaCodeTokeniser lua;
    PlixCPlusPlusCodeTokeniser cpp;
    walk(js, doc, 12);
    walk(expr, doc, 13);
    walk(lua, doc, 10);
    walk(cpp, doc, 11);
    const int line = EditorText::statusLineNumber(bytes);
    FUZZ_CHECK(line == -1 || bytes.find("line") != std::string::npos);
    return 0;
}
