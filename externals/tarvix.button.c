/*
** "tarvix.button": a small rounded button in "bgcolor", drawn in "activebgcolor" while pressed, with an
** optional "text". A click (press and release over it) notifies its attached clients "modified" and sends a
** bang from its outlet; its "hint" is the box's.
*/
#include "boxkit.h"

/* The press and release handlers share "pressed": a press sets it, a release clears it, and
   painting picks the face colour from it. A release becomes a click only if a press came first and
   the pointer is still within the box. The "bang" message sends the same notification and output
   without touching "pressed". */
typedef struct tarvixbutton {
    t_jbox b;
    t_outlet *out;
    symbol *text;
    double bgcolor[4];
    double activebgcolor[4];
    double textcolor[4];
    char pressed;
} t_tarvixbutton;

/* Set at the end of ext_main; button_new allocates from it, so the class must be registered before
   a button is made. */
static plixclass *s_class;

static void *button_new(symbol *s, long argc, atom *argv)
{
    t_tarvixbutton *x = (t_tarvixbutton *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->out = outlet_new(x, NULL);
    /* Painting reads the name through this pointer, so it must hold a symbol before the first
       paint. */
    x->text = gensym("");
    boxkit_set4(x->bgcolor, 0.75, 0.75, 0.75, 1);
    boxkit_set4(x->activebgcolor, 0.45, 0.62, 0.85, 1);
    boxkit_set4(x->textcolor, 0.1, 0.1, 0.1, 1);
    boxkit_ready(&x->b, argc, argv);
    return x;
}

static void button_free(t_tarvixbutton *x)
{
    jbox_free(&x->b);
}

static void button_paint(t_tarvixbutton *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    if (!g)
        return;
    /* The last argument follows the height: a box 20 high passes 5. */
    boxkit_fill(g, x->pressed ? x->activebgcolor : x->bgcolor, 0, 0, r.width, r.height, r.height / 4);
    boxkit_text(g, &x->b, x->text->s_name, x->textcolor, 0, 0, r.width, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                1);
}

static void button_mousedown(t_tarvixbutton *x, object *view, t_pt pt, long modifiers)
{
    (void)view;
    (void)pt;
    (void)modifiers;
    x->pressed = 1;
    jbox_redraw(&x->b);
}

static void button_mouseup(t_tarvixbutton *x, object *view, t_pt pt, long modifiers)
{
    t_rect r;
    (void)modifiers;
    /* A release with no press before it does nothing. */
    if (!x->pressed)
        return;
    /* Cleared and redrawn before the bounds test, so a release outside also brings back the normal
       face. */
    x->pressed = 0;
    jbox_redraw(&x->b);
    jbox_get_rect_for_view(&x->b, view, &r);
    /* The edges count as inside: in a box 100 wide, x = 100 is a click and x = 101 is not. */
    if (pt.x < 0 || pt.y < 0 || pt.x > r.width || pt.y > r.height)
        return;   /* released outside: no click */
    object_notify(x, gensym("modified"), NULL);
    outlet_bang(x->out);
}

static void button_bang(t_tarvixbutton *x)
{
    /* Clients are notified before the bang goes out, in the same order as for a click. */
    object_notify(x, gensym("modified"), NULL);
    outlet_bang(x->out);
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("tarvix.button", PLIX_METHOD(button_new), PLIX_METHOD(button_free), (long)sizeof(t_tarvixbutton), NULL,
                  A_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(button_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(button_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(button_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(button_bang), "bang", 0);
    boxkit_attr(c, "text", "symbol", (long)offsetof(t_tarvixbutton, text));
    boxkit_colour(c, "bgcolor", (long)offsetof(t_tarvixbutton, bgcolor));
    boxkit_colour(c, "activebgcolor", (long)offsetof(t_tarvixbutton, activebgcolor));
    boxkit_colour(c, "textcolor", (long)offsetof(t_tarvixbutton, textcolor));
    class_register(gensym("box"), c);
    s_class = c;
}
