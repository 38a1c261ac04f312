/*
** Attribute-attributes, commands and attribute states. Nothing here locks: callers that change
** attribute-attributes while other threads read them take the object's attribute lock. The command tables
** are read-only hash tables of function pointers kept as class data and live as long as the class.
*/
#include "kernel/attributes/attrattr.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/symbols/plixsyms.h"

#include <cstdarg>

using obex_private::valid;

namespace {

// Serves the three functions ending in _format, since a variadic function can pass its arguments
// on only as a va_list; the caller starts and ends ap. The count of 0 and null array ask
// atom_setformat_va to allocate, and that array is freed as soon as the attribute exists, so the
// attribute must hold its own copy of the atoms.
object *new_from_format(const char *name, symbol *type, long flags, const char *fmt, va_list ap)
{
    long ac = 0;
    atom *av = nullptr;
    atom_setformat_va(&ac, &av, fmt, ap);
    object *a = attribute_new_atoms(name, type, flags, ac, av);
    sysmem_freeptr(av);
    return a;
}

// A null aa, the result of a constructor that could not allocate, is answered with
// PLIX_ERR_GENERIC, which lets callers nest the constructor call in the argument list. Once the
// add is tried, aa is no longer the caller's concern: it either belongs to the attribute or is
// freed here.
t_plixerr add_object_attrattr(void *x, const char *attrname, object *aa)
{
    if (!aa || !attrname)
        return PLIX_ERR_GENERIC;
    t_plixerr r = object_attr_addattr(x, gensym(attrname), aa);
    if (r)
        freeobject(aa);
    return r;
}

t_plixerr add_class_attrattr(plixclass *c, const char *attrname, object *aa)
{
    if (!aa || !attrname)
        return PLIX_ERR_GENERIC;
    t_plixerr r = class_attr_addattr(c, gensym(attrname), aa);
    if (r)
        freeobject(aa);
    return r;
}

t_plixerr add_class_attr(plixclass *c, object *a)
{
    if (!c || !a)
        return PLIX_ERR_GENERIC;
    return class_addattr(c, a);
}

t_plixerr add_object_attr(void *x, object *a)
{
    if (!x || !a)
        return PLIX_ERR_GENERIC;
    t_plixerr r = object_addattr(x, a);
    if (r)
        freeobject(a);
    return r;
}

// Finds the table kept as class data under key. With make false a missing table is simply null, so
// lookups never create one; with make true it is created on first use. A null class gives null,
// which lookup_fn relies on for an invalid object.
t_hashtab *command_table(plixclass *c, symbol *key, bool make)
{
    if (!c)
        return nullptr;
    t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, key));
    if (t || !make)
        return t;
    t = hashtab_new(0);
    if (!t)
        return nullptr;
    hashtab_flags(t, OBJ_FLAG_DATA);
    hashtab_readonly(t, 1);
    // A nonzero result means the class did not take the table, so it still belongs to this
    // function and has to be freed.
    if (class_extra_store(c, key, t)) {
        freeobject(&t->ob);
        return nullptr;
    }
    return t;
}

t_plixerr lookup_fn(void *x, symbol *key, symbol *name, method *fn)
{
    // Cleared before anything can fail, so a caller that ignores the error code still finds null
    // and not a stale pointer. A null fn is allowed, for asking only whether the name is there.
    if (fn)
        *fn = nullptr;
    t_hashtab *t = command_table(valid(x) ? object_class(x) : nullptr, key, false);
    if (!t)
        return PLIX_ERR_GENERIC;
    // The table holds function pointers cast to object pointers; v must never be used as an
    // object, only cast back to method.
    object *v = nullptr;
    t_plixerr r = hashtab_lookup(t, name, &v);
    if (fn)
        *fn = reinterpret_cast<method>(v);
    return r;
}

/* ---- the questions about one attribute */

/* The attribute-attribute's symbol; the empty symbol when it is not there or holds no symbol. */
symbol *attrattr_sym(void *x, symbol *attrname, symbol *aaname)
{
    object *a = object_attr_get(x, attrname);
    if (!a || !object_attr_get(a, aaname))
        return csym_emptyname;
    symbol *s = object_attr_getsym(a, aaname);
    return s ? s : csym_emptyname;
}

// Tests that the attribute-attribute exists, not what it holds: one with the value 0 counts as
// present.
bool attrattr_present(void *x, symbol *attrname, symbol *aaname)
{
    object *a = object_attr_get(x, attrname);
    return a && object_attr_get(a, aaname);
}

symbol *record_type(object *a)
{
    symbol *t = static_cast<symbol *>(object_method(a, csym_gettype));
    return t ? t : csym_emptyname;
}

long record_size(object *a)
{
    return (long)(t_ptr_int)object_method(a, csym_getsize);
}

/* The empty answer of the value text: a shared text the caller never frees. */
char s_emptytext[1] = {0};

// A length of 0 goes only with the shared text, because the code that hands out an allocated text
// first checks that its size is above 0. Callers can therefore tell from *len whether *text is
// theirs to free.
void set_empty(long *len, char **text)
{
    *len = 0;
    *text = s_emptytext;
}

/* The atoms as text with the flags into (*len, *text); the empty answer when there is no text. */
t_plixerr atoms_to_text(long ac, atom *av, long flags, long *len, char **text)
{
    long size = 0;
    char *t = nullptr;
    t_plixerr r = atom_gettext(ac, av, &size, &t, flags);
    // A text of no length is freed here, as the caller gets the shared one in its place. The code
    // from atom_gettext is passed on unchanged, so an empty text can come with PLIX_ERR_NONE.
    if (r != PLIX_ERR_NONE || !t || size <= 0) {
        if (t)
            sysmem_freeptr(t);
        set_empty(len, text);
        return r;
    }
    *len = size;
    *text = t;
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- through one object */

t_plixerr object_attr_enforcelocal(void *x, symbol *attrname)
{
    if (!valid(x) || !attrname)
        return PLIX_ERR_GENERIC;
    // The object's own table is searched directly, because object_attr_get may also answer with an
    // attribute of the class, which is the very case where a copy is needed. If the name is in the
    // own table there is nothing to do, so repeated calls make one copy.
    object *own = nullptr;
    object *table = nullptr;
    if (!object_obex_lookup(x, csym_attributes, &table) && table)
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), attrname, &own);
    if (own)
        return PLIX_ERR_NONE;
    object *a = object_attr_get(x, attrname);
    object *copy = a ? static_cast<object *>(object_clone(a)) : nullptr;
    if (!copy) {
        // Reached both when x has no such attribute at all and when cloning it failed; the two are
        // not told apart.
        error("object_attr_enforcelocal: could not enforce %s in %s", attrname->s_name,
              object_classname(x)->s_name);
        return PLIX_ERR_GENERIC;
    }
    t_plixerr r = object_addattr(x, copy);
    // The object refused the copy, so nobody else owns it.
    if (r)
        freeobject(copy);
    return r;
}

// The local copy must come first: otherwise the new attribute-attribute would land on the class's
// attribute and show up in other objects of the class. The attribute is looked up again after that
// step, since the one found earlier would be the class's and not the copy.
t_plixerr object_attr_addattr(void *x, symbol *attrname, object *attrattr)
{
    if (object_attr_enforcelocal(x, attrname))
        return PLIX_ERR_GENERIC;
    return object_addattr(object_attr_get(x, attrname), attrattr);
}

// An attribute is itself an object with attributes, so this and the next functions look up the
// attribute in x and then use it as the owner in an ordinary attribute call.
object *object_attr_attr_get(void *x, symbol *attrname, symbol *attrattrname)
{
    object *a = object_attr_get(x, attrname);
    return a ? object_attr_get(a, attrattrname) : nullptr;
}

t_plixerr object_attr_attr_setvalueof(void *x, symbol *attrname, symbol *attrattrname, long ac, atom *av)
{
    object *a = object_attr_get(x, attrname);
    return a ? object_attr_setvalueof(a, attrattrname, ac, av) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_plixerr object_attr_attr_getvalueof(void *x, symbol *attrname, symbol *attrattrname, long *ac, atom **av)
{
    object *a = object_attr_get(x, attrname);
    return a ? object_attr_getvalueof(a, attrattrname, ac, av) : (t_plixerr)PLIX_ERR_GENERIC;
}

// A missing attribute gives 0, the same as a stored 0. Code that has to tell them apart must ask
// object_attr_attr_get first.
t_atom_long object_attr_attr_getlong(void *x, symbol *attrname, symbol *attrattrname)
{
    object *a = object_attr_get(x, attrname);
    return a ? object_attr_getlong(a, attrattrname) : 0;
}

t_plixerr object_attr_addattr_atoms(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, long ac, atom *av)
{
    return add_object_attrattr(x, attrname, attribute_new_atoms(attrattrname, type, flags, ac, av));
}

t_plixerr object_attr_addattr_parse(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, const char *text)
{
    return add_object_attrattr(x, attrname, attribute_new_parse(attrattrname, type, flags, text));
}

t_plixerr object_attr_addattr_format(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                     long flags, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    object *aa = new_from_format(attrattrname, type, flags, fmt, ap);
    va_end(ap);
    return add_object_attrattr(x, attrname, aa);
}

/* ---------------------------------------------------------------- class attributes */

t_plixerr class_attr_addattr(plixclass *c, symbol *attrname, object *attrattr)
{
    object *a = c ? class_attr_get(c, attrname) : nullptr;
    if (!a)
        return PLIX_ERR_GENERIC;
    // Unlike object_attr_addattr, this changes the class's attribute itself, so objects without a
    // local copy see the addition. A copy made earlier by object_attr_enforcelocal is a separate
    // object and does not get it.
    return object_addattr(a, attrattr);
}

object *class_attr_attr_get(plixclass *c, symbol *attrname, symbol *attrattrname)
{
    object *a = c ? class_attr_get(c, attrname) : nullptr;
    return a ? object_attr_get(a, attrattrname) : nullptr;
}

t_plixerr class_attr_attr_setvalueof(plixclass *c, symbol *attrname, symbol *attrattrname, long ac, atom *av)
{
    object *a = c ? class_attr_get(c, attrname) : nullptr;
    return a ? object_attr_setvalueof(a, attrattrname, ac, av) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_plixerr class_attr_attr_getvalueof(plixclass *c, symbol *attrname, symbol *attrattrname, long *ac, atom **av)
{
    object *a = c ? class_attr_get(c, attrname) : nullptr;
    return a ? object_attr_getvalueof(a, attrattrname, ac, av) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_plixerr class_attr_addattr_atoms(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                   long flags, long ac, atom *av)
{
    return add_class_attrattr(c, attrname, attribute_new_atoms(attrattrname, type, flags, ac, av));
}

t_plixerr class_attr_addattr_parse(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                   long flags, const char *text)
{
    return add_class_attrattr(c, attrname, attribute_new_parse(attrattrname, type, flags, text));
}

t_plixerr class_attr_addattr_format(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    object *aa = new_from_format(attrattrname, type, flags, fmt, ap);
    va_end(ap);
    return add_class_attrattr(c, attrname, aa);
}

/* ---------------------------------------------------------------- whole attributes */

t_plixerr class_addattr_atoms(plixclass *c, const char *name, symbol *type, long flags, long ac, atom *av)
{
    return add_class_attr(c, attribute_new_atoms(name, type, flags, ac, av));
}

t_plixerr class_addattr_parse(plixclass *c, const char *name, symbol *type, long flags, const char *text)
{
    return add_class_attr(c, attribute_new_parse(name, type, flags, text));
}

t_plixerr class_addattr_format(plixclass *c, const char *name, symbol *type, long flags, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    object *a = new_from_format(name, type, flags, fmt, ap);
    va_end(ap);
    return add_class_attr(c, a);
}

t_plixerr object_addattr_atoms(void *x, const char *name, symbol *type, long flags, long ac, atom *av)
{
    return add_object_attr(x, attribute_new_atoms(name, type, flags, ac, av));
}

t_plixerr object_addattr_parse(void *x, const char *name, symbol *type, long flags, const char *text)
{
    return add_object_attr(x, attribute_new_parse(name, type, flags, text));
}

t_plixerr object_addattr_format(void *x, const char *name, symbol *type, long flags, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    object *a = new_from_format(name, type, flags, fmt, ap);
    va_end(ap);
    return add_object_attr(x, a);
}


/* ---------------------------------------------------------------- states */

long object_attr_getdisabled(void *x, symbol *attrname)
{
    if (!valid(x))
        return 0;
    // The first table found decides alone: that of x, or for a user-interface class without one,
    // that of its inner object. The attribute-attribute "disabled" is asked only when there is no
    // table.
    object *t = nullptr;
    object_obex_lookup(x, ksym_disabledattrs, &t);
    plixclass *c = object_class(x);
    if (!t && c && (c->c_flags & CLASS_FLAG_UIOBJECT)) {
        object *inner = g_obex_seams.jbox_get_object(static_cast<object *>(x));
        if (valid(inner))
            object_obex_lookup(inner, ksym_disabledattrs, &t);
    }
    if (t) {
        // Stays 0 when the name is not in the table, so an unlisted attribute counts as enabled.
        // For example, once a table exists with an entry for one attribute, a second one without
        // an entry answers 0 even if its own "disabled" holds 1.
        t_atom_long v = 0;
        hashtab_lookuplong(reinterpret_cast<t_hashtab *>(t), attrname, &v);
        return v ? 1 : 0;
    }
    object *a = object_attr_get(x, attrname);
    return a && object_attr_getlong(a, csym_disabled) ? 1 : 0;
}

t_plixerr object_attr_setdisabled(void *x, symbol *attrname, long flag)
{
    object *a = object_attr_get(x, attrname);
    if (!a)
        return PLIX_ERR_GENERIC;
    // The state is kept in a table on the object, not in the attribute, so no local copy of the
    // attribute is needed. The table is made on the first call, even when flag is 0.
    object *t = nullptr;
    object_obex_lookup(x, ksym_disabledattrs, &t);
    if (!t) {
        t_hashtab *h = hashtab_new(3);
        if (!h)
            return PLIX_ERR_OUT_OF_MEM;
        hashtab_flags(h, OBJ_FLAG_DATA);
        // Only a successful store hands the table to the object; after a failure it must be freed
        // here.
        if (object_obex_storeflags(x, ksym_disabledattrs, &h->ob, 0)) {
            freeobject(&h->ob);
            return PLIX_ERR_GENERIC;
        }
        t = &h->ob;
    }
    // Any nonzero flag is stored as 1. Enabling stores a 0 and does not remove the entry.
    hashtab_storelong(reinterpret_cast<t_hashtab *>(t), attrname, flag ? 1 : 0);
    object_notify(x, csym_attr_setdisabled, a);
    return PLIX_ERR_NONE;
}

// The value ends up in the attribute-attribute "invisible", which object_attr_inspectable reads.
// An unknown attribute is an error and sends no notification.
t_plixerr object_attr_setinvisible(void *x, symbol *attrname, long value)
{
    object *a = object_attr_get(x, attrname);
    if (!a)
        return PLIX_ERR_GENERIC;
    atom v;
    atom_setlong(&v, value);
    if (object_attr_get(a, csym_invisible))
        object_attr_setvalueof(a, csym_invisible, 1, &v);
    else
        add_object_attrattr(x, attrname->s_name, attribute_new_atoms("invisible", csym_char, 0, 1, &v));
    object_notify(x, csym_attr_setinvisible, a);
    return PLIX_ERR_NONE;
}

// Keeps the present value in "freezevalue" and marks it with "frozen"; the attribute itself can
// still change. Frozen at 0.5 and then set to 0.8, it reads 0.5 through
// object_attr_getvalueof_frozen and 0.8 through object_attr_getvalueof. Freezing again replaces
// 0.5 with 0.8.
t_plixerr object_attr_freeze(void *x, symbol *attrname, long flag)
{
    object *a = object_attr_get(x, attrname);
    if (!a)
        return PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    object_attr_getvalueof(x, attrname, &ac, &av);
    atom f;
    atom_setlong(&f, flag);
    t_plixerr r = PLIX_ERR_NONE;
    if (object_attr_get(a, csym_frozen)) {
        object_attr_setvalueof(a, csym_frozen, 1, &f);
        // Unfreezing only sets "frozen" to 0; the old "freezevalue" stays behind, and readers must
        // check object_attr_frozen before using it.
        if (flag)
            object_attr_setvalueof(a, ksym_freezevalue, ac, av);
    } else if (!flag) {
        // Unfreezing an attribute that was never frozen is an error, and the notification below is
        // skipped.
        r = PLIX_ERR_GENERIC;
    } else {
        // Typed as atom so that it can take numbers, symbols or a mixed list, whatever the type of
        // the frozen attribute.
        add_object_attrattr(x, attrname->s_name, attribute_new_atoms("freezevalue", csym_atom, 0, ac, av));
        add_object_attrattr(x, attrname->s_name, attribute_new_atoms("frozen", csym_char, 0, 1, &f));
    }
    sysmem_freeptr(av);
    if (!r)
        object_notify(x, ksym_attr_freeze, a);
    return r;
}

// With frozenonly set, an attribute that is not frozen gives an error and leaves *ac and *av as
// they were, so the caller has to initialise them.
t_plixerr object_attr_getvalueof_frozen(void *x, symbol *attrname, long frozenonly, long *ac, atom **av)
{
    if (object_attr_frozen(x, attrname))
        return object_attr_attr_getvalueof(x, attrname, ksym_freezevalue, ac, av);
    if (frozenonly)
        return PLIX_ERR_GENERIC;
    return object_attr_getvalueof(x, attrname, ac, av);
}

long object_attr_frozen(void *x, symbol *attrname)
{
    // The value is read and not just the presence, because "frozen" is still there, holding 0,
    // after an unfreeze.
    return object_attr_attr_getlong(x, attrname, csym_frozen) ? 1 : 0;
}

/* ---------------------------------------------------------------- questions about one attribute */

symbol *object_attr_getlabel(void *x, symbol *attrname)
{
    symbol *label = attrattr_sym(x, attrname, csym_label);
    // Symbols are unique per text, so comparing pointers is enough here and in the tests below.
    return label != csym_emptyname ? label : attrname;
}

long object_attr_jboxattr(void *x, symbol *attrname)
{
    return object_attr_attr_getlong(x, attrname, csym_jboxattr) ? 1 : 0;
}

long object_attr_inspectable(void *x, symbol *attrname)
{
    object *a = object_attr_get(x, attrname);
    if (!a || !object_attr_usercanget(x, attrname))
        return 0;
    // An alias is ruled out by the mere presence of "alias", while "invisible" and "dynamicattr"
    // count only when they are nonzero.
    if (object_attr_get(a, csym_alias))
        return 0;
    return !object_attr_getlong(a, csym_invisible) && !object_attr_getlong(a, ksym_dynamicattr) ? 1 : 0;
}

long object_attr_unique(void *x, symbol *attrname)
{
    object *a = object_attr_get(x, attrname);
    return a && object_attr_getlong(a, csym_unique) ? 1 : 0;
}

long object_attr_saveable(void *x, symbol *attrname)
{
    object *a = object_attr_get(x, attrname);
    if (!a)
        return 0;
    return object_attr_getlong(a, csym_save) || object_attr_getlong(a, csym_jboxattr) ||
                   object_attr_getlong(a, csym_selfsave)
               ? 1
               : 0;
}

long object_attr_numeric(void *x, symbol *attrname)
{
    object *a = object_attr_get(x, attrname);
    // An array is not numeric, whatever its element type. The answers below are 2 for a
    // floating-point type, 1 for an integer type and 0 for the rest, so callers can use the result
    // as a yes or no too.
    if (!a || record_size(a) > 1)
        return 0;
    symbol *t = record_type(a);
    if (t == csym_float32 || t == csym_float64 || t == ksym_atom_float)
        return 2;
    if (t == csym_char || t == csym_long || t == ksym_atom_long)
        return 1;
    return 0;
}

long object_attr_isparam(void *x, symbol *attrname)
{
    // "parameter_enable" only has to exist; its value plays no part. With the category "Parameter"
    // and parameter_enable at 0, both this and object_attr_params_purgeable answer 1 for an
    // ordinary attribute; with it at 1, this still answers 1 and the other 0.
    if (!object_attr_get(x, attrname) || !object_attr_get(x, csym_parameter_enable))
        return 0;
    return attrattr_sym(x, attrname, csym_category) == ksym_Parameter ? 1 : 0;
}

long object_attr_params_purgeable(void *x, symbol *attrname)
{
    // The two attributes that control parameter mode are excluded, whatever their category.
    if (!object_attr_get(x, attrname) || attrname == csym_parameter_enable || attrname == ksym_parameter_mappable)
        return 0;
    if (!object_attr_get(x, csym_parameter_enable) || object_attr_getlong(x, csym_parameter_enable) != 0)
        return 0;
    return attrattr_sym(x, attrname, csym_category) == ksym_Parameter ? 1 : 0;
}

long object_attr_hasdefault(void *x, symbol *attrname)
{
    return attrattr_present(x, attrname, csym_default) || attrattr_present(x, attrname, csym_defaultname) ? 1 : 0;
}

long object_attr_appearancedefault(void *x, symbol *attrname)
{
    return attrattr_present(x, attrname, psym_appearance_default) ? 1 : 0;
}

// An explicit "style" wins; without one the editor follows from size and type. A single float32
// gives flonum and a single char gives number, but a float32 array of 4 gives text, because the
// size is tested before the numeric types.
symbol *object_attr_geteditortype(void *x, symbol *attrname)
{
    object *a = object_attr_get(x, attrname);
    if (!a)
        return csym_emptyname;
    symbol *style = attrattr_sym(x, attrname, csym_style);
    if (style == csym_emptyname) {
        symbol *t = record_type(a);
        if (record_size(a) > 1 || t == csym_atom || t == csym_symbol)
            return csym_text;
        if (t == csym_float32 || t == csym_float64)
            return csym_flonum;
        if (t == csym_char || t == csym_long)
            return csym_number;
        if (t == csym_text_onesymbol)
            return t;
        return csym_text;
    }
    // Font sizes kept as an enum get an editor of their own in place of the general one.
    if (style == csym_enum && (attrname == csym_fontsize || attrname == csym_default_fontsize))
        return csym_fontsize;
    return style;
}

t_plixerr object_attr_gettext_frozen(void *x, symbol *attrname, long frozen, long *len, char **text)
{
    if (!len || !text)
        return PLIX_ERR_GENERIC;
    // Done before the object is checked, so that even the error return below leaves the caller a
    // valid, empty text.
    set_empty(len, text);
    if (!valid(x) || !attrname)
        return PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    if (frozen)
        object_attr_getvalueof_frozen(x, attrname, 1, &ac, &av);
    else
        object_attr_getvalueof(x, attrname, &ac, &av);
    // No value is an empty text and not an error. Asking for the frozen text of an attribute that
    // is not frozen ends here too, since the getter's error code is not looked at and ac is still
    // 0.
    if (ac <= 0 || !av) {
        sysmem_freeptr(av);
        return PLIX_ERR_NONE;
    }
    t_plixerr r = PLIX_ERR_NONE;
    if (frozen) {
        r = atoms_to_text(ac, av, 65, len, text);
    } else if (atom_gettype(av) == A_OBJ) {
        // The first atom alone decides on this branch. The method is looked for before the message
        // is sent, so owners without "getattrtext" fall to the plain conversion.
        if (zgetfn(static_cast<object *>(x), csym_getattrtext)) {
            // The owner writes its own text: "getattrtext"(name, count, atoms, &size, &text), the size and text
            // given empty so that it allocates them.
            long size = 0;
            char *t = nullptr;
            object_method(x, csym_getattrtext, attrname, (void *)(t_ptr_int)ac, av, &size, &t);
            if (t && size > 0) {
                *len = size;
                *text = t;
            } else if (t) {
                sysmem_freeptr(t);
            }
        } else {
            // Converts just the first atom, the object; its error code is dropped, and a failure
            // shows only as the empty text.
            atoms_to_text(1, av, 0, len, text);
        }
    } else {
        symbol *editor = object_attr_geteditortype(x, attrname);
        // One-symbol editors, small or large, ask for flags 3 where others ask for 1; the same
        // flags go to the fallback below, so both ways format alike.
        const long flags = editor == csym_text_onesymbol || editor == ksym_text_large_onesymbol ? 3 : 1;
        object *a = object_attr_get(x, attrname);
        long size = 0;
        char *t = nullptr;
        // The owner passed is the attribute's target, which need not be x. The size of 0 and null
        // text ask for an allocated answer, and the two zeros fill the places of maxatoms and
        // maxchars. They are cast to pointers because object_method takes untyped arguments, where
        // a plain int could have the wrong width.
        object_method(a, ksym_gettext, object_attr_gettarget(x, attrname), &size, &t, (void *)0, (void *)0,
                      (void *)(t_ptr_int)flags);
        if (t && size > 0) {
            *len = size;
            *text = t;
        } else {
            if (t)
                sysmem_freeptr(t);
            // The attribute gave no text of its own, so the atoms already read above are converted
            // instead.
            r = atoms_to_text(ac, av, flags, len, text);
        }
    }
    sysmem_freeptr(av);
    return r;
}

t_plixerr object_attr_gettext(void *x, symbol *attrname, long *len, char **text)
{
    return object_attr_gettext_frozen(x, attrname, 0, len, text);
}

// Answers 1 only for a frozen attribute whose present value equals the frozen one atom by atom.
// Frozen 1 2 3 against 1 2 4 fails at index 2; against 1 2 the counts differ and no atom is
// compared. An empty frozen value answers 0.
long frozen_comparevalue(void *x, symbol *attrname)
{
    if (!object_attr_frozen(x, attrname))
        return 0;
    long fc = 0, cc = 0;
    atom *fv = nullptr, *cv = nullptr;
    object_attr_getvalueof_frozen(x, attrname, 1, &fc, &fv);
    object_attr_getvalueof(x, attrname, &cc, &cv);
    long same = fc > 0 && fv && cv && fc == cc ? 1 : 0;
    for (long i = 0; same && i < fc; i++)
        if (!atom_equal(fv + i, cv + i))
            same = 0;
    sysmem_freeptr(fv);
    sysmem_freeptr(cv);
    return same;
}

/* ---------------------------------------------------------------- commands */

t_plixerr class_addcommand(plixclass *c, method cmd, method enabler, method handler, const char *name)
{
    if (!c || !name)
        return PLIX_ERR_INVALID_PTR;
    symbol *s = gensym(name);
    // The message runs handler when there is one, but the command table below stores cmd in either
    // case, so sending the message and calling object_handlecommand can reach different functions.
    class_addmethod(c, handler ? handler : cmd, name, A_GIMMEBACK, 0);
    t_hashtab *ct = command_table(c, ksym_commandtab, true);
    // The data flag marks the entry as something other than an object, as it is a function
    // pointer. If the table could not be made, the message still works and the result is still
    // PLIX_ERR_NONE.
    if (ct)
        hashtab_storeflags(ct, s, reinterpret_cast<object *>(cmd), OBJ_FLAG_DATA);
    // Without an enabler no entry is made, and object_commandenabled then answers 0 for the
    // command.
    if (enabler) {
        t_hashtab *et = command_table(c, ksym_enablertab, true);
        if (et)
            hashtab_storeflags(et, s, reinterpret_cast<object *>(enabler), OBJ_FLAG_DATA);
    }
    return PLIX_ERR_NONE;
}

t_plixerr object_getcommand(void *x, symbol *name, method *fn)
{
    return lookup_fn(x, ksym_commandtab, name, fn);
}

t_plixerr object_getenabler(void *x, symbol *name, method *fn)
{
    return lookup_fn(x, ksym_enablertab, name, fn);
}

long object_commandenabled(void *x, symbol *name)
{
    method fn = nullptr;
    if (object_getenabler(x, name, &fn) || !fn)
        return 0;
    // The stored pointer has lost its signature, so an enabler given to class_addcommand must
    // really have the type enabler_fn; nothing checks it. The same goes for cmd and command_fn in
    // object_handlecommand.
    return ((enabler_fn)(void *)fn)(x, name);
}

t_plixerr object_handlecommand(void *x, symbol *name, long ac, atom *av, atom *rv)
{
    method fn = nullptr;
    // An unknown command is not an error, and rv is left untouched, so a caller that reads rv has
    // to set it beforehand.
    if (object_getcommand(x, name, &fn) || !fn)
        return PLIX_ERR_NONE;
    return ((command_fn)(void *)fn)(x, name, ac, av, rv);
}

/* ---------------------------------------------------------------- other */

t_plixerr object_replaceargs(void *x, long ac, atom *av, char prefix, char keep)
{
    // The patcher whose arguments are used is found in the object's own table under csym_pound_P.
    // An object without one gives an error, and its atoms stay as they are.
    object *patcher = nullptr;
    if (!valid(x) || object_obex_lookup(x, csym_pound_P, &patcher) || !patcher)
        return PLIX_ERR_GENERIC;
    long pc = 0;
    atom *pv = nullptr;
    object_attr_getvalueof(patcher, csym_arguments, &pc, &pv);
    // The caller's atoms are rewritten in place. The loop runs even when the patcher has no
    // arguments, with pc at 0, which leaves it to atom_replacearg to apply prefix and keep.
    for (long i = 0; av && i < ac; i++)
        atom_replacearg(av + i, pc, pv, prefix, keep, 0);
    sysmem_freeptr(pv);
    return PLIX_ERR_NONE;
}

// Reports an empty value without an error, so code that reads a retired attribute carries on as if
// nothing were stored. Setting the array to null also means the caller has nothing to free.
t_plixerr object_attr_obsolete_getter(void *, void *, long *ac, atom **av)
{
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    return PLIX_ERR_NONE;
}

// Accepts and drops the value, so setting a retired attribute succeeds without effect.
t_plixerr object_attr_obsolete_setter(void *, void *, long, atom *)
{
    return PLIX_ERR_NONE;
}

// Variadic, so that it can stand in for methods with differing arguments after the object.
void object_method_obsolete(void *, ...)
{
}

} // extern "C"
