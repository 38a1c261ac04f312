/*
** "textbutton": a button showing its "text" in the box's font: its face in "color" ("selectioncolor" while
** pressed) over "bgcolor", the text in "textcolor". Pressing it notifies the attached clients "mousedown";
** a click (the release over it) sends a bang from its outlet.
*/
#include "boxkit.h"

/* Pressing and releasing are reported apart: the press sets "pressed" and notifies clients at
   once, while the bang waits for a release within the box. Painting chooses the face colour from
   "pressed", so both handlers redraw after changing it. "set" replaces the text and redraws
   without sending anything. */
typedef struct textbutton {
    t_jbox b;
    t_outlet *out;
    symbol *text;
    double textcolor[4];
    double bgcolor[4];
    double color[4];
    double selectioncolor[4];
    char pressed;
} t_textbutton;

static plixclass *s_class;

static void *textbutton_new(symbol *s, long argc, atom *argv)
{
    t_textbutton *x = (t_textbutton *)boxkit_alloc(s_class, JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->out = outlet_new(x, NULL);
    x->text = gensym("");
    boxkit_set4(x->textcolor, 0, 0, 0, 1);
    /* The fourth value is 0 where the other colours have 1, so the background is transparent until
       a colour is set. */
    boxkit_set4(x->bgcolor, 1, 1, 1, 0);
    boxkit_set4(x->color, 0.8, 0.8, 0.8, 1);
    boxkit_set4(x->selectioncolor, 0.5, 0.5, 0.5, 1);
    boxkit_ready(&x->b, argc, argv);
    return x;
}

static void textbutton_free(t_textbutton *x)
{
    jbox_free(&x->b);
}

static void textbutton_paint(t_textbutton *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    if (!g)
        return;
    /* The background goes first over the whole rectangle; the face is then laid on it, and the
       text last. */
    boxkit_fill(g, x->bgcolor, 0, 0, r.width, r.height, 0);
    boxkit_fill(g, x->pressed ? x->selectioncolor : x->color, 0, 0, r.width, r.height, 4);
    /* The text keeps 4 pixels free at either side: in a box 100 wide it runs from 4 to 96. */
    boxkit_text(g, &x->b, x->text->s_name, x->textcolor, 4, 0, r.width - 8, r.height,
                JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, 1);
}

static void textbutton_mousedown(t_textbutton *x, object *view, t_pt pt, long modifiers)
{
    (void)view;
    (void)pt;
    (void)modifiers;
    x->pressed = 1;
    jbox_redraw(&x->b);
    /* Sent on every press, even if the pointer is later released outside and no bang follows. */
    object_notify(x, gensym("mousedown"), NULL);
}

static void textbutton_mouseup(t_textbutton *x, object *view, t_pt pt, long modifiers)
{
    t_rect r;
    (void)modifiers;
    /* Only a release that follows a press counts; the flag is then cleared wherever the pointer
       is, so the button never stays drawn as pressed. */
    if (!x->pressed)
        return;
    x->pressed = 0;
    jbox_redraw(&x->b);
    jbox_get_rect_for_view(&x->b, view, &r);
    /* Positions are relative to the box, so the test starts at 0; the far edges still count as a
       click. */
    if (pt.x >= 0 && pt.y >= 0 && pt.x <= r.width && pt.y <= r.height)
        outlet_bang(x->out);
}

static void textbutton_bang(t_textbutton *x)
{
    /* Unlike a press, this notifies no client and leaves the face as it is. */
    outlet_bang(x->out);
}

static void textbutton_set(t_textbutton *x, symbol *s, long argc, atom *argv)
{
    (void)s;
    /* All the arguments together make the new text, which replaces the old one rather than adding
       to it. */
    x->text = boxkit_atomstext(argc, argv);
    jbox_redraw(&x->b);
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("textbutton", PLIX_METHOD(textbutton_new), PLIX_METHOD(textbutton_free), (long)sizeof(t_textbutton), NULL,
                  A_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(textbutton_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(textbutton_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(textbutton_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(textbutton_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(textbutton_set), "set", A_GIMME, 0);
    boxkit_attr(c, "text", "symbol", (long)offsetof(t_textbutton, text));
    boxkit_colour(c, "textcolor", (long)offsetof(t_textbutton, textcolor));
    boxkit_colour(c, "bgcolor", (long)offsetof(t_textbutton, bgcolor));
    boxkit_colour(c, "color", (long)offsetof(t_textbutton, color));
    boxkit_colour(c, "selectioncolor", (long)offsetof(t_textbutton, selectioncolor));
    class_register(gensym("box"), c);
    /* textbutton_new allocates from this class, so it is stored here before any button can be
       made. */
    s_class = c;
}
