/*
** The attributes every box class gets from the box header, added in one fixed order (the inspector and the
** saved box entry list them in that order), with their getters, setters and attribute-attributes, and the
** box palette. Every header attribute is marked "jboxattr" 1 and carries ATTRFLAG_BOXATTR (for five of them
** the mark is on the "jboxattr" attribute-attribute instead). Main thread only.
*/
#include "patcher/box/jbox_private.h"
#include "patcher/box/textfield.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

const jbox_symbols &S() { return jbox_syms(); }

/* ---- The box palette: 8-bit entries, alpha 255 ---- */
const unsigned char k_palette[16][3] = {
    {255, 255, 255}, {204, 156, 97}, {255, 189, 156}, {204, 140, 140}, {255, 156, 156}, {255, 227, 23},
    {40, 204, 140},  {74, 156, 97},  {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
    {102, 102, 204}, {153, 102, 153}, {255, 92, 174}, {255, 138, 215}};

/* ---- Output helpers: the kernel's caller-array-or-allocate rule ---- */

/* Room for n atoms in the caller's array or a new one; false when there is none. */
bool out_atoms(long n, long *ac, atom **av)
{
    if (!ac || !av)
        return false;
    return atom_alloc_array(n > 0 ? n : 1, ac, av, nullptr) == PLIX_ERR_NONE;
}

t_plixerr out_rect(const t_rect &r, long *ac, atom **av)
{
    if (!out_atoms(4, ac, av))
        return PLIX_ERR_GENERIC;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    *ac = 4;
    return PLIX_ERR_NONE;
}

t_plixerr out_sym(symbol *s, long *ac, atom **av)
{
    if (!out_atoms(1, ac, av))
        return PLIX_ERR_GENERIC;
    atom_setsym(*av, s ? s : S().emptysym);
    *ac = 1;
    return PLIX_ERR_NONE;
}

t_plixerr out_obj(void *o, long *ac, atom **av)
{
    if (!out_atoms(1, ac, av))
        return PLIX_ERR_GENERIC;
    atom_setobj(*av, o);
    *ac = 1;
    return PLIX_ERR_NONE;
}

t_plixerr out_long(t_atom_long v, long *ac, atom **av)
{
    if (!out_atoms(1, ac, av))
        return PLIX_ERR_GENERIC;
    atom_setlong(*av, v);
    *ac = 1;
    return PLIX_ERR_NONE;
}

/* ---- Rectangles, positions and sizes ---- */

t_plixerr set_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, S().presentation_rect, ac, av);
    object_attr_touch(b, S().presentation_rect);
    jbox_setrect_fromatoms(b, S().patching_rect, ac, av);
    object_attr_touch(b, S().patching_rect);
    return PLIX_ERR_NONE;
}

t_plixerr get_presentation_rect(t_jbox *b, void *, long *ac, atom **av)
{
    return out_rect(b->b_presentation ? b->b_presentation_rect : b->b_patching_rect, ac, av);
}

t_plixerr set_presentation_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, S().presentation_rect, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_patching_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, S().patching_rect, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_presentation_position(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, S().presentation_rect, ac < 2 ? ac : 2, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_patching_position(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, S().patching_rect, ac < 2 ? ac : 2, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_position(t_jbox *b, void *attr, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    long n = ac < 2 ? ac : 2;
    set_presentation_position(b, attr, n, av);
    return set_patching_position(b, attr, n, av);
}

t_plixerr set_size_of(t_jbox *b, symbol *which, long ac, atom *av)
{
    if (!b || !av || ac != 2)
        return PLIX_ERR_GENERIC;
    t_rect r;
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x, r.y, atom_getfloat(av), atom_getfloat(av + 1));
    return PLIX_ERR_NONE;
}

t_plixerr set_presentation_size(t_jbox *b, void *, long ac, atom *av)
{
    return set_size_of(b, S().presentation_rect, ac, av);
}

t_plixerr set_patching_size(t_jbox *b, void *, long ac, atom *av)
{
    return set_size_of(b, S().patching_rect, ac, av);
}

t_plixerr set_size(t_jbox *b, void *attr, long ac, atom *av)
{
    t_plixerr r = set_presentation_size(b, attr, ac, av);
    if (r)
        return r;
    return set_patching_size(b, attr, ac, av);
}

/* ---- Identity and structure (read-only) ---- */

t_plixerr get_plixclass(t_jbox *b, void *, long *ac, atom **av)
{
    return out_sym(object_classname(jbox_getobject(b)), ac, av);
}

t_plixerr get_object(t_jbox *b, void *, long *ac, atom **av)
{
    return out_obj(jbox_getobject(b), ac, av);
}

t_plixerr get_plixfilename(t_jbox *b, void *, long *ac, atom **av)
{
    plixclass *c = object_class(jbox_getobject(b));
    return out_sym(c ? c->c_filename : nullptr, ac, av);
}

t_plixerr get_description(t_jbox *b, void *, long *ac, atom **av)
{
    return out_sym(jbox_getdescription(b), ac, av);
}

t_plixerr get_nextobject(t_jbox *b, void *, long *ac, atom **av)
{
    return out_obj(jbox_get_nextobject(b), ac, av);
}

t_plixerr get_prevobject(t_jbox *b, void *, long *ac, atom **av)
{
    return out_obj(jbox_get_prevobject(b), ac, av);
}

/* The extra-table carrier may stand first in an inlet list; it is no inlet. */
bool is_inlet(struct inlet *in)
{
    return !object_classname_compare(in, S().obex_container);
}

t_plixerr get_numinlets(t_jbox *b, void *, long *ac, atom **av)
{
    t_atom_long n = b->b_drawfirstin ? 1 : 0;
    for (struct inlet *in = b->b_ob.o_inlet; in; in = in->i_next)
        if (is_inlet(in))
            n++;
    return out_long(n, ac, av);
}

t_plixerr get_numoutlets(t_jbox *b, void *, long *ac, atom **av)
{
    t_atom_long n = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o; o = o->o_next)
        n++;
    return out_long(n, ac, av);
}

t_plixerr get_outlettype(t_jbox *b, void *, long *ac, atom **av)
{
    long n = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o; o = o->o_next)
        n++;
    if (!out_atoms(n, ac, av))
        return PLIX_ERR_GENERIC;
    long i = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o && i < n; o = o->o_next, i++) {
        symbol *t = outlet_gets2(o, nullptr, nullptr);
        atom_setsym(*av + i, t ? t : S().emptysym);
    }
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr get_droprole(t_jbox *b, void *, long *ac, atom **av)
{
    object *target = jbox_getobject(b);
    object *view = b->b_dropview;
    bool locked = view ? object_attr_getlong(view, S().locked) != 0
                       : (b->b_patcher && object_attr_getlong(b->b_patcher, S().locked) != 0);
    long rc = 0;
    atom *rv = nullptr;
    if (locked) {
        if (object_attr_getvalueof(target, S().droprole_locked, &rc, &rv) != 0 || rc <= 0) {
            sysmem_freeptr(rv);
            *ac = 0;
            return PLIX_ERR_NONE;
        }
        if (!out_atoms(rc, ac, av)) {
            sysmem_freeptr(rv);
            return PLIX_ERR_GENERIC;
        }
        std::memcpy(*av, rv, sizeof(atom) * size_t(rc));
        *ac = rc;
        sysmem_freeptr(rv);
        return PLIX_ERR_NONE;
    }
    if (object_attr_getvalueof(target, S().droprole_unlocked, &rc, &rv) != 0 || rc < 0)
        rc = 0;
    if (!out_atoms(rc + 1, ac, av)) {
        sysmem_freeptr(rv);
        return PLIX_ERR_GENERIC;
    }
    atom_setsym(*av, S().box);
    if (rc > 0)
        std::memcpy(*av + 1, rv, sizeof(atom) * size_t(rc));
    *ac = rc + 1;
    sysmem_freeptr(rv);
    return PLIX_ERR_NONE;
}

/* The box atoms in saved form: separators and "$" arguments become symbols. */
t_plixerr get_boxatoms(t_jbox *b, void *, long *ac, atom **av)
{
    t_atombuf *ab = b->b_binbuf;
    if (!ab)
        return PLIX_ERR_GENERIC;
    long n = (long)ab->a_argc;
    if (!out_atoms(n, ac, av))
        return PLIX_ERR_GENERIC;
    char num[32];  // "$", a 64-bit number and a blank
    for (long i = 0; i < n; i++) {
        const atom *a = ab->a_argv + i;
        atom *o = *av + i;
        switch (a->a_type) {
        case A_SEMI:
            atom_setsym(o, S().semicolon);
            break;
        case A_COMMA:
            atom_setsym(o, S().comma);
            break;
        case A_DOLLAR:
            std::snprintf(num, sizeof num, "$%lld ", (long long)a->a_w.w_long);
            atom_setsym(o, gensym(num));
            break;
        case A_DOLLSYM:
            // A symbolic argument may be any length: built whole, never cut.
            atom_setsym(o, gensym((std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str()));
            break;
        default:
            *o = *a;
            break;
        }
    }
    *ac = n;
    return PLIX_ERR_NONE;
}

/* ---- Flags and names ---- */

t_plixerr set_hidden(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    b->b_hidden = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().hidden);
    return PLIX_ERR_NONE;
}

t_plixerr set_background(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    jbox_setbackground(b, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr set_ignoreclick(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    jbox_setignoreclick(b, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr set_varname(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    jbox_setname(b, atom_getsym(av));
    return PLIX_ERR_NONE;
}

t_plixerr set_presentation(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    jbox_setpresentation(b, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr set_opaque(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    b->b_opaque = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().opaque);
    return PLIX_ERR_NONE;
}

t_plixerr set_useimagebuffer(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    b->b_useimagebuffer = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().useimagebuffer);
    return PLIX_ERR_NONE;
}

t_plixerr get_hint(t_jbox *b, void *, long *ac, atom **av)
{
    return out_sym(b->b_hint ? gensym(b->b_hint) : S().emptysym, ac, av);
}

t_plixerr set_hint(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    jbox_set_hintstring(b, atom_getsym(av)->s_name);
    return PLIX_ERR_NONE;
}

t_plixerr get_annotation(t_jbox *b, void *, long *ac, atom **av)
{
    return out_sym(b->b_annotation ? gensym(b->b_annotation) : S().emptysym, ac, av);
}

t_plixerr set_annotation(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    jbox_set_annotation(b, atom_getsym(av)->s_name);
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().annotation);
    return PLIX_ERR_NONE;
}

/* ---- Font and colour ---- */

t_plixerr set_fontname(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    jbox_updatefont(b, S().fontname, atom_getsym(av), b->b_fontface, b->b_textjustification, b->b_fontsize);
    return PLIX_ERR_NONE;
}

t_plixerr set_fontface(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    long face;
    if (atom_gettype(av) == A_SYM) {
        symbol *s = atom_getsym(av);
        face = s == S().bold ? 1 : s == S().italic ? 2 : s == S().bold_italic ? 3 : 0;
    } else if (atom_gettype(av) == A_LONG) {
        face = (long)atom_getlong(av);
    } else {
        return PLIX_ERR_NONE;
    }
    jbox_updatefont(b, S().fontface, b->b_fontname, face, b->b_textjustification, b->b_fontsize);
    return PLIX_ERR_NONE;
}

t_plixerr set_fontsize(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    jbox_setfontsize(b, atom_getfloat(av));
    return PLIX_ERR_NONE;
}

t_plixerr set_textjustification(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    if (atom_gettype(av) == A_LONG)
        jbox_settextjustification(b, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr get_textcolor(t_jbox *b, void *, long *ac, atom **av)
{
    if (!b->b_textfield) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    t_jrgba c = {0, 0, 0, 1};
    textfield_gettextcolor(b->b_textfield, &c);
    if (!out_atoms(4, ac, av))
        return PLIX_ERR_GENERIC;
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    *ac = 4;
    return PLIX_ERR_NONE;
}

t_plixerr set_textcolor(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av || ac < 4 || !b->b_textfield)
        return PLIX_ERR_NONE;
    t_jrgba c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    textfield_settextcolor(b->b_textfield, &c);
    return PLIX_ERR_NONE;
}

t_plixerr set_color(t_jbox *b, void *attr, long ac, atom *av)
{
    return jbox_attrsetcolor(b, attr, ac, av);
}

/* ---- Painter file ---- */

t_plixerr get_jspainterfile(t_jbox *b, void *, long *ac, atom **av)
{
    object *painter = nullptr;
    object_obex_lookup(b, S().jspainter, &painter);
    return out_sym(painter ? object_attr_getsym(painter, S().filename) : S().emptysym, ac, av);
}

t_plixerr set_jspainterfile(t_jbox *b, void *, long ac, atom *av)
{
    if (!b)
        return PLIX_ERR_GENERIC;
    object *painter = nullptr;
    object_obex_lookup(b, S().jspainter, &painter);
    if (painter) {
        object_method(painter, S().resetbox);
        object_obex_chuck(b, S().jspainter);
        object_free(painter);
    }
    symbol *file = (ac > 0 && av) ? atom_getsym(av) : nullptr;
    if (!file || file == S().emptysym)
        return PLIX_ERR_NONE;
    if (!S().js_init_global_vars->s_thing) {
        // The script engine starts with its first object; made outside any box under construction.
        object *savedB = S().pound_B->s_thing, *savedP = S().pound_P->s_thing;
        S().pound_B->s_thing = nullptr;
        S().pound_P->s_thing = nullptr;
        object *js = (object *)object_new_typed(S().box, S().js, 0, nullptr);
        if (js)
            object_free(js);
        S().pound_B->s_thing = savedB;
        S().pound_P->s_thing = savedP;
    }
    atom args[2];
    atom_setobj(args, b);
    atom_setsym(args + 1, file);
    object_new_typed(S().nobox, S().jspainter, 2, args);  // installs itself as the box's painter
    return PLIX_ERR_NONE;
}

/* ---- Class set-up helpers ---- */

enum { SCALAR = 0, VARIABLE = -1 };

/* The setter of every attribute that cannot be set: the attribute calls do not look at the flags themselves. */
t_plixerr set_readonly(t_jbox *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

/* One header attribute: an offset attribute (or an offset array of count values) with the header marks. */
void add(plixclass *c, const char *name, symbol *type, long count, long flags, method get, method set,
         size_t offset, bool markonattrattr = false)
{
    if (flags & (long)ATTRFLAG_NOSET)
        set = PLIX_METHOD(set_readonly);
    long f = flags | (markonattrattr ? 0L : (long)ATTRFLAG_BOXATTR);
    object *a = count > 0 ? attr_offset_array_new(name, type, count, f, get, set, 0, (long)offset)
                          : attr_offset_new(name, type, f, get, set, (long)offset);
    assert(a);
    if (!a)
        return;
    if (class_addattr(c, a) != PLIX_ERR_NONE) {
        object_free(a);
        return;
    }
    class_attr_addattr_parse(c, name, "jboxattr", gensym("long"),
                             markonattrattr ? (long)ATTRFLAG_BOXATTR : 0L, "1");
}

void aa_long(plixclass *c, const char *name, const char *key, long v)
{
    atom a;
    atom_setlong(&a, v);
    class_attr_addattr_atoms(c, name, key, gensym("long"), 0, 1, &a);
}

void aa_sym(plixclass *c, const char *name, const char *key, const char *text)
{
    atom a;
    atom_setsym(&a, gensym(text));
    class_attr_addattr_atoms(c, name, key, gensym("symbol"), 0, 1, &a);
}

void aa_syms(plixclass *c, const char *name, const char *key, std::initializer_list<const char *> texts)
{
    atom a[8];
    long n = 0;
    for (const char *t : texts)
        if (n < 8)
            atom_setsym(a + n++, gensym(t));
    class_attr_addattr_atoms(c, name, key, gensym("symbol"), 0, n, a);
}

/* A "default" in the attribute's own type, so the class prototype holds a value of that type. */
void aa_default(plixclass *c, const char *name, symbol *type, const char *text)
{
    class_attr_addattr_parse(c, name, "default", type, 0, text);
}

void aa_labelled(plixclass *c, const char *name, const char *style, const char *label, const char *category)
{
    if (style)
        aa_sym(c, name, "style", style);
    if (label)
        aa_sym(c, name, "label", label);
    if (category)
        aa_sym(c, name, "category", category);
}

#define OFF(field) offsetof(t_jbox, field)
#define M(f) PLIX_METHOD(f)

} // namespace

extern "C" {

void jbox_palette_color(long n, t_jrgba *out)
{
    if (!out)
        return;
    if (n < 0 || n > 15)
        n = 0;
    out->red = k_palette[n][0] / 255.;
    out->green = k_palette[n][1] / 255.;
    out->blue = k_palette[n][2] / 255.;
    out->alpha = 1.;
}

t_plixerr jbox_attrsetcolor(t_jbox *b, void *, long argc, atom *argv)
{
    if (!b || !argv)
        return PLIX_ERR_GENERIC;
    t_jrgba c;
    switch (argc) {
    case 1:
        jbox_palette_color((long)atom_getlong(argv), &c);
        break;
    case 3:
    case 4:
        c.red = atom_getfloat(argv);
        c.green = atom_getfloat(argv + 1);
        c.blue = atom_getfloat(argv + 2);
        c.alpha = argc == 4 ? atom_getfloat(argv + 3) : 1.;
        break;
    default:
        return PLIX_ERR_GENERIC;
    }
    b->b_color = c;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().color);
    return PLIX_ERR_NONE;
}

static char *copy_text(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char *p = sysmem_newptr(n);
    if (p)
        std::memcpy(p, text, n);
    return p;
}

void jbox_set_hintstring(t_jbox *b, const char *text)
{
    if (!b)
        return;
    char *old = b->b_hint;
    b->b_hint = text && *text ? copy_text(text) : nullptr;
    sysmem_freeptr(old);
}

void jbox_set_annotation(t_jbox *b, const char *text)
{
    if (!b)
        return;
    char *old = b->b_annotation;
    b->b_annotation = text && *text ? copy_text(text) : nullptr;
    sysmem_freeptr(old);
}

void jbox_setignoreclick(t_jbox *b, long flag)
{
    if (!b)
        return;
    char old = b->b_ignoreclick;
    b->b_ignoreclick = flag != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, S().ignoreclick);
    if (old || b->b_ignoreclick)
        object_attr_setdisabled(b, S().annotation, b->b_ignoreclick != 0);
}

void jbox_initclass_attrs(plixclass *c, long flags)
{
    symbol *f64 = gensym("float64"), *chr = gensym("char"), *sym = gensym("symbol"), *obj = gensym("object"),
           *lng = gensym("long"), *atm = gensym("atom");
    const long RO = 0x302, HIDDEN = 0x300;

    add(c, "rect", f64, 4, 0x101, nullptr, M(set_rect), 0);
    add(c, "presentation_rect", f64, 4, 0, M(get_presentation_rect), M(set_presentation_rect),
        OFF(b_presentation_rect));
    aa_labelled(c, "presentation_rect", "rect", "Presentation Rectangle", "Appearance");
    aa_default(c, "presentation_rect", f64, "0. 0. 0. 0.");
    add(c, "patching_rect", f64, 4, 0, nullptr, M(set_patching_rect), OFF(b_patching_rect));
    aa_long(c, "patching_rect", "save", 1);
    aa_labelled(c, "patching_rect", "rect", "Patching Rectangle", "Appearance");
    add(c, "position", f64, 2, 0x101, nullptr, M(set_position), 0);
    add(c, "presentation_position", f64, 2, 0, nullptr, M(set_presentation_position), OFF(b_presentation_rect));
    aa_sym(c, "presentation_position", "alias", "presentation_rect");
    add(c, "patching_position", f64, 2, 0, nullptr, M(set_patching_position), OFF(b_patching_rect));
    aa_sym(c, "patching_position", "alias", "patching_rect");
    add(c, "size", f64, 2, 0x101, nullptr, M(set_size), 0);
    add(c, "presentation_size", f64, 2, 0, nullptr, M(set_presentation_size),
        OFF(b_presentation_rect) + offsetof(t_rect, width));
    aa_sym(c, "presentation_size", "alias", "presentation_rect");
    add(c, "patching_size", f64, 2, 0, nullptr, M(set_patching_size), OFF(b_patching_rect) + offsetof(t_rect, width));
    aa_sym(c, "patching_size", "alias", "patching_rect");
    class_attr_addattr_parse(c, "patching_size", "min", f64, 0, "10. 10.");
    add(c, "plixclass", sym, SCALAR, RO, M(get_plixclass), nullptr, 0);
    aa_long(c, "plixclass", "invisible", 1);
    add(c, "object", obj, SCALAR, RO, M(get_object), nullptr, 0);
    aa_long(c, "object", "invisible", 1);
    add(c, "patcher", obj, SCALAR, RO, nullptr, nullptr, OFF(b_patcher));
    aa_long(c, "patcher", "invisible", 1);
    add(c, "hidden", chr, SCALAR, 0, nullptr, M(set_hidden), OFF(b_hidden));
    aa_long(c, "hidden", "save", 1);
    aa_labelled(c, "hidden", "onoff", "Hide on Lock", "Appearance");
    aa_default(c, "hidden", chr, "0");

    if (flags & (JBOX_TEXTFIELD | JBOX_FONTATTR)) {
        add(c, "fontname", sym, SCALAR, 0, nullptr, M(set_fontname), OFF(b_fontname));
        aa_long(c, "fontname", "save", 1);
        aa_long(c, "fontname", "paint", 1);
        aa_labelled(c, "fontname", "font", "Font Name", "Font");
        add(c, "fontface", chr, SCALAR, 0, nullptr, M(set_fontface), OFF(b_fontface));
        aa_long(c, "fontface", "save", 1);
        aa_long(c, "fontface", "paint", 1);
        aa_sym(c, "fontface", "style", "enumindex");
        aa_syms(c, "fontface", "enumvals", {"regular", "bold", "italic", "bold italic"});
        aa_labelled(c, "fontface", nullptr, "Font Style", "Font");
        add(c, "fontsize", f64, SCALAR, 0, nullptr, M(set_fontsize), OFF(b_fontsize));
        aa_long(c, "fontsize", "save", 1);
        aa_long(c, "fontsize", "paint", 1);
        aa_sym(c, "fontsize", "style", "enum");
        class_attr_addattr_parse(c, "fontsize", "enumvals", atm, 0, "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
        aa_labelled(c, "fontsize", nullptr, "Font Size", "Font");
        add(c, "textcolor", f64, 4, 0, M(get_textcolor), M(set_textcolor), 0);
        aa_labelled(c, "textcolor", "rgba", "Text Color", "Color");
        aa_long(c, "textcolor", "paint", 1);
        aa_long(c, "textcolor", "save", 1);
        add(c, "boxatoms", atm, VARIABLE, 0x202, M(get_boxatoms), nullptr, 0);
        aa_long(c, "boxatoms", "invisible", 1);
    }
    if (flags & JBOX_TEXTJUSTIFICATIONATTR) {
        add(c, "textjustification", chr, SCALAR, 0, nullptr, M(set_textjustification), OFF(b_textjustification));
        aa_long(c, "textjustification", "save", 1);
        aa_long(c, "textjustification", "paint", 1);
        aa_sym(c, "textjustification", "style", "enumindex");
        aa_syms(c, "textjustification", "enumvals", {"left", "center", "right"});
        aa_labelled(c, "textjustification", nullptr, "Text Justification", "Font");
    }
    if (flags & JBOX_LEGACYCOLOR) {
        class_addmethod(c, M(jbox_legacycolormessage), "color", A_GIMME, 0);
        // Kept for old patchers only: the method's entry says so to the documentation tools.
        object *mo = nullptr;
        auto *methods = (struct _hashtab *)class_extra_lookup(c, S().methods);
        if (methods && hashtab_lookup(methods, S().color, &mo) == PLIX_ERR_NONE && mo)
            object_addattr_parse(mo, "undocumented", lng, 0, "1");
    }
    add(c, "hint", sym, SCALAR, 0, M(get_hint), M(set_hint), 0);
    aa_labelled(c, "hint", "text_large_onesymbol", "Hint", "Description");
    if (flags & JBOX_COLOR) {
        add(c, "color", f64, 4, 0, nullptr, M(set_color), OFF(b_color));
        aa_long(c, "color", "save", 1);
        aa_labelled(c, "color", "rgba", "Color", "Color");
    }
    add(c, "nextobject", obj, SCALAR, RO, M(get_nextobject), nullptr, 0);
    aa_long(c, "nextobject", "invisible", 1);
    add(c, "prevobject", obj, SCALAR, RO, M(get_prevobject), nullptr, 0);
    aa_long(c, "prevobject", "invisible", 1);
    add(c, "varname", sym, SCALAR, 0, nullptr, M(set_varname), OFF(b_varname));
    aa_labelled(c, "varname", "filtertext", "Scripting Name", nullptr);
    aa_sym(c, "varname", "filterval", ".:");
    aa_sym(c, "varname", "category", "Name");
    aa_long(c, "varname", "unique", 1);
    add(c, "id", sym, SCALAR, RO, nullptr, nullptr, OFF(b_id));
    aa_long(c, "id", "invisible", 1);
    aa_long(c, "id", "save", 1);
    aa_labelled(c, "id", "text", "Object ID", nullptr);
    add(c, "canhilite", chr, SCALAR, RO, nullptr, nullptr, OFF(b_canhilite));
    aa_long(c, "canhilite", "invisible", 1);
    add(c, "background", chr, SCALAR, 0, nullptr, M(set_background), OFF(b_background));
    aa_long(c, "background", "save", 1);
    aa_labelled(c, "background", "onoff", "Include in Background", "Appearance");
    aa_default(c, "background", chr, "0");
    const bool lockclick = (flags & JBOX_IGNORELOCKCLICK) != 0;
    add(c, "ignoreclick", chr, SCALAR, lockclick ? RO : 0, nullptr, M(set_ignoreclick), OFF(b_ignoreclick));
    aa_long(c, "ignoreclick", "save", 1);
    aa_labelled(c, "ignoreclick", "onoff", "Ignore Click", "Behavior");
    aa_default(c, "ignoreclick", chr, lockclick ? "1" : "0");
    if (lockclick)
        aa_long(c, "ignoreclick", "invisible", 1);
    add(c, "plixfilename", sym, SCALAR, RO, M(get_plixfilename), nullptr, 0);
    aa_long(c, "plixfilename", "invisible", 1);
    add(c, "description", sym, SCALAR, RO, M(get_description), nullptr, 0);
    aa_long(c, "description", "invisible", 1);
    add(c, "drawfirstin", chr, SCALAR, RO, nullptr, nullptr, OFF(b_drawfirstin));
    aa_long(c, "drawfirstin", "invisible", 1);
    add(c, "growy", chr, SCALAR, RO, nullptr, nullptr, OFF(b_growy));
    aa_long(c, "growy", "invisible", 1);
    add(c, "growboth", chr, SCALAR, RO, nullptr, nullptr, OFF(b_growboth));
    aa_long(c, "growboth", "invisible", 1);
    add(c, "nogrow", chr, SCALAR, RO, nullptr, nullptr, OFF(b_nogrow));
    aa_long(c, "nogrow", "invisible", 1);
    add(c, "drawinlast", chr, SCALAR, RO, nullptr, nullptr, OFF(b_drawinlast));
    aa_long(c, "drawinlast", "invisible", 1);
    add(c, "mousedragdelta", chr, SCALAR, HIDDEN, nullptr, nullptr, OFF(b_mousedragdelta));
    aa_long(c, "mousedragdelta", "invisible", 1);
    add(c, "textfield", obj, SCALAR, RO, nullptr, nullptr, OFF(b_textfield));
    aa_long(c, "textfield", "invisible", 1);
    add(c, "opaque", chr, SCALAR, HIDDEN, nullptr, M(set_opaque), OFF(b_opaque), true);
    aa_long(c, "opaque", "invisible", 1);
    add(c, "editactive", chr, SCALAR, HIDDEN, nullptr, nullptr, OFF(b_editactive), true);
    aa_long(c, "editactive", "invisible", 1);
    add(c, "useimagebuffer", chr, SCALAR, HIDDEN, nullptr, M(set_useimagebuffer), OFF(b_useimagebuffer), true);
    aa_long(c, "useimagebuffer", "invisible", 1);
    add(c, "paintoverchildren", chr, SCALAR, HIDDEN, nullptr, nullptr, OFF(b_paintoverchildren), true);
    aa_long(c, "paintoverchildren", "invisible", 1);
    add(c, "prototypename", sym, SCALAR, HIDDEN, nullptr, nullptr, OFF(b_prototypename), true);
    aa_long(c, "prototypename", "invisible", 1);
    add(c, "presentation", chr, SCALAR, 0, nullptr, M(set_presentation), OFF(b_presentation));
    aa_long(c, "presentation", "save", 1);
    aa_labelled(c, "presentation", "onoff", "Include in Presentation", "Appearance");
    aa_default(c, "presentation", chr, "0");
    add(c, "droprole", atm, VARIABLE, RO, M(get_droprole), nullptr, 0);
    aa_long(c, "droprole", "invisible", 1);
    add(c, "annotation", sym, SCALAR, 0, M(get_annotation), M(set_annotation), 0);
    aa_labelled(c, "annotation", "text_large_onesymbol", "Annotation", "Description");
    if (lockclick)
        aa_long(c, "annotation", "disabled", 1);
    add(c, "numinlets", lng, SCALAR, RO, M(get_numinlets), nullptr, 0);
    aa_long(c, "numinlets", "save", 1);
    aa_long(c, "numinlets", "invisible", 1);
    add(c, "numoutlets", lng, SCALAR, RO, M(get_numoutlets), nullptr, 0);
    aa_long(c, "numoutlets", "save", 1);
    aa_long(c, "numoutlets", "invisible", 1);
    add(c, "outlettype", sym, VARIABLE, RO, M(get_outlettype), nullptr, 0);
    aa_long(c, "outlettype", "save", 1);
    aa_long(c, "outlettype", "invisible", 1);
    add(c, "jspainterfile", sym, SCALAR, 0, M(get_jspainterfile), M(set_jspainterfile), 0);
    aa_long(c, "jspainterfile", "paint", 1);
    aa_labelled(c, "jspainterfile", "filename", "JS Painter File", "Appearance");
}

/* ---- Accessors by attribute ---- */

void jbox_get_rect_for_view(t_jbox *b, object *view, t_rect *out)
{
    if (!b || !out)
        return;
    bool pres = view && object_attr_getlong(view, S().presentation) != 0;
    *out = pres ? b->b_presentation_rect : b->b_patching_rect;
}

void jbox_get_patching_rect(t_jbox *b, t_rect *out)
{
    if (b && out)
        *out = b->b_patching_rect;
}

void jbox_set_patching_rect(t_jbox *b, const t_rect *r)
{
    if (b && r)
        jbox_setrect(b, S().patching_rect, r->x, r->y, r->width, r->height);
}

void jbox_get_presentation_rect(t_jbox *b, t_rect *out)
{
    if (b && out)
        *out = b->b_presentation ? b->b_presentation_rect : b->b_patching_rect;
}

void jbox_set_presentation_rect(t_jbox *b, const t_rect *r)
{
    if (b && r)
        jbox_setrect(b, S().presentation_rect, r->x, r->y, r->width, r->height);
}

t_jpatcher *jbox_get_patcher(t_jbox *b) { return b ? b->b_patcher : nullptr; }
symbol *jbox_get_id(t_jbox *b) { return b ? b->b_id : nullptr; }
symbol *jbox_get_varname(t_jbox *b) { return b ? b->b_varname : nullptr; }
symbol *jbox_get_plixclass(t_jbox *b) { return b ? object_classname(jbox_getobject(b)) : nullptr; }

t_jbox *jbox_get_nextobject(t_jbox *b)
{
    if (!b || !b->b_patcher || !b->b_patcher->p_boxes)
        return nullptr;
    void *next = nullptr;
    if (linklist_next(b->b_patcher->p_boxes, b, &next) != PLIX_ERR_NONE)
        return nullptr;
    return (t_jbox *)next;
}

t_jbox *jbox_get_prevobject(t_jbox *b)
{
    if (!b || !b->b_patcher || !b->b_patcher->p_boxes)
        return nullptr;
    void *prev = nullptr;
    if (linklist_prev(b->b_patcher->p_boxes, b, &prev) != PLIX_ERR_NONE)
        return nullptr;
    return (t_jbox *)prev;
}

char jbox_get_hidden(t_jbox *b) { return b ? b->b_hidden : 0; }

void jbox_set_hidden(t_jbox *b, char hidden)
{
    object_attr_setchar(b, S().hidden, hidden);
}

symbol *jbox_get_fontname(t_jbox *b) { return b ? b->b_fontname : nullptr; }
double jbox_get_fontsize(t_jbox *b) { return b ? b->b_fontsize : 0.; }

void jbox_set_fontsize(t_jbox *b, double size)
{
    object_attr_setfloat(b, S().fontsize, size);
}

void jbox_get_color(t_jbox *b, t_jrgba *out)
{
    if (b && out)
        *out = b->b_color;
}

void jbox_set_color(t_jbox *b, const t_jrgba *c)
{
    if (!b || !c)
        return;
    double v[4] = {c->red, c->green, c->blue, c->alpha};
    object_attr_setdouble_array(b, S().color, 4, v);
}

char jbox_get_presentation(t_jbox *b) { return b ? b->b_presentation : 0; }

} // extern "C"
