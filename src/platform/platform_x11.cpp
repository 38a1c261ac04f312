/*
** The platform layer's one X connection (see platform_x11.h). Loading runs once, under the lock, the first
** time a Connection is made; its outcome (a connection or none) then stands for the life of the process.
*/
#include "platform/platform_x11.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Xlib's XErrorHandler, with the event (an XErrorEvent) left opaque.
using ErrorHandler = int (*)(platform_x11::XDisplay *, void *);

struct PlatformX11State {
    std::mutex lock;
    bool tried = false;
    platform_x11::XDisplay *display = nullptr;
    platform_x11::Api api{};
    bool shape = false;
    ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
    int libraryOpens = 0;
    int connectionOpens = 0;
};

PlatformX11State &platform_x11_state()
{
    static PlatformX11State s;
    return s;
}

template <typename F> bool platform_x11_load(void *lib, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// The handler a Connection puts in place for its life, and the one it took over. Xlib's handler is one for
// the process: errors of another connection (the GUI library's, on the main thread) go on to the one before.
std::atomic<platform_x11::XDisplay *> s_trapped{nullptr};
std::atomic<ErrorHandler> s_before{nullptr};

// A window of another client may go at any moment, so that a query about one (the active window, a window's
// owner) draws an error from the server: the call then answers its failure and the error is dropped, where
// Xlib's own handler would end the process.
int platform_x11_trap(platform_x11::XDisplay *d, void *event)
{
    if (d == s_trapped.load())
        return 0;
    const ErrorHandler before = s_before.load();
    return before ? before(d, event) : 0;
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
                    platform_x11_load(x11, "XDeleteProperty", a.DeleteProperty) &&
                    platform_x11_load(x11, "XSetErrorHandler", s.setErrorHandler);
    if (!ok)
        return;
    platform_x11::XDisplay *d = openDisplay(nullptr);
    if (!d)
        return;
    s.connectionOpens++;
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
    s_trapped = d;
}

} // namespace

namespace platform_x11 {

Connection::Connection() : lock(platform_x11_state().lock)
{
    PlatformX11State &s = platform_x11_state();
    platform_x11_open(s);
    if (s.display)
        s_before = s.setErrorHandler(platform_x11_trap);
}

// The handler before comes back, unless another was put in place meanwhile (the GUI library starting or
// stopping on the main thread), which stays. The connection's errors all reach the trap: its replies and
// errors are read only by calls made while a Connection is alive.
Connection::~Connection()
{
    PlatformX11State &s = platform_x11_state();
    if (!s.display)
        return;
    const ErrorHandler now = s.setErrorHandler(s_before.load());
    if (now != platform_x11_trap)
        s.setErrorHandler(now);
}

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
