/*
** The headerless raw sound format ("Nrv Raw file", ".data" and ".raw") beside the GUI library's formats: its
** reader takes any stream as one channel of 32-bit big-endian integers at 44100 Hz (the opener sets the length
** from the stream's size); its writer writes interleaved big-endian samples of 8, 16, 24 or 32 bits (32-bit
** floats when asked).
** Invariants: the reader never reads past the length it was given nor writes outside the frames asked for;
** the writer's scratch block holds a whole write.
*/
#ifndef PLIX_DEVICES_AUDIO_SOUNDFILE_RAWAUDIOFORMAT_H
#define PLIX_DEVICES_AUDIO_SOUNDFILE_RAWAUDIOFORMAT_H

#include <juce_audio_formats/juce_audio_formats.h>

extern const char *const nrvRawFormatName;      /* "Nrv Raw file" */
extern const char *const nrvRawExtensions[];    /* ".data", ".raw", then null */

class NrvRawAudioFormat : public juce::AudioFormat {
public:
    NrvRawAudioFormat();
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    /* Accepts every stream; the reader owns the stream. */
    juce::AudioFormatReader *createReaderFor(juce::InputStream *in, bool deleteStreamIfOpeningFails) override;
    /* createWriterForFloat with the float flag off. */
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *out, double rate, unsigned int channels,
                                             int bits, const juce::StringPairArray &metadata,
                                             int quality) override;
    using juce::AudioFormat::createWriterFor;
    /* A writer of 8, 16, 24 or 32 bits (floats only at 32); null for any other depth (the stream then stays
       the caller's). */
    juce::AudioFormatWriter *createWriterForFloat(juce::OutputStream *out, double rate, unsigned int channels,
                                                  int bits, const juce::StringPairArray &metadata, int quality,
                                                  bool isfloat);
};

class NrvRawAudioFormatReader : public juce::AudioFormatReader {
public:
    explicit NrvRawAudioFormatReader(juce::InputStream *in);
    bool readSamples(int *const *dest, int ndest, int destoffset, juce::int64 start, int n) override;

private:
    juce::HeapBlock<char> scratch_;
    size_t scratchsize_ = 0;
};

class NrvRawAudioFormatWriter : public juce::AudioFormatWriter {
public:
    NrvRawAudioFormatWriter(juce::OutputStream *out, double rate, unsigned int channels, unsigned int bits,
                            bool isfloat);
    bool write(const int **channels, int n) override;

private:
    juce::MemoryBlock scratch_;
};

#endif
