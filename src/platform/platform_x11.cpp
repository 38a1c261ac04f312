/*
** The platform layer's one X connection (see platform_x11.h). Loading runs once, under the lock, the first
** time a Connection is made; its outcome (a connection or none) then stands for the life of the process.
** An error on this connection (a window of another client gone between two requests) fails that request
** only: the error handler put in front of the one there was ignores it, and passes every other connection's
** errors on to that handler.
*/
#include "platform/platform_x11.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <dlfcn.h>

namespace {

struct PlatformX11State {
    std::mutex lock;
    bool tried = false;
    platform_x11::XDisplay *display = nullptr;
    platform_x11::Api api{};
    bool shape = false;
    int libraryOpens = 0;
    int connectionOpens = 0;
};

PlatformX11State &platform_x11_state()
{
    static PlatformX11State s;
    return s;
}

using ErrorHandler = int (*)(platform_x11::XDisplay *, void *);
ErrorHandler s_previous_handler = nullptr;
std::atomic<platform_x11::XDisplay *> s_own_display{nullptr};

int platform_x11_error(platform_x11::XDisplay *d, void *event)
{
    if (d == s_own_display.load())
        return 0;   // the request fails and says so; the process goes on
    return s_previous_handler ? s_previous_handler(d, event) : 0;
}

template <typename F> bool platform_x11_load(void *lib, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// Call with the lock held. The libraries stay loaded whatever happens: unloading Xlib once touched is unsafe.
void platform_x11_open(PlatformX11State &s)
{
    if (s.tried)
        return;
    s.tried = true;
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11)
        return;
    s.libraryOpens++;
    platform_x11::Api a{};
    platform_x11::XDisplay *(*openDisplay)(const char *) = nullptr;
    const bool ok = platform_x11_load(x11, "XOpenDisplay", openDisplay) &&
                    platform_x11_load(x11, "XQueryKeymap", a.QueryKeymap) &&
                    platform_x11_load(x11, "XKeysymToKeycode", a.KeysymToKeycode) &&
                    platform_x11_load(x11, "XQueryPointer", a.QueryPointer) &&
                    platform_x11_load(x11, "XDefaultRootWindow", a.RootOf) &&
                    platform_x11_load(x11, "XInternAtom", a.InternAtom) &&
                    platform_x11_load(x11, "XGetWindowProperty", a.GetWindowProperty) &&
                    platform_x11_load(x11, "XFree", a.Free) && platform_x11_load(x11, "XSendEvent", a.SendEvent) &&
                    platform_x11_load(x11, "XFlush", a.Flush) && platform_x11_load(x11, "XSync", a.Sync) &&
                    platform_x11_load(x11, "XGetSelectionOwner", a.GetSelectionOwner) &&
                    platform_x11_load(x11, "XQueryTree", a.QueryTree) &&
                    platform_x11_load(x11, "XSetTransientForHint", a.SetTransientForHint) &&
                    platform_x11_load(x11, "XGetTransientForHint", a.GetTransientForHint) &&
                    platform_x11_load(x11, "XDeleteProperty", a.DeleteProperty);
    if (!ok)
        return;
    ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
    if (!platform_x11_load(x11, "XSetErrorHandler", setErrorHandler))
        return;
    platform_x11::XDisplay *d = openDisplay(nullptr);
    if (!d)
        return;
    s.connectionOpens++;
    s_own_display.store(d);
    s_previous_handler = setErrorHandler(platform_x11_error);
    // The Shape extension is optional: without libXext or the server's extension windows stay rectangular.
    if (void *xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL)) {
        int (*query)(platform_x11::XDisplay *, int *, int *) = nullptr;
        int events = 0, errors = 0;
        if (platform_x11_load(xext, "XShapeQueryExtension", query) &&
            platform_x11_load(xext, "XShapeCombineRectangles", a.ShapeCombineRectangles) &&
            platform_x11_load(xext, "XShapeCombineMask", a.ShapeCombineMask) && query(d, &events, &errors)) {
            s.shape = true;
        } else {
            a.ShapeCombineRectangles = nullptr;
            a.ShapeCombineMask = nullptr;
        }
    }
    s.api = a;
    s.display = d;
}

} // namespace

namespace platform_x11 {

Connection::Connection() : lock(platform_x11_state().lock)
{
    platform_x11_open(platform_x11_state());
}

Connection::~Connection() = default;

XDisplay *Connection::display() const noexcept
{
    assert(lock.owns_lock());
    return platform_x11_state().display;
}

const Api &Connection::api() const noexcept
{
    assert(lock.owns_lock());
    return platform_x11_state().api;
}

bool Connection::hasShape() const noexcept
{
    return display() != nullptr && platform_x11_state().shape;
}

int library_opens()
{
    std::lock_guard<std::mutex> held(platform_x11_state().lock);
    return platform_x11_state().libraryOpens;
}

int connection_opens()
{
    std::lock_guard<std::mutex> held(platform_x11_state().lock);
    return platform_x11_state().connectionOpens;
}

} // namespace platform_x11
