/*
** The system MIDI object's input ring (sysmidi_ring.h). Every copy in or out goes in the two parts the
** positions give (up to the block's end, then from its start), so header and bytes may wrap.
** Invariants: the unread bytes are whole packets, at most the capacity less one; the capacity is a power of two
** times the starting one.
*/
#include "devices/midi/sysmidi_ring.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

SysmidiRing::SysmidiRing(int capacity) : m_bytes(new unsigned char[(size_t)capacity]()), m_size(capacity)
{
    assert(capacity > 0);
}

void SysmidiRing::write(const void *src, int count)
{
    const int size = capacity();
    const int end = m_end.load(std::memory_order_relaxed);
    assert(count >= 0 && count <= size - 1 - unread());
    const int size1 = std::min(count, size - end);
    const auto *p = static_cast<const unsigned char *>(src);
    if (size1 > 0)
        std::memcpy(m_bytes.get() + end, p, (size_t)size1);
    if (count > size1)
        std::memcpy(m_bytes.get(), p + size1, (size_t)(count - size1));
    // Published with a release store: a look without the mutex (unreadhint) that sees the new end sees a
    // ring that holds these bytes.
    m_end.store(end + count >= size ? end + count - size : end + count, std::memory_order_release);
}

void SysmidiRing::read(void *dst, int count)
{
    const int size = capacity();
    const int start = m_start.load(std::memory_order_relaxed);
    assert(count >= 0 && count <= unread());
    const int size1 = std::min(count, size - start);
    auto *p = static_cast<unsigned char *>(dst);
    if (p && size1 > 0)
        std::memcpy(p, m_bytes.get() + start, (size_t)size1);
    if (p && count > size1)
        std::memcpy(p + size1, m_bytes.get(), (size_t)(count - size1));
    m_start.store(start + count >= size ? start + count - size : start + count, std::memory_order_release);
}

bool SysmidiRing::grow(int64_t needed)
{
    const int64_t ready = unread();
    int64_t size = capacity();
    // The ring holds at most capacity - 1 bytes.
    while (size - 1 - ready < needed) {
        size *= 2;
        if (size > (int64_t)1 << 30)
            return false;
    }
    if (size == capacity())
        return true;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[(size_t)size]);
    if (!bytes)
        return false;
    read(bytes.get(), (int)ready);
    m_bytes = std::move(bytes);
    m_start.store(0, std::memory_order_relaxed);
    m_end.store((int)ready, std::memory_order_relaxed);
    m_size.store((int)size, std::memory_order_release);
    assert(unread() == (int)ready);
    m_growths++;
    return true;
}

bool SysmidiRing::put(const sysmidi_packetheader &header, const unsigned char *bytes)
{
    if (header.length < 0 || (header.length > 0 && !bytes))
        return false;
    const int64_t needed = (int64_t)sizeof header + header.length;
    if (!grow(needed))
        return false;
    // A short packet goes in with one write, its header and bytes together.
    if (header.length <= 32) {
        unsigned char whole[sizeof header + 32];
        std::memcpy(whole, &header, sizeof header);
        if (header.length > 0)
            std::memcpy(whole + sizeof header, bytes, (size_t)header.length);
        write(whole, (int)(sizeof header + (size_t)header.length));
        return true;
    }
    write(&header, (int)sizeof header);
    write(bytes, (int)header.length);
    return true;
}

bool SysmidiRing::takeheader(sysmidi_packetheader *header)
{
    if (unread() < (int)sizeof *header)
        return false;
    read(header, (int)sizeof *header);
    return true;
}

bool SysmidiRing::peekheader(sysmidi_packetheader *header) const
{
    if (unread() < (int)sizeof *header)
        return false;
    const int start = m_start.load(std::memory_order_relaxed);
    const int size1 = std::min((int)sizeof *header, capacity() - start);
    auto *p = reinterpret_cast<unsigned char *>(header);
    std::memcpy(p, m_bytes.get() + start, (size_t)size1);
    if ((int)sizeof *header > size1)
        std::memcpy(p + size1, m_bytes.get(), sizeof *header - (size_t)size1);
    return true;
}

void SysmidiRing::takebytes(unsigned char *dst, int64_t count)
{
    assert(count >= 0 && count <= unread());
    read(dst, (int)count);
}

long SysmidiRing::purge(const t_midiportinfo *port)
{
    const int ready = unread();
    if (ready == 0)
        return 0;
    // The waiting packets are copied out whole, then the kept ones written back in order.
    std::vector<unsigned char> all((size_t)ready);
    read(all.data(), ready);
    long dropped = 0;
    size_t at = 0;
    while (at + sizeof(sysmidi_packetheader) <= all.size()) {
        sysmidi_packetheader h;
        std::memcpy(&h, all.data() + at, sizeof h);
        const size_t whole = sizeof h + (size_t)h.length;
        assert(h.length >= 0 && at + whole <= all.size());
        if (h.port == port)
            dropped++;
        else
            write(all.data() + at, (int)whole);
        at += whole;
    }
    return dropped;
}
