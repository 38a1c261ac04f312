/*
** Compressed patcher text. Only the markers and the base-64 characters between them matter when expanding,
** so pasted text may have lost its line breaks or wrapping. Sizes are checked before anything is allocated:
** the declared byte count against its limit, the expanded text against its own as it grows.
*/
#include "data/compression.h"
#include "kernel/services/post.h"
#include "kernel/memory/sysmem.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace plix_compression {

namespace {

const char kBegin[] = COMPRESSION_BEGIN_MARKER;
const char kEnd[] = COMPRESSION_END_MARKER;
// marker_at compares COMPRESSION_MARKER_LEN bytes and expand skips as many, so a marker edited to
// another length has to stop the build here.
static_assert(sizeof kBegin - 1 == COMPRESSION_MARKER_LEN && sizeof kEnd - 1 == COMPRESSION_MARKER_LEN,
              "markers are 39 characters");

// The alphabet of JUCE's MemoryBlock text, which has '.' and '+' but no '/' or '=' padding. The
// dot is also the separator after the byte count: the first one ends the count, later ones are
// data.
bool is_base64_char(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '+';
}

bool marker_at(const char *text, long pos, long length, const char *marker)
{
    // The length test comes first, so the comparison cannot read past the end of the text.
    return pos + COMPRESSION_MARKER_LEN <= length && std::memcmp(text + pos, marker, COMPRESSION_MARKER_LEN) == 0;
}

/* Position of the begin marker before the first zero byte, or -1. */
long find_begin(const char *text, long length)
{
    // The bound is strict: a marker that ends exactly at length is not found, so a text of just
    // the 39 marker bytes gives -1. A negative length never enters the loop.
    for (long p = 0; p < length - COMPRESSION_MARKER_LEN && text[p]; p++)
        if (text[p] == '-' && marker_at(text, p, length, kBegin))
            return p;
    return -1;
}

std::string base64_of(const char *json, long length)
{
    juce::MemoryOutputStream mo;
    {
        // The inner block ends the compressor before mo is read, so the stream is complete when
        // its bytes are copied.
        juce::GZIPCompressorOutputStream gz(mo, 9);
        // Empty input writes nothing but still yields a complete zlib stream, which expands to an
        // empty text.
        if (length > 0)
            gz.write(json, (size_t)length);
        gz.flush();
    }
    juce::MemoryBlock block(mo.getData(), mo.getDataSize());
    return block.toBase64Encoding().toStdString();
}

/* Decodes "count.chars" after checking the count; answers false with a reason. */
bool decode_base64(const std::string &b64, juce::MemoryBlock &block, std::string *err)
{
    size_t dot = b64.find('.');
    // An empty block is a success here; inflate_into turns it into an empty text and answers 0.
    if (dot == std::string::npos || dot == 0) {
        block.reset();
        return true; /* damaged: no bytes, as a damaged stream would give */
    }
    unsigned long long declared = 0;
    for (size_t i = 0; i < dot; i++) {
        if (b64[i] < '0' || b64[i] > '9') {
            block.reset();
            return true;
        }
        declared = declared * 10 + (unsigned)(b64[i] - '0');
        // Stopping at the first excess keeps the sum from overflowing however many digits follow:
        // before each multiplication declared is at most 67108864.
        if (declared > (unsigned long long)COMPRESSION_MAX_COMPRESSED)
            break;
    }
    if (declared > (unsigned long long)COMPRESSION_MAX_COMPRESSED) {
        if (err)
            *err = "compressed text declares more than " + std::to_string(COMPRESSION_MAX_COMPRESSED) +
                   " bytes; refused";
        return false;
    }
    // The block is allocated at the declared size, which is why the count is checked first. A
    // count equal to the limit passes.
    return block.fromBase64Encoding(b64);
}

long inflate_into(const juce::MemoryBlock &block, std::string &out, std::string *err, long limit)
{
    out.clear();
    if (block.getSize() == 0)
        return 0;
    juce::MemoryInputStream in(block, false);
    // The decompressor does not own in, which lives on this stack, and must be told the zlib
    // format that base64_of writes.
    juce::GZIPDecompressorInputStream gz(&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    const size_t step = 32768;
    for (;;) {
        size_t have = out.size();
        out.resize(have + step);
        int got = gz.read(&out[have], (int)step);
        // The normal end and a damaged stream both stop here, so whatever was expanded before the
        // damage is kept and the answer is still 0.
        if (got <= 0) {
            out.resize(have);
            break;
        }
        out.resize(have + (size_t)got);
        // Tested after each step, so out never grows more than about one 32768-byte step past
        // limit before it is cleared.
        if (out.size() > (size_t)limit) {
            if (err)
                *err = "compressed text expands beyond " + std::to_string(limit) +
                       " bytes; refused";
            out.clear();
            return -1;
        }
    }
    return 0;
}

} // namespace

std::string compress(const char *json, long length, bool framed)
{
    std::string b64 = base64_of(json, length);
    if (!framed)
        return b64;
    std::string s;
    // The frame itself takes 106 bytes (12 + 40 + 40 + 14). For 130 characters the three line ends
    // make 239 bytes in all, and 247 are reserved.
    s.reserve(b64.size() + (b64.size() + 12) / 60 + 115);
    s += "<pre><code>\r";
    s += kBegin;
    s += '\r';
    for (size_t i = 0; i < b64.size(); i += COMPRESSION_LINE_LEN) {
        // append stops at the end of b64, so 130 characters give lines of 60, 60 and 10.
        s.append(b64, i, COMPRESSION_LINE_LEN);
        s += '\r';
    }
    s += kEnd;
    s += '\r';
    s += "</code></pre>\r";
    return s;
}

long expand(const char *text, long length, bool framed, std::string &out, std::string *err, long limit)
{
    if (!text || length < 0) {
        if (err)
            *err = "no text";
        return -1;
    }
    long p = 0;
    if (framed) {
        p = find_begin(text, length);
        if (p < 0) {
            if (err)
                *err = "no begin marker";
            return -1;
        }
        p += COMPRESSION_MARKER_LEN;
    }
    /* Up to the end marker, a zero byte or the end of the text: a missing end marker loses nothing. */
    std::string b64;
    b64.reserve((size_t)(length - p));
    for (; p < length && text[p]; p++) {
        unsigned char c = (unsigned char)text[p];
        // The end marker holds letters and a digit that would pass as base-64, so it must be
        // recognised before the character test. Headless text has no markers and its dashes are
        // simply skipped.
        if (framed && c == '-' && marker_at(text, p, length, kEnd))
            break;
        if (is_base64_char(c))
            b64 += (char)c;
    }
    juce::MemoryBlock block;
    if (!decode_base64(b64, block, err))
        return -1;
    return inflate_into(block, out, err, limit);
}

} // namespace plix_compression


namespace {

t_plixerr to_handle(const std::string &s, t_handle out)
{
    // The extra byte is the terminating zero that c_str supplies to the copy, so an empty result
    // still stores one byte.
    if (sysmem_resizehandle(out, (t_ptr_size)s.size() + 1) != 0)
        return PLIX_ERR_GENERIC;
    std::memcpy(*out, s.c_str(), s.size() + 1);
    return PLIX_ERR_NONE;
}

t_plixerr compress_to(const char *json, long length, t_handle out, bool framed)
{
    // A null json is accepted only with length 0, and is compressed as an empty text.
    if (!out || length < 0 || (length > 0 && !json))
        return PLIX_ERR_GENERIC;
    return to_handle(plix_compression::compress(json, length, framed), out);
}

t_plixerr expand_to(const char *text, long length, t_handle out, bool framed)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    std::string json, err;
    if (plix_compression::expand(text, length, framed, json, &err) != 0) {
        // The word "refused" in the reason marks a size limit, the only failure posted to the
        // console. The messages in decode_base64 and inflate_into must keep that word, which
        // dictobj_dictionaryfromatoms_extended looks for too.
        if (err.find("refused") != std::string::npos)
            error("pasted text: %s", err.c_str());
        return PLIX_ERR_GENERIC;
    }
    return to_handle(json, out);
}

} // namespace

extern "C" {

t_plixerr compression_compressjson(const char *json, long length, t_handle out)
{
    return compress_to(json, length, out, true);
}

t_plixerr compression_compressjson_headless(const char *json, long length, t_handle out)
{
    return compress_to(json, length, out, false);
}

t_plixerr compression_decompressjson(const char *text, long length, t_handle out)
{
    return expand_to(text, length, out, true);
}

t_plixerr compression_decompressjson_headless(const char *text, long length, t_handle out)
{
    return expand_to(text, length, out, false);
}

} // extern "C"

extern "C" long compression_istextcompressedjson(const char *text, long length)
{
    if (!text)
        return 0;
    return plix_compression::find_begin(text, length) >= 0 ? 1 : 0;
}
