/*
** Text encodings over glibc iconv. A converter converts its whole input in one iconv pass and hands back a
** block of exactly the output's size; conversions that lose characters are failures, never silent. UTF-8 it
** returns is what charset_isvalidutf8 accepts with the returned length: a zero byte only as the last one. The
** two Mac Roman converters live for the process and are used under one lock, since iconv keeps shift state.
*/
#include "kernel/text/charset.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/memory/saturate.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/text/strutils.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>
#include <mutex>

namespace {

// A row with a null iconv name can be given as a verdict by charset_whichencoding, but no
// converter can be built for it. Both strings are literals, so a converter can keep pointers to
// them without owning or freeing them.
struct EncodingName {
    const char *name;  // the system's symbol text
    const char *iconv; // glibc's name, null for verdict-only names
};

// glibc knows Mac Roman as "MACINTOSH".
const EncodingName kEncodings[] = {
    {"utf-8", "UTF-8"},           {"utf-16", "UTF-16BE"},     {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},     {"iso-8859-1", "ISO-8859-1"}, {"us-ascii", "US-ASCII"},
    {"macroman", "MACINTOSH"},    {"ms-ansi", "MS-ANSI"},     {"shift_jis", "SHIFT_JIS"},
    {"binary", nullptr},
};

// Null until charset_init has run; charset_converter_new allocates from it, so the class must be
// set up before the first converter is made.
plixclass *s_converter_class;

void intern_names()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const EncodingName &e : kEncodings)
            gensym(e.name);
    });
}

// The match is exact and case-sensitive. Null covers three cases alike, a null symbol, an unknown
// name and "binary", and charset_converter_new refuses all of them with the same message.
const char *iconv_name(symbol *s)
{
    if (!s)
        return nullptr;
    for (const EncodingName &e : kEncodings)
        if (std::strcmp(s->s_name, e.name) == 0)
            return e.iconv;
    return nullptr;
}

iconv_t descriptor(const t_charset_converter *x) { return static_cast<iconv_t>(x->c_iconv); }

// Texts with a negative length run up to and including their terminator.
long length_with_terminator(const char *text, long len)
{
    // Counting the terminator makes it part of the input, so it is converted too and the output
    // comes back terminated: "abc" with length -1 gives 4. This suits Mac Roman and UTF-8, where a
    // zero byte is never part of another character.
    return len < 0 ? long(std::strlen(text)) + 1 : len;
}

// The lock guards both converter pointers, both flags and the conversions themselves. The
// converters are made on first use and not freed here.
struct MacRomanConverters {
    std::mutex lock;
    t_charset_converter *to_utf8 = nullptr;
    t_charset_converter *from_utf8 = nullptr;
    bool tried_to = false, tried_from = false;
};

MacRomanConverters &macroman()
{
    // Allocated and never deleted, so code that still converts text while the process shuts down
    // does not meet a destroyed mutex.
    static MacRomanConverters *m = new MacRomanConverters; // kept for the life of the process
    return *m;
}

// Shared path of the two Mac Roman functions. Null means failure, with *outlen already set to 0;
// otherwise the caller owns the block and releases it with sysmem_freeptr. An explicit length of 0
// also ends in null, since charset_converter_convert refuses empty input.
char *convert_cached(bool to_utf8, const char *in, long inlen, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!in)
        return nullptr;
    intern_names();
    MacRomanConverters &m = macroman();
    std::lock_guard<std::mutex> hold(m.lock);
    // References, so that the assignments below write back into the shared slots for the chosen
    // direction.
    t_charset_converter *&conv = to_utf8 ? m.to_utf8 : m.from_utf8;
    bool &tried = to_utf8 ? m.tried_to : m.tried_from;
    if (!conv && !tried) {
        // Set before the attempt, so a converter that could not be made is not tried again, and
        // its error not posted again, on every later call.
        tried = true;
        conv = to_utf8 ? charset_converter_new(csym_macroman, csym_utf_8) : charset_converter_new(csym_utf_8, csym_macroman);
    }
    if (!conv)
        return nullptr;
    char *out = nullptr;
    long n = 0;
    if (charset_converter_convert(conv, in, length_with_terminator(in, inlen), &out, &n) != 0)
        return nullptr;
    if (outlen)
        *outlen = n;
    return out;
}

} // namespace

extern "C" {

// A repeated call leaves the registered class alone. The class is registered under csym_nobox,
// which is where charset_convert asks object_new for it.
t_plixerr charset_init(void)
{
    intern_names();
    if (s_converter_class)
        return PLIX_ERR_NONE;
    plixclass *c = class_new("charset_converter", PLIX_METHOD(charset_converter_new), PLIX_METHOD(charset_converter_free),
                             long(sizeof(t_charset_converter)), nullptr, A_SYM, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(charset_converter_convert), "convert", A_CANT, 0);
    class_register(csym_nobox, c);
    s_converter_class = c;
    return PLIX_ERR_NONE;
}

t_charset_converter *charset_converter_new(symbol *src, symbol *dest)
{
    auto *x = static_cast<t_charset_converter *>(object_alloc(s_converter_class));
    if (!x)
        return nullptr;
    // Cleared before anything can fail: the error paths below call object_free, and the class's
    // free method closes whatever non-null descriptor it finds here.
    x->c_iconv = nullptr;
    x->c_from = iconv_name(src);
    x->c_to = iconv_name(dest);
    if (!x->c_from || !x->c_to) {
        error("charset: could not create new converter (bad or no character set supplied)");
        object_free(x);
        return nullptr;
    }
    // iconv_open takes the target encoding first, the reverse of this constructor's argument
    // order.
    iconv_t cd = iconv_open(x->c_to, x->c_from);
    // Failure is reported as -1, not null. That value stays out of c_iconv, or the free method
    // would pass it to iconv_close.
    if (cd == iconv_t(-1)) {
        error("charset: could not create new converter (error initializing converter)");
        object_free(x);
        return nullptr;
    }
    x->c_iconv = cd;
    return x;
}

// Releases only the descriptor, not the object's own memory. Nulling the field makes a second call
// harmless.
void charset_converter_free(t_charset_converter *x)
{
    if (x && x->c_iconv)
        iconv_close(descriptor(x));
    if (x)
        x->c_iconv = nullptr;
}

// On failure *out and *outlen are left untouched; on success the caller owns *out. A length of 0
// or less is an error here: the negative "up to the terminator" form is resolved by convert_cached
// beforehand. Calls on one converter must not overlap, as they share its shift state.
t_plixerr charset_converter_convert(t_charset_converter *x, const char *in, long inlen, char **out,
                                   long *outlen)
{
    if (!x || !in || inlen <= 0 || !out || !outlen || !x->c_from || !x->c_to || !x->c_iconv)
        return PLIX_ERR_GENERIC;
    // Four bytes out per byte in covers every encoding named here; grow anyway should iconv ask for more.
    size_t room = size_t(inlen) * 4;
    char *buf = sysmem_newptr(room);
    if (!buf) {
        error("charset: memory error allocating temporary character buffer");
        return PLIX_ERR_OUT_OF_MEM;
    }
    iconv_t cd = descriptor(x);
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // start from the initial shift state every time
    char *src = const_cast<char *>(in);
    size_t srcleft = size_t(inlen);
    size_t used = 0;
    size_t result;
    for (;;) {
        char *dst = buf + used;
        size_t dstleft = room - used;
        result = iconv(cd, &src, &srcleft, &dst, &dstleft);
        // The call with null input writes any closing sequence a stateful encoding needs. It can
        // run out of room as well; the retry then finds srcleft at 0, converts nothing more and
        // repeats this step.
        if (result != size_t(-1))
            result = iconv(cd, nullptr, nullptr, &dst, &dstleft) == size_t(-1) ? size_t(-1) : result;
        // Taken before the buffer can move. After E2BIG, src and srcleft already stand past the
        // converted input, so the next pass appends at this offset instead of starting over.
        used = size_t(dst - buf);
        if (result == size_t(-1) && errno == E2BIG) {
            // Kept in a second pointer, because on failure the old block is still ours and has to
            // be freed.
            char *bigger = sysmem_resizeptr(buf, room * 2);
            if (!bigger) {
                error("charset: memory error allocating temporary character buffer");
                sysmem_freeptr(buf);
                return PLIX_ERR_OUT_OF_MEM;
            }
            buf = bigger;
            room *= 2;
            continue;
        }
        break;
    }
    // iconv returns -1 for an invalid or cut-off sequence and a positive count for characters it
    // could not convert reversibly. Both are failures, so only 0 passes.
    if (result != 0) {
        error("charset: error %d converting character encodings", int(result));
        sysmem_freeptr(buf);
        return PLIX_ERR_GENERIC;
    }
    // Text in the system ends at its first zero byte: a zero character inside would cut it short unseen.
    if (used > 1 && std::strcmp(x->c_to, "UTF-8") == 0) {
        // The last byte is left out of the search because a terminator may stand there: 61 62 00
        // passes, while 61 00 62 00 is refused at byte 1. Other targets skip the test, since
        // UTF-16 text normally contains zero bytes.
        if (const void *zero = std::memchr(buf, 0, used - 1)) {
            error("charset: text not converted: it holds a zero character at byte %ld of %ld",
                  long(static_cast<const char *>(zero) - buf), long(used));
            sysmem_freeptr(buf);
            return PLIX_ERR_GENERIC;
        }
    }
    // What is handed out as UTF-8 is valid UTF-8: the library passes the old five- and six-byte forms (code
    // points past the last one) from UTF-8 to UTF-8 unchanged, and the rest of the system would refuse them.
    if (used && std::strcmp(x->c_to, "UTF-8") == 0 && !charset_isvalidutf8(buf, long(used), nullptr)) {
        error("charset: text not converted: its %s holds characters outside Unicode", x->c_from);
        sysmem_freeptr(buf);
        return PLIX_ERR_GENERIC;
    }
    char *exact = used ? sysmem_newptr(used) : nullptr;
    if (used && !exact) {
        error("charset: memory error allocating output character buffer");
        sysmem_freeptr(buf);
        return PLIX_ERR_OUT_OF_MEM;
    }
    if (used)
        std::memcpy(exact, buf, used);
    sysmem_freeptr(buf);
    *out = exact;
    *outlen = long(used);
    return PLIX_ERR_NONE;
}

// Builds a converter for this one call, so no lock is needed. Unlike the Mac Roman functions it
// needs a positive inlen. A zero byte is added when the result does not end in one, and *outlen
// counts it: UTF-8 "ab" of length 2 gives 3.
t_plixerr charset_convert(symbol *src, const char *in, long inlen, symbol *dest, char **out, long *outlen)
{
    if (!src || !in || !dest || !out)
        return PLIX_ERR_GENERIC;
    auto *conv = static_cast<t_charset_converter *>(object_new(csym_nobox, csym_charset_converter, src, dest));
    if (!conv)
        return PLIX_ERR_GENERIC;
    char *text = nullptr;
    long n = 0;
    t_plixerr err = charset_converter_convert(conv, in, inlen, &text, &n);
    object_free(conv);
    if (err != 0)
        return err;
    if (n == 0 || text[n - 1] != 0) {
        char *grown = sysmem_resizeptr(text, t_ptr_size(n) + 1);
        if (!grown) {
            sysmem_freeptr(text); // a failed grow leaves the old block with its owner
            return PLIX_ERR_OUT_OF_MEM;
        }
        grown[n++] = 0;
        text = grown;
    }
    *out = text;
    if (outlen)
        *outlen = n;
    return PLIX_ERR_NONE;
}

// With a negative length the result is terminated and *outlen includes the terminator. With an
// explicit length the result ends in a zero byte only if the input did.
char *charset_macromantoutf8(const char *in, long inlen, long *outlen)
{
    return convert_cached(true, in, inlen, outlen);
}

char *charset_utf8tomacroman(const char *in, long inlen, long *outlen)
{
    return convert_cached(false, in, inlen, outlen);
}

symbol *charset_macromantoutf8_sym(symbol *s)
{
    if (!s)
        return s;
    bool ascii = true;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s->s_name); *p; p++)
        if (*p >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII bytes mean the same in both encodings, so such a name keeps its symbol and needs
    // neither the lock nor a conversion.
    if (ascii)
        return s;
    // Length -1 carries the terminator through the conversion, which gensym needs to find the end.
    // A name holding the byte 8E, for example, gets C3 A9 in its place.
    char *text = charset_macromantoutf8(s->s_name, -1, nullptr);
    if (!text)
        return s; // keep the name as it was rather than lose it
    symbol *converted = gensym(text);
    sysmem_freeptr(text);
    return converted;
}

// *isascii describes only the bytes looked at before the scan stopped, so it means little without
// the result: 61 00 62 with length 3 gives 0 but still sets it to 1. A null text returns 0 and
// leaves it unset; length 0 counts as valid ASCII.
long charset_isvalidutf8(const char *text, long len, char *isascii)
{
    if (!text)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const bool terminated = len < 0;
    const long limit = terminated ? long(INT_MAX) : len;
    char ascii = 1;
    long valid = 1;
    for (long i = 0; i < limit; i++) {
        unsigned char c = p[i];
        if (c == 0) {
            if (terminated || i == limit - 1)
                break;
            valid = 0;
            break;
        }
        if (c < 0x80)
            continue;
        ascii = 0;
        // Bytes 80 to BF cannot start a character, C0 and C1 could only start overlong forms, and
        // F5 upwards would lie beyond U+10FFFF; all of these give -1.
        int follow = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
        if (follow < 0) {
            valid = 0;
            break;
        }
        for (int k = 1; k <= follow; k++) {
            // A terminator is not a continuation byte, so a terminated text never reads past its end here.
            if ((!terminated && i + k >= limit) || (p[i + k] & 0xC0) != 0x80) {
                valid = 0;
                break;
            }
        }
        if (!valid)
            break;
        // Skips the continuation bytes only; the loop's own i++ steps over the lead byte.
        i += follow;
    }
    if (isascii)
        *isascii = ascii;
    return valid;
}

// The order of tests decides the verdict: valid UTF-8 wins first, so plain ASCII is reported as
// utf-8, then the byte order marks are tried, then the pattern of zero bytes. Mac Roman is the
// last resort, because it gives every byte value a meaning and so cannot be ruled out.
symbol *charset_whichencoding(const char *text, long len, char *isascii)
{
    intern_names();
    if (charset_isvalidutf8(text, len, isascii))
        return csym_utf_8;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (len < 0)
        len = long(std::strlen(text));
    if (len >= 2) {
        if (p[0] == 0xFE && p[1] == 0xFF)
            return csym_utf_16be;
        if (p[0] == 0xFF && p[1] == 0xFE)
            return csym_utf_16le;
    }
    // The pair scan stops once this many bytes are left, a tenth of the text but at least 10 for
    // texts over 40 bytes: 200 bytes give 20, 50 bytes give 10, 30 bytes give 3.
    long threshold = long(plix_trunc_to_long(double(len) * 0.1));
    if (len > 40 && threshold < 10)
        threshold = 10;
    long remaining = len;
    bool even = false, odd = false;
    const unsigned char *q = p;
    while (remaining > threshold) {
        bool first_zero = q[0] == 0;
        // A lone last byte has no partner: reading one would run past the text.
        bool second_zero = remaining >= 2 && q[1] == 0;
        if (first_zero && second_zero)
            return ksym_binary;
        even |= first_zero;
        odd |= second_zero;
        // Two-byte text in mostly Latin letters has its zeros on one side of each pair; zeros seen
        // on both sides, even in different pairs, mean binary.
        if (even && odd)
            return ksym_binary;
        q += 2;
        remaining -= 2;
    }
    // The scan takes two bytes at a time and can overshoot: length 5 has threshold 0 and runs 5,
    // 3, 1, -1. Cast to size_t, -1 would become a huge search length.
    if (remaining < 0)
        remaining = 0;
    if (std::memchr(p, 0, size_t(remaining)))
        return ksym_binary;
    return csym_macroman;
}

uint16_t *charset_utf8tounicode(const char *s, long *outlen)
{
    return UTF8ToUnicode(s, outlen);
}

char *charset_unicodetoutf8(const uint16_t *s, long len, long *outlen)
{
    return UnicodeToUTF8(s, len, outlen);
}

// The byte count leaves out the terminator: 61 C3 A9 gives 2 characters and 3 bytes. A byte that
// cannot start a character counts as one, and a null text gives 0 for both.
long charset_utf8_count(const char *text, long *bytecount)
{
    long chars = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *q = p;
    if (q) {
        while (*q) {
            unsigned char c = *q;
            int size = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
            chars++;
            q++;
            // Checking for the zero byte here keeps a character cut short by the end of the text
            // from carrying the scan past it.
            for (int k = 1; k < size && *q; k++)
                q++;
        }
    }
    if (bytecount)
        *bytecount = long(q - p);
    return chars;
}

// Returns a pointer into the caller's text, not a copy. Going forward it stops at the terminator
// if there are fewer than n characters. Going backward nothing marks the start, so the caller must
// have at least -n characters in front of text.
char *charset_utf8_offset(char *text, long n, long *byteoffset)
{
    if (!text) {
        if (byteoffset)
            *byteoffset = 0;
        return nullptr;
    }
    auto *q = reinterpret_cast<unsigned char *>(text);
    if (n >= 0) {
        for (long i = 0; i < n && *q; i++) {
            unsigned char c = *q;
            int size = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
            q++;
            for (int k = 1; k < size && *q; k++)
                q++;
        }
    } else {
        for (long i = 0; i < -n; i++) {
            q--;
            // Steps over continuation bytes to the lead byte. From just after C3 A9, n of -1
            // passes A9, stops at C3 and gives a byte offset of -2.
            while ((*q & 0xC0) == 0x80)
                q--;
        }
    }
    if (byteoffset)
        *byteoffset = long(reinterpret_cast<char *>(q) - text);
    return reinterpret_cast<char *>(q);
}

// One byte can become three, so dest needs room for three times the length of src plus 1, and it
// must not overlap src, since writing runs ahead of reading.
t_plixerr charset_urlencode(const char *src, char *dest)
{
    if (!src || !dest)
        return PLIX_ERR_GENERIC;
    static const char hex[] = "0123456789ABCDEF";
    static const char reserved[] = " \"#%'():<>[\\]^";
    char *d = dest;
    for (const auto *p = reinterpret_cast<const unsigned char *>(src); *p; p++) {
        unsigned char c = *p;
        // The upper bound takes in every byte of a non-ASCII character, so C3 A9 becomes %C3%A9; a
        // space becomes %20. "%" is escaped too, so encoding twice changes the text again, while
        // "/", "?", "&", "=" and "+" pass unchanged.
        if (c < 32 || c >= 123 || std::strchr(reserved, c)) {
            *d++ = '%';
            *d++ = hex[c >> 4];
            *d++ = hex[c & 15];
        } else {
            *d++ = char(c);
        }
    }
    *d = 0;
    return PLIX_ERR_NONE;
}

} // extern "C"
