/*
** The input ring of the system MIDI object: packets, each a 32-byte header and its bytes, back to back in one
** byte block between a read and a write position (it holds at most its capacity less one byte); header and
** bytes may wrap from the end of the block to its start. The ring grows by doubling when a packet would not fit
** and never shrinks.
** Invariants: the unread bytes are always whole packets (a writer writes a packet whole or not at all, a
** reader takes a packet whole); every call is made under the scheduler's clock mutex by the owner, but for
** unreadhint(), which may be made without it.
*/
#ifndef PLIX_DEVICES_MIDI_SYSMIDI_RING_H
#define PLIX_DEVICES_MIDI_SYSMIDI_RING_H

#include "kernel/ports/midiseams.h"

#include <atomic>
#include <cstdint>
#include <memory>

/* The header that precedes each packet's bytes in the ring. */
struct sysmidi_packetheader {
    t_midiportinfo *port;
    unsigned char flags;       /* SYSMIDI_STAMPNOW: the time is the scheduler's when the packet is taken out */
    unsigned char reserved[7];
    int64_t length;            /* data bytes that follow */
    double time;               /* scheduler ms */
};
static_assert(sizeof(sysmidi_packetheader) == 32, "the ring's packet header is 32 bytes");

enum { SYSMIDI_STAMPNOW = 0x80, SYSMIDI_RINGSTART = 8192 };

class SysmidiRing
{
public:
    explicit SysmidiRing(int capacity = SYSMIDI_RINGSTART);

    int capacity() const { return m_size.load(std::memory_order_relaxed); }
    int unread() const { return count(m_start.load(std::memory_order_relaxed), m_end.load(std::memory_order_relaxed)); }
    /* unread() as the last write or read under the mutex left it, for a look without the mutex: 0 means the
       ring was empty a moment ago; any other answer only that it may not be empty now. */
    int unreadhint() const
    {
        return count(m_start.load(std::memory_order_acquire), m_end.load(std::memory_order_acquire));
    }
    /* How many times the ring has grown. */
    long growths() const { return m_growths; }

    /* Appends one packet whole, growing the ring first when it would not fit: false (nothing written) when
       the packet can never fit or memory for the larger ring cannot be had. */
    bool put(const sysmidi_packetheader &header, const unsigned char *bytes);
    /* Takes the next header: false when the ring is empty. Its bytes must be taken next (takebytes). */
    bool takeheader(sysmidi_packetheader *header);
    /* Reads the next header without taking it: false when the ring is empty. */
    bool peekheader(sysmidi_packetheader *header) const;
    /* Takes count bytes into dst, or skips them when dst is null. */
    void takebytes(unsigned char *dst, int64_t count);
    /* Drops every waiting packet of the port, keeping the others in order: how many went. */
    long purge(const t_midiportinfo *port);

private:
    bool grow(int64_t needed);
    void write(const void *src, int count);
    void read(void *dst, int count);
    /* The bytes from start to end, wrapping. A look without the mutex may pair positions of two sizes: its
       answer is kept within the block's range, and means no more than unreadhint() says. */
    int count(int start, int end) const
    {
        const int size = m_size.load(std::memory_order_relaxed);
        const int n = end >= start ? end - start : size - (start - end);
        return n < 0 ? 1 : n;
    }

    std::unique_ptr<unsigned char[]> m_bytes;
    // The positions and size are atomic only for unreadhint(); every change is made under the mutex.
    std::atomic<int> m_size;
    std::atomic<int> m_start{0};   // the next byte to read
    std::atomic<int> m_end{0};     // the next byte to write; equal to m_start when empty
    long m_growths = 0;
};

#endif
