/*
** The panel's one-line label box (browserlabel.h). Invariants: l_text is never null; l_textcolor holds four
** components, each read back as it was set.
*/
#include "ui/windows/filebrowser/browserlabel.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <cassert>
#include <cstddef>

// A named namespace: the layer compiles its sources in batches, where every source's anonymous names meet.
namespace browserlabel_detail {

// A line of text in a box. The t_jbox must stay the first member, because the same pointer is used
// as an object, as a box and as this struct. l_text is an interned symbol, so it is never freed
// here.
struct t_browserlabel {
    t_jbox l_box;
    symbol *l_text;
    double l_textcolor[4];
};

// A round mark that is either chosen or not; m_value holds 0 or 1. As with the label, the box has
// to come first.
struct t_browsermark {
    t_jbox m_box;
    t_atom_long m_value;
    double m_color[4];
};

// Each stays null until its class is registered. The constructors and the type checks test them,
// so nothing is made or cast before that.
plixclass *s_class = nullptr;
plixclass *s_markclass = nullptr;

// Compares the class pointer itself, so an object of another class gives null and is not read as a
// label.
t_browserlabel *as_label(object *o)
{
    return o && s_class && object_class(o) == s_class ? (t_browserlabel *)o : nullptr;
}

void bl_set(t_browserlabel *x, symbol *, long ac, atom *av)
{
    // Filled by atom_gettext, and this function's to free. The text goes through gensym, which
    // keeps its own copy, so the buffer can be released below.
    char *text = nullptr;
    long size = 0;
    if (ac > 0 && av && atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && text) {
        x->l_text = gensym(text);
    } else {
        // No atoms, or a failed conversion, clears the label with the empty symbol and not with
        // null, as bl_paint asserts a non-null text and reads its first character.
        x->l_text = csym_emptyname;
    }
    if (text)
        sysmem_freeptr(text);
    jbox_redraw(&x->l_box);
}

t_plixerr bl_settextcolor(t_browserlabel *x, object *attr, long ac, atom *av)
{
    // The shared setter writes the four components; this wrapper exists to add the redraw. Its
    // error is handed back to the caller unchanged.
    const t_plixerr err = jgraphics_attr_setrgba(x, attr, ac, av);
    jbox_redraw(&x->l_box);
    return err;
}

void bl_paint(t_browserlabel *x, object *view)
{
    assert(x->l_text);
    t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
    t_rect r{};
    // An empty text ends here, before a font or a layout is made for nothing.
    if (!g || jbox_get_rect_for_view(&x->l_box, view, &r) != PLIX_ERR_NONE || !x->l_text->s_name[0])
        return;
    symbol *family = jbox_get_fontname(&x->l_box);
    const double size = jbox_get_fontsize(&x->l_box);
    // A box without a font name or with a size of 0 still gets readable text, in the default
    // family at 11.
    t_jfont *font = jfont_create(family && family->s_name[0] ? family->s_name : "DejaVu Sans", 0, 0,
                                 size > 0 ? size : 11);
    t_jtextlayout *layout = jtextlayout_create();
    // Either of the two may have failed, so drawing needs both, while each is destroyed under its
    // own test below.
    if (font && layout) {
        const t_jrgba c = {x->l_textcolor[0], x->l_textcolor[1], x->l_textcolor[2], x->l_textcolor[3]};
        // The text area starts at 0, 0: drawing is relative to the box, and only the width and
        // height of its rectangle are used.
        jtextlayout_set(layout, x->l_text->s_name, font, 0, 0, r.width, r.height,
                        JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP);
        jtextlayout_settextcolor(layout, &c);
        jtextlayout_draw(layout, g);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void *bl_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_class)
        return nullptr;
    auto *x = static_cast<t_browserlabel *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Both grow flags let the box be resized in either direction; the font flag matches the one
    // given to jbox_initclass.
    if (jbox_new(&x->l_box, JBOX_NODRAWBOX | JBOX_GROWBOTH | JBOX_FONTATTR, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->l_box.b_firstin = &x->l_box.b_ob;
    // The defaults go in before the dictionary is read, so that saved attributes replace them. Set
    // afterwards, they would wipe out a saved text colour.
    x->l_text = csym_emptyname;
    x->l_textcolor[0] = x->l_textcolor[1] = x->l_textcolor[2] = 0.1;
    x->l_textcolor[3] = 1;
    attr_dictionary_process(x, d);
    // Set after the dictionary, so a saved value cannot make the label take clicks.
    x->l_box.b_ignoreclick = 1;
    // Comes last, when the fields are filled in, because the box may be used from here on.
    jbox_ready(&x->l_box);
    return x;
}

void bl_free(t_browserlabel *x)
{
    jbox_free(&x->l_box);
}

/* ---- the mark ---- */

void bm_int(t_browsermark *x, t_atom_long n)
{
    // Any number but 0 counts as chosen: -3 is stored as 1. Readers can therefore compare with 1.
    x->m_value = n != 0 ? 1 : 0;
    jbox_redraw(&x->m_box);
}

t_plixerr bm_setcolor(t_browsermark *x, object *attr, long ac, atom *av)
{
    const t_plixerr err = jgraphics_attr_setrgba(x, attr, ac, av);
    jbox_redraw(&x->m_box);
    return err;
}

// A ring in the mark's colour; chosen, a dot inside it too.
void bm_paint(t_browsermark *x, object *view)
{
    t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->m_box, view, &r) != PLIX_ERR_NONE)
        return;
    // The largest circle that fits, less one unit on each side so that the ring's line is not cut
    // off at the edge. A rectangle 20 by 12 gives d = 10, left = 5 and top = 1.
    const double d = (r.width < r.height ? r.width : r.height) - 2;
    // With a side of 2 or less no circle is left to draw.
    if (d <= 0)
        return;
    const double left = (r.width - d) / 2, top = (r.height - d) / 2;
    const t_jrgba c = {x->m_color[0], x->m_color[1], x->m_color[2], x->m_color[3]};
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_set_line_width(g, 1);
    jgraphics_ellipse(g, left, top, d, d);
    jgraphics_stroke(g);
    if (x->m_value) {
        // The dot is 0.6 of the ring's width, set in by 0.2 on each side, so both share a centre.
        // With d = 10, left = 5 and top = 1 it starts at 7, 3 and is 6 wide, centred on 10, 6 like
        // the ring.
        jgraphics_ellipse(g, left + d * 0.2, top + d * 0.2, d * 0.6, d * 0.6);
        jgraphics_fill(g);
    }
}

void *bm_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_markclass)
        return nullptr;
    auto *x = static_cast<t_browsermark *>(object_alloc(s_markclass));
    if (!x)
        return nullptr;
    if (jbox_new(&x->m_box, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->m_box.b_firstin = &x->m_box.b_ob;
    // The same order as for the label: defaults, then the dictionary, then the click flag, and
    // jbox_ready at the end.
    x->m_value = 0;
    x->m_color[0] = x->m_color[1] = x->m_color[2] = 0.3;
    x->m_color[3] = 1;
    attr_dictionary_process(x, d);
    x->m_box.b_ignoreclick = 1;
    jbox_ready(&x->m_box);
    return x;
}

void bm_free(t_browsermark *x)
{
    jbox_free(&x->m_box);
}

void bm_getvalue(t_browsermark *x, t_atom_long *out)
{
    // Answers through the pointer; a null pointer is ignored.
    if (out)
        *out = x->m_value;
}

} // namespace browserlabel_detail

PLIX_EXTERN_C_BEGIN

namespace browserlabel_detail {

void browserlabel_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("browserlabel", PLIX_METHOD(bl_new), PLIX_METHOD(bl_free), (long)sizeof(t_browserlabel),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    // The constructors take their arguments as a dictionary and return null without one, so both
    // classes carry this flag.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(bl_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bl_set), "set", A_GIMME, 0);
    if (object *a = attr_offset_array_new("textcolor", csym_float64, 4, 0, nullptr, PLIX_METHOD(bl_settextcolor), 0,
                                          (long)offsetof(t_browserlabel, l_textcolor)))
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    // Describes an attribute that already exists, so it has to follow class_addattr.
    class_attr_addattr_parse(c, "textcolor", "style", csym_symbol, 0, "rgba");
    class_register(csym_box, c);
    // Assigned once the class is complete and registered, since a non-null value is what lets
    // bl_new allocate.
    s_class = c;

    plixclass *m = class_new("browsermark", PLIX_METHOD(bm_new), PLIX_METHOD(bm_free), (long)sizeof(t_browsermark),
                             nullptr, A_GIMME, 0);
    if (!m)
        return;
    m->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(m, 0);
    class_addmethod(m, PLIX_METHOD(bm_paint), "paint", A_CANT, 0);
    class_addmethod(m, PLIX_METHOD(bm_int), "int", A_LONG, 0);
    class_addmethod(m, PLIX_METHOD(bm_getvalue), "getvalue", A_CANT, 0);
    if (object *a = attr_offset_array_new("color", csym_float64, 4, 0, nullptr, PLIX_METHOD(bm_setcolor), 0,
                                          (long)offsetof(t_browsermark, m_color)))
        if (class_addattr(m, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(m, "color", "style", csym_symbol, 0, "rgba");
    class_register(csym_box, m);
    s_markclass = m;
}

long browsermark_value(object *mark)
{
    // Gives 1 for a chosen mark, 0 for one not chosen and -1 for anything that is no mark, null
    // included. Test for 1, as -1 also counts as true.
    return mark && s_markclass && object_class(mark) == s_markclass ? (long)((t_browsermark *)mark)->m_value : -1;
}

symbol *browserlabel_text(object *label)
{
    t_browserlabel *x = as_label(label);
    return x ? x->l_text : nullptr;
}

} // namespace browserlabel_detail

PLIX_EXTERN_C_END
