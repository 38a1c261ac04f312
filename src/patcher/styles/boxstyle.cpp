/*
** The style object (class "style", nobox) and its values: one dictionary attribute -> (class key -> atoms),
** where the class key is "default" for a single-class style. Invariants: a style's values hold no text
** objects (text is stored as symbols, so readers never convert in place); a single object atom is always a
** clone owned by the values; values, flags and the parent field change only under the exclusive style lock.
*/
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylegeneration.h"
#include "patcher/styles/stylereadcache.h"
#include "patcher/document/seams.h"

#include "app/appobject/appobject.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Null until style_initclass has added all the attributes. Until then style_new answers null and
// style_isstyle answers 0, and a non-null value is also what makes a second style_initclass call
// return at once.
plixclass *s_style_class;
// Stays null when the class cannot be made; object_style_init then gives no object an inheritance
// record.
plixclass *s_inheritab_class;

/* Atoms as a style stores them: text objects become their symbols. */
std::vector<atom> normalised(long argc, const atom *argv)
{
    // Works on a copy, so the caller's atoms are never altered. No atoms, or a null pointer, gives
    // an empty vector, which store_value takes to mean that nothing is to be stored.
    std::vector<atom> v;
    if (argc <= 0 || !argv)
        return v;
    v.assign(argv, argv + argc);
    for (atom &a : v)
        if (atomisstring(&a))
            atom_setsym(&a, atom_getsym(&a));
    return v;
}

/* Stores a value under key in d: one object atom as a clone of that object, anything else as the atoms with
   their objects cloned. Nothing is stored for no atoms or an object that cannot be cloned. */
void store_value(t_dictionary *d, symbol *key, long argc, const atom *argv)
{
    std::vector<atom> v = normalised(argc, argv);
    // Returns before d is touched, so an earlier value under the key stays. Storing nothing is
    // therefore not a way to remove a value.
    if (v.empty())
        return;
    if (v.size() == 1 && atom_gettype(&v[0]) == A_OBJ) {
        object *o = (object *)atom_getobj(&v[0]);
        // The clone is what keeps the values independent of the caller, who may free the original
        // right after the call. If the dictionary refuses the clone nobody owns it, so it is freed
        // here.
        object *c = o ? (object *)object_clone(o) : nullptr;
        if (c && dictionary_appendobject(d, key, c) != PLIX_ERR_NONE)
            object_free(c);
        return;
    }
    if (v.size() == 1)
        dictionary_appendatom(d, key, v.data());
    else
        dictionary_appendatoms_flags(d, key, (long)v.size(), v.data(), DICTIONARY_FLAG_OWNEDCLONE);
}

// Finds the inner dictionary of one attribute, the one that maps class keys to atoms. It stays
// owned by s_values, so callers must not free it. With create it adds a missing one, which changes
// the values and so needs the exclusive lock; readers pass false and take null as "no value".
t_dictionary *values_entry(t_style *x, symbol *attrname, bool create)
{
    object *o = nullptr;
    if (dictionary_getdictionary(x->s_values, attrname, &o) == PLIX_ERR_NONE && o)
        return (t_dictionary *)o;
    if (!create)
        return nullptr;
    t_dictionary *e = dictionary_new();
    // Until the append succeeds the new dictionary belongs to nobody, so a failure frees it and
    // the caller gets null.
    if (e && dictionary_appenddictionary(x->s_values, attrname, (object *)e) != PLIX_ERR_NONE) {
        object_free(e);
        e = nullptr;
    }
    return e;
}

/* The atoms under key without converting anything (readers share the values). */
bool read_atoms(t_dictionary *d, symbol *key, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    // An entry with no atoms counts as missing. The atoms stay the dictionary's own: callers here
    // compare or copy them, and never free or change them.
    return dictionary_getatoms_ext(d, key, 0, argc, argv) == PLIX_ERR_NONE && *argc > 0;
}

/* Keys of the style dictionary form that name no class: a class dictionary under one of them could not be
   written back (the writer's own entry would replace it), so it is neither read nor written. */
bool reserved_key(symbol *k)
{
    const style_symbols &y = style_syms();
    return k == y.name || k == y.multi || k == y.parentstyle || k == y.classname;
}

// Either argument may be null, which answers false. style_getvalueof_locked asks this about the
// attribute under both of its names to decide between handing out a whole fill and only its
// colour.
bool attr_is_fill(object *obj, symbol *attrname)
{
    return obj && attrname && object_attr_getfill(obj, attrname) != 0;
}

/* ---- Methods of the class "style" ---- */

void *style_class_new(symbol *name)
{
    return style_new(name);
}

t_plixerr style_m_notify(t_style *, symbol *, symbol *, void *, void *) { return PLIX_ERR_NONE; }

// Answers the style itself when bit 1 of the attribute's flags says it holds a value, else null.
// It takes the style lock, so it must not be called by code that already holds it.
object *style_m_attrlookup(t_style *x, symbol *attrname)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return (inheritab_getflags_locked((object *)x, attrname) & 1) ? (object *)x : nullptr;
}

void inheritab_free(t_inheritab *x)
{
    // Another object may be made at this one's address: no answer read for this one holds past here.
    style_generation_advance();
    style_readcache_free(x);
    // Both tables may still be null, as object_style_init leaves them, so a record that was never
    // written to has nothing more to free.
    if (x->i_flags)
        object_free(x->i_flags);
    if (x->i_fills)
        object_free(x->i_fills);
    x->i_flags = nullptr;
    x->i_fills = nullptr;
}

/* The parent field serves both `parentstyle` and `style` of a style object. */
t_plixerr style_attr_getparent(t_style *x, void *, long *argc, atom **argv)
{
    if (!x || atom_alloc(argc, argv, nullptr) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    atom_setsym(*argv, x->s_parentstyle ? x->s_parentstyle : style_syms().empty);
    *argc = 1;
    return PLIX_ERR_NONE;
}

// Keeps the parent as a name and not as a pointer, so the parent need not exist yet and may be
// replaced later; style_getparent_locked looks the name up each time. No atoms sets the empty
// symbol, which means no parent.
t_plixerr style_attr_setparent(t_style *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    symbol *s = argc > 0 && argv ? atom_getsym(argv) : style_syms().empty;
    std::unique_lock<std::shared_mutex> lock(style_lock());
    // Answers worked out through the old parent stop being valid with this change, so the
    // generation moves on before the lock is released.
    style_generation_advance();
    x->s_parentstyle = s;
    return PLIX_ERR_NONE;
}

/* The attributes of the class "style", in declaration order. */
struct style_attrdecl {
    const char *name;
    const char *type;
    // Compared with 4 in style_initclass to pick the attributes that are presented as rgba
    // colours.
    long count;
};
// The order matters beyond this table: written_names lists the names in the same order, so moving
// a row changes the order in which a style's attributes are written to a dictionary.
const style_attrdecl k_style_attrs[] = {
    {"fontname", "symbol", 1},          {"fontsize", "float64", 1},      {"fontface", "char", 1},
    {"textjustification", "char", 1},   {"centerjust", "char", 1},       {"color", "float64", 4},
    {"bgcolor", "float64", 4},          {"bgfillcolor", "float64", 4},   {"accentcolor", "float64", 4},
    {"gradientcolor", "float64", 4},    {"textcolor_inverse", "float64", 4}, {"textcolor", "float64", 4},
    {"bordercolor", "float64", 4},      {"elementcolor", "float64", 4},  {"selectioncolor", "float64", 4},
    {"stripecolor", "float64", 4},      {"patchlinecolor", "float64", 4}, {"lightcolor", "float64", 4},
    {"darkcolor", "float64", 4},        {"clearcolor", "float64", 4},    {"locked_bgcolor", "float64", 4},
    {"editing_bgcolor", "float64", 4}};

/* The style attribute names that a style writes, in declaration order, then any the class gained later
   (fill attributes); names with "_dictionary" and `style` are left out. */
std::vector<symbol *> written_names()
{
    // Lists names whether or not a given style has a value for them;
    // style_appendtodictionary_locked skips those without an entry.
    std::vector<symbol *> v;
    for (const style_attrdecl &a : k_style_attrs)
        v.push_back(gensym(a.name));
    // Placed in the list before the scan of the class, so that the scan takes it as known and does
    // not add it to the extras.
    v.push_back(style_syms().parentstyle);
    long n = 0;
    symbol **keys = nullptr;
    if (s_style_class && s_style_class->c_attributes &&
        hashtab_getkeys(s_style_class->c_attributes, &n, &keys) == PLIX_ERR_NONE) {
        std::vector<symbol *> extra;
        for (long i = 0; i < n; i++) {
            symbol *k = keys[i];
            bool known = false;
            for (symbol *s : v)
                known = known || s == k;
            if (!known && k != style_syms().style && !std::strstr(k->s_name, "_dictionary"))
                extra.push_back(k);
        }
        // The order of keys from a hash table says nothing useful, so the extras are sorted by
        // name. The same style then gives its attributes in the same order each time.
        std::sort(extra.begin(), extra.end(),
                  [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
        v.insert(v.end(), extra.begin(), extra.end());
    }
    if (keys)
        sysmem_freeptr(keys);
    return v;
}

// Made in style_initclass and reached through style_fixedtable with the numbers 0 to 2. The tables
// own the styles in them: style_storeintable frees the one it replaces.
t_hashtab *s_tables[3];
// The root style, made once at the end of style_initclass. A style reaches it by naming "global"
// as its parent, without any table lookup.
t_style *s_global;

// Exact comparison atom by atom, used for values that are not four-atom colours, such as a font
// name or size. No rounding is applied here, unlike in style_color_equal.
bool component_equal(long argc1, const atom *argv1, long argc2, const atom *argv2)
{
    if (argc1 != argc2)
        return false;
    for (long i = 0; i < argc1; i++)
        if (!atom_equal(argv1 + i, argv2 + i))
            return false;
    return true;
}

/* A fill value read as four atoms: its "color" entry. */
bool fill_color(const atom *a, long *argc, atom **argv)
{
    if (!atomisdictionary(a))
        return false;
    // A colour of any other length makes the answer false but may still be left in argc and argv,
    // so the caller must go by the answer and not by what they hold.
    return read_atoms((t_dictionary *)atom_getobj(a), style_syms().color, argc, argv) && *argc == 4;
}

// A fill is compared by its "color" entry. A fill whose "color" is 1 0 0 1 therefore equals a
// plain value of 1 0 0 1, since both arrive at the colour comparison as four atoms.
bool values_equal(long argc1, atom *argv1, long argc2, atom *argv2)
{
    long c1 = 0, c2 = 0;
    atom *v1 = nullptr, *v2 = nullptr;
    bool fill1 = argc1 == 1 && fill_color(argv1, &c1, &v1);
    bool fill2 = argc2 == 1 && fill_color(argv2, &c2, &v2);
    if (fill1) {
        argc1 = c1;
        argv1 = v1;
    }
    if (fill2) {
        argc2 = c2;
        argv2 = v2;
    }
    // Two values of four atoms are treated as colours and compared in steps of 1/255, so tiny
    // differences left by conversion do not make styles differ.
    if (argc1 == 4 && argc2 == 4)
        return style_color_equal(argc1, argv1, argc2, argv2) != 0;
    if (argc1 == 1 && argc2 == 1 && atom_gettype(argv1) == A_OBJ && atom_gettype(argv2) == A_OBJ)
        return true;
    return component_equal(argc1, argv1, argc2, argv2);
}

// Copies values in one of two ways. With clone, the target's values are replaced as a whole by a
// copy of the source's; without it, only attributes that the target lacks are added. The caller
// must hold the exclusive lock.
void copy_entries(t_style *source, t_style *target, long clone)
{
    if (clone) {
        t_dictionary *copy = dictionary_clone(source->s_values);
        // The target's old values are freed only once the copy exists, so a failed clone leaves
        // the target as it was.
        if (!copy)
            return;
        // The copy becomes the target's live values, which later sets write into, so it must not
        // be read-only.
        dictionary_readonly(copy, 0);
        object_free(target->s_values);
        target->s_values = copy;
    } else {
        long n = 0;
        symbol **keys = nullptr;
        dictionary_getkeys_ordered(source->s_values, &n, &keys);
        for (long i = 0; i < n; i++) {
            // What the target already has wins. If it holds bgcolor and the source holds bgcolor
            // and color, only color is added. copy_internal relies on this to let nearer styles
            // override their ancestors.
            if (dictionary_hasentry(target->s_values, keys[i]))
                continue;
            t_dictionary *e = values_entry(source, keys[i], false);
            t_dictionary *c = e ? dictionary_clone(e) : nullptr;
            if (c) {
                dictionary_readonly(c, 0);
                if (dictionary_appenddictionary(target->s_values, keys[i], (object *)c) != PLIX_ERR_NONE)
                    object_free(c);
            }
        }
        if (keys)
            dictionary_freekeys(source->s_values, n, keys);
    }
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(target->s_values, &n, &keys);
    // The flag makes a value visible: style_getvalueof_locked refuses an attribute without it,
    // even when the dictionary holds an entry. It is set for each key now in the target, including
    // those it had before.
    for (long i = 0; i < n; i++)
        inheritab_setflag_locked((object *)target, keys[i], 1, 1, 0);
    if (keys)
        dictionary_freekeys(target->s_values, n, keys);
}

// Copies the source, then walks up its parents and fills in what is still missing. For a source A
// with parent B, called with clone set, the target first becomes a copy of A and then gains from B
// only the attributes A lacked. Without obj the walk is skipped and only the source itself is
// copied.
void copy_internal(object *obj, t_style *source, t_style *target, long clone, int depth)
{
    if (!source || !target || source == target)
        return;
    copy_entries(source, target, clone);
    // Ancestors fill in what nearer styles lack; a parent cycle stops at the chain's bound.
    if (obj && depth < STYLE_ANCESTRY_MAX) {
        t_style *parent = nullptr;
        // Ancestors are always copied with clone 0, because a whole replacement would throw away
        // the nearer values just copied. The target is skipped as its own ancestor, which ends the
        // walk there.
        if (style_getparent_locked(source, obj, &parent) == PLIX_ERR_NONE && parent && parent != target)
            copy_internal(obj, parent, target, 0, depth + 1);
    }
}

// Stores a value of the global style and marks it as present. Both steps are needed, as
// style_setvalueof_locked leaves the flags alone. The caller holds the exclusive lock.
void set_default(t_style *g, const char *attr, long argc, atom *argv)
{
    style_setvalueof_locked(g, gensym(attr), style_syms().dflt, argc, argv);
    inheritab_setflag_locked((object *)g, gensym(attr), 1, 1, 0);
}

void set_default_rgba(t_style *g, const char *attr, double r, double gr, double b, double a)
{
    atom av[4];
    atom_setfloat(av, r);
    atom_setfloat(av + 1, gr);
    atom_setfloat(av + 2, b);
    atom_setfloat(av + 3, a);
    set_default(g, attr, 4, av);
}

void default_font(symbol **name, double *size)
{
    *name = gensym("Arial");
    *size = 12;
    // Arial at 12 stands if this call leaves the name and size as they were; the test after it
    // covers a name that comes back null.
    defaults_defaultfont(name, size);
    if (!*name)
        *name = gensym("Arial");
}

} // namespace

/* ---- Shared by the style files ---- */

const style_symbols &style_syms()
{
    // Built once, on the first call from any thread, and constant afterwards. Each piece of text
    // has a single symbol, so the rest of the code can compare these by pointer.
    static const style_symbols y = [] {
        style_symbols s{};
        s.empty = gensym("");
        s.style = gensym("style");
        s.parentstyle = gensym("parentstyle");
        s.stylemap = gensym("stylemap");
        s.stylemaptab = gensym("stylemaptab");
        s.style_attrlookup = gensym("style_attrlookup");
        s.style_getparent = gensym("style_getparent");
        s.get_default = gensym("get_default");
        s.set_default = gensym("set_default");
        s.get_filterset = gensym("get_filterset");
        s.inheritab = gensym("inheritab");
        s.styletab = gensym("__styletab__");
        s.multi = gensym("multi");
        s.name = gensym("name");
        s.classname = gensym("classname");
        s.dflt = gensym("default");
        s.global = gensym("global");
        s.gradient = gensym("gradient");
        s.type = gensym("type");
        s.color = gensym("color");
        s.color1 = gensym("color1");
        s.color2 = gensym("color2");
        s.angle = gensym("angle");
        s.proportion = gensym("proportion");
        s.fill = gensym("fill");
        s.defaultattr = gensym("defaultattr");
        s.setdefaultattr = gensym("setdefaultattr");
        s.get = gensym("get");
        s.set = gensym("set");
        s.paint = gensym("paint");
        s.save = gensym("save");
        s.label = gensym("label");
        s.category = gensym("category");
        s.stylenames = gensym("stylenames");
        s.jpatcher = gensym("jpatcher");
        s.pound_P = gensym("#P");
        s.attr_modified = gensym("attr_modified");
        s.dictionary_marker = gensym("_dictionary");
        s.styles = gensym("styles");
        s.pointer = gensym("pointer");
        s.setmethod = gensym("setmethod");
        s.symbol_t = gensym("symbol");
        s.long_t = gensym("long");
        s.float64_t = gensym("float64");
        s.char_t = gensym("char");
        return s;
    }();
    return y;
}

// Shared for reading, exclusive for changes. A thread must not take it twice, so functions ending
// in _locked expect it to be held and call only each other, while the public functions take it and
// pass the work on.
std::shared_mutex &style_lock()
{
    static std::shared_mutex m;
    return m;
}

// Null for a number outside 0 to 2, and also before style_initclass has made the tables.
t_hashtab *style_fixedtable(long which)
{
    return which >= 0 && which < 3 ? s_tables[which] : nullptr;
}

void style_storeintable(long which, t_style *x)
{
    t_hashtab *t = style_fixedtable(which);
    // With no such table, no style or no name nothing is stored, and the style is not taken over
    // from the caller.
    if (!t || !x || !x->s_name)
        return;
    object *old = nullptr;
    {
        // A style replaced under the same name is freed after the lock is left, once no reader can hold it.
        std::unique_lock<std::shared_mutex> lock(style_lock());
        style_generation_advance();
        // The old style is taken out without being freed, because it is freed below. Storing the
        // same style again must not free it, so in that case, as when the name is new, old is
        // reset to null.
        if (hashtab_lookup(t, x->s_name, &old) == PLIX_ERR_NONE && old != (object *)x)
            hashtab_chuckkey(t, x->s_name);
        else
            old = nullptr;
        hashtab_store(t, x->s_name, (object *)x);
    }
    if (old)
        object_free(old);
}

long style_isstyle(object *obj)
{
    return obj && s_style_class && object_class(obj) == s_style_class ? 1 : 0;
}

plixclass *style_class_get(void) { return s_style_class; }

// Looks for the attribute's value in the order flag, class key, fallback. The class's own entry is
// preferred; failing that, a single-class style answers with its first entry whatever class is
// asked for, while a multi style fails. So a single-class value stored under "default" also serves
// a request for "button".
t_plixerr style_getvalueof_locked(t_style *x, symbol *attrname, symbol *name, symbol *classname, long *argc,
                                  atom **argv, object *obj)
{
    if (!x || !attrname || !argc || !argv)
        return PLIX_ERR_GENERIC;
    assert(style_isstyle((object *)x));
    if (!(inheritab_getflags_locked((object *)x, attrname) & 1))
        return PLIX_ERR_GENERIC;
    t_dictionary *e = values_entry(x, attrname, false);
    if (!e)
        return PLIX_ERR_GENERIC;
    long n = 0;
    atom *v = nullptr;
    bool found = classname && read_atoms(e, classname, &n, &v);
    if (!found && !x->s_multi) {
        symbol *first = dictionary_getorderedkey(e, 0);
        found = first && read_atoms(e, first, &n, &v);
    }
    if (!found)
        return PLIX_ERR_GENERIC;
    // A caller that brings room for exactly four atoms is asking for a colour. This has to be read
    // now, because argc is overwritten later.
    const bool room4 = *argc == 4 && *argv;
    if (n == 1 && atom_gettype(v) == A_OBJ) {
        // A fill goes out whole only to a caller without four-atom room that names no object or
        // whose attribute is a fill. Others get the four atoms of its "color" entry, so an
        // attribute that takes a plain colour can still use a style that holds a gradient.
        if (!room4 && (!obj || attr_is_fill(obj, attrname) || attr_is_fill(obj, name))) {
            // Only the atom is copied. The dictionary it points to remains the style's, so the
            // caller must not free it, and the pointer holds only until that value is replaced.
            if (atom_alloc(argc, argv, nullptr) != PLIX_ERR_NONE)
                return PLIX_ERR_GENERIC;
            **argv = *v;
            *argc = 1;
            return PLIX_ERR_NONE;
        }
        long cn = 0;
        atom *cv = nullptr;
        // An object that is no dictionary, or has no "color", cannot be turned into a colour, so
        // the read fails instead of handing out the object.
        if (!atomisdictionary(v) || !read_atoms((t_dictionary *)atom_getobj(v), style_syms().color, &cn, &cv))
            return PLIX_ERR_GENERIC;
        n = cn;
        v = cv;
    }
    if (copyatoms(n, v, argc, argv) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    return *argc > 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

void style_setvalueof_locked(t_style *x, symbol *attrname, symbol *classname, long argc, atom *argv)
{
    // An empty value is ignored and does not clear the one already stored.
    if (!x || !attrname || argc <= 0 || !argv)
        return;
    assert(style_isstyle((object *)x) && x->s_values);
    // A single-class style always stores under "default" and merely remembers the class: setting
    // with "button" writes the key "default" and puts "button" in s_classname. A multi style
    // stores under "button" itself, and uses "default" only for a null or empty class.
    symbol *key = style_syms().dflt;
    if (x->s_multi) {
        if (classname && classname != style_syms().empty)
            key = classname;
    } else if (classname) {
        x->s_classname = classname;
    }
    t_dictionary *e = values_entry(x, attrname, true);
    if (e)
        store_value(e, key, argc, argv);
}

// The object is the context in which the parent's name is looked up. On failure parent is null, so
// callers may test either the answer or the pointer.
t_plixerr style_getparent_locked(t_style *x, object *obj, t_style **parent)
{
    if (parent)
        *parent = nullptr;
    if (!x || !parent)
        return PLIX_ERR_GENERIC;
    symbol *p = x->s_parentstyle;
    // An unnamed parent ends the chain. The global style is not supplied in its place; it must be
    // named.
    if (!p || p == style_syms().empty)
        return PLIX_ERR_GENERIC;
    *parent = p == style_syms().global ? s_global : style_lookup_locked(obj, p);
    return *parent ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

// Compares the values and the multi setting only. Names and parents are not looked at, so two
// differently named styles can be equal.
long style_equal_locked(t_style *a, t_style *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    if ((a->s_multi != 0) != (b->s_multi != 0))
        return 0;
    // The same number of entries, together with each key of a being found in b, proves that both
    // hold the same keys. The inner dictionaries are checked in the same way.
    if (dictionary_getentrycount(a->s_values) != dictionary_getentrycount(b->s_values))
        return 0;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(a->s_values, &n, &keys);
    long equal = 1;
    // A difference ends the loops through equal or a break and not by returning, so that both key
    // arrays are still given back.
    for (long i = 0; i < n && equal; i++) {
        t_dictionary *ea = values_entry(a, keys[i], false), *eb = values_entry(b, keys[i], false);
        if (!ea || !eb || dictionary_getentrycount(ea) != dictionary_getentrycount(eb)) {
            equal = 0;
            break;
        }
        long cn = 0;
        symbol **ckeys = nullptr;
        dictionary_getkeys_ordered(ea, &cn, &ckeys);
        for (long j = 0; j < cn && equal; j++) {
            long n1 = 0, n2 = 0;
            atom *v1 = nullptr, *v2 = nullptr;
            if (!read_atoms(ea, ckeys[j], &n1, &v1) || !read_atoms(eb, ckeys[j], &n2, &v2) ||
                !values_equal(n1, v1, n2, v2))
                equal = 0;
        }
        if (ckeys)
            dictionary_freekeys(ea, cn, ckeys);
    }
    if (keys)
        dictionary_freekeys(a->s_values, n, keys);
    return equal;
}

// Turns the values inside out: a style keeps attribute, then class, then atoms, while its
// dictionary form keeps class first. An entry bgcolor -> (default -> 1 0 0 1) is written as
// default -> (bgcolor -> 1 0 0 1). style_fromdictionary makes the opposite turn.
void style_appendtodictionary_locked(t_style *x, t_dictionary *d)
{
    const style_symbols &y = style_syms();
    for (symbol *attr : written_names()) {
        t_dictionary *e = values_entry(x, attr, false);
        if (!e)
            continue;
        long cn = 0;
        symbol **ckeys = nullptr;
        dictionary_getkeys_ordered(e, &cn, &ckeys);
        for (long j = 0; j < cn; j++) {
            long n = 0;
            atom *v = nullptr;
            if (reserved_key(ckeys[j]) || !read_atoms(e, ckeys[j], &n, &v))
                continue;
            object *o = nullptr;
            t_dictionary *cd = nullptr;
            // Several attributes usually share a class, so the class dictionary made for the first
            // one is found and extended by the next. Making a new one each time would lose the
            // attributes already written.
            if (dictionary_getdictionary(d, ckeys[j], &o) == PLIX_ERR_NONE && o) {
                cd = (t_dictionary *)o;
            } else {
                cd = dictionary_new();
                if (cd && dictionary_appenddictionary(d, ckeys[j], (object *)cd) != PLIX_ERR_NONE) {
                    object_free(cd);
                    cd = nullptr;
                }
            }
            // store_value clones objects, so the written dictionary owns its fills and can outlive
            // the style.
            if (cd)
                store_value(cd, attr, n, v);
        }
        if (ckeys)
            dictionary_freekeys(e, cn, ckeys);
    }
    dictionary_appendsym(d, y.parentstyle, x->s_parentstyle ? x->s_parentstyle : y.empty);
    dictionary_appendsym(d, y.name, x->s_name ? x->s_name : y.empty);
    dictionary_appendlong(d, y.multi, x->s_multi ? 1 : 0);
}

/* ---- The style object ---- */

extern "C" {

t_style *style_new(symbol *name)
{
    if (!s_style_class)
        return nullptr;
    t_style *x = (t_style *)object_alloc(s_style_class);
    if (!x)
        return nullptr;
    x->s_multi = 0;
    x->s_name = name ? name : style_syms().empty;
    x->s_parentstyle = style_syms().empty;
    x->s_classname = style_syms().dflt;
    x->s_context = nullptr;
    x->s_values = dictionary_new();
    // Gives the style the record that its value flags live in. This works only for a class with a
    // `style` attribute, which is one reason why style_initclass adds the attributes before any
    // style is made.
    object_style_init((object *)x);
    if (!x->s_values) {
        // Runs style_free, which accepts a style without values.
        object_free(x);
        return nullptr;
    }
    return x;
}

void style_free(t_style *x)
{
    if (!x)
        return;
    // No style lock here: a style is freed once no table holds it, so nothing can reach its values, and it
    // is often freed by a table being cleared, under that table's own lock (the style lock comes first).
    style_generation_advance();
    if (x->s_values)
        object_free(x->s_values);
    x->s_values = nullptr;
}

void style_setvalueof(t_style *x, symbol *attrname, symbol *classname, long argc, atom *argv)
{
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    style_setvalueof_locked(x, attrname, classname, argc, argv);
}

t_plixerr style_getvalueof(t_style *x, symbol *attrname, symbol *name, symbol *classname, long *argc, atom **argv,
                           object *obj)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return style_getvalueof_locked(x, attrname, name, classname, argc, argv, obj);
}

t_plixerr style_getparent(t_style *x, object *obj, t_style **parent)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return style_getparent_locked(x, obj, parent);
}

void style_appendtodictionary(t_style *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    style_appendtodictionary_locked(x, d);
}

t_style *style_fromdictionary(struct _dictionary *d)
{
    if (!d)
        return nullptr;
    const style_symbols &y = style_syms();
    symbol *name = nullptr;
    // A style without a name gets a unique one, so that it can be stored in a table without
    // replacing another.
    if (dictionary_getsym(d, y.name, &name) != PLIX_ERR_NONE || !name)
        name = symbol_unique();
    // Made before the lock is taken, so a failure here has nothing to undo. The finished style is
    // in no table yet and is the caller's until it is stored.
    t_style *x = style_new(name);
    if (!x)
        return nullptr;
    // Not yet visible to any other thread: filled without the lock's contention, but by the same rules.
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    t_atom_long multi = 0;
    dictionary_getdeflong(d, y.multi, &multi, 0);
    x->s_multi = multi ? 1 : 0;
    symbol *classname = y.dflt;
    if (dictionary_getsym(d, y.classname, &classname) != PLIX_ERR_NONE || !classname)
        classname = y.dflt;
    x->s_classname = classname;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *o = nullptr;
        // Only dictionary entries under unreserved keys are class dictionaries. With "name",
        // "multi" and "default" -> (bgcolor -> 1 0 0 1), the first two are passed over and the
        // third gives the style bgcolor -> (default -> 1 0 0 1).
        if (reserved_key(keys[i]) || !dictionary_entryisdictionary(d, keys[i]) ||
            dictionary_getdictionary(d, keys[i], &o) != PLIX_ERR_NONE || !o)
            continue;
        auto *cd = (t_dictionary *)o;
        long an = 0;
        symbol **akeys = nullptr;
        dictionary_getkeys_ordered(cd, &an, &akeys);
        for (long j = 0; j < an; j++) {
            long vn = 0;
            atom *vv = nullptr;
            if (!read_atoms(cd, akeys[j], &vn, &vv))
                continue;
            t_dictionary *e = values_entry(x, akeys[j], true);
            if (!e)
                continue;
            // The class key is kept as it was read, even for a single-class style. Such a style is
            // still readable under any class, because style_getvalueof_locked falls back to its
            // first entry.
            store_value(e, keys[i], vn, vv);
            // store_value may store nothing, for example when an object cannot be cloned, so the
            // flag is set only after the entry is seen to exist.
            if (dictionary_hasentry(e, keys[i]))
                inheritab_setflag_locked((object *)x, akeys[j], 1, 1, 0);
        }
        if (akeys)
            dictionary_freekeys(cd, an, akeys);
    }
    if (keys)
        dictionary_freekeys(d, n, keys);
    symbol *parent = y.empty;
    if (dictionary_getsym(d, y.parentstyle, &parent) != PLIX_ERR_NONE || !parent)
        parent = y.empty;
    x->s_parentstyle = parent;
    return x;
}

long style_equal(t_style *a, t_style *b)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    return style_equal_locked(a, b);
}

long style_color_equal(long argc1, atom *argv1, long argc2, atom *argv2)
{
    if (argc1 != argc2 || (argc1 > 0 && (!argv1 || !argv2)))
        return 0;
    // Each component is rounded to a step of 1/255 first. 0.5 and 0.501 both become 128 and are
    // equal, while 0.498 becomes 127 and differs from them. Two values of no atoms are equal.
    for (long i = 0; i < argc1; i++)
        if (std::lround(atom_getfloat(argv1 + i) * 255.) != std::lround(atom_getfloat(argv2 + i) * 255.))
            return 0;
    return 1;
}

void style_copy_internal(object *obj, t_style *source, t_style *target, long clone)
{
    // One exclusive lock covers the whole walk up the parents, so no other thread can change a
    // style between the copies.
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    copy_internal(obj, source, target, clone, 0);
}

t_style *style_getglobal(void) { return s_global; }

/* ---- Defaults of the global style ---- */

void style_resetdefault(void)
{
    t_style *g = s_global;
    if (!g)
        return;
    symbol *fontname = nullptr;
    double fontsize = 12;
    default_font(&fontname, &fontsize);
    // The font and the fill are prepared before the lock is taken, which keeps calls into other
    // code out of it. If the dictionary cannot be made, bgfillcolor is left as it was and the
    // other defaults are still set.
    t_dictionary *fill = dictionary_new();
    if (fill)
        style_setfilldefaults(fill);
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    atom a;
    atom_setsym(&a, fontname);
    set_default(g, "fontname", 1, &a);
    atom_setfloat(&a, fontsize);
    set_default(g, "fontsize", 1, &a);
    atom_setlong(&a, 0);
    set_default(g, "fontface", 1, &a);
    set_default(g, "textjustification", 1, &a);
    atom_setlong(&a, 1);
    set_default(g, "centerjust", 1, &a);
    set_default_rgba(g, "color", 205. / 255., 229. / 255., 232. / 255., 1);
    set_default_rgba(g, "bgcolor", 74. / 255., 79. / 255., 77. / 255., 1);
    if (fill) {
        atom_setobj(&a, fill);
        set_default(g, "bgfillcolor", 1, &a);   // stored as a clone
    }
    set_default_rgba(g, "textcolor", 0, 0, 0, 1);
    set_default_rgba(g, "textcolor_inverse", 235. / 255., 234. / 255., 238. / 255., 1);
    set_default_rgba(g, "elementcolor", 96. / 255., 98. / 255., 102. / 255., 1);
    set_default_rgba(g, "selectioncolor", 208. / 255., 219. / 255., 89. / 255., 1);
    set_default_rgba(g, "accentcolor", 125. / 255., 127. / 255., 132. / 255., 1);
    set_default_rgba(g, "patchlinecolor", 0.65, 0.65, 0.65, 0.9);
    set_default_rgba(g, "clearcolor", 1, 1, 1, 0);
    set_default_rgba(g, "locked_bgcolor", 0.88, 0.88, 0.86, 1);
    set_default_rgba(g, "editing_bgcolor", 0.88, 0.88, 0.86, 1);
    set_default_rgba(g, "darkcolor", 0, 0, 0, 1);
    set_default_rgba(g, "lightcolor", 235. / 255., 234. / 255., 238. / 255., 1);
    set_default_rgba(g, "stripecolor", 79. / 255., 81. / 255., 79. / 255., 1);
    lock.unlock();
    if (fill)
        object_free(fill);
}

void style_setdefaultvalue(symbol *attrname, long argc, atom *argv)
{
    t_style *g = s_global;
    if (!g || !attrname || argc <= 0 || !argv)
        return;
    const style_symbols &y = style_syms();
    t_dictionary *fill = nullptr;
    // The gradient form is the symbol, four atoms of color1 and four of color2, nine in all,
    // optionally followed by angle and proportion. With 10 atoms the last is the angle, and the
    // proportion becomes 0.39; with 9 the angle becomes 270 as well. Anything else is stored as
    // the plain atoms given.
    if (argc > 8 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == y.gradient) {
        fill = dictionary_new();
        if (!fill)
            return;
        dictionary_appendsym(fill, y.type, y.gradient);
        dictionary_appendatoms(fill, y.color1, 4, argv + 1);
        dictionary_appendatoms(fill, y.color2, 4, argv + 5);
        // The second colour also serves as "color", which is what readers get when they want a
        // single colour from the fill.
        dictionary_appendatoms(fill, y.color, 4, argv + 5);
        if (argc >= 10)
            dictionary_appendatom(fill, y.angle, argv + 9);
        else
            dictionary_appendlong(fill, y.angle, 270);
        if (argc >= 11)
            dictionary_appendatom(fill, y.proportion, argv + 10);
        else
            dictionary_appendfloat(fill, y.proportion, 0.39);
    }
    std::unique_lock<std::shared_mutex> lock(style_lock());
    style_generation_advance();
    if (fill) {
        atom a;
        atom_setobj(&a, fill);
        style_setvalueof_locked(g, attrname, y.dflt, 1, &a);
    } else {
        style_setvalueof_locked(g, attrname, y.dflt, argc, argv);
    }
    lock.unlock();
    // The style holds its own clone, so the dictionary built here is freed on its own, after the
    // lock is released.
    if (fill)
        object_free(fill);
}

/* ---- Class set-up ---- */

void style_initsymbols(void)
{
    (void)style_syms();
}

long style_initclass(void)
{
    if (s_style_class)
        return 0;
    const style_symbols &y = style_syms();
    plixclass *c = class_new("style", PLIX_METHOD(style_class_new), PLIX_METHOD(style_free), (long)sizeof(t_style),
                             nullptr, A_SYM, 0);
    if (!c)
        return -1;
    class_obexoffset_set(c, (long)offsetof(t_style, s_obex));
    class_addmethod(c, PLIX_METHOD(style_m_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(style_appendtodictionary), "appendtodictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(style_m_attrlookup), "style_attrlookup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(style_getparent), "style_getparent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(style_setvalueof), "style_setvalueof", A_CANT, 0);
    for (const style_attrdecl &a : k_style_attrs) {
        // Stored-value attributes: whatever their own accessors did would stay inside the attribute.
        object *attr = attribute_new(a.name, gensym(a.type), 0, nullptr, nullptr);
        if (attr && class_addattr(c, attr) != PLIX_ERR_NONE) {
            object_free(attr);
            // Without the attribute there is nothing to hang the colour settings on, so they are
            // skipped and the set-up goes on with the next one.
            continue;
        }
        if (a.count == 4) {
            class_attr_addattr_parse(c, a.name, "paint", y.long_t, 0, "1");
            class_attr_addattr_parse(c, a.name, "style", y.symbol_t, 0, "rgba");
        }
    }
    object *ps = attr_offset_new("parentstyle", y.symbol_t, 0x200, PLIX_METHOD(style_attr_getparent),
                                 PLIX_METHOD(style_attr_setparent), (long)offsetof(t_style, s_parentstyle));
    if (ps && class_addattr(c, ps) != PLIX_ERR_NONE)
        object_free(ps);
    // A second name for the same field: setting `style` on a style object changes its
    // `parentstyle`, and either reads back the same symbol.
    object *st = attr_offset_new("style", y.symbol_t, 0, PLIX_METHOD(style_attr_getparent),
                                 PLIX_METHOD(style_attr_setparent), (long)offsetof(t_style, s_parentstyle));
    if (st && class_addattr(c, st) != PLIX_ERR_NONE)
        object_free(st);
    class_attr_setfill(c, "bgfillcolor", 0);
    s_style_class = c;   // the value attributes no longer write object memory: the style accessors take over
    style_class_setaccessors(c);
    for (t_hashtab *&t : s_tables)
        t = hashtab_new(0);
    class_register(csym_nobox, c);

    // Must come before the global style is made. object_style_init does nothing while this class
    // is missing, and the style would then have no record for the flags that its defaults set.
    plixclass *ic = class_new("inheritab", nullptr, PLIX_METHOD(inheritab_free), (long)sizeof(t_inheritab), nullptr,
                              0);
    if (ic) {
        class_register(csym_nobox, ic);
        s_inheritab_class = ic;
    }

    s_global = style_new(y.global);
    // Needs s_global to be set already, since it returns without doing anything when that is null.
    style_resetdefault();
    if (s_global && plix_get())
        object_attach_byptr_register(s_global, plix_get(), csym_nobox);
    filldemo_initclass();
    // The style library is read by its own start-up step, once the preferences and the packages are known.
    return 0;
}

/* ---- The inheritance record ---- */

void object_style_init(object *obj)
{
    if (!obj || !s_inheritab_class)
        return;
    plixclass *c = object_class(obj);
    // Does nothing for a class without a `style` attribute or an object that already has a record,
    // so calling it again neither replaces nor leaks one.
    if (!c || !class_attr_get(c, style_syms().style) || inheritab_get(obj))
        return;
    auto *r = (t_inheritab *)object_alloc(s_inheritab_class);
    if (!r)
        return;
    // Cleared before the store below, because a failed store frees the record at once and
    // inheritab_free looks at these fields.
    r->i_flags = nullptr;
    r->i_fills = nullptr;
    r->i_reads = nullptr;
    if (object_obex_store(obj, style_syms().inheritab, (object *)r) != PLIX_ERR_NONE)
        object_free(r);
}

long object_hasstyle(object *obj)
{
    return inheritab_get(obj) ? 1 : 0;
}

} // extern "C"

// Null for a null object or one that never got a record. The record stays attached to the object,
// so callers only borrow it.
t_inheritab *inheritab_get(object *obj)
{
    object *r = nullptr;
    if (!obj || object_obex_lookup(obj, style_syms().inheritab, &r) != PLIX_ERR_NONE || !r)
        return nullptr;
    assert(object_class(r) == s_inheritab_class);
    return (t_inheritab *)r;
}
