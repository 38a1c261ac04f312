// Text the GUI library takes as UTF-8 may be malformed (files, paste, drawings read from text): a String made
// from it holds every byte it was given and ends where the bytes end, never past the room made for it (the
// sanitized run catches an overflow here).
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

namespace {

TEST(JuceStringFromUtf8, MalformedSequencesKeepTheirBytesAndTheirEnd)
{
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"overlong two-byte sequences", std::string(64, '\0')},
        {"a lead byte with no continuation", "ab\xc3"},
        {"a lone continuation byte", "\x84xyz"},
        {"well formed", "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        if (bytes == std::string(64, '\0'))   // 0xC1 0x84 decodes to "D" in one byte: 32 of them
            for (size_t i = 0; i < bytes.size(); i += 2)
                bytes[i] = '\xc1', bytes[i + 1] = '\x84';
        const juce::String s(juce::CharPointer_UTF8(bytes.c_str()));
        const char *raw = s.toRawUTF8();
        ASSERT_EQ(std::strlen(raw), bytes.size());
        EXPECT_EQ(std::memcmp(raw, bytes.data(), bytes.size()), 0);
        const juce::String copy = juce::String::fromUTF8(bytes.c_str());
        EXPECT_EQ(std::strlen(copy.toRawUTF8()), bytes.size());
    }
}

} // namespace
