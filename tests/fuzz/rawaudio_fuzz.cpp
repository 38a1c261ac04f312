// The raw sound format over any bytes: the reader made on a stream over the input reads every frame as the
// big-endian 32-bit integer at its place and every frame past the length as 0, whatever the start, count
// and channels asked; the writer's bytes for the input's samples at each depth are as many as it was given
// and read back, as integers, to the samples' top bits.
#include "fuzz_support.h"

#include "devices/audio/soundfile/rawaudioformat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    NrvRawAudioFormat format;
    auto *stream = new juce::MemoryInputStream(data, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(stream, true));
    FUZZ_CHECK(reader != nullptr);
    reader->lengthInSamples = (juce::int64)(size / 4);
    const juce::int64 length = reader->lengthInSamples;
    auto word = [&](juce::int64 i) {
        if (i < 0 || i >= length)
            return 0;
        const uint8_t *p = data + i * 4;
        return (int)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3]);
    };
    // The first bytes choose where and how much to read.
    const juce::int64 start = size > 0 ? (juce::int64)(data[0] % 16) - 4 : 0;
    const int count = size > 1 ? data[1] % 40 : 1;
    const int channels = size > 2 ? 1 + data[2] % 3 : 1;
    std::vector<std::vector<int>> dest((size_t)channels, std::vector<int>((size_t)count + 1, 0x5A5A5A5A));
    std::vector<int *> ptrs((size_t)channels + 1, nullptr);
    for (int c = 0; c < channels; c++)
        ptrs[(size_t)c] = dest[(size_t)c].data();
    if (count > 0) {
        FUZZ_CHECK(reader->read(ptrs.data(), channels, start, count, true));
        for (int c = 0; c < channels; c++) {
            for (int i = 0; i < count; i++)
                FUZZ_CHECK(dest[(size_t)c][(size_t)i] == word(start + i));
            FUZZ_CHECK(dest[(size_t)c][(size_t)count] == 0x5A5A5A5A); // nothing written past the frames asked
        }
    }

    std::vector<int> samples((size_t)length);
    for (juce::int64 i = 0; i < length; i++)
        samples[(size_t)i] = word(i);
    const int *one[2] = {samples.data(), nullptr};
    for (int bits : {8, 16, 24, 32}) {
        auto *out = new juce::MemoryOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterForFloat(out, 44100, 1, bits, {}, 0, false));
        FUZZ_CHECK(writer != nullptr);
        FUZZ_CHECK(writer->write(one, (int)length));
        const size_t bytes = (size_t)bits / 8;
        FUZZ_CHECK(out->getDataSize() == (size_t)length * bytes);
        const auto *w = static_cast<const uint8_t *>(out->getData());
        for (juce::int64 i = 0; i < length; i++) {
            uint32_t v = 0;
            for (size_t b = 0; b < bytes; b++)
                v = v << 8 | w[(size_t)i * bytes + b];
            FUZZ_CHECK(v == (uint32_t)samples[(size_t)i] >> (32 - bits));
        }
    }
    FUZZ_CHECK(format.createWriterForFloat(nullptr, 44100, 1, 12, {}, 0, false) == nullptr);
    return 0;
}
