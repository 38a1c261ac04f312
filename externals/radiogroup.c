/*
** "radiogroup": "size" items stacked from the top, "itemheight" apart, each a square (check boxes, "itemtype"
** 1) or a circle (radio buttons, "itemtype" 0) drawn in "activecolor". With check boxes the value holds one bit per item; with
** radio buttons it is the chosen item's index. "set" (value) sets it without notifying; a click changes it,
** notifies the attached clients "modified" and sends the value from the outlet; "getvalueof" answers it.
** Invariants: the value fits the items: below 2^size for check boxes, below size for radio buttons.
*/
#include "boxkit.h"

typedef struct radiogroup {
    t_jbox b;
    t_outlet *out;
    t_atom_long itemtype;
    /* Kept as it was set; drawing, clicks and fitting use the limited count from items(). */
    t_atom_long size;
    /* A bit mask or an index depending on itemtype, so 2 means only the second item is on in
       either mode, but 3 means the first two check boxes or the fourth radio button. */
    t_atom_long value;
    double activecolor[4];
    double bgcolor[4];
    double itemheight;
} t_radiogroup;

static plixclass *s_class;

/* Limits the count to 1 .. 62 without changing the attribute: a size of 0 still gives one item,
   and the upper limit keeps the shifts by item number within a signed 64-bit value. */
static t_atom_long items(const t_radiogroup *x)
{
    return x->size < 1 ? 1 : x->size > 62 ? 62 : x->size;
}

/* Negative values become 0. Check boxes drop the bits beyond the last item, radio buttons stop at
   the last index: with 3 items, 13 becomes 5 (13 & 7) for check boxes and 2 for radio buttons. */
static t_atom_long fitted(const t_radiogroup *x, t_atom_long v)
{
    const t_atom_long n = items(x);
    if (x->itemtype == 1)
        return v < 0 ? 0 : v & ((((t_atom_long)1) << n) - 1);
    return v < 0 ? 0 : v >= n ? n - 1 : v;
}

static void *radiogroup_new(symbol *s, long argc, atom *argv)
{
    t_radiogroup *x = (t_radiogroup *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->out = outlet_new(x, NULL);
    x->itemtype = 0;
    x->size = 2;
    x->value = 0;
    x->itemheight = 16;
    boxkit_set4(x->activecolor, 0.2, 0.2, 0.2, 1);
    boxkit_set4(x->bgcolor, 1, 1, 1, 0);
    boxkit_ready(&x->b, argc, argv);
    /* The dictionary may have changed itemtype and size, so the value is fitted again once they
       are known. */
    x->value = fitted(x, x->value);
    return x;
}

static void radiogroup_free(t_radiogroup *x)
{
    jbox_free(&x->b);
}

static int item_on(const t_radiogroup *x, t_atom_long i)
{
    return x->itemtype == 1 ? (int)((x->value >> i) & 1) : x->value == i;
}

static void radiogroup_paint(t_radiogroup *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    const t_atom_long n = items(x);
    /* Heights of 4 or less fall back to 16. radiogroup_mousedown uses the same rule, and the two
       must agree or clicks would land on a different item than the one drawn. */
    const double h = x->itemheight > 4 ? x->itemheight : 16;
    const double side = h - 4 < r.width - 2 ? h - 4 : r.width - 2;
    t_atom_long i;
    t_jrgba active = boxkit_rgba(x->activecolor);
    if (!g)
        return;
    boxkit_fill(g, x->bgcolor, 0, 0, r.width, r.height, 0);
    for (i = 0; i < n; i++) {
        /* Centres the mark in its row: with h 16 and side 12, item 1 starts at 16 + 2 = 18. */
        const double top = (double)i * h + (h - side) / 2;
        if (x->itemtype == 1)
            jgraphics_rectangle(g, 1.5, top + 0.5, side - 1, side - 1);
        else
            jgraphics_ellipse(g, 1.5, top + 0.5, side - 1, side - 1);
        jgraphics_set_source_jrgba(g, &active);
        /* Set again for each item, because a check mark leaves the width at 2. */
        jgraphics_set_line_width(g, 1);
        jgraphics_stroke(g);
        if (item_on(x, i)) {
            if (x->itemtype == 1) {
                jgraphics_move_to(g, 3, top + side / 2);
                jgraphics_line_to(g, side / 2, top + side - 3);
                jgraphics_line_to(g, side - 2, top + 2);
                jgraphics_set_line_width(g, 2);
                jgraphics_stroke(g);
            } else {
                /* The dot shares the circle's centre: with side 12 it spans 4 to 10 inside an
                   outline from 1.5 to 12.5. It is filled in the colour already set for the
                   outline. */
                jgraphics_ellipse(g, 4, top + 3, side - 6, side - 6);
                jgraphics_fill(g);
            }
        }
    }
}

/* Callers store the new value first, since the redraw, the notification and the outlet all work
   from x->value. */
static void radiogroup_changed(t_radiogroup *x)
{
    jbox_redraw(&x->b);
    object_notify(x, gensym("modified"), NULL);
    outlet_int(x->out, x->value);
}

static void radiogroup_mousedown(t_radiogroup *x, object *view, t_pt pt, long modifiers)
{
    const double h = x->itemheight > 4 ? x->itemheight : 16;
    /* Only the height counts, so a click anywhere along a row selects it: y 37 with h 16 gives
       item 2. Points above the box count as item 0, and those below the last item are ignored. */
    const t_atom_long i = pt.y < 0 ? 0 : (t_atom_long)(pt.y / h);
    (void)view;
    (void)modifiers;
    if (i >= items(x))
        return;
    if (x->itemtype == 1)
        x->value = fitted(x, x->value ^ (((t_atom_long)1) << i));
    else
        x->value = i;
    radiogroup_changed(x);
}

static void radiogroup_set(t_radiogroup *x, t_atom_long v)
{
    x->value = fitted(x, v);
    jbox_redraw(&x->b);
}

/* Unlike "set", an incoming int also notifies the clients and sends the fitted value on, even when
   it equals the old one. */
static void radiogroup_int(t_radiogroup *x, t_atom_long v)
{
    x->value = fitted(x, v);
    radiogroup_changed(x);
}

static t_plixerr radiogroup_getvalueof(t_radiogroup *x, long *ac, atom **av)
{
    return atom_answer_long(ac, av, x->value);
}

/* Goes through radiogroup_set, so restoring a value neither notifies nor sends. An empty list
   leaves the value alone and still returns 0. */
static t_plixerr radiogroup_setvalueof(t_radiogroup *x, long ac, atom *av)
{
    if (ac > 0 && av)
        radiogroup_set(x, atom_getlong(av));
    return 0;
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("radiogroup", PLIX_METHOD(radiogroup_new), PLIX_METHOD(radiogroup_free), (long)sizeof(t_radiogroup), NULL,
                  A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_set), "set", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(radiogroup_setvalueof), "setvalueof", A_CANT, 0);
    boxkit_attr(c, "itemtype", "long", (long)offsetof(t_radiogroup, itemtype));
    boxkit_attr(c, "size", "long", (long)offsetof(t_radiogroup, size));
    boxkit_attr(c, "itemheight", "float64", (long)offsetof(t_radiogroup, itemheight));
    boxkit_colour(c, "activecolor", (long)offsetof(t_radiogroup, activecolor));
    boxkit_colour(c, "bgcolor", (long)offsetof(t_radiogroup, bgcolor));
    class_register(gensym("box"), c);
    s_class = c;
}
