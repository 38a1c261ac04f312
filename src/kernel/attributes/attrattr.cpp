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

#include <cstdarg>

using obex_private::valid;

namespace {

object *new_from_format(const char *name, symbol *type, long flags, const char *fmt, va_list ap)
{
    long ac = 0;
    atom *av = nullptr;
    atom_setformat_va(&ac, &av, fmt, ap);
    object *a = attribute_new_atoms(name, type, flags, ac, av);
    sysmem_freeptr(av);
    return a;
}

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
    if (class_extra_store(c, key, t)) {
        freeobject(&t->ob);
        return nullptr;
    }
    return t;
}

t_plixerr lookup_fn(void *x, symbol *key, symbol *name, method *fn)
{
    if (fn)
        *fn = nullptr;
    t_hashtab *t = command_table(valid(x) ? object_class(x) : nullptr, key, false);
    if (!t)
        return PLIX_ERR_GENERIC;
    object *v = nullptr;
    t_plixerr r = hashtab_lookup(t, name, &v);
    if (fn)
        *fn = reinterpret_cast<method>(v);
    return r;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- through one object */

t_plixerr object_attr_enforcelocal(void *x, symbol *attrname)
{
    if (!valid(x) || !attrname)
        return PLIX_ERR_GENERIC;
    object *own = nullptr;
    object *table = nullptr;
    if (!object_obex_lookup(x, csym_attributes, &table) && table)
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), attrname, &own);
    if (own)
        return PLIX_ERR_NONE;
    object *a = object_attr_get(x, attrname);
    object *copy = a ? static_cast<object *>(object_clone(a)) : nullptr;
    if (!copy) {
        error("object_attr_enforcelocal: could not enforce %s in %s", attrname->s_name,
              object_classname(x)->s_name);
        return PLIX_ERR_GENERIC;
    }
    t_plixerr r = object_addattr(x, copy);
    if (r)
        freeobject(copy);
    return r;
}

t_plixerr object_attr_addattr(void *x, symbol *attrname, object *attrattr)
{
    if (object_attr_enforcelocal(x, attrname))
        return PLIX_ERR_GENERIC;
    return object_addattr(object_attr_get(x, attrname), attrattr);
}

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
    object *t = nullptr;
    object_obex_lookup(x, ksym_disabledattrs, &t);
    plixclass *c = object_class(x);
    if (!t && c && (c->c_flags & CLASS_FLAG_UIOBJECT)) {
        object *inner = g_obex_seams.jbox_get_object(static_cast<object *>(x));
        if (valid(inner))
            object_obex_lookup(inner, ksym_disabledattrs, &t);
    }
    if (t) {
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
    object *t = nullptr;
    object_obex_lookup(x, ksym_disabledattrs, &t);
    if (!t) {
        t_hashtab *h = hashtab_new(3);
        if (!h)
            return PLIX_ERR_OUT_OF_MEM;
        hashtab_flags(h, OBJ_FLAG_DATA);
        if (object_obex_storeflags(x, ksym_disabledattrs, &h->ob, 0)) {
            freeobject(&h->ob);
            return PLIX_ERR_GENERIC;
        }
        t = &h->ob;
    }
    hashtab_storelong(reinterpret_cast<t_hashtab *>(t), attrname, flag ? 1 : 0);
    object_notify(x, csym_attr_setdisabled, a);
    return PLIX_ERR_NONE;
}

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
        if (flag)
            object_attr_setvalueof(a, ksym_freezevalue, ac, av);
    } else if (!flag) {
        r = PLIX_ERR_GENERIC;
    } else {
        add_object_attrattr(x, attrname->s_name, attribute_new_atoms("freezevalue", csym_atom, 0, ac, av));
        add_object_attrattr(x, attrname->s_name, attribute_new_atoms("frozen", csym_char, 0, 1, &f));
    }
    sysmem_freeptr(av);
    if (!r)
        object_notify(x, ksym_attr_freeze, a);
    return r;
}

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
    return object_attr_attr_getlong(x, attrname, csym_frozen) ? 1 : 0;
}

/* ---------------------------------------------------------------- commands */

t_plixerr class_addcommand(plixclass *c, method cmd, method enabler, method handler, const char *name)
{
    if (!c || !name)
        return PLIX_ERR_INVALID_PTR;
    symbol *s = gensym(name);
    class_addmethod(c, handler ? handler : cmd, name, A_GIMMEBACK, 0);
    t_hashtab *ct = command_table(c, ksym_commandtab, true);
    if (ct)
        hashtab_storeflags(ct, s, reinterpret_cast<object *>(cmd), OBJ_FLAG_DATA);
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
    return ((enabler_fn)(void *)fn)(x, name);
}

t_plixerr object_handlecommand(void *x, symbol *name, long ac, atom *av, atom *rv)
{
    method fn = nullptr;
    if (object_getcommand(x, name, &fn) || !fn)
        return PLIX_ERR_NONE;
    return ((command_fn)(void *)fn)(x, name, ac, av, rv);
}

/* ---------------------------------------------------------------- other */

t_plixerr object_replaceargs(void *x, long ac, atom *av, char prefix, char keep)
{
    object *patcher = nullptr;
    if (!valid(x) || object_obex_lookup(x, csym_pound_P, &patcher) || !patcher)
        return PLIX_ERR_GENERIC;
    long pc = 0;
    atom *pv = nullptr;
    object_attr_getvalueof(patcher, csym_arguments, &pc, &pv);
    for (long i = 0; av && i < ac; i++)
        atom_replacearg(av + i, pc, pv, prefix, keep, 0);
    sysmem_freeptr(pv);
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_obsolete_getter(void *, void *, long *ac, atom **av)
{
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_obsolete_setter(void *, void *, long, atom *)
{
    return PLIX_ERR_NONE;
}

void object_method_obsolete(void *, ...)
{
}

} // extern "C"
