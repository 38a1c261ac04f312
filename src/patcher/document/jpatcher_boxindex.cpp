/*
** The grid of box rectangles kept beside a patcher's box list. A box is entered in every square cell its
** rectangle overlaps; one that would fill too many cells, or is not made of finite numbers, sits on a list
** every look-up reads whole. Cell numbers come from a clamped floor, which never decreases with the
** coordinate, so a rectangle overlapping an interval shares a cell with it. Entries are numbered in drawing order.
*/
#include "patcher/document/jpatcher_boxindex.h"

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using patcher_private::FAR_GAP2;

/* A box overlapping more cells than this is read on every look-up instead. */
const long MAX_CELLS_PER_BOX = 64;
/* Coordinates beyond this are not entered in cells (the grid would need absurd cell counts). */
const double MAX_COORD = 1e12;
/* Boxes moved since the grid was built are read on every look-up; past this many the grid is rebuilt. */
const size_t MAX_MOVED = 256;

struct grid {
    bool built = false;
    double ox = 0., oy = 0., cs = 1.;
    long nx = 1, ny = 1;
    std::vector<uint32_t> start;    /* nx * ny + 1 offsets into items */
    std::vector<uint32_t> items;    /* entry numbers by cell */
    std::vector<uint32_t> always;   /* entries read on every look-up */
    std::vector<char> isalways;     /* per entry: on that list */
};

struct boxindex {
    uint64_t changes = 0;
    long count = -1;
    std::vector<t_jbox *> boxes;    /* in box-list order */
    grid grids[2];                  /* patching, presentation */
    std::vector<uint32_t> stamp;    /* per entry: the look-up that last saw it */
    uint32_t serial = 0;
    std::vector<t_jbox *> moved;    /* boxes whose rectangle changed since the last look-up */
    size_t movedsince = 0;          /* moves taken onto the read-always lists since the grids were built */
};

symbol *rectsym(int kind)
{
    static symbol *names[2] = {csym_patching_rect, csym_presentation_rect};
    return names[kind];
}

int kind_of(symbol *rectname)
{
    if (rectname == rectsym(0))
        return 0;
    if (rectname == rectsym(1))
        return 1;
    return -1;
}

t_rect jpatcher_boxindex_rect_of(t_jbox *b, int kind)
{
    t_rect r = {0., 0., 0., 0.};
    jbox_getrect(b, rectsym(kind), &r);
    return r;
}

bool placeable(const t_rect &r)
{
    const double v[4] = {r.x, r.y, r.x + r.width, r.y + r.height};
    for (double d : v)
        if (!std::isfinite(d) || std::fabs(d) > MAX_COORD)
            return false;
    return true;
}

long cell(double v, double o, double cs, long n)
{
    double c = std::floor((v - o) / cs);
    if (!(c > 0.))
        return 0;
    if (c >= static_cast<double>(n - 1))
        return n - 1;
    return static_cast<long>(c);
}

void build_grid(boxindex &ix, int kind)
{
    grid &g = ix.grids[kind];
    g = grid();
    g.built = true;
    const size_t n = ix.boxes.size();
    std::vector<t_rect> rects(n);
    std::vector<char> placed(n, 0);
    double minx = 0., miny = 0., maxx = 0., maxy = 0., extent = 0.;
    size_t m = 0;
    for (size_t i = 0; i < n; i++) {
        rects[i] = jpatcher_boxindex_rect_of(ix.boxes[i], kind);
        const t_rect &r = rects[i];
        if (!placeable(r))
            continue;
        placed[i] = 1;
        const double l = std::min(r.x, r.x + r.width), t = std::min(r.y, r.y + r.height);
        const double rr = std::max(r.x, r.x + r.width), bb = std::max(r.y, r.y + r.height);
        if (m == 0) {
            minx = l, miny = t, maxx = rr, maxy = bb;
        } else {
            minx = std::min(minx, l), miny = std::min(miny, t);
            maxx = std::max(maxx, rr), maxy = std::max(maxy, bb);
        }
        extent += std::max(rr - l, bb - t);
        m++;
    }
    if (m > 0) {
        const double w = maxx - minx, h = maxy - miny;
        double cs = std::max(extent / static_cast<double>(m), std::sqrt(w * h / static_cast<double>(m)));
        if (!(cs > 0.))
            cs = std::max(std::max(w, h), 1.);
        const double maxcells = 4. * static_cast<double>(m) + 16.;
        while ((std::floor(w / cs) + 1.) * (std::floor(h / cs) + 1.) > maxcells)
            cs *= 1.5;
        g.ox = minx, g.oy = miny, g.cs = cs;
        g.nx = static_cast<long>(std::floor(w / cs)) + 1;
        g.ny = static_cast<long>(std::floor(h / cs)) + 1;
    }
    const size_t ncells = static_cast<size_t>(g.nx) * static_cast<size_t>(g.ny);
    std::vector<long> span(n * 4, 0);
    std::vector<uint32_t> counts(ncells + 1, 0);
    g.isalways.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
        if (!placed[i]) {
            g.always.push_back(static_cast<uint32_t>(i));
            g.isalways[i] = 1;
            continue;
        }
        const t_rect &r = rects[i];
        long *s = &span[i * 4];
        s[0] = cell(std::min(r.x, r.x + r.width), g.ox, g.cs, g.nx);
        s[1] = cell(std::max(r.x, r.x + r.width), g.ox, g.cs, g.nx);
        s[2] = cell(std::min(r.y, r.y + r.height), g.oy, g.cs, g.ny);
        s[3] = cell(std::max(r.y, r.y + r.height), g.oy, g.cs, g.ny);
        if ((s[1] - s[0] + 1) * (s[3] - s[2] + 1) > MAX_CELLS_PER_BOX) {
            placed[i] = 0;
            g.always.push_back(static_cast<uint32_t>(i));
            g.isalways[i] = 1;
            continue;
        }
        for (long cy = s[2]; cy <= s[3]; cy++)
            for (long cx = s[0]; cx <= s[1]; cx++)
                counts[static_cast<size_t>(cy * g.nx + cx)]++;
    }
    g.start.assign(ncells + 1, 0);
    for (size_t c = 0; c < ncells; c++)
        g.start[c + 1] = g.start[c] + counts[c];
    g.items.assign(g.start[ncells], 0);
    std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
    for (size_t i = 0; i < n; i++) {
        if (!placed[i])
            continue;
        const long *s = &span[i * 4];
        for (long cy = s[2]; cy <= s[3]; cy++)
            for (long cx = s[0]; cx <= s[1]; cx++)
                g.items[fill[static_cast<size_t>(cy * g.nx + cx)]++] = static_cast<uint32_t>(i);
    }
}

/* The patcher's index, current for its box list, with the grid of that kind built; null when it has no list. */
boxindex *current(t_jpatcher *x, int kind)
{
    if (!x || !x->p_boxes || x->p_freeing)
        return nullptr;
    auto *ix = static_cast<boxindex *>(x->p_boxindex);
    const long count = static_cast<long>(linklist_getsize(x->p_boxes));
    if (!ix) {
        ix = new boxindex();
        x->p_boxindex = ix;
    }
    const uint64_t changes = __atomic_load_n(&x->p_boxchanges, __ATOMIC_RELAXED);
    if (ix->count != count || ix->changes != changes) {
        ix->boxes.assign(static_cast<size_t>(count), nullptr);
        const long got = count > 0 ? static_cast<long>(linklist_makearray(
                                         x->p_boxes, reinterpret_cast<void **>(ix->boxes.data()), count))
                                   : 0;
        ix->boxes.resize(static_cast<size_t>(got > 0 ? got : 0));
        ix->count = count;
        ix->changes = changes;
        ix->grids[0].built = ix->grids[1].built = false;
        ix->stamp.assign(ix->boxes.size(), 0);
        ix->serial = 0;
        ix->moved.clear();
        ix->movedsince = 0;
    }
    // A moved box goes on the read-always lists of the grids built so far: its old cells still name it, which
    // costs a look-up a rectangle test and nothing more, and its new place is read wherever it is.
    for (t_jbox *b : ix->moved) {
        auto it = std::find(ix->boxes.begin(), ix->boxes.end(), b);
        if (it == ix->boxes.end())
            continue;   // not in the list the grid was built from: the count or the change count differs
        const size_t e = static_cast<size_t>(it - ix->boxes.begin());
        ix->movedsince++;
        for (grid &g : ix->grids)
            if (g.built && !g.isalways[e]) {
                g.isalways[e] = 1;
                g.always.push_back(static_cast<uint32_t>(e));
            }
    }
    ix->moved.clear();
    if (!ix->grids[kind].built)
        build_grid(*ix, kind);
    return ix;
}

/* Starts a look-up: entries are seen once each until the next one. */
uint32_t next_serial(boxindex &ix)
{
    if (++ix.serial == 0) {
        std::fill(ix.stamp.begin(), ix.stamp.end(), 0);
        ix.serial = 1;
    }
    return ix.serial;
}

bool first_sight(boxindex &ix, uint32_t e)
{
    if (ix.stamp[e] == ix.serial)
        return false;
    ix.stamp[e] = ix.serial;
    return true;
}

bool holds(t_jbox *b, int kind, double px, double py)
{
    t_pt pt = {px, py};
    return jbox_intersectspt(b, rectsym(kind), &pt) != 0;
}

} // namespace

void jpatcher_boxindex_changed(t_jpatcher *x)
{
    // Box notices may come from any thread; the grid is only read on the main thread.
    if (x)
        __atomic_fetch_add(&x->p_boxchanges, 1, __ATOMIC_RELAXED);
}

void jpatcher_boxindex_moved(t_jpatcher *x, t_jbox *b)
{
    if (!x)
        return;
    auto *ix = static_cast<boxindex *>(x->p_boxindex);
    if (!ix)
        return;   // the first grid will be built from the rectangles as they are then
    // Only the main thread may touch the grid; past the limit a rebuild is cheaper than the growing list.
    if (!b || !systhread_ismainthread() || ix->moved.size() + ix->movedsince >= MAX_MOVED) {
        jpatcher_boxindex_changed(x);
        return;
    }
    ix->moved.push_back(b);
}

void jpatcher_boxindex_free(t_jpatcher *x)
{
    if (!x)
        return;
    delete static_cast<boxindex *>(x->p_boxindex);
    x->p_boxindex = nullptr;
}

double jpatcher_boxgap2(const t_rect *r, double px, double py)
{
    const double l = r->x, rt = r->x + r->width, t = r->y, bt = r->y + r->height;
    const double dl = std::fabs(px - l), dr = std::fabs(px - rt), dt = std::fabs(py - t), db = std::fabs(py - bt);
    const double gx = (px >= l && px <= rt) ? 0. : (dl < dr ? dl : dr);
    const double gy = (py >= t && py <= bt) ? 0. : (dt < db ? dt : db);
    return gx * gx + gy * gy;
}

bool jpatcher_boxindex_nearest(t_jpatcher *x, symbol *rectname, double px, double py, t_jbox **out)
{
    const int kind = kind_of(rectname);
    if (kind < 0 || !out || !std::isfinite(px) || !std::isfinite(py))
        return false;
    boxindex *ix = current(x, kind);
    if (!ix)
        return false;
    const grid &g = ix->grids[kind];
    const long cx = cell(px, g.ox, g.cs, g.nx), cy = cell(py, g.oy, g.cs, g.ny);

    // A box holding the point shares the point's cell; the front-most of them is the answer.
    long front = -1;
    auto consider_holder = [&](uint32_t e) {
        if (static_cast<long>(e) > front && holds(ix->boxes[e], kind, px, py))
            front = static_cast<long>(e);
    };
    for (uint32_t e : g.always)
        consider_holder(e);
    const size_t c0 = static_cast<size_t>(cy * g.nx + cx);
    for (uint32_t k = g.start[c0]; k < g.start[c0 + 1]; k++)
        consider_holder(g.items[k]);
    if (front >= 0) {
        *out = ix->boxes[static_cast<size_t>(front)];
        return true;
    }

    // Rings of cells around the point's cell, until no box outside them could come nearer than the best.
    double best = FAR_GAP2;
    long bestentry = -1;
    next_serial(*ix);
    auto consider = [&](uint32_t e) {
        if (!first_sight(*ix, e))
            return;
        t_rect r = jpatcher_boxindex_rect_of(ix->boxes[e], kind);
        const double d = jpatcher_boxgap2(&r, px, py);
        if (d < best || (d == best && d < FAR_GAP2 && static_cast<long>(e) < bestentry)) {
            best = d;
            bestentry = static_cast<long>(e);
        }
    };
    for (uint32_t e : g.always)
        consider(e);
    const double slop = 1e-9 * (std::fabs(g.ox) + std::fabs(g.oy) + std::fabs(px) + std::fabs(py) +
                                static_cast<double>(g.nx + g.ny) * g.cs) + 1e-12;
    const long maxring = std::max(g.nx, g.ny);
    for (long k = 0; k <= maxring; k++) {
        const long x0 = cx - k, x1 = cx + k, y0 = cy - k, y1 = cy + k;
        for (long j = std::max(y0, 0L); j <= std::min(y1, g.ny - 1); j++) {
            const bool edgerow = (j == y0 || j == y1);
            for (long i = std::max(x0, 0L); i <= std::min(x1, g.nx - 1); i++) {
                if (!edgerow && i != x0 && i != x1) {
                    i = x1 - 1;   // the inside of the ring was read before
                    continue;
                }
                const size_t c = static_cast<size_t>(j * g.nx + i);
                for (uint32_t q = g.start[c]; q < g.start[c + 1]; q++)
                    consider(g.items[q]);
            }
        }
        // The nearest a box outside these rings can be: the distance to the nearest side that has cells beyond.
        double bound = INFINITY;
        if (x0 > 0)
            bound = std::min(bound, px - (g.ox + static_cast<double>(x0) * g.cs));
        if (x1 < g.nx - 1)
            bound = std::min(bound, (g.ox + static_cast<double>(x1 + 1) * g.cs) - px);
        if (y0 > 0)
            bound = std::min(bound, py - (g.oy + static_cast<double>(y0) * g.cs));
        if (y1 < g.ny - 1)
            bound = std::min(bound, (g.oy + static_cast<double>(y1 + 1) * g.cs) - py);
        if (bound == INFINITY)
            break;   // every cell has been read
        bound -= slop;
        if (bound > 0. && (best < bound * bound || bound * bound >= FAR_GAP2))
            break;
    }
    *out = bestentry >= 0 ? ix->boxes[static_cast<size_t>(bestentry)] : nullptr;
    return true;
}

bool jpatcher_boxindex_near(t_jpatcher *x, symbol *rectname, double px, double py, double margin,
                            std::vector<t_jbox *> &out)
{
    const int kind = kind_of(rectname);
    if (kind < 0 || !std::isfinite(px) || !std::isfinite(py) || !std::isfinite(margin) || margin < 0.)
        return false;
    boxindex *ix = current(x, kind);
    if (!ix)
        return false;
    const grid &g = ix->grids[kind];
    struct found {
        uint32_t e;
        bool holds;
        double gap2;
    };
    std::vector<found> v;
    next_serial(*ix);
    auto consider = [&](uint32_t e) {
        if (!first_sight(*ix, e))
            return;
        t_jbox *b = ix->boxes[e];
        t_rect r = jpatcher_boxindex_rect_of(b, kind);
        if (placeable(r)) {
            const double l = std::min(r.x, r.x + r.width), t = std::min(r.y, r.y + r.height);
            const double rt = std::max(r.x, r.x + r.width), bt = std::max(r.y, r.y + r.height);
            if (px < l - margin || px > rt + margin || py < t - margin || py > bt + margin)
                return;
        }
        const bool h = holds(b, kind, px, py);
        const double d = jpatcher_boxgap2(&r, px, py);
        if (h || d < FAR_GAP2)
            v.push_back({e, h, d});
    };
    for (uint32_t e : g.always)
        consider(e);
    const long i0 = cell(px - margin, g.ox, g.cs, g.nx), i1 = cell(px + margin, g.ox, g.cs, g.nx);
    const long j0 = cell(py - margin, g.oy, g.cs, g.ny), j1 = cell(py + margin, g.oy, g.cs, g.ny);
    for (long j = j0; j <= j1; j++)
        for (long i = i0; i <= i1; i++) {
            const size_t c = static_cast<size_t>(j * g.nx + i);
            for (uint32_t q = g.start[c]; q < g.start[c + 1]; q++)
                consider(g.items[q]);
        }
    // Holders front-most first, then the others nearest first, ties in list order.
    std::sort(v.begin(), v.end(), [](const found &a, const found &b) {
        if (a.holds != b.holds)
            return a.holds;
        if (a.holds)
            return a.e > b.e;
        if (a.gap2 != b.gap2)
            return a.gap2 < b.gap2;
        return a.e < b.e;
    });
    out.clear();
    for (const found &f : v)
        out.push_back(ix->boxes[f.e]);
    return true;
}

bool jpatcher_boxindex_nearestinlet(t_jpatcher *x, object *view, double px, double py, double margin,
                                    t_jbox **box, long *inletnum)
{
    if ((view && object_attr_getlong(view, csym_presentation) != 0) || !std::isfinite(px) ||
        !std::isfinite(py) || !std::isfinite(margin) || margin < 0.)
        return false;
    boxindex *ix = current(x, 0);
    if (!ix)
        return false;
    const grid &g = ix->grids[0];
    const long cx = cell(px, g.ox, g.cs, g.nx), cy = cell(py, g.oy, g.cs, g.ny);
    std::vector<uint32_t> seen;
    // The farthest an inlet of a box seen so far can be: the far corner of its rectangle grown by the margin.
    double reach = INFINITY;
    next_serial(*ix);
    auto consider = [&](uint32_t e) {
        if (!first_sight(*ix, e))
            return;
        seen.push_back(e);
        t_jbox *b = ix->boxes[e];
        const t_rect r = jpatcher_boxindex_rect_of(b, 0);
        if (!placeable(r) || jbox_numinlets(b) <= 0)
            return;
        const double l = std::min(r.x, r.x + r.width) - margin, t = std::min(r.y, r.y + r.height) - margin;
        const double rt = std::max(r.x, r.x + r.width) + margin, bt = std::max(r.y, r.y + r.height) + margin;
        const double fx = std::max(std::fabs(px - l), std::fabs(px - rt));
        const double fy = std::max(std::fabs(py - t), std::fabs(py - bt));
        reach = std::min(reach, std::sqrt(fx * fx + fy * fy));
    };
    for (uint32_t e : g.always)
        consider(e);
    const double slop = 1e-9 * (std::fabs(g.ox) + std::fabs(g.oy) + std::fabs(px) + std::fabs(py) +
                                static_cast<double>(g.nx + g.ny) * g.cs) + 1e-12;
    const long maxring = std::max(g.nx, g.ny);
    for (long k = 0; k <= maxring; k++) {
        const long x0 = cx - k, x1 = cx + k, y0 = cy - k, y1 = cy + k;
        for (long j = std::max(y0, 0L); j <= std::min(y1, g.ny - 1); j++) {
            const bool edgerow = (j == y0 || j == y1);
            for (long i = std::max(x0, 0L); i <= std::min(x1, g.nx - 1); i++) {
                if (!edgerow && i != x0 && i != x1) {
                    i = x1 - 1;
                    continue;
                }
                const size_t c = static_cast<size_t>(j * g.nx + i);
                for (uint32_t q = g.start[c]; q < g.start[c + 1]; q++)
                    consider(g.items[q]);
            }
        }
        double bound = INFINITY;
        if (x0 > 0)
            bound = std::min(bound, px - (g.ox + static_cast<double>(x0) * g.cs));
        if (x1 < g.nx - 1)
            bound = std::min(bound, (g.ox + static_cast<double>(x1 + 1) * g.cs) - px);
        if (y0 > 0)
            bound = std::min(bound, py - (g.oy + static_cast<double>(y0) * g.cs));
        if (y1 < g.ny - 1)
            bound = std::min(bound, (g.oy + static_cast<double>(y1 + 1) * g.cs) - py);
        if (bound == INFINITY)
            break;
        // An inlet of a box outside the rings lies at least bound - margin away; a seen inlet within reach wins.
        const double unseen = bound - slop - margin;
        if (unseen > 0. && (reach < unseen || unseen * unseen >= FAR_GAP2))
            break;
    }
    std::sort(seen.begin(), seen.end());
    std::vector<atom> av(seen.size() + 1);
    for (size_t i = 0; i < seen.size(); i++)
        atom_setobj(&av[i], ix->boxes[seen[i]]);
    t_jbox *found = nullptr;
    long num = -1;
    jpatcher_nearestinlet(x, view, static_cast<long>(seen.size()), av.data(), &found, &num, px, py);
    if (box)
        *box = found;
    if (inletnum)
        *inletnum = num;
    return true;
}
