/*
** Input state from X11, asked on the platform layer's one connection (platform_x11), which runs without an
** X library or display (nothing is then held down). Any thread may ask: each query holds the connection
** for its whole round trip.
*/
#include "platform/platform_input.h"
#include "platform/platform_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <unistd.h>

namespace {

// The pointer's combined modifier and button mask, 0 without a display.
unsigned int pointer_mask()
{
    // Held until return, so the query and its reply stay within one hold of the connection.
    platform_x11::Connection x;
    Display *d = x.display();
    if (!d)
        return 0;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    // QueryPointer answers False when the pointer is on another screen than this root, and that
    // counts as nothing held.
    if (!x.api().QueryPointer(d, x.api().RootOf(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return 0;
    return mask;
}

// The kernel's virtual key codes and the X key symbols that answer for them.
struct KeyMap {
    // sym2 is the right-hand twin of a modifier, or 0 where one symbol is enough; sym_down takes 0
    // as not held.
    unsigned short code;
    KeySym sym1, sym2;
};

// Each code appears once, so the order of the rows does not matter to the lookup. Codes name key
// positions by their US letters, while the X side goes by symbol, so the physical key found
// follows the user's layout.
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

bool sym_down(const platform_x11::Connection &x, const char keys[32], KeySym sym)
{
    if (!sym)
        return false;
    // The keymap is indexed by the server's keycodes, so the symbol is translated first; 0 means
    // no key carries it.
    KeyCode kc = x.api().KeysymToKeycode(x.display(), sym);
    // One bit per keycode, eight to a byte: keycode 38 is byte 4 (38 >> 3), bit 6 (38 & 7).
    return kc && (keys[kc >> 3] & (1 << (kc & 7)));
}

// One CARDINAL or WINDOW property value of a window; false when it is absent.
bool window_long_property(const platform_x11::Connection &x, Window w, const char *name, Atom type,
                          unsigned long *out)
{
    Display *d = x.display();
    // True asks only for an existing atom: if nobody has interned the name, no window can have the
    // property.
    Atom prop = x.api().InternAtom(d, name, True);
    if (prop == None)
        return false;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (x.api().GetWindowProperty(d, w, prop, 0, 1, False, type, &actual, &format, &count, &after, &data) !=
        Success)
        return false;
    // A property of another type comes back with Success but a count of 0, so the count has to be
    // checked as well as the status.
    bool ok = data && count == 1 && format == 32;
    // Xlib hands over format 32 items as C longs, 8 bytes each on a 64-bit system, hence the read
    // through unsigned long.
    if (ok)
        *out = *reinterpret_cast<unsigned long *>(data);
    if (data)
        x.api().Free(data);
    return ok;
}

} // namespace

extern "C" {

long cocoa_utils_keydown(long keycode)
{
    // Higher bits are dropped: 0x1002F becomes 0x2F, which is 47, the period.
    const unsigned short code = (unsigned short)(keycode & 0xFFFF);
    const KeyMap *k = nullptr;
    for (const KeyMap &m : kKeys)
        if (m.code == code)
            k = &m;
    // Code 0 is the letter a, so a miss is told by the null pointer and not by the code. Unknown
    // codes return before the connection is taken.
    if (!k)
        return 0;
    platform_x11::Connection x;
    Display *d = x.display();
    if (!d)
        return 0;
    char keys[32] = {0};
    x.api().QueryKeymap(d, keys);
    return (sym_down(x, keys, k->sym1) || sym_down(x, keys, k->sym2)) ? 1 : 0;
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
    // The same mask as cocoa_utils_ctrldown, so the two always test the same modifier.
    return (pointer_mask() & ControlMask) ? 1 : 0;
}

long cocoa_utils_ctrldown(void)
{
    return (pointer_mask() & ControlMask) ? 1 : 0;
}

long cocoa_utils_alphalockdown(void)
{
    // LockMask is the lock's state, not the key's: it stays set after the key is released, whereas
    // cocoa_utils_keydown(57) is 1 only while the key is pressed.
    return (pointer_mask() & LockMask) ? 1 : 0;
}

long cocoa_utils_cmdperioddown(void)
{
    // Keyboard and pointer state belong to the whole display, so without this test keys pressed
    // for another program would count here.
    if (!platform_process_isfront())
        return 0;
    return (cocoa_utils_cmddown() && cocoa_utils_keydown(47)) ? 1 : 0;
}

long platform_process_isfront(void)
{
    platform_x11::Connection x;
    Display *d = x.display();
    if (!d)
        return 0;
    unsigned long active = 0, pid = 0;
    // The window manager sets the property to 0 when no window is active, so a successful read can
    // still mean none.
    if (!window_long_property(x, x.api().RootOf(d), "_NET_ACTIVE_WINDOW", XA_WINDOW, &active) ||
        !active)
        return 0;
    if (!window_long_property(x, (Window)active, "_NET_WM_PID", XA_CARDINAL, &pid))
        return 0;
    // The pid is what the window's own client wrote on it; a window without one was already
    // answered with 0.
    return pid == (unsigned long)getpid() ? 1 : 0;
}

long platform_process_activate(long pid)
{
    platform_x11::Connection x;
    Display *d = x.display();
    if (!d || pid <= 0)
        return -1;
    const platform_x11::Api &api = x.api();
    Window root = api.RootOf(d);
    // The list must already exist, as only a running window manager provides it; the request's
    // atom below is created if needed.
    Atom list = api.InternAtom(d, "_NET_CLIENT_LIST", True);
    Atom activate = api.InternAtom(d, "_NET_ACTIVE_WINDOW", False);
    if (list == None)
        return -1;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most the first 4096 windows are looked at.
    if (api.GetWindowProperty(d, root, list, 0, 4096, False, XA_WINDOW, &actual, &format, &count, &after, &data) !=
            Success ||
        !data)
        return -1;
    long result = -1;
    const unsigned long *windows = reinterpret_cast<const unsigned long *>(data);
    // Stops at the first window of the process, since result turns 0 once a request is sent;
    // windows without a pid are passed over.
    for (unsigned long i = 0; i < count && result != 0; i++) {
        unsigned long wpid = 0;
        if (!window_long_property(x, (Window)windows[i], "_NET_WM_PID", XA_CARDINAL, &wpid) ||
            wpid != (unsigned long)pid)
            continue;
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = (Window)windows[i];
        ev.xclient.message_type = activate;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // a request from an application
        ev.xclient.data.l[1] = CurrentTime;
        // The event goes to the root with these masks because the window manager is the client
        // that selects them there; the target window is named only inside the message.
        api.SendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        // Nothing here waits for a reply, so without the flush the request could stay in Xlib's
        // buffer.
        api.Flush(d);
        result = 0;
    }
    api.Free(data);
    // 0 says that the request was sent, not that the window came to the front; the window manager
    // may decline it.
    return result;
}

} // extern "C"
