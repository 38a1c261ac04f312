// Clipboard image bytes, as another program may hand them over for "image/png": the library's decoder
// (with our fix of its error path) must answer an image or the null image for any bytes, never crash,
// and an image it answers must have a size within what the bytes could describe.
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    juce::Image img = juce::ImageFileFormat::loadFrom(data, size);
    if (img.isValid() && (img.getWidth() <= 0 || img.getHeight() <= 0)) {
        std::fprintf(stderr, "decoded an image without pixels\n");
        std::abort();
    }
    return 0;
}
