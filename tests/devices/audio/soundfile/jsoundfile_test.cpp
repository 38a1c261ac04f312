// The sound-file object through its methods: files written and read back sample for sample in each format,
// the raw format's reading and writing, refused writes that keep the old file, mono mix-down and channel
// copies, markers and instrument values of an AIFF file, and playback pulled block by block to the end
// callback.
#include <gtest/gtest.h>

#include "devices/audio/soundfile/jsoundfile.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

/* One object, freed at the end; its methods called as the audio engine calls them. */
class Sf {
public:
    // Creation can answer null, which made() reports and the destructor allows for. The other
    // methods use the object without a check, so the fixture asserts made() before a test body
    // runs.
    Sf() : x_((t_jsoundfile *)object_new(csym_nobox, gensym("jsoundfile"))) {}
    ~Sf()
    {
        if (x_)
            object_free(x_);
    }
    bool made() const { return x_ != nullptr; }
    t_jsoundfile *x() const { return x_; }
    // Arguments that are not given go along as 0. The answer is narrowed to long, which is 32 bits
    // on some platforms, so the tests read "getlength" through object_method with an int64_t cast
    // instead.
    long call(const char *m, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0)
    {
        return (long)(t_ptr_int)object_method(x_, gensym(m), a, b, c, d, e);
    }
    long callp(const char *m, const void *p, long b = 0, long c = 0, long d = 0, long e = 0)
    {
        return (long)(t_ptr_int)object_method(x_, gensym(m), p, b, c, d, e);
    }
    // Answers 0 when the file was opened and non-zero when it was not. The folder id widens to
    // long like the other integer arguments, and the name is passed as a C string that lasts for
    // the call.
    long open(short path, const std::string &name, long channels = 0, long block = 0)
    {
        return (long)(t_ptr_int)object_method(x_, gensym("open"), (long)path, name.c_str(), channels, block);
    }
    long sr(double rate)
    {
        // A double cannot travel as a raw argument: the engine calls the method itself with its C arguments.
        auto fn = (long (*)(t_jsoundfile *, double))(void (*)(void))object_getmethod(x_, gensym("sr"));
        return fn(x_, rate);
    }
    // The frame count is derived from the vector: 600 samples in 2 channels are 300 frames. The
    // size should be a multiple of channels, and channels must not be 0 because it divides; the
    // test of a write with no channels calls the method directly for that reason.
    long write(const std::vector<float> &frames, long channels, long bits, bool isfloat)
    {
        return (long)(t_ptr_int)object_method(x_, gensym("writefloats"), frames.data(),
                                              (long)(frames.size() / (size_t)channels), channels, bits,
                                              (long)isfloat);
    }
    // The buffer is filled with -99, a value no test sample has, so a sample the method leaves
    // unwritten shows up. Silence past the end of a file must therefore be written as real zeros.
    // Samples come back interleaved, frames * channels of them.
    std::vector<float> read(int64_t start, long frames, long channels)
    {
        std::vector<float> out((size_t)(frames * channels), -99.0f);
        object_method(x_, gensym("readfloats"), out.data(), start, frames, channels);
        return out;
    }

private:
    t_jsoundfile *x_;
};

// The parameter takes exactly four characters and the terminating zero, so a literal of another
// length does not compile.
constexpr long code(const char (&s)[5])
{
    return (long)PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}

/* A ramp of frames through -1 .. 1 with a different phase per channel, never touching the extremes. */
std::vector<float> ramp(long frames, long channels)
{
    // Samples are interleaved: frame i, channel c sits at i * channels + c, so frame 2 of channel
    // 1 in stereo is element 5. The curve is a sine scaled to 0.9, and the phase offset per
    // channel makes swapped channels visible.
    std::vector<float> v((size_t)(frames * channels));
    for (long i = 0; i < frames; i++)
        for (long c = 0; c < channels; c++)
            v[(size_t)(i * channels + c)] = (float)std::sin(0.05 * (double)i + (double)c) * 0.9f;
    return v;
}

// Builds the four bytes with the highest first, whatever the byte order of the machine: 0x40000000
// gives 40 00 00 00. Raw and AIFF files are both checked or built with it.
std::string be32(uint32_t v)
{
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
// The low 16 bits are kept, highest byte first, so a negative number is given in its two's
// complement form: 0xFFFA stands for -6.
std::string be16(uint32_t v)
{
    return {(char)(v >> 8), (char)v};
}

class Jsoundfile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls a method on a
    // null object.
    void SetUp() override { ASSERT_TRUE(sf_.made()) << "the class jsoundfile is not set up"; }
    // Members are destroyed in reverse order, so the object is freed, and its hold on a file with
    // it, before the folder goes away.
    TempFolder folder_;
    Sf sf_;
};

TEST_F(Jsoundfile, NewObjectWritesFlacByDefault)
{
    EXPECT_EQ(sf_.call("getformat"), code("FLAC"));
    EXPECT_EQ(sf_.call("format", code("WAVE")), code("WAVE"));
    EXPECT_EQ(sf_.call("getformat"), code("WAVE"));
    // The fraction is dropped and not rounded, since rounding would give 48001. The answer is the
    // rate that was stored.
    EXPECT_EQ(sf_.sr(48000.9), 48000);
    EXPECT_EQ(sf_.call("getchannelcount"), 0); // nothing open
}

TEST_F(Jsoundfile, WrittenFilesReadBackSampleForSample)
{
    // The first fields say how the file is written, readbits and readfloat what the object must
    // report after opening it again. The two differ where the format stores something else than
    // was asked for.
    struct Case {
        const char *name;
        long format, channels, bits;
        bool isfloat;
        double tolerance;
        long readbits;
        long readfloat;
    };
    // The tolerance is one step of the stored integer: 1/32768 for 16 bits, 1/8388608 for 24.
    // Files that hold floats must give back the same values, hence 0 there.
    const Case cases[] = {
        {"a.wav", code("WAVE"), 2, 16, false, 1.0 / 32768, 16, 0},
        {"b.wav", code("WAVE"), 1, 24, false, 1.0 / 8388608, 24, 0},
        {"c.wav", code("WAVE"), 3, 32, true, 0, 32, 1},
        {"d.wav", code("WAVE"), 2, 32, false, 0, 32, 1}, // 32-bit WAVE is float: the integers are not mislabelled
        {"e.aif", code("AIFF"), 2, 16, false, 1.0 / 32768, 16, 0},
        {"f.aiff", code("AIFF"), 1, 24, false, 1.0 / 8388608, 24, 0},
        {"k.aif", code("AIFF"), 2, 32, true, 0, 32, 1},
        {"g.flac", code("FLAC"), 2, 16, false, 1.0 / 32768, 16, 0},
        {"h.flac", code("FLAC"), 1, 24, false, 1.0 / 8388608, 24, 0},
        {"i.flac", code("FLAC"), 1, 0, false, 1.0 / 8388608, 24, 0}, // bits 0 are 24
        {"j.raw", code("DATA"), 1, 32, false, 1e-7, 32, 0},
    };
    for (const Case &c : cases) {
        const long frames = 300;
        const std::vector<float> src = ramp(frames, c.channels);
        // The order matters. The failed "open" leaves the name that "writefloats" will use,
        // "format" and "sr" then set what goes into the file, and a second "open" is needed before
        // anything can be read back.
        EXPECT_EQ(sf_.open(folder_.path(), c.name), -1) << c.name; // no file yet, but the name is kept
        sf_.call("format", c.format);
        sf_.sr(44100);
        ASSERT_EQ(sf_.write(src, c.channels, c.bits, c.isfloat), 0) << c.name;
        ASSERT_EQ(sf_.open(folder_.path(), c.name), 0) << c.name;
        EXPECT_EQ(sf_.call("getformat"), c.format) << c.name;
        EXPECT_EQ(sf_.call("getchannelcount"), c.channels) << c.name;
        EXPECT_EQ((int64_t)(t_ptr_int)object_method(sf_.x(), gensym("getlength")), frames) << c.name;
        EXPECT_EQ(sf_.call("getbitspersample"), c.readbits) << c.name;
        EXPECT_EQ(sf_.call("getisfloatdata"), c.readfloat) << c.name;
        // A raw file is bare samples without a header, so it has no stored rate to compare.
        if (c.format != code("DATA")) {
            EXPECT_EQ(sf_.call("getsr"), 44100) << c.name;
        }
        const std::vector<float> back = sf_.read(0, frames, c.channels);
        for (size_t i = 0; i < src.size(); i++)
            ASSERT_NEAR(back[i], src[i], c.tolerance + 1e-9) << c.name << " sample " << i;
        // A read that starts inside the file must land on the right frame. Frame 290 of a stereo
        // file begins at sample 580, which is also src.size() - tail.size(), 600 - 20.
        const std::vector<float> tail = sf_.read(frames - 10, 10, c.channels);
        for (size_t i = 0; i < tail.size(); i++)
            ASSERT_NEAR(tail[i], src[src.size() - tail.size() + i], c.tolerance + 1e-9) << c.name;
    }
}

TEST_F(Jsoundfile, RawIntegersSaturateAndFloatsKeepTheirBits)
{
    ASSERT_EQ(sf_.open(folder_.path(), "v.raw"), -1);
    sf_.call("format", code("DATA"));
    // Covers both limits and a value that is no number. 1.5 stops at the largest integer, -3.0 at
    // the smallest, and NaN is expected as the smallest as well. 0.5 * 2147483647 is 1073741823.5,
    // which is cut to 1073741823.
    ASSERT_EQ(sf_.write({1.5f, -1.0f, -3.0f, 0.5f, 0.0f, NAN}, 1, 32, false), 0);
    EXPECT_EQ(slurp(folder_.full("v.raw")), be32(2147483647) + be32(0x80000001u) + be32(0x80000001u) +
                                                 be32(1073741823) + be32(0) + be32(0x80000001u));
    // Written as floats the values are not limited: -2.0 lies outside the range of -1 to 1 and
    // still goes out bit for bit, highest byte first.
    ASSERT_EQ(sf_.write({0.25f, -2.0f}, 1, 32, true), 0);
    uint32_t bits[2];
    const float values[2] = {0.25f, -2.0f};
    // The bits are copied because reading a float through an integer pointer is undefined in C++.
    std::memcpy(bits, values, sizeof(bits));
    EXPECT_EQ(slurp(folder_.full("v.raw")), be32(bits[0]) + be32(bits[1]));
    // Narrower integers match the top bytes of the 32-bit value. 0.5 is 0x3FFFFFFF there, so it is
    // 0x3FFF in 16 bits, 0x3F in 8 and 0x3FFFFF in 24. The channels follow each other within a
    // frame.
    ASSERT_EQ(sf_.write({0.5f, -0.5f, 1.0f, -1.0f}, 2, 16, false), 0);
    EXPECT_EQ(slurp(folder_.full("v.raw")), be16(0x3FFF) + be16(0xC000) + be16(0x7FFF) + be16(0x8000));
    ASSERT_EQ(sf_.write({0.5f, -0.5f}, 1, 8, false), 0);
    EXPECT_EQ(slurp(folder_.full("v.raw")), std::string("\x3F\xC0", 2));
    ASSERT_EQ(sf_.write({0.5f}, 1, 24, false), 0);
    EXPECT_EQ(slurp(folder_.full("v.raw")), std::string("\x3F\xFF\xFF", 3));
}

TEST_F(Jsoundfile, RawFilesReadAsOneChannelOf32BitIntegers)
{
    // Ten bytes are two whole 32-bit samples and two bytes over, which are left out of the length.
    // 0x40000000 divided by 2^31 is 0.5, and 0xC0000000 as a signed number gives -0.5.
    folder_.write("ten.raw", be32(0x40000000u) + be32(0xC0000000u) + "xy");
    ASSERT_EQ(sf_.open(folder_.path(), "ten.raw"), 0);
    EXPECT_EQ(sf_.call("getformat"), code("DATA"));
    EXPECT_EQ(sf_.call("getchannelcount"), 1);
    EXPECT_EQ(sf_.call("getsr"), 44100);
    EXPECT_EQ(sf_.call("getbitspersample"), 32);
    EXPECT_EQ((int64_t)(t_ptr_int)object_method(sf_.x(), gensym("getlength")), 2);
    EXPECT_EQ(sf_.read(0, 2, 1), (std::vector<float>{0.5f, -0.5f}));
    // Frames past the end read as silence; two channels from a mono file are the one channel twice.
    EXPECT_EQ(sf_.read(1, 3, 2), (std::vector<float>{-0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f}));

    // The attribute acts on the next read without the file being opened again. As a float
    // 0x40000000 spells 2.0, where the integer reading gave 0.5.
    object_attr_setchar(sf_.x(), gensym("forcefloat"), 1);
    const std::vector<float> asfloat = sf_.read(0, 1, 1);
    uint32_t bits;
    std::memcpy(&bits, asfloat.data(), 4);
    EXPECT_EQ(bits, 0x40000000u); // the same bits, read as the float they spell
    object_attr_setchar(sf_.x(), gensym("forcefloat"), 0);

    // Bytes of no known format, from a folder that is no folder on disk, fall through to the raw format.
    folder_.write("junk.bin", "abcdefgh");
    // Eight bytes make two 32-bit frames. The folder id is 0 here, so the name carries the full
    // path.
    ASSERT_EQ(sf_.open(0, folder_.full("junk.bin")), 0);
    EXPECT_EQ(sf_.call("getformat"), code("DATA"));
    EXPECT_EQ((int64_t)(t_ptr_int)object_method(sf_.x(), gensym("getlength")), 2);
    // Falling through to the raw format needs a file that exists; a missing one is still an error.
    EXPECT_NE(sf_.open(0, folder_.full("absent.bin")), 0);
}

TEST_F(Jsoundfile, MonoMixdownAndChannelCopies)
{
    ASSERT_EQ(sf_.open(folder_.path(), "st.wav"), -1);
    sf_.call("format", code("WAVE"));
    sf_.sr(8000);
    ASSERT_EQ(sf_.write({0.25f, 0.75f, -0.5f, 0.0f}, 2, 32, true), 0);
    ASSERT_EQ(sf_.open(folder_.path(), "st.wav"), 0);
    // The first frame mixes to (0.25 + 0.75) / 2 = 0.5, the second to (-0.5 + 0) / 2 = -0.25.
    EXPECT_EQ(sf_.read(0, 2, 1), (std::vector<float>{0.5f, -0.25f}));

    // Long reads go a stretch at a time: every frame across the stretches is the average of its own two.
    const long frames = 40000;
    // The two channels repeat after 1000 and 7 frames, so together they repeat after 7000. Samples
    // fetched from a wrong offset inside the 40000 frames therefore give different values
    // somewhere.
    std::vector<float> two(2 * (size_t)frames);
    for (long i = 0; i < frames; i++) {
        two[2 * (size_t)i] = (float)(i % 1000) / 1000.0f;
        two[2 * (size_t)i + 1] = -(float)(i % 7) / 8.0f;
    }
    ASSERT_EQ(sf_.open(folder_.path(), "long.wav"), -1);
    // Format and rate are still those set for the first file; opening a new name does not require
    // setting them again.
    ASSERT_EQ(sf_.write(two, 2, 32, true), 0);
    ASSERT_EQ(sf_.open(folder_.path(), "long.wav"), 0);
    const std::vector<float> mixed = sf_.read(0, frames, 1);
    for (long i = 0; i < frames; i++)
        ASSERT_FLOAT_EQ(mixed[(size_t)i], (float)(((double)two[2 * (size_t)i] + two[2 * (size_t)i + 1]) / 2)) << i;
    // Eight frames, 16380 to 16387, read from the middle without mixing. Both channels must come
    // through bit for bit, starting at sample 2 * 16380.
    const std::vector<float> across = sf_.read(16380, 8, 2);
    for (size_t i = 0; i < across.size(); i++)
        ASSERT_EQ(across[i], two[2 * 16380 + i]) << i;

    ASSERT_EQ(sf_.open(folder_.path(), "mono.wav"), -1);
    ASSERT_EQ(sf_.write({0.125f, -0.375f}, 1, 32, true), 0);
    ASSERT_EQ(sf_.open(folder_.path(), "mono.wav"), 0);
    // Asking a mono file for two channels copies the one sample into both places of a frame,
    // without lowering its level.
    EXPECT_EQ(sf_.read(0, 2, 2), (std::vector<float>{0.125f, 0.125f, -0.375f, -0.375f}));
}

TEST_F(Jsoundfile, OggVorbisFilesOpenForReading)
{
    const juce::File file(juce::String(folder_.full("o.ogg")));
    // The writer takes over the released stream, so destroying the writer also closes the file.
    std::unique_ptr<juce::AudioFormatWriter> w(
        juce::OggVorbisAudioFormat().createWriterFor(file.createOutputStream().release(), 44100, 2, 16, {}, 5));
    ASSERT_NE(w, nullptr);
    juce::AudioBuffer<float> b(2, 4410);
    // 0.0627 radians per sample is about 440 Hz at 44100, so the 4000 frames read back hold some
    // 40 cycles and are sure to contain the peaks. Both channels carry the same wave, so mixing
    // them to mono keeps the level at 0.5.
    for (int i = 0; i < 4410; i++)
        for (int c = 0; c < 2; c++)
            b.setSample(c, i, 0.5f * (float)std::sin(0.0627 * i));
    ASSERT_TRUE(w->writeFromAudioSampleBuffer(b, 0, 4410));
    // Must come before "open": the end of the stream is written and the file closed when the
    // writer is destroyed.
    w.reset();
    ASSERT_EQ(sf_.open(folder_.path(), "o.ogg"), 0);
    EXPECT_EQ(sf_.call("getformat"), code("????")); // read, but no format the object writes
    EXPECT_EQ(sf_.call("getchannelcount"), 2);
    EXPECT_EQ(sf_.call("getsr"), 44100);
    EXPECT_EQ(sf_.call("getisfloatdata"), 1);
    // The codec is lossy and works in blocks, so length and peak are compared within a margin and
    // not exactly.
    EXPECT_NEAR((double)(int64_t)(t_ptr_int)object_method(sf_.x(), gensym("getlength")), 4410, 64);
    const std::vector<float> back = sf_.read(0, 4000, 1);
    float peak = 0;
    for (float v : back)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5, 0.05);
}

TEST_F(Jsoundfile, RefusedWritesKeepTheOldFile)
{
    // The format is not set here, so this file is written in the object's starting format, FLAC.
    ASSERT_EQ(sf_.open(folder_.path(), "keep.flac"), -1);
    sf_.sr(44100);
    const std::vector<float> src = ramp(50, 1);
    ASSERT_EQ(sf_.write(src, 1, 16, false), 0);
    const std::string before = slurp(folder_.full("keep.flac"));
    // Without this check two empty strings would compare equal below, and a file that was never
    // written would pass as kept.
    ASSERT_FALSE(before.empty());
    {
        // The inner scope ends the capture, so the next one in this test starts with no text from
        // this write.
        PostCapture cap;
        EXPECT_EQ(sf_.write(src, 1, 64, true), -1); // no FLAC writer for 64-bit floats
        EXPECT_NE(cap.text().find("error: jsoundfile_writefloats: bogus format specified"), std::string::npos);
    }
    EXPECT_EQ(slurp(folder_.full("keep.flac")), before);
    // No frames at all is refused like a bad format; the next call does the same with no channels.
    EXPECT_EQ((long)(t_ptr_int)object_method(sf_.x(), gensym("writefloats"), src.data(), 0L, 1L, 16L, 0L), -1);
    EXPECT_EQ((long)(t_ptr_int)object_method(sf_.x(), gensym("writefloats"), src.data(), 50L, 0L, 16L, 0L), -1);
    EXPECT_EQ(slurp(folder_.full("keep.flac")), before);

    // The object still has the name keep.flac, so the refused AIFF write aims at the same file,
    // which has to stay as it was.
    sf_.call("format", code("AIFF"));
    {
        PostCapture cap;
        EXPECT_EQ(sf_.write(src, 1, 64, true), -1); // AIFF floats are 32 bits
        EXPECT_NE(cap.text().find("bogus format specified"), std::string::npos);
    }
    EXPECT_EQ(slurp(folder_.full("keep.flac")), before);

    // An object opened from a file of a folder id of 0 or more has no file to write.
    folder_.write("x.raw", be32(1));
    ASSERT_EQ(sf_.open(0, folder_.full("x.raw")), 0);
    PostCapture cap;
    // The format and the samples would do for a file that can be written; what is refused here is
    // the target.
    EXPECT_EQ(sf_.write(src, 1, 16, false), -1);
    EXPECT_NE(cap.text().find("jsoundfile_writefloats:"), std::string::npos);
    EXPECT_EQ(slurp(folder_.full("x.raw")), be32(1));
}

TEST_F(Jsoundfile, AiffMarkersAndInstrumentValues)
{
    // The sound description of the AIFF file: 1 channel, 4 frames, 16 bits. With the ten-byte rate
    // that follows it comes to the 18 bytes given as the chunk's size.
    std::string comm = be16(1) + be32(4) + be16(16);
    char rate[10];
    double_to_ieee_80(rate, 8000);
    comm += std::string(rate, 10);
    // Six single bytes come first: base note 60, detune -2, low and high note 16 and 200, low and
    // high velocity 1 and 127. Then the gain of -6 and two loops of three numbers each: mode,
    // start marker, end marker. Detune is a signed byte while 200 must be read as unsigned.
    const std::string inst = std::string("\x3C\xFE\x10\xC8\x01\x7F", 6) + be16(0xFFFA) + be16(1) + be16(1) +
                             be16(2) + be16(0) + be16(3) + be16(4);
    // Two markers, each an id, a position and a name with a length byte in front. "st" needs a
    // padding zero to make its field even, "end" does not. The second literal is split because the
    // e would otherwise be read as a further hex digit of \x03.
    const std::string mark = be16(2) + be16(1) + be32(0) + std::string("\x02st\x00", 4) + be16(7) + be32(3) +
                             std::string("\x03""end", 4);
    // The sound chunk is 16 bytes: 8 for its offset and block size, then 8 of samples, which are
    // the 4 frames of 16 bits announced above.
    const std::string chunks = "COMM" + be32(18) + comm + "INST" + be32(20) + inst + "MARK" +
                               be32((uint32_t)mark.size()) + mark + "SSND" + be32(16) + std::string(16, '\0');
    // The outer size counts the four letters AIFF as well as the chunks, hence the + 4.
    folder_.write("m.aif", "FORM" + be32((uint32_t)chunks.size() + 4) + "AIFF" + chunks);
    ASSERT_EQ(sf_.open(folder_.path(), "m.aif"), 0);
    EXPECT_EQ(sf_.call("getformat"), code("AIFF"));
    // The argument is a marker's id and the answer its position. An id that is not in the file
    // answers 0 too, so 0 alone does not tell whether a marker was found.
    EXPECT_EQ(sf_.call("searchmarkers", 7), 3);
    EXPECT_EQ(sf_.call("searchmarkers", 1), 0); // a marker at position 0
    EXPECT_EQ(sf_.call("searchmarkers", 99), 0);
    // The loop values are the marker ids as stored, not positions: the sustain loop starts at
    // marker 1 and answers 1, although that marker lies at position 0.
    const struct {
        const char *getter;
        long value;
    } values[] = {{"getsustainloopmode", 1}, {"getsustainloopstart", 1}, {"getsustainloopend", 2},
                  {"getreleaseloopmode", 0}, {"getreleaseloopstart", 3}, {"getreleaseloopend", 4},
                  {"getbasepitch", 60},      {"getdetune", -2},          {"getlowpitch", 16},
                  {"gethighpitch", 200},     {"getlowvelocity", 1},      {"gethighvelocity", 127},
                  {"getgain", -6}};
    for (const auto &v : values)
        EXPECT_EQ(sf_.call(v.getter), v.value) << v.getter;
    // Closing drops what came from the file: the gain was -6 and marker 7 was at 3 just before.
    object_method(sf_.x(), gensym("close"));
    EXPECT_EQ(sf_.call("getgain"), 0);
    EXPECT_EQ(sf_.call("searchmarkers", 7), 0);
}

/* The end callback's count, through its owner. */
struct EndCount {
    // The object has to stay the first member. Its address is then the address of the whole
    // struct, which is what lets count_end turn the owner pointer back into an EndCount.
    object ob;
    long fired;
};
void count_end(object *owner)
{
    reinterpret_cast<EndCount *>(owner)->fired++;
}

class JsoundfilePlayback : public Jsoundfile {
protected:
    void SetUp() override
    {
        // The base fixture checks the object first; the calls after it would otherwise run on
        // null.
        Jsoundfile::SetUp();
        ASSERT_EQ(sf_.open(folder_.path(), "play.wav"), -1);
        sf_.call("format", code("WAVE"));
        sf_.sr(44100);
        std::vector<float> src(kFrames * 2);
        for (size_t i = 0; i < src.size(); i++)
            src[i] = 0.5f;
        ASSERT_EQ(sf_.write(src, 2, 32, true), 0);
        // 4410 frames in blocks of 441 are ten blocks, a tenth of a second at 44100. The file is a
        // constant 0.5, so a block that plays is easy to tell from silence.
        ASSERT_EQ(sf_.open(folder_.path(), "play.wav", -1, kBlock), 0);
        const double rate = 44100;
        // The rate goes as a pointer, as a double cannot be passed as a raw argument; the tests
        // hand over the speed and the position in the same way.
        object_method(sf_.x(), gensym("preparetoplay"), (long)kBlock, &rate);
        object_method(sf_.x(), gensym("setcallback"), (object *)&end_, count_end);
    }
    /* Pulls one block; answers the largest magnitude rendered into the two channels. */
    double block()
    {
        double *bufs[2] = {left_, right_};
        // The arrays are not cleared before the call, so an answer of 0 means that the object
        // wrote silence and did not merely leave the buffers alone.
        object_method(sf_.x(), gensym("playsamples"), 2L, (long)kBlock, bufs);
        double m = 0;
        for (long i = 0; i < kBlock; i++)
            m = std::max(m, std::max(std::fabs(left_[i]), std::fabs(right_[i])));
        return m;
    }
    /* Blocks pulled until the callback fires, at most limit. */
    long until_end(long limit)
    {
        // Counts from the current number of callbacks, so earlier ones do not matter. The answer
        // is the block during which the callback came, starting at 1, or -1 when limit blocks
        // passed without one.
        const long before = end_.fired;
        for (long n = 1; n <= limit; n++) {
            block();
            if (end_.fired != before)
                return n;
        }
        return -1;
    }
    static constexpr long kFrames = 4410, kBlock = 441;
    EndCount end_ = {};
    double left_[kBlock], right_[kBlock];
};

TEST_F(JsoundfilePlayback, PlaysToTheEndAndCallsBackOnce)
{
    EXPECT_EQ(block(), 0.0); // stopped after "open": silence, no callback
    EXPECT_EQ(end_.fired, 0);
    object_method(sf_.x(), gensym("start"));
    EXPECT_NEAR(block(), 0.5, 1e-3);
    // Starting from -1 shows that the method has stored a position, as it must then be above 0.
    double position = -1;
    object_method(sf_.x(), gensym("getposition"), &position);
    EXPECT_GT(position, 0.0);
    EXPECT_LT(position, 0.5);
    const long blocks = until_end(100);
    EXPECT_GE(blocks, 8); // ten blocks of file at speed 1, the first already pulled
    EXPECT_LE(blocks, 12);
    EXPECT_EQ(end_.fired, 1);
    // The file has ended, so these further pulls must neither call back again nor make a sound.
    for (int i = 0; i < 5; i++)
        block();
    EXPECT_EQ(end_.fired, 1); // once per "start"
    EXPECT_EQ(block(), 0.0);
}

TEST_F(JsoundfilePlayback, SpeedPauseAndResume)
{
    const double twice = 2.0, backwards = -1.0;
    object_method(sf_.x(), gensym("speed"), &twice);
    object_method(sf_.x(), gensym("speed"), &backwards); // ignored: the ratio stays 2
    object_method(sf_.x(), gensym("start"));
    // At speed 2 the ten blocks of file take about five to play. The range 4 to 7 allows for where
    // the end is noticed, and would not be met had the ratio gone back to 1.
    const long fast = until_end(100);
    EXPECT_GE(fast, 4);
    EXPECT_LE(fast, 7);

    const double once = 1.0;
    // The speed outlasts a "start", so it has to be set back explicitly before the second run.
    object_method(sf_.x(), gensym("speed"), &once);
    object_method(sf_.x(), gensym("start"));
    // Two of the ten blocks are played, so the pause comes well before the end of the file and the
    // callback that follows cannot be the end's own.
    block();
    block();
    object_method(sf_.x(), gensym("pause"));
    EXPECT_EQ(until_end(3), 1); // the first block after the pause fires the callback
    EXPECT_EQ(end_.fired, 2);
    object_method(sf_.x(), gensym("resume"));
    EXPECT_NEAR(block(), 0.5, 1e-3); // plays on from where it stopped
    EXPECT_EQ(until_end(30), -1);    // and does not call back again at the end
    EXPECT_EQ(end_.fired, 2);
}

/* The end callback's count when an engine thread of its own pulls the blocks. */
std::atomic<long> s_engine_ends{0};
// Runs on the engine thread while the main thread reads the count, so the counter is atomic. It
// takes no owner, which fits the null one registered with it.
void count_engine_end(object *)
{
    s_engine_ends++;
}

TEST_F(JsoundfilePlayback, AnEngineThreadPullsTheBlocksWhileTheMainThreadStartsAndPauses)
{
    // The counter is static and keeps its value when the test is repeated in one process.
    s_engine_ends = 0;
    // Replaces the callback that SetUp registered, whose counter is a plain long and not meant for
    // two threads.
    object_method(sf_.x(), gensym("setcallback"), (object *)nullptr, count_engine_end);
    std::atomic<bool> running{true};
    std::atomic<long> loud{0};
    std::thread engine([&] {
        // The thread uses buffers of its own and leaves left_ and right_ of the fixture untouched.
        double l[kBlock], r[kBlock];
        double *bufs[2] = {l, r};
        while (running) {
            object_method(sf_.x(), gensym("playsamples"), 2L, (long)kBlock, bufs);
            // One sample from the middle of the block is enough, because the file is constant at
            // 0.5 and a change of level at the edge of a block stays out of the way.
            if (std::fabs(l[kBlock / 2]) > 0.4)
                loud++;
            // A block stands for 10 ms of sound, so pulling one about every 200 microseconds plays
            // the file much faster than real time and keeps the test short.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Polls once a millisecond, up to 5000 times, so a callback that does not come ends in a
    // failed check after some seconds and not in a hang. From here to the join the checks are
    // EXPECT: an ASSERT would leave the function with the thread still joinable, which ends the
    // process.
    auto wait_for = [](const std::atomic<long> &n, long value) {
        for (int i = 0; i < 5000 && n < value; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return n >= value;
    };
    object_method(sf_.x(), gensym("start"));
    EXPECT_TRUE(wait_for(s_engine_ends, 1)) << "the file played to its end";
    EXPECT_GE(loud.load(), 5);
    // A pause while the engine pulls: the transport stops at the engine's next block, which calls back.
    object_method(sf_.x(), gensym("start"));
    // One more loud block proves that the second run is playing before it is paused.
    EXPECT_TRUE(wait_for(loud, loud.load() + 1));
    object_method(sf_.x(), gensym("pause"));
    EXPECT_TRUE(wait_for(s_engine_ends, 2));
    // The engine goes on pulling during this wait, so a second callback for the same start would
    // have time to arrive and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Has to come before the join, since the thread's loop ends on this flag alone.
    running = false;
    engine.join();
    EXPECT_EQ(s_engine_ends.load(), 2); // once per start
}

} // namespace
