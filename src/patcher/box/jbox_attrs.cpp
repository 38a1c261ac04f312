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
#include "kernel/objects/classtable.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using patcher_private::set_readonly;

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
    // A count of 0 still asks for one atom, so success leaves a usable array. Callers then store
    // the true count themselves: for a box without outlets get_outlettype requests 1 atom and
    // answers a count of 0.
    return atom_alloc_array(n > 0 ? n : 1, ac, av, nullptr) == PLIX_ERR_NONE;
}

/* A rectangle as its four values, by the getters' rule (atom_answer_floats). */
t_plixerr answer_rect(long *ac, atom **av, const t_rect &r)
{
    // The order is x, y, width, height, so a box at 10 20 that measures 120 by 22 answers 10 20
    // 120 22.
    const double v[4] = {r.x, r.y, r.width, r.height};
    return atom_answer_floats(ac, av, 4, v);
}

/* ---- Rectangles, positions and sizes ---- */

t_plixerr set_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    // One call changes both rectangles, so each is touched under its own name right after its
    // write; otherwise a change to the second attribute would go unreported.
    jbox_setrect_fromatoms(b, jbox_syms().presentation_rect, ac, av);
    object_attr_touch(b, jbox_syms().presentation_rect);
    jbox_setrect_fromatoms(b, jbox_syms().patching_rect, ac, av);
    object_attr_touch(b, jbox_syms().patching_rect);
    return PLIX_ERR_NONE;
}

t_plixerr get_presentation_rect(t_jbox *b, void *, long *ac, atom **av)
{
    // A box that is not in presentation answers its patching rectangle. Like the other attribute
    // getters here that read b directly, this needs a non-null box, whereas the setters test for
    // one.
    return answer_rect(ac, av, b->b_presentation ? b->b_presentation_rect : b->b_patching_rect);
}

t_plixerr set_presentation_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, jbox_syms().presentation_rect, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_patching_rect(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, jbox_syms().patching_rect, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_presentation_position(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    // The write goes to the rectangle attribute, but at most two atoms are passed. From the list
    // 10 20 300 40 only 10 20 gets through, so a position can never bring in a width or height.
    jbox_setrect_fromatoms(b, jbox_syms().presentation_rect, ac < 2 ? ac : 2, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_patching_position(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    jbox_setrect_fromatoms(b, jbox_syms().patching_rect, ac < 2 ? ac : 2, av);
    return PLIX_ERR_NONE;
}

t_plixerr set_position(t_jbox *b, void *attr, long ac, atom *av)
{
    if (!b || !av)
        return PLIX_ERR_GENERIC;
    long n = ac < 2 ? ac : 2;
    // This result can be dropped because the helper fails only on a null box or list, and both
    // were ruled out above.
    set_presentation_position(b, attr, n, av);
    return set_patching_position(b, attr, n, av);
}

t_plixerr set_size_of(t_jbox *b, symbol *which, long ac, atom *av)
{
    // A size needs exactly two values, while a position accepts other counts and cuts them to two.
    if (!b || !av || ac != 2)
        return PLIX_ERR_GENERIC;
    // The current rectangle is read first because jbox_setrect takes all four values. With 10 20
    // 100 50 stored, a size of 120 22 is written back as 10 20 120 22, so the origin is kept.
    t_rect r;
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x, r.y, atom_getfloat(av), atom_getfloat(av + 1));
    return PLIX_ERR_NONE;
}

t_plixerr set_presentation_size(t_jbox *b, void *, long ac, atom *av)
{
    return set_size_of(b, jbox_syms().presentation_rect, ac, av);
}

t_plixerr set_patching_size(t_jbox *b, void *, long ac, atom *av)
{
    return set_size_of(b, jbox_syms().patching_rect, ac, av);
}

t_plixerr set_size(t_jbox *b, void *attr, long ac, atom *av)
{
    // Both helpers reject the same inputs, so a wrong count is caught here before either size has
    // changed.
    t_plixerr r = set_presentation_size(b, attr, ac, av);
    if (r)
        return r;
    return set_patching_size(b, attr, ac, av);
}

/* ---- Identity and structure (read-only) ---- */

t_plixerr get_plixclass(t_jbox *b, void *, long *ac, atom **av)
{
    // The name comes from the object that jbox_getobject returns, as in jbox_get_plixclass, so the
    // attribute and the accessor agree.
    return atom_answer_sym(ac, av, object_classname(jbox_getobject(b)));
}

t_plixerr get_object(t_jbox *b, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, jbox_getobject(b));
}

t_plixerr get_plixfilename(t_jbox *b, void *, long *ac, atom **av)
{
    plixclass *c = object_class(jbox_getobject(b));
    return atom_answer_sym(ac, av, c ? c->c_filename : nullptr);
}

t_plixerr get_description(t_jbox *b, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, jbox_getdescription(b));
}

t_plixerr get_nextobject(t_jbox *b, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, jbox_get_nextobject(b));
}

t_plixerr get_prevobject(t_jbox *b, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, jbox_get_prevobject(b));
}

/* The extra-table carrier may stand first in an inlet list; it is no inlet. */
bool is_inlet(struct inlet *in)
{
    return !object_classname_compare(in, jbox_syms().obex_container);
}

t_plixerr get_numinlets(t_jbox *b, void *, long *ac, atom **av)
{
    // The inlet drawn for b_drawfirstin is counted apart from the list. With the flag set and a
    // list of one carrier and two inlets, the answer is 1 + 2 = 3.
    t_atom_long n = b->b_drawfirstin ? 1 : 0;
    for (struct inlet *in = b->b_ob.o_inlet; in; in = in->i_next)
        if (is_inlet(in))
            n++;
    return atom_answer_long(ac, av, n);
}

t_plixerr get_numoutlets(t_jbox *b, void *, long *ac, atom **av)
{
    t_atom_long n = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o; o = o->o_next)
        n++;
    return atom_answer_long(ac, av, n);
}

t_plixerr get_outlettype(t_jbox *b, void *, long *ac, atom **av)
{
    // The list has to be walked once to learn the array size before it is walked again to fill it.
    long n = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o; o = o->o_next)
        n++;
    if (!out_atoms(n, ac, av))
        return PLIX_ERR_GENERIC;
    long i = 0;
    for (struct outlet *o = b->b_ob.o_outlet; o && i < n; o = o->o_next, i++) {
        symbol *t = outlet_gets2(o, nullptr, nullptr);
        // An outlet without a type still gets an entry, the empty symbol, so that entry i keeps
        // describing outlet i.
        atom_setsym(*av + i, t ? t : jbox_syms().emptysym);
    }
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr get_droprole(t_jbox *b, void *, long *ac, atom **av)
{
    object *target = jbox_getobject(b);
    object *view = b->b_dropview;
    // The lock state comes from the drop view if there is one, else from the patcher; a box with
    // neither counts as unlocked.
    bool locked = view ? object_attr_getlong(view, jbox_syms().locked) != 0
                       : (b->b_patcher && object_attr_getlong(b->b_patcher, jbox_syms().locked) != 0);
    long rc = 0;
    atom *rv = nullptr;
    if (locked) {
        // When locked, only the object's own locked roles apply. Having none, or failing to read
        // them, is an empty list and a success, not an error. The array returned in rv belongs to
        // this function, so every way out frees it.
        if (object_attr_getvalueof(target, jbox_syms().droprole_locked, &rc, &rv) != 0 || rc <= 0) {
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
    // When unlocked, a failed read is treated as no roles, and the answer still holds the box
    // role.
    if (object_attr_getvalueof(target, jbox_syms().droprole_unlocked, &rc, &rv) != 0 || rc < 0)
        rc = 0;
    // One extra atom is reserved for the leading box role: two roles of the object's own give
    // three atoms, with its roles starting at index 1.
    if (!out_atoms(rc + 1, ac, av)) {
        sysmem_freeptr(rv);
        return PLIX_ERR_GENERIC;
    }
    atom_setsym(*av, jbox_syms().box);
    // With no roles rv may still be null, and it must not be handed to memcpy.
    if (rc > 0)
        std::memcpy(*av + 1, rv, sizeof(atom) * size_t(rc));
    *ac = rc + 1;
    sysmem_freeptr(rv);
    return PLIX_ERR_NONE;
}

/* The box atoms in saved form: separators and "$" arguments become symbols. */
t_plixerr get_boxatoms(t_jbox *b, void *, long *ac, atom **av)
{
    // A box without an atom buffer is an error here, whereas an empty buffer gives a successful
    // empty list.
    t_atombuf *ab = b->b_binbuf;
    if (!ab)
        return PLIX_ERR_GENERIC;
    long n = (long)ab->a_argc;
    if (!out_atoms(n, ac, av))
        return PLIX_ERR_GENERIC;
    // The longest case is the lowest 64-bit number, 20 characters with its sign: "$", the number,
    // the blank and the terminator make 23, so the text always fits.
    char num[32];  // "$", a 64-bit number and a blank
    for (long i = 0; i < n; i++) {
        const atom *a = ab->a_argv + i;
        atom *o = *av + i;
        switch (a->a_type) {
        case A_SEMI:
            atom_setsym(o, jbox_syms().semicolon);
            break;
        case A_COMMA:
            atom_setsym(o, jbox_syms().comma);
            break;
        case A_DOLLAR:
            // The blank after the number is part of the symbol: argument 1 becomes "$1 ", while
            // the symbolic form below has no blank.
            std::snprintf(num, sizeof num, "$%lld ", (long long)a->a_w.w_long);
            atom_setsym(o, gensym(num));
            break;
        // A missing symbol gives just "$".
        case A_DOLLSYM:
            // A symbolic argument may be any length: built whole, never cut.
            atom_setsym(o, gensym((std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str()));
            break;
        // Numbers, plain symbols and other types are copied unchanged, so the output always has as
        // many atoms as the buffer.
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
    // Any nonzero value is stored as 1. The field is set before the patcher is told, so code
    // reacting to the notice reads the new state; a box outside a patcher just stores it.
    b->b_hidden = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().hidden);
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
    // Stored and announced in the same order as in set_hidden.
    b->b_opaque = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().opaque);
    return PLIX_ERR_NONE;
}

t_plixerr set_useimagebuffer(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    b->b_useimagebuffer = atom_getlong(av) != 0;
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().useimagebuffer);
    return PLIX_ERR_NONE;
}

t_plixerr get_hint(t_jbox *b, void *, long *ac, atom **av)
{
    // The hint is kept as plain text, so each read turns it into a symbol; a null hint reads as
    // the empty symbol.
    return atom_answer_sym(ac, av, b->b_hint ? gensym(b->b_hint) : jbox_syms().emptysym);
}

t_plixerr set_hint(t_jbox *b, void *, long ac, atom *av)
{
    // The type test is needed because s_name is read straight from the atom's symbol; a number is
    // refused rather than converted.
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    jbox_set_hintstring(b, atom_getsym(av)->s_name);
    return PLIX_ERR_NONE;
}

t_plixerr get_annotation(t_jbox *b, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, b->b_annotation ? gensym(b->b_annotation) : jbox_syms().emptysym);
}

t_plixerr set_annotation(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    // The text is copied into the box, so nothing here holds on to the symbol. The patcher is
    // notified after the copy is in place.
    jbox_set_annotation(b, atom_getsym(av)->s_name);
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().annotation);
    return PLIX_ERR_NONE;
}

/* ---- Font and colour ---- */

t_plixerr set_fontname(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_GENERIC;
    // jbox_updatefont takes the whole font description along with the name of the attribute that
    // changed, so the three untouched parts are passed with their current values.
    jbox_updatefont(b, jbox_syms().fontname, atom_getsym(av), b->b_fontface, b->b_textjustification, b->b_fontsize);
    return PLIX_ERR_NONE;
}

t_plixerr set_fontface(t_jbox *b, void *, long ac, atom *av)
{
    if (!b || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    long face;
    if (atom_gettype(av) == A_SYM) {
        symbol *s = atom_getsym(av);
        // The faces combine as bits: bold is 1, italic is 2 and both together are 3. Any other
        // symbol means plain, 0.
        face = s == jbox_syms().bold ? 1 : s == jbox_syms().italic ? 2 : s == jbox_syms().bold_italic ? 3 : 0;
    } else if (atom_gettype(av) == A_LONG) {
        face = (long)atom_getlong(av);
    } else {
        // A float or any other atom type is ignored without an error, and the face stays as it is.
        return PLIX_ERR_NONE;
    }
    jbox_updatefont(b, jbox_syms().fontface, b->b_fontname, face, b->b_textjustification, b->b_fontsize);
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
    // Only an integer changes the justification; other types are skipped and still answer success.
    if (atom_gettype(av) == A_LONG)
        jbox_settextjustification(b, (long)atom_getlong(av));
    return PLIX_ERR_NONE;
}

t_plixerr get_textcolor(t_jbox *b, void *, long *ac, atom **av)
{
    // The text colour lives in the text field, not in the box header, so a box without a field
    // answers an empty list and no error.
    if (!b->b_textfield) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    // Opaque black is the answer if the text field leaves the colour unwritten.
    t_jrgba c = {0, 0, 0, 1};
    textfield_gettextcolor(b->b_textfield, &c);
    const double v[4] = {c.red, c.green, c.blue, c.alpha};
    return atom_answer_floats(ac, av, 4, v);
}

t_plixerr set_textcolor(t_jbox *b, void *, long ac, atom *av)
{
    // Too few values or no text field means nothing to do, and the setter still succeeds. This
    // differs from jbox_attrsetcolor, which reports a wrong count as an error.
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
    // The painter is found in the box's extra table. The pointer starts as null so that a failed
    // lookup gives the empty symbol.
    object *painter = nullptr;
    object_obex_lookup(b, jbox_syms().jspainter, &painter);
    return atom_answer_sym(ac, av, painter ? object_attr_getsym(painter, jbox_syms().filename) : jbox_syms().emptysym);
}

t_plixerr set_jspainterfile(t_jbox *b, void *, long ac, atom *av)
{
    if (!b)
        return PLIX_ERR_GENERIC;
    object *painter = nullptr;
    object_obex_lookup(b, jbox_syms().jspainter, &painter);
    // The old painter goes first, whatever the new value is. It resets the box while still
    // registered, then leaves the table, and only then is freed, so the table never holds a dead
    // pointer.
    if (painter) {
        object_method(painter, jbox_syms().resetbox);
        object_obex_chuck(b, jbox_syms().jspainter);
        object_free(painter);
    }
    // An empty list or the empty symbol stops here, which makes it the way to remove a painter
    // without setting another.
    symbol *file = (ac > 0 && av) ? atom_getsym(av) : nullptr;
    if (!file || file == jbox_syms().emptysym)
        return PLIX_ERR_NONE;
    // A null s_thing means the engine has not started yet, so this block is skipped once that
    // symbol has been bound.
    if (!jbox_syms().js_init_global_vars->s_thing) {
        // The script engine starts with its first object; made outside any box under construction.
        object *savedB = jbox_syms().pound_B->s_thing, *savedP = jbox_syms().pound_P->s_thing;
        jbox_syms().pound_B->s_thing = nullptr;
        jbox_syms().pound_P->s_thing = nullptr;
        // This object is made only for the side effect of starting the engine and is thrown away
        // at once.
        object *js = (object *)object_new_typed(jbox_syms().box, jbox_syms().js, 0, nullptr);
        if (js)
            object_free(js);
        // Both bindings must be put back even if creation failed, because the construction that
        // was interrupted goes on using them.
        jbox_syms().pound_B->s_thing = savedB;
        jbox_syms().pound_P->s_thing = savedP;
    }
    atom args[2];
    // The box comes first and the file name second, the order in which the painter receives its
    // arguments.
    atom_setobj(args, b);
    atom_setsym(args + 1, file);
    object_new_typed(jbox_syms().nobox, jbox_syms().jspainter, 2, args);  // installs itself as the box's painter
    return PLIX_ERR_NONE;
}

/* ---- Class set-up helpers ---- */

#include "patcher/box/jbox_table_gen.h"

} // namespace

extern "C" {

void jbox_palette_color(long n, t_jrgba *out)
{
    if (!out)
        return;
    // An index outside 0 to 15 falls back to entry 0, white, so 16 and -1 give the same colour and
    // the table is never read out of bounds.
    if (n < 0 || n > 15)
        n = 0;
    // Bytes are scaled to the range 0 to 1: entry 1 is 204, 156, 97 and becomes 0.8, about 0.61
    // and about 0.38.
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
    // One value is a palette index, three are red, green and blue with alpha 1, and four include
    // alpha. Other counts, such as 2, fail before the box is touched, so the old colour stays.
    // Components are stored as given, without clamping.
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
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().color);
    return PLIX_ERR_NONE;
}

static char *copy_text(const char *text)
{
    if (!text)
        return nullptr;
    // The terminator is counted, so "hint" takes 5 bytes. The caller owns the copy and must
    // release it with sysmem_freeptr; null comes back for null text or when memory runs out.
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
    // The old text is freed only after the new copy exists, so the caller may pass the box's
    // current hint, for instance the pointer from jbox_get_hintstring.
    char *old = b->b_hint;
    // Empty text is stored as null, so "no hint" has a single form. A failed copy also leaves
    // null, and the old hint is gone.
    b->b_hint = text && *text ? copy_text(text) : nullptr;
    sysmem_freeptr(old);
}

void jbox_set_annotation(t_jbox *b, const char *text)
{
    if (!b)
        return;
    char *old = b->b_annotation;
    // The rules are those of jbox_set_hintstring: copy first, free last, and null for empty text.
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
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().ignoreclick);
    // The annotation attribute is disabled while clicks are ignored. The update runs if the flag
    // was on or is on now: 0 to 1 disables it, 1 to 0 enables it again, and 0 to 0 leaves its
    // state alone, though the patcher has still been notified.
    if (old || b->b_ignoreclick)
        object_attr_setdisabled(b, jbox_syms().annotation, b->b_ignoreclick != 0);
}

void jbox_initclass_attrs(plixclass *c, long flags)
{
    // The attributes are added in table order, so moving an entry of k_jbox_attrs changes the
    // order seen by everything that lists them.
    classtable_addattrs(c, k_jbox_attrs, k_jbox_attrs_count, flags, nullptr);
}

void jbox_initclass_messages(plixclass *c, long flags)
{
    classtable_addmessages(c, k_jbox_messages, k_jbox_messages_count, flags);
}

/* ---- Accessors by attribute ---- */

t_plixerr jbox_get_rect_for_view(t_jbox *b, object *view, t_rect *out)
{
    if (!b || !out)
        return -1;
    // The view alone decides here: a presenting view gets b_presentation_rect even if the box's
    // own b_presentation is off, unlike jbox_get_presentation_rect, which then falls back to
    // patching.
    bool pres = view && object_attr_getlong(view, jbox_syms().presentation) != 0;
    *out = pres ? b->b_presentation_rect : b->b_patching_rect;
    return PLIX_ERR_NONE;
}

t_plixerr jbox_get_patching_rect(t_jbox *b, t_rect *out)
{
    if (!b || !out)
        return -1;
    *out = b->b_patching_rect;
    return PLIX_ERR_NONE;
}

t_plixerr jbox_set_patching_rect(t_jbox *b, const t_rect *r)
{
    if (!b || !r)
        return -1;
    // This calls jbox_setrect directly, while jbox_set_rect in the accessors goes through the
    // attribute.
    jbox_setrect(b, jbox_syms().patching_rect, r->x, r->y, r->width, r->height);
    return PLIX_ERR_NONE;
}

t_plixerr jbox_get_presentation_rect(t_jbox *b, t_rect *out)
{
    if (!b || !out)
        return -1;
    *out = b->b_presentation ? b->b_presentation_rect : b->b_patching_rect;
    return PLIX_ERR_NONE;
}

t_plixerr jbox_set_presentation_rect(t_jbox *b, const t_rect *r)
{
    if (!b || !r)
        return -1;
    // b_presentation is not consulted on writing, but jbox_get_presentation_rect does consult it,
    // so a rectangle set on a box outside presentation is not what that getter returns.
    jbox_setrect(b, jbox_syms().presentation_rect, r->x, r->y, r->width, r->height);
    return PLIX_ERR_NONE;
}

t_jpatcher *jbox_get_patcher(t_jbox *b) { return b ? b->b_patcher : nullptr; }
object *jbox_get_textfield(t_jbox *b) { return b ? b->b_textfield : nullptr; }
symbol *jbox_get_id(t_jbox *b) { return b ? b->b_id : nullptr; }
symbol *jbox_get_varname(t_jbox *b) { return b ? b->b_varname : nullptr; }
symbol *jbox_get_plixclass(t_jbox *b) { return b ? object_classname(jbox_getobject(b)) : nullptr; }

t_jbox *jbox_get_nextobject(t_jbox *b)
{
    // A box that is not in a patcher, or whose patcher has no box list, has no neighbours.
    if (!b || !b->b_patcher || !b->b_patcher->p_boxes)
        return nullptr;
    void *next = nullptr;
    // Neighbours follow the order of the patcher's box list, not screen position. A failed step
    // answers null.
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

t_plixerr jbox_set_hidden(t_jbox *b, char hidden)
{
    // Going through the attribute matters: writing b_hidden directly would leave out the notice
    // that set_hidden sends to the patcher.
    return b ? object_attr_setchar(b, jbox_syms().hidden, hidden) : -1;
}

symbol *jbox_get_fontname(t_jbox *b) { return b ? b->b_fontname : nullptr; }
double jbox_get_fontsize(t_jbox *b) { return b ? b->b_fontsize : 0.; }

t_plixerr jbox_set_fontsize(t_jbox *b, double size)
{
    return b ? object_attr_setfloat(b, jbox_syms().fontsize, size) : -1;
}

t_plixerr jbox_get_color(t_jbox *b, t_jrgba *out)
{
    if (!b || !out)
        return -1;
    *out = b->b_color;
    return PLIX_ERR_NONE;
}

t_plixerr jbox_set_color(t_jbox *b, const t_jrgba *c)
{
    if (!b || !c)
        return -1;
    // The order red, green, blue, alpha is the one jbox_attrsetcolor reads for four values, so
    // alpha is always passed explicitly.
    double v[4] = {c->red, c->green, c->blue, c->alpha};
    return object_attr_setdouble_array(b, jbox_syms().color, 4, v);
}

char jbox_get_presentation(t_jbox *b) { return b ? b->b_presentation : 0; }

} // extern "C"
