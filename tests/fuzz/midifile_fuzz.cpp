// Standard MIDI files from outside: the codec's reader on any bytes. A file it takes is written back and read
// again, and must give the same tracks, event for event (time and bytes), but for the end of track the writer
// adds to a track that lacks one; a file it refuses says why. Nothing may crash or read outside the input.
#include "fuzz_support.h"

#include "objects/midi/seq/midifile_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    mf_file f;
    std::string why;
    if (!mf_read(data, size, &f, &why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(f.tracks.empty());
        return 0;
    }
    for (mf_sequence &t : f.tracks)
        if (t.events.empty() || !mf_is_end_of_track(t.events.back()))
            t.events.push_back({t.events.empty() ? 0.0 : t.events.back().time, {0xFF, 0x2F, 0}});
    const std::vector<uint8_t> bytes = mf_write(f);
    mf_file again;
    FUZZ_CHECK(mf_read(bytes.data(), bytes.size(), &again, &why));
    FUZZ_CHECK(again.format == f.format && again.division == f.division);
    FUZZ_CHECK(again.tracks.size() == f.tracks.size());
    for (size_t i = 0; i < f.tracks.size(); i++) {
        const mf_sequence &a = f.tracks[i], &b = again.tracks[i];
        FUZZ_CHECK(a.events.size() == b.events.size());
        for (size_t k = 0; k < a.events.size(); k++) {
            FUZZ_CHECK(a.events[k].time == b.events[k].time);
            FUZZ_CHECK(a.events[k].bytes == b.events[k].bytes);
        }
    }
    mf_ticks_to_seconds(&again);
    return 0;
}
