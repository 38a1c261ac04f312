/*
** The stand-in text field: keeps a box's text, colour, justification and editing state, and measures the text
** in the box's font with the headless text measurement, inside fixed margins. It holds its box without a
** reference (the box frees its text field first). The text field seams' defaults call it, so it serves until
** the ui installs the view's text field, and keeps serving the fields made before that.
** The last two layouts are kept with everything they were measured from (the text's serial, font, size, face,
** wrap and width): measuring is a pure function of those, so an equal request is answered from them.
*/
#include "patcher/box/textfield.h"

#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

/* Text margins: left, top, right, bottom. */
const double k_left = 4, k_top = 2, k_right = 4, k_bottom = 2;
const double k_defaultsize = 12;

/* A layout measured, and what from. */
struct tf_layout {
    bool valid;
    long textserial;
    symbol *font;
    double size;
    long face;
    long wrap;
    double width;
    t_textmeasure m;
};

typedef struct _tfstandin {
    object tf_ob;
    t_jbox *tf_box;
    char *tf_text;                  /* owned, never null after construction */
    t_jrgba tf_textcolor;
    long tf_justification;
    long tf_editing;
    long tf_useellipsis;
    long tf_textchanged;
    long tf_textserial;             /* moves on with every text set */
    tf_layout tf_layouts[2];        /* the last two measured (zeroed: none) */
    int tf_nextlayout;              /* the one to replace next */
} t_tfstandin;

plixclass *s_standin_class = nullptr;

t_tfstandin *standin(object *tf)
{
    return tf && s_standin_class && object_class(tf) == s_standin_class ? reinterpret_cast<t_tfstandin *>(tf) : nullptr;
}

void *tf_new(symbol *, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    t_tfstandin *x = static_cast<t_tfstandin *>(object_alloc(s_standin_class));
    if (!x)
        return nullptr;
    x->tf_box = static_cast<t_jbox *>(atom_getobj(argv));
    x->tf_text = static_cast<char *>(sysmem_newptrclear(1));
    x->tf_textcolor = t_jrgba{0, 0, 0, 1};
    x->tf_justification = TEXTFIELD_JUST_LEFT;
    return x;
}

void tf_free(t_tfstandin *x)
{
    sysmem_freeptr(x->tf_text);
}

void tf_settext(object *tf, const char *text)
{
    t_tfstandin *x = standin(tf);
    if (!x)
        return;
    size_t n = text ? strlen(text) : 0;
    char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (!copy)
        return;   // keep the old text rather than lose both
    if (n)
        memcpy(copy, text, n);
    copy[n] = 0;
    sysmem_freeptr(x->tf_text);
    x->tf_text = copy;
    x->tf_textserial++;
}

const char *tf_gettext(object *tf)
{
    t_tfstandin *x = standin(tf);
    return x ? x->tf_text : nullptr;
}

void tf_settextcolor(object *tf, const t_jrgba *c)
{
    if (t_tfstandin *x = standin(tf))
        x->tf_textcolor = *c;
}

void tf_gettextcolor(object *tf, t_jrgba *c)
{
    if (t_tfstandin *x = standin(tf))
        *c = x->tf_textcolor;
}

void tf_setjustification(object *tf, long j)
{
    if (t_tfstandin *x = standin(tf))
        x->tf_justification = j;
}

long tf_getjustification(object *tf)
{
    t_tfstandin *x = standin(tf);
    return x ? x->tf_justification : 0;
}

long tf_isediting(object *tf)
{
    t_tfstandin *x = standin(tf);
    return x ? x->tf_editing : 0;
}

long tf_getuseellipsis(object *tf)
{
    t_tfstandin *x = standin(tf);
    return x ? x->tf_useellipsis : 0;
}

void tf_textchanged(object *tf)
{
    if (t_tfstandin *x = standin(tf))
        x->tf_textchanged++;
}

void measure(t_tfstandin *x, long wrap, double width, t_textmeasure *m)
{
    t_jbox *b = x->tf_box;
    symbol *fontname = b ? b->b_fontname : nullptr;
    const char *font = fontname ? fontname->s_name : nullptr;
    double size = b && b->b_fontsize > 0 ? b->b_fontsize : k_defaultsize;
    long face = b ? b->b_fontface : 0;
    for (const tf_layout &l : x->tf_layouts)
        if (l.valid && l.textserial == x->tf_textserial && l.font == fontname && l.size == size && l.face == face &&
            l.wrap == wrap && l.width == width) {
            *m = l.m;
            return;
        }
    textmeasure_layout(font, size, face, x->tf_text, wrap, width - k_left - k_right, m);
    tf_layout &l = x->tf_layouts[x->tf_nextlayout];
    x->tf_nextlayout ^= 1;
    l = {true, x->tf_textserial, fontname, size, face, wrap, width, *m};
}

void tf_getlayoutinfo(object *tf, long wrap, double *width, double *height, long *lines, double *minwidth,
                      double *minheight)
{
    t_tfstandin *x = standin(tf);
    if (!x)
        return;
    t_textmeasure m;
    measure(x, wrap, width ? *width : 0, &m);
    if (width)
        *width = m.width + k_left + k_right;
    if (height)
        *height = m.height + k_top + k_bottom;
    if (lines)
        *lines = m.lines;
    if (minwidth)
        *minwidth = m.minwidth + k_left + k_right;
    if (minheight)
        *minheight = m.lineheight + k_top + k_bottom;
}

void tf_sizeboxtofittext(object *tf, symbol *which, double minwidth, double maxwidth)
{
    t_tfstandin *x = standin(tf);
    if (!x || !x->tf_box)
        return;
    t_textmeasure m;
    measure(x, 0, 0, &m);
    double w = std::ceil(m.width + k_left + k_right);
    if (w > maxwidth)
        w = maxwidth;
    if (w < minwidth)
        w = minwidth;
    measure(x, 1, w, &m);
    t_rect r = {0, 0, 0, 0};
    jbox_getrect(x->tf_box, which, &r);
    jbox_setrect(x->tf_box, which, r.x, r.y, w, std::ceil(m.height + k_top + k_bottom));
}

} // namespace

extern "C" {

void textfield_settext(object *tf, const char *text)
{
    if (tf)
        g_textfield_seams.settext(tf, text);
}

const char *textfield_gettext(object *tf)
{
    const char *t = tf ? g_textfield_seams.gettext(tf) : nullptr;
    return t ? t : "";
}

void textfield_settextcolor(object *tf, const t_jrgba *c)
{
    if (tf && c)
        g_textfield_seams.settextcolor(tf, c);
}

void textfield_gettextcolor(object *tf, t_jrgba *c)
{
    if (tf && c)
        g_textfield_seams.gettextcolor(tf, c);
}

void textfield_setjustification(object *tf, long j)
{
    if (tf)
        g_textfield_seams.setjustification(tf, j);
}

long textfield_getjustification(object *tf)
{
    return tf ? g_textfield_seams.getjustification(tf) : 0;
}

long textfield_isediting(object *tf)
{
    return tf ? g_textfield_seams.isediting(tf) : 0;
}

long textfield_getuseellipsis(object *tf)
{
    return tf ? g_textfield_seams.getuseellipsis(tf) : 0;
}

long textfield_getdontsave(object *tf)
{
    return tf ? g_textfield_seams.getdontsave(tf) : 0;
}

void textfield_textchanged(object *tf)
{
    if (tf)
        g_textfield_seams.textchanged(tf);
}

void textfield_getlayoutinfo(object *tf, long wrap, double *width, double *height, long *lines, double *minwidth,
                             double *minheight)
{
    if (lines)
        *lines = 0;
    if (minwidth)
        *minwidth = 0;
    if (minheight)
        *minheight = 0;
    if (tf)
        g_textfield_seams.getlayoutinfo(tf, wrap, width, height, lines, minwidth, minheight);
}

void textfield_sizeboxtofittext(object *tf, symbol *which, double minwidth, double maxwidth)
{
    if (tf)
        g_textfield_seams.sizeboxtofittext(tf, which, minwidth, maxwidth);
}

void textfield_standin_setup(void)
{
    if (s_standin_class)
        return;
    plixclass *c = class_new("textfield", PLIX_METHOD(tf_new), PLIX_METHOD(tf_free),
                             static_cast<long>(sizeof(t_tfstandin)), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(tf_textchanged), "textchanged", A_CANT, 0);
    class_register(csym_nobox, c);
    s_standin_class = c;
}

/* The box code's calls while no view's text field is installed: the seam defaults call these. */
void textfield_standin_settext(object *tf, const char *text)
{
    tf_settext(tf, text);
}

const char *textfield_standin_gettext(object *tf)
{
    return tf_gettext(tf);
}

void textfield_standin_settextcolor(object *tf, const t_jrgba *c)
{
    tf_settextcolor(tf, c);
}

void textfield_standin_gettextcolor(object *tf, t_jrgba *c)
{
    tf_gettextcolor(tf, c);
}

void textfield_standin_setjustification(object *tf, long j)
{
    tf_setjustification(tf, j);
}

long textfield_standin_getjustification(object *tf)
{
    return tf_getjustification(tf);
}

long textfield_standin_isediting(object *tf)
{
    return tf_isediting(tf);
}

long textfield_standin_getuseellipsis(object *tf)
{
    return tf_getuseellipsis(tf);
}

long textfield_standin_getdontsave(object *tf)
{
    return tf && object_attr_get(tf, csym_dontsave) ? (long)object_attr_getlong(tf, csym_dontsave) : 0;
}

void textfield_standin_textchanged(object *tf)
{
    tf_textchanged(tf);
}

void textfield_standin_getlayoutinfo(object *tf, long wrap, double *width, double *height, long *lines,
                                     double *minwidth, double *minheight)
{
    tf_getlayoutinfo(tf, wrap, width, height, lines, minwidth, minheight);
}

void textfield_standin_sizeboxtofittext(object *tf, symbol *which, double minwidth, double maxwidth)
{
    tf_sizeboxtofittext(tf, which, minwidth, maxwidth);
}

object *textfield_standin_new(t_jbox *box)
{
    if (!s_standin_class || !box)
        return nullptr;
    atom a;
    atom_setobj(&a, reinterpret_cast<object *>(box));
    return static_cast<object *>(tf_new(nullptr, 1, &a));
}

void textfield_standin_setediting(object *tf, long editing)
{
    if (t_tfstandin *x = standin(tf))
        x->tf_editing = editing;
}

void textfield_standin_setuseellipsis(object *tf, long on)
{
    if (t_tfstandin *x = standin(tf))
        x->tf_useellipsis = on;
}

long textfield_standin_textchangedcount(object *tf)
{
    t_tfstandin *x = standin(tf);
    return x ? x->tf_textchanged : 0;
}

} // extern "C"
