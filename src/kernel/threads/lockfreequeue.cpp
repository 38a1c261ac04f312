/*
** Lock-free queue for one producer and one consumer. Each count is written only by its own side with
** full-barrier atomic additions and read by the other; a slot is taken only between the two additions of its
** side, which is what keeps a pop off a slot a push is filling and a push off a slot a pop is reading.
*/
#include "kernel/threads/lockfreequeue.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <cstring>

namespace {

// Counts are unsigned 32-bit, so twice the capacity must stay below 2^32 for the full test to work.
constexpr int64_t kMaxCapacity = int64_t(1) << 30;
constexpr int64_t kMaxElementSize = int64_t(1) << 30;

int64_t round_up_pow2(int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Fixed-size copies for the usual element sizes: a call to memcpy costs more than the copy itself.
inline void copy_element(void *dst, const void *src, int64_t size)
{
    switch (size) {
    case 4: std::memcpy(dst, src, 4); break;
    case 8: std::memcpy(dst, src, 8); break;
    case 16: std::memcpy(dst, src, 16); break;
    default: std::memcpy(dst, src, size_t(size)); break;
    }
}

inline uint32_t load(const uint32_t *count) { return __atomic_load_n(count, __ATOMIC_SEQ_CST); }
inline uint32_t add_barrier(uint32_t *count) { return __atomic_add_fetch(count, 1, __ATOMIC_SEQ_CST); }

} // namespace

extern "C" {

t_lockfreequeue *lockfreequeue_new(int64_t capacity, int64_t elementsize)
{
    if (capacity < 2)
        capacity = 32;
    if (elementsize <= 0)
        elementsize = 8;
    auto *x = reinterpret_cast<t_lockfreequeue *>(sysmem_newptrclear(sizeof(t_lockfreequeue)));
    if (!x)
        return nullptr;
    if (lockfreequeue_resize(x, capacity, elementsize) != 0) {
        sysmem_freeptr(x);
        return nullptr;
    }
    return x;
}

t_plixerr lockfreequeue_resize(t_lockfreequeue *x, int64_t capacity, int64_t elementsize)
{
    if (!x || capacity <= 0 || elementsize <= 0 || capacity > kMaxCapacity || elementsize > kMaxElementSize)
        return PLIX_ERR_GENERIC;
    capacity = round_up_pow2(capacity);
    elementsize = round_up_pow2(elementsize);
    if (capacity == x->l_capacity && elementsize == x->l_elementsize)
        return PLIX_ERR_GENERIC;
    if (capacity > INT64_MAX / elementsize)
        return PLIX_ERR_GENERIC;
    char *storage = sysmem_newptrclear(t_ptr_size(capacity * elementsize));
    if (!storage)
        return PLIX_ERR_GENERIC;
    sysmem_freeptr(x->l_storage);
    x->l_storage = storage;
    x->l_capacity = capacity;
    x->l_doublecapacity = 2 * capacity;
    x->l_elementsize = elementsize;
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LOCKFREEQUEUE, 0, lockfreequeue_check(x));
    return PLIX_ERR_NONE;
}

void lockfreequeue_free(t_lockfreequeue *x)
{
    if (!x)
        return;
    sysmem_freeptr(x->l_storage);
    sysmem_freeptr(x);
}

long lockfreequeue_push(t_lockfreequeue *x, const void *element)
{
    uint32_t w = x->l_writecount; // only this side writes it
    uint32_t d = w - load(&x->l_readcount);
    assert((w & 1) == 0 && "one producer at a time");
    if (d == uint32_t(x->l_doublecapacity))
        return LOCKFREEQUEUE_FULL;
    if (d == uint32_t(x->l_doublecapacity - 1))
        return LOCKFREEQUEUE_BUSY;
    add_barrier(&x->l_writecount);
    int64_t slot = int64_t(w >> 1) & (x->l_capacity - 1);
    copy_element(x->l_storage + slot * x->l_elementsize, element, x->l_elementsize);
    add_barrier(&x->l_writecount);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LOCKFREEQUEUE, 0, lockfreequeue_check(x));
    return LOCKFREEQUEUE_OK;
}

long lockfreequeue_pop(t_lockfreequeue *x, void *element)
{
    uint32_t r = x->l_readcount; // only this side writes it
    uint32_t w = load(&x->l_writecount);
    assert((r & 1) == 0 && "one consumer at a time");
    if (w == r)
        return LOCKFREEQUEUE_EMPTY;
    if (w - r == 1)
        return LOCKFREEQUEUE_BUSY;
    add_barrier(&x->l_readcount);
    int64_t slot = int64_t(r >> 1) & (x->l_capacity - 1);
    copy_element(element, x->l_storage + slot * x->l_elementsize, x->l_elementsize);
    add_barrier(&x->l_readcount);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LOCKFREEQUEUE, 0, lockfreequeue_check(x));
    return LOCKFREEQUEUE_OK;
}

/* Capacity and element size are powers of two with the storage to match, and the counts, read from either
** side, are never further apart than a full queue: each side's own count is stable while it checks, and the
** other side's only moves toward keeping the difference in range. */
void lockfreequeue_check(t_lockfreequeue *x)
{
    if (!x)
        return;
    assert(x->l_capacity > 0 && (x->l_capacity & (x->l_capacity - 1)) == 0 && "the capacity is a power of two");
    assert(x->l_elementsize > 0 && (x->l_elementsize & (x->l_elementsize - 1)) == 0 &&
           "the element size is a power of two");
    assert(x->l_doublecapacity == 2 * x->l_capacity);
    assert(x->l_storage && sysmem_ptrsize(x->l_storage) == t_ptr_size(x->l_capacity * x->l_elementsize) &&
           "the storage holds capacity elements");
    uint32_t r = load(&x->l_readcount);
    uint32_t w = load(&x->l_writecount);
    assert(w - r <= uint32_t(x->l_doublecapacity) && "never more waiting than the capacity");
}

} // extern "C"
