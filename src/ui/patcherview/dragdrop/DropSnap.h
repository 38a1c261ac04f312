/*
** Where an item dragged over a canvas lands: the point snapped to the left or top edge of a nearby box (with
** the guide that shows it) or to the grid, as the view's snap settings say. Plain functions over the
** patcher, so the rules are tested without a window. Invariants: an edge within the tolerance wins over the
** grid; a guide is reported only for an edge snapped to, and runs from the point to that box's edge. The
** index of edges is made once per drag (one walk of the patcher), so that each step looks only at the few
** boxes whose edge lies within the tolerance.
*/
#ifndef PLIX_UI_PATCHERVIEW_DRAGDROP_DROPSNAP_H
#define PLIX_UI_PATCHERVIEW_DRAGDROP_DROPSNAP_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <functional>
#include <utility>
#include <vector>

/* The distance, in canvas units, within which a landing point snaps to a box's edge. */
constexpr double k_dropsnap_tolerance = 3.0;

struct DropSnapSettings {
    bool grid = false;      // snap to the patcher's grid
    bool objects = false;   // snap to the edges of other boxes
};

/* The snapping in force: the view's "gridsnap" and "snaptoobjects"; none while a single selected box is moved
   with Shift held; otherwise Command inverts them (both off: object snapping on; either on: both off). */
DropSnapSettings dropsnap_effective(bool gridsnap, bool snaptoobjects, bool movingOneWithShift, bool command);

struct DropSnapResult {
    double x = 0, y = 0;            // the landing point, in canvas units
    bool vertical = false;          // a vertical guide at x from y0 to y1
    double vy0 = 0, vy1 = 0;
    bool horizontal = false;        // a horizontal guide at y from x0 to x1
    double hx0 = 0, hx1 = 0;
};

/* The left and top edges of the boxes that meet an area of the canvas, sorted, for the snaps of one drag. */
class DropSnapIndex {
public:
    /* Indexes the boxes of p whose rectangles in view meet area (canvas units). */
    void build(t_jpatcher *p, object *view, double x, double y, double width, double height);
    void clear();
    bool isBuilt() const noexcept { return built; }
    /* Whether the index was made for this patcher, view and area. */
    bool isFor(t_jpatcher *p, object *view, double x, double y, double width, double height) const noexcept;
    /* The boxes whose top edge (top) or left edge lies within the tolerance of v, and for which alive (when
       given) answers true. */
    void near(bool top, double v, const std::function<bool(t_jbox *)> &alive, std::vector<atom> &out) const;

private:
    std::vector<std::pair<double, t_jbox *>> lefts, tops;
    t_jpatcher *patcher = nullptr;
    object *view = nullptr;
    double area[4] = {0, 0, 0, 0};
    bool built = false;
};

/* Snaps (x, y) over the boxes of p that view shows (all of them without a view): to the left edge of a box
   within the tolerance of x and to the top edge of one within it of y; when neither applies, to the grid when
   that is on. With an index, only its boxes (and of those only the ones alive answers true for) count. */
DropSnapResult dropsnap_point(t_jpatcher *p, object *view, double x, double y, DropSnapSettings settings,
                              const DropSnapIndex *index = nullptr,
                              const std::function<bool(t_jbox *)> &alive = nullptr);

#endif
