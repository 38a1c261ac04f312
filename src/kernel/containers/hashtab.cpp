/*
** The hash table. Invariants: the slot count is odd and fixed; a key lives in slot (key as unsigned) % count;
** every entry in a slot list has this table as its owner; values are freed only as the table and entry flags
** say, and never as objects unless they carry the object magic word.
*/
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/ptrargs_private.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <mutex>

namespace {

plixclass *s_hashtab_class;
plixclass *s_hashtab_entry_class;

constexpr long OWN_NOFREE = OBJ_FLAG_REF | OBJ_FLAG_DATA;
// Set by hashtab_chuck on the table it is about to free: its entries then let go of their values unfreed,
// whatever their own flags say, so no pass over the entries is needed first. Callers never see or set it.
constexpr long CHUCKING = 0x40000000;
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
        return PLIX_ERR_GENERIC;
    t_hashtab_entry *e = hashtab_entry_new(key, val);
    if (!e)
        return PLIX_ERR_GENERIC;
    e->flags = flags;
    e->parent = x;
    if (linklist_append(*slot, e) < 0) {
        e->value = nullptr; // the value stays the caller's
        freeobject(&e->ob);
        return PLIX_ERR_GENERIC;
    }
    *out = e;
    return PLIX_ERR_NONE;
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

// One slot list's entries, visited with the list locked: each is owned by the table and sits in its key's slot.
struct SlotCheck {
    const t_hashtab *table;
    long slot;
};

void check_entry(void *item, void *ctx)
{
    auto *c = static_cast<const SlotCheck *>(ctx);
    auto *e = static_cast<const t_hashtab_entry *>(item);
    assert(e->parent == c->table && "an entry in a slot list has this table as its owner");
    assert(slot_of(c->table, e->key) == c->slot && "a key lives in slot (key as unsigned) % count");
}

void check_slot(t_hashtab *x, long slot)
{
    SlotCheck c{x, slot};
    linklist_check_items(x->slots[slot], check_entry, &c);
}

void check_shape(const t_hashtab *x)
{
    assert(x->slotcount > 0 && (x->slotcount & 1) && "the slot count is odd");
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
    if (t_linklist **slots = x->slots) {
        t_linklist **p = slots, **end = slots + x->slotcount;
        while (p != end) {
            // A small table's slots are mostly empty: four are passed over at a time.
            if (end - p >= 4 && !((uintptr_t)p[0] | (uintptr_t)p[1] | (uintptr_t)p[2] | (uintptr_t)p[3])) {
                p += 4;
                continue;
            }
            if (t_linklist *list = *p) {
                *p = nullptr;
                freeobject(&list->l_ob);
            }
            p++;
        }
        sysmem_freeptr(slots);
        x->slots = nullptr;
    }
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
}

t_plixerr hashtab_chuck(t_hashtab *x)
{
    if (!x || !x->slots)
        return PLIX_ERR_GENERIC;
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
    // The free function would announce the end a second time; once is the truth.
    x->flags |= OBJ_FLAG_SILENT | CHUCKING;
    object_free(x);
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_clear(t_hashtab *x)
{
    if (!x || !x->slots)
        return PLIX_ERR_GENERIC;
    for (t_atom_long i = 0; i < x->slotcount; i++) {
        if (t_linklist *list = x->slots[i]) {
            x->slots[i] = nullptr;
            freeobject(&list->l_ob);
        }
    }
    if (!(x->flags & OBJ_FLAG_SILENT))
        notify(x, csym_hashtab_free, nullptr);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, x->slotcount, hashtab_check(x));
    return PLIX_ERR_NONE;
}

void hashtab_flags(t_hashtab *x, long flags)
{
    if (x)
        x->flags = flags & ~CHUCKING;
}

long hashtab_getflags(t_hashtab *x) { return x ? (long)(x->flags & ~CHUCKING) : 0; }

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
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, x->slotcount, hashtab_check(x));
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
        return PLIX_ERR_GENERIC;
    bool lookup = !(flags & OBJ_FLAG_NOLOOKUP);
    flags &= ~(long)OBJ_FLAG_NOLOOKUP;
    t_hashtab_entry *e = lookup ? entry_find(x, key) : nullptr;
    if (!e) {
        if (entry_add(x, key, val, flags, &e) != 0)
            return PLIX_ERR_GENERIC;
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
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, 0, hashtab_check_key(x, key));
    return PLIX_ERR_NONE;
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
        return PLIX_ERR_GENERIC;
    t_hashtab_entry *e = entry_find(x, key);
    if (e)
        e->value = val;
    else if (entry_add(x, key, val, 0, &e) != 0)
        return PLIX_ERR_GENERIC;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_new, key);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, 0, hashtab_check_key(x, key));
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_keyflags(t_hashtab *x, symbol *key, long flags)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    e->flags = flags;
    return PLIX_ERR_NONE;
}

// --- looking up ----------------------------------------------------------------------------------------

t_plixerr hashtab_lookupentry(t_hashtab *x, symbol *key, t_hashtab_entry **entry)
{
    if (!entry)
        return PLIX_ERR_GENERIC;
    *entry = entry_find(x, key);
    return *entry ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr hashtab_lookup(t_hashtab *x, symbol *key, object **val)
{
    if (!val)
        return PLIX_ERR_GENERIC;
    *val = nullptr;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    *val = e->value;
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_lookuplong(t_hashtab *x, symbol *key, t_atom_long *val)
{
    if (val)
        *val = 0;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    if (val)
        *val = (t_atom_long)(t_ptr_int)e->value;
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_lookupsym(t_hashtab *x, symbol *key, symbol **val)
{
    if (val)
        *val = nullptr;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    if (val)
        *val = reinterpret_cast<symbol *>(e->value);
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_lookupflags(t_hashtab *x, symbol *key, object **val, long *flags)
{
    if (!val || !flags)
        return PLIX_ERR_GENERIC;
    *val = nullptr;
    *flags = 0;
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    *val = e->value;
    *flags = (long)e->flags;
    return PLIX_ERR_NONE;
}

long hashtab_getkeyflags(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    return e ? (long)e->flags : 0;
}

t_plixerr hashtab_getkeys(t_hashtab *x, long *kc, symbol ***kv)
{
    if (!kc || !kv)
        return PLIX_ERR_NONE;
    t_atom_long size = (x && x->slots) ? hashtab_getsize(x) : 0;
    if (size <= 0) {
        *kc = 0;
        *kv = nullptr;
        return PLIX_ERR_NONE;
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
            return PLIX_ERR_NONE;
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
    return PLIX_ERR_NONE;
}

// --- removing ------------------------------------------------------------------------------------------

t_plixerr hashtab_delete(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    if ((x->flags | e->flags) & OWN_NOFREE)
        e->value = nullptr;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_free, key);
    if (t_linklist *list = slot_list(x, key))
        linklist_deleteobject(list, e); // frees the entry and, through hashtab_entry_free, its value
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, 0, hashtab_check_key(x, key));
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_chuckkey(t_hashtab *x, symbol *key)
{
    t_hashtab_entry *e = entry_find(x, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    if (!silent(x, e))
        notify(x, csym_hashtab_entry_free, key);
    e->value = nullptr;
    if (t_linklist *list = slot_list(x, key))
        linklist_deleteobject(list, e);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, 0, hashtab_check_key(x, key));
    return PLIX_ERR_NONE;
}

// --- visiting ------------------------------------------------------------------------------------------

t_plixerr hashtab_funall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots || !fun)
        return PLIX_ERR_NONE;
    slots_each(x, [&](t_linklist *list) {
        linklist_funall(list, fun, arg);
        return false;
    });
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_funall_sorted(t_hashtab *x, method fun, void *arg, t_cmpfn cmpfn)
{
    if (!x || !fun)
        return PLIX_ERR_NONE;
    t_linklist *list = hashtab_entriestolinklist(x, nullptr);
    if (!list)
        return PLIX_ERR_NONE;
    if (cmpfn)
        linklist_sort(list, cmpfn);
    linklist_funall(list, fun, arg);
    linklist_chuck(list);
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_objfunall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots)
        return PLIX_ERR_NONE;
    symbols_make();
    slots_each(x, [&](t_linklist *list) {
        linklist_methodall_imp(list, ksym_objfun, (void *)fun, arg, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
        return false;
    });
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_methodall_imp(t_hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7)
{
    if (!x || !x->slots)
        return PLIX_ERR_NONE;
    symbols_make();
    slots_each(x, [&](t_linklist *list) {
        linklist_methodall_imp(list, csym_forward, s, p1, p2, p3, p4, p5, p6, p7);
        return false;
    });
    return PLIX_ERR_NONE;
}

t_plixerr(hashtab_methodall)(t_hashtab *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    t_plixerr r = ptrargs::forward<7>(hashtab_methodall_imp, ap, x, s);
    va_end(ap);
    return r;
}

t_plixerr hashtab_findfirst(t_hashtab *x, void **o, t_cmpfn test, void *data)
{
    if (!x || !o || !x->slots)
        return PLIX_ERR_GENERIC;
    *o = nullptr;
    if (!test)
        return PLIX_ERR_GENERIC;
    FindContext ctx{test, data};
    bool found = slots_each(x, [&](t_linklist *list) {
        void *entry = nullptr;
        if (linklist_findfirst(list, &entry, findfirst_value, &ctx) < 0)
            return false;
        *o = static_cast<t_hashtab_entry *>(entry)->value;
        return true;
    });
    return found ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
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
    if (v && !(x->parent && (x->parent->flags & CHUCKING))) {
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
        plixclass *c = class_new("hashtab", PLIX_METHOD(hashtab_new), PLIX_METHOD(hashtab_free), sizeof(t_hashtab), nullptr,
                                 A_CANT, 0);
        plixclass *ce = class_new("hashtab_entry", PLIX_METHOD(hashtab_entry_new), PLIX_METHOD(hashtab_entry_free),
                                  sizeof(t_hashtab_entry), nullptr, A_CANT, 0);
        if (!c || !ce)
            return;
        struct {
            const char *name;
            method fn;
        } const messages[] = {
            {"class_hashtab", PLIX_METHOD(method_true)},
            {"store", PLIX_METHOD(hashtab_store)},
            {"storeflags", PLIX_METHOD(hashtab_storeflags)},
            {"lookup", PLIX_METHOD(hashtab_lookup)},
            {"lookupflags", PLIX_METHOD(hashtab_lookupflags)},
            {"lookupentry", PLIX_METHOD(hashtab_lookupentry)},
            {"delete", PLIX_METHOD(hashtab_delete)},
            {"chuckkey", PLIX_METHOD(hashtab_chuckkey)},
            {"clear", PLIX_METHOD(hashtab_clear)},
            {"chuck", PLIX_METHOD(hashtab_chuck)},
            {"getsize", PLIX_METHOD(hashtab_getsize)},
            {"print", PLIX_METHOD(hashtab_print)},
            {"findfirst", PLIX_METHOD(hashtab_findfirst)},
            {"methodall", PLIX_METHOD(hashtab_methodall_imp)},
            {"funall", PLIX_METHOD(hashtab_funall)},
            {"funall_sorted", PLIX_METHOD(hashtab_funall_sorted)},
            {"objfunall", PLIX_METHOD(hashtab_objfunall)},
            {"getkeys", PLIX_METHOD(hashtab_getkeys)},
            {"readonly", PLIX_METHOD(hashtab_readonly)},
            {"flags", PLIX_METHOD(hashtab_flags)},
            {"getflags", PLIX_METHOD(hashtab_getflags)},
            {"keyflags", PLIX_METHOD(hashtab_keyflags)},
            {"getkeyflags", PLIX_METHOD(hashtab_getkeyflags)},
            {"tolinklist", PLIX_METHOD(hashtab_tolinklist)},
        };
        for (const auto &m : messages)
            class_addmethod(c, m.fn, m.name, A_CANT, 0);
        class_addmethod(ce, PLIX_METHOD(hashtab_entry_forward), "forward", A_CANT, 0);
        class_addmethod(ce, PLIX_METHOD(hashtab_entry_objfun), "objfun", A_CANT, 0);
        c->c_flags |= CLASS_FLAG_NOZERO;
        ce->c_flags |= CLASS_FLAG_NOZERO;
        s_hashtab_class = c;
        s_hashtab_entry_class = ce;
    });
}

plixclass *hashtab_class_get(void) { return s_hashtab_class; }

// --- invariant checks ----------------------------------------------------------------------------------

void hashtab_check(t_hashtab *x)
{
    if (!x || !x->slots)
        return;
    check_shape(x);
    for (t_atom_long i = 0; i < x->slotcount; i++)
        check_slot(x, (long)i);
}

void hashtab_check_key(t_hashtab *x, symbol *key)
{
    if (!x || !x->slots)
        return;
    check_shape(x);
    check_slot(x, slot_of(x, key));
}

plixclass *hashtab_entry_class_get(void) { return s_hashtab_entry_class; }

} // extern "C"
