/*
** The patcher's style attributes (its backgrounds and the default colours, justification and font of the boxes
** in it), their entries in the patcher file, the "styledefaults" dictionary of the global style, and how a
** change reaches the boxes. Invariant: every attribute here is read through the style chain, so a patcher's own
** field is the answer only while the patcher holds a local value; each colour has a field of its own. Main
** thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct stylecolor_decl {
    const char *name;
    long offset;           // of the t_jrgba field
    const char *label;     // null: none
    const char *preview;   // null: none
    long flags;
};

#define STYLECOLOR_FIELD(i) (long)(offsetof(t_jpatcher, p_stylecolors) + (i) * sizeof(t_jrgba))

/* In the order of declaration; `bgfillcolor`, `patchlinecolor` and the backgrounds have their own rows below. */
const stylecolor_decl k_stylecolors_plain[] = {
    {"bgcolor", STYLECOLOR_FIELD(JPATCHER_BGCOLOR), "Object Background Color", "rect_fill", 0},
    {"bgfillcolor", STYLECOLOR_FIELD(JPATCHER_BGCOLOR), "Object Background Gradient", "rect_fill", 0},
    {"color", STYLECOLOR_FIELD(JPATCHER_COLOR), "Object Color", nullptr, 0},
    {"elementcolor", STYLECOLOR_FIELD(JPATCHER_ELEMENTCOLOR), "Object Element Color", "circle_frame", 0},
    {"selectioncolor", STYLECOLOR_FIELD(JPATCHER_SELECTIONCOLOR), "Object Selection Color", "rect_fill", 0},
    {"accentcolor", STYLECOLOR_FIELD(JPATCHER_ACCENTCOLOR), "Object Accent Color", "horizontal_lines", 0},
    {"stripecolor", STYLECOLOR_FIELD(JPATCHER_STRIPECOLOR), "Background Stripe Color", "rect_fill", 0},
    {"textcolor", STYLECOLOR_FIELD(JPATCHER_TEXTCOLOR), "Comment Text Color", "text_letter", 0},
    {"textcolor_inverse", STYLECOLOR_FIELD(JPATCHER_TEXTCOLOR_INVERSE), "Object Text Color", "text_letter", 0},
    {"darkcolor", (long)offsetof(t_jpatcher, p_darkcolor), nullptr, nullptr, 0x200},
    {"lightcolor", (long)offsetof(t_jpatcher, p_lightcolor), nullptr, nullptr, 0x200},
    {"patchlinecolor", (long)offsetof(t_jpatcher, p_default_plcolor), "Patchline Color", "diagonal_line", 0},
    {"clearcolor", STYLECOLOR_FIELD(JPATCHER_CLEARCOLOR), "Comment Background Color", "rect_fill", 0},
};

#undef STYLECOLOR_FIELD

/* File key -> attribute, in the order they are written. */
const char *const k_stylecolors_filekeys[][2] = {
    {"default_bgcolor", "bgcolor"},     {"color", "color"},
    {"elementcolor", "elementcolor"},   {"accentcolor", "accentcolor"},
    {"selectioncolor", "selectioncolor"}, {"textcolor", "textcolor"},
    {"textcolor_inverse", "textcolor_inverse"}, {"patchlinecolor", "patchlinecolor"},
    {"clearcolor", "clearcolor"},       {"bgcolor", "locked_bgcolor"},
    {"editing_bgcolor", "editing_bgcolor"}, {"stripecolor", "stripecolor"},
    {"darkcolor", "darkcolor"},         {"lightcolor", "lightcolor"},
};

/* The attributes of the "styledefaults" dictionary, in order; the last two are written but never read. */
const char *const k_styledefaults_attrs[] = {"bgcolor",        "color",           "elementcolor",  "accentcolor",
                                             "selectioncolor", "textcolor",       "textcolor_inverse",
                                             "patchlinecolor", "clearcolor",      "locked_bgcolor",
                                             "editing_bgcolor", "stripecolor",    "darkcolor",     "lightcolor"};
constexpr size_t STYLEDEFAULTS_READ = 12;

void stylecolors_labels(plixclass *c, const char *name, const char *label, const char *preview)
{
    const style_symbols &y = style_syms();
    if (label) {
        atom a;
        atom_setsym(&a, gensym(label));
        class_attr_addattr_atoms(c, name, "label", y.symbol_t, 0, 1, &a);
        atom_setsym(&a, gensym("Color"));
        class_attr_addattr_atoms(c, name, "category", y.symbol_t, 0, 1, &a);
    }
    if (preview)
        class_attr_addattr_parse(c, name, "preview", y.symbol_t, 0, preview);
}

/* The keys of the global style's `bgfillcolor` fill as "bgfillcolor_<key>" entries of d. */
void styledefaults_append_fill(t_dictionary *d)
{
    t_style *g = style_getglobal();
    if (!g)
        return;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    long n = 0;
    atom *v = nullptr;
    atom room[1];
    v = room;
    n = 1;
    if (style_getvalueof_locked(g, gensym("bgfillcolor"), gensym("bgfillcolor"), style_syms().dflt, &n, &v,
                                nullptr) != PLIX_ERR_NONE ||
        n != 1 || !atomisdictionary(v))
        return;
    fill_appendtodictionary((t_dictionary *)atom_getobj(v), gensym("bgfillcolor"), d);
}

/* A style attribute the patcher writes itself (its file keys and colour entries): never among the attributes
   a subpatcher's box saves of it. */
void stylecolors_setstyle(plixclass *c, const char *name)
{
    class_attr_addattr_parse(c, name, "save", style_syms().long_t, 0, "0");
    class_attr_setstyle(c, name);
}

void stylecolors_box_changed(t_jbox *b, symbol *attrname)
{
    static symbol *const font_attrs[] = {gensym("textjustification"), gensym("fontface"), gensym("fontsize"),
                                         gensym("fontname")};
    for (symbol *s : font_attrs) {
        if (s != attrname)
            continue;
        object *o = jbox_get_object((object *)b);
        object *target = o ? o : (object *)b;
        if (zgetfn(target, csym_fontchanged))
            object_method(target, csym_fontchanged, attrname);
        break;
    }
    jbox_redraw(b);
}

} // namespace

extern "C" {

t_plixerr jpatcher_attr_setpatchlinecolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 3 || !argv)
        return PLIX_ERR_NONE;
    // The field is also the cord colour the object defaults give the patcher: a value that only repeats the
    // inherited one (the style setter passes those on too) leaves it alone.
    if (!(inheritab_getflags((object *)x, gensym("patchlinecolor")) & 1)) {
        atom buf[4];
        long n = 4;
        atom *v = buf;
        object *attr = object_attr_get(x, gensym("patchlinecolor"));
        if (attr && object_style_getter((object *)x, attr, &n, &v) == PLIX_ERR_NONE && n == argc &&
            style_color_equal(n, v, argc, argv))
            return PLIX_ERR_NONE;
    }
    atoms_to_jrgba(argc, argv, &x->p_default_plcolor);
    jpatcher_updatelines(x);
    return PLIX_ERR_NONE;
}

void jpatcher_class_style_init(plixclass *c)
{
    if (!c)
        return;
    const style_symbols &y = style_syms();
    for (const stylecolor_decl &d : k_stylecolors_plain) {
        if (class_attr_get(c, gensym(d.name)))
            continue;
        const bool plines = std::string(d.name) == "patchlinecolor";
        object *a = attr_offset_array_new(d.name, y.float64_t, 4, d.flags, nullptr,
                                          plines ? PLIX_METHOD(jpatcher_attr_setpatchlinecolor) : nullptr, 0,
                                          d.offset);
        if (!a || class_addattr(c, a) != PLIX_ERR_NONE) {
            if (a)
                object_free(a);
            continue;
        }
        class_attr_addattr_parse(c, d.name, "paint", y.long_t, 0, "1");
        if (d.flags & 0x200)
            class_attr_addattr_parse(c, d.name, "invisible", y.long_t, 0, "1");
        else
            class_attr_addattr_parse(c, d.name, "style", y.symbol_t, 0, "rgba");
        stylecolors_labels(c, d.name, d.label, d.preview);
        stylecolors_setstyle(c, d.name);
        if (std::string(d.name) == "bgfillcolor")
            class_attr_setfill(c, "bgfillcolor", 0);
    }
    // The two backgrounds are the patcher's own attributes already, with their own setters: made style
    // attributes, the style setter calls those for the patcher's own value, and the views read the chain.
    for (const char *name : {"locked_bgcolor", "editing_bgcolor"}) {
        if (!class_attr_get(c, gensym(name)))
            continue;
        stylecolors_labels(c, name,
                           *name == 'l' ? "Locked Patcher Background Color" : "Unlocked Patcher Background Color",
                           "rect_fill");
        stylecolors_setstyle(c, name);
    }
    if (!class_attr_get(c, gensym("textjustification"))) {
        object *a = attr_offset_new("textjustification", y.char_t, 0, nullptr, nullptr,
                                    (long)offsetof(t_jpatcher, p_textjustification));
        if (a && class_addattr(c, a) == PLIX_ERR_NONE) {
            class_attr_addattr_parse(c, "textjustification", "label", y.symbol_t, 0, "\"Text Justification\"");
            class_attr_addattr_parse(c, "textjustification", "category", y.symbol_t, 0, "Font");
            class_attr_addattr_parse(c, "textjustification", "style", y.symbol_t, 0, "enumindex");
            class_attr_addattr_parse(c, "textjustification", "enumvals", y.symbol_t, 0, "left center right");
            stylecolors_setstyle(c, "textjustification");
        } else if (a) {
            object_free(a);
        }
    }
    stylecolors_setstyle(c, "fontname");
    stylecolors_setstyle(c, "fontface");
    stylecolors_setstyle(c, "fontsize");
}

void jpatcher_stylecolors_appendtodictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    for (const auto &k : k_stylecolors_filekeys) {
        symbol *attr = gensym(k[1]);
        if (!(inheritab_getflags((object *)x, attr) & 1))
            continue;
        double v[4] = {0, 0, 0, 1};
        if (object_attr_getdouble_array(x, attr, 4, v) != 4)
            continue;
        atom a[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(a + i, v[i]);
        dictionary_appendatoms(d, gensym(k[0]), 4, a);
    }
    symbol *fill = gensym("bgfillcolor");
    if (inheritab_getflags((object *)x, fill) & 1) {
        object_attr_lock(x);
        long n = 0;
        atom *v = nullptr;
        if (object_attr_getvalueof(x, fill, &n, &v) == PLIX_ERR_NONE && n == 1 && atomisdictionary(v))
            fill_appendtodictionary((t_dictionary *)atom_getobj(v), fill, d);
        if (v)
            sysmem_freeptr(v);
        object_attr_unlock(x);
    }
}

void jpatcher_stylecolors_fromdictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    for (const auto &k : k_stylecolors_filekeys) {
        // The locked background is written as "bgcolor" (the attribute of that name is the boxes' background):
        // read back from there when the dictionary has no "locked_bgcolor", or a saved background would come
        // back as the patcher's field only and be lost at the next save.
        const char *key = k[0];
        if (std::string(k[1]) == "locked_bgcolor")
            key = dictionary_hasentry(d, gensym("locked_bgcolor")) ? "locked_bgcolor" : "bgcolor";
        // Only keys the file holds: a value taken from the class's prototype would come back as a local copy of
        // the inherited colour and be written into every patcher saved after.
        if (dictionary_hasentry(d, gensym(key)))
            dictionary_getattribute(d, gensym(key), gensym(k[1]), (object *)x);
    }
    fill_fromdictionary((object *)x, gensym("bgfillcolor"), d, 1);
}

void jpatcher_style_attrchanged(t_jpatcher *x, symbol *attrname)
{
    if (!x || !attrname || !x->p_boxes)
        return;
    std::vector<void *> boxes((size_t)linklist_getsize(x->p_boxes));
    t_atom_long got = boxes.empty() ? 0 : linklist_makearray(x->p_boxes, boxes.data(), (long)boxes.size());
    for (t_atom_long i = 0; i < got; i++)
        stylecolors_box_changed((t_jbox *)boxes[(size_t)i], attrname);
}

void jpatcher_redraw_cb(t_jbox *b)
{
    if (b)
        jbox_redraw(b);
}

void style_defaultcolors_appendtodictionary(t_dictionary *d)
{
    t_style *g = style_getglobal();
    if (!d || !g)
        return;
    for (const char *name : k_styledefaults_attrs) {
        long n = 0;
        atom *v = nullptr;
        if (style_getvalueof(g, gensym(name), gensym(name), style_syms().dflt, &n, &v, nullptr) == PLIX_ERR_NONE &&
            n > 0)
            dictionary_appendatoms(d, gensym(name), n, v);
        if (v)
            sysmem_freeptr(v);
    }
    styledefaults_append_fill(d);
}

void style_defaultcolors_fromdictionary(t_dictionary *d)
{
    t_style *g = style_getglobal();
    if (!d || !g)
        return;
    for (size_t i = 0; i < STYLEDEFAULTS_READ; i++) {
        long n = 0;
        atom *v = nullptr;
        if (dictionary_getatoms(d, gensym(k_styledefaults_attrs[i]), &n, &v) == PLIX_ERR_NONE && n > 0 && v) {
            std::vector<atom> copy(v, v + n);
            // style table changed
            style_setvalueof(g, gensym(k_styledefaults_attrs[i]), style_syms().dflt, n, copy.data());
        }
    }
    t_dictionary *fill = dictionary_new();
    if (!fill)
        return;
    const style_symbols &y = style_syms();
    symbol *type = nullptr;
    dictionary_getdefsym(d, gensym("bgfillcolor_type"), &type, y.gradient);
    dictionary_appendsym(fill, y.type, type ? type : y.gradient);
    long n = 0;
    atom *v = nullptr;
    if (dictionary_getatoms(d, gensym("bgfillcolor_color1"), &n, &v) != PLIX_ERR_NONE)
        n = 0;
    dictionary_appendatoms(fill, y.color1, n, v);
    n = 0;
    v = nullptr;
    if (dictionary_getatoms(d, gensym("bgfillcolor_color2"), &n, &v) != PLIX_ERR_NONE)
        n = 0;
    dictionary_appendatoms(fill, y.color2, n, v);
    dictionary_appendatoms(fill, y.color, n, v);
    double angle = 270, proportion = 0.39;
    dictionary_getdeffloat(d, gensym("bgfillcolor_angle"), &angle, 270);
    dictionary_getdeffloat(d, gensym("bgfillcolor_proportion"), &proportion, 0.39);
    dictionary_appendfloat(fill, y.angle, angle);
    dictionary_appendfloat(fill, y.proportion, proportion);
    atom a;
    atom_setobj(&a, fill);
    style_setvalueof(g, gensym("bgfillcolor"), y.dflt, 1, &a);   // style table changed: stores a clone
    object_free(fill);
}

} // extern "C"
