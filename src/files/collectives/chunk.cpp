/*
** The collective's bytes: chunks (type, big-endian length including the 8-byte header, payload), the header
** chunk and the directory of 'dire' chunks, read and written. Nothing read is trusted: a chunk's length is
** checked against its parent's payload or the file's end before any byte of it is allocated or read, and
** every entry must lie inside the file, below 2 GiB, under a name fit to become a file name.
*/
#include "files/collectives/collectives.h"
#include "files/collectives/collectives_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstring>
#include <ctime>

namespace {

// Loading starts in xpcoll_loaddirectory, which asks xpcoll_readheader for the directory's offset,
// pulls the whole directory into memory with one xpcoll_getchunk call, and then walks it as nested
// chunks, turning each 'dire' chunk into an entry through apply_field and check_entry. Nested
// chunks share the payload of the chunk they came from and advance its cursor, so a parent must
// outlive its children. Saving runs the other way: xpcoll_writedirectory is called once the entry
// data is written, points the header at the current file position and writes the entry list there.
// Both directions work through the file position of the collective's open file, so the order of
// seeks, reads and writes matters.
const t_fourcc k_dlst = PLIX_FOURCC('d', 'l', 's', 't');
const t_fourcc k_dire = PLIX_FOURCC('d', 'i', 'r', 'e');

// Each byte is widened to 32 bits before its shift, so a first byte of 0x80 or more never reaches
// the sign bit of an int. The bytes 00 00 01 02 give 258.
uint32_t be32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void put32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The block has to start out zeroed: xpcoll_getchunk never sets c_cursor, and sets c_owned and
// c_payload only where they apply.
t_xpcchunk *chunk_alloc()
{
    return reinterpret_cast<t_xpcchunk *>(sysmem_newptrclear(sizeof(t_xpcchunk)));
}

// sysfile_read takes the wanted size in count and hands back the size it got, so a short read
// without an error code still counts as failure.
bool read_exact(t_filehandle fh, void *dst, t_ptr_size n)
{
    t_ptr_size count = n;
    return sysfile_read(fh, &count, dst) == 0 && count == n;
}

void write_bytes(t_xpcoll *x, const void *src, t_ptr_size n)
{
    // Write results are not examined here: a failed write is remembered by the file and reported when
    // it is closed, which then leaves the target untouched.
    t_ptr_size count = n;
    sysfile_write(x->c_file, &count, src);
}

void write32(t_xpcoll *x, uint32_t v)
{
    unsigned char b[4];
    put32(b, v);
    write_bytes(x, b, 4);
}

uint64_t position(t_xpcoll *x)
{
    uint64_t pos = 0;
    sysfile_getpos(x->c_file, &pos);
    return pos;
}

// buf needs 5 bytes, four for the type and one for the terminator. Callers must use the returned
// pointer and not buf, which stays unwritten for a zero type.
const char *typetext(t_fourcc t, char *buf)
{
    if (!t)
        return "<zero>";
    put32(reinterpret_cast<unsigned char *>(buf), t);
    buf[4] = 0;
    return buf;
}

// Dates count seconds from 1904 in local time already, so they are broken down without a zone.
void trace_date(uint32_t v)
{
    if (!v) {
        cpost("  file mod date is zero\n");
        return;
    }
    // The constant is the number of seconds from the start of 1904 to the start of 1970. Widening
    // to signed 64 bits first lets dates before 1970 come out negative instead of wrapping; v =
    // 2082844800 gives t = 0, traced as 1/1/1970, 0:0:0.
    const time_t t = time_t(int64_t(v) - 2082844800LL);
    struct tm parts;
    if (!gmtime_r(&t, &parts))
        return;
    cpost("  file mod date: %d/%d/%d, %d:%d:%d\n", parts.tm_mon + 1, parts.tm_mday, parts.tm_year + 1900, parts.tm_hour,
          parts.tm_min, parts.tm_sec);
}

// Applies one field chunk to the entry. A numeric field shorter than 4 bytes or a broken text field
// makes the directory malformed.
long apply_field(t_xpcoll *x, t_xpcentry *e, t_xpcchunk *f)
{
    char text[XPCOLL_MAXNAME + 1];
    char tb[5];
    uint32_t v = 0;
    const bool trace = xpcoll_tracing();
    switch (f->c_type) {
    case PLIX_FOURCC('f', 'n', 'a', 'm'):
    case PLIX_FOURCC('r', 'n', 'a', 'm'):
    case PLIX_FOURCC('a', 'u', 't', 'h'):
    case PLIX_FOURCC('d', 'c', 'p', 't'): {
        long err = xpcoll_getchunkstring(f, text);
        if (err)
            return XPCOLL_ERR_MALFORMED;
        symbol *s = gensym(text);
        if (f->c_type == PLIX_FOURCC('f', 'n', 'a', 'm')) {
            // Only the file name is held to the naming rules, since the other three texts are not
            // used as entry names here. The name and its lookup key are set together and must stay
            // in step.
            if (!xpcoll_entryname_ok(text)) {
                error("%s: the entry name %s is not a plain file name", x->c_name->s_name, text);
                return XPCOLL_ERR_MALFORMED;
            }
            e->e_filename = s;
            e->e_key = xpcoll_keyof(text);
            if (trace)
                cpost("  filename: %s\n", text);
        } else if (f->c_type == PLIX_FOURCC('r', 'n', 'a', 'm')) {
            e->e_resname = s;
            if (trace)
                cpost("  resource name: %s\n", text);
        } else if (f->c_type == PLIX_FOURCC('a', 'u', 't', 'h')) {
            e->e_author = s;
            if (trace)
                cpost("  author info: %s\n", text);
        } else {
            e->e_decoder = s;
            if (trace)
                cpost("  decryptor name: %s\n", text);
        }
        return 0;
    }
    default:
        break;
    }
    switch (f->c_type) {
    case PLIX_FOURCC('t', 'y', 'p', 'e'):
    case PLIX_FOURCC('s', 'z', '3', '2'):
    case PLIX_FOURCC('o', 'f', '3', '2'):
    case PLIX_FOURCC('v', 'e', 'r', 's'):
    case PLIX_FOURCC('r', 's', 'r', 'c'):
    case PLIX_FOURCC('r', 's', 'i', 'd'):
    case PLIX_FOURCC('c', 'r', 'e', 'a'):
    case PLIX_FOURCC('c', 'v', 'r', 's'):
    case PLIX_FOURCC('c', 'o', 'm', 'p'):
    case PLIX_FOURCC('f', 'l', 'a', 'g'):
    case PLIX_FOURCC('m', 'd', 'a', 't'):
    case PLIX_FOURCC('c', 'k', 's', 'm'):
        if (xpcoll_getchunk32bit(f, &v))
            return XPCOLL_ERR_MALFORMED;
        break;
    default:
        // Leaving before any value is read means an unknown field may have any length, even an
        // empty payload, without spoiling the directory.
        return 0; // fields of other types are ignored
    }
    switch (f->c_type) {
    case PLIX_FOURCC('t', 'y', 'p', 'e'):
        // The type 'xcfm' is folded into 'iLaF' on reading, so later code meets one type for both,
        // and writing such an entry back stores 'iLaF'.
        e->e_type = v == PLIX_FOURCC('x', 'c', 'f', 'm') ? PLIX_FOURCC('i', 'L', 'a', 'F') : v;
        if (trace)
            cpost("  filetype: %s\n", typetext(e->e_type, tb));
        break;
    case PLIX_FOURCC('s', 'z', '3', '2'):
        e->e_size = static_cast<int32_t>(v);
        if (trace)
            cpost("  size: %ld\n", long(e->e_size));
        break;
    case PLIX_FOURCC('o', 'f', '3', '2'):
        e->e_offset = static_cast<int32_t>(v);
        if (trace)
            cpost("  offset: %ld\n", long(e->e_offset));
        break;
    case PLIX_FOURCC('v', 'e', 'r', 's'):
        // Going through int32_t keeps the sign where long is wider than 32 bits: stored bytes FF
        // FF FF FF become -1, not 4294967295. The writer's cast to uint32_t restores the same
        // bytes.
        e->e_version = long(static_cast<int32_t>(v));
        if (trace && v)
            cpost("  version: %ld\n", e->e_version);
        break;
    case PLIX_FOURCC('r', 's', 'r', 'c'):
        e->e_restype = v;
        if (trace)
            cpost("  resource type: %s\n", typetext(v, tb));
        break;
    case PLIX_FOURCC('r', 's', 'i', 'd'):
        e->e_resid = long(static_cast<int32_t>(v));
        if (trace)
            cpost("  resource id: %d\n", int(e->e_resid));
        break;
    case PLIX_FOURCC('c', 'r', 'e', 'a'):
        e->e_creator = v;
        if (trace)
            cpost("  creator type: %s\n", typetext(v, tb));
        break;
    case PLIX_FOURCC('c', 'v', 'r', 's'):
        e->e_creatorversion = long(static_cast<int32_t>(v));
        if (trace)
            cpost("  creator version: %d\n", int(e->e_creatorversion));
        break;
    case PLIX_FOURCC('c', 'o', 'm', 'p'):
        e->e_compression = long(static_cast<int32_t>(v));
        if (trace)
            cpost("  compression data: %lx\n", static_cast<unsigned long>(v));
        break;
    case PLIX_FOURCC('f', 'l', 'a', 'g'):
        // Flags are a bit set, so unlike the numbers around them they are widened without a sign;
        // a set top bit does not spread into the upper half of a 64-bit long.
        e->e_flags = long(v);
        if (trace && v)
            cpost("  item flags: %lx\n", static_cast<unsigned long>(v));
        break;
    case PLIX_FOURCC('m', 'd', 'a', 't'):
        e->e_moddate = v;
        if (trace)
            trace_date(v);
        break;
    default: // 'cksm'
        e->e_checksum = long(static_cast<int32_t>(v));
        if (trace)
            cpost("  checksum: %ld\n", e->e_checksum);
        break;
    }
    return 0;
}

// An entry's data must lie between the header and the directory; offsets and sizes are read as signed
// 32-bit numbers, so anything at or past 2 GiB shows as negative and is refused rather than wrapped.
long check_entry(t_xpcoll *x, const t_xpcentry *e, uint64_t dataend)
{
    const char *n = e->e_filename ? e->e_filename->s_name : "(unnamed)";
    if (e->e_offset < 0 || e->e_size < 0) {
        error("%s: the entry %s lies beyond 2 GiB", x->c_name->s_name, n);
        return XPCOLL_ERR_TOOLARGE;
    }
    if (uint64_t(e->e_offset) + uint64_t(e->e_size) > dataend) {
        error("%s: the entry %s runs past the end of the entry data", x->c_name->s_name, n);
        return XPCOLL_ERR_MALFORMED;
    }
    return 0;
}

// Takes a length instead of relying on a terminator so that xpcoll_entryname_ok can test just the
// part before a slash. Bytes of 0x80 and above pass, which lets UTF-8 names through.
bool component_plain(const char *s, size_t n)
{
    if (n == 0 || (n == 1 && s[0] == '.') || (n == 2 && s[0] == '.' && s[1] == '.'))
        return false;
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c == ':')
            return false;
    }
    return true;
}

} // namespace

extern "C" {

/* ---- names ----------------------------------------------------------------------------------------------- */

long xpcoll_plainname(const char *name)
{
    if (!name)
        return 0;
    const size_t n = strlen(name);
    return n <= XPCOLL_MAXNAME && component_plain(name, n) ? 1 : 0;
}

// Accepts a plain name, or a plain name followed by one of a few fixed endings. "a/plist" and
// "a/resfile/b" are accepted; "a/b", "a/plist/b" and "a/resfile/../b" are not. The length limit
// applies to the whole name, ending included.
long xpcoll_entryname_ok(const char *name)
{
    if (!name)
        return 0;
    const size_t n = strlen(name);
    if (n == 0 || n > XPCOLL_MAXNAME)
        return 0;
    const char *slash = strchr(name, '/');
    if (!slash)
        return component_plain(name, n) ? 1 : 0;
    if (!component_plain(name, size_t(slash - name)))
        return 0;
    static const char *const whole[] = {"/zipfile", "/zipfolder", "/plist", "/executable", "/resource"};
    for (const char *w : whole)
        if (!strcmp(slash, w))
            return 1;
    static const char k_resfile[] = "/resfile/";
    // sizeof counts the terminator, hence the - 1. The remainder goes through the plain-name test,
    // which refuses an empty rest and any further slash.
    if (!strncmp(slash, k_resfile, sizeof k_resfile - 1))
        return xpcoll_plainname(slash + sizeof k_resfile - 1);
    return 0;
}

/* ---- reading chunks ------------------------------------------------------------------------------------------ */

long xpcoll_getchunk(t_xpcoll *x, t_xpcchunk *parent, t_xpcchunk **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (parent) {
        assert(parent->c_length >= 8 && parent->c_cursor <= parent->c_length - 8);
        // The cursor counts payload bytes, so the 8 header bytes come off the length first. A
        // parent of length 32 with its cursor at 12 has 12 bytes left, and a child may claim 8 to
        // 12 of them.
        const uint32_t avail = parent->c_length - 8 - parent->c_cursor;
        if (avail == 0)
            return -1;
        if (avail < 8)
            return XPCOLL_ERR_MALFORMED;
        const unsigned char *p = parent->c_payload + parent->c_cursor;
        const uint32_t len = be32(p + 4);
        if (len < 8 || len > avail)
            return XPCOLL_ERR_MALFORMED;
        t_xpcchunk *c = chunk_alloc();
        if (!c)
            return -1;
        c->c_parent = parent;
        c->c_type = be32(p);
        c->c_length = len;
        // The child points into the parent's payload and c_owned stays 0, so freeing the child
        // releases only its own structure.
        c->c_payload = const_cast<unsigned char *>(p + 8);
        // c_filepos is where a chunk's payload begins in the file; 0 marks an unknown position and
        // is passed down to children as such.
        c->c_filepos = parent->c_filepos ? parent->c_filepos + parent->c_cursor + 8 : 0;
        // The parent moves past the whole child at once, so the next call finds the following
        // sibling however much of this child is read.
        parent->c_cursor += len;
        *out = c;
        return 0;
    }
    if (!x || !x->c_file)
        return -1;
    uint64_t pos = 0, eof = 0;
    if (sysfile_getpos(x->c_file, &pos) || sysfile_geteof(x->c_file, &eof))
        return -1;
    if (pos >= eof)
        return -1;
    unsigned char head[8];
    // pos is already known to be below eof, so the subtraction cannot wrap. One to seven leftover
    // bytes are malformed, not an end of file.
    if (eof - pos < 8 || !read_exact(x->c_file, head, 8))
        return XPCOLL_ERR_MALFORMED;
    const uint32_t len = be32(head + 4);
    // The payload is allocated only once the file is known to hold it.
    if (len < 8 || uint64_t(len) - 8 > eof - pos - 8)
        return XPCOLL_ERR_MALFORMED;
    t_xpcchunk *c = chunk_alloc();
    if (!c)
        return -1;
    c->c_type = be32(head);
    c->c_length = len;
    c->c_filepos = pos + 8;
    // Set before the payload is allocated, so that xpcoll_freechunk cleans up correctly whether
    // the allocation or the read below fails. A chunk of length 8 keeps a null payload.
    c->c_owned = 1;
    if (len > 8) {
        c->c_payload = reinterpret_cast<unsigned char *>(sysmem_newptr(len - 8));
        if (!c->c_payload || !read_exact(x->c_file, c->c_payload, len - 8)) {
            xpcoll_freechunk(c);
            return -1;
        }
    }
    *out = c;
    return 0;
}

void xpcoll_freechunk(t_xpcchunk *c)
{
    if (!c)
        return;
    if (c->c_owned && c->c_payload)
        sysmem_freeptr(c->c_payload);
    sysmem_freeptr(c);
}

// Reads at the cursor and moves it on, so repeated calls yield successive numbers. The unsigned
// subtraction depends on the cursor never passing the end of the payload, which every function
// that moves it maintains. On failure neither the cursor nor *value changes.
long xpcoll_getchunk32bit(t_xpcchunk *c, uint32_t *value)
{
    if (!c || !value || c->c_length - 8 - c->c_cursor < 4)
        return -1;
    *value = be32(c->c_payload + c->c_cursor);
    c->c_cursor += 4;
    return 0;
}

long xpcoll_get32bit(t_xpcoll *x, t_xpcchunk *parent, uint32_t *value)
{
    if (parent)
        return xpcoll_getchunk32bit(parent, value);
    unsigned char b[4];
    if (!x || !x->c_file || !value || !read_exact(x->c_file, b, 4))
        return -1;
    *value = be32(b);
    return 0;
}

// out must hold XPCOLL_MAXNAME + 1 bytes, and is an empty string after a failure unless an
// argument was null. The terminator has to lie inside the payload, so text running to the very end
// without one is malformed; a payload with nothing left gives -1.
long xpcoll_getchunkstring(t_xpcchunk *c, char *out)
{
    if (!c || !out)
        return -1;
    out[0] = 0;
    const uint32_t size = c->c_length - 8;
    if (c->c_cursor >= size)
        return -1;
    const unsigned char *start = c->c_payload + c->c_cursor;
    const void *nul = memchr(start, 0, size - c->c_cursor);
    if (!nul)
        return XPCOLL_ERR_MALFORMED;
    const size_t n = size_t(static_cast<const unsigned char *>(nul) - start);
    if (n > XPCOLL_MAXNAME)
        return XPCOLL_ERR_MALFORMED;
    memcpy(out, start, n);
    out[n] = 0;
    uint32_t next = c->c_cursor + uint32_t(n) + 1;
    // Skips the padding that xpcoll_writechunkstring adds, rounding up to a multiple of 4 counted
    // from the payload's start. Five characters from cursor 0 end at 6 and move it to 8. Holding
    // the result at size keeps the cursor valid when the padding was left out.
    next = (next + 3u) & ~3u;
    c->c_cursor = next < size ? next : size;
    // Pure ASCII text is left as it is. The first byte of 0x80 or above sends the whole string
    // through plixstring_conform once, and if that yields nothing the bytes read stay in place.
    for (size_t i = 0; i < n; i++) {
        if (static_cast<unsigned char>(out[i]) >= 0x80) {
            char *nfc = nullptr;
            long nfcsize = 0;
            if (plixstring_conform(out, long(n), &nfc, &nfcsize) && nfc) {
                strncpy(out, nfc, XPCOLL_MAXNAME);
                out[XPCOLL_MAXNAME] = 0;
                sysmem_freeptr(nfc);
            }
            break;
        }
    }
    return 0;
}

long xpcoll_readheader(t_xpcoll *x, uint64_t *diroffset)
{
    if (!x || !x->c_file || !diroffset)
        return -1;
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0))
        return -1;
    t_xpcchunk *h = nullptr;
    long err = xpcoll_getchunk(x, nullptr, &h);
    if (err)
        return err == -1 ? long(XPCOLL_ERR_MALFORMED) : err; // an empty file has no header either
    // 16 is the 8-byte chunk header plus the 64-bit offset, high half first. The test also keeps
    // the reads below off the null payload of an empty chunk.
    if (h->c_length < 16) {
        xpcoll_freechunk(h);
        return XPCOLL_ERR_MALFORMED;
    }
    *diroffset = (uint64_t(be32(h->c_payload)) << 32) | be32(h->c_payload + 4);
    xpcoll_freechunk(h);
    return 0;
}

// Answers 0 once the whole list has been read. On failure, entries read before the bad one remain
// with the collective, so a caller must not take a non-zero result to mean that nothing was added.
long xpcoll_loaddirectory(t_xpcoll *x)
{
    if (!x || !x->c_file)
        return -1;
    const bool trace = xpcoll_tracing();
    const char *name = x->c_name ? x->c_name->s_name : "";
    const unsigned long addr = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x));
    uint64_t eof = 0;
    if (sysfile_geteof(x->c_file, &eof))
        return -1;
    x->c_filesize = eof;
    uint64_t diroffset = 0;
    long err = xpcoll_readheader(x, &diroffset);
    if (err) {
        if (trace)
            cpost("xpcoll %lx (%s) error %ld getting header\n", addr, name, err);
        return err;
    }
    if (trace)
        cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", addr, name, long(diroffset));
    // The first comparison guards the subtraction in the second from wrapping. The remaining 8
    // bytes are the least a directory chunk header needs: with eof at 100, offset 92 passes and 93
    // does not.
    if (diroffset > eof || eof - diroffset < 8) {
        if (trace)
            cpost("xpcoll %lx (%s) error %d seeking to %ld\n", addr, name, -1, long(diroffset));
        return XPCOLL_ERR_MALFORMED;
    }
    if (sysfile_setpos_64(x->c_file, SYSFILE_FROMSTART, int64_t(diroffset)))
        return -1;
    t_xpcchunk *dir = nullptr;
    // The whole directory is in memory after this call, so the loops below do no more file
    // reading.
    err = xpcoll_getchunk(x, nullptr, &dir);
    if (err) {
        if (trace)
            cpost("xpcoll %lx (%s) error %ld getting directory chunk\n", addr, name, err);
        return err;
    }
    char tb[5];
    if (dir->c_type != k_dlst) {
        if (trace)
            cpost("the first chunk is %s, not dlst, bailing\n", typetext(dir->c_type, tb));
        xpcoll_freechunk(dir);
        return -1;
    }
    t_xpcchunk *sub = nullptr;
    long result = 0;
    while ((err = xpcoll_getchunk(x, dir, &sub)) == 0) {
        if (trace)
            cpost("--- chunk type %s:\n", typetext(sub->c_type, tb));
        if (sub->c_type == k_dire) {
            t_xpcentry *e = xpcoll_newentry(x);
            if (!e) {
                xpcoll_freechunk(sub);
                result = -1;
                break;
            }
            t_xpcchunk *field = nullptr;
            while ((err = xpcoll_getchunk(x, sub, &field)) == 0) {
                err = apply_field(x, e, field);
                xpcoll_freechunk(field);
                if (err)
                    break;
            }
            // -1 here means the fields ran out normally, and only then is the finished entry
            // checked. Its result replaces the -1, leaving 0 for a good entry.
            if (err == -1)
                err = check_entry(x, e, diroffset);
            // The entry is handed over even when a field or the check failed, so it is not lost on
            // the error path; the last entry may therefore be only partly filled.
            xpcoll_appendentry(x, e);
            if (trace)
                cpost("-------\n");
            if (err) {
                xpcoll_freechunk(sub);
                result = err;
                break;
            }
        }
        xpcoll_freechunk(sub);
    }
    if (!result && err != -1)
        result = err; // a sub-chunk that does not fit the directory
    // Released last, because every sub-chunk and field above points into this payload.
    xpcoll_freechunk(dir);
    if (trace)
        cpost("---- end of directory for %lx (%s)\n", addr, name);
    return result;
}

/* ---- writing -------------------------------------------------------------------------------------------------- */

void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc type, uint32_t length)
{
    unsigned char b[8];
    put32(b, type);
    put32(b + 4, length);
    write_bytes(x, b, 8);
}

// The length is unknown until content has run, so a header with length 0 is written first and then
// overwritten in place. With start at 100 and 20 bytes of content, end is 128 and the length
// becomes 28. The file is left positioned at end, which is what lets content write chunks of its
// own and the next chunk follow on.
void xpcoll_writechunk(t_xpcoll *x, t_fourcc type, void (*content)(t_xpcoll *x, void *arg), void *arg)
{
    const uint64_t start = position(x);
    xpcoll_writechunkheader(x, type, 0);
    if (content)
        content(x, arg);
    const uint64_t end = position(x);
    sysfile_setpos_64(x->c_file, SYSFILE_FROMSTART, int64_t(start));
    xpcoll_writechunkheader(x, type, static_cast<uint32_t>(end - start));
    sysfile_setpos_64(x->c_file, SYSFILE_FROMSTART, int64_t(end));
}

// Pads so that text, terminator and zeros fill a multiple of 4 bytes. The 9 is the header plus the
// terminator: "abcde" has n = 5 and z = 2, giving length 16, while "abc" needs no padding and
// gives 12.
void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc type, const char *text)
{
    const size_t n = strlen(text);
    const size_t r = (n + 1) % 4;
    const size_t z = r ? 4 - r : 0;
    xpcoll_writechunkheader(x, type, static_cast<uint32_t>(n + z + 9));
    static const unsigned char zeros[4] = {0, 0, 0, 0};
    write_bytes(x, text, n);
    write_bytes(x, zeros, 1 + z);
}

void xpcoll_writeheader(t_xpcoll *x, uint64_t diroffset)
{
    xpcoll_writechunkheader(x, PLIX_FOURCC('q', 'x', '@', 'c'), 16);
    write32(x, static_cast<uint32_t>(diroffset >> 32));
    write32(x, static_cast<uint32_t>(diroffset));
}

// Fields with a zero or empty value are left out where the code tests for it; type, size, offset,
// version, flags and date are written even when zero. The resource fields go only with entries of
// type 'rsrc'. Size and offset must be final before this runs.
void xpcoll_writedirentry(t_xpcoll *x, t_xpcentry *e)
{
    auto num = [x](t_fourcc type, uint32_t v) {
        // 12 is the 8-byte chunk header plus the 4-byte value.
        xpcoll_writechunkheader(x, type, 12);
        write32(x, v);
    };
    num(PLIX_FOURCC('t', 'y', 'p', 'e'), e->e_type);
    if (e->e_filename)
        xpcoll_writechunkstring(x, PLIX_FOURCC('f', 'n', 'a', 'm'), e->e_filename->s_name);
    num(PLIX_FOURCC('s', 'z', '3', '2'), static_cast<uint32_t>(e->e_size));
    num(PLIX_FOURCC('o', 'f', '3', '2'), static_cast<uint32_t>(e->e_offset));
    num(PLIX_FOURCC('v', 'e', 'r', 's'), static_cast<uint32_t>(e->e_version));
    if (e->e_type == PLIX_FOURCC('r', 's', 'r', 'c')) {
        num(PLIX_FOURCC('r', 's', 'r', 'c'), e->e_restype);
        num(PLIX_FOURCC('r', 's', 'i', 'd'), static_cast<uint32_t>(e->e_resid));
        if (e->e_resname && *e->e_resname->s_name)
            xpcoll_writechunkstring(x, PLIX_FOURCC('r', 'n', 'a', 'm'), e->e_resname->s_name);
    }
    if (e->e_author && *e->e_author->s_name)
        xpcoll_writechunkstring(x, PLIX_FOURCC('a', 'u', 't', 'h'), e->e_author->s_name);
    if (e->e_creator)
        num(PLIX_FOURCC('c', 'r', 'e', 'a'), e->e_creator);
    if (e->e_creatorversion)
        num(PLIX_FOURCC('c', 'v', 'r', 's'), static_cast<uint32_t>(e->e_creatorversion));
    if (e->e_compression)
        num(PLIX_FOURCC('c', 'o', 'm', 'p'), static_cast<uint32_t>(e->e_compression));
    if (e->e_decoder && *e->e_decoder->s_name)
        xpcoll_writechunkstring(x, PLIX_FOURCC('d', 'c', 'p', 't'), e->e_decoder->s_name);
    num(PLIX_FOURCC('f', 'l', 'a', 'g'), static_cast<uint32_t>(e->e_flags));
    num(PLIX_FOURCC('m', 'd', 'a', 't'), e->e_moddate);
}

// The lambda captures nothing so that it converts to the plain function pointer xpcoll_writechunk
// takes; the entry travels through arg instead.
void xpcoll_writeentry(t_xpcoll *x, t_xpcentry *e)
{
    xpcoll_writechunk(
        x, k_dire, [](t_xpcoll *c, void *arg) { xpcoll_writedirentry(c, static_cast<t_xpcentry *>(arg)); }, e);
}

// The file must be positioned just past the last entry's data, since that position becomes the
// directory's offset and, on loading, the limit for every entry. The header fills bytes 0 to 15,
// so entry data has to begin at 16 or later to survive this.
void xpcoll_writedirectory(t_xpcoll *x)
{
    const uint64_t p = position(x);
    sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0);
    xpcoll_writeheader(x, p);
    // Writing the header moved the file position to 16, so without this seek the directory would
    // land on top of the entry data.
    sysfile_setpos_64(x->c_file, SYSFILE_FROMSTART, int64_t(p));
    xpcoll_writechunk(
        x, k_dlst,
        [](t_xpcoll *c, void *) {
            for (t_xpcentry *e = c->c_entries; e; e = e->e_next)
                xpcoll_writeentry(c, e);
        },
        nullptr);
}

} // extern "C"
