/*
** The bytes of one sequence event: a short message (a channel message, a tempo or other short meta event) is
** held in place, a longer one (a sysex, a long meta event) in a heap block of its own. Recording and reading
** make one event a message, so that most events cost no allocation at all.
** Invariants: m_size <= m_cap; m_cap == k_inline exactly when the bytes are in place, else m_heap holds m_cap
** bytes owned by this object; copies are deep and a moved-from object is empty and in place.
*/
#ifndef PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_BYTES_H
#define PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

class mf_bytes {
public:
    // Room for any channel message and the short meta events (a tempo, a time or key signature): an event
    // of 24 bytes, the less memory written for every message recorded or read.
    static constexpr uint32_t k_inline = 8;

    mf_bytes() noexcept : m_size(0), m_cap(k_inline) {}
    mf_bytes(const uint8_t *p, size_t n) : mf_bytes()
    {
        // A message that fits in place, as nearly every recorded or read one does, is copied without a call.
        if (n <= k_inline) {
            copy_short(m_in, p, n);
            m_size = (uint32_t)n;
        } else {
            append(p, p + n);
        }
    }
    mf_bytes(std::initializer_list<uint8_t> l) : mf_bytes(l.begin(), l.size()) {}
    mf_bytes(const std::vector<uint8_t> &v) : mf_bytes(v.data(), v.size()) {}
    mf_bytes(const mf_bytes &o) : mf_bytes(o.data(), o.size()) {}
    mf_bytes(mf_bytes &&o) noexcept : m_size(o.m_size), m_cap(o.m_cap) { take(o); }
    mf_bytes &operator=(const mf_bytes &o);
    mf_bytes &operator=(mf_bytes &&o) noexcept
    {
        if (this != &o) {
            release();
            m_size = o.m_size;
            m_cap = o.m_cap;
            take(o);
        }
        return *this;
    }
    ~mf_bytes() { release(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint8_t *data() const { return in_place() ? m_in : m_heap; }
    uint8_t *data() { return in_place() ? m_in : m_heap; }
    const uint8_t *begin() const { return data(); }
    const uint8_t *end() const { return data() + m_size; }
    uint8_t operator[](size_t i) const { return data()[i]; }
    uint8_t &operator[](size_t i) { return data()[i]; }

    /* Grow by one byte or a range (std::bad_alloc when the memory or the 32-bit size runs out). */
    void push_back(uint8_t b)
    {
        if (m_size == m_cap)
            grow(1);
        data()[m_size++] = b;
    }
    void append(const uint8_t *from, const uint8_t *to)
    {
        const size_t n = (size_t)(to - from);
        if (n == 0)
            return;
        if (n > (size_t)(m_cap - m_size))
            grow(n);
        std::memcpy(data() + m_size, from, n);
        m_size += (uint32_t)n;
    }
    /* Empty again, in place. */
    void clear() noexcept
    {
        release();
        m_size = 0;
        m_cap = k_inline;
    }

    bool operator==(const mf_bytes &o) const
    {
        return m_size == o.m_size && (m_size == 0 || std::memcmp(data(), o.data(), m_size) == 0);
    }
    bool operator!=(const mf_bytes &o) const { return !(*this == o); }

private:
    bool in_place() const { return m_cap == k_inline; }
    /* n <= k_inline bytes, in at most two overlapping copies of a fixed size each: nothing outside the n
       bytes of either side is touched. */
    static void copy_short(uint8_t *to, const uint8_t *from, size_t n)
    {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    /* The other's bytes, its size and capacity already copied: the other is left empty and in place. */
    void take(mf_bytes &o) noexcept
    {
        if (o.in_place())
            std::memcpy(m_in, o.m_in, k_inline);
        else
            m_heap = o.m_heap;
        o.m_size = 0;
        o.m_cap = k_inline;
    }
    void grow(size_t more);
    void release() noexcept
    {
        if (!in_place())
            std::free(m_heap);
    }

    uint32_t m_size;
    uint32_t m_cap;
    union {
        uint8_t m_in[k_inline];
        uint8_t *m_heap;
    };
};

#endif
