/*
** The snap of boxes being moved or sized (see BoxSnap.h). Each edge search takes, among the boxes whose edge
** of that kind lies within the snap distance, the nearest to a point of the searched edge: the front-most box
** holding the point, else the one at the smallest squared gap, the earlier in the box list on a tie -- the
** patcher's own rule for the nearest box. The searches run in a fixed order and stop at the first match of
** each direction.
*/
#include "ui/patcherview/snap/BoxSnap.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

// The order matches the kind numbers of BoxEdgeIndex::edge. The vertical centre is a y value and
// the horizontal centre an x value.
enum SnapEdgeKind { sk_leftEdge, sk_topEdge, sk_rightEdge, sk_bottomEdge, sk_vCentre, sk_hCentre };

double snapEdgeOf(const t_rect &r, SnapEdgeKind k)
{
    switch (k) {
    case sk_leftEdge:
        return r.x;
    case sk_topEdge:
        return r.y;
    case sk_rightEdge:
        return r.x + r.width;
    case sk_bottomEdge:
        return r.y + r.height;
    case sk_vCentre:
        return r.y + r.height * 0.5;
    case sk_hCentre:
        return r.x + r.width * 0.5;
    }
    return 0;
}

// Points on the border count as held.
bool snapHolds(const t_rect &r, double px, double py)
{
    return px >= r.x && px <= r.x + r.width && py >= r.y && py <= r.y + r.height;
}

// Each axis adds nothing while the point lies between the two sides, else the distance to the
// nearer side. For {10, 10, 20, 20} and the point (34, 33) that is 4 and 3, so 25. The square is
// enough, as gaps are only compared with each other.
double snapGap2(const t_rect &r, double px, double py)
{
    const double l = r.x, rt = r.x + r.width, t = r.y, bt = r.y + r.height;
    const double gx = (px >= l && px <= rt) ? 0. : std::min(std::fabs(px - l), std::fabs(px - rt));
    const double gy = (py >= t && py <= bt) ? 0. : std::min(std::fabs(py - t), std::fabs(py - bt));
    return gx * gx + gy * gy;
}

/* The box whose edge of kind k lies within m of v, nearest to (px, py); null when none. */
const BoxSnapBox *snapFindEdge(const std::vector<const BoxSnapBox *> &boxes, SnapEdgeKind k, double v, double m,
                               double px, double py)
{
    const BoxSnapBox *front = nullptr, *best = nullptr;
    double bestGap = std::numeric_limits<double>::infinity();
    for (const BoxSnapBox *b : boxes) {
        // Written as a negated test so that an edge that is not a number is passed over too.
        if (!(std::fabs(snapEdgeOf(b->rect, k) - v) <= m))
            continue;
        // A box holding the point wins over any gap, so it never enters the gap comparison; among
        // several, the highest order wins.
        if (snapHolds(b->rect, px, py)) {
            if (!front || b->order > front->order)
                front = b;
            continue;
        }
        const double g = snapGap2(b->rect, px, py);
        // The tie is settled by order and not by position in the vector, so the answer does not
        // depend on how the caller sorted the boxes.
        if (g < bestGap || (g == bestGap && best && b->order < best->order)) {
            bestGap = g;
            best = b;
        }
    }
    return front ? front : best;
}

/* The cord to straighten: the patcher's rule (right-edge mode 3 never takes inlet or outlet 0, left-edge mode 1
   never the last; once an inlet's cord is taken no outlet's cord replaces it, and a later cord replaces the one
   taken unless its number is lower), among cords without corners to a box not being changed whose source lies
   above its destination and whose ends lie within m across. */
const BoxSnapCord *snapFindCord(const std::vector<BoxSnapCord> &cords, long mode, bool unrestricted, double m,
                                long numInlets, long numOutlets)
{
    const BoxSnapCord *found = nullptr;
    for (const BoxSnapCord &c : cords) {
        const bool dest = c.boxIsDestination;
        const long num = c.number;
        if (c.hasMidpoints)
            continue;
        // A move is unrestricted. In sizing, the first inlet or outlet sits on the left edge and
        // the last on the right, so a cord at the edge that stays put cannot be straightened by
        // the other one.
        if (!unrestricted) {
            if (mode == 3 && num == 0)
                continue;
            if (mode == 1 && num == (dest ? numInlets - 1 : numOutlets - 1))
                continue;
        }
        // Numbers arriving as 2, 1, 2 on the same side leave the second 2 taken: the 1 is lower
        // and is passed over, the equal number replaces. A cord turned down by the tests below is
        // not recorded in found, so it does not influence later ones.
        if (found && ((!dest && found->boxIsDestination) || num < found->number))
            continue;
        if (c.farIsChanged)
            continue;
        // The source must lie strictly higher, as y grows downward. Both tests are negated so that
        // a coordinate that is not a number turns the cord down.
        if (!(c.sy < c.ey) || !(std::fabs(c.sx - c.ex) <= m))
            continue;
        // Points into the caller's vector, so it is good only while that vector is left unchanged.
        found = &c;
    }
    return found;
}

struct SnapEdges {
    double L, T, R, B;
};

} // namespace

// The modes run clockwise from the top left corner: even ones are corners with two edges, odd ones
// are sides with one. Any other mode yields no edge.
int boxsnap_sizingflags(int mode)
{
    switch (mode) {
    case 0:
        return boxsnap_left | boxsnap_top;
    case 1:
        return boxsnap_top;
    case 2:
        return boxsnap_top | boxsnap_right;
    case 3:
        return boxsnap_right;
    case 4:
        return boxsnap_right | boxsnap_bottom;
    case 5:
        return boxsnap_bottom;
    case 6:
        return boxsnap_bottom | boxsnap_left;
    case 7:
        return boxsnap_left;
    default:
        return 0;
    }
}

// A move carries its shift in dL and dT alone, since boxsnap_snap zeroes the far deltas; doubling
// counts the far edges that travel along. With dL 3 and dT -2 a move totals 10, a sizing with the
// far deltas at 0 totals 5.
double BoxSnapAnswer::total(bool move) const
{
    return move ? 2 * (std::fabs(dL) + std::fabs(dT)) : std::fabs(dL) + std::fabs(dT) + std::fabs(dR) + std::fabs(dB);
}

// Half a step is added away from zero, then the remainder is cut off, which gives the nearest
// multiple with halves going outward. With step 15, 37 becomes 44.5 and then 30, while 37.5 gives
// 45 and -37.5 gives -45. A step that is not positive returns the value unchanged.
double boxsnap_gridround(double v, double s)
{
    if (!(s > 0))
        return v;
    const double w = v > 0 ? v + s / 2 : v - s / 2;
    return w - std::fmod(w, s);
}

// Works on a copy of the four starting edges: first a cord or a box settles x, then a box settles
// y, then the grid rounds the axes without a match. The answer is the difference from the start.
// It names the anchors by id, so it keeps no pointer into others or cords.
BoxSnapAnswer boxsnap_snap(const BoxSnapRequest &rq, const BoxSnapSettings &st, const std::vector<BoxSnapBox> &others,
                           const std::vector<BoxSnapCord> &cords)
{
    BoxSnapAnswer a;
    if (!st.grid && !st.objects)
        return a;
    const bool move = (rq.flags & boxsnap_move) != 0;
    const bool left = (rq.flags & boxsnap_left) != 0, top = (rq.flags & boxsnap_top) != 0;
    // The far edges are searched when they take part, and always for a move (the box then shifts by them).
    const bool right = move || (rq.flags & boxsnap_right) != 0, bottom = move || (rq.flags & boxsnap_bottom) != 0;
    // With a distance of 0 only edges that coincide exactly match.
    const double m = st.distance > 0 ? st.distance : 0, g = st.gap > 0 ? st.gap : 0;
    const double x0 = rq.start.x, y0 = rq.start.y, w = rq.start.width, h = rq.start.height;
    // In a move only L and T are shifted; R and B keep their starting values, so that a match of a
    // far edge can be measured from them. HC and VC also stay at the start.
    SnapEdges e{x0, y0, x0 + w, y0 + h};
    const double HC = x0 + w / 2, VC = y0 + h / 2;
    const BoxSnapBox *xAnchor = nullptr, *yAnchor = nullptr;
    const BoxSnapCord *cord = nullptr;
    double guideX = 0, guideY = 0;

    if (st.objects) {
        std::vector<const BoxSnapBox *> all, nearBy;
        all.reserve(others.size());
        for (const BoxSnapBox &b : others)
            all.push_back(&b);
        // Near: every box meeting the reference rectangle grown by the near margin on every side.
        const double nl = x0 - k_boxsnap_nearmargin, nt = y0 - k_boxsnap_nearmargin;
        const double nr = x0 + w + k_boxsnap_nearmargin, nb = y0 + h + k_boxsnap_nearmargin;
        // Tested again here because others may also hold boxes far away that merely share an edge
        // position. The searches that place boxes side by side use nearBy only.
        for (const BoxSnapBox *b : all)
            if (b->rect.x <= nr && b->rect.x + b->rect.width >= nl && b->rect.y <= nb &&
                b->rect.y + b->rect.height >= nt)
                nearBy.push_back(b);

        if (!st.presentation) {
            const long mode = (rq.flags & boxsnap_right) ? 3 : 1;
            cord = snapFindCord(cords, mode, move, m, rq.numInlets, rq.numOutlets);
            if (cord) {
                const double bx = cord->boxIsDestination ? cord->ex : cord->sx;
                const double fx = cord->boxIsDestination ? cord->sx : cord->ex;
                // The distance the box's end of the cord must travel sideways to stand at the far
                // end's x.
                const double d = fx - bx;
                const long n = cord->boxIsDestination ? rq.numInlets : rq.numOutlets, k = cord->number;
                // A move shifts the whole box by d. In sizing, end k of n sits at k / (n - 1) of
                // the width, so the dragged edge must travel further than the end does. With n 5,
                // k 2 and d 3, the right edge moves 3 * 4 / 2 = 6. The tests for 0 keep the
                // division defined.
                if (move)
                    e.L += d;
                else if (rq.flags & boxsnap_right) {
                    if (k != 0)
                        e.R += d * (double)(n - 1) / (double)k;
                } else if (n - 1 - k != 0) {
                    e.L += d * (double)(n - 1) / (double)(n - 1 - k);
                }
            }
        }
        // A cord settles x by itself. Otherwise the first hit ends the chain: like edges and
        // centres against all boxes come before the side by side fits against near ones.
        if (!cord) {
            const double ly = VC; // horizontal searches measure nearness from the middle of the searched edge
            // Each failed search leaves this null, so after the chain it is either the box that
            // matched or null for no match.
            const BoxSnapBox *hit = nullptr;
            double x = 0;
            if (left && (hit = snapFindEdge(all, sk_leftEdge, e.L, m, e.L, ly))) {
                x = snapEdgeOf(hit->rect, sk_leftEdge);
                e.L = x;
                guideX = x;
            } else if (left && (hit = snapFindEdge(all, sk_hCentre, HC, m, HC, ly))) {
                // In a move the box shifts by what its centre is off: with L 100, width 40 and a
                // centre at 123, HC is 120 and L becomes 103.
                x = snapEdgeOf(hit->rect, sk_hCentre);
                e.L += x - HC;
                guideX = x;
            } else if (right && (hit = snapFindEdge(all, sk_rightEdge, e.R, m, e.R, ly))) {
                x = snapEdgeOf(hit->rect, sk_rightEdge);
                // A move keeps its width, so the left edge takes the shift: with R 140 and a match
                // at 143, L goes from 100 to 103.
                if (move)
                    e.L += x - e.R;
                else
                    e.R = x;
                guideX = x;
            } else if (left && (hit = snapFindEdge(nearBy, sk_rightEdge, e.L, m, e.L, ly))) {
                // The guide marks the neighbour's edge while the box stops the gap short of it:
                // with a neighbour ending at 98 and a gap of 10, the left edge goes to 108.
                x = snapEdgeOf(hit->rect, sk_rightEdge);
                guideX = x;
                e.L = x + g;
            } else if (right && (hit = snapFindEdge(nearBy, sk_leftEdge, e.R, m, e.R, ly))) {
                x = snapEdgeOf(hit->rect, sk_leftEdge);
                guideX = x;
                // Here the gap lies on the other side: with R 140, a neighbour starting at 143 and
                // a gap of 10, a move shifts by -7 and the right edge ends at 133.
                if (move)
                    e.L += x - e.R - g;
                else
                    e.R = x - g;
            }
            xAnchor = hit;
        }
        {
            // The same chain for y, with nearness measured from the starting horizontal middle. It
            // runs after a cord match too, as a cord settles x only.
            const double lx = HC;
            const BoxSnapBox *hit = nullptr;
            double y = 0;
            if (top && (hit = snapFindEdge(all, sk_topEdge, e.T, m, lx, e.T))) {
                y = snapEdgeOf(hit->rect, sk_topEdge);
                e.T = y;
                guideY = y;
            } else if (top && (hit = snapFindEdge(all, sk_vCentre, VC, m, lx, VC))) {
                y = snapEdgeOf(hit->rect, sk_vCentre);
                e.T += y - VC;
                guideY = y;
            } else if (bottom && (hit = snapFindEdge(all, sk_bottomEdge, e.B, m, lx, e.B))) {
                y = snapEdgeOf(hit->rect, sk_bottomEdge);
                if (move)
                    e.T += y - e.B;
                else
                    e.B = y;
                guideY = y;
            } else if (top && (hit = snapFindEdge(nearBy, sk_bottomEdge, e.T, m, lx, e.T))) {
                y = snapEdgeOf(hit->rect, sk_bottomEdge);
                guideY = y;
                e.T = y + g;
            } else if (bottom && (hit = snapFindEdge(nearBy, sk_topEdge, e.B, m, lx, e.B))) {
                y = snapEdgeOf(hit->rect, sk_topEdge);
                guideY = y;
                if (move)
                    e.T += y - e.B - g;
                else
                    e.B = y - g;
            }
            yAnchor = hit;
        }
    }
    // An axis that matched a box or cord is not rounded, since rounding would pull it off the
    // match. With objects off, no anchor or cord is set and both axes are rounded.
    if (st.grid) {
        if (!xAnchor && !cord) {
            e.L = boxsnap_gridround(e.L, st.gridWidth);
            e.R = boxsnap_gridround(e.R, st.gridWidth);
        }
        if (!yAnchor) {
            e.T = boxsnap_gridround(e.T, st.gridHeight);
            e.B = boxsnap_gridround(e.B, st.gridHeight);
        }
    }
    // SnapEdges that do not take part stay where they were.
    if (!(rq.flags & boxsnap_left))
        e.L = x0;
    // The flags also decide what a move reports: its shift in y survives only with the top flag
    // set, its shift in x only with the left one.
    if (!(rq.flags & boxsnap_top))
        e.T = y0;
    if (!(rq.flags & boxsnap_right))
        e.R = x0 + w;
    if (!(rq.flags & boxsnap_bottom))
        e.B = y0 + h;
    a.dL = e.L - x0;
    a.dT = e.T - y0;
    a.dR = e.R - (x0 + w);
    a.dB = e.B - (y0 + h);
    // The size stays the same in a move, so any change of the far edges, such as the grid's
    // rounding, is discarded.
    if (move)
        a.dR = a.dB = 0;
    a.cordMatch = cord != nullptr;
    a.xAnchor = xAnchor ? xAnchor->id : nullptr;
    a.yAnchor = yAnchor ? yAnchor->id : nullptr;

    // The guides are drawn for the box where it ends up, so in a move the far edges take the near
    // edges' shift.
    const double newLeft = x0 + a.dL, newTop = y0 + a.dT;
    const double newRight = x0 + w + (move ? a.dL : a.dR), newBottom = y0 + h + (move ? a.dT : a.dB);
    if (cord) {
        const double by = cord->boxIsDestination ? cord->ey : cord->sy;
        const double fx = cord->boxIsDestination ? cord->sx : cord->ex,
                     fy = cord->boxIsDestination ? cord->sy : cord->ey;
        // The box's end moves with the edge it sits on: the top for an inlet, the bottom for an outlet.
        const double byAfter = by + (cord->boxIsDestination || move ? a.dT : a.dB);
        // Measured before the vertical shift. The guide is pulled in at both ends by up to 4:
        // nothing for a distance of 6 or less, 2 for 10, and 4 from 14 on, where both formulas
        // agree.
        const double dist = std::fabs(fy - by);
        const double pull = dist >= 14 ? 4 : std::max(0.0, (dist - 6) / 2);
        const double lo = std::min(fy, byAfter) + pull, hi = std::max(fy, byAfter) - pull;
        // With ends at 100 and 120 and a pull of 4 the guide runs from 104 to 116. When nothing is
        // left between the ends, a.vertical is not set although cordMatch is.
        if (hi > lo)
            a.vertical = {true, fx + 4, lo, fx + 4, hi};
    } else if (xAnchor) {
        // Spans both boxes: an anchor from 50 to 90 and a snapped box from 120 to 160 give a line
        // from 50 to 160.
        a.vertical = {true, guideX, std::min(xAnchor->rect.y, newTop), guideX,
                      std::max(xAnchor->rect.y + xAnchor->rect.height, newBottom)};
    }
    if (yAnchor)
        a.horizontal = {true, std::min(yAnchor->rect.x, newLeft), guideY,
                        std::max(yAnchor->rect.x + yAnchor->rect.width, newRight), guideY};
    // Holds because the search that sets xAnchor runs only when no cord was found.
    assert(!(a.xAnchor && a.cordMatch));
    return a;
}

// Adds the deltas to r, which need not be the rectangle the snap was computed for, so one answer
// can be applied to several boxes. The position shifts by dL and dT whatever grow says.
t_rect boxsnap_apply(const t_rect &r, const BoxSnapAnswer &a, bool move, BoxSnapGrow grow)
{
    t_rect out{r.x + a.dL, r.y + a.dT, r.width, r.height};
    if (move)
        return out;
    // Moving the left edge out widens the box: dL -3 with dR 0 gives dw 3, and the right side
    // stays in place.
    const double dw = a.dR - a.dL, dh = a.dB - a.dT;
    switch (grow) {
    case BoxSnapGrow::none:
        break;
    case BoxSnapGrow::both:
        out.width += dw;
        out.height += dh;
        break;
    case BoxSnapGrow::proportional:
        // The larger change leads and the other side follows from the old ratio: 100 by 50 with dw
        // 20 and dh 5 becomes 120 by 60. On a tie the height leads. A rectangle without area has
        // no ratio and keeps its size.
        if (r.width > 0 && r.height > 0) {
            const double ratio = r.width / r.height;
            if (std::fabs(dw) > std::fabs(dh)) {
                out.width += dw;
                out.height = out.width / ratio;
            } else {
                out.height += dh;
                out.width = out.height * ratio;
            }
        }
        break;
    case BoxSnapGrow::widthOnly:
        out.width += dw;
        break;
    }
    return out;
}

namespace {

/* Cut toward zero, kept within what the text shows (a value that is not a number shows as 0). */
long snapCut(double v)
{
    if (!(v == v))
        return 0;
    // Clamped before the cast, because converting a double outside the range of long is undefined.
    // -3.7 shows as -3.
    const double lim = 1e9;
    return (long)std::trunc(std::clamp(v, -lim, lim));
}

// The attribute lets the compiler check the arguments against the format, so numbers for %ld must
// be long, as snapCut returns them.
std::string snapFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string snapFormat(const char *fmt, ...)
{
    // Text beyond 511 bytes is cut off; vsnprintf still ends it with a null.
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

} // namespace

// Several boxes share a shift but no single position, so only the differences are shown. Each
// number is cut separately: from 10.6 to 12.4 the shift reads 1 and x reads 12. In the literals
// the hex escape ends because the next letter is no hex digit; a label starting with a to f would
// be read as part of it.
std::string boxsnap_movetext(bool oneBox, const std::string &description, const t_rect &r, double startX, double startY)
{
    if (!oneBox)
        return snapFormat("\xce\x94x: %ld \xce\x94y: %ld", snapCut(r.x - startX), snapCut(r.y - startY));
    return snapFormat("%s\n\xce\x94x: %ld \xce\x94y: %ld, x: %ld y: %ld", description.c_str(), snapCut(r.x - startX),
                      snapCut(r.y - startY), snapCut(r.x), snapCut(r.y));
}

std::string boxsnap_sizetext(bool oneBox, bool growBoth, const std::string &description, const t_rect &r,
                             double startWidth, double startHeight)
{
    if (!oneBox)
        return snapFormat("\xce\x94w: %ld \xce\x94h: %ld", snapCut(r.width - startWidth),
                          snapCut(r.height - startHeight));
    // Without growBoth the height is still shown, but not its difference.
    if (growBoth)
        return snapFormat("%s\n\xce\x94w: %ld \xce\x94h: %ld, w: %ld h: %ld", description.c_str(),
                          snapCut(r.width - startWidth), snapCut(r.height - startHeight), snapCut(r.width),
                          snapCut(r.height));
    return snapFormat("%s\n\xce\x94w: %ld, w: %ld h: %ld", description.c_str(), snapCut(r.width - startWidth),
                      snapCut(r.width), snapCut(r.height));
}

// The order of the tests matters: deviceWidth counts only when the width alone changes, and then
// the height is left out. When neither side changes the text is empty.
std::string boxsnap_openrecttext(bool widthChanges, bool heightChanges, bool deviceWidth, double w, double h,
                                 double startWidth, double startHeight)
{
    if (widthChanges && heightChanges)
        return snapFormat("\xce\x94w: %ld \xce\x94h: %ld, w: %ld h: %ld", snapCut(w - startWidth),
                          snapCut(h - startHeight), snapCut(w), snapCut(h));
    if (widthChanges && deviceWidth)
        return snapFormat("\xce\x94w: %ld, w: %ld", snapCut(w - startWidth), snapCut(w));
    if (widthChanges)
        return snapFormat("\xce\x94w: %ld, w: %ld h: %ld", snapCut(w - startWidth), snapCut(w), snapCut(h));
    if (heightChanges)
        return snapFormat("\xce\x94h: %ld, w: %ld h: %ld", snapCut(h - startHeight), snapCut(w), snapCut(h));
    return {};
}

// A 100 by 100 square in the bottom right corner of a w by h area. In a smaller area it starts at
// 0 and shrinks to fit: 300 by 80 gives x 200, y 0, width 100 and height 80.
t_rect boxsnap_openrectspot(double w, double h)
{
    t_rect r{w - 100, h - 100, 100, 100};
    // Negated so that a start that is not a number also becomes 0.
    if (!(r.x >= 0))
        r.x = 0;
    if (!(r.y >= 0))
        r.y = 0;
    // The outer max keeps a negative w or h from giving a negative size.
    r.width = std::max(0.0, std::min(100.0, w));
    r.height = std::max(0.0, std::min(100.0, h));
    return r;
}
