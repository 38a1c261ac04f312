/*
** The JSON writer class and the dictionary conversions over it. A dictionary always starts with its own
** indentation (also right after " : " or "[ "), so after a nested dictionary the separating "," stands
** alone at the start of the next line. Writing appends to one handle grown by doubling: linear in the text.
** Nested values are walked on the writer's own stack of frames, never by recursion: any depth writes. A box's
** or cord's entry is written in one call, its numbers, symbols and texts in place, in the same bytes.
*/
#include "kernel/text/jsonwriter.h"
#include "platform/platform_fileio.h"
#include "kernel/seams.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/json_engine.h"
#include "kernel/text/jsonreader.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/system/sysfile.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

struct _jsonwriter {
    object ob;
    long depth;
    plix_json::Output *out; /* the output handle, its length and capacity */
    long afterfirst;
    long detached;
};

namespace {

plixclass *s_jsonwriter_class;

/* Memory ran out in some append: the text is incomplete, and stays so (the output refuses every later append). */
inline bool jsonwriter_failed(const t_jsonwriter *x)
{
    return x->out->failed;
}

inline t_plixerr jsonwriter_result(const t_jsonwriter *x)
{
    return jsonwriter_failed(x) ? (t_plixerr)PLIX_ERR_OUT_OF_MEM : (t_plixerr)PLIX_ERR_NONE;
}

void jsonwriter_free(t_jsonwriter *x)
{
    if (x->out) {
        if (!x->detached)
            plix_json::out_free(*x->out);
        delete x->out;
        x->out = nullptr;
    }
}

/* A text value that the reader would take for a separator or argument atom (";", ",", "$", "$1", "$2x")
** gets its first character as an escape, so that text read back is text again. */
inline bool special_text(const char *t)
{
    bool special = (t[0] == ';' || t[0] == ',' || t[0] == '$') && !t[1];
    return special || (t[0] == '$' && t[1] >= '1' && t[1] <= '9' && (!t[2] || !(t[2] >= '1' && t[2] <= '9')));
}

void write_text(plix_json::Output &o, const char *t)
{
    if (!t)
        t = "";
    if (!special_text(t)) {
        plix_json::out_string(o, t);
        return;
    }
    char head[16];
    std::snprintf(head, sizeof head, "\"\\u%04x", (unsigned)(unsigned char)t[0]);
    if (!plix_json::out_append(o, head, (long)std::strlen(head)))
        return;
    /* the rest is plain text: written as a JSON string, then its opening quote taken out */
    const long start = o.length;
    if (!plix_json::out_string(o, t + 1))
        return;
    std::memmove(o.data + start, o.data + start + 1, (size_t)(o.length - start)); /* the zero byte comes along */
    o.length--;
}

/* Any value but a dictionary or an array: 0, or -1 for what JSON has no form for (written as near as it can). */
t_plixerr write_scalar(t_jsonwriter *x, atom *a)
{
    plix_json::Output &o = *x->out;
    switch (a->a_type) {
    case A_NOTHING:
        plix_json::out_append(o, "null", 4);
        return PLIX_ERR_NONE;
    case A_LONG:
        plix_json::out_long(o, a->a_w.w_long);
        return PLIX_ERR_NONE;
    case A_FLOAT: {
        bool oor = false;
        plix_json::out_float(o, a->a_w.w_float, &oor);
        if (oor)
            object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        return PLIX_ERR_NONE;
    }
    case A_SYM: {
        symbol *s = a->a_w.w_sym;
        const char *t = s ? s->s_name : "";
        /* written as escapes so that they read back as text, not as the separator and argument atoms */
        if (t[0] && !t[1] && (t[0] == ';' || t[0] == ',' || t[0] == '$')) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\"\\u%04x\"", (unsigned)(unsigned char)t[0]);
            plix_json::out_append(o, buf, (long)std::strlen(buf));
        } else {
            plix_json::out_string(o, t);
        }
        return PLIX_ERR_NONE;
    }
    case A_OBJ: {
        object *ob = a->a_w.w_obj;
        symbol *cls = ob ? object_classname(ob) : nullptr;
        if (cls == csym_string) {
            write_text(o, string_getptr((t_string *)ob));
            return PLIX_ERR_NONE;
        }
        plix_json::out_string(o, cls ? cls->s_name : "");
        return PLIX_ERR_GENERIC;
    }
    case A_SEMI:
        plix_json::out_string(o, ";");
        return PLIX_ERR_GENERIC;
    case A_COMMA:
        plix_json::out_string(o, ",");
        return PLIX_ERR_GENERIC;
    case A_DOLLAR: {
        std::string s = "$" + std::to_string((long long)a->a_w.w_long);
        plix_json::out_string(o, s.c_str());
        return PLIX_ERR_GENERIC;
    }
    case A_DOLLSYM: {
        if (!a->a_w.w_sym) {
            plix_json::out_string(o, "");
        } else {
            std::string s = std::string("$") + a->a_w.w_sym->s_name;
            plix_json::out_string(o, s.c_str());
        }
        return PLIX_ERR_GENERIC;
    }
    default:
        plix_json::out_append(o, "null", 4);
        post("jsonwriter_writeatom: unsupported atom type: %d", (int)a->a_type);
        return PLIX_ERR_GENERIC;
    }
}

/* The quoted text of member keys an entry writes again and again, kept per thread by the key's symbol
** (symbols are never freed, and a symbol's text never changes). A key whose quoted text would not fit a
** slot is quoted each time. */
struct QuotedKeys {
    enum { SLOTS = 256, ROOM = 54 };
    struct Slot {
        symbol *key;
        unsigned char length;
        char text[ROOM];
    };
    Slot slots[SLOTS] = {};

    /* The key's quoted text and its length; null when it is too long to keep. */
    const char *find(symbol *k, long *n)
    {
        Slot &s = slots[((uintptr_t)k * 0x9E3779B97F4A7C15ull) >> 56];
        if (s.key != k) {
            const size_t len = std::strlen(k->s_name);
            char quoted[plix_json::ESCAPE_MAX * ROOM + 2];
            if (len > ROOM)
                return nullptr;
            const size_t got = (size_t)(plix_json::put_quoted(quoted, k->s_name, len) - quoted);
            if (got > ROOM)
                return nullptr;
            std::memcpy(s.text, quoted, got);
            s.length = (unsigned char)got;
            s.key = k;
        }
        *n = s.length;
        return s.text;
    }
};

/* This thread's quoted keys, made at its first entry; null when memory ran out. */
QuotedKeys *quoted_keys()
{
    thread_local std::unique_ptr<QuotedKeys> keys;
    if (!keys)
        keys.reset(new (std::nothrow) QuotedKeys);
    return keys.get();
}

void member_head(plix_json::Output &o, bool comma, long depth, symbol *key)
{
    QuotedKeys *keys = quoted_keys();
    long n = 0;
    const char *quoted = key && keys ? keys->find(key, &n) : nullptr;
    if (quoted)
        plix_json::out_member_head_quoted(o, comma, depth, quoted, n);
    else
        plix_json::out_member_head(o, comma, depth, key ? key->s_name : "");
}

/* A number or symbol written in place as write_scalar writes it. scalar_room answers the bytes put_scalar
** may take for a, or -1 for an atom it leaves to write_scalar (an object, a separator or argument atom, a
** symbol written as an escape, a number JSON cannot hold); *len is a symbol's text length. */
long scalar_room(const atom &a, size_t *len)
{
    switch (a.a_type) {
    case A_LONG:
        return 24;
    case A_FLOAT:
        return std::isfinite(a.a_w.w_float) ? (long)plix_json::FLOATBUF : -1;
    case A_SYM: {
        const char *t = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        if (t[0] && !t[1] && (t[0] == ';' || t[0] == ',' || t[0] == '$'))
            return -1;
        *len = std::strlen(t);
        return (long)(plix_json::ESCAPE_MAX * *len + 2);
    }
    default:
        return -1;
    }
}

char *put_scalar(char *p, const atom &a, size_t len)
{
    switch (a.a_type) {
    case A_LONG:
        return std::to_chars(p, p + 24, (long long)a.a_w.w_long).ptr;
    case A_FLOAT:
        return p + plix_json::format_float(p, a.a_w.w_float);
    default:
        return plix_json::put_quoted(p, a.a_w.w_sym ? a.a_w.w_sym->s_name : "", len);
    }
}

/* The atoms as an array, its elements one level deeper: what writeatoms writes. */
void write_atoms(t_jsonwriter *x, long ac, const atom *av)
{
    plix_json::Output &o = *x->out;
    plix_json::out_append(o, "[ ", 2);
    x->depth++;
    for (long i = 0; i < ac && !jsonwriter_failed(x); i++) {
        if (i)
            plix_json::out_append(o, ", ", 2);
        // What JSON cannot hold is written as near as it can, as in a walk.
        if (av[i].a_type == A_OBJ)
            jsonwriter_writeatom(x, const_cast<atom *>(av + i));
        else
            write_scalar(x, const_cast<atom *>(av + i));
    }
    x->depth--;
    plix_json::out_append(o, " ]", 2);
}

/* The tabs out_indent writes for depth. */
inline long tabs_of(long depth)
{
    return depth <= 0 ? 0 : depth > 511 ? 511 : depth;
}

/* The tabs at p; p has room for 8 bytes more than the tabs (the few an entry's depth takes are put at once). */
inline char *put_tabs(char *p, long tabs)
{
    if (tabs <= 8) {
        std::memcpy(p, "\t\t\t\t\t\t\t\t", 8);
        return p + tabs;
    }
    std::memset(p, '\t', (size_t)tabs);
    return p + tabs;
}

/* What member_head writes for a key quoted as q (qn bytes) at tabs tabs. */
inline char *put_head(char *p, bool comma, long tabs, const char *q, long qn)
{
    if (comma) {
        *p++ = ',';
        *p++ = '\n';
    }
    p = put_tabs(p, tabs);
    std::memcpy(p, q, (size_t)qn);
    p += qn;
    *p++ = ' ';
    *p++ = ':';
    *p++ = ' ';
    return p;
}

/* An entry's member whose key is quoted already and whose value is one number or symbol, or an array of
** them, written in place in one step, in the bytes member_head and write_scalar or write_atoms give; false
** (nothing written) for any other member. */
bool entry_member_inplace(plix_json::Output &o, QuotedKeys *keys, bool comma, long depth, const t_jsonwriter_member &m)
{
    if (!m.key || (m.kind == JSONWRITER_TEXT ? !m.text || special_text(m.text) : !m.av) ||
        (m.kind == JSONWRITER_ATOMS && m.ac < 0))
        return false;
    long qn = 0;
    const char *q = keys ? keys->find(m.key, &qn) : nullptr;
    if (!q)
        return false;
    if (m.kind == JSONWRITER_TEXT) {   // a text the reader takes for text: as write_text writes it
        const size_t len = std::strlen(m.text);
        char *p = plix_json::out_claim(o, 2 + tabs_of(depth) + 8 + qn + 3 + (long)(plix_json::ESCAPE_MAX * len + 2));
        if (p)
            plix_json::out_commit(o, plix_json::put_quoted(put_head(p, comma, tabs_of(depth), q, qn), m.text, len));
        return true;
    }
    enum { MAXELEMENTS = 64 };   // longer arrays are written the general way
    const long count = m.kind == JSONWRITER_ATOM ? 1 : m.ac;
    if (count > MAXELEMENTS)
        return false;
    size_t lengths[MAXELEMENTS];
    const long tabs = tabs_of(depth);
    long room = 2 + tabs + 8 + qn + 3 + (m.kind == JSONWRITER_ATOMS ? 4 : 0);
    for (long i = 0; i < count; i++) {
        const long r = scalar_room(m.av[i], &lengths[i]);
        if (r < 0)
            return false;
        room += r + 2;
    }
    char *p = plix_json::out_claim(o, room);
    if (!p)
        return true;   // memory ran out: the output has failed
    p = put_head(p, comma, tabs, q, qn);
    if (m.kind == JSONWRITER_ATOM) {
        p = put_scalar(p, m.av[0], lengths[0]);
    } else {
        *p++ = '[';
        *p++ = ' ';
        for (long i = 0; i < count; i++) {
            if (i) {
                *p++ = ',';
                *p++ = ' ';
            }
            p = put_scalar(p, m.av[i], lengths[i]);
        }
        *p++ = ' ';
        *p++ = ']';
    }
    plix_json::out_commit(o, p);
    return true;
}

/* Hints the cache about what writing an entry will touch: the entry, then its key text and value object. */
inline void prefetch_entry(void *item)
{
    __builtin_prefetch(item);
}

inline void prefetch_contents(void *item)
{
    auto *e = (t_dictionary_entry *)item;
    if (e->key)
        __builtin_prefetch(e->key->s_name);
    if (e->value.a_type == A_OBJ && e->value.a_w.w_obj)
        __builtin_prefetch(e->value.a_w.w_obj);
}

/* Arrays of dictionaries (boxes, patch cords) are written element by element, each a walk that starts with
** three dependent loads: the dictionary, its order list, the list's first element. They are fetched in
** stages over the preceding elements, one level deeper each step. */
inline object *dictionary_at(const atom *av, long i)
{
    object *o = av[i].a_type == A_OBJ ? av[i].a_w.w_obj : nullptr;
    return o && object_classname(o) == csym_dictionary ? o : nullptr;
}

void prefetch_elements(const atom *av, long i, long n)
{
    if (i + 3 < n && av[i + 3].a_type == A_OBJ && av[i + 3].a_w.w_obj)
        __builtin_prefetch(av[i + 3].a_w.w_obj);
    if (i + 2 < n)
        if (object *d = dictionary_at(av, i + 2))
            if (((t_dictionary *)d)->d_linklist)
                __builtin_prefetch(((t_dictionary *)d)->d_linklist);
    if (i + 1 < n)
        if (object *d = dictionary_at(av, i + 1))
            if (t_linklist *l = ((t_dictionary *)d)->d_linklist)
                if (l->l_readonly && l->l_head) // a locked list's head may change under another thread
                    __builtin_prefetch(l->l_head);
}

/* One open dictionary or array of the writer's walk. The entries of a read-only dictionary are taken in one
** pass so that the entries they point to can be fetched ahead of their writing; the writer never changes the
** dictionary. A locked one may lose entries to another thread while earlier ones are written (freeing them
** at once), so it is walked step by step by the list itself, which skips entries deleted meanwhile. */
struct Frame {
    bool dictionary;
    long saved_afterfirst;         /* a dictionary's: the writer's state it restores when closed */
    /* a dictionary's entries: taken in one pass (items) or walked (walk) */
    std::vector<void *> items;     /* kept with its room when the frame is reused */
    t_linklist_walk walk;
    bool walking;
    /* an array's elements: its atoms (direct) or its getsize and getindex answers */
    t_atomarray *array;
    const atom *av;
    long n;
    long i;
};

/* The writer's walk over nested values on a stack of its own, not the machine's: a value nested any
** number of levels deep is written on a bounded stack. Frames are reused with their room. */
struct WriterWalk {
    t_jsonwriter *x;
    std::vector<Frame> frames;
    size_t depth = 0;
    t_jsonwriter_splice splice = nullptr; /* answers whether it wrote an object value itself */
    void *splicectx = nullptr;

    Frame &push()
    {
        if (depth == frames.size())
            frames.emplace_back();
        return frames[depth++];
    }

    void open_dictionary(t_dictionary *d)
    {
        plix_json::Output &o = *x->out;
        plix_json::out_indent(o, x->depth);
        plix_json::out_append(o, "{\n", 2);
        x->depth++;
        Frame &f = push();
        f.dictionary = true;
        f.saved_afterfirst = x->afterfirst;
        x->afterfirst = 0;
        f.i = 0;
        f.n = 0;
        f.walking = false;
        f.items.clear();
        t_linklist *l = d->d_linklist;
        if (!l)
            return;
        if (!l->l_readonly) {
            linklist_walk_begin(l, &f.walk);
            f.walking = true;
            return;
        }
        long n = (long)linklist_getsize(l);
        if (n <= 0)
            return;
        f.items.resize((size_t)n);
        long got = (long)linklist_makearray(l, f.items.data(), n);
        f.n = got < 0 ? 0 : got;
        if (got == n && (long)linklist_getsize(l) > n) { /* grown meanwhile: let the list walk itself */
            f.n = 0;
            linklist_walk_begin(l, &f.walk);
            f.walking = true;
            return;
        }
        enum { AHEAD = 4 }; /* entries fetched this far ahead; their contents half as far */
        for (long i = 0; i < f.n && i < AHEAD; i++)
            if (f.items[(size_t)i])
                prefetch_entry(f.items[(size_t)i]);
        for (long i = 0; i < f.n && i < AHEAD / 2; i++)
            if (f.items[(size_t)i])
                prefetch_contents(f.items[(size_t)i]);
    }

    void open_array(t_atomarray *a)
    {
        plix_json::out_append(*x->out, "[ ", 2);
        x->depth++;
        Frame &f = push();
        f.dictionary = false;
        f.array = a;
        bool direct = object_classname(a) == csym_atomarray;
        f.av = direct ? a->av : nullptr;
        f.n = direct ? (long)a->ac : (long)(t_ptr_int)object_method(a, csym_getsize);
        f.i = 0;
    }

    void close(Frame &f)
    {
        plix_json::Output &o = *x->out;
        x->depth--;
        if (f.dictionary) {
            if (f.walking)
                linklist_walk_end(&f.walk);
            f.walking = false;
            x->afterfirst = f.saved_afterfirst;
            plix_json::out_append(o, "\n", 1);
            plix_json::out_indent(o, x->depth);
            plix_json::out_append(o, "}\n", 2);
        } else {
            plix_json::out_append(o, " ]", 2);
        }
        depth--;
    }

    /* The next entry of the open dictionary, or null when it has no more. */
    t_dictionary_entry *next_entry(Frame &f)
    {
        if (f.walking)
            return (t_dictionary_entry *)linklist_walk_next(&f.walk);
        enum { AHEAD = 4 };
        while (f.i < f.n) {
            long i = f.i++;
            if (i + AHEAD < f.n && f.items[(size_t)(i + AHEAD)])
                prefetch_entry(f.items[(size_t)(i + AHEAD)]);
            if (i + AHEAD / 2 < f.n && f.items[(size_t)(i + AHEAD / 2)])
                prefetch_contents(f.items[(size_t)(i + AHEAD / 2)]);
            if (f.items[(size_t)i]) /* null: deleted while another walk runs */
                return (t_dictionary_entry *)f.items[(size_t)i];
        }
        return nullptr;
    }

    /* Writes the value, opening a frame for a dictionary or an array. */
    t_plixerr value(atom *a)
    {
        if (a->a_type == A_OBJ && a->a_w.w_obj) {
            object *ob = a->a_w.w_obj;
            if (splice && splice(splicectx, x, ob))
                return PLIX_ERR_NONE;
            symbol *cls = object_classname(ob);
            if (cls == csym_dictionary) {
                open_dictionary((t_dictionary *)ob);
                return PLIX_ERR_NONE;
            }
            if (cls == csym_atomarray) {
                open_array((t_atomarray *)ob);
                return PLIX_ERR_NONE;
            }
        }
        return write_scalar(x, a);
    }

    /* One step: the next member or element of the innermost open value, or its end. */
    void step()
    {
        Frame &f = frames[depth - 1];
        if (f.dictionary) {
            t_dictionary_entry *e = next_entry(f);
            if (!e) {
                close(f);
                return;
            }
            plix_json::out_member_head(*x->out, x->afterfirst != 0, x->depth, e->key ? e->key->s_name : "");
            x->afterfirst = 1;
            value(&e->value);
            return;
        }
        if (f.i >= f.n) {
            close(f);
            return;
        }
        long i = f.i++;
        if (f.av)
            prefetch_elements(f.av, i, f.n);
        if (i)
            plix_json::out_append(*x->out, ", ", 2);
        atom v;
        v.a_type = A_NOTHING;
        v.a_w.w_long = 0;
        if (f.av)
            v = f.av[i];
        else
            object_method(f.array, csym_getindex, i, &v);
        value(&v);
    }

    ~WriterWalk()
    {
        for (Frame &f : frames)
            if (f.walking)
                linklist_walk_end(&f.walk);
    }
};

/* Writes a value that holds others: the whole of it, nested values included, without recursion. */
void write_nested(t_jsonwriter *x, atom *a, t_jsonwriter_splice splice = nullptr, void *ctx = nullptr)
{
    WriterWalk w{x, {}, 0, splice, ctx};
    w.value(a);
    while (w.depth > 0)
        w.step();
}

} // namespace

extern "C" {

long jsonwriter_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("jsonwriter", PLIX_METHOD(jsonwriter_new), PLIX_METHOD(jsonwriter_free),
                                 (long)sizeof(t_jsonwriter), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonwriter_writedictionary), "writedictionary", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonwriter_writeatomarray), "writeatomarray", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonwriter_writeatom), "writeatom", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonwriter_getoutput), "getoutput", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonwriter_detachoutput), "detachoutput", A_CANT, 0);
        class_register(csym_nobox, c);
        s_jsonwriter_class = c;
    });
    return 0;
}

t_jsonwriter *jsonwriter_new(void)
{
    jsonwriter_initclass();
    auto *x = (t_jsonwriter *)object_alloc(s_jsonwriter_class);
    if (!x)
        return nullptr;
    x->depth = 0;
    x->afterfirst = 0;
    x->detached = 0;
    x->out = new (std::nothrow) plix_json::Output();
    if (!x->out || !plix_json::out_init(*x->out)) {
        object_free(x);
        return nullptr;
    }
    return x;
}

t_plixerr jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d)
{
    if (!x || !d)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setobj(&a, d);
    write_nested(x, &a);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writedictionary_spliced(t_jsonwriter *x, t_dictionary *d, t_jsonwriter_splice splice,
                                            void *ctx)
{
    if (!x || !d || !splice)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setobj(&a, d);
    write_nested(x, &a, splice, ctx);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writeraw(t_jsonwriter *x, const char *text, long length)
{
    if (!x || (!text && length) || length < 0)
        return PLIX_ERR_GENERIC;
    if (!length)
        return PLIX_ERR_NONE;
    return plix_json::out_append(*x->out, text, length) ? PLIX_ERR_NONE : PLIX_ERR_OUT_OF_MEM;
}

t_plixerr jsonwriter_setdepth(t_jsonwriter *x, long depth)
{
    if (!x || depth < 0)
        return PLIX_ERR_GENERIC;
    x->depth = depth;
    return PLIX_ERR_NONE;
}

t_plixerr jsonwriter_writeatomarray(t_jsonwriter *x, t_atomarray *arr)
{
    if (!x || !arr)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setobj(&a, arr);
    write_nested(x, &a);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writeatom(t_jsonwriter *x, atom *a)
{
    if (!x || !a)
        return PLIX_ERR_GENERIC;
    if (a->a_type == A_OBJ && a->a_w.w_obj) {
        symbol *cls = object_classname(a->a_w.w_obj);
        if (cls == csym_dictionary || cls == csym_atomarray) {
            write_nested(x, a);
            return jsonwriter_result(x);
        }
    }
    const t_plixerr r = write_scalar(x, a);
    return jsonwriter_failed(x) ? (t_plixerr)PLIX_ERR_OUT_OF_MEM : r;
}

/* The steps of WriterWalk::open_dictionary, step and close for a dictionary whose members the caller gives;
** the writer's state before the opening goes back and forth through the caller. */
long jsonwriter_begindictionary(t_jsonwriter *x)
{
    if (!x)
        return 0;
    plix_json::Output &o = *x->out;
    if (plix_json::out_indent(o, x->depth))   // a refused append marks the output failed
        plix_json::out_append(o, "{\n", 2);
    x->depth++;
    const long opened = x->afterfirst;
    x->afterfirst = 0;
    return opened;
}

t_plixerr jsonwriter_writemember(t_jsonwriter *x, symbol *key)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    plix_json::out_member_head(*x->out, x->afterfirst != 0, x->depth, key ? key->s_name : "");
    x->afterfirst = 1;
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writeatoms(t_jsonwriter *x, long ac, atom *av)
{
    if (!x || ac < 0 || (ac && !av))
        return PLIX_ERR_GENERIC;
    write_atoms(x, ac, av);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writetext(t_jsonwriter *x, const char *text)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    write_text(*x->out, text);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_enddictionary(t_jsonwriter *x, long opened)
{
    if (!x || x->depth <= 0)
        return PLIX_ERR_GENERIC;
    plix_json::Output &o = *x->out;
    x->depth--;
    x->afterfirst = opened;
    if (plix_json::out_append(o, "\n", 1) && plix_json::out_indent(o, x->depth))
        plix_json::out_append(o, "}\n", 2);
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_writeentry(t_jsonwriter *x, symbol *itemkey, long n, const t_jsonwriter_member *members)
{
    if (!x || !itemkey || n < 0 || (n && !members))
        return PLIX_ERR_GENERIC;
    plix_json::Output &o = *x->out;
    const long depth = x->depth;
    const long afterfirst = x->afterfirst;
    // The opening: the entry's own brace, its one member's head and the inner dictionary's brace.
    QuotedKeys *keys = quoted_keys();
    long qn = 0;
    const char *q = keys ? keys->find(itemkey, &qn) : nullptr;
    const long outer = tabs_of(depth), inner = tabs_of(depth + 1);
    if (char *p = q ? plix_json::out_claim(o, outer + 8 + 2 + inner + 8 + qn + 3 + inner + 8 + 2) : nullptr) {
        p = put_tabs(p, outer);
        *p++ = '{';
        *p++ = '\n';
        p = put_head(p, false, inner, q, qn);
        p = put_tabs(p, inner);
        *p++ = '{';
        *p++ = '\n';
        plix_json::out_commit(o, p);
    } else if (!q) {
        if (plix_json::out_indent(o, depth))   // a refused append marks the output failed
            plix_json::out_append(o, "{\n", 2);
        member_head(o, false, depth + 1, itemkey);
        if (plix_json::out_indent(o, depth + 1))
            plix_json::out_append(o, "{\n", 2);
    }
    x->depth = depth + 2;
    for (long i = 0; i < n && !jsonwriter_failed(x); i++) {
        const t_jsonwriter_member &m = members[i];
        x->afterfirst = 1;   // as after writemember: a nested dictionary keeps and gives back the state
        if (entry_member_inplace(o, keys, i > 0, depth + 2, m))
            continue;
        member_head(o, i > 0, depth + 2, m.key);
        switch (m.kind) {
        case JSONWRITER_ATOM:
            if (m.av && m.av->a_type == A_OBJ)
                jsonwriter_writeatom(x, const_cast<atom *>(m.av));
            else if (m.av)
                write_scalar(x, const_cast<atom *>(m.av));   // what JSON cannot hold is written as near as it can
            break;
        case JSONWRITER_ATOMS:
            write_atoms(x, m.ac > 0 && m.av ? m.ac : 0, m.av);
            break;
        default:
            write_text(o, m.text);
            break;
        }
    }
    x->depth = depth;
    x->afterfirst = afterfirst;
    // The closing: "\n", the inner brace on its line, "\n", the entry's brace on its line.
    if (char *p = plix_json::out_claim(o, 1 + inner + 8 + 2 + 1 + outer + 8 + 2)) {
        *p++ = '\n';
        p = put_tabs(p, inner);
        *p++ = '}';
        *p++ = '\n';
        *p++ = '\n';
        p = put_tabs(p, outer);
        *p++ = '}';
        *p++ = '\n';
        plix_json::out_commit(o, p);
    }
    return jsonwriter_result(x);
}

t_plixerr jsonwriter_reserve(t_jsonwriter *x, long bytes)
{
    if (!x || bytes < 0)
        return PLIX_ERR_GENERIC;
    return plix_json::out_room(*x->out, bytes) ? PLIX_ERR_NONE : PLIX_ERR_OUT_OF_MEM;
}

long jsonwriter_length(t_jsonwriter *x)
{
    return x ? x->out->length : 0;
}

t_plixerr jsonwriter_getoutput(t_jsonwriter *x, t_handle *h)
{
    if (!x || !h)
        return PLIX_ERR_GENERIC;
    *h = nullptr;
    // An incomplete text is never handed out: whoever writes it somewhere would lose the rest unawares.
    if (!plix_json::out_trim(*x->out))
        return PLIX_ERR_OUT_OF_MEM;
    *h = x->out->h;
    return PLIX_ERR_NONE;
}

t_plixerr jsonwriter_detachoutput(t_jsonwriter *x, long detach)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    x->detached = detach;
    return PLIX_ERR_NONE;
}

/* ---- Blobs ---- */

t_plixerr jsonblob_write(object *value, t_handle *h)
{
    if (h)
        *h = nullptr;
    if (!value || !h)
        return PLIX_ERR_GENERIC;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setobj(&a, value);
    t_plixerr r = jsonwriter_writeatom(w, &a);
    if (r == 0)
        r = jsonwriter_getoutput(w, h);
    if (r == 0)
        jsonwriter_detachoutput(w, 1);
    object_free(w);
    return r;
}

t_plixerr jsonblob_read(const char *text, symbol *cls, object **value, char *errorstring)
{
    if (!value)
        return PLIX_ERR_GENERIC;
    *value = nullptr;
    if (!text)
        return PLIX_ERR_GENERIC;
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return PLIX_ERR_GENERIC;
    atom a;
    a.a_type = A_NOTHING;
    a.a_w.w_long = 0;
    t_plixerr err = jsonreader_parse(r, text, &a);
    if (err) {
        if (errorstring)
            jsonreader_errorstring(r, text, errorstring);
    } else if (a.a_type == A_OBJ && a.a_w.w_obj) {
        if (object_classname(a.a_w.w_obj) == cls)
            *value = a.a_w.w_obj;
        else
            object_free(a.a_w.w_obj);
    }
    object_free(r);
    return err;
}

/* ---- Dictionaries as JSON in memory ---- */

t_plixerr dictionary_serializeblob(t_dictionary *d, t_handle *h)
{
    if (!d || !h)
        return PLIX_ERR_GENERIC;
    return jsonblob_write((object *)d, h);
}

t_plixerr dictionary_deserializeblob(t_dictionary *d, long, const char *text)
{
    if (!d || !text)
        return PLIX_ERR_GENERIC;
    object *o = nullptr;
    t_plixerr err = jsonblob_read(text, csym_dictionary, &o, nullptr);
    if (o) {
        auto *parsed = (t_dictionary *)o;
        std::swap(d->d_hashtab, parsed->d_hashtab);
        std::swap(d->d_linklist, parsed->d_linklist);
        std::swap(d->d_indexed, parsed->d_indexed);
        object_free(o);
    }
    return err;
}

t_dictionary *dictionary_fromjson(const char *text)
{
    object *o = nullptr;
    jsonblob_read(text, csym_dictionary, &o, nullptr);
    return (t_dictionary *)o;
}

/* ---- Files ---- */

t_plixerr dictionary_read(const char *filename, short path, t_dictionary **d)
{
    if (!d)
        return PLIX_ERR_GENERIC;
    *d = nullptr;
    if (!filename)
        return PLIX_ERR_GENERIC;
    t_filehandle fh = nullptr;
    short oerr = seam_path_opensysfile(filename, path, &fh, SEAM_PATH_READ_PERM);
    if (oerr)
        return oerr;
    t_handle h = sysmem_newhandle(0);
    if (!h) {
        sysfile_close(fh);
        return PLIX_ERR_GENERIC;
    }
    /* the whole text, as UTF-8 without a byte-order mark, zero-terminated */
    t_plixerr rerr = sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE);
    sysfile_close(fh);
    if (rerr) {
        sysmem_freehandle(h);
        return rerr;
    }
    sysmem_nullterminatehandle(h);
    char ebuf[JSONREADER_ERRORSTRING_SIZE];
    ebuf[0] = 0;
    object *o = nullptr;
    t_plixerr err = jsonblob_read(*h, csym_dictionary, &o, ebuf);
    if (err && ebuf[0]) {
        cpost("dictionary_read error in %s:\n", filename);
        cpost("%s", ebuf);
        cpost("\n");
    }
    *d = (t_dictionary *)o;
    sysmem_freehandle(h);
    return err;
}

t_plixerr dictionary_write(t_dictionary *d, const char *filename, short path)
{
    if (!d || !filename)
        return PLIX_ERR_GENERIC;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return PLIX_ERR_GENERIC;
    // The whole text is had before the file is touched: memory running out leaves the old file as it was.
    t_handle h = nullptr;
    t_plixerr err = jsonwriter_writedictionary(w, d);
    if (!err)
        err = jsonwriter_getoutput(w, &h);
    t_filehandle fh = nullptr;
    if (!err)
        err = seam_path_createsysfile(filename, path, PLIX_FOURCC('J', 'S', 'O', 'N'), &fh);
    if (!err) {
        /* every line break a line feed; the handle's final zero byte is not written */
        err = sysfile_writetextfile(fh, h, TEXT_LB_UNIX);
        /* the close puts the file in place, unless a write failed: the old file then stays */
        t_plixerr cl = sysfile_close(fh);
        err = err ? err : cl;
    }
    object_free(w);
    if (err)
        object_error(nullptr, "error %d writing %s: %s", (int)err, filename,
                     err == PLIX_ERR_OUT_OF_MEM ? "out of memory" : platform_fileio_reason(err));
    return err;
}

} // extern "C"

namespace {

struct YamlHooks {
    object *yaml = nullptr;
    method read = nullptr;
    method write = nullptr;
};

YamlHooks &yaml_hooks()
{
    static YamlHooks hooks;
    static std::once_flag once;
    std::call_once(once, [] {
        hooks.yaml = (object *)object_new_typed(csym_nobox, ksym_yaml, 0, nullptr);
        if (hooks.yaml) {
            hooks.read = zgetfn(hooks.yaml, ksym_dictionary_yamlread);
            hooks.write = zgetfn(hooks.yaml, ksym_dictionary_yamlwrite);
        }
    });
    return hooks;
}

} // namespace

extern "C" {

t_plixerr dictionary_read_yaml(const char *filename, short path, t_dictionary **d)
{
    YamlHooks &y = yaml_hooks();
    if (!y.read)
        return PLIX_ERR_GENERIC;
    return (t_plixerr)(t_ptr_int)y.read(y.yaml, filename, (long)path, d);
}

t_plixerr dictionary_write_yaml(t_dictionary *d, const char *filename, short path)
{
    YamlHooks &y = yaml_hooks();
    if (!y.write)
        return PLIX_ERR_GENERIC;
    return (t_plixerr)(t_ptr_int)y.write(y.yaml, d, filename, (long)path);
}

} // extern "C"
