/*
** Where an item dragged over a canvas lands: the point snapped to the left or top edge of a nearby box (with
** the guide that shows it) or to the grid, as the view's snap settings say. Plain functions over the
** patcher, so the rules are tested without a window. Invariants: an edge within the tolerance wins over the
** grid; a guide is reported only for an edge snapped to, and runs from the point to that box's edge.
*/
#ifndef PLIX_UI_PATCHERVIEW_DRAGDROP_DROPSNAP_H
#define PLIX_UI_PATCHERVIEW_DRAGDROP_DROPSNAP_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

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

/* Snaps (x, y) over the boxes of p that view shows (all of them without a view): to the left edge of a box
   within the tolerance of x and to the top edge of one within it of y; when neither applies, to the grid when
   that is on. */
DropSnapResult dropsnap_point(t_jpatcher *p, object *view, double x, double y, DropSnapSettings settings);

#endif
