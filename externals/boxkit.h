/*
** What the built-in package's small box classes share: colour attributes drawn from four doubles, the common
** construction from a box dictionary, the paint context and rectangle of a view, fills and text. Every call
** below is the system's exported interface, reached by name when the bundle loads; nothing else is used.
** Invariants: a box made here has exactly one inlet, its object (so a cord's messages and attribute settings
** reach it like any sender's), and its dictionary's attributes are applied before the box is finished.
*/
#ifndef PLIX_EXTERNALS_BOXKIT_H
#define PLIX_EXTERNALS_BOXKIT_H

#include <stddef.h>
#include <string.h>

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"

/* The paint context of a view while one of its boxes paints (the patcher view's). */
t_jgraphics *patcherview_get_jgraphics(object *view);

static inline t_jrgba boxkit_rgba(const double c[4])
{
    t_jrgba out;
    out.red = c[0];
    out.green = c[1];
    out.blue = c[2];
    out.alpha = c[3];
    return out;
}

static inline void boxkit_set4(double c[4], double r, double g, double b, double a)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

/* A colour attribute of four doubles at offset, painted and saved, with the interface's colour setter. */
static inline void boxkit_colour(plixclass *c, const char *name, long offset)
{
    object *a = attr_offset_array_new(name, gensym("float64"), 4, 0, NULL, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                      offset);
    if (!a)
        return;
    class_addattr(c, a);
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
}

/* A plain attribute of one value at offset, painted and saved. */
static inline void boxkit_attr(plixclass *c, const char *name, const char *type, long offset)
{
    object *a = attr_offset_new(name, gensym(type), 0, NULL, NULL, offset);
    if (!a)
        return;
    class_addattr(c, a);
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
}

/* Allocates and starts the box: header, its one inlet (the box's object). Null when either fails. */
static inline void *boxkit_alloc(plixclass *c, long flags, long argc, atom *argv)
{
    t_jbox *b = (t_jbox *)object_alloc(c);
    if (!b)
        return NULL;
    if (jbox_new(b, flags | JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(b);
        return NULL;
    }
    b->b_firstin = (object *)b;
    return b;
}

/* Applies the box dictionary of the creation arguments and finishes the box. */
static inline void boxkit_ready(t_jbox *b, long argc, atom *argv)
{
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : NULL;
    if (d)
        attr_dictionary_process(b, d);
    jbox_ready(b);
}

/* The view's paint context and the box's rectangle in it (null when the view paints nothing now). */
static inline t_jgraphics *boxkit_begin(t_jbox *b, object *view, t_rect *r)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (g)
        jbox_get_rect_for_view(b, view, r);
    return g;
}

static inline void boxkit_fill(t_jgraphics *g, const double c[4], double x, double y, double w, double h,
                               double corner)
{
    t_jrgba colour = boxkit_rgba(c);
    if (colour.alpha <= 0)
        return;
    if (corner > 0)
        jgraphics_rectangle_rounded(g, x, y, w, h, corner, corner);
    else
        jgraphics_rectangle(g, x, y, w, h);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_fill(g);
}

/* The box's font (its font attributes; DejaVu Sans at 11 without them). The caller destroys it. */
static inline t_jfont *boxkit_font(t_jbox *b)
{
    symbol *name = jbox_get_fontname(b);
    const double size = jbox_get_fontsize(b);
    return jfont_create(name && name->s_name[0] ? name->s_name : "DejaVu Sans", (b->b_fontface & 2) ? 1 : 0,
                        (b->b_fontface & 1) ? 1 : 0, size > 0 ? size : 11);
}

/* Draws text in the rectangle with the justification bits, wrapped unless nowrap. */
static inline void boxkit_text(t_jgraphics *g, t_jbox *b, const char *text, const double colour[4], double x,
                               double y, double w, double h, long justification, long nowrap)
{
    t_jfont *font;
    t_jtextlayout *layout;
    t_jrgba c = boxkit_rgba(colour);
    if (!text || !text[0] || w <= 0 || h <= 0)
        return;
    font = boxkit_font(b);
    layout = jtextlayout_create();
    if (font && layout) {
        jtextlayout_set(layout, text, font, x, y, w, h, justification, nowrap ? JGRAPHICS_TEXTLAYOUT_NOWRAP : 0);
        jtextlayout_settextcolor(layout, &c);
        jtextlayout_draw(layout, g);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

/* The text of atoms, as a symbol ("set" and the like); the empty symbol without atoms. */
static inline symbol *boxkit_atomstext(long argc, atom *argv)
{
    char *text = NULL;
    long size = 0;
    symbol *s;
    if (argc <= 0 || !argv)
        return gensym("");
    if (argc == 1 && atom_gettype(argv) == A_SYM)
        return atom_getsym(argv);
    if (atom_gettext(argc, argv, &size, &text, ATOM_GETTEXT_NOQUOTE) != 0 || !text)
        return gensym("");
    s = gensym(text);
    sysmem_freeptr(text);
    return s;
}

#endif
