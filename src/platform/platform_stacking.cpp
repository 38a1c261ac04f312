/*
** Stacking order from XQueryTree. Each of our windows is mapped to the child of the root that holds it
** (itself, or the frame a window manager put around it) by walking up its parents; the root lists its
** children bottom to top. One display connection of our own, opened on first use, main thread only.
*/
#include "platform/platform_stacking.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

struct XTree {
    Display *(*OpenDisplay)(const char *);
    Status (*QueryTree)(Display *, Window, Window *, Window *, Window **, unsigned int *);
    int (*Free)(void *);
    Window (*RootWin)(Display *);
};

XTree s_x;
Display *s_display = nullptr;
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
    s_x.QueryTree = reinterpret_cast<decltype(s_x.QueryTree)>(dlsym(lib, "XQueryTree"));
    s_x.Free = reinterpret_cast<decltype(s_x.Free)>(dlsym(lib, "XFree"));
    s_x.RootWin = reinterpret_cast<decltype(s_x.RootWin)>(dlsym(lib, "XDefaultRootWindow"));
    if (!s_x.OpenDisplay || !s_x.QueryTree || !s_x.Free || !s_x.RootWin)
        return nullptr;
    s_display = s_x.OpenDisplay(nullptr);
    return s_display;
}

// The child of the root that holds w, or 0.
Window toplevel_of(Display *d, Window w, Window root)
{
    for (int depth = 0; w && depth < 64; depth++) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!s_x.QueryTree(d, w, &r, &parent, &children, &n))
            return 0;
        if (children)
            s_x.Free(children);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

} // namespace

std::vector<unsigned long> platform_stacking_fronttoback(const std::vector<unsigned long> &windows)
{
    Display *d = display();
    if (!d)
        return windows;
    Window root = s_x.RootWin(d), r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!s_x.QueryTree(d, root, &r, &parent, &children, &n))
        return windows;
    std::map<Window, long> level; // root child -> position from the bottom
    for (unsigned int i = 0; i < n; i++)
        level[children[i]] = (long)i;
    if (children)
        s_x.Free(children);
    std::vector<std::pair<long, size_t>> keyed; // (level, given position)
    for (size_t i = 0; i < windows.size(); i++) {
        auto it = level.find(toplevel_of(d, (Window)windows[i], root));
        keyed.push_back({it == level.end() ? -1 : it->second, i});
    }
    // Front first: higher levels first; unlisted (-1) last, in the given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<unsigned long> out;
    for (const auto &k : keyed)
        out.push_back(windows[k.second]);
    return out;
}
