/*
** "rslider": a range slider over "min" .. "min" + "size": the range shown is a bar in "color" over "bgcolor".
** "list" (low, high) sets the range without output; a press sets both ends where it falls and a drag moves
** the high end, each change sent from the outlet as a list and notified "modified"; "ignoreclick" is the box's.
** Invariants: low <= high, both within the slider's span.
*/
#include "boxkit.h"

/* A press collapses the range to one point and remembers it in "anchor"; each drag rebuilds the
   range between that point and the pointer. Mouse and "list" input both go through set_range,
   which clips, orders and redraws, so painting and output can read "low" and "high" as they are.
   Only the mouse handlers and "bang" call rslider_output. */
typedef struct rslider {
    t_jbox b;
    t_outlet *out;
    double bgcolor[4];
    double color[4];
    double min;
    double size;
    double low, high;
    double anchor;
} t_rslider;

static plixclass *s_class;

/* A "size" of zero or less counts as an empty span, so every value then lands on "min". */
static double clip(const t_rslider *x, double v)
{
    const double lo = x->min, hi = x->min + (x->size > 0 ? x->size : 0);
    return v < lo ? lo : v > hi ? hi : v;
}

/* Each end is clipped before the two are ordered, so callers may pass them either way round. With
   min 0 and size 128, (200, 50) becomes low 50, high 128. */
static void set_range(t_rslider *x, double a, double b)
{
    a = clip(x, a);
    b = clip(x, b);
    x->low = a < b ? a : b;
    x->high = a < b ? b : a;
    jbox_redraw(&x->b);
}

static void *rslider_new(symbol *s, long argc, atom *argv)
{
    t_rslider *x = (t_rslider *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->out = outlet_new(x, NULL);
    boxkit_set4(x->bgcolor, 0.85, 0.85, 0.85, 1);
    boxkit_set4(x->color, 0.35, 0.5, 0.75, 1);
    x->min = 0;
    x->size = 128;
    boxkit_ready(&x->b, argc, argv);
    /* Runs last, so the range starts empty at whatever "min" holds by then. */
    set_range(x, x->min, x->min);
    return x;
}

static void rslider_free(t_rslider *x)
{
    jbox_free(&x->b);
}

static void rslider_paint(t_rslider *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    /* Keeps the divisions below from dividing by zero when "size" is not positive. */
    const double span = x->size > 0 ? x->size : 1;
    if (!g)
        return;
    boxkit_fill(g, x->bgcolor, 0, 0, r.width, r.height, 0);
    /* With min 0, size 128 and a width of 256, a range of 32 to 96 draws from 64, 128 wide. An
       empty range still gets a bar one pixel wide. */
    boxkit_fill(g, x->color, (x->low - x->min) / span * r.width, 0,
                (x->high - x->low) / span * r.width > 1 ? (x->high - x->low) / span * r.width : 1, r.height, 0);
}

static void rslider_output(t_rslider *x)
{
    atom av[2];
    atom_setfloat(av, x->low);
    atom_setfloat(av + 1, x->high);
    object_notify(x, gensym("modified"), NULL);
    outlet_list(x->out, NULL, 2, av);
}

/* The result is not clipped: a pointer left of the box gives a value below "min", which the
   callers clip. */
static double value_at(t_rslider *x, object *view, t_pt pt)
{
    t_rect r;
    jbox_get_rect_for_view(&x->b, view, &r);
    return x->min + (r.width > 0 ? pt.x / r.width : 0) * x->size;
}

static void rslider_mousedown(t_rslider *x, object *view, t_pt pt, long modifiers)
{
    (void)modifiers;
    x->anchor = clip(x, value_at(x, view, pt));
    set_range(x, x->anchor, x->anchor);
    rslider_output(x);
}

static void rslider_mousedrag(t_rslider *x, object *view, t_pt pt, long modifiers)
{
    (void)modifiers;
    /* Dragging past the anchor swaps the ends: from anchor 64 down to 20 the range is 20 to 64. */
    set_range(x, x->anchor, value_at(x, view, pt));
    rslider_output(x);
}

static void rslider_list(t_rslider *x, symbol *s, long argc, atom *argv)
{
    (void)s;
    if (argc >= 2 && argv)
        set_range(x, atom_getfloat(argv), atom_getfloat(argv + 1));
}

static void rslider_bang(t_rslider *x)
{
    rslider_output(x);
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("rslider", PLIX_METHOD(rslider_new), PLIX_METHOD(rslider_free), (long)sizeof(t_rslider), NULL, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(rslider_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rslider_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rslider_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(rslider_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(rslider_bang), "bang", 0);
    boxkit_colour(c, "bgcolor", (long)offsetof(t_rslider, bgcolor));
    boxkit_colour(c, "color", (long)offsetof(t_rslider, color));
    boxkit_attr(c, "min", "float64", (long)offsetof(t_rslider, min));
    boxkit_attr(c, "size", "float64", (long)offsetof(t_rslider, size));
    class_register(gensym("box"), c);
    s_class = c;
}
