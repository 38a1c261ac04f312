/*
** Old patcher file forms and the toolfile. The reader keeps the symbols of the file in first-use order
** and refuses an index it has not seen yet; the writer keeps symbol indexes in a 1,024-bucket table.
** A write is staged: temporary name, then the target is replaced only when every byte went out, so a
** failed write never touches the old file.
*/
#include "kernel/text/toolfile.h"
#include "kernel/seams.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/charset.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_fileio.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

// The last file code: toolfile_new sets it when an open fails and bs_quit sets it at the end of
// each write, 0 included. The error messages here print it, so read it before starting another
// operation.
long g_bf_fileerror = 0;
// Set by binbuf_read to tell which form it met: 0 for text, 1 for an old binary file it refused, 2
// for a binary file with an accepted header.
long g_bf_lastform = 0;
// Nonzero after a header with BF_VERSION_LOCKED is opened, and during the evaluation in
// bf_singlefast, which leaves it at 0.
long g_bf_cantunlock = 0;
// Answer of the last bf_chktype that could read a header: 0 when the fourth byte is 1, else 1.
long g_bf_newformat = 0;

namespace {

const long BUCKETS = 1024;
const long SYMTAB_STEP = 1024;
const long NAME_MAX_CHARS = 255;
// A temporary name must stay below this length, so it has at most 31 characters.
const long TEMPNAME_LIMIT = 32;

plixclass *g_toolfile_class = nullptr;

// A link in a bucket's chain. The index is the symbol's place in first-use order, which is the
// number the file stores.
struct WriteEntry {
    symbol *sym;
    long index;
    WriteEntry *next;
};

// The reader and the writer share this one state, tf and binary included, so a read or write must
// be closed before the next one opens. Loaders therefore close the reader before they evaluate
// what they read.
struct BfState {
    t_toolfile *tf = nullptr;
    short binary = 0;
    // reading
    symbol **syms = nullptr;
    long nsyms = 0, symcap = 0;
    // Stays set once a read fails, until bf_openfromtoolfile starts the next read. bf_closeread
    // leaves it alone.
    bool failed = false;
    // writing
    WriteEntry **buckets = nullptr;
    long wcount = 0;
    char target[NAME_MAX_CHARS + 1] = {};
    char temp[NAME_MAX_CHARS + 32] = {};
    short path = 0;
    bool writing = false;
    // Grows with each temporary name tried and is not reset between writes, so a later write goes
    // on with new numbers.
    long serial = 0;
};

BfState s_bf;

// With no file handle the toolfile works on t_mem. A toolfile whose file was closed also counts as
// memory, with t_mem null unless toolfile_burp filled it.
bool memory_mode(const t_toolfile *x) { return !x->t_fh; }

// Writes the buffered bytes; the code of the failure, 0 when all went out.
long write_buffer(t_toolfile *x)
{
    long n = long(x->t_cursor - x->t_buf);
    if (n <= 0)
        return 0;
    long err = 0;
    if (memory_mode(x)) {
        err = x->t_mem ? sysmem_ptrandhand(x->t_buf, x->t_mem, t_ptr_size(n)) : -1;
    } else {
        t_ptr_size count = t_ptr_size(n);
        err = sysfile_write(x->t_fh, &count, x->t_buf);
        // A short write without an error code still counts as a failure, because the missing bytes
        // would go unnoticed.
        if (!err && count != t_ptr_size(n))
            err = -1;
    }
    // The buffer is emptied even after a failure, so its bytes are gone and the caller must record
    // the code, as toolfile_putc and toolfile_flush do in t_err.
    x->t_cursor = x->t_buf;
    return err;
}

// Closes the toolfile's file; the close code (a staged write replaces its target only here).
long toolfile_close_file(t_toolfile *x)
{
    long err = 0;
    if (x->t_fh && !x->t_noclose)
        err = sysfile_close(x->t_fh);
    // Clearing the handle makes a second call do nothing and answer 0, so the free method can run
    // after an explicit close.
    x->t_fh = nullptr;
    return err;
}

t_toolfile *toolfile_make(void)
{
    toolfile_initclass();
    t_toolfile *x = static_cast<t_toolfile *>(object_alloc(g_toolfile_class));
    if (!x)
        return nullptr;
    x->t_fh = nullptr;
    x->t_eof = x->t_writing = x->t_path = 0;
    // With the cursor at the read end, the first toolfile_getc finds nothing buffered and refills
    // from the file.
    x->t_cursor = x->t_readend = x->t_buf;
    x->t_writelimit = x->t_buf + TOOLFILE_BUFSIZE;
    x->t_err = x->t_readerr = 0;
    x->t_mem = nullptr;
    x->t_savedlock = 0;
    x->t_noclose = 0;
    x->t_version = 0;
    x->t_ownsmem = 0;
    return x;
}

// Prints the first failure of a read and stays silent after it, since one missing byte can make
// several callers fail in turn.
void read_fail(const char *what, long a = 0, long b = 0)
{
    if (!s_bf.failed)
        error(what, a, b);
    s_bf.failed = true;
}

// A byte of the atom being read; a missing byte marks the read as failed.
int payload_byte()
{
    int c = toolfile_getc(s_bf.tf);
    if (c < 0)
        read_fail("binary file ends inside an atom");
    return c;
}

// The symbol of an index; a new one's text follows at once. Null (read failed) for an unknown index.
symbol *symbol_at(t_atom_long idx)
{
    if (idx >= 0 && idx < s_bf.nsyms)
        return s_bf.syms[idx];
    // With 3 symbols known, 0 to 2 were answered above, 3 introduces a new symbol whose text comes
    // next, and 4 or -1 is refused. bf_getsym stores the new one at position 3, so index and
    // position stay equal.
    if (idx != s_bf.nsyms) {
        read_fail("binary file refers to symbol %ld, but only %ld symbols came before", long(idx), s_bf.nsyms);
        return nullptr;
    }
    return bf_getsym();
}

void free_write_table()
{
    // The table is missing when its allocation failed or no write was opened, and bs_quit calls
    // this in both cases.
    if (!s_bf.buckets)
        return;
    for (long i = 0; i < BUCKETS; i++) {
        WriteEntry *e = s_bf.buckets[i];
        while (e) {
            WriteEntry *next = e->next;
            sysmem_freeptr(e);
            e = next;
        }
    }
    sysmem_freeptr(s_bf.buckets);
    s_bf.buckets = nullptr;
}

// Writes the low byte first: 0x0102 in two bytes goes out as 02 01, the order bf_getlong puts
// together again. A write failure is left in t_err for bf_closewrite to find.
void put_le(uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        toolfile_putc(s_bf.tf, int((v >> (8 * i)) & 0xFF));
}

bool file_exists(const char *name, short path)
{
    char full[SEAM_MAX_PATH_CHARS];
    return seam_path_topathname(path, name, full) == 0;
}

// Reads every atom of the open reader into a growing block (1,024 atoms, then 2,048 more at a time).
atom *read_all(long *count, bool macroman)
{
    long cap = 1024, n = 0;
    atom *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom) * size_t(cap)));
    if (!av)
        return nullptr;
    atom a;
    // A nonzero answer ends the loop both at the end of the data and on a failure, so callers must
    // ask bf_readfailed before they use the atoms. A null result means that memory ran out.
    while (!bf_getatom(&a)) {
        if (n == cap) {
            atom *bigger = reinterpret_cast<atom *>(sysmem_resizeptr(av, sizeof(atom) * size_t(cap + 2048)));
            // After a failed resize the old block is still held, so it is freed here.
            if (!bigger) {
                sysmem_freeptr(av);
                return nullptr;
            }
            av = bigger;
            cap += 2048;
        }
        // Converts the atom's copy and not the reader's symbol table, so a symbol used twice is
        // converted from its original text both times and never twice over.
        if (macroman && (a.a_type == A_SYM || a.a_type == A_DOLLSYM))
            a.a_w.w_sym = charset_macromantoutf8_sym(a.a_w.w_sym);
        av[n++] = a;
    }
    *count = n;
    return av;
}

void *evaluate_atoms(long n, atom *av, short argc, atom *argv)
{
    // Atoms that begin with the table symbol are data and not a message: they are gathered into a
    // handle from which a table is built, and argc and argv play no part. Other atoms go to aeval.
    if (n > 0 && av[0].a_type == A_SYM && av[0].a_w.w_sym == csym_table) {
        t_handle h = nullptr;
        long count = 0;
        if (atombuf_gethandle(n, av, &h, &count, csym_table))
            return nullptr;
        void *r = seam_tabfromhandle(h, nullptr, count);
        sysmem_freehandle(h);
        return r;
    }
    return aeval(n, av, argc, argv, nullptr);
}

} // namespace

extern "C" {

/* ---- Toolfile ------------------------------------------------------------------------------------- */

void toolfile_initclass(void)
{
    static std::once_flag once;
    // toolfile_make calls this each time, so no startup order is needed. Threads arriving together
    // wait until the class is registered and then share it.
    std::call_once(once, [] {
        plixclass *c = class_new("toolfile", PLIX_METHOD(toolfile_new), PLIX_METHOD(toolfile_free),
                                 sizeof(t_toolfile), nullptr, 0);
        class_register(csym_box, c);
        g_toolfile_class = c;
    });
}

// A nonzero type creates a file of that type for writing, and 0 opens an existing one for reading.
// On failure the result is null and the reason is in g_bf_fileerror.
t_toolfile *toolfile_new(const char *name, short path, t_fourcc type)
{
    t_filehandle fh = nullptr;
    short err = type ? seam_path_createsysfile(name, path, type, &fh) : seam_path_opensysfile(name, path, &fh, SEAM_PATH_READ_PERM);
    if (err || !fh) {
        // An open that reports success but gives no handle is recorded as -1, so a failure never
        // leaves 0 behind.
        g_bf_fileerror = err ? err : -1;
        return nullptr;
    }
    // Sets the length to zero, so that shorter new content leaves no tail of earlier bytes.
    if (type)
        sysfile_seteof(fh, 0);
    t_toolfile *x = toolfile_make();
    if (!x) {
        sysfile_close(fh);
        g_bf_fileerror = -1;
        return nullptr;
    }
    x->t_fh = fh;
    x->t_path = path;
    x->t_writing = type ? 1 : 0;
    return x;
}

// Reads straight from the caller's handle without copying it. The caller keeps ownership and must
// keep the handle until the toolfile is freed; a null result leaves the handle untouched.
t_toolfile *toolfile_fromhandle(t_handle h, long size)
{
    t_toolfile *x = toolfile_make();
    if (!x)
        return nullptr;
    x->t_mem = h;
    // The cursor points into the block, so the block is locked against moving. toolfile_free puts
    // the earlier lock state back.
    x->t_savedlock = sysmem_lockhandle(h, 1);
    x->t_cursor = *h;
    x->t_readend = *h + size;
    x->t_noclose = 1;
    return x;
}

void toolfile_free(t_toolfile *x)
{
    if (!x)
        return;
    if (x->t_writing) {
        // The code is dropped here, so a writer that must know about a failure flushes and closes
        // first, as bf_closewrite does.
        write_buffer(x);
        if (!memory_mode(x))
            toolfile_close_file(x);
    } else if (memory_mode(x)) {
        // Memory taken over by toolfile_burp is freed, while a borrowed handle just gets its old
        // lock state back.
        if (x->t_mem && x->t_ownsmem)
            toolfile_freedata(x);
        else if (x->t_mem)
            sysmem_lockhandle(x->t_mem, x->t_savedlock);
    } else {
        toolfile_close_file(x);
    }
}

int toolfile_getc(t_toolfile *x)
{
    // The cast keeps a byte of 255 apart from the -1 that means the end.
    if (x->t_cursor < x->t_readend)
        return (unsigned char)*x->t_cursor++;
    if (memory_mode(x) || x->t_eof)
        return -1;
    t_ptr_size count = TOOLFILE_BUFSIZE;
    t_plixerr err = sysfile_read(x->t_fh, &count, x->t_buf);
    if (err && err != SYSFILE_EOF) {
        x->t_readerr = 1;
        x->t_eof = 1; // the next refill reports the end
    }
    // The count decides and not the code: a read that reports the end of the file together with
    // some bytes still delivers those bytes first.
    if (count == 0) {
        x->t_eof = 1;
        x->t_cursor = x->t_readend = x->t_buf;
        return -1;
    }
    x->t_cursor = x->t_buf;
    x->t_readend = x->t_buf + count;
    return (unsigned char)*x->t_cursor++;
}

long toolfile_fread(t_toolfile *x, void *dst, long n)
{
    char *out = static_cast<char *>(dst);
    long done = 0;
    while (done < n) {
        // Copies whole runs from the buffer and calls toolfile_getc just to refill it. For the 4
        // header bytes of a newly opened file, the first pass gets one byte through the refill and
        // the second copies the other three. The result is below n when the data ends early.
        long avail = long(x->t_readend - x->t_cursor);
        if (avail > 0) {
            long k = avail < n - done ? avail : n - done;
            std::memcpy(out + done, x->t_cursor, size_t(k));
            x->t_cursor += k;
            done += k;
            continue;
        }
        int c = toolfile_getc(x);
        if (c < 0)
            break;
        out[done++] = char(c);
    }
    return done;
}

long toolfile_putc(t_toolfile *x, int c)
{
    // The buffer is written out when a byte arrives that no longer fits, so the last bytes stay in
    // it until a flush. On failure the new byte is not stored. Later calls may succeed again, but
    // t_err keeps the failure.
    if (x->t_cursor >= x->t_writelimit && write_buffer(x)) {
        x->t_err = -1;
        return -1;
    }
    *x->t_cursor++ = char(c);
    return 0;
}

long toolfile_fwrite(t_toolfile *x, const void *src, long n)
{
    const unsigned char *p = static_cast<const unsigned char *>(src);
    for (long i = 0; i < n; i++)
        if (toolfile_putc(x, p[i]))
            return i;
    return n;
}

void toolfile_flush(t_toolfile *x)
{
    if (x->t_writing && write_buffer(x))
        x->t_err = -1; // remembered so a staged write does not replace its target
}

void toolfile_seek(t_toolfile *x, long pos)
{
    // Pending bytes belong at the old position, so they must go out before the file position
    // moves.
    if (x->t_writing)
        toolfile_flush(x);
    if (memory_mode(x)) {
        if (x->t_mem) {
            long size = long(x->t_readend - *x->t_mem);
            // A position outside the block is clamped: with 10 bytes, -1 goes to 0 and 12 goes to
            // 10, where the next read reports the end.
            x->t_cursor = *x->t_mem + (pos < 0 ? 0 : pos > size ? size : pos);
        }
    } else {
        sysfile_setpos(x->t_fh, SYSFILE_FROMSTART, pos);
        // Drops what was buffered, or the next read would return bytes from the old position.
        if (!x->t_writing)
            x->t_cursor = x->t_readend = x->t_buf;
    }
    x->t_eof = 0;
    x->t_readerr = 0;
}

short toolfile_error(t_toolfile *x)
{
    return x->t_err;
}

long toolfile_length(t_toolfile *x)
{
    if (memory_mode(x))
        return x->t_mem ? long(x->t_readend - *x->t_mem) : 0;
    uint64_t size = 0;
    sysfile_geteof(x->t_fh, &size);
    return long(size);
}

// Turns an open reader into a memory reader: the unread buffered bytes and the rest of the file go
// into one block and the file is closed. Answers -1 for a writer, a memory toolfile or a failure,
// and the file then stays open.
long toolfile_burp(t_toolfile *x)
{
    if (memory_mode(x) || x->t_writing)
        return -1;
    long buffered = long(x->t_readend - x->t_cursor);
    t_handle rest = nullptr;
    t_plixerr err = sysfile_readtohandle(x->t_fh, &rest);
    if (err == SYSFILE_EOF) // nothing after the buffered bytes
        err = 0;
    if (!rest && !err)
        rest = sysmem_newhandle(0);
    if (err || !rest) {
        sysmem_freehandle(rest);
        x->t_readerr = 1;
        return -1;
    }
    // The buffered bytes come before what was just read, so they go in front. This must precede
    // the lock and the use of *rest, because growing the block can move it.
    if (buffered > 0 && sysmem_ptrbeforehand(x->t_cursor, rest, t_ptr_size(buffered))) {
        sysmem_freehandle(rest);
        return -1;
    }
    toolfile_close_file(x);
    x->t_mem = rest;
    // Makes toolfile_free release the block and not merely unlock it.
    x->t_ownsmem = 1;
    x->t_savedlock = 0;
    sysmem_lockhandle(rest, 1);
    x->t_cursor = *rest;
    x->t_readend = *rest + sysmem_handlesize(rest);
    x->t_eof = 0;
    return 0;
}

// Frees the block whoever owns it, so the holder of a borrowed handle must not free it again.
// Afterwards reads find an empty range and report the end.
void toolfile_freedata(t_toolfile *x)
{
    if (!x->t_mem)
        return;
    sysmem_lockhandle(x->t_mem, 0);
    sysmem_freehandle(x->t_mem);
    x->t_mem = nullptr;
    x->t_ownsmem = 0;
    x->t_cursor = x->t_readend = x->t_buf;
}

long toolfile_check(t_toolfile *x, long version)
{
    x->t_version = version;
    return (version == BF_VERSION || version == BF_VERSION_LOCKED) ? 0 : 1;
}

/* ---- Binary writer -------------------------------------------------------------------------------- */

long bs_index(symbol *s)
{
    unsigned long sum = 0, running = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s->s_name); *p; p++) {
        // Summing the running sums makes the order of characters count: "ab" gives 97 + 195 = 292
        // and "ba" gives 98 + 195 = 293, so they fall into different buckets.
        running += *p;
        sum += running;
    }
    long bucket = long(sum % BUCKETS);
    for (WriteEntry *e = s_bf.buckets[bucket]; e; e = e->next)
        if (e->sym == s)
            return e->index;
    WriteEntry *e = reinterpret_cast<WriteEntry *>(sysmem_newptr(sizeof(WriteEntry)));
    if (!e)
        return -1;
    e->sym = s;
    e->index = s_bf.wcount++;
    e->next = s_bf.buckets[bucket];
    s_bf.buckets[bucket] = e;
    return e->index;
}

// Picks the shortest form. With kinds 1 and 5, 7 is the single byte 57, 200 is 11 C8, -2 is 12 FE
// FF and 70000 is 14 70 11 01 00. The high half of the first byte is the kind, the low half the
// value or the number of bytes that follow.
void bf_putint32(long fullkind, long smallkind, int32_t v)
{
    if (v >= 0 && v <= 15) {
        toolfile_putc(s_bf.tf, int((smallkind << 4) | v));
    } else if (v >= 16 && v <= 255) {
        toolfile_putc(s_bf.tf, int((fullkind << 4) | 1));
        toolfile_putc(s_bf.tf, v);
    } else if (v >= -32768 && v <= 32767) {
        toolfile_putc(s_bf.tf, int((fullkind << 4) | 2));
        put_le(uint32_t(v), 2);
    } else {
        toolfile_putc(s_bf.tf, int((fullkind << 4) | 4));
        put_le(uint32_t(v), 4);
    }
}

long bf_opentowrite(const char *name, short path, short binary)
{
    if (!binary) {
        bug("bf_opentowrite");
        return 1;
    }
    if (!name || std::strlen(name) > size_t(NAME_MAX_CHARS)) {
        error("%s: error %d creating file", name ? name : "", -1);
        return 1;
    }
    // A temporary name that is not taken, so no file of the user's is written over.
    bool plain = !seam_path_namehasseparators(name, nullptr);
    bool found = false;
    // Just a name without separators gets a temporary name: "patch" with serial 7 becomes
    // "patch7". Names already in use are skipped, for at most 100 tries.
    for (int tries = 0; plain && tries < 100 && !found; tries++) {
        std::snprintf(s_bf.temp, sizeof s_bf.temp, "%s%ld", name, ++s_bf.serial);
        found = std::strlen(s_bf.temp) < size_t(TEMPNAME_LIMIT) && !file_exists(s_bf.temp, path);
        // The serial only grows, so further tries could not give a shorter name.
        if (std::strlen(s_bf.temp) >= size_t(TEMPNAME_LIMIT))
            break;
    }
    // The file is then created under the target's own name, and bs_quit finds both names equal and
    // replaces nothing.
    if (!found)
        std::snprintf(s_bf.temp, sizeof s_bf.temp, "%s", name);
    seam_path_setexistingfile(name, path);
    s_bf.tf = toolfile_new(s_bf.temp, path, BF_TYPE_BINARY);
    seam_path_setexistingfile(nullptr, 0);
    if (!s_bf.tf) {
        error("%s: error %ld creating file", name, g_bf_fileerror);
        return 1;
    }
    s_bf.binary = binary;
    // The version must come before any atom, because bf_openfromtoolfile reads these four bytes
    // first.
    put_le(BF_VERSION, 4);
    s_bf.buckets = reinterpret_cast<WriteEntry **>(sysmem_newptrclear(sizeof(WriteEntry *) * BUCKETS));
    if (!s_bf.buckets) {
        s_bf.tf->t_err = -1; // nothing may replace the target
        bf_closewrite(-1);
        error("%s: error %d creating file", name, -1);
        return 1;
    }
    s_bf.wcount = 0;
    std::snprintf(s_bf.target, sizeof s_bf.target, "%s", name);
    s_bf.path = path;
    // Set last, so bs_quit replaces a target only for a write that was opened completely.
    s_bf.writing = true;
    return 0;
}

// Gives no result: failures gather in t_err and come out of bf_closewrite.
void bf_putatom(const atom *a, long v1, long v2)
{
    (void)v1;
    (void)v2;
    if (!s_bf.binary || !s_bf.tf) {
        bug("no text yet");
        return;
    }
    switch (a->a_type) {
    case A_LONG: {
        t_atom_long v = a->a_w.w_long;
        if (v > INT32_MAX || v < INT32_MIN)
            warn("bf_putatom: atom contains value too big for binbuf!");
        // Keeps the low 32 bits, so 4294967301 is stored as 5 after the warning.
        bf_putint32(1, 5, int32_t(uint32_t(uint64_t(v))));
        break;
    }
    case A_FLOAT: {
        // The file holds 32-bit floats, so a double loses precision: 0.1 comes back as about
        // 0.1000000015.
        float f = float(a->a_w.w_float);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        toolfile_putc(s_bf.tf, 0x24);
        put_le(bits, 4);
        break;
    }
    case A_SYM:
    case A_DOLLSYM: {
        symbol *s = a->a_w.w_sym ? a->a_w.w_sym : csym_emptyname;
        long before = s_bf.wcount;
        long idx = bs_index(s);
        if (idx < 0) {
            s_bf.tf->t_err = -1;
            return;
        }
        if (a->a_type == A_SYM)
            bf_putint32(3, 7, int32_t(idx));
        else
            bf_putint32(13, 9, int32_t(idx));
        // The text and its zero byte follow just the first use. The symbols a, b, a are written as
        // 70 61 00, 71 62 00, 70, and symbol_at expects a text exactly where a new index appears.
        if (s_bf.wcount != before)
            toolfile_fwrite(s_bf.tf, s->s_name, long(std::strlen(s->s_name)) + 1);
        break;
    }
    case A_SEMI:
        toolfile_putc(s_bf.tf, 0xA0);
        break;
    case A_COMMA:
        toolfile_putc(s_bf.tf, 0xB0);
        break;
    case A_DOLLAR:
        // There is room for four bits, so the number must be 0 to 15.
        toolfile_putc(s_bf.tf, int(0xC0 | (a->a_w.w_long & 15)));
        break;
    default:
        bug("bf_putatom");
        break;
    }
}

// Ends a write, and a nonzero err abandons it. The order matters: flush, collect the error, mark
// the file, then close, because the close is what puts the written file in place. The first
// failure is the one returned.
long bf_closewrite(long err)
{
    t_toolfile *tf = s_bf.tf;
    if (tf) {
        // Flush and close here rather than in the free method, so a failure of either is seen.
        toolfile_flush(tf);
        if (!err)
            err = toolfile_error(tf);
        if (err && tf->t_fh)
            tf->t_fh->f_writeerror = err; // the staged file must not replace anything
        long closeerr = toolfile_close_file(tf);
        if (!err)
            err = closeerr;
        // With the file closed and the writing mark gone, the free method has nothing left to
        // write or close.
        tf->t_writing = 0;
        object_free(tf);
        s_bf.tf = nullptr;
    }
    return bs_quit(err);
}

long bs_quit(long err)
{
    free_write_table();
    // The target is replaced only after a clean write that used a separate temporary name. That
    // name is then deleted, and a failure of either step becomes the result.
    if (err == 0 && s_bf.writing && std::strcmp(s_bf.temp, s_bf.target) != 0) {
        err = seam_path_overwritefile(s_bf.temp, s_bf.path, s_bf.target, s_bf.binary ? BF_TYPE_BINARY : BF_TYPE_TEXT);
        if (!err)
            err = seam_path_deletefile(s_bf.temp, s_bf.path);
    }
    g_bf_fileerror = err;
    s_bf.writing = false;
    s_bf.binary = 0;
    return err;
}

/* ---- Binary reader -------------------------------------------------------------------------------- */

t_toolfile *bf_chktype(const char *name, short path)
{
    t_toolfile *tf = toolfile_new(name, path, 0);
    if (!tf) {
        error("%s: error %ld opening file", name, g_bf_fileerror);
        return nullptr;
    }
    unsigned char hdr[4];
    if (toolfile_fread(tf, hdr, 4) < 4) {
        error("%s: error %d reading file", name, tf->t_readerr ? -1 : SYSFILE_EOF);
        object_free(tf);
        return nullptr;
    }
    // Goes back to the start, because bf_openfromtoolfile reads the header again itself.
    toolfile_seek(tf, 0);
    g_bf_newformat = hdr[3] != 1;
    return tf;
}

// Answers 0 when the header could be read, whatever the form; the form itself is in
// g_bf_newformat.
long bf_newformat(const char *name, short path)
{
    t_toolfile *tf = bf_chktype(name, path);
    if (!tf)
        return 1;
    object_free(tf);
    return 0;
}

// On success the reader takes over tf and bf_closeread frees it. On failure, answered as 1, tf
// still belongs to the caller.
long bf_openfromtoolfile(t_toolfile *tf, short binary)
{
    unsigned char hdr[4];
    long version = -1;
    if (toolfile_fread(tf, hdr, 4) == 4)
        version = long(int32_t(uint32_t(hdr[0]) | uint32_t(hdr[1]) << 8 | uint32_t(hdr[2]) << 16 |
                               uint32_t(hdr[3]) << 24));
    if (toolfile_check(tf, version))
        return 1;
    s_bf.syms = reinterpret_cast<symbol **>(sysmem_newptr(sizeof(symbol *) * SYMTAB_STEP));
    if (!s_bf.syms)
        return 1;
    s_bf.symcap = SYMTAB_STEP;
    s_bf.nsyms = 0;
    s_bf.failed = false;
    s_bf.tf = tf;
    s_bf.binary = binary;
    g_bf_cantunlock = version == BF_VERSION_LOCKED;
    return 0;
}

t_atom_long bf_getlong(long size)
{
    uint32_t v = 0;
    int n = size == 1 ? 1 : size == 2 ? 2 : size == 4 ? 4 : 0;
    if (!n) {
        error("bf_getlong: data size error %ld", size);
        return 0;
    }
    for (int i = 0; i < n; i++) {
        int c = payload_byte();
        if (c < 0)
            return 0;
        v |= uint32_t(c) << (8 * i);
    }
    if (n == 1)
        return t_atom_long(v);
    // Two and four bytes are signed: FE FF gives -2, while the single byte C8 gives 200.
    if (n == 2)
        return t_atom_long(int16_t(uint16_t(v)));
    return t_atom_long(int32_t(v));
}

symbol *bf_getsym(void)
{
    char buf[BF_SYMTEXT_MAX + 1];
    long n = 0;
    for (;;) {
        int c = payload_byte();
        if (c < 0)
            return nullptr;
        if (c == 0)
            break;
        // Bytes beyond the limit are still read but dropped, so that the next atom starts at the
        // right place.
        if (n < BF_SYMTEXT_MAX)
            buf[n++] = char(c);
    }
    buf[n] = 0;
    symbol *s = gensym(buf);
    if (s_bf.nsyms == s_bf.symcap) {
        symbol **bigger =
            reinterpret_cast<symbol **>(sysmem_resizeptr(s_bf.syms, sizeof(symbol *) * size_t(s_bf.symcap + SYMTAB_STEP)));
        if (!bigger) {
            read_fail("binary file: out of memory for its symbols");
            return nullptr;
        }
        s_bf.syms = bigger;
        s_bf.symcap += SYMTAB_STEP;
    }
    // The position in this table is the symbol's index in the file, so every new symbol must be
    // added, in reading order.
    s_bf.syms[s_bf.nsyms++] = s;
    return s;
}

long bf_readfailed(void)
{
    return s_bf.failed ? 1 : 0;
}

// Reads one atom: the high half of the first byte selects the kind, the low half holds a small
// value or a size. Answers 0 for an atom and -1 at the end or on a failure, which bf_readfailed
// tells apart.
long bf_getatom(atom *a)
{
    a->a_type = A_NOTHING;
    a->a_w.w_long = 0;
    if (!s_bf.binary || !s_bf.tf) {
        bug("no text yet");
        return -1;
    }
    if (s_bf.failed)
        return -1;
    int c = toolfile_getc(s_bf.tf);
    if (c < 0) {
        if (s_bf.tf->t_readerr)
            read_fail("binary file: read failed");
        return -1;
    }
    long p = c & 15;
    symbol *s = nullptr;
    switch (c >> 4) {
    case 0x1:
        a->a_w.w_long = bf_getlong(p);
        a->a_type = A_LONG;
        break;
    case 0x2: {
        if (p != 4)
            error("unknown floating-point size");
        uint32_t bits = 0;
        for (int i = 0; i < 4; i++) {
            int b = payload_byte();
            bits |= uint32_t(b < 0 ? 0 : b) << (8 * i);
        }
        float f;
        std::memcpy(&f, &bits, sizeof f);
        a->a_w.w_float = double(f);
        a->a_type = A_FLOAT;
        break;
    }
    case 0x3:
    case 0xD: {
        t_atom_long idx = bf_getlong(p);
        // After a failure bf_getlong answers 0, which would otherwise be taken for the first
        // symbol.
        if (s_bf.failed)
            break;
        s = symbol_at(idx);
        a->a_type = (c >> 4) == 0x3 ? A_SYM : A_DOLLSYM;
        a->a_w.w_sym = s;
        break;
    }
    case 0x5:
        a->a_type = A_LONG;
        a->a_w.w_long = p;
        break;
    case 0x7:
    case 0x9:
        s = symbol_at(p);
        a->a_type = (c >> 4) == 0x7 ? A_SYM : A_DOLLSYM;
        a->a_w.w_sym = s;
        break;
    case 0xA:
        a->a_type = A_SEMI;
        break;
    case 0xB:
        a->a_type = A_COMMA;
        break;
    case 0xC:
        a->a_type = A_DOLLAR;
        a->a_w.w_long = p;
        break;
    default:
        error("bad file byte %d", c);
        a->a_type = A_NOTHING;
        return -1;
    }
    // One check for all kinds: an atom that was cut short is cleared and never handed out.
    if (s_bf.failed) {
        a->a_type = A_NOTHING;
        a->a_w.w_long = 0;
        return -1;
    }
    return 0;
}

// Frees the toolfile as well, and with it the file or the memory it owns, so callers must not free
// tf after a successful open.
void bf_closeread(void)
{
    if (s_bf.tf)
        object_free(s_bf.tf);
    s_bf.tf = nullptr;
    sysmem_freeptr(s_bf.syms);
    s_bf.syms = nullptr;
    s_bf.nsyms = s_bf.symcap = 0;
    s_bf.binary = 0;
}

void *bf_fastload(const char *name, short path, short binary, short argc, atom *argv)
{
    t_toolfile *tf = toolfile_new(name, path, 0);
    if (!tf) {
        error("%s: can't open, error %ld", name, g_bf_fileerror);
        return nullptr;
    }
    // Nothing has been read yet, so the block in memory begins with the header checked next.
    toolfile_burp(tf);
    if (bf_openfromtoolfile(tf, binary)) {
        error("%s: can't open, bad header.", name);
        object_free(tf);
        return nullptr;
    }
    long n = 0;
    atom *av = read_all(&n, true);
    bool failed = bf_readfailed();
    bf_closeread();
    if (!av) {
        error("%s: can't read, out of memory", name);
        return nullptr;
    }
    // Atoms from a failed read are thrown away whole, so a partial message is never evaluated.
    if (failed) {
        seam_readerror(name);
        sysmem_freeptr(av);
        return nullptr;
    }
    void *r = evaluate_atoms(n, av, argc, argv);
    sysmem_freeptr(av);
    return r;
}

// Takes ownership of h and frees it on every path, including those that return null.
void *bf_singlefast(t_handle h, long size, short argc, atom *argv)
{
    t_toolfile *tf = toolfile_fromhandle(h, size);
    if (!tf) {
        sysmem_freehandle(h);
        return nullptr;
    }
    void *r = nullptr;
    if (!bf_openfromtoolfile(tf, 1)) {
        long n = 0;
        atom *av = read_all(&n, false);
        bool failed = bf_readfailed();
        bf_closeread();
        if (av && !failed) {
            g_bf_cantunlock = 1;
            r = aeval(n, av, argc, argv, nullptr);
            g_bf_cantunlock = 0;
        }
        sysmem_freeptr(av);
    } else {
        object_free(tf);
    }
    // The toolfile points into this block and restores its lock state when freed, so it has to be
    // gone before the block is.
    sysmem_freehandle(h);
    return r;
}

/* ---- Message-buffer files ------------------------------------------------------------------------- */

long binbuf_oldread(struct _binbuf *b, t_toolfile *tf, const char *name)
{
    (void)b;
    long len = toolfile_length(tf);
    t_handle h = sysmem_newhandle(t_ptr_size(len > 0 ? len : 0));
    if (!h) {
        error("%s: can't load, out of memory", name);
    } else if (toolfile_fread(tf, *h, len) != len) {
        error("%s: error reading file", name);
    } else {
        error("%s: can't read old format files", name);
    }
    sysmem_freehandle(h);
    object_free(tf);
    return 1;
}

// Replaces the contents of b and answers 0. Failures give -1, except that an old-format file or a
// buffer that cannot grow gives 1.
long binbuf_read(struct _binbuf *b, const char *name, short path, short binary)
{
    binbuf_clear(b);
    if (binary) {
        t_toolfile *tf = bf_chktype(name, path);
        if (!tf)
            return -1;
        if (!g_bf_newformat) {
            g_bf_lastform = 1;
            return binbuf_oldread(b, tf, name);
        }
        if (bf_openfromtoolfile(tf, binary)) {
            error("%s: bad magic number", name);
            object_free(tf);
            return -1;
        }
        // Starts with room for 4096 bytes to spare early growth; the end of the read cuts the
        // block to the bytes used.
        sysmem_resizehandle(b->b_data, 4096);
        __atomic_store_n(&g_binbuf_error, 0L, __ATOMIC_RELAXED);
        atom a;
        long grew = 0;
        while (!bf_getatom(&a))
            if ((grew = binbuf_insq(b, 1, &a, 1, 1)) != 0)
                break;
        bool failed = bf_readfailed();
        g_bf_lastform = 2;
        bf_closeread();
        if (failed) {
            binbuf_clear(b);
            seam_readerror(name);
            return -1;
        }
        // The loop also ends when an insert fails, and grew tells that apart from the normal end
        // of the data.
        if (grew) {
            binbuf_clear(b);
            return 1;
        }
        sysmem_resizehandle(b->b_data, t_ptr_size(b->b_used));
        return 0;
    }
    t_filehandle fh = nullptr;
    short err = seam_path_opensysfile(name, path, &fh, SEAM_PATH_READ_PERM);
    t_handle h = nullptr;
    if (!err)
        err = short(sysfile_readtohandle(fh, &h));
    if (fh)
        sysfile_close(fh);
    if (err || !h) {
        error("%s: can't load, error %d", name, err ? err : -1);
        sysmem_freehandle(h);
        return -1;
    }
    long fail = binbuf_dotext(b, h, long(sysmem_handlesize(h)), 1);
    sysmem_freehandle(h);
    if (fail) {
        error("%s: can't load, out of memory", name);
        return -1;
    }
    g_bf_lastform = 0;
    return 0;
}

long binbuf_writefiletype(struct _binbuf *b, const char *name, short path, short binary)
{
    if (binary) {
        if (bf_opentowrite(name, path, binary))
            return 1;
        long ti = 0, doff = 0;
        atom a;
        while (!binbuf_getatom(b, &ti, &doff, &a))
            bf_putatom(&a, ti, doff);
        // bf_putatom reports nothing, so this is where a failed write of any atom is seen.
        long err = bf_closewrite(0);
        if (err) {
            error("%s: error %ld writing file", name, err);
            return 1;
        }
        return 0;
    }
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    if (!h || binbuf_totext(b, h, &size)) {
        error("%s: out of memory before writing file", name);
        sysmem_freehandle(h);
        return 1;
    }
    // sysfile_writetextfile gets no length, so the handle itself must be exactly as long as the
    // text.
    sysmem_resizehandle(h, t_ptr_size(size));
    t_filehandle fh = nullptr;
    short err = seam_path_createsysfile(name, path, BF_TYPE_TEXT, &fh);
    if (err || !fh) {
        error("%s: error %d creating file: %s", name, err ? err : -1, platform_fileio_reason(err ? err : -1));
        sysmem_freehandle(h);
        return 1;
    }
    t_plixerr werr = sysfile_writetextfile(fh, h, TEXT_LB_NATIVE);
    if (werr)
        fh->f_writeerror = werr; // keep the old file
    t_plixerr cerr = sysfile_close(fh);
    sysmem_freehandle(h);
    if (werr || cerr) {
        // The write's own code is preferred, since the close comes later and may fail as a result.
        const t_plixerr code = werr ? werr : cerr;
        error("%s: error %d writing file: %s", name, int(code), platform_fileio_reason(code));
        return 1;
    }
    return 0;
}

long binbuf_write(struct _binbuf *b, const char *name, short path, short binary)
{
    return binbuf_writefiletype(b, name, path, binary);
}

} // extern "C"
