// Pixel checks for drawing tests: surfaces read back as 8-bit colours, comparisons with a tolerance for
// anti-aliasing, and pictures written into the build tree (a temporary file renamed) to look at on failure.
#pragma once

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "graphics/context/jgraphics_internal.h"

namespace gfxtest {

// Opaque colours the drawing tests paint and look for, and the empty pixel.
inline const juce::Colour red(0xffff0000), blue(0xff0000ff), green(0xff00ff00), black(0xff000000), none(0x00000000);

inline juce::Colour pixel(t_jsurface *s, int x, int y)
{
    return jgraphics_image_from_surface(s)->getPixelAt(x, y);
}

// Whether the pixel is within tol of the colour, every channel.
inline ::testing::AssertionResult near(t_jsurface *s, int x, int y, juce::Colour want, int tol = 8)
{
    juce::Colour c = pixel(s, x, y);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(c.getRed(), want.getRed()) <= tol && d(c.getGreen(), want.getGreen()) <= tol &&
        d(c.getBlue(), want.getBlue()) <= tol && d(c.getAlpha(), want.getAlpha()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.toDisplayString(true)
                                         << ", wanted " << want.toDisplayString(true);
}

// Alpha of the pixel (0..255).
inline int alpha(t_jsurface *s, int x, int y)
{
    return pixel(s, x, y).getAlpha();
}

// Writes the surface as build-tree/graphics-pictures/<name>.png.
inline void write_png(t_jsurface *s, const std::string &name)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::current_path() / "graphics-pictures";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path tmp = dir / (name + ".png.tmp"), out = dir / (name + ".png");
    {
        juce::File f(tmp.string());
        f.deleteFile();
        juce::FileOutputStream os(f);
        if (!os.openedOk())
            return;
        juce::PNGImageFormat().writeImageToStream(*jgraphics_image_from_surface(s), os);
    }
    fs::rename(tmp, out, ec);
}

} // namespace gfxtest
