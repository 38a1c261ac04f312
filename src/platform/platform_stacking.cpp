/*
** Stacking order from XQueryTree. Each of our windows is mapped to the child of the root that holds it
** (itself, or the frame a window manager put around it) by walking up its parents; the root lists its
** children bottom to top. Asked on the platform layer's one X connection (platform_x11).
*/
#include "platform/platform_stacking.h"
#include "platform/platform_x11.h"

#include <algorithm>
#include <map>

namespace {

// The child of the root that holds w, or 0.
platform_x11::XId stacking_toplevel_of(const platform_x11::Connection &x, platform_x11::XId w,
                                       platform_x11::XId root)
{
    for (int depth = 0; w && depth < 64; depth++) {
        platform_x11::XId r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!x.api().QueryTree(x.display(), w, &r, &parent, &children, &n))
            return 0;
        if (children)
            x.api().Free(children);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

} // namespace

std::vector<unsigned long> platform_stacking_fronttoback(const std::vector<unsigned long> &windows)
{
    platform_x11::Connection x;
    platform_x11::XDisplay *d = x.display();
    if (!d)
        return windows;
    platform_x11::XId root = x.api().RootOf(d), r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!x.api().QueryTree(d, root, &r, &parent, &children, &n))
        return windows;
    std::map<platform_x11::XId, long> level; // root child -> position from the bottom
    for (unsigned int i = 0; i < n; i++)
        level[children[i]] = (long)i;
    if (children)
        x.api().Free(children);
    std::vector<std::pair<long, size_t>> keyed; // (level, given position)
    for (size_t i = 0; i < windows.size(); i++) {
        auto it = level.find(stacking_toplevel_of(x, (platform_x11::XId)windows[i], root));
        keyed.push_back({it == level.end() ? -1 : it->second, i});
    }
    // Front first: higher levels first; unlisted (-1) last, in the given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<unsigned long> out;
    for (const auto &k : keyed)
        out.push_back(windows[k.second]);
    return out;
}
