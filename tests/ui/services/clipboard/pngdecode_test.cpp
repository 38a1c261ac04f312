// Damaged PNG bytes (a file, or what another program put on the clipboard) decode to the null image: the
// library's error path used to jump into a stack frame that had returned, and crashed.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace pngdecode_tests {
namespace {

std::string validPng()
{
    juce::Image img(juce::Image::ARGB, 8, 8, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(img, out);
    return std::string(static_cast<const char *>(out.getData()), out.getDataSize());
}

TEST(PngDecode, DamagedBytesGiveTheNullImage)
{
    const std::string good = validPng();
    ASSERT_TRUE(juce::ImageFileFormat::loadFrom(good.data(), good.size()).isValid());
    std::string badChunk = good;
    badChunk.replace(12, 4, "o\x04\x00\x00"); // the header chunk's type
    const std::string cases[] = {
        badChunk,
        good.substr(0, 40),                      // cut inside the first chunk
        std::string("\x89PNG\r\n\x1a\nnot really", 18),
        good.substr(0, good.size() - 20),        // cut inside the image data
    };
    for (const std::string &bytes : cases) {
        juce::Image img = juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size());
        EXPECT_FALSE(img.isValid()) << bytes.size();
    }
}

} // namespace
} // namespace pngdecode_tests
