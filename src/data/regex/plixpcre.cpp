/*
** The regular-expression object on PCRE2 (8-bit, UTF-8 mode). A pattern is installed only once it compiled
** (JIT-compiled too where the library can), so a bad "set" leaves the old one working. Matching walks
** the text left to right, retrying after an empty match anchored and not-empty so the walk always moves on,
** and never stops inside a CR LF pair or a UTF-8 character. The substituted text keeps the stretches
** between matches whole; only a matched text, being a symbol, is cut where every symbol name is.
*/
#include "data/regex/plixpcre.h"
#include "data/regex/regex_private.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/readatom.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

plixclass *s_class = nullptr;
std::atomic<bool> s_usejit{true};

/* Room for group 0 and PLIXPCRE_MAXGROUPS groups. */
constexpr uint32_t kPairs = PLIXPCRE_MAXGROUPS + 1;

/* Character tables for the current locale, made once: they are only read by the compiler. */
const uint8_t *character_tables()
{
    static const uint8_t *tables = pcre2_maketables(nullptr);
    return tables;
}

struct compiled {
    pcre2_code *code = nullptr;
    pcre2_match_data *match = nullptr;
};

/* Compiles (and JIT-compiles where it can); posts a failure and answers false, nothing made. */
bool compile(t_plixpcre *x, const char *pattern, compiled *out)
{
    pcre2_compile_context *cc = pcre2_compile_context_create(nullptr);
    if (!cc)
        return false;
    pcre2_set_character_tables(cc, character_tables());
    int err = 0;
    PCRE2_SIZE erroffset = 0;
    PCRE2_UCHAR msg[256];
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                     &err, &erroffset, cc);
    pcre2_compile_context_free(cc);
    if (!code) {
        pcre2_get_error_message(err, msg, sizeof msg);
        object_error(&x->ob, "PCRE compile error %s", reinterpret_cast<const char *>(msg));
        return false;
    }
    uint32_t havejit = 0;
    pcre2_config(PCRE2_CONFIG_JIT, &havejit);
    // The JIT takes most patterns; one it cannot take (it answers as if out of memory, as for "\C" in
    // UTF-8 mode) still matches through the interpreter, so its failure never refuses a pattern.
    if (havejit && s_usejit.load(std::memory_order_relaxed))
        (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data *md = pcre2_match_data_create(kPairs, nullptr);
    if (!md) {
        pcre2_code_free(code);
        return false;
    }
    out->code = code;
    out->match = md;
    return true;
}

void release(t_plixpcre *x)
{
    pcre2_match_data_free(static_cast<pcre2_match_data *>(x->p_match));
    pcre2_code_free(static_cast<pcre2_code *>(x->p_code));
    x->p_match = nullptr;
    x->p_code = nullptr;
}

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

/* A matched text as one atom: the number or symbol the tokenizer reads when its one atom spans the whole
** text, else the symbol of the text itself. */
atom text_atom(const char *s, size_t n)
{
    atom a;
    std::string piece(s, n);
    if (n > 0 && n <= READATOM_TOKEN_MAX && !is_blank(s[0]) && !is_blank(s[n - 1])) {
        thread_local std::vector<char> token(READATOM_BUFSIZE);
        char *text = piece.data();
        t_ptr_int pos = 0;
        atom got;
        if (readatom(token.data(), &text, &pos, static_cast<t_ptr_int>(n), &got) == 1 &&
            pos == static_cast<t_ptr_int>(n) &&
            (got.a_type == A_LONG || got.a_type == A_FLOAT || got.a_type == A_SYM))
            return got;
    }
    symbol *sym = gensym(piece.c_str());
    atom_setsym(&a, sym ? sym : gensym(""));
    return a;
}

struct match_rec {
    size_t start;
    size_t end;
    t_atomarray *groups;  // the group texts, or null when the pattern has none
};

/* The results gathered by one run; frees what it still holds when the run fails. */
struct run {
    std::vector<atom> atoms;
    std::vector<match_rec> matches;
    bool handed_out = false;
    ~run()
    {
        if (handed_out)
            return;
        for (match_rec &m : matches)
            if (m.groups)
                freeobject(&m.groups->ob);
    }
};

bool record(run *r, const char *text, size_t len, const PCRE2_SIZE *ov, int pairs, uint32_t ngroups)
{
    if (ov[0] == ov[1] && ov[0] == len)
        return true;  // the empty match at the very end is never reported
    match_rec m{ov[0], ov[1], nullptr};
    r->atoms.push_back(text_atom(text + ov[0], ov[1] - ov[0]));
    if (ngroups > 0) {
        std::vector<atom> g(ngroups);
        for (uint32_t i = 1; i <= ngroups; i++) {
            const PCRE2_SIZE *p = ov + 2 * i;
            if (static_cast<int>(i) < pairs && p[0] != PCRE2_UNSET && p[0] <= p[1])
                g[i - 1] = text_atom(text + p[0], p[1] - p[0]);
            else
                atom_setsym(&g[i - 1], gensym(""));
        }
        m.groups = atomarray_new(static_cast<long>(ngroups), g.data());
        if (!m.groups)
            return false;
        atom a;
        atom_setobj(&a, m.groups);
        r->atoms.push_back(a);
    }
    r->matches.push_back(m);
    return true;
}

void append_atom_text(std::string &out, const atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case A_SYM:
        if (a.a_w.w_sym)
            out += a.a_w.w_sym->s_name;
        return;
    case A_LONG:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a.a_w.w_long));
        break;
    case A_FLOAT:
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(a.a_w.w_float));
        break;
    default:
        return;
    }
    out += buf;
}

/* The substitution for one match: "%%" a percent sign, "%n" (C integer notation, n > 0) group n, "%0"
** nothing, any other "%" sequence unchanged. A reference beyond the groups is posted; the rest of the
** text after the "%" is then copied as it stands and the answer is false. */
bool prepare(t_plixpcre *x, const char *sub, long ac, const atom *av, std::string &out)
{
    const char *p = sub;
    while (*p) {
        if (*p != '%') {
            const char *q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        if (p[1] == '\0') {
            out += '%';
            break;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(p[1]))) {
            out.append(p, 2);
            p += 2;
            continue;
        }
        char *end = nullptr;
        unsigned long long n = std::strtoull(p + 1, &end, 0);
        if (n > 0) {
            if (n > static_cast<unsigned long long>(ac)) {
                object_error(&x->ob, "only %d backreferences in result\n", static_cast<int>(ac));
                out += p + 1;
                return false;
            }
            append_atom_text(out, av[n - 1]);
        }
        p = end;
    }
    return true;
}

t_string *substitute(t_plixpcre *x, const char *text, size_t len, const run &r)
{
    const char *sub = string_getptr(x->p_subst);
    if (!sub)
        sub = "";
    std::string out;
    out.reserve(len);
    size_t at = 0;
    for (const match_rec &m : r.matches) {
        long ac = 0;
        atom *av = nullptr;
        if (m.groups)
            atomarray_getatoms(m.groups, &ac, &av);
        std::string prepared;
        prepare(x, sub, ac, av, prepared);  // a failed reference still substitutes what was prepared
        if (m.start > at)
            out.append(text + at, m.start - at);
        out += prepared;
        if (m.end > at)
            at = m.end;
    }
    if (at < len)
        out.append(text + at, len - at);
    return string_new(out.c_str());
}

/* One match from offset with options; a JIT stack that runs out retries through the interpreter, whose
** room comes from the heap. */
int match_at(pcre2_code *code, const char *text, size_t len, size_t offset, uint32_t options,
             pcre2_match_data *md)
{
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text), len, offset, options, md, nullptr);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text), len, offset, options | PCRE2_NO_JIT, md,
                         nullptr);
    return rc;
}

} // namespace

extern "C" {

void plixpcre_usejit(long on)
{
    s_usejit.store(on != 0, std::memory_order_relaxed);
}

long plixpcre_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        common_symbols_init();
        plixclass *c = class_new("plixpcre", PLIX_METHOD(plixpcre_new), PLIX_METHOD(plixpcre_free),
                                 static_cast<long>(sizeof(t_plixpcre)), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(plixpcre_execute), "execute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(plixpcre_set), "set", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(plixpcre_set_substitution_string), "set_substitution_string", A_CANT, 0);
        class_register(csym_nobox, c);
        s_class = c;
    });
    return 0;
}

t_plixpcre *plixpcre_new(const char *pattern, const char *substitution)
{
    plixpcre_init();
    auto *x = static_cast<t_plixpcre *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->p_code = nullptr;
    x->p_match = nullptr;
    x->p_subst = nullptr;
    if (pattern) {
        plixpcre_set(x, pattern);
        if (substitution)
            plixpcre_set_substitution_string(x, substitution);
    }
    return x;
}

void plixpcre_free(t_plixpcre *x)
{
    release(x);
    if (x->p_subst)
        freeobject(&x->p_subst->ob);
    x->p_subst = nullptr;
}

long plixpcre_set(t_plixpcre *x, const char *pattern)
{
    if (!x || !pattern)
        return -1;
    compiled c;
    if (!compile(x, pattern, &c))
        return -1;
    release(x);
    x->p_code = c.code;
    x->p_match = c.match;
    return 0;
}

t_string *plixpcre_set_substitution_string(t_plixpcre *x, const char *text)
{
    if (!x)
        return nullptr;
    if (x->p_subst)
        freeobject(&x->p_subst->ob);
    x->p_subst = text ? string_new(text) : nullptr;
    return x->p_subst;
}

long plixpcre_execute(t_plixpcre *x, const char *text, t_atomarray **results, t_string **subst)
{
    if (!x || !x->p_code || !text || !results)
        return -1;
    auto *code = static_cast<pcre2_code *>(x->p_code);
    auto *md = static_cast<pcre2_match_data *>(x->p_match);
    assert(pcre2_get_ovector_count(md) == kPairs);
    const size_t len = std::strlen(text);
    uint32_t ngroups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &ngroups);
    if (ngroups > PLIXPCRE_MAXGROUPS)
        ngroups = PLIXPCRE_MAXGROUPS;

    int rc = match_at(code, text, len, 0, 0, md);
    if (rc < 0)
        return rc;
    if (rc == 0) {
        object_error(&x->ob, "too many substrings, zod: %d\n", PLIXPCRE_MAXGROUPS);
        rc = static_cast<int>(kPairs);
    }
    run r;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
    if (!record(&r, text, len, ov, rc, ngroups))
        return -1;

    uint32_t newline = 0, options = 0;
    pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
    const bool crlf = newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_CRLF ||
                      newline == PCRE2_NEWLINE_ANYCRLF;
    const bool utf8 = (options & PCRE2_UTF) != 0;

    size_t mstart = ov[0], mend = ov[1];
    for (;;) {
        if (mend < mstart)
            break;  // a start reported after its end cannot guide the walk
        uint32_t opts = 0;
        const size_t from = mend;
        if (mstart == mend) {
            if (mend >= len)
                break;
            opts = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        }
        // The first search checked the whole text as UTF-8; checking it again on every search would make
        // the walk quadratic in the text's length. A match ending inside a character ("\C") is still
        // checked, and refused, by the library.
        const bool inside = utf8 && from < len && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80;
        rc = match_at(code, text, len, from, opts | (inside ? 0u : PCRE2_NO_UTF_CHECK), md);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (opts == 0)
                break;
            // Nothing non-empty here: step over one character (a CR LF pair counts as one).
            size_t next = from + 1;
            if (crlf && from + 1 < len && text[from] == '\r' && text[from + 1] == '\n')
                next++;
            else if (utf8)
                while (next < len && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                    next++;
            mstart = from;
            mend = next;
            continue;
        }
        if (rc < 0)
            return rc;
        if (rc == 0) {
            object_error(&x->ob, "too many substrings, zod: %d\n", PLIXPCRE_MAXGROUPS);
            rc = static_cast<int>(kPairs);
        }
        if (ov[0] < from)
            break;  // never walk backwards
        if (!record(&r, text, len, ov, rc, ngroups))
            return -1;
        mstart = ov[0];
        mend = ov[1];
    }

    if (r.atoms.empty())
        return -1;
    t_atomarray *out = atomarray_new(static_cast<long>(r.atoms.size()), r.atoms.data());
    if (!out)
        return -1;
    atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
    r.handed_out = true;
    if (subst && x->p_subst)
        *subst = substitute(x, text, len, r);
    *results = out;
    return 0;
}

} // extern "C"

#undef PCRE2_CODE_UNIT_WIDTH
