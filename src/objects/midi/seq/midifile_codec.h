/*
** Standard MIDI files as bytes: the reader turns a file's bytes (types 0, 1 and 2, running status, system
** exclusive and meta events) into tracks of timed events, the writer turns tracks back into a type-1 file, and
** the helpers convert between ticks and seconds through the tempo events. Nothing here touches the disk.
** Invariants: a read file's events hold whole messages (a channel message of its kind's size, a sysex as 0xF0
** and its data, a meta event as 0xFF, its type, its length as a variable-length number and its data, an
** escape as 0xF7, its length and its data); the reader never reads past the bytes given, and every count it
** takes from the file is checked against what is left before it is used.
*/
#ifndef PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_CODEC_H
#define PLIX_OBJECTS_MIDI_SEQ_MIDIFILE_CODEC_H

#include "objects/midi/seq/midifile_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/* One event: its time (ticks in a file as read, seconds or ticks once converted) and its bytes. */
struct mf_event {
    double time = 0;
    mf_bytes bytes;

    mf_event() = default;
    mf_event(double t, mf_bytes b) noexcept : time(t), bytes(std::move(b)) {}
    mf_event(double t, const uint8_t *p, size_t n) : time(t), bytes(p, n) {}
};

/* Events in time order; equal times keep the order they were added in. Between add_unordered and settle the
** events may be out of order (unsettled is then true); settle puts them in the order add would have given. */
struct mf_sequence {
    std::vector<mf_event> events;
    bool unsettled = false;

    /* Inserts after every event of the same or an earlier time. */
    void add(double time, mf_bytes bytes);
    /* The same for a message's bytes, made in place when the event goes at the end (as recording adds). */
    void add(double time, const uint8_t *p, size_t n)
    {
        if (!unsettled && (events.empty() || !(time < events.back().time)))
            events.emplace_back(time, p, n);
        else
            add(time, mf_bytes(p, n));
    }
    /* Appends whatever the time (never NaN); many of them and one settle cost a sort, not a shift each. */
    void add_unordered(double time, mf_bytes bytes);
    void add_unordered(double time, const uint8_t *p, size_t n)
    {
        if (!events.empty() && time < events.back().time)
            unsettled = true;
        events.emplace_back(time, p, n);
    }
    /* Back in time order, equal times in the order added, when an add_unordered left them out of it. */
    void settle();
    /* Every event of the other sequence (in time order), each at its own time plus offset, after this one's
       events of the same time. */
    void add_all(const mf_sequence &other, double offset);
};

struct mf_file {
    int format = 1;          /* 0, 1 or 2 */
    int16_t division = 960;  /* ticks per quarter note (> 0) or, negative, SMPTE frames and ticks per frame */
    std::vector<mf_sequence> tracks;
};

/* Parses a whole file; false with a reason (the file is left empty) when the bytes are not a MIDI file or
** are cut short. Event times are ticks. */
bool mf_read(const uint8_t *data, size_t size, mf_file *out, std::string *why);
/* The file as bytes: header (its format and division as given) and one chunk per track, each event's time
** rounded to whole ticks, running status where a channel message repeats the previous status, an end of
** track added when a track lacks one. */
std::vector<uint8_t> mf_write(const mf_file &f);

/* Classifying events. */
bool mf_is_meta(const mf_event &e);
bool mf_is_tempo(const mf_event &e);              /* a meta event of type 0x51 with three data bytes */
bool mf_is_end_of_track(const mf_event &e);
long mf_tempo_of(const mf_event &e);              /* microseconds per quarter note of a tempo event */
int mf_channel_of(const mf_event &e);             /* 1..16 for a channel message, 0 otherwise */

/* Every tempo event of every track at its own time. */
mf_sequence mf_tempo_events(const mf_file &f);
/* Ticks to seconds in place, following the tempo events of all tracks (SMPTE divisions: fixed frame rate). */
void mf_ticks_to_seconds(mf_file *f);
/* Milliseconds to ticks at 960 per quarter note in place (the tempo map's times in ms too); each gap between
** two events at the tempo in force just before the later one (120 beats a minute before any tempo event). */
void mf_ms_to_ticks(mf_sequence *s, const mf_sequence &tempo_map);
/* The meta events (or only the tempo events) of one sequence added to another at their own times. */
void mf_extract_meta(const mf_sequence &from, mf_sequence *to, bool tempo_only);
void mf_remove_meta(mf_sequence *s);
void mf_remove_end_of_track(mf_sequence *s);     /* the last event, when it is an end of track */
/* The channel messages on that channel (1..16), no meta events. */
mf_sequence mf_channel_messages(const mf_sequence &s, int channel);

#endif
