/*
** Which part of a box lies under a point of a view, the box's place in its patcher's drawing order, its
** scripting name and the names help, the inspector and name paths use. Invariant kept by the reorders:
** background boxes stand before (behind) every other box, except where a box entered at the back later.
** A reorder asked for while the box list is being walked runs from the main-thread queue. Main thread only.
*/
#include "patcher/box/jbox_private.h"
#include "patcher/box/textfield.h"
#include "patcher/document/jpatcher_private.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "files/kinds/kinds.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/refpage.h"
#include "kernel/objects/subclass.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>


namespace {

// The symbols this code compares and sends, gathered in one table that order_syms fills. Symbols
// are compared by pointer, so each entry must hold the interned symbol itself, not a copy of its
// text. A field added here also needs its line in order_syms; without it the field stays null and
// matches no real name.
struct order_symbols {
    symbol *empty, *box, *zorder, *background, *varname_set, *varname_unset, *showcaption, *hidecaption, *locked,
        *presentation, *unlockedinteraction, *autolockunselected, *zoomfactor, *noautolockunselected, *mousedown,
        *mt_mousedown, *hittest, *helpname, *helpdisplayname, *jpatcher, *bpatcher, *jbogus, *getassoc,
        *pound_B, *owner, *getindex, *vst, *plixtilde, *tqxd, *patching_rect, *presentation_rect, *bringtofront,
        *sendtoback, *bringforward, *sendbackward, *orderbefore, *orderafter, *orderincrement, *orderdecrement;
};

// Filled on the first call rather than at static initialisation, so the csym_ and psym_ globals
// are read once the program is already running. The made flag is a plain bool with no lock, which
// relies on the main-thread rule.
const order_symbols &order_syms()
{
    static order_symbols y;
    static bool made;
    if (!made) {
        y.empty = csym_emptyname;
        y.box = csym_box;
        y.zorder = csym_zorder;
        y.background = csym_background;
        y.varname_set = csym_varname_set;
        y.varname_unset = csym_varname_unset;
        y.showcaption = csym_showcaption;
        y.hidecaption = csym_hidecaption;
        y.locked = csym_locked;
        y.presentation = csym_presentation;
        y.unlockedinteraction = csym_unlockedinteraction;
        y.autolockunselected = psym_autolockunselected;
        y.zoomfactor = csym_zoomfactor;
        y.noautolockunselected = psym_noautolockunselected;
        y.mousedown = csym_mousedown;
        y.mt_mousedown = psym_mt_mousedown;
        y.hittest = csym_hittest;
        y.helpname = csym_helpname;
        y.helpdisplayname = psym_helpdisplayname;
        y.jpatcher = csym_jpatcher;
        y.bpatcher = csym_bpatcher;
        y.jbogus = csym_jbogus;
        y.getassoc = csym_getassoc;
        y.pound_B = csym_pound_B;
        y.owner = csym_owner;
        y.getindex = csym_getindex;
        y.vst = psym_vst_;
        y.plixtilde = psym_plix_;
        y.tqxd = psym_tqxd_;
        y.patching_rect = csym_patching_rect;
        y.presentation_rect = csym_presentation_rect;
        y.bringtofront = csym_bringtofront;
        y.sendtoback = csym_sendtoback;
        y.bringforward = csym_bringforward;
        y.sendbackward = csym_sendbackward;
        y.orderbefore = csym_orderbefore;
        y.orderafter = psym_orderafter;
        y.orderincrement = psym_orderincrement;
        y.orderdecrement = psym_orderdecrement;
        made = true;
    }
    return y;
}

/* The help methods write at most this many bytes, terminator included. */
const size_t k_helpname_size = 512;

// Covers both ways a name can be absent, a null pointer and a symbol with no text, so callers need
// not tell them apart.
bool empty_sym(symbol *s) { return !s || !s->s_name[0]; }

/* Copies text into out (size bytes), cut to fit; nothing for a missing or empty buffer. */
void copy_bounded(char *out, long size, const char *text)
{
    if (!out || size <= 0)
        return;
    size_t n = text ? std::strlen(text) : 0;
    // One byte is kept for the terminator: with size 8 and a text of 10 characters, 7 are copied
    // and the zero goes to out[7].
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    // A null text gives n = 0, which skips memcpy and still leaves an empty string in out.
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

/* ---- Geometry ---- */

bool pt_in_rect(double px, double py, const t_rect &r)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so two
    // rectangles side by side never both claim a point, and one of zero width or height holds
    // none.
    return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}

/* A point in a rectangle whose corners are rounded with radii ow and oh (each at most half the side). */
bool pt_in_roundedrect(double px, double py, const t_rect &r, double ow, double oh)
{
    if (!pt_in_rect(px, py, r))
        return false;
    // Radii are capped at half the side, so opposite corners can meet but not overlap.
    double rx = std::fmin(ow, r.width / 2.), ry = std::fmin(oh, r.height / 2.);
    if (rx <= 0. || ry <= 0.)
        return true;
    // The body minus its corners: a point that is clear of the corners along either axis needs no
    // ellipse test.
    if ((px >= r.x + rx && px < r.x + r.width - rx) || (py >= r.y + ry && py < r.y + r.height - ry))
        return true;
    // In a corner: inside its ellipse, with a pixel of slack as the drawn outline has.
    double cx = px < r.x + rx ? r.x + rx : r.x + r.width - rx;
    double cy = py < r.y + ry ? r.y + ry : r.y + r.height - ry;
    // The extra 1 on each radius is the slack. In a 100 by 20 box with radius 8, point (2, 2)
    // gives 6/9 on each axis, a sum of about 0.89, and is inside; (1, 1) gives 7/9, about 1.21,
    // and is outside.
    double dx = (px - cx) / (rx + 1.), dy = (py - cy) / (ry + 1.);
    return dx * dx + dy * dy <= 1.;
}

bool rects_intersect(const t_rect &a, const t_rect &b)
{
    // Rectangles that merely touch along an edge do not intersect. The size test applies to a
    // alone, so an empty a meets nothing, while an empty b strictly inside a still counts.
    return b.x < a.x + a.width && b.y < a.y + a.height && a.x < b.x + b.width && a.y < b.y + b.height &&
           a.width > 0. && a.height > 0.;
}

/* ---- The view's state as the hit test reads it ---- */

struct view_state {
    // interact means that clicks operate boxes instead of editing them; read_view sets it for a
    // locked view as well as for one with unlocked interaction, so locked implies interact.
    bool presentation, interact, autolock, locked;
    double zoom;
};

view_state read_view(object *view)
{
    // With no view the answer describes an unlocked patching view at zoom 1, so a hit test without
    // a view treats the box as being edited.
    view_state v = {false, false, false, false, 1.};
    if (!view)
        return v;
    const order_symbols &y = order_syms();
    v.presentation = object_attr_getlong(view, y.presentation) != 0;
    v.locked = object_attr_getlong(view, y.locked) != 0;
    v.interact = object_attr_getlong(view, y.unlockedinteraction) != 0 || v.locked;
    v.autolock = object_attr_getlong(view, y.autolockunselected) != 0;
    double z = object_attr_getfloat(view, y.zoomfactor);
    // A zoom of zero or less is replaced by 1, so the margin arithmetic in jbox_hittest gets a
    // positive factor.
    v.zoom = z > 0. ? z : 1.;
    return v;
}

bool selected_in_view(t_jbox *b, object *view)
{
    // Selection belongs to a view, so without one no box counts as selected.
    return view && g_jbox_view_seams.is_selected_in_view(b, view) != 0;
}

/* A box the view operates as an editable item even under auto-lock. */
bool exempt_from_autolock(t_jbox *b, bool autolock)
{
    // With auto-lock off the answer is true for every box, which is why jbox_hittest can use
    // exempt alone to choose between editing and operating.
    if (b->b_ignoreclick || !autolock)
        return true;
    const order_symbols &y = order_syms();
    // The box's own answer comes before the guess from its mouse methods, so a box that handles
    // clicks can still ask to be treated as an editable item.
    if (zgetfn((object *)b, y.noautolockunselected))
        return (t_ptr_int)object_method(b, y.noautolockunselected) != 0;
    // A box with neither mouse method has nothing to operate, so a click on it may as well edit
    // it.
    return !zgetfn((object *)b, y.mousedown) && !zgetfn((object *)b, y.mt_mousedown);
}

/* The first inlet (isoutlet 0) or outlet placement that holds (px, py), enlarged by (ex, ey); -1 when none. */
long port_at(t_jbox *b, bool isoutlet, double px, double py, double ex, double ey, bool priority)
{
    // Points and placements are relative to the box's top left corner. The lowest index wins where
    // enlarged targets overlap, because the loop returns at its first match.
    long count = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    const double height = b->b_patching_rect.height;
    for (long n = 0; n < count; n++) {
        t_rect r;
        // A port that jbox_ioplacement reports as not placed is skipped, and r is not read for it.
        if (jbox_ioplacement(b, nullptr, n, &r, nullptr, isoutlet ? 1 : 0) != 0)
            continue;
        // ex and ey are totals, split over both sides: ex = 4 widens the target by 2 to the left
        // and 2 to the right.
        r.x -= ex / 2.;
        r.y -= ey / 2.;
        r.width += ex;
        r.height += ey;
        if (priority && !isoutlet && r.y < 0.) {
            // Cords have priority: the target stops at the box's top so a click above it starts a cord drag.
            r.height += r.y;
            r.y = 0.;
        } else if (priority && isoutlet && r.y + r.height > height + 1.) {
            // The outlet's target may reach one pixel below the box. In a box 22 high, an outlet
            // at y 19, 3 high, with ey 3 would end at 23.5; its height is cut from 6 to 5.5 so
            // that it ends at 23.
            r.height = height + 1. - r.y;
        }
        if (pt_in_rect(px, py, r))
            return n;
    }
    return -1;
}

/* ---- Drawing order ---- */

struct box_place {
    // Where a box stands in the drawing order. Index 0 is drawn furthest back, and bgcount doubles
    // as the first index of the foreground layer when the background boxes all stand at the start
    // of the list.
    long index;     /* of the box; -1 when it is not in the list */
    long count;
    long bgcount;
};

box_place box_place_of(t_jbox *b)
{
    // Callers must have passed orderable first, since the patcher and its list are used here
    // unchecked. The position and both counts come from one snapshot of the list, so they agree
    // with each other.
    box_place pl = {-1, 0, 0};
    t_linklist *list = b->b_patcher->p_boxes;
    t_atom_long n = linklist_getsize(list);
    if (n <= 0)
        return pl;
    std::vector<void *> items((size_t)n);
    t_atom_long got = linklist_makearray(list, items.data(), (long)n);
    for (t_atom_long i = 0; i < got; i++) {
        auto *o = (t_jbox *)items[(size_t)i];
        if (!o)
            continue;
        // No early exit once b is found, as the background boxes after it still have to be
        // counted.
        if (o == b)
            pl.index = (long)i;
        if (o->b_background)
            pl.bgcount++;
    }
    pl.count = got > 0 ? (long)got : 0;
    assert(pl.index < pl.count && pl.bgcount <= pl.count);
    return pl;
}

long count_background(t_linklist *list)
{
    // jbox_bringtofront and jbox_sendtoback call this after taking their box out of the list, so
    // that the count is directly the index to insert at.
    t_atom_long n = linklist_getsize(list);
    if (n <= 0)
        return 0;
    std::vector<void *> items((size_t)n);
    t_atom_long got = linklist_makearray(list, items.data(), (long)n);
    long bg = 0;
    for (t_atom_long i = 0; i < got; i++)
        if (items[(size_t)i] && ((t_jbox *)items[(size_t)i])->b_background)
            bg++;
    return bg;
}

// The shared precondition of the reorders. A patcher that is being freed is refused, so its list
// is neither rearranged nor reported on while it goes away.
bool orderable(t_jbox *b) { return b && b->b_patcher && b->b_patcher->p_boxes && !b->b_patcher->p_freeing; }

// Goes to the patcher rather than to one box, since a move shifts the places of other boxes too.
// It needs b_patcher to be set, which orderable has established.
void notify_zorder(t_jbox *b) { jpatcher_patchernotify(b->b_patcher, order_syms().zorder); }

/* The queued half of a reorder asked for during a walk of the box list: atoms are the other box (or 0) and its
   live serial. The queue drops the call when the box is freed; the other box is checked against its serial. */
void reorder_later(t_jbox *b, symbol *op, short ac, atom *av)
{
    const order_symbols &y = order_syms();
    t_jbox *other = nullptr;
    // For the reorders that take no second box, the first atom holds null and other stays null.
    if (ac >= 2 && av) {
        other = (t_jbox *)atom_getobj(av);
        // The pointer was stored when the call was queued, so the box may have gone since.
        // Comparing serials also catches a different box that has come to live at the same
        // address.
        auto serial = (uint64_t)atom_getlong(av + 1);
        if (other && (serial == 0 || jpatcher_live_serial(other) != serial))
            return;   // the box to order against is gone
    }
    if (!b || !jpatcher_live_serial(b))
        return;
    // The public functions are called again rather than the list being moved here, so their checks
    // run afresh, and a list that is being walked again at this moment simply queues the reorder
    // once more.
    if (op == y.bringtofront)
        jbox_bringtofront(b);
    else if (op == y.sendtoback)
        jbox_sendtoback(b);
    else if (op == y.bringforward)
        jbox_bringforward(b);
    else if (op == y.sendbackward)
        jbox_sendbackward(b);
    else if (op == y.orderbefore)
        jbox_orderbefore(b, other);
    else if (op == y.orderafter)
        jbox_orderafter(b, other);
    else if (op == y.orderincrement)
        jbox_orderincrement(b);
    else if (op == y.orderdecrement)
        jbox_orderdecrement(b);
}

/* True (and the reorder queued) while the box list is being walked: moving elements under a walk would
   make it skip or repeat boxes. */
bool deferred_while_walking(t_jbox *b, symbol *op, t_jbox *other = nullptr)
{
    // Callers must ask this before they touch the list or look up neighbours. They answer 0 when
    // it returns true, so a 0 from a reorder means done or queued, not necessarily moved yet.
    if (!linklist_isiterating(b->b_patcher->p_boxes))
        return false;
    atom av[2];
    atom_setobj(av, other);
    // Serial 0 stands for no other box; reorder_later drops the call if it finds a non-null box
    // with serial 0.
    atom_setlong(av + 1, other ? (t_atom_long)jpatcher_live_serial(other) : 0);
    defer_low(b, PLIX_METHOD(reorder_later), op, 2, av);
    return true;
}

/* ---- Names ---- */

/* The text of s without a trailing "[...]" suffix. */
std::string name_base(const char *s)
{
    // "foo[3]" gives "foo", and "a[1][2]" gives "a[1]" because the search runs from the end. A
    // text that does not end in "]", or has no "[", comes back whole.
    std::string t(s);
    if (!t.empty() && t.back() == ']') {
        size_t open = t.rfind('[');
        if (open != std::string::npos)
            t.erase(open);
    }
    return t;
}

/* The object's "helpname" answer (with an optional display-name argument) into a bounded buffer. */
std::string helpname_answer(object *o, const char *display)
{
    if (!o || !zgetfn(o, order_syms().helpname))
        return std::string();
    // The buffer starts zeroed and has one byte more than the limit. Setting that last byte again
    // after the call ensures a terminator for the string built from it.
    std::vector<char> buf(k_helpname_size + 1, 0);
    object_method(o, order_syms().helpname, buf.data(), display);
    buf[k_helpname_size] = 0;
    return std::string(buf.data());
}

/* The box this associated object belongs to: its "#B" entry, else its owner's; null when neither is a box. */
t_jbox *box_of_association(object *assoc)
{
    const order_symbols &y = order_syms();
    object *o = nullptr;
    // The entry is accepted when its class is a UI class, which is what makes the cast to t_jbox
    // valid.
    if (object_obex_lookup(assoc, y.pound_B, &o) == PLIX_ERR_NONE && o && class_is_ui(object_class(o)))
        return (t_jbox *)o;
    // The owner attribute is looked up before it is read, since an associated object need not have
    // one.
    object *owner = object_attr_get(assoc, y.owner) ? object_attr_getobj(assoc, y.owner) : nullptr;
    o = nullptr;
    if (owner && object_obex_lookup(owner, y.pound_B, &o) == PLIX_ERR_NONE && o && class_is_ui(object_class(o)))
        return (t_jbox *)o;
    return nullptr;
}

} // namespace

extern "C" {

/* ---- Hit testing and visibility ---- */

long jbox_hittest(t_jbox *b, object *view, long flags, long *result, long *index, double x, double y)
{
    // Tests run from the most specific target to the least: ports, the ring outside the box, a
    // contained view, the box's own hittest method, then its rounded shape. *result repeats the
    // return value; *index is written just for an inlet or outlet hit, so a caller must not read
    // it otherwise.
    long res = JBOX_HIT_NONE;
    if (result)
        *result = res;
    if (!b)
        return res;
    const view_state v = read_view(view);
    const bool selected = selected_in_view(b, view);
    // The preference says whether cords win over port targets near the box's edge; bit 0x8 of
    // flags inverts it for this one call.
    bool priority = g_plix_patchlinepriority != 0;
    if (flags & 0x8)
        priority = !priority;
    const bool exempt = exempt_from_autolock(b, v.autolock);

    double ex = 4., ey = 3.;
    // Up to a zoom of 1.25 the margins stay at 4 and 3. At zoom 3 they are 2 and 1, and at zoom 4
    // they are 1 and 0.
    if (v.zoom > 1.25) {
        // Zoomed in, a smaller margin covers the same screen distance; it never shrinks a target below its
        // drawn size, which a plain subtraction would do from a zoom of 4.
        ex = std::fmax(0., ex - (v.zoom - 1.));
        ey = std::fmax(0., ey - (v.zoom - 1.));
    }

    // The view's mode picks the rectangle, and everything after works on px and py, the point
    // relative to that rectangle's corner.
    t_rect r = v.presentation ? b->b_presentation_rect : b->b_patching_rect;
    const double px = x - r.x, py = y - r.y;
    t_jboxdrawparams d;
    jbox_getdrawparams(b, view, &d);
    // How far from the top and bottom edges ports are looked for at all; port_at then decides on
    // the exact targets.
    double indepth = (double)d.d_inletheight + (double)d.d_inletvoffset;
    double outdepth = (double)d.d_outletheight + (double)d.d_outletvoffset;
    // An unselected box under auto-lock is operated like a locked one: no cord ends on it.
    const bool operated = v.autolock && !exempt && !selected;
    if (operated)
        indepth = outdepth = 0.;

    // Ports can be hit just where cords can be edited: not while clicks operate boxes, nor in
    // presentation.
    if (!v.interact && !v.presentation && !operated) {
        long n = -1;
        // Points above the box pass as well, since an enlarged inlet target can reach over the top
        // edge. Where the two bands overlap in a low box, the inlets' band takes the point.
        if (py <= indepth) {
            n = port_at(b, false, px, py, ex, ey, priority);
            if (n >= 0)
                res = JBOX_HIT_INLET;
        } else if (py >= r.height - outdepth) {
            n = port_at(b, true, px, py, ex, ey, priority);
            if (n >= 0)
                res = JBOX_HIT_OUTLET;
        }
        // Returning here lets a port win over the box body and over a contained view that covers
        // the same spot.
        if (res != JBOX_HIT_NONE) {
            if (index)
                *index = n;
            if (result)
                *result = res;
            return res;
        }
    }

    if (px < 0. || py < 0. || px >= r.width || py >= r.height) {
        // A ring around the box in which it can still be grabbed for editing: 3 wide for a
        // selected box, 6 under auto-lock, where the body itself may be taken up by operating it.
        // A selected box 100 wide without auto-lock is thus grabbed from x = -3 up to 103.
        if (!v.interact && (selected || v.autolock)) {
            const double m = v.autolock ? 6. : 3.;
            t_rect ring = {-m, -m, r.width + 2. * m, r.height + 2. * m};
            if (pt_in_rect(px, py, ring))
                res = JBOX_HIT_EDIT;
        }
    } else if (!v.interact && v.autolock && g_jbox_view_seams.boxview_displayed(b)) {
        long inner = JBOX_HIT_NONE, innerindex = 0;
        t_jbox *hit = nullptr;
        // The contained view gets the point relative to this box and does its own hit test; inner
        // and innerindex then describe a part of the box found there.
        long got = g_jbox_view_seams.boxview_hittest(b, view, &inner, &hit, &innerindex, px, py);
        // A miss inside, or a hit on a contained box that ignores clicks, falls to the outer box
        // as an edit hit.
        if (got && !(hit && hit->b_ignoreclick)) {
            res = inner;
            if (index && (inner == JBOX_HIT_INLET || inner == JBOX_HIT_OUTLET))
                *index = innerindex;
        } else {
            res = JBOX_HIT_EDIT;
        }
    } else if (method m = v.interact ? zgetfn((object *)b, order_syms().hittest) : nullptr) {
        t_pt pt = {px, py};
        // A point argument does not fit the raw-argument call, so the method is called directly.
        auto fn = reinterpret_cast<long (*)(t_jbox *, object *, t_pt)>(reinterpret_cast<void (*)(void)>(m));
        res = fn(b, view, pt) ? JBOX_HIT_CONTENT : JBOX_HIT_NONE;
    } else {
        // exempt is true whenever auto-lock is off, so plain editing gives an edit hit. Under
        // auto-lock, the body of a box that takes clicks gives a content hit, and the ring outside
        // it remains for editing.
        t_rect local = {0., 0., r.width, r.height};
        if (pt_in_roundedrect(px, py, local, (double)d.d_cornersize, (double)d.d_cornersize))
            res = v.interact ? JBOX_HIT_CONTENT : exempt ? JBOX_HIT_EDIT : JBOX_HIT_CONTENT;
    }
    if (result)
        *result = res;
    return res;
}

t_plixerr jbox_hiddenforview(t_jbox *b, object *view)
{
    if (!b || !view)
        return 0;
    // The answer is -1 for hidden and 0 for shown. The hidden flag counts in a locked view alone,
    // so the box stays reachable while editing; presentation shows just the boxes that were added
    // to it.
    const view_state v = read_view(view);
    if (v.locked && b->b_hidden)
        return -1;
    if (v.presentation && !b->b_presentation)
        return -1;
    return 0;
}

long jbox_intersectsrect(t_jbox *b, symbol *rectname, const t_rect *r)
{
    if (!b || !r)
        return 0;
    // Starts out empty, so if jbox_getrect leaves it unfilled the box meets nothing.
    t_rect mine = {0., 0., 0., 0.};
    jbox_getrect(b, rectname, &mine);
    return rects_intersect(mine, *r) ? 1 : 0;
}

long jbox_intersectspt(t_jbox *b, symbol *rectname, const t_pt *pt)
{
    if (!b || !pt)
        return 0;
    // Here too an empty rectangle holds no point, so an unfilled one answers 0.
    t_rect mine = {0., 0., 0., 0.};
    jbox_getrect(b, rectname, &mine);
    return pt_in_rect(pt->x, pt->y, mine) ? 1 : 0;
}

/* ---- Drawing order ---- */

t_plixerr jbox_bringtofront(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    if (deferred_while_walking(b, order_syms().bringtofront))
        return 0;
    t_linklist *list = b->b_patcher->p_boxes;
    // The box is removed first, so the background count that follows leaves it out. With
    // backgrounds at 0 to 2 and b among them, the count becomes 2 and b goes in at index 2, the
    // front of its layer.
    if (linklist_chuckobject(list, b) != 0)
        return -1;
    if (b->b_background)
        linklist_insertindex(list, b, count_background(list));
    else
        linklist_append(list, b);
    assert(linklist_objptr2index(list, b) >= 0);
    notify_zorder(b);
    return 0;
}

t_plixerr jbox_sendtoback(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    if (deferred_while_walking(b, order_syms().sendtoback))
        return 0;
    t_linklist *list = b->b_patcher->p_boxes;
    if (linklist_chuckobject(list, b) != 0)
        return -1;
    // The back of a foreground box is just in front of the background layer: with 3 background
    // boxes it goes in at index 3, while a background box goes to 0.
    linklist_insertindex(list, b, b->b_background ? 0 : count_background(list));
    assert(linklist_objptr2index(list, b) >= 0);
    notify_zorder(b);
    return 0;
}

t_plixerr jbox_bringforward(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    if (deferred_while_walking(b, order_syms().bringforward))
        return 0;
    box_place pl = box_place_of(b);
    if (pl.index < 0)
        return -1;
    // The last index of the box's own layer. With 3 background boxes out of 8, a background box
    // stops at 2 and a foreground one at 7; at the limit nothing moves and the answer is still 0.
    long limit = (b->b_background ? pl.bgcount : pl.count) - 1;
    if (pl.index < limit)
        linklist_swap(b->b_patcher->p_boxes, pl.index, pl.index + 1);
    notify_zorder(b);
    return 0;
}

t_plixerr jbox_sendbackward(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    if (deferred_while_walking(b, order_syms().sendbackward))
        return 0;
    box_place pl = box_place_of(b);
    if (pl.index < 0)
        return -1;
    t_plixerr err = 0;
    // Only the very back of the list is an error. A foreground box already at index bgcount stays
    // where it is and returns 0, as one more step would put it behind a background box.
    if (pl.index == 0)
        err = -1;
    else if (b->b_background || pl.index > pl.bgcount)
        linklist_swap(b->b_patcher->p_boxes, pl.index, pl.index - 1);
    notify_zorder(b);
    return err;
}

long jbox_canmoveforward(t_jbox *b)
{
    if (!orderable(b))
        return 0;
    box_place pl = box_place_of(b);
    // The same limit as in jbox_bringforward, so the two must change together; a box missing from
    // the list has index -1 and cannot move.
    return pl.index >= 0 && pl.index < (b->b_background ? pl.bgcount : pl.count) - 1 ? 1 : 0;
}

long jbox_canmovebackward(t_jbox *b)
{
    if (!orderable(b))
        return 0;
    box_place pl = box_place_of(b);
    // Mirrors the swap condition of jbox_sendbackward: with 3 background boxes, a foreground box
    // can move back from index 4 but not from 3.
    return pl.index > 0 && (b->b_background || pl.index > pl.bgcount) ? 1 : 0;
}

t_plixerr jbox_orderbefore(t_jbox *b, t_jbox *other)
{
    // Before no box means past the last one, so a null other goes to the front.
    if (!other)
        return jbox_bringtofront(b);
    // Both boxes must share a patcher, because the move happens within the one list that patcher
    // holds.
    if (!orderable(b) || other->b_patcher != b->b_patcher)
        return -1;
    if (deferred_while_walking(b, order_syms().orderbefore, other))
        return 0;
    t_llelem *moved = linklist_movebeforeobjptr(b->b_patcher->p_boxes, b, other);
    notify_zorder(b);
    return moved ? 0 : -1;
}

t_plixerr jbox_orderafter(t_jbox *b, t_jbox *other)
{
    // After no box means ahead of the first one, so a null other goes to the back.
    if (!other)
        return jbox_sendtoback(b);
    if (!orderable(b) || other->b_patcher != b->b_patcher)
        return -1;
    if (deferred_while_walking(b, order_syms().orderafter, other))
        return 0;
    t_llelem *moved = linklist_moveafterobjptr(b->b_patcher->p_boxes, b, other);
    notify_zorder(b);
    return moved ? 0 : -1;
}

t_plixerr jbox_orderincrement(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    // This comes before the neighbour is looked up, so a queued increment finds its neighbour when
    // it runs, in whatever order the list has by then.
    if (deferred_while_walking(b, order_syms().orderincrement))
        return 0;
    void *next = nullptr;
    linklist_next(b->b_patcher->p_boxes, b, &next);
    // The frontmost box has no next one and answers -1 without a notice; otherwise jbox_orderafter
    // sends it.
    return next ? jbox_orderafter(b, (t_jbox *)next) : -1;
}

t_plixerr jbox_orderdecrement(t_jbox *b)
{
    if (!orderable(b))
        return -1;
    if (deferred_while_walking(b, order_syms().orderdecrement))
        return 0;
    void *prev = nullptr;
    linklist_prev(b->b_patcher->p_boxes, b, &prev);
    // Stepping before the previous box is one place back; the first box in the list has none and
    // answers -1.
    return prev ? jbox_orderbefore(b, (t_jbox *)prev) : -1;
}

/* ---- Scripting name, background layer ---- */

void jbox_setname(t_jbox *b, symbol *s)
{
    if (!b)
        return;
    const order_symbols &y = order_syms();
    // Null and the empty name both mean no name, and are stored as the same symbol so that the
    // comparison below works for either.
    if (!s)
        s = y.empty;
    if (s == b->b_varname)
        return;
    t_jpatcher *p = b->b_patcher;
    symbol *name = s;
    if (p && !empty_sym(s)) {
        // Names are unique within a patcher. If another box holds the name, its base (so "foo" for
        // "foo[2]") is used to find a free numbered one. The empty name is exempt, and a box
        // without a patcher keeps whatever it is given.
        t_jbox *holder = jpatcher_getnamedbox(p, s);
        if (holder && holder != b) {
            bool held = false;
            name = jpatcher_firstfreenumbered(p, name_base(s->s_name), b, &held);
            if (held)
                return;   // this box already has the name the series would give it
            // Records that the name asked for became another one, since the caller is not told
            // through a return value.
            jpatcher_appendnamechange(p, s, name);
        }
    }
    // Sent before b_varname changes, so that listeners can still read the old name from the box;
    // the set notice follows once the new one is in place.
    if (p && !empty_sym(b->b_varname))
        jpatcher_boxnotify(p, b, y.varname_unset);
    b->b_varname = name;
    if (p)
        jpatcher_boxnotify(p, b, y.varname_set);
}

void jbox_setbackground(t_jbox *b, long flag)
{
    if (!b)
        return;
    // Reduced to 0 or 1 so that any non-zero flag compares equal to a flag that is already set.
    char value = flag != 0;
    if (value == b->b_background)
        return;
    // Must be set before jbox_sendtoback, which reads it to choose the layer: turning it on puts
    // the box at index 0, turning it off puts it behind the other foreground boxes. If the list is
    // being walked, the flag changes now and the move follows later.
    b->b_background = value;
    if (!b->b_patcher)
        return;
    jbox_sendtoback(b);
    jpatcher_boxnotify(b->b_patcher, b, order_syms().background);
}

/* ---- Names for help, the inspector and name paths ---- */

symbol *jbox_getdescription(t_jbox *b)
{
    if (!b)
        return nullptr;
    const order_symbols &y = order_syms();
    object *o = jbox_getobject(b);
    symbol *cname = object_classname(o);
    // An object without a usable class name is described by the class of the box around it.
    if (empty_sym(cname))
        cname = object_classname(b);
    // Passes from a count of 3 upward; a count of 2 gives 1, which is not greater than 1.
    if (nametab_objectcount(cname->s_name) - 1 > 1) {
        // One file, several objects: the class name does not say which one this box is.
        std::string help = helpname_answer(o, nullptr);
        if (!help.empty())
            return gensym(help.c_str());
        // Next choice is the first atom of the box's own text, provided that it is a symbol;
        // failing that, the class name rules below apply.
        atom first;
        if (b->b_binbuf && atombuf_firstatom(b->b_binbuf, &first) == 0 && atom_gettype(&first) == A_SYM)
            return atom_getsym(&first);
    }
    if (cname == y.jpatcher) {
        auto *sub = (t_jpatcher *)o;
        // The file name is preferred to the patcher's name. With neither, the prefix is returned
        // by itself.
        std::string text = object_classname(b) == y.bpatcher ? "bpatcher - " : "patcher - ";
        if (!empty_sym(sub->p_filename))
            text += sub->p_filename->s_name;
        else if (!empty_sym(sub->p_name))
            text += sub->p_name->s_name;
        return gensym(text.c_str());
    }
    if (cname == y.jbogus) {
        std::string help = helpname_answer(o, nullptr);
        // An object of this class may know a better name through its helpname method; an empty
        // answer falls back to the class name.
        return help.empty() ? y.jbogus : gensym(help.c_str());
    }
    return cname;
}

symbol *jbox_get_boxpath(t_jbox *b)
{
    if (!b || empty_sym(b->b_id))
        return nullptr;
    const order_symbols &y = order_syms();
    // Built from the inside out: each round puts the id of the box that contains the current
    // patcher in front. Box obj-5, in the third patcher held by obj-2, gives "obj-2.3::obj-5".
    std::string path = b->b_id->s_name;
    t_jpatcher *p = b->b_patcher;
    // A patcher's container lives in its parent, so the walk ends; the bound only guards a broken chain.
    for (long depth = 0; p && depth < 4096; depth++) {
        // A patcher's association is tried before its p_box, and the patcher's own getassoc method
        // before the stored field.
        object *assoc = zgetfn((object *)p, y.getassoc) ? (object *)object_method(p, y.getassoc) : p->p_association;
        t_jbox *container = assoc ? box_of_association(assoc) : nullptr;
        std::string id;
        if (container) {
            id = empty_sym(container->b_id) ? "" : container->b_id->s_name;
            long index = zgetfn(assoc, y.getindex) ? (long)(t_ptr_int)object_method(assoc, y.getindex) : 0;
            // Tells apart several patchers held by one container; an index of zero or less adds
            // nothing.
            if (index > 0)
                id += "." + std::to_string(index);
        } else if ((container = p->p_box) != nullptr) {
            id = empty_sym(container->b_id) ? "" : container->b_id->s_name;
        } else {
            break;
        }
        // A container without an id still contributes an empty part, so the number of "::"
        // separators keeps matching the depth.
        path = id + "::" + path;
        if (container->b_patcher == p)
            break;   // a patcher that contains itself would never end
        p = container->b_patcher;
    }
    return gensym(path.c_str());
}

t_plixerr jbox_get_helpname_for_namespace(t_jbox *b, symbol *ns, char *helpname, char *displayname, long size)
{
    // Emptied before the other arguments are checked, so displayname is a valid string even when
    // the call fails. Both buffers must hold at least size bytes.
    if (displayname && size > 0)
        displayname[0] = 0;
    if (!b || !helpname || size <= 0)
        return -1;
    helpname[0] = 0;
    const order_symbols &y = order_syms();
    object *o = jbox_getobject(b);
    if (!ns || ns == y.box) {
        // A patcher is asked for its help name alone; displayname stays empty.
        if (object_classname(o) == y.jpatcher) {
            copy_bounded(helpname, size, helpname_answer(o, nullptr).c_str());
            return 0;
        }
        // Passed on to the helpname method as its display argument, and is an empty string when
        // the object offers no display name.
        std::vector<char> display(k_helpname_size + 1, 0);
        bool answered = false;
        if (zgetfn(o, y.helpdisplayname)) {
            object_method(o, y.helpdisplayname, display.data());
            display[k_helpname_size] = 0;
            copy_bounded(displayname, size, display.data());
        }
        if (zgetfn(o, y.helpname)) {
            copy_bounded(helpname, size, helpname_answer(o, display.data()).c_str());
            answered = true;
        }
        // Falls back when there is no helpname method; a method that answers with an empty text
        // counts as having answered.
        if (!answered) {
            symbol *desc = jbox_getdescription(b);
            copy_bounded(helpname, size, desc ? desc->s_name : "");
        }
        return 0;
    }
    if (b->b_textfield) {
        const char *text = textfield_gettext(b->b_textfield);
        const char *end = text;
        // In any other namespace the help name is the first word typed in the box: "metro 500"
        // gives "metro". Text that begins with a space gives an empty name.
        while (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r')
            end++;
        copy_bounded(helpname, size, std::string(text, (size_t)(end - text)).c_str());
        return 0;
    }
    copy_bounded(helpname, size, object_classname(o)->s_name);
    return 0;
}

long jbox_containsbpatcher(t_jbox *b)
{
    if (!b)
        return 0;
    const order_symbols &y = order_syms();
    object *o = jbox_getobject(b);
    symbol *c = object_classname(o);
    // Two cases count: the object itself is of the class, or it is a patcher whose enclosing box
    // is. The second needs p_box, which may be null.
    if (c == y.bpatcher)
        return 1;
    if (c == y.jpatcher) {
        t_jbox *holder = ((t_jpatcher *)o)->p_box;
        return holder && object_classname(holder) == y.bpatcher ? 1 : 0;
    }
    return 0;
}

long jbox_containsvsttilde(t_jbox *b)
{
    // Compares the class of the object inside, not of the box around it.
    return b && object_classname(jbox_getobject(b)) == order_syms().vst ? 1 : 0;
}

long jbox_containsplixtilde(t_jbox *b)
{
    if (!b)
        return 0;
    symbol *c = object_classname(jbox_getobject(b));
    return c == order_syms().plixtilde || c == order_syms().tqxd ? 1 : 0;
}

void jbox_show_caption(t_jbox *b)
{
    if (b && b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, order_syms().showcaption);
}

void jbox_hide_caption(t_jbox *b)
{
    if (b && b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, order_syms().hidecaption);
}

} // extern "C"

void jbox_help(t_jbox *b, symbol *, long, atom *)
{
    if (!b)
        return;
    object *o = jbox_getobject(b);
    // Help is opened by class name, and a patcher's class name is swapped for "patcher" first. A
    // missing or empty name opens nothing.
    symbol *name = o ? object_classname(o) : nullptr;
    if (name == order_syms().jpatcher)
        name = gensym("patcher");
    if (name && name != csym_emptyname)
        g_appobject_seams.classname_openhelp(name);
}

void jbox_reference(t_jbox *b, symbol *, long, atom *)
{
    if (b)
        g_jbox_view_seams.reference_open(b);
}

void jbox_openquery(t_jbox *b, symbol *, long, atom *)
{
    // The query is for the object inside the box, so a box without an object does nothing.
    object *o = b ? jbox_getobject(b) : nullptr;
    if (o)
        classname_openquery(object_classname(o));
}
