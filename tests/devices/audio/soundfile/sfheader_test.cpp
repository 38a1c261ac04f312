// Sound-file headers: the writers' bytes for each format, a write-then-read table over type, coding and
// channels, hand-made files for the corners of the three readers (pad bytes, odd chunks, swapped GUIDs,
// unknown sizes, sizes and counts larger than the file) and the refusals of bad and truncated headers.
#include <gtest/gtest.h>

#include "devices/audio/soundfile/sfheader.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/kernhelpers.h"
#include "postcapture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Turns readable hex into raw bytes. Two digits make one byte, the high nibble first, and any
// character that is not a hex digit is skipped, so spaces may fall anywhere, even between the two
// digits of a byte. A last digit without a partner is dropped.
std::string hex(const char *h)
{
    std::string out;
    // -1 means no high nibble is waiting; a waiting nibble is 0 to 15, so zero cannot serve as the
    // mark.
    int nibble = -1;
    for (const char *p = h; *p; p++) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out += (char)(nibble << 4 | v);
            nibble = -1;
        }
    }
    return out;
}

std::string be32(uint32_t v)
{
    // The braces pick the string's initializer-list constructor, so zero bytes are kept: be32(4)
    // is 00 00 00 04 and has size 4. Going through a C string would stop at the first zero. The
    // other three integer helpers rely on the same thing.
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string be16(uint32_t v)
{
    return {(char)(v >> 8), (char)v};
}
std::string le32(uint32_t v)
{
    return {(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}
std::string le16(uint32_t v)
{
    return {(char)v, (char)(v >> 8)};
}
// Makes the ten-byte extended float that AIFF uses for its sample rate. The length is passed
// explicitly because the bytes hold zeros for common rates, such as 400EAC44000000000000 for
// 44100.
std::string ext80(double rate)
{
    char b[10];
    double_to_ieee_80(b, rate);
    return std::string(b, 10);
}
// The stated size is the body alone, without the eight bytes of id and size. No pad byte is added
// for an odd body, so a caller that wants a well-formed file appends one itself, as
// PadBytesAndOddChunks does.
std::string chunk_be(const std::string &id, const std::string &body)
{
    return id + be32((uint32_t)body.size()) + body;
}
// Builds the common chunk with a frame count of zero, so a frame count read back can only have
// come from the sound chunk's size. Without a code the body is 2 + 4 + 2 + 10 = 18 bytes; with one
// it is 24. Channels and bits are cut to 16 bits, which lets tests pass 0xFFFF for a negative
// count.
std::string comm(int channels, int bits, double rate, const std::string &code = "")
{
    std::string body = be16((uint32_t)channels) + be32(0) + be16((uint32_t)bits) + ext80(rate);
    // The two zeros after the code are an empty Pascal-style compression name and its pad byte,
    // which keep the chunk even.
    if (!code.empty())
        body += code + std::string(2, '\0');
    return chunk_be("COMM", body);
}
// The eight zeros are the chunk's offset and block size fields. They count in the stated size, so
// three sample bytes give a size of 11, and the samples start 16 bytes after the chunk's id.
std::string ssnd(const std::string &samples)
{
    return chunk_be("SSND", std::string(8, '\0') + samples);
}
// The form's size counts the four bytes of the type as well as the chunks, but not the first eight
// bytes of the file.
std::string form(const std::string &type, const std::string &chunks)
{
    return "FORM" + be32((uint32_t)(chunks.size() + 4)) + type + chunks;
}
// Builds a format chunk of 16 bytes plus whatever is passed in extra. Byte rate and block
// alignment assume two bytes a sample whatever the bits say: 64-bit float in one channel still
// states an alignment of 2. A test that expects a width of 8 there shows that the width comes from
// the bits field.
std::string fmt(uint32_t tag, int channels, uint32_t rate, int bits, const std::string &extra = "")
{
    std::string body = le16(tag) + le16((uint32_t)channels) + le32(rate) + le32(rate * (uint32_t)channels * 2) +
                       le16((uint32_t)channels * 2) + le16((uint32_t)bits) + extra;
    return "fmt " + le32((uint32_t)body.size()) + body;
}
std::string riff(const std::string &chunks)
{
    return "RIFF" + le32((uint32_t)(chunks.size() + 4)) + "WAVE" + chunks;
}
// The pad byte follows an odd body but is not in the stated size: "odd" gives a size of 3 and 12
// bytes in all.
std::string datachunk(const std::string &samples)
{
    std::string c = "data" + le32((uint32_t)samples.size()) + samples;
    if (samples.size() % 2)
        c += '\0';
    return c;
}
// The fixed header is 24 bytes long. The offset is the caller's, so it can leave room for text
// after the header or point past the end of the file.
std::string au(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels)
{
    return ".snd" + be32(offset) + be32(size) + be32(encoding) + be32(rate) + be32(channels);
}
// The tail of an extensible format chunk: 22 for the bytes that follow, 16 valid bits, the speaker
// mask and the GUID. That is 24 bytes, which brings the chunk's body to 40. The mask sets one low
// bit per channel, so two channels give 3; the shift needs fewer than 32 channels.
std::string extensible(const unsigned char *guid, int channels)
{
    return le16(22) + le16(16) + le32((1u << channels) - 1) + std::string((const char *)guid, 16);
}

/* A record read back, its blocks freed when it goes. */
struct Info {
    t_soundfile_info i;
    long err;
    // Zeroing first means the block pointers are null if a read fails before setting them, since
    // the destructor runs after failed reads too. An Info owns its blocks, so it is passed by
    // reference and must not be copied, or both copies would free them.
    Info() { std::memset(&i, 0, sizeof(i)); }
    ~Info()
    {
        sysmem_freeptr(i.instblock);
        sysmem_freeptr(i.markblock);
    }
};

class SoundfileHeader : public ::testing::Test {
protected:
    /* Writes the bytes as a file and reads its header; type 0 asks the suffix. */
    void read(Info &info, const std::string &name, const std::string &bytes, t_fourcc type = 0)
    {
        folder_.write(name, bytes);
        info.err = soundfile_info(name.c_str(), folder_.path(), type, &info.i);
    }
    /* The header a writer makes, read back from a file written through the file layer. */
    std::string written(t_fourcc type, long data, long channels, long width, long rate, t_fourcc comp,
                        long *result = nullptr)
    {
        t_filehandle fh = nullptr;
        EXPECT_EQ(path_createsysfile("h.bin", folder_.path(), 0, &fh), 0);
        if (!fh)
            return "!";
        const long r = sndfile_writeheader(fh, type, data, channels, width, rate, comp);
        if (result)
            *result = r;
        // The position is read before the close, while the handle is still valid. After a refused
        // write both it and the file's size must be 0.
        uint64_t pos = 0;
        sysfile_getpos(fh, &pos);
        EXPECT_EQ(sysfile_close(fh), 0);
        const std::string bytes = slurp(folder_.full("h.bin"));
        EXPECT_EQ(pos, bytes.size()); // left just after the header
        return bytes;
    }
    TempFolder folder_;
};

TEST_F(SoundfileHeader, WritersGiveTheHeadersByteForByte)
{
    // The sizes can be checked by hand. Plain AIFF: 400 bytes at 4 a frame are 100 frames (0x64),
    // the sound chunk states 408 (0x198), and the form 4 + 26 + 16 + 400 = 446 (0x1BE). A
    // compressed file adds a 12-byte version chunk and 6 bytes to the common chunk. WAVE stereo: 4
    // + 26 + 8 + 400 = 438 (0x1B6), stored low byte first.
    struct Case {
        const char *what;
        t_fourcc type;
        long data, channels, width, rate;
        t_fourcc comp;
        const char *bytes;
    };
    const Case cases[] = {
        {"plain AIFF", fcc("AIFF"), 400, 2, 2, 44100, fcc("NONE"),
         "464F524D 000001BE 41494646 434F4D4D 00000012 0002 00000064 0010 400EAC44000000000000"
         "53534E44 00000198 00000000 00000000"},
        {"AIFC a-law", fcc("AIFF"), 100, 1, 1, 8000, fcc("ALAW"),
         "464F524D 000000A4 41494643 46564552 00000004 A2805140 434F4D4D 00000018 0001 00000064 0010"
         "400BFA00000000000000 616C6177 00 00 53534E44 0000006C 00000000 00000000"},
        {"AIFC float says 32 bits", fcc("AIFF"), 80, 2, 4, 8000, fcc("FL32"),
         "464F524D 00000090 41494643 46564552 00000004 A2805140 434F4D4D 00000018 0002 0000000A 0020"
         "400BFA00000000000000 666C3332 00 00 53534E44 00000058 00000000 00000000"},
        {"AU a-law is code 27", fcc("ULAW"), 100, 1, 1, 8000, fcc("ALAW"),
         "2E736E64 00000018 00000064 0000001B 00001F40 00000001"},
        {"AU 24-bit", fcc("ULAW"), 60, 2, 3, 48000, fcc("NONE"),
         "2E736E64 00000018 0000003C 00000004 0000BB80 00000002"},
        {"AU unusual width", fcc("ULAW"), 60, 2, 6, 48000, fcc("NONE"),
         "2E736E64 00000018 0000003C 00000003 0000BB80 00000002"},
        {"WAVE stereo", fcc("WAVE"), 400, 2, 2, 44100, fcc("NONE"),
         "52494646 B6010000 57415645 666D7420 12000000 0100 0200 44AC0000 10B10200 0400 1000 0000"
         "64617461 90010000"},
        {"WAVE extensible", fcc("WAVE"), 1200, 3, 4, 48000, fcc("FL32"),
         "52494646 EC040000 57415645 666D7420 28000000 FEFF 0300 80BB0000 00CA0800 0C00 2000 1600 2000"
         "07000000 03000000 00001000 800000AA 00389B71 64617461 B0040000"},
    };
    for (const Case &c : cases) {
        long r = -9;
        const std::string got = written(c.type, c.data, c.channels, c.width, c.rate, c.comp, &r);
        EXPECT_EQ(r, 0) << c.what;
        EXPECT_EQ(got, hex(c.bytes)) << c.what;
    }
}

TEST_F(SoundfileHeader, ExtensibleChannelMaskAndRefusedWrites)
{
    const std::string h32 = written(fcc("WAVE"), 0, 32, 2, 44100, fcc("NONE"));
    // An assertion rather than an expectation, because substr throws when its start lies past the
    // end. 68 is 12 for the RIFF header, 48 for the format chunk and 8 for the data chunk's
    // header. The mask sits at 12 + 8 + 16 + 2 + 2 = 40, the GUID at 44.
    ASSERT_EQ(h32.size(), 68u);
    EXPECT_EQ(h32.substr(40, 4), le32(0)); // 32 channels: no bit of the mask
    const std::string h3 = written(fcc("WAVE"), 0, 3, 2, 44100, fcc("NONE"));
    ASSERT_EQ(h3.size(), 68u);
    EXPECT_EQ(h3.substr(40, 4), le32(7));
    EXPECT_EQ(h3.substr(44, 16), std::string((const char *)s_subtype_pcm, 16));

    // AIFC is refused as a type for all four pairs, even one channel of two bytes; compressed
    // files are asked for as AIFF with a coding. WAVE is refused only when channels or width is
    // zero, so its one valid pair is skipped. A refusal must return -1 and write nothing, which
    // also shows that creating the file again empties it.
    for (long channels : {0L, 1L}) {
        for (long width : {0L, 2L}) {
            for (t_fourcc type : {fcc("AIFC"), fcc("WAVE")}) {
                if (type == fcc("WAVE") && channels == 1 && width == 2)
                    continue;
                long r = 0;
                EXPECT_EQ(written(type, 8, channels, width, 44100, fcc("NONE"), &r), "");
                EXPECT_EQ(r, -1);
            }
        }
    }
}

TEST_F(SoundfileHeader, WrittenHeadersReadBack)
{
    // One row for each round trip. The read values have their own columns because they can differ
    // from what was written: one-byte WAVE samples go in as NONE and come back as UNSN. The suffix
    // matters, as the reader is chosen by it.
    struct Case {
        t_fourcc type;
        const char *suffix;
        t_fourcc comp;
        long channels, width;
        t_fourcc readcomp;
        long readwidth, bigendian;
    };
    const Case cases[] = {
        {fcc("AIFF"), ".aif", fcc("NONE"), 1, 2, fcc("NONE"), 2, 1},
        {fcc("AIFF"), ".aiff", fcc("NONE"), 2, 3, fcc("NONE"), 3, 1},
        {fcc("AIFF"), ".aif", fcc("NONE"), 6, 1, fcc("NONE"), 1, 1},
        {fcc("AIFF"), ".aifc", fcc("FL32"), 2, 4, fcc("FL32"), 4, 1},
        {fcc("AIFF"), ".aifc", fcc("FL64"), 1, 8, fcc("FL64"), 8, 1},
        {fcc("AIFF"), ".aifc", fcc("ULAW"), 2, 1, fcc("ULAW"), 1, 1},
        {fcc("AIFF"), ".aifc", fcc("ALAW"), 1, 1, fcc("ALAW"), 1, 1},
        {fcc("ULAW"), ".au", fcc("ULAW"), 1, 1, fcc("ULAW"), 1, 1},
        {fcc("ULAW"), ".snd", fcc("ALAW"), 2, 1, fcc("ALAW"), 1, 1},
        {fcc("ULAW"), ".au", fcc("NONE"), 2, 4, fcc("NONE"), 4, 1},
        {fcc("ULAW"), ".au", fcc("FL64"), 3, 8, fcc("FL64"), 8, 1},
        {fcc("WAVE"), ".wav", fcc("NONE"), 1, 1, fcc("UNSN"), 1, 0},
        {fcc("WAVE"), ".wav", fcc("NONE"), 2, 3, fcc("NONE"), 3, 0},
        {fcc("WAVE"), ".wav", fcc("FL64"), 2, 8, fcc("FL64"), 8, 0},
        {fcc("WAVE"), ".wav", fcc("ALAW"), 4, 1, fcc("ALAW"), 1, 0},
        {fcc("WAVE"), ".wav", fcc("ULAW"), 8, 1, fcc("ULAW"), 1, 0},
        {fcc("WAVE"), ".wav", fcc("FL32"), 5, 4, fcc("FL32"), 4, 0},
    };
    for (const Case &c : cases) {
        // Ten frames make the data size even for any channels and width, so no pad byte is needed
        // after the samples.
        const long frames = 10, data = frames * c.channels * c.width;
        std::string header = written(c.type, data, c.channels, c.width, 22050, c.comp);
        const std::string name = std::string("rt") + c.suffix;
        Info info;
        read(info, name, header + std::string((size_t)data, '\x11'));
        const std::string what = name + " " + std::to_string(c.channels) + "x" + std::to_string(c.width);
        ASSERT_EQ(info.err, 0) << what;
        EXPECT_EQ(info.i.sr, 22050) << what;
        EXPECT_EQ(info.i.channels, c.channels) << what;
        EXPECT_EQ(info.i.samplewidth, (uint64_t)c.readwidth) << what;
        EXPECT_EQ(info.i.comptype, c.readcomp) << what;
        EXPECT_EQ(info.i.bigendian, c.bigendian) << what;
        EXPECT_EQ(info.i.datasize, (uint64_t)data) << what;
        EXPECT_EQ(info.i.framecount, (uint64_t)frames) << what;
        EXPECT_EQ(info.i.framesize, (uint64_t)(c.channels * c.readwidth)) << what;
        // The offset is compared with the header actually written, since its length varies: a WAVE
        // header takes 46 bytes for 16-bit stereo and 68 for three channels.
        EXPECT_EQ(info.i.dataoffset, (int64_t)header.size()) << what;
        EXPECT_STREQ(info.i.name, name.c_str()) << what;
    }
}

TEST_F(SoundfileHeader, AiffCodingTable)
{
    // Which code and bit count give which coding, width and byte order. Only NONE looks at the
    // bits, and 64 falls back to two bytes there; the other codes fix the width themselves, so
    // sowt with 24 bits is still two bytes, little-endian. Some codes are taken in either case,
    // but SOWT and none are refused.
    struct Case {
        const char *code; // "" for an 18-byte common chunk
        const char *formtype;
        int bits;
        long result;
        t_fourcc comp;
        uint64_t width;
        int32_t bigendian;
    };
    const Case cases[] = {
        {"", "AIFC", 16, 0, fcc("NONE"), 2, 1},     // 18 bytes: no code, even in an AIFC form
        {"NONE", "AIFC", 24, 0, fcc("NONE"), 3, 1}, // 24 and 32 bits are taken as they are
        {"NONE", "AIFC", 32, 0, fcc("NONE"), 4, 1},
        {"NONE", "AIFC", 64, 0, fcc("NONE"), 2, 1},
        {"NONE", "AIFC", 8, 0, fcc("NONE"), 1, 1},
        {"sowt", "AIFC", 24, 0, fcc("NONE"), 2, 0},
        {"in24", "AIFC", 16, 0, fcc("NONE"), 3, 1},
        {"IN32", "AIFC", 16, 0, fcc("NONE"), 4, 1},
        {"fl32", "AIFC", 16, 0, fcc("FL32"), 4, 1},
        {"FL64", "AIFC", 16, 0, fcc("FL64"), 8, 1},
        {"ulaw", "AIFC", 16, 0, fcc("ULAW"), 1, 1},
        {"ALAW", "AIFC", 16, 0, fcc("ALAW"), 1, 1},
        {"SOWT", "AIFC", 16, -1, 0, 0, 0},
        {"none", "AIFC", 16, -1, 0, 0, 0},
        {"", "WAVE", 16, -1, 0, 0, 0}, // a form of another kind
    };
    for (const Case &c : cases) {
        Info info;
        read(info, "t.aif", form(c.formtype, comm(2, c.bits, 44100, c.code) + ssnd(std::string(8, '\0'))));
        EXPECT_EQ(info.err, c.result) << c.code << " " << c.bits;
        if (c.result != 0)
            continue;
        EXPECT_EQ(info.i.comptype, c.comp) << c.code;
        EXPECT_EQ(info.i.samplewidth, c.width) << c.code << " " << c.bits;
        EXPECT_EQ(info.i.bigendian, c.bigendian) << c.code;
        EXPECT_EQ(info.i.sr, 44100) << c.code;
    }
}

TEST_F(SoundfileHeader, PadBytesAndOddChunks)
{
    // An odd unknown chunk is followed by a pad byte; an odd sound chunk reports its stated size.
    Info aiff;
    // If the pad byte were not skipped, the next chunk's id would be read one byte early and COMM
    // would not be found.
    read(aiff, "pad.aif",
         form("AIFF", chunk_be("ANNO", "abc") + std::string(1, '\0') + comm(1, 8, 8000) + ssnd("xyz") +
                          std::string(1, '\0') + chunk_be("NAME", "n") + std::string(1, '\0')));
    ASSERT_EQ(aiff.err, 0);
    EXPECT_EQ(aiff.i.datasize, 3u);
    EXPECT_EQ(aiff.i.framecount, 3u);
    // The form header is 12, ANNO 8 + 3 + 1 = 12, COMM 8 + 18 = 26, and the sound chunk has 16
    // bytes before its first sample.
    EXPECT_EQ(aiff.i.dataoffset, 12 + 12 + 26 + 16);
    EXPECT_EQ(aiff.i.channels, 1);

    Info wave;
    read(wave, "pad.wav",
         riff("LIST" + le32(3) + "abc" + std::string(1, '\0') + fmt(1, 1, 8000, 16) + datachunk("odd") +
              "junk" + le32(1) + "j" + std::string(1, '\0')));
    ASSERT_EQ(wave.err, 0);
    EXPECT_EQ(wave.i.datasize, 3u);
    // Three bytes at two a frame make one whole frame; the odd byte is left out of the count but
    // stays in datasize.
    EXPECT_EQ(wave.i.framecount, 1u);
    EXPECT_EQ(wave.i.dataoffset, 12 + 12 + 24 + 8);

    // A file without a sound chunk has no data, and that is no error.
    Info empty;
    read(empty, "nodata.wav", riff(fmt(1, 2, 8000, 16)));
    ASSERT_EQ(empty.err, 0);
    EXPECT_EQ(empty.i.datasize, 0u);
    EXPECT_EQ(empty.i.framecount, 0u);
}

TEST_F(SoundfileHeader, WaveFormatCases)
{
    // The float GUID with its first three fields (4, 2 and 2 bytes) in the other byte order. The
    // last eight bytes are a plain byte array with no order to swap, so they stay as copied.
    unsigned char swapped[16];
    std::memcpy(swapped, s_subtype_float, 16);
    const unsigned char first[8] = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10}; // fields 1-3 big-endian
    std::memcpy(swapped, first, 8);
    struct Case {
        const char *what;
        std::string fmtchunk;
        long result;
        t_fourcc comp;
        uint64_t width;
        bool posts;
    };
    const Case cases[] = {
        {"8-bit PCM", fmt(1, 1, 8000, 8), 0, fcc("UNSN"), 1, false},
        {"float 64", fmt(3, 1, 8000, 64), 0, fcc("FL64"), 8, false},
        {"float 32", fmt(3, 1, 8000, 32), 0, fcc("FL32"), 4, false},
        {"a-law", fmt(6, 1, 8000, 8), 0, fcc("ALAW"), 1, false},
        {"mu-law", fmt(7, 1, 8000, 8), 0, fcc("ULAW"), 1, false},
        {"extensible pcm", fmt(0xFFFE, 2, 8000, 24, extensible(s_subtype_pcm, 2)), 0, fcc("NONE"), 3, false},
        {"extensible a-law", fmt(0xFFFE, 2, 8000, 8, extensible(s_subtype_alaw, 2)), 0, fcc("ALAW"), 1, false},
        {"extensible swapped", fmt(0xFFFE, 2, 8000, 32, extensible(swapped, 2)), 0, fcc("FL32"), 4, false},
        {"extensible unknown", fmt(0xFFFE, 2, 8000, 16, le16(22) + le16(16) + le32(3) + std::string(16, 'z')),
         0, fcc("????"), 2, false},
        {"extensible too short", fmt(0xFFFE, 2, 8000, 16, le16(0)), 0, fcc("????"), 2, false},
        {"ADPCM tag", fmt(2, 1, 8000, 16), 0, fcc("????"), 2, true},
        {"4 bits", fmt(2, 1, 8000, 4), -1, fcc("????"), 0, true},
        {"fmt of 42 bytes", fmt(1, 1, 8000, 16, std::string(26, '\0')), -1, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Made inside the loop and before the read, so each case is judged on its own messages.
        PostCapture cap;
        Info info;
        read(info, "f.wav", riff(c.fmtchunk + datachunk(std::string(8, '\0'))));
        const std::string posted = cap.text();
        EXPECT_EQ(info.err, c.result) << c.what;
        EXPECT_EQ(posted.find("error: wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat") != std::string::npos,
                  c.posts)
            << c.what << ": " << posted;
        if (c.comp) {
            EXPECT_EQ(info.i.comptype, c.comp) << c.what;
            EXPECT_EQ(info.i.samplewidth, c.width) << c.what;
        }
    }
}

TEST_F(SoundfileHeader, AuCases)
{
    const std::string body(40, '\x01');
    Info unknown;
    // Four bytes of text sit between header and samples, so the file is 24 + 4 + 40 = 68 bytes.
    // With the size unknown, the data is 68 - 28 = 40 bytes, or 20 frames of two.
    read(unknown, "u.au", au(28, 0xFFFFFFFFu, 3, 8000, 1) + "note" + body);
    ASSERT_EQ(unknown.err, 0);
    EXPECT_EQ(unknown.i.datasize, 40u); // the file's length less the data offset
    EXPECT_EQ(unknown.i.dataoffset, 28);
    EXPECT_EQ(unknown.i.framecount, 20u);

    Info past; // an unknown size with the data offset beyond the end: no data, never a wrapped size
    // The file has 24 bytes and the offset is 1000; subtracting these unsigned would give a huge
    // size, so the reader has to compare them first.
    read(past, "p.au", au(1000, 0xFFFFFFFFu, 3, 8000, 1));
    ASSERT_EQ(past.err, 0);
    EXPECT_EQ(past.i.datasize, 0u);

    struct Case {
        uint32_t encoding;
        long result;
        t_fourcc comp;
        uint64_t width;
    };
    // Encodings 23 and 0 stand for codes the reader does not know; it must refuse them instead of
    // assuming a width.
    const Case cases[] = {{1, 0, fcc("ULAW"), 1}, {2, 0, fcc("NONE"), 1}, {5, 0, fcc("NONE"), 4},
                          {6, 0, fcc("FL32"), 4}, {7, 0, fcc("FL64"), 8}, {27, 0, fcc("ALAW"), 1},
                          {23, -1, 0, 0},         {0, -1, 0, 0}};
    for (const Case &c : cases) {
        Info info;
        read(info, "e.snd", au(24, 16, c.encoding, 8000, 2) + std::string(16, '\0'));
        EXPECT_EQ(info.err, c.result) << c.encoding;
        if (c.result == 0) {
            EXPECT_EQ(info.i.comptype, c.comp) << c.encoding;
            EXPECT_EQ(info.i.samplewidth, c.width) << c.encoding;
            EXPECT_EQ(info.i.bigendian, 1);
        }
    }
}

TEST_F(SoundfileHeader, BadAndTruncatedHeadersAreRefused)
{
    struct Case {
        const char *what;
        const char *name;
        std::string bytes;
    };
    // Valid chunks placed before the oversized instrument and marker chunks, so that the refusal
    // can only come from the block that follows them.
    const std::string aiff_ok = comm(1, 16, 8000) + ssnd(std::string(4, '\0'));
    // Both 24-byte cuts leave the 12-byte file header, the chunk's 8-byte header and 4 bytes of
    // its body. 0xFFFF channels read as -1 and 0xFFF0 bits as -16 in signed 16-bit fields. The
    // marker size 0xFFFFFFF0 is also negative as a signed 32-bit number, so it tests more than a
    // plain comparison with the file's length.
    const Case cases[] = {
        {"AU magic", "m.au", "snd." + au(24, 0, 3, 8000, 1).substr(4)},
        {"AU cut short", "c.au", au(24, 0, 3, 8000, 1).substr(0, 10)},
        {"RIFF of another form", "r.wav", "RIFF" + le32(4) + "AVI " + fmt(1, 1, 8000, 16)},
        {"WAVE without format", "n.wav", riff(datachunk("abcd"))},
        {"WAVE cut in its format", "t.wav", riff(fmt(1, 1, 8000, 16)).substr(0, 24)},
        {"AIFF cut in its common chunk", "t.aif", form("AIFF", aiff_ok).substr(0, 24)},
        {"AIFF no channels", "z.aif", form("AIFF", comm(0, 16, 8000) + ssnd("ab"))},
        {"AIFF negative channels", "neg.aif", form("AIFF", comm(0xFFFF, 16, 8000) + ssnd("ab"))},
        {"AIFF negative sample size", "negbits.aif", form("AIFF", comm(1, 0xFFF0, 8000) + ssnd("ab"))},
        {"instrument larger than the file", "i.aif",
         form("AIFF", aiff_ok + "INST" + be32(0x7FFFFFF0) + std::string(20, '\0'))},
        {"markers larger than the file", "k.aif", form("AIFF", aiff_ok + "MARK" + be32(0xFFFFFFF0) + be16(3))},
        {"not a sound file", "x.txt", "hello"},
        {"unknown suffix", "x.qqq", "hello"},
    };
    for (const Case &c : cases) {
        Info info;
        read(info, c.name, c.bytes);
        EXPECT_NE(info.err, 0) << c.what;
    }
    Info missing;
    // Called directly because read() would create the file first.
    missing.err = soundfile_info("absent.wav", folder_.path(), 0, &missing.i);
    EXPECT_NE(missing.err, 0);
}

TEST_F(SoundfileHeader, InstrumentAndMarkerBlocks)
{
    // The chunk's 20 bytes: base note 60, detune -2, the low and high note, the low and high
    // velocity, the gain, then two loops of mode, begin and end.
    std::string inst = std::string("\x3C\xFE\x10\x70\x01\x7F", 6) + be16(0xFFFA); // gain -6
    inst += be16(1) + be16(1) + be16(2) + be16(0) + be16(3) + be16(4);
    // Two markers, then a count that claims a third the chunk does not hold.
    std::string marks = be16(3) + be16(1) + be32(0) + std::string("\x02st\x00", 4) + be16(2) + be32(123456) +
                        std::string("\x03""end", 4);
    Info info;
    read(info, "blocks.aif",
         form("AIFF", comm(1, 16, 8000) + chunk_be("INST", inst) + chunk_be("MARK", marks) +
                          ssnd(std::string(4, '\0'))));
    ASSERT_EQ(info.err, 0);
    ASSERT_NE(info.i.instblock, nullptr);
    ASSERT_NE(info.i.markblock, nullptr);
    // 28 is the block's own 8-byte header of id and size plus the 20 bytes of the chunk.
    EXPECT_GE(sysmem_ptrsize((t_ptr)info.i.instblock), 28u);
    EXPECT_GE(sysmem_ptrsize((t_ptr)info.i.markblock), 272u);
    const auto *ib = (const unsigned char *)info.i.instblock;
    EXPECT_EQ(std::string((const char *)ib, 4), "INST");
    uint32_t size;
    int16_t gain;
    uint16_t loops[6];
    // The block holds numbers in the machine's order, not the file's. The offsets are those of the
    // chunk plus 8: gain at 8 + 6, loops at 8 + 8. Copying with memcpy avoids reading through
    // misaligned pointers.
    std::memcpy(&size, ib + 4, 4);
    std::memcpy(&gain, ib + 14, 2);
    std::memcpy(loops, ib + 16, 12);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(ib[8], 0x3C);
    EXPECT_EQ((signed char)ib[9], -2);
    EXPECT_EQ(gain, -6);
    EXPECT_EQ(loops[0], 1);
    EXPECT_EQ(loops[2], 2);
    EXPECT_EQ(loops[5], 4);

    const auto *mb = (const unsigned char *)info.i.markblock;
    uint16_t count, id2;
    uint32_t pos2;
    std::memcpy(&count, mb + 8, 2);
    EXPECT_EQ(count, 2); // only the markers inside the chunk
    // The count is at 8 and the first marker at 10, so the second starts at 20: id at 20, position
    // at 22, the name's length byte at 26 and its text at 27.
    std::memcpy(&id2, mb + 20, 2);
    std::memcpy(&pos2, mb + 22, 4);
    EXPECT_EQ(id2, 2);
    EXPECT_EQ(pos2, 123456u);
    EXPECT_EQ(std::string((const char *)mb + 27, 3), "end");

    // WAVE and AU files carry no blocks.
    Info wave;
    read(wave, "b.wav", riff(fmt(1, 1, 8000, 16) + datachunk("ab")));
    EXPECT_EQ(wave.i.instblock, nullptr);
    EXPECT_EQ(wave.i.markblock, nullptr);
}

TEST_F(SoundfileHeader, ExtendedNumbersAndNames)
{
    struct Case {
        const char *bytes;
        double value;
    };
    // The value is the 64-bit mantissa over 2^63, times 2 to the exponent less 0x3FFF. For 44100
    // the exponent is 0x400E - 0x3FFF = 15 and the mantissa's top 16 bits are 0xAC44, which is
    // 44100. The exponent 0x7FFF, for infinities and NaNs, gives 1 with the sign kept.
    const Case cases[] = {
        {"400EAC44000000000000", 44100.0}, {"C00EAC44000000000000", -44100.0},
        {"00000000000000000000", 0.0},     {"7FFF0000000000000000", 1.0},
        {"FFFF8000000000000000", -1.0},    {"3FFF8000000000000000", 1.0},
        {"3FFE8000000000000000", 0.5},     {"401EFFFFFFFF00000000", 4294967295.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(aiff_extended80ToDouble((const unsigned char *)hex(c.bytes).data()), c.value) << c.bytes;
    // Negative zero equals 0.0 in a comparison, so the sign bit has to be tested by itself.
    EXPECT_TRUE(std::signbit(aiff_extended80ToDouble((const unsigned char *)hex("80000000000000000000").data())));

    Info inf; // a rate of exponent 0x7FFF reads as 1
    // The first 16 bytes are the chunk's header, channels, frame count and bits; the ten bytes of
    // the rate are replaced, so the stated size of 18 stays right.
    read(inf, "inf.aif", form("AIFF", comm(1, 16, 1).substr(0, 16) + hex("7FFF0000000000000000") +
                                           ssnd(std::string(2, '\0'))));
    ASSERT_EQ(inf.err, 0);
    EXPECT_EQ(inf.i.sr, 1);
    Info huge; // a rate beyond 32 bits saturates instead of wrapping
    read(huge, "huge.aif", form("AIFF", comm(1, 16, 1).substr(0, 16) + hex("403EFFFFFFFFFFFFFFFF") +
                                            ssnd(std::string(2, '\0'))));
    ASSERT_EQ(huge.err, 0);
    EXPECT_EQ(huge.i.sr, INT32_MAX);

    // 200 characters, of which the record keeps 127. The suffix is lost in the kept name, so the
    // read succeeds only if the type is taken from the full one.
    const std::string longname = std::string(196, 'n') + ".wav";
    Info named;
    read(named, longname, riff(fmt(1, 1, 8000, 16) + datachunk("ab")));
    ASSERT_EQ(named.err, 0);
    EXPECT_EQ(std::string(named.i.name), longname.substr(0, 127));
}

TEST_F(SoundfileHeader, BrowserLengthFromTheHeader)
{
    // 16000 bytes at four a frame are 4000 frames: 500 ms at the file's own 8000 Hz, but about
    // 90.7 ms at 44100.
    folder_.write("len.wav", riff(fmt(1, 2, 8000, 16) + datachunk(std::string(8000 * 4 / 2, '\0'))));
    double rate = 0, ms = 0;
    long channels = 0;
    ASSERT_EQ(soundfile_info_forbrowser("len.wav", folder_.path(), &rate, &channels, &ms), 0);
    EXPECT_EQ(rate, 8000.0);
    EXPECT_EQ(channels, 2);
    EXPECT_DOUBLE_EQ(ms, 4000 * 1000.0 / 44100); // the frames at the engine's rate, as a preview plays them
    // A value no reader would give, so that a write to the rate on the failing path would show.
    rate = -5;
    EXPECT_NE(soundfile_info_forbrowser("absent.wav", folder_.path(), &rate, &channels, &ms), 0);
    EXPECT_EQ(rate, -5.0); // untouched
}

} // namespace
