/*
** Pointer blocks: a 16-byte header (requested size, marker) sits before the caller's address. The marker is
** cleared on release so a second release of the same block is reported instead of corrupting the heap.
*/
#include "kernel/sysmem.h"
#include "kernel/post.h"

#include <cstdlib>
#include <cstring>

namespace {

struct BlockHeader {
    uint64_t size;
    uint64_t marker;
};
static_assert(sizeof(BlockHeader) == 16, "memory header is two words");

BlockHeader *header_of(void *ptr) { return reinterpret_cast<BlockHeader *>(ptr) - 1; }

} // namespace

extern "C" {

t_ptr sysmem_newptr(t_ptr_size size)
{
    if (size == 0)
        return nullptr;
    if (size > SIZE_MAX - sizeof(BlockHeader)) {
        cpost("sysmem_newptr: unable to allocate block of size %llu!\n", (unsigned long long)size);
        return nullptr;
    }
    auto *h = static_cast<BlockHeader *>(std::malloc(size + sizeof(BlockHeader)));
    if (!h) {
        cpost("sysmem_newptr: unable to allocate block of size %llu!\n", (unsigned long long)size);
        return nullptr;
    }
    h->size = size;
    h->marker = SYSMEM_MARKER_LARGE;
    return reinterpret_cast<t_ptr>(h + 1);
}

t_ptr sysmem_newptrclear(t_ptr_size size)
{
    t_ptr p = sysmem_newptr(size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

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
    std::free(h);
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

} // extern "C"
