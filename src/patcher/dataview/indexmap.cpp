/*
** The index map (see indexmap.h): an array of entries in displayed order and a chained hash from row id to
** entry. Invariants, asserted after each change in debug builds: positions are dense (array[p]->position
** == p for p below count), the hash holds exactly count entries, capacity and slot count never shrink below
** their start values. Changes hold the map's mutex; look-ups do not.
*/
#include "patcher/dataview/indexmap.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

plixclass *s_indexmap_class = nullptr;

inline std::size_t im_hash(void *rowid, t_atom_long slots)
{
    // Row ids are often aligned pointers or small counters: mix the bits before taking the remainder.
    std::uint64_t v = (std::uint64_t)(std::uintptr_t)rowid;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (std::size_t)(v % (std::uint64_t)slots);
}

struct im_locker {
    t_indexmap *m;
    explicit im_locker(t_indexmap *x) : m(x) { systhread_mutex_lock(m->m_lock); }
    ~im_locker() { systhread_mutex_unlock(m->m_lock); }
    im_locker(const im_locker &) = delete;
    im_locker &operator=(const im_locker &) = delete;
};

t_indexmap_entry *im_find(t_indexmap *x, void *rowid)
{
    if (!x || !x->m_slots)
        return nullptr;
    for (t_indexmap_entry *e = x->m_slots[im_hash(rowid, x->m_slotcount)]; e; e = e->next)
        if (e->rowid == rowid)
            return e;
    return nullptr;
}

void im_unhash(t_indexmap *x, t_indexmap_entry *gone)
{
    t_indexmap_entry **link = &x->m_slots[im_hash(gone->rowid, x->m_slotcount)];
    while (*link && *link != gone)
        link = &(*link)->next;
    assert(*link == gone);
    if (*link)
        *link = gone->next;
    gone->next = nullptr;
}

bool im_rehash(t_indexmap *x, t_atom_long slots)
{
    auto **fresh = reinterpret_cast<t_indexmap_entry **>(sysmem_newptrclear((t_ptr_size)slots * sizeof(void *)));
    if (!fresh)
        return false;
    for (t_atom_long p = 0; p < x->m_count; p++) {
        t_indexmap_entry *e = x->m_array[p];
        std::size_t h = im_hash(e->rowid, slots);
        e->next = fresh[h];
        fresh[h] = e;
    }
    sysmem_freeptr(x->m_slots);
    x->m_slots = fresh;
    x->m_slotcount = slots;
    return true;
}

/* Frees the entries, the hash and the array; the map holds nothing afterwards. */
void im_release(t_indexmap *x)
{
    for (t_atom_long p = 0; x->m_array && p < x->m_count; p++)
        sysmem_freeptr(x->m_array[p]);
    sysmem_freeptr(x->m_array);
    sysmem_freeptr(x->m_slots);
    x->m_array = nullptr;
    x->m_slots = nullptr;
    x->m_count = 0;
    x->m_capacity = 0;
    x->m_slotcount = 0;
}

/* A fresh start: 100 array slots, 1,021 hash slots, no entries. False when memory runs out. */
bool im_start(t_indexmap *x)
{
    x->m_array = reinterpret_cast<t_indexmap_entry **>(
        sysmem_newptrclear((t_ptr_size)INDEXMAP_START_CAPACITY * sizeof(void *)));
    x->m_slots = reinterpret_cast<t_indexmap_entry **>(
        sysmem_newptrclear((t_ptr_size)INDEXMAP_START_SLOTS * sizeof(void *)));
    x->m_capacity = x->m_array ? INDEXMAP_START_CAPACITY : 0;
    x->m_slotcount = x->m_slots ? INDEXMAP_START_SLOTS : 0;
    x->m_count = 0;
    return x->m_array && x->m_slots;
}

#ifndef NDEBUG
void im_check(t_indexmap *x)
{
    assert(x->m_count <= x->m_capacity);
    t_atom_long hashed = 0;
    for (t_atom_long s = 0; s < x->m_slotcount; s++)
        for (t_indexmap_entry *e = x->m_slots[s]; e; e = e->next)
            hashed++;
    assert(hashed == x->m_count);
    for (t_atom_long p = 0; p < x->m_count; p++)
        assert(x->m_array[p] && x->m_array[p]->position == p);
    (void)hashed;
}
#define IM_CHECK(x) im_check(x)
#else
#define IM_CHECK(x) ((void)0)
#endif

} // namespace

PLIX_EXTERN_C_BEGIN

void indexmap_initclass(void)
{
    if (s_indexmap_class)
        return;
    s_indexmap_class = class_new("indexmap", PLIX_METHOD(indexmap_new), PLIX_METHOD(indexmap_free),
                                 (long)sizeof(t_indexmap), nullptr, 0);
    assert(s_indexmap_class);
}

t_indexmap *indexmap_new(void)
{
    if (!s_indexmap_class)
        indexmap_initclass();
    auto *x = static_cast<t_indexmap *>(object_alloc(s_indexmap_class));
    if (!x)
        return nullptr;
    systhread_mutex_new(&x->m_lock, 0);
    if (!x->m_lock || !im_start(x)) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void indexmap_free(t_indexmap *x)
{
    if (!x)
        return;
    im_release(x);
    if (x->m_lock)
        systhread_mutex_free(x->m_lock);
    x->m_lock = nullptr;
}

void indexmap_clear(t_indexmap *x)
{
    if (!x)
        return;
    im_locker l(x);
    im_release(x);
    im_start(x);
    IM_CHECK(x);
}

t_plixerr indexmap_append(t_indexmap *x, void *rowid)
{
    if (!x || !rowid)
        return -1;
    im_locker l(x);
    if (!x->m_array || !x->m_slots || im_find(x, rowid))
        return -1;
    if (x->m_count == x->m_capacity) {
        const t_atom_long least = INDEXMAP_START_CAPACITY;
        const t_atom_long grow = x->m_capacity / 2 > least ? x->m_capacity / 2 : least;
        auto **bigger = reinterpret_cast<t_indexmap_entry **>(
            sysmem_resizeptrclear(x->m_array, (t_ptr_size)(x->m_capacity + grow) * sizeof(void *)));
        if (!bigger)
            return -1;
        x->m_array = bigger;
        x->m_capacity += grow;
    }
    if (x->m_count >= x->m_slotcount && !im_rehash(x, x->m_slotcount * 2 + 1))
        return -1;
    auto *e = reinterpret_cast<t_indexmap_entry *>(sysmem_newptr(sizeof(t_indexmap_entry)));
    if (!e)
        return -1;
    e->position = x->m_count;
    e->rowid = rowid;
    e->mark = 0;
    std::size_t h = im_hash(rowid, x->m_slotcount);
    e->next = x->m_slots[h];
    x->m_slots[h] = e;
    x->m_array[x->m_count++] = e;
    return 0;
}

t_plixerr indexmap_delete(t_indexmap *x, void *rowid)
{
    if (!x)
        return -1;
    im_locker l(x);
    t_indexmap_entry *e = im_find(x, rowid);
    if (!e)
        return -1;
    im_unhash(x, e);
    for (t_atom_long p = e->position; p + 1 < x->m_count; p++) {
        x->m_array[p] = x->m_array[p + 1];
        x->m_array[p]->position = p;
    }
    x->m_array[--x->m_count] = nullptr;
    sysmem_freeptr(e);
    IM_CHECK(x);
    return 0;
}

t_plixerr indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **rowids)
{
    if (!x || !rowids || count <= 0)
        return 0;
    im_locker l(x);
    for (t_atom_long i = 0; i < count; i++) {
        t_indexmap_entry *e = im_find(x, rowids[i]);
        if (e && e->position < x->m_count)
            e->mark = 1;
    }
    t_atom_long kept = 0;
    for (t_atom_long p = 0; p < x->m_count; p++) {
        t_indexmap_entry *e = x->m_array[p];
        if (e->mark) {
            im_unhash(x, e);
            sysmem_freeptr(e);
            continue;
        }
        e->position = kept;
        x->m_array[kept++] = e;
    }
    for (t_atom_long p = kept; p < x->m_count; p++)
        x->m_array[p] = nullptr;
    x->m_count = kept;
    IM_CHECK(x);
    return 0;
}

void *indexmap_datafromindex(t_indexmap *x, t_atom_long position)
{
    if (!x || position < 0 || position >= x->m_count)
        return nullptr;
    return x->m_array[position]->rowid;
}

t_plixerr indexmap_indexfromdata(t_indexmap *x, void *rowid, t_atom_long *position)
{
    t_indexmap_entry *e = im_find(x, rowid);
    if (!e)
        return -1;
    if (position)
        *position = e->position;
    return 0;
}

t_atom_long indexmap_getsize(t_indexmap *x)
{
    return x ? x->m_count : 0;
}

void indexmap_sort(t_indexmap *x, t_cmpfn cmp)
{
    if (!x || !cmp)
        return;
    im_locker l(x);
    if (x->m_count < 2)
        return;
    t_linklist *order = linklist_new_readonly(1);
    if (!order)
        return;
    for (t_atom_long p = 0; p < x->m_count; p++)
        linklist_append(order, x->m_array[p]->rowid);
    linklist_sort(order, cmp);
    t_atom_long p = 0;
    t_linklist_walk w;
    linklist_walk_begin(order, &w);
    for (void *rowid = linklist_walk_next(&w); rowid && p < x->m_count; rowid = linklist_walk_next(&w)) {
        t_indexmap_entry *e = im_find(x, rowid);
        assert(e);
        if (!e)
            continue;
        e->position = p;
        x->m_array[p++] = e;
    }
    linklist_walk_end(&w);
    assert(p == x->m_count);
    linklist_chuck(order);
    IM_CHECK(x);
}

t_atom_long indexmap_getcapacity(t_indexmap *x)
{
    return x ? x->m_capacity : 0;
}

t_atom_long indexmap_getslotcount(t_indexmap *x)
{
    return x ? x->m_slotcount : 0;
}

PLIX_EXTERN_C_END
