// Digests and base-64: known digests, encoding sizes, round trips, and refusal of broken texts.
#include <gtest/gtest.h>

#include "kernel/system/syscrypto.h"
#include "kernel/memory/sysmem.h"

#include <cstring>
#include <string>

// Checks MD5 digests written as hex text, and base-64 in both directions, with and without line
// breaks. Successful calls that produce data hand back an allocated block which the test releases
// with sysmem_freeptr. The encoder's size includes the terminator, so a round trip passes size - 1
// to the decoder. Outputs are preset to odd values before refused calls, which shows whether a
// failure leaves them alone, as hashing does, or clears them, as decoding does.
TEST(Syscrypto, Md5GivesLowerCaseHexDigits)
{
    ASSERT_EQ(syscrypto_init(), 0);
    struct Case {
        std::string data, hex;
    } cases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string("\0\xff\0", 3), ""},
    };
    for (const Case &c : cases) {
        char *text = nullptr;
        ASSERT_EQ(md5_hash(c.data.data(), (long)c.data.size(), &text), 0);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::strlen(text), 32u);
        // 32 digits plus the terminator.
        EXPECT_EQ(sysmem_ptrsize(text), 33u);
        // The row without a digest contains zero bytes; it checks only the length and alphabet of
        // the result, and that data is taken by count instead of as a C string.
        if (!c.hex.empty()) {
            EXPECT_EQ(std::string(text), c.hex);
        }
        for (const char *p = text; *p; p++)
            EXPECT_TRUE((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')) << text;
        sysmem_freeptr(text);
    }
}

TEST(Syscrypto, Md5RefusesNothingToHash)
{
    char *text = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(md5_hash("abc", 0, &text), -1);
    EXPECT_EQ(md5_hash(nullptr, 3, &text), -1);
    EXPECT_EQ(text, reinterpret_cast<char *>(0x1));
    EXPECT_EQ(md5_hash("abc", 3, nullptr), -1);
}

TEST(Syscrypto, EncodesWithoutLineBreaks)
{
    char *text = nullptr;
    long size = 0;
    ASSERT_EQ(b64_encode_nonl("abc", 3, &text, &size), 0);
    EXPECT_STREQ(text, "YWJj");
    EXPECT_EQ(size, 5);
    sysmem_freeptr(text);

    std::string hundred(100, '\0');
    for (int i = 0; i < 100; i++)
        hundred[i] = (char)(i * 7);
    ASSERT_EQ(b64_encode_nonl(hundred.data(), 100, &text, &size), 0);
    // 100 bytes need 34 groups of three, the last one padded, and 34 * 4 = 136; the reported size
    // adds the terminator.
    EXPECT_EQ(std::strlen(text), 136u);
    EXPECT_EQ(size, 137);
    EXPECT_EQ(std::strchr(text, '\n'), nullptr);
    sysmem_freeptr(text);

    // The last argument of 1 asks for line breaks, and the decoder below gets the same value so
    // that it accepts them.
    ASSERT_EQ(b64_doencode(hundred.data(), 100, &text, &size, 1), 0);
    EXPECT_NE(std::strchr(text, '\n'), nullptr);
    char *back = nullptr;
    long count = 0;
    ASSERT_EQ(b64_dounencode(text, size - 1, &back, &count, 1), 0);
    ASSERT_EQ(count, 100);
    EXPECT_EQ(std::memcmp(back, hundred.data(), 100), 0);
    sysmem_freeptr(back);
    sysmem_freeptr(text);
}

TEST(Syscrypto, DecodesIntoAZeroFilledBlockOfTheTextLength)
{
    char *bytes = nullptr;
    long count = 0;
    ASSERT_EQ(b64_unencode_nonl("YWJj", 4, &bytes, &count), 0);
    EXPECT_EQ(count, 3);
    // The block is sized by the four text characters, not the three decoded bytes, so one zero
    // byte follows the data.
    ASSERT_EQ(sysmem_ptrsize(bytes), 4u);
    EXPECT_EQ(std::memcmp(bytes, "abc\0", 4), 0);
    sysmem_freeptr(bytes);
}

TEST(Syscrypto, RoundTripsEveryLengthAndByte)
{
    std::string data;
    // The data grows by one byte per pass, so lengths 1 to 70 go through all three padding
    // situations many times.
    for (int n = 1; n <= 70; n++) {
        data.push_back((char)(n * 37 + 11));
        char *text = nullptr;
        long size = 0;
        ASSERT_EQ(b64_encode_nonl(data.data(), (long)data.size(), &text, &size), 0);
        char *back = nullptr;
        long count = 0;
        ASSERT_EQ(b64_unencode_nonl(text, size - 1, &back, &count), 0) << text;
        ASSERT_EQ(count, (long)data.size());
        EXPECT_EQ(std::memcmp(back, data.data(), data.size()), 0);
        sysmem_freeptr(back);
        sysmem_freeptr(text);
    }
}

TEST(Syscrypto, BrokenTextIsAnError)
{
    // Among the rows are a foreign character, a length that is no multiple of four, padding too
    // early or followed by more text, and white space, which this variant does not skip.
    const char *cases[] = {"YW@j", "YWJ", "Y===", "YQ==YQ==", "YWJj\n", "YW Jj", "=YWJ", "YWJjZA="};
    for (const char *c : cases) {
        // Stale values make it visible that failure resets both outputs to null and 0.
        char *bytes = reinterpret_cast<char *>(0x1);
        long count = 99;
        EXPECT_EQ(b64_unencode_nonl(c, (long)std::strlen(c), &bytes, &count), -1) << c;
        EXPECT_EQ(bytes, nullptr) << c;
        EXPECT_EQ(count, 0) << c;
    }
}

TEST(Syscrypto, EmptyTextDecodesToNothing)
{
    char *bytes = reinterpret_cast<char *>(0x1);
    long count = 99;
    // Zero length is a success, unlike broken text, yet the outputs are reset in the same way and
    // there is nothing to free.
    EXPECT_EQ(b64_unencode_nonl("", 0, &bytes, &count), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(count, 0);
}
