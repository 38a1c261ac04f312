/*
** Filters of box lists and the geometric questions built on them: the generic selector driver, exclusion,
** rectangle tests, the near-to tests, snapping of points to boxes, cords and the grid, the offset of new
** boxes, spans, neighbours and the boxes hanging below a set. Main thread. The filters narrow a caller's
** atom array in place, keeping order, and never read past the count they were given.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

using patcher_private::presenting;
using patcher_private::rectname_for;

// The record must be a t_jpatcher_neartorecord, since the cast checks nothing. A null rectname in
// it means the patching rectangle.
t_rect rect_named(t_jbox *b, void *record)
{
    t_rect r = {0., 0., 0., 0.};
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    jbox_getrect(b, rec->rectname ? rec->rectname : csym_patching_rect, &r);
    return r;
}

// The threshold is inclusive: with target 100 and threshold 5, both 95 and 105 pass and 105.1 does
// not. A negative threshold matches nothing.
bool near_to(double v, double target, double threshold)
{
    return std::fabs(v - target) <= threshold;
}

// The sense is inverted for jpatcher_apply_selector, which keeps a box on non-zero: members of the
// set return 0 and so drop out.
long member_selector(t_jbox *b, void *record)
{
    return static_cast<const std::unordered_set<t_jbox *> *>(record)->count(b) ? 0 : 1;
}

/* The patcher's boxes in list order. */
std::vector<t_jbox *> all_boxes(t_jpatcher *x)
{
    std::vector<t_jbox *> v;
    if (!x || !x->p_boxes)
        return v;
    v.resize(static_cast<size_t>(linklist_getsize(x->p_boxes)));
    const long got = v.empty() ? 0 : static_cast<long>(linklist_makearray(x->p_boxes,
                                                          reinterpret_cast<void **>(v.data()), (long)v.size()));
    // The vector is cut to what was really copied, so no unfilled null slot is handed on; a zero
    // or negative result gives an empty list.
    v.resize(static_cast<size_t>(got > 0 ? got : 0));
    return v;
}

std::vector<t_jpatchline *> all_lines(t_jpatcher *x)
{
    std::vector<t_jpatchline *> v;
    if (!x || !x->p_lines)
        return v;
    v.resize(static_cast<size_t>(linklist_getsize(x->p_lines)));
    const long got = v.empty() ? 0 : static_cast<long>(linklist_makearray(x->p_lines,
                                                          reinterpret_cast<void **>(v.data()), (long)v.size()));
    v.resize(static_cast<size_t>(got > 0 ? got : 0));
    return v;
}

// Returns a block that the caller takes over, or null when allocation fails. An empty list still
// asks for one atom, so the request is never for zero bytes.
atom *new_box_atoms(const std::vector<t_jbox *> &boxes)
{
    auto *av = reinterpret_cast<atom *>(
        sysmem_newptr(static_cast<t_ptr_size>(sizeof(atom) * (boxes.empty() ? 1 : boxes.size()))));
    if (!av)
        return nullptr;
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(av + i, boxes[i]);
    return av;
}

/* The grid rounding of one coordinate: half-way values go away from 0. */
double grid_round(double v, double g)
{
    // Written as a negation so that a NaN spacing is caught along with zero and negative ones; the
    // coordinate then passes through unrounded.
    if (!(g > 0.))
        return v;
    // fmod keeps the sign of its first argument, so the half step is added on the positive side
    // and subtracted on the other. With g = 15, 22 becomes 29.5, loses 14.5 and gives 15, while
    // -22.5 becomes -30 and stays there.
    const double w = v > 0. ? v + g / 2. : v - g / 2.;
    return w - std::fmod(w, g);
}

/* The bounds of a cord, from its cached path when it has one, else from its ends and midpoints: a cord whose
   path was never made must not stretch a span to the origin. */
t_rect line_bounds(t_jpatchline *l)
{
    t_rect r = {0., 0., 0., 0.};
    jpatchline_getbounds(l, &r);
    // One non-zero side is enough, because a straight horizontal or vertical cord may have bounds
    // without height or width.
    if (r.width > 0. || r.height > 0.)
        return r;
    double x0 = 0., y0 = 0., x1 = 0., y1 = 0.;
    jpatchline_getstartpoint(l, &x0, &y0);
    jpatchline_getendpoint(l, &x1, &y1);
    double l0 = std::min(x0, x1), t0 = std::min(y0, y1), r0 = std::max(x0, x1), b0 = std::max(y0, y1);
    // Midpoints lie as x, y pairs in one flat array. Ends (10, 50) and (40, 20) with a midpoint at
    // (60, 30) give left 10, top 20, right 60, bottom 50, hence the rectangle {10, 20, 50, 30}.
    if (l->l_midpoints)
        for (t_atom_long i = 0; i < l->l_midpoints->count; i++) {
            const double mx = l->l_midpoints->xy[2 * i], my = l->l_midpoints->xy[2 * i + 1];
            l0 = std::min(l0, mx), r0 = std::max(r0, mx), t0 = std::min(t0, my), b0 = std::max(b0, my);
        }
    return t_rect{l0, t0, r0 - l0, b0 - t0};
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_apply_selector(void *ignored, t_jpatcher_selectorfn fn, void *record, long *count, atom *argv)
{
    (void)ignored;
    if (!fn || !count || !argv)
        return -1;
    long n = *count;
    long kept = 0;
    for (long i = 0; i < n; i++) {
        // The atoms are taken to hold boxes; the cast does not check. One that yields no object is
        // dropped without calling fn.
        t_jbox *b = static_cast<t_jbox *>(atom_getobj(argv + i));
        if (b && fn(b, record)) {
            // kept never passes i, so a write cannot overrun an atom still to be read. If B is
            // rejected from A B C D, C moves to slot 1 and D to slot 2, and the count becomes 3;
            // slot 3 still holds its old atom, so callers must go by the count.
            if (kept != i)
                argv[kept] = argv[i];
            kept++;
        }
    }
    // A negative incoming count skips the loop and comes back as 0.
    assert(kept <= (n > 0 ? n : 0));
    *count = kept;
    return 0;
}

// The excluded atoms are resolved through jpatcher_boxfromatom, and those that name no box are
// ignored. The set lives on this stack frame, which suffices because the filter runs to its end
// before the return.
t_plixerr jpatcher_excludeboxes(t_jpatcher *x, long excludec, atom *excludev, long *count, atom *argv)
{
    if (!x || !count || !argv || (excludec > 0 && !excludev))
        return -1;
    std::unordered_set<t_jbox *> excluded;
    for (long i = 0; i < excludec; i++)
        if (t_jbox *b = jpatcher_boxfromatom(x, excludev + i))
            excluded.insert(b);
    return jpatcher_apply_selector(nullptr, member_selector, &excluded, count, argv);
}

long jpatcher_rectintersectsboxrect_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_rectrecord *>(record);
    return jbox_intersectsrect(b, rec->rectname ? rec->rectname : csym_patching_rect, &rec->rect);
}

t_plixerr jpatcher_rectintersectsboxrect(t_jpatcher *x, const t_rect *r, symbol *rectname, long *count, atom *argv)
{
    if (!x || !r || !rectname || !count || !argv)
        return -1;
    // The rectangle is copied into the record, so the selector sees a fixed value for the whole
    // pass.
    t_jpatcher_rectrecord rec = {rectname, *r};
    return jpatcher_apply_selector(nullptr, jpatcher_rectintersectsboxrect_selector, &rec, count, argv);
}

long jpatcher_leftedgeisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    return near_to(rect_named(b, record).x, rec->x, rec->threshold);
}

long jpatcher_topedgeisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    return near_to(rect_named(b, record).y, rec->y, rec->threshold);
}

long jpatcher_rightedgeisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    const t_rect r = rect_named(b, record);
    return near_to(r.x + r.width, rec->x, rec->threshold);
}

long jpatcher_bottomedgeisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    const t_rect r = rect_named(b, record);
    return near_to(r.y + r.height, rec->y, rec->threshold);
}

// Compares the middle of the height with the record's y; x plays no part. The horizontal
// counterpart below does the reverse.
long jpatcher_vcenterisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    const t_rect r = rect_named(b, record);
    return near_to(r.y + r.height * 0.5, rec->y, rec->threshold);
}

long jpatcher_hcenterisnearto_selector(t_jbox *b, void *record)
{
    if (!b || !record)
        return 0;
    auto *rec = static_cast<const t_jpatcher_neartorecord *>(record);
    const t_rect r = rect_named(b, record);
    return near_to(r.x + r.width * 0.5, rec->x, rec->threshold);
}

// Narrows a list of candidates step by step (exclusions, visible area, nearness of one edge or
// centre line), then lets jpatcher_nearestbox choose among the rest. Only the coordinate that
// belongs to kind is changed, and a null return leaves both as they were.
t_jbox *jpatcher_snappointtoobject(t_jpatcher *x, object *view, double *px, double *py, long argc, atom *argv,
                                   double threshold, long excludec, atom *excludev, long kind)
{
    if (!x || !px || !py)
        return nullptr;
    // The filters rewrite the array they are given, so they work on a copy and the caller's argv
    // stays intact.
    std::vector<atom> list;
    if (argc > 0 && argv) {
        list.assign(argv, argv + argc);
    } else {
        for (t_jbox *b : all_boxes(x)) {
            atom a;
            atom_setobj(&a, b);
            list.push_back(a);
        }
    }
    if (list.empty())
        return nullptr;
    symbol *rectname = rectname_for(view);
    // From here on count, not list.size(), tells how many atoms are live: the filters lower count
    // but the vector keeps its length.
    long count = static_cast<long>(list.size());
    if (excludec > 0 && excludev)
        jpatcher_excludeboxes(x, excludec, excludev, &count, list.data());
    // Only boxes the view shows can be snapped to; without a view (or a canvas it can tell) none is left out.
    double canvas[4] = {0., 0., 0., 0.};
    if (view && object_attr_getdouble_array(view, csym_visiblecanvasrect, 4, canvas) == 4) {
        const t_rect visible = {canvas[0], canvas[1], canvas[2], canvas[3]};
        jpatcher_rectintersectsboxrect(x, &visible, rectname, &count, list.data());
    }
    // The order must match kind 1 to 6 and the switch below: left, top, right, bottom, vertical
    // centre, horizontal centre. The range check has to come before the table is indexed.
    static const t_jpatcher_selectorfn selectors[6] = {
        jpatcher_leftedgeisnearto_selector,  jpatcher_topedgeisnearto_selector, jpatcher_rightedgeisnearto_selector,
        jpatcher_bottomedgeisnearto_selector, jpatcher_vcenterisnearto_selector, jpatcher_hcenterisnearto_selector};
    if (kind < 1 || kind > 6)
        return nullptr;
    t_jpatcher_neartorecord rec = {rectname, *px, *py, threshold};
    jpatcher_apply_selector(nullptr, selectors[kind - 1], &rec, &count, list.data());
    if (count <= 0)
        return nullptr;
    t_jbox *b = nullptr;
    jpatcher_nearestbox(x, view, count, list.data(), &b, *px, *py);
    if (!b)
        return nullptr;
    t_rect r = {0., 0., 0., 0.};
    jbox_getrect(b, rectname, &r);
    // For kind 3, a box at x 100 with width 60 has its right edge at 160; a point at 157 with
    // threshold 4 passes the selector and is moved to 160.
    switch (kind) {
    case 1: *px = r.x; break;
    case 2: *py = r.y; break;
    case 3: *px = r.x + r.width; break;
    case 4: *py = r.y + r.height; break;
    case 5: *py = r.y + r.height * 0.5; break;
    default: *px = r.x + r.width * 0.5; break;
    }
    return b;
}

// Looks for one straight, nearly vertical cord on b that can guide its alignment and reports both
// of its ends. A return of 0 with *number still -1 means that no cord qualified, and the other
// outputs are then untouched.
t_plixerr jpatcher_snapobjecttoconnection(t_jpatcher *x, t_jbox *b, long argc, atom *argv, long mode,
                                          long unrestricted, double threshold, long *number, double *boxx,
                                          double *boxy, long *boxisdestination, double *farx, double *fary)
{
    if (number)
        *number = -1;
    if (!x || !b || !number)
        return -1;
    // Boxes listed in argv cannot serve as the far end. Each atom is tried both as a direct object
    // and through jpatcher_boxfromatom, so either form is recognised.
    std::unordered_set<t_jbox *> moving;
    for (long i = 0; argv && i < argc; i++) {
        if (auto *m = static_cast<t_jbox *>(atom_getobj(argv + i)))
            moving.insert(m);
        if (t_jbox *m = jpatcher_boxfromatom(x, argv + i))
            moving.insert(m);
    }
    // Indices count from 0, so three inlets make lastin 2.
    const long lastin = static_cast<long>(object_attr_getlong(b, psym_numinlets)) - 1;
    const long lastout = static_cast<long>(object_attr_getlong(b, psym_numoutlets)) - 1;
    bool recorded = false, recordeddest = false;
    for (t_jpatchline *l : all_lines(x)) {
        bool dest;
        long num;
        t_jbox *far;
        // A cord from b to itself matches here first and is treated as leaving b.
        if (l->l_box1 == b) {
            dest = false, num = static_cast<long>(l->l_outletnum), far = l->l_box2;
        } else if (l->l_box2 == b) {
            dest = true, num = static_cast<long>(l->l_inletnum), far = l->l_box1;
        } else {
            continue;
        }
        // Cords with midpoints are left out, since their ends alone do not describe their course.
        if (!far || (l->l_midpoints && l->l_midpoints->count > 0))
            continue;
        // Unless unrestricted is set, mode 3 skips index 0 and mode 1 skips the last inlet or
        // outlet; other modes skip nothing.
        if (!unrestricted) {
            if (mode == 3 && num == 0)
                continue;
            if (mode == 1 && num == (dest ? lastin : lastout))
                continue;
        }
        // Once an inlet is recorded, no outlet replaces it, and a lower number never replaces a
        // higher one on either side. An equal number does: outlet 1 gives way to a later inlet 1,
        // after which outlet 2 and inlet 0 are both refused.
        if (recorded && ((!dest && recordeddest) || num < *number))
            continue;
        if (moving.count(far))
            continue;
        double sx = 0., sy = 0., ex = 0., ey = 0.;
        jpatchline_getstartpoint(l, &sx, &sy);
        jpatchline_getendpoint(l, &ex, &ey);
        // The cord must run downwards, with y growing towards the bottom, and its ends may differ
        // in x by at most the threshold. The negated tests also reject NaN coordinates.
        if (!(sy < ey) || !(std::fabs(sx - ex) <= threshold))
            continue;
        recorded = true;
        recordeddest = dest;
        *number = num;
        if (boxisdestination)
            *boxisdestination = dest ? 1 : 0;
        // A cord ends at its destination, so b's own point is the end when b receives and the
        // start when b sends; the far point is the opposite one.
        if (boxx)
            *boxx = dest ? ex : sx;
        if (boxy)
            *boxy = dest ? ey : sy;
        if (farx)
            *farx = dest ? sx : ex;
        if (fary)
            *fary = dest ? sy : ey;
    }
    return 0;
}

t_plixerr jpatcher_get_gridsize(t_jpatcher *x, double *gx, double *gy)
{
    if (!x)
        return -1;
    if (gx)
        *gx = x->p_gridsize.width;
    if (gy)
        *gy = x->p_gridsize.height;
    return 0;
}

// Either pointer may be null to leave that axis out. An axis whose spacing is not positive keeps
// its value.
void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py)
{
    if (!x)
        return;
    if (px)
        *px = grid_round(*px, x->p_gridsize.width);
    if (py)
        *py = grid_round(*py, x->p_gridsize.height);
}

void jpatcher_offsetobject(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return;
    const t_pt off = x->p_newboxoffset;
    if (off.x == 0. && off.y == 0.)
        return;
    // With an offset of (15, 15), a box at (100, 80) goes to (115, 95) and keeps its size.
    const t_rect p = b->b_patching_rect;
    jbox_setrect(b, csym_patching_rect, p.x + off.x, p.y + off.y, p.width, p.height);
    const t_rect q = b->b_presentation_rect;
    // The presentation rectangle follows only when both its sides are non-zero; otherwise it is
    // left as it is.
    if (q.width != 0. && q.height != 0.)
        jbox_setrect(b, csym_presentation_rect, q.x + off.x, q.y + off.y, q.width, q.height);
}

t_plixerr jpatcher_boxspan(t_jpatcher *x, object *view, long argc, atom *argv, t_rect *out)
{
    if (!x || !out)
        return -1;
    *out = t_rect{0., 0., 0., 0.};
    std::vector<t_jbox *> boxes;
    // A list that holds no objects yields the zero rectangle; the fall-back to the whole patcher
    // applies only when no list is given.
    if (argc > 0 && argv) {
        for (long i = 0; i < argc; i++)
            if (auto *b = static_cast<t_jbox *>(atom_getobj(argv + i)))
                boxes.push_back(b);
    } else {
        boxes = all_boxes(x);
    }
    if (boxes.empty())
        return 0;
    // The limits start inside out so that the first visible box replaces all four, provided its
    // coordinates lie within 1e10 of the origin. Boxes {10, 10, 50, 20} and {100, 40, 30, 20} give
    // 10, 10, 130, 60 and so a span of {10, 10, 120, 50}.
    double l = 1e10, t = 1e10, r = -1e10, bt = -1e10;
    bool counted = false;
    for (t_jbox *b : boxes) {
        if (jbox_hiddenforview(b, view) != 0)
            continue;
        t_rect br = {0., 0., 0., 0.};
        jbox_get_rect_for_view(b, view, &br);
        l = std::min(l, br.x), t = std::min(t, br.y);
        r = std::max(r, br.x + br.width), bt = std::max(bt, br.y + br.height);
        counted = true;
    }
    // Without this the untouched start values would give a width and height of -2e10.
    if (!counted)
        l = t = r = bt = 0.;
    if (!presenting(view)) {
        // A null view counts as unlocked, so hidden cords are then included.
        const bool locked = view && object_attr_getlong(view, csym_locked) != 0;
        const std::unordered_set<t_jbox *> set(boxes.begin(), boxes.end());
        for (t_jpatchline *line : all_lines(x)) {
            // Both ends must be among the boxes asked about, or a cord leading elsewhere would
            // widen the span beyond them.
            if (!set.count(line->l_box1) || !set.count(line->l_box2))
                continue;
            if (locked && line->l_hidden)
                continue;
            const t_rect lb = line_bounds(line);
            l = std::min(l, lb.x), t = std::min(t, lb.y);
            r = std::max(r, lb.x + lb.width), bt = std::max(bt, lb.y + lb.height);
        }
    }
    *out = t_rect{l, t, r - l, bt - t};
    return 0;
}

t_plixerr jpatcher_getneighbors(t_jpatcher *x, t_jbox *b, long flags, long maximum, symbol **excluded, long *count,
                                atom **argv)
{
    if (count)
        *count = 0;
    if (!x || !b || !count || !argv)
        return -1;
    const t_rect br = b->b_patching_rect;
    // Distance runs from the bottom centre of b to the top centre of the other box, as the sum of
    // both axis differences. For b at {100, 100, 60, 20} the reference is (130, 120), and a box at
    // {120, 150, 40, 20} scores 30 + 10 = 40.
    const double refx = br.x + br.width * 0.5, refy = br.y + br.height;
    struct slot {
        t_jbox *box;
        double distance;
    };
    std::vector<slot> slots;
    for (t_jbox *o : all_boxes(x)) {
        if (o == b)
            continue;
        // Boxes without inlets are passed over unless bit 0 of flags is set.
        if (!(flags & 1) && object_attr_getlong(o, psym_numinlets) <= 0)
            continue;
        symbol *cls = jbox_get_plixclass(o);
        bool skip = false;
        // The class list has no count: it ends at a null pointer or at csym_emptyname, so callers
        // must supply one of them.
        for (long i = 0; excluded && excluded[i] && excluded[i] != csym_emptyname; i++)
            if (excluded[i] == cls) {
                skip = true;
                break;
            }
        if (skip)
            continue;
        const t_rect r = o->b_patching_rect;
        const double d = std::fabs(r.y - refy) + std::fabs(r.x + r.width * 0.5 - refx);
        // A maximum of 0 or less never fills a slot, and worst then stays -1, which the test below
        // must catch before indexing.
        if (static_cast<long>(slots.size()) < maximum) {
            slots.push_back({o, d});
            continue;
        }
        // The slot with the largest distance gives way when it is farther than this box; ties keep the earlier.
        long worst = -1;
        for (size_t i = 0; i < slots.size(); i++)
            if (worst < 0 || slots[i].distance > slots[static_cast<size_t>(worst)].distance)
                worst = static_cast<long>(i);
        if (worst >= 0 && slots[static_cast<size_t>(worst)].distance > d)
            slots[static_cast<size_t>(worst)] = {o, d};
    }
    if (slots.empty())
        return 0;
    std::vector<t_jbox *> found;
    // A replaced slot keeps its place, so the result is not sorted by distance: with maximum 2,
    // distances 30, 50, 40 in list order leave 30 and 40, but 50, 30, 40 leave 40 and then 30.
    for (const slot &s : slots)
        found.push_back(s.box);
    atom *av = new_box_atoms(found);
    if (!av)
        return -1;
    *argv = av;
    *count = static_cast<long>(found.size());
    return 0;
}

// Follows cords from l_box1 to l_box2 only, starting at the given boxes. On success with a
// non-zero count the caller takes over the atom block; in other cases *out is not written.
t_plixerr jpatcher_findconnected(t_jpatcher *x, long argc, atom *argv, long *count, atom **out)
{
    if (count)
        *count = 0;
    if (!x || !count || !out || (argc > 0 && !argv))
        return -1;
    const std::vector<t_jpatchline *> lines = all_lines(x);
    if (lines.empty())
        return 0;
    // The walk keeps its own visited set, so that marks another caller holds on the boxes are left alone.
    std::unordered_set<t_jbox *> reached;
    std::vector<t_jbox *> todo;
    // The insertion result filters out duplicates, so a box named twice is queued once.
    for (long i = 0; i < argc; i++)
        if (t_jbox *b = jpatcher_boxfromatom(x, argv + i))
            if (reached.insert(b).second)
                todo.push_back(b);
    // A box is queued only on its first insertion, which is what ends the walk on loops. With
    // cords A to B, B to C, C to A and D to B, a start at A reaches A, B and C but not D. Each
    // step scans all the cords.
    while (!todo.empty()) {
        t_jbox *b = todo.back();
        todo.pop_back();
        for (t_jpatchline *l : lines)
            if (l->l_box1 == b && l->l_box2 && reached.insert(l->l_box2).second)
                todo.push_back(l->l_box2);
    }
    std::vector<t_jbox *> found;
    // Going through the patcher's own list gives the result in list order rather than in walk
    // order. The starting boxes are in the set too and are returned with the rest.
    for (t_jbox *b : all_boxes(x))
        if (reached.count(b))
            found.push_back(b);
    if (found.empty())
        return 0;
    atom *av = new_box_atoms(found);
    if (!av)
        return -1;
    *out = av;
    *count = static_cast<long>(found.size());
    return 0;
}

PLIX_EXTERN_C_END
