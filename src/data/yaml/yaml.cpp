/*
** YAML text to dictionaries and back, on libyaml's event parser and emitter (both keep their own stacks, and
** so does the builder here: no recursion on input depth). Plain scalars are resolved by the core rules of
** the format; the writer quotes every text that would resolve to something else, so a written dictionary
** reads back the same. Aliases are refused: expanding them could multiply the input without bound.
*/
#include "data/yaml/yaml.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/seams.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "platform/platform_fileio.h"

#include <yaml.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Set once by yaml_initclass, which has to run before yaml_new allocates from it.
plixclass *s_yaml_class;

// Holds no state of its own: the class carries the read and write methods, and both ignore the
// object they are called on.
struct t_yaml {
    object ob;
};

/* ---- Plain scalars ---- */

enum ScalarKind { K_NULL, K_TRUE, K_FALSE, K_INT, K_FLOAT, K_TEXT };

// The word list must end in a null pointer. Matching is exact, so "Null" is found in the null list
// but "nULL" is not and stays text.
bool is_one_of(const std::string &s, const char *const *words)
{
    for (; *words; words++)
        if (s == *words)
            return true;
    return false;
}

// An empty range answers false, so a lone sign such as "-" is not taken for an integer.
bool all_digits(const char *p, const char *end, int base)
{
    if (p == end)
        return false;
    for (; p < end; p++) {
        char c = *p;
        // For base 8 the upper bound is '8', so "17" passes and "18" does not. The cast to
        // unsigned char keeps isxdigit defined for bytes above 127.
        bool ok = base == 16 ? std::isxdigit((unsigned char)c) != 0 : (c >= '0' && c < (char)('0' + base));
        if (!ok)
            return false;
    }
    return true;
}

/* [-+]? ( \.[0-9]+ | [0-9]+ ( \.[0-9]* )? ) ( [eE] [-+]? [0-9]+ )? */
bool is_float_text(const char *p, const char *end)
{
    if (p < end && (*p == '-' || *p == '+'))
        p++;
    const char *d = p;
    while (p < end && *p >= '0' && *p <= '9')
        p++;
    bool intdigits = p > d;
    bool fracdigits = false;
    if (p < end && *p == '.') {
        p++;
        const char *f = p;
        while (p < end && *p >= '0' && *p <= '9')
            p++;
        fracdigits = p > f;
    }
    // At least one digit is needed on either side of the point: "1." and ".5" pass, "." does not.
    if (!intdigits && !fracdigits)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        p++;
        if (p < end && (*p == '-' || *p == '+'))
            p++;
        const char *e = p;
        while (p < end && *p >= '0' && *p <= '9')
            p++;
        // An exponent letter must be followed by digits, so "1e" and "1e+" stay text.
        if (p == e)
            return false;
    }
    return p == end;
}

/* What a plain scalar means. Integers and floats that a 64-bit integer or a double cannot hold stay text:
   the digits are kept rather than cut. */
ScalarKind resolve_plain(const std::string &s, t_atom_long *l, double *f)
{
    static const char *const nulls[] = {"", "~", "null", "Null", "NULL", nullptr};
    static const char *const trues[] = {"true", "True", "TRUE", nullptr};
    static const char *const falses[] = {"false", "False", "FALSE", nullptr};
    static const char *const infs[] = {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF", nullptr};
    static const char *const ninfs[] = {"-.inf", "-.Inf", "-.INF", nullptr};
    static const char *const nans[] = {".nan", ".NaN", ".NAN", nullptr};
    // The order of tests matters: the empty string is settled here, so the numeric code below may
    // read the first character. *l is written just for K_INT and *f just for K_FLOAT, so for any
    // other kind the caller must not use them.
    if (is_one_of(s, nulls))
        return K_NULL;
    if (is_one_of(s, trues))
        return K_TRUE;
    if (is_one_of(s, falses))
        return K_FALSE;
    if (is_one_of(s, infs)) {
        *f = std::numeric_limits<double>::infinity();
        return K_FLOAT;
    }
    if (is_one_of(s, ninfs)) {
        *f = -std::numeric_limits<double>::infinity();
        return K_FLOAT;
    }
    if (is_one_of(s, nans)) {
        *f = std::numeric_limits<double>::quiet_NaN();
        return K_FLOAT;
    }
    const char *p = s.data();
    const char *end = p + s.size();
    // "0x1F" gives 31 and "0o17" gives 15. No sign is allowed before the prefix, so "-0x10" falls
    // through every test and stays text, as does a bare "0x".
    if (s.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'o')) {
        int base = p[1] == 'x' ? 16 : 8;
        if (!all_digits(p + 2, end, base))
            return K_TEXT;
        uint64_t u = 0;
        auto r = std::from_chars(p + 2, end, u, base);
        // Read as unsigned, then held to the signed range: 0x7FFFFFFFFFFFFFFF is an integer,
        // 0x8000000000000000 stays text instead of turning negative.
        if (r.ec != std::errc() || r.ptr != end || u > (uint64_t)std::numeric_limits<int64_t>::max())
            return K_TEXT;
        *l = (t_atom_long)u;
        return K_INT;
    }
    const char *digits = (p < end && (*p == '-' || *p == '+')) ? p + 1 : p;
    // Leading zeros do not mean octal: "012" is 12.
    if (all_digits(digits, end, 10)) {
        int64_t v = 0;
        // from_chars accepts a minus but not a plus, so a plus is stepped over. The minus has to
        // stay, or the lowest 64-bit value would not fit.
        const char *from = (*p == '+') ? p + 1 : p;
        auto r = std::from_chars(from, end, v, 10);
        // Overflow lands here: "9223372036854775808" is one past the largest value and is kept as
        // text.
        if (r.ec != std::errc() || r.ptr != end)
            return K_TEXT;
        *l = (t_atom_long)v;
        return K_INT;
    }
    // The shape is checked first because from_chars would also take words such as "inf" or "nan",
    // which are plain text without their leading point.
    if (is_float_text(p, end)) {
        double v = 0;
        const char *from = (*p == '+') ? p + 1 : p;
        auto r = std::from_chars(from, end, v, std::chars_format::general);
        // A number outside the range of a double, such as "1e999", is reported as an error and
        // stays text.
        if (r.ec != std::errc() || r.ptr != end)
            return K_TEXT;
        *f = v;
        return K_FLOAT;
    }
    return K_TEXT;
}

/* Text as an atom: a symbol, or a string object when it is longer than a symbol may be. */
bool yaml_text_atom(const std::string &s, atom *a)
{
    // A text of exactly SYMTAB_MAXNAME bytes is still a symbol. Beyond that the atom owns a new
    // string object, which must be delivered or given to free_atom. On failure the atom is left
    // unchanged.
    if (s.size() > SYMTAB_MAXNAME) {
        t_string *str = string_new(s.c_str());
        if (!str)
            return false;
        a->a_type = A_OBJ;
        a->a_w.w_obj = (object *)str;
    } else {
        a->a_type = A_SYM;
        a->a_w.w_sym = gensym(s.c_str());
    }
    return true;
}

// Frees an object the atom owns and clears the type, so a second call on the same atom does
// nothing. Symbols are not released.
void free_atom(atom *a)
{
    if (a->a_type == A_OBJ && a->a_w.w_obj)
        object_free(a->a_w.w_obj);
    a->a_type = A_NOTHING;
}

/* ---- Reading ---- */

struct Frame {
    // A frame owns its dictionary or items but has no destructor. Builder's destructor or close()
    // releases them, which is why close() can move a frame off the stack without freeing its
    // content.
    bool mapping;
    t_dictionary *d = nullptr;   /* a mapping's dictionary */
    std::vector<atom> items;     /* a sequence's values */
    symbol *key = nullptr;       /* the mapping's pending key */
};

// Turns parser events into objects. Every open level has a frame, and a finished value moves into
// its parent only when its end event arrives. Methods return false after setting error, and the
// builder is not used for further events once that happens.
struct Builder {
    std::vector<Frame> stack;
    t_dictionary *root = nullptr;
    bool have_root = false;
    std::string error;
    /* Past the nesting limit nothing is built: the levels beyond it are only counted, so that the refusal
    ** names how deep the text nests. */
    long beyond = 0, deepest = 0;
    // Where the first level past the limit starts; the refusal points there rather than at the end
    // of the text.
    yaml_mark_t toodeep{};

    // Cleans up after a refused document. Open levels are not yet attached to their parents, so
    // each one has to be freed separately. After success the caller has cleared root and nothing
    // is left to free.
    ~Builder()
    {
        for (Frame &f : stack) {
            if (f.d)
                object_free(f.d);
            for (atom &a : f.items)
                free_atom(&a);
        }
        if (root)
            object_free(root);
    }

    // The parser's marks count from zero, hence the + 1. Always returns false, so a caller can
    // report and leave in one statement.
    bool fail(const char *what, const yaml_mark_t &mark)
    {
        char buf[YAML_ERRORSTRING_SIZE];
        std::snprintf(buf, sizeof buf, "%s at line %zu, column %zu", what, mark.line + 1, mark.column + 1);
        error = buf;
        return false;
    }

    /* A finished value goes to the open mapping (as key or value) or sequence, or becomes the document. */
    bool deliver(atom *a, const yaml_mark_t &mark, bool scalar, const std::string *text)
    {
        if (stack.empty()) {
            // Ownership passes to root; clearing the atom's type keeps a later free_atom from
            // releasing the dictionary.
            if (a->a_type == A_OBJ && object_classname(a->a_w.w_obj) == csym_dictionary) {
                root = (t_dictionary *)a->a_w.w_obj;
                a->a_type = A_NOTHING;
                have_root = true;
                return true;
            }
            free_atom(a);
            return fail("the document is not a mapping", mark);
        }
        Frame &top = stack.back();
        // From here on the atom belongs to the container that receives it, and its type is cleared
        // once it has been handed over.
        if (!top.mapping) {
            top.items.push_back(*a);
            a->a_type = A_NOTHING;
            return true;
        }
        // With no pending key, this value is the key. For the text "a: 1" the first call stores
        // the symbol a and the second appends 1 under it. text may be null for a container, so the
        // scalar test has to come first.
        if (!top.key) {
            if (!scalar) {
                free_atom(a);
                return fail("a mapping key is not a scalar", mark);
            }
            free_atom(a);
            top.key = gensym(text->c_str());
            // Repeated keys are refused rather than letting one entry replace another.
            if (dictionary_hasentry(top.d, top.key))
                return fail("duplicate mapping key", mark);
            return true;
        }
        symbol *key = top.key;
        // Cleared before the append, so the next scalar in this mapping is read as a key again.
        top.key = nullptr;
        if (dictionary_appendatom(top.d, key, a)) {
            free_atom(a);
            return fail("out of memory", mark);
        }
        a->a_type = A_NOTHING;
        return true;
    }

    bool scalar(const yaml_event_t &e)
    {
        if (beyond)
            return true;
        std::string s((const char *)e.data.scalar.value, e.data.scalar.length);
        s.resize(std::strlen(s.c_str())); /* an escaped zero byte ends the text, as it ends a symbol */
        atom a;
        a.a_type = A_NOTHING;
        a.a_w.w_long = 0;
        // Keys skip resolution and keep their spelling: in "1: x" the key is the symbol 1, and "~"
        // as a key is not null.
        bool in_key = !stack.empty() && stack.back().mapping && !stack.back().key;
        // Quotes or an explicit tag make a scalar text whatever it looks like: 12 is an integer,
        // "12" in quotes is a symbol.
        bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && !e.data.scalar.tag;
        if (in_key)
            return deliver(&a, e.start_mark, true, &s);
        // Leaves have_root false, which yaml_dictionary_fromtext answers with a new dictionary.
        // Any other scalar as the whole document is refused in deliver().
        if (stack.empty() && plain && s.empty())
            return true; /* an empty document: an empty dictionary */
        // Null becomes an empty atom and booleans become the integers 1 and 0, so a value read as
        // true is written back as 1.
        ScalarKind k = plain ? resolve_plain(s, &a.a_w.w_long, &a.a_w.w_float) : K_TEXT;
        switch (k) {
        case K_NULL: a.a_type = A_NOTHING; a.a_w.w_long = 0; break;
        case K_TRUE: a.a_type = A_LONG; a.a_w.w_long = 1; break;
        case K_FALSE: a.a_type = A_LONG; a.a_w.w_long = 0; break;
        case K_INT: a.a_type = A_LONG; break;
        case K_FLOAT: a.a_type = A_FLOAT; break;
        case K_TEXT:
            if (!yaml_text_atom(s, &a))
                return fail("out of memory", e.start_mark);
            break;
        }
        return deliver(&a, e.start_mark, true, &s);
    }

    bool open(bool mapping, const yaml_event_t &e)
    {
        // Once the limit is reached the stack stops growing. With the stack full at N levels,
        // three more nested ones raise deepest to N + 3. True is returned to keep the parser
        // going, so that the whole excess can be measured.
        if (beyond || stack.size() >= YAML_MAX_DEPTH) {
            if (!beyond)
                toodeep = e.start_mark;
            beyond++;
            deepest = std::max(deepest, (long)stack.size() + beyond);
            return true;
        }
        // Refused on opening, before a dictionary is made for a key that could not be used.
        if (!stack.empty() && stack.back().mapping && !stack.back().key)
            return fail("a mapping key is not a scalar", e.start_mark);
        if (stack.empty() && !mapping)
            return fail("the document is not a mapping", e.start_mark);
        Frame f;
        f.mapping = mapping;
        if (mapping) {
            f.d = dictionary_new();
            if (!f.d)
                return fail("out of memory", e.start_mark);
        }
        stack.push_back(std::move(f));
        return true;
    }

    bool close(const yaml_event_t &e)
    {
        // Ends are matched against the counted levels first. When the outermost of them closes,
        // its full depth is known and the refusal is issued; sibling levels after it are not
        // examined.
        if (beyond) {
            if (--beyond)
                return true;
            char what[96];
            std::snprintf(what, sizeof what, "nested %ld levels deep, deeper than the %d levels allowed", deepest,
                          (int)YAML_MAX_DEPTH);
            return fail(what, toodeep);
        }
        assert(!stack.empty());
        Frame f = std::move(stack.back());
        stack.pop_back();
        atom a;
        if (f.mapping) {
            assert(!f.key); /* the parser never ends a mapping after a lone key */
            a.a_type = A_OBJ;
            a.a_w.w_obj = (object *)f.d;
        } else {
            // The array takes over the item atoms. A shorter array than asked for is treated as a
            // failed allocation.
            t_atomarray *arr = atomarray_new((long)f.items.size(), f.items.data());
            if (!arr || (long)arr->ac != (long)f.items.size()) {
                // The array is freed before the flag that makes it own its children is set, so the
                // items can be released one by one afterwards without freeing them twice.
                if (arr)
                    object_free(arr);
                for (atom &it : f.items)
                    free_atom(&it);
                return fail("out of memory", e.start_mark);
            }
            // Set once the array is known to be complete; from then on freeing the array frees the
            // nested objects too.
            atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
            a.a_type = A_OBJ;
            a.a_w.w_obj = (object *)arr;
        }
        return deliver(&a, e.start_mark, false, nullptr);
    }
};

// Feeds events to the builder until the stream ends or something is refused. A syntax error found
// while excess levels are being counted is reported instead of the depth.
bool run_parser(yaml_parser_t *p, Builder &b)
{
    int documents = 0;
    for (;;) {
        yaml_event_t e;
        if (!yaml_parser_parse(p, &e)) {
            char buf[YAML_ERRORSTRING_SIZE];
            std::snprintf(buf, sizeof buf, "%s at line %zu, column %zu", p->problem ? p->problem : "malformed text",
                          p->problem_mark.line + 1, p->problem_mark.column + 1);
            b.error = buf;
            return false;
        }
        bool ok = true;
        bool done = false;
        switch (e.type) {
        case YAML_DOCUMENT_START_EVENT:
            // The second document start is an error, so a stream holds one document at most.
            if (++documents > 1)
                ok = b.fail("more than one document", e.start_mark);
            break;
        // Inside levels past the limit aliases are passed over, since the text will be refused for
        // its depth anyway.
        case YAML_ALIAS_EVENT: ok = b.beyond || b.fail("aliases are not read", e.start_mark); break;
        case YAML_SCALAR_EVENT: ok = b.scalar(e); break;
        case YAML_MAPPING_START_EVENT: ok = b.open(true, e); break;
        case YAML_SEQUENCE_START_EVENT: ok = b.open(false, e); break;
        case YAML_MAPPING_END_EVENT:
        case YAML_SEQUENCE_END_EVENT: ok = b.close(e); break;
        case YAML_STREAM_END_EVENT: done = true; break;
        default: break;
        }
        // The event is deleted before the result is tested, so a refusal does not leak it. Builder
        // has already copied the text and position it needs.
        yaml_event_delete(&e);
        if (!ok)
            return false;
        if (done)
            return true;
    }
}

/* ---- Writing ---- */

struct Emitter {
    yaml_emitter_t em;
    std::string out;
    bool ok = true;

    // The address of the Emitter is registered as the handler's data, so the object must stay in
    // place while libyaml is writing. Returning 1 reports success.
    static int write_handler(void *data, unsigned char *buffer, size_t size)
    {
        static_cast<Emitter *>(data)->out.append((const char *)buffer, size);
        return 1;
    }

    // The first failure sticks: later events are not sent, and callers may ignore single results
    // and test ok at the end.
    bool emit(yaml_event_t *e)
    {
        if (ok && !yaml_emitter_emit(&em, e))
            ok = false;
        return ok;
    }

    bool scalar(const std::string &text, bool force_quotes)
    {
        if (!ok)
            return false;
        yaml_event_t e;
        // The two 1s allow the scalar without a tag in both plain and quoted style; with no tag
        // given, libyaml needs that permission.
        if (!yaml_scalar_event_initialize(&e, nullptr, nullptr, (yaml_char_t *)text.c_str(), (int)text.size(), 1, 1,
                                          force_quotes ? YAML_DOUBLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE))
            return ok = false;
        return emit(&e);
    }

    bool text(const char *s)
    {
        std::string t = s ? s : "";
        t_atom_long l;
        double f;
        // The reader's own rule decides on quotes: "true", "12" and the empty text would come back
        // as something else and are quoted, while "hello" is left to libyaml's choice. l and f are
        // scratch and their values are not used.
        return scalar(t, resolve_plain(t, &l, &f) != K_TEXT);
    }

    bool begin(bool mapping)
    {
        if (!ok)
            return false;
        yaml_event_t e;
        int made = mapping ? yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE)
                           : yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
        if (!made)
            return ok = false;
        return emit(&e);
    }

    bool end(bool mapping)
    {
        if (!ok)
            return false;
        yaml_event_t e;
        int made = mapping ? yaml_mapping_end_event_initialize(&e) : yaml_sequence_end_event_initialize(&e);
        if (!made)
            return ok = false;
        return emit(&e);
    }

    /* One open mapping or sequence of the walk: its keys (a mapping's) or atoms, and the next one. */
    struct Open {
        // A null d marks an array level; write() tells the two kinds apart by this.
        t_dictionary *d = nullptr;
        symbol **keys = nullptr;
        long n = 0;
        atom *av = nullptr;
        long i = 0;
    };
    std::vector<Open> open;   /* the walk's own stack: nesting never recurses */
    long deepest = 0;         /* when too deep: how deep the value nests */

    // Keys of levels still open after a failed walk are released here; write() frees those of
    // levels it finishes.
    ~Emitter()
    {
        for (Open &o : open)
            if (o.keys)
                dictionary_freekeys(o.d, o.n, o.keys);
    }

    /* A scalar is written; a dictionary or array is opened, to be walked by write(). */
    bool value(atom *a);

    bool enter(object *o, bool mapping)
    {
        // The value is measured only when it is refused, since counting visits everything beneath
        // it. With N levels open and a value 3 levels deep, deepest is N + 3.
        if (open.size() >= YAML_MAX_DEPTH) {
            deepest = (long)open.size() + depth_below(o);
            return ok = false;
        }
        Open f;
        if (mapping) {
            f.d = (t_dictionary *)o;
            dictionary_getkeys_ordered(f.d, &f.n, &f.keys);
        } else {
            atomarray_getatoms((t_atomarray *)o, &f.n, &f.av);
        }
        // Pushed before the start event is sent, so that the destructor finds the keys if begin()
        // fails.
        open.push_back(f);
        return begin(mapping);
    }

    /* The levels a value nests (itself included), counted without recursion, for the refusal. */
    static long depth_below(object *top)
    {
        // Each entry pairs an object with its level, the top one being 1. Strings and other
        // objects count as a level of their own but add no children.
        std::vector<std::pair<object *, long>> work{{top, 1}};
        long deepest = 0;
        while (!work.empty()) {
            auto [o, level] = work.back();
            work.pop_back();
            deepest = std::max(deepest, level);
            symbol *cls = object_classname(o);
            long n = 0;
            atom *av = nullptr;
            if (cls == csym_atomarray) {
                atomarray_getatoms((t_atomarray *)o, &n, &av);
                for (long i = 0; i < n; i++)
                    if (av[i].a_type == A_OBJ && av[i].a_w.w_obj)
                        work.emplace_back(av[i].a_w.w_obj, level + 1);
            } else if (cls == csym_dictionary) {
                symbol **keys = nullptr;
                dictionary_getkeys((t_dictionary *)o, &n, &keys);
                for (long i = 0; i < n; i++) {
                    atom v;
                    if (dictionary_getatom((t_dictionary *)o, keys[i], &v) == 0 && v.a_type == A_OBJ && v.a_w.w_obj)
                        work.emplace_back(v.a_w.w_obj, level + 1);
                }
                if (keys)
                    dictionary_freekeys((t_dictionary *)o, n, keys);
            }
        }
        return deepest;
    }

    /* Writes the dictionary and everything in it, on the walk's own stack. */
    bool write(t_dictionary *d)
    {
        if (!enter((object *)d, true))
            return false;
        while (ok && !open.empty()) {
            Open &f = open.back();
            // The keys are freed and the level popped before its end event is sent, so the
            // destructor cannot release them again.
            if (f.i >= f.n) {
                const bool mapping = f.d != nullptr;
                if (f.keys)
                    dictionary_freekeys(f.d, f.n, f.keys);
                open.pop_back();
                end(mapping);
                continue;
            }
            // The index advances before value() runs, because value() may push a level and move
            // the vector's storage. f must not be touched after that call, and the atom is a local
            // copy for the same reason.
            long i = f.i++;
            if (!f.d) {
                atom v = f.av[i];
                value(&v);
                continue;
            }
            atom v;
            // An entry that cannot be fetched is skipped before its key is written; a key without
            // a value would upset the pairing of the mapping.
            if (dictionary_getatom(f.d, f.keys[i], &v))
                continue;
            text(f.keys[i]->s_name);
            value(&v);
        }
        return ok;
    }
};

/* The shortest text that reads back as the same double, always with a point or an exponent. */
std::string float_text(double v)
{
    if (std::isnan(v))
        return ".nan";
    if (std::isinf(v))
        return v > 0 ? ".inf" : "-.inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Without this 5.0 would be written as "5" and read back as an integer. Forms such as "1e+22"
    // already contain an exponent and are left alone.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

bool Emitter::value(atom *a)
{
    char buf[64];
    switch (a->a_type) {
    case A_NOTHING: return scalar("null", false);
    case A_LONG:
        std::snprintf(buf, sizeof buf, "%" PRId64, (int64_t)a->a_w.w_long);
        return scalar(buf, false);
    case A_FLOAT: return scalar(float_text(a->a_w.w_float), false);
    // Symbols go through text() and numbers directly to scalar(), so the symbol 12 is quoted and
    // the integer 12 is not.
    case A_SYM: return text(a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    case A_SEMI: return text(";");
    case A_COMMA: return text(",");
    case A_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%" PRId64, (int64_t)a->a_w.w_long);
        // Written as text such as "$1", which reads back as a symbol and not as the original atom
        // type.
        return text(buf);
    case A_DOLLSYM: return text((std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str());
    case A_OBJ: {
        object *o = a->a_w.w_obj;
        symbol *cls = o ? object_classname(o) : nullptr;
        if (o && cls == csym_dictionary)
            return enter(o, true);
        if (o && cls == csym_atomarray)
            return enter(o, false);
        if (o && cls == csym_string)
            return text(string_getptr((t_string *)o));
        // Any other object is represented by its class name alone, and a null object by quoted
        // empty text.
        return text(cls ? cls->s_name : "");
    }
    default: return scalar("null", false);
    }
}

t_yaml *yaml_new(void)
{
    return (t_yaml *)object_alloc(s_yaml_class);
}

void yaml_free(t_yaml *) {}

} // namespace

extern "C" {

long yaml_initclass(void)
{
    // Repeated or concurrent calls register the class once; later callers wait until the first has
    // finished.
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("yaml", PLIX_METHOD(yaml_new), PLIX_METHOD(yaml_free), (long)sizeof(t_yaml),
                                 nullptr, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_yamlread), "dictionary_yamlread", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_yamlwrite), "dictionary_yamlwrite", A_CANT, 0);
        class_register(csym_nobox, c);
        s_yaml_class = c;
    });
    return 0;
}

// On success the caller owns *d; on failure it is null. errorstring may be null, otherwise it
// needs room for YAML_ERRORSTRING_SIZE bytes. It stays empty when the arguments are bad or the
// parser cannot start.
t_plixerr yaml_dictionary_fromtext(const char *text, long length, t_dictionary **d, char *errorstring)
{
    if (errorstring)
        errorstring[0] = 0;
    if (!d)
        return PLIX_ERR_GENERIC;
    *d = nullptr;
    if (!text || length < 0)
        return PLIX_ERR_GENERIC;
    yaml_parser_t p;
    if (!yaml_parser_initialize(&p))
        return PLIX_ERR_GENERIC;
    yaml_parser_set_input_string(&p, (const unsigned char *)text, (size_t)length);
    Builder b;
    bool ok = run_parser(&p, b);
    yaml_parser_delete(&p);
    if (!ok) {
        if (errorstring)
            std::snprintf(errorstring, YAML_ERRORSTRING_SIZE, "%s", b.error.c_str());
        return PLIX_ERR_GENERIC;
    }
    // Start and end events come in pairs, so a successful run leaves no level open.
    assert(b.stack.empty());
    if (!b.have_root) { /* no document, or an empty one: an empty dictionary */
        *d = dictionary_new();
        return *d ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    *d = b.root;
    // Ownership has moved to the caller; without this the builder's destructor would free the
    // returned dictionary.
    b.root = nullptr;
    return PLIX_ERR_NONE;
}

} // extern "C"

namespace {

/* yaml_dictionary_totext, saying why when it fails for a reason of the dictionary's own. */
t_plixerr totext(t_dictionary *d, t_handle *h, std::string *why)
{
    if (!h)
        return PLIX_ERR_GENERIC;
    *h = nullptr;
    if (!d)
        return PLIX_ERR_GENERIC;
    Emitter w;
    if (!yaml_emitter_initialize(&w.em))
        return PLIX_ERR_GENERIC;
    yaml_emitter_set_output(&w.em, Emitter::write_handler, &w);
    // Characters beyond ASCII are written as they are instead of escaped, and the negative width
    // turns off line folding.
    yaml_emitter_set_unicode(&w.em, 1);
    yaml_emitter_set_width(&w.em, -1);
    yaml_emitter_set_indent(&w.em, 2);
    yaml_event_t e;
    if (yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING))
        w.emit(&e);
    if (yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1))
        w.emit(&e);
    // The result is kept in w.ok, so the closing events below are skipped by emit() after a
    // failure.
    w.write(d);
    if (yaml_document_end_event_initialize(&e, 1))
        w.emit(&e);
    if (yaml_stream_end_event_initialize(&e))
        w.emit(&e);
    yaml_emitter_delete(&w.em);
    // deepest is nonzero only for the depth refusal; other failures leave why untouched.
    if (!w.ok && w.deepest && why) {
        char what[96];
        std::snprintf(what, sizeof what, "nested %ld levels deep, deeper than the %d levels allowed", w.deepest,
                      (int)YAML_MAX_DEPTH);
        *why = what;
    }
    if (!w.ok)
        return PLIX_ERR_GENERIC;
    // The extra byte is for the terminating zero, which lets callers measure the text with strlen.
    t_handle out = sysmem_newhandle((t_ptr_size)w.out.size() + 1);
    if (!out)
        return PLIX_ERR_OUT_OF_MEM;
    std::memcpy(*out, w.out.c_str(), w.out.size() + 1);
    *h = out;
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

t_plixerr yaml_dictionary_totext(t_dictionary *d, t_handle *h)
{
    return totext(d, h, nullptr);
}

t_plixerr dictionary_yamlread(object *, const char *filename, long path, t_dictionary **d)
{
    if (!d)
        return PLIX_ERR_GENERIC;
    *d = nullptr;
    if (!filename)
        return PLIX_ERR_GENERIC;
    t_filehandle fh = nullptr;
    short oerr = seam_path_opensysfile(filename, (short)path, &fh, SEAM_PATH_READ_PERM);
    if (oerr)
        return oerr;
    /* the bytes as they are: the parser finds the encoding (UTF-8, or UTF-16 by its mark) itself */
    t_handle h = nullptr;
    t_plixerr rerr = sysfile_readtohandle(fh, &h);
    sysfile_close(fh);
    // Reaching the end of the file is the normal outcome of reading it whole, so that code is not
    // an error.
    if (rerr && rerr != SYSFILE_EOF) {
        sysmem_freehandle(h);
        return rerr;
    }
    char ebuf[YAML_ERRORSTRING_SIZE];
    const char *text = (h && *h) ? *h : "";
    // Empty content is passed with length 0 and gives an empty dictionary. ebuf can be printed
    // after any failure because the callee empties it first.
    t_plixerr err = yaml_dictionary_fromtext(text, *text ? (long)sysmem_handlesize(h) : 0, d, ebuf);
    if (err)
        cpost("dictionary_read_yaml error in %s: %s\n", filename, ebuf);
    sysmem_freehandle(h);
    return err;
}

t_plixerr dictionary_yamlwrite(object *, t_dictionary *d, const char *filename, long path)
{
    if (!d || !filename)
        return PLIX_ERR_GENERIC;
    t_handle h = nullptr;
    std::string why;
    // The text is complete before the file is created, so a dictionary that cannot be written does
    // not disturb an existing file.
    t_plixerr err = totext(d, &h, &why);
    if (err) {
        if (why.empty())
            object_error(nullptr, "cannot write %s as YAML", filename);
        else
            object_error(nullptr, "cannot write %s as YAML: %s", filename, why.c_str());
        return err;
    }
    /* the file layer writes a temporary file and puts it in place at close */
    t_filehandle fh = nullptr;
    err = seam_path_createsysfile(filename, (short)path, PLIX_FOURCC('Y', 'A', 'M', 'L'), &fh);
    if (!err) {
        t_ptr_size count = (t_ptr_size)std::strlen(*h);
        err = sysfile_write(fh, &count, *h);
        // Closed even after a failed write. Its result counts because the file is put in place at
        // that point, but an earlier write error takes precedence.
        t_plixerr cl = sysfile_close(fh);
        err = err ? err : cl;
    }
    sysmem_freehandle(h);
    if (err)
        object_error(nullptr, "error %d writing %s: %s", (int)err, filename, platform_fileio_reason(err));
    return err;
}

} // extern "C"
