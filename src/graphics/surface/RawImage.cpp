/*
** Raw images: a client's pixel memory inside the GUI library's image machinery. Images this type makes
** itself (clones, conversions) own malloc'd memory and free it with free().
*/
#include "graphics/surface/RawImage.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

// Lets the GUI library read, write and render into a block of memory it did not allocate. Pixel
// access goes through initialiseBitmapData, which points straight into the block, and rendering
// uses the software renderer over the same bytes. The destructor has a single release path: clone
// and RawImageType::create pass free and their block as the release pair, just as a client passes
// its own.
RawImage::RawImage(juce::Image::PixelFormat format, int width_, int height_, int rowStride_, unsigned char *data_,
                   FreeFunction freeFunction_, void *freeArg_)
    : juce::ImagePixelData(format, width_, height_), pixelStride(pixelStrideFor(format)), rowStride(rowStride_),
      data(data_), freeFunction(freeFunction_), freeArg(freeArg_)
{
    assert(data != nullptr && rowStride >= pixelStride * width_);
}

RawImage::~RawImage()
{
    if (freeFunction)
        freeFunction(freeArg);
}

int RawImage::pixelStrideFor(juce::Image::PixelFormat format)
{
    // A8 client memory holds one byte a pixel: stepping 4 would read past the client's buffer.
    return format == juce::Image::ARGB ? 4 : format == juce::Image::RGB ? 3 : 1;
}

std::unique_ptr<juce::LowLevelGraphicsContext> RawImage::createLowLevelContext()
{
    // A context is made for drawing, so listeners are told beforehand that the pixels change. The
    // temporary image shares ownership of this object, which must therefore live on the heap.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
}

juce::ImagePixelData::Ptr RawImage::clone()
{
    // Whole rows are copied, padding included, so the source must span rowStride * height bytes: 5
    // rows of stride 32 take 160.
    const size_t bytes = (size_t)rowStride * (size_t)height;
    // malloc(0) may return null, which would look like a failure.
    auto *copy = static_cast<unsigned char *>(std::malloc(bytes ? bytes : 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, data, bytes);
    return *new RawImage(pixelFormat, width, height, rowStride, copy, std::free, copy);
}

std::unique_ptr<juce::ImageType> RawImage::createType() const
{
    return std::make_unique<RawImageType>();
}

void RawImage::initialiseBitmapData(juce::Image::BitmapData &bitmap, int x, int y,
                                    juce::Image::BitmapData::ReadWriteMode mode)
{
    // With 4-byte pixels and a stride of 64, pixel (2, 3) starts at 8 + 192 = 200. The line stride
    // stays that of the full image even for a smaller area.
    const size_t offset = (size_t)x * (size_t)pixelStride + (size_t)y * (size_t)rowStride;
    bitmap.data = data + offset;
    bitmap.size = (size_t)height * (size_t)rowStride - offset;
    bitmap.pixelFormat = pixelFormat;
    bitmap.lineStride = rowStride;
    bitmap.pixelStride = pixelStride;
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

juce::ImagePixelData::Ptr RawImageType::create(juce::Image::PixelFormat format, int width, int height,
                                               bool clearImage) const
{
    const int stride = RawImage::pixelStrideFor(format);
    // Each factor is widened before multiplying: 30000 by 30000 ARGB pixels take 3.6 billion
    // bytes, beyond an int. An empty size still gets one pixel.
    const size_t bytes = (size_t)stride * (size_t)juce::jmax(1, width) * (size_t)juce::jmax(1, height);
    void *mem = clearImage ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!mem)
        throw std::bad_alloc();
    auto *p = static_cast<unsigned char *>(mem);
    return *new RawImage(format, width, height, stride * juce::jmax(1, width), p, std::free, p);
}
