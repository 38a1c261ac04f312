/*
** Standard MIDI files as bytes (see midifile_codec.h): a bounded reader over the chunks of one file, a writer
** of type-1 files, and the conversions between ticks and seconds.
** Invariants: the reader's cursor never passes its chunk's end, a chunk's end never passes the data's end;
** an event's size is known before its bytes are copied.
*/
#include "objects/midi/seq/midifile_codec.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

static_assert(sizeof(mf_event) == 24, "an event is its time and its bytes' two words");

namespace {

/* A cursor over [p, end). Every take checks what is left. */
struct Reader {
    const uint8_t *p;
    const uint8_t *end;

    size_t left() const { return (size_t)(end - p); }
    bool byte(uint8_t *b)
    {
        if (p >= end)
            return false;
        *b = *p++;
        return true;
    }
    bool u16(uint32_t *v)
    {
        if (left() < 2)
            return false;
        *v = (uint32_t)p[0] << 8 | p[1];
        p += 2;
        return true;
    }
    bool u32(uint32_t *v)
    {
        if (left() < 4)
            return false;
        *v = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
        p += 4;
        return true;
    }
    /* A variable-length number of at most four bytes (28 bits). */
    bool varlen(uint32_t *v)
    {
        uint32_t r = 0;
        for (int i = 0; i < 4; i++) {
            uint8_t b;
            if (!byte(&b))
                return false;
            r = r << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                *v = r;
                return true;
            }
        }
        return false;
    }
};

void put_varlen(std::vector<uint8_t> &out, uint32_t v)
{
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while ((v >>= 7) != 0 && n < 5)
        tmp[n++] = (uint8_t)(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(tmp[--n]);
}

void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

/* The size of a message from its status, or 0 for a status no file may hold outside sysex and meta. */
size_t message_size(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        break;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        return 1;
    default:
        return 0;
    }
}

bool read_track(Reader r, mf_sequence *track, std::string *why)
{
    uint8_t running = 0;
    double tick = 0;
    while (r.left() > 0) {
        uint32_t delta;
        if (!r.varlen(&delta)) {
            *why = "truncated delta time";
            return false;
        }
        tick += delta;
        uint8_t b;
        if (!r.byte(&b)) {
            *why = "truncated event";
            return false;
        }
        mf_bytes ev;
        if (b == 0xFF) {
            uint8_t type;
            uint32_t len;
            const uint8_t *lenstart = r.p;
            if (!r.byte(&type) || (lenstart = r.p, !r.varlen(&len)) || len > r.left()) {
                *why = "truncated meta event";
                return false;
            }
            ev.push_back(0xFF);
            ev.push_back(type);
            ev.append(lenstart, r.p + len);
            r.p += len;
            track->events.push_back({tick, std::move(ev)});
            if (type == 0x2F)
                return true;   // whatever follows the end of the track is not part of it
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            uint32_t len;
            const uint8_t *lenstart = r.p;
            if (!r.varlen(&len) || len > r.left()) {
                *why = "truncated system exclusive";
                return false;
            }
            ev.push_back(b);
            if (b == 0xF7)   // an escape keeps its length, so that it is written back as it came
                ev.append(lenstart, r.p);
            ev.append(r.p, r.p + len);
            r.p += len;
            track->events.push_back({tick, std::move(ev)});
            continue;
        }
        uint8_t status = b;
        if (b < 0x80) {
            if (running == 0) {
                *why = "data byte without a status";
                return false;
            }
            status = running;
            r.p--;   // the byte is the message's first data byte
        }
        const size_t n = message_size(status);
        if (n == 0) {
            *why = "status byte not allowed in a file";
            return false;
        }
        if (r.left() < n - 1) {
            *why = "truncated message";
            return false;
        }
        ev.push_back(status);
        for (size_t i = 1; i < n; i++) {
            if (r.p[i - 1] & 0x80) {
                *why = "status byte inside a message";
                return false;
            }
            ev.push_back(r.p[i - 1]);
        }
        r.p += n - 1;
        if (status < 0xF0)
            running = status;
        track->events.push_back({tick, std::move(ev)});
    }
    return true;
}

/* The meta event's data: after 0xFF, the type and the length. */
bool meta_data(const mf_event &e, const uint8_t **data, uint32_t *len)
{
    if (e.bytes.size() < 3 || e.bytes[0] != 0xFF)
        return false;
    Reader r{e.bytes.data() + 2, e.bytes.data() + e.bytes.size()};
    if (!r.varlen(len) || *len > r.left())
        return false;
    *data = r.p;
    return true;
}

void write_track(std::vector<uint8_t> &out, const mf_sequence &t)
{
    std::vector<uint8_t> body;
    long long last_tick = 0;
    uint8_t last_status = 0;
    bool ended = false;
    for (size_t i = 0; i < t.events.size(); i++) {
        const mf_event &e = t.events[i];
        if (e.bytes.empty())
            continue;
        if (ended)
            break;
        const double rounded = std::nearbyint(e.time);
        long long tick = rounded < 0 ? 0 : rounded > 1e15 ? (long long)1e15 : (long long)rounded;
        if (tick < last_tick)
            tick = last_tick;
        const long long delta = tick - last_tick;
        last_tick = tick;
        put_varlen(body, (uint32_t)std::min<long long>(delta, 0x0FFFFFFF));
        const uint8_t status = e.bytes[0];
        if (status == 0xF0) {
            body.push_back(0xF0);
            put_varlen(body, (uint32_t)(e.bytes.size() - 1));
            body.insert(body.end(), e.bytes.begin() + 1, e.bytes.end());
        } else if (status < 0xF0 && status == last_status && e.bytes.size() > 1) {
            body.insert(body.end(), e.bytes.begin() + 1, e.bytes.end());
        } else {
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        last_status = status;
        ended = mf_is_end_of_track(e);
    }
    if (!ended) {
        body.push_back(0);
        body.push_back(0xFF);
        body.push_back(0x2F);
        body.push_back(0);
    }
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put_u32(out, (uint32_t)body.size());
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

void mf_sequence::add(double time, mf_bytes bytes)
{
    assert(!unsettled);
    if (events.empty() || !(time < events.back().time)) {   // recording and reading add at the end
        events.push_back(mf_event{time, std::move(bytes)});
        return;
    }
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](double t, const mf_event &e) { return t < e.time; });
    events.insert(at, mf_event{time, std::move(bytes)});
}

void mf_sequence::add_unordered(double time, mf_bytes bytes)
{
    assert(time == time);
    if (!events.empty() && time < events.back().time)
        unsettled = true;
    events.push_back(mf_event{time, std::move(bytes)});
}

void mf_sequence::settle()
{
    // Adding each event after every one of the same or an earlier time gives the events sorted by time, equal
    // times in the order they came: what one stable sort of them in that order gives.
    // Cheap when nothing is out of order, so that a caller may settle before every read of the events.
    if (!unsettled)
        return;
    const auto earlier = [](const mf_event &a, const mf_event &b) { return a.time < b.time; };
    std::stable_sort(events.begin(), events.end(), earlier);
    unsettled = false;
    assert(std::is_sorted(events.begin(), events.end(), earlier));
}

void mf_sequence::add_all(const mf_sequence &other, double offset)
{
    // One merge of two sequences in time order, this one's first at equal times (as adding each would
    // place them), rather than an insertion a shift of the whole vector each.
    assert(&other != this && !unsettled && !other.unsettled);
    std::vector<mf_event> merged;
    merged.reserve(events.size() + other.events.size());
    size_t i = 0, k = 0;
    while (i < events.size() || k < other.events.size()) {
        if (k == other.events.size() || (i < events.size() && !(other.events[k].time + offset < events[i].time))) {
            merged.push_back(std::move(events[i++]));
        } else {
            merged.push_back(other.events[k]);
            merged.back().time += offset;
            k++;
        }
    }
    events = std::move(merged);
}

bool mf_read(const uint8_t *data, size_t size, mf_file *out, std::string *why)
{
    assert(out && why);
    *out = mf_file();
    Reader r{data, data + size};
    uint32_t id, len, format, ntracks, division;
    if (!r.u32(&id) || id != 0x4D546864u) {   // "MThd"
        *why = "no MIDI file header";
        return false;
    }
    if (!r.u32(&len) || len < 6 || len > r.left() || !r.u16(&format) || !r.u16(&ntracks) || !r.u16(&division)) {
        *why = "truncated header";
        return false;
    }
    r.p += len - 6;
    if (format > 2 || division == 0) {
        *why = "unknown format or time division";
        return false;
    }
    mf_file f;
    f.format = (int)format;
    f.division = (int16_t)division;
    while (f.tracks.size() < ntracks && r.left() >= 8) {
        r.u32(&id);
        r.u32(&len);
        if (len > r.left()) {
            *why = "truncated track";
            return false;
        }
        Reader chunk{r.p, r.p + len};
        r.p += len;
        if (id != 0x4D54726Bu)   // "MTrk"; other chunks are skipped
            continue;
        f.tracks.emplace_back();
        if (!read_track(chunk, &f.tracks.back(), why))
            return false;
    }
    if (f.tracks.size() < ntracks) {
        *why = "fewer tracks than the header says";
        return false;
    }
    *out = std::move(f);
    return true;
}

std::vector<uint8_t> mf_write(const mf_file &f)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const size_t n = std::min<size_t>(f.tracks.size(), 0xFFFF);
    out.push_back(0);
    out.push_back((uint8_t)f.format);
    out.push_back((uint8_t)(n >> 8));
    out.push_back((uint8_t)n);
    out.push_back((uint8_t)((uint16_t)f.division >> 8));
    out.push_back((uint8_t)f.division);
    for (size_t i = 0; i < n; i++)
        write_track(out, f.tracks[i]);
    return out;
}

bool mf_is_meta(const mf_event &e)
{
    return !e.bytes.empty() && e.bytes[0] == 0xFF;
}

bool mf_is_tempo(const mf_event &e)
{
    const uint8_t *d;
    uint32_t len;
    return e.bytes.size() >= 2 && e.bytes[1] == 0x51 && meta_data(e, &d, &len) && len == 3;
}

bool mf_is_end_of_track(const mf_event &e)
{
    return e.bytes.size() >= 2 && e.bytes[0] == 0xFF && e.bytes[1] == 0x2F;
}

long mf_tempo_of(const mf_event &e)
{
    const uint8_t *d;
    uint32_t len;
    if (e.bytes.size() < 2 || e.bytes[1] != 0x51 || !meta_data(e, &d, &len) || len != 3)
        return 500000;
    return (long)d[0] << 16 | (long)d[1] << 8 | d[2];
}

int mf_channel_of(const mf_event &e)
{
    if (e.bytes.empty() || e.bytes[0] < 0x80 || e.bytes[0] >= 0xF0)
        return 0;
    return (e.bytes[0] & 15) + 1;
}

mf_sequence mf_tempo_events(const mf_file &f)
{
    mf_sequence t;
    for (const mf_sequence &track : f.tracks)
        mf_extract_meta(track, &t, true);
    return t;
}

void mf_ticks_to_seconds(mf_file *f)
{
    if (f->division < 0) {
        const double fps = -(double)(int8_t)((uint16_t)f->division >> 8);
        const double sub = (double)((uint16_t)f->division & 0xFF);
        const double per_second = fps * sub > 0 ? fps * sub : 1;
        for (mf_sequence &t : f->tracks)
            for (mf_event &e : t.events)
                e.time /= per_second;
        return;
    }
    // The seconds at each tempo event and the length of a tick after it, once: each event then needs only
    // the last tempo event before it (a file of many tempo events must not cost their number per event).
    const mf_sequence tempo = mf_tempo_events(*f);
    const double tick_len = 1.0 / f->division;
    const size_t m = tempo.events.size();
    std::vector<double> at(m), after(m);
    double last = 0, seconds = 0, per_tick = 0.5 * tick_len;
    for (size_t k = 0; k < m; k++) {
        seconds += (tempo.events[k].time - last) * per_tick;
        last = tempo.events[k].time;
        per_tick = tick_len * (double)mf_tempo_of(tempo.events[k]) / 1000000.0;
        at[k] = seconds;
        after[k] = per_tick;
    }
    for (mf_sequence &t : f->tracks)
        for (mf_event &e : t.events) {
            const size_t before = (size_t)(std::lower_bound(tempo.events.begin(), tempo.events.end(), e.time,
                                                            [](const mf_event &x, double v) { return x.time < v; }) -
                                           tempo.events.begin());
            e.time = before == 0 ? e.time * 0.5 * tick_len
                                 : at[before - 1] + (e.time - tempo.events[before - 1].time) * after[before - 1];
        }
}

void mf_ms_to_ticks(mf_sequence *s, const mf_sequence &tempo_map)
{
    // The tempo events that set a tempo (a value of 0 sets none), in time order.
    std::vector<const mf_event *> tempi;
    for (const mf_event &m : tempo_map.events)
        if (mf_tempo_of(m) > 0)
            tempi.push_back(&m);
    double previous = 0, ticks = 0;
    for (mf_event &e : s->events) {
        const double t = e.time;
        double ms_per_tick = 0.5208333333333334;   // 500 ms a quarter note at 960 ticks
        auto it = std::lower_bound(tempi.begin(), tempi.end(), t,
                                   [](const mf_event *x, double v) { return x->time < v; });
        if (it != tempi.begin())
            ms_per_tick = (60000.0 / (60000000.0 / (double)mf_tempo_of(**(it - 1)))) / 960.0;
        ticks += (t - previous) / ms_per_tick;
        e.time = ticks;
        previous = t;
    }
}

void mf_extract_meta(const mf_sequence &from, mf_sequence *to, bool tempo_only)
{
    for (const mf_event &e : from.events)
        if (tempo_only ? mf_is_tempo(e) : mf_is_meta(e))
            to->add(e.time, e.bytes);
}

void mf_remove_meta(mf_sequence *s)
{
    s->events.erase(std::remove_if(s->events.begin(), s->events.end(), mf_is_meta), s->events.end());
}

void mf_remove_end_of_track(mf_sequence *s)
{
    if (!s->events.empty() && mf_is_end_of_track(s->events.back()))
        s->events.pop_back();
}

mf_sequence mf_channel_messages(const mf_sequence &s, int channel)
{
    mf_sequence r;
    for (const mf_event &e : s.events)
        if (mf_channel_of(e) == channel)
            r.events.push_back(e);
    return r;
}
