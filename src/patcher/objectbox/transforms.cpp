/*
** Box transforms: named operations a box class offers for turning a box into another, each a method that
** answers the box dictionary of the replacement (owned by the caller, or null for nothing to offer). The method
** entry of a transform carries its label, its enabler and, for a transform given as text, that text. The
** object box's standard transform writes the attributes the user changed into its text as "@" arguments.
*/
#include "patcher/objectbox/jnewobj_private.h"

#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/atomtext.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_editing.h"

#include <cstring>
#include <string>

namespace {

symbol *s_rotate, *s_rotatexyz, *s_quat;

void rotation_syms()
{
    if (s_rotate)
        return;
    s_rotate = csym_rotate;
    s_rotatexyz = psym_rotatexyz;
    s_quat = psym_quat;
}

/* The method object of name in the class's "methods" table, or null. */
object *method_entry(plixclass *c, symbol *name)
{
    auto *methods = c ? (t_hashtab *)class_extra_lookup(c, csym_methods) : nullptr;
    object *mo = nullptr;
    if (methods)
        hashtab_lookup(methods, name, &mo);
    return mo;
}

/* Adds a symbol-valued attribute to a method object, quoting the text when it would not read back as one. */
void method_addsym(object *mo, const char *attr, const char *text)
{
    atom a;
    atom_setsym(&a, gensym(text));
    object_addattr_atoms(mo, attr, csym_symbol, 0, 1, &a);
}

bool single_empty_symbol(long ac, atom *av)
{
    return ac == 1 && atom_gettype(av) == A_SYM && atom_getsym(av) == csym_emptyname;
}

} // namespace

extern "C" {

void class_addtransform(plixclass *c, t_transform_fn fn, const char *name, const char *enabler, const char *label,
                        const char *text)
{
    if (!c || !name)
        return;
    method m = fn ? PLIX_METHOD(fn) : PLIX_METHOD(object_transform_parse);
    if (class_addmethod(c, m, name, A_CANT, 0) != PLIX_ERR_NONE)
        return;
    object *mo = method_entry(c, gensym(name));
    if (!mo)
        return;
    if (text)
        method_addsym(mo, "transform", text);
    if (label)
        method_addsym(mo, "transformlabel", label);
    if (enabler)
        method_addsym(mo, "transformenabler", enabler);
}

long object_transform_parse(t_jbox *b, symbol *name, t_dictionary **out)
{
    if (!out)
        return 0;
    *out = nullptr;
    object *mo = b ? method_entry(object_class(b), name) : nullptr;
    if (!mo || !object_attr_get(mo, psym_transform))
        return 0;
    symbol *text = object_attr_getsym(mo, psym_transform);
    if (!text || !*text->s_name)
        return 0;
    *out = dictionary_sprintf("%s", text->s_name);
    return 0;
}

void jnewobj_addstandardtransforms(plixclass *c)
{
    class_addtransform(c, object_transform_changedattrs, "transform_changedattrs", "transform_changedattrs_enable",
                       "Changed Attributes to Arguments", nullptr);
}

long get_object_name_class(const char *text)
{
    if (!text)
        return 0;
    if (std::strncmp(text, "gmr.gl.", 7) == 0)
        return 2;
    if (std::strncmp(text, "gmr.", 4) == 0)
        return 1;
    return 0;
}

long object_attr_isblacklisted(object *, symbol *attrname, long kind)
{
    return kind == 2 && attrname && (attrname == psym_boundcalc || attrname == csym_bounds) ? 1 : 0;
}

void ob3d_consolodate_rotation_attributes(object *obj, t_dictionary *d)
{
    if (!d)
        return;
    rotation_syms();
    dictionary_deleteentry(d, s_rotate);
    dictionary_deleteentry(d, s_quat);
    if (!dictionary_hasentry(d, s_rotatexyz))
        return;
    long ac = 0;
    atom *av = nullptr;
    if (obj && object_attr_getvalueof(obj, s_rotatexyz, &ac, &av) == PLIX_ERR_NONE && ac > 0) {
        dictionary_appendatoms(d, s_rotatexyz, ac, av);
    }
    sysmem_freeptr(av);
}

long object_transform_changedattrs(t_jbox *b, symbol *, t_dictionary **out)
{
    if (!out)
        return 0;
    *out = nullptr;
    rotation_syms();
    object *obj = b && b->b_firstin && b->b_firstin != (object *)b ? b->b_firstin : nullptr;
    const char *boxtext = b && b->b_textfield ? textfield_gettext(b->b_textfield) : nullptr;
    if (!obj || !boxtext)
        return 0;
    // The whole text, however long: a growing string never overruns and never cuts off typed arguments.
    std::string text(boxtext);

    t_dictionary *args = dictionary_new();
    if (!args)
        return 0;
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) == PLIX_ERR_NONE && ac > 0) {
        long first = attr_args_offset((short)(ac > 32767 ? 32767 : ac), av);
        if (first < ac)
            attr_args_dictionary(args, (short)(ac > 32767 ? 32767 : ac), av);
    }
    sysmem_freeptr(av);

    const long kind = get_object_name_class(text.c_str());
    bool rotation = false;
    long n = 0;
    symbol **names = nullptr;
    if (object_attr_getnames(obj, &n, &names) == PLIX_ERR_NONE) {
        for (long i = 0; i < n; i++) {
            symbol *name = names[i];
            if (!object_attr_usercanset(obj, name) || object_attr_isblacklisted(obj, name, kind))
                continue;
            if (!dictionary_hasentry(args, name) && !object_attr_getdirty(obj, name) && !object_attr_frozen(obj, name))
                continue;
            long vc = 0;
            atom *vv = nullptr;
            if (object_attr_getvalueof(obj, name, &vc, &vv) == PLIX_ERR_NONE && vc > 0 &&
                !single_empty_symbol(vc, vv)) {
                dictionary_appendatoms(args, name, vc, vv);   // a typed entry keeps its place
            }
            sysmem_freeptr(vv);
            if (kind == 2 && (name == s_rotate || name == s_rotatexyz || name == s_quat))
                rotation = true;
        }
        sysmem_freeptr(names);
    }
    if (rotation)
        ob3d_consolodate_rotation_attributes(obj, args);

    // The words before the first "@" stay as typed; then every entry of args in its order.
    std::string result = text.substr(0, text.find('@'));
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(args, &nkeys, &keys) == PLIX_ERR_NONE) {
        for (long i = 0; i < nkeys; i++) {
            long vc = 0;
            atom *vv = nullptr;
            if (dictionary_getatoms(args, keys[i], &vc, &vv) != PLIX_ERR_NONE)
                continue;
            result += " @";
            result += keys[i]->s_name;
            result += " ";
            result += atoms_text(vc, vv, 0);
        }
        dictionary_freekeys(args, nkeys, keys);
    }
    object_free(args);

    t_dictionary *d = dictionary_new();
    if (!d)
        return 0;
    dictionary_appendsym(d, csym_plixclass, csym_newobj);
    dictionary_appendstring(d, csym_text, result.c_str());
    *out = d;
    return 0;
}

} // extern "C"
