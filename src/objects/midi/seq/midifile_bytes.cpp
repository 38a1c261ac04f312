/*
** An event's bytes in place or in a heap block (see midifile_bytes.h): the rare paths, a copy assigned and
** growth into a heap block.
** Invariants: a heap block is always larger than the in-place room, so the capacity alone tells where the
** bytes are; growth at least doubles the block, so that a long sysex appended a byte at a time stays linear.
*/
#include "objects/midi/seq/midifile_bytes.h"

#include <cassert>
#include <new>

static_assert(sizeof(mf_bytes) == 16, "an event's bytes take two words, its time a third");

mf_bytes &mf_bytes::operator=(const mf_bytes &o)
{
    if (this != &o) {
        mf_bytes copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void mf_bytes::grow(size_t more)
{
    const size_t want = (size_t)m_size + more;
    if (want > UINT32_MAX)
        throw std::bad_alloc();
    size_t cap = (size_t)m_cap * 2;
    if (cap < want)
        cap = want;
    if (cap > UINT32_MAX)
        cap = UINT32_MAX;
    assert(cap > k_inline && cap >= want);
    auto *block = (uint8_t *)std::malloc(cap);
    if (!block)
        throw std::bad_alloc();
    if (m_size)
        std::memcpy(block, data(), m_size);
    release();
    m_heap = block;
    m_cap = (uint32_t)cap;
}
