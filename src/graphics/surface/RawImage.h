/*
** Image pixel data over memory that a client owns: the pixels are used in place, never copied, and the
** client's free function runs exactly once, when the last image sharing them goes. Pixel strides are 4
** (ARGB), 3 (RGB) and 1 (single channel); the row stride is the client's and always holds a row.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

class RawImage : public juce::ImagePixelData
{
public:
    using FreeFunction = void (*)(void *);

    /** Wraps data in place; freeFunction (may be null) gets freeArg when the pixels go. */
    RawImage(juce::Image::PixelFormat format, int width, int height, int rowStride, unsigned char *data,
             FreeFunction freeFunction, void *freeArg);
    ~RawImage() override;

    /** The bytes a pixel of the format takes in a raw image. */
    static int pixelStrideFor(juce::Image::PixelFormat format);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData &, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride, rowStride;

private:
    unsigned char *data;
    FreeFunction freeFunction;
    void *freeArg;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RawImage)
};

class RawImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create(juce::Image::PixelFormat, int width, int height, bool clearImage) const override;
    int getTypeID() const override { return 101; }
};
