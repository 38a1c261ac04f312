/*
** String utilities. Every writer here either takes a size and terminates within it or states the room it
** needs in the header; Unicode work goes through ICU (NFC normalisation, UTF-8 / UTF-16 conversion) and
** the GUI library's string class for substitution.
*/
#include "kernel/text/strutils.h"
#include "kernel/kernel_private.h"
#include "kernel/services/post.h"
#include "kernel/text/semver.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_debug.h"

#include <juce_core/juce_core.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using kernel_private::is_blank;

// Holds the kernel's string helpers: bounded copying and formatting, length-prefixed strings,
// ASCII case, quoting, SQL escaping, version comparison, substitution and Unicode conversion.
// Functions that answer new text allocate it through sysmem and leave it to the caller, while
// quotestring and OSTypeString may answer a per-thread buffer that their next call on that thread
// overwrites. UTF-8 composition runs from plixstring_conform, which decodes to UTF-16, into
// plixstring_conform_cfstring, which composes and encodes again; UnicodeToUTF8 uses the second one
// directly.
bool has_blank(const char *s, size_t limit)
{
    // Stops at the limit or at the terminating zero, whichever comes first.
    for (size_t i = 0; i < limit && s[i]; i++)
        if (is_blank((unsigned char)s[i]))
            return true;
    return false;
}

// ICU counts in 32 bits and a unit may take 3 UTF-8 bytes: longer texts are refused, not cut.
const long UNICODE_MAX_UNITS = (INT32_MAX - 1) / 3;

thread_local char t_quote_buf[QUOTESTRING_BUFSIZE];
thread_local char t_ostype_buf[5];

const UChar *as_uchar(const uint16_t *u) { return reinterpret_cast<const UChar *>(u); }

} // namespace

extern "C" {

/* ---- Bounded copying and formatting */

char *strncpy_zero(char *dst, const char *src, long size)
{
    if (!dst || !src || size <= 0)
        return nullptr;
    // The size covers the whole destination including its zero: size 4 and "abcdef" give "abc",
    // size 1 gives an empty string.
    size_t n = strnlen(src, (size_t)size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return dst;
}

// The size is the total room of dst, not what is left: with size 8, "abc" plus "defgh" gives
// "abcdefg".
char *strncat_zero(char *dst, const char *src, long size)
{
    if (!dst || !src || size <= 0)
        return nullptr;
    size_t have = strnlen(dst, (size_t)size);
    // Reached when dst is full or has no zero within size; dst is then left as it was.
    if (have >= (size_t)size - 1)
        return nullptr;
    size_t n = strnlen(src, (size_t)size - 1 - have);
    std::memcpy(dst + have, src, n);
    dst[have + n] = 0;
    return dst;
}

int vsnprintf_zero(char *buffer, size_t count, const char *format, va_list args)
{
    if (!buffer || count == 0)
        return 0;
    int r = std::vsnprintf(buffer, count, format, args);
    buffer[count - 1] = 0;
    if (r < 0)
        buffer[0] = 0;
    // As with vsnprintf, this is the length the full text would have had, so a value of count or
    // more means the text was cut.
    return r;
}

int snprintf_zero(char *buffer, size_t count, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = vsnprintf_zero(buffer, count, format, ap);
    va_end(ap);
    return r;
}

// Null input gives an allocated empty string, so a null answer means that memory ran out. Release
// the copy with freestring.
char *newstr(const char *s)
{
    if (!s)
        s = "";
    size_t n = std::strlen(s) + 1;
    char *copy = sysmem_newptr(n);
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

void freestring(char *s)
{
    sysmem_freeptr(s);
}

void debug_printf(const char *fmt, ...)
{
    // At most 199 characters survive, which fits the 255 that a length byte can count.
    char text[200];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf_zero(text, sizeof text, fmt, ap);
    va_end(ap);
    unsigned char pstring[256];
    ctopcpy(pstring, text);
    platform_debugstr(pstring);
}

/* ---- Length-prefixed strings */

void ptoccpy(char *dst, const unsigned char *src)
{
    // The length is read before the move because, when dst and src are the same buffer, the move
    // overwrites it. The destination needs this many bytes plus one.
    size_t n = src[0];
    std::memmove(dst, src + 1, n);
    dst[n] = 0;
}

void ctopcpy(unsigned char *dst, const char *src)
{
    size_t n = strnlen(src, 255);
    std::memmove(dst + 1, src, n);
    // Written last: in a shared buffer, setting it before the move would destroy the first
    // character. Text beyond 255 characters is cut.
    dst[0] = (unsigned char)n;
}

// The source comes first here, the reverse of ptoccpy and ctopcpy.
void pstrcpy(const unsigned char *src, unsigned char *dst)
{
    std::memmove(dst, src, (size_t)src[0] + 1);
}

/* ---- Case and shape */

char char_tolower(char c)
{
    // Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters
    // pass through intact.
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

char char_toupper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

void lower_string(char *s)
{
    for (; s && *s; s++)
        *s = char_tolower(*s);
}

void upper_string(char *s)
{
    for (; s && *s; s++)
        *s = char_toupper(*s);
}

void debracket(char *s)
{
    size_t len = s ? std::strlen(s) : 0;
    while (len > 0 && s[0] == '[') {
        // A lone "[" needs its own case, since len - 2 would wrap around.
        if (len == 1) {
            s[0] = 0;
            return;
        }
        // Each round drops the leading "[" and the last character: "[[a]]" becomes "[a]", then
        // "a".
        std::memmove(s, s + 1, len - 2);
        len -= 2;
        s[len] = 0;
    }
}

char *OSTypeString(t_fourcc type)
{
    // The high byte comes first, so 0x61626364 reads "abcd". Two results used in one expression
    // share this buffer and show the later type.
    t_ostype_buf[0] = (char)(type >> 24);
    t_ostype_buf[1] = (char)(type >> 16);
    t_ostype_buf[2] = (char)(type >> 8);
    t_ostype_buf[3] = (char)type;
    t_ostype_buf[4] = 0;
    return t_ostype_buf;
}

void truncate_zeros(char *s)
{
    size_t len = s ? std::strlen(s) : 0;
    // At least one character stays: "000" becomes "0". A decimal point is kept, so "2.00" becomes
    // "2.".
    while (len > 1 && s[len - 1] == '0')
        s[--len] = 0;
}

/* ---- Quoting and escaping */

char *quotestring(const char *s)
{
    const size_t keep = QUOTESTRING_BUFSIZE - 3; // two quotes and the terminator
    char *self = const_cast<char *>(s);
    // Text that needs no quotes is answered as the caller's own pointer, so the result may be
    // read-only. The buffer itself is let through because quoting it again would copy it onto
    // itself.
    if (s == t_quote_buf || !s[0])
        return self;
    size_t len = std::strlen(s);
    // The length test keeps a single quote character from counting as both ends.
    if (len > 1 && s[0] == '"' && s[len - 1] == '"')
        return self;
    if (!has_blank(s, keep))
        return self;
    // Longer text is cut so that the closing quote and the zero still fit.
    size_t n = len < keep ? len : keep;
    t_quote_buf[0] = '"';
    std::memcpy(t_quote_buf + 1, s, n);
    t_quote_buf[n + 1] = '"';
    t_quote_buf[n + 2] = 0;
    return t_quote_buf;
}

// With a blank and escape, a b is written as "\"a b\""; with escape alone, ab becomes "ab". The
// destination needs up to seven bytes more than the text: three on each side and the zero.
void quotestring_copy(const char *src, char *dst, long escape)
{
    size_t len = std::strlen(src);
    bool blank = has_blank(src, len);
    const char *open = "", *close = "";
    if (escape) {
        open = blank ? "\"\\\"" : "\"";
        close = blank ? "\\\"\"" : "\"";
    } else if (blank) {
        open = close = "\"";
    }
    size_t no = std::strlen(open), nc = std::strlen(close);
    // The text moves before the opening is written, which in a shared buffer would otherwise
    // overwrite its first characters.
    std::memmove(dst + no, src, len); // src and dst may be the same buffer
    std::memcpy(dst, open, no);
    std::memcpy(dst + no + len, close, nc);
    dst[no + len + nc] = 0;
}

namespace {

/* A new copy of s for a LIKE pattern with the escape character before each '%', '_' and escape character;
** with quotes, each single quote doubled too (for text put inside a quoted literal). Null for null or no
** memory. */
char *sqlstring_escaped(const char *s, bool quotes)
{
    if (!s)
        return nullptr;
    size_t len = std::strlen(s);
    char *out = sysmem_newptr(len * 2 + 1); // every character at most doubles
    if (!out)
        return nullptr;
    char *o = out;
    for (const char *p = s; *p; p++) {
        // With quotes, it's 5% gets a second single quote before the s and the escape character
        // before the percent sign.
        if (*p == '%' || *p == '_' || *p == SQLSTRING_ESCAPE_CHAR)
            *o++ = SQLSTRING_ESCAPE_CHAR;
        else if (quotes && *p == '\'')
            *o++ = '\'';
        *o++ = *p;
    }
    *o = 0;
    return out;
}

} // namespace

char *sqlstring_escape(const char *s)
{
    return sqlstring_escaped(s, true);
}

// For text passed as a bound parameter: no literal surrounds it, so a doubled quote would be
// matched as two characters.
char *sqlstring_escape_bound(const char *s)
{
    return sqlstring_escaped(s, false);
}

/* ---- Comparison and substitution */

long versioncmp(const char *a, const char *b)
{
    // Zeroed because semver_parse leaves missing pieces alone: "1.2" compares as 1.2.0. It also
    // makes the frees below harmless for a record that was not filled.
    t_semver va = {}, vb = {};
    long result = 0;
    // The sign is turned round: a = "1.2.0" and b = "1.10.0" give 1, as a is earlier. Text that
    // does not parse gives 0, the same as equal versions.
    if (semver_parse(a, &va) == 0 && semver_parse(b, &vb) == 0)
        result = -semver_compare(&va, &vb);
    // Runs after a failed parse too, since the part texts are allocated before the numbers are
    // checked.
    std::free(va.metadata);
    std::free(va.prerelease);
    std::free(vb.metadata);
    std::free(vb.prerelease);
    return result;
}

char *stringutils_substitute(const char *text, const char *find, const char *replace, long ignorecase)
{
    if (!text)
        return nullptr;
    juce::String result = juce::String::fromUTF8(text);
    // An empty find leaves the text as it is, and a null replace deletes the matches; either way
    // the caller gets a new copy.
    if (find && *find)
        result = result.replace(juce::String::fromUTF8(find), juce::String::fromUTF8(replace ? replace : ""),
                                ignorecase != 0);
    size_t bytes = result.getNumBytesAsUTF8();
    // The byte count leaves out the terminator; the extra cleared byte supplies it.
    char *out = sysmem_newptrclear(bytes + 1);
    if (out)
        std::memcpy(out, result.toRawUTF8(), bytes);
    return out;
}

/* ---- Unicode forms */

long plixstring_conform_cfstring(const t_plixsysstring *s, char **result, long *size)
{
    // The upper bound keeps three bytes a unit plus the zero within ICU's 32-bit sizes. Null units
    // are accepted for length 0.
    if (!s || !result || (!s->units && s->length > 0) || s->length < 0 || s->length > UNICODE_MAX_UNITS)
        return 0;
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&err);
    if (U_FAILURE(err))
        return 0;
    // Composition never lengthens text, so the source length bounds the composed one.
    std::vector<UChar> composed((size_t)s->length + 1);
    int32_t n = unorm2_normalize(nfc, as_uchar(s->units), (int32_t)s->length, composed.data(),
                                 (int32_t)composed.size(), &err);
    // ICU still reports the full length on overflow, so one resize is enough. The error must be
    // reset because ICU calls do nothing when handed a failure.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        composed.resize((size_t)n + 1);
        err = U_ZERO_ERROR;
        n = unorm2_normalize(nfc, as_uchar(s->units), (int32_t)s->length, composed.data(),
                             (int32_t)composed.size(), &err);
    }
    if (U_FAILURE(err))
        return 0;
    // The largest UTF-8 size: 3 bytes a unit (a surrogate pair makes 4 bytes from 2 units).
    long alloc = (long)n * 3 + 1;
    char *out = sysmem_newptrclear((t_ptr_size)alloc);
    if (!out)
        return 0;
    int32_t written = 0;
    err = U_ZERO_ERROR;
    // An unpaired surrogate becomes U+FFFD, three bytes in UTF-8, instead of failing the
    // conversion.
    u_strToUTF8WithSub(out, (int32_t)alloc, &written, composed.data(), n, 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) {
        sysmem_freeptr(out);
        return 0;
    }
    *result = out;
    // This is the allocated room, not the text's length: one unit for "é" gives 4, though the text
    // takes two bytes and a zero.
    if (size)
        *size = alloc;
    return 1;
}

long plixstring_conform(const char *text, long len, char **result, long *size)
{
    if (!text || !result || len <= 0 || len > UNICODE_MAX_UNITS)
        return 0;
    bool wide = false;
    for (long i = 0; i < len && !wide; i++)
        wide = (unsigned char)text[i] >= 128;
    // Pure ASCII is already composed, so 0 can also mean that nothing needed doing; result is left
    // untouched and the caller keeps its own text.
    if (!wide)
        return 0;
    UErrorCode err = U_ZERO_ERROR;
    int32_t units = 0;
    // A first pass without a buffer only counts units, so the overflow error is the expected
    // outcome. Malformed UTF-8 fails here.
    u_strFromUTF8(nullptr, 0, &units, text, (int32_t)len, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return 0;
    std::vector<UChar> utf16((size_t)units + 1);
    err = U_ZERO_ERROR;
    u_strFromUTF8(utf16.data(), (int32_t)utf16.size(), &units, text, (int32_t)len, &err);
    if (U_FAILURE(err))
        return 0;
    t_plixsysstring s = {reinterpret_cast<const uint16_t *>(utf16.data()), units};
    return plixstring_conform_cfstring(&s, result, size);
}

char *UnicodeToUTF8(const uint16_t *s, long len, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!s)
        return nullptr;
    // A length of zero or less means the text ends at a zero unit.
    if (len <= 0)
        for (len = 0; s[len]; len++) {
        }
    if (len > UNICODE_MAX_UNITS)
        return nullptr;
    bool ascii = true;
    for (long i = 0; i < len && ascii; i++)
        ascii = s[i] < 128;
    if (ascii) {
        char *out = sysmem_newptr((t_ptr_size)len + 1);
        if (!out)
            return nullptr;
        for (long i = 0; i < len; i++)
            out[i] = (char)s[i];
        out[len] = 0;
        if (outlen)
            *outlen = len;
        return out;
    }
    t_plixsysstring str = {s, len};
    char *out = nullptr;
    long size = 0;
    if (plixstring_conform_cfstring(&str, &out, &size)) {
        // Here *outlen is the allocated room, whereas the ASCII path gives the exact character
        // count; the terminating zero marks the end.
        if (outlen)
            *outlen = size;
        return out;
    }
    // Plain conversion without composing: up to 3 bytes a unit.
    long alloc = len * 3 + 1;
    out = sysmem_newptrclear((t_ptr_size)alloc);
    if (!out)
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8WithSub(out, (int32_t)alloc, &written, as_uchar(s), (int32_t)len, 0xFFFD, nullptr, &err);
    // A failed conversion answers an empty string, not null.
    if (U_FAILURE(err))
        out[0] = 0;
    if (outlen)
        *outlen = len;
    return out;
}

uint16_t *UTF8ToUnicode(const char *s, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!s)
        s = "";
    // Counts the units first, then fills a cleared block with one unit more for the terminator.
    // Answers null when the text is malformed or memory runs out.
    auto convert = [](const char *text, int32_t *units) -> uint16_t * {
        UErrorCode err = U_ZERO_ERROR;
        u_strFromUTF8(nullptr, 0, units, text, -1, &err);
        if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
            return nullptr;
        auto *out = reinterpret_cast<uint16_t *>(sysmem_newptrclear(((t_ptr_size)*units + 1) * sizeof(uint16_t)));
        if (!out)
            return nullptr;
        err = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar *>(out), *units + 1, units, text, -1, &err);
        if (U_FAILURE(err)) {
            sysmem_freeptr(out);
            return nullptr;
        }
        return out;
    };
    int32_t units = 0;
    uint16_t *out = convert(s, &units);
    if (!out) {
        error("Attempting to convert non UTF-8 characters");
        // Every byte of 128 and above becomes a star, also those of well-formed characters, so a
        // two-byte character turns into "**". The result is ASCII and cannot fail as malformed.
        std::vector<char> starred(s, s + std::strlen(s) + 1);
        for (char &c : starred)
            if ((unsigned char)c >= 128)
                c = '*';
        out = convert(starred.data(), &units);
    }
    if (!out) {
        // Last resort, an empty string: null is answered only if this allocation fails too.
        out = reinterpret_cast<uint16_t *>(sysmem_newptrclear(sizeof(uint16_t)));
        units = 0;
    }
    if (outlen && out)
        *outlen = units;
    return out;
}

} // extern "C"
