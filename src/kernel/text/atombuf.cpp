/*
** Atom buffers and the text form of atoms. Every text written here reads back through the tokeniser's
** current rules as the same atoms: symbols that would read as numbers, hold blanks or are empty are
** quoted; ";", ",", quotes, backslashes and a leading "$digit" are escaped. An atombuf's block always
** has room for one atom, so a_argv is addressable even when the count is 0.
*/
#include "kernel/text/atombuf.h"
#include "kernel/kernel_private.h"
#include "kernel/seams.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/atombuf_private.h"
#include "kernel/invariants.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/binbuf.h"
#include "kernel/memory/saturate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/text/readatom.h"
#include "kernel/text/readatom_private.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The longest text a buffer of ATOMBUF_TEXTSIZE can hold, one byte being kept for the terminator.
const long TEXT_MAX = ATOMBUF_TEXTSIZE - 1;

using kernel_private::is_blank;
using kernel_private::is_digit;
// Zero is left out: argument numbers start at 1, so "$0" is not an argument to dollarprocess,
// although slash_flags, which tests with is_digit, escapes it too.
bool is_argdigit(char c) { return c >= '1' && c <= '9'; }

// The flags can lift the escape from ";" and "," only; quotes and backslashes are escaped under
// every setting.
bool needs_escape(char c, long flags)
{
    return c == '"' || c == '\\' || (c == ';' && !(flags & ATOMBUF_SEMI_ORDINARY)) ||
           (c == ',' && !(flags & ATOMBUF_COMMA_ORDINARY));
}

// Writes src escaped into dst starting at n; answers the new length (at most TEXT_MAX).
long escape_into(char *dst, long n, const char *src, long flags)
{
    for (const char *p = src; *p && n < TEXT_MAX; p++) {
        if (needs_escape(*p, flags)) {
            // A backslash and its character go in together or not at all, so text cut at the limit
            // never ends in half an escape.
            if (n + 2 > TEXT_MAX)
                break;
            dst[n++] = '\\';
        }
        dst[n++] = *p;
    }
    dst[n] = 0;
    return n;
}

// The size is the count field plus the atoms; a count of 0 or less still gets one atom's room,
// which atombuf_check relies on.
size_t atombuf_block_size(long count)
{
    return sizeof(t_atom_long) + sizeof(atom) * size_t(count > 0 ? count : 1);
}

// Copies the text of s into buf (ATOMBUF_TEXTSIZE), escaped when it needs it.
void symbol_text(char *buf, const char *s, long flags)
{
    // slash_flags leaves buf empty when nothing needs escaping, so the plain name is copied here,
    // cut at TEXT_MAX.
    if (!slash_flags(buf, s, flags)) {
        size_t n = strnlen(s, TEXT_MAX);
        std::memcpy(buf, s, n);
        buf[n] = 0;
    }
}

} // namespace

namespace atomtext {

// Turns a symbol atom in place into what its first character stands for: "$3" becomes A_DOLLAR 3,
// "," A_COMMA and ";" A_SEMI. An escaped "\;" starts with the backslash, so it stays a symbol and
// merely loses that backslash. Atoms of other types pass unchanged.
void convert_symbol(atom *a)
{
    if (a->a_type != A_SYM || !a->a_w.w_sym)
        return;
    const char *s = a->a_w.w_sym->s_name;
    if (s[0] == '$')
        dollarprocess(s, a);
    else if (s[0] == ',')
        a->a_type = A_COMMA;
    else if (s[0] == ';')
        a->a_type = A_SEMI;
    else
        unslash(&a->a_w.w_sym);
}

// One symbol's text while it is written; per thread, so writers on different threads never meet.
thread_local char t_piece[ATOMBUF_TEXTSIZE];

// Prints six decimals and then trims them: 2.5 goes from "2.500000" to "2.5", and 3.0 becomes
// "3.", whose point keeps it apart from the integer 3.
void float_text(char *buf, size_t size, double f)
{
    std::snprintf(buf, size, "%f", f);
    eatzeros(buf, plix_trunc_to_long(f));
}

// Adds one atom to out, with place remembering what came before it. A blank goes in front unless
// the atom is first, follows a semicolon or is itself a separator, so the atoms a , b ; c give "a,
// b;\rc".
void append(std::string &out, short type, const word &w, long flags, Place &place)
{
    bool separator = type == A_SEMI || type == A_COMMA;
    if (place == OTHER && !separator)
        out += ' ';
    place = type == A_SEMI ? AFTER_SEMI : OTHER;
    // Large enough for the longest "%f" text of a double: 309 integer digits, a sign, the point
    // and six decimals.
    char small[400];
    switch (type) {
    case A_LONG: {
        // The digits "%lld" gives, without the formatting machinery (a box's text is made for every save).
        const std::to_chars_result r = std::to_chars(small, small + sizeof small, (long long)w.w_long);
        out.append(small, r.ptr);
        break;
    }
    case A_FLOAT:
        float_text(small, sizeof small, w.w_float);
        out += small;
        break;
    case A_SYM: {
        char *buf = t_piece;
        symbol_text(buf, w.w_sym ? w.w_sym->s_name : "", flags);
        // Quoting comes after escaping because requote expects backslash pairs and drops those
        // that quotes make needless. The symbol 12 is written as "12" in quotes, so it does not
        // read back as a number.
        requote(buf);
        out += buf;
        break;
    }
    case A_OBJ: {
        symbol *cn = object_classname(w.w_obj);
        out += '(';
        out += cn->s_name;
        out += ')';
        break;
    }
    case A_SEMI:
        out += ";\r";
        break;
    case A_COMMA:
        out += ',';
        break;
    case A_DOLLAR:
        std::snprintf(small, sizeof small, "$%lld", w.w_long);
        out += small;
        break;
    case A_DOLLSYM: {
        char *buf = t_piece;
        symbol_text(buf, w.w_sym ? w.w_sym->s_name : "", flags);
        // The atom's symbol holds only what follows the dollar, "1abc" for "$1abc", so the dollar
        // is put back here.
        out += '$';
        out += buf;
        break;
    }
    default:
        out += "???";
        break;
    }
}

} // namespace atomtext

extern "C" {

/* ---- Escaping and quoting ------------------------------------------------------------------------- */

long slash_flags(char *dst, const char *src, long flags)
{
    if (!src)
        src = "";
    // "$" and a digit would read back as an argument: escape the dollar, and the rest as usual so a
    // ";" or a quote inside cannot end the word early.
    if (src[0] == '$' && is_digit(src[1])) {
        // The copy starts at position 1, behind the added backslash: "$1;x" becomes "\$1\;x".
        dst[0] = '\\';
        escape_into(dst, 1, src, flags);
        return 1;
    }
    // Looks for a character to escape before writing anything. When there is none the answer is 0
    // and dst is empty, so the caller must use src itself.
    const char *p = src;
    while (*p && !needs_escape(*p, flags))
        p++;
    if (!*p) {
        dst[0] = 0;
        return 0;
    }
    escape_into(dst, 0, src, flags);
    return 1;
}

long slash(char *dst, const char *src)
{
    return slash_flags(dst, src, 0);
}

// Points *s at another symbol and leaves the old symbol's name alone: "a\;b" leads to the symbol
// "a;b". A name without a backslash returns before any buffer is allocated.
void unslash(symbol **s)
{
    if (!s || !*s || !std::strchr((*s)->s_name, '\\'))
        return;
    std::unique_ptr<char[]> buf(new char[ATOMBUF_TEXTSIZE]);
    long n = 0;
    for (const char *p = (*s)->s_name; *p && n < TEXT_MAX; p++) {
        if (*p == '\\') {
            // The character after a backslash is taken as it stands, so a doubled backslash gives
            // one; a lone backslash at the end is dropped.
            p++;
            if (!*p)
                break;
        }
        buf[n++] = *p;
    }
    buf[n] = 0;
    *s = gensym(buf.get());
}

// Rewrites s in place, and the text can grow by its two quotes, so s must be a buffer of
// ATOMBUF_TEXTSIZE bytes and not just as long as its text.
void requote(char *s)
{
    size_t n = std::strlen(s);
    // Empty text would vanish between blanks and number-like text would come back as a number, so
    // both are quoted; the loop below adds text with blanks in it.
    bool quote = n == 0 || readatom_private::number_kind_of(s, n) != readatom_private::NOT_A_NUMBER;
    for (size_t i = 0; i < n && !quote; i++)
        quote = is_blank((unsigned char)s[i]);
    if (!quote)
        return;
    std::unique_ptr<char[]> buf(new char[ATOMBUF_TEXTSIZE]);
    long k = 0;
    buf[k++] = '"';
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c == '\\') {
            char next = s[i + 1];
            if (!next)
                break;
            // Inside quotes only a backslash or a quote keeps its escape; any other pair loses the
            // backslash, so the text a b\;c becomes "a b;c".
            if (next == '\\' || next == '"') {
                // The limit is one below TEXT_MAX to leave space for the closing quote.
                if (k + 2 > TEXT_MAX - 1)
                    break;
                buf[k++] = '\\';
                buf[k++] = next;
            } else {
                if (k + 1 > TEXT_MAX - 1)
                    break;
                buf[k++] = next;
            }
            // Steps over the second half of the pair; otherwise the second of two backslashes
            // would be taken as the start of a new pair.
            i++;
            continue;
        }
        if (k + 1 > TEXT_MAX - 1)
            break;
        buf[k++] = c;
    }
    buf[k++] = '"';
    buf[k] = 0;
    std::memcpy(s, buf.get(), size_t(k) + 1);
}

// The atom must already be a symbol atom, since the last step works on its symbol. "$3" becomes
// A_DOLLAR with 3, and "$1abc" becomes A_DOLLSYM with the symbol "1abc".
void dollarprocess(const char *s, atom *a)
{
    if (s[0] == '$' && is_argdigit(s[1])) {
        if (!s[2]) {
            a->a_type = A_DOLLAR;
            a->a_w.w_long = s[1] - '0';
            return;
        }
        // Two digits from 1 to 9 in a row, as in "$12", are no argument, and the atom stays a
        // symbol.
        if (!is_argdigit(s[2])) {
            a->a_type = A_DOLLSYM;
            a->a_w.w_sym = gensym(s + 1);
        }
    }
    // An A_DOLLAR atom has returned by now, as its word holds a number and no symbol to unslash.
    unslash(&a->a_w.w_sym);
}

/* ---- Float text ----------------------------------------------------------------------------------- */

long correctfloat(char *d)
{
    // d is the decimals after eatzeros has trimmed them; with fewer than five left there is no
    // rounding noise to remove.
    if (std::strlen(d) < 5)
        return 0;
    // Nines from the second decimal on round up into the first: "399999" becomes "4". If the first
    // is a nine too, nothing here can take the carry, and 1 asks the caller to raise the integer
    // part.
    if (d[1] == '9' && d[2] == '9') {
        if (d[0] == '9')
            return 1;
        d[0]++;
        d[1] = 0;
    } else if (d[2] == '9' && (d[3] == '8' || d[3] == '9')) {
        // No carry can arise, because a nine in d[1] was caught by the first branch: "129999"
        // becomes "13".
        d[1]++;
        d[2] = 0;
    } else if (d[2] == '0' && d[3] == '0') {
        // Cuts the tail after the last decimal that counts: "120001" becomes "12", "100001"
        // becomes "1" and "000001" becomes empty.
        if (d[1] != '0')
            d[2] = 0;
        else if (d[0] != '0')
            d[1] = 0;
        else
            d[0] = 0;
    } else if (d[2] == '0' && d[1] == '0') {
        if (d[0] != '0')
            d[1] = 0;
        else
            d[0] = 0;
    }
    return 0;
}

void incrementintegerpart(char *s)
{
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // mistaken for one from this call.
    errno = 0;
    long long v = std::strtoll(s, nullptr, 10);
    if (errno == ERANGE || v == LLONG_MAX || v == LLONG_MIN)
        return; // beyond 64 bits the "%f" text has no noise to carry
    // The step goes away from zero and the nines after the point are dropped: "6.999999" becomes
    // "7." and "-3.999999" becomes "-4.".
    v = (s[0] == '-') ? v - 1 : v + 1;
    // The text only shrinks or grows by one digit; "%f" text of such a value has room for it.
    std::sprintf(s, "%lld.", v);
}

void eatzeros(char *s, t_atom_long intpart)
{
    char *point = std::strchr(s, '.');
    if (!point)
        return;
    size_t n = std::strlen(s);
    // Stops just behind the point, so the point itself always stays.
    while (n > size_t(point - s) + 1 && s[n - 1] == '0')
        s[--n] = 0;
    // Noise is removed only when the integer part is at least 2 in size: 6.999999 becomes "7.",
    // while 1.999999 keeps all its decimals. The order of the test below matters, since
    // correctfloat edits the decimals even when it answers 0.
    bool big = intpart >= 2 || intpart <= -2;
    if (big && correctfloat(point + 1) && point > s)
        incrementintegerpart(s);
}

/* ---- Making and reading --------------------------------------------------------------------------- */

t_atombuf *atombuf_new(long argc, const atom *argv)
{
    // A negative count is treated as 0; atombuf_frombinbuf can pass one when before exceeds the
    // atoms in the binbuf.
    if (argc < 0)
        argc = 0;
    t_atombuf *x = reinterpret_cast<t_atombuf *>(sysmem_newptr(atombuf_block_size(argc)));
    if (!x)
        return nullptr;
    x->a_argc = argc;
    // With a null argv the slots are not set here. The callers that pass null must fill them, or
    // lower a_argc, before the atoms are read.
    if (argv && argc)
        std::memcpy(x->a_argv, argv, sizeof(atom) * size_t(argc));
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x));
    return x;
}

void atombuf_free(t_atombuf *x)
{
    sysmem_freeptr(x);
}

t_atom_long atombuf_count(const t_atombuf *x)
{
    return x ? x->a_argc : 0;
}

t_atombuf *atombuf_frombinbuf(struct _binbuf *b, long *typeidx, long *dataoff, long before)
{
    // The atoms still to come are the total less the before atoms already consumed.
    long n = (long)binbuf_countatoms(b) - before;
    t_atombuf *x = atombuf_new(n, nullptr);
    if (!x)
        return nullptr;
    long i = 0;
    atom a;
    while (i < n && !binbuf_getatom(b, typeidx, dataoff, &a))
        x->a_argv[i++] = a;
    // Reading may stop before n, so the count is lowered to the atoms really stored and unfilled
    // slots stay out of reach. The block keeps its larger size.
    x->a_argc = i;
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x));
    return x;
}

long atombuf_firstatom(const t_atombuf *x, atom *a)
{
    if (!x || x->a_argc <= 0)
        return 1;
    *a = x->a_argv[0];
    return 0;
}

long atombuf_next(const t_atombuf *x, t_atom_long *idx, atom *a)
{
    // idx is the caller's cursor, started at 0. It moves on only when an atom is delivered; at the
    // end the answer is 1 and both idx and a stay as they were.
    if (!x || *idx < 0 || *idx >= x->a_argc)
        return 1;
    *a = x->a_argv[(*idx)++];
    return 0;
}

void atombuf_subst(t_atombuf *x, const atom *a, long idx)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x));
    // An index outside the buffer is ignored; this never lengthens it.
    if (x && idx >= 0 && idx < x->a_argc)
        x->a_argv[idx] = *a;
}

short atombuf_misc(const t_atombuf *x)
{
    if (!x || x->a_argc <= 0)
        return 0;
    // Bit 1 marks a first atom that is the symbol "patcher" or "p", bit 2 a separator in a buffer
    // of more than one atom. So p a ; b answers 3, and a lone semicolon answers 0.
    short bits = 0;
    const atom &first = x->a_argv[0];
    if (first.a_type == A_SYM && first.a_w.w_sym &&
        (!std::strcmp(first.a_w.w_sym->s_name, "patcher") || !std::strcmp(first.a_w.w_sym->s_name, "p")))
        bits |= 1;
    if (x->a_argc > 1) {
        for (t_atom_long i = 0; i < x->a_argc; i++) {
            if (x->a_argv[i].a_type == A_SEMI || x->a_argv[i].a_type == A_COMMA) {
                bits |= 2;
                break;
            }
        }
    }
    return bits;
}

/* ---- Text ----------------------------------------------------------------------------------------- */

void atombuf_text(t_atombuf **x, char **text, long len)
{
    atombuf_text_flags(x, text, len, 0);
}

void atombuf_text_flags(t_atombuf **x, char **text, long len, long flags)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x ? *x : nullptr));
    // The old buffer goes first and *x is null until the new one is made, so running out of memory
    // leaves null and no stale pointer.
    atombuf_free(*x);
    *x = nullptr;
    // Every atom is kept: the working array grows instead of dropping earlier blocks.
    std::vector<atom> atoms;
    try {
        std::unique_ptr<char[]> token(new char[READATOM_BUFSIZE]);
        t_ptr_int pos = 0;
        atom a;
        // pos carries the reading position from one call to the next, and the loop ends when no
        // further atom is read.
        while (text && *text && readatom_flags(token.get(), text, &pos, len, &a, flags))
            atoms.push_back(a);
    } catch (const std::bad_alloc &) {
        return;
    }
    *x = atombuf_new(long(atoms.size()), atoms.data());
}

long atombuf_totext(const t_atombuf *x, t_handle h, long *size)
{
    return atombuf_totext_flags(x, h, size, 0);
}

long atombuf_totext_flags(const t_atombuf *x, t_handle h, long *size, long flags)
{
    // The handle is unlocked so that it can be resized, and the state it had before is put back at
    // the end on success and failure alike.
    long waslocked = sysmem_lockhandle(h, 0);
    long result = 0;
    try {
        std::string out;
        t_atom_long n = atombuf_count(x);
        out.reserve(size_t(n) * 4);
        atomtext::Place place = atomtext::FIRST;
        for (t_atom_long i = 0; i < n; i++)
            atomtext::append(out, x->a_argv[i].a_type, x->a_argv[i].a_w, flags, place);
        // The handle gets exactly the text's length, with no terminator, so readers must go by
        // *size. The copy below fetches *h only after this call, as resizing can move the block.
        if (sysmem_resizehandle(h, out.size()))
            throw std::bad_alloc();
        if (!out.empty())
            std::memcpy(*h, out.data(), out.size());
        *size = long(out.size());
    } catch (const std::bad_alloc &) {
        // Failure leaves a one-byte handle, a size of 0 and the answer 1.
        sysmem_resizehandle(h, 1);
        *size = 0;
        result = 1;
    }
    if (waslocked)
        sysmem_lockhandle(h, 1);
    return result;
}

// Writes the atoms as plain numbers and symbols, at most max of them, and answers how many. A
// symbol named ";" goes out as "\;", which keeps it apart from a separator atom.
long atombuf_save(const t_atombuf *x, atom *out, long max)
{
    long n = (long)atombuf_count(x);
    if (n > max)
        n = max;
    std::unique_ptr<char[]> buf(new char[ATOMBUF_TEXTSIZE]);
    for (long i = 0; i < n; i++) {
        const atom &a = x->a_argv[i];
        switch (a.a_type) {
        case A_LONG:
        case A_FLOAT:
            out[i] = a;
            break;
        case A_SYM:
            out[i] = a;
            // slash answers 0 when the name needs no escaping, and the original symbol already
            // copied to out[i] then stands.
            if (a.a_w.w_sym && slash(buf.get(), a.a_w.w_sym->s_name))
                out[i].a_w.w_sym = gensym(buf.get());
            break;
        case A_SEMI:
            atom_setsym(&out[i], csym_char_semicolon);
            break;
        case A_COMMA:
            atom_setsym(&out[i], csym_char_comma);
            break;
        case A_DOLLAR:
            std::snprintf(buf.get(), ATOMBUF_TEXTSIZE, "$%lld", a.a_w.w_long);
            atom_setsym(&out[i], gensym(buf.get()));
            break;
        case A_DOLLSYM:
            buf[0] = '$';
            symbol_text(buf.get() + 1, a.a_w.w_sym ? a.a_w.w_sym->s_name : "", 0);
            atom_setsym(&out[i], gensym(buf.get()));
            break;
        default:
            break;
        }
    }
    return n;
}

// On success the caller owns *h, and *size is the handle's size after the read, not the file's
// length. On failure both are left untouched and an error has been reported.
short readtohandle(const char *name, short path, t_handle *h, long *size)
{
    t_filehandle fh = nullptr;
    if (seam_path_opensysfile(name, path, &fh, SEAM_PATH_READ_PERM) || !fh) {
        error("%s: can't open", name);
        return 1;
    }
    uint64_t eof = 0;
    sysfile_geteof(fh, &eof);
    t_handle text = sysmem_newhandle(eof);
    // A null handle counts as lack of memory only for a file with content; for an empty file a
    // zero-size handle is tried again below.
    if (!text && eof) {
        seam_ouchstring("Not enough memory to open %s", name);
        sysfile_close(fh);
        return 1;
    }
    if (!text)
        text = sysmem_newhandle(0);
    if (!text || sysfile_readtextfile(fh, text, 0, TEXT_LB_NATIVE)) {
        seam_readerror(name);
        sysmem_freehandle(text);
        sysfile_close(fh);
        return 1;
    }
    sysfile_close(fh);
    *h = text;
    *size = long(sysmem_handlesize(text));
    return 0;
}

/* ---- Editing -------------------------------------------------------------------------------------- */

void atombuf_set(t_atombuf *x, long first, long count)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x));
    if (!x)
        return;
    // 0, 0 stands for the whole buffer, so a caller with an empty range at the start must not make
    // the call at all.
    if (first == 0 && count == 0)
        count = long(x->a_argc);
    // The range is clipped at both ends: indexes past the last atom end the loop and negative ones
    // are skipped.
    for (long i = first; i < first + count && i < x->a_argc; i++)
        if (i >= 0)
            atomtext::convert_symbol(&x->a_argv[i]);
}

void atombuf_replace(t_atombuf **x, void *ignored, long argc, const atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x ? *x : nullptr));
    (void)ignored;
    // The new buffer is complete before the old one is freed, so a failed allocation keeps the old
    // content and argv may point into the old buffer.
    t_atombuf *n = atombuf_new(argc, argv);
    if (!n)
        return;
    atombuf_set(n, 0, 0);
    atombuf_free(*x);
    *x = n;
}

void atombuf_prepend(t_atombuf **x, void *ignored, long argc, const atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x ? *x : nullptr));
    (void)ignored;
    if (argc < 0)
        argc = 0;
    long old = long(atombuf_count(*x));
    t_atombuf *n = atombuf_new(argc + old, nullptr);
    if (!n)
        return;
    // With argc 0 the call below would be atombuf_set(n, 0, 0), meaning the whole buffer, whose
    // old slots are not filled yet.
    if (argc) {
        std::memcpy(n->a_argv, argv, sizeof(atom) * size_t(argc));
        atombuf_set(n, 0, argc);
    }
    // The old atoms are copied after the conversion and are not converted again: a symbol ";" that
    // was once "\;" would turn into a separator.
    if (old)
        std::memcpy(n->a_argv + argc, (*x)->a_argv, sizeof(atom) * size_t(old));
    atombuf_free(*x);
    *x = n;
}

void atombuf_append(t_atombuf **x, void *ignored, long argc, const atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x ? *x : nullptr));
    (void)ignored;
    if (argc < 0)
        argc = 0;
    long old = long(atombuf_count(*x));
    t_atombuf *n = atombuf_new(argc + old, nullptr);
    if (!n)
        return;
    if (old)
        std::memcpy(n->a_argv, (*x)->a_argv, sizeof(atom) * size_t(old));
    if (argc) {
        std::memcpy(n->a_argv + old, argv, sizeof(atom) * size_t(argc));
        // Conversion starts at old, so only the added atoms change; a second pass could turn an
        // existing symbol ";" into a separator.
        atombuf_set(n, old, argc);
    }
    atombuf_free(*x);
    *x = n;
}

/* ---- Evaluation and arguments --------------------------------------------------------------------- */

void *atombuf_eval(t_atombuf *x, long argc, const atom *argv, object *receiver)
{
    long n = long(atombuf_count(x));
    if (argc <= 0 || !argv)
        return aeval(n, x ? x->a_argv : nullptr, 0, nullptr, receiver);
    // Arguments beyond ATOMBUF_MAXARGS are dropped, which keeps the copy within the fixed array.
    if (argc > ATOMBUF_MAXARGS)
        argc = ATOMBUF_MAXARGS;
    atom args[ATOMBUF_MAXARGS + 1];
    // Slot 0 is a filler, so the first argument sits at index 1, the number an A_DOLLAR atom
    // carries for "$1".
    atom_setlong(&args[0], 0);
    std::memcpy(args + 1, argv, sizeof(atom) * size_t(argc));
    return aeval(n, x->a_argv, argc + 1, args, receiver);
}

long atombuf_replaceargs(t_atombuf *x, long argc, const atom *argv, char prefix, long keep)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMBUF, 0, atombuf_check(x));
    long replaced = 0;
    // Goes through every atom even after a hit, and answers 1 if at least one was replaced.
    for (t_atom_long i = 0; i < atombuf_count(x); i++)
        if (atom_replacearg(&x->a_argv[i], argc, argv, prefix, keep, 0))
            replaced = 1;
    return replaced;
}

long atombuf_replacepoundargs(t_atombuf *x, long argc, const atom *argv)
{
    return atombuf_replaceargs(x, argc, argv, '#', 0);
}

long atombuf_gethandle(long ac, const atom *av, t_handle *h, long *n, symbol *s)
{
    // Answers 1 when the list does not begin with the symbol s, -1 when memory runs out and 0 when
    // the caller has received a handle to free.
    if (ac <= 0 || !av || av[0].a_type != A_SYM || av[0].a_w.w_sym != s)
        return 1;
    long count = 0;
    // Takes the unbroken run of integers after the name: 1 2 3.5 4 gives a count of 2, and the
    // rest is dropped with a warning.
    while (count < ac - 1 && av[count + 1].a_type == A_LONG)
        count++;
    if (count < ac - 1)
        warn("extra baggage after %s", s ? s->s_name : "");
    t_handle values = sysmem_newhandle(sizeof(t_atom_long) * size_t(count));
    if (!values)
        return -1;
    for (long i = 0; i < count; i++) {
        t_atom_long v = av[i + 1].a_w.w_long;
        std::memcpy(*values + sizeof v * size_t(i), &v, sizeof v);
    }
    *h = values;
    *n = count;
    return 0;
}

/* The count is not negative and the block holds that many atoms, and room for one when there are none. */
void atombuf_check(t_atombuf *x)
{
    // Null passes because the checks made on return also run when an allocation failed or no
    // buffer was given.
    if (!x)
        return;
    assert(x->a_argc >= 0);
    // The block may be larger than the count needs, as atombuf_frombinbuf can lower a_argc after
    // allocating, so the test is not for equality.
    assert(sysmem_ptrsize(reinterpret_cast<t_ptr>(x)) >= atombuf_block_size(long(x->a_argc)) &&
           "the block holds every atom and room for one");
}

} // extern "C"
