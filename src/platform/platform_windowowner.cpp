/*
** Window owners through WM_TRANSIENT_FOR (see platform_windowowner.h). The library and its connection are
** opened once; every change waits for the server (XSync), so what the next reader asks sees it.
*/
#include "platform/platform_windowowner.h"

#include <cstdlib>
#include <dlfcn.h>

struct _XDisplay;

namespace platform_windowowner_x {

using Display = _XDisplay;
using OpenDisplayFn = Display *(*)(const char *);
using SyncFn = int (*)(Display *, int);
using SetTransientFn = int (*)(Display *, unsigned long, unsigned long);
using GetTransientFn = int (*)(Display *, unsigned long, unsigned long *);
using DeletePropertyFn = int (*)(Display *, unsigned long, unsigned long);

constexpr unsigned long kAtomTransientFor = 68; // XA_WM_TRANSIENT_FOR, a predefined atom

struct Library {
    Display *display = nullptr;
    SyncFn sync = nullptr;
    SetTransientFn setTransient = nullptr;
    GetTransientFn getTransient = nullptr;
    DeletePropertyFn deleteProperty = nullptr;
};

// Null members when there is no display or no library.
const Library &library()
{
    static const Library lib = [] {
        Library l;
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return l;
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11)
            return l;
        auto open = reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay"));
        auto sync = reinterpret_cast<SyncFn>(dlsym(x11, "XSync"));
        auto set = reinterpret_cast<SetTransientFn>(dlsym(x11, "XSetTransientForHint"));
        auto get = reinterpret_cast<GetTransientFn>(dlsym(x11, "XGetTransientForHint"));
        auto del = reinterpret_cast<DeletePropertyFn>(dlsym(x11, "XDeleteProperty"));
        if (!open || !sync || !set || !get || !del)
            return l;
        Display *d = open(nullptr);
        if (!d)
            return l;
        l.display = d;
        l.sync = sync;
        l.setTransient = set;
        l.getTransient = get;
        l.deleteProperty = del;
        return l;
    }();
    return lib;
}

} // namespace platform_windowowner_x

int platform_windowowner_set(unsigned long window, unsigned long owner)
{
    namespace px = platform_windowowner_x;
    const px::Library &lib = px::library();
    if (!lib.display || !window || window == owner)
        return 0;
    if (owner)
        lib.setTransient(lib.display, window, owner);
    else
        lib.deleteProperty(lib.display, window, px::kAtomTransientFor);
    lib.sync(lib.display, 0);
    return 1;
}

unsigned long platform_windowowner_get(unsigned long window)
{
    namespace px = platform_windowowner_x;
    const px::Library &lib = px::library();
    unsigned long owner = 0;
    if (!lib.display || !window || !lib.getTransient(lib.display, window, &owner))
        return 0;
    return owner;
}
