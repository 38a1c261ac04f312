/*
** The sound-file object (jsoundfile.h). Its state lives in one C++ record the object owns, freed by "close"
** (and remade empty) so that every path of open, close and free releases the reader, the stream it owns, the
** file data and the playback chain in one place. Writes go through the file layer's temporary file, renamed
** over the old file only when the whole write succeeded.
** Invariants: a reader exists only while a file is open; the playback chain exists only with a reader; the
** render buffer holds the channel info's whole block; the end callback fires at most once per "start".
*/
#include "devices/audio/soundfile/jsoundfile.h"

#include "devices/audio/soundfile/rawaudioformat.h"
#include "devices/audio/soundfile/sfheader.h"

#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads, writes and plays sound files through JUCE behind a C interface of object methods. Opening
// picks a reader by format and, when a block size is asked for, puts a chain on it: reader, reader
// source, transport, resampler, render buffer. jsoundfile_playsamples pulls blocks through that
// chain, while jsoundfile_readfloats goes to the reader directly. Writing does not use the reader,
// only the name, format and rate left in the state by earlier calls. The block size, rate and end
// callback outlast a close, so they may be set before or after opening.
plixclass *s_jsoundfile_class = nullptr;

/* Frames "readfloats" reads at a time. */
constexpr size_t kReadStretch = 16384;
/* The most channels a read or a write asks for: more is no sound file, and only an unbounded allocation. */
constexpr long kMaxChannels = 1024;

// The array reference admits only literals of exactly four characters, whose terminator is the
// fifth element; another length does not compile.
constexpr t_fourcc fcc(const char (&s)[5])
{
    return PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}

/* The instrument values' slots. */
enum {
    // jsoundfile_instrumentvalue takes these as plain numbers, so their order is visible to
    // callers: base pitch is 6 and gain 12.
    INST_SUSTAINMODE, INST_SUSTAINSTART, INST_SUSTAINEND, INST_RELEASEMODE, INST_RELEASESTART, INST_RELEASEEND,
    INST_BASEPITCH, INST_DETUNE, INST_LOWPITCH, INST_HIGHPITCH, INST_LOWVELOCITY, INST_HIGHVELOCITY, INST_GAIN
};

/* An output stream over a file handle of the file layer; any failed call marks the write failed, so that
   closing the handle keeps the old file. */
class SysfileOutputStream : public juce::OutputStream {
public:
    // The handle is only borrowed: deleting the stream does not close it, which lets
    // jsoundfile_writefloats mark the handle failed before closing.
    SysfileOutputStream(t_filehandle fh, bool *failed) : fh_(fh), failed_(failed) {}
    void flush() override {}
    bool setPosition(juce::int64 pos) override
    {
        if (sysfile_setpos(fh_, SYSFILE_FROMSTART, pos) == 0)
            return true;
        *failed_ = true;
        return false;
    }
    juce::int64 getPosition() override
    {
        uint64_t pos = 0;
        sysfile_getpos(fh_, &pos);
        return (juce::int64)pos;
    }
    bool write(const void *data, size_t n) override
    {
        // The count goes in as the bytes wanted and comes back as the bytes written, so a short
        // write counts as a failure too.
        t_ptr_size count = n;
        if (sysfile_write(fh_, &count, data) == 0 && count == n)
            return true;
        *failed_ = true;
        return false;
    }

private:
    t_filehandle fh_;
    // Points to the caller's flag, because the writer deletes this stream before the outcome is
    // looked at.
    bool *failed_;
};

/* AIFF files of 32-bit floats: the library's AIFF writer writes integers only. An AIFC header with the
   'fl32' coding (the header writer's own), rewritten with the true size when the writer finishes, then the
   interleaved samples most significant byte first. */
class AifcFloatWriter : public juce::AudioFormatWriter {
public:
    AifcFloatWriter(juce::OutputStream *out, double rate, unsigned int channels)
        : juce::AudioFormatWriter(out, "AIFF file", rate, channels, 32)
    {
        // The caller asks the writer for this through isFloatingPoint and then passes float bits
        // in the integer arrays instead of scaled integers.
        usesFloatingPointData = true;
        // This first header counts zero frames; it reserves the room so that the samples land
        // right behind it.
        header();
    }
    ~AifcFloatWriter() override
    {
        // The base class owns the stream and deletes it after this body, so it can still be
        // written here.
        if (!output)
            return;
        const juce::int64 end = output->getPosition();
        if (output->setPosition(0)) {
            // frames_ is final now. The header must come out as long as the first one, or it would
            // run into the samples or leave a gap.
            header();
            output->setPosition(end);
        }
    }
    bool write(const int **channels, int n) override
    {
        if (n < 1)
            return true;
        const size_t total = (size_t)n * numChannels * 4;
        // The scratch block only grows, so repeated writes of the same size allocate once.
        if (scratch_.getSize() < total)
            scratch_.setSize(total);
        auto *p = static_cast<unsigned char *>(scratch_.getData());
        for (int i = 0; i < n; i++) {
            for (unsigned int c = 0; c < numChannels; c++, p += 4) {
                // A null channel is written as silence. The value is a float's bit pattern, moved
                // but never converted: 1.0 is 0x3F800000 and goes out as the bytes 3F 80 00 00.
                const auto v = (uint32_t)(channels[c] ? channels[c][i] : 0);
                p[0] = (unsigned char)(v >> 24);
                p[1] = (unsigned char)(v >> 16);
                p[2] = (unsigned char)(v >> 8);
                p[3] = (unsigned char)v;
            }
        }
        frames_ += n;
        return output->write(scratch_.getData(), total);
    }

private:
    bool header()
    {
        unsigned char b[72];
        // The data size is in bytes: 100 stereo frames give 100 * 2 * 4 = 800.
        const long n = sf_aiff_headerbytes(b, (long)(frames_ * numChannels * 4), (long)numChannels, 4,
                                           (long)sampleRate, fcc("FL32"));
        return output->write(b, (size_t)n);
    }
    juce::int64 frames_ = 0;
    juce::MemoryBlock scratch_;
};

} // namespace

/* What the object holds for its file, in the order it is made. */
struct JsoundfileState {
    object *cbowner = nullptr;
    void (*endcb)(object *) = nullptr;
    std::unique_ptr<juce::File> file;         // the absolute name, when opened by a folder's path id
    short writepath = 0;                      // with writename: where "writefloats" writes
    std::string writename;
    char *filedata = nullptr;                 // the whole file, when read into memory (sysmem block)
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readersource;
    std::unique_ptr<juce::AudioTransportSource> transport;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    std::unique_ptr<juce::AudioBuffer<float>> renderbuffer;
    std::unique_ptr<juce::AudioSourceChannelInfo> channelinfo;
    bool prepared = false;                    // the resampler was prepared for a block size
    // The rate for playing and writing, set by jsoundfile_sr or jsoundfile_preparetoplay; opening
    // a file does not change it. jsoundfile_getsr reports the file's own rate instead.
    int32_t sr = 0;
    int32_t blocksize = 0;
    // A successful open replaces this with the file's format, and jsoundfile_format may then
    // change it; jsoundfile_writefloats picks its writer by it.
    t_fourcc format = fcc("FLAC");
    int32_t instrument[JSOUNDFILE_INSTRUMENT_VALUES] = {};
    std::atomic<bool> armed{false};          // set by "start" on the main thread, taken by "playsamples"
    std::vector<std::pair<uint32_t, uint32_t>> markers; // id, position
    bool open = false;

    ~JsoundfileState() { release(); }

    /* Everything for the file, the playback chain first (it reads from the reader). */
    void release()
    {
        // The transport holds a bare pointer to the reader source, so it lets go of it before
        // either is destroyed.
        if (transport)
            transport->setSource(nullptr);
        // From here each object goes before the one it points to: resampler, transport, reader
        // source, reader. None of them deletes its source, as the state owns them all.
        resampler.reset();
        transport.reset();
        readersource.reset();
        reader.reset();
        file.reset();
        writename.clear();
        writepath = 0;
        renderbuffer.reset();
        channelinfo.reset();
        prepared = false;
        markers.clear();
        std::memset(instrument, 0, sizeof(instrument));
        // Freed after the reader, whose memory stream reads straight from this block without a
        // copy of its own.
        sysmem_freeptr(filedata);
        filedata = nullptr;
    }
};

namespace {

t_fourcc format_of(const juce::String &name)
{
    if (name == "FLAC file")
        return fcc("FLAC");
    if (name == "WAV file")
        return fcc("WAVE");
    if (name == "AIFF file")
        return fcc("AIFF");
    if (name == nrvRawFormatName)
        return fcc("DATA");
    return fcc("????");
}

void take_instrument(JsoundfileState &s)
{
    const juce::StringPairArray &m = s.reader->metadataValues;
    // Without this key the values stay at the zeros release() left. With it, a single missing key
    // reads as 0.
    if (m.containsKey("MidiUnityNote")) {
        // The metadata is text, so the casts bring back the width and sign of each field: "65535"
        // becomes -1 here, and a "Detune" of "206" becomes 206 - 256 = -50 below.
        auto i16 = [&](const char *key) { return (int32_t)(int16_t)m.getValue(key, "0").getIntValue(); };
        auto u8 = [&](const char *key) { return (int32_t)(uint8_t)m.getValue(key, "0").getIntValue(); };
        s.instrument[INST_SUSTAINMODE] = i16("Loop0Type");
        s.instrument[INST_SUSTAINSTART] = i16("Loop0StartIdentifier");
        s.instrument[INST_SUSTAINEND] = i16("Loop0EndIdentifier");
        s.instrument[INST_RELEASEMODE] = i16("Loop1Type");
        s.instrument[INST_RELEASESTART] = i16("Loop1StartIdentifier");
        s.instrument[INST_RELEASEEND] = i16("Loop1EndIdentifier");
        s.instrument[INST_BASEPITCH] = u8("MidiUnityNote");
        s.instrument[INST_DETUNE] = (int32_t)(int8_t)m.getValue("Detune", "0").getIntValue();
        s.instrument[INST_LOWPITCH] = u8("LowNote");
        s.instrument[INST_HIGHPITCH] = u8("HighNote");
        s.instrument[INST_LOWVELOCITY] = u8("LowVelocity");
        s.instrument[INST_HIGHVELOCITY] = u8("HighVelocity");
        s.instrument[INST_GAIN] = i16("Gain");
    }
    const int cues = m.getValue("NumCuePoints", "0").getIntValue();
    for (int i = 0; i < cues; i++) {
        const juce::String prefix = "Cue" + juce::String(i);
        // Identifiers and positions are unsigned 32-bit numbers; parsing them as large integers
        // keeps values such as 3000000000, which an int cannot hold.
        s.markers.emplace_back((uint32_t)m.getValue(prefix + "Identifier", "0").getLargeIntValue(),
                               (uint32_t)m.getValue(prefix + "Offset", "0").getLargeIntValue());
    }
}

// Needs s.reader to be set. Negative channels stand for the file's own count; zero blockframes
// gives a chain with an empty render buffer, which jsoundfile_playsamples answers with silence.
void build_playback(JsoundfileState &s, long channels, long blockframes)
{
    s.readersource = std::make_unique<juce::AudioFormatReaderSource>(s.reader.get(), false);
    s.transport = std::make_unique<juce::AudioTransportSource>();
    // No read-ahead: buffering needs a thread of its own, and the engine's thread pulls the blocks itself.
    s.transport->setSource(s.readersource.get(), 0, nullptr, 0.0, 2);
    // The transport was given a source rate of 0.0, which asks for no rate correction, so the
    // ratio set by jsoundfile_speed is what changes the pace of reading.
    s.resampler = std::make_unique<juce::ResamplingAudioSource>(s.transport.get(), false, 2);
    if (channels < 0)
        channels = (long)s.reader->numChannels;
    s.renderbuffer = std::make_unique<juce::AudioBuffer<float>>((int)channels, (int)blockframes);
    s.renderbuffer->clear();
    s.channelinfo = std::make_unique<juce::AudioSourceChannelInfo>(s.renderbuffer.get(), 0, 0);
    s.transport->setPosition(0.0);
    // When jsoundfile_preparetoplay came before the open, its block size is still here and
    // playback is ready at once. Otherwise the chain stays unprepared, and silent, until that
    // call.
    if (s.blocksize > 0) {
        s.resampler->prepareToPlay(s.blocksize, s.sr);
        s.prepared = true;
    }
}

// Precondition of the methods that use it: jsoundfile_new has made the state and jsoundfile_free
// has not run. The assertion checks this in debug builds only.
JsoundfileState &state(t_jsoundfile *x)
{
    assert(x && x->s_state);
    return *x->s_state;
}

int to_sample(float v)
{
    if (!(v > -1.0f))
        return -2147483647; // -1 and below, and not a number
    // Worked in double because a float cannot hold 2147483647: it would round up to 2147483648 and
    // overflow the int. So 0.5 gives 1073741823 after truncation, and 1.0 or more gives
    // 2147483647.
    return (int)(std::fmin((double)v, 1.0) * 2147483647.0);
}

void *jsoundfile_new(void)
{
    auto *x = (t_jsoundfile *)object_alloc(s_jsoundfile_class);
    if (!x)
        return nullptr;
    x->s_state = new JsoundfileState;
    x->s_forcefloat = 0;
    return x;
}

void jsoundfile_free(t_jsoundfile *x)
{
    // The destructor calls release(), so an object freed with a file still open needs no close
    // first.
    delete x->s_state;
    x->s_state = nullptr;
}

long inst_getter(t_jsoundfile *x, int index)
{
    return jsoundfile_instrumentvalue(x, index);
}

// Makes one function per instrument value, each with a fixed slot, since the class table needs a
// separate method for every name.
#define JSOUNDFILE_GETTER(name, index) \
    long jsoundfile_##name(t_jsoundfile *x) { return inst_getter(x, index); }
JSOUNDFILE_GETTER(getsustainloopmode, INST_SUSTAINMODE)
JSOUNDFILE_GETTER(getsustainloopstart, INST_SUSTAINSTART)
JSOUNDFILE_GETTER(getsustainloopend, INST_SUSTAINEND)
JSOUNDFILE_GETTER(getreleaseloopmode, INST_RELEASEMODE)
JSOUNDFILE_GETTER(getreleaseloopstart, INST_RELEASESTART)
JSOUNDFILE_GETTER(getreleaseloopend, INST_RELEASEEND)
JSOUNDFILE_GETTER(getbasepitch, INST_BASEPITCH)
JSOUNDFILE_GETTER(getdetune, INST_DETUNE)
JSOUNDFILE_GETTER(getlowpitch, INST_LOWPITCH)
JSOUNDFILE_GETTER(gethighpitch, INST_HIGHPITCH)
JSOUNDFILE_GETTER(getlowvelocity, INST_LOWVELOCITY)
JSOUNDFILE_GETTER(gethighvelocity, INST_HIGHVELOCITY)
JSOUNDFILE_GETTER(getgain, INST_GAIN)
#undef JSOUNDFILE_GETTER

} // namespace

PLIX_EXTERN_C_BEGIN

void jsoundfile_initclass(void)
{
    if (s_jsoundfile_class)
        return;
    plixclass *c = class_new("jsoundfile", PLIX_METHOD(jsoundfile_new), PLIX_METHOD(jsoundfile_free),
                             (long)sizeof(t_jsoundfile), nullptr, 0);
    struct Row {
        const char *name;
        method fn;
    };
    const Row rows[] = {
        {"open", PLIX_METHOD(jsoundfile_open)},
        {"close", PLIX_METHOD(jsoundfile_close)},
        {"readfloats", PLIX_METHOD(jsoundfile_readfloats)},
        {"writefloats", PLIX_METHOD(jsoundfile_writefloats)},
        {"sr", PLIX_METHOD(jsoundfile_sr)},
        {"getsr", PLIX_METHOD(jsoundfile_getsr)},
        {"format", PLIX_METHOD(jsoundfile_format)},
        {"getformat", PLIX_METHOD(jsoundfile_getformat)},
        {"getchannelcount", PLIX_METHOD(jsoundfile_getchannelcount)},
        {"getlength", PLIX_METHOD(jsoundfile_getlength)},
        {"getbitspersample", PLIX_METHOD(jsoundfile_getbitspersample)},
        {"getisfloatdata", PLIX_METHOD(jsoundfile_getisfloatdata)},
        {"getsustainloopmode", PLIX_METHOD(jsoundfile_getsustainloopmode)},
        {"getsustainloopstart", PLIX_METHOD(jsoundfile_getsustainloopstart)},
        {"getsustainloopend", PLIX_METHOD(jsoundfile_getsustainloopend)},
        {"getreleaseloopmode", PLIX_METHOD(jsoundfile_getreleaseloopmode)},
        {"getreleaseloopstart", PLIX_METHOD(jsoundfile_getreleaseloopstart)},
        {"getreleaseloopend", PLIX_METHOD(jsoundfile_getreleaseloopend)},
        {"getbasepitch", PLIX_METHOD(jsoundfile_getbasepitch)},
        {"getdetune", PLIX_METHOD(jsoundfile_getdetune)},
        {"getlowpitch", PLIX_METHOD(jsoundfile_getlowpitch)},
        {"gethighpitch", PLIX_METHOD(jsoundfile_gethighpitch)},
        {"getlowvelocity", PLIX_METHOD(jsoundfile_getlowvelocity)},
        {"gethighvelocity", PLIX_METHOD(jsoundfile_gethighvelocity)},
        {"getgain", PLIX_METHOD(jsoundfile_getgain)},
        {"searchmarkers", PLIX_METHOD(jsoundfile_searchmarkers)},
        {"start", PLIX_METHOD(jsoundfile_start)},
        {"stop", PLIX_METHOD(jsoundfile_stop)},
        {"pause", PLIX_METHOD(jsoundfile_pause)},
        {"resume", PLIX_METHOD(jsoundfile_resume)},
        {"loop", PLIX_METHOD(jsoundfile_loop)},
        {"speed", PLIX_METHOD(jsoundfile_speed)},
        {"getposition", PLIX_METHOD(jsoundfile_getposition)},
        {"preparetoplay", PLIX_METHOD(jsoundfile_preparetoplay)},
        {"playsamples", PLIX_METHOD(jsoundfile_playsamples)},
        {"setcallback", PLIX_METHOD(jsoundfile_setcallback)},
    };
    for (const Row &r : rows)
        class_addmethod(c, r.fn, r.name, A_CANT, 0);
    // The attribute maps directly onto the one-byte field s_forcefloat, with no getter or setter
    // of its own; jsoundfile_readfloats looks at the field on each call.
    object *attr = attr_offset_new("forcefloat", gensym("char"), 0, nullptr, nullptr,
                                   (long)offsetof(t_jsoundfile, s_forcefloat));
    // A nonzero result means the class did not take the attribute, so it is freed here.
    if (attr && class_addattr(c, attr))
        object_free(attr);
    class_register(csym_nobox, c);
    // Set last: it is both the class jsoundfile_new allocates from and the mark that registration
    // is done.
    s_jsoundfile_class = c;
}

long jsoundfile_open(t_jsoundfile *x, long path, const char *name, long channels, long blockframes)
{
    JsoundfileState &s = state(x);
    juce::AudioFormatManager manager;
    s.open = false;
    if (s.transport)
        s.transport->stop();
    manager.registerBasicFormats();
    // The manager takes ownership of the format and tries formats in the order they were
    // registered, so raw data is considered only after the basic formats.
    manager.registerFormat(new NrvRawAudioFormat, false);
    jsoundfile_close(x);
    if (!name)
        return -1;
    // A negative id leads to a file on disk that can also be written later. Any other id has the
    // whole file read into memory, and jsoundfile_writefloats then refuses for want of a name.
    const short pathid = (short)path;
    if (pathid < 0) {
        char native[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(pathid, name, native) != 0)
            return -1; // no file name is made from a path that cannot be formed
        s.file = std::make_unique<juce::File>(juce::String::fromUTF8(native));
        // Stored before a reader is looked for, so they remain even when the open returns -1 for
        // want of one. A name with no readable file behind it can thus still be written.
        s.writepath = pathid;
        s.writename = name;
        s.reader.reset(manager.createReaderFor(*s.file));
    } else {
        t_filehandle fh = nullptr;
        const short err = path_opensysfile(name, pathid, &fh, PATH_READ_PERM);
        if (err)
            return err;
        char *data = nullptr;
        sysfile_readtoptr(fh, &data);
        sysfile_close(fh);
        s.filedata = data;
        const size_t size = data ? (size_t)sysmem_ptrsize(data) : 0;
        // The last argument, false, makes the stream use the block in place; the state's filedata
        // must therefore outlive the reader. A file that gave no data becomes an empty stream.
        auto stream = std::make_unique<juce::MemoryInputStream>(data ? data : "", size, false);
        s.reader.reset(manager.createReaderFor(std::move(stream)));
    }
    if (!s.reader)
        return -1;
    // Zero asks for no playback chain at all. A negative size builds the chain but with an empty
    // render buffer.
    if (blockframes != 0)
        build_playback(s, channels, blockframes < 0 ? 0 : blockframes);
    s.format = format_of(s.reader->getFormatName());
    if (s.format == fcc("DATA")) {
        const juce::int64 bytes = s.file ? s.file->getSize() : (juce::int64)sysmem_ptrsize(s.filedata);
        // Raw data is counted as four bytes to a sample, so 4000 bytes make 1000.
        s.reader->lengthInSamples = bytes / 4;
    }
    if (s.format == fcc("AIFF"))
        take_instrument(s);
    s.open = true;
    return 0;
}

void jsoundfile_close(t_jsoundfile *x)
{
    state(x).release();
}

// dst receives interleaved floats and must have room for frames * channels of them. One channel
// asked of a file with several gives their average; arguments out of range leave dst untouched.
void jsoundfile_readfloats(t_jsoundfile *x, float *dst, int64_t start, long frames, long channels)
{
    JsoundfileState &s = state(x);
    if (!s.reader || !dst || frames <= 0 || channels <= 0 || channels > kMaxChannels || frames > INT32_MAX)
        return;
    juce::AudioFormatReader &r = *s.reader;
    const bool isfloat = r.usesFloatingPointData || x->s_forcefloat;
    const int filechannels = (int)r.numChannels;
    const bool mixdown = channels == 1 && filechannels >= 2;
    // A mixdown has to read all the file's channels, not just the one asked for.
    const int nread = mixdown ? filechannels : (int)channels;
    // The frames are read a stretch at a time, so that the scratch stays small beside the file itself.
    const size_t total = (size_t)frames, stretch = std::min(total, (size_t)kReadStretch);
    std::vector<std::vector<int>> scratch((size_t)nread, std::vector<int>(stretch));
    std::vector<int *> ptrs((size_t)nread + 1, nullptr);
    for (int c = 0; c < nread; c++)
        ptrs[(size_t)c] = scratch[(size_t)c].data();
    std::vector<std::vector<float>> values((size_t)nread, std::vector<float>(stretch));
    for (size_t done = 0; done < total; done += stretch) {
        const size_t n = std::min(stretch, total - done);
        // The final true fills channels the file does not have with copies, so a mono file read as
        // two channels gives the same signal in both.
        if (!r.read(ptrs.data(), nread, start + (int64_t)done, (int)n, true)) {
            cpost("jsoundfile fail\n");
            return; // the frames from the failed stretch on are left as they were
        }
        // The reader delivers integer samples aligned to the top of 32 bits, whatever their depth:
        // a 16-bit 16384 arrives as 1073741824 and scales to 0.5.
        for (int c = 0; c < nread; c++) {
            const int *in = scratch[(size_t)c].data();
            float *v = values[(size_t)c].data();
            if (isfloat)
                std::memcpy(v, in, n * sizeof(float)); // the samples' bits are floats already
            else
                juce::FloatVectorOperations::convertFixedToFloat(v, in, 4.656613e-10f, (int)n); // times 2^-31
        }
        if (mixdown && nread == 2 && !isfloat) {
            // Integer samples make no subnormal floats, so halving the float sum rounds as the double sum does.
            juce::FloatVectorOperations::add(dst + done, values[0].data(), values[1].data(), (int)n);
            juce::FloatVectorOperations::multiply(dst + done, 0.5f, (int)n);
        } else if (mixdown && nread == 2) {
            // Adding in double keeps the sum of two large floats finite: 3e38 and 3e38 exceed the
            // float range together, though their mean does not.
            const float *a = values[0].data(), *b = values[1].data();
            for (size_t i = 0; i < n; i++)
                dst[done + i] = (float)(((double)a[i] + (double)b[i]) / 2);
        } else if (mixdown) {
            for (size_t i = 0; i < n; i++) {
                double sum = 0;
                for (int c = 0; c < nread; c++)
                    sum += values[(size_t)c][i];
                dst[done + i] = (float)(sum / nread);
            }
        } else {
            // Frame i of channel c lies at i * nread + c within the stretch, so with two channels
            // frame 5 of the second is at 11.
            float *d = dst + done * (size_t)nread;
            for (int c = 0; c < nread; c++) {
                const float *v = values[(size_t)c].data();
                for (size_t i = 0; i < n; i++)
                    d[i * (size_t)nread + (size_t)c] = v[i];
            }
        }
    }
}

// Replaces the whole file with the interleaved samples; nothing is appended. Returns 0, or -1 with
// the reason posted, except for bad arguments, which fail silently.
long jsoundfile_writefloats(t_jsoundfile *x, const float *src, long frames, long channels, long bits,
                            long isfloat)
{
    JsoundfileState &s = state(x);
    if (frames <= 0 || channels <= 0 || !src || frames > INT32_MAX || channels > kMaxChannels)
        return -1;
    if (s.writename.empty()) {
        error("jsoundfile_writefloats: no file to write: open one by its folder first");
        return -1;
    }
    if (bits == 0)
        bits = 24;
    t_filehandle fh = nullptr;
    if (path_createsysfile(s.writename.c_str(), s.writepath, 0, &fh) != 0 || !fh) {
        error("jsoundfile_writefloats: could not create output stream. check permissions of output directory.");
        return -1;
    }
    // Shared with the stream, so it must outlive the writer that owns the stream.
    bool failed = false;
    auto *stream = new SysfileOutputStream(fh, &failed);
    const juce::StringPairArray nometadata;
    const double rate = s.sr;
    const auto nchannels = (unsigned int)channels;
    juce::AudioFormatWriter *writer = nullptr;
    if (s.format == fcc("AIFF")) {
        // Only the low byte of isfloat counts. A float AIFF exists only at 32 bits; another depth
        // leaves the writer null and ends in the error below.
        if (!(isfloat & 0xFF))
            writer = juce::AiffAudioFormat().createWriterFor(stream, rate, nchannels, (int)bits, nometadata, 0);
        else if (bits == 32)
            writer = new AifcFloatWriter(stream, rate, nchannels);
    } else if (s.format == fcc("FLAC")) {
        writer = juce::FlacAudioFormat().createWriterFor(stream, rate, nchannels, (int)bits, nometadata, 0);
    } else if (s.format == fcc("WAVE")) {
        // The wave writer is not told about isfloat: it chooses by bit depth, with 32 bits meaning
        // floats. That is why the sample form is asked of the writer further down.
        writer = juce::WavAudioFormat().createWriterFor(stream, rate, nchannels, (int)bits, nometadata, 0);
    } else {
        writer = NrvRawAudioFormat().createWriterForFloat(stream, rate, nchannels, (int)bits, nometadata, 0,
                                                          (isfloat & 0xFF) != 0);
    }
    if (!writer) {
        delete stream; // a writer that was not made leaves the stream to its caller
        fh->f_writeerror = -1; // the old file stays
        sysfile_close(fh);
        error("jsoundfile_writefloats: bogus format specified");
        return -1;
    }
    // The samples go as the writer takes them: float bits to a floating-point writer, integers otherwise.
    const bool writerfloat = writer->isFloatingPoint();
    const size_t n = (size_t)frames, c = (size_t)channels;
    // The whole signal is split into channels at once, in four bytes per sample: 10 million stereo
    // frames take 80 MB.
    std::vector<std::vector<int>> deint(c, std::vector<int>(n));
    // The extra null at the end terminates the channel list, as the library's writers expect.
    std::vector<const int *> ptrs(c + 1, nullptr);
    for (size_t k = 0; k < c; k++) {
        for (size_t i = 0; i < n; i++) {
            const float v = src[i * c + k];
            if (writerfloat)
                std::memcpy(&deint[k][i], &v, sizeof(v));
            else
                deint[k][i] = to_sample(v);
        }
        ptrs[k] = deint[k].data();
    }
    const bool wrote = writer->write(ptrs.data(), (int)frames);
    // Must come before the flag is tested and the handle closed: finishing may rewrite the header,
    // and a failure there also sets the flag.
    delete writer; // finishes the file through the stream, which it deletes
    // An error already recorded in the handle is kept; otherwise -1 marks it, so that the close
    // does not replace the old file.
    if (!wrote || failed)
        fh->f_writeerror = fh->f_writeerror ? fh->f_writeerror : -1;
    const t_plixerr closed = sysfile_close(fh);
    if (!wrote || failed || closed) {
        error("jsoundfile_writefloats: not enough memory for file, try running in 64-bits");
        return -1;
    }
    return 0;
}

long jsoundfile_sr(t_jsoundfile *x, double rate)
{
    JsoundfileState &s = state(x);
    // Values outside the int range are clamped before the cast, which would be undefined for them.
    // Fractions are cut, so 44100.7 is stored as 44100.
    if (std::isnan(rate))
        s.sr = 0;
    else
        s.sr = rate >= 2147483647.0 ? INT32_MAX : rate <= -2147483648.0 ? INT32_MIN : (int32_t)rate;
    return s.sr;
}

long jsoundfile_getsr(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    if (!s.reader)
        return 0;
    const double r = s.reader->sampleRate;
    // A rate that is zero, negative or not a number comes back as 0.
    return r >= 2147483647.0 ? INT32_MAX : r > 0 ? (long)r : 0;
}

long jsoundfile_format(t_jsoundfile *x, long code)
{
    // The code is not checked here; one with no writer of its own is written as raw data.
    state(x).format = (t_fourcc)code;
    return (long)(t_fourcc)code;
}

long jsoundfile_getformat(t_jsoundfile *x)
{
    return (long)state(x).format;
}

long jsoundfile_getchannelcount(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    return s.reader ? (long)s.reader->numChannels : 0;
}

int64_t jsoundfile_getlength(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    return s.reader ? (int64_t)s.reader->lengthInSamples : 0;
}

long jsoundfile_getbitspersample(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    return s.reader ? (long)s.reader->bitsPerSample : 0;
}

long jsoundfile_getisfloatdata(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    // Reports what the file holds; s_forcefloat has no influence on it.
    return s.reader && s.reader->usesFloatingPointData ? 1 : 0;
}

long jsoundfile_instrumentvalue(t_jsoundfile *x, long index)
{
    if (index < 0 || index >= JSOUNDFILE_INSTRUMENT_VALUES)
        return 0;
    return state(x).instrument[index];
}

// The first marker with the id wins when ids repeat. Zero is returned both for an unknown id and
// for a marker at position 0.
long jsoundfile_searchmarkers(t_jsoundfile *x, long id)
{
    for (const auto &m : state(x).markers)
        if ((long)m.first == id)
            return (long)m.second;
    return 0;
}

void jsoundfile_start(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    if (!s.transport)
        return;
    s.transport->setPosition(0.0);
    s.transport->start();
    // Armed only once the transport runs; were it set earlier, jsoundfile_playsamples could find a
    // stopped transport with the flag up and report the end at once.
    s.armed = true;
}

void jsoundfile_stop(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    // The armed flag is left as it is, so the next jsoundfile_playsamples reports the end after a
    // stop as well.
    if (s.transport)
        s.transport->stop();
}

void jsoundfile_pause(t_jsoundfile *x)
{
    jsoundfile_stop(x);
}

void jsoundfile_resume(t_jsoundfile *x)
{
    JsoundfileState &s = state(x);
    // Continues from the present position and does not arm again, which keeps the end callback to
    // one per start.
    if (s.transport)
        s.transport->start();
}

void jsoundfile_loop(t_jsoundfile *x, long on)
{
    JsoundfileState &s = state(x);
    // While looping is on the source does not run out, so the end callback waits for a stop.
    if (s.transport && s.readersource)
        s.readersource->setLooping(on != 0);
}

void jsoundfile_speed(t_jsoundfile *x, const double *ratio)
{
    JsoundfileState &s = state(x);
    if (!ratio || !(*ratio >= 0.0) || !std::isfinite(*ratio))
        return; // negative (and not a number) is ignored
    // A ratio of 2 reads two file frames for each one played. It is kept only in the resampler, so
    // it is lost without a chain and starts at 1 again after the next open.
    if (s.resampler)
        s.resampler->setResamplingRatio(*ratio);
}

void jsoundfile_getposition(t_jsoundfile *x, double *position)
{
    JsoundfileState &s = state(x);
    if (!position || !s.transport)
        return;
    // The position is a fraction of the length: 2.5 seconds into 10 gives 0.25. The length is 0
    // until the transport has been prepared, and the test avoids dividing by it.
    const double length = s.transport->getLengthInSeconds();
    *position = length > 0 ? s.transport->getCurrentPosition() / length : 0.0;
}

void jsoundfile_preparetoplay(t_jsoundfile *x, unsigned long blockframes, const double *rate)
{
    JsoundfileState &s = state(x);
    s.blocksize = blockframes > (unsigned long)INT32_MAX ? INT32_MAX : (int32_t)blockframes;
    // Done before the resampler is prepared, which takes its rate from the state. A null rate
    // keeps the former one.
    if (rate)
        jsoundfile_sr(x, *rate);
    if (s.resampler && s.blocksize > 0) {
        s.resampler->prepareToPlay(s.blocksize, s.sr);
        s.prepared = true;
    }
}

void jsoundfile_playsamples(t_jsoundfile *x, long channels, long frames, double **buffers)
{
    JsoundfileState &s = state(x);
    if (!buffers || channels <= 0 || frames <= 0)
        return;
    const size_t n = (size_t)frames;
    if (!s.resampler || !s.prepared) {
        // The buffers are still filled with silence, as the caller may play whatever they hold.
        for (long c = 0; c < channels; c++)
            if (buffers[c])
                std::fill(buffers[c], buffers[c] + n, 0.0);
        return;
    }
    juce::AudioBuffer<float> &rb = *s.renderbuffer;
    const long rbchannels = rb.getNumChannels();
    const size_t room = (size_t)rb.getNumSamples();
    // A block longer than the render buffer is rendered in stretches, never past the buffer's end.
    for (size_t done = 0; done < n;) {
        // With room for 64 frames, a block of 150 is rendered as 64, 64 and 22. With no room the
        // whole block is one silent stretch, which also keeps the loop from standing still.
        const size_t stretch = room ? std::min(room, n - done) : n - done;
        if (room) {
            s.channelinfo->startSample = 0;
            s.channelinfo->numSamples = (int)stretch;
            s.resampler->getNextAudioBlock(*s.channelinfo);
        }
        for (long c = 0; c < channels; c++) {
            // A null buffer is skipped, yet the chain has already moved on, so the other channels
            // stay in step.
            if (!buffers[c])
                continue;
            double *out = buffers[c] + done;
            if (!room || c >= rbchannels) {
                std::fill(out, out + stretch, 0.0);
                continue;
            }
            const float *in = rb.getReadPointer((int)c, s.channelinfo->startSample);
            for (size_t i = 0; i < stretch; i++)
                out[i] = in[i];
        }
        done += stretch;
    }
    // The exchange stands last so that the flag is taken only when playback has really ended, and
    // it tests and clears in one step. The callback runs on the calling thread, after the block
    // has been filled.
    if (!s.transport->isPlaying() && s.open && s.armed.exchange(false)) {
        if (s.endcb)
            s.endcb(s.cbowner);
    }
}

void jsoundfile_setcallback(t_jsoundfile *x, object *owner, void (*fn)(object *))
{
    JsoundfileState &s = state(x);
    // The owner is handed to the callback as it is and is not owned here, so it must stay valid
    // while the callback is set. A null fn turns the report off.
    s.cbowner = owner;
    s.endcb = fn;
}

PLIX_EXTERN_C_END
