/*
** "tarvix.line": a line one pixel wide across its rectangle in "linecolor": along the middle of a box wider
** than tall, else down its middle. Clicks go through to the boxes under it.
*/
#include "boxkit.h"

#include <math.h>

typedef struct tarvixline {
    t_jbox b;
    double linecolor[4];
} t_tarvixline;

static plixclass *s_class;

static void *line_new(symbol *s, long argc, atom *argv)
{
    t_tarvixline *x = (t_tarvixline *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    boxkit_set4(x->linecolor, 0.5, 0.5, 0.5, 1);
    boxkit_ready(&x->b, argc, argv);
    x->b.b_ignoreclick = 1;
    return x;
}

static void line_free(t_tarvixline *x)
{
    jbox_free(&x->b);
}

static void line_paint(t_tarvixline *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    if (!g)
        return;
    /* On whole pixels, so that the line is sharp. */
    if (r.width >= r.height)
        boxkit_fill(g, x->linecolor, 0, floor(r.height / 2), r.width, 1, 0);
    else
        boxkit_fill(g, x->linecolor, floor(r.width / 2), 0, 1, r.height, 0);
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("tarvix.line", PLIX_METHOD(line_new), PLIX_METHOD(line_free), (long)sizeof(t_tarvixline), NULL, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(line_paint), "paint", A_CANT, 0);
    boxkit_colour(c, "linecolor", (long)offsetof(t_tarvixline, linecolor));
    class_register(gensym("box"), c);
    s_class = c;
}
