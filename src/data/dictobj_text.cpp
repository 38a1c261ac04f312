/*
** Dictionary text forms: the shorthand "key : value" text into JSON, atoms into dictionaries and back, key
** paths. The shorthand writer emits only JSON the reader accepts for well-formed input: bare numbers only
** in JSON's own number form, every other value a properly escaped string; what it cannot express fails in
** the reader, and every parse failure reaches the caller as an error.
*/
#include "data/dictobj.h"
#include "data/compression.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t TOKEN_MAX = 2047; /* a token's bytes, as through a 2,048-byte buffer */

struct Token {
    std::string text;
    bool quoted;
    bool is(char c) const { return !quoted && text.size() == 1 && text[0] == c; }
};

std::vector<Token> tokenize(const char *s)
{
    std::vector<Token> out;
    const char *p = s;
    while (*p) {
        if (*p == ' ') {
            p++;
            continue;
        }
        if (*p == '"') {
            const char *e = std::strchr(p + 1, '"');
            size_t n = e ? (size_t)(e - p - 1) : std::strlen(p + 1);
            out.push_back({std::string(p + 1, n < TOKEN_MAX ? n : TOKEN_MAX), true});
            p = e ? e + 1 : p + 1 + n;
            continue;
        }
        if (*p == ':' || *p == '{' || *p == '}') {
            out.push_back({std::string(1, *p), false});
            p++;
            continue;
        }
        const char *b = p;
        while (*p && *p != ' ' && *p != ':' && *p != '{' && *p != '}')
            p++;
        size_t n = (size_t)(p - b);
        out.push_back({std::string(b, n < TOKEN_MAX ? n : TOKEN_MAX), false});
    }
    return out;
}

/* JSON's number form as the reader takes it: -?(0|[1-9][0-9]*)(.[0-9]*)? */
bool is_json_number(const Token &t)
{
    if (t.quoted || t.text.empty())
        return false;
    const char *p = t.text.c_str();
    if (*p == '-')
        p++;
    if (*p == '0')
        p++;
    else if (*p >= '1' && *p <= '9')
        while (*p >= '0' && *p <= '9')
            p++;
    else
        return false;
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9')
            p++;
    }
    return *p == 0;
}

void json_string(std::string &o, const std::string &s)
{
    o += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\b': o += "\\b"; break;
        case '\t': o += "\\t"; break;
        case '\n': o += "\\n"; break;
        case '\r': o += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                o += buf;
            } else {
                o += (char)c;
            }
        }
    }
    o += '"';
}

void value_token(std::string &o, const Token &t)
{
    if (is_json_number(t))
        o += t.text;
    else
        json_string(o, t.text);
}

/* The tokens of a shorthand text with what the conversion needs of their nesting, found in one pass, so that
** each level of a nested dictionary is written from its own tokens without reading the text again. */
struct Shorthand {
    static constexpr size_t NONE = (size_t)-1;
    std::vector<Token> tok;
    std::vector<size_t> close;    /* '{': its matching '}', or NONE */
    std::vector<size_t> next_key; /* a key's colon: the next key's colon of the same dictionary, or NONE */
    std::vector<size_t> first_key; /* '{': the first key's colon directly inside it, or NONE */
    size_t top_key = NONE;        /* the first key's colon of the whole text */

    explicit Shorthand(const char *str) : tok(tokenize(str))
    {
        const size_t n = tok.size();
        close.assign(n, NONE);
        next_key.assign(n, NONE);
        first_key.assign(n, NONE);
        std::vector<size_t> open, last_key; /* unmatched '{' and the last key's colon found in each */
        size_t top_last = NONE;
        long depth = 0; /* may go below 0 at the top: a '}' too many */
        for (size_t i = 0; i < n; i++) {
            if (tok[i].is('{')) {
                depth++;
                open.push_back(i);
                last_key.push_back(NONE);
            } else if (tok[i].is('}')) {
                depth--;
                if (!open.empty()) {
                    close[open.back()] = i;
                    open.pop_back();
                    last_key.pop_back();
                }
            } else if (tok[i].is(':')) {
                /* A key's colon has the key before it: the first token of a text or group is none. */
                if (depth == 0 && i >= 1) {
                    (top_last == NONE ? top_key : next_key[top_last]) = i;
                    top_last = i;
                }
                if (!open.empty() && i > open.back() + 1) {
                    size_t &last = last_key.back();
                    (last == NONE ? first_key[open.back()] : next_key[last]) = i;
                    last = i;
                }
            }
        }
    }
};

/* Whether the value's tokens b..e are one brace group with something in it: a nested dictionary. */
bool nested_dictionary(const Shorthand &sh, size_t b, size_t e)
{
    return e - b >= 2 && sh.tok[b].is('{') && sh.close[b] == e - 1 && e - 1 != b + 1;
}

/* Appends a value that is no nested dictionary: "*" for none, a token, an empty dictionary or an array. */
void write_value(std::string &o, const Shorthand &sh, size_t b, size_t e)
{
    const std::vector<Token> &tok = sh.tok;
    size_t n = e - b;
    if (n == 0) {
        o += "\"*\",\n";
        return;
    }
    if (n == 1) {
        value_token(o, tok[b]);
        o += ",\n";
        return;
    }
    if (tok[b].is('{') && sh.close[b] == e - 1) {   // one empty brace group
        o += "{\n}\n, ";
        return;
    }
    while (e > b && tok[e - 1].is('}'))
        e--;
    n = e - b;
    if (n >= 2)
        o += "[ ";
    for (size_t i = b; i < e; i++) {
        o += '\t';
        value_token(o, tok[i]);
        o += ", ";
    }
    if (n > 0)
        o.resize(o.size() - 2);
    o += n >= 2 ? " ],\n" : " ,\n";
}

/* Appends the dictionary whose keys' colons begin at first_key (linked by next_key) and whose tokens end
** before e; nested ones go straight into the same text, each opened on the walk's own stack (no recursion:
** the nesting is as deep as the text). */
void to_json(std::string &o, const Shorthand &sh, size_t first_key, size_t e)
{
    struct Open {
        size_t key;     /* the next key's colon, or NONE */
        size_t end;     /* the dictionary's tokens end before this */
        size_t start;   /* where its text begins */
    };
    std::vector<Open> open{{first_key, e, o.size()}};
    o += "{\n";
    while (!open.empty()) {
        Open &f = open.back();
        if (f.key == Shorthand::NONE || f.key >= f.end) {
            o.resize(o.size() - f.start >= 2 ? o.size() - 2 : f.start);
            o += "\n}\n";
            open.pop_back();
            if (!open.empty())
                o += ", ";   // a nested dictionary is a value of the one around it
            continue;
        }
        const size_t c = f.key;
        const size_t next = sh.next_key[c];
        const size_t end = next != Shorthand::NONE && next < f.end ? next - 1 : f.end;
        f.key = next;
        o += '\t';
        json_string(o, sh.tok[c - 1].text);
        o += " : ";
        const size_t vb = c + 1, ve = end < c + 1 ? c + 1 : end;
        if (nested_dictionary(sh, vb, ve)) {
            open.push_back({sh.first_key[vb], ve - 1, o.size()});
            o += "{\n";
        } else {
            write_value(o, sh, vb, ve);
        }
    }
}

/* Shorthand text to JSON, each token read once whatever the nesting. Braces nested deeper than the JSON
** reader takes give a text as deep that it refuses at once, its error naming the depth. */
std::string shorthand_to_json(const char *str)
{
    Shorthand sh(str);
    long depth = 0, deepest = 0;
    for (const Token &t : sh.tok) {
        if (t.is('{'))
            deepest = std::max(deepest, ++depth);
        else if (t.is('}') && depth > 0)
            depth--;
    }
    if (deepest >= JSONREADER_MAXDEPTH) /* the top dictionary is one level more */
        return std::string((size_t)deepest + 1, '[');
    std::string o;
    to_json(o, sh, sh.top_key, sh.tok.size());
    return o;
}

char *new_text(const std::string &s)
{
    char *p = sysmem_newptr((t_ptr_size)s.size() + 1);
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

/* Parses JSON text into a new dictionary: 0, the parse error, or -1 when the value is not a dictionary. */
t_plixerr read_json(const char *json, t_dictionary **d, char *errorstring, bool logerror)
{
    object *o = nullptr;
    t_plixerr err = jsonblob_read(json, csym_dictionary, &o, errorstring);
    if (err) {
        if (!errorstring && logerror)
            cpost("dict_dictionaryfromstring(): json parsing failed to produce dictionary \n");
    } else if (o) {
        *d = (t_dictionary *)o;
    } else {
        err = -1;
    }
    return err;
}

const char *key_text(atom *a, std::string &buf)
{
    if (!a)
        return nullptr;
    switch (a->a_type) {
    case A_SYM:
        return a->a_w.w_sym ? a->a_w.w_sym->s_name : nullptr;
    case A_LONG:
        buf = std::to_string((long long)a->a_w.w_long);
        return buf.c_str();
    case A_OBJ:
        if (a->a_w.w_obj && object_classname(a->a_w.w_obj) == csym_string) {
            const char *t = string_getptr((t_string *)a->a_w.w_obj);
            return t ? t : "";
        }
        return nullptr;
    default:
        return nullptr;
    }
}

/* The dictionary as shorthand atoms ("key : value", nested dictionaries in braces), walked on a stack of its
** own: dictionaries may nest deeper than the machine's stack could follow. */
void to_atoms(t_dictionary *top, std::vector<atom> &out)
{
    struct Open {
        t_dictionary *d;
        symbol **keys;
        long n;
        long i;
    };
    std::vector<Open> open;
    auto enter = [&open](t_dictionary *d) {
        Open f{d, nullptr, 0, 0};
        dictionary_getkeys_ordered(d, &f.n, &f.keys);
        open.push_back(f);
    };
    enter(top);
    atom a;
    while (!open.empty()) {
        Open &f = open.back();
        if (f.i >= f.n) {
            dictionary_freekeys(f.d, f.n, f.keys);
            open.pop_back();
            if (!open.empty()) {
                atom_setsym(&a, ksym_char_rbrace);
                out.push_back(a);
            }
            continue;
        }
        symbol *key = f.keys[f.i++];
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(f.d, key, &ac, &av) != 0 || ac < 1)
            continue;
        atom_setsym(&a, key);
        out.push_back(a);
        atom_setsym(&a, ksym_char_colon);
        out.push_back(a);
        if (av[0].a_type == A_OBJ && av[0].a_w.w_obj && object_classname(av[0].a_w.w_obj) == csym_dictionary) {
            atom_setsym(&a, ksym_char_lbrace);
            out.push_back(a);
            enter((t_dictionary *)av[0].a_w.w_obj);
        } else {
            out.insert(out.end(), av, av + ac);
        }
    }
}

} // namespace

extern "C" {

t_plixerr dictobj_key_parse(object *x, t_dictionary *d, atom *akey, long create, t_dictionary **d2, symbol **key,
                            long *index)
{
    std::string numbuf;
    const char *text = key_text(akey, numbuf);
    if (!text || !d || !d2 || !key)
        return PLIX_ERR_GENERIC;
    t_dictionary *cur = d;
    std::string last = text;
    if (std::strstr(text, "::")) {
        std::string path(text, std::min<size_t>(std::strlen(text), 2047));
        size_t start = 0;
        for (;;) {
            size_t sep = path.find("::", start);
            if (sep == std::string::npos) {
                last = path.substr(start);
                break;
            }
            std::string seg = path.substr(start, sep - start);
            object *next = nullptr;
            if (dictionary_getdictionary(cur, gensym(seg.c_str()), &next) != 0) {
                next = nullptr;
                size_t lb = seg.find('[');
                if (!seg.empty() && seg.back() == ']' && lb != std::string::npos) {
                    long n = -1;
                    std::sscanf(seg.c_str() + lb + 1, "%ld", &n);
                    if (n >= 0) {
                        long ac = 0;
                        atom *av = nullptr;
                        dictionary_get_ex(cur, gensym(seg.c_str()), &ac, &av, nullptr);
                        if (ac == 1 && av && av[0].a_type == A_OBJ && av[0].a_w.w_obj &&
                            object_classname(av[0].a_w.w_obj) == csym_dictionary)
                            next = av[0].a_w.w_obj;
                    }
                }
            }
            if (!next) {
                if (create) {
                    t_dictionary *nd = dictionary_new();
                    if (!nd || dictionary_appenddictionary(cur, gensym(seg.c_str()), (object *)nd) != 0) {
                        if (nd)
                            object_free(nd);
                        return PLIX_ERR_GENERIC;
                    }
                    next = (object *)nd;
                } else {
                    if (x != (object *)-1L) /* an owner of -1 silences the message */
                        object_error(x, "no dictionary named %s, cannot access values", seg.c_str());
                    return PLIX_ERR_GENERIC;
                }
            }
            cur = (t_dictionary *)next;
            start = sep + 2;
        }
    }
    if (index && !last.empty() && last.back() == ']') {
        size_t lb = last.find('[');
        if (lb != std::string::npos) {
            int v = 0;
            if (std::sscanf(last.c_str() + lb + 1, "%i", &v) == 1)
                *index = v;
            last.resize(lb);
        }
    }
    *d2 = cur;
    *key = gensym(last.c_str());
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_jsonfromstring(long *jsonsize, char **json, const char *str)
{
    std::string s = shorthand_to_json(str ? str : "");
    if (json)
        *json = new_text(s);
    if (jsonsize)
        *jsonsize = (long)s.size() + 1;
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_dictionaryfromstring(t_dictionary **d, const char *str, long isjson, char *errorstring)
{
    if (!d || !str)
        return PLIX_ERR_INVALID_PTR;
    if (*d) {
        object_free(*d);
        *d = nullptr;
    }
    std::string json = isjson ? std::string(str) : shorthand_to_json(str);
    return read_json(json.c_str(), d, errorstring, true);
}

t_plixerr dictobj_dictionaryfromatoms(t_dictionary **d, long argc, atom *argv)
{
    if (!d)
        return PLIX_ERR_INVALID_PTR;
    if (argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(argc, argv, &size, &text, 0) != 0 || !text) { /* symbols with blanks come quoted */
        sysmem_freeptr(text);
        return PLIX_ERR_GENERIC;
    }
    t_plixerr r = dictobj_dictionaryfromstring(d, text, 0, nullptr);
    sysmem_freeptr(text);
    return r;
}

t_plixerr dictobj_dictionaryfromatoms_extended(t_dictionary **d, symbol *, long argc, atom *argv)
{
    if (!d || argc <= 0 || !argv)
        return PLIX_ERR_GENERIC;
    const char *text = nullptr;
    if (argv[0].a_type == A_SYM && argv[0].a_w.w_sym)
        text = argv[0].a_w.w_sym->s_name;
    else if (argv[0].a_type == A_OBJ && argv[0].a_w.w_obj && object_classname(argv[0].a_w.w_obj) == csym_string)
        text = string_getptr((t_string *)argv[0].a_w.w_obj);
    if (!text)
        return PLIX_ERR_GENERIC;
    std::string expanded;
    if (text[0] >= '0' && text[0] <= '9') {
        std::string err;
        if (plix_compression::expand(text, (long)std::strlen(text), false, expanded, &err) == 0)
            text = expanded.c_str();
        else if (!err.empty() && err.find("refused") != std::string::npos)
            error("dict: %s", err.c_str());
    }
    if (text[0] == '{') {
        if (*d) {
            object_free(*d);
            *d = nullptr;
        }
        char errbuf[JSONREADER_ERRORSTRING_SIZE];
        t_plixerr r = read_json(text, d, errbuf, false);
        if (r && r != -1)
            error("dict: %s", errbuf); /* a parse error is an error, not an empty success */
        return r;
    }
    if (argc == 1)
        return dictobj_dictionaryfromstring(d, text, 0, nullptr);
    std::vector<atom> av(argv, argv + argc);
    atom_setsym(&av[0], gensym(text));
    return dictobj_dictionaryfromatoms(d, argc, av.data());
}

t_plixerr dictobj_dictionarytoatoms(t_dictionary *d, long *argc, atom **argv)
{
    if (!d || !argc || !argv)
        return PLIX_ERR_GENERIC;
    std::vector<atom> out;
    to_atoms(d, out);
    if (out.empty())
        return PLIX_ERR_GENERIC;
    t_ptr_size need = (t_ptr_size)out.size() * sizeof(atom);
    atom *dst = *argv;
    if (*argc && dst) {
        if (sysmem_ptrsize((t_ptr)dst) < need) {
            atom *n = (atom *)sysmem_resizeptr(dst, need);
            if (!n)
                return PLIX_ERR_GENERIC;
            dst = n;
        }
    } else {
        dst = (atom *)sysmem_newptr(need);
        if (!dst)
            return PLIX_ERR_GENERIC;
    }
    std::memcpy(dst, out.data(), need);
    *argv = dst;
    *argc = (long)out.size();
    return PLIX_ERR_NONE;
}

symbol *dictobj_atomtotype(atom *a)
{
    if (!a)
        return csym_emptyname;
    switch (a->a_type) {
    case A_NOTHING: return ksym_null;
    case A_LONG: return csym_int;
    case A_FLOAT: return csym_float;
    case A_SYM: return csym_symbol;
    case A_OBJ:
        if (a->a_w.w_obj && object_classname(a->a_w.w_obj) == csym_atomarray)
            return ksym_array;
        return object_classname(a->a_w.w_obj);
    default: return csym_emptyname;
    }
}

t_plixerr dictobj_convertatoms(long argc, atom *argv_in, void *, atom *argv_out)
{
    if (argc < 0 || (argc > 0 && (!argv_in || !argv_out)))
        return PLIX_ERR_GENERIC;
    for (long i = 0; i < argc; i++) {
        const atom &a = argv_in[i];
        object *o = nullptr;
        if (a.a_type == A_OBJ) {
            o = a.a_w.w_obj;
        } else if (a.a_type == A_SYM && a.a_w.w_sym && !std::strncmp(a.a_w.w_sym->s_name, "obj:dictionary:", 15)) {
            symbol *ns = nullptr, *name = nullptr;
            if (reg_object_singlesym_split(a.a_w.w_sym, &ns, &name) == 0 && ns == csym_dictionary) {
                o = static_cast<object *>(object_findregistered(ns, name));
                if (o && object_classname(o) != csym_dictionary)
                    o = nullptr;
            }
        }
        if (!o) {
            argv_out[i] = a;
            continue;
        }
        symbol *cls = object_classname(o);
        object *stored = o;
        // Stored dictionaries and texts are the store's own: never shared with whoever sent them.
        if (cls == ksym_dictwrap) {
            t_dictionary *held = reinterpret_cast<t_dictobj *>(o)->d_dictionary;
            stored = held ? static_cast<object *>(object_clone(held)) : nullptr;
        }
        else if (cls == csym_dictionary || cls == csym_string)
            stored = static_cast<object *>(object_clone(o));
        if (stored) {
            atom_setobj(argv_out + i, stored);
        } else {
            error("dictionary: could not copy a %s to store it", cls->s_name);
            argv_out[i] = a;
            if (a.a_type == A_OBJ)
                dictobj_atom_safety(argv_out + i);
        }
    }
    return PLIX_ERR_NONE;
}

} // extern "C"
