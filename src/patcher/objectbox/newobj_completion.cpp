/*
** Object box completion and information (see newobj_completion.h). The catalogue is asked afresh at
** each query, so a class registered or a file found since the last keystroke is offered at once; a query
** walks the catalogue once and sorts what it keeps. What the box tells of a class comes from the class's
** reference information (the seam's dictionary): its texts are handed out as references into it, never
** copied, so they live as long as the provider keeps the dictionary.
*/
#include "patcher/objectbox/newobj_completion.h"

#include "app/prefs/userhistory.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_private.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using patcher_private::subdictionary;

// Decides which class namespace the box searches: its patcher's own, or "box" when there is no
// box, no patcher, or a null or empty namespace name. It does not return null, and the query
// compares its answer by pointer with gensym("box") to choose between its two ways of searching.
symbol *namespace_of(t_jbox *b)
{
    t_jpatcher *p = b ? jbox_get_patcher(b) : nullptr;
    symbol *ns = p ? p->p_classnamespace : nullptr;
    return ns && ns->s_name[0] ? ns : gensym("box");
}

// An empty p matches each name here, which is why an empty pattern lists the whole catalogue in
// mode 0 and nothing in the modes that exclude prefixes.
bool begins(const char *name, const std::string &p)
{
    return strncmp(name, p.c_str(), p.size()) == 0;
}

bool newobj_completion_contains(const char *name, const std::string &p)
{
    return strstr(name, p.c_str()) != nullptr;
}

/* The namespace's class names that keep answers true, sorted by name (only what is kept is sorted). */
template <typename Keep> std::vector<symbol *> sorted_classnames(symbol *ns, Keep keep)
{
    // The array of names is freed here, but the symbols in it belong to the symbol table and stay
    // valid in the result. A failed lookup gives an empty list. The order is strcmp's, so capitals
    // come before small letters.
    long n = 0;
    symbol **names = nullptr;
    std::vector<symbol *> out;
    if (class_namespace_getclassnames(ns, &n, &names) == 0 && names) {
        for (long i = 0; i < n; i++)
            if (names[i] && keep(names[i]))
                out.push_back(names[i]);
        sysmem_freeptr(names);
    }
    std::sort(out.begin(), out.end(), [](symbol *a, symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
    return out;
}

/* Whether a catalogue name answers the box-class query of mode (the database's name shapes). */
bool box_query_keeps(const char *name, const std::string &p, long mode)
{
    // With p "gl", mode 0 keeps "glide", mode 1 keeps "gmr.gl.mesh" because it holds ".gl", and
    // mode 2 keeps that one and also "angle". Names that begin with p are left to mode 0, so the
    // other modes do not repeat them. Mode 3 needs two characters, since a single letter would
    // match far too much.
    const std::string dotted = "." + p;
    switch (mode) {
    case 0:
        return begins(name, p);
    case 1:
        return !begins(name, p) && newobj_completion_contains(name, dotted);
    case 2:
        return !begins(name, p) && (newobj_completion_contains(name, dotted) || newobj_completion_contains(name, p));
    case 3:
        return !begins(name, p) && (p.size() >= 2 ? newobj_completion_contains(name, p) : false);
    default:
        return false;
    }
}

// Turns the list into the two parallel arrays that the asker frees, with the same kind in each
// slot. The outputs are emptied first and filled in only once both allocations have succeeded, so
// the asker sees two full arrays or none, and running out of memory looks like finding nothing.
void hand_out(const std::vector<symbol *> &found, symbol *kind, long *count, symbol ***names, symbol ***kinds)
{
    *count = 0;
    *names = nullptr;
    *kinds = nullptr;
    if (found.empty())
        return;
    const t_ptr_size size = (t_ptr_size)(found.size() * sizeof(symbol *));
    auto **n = reinterpret_cast<symbol **>(sysmem_newptr(size));
    auto **k = reinterpret_cast<symbol **>(sysmem_newptr(size));
    if (!n || !k) {
        sysmem_freeptr(n);
        sysmem_freeptr(k);
        return;
    }
    for (size_t i = 0; i < found.size(); i++) {
        n[i] = found[i];
        k[i] = kind;
    }
    *count = (long)found.size();
    *names = n;
    *kinds = k;
}

/* ---- the class's messages ---- */

void *m_autocompletion(t_jbox *b, object **out)
{
    // The box names itself as the object that answers the completion messages, both through out
    // and as the result.
    if (out)
        *out = reinterpret_cast<object *>(b);
    return b;
}

void *m_query(t_jbox *b, const char *pattern, long mode, long *count, symbol ***names, symbol ***kinds,
              t_hashtab **history)
{
    newobj_autocompletion_query(b, pattern, mode, count, names, kinds, history);
    return nullptr;
}

void *m_tokenmode(t_jbox *, const char *text, long cursor, long *start)
{
    return reinterpret_cast<void *>((t_ptr_int)newobj_tokenmode(text, cursor, start));
}

/* The reference information of a class named in the box's namespace, or null. */
t_dictionary *classinfo_of(t_jbox *b, symbol *name)
{
    // A null or empty name is stopped here and does not reach the provider. Callers pass the null
    // answer on to text_of, which accepts it.
    return name && name->s_name[0] ? g_newobj_refseams.classinfo(namespace_of(b), name) : nullptr;
}

/* A text entry of the information as a reference into it: a symbol's name or a string's text; null for a
   missing entry or one of another type. */
const char *text_of(t_dictionary *d, symbol *key)
{
    if (!d || !dictionary_hasentry(d, key))
        return nullptr;
    // Information may hold a text either as a string or as a symbol, so both forms are tried. In
    // both cases the pointer belongs to the dictionary or the symbol, and the caller must not free
    // it.
    if (dictionary_entryisstring(d, key)) {
        const char *t = nullptr;
        return dictionary_getstring(d, key, &t) == 0 ? t : nullptr;
    }
    atom a;
    if (dictionary_getatom(d, key, &a) == 0 && atom_gettype(&a) == A_SYM)
        return atom_getsym(&a)->s_name;
    return nullptr;
}

/* The keys of a dictionary in their order (the caller frees them with dictionary_freekeys). */
struct Keys {
    t_dictionary *d;
    long n = 0;
    symbol **keys = nullptr;
    explicit Keys(t_dictionary *dict) : d(dict)
    {
        // A null dictionary or a failed call leaves n at 0 and keys null, so users need test only
        // n, and the destructor has nothing to free.
        if (d && dictionary_getkeys_ordered(d, &n, &keys) != 0) {
            n = 0;
            keys = nullptr;
        }
    }
    ~Keys()
    {
        if (keys)
            dictionary_freekeys(d, n, keys);
    }
    // A copy would hold the same key array, and both destructors would then free it.
    Keys(const Keys &) = delete;
    Keys &operator=(const Keys &) = delete;
};

// The memory is cleared, so a field that is not written reads as 0 or null.
template <typename T> T *new_records(long n)
{
    auto *r = reinterpret_cast<T *>(sysmem_newptrclear((t_ptr_size)(n * (long)sizeof(T))));
    return r;
}

void *m_getdescription(t_jbox *b, symbol *name, void *, const char **out)
{
    t_dictionary *info = classinfo_of(b, name);
    if (!info)
        return nullptr;
    // The marked-up description is preferred to the plain one. When neither exists out keeps its
    // earlier value, yet the answer is still 1, because it tells that the class has information
    // and not that a text was found.
    const char *t = text_of(info, gensym("description_xml"));
    if (!t)
        t = text_of(info, gensym("description"));
    if (out && t)
        *out = t;
    return reinterpret_cast<void *>((t_ptr_int)1);
}

void *m_getnametextandicon(t_jbox *b, symbol *name, symbol *kind, const char **text, struct _jsurface **icon)
{
    const char *digest = text_of(classinfo_of(b, name), csym_digest);
    if (!digest || !*digest) {
        // A name that is a file's stands for the class of that file.
        char file[NAMETAB_FILENAME_SIZE] = "";
        // The second lookup is worth making only if the file's name differs from the typed one;
        // otherwise it would repeat the search that has just given no digest.
        if (name && nametab_filename(file, name) == 1 && std::strcmp(file, name->s_name) != 0)
            digest = text_of(classinfo_of(b, gensym(file)), csym_digest);
    }
    // An empty digest is handed out as null, so the asker has one case to test for no text.
    if (text)
        *text = digest && *digest ? digest : nullptr;
    if (icon)
        *icon = kind ? filekind_nametoicon(kind) : nullptr;
    return nullptr;
}

void *m_getargumentinfo(t_jbox *b, symbol *name, long *count, t_acargumentinfo **out)
{
    // The outputs are cleared before the first return, so each early exit leaves an empty result
    // behind.
    if (count)
        *count = 0;
    if (out)
        *out = nullptr;
    if (!name)
        return nullptr;
    // A user interface class that is already loaded answers 1 with a count of 0 and no array. The
    // asker must therefore take the number of records from count and not from the answer.
    if (plixclass *c = class_getifloaded_casefree(namespace_of(b), name); c && class_is_ui(c))
        return reinterpret_cast<void *>((t_ptr_int)1);
    t_dictionary *args = subdictionary(classinfo_of(b, name), csym_objargs);
    Keys keys(args);
    if (keys.n == 0 || !count || !out)
        return nullptr;
    t_acargumentinfo *r = new_records<t_acargumentinfo>(keys.n);
    if (!r)
        return nullptr;
    for (long i = 0; i < keys.n; i++) {
        t_dictionary *a = subdictionary(args, keys.keys[i]);
        // The symbol is copied out of the key array, which Keys frees on return; the symbol itself
        // lives on in the symbol table.
        r[i].name = keys.keys[i];
        r[i].fullname = text_of(a, gensym("fullname"));
        r[i].type = text_of(a, csym_type);
        r[i].digest = text_of(a, csym_digest);
        r[i].description = text_of(a, gensym("description"));
        t_atom_long optional = 0;
        // An entry that is not a dictionary counts as optional. One that is a dictionary is
        // optional only if it holds a non-zero "optional".
        r[i].optional = !a || (dictionary_getlong(a, gensym("optional"), &optional) == 0 && optional != 0) ? 1 : 0;
    }
    *count = keys.n;
    *out = r;
    return reinterpret_cast<void *>((t_ptr_int)keys.n);
}

void *m_getattributeinfo(t_jbox *b, symbol *name, long *count, t_acattributeinfo **out)
{
    if (count)
        *count = 0;
    if (out)
        *out = nullptr;
    t_dictionary *attrs = subdictionary(classinfo_of(b, name), gensym("attributes"));
    Keys keys(attrs);
    if (keys.n == 0 || !count || !out)
        return nullptr;
    // Sized for all the keys, though fewer records may be filled, because the attributes to skip
    // are only found during the loop.
    t_acattributeinfo *r = new_records<t_acattributeinfo>(keys.n);
    if (!r)
        return nullptr;
    long kept = 0;
    for (long i = 0; i < keys.n; i++) {
        t_dictionary *a = subdictionary(attrs, keys.keys[i]);
        // Starts at 1, so an attribute whose information has no readable "set" entry is still
        // proposed.
        t_atom_long settable = 1;
        if (a && dictionary_hasentry(a, gensym("set")) && dictionary_getlong(a, gensym("set"), &settable) == 0 &&
            settable == 0)
            continue;   // an attribute that cannot be set is not proposed
        // kept runs apart from i so that the records stay without gaps: of three keys whose second
        // cannot be set, the first and third land in records 0 and 1, and count becomes 2.
        t_acattributeinfo &rec = r[kept++];
        rec.name = keys.keys[i];
        rec.type = text_of(a, csym_type);
        rec.description = text_of(a, gensym("description"));
        rec.digest = text_of(a, csym_digest);
        rec.marked = 0;
        t_atom_long size = 0;
        rec.size = a && dictionary_getlong(a, csym_size, &size) == 0 ? size : 0;
        rec.defaultvalue = text_of(a, gensym("default_value"));
    }
    // Nothing was kept, so the array is released here; count and out still hold the 0 and null set
    // at the start.
    if (kept == 0) {
        sysmem_freeptr(r);
        return nullptr;
    }
    *count = kept;
    *out = r;
    return reinterpret_cast<void *>((t_ptr_int)kept);
}

void *m_replacenametext(t_jbox *, const char *newname, const char *current, void *, char **out, long *s, long *e)
{
    return reinterpret_cast<void *>((t_ptr_int)newobj_replacenametext(newname, current, out, s, e));
}

void *m_forward(t_jbox *b, symbol *s, void *a1, void *a2)
{
    // A box may be its own b_firstin. The box class also answers the selectors forwarded here, so
    // without this test such a box would send the message to itself without end.
    object *o = b->b_firstin && b->b_firstin != reinterpret_cast<object *>(b) ? b->b_firstin : nullptr;
    // The object is asked first whether it has the method, so one without it simply yields null.
    if (o && zgetfn(o, s))
        return object_method(o, s, a1, a2);
    return nullptr;
}

void *m_enumerate(t_jbox *b, void *a1, void *a2)
{
    return m_forward(b, gensym("objectspecific_enumerate"), a1, a2);
}

void *m_itemchosen(t_jbox *b, void *a1)
{
    return m_forward(b, gensym("objectspecific_itemchosen"), a1, nullptr);
}

/* A drop of named items on the box (the action "Read %s into this object" offers): the object gets the
   selector once per item, with the item's string as one symbol. */
void *m_drag_newobj_message(t_jbox *b, t_jdrag *drag, void *, void *, symbol *selector)
{
    // As in m_forward, a box that is its own object is left out, since the drop is meant for an
    // object inside it.
    object *o = b->b_firstin && b->b_firstin != reinterpret_cast<object *>(b) ? b->b_firstin : nullptr;
    if (!o || !drag || !selector || !selector->s_name[0])
        return nullptr;
    const long n = jdrag_itemcount(drag);
    for (long i = 0; i < n; i++) {
        atom a;
        atom_setsym(&a, gensym(jdrag_getitemstring(drag, i, 0)));
        object_method_typed(o, selector, 1, &a, nullptr);
    }
    return nullptr;
}

} // namespace

extern "C" {

long newobj_tokenmode(const char *text, long cursor, long *tokenstart)
{
    if (!text)
        text = "";
    long i = 0;
    while (text[i] == ' ')
        i++;
    if (tokenstart)
        *tokenstart = i;
    // Searching from i keeps leading spaces from passing for the end of the name. Without a space
    // after the name there is only one word, and the answer is 0 wherever the caret is.
    const char *space = strchr(text + i, ' ');
    if (!space || space - text > cursor)
        return 0;
    // Walks word by word from the end of the name. In "cycle~ 440 @phase 0.5" with the caret at 12
    // it passes "440", meets "@phase" and answers 2; without an "@" word it runs to the end and
    // answers 1.
    for (const char *w = space; *w;) {
        while (*w == ' ')
            w++;
        if (*w == '@')
            return 2;
        while (*w && *w != ' ')
            w++;
    }
    return 1;
}

long newobj_replacenametext(const char *newname, const char *current, char **out, long *selstart, long *selend)
{
    const std::string name(newname ? newname : "");
    std::string result = name;
    if (current) {
        const char *p = current;
        while (*p == ' ')
            p++;
        // The tail is taken with its leading space, so no separator is added: "metro" over "
        // cycle~ 440" gives "metro 440", with both selection ends at 5. The old text's leading
        // spaces are dropped, and a current text of one word leaves just the new name.
        if (const char *space = strchr(p, ' '))
            result += space;
    }
    // The size includes the closing zero. If the allocation fails *out is null, while the
    // selection and the answer are still given.
    if (out) {
        *out = reinterpret_cast<char *>(sysmem_newptr((t_ptr_size)(result.size() + 1)));
        if (*out)
            memcpy(*out, result.c_str(), result.size() + 1);
    }
    if (selstart)
        *selstart = (long)name.size();
    if (selend)
        *selend = (long)name.size();
    return (long)name.size();
}

void newobj_autocompletion_query(t_jbox *b, const char *pattern, long mode, long *count, symbol ***names,
                                 symbol ***kinds, t_hashtab **history)
{
    if (!count || !names || !kinds)
        return;
    const std::string p(pattern ? pattern : "");
    // Cleared before the namespaces part ways, so a domain query, which has no history, leaves
    // null here.
    if (history)
        *history = nullptr;
    symbol *ns = namespace_of(b);
    std::vector<symbol *> found;
    if (ns != gensym("box")) {
        // A patcher domain: its own classes by prefix, content or the digest of their reference information.
        found = sorted_classnames(ns, [&](symbol *s) {
            // Each class answers in one mode at most: for "os", "osc" comes in mode 0, "cosine" in
            // mode 1, and a class with "os" only in its digest in mode 2. Reference information is
            // fetched only for names that failed the first two tests, and mode 3 finds nothing in
            // a domain.
            const bool prefix = begins(s->s_name, p);
            const bool content = !prefix && p.size() >= 2 && newobj_completion_contains(s->s_name, p);
            if (mode == 2) {
                if (prefix || content || p.size() < 2)
                    return false;
                const char *digest = text_of(g_newobj_refseams.classinfo(ns, s), csym_digest);
                return digest && newobj_completion_contains(digest, p);
            }
            return (mode == 0 && prefix) || (mode == 1 && content);
        });
        // The list is already sorted, so the cut keeps the names that come first in the alphabet.
        if (found.size() > NEWOBJ_COMPLETION_MAXDOMAINNAMES)
            found.resize(NEWOBJ_COMPLETION_MAXDOMAINNAMES);
        hand_out(found, gensym("object"), count, names, kinds);
        return;
    }
    // Symbols are unique per name, so comparing pointers is enough to find duplicates. Classes go
    // in first, so a name known both as a class and as a file keeps its place among the classes,
    // and the remaining file names follow them.
    std::unordered_set<symbol *> seen;
    for (symbol *s : sorted_classnames(ns, [&](symbol *s) { return box_query_keeps(s->s_name, p, mode); }))
        if (seen.insert(s).second)
            found.push_back(s);
    if (mode == 0 || mode == 1) {
        long n = 0;
        symbol **known = nullptr;
        nametab_getmatches(p.c_str(), &n, &known, mode == 0 ? 1 : 0);
        for (long i = 0; i < n; i++)
            if (known[i] && seen.insert(known[i]).second)
                found.push_back(known[i]);
        if (known)
            sysmem_freeptr(known);
    }
    hand_out(found, gensym("object"), count, names, kinds);
    if (history) {
        long n = 0;
        t_historyentry *v = nullptr;
        userhistory_search(gensym("newobj"), p.c_str(), &n, &v);
        if (n > 0) {
            // The table is made only when the history has matches. If it cannot be made the loop
            // does not run and the asker gets null, just as for no history.
            t_hashtab *t = hashtab_new(0);
            for (long i = 0; t && i < n; i++)
                hashtab_storelong(t, v[i].h_text, v[i].h_date);
            *history = t;
        }
        if (v)
            sysmem_freeptr(v);
    }
}

void newobj_completion_addmethods(plixclass *c)
{
    // A_CANT leaves the arguments unchecked and keeps these messages from being sent by a patch.
    // Each function's parameters must therefore agree exactly with what the sender passes, as
    // nothing will report a mismatch.
    class_addmethod(c, PLIX_METHOD(m_autocompletion), "autocompletion", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_query), "autocompletion_query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_tokenmode), "tokenmode", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getdescription), "getdescription", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getnametextandicon), "getnametextandicon", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getargumentinfo), "getargumentinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getattributeinfo), "getattributeinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_replacenametext), "replacenametext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_enumerate), "objectspecific_enumerate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_itemchosen), "objectspecific_itemchosen", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_drag_newobj_message), "drag_newobj_message", A_CANT, 0);
}

} // extern "C"
