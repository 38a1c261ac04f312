// Text encodings over any bytes: the guess of a file's encoding, UTF-8 validity, conversions between the
// named encodings, Mac Roman both ways, UTF-16 both ways and UTF-8 walking. Whatever a conversion returns as
// UTF-8 is valid UTF-8 by the validity check, valid UTF-8 comes back from UTF-16 as valid UTF-8, and every
// byte survives the trip through Mac Roman and back.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    charset_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *in = (const char *)data;
    long len = (long)size;
    char isascii = 0;
    long valid = charset_isvalidutf8(in, len, &isascii);
    symbol *guess = charset_whichencoding(in, len, &isascii);
    FUZZ_CHECK(guess);

    static const char *const names[] = {"utf-8", "utf-16be", "utf-16le", "iso-8859-1", "macroman", "ms-ansi",
                                        "shift_jis"};
    symbol *from = gensym(names[size ? data[0] % 7 : 0]);
    symbol *to = gensym(names[size > 1 ? data[1] % 7 : 0]);
    char *out = nullptr;
    long outlen = 0;
    if (charset_convert(from, in, len, to, &out, &outlen) == 0) {
        FUZZ_CHECK(out && outlen >= 0);
        FUZZ_CHECK(to != gensym("utf-8") || charset_isvalidutf8(out, outlen, nullptr));
    }
    sysmem_freeptr(out);
    out = nullptr;
    if (guess != gensym("binary") && charset_convert(guess, in, len, gensym("utf-8"), &out, &outlen) == 0)
        FUZZ_CHECK(out && charset_isvalidutf8(out, outlen, nullptr));
    sysmem_freeptr(out);

    std::string z(in, size); // the zero-terminated forms below stop at the first zero byte
    const char *zt = z.c_str();
    long zlen = (long)std::strlen(zt);
    long mlen = 0;
    char *utf8 = charset_macromantoutf8(zt, zlen, &mlen);
    if (utf8) {
        FUZZ_CHECK(charset_isvalidutf8(utf8, mlen, nullptr));
        long rlen = 0;
        char *roman = charset_utf8tomacroman(utf8, mlen, &rlen);
        FUZZ_CHECK(roman && rlen >= zlen && std::memcmp(roman, zt, (size_t)zlen) == 0);
        sysmem_freeptr(roman);
    }
    sysmem_freeptr(utf8);

    long bytes = 0;
    charset_utf8_count(zt, &bytes);
    long off = 0;
    charset_utf8_offset(z.data(), size ? (long)data[0] : 0, &off); // forward only: stepping back needs text before the pointer
    if (valid && charset_isvalidutf8(zt, zlen, nullptr)) {
        long ulen = 0;
        uint16_t *u = charset_utf8tounicode(zt, &ulen);
        if (u) {
            long blen = 0;
            char *back = charset_unicodetoutf8(u, ulen, &blen);
            // Back to UTF-8 in its composed (NFC) form: valid UTF-8, not always the same bytes.
            FUZZ_CHECK(back && charset_isvalidutf8(back, (long)std::strlen(back), nullptr));
            sysmem_freeptr(back);
        }
        sysmem_freeptr(u);
    }
    std::string url(3 * (size_t)zlen + 1, '\0');
    charset_urlencode(zt, url.data());
    fuzz_drain_posts();
    return 0;
}
