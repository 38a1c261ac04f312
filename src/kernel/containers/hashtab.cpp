/*
** The hash table. Invariants: the slot count is odd and fixed; a key lives in slot (key as unsigned) % count;
** every entry in a slot list has this table as its owner; values are freed only as the table and entry flags
** say, and never as objects unless they carry the object magic word.
*/
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cstdarg>
#include <cstdint>
#include <mutex>

namespace {

// Kernel functions of any signature are stored and called as the generic method type.
template <class F> method as_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f)); }

plixclass *s_hashtab_class;
plixclass *s_hashtab_entry_class;

constexpr long OWN_NOFREE = OBJ_FLAG_REF | OBJ_FLAG_DATA;
constexpr long OWN_NOMESSAGE = OBJ_FLAG_DATA | OBJ_FLAG_MEMORY;

bool is_object(const void *v) { return v && static_cast<const object *>(v)->o_magic == OB_MAGIC; }

// Plain data (an integer, a symbol) and memory blocks are never read for a magic word: an integer is no
// address, and a block may be shorter than an object header.
bool entry_holds_object(const t_hashtab_entry *e)
{
    if (!e)
        return false;
    long own = (long)(e->flags | (e->parent ? e->parent->flags : 0));
    return !(own & OWN_NOMESSAGE) && is_object(e->value);
}

void symbols_make()
{
    static std::once_flag once;
    std::call_once(once, [] {
    });
}

long slot_of(const t_hashtab *x, const symbol *key)
{
    return (long)((uint64_t)(uintptr_t)key % (uint64_t)x->slotcount);
}

t_linklist *slot_list(const t_hashtab *x, const symbol *key) { return x->slots[slot_of(x, key)]; }

t_hashtab_entry *entry_find(const t_hashtab *x, symbol *key)
{
    if (!x || !x->slots)
        return nullptr;
    t_hashtab_entry *e = nullptr;
    if (t_linklist *list = slot_list(x, key))
        linklist_findfirst_hashkey(list, &e, key);
    return e;
}

bool silent(const t_hashtab *x, const t_hashtab_entry *e)
{
    return ((x->flags | (e ? e->flags : 0)) & OBJ_FLAG_SILENT) != 0;
}

void notify(t_hashtab *x, symbol *msg, void *data)
{
    symbols_make();
    object_notify(x, msg, data);
}

// A new entry owned by x, appended to the key's slot list (made on the first store into the slot).
t_plixerr entry_add(t_hashtab *x, symbol *key, object *val, long flags, t_hashtab_entry **out)
{
    t_linklist **slot = &x->slots[slot_of(x, key)];
    if (!*slot && !(*slot = linklist_new_readonly((long)x->readonly)))
        return -1;
    t_hashtab_entry *e = hashtab_entry_new(key, val);
    if (!e)
        return -1;
    e->flags = flags;
    e->parent = x;
    if (linklist_append(*slot, e) < 0) {
        e->value = nullptr; // the value stays the caller's
        freeobject(&e->ob);
        return -1;
    }
    *out = e;
    return 0;
}

// Visits every slot list in slot order; fn answers true to stop.
template <class Fn> bool slots_each(t_hashtab *x, Fn fn)
{
    for (t_atom_long i = 0; i < x->slotcount; i++)
        if (t_linklist *list = x->slots[i])
            if (fn(list))
                return true;
    return false;
}

// Entries of every slot, in slot and list order, skipping those removed during a running iteration.
template <class Fn> void entries_each(t_hashtab *x, Fn fn)
{
    t_atom_long size = hashtab_getsize(x);
    if (size <= 0)
        return;
    auto **scratch = reinterpret_cast<t_hashtab_entry **>(sysmem_newptr((t_ptr_size)size * sizeof(void *)));
    if (!scratch)
        return;
    slots_each(x, [&](t_linklist *list) {
        t_atom_long n = linklist_makearray(list, reinterpret_cast<void **>(scratch), (long)size);
        for (t_atom_long i = 0; i < n; i++)
            if (scratch[i] && fn(scratch[i]))
                return true;
        return false;
    });
    sysmem_freeptr(scratch);
}

struct FindContext {
    t_cmpfn test;
    void *data;
};

long findfirst_value(void *entry, void *ctx)
{
    auto *c = static_cast<FindContext *>(ctx);
    return c->test(static_cast<t_hashtab_entry *>(entry)->value, c->data);
}

t_linklist *tolinklist(t_hashtab *x, t_linklist *list, bool entries)
{
    if (!x || !x->slots)
        return list;
    entries_each(x, [&](t_hashtab_entry *e) {
        if (!list && !(list = linklist_new()))
            return true;
        linklist_append(list, entries ? static_cast<void *>(e) : static_cast<void *>(e->value));
        return false;
    });
    return list;
}

} // namespace

extern "C" {

// --- construction and settings -------------------------------------------------------------------------

t_hashtab *hashtab_new(t_atom_long slotcount)
{
    if (slotcount <= 0)
        slotcount = HASHTAB_DEFAULT_SLOTS;
    if (!(slotcount & 1))
        slotcount++;
    if ((uint64_t)slotcount > UINT64_MAX / sizeof(void *) / 2)
        return nullptr;
    auto *x = static_cast<t_hashtab *>(object_alloc(s_hashtab_class));
    if (!x)
        return nullptr;
    x->slotcount = slotcount;
    x->readonly = 0;
    x->flags = OBJ_FLAG_SILENT; // nobody can be attached yet: a failed allocation notifies no one
    x->reserved = nullptr;
    x->slots = reinterpret_cast<t_linklist **>(sysmem_newptrclear((t_ptr_size)slotcount * sizeof(t_linklist *)));
    if (!x->slots) {
        freeobject(&x->ob);
        return nullptr;
    }
    x->flags = 0;
    return x;
}

void hashtab_free(t_hashtab *x)
{
    if (!x)
        return;
    if (x->slots) {
        for (t_atom_long i = 0; i < x->slotcount; i++) {
            if (t_linklist *list = x->slots[i]) {
                x->slots[i] = nullptr;
                freeobject(&list->l_ob);
            }
        }
        sysmem_freeptr(x->slots);
        x->slots = nullptr;
    }
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
}

t_plixerr hashtab_chuck(t_hashtab *x)
{
    if (!x || !x->slots)
        return -1;
    slots_each(x, [](t_linklist *list) {
        linklist_funall(list, as_method(hashtab_entry_null), nullptr);
        return false;
    });
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
    // The free function would announce the end a second time; once is the truth.
    x->flags |= OBJ_FLAG_SILENT;
    object_free(x);
    return 0;
}

t_plixerr hashtab_clear(t_hashtab *x)
{
    if (!x || !x->slots)
        return -1;
    for (t_atom_long i = 0; i < x->slotcount; i++) {
        if (t_linklist *list = x->slots[i]) {
            x->slots[i] = nullptr;
            freeobject(&list->l_ob);
        }
    }
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
    return 0;
}

void hashtab_flags(t_hashtab *x, long flags)
{
    if (x)
        x->flags = flags;
}

long hashtab_getflags(t_hashtab *x) { return x ? (long)x->flags : 0; }

void hashtab_readonly(t_hashtab *x, long readonly)
{
    if (!x)
        return;
    x->readonly = readonly;
    if (x->slots)
        slots_each(x, [readonly](t_linklist *list) {
            linklist_readonly(list, readonly);
            return false;
        });
}

t_atom_long hashtab_getsize(t_hashtab *x)
{
    if (!x || !x->slots)
        return 0;
    t_atom_long n = 0;
    slots_each(x, [&n](t_linklist *list) {
        n += linklist_getsize(list);
        return false;
    });
    return n;
}

// --- storing -------------------------------------------------------------------------------------------

t_plixerr hashtab_storeflags(t_hashtab *x, symbol *key, object *val, long flags)
{
    if (!x || !x->slots)
        return -1;
    bool lookup = !(flags & OBJ_FLAG_NOLOOKUP);
    flags &= ~(long)OBJ_FLAG_NOLOOKUP;
    t_hashtab_entry *e = lookup ? entry_find(x, key) : nullptr;
    if (!e) {
        if (entry_add(x, key, val, flags, &e) != 0)
            return -1;
    } else {
        object *old = e->value;
        long own = (long)(x->flags | e->flags);
        if (old != val && !(own & OWN_NOFREE)) {
            if (own & OBJ_FLAG_MEMORY)
                sysmem_freeptr(old);
            else if (is_object(old))
                object_free(old);
        }
        e->value = val;
        e->flags = flags;
    }
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_new, key);
    return 0;
}

t_plixerr hashtab_store(t_hashtab *x, symbol *key, object *val) { return hashtab_storeflags(x, key, val, 0); }

t_plixerr hashtab_storelong(t_hashtab *x, symbol *key, t_atom_long val)
{
    return hashtab_storeflags(x, key, reinterpret_cast<object *>((t_ptr_int)val), OBJ_FLAG_DATA);
}

t_plixerr hashtab_storesym(t_hashtab *x, symbol *key, symbol *val)
{
    return hashtab_storeflags(x, key, reinterpret_cast<object *>(val), OBJ_FLAG_DATA);
}

t_plixerr hashtab_store_safe(t_hashtab *x, symbol *key, object *val)
{
    if (!x || !x->slots)
        return -1;
    t_hashtab_entry *e = entry_find(x, key);
    if (e)
        e->value = val;
    else if (entry_add(x, key, val, 0, &e) != 0)
        return -1;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_new, key);
    return 0;
}

t_plixerr hashtab_keyflags(t_hashtab *x, symbol *key, long flags)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    e->flags = flags;
    return 0;
}

// --- looking up ----------------------------------------------------------------------------------------

t_plixerr hashtab_lookupentry(t_hashtab *x, symbol *key, t_hashtab_entry **entry)
{
    if (!entry)
        return -1;
    *entry = entry_find(x, key);
    return *entry ? 0 : -1;
}

t_plixerr hashtab_lookup(t_hashtab *x, symbol *key, object **val)
{
    if (!val)
        return -1;
    *val = nullptr;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    *val = e->value;
    return 0;
}

t_plixerr hashtab_lookuplong(t_hashtab *x, symbol *key, t_atom_long *val)
{
    if (val)
        *val = 0;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    if (val)
        *val = (t_atom_long)(t_ptr_int)e->value;
    return 0;
}

t_plixerr hashtab_lookupsym(t_hashtab *x, symbol *key, symbol **val)
{
    if (val)
        *val = nullptr;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    if (val)
        *val = reinterpret_cast<symbol *>(e->value);
    return 0;
}

t_plixerr hashtab_lookupflags(t_hashtab *x, symbol *key, object **val, long *flags)
{
    if (!val || !flags)
        return -1;
    *val = nullptr;
    *flags = 0;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    *val = e->value;
    *flags = (long)e->flags;
    return 0;
}

long hashtab_getkeyflags(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    return e ? (long)e->flags : 0;
}

t_plixerr hashtab_getkeys(t_hashtab *x, long *kc, symbol ***kv)
{
    if (!kc || !kv)
        return 0;
    t_atom_long size = (x && x->slots) ? hashtab_getsize(x) : 0;
    if (size <= 0) {
        *kc = 0;
        *kv = nullptr;
        return 0;
    }
    symbol **result = *kv;
    long capacity = *kc;
    bool allocated = false;
    if (capacity <= 0 || !result) {
        result = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)size * sizeof(symbol *)));
        capacity = (long)size;
        allocated = true;
        if (!result) {
            *kc = 0;
            *kv = nullptr;
            return 0;
        }
    }
    long written = 0;
    entries_each(x, [&](t_hashtab_entry *e) {
        if (written >= capacity)
            return true;
        result[written++] = e->key;
        return false;
    });
    if (allocated && written == 0) {
        sysmem_freeptr(result);
        result = nullptr;
    }
    *kc = written;
    *kv = result;
    return 0;
}

// --- removing ------------------------------------------------------------------------------------------

t_plixerr hashtab_delete(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    if ((x->flags | e->flags) & OWN_NOFREE)
        e->value = nullptr;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_free, key);
    if (t_linklist *list = slot_list(x, key))
        linklist_deleteobject(list, e); // frees the entry and, through hashtab_entry_free, its value
    return 0;
}

t_plixerr hashtab_chuckkey(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return -1;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_free, key);
    e->value = nullptr;
    if (t_linklist *list = slot_list(x, key))
        linklist_deleteobject(list, e);
    return 0;
}

// --- visiting ------------------------------------------------------------------------------------------

t_plixerr hashtab_funall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots || !fun)
        return 0;
    slots_each(x, [&](t_linklist *list) {
        linklist_funall(list, fun, arg);
        return false;
    });
    return 0;
}

t_plixerr hashtab_funall_sorted(t_hashtab *x, method fun, void *arg, t_cmpfn cmpfn)
{
    if (!x || !fun)
        return 0;
    t_linklist *list = hashtab_entriestolinklist(x, nullptr);
    if (!list)
        return 0;
    if (cmpfn)
        linklist_sort(list, cmpfn);
    linklist_funall(list, fun, arg);
    linklist_chuck(list);
    return 0;
}

t_plixerr hashtab_objfunall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots)
        return 0;
    symbols_make();
    slots_each(x, [&](t_linklist *list) {
        linklist_methodall_imp(list, ksym_objfun, (void *)fun, arg, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
        return false;
    });
    return 0;
}

t_plixerr hashtab_methodall_imp(t_hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7)
{
    if (!x || !x->slots)
        return 0;
    symbols_make();
    slots_each(x, [&](t_linklist *list) {
        linklist_methodall_imp(list, csym_forward, s, p1, p2, p3, p4, p5, p6, p7);
        return false;
    });
    return 0;
}

t_plixerr(hashtab_methodall)(t_hashtab *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *p[7];
    for (auto &a : p)
        a = va_arg(ap, void *);
    va_end(ap);
    return hashtab_methodall_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
}

t_plixerr hashtab_findfirst(t_hashtab *x, void **o, t_cmpfn test, void *data)
{
    if (!x || !o || !x->slots)
        return -1;
    *o = nullptr;
    if (!test)
        return -1;
    FindContext ctx{test, data};
    bool found = slots_each(x, [&](t_linklist *list) {
        void *entry = nullptr;
        if (linklist_findfirst(list, &entry, findfirst_value, &ctx) < 0)
            return false;
        *o = static_cast<t_hashtab_entry *>(entry)->value;
        return true;
    });
    return found ? 0 : -1;
}

t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *list) { return tolinklist(x, list, false); }

t_linklist *hashtab_entriestolinklist(t_hashtab *x, t_linklist *list) { return tolinklist(x, list, true); }

void hashtab_print(t_hashtab *x)
{
    if (!x || !x->slots)
        return;
    long total = 0, used = 0, most = 0;
    for (t_atom_long i = 0; i < x->slotcount; i++) {
        t_linklist *list = x->slots[i];
        if (!list)
            continue;
        long n = (long)linklist_getsize(list);
        post("slot[%d] contains %d entries", (int)i, (int)n);
        total += n;
        used++;
        if (n > most)
            most = n;
    }
    post("total size is %d entries", (int)total);
    post("using %d out of %d slots", (int)used, (int)x->slotcount);
    post("average entries per non-empty slot is %f", used ? (double)total / (double)used : 0.0);
    post("maximum entries in a slot is %d", (int)most);
}

// --- entries -------------------------------------------------------------------------------------------

t_hashtab_entry *hashtab_entry_new(symbol *key, object *val)
{
    auto *x = static_cast<t_hashtab_entry *>(object_alloc(s_hashtab_entry_class));
    if (!x)
        return nullptr;
    x->key = key;
    x->value = val;
    x->flags = 0;
    x->parent = nullptr;
    return x;
}

void hashtab_entry_free(t_hashtab_entry *x)
{
    if (!x)
        return;
    object *v = x->value;
    long own = (long)(x->flags | (x->parent ? x->parent->flags : 0));
    if (v) {
        if (own & OBJ_FLAG_MEMORY) // memory wins over reference and data here
            sysmem_freeptr(v);
        else if (!(own & OWN_NOFREE) && is_object(v))
            freeobject(v);
    }
    x->value = nullptr;
    x->flags = 0;
    x->parent = nullptr;
}

void *hashtab_entry_forward(t_hashtab_entry *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7)
{
    if (!entry_holds_object(x))
        return nullptr;
    return object_method_imp(x->value, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
}

void *hashtab_entry_objfun(t_hashtab_entry *x, method fun, void *arg)
{
    if (fun && entry_holds_object(x))
        fun(x->value, arg);
    return nullptr;
}

void hashtab_entry_null(t_hashtab_entry *x)
{
    if (x)
        x->value = nullptr;
}

// --- the classes ---------------------------------------------------------------------------------------

void hashtab_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        symbols_make();
        plixclass *c = class_new("hashtab", as_method(hashtab_new), as_method(hashtab_free), sizeof(t_hashtab), nullptr,
                                 A_CANT, 0);
        plixclass *ce = class_new("hashtab_entry", as_method(hashtab_entry_new), as_method(hashtab_entry_free),
                                  sizeof(t_hashtab_entry), nullptr, A_CANT, 0);
        if (!c || !ce)
            return;
        struct {
            const char *name;
            method fn;
        } const messages[] = {
            {"class_hashtab", as_method(method_true)},
            {"store", as_method(hashtab_store)},
            {"storeflags", as_method(hashtab_storeflags)},
            {"lookup", as_method(hashtab_lookup)},
            {"lookupflags", as_method(hashtab_lookupflags)},
            {"lookupentry", as_method(hashtab_lookupentry)},
            {"delete", as_method(hashtab_delete)},
            {"chuckkey", as_method(hashtab_chuckkey)},
            {"clear", as_method(hashtab_clear)},
            {"chuck", as_method(hashtab_chuck)},
            {"getsize", as_method(hashtab_getsize)},
            {"print", as_method(hashtab_print)},
            {"findfirst", as_method(hashtab_findfirst)},
            {"methodall", as_method(hashtab_methodall_imp)},
            {"funall", as_method(hashtab_funall)},
            {"funall_sorted", as_method(hashtab_funall_sorted)},
            {"objfunall", as_method(hashtab_objfunall)},
            {"getkeys", as_method(hashtab_getkeys)},
            {"readonly", as_method(hashtab_readonly)},
            {"flags", as_method(hashtab_flags)},
            {"getflags", as_method(hashtab_getflags)},
            {"keyflags", as_method(hashtab_keyflags)},
            {"getkeyflags", as_method(hashtab_getkeyflags)},
            {"tolinklist", as_method(hashtab_tolinklist)},
        };
        for (const auto &m : messages)
            class_addmethod(c, m.fn, m.name, A_CANT, 0);
        class_addmethod(ce, as_method(hashtab_entry_forward), "forward", A_CANT, 0);
        class_addmethod(ce, as_method(hashtab_entry_objfun), "objfun", A_CANT, 0);
        c->c_flags |= CLASS_FLAG_NOZERO;
        ce->c_flags |= CLASS_FLAG_NOZERO;
        s_hashtab_class = c;
        s_hashtab_entry_class = ce;
    });
}

plixclass *hashtab_class_get(void) { return s_hashtab_class; }

plixclass *hashtab_entry_class_get(void) { return s_hashtab_entry_class; }

} // extern "C"
