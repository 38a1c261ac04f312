/*
** Fill descriptions read from fill dictionaries and turned into drawing sources and GUI fills. A gradient
** source's pattern is new and owned by the caller; the context holds its own reference. Debug builds check
** that a read description's angle lies in 0..360 when it came from points.
*/
#include "graphics/patterns/jfill.h"

#include "kernel/containers/dictionary.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_internal.h"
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
