/*
** The index map (see indexmap.h): an array of entries in displayed order and a chained hash from row id to
** entry. Entries are carved from blocks of INDEXMAP_BLOCK (freed ones are handed out again), so appending
** allocates once per block and the entries of neighbouring rows share cache lines. Invariants, asserted by
** indexmap_check after changes when the kernel's invariant checks are on: positions are dense
** (array[p]->position == p for p below count), the hash holds exactly the count entries, capacity and slot
** count never shrink below their start values. Changes hold the map's mutex; look-ups do not.
*/
#include "patcher/dataview/indexmap.h"

#include "kernel/containers/linklist.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

plixclass *s_indexmap_class = nullptr;

__extension__ typedef unsigned __int128 im_u128;

inline std::size_t im_hash(void *rowid, t_atom_long slots)
{
    // Row ids are often aligned pointers or small counters: mix the bits, then map the mixed value onto the
    // slots by a multiply (the high half of value times slot count) rather than a division.
    std::uint64_t v = (std::uint64_t)(std::uintptr_t)rowid;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (std::size_t)(((im_u128)v * (std::uint64_t)slots) >> 64);
}

t_indexmap_entry *im_take(t_indexmap *x)
{
    if (t_indexmap_entry *e = x->m_free) {
        x->m_free = e->next;
        return e;
    }
    if (x->m_blockcount == 0 || x->m_blockused == INDEXMAP_BLOCK) {
        // the list of blocks doubles (from 4) whenever it is full, so it is copied O(log n) times
        const t_atom_long n = x->m_blockcount;
        if (n == 0 || (n >= 4 && (n & (n - 1)) == 0)) {
            auto **blocks = reinterpret_cast<t_indexmap_entry **>(
                sysmem_resizeptr(x->m_blocks, (t_ptr_size)(n < 4 ? 4 : n * 2) * sizeof(void *)));
            if (!blocks)
                return nullptr;
            x->m_blocks = blocks;
        }
        auto *block = reinterpret_cast<t_indexmap_entry *>(sysmem_newptr(INDEXMAP_BLOCK * sizeof(t_indexmap_entry)));
        if (!block)
            return nullptr;
        x->m_blocks[x->m_blockcount++] = block;
        x->m_blockused = 0;
    }
    return &x->m_blocks[x->m_blockcount - 1][x->m_blockused++];
}

void im_give(t_indexmap *x, t_indexmap_entry *e)
{
    e->rowid = nullptr;
    e->mark = 0;
    e->next = x->m_free;
    x->m_free = e;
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
    for (t_atom_long b = 0; b < x->m_blockcount; b++)
        sysmem_freeptr(x->m_blocks[b]);
    sysmem_freeptr(x->m_blocks);
    x->m_blocks = nullptr;
    x->m_blockcount = 0;
    x->m_blockused = 0;
    x->m_free = nullptr;
    sysmem_freeptr(x->m_array);
    sysmem_freeptr(x->m_slots);
    x->m_array = nullptr;
    x->m_slots = nullptr;
    x->m_count = 0;
    x->m_capacity = 0;
    x->m_slotcount = 0;
}

/* A change asked for from inside the map's own sort (a comparison that changes rows): it would wait forever
** on the lock the sort holds, or move entries under it. Refused with a line naming it. */
bool im_refused(t_indexmap *x, const char *what)
{
    if (!x->m_sorting)
        return false;
    error("indexmap: %s refused: the rows are being sorted (a comparison may not change them)", what);
    return true;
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

#define IM_CHECK(x) PLIX_CHECK_INVARIANTS(PLIX_CHECK_INDEXMAP, (x)->m_count, im_check(x))

/* The checks of indexmap_check, the lock already held. */
void im_check(t_indexmap *x)
{
    assert(x->m_count <= x->m_capacity);
    assert(x->m_capacity >= INDEXMAP_START_CAPACITY || !x->m_array);
    assert(x->m_slotcount >= INDEXMAP_START_SLOTS || !x->m_slots);
    t_atom_long hashed = 0;
    for (t_atom_long s = 0; s < x->m_slotcount; s++)
        for (t_indexmap_entry *e = x->m_slots[s]; e; e = e->next) {
            assert(e->position >= 0 && e->position < x->m_count && x->m_array[e->position] == e);
            assert((t_atom_long)im_hash(e->rowid, x->m_slotcount) == s);
            hashed++;
        }
    assert(hashed == x->m_count);
    for (t_atom_long p = 0; p < x->m_count; p++)
        assert(x->m_array[p] && x->m_array[p]->position == p);
    (void)hashed;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void indexmap_check(t_indexmap *x)
{
    if (!x)
        return;
    im_locker l(x);
    im_check(x);
}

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
    if (!x || im_refused(x, "clear"))
        return;
    im_locker l(x);
    im_release(x);
    im_start(x);
    IM_CHECK(x);
}

t_plixerr indexmap_append(t_indexmap *x, void *rowid)
{
    if (!x || !rowid || im_refused(x, "append"))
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
    t_indexmap_entry *e = im_take(x);
    if (!e)
        return -1;
    e->position = x->m_count;
    e->rowid = rowid;
    e->mark = 0;
    std::size_t h = im_hash(rowid, x->m_slotcount);
    e->next = x->m_slots[h];
    x->m_slots[h] = e;
    x->m_array[x->m_count++] = e;
    IM_CHECK(x);
    return 0;
}

t_plixerr indexmap_delete(t_indexmap *x, void *rowid)
{
    if (!x || im_refused(x, "delete"))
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
    im_give(x, e);
    IM_CHECK(x);
    return 0;
}

t_plixerr indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **rowids)
{
    if (!x || !rowids || count <= 0)
        return 0;
    if (im_refused(x, "delete"))
        return -1;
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
            im_give(x, e);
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
    if (!x || !cmp || im_refused(x, "sort"))
        return;
    im_locker l(x);
    if (x->m_count < 2)
        return;
    t_linklist *order = linklist_new_readonly(1);
    if (!order)
        return;
    for (t_atom_long p = 0; p < x->m_count; p++)
        linklist_append(order, x->m_array[p]->rowid);
    x->m_sorting = 1;
    linklist_sort(order, cmp);
    x->m_sorting = 0;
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
