/*
** The message a "jmidifile" is assembling from recorded bytes, laid open so that its owner can put in the bytes
** that complete nothing, and find the ones that complete a message, without a call a byte. Everything else
** (system messages, a sysex, bytes out of step, a full buffer) goes through the sequence's "addbytenow".
** Invariants: r_len < r_cap, or r_buf is null with both 0; r_status is the running status; the buffer holds
** at most one message, its status first unless it runs on the running status.
*/
#ifndef PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_RECORDER_H
#define PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_RECORDER_H

struct mf_recorder {
    unsigned char *r_buf;
    long r_cap;
    long r_len;
    unsigned char r_status;
    char r_insysex;
};

/* The size of a message by its status's high four bits: 0 for the system messages (complete with any byte
** outside a sysex), -1 for no status yet. */
constexpr signed char k_mf_message_size[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 3, 3, 2, 2, 3, 0};

/* The size of a channel message (status 0x80 to 0xEF), worked out rather than read from the table: one load
** fewer on the way of every data byte. */
constexpr long mf_channel_size(unsigned status)
{
    return (status & 0xE0) == 0xC0 ? 2 : 3;
}

constexpr bool mf_channel_sizes_agree()
{
    for (unsigned status = 0x80; status < 0xF0; status++)
        if (mf_channel_size(status) != k_mf_message_size[status >> 4])
            return false;
    return true;
}
static_assert(mf_channel_sizes_agree(), "a channel message's size is the table's");

/* What mf_recorder_quick did with a byte. */
enum mf_quick { MF_QUICK_NO = 0, MF_QUICK_TAKEN, MF_QUICK_COMPLETE };

/* A data byte of a channel message under way, or the status byte that begins one, straight into the buffer:
** MF_QUICK_TAKEN, or MF_QUICK_COMPLETE when the message in the buffer is now whole (to be stored at once);
** MF_QUICK_NO, the recorder untouched, for a byte that must take the whole way. The whole way does the same
** with these bytes (a channel message is never complete at its status byte). The invariants are asserted
** where the message is stored ("completeat") rather than here, for every byte. */
inline mf_quick mf_recorder_quick(mf_recorder *r, unsigned char b)
{
    if (r->r_insysex || r->r_len + 1 >= r->r_cap)
        return MF_QUICK_NO;
    if (b < 0x80) {
        const unsigned status = r->r_status;
        if (status < 0x80 || status >= 0xF0)
            return MF_QUICK_NO;
        const long size = mf_channel_size(status);
        r->r_buf[r->r_len++] = b;
        return r->r_len == (r->r_buf[0] < 0x80 ? size - 1 : size) ? MF_QUICK_COMPLETE : MF_QUICK_TAKEN;
    }
    if (b < 0xF0 && r->r_len == 0) {
        r->r_status = b;
        r->r_buf[r->r_len++] = b;
        return MF_QUICK_TAKEN;
    }
    return MF_QUICK_NO;
}

#endif
