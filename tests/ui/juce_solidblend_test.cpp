// What the GUI library's software renderer leaves after a translucent solid colour is filled over a picture
// (juce-patches/solid-colour-blend-four-at-a-time): every pixel of the filled rectangle is the library's own
// one-pixel blend of the colour over what was there, and every pixel outside it is untouched, for ARGB pictures,
// RGB pictures of three bytes a pixel and RGB pictures of four bytes a pixel (a window's, whose unused fourth byte
// is kept). Rectangles of every width from 1 to 11 at each of four starting columns cover the lines done four
// pixels at a time, the pixels left over and lines too short for either.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce_solidblend_tests {
namespace {

constexpr int kWidth = 24, kHeight = 6;

// An RGB picture of four bytes a pixel, as a window's picture is: the fourth byte is left to its owner.
struct FourByteRGB : juce::ImagePixelData {
    FourByteRGB(int w, int h) : juce::ImagePixelData(juce::Image::RGB, w, h), bytes((size_t)(w * h * 4)) {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(this));
    }
    void initialiseBitmapData(juce::Image::BitmapData &b, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        b.pixelFormat = pixelFormat;
        b.pixelStride = 4;
        b.lineStride = width * 4;
        b.data = bytes.data() + (size_t)(y * b.lineStride + x * 4);
        b.size = bytes.size() - (size_t)(y * b.lineStride + x * 4);
    }
    juce::ImagePixelData::Ptr clone() override
    {
        auto *c = new FourByteRGB(width, height);
        c->bytes = bytes;
        return juce::ImagePixelData::Ptr(c);
    }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    std::vector<uint8_t> bytes;
};

// Every byte of the picture set from a fixed sequence (the fourth byte of an RGB pixel too).
void scribble(juce::Image &image, uint32_t seed)
{
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x) {
            uint8_t *p = data.getPixelPointer(x, y);
            for (int k = 0; k < data.pixelStride; ++k) {
                seed = seed * 1664525u + 1013904223u;
                p[k] = (uint8_t)(seed >> 24);
            }
            if (image.getFormat() == juce::Image::ARGB) {
                // Premultiplied, as the library keeps them: no component above the alpha.
                auto *argb = reinterpret_cast<juce::PixelARGB *>(p);
                argb->setARGB(argb->getAlpha(), std::min(argb->getRed(), argb->getAlpha()),
                              std::min(argb->getGreen(), argb->getAlpha()), std::min(argb->getBlue(), argb->getAlpha()));
            }
        }
}

std::vector<uint8_t> bytesOf(const juce::Image &image)
{
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    std::vector<uint8_t> out;
    for (int y = 0; y < data.height; ++y)
        out.insert(out.end(), data.getLinePointer(y), data.getLinePointer(y) + data.width * data.pixelStride);
    return out;
}

// The picture's bytes with the colour blended over the rectangle one pixel at a time.
std::vector<uint8_t> expected(const juce::Image &image, juce::Rectangle<int> area, juce::Colour colour)
{
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    std::vector<uint8_t> out = bytesOf(image);
    const juce::PixelARGB source = colour.getPixelARGB();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            uint8_t *p = out.data() + (size_t)(y * data.width + x) * (size_t)data.pixelStride;
            if (image.getFormat() == juce::Image::ARGB) {
                juce::PixelARGB px;
                std::memcpy(&px, p, sizeof px);
                px.blend(source);
                std::memcpy(p, &px, sizeof px);
            } else {
                juce::PixelRGB px;
                std::memcpy(&px, p, sizeof px);
                px.blend(source);
                std::memcpy(p, &px, sizeof px);
            }
        }
    return out;
}

struct Kind {
    const char *name;
    std::function<juce::Image()> make;
};

TEST(SolidBlend, ATranslucentFillBlendsEachPixelAsOnePixelAlone)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const Kind kinds[] = {
        {"ARGB", [] { return juce::Image(juce::Image::ARGB, kWidth, kHeight, true); }},
        {"RGB of three bytes", [] { return juce::Image(juce::Image::RGB, kWidth, kHeight, true); }},
        {"RGB of four bytes", [] { return juce::Image(new FourByteRGB(kWidth, kHeight)); }},
    };
    const juce::Colour colours[] = {
        juce::Colours::whitesmoke.withAlpha(0.5f), juce::Colour(0x01ff0000), juce::Colour(0x7f2040ff),
        juce::Colour(0x80ffffff), juce::Colour(0xfe10ee33), juce::Colour(0xc8000000),
    };
    uint32_t seed = 1;
    for (const Kind &kind : kinds) {
        juce::Image image = kind.make();
        ASSERT_TRUE(image.isValid()) << kind.name;
        if (std::string(kind.name) == "RGB of four bytes") {
            ASSERT_EQ(juce::Image::BitmapData(image, juce::Image::BitmapData::readOnly).pixelStride, 4);
        }
        for (const juce::Colour &colour : colours)
            for (int x = 0; x < 4; ++x)
                for (int w = 1; w <= 11; ++w) {
                    scribble(image, seed++);
                    const juce::Rectangle<int> area(x, 1, w, 3);
                    const std::vector<uint8_t> want = expected(image, area, colour);
                    {
                        juce::Graphics g(image);
                        g.setColour(colour);
                        g.fillRect(area);
                    }
                    ASSERT_EQ(bytesOf(image), want) << kind.name << ", colour " << colour.toString() << ", x "
                                                    << x << ", width " << w;
                }
    }
}

} // namespace
} // namespace juce_solidblend_tests
