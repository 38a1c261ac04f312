/*
** "panel": a filled rectangle in "bgcolor", its corners rounded by "rounded" (0: square), framed "border"
** pixels wide in "bordercolor". Clicks go through to the boxes under it.
*/
#include "boxkit.h"

/* The box header must stay first, since boxkit_alloc treats the same pointer as a t_jbox. The
   other four fields are attributes, registered by offset in ext_main. */
typedef struct panel {
    t_jbox b;
    double bgcolor[4];
    double bordercolor[4];
    double rounded;
    t_atom_long border;
} t_panel;

static plixclass *s_class;

static void *panel_new(symbol *s, long argc, atom *argv)
{
    t_panel *x = (t_panel *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    /* Defaults go in before boxkit_ready, which applies the box dictionary over them; set later,
       they would overwrite saved values. */
    boxkit_set4(x->bgcolor, 0.8, 0.8, 0.8, 1);
    boxkit_set4(x->bordercolor, 0.2, 0.2, 0.2, 1);
    x->rounded = 8;
    x->border = 0;
    boxkit_ready(&x->b, argc, argv);
    /* Set after the dictionary has been applied, so the panel ends up ignoring clicks whatever the
       dictionary held. */
    x->b.b_ignoreclick = 1;
    return x;
}

static void panel_free(t_panel *x)
{
    jbox_free(&x->b);
}

static void panel_paint(t_panel *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    const double b = (double)(x->border > 0 ? x->border : 0);
    if (!g)
        return;
    /* The fill covers the whole box, so it has to come before the frame or it would paint over it. */
    boxkit_fill(g, x->bgcolor, 0, 0, r.width, r.height, x->rounded);
    if (b > 0) {
        t_jrgba c = boxkit_rgba(x->bordercolor);
        /* A stroke is centred on its path, so the path is inset by half the border to keep the
           frame inside the box: with border 4 and width 100 it runs from 2 to 98 and paints 0 to 4
           and 96 to 100. */
        if (x->rounded > 0)
            jgraphics_rectangle_rounded(g, b / 2, b / 2, r.width - b, r.height - b, x->rounded, x->rounded);
        else
            jgraphics_rectangle(g, b / 2, b / 2, r.width - b, r.height - b);
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_set_line_width(g, b);
        jgraphics_stroke(g);
    }
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("panel", PLIX_METHOD(panel_new), PLIX_METHOD(panel_free), (long)sizeof(t_panel), NULL, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(panel_paint), "paint", A_CANT, 0);
    boxkit_colour(c, "bgcolor", (long)offsetof(t_panel, bgcolor));
    boxkit_colour(c, "bordercolor", (long)offsetof(t_panel, bordercolor));
    boxkit_attr(c, "rounded", "float64", (long)offsetof(t_panel, rounded));
    boxkit_attr(c, "border", "long", (long)offsetof(t_panel, border));
    class_register(gensym("box"), c);
    s_class = c;
}
