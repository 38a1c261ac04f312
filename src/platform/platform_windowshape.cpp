/*
** Window shapes through the X Shape extension (see platform_windowshape.h), on the platform layer's one X
** connection (platform_x11), which looks the extension up in libXext when it opens (as the window peer does
** for the input shape). Window ids are the server's, so the GUI library's windows are reached from it.
*/
#include "platform/platform_windowshape.h"
#include "platform/platform_x11.h"

#include <algorithm>

namespace {

constexpr int windowshape_bounding = 0, windowshape_set_op = 0, windowshape_unsorted = 0;

short windowshape_coordinate(int v)
{
    return (short)std::clamp(v, -32768, 32767);
}

unsigned short windowshape_extent(int v)
{
    return (unsigned short)std::clamp(v, 0, 65535);
}

} // namespace

int platform_windowshape_available(void)
{
    platform_x11::Connection x;
    return x.hasShape() ? 1 : 0;
}

int platform_windowshape_set(unsigned long window, const std::vector<platform_shaperect> &rects)
{
    platform_x11::Connection x;
    if (!x.hasShape() || !window)
        return 0;
    std::vector<platform_x11::Rect> xr;
    xr.reserve(rects.size());
    for (const platform_shaperect &r : rects)
        if (r.width > 0 && r.height > 0)
            xr.push_back({windowshape_coordinate(r.x), windowshape_coordinate(r.y), windowshape_extent(r.width),
                          windowshape_extent(r.height)});
    x.api().ShapeCombineRectangles(x.display(), window, windowshape_bounding, 0, 0, xr.data(), (int)xr.size(),
                                   windowshape_set_op, windowshape_unsorted);
    x.api().Flush(x.display());
    return 1;
}

int platform_windowshape_clear(unsigned long window)
{
    platform_x11::Connection x;
    if (!x.hasShape() || !window)
        return 0;
    // No mask (None) takes the shape away: the window is its whole rectangle again.
    x.api().ShapeCombineMask(x.display(), window, windowshape_bounding, 0, 0, 0, windowshape_set_op);
    x.api().Flush(x.display());
    return 1;
}
