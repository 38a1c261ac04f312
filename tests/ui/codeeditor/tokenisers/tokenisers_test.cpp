// The script tokenisers cut text into the tokens and classes of their languages: a table of texts for each
// language against the tokens expected (numbers in every base and their failures, operators doubled and with
// '=', strings and comments to their end or to the end of the document, identifiers with '@', keywords by
// length), the function names plug-ins register (twice stored once, too short or too long never coloured,
// named constants before functions), syntax_addtoken's choice of lists, and the colour schemes read from the
// theme in class order.
#include <gtest/gtest.h>

#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixCPlusPlusCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/TokeniserColours.h"
#include "ui/codeeditor/tokenisers/syntax_addtoken.h"
#include "ui/scoped_theme_colour.h"

#include <string>
#include <utility>
#include <vector>

namespace tokenisers_tests {
namespace {

using Tokens = std::vector<std::pair<std::string, int>>;

// Every token of the text, its characters as taken (white space before it left out) and its class.
Tokens tokenise(juce::CodeTokeniser &t, const char *text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(juce::String::fromUTF8(text));
    juce::CodeDocument::Iterator it(doc);
    Tokens out;
    for (int guard = 0; guard < 10000; ++guard) {
        juce::CodeDocument::Iterator before(it);
        before.skipWhitespace();
        const int cls = t.readNextToken(it);
        if (it.getPosition() <= before.getPosition())
            break;
        const juce::String s = doc.getTextBetween(juce::CodeDocument::Position(doc, before.getPosition()),
                                                  juce::CodeDocument::Position(doc, it.getPosition()));
        out.emplace_back(s.toStdString(), cls);
    }
    return out;
}

struct Row {
    const char *text;
    Tokens tokens;
};

enum { Err = 0, Com = 1, Key = 2, Id = 3, Int = 4, Flt = 5, Str = 6, Op = 7, Br = 8, Pun = 9, Core = 10,
       Obj = 11, Const = 12 };

TEST(ScriptTokenisers, JavaScriptCutsTokensAsTheLanguageReadsThem)
{
    const std::vector<Row> rows = {
        // numbers: bases, suffixes, the failures that leave a character of class 0
        {"0x", {{"0", Err}, {"x", Id}}},
        {"0x1Fu", {{"0x1Fu", Int}}},
        {"017", {{"017", Int}}},
        {"08", {{"08", Int}}},
        {"1e", {{"1", Err}, {"e", Id}}},
        {"1.5f 1. .5 1e-3 2E+7", {{"1.5f", Flt}, {"1.", Flt}, {".5", Flt}, {"1e-3", Flt}, {"2E+7", Flt}}},
        {"12L 7ux", {{"12L", Int}, {"7", Err}, {"ux", Id}}},
        {"3f", {{"3f", Flt}}},
        // minus: a number after it is a negative number, else an operator
        {"a-1", {{"a", Id}, {"-1", Int}}},
        {"a - b", {{"a", Id}, {"-", Op}, {"b", Id}}},
        {"x-- y-=2 -.5", {{"x", Id}, {"--", Op}, {"y", Id}, {"-=", Op}, {"2", Int}, {"-.5", Flt}}},
        // identifiers
        {"@foo a@b $x", {{"@foo", Id}, {"a@b", Id}, {"$", Err}, {"x", Id}}},
        {"caf\xc3\xa9 _a1", {{"caf\xc3\xa9", Id}, {"_a1", Id}}},
        // operators
        {">>= <<= &&= ||= ^^=", {{">>=", Op}, {"<<=", Op}, {"&&=", Op}, {"||=", Op}, {"^^=", Op}}},
        {"=== != ++ += ? ~ % *=", {{"==", Op}, {"=", Op}, {"!=", Op}, {"++", Op}, {"+=", Op}, {"?", Op},
                                   {"~", Op}, {"%", Op}, {"*=", Op}}},
        {"< <= << >", {{"<", Op}, {"<=", Op}, {"<<", Op}, {">", Op}}},
        {"a/b /= c", {{"a", Id}, {"/", Op}, {"b", Id}, {"/=", Op}, {"c", Id}}},
        // brackets and punctuation
        {"f(a[1]){};,:.", {{"f", Id}, {"(", Br}, {"a", Id}, {"[", Br}, {"1", Int}, {"]", Br}, {")", Br},
                           {"{", Br}, {"}", Br}, {";", Pun}, {",", Pun}, {":", Pun}, {".", Pun}}},
        // strings: to the same quote, escapes taken, line ends do not end them, or to the end of the text
        {"'a\"b' \"c\\\"d\"", {{"'a\"b'", Str}, {"\"c\\\"d\"", Str}}},
        {"\"two\nlines\" x", {{"\"two\nlines\"", Str}, {"x", Id}}},
        {"'open", {{"'open", Str}}},
        // comments
        {"a // rest\nb", {{"a", Id}, {"// rest\n", Com}, {"b", Id}}},
        {"/* x */y", {{"/* x */", Com}, {"y", Id}}},
        {"/*/ y", {{"/*/ y", Com}}},
        {"/* open", {{"/* open", Com}}},
        // keywords by length, a name only when it is one over its whole length
        {"if do var this while return function instanceof let", {{"if", Key}, {"do", Key}, {"var", Key},
                                                                  {"this", Key}, {"while", Key}, {"return", Key},
                                                                  {"function", Key}, {"instanceof", Key},
                                                                  {"let", Id}}},
        {"iff i returns", {{"iff", Id}, {"i", Id}, {"returns", Id}}},
        {"#", {{"#", Err}}},
        {"", {}},
    };
    JSCodeTokeniser t;
    for (const Row &r : rows)
        EXPECT_EQ(tokenise(t, r.text), r.tokens) << "text: " << r.text;
}

TEST(ScriptTokenisers, TheExpressionLanguageHasItsKeywordsAndNamedConstants)
{
    const std::vector<Row> rows = {
        {"1e", {{"1", Err}, {"e", Const}}},
        {"e E pi SQRT1_2 twopi", {{"e", Const}, {"E", Const}, {"pi", Const}, {"SQRT1_2", Const}, {"twopi", Const}}},
        {"in5 out19 in19 in20 out", {{"in5", Key}, {"out19", Key}, {"in19", Key}, {"in20", Id}, {"out", Key}}},
        {"var function continue", {{"var", Id}, {"function", Id}, {"continue", Key}}},
        {"x", {{"x", Id}}},
        {"a-1.5", {{"a", Id}, {"-1.5", Flt}}},
    };
    ExprCodeTokeniser t;
    for (const Row &r : rows)
        EXPECT_EQ(tokenise(t, r.text), r.tokens) << "text: " << r.text;
}

TEST(ScriptTokenisers, RegisteredNamesAreColouredOnceWithinTheLengthsTested)
{
    syntax_addtoken(gensym(".js"), "tkcorefn", 0);
    syntax_addtoken(gensym(".js"), "tkcorefn", 0);
    syntax_addtoken(gensym(".js"), "tkobjfn", 1);
    syntax_addtoken(gensym(".js"), "q", 0);                          // one character: never coloured
    syntax_addtoken(gensym(".js"), "tkaveryveryverylongname", 0);    // 23 characters: never coloured
    syntax_addtoken(gensym(".js"), "tkhighbits", 0x100000000L);      // low 32 bits 0: the core list
    syntax_addtoken(gensym(".expr"), "tkexprfn", 0);
    syntax_addtoken(gensym(".expr"), "tkuserfn", 7);
    syntax_addtoken(gensym(".expr"), "pi", 0);                       // a named constant stays one
    syntax_addtoken(gensym(".kolvoexpr"), "tkkolvo", 0);             // no such list
    syntax_addtoken(gensym(".cpp"), "tkcpp", 0);
    syntax_addtoken(gensym(".lua"), "tkluafn", 0);
    syntax_addtoken(gensym(".lua"), "tkluauser", 1);
    syntax_addtoken(nullptr, "tknull", 0);

    auto count = [](const FunctionNameList &l, const char *name) {
        int n = 0;
        for (const auto &s : l.getNames())
            n += s == name ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(JSTokeniser::coreFunctions(), "tkcorefn"), 1);
    EXPECT_EQ(count(JSTokeniser::plixObjectFunctions(), "tkobjfn"), 1);
    EXPECT_EQ(count(JSTokeniser::coreFunctions(), "tkhighbits"), 1);
    EXPECT_EQ(count(PlixLuaTokeniser::coreFunctions(), "tkluafn"), 1);
    EXPECT_EQ(count(PlixLuaTokeniser::userFunctions(), "tkluauser"), 1);
    for (const FunctionNameList *l : {&JSTokeniser::coreFunctions(), &JSTokeniser::plixObjectFunctions(),
                                      &ExprTokeniser::coreFunctions(), &ExprTokeniser::userFunctions()}) {
        EXPECT_EQ(count(*l, "tkkolvo"), 0);
        EXPECT_EQ(count(*l, "tkcpp"), 0);
        EXPECT_EQ(count(*l, "tknull"), 0);
    }

    JSCodeTokeniser js;
    EXPECT_EQ(tokenise(js, "tkcorefn tkobjfn q tkaveryveryverylongname tkhighbits tkexprfn"),
              (Tokens{{"tkcorefn", Core}, {"tkobjfn", Obj}, {"q", Id}, {"tkaveryveryverylongname", Id},
                      {"tkhighbits", Core}, {"tkexprfn", Id}}));
    ExprCodeTokeniser ex;
    EXPECT_EQ(tokenise(ex, "tkexprfn tkuserfn pi tkcorefn"),
              (Tokens{{"tkexprfn", Core}, {"tkuserfn", Obj}, {"pi", Const}, {"tkcorefn", Id}}));
}

TEST(ScriptTokenisers, ManyRegisteredNamesAreAllFound)
{
    FunctionNameList list;
    for (int i = 0; i < 3000; ++i)
        EXPECT_TRUE(list.add("fn" + juce::String(i)));
    EXPECT_FALSE(list.add("fn17"));
    EXPECT_EQ(list.size(), 3000);
    for (int i = 0; i < 3000; i += 7) {
        const juce::String name = "fn" + juce::String(i);
        std::vector<juce::juce_wchar> chars;
        for (auto p = name.getCharPointer(); !p.isEmpty();)
            chars.push_back(p.getAndAdvance());
        EXPECT_TRUE(list.contains(chars.data(), (int)chars.size())) << name;
    }
    const juce::juce_wchar absent[] = {'f', 'n', '9', '9', '9', '9'};
    EXPECT_FALSE(list.contains(absent, 6));
}

TEST(ScriptTokenisers, ColourSchemesFollowTheThemeInClassOrder)
{
    const juce::Colour keyword(0xff336699), constant(0xffe51919), preprocessor(0xff19cc4c);
    ScopedThemeColour js("jed_js_keyword", keyword);
    ScopedThemeColour ex("jed_expr_namedconstant", constant);
    ScopedThemeColour cpp("jed_cpp_preprocessor", preprocessor);

    JSCodeTokeniser j;
    const auto sj = j.getDefaultColourScheme();
    ASSERT_EQ(sj.types.size(), 12);
    EXPECT_EQ(sj.types[2].name, "Keyword");
    EXPECT_EQ(sj.types[2].colour, keyword);
    EXPECT_EQ(sj.types[11].name, "Plix JS Object Function");

    ExprCodeTokeniser e;
    const auto se = e.getDefaultColourScheme();
    ASSERT_EQ(se.types.size(), 13);
    EXPECT_EQ(se.types[12].name, "Expr Named Constant");
    EXPECT_EQ(se.types[12].colour, constant);

    PlixLuaCodeTokeniser l;
    const auto sl = l.getDefaultColourScheme();
    ASSERT_EQ(sl.types.size(), 10);
    EXPECT_EQ(sl.types[3].name, "Operator");

    PlixCPlusPlusCodeTokeniser c;
    const auto sc = c.getDefaultColourScheme();
    ASSERT_EQ(sc.types.size(), 11);
    EXPECT_EQ(sc.types[10].name, "Preprocessor");
    EXPECT_EQ(sc.types[10].colour, preprocessor);
}

TEST(ScriptTokenisers, ANameTheThemeLacksIsTransparentBlack)
{
    const TokenColourEntry missing[] = {{"Only", "jed_no_such_colour_here"}};
    const auto s = tokeniser_colourscheme(missing, 1);
    ASSERT_EQ(s.types.size(), 1);
    EXPECT_EQ(s.types[0].colour, juce::Colours::transparentBlack);
}

} // namespace
} // namespace tokenisers_tests
