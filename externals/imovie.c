/*
** "imovie": a movie box without a movie player on this system. It keeps its movie's "name", "border" and
** "autofit" and draws its frame with "no movie player" in it; its duration is 0 ms, it never plays, and a seek
** only remembers the position. "moviedim" is 0 0 while no movie can be opened.
** Invariants: the position is within 0 .. 1; the play state is never playing.
*/
#include "boxkit.h"

typedef struct imovie {
    t_jbox b;
    symbol *name;
    t_atom_long border;
    t_atom_long autofit;
    double position;
    t_atom_long moviedim[2];
} t_imovie;

static plixclass *s_class;

static void *imovie_new(symbol *s, long argc, atom *argv)
{
    t_imovie *x = (t_imovie *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->name = gensym("");
    x->border = 1;
    boxkit_ready(&x->b, argc, argv);
    return x;
}

static void imovie_free(t_imovie *x)
{
    jbox_free(&x->b);
}

static void imovie_paint(t_imovie *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    double ground[4], frame[4], text[4];
    if (!g)
        return;
    boxkit_set4(ground, 0.1, 0.1, 0.1, 1);
    boxkit_set4(frame, 0.5, 0.5, 0.5, 1);
    boxkit_set4(text, 0.8, 0.8, 0.8, 1);
    boxkit_fill(g, ground, 0, 0, r.width, r.height, 0);
    if (x->border > 0) {
        t_jrgba c = boxkit_rgba(frame);
        jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_set_line_width(g, 1);
        jgraphics_stroke(g);
    }
    boxkit_text(g, &x->b, "no movie player", text, 4, 0, r.width - 8, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                1);
}

static double imovie_getdurationms(t_imovie *x)
{
    (void)x;
    return 0;
}

/* Playing (never), the position as a fraction of the movie, and the rate (0: still). */
static void imovie_getplaystate(t_imovie *x, char *playing, double *position, double *rate)
{
    if (playing)
        *playing = 0;
    if (position)
        *position = x->position;
    if (rate)
        *rate = 0;
}

static void imovie_pos(t_imovie *x, double fraction)
{
    x->position = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

static void imovie_nothing(t_imovie *x)
{
    (void)x;
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("imovie", PLIX_METHOD(imovie_new), PLIX_METHOD(imovie_free), (long)sizeof(t_imovie), NULL, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(imovie_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(imovie_getdurationms), "getdurationms", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(imovie_getplaystate), "getplaystate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(imovie_pos), "pos", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(imovie_nothing), "pause", 0);
    class_addmethod(c, PLIX_METHOD(imovie_nothing), "resume", 0);
    boxkit_attr(c, "name", "symbol", (long)offsetof(t_imovie, name));
    boxkit_attr(c, "border", "long", (long)offsetof(t_imovie, border));
    boxkit_attr(c, "autofit", "long", (long)offsetof(t_imovie, autofit));
    class_addattr(c, attr_offset_array_new("moviedim", gensym("long"), 2, ATTRFLAG_NOUSERSET, NULL, NULL, 0,
                                           (long)offsetof(t_imovie, moviedim)));
    class_register(gensym("box"), c);
    s_class = c;
}
