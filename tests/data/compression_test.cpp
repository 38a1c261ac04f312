// Compressed patcher text: the framed and headless forms, pasted variants, and bounded expansion.
#include <gtest/gtest.h>

#include "data/compression.h"
#include "kernel/memory/sysmem.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using plix_compression::compress;
using plix_compression::expand;

std::string sample_json(size_t approx)
{
    // The head is 32 characters long, so a request for 1 adds no numbered box and 59 adds one.
    // Whole boxes are appended, so the result can be longer than asked.
    std::string s = "{\n\t\"patcher\" : \t{\n\t\t\"boxes\" : [ ";
    int i = 0;
    while (s.size() < approx)
        s += "{ \"id\" : \"obj-" + std::to_string(i++) + "\", \"rect\" : [ 10.0, 20.5, 30.0, 40.0 ] }, ";
    // The empty object takes up the comma left by the last box, which keeps the text valid JSON.
    s += "{} ]\n\t}\n\n}\n";
    return s;
}

std::string expanded(const std::string &text, bool framed)
{
    std::string out, err;
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_EQ(expand(text.data(), (long)text.size(), framed, out, &err), 0) << err;
    return out;
}

TEST(Compression, FramedFormLayout)
{
    std::string json = sample_json(10000);
    std::string f = compress(json.data(), (long)json.size(), true);
    const std::string head = std::string("<pre><code>\r") + COMPRESSION_BEGIN_MARKER + "\r";
    const std::string tail = std::string(COMPRESSION_END_MARKER) + "\r</code></pre>\r";
    ASSERT_EQ(f.substr(0, head.size()), head);
    ASSERT_EQ(f.substr(f.size() - tail.size()), tail);
    EXPECT_EQ(f.find('\n'), std::string::npos);
    std::string body = f.substr(head.size(), f.size() - head.size() - tail.size());
    // The headless form is the same base-64 text without frame or line breaks, so it serves as the
    // reference for the framed body.
    std::string b64 = compress(json.data(), (long)json.size(), false);
    // lines of 60 characters, the last shorter, each ended by CR
    size_t lines = 0, pos = 0;
    while (pos < body.size()) {
        size_t cr = body.find('\r', pos);
        ASSERT_NE(cr, std::string::npos);
        size_t n = cr - pos;
        // For example, 130 characters give lines of 60, 60 and 10.
        EXPECT_EQ(n, std::min<size_t>(60, b64.size() - lines * 60));
        pos = cr + 1;
        lines++;
    }
    // Division rounded up: (130 + 59) / 60 is 3, and an exact multiple such as 120 adds no empty
    // line.
    EXPECT_EQ(lines, (b64.size() + 59) / 60);
    // the base-64 text is the GUI library's: count, ".", then the characters
    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(b64.c_str()));
    EXPECT_EQ(b64.substr(0, b64.find('.')), std::to_string(block.getSize()));
    // Each character carries six bits, rounded up: 8 bytes are 64 bits and need (64 + 5) / 6 = 11
    // characters, after the count and the dot.
    EXPECT_EQ(b64.size(), b64.find('.') + 1 + (block.getSize() * 8 + 5) / 6);
    // a zlib stream (RFC 1950) at the best compression
    ASSERT_GE(block.getSize(), 2u);
    EXPECT_EQ((unsigned char)block[0], 0x78);
    EXPECT_EQ((unsigned char)block[1], 0xDA);
}

TEST(Compression, EmptyTextGivesOneShortLine)
{
    std::string f = compress("", 0, true);
    std::string b64 = compress("", 0, false);
    // A zlib stream of no data is 8 bytes: two of header, two for the empty final block and four
    // of checksum.
    EXPECT_EQ(b64.substr(0, 2), "8.");
    EXPECT_LT(b64.size(), 60u);
    EXPECT_EQ(expanded(f, true), "");
}

TEST(Compression, RoundTrips)
{
    for (size_t n : {1u, 59u, 60u, 1000u, 100000u, 2000000u}) {
        std::string json = sample_json(n);
        EXPECT_EQ(expanded(compress(json.data(), (long)json.size(), true), true), json) << n;
        EXPECT_EQ(expanded(compress(json.data(), (long)json.size(), false), false), json) << n;
    }
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after the "a".
    std::string binaryish("a\0b\xff", 4);
    EXPECT_EQ(expanded(compress(binaryish.data(), 4, true), true), binaryish);
}

TEST(Compression, PastedVariantsExpandTheSame)
{
    std::string json = sample_json(5000);
    std::string f = compress(json.data(), (long)json.size(), true);
    auto replace_all = [](std::string s, const std::string &from, const std::string &to) {
        // Stepping over the inserted text matters when it contains the searched one: replacing CR
        // by CR LF would otherwise find the same CR for ever.
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
            s.replace(p, from.size(), to);
        return s;
    };
    // Drops the 12 characters of "<pre><code>" with its CR and the 14 of "</code></pre>" with its
    // CR, leaving the markers in place.
    std::string unwrapped = f.substr(12, f.size() - 12 - 14);
    const std::string variants[] = {
        replace_all(f, "\r", "\n"),
        replace_all(f, "\r", "\r\n"),
        "Here is my patch, have fun:\n\n" + f + "\nbye",
        unwrapped,
        replace_all(unwrapped, "\r", "  \t"),
    };
    for (const std::string &v : variants)
        EXPECT_EQ(expanded(v, true), json);
}

TEST(Compression, MissingEndMarkerExpandsEverythingAfterTheBegin)
{
    std::string json = sample_json(3000);
    std::string f = compress(json.data(), (long)json.size(), true);
    std::string cut = f.substr(0, f.find(COMPRESSION_END_MARKER));
    EXPECT_EQ(expanded(cut, true), json);
    // the last line's characters are kept even when they are the last bytes of the text
    while (!cut.empty() && cut.back() == '\r')
        cut.pop_back();
    EXPECT_EQ(expanded(cut, true), json);
}

TEST(Compression, NoMarkerIsAnError)
{
    // The output starts with a known text to show that a failed call does not clear it.
    std::string out = "untouched", err;
    EXPECT_EQ(expand("just some text", 14, true, out, &err), -1);
    EXPECT_EQ(out, "untouched");
}

TEST(Compression, RecognisesTheMarker)
{
    std::string f = compress("{}", 2, true);
    EXPECT_EQ(compression_istextcompressedjson(f.data(), (long)f.size()), 1);
    EXPECT_EQ(compression_istextcompressedjson(nullptr, 10), 0);
    const std::string m = COMPRESSION_BEGIN_MARKER;
    EXPECT_EQ(compression_istextcompressedjson(m.data(), (long)m.size()), 0); // shorter than marker + 1
    std::string m1 = m + "x";
    EXPECT_EQ(compression_istextcompressedjson(m1.data(), (long)m1.size()), 1);
    // The length of 3 keeps the zero byte in the prefix. The search stops at that byte, so the
    // marker behind it is not seen.
    std::string hidden = std::string("ab\0", 3) + m1;
    EXPECT_EQ(compression_istextcompressedjson(hidden.data(), (long)hidden.size()), 0);
}

TEST(Compression, ExpansionIsBounded)
{
    std::string out, err;
    // a declared size far beyond the characters that follow it
    std::string huge = std::string(COMPRESSION_BEGIN_MARKER) + "\r999999999999.AAAA\r" + COMPRESSION_END_MARKER;
    EXPECT_EQ(expand(huge.data(), (long)huge.size(), true, out, &err), -1);
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    // The count is 2^32 + 4. Cut to 32 bits it would read as 4, which the eight characters could
    // really supply, so this catches a narrowed count.
    std::string headless = "4294967300.AAAAAAAA";
    EXPECT_EQ(expand(headless.data(), (long)headless.size(), false, out, &err), -1);

    // a real stream that inflates beyond the limit (a small one here, so the test stays quick)
    const long limit = 4 << 20;
    std::vector<unsigned char> z(1 << 20);
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 1), Z_OK);
    std::string zeros(1 << 20, '\0');
    std::string stream;
    // The loop runs five times, so the stream expands to 5 MB, one more than the limit of 4 MB.
    for (long i = 0; i <= limit / (1 << 20); i++) {
        zs.next_in = (Bytef *)zeros.data();
        zs.avail_in = (uInt)zeros.size();
        bool last = i == limit / (1 << 20);
        // Repeats until deflate leaves room in the buffer, which shows that this round's output
        // has been drained. Finishing with the last block also writes the stream's end.
        do {
            zs.next_out = z.data();
            zs.avail_out = (uInt)z.size();
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            stream.append((const char *)z.data(), z.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    juce::MemoryBlock block(stream.data(), stream.size());
    std::string bomb = block.toBase64Encoding().toStdString();
    // Clears the earlier refusal message, so the check below sees what this call reports.
    err.clear();
    EXPECT_EQ(expand(bomb.data(), (long)bomb.size(), false, out, &err, limit), -1);
    EXPECT_NE(err.find("expands beyond"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
    // The same stream passes with a limit of 6 MB, which shows that the size caused the refusal
    // and not a fault in the stream.
    EXPECT_EQ(expand(bomb.data(), (long)bomb.size(), false, out, &err, limit + (2 << 20)), 0);
    EXPECT_EQ(out.size(), (size_t)limit + (1 << 20));
}

TEST(Compression, DamagedStreamGivesWhatItYielded)
{
    std::string json = sample_json(2000);
    std::string b64 = compress(json.data(), (long)json.size(), false);
    // The declared count at the front stays as it was while half of the characters are gone, so
    // the stream ends early.
    b64.resize(b64.size() / 2);
    std::string out, err;
    EXPECT_EQ(expand(b64.data(), (long)b64.size(), false, out, &err), 0);
    EXPECT_LT(out.size(), json.size());
    // What does come out must be an exact beginning of the original text.
    EXPECT_EQ(json.compare(0, out.size(), out), 0);
}

} // namespace

namespace {

TEST(Compression, HandleCalls)
{
    const char *json = "{\n\t\"a\" : 1\n}\n";
    // The handles start empty, so the calls have to size them for their results.
    t_handle framed = sysmem_newhandle(0);
    t_handle headless = sysmem_newhandle(0);
    ASSERT_EQ(compression_compressjson(json, (long)strlen(json), framed), 0);
    ASSERT_EQ(compression_compressjson_headless(json, (long)strlen(json), headless), 0);
    EXPECT_EQ(std::string(*framed).substr(0, 12), "<pre><code>\r");
    t_handle out = sysmem_newhandle(0);
    // Measuring with strlen relies on the call ending the text in the handle with a zero byte.
    ASSERT_EQ(compression_decompressjson(*framed, (long)strlen(*framed), out), 0);
    EXPECT_STREQ(*out, json);
    // The same handle is used again, so the new result must replace the old one and not be added
    // to it.
    ASSERT_EQ(compression_decompressjson_headless(*headless, (long)strlen(*headless), out), 0);
    EXPECT_STREQ(*out, json);
    // no marker: -1 and the handle as it was
    EXPECT_EQ(compression_decompressjson("plain", 5, out), -1);
    EXPECT_STREQ(*out, json);
    EXPECT_EQ(compression_decompressjson_headless("999999999999999.AAAA", 20, out), -1);
    // A null handle is answered with -1.
    EXPECT_EQ(compression_compressjson(json, 3, nullptr), -1);
    sysmem_freehandle(out);
    sysmem_freehandle(framed);
    sysmem_freehandle(headless);
}

} // namespace
