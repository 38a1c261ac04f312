/*
** File streams. A handle with memory is a memory stream, otherwise it is a file, a byte range when flag
** 0x1 is set. Memory streams keep 0 <= position <= length; a byte range never moves outside
** [range start, range start + length] through these calls and is never written or resized.
*/
#include "kernel/system/sysfile.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/text/charset.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_fileio.h"

#include <cstring>

namespace {

// A larger request is cut to this limit rather than refused, so for file-backed streams a caller
// has to look at the returned count and not assume the full amount moved.
constexpr uint64_t kMaxOneCall = 0xFFFFFFFFull; // what one system call is asked to move
constexpr size_t kChunk = 4096;

// A non-null f_memory alone decides the kind of stream. Every test for memory has to come before
// the test for a range, because a memory stream cut down by sysfile_subfile carries the range flag
// too.
bool is_memory(t_filehandle fh) { return fh->f_memory != nullptr; }
bool is_range(t_filehandle fh) { return (fh->f_flags & SYSFILE_SUBFILE) != 0; }
// The block is looked up again through the handle at each use, because a resize may move it; a
// pointer kept across sysmem_resizehandle could point to released memory.
char *block(t_filehandle fh) { return *fh->f_memory; }

// A 0x40 stream's "handle" is a one-pointer cell, which the handle layer cannot measure.
uint64_t block_size(t_filehandle fh)
{
    return (fh->f_flags & SYSFILE_EXTERNALPTR) ? fh->f_ptrsize : sysmem_handlesize(fh->f_memory);
}

// The record starts zero-filled, so the names, the attached object, the range start, the position
// and the remembered write error are all null or 0 until set. The opening calls fill in only what
// differs.
t_filehandle new_record()
{
    return reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_sysfile)));
}

// Only the record and its two name blocks go here. The stream's memory or file has to be dealt
// with first, since close_file still uses both names.
void free_record(t_filehandle fh)
{
    sysmem_freeptr(fh->f_tempname);
    sysmem_freeptr(fh->f_target);
    sysmem_freeptr(fh);
}

// Ownership is decided by the order of these tests. A handle opened through sysfile_openhandle
// stays with the caller unless the hand-over flag is set, and a leave-alone stream is not even
// trimmed.
void release_memory(t_filehandle fh)
{
    uint32_t f = fh->f_flags;
    if (f & SYSFILE_LEAVEALONE)
        return;
    // Growing writes reserve up to twice what they need, so the spare bytes are cut off here. With
    // range start 0, length 300 and a block of 600 bytes, the handle ends at 300. This comes
    // before the ownership tests so that a caller who keeps the handle also gets it at its true
    // size.
    if (f & SYSFILE_GROWABLE)
        sysmem_resizehandle(fh->f_memory, fh->f_rangestart + fh->f_length);
    if (f & SYSFILE_RESHANDLE)
        sysmem_freehandle(fh->f_memory); // there are no resource handles here: it is a plain handle
    else if ((f & SYSFILE_EXTERNALHANDLE) && !(f & SYSFILE_HANDOVER))
        return;
    else if (f & SYSFILE_EXTERNALPTR)
        sysmem_freeptr(fh->f_memory); // the cell, never the caller's block
    else
        sysmem_freehandle(fh->f_memory);
}

// Closes the file behind a stream. A stream with a temporary name is finished by either committing
// or abandoning the replacement, and the result of that is what sysfile_close reports.
t_plixerr close_file(t_filehandle fh)
{
    uint32_t f = fh->f_flags;
    if (f & SYSFILE_NOCLOSE)
        return PLIX_ERR_NONE;
    if (fh->f_tempname) {
        // One failed write or resize anywhere in the stream's life is enough to abandon the
        // replacement, even if later writes succeeded. The first error is returned, so a caller
        // that ignored it earlier still learns of it at close.
        if (fh->f_writeerror) {
            platform_fileio_abandon_replace(fh->f_refnum, fh->f_tempname);
            return fh->f_writeerror;
        }
        return platform_fileio_commit_replace(fh->f_refnum, fh->f_tempname, fh->f_target);
    }
    t_plixerr err = platform_fileio_close(fh->f_refnum);
    // For a stream with the resource flag an error from closing is dropped; for others it reaches
    // the caller.
    return (f & SYSFILE_RESFILE) ? (t_plixerr)PLIX_ERR_NONE : err;
}

// Shared body of the cached and uncached reads. The count is both input and output: it comes in as
// the bytes wanted and leaves as the bytes obtained. A null destination is accepted only for a
// count of 0.
t_plixerr read_imp(t_filehandle fh, t_ptr_size *count, void *dst, int nocache)
{
    if (!fh || !count || (!dst && *count))
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        // A position at or past the length leaves 0 bytes instead of wrapping round to a huge
        // unsigned number. A memory stream then reports success with a count of 0, not
        // SYSFILE_EOF, so loops over a stream must also stop on an empty read.
        uint64_t left = fh->f_position < fh->f_length ? fh->f_length - fh->f_position : 0;
        if (*count > left)
            *count = left;
        // An empty pointer stream may hold a null block, so nothing is copied for a count of 0.
        if (*count)
            std::memcpy(dst, block(fh) + fh->f_rangestart + fh->f_position, *count);
        fh->f_position += *count;
        return PLIX_ERR_NONE;
    }
    if (is_range(fh)) {
        uint64_t pos = 0;
        t_plixerr err = platform_fileio_getpos(fh->f_refnum, &pos);
        if (err) {
            *count = 0;
            return err;
        }
        // The range is checked against the file's own position. With start 100 and length 50 the
        // end is 150: a read of 20 at 140 gives 10 bytes without an error, and the next read gives
        // 0 bytes and SYSFILE_EOF.
        uint64_t end = fh->f_rangestart + fh->f_length;
        if (pos >= end) {
            *count = 0;
            return SYSFILE_EOF;
        }
        if (*count >= end - pos)
            *count = end - pos;
    }
    if (*count > kMaxOneCall)
        *count = kMaxOneCall;
    return platform_fileio_read(fh->f_refnum, dst, count, nocache);
}

// Shared body of the cached and uncached writes. Memory streams need the writeable flag; a fixed
// one takes what fits and reports success with a smaller count, while a growable one enlarges its
// handle. File ranges are refused.
t_plixerr write_imp(t_filehandle fh, t_ptr_size *count, const void *src, int nocache)
{
    if (!fh || !count || (!src && *count))
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        if (!(fh->f_flags & SYSFILE_WRITEABLE))
            return PLIX_ERR_GENERIC;
        uint64_t left = fh->f_position < fh->f_length ? fh->f_length - fh->f_position : 0;
        if (*count > left) {
            if (fh->f_flags & SYSFILE_GROWABLE) {
                uint64_t needed = fh->f_position + *count;
                // The first test catches a sum that wrapped round. The second keeps range start +
                // 2 * needed, computed below, within 64 bits.
                if (needed < fh->f_position || needed > UINT64_MAX / 2 - fh->f_rangestart)
                    return PLIX_ERR_GENERIC;
                // The length and the block size are separate: the block may already have room from
                // an earlier doubling. Writing 10 bytes at position 95 of a 100-byte stream gives
                // needed = 105, so the block grows to 210 while the length becomes 105.
                if (block_size(fh) < fh->f_rangestart + needed) {
                    // Doubling keeps many small writes from costing a resize each.
                    if (sysmem_resizehandle(fh->f_memory, fh->f_rangestart + 2 * needed) != 0)
                        return PLIX_ERR_GENERIC;
                }
                fh->f_length = needed;
            } else {
                *count = left;
            }
        }
        if (*count)
            std::memcpy(block(fh) + fh->f_rangestart + fh->f_position, src, *count);
        fh->f_position += *count;
        return PLIX_ERR_NONE;
    }
    if (is_range(fh))
        return PLIX_ERR_GENERIC;
    if (*count > kMaxOneCall)
        *count = kMaxOneCall;
    t_plixerr err = platform_fileio_write(fh->f_refnum, src, count, nocache);
    // Only the first error is kept; close_file uses it to choose between committing and abandoning
    // a replacement.
    if (err && !fh->f_writeerror)
        fh->f_writeerror = err;
    return err;
}

// The chosen line ending: the lowest set bit of the line-ending flags wins.
const char *line_ending(long flags, size_t *len)
{
    const char *e = (flags & TEXT_LB_NATIVE) ? "\n" : (flags & TEXT_LB_MAC) ? "\r" : (flags & TEXT_LB_PC) ? "\r\n" : "\n";
    *len = std::strlen(e);
    return e;
}

// Converts one chunk; a "\r\n" split between chunks is one ending because pending_cr carries over.
size_t convert_endings(const char *in, size_t n, char *out, const char *ending, size_t elen, bool *pending_cr)
{
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
        char c = in[i];
        if (c == '\r') {
            std::memcpy(out + o, ending, elen);
            o += elen;
            *pending_cr = true;
        } else if (c == '\n') {
            if (!*pending_cr) {
                std::memcpy(out + o, ending, elen);
                o += elen;
            }
            *pending_cr = false;
        } else {
            out[o++] = c;
            *pending_cr = false;
        }
    }
    return o;
}

// Restores a handle's lock state on every way out.
struct HandleLock {
    t_handle h;
    long was;
    // The state before locking is remembered, so a handle the caller had already locked is locked
    // again on the way out, even after unlock() was called in between.
    explicit HandleLock(t_handle handle) : h(handle), was(sysmem_lockhandle(handle, 1)) {}
    void unlock() { sysmem_lockhandle(h, 0); } // a locked handle may not be able to grow
    ~HandleLock() { sysmem_lockhandle(h, was); }
};

// Rewrites the handle's text as UTF-8 without a byte-order mark, keeping a terminator if the flags
// say there is one. Text classified as binary, or an encoding without a converter, is refused and
// the handle stays as it was.
t_plixerr to_utf8(t_handle h, long flags)
{
    const bool terminated = (flags & TEXT_NULL_TERMINATE) != 0;
    HandleLock lock(h);
    uint64_t size = sysmem_handlesize(h);
    // The terminator was added by the raw read: it is no part of the text to classify or convert.
    uint64_t len = terminated && size ? size - 1 : size;
    if (len == 0)
        return PLIX_ERR_NONE;
    symbol *enc = charset_whichencoding(*h, long(len), nullptr);
    if (enc == ksym_binary)
        return PLIX_ERR_GENERIC;
    if (enc == csym_utf_8) {
        if (len > 2 && std::memcmp(*h, "\xEF\xBB\xBF", 3) == 0) {
            // Moving size - 3 bytes, not len - 3, carries the terminator along when there is one.
            std::memmove(*h, *h + 3, size - 3);
            lock.unlock();
            sysmem_resizehandle(h, size - 3); // shrinking
        }
        return PLIX_ERR_NONE;
    }
    t_charset_converter *conv = charset_converter_new(enc, csym_utf_8);
    if (!conv)
        return PLIX_ERR_GENERIC;
    char *out = nullptr;
    long outlen = 0;
    t_plixerr err = charset_converter_convert(conv, *h, long(len), &out, &outlen);
    object_free(conv);
    if (err)
        return PLIX_ERR_GENERIC;
    const char *text = out;
    if (outlen >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        outlen -= 3;
    }
    lock.unlock();
    // The converted text lies in its own block, so resizing the handle cannot disturb it. The copy
    // below reads *h afresh because the resize may have moved the data. If the resize fails, the
    // converted block still has to be released.
    if (sysmem_resizehandle(h, uint64_t(outlen) + (terminated ? 1 : 0)) != 0) {
        sysmem_freeptr(out);
        return PLIX_ERR_GENERIC;
    }
    std::memcpy(*h, text, size_t(outlen));
    if (terminated)
        (*h)[outlen] = 0;
    sysmem_freeptr(out);
    return PLIX_ERR_NONE;
}

// Writes the handle's text (less one final zero), locked meanwhile; 0 or -1.
t_plixerr write_text(t_filehandle fh, t_handle h, long flags)
{
    HandleLock lock(h);
    uint64_t len = sysmem_handlesize(h);
    // One trailing zero byte is dropped whatever the flags say, so a handle read with a terminator
    // can be written back without adding a byte to the file.
    if (len && (*h)[len - 1] == 0)
        len--;
    const char *text = *h;
    // The file's own code when the system refused a write (a full disk is -34), so callers can say why.
    auto put = [fh](const char *bytes, t_ptr_size n) -> t_plixerr {
        t_ptr_size moved = n;
        t_plixerr err = sysfile_write(fh, &moved, bytes);
        // A write that reports success but moves fewer bytes, as a full fixed memory stream does,
        // is turned into an error here; otherwise the text would be cut short silently.
        return err ? err : moved < n ? (t_plixerr)PLATFORM_FILE_IOERR : (t_plixerr)PLIX_ERR_NONE;
    };
    if (!(flags & TEXT_LB_MASK))
        return len ? put(text, len) : (t_plixerr)PLIX_ERR_NONE;
    size_t elen = 0;
    const char *ending = line_ending(flags, &elen);
    // The stage is emptied as soon as it holds kChunk bytes, so at most kChunk - 1 are there when
    // a character arrives. A two-byte ending then brings it to kChunk + 1, within the two spare
    // bytes.
    char stage[kChunk + 2];
    size_t staged = 0;
    for (uint64_t i = 0; i < len; i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // The whole text is at hand, so looking one character ahead is enough to treat "\r\n"
            // as one ending; no flag has to be carried between chunks as in convert_endings.
            if (c == '\r' && i + 1 < len && text[i + 1] == '\n')
                i++;
            std::memcpy(stage + staged, ending, elen);
            staged += elen;
        } else {
            stage[staged++] = c;
        }
        if (staged >= kChunk) {
            if (t_plixerr err = put(stage, staged))
                return err;
            staged = 0;
        }
    }
    return staged ? put(stage, staged) : (t_plixerr)PLIX_ERR_NONE;
}

// Whether the bytes at the stream's position begin with a UTF-16 byte-order mark; the position is kept.
bool starts_as_utf16(t_filehandle fh)
{
    uint64_t pos = 0;
    if (sysfile_getrawpos(fh, &pos) != 0)
        return false;
    // The zeroed bytes match neither mark, so a read that delivers nothing cannot be taken for
    // UTF-16.
    unsigned char mark[2] = {0, 0};
    t_ptr_size n = 2;
    sysfile_read(fh, &n, mark);
    sysfile_setrawpos(fh, pos);
    return n == 2 && ((mark[0] == 0xFE && mark[1] == 0xFF) || (mark[0] == 0xFF && mark[1] == 0xFE));
}

// Line endings of text already in a handle (terminator kept); 0 or -1.
t_plixerr convert_handle_endings(t_handle h, long flags)
{
    const bool terminated = (flags & TEXT_NULL_TERMINATE) != 0;
    uint64_t size = sysmem_handlesize(h);
    uint64_t len = terminated && size ? size - 1 : size;
    size_t elen = 0;
    const char *ending = line_ending(flags, &elen);
    // The worst case is a text made only of line endings, each growing to elen bytes. The extra
    // byte keeps the request above 0, for which sysmem_newptr would return null and look like a
    // failure.
    char *out = sysmem_newptr(len * elen + 1);
    if (!out)
        return PLIX_ERR_GENERIC;
    bool pending_cr = false;
    size_t produced = convert_endings(*h, len, out, ending, elen, &pending_cr);
    if (sysmem_resizehandle(h, produced + (terminated ? 1 : 0)) != 0) {
        sysmem_freeptr(out);
        return PLIX_ERR_GENERIC;
    }
    std::memcpy(*h, out, produced);
    if (terminated)
        (*h)[produced] = 0;
    sysmem_freeptr(out);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

// Opens a stream over the caller's handle without copying it. The stream works on the handle
// itself, so the caller must keep it alive until the close; with the hand-over flag the close
// frees it.
t_plixerr sysfile_openhandle(t_handle h, long flags, t_filehandle *fh)
{
    if (!h || !fh)
        return PLIX_ERR_GENERIC;
    t_filehandle x = new_record();
    if (!x)
        return PLIX_ERR_OUT_OF_MEM;
    x->f_flags = uint32_t(flags) | SYSFILE_EXTERNALHANDLE;
    x->f_memory = h;
    x->f_length = sysmem_handlesize(h);
    *fh = x;
    return PLIX_ERR_NONE;
}

t_plixerr sysfile_openptrsize(char *p, t_ptr_size size, long flags, t_filehandle *fh)
{
    // Growing is refused because the block belongs to the caller and is no handle that could be
    // resized. A null pointer is accepted only for an empty stream.
    if (!fh || (flags & SYSFILE_GROWABLE) || (!p && size))
        return PLIX_ERR_GENERIC;
    t_filehandle x = new_record();
    char **cell = reinterpret_cast<char **>(sysmem_newptr(sizeof(char *)));
    if (!x || !cell) {
        sysmem_freeptr(x);
        sysmem_freeptr(cell);
        return PLIX_ERR_OUT_OF_MEM;
    }
    *cell = p;
    // The handle flags are masked out because release_memory tests them before the pointer flag: a
    // stray external-handle flag would make it return early and leak the cell.
    x->f_flags = (uint32_t(flags) & ~uint32_t(SYSFILE_EXTERNALHANDLE | SYSFILE_HANDOVER)) | SYSFILE_EXTERNALPTR;
    x->f_memory = cell;
    x->f_length = size;
    x->f_ptrsize = size;
    *fh = x;
    return PLIX_ERR_NONE;
}

// Closes the memory or file first, then sends fclose to the attached object if it has such a
// method, and frees the record last. The record is freed even when closing fails, so the stream
// must not be used or closed again after an error.
t_plixerr sysfile_close(t_filehandle fh)
{
    if (!fh)
        return PLIX_ERR_GENERIC;
    t_plixerr err = 0;
    if (is_memory(fh))
        release_memory(fh);
    else
        err = close_file(fh);
    if (fh->f_object) {
        method m = getfn(fh->f_object, ksym_fclose);
        if (m)
            m(fh->f_object);
    }
    free_record(fh);
    return err;
}

void sysfile_setobject(t_filehandle fh, struct object *o)
{
    if (fh)
        fh->f_object = o;
}

// Limits the stream to length bytes from start and moves to the beginning of them. The start
// counts from the beginning of the underlying file or block, not from an earlier range, so a
// second call replaces the first range instead of nesting in it.
t_plixerr sysfile_subfile(t_filehandle fh, uint64_t start, uint64_t length)
{
    if (!fh || start > UINT64_MAX - length)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh) && start + length > block_size(fh))
        return PLIX_ERR_GENERIC; // a range outside the block would read foreign memory
    fh->f_flags |= SYSFILE_SUBFILE;
    fh->f_rangestart = start;
    fh->f_length = length;
    fh->f_position = 0;
    return sysfile_setrawpos(fh, start);
}

t_plixerr sysfile_read(t_filehandle fh, t_ptr_size *count, void *dst) { return read_imp(fh, count, dst, 0); }
t_plixerr sysfile_readnocache(t_filehandle fh, t_ptr_size *count, void *dst) { return read_imp(fh, count, dst, 1); }
t_plixerr sysfile_write(t_filehandle fh, t_ptr_size *count, const void *src) { return write_imp(fh, count, src, 0); }
t_plixerr sysfile_writenocache(t_filehandle fh, t_ptr_size *count, const void *src)
{
    return write_imp(fh, count, src, 1);
}

// Raw positions count from the beginning of the underlying file or block; sysfile_getpos_64 counts
// from the range start. In a range starting at 100, raw 130 is position 30.
t_plixerr sysfile_getrawpos(t_filehandle fh, uint64_t *pos)
{
    if (!fh || !pos)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        *pos = fh->f_rangestart + fh->f_position;
        return PLIX_ERR_NONE;
    }
    return platform_fileio_getpos(fh->f_refnum, pos);
}

t_plixerr sysfile_setrawpos(t_filehandle fh, uint64_t pos)
{
    if (!fh)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        // A raw position before the range start becomes position 0, since the unsigned difference
        // would otherwise wrap round.
        fh->f_position = pos > fh->f_rangestart ? pos - fh->f_rangestart : 0;
        return PLIX_ERR_NONE;
    }
    // The platform call takes a signed offset, so a larger position would turn negative in the
    // cast.
    if (pos > uint64_t(INT64_MAX))
        return PLIX_ERR_GENERIC;
    return platform_fileio_setpos(fh->f_refnum, PLATFORM_FILE_FROMSTART, int64_t(pos));
}

t_plixerr sysfile_getpos_64(t_filehandle fh, uint64_t *pos)
{
    if (!fh || !pos)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        *pos = fh->f_position;
        return PLIX_ERR_NONE;
    }
    uint64_t raw = 0;
    t_plixerr err = platform_fileio_getpos(fh->f_refnum, &raw);
    if (err)
        return err;
    *pos = is_range(fh) ? (raw > fh->f_rangestart ? raw - fh->f_rangestart : 0) : raw;
    return PLIX_ERR_NONE;
}

t_plixerr sysfile_getpos(t_filehandle fh, uint64_t *pos) { return sysfile_getpos_64(fh, pos); }

// Plain files pass the mode and offset on to the platform. Memory streams and ranges are computed
// here as a raw target held between the range start and its end, then moved to through
// sysfile_setrawpos.
t_plixerr sysfile_setpos_64(t_filehandle fh, long mode, int64_t offset)
{
    if (!fh)
        return PLIX_ERR_GENERIC;
    if (!is_memory(fh) && !is_range(fh)) {
        if (mode == SYSFILE_ATMARK)
            return PLIX_ERR_NONE;
        long sysmode = mode == SYSFILE_FROMLEOF ? PLATFORM_FILE_FROMEND
                       : mode == SYSFILE_FROMMARK ? PLATFORM_FILE_FROMMARK
                                                  : PLATFORM_FILE_FROMSTART;
        return platform_fileio_setpos(fh->f_refnum, sysmode, offset);
    }
    const uint64_t s = fh->f_rangestart, l = fh->f_length, end = s + l;
    // The size of a negative offset, without overflowing at INT64_MIN.
    const uint64_t back = offset < 0 ? uint64_t(-(offset + 1)) + 1 : 0;
    uint64_t target;
    // With start 100, length 50 and end 150: from the start, offset 70 stops at 150; from the end,
    // -20 gives 130 and -60 stops at 100; from a mark at 120, +40 stops at 150 and -30 stops at
    // 100. Comparing before adding or subtracting keeps extreme offsets from wrapping.
    switch (mode) {
    case SYSFILE_FROMSTART:
        target = offset < 0 ? s : s + (uint64_t(offset) < l ? uint64_t(offset) : l);
        break;
    case SYSFILE_FROMLEOF:
        target = offset >= 0 ? end : (back > l ? s : end - back);
        break;
    case SYSFILE_FROMMARK: {
        uint64_t cur = 0;
        t_plixerr err = sysfile_getrawpos(fh, &cur);
        if (err)
            return err;
        if (cur >= end)
            return PLIX_ERR_NONE;
        if (offset >= 0)
            target = uint64_t(offset) >= end - cur ? end : cur + uint64_t(offset);
        else
            target = back >= cur - s ? s : cur - back;
        break;
    }
    default:
        return PLIX_ERR_NONE;
    }
    return sysfile_setrawpos(fh, target);
}

t_plixerr sysfile_setpos(t_filehandle fh, long mode, int64_t offset) { return sysfile_setpos_64(fh, mode, offset); }

// For memory streams and ranges the size is the stream's length, not that of the block or file
// beneath. The spare room of a growable stream is therefore not counted.
t_plixerr sysfile_geteof_64(t_filehandle fh, uint64_t *size)
{
    if (!fh || !size)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh) || is_range(fh)) {
        *size = fh->f_length;
        return PLIX_ERR_NONE;
    }
    return platform_fileio_geteof(fh->f_refnum, size);
}

t_plixerr sysfile_geteof(t_filehandle fh, uint64_t *size)
{
    // Clears the result first, so a caller that ignores the error reads 0 rather than an old
    // value. The _64 call leaves the value alone when it refuses its arguments.
    if (size)
        *size = 0;
    return sysfile_geteof_64(fh, size);
}

t_plixerr sysfile_seteof_64(t_filehandle fh, uint64_t size)
{
    if (!fh)
        return PLIX_ERR_GENERIC;
    if (is_memory(fh)) {
        // Setting the size does not resize memory, not even for a growable stream: the new length
        // must fit in the block as it is. Only writing enlarges it.
        if (size > UINT64_MAX - fh->f_rangestart || block_size(fh) < fh->f_rangestart + size)
            return PLIX_ERR_GENERIC;
        fh->f_length = size;
        // Shortening pulls the position back to the new end, which keeps it from lying past the
        // length.
        if (fh->f_position > size)
            fh->f_position = size;
        return PLIX_ERR_NONE;
    }
    if (is_range(fh))
        return PLIX_ERR_GENERIC;
    t_plixerr err = platform_fileio_seteof(fh->f_refnum, size);
    if (err && !fh->f_writeerror)
        fh->f_writeerror = err;
    return err;
}

t_plixerr sysfile_seteof(t_filehandle fh, uint64_t size) { return sysfile_seteof_64(fh, size); }

// Reads from the current position into a new handle sized for the whole stream. Once the handle
// exists it is given to the caller even if the read reports an error, so it has to be released in
// that case too.
t_plixerr sysfile_readtohandle(t_filehandle fh, t_handle *h)
{
    if (!fh || !h)
        return PLIX_ERR_GENERIC;
    uint64_t size = 0;
    t_plixerr err = sysfile_geteof_64(fh, &size);
    if (err)
        return err;
    t_handle x = sysmem_newhandle(size);
    if (!x)
        return PLIX_ERR_GENERIC;
    long was = sysmem_lockhandle(x, 1);
    t_ptr_size count = size;
    err = sysfile_read(fh, &count, *x);
    sysmem_lockhandle(x, was);
    // Started past the beginning, the read gives fewer bytes than the size: keep only what was read.
    if (count < size)
        sysmem_resizehandle(x, count);
    *h = x;
    return err;
}

t_plixerr sysfile_readtoptr(t_filehandle fh, char **p)
{
    if (!fh || !p)
        return PLIX_ERR_GENERIC;
    uint64_t size = 0;
    t_plixerr err = sysfile_geteof_64(fh, &size);
    if (err)
        return err;
    if (size == 0) {
        *p = nullptr; // a block of no bytes does not exist
        return PLIX_ERR_NONE;
    }
    char *x = sysmem_newptr(size);
    if (!x)
        return PLIX_ERR_GENERIC;
    t_ptr_size count = size;
    err = sysfile_read(fh, &count, x);
    if (count < size) {
        if (count == 0) {
            sysmem_freeptr(x);
            x = nullptr;
        } else if (char *cut = sysmem_resizeptr(x, count)) {
            x = cut;
        }
    }
    *p = x;
    return err;
}

// Copies from the source's current position to the destination's and then cuts the destination
// after the last byte written. A count of 0 means the source's full size, so with that count the
// source should stand at its beginning; otherwise the copy ends early with SYSFILE_EOF.
t_plixerr sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, uint64_t count)
{
    if (!src || !dst)
        return PLIX_ERR_GENERIC;
    t_plixerr err = 0;
    if (count == 0) {
        err = sysfile_geteof_64(src, &count);
        if (err)
            return err;
    }
    char buf[kChunk];
    uint64_t total = 0;
    while (total < count) {
        t_ptr_size n = count - total < kChunk ? count - total : kChunk;
        t_plixerr rerr = sysfile_read(src, &n, buf);
        t_ptr_size written = n;
        if (n) {
            t_plixerr werr = sysfile_write(dst, &written, buf);
            // Only bytes the destination accepted are counted. A count of 10000 runs as chunks of
            // 4096, 4096 and 1808.
            total += written;
            if (werr) {
                err = werr;
                break;
            }
            if (written < n) {
                err = PLIX_ERR_GENERIC; // the destination took less than it was given
                break;
            }
        }
        if (rerr) {
            err = rerr;
            break;
        }
        if (n == 0) {
            err = SYSFILE_EOF; // the source ended before the count
            break;
        }
    }
    // The destination is cut even after a failed copy, so no old content remains behind a partial
    // one. The copy's own error takes precedence over one from the cut.
    uint64_t pos = 0;
    t_plixerr eerr = sysfile_getpos_64(dst, &pos);
    if (!eerr)
        eerr = sysfile_seteof_64(dst, pos);
    return err ? err : eerr;
}

t_plixerr sysfile_spoolcopy(t_filehandle src, t_filehandle dst, uint64_t count)
{
    return sysfile_spoolcopy_64(src, dst, count);
}

// Replaces the handle's contents with text from the current position, converting line endings if
// asked but not the encoding. A maxlen of 0 means no limit; otherwise it limits the bytes read, so
// the result can be longer when "\n" becomes "\r\n".
t_plixerr sysfile_readtextfile_low(t_filehandle fh, t_handle h, uint64_t maxlen, long flags)
{
    if (!fh || !h)
        return PLIX_ERR_NONE;
    const bool terminate = (flags & TEXT_NULL_TERMINATE) != 0;
    const uint64_t extra = terminate ? 1 : 0;
    uint64_t size = 0;
    if (sysfile_geteof_64(fh, &size) != 0)
        size = 0;
    const uint64_t count = (maxlen && maxlen < size) ? maxlen : size;
    if (sysmem_resizehandle(h, count + extra) != 0)
        return PLIX_ERR_GENERIC;

    // Without line-ending conversion the text goes straight into the handle in one read.
    if (!(flags & TEXT_LB_MASK)) {
        t_ptr_size got = count;
        t_plixerr err = count ? sysfile_read(fh, &got, *h) : 0;
        // The end of the file before the size is no failure (reading began past the start): keep what came.
        if (err && err != SYSFILE_EOF)
            return PLIX_ERR_GENERIC;
        if (got < count && sysmem_resizehandle(h, got + extra) != 0)
            return PLIX_ERR_GENERIC;
        if (terminate)
            (*h)[got] = 0;
        return PLIX_ERR_NONE;
    }

    size_t elen = 0;
    const char *ending = line_ending(flags, &elen);
    const uint64_t reserve = (elen == 2 ? 32 : 0) + extra;
    uint64_t capacity = count + extra, used = 0, consumed = 0;
    bool pending_cr = false;
    char in[kChunk];
    // Twice the input chunk, because a chunk of bare line feeds doubles when each becomes "\r\n".
    char out[2 * kChunk];
    for (;;) {
        // With a maximum length, no more than that many bytes of the file are read.
        t_ptr_size n = kChunk;
        if (maxlen && maxlen - consumed < n)
            n = maxlen - consumed;
        if (n == 0)
            break;
        t_plixerr err = sysfile_read(fh, &n, in);
        if (err && err != SYSFILE_EOF)
            return PLIX_ERR_GENERIC;
        if (n == 0)
            break;
        consumed += n;
        size_t produced = convert_endings(in, n, out, ending, elen, &pending_cr);
        // The terminator's byte is counted in every check, so there is room for it whenever the
        // loop ends.
        if (used + produced + extra > capacity) {
            // Grow by a quarter on top of the reserve, so long texts with two-byte endings resize rarely.
            uint64_t want = used + produced + reserve;
            // For 8000 bytes of text so far, two-byte endings and a terminator, the reserve is 33:
            // 8033 plus a quarter (2008) asks for 10041 bytes.
            want += want / 4;
            if (sysmem_resizehandle(h, want) != 0)
                return PLIX_ERR_GENERIC;
            capacity = want;
        }
        std::memcpy(*h + used, out, produced);
        used += produced;
    }
    // Gives back the unused capacity, so the handle's size equals the text plus its terminator.
    // Later steps such as to_utf8 take the text length from that size.
    if (sysmem_resizehandle(h, used + extra) != 0)
        return PLIX_ERR_GENERIC;
    if (terminate)
        (*h)[used] = 0;
    return PLIX_ERR_NONE;
}

t_plixerr sysfile_readtextfile(t_filehandle fh, t_handle h, uint64_t maxlen, long flags)
{
    if (!fh || !h)
        return PLIX_ERR_NONE;
    // The caller wants the bytes in the file's own encoding, so neither the UTF-16 check nor the
    // conversion to UTF-8 runs.
    if (flags & TEXT_ENCODING_USE_FILE)
        return sysfile_readtextfile_low(fh, h, maxlen, flags);
    // In UTF-16 the bytes 0D and 0A are halves of characters: convert the encoding first, then the endings.
    if ((flags & TEXT_LB_MASK) && starts_as_utf16(fh)) {
        // The line-ending flags are masked out so that this read leaves the UTF-16 bytes
        // untouched. After to_utf8 each ending is a single byte or "\r\n" again, and
        // convert_handle_endings can handle it.
        t_plixerr err = sysfile_readtextfile_low(fh, h, maxlen, flags & ~long(TEXT_LB_MASK));
        if (!err)
            err = to_utf8(h, flags);
        if (!err)
            err = convert_handle_endings(h, flags);
        return err;
    }
    t_plixerr err = sysfile_readtextfile_low(fh, h, maxlen, flags);
    return err ? err : to_utf8(h, flags);
}

// Writes at the current position, then makes the position reached the new end of the stream. On a
// failed write it returns before the cut, so the stream keeps its old length beyond the part
// already written.
t_plixerr sysfile_writetextfile(t_filehandle fh, t_handle h, long flags)
{
    if (!fh || !h)
        return PLIX_ERR_NONE;
    if (t_plixerr err = write_text(fh, h, flags))
        return err;
    // A file that held a longer text is cut after the new one.
    uint64_t pos = 0;
    if (sysfile_getpos_64(fh, &pos) == 0)
        sysfile_seteof_64(fh, pos);
    return PLIX_ERR_NONE;
}

} // extern "C"
