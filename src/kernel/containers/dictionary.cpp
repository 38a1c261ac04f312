/*
** Dictionaries. Every entry is in the order list once; while the dictionary is indexed every key is in the
** hash table once too, and before that (at most DICTIONARY_LISTED_MAX entries) the table holds none and has
** no slot array, keys are found by walking the list, and the table's watchers hear of new and removed keys
** all the same. The table itself is made only when first needed (indexing, or someone asking for it to
** watch it): until then d_indexed holds minus the slot count it is to have, and the order list's read-only
** mode is the one it will take. Storing an existing key rewrites that entry in place, so order never
** changes on replacement. Converting getters turn string objects into symbols but keep the replaced objects
** for the entry until its value next changes, so text pointers handed out earlier stay valid while the
** entry is unchanged.
*/
#include "kernel/containers/dictionary.h"
#include "kernel/kernel_private.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/containers/nesting.h"
#include "kernel/invariants.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/binbuf.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

plixclass *s_dict_class;
plixclass *s_entry_class;
std::atomic<long> s_instances{0};

bool is_class(const atom *a, symbol *name)
{
    return a->a_type == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == name;
}

/* The same for an entry's value; a raw memory block is no object and never asked its class. */
bool entry_is_class(const t_dictionary_entry *e, symbol *name)
{
    return !(e->flags & DICTIONARY_FLAG_MEMORY) && is_class(&e->value, name);
}

bool indexed(const t_dictionary *d) { return __atomic_load_n(&d->d_indexed, __ATOMIC_ACQUIRE) > 0; }

t_hashtab *table_now(const t_dictionary *d) { return __atomic_load_n(&d->d_hashtab, __ATOMIC_ACQUIRE); }

/* The slot count the dictionary's table has, or will have when made. */
long table_slots(const t_dictionary *d)
{
    if (t_hashtab *t = table_now(d))
        return (long)t->slotcount;
    long wanted = -__atomic_load_n(&d->d_indexed, __ATOMIC_ACQUIRE);
    return wanted > 0 ? wanted : DICTIONARY_DEFAULT_SLOTS;
}

/* Not indexed yet: the table, when it is made, gets this many slots. */
void want_slots(t_dictionary *d, long slots)
{
    assert(!indexed(d) && !table_now(d));
    __atomic_store_n(&d->d_indexed, slots > 0 ? -slots : 0, __ATOMIC_RELEASE);
}

long key_is(void *entry, void *key) { return static_cast<t_dictionary_entry *>(entry)->key == key; }

/* The entry of a key, or null. */
t_dictionary_entry *find(t_dictionary *d, symbol *key)
{
    if (!d || !key)
        return nullptr;
    void *e = nullptr;
    if (!indexed(d)) {
        linklist_findfirst(d->d_linklist, &e, key_is, key);
        return (t_dictionary_entry *)e;
    }
    if (hashtab_lookup(d->d_hashtab, key, (object **)&e) != 0)
        return nullptr;
    return (t_dictionary_entry *)e;
}

/* Tells the table's watchers what storing into or removing from the table would have told them. */
void notify_unindexed(t_dictionary *d, symbol *msg, symbol *key)
{
    t_hashtab *t = table_now(d);
    if (t && !(t->flags & OBJ_FLAG_SILENT))   // no table yet: nobody can be watching it
        object_notify(t, msg, key);
}

/* The table of a dictionary: its slot array waits until the entries go into it (index_all), since most
** dictionaries never hold more than a few keys and the array was most of what an empty one cost. */
t_hashtab *new_table(long slots)
{
    t_hashtab *t = hashtab_new(slots > 0 ? slots : DICTIONARY_DEFAULT_SLOTS);
    if (t)
        kernel_private::hashtab_dropslots(t);
    return t;
}

/* Frees the table, never the entries (the order list owns them). One without a slot array holds nothing:
** freed whole, it tells its watchers of its end once, as chucking a table does. */
void free_table(t_hashtab *t)
{
    if (t && !t->slots)
        object_free(t);
    else
        hashtab_chuck(t);
}

/* The dictionary's table, made now when it has none (with the slot count asked for and the order list's
** read-only mode); null when memory runs out. Two threads asking at once get the same table. */
t_hashtab *ensure_table(t_dictionary *d)
{
    if (t_hashtab *t = table_now(d))
        return t;
    t_hashtab *t = new_table(table_slots(d));
    if (!t)
        return nullptr;
    t->readonly = d->d_linklist && d->d_linklist->l_readonly ? 1 : 0;
    t_hashtab *expected = nullptr;
    if (!__atomic_compare_exchange_n(&d->d_hashtab, &expected, t, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        free_table(t);
        return expected;
    }
    return t;
}

/* Every listed entry into the table, once the list has grown too long to walk; 0 or -1 (nothing changed). */
t_plixerr index_all(t_dictionary *d)
{
    t_hashtab *t = ensure_table(d);
    if (!t)
        return PLIX_ERR_GENERIC;
    if (!t->slots && !(t->slots = (t_hashtab_entry **)sysmem_newptrclear((t_ptr_size)t->slotcount * sizeof(t_hashtab_entry *))))
        return PLIX_ERR_GENERIC;
    std::vector<void *> items((size_t)linklist_getsize(d->d_linklist));
    long n = items.empty() ? 0 : (long)linklist_makearray(d->d_linklist, items.data(), (long)items.size());
    // The keys are not new: the watchers hear nothing of their move into the table.
    const long flags = hashtab_getflags(t);
    hashtab_flags(t, flags | OBJ_FLAG_SILENT);
    t_plixerr r = PLIX_ERR_NONE;
    for (long i = 0; i < n && !r; i++) {
        auto *e = (t_dictionary_entry *)items[(size_t)i];
        if (e && hashtab_storeflags(t, e->key, (object *)e, OBJ_FLAG_REF | OBJ_FLAG_NOLOOKUP) != 0) {
            while (i-- > 0)
                if (items[(size_t)i])
                    hashtab_chuckkey(t, ((t_dictionary_entry *)items[(size_t)i])->key);
            r = PLIX_ERR_GENERIC;
        }
    }
    hashtab_flags(t, flags);
    if (!r)
        __atomic_store_n(&d->d_indexed, 1, __ATOMIC_RELEASE);
    return r;
}

/* Takes the key out of the table (or tells the table's watchers, while it holds no entry). */
void unindex(t_dictionary *d, symbol *key)
{
    if (indexed(d))
        hashtab_chuckkey(d->d_hashtab, key);
    else
        notify_unindexed(d, csym_hashtab_entry_free, key);
}

/* String objects that conversions replaced by symbols, kept until their entry's value changes: held here by
** entry, not in every entry, since only the few entries whose owned text was read as a symbol have any. An
** entry that has some carries kFlagRetired. Never destroyed: entries may still be freed while the process ends. */
constexpr long kFlagRetired = 1L << 30;

struct RetiredObjects {
    std::mutex lock;
    std::unordered_map<const t_dictionary_entry *, std::vector<object *>> by_entry;
};

RetiredObjects &retired_objects()
{
    static RetiredObjects *r = new RetiredObjects;
    return *r;
}

void retire_entry(t_dictionary_entry *e, object *o)
{
    RetiredObjects &r = retired_objects();
    try {
        std::lock_guard<std::mutex> hold(r.lock);
        r.by_entry[e].push_back(o);
    } catch (const std::bad_alloc &) { /* cannot keep it: freeing now is what the conversion always did */
        object_free(o);
        return;
    }
    e->flags |= kFlagRetired;
}

/* Frees what conversions retired from the entry. */
void free_retired(t_dictionary_entry *e)
{
    if (!(e->flags & kFlagRetired))
        return;
    std::vector<object *> gone;
    {
        RetiredObjects &r = retired_objects();
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = r.by_entry.find(e);
        if (it != r.by_entry.end()) {
            gone.swap(it->second);
            r.by_entry.erase(it);
        }
    }
    for (object *o : gone)
        object_free(o);
    e->flags &= ~kFlagRetired;
}

/* A string atom becomes the symbol of its text. A string the entry owns is retired to the entry (freed when
** the value next changes); one that belongs to someone else is left to its owner. */
void convert_atom(t_dictionary_entry *e, atom *a, bool owned)
{
    if (!is_class(a, csym_string))
        return;
    object *o = a->a_w.w_obj;
    const char *t = string_getptr((t_string *)o);
    a->a_type = A_SYM;
    a->a_w.w_sym = gensym(t ? t : "");
    if (owned)
        retire_entry(e, o);
}

void convert_entry(t_dictionary_entry *e)
{
    if (e->flags & DICTIONARY_FLAG_MEMORY)
        return;   // a raw block is no object: it is never asked its class
    bool owned = !(e->flags & (DICTIONARY_FLAG_REF | DICTIONARY_FLAG_REF2 | DICTIONARY_FLAG_MEMORY));
    if (is_class(&e->value, csym_atomarray)) {
        auto *aa = (t_atomarray *)e->value.a_w.w_obj;
        bool owns = aa->flags & ATOMARRAY_FLAG_FREECHILDREN;
        for (t_atom_long i = 0; i < aa->ac; i++)
            convert_atom(e, aa->av + i, owns);
    } else {
        convert_atom(e, &e->value, owned);
    }
}

/* Frees the value by its flags and whatever conversions retired; the entry then holds nothing. */
void free_value(t_dictionary_entry *e)
{
    if (e->value.a_type == A_OBJ && e->value.a_w.w_obj && !(e->flags & (DICTIONARY_FLAG_REF | DICTIONARY_FLAG_REF2))) {
        if (e->flags & DICTIONARY_FLAG_MEMORY)
            sysmem_freeptr(e->value.a_w.w_obj);
        else
            nesting_free(e->value.a_w.w_obj);   // nested containers: without recursion
    }
    free_retired(e);
    e->value.a_type = A_NOTHING;
    e->value.a_w.w_long = 0;
    e->flags = 0;
}

void dictionary_entry_free(t_dictionary_entry *e) { free_value(e); }

t_dictionary_entry *entry_new(symbol *key, const atom *value, long flags)
{
    auto *e = (t_dictionary_entry *)object_alloc(s_entry_class);
    if (!e)
        return nullptr;
    e->key = key;
    e->value = *value;
    e->flags = flags;
    return e;
}

void free_dictionary(t_dictionary *d)
{
    if (d->d_hashtab)
        free_table(d->d_hashtab);
    if (d->d_linklist)
        object_free(d->d_linklist);
    d->d_hashtab = nullptr;
    d->d_linklist = nullptr;
    if (d->d_mutex)
        systhread_mutex_free(d->d_mutex);
    d->d_mutex = nullptr;
    s_instances--;
}

/* Deep copies without recursion: a dictionary or atom array value is made empty where it goes and filled later
** from the copier's queues, so values nested any number of levels deep copy on a bounded stack. */
struct Copier {
    std::vector<std::pair<t_dictionary *, t_dictionary *>> dicts;  /* source and the copy to fill */
    std::vector<std::pair<t_atomarray *, t_atomarray *>> arrays;

    object *copy(object *o);
    void entry(t_dictionary *dst, t_dictionary_entry *e, const char *who);
    void fill(t_atomarray *src, t_atomarray *dst);
    void run();
};

struct CopyArgs {
    t_dictionary *dst;
    symbol **keys;   /* copy-entries: only these */
    bool unique;     /* copy-unique: only keys dst lacks */
    Copier *copier;
};

/* The copy of an owned object value: containers as empty copies queued for filling, anything else cloned. */
object *Copier::copy(object *o)
{
    symbol *c = object_classname(o);
    if (c == csym_dictionary) {
        auto *src = (t_dictionary *)o;
        t_dictionary *d = dictionary_new_hashsize(table_slots(src));
        if (d)
            dicts.emplace_back(src, d);
        return (object *)d;
    }
    if (c == csym_atomarray) {
        auto *src = (t_atomarray *)o;
        t_atomarray *a = atomarray_new((long)src->ac, src->av);
        if (a) {
            a->flags = src->flags;
            arrays.emplace_back(src, a);
        }
        return (object *)a;
    }
    return (object *)object_clone(o);
}

/* Copies one entry as clone, copy, merge and copy-entries do: owned objects copied, references shared. */
void Copier::entry(t_dictionary *dst, t_dictionary_entry *e, const char *who)
{
    atom v = e->value;
    if (v.a_type != A_OBJ) {
        dictionary_appendatom_flags(dst, e->key, &v, 0);
        return;
    }
    if (e->flags & (DICTIONARY_FLAG_REF | DICTIONARY_FLAG_REF2)) {
        dictionary_appendatom_flags(dst, e->key, &v, e->flags);
        return;
    }
    if (e->flags & DICTIONARY_FLAG_MEMORY) {
        /* a raw block is never sent messages: the copy gets its own copy of the bytes */
        t_ptr_size n = sysmem_ptrsize((t_ptr)v.a_w.w_obj);
        t_ptr b = n ? sysmem_newptr(n) : nullptr;
        if (b)
            std::memcpy(b, v.a_w.w_obj, n);
        v.a_w.w_obj = (object *)b;
        dictionary_appendatom_flags(dst, e->key, &v, b ? DICTIONARY_FLAG_MEMORY : 0);
        return;
    }
    object *o = v.a_w.w_obj;
    object *c = o ? copy(o) : nullptr;
    if (!c)
        cpost("%s: non-clonable entity for key %s; class is %s\n", who, e->key->s_name,
              o ? object_classname(o)->s_name : "<NULL>");
    v.a_w.w_obj = c;
    dictionary_appendatom_flags(dst, e->key, &v, 0);
}

void Copier::fill(t_atomarray *src, t_atomarray *dst)
{
    for (t_atom_long i = 0; i < dst->ac && i < src->ac; i++) {
        if (dst->av[i].a_type != A_OBJ)
            continue;
        object *o = src->av[i].a_w.w_obj;
        object *c = o ? copy(o) : nullptr;
        if (!c)
            cpost("atomarray_clone: non-clonable entity; class is %s\n", o ? object_classname(o)->s_name : "<NULL>");
        dst->av[i].a_w.w_obj = c;
    }
}

void *copy_cb(t_dictionary_entry *e, CopyArgs *a)
{
    if (a->keys) {
        bool found = false;
        for (symbol **k = a->keys; *k; k++)
            if (*k == e->key) {
                found = true;
                break;
            }
        if (!found)
            return nullptr;
    }
    if (a->unique) {
        if (dictionary_hasentry(a->dst, e->key))
            return nullptr;
        a->copier->entry(a->dst, e, "dictionary_copyunique_cb");
    } else {
        a->copier->entry(a->dst, e, "dictionary_clone_cb");
    }
    return nullptr;
}

/* Fills the queued copies until none is left; filling one may queue more. */
void Copier::run()
{
    while (!dicts.empty() || !arrays.empty()) {
        if (!arrays.empty()) {
            auto [src, dst] = arrays.back();
            arrays.pop_back();
            fill(src, dst);
            continue;
        }
        auto [src, dst] = dicts.back();
        dicts.pop_back();
        CopyArgs a{dst, nullptr, false, this};
        linklist_funall(src->d_linklist, PLIX_METHOD(copy_cb), &a);
    }
}

t_plixerr copy_all(t_dictionary *src, t_dictionary *dst, symbol **keys, bool unique)
{
    Copier c;
    CopyArgs a{dst, keys, unique, &c};
    linklist_funall(src->d_linklist, PLIX_METHOD(copy_cb), &a);
    c.run();
    return PLIX_ERR_NONE;
}

/* Path errors go to the caller's buffer, which holds DICTIONARY_ERRSTR_SIZE bytes. */
void path_error(char *errstr, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void path_error(char *errstr, const char *fmt, ...)
{
    if (!errstr)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(errstr, DICTIONARY_ERRSTR_SIZE, fmt, ap);
    va_end(ap);
}

t_plixerr dictionary_serializeblob_m(t_dictionary *d, t_handle *h) { return dictionary_serializeblob(d, h); }

} // namespace

extern "C" {

long dictionary_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        atomarray_init();
        string_initclass();

        plixclass *e = class_new("dictionary_entry", nullptr, PLIX_METHOD(dictionary_entry_free),
                                 (long)sizeof(t_dictionary_entry), nullptr, A_CANT, 0);
        e->c_tiny = 1;
        e->c_flags |= kernel_private::CLASS_FLAG_RECORDS | kernel_private::CLASS_FLAG_CONTAINED;
        class_addmethod(e, PLIX_METHOD(dictionary_entry_getkey), "getkey", A_CANT, 0);
        class_addmethod(e, PLIX_METHOD(dictionary_entry_getvalue), "getvalue", A_CANT, 0);
        class_addmethod(e, PLIX_METHOD(dictionary_entry_getvalues), "getvalues", A_CANT, 0);
        class_register(csym_nobox, e);
        s_entry_class = e;

        plixclass *c = class_new("dictionary", PLIX_METHOD(dictionary_new), PLIX_METHOD(free_dictionary),
                                 (long)sizeof(t_dictionary), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendlong), "appendlong", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendfloat), "appendfloat", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendsym), "appendsym", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendatom), "appendatom", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendattribute), "appendattribute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendatoms), "appendatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appendatomarray), "appendatomarray", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_appenddictionary), "appenddictionary", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getlong), "getlong", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getfloat), "getfloat", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getsym), "getsym", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getatom), "getatom", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getattribute), "getattribute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getatoms), "getatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_copyatoms), "copyatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getatomarray), "getatomarray", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getdictionary), "getdictionary", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_get_ex), "get_ex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getentrycount), "getentrycount", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getkeys), "getkeys", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_getkeys_ordered), "getorderedkeys", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_freekeys), "freekeys", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_deleteentry), "deleteentry", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_clear), "clear", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_funall), "funall", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_clone), "object_clone", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_clone), "newcopy", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_copyunique), "copyunique", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_readonly), "readonly", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_serializeblob_m), "serializeblob", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(dictionary_deserializeblob), "deserializeblob", A_CANT, 0);
        c->c_flags |= kernel_private::CLASS_FLAG_RECORDS;
        class_register(csym_nobox, c);
        s_dict_class = c;
    });
    return 0;
}

t_dictionary *dictionary_new(void) { return dictionary_new_hashsize(0); }

t_dictionary *dictionary_new_hashsize(long slots)
{
    dictionary_initclass();
    auto *d = (t_dictionary *)object_alloc(s_dict_class);
    if (!d)
        return nullptr;
    d->d_hashtab = nullptr;
    d->d_linklist = linklist_new();
    d->d_mutex = nullptr;
    d->d_indexed = 0;
    want_slots(d, slots);
    s_instances++;
    if (!d->d_linklist) {
        object_free(d);
        return nullptr;
    }
    return d;
}

long dictionary_instancecount(void) { return s_instances.load(); }

t_hashtab *dictionary_table(t_dictionary *d) { return d ? ensure_table(d) : nullptr; }

} // extern "C"

t_dictionary *dictionary_new_unlocked(long slots)
{
    dictionary_initclass();
    auto *d = (t_dictionary *)object_alloc(s_dict_class);
    if (!d)
        return nullptr;
    d->d_hashtab = nullptr;   /* made read-only like the list, when first needed */
    d->d_linklist = linklist_new_readonly(1);
    d->d_mutex = nullptr;
    d->d_indexed = 0;
    want_slots(d, slots);
    s_instances++;
    if (!d->d_linklist) {
        object_free(d);
        return nullptr;
    }
    return d;
}

extern "C" {

t_dictionary *dictionary_prototypefromclass(plixclass *c)
{
    if (!c)
        return nullptr;
    dictionary_initclass();
    auto *d = (t_dictionary *)class_extra_lookup(c, csym_prototype);
    if (d)
        return d;
    d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_readonly(d, 1);
    class_extra_store(c, csym_prototype, d);
    return d;
}

/* ---- Storing ---- */

t_plixerr dictionary_appendatom_flags(t_dictionary *d, symbol *key, atom *value, long flags)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_DICTIONARY, dictionary_getentrycount(d), dictionary_check(d));
    if (!d || !key || !value)
        return PLIX_ERR_GENERIC;
    atom v = *value;
    flags &= ~kFlagRetired;   /* another entry's flags, copied: what it retired stays its own */
    if (flags == DICTIONARY_FLAG_OWNEDCLONE && v.a_type == A_OBJ) {
        object *o = v.a_w.w_obj;
        object *c = o ? (object *)object_clone(o) : nullptr;
        if (c) {
            v.a_w.w_obj = c;
        } else {
            cpost("dictionary_appendatom_flags: non-clonable object; class is %s\n", object_classname(o)->s_name);
            flags = DICTIONARY_FLAG_REF;
        }
    }
    t_dictionary_entry *e = find(d, key);
    if (e) {
        free_value(e);
        e->value = v;
        e->flags = flags;
        t_hashtab_entry *he = nullptr;
        if (!indexed(d))
            notify_unindexed(d, csym_hashtab_entry_new, key);
        else if (hashtab_lookupentry(d->d_hashtab, key, &he) == 0 && he && !(he->flags & OBJ_FLAG_SILENT))
            object_notify(d->d_hashtab, csym_hashtab_entry_new, key);
        return PLIX_ERR_NONE;
    }
    e = entry_new(key, &v, flags);
    if (!e)
        return PLIX_ERR_GENERIC;
    t_plixerr r = 0;
    if (!indexed(d) && linklist_getsize(d->d_linklist) >= DICTIONARY_LISTED_MAX)
        r = index_all(d);
    if (r == 0 && !indexed(d)) {
        if (linklist_append(d->d_linklist, e) < 0)
            r = -1;
        else
            notify_unindexed(d, csym_hashtab_entry_new, key);
    } else if (r == 0) {
        r = hashtab_storeflags(d->d_hashtab, key, (object *)e, OBJ_FLAG_REF | OBJ_FLAG_NOLOOKUP);
        if (r == 0 && linklist_append(d->d_linklist, e) < 0) {
            hashtab_chuckkey(d->d_hashtab, key);
            r = -1;
        }
    }
    if (r != 0) { /* the caller keeps its value */
        e->value.a_type = A_NOTHING;
        e->flags = 0;
        object_free(e);
    }
    return r;
}

t_plixerr dictionary_appendatom(t_dictionary *d, symbol *key, atom *value)
{
    return dictionary_appendatom_flags(d, key, value, 0);
}

t_plixerr dictionary_appendlong(t_dictionary *d, symbol *key, t_atom_long value)
{
    atom a;
    atom_setlong(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_plixerr dictionary_appendfloat(t_dictionary *d, symbol *key, double value)
{
    atom a;
    atom_setfloat(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_plixerr dictionary_appendsym(t_dictionary *d, symbol *key, symbol *value)
{
    atom a;
    atom_setsym(&a, value);
    return dictionary_appendatom_flags(d, key, &a, 0);
}

t_plixerr dictionary_appendobject_flags(t_dictionary *d, symbol *key, object *value, long flags)
{
    atom a;
    atom_setobj(&a, value);
    return dictionary_appendatom_flags(d, key, &a, flags);
}

t_plixerr dictionary_appendobject(t_dictionary *d, symbol *key, object *value)
{
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_plixerr dictionary_appendstring(t_dictionary *d, symbol *key, const char *value)
{
    if (!d || !key)
        return PLIX_ERR_GENERIC;
    t_string *s = string_new(value ? value : "");
    if (!s)
        return PLIX_ERR_GENERIC;
    t_plixerr r = dictionary_appendobject_flags(d, key, (object *)s, 0);
    if (r)
        object_free(s);
    return r;
}

t_plixerr dictionary_appendatomarray(t_dictionary *d, symbol *key, object *value)
{
    dictionary_initclass();
    if (!value || object_classname(value) != csym_atomarray)
        return PLIX_ERR_GENERIC;
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_plixerr dictionary_appenddictionary(t_dictionary *d, symbol *key, object *value)
{
    dictionary_initclass();
    if (!value || object_classname(value) != csym_dictionary)
        return PLIX_ERR_GENERIC;
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_plixerr dictionary_appendatoms(t_dictionary *d, symbol *key, long argc, atom *argv)
{
    return dictionary_appendatoms_flags(d, key, argc, argv, 0);
}

t_plixerr dictionary_appendatoms_flags(t_dictionary *d, symbol *key, long argc, atom *argv, long flags)
{
    if (!d || !key || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // The atoms go straight into the array's own block: a copy made first, to be copied again and freed, cost
    // every entry of a list an allocation more.
    t_atomarray *aa = atomarray_new(argc, argv);
    if (!aa)
        return PLIX_ERR_GENERIC;
    if (aa->ac != argc) { /* no memory for the atoms: nothing is stored */
        object_free(aa);
        return PLIX_ERR_GENERIC;
    }
    if (flags == DICTIONARY_FLAG_OWNEDCLONE && argc > 0) {
        long n = (long)aa->ac;
        atom *own = aa->av;
        cloneatoms(argc, argv, &n, &own);   // into the array's atoms: each object replaced by its clone
        assert(n == argc && own == aa->av);
    }
    if (!(flags & (DICTIONARY_FLAG_REF | DICTIONARY_FLAG_REF2)))
        atomarray_flags(aa, ATOMARRAY_FLAG_FREECHILDREN);
    t_plixerr r = dictionary_appendobject_flags(d, key, (object *)aa, 0);
    if (r) {
        atomarray_flags(aa, 0); /* the caller's objects stay the caller's */
        object_free(aa);
    }
    return r;
}

t_plixerr dictionary_appendbinbuf(t_dictionary *d, symbol *key, t_binbuf *b)
{
    if (!d || !key || !b)
        return PLIX_ERR_GENERIC;
    std::vector<atom> atoms;
    long typeidx = 0, dataoff = 0;
    atom a;
    while (binbuf_getatom(b, &typeidx, &dataoff, &a) == 0)
        atoms.push_back(a);
    if (atoms.empty())
        return PLIX_ERR_GENERIC;
    return dictionary_appendatoms(d, key, (long)atoms.size(), atoms.data());
}

t_plixerr dictionary_appendattribute_frozen(t_dictionary *d, symbol *key, symbol *attrname, long frozen, object *obj)
{
    if (!d || !key || !attrname || !obj)
        return PLIX_ERR_GENERIC;
    object *attr = object_attr_get(obj, attrname);
    if (!attr)
        return PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    /* asked for the frozen value: the frozen one when the attribute is frozen, else the current one */
    t_plixerr r = frozen ? object_attr_getvalueof_frozen(obj, attrname, 0, &ac, &av)
                         : object_attr_getvalueof(obj, attrname, &ac, &av);
    if (ac <= 0 || !av) {
        sysmem_freeptr(av);
        return r;
    }
    if (ac > 1 || object_classname(attr) == csym_attr_offset_array)
        r = dictionary_appendatoms_flags(d, key, ac, av, DICTIONARY_FLAG_OWNEDCLONE);
    else
        r = dictionary_appendatom_flags(d, key, av, DICTIONARY_FLAG_OWNEDCLONE);
    sysmem_freeptr(av);
    return r;
}

t_plixerr dictionary_appendattribute(t_dictionary *d, symbol *key, symbol *attrname, object *obj)
{
    return dictionary_appendattribute_frozen(d, key, attrname, 0, obj);
}

/* ---- Reading ---- */

t_plixerr dictionary_getatom(t_dictionary *d, symbol *key, atom *value)
{
    t_dictionary_entry *e = find(d, key);
    if (!e || !value)
        return PLIX_ERR_GENERIC;
    convert_entry(e);
    *value = e->value;
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getlong(t_dictionary *d, symbol *key, t_atom_long *value)
{
    atom a;
    if (!value || dictionary_getatom(d, key, &a))
        return PLIX_ERR_GENERIC;
    *value = atom_getlong(&a);
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getfloat(t_dictionary *d, symbol *key, double *value)
{
    atom a;
    if (!value || dictionary_getatom(d, key, &a))
        return PLIX_ERR_GENERIC;
    *value = atom_getfloat(&a);
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getsym(t_dictionary *d, symbol *key, symbol **value)
{
    atom a;
    if (!value || dictionary_getatom(d, key, &a))
        return PLIX_ERR_GENERIC;
    if (a.a_type != A_SYM) {
        *value = csym_emptyname;
        return PLIX_ERR_GENERIC;
    }
    *value = a.a_w.w_sym;
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getstring(t_dictionary *d, symbol *key, const char **value)
{
    t_dictionary_entry *e = find(d, key);
    if (!e || !value)
        return PLIX_ERR_GENERIC;
    const atom &a = e->value;
    static const char *const dollars[10] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
    switch (a.a_type) {
    case A_SYM:
        *value = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        break;
    case A_SEMI:
        *value = ";";
        break;
    case A_COMMA:
        *value = ",";
        break;
    case A_DOLLAR:
        *value = dollars[(a.a_w.w_long >= 0 && a.a_w.w_long <= 9) ? a.a_w.w_long : 0];
        break;
    case A_DOLLSYM: {
        std::string s = "$";
        s += a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        *value = gensym(s.c_str())->s_name;
        break;
    }
    case A_OBJ:
        if (entry_is_class(e, csym_string)) {
            const char *t = string_getptr((t_string *)a.a_w.w_obj);
            *value = t ? t : "";
        } else {
            *value = "";
        }
        break;
    default:
        *value = "";
        break;
    }
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getobject(t_dictionary *d, symbol *key, object **value)
{
    if (!value)
        return PLIX_ERR_GENERIC;
    *value = nullptr;
    /* objects are handed out as stored: converting here would turn the text of binary data into a symbol */
    t_dictionary_entry *e = find(d, key);
    if (!e || e->value.a_type != A_OBJ)
        return PLIX_ERR_GENERIC;
    *value = e->value.a_w.w_obj;
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getatomarray(t_dictionary *d, symbol *key, object **value)
{
    t_plixerr r = dictionary_getobject(d, key, value);
    if (r)
        return r;
    return object_classname(*value) == csym_atomarray ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr dictionary_getdictionary(t_dictionary *d, symbol *key, object **value)
{
    t_plixerr r = dictionary_getobject(d, key, value);
    if (r)
        return r;
    return object_classname(*value) == csym_dictionary ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr dictionary_getatoms(t_dictionary *d, symbol *key, long *argc, atom **argv)
{
    return dictionary_getatoms_ext(d, key, 1, argc, argv);
}

void dictionary_entry_getvalues_ext(t_dictionary_entry *e, long stringstosymbols, long *argc, atom **argv)
{
    if (!e || !argc || !argv)
        return;
    if (stringstosymbols)
        convert_entry(e);
    if (entry_is_class(e, csym_atomarray)) {
        auto *aa = (t_atomarray *)e->value.a_w.w_obj;
        *argc = (long)aa->ac;
        *argv = aa->av;
    } else {
        *argc = 1;
        *argv = &e->value;
    }
}

t_plixerr dictionary_getatoms_ext(t_dictionary *d, symbol *key, long stringstosymbols, long *argc, atom **argv)
{
    if (!d || !key || !argc || !argv)
        return PLIX_ERR_GENERIC;
    t_dictionary_entry *e = find(d, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    dictionary_entry_getvalues_ext(e, stringstosymbols, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_copyatoms(t_dictionary *d, symbol *key, long *argc, atom **argv)
{
    long n = 0;
    atom *v = nullptr;
    if (!argc || !argv || dictionary_getatoms(d, key, &n, &v))
        return PLIX_ERR_GENERIC;
    return copyatoms(n, v, argc, argv);
}

t_plixerr dictionary_get_ex(t_dictionary *d, symbol *key, long *ac, atom **av, char *errstr)
{
    if (!d || !key || !ac || !av)
        return PLIX_ERR_GENERIC;
    const char *name = key->s_name;
    t_dictionary *cur = d;
    const char *last = name;
    char buf[2049];
    if (std::strstr(name, "::")) {
        std::snprintf(buf, sizeof buf, "%s", name);
        char *p = buf;
        for (;;) {
            char *sep = std::strstr(p, "::");
            if (!sep) {
                last = p;
                break;
            }
            *sep = 0;
            /* a step that names an element of an array: key[n] */
            size_t len = std::strlen(p);
            char *lb = std::strrchr(p, '[');
            object *next = nullptr;
            if (len > 0 && p[len - 1] == ']' && lb) {
                long index = 0;
                std::sscanf(lb + 1, "%ld", &index);
                *lb = 0;
                long n = 0;
                atom *v = nullptr;
                dictionary_getatoms(cur, gensym(p), &n, &v);
                if (index < 0 || index >= n) {
                    path_error(errstr, "index %ld out of range for dictionary named %.200s", index, p);
                    return PLIX_ERR_GENERIC;
                }
                if (v[index].a_type != A_OBJ || !v[index].a_w.w_obj) {
                    path_error(errstr, "index %ld for dictionary named %.200s is not itself a dictionary",
                                      index, p);
                    return PLIX_ERR_GENERIC;
                }
                next = v[index].a_w.w_obj;
                if (object_classname(next) != csym_dictionary) { /* a walk must only ever enter dictionaries */
                    path_error(errstr, "index %ld for dictionary named %.200s is not itself a dictionary",
                                      index, p);
                    return PLIX_ERR_GENERIC;
                }
            } else if (dictionary_getdictionary(cur, gensym(p), &next) != 0) {
                path_error(errstr, "no dictionary named %.200s, cannot get value", p);
                return PLIX_ERR_GENERIC;
            }
            cur = (t_dictionary *)next;
            p = sep + 2;
        }
    }
    /* the last step may address one element: key[n] */
    std::string k = last;
    long index = -1;
    if (!k.empty() && k.back() == ']') {
        size_t lb = k.find('[');
        if (lb != std::string::npos) {
            index = 0;
            std::sscanf(k.c_str() + lb + 1, "%ld", &index);
            k.resize(lb);
        }
    }
    long n = *ac;
    atom *v = *av;
    if (dictionary_getatoms(cur, gensym(k.c_str()), &n, &v) == 0) {
        *ac = n;
        *av = v;
        if (index >= 0 && n > 0) {
            if (index < n) {
                *ac = 1;
                *av = v + index;
            } else {
                *ac = 0;
                *av = nullptr;
            }
        }
    }
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_getattribute(t_dictionary *d, symbol *key, symbol *attrname, object *obj)
{
    if (!obj)
        return PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    if (!d || dictionary_getatoms(d, key, &ac, &av) != 0) {
        auto *proto = (t_dictionary *)class_extra_lookup(object_class(obj), csym_prototype);
        if (!proto || dictionary_getatoms(proto, key, &ac, &av) != 0)
            return PLIX_ERR_GENERIC;
    }
    return object_attr_setvalueof(obj, attrname, ac, av);
}

t_plixerr dictionary_getdeflong(t_dictionary *d, symbol *key, t_atom_long *value, t_atom_long def)
{
    t_plixerr r = dictionary_getlong(d, key, value);
    if (r && value)
        *value = def;
    return r;
}

t_plixerr dictionary_getdeffloat(t_dictionary *d, symbol *key, double *value, double def)
{
    t_plixerr r = dictionary_getfloat(d, key, value);
    if (r && value)
        *value = def;
    return r;
}

t_plixerr dictionary_getdefsym(t_dictionary *d, symbol *key, symbol **value, symbol *def)
{
    t_plixerr r = dictionary_getsym(d, key, value);
    if (r && value)
        *value = def;
    return r;
}

t_plixerr dictionary_getdefstring(t_dictionary *d, symbol *key, const char **value, const char *def)
{
    t_plixerr r = dictionary_getstring(d, key, value);
    if (r && value)
        *value = def;
    return r;
}

t_plixerr dictionary_getdefatom(t_dictionary *d, symbol *key, atom *value, atom *def)
{
    t_plixerr r = dictionary_getatom(d, key, value);
    if (r && value && def)
        *value = *def;
    return r;
}

t_plixerr dictionary_getdefatoms(t_dictionary *d, symbol *key, long *argc, atom **argv, atom *def)
{
    t_plixerr r = dictionary_getatoms(d, key, argc, argv);
    if (r && argv)
        *argv = def;
    return r;
}

t_plixerr dictionary_copydefatoms(t_dictionary *d, symbol *key, long *argc, atom **argv, atom *def)
{
    return dictionary_getdefatoms(d, key, argc, argv, def);
}

t_dictionary_entry *dictionary_getentry(t_dictionary *d, symbol *key) { return find(d, key); }

long dictionary_hasentry(t_dictionary *d, symbol *key) { return find(d, key) ? 1 : 0; }

void dictionary_prefetchkey(t_dictionary *d, symbol *key)
{
    // A dictionary not indexed yet finds its keys in its short list, which needs nothing asked for.
    if (d && key && indexed(d))
        hashtab_prefetchkey(table_now(d), key, 0);
}

long dictionary_entryisstring(t_dictionary *d, symbol *key)
{
    t_dictionary_entry *e = find(d, key);
    return e && entry_is_class(e, csym_string) ? 1 : 0;
}

long dictionary_entryisatomarray(t_dictionary *d, symbol *key)
{
    t_dictionary_entry *e = find(d, key);
    return e && entry_is_class(e, csym_atomarray) ? 1 : 0;
}

long dictionary_entryisdictionary(t_dictionary *d, symbol *key)
{
    t_dictionary_entry *e = find(d, key);
    return e && entry_is_class(e, csym_dictionary) ? 1 : 0;
}

/* ---- Keys, order and iteration ---- */

t_atom_long dictionary_getentrycount(t_dictionary *d) { return d ? linklist_getsize(d->d_linklist) : 0; }

t_plixerr dictionary_getkeys(t_dictionary *d, long *numkeys, symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return PLIX_ERR_GENERIC;
    *numkeys = 0;
    *keys = nullptr;
    if (!indexed(d))
        return dictionary_getkeys_ordered(d, numkeys, keys);
    if (hashtab_getsize(d->d_hashtab) == 0)
        return PLIX_ERR_NONE;
    return hashtab_getkeys(d->d_hashtab, numkeys, keys);
}

t_plixerr dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return PLIX_ERR_GENERIC;
    *numkeys = 0;
    *keys = nullptr;
    long n = (long)linklist_getsize(d->d_linklist);
    if (n == 0)
        return PLIX_ERR_NONE;
    auto **items = (void **)sysmem_newptr((t_ptr_size)n * sizeof(void *));
    auto **out = (symbol **)sysmem_newptr((t_ptr_size)n * sizeof(symbol *));
    if (!items || !out) {
        sysmem_freeptr(items);
        sysmem_freeptr(out);
        return PLIX_ERR_GENERIC;
    }
    long got = (long)linklist_makearray(d->d_linklist, items, n);
    for (long i = 0; i < got; i++)
        out[i] = ((t_dictionary_entry *)items[i])->key;
    sysmem_freeptr(items);
    *numkeys = got < 0 ? 0 : got;
    *keys = out;
    return PLIX_ERR_NONE;
}

void dictionary_freekeys(t_dictionary *, long, symbol **keys) { sysmem_freeptr(keys); }

symbol *dictionary_getorderedkey(t_dictionary *d, long index)
{
    if (!d)
        return nullptr;
    auto *e = (t_dictionary_entry *)linklist_getindex(d->d_linklist, index);
    return e ? e->key : nullptr;
}

void dictionary_funall(t_dictionary *d, method fun, void *arg)
{
    if (d && fun)
        linklist_funall(d->d_linklist, fun, arg);
}

symbol *dictionary_entry_getkey(t_dictionary_entry *x) { return x ? x->key : nullptr; }

void dictionary_entry_getvalue(t_dictionary_entry *x, atom *value)
{
    if (x && value)
        *value = x->value;
}

void dictionary_entry_getvalues(t_dictionary_entry *x, long *argc, atom **argv)
{
    dictionary_entry_getvalues_ext(x, 1, argc, argv);
}

/* ---- Removing ---- */

t_plixerr dictionary_deleteentry(t_dictionary *d, symbol *key)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_DICTIONARY, dictionary_getentrycount(d), dictionary_check(d));
    t_dictionary_entry *e = find(d, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    unindex(d, key);
    linklist_deleteobject(d->d_linklist, e);
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_chuckentry(t_dictionary *d, symbol *key)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_DICTIONARY, dictionary_getentrycount(d), dictionary_check(d));
    t_dictionary_entry *e = find(d, key);
    if (!e)
        return PLIX_ERR_GENERIC;
    atom_setlong(&e->value, 0);
    unindex(d, key);
    linklist_deleteobject(d->d_linklist, e);
    return PLIX_ERR_NONE;
}

t_plixerr dictionary_clear(t_dictionary *d)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_DICTIONARY, dictionary_getentrycount(d), dictionary_check(d));
    if (!d)
        return PLIX_ERR_GENERIC;
    long readonly = d->d_linklist ? (long)d->d_linklist->l_readonly : 0;
    if (d->d_hashtab)
        free_table(d->d_hashtab);
    object_free(d->d_linklist);
    d->d_hashtab = nullptr;
    d->d_linklist = linklist_new();
    __atomic_store_n(&d->d_indexed, 0, __ATOMIC_RELEASE);
    if (readonly)
        dictionary_readonly(d, 1);
    return PLIX_ERR_NONE;
}

/* ---- Copying ---- */

t_dictionary *dictionary_clone(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_dictionary *c = dictionary_new();
    if (c)
        dictionary_clone_to_existing(d, c);
    return c;
}

t_plixerr dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dst)
{
    if (!src || !dst || src == dst)
        return PLIX_ERR_GENERIC;
    dictionary_clear(dst);   /* leaves dst without a table: it is made with the source's slot count */
    want_slots(dst, table_slots(src));
    return copy_all(src, dst, nullptr, false);
}

t_plixerr dictionary_copy_to_existing(t_dictionary *src, t_dictionary *dst)
{
    if (!src || !dst || src == dst)
        return PLIX_ERR_GENERIC;
    return copy_all(src, dst, nullptr, false);
}

t_plixerr dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dst)
{
    return dictionary_copy_to_existing(src, dst);
}

t_plixerr dictionary_copyunique(t_dictionary *dst, t_dictionary *src)
{
    if (!src || !dst || src == dst)
        return PLIX_ERR_GENERIC;
    return copy_all(src, dst, nullptr, true);
}

t_atomarray *dictionary_clonearray(t_atomarray *x)
{
    if (!x)
        return nullptr;
    t_atomarray *y = atomarray_new((long)x->ac, x->av);
    if (!y)
        return nullptr;
    y->flags = x->flags;
    Copier c;
    c.arrays.emplace_back(x, y);
    c.run();
    return y;
}

t_plixerr dictionary_copyentries(t_dictionary *src, t_dictionary *dst, symbol **keys)
{
    if (!src || !dst || src == dst || !keys)
        return PLIX_ERR_GENERIC;
    return copy_all(src, dst, keys, false);
}

/* ---- Other ---- */

t_plixerr dictionary_readonly(t_dictionary *d, long readonly)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_DICTIONARY, dictionary_getentrycount(d), dictionary_check(d));
    if (!d)
        return PLIX_ERR_GENERIC;
    if (t_hashtab *t = table_now(d))
        hashtab_readonly(t, readonly);
    linklist_readonly(d->d_linklist, readonly);
    return PLIX_ERR_NONE;
}

/* ---- Invariant checks ---- */

/* Every entry is in the order list once and found under its own key. Indexed, the table holds as many live
** entries as the list (entries deleted during an iteration stay on as empty elements until it ends, so only
** live ones count); not indexed, it holds none and the list at most DICTIONARY_LISTED_MAX. */
void dictionary_check(t_dictionary *d)
{
    if (!d)
        return;
    assert(d->d_linklist && "a dictionary has its order list");
    assert((!indexed(d) || d->d_hashtab) && "an indexed dictionary has its table");
    if (d->d_hashtab)
        hashtab_check(d->d_hashtab);
    struct Count {
        t_dictionary *d;
        t_atom_long n;
        std::vector<symbol *> keys;   /* a listed dictionary's keys so far: each once */
    } table{d, 0, {}}, order{d, 0, {}};
    table.n = d->d_hashtab ? hashtab_getsize(d->d_hashtab) : 0;
    if (!indexed(d)) {
        assert(table.n == 0 && "the table of a dictionary that is not indexed holds no entry");
        assert(linklist_getsize(d->d_linklist) <= DICTIONARY_LISTED_MAX && "only a few entries are walked");
    }
    linklist_check_items(
        d->d_linklist,
        [](void *item, void *ctx) {
            auto *c = static_cast<Count *>(ctx);
            auto *e = static_cast<t_dictionary_entry *>(item);
            if (indexed(c->d)) { /* the list is locked here: only the table is asked */
                object *found = nullptr;
                hashtab_lookup(c->d->d_hashtab, e->key, &found);
                assert(found == (object *)e && "the table finds each listed entry");
            } else {
                assert(std::find(c->keys.begin(), c->keys.end(), e->key) == c->keys.end() &&
                       "each listed entry has a key of its own");
                c->keys.push_back(e->key);
            }
            c->n++;
        },
        &order);
    assert((!indexed(d) || table.n == order.n) && "the table and the order list hold the same entries");
}

t_plixerr dictionary_transaction_lock(t_dictionary *d)
{
    if (!d)
        return PLIX_ERR_GENERIC;
    return systhread_mutex_newlock(&d->d_mutex, SYSTHREAD_MUTEX_RECURSIVE);
}

t_plixerr dictionary_transaction_unlock(t_dictionary *d)
{
    if (!d || !d->d_mutex)
        return PLIX_ERR_GENERIC;
    return systhread_mutex_unlock(d->d_mutex);
}

} // extern "C"
