/*
** Style tables and look-up: the context of an object, the "%p|||name" keys of a patcher's own styles (built
** in a growing string, so no name is too long), a patcher's "__styletab__" table, the saved "styles" entry,
** and merging saved styles into a patcher. Tables change only under the exclusive style lock.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylegeneration.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char k_sep[] = "|||";

std::string context_prefix(object *context)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%p", (void *)context);
    return std::string(buf) + k_sep;
}

bool by_bytes(symbol *a, symbol *b)
{
    return std::strcmp(a->s_name, b->s_name) < 0;
}

/* The names of the styles of a context, sorted by byte order. */
std::vector<symbol *> names_of(object *obj)
{
    std::vector<symbol *> out;
    object *context = style_context(obj);
    t_hashtab *t = style_gethashtab_locked(obj, 0);
    if (!t)
        return out;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(t, &n, &keys) != PLIX_ERR_NONE)
        return out;
    for (long i = 0; i < n; i++) {
        object *c = nullptr;
        symbol *name = style_unhash(keys[i], &c);
        if (name && c == context && (context || !std::strstr(keys[i]->s_name, k_sep)))
            out.push_back(name);
    }
    if (keys)
        sysmem_freeptr(keys);
    std::sort(out.begin(), out.end(), by_bytes);
    return out;
}

} // namespace

t_hashtab *style_gethashtab_locked(object *obj, long create)
{
    object *context = style_context(obj);
    if (!context)
        return style_fixedtable(STYLE_TABLE_LIBRARY);
    object *t = nullptr;
    if (object_obex_lookup(context, style_syms().styletab, &t) == PLIX_ERR_NONE && t)
        return (t_hashtab *)t;
    if (!create)
        return style_fixedtable(STYLE_TABLE_LIBRARY);
    t_hashtab *made = hashtab_new(0);
    if (made && object_obex_store(context, style_syms().styletab, (object *)made) != PLIX_ERR_NONE) {
        object_free(made);
        made = nullptr;
    }
    return made;
}

t_style *style_lookup_locked(object *obj, symbol *name)
{
    if (!name)
        return nullptr;
    object *found = nullptr;
    t_hashtab *t = style_gethashtab_locked(obj, 0);
    if (t && hashtab_lookup(t, style_hash(obj, name), &found) == PLIX_ERR_NONE && found)
        return (t_style *)found;
    t = style_fixedtable(STYLE_TABLE_FACTORY);
    if (t && hashtab_lookup(t, name, &found) == PLIX_ERR_NONE && found)
        return (t_style *)found;
    t = style_fixedtable(STYLE_TABLE_HIDDEN);
    if (t && hashtab_lookup(t, name, &found) == PLIX_ERR_NONE && found)
        return (t_style *)found;
    return nullptr;
}

extern "C" {

object *style_context(object *obj)
{
    if (!obj)
        return nullptr;
    if (style_isstyle(obj))
        return ((t_style *)obj)->s_context;
    if (object_classname(obj) == style_syms().jpatcher)
        return obj;
    if (class_is_ui(object_class(obj)))
        return (object *)jbox_get_patcher((t_jbox *)obj);
    object *p = nullptr;
    object_obex_lookup(obj, style_syms().pound_P, &p);
    return p;
}

symbol *style_hash(object *obj, symbol *name)
{
    if (!name)
        return nullptr;
    object *context = style_context(obj);
    if (!context)
        return name;
    // The key is made of the context's address and the name alone, and symbols live as long as the process,
    // so a key made once answers for the same pair ever after: a small cache per thread spares the paint
    // path the text and the symbol-table look-up of every read through a named style.
    struct cached_key {
        object *context;
        symbol *name;
        symbol *key;
    };
    static thread_local cached_key cache[64];
    cached_key &c = cache[(((uintptr_t)context >> 4) ^ ((uintptr_t)name >> 3)) & 63];
    if (c.context == context && c.name == name && c.key) {
#if PLIX_INVARIANTS
        assert(c.key == gensym((context_prefix(context) + name->s_name).c_str()) && "a cached key is the key made");
#endif
        return c.key;
    }
    symbol *key = gensym((context_prefix(context) + name->s_name).c_str());
    c = {context, name, key};
    return key;
}

symbol *style_unhash(symbol *key, object **context)
{
    if (context)
        *context = nullptr;
    if (!key)
        return nullptr;
    const char *sep = std::strstr(key->s_name, k_sep);
    if (!sep)
        return key;
    std::string prefix(key->s_name, (size_t)(sep - key->s_name));
    void *p = nullptr;
    if (context && std::sscanf(prefix.c_str(), "%p", &p) == 1)
        *context = (object *)p;
    return gensym(sep + std::strlen(k_sep));
}

struct _hashtab *style_gethashtab(object *obj, long create)
{
    if (create) {
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        return style_gethashtab_locked(obj, 1);
    }
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return style_gethashtab_locked(obj, 0);
}

t_style *style_lookup(object *obj, symbol *name)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return style_lookup_locked(obj, name);
}

t_plixerr style_getnames(object *obj, long *count, symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!count || !names)
        return PLIX_ERR_GENERIC;
    std::vector<symbol *> v;
    {
        std::shared_lock<std::shared_mutex> lock(style_lock());
        v = names_of(obj);
    }
    if (v.empty())
        return PLIX_ERR_NONE;
    auto **out = (symbol **)sysmem_newptr((t_ptr_size)(v.size() * sizeof(symbol *)));
    if (!out)
        return PLIX_ERR_GENERIC;
    std::copy(v.begin(), v.end(), out);
    *names = out;
    *count = (long)v.size();
    return PLIX_ERR_NONE;
}

void style_mergetopatcher(t_jpatcher *p, struct _dictionary *d, long *conflict)
{
    if (!p || !d)
        return;
    t_style *fresh = style_fromdictionary(d);
    if (!fresh)
        return;
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    t_style *existing = style_lookup_locked((object *)p, fresh->s_name);
    if (existing) {
        if (conflict && !style_equal_locked(existing, fresh))
            *conflict = 1;
        lock.unlock();
        object_free(fresh);
        return;
    }
    t_hashtab *t = style_gethashtab_locked((object *)p, 1);
    symbol *key = style_hash((object *)p, fresh->s_name);
    object *clash = nullptr;
    assert(!t || hashtab_lookup(t, key, &clash) != PLIX_ERR_NONE);   // the look-up above would have found it
    (void)clash;
    if (t && hashtab_store(t, key, (object *)fresh) == PLIX_ERR_NONE)
        return;
    lock.unlock();
    object_free(fresh);
}

void jpatcher_appendboxstyletodictionary(t_jpatcher *x, symbol *name, atom *out)
{
    if (!x || !name || !out)
        return;
    t_style *style = style_lookup((object *)x, name);
    if (!style)
        return;
    t_dictionary *sd = dictionary_new();
    if (!sd)
        return;
    dictionary_appendsym(sd, style_syms().name, name);
    style_appendtodictionary(style, sd);
    dictionary_appendsym(sd, style_syms().name, name); // the name asked by, should the style's differ
    atom_setobj(out, sd);
}

/* The "styles" entry: one style dictionary per style of the patcher, by name in byte order, "name" first. */
void jpatcher_boxstyles_appendtodictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    std::vector<symbol *> names = names_of((object *)x);
    if (names.empty())
        return;
    t_atomarray *styles = atomarray_new(0, nullptr);
    if (!styles)
        return;
    atomarray_flags(styles, 1);   // owns the style dictionaries it holds
    t_hashtab *t = style_gethashtab_locked((object *)x, 0);
    for (symbol *name : names) {
        object *s = nullptr;
        if (!t || hashtab_lookup(t, style_hash((object *)x, name), &s) != PLIX_ERR_NONE || !s)
            continue;
        t_dictionary *sd = dictionary_new();
        if (!sd)
            continue;
        dictionary_appendsym(sd, style_syms().name, name);
        style_appendtodictionary_locked((t_style *)s, sd);
        dictionary_appendsym(sd, style_syms().name, name);   // the table's name, should the style's differ
        atom a;
        atom_setobj(&a, sd);
        atomarray_appendatom(styles, &a);
    }
    lock.unlock();
    if (atomarray_getsize(styles) == 0 ||
        dictionary_appendatomarray(d, style_syms().styles, (object *)styles) != PLIX_ERR_NONE)
        object_free(styles);
}

} // extern "C"
