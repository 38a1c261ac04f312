/*
** Fill attributes: a colour attribute whose value is a fill dictionary (a solid colour or a two-colour
** gradient), the object's own copy kept in its inheritance record, else inherited through the style chain.
** Invariants: an own fill is always a dictionary the record owns (a copy of what was given); it is replaced or
** changed only under the object's attribute lock and the exclusive style lock, so a reader holding either
** sees a whole dictionary. A box dictionary holds a fill as flat "<attribute>_<key>" entries.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/styles/boxstyle_private.h"

#include "data/boxtext/boxtext.h"
#include "data/dictobj.h"
#include "graphics/colour/jrgba.h"
#include "graphics/patterns/jfill.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fields are filled by position in fill_syms, so both lists must keep the same order; a field
// moved here alone would silently take another's symbol. atom_t and float32_t hold the type names
// "atom" and "float32".
struct fillsyms {
    symbol *fill_dictentryname, *fill_dictattrname, *selfsave, *invisible, *jsave, *jsave_internal, *methods,
        *bgfillcolor, *bgcolor, *subpatcher_template, *dictionary, *pt1, *pt2, *autogradient, *atom_t,
        *float32_t;
};

const fillsyms &fill_syms()
{
    // Built on the first call rather than at program start, so gensym isn't called during static
    // initialisation; C++ makes that first build happen once even when threads race for it.
    static const fillsyms s = {gensym("fill_dictentryname"), gensym("fill_dictattrname"), gensym("selfsave"),
                               gensym("invisible"), gensym("jsave"), gensym("jsave_internal"), gensym("methods"),
                               gensym("bgfillcolor"), gensym("bgcolor"), gensym("subpatcher_template"),
                               gensym("dictionary"), gensym("pt1"), gensym("pt2"), gensym("autogradient"),
                               gensym("atom"), gensym("float32")};
    return s;
}

// Holds the object's attribute lock for a scope, early returns included. Scopes nest:
// object_style_setfillattribute holds it while object_style_fill_setvalueof takes it again, so the
// lock has to be re-entrant for one thread. Copying is ruled out because each copy would unlock
// once more.
struct fills_attr_lock {
    explicit fills_attr_lock(object *o) : obj(o) { object_attr_lock(obj); }
    ~fills_attr_lock() { object_attr_unlock(obj); }
    fills_attr_lock(const fills_attr_lock &) = delete;
    fills_attr_lock &operator=(const fills_attr_lock &) = delete;
    object *obj;
};

bool fills_is_dictionary(const atom *a)
{
    return a && atom_gettype(a) == A_OBJ && atom_getobj(a) &&
           object_classname(atom_getobj(a)) == fill_syms().dictionary;
}

/* The object's own fill for attrname, borrowed from its record; null without one. Attribute lock held. */
t_dictionary *fills_own(object *obj, symbol *attrname)
{
    // The style lock covers only the look-up. The pointer stays good after it is released because
    // a replacement also needs the attribute lock, which the caller holds.
    std::shared_lock<std::shared_mutex> lock(style_lock());
    t_inheritab *r = inheritab_get(obj);
    object *d = nullptr;
    if (!r || !r->i_fills || hashtab_lookup(r->i_fills, attrname, &d) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)d;
}

/* Makes copy the object's own fill (the record takes it); freed when the object keeps no record. Attribute lock
   held. */
void fills_store_own(object *obj, symbol *attrname, t_dictionary *copy)
{
    // A failed clone arrives here as null and leaves the old fill in place; the caller reports the
    // error.
    if (!copy)
        return;
    std::unique_lock<std::shared_mutex> lock(style_lock());
    t_inheritab *r = inheritab_get(obj);
    if (!r) {
        lock.unlock();
        object_free(copy);
        return;
    }
    if (!r->i_fills) {
        r->i_fills = hashtab_new(3);
        if (!r->i_fills) {
            lock.unlock();
            object_free(copy);
            return;
        }
    }
    hashtab_store(r->i_fills, attrname, (object *)copy);   // frees the fill it replaces
}

/* A fresh dictionary holding the default fill. */
t_dictionary *fills_default_new()
{
    t_dictionary *d = dictionary_new();
    if (d)
        style_setfilldefaults(d);
    return d;
}

/* Whether a colour set must leave the fill to the box dictionary's own "<attr>_dictionary" entry. */
bool fills_dictionary_supplies(symbol *attrname)
{
    // Looks at the dictionary bound to #D, if there is one. For "bgfillcolor" the entry sought is
    // "bgfillcolor_dictionary"; when it is there and the patcher is a modern one, the colour must
    // not overwrite what that entry brings.
    object *d = csym_pound_D->s_thing;
    if (!d || object_classname(d) != fill_syms().dictionary)
        return false;
    std::string key = std::string(attrname->s_name) + "_dictionary";
    if (!dictionary_hasentry((t_dictionary *)d, gensym(key.c_str())))
        return false;
    return g_boxtext_patcherseams.dictionary_modernui(nullptr) != 0;
}

/* Reads the fill value of attrname (own or inherited) as a borrowed dictionary; null without one. */
t_dictionary *fills_current(object *obj, symbol *attrname)
{
    long n = 0;
    atom *v = nullptr;
    t_dictionary *d = nullptr;
    if (object_attr_getvalueof(obj, attrname, &n, &v) == PLIX_ERR_NONE && n == 1 && fills_is_dictionary(v))
        d = (t_dictionary *)atom_getobj(v);
    // Only the atom array is ours to free; the dictionary it pointed to belongs to its holder, so
    // callers keep the attribute lock for as long as they use the result.
    if (v)
        sysmem_freeptr(v);
    return d;
}

/* Writes each key of fill as "<name>_<key>" into d: one atom as a single value, else the atoms. */
void fills_append_flat(t_dictionary *fill, const char *name, t_dictionary *d)
{
    long n = 0;
    symbol **keys = nullptr;
    if (!fill || dictionary_getkeys_ordered(fill, &n, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms_ext(fill, keys[i], 1, &ac, &av) != PLIX_ERR_NONE || ac <= 0 || !av)
            continue;
        // For "bgfillcolor" an angle of 270 becomes the single value "bgfillcolor_angle", and a
        // four-part colour becomes an array under "bgfillcolor_color". fill_fromdictionary builds
        // the same names to read them back, so the two must change together.
        std::string flat = std::string(name) + "_" + keys[i]->s_name;
        if (ac == 1)
            dictionary_appendatom(d, gensym(flat.c_str()), av);
        else
            dictionary_appendatoms(d, gensym(flat.c_str()), ac, av);
    }
    if (keys)
        dictionary_freekeys(fill, n, keys);
}

method fills_class_method(plixclass *c, symbol *name)
{
    auto *methods = (t_hashtab *)class_extra_lookup(c, fill_syms().methods);
    object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, name, &mo) != PLIX_ERR_NONE || !mo)
        return nullptr;
    messlist *m = method_object_getmesslist((method_object *)mo);
    return m ? m->m_fun : nullptr;
}

void fills_attr_prepare(plixclass *c, const char *name)
{
    const style_symbols &y = style_syms();
    class_attr_addattr_parse(c, name, "invisible", y.long_t, 0, "1");
    class_attr_addattr_parse(c, name, "paint", y.long_t, 0, "1");
}

/* Adds one fill-key attribute "<A>_<key>" of the given type and size. */
void fills_add_keyattr(plixclass *c, const char *a, const char *key, symbol *type, long size)
{
    std::string name = std::string(a) + "_" + key;
    if (class_attr_get(c, gensym(name.c_str())))
        return;
    object *attr = size > 1 ? attr_offset_array_new(name.c_str(), type, size, 0, PLIX_METHOD(fill_dictattr_getter),
                                                    PLIX_METHOD(fill_dictattr_setter), 0, 0)
                            : attribute_new(name.c_str(), type, 0, PLIX_METHOD(fill_dictattr_getter),
                                            PLIX_METHOD(fill_dictattr_setter));
    if (!attr || class_addattr(c, attr) != PLIX_ERR_NONE) {
        if (attr)
            object_free(attr);
        return;
    }
    const style_symbols &y = style_syms();
    // The two entries tie the attribute to its fill: "bgfillcolor_angle" carries the key "angle"
    // and the attribute "bgfillcolor". The shared getter and setter read them instead of splitting
    // the name, which would be ambiguous for an attribute name that has underscores itself.
    atom v;
    atom_setsym(&v, gensym(key));
    class_attr_addattr_atoms(c, name.c_str(), "fill_dictentryname", y.symbol_t, 0, 1, &v);
    atom_setsym(&v, gensym(a));
    class_attr_addattr_atoms(c, name.c_str(), "fill_dictattrname", y.symbol_t, 0, 1, &v);
    fills_attr_prepare(c, name.c_str());
}

/* Stands in as "jsave_internal" for a class that had no "jsave" of its own. */
void fill_jsave_nothing(object *, t_dictionary *) {}

// Takes over the dictionary in argv, which fills_store_own keeps or frees.
// object_attr_setfilldictionary calls it directly on the main thread and defers it from others.
void fills_setdictionary_main(object *obj, symbol *attrname, short argc, atom *argv)
{
    if (argc != 1 || !fills_is_dictionary(argv))
        return;
    auto *copy = (t_dictionary *)atom_getobj(argv);   // made by the setter for us
    {
        fills_attr_lock g(obj);
        fills_store_own(obj, attrname, copy);
    }
    object_attr_setinherited(obj, attrname, 0, 1);
}

} // namespace

extern "C" {

long object_attr_getfill(object *obj, symbol *attrname)
{
    object *attr = obj && attrname ? object_attr_get(obj, attrname) : nullptr;
    if (!attr || !object_attr_get(attr, style_syms().fill))
        return 0;
    return object_attr_getlong(attr, style_syms().fill);
}

void style_setfilldefaults(t_dictionary *d)
{
    if (!d)
        return;
    const style_symbols &y = style_syms();
    atom c1[4], c2[4];
    // The numbers are those of k_color1 and k_color2 in fill_isplix7default: 96 / 255 is 0.376471
    // and 74 / 255 is 0.290196. Angle and proportion are tested there too, so a changed default
    // would no longer be recognised.
    atom_setfloat(c1, 96. / 255.);
    atom_setfloat(c1 + 1, 98. / 255.);
    atom_setfloat(c1 + 2, 102. / 255.);
    atom_setfloat(c1 + 3, 1.);
    atom_setfloat(c2, 74. / 255.);
    atom_setfloat(c2 + 1, 79. / 255.);
    atom_setfloat(c2 + 2, 77. / 255.);
    atom_setfloat(c2 + 3, 1.);
    dictionary_appendsym(d, y.type, y.gradient);
    dictionary_appendatoms(d, y.color1, 4, c1);
    dictionary_appendatoms(d, y.color2, 4, c2);
    // The solid colour starts out equal to the gradient's second colour, so switching only the
    // type to a solid colour gives that shade.
    dictionary_appendatoms(d, y.color, 4, c2);
    dictionary_appendlong(d, y.angle, 270);
    dictionary_appendfloat(d, y.proportion, 0.39);
}

// Cuts out the first "_dictionary" and joins what stands on either side: "bgfillcolor_dictionary"
// gives "bgfillcolor", "a_dictionary_b" gives "a_b". A name without it comes back unchanged.
symbol *style_filldictionary_colorattrname(symbol *name)
{
    if (!name)
        return nullptr;
    const char *at = std::strstr(name->s_name, "_dictionary");
    if (!at)
        return name;
    std::string out(name->s_name, (size_t)(at - name->s_name));
    out += at + std::strlen("_dictionary");
    return gensym(out.c_str());
}

// Surrounds a colour attribute with its helpers: a dictionary attribute, one attribute per fill
// key and, for bgfillcolor, a plain bgcolor if the class has none. The colour attribute need not
// exist for the helpers to be added. Bit 0 of options also puts fill_jsave in front of the class's
// own saving.
t_plixerr class_attr_setfill(struct plixclass *c, const char *attrname, long options)
{
    if (!c || !attrname || !*attrname)
        return PLIX_ERR_GENERIC;
    const style_symbols &y = style_syms();
    const fillsyms &f = fill_syms();
    if (object *attr = class_attr_get(c, gensym(attrname))) {
        class_attr_addattr_parse(c, attrname, "fill", y.long_t, 0, "1");
        if (object_attr_get(attr, y.save) && object_attr_getlong(attr, y.save))
            class_attr_addattr_parse(c, attrname, "save", y.long_t, 0, "0");
        class_attr_addattr_parse(c, attrname, "selfsave", y.long_t, 0, "1");
    }
    std::string dname = std::string(attrname) + "_dictionary";
    if (object *old = class_attr_get(c, gensym(dname.c_str()))) {
        // Must come before the setter is replaced below, or the class's own one would be lost. The
        // getter isn't kept.
        style_override_custom_accessor(c, dname.c_str(), "set");
        t_attr *a = (t_attr *)old;
        a->get = PLIX_METHOD(object_attr_getfilldictionary);
        a->set = PLIX_METHOD(object_attr_setfilldictionary);
    } else {
        object *da = attribute_new(dname.c_str(), gensym("object"), 0,
                                   PLIX_METHOD(object_attr_getfilldictionary),
                                   PLIX_METHOD(object_attr_setfilldictionary));
        if (da && class_addattr(c, da) != PLIX_ERR_NONE) {
            object_free(da);
            }
    }
    if (class_attr_get(c, gensym(dname.c_str())))
        fills_attr_prepare(c, dname.c_str());
    if (gensym(attrname) == f.bgfillcolor && !class_attr_get(c, f.bgcolor)) {
        object *bg = attribute_new("bgcolor", f.atom_t, 0, PLIX_METHOD(fill_attr_getbgcolor),
                                   PLIX_METHOD(fill_attr_setbgcolor));
        if (bg && class_addattr(c, bg) == PLIX_ERR_NONE)
            class_attr_addattr_parse(c, "bgcolor", "invisible", y.long_t, 0, "1");
        else if (bg)
            object_free(bg);
    }
    fills_add_keyattr(c, attrname, "type", y.symbol_t, 1);
    fills_add_keyattr(c, attrname, "color", y.float64_t, 4);
    fills_add_keyattr(c, attrname, "color1", y.float64_t, 4);
    fills_add_keyattr(c, attrname, "color2", y.float64_t, 4);
    fills_add_keyattr(c, attrname, "angle", f.float32_t, 1);
    fills_add_keyattr(c, attrname, "proportion", f.float32_t, 1);
    fills_add_keyattr(c, attrname, "autogradient", f.float32_t, 1);
    fills_add_keyattr(c, attrname, "pt1", y.float64_t, 2);
    fills_add_keyattr(c, attrname, "pt2", y.float64_t, 2);
    if (options & 1) {
        method own = fills_class_method(c, f.jsave);
        // For a second fill attribute of the class, "jsave" is already fill_jsave. Moving that to
        // "jsave_internal" would make fill_jsave call itself without end, so the swap happens
        // once.
        if (own != PLIX_METHOD(fill_jsave)) {
            class_addmethod(c, own ? own : PLIX_METHOD(fill_jsave_nothing), "jsave_internal", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(fill_jsave), "jsave", A_CANT, 0);
        }
    }
    return PLIX_ERR_NONE;
}

// Accepts three forms, tested in this order: two atoms whose second is a symbol name a registered
// dictionary; one object atom must be a dictionary; other atoms are taken as the numbers of a
// solid colour. Dictionaries are cloned, so the caller keeps its own and later changes to it don't
// reach the object.
t_plixerr object_style_fill_setvalueof(object *obj, symbol *attrname, long argc, atom *argv)
{
    if (!obj || !attrname)
        return PLIX_ERR_GENERIC;
    inheritab_setflag(obj, attrname, 1, 1, 0);
    fills_attr_lock g(obj);
    if (argc == 2 && argv && atom_gettype(argv + 1) == A_SYM) {
        t_dictionary *named = dictobj_findregistered_retain(atom_getsym(argv + 1));
        if (!named)
            return PLIX_ERR_GENERIC;
        t_dictionary *copy = dictionary_clone(named);
        dictobj_release(named);
        fills_store_own(obj, attrname, copy);
        return copy ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    if (argc == 1 && argv && atom_gettype(argv) == A_OBJ) {
        if (!fills_is_dictionary(argv))
            return PLIX_ERR_GENERIC;
        t_dictionary *copy = dictionary_clone((t_dictionary *)atom_getobj(argv));
        fills_store_own(obj, attrname, copy);
        return copy ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
    }
    if (argc <= 0 || !argv)
        return PLIX_ERR_GENERIC;
    if (fills_dictionary_supplies(attrname))
        return PLIX_ERR_NONE;
    t_dictionary *own = fills_own(obj, attrname);
    if (!own) {
        own = fills_default_new();
        if (!own)
            return PLIX_ERR_GENERIC;
        fills_store_own(obj, attrname, own);
        // Fetched again rather than reused: fills_store_own frees the new dictionary when the
        // object has no record, and the old pointer would then dangle.
        own = fills_own(obj, attrname);
        if (!own)
            return PLIX_ERR_GENERIC;   // no record: the object keeps no fill
    }
    // The fill is changed in place, so readers that hold just the style lock must be shut out. The
    // lock is taken only now because fills_own and fills_store_own take it themselves, and one
    // thread can't take a shared_mutex twice.
    std::unique_lock<std::shared_mutex> lock(style_lock());
    // The gradient's keys stay in the dictionary. Setting 1 0 0 1 on a default fill makes it solid
    // red, yet color1, color2 and angle are still there if the type goes back to gradient.
    dictionary_appendsym(own, style_syms().type, style_syms().color);
    dictionary_appendatoms(own, style_syms().color, argc, argv);
    return PLIX_ERR_NONE;
}

// Changes one key by cloning the whole fill, editing the clone and storing it. The current fill
// may be an inherited one; working on a clone leaves the inherited dictionary untouched and gives
// this object a fill of its own.
t_plixerr object_style_setfillattribute(object *obj, symbol *attrname, symbol *key, long argc, atom *argv)
{
    if (!obj || !attrname || !key || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    fills_attr_lock g(obj);
    t_dictionary *current = fills_current(obj, attrname);
    t_dictionary *work = current ? dictionary_clone(current) : fills_default_new();
    if (!work)
        return PLIX_ERR_GENERIC;
    // No atoms, or one atom that is neither symbol, integer nor float, leave the key as it is, but
    // the clone is still stored.
    if (argc == 1) {
        long t = atom_gettype(argv);
        if (t == A_SYM || t == A_LONG || t == A_FLOAT)
            dictionary_appendatom(work, key, argv);
    } else if (argc > 1) {
        dictionary_appendatoms(work, key, argc, argv);
    }
    atom a;
    atom_setobj(&a, work);
    t_plixerr err = object_style_fill_setvalueof(obj, attrname, 1, &a);   // stores its own copy
    object_free(work);
    return err;
}

t_plixerr object_attr_getfilldictionary(object *obj, void *attr, long *argc, atom **argv)
{
    if (!obj || !attr || !argc || !argv)
        return PLIX_ERR_GENERIC;
    symbol *a = style_filldictionary_colorattrname(((t_attr *)attr)->name);
    long n = 0;
    atom *v = nullptr;
    t_plixerr err = object_attr_getvalueof(obj, a, &n, &v);
    if (err != PLIX_ERR_NONE || n != 1 || !fills_is_dictionary(v)) {
        if (v)
            sysmem_freeptr(v);
        cpost("couldn't get a fill dictionary\n");
        return PLIX_ERR_GENERIC;
    }
    // The atom is copied, not the dictionary behind it; the caller gets a borrowed pointer and
    // must not free it.
    err = copyatoms(1, v, argc, argv);
    sysmem_freeptr(v);
    return err;
}

t_plixerr object_attr_setfilldictionary(object *obj, void *attr, long argc, atom *argv)
{
    if (!obj || !attr || argc != 1 || !fills_is_dictionary(argv))
        return PLIX_ERR_GENERIC;
    symbol *a = style_filldictionary_colorattrname(((t_attr *)attr)->name);
    // Cloned at once, since the caller's dictionary may be gone by the time a deferred call runs.
    // The clone then belongs to fills_setdictionary_main.
    t_dictionary *copy = dictionary_clone((t_dictionary *)atom_getobj(argv));
    if (!copy)
        return PLIX_ERR_GENERIC;
    atom c;
    atom_setobj(&c, copy);
    // Off the main thread the answer is success before the fill has changed, so a read right after
    // may still give the old one.
    if (systhread_ismainthread())
        fills_setdictionary_main(obj, a, 1, &c);
    else
        defer(obj, PLIX_METHOD(fills_setdictionary_main), a, 1, &c);
    return PLIX_ERR_NONE;
}

t_plixerr fill_attr_getbgcolor(object *obj, void *, long *argc, atom **argv)
{
    if (!obj || !argc || !argv)
        return PLIX_ERR_GENERIC;
    t_fillspec fill;
    t_jrgba c;
    {
        fills_attr_lock g(obj);
        if (object_attr_getfillspec(obj, fill_syms().bgfillcolor, &fill) != PLIX_ERR_NONE)
            return PLIX_ERR_GENERIC;
    }
    // A gradient has no single colour, so the one halfway along it stands for the fill.
    fillspec_getfillcolor_atposition(&fill, 0.5, &c);
    atom out[4];
    jrgba_to_atoms(&c, out);
    return copyatoms(4, out, argc, argv);
}

t_plixerr fill_attr_setbgcolor(object *obj, void *, long argc, atom *argv)
{
    // Fewer than four numbers make no colour: the fill is left as it was.
    if (!obj || argc < 4 || !argv)
        return PLIX_ERR_GENERIC;
    atom zero;
    atom_setlong(&zero, 0);
    object_style_setfillattribute(obj, fill_syms().bgfillcolor, style_syms().type, 1, &zero);
    return object_style_setfillattribute(obj, fill_syms().bgfillcolor, style_syms().color, 4, argv);
}

t_plixerr fill_dictattr_getter(object *obj, void *attr, long *argc, atom **argv)
{
    if (!obj || !attr || !argc || !argv)
        return PLIX_ERR_GENERIC;
    symbol *key = object_attr_getsym(attr, fill_syms().fill_dictentryname);
    symbol *a = object_attr_getsym(attr, fill_syms().fill_dictattrname);
    if (!key || !a)
        return PLIX_ERR_GENERIC;
    // Held until the atoms are copied, because the fill is borrowed and another thread could
    // replace it.
    fills_attr_lock g(obj);
    t_dictionary *fill = fills_current(obj, a);
    long n = 0;
    atom *v = nullptr;
    // A key the fill lacks is an error, not a default: style_setfilldefaults writes no pt1, so
    // "bgfillcolor_pt1" can't be read on a default fill until it has been set.
    if (!fill || dictionary_getatoms_ext(fill, key, 1, &n, &v) != PLIX_ERR_NONE || n <= 0)
        return PLIX_ERR_GENERIC;
    return copyatoms(n, v, argc, argv);
}

t_plixerr fill_dictattr_setter(object *obj, void *attr, long argc, atom *argv)
{
    if (!obj || !attr)
        return PLIX_ERR_GENERIC;
    symbol *key = object_attr_getsym(attr, fill_syms().fill_dictentryname);
    symbol *a = object_attr_getsym(attr, fill_syms().fill_dictattrname);
    if (!key || !a)
        return PLIX_ERR_GENERIC;
    return object_style_setfillattribute(obj, a, key, argc, argv);
}

void fill_appendtodictionary(t_dictionary *fill, symbol *attrname, t_dictionary *d)
{
    if (fill && attrname && d)
        fills_append_flat(fill, attrname->s_name, d);
}

void fill_jsave(object *obj, t_dictionary *d)
{
    if (!obj || !d)
        return;
    // The class's own saving, moved to this name by class_attr_setfill, runs first; the fill
    // entries are then added to the same dictionary.
    if (method own = zgetfn(obj, fill_syms().jsave_internal))
        ((void (*)(object *, t_dictionary *))(void (*)(void))own)(obj, d);
    plixclass *c = object_class(obj);
    long n = 0;
    symbol **keys = nullptr;
    if (!c || !c->c_attributes || hashtab_getkeys(c->c_attributes, &n, &keys) != PLIX_ERR_NONE)
        return;
    // Sorted by name so that the saved order doesn't follow the hash table's.
    std::sort(keys, keys + n, [](symbol *x, symbol *y) { return std::strcmp(x->s_name, y->s_name) < 0; });
    for (long i = 0; i < n; i++) {
        if (!object_attr_getfill(obj, keys[i]) || jbox_isdefaultattribute(obj, keys[i]))
            continue;
        fills_attr_lock g(obj);
        fills_append_flat(fills_current(obj, keys[i]), keys[i]->s_name, d);
    }
    if (keys)
        sysmem_freeptr(keys);
}

long fill_isplix7default(t_dictionary *d)
{
    if (!d)
        return 0;
    symbol *type = nullptr;
    if (dictionary_getsym(d, gensym("bgfillcolor_type"), &type) != PLIX_ERR_NONE || type != style_syms().gradient)
        return 0;
    auto near = [d](const char *key, const double *want) {
        long n = 0;
        atom *v = nullptr;
        if (dictionary_getatoms(d, gensym(key), &n, &v) != PLIX_ERR_NONE || n != 4 || !v)
            return false;
        // The constants are rounded to six places, so an exact test would fail: 96 / 255 differs
        // from 0.376471 by about 0.0000004.
        for (int i = 0; i < 4; i++)
            if (std::fabs(atom_getfloat(v + i) - want[i]) > 0.001)
                return false;
        return true;
    };
    static const double k_color1[4] = {0.376471, 0.384314, 0.4, 1};
    static const double k_color2[4] = {0.290196, 0.309804, 0.301961, 1};
    if (!near("bgfillcolor_color1", k_color1) || !near("bgfillcolor_color2", k_color2))
        return 0;
    double angle = 0, proportion = 0;
    // The angle must be exactly 270, while the proportion may be off by up to 0.01: 0.385 passes,
    // 0.41 doesn't.
    if (dictionary_getfloat(d, gensym("bgfillcolor_angle"), &angle) != PLIX_ERR_NONE || angle != 270.)
        return 0;
    if (dictionary_getfloat(d, gensym("bgfillcolor_proportion"), &proportion) != PLIX_ERR_NONE ||
        std::fabs(proportion - 0.39) > 0.01)
        return 0;
    return 1;
}

// Reads the flat entries back, one key at a time. The keys come from the current fill, own or
// inherited, so an entry for a key which that fill lacks isn't looked for.
void fill_fromdictionary(object *obj, symbol *attrname, t_dictionary *d, long subpatcher)
{
    if (!obj || !attrname || !d)
        return;
    const fillsyms &f = fill_syms();
    // A subpatcher that names a template and carries just the default fill gets no fill of its own
    // from here, so an inherited one can still show.
    if (subpatcher && attrname == f.bgfillcolor) {
        symbol *tmpl = nullptr;
        if (dictionary_getsym(d, f.subpatcher_template, &tmpl) == PLIX_ERR_NONE && tmpl && *tmpl->s_name &&
            fill_isplix7default(d))
            return;
    }
    fills_attr_lock g(obj);
    t_dictionary *current = fills_current(obj, attrname);
    long n = 0;
    symbol **keys = nullptr;
    if (!current || dictionary_getkeys_ordered(current, &n, &keys) != PLIX_ERR_NONE)
        return;
    std::vector<symbol *> wanted(keys, keys + n);   // the current fill is replaced while we read
    dictionary_freekeys(current, n, keys);
    for (symbol *k : wanted) {
        std::string flat = std::string(attrname->s_name) + "_" + k->s_name;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms_ext(d, gensym(flat.c_str()), 1, &ac, &av) != PLIX_ERR_NONE || ac <= 0 || !av)
            continue;
        std::vector<atom> copy(av, av + ac);
        // The first key found makes the fill the object's own, and each later one builds on the
        // result of the one before; the attribute lock held across the loop keeps other threads
        // from replacing the fill in between.
        object_style_setfillattribute(obj, attrname, k, (long)copy.size(), copy.data());
        inheritab_setflag(obj, attrname, 1, 1, 0);
    }
}

} // extern "C"
