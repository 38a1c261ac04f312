/*
** "obfile": one open file behind attributes and messages, for scripting code and plug-ins that read and
** write bytes, characters, strings, integers, floats, lines and whole text files. Invariants: isopen is 1
** exactly while fh holds a handle; the type list never holds more than 128 symbols; reads never ask for
** more than the bytes left before the end of the file, so a huge count cannot make a huge allocation.
*/
#include "files/files.h"
#include "files/search/search.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Bounds both the "typelist" field and the array of converted types that obfile_open keeps on the
// stack, so the two stay in step when it changes.
constexpr long OBFILE_MAXTYPES = 128;
// Bytes readline looks through for a line break when the message gives no maximum of its own.
constexpr long OBFILE_LINEMAX = 512;

// One obfile object. filename, path and filetype are inputs to an open and also its results: a
// successful obfile_open writes back what it really opened, while a failed one leaves all three
// alone.
typedef struct _obfile {
    // The header stays first, because methods receive the object's pointer and use it as a
    // t_obfile.
    object ob;
    void *obex;                           // the object-extension table, placed directly after the header
    symbol *filename;                     // "filename"
    short path;                           // "foldername": 0 until found
    // Only the first typecount entries of types are meaningful; obfile_new leaves the rest unset.
    t_atom_long typecount;                // "typelist" count
    symbol *types[OBFILE_MAXTYPES];       // "typelist"
    symbol *filetype;                     // "filetype"
    symbol *byteorder;                    // "byteorder"
    symbol *linebreak;                    // "linebreak"
    symbol *access;                       // "access"
    // Mirrors fh as a number so that the attribute can be read straight from its offset;
    // obfile_open and obfile_close change the two together.
    t_atom_long isopen;                   // "isopen"
    // Owned by this object: opened in obfile_open, released in obfile_close, null in between.
    t_filehandle fh;
} t_obfile;

// Null until obfile_init has built and registered the class; obfile_new allocates from it, so init
// has to come first.
plixclass *s_obfile_class = nullptr;

// The option words and the one-character symbols, made once by obfile_init.
symbol *s_native, *s_big, *s_little, *s_dos, *s_mac, *s_unix, *s_read, *s_write, *s_readwrite;
symbol *s_empty;
// Indexed by byte value, so readchars needs no symbol look-up per byte. Entry 0 is the empty
// symbol, as a zero byte leaves no text.
symbol *s_chars[256];

// Settled when compiling: a compiler that does not define the byte-order macros gets the
// little-endian answer.
bool host_is_big()
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return true;
#else
    return false;
#endif
}

// Multi-byte values are reversed when the file's order differs from the processor's.
bool must_swap(const t_obfile *x)
{
    // Words are compared as symbol pointers. The "native" word matches neither test and so never
    // swaps; on a little-endian processor only "big" does.
    if (x->byteorder == s_big)
        return !host_is_big();
    if (x->byteorder == s_little)
        return host_is_big();
    return false;
}

void swap16(void *p)
{
    unsigned char *b = static_cast<unsigned char *>(p);
    unsigned char t = b[0];
    b[0] = b[1];
    b[1] = t;
}

bool is_open(const t_obfile *x)
{
    // Checks the invariant between the field scripts see and the handle at every use; the handle
    // alone decides the answer.
    assert((x->isopen != 0) == (x->fh != nullptr));
    return x->fh != nullptr;
}

// Four-character types from symbols: the empty symbol is 'TEXT', others their first four characters,
// padded on the right with blanks.
t_fourcc sym2type(symbol *s)
{
    if (!s || !s->s_name || !s->s_name[0])
        return PLIX_FOURCC('T', 'E', 'X', 'T');
    // Unsigned, so that a byte above 0x7F is not sign-extended on its way into the code. A short
    // name keeps its blanks: "bin" gives 'bin '.
    unsigned char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && s->s_name[i]; i++)
        c[i] = static_cast<unsigned char>(s->s_name[i]);
    return PLIX_FOURCC(c[0], c[1], c[2], c[3]);
}

// A type as a symbol: its four characters, high byte first, blanks kept ('bin ' reads "bin "); a zero
// byte ends the text, as it would any C text.
symbol *type2sym(t_fourcc t)
{
    char s[5];
    // The shifts run 24, 16, 8, 0: for 0x54455854 they give 0x54, 0x45, 0x58, 0x54, which reads
    // "TEXT".
    for (int i = 0; i < 4; i++)
        s[i] = static_cast<char>((t >> (24 - 8 * i)) & 0xFF);
    s[4] = 0;
    return gensym(s);
}

// Converts the accepted types for the look-up and answers how many there are. out needs room for
// OBFILE_MAXTYPES entries, since only typecount limits the loop.
long obfile_typelistconvert(const t_obfile *x, t_fourcc *out)
{
    long n = static_cast<long>(x->typecount);
    assert(n >= 0 && n <= OBFILE_MAXTYPES);
    for (long i = 0; i < n; i++)
        out[i] = sym2type(x->types[i]);
    return n;
}

// Shared by the close message, by every open and by the destructor. Closing an object that holds
// no file does nothing, so callers need not check first.
void obfile_close(t_obfile *x)
{
    if (!x->fh)
        return;
    t_plixerr err = sysfile_close(x->fh);
    if (err)
        object_error(&x->ob, "error %ld writing %s: the file is left as it was", static_cast<long>(err),
                     x->filename ? x->filename->s_name : "");
    // Cleared even when the close reported an error, so the same handle is never closed a second
    // time.
    x->fh = nullptr;
    x->isopen = 0;
}

// Splits a name at its last "/", ":" or "\": the folder part keeps its separator.
void split_last(const char *name, char *folder, char *file)
{
    // The last separator wins: "a/b:c.txt" splits into "a/b:" and "c.txt". A name ending in a
    // separator gives an empty file part. Both buffers must hold the whole name with its
    // terminator, which obfile_open ensures by refusing names of MAX_PATH_CHARS or longer
    // beforehand.
    const char *cut = nullptr;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == ':' || *p == '\\')
            cut = p;
    if (!cut) {
        folder[0] = 0;
        std::strcpy(file, name);
        return;
    }
    size_t n = static_cast<size_t>(cut - name) + 1;
    std::memcpy(folder, name, n);
    folder[n] = 0;
    std::strcpy(file, cut + 1);
}

// Opens the file named by the attributes and answers 0, or a non-zero code. The type list matters
// only when the name has to be looked up, and the access word picks the permission. The object's
// fields are updated at the very end, once a handle is really there.
short obfile_open(t_obfile *x)
{
    t_fourcc createtype = sym2type(x->filetype);
    // Comes before the name is even checked, so an open that fails leaves the object closed, not
    // still attached to the earlier file.
    obfile_close(x);
    if (!x->filename || !x->filename->s_name[0])
        return -1;
    if (std::strlen(x->filename->s_name) >= MAX_PATH_CHARS) {
        object_error(&x->ob, "file name too long");
        return -1;
    }
    char name[MAX_PATH_CHARS];
    // A working copy: it is handed to the look-up as a writable buffer, and the symbol's own text
    // must not change.
    std::strcpy(name, x->filename->s_name);
    t_fourcc typelist[OBFILE_MAXTYPES];
    long ntypes = obfile_typelistconvert(x, typelist);

    short path = x->path;
    t_fourcc foundtype = createtype;
    short err = 0;
    bool found;
    // Only a bare name can be taken relative to the remembered folder; one with separators carries
    // its own place and goes through the look-up, as does any name while path is 0.
    if (path && !path_namehasseparators(name, nullptr)) {
        // A folder found by an earlier open: the name is opened there without a look-up.
        t_fileinfo info;
        // A folder of that name does not count as the file. The type list is not consulted here,
        // and foundtype stays the type made from "filetype".
        found = path_fileinfo(name, path, &info) == 0 && !(info.flags & PATH_FILEINFO_FOLDER);
        if (!found)
            err = -1;
    } else {
        path = 0;
        // An empty list is passed as null. The narrowing of the count is harmless because ntypes
        // is at most 128.
        err = locatefile_extended(name, &path, &foundtype, ntypes ? typelist : nullptr, static_cast<short>(ntypes));
        found = err == 0;
        if (!found)
            foundtype = createtype;
    }

    t_filehandle fh = nullptr;
    if (x->access == s_read) {
        if (!found)
            return err ? err : -1;
        err = path_opensysfile(name, path, &fh, PATH_READ_PERM);
    } else if (!found) {
        char folder[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
        split_last(x->filename->s_name, folder, file);
        path = 0;
        if (folder[0]) {
            char inner[MAX_PATH_CHARS];
            err = path_frompathname(folder, &path, inner);
            if (!err && inner[0])
                err = -1; // the part before the separator names a file, not a folder
        } else if (x->path) {
            path = x->path;
        }
        if (!err)
            err = path_createsysfile(file, path, createtype, &fh);
        if (!err)
            std::strcpy(name, file);
        foundtype = createtype;
    } else {
        err = path_opensysfile(name, path, &fh, x->access == s_write ? PATH_WRITE_PERM : PATH_RW_PERM);
    }
    // Success needs both a zero code and a handle. A handle that came with an error is closed
    // here, since nothing else would hold it, and a zero code without a handle becomes -1.
    if (err || !fh) {
        if (fh)
            sysfile_close(fh);
        return err ? err : -1;
    }
    x->fh = fh;
    x->isopen = 1;
    // From here "filetype" always reads as four characters: an object that started with the empty
    // symbol and opened its file in the remembered folder now says "TEXT".
    x->filetype = type2sym(foundtype);
    x->filename = gensym(name);
    // Remembered for the next open: if the id is non-zero and the stored name has no separators,
    // reopening goes straight to this folder.
    x->path = path;
    return 0;
}

/* ---- reading and writing helpers ----------------------------------------------------------------------- */

// How many bytes a read of count values of size bytes may ask for: never past the end of the file.
t_ptr_size read_budget(t_obfile *x, t_atom_long count, long size)
{
    // Zero stands for every case with nothing to read: no file, a count of 0 or less, or a
    // position at or past the end.
    if (!is_open(x) || count <= 0)
        return 0;
    uint64_t pos = 0, eof = 0;
    if (sysfile_getpos(x->fh, &pos) || sysfile_geteof(x->fh, &eof) || pos >= eof)
        return 0;
    uint64_t left = eof - pos;
    uint64_t want = static_cast<uint64_t>(count);
    // The count is cut down before the multiplication, so that a huge one cannot overflow. With 10
    // bytes left and 1000 values of 4 bytes asked for, it becomes 10 / 4 + 1 = 3, then 12 bytes,
    // and the last line trims that to the 10 there are.
    if (want > left / static_cast<uint64_t>(size) + 1)
        want = left / static_cast<uint64_t>(size) + 1;
    want *= static_cast<uint64_t>(size);
    return static_cast<t_ptr_size>(want < left ? want : left);
}

// Reads up to count values of size bytes; the bytes that arrived are in buf.
bool read_values(t_obfile *x, long ac, atom *av, long size, std::vector<unsigned char> &buf)
{
    // The first argument is the number of values wanted, not of bytes; without it nothing is read.
    if (ac < 1 || !av)
        return false;
    t_ptr_size n = read_budget(x, atom_getlong(av), size);
    if (!n)
        return false;
    buf.resize(n);
    // n goes in as the room in the buffer and comes back as the bytes read. The buffer is cut to
    // that, so a short read still delivers what came.
    sysfile_read(x->fh, &n, buf.data());
    buf.resize(n);
    // False when not even one whole value arrived, so callers may rely on at least one element
    // after true.
    return n >= static_cast<t_ptr_size>(size);
}

// Answers an atom array of the values, which the caller of the message then owns.
void answer_array(atom *rv, std::vector<atom> &values)
{
    // With no values, or when the array cannot be made, the result atom is left exactly as it came
    // in.
    if (values.empty())
        return;
    t_atomarray *a = atomarray_new(static_cast<long>(values.size()), values.data());
    if (a)
        atom_setobj(rv, a);
}

bool obfile_write_bytes(t_obfile *x, const void *p, t_ptr_size n)
{
    // The count is passed through a copy because the write changes it; a short write counts as
    // failure even when no error code came back.
    t_ptr_size done = n;
    return sysfile_write(x->fh, &done, p) == 0 && done == n;
}

// An integer of an atom for a field of lo..hi: longs keep their low bits (so -1 is all ones); floats
// saturate, a value past the field's range giving the nearest bound instead of wrapping.
t_atom_long int_for_field(const atom *a, t_atom_long lo, t_atom_long hi)
{
    // For a 16-bit field the float 70000.0 gives 32767, while the long 70000 is returned whole and
    // the caller's cast keeps its low bits, 4464.
    if (atom_gettype(a) == A_FLOAT) {
        t_atom_long v = plix_trunc_to_long(atom_getfloat(a));
        return v < lo ? lo : v > hi ? hi : v;
    }
    return atom_getlong(a);
}

// A double as a single-precision float without the undefined conversion of out-of-range values.
float to_float32(double d)
{
    // Infinities and NaN skip this branch, as the plain conversion is defined for them. The
    // largest float is 2^128 - 2^104 and half a step there is 2^103, so 1e39 becomes infinity,
    // while a value less than 2^103 above the largest float becomes that float.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
        // Beyond the largest float by at least half a step rounds to infinity; closer rounds to the largest.
        const double edge = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        float big = std::fabs(d) >= edge ? HUGE_VALF : FLT_MAX;
        return d < 0 ? -big : big;
    }
    return static_cast<float>(d);
}

// Reduces an access word to one of the three known ones; anything unknown becomes "read", the
// choice that cannot alter a file.
symbol *access_word(symbol *s)
{
    return s == s_write || s == s_readwrite ? s : s_read;
}

/* ---- messages ------------------------------------------------------------------------------------------- */

void obfile_msg_open(t_obfile *x, symbol *, long, atom *)
{
    // The result is dropped: a script learns whether the open worked by reading "isopen".
    // Arguments of the message are ignored.
    obfile_open(x);
}

void obfile_msg_close(t_obfile *x)
{
    obfile_close(x);
}

// Writes one byte per atom and answers how many were written, 0 when no file is open.
t_plixerr obfile_writebytes(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long written = 0;
    if (is_open(x) && ac > 0 && av) {
        std::vector<unsigned char> b(static_cast<size_t>(ac));
        // The range runs from -128 to 255 so that signed and unsigned bytes are both accepted: -1
        // and 255 each write 0xFF. The float 300.0 is held at 255, but the long 300 keeps its low
        // bits and writes 44.
        for (long i = 0; i < ac; i++)
            b[i] = static_cast<unsigned char>(int_for_field(av + i, -128, 255) & 0xFF);
        t_ptr_size n = b.size();
        sysfile_write(x->fh, &n, b.data());
        written = static_cast<t_atom_long>(n);
    }
    atom_setlong(rv, written);
    return PLIX_ERR_NONE;
}

// Answers the bytes as longs from 0 to 255, never negative, because the buffer is unsigned.
t_plixerr obfile_readbytes(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    std::vector<unsigned char> b;
    if (!read_values(x, ac, av, 1, b))
        return PLIX_ERR_NONE;
    std::vector<atom> out(b.size());
    for (size_t i = 0; i < b.size(); i++)
        atom_setlong(&out[i], b[i]);
    answer_array(rv, out);
    return PLIX_ERR_NONE;
}

// Takes the first byte of each symbol and ignores the rest; an empty symbol writes a zero byte,
// which readchars turns back into the empty symbol.
t_plixerr obfile_writechars(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long written = 0;
    if (is_open(x) && ac > 0 && av) {
        std::vector<unsigned char> b(static_cast<size_t>(ac));
        for (long i = 0; i < ac; i++)
            b[i] = static_cast<unsigned char>(atom_getsym(av + i)->s_name[0]);
        t_ptr_size n = b.size();
        sysfile_write(x->fh, &n, b.data());
        written = static_cast<t_atom_long>(n);
    }
    atom_setlong(rv, written);
    return PLIX_ERR_NONE;
}

// Works in bytes, not in characters of an encoding: a UTF-8 letter of two bytes comes back as two
// symbols.
t_plixerr obfile_readchars(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    std::vector<unsigned char> b;
    if (!read_values(x, ac, av, 1, b))
        return PLIX_ERR_NONE;
    std::vector<atom> out(b.size());
    for (size_t i = 0; i < b.size(); i++)
        atom_setsym(&out[i], s_chars[b[i]]);
    answer_array(rv, out);
    return PLIX_ERR_NONE;
}

t_plixerr obfile_writestring(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long written = 0;
    if (is_open(x) && ac > 0 && av) {
        const char *s = atom_getsym(av)->s_name;
        // Only the first atom is written, without a terminator, so a reader has to know the
        // length. An empty text skips the write and answers 0.
        t_ptr_size n = std::strlen(s);
        if (n)
            sysfile_write(x->fh, &n, s);
        written = static_cast<t_atom_long>(n);
    }
    atom_setlong(rv, written);
    return PLIX_ERR_NONE;
}

// The argument counts bytes to read. The file position moves past all of them, even when a zero
// byte makes the symbol shorter.
t_plixerr obfile_readstring(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    std::vector<unsigned char> b;
    if (!read_values(x, ac, av, 1, b))
        return PLIX_ERR_NONE;
    b.push_back(0); // the symbol is cut at the first zero byte
    atom_setsym(rv, gensym(reinterpret_cast<const char *>(b.data())));
    return PLIX_ERR_NONE;
}

// Reverses a value of 2, 4 or 8 bytes in place.
void swap_value(unsigned char *p, size_t size)
{
    // Callers pass the sizeof of a number type; whatever is not 2 or 4 goes to the eight-byte
    // swap, so smaller sizes must not get here.
    assert(size == 2 || size == 4 || size == 8);
    size == 2 ? swap16(p) : size == 4 ? byteorder_swap_pointer_32(p) : byteorder_swap_pointer_64(p);
}

// Writes each atom as one value of T in the file's byte order: integers keep their low bits (floats saturate
// to the field), floats are converted from the atom's double. Answers the values written.
template <typename T>
t_plixerr write_numbers(t_obfile *x, long ac, atom *av, atom *rv)
{
    t_atom_long written = 0;
    if (is_open(x) && ac > 0 && av) {
        std::vector<unsigned char> b(static_cast<size_t>(ac) * sizeof(T));
        const bool swap = must_swap(x);
        for (long i = 0; i < ac; i++) {
            T t;
            if constexpr (std::is_integral_v<T>) {
                t_atom_long v = int_for_field(av + i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
                t = static_cast<T>(static_cast<uint64_t>(v)); // the low bits, two's complement
            } else if constexpr (sizeof(T) == 4) {
                t = to_float32(atom_getfloat(av + i));
            } else {
                t = atom_getfloat(av + i);
            }
            unsigned char *p = b.data() + i * sizeof(T);
            // Copied into the byte buffer first and reversed there, so a reversed bit pattern is
            // never held in a float or double variable.
            std::memcpy(p, &t, sizeof(T));
            if (swap)
                swap_value(p, sizeof(T));
        }
        t_ptr_size n = b.size();
        sysfile_write(x->fh, &n, b.data());
        // Counts whole values: if 7 bytes of 32-bit numbers were written, the answer is 1.
        written = static_cast<t_atom_long>(n / sizeof(T));
    }
    atom_setlong(rv, written);
    return PLIX_ERR_NONE;
}

// Reads as many whole values of T as arrive and answers them as longs or floats.
template <typename T>
t_plixerr read_numbers(t_obfile *x, long ac, atom *av, atom *rv)
{
    std::vector<unsigned char> b;
    if (!read_values(x, ac, av, sizeof(T), b))
        return PLIX_ERR_NONE;
    const bool swap = must_swap(x);
    // The division rounds down, so a tail shorter than one value gives no element: 5 bytes read as
    // 16-bit numbers answer two.
    std::vector<atom> out(b.size() / sizeof(T));
    for (size_t i = 0; i < out.size(); i++) {
        unsigned char *p = b.data() + i * sizeof(T);
        // Reversed while still bytes, for the same reason as in write_numbers; the copy afterwards
        // also avoids reading a T through a byte pointer.
        if (swap)
            swap_value(p, sizeof(T));
        T t;
        std::memcpy(&t, p, sizeof(T));
        if constexpr (std::is_integral_v<T>)
            atom_setlong(&out[i], t);
        else
            atom_setfloat(&out[i], static_cast<double>(t));
    }
    answer_array(rv, out);
    return PLIX_ERR_NONE;
}

t_plixerr obfile_writeint16(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return write_numbers<int16_t>(x, ac, av, rv);
}

t_plixerr obfile_readint16(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return read_numbers<int16_t>(x, ac, av, rv);
}

t_plixerr obfile_writeint32(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return write_numbers<int32_t>(x, ac, av, rv);
}

t_plixerr obfile_readint32(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return read_numbers<int32_t>(x, ac, av, rv);
}

t_plixerr obfile_writefloat32(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return write_numbers<float>(x, ac, av, rv);
}

t_plixerr obfile_readfloat32(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return read_numbers<float>(x, ac, av, rv);
}

t_plixerr obfile_writefloat64(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return write_numbers<double>(x, ac, av, rv);
}

t_plixerr obfile_readfloat64(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    return read_numbers<double>(x, ac, av, rv);
}

// Writes the first atom's text and then the line break. The answer counts the text alone, so an
// empty line answers 0 although its break was written.
t_plixerr obfile_writeline(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    if (!is_open(x)) {
        atom_setlong(rv, 0);
        return PLIX_ERR_NONE;
    }
    // "native" matches neither test and is written as a line feed, just like "unix".
    const char *brk = x->linebreak == s_dos ? "\r\n" : x->linebreak == s_mac ? "\r" : "\n";
    const char *s = ac > 0 && av ? atom_getsym(av)->s_name : "";
    t_ptr_size n = std::strlen(s);
    t_atom_long written = 0;
    if (n) {
        sysfile_write(x->fh, &n, s);
        written = static_cast<t_atom_long>(n);
    }
    obfile_write_bytes(x, brk, std::strlen(brk));
    atom_setlong(rv, written);
    return PLIX_ERR_NONE;
}

t_plixerr obfile_readline(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    // Set before anything can return, so the end of the file answers no value at all, while an
    // empty line answers the empty symbol.
    rv->a_type = A_NOTHING;
    rv->a_w.w_long = 0;
    t_atom_long max = ac > 0 && av ? atom_getlong(av) : OBFILE_LINEMAX;
    std::vector<unsigned char> b;
    // The maximum covers the text and its break together; 0 or less reads nothing.
    t_ptr_size n = read_budget(x, max, 1);
    if (!n)
        return PLIX_ERR_NONE;
    uint64_t start = 0;
    // The read below goes beyond the line, so the place to return to is worked out from this
    // starting position.
    sysfile_getpos(x->fh, &start);
    b.resize(n);
    sysfile_read(x->fh, &n, b.data());
    if (!n)
        return PLIX_ERR_NONE;
    // Either character ends a line, whatever "linebreak" says; that attribute affects writing
    // only.
    size_t end = 0;
    while (end < n && b[end] != '\r' && b[end] != '\n')
        end++;
    // Moves back to just after the break. For "ab\r\ncd" read from position 0, end is 2, after
    // starts at 3 and the line feed makes it 4, so the next call begins at "cd". Without a break
    // in the bytes read, the position stays after them and the next call carries on there.
    if (end < n) {
        uint64_t after = start + end + 1;
        if (b[end] == '\r') {
            if (end + 1 < n) {
                if (b[end + 1] == '\n')
                    after++;
            } else {
                // The CR was the last byte read: its LF, if any, belongs to this line too.
                unsigned char next = 0;
                t_ptr_size one = 1;
                if (sysfile_read(x->fh, &one, &next) == 0 && one == 1 && next == '\n')
                    after++;
            }
        }
        // Also undoes the extra byte read after a trailing carriage return when that byte was not
        // a line feed.
        sysfile_setpos(x->fh, SYSFILE_FROMSTART, static_cast<int64_t>(after));
    }
    std::string line(reinterpret_cast<const char *>(b.data()), end);
    // The symbol ends at the first zero byte, though the position has moved past the whole line.
    atom_setsym(rv, gensym(line.c_str()));
    return PLIX_ERR_NONE;
}

// Reads the text through the text-file reader and answers it as a string object. Unlike the other
// reads, it returns an error when no file is open.
t_plixerr obfile_readtext(t_obfile *x, symbol *, long ac, atom *av, atom *rv)
{
    if (!is_open(x))
        return PLIX_ERR_GENERIC;
    long flags = TEXT_LB_NATIVE | TEXT_NULL_TERMINATE;
    // Only the line-break bits of the argument get through; other bits are masked off, and the
    // terminator is always asked for.
    if (ac > 0 && av)
        flags = static_cast<long>(atom_getlong(av) & TEXT_LB_MASK) | TEXT_NULL_TERMINATE;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return PLIX_ERR_OUT_OF_MEM;
    t_plixerr err = sysfile_readtextfile(x->fh, h, 0, flags);
    if (err) {
        sysmem_freehandle(h);
        object_error(&x->ob, "readtext: %s is not text in an encoding that can be read",
                     x->filename ? x->filename->s_name : "");
        return err;
    }
    t_ptr_size size = sysmem_handlesize(h);
    // Copied so that the handle can be released before the string is made; an empty handle is not
    // dereferenced.
    std::string text(size ? *h : "", size);
    sysmem_freehandle(h);
    text.resize(std::strlen(text.c_str())); // up to the terminator the reader added
    t_string *s = string_new(text.c_str());
    if (!s)
        return PLIX_ERR_OUT_OF_MEM;
    // The string passes to whoever receives the result; it is not released here.
    atom_setobj(rv, s);
    return PLIX_ERR_NONE;
}

/* ---- attributes ----------------------------------------------------------------------------------------- */

// One atom for a getter, after the kernel's caller-array-or-allocate rule.
bool one_atom(long *ac, atom **av)
{
    char alloc = 0;
    return ac && av && atom_alloc(ac, av, &alloc) == PLIX_ERR_NONE;
}

// Affects the next open only: a file already open keeps the permission it was opened with.
t_plixerr obfile_access_set(t_obfile *x, void *, long ac, atom *av)
{
    x->access = access_word(ac > 0 && av ? atom_getsym(av) : s_read);
    return PLIX_ERR_NONE;
}

// Takes effect with the next read or write, even on an open file, as the order is consulted on
// each call. Unknown words and a missing argument become "native".
t_plixerr obfile_byteorder_set(t_obfile *x, void *, long ac, atom *av)
{
    symbol *s = ac > 0 && av ? atom_getsym(av) : s_native;
    x->byteorder = s == s_big || s == s_little ? s : s_native;
    return PLIX_ERR_NONE;
}

t_plixerr obfile_linebreak_set(t_obfile *x, void *, long ac, atom *av)
{
    symbol *s = ac > 0 && av ? atom_getsym(av) : s_native;
    x->linebreak = s == s_dos || s == s_mac || s == s_unix ? s : s_native;
    return PLIX_ERR_NONE;
}

// Accepts any value and changes nothing. It stands in for the default setter of "foldername" and
// "isopen", whose fields must agree with the open file.
t_plixerr obfile_readonly_set(t_obfile *, void *, long, atom *)
{
    return PLIX_ERR_NONE;
}

t_plixerr obfile_foldername_get(t_obfile *x, void *, long *ac, atom **av)
{
    if (!one_atom(ac, av))
        return PLIX_ERR_OUT_OF_MEM;
    char name[MAX_PATH_CHARS];
    // A path of 0 means "not found yet" only while no file is open; with an open file it is taken
    // as a real folder id. Otherwise the empty symbol is answered.
    if ((x->path || is_open(x)) && path_topotentialname(x->path, "", name, 0) == 0)
        atom_setsym(*av, gensym(name));
    else
        atom_setsym(*av, s_empty);
    return PLIX_ERR_NONE;
}

// Asks the file for its position each time, so reads and writes need not keep a field up to date.
// A closed file or a failed query answers 0.
t_plixerr obfile_position_get(t_obfile *x, void *, long *ac, atom **av)
{
    if (!one_atom(ac, av))
        return PLIX_ERR_OUT_OF_MEM;
    uint64_t pos = 0;
    if (!is_open(x) || sysfile_getpos(x->fh, &pos))
        pos = 0;
    atom_setlong(*av, static_cast<t_atom_long>(pos));
    return PLIX_ERR_NONE;
}

t_plixerr obfile_position_set(t_obfile *x, void *, long ac, atom *av)
{
    if (is_open(x) && ac > 0 && av) {
        t_atom_long pos = atom_getlong(av);
        // Negative positions are ignored and leave the file where it was; so is every position
        // while no file is open.
        if (pos >= 0)
            sysfile_setpos(x->fh, SYSFILE_FROMSTART, pos);
    }
    return PLIX_ERR_NONE;
}

t_plixerr obfile_eof_get(t_obfile *x, void *, long *ac, atom **av)
{
    if (!one_atom(ac, av))
        return PLIX_ERR_OUT_OF_MEM;
    uint64_t eof = 0;
    if (!is_open(x) || sysfile_geteof(x->fh, &eof))
        eof = 0;
    atom_setlong(*av, static_cast<t_atom_long>(eof));
    return PLIX_ERR_NONE;
}

t_plixerr obfile_eof_set(t_obfile *x, void *, long ac, atom *av)
{
    if (is_open(x) && ac > 0 && av) {
        t_atom_long eof = atom_getlong(av);
        // Checked before the cast, which would turn -1 into an enormous length.
        if (eof >= 0)
            sysfile_seteof(x->fh, static_cast<uint64_t>(eof));
    }
    return PLIX_ERR_NONE;
}

void add_attr(plixclass *c, const char *name, const char *type, long flags, method get, method set, long offset)
{
    object *a = attr_offset_new(name, gensym(type), flags, get, set, offset);
    assert(a);
    // A non-zero answer means the class did not take the attribute, so it is freed here; otherwise
    // it belongs to the class.
    if (a && class_addattr(c, a))
        freeobject(a);
}

/* ---- making and freeing --------------------------------------------------------------------------------- */

void obfile_free(t_obfile *x)
{
    // Closes here so that an object freed while open does not leak its handle, and so that an
    // error on closing is still reported.
    obfile_close(x);
}

// Arguments are the file name, the access word and then the accepted types. Non-symbols are
// skipped, and types past the limit are dropped.
void *obfile_new(symbol *, long ac, atom *av)
{
    t_obfile *x = static_cast<t_obfile *>(object_alloc(s_obfile_class));
    if (!x)
        return nullptr;
    x->filename = s_empty;
    x->path = 0;
    x->typecount = 0;
    x->filetype = s_empty;
    x->byteorder = s_native;
    x->linebreak = s_native;
    x->access = s_read;
    x->isopen = 0;
    x->fh = nullptr;
    if (ac > 0 && av && atom_gettype(av) == A_SYM)
        x->filename = atom_getsym(av);
    if (ac > 1 && av && atom_gettype(av + 1) == A_SYM)
        x->access = atom_getsym(av + 1); // taken as given: any word but "read" and "write" reads and writes
    for (long i = 2; i < ac && x->typecount < OBFILE_MAXTYPES; i++)
        if (atom_gettype(av + i) == A_SYM)
            x->types[x->typecount++] = atom_getsym(av + i);
    // The first accepted type also serves as the file's type, unless the look-up in obfile_open
    // finds another.
    if (x->typecount)
        x->filetype = x->types[0];
    // Last, because it depends on all the fields above. A failed open still gives an object, with
    // "isopen" 0.
    obfile_open(x);
    return x;
}

} // namespace

extern "C" {

void byteorder_swap_pointer_32(void *p)
{
    // Works byte by byte, so the pointer needs no alignment. The first two bytes are saved before
    // being overwritten: 01 02 03 04 becomes 04 03 02 01.
    unsigned char *b = static_cast<unsigned char *>(p);
    unsigned char t0 = b[0], t1 = b[1];
    b[0] = b[3];
    b[1] = b[2];
    b[2] = t1;
    b[3] = t0;
}

void byteorder_swap_pointer_64(void *p)
{
    unsigned char *b = static_cast<unsigned char *>(p);
    // Four exchanges cover all eight bytes, pairing 0 with 7 through 3 with 4; going on to 8 would
    // reverse them back.
    for (int i = 0; i < 4; i++) {
        unsigned char t = b[i];
        b[i] = b[7 - i];
        b[7 - i] = t;
    }
}

// Builds the class once; calls after a success return at once. The option words are filled in
// first because every object compares its attributes against them.
void obfile_init(void)
{
    if (s_obfile_class)
        return;
    s_native = psym_native;
    s_big = psym_big;
    s_little = psym_little;
    s_dos = psym_dos;
    s_mac = psym_mac;
    s_unix = psym_unix;
    s_read = csym_read;
    s_write = csym_write;
    s_readwrite = psym_readwrite;
    s_empty = csym_emptyname;
    s_chars[0] = s_empty;
    for (int i = 1; i < 256; i++) {
        char one[2] = {static_cast<char>(i), 0};
        s_chars[i] = gensym(one);
    }

    plixclass *c = class_new("obfile", PLIX_METHOD(obfile_new), PLIX_METHOD(obfile_free), sizeof(t_obfile),
                             nullptr, A_GIMME, 0);
    assert(c);
    if (!c)
        return;
    class_obexoffset_set(c, offsetof(t_obfile, obex));
    class_addmethod(c, PLIX_METHOD(obfile_msg_open), "open", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(obfile_msg_close), "close", 0);
    // These methods all give back a result through a trailing atom, hence one shared table and one
    // signature type. A method without that parameter does not belong here.
    struct {
        const char *name;
        method fn;
    } const back[] = {
        {"writebytes", PLIX_METHOD(obfile_writebytes)},     {"readbytes", PLIX_METHOD(obfile_readbytes)},
        {"writechars", PLIX_METHOD(obfile_writechars)},     {"readchars", PLIX_METHOD(obfile_readchars)},
        {"writestring", PLIX_METHOD(obfile_writestring)},   {"readstring", PLIX_METHOD(obfile_readstring)},
        {"writeint16", PLIX_METHOD(obfile_writeint16)},     {"readint16", PLIX_METHOD(obfile_readint16)},
        {"writeint32", PLIX_METHOD(obfile_writeint32)},     {"readint32", PLIX_METHOD(obfile_readint32)},
        {"writefloat32", PLIX_METHOD(obfile_writefloat32)}, {"readfloat32", PLIX_METHOD(obfile_readfloat32)},
        {"writefloat64", PLIX_METHOD(obfile_writefloat64)}, {"readfloat64", PLIX_METHOD(obfile_readfloat64)},
        {"writeline", PLIX_METHOD(obfile_writeline)},       {"readline", PLIX_METHOD(obfile_readline)},
        {"readtext", PLIX_METHOD(obfile_readtext)},
    };
    for (const auto &m : back)
        class_addmethod(c, m.fn, m.name, A_GIMMEBACK, 0);

    // Marks attributes users may not set; each of the two also has the setter that ignores its
    // value.
    const long ro = static_cast<long>(ATTRFLAG_NOUSERSET);
    add_attr(c, "filename", "symbol", 0, nullptr, nullptr, offsetof(t_obfile, filename));
    add_attr(c, "foldername", "symbol", ro, PLIX_METHOD(obfile_foldername_get), PLIX_METHOD(obfile_readonly_set),
             offsetof(t_obfile, path));
    object *tl = attr_offset_array_new("typelist", csym_symbol, OBFILE_MAXTYPES, 0, nullptr, nullptr,
                                       offsetof(t_obfile, typecount), offsetof(t_obfile, types));
    assert(tl);
    if (tl && class_addattr(c, tl))
        freeobject(tl);
    add_attr(c, "filetype", "symbol", 0, nullptr, nullptr, offsetof(t_obfile, filetype));
    add_attr(c, "byteorder", "symbol", 0, nullptr, PLIX_METHOD(obfile_byteorder_set), offsetof(t_obfile, byteorder));
    add_attr(c, "linebreak", "symbol", 0, nullptr, PLIX_METHOD(obfile_linebreak_set), offsetof(t_obfile, linebreak));
    add_attr(c, "access", "symbol", 0, nullptr, PLIX_METHOD(obfile_access_set), offsetof(t_obfile, access));
    add_attr(c, "isopen", "long", ro, nullptr, PLIX_METHOD(obfile_readonly_set), offsetof(t_obfile, isopen));
    // "position" and "eof" have no field behind them: their own getters and setters go to the open
    // file, so the offset 0 refers to nothing.
    add_attr(c, "position", "long", 0, PLIX_METHOD(obfile_position_get), PLIX_METHOD(obfile_position_set), 0);
    add_attr(c, "eof", "long", 0, PLIX_METHOD(obfile_eof_get), PLIX_METHOD(obfile_eof_set), 0);

    class_register(csym_nobox, c);
    // Stored last, so that the guard at the top and obfile_new see only a finished class.
    s_obfile_class = c;
}

} // extern "C"
