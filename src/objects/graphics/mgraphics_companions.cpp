/*
** The companions of "mgraphics" that carry drawing objects in atoms: "mgraphics_pattern" (a paint source),
** "mgraphics_path" (a copied path) and "mgraphics_svg" (an SVG drawing with an optional colour remapper).
** Invariants: each owns what it holds and destroys it when freed; a pattern object without a pattern ignores
** its setters and answers the defaults ("solid", "none", the identity matrix); an svg object without a drawing
** renders nothing and has "loaded" 0. Main thread only.
*/
#include "objects/graphics/mgraphics_private.h"

#include "files/search/search.h"
#include "graphics/patterns/jpattern.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstring>

namespace {

// Lets patterns, paths and SVG drawings travel in atoms by giving each a small object whose free
// routine destroys what it holds. Patterns and paths enter through the wrap functions, which take
// ownership even when they fail; the plain constructors make empty shells. An SVG object loads its
// drawing while it is constructed, and its colour remapper is made later, on demand. The class
// pointers are filled during the set-up of the main class, so the exported makers run
// mgraphics_initclass before they allocate.
plixclass *s_mgpattern_class = nullptr;
plixclass *s_mgpath_class = nullptr;
plixclass *s_mgsvg_class = nullptr;

// Includes the ending zero, so file names are cut after 2047 bytes.
enum { MGSVG_NAMEBYTES = 2048 };

/* ---------------------------------------------------------------- mgraphics_pattern */

void *mgpattern_new(symbol *, long, atom *)
{
    // Also called directly by mgraphics_pattern_wrap with null arguments, so it must not read
    // them.
    t_mgraphics_pattern *x = static_cast<t_mgraphics_pattern *>(object_alloc(s_mgpattern_class));
    if (x)
        x->p_pattern = nullptr;
    return x;
}

void mgpattern_free(t_mgraphics_pattern *x)
{
    jgraphics_pattern_destroy(x->p_pattern);
    x->p_pattern = nullptr;
}

// Up to n converted atoms over the defaults already in d.
void mgpattern_doubles(long ac, atom *av, double *d, long n)
{
    // Atoms that are missing keep the caller's defaults, but an extreme or non-finite number
    // becomes 0, not the default. With the identity as defaults, the single atom 2 gives 2 0 0 1 0
    // 0.
    for (long i = 0; i < n && i < ac && av; i++)
        d[i] = mgraphics_atom_double(av + i);
}

void mgpattern_add_color_stop_rgba(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    // Offset, red, green, blue, alpha. Only alpha defaults to 1, so "0.5 1" adds an opaque red
    // stop halfway.
    double d[5] = {0, 0, 0, 0, 1};
    mgpattern_doubles(ac, av, d, 5);
    if (x->p_pattern)
        jgraphics_pattern_add_color_stop_rgba(x->p_pattern, d[0], d[1], d[2], d[3], d[4]);
}

t_plixerr mgpattern_get_type(t_mgraphics_pattern *x, symbol *, long, atom *, atom *rv)
{
    const t_mgraphics_syms &y = mgraphics_syms();
    // Indexed by the type number the pattern reports, so the order matters. Numbers outside 0..3
    // are answered as "solid".
    symbol *const names[] = {y.solid, y.surface, y.linear, y.radial};
    const int t = x->p_pattern ? (int)jgraphics_pattern_get_type(x->p_pattern) : 0;
    atom_setsym(rv, t >= 0 && t < 4 ? names[t] : y.solid);
    return PLIX_ERR_NONE;
}

void mgpattern_set_extend(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    if (!x->p_pattern)
        return;
    const t_mgraphics_syms &y = mgraphics_syms();
    symbol *w = ac >= 1 && av ? atom_getsym(av) : nullptr;
    // A missing or unknown word means 0, "none". These numbers must stay in step with the names
    // array in mgpattern_get_extend, or a value set here would be answered under another word.
    const int e = w == y.repeat ? 1 : w == y.reflect ? 2 : w == y.pad ? 3 : 0;
    jgraphics_pattern_set_extend(x->p_pattern, (t_jgraphics_extend)e);
}

t_plixerr mgpattern_get_extend(t_mgraphics_pattern *x, symbol *, long, atom *, atom *rv)
{
    const t_mgraphics_syms &y = mgraphics_syms();
    symbol *const names[] = {y.none, y.repeat, y.reflect, y.pad};
    const int e = x->p_pattern ? (int)jgraphics_pattern_get_extend(x->p_pattern) : 0;
    atom_setsym(rv, e >= 0 && e < 4 ? names[e] : y.none);
    return PLIX_ERR_NONE;
}

void mgpattern_set_matrix(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    if (!x->p_pattern)
        return;
    // The identity, so the message without atoms resets the matrix.
    double d[6] = {1, 0, 0, 1, 0, 0};
    mgpattern_doubles(ac, av, d, 6);
    t_jmatrix m;
    jgraphics_matrix_init(&m, d[0], d[1], d[2], d[3], d[4], d[5]);
    jgraphics_pattern_set_matrix(x->p_pattern, &m);
}

t_plixerr mgpattern_get_matrix(t_mgraphics_pattern *x, symbol *, long, atom *, atom *rv)
{
    t_jmatrix m;
    jgraphics_matrix_init_identity(&m);
    if (x->p_pattern)
        jgraphics_pattern_get_matrix(x->p_pattern, &m);
    // The same order in which mgpattern_set_matrix hands its numbers to jgraphics_matrix_init, so
    // an answer can be sent back unchanged. An empty object answers 1 0 0 1 0 0.
    const double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    return mgraphics_answer_floats(rv, 6, v);
}

void mgpattern_translate(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    // A missing offset is 0, so "5" moves along x only.
    double d[2] = {0, 0};
    mgpattern_doubles(ac, av, d, 2);
    if (x->p_pattern)
        jgraphics_pattern_translate(x->p_pattern, d[0], d[1]);
}

void mgpattern_scale(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    // A missing factor is 1, not a copy of the first: "2" doubles x and leaves y as it is.
    double d[2] = {1, 1};
    mgpattern_doubles(ac, av, d, 2);
    if (x->p_pattern)
        jgraphics_pattern_scale(x->p_pattern, d[0], d[1]);
}

void mgpattern_rotate(t_mgraphics_pattern *x, symbol *, long ac, atom *av)
{
    // Without an atom the angle is 0 and nothing turns.
    double d[1] = {0};
    mgpattern_doubles(ac, av, d, 1);
    if (x->p_pattern)
        jgraphics_pattern_rotate(x->p_pattern, d[0]);
}

void mgpattern_identity_matrix(t_mgraphics_pattern *x)
{
    if (x->p_pattern)
        jgraphics_pattern_identity_matrix(x->p_pattern);
}

// Gives a bare pointer instead of an atom, so it is registered as A_CANT, for calls from code and
// not from typed messages. An empty object gives null.
void *mgpattern_get_surface_private(t_mgraphics_pattern *x)
{
    return x->p_pattern ? jgraphics_pattern_get_surface(x->p_pattern) : nullptr;
}

/* ---------------------------------------------------------------- mgraphics_path */

void *mgpath_new(symbol *, long, atom *)
{
    // Makes an empty shell; mgraphics_path_wrap puts the path in afterwards.
    t_mgraphics_path *x = static_cast<t_mgraphics_path *>(object_alloc(s_mgpath_class));
    if (x)
        x->p_path = nullptr;
    return x;
}

void mgpath_free(t_mgraphics_path *x)
{
    jgraphics_path_destroy(x->p_path);
    x->p_path = nullptr;
}

/* ---------------------------------------------------------------- mgraphics_svg */

void mgsvg_free(t_mgraphics_svg *x)
{
    // The remapper was created from the drawing, so it is destroyed while the drawing still
    // exists.
    jsvg_remap_destroy(x->s_remap);
    x->s_remap = nullptr;
    jsvg_destroy(x->s_svg);
    x->s_svg = nullptr;
}

// Works the size out on each request, so nothing has to be kept in step with the drawing. Without
// a drawing it answers 0 0.
t_plixerr mgsvg_getsize(t_mgraphics_svg *x, void *, long *ac, atom **av)
{
    char alloc = 0;
    // Provides room for two atoms through ac and av; the atoms may be written only after this has
    // succeeded.
    if (atom_alloc_array(2, ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    double w = 0, h = 0;
    if (x->s_svg)
        jsvg_get_size(x->s_svg, &w, &h);
    atom_setfloat(*av, w);
    atom_setfloat(*av + 1, h);
    *ac = 2;
    return PLIX_ERR_NONE;
}

// Takes two RGBA colours, the one to replace and its replacement: 1 0 0 1 0 0 1 1 turns opaque red
// into opaque blue. With fewer than eight atoms, or no drawing, nothing happens.
void mgsvg_mapcolor(t_mgraphics_svg *x, symbol *, long ac, atom *av)
{
    if (ac < 8 || !av || !x->s_svg)
        return;
    const t_jrgba from = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    const t_jrgba to = {atom_getfloat(av + 4), atom_getfloat(av + 5), atom_getfloat(av + 6), atom_getfloat(av + 7)};
    // Made once and then reused, so successive messages add up until "mapreset".
    if (!x->s_remap)
        x->s_remap = jsvg_remap_create(x->s_svg);
    if (x->s_remap)
        jsvg_remap_addcolor(x->s_remap, &from, &to);
}

void mgsvg_mapreset(t_mgraphics_svg *x)
{
    jsvg_remap_destroy(x->s_remap);
    // Null makes the next "mapcolor" start with a fresh remapper, without the earlier pairs.
    x->s_remap = nullptr;
}

// Tells XML source from a file name by looking for tags anywhere in the string. "icons/a.svg"
// contains none of the three and is taken as a name; a lone "</" is enough to count as text.
bool mgsvg_is_text(const char *s)
{
    return std::strstr(s, "<svg") || std::strstr(s, "<SVG") || std::strstr(s, "</");
}

// Overwrites s_svg without destroying an earlier drawing, so it may only run on an object that has
// none, as in the constructor.
void mgsvg_load(t_mgraphics_svg *x, const char *text)
{
    if (mgsvg_is_text(text)) {
        x->s_svg = jsvg_create_from_xmlstring(text);
        if (!x->s_svg)
            error("could not create svg object from XML string");
    } else {
        char name[MGSVG_NAMEBYTES];
        std::strncpy(name, text, sizeof name - 1);
        // strncpy writes no ending zero when the text fills the buffer, so it is set here.
        name[sizeof name - 1] = 0;
        short path = 0;
        t_fourcc type = 0;
        // Non-zero means not found. The early return leaves s_loaded at the 0 the constructor gave
        // it.
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
            error("could not locate svg file: %s", text);
            return;
        }
        x->s_svg = jsvg_create_from_file(name, path);
        if (!x->s_svg)
            error("could not create svg object for file: %s", text);
    }
    x->s_loaded = x->s_svg ? 1 : 0;
}

// Frees an attribute the class refused, which otherwise would have no owner.
void mgraphics_companion_add(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        freeobject(a);
}

} // namespace

extern "C" {

// The pattern is taken over in every case: if no object can be made it is destroyed here, so the
// caller must not use or destroy it after the call.
t_mgraphics_pattern *mgraphics_pattern_wrap(t_jpattern *pattern)
{
    mgraphics_initclass();
    t_mgraphics_pattern *x = static_cast<t_mgraphics_pattern *>(mgpattern_new(nullptr, 0, nullptr));
    if (!x) {
        jgraphics_pattern_destroy(pattern);
        return nullptr;
    }
    x->p_pattern = pattern;
    return x;
}

// Takes over the path in the same way, also when the answer is null.
t_mgraphics_path *mgraphics_path_wrap(t_jpath *path)
{
    mgraphics_initclass();
    t_mgraphics_path *x = static_cast<t_mgraphics_path *>(mgpath_new(nullptr, 0, nullptr));
    if (!x) {
        jgraphics_path_destroy(path);
        return nullptr;
    }
    x->p_path = path;
    return x;
}

// A drawing that cannot be loaded does not make the constructor fail: the caller still gets an
// object, with "loaded" 0. The same empty object results when the first atom is not a symbol.
void *mgraphics_svg_new(symbol *, long ac, atom *av)
{
    mgraphics_initclass();
    t_mgraphics_svg *x = static_cast<t_mgraphics_svg *>(object_alloc(s_mgsvg_class));
    if (!x)
        return nullptr;
    // Cleared before loading, because a failed load may return without touching them.
    x->s_svg = nullptr;
    x->s_loaded = 0;
    x->s_remap = nullptr;
    if (ac >= 1 && av && av[0].a_type == A_SYM && av[0].a_w.w_sym)
        mgsvg_load(x, av[0].a_w.w_sym->s_name);
    return x;
}

} // extern "C"

// The guard looks at the pattern class alone. The three classes are made independently, so one
// that cannot be made does not stop the others, and its pointer stays null.
void mgraphics_companions_initclass(void)
{
    if (s_mgpattern_class)
        return;
    plixclass *c = class_new("mgraphics_pattern", PLIX_METHOD(mgpattern_new), PLIX_METHOD(mgpattern_free),
                             sizeof(t_mgraphics_pattern), nullptr, 0);
    if (c) {
        class_addmethod(c, PLIX_METHOD(mgpattern_add_color_stop_rgba), "add_color_stop_rgba", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_get_type), "get_type", A_GIMMEBACK, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_set_extend), "set_extend", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_get_extend), "get_extend", A_GIMMEBACK, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_set_matrix), "set_matrix", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_get_matrix), "get_matrix", A_GIMMEBACK, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_translate), "translate", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_scale), "scale", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_rotate), "rotate", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_identity_matrix), "identity_matrix", 0);
        class_addmethod(c, PLIX_METHOD(mgpattern_get_surface_private), "get_surface_private", A_CANT, 0);
        class_register(csym_nobox, c);
        s_mgpattern_class = c;
    }
    c = class_new("mgraphics_path", PLIX_METHOD(mgpath_new), PLIX_METHOD(mgpath_free), sizeof(t_mgraphics_path),
                  nullptr, 0);
    if (c) {
        class_register(csym_nobox, c);
        s_mgpath_class = c;
    }
    c = class_new("mgraphics_svg", PLIX_METHOD(mgraphics_svg_new), PLIX_METHOD(mgsvg_free),
                  sizeof(t_mgraphics_svg), nullptr, A_GIMME, 0);
    if (c) {
        class_obexoffset_set(c, offsetof(t_mgraphics_svg, s_obex));
        mgraphics_companion_add(c, attr_offset_new("loaded", csym_long, 0, nullptr, nullptr,
                                                   offsetof(t_mgraphics_svg, s_loaded)));
        // Has a getter but no setter; the size comes from the drawing.
        mgraphics_companion_add(c, attribute_new("size", csym_float64, 0x200, PLIX_METHOD(mgsvg_getsize), nullptr));
        class_addmethod(c, PLIX_METHOD(mgsvg_mapcolor), "mapcolor", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(mgsvg_mapreset), "mapreset", 0);
        class_register(csym_nobox, c);
        s_mgsvg_class = c;
    }
}
