/*
** Where boxes being moved or sized snap: a plain function of the reference box's rectangle, the edges that
** take part, the other boxes, the reference box's cords and the snap settings, with the guides that show the
** answer and the numeric feedback texts. Nothing here reads a patcher or a window, so the rules are tested by
** tables. Invariants: the answer moves only the edges that take part (a move shifts by dL and dT only); an
** x anchor and a cord match never come together; a guide is shown only when its two ends differ or it marks an
** anchor; a snap distance of 0 finds exact alignments only.
*/
#ifndef PLIX_UI_PATCHERVIEW_SNAP_BOXSNAP_H
#define PLIX_UI_PATCHERVIEW_SNAP_BOXSNAP_H

#include "graphics/jgraphics_types.h"

#include <string>
#include <vector>

/* The edges taking part in a snap, and whether the boxes move (without it their size changes). */
enum BoxSnapFlag : int {
    boxsnap_left = 1,
    boxsnap_top = 2,
    boxsnap_right = 4,
    boxsnap_bottom = 8,
    boxsnap_move = 16,
};

/* The flags of a size change by the frame handle of a sizing mode (0 top-left, clockwise to 7 left); no edge
   for any other mode. */
int boxsnap_sizingflags(int sizingMode);

/* The distance within which a box snaps to the edges of another while the mouse changes it; a change by keys
   snaps to exact alignments only. */
constexpr double k_boxsnap_mousedistance = 3.0;
/* How far beyond the reference box a neighbouring box may lie and still be near (canvas units). */
constexpr double k_boxsnap_nearmargin = 10.0;

/* Another box that can be snapped to: its rectangle in the view, its place in the patcher's box list (a larger
   place is further to the front) and who it is. */
struct BoxSnapBox {
    t_rect rect{0, 0, 0, 0};
    long order = 0;
    const void *id = nullptr;
};

/* A cord of the reference box, its ends as the cord draws them (start at the source's outlet, end at the
   destination's inlet), in the patcher's cord-list order. */
struct BoxSnapCord {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    long number = 0; // the inlet (box is the destination) or outlet number at the reference box
    bool boxIsDestination = false;
    bool hasMidpoints = false; // a cord with corners is never straightened
    bool farIsChanged = false; // the box at the other end is being changed too
};

struct BoxSnapSettings {
    bool grid = false;
    bool objects = false;
    double gridWidth = 0, gridHeight = 0;
    double distance = k_boxsnap_mousedistance; // 0 for a change by keys
    double gap = 2;                            // the box snap margin, never below 0
    bool presentation = false;                 // no cord straightening in presentation
};

struct BoxSnapRequest {
    t_rect start{0, 0, 0, 0}; // the reference box's rectangle before this snap
    int flags = 0;
    long numInlets = 0, numOutlets = 0;
};

/* A guide: a line between two canvas points. */
struct BoxSnapGuide {
    bool shown = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct BoxSnapAnswer {
    double dL = 0, dT = 0, dR = 0, dB = 0; // how far each edge goes
    const void *xAnchor = nullptr;         // the box snapped to across, down or none
    const void *yAnchor = nullptr;
    bool cordMatch = false; // a cord was made vertical
    BoxSnapGuide vertical, horizontal;
    /* How much the snap changes: |dL| + |dT| + |dR| + |dB| for a size change, 2 (|dL| + |dT|) for a move. */
    double total(bool move) const;
};

/* The snap of the reference box over the other boxes (those that can be snapped to: the caller leaves out the
   boxes being changed and those off the visible canvas; any superset of the boxes near the searched edges gives
   the same answer) and its cords. */
BoxSnapAnswer boxsnap_snap(const BoxSnapRequest &request, const BoxSnapSettings &settings,
                           const std::vector<BoxSnapBox> &others, const std::vector<BoxSnapCord> &cords);

/* How a box grows when its size changes: not at all, in both directions, keeping its proportions, or in width
   only. */
enum class BoxSnapGrow { none, both, proportional, widthOnly };

/* A changed box's rectangle after the snap: shifted by (dL, dT) and, for a size change, resized by its grow
   policy (a proportional box keeps its width/height ratio, following the larger change). */
t_rect boxsnap_apply(const t_rect &r, const BoxSnapAnswer &answer, bool move, BoxSnapGrow grow);

/* A coordinate on the grid of spacing s (nothing when s is not above 0): half-way values go away from 0. */
double boxsnap_gridround(double v, double s);

/* The numeric feedback. Differences and sizes are cut toward zero; "description" is the box's, empty when it
   has none. */
std::string boxsnap_movetext(bool oneBox, const std::string &description, const t_rect &r, double startX,
                             double startY);
std::string boxsnap_sizetext(bool oneBox, bool growBoth, const std::string &description, const t_rect &r,
                             double startWidth, double startHeight);
/* The window area's readout (at most 511 bytes). */
std::string boxsnap_openrecttext(bool widthChanges, bool heightChanges, bool deviceWidth, double w, double h,
                                 double startWidth, double startHeight);
/* Where the window area's bubble points: the canvas rectangle (w - 100, h - 100, 100, 100) with coordinates
   below 0 made 0 and each side at most the area's. */
t_rect boxsnap_openrectspot(double w, double h);

#endif
