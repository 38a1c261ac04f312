/*
** The raw sound format (rawaudioformat.h). The reader converts whole blocks through a scratch buffer it keeps;
** a stream that ends early gives zeros, never stale samples.
*/
#include "devices/audio/soundfile/rawaudioformat.h"

#include <cstring>

// Lets JUCE read and write sample data that carries no header of its own. Since the stream says
// nothing about its contents, the reader's constructor fills in fixed properties and leaves the
// length at zero; readSamples gives only silence until the opener sets lengthInSamples. Both ways
// of making a writer meet in createWriterForFloat, which checks the channel count and depth that
// the writer's arithmetic relies on. Reader and writer each keep a scratch block that grows to the
// largest request so far.
const char *const nrvRawFormatName = "Nrv Raw file";
const char *const nrvRawExtensions[] = {".data", ".raw", nullptr};

namespace {

juce::StringArray raw_extensions()
{
    juce::StringArray a;
    for (const char *const *e = nrvRawExtensions; *e; e++)
        a.add(*e);
    return a;
}

// Fills from the last byte backwards, so only the low bytes of v are kept: 0x123456 in 3 bytes
// becomes 12 34 56.
void put_be(char *p, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--, v >>= 8)
        p[i] = (char)(v & 0xFF);
}

} // namespace

NrvRawAudioFormat::NrvRawAudioFormat() : juce::AudioFormat(nrvRawFormatName, raw_extensions()) {}

juce::Array<int> NrvRawAudioFormat::getPossibleSampleRates()
{
    return {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
}

juce::Array<int> NrvRawAudioFormat::getPossibleBitDepths()
{
    return {32};
}

bool NrvRawAudioFormat::canDoStereo()
{
    return false;
}

bool NrvRawAudioFormat::canDoMono()
{
    return true;
}

juce::AudioFormatReader *NrvRawAudioFormat::createReaderFor(juce::InputStream *in, bool)
{
    return in ? new NrvRawAudioFormatReader(in) : nullptr;
}

juce::AudioFormatWriter *NrvRawAudioFormat::createWriterFor(juce::OutputStream *out, double rate,
                                                            unsigned int channels, int bits,
                                                            const juce::StringPairArray &metadata, int quality)
{
    return createWriterForFloat(out, rate, channels, bits, metadata, quality, false);
}

juce::AudioFormatWriter *NrvRawAudioFormat::createWriterForFloat(juce::OutputStream *out, double rate,
                                                                 unsigned int channels, int bits,
                                                                 const juce::StringPairArray &, int, bool isfloat)
{
    // The depth check protects write, which shifts by 32 minus the depth and divides it by 8.
    if (!out || channels < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return nullptr;
    return new NrvRawAudioFormatWriter(out, rate, channels, (unsigned int)bits, isfloat);
}

NrvRawAudioFormatReader::NrvRawAudioFormatReader(juce::InputStream *in) : juce::AudioFormatReader(in, nrvRawFormatName)
{
    sampleRate = 44100.0;
    bitsPerSample = 32;
    numChannels = 1;
    lengthInSamples = 0;
    usesFloatingPointData = false;
}

bool NrvRawAudioFormatReader::readSamples(int *const *dest, int ndest, int destoffset, juce::int64 start, int n)
{
    // Example: with a length of 100, a start of 90 and n of 20, all 20 frames are zeroed in each
    // channel, then n drops to 10 and only those are read over the zeros.
    const juce::int64 remaining = lengthInSamples - start;
    if (remaining < n) {
        for (int c = 0; c < ndest; c++)
            if (dest[c])
                std::memset(dest[c] + destoffset, 0, sizeof(int) * (size_t)n);
        n = remaining > 0 ? (int)remaining : 0;
    }
    if (n < 1 || ndest < 1 || !dest[0] || start < 0)
        return true;
    const size_t bytes = (size_t)n * 4;
    if (scratchsize_ < bytes) {
        scratch_.realloc(bytes);
        scratchsize_ = bytes;
    }
    size_t got = 0;
    // A frame is 4 bytes. A failed seek or read leaves got at 0, so the whole block turns to zeros
    // below.
    if (input->setPosition(start * 4)) {
        const int r = input->read(scratch_.get(), (int)bytes);
        got = r > 0 ? (size_t)r : 0;
    }
    // The scratch block still holds an earlier call's bytes, so whatever this read did not fill
    // must be cleared before conversion.
    std::memset(scratch_.get() + got, 0, bytes - got);
    const auto *s = reinterpret_cast<const unsigned char *>(scratch_.get());
    int *d = dest[0] + destoffset;
    for (int i = 0; i < n; i++, s += 4)
        d[i] = (int)((uint32_t)s[0] << 24 | (uint32_t)s[1] << 16 | (uint32_t)s[2] << 8 | (uint32_t)s[3]);
    return true;
}

NrvRawAudioFormatWriter::NrvRawAudioFormatWriter(juce::OutputStream *out, double rate, unsigned int channels,
                                                 unsigned int bits, bool isfloat)
    : juce::AudioFormatWriter(out, nrvRawFormatName, rate, channels, bits)
{
    // This flag tells JUCE to hand over float bits instead of integers; at smaller depths the
    // shift in write would cut a float's bits apart.
    usesFloatingPointData = isfloat && bits == 32;
}

bool NrvRawAudioFormatWriter::write(const int **channels, int n)
{
    if (n < 1)
        return true;
    const int bytes = (int)bitsPerSample / 8;
    const size_t total = (size_t)n * numChannels * (size_t)bytes;
    if (scratch_.getSize() < total)
        scratch_.setSize(total);
    char *p = static_cast<char *>(scratch_.getData());
    for (int i = 0; i < n; i++) {
        for (unsigned int c = 0; c < numChannels; c++, p += bytes) {
            const int v = channels[c] ? channels[c][i] : 0;
            // Integers arrive left-justified in 32 bits; floats as their bits.
            put_be(p, (uint32_t)v >> (32 - bitsPerSample), bytes);
        }
    }
    return output->write(scratch_.getData(), total);
}
