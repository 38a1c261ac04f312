/*
** The landing point of a dragged item (see DropSnap.h). The edge searches are the patcher's own
** (jpatcher_snappointtoobject, which keeps to the boxes the view shows); the guides use the box's rectangle
** in that view.
*/
#include "ui/patcherview/dragdrop/DropSnap.h"

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>

DropSnapSettings dropsnap_effective(bool gridsnap, bool snaptoobjects, bool movingOneWithShift, bool command)
{
    DropSnapSettings s;
    s.grid = gridsnap;
    s.objects = snaptoobjects;
    if (movingOneWithShift)
        return DropSnapSettings{};
    if (command) {
        if (!s.grid && !s.objects)
            s.objects = true;
        else
            s = DropSnapSettings{};
    }
    return s;
}

DropSnapResult dropsnap_point(t_jpatcher *p, object *view, double x, double y, DropSnapSettings settings)
{
    DropSnapResult r;
    r.x = x;
    r.y = y;
    if (!p)
        return r;
    bool snapped = false;
    if (settings.objects) {
        double sx = x, sy = y;
        t_jbox *left = jpatcher_snappointtoobject(p, view, &sx, &sy, 0, nullptr, k_dropsnap_tolerance, 0, nullptr, 1);
        double tx = x, ty = y;
        t_jbox *top = jpatcher_snappointtoobject(p, view, &tx, &ty, 0, nullptr, k_dropsnap_tolerance, 0, nullptr, 2);
        if (left)
            r.x = sx;
        if (top)
            r.y = ty;
        // Each guide runs from the landing point to the edge's box.
        if (left) {
            t_rect b{};
            jbox_get_rect_for_view(left, view, &b);
            r.vertical = true;
            r.vy0 = std::min(r.y, b.y);
            r.vy1 = std::max(r.y, b.y);
        }
        if (top) {
            t_rect b{};
            jbox_get_rect_for_view(top, view, &b);
            r.horizontal = true;
            r.hx0 = std::min(r.x, b.x);
            r.hx1 = std::max(r.x, b.x);
        }
        snapped = left || top;
    }
    if (!snapped && settings.grid)
        jpatcher_snappointtogrid(p, &r.x, &r.y);
    return r;
}
