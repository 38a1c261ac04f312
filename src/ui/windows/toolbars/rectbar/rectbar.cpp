/*
** The rectangle bar box (see rectbar.h).
*/
#include "ui/windows/toolbars/rectbar/rectbar.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <cassert>
#include <cstddef>

namespace {

// Draws a bar of named, coloured rectangles and turns mouse movement into a highlight, a caption
// and notifications. The rectangles live in r_rects, and r_mouseover holds the index of the
// highlighted one, or -1. Apart from leaving the box, mouse events go through track, which runs
// the hit test, stores the new index, notifies, redraws and updates the caption. Messages that
// change the set of rectangles must keep that index valid, because painting and clicking use it to
// read the arrays. Painting works from the stored states, though a state supplier may override the
// colour.
plixclass *s_rectbar_class;
symbol *s_track, *s_click, *s_modified, *s_getstate;

// The position is the colour index: entry i names the attribute stored in r_colors[i], so this
// order must match the states that pick the colours.
const char *const k_colour_names[RectBarRects::colourCount] = {"bgcolor", "color",  "color2", "color3",
                                                               "color4",  "color5", "color6", "playcolor"};

// The rule that methods changing r_rects or r_mouseover have to leave true: -1 for none, else an
// index in use.
bool valid_mouseover(const t_rectbar *x)
{
    return x->r_mouseover >= -1 && x->r_mouseover < x->r_rects->count;
}

double normalheight(const t_rectbar *x)
{
    return (double)(long)x->r_normalheight;
}

void rectbar_redraw(t_rectbar *x)
{
    jbox_redraw(&x->r_box);
}

void hidecaption(t_rectbar *x)
{
    caption_hide(x->r_caption);
}

/* The caption over rectangle i in the view. */
void showcaption(t_rectbar *x, object *view, int i)
{
    // Hidden first, so that without a view no old caption stays up.
    hidecaption(x);
    if (!view)
        return;
    t_rect v{}, b{};
    patcherview_get_rect(view, &v);
    jbox_get_rect_for_view(&x->r_box, view, &b);
    const RectBarRects &r = *x->r_rects;
    // The caption wants screen coordinates, so the view's origin, the box's position and the left
    // edge are added up: a view at 100, a box at 20 and edges 10 and 30 give x = 130 and a width
    // of 20.
    const t_rect target{v.x + b.x + r.lefts[i], v.y + b.y, r.rights[i] - r.lefts[i], b.height};
    // Null colours select the theme's defaults, and position 0 puts the caption above the
    // rectangle.
    caption_show(x->r_caption, view, &target, str_tr("Set to Default Value"), nullptr, nullptr, 0, 1);
}

/* Tracking: 1 when the rectangle under the mouse changed. */
long track(t_rectbar *x, symbol *notification, object *view, t_pt pt)
{
    // The current index goes into the test because, with expand on, the highlighted rectangle is
    // taller than the rest. With a normal height of 5, a point at y = 12 can hit only that one, so
    // moving down inside it keeps it, and a neighbour is not entered from below.
    const int hit = x->r_rects->hit(pt.x, pt.y, x->r_expand != 0, normalheight(x), (int)x->r_mouseover);
    if (hit == x->r_mouseover)
        return 0;
    // Stored before the notification, so an observer that reads "mouseover" gets the new index.
    x->r_mouseover = hit;
    // Mouse up passes null here, as it sends a click notification of its own.
    if (notification)
        object_notify(x, notification, view);
    rectbar_redraw(x);
    // Only a rectangle whose stored state is not 0 gets the caption; state 0 counts as the default
    // already.
    if (x->r_showcaption && hit >= 0 && x->r_rects->states[hit] != 0)
        showcaption(x, view, hit);
    else
        hidecaption(x);
    assert(valid_mouseover(x));
    return 1;
}

void *rectbar_new(symbol *, long argc, atom *argv)
{
    // The box dictionary is required.
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_rectbar_class)
        return nullptr;
    auto *x = static_cast<t_rectbar *>(object_alloc(s_rectbar_class));
    if (!x)
        return nullptr;
    // The object is freed here on failure, since the caller gets only null back.
    if (jbox_new(&x->r_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->r_box.b_firstin = &x->r_box.b_ob;
    // Must exist before the dictionary is processed: the "mouseover" setter reads the count from
    // it.
    x->r_rects = new RectBarRects();
    x->r_statesupplier = nullptr;
    x->r_id = 0;
    x->r_mouseover = -1;
    x->r_expand = 1;
    x->r_toggle = 1;
    x->r_playbutton = 0;
    x->r_showcaption = 1;
    x->r_normalheight = 5;
    x->r_gradient = 0;
    static const double defaults[RectBarRects::colourCount][4] = {
        {0.92, 0.92, 0.92, 1}, {0.55, 0.55, 0.55, 1}, {0.87, 0.55, 0.22, 1}, {0.35, 0.66, 0.37, 1},
        {0.33, 0.52, 0.85, 1}, {0.78, 0.32, 0.3, 1},  {0.6, 0.42, 0.75, 1},  {0.25, 0.62, 0.9, 1}};
    // Every colour gets a built-in value first; the background and the first colour are then asked
    // of the theme.
    for (int i = 0; i < RectBarRects::colourCount; ++i)
        jrgba_set(&x->r_colors[i], defaults[i][0], defaults[i][1], defaults[i][2], defaults[i][3]);
    jcolor_getcolor(gensym("formatpalette_background"), &x->r_colors[0], nullptr);
    jcolor_getcolor(gensym("formatpalette_inherited"), &x->r_colors[1], nullptr);
    // Comes after all defaults, so that values in the box dictionary replace them.
    attr_dictionary_process(x, d);
    jbox_ready(&x->r_box);
    // May be null when memory runs out; caption_show and caption_hide both accept that.
    x->r_caption = caption_new();
    return x;
}

void rectbar_free(t_rectbar *x)
{
    // The box part is taken down while r_rects still exists, so a call back into this object at
    // that point would still find its rectangles.
    jbox_free(&x->r_box);
    delete x->r_rects;
    x->r_rects = nullptr;
    if (x->r_caption)
        object_free(x->r_caption);
    x->r_caption = nullptr;
}

/* "mouseover" set from outside: an index that names no rectangle is none. */
t_plixerr rectbar_setmouseover(t_rectbar *x, void *, long ac, atom *av)
{
    // No argument counts as -1, which clears the highlight.
    const t_atom_long v = ac > 0 && av ? atom_getlong(av) : -1;
    // With 3 rectangles, 2 is kept while 3 and -5 become -1. Setting the index this way redraws
    // but neither notifies nor shows a caption.
    x->r_mouseover = v >= 0 && v < x->r_rects->count ? v : -1;
    rectbar_redraw(x);
    return PLIX_ERR_NONE;
}

void rectbar_aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

void addattr(plixclass *c, const char *name, symbol *type, long offset)
{
    if (object *a = attr_offset_new(name, type, 0, nullptr, nullptr, offset))
        class_addattr(c, a);
}

} // namespace

void rectbar_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_rectbar_class)
        return;
    // The symbols are made before the class is registered, because the mouse and paint methods of
    // any instance use them.
    s_track = gensym("rectbar_track");
    s_click = gensym("rectbar_click");
    s_modified = gensym("rectbar_modified");
    s_getstate = gensym("getstate");
    caption_initclass();
    plixclass *c = class_new("rectbar", PLIX_METHOD(rectbar_new), PLIX_METHOD(rectbar_free), (long)sizeof(t_rectbar),
                             nullptr, A_GIMME, 0);
    // Goes with rectbar_new, which refuses to build a box without a dictionary.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    for (int i = 0; i < RectBarRects::colourCount; ++i) {
        // Each colour is an attribute of four doubles laid over one r_colors element, so entry 2,
        // "color2", starts two t_jrgba sizes into the array. The elements must therefore stay
        // contiguous.
        object *a = attr_offset_array_new(k_colour_names[i], csym_float64, 4, 0, nullptr,
                                          PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                          (long)(offsetof(t_rectbar, r_colors) + i * sizeof(t_jrgba)));
        if (a && class_addattr(c, a) == PLIX_ERR_NONE) {
            rectbar_aa(c, k_colour_names[i], "paint", "long", "1");
            rectbar_aa(c, k_colour_names[i], "style", "symbol", "rgba");
        }
    }
    addattr(c, "statesupplier", csym_object, (long)offsetof(t_rectbar, r_statesupplier));
    addattr(c, "id", csym_long, (long)offsetof(t_rectbar, r_id));
    // Has its own setter, unlike the plain attributes around it, because the index must be checked
    // against the number of rectangles.
    if (object *a = attr_offset_new("mouseover", csym_long, 0, nullptr, PLIX_METHOD(rectbar_setmouseover),
                                    (long)offsetof(t_rectbar, r_mouseover)))
        class_addattr(c, a);
    addattr(c, "expand", csym_char, (long)offsetof(t_rectbar, r_expand));
    addattr(c, "toggle", csym_char, (long)offsetof(t_rectbar, r_toggle));
    addattr(c, "playbutton", csym_char, (long)offsetof(t_rectbar, r_playbutton));
    addattr(c, "showcaption", csym_char, (long)offsetof(t_rectbar, r_showcaption));
    addattr(c, "normalheight", csym_char, (long)offsetof(t_rectbar, r_normalheight));
    addattr(c, "gradient", csym_float64, (long)offsetof(t_rectbar, r_gradient));
    for (const char *a : {"expand", "toggle", "playbutton", "showcaption"})
        rectbar_aa(c, a, "style", "symbol", "onoff");
    rectbar_aa(c, "patching_rect", "default", "float64", "0. 0. 100. 6.");
    class_addmethod(c, PLIX_METHOD(rectbar_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(rectbar_addrect), "addrect", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_removerect), "removerect", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_set), "set", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_getvalue), "getvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_mouseleave), "mouseleave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rectbar_mousemove), "mousemove", A_CANT, 0);
    class_register(csym_box, c);
    // Set last: rectbar_new returns null as long as this is null.
    s_rectbar_class = c;
}

void rectbar_clear(t_rectbar *x)
{
    x->r_rects->clear();
    // No index is valid once the count is 0.
    x->r_mouseover = -1;
    hidecaption(x);
    rectbar_redraw(x);
}

void rectbar_addrect(t_rectbar *x, symbol *, long argc, atom *argv)
{
    // The edges may be integers or floats; the optional fourth argument is the state and is not
    // checked here.
    if (argc < 3 || atom_gettype(argv) != A_SYM || (atom_gettype(argv + 1) != A_LONG && atom_gettype(argv + 1) != A_FLOAT) ||
        (atom_gettype(argv + 2) != A_LONG && atom_gettype(argv + 2) != A_FLOAT)) {
        object_error(&x->r_box.b_ob, "addrect: expects a name, a left edge and a right edge");
        return;
    }
    // Leaving the state out means 0, also for a name that exists: one with state 2 falls back to
    // 0, while passing -1 keeps the 2.
    const long state = argc >= 4 ? (long)atom_getlong(argv + 3) : 0;
    x->r_rects->add(atom_getsym(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), state);
    rectbar_redraw(x);
}

void rectbar_removerect(t_rectbar *x, symbol *name)
{
    // Read before the removal, after which the name can no longer be found.
    const int i = x->r_rects->indexOf(name);
    if (!x->r_rects->remove(name))
        return;
    // The highlight stays on the rectangle it was on, which moved down, or goes with it.
    if (x->r_mouseover == i) {
        x->r_mouseover = -1;
        hidecaption(x);
    } else if (x->r_mouseover > i) {
        --x->r_mouseover;
    }
    assert(valid_mouseover(x));
    rectbar_redraw(x);
}

void rectbar_set(t_rectbar *x, symbol *name, t_atom_long state)
{
    // Unlike in addrect, -1 has no special meaning here: it is stored in a byte as 255, a state
    // without a colour, so the rectangle is not drawn unless a supplier answers otherwise.
    if (x->r_rects->set(name, (long)state))
        rectbar_redraw(x);
}

void rectbar_getvalue(t_rectbar *x, symbol *name, long *out)
{
    if (out)
        *out = x->r_rects->get(name);
}

// Finds the colour to draw rectangle index with, and returns false when its state has none. A
// supplier that answers "getstate" gets the bar's id and the index, and its answer replaces the
// stored state for the colour only; the height and the caption still go by the stored one.
bool rectbar_statecolour(t_rectbar *x, int index, t_jrgba *out)
{
    long state = x->r_rects->states[index];
    if (x->r_statesupplier && zgetfn(x->r_statesupplier, s_getstate))
        state = (long)(t_ptr_int)object_method(x->r_statesupplier, s_getstate, (t_atom_long)x->r_id,
                                                (t_atom_long)index);
    const int c = RectBarRects::colourIndex(state);
    if (c < 0)
        return false;
    *out = x->r_colors[c];
    return true;
}

// Paints from back to front: the background strip at the normal height, the rectangles, then the
// play triangle. Coordinates start at the box's top left corner.
void rectbar_paint(t_rectbar *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->r_box, view, &r) != PLIX_ERR_NONE)
        return;
    const double H = r.height, nh = normalheight(x);
    // 1.
    const t_jrgba &bg = x->r_colors[0];
    jgraphics_rectangle(g, 0, 0, r.width, nh);
    if (x->r_gradient == 0) {
        jgraphics_set_source_jrgba(g, &bg);
    } else {
        // A non-zero gradient runs from a brighter background colour at the top to the plain one
        // at the normal height.
        const t_jrgba top = jgraphics_jrgba_brighter(&bg, x->r_gradient);
        t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, nh);
        jgraphics_pattern_add_color_stop_rgba(p, 0, top.red, top.green, top.blue, top.alpha);
        jgraphics_pattern_add_color_stop_rgba(p, 1, bg.red, bg.green, bg.blue, bg.alpha);
        jgraphics_set_source(g, p);
        jgraphics_pattern_destroy(p);
    }
    jgraphics_fill(g);
    // 2.
    const RectBarRects &rects = *x->r_rects;
    const int over = (int)x->r_mouseover;
    bool overdrawn = false;
    for (int i = 0; i < rects.count; ++i) {
        // In a box 20 high with a normal height of 5 and expand on, the rectangle under the mouse
        // gets 20 even in state 0, another gets 5 when its state is not 0, and the rest get 0.
        const double h = rects.height(i, over, x->r_expand != 0, H, nh);
        t_jrgba c{};
        // The height is tested first, so the supplier is not asked about a rectangle that would
        // not be drawn anyway.
        if (h <= 0 || !rectbar_statecolour(x, i, &c))
            continue;
        if (i == over) {
            c = jgraphics_jrgba_brighter(&c, 0.25);
            // Noted only when the highlighted rectangle was really painted. The triangle depends
            // on it, which also guarantees that over is a valid index there.
            overdrawn = true;
        }
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_rectangle(g, rects.lefts[i], 0, rects.rights[i] - rects.lefts[i], h);
        jgraphics_fill(g);
    }
    // 3.
    if (overdrawn && x->r_playbutton) {
        const double left = rects.lefts[over], w = rects.rights[over] - left;
        const double h = rects.height(over, over, x->r_expand != 0, H, nh);
        // The last colour entry is "playcolor".
        jgraphics_set_source_jrgba(g, &x->r_colors[RectBarRects::colourCount - 1]);
        // The triangle points right and scales with the rectangle: with left 10, width 20 and
        // height 10 its corners are (16, 2), (24, 5) and (16, 8).
        jgraphics_move_to(g, left + 0.3 * w, 0.2 * h);
        jgraphics_line_to(g, left + 0.7 * w, 0.5 * h);
        jgraphics_line_to(g, left + 0.3 * w, 0.8 * h);
        jgraphics_close_path(g);
        jgraphics_fill(g);
    }
}

void rectbar_mouseenter(t_rectbar *x, object *view, t_pt pt, long)
{
    track(x, s_track, view, pt);
}

void rectbar_mousemove(t_rectbar *x, object *view, t_pt pt, long)
{
    track(x, s_track, view, pt);
}

void rectbar_mousedown(t_rectbar *x, object *view, t_pt pt, long)
{
    hidecaption(x);
    // A changed hit has already redrawn the box, and may have brought up a caption for the new
    // rectangle; pressing on the same one just closes its caption.
    if (!track(x, s_track, view, pt))
        rectbar_redraw(x);
}

void rectbar_mouseup(t_rectbar *x, object *view, t_pt pt, long)
{
    // Updates the index to where the button was released without a track notification, so a
    // release outside every rectangle leaves -1 and is no click.
    track(x, nullptr, view, pt);
    const int i = (int)x->r_mouseover;
    if (i >= 0) {
        // Sent before the state flips, so an observer of the click still sees the old state; the
        // modified notification follows the flip and carries the rectangle's name.
        object_notify(x, s_click, view);
        if (x->r_toggle) {
            // Any state but 0 becomes 0, and 0 becomes 1. A rectangle in state 4 thus goes to 0
            // and then to 1, not back to 4.
            x->r_rects->states[i] = x->r_rects->states[i] == 0 ? 1 : 0;
            object_notify(x, s_modified, x->r_rects->names[i]);
        }
    }
    rectbar_redraw(x);
}

void rectbar_mouseleave(t_rectbar *x, object *view, t_pt, long)
{
    // With nothing highlighted there is no change to report.
    if (x->r_mouseover < 0)
        return;
    // Cleared before the notification, as in track, so that observers read -1.
    x->r_mouseover = -1;
    object_notify(x, s_track, view);
    hidecaption(x);
    rectbar_redraw(x);
}
