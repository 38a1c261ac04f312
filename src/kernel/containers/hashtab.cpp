/*
** The hash table. Invariants: the slot count is odd and fixed; a key lives in slot (key as unsigned) % count;
** every live entry in a slot's chain has this table as its owner; the live count is the number of live entries;
** an entry deleted while a visit runs stays chained, dead, until the last visit ends; values are freed only as
** the table and entry flags say, and never as objects unless they carry the object magic word. A table of at
** most 63 slots holds the one shared array of empty slots until its first entry comes (never written through).
*/
#include "kernel/containers/hashtab.h"
#include "kernel/kernel_private.h"
#include "kernel/invariants.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex_private.h"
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
#include <vector>

namespace {

plixclass *s_hashtab_class;
plixclass *s_hashtab_entry_class;

constexpr long OWN_NOFREE = OBJ_FLAG_REF | OBJ_FLAG_DATA;
// Set by hashtab_chuck on the table it is about to free: its entries then let go of their values unfreed,
// whatever their own flags say, so no pass over the entries is needed first. Callers never see or set it.
constexpr long CHUCKING = 0x40000000;
constexpr long OWN_NOMESSAGE = OBJ_FLAG_DATA | OBJ_FLAG_MEMORY;

// The table's private part. Entries are chained through their own link: a store costs one entry object and
// nothing per slot, where a list object with its own lock for every slot in use cost more than the entry.
// Eight bytes, so that a table takes the allocator's size class it took before: four billion entries would
// take hundreds of gigabytes, and two billion visits at once far more stack than any thread has.
struct Table : t_hashtab {
    uint32_t live;          // live entries
    uint32_t visits : 31;   // visits running; while non-zero, deleted entries stay chained, dead
    uint32_t dirty : 1;     // a dead entry waits for the last visit to end
};
static_assert(sizeof(Table) == sizeof(t_hashtab) + 8, "the private part of a table stays within eight bytes");

// The locks of all tables, one picked by the table's address: a lock of its own would make a table half as
// big again, and none is held while anything outside the table runs, so two tables sharing one never wait
// on each other for long nor in a cycle.
constexpr size_t kLocks = 64;
std::mutex s_locks[kLocks];

std::mutex &lock_of(const t_hashtab *x) { return s_locks[((uintptr_t)x >> 4) % kLocks]; }

struct Entry : t_hashtab_entry {
    Entry *next;            // the slot's next entry
    bool dead;              // deleted during a visit: skipped by everything, freed when the visits end
};

Table *table_of(t_hashtab *x) { return static_cast<Table *>(x); }
Entry *entry_of(t_hashtab_entry *e) { return static_cast<Entry *>(e); }
Entry **heads(t_hashtab *x) { return reinterpret_cast<Entry **>(x->slots); }

// The slots of every small table that has held no entry yet: read as any empty table's, never written. Most
// objects' extra tables hold only the quick-reference record's keys and never take an array of their own, and
// an empty array was most of what such a table cost.
constexpr t_atom_long kSharedSlots = 63;
t_hashtab_entry *s_noentries[kSharedSlots] = {};

bool shared_slots(const t_hashtab *x) { return x->slots == s_noentries; }

// The table's lock for a scope, none for a read-only table. A visit lets go of it around each callback.
class Hold {
public:
    explicit Hold(t_hashtab *x) : lock_(lock_of(x)), on_(!x->readonly) { lock(); }
    ~Hold() { unlock(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    void lock()
    {
        if (on_ && !held_) {
            lock_.lock();
            held_ = true;
        }
    }
    void unlock()
    {
        if (held_) {
            lock_.unlock();
            held_ = false;
        }
    }

private:
    std::mutex &lock_;
    bool on_;
    bool held_ = false;
};

using obex_private::valid;

// Plain data (an integer, a symbol) and memory blocks are never read for a magic word: an integer is no
// address, and a block may be shorter than an object header.
bool entry_holds_object(const t_hashtab_entry *e)
{
    if (!e)
        return false;
    long own = (long)(e->flags | (e->parent ? e->parent->flags : 0));
    return !(own & OWN_NOMESSAGE) && valid(e->value);
}

long slot_of(const t_hashtab *x, const symbol *key)
{
    return (long)((uint64_t)(uintptr_t)key % (uint64_t)x->slotcount);
}

Entry *find_locked(t_hashtab *x, symbol *key)
{
    for (Entry *e = heads(x)[slot_of(x, key)]; e; e = e->next)
        if (!e->dead && e->key == key)
            return e;
    return nullptr;
}

t_hashtab_entry *entry_find(t_hashtab *x, symbol *key)
{
    if (!x || !x->slots)
        return nullptr;
    Hold h(x);
    return find_locked(x, key);
}

bool silent(const t_hashtab *x, const t_hashtab_entry *e)
{
    return ((x->flags | (e ? e->flags : 0)) & OBJ_FLAG_SILENT) != 0;
}

void notify(t_hashtab *x, symbol *msg, void *data) { object_notify(x, msg, data); }

// A new entry owned by x, chained last in its key's slot.
t_plixerr entry_add(t_hashtab *x, symbol *key, object *val, long flags, t_hashtab_entry **out)
{
    t_hashtab_entry *made = hashtab_entry_new(key, val);
    if (!made)
        return PLIX_ERR_GENERIC;
    Entry *e = entry_of(made);
    e->flags = flags;
    e->parent = x;
    {
        Hold h(x);
        if (shared_slots(x)) {
            auto **own = reinterpret_cast<t_hashtab_entry **>(
                sysmem_newptrclear((t_ptr_size)x->slotcount * sizeof(t_hashtab_entry *)));
            if (!own) {
                h.unlock();
                e->value = nullptr;   // not the table's yet: the caller keeps it
                freeobject(&e->ob);
                return PLIX_ERR_GENERIC;
            }
            x->slots = own;
        }
        Entry **at = &heads(x)[slot_of(x, key)];
        while (*at)
            at = &(*at)->next;
        *at = e;
        table_of(x)->live++;
    }
    *out = e;
    return PLIX_ERR_NONE;
}

// Takes e out of the table: unchained and freed (value as the flags say) when no visit runs, else freed of its
// value and left chained, dead, for the last visit to unchain.
void entry_remove(t_hashtab *x, Entry *e)
{
    Table *t = table_of(x);
    bool now;
    {
        Hold h(x);
        if (e->dead)
            return;
        t->live--;
        now = t->visits == 0;
        if (now) {
            Entry **at = &heads(x)[slot_of(x, e->key)];
            while (*at && *at != e)
                at = &(*at)->next;
            if (*at)
                *at = e->next;
        } else {
            e->dead = true;
            t->dirty = 1;
        }
    }
    if (now) {
        freeobject(&e->ob);
    } else {
        t_hashtab *owner = e->parent;
        hashtab_entry_free(e); // frees the value; the entry itself waits
        e->parent = owner;
    }
}

// Unchains the dead entries once no visit runs, and frees them.
void sweep(t_hashtab *x)
{
    Table *t = table_of(x);
    Entry *gone = nullptr;
    {
        Hold h(x);
        if (t->visits != 0 || !t->dirty)
            return;
        t->dirty = 0;
        for (t_atom_long i = 0; i < x->slotcount; i++) {
            Entry **at = &heads(x)[i];
            while (Entry *e = *at) {
                if (e->dead) {
                    *at = e->next;
                    e->next = gone;
                    gone = e;
                } else {
                    at = &e->next;
                }
            }
        }
    }
    while (gone) {
        Entry *e = gone;
        gone = e->next;
        e->value = nullptr;
        freeobject(&e->ob);
    }
}

// Calls fn(entry) for every live entry in slot and chain order, the lock released around each call; fn
// answers true to stop. Entries deleted meanwhile are skipped and freed when the last visit ends; entries
// stored meanwhile are met when they land after the place the visit has reached.
template <class Fn> bool visit(t_hashtab *x, Fn fn)
{
    Table *t = table_of(x);
    bool stopped = false;
    {
        Hold h(x);
        t->visits++;
        // Entries lie wherever they were made: the first of a slot some slots ahead, and the next of a chain, are
        // asked for before the callback runs, so that a walk over thousands does not wait on each in turn.
        constexpr t_atom_long ahead = 8;
        for (t_atom_long i = 0; i < x->slotcount && !stopped; i++) {
            if (i + ahead < x->slotcount)
                if (Entry *later = heads(x)[i + ahead])
                    __builtin_prefetch(later);
            Entry *e = heads(x)[i];
            while (e) {
                Entry *next = e->next;
                if (next)
                    __builtin_prefetch(next);
                if (!e->dead) {
                    h.unlock();
                    stopped = fn(static_cast<t_hashtab_entry *>(e));
                    h.lock();
                    if (stopped)
                        break;
                }
                e = next;
            }
        }
        t->visits--;
    }
    sweep(x);
    return stopped;
}

// Every live entry, in slot and chain order, with the lock held throughout: fn must not call any table.
template <class Fn> void each_locked(t_hashtab *x, Fn fn)
{
    for (t_atom_long i = 0; i < x->slotcount; i++)
        for (Entry *e = heads(x)[i]; e; e = e->next)
            if (!e->dead && fn(static_cast<t_hashtab_entry *>(e)))
                return;
}

// Frees every entry of every chain (values as the flags say) and empties the slots; the caller has seen
// that no visit runs.
void free_all(t_hashtab *x)
{
    Entry **p = heads(x), **end = p + x->slotcount;
    table_of(x)->live = 0;
    table_of(x)->dirty = 0;
    if (shared_slots(x))
        return;
    for (; p != end; p++) {
        // A small table's slots are mostly empty: four are passed over at a time.
        if (end - p >= 4 && !((uintptr_t)p[0] | (uintptr_t)p[1] | (uintptr_t)p[2] | (uintptr_t)p[3])) {
            p += 3;
            continue;
        }
        Entry *e = *p;
        *p = nullptr;
        while (e) {
            Entry *next = e->next;
            if (e->dead)
                e->value = nullptr;
            freeobject(&e->ob);
            e = next;
        }
    }
}

t_linklist *tolinklist(t_hashtab *x, t_linklist *list, bool entries)
{
    if (!x || !x->slots)
        return list;
    // Gathered first: the list's own calls run with no table lock held.
    std::vector<void *> items;
    {
        Hold h(x);
        items.reserve((size_t)table_of(x)->live);
        each_locked(x, [&](t_hashtab_entry *e) {
            items.push_back(entries ? static_cast<void *>(e) : static_cast<void *>(e->value));
            return false;
        });
    }
    for (void *item : items) {
        if (!list && !(list = linklist_new()))
            break;
        linklist_append(list, item);
    }
    return list;
}

void check_slot_locked(t_hashtab *x, long slot)
{
    for (Entry *e = heads(x)[slot]; e; e = e->next) {
        if (e->dead)
            continue;
        assert(e->parent == x && "an entry in a slot list has this table as its owner");
        assert(slot_of(x, e->key) == slot && "a key lives in slot (key as unsigned) % count");
        (void)e;
    }
}

void check_shape(const t_hashtab *x)
{
    assert(x->slotcount > 0 && (x->slotcount & 1) && "the slot count is odd");
    (void)x;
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
    Table *t = table_of(x);
    t->live = 0;
    t->visits = 0;
    t->dirty = 0;
    x->slotcount = slotcount;
    x->readonly = 0;
    x->flags = OBJ_FLAG_SILENT; // nobody can be attached yet: a failed allocation notifies no one
    x->reserved = nullptr;
    x->slots = slotcount <= kSharedSlots ? s_noentries
                                         : reinterpret_cast<t_hashtab_entry **>(sysmem_newptrclear(
                                               (t_ptr_size)slotcount * sizeof(t_hashtab_entry *)));
    if (!x->slots) {
        freeobject(&x->ob);
        return nullptr;
    }
    x->flags = 0;
    return x;
}

} // extern "C"

void kernel_private::hashtab_dropslots(t_hashtab *x)
{
    assert(table_of(x)->live == 0 && "only an empty table gives up its slots");
    if (!shared_slots(x))
        sysmem_freeptr(x->slots);
    x->slots = nullptr;
}

extern "C" {

void hashtab_free(t_hashtab *x)
{
    if (!x)
        return;
    if (x->slots) {
        free_all(x);
        if (!shared_slots(x))
            sysmem_freeptr(x->slots);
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
    Table *t = table_of(x);
    bool visited;
    {
        Hold h(x);
        visited = t->visits != 0;
    }
    if (!visited) {
        free_all(x);
    } else {
        // A visit is on some entry: every entry is emptied and left dead for the last visit to free.
        std::vector<Entry *> emptied;
        {
            Hold h(x);
            each_locked(x, [&](t_hashtab_entry *e) {
                entry_of(e)->dead = true;
                emptied.push_back(entry_of(e));
                return false;
            });
            t->live = 0;
            t->dirty = 1;
        }
        for (Entry *e : emptied) {
            hashtab_entry_free(e);
            e->parent = x;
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
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, x->slotcount, hashtab_check(x));
}

t_atom_long hashtab_getsize(t_hashtab *x)
{
    if (!x || !x->slots)
        return 0;
    Hold h(x);
    return table_of(x)->live;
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
            else if (valid(old))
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

void hashtab_prefetchkey(t_hashtab *x, symbol *key, long level)
{
    if (!x || !x->slots || shared_slots(x) || level < 0 || level > 2)
        return;
    if (level == 0) {
        __builtin_prefetch(&heads(x)[slot_of(x, key)]);
        return;
    }
    Hold h(x);
    if (level == 1) {
        if (Entry *e = heads(x)[slot_of(x, key)])
            __builtin_prefetch(e);
        return;
    }
    if (Entry *e = find_locked(x, key))
        __builtin_prefetch(e->value);
}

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
    {
        Hold h(x);
        each_locked(x, [&](t_hashtab_entry *e) {
            if (written >= capacity)
                return true;
            result[written++] = e->key;
            return false;
        });
    }
    if (allocated && written == 0) {
        sysmem_freeptr(result);
        result = nullptr;
    }
    *kc = written;
    *kv = result;
    return PLIX_ERR_NONE;
}

t_atom_long hashtab_getvalues(t_hashtab *x, object **into, t_atom_long capacity)
{
    if (!x || !x->slots)
        return 0;
    t_atom_long live = 0;
    Hold h(x);
    // As a visit does: the slots ahead and the next of a chain are asked for before they are read.
    constexpr t_atom_long ahead = 8;
    for (t_atom_long i = 0; i < x->slotcount; i++) {
        if (i + ahead < x->slotcount)
            if (Entry *later = heads(x)[i + ahead])
                __builtin_prefetch(later);
        for (Entry *e = heads(x)[i]; e; e = e->next) {
            if (e->next)
                __builtin_prefetch(e->next);
            if (e->dead)
                continue;
            if (into && live < capacity)
                into[live] = e->value;
            ++live;
        }
    }
    assert(live == (t_atom_long)table_of(x)->live);
    return live;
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
    entry_remove(x, entry_of(e)); // frees the entry and, through hashtab_entry_free, its value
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
    entry_remove(x, entry_of(e));
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_HASHTAB, 0, hashtab_check_key(x, key));
    return PLIX_ERR_NONE;
}

// --- visiting ------------------------------------------------------------------------------------------

t_plixerr hashtab_funall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots || !fun)
        return PLIX_ERR_NONE;
    visit(x, [&](t_hashtab_entry *e) {
        fun(e, arg);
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
    // The copy holds entries, not values: one the callback deletes stays readable until the visit ends.
    Table *t = table_of(x);
    {
        Hold h(x);
        t->visits++;
    }
    linklist_funall(list, fun, arg);
    {
        Hold h(x);
        t->visits--;
    }
    sweep(x);
    linklist_chuck(list);
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_objfunall(t_hashtab *x, method fun, void *arg)
{
    if (!x || !x->slots)
        return PLIX_ERR_NONE;
    visit(x, [&](t_hashtab_entry *e) {
        hashtab_entry_objfun(e, fun, arg);
        return false;
    });
    return PLIX_ERR_NONE;
}

t_plixerr hashtab_methodall_imp(t_hashtab *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                void *p6, void *p7)
{
    if (!x || !x->slots)
        return PLIX_ERR_NONE;
    visit(x, [&](t_hashtab_entry *e) {
        hashtab_entry_forward(e, s, p1, p2, p3, p4, p5, p6, p7);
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
    bool found = visit(x, [&](t_hashtab_entry *e) {
        if (!test(e->value, data))
            return false;
        *o = e->value;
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
        long n = 0;
        {
            Hold h(x);
            for (Entry *e = heads(x)[i]; e; e = e->next)
                n += e->dead ? 0 : 1;
        }
        if (!n)
            continue;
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
    entry_of(x)->next = nullptr;
    entry_of(x)->dead = false;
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
        else if (!(own & OWN_NOFREE) && valid(v))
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
        plixclass *c = class_new("hashtab", PLIX_METHOD(hashtab_new), PLIX_METHOD(hashtab_free), sizeof(Table), nullptr,
                                 A_CANT, 0);
        plixclass *ce = class_new("hashtab_entry", PLIX_METHOD(hashtab_entry_new), PLIX_METHOD(hashtab_entry_free),
                                  sizeof(Entry), nullptr, A_CANT, 0);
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
        c->c_flags |= CLASS_FLAG_NOZERO | kernel_private::CLASS_FLAG_RECORDS;
        ce->c_flags |= CLASS_FLAG_NOZERO | kernel_private::CLASS_FLAG_RECORDS;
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
    Hold h(x);
    t_atom_long live = 0;
    for (t_atom_long i = 0; i < x->slotcount; i++) {
        check_slot_locked(x, (long)i);
        for (Entry *e = heads(x)[i]; e; e = e->next)
            live += e->dead ? 0 : 1;
    }
    assert(live == (t_atom_long)table_of(x)->live && "the live count is the number of live entries");
    (void)live;
}

void hashtab_check_key(t_hashtab *x, symbol *key)
{
    if (!x || !x->slots)
        return;
    check_shape(x);
    Hold h(x);
    check_slot_locked(x, slot_of(x, key));
}

plixclass *hashtab_entry_class_get(void) { return s_hashtab_entry_class; }

} // extern "C"
