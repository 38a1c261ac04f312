/*
** Input state from X11. The library is opened with dlopen so that the kernel runs (with nothing held
** down) where no X library or display exists. One display connection serves every thread; each query
** holds s_xlock for its whole round trip, since Xlib connections are not thread-safe.
*/
#include "platform/platform_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

namespace {

struct XApi {
    Display *(*OpenDisplay)(const char *);
    int (*QueryKeymap)(Display *, char[32]);
    KeyCode (*KeysymToKeycode)(Display *, KeySym);
    Bool (*QueryPointer)(Display *, Window, Window *, Window *, int *, int *, int *, int *, unsigned int *);
    Window (*RootWin)(Display *);
    Atom (*InternAtom)(Display *, const char *, Bool);
    int (*GetWindowProperty)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                             unsigned long *, unsigned char **);
    int (*Free)(void *);
    Status (*SendEvent)(Display *, Window, Bool, long, XEvent *);
    int (*Flush)(Display *);
};

std::mutex s_xlock;
XApi s_x;
Display *s_display = nullptr;
bool s_tried = false;

template <typename F> bool load(void *lib, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

// Opens the display once; later calls reuse the result, success or not. Call with s_xlock held.
Display *display_locked()
{
    if (s_tried)
        return s_display;
    s_tried = true;
    const char *name = getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    void *lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return nullptr;
    bool ok = load(lib, "XOpenDisplay", s_x.OpenDisplay) && load(lib, "XQueryKeymap", s_x.QueryKeymap) &&
              load(lib, "XKeysymToKeycode", s_x.KeysymToKeycode) &&
              load(lib, "XQueryPointer", s_x.QueryPointer) &&
              load(lib, "XDefaultRootWindow", s_x.RootWin) &&
              load(lib, "XInternAtom", s_x.InternAtom) && load(lib, "XGetWindowProperty", s_x.GetWindowProperty) &&
              load(lib, "XFree", s_x.Free) && load(lib, "XSendEvent", s_x.SendEvent) &&
              load(lib, "XFlush", s_x.Flush);
    if (!ok)
        return nullptr; // the library stays loaded: unloading Xlib is unsafe once touched
    s_display = s_x.OpenDisplay(nullptr);
    return s_display;
}

// The pointer's combined modifier and button mask, 0 without a display.
unsigned int pointer_mask()
{
    std::lock_guard<std::mutex> lock(s_xlock);
    Display *d = display_locked();
    if (!d)
        return 0;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    if (!s_x.QueryPointer(d, s_x.RootWin(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return 0;
    return mask;
}

// The kernel's virtual key codes and the X key symbols that answer for them.
struct KeyMap {
    unsigned short code;
    KeySym sym1, sym2;
};

const KeyMap kKeys[] = {
    {0, XK_a, 0}, {1, XK_s, 0}, {2, XK_d, 0}, {3, XK_f, 0}, {4, XK_h, 0}, {5, XK_g, 0}, {6, XK_z, 0},
    {7, XK_x, 0}, {8, XK_c, 0}, {9, XK_v, 0}, {11, XK_b, 0}, {12, XK_q, 0}, {13, XK_w, 0}, {14, XK_e, 0},
    {15, XK_r, 0}, {16, XK_y, 0}, {17, XK_t, 0}, {18, XK_1, 0}, {19, XK_2, 0}, {20, XK_3, 0}, {21, XK_4, 0},
    {22, XK_6, 0}, {23, XK_5, 0}, {24, XK_equal, 0}, {25, XK_9, 0}, {26, XK_7, 0}, {27, XK_minus, 0},
    {28, XK_8, 0}, {29, XK_0, 0}, {30, XK_bracketright, 0}, {31, XK_o, 0}, {32, XK_u, 0},
    {33, XK_bracketleft, 0}, {34, XK_i, 0}, {35, XK_p, 0}, {36, XK_Return, 0}, {37, XK_l, 0}, {38, XK_j, 0},
    {39, XK_apostrophe, 0}, {40, XK_k, 0}, {41, XK_semicolon, 0}, {42, XK_backslash, 0}, {43, XK_comma, 0},
    {44, XK_slash, 0}, {45, XK_n, 0}, {46, XK_m, 0}, {47, XK_period, 0}, {48, XK_Tab, 0}, {49, XK_space, 0},
    {50, XK_grave, 0}, {51, XK_BackSpace, 0}, {53, XK_Escape, 0},
    {55, XK_Control_L, XK_Control_R}, // Command is Ctrl here
    {56, XK_Shift_L, XK_Shift_R}, {57, XK_Caps_Lock, 0}, {58, XK_Alt_L, XK_Alt_R},
    {59, XK_Control_L, XK_Control_R}, {60, XK_Shift_R, 0}, {61, XK_Alt_R, 0}, {62, XK_Control_R, 0},
    {76, XK_KP_Enter, 0}, {96, XK_F5, 0}, {97, XK_F6, 0}, {98, XK_F7, 0}, {99, XK_F3, 0}, {100, XK_F8, 0},
    {101, XK_F9, 0}, {103, XK_F11, 0}, {109, XK_F10, 0}, {111, XK_F12, 0}, {115, XK_Home, 0},
    {116, XK_Prior, 0}, {117, XK_Delete, 0}, {118, XK_F4, 0}, {119, XK_End, 0}, {120, XK_F2, 0},
    {121, XK_Next, 0}, {122, XK_F1, 0}, {123, XK_Left, 0}, {124, XK_Right, 0}, {125, XK_Down, 0},
    {126, XK_Up, 0},
};

bool sym_down(Display *d, const char keys[32], KeySym sym)
{
    if (!sym)
        return false;
    KeyCode kc = s_x.KeysymToKeycode(d, sym);
    return kc && (keys[kc >> 3] & (1 << (kc & 7)));
}

// One CARDINAL or WINDOW property value of a window; false when it is absent.
bool window_long_property(Display *d, Window w, const char *name, Atom type, unsigned long *out)
{
    Atom prop = s_x.InternAtom(d, name, True);
    if (prop == None)
        return false;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (s_x.GetWindowProperty(d, w, prop, 0, 1, False, type, &actual, &format, &count, &after, &data) != Success)
        return false;
    bool ok = data && count == 1 && format == 32;
    if (ok)
        *out = *reinterpret_cast<unsigned long *>(data);
    if (data)
        s_x.Free(data);
    return ok;
}

} // namespace

extern "C" {

long cocoa_utils_keydown(long keycode)
{
    const unsigned short code = (unsigned short)(keycode & 0xFFFF);
    const KeyMap *k = nullptr;
    for (const KeyMap &m : kKeys)
        if (m.code == code)
            k = &m;
    if (!k)
        return 0;
    std::lock_guard<std::mutex> lock(s_xlock);
    Display *d = display_locked();
    if (!d)
        return 0;
    char keys[32] = {0};
    s_x.QueryKeymap(d, keys);
    return (sym_down(d, keys, k->sym1) || sym_down(d, keys, k->sym2)) ? 1 : 0;
}

long cocoa_utils_leftmousebuttondown(void)
{
    return (pointer_mask() & Button1Mask) ? 1 : 0;
}

long cocoa_utils_optiondown(void)
{
    return (pointer_mask() & Mod1Mask) ? 1 : 0;
}

long cocoa_utils_shiftdown(void)
{
    return (pointer_mask() & ShiftMask) ? 1 : 0;
}

long cocoa_utils_cmddown(void)
{
    return (pointer_mask() & ControlMask) ? 1 : 0;
}

long cocoa_utils_ctrldown(void)
{
    return (pointer_mask() & ControlMask) ? 1 : 0;
}

long cocoa_utils_alphalockdown(void)
{
    return (pointer_mask() & LockMask) ? 1 : 0;
}

long cocoa_utils_cmdperioddown(void)
{
    if (!platform_process_isfront())
        return 0;
    return (cocoa_utils_cmddown() && cocoa_utils_keydown(47)) ? 1 : 0;
}

long platform_process_isfront(void)
{
    std::lock_guard<std::mutex> lock(s_xlock);
    Display *d = display_locked();
    if (!d)
        return 0;
    unsigned long active = 0, pid = 0;
    if (!window_long_property(d, s_x.RootWin(d), "_NET_ACTIVE_WINDOW", XA_WINDOW, &active) || !active)
        return 0;
    if (!window_long_property(d, (Window)active, "_NET_WM_PID", XA_CARDINAL, &pid))
        return 0;
    return pid == (unsigned long)getpid() ? 1 : 0;
}

long platform_process_activate(long pid)
{
    std::lock_guard<std::mutex> lock(s_xlock);
    Display *d = display_locked();
    if (!d || pid <= 0)
        return -1;
    Window root = s_x.RootWin(d);
    Atom list = s_x.InternAtom(d, "_NET_CLIENT_LIST", True);
    Atom activate = s_x.InternAtom(d, "_NET_ACTIVE_WINDOW", False);
    if (list == None)
        return -1;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (s_x.GetWindowProperty(d, root, list, 0, 4096, False, XA_WINDOW, &actual, &format, &count, &after, &data) !=
            Success ||
        !data)
        return -1;
    long result = -1;
    const unsigned long *windows = reinterpret_cast<const unsigned long *>(data);
    for (unsigned long i = 0; i < count && result != 0; i++) {
        unsigned long wpid = 0;
        if (!window_long_property(d, (Window)windows[i], "_NET_WM_PID", XA_CARDINAL, &wpid) ||
            wpid != (unsigned long)pid)
            continue;
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = (Window)windows[i];
        ev.xclient.message_type = activate;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // a request from an application
        ev.xclient.data.l[1] = CurrentTime;
        s_x.SendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        s_x.Flush(d);
        result = 0;
    }
    s_x.Free(data);
    return result;
}

} // extern "C"
