/*
** Window shapes through the X Shape extension, looked up in libXext the first time they are needed (as the
** window peer does for the input shape). The X types are declared here by their layout rather than taken
** from Xlib's headers, whose macros would reach the sources batched with this one. One display connection
** of our own, opened on first use; window ids are the server's, so the GUI library's windows are reached
** from it. Main thread only.
*/
#include "platform/platform_windowshape.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace platform_windowshape_x {

struct Display;
struct Rect {   // XRectangle
    short x, y;
    unsigned short width, height;
};

using OpenDisplayFn = Display *(*)(const char *);
using FlushFn = int (*)(Display *);
using QueryExtensionFn = int (*)(Display *, int *, int *);
using CombineRectanglesFn = void (*)(Display *, unsigned long, int, int, int, Rect *, int, int, int);
using CombineMaskFn = void (*)(Display *, unsigned long, int, int, int, unsigned long, int);

constexpr int kShapeBounding = 0, kShapeSet = 0, kUnsorted = 0;

struct Library {
    Display *display = nullptr;
    FlushFn flush = nullptr;
    CombineRectanglesFn combineRectangles = nullptr;
    CombineMaskFn combineMask = nullptr;
};

// Null members when there is no display, no library or no extension on the server.
const Library &library()
{
    static const Library lib = [] {
        Library l;
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return l;
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void *xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xext)
            return l;
        auto open = reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay"));
        auto flush = reinterpret_cast<FlushFn>(dlsym(x11, "XFlush"));
        auto query = reinterpret_cast<QueryExtensionFn>(dlsym(xext, "XShapeQueryExtension"));
        auto rects = reinterpret_cast<CombineRectanglesFn>(dlsym(xext, "XShapeCombineRectangles"));
        auto mask = reinterpret_cast<CombineMaskFn>(dlsym(xext, "XShapeCombineMask"));
        if (!open || !flush || !query || !rects || !mask)
            return l;
        Display *d = open(nullptr);
        int events = 0, errors = 0;
        if (!d || !query(d, &events, &errors))
            return l;
        l.display = d;
        l.flush = flush;
        l.combineRectangles = rects;
        l.combineMask = mask;
        return l;
    }();
    return lib;
}

short to_coordinate(int v)
{
    return (short)std::clamp(v, -32768, 32767);
}

unsigned short to_extent(int v)
{
    return (unsigned short)std::clamp(v, 0, 65535);
}

} // namespace platform_windowshape_x

int platform_windowshape_available(void)
{
    return platform_windowshape_x::library().display ? 1 : 0;
}

int platform_windowshape_set(unsigned long window, const std::vector<platform_shaperect> &rects)
{
    namespace px = platform_windowshape_x;
    const px::Library &lib = px::library();
    if (!lib.display || !window)
        return 0;
    std::vector<px::Rect> xr;
    xr.reserve(rects.size());
    for (const platform_shaperect &r : rects)
        if (r.width > 0 && r.height > 0)
            xr.push_back({px::to_coordinate(r.x), px::to_coordinate(r.y), px::to_extent(r.width),
                          px::to_extent(r.height)});
    lib.combineRectangles(lib.display, window, px::kShapeBounding, 0, 0, xr.data(), (int)xr.size(), px::kShapeSet,
                          px::kUnsorted);
    lib.flush(lib.display);
    return 1;
}

int platform_windowshape_clear(unsigned long window)
{
    namespace px = platform_windowshape_x;
    const px::Library &lib = px::library();
    if (!lib.display || !window)
        return 0;
    // No mask (None) takes the shape away: the window is its whole rectangle again.
    lib.combineMask(lib.display, window, px::kShapeBounding, 0, 0, 0, px::kShapeSet);
    lib.flush(lib.display);
    return 1;
}
