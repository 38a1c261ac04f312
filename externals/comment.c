/*
** "comment": shows a text in the box's font and text colour over its background colour, wrapped to the box
** unless "linecount" is 1. "set" replaces the text; "setwithtruncation" (text, width in pixels, suffix) shows
** the text cut to fit the width with the suffix at its end ("displaytext" answers what shows). Invariants: the shown text is the text itself
** until a truncation asks otherwise; a cut never splits a character.
*/
#include "boxkit.h"

typedef struct comment {
    t_jbox b;
    symbol *text;        /* attribute "text" */
    symbol *shown;       /* what a truncation made of it, or null: the text itself */
    double textcolor[4];
    double bgcolor[4];
    t_atom_long linecount;
} t_comment;

static plixclass *s_class;

static void *comment_new(symbol *s, long argc, atom *argv)
{
    t_comment *x = (t_comment *)boxkit_alloc(s_class, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv);
    (void)s;
    if (!x)
        return NULL;
    x->text = gensym("");
    x->shown = NULL;
    boxkit_set4(x->textcolor, 0, 0, 0, 1);
    boxkit_set4(x->bgcolor, 1, 1, 1, 0);
    x->linecount = 0;
    boxkit_ready(&x->b, argc, argv);
    return x;
}

static void comment_free(t_comment *x)
{
    jbox_free(&x->b);
}

static void comment_paint(t_comment *x, object *view)
{
    t_rect r;
    t_jgraphics *g = boxkit_begin(&x->b, view, &r);
    const symbol *text = x->shown ? x->shown : x->text;
    const char *t = text ? text->s_name : "";
    t_jfont *font;
    double w = 0, h = 0, inset = 2;
    long oneline;
    if (!g)
        return;
    boxkit_fill(g, x->bgcolor, 0, 0, r.width, r.height, 0);
    /* A box one line high shows one line; a text a little wider than the box uses the margins too. */
    font = boxkit_font(&x->b);
    if (font) {
        jfont_text_measure(font, t, &w, &h);
        jfont_destroy(font);
    }
    oneline = x->linecount == 1 || x->shown != NULL || (h > 0 && r.height < 2 * h);
    if (oneline && w > r.width - 2 * inset)
        inset = 0;
    boxkit_text(g, &x->b, t, x->textcolor, inset, 0, r.width - 2 * inset, r.height,
                JGRAPHICS_TEXT_JUSTIFICATION_TOP +
                    (x->b.b_textjustification == 1   ? JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED
                     : x->b.b_textjustification == 2 ? JGRAPHICS_TEXT_JUSTIFICATION_RIGHT
                                                      : JGRAPHICS_TEXT_JUSTIFICATION_LEFT),
                oneline);
}

static t_plixerr comment_settext(t_comment *x, void *attr, long argc, atom *argv)
{
    (void)attr;
    x->text = boxkit_atomstext(argc, argv);
    x->shown = NULL;
    jbox_redraw(&x->b);
    return 0;
}

/* "displaytext" (read only): what the box shows, the truncation's text when there is one. */
static t_plixerr comment_getdisplaytext(t_comment *x, void *attr, long *argc, atom **argv)
{
    (void)attr;
    return atom_answer_sym(argc, argv, x->shown ? x->shown : x->text);
}

static void comment_set(t_comment *x, symbol *s, long argc, atom *argv)
{
    (void)s;
    object_attr_setvalueof(x, gensym("text"), argc, argv);
}

/* The longest prefix of text (ending on a whole character) that, followed by the suffix, fits the width. */
static symbol *fit(t_comment *x, const char *text, double width, const char *suffix)
{
    t_jfont *font = boxkit_font(&x->b);
    const size_t n = strlen(text), slen = strlen(suffix);
    char *buf = (char *)sysmem_newptr((t_ptr_size)(n + slen + 1));
    size_t *cuts = (size_t *)sysmem_newptr((t_ptr_size)((n + 1) * sizeof(size_t)));
    size_t m = 0, lo = 0, hi, i;
    symbol *out;
    double w = 0, h = 0;
    if (!font || !buf || !cuts) {
        if (font)
            jfont_destroy(font);
        if (buf)
            sysmem_freeptr(buf);
        if (cuts)
            sysmem_freeptr(cuts);
        return gensym(text);
    }
    /* Where a character starts, and the end: the places a cut may fall. */
    for (i = 0; i <= n; i++)
        if (i == n || ((unsigned char)text[i] & 0xC0) != 0x80)
            cuts[m++] = i;
    /* The widest cut that fits, by halving: widths grow with the prefix. */
    hi = m - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        memcpy(buf, text, cuts[mid]);
        memcpy(buf + cuts[mid], suffix, slen + 1);
        jfont_text_measure(font, buf, &w, &h);
        if (w <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    memcpy(buf, text, cuts[lo]);
    memcpy(buf + cuts[lo], suffix, slen + 1);
    out = gensym(buf);
    sysmem_freeptr(cuts);
    sysmem_freeptr(buf);
    jfont_destroy(font);
    return out;
}

static void comment_setwithtruncation(t_comment *x, symbol *s, long argc, atom *argv)
{
    const char *text, *suffix;
    double width;
    (void)s;
    if (argc < 1 || !argv)
        return;
    text = atom_gettype(argv) == A_SYM ? atom_getsym(argv)->s_name : boxkit_atomstext(1, argv)->s_name;
    width = argc > 1 ? atom_getfloat(argv + 1) : 0;
    suffix = argc > 2 && atom_gettype(argv + 2) == A_SYM ? atom_getsym(argv + 2)->s_name : "";
    x->text = gensym(text);
    x->shown = fit(x, text, width, suffix);
    jbox_redraw(&x->b);
}

void ext_main(void *bundle)
{
    plixclass *c;
    (void)bundle;
    c = class_new("comment", PLIX_METHOD(comment_new), PLIX_METHOD(comment_free), (long)sizeof(t_comment), NULL, A_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR);
    class_addmethod(c, PLIX_METHOD(comment_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(comment_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(comment_setwithtruncation), "setwithtruncation", A_GIMME, 0);
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, NULL, PLIX_METHOD(comment_settext),
                                     (long)offsetof(t_comment, text)));
    class_attr_addattr_parse(c, "text", "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "text", "save", gensym("long"), 0, "1");
    class_addattr(c, attribute_new("displaytext", gensym("symbol"), ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET,
                                   PLIX_METHOD(comment_getdisplaytext), NULL));
    boxkit_colour(c, "textcolor", (long)offsetof(t_comment, textcolor));
    boxkit_colour(c, "bgcolor", (long)offsetof(t_comment, bgcolor));
    boxkit_attr(c, "linecount", "long", (long)offsetof(t_comment, linecount));
    class_register(gensym("box"), c);
    s_class = c;
}
