/*
** Small-block heaps. Invariants: every block handed out from an arena lies inside one arena and is at least
** its rounded size long; a block on free list k is exactly k granules long; free lists and arena pointers
** change only under the one heap mutex.
*/
#include "kernel/memory/memoryheap.h"
#include "kernel/invariants.h"
#include "kernel/objects/obex.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdint>
#include <mutex>

volatile short g_plix_memislow = 0;

namespace {

t_systhread_mutex heap_mutex; // made on first use
std::once_flag utils_once;
t_memoryheap *heap8;
t_memoryheap *heap16;

void heap_lock() { systhread_mutex_newlock(&heap_mutex, 0); }

void heap_unlock() { systhread_mutex_unlock(heap_mutex); }

t_ptr_size heap_round(const t_memoryheap *x, t_ptr_size size)
{
    // A zero size still takes a granule: a zero-length block would share its address with the next one.
    if (size == 0)
        return x->granularity;
    return (size + x->granularity - 1) & ~(x->granularity - 1);
}

bool heap_islarge(const t_memoryheap *x, t_ptr_size rounded)
{
    return (rounded & x->largemask) != 0 || rounded > x->arenasize;
}

void counter_add(t_ptr_size *counter, t_ptr_size n) { __atomic_fetch_add(counter, n, __ATOMIC_RELAXED); }

// An arena starts at the first aligned address after its raw block's start, so it is granularity bytes longer.
char *arena_new(const t_memoryheap *x, char **raw)
{
    char *block = sysmem_newptr(x->arenasize + x->granularity);
    if (raw)
        *raw = block;
    if (!block)
        return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + x->granularity) & ~(uintptr_t)(x->granularity - 1);
    return reinterpret_cast<char *>(aligned);
}

void heap_poll_locked(t_memoryheap *x)
{
    if (!x->spare)
        x->spare = arena_new(x, nullptr);
}

void heap_post_counts(const char *name, const t_memoryheap *x)
{
    post("%s: gb %ld, fb %ld", name, x ? (long)__atomic_load_n(&x->handedout, __ATOMIC_RELAXED) : 0L,
         x ? (long)__atomic_load_n(&x->givenback, __ATOMIC_RELAXED) : 0L);
}

void heaps_make()
{
    std::call_once(utils_once, [] {
        heap8 = memoryheap_new(262144, 8, 2048, 3);
        heap16 = memoryheap_new(32768, 16, 512, 4);
    });
}

} // namespace

extern "C" {

t_memoryheap *memoryheap_new(t_ptr_size arenasize, t_ptr_size granularity, t_ptr_size classcount, t_ptr_size shift)
{
    if (granularity == 0 || (granularity & (granularity - 1)) || ((t_ptr_size)1 << shift) != granularity ||
        classcount == 0 || arenasize <= 1024)
        return nullptr;
    t_ptr_size limit = granularity * classcount;
    if (limit & (limit - 1)) // the large mask only works for a power of two
        return nullptr;
    heap_lock();
    auto *x = reinterpret_cast<t_memoryheap *>(sysmem_newptrclear(sizeof(t_memoryheap)));
    if (x) {
        x->arenasize = arenasize;
        x->granularity = granularity;
        x->classcount = classcount;
        x->largemask = ~(limit - 1);
        x->shift = shift;
        x->freelists = reinterpret_cast<void **>(sysmem_newptrclear(classcount * sizeof(void *)));
        char *arena = arena_new(x, &x->first);
        if (!x->freelists || !arena) {
            sysmem_freeptr(x->freelists);
            sysmem_freeptr(x->first);
            sysmem_freeptr(x);
            x = nullptr;
        } else {
            x->next = arena;
            x->end = arena + arenasize;
            x->lowwater = x->end - 1024;
        }
    }
    heap_unlock();
    return x;
}

void *memoryheap_getbytes(t_memoryheap *x, t_ptr_size size)
{
    if (!x)
        return nullptr;
    t_ptr_size rounded = heap_round(x, size);
    counter_add(&x->handedout, rounded);
    if (heap_islarge(x, rounded))
        return sysmem_newptr(rounded);

    heap_lock();
    void **head = &x->freelists[rounded >> x->shift];
    if (*head) {
        void *block = *head;
        *head = *static_cast<void **>(block);
        heap_unlock();
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_MEMORYHEAP, t_atom_long(x->classcount), memoryheap_check(x));
        return block;
    }
    char *candidate = x->next;
    if (!x->spare) {
        heap_poll_locked(x);
        if (!x->spare && candidate + rounded > x->lowwater) {
            g_plix_memislow = 1;
            if (g_plix_debug)
                post("setting g_plix_memislow");
        }
    }
    void *block = nullptr;
    if (candidate + rounded <= x->end) {
        x->next = candidate + rounded;
        block = candidate;
    } else if (x->spare) {
        // The rest of the old arena is abandoned; the next spare is prepared at once so a run of small
        // blocks never waits for the allocator at the next switch.
        char *arena = x->spare;
        x->spare = nullptr;
        x->end = arena + x->arenasize;
        x->lowwater = x->end - 1024;
        x->next = arena + rounded;
        block = arena;
        heap_poll_locked(x);
    }
    heap_unlock();
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_MEMORYHEAP, t_atom_long(x->classcount), memoryheap_check(x));
    return block;
}

void memoryheap_freebytes(t_memoryheap *x, void *block, t_ptr_size size)
{
    if (!x || !block)
        return;
    t_ptr_size rounded = heap_round(x, size);
    counter_add(&x->givenback, rounded);
    if (heap_islarge(x, rounded)) {
        sysmem_freeptr(block);
        return;
    }
    heap_lock();
    void **head = &x->freelists[rounded >> x->shift];
    *static_cast<void **>(block) = *head;
    *head = block;
    heap_unlock();
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_MEMORYHEAP, t_atom_long(x->classcount), memoryheap_check(x));
}

void memoryheap_poll(t_memoryheap *x)
{
    if (!x)
        return;
    heap_lock();
    heap_poll_locked(x);
    heap_unlock();
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_MEMORYHEAP, t_atom_long(x->classcount), memoryheap_check(x));
}

/* Under the heap mutex: the sizes are consistent powers of two, the bump pointer stays inside the current
** arena on a granule boundary, and every free list starts at a granule-aligned block. */
void memoryheap_check(t_memoryheap *x)
{
    if (!x)
        return;
    heap_lock();
    const uintptr_t align = uintptr_t(x->granularity) - 1;
    assert(x->granularity && !(x->granularity & align) && t_ptr_size(1) << x->shift == x->granularity);
    assert(x->end - x->lowwater == 1024 && "the low-water mark is 1,024 bytes before the end");
    assert(x->next <= x->end && x->next >= x->end - x->arenasize && "the bump pointer is inside the arena");
    assert(!(reinterpret_cast<uintptr_t>(x->next) & align) && "blocks are carved on granule boundaries");
    assert(!(reinterpret_cast<uintptr_t>(x->spare) & align) && "a spare arena starts aligned");
    for (t_ptr_size k = 0; k < x->classcount; k++)
        assert(!(reinterpret_cast<uintptr_t>(x->freelists[k]) & align) && "free blocks are granule-aligned");
    heap_unlock();
}

void utils_init(void) { heaps_make(); }

char *getbytes(t_ptr_size size) { return sysmem_newptr(size); }

void freebytes(void *block) { sysmem_freeptr(block); }

char *getbytes16(t_ptr_size size)
{
    heaps_make();
    return static_cast<char *>(memoryheap_getbytes(heap16, size));
}

void freebytes16(char *block, t_ptr_size size)
{
    heaps_make();
    memoryheap_freebytes(heap16, block, size);
}

void utils_report(void)
{
    heap_post_counts("s_util_heap_plix_mem", heap8);
    heap_post_counts("s_util_heap_plix_16mem", heap16);
}

void utils_resetcount(void)
{
    for (t_memoryheap *x : {heap8, heap16}) {
        if (!x)
            continue;
        __atomic_store_n(&x->handedout, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&x->givenback, 0, __ATOMIC_RELAXED);
    }
}

void freeraw(void *x, plixclass *c)
{
    if (c && c->c_freefun)
        c->c_freefun(x);
    sysmem_freeptr(x);
}

} // extern "C"
