/*
** Fill descriptions read from fill dictionaries and turned into drawing sources and GUI fills. A gradient
** source's pattern is new and owned by the caller; the context holds its own reference. Debug builds check
** that a read description's angle lies in 0..360 when it came from points.
*/
#include "graphics/patterns/jfill.h"

#include "kernel/containers/dictionary.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_internal.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>

namespace {

t_jrgba colour_of(t_dictionary *d, const char *key)
{
    t_jrgba c = {0, 0, 0, 1};
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0 && av)
        atoms_to_jrgba(ac, av, &c);
    return c;
}

// The two numbers of a point entry; false (p untouched) when the entry holds fewer.
bool point_of(t_dictionary *d, const char *key, t_pt *p)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) || !av || ac < 2)
        return false;
    p->x = atom_getfloat(av);
    p->y = atom_getfloat(av + 1);
    return true;
}

} // namespace

extern "C" {

void fillspec_fromdictionary(t_dictionary *d, t_fillspec *f)
{
    if (!f)
        return;
    *f = t_fillspec {};
    f->f_color = f->f_color1 = f->f_color2 = t_jrgba {0, 0, 0, 1};
    f->f_angle = 270;
    f->f_proportion = 0.5;
    if (!d)
        return;
    symbol *type = nullptr;
    dictionary_getdefsym(d, csym_type, &type, csym_color);
    f->f_gradient = type != csym_color ? 1 : 0;   // a value that is no symbol reads as "color"
    f->f_color = colour_of(d, "color");
    f->f_color1 = colour_of(d, "color1");
    f->f_color2 = colour_of(d, "color2");
    bool points = false;
    if (dictionary_hasentry(d, psym_pt1)) {
        point_of(d, "pt1", &f->f_pt1);
        points = point_of(d, "pt2", &f->f_pt2);
    }
    if (points) {
        double a = std::atan2(f->f_pt2.y - f->f_pt1.y, f->f_pt2.x - f->f_pt1.x) * (-180.0 / M_PI) + 360.0;
        f->f_angle = std::fmod(a, 360.0);
        f->f_haspoints = 1;
        assert(std::isnan(f->f_angle) || (f->f_angle >= 0 && f->f_angle < 360));
    } else {
        f->f_haspoints = 0;
        dictionary_getdeffloat(d, psym_angle, &f->f_angle, 270);
        double t = f->f_angle * M_PI / 180.0;
        f->f_pt1 = t_pt {0.5 - 0.45 * std::cos(t), 0.5 + 0.45 * std::sin(t)};
        f->f_pt2 = t_pt {0.5 + 0.45 * std::cos(t), 0.5 - 0.45 * std::sin(t)};
    }
    dictionary_getdeffloat(d, psym_autogradient, &f->f_autogradient, 0);
    dictionary_getdeffloat(d, psym_proportion, &f->f_proportion, 0.5);
}

t_jpattern *jgraphics_setfill_fromfillspec(t_jgraphics *g, const t_fillspec *f, const t_rect *r)
{
    if (!g || !f || !r)
        return nullptr;
    if (!f->f_gradient) {
        jgraphics_set_source_jrgba(g, &f->f_color);
        return nullptr;
    }
    t_jrgba c1 = f->f_color1, c2 = f->f_color2;
    if (f->f_autogradient != 0)
        c2 = t_jrgba {c1.red * f->f_autogradient, c1.green * f->f_autogradient, c1.blue * f->f_autogradient,
                      c1.alpha};
    t_rect rect = *r;
    t_jpattern *p = nullptr;
    if (f->f_haspoints)
        jgraphics_gradient_with_points(nullptr, &c1, &c2, &rect, &p, f->f_pt1.x, f->f_pt1.y, f->f_pt2.x,
                                       f->f_pt2.y, f->f_proportion);
    else
        jgraphics_gradient_setup(nullptr, &c1, &c2, &rect, &p, f->f_proportion, f->f_angle);
    if (p)
        jgraphics_set_source(g, p);
    return p;
}

void fillspec_setdictionary(const t_fillspec *f, t_dictionary *d)
{
    if (!f || !d)
        return;
    atom c[4];
    dictionary_appendsym(d, csym_type, gensym(f->f_gradient ? "gradient" : "color"));
    jrgba_to_atoms(&f->f_color, c);
    dictionary_appendatoms(d, csym_color, 4, c);
    jrgba_to_atoms(&f->f_color1, c);
    dictionary_appendatoms(d, gensym("color1"), 4, c);
    jrgba_to_atoms(&f->f_color2, c);
    dictionary_appendatoms(d, gensym("color2"), 4, c);
    dictionary_appendfloat(d, psym_angle, f->f_angle);
    dictionary_appendfloat(d, psym_proportion, f->f_proportion);
    dictionary_appendfloat(d, psym_autogradient, f->f_autogradient);
    if (f->f_haspoints) {
        atom p[2];
        atom_setfloat(p, f->f_pt1.x);
        atom_setfloat(p + 1, f->f_pt1.y);
        dictionary_appendatoms(d, psym_pt1, 2, p);
        atom_setfloat(p, f->f_pt2.x);
        atom_setfloat(p + 1, f->f_pt2.y);
        dictionary_appendatoms(d, gensym("pt2"), 2, p);
    }
}

void fillspec_getfillcolor_atposition(const t_fillspec *f, double position, t_jrgba *c)
{
    if (!f || !c)
        return;
    if (!f->f_gradient) {
        *c = f->f_color;
        return;
    }
    juce::ColourGradient gradient(juce_color_from_jrgba(f->f_color1), (float)f->f_pt1.x, (float)f->f_pt1.y,
                                  juce_color_from_jrgba(f->f_color2), (float)f->f_pt2.x, (float)f->f_pt2.y, false);
    juce::Colour k = gradient.getColourAtPosition(position);
    *c = t_jrgba {k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), k.getFloatAlpha()};
}

} // extern "C"

namespace {

bool jfill_rgba_of(t_dictionary *d, const char *key, t_jrgba *c)
{
    long ac = 0;
    atom *av = nullptr;
    *c = t_jrgba {0, 0, 0, 0};   // an RGBA value that cannot be read counts as transparent black
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0 || !av || ac < 4)
        return dictionary_hasentry(d, gensym(key)) != 0;
    atoms_to_jrgba(ac, av, c);
    return true;
}

template <typename Op> void jfill_each_colour(t_fillspec *f, Op op)
{
    if (f->f_gradient) {
        op(&f->f_color1);
        op(&f->f_color2);
    } else {
        op(&f->f_color);
    }
}

/* Reads obj's fill attribute as a description; false when it gives no fill dictionary. */
bool jfill_attr_spec(void *obj, symbol *attrname, t_fillspec *f)
{
    return object_attr_getfillspec(obj, attrname, f) == 0;
}

} // namespace

extern "C" {

void fillspec_transform(t_fillspec *f, t_dictionary *d)
{
    if (!f || !d)
        return;
    double amount = 0;
    t_jrgba other;
    if (dictionary_getfloat(d, gensym("darker"), &amount) == 0)
        jfill_each_colour(f, [amount](t_jrgba *c) { *c = jgraphics_jrgba_darker(c, amount); });
    if (dictionary_getfloat(d, gensym("brighter"), &amount) == 0)
        jfill_each_colour(f, [amount](t_jrgba *c) { *c = jgraphics_jrgba_brighter(c, amount); });
    if (dictionary_getfloat(d, gensym("contrasting"), &amount) == 0)
        jfill_each_colour(f, [amount](t_jrgba *c) { *c = jgraphics_jrgba_contrasting(c, amount); });
    if (jfill_rgba_of(d, "contrastwith", &other))
        jfill_each_colour(f, [&other](t_jrgba *c) { *c = jgraphics_jrgba_contrastwith(c, &other); });
    if (jfill_rgba_of(d, "interpolated", &other)) {
        double proportion = 0.5;
        dictionary_getdeffloat(d, psym_proportion, &proportion, 0.5);
        jfill_each_colour(f, [&other, proportion](t_jrgba *c) {
            *c = jgraphics_jrgba_interpolate(c, &other, proportion);
        });
    }
    if (jfill_rgba_of(d, "overlay", &other))
        jfill_each_colour(f, [&other](t_jrgba *c) { *c = jgraphics_jrgba_overlay(c, &other); });
    if (dictionary_getfloat(d, gensym("withalpha"), &amount) == 0)
        jfill_each_colour(f, [amount](t_jrgba *c) { c->alpha = amount; });
}

t_plixerr object_attr_getfillspec(void *obj, symbol *attrname, t_fillspec *f)
{
    if (!obj || !attrname || !f)
        return -1;
    object_attr_lock(obj);
    long ac = 0;
    atom *av = nullptr;
    t_plixerr err = -1;
    if (object_attr_getvalueof(obj, attrname, &ac, &av) == 0 && ac == 1 && atomisdictionary(av)) {
        fillspec_fromdictionary((t_dictionary *)atom_getobj(av), f);
        err = 0;
    }
    if (av)
        sysmem_freeptr(av);
    object_attr_unlock(obj);
    return err;
}

t_plixerr object_attr_getfillcolor_atposition(void *obj, const char *attrname, t_jrgba *c, double position)
{
    t_fillspec f;
    if (!attrname || !c || !jfill_attr_spec(obj, gensym(attrname), &f))
        return -1;
    fillspec_getfillcolor_atposition(&f, position, c);
    return 0;
}

t_jpattern *jgraphics_attr_setfill(void *obj, t_jgraphics *g, symbol *attrname, const t_rect *r)
{
    t_fillspec f;
    if (!g || !r || !jfill_attr_spec(obj, attrname, &f))
        return nullptr;
    return jgraphics_setfill_fromfillspec(g, &f, r);
}

t_jpattern *jgraphics_attr_setfill_transformed(void *obj, t_jgraphics *g, symbol *attrname, const t_rect *r,
                                               t_dictionary *transform)
{
    t_fillspec f;
    if (!g || !r || !jfill_attr_spec(obj, attrname, &f))
        return nullptr;
    fillspec_transform(&f, transform);
    return jgraphics_setfill_fromfillspec(g, &f, r);
}

void jgraphics_attr_fillrect(void *obj, t_jgraphics *g, symbol *attrname, const t_rect *r)
{
    t_fillspec f;
    if (!g || !r || !jfill_attr_spec(obj, attrname, &f))
        return;
    jgraphics_translate(g, r->x, r->y);
    t_rect local = {0, 0, r->width, r->height};
    if (t_jpattern *p = jgraphics_setfill_fromfillspec(g, &f, &local)) {
        jgraphics_rectangle(g, 0, 0, r->width, r->height);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
    } else {
        jgraphics_rectangle_fill_fast(g, 0, 0, r->width, r->height);
    }
    jgraphics_translate(g, -r->x, -r->y);
}

} // extern "C"

void jgraphics_filltype_from_fillspec(const t_fillspec *f, double x, double y, double w, double h,
                                      juce::FillType *out)
{
    if (!f || !out)
        return;
    if (!f->f_gradient) {
        *out = juce::FillType(juce_color_from_jrgba(f->f_color));
        return;
    }
    juce::ColourGradient gradient(juce_color_from_jrgba(f->f_color1), (float)(x + f->f_pt1.x * w),
                                  (float)(y + f->f_pt1.y * h), juce_color_from_jrgba(f->f_color2),
                                  (float)(x + f->f_pt2.x * w), (float)(y + f->f_pt2.y * h), false);
    if (f->f_proportion != 0.5)
        gradient.addColour(f->f_proportion, gradient.getColourAtPosition(0.5));
    *out = juce::FillType(gradient);
}

void jgraphics_filltype_from_dictionary(t_dictionary *d, double x, double y, double w, double h,
                                        juce::FillType *out)
{
    if (!out)
        return;
    t_fillspec f;
    fillspec_fromdictionary(d, &f);
    if (d) {
        dictionary_getdeffloat(d, psym_width, &w, w);
        dictionary_getdeffloat(d, csym_height, &h, h);
    }
    jgraphics_filltype_from_fillspec(&f, x, y, w, h, out);
}
