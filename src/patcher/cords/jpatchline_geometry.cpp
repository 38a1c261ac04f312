/*
** Where a patch cord runs: its two ends (the centres of the source outlet and the destination inlet) and the
** midpoint list between them, with the edits on that list (set, snap, insert, remove, move, straighten, lay
** out, route around the boxes). The list always holds count <= capacity points and capacity >=
** MIDPOINTS_MINCAPACITY once made; a failed allocation leaves the cord as it was. Every change drops the cached
** paths and announces "linechanged". Route data exists only inside "route". Main thread only.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/cords/astar/astar.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

using patcher_private::MIDPOINTS_MINCAPACITY;

constexpr t_atom_long MIDPOINTS_GROWTH = 20;   /* added by "insertsegment" to a full list */
/* The most points a list may hold: its byte size must fit the allocator's count with room to spare. */
constexpr t_atom_long MIDPOINTS_MAXCAPACITY = INT64_C(1) << 40;
constexpr double STRAIGHTEN_RANGE = 6.;        /* an end closer than this in x is made vertical */
constexpr double LINEUP_OFFSET = 10.;          /* distance of a laid-out bend from the outlet or inlet */

t_atom_long count_of(const t_jpatchline *x)
{
    return x->l_midpoints ? x->l_midpoints->count : 0;
}

double &mx(t_jpatchline *x, t_atom_long i)
{
    assert(i >= 0 && i < x->l_midpoints->capacity);
    return x->l_midpoints->xy[2 * i];
}

double &my(t_jpatchline *x, t_atom_long i)
{
    assert(i >= 0 && i < x->l_midpoints->capacity);
    return x->l_midpoints->xy[2 * i + 1];
}

/* A list of the given capacity holding the first count points of old (when given); null when out of memory. */
t_jpatchline_midpoints *midpoints_alloc(t_atom_long capacity, const t_jpatchline_midpoints *old, t_atom_long count)
{
    if (capacity < MIDPOINTS_MINCAPACITY)
        capacity = MIDPOINTS_MINCAPACITY;
    if (capacity > MIDPOINTS_MAXCAPACITY)
        return nullptr;
    size_t bytes = offsetof(t_jpatchline_midpoints, xy) + sizeof(double) * 2 * static_cast<size_t>(capacity);
    auto *m = reinterpret_cast<t_jpatchline_midpoints *>(sysmem_newptrclear(static_cast<t_ptr_size>(bytes)));
    if (!m)
        return nullptr;
    m->capacity = capacity;
    m->count = 0;
    if (old) {
        assert(count <= old->count && count <= capacity);
        for (t_atom_long i = 0; i < 2 * count; i++)
            m->xy[i] = old->xy[i];
        m->count = count;
    }
    return m;
}

void changed(t_jpatchline *x)
{
    jpatchline_freepath(x);
    if (x->l_patcher)
        jpatcher_linenotify(x->l_patcher, x, csym_linechanged);
}

/* The centre of io rectangle n of box b, for the outlet or the inlet side. */
t_plixerr io_centre(t_jbox *b, t_atom_long n, long isoutlet, double *px, double *py)
{
    t_rect r = {0, 0, 0, 0};
    t_plixerr e = jbox_ioplacement(b, nullptr, static_cast<long>(n), &r, nullptr, isoutlet);
    if (e != PLIX_ERR_NONE) {
        *px = *py = 0;
        return e;
    }
    *px = b->b_patching_rect.x + r.x + r.width / 2.;
    *py = b->b_patching_rect.y + r.y + r.height / 2.;
    return PLIX_ERR_NONE;
}

/* The point midpoint i is snapped against; false when that point cannot be found. */
bool snap_reference(t_jpatchline *x, t_atom_long i, double *rx, double *ry)
{
    if (i > 0) {
        *rx = mx(x, i - 1);
        *ry = my(x, i - 1);
        return true;
    }
    if (x->l_box1)
        return jpatchline_getstartpoint(x, rx, ry) == PLIX_ERR_NONE;
    if (count_of(x) >= 2) {
        *rx = mx(x, 1);
        *ry = my(x, 1);
        return true;
    }
    return jpatchline_getendpoint(x, rx, ry) == PLIX_ERR_NONE;
}

bool truth(const atom *a)
{
    return atom_getfloat(a) != 0.;
}

/* ------------------------------------------------------------------------------------------ route data */

constexpr t_atom_long ROUTE_CELL = 3;             /* pixels per grid cell */
constexpr t_atom_long ROUTE_MARGIN = 10;          /* the costly band around every box */
constexpr t_atom_long ROUTE_TIMELIMIT = 1500;     /* ms */
/* The most cells one route closes: a route across a crowded patcher stays well inside it, and a search that
** would wander further ends with the straight cord long before the time limit. */
constexpr t_atom_long ROUTE_CELLBUDGET = 400000;
constexpr t_atom_long BUCKET = 64;                /* pixels per side of a bucket of the obstacle index */
constexpr t_atom_long BUCKETS_PER_RECT = 4096;    /* a larger rectangle is tried on every step instead */
constexpr double COORD_LIMIT = 1e9;               /* patcher coordinates beyond this are clamped */

struct irect {
    t_atom_long x, y, w, h;
    bool overlaps(t_atom_long sx, t_atom_long sy, t_atom_long side) const
    {
        return sx < x + w && x < sx + side && sy < y + h && y < sy + side;
    }
};

t_atom_long floordiv(t_atom_long a, t_atom_long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

uint64_t bucketkey(t_atom_long bx, t_atom_long by)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(by)) << 32) | static_cast<uint32_t>(bx);
}

t_atom_long clampcoord(double v)
{
    if (!(v > -COORD_LIMIT))
        return static_cast<t_atom_long>(-COORD_LIMIT);
    if (v > COORD_LIMIT)
        return static_cast<t_atom_long>(COORD_LIMIT);
    return static_cast<t_atom_long>(v);
}

/* Rectangles found by the buckets they touch, so a step asks only the few boxes near it. */
struct rectindex {
    std::vector<irect> rects;
    std::unordered_map<uint64_t, std::vector<uint32_t>> buckets;
    std::vector<uint32_t> large;

    void add(const irect &r)
    {
        const auto i = static_cast<uint32_t>(rects.size());
        rects.push_back(r);
        const t_atom_long bx0 = floordiv(r.x, BUCKET), by0 = floordiv(r.y, BUCKET);
        const t_atom_long bx1 = floordiv(r.x + r.w - 1, BUCKET), by1 = floordiv(r.y + r.h - 1, BUCKET);
        if ((bx1 - bx0 + 1) * (by1 - by0 + 1) > BUCKETS_PER_RECT) {
            large.push_back(i);
            return;
        }
        for (t_atom_long by = by0; by <= by1; by++)
            for (t_atom_long bx = bx0; bx <= bx1; bx++)
                buckets[bucketkey(bx, by)].push_back(i);
    }
    bool overlaps(t_atom_long sx, t_atom_long sy, t_atom_long side) const
    {
        for (uint32_t i : large)
            if (rects[i].overlaps(sx, sy, side))
                return true;
        const t_atom_long bx0 = floordiv(sx, BUCKET), by0 = floordiv(sy, BUCKET);
        const t_atom_long bx1 = floordiv(sx + side - 1, BUCKET), by1 = floordiv(sy + side - 1, BUCKET);
        for (t_atom_long by = by0; by <= by1; by++)
            for (t_atom_long bx = bx0; bx <= bx1; bx++) {
                auto b = buckets.find(bucketkey(bx, by));
                if (b == buckets.end())
                    continue;
                for (uint32_t i : b->second)
                    if (rects[i].overlaps(sx, sy, side))
                        return true;
            }
        return false;
    }
};

struct routedata {
    rectindex boxes;
    rectindex margins;
};

bool contains(const t_rect &outer, const t_rect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* Every box is an obstacle with a margin around it, the cord's own two boxes too; a box that holds one of them
** (a panel behind it) is not, or no route could leave it. */
void jpatchline_route_init(t_jpatchline *x)
{
    if (!x || x->l_routedata)
        return;
    auto *rd = new routedata;
    long ac = 0;
    atom *av = nullptr;
    if (x->l_patcher && jpatcher_getboxes(x->l_patcher, &ac, &av) == PLIX_ERR_NONE) {
        for (long i = 0; i < ac; i++) {
            auto *b = static_cast<t_jbox *>(atom_getobj(av + i));
            if (!b)
                continue;
            const t_rect &r = b->b_patching_rect;
            if (b != x->l_box1 && x->l_box1 && contains(r, x->l_box1->b_patching_rect))
                continue;
            if (b != x->l_box2 && x->l_box2 && contains(r, x->l_box2->b_patching_rect))
                continue;
            const irect ir = {clampcoord(r.x), clampcoord(r.y), clampcoord(r.width), clampcoord(r.height)};
            if (ir.w > 0 && ir.h > 0)
                rd->boxes.add(ir);
            const irect m = {ir.x - ROUTE_MARGIN, ir.y - ROUTE_MARGIN, std::max<t_atom_long>(0, ir.w + 2 * ROUTE_MARGIN),
                             std::max<t_atom_long>(0, ir.h + 2 * ROUTE_MARGIN)};
            if (m.w > 0 && m.h > 0)
                rd->margins.add(m);
        }
    }
    sysmem_freeptr(av);
    x->l_routedata = rd;
}

void jpatchline_route_uninit(t_jpatchline *x)
{
    if (!x)
        return;
    delete static_cast<routedata *>(x->l_routedata);
    x->l_routedata = nullptr;
}

PLIX_EXTERN_C_END

namespace {

/* The cells of a path to the points where it turns, in pixels: the first cell, each cell whose outgoing
** step differs from the step that entered it, and the last cell. */
std::vector<double> turning_points(const t_atom_long *cells, t_atom_long n)
{
    std::vector<double> pts;
    auto put = [&](t_atom_long i) {
        pts.push_back(static_cast<double>(cells[2 * i] * ROUTE_CELL));
        pts.push_back(static_cast<double>(cells[2 * i + 1] * ROUTE_CELL));
    };
    put(0);
    for (t_atom_long i = 1; i + 1 < n; i++) {
        const t_atom_long inx = cells[2 * i] - cells[2 * i - 2], iny = cells[2 * i + 1] - cells[2 * i - 1];
        const t_atom_long outx = cells[2 * i + 2] - cells[2 * i], outy = cells[2 * i + 3] - cells[2 * i + 1];
        if (inx != outx || iny != outy)
            put(i);
    }
    put(n - 1);   // a single-cell path gives its cell twice
    return pts;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------------------------ the two ends */

t_plixerr jpatchline_getstartpoint(t_jpatchline *x, double *px, double *py)
{
    double sx = 0, sy = 0;
    t_plixerr e = PLIX_ERR_GENERIC;
    if (x && x->l_box1) {
        e = io_centre(x->l_box1, x->l_outletnum, 1, &sx, &sy);
    } else if (x && count_of(x) > 0) {
        sx = mx(x, 0);
        sy = my(x, 0);
        e = PLIX_ERR_NONE;
    } else if (x && x->l_box2) {
        // Never loops: the end point of a cord with a destination box does not ask for the start.
        e = jpatchline_getendpoint(x, &sx, &sy);
    }
    if (e != PLIX_ERR_NONE)
        sx = sy = 0;
    if (px)
        *px = sx;
    if (py)
        *py = sy;
    return e;
}

t_plixerr jpatchline_getendpoint(t_jpatchline *x, double *px, double *py)
{
    double ex = 0, ey = 0;
    t_plixerr e = PLIX_ERR_GENERIC;
    if (x && x->l_box2) {
        e = io_centre(x->l_box2, x->l_inletnum, 0, &ex, &ey);
        if (e == PLIX_ERR_NONE)
            ey -= 1.;   // the cord ends just above the inlet's centre
    } else if (x && count_of(x) > 0) {
        ex = mx(x, count_of(x) - 1);
        ey = my(x, count_of(x) - 1);
        e = PLIX_ERR_NONE;
    } else if (x && x->l_box1) {
        e = jpatchline_getstartpoint(x, &ex, &ey);
    }
    if (e != PLIX_ERR_NONE)
        ex = ey = 0;
    if (px)
        *px = ex;
    if (py)
        *py = ey;
    return e;
}

/* ------------------------------------------------------------------------------------------ the list */

t_plixerr jpatchline_alloctrail(t_jpatchline *x, t_atom_long n)
{
    if (!x || n < 0)
        return PLIX_ERR_GENERIC;
    if (x->l_midpoints && x->l_midpoints->capacity >= n && x->l_midpoints->capacity >= MIDPOINTS_MINCAPACITY)
        return PLIX_ERR_NONE;
    // The new block is made before the old one goes, so running out of memory loses nothing.
    t_jpatchline_midpoints *m = midpoints_alloc(n, nullptr, 0);
    if (!m)
        return PLIX_ERR_OUT_OF_MEM;
    sysmem_freeptr(x->l_midpoints);
    x->l_midpoints = m;
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_settrail(t_jpatchline *x, long ac, atom *av)
{
    if (!x || ac < 0 || (ac > 0 && !av))
        return PLIX_ERR_GENERIC;
    const t_atom_long n = ac / 2;
    t_plixerr e = jpatchline_alloctrail(x, n);
    if (e != PLIX_ERR_NONE)
        return e;
    const t_pt offset = x->l_patcher ? x->l_patcher->p_newboxoffset : t_pt{0, 0};
    // Every point is in place before any is snapped: the first point of a cord without a source box snaps
    // against the second, which must be the new second point and not what the list held before.
    x->l_midpoints->count = n;
    for (t_atom_long i = 0; i < n; i++) {
        mx(x, i) = atom_getfloat(av + 2 * i) + offset.x;
        my(x, i) = atom_getfloat(av + 2 * i + 1) + offset.y;
    }
    for (t_atom_long i = 0; i < n; i++)
        jpatchline_dosetmidpoint(x, static_cast<long>(i), mx(x, i), my(x, i));
    jpatchline_straightenends(x);
    changed(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_dosetmidpoint(t_jpatchline *x, long index, double px, double py)
{
    const t_atom_long n = x ? count_of(x) : 0;
    if (n <= 0)
        return PLIX_ERR_GENERIC;
    t_atom_long i = index < 0 || index >= n ? n - 1 : index;
    double rx, ry;
    if (x->l_straightthresh > 0 && snap_reference(x, i, &rx, &ry)) {
        const double ax = std::fabs(rx - px), ay = std::fabs(ry - py);
        if (ax > ay) {
            // The first bend of a connected cord keeps its height: the cord leaves the outlet downwards.
            if (ay <= x->l_straightthresh && !(i == 0 && x->l_box1))
                py = ry;
        } else if (ax <= x->l_straightthresh) {
            px = rx;
        }
    }
    mx(x, i) = px;
    my(x, i) = py;
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    const t_atom_long n = count_of(x);
    if (!x->l_midpoints || n >= x->l_midpoints->capacity) {
        t_jpatchline_midpoints *m = midpoints_alloc(n + MIDPOINTS_GROWTH, x->l_midpoints, n);
        if (!m)
            return PLIX_ERR_OUT_OF_MEM;
        sysmem_freeptr(x->l_midpoints);
        x->l_midpoints = m;
    }
    const t_atom_long at = index < 0 || index >= n ? n : index;
    for (t_atom_long k = n; k > at; k--) {
        mx(x, k) = mx(x, k - 1);
        my(x, k) = my(x, k - 1);
    }
    mx(x, at) = px;
    my(x, at) = py;
    x->l_midpoints->count = n + 1;
    changed(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_removesegment(t_jpatchline *x, long index)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    const t_atom_long n = count_of(x);
    if (n > 0) {
        const t_atom_long at = index < 0 || index >= n ? n - 1 : index;
        for (t_atom_long k = at; k + 1 < n; k++) {
            mx(x, k) = mx(x, k + 1);
            my(x, k) = my(x, k + 1);
        }
        x->l_midpoints->count = n - 1;
    }
    changed(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py)
{
    t_plixerr e = jpatchline_dosetmidpoint(x, index, px, py);
    if (e == PLIX_ERR_NONE)
        changed(x);
    return e;
}

/* ------------------------------------------------------------------------------------------ moving */

t_plixerr jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    for (t_atom_long i = 0; i < count_of(x); i++) {
        mx(x, i) += dx;
        my(x, i) += dy;
    }
    jpatchline_dostraighten(x, 0);
    changed(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_movesegment(t_jpatchline *x, symbol *, long ac, atom *av, atom *)
{
    if (!x || ac < 3 || !av)
        return PLIX_ERR_GENERIC;
    const t_atom_long k = atom_getlong(av), n = count_of(x);
    if (k < 1 || k >= n)
        return PLIX_ERR_GENERIC;
    double dx = atom_getfloat(av + 1), dy = atom_getfloat(av + 2);
    if (!(ac >= 4 && truth(av + 3))) {
        // A vertical segment only moves sideways and a horizontal one only up or down, so it stays so.
        if (mx(x, k - 1) == mx(x, k))
            dy = 0;
        if (my(x, k - 1) == my(x, k))
            dx = 0;
    }
    for (t_atom_long i : {k - 1, k}) {
        mx(x, i) += dx;
        my(x, i) += dy;
    }
    changed(x);
    return PLIX_ERR_NONE;
}

/* ------------------------------------------------------------------------------------------ straightening */

void jpatchline_straightenends(t_jpatchline *x)
{
    const t_atom_long n = x ? count_of(x) : 0;
    if (n < 2)
        return;
    double sx, sy;
    // An end whose point cannot be found (a port the box does not have) is left alone rather than pulled
    // towards the origin.
    if (jpatchline_getstartpoint(x, &sx, &sy) == PLIX_ERR_NONE) {
        if (my(x, 0) == my(x, 1))
            mx(x, 0) = sx;
        const double c = x->l_box1 ? mx(x, 0) : mx(x, 1);
        if (sx - STRAIGHTEN_RANGE < c && c < sx + STRAIGHTEN_RANGE) {
            x->l_straightstart = 1;
            mx(x, 0) = sx;
        } else {
            x->l_straightstart = 0;
        }
    }
    double ex, ey;
    if (jpatchline_getendpoint(x, &ex, &ey) == PLIX_ERR_NONE) {
        if (my(x, n - 2) == my(x, n - 1))
            mx(x, n - 1) = ex;
        const double c = x->l_box2 ? mx(x, n - 1) : mx(x, n - 2);
        if (ex - STRAIGHTEN_RANGE < c && c < ex + STRAIGHTEN_RANGE) {
            x->l_straightend = 1;
            mx(x, n - 1) = ex;
        } else {
            x->l_straightend = 0;
        }
    }
    jpatchline_dostraighten(x, 0);
}

void jpatchline_dostraighten(t_jpatchline *x, long notify)
{
    const t_atom_long n = x ? count_of(x) : 0;
    if (n < 2)
        return;
    bool applied = false;
    double px, py;
    if (x->l_straightstart && jpatchline_getstartpoint(x, &px, &py) == PLIX_ERR_NONE) {
        mx(x, x->l_box1 ? 0 : 1) = px;
        applied = true;
    }
    if (x->l_straightend && jpatchline_getendpoint(x, &px, &py) == PLIX_ERR_NONE) {
        mx(x, x->l_box2 ? n - 1 : n - 2) = px;
        applied = true;
    }
    if (notify && applied)
        changed(x);
}

t_plixerr jpatchline_straighten(t_jpatchline *x, symbol *, long ac, atom *av, atom *)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    jpatchline_dostraighten(x, ac > 0 && av ? (truth(av) ? 1 : 0) : 1);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_lineup(t_jpatchline *x)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    double sx, sy, ex, ey;
    if (jpatchline_getstartpoint(x, &sx, &sy) != PLIX_ERR_NONE || jpatchline_getendpoint(x, &ex, &ey) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    std::vector<double> pts;
    if (ey > sy) {
        const double m = (sy + ey) / 2.;
        pts = {sx, m, ex, m};
    } else {
        // The inlet is above the outlet: go down, across halfway, up past the inlet and across to it.
        const double xm = (sx + ex) / 2.;
        pts = {sx, sy + LINEUP_OFFSET, xm, sy + LINEUP_OFFSET, xm, ey - LINEUP_OFFSET, ex, ey - LINEUP_OFFSET};
    }
    atom av[8];
    for (size_t i = 0; i < pts.size(); i++)
        atom_setfloat(av + i, pts[i]);
    // Through the attribute, so the change is recorded like any other edit of the midpoints.
    return object_attr_setvalueof(x, csym_midpoints, static_cast<long>(pts.size()), av);
}

/* ------------------------------------------------------------------------------------------ routing */

t_atom_long jpatchline_movementcost(t_jpatchline *x, t_astar *s, t_astarnode *parent, t_atom_long cx, t_atom_long cy,
                                    t_atom_long direction)
{
    t_atom_long cost = astar_movementcost(s, parent, cx, cy);
    // Each turn costs a step: routes bend as little as they can.
    if (direction != parent->n_direction)
        cost *= 2;
    const auto *rd = static_cast<const routedata *>(x->l_routedata);
    if (cx < 0 || cy < 0)
        cost *= 10;
    else if (rd && rd->boxes.overlaps(cx * ROUTE_CELL, cy * ROUTE_CELL, ROUTE_CELL))
        cost *= 50;
    else if (rd && rd->margins.overlaps(cx * ROUTE_CELL, cy * ROUTE_CELL, ROUTE_CELL))
        cost *= 2;
    return cost;
}

t_plixerr jpatchline_route(t_jpatchline *x)
{
    if (!x || x->l_routedata)
        return -1;
    double sx, sy, ex, ey;
    if (jpatchline_getstartpoint(x, &sx, &sy) != PLIX_ERR_NONE || jpatchline_getendpoint(x, &ex, &ey) != PLIX_ERR_NONE)
        return -1;
    jpatchline_route_init(x);
    t_astar *a = astar_new(reinterpret_cast<object *>(x), ROUTE_TIMELIMIT);
    t_plixerr r = -1;
    t_atom_long n = 0, *cells = nullptr;
    if (a) {
        a->a_orthogonal = 1;
        a->a_cellbudget = ROUTE_CELLBUDGET;
        // Leave the outlet one cell below it and reach the inlet from one cell above it.
        r = astar_process(a, clampcoord(sx) / ROUTE_CELL, clampcoord(sy) / ROUTE_CELL + 1, clampcoord(ex) / ROUTE_CELL,
                          clampcoord(ey) / ROUTE_CELL - 1);
        if (r == PLIX_ERR_NONE)
            astar_getpath(a, &n, &cells);
        object_free(a);
    }
    jpatchline_route_uninit(x);
    if (r != PLIX_ERR_NONE || n <= 0) {
        sysmem_freeptr(cells);
        // A route not found within the budget leaves the straight cord.
        object_attr_setvalueof(x, csym_midpoints, 0, nullptr);
        return -1;
    }
    std::vector<double> pts = turning_points(cells, n);
    sysmem_freeptr(cells);
    if (pts.size() == 4) {
        pts[3] = pts[1];
    } else {
        if (pts[pts.size() - 2] == pts[pts.size() - 4])
            pts.resize(pts.size() - 2);
        if (pts.size() >= 4 && pts[0] == pts[2])
            pts.erase(pts.begin(), pts.begin() + 2);
    }
    pts[0] = sx;
    pts[pts.size() - 2] = ex;
    std::vector<atom> av(pts.size());
    for (size_t i = 0; i < pts.size(); i++)
        atom_setfloat(&av[i], pts[i]);
    object_attr_setvalueof(x, csym_midpoints, static_cast<long>(av.size()), av.data());
    return PLIX_ERR_NONE;
}

PLIX_EXTERN_C_END
