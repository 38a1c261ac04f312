/*
** The clipboard owner from XGetSelectionOwner, on a connection opened on first use and kept.
*/
#include "platform/platform_selection.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {

struct XSel {
    Display *(*OpenDisplay)(const char *);
    Atom (*InternAtom)(Display *, const char *, Bool);
    Window (*GetSelectionOwner)(Display *, Atom);
};

XSel s_x;
Display *s_display = nullptr;
Atom s_clipboard = 0;
bool s_tried = false;

Display *display()
{
    if (s_tried)
        return s_display;
    s_tried = true;
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    void *lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return nullptr;
    s_x.OpenDisplay = reinterpret_cast<decltype(s_x.OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
    s_x.InternAtom = reinterpret_cast<decltype(s_x.InternAtom)>(dlsym(lib, "XInternAtom"));
    s_x.GetSelectionOwner = reinterpret_cast<decltype(s_x.GetSelectionOwner)>(dlsym(lib, "XGetSelectionOwner"));
    if (!s_x.OpenDisplay || !s_x.InternAtom || !s_x.GetSelectionOwner)
        return nullptr;
    s_display = s_x.OpenDisplay(nullptr);
    if (s_display)
        s_clipboard = s_x.InternAtom(s_display, "CLIPBOARD", False);
    return s_display;
}

} // namespace

unsigned long platform_clipboard_owner(void)
{
    Display *d = display();
    return d ? (unsigned long)s_x.GetSelectionOwner(d, s_clipboard) : 0;
}
