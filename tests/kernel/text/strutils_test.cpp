// String utilities: bounded copies, shapes, quoting and escaping as tables; Unicode forms through ICU.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/text/strutils.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

TEST(Strutils, BoundedCopyAndConcat)
{
    char buf[16];
    // The size counts the terminator: 4 leaves room for three characters, and 1 for an empty
    // string.
    EXPECT_EQ(strncpy_zero(buf, "abcdef", 4), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strncpy_zero(buf, "abcdef", 1), buf);
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "keep");
    // A null source or a zero size returns null and must not touch the buffer, which is why it is
    // filled with a known word first.
    EXPECT_EQ(strncpy_zero(buf, nullptr, 4), nullptr);
    EXPECT_EQ(strncpy_zero(buf, "x", 0), nullptr);
    EXPECT_STREQ(buf, "keep");

    std::strcpy(buf, "abc");
    // For the concatenation the size is that of the whole buffer, not of the part added: 6 allows
    // five characters, so abc gains only de. With size 4, abc and its terminator already fill the
    // room, and the call returns null without a change.
    EXPECT_EQ(strncat_zero(buf, "def", 6), buf);
    EXPECT_STREQ(buf, "abcde");
    std::strcpy(buf, "abc");
    EXPECT_EQ(strncat_zero(buf, "def", 4), nullptr);
    EXPECT_STREQ(buf, "abc");
}

TEST(Strutils, SnprintfZeroAlwaysTerminates)
{
    char buf[8];
    // The result is the length the full text would have had, 5, though only two characters fit.
    // Size 0 returns 0, where the standard snprintf would return 1, and writes nothing.
    EXPECT_EQ(snprintf_zero(buf, 3, "%d", 12345), 5);
    EXPECT_STREQ(buf, "12");
    buf[0] = 'z';
    EXPECT_EQ(snprintf_zero(buf, 0, "%d", 1), 0);
    EXPECT_EQ(buf[0], 'z');
}

TEST(Strutils, LengthPrefixedStrings)
{
    std::string longtext(300, 'a');
    unsigned char p[256];
    ctopcpy(p, longtext.c_str());
    // The length sits in one byte, so 300 characters are cut to 255, which together with that byte
    // exactly fill the 256-byte array.
    EXPECT_EQ(p[0], 255);
    ctopcpy(p, "hey");
    EXPECT_EQ(p[0], 3);
    char c[256];
    ptoccpy(c, p);
    EXPECT_STREQ(c, "hey");
    unsigned char q[256];
    pstrcpy(p, q);
    // Four bytes are the length byte and the three characters of hey.
    EXPECT_EQ(std::memcmp(p, q, 4), 0);
}

TEST(Strutils, ShapesTable)
{
    // Once debracket has seen an opening bracket it drops the last character whatever it is, so
    // [ab becomes a. truncate_zeros doesn't look for a decimal point: 100 becomes 1, and 10.0
    // keeps its point. A text of zeros keeps one. The case functions change ASCII letters and
    // leave the bytes of other characters alone.
    const struct {
        void (*fn)(char *);
        const char *in, *out;
    } cases[] = {
        {debracket, "[x]", "x"},           {debracket, "[[a]]", "a"},         {debracket, "abc", "abc"},
        {debracket, "[", ""},              {debracket, "[ab", "a"},           {truncate_zeros, "10.0", "10."},
        {truncate_zeros, "000", "0"},      {truncate_zeros, "100", "1"},      {truncate_zeros, "1.500", "1.5"},
        {lower_string, "AbZ-\xc3\x89", "abz-\xc3\x89"}, {upper_string, "abz", "ABZ"},
    };
    for (const auto &c : cases) {
        // The functions edit in place, so each literal is copied into writable memory first.
        char buf[32];
        std::strcpy(buf, c.in);
        c.fn(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    EXPECT_EQ(char_tolower('Q'), 'q');
    EXPECT_EQ(char_toupper('1'), '1');
    EXPECT_STREQ(OSTypeString(PLIX_FOURCC('o', 'b', 'e', 'x')), "obex");
}

TEST(Strutils, Quotestring)
{
    const char *plain = "ab";
    // EXPECT_EQ on char pointers compares addresses: text that needs no quotes, is already quoted
    // or is empty comes back as the same pointer, not as a copy.
    EXPECT_EQ(quotestring(plain), plain);
    const char *quoted = "\"a b\"";
    EXPECT_EQ(quotestring(quoted), quoted);
    const char *empty = "";
    EXPECT_EQ(quotestring(empty), empty);
    char *q = quotestring("a b");
    EXPECT_STREQ(q, "\"a b\"");
    EXPECT_EQ(quotestring(q), q);
    // Only the first 2045 characters are kept between the quotes.
    std::string longtext = "x " + std::string(3000, 'y');
    q = quotestring(longtext.c_str());
    // Two quotes and 2045 characters make 2047, which leaves the last byte of the buffer for the
    // terminator. The space near the start of the text is what triggers the quoting.
    EXPECT_EQ(std::strlen(q), (size_t)QUOTESTRING_BUFSIZE - 1);
    EXPECT_EQ(q[QUOTESTRING_BUFSIZE - 2], '"');
}

TEST(Strutils, QuotestringCopyTable)
{
    // A nonzero escape puts quotes around any text, and quotes that a space had already called for
    // are escaped inside them. That is the longest growth in the table: a b goes from 3 characters
    // to 9, plus the terminator.
    const struct {
        const char *in;
        long escape;
        const char *out;
    } cases[] = {
        {"ab", 0, "ab"},
        {"a b", 0, "\"a b\""},
        {"ab", 1, "\"ab\""},
        {"a b", 1, "\"\\\"a b\\\"\""},
        {"", 1, "\"\""},
    };
    for (const auto &c : cases) {
        // Exactly the room the header promises, with a guard byte after it.
        size_t room = std::strlen(c.in) + QUOTESTRING_COPY_EXTRA;
        std::string dst(room + 1, '#');
        quotestring_copy(c.in, dst.data(), c.escape);
        EXPECT_STREQ(dst.c_str(), c.out);
        // A write past the promised room would overwrite this mark.
        EXPECT_EQ(dst[room], '#');
    }
}

TEST(Strutils, SqlstringEscapeForSqliteLike)
{
    // Wildcards and backslashes gain a backslash, and a single quote is doubled. The last row is
    // the worst case for space, as each of its four characters becomes two.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"50%_off", "50\\%\\_off"},
        {"O'Neil", "O''Neil"},
        {"a\\b", "a\\\\b"},
        {"plain", "plain"},
        {"", ""},
        {"%%''", "\\%\\%''''"},
    };
    for (const auto &c : cases) {
        char *e = sqlstring_escape(c.in);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e, c.out);
        // The returned block must hold the text with its terminator, and the caller releases it
        // with sysmem_freeptr.
        EXPECT_LE(std::strlen(e) + 1, sysmem_ptrsize(e));
        sysmem_freeptr(e);
    }
    EXPECT_EQ(sqlstring_escape(nullptr), nullptr);
}

// A bound value is never read as SQL: only the LIKE wildcards and the escape character are escaped.
TEST(Strutils, SqlstringEscapeBoundForBoundLikeValues)
{
    // Here a single quote stays as it is. Doubled, O'Neil would look for a name with two quotes,
    // because no SQL parser folds them back in a bound value.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"50%_off", "50\\%\\_off"},
        {"O'Neil", "O'Neil"},
        {"a\\b", "a\\\\b"},
        {"plain", "plain"},
        {"", ""},
        {"%%''\"", "\\%\\%''\""},
    };
    for (const auto &c : cases) {
        char *e = sqlstring_escape_bound(c.in);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e, c.out);
        EXPECT_LE(std::strlen(e) + 1, sysmem_ptrsize(e));
        sysmem_freeptr(e);
    }
    EXPECT_EQ(sqlstring_escape_bound(nullptr), nullptr);
}

TEST(Strutils, VersioncmpTable)
{
    // The sign is the reverse of semver_compare: 1 means that b is the later version. Text that is
    // no version gives 0, so 0 alone doesn't prove that two versions are equal.
    const struct {
        const char *a, *b;
        long result;
    } cases[] = {
        {"1.2.0", "1.10.0", 1}, {"1.10.0", "1.2.0", -1}, {"1.2.3", "1.2.3", 0}, {"x", "1.0.0", 0},
        {"1.0.0-beta", "1.0.0", 1}, {"1.0.0 ", "1.0.0", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versioncmp(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(Strutils, SubstituteTable)
{
    // Matches are taken from left to right without overlap: in aaa the first two letters become b
    // and the last one stays, giving ba. An empty search text matches nothing, yet the caller
    // still receives a block of its own to free.
    const struct {
        const char *text, *find, *replace;
        long ignorecase;
        const char *out;
    } cases[] = {
        {"aXbxc", "x", "--", 0, "aXb--c"},
        {"aXbxc", "x", "--", 1, "a--b--c"},
        {"aaa", "aa", "b", 0, "ba"},
        {"caf\xc3\xa9 caf\xc3\xa9", "\xc3\xa9", "e", 0, "cafe cafe"},
        {"abc", "", "z", 0, "abc"},
        {"abc", "b", "", 0, "ac"},
    };
    for (const auto &c : cases) {
        char *out = stringutils_substitute(c.text, c.find, c.replace, c.ignorecase);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.out);
        sysmem_freeptr(out);
    }
}

TEST(Strutils, ConformComposesDecomposedText)
{
    const char decomposed[] = "e\xcc\x81";
    char *out = nullptr;
    long size = 0;
    // The input is the letter e and a combining accent, three bytes in all, which compose to a
    // two-byte character.
    EXPECT_EQ(plixstring_conform(decomposed, 3, &out, &size), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "\xc3\xa9");
    // The size is the room set aside, not the string length of 2: one composed UTF-16 unit at up
    // to three bytes, plus the terminator.
    EXPECT_EQ(size, 1 * 3 + 1);
    sysmem_freeptr(out);

    out = nullptr;
    // A return of 0 means nothing was converted and no block was handed out, so the caller goes on
    // with its own text and has nothing to free.
    EXPECT_EQ(plixstring_conform("plain", 5, &out, &size), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(plixstring_conform("\xff\xfe", 2, &out, &size), 0); // not UTF-8
    EXPECT_EQ(plixstring_conform(decomposed, 3, nullptr, &size), 0);
}

TEST(Strutils, UnicodeToUTF8)
{
    const uint16_t ascii[] = {'h', 'i', 0};
    long len = -1;
    // A length of 0 means to read up to the terminating zero.
    char *out = UnicodeToUTF8(ascii, 0, &len);
    EXPECT_STREQ(out, "hi");
    EXPECT_EQ(len, 2);
    sysmem_freeptr(out);

    // Three-byte characters and a surrogate pair: the block has room for all of them.
    const uint16_t wide[] = {0x20AC, 0x0065, 0x0301, 0xD83D, 0xDE00, 0};
    out = UnicodeToUTF8(wide, 0, &len);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "\xe2\x82\xac\xc3\xa9\xf0\x9f\x98\x80");
    // Here len equals the size of the block, while the text itself is 3 + 2 + 4 = 9 bytes: the e
    // and the accent after it were composed into one character. For the ASCII text above, len was
    // the string length.
    EXPECT_EQ((size_t)len, sysmem_ptrsize(out));
    sysmem_freeptr(out);

    // Only the first len units count.
    out = UnicodeToUTF8(wide, 1, &len);
    EXPECT_STREQ(out, "\xe2\x82\xac");
    sysmem_freeptr(out);

    // A lone surrogate still converts within the block.
    const uint16_t lone[] = {0xD800, 0x4E2D, 0};
    out = UnicodeToUTF8(lone, 2, &len);
    ASSERT_NE(out, nullptr);
    // Only the fit is checked; which bytes stand for the lone surrogate is left open.
    EXPECT_LE(std::strlen(out) + 1, sysmem_ptrsize(out));
    sysmem_freeptr(out);

    EXPECT_EQ(UnicodeToUTF8(nullptr, 3, &len), nullptr);
    EXPECT_EQ(len, 0);
}

TEST(Strutils, UTF8ToUnicode)
{
    long len = -1;
    uint16_t *u = UTF8ToUnicode("a\xc3\xa9\xf0\x9f\x98\x80", &len);
    ASSERT_NE(u, nullptr);
    // The length counts UTF-16 units without the terminator: one for a, one for the accented
    // letter and two for the surrogate pair. The comparison below takes in the terminating zero as
    // well.
    EXPECT_EQ(len, 4);
    const uint16_t expect[] = {'a', 0xE9, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(std::memcmp(u, expect, sizeof expect), 0);
    sysmem_freeptr(u);

    post_capture_begin();
    // The literal is split because a b straight after \xff would be read as another hex digit of
    // the escape.
    u = UTF8ToUnicode("a\xff" "b", &len);
    std::string err = post_capture_end();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(len, 3);
    const uint16_t starred[] = {'a', '*', 'b', 0};
    EXPECT_EQ(std::memcmp(u, starred, sizeof starred), 0);
    sysmem_freeptr(u);
    size_t first = err.find("Attempting to convert non UTF-8 characters");
    ASSERT_NE(first, std::string::npos);
    // A second occurrence would mean that the complaint was posted more than once for a single
    // call.
    EXPECT_EQ(err.find("Attempting", first + 1), std::string::npos);
}

TEST(Strutils, NewstrCopies)
{
    char *s = newstr("hello");
    EXPECT_STREQ(s, "hello");
    // Strings from newstr are released with freestring, not with sysmem_freeptr as elsewhere in
    // these tests.
    freestring(s);
}
