/*
** The landing point of a dragged item (see DropSnap.h). The edge searches are the patcher's own
** (jpatcher_snappointtoobject, which keeps to the boxes the view shows); the guides use the box's rectangle
** in that view.
*/
#include "ui/patcherview/dragdrop/DropSnap.h"

#include "kernel/containers/linklist.h"
#include "kernel/symbols/atom.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>

// Shift is tested before Command, so a single box moved with both held still gets no snapping.
// Command works on the pair as a whole, not on each flag: grid on and objects off gives both off,
// never objects instead of grid.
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

void DropSnapIndex::build(t_jpatcher *p, object *v, double x, double y, double width, double height)
{
    // The old edges go first, because the loop below only appends.
    clear();
    patcher = p;
    view = v;
    area[0] = x, area[1] = y, area[2] = width, area[3] = height;
    // Set before the null test, so a build without a patcher counts as made: isFor then matches
    // the same arguments and near finds no edges.
    built = true;
    if (!p)
        return;
    for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
        t_rect r{};
        jbox_get_rect_for_view(b, v, &r);
        // The comparisons are strict, so a box that only touches the area stays in: with x 0 and
        // width 100, a box whose left edge is at 100 is indexed.
        if (r.x > x + width || r.y > y + height || r.x + r.width < x || r.y + r.height < y)
            continue;
        lefts.emplace_back(r.x, b);
        tops.emplace_back(r.y, b);
    }
    // near does a binary search and stops at the first edge past its range, so both lists must be
    // in ascending order.
    std::sort(lefts.begin(), lefts.end());
    std::sort(tops.begin(), tops.end());
}

void DropSnapIndex::clear()
{
    lefts.clear();
    tops.clear();
    patcher = nullptr;
    view = nullptr;
    built = false;
}

// The area is compared exactly, so any scroll or resize of it calls for a new build.
bool DropSnapIndex::isFor(t_jpatcher *p, object *v, double x, double y, double width, double height) const noexcept
{
    return built && patcher == p && view == v && area[0] == x && area[1] == y && area[2] == width &&
           area[3] == height;
}

void DropSnapIndex::near(bool top, double v, const std::function<bool(t_jbox *)> &alive,
                         std::vector<atom> &out) const
{
    const auto &edges = top ? tops : lefts;
    // The null pointer orders before a real box at an equal edge, so the lower bound is inclusive
    // like the upper: for v = 100 the edges from 97 to 103 count.
    auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(v - k_dropsnap_tolerance, (t_jbox *)nullptr));
    for (; it != edges.end() && it->first <= v + k_dropsnap_tolerance; ++it) {
        if (alive && !alive(it->second))
            continue;
        atom a;
        atom_setobj(&a, (object *)it->second);
        out.push_back(a);
    }
}

DropSnapResult dropsnap_point(t_jpatcher *p, object *view, double x, double y, DropSnapSettings settings,
                              const DropSnapIndex *index, const std::function<bool(t_jbox *)> &alive)
{
    DropSnapResult r;
    r.x = x;
    r.y = y;
    if (!p)
        return r;
    bool snapped = false;
    if (settings.objects) {
        // With an index, only the boxes whose edge is near are handed over; none near means no snap (an empty
        // list would mean every box).
        std::vector<atom> nearLeft, nearTop;
        if (index) {
            index->near(false, x, alive, nearLeft);
            index->near(true, y, alive, nearTop);
        }
        // Each axis searches from its own copy of the unsnapped point, so a left edge found cannot
        // alter the search for a top edge; only sx and ty are used.
        double sx = x, sy = y;
        t_jbox *left = index && nearLeft.empty()
                           ? nullptr
                           : jpatcher_snappointtoobject(p, view, &sx, &sy, (long)nearLeft.size(), nearLeft.data(),
                                                        k_dropsnap_tolerance, 0, nullptr, 1);
        double tx = x, ty = y;
        t_jbox *top = index && nearTop.empty()
                          ? nullptr
                          : jpatcher_snappointtoobject(p, view, &tx, &ty, (long)nearTop.size(), nearTop.data(),
                                                       k_dropsnap_tolerance, 0, nullptr, 2);
        if (left)
            r.x = sx;
        if (top)
            r.y = ty;
        // Each guide runs from the landing point to the edge's box.
        if (left) {
            // Both coordinates are final by now, so the guide starts at the snapped corner:
            // landing at y 50 beside a box at y 20 gives 20 to 50.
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
    // One snapped edge is enough to keep the grid out of both axes, so the other coordinate stays
    // as it came.
    if (!snapped && settings.grid)
        jpatcher_snappointtogrid(p, &r.x, &r.y);
    return r;
}
