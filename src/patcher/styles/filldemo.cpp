/*
** The fill editor box ("filldemo"): shows its `bgcolor` fill and, in edit mode, lets the mouse drag the two
** end points of the gradient and the position of its middle. Each drag step writes the whole fill back as
** the box's own `bgcolor` and tells the listeners "fill_dictionary_changed", between "drag_start" and
** "drag_end". Points are relative to the box (0 to 1 inside it) and may lie outside; an outside point's
** handle is drawn where the line between the points crosses the box's edge. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/styles/boxstyle_private.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jfill.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

// Keeps a working copy of the box's fill in f_spec and turns mouse positions into changes of its
// points or proportion. A press runs the hit test, which picks the part to drag and refreshes
// f_lastvisible; each drag step then edits f_spec, writes it out through `bgcolor` and redraws.
// Changes to `bgcolor` come back through the notify method, which reloads f_spec. Painting and hit
// testing both derive handle places from the same helpers, so what is drawn is what can be
// grabbed. f_outside must follow every change of the points, since those helpers trust it.
typedef struct _filldemo {
    t_jbox f_box;
    char f_editmode;
    int f_dragindex;        /* 0 first point, 1 second point, 2 the middle, -1 nothing */
    t_fillspec f_spec;      /* its colour is `bgcolor`, its points `points`, its proportion `proportion` */
    char f_outside[2];
    t_pt f_lastvisible[2];
    double f_boxwidth, f_boxheight;
    double f_linelength;
} t_filldemo;

namespace {

// Null until filldemo_initclass has finished; filldemo_new refuses to make a box before then, and
// a second initclass call returns early on it.
plixclass *s_filldemo_class;

constexpr double FILLDEMO_HANDLE = 8;    /* handle diameter and hit square */
constexpr double FILLDEMO_DOT = 6;       /* middle dot diameter */

// Half-open on both axes: 0 counts as inside and 1 as outside, the same rule filldemo_dragstep
// applies in pixels.
bool filldemo_inside(t_pt p)
{
    return p.x >= 0 && p.x < 1 && p.y >= 0 && p.y < 1;
}

/* Where the segment from a (inside) to b leaves the unit square; a when it does not. */
t_pt filldemo_edge(t_pt a, t_pt b)
{
    // t is the fraction of the way from a to b. It starts at 1, so a segment that stays inside
    // gives b itself, and each axis can only shorten it. From (0.5, 0.5) to (2.5, 1.0), x allows
    // 0.25 and y allows 1, so the result is (1, 0.625).
    double t = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx > 0)
        t = std::min(t, (1 - a.x) / dx);
    else if (dx < 0)
        t = std::min(t, (0 - a.x) / dx);
    if (dy > 0)
        t = std::min(t, (1 - a.y) / dy);
    else if (dy < 0)
        t = std::min(t, (0 - a.y) / dy);
    // For a start inside the square t is not negative; this holds the result at a if a already
    // lies beyond the edge it is heading for.
    t = std::max(0.0, t);
    return t_pt {a.x + dx * t, a.y + dy * t};
}

// Needed after both points are replaced at once; a drag step updates just the flag of the point it
// moves.
void filldemo_outsideflags(t_filldemo *x)
{
    x->f_outside[0] = filldemo_inside(x->f_spec.f_pt1) ? 0 : 1;
    x->f_outside[1] = filldemo_inside(x->f_spec.f_pt2) ? 0 : 1;
}

/* The visible point of handle i, relative to the box; kept as its last visible point. */
t_pt filldemo_visible(t_filldemo *x, int i)
{
    t_pt mine = i == 0 ? x->f_spec.f_pt1 : x->f_spec.f_pt2;
    t_pt other = i == 0 ? x->f_spec.f_pt2 : x->f_spec.f_pt1;
    // With both points outside there is no inside end to start from, so the other handle's last
    // visible place stands in for it. It may lie right on an edge, and pulling it in to 0.01..0.99
    // gives filldemo_edge a start strictly inside.
    if (x->f_outside[0] && x->f_outside[1]) {
        t_pt last = x->f_lastvisible[1 - i];
        other = t_pt {std::clamp(last.x, 0.01, 0.99), std::clamp(last.y, 0.01, 0.99)};
    }
    const t_pt v = x->f_outside[i] ? filldemo_edge(other, mine) : mine;
    // This write is relied on elsewhere: the other handle's next call may read it, and dragging
    // the middle measures along these two stored points.
    x->f_lastvisible[i] = v;
    return v;
}

/* The middle dot's position along the line of length len from v0 to v1 (in pixels). */
t_pt filldemo_middle(const t_filldemo *x, t_pt v0, t_pt v1, double len)
{
    double t = 0.5;
    // Keeps the dot's centre at least 8 pixels from both ends: on a 100-pixel line a proportion of
    // 0.02 is shown at 0.08. The test for more than 16 also keeps the lower clamp bound below the
    // upper one, as std::clamp requires; shorter lines show the dot halfway. f_proportion itself
    // is not changed.
    if (len > 16)
        t = std::clamp(x->f_spec.f_proportion, 8 / len, 1 - 8 / len);
    return t_pt {v0.x + (v1.x - v0.x) * t, v0.y + (v1.y - v0.y) * t};
}

// Never yields zero or less, because filldemo_dragstep divides by both results.
void filldemo_size(t_filldemo *x, double *w, double *h)
{
    t_rect r;
    jbox_get_patching_rect(&x->f_box, &r);
    *w = r.width > 0 ? r.width : 1;
    *h = r.height > 0 ? r.height : 1;
}

// The edges count as hits: with a size of 8, a point 4 pixels off on either axis still matches.
bool filldemo_insquare(t_pt p, t_pt c, double size)
{
    return std::fabs(p.x - c.x) <= size / 2 && std::fabs(p.y - c.y) <= size / 2;
}

void filldemo_readspec(t_filldemo *x)
{
    // Read into a local first, so a failed read leaves the present fill description whole.
    t_fillspec f;
    if (object_attr_getfillspec(x, gensym("bgcolor"), &f) == 0)
        x->f_spec = f;
    filldemo_outsideflags(x);
}

/* Writes the fill description into a new fill dictionary and makes it the box's own `bgcolor`. */
void filldemo_recalculate(t_filldemo *x)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    fillspec_setdictionary(&x->f_spec, d);
    atom a;
    atom_setobj(&a, d);
    // Through the attribute, so the box's views hear of the change; the box keeps a copy.
    object_attr_setvalueof(x, gensym("bgcolor"), 1, &a);
    // The dictionary is still this function's own after the attribute has been set, so it is
    // released here.
    object_free(d);
}

// Takes pt in box pixels and expects f_dragindex to be 0, 1 or 2. f_spec is changed first, then
// written to `bgcolor`, and listeners are told last, so they find the new fill in place.
void filldemo_dragstep(t_filldemo *x, t_pt pt)
{
    double w = 1, h = 1;
    filldemo_size(x, &w, &h);
    if (x->f_dragindex == 2) {
        t_pt v0 = x->f_lastvisible[0], v1 = x->f_lastvisible[1];
        // Scaled to pixels before projecting, since in a box that is not square a right angle in
        // relative units is not one on screen.
        v0 = t_pt {v0.x * w, v0.y * h};
        v1 = t_pt {v1.x * w, v1.y * h};
        const double dx = v1.x - v0.x, dy = v1.y - v0.y, len2 = dx * dx + dy * dy;
        // Projects the mouse onto the line, ignoring its distance from it. With ends at (20, 100)
        // and (180, 100) and the mouse at (60, 130), t is 40 * 160 / 25600 = 0.25. Ends that
        // coincide have no direction, so the proportion becomes 0 without a division.
        double t = len2 > 0 ? ((pt.x - v0.x) * dx + (pt.y - v0.y) * dy) / len2 : 0;
        x->f_spec.f_proportion = len2 > 0 ? std::clamp(t, 0.01, 0.99) : 0;
    } else {
        // Not clamped, so a point can be dragged out of the box: in a 200 by 200 box, (-20, 50)
        // gives (-0.1, 0.25) and sets the outside flag.
        t_pt p = {pt.x / w, pt.y / h};
        if (x->f_dragindex == 0)
            x->f_spec.f_pt1 = p;
        else
            x->f_spec.f_pt2 = p;
        x->f_spec.f_haspoints = 1;
        x->f_outside[x->f_dragindex] = pt.x >= 0 && pt.x < w && pt.y >= 0 && pt.y < h ? 0 : 1;
    }
    filldemo_recalculate(x);
    object_notify(x, gensym("fill_dictionary_changed"), nullptr);
    jbox_redraw(&x->f_box);
}

} // namespace

extern "C" {

/* Which part a point in box coordinates hits: 0 or 1 a handle, 2 the middle dot, -1 nothing. */
long filldemo_hittest(t_filldemo *x, t_pt pt)
{
    if (!x)
        return -1;
    double w = 1, h = 1;
    filldemo_size(x, &w, &h);
    // Besides placing the handles, these calls refresh f_lastvisible, which a following drag of
    // the middle starts from.
    t_pt v0 = filldemo_visible(x, 0), v1 = filldemo_visible(x, 1);
    v0 = t_pt {v0.x * w, v0.y * h};
    v1 = t_pt {v1.x * w, v1.y * h};
    // The order decides overlaps: the first handle wins over the second, and both win over the
    // middle dot.
    if (filldemo_insquare(pt, v0, FILLDEMO_HANDLE))
        return 0;
    if (filldemo_insquare(pt, v1, FILLDEMO_HANDLE))
        return 1;
    const double len = std::hypot(v1.x - v0.x, v1.y - v0.y);
    if (filldemo_insquare(pt, filldemo_middle(x, v0, v1, len), FILLDEMO_HANDLE))
        return 2;
    return -1;
}

void filldemo_paint(t_filldemo *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!x || !g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->f_box, view, &r);
    // Drawing uses the box's own origin, so only the size of the view rectangle matters here.
    const t_rect local = {0, 0, r.width, r.height};
    jgraphics_attr_fillrect(x, g, gensym("bgcolor"), &local);
    if (!x->f_editmode)
        return;
    const t_jrgba grey = {0.8, 0.8, 0.8, 1};
    t_pt v0 = filldemo_visible(x, 0), v1 = filldemo_visible(x, 1);
    v0 = t_pt {v0.x * r.width, v0.y * r.height};
    v1 = t_pt {v1.x * r.width, v1.y * r.height};
    jgraphics_set_line_width(g, 2);
    jgraphics_set_source_jrgba(g, &grey);
    jgraphics_move_to(g, v0.x, v0.y);
    jgraphics_line_to(g, v1.x, v1.y);
    jgraphics_stroke(g);
    x->f_linelength = std::hypot(v1.x - v0.x, v1.y - v0.y);
    t_pt m = filldemo_middle(x, v0, v1, x->f_linelength);
    // No new source is set after the line, so the dot takes the same grey.
    jgraphics_ellipse(g, m.x - FILLDEMO_DOT / 2, m.y - FILLDEMO_DOT / 2, FILLDEMO_DOT, FILLDEMO_DOT);
    jgraphics_fill(g);
    const t_jrgba white = {1, 1, 1, 1};
    // The handles come last so that they cover the ends of the line. A light ring marks a point
    // outside the box, a dark ring one inside.
    for (int i = 0; i < 2; i++) {
        const t_pt v = i == 0 ? v0 : v1;
        const double ring = x->f_outside[i] ? 0.85 : 0.25;
        const t_jrgba edge = {ring, ring, ring, 1};
        jgraphics_ellipse(g, v.x - FILLDEMO_HANDLE / 2, v.y - FILLDEMO_HANDLE / 2, FILLDEMO_HANDLE, FILLDEMO_HANDLE);
        jgraphics_set_source_jrgba(g, &white);
        // The path is kept after filling so that the stroke below can draw the ring on the same
        // ellipse.
        jgraphics_fill_preserve(g);
        jgraphics_set_line_width(g, 2);
        jgraphics_set_source_jrgba(g, &edge);
        jgraphics_stroke(g);
    }
}

long filldemo_mousedown(t_filldemo *x, object *, t_pt pt, long)
{
    if (!x || !x->f_editmode)
        return 0;
    x->f_dragindex = (int)filldemo_hittest(x, pt);
    // Sent even when nothing was hit; filldemo_mouseup likewise sends "drag_end" without looking
    // at the index.
    object_notify(x, gensym("drag_start"), nullptr);
    return 1;
}

long filldemo_mousedrag(t_filldemo *x, object *, t_pt pt, long)
{
    if (!x || !x->f_editmode || x->f_dragindex < 0)
        return 0;
    filldemo_dragstep(x, pt);
    return 1;
}

long filldemo_mouseup(t_filldemo *x, object *, t_pt pt, long)
{
    if (!x || !x->f_editmode)
        return 0;
    // The release position is applied as a last step, before the index is cleared, because
    // filldemo_dragstep needs the index to know what to move.
    if (x->f_dragindex >= 0)
        filldemo_dragstep(x, pt);
    x->f_dragindex = -1;
    object_notify(x, gensym("drag_end"), nullptr);
    return 1;
}

t_plixerr filldemo_notify(t_filldemo *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // `bgcolor` or one of its fill keys ("bgcolor_color1" ...) changed: the fill is read again.
    if (x && msg == csym_attr_modified && sender == x && data &&
        std::strncmp(((t_attr *)data)->name->s_name, "bgcolor", 7) == 0)
        filldemo_readspec(x);
    jbox_notify(&x->f_box, s, msg, sender, data);
    return 0;
}

t_plixerr filldemo_attr_getangle(t_filldemo *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    const t_pt a = x->f_spec.f_pt1, b = x->f_spec.f_pt2;
    atom v;
    // y grows downwards, so the sign is turned to make angles run counterclockwise. Adding 360
    // before fmod brings the result into 0 up to but not including 360: points (0.5, 0.95) and
    // (0.5, 0.05) give 90, and equal points give 0.
    atom_setfloat(&v, std::fmod(std::atan2(b.y - a.y, b.x - a.x) * (-180.0 / M_PI) + 360.0, 360.0));
    return copyatoms(1, &v, argc, argv);
}

t_plixerr filldemo_attr_setangle(t_filldemo *x, void *, long argc, atom *argv)
{
    if (!x || argc != 1 || !argv)
        return PLIX_ERR_NONE;
    const double t = atom_getfloat(argv) * M_PI / 180.0;
    // Puts the points opposite each other, 0.45 from the centre: 0 degrees gives (0.05, 0.5) and
    // (0.95, 0.5). They are inside at any angle, so both flags can simply be cleared.
    x->f_spec.f_pt1 = t_pt {0.5 - 0.45 * std::cos(t), 0.5 + 0.45 * std::sin(t)};
    x->f_spec.f_pt2 = t_pt {0.5 + 0.45 * std::cos(t), 0.5 - 0.45 * std::sin(t)};
    x->f_outside[0] = x->f_outside[1] = 0;
    return PLIX_ERR_NONE;
}

t_plixerr filldemo_attr_setpoints(t_filldemo *x, void *, long argc, atom *argv)
{
    // Anything but exactly four values is ignored without an error, leaving the points as they
    // were.
    if (!x || argc != 4 || !argv)
        return PLIX_ERR_NONE;
    x->f_spec.f_pt1 = t_pt {atom_getfloat(argv), atom_getfloat(argv + 1)};
    x->f_spec.f_pt2 = t_pt {atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    x->f_spec.f_haspoints = 1;
    filldemo_outsideflags(x);
    filldemo_recalculate(x);
    jbox_redraw(&x->f_box);
    return PLIX_ERR_NONE;
}

void *filldemo_new(symbol *, long argc, atom *argv)
{
    auto *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d || !s_filldemo_class)
        return nullptr;
    auto *x = (t_filldemo *)object_alloc(s_filldemo_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->f_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->f_box.b_firstin = (object *)x;
    x->f_editmode = 0;
    x->f_dragindex = -1;
    // The defaults must be in place before attr_dictionary_process, so that attributes given in
    // the dictionary override them.
    fillspec_fromdictionary(nullptr, &x->f_spec);
    x->f_spec.f_proportion = 0.5;
    x->f_spec.f_gradient = 0;
    x->f_spec.f_haspoints = 1;
    attr_dictionary_process(x, d);
    jbox_ready(&x->f_box);
    filldemo_size(x, &x->f_boxwidth, &x->f_boxheight);
    filldemo_readspec(x);
    // Gives filldemo_visible a starting value for each handle; these may lie outside the box,
    // which its clamping allows for.
    x->f_lastvisible[0] = x->f_spec.f_pt1;
    x->f_lastvisible[1] = x->f_spec.f_pt2;
    return x;
}

void filldemo_free(t_filldemo *x)
{
    jbox_free(&x->f_box);
}

long filldemo_initclass(void)
{
    if (s_filldemo_class)
        return 0;
    plixclass *c = class_new("filldemo", PLIX_METHOD(filldemo_new), PLIX_METHOD(filldemo_free),
                             (long)sizeof(t_filldemo), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(filldemo_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(filldemo_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(filldemo_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(filldemo_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(filldemo_notify), "notify", A_CANT, 0);
    const style_symbols &y = style_syms();
    // `bgcolor` is stored in the fill description's colour; its value as a fill lives in the box's own fill.
    object *bg = attr_offset_array_new("bgcolor", y.float64_t, 4, 0, nullptr, nullptr, 0,
                                       (long)(offsetof(t_filldemo, f_spec) + offsetof(t_fillspec, f_color)));
    if (bg && class_addattr(c, bg) == PLIX_ERR_NONE) {
        class_attr_addattr_parse(c, "bgcolor", "paint", y.long_t, 0, "1");
        class_attr_setstyle(c, "bgcolor");
        class_attr_stylemap(c, "bgcolor", "bgfillcolor");
        class_attr_setfill(c, "bgcolor", 0);
        class_attr_addattr_parse(c, "bgcolor", "label", y.symbol_t, 0, "Fill");
    } else if (bg) {
        // An attribute the class did not accept is still owned here and is freed; the same holds
        // for those below, and registration goes on without it.
        object_free(bg);
    }
    if (class_attr_get(c, gensym("patching_rect")))
        class_attr_addattr_parse(c, "patching_rect", "default", y.float64_t, 0, "0 0 200 200");
    object *em = attr_offset_new("editmode", y.char_t, 0, nullptr, nullptr, (long)offsetof(t_filldemo, f_editmode));
    if (em && class_addattr(c, em) != PLIX_ERR_NONE)
        object_free(em);
    object *an = attribute_new("angle", y.float64_t, 0, PLIX_METHOD(filldemo_attr_getangle),
                               PLIX_METHOD(filldemo_attr_setangle));
    if (an && class_addattr(c, an) != PLIX_ERR_NONE)
        object_free(an);
    // Described as four doubles starting at f_pt1, so f_pt2 has to stay directly behind f_pt1 in
    // t_fillspec. The setter is there to bring the outside flags and `bgcolor` along with the
    // points.
    object *pts = attr_offset_array_new("points", y.float64_t, 4, 0, nullptr, PLIX_METHOD(filldemo_attr_setpoints), 0,
                                        (long)(offsetof(t_filldemo, f_spec) + offsetof(t_fillspec, f_pt1)));
    if (pts && class_addattr(c, pts) != PLIX_ERR_NONE)
        object_free(pts);
    object *pp = attr_offset_new("proportion", y.float64_t, 0, nullptr, nullptr,
                                 (long)(offsetof(t_filldemo, f_spec) + offsetof(t_fillspec, f_proportion)));
    if (pp && class_addattr(c, pp) != PLIX_ERR_NONE)
        object_free(pp);
    class_register(csym_box, c);
    s_filldemo_class = c;
    return 0;
}

} // extern "C"
