/*
** Reading and writing style attributes through the chain: the object's own value, its named style and that
** style's ancestors, then its parent (a box's patcher, a patcher's override or the global style). The getter
** may run on any thread: it walks under the shared style lock and calls no object's own getter until it has
** left the lock. The setter runs on the main thread (deferred from elsewhere).
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylegeneration.h"
#include "patcher/styles/stylereadcache.h"

#include "kernel/containers/dictionary.h"
#include "kernel/invariants.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

typedef t_plixerr (*getter_fn)(void *, void *, long *, atom **);
typedef t_plixerr (*setter_fn)(void *, void *, long, atom *);
typedef t_plixerr (*getparent_fn)(object *, object *, object **);

bool is_patcher(object *obj)
{
    return object_classname(obj) == style_syms().jpatcher;
}

bool is_box(object *obj)
{
    return obj && class_is_ui(object_class(obj));
}

/* An accessor kept in the attribute-attribute "get" or "set" of an attribute object. */
method kept_accessor(object *attr, symbol *which)
{
    if (!attr || !object_attr_get(attr, which))
        return nullptr;
    return (method)(void *)object_attr_getobj(attr, which);
}

method own_getter(object *attr)
{
    method m = kept_accessor(attr, style_syms().get);
    return m ? m : (method)object_method(attr, style_syms().get_default);
}

method own_setter(object *attr)
{
    method m = kept_accessor(attr, style_syms().set);
    return m ? m : (method)object_method(attr, style_syms().set_default);
}

/* Whether two values differ: same count and types, two numbers counting as different only 0.001 or more apart. */
bool values_differ(long n1, const atom *v1, long n2, const atom *v2)
{
    if (n1 != n2)
        return true;
    for (long i = 0; i < n1; i++) {
        long t1 = atom_gettype(v1 + i), t2 = atom_gettype(v2 + i);
        bool num1 = t1 == A_LONG || t1 == A_FLOAT, num2 = t2 == A_LONG || t2 == A_FLOAT;
        if (num1 && num2) {
            if (std::fabs(atom_getfloat(v1 + i) - atom_getfloat(v2 + i)) >= 0.001)
                return true;
        } else if (t1 != t2) {
            return true;
        } else if (t1 == A_SYM ? atom_getsym(v1 + i) != atom_getsym(v2 + i)
                               : t1 == A_OBJ && atom_getobj(v1 + i) != atom_getobj(v2 + i)) {
            return true;
        }
    }
    return false;
}

/* The flags of attrname in an inheritance record (lock held). */
long flags_in(t_inheritab *r, symbol *attrname)
{
    t_atom_long v = 0;
    if (r->i_flags && hashtab_lookuplong(r->i_flags, attrname, &v) == PLIX_ERR_NONE)
        return (long)v;
    return 0;
}

/* Whether current holds a value for key (step 3 of the walk); record: current's inheritance record when the
   caller has it already. */
bool holds_value(object *current, symbol *key, symbol *classname, t_inheritab *record = nullptr)
{
    if (!object_attr_get(current, key))
        return false;
    if (!style_isstyle(current))
        return ((record ? flags_in(record, key) : inheritab_getflags_locked(current, key)) & 1) != 0;
    auto *s = (t_style *)current;
    if (s == style_getglobal())
        return true;
    if (!(inheritab_getflags_locked(current, key) & 1))
        return false;
    object *e = nullptr;
    if (!s->s_values || dictionary_getdictionary(s->s_values, key, &e) != PLIX_ERR_NONE || !e)
        return false;
    return !s->s_multi || dictionary_hasentry((t_dictionary *)e, classname);
}

/* The object's own fill dictionary for attrname, as the getter answers it. */
t_plixerr own_fill(object *current, symbol *key, long *argc, atom **argv)
{
    t_inheritab *r = inheritab_get(current);
    object *fill = nullptr;
    if (!r || !r->i_fills || hashtab_lookup(r->i_fills, key, &fill) != PLIX_ERR_NONE || !fill) {
        cpost("no fill dictionary\n");
        return PLIX_ERR_GENERIC;
    }
    if (*argc == 4 && *argv) {
        long n = 0;
        atom *v = nullptr;
        if (dictionary_getatoms_ext((t_dictionary *)fill, style_syms().color, 0, &n, &v) != PLIX_ERR_NONE)
            return PLIX_ERR_GENERIC;
        return copyatoms(n, v, argc, argv);
    }
    if (atom_alloc(argc, argv, nullptr) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setobj(*argv, fill);
    *argc = 1;
    return PLIX_ERR_NONE;
}

void setter_main(object *obj, symbol *name, short argc, atom *argv)
{
    assert(systhread_ismainthread());   // style data and local flags change on the main thread only
    object *attr = object_attr_get(obj, name);
    if (!attr)
        return;
    style_generation_advance();   // an object's own setter may write the value where its getter reads it
    if (style_isstyle(obj)) {
        // Setting a style object's attribute defines it in that style.
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        style_setvalueof_locked((t_style *)obj, name, style_syms().dflt, argc, argv);
        if (argc > 0)
            inheritab_setflag_locked(obj, name, 1, 1, 0);
        return;
    }
    if (object_attr_getfill(obj, name)) {
        object_style_fill_setvalueof(obj, name, argc, argv);
        return;
    }
    auto set = (setter_fn)(void *)own_setter(attr);
    if (inheritab_getflags(obj, name) & 1) {
        if (set)
            set(obj, attr, argc, argv);
        return;
    }
    long n = 0;
    atom *v = nullptr;
    bool changed = true;
    // A colour read back from a file's text differs from the inherited one in its last digits only: it is the
    // same colour and stays inherited.
    if (object_style_getter(obj, attr, &n, &v) == PLIX_ERR_NONE)
        changed = values_differ(n, v, argc, argv);
    if (v)
        sysmem_freeptr(v);
    if (set)
        set(obj, attr, argc, argv);
    if (changed)
        inheritab_setflag(obj, name, 1, 1, 0);
}

struct saved_value {
    symbol *name;
    bool local;
    std::vector<atom> now, old, fresh;
};

std::vector<atom> read_value(object *obj, symbol *name)
{
    long n = 0;
    atom *v = nullptr;
    std::vector<atom> out;
    if (object_attr_getvalueof(obj, name, &n, &v) == PLIX_ERR_NONE && v)
        out.assign(v, v + n);
    if (v)
        sysmem_freeptr(v);
    return out;
}

void set_named(object *obj, symbol *name)
{
    atom a;
    atom_setsym(&a, name);
    object_attr_setvalueof(obj, style_syms().style, 1, &a);
}

} // namespace

/* ---- Flags (lock held) ---- */

long inheritab_getflags_locked(object *obj, symbol *attrname)
{
    if (!obj || !attrname)
        return 0;
    if (t_inheritab *r = inheritab_get(obj)) {
        t_atom_long v = 0;
        if (r->i_flags && hashtab_lookuplong(r->i_flags, attrname, &v) == PLIX_ERR_NONE)
            return (long)v;
        return 0;
    }
    if (object_attr_attr_getlong(obj, attrname, style_syms().defaultattr))
        return object_method(obj, style_syms().defaultattr, attrname) == nullptr ? 1 : 0;
    return 0;
}

void inheritab_setflag_locked(object *obj, symbol *attrname, long mask, long on, long extra)
{
    if (!obj || !attrname)
        return;
    style_generation_advance();
    t_inheritab *r = inheritab_get(obj);
    if (!r) {
        if ((mask & 1) && object_attr_attr_getlong(obj, attrname, style_syms().defaultattr))
            object_method(obj, style_syms().setdefaultattr, attrname, (void *)(t_ptr_int)(on ? 0 : 1),
                          (void *)(t_ptr_int)extra);
        return;
    }
    t_atom_long v = 0;
    if (r->i_flags)
        hashtab_lookuplong(r->i_flags, attrname, &v);
    t_atom_long nv = on ? (v | mask) : (v & ~(t_atom_long)mask);
    if (nv == v && (nv || !r->i_flags))
        return;
    if (!nv) {
        if (r->i_flags)
            hashtab_delete(r->i_flags, attrname);
        return;
    }
    if (!r->i_flags) {
        r->i_flags = hashtab_new(3);
        if (!r->i_flags)
            return;
        hashtab_flags(r->i_flags, OBJ_FLAG_DATA);
    }
    hashtab_storelong(r->i_flags, attrname, nv);
}

symbol *style_namedstyle_locked(object *obj)
{
    symbol *s = nullptr;
    if (obj && object_obex_lookupsym(obj, style_syms().style, &s) == PLIX_ERR_NONE && s)
        return s;
    return style_syms().empty;
}

extern "C" {

long inheritab_getflags(object *obj, symbol *attrname)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return inheritab_getflags_locked(obj, attrname);
}

void inheritab_setflag(object *obj, symbol *attrname, long mask, long on, long extra)
{
    if (obj && !inheritab_get(obj)) {   // the object's own defaults answer; no style data is touched
        inheritab_setflag_locked(obj, attrname, mask, on, extra);
        return;
    }
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    inheritab_setflag_locked(obj, attrname, mask, on, extra);
}

long object_attr_getinherited(object *obj, symbol *attrname)
{
    return (inheritab_getflags(obj, attrname) & 1) ? 0 : 1;
}

t_plixerr object_attr_setinherited(object *obj, symbol *attrname, long inherited, long notify)
{
    if (!obj || !attrname)
        return PLIX_ERR_GENERIC;
    inheritab_setflag(obj, attrname, 1, inherited ? 0 : 1, 0);
    if (notify)
        object_notify(obj, style_syms().attr_modified, object_attr_get(obj, attrname));
    return PLIX_ERR_NONE;
}

/* ---- The getter and the setter ---- */

namespace {

/* The getter's walk; with use_kept the kept answers are asked first and a value a style answered is kept. */
t_plixerr style_getter_walk(object *obj, void *attrv, long *argc, atom **argv, bool use_kept)
{
    auto *attr = (t_attr *)attrv;
    if (!obj || !attr || !argc || !argv)
        return PLIX_ERR_GENERIC;
    const style_symbols &y = style_syms();
    symbol *name = attr->name;
    symbol *classname = object_classname(obj);
    object *current = obj;
    object *asker = obj;
    symbol *key = name;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    // Read under the lock: no change to style data is under way, so what the walk finds belongs to this
    // generation.
    const uint64_t gen = style_generation();
    t_inheritab *record = inheritab_get(obj);
    atom kept[STYLE_READCACHE_ATOMS];
    long nkept = 0;
    if (use_kept && record && style_readcache_find(record, attrv, gen, &nkept, kept)) {
#if PLIX_INVARIANTS
        lock.unlock();
        long nfresh = 0;
        atom *fresh = nullptr;
        const bool same = style_getter_walk(obj, attrv, &nfresh, &fresh, false) == PLIX_ERR_NONE &&
                          nfresh == nkept && std::memcmp(fresh, kept, (size_t)nkept * sizeof(atom)) == 0;
        assert((same || style_generation() != gen) && "a kept answer is what the chain reads");
        if (fresh)
            sysmem_freeptr(fresh);
#endif
        if (copyatoms(nkept, kept, argc, argv) != PLIX_ERR_NONE)
            return PLIX_ERR_GENERIC;
        return *argc > 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    // Kept only when every object along the walk has its inheritance record: flags of an object without one
    // are its own, changed without the style lock.
    bool keepable = use_kept && record != nullptr;
    if (!((record ? flags_in(record, name) : inheritab_getflags_locked(obj, name)) & 1)) {
        symbol *mapped = object_attr_getsym(attr, y.stylemap);
        if (mapped && mapped != y.empty)
            key = mapped;
    }
    bool found = false;
    int hops = 0;   // named styles followed since the last parent
    for (int step = 0; step < STYLE_CHAIN_MAX && !found; step++) {
        if (current != obj && !style_isstyle(current) && !inheritab_get(current))
            keepable = false;
        if (holds_value(current, key, classname, current == obj ? record : nullptr)) {
            found = true;
            break;
        }
        const bool isstyle = style_isstyle(current) != 0;
        symbol *named = isstyle ? ((t_style *)current)->s_parentstyle : style_namedstyle_locked(current);
        if (named && named != y.empty && hops < STYLE_ANCESTRY_MAX) {
            if (t_style *s = style_lookup_locked(current, named)) {
                current = (object *)s;
                hops++;
                continue;
            }
        }
        hops = 0;
        object *parent = nullptr;
        if (style_isstyle(asker)) {
            t_style *p = nullptr;
            if (style_getparent_locked((t_style *)asker, obj, &p) != PLIX_ERR_NONE)
                return PLIX_ERR_GENERIC;
            parent = (object *)p;
        } else {
            auto fn = (getparent_fn)(void *)zgetfn(asker, y.style_getparent);
            if (!fn)
                return PLIX_ERR_GENERIC;
            t_plixerr r = fn(asker, obj, &parent);
            if (r != PLIX_ERR_NONE)
                return r;
        }
        if (!parent || parent == asker)
            return PLIX_ERR_GENERIC;
        current = asker = parent;
    }
    if (!found)
        return PLIX_ERR_GENERIC;
    if (style_isstyle(current)) {
        if (!keepable)
            return style_getvalueof_locked((t_style *)current, key, name, classname, argc, argv, obj);
        // Read into an array of our own, one atom longer than what is kept, so that what is kept is never a
        // shortened copy (a full array may have been cut); any other value, or one that is an object (a
        // fill), is read again the caller's way. A room that is not four atoms reads as a new array would.
        atom room[STYLE_READCACHE_ATOMS + 1];
        long n = STYLE_READCACHE_ATOMS + 1;
        atom *v = room;
        t_plixerr err = style_getvalueof_locked((t_style *)current, key, name, classname, &n, &v, obj);
        bool plain = err == PLIX_ERR_NONE && v == room && n <= STYLE_READCACHE_ATOMS;
        for (long i = 0; plain && i < n; i++)
            plain = atom_gettype(v + i) != A_OBJ;
        if (!plain) {
            if (v && v != room)
                sysmem_freeptr(v);
            return style_getvalueof_locked((t_style *)current, key, name, classname, argc, argv, obj);
        }
        style_readcache_store(record, attrv, gen, n, v);
        if (copyatoms(n, v, argc, argv) != PLIX_ERR_NONE)
            return PLIX_ERR_GENERIC;
        return *argc > 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    lock.unlock();
    if (object_attr_getfill(current, key))
        return own_fill(current, key, argc, argv);
    object *own = object_attr_get(current, key);
    auto get = (getter_fn)(void *)own_getter(own);
    if (!get)
        return PLIX_ERR_GENERIC;
    return get(current, own, argc, argv);
}

} // namespace

t_plixerr object_style_getter(object *obj, void *attrv, long *argc, atom **argv)
{
    return style_getter_walk(obj, attrv, argc, argv, true);
}

t_plixerr object_style_setter(object *obj, void *attrv, long argc, atom *argv)
{
    auto *attr = (t_attr *)attrv;
    if (!obj || !attr || argc < 0 || argc > SHRT_MAX)
        return PLIX_ERR_NONE;
    if (systhread_ismainthread())
        setter_main(obj, attr->name, (short)argc, argv);
    else
        defer(obj, PLIX_METHOD(setter_main), attr->name, (short)argc, argv);
    return PLIX_ERR_NONE;
}

/* ---- Named style ---- */

t_plixerr object_style_attr_getnamedstyle(object *obj, void *, long *argc, atom **argv)
{
    if (!obj || atom_alloc(argc, argv, nullptr) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    atom_setsym(*argv, style_namedstyle_locked(obj));
    *argc = 1;
    return PLIX_ERR_NONE;
}

t_plixerr object_style_attr_setnamedstyle(object *obj, void *, long argc, atom *argv)
{
    if (!obj)
        return PLIX_ERR_GENERIC;
    const style_symbols &y = style_syms();
    symbol *s = argc > 0 && argv ? atom_getsym(argv) : y.empty;
    symbol *current = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(style_lock());
        current = style_namedstyle_locked(obj);
    }
    if (s == y.empty && current == y.empty)
        return PLIX_ERR_NONE;
    const bool box = is_box(obj);
    if (box)
        jbox_prepareforfontchanges((t_jbox *)obj);
    {
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        object_obex_storesym(obj, y.style, s);
    }
    object_updateinherited_forstyle(obj);
    object_attr_setinherited(obj, y.style, 0, 1);
    if (box) {
        jbox_updatesizeafterfontchanges((t_jbox *)obj);
        // Leaving a style sends no attribute notices (nothing is marked inherited anew): the look changes all
        // the same.
        jbox_redraw((t_jbox *)obj);
    } else if (is_patcher(obj)) {
        auto *p = (t_jpatcher *)obj;
        std::vector<void *> boxes(p->p_boxes ? (size_t)linklist_getsize(p->p_boxes) : 0);
        t_atom_long got = boxes.empty() ? 0 : linklist_makearray(p->p_boxes, boxes.data(), (long)boxes.size());
        for (t_atom_long i = 0; i < got; i++)
            jbox_redraw((t_jbox *)boxes[(size_t)i]);
        jpatcher_updatelines(p);
        // Its backgrounds may come from the style it leaves or takes.
        jpatcher_patchernotify(p, psym_locked_bgcolor);
    }
    return PLIX_ERR_NONE;
}

t_plixerr object_style_attr_getparentstyle(object *obj, void *, long *argc, atom **argv)
{
    if (!obj || atom_alloc(argc, argv, nullptr) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    symbol *named = style_namedstyle_locked(obj);
    symbol *out = named;
    if (named != style_syms().empty)
        if (t_style *s = style_lookup_locked(obj, named))
            out = s->s_parentstyle ? s->s_parentstyle : style_syms().empty;
    atom_setsym(*argv, out);
    *argc = 1;
    return PLIX_ERR_NONE;
}

void object_updateinherited_forstyle(object *obj)
{
    if (!obj)
        return;
    {
        std::shared_lock<std::shared_mutex> lock(style_lock());
        symbol *named = style_namedstyle_locked(obj);
        if (named == style_syms().empty || !style_lookup_locked(obj, named))
            return;
    }
    long n = 0;
    symbol **names = nullptr;
    object_attr_getstylenames(obj, &n, &names);
    for (long i = 0; i < n; i++)
        object_attr_setinherited(obj, names[i], 1, 1);
    if (names)
        sysmem_freeptr(names);
}

t_plixerr object_attr_getstylenames(object *obj, long *count, symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!obj || !count || !names)
        return PLIX_ERR_GENERIC;
    auto *t = (t_hashtab *)class_extra_lookup(object_class(obj), style_syms().stylenames);
    if (!t)
        return PLIX_ERR_NONE;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(t, &n, &keys) != PLIX_ERR_NONE || n <= 0) {
        if (keys)
            sysmem_freeptr(keys);
        return PLIX_ERR_NONE;
    }
    std::sort(keys, keys + n, [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    *names = keys;
    *count = n;
    return PLIX_ERR_NONE;
}

long object_attr_isstyleattr(object *obj, symbol *attrname)
{
    if (!obj || !attrname || attrname == style_syms().style || attrname == style_syms().parentstyle)
        return 0;
    return attribute_isstyleattr(object_attr_get(obj, attrname));
}

void object_attr_style_process(object *obj, struct _dictionary *d)
{
    if (!obj || !d || !object_attr_get(obj, style_syms().style) || !dictionary_hasentry(d, style_syms().style))
        return;
    symbol *s = nullptr;
    if (dictionary_getsym(d, style_syms().style, &s) != PLIX_ERR_NONE || !s)
        return;
    set_named(obj, s);
}

object *object_style_attrlookup(object *obj, symbol *attrname)
{
    if (!obj || !attrname)
        return nullptr;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    if (inheritab_getflags_locked(obj, attrname) & 1)
        return object_attr_get(obj, attrname) ? obj : nullptr;
    symbol *named = style_namedstyle_locked(obj);
    return named != style_syms().empty ? (object *)style_lookup_locked(obj, named) : nullptr;
}

object *jpatcher_style_attrlookup(t_jpatcher *x, symbol *attrname)
{
    return object_style_attrlookup((object *)x, attrname);
}

t_plixerr object_style_getparent(object *obj, void *, object **parent)
{
    if (parent)
        *parent = nullptr;
    if (!obj || !parent)
        return PLIX_ERR_GENERIC;
    object *p = nullptr;
    object_obex_lookup(obj, style_syms().pound_P, &p);
    // A box made outside a patcher's construction context has no "#P": its header still names its patcher.
    if (!p && is_box(obj))
        p = (object *)jbox_get_patcher((t_jbox *)obj);
    if (!p)
        return PLIX_ERR_GENERIC;
    *parent = p;
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_style_getparent(t_jpatcher *x, void *, object **parent)
{
    if (!parent)
        return PLIX_ERR_GENERIC;
    *parent = x && x->p_styleoverride ? x->p_styleoverride : (object *)style_getglobal();
    return PLIX_ERR_NONE;
}

void jpatcher_initstyle(t_jpatcher *x)
{
    if (!x)
        return;
    {
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        object_obex_storesym(x, style_syms().style, style_syms().empty);
    }
    object_style_init((object *)x);
}

/* ---- A saved style that lost to another of its name ---- */

void style_applydifferences(t_jpatcher *p, t_jbox *b, symbol *name, struct _dictionary *d)
{
    if (!p || !b || !name || !d)
        return;
    t_style *temp = style_fromdictionary(d);
    if (!temp)
        return;
    symbol *tempname = symbol_unique();
    symbol *tempkey = style_hash((object *)p, tempname);
    {
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        t_hashtab *t = style_gethashtab_locked((object *)p, 1);
        if (!t || hashtab_store(t, tempkey, (object *)temp) != PLIX_ERR_NONE) {
            lock.unlock();
            object_free(temp);
            return;
        }
    }
    auto *obj = (object *)b;
    long n = 0;
    symbol **names = nullptr;
    object_attr_getstylenames(obj, &n, &names);
    std::vector<saved_value> vals;
    for (long i = 0; i < n; i++) {
        if (!object_attr_isstyleattr(obj, names[i]))
            continue;
        saved_value v;
        v.name = names[i];
        v.local = (inheritab_getflags(obj, names[i]) & 1) != 0;
        v.now = read_value(obj, names[i]);
        vals.push_back(v);
    }
    if (names)
        sysmem_freeptr(names);
    // The look under the saved definition, then under the winner: selecting a found style makes every style
    // attribute inherited, so each read is the style's.
    set_named(obj, tempname);
    for (saved_value &v : vals)
        v.old = read_value(obj, v.name);
    set_named(obj, name);
    for (saved_value &v : vals)
        v.fresh = read_value(obj, v.name);
    // Values the box held of its own stay its own; the rest keep the saved definition's look.
    for (saved_value &v : vals) {
        const std::vector<atom> &keep = v.local ? v.now : v.old;
        if (!v.local && !values_differ((long)v.old.size(), v.old.data(), (long)v.fresh.size(), v.fresh.data()))
            continue;
        if (!keep.empty())
            object_attr_setvalueof(obj, v.name, (long)keep.size(), const_cast<atom *>(keep.data()));
    }
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    t_hashtab *t = style_gethashtab_locked((object *)p, 0);
    if (t)
        hashtab_chuckkey(t, tempkey);
    lock.unlock();
    object_free(temp);
}

} // extern "C"
