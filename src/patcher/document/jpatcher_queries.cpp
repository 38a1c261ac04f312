/*
** Questions a patcher answers about its boxes: the filters over atom lists of boxes (each a test run by the
** generic filter driver, which keeps passing boxes in place and in order), the nearest connectable inlet or
** outlet to a point, the next box in an arrow direction and the cord under a point. Nothing here changes a
** box or cord. Main thread only.
*/
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstring>
#include <vector>

namespace {

using patcher_private::same_atom;

/* The filters' common frame: -1 for missing pointers, nothing to do for an empty list. */
t_plixerr run_filter(t_jpatcher_selectorfn fn, void *record, long *count, atom *argv)
{
    if (!count)
        return -1;
    // Tested before argv, so an empty list may come with a null array and still succeed.
    if (*count == 0)
        return 0;
    if (!argv)
        return -1;
    // The driver gets no patcher, so a test can learn of nothing but the candidate box and the
    // record. It shortens the list through count and argv.
    return jpatcher_apply_selector(nullptr, fn, record, count, argv);
}

/* The box's rectangle of that name, or false for a name that is neither. */
bool named_rect(t_jbox *b, symbol *name, t_rect *out)
{
    // Only these two symbols are known. For another name out stays unset, so the caller must not
    // read it after false.
    if (name == csym_patching_rect)
        *out = b->b_patching_rect;
    else if (name == csym_presentation_rect)
        *out = b->b_presentation_rect;
    else
        return false;
    return true;
}

/* ---- connection tests */

struct connectrecord {
    t_jbox *other;
    // An outlet number of other when the candidates are destinations, an inlet number when they
    // are sources.
    long ionum;
};

long outletcanconnect_selector(t_jbox *b, void *record)
{
    auto *r = (connectrecord *)record;
    // The arguments run destination, source, outlet, inlet. The candidate is the destination here,
    // and -1 stands where no particular inlet of it is asked for.
    return jbox_outletcanconnecttoinlet(b, r->other, r->ionum, -1) ? 1 : 0;
}

long inletcanconnect_selector(t_jbox *b, void *record)
{
    auto *r = (connectrecord *)record;
    // The mirror case: the candidate is the source, so the -1 moves to the outlet and the record's
    // number names the inlet of the fixed box.
    return jbox_outletcanconnecttoinlet(r->other, b, -1, r->ionum) ? 1 : 0;
}

/* ---- geometry tests */

struct ptrecord {
    const double *pt;
    symbol *rectname;
};

long ptintersectsboxrect_selector(t_jbox *b, void *record)
{
    auto *r = (ptrecord *)record;
    t_rect rect;
    // An unknown rectangle name drops every box and so gives an empty list, not an error code.
    if (!named_rect(b, r->rectname, &rect))
        return 0;
    const double x = r->pt[0], y = r->pt[1];
    // The left and top edges belong to the box, the right and bottom ones do not. With x 10 and
    // width 20, a point at 10 is inside and one at 30 is outside, so two boxes side by side never
    // both claim their shared edge. A box of zero width or height holds no point.
    return rect.x <= x && x < rect.x + rect.width && rect.y <= y && y < rect.y + rect.height;
}

struct verticalrecord {
    long above;
    long usetop;
    double y;
};

long boxverticalposition_selector(t_jbox *b, void *record)
{
    auto *r = (verticalrecord *)record;
    const t_rect &rect = b->b_patching_rect;
    // The position is taken from the patching rectangle, whatever the view shows: its top edge
    // when usetop is set, else its bottom edge.
    const double edge = r->usetop ? rect.y : rect.y + rect.height;
    // The two answers complement each other: an edge exactly at y counts as not above. With y 100,
    // an edge at 99.5 is above and one at 100 is not, so asking both ways splits a list with no
    // box in both halves.
    return r->above ? edge < r->y : edge >= r->y;
}

/* The centre of inlet or outlet n of b as the view places it; false when the box has no such io. */
bool jpatcher_queries_io_centre(t_jbox *b, object *view, long n, bool outlet, double *cx, double *cy)
{
    t_rect io;
    // Zero means success here. On failure cx and cy are left unset.
    if (jbox_ioplacement(b, nullptr, n, &io, nullptr, outlet ? 1 : 0) != 0)
        return false;
    t_rect box;
    // The placement is added to the box's corner as this view shows it, so the centre is in the
    // same coordinates as the points it is compared with. A box at x 100 with an inlet at offset
    // 10 and width 8 gives 100 + 10 + 4 = 114.
    jbox_get_rect_for_view(b, view, &box);
    *cx = box.x + io.x + io.width * 0.5;
    *cy = box.y + io.y + io.height * 0.5;
    return true;
}

/* Which side of the line through (x1, y1), (x2, y2) a point lies on: the sign of the cross product. */
double side(double x1, double y1, double x2, double y2, double px, double py)
{
    // The sign matters, and the size only grows with distance. For the line (0,0) to (10,0), the
    // point (5,5) gives 50 and (5,-3) gives -30, so they lie on opposite sides; a point on the
    // line gives 0.
    return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
}

struct betweenrecord {
    object *view;
    t_jbox *other;
    long ionum;
    long inlet;          /* look at the box's inlets (else its outlets) */
    // Ten doubles, borrowed from the caller. The reference point picks which of the regions cut by
    // the two lines is meant.
    const double *pts;   /* reference x, y; line 1 x1 y1 x2 y2; line 2 x1 y1 x2 y2 */
};

// Keeps a box as soon as one of its inlets or outlets both accepts the connection and has its
// centre in the reference point's region.
long between_selector(t_jbox *b, void *record)
{
    auto *r = (betweenrecord *)record;
    const double *p = r->pts;
    // These signs hold for the whole box, so they are worked out once before the loop. A reference
    // point lying on either line makes its sign 0, every product below 0, and no box passes.
    const double ref1 = side(p[2], p[3], p[4], p[5], p[0], p[1]);
    const double ref2 = side(p[6], p[7], p[8], p[9], p[0], p[1]);
    const long n = r->inlet ? jbox_numinlets(b) : jbox_numoutlets(b);
    for (long k = 0; k < n; k++) {
        // The loop index is the candidate's inlet or its outlet, so the roles of b and other swap
        // along with it. Connecting is tested first, and the placement is asked for only when that
        // succeeds.
        const bool accepts = r->inlet ? jbox_outletcanconnecttoinlet(b, r->other, r->ionum, k) != 0
                                      : jbox_outletcanconnecttoinlet(r->other, b, k, r->ionum) != 0;
        double cx, cy;
        if (!accepts || !jpatcher_queries_io_centre(b, r->view, k, !r->inlet, &cx, &cy))
            continue;
        // Strictly on the reference point's side of both lines: a centre on a line is on neither side.
        if (side(p[2], p[3], p[4], p[5], cx, cy) * ref1 > 0 && side(p[6], p[7], p[8], p[9], cx, cy) * ref2 > 0)
            return 1;
    }
    return 0;
}

/* ---- attribute tests */

struct queryrecord {
    symbol *attrname;
    long op;
    long negate;
    long argc;
    atom *argv;
};

long queryattr_selector(t_jbox *b, void *record)
{
    auto *r = (queryrecord *)record;
    long ac = 0;
    // Starts null and comes back as a value array this function owns, so each way out below has to
    // free it, the failing one included.
    atom *av = nullptr;
    if (object_attr_getvalueof(b, r->attrname, &ac, &av) != 0) {
        if (av)
            sysmem_freeptr(av);
        return 0;
    }
    // Two flags, because a false answer may be inverted by negate while a test that could not be
    // made may not.
    bool t = false;
    bool failed = false;
    long negate = r->negate;
    // A different number of values skips the operator and leaves t false. Asking for 1 value of an
    // attribute that holds 4 therefore fails plainly, and passes when negate is set.
    if (ac == r->argc) {
        if (r->op == 0) {
            t = true;
            for (long i = 0; i < ac && t; i++)
                t = same_atom(av + i, r->argv + i);
        } else if (r->op == -1 || r->op == 1) {
            // Ordering is defined for a single value only. The counts are equal here, so this also
            // proves the query holds exactly one atom.
            if (ac != 1) {
                error("jpatcher_queryattr: can't test array attr in this way");
                failed = true;
            } else if (atom_gettype(av) == A_FLOAT) {
                // The attribute's own type decides how both sides are read, not the type of the
                // query atom.
                t = atom_getfloat(av) < atom_getfloat(r->argv);
            } else if (atom_gettype(av) == A_LONG) {
                t = atom_getlong(av) < atom_getlong(r->argv);
            } else {
                error("jpatcher_queryattr: not meaningful on this data type");
                failed = true;
            }
            // Operator 1 is the inverse of less-than, so equal values pass it. For a value of 5
            // against 3, t is false and the flipped negate turns that into a pass; 3 against 3
            // passes too. A caller's own negate flips it back to less-than.
            if (r->op == 1)
                negate = !negate;
        } else {
            error("jpatcher_queryattr: unknown attr_op");
            failed = true;
        }
    }
    if (av)
        sysmem_freeptr(av);
    // A test that could not be made drops the box whatever the operator: inverting a failure into a pass
    // would keep every box the question does not apply to.
    if (failed)
        return 0;
    // An exclusive or: the box passes when exactly one of t and negate is true.
    return t != (negate != 0) ? 1 : 0;
}

long understands_selector(t_jbox *b, void *record)
{
    // The record is the selector symbol itself, with no struct around it. The method is only
    // looked up, not called.
    return zgetfn((object *)b, (symbol *)record) ? 1 : 0;
}

/* ---- navigation */

struct edges {
    // Left, top, right and bottom as absolute coordinates, with y growing downward.
    double l, t, r, b;
};

edges edges_of(t_jbox *b, bool presentation)
{
    const t_rect &rc = presentation ? b->b_presentation_rect : b->b_patching_rect;
    return {rc.x, rc.y, rc.x + rc.width, rc.y + rc.height};
}

// How far c lies from r in the direction: 1 up, 2 down, 3 left, otherwise right. A result of zero
// or less means c is not ahead.
double forward_distance(const edges &r, const edges &c, long direction)
{
    double g;
    switch (direction) {
    case 1:
        g = r.t - c.b;
        // When the gap is negative the boxes overlap along the axis, and the distance between
        // their far edges is used. With r's top at 100, a box from 40 to 80 gives 20; one from 90
        // to 120 has gap -20 and gives 100 - 90 = 10, so it can still be reached.
        return g >= 0 ? g : r.t - c.t;
    case 2:
        g = c.t - r.b;
        return g >= 0 ? g : c.b - r.b;
    case 3:
        g = r.l - c.r;
        return g >= 0 ? g : r.l - c.l;
    default:
        g = c.l - r.r;
        return g >= 0 ? g : c.r - r.r;
    }
}

bool overlaps(double lo, double hi, double clo, double chi)
{
    // Ends count as shared: 10 to 50 and 50 to 90 overlap. The last test catches a candidate span
    // that encloses the reference span, where neither of its ends falls inside.
    return (clo >= lo && clo <= hi) || (chi >= lo && chi <= hi) || (clo <= lo && chi >= hi);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- filters */

t_plixerr jpatcher_outletcanconnect(t_jpatcher *x, t_jbox *src, long outletnum, long *count, atom *argv)
{
    if (!x || !src)
        return -1;
    connectrecord r = {src, outletnum};
    return run_filter(outletcanconnect_selector, &r, count, argv);
}

t_plixerr jpatcher_inletcanconnect(t_jpatcher *x, t_jbox *dst, long inletnum, long *count, atom *argv)
{
    if (!x || !dst)
        return -1;
    connectrecord r = {dst, inletnum};
    return run_filter(inletcanconnect_selector, &r, count, argv);
}

t_plixerr jpatcher_ptintersectsboxrect(t_jpatcher *x, const double *pt, symbol *rectname, long *count, atom *argv)
{
    if (!x || !pt || !rectname)
        return -1;
    ptrecord r = {pt, rectname};
    return run_filter(ptintersectsboxrect_selector, &r, count, argv);
}

t_plixerr jpatcher_boxverticalposition(t_jpatcher *x, long above, long usetop, double y, long *count, atom *argv)
{
    if (!x)
        return -1;
    verticalrecord r = {above, usetop, y};
    return run_filter(boxverticalposition_selector, &r, count, argv);
}

t_plixerr jpatcher_hasconnectableiobetweenlines(t_jpatcher *x, object *view, t_jbox *other, long ionum, long inlet,
                                                long *count, const double *points, atom *argv)
{
    if (!x || !other || !points)
        return -1;
    // A null view is not refused here; it is handed on to the placement of each candidate.
    betweenrecord r = {view, other, ionum, inlet, points};
    return run_filter(between_selector, &r, count, argv);
}

t_plixerr jpatcher_hasconnectableinletbetweenlines(t_jpatcher *x, object *view, t_jbox *src, long outletnum,
                                                   const double *points, long *count, atom *argv)
{
    // The wrappers take points before count, while the general call takes count first. Keep the
    // swap when changing either signature.
    return jpatcher_hasconnectableiobetweenlines(x, view, src, outletnum, 1, count, points, argv);
}

t_plixerr jpatcher_hasconnectableoutletbetweenlines(t_jpatcher *x, object *view, t_jbox *dst, long inletnum,
                                                    const double *points, long *count, atom *argv)
{
    return jpatcher_hasconnectableiobetweenlines(x, view, dst, inletnum, 0, count, points, argv);
}

t_plixerr jpatcher_queryattr(t_jpatcher *x, symbol *attrname, long op, long negate, long qargc, atom *qargv,
                             long *count, atom *argv)
{
    // At least one query atom is required, since the ordered tests read the first one without a
    // check of their own.
    if (!x || !attrname || qargc <= 0 || !qargv)
        return -1;
    queryrecord r = {attrname, op, negate, qargc, qargv};
    return run_filter(queryattr_selector, &r, count, argv);
}

t_plixerr jpatcher_understands(t_jpatcher *x, symbol *selector, long *count, atom *argv)
{
    if (!x || !selector)
        return -1;
    return run_filter(understands_selector, selector, count, argv);
}

t_plixerr jpatcher_excludemarkedboxes(t_jpatcher *x, long *count, atom *argv)
{
    // Missing pointers count as nothing to do and give 0, unlike the filters above, which answer
    // -1.
    if (!x || !count || !argv)
        return 0;
    const auto bit = (uint64_t)x->p_tempmarkbit;
    long kept = 0;
    for (long i = 0; i < *count; i++) {
        auto *b = atom_gettype(argv + i) == A_OBJ ? (t_jbox *)atom_getobj(argv + i) : nullptr;
        // kept never runs ahead of i, so the copy cannot overwrite an atom not yet read. For A,
        // marked B, C the array becomes A, C and the count 2. Atoms that hold no object are
        // dropped as well.
        if (b && (b->b_tempmark & bit) == 0)
            argv[kept++] = argv[i];
    }
    *count = kept;
    return 0;
}

/* ---------------------------------------------------------------- nearest inlet or outlet */

t_plixerr jpatcher_nearestconnectableio(t_jpatcher *x, object *view, t_jbox *other, long otherio, long outlets,
                                        long inlets, double px, double py, long argc, atom *argv, t_jbox **box,
                                        long *ionum, long *isinlet)
{
    if (!x || !argv)
        return -1;
    // Cleared before the search, so a null box or an ionum of -1 tells the caller nothing was
    // found; the return value is 0 either way.
    if (box)
        *box = nullptr;
    if (ionum)
        *ionum = -1;
    // A squared distance, so only centres nearer than 100,000 units can win.
    double best = 1e10;
    t_jbox *bestbox = nullptr;
    long bestio = -1, bestisinlet = 0;
    auto consider = [&](t_jbox *b, long k, bool outlet) {
        double cx, cy;
        if (!jpatcher_queries_io_centre(b, view, k, outlet, &cx, &cy))
            return;
        const double d = (cx - px) * (cx - px) + (cy - py) * (cy - py);
        // Strictly nearer, so on a tie the first one met stays. The order is that of argv, and
        // within one box outlets come before inlets.
        if (d < best) {
            best = d;
            bestbox = b;
            bestio = k;
            bestisinlet = outlet ? 0 : 1;
        }
    };
    for (long i = 0; i < argc; i++) {
        auto *b = atom_gettype(argv + i) == A_OBJ ? (t_jbox *)atom_getobj(argv + i) : nullptr;
        if (!b || b == other)
            continue;
        if (outlets) {
            // otherio is read as an inlet of other in this loop and as an outlet of other in the
            // inlet loop below. With no other, every outlet that has a placement competes.
            for (long k = 0, n = jbox_numoutlets(b); k < n; k++)
                if (!other || jbox_outletcanconnecttoinlet(other, b, k, otherio))
                    consider(b, k, true);
        }
        if (inlets) {
            for (long k = 0, n = jbox_numinlets(b); k < n; k++)
                if (!other || jbox_outletcanconnecttoinlet(b, other, otherio, k))
                    consider(b, k, false);
        }
    }
    if (bestbox) {
        if (box)
            *box = bestbox;
        if (ionum)
            *ionum = bestio;
        // Written only when something was found, so it has meaning only together with a box that
        // is not null.
        if (isinlet)
            *isinlet = bestisinlet;
    }
    return 0;
}

t_plixerr jpatcher_nearestinlet(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **box, long *inletnum,
                                double px, double py)
{
    // No other box is given, so no connection test is made, and the last null drops the
    // inlet-or-outlet answer that is already known.
    return jpatcher_nearestconnectableio(x, view, nullptr, 0, 0, 1, px, py, argc, argv, box, inletnum, nullptr);
}

t_plixerr jpatcher_nearestoutlet(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **box, long *outletnum,
                                 double px, double py)
{
    return jpatcher_nearestconnectableio(x, view, nullptr, 0, 1, 0, px, py, argc, argv, box, outletnum, nullptr);
}

/* ---------------------------------------------------------------- navigation */

long jpatcher_findnextbox(t_jpatcher *x, object *view, t_jbox *b, long direction, long argc, atom *argv,
                          t_jbox **out)
{
    if (out)
        *out = nullptr;
    if (!x || !b || !out || direction < 1 || direction > 4)
        return 0;
    // Distances must follow the layout the user sees. Without a view the patching rectangles are
    // used.
    const bool presentation = view && object_attr_getlong(view, csym_presentation) != 0;
    std::vector<void *> candidates;
    // A caller's list limits the search, and atoms that hold no object are passed over. Otherwise
    // every box of the patcher is a candidate.
    if (argc > 0 && argv) {
        for (long i = 0; i < argc; i++)
            if (atom_gettype(argv + i) == A_OBJ)
                candidates.push_back(atom_getobj(argv + i));
    } else {
        candidates = jpatcher_listitems(x->p_boxes);
    }
    const edges r = edges_of(b, presentation);
    // Vertical moves compare horizontal spans and horizontal moves compare vertical ones, so a box
    // in the same column or row is preferred.
    const bool vertical = direction == 1 || direction == 2;
    t_jbox *best = nullptr;
    double bestd = 0;
    bool bestoverlaps = false;
    for (void *item : candidates) {
        auto *c = (t_jbox *)item;
        if (!c || c == b)
            continue;
        const edges e = edges_of(c, presentation);
        const double d = forward_distance(r, e, direction);
        if (d <= 0)
            continue;
        const bool over = vertical ? overlaps(r.l, r.r, e.l, e.r) : overlaps(r.t, r.b, e.t, e.b);
        // Alignment outranks distance: an overlapping box 200 away beats one 10 away that does not
        // overlap. Between equals in alignment the nearer wins, and on equal distance the later
        // candidate replaces the earlier.
        if (!best || (over && !bestoverlaps) || (over == bestoverlaps && d <= bestd)) {
            best = c;
            bestd = d;
            bestoverlaps = over;
        }
    }
    *out = best;
    return 0;
}

/* ---------------------------------------------------------------- the cord under a point */

long jpatcher_hittest_line(t_jpatcher *x, object *, t_jpatchline **line, long *result, double px, double py)
{
    if (line)
        *line = nullptr;
    if (!x)
        return 0;
    // A copy of the list is walked, since each cord is sent a message along the way.
    for (void *item : jpatcher_listitems(x->p_lines)) {
        if (!item)
            continue;
        atom av[4];
        // For the point (100, 50) the cord receives 98, 48, 5, 5, which gives the pointer some
        // tolerance around a thin cord.
        atom_setfloat(av, px - 2);
        atom_setfloat(av + 1, py - 2);
        atom_setfloat(av + 2, 5);
        atom_setfloat(av + 3, 5);
        atom rv;
        // Preset to a miss, so a cord whose method leaves the result alone is not taken for a hit.
        atom_setlong(&rv, -1);
        if (object_method_typed(item, csym_hittest, 4, av, &rv) != 0)
            continue;
        const t_atom_long hit = atom_getlong(&rv);
        // Zero is a hit too. The first cord in list order to report one ends the search, and its
        // value goes to result, which stays untouched on a miss.
        if (hit >= 0) {
            if (line)
                *line = (t_jpatchline *)item;
            if (result)
                *result = (long)hit;
            break;
        }
    }
    return 0;
}

} // extern "C"
