/*
** The JSON automaton and the writer's text rules. The reader classifies each byte with ascii_class and moves
** through state_transition_table; negative entries are the container actions. Values leave the stack only
** through the sink, so on failure the engine frees exactly the objects that still sit in its stack entries.
*/
#include "kernel/text/json_engine.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <stdlib.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plix_json {

namespace {

enum { ERR = -1, A2 = -2, A3 = -3, A4 = -4, A5 = -5, A6 = -6, A7 = -7, A8 = -8, A9 = -9 };
enum { NSTATES = 30, NCLASSES = 31 };
enum { SIZING_MIN_TEXT = 250000, SIZING_MAX_DEPTH = 11, TOKEN_START = 8192 };

/* Character classes by byte value; -1 is a control byte that is skipped. */
struct ClassTable {
    signed char c[128];
    constexpr void set(const char *chars, int cls)
    {
        for (; *chars; chars++)
            c[(unsigned char)*chars] = (signed char)cls;
    }
    constexpr ClassTable() : c()
    {
        for (int i = 0; i < 128; i++)
            c[i] = 30;
        for (int i = 1; i < 32; i++)
            c[i] = -1;
        c[0] = 30; /* never looked up: a zero byte ends the text */
        set(" ", 0);
        set("\t\n\r", 1);
        set("{", 2); set("}", 3); set("[", 4); set("]", 5); set(":", 6); set(",", 7); set("\"", 8); set("\\", 9);
        set("/", 10); set("+", 11); set("-", 12); set(".", 13); set("0", 14); set("123456789", 15);
        set("a", 16); set("b", 17); set("c", 18); set("d", 19); set("e", 20); set("f", 21);
        set("l", 22); set("n", 23); set("r", 24); set("s", 25); set("t", 26); set("u", 27);
        set("ABCDF", 28);
        set("E", 29);
    }
};
constexpr ClassTable ascii_class;

enum { C_SP = 0, C_WS = 1, C_LBRACE, C_RBRACE, C_LBRACK, C_RBRACK, C_COLON, C_COMMA, C_QUOTE, C_BSLASH,
       C_SLASH, C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_a, C_b, C_c, C_d, C_e, C_f, C_l, C_n, C_r, C_s,
       C_t, C_u, C_ABCDF, C_E, C_OTHER };

struct TransitionTable {
    signed char t[NSTATES][NCLASSES];
    constexpr void ws(int s, int to) { t[s][C_SP] = t[s][C_WS] = (signed char)to; }
    constexpr void digits(int s, int to) { t[s][C_ZERO] = t[s][C_DIGIT] = (signed char)to; }
    constexpr void hex(int s, int to)
    {
        for (int k = C_ZERO; k <= C_f; k++)
            t[s][k] = (signed char)to;
        t[s][C_ABCDF] = t[s][C_E] = (signed char)to;
    }
    constexpr void value_start(int s)
    {
        t[s][C_LBRACE] = A8; t[s][C_LBRACK] = A6; t[s][C_QUOTE] = 3; t[s][C_MINUS] = 20;
        t[s][C_ZERO] = 21; t[s][C_DIGIT] = 22; t[s][C_f] = 13; t[s][C_n] = 17; t[s][C_t] = 10;
    }
    constexpr void number_end(int s)
    {
        ws(s, 9);
        t[s][C_RBRACE] = A7; t[s][C_RBRACK] = A5; t[s][C_COMMA] = A3;
    }
    constexpr TransitionTable() : t()
    {
        for (auto &row : t)
            for (auto &x : row)
                x = ERR;
        ws(0, 0); t[0][C_LBRACE] = A8; t[0][C_LBRACK] = A6;
        ws(1, 1); t[1][C_RBRACE] = A9; t[1][C_QUOTE] = 3;
        ws(2, 2); value_start(2); t[2][C_RBRACK] = A5;
        for (int k = 0; k < NCLASSES; k++)
            t[3][k] = 3;
        t[3][C_QUOTE] = A4; t[3][C_BSLASH] = 4; t[3][C_WS] = ERR;
        t[4][C_QUOTE] = t[4][C_BSLASH] = t[4][C_SLASH] = t[4][C_b] = t[4][C_f] = 3;
        t[4][C_n] = t[4][C_r] = t[4][C_t] = 3; t[4][C_u] = 5;
        hex(5, 6); hex(6, 7); hex(7, 8); hex(8, 3);
        ws(9, 9); t[9][C_RBRACE] = A7; t[9][C_RBRACK] = A5; t[9][C_COMMA] = A3;
        t[10][C_r] = 11; t[11][C_u] = 12; t[12][C_e] = 9;
        t[13][C_a] = 14; t[14][C_l] = 15; t[15][C_s] = 16; t[16][C_e] = 9;
        t[17][C_u] = 18; t[18][C_l] = 19; t[19][C_l] = 9;
        t[20][C_ZERO] = 21; t[20][C_DIGIT] = 22;
        number_end(21); t[21][C_POINT] = 23;
        number_end(22); t[22][C_POINT] = 23; digits(22, 22); t[22][C_e] = t[22][C_E] = 24;
        number_end(23); digits(23, 23); t[23][C_e] = t[23][C_E] = 24;
        t[24][C_PLUS] = t[24][C_MINUS] = 25; digits(24, 26);
        digits(25, 26);
        number_end(26); digits(26, 26);
        ws(27, 27); t[27][C_COLON] = A2;
        ws(28, 28); value_start(28);
        ws(29, 29); t[29][C_QUOTE] = 3;
    }
};
constexpr TransitionTable state_transition_table;

/* Numbers never depend on the user's locale. */
double c_strtod(const char *s)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return strtod_l(s, nullptr, c);
}

inline bool is_number_state(int s) { return s >= 20 && s <= 26; }

/* 0xA0 is a continuation byte inside a UTF-8 sequence and a no-break space (whitespace) outside one. */
int class_of_a0(const unsigned char *t, long pos)
{
    auto lead2 = [](unsigned char b) { return (b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0; };
    auto lead3 = [](unsigned char b) { return (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0; };
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (pos >= 1 && lead2(t[pos - 1]))
        return C_OTHER;
    if (pos >= 2 && cont(t[pos - 1]) && lead3(t[pos - 2]))
        return C_OTHER;
    if (pos >= 3 && cont(t[pos - 1]) && cont(t[pos - 2]) && (t[pos - 3] & 0xF8) == 0xF0)
        return C_OTHER;
    return C_WS;
}

/* The index of the next "{", "}", ":" or zero byte from i, or n. Sixteen bytes at a time where possible. */
long next_brace_or_colon(const unsigned char *t, long i, long n)
{
#ifdef __SSE2__
    const __m128i lb = _mm_set1_epi8('{'), rb = _mm_set1_epi8('}'), co = _mm_set1_epi8(':'),
                  z = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i v = _mm_loadu_si128((const __m128i *)(t + i));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lb), _mm_cmpeq_epi8(v, rb)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, co), _mm_cmpeq_epi8(v, z)));
        int bits = _mm_movemask_epi8(m);
        if (bits)
            return i + __builtin_ctz((unsigned)bits);
        i += 16;
    }
#endif
    for (; i < n; i++) {
        unsigned char b = t[i];
        if (b == '{' || b == '}' || b == ':' || b == 0)
            return i;
    }
    return n;
}

struct Engine {
    ParseState &ps;
    const Sink &sink;
    std::vector<StackEntry> &stack;

    StackEntry &top() { return stack[ps.depth - 1]; }

    bool push(int mode)
    {
        if ((size_t)ps.depth == stack.size())
            stack.emplace_back();
        StackEntry &e = stack[ps.depth++];
        e.mode = mode;
        e.atoms.clear();
        return true;
    }

    /* Field by field: a whole-atom copy of an atom just built field by field stalls store forwarding. */
    void append(const atom &a)
    {
        atom &d = top().atoms.emplace_back();
        d.a_type = a.a_type;
        d.a_w.w_long = a.a_w.w_long;
    }

    /* Pops the top entry, which must have the expected mode, handing its atoms on. */
    bool pop(int mode)
    {
        if (ps.depth < 1 || top().mode != mode)
            return false;
        StackEntry &e = top();
        switch (mode) {
        case MODE_DICT: {
            atom a = e.atoms[0];
            e.atoms.clear();
            ps.depth--;
            ps.nesting--;
            if (ps.depth < 1)
                return false; /* never: a dictionary sits above the top entry */
            append(a);
            return true;
        }
        case MODE_KEY:
            if (!e.atoms.empty() && e.atoms[0].a_type == A_SYM)
                ps.pendingkey = e.atoms[0].a_w.w_sym;
            e.atoms.clear();
            ps.depth--;
            return true;
        case MODE_MEMBER: {
            atom key = e.atoms[0];
            atom value;
            if (e.atoms.size() > 1)
                value = e.atoms[1];
            else {
                value.a_type = A_NOTHING;
                value.a_w.w_long = 0;
            }
            e.atoms.clear();
            ps.depth--;
            if (ps.depth < 1 || top().mode != MODE_DICT) {
                if (value.a_type == A_OBJ && value.a_w.w_obj)
                    sink.object_free(value.a_w.w_obj);
                return false;
            }
            /* the store owns the value from here on, also when it fails */
            return sink.dictionary_store(top().atoms[0].a_w.w_obj, key.a_w.w_sym, &value) == 0;
        }
        case MODE_ARRAY: {
            void *arr = sink.atomarray_new((long)e.atoms.size(), e.atoms.data());
            if (!arr)
                return false; /* the entry's objects are freed with the stack */
            e.atoms.clear();
            ps.depth--;
            ps.nesting--;
            atom a;
            a.a_type = A_OBJ;
            a.a_w.w_obj = (object *)arr;
            append(a);
            return true;
        }
        case MODE_TOP:
            ps.depth--;
            return true;
        }
        return false;
    }

    long dict_slots()
    {
        if (ps.length < SIZING_MIN_TEXT || ps.sizingoff)
            return 0;
        if (!ps.sizes)
            prescan();
        std::vector<long> &sz = *ps.sizes;
        /* entries come in pairs (position, slots), in the text's order */
        while (ps.sizecursor + 1 < sz.size() && sz[ps.sizecursor] < ps.position)
            ps.sizecursor += 2;
        if (ps.sizecursor + 1 >= sz.size() || sz[ps.sizecursor] != ps.position)
            return 0;
        long slots = sz[ps.sizecursor + 1];
        if (slots < 0) { /* this dictionary's scan met the depth limit: sized, then no more sizing */
            ps.sizingoff = 1;
            slots = -slots;
        }
        return slots;
    }

    /* One pass that gives every "{" from here on what a scan from it would find: the ":" bytes at its first
    ** level and whether it nests SIZING_MAX_DEPTH levels. Braces in strings count, as they do for the scan.
    ** Only a dictionary sized otherwise than every dictionary is by default (one of many keys, or one nesting
    ** that deep) is kept: dict_slots answers 0, the default, for the others, and a text of many small
    ** dictionaries keeps no record of each while its whole tree is being made. */
    void prescan()
    {
        ps.sizes = new std::vector<long>();
        std::vector<long> &sz = *ps.sizes;
        struct Open { long position; long colons; long height; };
        std::vector<Open> open;
        auto close = [&](const Open &o) {
            if (slots_for_keys(o.colons) != 0 || o.height >= SIZING_MAX_DEPTH) {
                sz.push_back(o.position);
                sz.push_back(finish(o.colons, o.height));
            }
            if (!open.empty() && open.back().height < o.height + 1)
                open.back().height = o.height + 1;
        };
        const unsigned char *t = ps.text;
        long i = ps.position;
        for (;;) {
            i = next_brace_or_colon(t, i, ps.length);
            if (i >= ps.length)
                break;
            unsigned char b = t[i];
            if (b == '{') {
                open.push_back({i, 0, 1});
            } else if (b == ':') {
                if (!open.empty())
                    open.back().colons++;
            } else if (b == '}') {
                if (!open.empty()) {
                    const Open o = open.back();
                    open.pop_back();
                    close(o);
                }
            } else {
                break; /* a zero byte ends the text */
            }
            i++;
        }
        while (!open.empty()) { /* text ended inside: the scans ran to the end */
            const Open o = open.back();
            open.pop_back();
            close(o);
        }
        // Kept as the dictionaries closed; dict_slots meets them in the order they open.
        std::vector<std::pair<long, long>> pairs;
        for (size_t k = 0; k + 1 < sz.size(); k += 2)
            pairs.push_back({sz[k], sz[k + 1]});
        std::sort(pairs.begin(), pairs.end());
        sz.clear();
        for (const auto &[position, slots] : pairs) {
            sz.push_back(position);
            sz.push_back(slots);
        }
        ps.sizecursor = 0;
    }

    static long finish(long colons, long height)
    {
        long slots = slots_for_keys(colons);
        if (slots == 0)
            slots = 59;
        return height >= SIZING_MAX_DEPTH ? -slots : slots;
    }

    /* How deep the text nests from the container opening here on (brackets in strings do not count), so
    ** that the refusal names the text's depth, not only the limit. */
    long deepest_from_here() const
    {
        long depth = ps.nesting, deepest = depth;
        bool instring = false, escaped = false;
        for (long i = ps.position; i < ps.length && ps.text[i]; i++) {
            unsigned char b = ps.text[i];
            if (instring) {
                if (escaped)
                    escaped = false;
                else if (b == '\\')
                    escaped = true;
                else if (b == '"')
                    instring = false;
            } else if (b == '"') {
                instring = true;
            } else if (b == '{' || b == '[') {
                if (++depth > deepest)
                    deepest = depth;
            } else if ((b == '}' || b == ']') && --depth <= ps.nesting) {
                break;
            }
        }
        return deepest;
    }

    /* One more object or array open; refused beyond the nesting limit. */
    bool open_container()
    {
        if (ps.nesting >= MAXDEPTH) {
            ps.toodeep = deepest_from_here();
            return false;
        }
        ps.nesting++;
        return true;
    }

    bool push_dictionary()
    {
        if (!open_container())
            return false;
        void *d = sink.dictionary_new(dict_slots());
        if (!d)
            return false;
        push(MODE_DICT);
        atom a;
        a.a_type = A_OBJ;
        a.a_w.w_obj = (object *)d;
        append(a);
        return true;
    }

    void token_reserve(long extra)
    {
        if (ps.tokenlen + extra + 8 >= ps.tokencap) {
            long cap = ps.tokencap;
            while (ps.tokenlen + extra + 8 >= cap)
                cap *= 2;
            char *n = sysmem_resizeptr(ps.token, (t_ptr_size)cap);
            if (!n)
                throw std::bad_alloc();
            ps.token = n;
            ps.tokencap = cap;
        }
    }

    void token_put(unsigned char b)
    {
        if (ps.pendinghigh)
            flush_high();
        if (ps.tokenlen >= ps.tokencap - 8)
            token_reserve(1);
        ps.token[ps.tokenlen++] = (char)b;
    }

    void put_utf8(unsigned cp)
    {
        if (ps.tokenlen >= ps.tokencap - 8)
            token_reserve(4);
        char *p = ps.token + ps.tokenlen;
        if (cp < 0x80) {
            p[0] = (char)cp;
            ps.tokenlen += 1;
        } else if (cp < 0x800) {
            p[0] = (char)(0xC0 | (cp >> 6));
            p[1] = (char)(0x80 | (cp & 0x3F));
            ps.tokenlen += 2;
        } else if (cp < 0x10000) {
            p[0] = (char)(0xE0 | (cp >> 12));
            p[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
            p[2] = (char)(0x80 | (cp & 0x3F));
            ps.tokenlen += 3;
        } else {
            p[0] = (char)(0xF0 | (cp >> 18));
            p[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
            p[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
            p[3] = (char)(0x80 | (cp & 0x3F));
            ps.tokenlen += 4;
        }
    }

    /* A high surrogate without its low half cannot be UTF-8: it becomes the replacement character. */
    void flush_high()
    {
        ps.pendinghigh = 0;
        put_utf8(0xFFFD);
    }

    void put_escape_unit(unsigned u)
    {
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (ps.pendinghigh)
                flush_high();
            ps.pendinghigh = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (ps.pendinghigh) {
                unsigned cp = 0x10000 + ((ps.pendinghigh - 0xD800) << 10) + (u - 0xDC00);
                ps.pendinghigh = 0;
                put_utf8(cp);
            } else {
                put_utf8(0xFFFD);
            }
            return;
        }
        if (ps.pendinghigh)
            flush_high();
        put_utf8(u);
    }

    /* Terminates the token (a pending lone surrogate is resolved first). */
    void token_end()
    {
        if (ps.pendinghigh)
            flush_high();
        ps.token[ps.tokenlen] = 0;
    }

    /* A number without exponent and of at most 15 digits is its digits as an integer over a power of ten:
    ** both exact in a double, so one division rounds exactly as a full conversion does. */
    static bool simple_decimal(const char *b, const char *e, double *out)
    {
        static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
                                       1e14, 1e15};
        const char *p = b;
        bool neg = p < e && *p == '-';
        if (neg)
            p++;
        uint64_t m = 0;
        int digits = 0, fraction = -1;
        for (; p < e; p++) {
            char c = *p;
            if (c >= '0' && c <= '9') {
                m = m * 10 + (uint64_t)(c - '0');
                if (++digits > 15)
                    return false;
                if (fraction >= 0)
                    fraction++;
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                return false; /* an exponent */
            }
        }
        if (!digits)
            return false;
        double v = (double)m;
        if (fraction > 0)
            v /= pow10[fraction];
        *out = neg ? -v : v;
        return true;
    }

    void complete_number(int state)
    {
        token_end();
        atom a;
        const char *b = ps.token, *e = ps.token + ps.tokenlen;
        if (state == 21 || state == 22) {
            long long v = 0;
            auto r = std::from_chars(b, e, v);
            if (r.ec == std::errc()) {
                a.a_type = A_LONG;
                a.a_w.w_long = v;
            } else { /* beyond 64 bits: keep the magnitude as a double rather than a clamped integer */
                double d = 0;
                std::from_chars(b, e, d);
                a.a_type = A_FLOAT;
                a.a_w.w_float = d;
            }
        } else {
            double d = 0;
            if (!simple_decimal(b, e, &d)) {
                auto r = std::from_chars(b, e, d);
                if (r.ec == std::errc::result_out_of_range) /* overflow to inf, underflow to 0, as strtod does */
                    d = c_strtod(b);
            }
            a.a_type = A_FLOAT;
            a.a_w.w_float = d;
        }
        append(a);
    }

    /* The symbol of a key. Documents repeat a few keys many times: a small cache by text saves interning. */
    symbol *key_symbol(const char *s, long len)
    {
        uint32_t h = 2166136261u;
        unsigned char all = 0xFF;
        for (long i = 0; i < len; i++) {
            unsigned char c = (unsigned char)s[i];
            all &= (unsigned char)(c ? 0xFF : 0);
            h = (h ^ c) * 16777619u;
        }
        if (!all) /* a \u0000 inside: interned up to it, never cached */
            return gensym(s);
        if (len > SYMTAB_MAXNAME) /* its symbol's name is cut shorter than len: never cached */
            return gensym(s);
        ParseState::CachedKey &slot = ps.keycache[(h ^ (h >> 16)) & (ParseState::KEYCACHE - 1)];
        if (slot.sym && slot.len == len && std::memcmp(slot.sym->s_name, s, (size_t)len) == 0)
            return slot.sym;
        slot.sym = gensym(s);
        slot.len = len;
        return slot.sym;
    }

    /* Closing quote: a key is always text; a value may be one of the special atoms. */
    bool complete_string()
    {
        token_end();
        int mode = top().mode;
        const char *s = ps.token;
        atom a;
        if (mode == MODE_KEY) {
            a.a_type = A_SYM;
            a.a_w.w_sym = key_symbol(s, ps.tokenlen);
            append(a);
            ps.state = 27;
            return true;
        }
        if (mode != MODE_MEMBER && mode != MODE_ARRAY)
            return false;
        bool special = false;
        if (!ps.escaped && ps.tokenlen >= 1) {
            if (ps.tokenlen == 1 && s[0] == ';') {
                a.a_type = A_SEMI;
                a.a_w.w_long = 0;
                special = true;
            } else if (ps.tokenlen == 1 && s[0] == ',') {
                a.a_type = A_COMMA;
                a.a_w.w_long = 0;
                special = true;
            } else if (s[0] == '$' && ps.tokenlen >= 2 && s[1] >= '1' && s[1] <= '9') {
                if (ps.tokenlen == 2) {
                    a.a_type = A_DOLLAR;
                    a.a_w.w_long = s[1] - '0';
                    special = true;
                } else if (!(s[2] >= '1' && s[2] <= '9')) {
                    a.a_type = A_DOLLSYM;
                    a.a_w.w_sym = gensym(s + 1);
                    special = true;
                }
            }
        }
        if (!special) {
            void *str = sink.string_new(s);
            if (!str)
                return false;
            a.a_type = A_OBJ;
            a.a_w.w_obj = (object *)str;
        }
        append(a);
        ps.state = 9;
        return true;
    }

    bool action(int act)
    {
        switch (act) {
        case A8:
            if (!push_dictionary() || !push(MODE_KEY))
                return false;
            ps.state = 1;
            return true;
        case A9:
            if (!pop(MODE_KEY) || !pop(MODE_DICT))
                return false;
            ps.state = 9;
            return true;
        case A7:
            if (!pop(MODE_MEMBER) || !pop(MODE_DICT))
                return false;
            ps.state = 9;
            return true;
        case A6:
            if (!open_container())
                return false;
            push(MODE_ARRAY);
            ps.state = 2;
            return true;
        case A5:
            if (!pop(MODE_ARRAY))
                return false;
            ps.state = 9;
            return true;
        case A2: {
            if (!pop(MODE_KEY))
                return false;
            push(MODE_MEMBER);
            atom k;
            k.a_type = A_SYM;
            k.a_w.w_sym = ps.pendingkey;
            append(k);
            ps.state = 28;
            return true;
        }
        case A3:
            if (top().mode == MODE_ARRAY) {
                ps.state = 28;
                return true;
            }
            if (top().mode == MODE_MEMBER) {
                if (!pop(MODE_MEMBER) || !push(MODE_KEY))
                    return false;
                ps.state = 29;
                return true;
            }
            return false;
        case A4:
            return complete_string();
        }
        return false;
    }

    /* Token text for a byte that leads into a string or number state. */
    void token_byte(int cur, unsigned char b)
    {
        switch (cur) {
        case 4: {
            unsigned char v = b;
            switch (b) {
            case 'b': v = 8; break;
            case 'f': v = 12; break;
            case 'n': v = 10; break;
            case 'r': v = 13; break;
            case 't': v = 9; break;
            default: break;
            }
            token_put(v);
            break;
        }
        case 8: {
            unsigned u = 0;
            for (long k = ps.position - 3; k <= ps.position; k++) {
                unsigned char h = ps.text[k];
                u = (u << 4) | (unsigned)(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            put_escape_unit(u);
            ps.escaped = 1;
            break;
        }
        case 3:
        case 20: case 21: case 22: case 23: case 24: case 25: case 26:
            token_put(b);
            break;
        default:
            ps.tokenlen = 0;
            ps.escaped = 0;
            ps.pendinghigh = 0;
            if (b != '"')
                token_put(b);
            break;
        }
    }

    /* Copies a run of plain string bytes at once; stops before anything the automaton must see. */
    void string_run()
    {
        const unsigned char *t = ps.text;
        long p = ps.position, n = ps.length;
        long start = p;
#ifdef __SSE2__
        /* sixteen bytes at a time: stop at a control byte, quote, backslash or 0xA0 */
        const __m128i limit = _mm_set1_epi8(0x1F), quote = _mm_set1_epi8('"'), bslash = _mm_set1_epi8('\\'),
                      nbsp = _mm_set1_epi8((char)0xA0);
        while (p + 16 <= n) {
            __m128i v = _mm_loadu_si128((const __m128i *)(t + p));
            __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit),
                                        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, bslash)),
                                                     _mm_cmpeq_epi8(v, nbsp)));
            int bits = _mm_movemask_epi8(stop);
            if (bits) {
                p += __builtin_ctz((unsigned)bits);
                goto scanned;
            }
            p += 16;
        }
#endif
        while (p < n) {
            unsigned char b = t[p];
            if (b < 0x20 || b == '"' || b == '\\' || b == 0xA0)
                break;
            p++;
        }
#ifdef __SSE2__
    scanned:
#endif
        long run = p - start;
        if (run > 0) {
            if (ps.pendinghigh)
                flush_high();
            token_reserve(run);
            std::memcpy(ps.token + ps.tokenlen, t + start, (size_t)run);
            ps.tokenlen += run;
            ps.column += run;
            ps.position = p;
        }
    }

    void blank_run()
    {
        const unsigned char *t = ps.text;
        long p = ps.position, n = ps.length, col = ps.column;
        while (p < n) {
            unsigned char b = t[p];
            if (b == ' ' || b == '\t') {
                col++;
            } else if (b == '\n') {
                col = 1;
                ps.linestart = p;
                if (!(p > 0 && t[p - 1] == '\r'))
                    ps.line++;
            } else {
                break;
            }
            p++;
        }
        ps.position = p;
        ps.column = col;
    }

    void digit_run()
    {
        const unsigned char *t = ps.text;
        long p = ps.position, n = ps.length;
        long start = p;
        while (p < n && t[p] >= '0' && t[p] <= '9')
            p++;
        long run = p - start;
        if (run > 0) {
            token_reserve(run);
            std::memcpy(ps.token + ps.tokenlen, t + start, (size_t)run);
            ps.tokenlen += run;
            ps.column += run;
            ps.position = p;
        }
    }

    long run()
    {
        const unsigned char *t = ps.text;
        while (ps.position < ps.length) {
            /* Runs that leave the state unchanged are taken whole: string bytes, blanks, digits. */
            int st = ps.state;
            if (st == 3) {
                string_run();
            } else if (st == 0 || st == 1 || st == 2 || st == 9 || st >= 27) {
                blank_run();
            } else if (st == 22 || st == 23 || st == 26) {
                digit_run();
            }
            if (ps.position >= ps.length)
                break;
            unsigned char b = t[ps.position];
            ps.column++;
            if (b == 0)
                break;
            int cls;
            if (b < 128) {
                cls = ascii_class.c[b];
                if (cls < 0) {
                    /* Control bytes are skipped, but not inside a \u escape: its unit is read from the four
                    ** bytes before its end, which must all be its hex digits. */
                    if (ps.state >= 5 && ps.state <= 8)
                        return fail();
                    ps.position++;
                    continue;
                }
                if (b == '\n') {
                    ps.linestart = ps.position;
                    ps.column = 1;
                    if (!(ps.position > 0 && t[ps.position - 1] == '\r'))
                        ps.line++;
                } else if (b == '\r') {
                    ps.linestart = ps.position;
                    ps.column = 1;
                    ps.line++;
                }
            } else {
                cls = (b == 0xA0) ? class_of_a0(t, ps.position) : C_OTHER;
            }
            int cur = ps.state;
            int next = state_transition_table.t[cur][cls];
            if (next == ERR)
                return fail();
            if (is_number_state(cur) && !is_number_state(next)) {
                complete_number(cur);
                if (next >= 0)
                    ps.state = next;
            }
            if (next == 9 && (cur == 12 || cur == 16 || cur == 19)) {
                atom a;
                if (cur == 19) {
                    a.a_type = A_NOTHING;
                    a.a_w.w_long = 0;
                } else {
                    a.a_type = A_LONG;
                    a.a_w.w_long = (cur == 12) ? 1 : 0;
                }
                append(a);
            }
            if (next < 0) {
                if (!action(next))
                    return fail();
            } else {
                if (next == 3 || is_number_state(next))
                    token_byte(cur, b);
                ps.state = next;
            }
            ps.position++;
        }
        return finish_text();
    }

    long fail()
    {
        ps.error = -1;
        ps.modeatexit = ps.depth > 0 ? top().mode : -1;
        return -1;
    }

    long finish_text()
    {
        if (ps.state != 9) {
            /* The text stopped inside a value: that is an error, never a success without a value. */
            ps.truncated = 1;
            return fail();
        }
        if (ps.depth != 1 || top().mode != MODE_TOP || top().atoms.empty())
            return fail();
        return 0;
    }
};

void free_stack_objects(ParseState &ps, const Sink &sink)
{
    if (!ps.stack)
        return;
    for (long i = 0; i < ps.depth; i++)
        for (atom &a : (*ps.stack)[i].atoms)
            if (a.a_type == A_OBJ && a.a_w.w_obj) {
                sink.object_free(a.a_w.w_obj);
                a.a_w.w_obj = nullptr;
            }
    ps.depth = 0;
}

const char *state_description(int state, long mode, char *buf, size_t size, symbol *key)
{
    const char *k = key && key->s_name ? key->s_name : "<unknown>";
    switch (state) {
    case 0: return "parsing object, possible missing initial '{' character";
    case 1: return "parsing object";
    case 2: return "parsing array";
    case 3: case 4:
        return mode == MODE_KEY ? "parsing key, possible missing quote" : "parsing string, possible missing quote";
    case 5: case 6: case 7: case 8: return "parsing unicode escape";
    case 9:
        if (mode == MODE_MEMBER) {
            std::snprintf(buf, size, "',' or '}' character expected after value for key '%.256s'", k);
            return buf;
        }
        if (mode == MODE_ARRAY)
            return "',' or ']' character expected in array";
        return "',' or ']' or '}' character expected";
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: return "parsing boolean";
    case 17: case 18: case 19: return "parsing null";
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: return "parsing number";
    case 27:
        return (mode == MODE_KEY || mode == MODE_MEMBER) ? "':' character expected after key"
                                                         : "':' character expected";
    case 28:
        if (mode == MODE_MEMBER) {
            std::snprintf(buf, size, "value expected for key '%.256s'", k);
            return buf;
        }
        if (mode == MODE_ARRAY)
            return "value expected in array, possible extra comma or missing ']'";
        return "value expected, possible extra comma";
    case 29: return "key expected, possible extra comma or missing '}'";
    }
    return "unknown state";
}

} // namespace

long slots_for_keys(long colons)
{
    if (colons < 500)
        return 0;
    if (colons < 10000)
        return 113;
    if (colons < 50000)
        return 557;
    return 1997;
}

void release(ParseState &ps, const Sink &sink)
{
    free_stack_objects(ps, sink);
    delete ps.stack;
    ps.stack = nullptr;
    delete ps.sizes;
    ps.sizes = nullptr;
    sysmem_freeptr(ps.token);
    ps.token = nullptr;
    ps.tokencap = 0;
    ps.tokenlen = 0;
}

long parse(ParseState &ps, const Sink &sink, const char *text, long length, atom *out)
{
    release(ps, sink);
    if (length > 0 && text[length - 1] == 0)
        length--;
    ps.text = (const unsigned char *)text;
    ps.length = length < 0 ? 0 : length;
    ps.error = 0;
    ps.position = 0;
    ps.linestart = 0;
    ps.tokenlen = 0;
    ps.escaped = 0;
    ps.sizingoff = 0;
    ps.truncated = 0;
    ps.toodeep = 0;
    ps.nesting = 0;
    ps.pendinghigh = 0;
    ps.line = 1;
    ps.column = 1;
    ps.modeatexit = -1;
    ps.state = 0;
    ps.depth = 0;
    ps.sizecursor = 0;
    for (ParseState::CachedKey &k : ps.keycache)
        k = ParseState::CachedKey{nullptr, 0};
    ps.token = sysmem_newptr(TOKEN_START);
    if (!ps.token) {
        ps.error = -1;
        return -1;
    }
    ps.tokencap = TOKEN_START;
    ps.stack = new std::vector<StackEntry>();
    ps.stack->reserve(16);
    Engine e{ps, sink, *ps.stack};
    e.push(MODE_TOP);
    long r;
    try {
        r = e.run();
    } catch (const std::bad_alloc &) {
        r = e.fail();
    }
    if (r == 0) {
        *out = e.top().atoms[0];
        e.top().atoms.clear();
        e.pop(MODE_TOP);
        ps.modeatexit = -1;
    }
    release(ps, sink);
    return r;
}

void errorstring(const ParseState &ps, const char *text, char *buf, size_t bufsize)
{
    if (!buf || bufsize == 0)
        return;
    if (!ps.error) {
        std::snprintf(buf, bufsize, "error: none");
        return;
    }
    char desc[400];
    const char *d;
    if (ps.toodeep) {
        std::snprintf(desc, sizeof desc, "nested %ld levels deep, deeper than the %d levels allowed", ps.toodeep,
                      (int)MAXDEPTH);
        d = desc;
    } else {
        d = state_description(ps.state, ps.modeatexit, desc, sizeof desc, ps.pendingkey);
    }
    /* the excerpt: up to 64 bytes before the offending byte and that byte, whitespace runs as one space */
    char excerpt[80];
    long n = 0;
    if (text) {
        long end = ps.position;
        if (end >= ps.length)
            end = ps.length - 1;
        long start = end - 64 < 0 ? 0 : end - 64;
        bool inspace = false;
        for (long i = start; i <= end && i >= 0 && text[i]; i++) {
            char c = text[i];
            bool sp = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (sp) {
                if (!inspace)
                    excerpt[n++] = ' ';
                inspace = true;
            } else {
                excerpt[n++] = c;
                inspace = false;
            }
        }
    }
    excerpt[n] = 0;
    std::snprintf(buf, bufsize, "%s%s: line=%ld, char=%ld, text='...%s'",
                  ps.truncated ? "text truncated, " : "", d, ps.line, ps.column, excerpt);
}

/* ---- Writer text ------------------------------------------------------------------------------------ */

bool out_init(Output &o)
{
    o.failed = false;
    o.h = sysmem_newhandle(1);
    if (!o.h)
        return false;
    o.data = *o.h;
    o.data[0] = 0;
    o.length = 0;
    o.capacity = 1;
    return true;
}

void out_free(Output &o)
{
    sysmem_freehandle(o.h);
    o.h = nullptr;
    o.data = nullptr;
    o.length = o.capacity = 0;
}

bool out_trim(Output &o)
{
    if (o.failed || !o.h || sysmem_resizehandle(o.h, (t_ptr_size)o.length + 1) != 0) {
        o.failed = true;
        return false;
    }
    o.data = *o.h;
    o.capacity = o.length + 1;
    return true;
}

namespace {

std::atomic<long> s_out_refuse_beyond{0};

/* Whether a text of that length (and its zero byte) is past the bound tests set: it then fails the output. */
inline bool out_refused(Output &o, long length)
{
    const long refuse = s_out_refuse_beyond.load(std::memory_order_relaxed);
    if (refuse > 0 && length + 1 > refuse)
        o.failed = true;
    return o.failed;
}

/* Room for n more bytes and the zero byte: the handle grows to twice what is needed, or (exact) to just that. */
bool out_reserve(Output &o, long n, bool exact = false)
{
    if (o.failed)
        return false;
    if (o.capacity >= o.length + n + 1)
        return true;
    const long cap = (exact ? 1 : 2) * (o.length + n + 1);
    if (sysmem_resizehandle(o.h, (t_ptr_size)cap) != 0) {
        o.failed = true;
        return false;
    }
    o.data = *o.h;
    o.capacity = cap;
    return true;
}

} // namespace

void out_refuse_beyond(long bytes)
{
    s_out_refuse_beyond.store(bytes > 0 ? bytes : 0, std::memory_order_relaxed);
}

bool out_append(Output &o, const char *s, long n)
{
    if (!out_reserve(o, n) || out_refused(o, o.length + n))
        return false;
    std::memcpy(o.data + o.length, s, (size_t)n);
    o.length += n;
    o.data[o.length] = 0;
    return true;
}

bool out_indent(Output &o, long depth)
{
    static const char tabs[512] = {
#define T8 '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'
#define T64 T8, T8, T8, T8, T8, T8, T8, T8
        T64, T64, T64, T64, T64, T64, T64, T64
#undef T64
#undef T8
    };
    if (depth <= 0)
        return true;
    return out_append(o, tabs, depth > 511 ? 511 : depth);
}

namespace {

/* How a JSON string writes each byte: 0 as it is, a letter as a backslash pair, 'u' as a \u00XX escape (the
** control bytes JSON has no letter for; written raw they would not be JSON, and the reader skips them). */
struct EscapeTable {
    char e[256];
    constexpr EscapeTable() : e()
    {
        for (int c = 0; c < 0x20; c++)
            e[c] = 'u';
        e[(unsigned char)'\b'] = 'b';
        e[(unsigned char)'\t'] = 't';
        e[(unsigned char)'\n'] = 'n';
        e[(unsigned char)'\r'] = 'r';
        e[(unsigned char)'"'] = '"';
        e[(unsigned char)'\\'] = '\\';
    }
};
constexpr EscapeTable escape_of;

/* Writes the quoted text at p, which has room for ESCAPE_MAX * len + 2 bytes; answers the end. */
inline char *put_string(char *p, const char *s, size_t len)
{
    static const char hex[] = "0123456789abcdef";
    *p++ = '"';
    for (size_t i = 0; i < len; i++) {
        unsigned char c = (unsigned char)s[i];
        char e = escape_of.e[c];
        if (!e) {
            *p++ = (char)c;
        } else if (e == 'u') {
            p[0] = '\\';
            p[1] = 'u';
            p[2] = '0';
            p[3] = '0';
            p[4] = hex[c >> 4];
            p[5] = hex[c & 15];
            p += 6;
        } else {
            *p++ = '\\';
            *p++ = e;
        }
    }
    *p++ = '"';
    return p;
}

} // namespace

char *put_quoted(char *p, const char *s, size_t len)
{
    return put_string(p, s, len);
}

bool out_string(Output &o, const char *s)
{
    if (!s)
        s = "";
    size_t len = std::strlen(s);
    if (!out_reserve(o, (long)(ESCAPE_MAX * len + 2))) /* worst case every byte escaped, plus the quotes */
        return false;
    char *p = put_string(o.data + o.length, s, len);
    if (out_refused(o, p - o.data)) {
        o.data[o.length] = 0;   // the opening quote stands where the zero byte was
        return false;
    }
    *p = 0;
    o.length = p - o.data;
    return true;
}

namespace {

/* The member head up to its key: the comma and line break, the tabs; answers where the key goes, or null when
** memory ran out. keyroom is the most bytes the key and what follows it take. */
inline char *member_head_start(Output &o, bool comma, long depth, long keyroom)
{
    long tabs = depth <= 0 ? 0 : depth > 511 ? 511 : depth;
    if (!out_reserve(o, 2 + tabs + keyroom))
        return nullptr;
    char *p = o.data + o.length;
    if (comma) {
        *p++ = ',';
        *p++ = '\n';
    }
    std::memset(p, '\t', (size_t)tabs);
    return p + tabs;
}

/* The head's end after its key at p: " : ", then the zero byte. */
inline bool member_head_end(Output &o, char *p)
{
    *p++ = ' ';
    *p++ = ':';
    *p++ = ' ';
    if (out_refused(o, p - o.data)) {
        o.data[o.length] = 0;   // a comma may stand where the zero byte was
        return false;
    }
    *p = 0;
    o.length = p - o.data;
    return true;
}

} // namespace

bool out_room(Output &o, long n)
{
    // Just the room asked for: a text whose size is known ahead then ends with no room to give back.
    return n >= 0 && out_reserve(o, n, true);
}

char *out_claim(Output &o, long n)
{
    return n >= 0 && out_reserve(o, n) ? o.data + o.length : nullptr;
}

bool out_commit(Output &o, char *end)
{
    if (out_refused(o, end - o.data)) {
        o.data[o.length] = 0;
        return false;
    }
    *end = 0;
    o.length = end - o.data;
    return true;
}

bool out_member_head_quoted(Output &o, bool comma, long depth, const char *quoted, long n)
{
    char *p = member_head_start(o, comma, depth, n + 3);
    if (!p)
        return false;
    std::memcpy(p, quoted, (size_t)n);
    return member_head_end(o, p + n);
}

bool out_member_head(Output &o, bool comma, long depth, const char *key)
{
    if (!key)
        key = "";
    size_t len = std::strlen(key);
    char *p = member_head_start(o, comma, depth, (long)(ESCAPE_MAX * len + 2 + 3));
    if (!p)
        return false;
    return member_head_end(o, put_string(p, key, len));
}

bool out_long(Output &o, t_atom_long v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, (long long)v);
    return out_append(o, buf, r.ptr - buf);
}

long format_float(char *buf, t_atom_float v)
{
    /* "%0.15f" with the trailing zeros cut back to one digit after the point. A buffer of FLOATBUF bytes
    ** holds the fixed form of every finite double, so large magnitudes need no other form. */
    char *end;
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0 && !(v == 0 && std::signbit(v))) {
        auto r = std::to_chars(buf, buf + FLOATBUF - 3, (long long)plix_trunc_to_long(v));
        end = r.ptr;
        *end++ = '.';
        *end++ = '0';
        *end = 0;
        return end - buf;
    }
    auto r = std::to_chars(buf, buf + FLOATBUF - 1, v, std::chars_format::fixed, 15);
    end = r.ptr;
    *end = 0;
    char *point = std::strchr(buf, '.');
    if (point) {
        while (end > point + 2 && end[-1] == '0')
            *--end = 0;
    }
    return end - buf;
}

bool out_float(Output &o, t_atom_float v, bool *outofrange)
{
    if (!std::isfinite(v)) {
        if (outofrange)
            *outofrange = true;
        return out_append(o, "0.", 2);
    }
    char buf[FLOATBUF];
    long n = format_float(buf, v);
    return out_append(o, buf, n);
}

} // namespace plix_json
