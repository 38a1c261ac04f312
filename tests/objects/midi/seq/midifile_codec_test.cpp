// The MIDI file codec: hand-made files of types 0 and 1 read into events and written back byte for byte
// (running status, sysex, escapes, meta events), files that must be refused, and the conversions between
// ticks and seconds through tempo events.
#include <gtest/gtest.h>

#include "objects/midi/seq/midifile_codec.h"

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 14-byte header chunk: a fixed length of 6, then three big-endian 16-bit fields.
// Format and track count fill only the low byte, so both must stay under 256. Division uses two
// bytes: 960 becomes 0x03, 0xC0.
Bytes header(int format, int tracks, int division)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (uint8_t)format, 0, (uint8_t)tracks, (uint8_t)(division >> 8),
            (uint8_t)division};
}

// Wraps the body in a track chunk, with the length taken from the body itself. Only the low 16
// bits of the length are written, so a body must stay under 65,536 bytes. No end of track is
// added; a body that needs one brings its own.
Bytes track(const Bytes &body)
{
    Bytes t = {'M', 'T', 'r', 'k', 0, 0, (uint8_t)(body.size() >> 8), (uint8_t)body.size()};
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes &p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Times are cut to whole numbers, so a fraction of a tick does not show here: 1920.4 would print
// as 1920. Bytes are in decimal, and a sequence without events gives an empty string.
std::string events_text(const mf_sequence &s)
{
    std::string r;
    for (const mf_event &e : s.events) {
        r += (r.empty() ? "" : "|") + std::to_string((long)e.time) + ":";
        for (size_t i = 0; i < e.bytes.size(); i++)
            r += (i ? " " : "") + std::to_string(e.bytes[i]);
    }
    return r;
}

struct RoundTrip {
    const char *what;
    Bytes file;
    // The number of strings is also the number of tracks the file must yield.
    std::vector<const char *> tracks;   // each track's events as "tick:bytes|..."
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, ReadsTheEventsAndWritesTheSameBytes)
{
    const RoundTrip &c = GetParam();
    mf_file f;
    std::string why;
    ASSERT_TRUE(mf_read(c.file.data(), c.file.size(), &f, &why)) << c.what << ": " << why;
    // An assertion that ends the test, because the loop below indexes the tracks read by the
    // expected count.
    ASSERT_EQ(f.tracks.size(), c.tracks.size()) << c.what;
    for (size_t i = 0; i < c.tracks.size(); i++)
        EXPECT_EQ(events_text(f.tracks[i]), c.tracks[i]) << c.what << " track " << i;
    // Byte equality needs the input in the form the writer chooses: running status wherever the
    // status repeats, and delta times as short as they go. In the first case 0x83 0x60 is 3 * 128
    // + 96 = 480 ticks, and the note at 480 has no status byte of its own.
    EXPECT_EQ(mf_write(f), c.file) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, CodecRoundTrip, ::testing::Values(
    RoundTrip{"type 0 with running status and a tempo",
        cat({header(0, 1, 960), track({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,
                                       0, 0x90, 60, 100, 0x83, 0x60, 62, 90, 0x83, 0x60, 0x80, 60, 0,
                                       0, 62, 0, 0, 0xFF, 0x2F, 0})}),
        {"0:255 81 3 7 161 32|0:144 60 100|480:144 62 90|960:128 60 0|960:128 62 0|960:255 47 0"}},
    RoundTrip{"type 1, two tracks, a track name and a program change",
        cat({header(1, 2, 480), track({0, 0xFF, 0x03, 2, 'h', 'i', 0, 0xFF, 0x2F, 0}),
             track({0, 0xC1, 5, 10, 0xB1, 7, 100, 10, 0x91, 64, 1, 0, 0xFF, 0x2F, 0})}),
        {"0:255 3 2 104 105|0:255 47 0", "0:193 5|10:177 7 100|20:145 64 1|20:255 47 0"}},
    RoundTrip{"sysex and an escape; running status starts again after them",
        cat({header(0, 1, 96), track({0, 0x90, 60, 1, 0, 0xF0, 3, 1, 2, 0xF7, 0, 0xF7, 2, 0xF8, 0xFA,
                                      0, 0x90, 61, 1, 0, 0xFF, 0x2F, 0})}),
        {"0:144 60 1|0:240 1 2 247|0:247 2 248 250|0:144 61 1|0:255 47 0"}}
));
// clang-format on

TEST(Codec, WritesAnEndOfTrackWhenATrackLacksOne)
{
    mf_file f;
    f.format = 1;
    f.division = 960;
    f.tracks.emplace_back();
    // Added out of order and off a whole tick: the writer must put the event at 0 first and give
    // this one a delta of 1920, which is 0x8F 0x00 (15 * 128 + 0).
    f.tracks[0].add(1920.4, {0x90, 60, 100});
    f.tracks[0].add(0, {0xC0, 3});
    EXPECT_EQ(mf_write(f), cat({header(1, 1, 960), track({0, 0xC0, 3, 0x8F, 0x00, 0x90, 60, 100, 0, 0xFF, 0x2F, 0})}));
}

struct Refused {
    const char *what;
    Bytes file;
};

class CodecRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CodecRefuses, SaysWhyAndLeavesTheFileEmpty)
{
    const Refused &c = GetParam();
    mf_file f;
    // A track put in beforehand, so that the empty list expected below shows the failed read
    // cleared it and did not merely leave it alone.
    f.tracks.emplace_back();
    std::string why;
    EXPECT_FALSE(mf_read(c.file.data(), c.file.size(), &f, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(f.tracks.empty()) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, CodecRefuses, ::testing::Values(
    Refused{"no header", {'R', 'I', 'F', 'F', 0, 0, 0, 6}},
    Refused{"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}},
    Refused{"header length past the end", {'M', 'T', 'h', 'd', 0, 0, 1, 0, 0, 1, 0, 1, 0, 96}},
    Refused{"format 3", header(3, 0, 96)},
    Refused{"division 0", header(0, 0, 0)},
    Refused{"track length past the end", cat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 50, 0, 0x90, 60, 1}})},
    Refused{"fewer tracks than the header says", cat({header(1, 2, 96), track({0, 0xFF, 0x2F, 0})})},
    Refused{"data byte without a status", cat({header(0, 1, 96), track({0, 60, 100})})},
    Refused{"message cut short", cat({header(0, 1, 96), track({0, 0x90, 60})})},
    Refused{"status byte inside a message", cat({header(0, 1, 96), track({0, 0x90, 60, 0x80})})},
    Refused{"delta time of five bytes", cat({header(0, 1, 96), track({0x81, 0x81, 0x81, 0x81, 0x01, 0xC0, 1})})},
    Refused{"meta length past the chunk", cat({header(0, 1, 96), track({0, 0xFF, 0x01, 0x7F, 'a'})})},
    Refused{"sysex length past the chunk", cat({header(0, 1, 96), track({0, 0xF0, 0x8F, 0x7F, 1})})},
    Refused{"a real-time status outside sysex is not a file event", cat({header(0, 1, 96), track({0, 0xF4})})}
));
// clang-format on

TEST(Codec, OtherChunksAreSkippedAndNothingAfterTheEndOfTrackIsRead)
{
    // The header counts one track, and the unknown chunk of two bytes before it must not be taken
    // for that track. The last program change lies inside the track chunk's length but after its
    // end of track, so it must be dropped.
    const Bytes file = cat({header(0, 1, 96), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 9, 9},
                            track({0, 0xC0, 1, 0, 0xFF, 0x2F, 0, 0, 0xC0, 2})});
    mf_file f;
    std::string why;
    ASSERT_TRUE(mf_read(file.data(), file.size(), &f, &why)) << why;
    ASSERT_EQ(f.tracks.size(), 1u);
    EXPECT_EQ(events_text(f.tracks[0]), "0:192 1|0:255 47 0");
}

TEST(Codec, TicksBecomeSecondsThroughTheTempoEventsOfEveryTrack)
{
    mf_file f;
    f.division = 960;
    f.tracks.resize(2);
    // The tempo is in the first track while the notes are in the second, so the conversion has to
    // gather tempos across tracks before it times either one.
    f.tracks[0].add(960, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90});   // 250,000 us a quarter from tick 960
    f.tracks[1].add(480, {0x90, 60, 1});
    f.tracks[1].add(960, {0x90, 61, 1});
    f.tracks[1].add(1920, {0x90, 62, 1});
    mf_ticks_to_seconds(&f);
    EXPECT_DOUBLE_EQ(f.tracks[0].events[0].time, 0.5);
    EXPECT_DOUBLE_EQ(f.tracks[1].events[0].time, 0.25);   // 120 beats a minute before any tempo
    EXPECT_DOUBLE_EQ(f.tracks[1].events[1].time, 0.5);
    // Tick 960 falls at 0.5 s; the next 960 ticks are one quarter at 0.25 s.
    EXPECT_DOUBLE_EQ(f.tracks[1].events[2].time, 0.75);

    mf_file smpte;
    // The high byte 0xE7 is -25 as a signed byte, and the negative division selects frames over
    // quarters; the low byte 0x28 is 40.
    smpte.division = (int16_t)0xE728;   // 25 frames of 40 ticks: 1000 ticks a second
    smpte.tracks.resize(1);
    smpte.tracks[0].add(1500, {0xC0, 1});
    mf_ticks_to_seconds(&smpte);
    EXPECT_DOUBLE_EQ(smpte.tracks[0].events[0].time, 1.5);
}

TEST(Codec, SeveralTempoChangesAndTwoAtOneTickCountInOrder)
{
    mf_file f;
    f.division = 100;
    f.tracks.resize(1);
    // A tempo event holds its microseconds in three bytes, high byte first, so values up to
    // 16,777,215 fit.
    auto tempo = [](long us) {
        return std::vector<uint8_t>{0xFF, 0x51, 3, (uint8_t)(us >> 16), (uint8_t)(us >> 8), (uint8_t)us};
    };
    f.tracks[0].add(0, tempo(1000000));    // 10 ms a tick
    f.tracks[0].add(100, tempo(2000000));  // 20 ms a tick
    f.tracks[0].add(100, tempo(500000));   // the later of two at one tick wins: 5 ms a tick
    f.tracks[0].add(300, tempo(100000));   // 1 ms a tick
    for (double tick : {50.0, 100.0, 200.0, 300.0, 400.0})
        f.tracks[0].add(tick, {0xC0, 1});
    mf_ticks_to_seconds(&f);
    std::vector<double> notes;
    // Tempo events share the sequence with the program changes; leaving them out makes the indices
    // below match the five ticks listed above.
    for (const mf_event &e : f.tracks[0].events)
        if (!mf_is_meta(e))
            notes.push_back(e.time);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_DOUBLE_EQ(notes[0], 0.5);
    EXPECT_DOUBLE_EQ(notes[1], 1.0);
    // 1.0 s at tick 100, then 100 ticks of 5 ms. Had the first of the two tempos at tick 100 won,
    // this would be 3.0.
    EXPECT_DOUBLE_EQ(notes[2], 1.5);
    EXPECT_DOUBLE_EQ(notes[3], 2.0);
    EXPECT_DOUBLE_EQ(notes[4], 2.1);

    mf_sequence ms;
    for (double t : {500.0, 1000.0, 1500.0})
        ms.add(t, {0xC0, 1});
    mf_sequence map;
    map.add(0, tempo(1000000));
    map.add(1000, tempo(0));          // sets no tempo
    map.add(1200, tempo(250000));
    mf_ms_to_ticks(&ms, map);
    EXPECT_DOUBLE_EQ(ms.events[0].time, 480);          // 1 s a quarter: 960 ticks a second
    EXPECT_DOUBLE_EQ(ms.events[1].time, 960);
    // The gap of 500 ms is two quarters at the tempo set at 1200, so 1920 ticks. It is not split
    // at the change: that would give 192 + 1152 = 1344.
    EXPECT_DOUBLE_EQ(ms.events[2].time, 960 + 1920);   // the gap at 0.25 s a quarter
}

TEST(Codec, MillisecondsBecomeTicksAtTheTempoBeforeEachEvent)
{
    mf_sequence s;
    s.add(1000, {0x90, 60, 1});
    s.add(2000, {0x90, 61, 1});
    s.add(3000, {0x90, 62, 1});
    mf_sequence tempo;
    tempo.add(1500, {0xFF, 0x51, 3, 0x0F, 0x42, 0x40});   // 1,000,000 us a quarter (60 beats a minute)
    mf_ms_to_ticks(&s, tempo);
    EXPECT_DOUBLE_EQ(s.events[0].time, 1920);          // one second at 120 beats a minute
    // Splitting the gap at 1500 would give 960 + 480 = 1440 here instead.
    EXPECT_DOUBLE_EQ(s.events[1].time, 1920 + 960);    // the whole gap at the tempo in force before 2000
    EXPECT_DOUBLE_EQ(s.events[2].time, 1920 + 960 + 960);
}

TEST(Codec, EqualTimesKeepTheOrderTheyWereAddedIn)
{
    mf_sequence s;
    s.add(5, {1});
    s.add(3, {2});
    s.add(5, {3});
    s.add(3, {4});
    EXPECT_EQ(events_text(s), "3:2|3:4|5:1|5:3");
    // A merged sequence goes after the events already there at equal times, each moved by the offset.
    mf_sequence other;
    other.add(1, {5});
    other.add(3, {6});
    other.add(9, {7});
    // The offset turns the times 1, 3 and 9 into 3, 5 and 11, so two of them tie with events
    // already present and must land behind them.
    s.add_all(other, 2);
    EXPECT_EQ(events_text(s), "3:2|3:4|3:5|5:1|5:3|5:6|11:7");
    mf_sequence empty;
    empty.add_all(s, 0);
    EXPECT_EQ(events_text(empty), events_text(s));
}

// The sequence filled by add is the reference; the one filled by add_unordered must match it after
// each settle.
TEST(Codec, UnorderedAddsSettleInTheOrderAddingEachGives)
{
    // Random runs with many equal times, some settled part way and added to again: each event's bytes name it,
    // so any change of order among equal times shows.
    std::mt19937 rng(1234);
    // The generator has a fixed seed, so a failing run number can be reproduced.
    for (int run = 0; run < 400; run++) {
        mf_sequence one, batch;
        const int n = (int)(rng() % 40);
        // Ranges from 0 to 40 while a run has at most 39 events, so in some runs the settling part
        // way never happens.
        const int settle_at = (int)(rng() % 41);
        for (int i = 0; i < n; i++) {
            // Five possible times for up to 39 events make ties common.
            const double t = (double)(rng() % 5);
            one.add(t, {(uint8_t)i});
            batch.add_unordered(t, {(uint8_t)i});
            if (i == settle_at) {
                batch.settle();
                EXPECT_FALSE(batch.unsettled);
                EXPECT_EQ(events_text(batch), events_text(one)) << "run " << run << ", settled after " << i;
            }
        }
        // This may follow a settle with nothing added since, so settling a sequence already in
        // order must change nothing.
        batch.settle();
        EXPECT_FALSE(batch.unsettled);
        EXPECT_EQ(events_text(batch), events_text(one)) << "run " << run;
    }
    // Only a time earlier than the last marks the sequence unsettled.
    mf_sequence s;
    s.add_unordered(2, {1});
    s.add_unordered(2, {2});
    s.add_unordered(3, {3});
    EXPECT_FALSE(s.unsettled);
    // Earlier than the last time, 3, so this event has to move to the front, while the two at time
    // 2 keep their order.
    s.add_unordered(1, {4});
    EXPECT_TRUE(s.unsettled);
    s.settle();
    EXPECT_EQ(events_text(s), "1:4|2:1|2:2|3:3");
}

} // namespace
