/*
** The text tokeniser. One pass over the text per atom, bounded by the given length; the token buffer never
** receives more than READATOM_TOKEN_MAX characters and a terminating zero. Blanks are the C locale's white
** characters; bytes of 128 and above are copied like letters.
*/
#include "kernel/text/readatom.h"
#include "kernel/kernel_private.h"
#include "kernel/text/readatom_private.h"
#include "kernel/symbols/symbol.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads one atom a call: leading blanks are skipped, a separator becomes an atom by itself, and
// other text is collected into the caller's buffer with backslashes and quotes resolved. The
// collected token then goes to classify, which picks the atom type; a token with a closed quote
// under the current rules skips that step and is a symbol. The caller's position carries the state
// between calls. This variable, set through cmdlex_setoldreadatom, decides which rule set readatom
// and readatom_flags use.
long g_oldrules = 0;

using kernel_private::is_blank;
using kernel_private::is_digit;

bool is_hexletter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Steps shared by both rule sets once the token is collected: empty, dollar forms, numbers, symbols.
long classify(char *tok, long n, bool dollar, atom *out)
{
    // Nothing was collected, as when the text ends in a lone backslash: out stays untouched
    // although the caller's position has moved to the end.
    if (n == 0)
        return 0;
    // "$3" becomes A_DOLLAR with value 3 and "$1foo" becomes A_DOLLSYM with the symbol "1foo".
    // "$12" falls through and ends as the plain symbol "$12", since the "$" fails the number test.
    if (dollar && n >= 2 && is_digit((unsigned char)tok[1])) {
        if (n == 2) {
            out->a_type = A_DOLLAR;
            out->a_w.w_long = tok[1] - '0';
            return 1;
        }
        if (!(tok[2] >= '1' && tok[2] <= '9')) {
            out->a_type = A_DOLLSYM;
            out->a_w.w_sym = gensym(tok + 1);
            return 1;
        }
    }
    switch (readatom_private::number_kind_of(tok, size_t(n))) {
    case readatom_private::LONG_NUMBER: {
        bool hex = n > 1 && tok[0] == '0' && tok[1] == 'x';
        // The prefix is skipped by hand, so "0x1F" gives 31. Decimal text beyond the range of long
        // long is clamped by strtoll, not refused.
        t_atom_long v = hex ? (t_atom_long)std::strtoull(tok + 2, nullptr, 16) : std::strtoll(tok, nullptr, 10);
        out->a_type = A_LONG;
        out->a_w.w_long = v;
        return 1;
    }
    case readatom_private::FLOAT_NUMBER:
        out->a_type = A_FLOAT;
        out->a_w.w_float = std::strtod(tok, nullptr);
        return 1;
    case readatom_private::NOT_A_NUMBER:
        break;
    }
    out->a_type = A_SYM;
    out->a_w.w_sym = gensym(tok);
    return 1;
}

// Writes to out only when it answers true. Both rule sets call it before collecting, so "a,b"
// takes three calls: a, A_COMMA, b.
bool separator_atom(unsigned char c, long flags, atom *out)
{
    if (c == ';' && !(flags & READATOM_SEMI_ORDINARY)) {
        out->a_type = A_SEMI;
        out->a_w.w_long = 0;
        return true;
    }
    if (c == ',' && !(flags & READATOM_COMMA_ORDINARY)) {
        out->a_type = A_COMMA;
        out->a_w.w_long = 0;
        return true;
    }
    return false;
}

} // namespace

namespace readatom_private {

number_kind number_kind_of(const char *s, size_t n)
{
    size_t i = (n > 0 && s[0] == '-') ? 1 : 0;
    int points = 0;
    bool hex = false;
    size_t digits = 0, hexdigits = 0;
    for (size_t j = i; j < n; j++) {
        unsigned char c = (unsigned char)s[j];
        if (c == '.') {
            // Points are counted here and judged after the loop: "1." and ".5" are floats, "1.2.3"
            // is a symbol.
            points++;
        } else if (c == 'x' && j == 1 && s[0] == '0' && !hex) {
            // The "x" counts only at index 1 after a "0"; anywhere else it makes the text a
            // symbol.
            hex = true;
        } else if (is_digit(c)) {
            digits++;
            if (hex)
                hexdigits++;
        } else if (hex && is_hexletter(c)) {
            digits++;
            hexdigits++;
        } else {
            return NOT_A_NUMBER;
        }
    }
    // The "0" of the prefix already counts as a digit, so hexdigits is needed to turn down a bare
    // "0x". The digits test turns down "-" and ".".
    if ((hex && hexdigits == 0) || points > 1 || digits == 0)
        return NOT_A_NUMBER;
    return points == 1 ? FLOAT_NUMBER : LONG_NUMBER;
}

} // namespace readatom_private

extern "C" {

long readatom_new_flags(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out, long flags)
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(*text);
    t_ptr_int p = *pos;
    while (p < len && is_blank(t[p]))
        p++;
    if (p >= len) {
        *pos = p;
        // Trailing blanks count as consumed, and the buffer is left as an empty string.
        outstr[0] = 0;
        return 0;
    }
    if (separator_atom(t[p], flags, out)) {
        *pos = p + 1;
        return 1;
    }
    // Taken from the raw text, not the token, so an escaped "\$1" collects "$1" but stays a
    // symbol.
    bool dollar = t[p] == '$';
    bool inquote = false, quoted = false;
    long n = 0;
    // A pass adds at most one character, which leaves room for the terminating zero. The rest of a
    // longer token is read by the next call.
    while (p < len && n < READATOM_TOKEN_MAX) {
        unsigned char c = t[p];
        if (c == '\\') {
            p++;
            if (p >= len)
                break;
            // The escaped character loses its meaning as blank, quote or separator, but not as a
            // digit: "\12" still reads as the number 12.
            outstr[n++] = (char)t[p++];
        } else if (c == '"') {
            inquote = !inquote;
            // Set only when a quote closes; an unclosed one, as in "12 with no second quote, still
            // goes to classify and gives a number.
            if (!inquote)
                quoted = true;
            p++;
        } else if (inquote) {
            outstr[n++] = (char)c;
            p++;
        } else if (is_blank(c) || (c == ';' && !(flags & READATOM_SEMI_ORDINARY)) ||
                   (c == ',' && !(flags & READATOM_COMMA_ORDINARY))) {
            // The separator is not consumed, so the next call finds it first.
            break;
        } else {
            outstr[n++] = (char)c;
            p++;
        }
    }
    outstr[n] = 0;
    *pos = p;
    // Comes before classify so that a quoted 12 stays a symbol and an empty pair of quotes gives
    // the empty symbol rather than 0.
    if (quoted) {
        out->a_type = A_SYM;
        out->a_w.w_sym = gensym(outstr);
        return 1;
    }
    return classify(outstr, n, dollar, out);
}

long readatom_old(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out)
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(*text);
    t_ptr_int p = *pos;
    while (p < len && is_blank(t[p]))
        p++;
    if (p >= len) {
        *pos = p;
        outstr[0] = 0;
        return 0;
    }
    if (separator_atom(t[p], 0, out)) {
        *pos = p + 1;
        return 1;
    }
    bool dollar = t[p] == '$';
    bool inquote = false, putback = false, blank_in_quote = false;
    long qstart = 0, n = 0;
    while (p < len && n < READATOM_TOKEN_MAX) {
        unsigned char c = t[p];
        if (c == '\\') {
            p++;
            if (p >= len)
                break;
            outstr[n++] = (char)t[p++];
        } else if (c == ';' || c == ',') {
            // A separator inside an open quote right after a quote character keeps a trailing blank.
            if (inquote && !putback && p > 0 && t[p - 1] == '"' && n < READATOM_TOKEN_MAX)
                outstr[n++] = ' ';
            // Unlike under the current rules, a separator ends the token even inside an open
            // quote.
            break;
        } else if (c == '"') {
            p++;
            if (!inquote) {
                inquote = true;
                blank_in_quote = false;
                qstart = n;
            } else {
                inquote = false;
                // A quoted stretch without blanks keeps its quotes as part of the text, when they fit.
                if (!blank_in_quote && n + 2 <= READATOM_TOKEN_MAX) {
                    // Opens a gap for the quote already dropped: for x"ab" the buffer holds xab
                    // with qstart 1, "ab" moves up one place, and the quotes go to indexes 1 and
                    // 4.
                    std::memmove(outstr + qstart + 1, outstr + qstart, (size_t)(n - qstart));
                    outstr[qstart] = '"';
                    n++;
                    outstr[n++] = '"';
                    putback = true;
                }
            }
        } else if (inquote) {
            if (is_blank(c))
                blank_in_quote = true;
            outstr[n++] = (char)c;
            p++;
        } else if (is_blank(c)) {
            break;
        } else {
            outstr[n++] = (char)c;
            p++;
        }
    }
    outstr[n] = 0;
    *pos = p;
    return classify(outstr, n, dollar, out);
}

long readatom_flags(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out, long flags)
{
    // The old rules take no flags, so flags is ignored here and both separators stay separators.
    if (g_oldrules)
        return readatom_old(outstr, text, pos, len, out);
    return readatom_new_flags(outstr, text, pos, len, out, flags);
}

long readatom(char *outstr, char **text, t_ptr_int *pos, t_ptr_int len, atom *out)
{
    return readatom_flags(outstr, text, pos, len, out, 0);
}

// Any non-zero way is stored as 1. The answer lets a caller put the earlier state back when done.
long cmdlex_setoldreadatom(long way)
{
    long previous = g_oldrules;
    g_oldrules = way ? 1 : 0;
    return previous;
}

} // extern "C"
