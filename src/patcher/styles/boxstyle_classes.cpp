/*
** Making class attributes style attributes: the attribute's own accessors are kept in its "get" and "set"
** attribute-attributes before the style getter and setter replace them, and the first style attribute of a
** class brings the `style` and `parentstyle` attributes with the look-up methods. Runs at class set-up, on
** the main thread, before the class has instances.
*/
#include "patcher/styles/boxstyle_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "data/boxtext/boxtext.h"

namespace {

// The old pair is overwritten, not saved. A caller that still needs the attribute's own accessors
// must run style_override_custom_accessor first, as class_attr_setstyle does;
// style_class_setaccessors replaces them without keeping anything.
void set_accessors(object *attr)
{
    auto *a = (t_attr *)attr;
    a->get = PLIX_METHOD(object_style_getter);
    a->set = PLIX_METHOD(object_style_setter);
}

// The mark goes on the method object found in the class's message table, so this has to follow the
// class_addmethod call for the same name. A name that isn't there is passed over in silence.
void mark_undocumented(plixclass *c, const char *name)
{
    object *mo = nullptr;
    auto *methods = (t_hashtab *)class_extra_lookup(c, csym_methods);
    if (methods && hashtab_lookup(methods, gensym(name), &mo) == PLIX_ERR_NONE && mo)
        object_addattr_parse(mo, "undocumented", style_syms().long_t, 0, "1");
}

/* The attribute an alias stands for; null when the alias names none. */
symbol *stylealias_target(void *attr)
{
    if (!attr || !object_attr_get((object *)attr, gensym("stylealias")))
        return nullptr;
    symbol *t = object_attr_getsym(attr, gensym("stylealias"));
    return t && t != style_syms().empty ? t : nullptr;
}

// The target is read by name, so its own getter fills argc and argv. An alias without a target is
// an error here, whereas stylealias_set treats it as nothing to do.
t_plixerr stylealias_get(object *obj, void *attr, long *argc, atom **argv)
{
    symbol *target = stylealias_target(attr);
    if (!obj || !target)
        return PLIX_ERR_GENERIC;
    return object_attr_getvalueof(obj, target, argc, argv);
}

t_plixerr stylealias_set(object *obj, void *attr, long argc, atom *argv)
{
    symbol *target = stylealias_target(attr);
    if (!obj || !target)
        return PLIX_ERR_NONE;
    // A legacy-only alias ignores what a modern patcher (or no loading patcher) gives it.
    if (object_attr_attr_getlong(obj, ((t_attr *)attr)->name, gensym("aliaslegacy")) &&
        g_boxtext_patcherseams.dictionary_modernui(nullptr) &&
        object_attr_attr_getlong(obj, ((t_attr *)attr)->name, gensym("setlegacyonly")))
        return PLIX_ERR_NONE;
    object_attr_setvalueof(obj, target, argc, argv);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

// Fails for an empty alias name and for a name the class already has, so an alias can't displace a
// real attribute. The target isn't looked up here: with target "bgcolor" and alias "background",
// setting "background" looks for "bgcolor" only at that moment, so the target may be added to the
// class later.
t_plixerr class_attr_style_alias(struct plixclass *c, const char *targetname, const char *aliasname, long legacy)
{
    if (!c || !targetname || !aliasname || !*aliasname || class_attr_get(c, gensym(aliasname)))
        return PLIX_ERR_GENERIC;
    object *a = attribute_new(aliasname, gensym("atom"), 0, PLIX_METHOD(stylealias_get), PLIX_METHOD(stylealias_set));
    if (!a || class_addattr(c, a) != PLIX_ERR_NONE) {
        if (a)
            object_free(a);
        return PLIX_ERR_GENERIC;
    }
    atom t;
    atom_setsym(&t, gensym(targetname));
    // The target travels with the attribute as an attribute-attribute, which is how one getter and
    // one setter can serve aliases with different targets.
    class_attr_addattr_atoms(c, aliasname, "stylealias", style_syms().symbol_t, 0, 1, &t);
    if (legacy)
        class_attr_addattr_parse(c, aliasname, "aliaslegacy", style_syms().long_t, 0, "1");
    return PLIX_ERR_NONE;
}

// Copies the accessor named by which, "get" or "set", into an attribute-attribute of the same
// name. It reads the live pointer, so it has to run before set_accessors replaces it.
void style_override_custom_accessor(struct plixclass *c, const char *attrname, const char *which)
{
    if (!c || !attrname || !which)
        return;
    object *attr = class_attr_get(c, gensym(attrname));
    symbol *w = gensym(which);
    if (!attr || (w != style_syms().get && w != style_syms().set))
        return;
    if (object_attr_get(attr, w))
        return;   // kept already: a second call keeps the first accessor
    if (object_method(attr, style_syms().get_filterset))
        return;
    method current = w == style_syms().get ? ((t_attr *)attr)->get : ((t_attr *)attr)->set;
    // The attribute itself is asked for its default accessor. One that still uses it gets no
    // entry, so an entry means the class supplied code of its own.
    method dflt = (method)object_method(attr, w == style_syms().get ? style_syms().get_default : style_syms().set_default);
    // The style accessors themselves are never kept: a second declaration would make the getter call itself.
    if (!current || current == dflt || current == PLIX_METHOD(object_style_getter) ||
        current == PLIX_METHOD(object_style_setter))
        return;
    atom a;
    // The atom's object slot only carries the function pointer; a reader has to cast it back to a
    // method and must not treat it as an object.
    atom_setobj(&a, (void *)current);
    class_attr_addattr_atoms(c, attrname, which, style_syms().pointer, 0, 1, &a);
}

// The presence of "style" is the mark that this has been done, so a second call changes nothing. A
// failure to add one attribute is not fatal: it is freed, and the other attribute and the messages
// are still added.
void class_addstyleattr(struct plixclass *c)
{
    if (!c || class_attr_get(c, style_syms().style))
        return;
    const style_symbols &y = style_syms();
    object *st = attribute_new("style", y.symbol_t, 0, PLIX_METHOD(object_style_attr_getnamedstyle),
                               PLIX_METHOD(object_style_attr_setnamedstyle));
    if (st && class_addattr(c, st) == PLIX_ERR_NONE) {
        class_attr_addattr_parse(c, "style", "style", y.symbol_t, 0, "style");
        class_attr_addattr_parse(c, "style", "paint", y.long_t, 0, "1");
        class_attr_addattr_parse(c, "style", "label", y.symbol_t, 0, "Style");
        class_attr_addattr_parse(c, "style", "category", y.symbol_t, 0, "Appearance");
        class_attr_addattr_parse(c, "style", "save", y.long_t, 0, "1");
        class_attr_addattr_parse(c, "style", "default", y.symbol_t, 0, "\"\"");
    } else if (st) {
        object_free(st);
    }
    object *ps = attribute_new("parentstyle", y.symbol_t, 0x302, PLIX_METHOD(object_style_attr_getparentstyle),
                               nullptr);
    if (ps && class_addattr(c, ps) == PLIX_ERR_NONE) {
        class_attr_addattr_parse(c, "parentstyle", "category", y.symbol_t, 0, "Appearance");
        class_attr_addattr_parse(c, "parentstyle", "paint", y.long_t, 0, "1");
        // The inner quotes keep the two words together as one value when the text is parsed; the
        // one-word labels need none.
        class_attr_addattr_parse(c, "parentstyle", "label", y.symbol_t, 0, "\"Parent Style\"");
    } else if (ps) {
        object_free(ps);
    }
    // Typed messages anyone may send for an answer ("script new"): they answer null, never garbage.
    class_addmethod(c, CLASSTABLE_MESSAGE_FN(style_dumpcolors), "dumpcolors", A_DEFSYM, 0);
    class_addmethod(c, CLASSTABLE_MESSAGE_FN(box_dumpstyle), "dumpstyle", 0);
    mark_undocumented(c, "dumpcolors");
    mark_undocumented(c, "dumpstyle");
    if (class_nameget(c) == y.jpatcher) {
        class_addmethod(c, PLIX_METHOD(jpatcher_style_attrlookup), "style_attrlookup", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jpatcher_style_getparent), "style_getparent", A_CANT, 0);
    } else {
        class_addmethod(c, PLIX_METHOD(object_style_attrlookup), "style_attrlookup", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(object_style_getparent), "style_getparent", A_CANT, 0);
    }
}

t_plixerr class_attr_setstyle(struct plixclass *c, const char *attrname)
{
    object *attr = c && attrname ? class_attr_get(c, gensym(attrname)) : nullptr;
    if (!attr)
        return PLIX_ERR_GENERIC;
    // Both calls must come before set_accessors; after it the class's own functions could no
    // longer be found in the attribute.
    style_override_custom_accessor(c, attrname, "get");
    style_override_custom_accessor(c, attrname, "set");
    set_accessors(attr);
    class_attr_addattr_parse(c, attrname, "paint", style_syms().long_t, 0, "1");
    // A class that has already stated its wish about saving, even as 0, keeps it.
    if (!object_attr_get(attr, style_syms().save))
        class_attr_addattr_parse(c, attrname, "save", style_syms().long_t, 0, "1");
    if (!class_attr_get(c, style_syms().style))
        class_addstyleattr(c);
    return PLIX_ERR_NONE;
}

void style_class_setaccessors(struct plixclass *c)
{
    if (!c || !c->c_attributes)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(c->c_attributes, &n, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        // These two have getters of their own for the named style and its parent, which the style
        // accessors would displace.
        if (keys[i] == style_syms().parentstyle || keys[i] == style_syms().style)
            continue;
        if (object *attr = class_attr_get(c, keys[i]))
            set_accessors(attr);
    }
    if (keys)
        sysmem_freeptr(keys);
}

// Records the pair in both directions. The attribute carries the generic name, read by
// object_attr_stylemapname; the class's table leads from the generic name back to the attribute,
// read by object_attr_attrname_forstylemap. The attribute must already be in the class.
t_plixerr class_attr_stylemap(struct plixclass *c, const char *attrname, const char *genericname)
{
    if (!c || !attrname || !genericname || !class_attr_get(c, gensym(attrname)))
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setsym(&a, gensym(genericname));
    class_attr_addattr_atoms(c, attrname, "stylemap", style_syms().symbol_t, 0, 1, &a);
    auto *t = (t_hashtab *)class_extra_lookup(c, style_syms().stylemaptab);
    if (!t) {
        t = hashtab_new(0);
        if (!t)
            return PLIX_ERR_GENERIC;
        // The values are symbols cast to object pointers. The data flag, here and on the entry
        // below, keeps the table from freeing them as objects.
        hashtab_flags(t, OBJ_FLAG_DATA);
        if (class_extra_store(c, style_syms().stylemaptab, t) != PLIX_ERR_NONE) {
            object_free(t);
            return PLIX_ERR_GENERIC;
        }
    }
    hashtab_readonly(t, 0);
    hashtab_storeflags(t, gensym(genericname), (object *)gensym(attrname), OBJ_FLAG_DATA);
    hashtab_readonly(t, 1);
    return PLIX_ERR_NONE;
}

symbol *object_attr_stylemapname(object *obj, symbol *attrname)
{
    object *attr = obj && attrname ? object_attr_get(obj, attrname) : nullptr;
    if (!attr || !object_attr_get(attr, style_syms().stylemap))
        return nullptr;
    symbol *s = object_attr_getsym(attr, style_syms().stylemap);
    return s && s != style_syms().empty ? s : nullptr;
}

// Falls back on the name it was given, so an unmapped name needs no special case in the caller.
// After class_attr_stylemap(c, "textcolor", "color"), "color" gives "textcolor", while a generic
// name without a pair comes back as it is.
symbol *object_attr_attrname_forstylemap(object *obj, symbol *genericname)
{
    auto *t = obj ? (t_hashtab *)class_extra_lookup(object_class(obj), style_syms().stylemaptab) : nullptr;
    symbol *s = nullptr;
    if (t && hashtab_lookupsym(t, genericname, &s) == PLIX_ERR_NONE && s)
        return s;
    return genericname;
}

// Decided by the getter alone, so an attribute counts from the moment set_accessors has run on it,
// and a fill's "_dictionary" attribute counts too.
long attribute_isstyleattr(object *attr)
{
    if (!attr)
        return 0;
    method get = ((t_attr *)attr)->get;
    return get == PLIX_METHOD(object_style_getter) || get == PLIX_METHOD(object_attr_getfilldictionary) ? 1 : 0;
}

} // extern "C"
