/*
** The global parameter settings (param_global.h).
** Invariants: s_pg_state is null until the first param_global_new and again after parameter_free; its colour
** table holds only records of four doubles made here (stored as data, so the table never frees them); the
** registrations keep their first-registration order, so "colors_changed" moves the defaults in a stable order.
*/
#include "params/global/param_global.h"

#include "graphics/colour/tarvixcolors.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_editing.h"

#include <cassert>
#include <unordered_map>
#include <vector>

namespace {

// Carries no fields of its own. The settings live in s_pg_state, and this object is only the
// receiver for the messages.
struct t_param_global {
    object ob;
};

// Ties a class's attribute to a colour name. The flags decide whether the colour reaches boxes
// through the style or through the defaults object.
struct pg_registration {
    symbol *classname;
    symbol *attrname;
    symbol *colorname;
    long flags;
};

// Entries in registrations are appended or overwritten, never removed, so the positions kept in
// registration_at stay valid.
struct pg_state {
    t_param_global *instance = nullptr;
    t_hashtab *current_colors = nullptr;
    std::vector<pg_registration> registrations;           // in first-registration order
    std::unordered_map<symbol *, size_t> registration_at; // named-default key -> index
    object *defaults = nullptr;
    t_style *style = nullptr;
};

plixclass *s_pg_class = nullptr;
pg_state *s_pg_state = nullptr;

symbol *pg_sym_instance()
{
    static symbol *const s = gensym("param_global_instance");
    return s;
}

symbol *pg_sym_current_colors()
{
    static symbol *const s = gensym("tarvix_current_colors");
    return s;
}

symbol *pg_sym_default()
{
    static symbol *const s = gensym("default");
    return s;
}

// -1 for null or a name outside the default palette. Names are compared as interned symbols.
long pg_palette_index(symbol *name)
{
    if (!name)
        return -1;
    for (long i = 0; i < TARVIX_DEFAULT_COLOR_COUNT; ++i)
        if (tarvix_default_color_symbol(i) == name)
            return i;
    return -1;
}

/* The colour in force under the name, or null. */
const double *pg_current_color(symbol *name)
{
    object *rec = nullptr;
    // Also answers null before the settings exist and after parameter_free, so callers need no
    // test of their own.
    if (!s_pg_state || !s_pg_state->current_colors || !name || hashtab_lookup(s_pg_state->current_colors, name, &rec) != 0)
        return nullptr;
    // The table stores plain pointers typed as objects; this one is four doubles in the order red,
    // green, blue, alpha.
    return reinterpret_cast<const double *>(rec);
}

// The caller must have checked that the state and its table exist.
void pg_store_color(symbol *name, const double c[4])
{
    object *rec = nullptr;
    // A known name is overwritten in place, so the record keeps its address and nothing is
    // allocated.
    if (hashtab_lookup(s_pg_state->current_colors, name, &rec) == 0 && rec) {
        auto *d = reinterpret_cast<double *>(rec);
        for (int i = 0; i < 4; ++i)
            d[i] = c[i];
        return;
    }
    auto *d = (double *)sysmem_newptr(4 * sizeof(double));
    if (!d)
        return;
    for (int i = 0; i < 4; ++i)
        d[i] = c[i];
    // The data flag keeps the table from treating the doubles as an object. Ownership stays here:
    // a refused record is freed at once, a stored one in parameter_free.
    if (hashtab_storeflags(s_pg_state->current_colors, name, (object *)d, OBJ_FLAG_DATA) != 0)
        sysmem_freeptr(d);
}

/* A dictionary value that reads as a colour: three or four numbers (alpha 1 when three). */
bool pg_read_color(t_dictionary *d, symbol *key, double out[4])
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != 0 || ac < 3 || ac > 4 || !av)
        return false;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) != A_LONG && atom_gettype(av + i) != A_FLOAT)
            return false;
    // Three numbers such as 1 0.5 0 become 1 0.5 0 1; with four, the last is the alpha.
    for (long i = 0; i < 4; ++i)
        out[i] = i < ac ? atom_getfloat(av + i) : 1.0;
    return true;
}

// Made on first need, so without a registration that goes through the style there is none and
// param_global_getstyleoverride answers null.
t_style *pg_make_style()
{
    if (!s_pg_state->style) {
        s_pg_state->style = style_new(gensym("param_global_style"));
        if (s_pg_state->style)
            object_attr_setsym(s_pg_state->style, gensym("parentstyle"), gensym("global"));
    }
    return s_pg_state->style;
}

void pg_colour_atoms(const t_jrgba &c, atom av[4])
{
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
}

void pg_apply_through_style(const pg_registration &r, const t_jrgba &c)
{
    // Without a style nothing is applied, but the registration stays recorded and the next colour
    // change tries again.
    t_style *st = pg_make_style();
    if (!st)
        return;
    atom av[4];
    pg_colour_atoms(c, av);
    style_setvalueof(st, r.attrname, pg_sym_default(), 4, av);
    object_attr_setinherited((object *)st, r.attrname, 0, 0);
}

/* The settings' defaults object, made on first need: while only the application's defaults object lives, the
   look-up of a box's default takes its short way. */
object *pg_defaults()
{
    if (!s_pg_state->defaults)
        s_pg_state->defaults = defaults_new();
    return s_pg_state->defaults;
}

void pg_apply_through_defaults(const pg_registration &r, const double *c)
{
    if (!pg_defaults())
        return;
    // Done even without a colour, so a registration made before the colours are known still has
    // its named default; the value follows with the next "colors_changed".
    object_method(s_pg_state->defaults, gensym("initnameddefault"), r.classname, r.attrname);
    if (!c)
        return;
    atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, c[i]);
    object_attr_setvalueof(s_pg_state->defaults, defaults_sym(r.classname, r.attrname), 4, av);
}

void *param_global_ctor(symbol *, long, atom *)
{
    // Plain allocation. Going through the class constructor does not set up the shared state, only
    // param_global_new does.
    return s_pg_class ? object_alloc(s_pg_class) : nullptr;
}

void param_global_free(t_param_global *) {}

} // namespace

extern "C" {

long param_global_init(void)
{
    // The class is made once. When only the instance could not be made, a later call skips this
    // part and tries the instance again.
    if (!s_pg_class) {
        plixclass *c = class_new("param_global", PLIX_METHOD(param_global_ctor), PLIX_METHOD(param_global_free),
                                 (long)sizeof(t_param_global), nullptr, A_CANT, 0);
        if (!c)
            return -1;
        class_addmethod(c, PLIX_METHOD(param_global_colors_changed), "colors_changed", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(param_global_index_to_colorname), "index_to_colorname", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(param_global_colorname_to_index), "colorname_to_index", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(param_global_getdefaults), "getdefaults", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(param_global_getstyleoverride), "getstyleoverride", A_CANT, 0);
        class_register(csym_nobox, c);
        s_pg_class = c;
    }
    return param_global_new() ? 0 : -1;
}

object *param_global_new(void)
{
    assert(systhread_ismainthread());
    if (s_pg_state && s_pg_state->instance)
        return &s_pg_state->instance->ob;
    // Needs the class and the application's defaults object, so it answers null when called too
    // early in start-up.
    if (!s_pg_class || !defaults_getinstance())
        return nullptr;
    // Built in a local and published only when both table and instance exist, so other code never
    // sees a half-made state.
    auto *st = new pg_state();
    st->current_colors = hashtab_new(0);
    st->instance = (t_param_global *)object_alloc(s_pg_class);
    if (!st->current_colors || !st->instance) {
        if (st->current_colors)
            object_free(st->current_colors);
        if (st->instance)
            object_free(st->instance);
        delete st;
        return nullptr;
    }
    tarvix_default_color_rgbastring(0);   // the palette's texts are made once, here at the latest
    s_pg_state = st;
    // Binding the objects to symbols lets code without access to this state find the instance and
    // the colour table by name.
    pg_sym_instance()->s_thing = &st->instance->ob;
    pg_sym_current_colors()->s_thing = (object *)st->current_colors;
    return &st->instance->ob;
}

void param_global_colors_changed(object *, t_dictionary *d)
{
    if (!d || !s_pg_state || !s_pg_state->current_colors)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n; ++i) {
            double c[4];
            // Entries that do not read as a colour are passed over and keep their previous value.
            // The dictionary may hold just the colours that change.
            if (pg_read_color(d, keys[i], c))
                pg_store_color(keys[i], c);
        }
        dictionary_freekeys(d, n, keys);
    }
    defaults_update_transaction_begin(s_pg_state->defaults);
    // a copy: a listener of the defaults may register another attribute meanwhile
    const std::vector<pg_registration> regs = s_pg_state->registrations;
    for (const pg_registration &r : regs) {
        // Only registrations that name a palette colour are moved; a registration with another
        // name is left as it is.
        if (pg_palette_index(r.colorname) < 0)
            continue;
        const double *c = pg_current_color(r.colorname);
        // A palette colour can be absent from the table when no dictionary has supplied it yet;
        // the others still go on.
        if (!c) {
            post("missing colorname in ColorsChanged(): %s\n", r.colorname->s_name);
            continue;
        }
        if (r.flags & PARAM_GLOBAL_COLOR_VIA_STYLE)
            pg_apply_through_style(r, t_jrgba{c[0], c[1], c[2], c[3]});
        else
            pg_apply_through_defaults(r, c);
    }
    defaults_update_transaction_end(s_pg_state->defaults);
}

symbol *param_global_index_to_colorname(object *, long index)
{
    return index >= 0 && index < TARVIX_DEFAULT_COLOR_COUNT ? tarvix_default_color_symbol(index) : nullptr;
}

long param_global_colorname_to_index(object *, symbol *name)
{
    return pg_palette_index(name);
}

object *param_global_getdefaults(object *)
{
    // Makes the defaults object when asked, unlike param_global_getstyleoverride, which reports
    // only a style that already exists.
    return s_pg_state ? pg_defaults() : nullptr;
}

object *param_global_getstyleoverride(object *)
{
    return s_pg_state ? (object *)s_pg_state->style : nullptr;
}

void param_global_initializecolors(void)
{
    object *x = param_global_new();
    t_dictionary *d = x ? dictionary_new() : nullptr;
    if (!d)
        return;
    // Puts the whole palette into a dictionary and sends it through the ordinary change path, so
    // storing and applying to registrations happen in one place.
    for (long i = 0; i < TARVIX_DEFAULT_COLOR_COUNT; ++i) {
        t_jrgba c;
        tarvix_default_color_rgba(&c, i);
        atom av[4];
        pg_colour_atoms(c, av);
        dictionary_appendatoms(d, tarvix_default_color_symbol(i), 4, av);
    }
    param_global_colors_changed(x, d);
    // Can go at once, since the numbers were copied into the table's own records.
    object_free(d);
}

t_plixerr class_parameter_register_default_color(plixclass *c, symbol *attrname, symbol *colorname)
{
    return class_parameter_register_default_color_flags(c, attrname, colorname, 0);
}

t_plixerr class_parameter_register_default_color_flags(plixclass *c, symbol *attrname, symbol *colorname, long flags)
{
    if (!c || !c->c_sym || !attrname || !colorname || !param_global_new())
        return -1;
    const pg_registration r = {c->c_sym, attrname, colorname, flags};
    symbol *key = defaults_sym(c->c_sym, attrname);
    auto at = s_pg_state->registration_at.find(key);
    // Registering the same class and attribute again replaces the entry where it stands, so the
    // order of application does not change.
    if (at != s_pg_state->registration_at.end()) {
        s_pg_state->registrations[at->second] = r;
    } else {
        // The size is read before the push, so it is the position the new entry will have: with
        // two entries present, the third is recorded at 2.
        s_pg_state->registration_at.emplace(key, s_pg_state->registrations.size());
        s_pg_state->registrations.push_back(r);
    }
    if (flags & PARAM_GLOBAL_COLOR_VIA_STYLE) {
        t_jrgba col;
        // The style route falls back to the palette colour when none is in force yet, while the
        // defaults route below passes null and then only prepares the named default.
        object_parameter_color_get(nullptr, colorname, &col);
        pg_apply_through_style(r, col);
    } else {
        pg_apply_through_defaults(r, pg_current_color(colorname));
    }
    return 0;
}

t_plixerr object_parameter_color_get(object *, symbol *colorname, t_jrgba *color)
{
    t_jrgba out = {0, 0, 0, 1.0};
    t_plixerr err = 0;
    // The colour in force comes first, then the built-in palette. A name found in neither answers
    // -1.
    if (const double *c = pg_current_color(colorname)) {
        out = {c[0], c[1], c[2], c[3]};
    } else {
        const long i = pg_palette_index(colorname);
        if (i >= 0)
            tarvix_default_color_rgba(&out, i);
        else
            err = -1;
    }
    // The colour may be null for a caller that only wants to know whether the name is known. On
    // failure just the alpha is written.
    if (color) {
        if (err == 0)
            *color = out;
        else
            color->alpha = 1.0;
    }
    return err;
}

void parameter_free(void)
{
    if (!s_pg_state)
        return;
    pg_state *st = s_pg_state;
    // Cleared before anything is freed, so calls made while the objects go away find no settings
    // instead of freed ones.
    s_pg_state = nullptr;
    if (st->current_colors) {
        long n = 0;
        symbol **keys = nullptr;
        if (hashtab_getkeys(st->current_colors, &n, &keys) == 0 && keys) {
            // The records are freed by hand before the table, which holds them as data and would
            // leave them behind.
            for (long i = 0; i < n; ++i) {
                object *rec = nullptr;
                if (hashtab_lookup(st->current_colors, keys[i], &rec) == 0 && rec)
                    sysmem_freeptr(rec);
            }
            sysmem_freeptr(keys);
        }
        object_free(st->current_colors);
    }
    pg_sym_current_colors()->s_thing = nullptr;
    // Unbound before the instance is freed below, so the symbol does not lead to a dead object.
    // With the state null, param_global_new can build everything anew.
    pg_sym_instance()->s_thing = nullptr;
    if (st->style)
        object_free(st->style);
    if (st->defaults)
        object_free(st->defaults);
    if (st->instance)
        object_free(st->instance);
    delete st;
}

} // extern "C"
