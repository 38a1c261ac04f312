/*
** Sound-file headers (sfheader.h). The walks keep the chunk position themselves and read each chunk through
** an absolute seek, so no size from the file moves the handle past its end; every copy of a chunk is made
** into a buffer of its own size or into a block no larger than what the file still holds.
** Invariants: a reader never reads or writes outside the copy of the chunk it converts; the file is closed
** on every path once soundfile_info opened it; the two blocks are the only allocations that outlive a call.
*/
#include "devices/audio/soundfile/sfheader.h"

#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/services/post.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Reads the headers of AIFF, AIFC, Sun/NeXT and WAVE files into one common record, and writes such
// headers for new files. soundfile_info picks a reader by file type; the reader fills a
// t_sf_header, finish_record copies it to the caller's record, and soundfile_info then derives the
// frame size and count. AIFF and WAVE are walked chunk by chunk with a position that each chunk
// call moves on, while the Sun/NeXT header is read in one piece. Instrument and marker blocks pass
// to the caller, who frees them. Writing goes through sndfile_writeheader to one function per
// format.
constexpr t_fourcc fcc(const char (&s)[5])
{
    return PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}

// The casts come before the shifts: an unsigned char would otherwise be promoted to int, and a top
// byte of 0x80 or more would be shifted into its sign bit.
uint32_t get_be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
uint16_t get_be16(const unsigned char *p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}
uint32_t get_le32(const unsigned char *p)
{
    return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | (uint32_t)p[0];
}
uint16_t get_le16(const unsigned char *p)
{
    return (uint16_t)(p[1] << 8 | p[0]);
}
void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}
void put_be16(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 8);
    p[1] = (unsigned char)v;
}
void put_le32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
void put_le16(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
void put_fcc(unsigned char *p, t_fourcc c)
{
    put_be32(p, c);
}

/* Host-order stores into a block handed to the caller. */
void host16(unsigned char *p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
void host32(unsigned char *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

/* Reads up to n bytes at the absolute position; the rest of the buffer stays as it was (short reads at the
   end of the file are not errors). */
void read_at(t_filehandle fh, uint64_t pos, void *dst, t_ptr_size n)
{
    // Callers pass zeroed buffers, so after a failed seek or a short read the missing fields read
    // as 0.
    if (sysfile_setpos(fh, SYSFILE_FROMSTART, (int64_t)pos) != 0)
        return;
    t_ptr_size count = n;
    sysfile_read(fh, &count, dst);
}

/* A double truncated toward zero into a signed 32-bit rate: out-of-range values saturate, NaN is 0. */
int32_t rate_from_double(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return INT32_MAX;
    if (d <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)d;
}

// Clamps what does not fit a signed rate: 3000000000 becomes 2147483647.
int32_t rate_from_u32(uint32_t v)
{
    return v > (uint32_t)INT32_MAX ? INT32_MAX : (int32_t)v;
}

// Width and channels start at 0, so a file whose walk meets no format chunk ends with values that
// soundfile_info refuses.
void header_start(t_sf_header *h)
{
    std::memset(h, 0, sizeof(*h));
    h->comptype = fcc("NONE");
}

/* The AIFC compression types: stored code and width (width 0: the sample size's when 1 to 4 bytes, else 2).
   Letter case matters: 'none' and 'SOWT' are refused. */
struct AifcCode {
    t_fourcc file, stored;
    int width;
    bool littleendian;
};
const AifcCode kAifcCodes[] = {
    {fcc("NONE"), fcc("NONE"), 0, false}, {fcc("sowt"), fcc("NONE"), 2, true},
    {fcc("in24"), fcc("NONE"), 3, false}, {fcc("IN24"), fcc("NONE"), 3, false},
    {fcc("in32"), fcc("NONE"), 4, false}, {fcc("IN32"), fcc("NONE"), 4, false},
    {fcc("fl32"), fcc("FL32"), 4, false}, {fcc("FL32"), fcc("FL32"), 4, false},
    {fcc("fl64"), fcc("FL64"), 8, false}, {fcc("FL64"), fcc("FL64"), 8, false},
    {fcc("ulaw"), fcc("ULAW"), 1, false}, {fcc("ULAW"), fcc("ULAW"), 1, false},
    {fcc("alaw"), fcc("ALAW"), 1, false}, {fcc("ALAW"), fcc("ALAW"), 1, false},
};

// buf holds the chunk with its 8-byte header, zeroed past the bytes read. The frame count at d + 2
// is passed over, because soundfile_info works the count out from the data size.
short aiff_comm(const unsigned char *buf, uint32_t size, t_sf_header *h)
{
    const unsigned char *d = buf + 8;
    h->channels = (int16_t)get_be16(d);
    const int16_t bits = (int16_t)get_be16(d + 6);
    // The field counts bits, so 24 gives a width of 3 bytes.
    h->samplewidth = bits >> 3;
    h->sr = rate_from_double(aiff_extended80ToDouble(d + 8));
    h->comptype = fcc("NONE");
    // The plain AIFF form of this chunk is 18 bytes long and ends before any compression code;
    // only the AIFC form goes on.
    if (size <= 18)
        return 0;
    const t_fourcc code = get_be32(d + 18);
    for (const AifcCode &c : kAifcCodes) {
        if (code != c.file)
            continue;
        h->comptype = c.stored;
        // A width in the table beats the chunk's own sample size. For 'NONE' the table has 0: a
        // sample size of 24 bits keeps its 3 bytes, while one of 64 bits gives 8 and falls back to
        // 2.
        if (c.width > 0)
            h->samplewidth = c.width;
        else if (h->samplewidth < 1 || h->samplewidth > 4)
            h->samplewidth = 2;
        if (c.littleendian)
            h->littleendian = 1;
        return 0;
    }
    // A code outside the table fails the whole parse, since its samples could not be described.
    return -1;
}

/* A block copy of the chunk at pos (header included) of at least least bytes; null when the chunk claims
   more than the file holds from pos. The copy's length is *copied. */
unsigned char *chunk_copy(t_filehandle fh, uint64_t eof, uint64_t pos, uint32_t size, uint64_t least,
                          uint64_t *copied)
{
    // Widened before the addition, so a size near 0xFFFFFFFF does not wrap to a small number.
    const uint64_t whole = (uint64_t)size + 8;
    // pos is compared first so that eof - pos cannot wrap. With pos 100 and eof 150, a size of 42
    // makes 50 bytes and just fits; 43 is refused.
    if (pos > eof || whole > eof - pos)
        return nullptr;
    // The minimum lets the converters touch their fixed fields even when the chunk is shorter;
    // bytes beyond the chunk stay zero.
    const uint64_t n = whole > least ? whole : least;
    auto *block = (unsigned char *)sysmem_newptrclear((t_ptr_size)n);
    if (!block)
        return nullptr;
    read_at(fh, pos, block, (t_ptr_size)whole);
    *copied = whole;
    return block;
}

// Swaps in place up to byte 28, the minimum aiff_readchunk asks chunk_copy for. The six single
// bytes at 8 to 13 have no byte order, and the id at 0 stays as the file has it.
void inst_tohost(unsigned char *b)
{
    host32(b + 4, get_be32(b + 4));
    host16(b + 14, get_be16(b + 14));
    for (int i = 0; i < 6; i++)
        host16(b + 16 + 2 * i, get_be16(b + 16 + 2 * i));
}

/* Converts the markers that lie whole inside the copy; the count then says how many those are. */
void mark_tohost(unsigned char *b, uint64_t copied)
{
    host32(b + 4, get_be32(b + 4));
    // The count field ends at byte 10; a shorter chunk has no count and is treated as holding no
    // markers.
    const uint16_t count = copied >= 10 ? get_be16(b + 8) : 0;
    uint64_t p = 10;
    uint16_t done = 0;
    for (; done < count; done++) {
        // A marker starts with a 2-byte id, a 4-byte position and a name length byte. All seven
        // must be inside the copy before the length is read.
        if (p + 7 > copied)
            break;
        const uint64_t len = b[p + 6];
        // The length byte and the name together are padded to an even size: a name of 4 gives 7 +
        // 4 + 1 = 12, a name of 3 gives 7 + 3 = 10.
        const uint64_t step = 7 + len + (len % 2 == 0 ? 1 : 0);
        if (p + step > copied)
            break;
        host16(b + p, get_be16(b + p));
        host32(b + p + 2, get_be32(b + p + 2));
        p += step;
    }
    // Storing done instead of the file's count keeps anyone walking the block from running into
    // markers that were not converted or are cut off.
    host16(b + 8, done);
}

void take_block(void **slot, unsigned char *block)
{
    if (*slot)
        sysmem_freeptr(*slot); // a later chunk of the same kind overrides the earlier one
    *slot = block;
}

// Runs even after a failed parse. A negative width, which AIFF's signed sample size can give,
// becomes 0 instead of a huge unsigned number, and soundfile_info then refuses the file.
short finish_record(t_soundfile_info *info, const t_sf_header &h, long bigendian)
{
    info->sr = h.sr;
    info->channels = h.channels;
    info->samplewidth = h.samplewidth > 0 ? (uint64_t)h.samplewidth : 0;
    info->datasize = h.datasize;
    info->dataoffset = h.dataoffset;
    info->comptype = h.comptype;
    info->bigendian = (int32_t)bigendian;
    return 0;
}

bool guid_matches(const unsigned char *g, t_fourcc *comp, int64_t width)
{
    if (sf_guid_equal(g, s_subtype_pcm)) {
        *comp = width == 1 ? fcc("UNSN") : fcc("NONE");
        return true;
    }
    if (sf_guid_equal(g, s_subtype_float)) {
        *comp = width == 8 ? fcc("FL64") : fcc("FL32");
        return true;
    }
    if (sf_guid_equal(g, s_subtype_alaw)) {
        *comp = fcc("ALAW");
        return true;
    }
    if (sf_guid_equal(g, s_subtype_mulaw)) {
        *comp = fcc("ULAW");
        return true;
    }
    return false;
}

// Needs the width before the switch, because tags 1 and 3 each stand for two stored types that
// only the width separates. The byte rate and block size between the rate and the sample size are
// passed over.
void wave_fmt(const unsigned char *buf, uint32_t size, t_sf_header *h)
{
    const unsigned char *d = buf + 8;
    const uint16_t tag = get_le16(d);
    h->channels = get_le16(d + 2);
    h->sr = rate_from_u32(get_le32(d + 4));
    h->samplewidth = get_le16(d + 14) / 8;
    switch (tag) {
    case 1:
        h->comptype = h->samplewidth == 1 ? fcc("UNSN") : fcc("NONE");
        break;
    case 3:
        h->comptype = h->samplewidth == 8 ? fcc("FL64") : fcc("FL32");
        break;
    case 6:
        h->comptype = fcc("ALAW");
        break;
    case 7:
        h->comptype = fcc("ULAW");
        break;
    case 0xFFFE: {
        h->comptype = fcc("????");
        if (size < 40)
            break; // too short to hold a SubFormat
        // The GUID fills bytes 24 to 39 of the chunk's data, which is why a size below 40 was
        // turned away.
        const unsigned char *g = d + 24;
        if (guid_matches(g, &h->comptype, h->samplewidth))
            break;
        // Some writers store the GUID's first three fields most significant byte first.
        unsigned char swapped[16];
        // The last eight bytes are a plain byte string and read the same in both orders; only the
        // 4-byte field and the two 2-byte fields are turned round before the second comparison.
        std::memcpy(swapped, g, 16);
        for (int i = 0; i < 4; i++)
            swapped[i] = g[3 - i];
        swapped[4] = g[5];
        swapped[5] = g[4];
        swapped[6] = g[7];
        swapped[7] = g[6];
        if (!guid_matches(swapped, &h->comptype, h->samplewidth))
            h->comptype = fcc("????");
        break;
    }
    default:
        error("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat");
        h->comptype = fcc("????");
        break;
    }
}

short write_all(t_filehandle fh, const unsigned char *bytes, t_ptr_size n)
{
    t_ptr_size count = n;
    const t_plixerr err = sysfile_write(fh, &count, bytes);
    // The error is returned as a short; a value below -32768 would not survive the narrowing and
    // might even turn into 0, so -1 stands in for it.
    if (err)
        return (short)(err < -32768 ? -1 : err);
    // A write that stores fewer bytes without reporting an error is still a failure.
    return count == n ? 0 : -1;
}

void put_extended(unsigned char *p, long samplerate)
{
    char ext[10];
    double_to_ieee_80(ext, (double)samplerate);
    std::memcpy(p, ext, 10);
}

// Divides by the frame size, so channels and width must be at least 1; sndfile_writeheader checks
// this first. 176400 bytes in 2 channels of 2 bytes make 44100 frames.
uint32_t frames_of(long datasize, long channels, long width)
{
    const int64_t frame = (int64_t)channels * width;
    return (uint32_t)(int32_t)((int64_t)(int32_t)datasize / frame);
}

/* The audio engine's sample rate when none answers. */
constexpr double kEngineRate = 44100.0;

} // namespace

PLIX_EXTERN_C_BEGIN

const unsigned char s_subtype_pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const unsigned char s_subtype_float[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const unsigned char s_subtype_alaw[16] = {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const unsigned char s_subtype_mulaw[16] = {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

short sf_guid_equal(const unsigned char *a, const unsigned char *b)
{
    return std::memcmp(a, b, 16) == 0 ? 1 : 0;
}

double aiff_extended80ToDouble(const unsigned char *b)
{
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    const uint32_t high = get_be32(b + 2), low = get_be32(b + 6);
    double r;
    // An all-zero number is plain zero. Exponent 0x7FFF marks infinity or NaN and gives 1, so the
    // result stays finite.
    if (exponent == 0 && high == 0 && low == 0)
        r = 0.0;
    else if (exponent == 0x7FFF)
        r = 1.0;
    else
        r = std::ldexp((double)high, exponent - 16414) + std::ldexp((double)low, exponent - 16446);
    return negative ? -r : r;
}

// Handles the one chunk at *pos. Each successful return moves *pos on by at least 8 bytes, even
// for a size of 0, and that is what ends the loop in aiff_parse. A failure leaves *pos where it
// was.
short aiff_readchunk(t_filehandle fh, uint64_t eof, uint64_t *pos, t_sf_header *h, void **inst, void **mark)
{
    unsigned char head[12] = {0};
    read_at(fh, *pos, head, 8);
    const t_fourcc id = get_be32(head);
    const uint32_t size = get_be32(head + 4);
    const uint64_t at = *pos, data = at + 8;
    if (id == fcc("FORM")) {
        // Only the form type is checked. The position then moves just past it, so the chunks held
        // inside FORM are walked like any others and FORM's own size is not used.
        read_at(fh, data, head + 8, 4);
        const t_fourcc form = get_be32(head + 8);
        if (form != fcc("AIFF") && form != fcc("AIFC"))
            return -1;
        *pos = data + 4;
        return 0;
    }
    if (id == fcc("COMM")) {
        unsigned char buf[32] = {0};
        const uint64_t whole = (uint64_t)size + 8;
        // The read is capped at the buffer's 32 bytes, which cover every field aiff_comm uses; the
        // position still moves by the chunk's full size.
        read_at(fh, at, buf, whole <= 32 ? (t_ptr_size)whole : 32);
        *pos = at + whole; // no pad byte after the common chunk
        return aiff_comm(buf, size, h);
    }
    if (id == fcc("SSND")) {
        // The chunk's data opens with two 4-byte fields before the samples. A size of 1008
        // therefore means 1000 sample bytes, starting 16 bytes after the chunk's own start.
        h->datasize = size >= 8 ? size - 8 : 0;
        h->dataoffset = (int64_t)(data + 8);
        *pos = data + size + (size & 1);
        return 0;
    }
    if ((id == fcc("INST") && inst) || (id == fcc("MARK") && mark)) {
        const bool isinst = id == fcc("INST");
        uint64_t copied = 0;
        unsigned char *block = chunk_copy(fh, eof, at, size, isinst ? 28 : 272, &copied);
        if (!block)
            return -1; // the chunk claims more than the file holds
        if (isinst)
            inst_tohost(block);
        else
            mark_tohost(block, copied);
        take_block(isinst ? inst : mark, block);
        *pos = data + size;
        return 0;
    }
    // A caller that passes no slot skips these chunks. The step equals the one taken after
    // copying, so the walk is the same either way.
    if (id == fcc("INST") || id == fcc("MARK")) {
        *pos = data + size;
        return 0;
    }
    *pos = data + size + (size & 1);
    return 0;
}

short aiff_parse(t_filehandle fh, t_sf_header *h, void **inst, void **mark)
{
    header_start(h);
    // The slots must be null before the walk, because take_block frees any pointer it finds in
    // them.
    if (inst)
        *inst = nullptr;
    if (mark)
        *mark = nullptr;
    uint64_t eof = 0, pos = 0;
    if (sysfile_geteof(fh, &eof) != 0)
        return -1;
    // A position that lands past the end simply ends the loop, so a final chunk that is stepped
    // over may claim more than the file holds.
    while (pos < eof)
        if (aiff_readchunk(fh, eof, &pos, h, inst, mark) != 0)
            return -1;
    return 0;
}

short aiff_getinfo(t_filehandle fh, t_soundfile_info *info)
{
    t_sf_header h;
    void *inst = nullptr, *mark = nullptr;
    const short err = aiff_parse(fh, &h, &inst, &mark);
    finish_record(info, h, h.littleendian ? 0 : 1);
    // Blocks found before an error are handed over too, so the caller has to free them whatever
    // the result.
    info->instblock = inst;
    info->markblock = mark;
    return err;
}

// The header is six big-endian words at fixed places: magic, data offset, data size, encoding,
// rate and channels.
short au_parse(t_filehandle fh, t_sf_header *h)
{
    header_start(h);
    unsigned char w[24] = {0};
    read_at(fh, 0, w, 24);
    uint64_t eof = 0;
    sysfile_geteof(fh, &eof);
    if (get_be32(w) != fcc(".snd"))
        return -1;
    const uint32_t offset = get_be32(w + 4), size = get_be32(w + 8), encoding = get_be32(w + 12);
    h->dataoffset = offset;
    // A size of 0xFFFFFFFF means the writer did not know it, so the data runs to the end of the
    // file: 10024 bytes with an offset of 24 give 10000. An offset beyond the end gives 0.
    h->datasize = size != 0xFFFFFFFFu ? size : (eof > offset ? eof - offset : 0);
    h->sr = rate_from_u32(get_be32(w + 16));
    h->channels = (int32_t)get_be32(w + 20);
    h->comptype = fcc("NONE");
    switch (encoding) {
    case 1:
        h->comptype = fcc("ULAW");
        h->samplewidth = 1;
        break;
    // These are the linear integer encodings, numbered one above their width: 3 is 2 bytes, 5 is 4
    // bytes.
    case 2: case 3: case 4: case 5:
        h->samplewidth = (int64_t)encoding - 1;
        break;
    case 6:
        h->comptype = fcc("FL32");
        h->samplewidth = 4;
        break;
    case 7:
        h->comptype = fcc("FL64");
        h->samplewidth = 8;
        break;
    case 27:
        h->comptype = fcc("ALAW");
        h->samplewidth = 1;
        break;
    default:
        h->samplewidth = 0; // soundfile_info then refuses the file
        break;
    }
    return 0;
}

short au_getinfo(t_filehandle fh, t_soundfile_info *info)
{
    t_sf_header h;
    const short err = au_parse(fh, &h);
    finish_record(info, h, 1);
    // No such blocks exist in this format; the nulls let callers treat every file type alike.
    info->instblock = info->markblock = nullptr;
    return err;
}

// Works like aiff_readchunk, with the same promise to move *pos on success. Ids are still read
// first letter highest, to match fcc; only the numbers are little-endian.
short wave_readchunk(t_filehandle fh, uint64_t eof, uint64_t *pos, t_sf_header *h)
{
    (void)eof;
    unsigned char head[12] = {0};
    read_at(fh, *pos, head, 8);
    const t_fourcc id = get_be32(head);
    const uint32_t size = get_le32(head + 4);
    const uint64_t at = *pos, data = at + 8;
    if (id == fcc("RIFF")) {
        read_at(fh, data, head + 8, 4);
        if (get_be32(head + 8) != fcc("WAVE"))
            return -1;
        *pos = data + 4;
        return 0;
    }
    if (id == fcc("fmt ")) {
        // With its 8-byte header, a chunk of 40 exactly fills the 48-byte buffer, so anything
        // larger must be refused before the read.
        if (size > 40)
            return -1;
        unsigned char buf[48] = {0};
        read_at(fh, at, buf, (t_ptr_size)size + 8);
        wave_fmt(buf, size, h);
        *pos = data + size; // no pad byte after the format chunk
        return 0;
    }
    if (id == fcc("data")) {
        h->datasize = size;
        h->dataoffset = (int64_t)data;
    }
    *pos = data + size + (size & 1);
    return 0;
}

short wave_parse(t_filehandle fh, t_sf_header *h)
{
    header_start(h);
    uint64_t eof = 0, pos = 0;
    if (sysfile_geteof(fh, &eof) != 0)
        return -1;
    while (pos < eof)
        if (wave_readchunk(fh, eof, &pos, h) != 0)
            return -1;
    return 0;
}

short wave_getinfo(t_filehandle fh, t_soundfile_info *info)
{
    t_sf_header h;
    const short err = wave_parse(fh, &h);
    finish_record(info, h, 0);
    info->instblock = info->markblock = nullptr;
    return err;
}

long soundfile_info(const char *name, short path, t_fourcc type, t_soundfile_info *info)
{
    if (!name || !info)
        return -1;
    // A type of 0 asks for the type to be looked up from the file. A failure here or in the open
    // returns before info is written to.
    if (type == 0) {
        const short err = getfiletype(name, path, &type);
        if (err)
            return err;
    }
    t_filehandle fh = nullptr;
    const short err = path_opensysfile(name, path, &fh, PATH_READ_PERM);
    if (err)
        return err;
    info->filetype = type;
    // Stays null for a type no reader handles; the result is then -1, but control still reaches
    // the close below.
    short (*reader)(t_filehandle, t_soundfile_info *) = nullptr;
    if (type == fcc("WAVE") || type == fcc(".WAV"))
        reader = wave_getinfo;
    else if (type == fcc("AIFF") || type == fcc("AIFC"))
        reader = aiff_getinfo;
    else if (type == fcc("NxTS") || type == fcc("ULAW"))
        reader = au_getinfo;
    long result = -1;
    if (reader) {
        result = reader(fh, info);
        // This test must precede the division below: no channels or no width would make the frame
        // size 0.
        if (result == 0 && (info->samplewidth == 0 || info->channels <= 0)) {
            result = -1;
        } else if (result == 0) {
            info->framesize = (uint64_t)info->channels * info->samplewidth;
            // Whole division drops an incomplete last frame: 10 bytes in frames of 4 count as 2.
            info->framecount = info->datasize / info->framesize;
            std::strncpy(info->name, name, sizeof(info->name) - 1);
            // strncpy writes no terminator when the name fills the field, so the last byte is set
            // by hand.
            info->name[sizeof(info->name) - 1] = 0;
        }
    }
    sysfile_close(fh);
    return result;
}

long sndfile_info(const char *name, short path, t_fourcc type, t_soundfile_info *info)
{
    return soundfile_info(name, path, type, info);
}

// b needs room for 72 bytes even when the result is 54, because all 72 are cleared first.
// Uncompressed integers get a plain AIFF header and everything else an AIFC one; the return value
// is the length to write.
long sf_aiff_headerbytes(unsigned char *b, long datasize, long channels, long width, long samplerate,
                         t_fourcc comptype)
{
    const uint32_t data = (uint32_t)datasize, frames = frames_of(datasize, channels, width);
    std::memset(b, 0, 72);
    if (comptype == fcc("NONE")) {
        put_fcc(b, fcc("FORM"));
        // FORM's size leaves out its own 8 bytes: 54 - 8 = 46 plus the data.
        put_be32(b + 4, data + 46);
        put_fcc(b + 8, fcc("AIFF"));
        put_fcc(b + 12, fcc("COMM"));
        put_be32(b + 16, 18);
        put_be16(b + 20, (uint32_t)channels);
        put_be32(b + 22, frames);
        put_be16(b + 26, (uint32_t)(width * 8));
        put_extended(b + 28, samplerate);
        put_fcc(b + 38, fcc("SSND"));
        // The extra 8 are the offset and block size fields, left at zero, that stand before the
        // samples.
        put_be32(b + 42, data + 8);
        return 54;
    }
    put_fcc(b, fcc("FORM"));
    // The same sum for the longer header: 72 - 8 = 64.
    put_be32(b + 4, data + 64);
    put_fcc(b + 8, fcc("AIFC"));
    put_fcc(b + 12, fcc("FVER"));
    put_be32(b + 16, 4);
    put_be32(b + 20, 0xA2805140u);
    put_fcc(b + 24, fcc("COMM"));
    // 18 common bytes, 4 of compression code and 2 zero bytes for an empty, padded compression
    // name.
    put_be32(b + 28, 24);
    put_be16(b + 32, (uint32_t)channels);
    put_be32(b + 34, frames);
    // Floating-point data says its true size; the other codes keep the customary 16.
    const uint32_t bits = comptype == fcc("FL32") ? 32 : comptype == fcc("FL64") ? 64 : 16;
    // The 16 does no harm on the way back in, since aiff_comm takes the width of 'ulaw' and 'alaw'
    // from its table.
    put_be16(b + 38, bits);
    put_extended(b + 40, samplerate);
    // The file gets the lower-case spelling; aiff_comm's table maps it back to the upper-case code
    // used in memory.
    t_fourcc code = comptype;
    if (comptype == fcc("FL32"))
        code = fcc("fl32");
    else if (comptype == fcc("FL64"))
        code = fcc("fl64");
    else if (comptype == fcc("ULAW"))
        code = fcc("ulaw");
    else if (comptype == fcc("ALAW"))
        code = fcc("alaw");
    put_fcc(b + 50, code);
    put_fcc(b + 56, fcc("SSND"));
    put_be32(b + 60, data + 8);
    return 72;
}

short sf_aiff_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                          t_fourcc comptype)
{
    unsigned char b[72];
    const long n = sf_aiff_headerbytes(b, datasize, channels, width, samplerate, comptype);
    return write_all(fh, b, (t_ptr_size)n);
}

short sf_au_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                        t_fourcc comptype)
{
    uint32_t encoding;
    // Mirrors the switch in au_parse: integer widths 1 to 4 become encodings 2 to 5, and any other
    // width is labelled 16-bit.
    if (comptype == fcc("FL32"))
        encoding = 6;
    else if (comptype == fcc("FL64"))
        encoding = 7;
    else if (comptype == fcc("ULAW"))
        encoding = 1;
    else if (comptype == fcc("ALAW"))
        encoding = 27;
    else
        encoding = width >= 1 && width <= 4 ? (uint32_t)width + 1 : 3;
    unsigned char b[24];
    put_fcc(b, fcc(".snd"));
    put_be32(b + 4, 24);
    put_be32(b + 8, (uint32_t)datasize);
    put_be32(b + 12, encoding);
    put_be32(b + 16, (uint32_t)samplerate);
    put_be32(b + 20, (uint32_t)channels);
    return write_all(fh, b, 24);
}

// One or two channels get a 46-byte header; three or more get the 68-byte extensible form with a
// channel mask and a SubFormat GUID. Bytes 8 to 35 are laid out alike in both, apart from the
// format size and tag.
short sf_wave_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                          t_fourcc comptype)
{
    uint32_t tag = 1;
    if (comptype == fcc("ALAW"))
        tag = 6;
    else if (comptype == fcc("FL32") || comptype == fcc("FL64"))
        tag = 3;
    else if (comptype == fcc("ULAW"))
        tag = 7;
    const uint32_t data = (uint32_t)datasize;
    const uint32_t align = (uint32_t)(channels * width);
    const uint32_t persecond = (uint32_t)((int64_t)samplerate * channels * width);
    unsigned char b[68] = {0};
    put_fcc(b, fcc("RIFF"));
    put_fcc(b + 8, fcc("WAVE"));
    put_fcc(b + 12, fcc("fmt "));
    put_le16(b + 22, (uint32_t)channels);
    put_le32(b + 24, (uint32_t)samplerate);
    put_le32(b + 28, persecond);
    put_le16(b + 32, align);
    put_le16(b + 34, (uint32_t)(width * 8));
    if (channels < 3) {
        // 46 - 8 = 38 bytes of header follow the RIFF size. The format chunk's 18 bytes end in an
        // extension size, left at 0.
        put_le32(b + 4, data + 38);
        put_le32(b + 16, 18);
        put_le16(b + 20, tag);
        put_fcc(b + 38, fcc("data"));
        put_le32(b + 42, data);
        return write_all(fh, b, 46);
    }
    // Here 68 - 8 = 60 bytes follow, and the format chunk is 40 long: the 18 above plus the 22
    // extension bytes announced at offset 36.
    put_le32(b + 4, data + 60);
    put_le32(b + 16, 40);
    put_le16(b + 20, 0xFFFE);
    put_le16(b + 36, 22);
    put_le16(b + 38, (uint32_t)(width * 8));
    // Sets one low bit per channel: 6 channels give (1 << 6) - 1 = 63. A count of 32 gives a mask
    // of 0, meaning no speaker positions are assigned.
    const uint32_t bits = (uint32_t)(channels % 32);
    put_le32(b + 40, bits ? (uint32_t)((1ull << bits) - 1) : 0);
    const unsigned char *guid = tag == 3 ? s_subtype_float : tag == 6 ? s_subtype_alaw
                              : tag == 7 ? s_subtype_mulaw : s_subtype_pcm;
    std::memcpy(b + 44, guid, 16);
    put_fcc(b + 60, fcc("data"));
    put_le32(b + 64, data);
    return write_all(fh, b, 68);
}

long sndfile_writeheader(t_filehandle fh, t_fourcc type, long datasize, long channels, long width,
                         long samplerate, t_fourcc comptype)
{
    // Rejected here because the AIFF writer divides by channels times width.
    if (!fh || channels < 1 || width < 1)
        return -1;
    if (type == fcc("AIFF"))
        return sf_aiff_writeheader(fh, datasize, channels, width, samplerate, comptype);
    // 'ULAW' as a file type selects the Sun/NeXT header whatever the samples are; comptype alone
    // chooses the encoding. The other spellings that soundfile_info accepts, such as 'AIFC' and
    // 'NxTS', are refused here.
    if (type == fcc("ULAW"))
        return sf_au_writeheader(fh, datasize, channels, width, samplerate, comptype);
    if (type == fcc("WAVE"))
        return sf_wave_writeheader(fh, datasize, channels, width, samplerate, comptype);
    return -1;
}

long soundfile_info_forbrowser(const char *filename, short path, double *samplerate, long *channels,
                               double *lengthms)
{
    t_soundfile_info info;
    // soundfile_info may return before it sets the block pointers, and both are freed on every
    // path, so they must not start out indeterminate.
    std::memset(&info, 0, sizeof(info));
    const long err = soundfile_info(filename, path, 0, &info);
    sysmem_freeptr(info.instblock);
    sysmem_freeptr(info.markblock);
    if (err)
        return err;
    // Each output is optional, and none is written on failure. For the length, 88200 frames give
    // 2000 ms even when the file's own rate is 88200.
    if (samplerate)
        *samplerate = info.sr;
    if (channels)
        *channels = info.channels;
    // A preview plays at the audio engine's rate, not the file's: its length is the frames at that rate. No
    // audio engine answers inside this system, so the rate is the engine's default.
    if (lengthms)
        *lengthms = (double)info.framecount * 1000.0 / kEngineRate;
    return 0;
}

PLIX_EXTERN_C_END
