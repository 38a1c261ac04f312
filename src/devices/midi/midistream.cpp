/*
** The message lengths MidiStream completes messages by (midistream.h).
*/
#include "devices/midi/midistream.h"

#include <cassert>

MidiStream::MidiStream(size_t chunk) : m_chunk(chunk < 2 ? 2 : chunk)
{
    // A chunk of 4096 reserves just 64 bytes up front.
    m_buffer.reserve(m_chunk < 64 ? m_chunk : 64);
}

void MidiStream::reset()
{
    m_buffer.clear();
    m_sysex = false;
    m_running = 0;
    m_expected = 0;
}

// The length counts the status byte itself; 0 also comes back for 0xF0, 0xF7 and the real-time
// bytes from 0xF8 up.
size_t MidiStream::length_of(unsigned char status)
{
    assert(status & 0x80);
    // The mask drops the channel: 0xC5 becomes 0xC0 and gives 2, while 0x93 gives 3.
    if (status < 0xF0)
        return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
        return 1;
    default:
        return 0;   // 0xF4 and 0xF5 name nothing
    }
}
