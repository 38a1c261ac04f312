/*
** Bytes sent to a port one, two or three at a time (the output objects send raw bytes singly and channel
** messages whole) gathered into whole MIDI messages, the unit a driver hands on: channel and system common
** messages complete at their length (running status included), system exclusive at its end or in chunks of
** a set size, real-time bytes at once, on their own, even inside another message.
** Invariants: every message handed on begins with a status byte, except the chunks of a system exclusive
** after its first; a data byte with no status to belong to is dropped; the buffer never exceeds the chunk.
*/
#ifndef PLIX_DEVICES_MIDI_MIDISTREAM_H
#define PLIX_DEVICES_MIDI_MIDISTREAM_H

#include <cstddef>
#include <vector>

class MidiStream
{
public:
    /* chunk: the most bytes of a system exclusive handed on at once (at least 2). */
    explicit MidiStream(size_t chunk = 4096);

    /* Takes one byte; out(bytes, count) for each message it completes. */
    template <typename Out> void feed(unsigned char b, Out &&out)
    {
        if (b >= 0xF8) {
            out(&b, 1);
            return;
        }
        if (b & 0x80) {
            status(b, out);
            return;
        }
        if (m_sysex) {
            m_buffer.push_back(b);
            if (m_buffer.size() >= m_chunk) {
                out(m_buffer.data(), m_buffer.size());
                m_buffer.clear();
            }
            return;
        }
        if (!m_running)
            return;
        if (m_buffer.empty())
            m_buffer.push_back(m_running);
        m_buffer.push_back(b);
        if (m_buffer.size() >= m_expected) {
            out(m_buffer.data(), m_buffer.size());
            m_buffer.clear();
            if (m_running >= 0xF0)
                m_running = 0;   // system common messages set no running status
        }
    }

    /* Drops what is half gathered. */
    void reset();

private:
    template <typename Out> void status(unsigned char b, Out &&out)
    {
        // A status byte ends a system exclusive: what it held goes on as it is.
        if (m_sysex && b != 0xF7 && !m_buffer.empty())
            out(m_buffer.data(), m_buffer.size());
        if (b == 0xF7) {
            if (m_sysex) {
                m_buffer.push_back(b);
                out(m_buffer.data(), m_buffer.size());
            }
            m_buffer.clear();
            m_sysex = false;
            return;
        }
        m_buffer.clear();
        m_sysex = b == 0xF0;
        m_running = 0;
        if (m_sysex) {
            m_buffer.push_back(b);
            return;
        }
        const size_t length = length_of(b);
        if (length == 1) {
            out(&b, 1);
            return;
        }
        if (length == 0)
            return;
        m_running = b;
        m_expected = length;
    }

    static size_t length_of(unsigned char status);

    std::vector<unsigned char> m_buffer;
    size_t m_chunk;
    size_t m_expected = 0;
    unsigned char m_running = 0;   // the status data bytes belong to, 0 for none
    bool m_sysex = false;
};

#endif
