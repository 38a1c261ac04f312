/*
** Colour records, their 8-bit GUI form and the colour-attribute setters. Invariant: every arithmetic result
** comes back from an 8-bit GUI colour, so each of its channels is a whole number of 255ths within 0..1.
*/
#include "graphics/colour/jrgba.h"

#include "graphics/paths/jpath.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

// Both conversions to 8 bits below go through this limit, so the byte cast is handed a value of at
// most 255. Examples: -0.2 gives 0, 1.7 gives 1, and an infinity lands on the nearer end.
double limit01(double v)
{
    // NaN fails both tests and would reach the integer conversion: it reads as 0
    if (!(v > 0.0))
        return 0.0;
    return v < 1.0 ? v : 1.0;
}

// Used for ordinary colours. 0.5 * 255 is 127.5, which becomes 128 here but 127 in
// truncated_channel, so the two paths can differ by one step for the same record.
juce::uint8 rounded_channel(double v)
{
    return static_cast<juce::uint8>(jgraphics_round(limit01(v) * 255.0));
}

// Named colours are truncated, not rounded: a colour stored as 0.999 shows as 254.
juce::uint8 truncated_channel(double v)
{
    return static_cast<juce::uint8>(limit01(v) * 255.0);
}

juce::Colour named_colour(const t_jrgba &c)
{
    // The cast to float matters: it picks the Colour constructor that takes alpha as a 0..1
    // fraction. A byte in that place would pick the overload that reads alpha as 0..255.
    return juce::Colour(truncated_channel(c.red), truncated_channel(c.green), truncated_channel(c.blue),
                        static_cast<float>(limit01(c.alpha)));
}

bool is_multiple_of_255th(double v)
{
    // k / 255.0 * 255.0 need not come back as exactly k in doubles, hence the small tolerance.
    // 128/255 passes, while 0.5 gives 127.5, half a step from a whole number, and fails.
    double n = v * 255.0;
    return v >= 0.0 && v <= 1.0 && std::fabs(n - std::round(n)) < 1e-9;
}

// Returns its argument unchanged so that it can wrap a return expression. With NDEBUG defined the
// assert disappears and only the pass-through is left.
t_jrgba checked(const t_jrgba &c)
{
    assert(is_multiple_of_255th(c.red) && is_multiple_of_255th(c.green) && is_multiple_of_255th(c.blue) &&
           is_multiple_of_255th(c.alpha));
    return c;
}

// Common exit of the arithmetic functions below; a new one should return through here too, so that
// the 255ths invariant is checked.
t_jrgba from_gui(juce::Colour c)
{
    return checked(jrgba_from_juce_color(c));
}

} // namespace

juce::Colour juce_color_from_doubles(double red, double green, double blue, double alpha)
{
    return juce::Colour(rounded_channel(red), rounded_channel(green), rounded_channel(blue),
                        rounded_channel(alpha));
}

juce::Colour juce_color_from_jrgba(const t_jrgba &c)
{
    return juce_color_from_doubles(c.red, c.green, c.blue, c.alpha);
}

// Undoes juce_color_from_jrgba without drift: byte 128 becomes 0.50196..., and rounding that times
// 255 gives 128 again. The other direction loses precision, since a record holding 0.5 comes back
// as 0.50196....
t_jrgba jrgba_from_juce_color(juce::Colour c)
{
    return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

void jcolor_getjucecolor(symbol *id, juce::Colour *out)
{
    t_jcolor *c = jcolor_lookup(id);
    // Nothing is written when the lookup fails, so a caller can preload *out with a fallback
    // colour.
    if (c && out)
        *out = named_colour(c->c_on);
}

void jcolor_getjucecolors(symbol *id, juce::Colour *out1, juce::Colour *out2)
{
    t_jcolor *c = jcolor_lookup(id);
    if (!c)
        return;
    // Each output is optional and handled separately, so a caller may ask for the off colour alone
    // by passing null for out1.
    if (out1)
        *out1 = named_colour(c->c_on);
    if (out2 && !(c->c_flags & JCOLOR_FLAG_NOOFF))
        *out2 = named_colour(c->c_off);
}

extern "C" {

void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha)
{
    if (c)
        *c = {red, green, blue, alpha};
}

void jrgba_copy(t_jrgba *dst, const t_jrgba *src)
{
    if (dst && src)
        *dst = *src;
}

// The comparison is exact, with no tolerance: 0.5 and the 128/255 it becomes after a trip through
// the GUI form are different. A colour with a NaN channel is not even equal to itself.
long jrgba_compare(const t_jrgba *a, const t_jrgba *b)
{
    if (!a || !b)
        return 0;
    return a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

void jgraphics_clip_rgba(t_jrgba *c)
{
    if (!c)
        return;
    c->red = limit01(c->red);
    c->green = limit01(c->green);
    c->blue = limit01(c->blue);
    c->alpha = limit01(c->alpha);
}

// av must have room for four atoms. With a null argument the atoms are left unwritten.
void jrgba_to_atoms(const t_jrgba *c, atom *av)
{
    if (!c || !av)
        return;
    atom_setfloat(av, c->red);
    atom_setfloat(av + 1, c->green);
    atom_setfloat(av + 2, c->blue);
    atom_setfloat(av + 3, c->alpha);
}

t_plixerr atoms_to_jrgba(long ac, const atom *av, t_jrgba *c)
{
    if (ac < 3 || !av || !c)
        return PLIX_ERR_GENERIC;
    // From here on nothing fails, so the colour is either wholly replaced or left alone. Values
    // are not limited to 0..1, and atoms past the fourth are ignored.
    c->red = atom_getfloat(av);
    c->green = atom_getfloat(av + 1);
    c->blue = atom_getfloat(av + 2);
    c->alpha = ac >= 4 ? atom_getfloat(av + 3) : 1.0;
    return PLIX_ERR_NONE;
}

// The colour is both input and output: *c is read before the attribute is asked, so it must hold a
// valid colour on entry.
t_plixerr object_attr_getjrgba(void *o, symbol *attrname, t_jrgba *c)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    // The buffer starts as the colour itself: an attribute that answers fewer than four values changes only
    // the channels it gave.
    atom buf[4];
    jrgba_to_atoms(c, buf);
    long ac = 4;
    atom *av = buf;
    t_plixerr err = object_attr_getvalueof(o, attrname, &ac, &av);
    if (err)
        return err;
    // The values are expected in the local buffer that was offered, so there is no memory to
    // release afterwards.
    assert(av == buf && ac <= 4);
    // With *c = {0.1, 0.2, 0.3, 0.4} and an attribute that answers three values, the loop replaces
    // red, green and blue, and alpha stays 0.4.
    t_jrgba v = *c;
    double *fields[4] = {&v.red, &v.green, &v.blue, &v.alpha};
    for (long i = 0; i < ac && i < 4; i++)
        *fields[i] = atom_getfloat(av + i);
    *c = v;
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_setjrgba(void *o, symbol *attrname, const t_jrgba *c)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    double v[4] = {c->red, c->green, c->blue, c->alpha};
    return object_attr_setdouble_array(o, attrname, 4, v);
}

// The input is limited and rounded to 8 bits before the arithmetic. Null is not tested in this
// group of functions, so c must point to a colour.
t_jrgba jgraphics_jrgba_brighter(const t_jrgba *c, double amount)
{
    return from_gui(juce_color_from_jrgba(*c).brighter(static_cast<float>(amount)));
}

t_jrgba jgraphics_jrgba_darker(const t_jrgba *c, double amount)
{
    return from_gui(juce_color_from_jrgba(*c).darker(static_cast<float>(amount)));
}

// Splitting on the sign means neither function receives a negative amount. An amount of 0 goes to
// the darker branch and leaves the 8-bit colour as it is, yet the record is still rounded to
// 255ths.
void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount)
{
    *c = amount > 0 ? jgraphics_jrgba_brighter(c, amount) : jgraphics_jrgba_darker(c, -amount);
}

t_jrgba jgraphics_jrgba_contrasting(const t_jrgba *c, double amount)
{
    return from_gui(juce_color_from_jrgba(*c).contrasting(static_cast<float>(amount)));
}

t_jrgba jgraphics_jrgba_contrastwith(const t_jrgba *c1, const t_jrgba *c2)
{
    return from_gui(juce::Colour::contrasting(juce_color_from_jrgba(*c1), juce_color_from_jrgba(*c2)));
}

t_jrgba jgraphics_jrgba_overlay(const t_jrgba *base, const t_jrgba *over)
{
    // The order matters: the argument of overlaidWith lies on top of the colour it is called on.
    return from_gui(juce_color_from_jrgba(*base).overlaidWith(juce_color_from_jrgba(*over)));
}

// A proportion of 0 or below gives c1 and 1 or above gives c2, both in their 8-bit form.
t_jrgba jgraphics_jrgba_interpolate(const t_jrgba *c1, const t_jrgba *c2, double proportion)
{
    return from_gui(juce_color_from_jrgba(*c1).interpolatedWith(juce_color_from_jrgba(*c2),
                                                                 static_cast<float>(proportion)));
}

void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness)
{
    // getHSB fills float references, so locals stand between it and the caller's doubles, and this
    // also lets each output be null.
    float h = 0, s = 0, b = 0;
    juce_color_from_jrgba(*c).getHSB(h, s, b);
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (brightness)
        *brightness = b;
}

t_jrgba jgraphics_jrgba_fromhsb(double hue, double saturation, double brightness, double alpha)
{
    return from_gui(juce::Colour::fromHSV(static_cast<float>(hue), static_cast<float>(saturation),
                                          static_cast<float>(brightness), static_cast<float>(alpha)));
}

const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long includealpha)
{
    assert(systhread_ismainthread());
    static char s_hex[16];
    juce::Colour g = juce_color_from_jrgba(*c);
    // The packed value has alpha in its top byte, which the mask below removes for the short form.
    // {1, 0.5, 0, 1} gives "FF8000", or "FFFF8000" with alpha.
    juce::uint32 argb = g.getARGB();
    if (includealpha)
        std::snprintf(s_hex, sizeof s_hex, "%08X", (unsigned)argb);
    else
        std::snprintf(s_hex, sizeof s_hex, "%06X", (unsigned)(argb & 0xFFFFFFu));
    return s_hex;
}

t_plixerr jgraphics_attr_setrgba(void *o, object *attr, long ac, atom *av)
{
    if (attr && object_attr_get(attr, csym_alias)) {
        symbol *s = object_attr_getsym(attr, csym_alias);
        // Forwarding needs a non-empty alias that names an attribute of o carrying the style
        // attribute-attribute. Otherwise the value goes into the object's own field below.
        if (s && s != csym_emptyname && o && object_attr_attr_get(o, s, csym_style))
            return object_attr_setvalueof(o, s, ac, av);
    }
    if (!o || !attr)
        return PLIX_ERR_NONE;
    // The method's pointer-sized result is really a number, the byte offset of the colour field
    // within the object.
    auto offset = reinterpret_cast<t_ptr_int>(object_method_imp(attr, csym_getoffset, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr));
    if (offset <= 0)
        return PLIX_ERR_NONE;
    // A short list is filled up from these defaults: one atom of 0.5 stores {0.5, 0, 0, 1}, and an
    // empty list stores opaque black.
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; i < ac && i < 4; i++)
        v[i] = atom_getfloat(av + i);
    auto *field = reinterpret_cast<t_jrgba *>(static_cast<char *>(o) + offset);
    *field = {v[0], v[1], v[2], v[3]};
    return PLIX_ERR_NONE;
}

t_plixerr jgraphics_attr_setrgb_alias(void *o, object *attr, long ac, atom *av)
{
    double v[3] = {0, 0, 0};
    // Integers outside 0..255 are limited, so 300 becomes 1 and -5 becomes 0. Missing atoms stay
    // 0.
    for (long i = 0; i < ac && i < 3; i++)
        v[i] = limit01(static_cast<double>(atom_getlong(av + i)) / 255.0);
    atom rgba[4];
    t_jrgba c = {v[0], v[1], v[2], 1.0};
    jrgba_to_atoms(&c, rgba);
    symbol *alias = attr && object_attr_get(attr, psym_stylealias) ? object_attr_getsym(attr, psym_stylealias)
                                                                         : nullptr;
    if (alias && alias != csym_attrname && alias != csym_emptyname)
        return object_attr_setvalueof(o, alias, 4, rgba);
    // Without a usable style alias the four floats take the ordinary setter, which still honours
    // the attribute's own alias before it writes the field.
    return jgraphics_attr_setrgba(o, attr, 4, rgba);
}

} // extern "C"
