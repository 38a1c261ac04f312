/*
** Message dispatch: method lookup, the central call, typed calls with argument conversion and the
** "anything" / "doesn't understand" fallbacks, function lookups and notification. Nothing here locks or
** allocates: class tables are read-only once registered, and typed calls convert into a stack array. Each
** thread keeps the class-table entries it looked up (class_fastmess); a kept entry is used only while the
** method tables count (obex_private::g_method_tables) is where it was when the entry was found, and every
** change of a table moves that count, so a kept entry is always what a fresh look-up would give.
*/
#include "kernel/objects/dispatch.h"
#include "kernel/kernel_private.h"
#include "kernel/invariants.h"

#include "kernel/objects/class.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/ptrargs_private.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstring>

extern "C" {
messlist g_mess_nonmethod = {nullptr, PLIX_METHOD(method_false), {0}};
messlist g_mess_free = {nullptr, PLIX_METHOD(object_free), {0}};
messlist g_mess_attr_getdump = {nullptr, nullptr, {A_GIMME, 0}};
messlist g_mess_attr_setvalueof = {nullptr, nullptr, {A_GIMME, 0}};
}

namespace {

/* Compared by hand: this runs on every fallback lookup. */
inline bool has_prefix(const symbol *s, const char *prefix)
{
    const char *t = s->s_name;
    for (; *prefix; prefix++, t++)
        if (*t != *prefix)
            return false;
    return true;
}

inline bool is_creation_receiver(const object *x)
{
    return x == csym_pound_N->s_thing;
}

/* A method object's entry, or null. */
inline messlist *dispatch_entry_of(object *mo)
{
    return mo ? &reinterpret_cast<method_object *>(mo)->mo_entry : nullptr;
}

/* The object's own method objects (its "methods" extra-table entry). */
object *own_method_object(object *x, symbol *s)
{
    object *table = nullptr;
    if (object_obex_lookup(x, csym_methods, &table) || !table)
        return nullptr;
    object *mo = nullptr;
    hashtab_lookup(reinterpret_cast<t_hashtab *>(table), s, &mo);
    return mo;
}

/* Sends "getmethod" with "get" or "set" to an attribute; 0 when it answers nothing. */
method accessor_of(void *attr, bool isget)
{
    using namespace obex_private;
    if (!valid(attr))
        return nullptr;
    return (method)object_method(attr, csym_getmethod, isget ? csym_get : csym_set);
}

method attr_lookup(plixclass *c, object *x, symbol *s, void **attr, long *isget)
{
    if (attr)
        *attr = nullptr;
    if (isget)
        *isget = 0;
    if (!c || !s || (c->c_flags & CLASS_FLAG_NOATTRIBUTES))
        return nullptr;
    bool get = has_prefix(s, "get") && s->s_name[3];
    symbol *name = get ? gensym(s->s_name + 3) : s;
    object *a = nullptr;
    if (c->c_attributes)
        hashtab_lookup(c->c_attributes, name, &a);
    if (!a && x) {
        object *table = nullptr;
        if (!object_obex_lookup(x, csym_attributes, &table) && table)
            hashtab_lookup(reinterpret_cast<t_hashtab *>(table), name, &a);
    }
    if (!a)
        return nullptr;
    method m = accessor_of(a, get);
    if (!m)
        return nullptr;
    if (attr)
        *attr = a;
    if (isget)
        *isget = get;
    return m;
}

/* The class's "decorator" method, when it has one. */
method decorator_of(object *x)
{
    messlist *m = object_mess(x, csym_decorator);
    if (!m || m == &g_mess_nonmethod || !m->m_fun)
        return nullptr;
    return m->m_fun;
}

/* Splits an "obj:" selector into the namespace and name of a registered object; false when it cannot. */
bool split_objsel(symbol *s, symbol **ns, symbol **name)
{
    if (!has_prefix(s, "obj:"))
        return false;
    return reg_object_singlesym_split(s, ns, name) == 0;
}

messlist *class_table_entry(plixclass *c, symbol *s)
{
    if (c->c_methods && c->c_messcount >= 21) {
        object *mo = nullptr;
        hashtab_lookup(c->c_methods, s, &mo);
        return dispatch_entry_of(mo);
    }
    messlist *m = c->c_messlist;
    if (!m)
        return nullptr;
    for (; m->m_sym; m++)
        if (m->m_sym == s)
            return m;
    return nullptr;
}

/* The thread's kept answers of class_fastmess: what the class's table gave for the selector while the method
** tables count (obex_private::g_method_tables) stood at epoch. A slot holds one class and selector; a miss
** (also a kept "none") is looked up and kept in its place. The count is read before the look-up, so that an
** answer found while a table changed is never taken as current once the change is over. */
struct kept_entry {
    plixclass *c;
    symbol *s;
    messlist *table; /* the class's table then: a record laid out by hand at a freed one's place differs */
    messlist *m;
    uint64_t epoch;
};
constexpr unsigned k_kept_bits = 6;
constexpr long k_scan_entries = 8; /* tables of at most this many entries (marker and end included) are read */
// At a fixed offset in the thread's block, as the ports' slots are (ports_private.h): a load, not a call.
__attribute__((tls_model("initial-exec"))) __thread kept_entry t_kept[1u << k_kept_bits];

inline kept_entry &kept_slot(const plixclass *c, const symbol *s)
{
    const uint64_t h =
        (reinterpret_cast<uintptr_t>(c) ^ (reinterpret_cast<uintptr_t>(s) >> 4)) * UINT64_C(0x9E3779B97F4A7C15);
    return t_kept[h >> (64 - k_kept_bits)];
}

/* What kept_fastmess answers for c and s when that is at hand without a call (a short table read, or a kept
** entry still standing); null otherwise, also when the answer is that the table has no entry. */
__attribute__((always_inline)) inline messlist *quick_entry(plixclass *c, symbol *s)
{
    if (c->c_messcount <= k_scan_entries && !(c->c_methods && c->c_messcount >= 21)) {
        messlist *m = c->c_messlist;
        if (m)
            for (; m->m_sym; m++)
                if (m->m_sym == s)
                    return m;
        return nullptr;
    }
    const uint64_t now = obex_private::g_method_tables.load(std::memory_order_acquire);
    const kept_entry &k = kept_slot(c, s);
    if (k.c == c && k.s == s && k.epoch == now && k.table == c->c_messlist)
        return k.m;
    return nullptr;
}

/* class_fastmess for a class that is there, through the thread's kept entries. */
inline messlist *kept_fastmess(plixclass *c, symbol *s)
{
    if (c->c_messcount <= k_scan_entries && !(c->c_methods && c->c_messcount >= 21))
        return class_table_entry(c, s); // a short table is read as fast as a kept entry
    const uint64_t now = obex_private::g_method_tables.load(std::memory_order_acquire);
    kept_entry &k = kept_slot(c, s);
    if (k.c == c && k.s == s && k.epoch == now && k.table == c->c_messlist) {
#if PLIX_INVARIANTS
        assert(k.m == class_table_entry(c, s) && "a kept entry is what the class's table gives");
#endif
        return k.m;
    }
    messlist *m = class_table_entry(c, s);
    k = {c, s, c->c_messlist, m, now};
    return m;
}

messlist *lookup_typed(object *x, symbol *s, long flag, bool quiet);

messlist *lookup_typed(object *x, symbol *s, long flag, bool quiet)
{
    using namespace obex_private;
    if (!valid(x)) {
        if (!quiet)
            bug("typedmess: %s: corrupt object", name_of(s));
        return nullptr;
    }
    if (!s) {
        if (!quiet)
            object_warn(nullptr, "trying to call NULL method");
        return nullptr;
    }
    if (!is_obex(x)) {
        // Classic-form objects have a plain table and no attributes or wrappers.
        messlist *m = getml(x, s);
        if (!m && !flag)
            m = getml(x, csym_anything);
        if (!m && !quiet)
            object_error(x, "doesn't understand \"%s\"", s->s_name);
        return m;
    }
    plixclass *c = class_of(x); // an object of the newer form always has its table
    messlist *m = nullptr;
    if (c->c_flags & CLASS_FLAG_OBJECT_METHOD) {
        messlist *e = dispatch_entry_of(object_getmethod_object(x, s));
        if (e && e->m_type[0] == A_CANT)
            return object_typedwrapper_get(x, s);
        m = e;
    } else {
        m = kept_fastmess(c, s);
        if (m && m->m_type[0] == A_CANT) {
            messlist *w = class_typedwrapper_get(c, s);
            if (w)
                m = w;
        }
    }
    if (m)
        return m;
    if (!(c->c_flags & CLASS_FLAG_NOATTRIBUTES)) {
        void *attr = nullptr;
        long isget = 0;
        if (attr_lookup(c, x, s, &attr, &isget)) {
            messlist *fixed = isget ? &g_mess_attr_getdump : &g_mess_attr_setvalueof;
            symbol *ask = isget ? csym_usercanget : csym_usercanset;
            if (object_method(attr, ask) && fixed->m_fun)
                return fixed;
            flag = 0;
        }
    }
    if (!flag) {
        symbol *ns = nullptr, *name = nullptr;
        if (split_objsel(s, &ns, &name)) {
            void *reg = object_findregistered(ns, name);
            symbol *cname = reg ? object_classname(reg) : csym_emptyname;
            if (cname != csym_emptyname) {
                messlist *found = lookup_typed(x, cname, 0, true);
                if (found && found != class_fastmess(c, csym_anything))
                    return found;
            }
        }
        m = class_fastmess(c, csym_anything);
        if (m)
            return m;
    }
    if (!quiet)
        object_error(x, "doesn't understand \"%s\"", s->s_name);
    return nullptr;
}

/* Calls fn with the converted atoms in their native types: integer class as pointer-sized integers,
** doubles as doubles, in order. Remaining counts the atoms still to be turned into arguments. */
inline t_ptr_int intword(const atom &a)
{
    return a.a_type == A_LONG ? static_cast<t_ptr_int>(a.a_w.w_long) : reinterpret_cast<t_ptr_int>(a.a_w.w_obj);
}

template <bool WithObject, int Remaining, typename... Acc>
struct native_call {
    static void *go(method fn, object *x, const atom *av, Acc... acc)
    {
        if (av->a_type == A_FLOAT)
            return native_call<WithObject, Remaining - 1, Acc..., double>::go(fn, x, av + 1, acc...,
                                                                           av->a_w.w_float);
        return native_call<WithObject, Remaining - 1, Acc..., t_ptr_int>::go(fn, x, av + 1, acc..., intword(*av));
    }
};

template <bool WithObject, typename... Acc>
struct native_call<WithObject, 0, Acc...> {
    static void *go(method fn, object *x, const atom *, Acc... acc)
    {
        if constexpr (WithObject)
            return reinterpret_cast<void *(*)(object *, Acc...)>(reinterpret_cast<void (*)(void)>(fn))(x, acc...);
        else
            return reinterpret_cast<void *(*)(Acc...)>(reinterpret_cast<void (*)(void)>(fn))(acc...);
    }
};

template <bool WithObject, typename... Acc>
void *integer_call(method fn, object *x, const atom *av, long ac, Acc... acc)
{
    if constexpr (sizeof...(Acc) < 8) {
        if (static_cast<long>(sizeof...(Acc)) < ac)
            return integer_call<WithObject>(fn, x, av, ac, acc..., intword(av[sizeof...(Acc)]));
    }
    return native_call<WithObject, 0, Acc...>::go(fn, x, av, acc...);
}

template <bool WithObject, typename... Acc>
void *double_call(method fn, object *x, const atom *av, long ac, Acc... acc)
{
    if constexpr (sizeof...(Acc) < 8) {
        if (static_cast<long>(sizeof...(Acc)) < ac)
            return double_call<WithObject>(fn, x, av, ac, acc..., av[sizeof...(Acc)].a_w.w_float);
    }
    return native_call<WithObject, 0, Acc...>::go(fn, x, av, acc...);
}

template <bool WithObject>
void *call_native(method fn, object *x, symbol *s, long ac, const atom *av)
{
    using namespace obex_private;
    long code = 0;
    bool allint = true, alldouble = true;
    for (long i = 0; i < ac; i++) {
        bool dbl = av[i].a_type == A_FLOAT;
        allint = allint && !dbl;
        alldouble = alldouble && dbl;
        if (i < 15)
            code |= static_cast<long>(dbl ? 2 : 1) << (4 * i);
    }
    switch (ac) {
    case 0: return native_call<WithObject, 0>::go(fn, x, av);
    case 1: return native_call<WithObject, 1>::go(fn, x, av);
    case 2: return native_call<WithObject, 2>::go(fn, x, av);
    case 3: return native_call<WithObject, 3>::go(fn, x, av);
    case 4: return native_call<WithObject, 4>::go(fn, x, av);
    default:
        if (ac <= 8 && allint)
            return integer_call<WithObject>(fn, x, av, ac);
        if (ac <= 8 && alldouble)
            return double_call<WithObject>(fn, x, av, ac);
    }
    error("%s: %d: unknown argument combination", name_of(s), static_cast<int>(code));
    return nullptr;
}

void record_newest(void *o)
{
    newest_set(static_cast<object *>(o));
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- identity */

plixclass *object_class(void *x)
{
    object *o = static_cast<object *>(x);
    if (!o || !o->o_messlist)
        return nullptr;
    return reinterpret_cast<plixclass *>((o->o_messlist - 1)->m_sym);
}

symbol *object_classname(void *x)
{
    plixclass *c = object_class(x);
    return c && c->c_sym ? c->c_sym : csym_emptyname;
}

long object_classname_compare(void *x, symbol *name)
{
    return name && object_classname(x) == name;
}

symbol *class_namespace(plixclass *c)
{
    symbol *ns = c ? static_cast<symbol *>(class_extra_lookup(c, ksym_namespace)) : nullptr;
    return ns ? ns : csym_emptyname;
}

symbol *object_namespace(void *x)
{
    return class_namespace(object_class(x));
}

/* ---------------------------------------------------------------- lookup */

messlist *class_fastmess(plixclass *c, symbol *s)
{
    return c ? kept_fastmess(c, s) : nullptr;
}

messlist *class_mess(plixclass *c, symbol *s)
{
    if (!c || !c->c_messlist)
        return &g_mess_nonmethod;
    if (s == csym_free)
        return &g_mess_free;
    return class_fastmess(c, s);
}

messlist *object_mess(object *x, symbol *s)
{
    plixclass *c = object_class(x);
    if (c && (c->c_flags & CLASS_FLAG_OBJECT_METHOD)) {
        if (s == csym_free)
            return &g_mess_free;
        messlist *m = dispatch_entry_of(object_getmethod_object(x, s));
        return m ? m : &g_mess_nonmethod;
    }
    return class_mess(c, s);
}

object *class_getmethod_object(plixclass *c, symbol *s)
{
    if (!c)
        return nullptr;
    t_hashtab *t = c->c_methods ? c->c_methods : static_cast<t_hashtab *>(class_extra_lookup(c, csym_methods));
    object *mo = nullptr;
    if (t)
        hashtab_lookup(t, s, &mo);
    return mo;
}

object *object_getmethod_object(void *x, symbol *s)
{
    object *o = static_cast<object *>(x);
    plixclass *c = object_class(o);
    if (!c)
        return nullptr;
    if (c->c_flags & CLASS_FLAG_OBJECT_METHOD) {
        object *mo = own_method_object(o, s);
        if (mo)
            return mo;
    }
    return class_getmethod_object(c, s);
}

method class_method(plixclass *c, symbol *s)
{
    if (s == csym_free)
        return PLIX_METHOD(object_free);
    messlist *m = class_mess(c, s);
    return m && m->m_fun ? m->m_fun : PLIX_METHOD(method_false);
}

method class_attr_method(plixclass *c, symbol *s, void **attr, long *isget)
{
    return attr_lookup(c, nullptr, s, attr, isget);
}

method object_attr_method(void *x, symbol *s, void **attr, long *isget)
{
    if (!x) {
        if (attr)
            *attr = nullptr;
        if (isget)
            *isget = 0;
        return nullptr;
    }
    return attr_lookup(object_class(x), static_cast<object *>(x), s, attr, isget);
}

method object_getmethod(void *x, symbol *s)
{
    using namespace obex_private;
    object *o = static_cast<object *>(x);
    if (!o || !o->o_messlist)
        return PLIX_METHOD(method_false);
    if (is_obex(o)) {
        messlist *m = object_mess(o, s);
        method f = m && m->m_fun ? m->m_fun : PLIX_METHOD(method_false);
        if (f == PLIX_METHOD(method_false)) {
            method a = object_attr_method(o, s, nullptr, nullptr);
            if (a)
                return a;
        }
        return f;
    }
    if (is_gmr(o) && g_gmr.bound)
        return (method)g_gmr.getmethod_call(o, s);
    if (s == csym_free)
        return PLIX_METHOD(freeobject);
    return zgetfn(o, s);
}

messlist *getml(object *x, symbol *s)
{
    if (!x || !x->o_messlist)
        return nullptr;
    for (messlist *m = x->o_messlist; m->m_sym; m++)
        if (m->m_sym == s)
            return m;
    return nullptr;
}

method getfn_shared(object *x, symbol *s)
{
    using namespace obex_private;
    if (!is_obex(x)) {
        messlist *m = getml(x, s);
        return m ? m->m_fun : nullptr;
    }
    plixclass *c = object_class(x);
    if (c->c_flags & CLASS_FLAG_OBJECT_METHOD) {
        messlist *own = dispatch_entry_of(own_method_object(x, s));
        if (own)
            return own->m_fun;
    }
    messlist *m = class_fastmess(c, s);
    return m ? m->m_fun : nullptr;
}

method getfn(object *x, symbol *s)
{
    using namespace obex_private;
    if (!valid(x)) {
        bug("getfn (%s): corrupt object", name_of(s));
        return PLIX_METHOD(nullfn);
    }
    method f = getfn_shared(x, s);
    if (!f) {
        object_error(x, "doesn't understand \"%s\"", name_of(s));
        return PLIX_METHOD(nullfn);
    }
    return f;
}

method egetfn(object *x, symbol *s)
{
    using namespace obex_private;
    if (!valid(x)) {
        bug("egetfn (%s): corrupt object", name_of(s));
        return PLIX_METHOD(nullfn);
    }
    method f = getfn_shared(x, s);
    return f ? f : PLIX_METHOD(nullfn);
}

method zgetfn(object *x, symbol *s)
{
    using namespace obex_private;
    if (!valid(x)) {
        bug("zgetfn (%s): corrupt object", name_of(s));
        return PLIX_METHOD(nullfn);
    }
    return getfn_shared(x, s);
}

void *nullfn(void *, ...)
{
    return nullptr;
}

/* ---------------------------------------------------------------- the central call */

void *object_method_imp(void *xv, void *sv, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                        void *p7, void *p8)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    symbol *s = static_cast<symbol *>(sv);
    for (;;) {
        if (!s) {
            object_warn(nullptr, "trying to call NULL method");
            return nullptr;
        }
        if (!x || !x->o_messlist) {
            post("method %s called on invalid object", s->s_name);
            return nullptr;
        }
        if (is_gmr(x) && g_gmr.bound)
            return g_gmr.method_call(x, s, p1, p2, p3, p4, p5, p6, p7, p8);
        if (is_obex(x)) {
            // Common path: a class-table entry, found by pointer comparison (or one hash lookup).
            plixclass *c = reinterpret_cast<plixclass *>((x->o_messlist - 1)->m_sym);
            messlist *m;
            if (!(c->c_flags & CLASS_FLAG_OBJECT_METHOD) && s != g_mess_free.m_sym)
                m = class_fastmess(c, s);
            else
                m = object_mess(x, s);
            if (m && m->m_fun)
                return m->m_fun(x, p1, p2, p3, p4, p5, p6, p7, p8);
            void *attr = nullptr;
            long isget = 0;
            method acc = object_attr_method(x, s, &attr, &isget);
            if (acc) {
                void *r = acc(x, attr, p1, p2, p3, p4, p5, p6, p7, p8);
                if (!isget)
                    object_notify(x, csym_attr_modified, attr);
                return r;
            }
            method dec = decorator_of(x);
            if (dec) {
                object *target = static_cast<object *>(dec(x, s));
                if (!target)
                    return nullptr;
                x = target;
                continue;
            }
            if (s == csym_getvalueof && p1 && p2)
                return (void *)(t_ptr_int)object_getvalueof_default(x, static_cast<long *>(p1),
                                                                     static_cast<atom **>(p2));
            return nullptr;
        }
        // Classic-form objects: table lookup only.
        if (s == csym_free) {
            freeobject(x);
            return nullptr;
        }
        method f = zgetfn(x, s);
        if (f && f != PLIX_METHOD(nullfn))
            return f(x, p1, p2, p3, p4, p5, p6, p7, p8);
        if (g_obex_seams.isnewex(x)) {
            object *inner = g_obex_seams.jbox_get_object(x);
            if (inner && inner != x) {
                x = inner;
                continue;
            }
        }
        return nullptr;
    }
}

void *(object_method)(void *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *r = ptrargs::forward<8>(object_method_imp, ap, x, s);
    va_end(ap);
    return r;
}

/* ---------------------------------------------------------------- direct calls */

method object_method_direct_getmethod(object *x, symbol *s)
{
    using namespace obex_private;
    if (!s) {
        object_warn(nullptr, "trying to call NULL method");
        return PLIX_METHOD(nullfn);
    }
    if (!x || !x->o_messlist) {
        post("method %s called on invalid object", s->s_name);
        return PLIX_METHOD(nullfn);
    }
    if (!is_obex(x))
        return egetfn(x, s);
    messlist *m = object_mess(x, s);
    if (m && m->m_fun)
        return m->m_fun;
    if (object_attr_method(x, s, nullptr, nullptr)) {
        post("not allowed to get attr method %s with object_method_get", s->s_name);
        return PLIX_METHOD(nullfn);
    }
    method dec = decorator_of(x);
    if (dec) {
        object *target = static_cast<object *>(dec(x, s));
        return target ? egetfn(target, s) : PLIX_METHOD(nullfn);
    }
    if (s == csym_getvalueof)
        post("not allowed to get getvalueof method %s with object_method_get", s->s_name);
    return PLIX_METHOD(nullfn);
}

void *object_method_direct_getobject(object *x, symbol *s)
{
    using namespace obex_private;
    if (!x || !x->o_messlist || !is_obex(x))
        return x;
    method dec = decorator_of(x);
    if (!dec || object_attr_method(x, s, nullptr, nullptr))
        return x;
    messlist *m = object_mess(x, s);
    if (m && m->m_fun && m != &g_mess_nonmethod)
        return x;
    return dec(x, s);
}

/* ---------------------------------------------------------------- typed calls */

messlist *typedmess_lookup(object *x, symbol *s, long flag)
{
    return lookup_typed(x, s, flag, false);
}

} // extern "C"

namespace {

/* typedmess past its common case: the whole look-up, with its fallbacks and complaints. */
__attribute__((noinline)) void *typedmess_whole(object *x, symbol *s, short ac, atom *av)
{
    messlist *m = typedmess_lookup(x, s, 0);
    return m ? typedmess_fun(x, m, s, ac, av) : nullptr;
}

} // namespace

extern "C" {

void *typedmess(object *x, symbol *s, short ac, atom *av)
{
    using namespace obex_private;
    // The common case in a frame of none: a valid object of the newer form whose class's table has a plain
    // entry for the selector at hand (what lookup_typed answers before any fallback), and one number into a
    // method of one number of its type called at once. Whatever else takes the whole way.
    if (__builtin_expect(s && valid(x) && is_obex(x), 1)) {
        plixclass *c = class_of(x);
        if (!(c->c_flags & CLASS_FLAG_OBJECT_METHOD)) {
            messlist *m = quick_entry(c, s);
            if (m && m->m_fun && m->m_type[0] != A_CANT) {
#if PLIX_INVARIANTS
                assert(m == lookup_typed(x, s, 0, true) && "the short way finds what the look-up finds");
#endif
                if (ac == 1 && m->m_type[1] == 0 && !is_creation_receiver(x)) {
                    const int type = static_cast<unsigned char>(m->m_type[0]);
                    if (type == A_LONG && av[0].a_type == A_LONG)
                        return kernel_private::fn_cast<void *(*)(object *, t_atom_long)>(m->m_fun)(x, av[0].a_w.w_long);
                    if (type == A_FLOAT && av[0].a_type == A_FLOAT)
                        return kernel_private::fn_cast<void *(*)(object *, double)>(m->m_fun)(x, av[0].a_w.w_float);
                }
                return typedmess_fun(x, m, s, ac, av);
            }
        }
    }
    return typedmess_whole(x, s, ac, av);
}

long typedmess_checkandconverttypes(messlist *m, long ac, atom *av, long *outac, atom *outav)
{
    using namespace obex_private;
    long n = 0;
    long i = 0;
    for (; i < ac; i++) {
        int code = i < MSG_MAXARG ? static_cast<unsigned char>(m->m_type[i]) : 0;
        if (code == 0) {
            *outac = n;
            return -2;
        }
        const atom &a = av[i];
        atom &out = outav[n];
        switch (code) {
        case A_LONG:
        case A_DEFLONG:
            out.a_type = A_LONG;
            if (a.a_type == A_LONG)
                out.a_w.w_long = a.a_w.w_long;
            else if (a.a_type == A_FLOAT)
                out.a_w.w_long = plix_trunc_to_long(a.a_w.w_float);
            else if (a.a_type == A_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#')
                out.a_w.w_long = 0;
            else
                return -1;
            break;
        case A_FLOAT:
        case A_DEFFLOAT:
            out.a_type = A_FLOAT;
            if (a.a_type == A_LONG)
                out.a_w.w_float = static_cast<double>(a.a_w.w_long);
            else if (a.a_type == A_FLOAT)
                out.a_w.w_float = a.a_w.w_float;
            else if (a.a_type == A_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#')
                out.a_w.w_float = 0.0;
            else
                return -1;
            break;
        case A_SYM:
        case A_DEFSYM:
            if (a.a_type != A_SYM)
                return -1;
            out = a;
            break;
        case A_OBJ:
            if (a.a_type == A_OBJ) {
                out = a;
            } else if (a.a_type == A_SYM && a.a_w.w_sym) {
                object *thing = a.a_w.w_sym->s_thing;
                if (!thing) {
                    error("%s: no such object", a.a_w.w_sym->s_name);
                    return -1;
                }
                if (!valid(thing)) {
                    bug("%s: garbage object", a.a_w.w_sym->s_name);
                    return -1;
                }
                out.a_type = A_OBJ;
                out.a_w.w_obj = thing;
            } else {
                return -1;
            }
            break;
        default:
            bug("unknown message argument type");
            return -1;
        }
        n++;
    }
    for (; i < MSG_MAXARG; i++) {
        int code = static_cast<unsigned char>(m->m_type[i]);
        atom &out = outav[n];
        switch (code) {
        case 0:
            *outac = n;
            return 0;
        case A_DEFLONG:
            out.a_type = A_LONG;
            out.a_w.w_long = 0;
            break;
        case A_DEFFLOAT:
            out.a_type = A_FLOAT;
            out.a_w.w_float = 0.0;
            break;
        case A_DEFSYM:
            out.a_type = A_SYM;
            out.a_w.w_sym = csym_emptyname;
            break;
        default:
            return -3;
        }
        n++;
    }
    *outac = n;
    return 0;
}

void *funcall(method fn, symbol *s, long ac, atom *av)
{
    return call_native<false>(fn, nullptr, s, ac, av);
}

void *ob_funcall(method fn, object *x, symbol *s, long ac, atom *av)
{
    return call_native<true>(fn, x, s, ac, av);
}

} // extern "C"

namespace {

/* typedmess_fun past its common case, in a frame of its own (the conversion's array). */
__attribute__((noinline)) void *typed_call(object *x, messlist *m, symbol *s, short ac, atom *av)
{
    using namespace obex_private;
    atom objname;
    symbol *ns = nullptr, *name = nullptr;
    if (ac == 0 && s && has_prefix(s, "obj:") && valid(x) && is_obex(x) &&
        m != class_fastmess(object_class(x), csym_anything) && split_objsel(s, &ns, &name)) {
        // "obj:ns:name" reached a method named after the registered object's class: hand it the name.
        s = m->m_sym;
        objname.a_type = A_SYM;
        objname.a_w.w_sym = name;
        av = &objname;
        ac = 1;
    }
    const bool creation = is_creation_receiver(x);
    int type = static_cast<unsigned char>(m->m_type[0]);
    if (type == A_GIMME || (type >= 65 && type <= 68)) {
        if (creation) {
            void *r = m->m_fun(s, (void *)(t_ptr_int)ac, av);
            record_newest(r);
            return r;
        }
        return m->m_fun(x, s, (void *)(t_ptr_int)ac, av);
    }
    atom conv[TYPEDMESS_MAXARGS];
    long n = 0;
    switch (typedmess_checkandconverttypes(m, ac, av, &n, conv)) {
    case -3:
        object_error(creation ? nullptr : x, "missing arguments for message \"%s\"", name_of(s));
        return nullptr;
    case -1:
        object_error(creation ? nullptr : x, "bad arguments for message \"%s\"", name_of(s));
        return nullptr;
    case -2: {
        symbol *cn = creation ? csym_emptyname : object_classname(x);
        warn("%s: extra arguments for message \"%s\"", cn == csym_emptyname ? "(null)" : cn->s_name, name_of(s));
        break;
    }
    default:
        break;
    }
    if (creation) {
        void *r = funcall(m->m_fun, s, n, conv);
        record_newest(r);
        return r;
    }
    return ob_funcall(m->m_fun, x, s, n, conv);
}

} // namespace

extern "C" {

__attribute__((noinline)) void *typedmess_fun(object *x, messlist *m, symbol *s, short ac, atom *av)
{
    if (!m || !m->m_fun)
        return nullptr;
    const int first = static_cast<unsigned char>(m->m_type[0]);
    // A message with atoms into a method taking them as they are: what the call below does for it (only a
    // message without atoms may be an "obj:" selector to rewrite).
    if (ac > 0 && (first == A_GIMME || (first >= 65 && first <= 68)) && !is_creation_receiver(x))
        return m->m_fun(x, s, (void *)(t_ptr_int)ac, av);
    if (ac == 1 && m->m_type[1] == 0 && !is_creation_receiver(x)) {
        // One number into a method of one number: what the conversion and the call below do, without the
        // table walk (the most common typed call: an "int" or "float" into an object).
        const int type = static_cast<unsigned char>(m->m_type[0]);
        const atom &a = av[0];
        if (type == A_LONG && a.a_type == A_LONG)
            return kernel_private::fn_cast<void *(*)(object *, t_atom_long)>(m->m_fun)(x, a.a_w.w_long);
        if (type == A_FLOAT && (a.a_type == A_FLOAT || a.a_type == A_LONG))
            return kernel_private::fn_cast<void *(*)(object *, double)>(m->m_fun)(
                x, a.a_type == A_FLOAT ? a.a_w.w_float : static_cast<double>(a.a_w.w_long));
        if (type == A_LONG && a.a_type == A_FLOAT)
            return kernel_private::fn_cast<void *(*)(object *, t_atom_long)>(m->m_fun)(
                x, plix_trunc_to_long(a.a_w.w_float));
    }
    return typed_call(x, m, s, ac, av);
}

t_plixerr object_method_typedfun(void *xv, messlist *m, symbol *s, long ac, atom *av, atom *rv)
{
    object *x = static_cast<object *>(xv);
    if (rv) {
        rv->a_type = A_NOTHING;
        rv->a_w.w_long = 0;
    }
    if (!m || !m->m_fun)
        return PLIX_ERR_GENERIC;
    int type = static_cast<unsigned char>(m->m_type[0]);
    if (type == A_GIMME || (type >= 65 && type <= 68)) {
        m->m_fun(x, s, (void *)(t_ptr_int)ac, av);
        return PLIX_ERR_NONE;
    }
    if (type == A_CANT)
        return PLIX_ERR_GENERIC;
    if (type == A_GIMMEBACK) {
        if (!rv)
            return PLIX_ERR_GENERIC;
        return (t_plixerr)(t_ptr_int)m->m_fun(x, s, (void *)(t_ptr_int)ac, av, rv);
    }
    typedmess_fun(x, m, s, static_cast<short>(ac), av);
    return PLIX_ERR_NONE;
}

t_plixerr object_method_typed(void *xv, symbol *s, long ac, atom *av, atom *rv)
{
    object *x = static_cast<object *>(xv);
    if (!s) {
        if (ac > 0 && av && av[0].a_type == A_SYM) {
            s = av[0].a_w.w_sym;
            ac--;
            av++;
        } else if (ac > 0 && av) {
            s = csym_list;
        } else {
            // Neither a selector nor atoms: nothing names a message.
            object_warn(nullptr, "trying to call NULL method");
            return PLIX_ERR_GENERIC;
        }
    }
    if (!x || !x->o_messlist) {
        post("method %s called on invalid object", s->s_name);
        return PLIX_ERR_GENERIC;
    }
    if (rv) {
        rv->a_type = A_NOTHING;
        rv->a_w.w_long = 0;
    }
    messlist *m = typedmess_lookup(x, s, 0);
    if (!m)
        return PLIX_ERR_GENERIC;
    return object_method_typedfun(x, m, s, ac, av, rv);
}

} // extern "C"
