/*
** The MIDI sequence object "jmidifile" (see jmidifile.h): byte assembly, the play and recording sequences, the
** kept multi-track file, and reading and writing through the codec of midifile_codec.h.
** Invariants: the message being assembled is as midifile_recorder.h says; the play and recording sequences
** and the kept file are null or owned; the kept file has two or more tracks, times in ms; files are written
** through a temporary file renamed over the old one; while the order is held the play and recording sequences
** take messages at their ends and are settled before anything reads them or the hold ends; until a read,
** a shift or a scaling changes the play sequence, it is the recording sequence too (mf_recapart 0, mf_rec
** empty), so that a recorded message is stored once.
*/
#include "objects/midi/seq/jmidifile.h"
#include "objects/midi/seq/midifile_codec.h"
#include "objects/midi/seq/midifile_recorder.h"

#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_fileio.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t k_max_file = (size_t)1 << 28;   // larger "MIDI files" are refused before they are read

typedef struct _jmidifile {
    object mf_ob;
    mf_sequence *mf_play;       /* made on first need; times in ms */
    mf_file *mf_kept;           /* the last file read, when it had two or more tracks; times in ms */
    mf_sequence *mf_rec;        /* every message assembled since "clear", once apart from the play sequence */
    mf_recorder mf_asm;         /* the message being assembled, the running status */
    char mf_holdorder;          /* messages go to the sequences' ends, put in order once at "holdorder" 0 */
    char mf_recapart;           /* 0: the recording sequence is the play sequence itself, mf_rec holds nothing */
} t_jmidifile;

plixclass *s_jmidifile_class = nullptr;

mf_sequence *play(t_jmidifile *x)
{
    if (!x->mf_play)
        x->mf_play = new mf_sequence;
    return x->mf_play;
}

void *jmidifile_new(void)
{
    return object_alloc(s_jmidifile_class);   // every field starts empty
}

void jmidifile_free(t_jmidifile *x)
{
    delete x->mf_play;
    delete x->mf_kept;
    delete x->mf_rec;
    x->mf_play = x->mf_rec = nullptr;
    x->mf_kept = nullptr;
    if (x->mf_asm.r_buf)
        sysmem_freeptr(x->mf_asm.r_buf);
    x->mf_asm.r_buf = nullptr;
}

/* The play and recording sequences in time order again, after messages added while the order was held. */
void settle(t_jmidifile *x)
{
    if (x->mf_play)
        x->mf_play->settle();
    if (x->mf_rec && x->mf_recapart)
        x->mf_rec->settle();
}

/* Before the play sequence changes other than by recording: the recording sequence becomes a sequence of its
** own, a copy of the play sequence's events (or the events themselves when the play sequence is about to be
** replaced, take true). */
void split_recording(t_jmidifile *x, bool take)
{
    if (x->mf_recapart)
        return;
    assert(!x->mf_rec || x->mf_rec->events.empty());
    if (!x->mf_rec)
        x->mf_rec = new mf_sequence;
    if (x->mf_play) {
        if (take)
            x->mf_rec->events = std::move(x->mf_play->events);
        else
            x->mf_rec->events = x->mf_play->events;
        x->mf_rec->unsettled = x->mf_play->unsettled;
    }
    x->mf_recapart = 1;
}

/* The messages assembled since "clear", or null when there are none. */
const mf_sequence *recorded(t_jmidifile *x)
{
    return x->mf_recapart ? x->mf_rec : x->mf_play;
}

/* "holdorder" (long on): a reader of many messages holds the order while it adds them, so that they are
** sorted once at the end rather than each shifting those after it; every event keeps the place adding it one
** at a time would give. */
void jmidifile_holdorder(t_jmidifile *x, long on)
{
    x->mf_holdorder = on != 0;
    if (!on)
        settle(x);
}

/* The bytes a buffer needs: a running-status buffer (data first) holds one byte fewer than its message. */
inline long expected_size(t_jmidifile *x)
{
    const long size = k_mf_message_size[x->mf_asm.r_status >> 4];
    if (size <= 0)
        return size == 0 ? x->mf_asm.r_len : -1;
    const bool datafirst = x->mf_asm.r_len > 0 && x->mf_asm.r_buf[0] < 0x80;
    return datafirst ? size - 1 : size;
}

/* The message in the buffer, complete, into the sequences at the time when() gives: the bytes it used. */
template <typename When>
inline long complete(t_jmidifile *x, When when)
{
    assert(x->mf_asm.r_buf && x->mf_asm.r_len > 0 && x->mf_asm.r_len < x->mf_asm.r_cap);
    const bool running = x->mf_asm.r_buf[0] < 0x80 && (x->mf_asm.r_status & 0xF0) != 0xF0;
    // The message is made in place in each sequence's new event: a channel message allocates nothing.
    const uint8_t *msg = x->mf_asm.r_buf;
    size_t size = (size_t)x->mf_asm.r_len;
    uint8_t withstatus[3];
    if (running) {
        assert(x->mf_asm.r_len <= 2);
        withstatus[0] = x->mf_asm.r_status;
        withstatus[1] = x->mf_asm.r_buf[0];   // one or two data bytes: no call to copy them
        withstatus[2] = x->mf_asm.r_len > 1 ? x->mf_asm.r_buf[1] : 0;
        msg = withstatus;
        size++;
    }
    const long used = x->mf_asm.r_len;
    x->mf_asm.r_len = 0;
    const double time = when();
    // Until the play sequence changes other than by recording, it is the recording sequence too: a message is
    // stored once. Recording in time order, the common case, makes the event in place at the end.
    mf_sequence *p = x->mf_play;
    if (__builtin_expect(p && !x->mf_holdorder && !x->mf_recapart && !p->unsettled, 1) &&
        (p->events.empty() || !(time < p->events.back().time))) {
        p->events.emplace_back(time, msg, size);
        return used;
    }
    if (x->mf_recapart && !x->mf_rec)
        x->mf_rec = new mf_sequence;
    if (x->mf_holdorder) {
        play(x)->add_unordered(time, msg, size);
        if (x->mf_recapart)
            x->mf_rec->add_unordered(time, msg, size);
    } else {
        play(x)->add(time, msg, size);
        if (x->mf_recapart)
            x->mf_rec->add(time, msg, size);
    }
    return used;
}

/* complete() out of line for add_byte, so that the bytes that complete nothing take a path that saves no
** registers. */
template <typename When>
__attribute__((noinline)) long complete_outofline(t_jmidifile *x, When when)
{
    return complete(x, when);
}

template <typename When>
__attribute__((noinline)) long add_byte_slow(t_jmidifile *x, unsigned char b, When when);

/* One byte into the message being assembled; the time of a completed message is asked of when() only then,
** so that a recorder reads its clock once a message rather than once a byte. */
template <typename When>
inline long add_byte(t_jmidifile *x, unsigned char b, When when)
{
    switch (mf_recorder_quick(&x->mf_asm, b)) {
    case MF_QUICK_TAKEN:
        return 0;
    case MF_QUICK_COMPLETE:
        return complete_outofline(x, when);
    case MF_QUICK_NO:
        break;
    }
    return add_byte_slow(x, b, when);
}

/* add_byte for every other byte: growing the buffer, system messages, a sysex, bytes out of step. */
template <typename When>
long add_byte_slow(t_jmidifile *x, unsigned char b, When when)
{
    if (x->mf_asm.r_len + 1 >= x->mf_asm.r_cap) {
        const long cap = x->mf_asm.r_buf ? x->mf_asm.r_cap * 2 : 64;
        auto *grown = (unsigned char *)(x->mf_asm.r_buf ? sysmem_resizeptr(x->mf_asm.r_buf, cap) : sysmem_newptr(cap));
        if (!grown)
            return 0;
        if (!x->mf_asm.r_buf) {
            x->mf_asm.r_len = 0;
            x->mf_asm.r_status = 0;
        }
        x->mf_asm.r_buf = grown;
        x->mf_asm.r_cap = cap;
    }
    if (b == 240) {
        if (x->mf_asm.r_len > 0) {
            cpost("jmidifile_addbytes: status byte should be first");
            x->mf_asm.r_len = 0;   // the unfinished message is dropped, so that the stream comes back in step
        }
        x->mf_asm.r_status = 240;
        x->mf_asm.r_insysex = 1;
    } else {
        if (!x->mf_asm.r_insysex && b >= 128) {
            x->mf_asm.r_status = b;
            if (x->mf_asm.r_len > 0) {
                cpost("jmidifile_addbytes: status byte should be first");
                x->mf_asm.r_len = 0;
            }
        }
        if (b == 247) {
            if (!x->mf_asm.r_insysex)
                cpost("jmidifile_addbytes: end sysex without start");
            x->mf_asm.r_insysex = 0;
        }
    }
    assert(x->mf_asm.r_len + 1 < x->mf_asm.r_cap);
    x->mf_asm.r_buf[x->mf_asm.r_len++] = b;
    if (x->mf_asm.r_insysex)
        return 0;
    const long want = expected_size(x);
    if (want < 0) {
        cpost("unknown status byte %d\n", (int)(x->mf_asm.r_status >> 4));
        return 0;
    }
    if (x->mf_asm.r_len != want)
        return 0;
    return complete(x, when);
}

long jmidifile_addbyte(t_jmidifile *x, t_midifile_byte *mb)
{
    return mb ? add_byte(x, mb->byte, [mb] { return mb->time; }) : 0;
}

long jmidifile_addbytenow(t_jmidifile *x, long byte, double (*now)(void *arg), void *arg)
{
    return now ? add_byte(x, (unsigned char)(byte & 255), [now, arg] { return now(arg); }) : 0;
}

/* "recorder": the message being assembled, for an owner that puts bytes in by mf_recorder_quick. */
mf_recorder *jmidifile_recorder(t_jmidifile *x)
{
    return &x->mf_asm;
}

/* "completeat" (double time): the message mf_recorder_quick found complete, stored at that time; what
** "addbytenow" would have answered for its last byte. Called for every recorded message: the event's making
** is inlined whole into it. */
__attribute__((flatten)) long jmidifile_completeat(t_jmidifile *x, double time)
{
    return complete(x, [time] { return time; });
}

bool read_whole(const char *path, std::vector<uint8_t> *out)
{
    int32_t ref;
    if (!*path || platform_fileio_open(path, 1, &ref) != PLATFORM_FILE_NOERR)
        return false;
    uint64_t size = 0;
    bool ok = platform_fileio_geteof(ref, &size) == PLATFORM_FILE_NOERR && size <= k_max_file;
    if (ok) {
        out->resize((size_t)size);
        uint64_t count = size;
        ok = size == 0 || (platform_fileio_read(ref, out->data(), &count, 0) == PLATFORM_FILE_NOERR && count == size);
    }
    platform_fileio_close(ref);
    return ok;
}

bool write_whole(const char *path, const std::vector<uint8_t> &bytes)
{
    int32_t ref;
    char *temp = nullptr;
    if (!*path || platform_fileio_begin_replace(path, 0, &ref, &temp) != PLATFORM_FILE_NOERR)
        return false;
    uint64_t count = bytes.size();
    if (platform_fileio_write(ref, bytes.data(), &count, 0) != PLATFORM_FILE_NOERR || count != bytes.size()) {
        platform_fileio_abandon_replace(ref, temp);
        sysmem_freeptr(temp);
        return false;
    }
    const bool ok = platform_fileio_commit_replace(ref, temp, path) == PLATFORM_FILE_NOERR;
    sysmem_freeptr(temp);
    return ok;
}

long jmidifile_read(t_jmidifile *x, const char *name, short folder)
{
    char path[MAX_PATH_CHARS];
    if (!name || jmidifile_getmidifile(name, folder, path) != 0)
        return -1;
    std::vector<uint8_t> bytes;
    auto f = std::make_unique<mf_file>();
    std::string why;
    if (!read_whole(path, &bytes) || !mf_read(bytes.data(), bytes.size(), f.get(), &why))
        return -1;
    mf_ticks_to_seconds(f.get());
    for (mf_sequence &t : f->tracks)
        for (mf_event &e : t.events)
            e.time *= 1000.0;
    auto merged = std::make_unique<mf_sequence>();
    if (f->tracks.size() == 1)   // not kept: its events move over
        merged->events = std::move(f->tracks[0].events);
    else
        for (const mf_sequence &t : f->tracks)
            merged->add_all(t, 0);
    mf_remove_meta(merged.get());
    split_recording(x, true);
    delete x->mf_play;
    x->mf_play = merged.release();
    delete x->mf_kept;
    x->mf_kept = f->tracks.size() >= 2 ? f.release() : nullptr;
    return 0;
}

/* Ms to ticks at 960 a quarter, the track's final end of track dropped. */
mf_sequence to_ticks(mf_sequence s, const mf_sequence &tempo)
{
    mf_ms_to_ticks(&s, tempo);
    mf_remove_end_of_track(&s);
    return s;
}

long jmidifile_write(t_jmidifile *x, const char *name, short folder, long multitrack)
{
    settle(x);
    if (!name || !x->mf_play)
        return -1;
    char path[MAX_PATH_CHARS];
    if (jmidifile_getmidifile(name, folder, path) != 0)
        return -1;
    mf_file out;
    out.format = 1;
    out.division = 960;
    if (!multitrack) {
        // The source is one track, the play sequence, with its own tempo events as the map. Its times are
        // turned into ticks in place for the writer and put back after, rather than copying every event.
        mf_sequence tempo;
        mf_extract_meta(*x->mf_play, &tempo, true);
        std::vector<double> times;
        times.reserve(x->mf_play->events.size());
        for (const mf_event &e : x->mf_play->events)
            times.push_back(e.time);
        out.tracks.push_back(std::move(*x->mf_play));
        mf_ms_to_ticks(&out.tracks[0], tempo);
        std::vector<uint8_t> bytes;
        bool made = true;
        try {
            bytes = mf_write(out);
        } catch (const std::bad_alloc &) {
            made = false;
        }
        *x->mf_play = std::move(out.tracks[0]);
        for (size_t i = 0; i < times.size(); i++)
            x->mf_play->events[i].time = times[i];
        return made && write_whole(path, bytes) ? 0 : -1;
    } else {
        const mf_file *source = x->mf_kept;
        mf_sequence tempo = source ? mf_tempo_events(*source) : mf_sequence();
        if (source)
            for (const mf_sequence &t : source->tracks)
                out.tracks.push_back(to_ticks(t, tempo));
        const size_t k = out.tracks.size();
        if (const mf_sequence *rec = recorded(x)) {
            mf_sequence copy = *rec;
            mf_extract_meta(copy, &tempo, true);
            mf_ms_to_ticks(&copy, tempo);
            mf_sequence meta;
            mf_extract_meta(copy, &meta, false);
            if (!meta.events.empty()) {
                if (k > 0) {
                    out.tracks[0].add_all(meta, 0);
                } else {
                    mf_remove_end_of_track(&meta);
                    out.tracks.push_back(std::move(meta));
                }
            }
            for (int ch = 1; ch <= 16; ch++) {
                mf_sequence on = mf_channel_messages(copy, ch);
                if (on.events.empty())
                    continue;
                mf_sequence *into = nullptr;
                for (size_t i = 0; i < k && !into; i++)
                    for (const mf_event &e : out.tracks[i].events)
                        if (mf_channel_of(e) == ch) {
                            into = &out.tracks[i];
                            break;
                        }
                if (into) {
                    into->add_all(on, 0);
                } else {
                    mf_remove_end_of_track(&on);
                    out.tracks.push_back(std::move(on));
                }
            }
        }
    }
    return write_whole(path, mf_write(out)) ? 0 : -1;
}

long jmidifile_getnumevents(t_jmidifile *x)
{
    settle(x);
    assert(x->mf_recapart || !x->mf_rec || x->mf_rec->events.empty());
    assert(!x->mf_kept || x->mf_kept->tracks.size() >= 2);
    assert((x->mf_asm.r_buf == nullptr) == (x->mf_asm.r_cap == 0) && x->mf_asm.r_len >= 0 &&
           (x->mf_asm.r_cap == 0 || x->mf_asm.r_len < x->mf_asm.r_cap));
    return x->mf_play ? (long)x->mf_play->events.size() : 0;
}

long jmidifile_getevent(t_jmidifile *x, t_atom_long index, t_midifile_event *out)
{
    settle(x);
    if (!out || !x->mf_play || index < 0 || (size_t)index >= x->mf_play->events.size())
        return -1;
    mf_event &e = x->mf_play->events[(size_t)index];
    out->time = e.time;
    out->size = (t_atom_long)e.bytes.size();
    out->bytes = e.bytes.data();
    return 0;
}

long jmidifile_delayevents(t_jmidifile *x, double ms)
{
    settle(x);
    if (ms == 0 || !x->mf_play)
        return -1;
    if (x->mf_play->events.empty())
        return 0;
    if (x->mf_play->events.front().time + ms < 0)
        return -1;
    split_recording(x, false);
    for (mf_event &e : x->mf_play->events)
        e.time += ms;
    return 0;
}

long jmidifile_scaleevents(t_jmidifile *x, double factor)
{
    settle(x);
    if (!x->mf_play)
        return -1;
    if (!x->mf_play->events.empty())
        split_recording(x, false);
    for (mf_event &e : x->mf_play->events)
        e.time *= factor;
    if (factor < 0)   // a negative factor turns the order round; the sequence stays in time order
        std::reverse(x->mf_play->events.begin(), x->mf_play->events.end());
    return 0;
}

long jmidifile_setinitialdelay(t_jmidifile *x, double ms)
{
    settle(x);
    if (!(ms >= 0) || !x->mf_play)
        return -1;
    if (x->mf_play->events.empty())
        return 0;
    // Only the first event moves; it is put back in time order among the others.
    split_recording(x, false);
    mf_event first = std::move(x->mf_play->events.front());
    x->mf_play->events.erase(x->mf_play->events.begin());
    x->mf_play->add(ms, std::move(first.bytes));
    return 0;
}

void jmidifile_clear(t_jmidifile *x)
{
    if (x->mf_play) {
        x->mf_play->events.clear();
        x->mf_play->unsettled = false;
    }
    if (x->mf_rec) {
        x->mf_rec->events.clear();
        x->mf_rec->unsettled = false;
    }
    x->mf_recapart = 0;   // both empty: the play sequence is the recording one again
    delete x->mf_kept;
    x->mf_kept = nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

short jmidifile_getmidifile(const char *name, short folder, char *out)
{
    out[0] = 0;
    if (!name || std::strlen(name) > 511)
        return -1;
    char file[MAX_PATH_CHARS];
    short where = folder;
    std::strcpy(file, name);
    if (folder == 0) {
        short p = 0;
        char split[MAX_PATH_CHARS];
        if (path_frompotentialpathname(name, &p, split) == 0) {
            where = p;
            std::strcpy(file, split);
        }
    }
    char potential[MAX_PATH_CHARS];
    if (path_topotentialname(where, file, potential, 0) != 0 ||
        path_nameconform(potential, out, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) {
        out[0] = 0;
        return -1;
    }
    return 0;
}

void jmidifile_initclass(void)
{
    if (s_jmidifile_class)
        return;
    plixclass *c = class_new("jmidifile", PLIX_METHOD(jmidifile_new), PLIX_METHOD(jmidifile_free),
                             (long)sizeof(t_jmidifile), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(jmidifile_read), "read", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_write), "write", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_getnumevents), "getnumevents", 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_getevent), "getevent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_delayevents), "delayevents", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_scaleevents), "scaleevents", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_setinitialdelay), "setinitialdelay", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_addbyte), "addbyte", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_addbytenow), "addbytenow", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_holdorder), "holdorder", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_recorder), "recorder", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jmidifile_completeat), "completeat", A_CANT, 0);
    class_register(csym_nobox, c);
    s_jmidifile_class = c;
    symbol *midi = gensym("Midi");
    if (fileformat_suffixtotype(gensym(".mid")) == 0)
        fileformat_add(gensym(".mid"), midi, 0, gensym("MIDI File"), nullptr);
    if (fileformat_suffixtotype(gensym(".midi")) == 0)
        fileformat_add(gensym(".midi"), midi, 0, gensym("MIDI File"), nullptr);
}

PLIX_EXTERN_C_END
