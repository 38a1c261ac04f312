/*
** The one X display connection of the platform layer, shared by everything in it that asks the X server
** itself (input state, the clipboard owner, stacking order, window owners, window shapes). libX11 (and
** libXext for the Shape extension) are opened with dlopen on first use, so the system runs where no X
** library or display exists: the connection is then absent and every caller answers its "no display" value.
** Invariants: libX11 is opened once and one connection is opened once, success or not, and neither is ever
** closed; the connection is used only while a platform_x11::Connection is alive, which holds the one lock
** for its whole life (Xlib connections are not safe across threads, and the input state is asked from any
** thread). An X error on the connection fails its request and does not end the process. The X types are
** written here by their layout, so that Xlib's macros reach no other source.
*/
#ifndef PLIX_PLATFORM_X11_H
#define PLIX_PLATFORM_X11_H

#include <mutex>

struct _XDisplay;   // Xlib's Display
union _XEvent;      // Xlib's XEvent

namespace platform_x11 {

using XDisplay = _XDisplay;
using XId = unsigned long;   // Window, Atom, KeySym

/* XRectangle. */
struct Rect {
    short x, y;
    unsigned short width, height;
};

/* The Xlib calls the platform layer makes. Every libX11 member is set whenever the connection exists; the
   Shape members are null unless libXext loaded and the server offers the extension. */
struct Api {
    int (*QueryKeymap)(XDisplay *, char[32]);
    unsigned char (*KeysymToKeycode)(XDisplay *, XId);
    int (*QueryPointer)(XDisplay *, XId, XId *, XId *, int *, int *, int *, int *, unsigned int *);
    XId (*RootOf)(XDisplay *);   // XDefaultRootWindow, named apart from Xlib's macro
    XId (*InternAtom)(XDisplay *, const char *, int);
    int (*GetWindowProperty)(XDisplay *, XId, XId, long, long, int, XId, XId *, int *, unsigned long *,
                             unsigned long *, unsigned char **);
    int (*Free)(void *);
    int (*SendEvent)(XDisplay *, XId, int, long, _XEvent *);
    int (*Flush)(XDisplay *);
    int (*Sync)(XDisplay *, int);
    XId (*GetSelectionOwner)(XDisplay *, XId);
    int (*QueryTree)(XDisplay *, XId, XId *, XId *, XId **, unsigned int *);
    int (*SetTransientForHint)(XDisplay *, XId, XId);
    int (*GetTransientForHint)(XDisplay *, XId, XId *);
    int (*DeleteProperty)(XDisplay *, XId, XId);
    void (*ShapeCombineRectangles)(XDisplay *, XId, int, int, int, Rect *, int, int, int);
    void (*ShapeCombineMask)(XDisplay *, XId, int, int, int, XId, int);
};

/* Holds the connection's lock while alive and gives the connection (null without X) and its calls. Opens
   libraries and connection on the first one made. Not reentrant: a thread makes one at a time. */
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    XDisplay *display() const noexcept;
    const Api &api() const noexcept;
    /* The Shape extension's calls are there (libXext and the server's extension). */
    bool hasShape() const noexcept;

private:
    std::unique_lock<std::mutex> lock;
};

/* How many times libX11 was opened and a connection made in this process: 0 or 1 each (tests check it). */
int library_opens();
int connection_opens();

} // namespace platform_x11

#endif
