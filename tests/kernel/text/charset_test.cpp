// Text encodings: round trips between encodings through iconv, the encoding guess, UTF-8 validity,
// character counting and stepping, and percent-encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/text/charset.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

std::string bytes(const char *p, long n) { return std::string(p, size_t(n)); }

// "aé" + Thai letter KO KAI (E0 B8 81) + an emoji (F0 9F 98 80): 4 characters, 10 bytes.
const char kMixed[] = "a\xC3\xA9\xE0\xB8\x81\xF0\x9F\x98\x80";

} // namespace

TEST(Charset, RoundTripsBetweenEncodings)
{
    struct Case {
        const char *encoding;
        std::string utf8;    // the text in UTF-8
        std::string encoded; // the same text in the encoding
    } cases[] = {
        {"utf-16be", "ab", std::string("\x00\x61\x00\x62", 4)},
        {"utf-16", "ab", std::string("\x00\x61\x00\x62", 4)},
        {"utf-16le", "a\xC3\xA9", std::string("\x61\x00\xE9\x00", 4)},
        {"utf-16le", "\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)},
        {"iso-8859-1", "caf\xC3\xA9", "caf\xE9"},
        {"macroman", "\xE2\x80\x9Cquoted\xE2\x80\x9D", "\xD2quoted\xD3"},
        {"macroman", "\xC3\xBC", "\x9F"},
        {"ms-ansi", "\xE2\x82\xAC", "\x80"},
        {"shift_jis", "\xE3\x81\x82", "\x82\xA0"},
        {"us-ascii", "plain", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        t_charset_converter *to = charset_converter_new(gensym("utf-8"), gensym(c.encoding));
        t_charset_converter *back = charset_converter_new(gensym(c.encoding), gensym("utf-8"));
        ASSERT_NE(to, nullptr);
        ASSERT_NE(back, nullptr);
        char *out = nullptr;
        long n = 0;
        ASSERT_EQ(charset_converter_convert(to, c.utf8.data(), long(c.utf8.size()), &out, &n), 0);
        EXPECT_EQ(bytes(out, n), c.encoded);
        EXPECT_EQ(sysmem_ptrsize(out), t_ptr_size(n)); // exactly the output's size
        char *again = nullptr;
        long m = 0;
        ASSERT_EQ(charset_converter_convert(back, out, n, &again, &m), 0);
        EXPECT_EQ(bytes(again, m), c.utf8);
        sysmem_freeptr(out);
        sysmem_freeptr(again);
        object_free(to);
        object_free(back);
    }
}

TEST(Charset, ConvertAppendsATerminatorOnlyWhenMissing)
{
    char *out = nullptr;
    long n = 0;
    ASSERT_EQ(charset_convert(gensym("utf-8"), "ab", 2, gensym("utf-16be"), &out, &n), 0);
    EXPECT_EQ(bytes(out, n), std::string("\x00\x61\x00\x62\x00", 5));
    sysmem_freeptr(out);
    ASSERT_EQ(charset_convert(gensym("utf-8"), "ab", 2, gensym("utf-16le"), &out, &n), 0);
    EXPECT_EQ(bytes(out, n), std::string("\x61\x00\x62\x00", 4));
    sysmem_freeptr(out);
}

// UTF-8 a conversion returns is valid by charset_isvalidutf8 with the length returned: a zero character can
// only end it. Text that would hold one further in is refused and said so; other encodings carry zeros freely.
TEST(Charset, ConvertedUtf8IsValidUtf8)
{
    const std::string ex("\xFF\xFF\xFF\xFF\xFE\x61\x00\x62\x00", 9);
    struct Case {
        const char *what;
        const char *from, *to;
        std::string in;
        t_plixerr want;
        std::string out; // with the terminator charset_convert adds
    } cases[] = {
        {"mac roman with zeros inside", "macroman", "utf-8", ex, -1, ""},
        {"utf-16le with a zero inside", "utf-16le", "utf-8", std::string("a\0\0\0b\0", 6), -1, ""},
        {"utf-16le ending with a zero", "utf-16le", "utf-8", std::string("a\0b\0\0\0", 6), 0, std::string("ab\0", 3)},
        {"utf-16le ending with two zeros", "utf-16le", "utf-8", std::string("a\0\0\0\0\0", 6), -1, ""},
        {"mac roman ending with a zero", "macroman", "utf-8", std::string("a\0", 2), 0, std::string("a\0", 2)},
        {"plain", "utf-16be", "utf-8", std::string("\0h\0i", 4), 0, std::string("hi\0", 3)},
        {"zeros in utf-16 are its own", "utf-8", "utf-16le", std::string("a\0b", 3), 0,
         std::string("a\0\0\0b\0", 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PostCapture cap;
        char *out = nullptr;
        long n = 0;
        EXPECT_EQ(charset_convert(gensym(c.from), c.in.data(), long(c.in.size()), gensym(c.to), &out, &n), c.want);
        if (c.want == 0) {
            EXPECT_EQ(bytes(out, n), c.out);
            if (std::string(c.to) == "utf-8") {
                EXPECT_EQ(charset_isvalidutf8(out, n, nullptr), 1);
            }
        } else {
            EXPECT_NE(cap.text().find("charset: text not converted: it holds a zero character"), std::string::npos)
                << cap.text();
        }
        sysmem_freeptr(out);
    }
    // The old five- and six-byte forms (code points past the last one) are refused, also from UTF-8 to UTF-8,
    // which the conversion library passes through unchanged.
    for (const std::string &in : {std::string("\xFC\xB6\xB6\xB6\xB6\xB6", 6), std::string("a\xF8\x88\x80\x80\x80" "b", 7)}) {
        PostCapture cap;
        char *o = nullptr;
        long m = 0;
        EXPECT_EQ(charset_convert(gensym("utf-8"), in.data(), long(in.size()), gensym("utf-8"), &o, &m), -1);
        EXPECT_EQ(o, nullptr);
        EXPECT_NE(cap.text().find("charset: text not converted: its UTF-8 holds characters outside Unicode"),
                  std::string::npos)
            << cap.text();
        sysmem_freeptr(o);
    }
    // Whatever the guess for those bytes, converting them from it gives valid UTF-8 or nothing.
    symbol *guess = charset_whichencoding(ex.data(), long(ex.size()), nullptr);
    char *out = nullptr;
    long n = 0;
    PostCapture quiet;
    if (guess != gensym("binary") &&
        charset_convert(guess, ex.data(), long(ex.size()), gensym("utf-8"), &out, &n) == 0) {
        EXPECT_EQ(charset_isvalidutf8(out, n, nullptr), 1);
    }
    sysmem_freeptr(out);
    // The Mac Roman helper follows the same rule; with its terminator counted the text is whole.
    EXPECT_EQ(charset_macromantoutf8(ex.data(), long(ex.size()), nullptr), nullptr);
    char *whole = charset_macromantoutf8("\xD2x", -1, &n);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(bytes(whole, n), std::string("\xE2\x80\x9Cx\0", 5));
    sysmem_freeptr(whole);
}

TEST(Charset, BadEncodingsAndLossyConversionsFail)
{
    post_capture_begin();
    EXPECT_EQ(charset_converter_new(gensym("binary"), gensym("utf-8")), nullptr);
    EXPECT_EQ(charset_converter_new(gensym("utf-8"), nullptr), nullptr);
    EXPECT_EQ(charset_converter_new(gensym("klingon"), gensym("utf-8")), nullptr);
    std::string log = post_capture_end();
    EXPECT_NE(log.find("charset: could not create new converter (bad or no character set supplied)"),
              std::string::npos);

    t_charset_converter *c = charset_converter_new(gensym("utf-8"), gensym("us-ascii"));
    ASSERT_NE(c, nullptr);
    char *out = nullptr;
    long n = 0;
    EXPECT_EQ(charset_converter_convert(c, "x", 0, &out, &n), -1);
    EXPECT_EQ(charset_converter_convert(c, nullptr, 1, &out, &n), -1);
    post_capture_begin();
    EXPECT_EQ(charset_converter_convert(c, "caf\xC3\xA9", 5, &out, &n), -1); // é has no ASCII form
    EXPECT_EQ(charset_converter_convert(c, "\xC3", 1, &out, &n), -1);        // cut sequence
    log = post_capture_end();
    EXPECT_NE(log.find("charset: error -1 converting character encodings"), std::string::npos);
    // The descriptor is usable again after a failure.
    ASSERT_EQ(charset_converter_convert(c, "ok", 2, &out, &n), 0);
    EXPECT_EQ(bytes(out, n), "ok");
    sysmem_freeptr(out);
    object_free(c);
}

TEST(Charset, MacRomanHelpers)
{
    long n = 0;
    char *u = charset_macromantoutf8("\xD2hi\xD3", -1, &n);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(bytes(u, n), std::string("\xE2\x80\x9Chi\xE2\x80\x9D", 9)); // terminator converted too
    char *m = charset_utf8tomacroman(u, -1, &n);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(bytes(m, n), std::string("\xD2hi\xD3", 5));
    sysmem_freeptr(u);
    sysmem_freeptr(m);

    symbol *plain = gensym("plain");
    EXPECT_EQ(charset_macromantoutf8_sym(plain), plain);
    EXPECT_STREQ(charset_macromantoutf8_sym(gensym("caf\x8E"))->s_name, "caf\xC3\xA9");
    // Already UTF-8 is still read as Mac Roman.
    EXPECT_STREQ(charset_macromantoutf8_sym(gensym("\xC3\xA9"))->s_name, "\xE2\x88\x9A\xC2\xA9");
}

TEST(Charset, ValidUtf8)
{
    struct Case {
        std::string text;
        long len; // -2: use the text's size
        long valid;
        char ascii;
    } cases[] = {
        {"plain", -1, 1, 1},
        {kMixed, -1, 1, 0},
        {"\xC3", -1, 0, 0},                          // cut before the terminator
        {"\xC3\xA9", 1, 0, 0},                       // continuation outside the length
        {"\xC0\x80", -1, 0, 0},                      // C0 never leads
        {"\xF5\x80\x80\x80", -1, 0, 0},              // beyond F4
        {"\x80", -1, 0, 0},                          // stray continuation
        {std::string("ab\0c", 4), -2, 0, 1},         // zero inside the length
        {std::string("abc\0", 4), -2, 1, 1},         // zero as the last byte
        {"a\xFF", -1, 0, 0},                         // flag reflects bytes met before the verdict
    };
    for (const Case &c : cases) {
        char ascii = 7;
        long len = c.len == -2 ? long(c.text.size()) : c.len;
        EXPECT_EQ(charset_isvalidutf8(c.text.data(), len, &ascii), c.valid) << c.text;
        EXPECT_EQ(ascii, c.ascii) << c.text;
    }
    char untouched = 7;
    EXPECT_EQ(charset_isvalidutf8(nullptr, 3, &untouched), 0);
    EXPECT_EQ(untouched, 7);
}

TEST(Charset, EncodingGuess)
{
    std::string utf16le("\xFF\xFE", 2), bare16le;
    for (char ch : std::string("a line of text that is long enough to be sniffed properly"))
        bare16le += std::string(1, ch) + std::string(1, '\0');
    utf16le += bare16le;
    std::string zero_at_95(100, 'x');
    zero_at_95[95] = 0;
    std::string zero_at_5(100, 'x');
    zero_at_5[5] = 0;
    struct Case {
        std::string text;
        const char *want;
    } cases[] = {
        {"just ascii", "utf-8"},
        {kMixed, "utf-8"},
        {std::string("\xFE\xFF\x00\x61", 4), "utf-16be"},
        {utf16le, "utf-16le"},
        {bare16le, "binary"},
        {"\xD2quoted\xD3", "macroman"},
        {zero_at_95, "macroman"}, // past the pair scan and outside the final check
        {zero_at_5, "binary"},
        {std::string("\x00\x00zzzz", 6), "binary"},
        {std::string("\xD2z\x00", 3), "macroman"}, // odd length: the lone last byte is read alone, no partner
        {std::string("\xD2zz", 3), "macroman"},
    };
    for (const Case &c : cases) {
        // Copy into an exact-size block so a read past the end is caught under the sanitizer.
        char *exact = sysmem_newptr(c.text.size());
        std::memcpy(exact, c.text.data(), c.text.size());
        char ascii = 7;
        symbol *got = charset_whichencoding(exact, long(c.text.size()), &ascii);
        EXPECT_STREQ(got->s_name, c.want) << testing::PrintToString(c.text);
        sysmem_freeptr(exact);
    }
    char ascii = 0;
    EXPECT_EQ(charset_whichencoding("ascii", 5, &ascii), gensym("utf-8"));
    EXPECT_EQ(ascii, 1);
}

TEST(Charset, CountAndStepThroughCharacters)
{
    long bytes_counted = 0;
    EXPECT_EQ(charset_utf8_count(kMixed, &bytes_counted), 4);
    EXPECT_EQ(bytes_counted, 10);
    EXPECT_EQ(charset_utf8_count(nullptr, &bytes_counted), 0);
    EXPECT_EQ(bytes_counted, 0);
    EXPECT_EQ(charset_utf8_count("a\xE0\xB8", &bytes_counted), 2); // stops at the zero inside a sequence
    EXPECT_EQ(bytes_counted, 3);

    char text[sizeof kMixed];
    std::memcpy(text, kMixed, sizeof kMixed);
    long off = 0;
    EXPECT_EQ(charset_utf8_offset(text, 2, &off), text + 3);
    EXPECT_EQ(off, 3);
    EXPECT_EQ(charset_utf8_offset(text, 99, &off), text + 10); // stops at the terminator
    EXPECT_EQ(off, 10);
    EXPECT_EQ(charset_utf8_offset(text + 10, -1, &off), text + 6);
    EXPECT_EQ(off, -4);
    EXPECT_EQ(charset_utf8_offset(text + 10, -4, &off), text);
    EXPECT_EQ(off, -10);
    EXPECT_EQ(charset_utf8_offset(nullptr, 1, &off), nullptr);
    EXPECT_EQ(off, 0);
}

TEST(Charset, UrlEncode)
{
    struct Case {
        const char *in, *want;
    } cases[] = {
        {"a b/c%d", "a%20b/c%25d"},
        {"/?&=+,;@!*$", "/?&=+,;@!*$"},
        {"\"#'():<>[\\]^", "%22%23%27%28%29%3A%3C%3E%5B%5C%5D%5E"},
        {"{|}~\x7F", "%7B%7C%7D%7E%7F"},
        {"\t\xC3\xA9", "%09%C3%A9"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char out[64];
        ASSERT_EQ(charset_urlencode(c.in, out), 0);
        EXPECT_STREQ(out, c.want);
    }
    char out[4];
    EXPECT_EQ(charset_urlencode(nullptr, out), -1);
}

TEST(Charset, Utf16ConversionsUnderTheirModuleNames)
{
    long units = 0;
    uint16_t *wide = charset_utf8tounicode(kMixed, &units);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(units, 5); // the 4-byte character takes a surrogate pair
    EXPECT_EQ(wide[units], 0);
    long bytes = 0;
    char *back = charset_unicodetoutf8(wide, units, &bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, kMixed);
    EXPECT_GE(bytes, long(sizeof kMixed)); // composed text reports its block's size
    sysmem_freeptr(back);
    back = charset_unicodetoutf8(wide, 0, &bytes); // 0: up to the zero unit
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, kMixed);
    sysmem_freeptr(back);
    sysmem_freeptr(wide);
    EXPECT_EQ(charset_unicodetoutf8(nullptr, 0, &bytes), nullptr);
}
