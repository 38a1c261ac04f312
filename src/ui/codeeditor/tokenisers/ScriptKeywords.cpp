/*
** The script languages' keyword tables (see ScriptKeywords.h). Each table is a null-ended list; the table is
** picked by the identifier's length and its entries compared over their whole length.
*/
#include "ui/codeeditor/tokenisers/ScriptKeywords.h"

#include "ui/codeeditor/tokenisers/ScriptScanner.h"

namespace ScriptKeywords {
namespace {

// Decides whether an identifier is a reserved word by searching a small table from front to back.
// The two keyword tests go through byLength, which picks the table from the identifier's length,
// and then inTable, which compares entry by entry; the named constants share one table for all
// lengths.
const char *const js2[] = {"if", "do", "or", "in", nullptr};
const char *const js3[] = {"for", "int", "new", "try", "xor", "and", "var", "not", nullptr};
const char *const js4[] = {"void", "this", "true", "with", "else", "null", "enum", "case", "goto", nullptr};
const char *const js5[] = {"while", "bitor", "break", "catch", "class", "compl", "const", "false", "throw",
                           "final", "or_eq", nullptr};
const char *const js6[] = {"return", "typeof", "and_eq", "bitand", "delete", "double", "extern", "friend",
                           "inline", "not_eq", "public", "sizeof", "static", "switch", "xor_eq", nullptr};
// Serves lengths 7 to 16 together, so default (7) and instanceof (10) both belong here.
const char *const js7[] = {"continue", "default", "instanceof", "private", "protected", "function", "volatile",
                           nullptr};

const char *const ex2[] = {"if", "do", "or", "in", nullptr};
// Numbered names are filed by length: in9 has three characters and sits here, in10 has four and
// sits in ex4. A word filed under the wrong length would never be found.
const char *const ex3[] = {"for", "xor", "and", "not", "out", "in1", "in2", "in3", "in4", "in5", "in6", "in7",
                           "in8", "in9", nullptr};
const char *const ex4[] = {"else", "out1", "out2", "out3", "out4", "out5", "out6", "out7", "out8", "out9",
                           "in10", "in11", "in12", "in13", "in14", "in15", "in16", "in17", "in18", "in19",
                           nullptr};
const char *const ex5[] = {"out10", "out11", "out12", "out13", "out14", "out15", "out16", "out17", "out18",
                           "out19", "while", "break", nullptr};
const char *const ex6[] = {"return", nullptr};
const char *const ex7[] = {"continue", nullptr};

// Comparison is case-sensitive, so both spellings are listed: pi and PI match, Pi does not.
const char *const constants[] = {"pi",     "twopi",   "halfpi", "invpi",   "degtorad", "radtodeg", "e",
                                 "ln2",    "ln10",    "log10e", "log2e",   "sqrt2",    "sqrt1_2",  "PI",
                                 "TWOPI",  "HALFPI",  "INVPI",  "DEGTORAD", "RADTODEG", "E",       "LN2",
                                 "LN10",   "LOG10E",  "LOG2E",  "SQRT2",   "SQRT1_2",  nullptr};

bool inTable(const char *const *table, const juce::juce_wchar *chars, int n) noexcept
{
    // The closing null entry is what stops this loop, so a table must keep it.
    for (; *table; ++table)
        if (ScriptScanner::spells(chars, n, *table))
            return true;
    return false;
}

const char *const *byLength(const char *const *const tables[6], int n) noexcept
{
    // Refusing lengths above 16 also keeps the comparison within the scanner's 17-character
    // buffer.
    if (n < 2 || n > 16)
        return nullptr;
    // Length 2 gives index 0, length 6 gives index 4, and 7 to 16 all give index 5.
    return tables[n >= 7 ? 5 : n - 2];
}

const char *const *const jsTables[6] = {js2, js3, js4, js5, js6, js7};
const char *const *const exTables[6] = {ex2, ex3, ex4, ex5, ex6, ex7};

} // namespace

bool isJavaScriptKeyword(const juce::juce_wchar *chars, int n) noexcept
{
    const char *const *t = byLength(jsTables, n);
    return t && inTable(t, chars, n);
}

bool isExprKeyword(const juce::juce_wchar *chars, int n) noexcept
{
    const char *const *t = byLength(exTables, n);
    return t && inTable(t, chars, n);
}

bool isExprNamedConstant(const juce::juce_wchar *chars, int n) noexcept
{
    // The lower limit admits e and E, the upper one fits degtorad with its 8 characters; a longer
    // constant would need the limit raised as well.
    return n >= 1 && n <= 8 && inTable(constants, chars, n);
}

} // namespace ScriptKeywords
