/*
** Memory blocks and handles. A pointer block is one heap allocation: a 16-byte header (requested size, marker)
** and then the caller's bytes. The marker is 'LARG' while the block is allocated and 0 once released, so a
** second release is reported instead of corrupting the heap. A handle is the address of the first field of a
** record of ours (master pointer, size, capacity, magic, lock state); the data behind the master pointer moves
** only when the handle itself is resized, and a locked handle only when it must grow beyond its room.
** Every block comes from one allocator: mimalloc in normal builds, the C library's in sanitized ones.
*/
#include "kernel/memory/sysmem.h"
#include "kernel/memory/sysrecord.h"
#include "kernel/services/post.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#if PLIX_HAVE_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

// The allocator behind every block and handle. Blocks of one family never meet the other's functions.
#if PLIX_HAVE_MIMALLOC
/* Freed memory stays with the process, as the C library's heap keeps its pages; otherwise a large block
** (the text of a file, a document being written) pays a page fault per 4 KiB each time it is taken again,
** tens of microseconds each on virtual machines. Two of mimalloc's habits are turned off here, at load:
** - it gives back freed spans inside its segments some 25 ms after a free, all pending ones at once, so an
**   8 MiB block freed and taken again comes back unmapped whenever its round trip took longer than that.
**   Segments made from now on never give back; those made before (the C++ runtime allocates before any
**   constructor of ours runs) read the delay at each free, so it is set beyond any session's length.
** - a block larger than half its 32 MiB segment is mapped on its own and unmapped when freed (its segment
**   cache keeps standard segments only); address space reserved committed now serves every segment first
**   and keeps freed ones mapped. When the reservation is refused the allocator maps from the system. */
constexpr size_t kReservedBytes = size_t(1) << 30;
constexpr long kNeverMilliseconds = 1000L * 60 * 60 * 24 * 365;

struct AllocatorSettings {
    AllocatorSettings()
    {
        mi_option_disable(mi_option_allow_decommit);
        mi_option_set(mi_option_decommit_delay, kNeverMilliseconds);
        mi_reserve_os_memory(kReservedBytes, true, false);
    }
};
const AllocatorSettings s_allocator_settings;

void *raw_alloc(size_t n) { return mi_malloc(n); }
void *raw_calloc(size_t n) { return mi_zalloc(n); }
void *raw_realloc(void *p, size_t n) { return mi_realloc(p, n); }
void raw_free(void *p) { mi_free(p); }
size_t raw_usable(void *p) { return mi_usable_size(p); }
#else
void *raw_alloc(size_t n) { return std::malloc(n); }
void *raw_calloc(size_t n) { return std::calloc(1, n); }
void *raw_realloc(void *p, size_t n) { return std::realloc(p, n); }
void raw_free(void *p) { std::free(p); }
size_t raw_usable(void *p) { return malloc_usable_size(p); }
#endif

struct BlockHeader {
    uint64_t size;
    uint64_t marker; /* low 32 bits the code, high 32 bits zero */
};
static_assert(sizeof(BlockHeader) == 16, "memory header is two words");

BlockHeader *header_of(void *ptr) { return reinterpret_cast<BlockHeader *>(ptr) - 1; }

#define HANDLE_MAGIC PLIX_FOURCC('H', 'N', 'D', 'L')

struct HandleRecord {
    char *master;      /* first, so the handle (a char **) is the record's address */
    uint64_t size;     /* what the caller asked for */
    uint64_t capacity; /* bytes usable behind master, >= size */
    uint32_t magic;    /* HANDLE_MAGIC while allocated */
    uint8_t state;     /* SYSMEM_HANDLE_LOCKED */
};

HandleRecord *record_of(t_handle h)
{
    auto *r = reinterpret_cast<HandleRecord *>(h);
    return (r && r->magic == HANDLE_MAGIC) ? r : nullptr;
}

// Data blocks are never empty, so a valid handle always has a non-null master pointer.
char *data_alloc(uint64_t size, uint64_t *capacity)
{
    auto *p = static_cast<char *>(raw_alloc(size ? size : 1));
    if (p)
        *capacity = raw_usable(p);
    return p;
}

void post_handle_mismatch(const char *who, t_handle h, t_ptr_size wanted)
{
    t_ptr_size got = sysmem_handlesize(h);
    if (got != wanted)
        cpost("%s: allocsize %lld is not equal to requested size %lld\n", who, (long long)got, (long long)wanted);
}

long resize_record(HandleRecord *r, t_ptr_size newsize)
{
    if (newsize > SYSMEM_MAXSIZE)
        return SYSMEM_ERR_MEMFULL;
    bool locked = r->state & SYSMEM_HANDLE_LOCKED;
    // Grow or shrink in place when the block allows; an unlocked block also gives back most of its room.
    // A locked block that must grow beyond its room still moves: every caller dereferences the handle again
    // after a resize, and refusing would make appends to locked handles fail.
    if (newsize <= r->capacity && (locked || newsize >= r->capacity / 2)) {
        r->size = newsize;
        return 0;
    }
    // Handles grow by appends: leave room for the next few so they need no copy. An empty handle sized up
    // front (a file's text read into it) gets just its size: half as much again would stay unused.
    uint64_t want = newsize > r->capacity && r->size > 0 ? newsize + newsize / 2 : newsize;
    if (want > SYSMEM_MAXSIZE)
        want = newsize;
    auto *p = static_cast<char *>(raw_realloc(r->master, want ? want : 1));
    if (!p && want != newsize)
        p = static_cast<char *>(raw_realloc(r->master, newsize ? newsize : 1));
    if (!p)
        return SYSMEM_ERR_MEMFULL;
    r->master = p;
    r->capacity = raw_usable(p);
    r->size = newsize;
    return 0;
}

// The source of an append may lie inside the handle itself; a resize may move it, so keep its offset.
bool inside(HandleRecord *r, const void *p, t_ptr_size *offset)
{
    auto *c = static_cast<const char *>(p);
    if (c >= r->master && c < r->master + r->size) {
        *offset = c - r->master;
        return true;
    }
    return false;
}

} // namespace

extern "C" {

/* ---- Pointer blocks ---- */

namespace {

t_ptr block_new(t_ptr_size size, bool clear)
{
    if (size == 0)
        return nullptr;
    BlockHeader *h = nullptr;
    if (size <= SYSMEM_MAXSIZE)
        h = static_cast<BlockHeader *>(clear ? raw_calloc(size + sizeof(BlockHeader))
                                             : raw_alloc(size + sizeof(BlockHeader)));
    if (!h) {
        cpost("sysmem_newptr: unable to allocate block of size %lld!\n", (long long)size);
        return nullptr;
    }
    h->size = size;
    h->marker = SYSMEM_MARKER_LARGE;
    return reinterpret_cast<t_ptr>(h + 1);
}

} // namespace

t_ptr sysmem_newptr(t_ptr_size size) { return block_new(size, false); }

// Fresh memory from the allocator is often zero already; asking for zeroed memory lets it skip the clearing.
t_ptr sysmem_newptrclear(t_ptr_size size) { return block_new(size, true); }

t_ptr_size sysmem_ptrsize(t_ptr ptr)
{
    return ptr ? header_of(ptr)->size : 0;
}

void sysmem_freeptr(void *ptr)
{
    if (!ptr)
        return;
    BlockHeader *h = header_of(ptr);
    if (h->marker != SYSMEM_MARKER_LARGE && h->marker != SYSMEM_MARKER_SMALL) {
        cpost("sysmem_freeptr: trying to free bad ptr %p\n", ptr);
        return;
    }
    h->marker = 0;
    raw_free(h);
}

t_ptr sysmem_resizeptr(void *ptr, t_ptr_size newsize)
{
    t_ptr_size oldsize = sysmem_ptrsize(static_cast<t_ptr>(ptr));
    t_ptr fresh = sysmem_newptr(newsize);
    // A failed grow keeps the old block and its data: the caller still owns it.
    if (!fresh && newsize != 0)
        return nullptr;
    if (fresh && ptr)
        std::memcpy(fresh, ptr, oldsize < newsize ? oldsize : newsize);
    sysmem_freeptr(ptr);
    return fresh;
}

t_ptr sysmem_resizeptrclear(void *ptr, t_ptr_size newsize)
{
    t_ptr_size oldsize = sysmem_ptrsize(static_cast<t_ptr>(ptr));
    t_ptr fresh = sysmem_resizeptr(ptr, newsize);
    if (fresh && newsize > oldsize)
        std::memset(fresh + oldsize, 0, newsize - oldsize);
    return fresh;
}

void sysmem_copyptr(const void *src, void *dst, t_ptr_size bytes)
{
    if (src && dst && bytes)
        std::memmove(dst, src, bytes);
}

/* ---- Records ---- */

t_ptr sysmem_newrecord(t_ptr_size size)
{
    if (size == 0)
        return nullptr;
    auto *p = size <= SYSMEM_MAXSIZE ? static_cast<t_ptr>(raw_calloc(size)) : nullptr;
    if (!p)
        cpost("sysmem_newrecord: unable to allocate record of size %lld!\n", (long long)size);
    return p;
}

void sysmem_freerecord(void *record) { raw_free(record); }

void sysmem_gather(void)
{
#if PLIX_HAVE_MIMALLOC
    mi_collect(false);   // not forced: nothing is given back to the system (see AllocatorSettings)
#endif
}

/* ---- Handles ---- */

t_handle sysmem_newhandle(t_ptr_size size)
{
    t_handle h = nullptr;
    if (size <= SYSMEM_MAXSIZE) {
        auto *r = static_cast<HandleRecord *>(raw_calloc(sizeof(HandleRecord)));
        if (r) {
            r->master = data_alloc(size, &r->capacity);
            if (r->master) {
                r->size = size;
                r->magic = HANDLE_MAGIC;
                h = &r->master;
            } else {
                raw_free(r);
            }
        }
    }
    post_handle_mismatch("sysmem_newhandle", h, size);
    return h;
}

t_handle sysmem_newhandleclear(t_ptr_size size)
{
    t_handle h = sysmem_newhandle(size);
    if (h) {
        sysmem_hlock(h);
        std::memset(*h, 0, size);
        sysmem_hunlock(h);
    }
    return h;
}

long sysmem_resizehandle(t_handle handle, t_ptr_size newsize)
{
    HandleRecord *r = record_of(handle);
    long err = r ? resize_record(r, newsize) : (long)SYSMEM_ERR_NILHANDLE;
    post_handle_mismatch("sysmem_resizehandle", handle, newsize);
    return err;
}

t_ptr_size sysmem_handlesize(t_handle handle)
{
    HandleRecord *r = record_of(handle);
    return r ? r->size : 0;
}

long sysmem_lockhandle(t_handle handle, long lock)
{
    HandleRecord *r = record_of(handle);
    if (!r)
        return 0;
    long was = r->state & SYSMEM_HANDLE_LOCKED;
    if (lock)
        r->state |= SYSMEM_HANDLE_LOCKED;
    else
        r->state &= ~SYSMEM_HANDLE_LOCKED;
    return was;
}

void sysmem_hlock(t_handle handle) { sysmem_lockhandle(handle, 1); }

void sysmem_hunlock(t_handle handle) { sysmem_lockhandle(handle, 0); }

void sysmem_freehandle(t_handle handle)
{
    if (!handle)
        return;
    HandleRecord *r = record_of(handle);
    if (!r) {
        cpost("sysmem_freehandle: trying to free bad handle %p\n", (void *)handle);
        return;
    }
    r->magic = 0;
    raw_free(r->master);
    raw_free(r);
}

long sysmem_ptrandhand(void *p, t_handle handle, t_ptr_size size)
{
    HandleRecord *r = record_of(handle);
    if (!p || !handle || !size)
        return -1;
    if (!r)
        return SYSMEM_ERR_NILHANDLE;
    t_ptr_size old = r->size, off = 0;
    bool self = inside(r, p, &off);
    long err = sysmem_resizehandle(handle, size > SYSMEM_MAXSIZE - old ? SYSMEM_MAXSIZE + 1 : old + size);
    if (err)
        return err;
    sysmem_hlock(handle);
    std::memmove(*handle + old, self ? *handle + off : p, size);
    sysmem_hunlock(handle);
    return 0;
}

long sysmem_ptrbeforehand(void *p, t_handle handle, t_ptr_size size)
{
    HandleRecord *r = record_of(handle);
    if (!p || !handle || !size)
        return -1;
    if (!r)
        return SYSMEM_ERR_NILHANDLE;
    t_ptr_size old = r->size, off = 0;
    bool self = inside(r, p, &off);
    long err = sysmem_resizehandle(handle, size > SYSMEM_MAXSIZE - old ? SYSMEM_MAXSIZE + 1 : old + size);
    if (err)
        return err;
    sysmem_hlock(handle);
    std::memmove(*handle + size, *handle, old);
    // Bytes taken from the handle itself moved up with the old contents.
    std::memmove(*handle, self ? *handle + size + off : p, size);
    sysmem_hunlock(handle);
    return 0;
}

long sysmem_appendtextptrtohand(const char *text, t_handle handle)
{
    HandleRecord *r = record_of(handle);
    if (!text || !handle)
        return -1;
    if (!r)
        return SYSMEM_ERR_NILHANDLE;
    t_ptr_size len = std::strlen(text), s = r->size, off = 0;
    bool terminated = s > 0 && r->master[s - 1] == '\0';
    bool self = inside(r, text, &off);
    long err = sysmem_resizehandle(handle, terminated ? s + len : s + len + 1);
    if (err)
        return err;
    char *at = *handle + (terminated ? s - 1 : s);
    std::memmove(at, self ? *handle + off : text, len);
    at[len] = '\0';
    return 0;
}

long sysmem_nullterminatehandle(t_handle handle)
{
    HandleRecord *r = record_of(handle);
    if (!r)
        return -1;
    t_ptr_size s = r->size;
    if (s == 0 || r->master[s - 1] != '\0') {
        if (sysmem_resizehandle(handle, s + 1) == 0)
            (*handle)[s] = '\0';
    }
    return 0;
}

/* ---- Classic aliases ---- */

t_handle newhandle(long size)
{
    return size < 0 ? nullptr : sysmem_newhandle((t_ptr_size)size);
}

int growhandle(t_handle handle, long size)
{
    if (size < 0)
        return -1;
    return sysmem_resizehandle(handle, (t_ptr_size)size) ? -1 : 0;
}

void disposhandle(t_handle handle)
{
    sysmem_freehandle(handle);
}

} // extern "C"

#undef HANDLE_MAGIC
