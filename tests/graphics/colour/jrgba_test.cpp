// Colour records against the GUI library's 8-bit colours: clamping and rounding at the edges, hex text,
// atoms, the arithmetic (always whole 255ths), the colour-attribute setters on a small class with four-double
// fields, and the named-colour lookups that truncate instead of rounding.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// One input and the byte expected for it. The test feeds the same input to all four channels at
// once, so alpha is held to the same clamp and rounding as the colours.
struct Channels {
    double in;
    int out;
};

TEST(Jrgba, ChannelsClampThenRoundHalvesUp)
{
    // NaN fails every ordered comparison, so a clamp has to be written with care to catch it; the
    // table expects 0 for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Channels cases[] = {
        {0.0, 0},   {1.0, 255},  {0.5, 128},   // 127.5 goes up
        {-0.1, 0},  {1.2, 255},  {2.0, 255},  {-1e300, 0}, {1e300, 255}, {nan, 0},
        {0.001, 0},   // 0.255
        {0.002, 1},   // 0.51
        {0.998, 254}, // 254.49
        {0.999, 255}, // 254.745
        {1.0 / 255.0, 1}, {254.0 / 255.0, 254},
        // the drawing layer's rounding: within its bias below a half still counts as the half
        {(127.5 - 1e-8) / 255.0, 128}, {(127.5 - 1e-7) / 255.0, 127},
    };
    for (const Channels &c : cases) {
        juce::Colour g = juce_color_from_doubles(c.in, c.in, c.in, c.in);
        EXPECT_EQ(g.getRed(), c.out) << c.in;
        EXPECT_EQ(g.getGreen(), c.out) << c.in;
        EXPECT_EQ(g.getBlue(), c.out) << c.in;
        EXPECT_EQ(g.getAlpha(), c.out) << c.in;
    }
    // Different values per channel show up swapped arguments. 1.2 clamps to FF, -0.1 to 00 and the
    // alpha of 2 to FF; with alpha in the top byte that packs to FFFF0000.
    juce::Colour g = juce_color_from_doubles(1.2, -0.1, 0, 2);
    EXPECT_EQ(g.getARGB(), 0xFFFF0000u);
    t_jrgba r = {0.5, 0, 0, 1};
    EXPECT_EQ(juce_color_from_jrgba(r).getRed(), 128);
}

TEST(Jrgba, FromGuiColourDividesBy255)
{
    // The cast on the alpha matters: it selects JUCE's all-byte constructor, where 1 means 1/255.
    // As a float, an alpha of 1 would mean opaque.
    t_jrgba c = jrgba_from_juce_color(juce::Colour((juce::uint8)128, 0, 255, (juce::uint8)1));
    EXPECT_DOUBLE_EQ(c.red, 128.0 / 255.0);
    EXPECT_NEAR(c.red, 0.50196, 1e-5);
    EXPECT_EQ(c.green, 0.0);
    EXPECT_EQ(c.blue, 1.0);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0 / 255.0);
}

TEST(Jrgba, HexText)
{
    // A nonzero alpha flag puts the alpha pair in front of red, green and blue. In the last case
    // 0.5 gives 80, 2 clamps to FF, -1 clamps to 00, and 0.1 is 25.5, which goes up to 26, or 1A.
    struct Case {
        t_jrgba c;
        long alpha;
        const char *text;
    } cases[] = {
        {{1, 0.5, 0, 1}, 0, "FF8000"},
        {{1, 0.5, 0, 1}, 1, "FFFF8000"},
        {{0, 0, 0, 0}, 0, "000000"},
        {{0, 0, 0, 0}, 1, "00000000"},
        {{0, 0, 1.0 / 255.0, 0}, 1, "00000001"},
        {{2, -1, 0.1, 0.5}, 1, "80FF001A"},
    };
    for (const Case &k : cases)
        EXPECT_STREQ(jgraphics_jrgba_tohexstring(&k.c, k.alpha), k.text);
}

TEST(Jrgba, RecordsCopyCompareAndClip)
{
    t_jrgba a, b;
    jrgba_set(&a, 0.1, 0.2, 0.3, 0.4);
    jrgba_copy(&b, &a);
    // The result is 1 for equal records and 0 otherwise, the reverse of strcmp. A difference in
    // alpha alone is enough to make two records unequal, and a null on either side counts as
    // unequal.
    EXPECT_EQ(jrgba_compare(&a, &b), 1);
    b.alpha = 0.41;
    EXPECT_EQ(jrgba_compare(&a, &b), 0);
    EXPECT_EQ(jrgba_compare(&a, nullptr), 0);
    EXPECT_EQ(jrgba_compare(nullptr, &a), 0);
    // A null on either side makes the copy do nothing, so b still has the alpha of 0.41 set above.
    jrgba_copy(nullptr, &a);
    jrgba_copy(&b, nullptr);
    EXPECT_EQ(b.alpha, 0.41);
    t_jrgba c = {-0.5, 1.5, 0.25, 7};
    jgraphics_clip_rgba(&c);
    EXPECT_EQ(c.red, 0.0);
    EXPECT_EQ(c.green, 1.0);
    EXPECT_EQ(c.blue, 0.25);
    EXPECT_EQ(c.alpha, 1.0);
}

TEST(Jrgba, Atoms)
{
    t_jrgba c = {0.25, 0.5, 0.75, 0.125};
    atom av[4];
    jrgba_to_atoms(&c, av);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(atom_gettype(av + i), A_FLOAT);
    EXPECT_EQ(atom_getfloat(av + 3), 0.125);

    // The 9s are markers no conversion here would produce: after the refused call with two atoms
    // they show that the record was not partly written.
    t_jrgba out = {9, 9, 9, 9};
    EXPECT_EQ(atoms_to_jrgba(2, av, &out), -1);
    EXPECT_EQ(out.red, 9.0);
    EXPECT_EQ(out.alpha, 9.0);
    // With three atoms alpha becomes 1, although a fourth atom holding 0.125 lies right behind
    // them: the count decides what is read, not the array.
    EXPECT_EQ(atoms_to_jrgba(3, av, &out), 0);
    EXPECT_EQ(out.blue, 0.75);
    EXPECT_EQ(out.alpha, 1.0);
    EXPECT_EQ(atoms_to_jrgba(4, av, &out), 0);
    EXPECT_EQ(out.alpha, 0.125);
    atom ints[3];
    atom_setlong(ints, 1);
    atom_setlong(ints + 1, 0);
    atom_setlong(ints + 2, 2);
    EXPECT_EQ(atoms_to_jrgba(3, ints, &out), 0);   // numbers as floats, not divided
    EXPECT_EQ(out.red, 1.0);
    EXPECT_EQ(out.blue, 2.0);
}

// True when each channel lies in 0..1 and is n/255 for a whole n. For example 0.3 * 255 is 76.5,
// so 0.3 fails. The small tolerance absorbs the error of dividing by 255 and multiplying back.
bool whole_255ths(const t_jrgba &c)
{
    for (double v : {c.red, c.green, c.blue, c.alpha}) {
        double n = v * 255.0;
        if (v < 0 || v > 1 || std::fabs(n - std::round(n)) > 1e-9)
            return false;
    }
    return true;
}

void expect_gui(const t_jrgba &c, juce::Colour g)
{
    // The ARGB comparison below cannot see this by itself, because it rounds first: an unrounded
    // 0.3 and the exact 77/255 both become 77.
    EXPECT_TRUE(whole_255ths(c));
    EXPECT_EQ(juce_color_from_jrgba(c).getARGB(), g.getARGB());
}

TEST(Jrgba, ArithmeticGoesThroughTheGuiColour)
{
    // Red, blue and alpha of this base fall between byte steps (76.5, 31.365 and 229.5), so it
    // matters whether they are rounded before the arithmetic or only after it.
    const t_jrgba base = {0.3, 0.6, 0.123, 0.9};
    const t_jrgba other = {0.9, 0.1, 0.5, 0.5};
    // The expected results start from these already rounded colours, so a function that computes
    // on the original doubles and rounds only at the end can miss them.
    juce::Colour g = juce_color_from_jrgba(base), o = juce_color_from_jrgba(other);
    for (double amount : {0.0, 0.25, 0.5, 1.0, 2.0}) {
        expect_gui(jgraphics_jrgba_brighter(&base, amount), g.brighter((float)amount));
        expect_gui(jgraphics_jrgba_darker(&base, amount), g.darker((float)amount));
        expect_gui(jgraphics_jrgba_contrasting(&base, amount), g.contrasting((float)amount));
    }
    // The proportion is the weight of the second colour: 0 gives the base and 1 gives the other.
    for (double p : {0.0, 0.3, 0.5, 1.0})
        expect_gui(jgraphics_jrgba_interpolate(&base, &other, p), g.interpolatedWith(o, (float)p));
    expect_gui(jgraphics_jrgba_overlay(&base, &other), g.overlaidWith(o));
    expect_gui(jgraphics_jrgba_contrastwith(&base, &other), juce::Colour::contrasting(g, o));

    t_jrgba up = base, down = base;
    // This one works in place, and the sign chooses the direction: 0.5 must match brighter(0.5)
    // and -0.5 must match darker(0.5).
    jgraphics_jrgba_set_brightness(&up, 0.5);
    jgraphics_jrgba_set_brightness(&down, -0.5);
    expect_gui(up, g.brighter(0.5f));
    expect_gui(down, g.darker(0.5f));
    EXPECT_GT(up.red, base.red);
    EXPECT_LT(down.red, base.red);
}

TEST(Jrgba, HsbBothWays)
{
    const t_jrgba red = {1, 0, 0, 1};
    // Starting at -1, outside the 0..1 range of the results, shows that each output is really
    // written.
    double h = -1, s = -1, b = -1;
    jgraphics_jrgba_gethsb(&red, &h, &s, &b);
    EXPECT_NEAR(h, 0.0, 1e-6);
    EXPECT_NEAR(s, 1.0, 1e-6);
    EXPECT_NEAR(b, 1.0, 1e-6);
    // Hue is a fraction of a full turn, so 1/3 is 120 degrees, pure green. The alpha of 0.5 rounds
    // to 128, which is the 80 in front of the expected value.
    t_jrgba green = jgraphics_jrgba_fromhsb(1.0 / 3.0, 1, 1, 0.5);
    EXPECT_TRUE(whole_255ths(green));
    EXPECT_EQ(juce_color_from_jrgba(green).getARGB(), 0x8000FF00u);
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    // Hue is left unchecked because a grey has none that means anything. The brightness is 128/255
    // and not 0.5, since the record passes through the 8-bit colour first.
    jgraphics_jrgba_gethsb(&grey, &h, &s, &b);
    EXPECT_NEAR(s, 0.0, 1e-6);
    EXPECT_NEAR(b, 128.0 / 255.0, 1e-6);
}

/* ---- Colour attributes of a small class: two four-double fields and the attributes that reach them. */

struct t_swatch {
    // The object header has to stay the first member, because the object system handles a t_swatch
    // through a pointer to its start.
    object ob;
    void *obex;
    // Each record is four doubles in a row, which is what lets an attribute declared as four
    // float64 values at this offset describe it.
    t_jrgba fill;
    t_jrgba other;
};

// Builds the class on the first call and returns the same one afterwards, so it is registered
// once. The alias attributes are set up so that their own field differs from the one their alias
// leads to; the field that changes then tells which way the setter went.
plixclass *swatch_class()
{
    static plixclass *c = nullptr;
    if (c)
        return c;
    c = class_new("jrgba_test_swatch", nullptr, nullptr, (long)sizeof(t_swatch), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_swatch, obex));
    auto rgba = [](const char *name, size_t offset) {
        return attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba),
                                     0, (long)offset);
    };
    class_addattr(c, rgba("fill", offsetof(t_swatch, fill)));
    // This "style" attribute is what makes "fill" a styled colour. "other" gets none, and the
    // alias tests depend on that difference.
    class_attr_addattr_parse(c, "fill", "style", gensym("symbol"), 0, "rgba");
    class_addattr(c, rgba("other", offsetof(t_swatch, other)));
    // "pointer" names "fill", which is styled: setting it sets "fill".
    class_addattr(c, rgba("pointer", offsetof(t_swatch, other)));
    // The attribute's own offset is that of the other field, so a value that arrives in fill can
    // only have come through the alias.
    class_attr_addattr_parse(c, "pointer", "alias", gensym("symbol"), 0, "fill");
    // "unstyled" names "other", which has no style: it stores into its own field.
    class_addattr(c, rgba("unstyled", offsetof(t_swatch, fill)));
    // Here the own offset is that of fill. If the alias were followed although its target has no
    // style, the value would land in the other field instead.
    class_attr_addattr_parse(c, "unstyled", "alias", gensym("symbol"), 0, "other");
    // These attributes take three integers in 0..255, yet the field behind them is still four
    // doubles; the setter does the scaling and fills in the alpha.
    auto rgb = [](const char *name, size_t offset) {
        return attr_offset_array_new(name, gensym("long"), 3, 0, nullptr,
                                     PLIX_METHOD(jgraphics_attr_setrgb_alias), 0, (long)offset);
    };
    class_addattr(c, rgb("oldfill", offsetof(t_swatch, fill)));
    class_addattr(c, rgb("oldother", offsetof(t_swatch, fill)));
    class_attr_addattr_parse(c, "oldother", "stylealias", gensym("symbol"), 0, "other");
    class_addattr(c, rgb("oldnamed", offsetof(t_swatch, fill)));
    class_attr_addattr_parse(c, "oldnamed", "stylealias", gensym("symbol"), 0, "attrname");
    class_register(csym_nobox, c);
    return c;
}

// Owns one swatch for the length of a scope. The starting values 9 and 8 lie outside the normal
// colour range and differ from each other, so a test can tell an untouched field from a written
// one. Keep it as a plain local: a copy would free the same object again.
struct Swatch {
    t_swatch *x = (t_swatch *)object_alloc(swatch_class());
    Swatch()
    {
        x->fill = {9, 9, 9, 9};
        x->other = {8, 8, 8, 8};
    }
    ~Swatch() { object_free(x); }
};

std::vector<atom> floats(std::initializer_list<double> v)
{
    std::vector<atom> out;
    for (double d : v) {
        atom a;
        atom_setfloat(&a, d);
        out.push_back(a);
    }
    return out;
}

TEST(JrgbaAttr, SetterFillsMissingValuesWithOpaqueBlack)
{
    // Missing colours become 0 and a missing alpha becomes 1, so a count of 0 gives opaque black.
    // The array always holds five atoms, so the setter must go by the count, and the fifth atom is
    // ignored.
    struct Case {
        long count;
        t_jrgba want;
    } cases[] = {
        {0, {0, 0, 0, 1}},       {1, {0.1, 0, 0, 1}},       {2, {0.1, 0.2, 0, 1}},
        {3, {0.1, 0.2, 0.3, 1}}, {4, {0.1, 0.2, 0.3, 0.4}}, {5, {0.1, 0.2, 0.3, 0.4}},
    };
    std::vector<atom> av = floats({0.1, 0.2, 0.3, 0.4, 0.5});
    for (const Case &k : cases) {
        Swatch s;
        object *attr = object_attr_get(s.x, gensym("fill"));
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(jgraphics_attr_setrgba(s.x, attr, k.count, av.data()), 0);
        EXPECT_EQ(jrgba_compare(&s.x->fill, &k.want), 1) << k.count;
        EXPECT_EQ(s.x->other.red, 8.0);
    }
    Swatch s;
    std::vector<atom> wide = floats({-2, 3, 0.5, 7});   // stored as given, not limited
    object_attr_setvalueof(s.x, gensym("fill"), 4, wide.data());
    EXPECT_EQ(s.x->fill.red, -2.0);
    EXPECT_EQ(s.x->fill.alpha, 7.0);
    // No object, or an attribute without a field: nothing stored, 0.
    EXPECT_EQ(jgraphics_attr_setrgba(nullptr, object_attr_get(s.x, gensym("fill")), 4, wide.data()), 0);
}

TEST(JrgbaAttr, AliasForwardsOnlyToStyledAttributes)
{
    Swatch s;
    std::vector<atom> av = floats({0.1, 0.2, 0.3, 0.4});
    object_attr_setvalueof(s.x, gensym("pointer"), 4, av.data());
    EXPECT_EQ(s.x->fill.green, 0.2);
    EXPECT_EQ(s.x->other.green, 8.0);

    Swatch u;
    object_attr_setvalueof(u.x, gensym("unstyled"), 4, av.data());
    EXPECT_EQ(u.x->fill.green, 0.2);   // its own field
    EXPECT_EQ(u.x->other.green, 8.0);
}

TEST(JrgbaAttr, ThreeIntegerAliasLimitsAndForwards)
{
    // Scaled to the record, 300 is limited to 255 and gives 1.0, 128 gives 128/255, and -5 is
    // limited to 0. Alpha is not among the integers and becomes 1.
    atom av[3];
    atom_setlong(av, 300);
    atom_setlong(av + 1, 128);
    atom_setlong(av + 2, -5);
    {
        Swatch s;
        object_attr_setvalueof(s.x, gensym("oldfill"), 3, av);
        t_jrgba want = {1, 128.0 / 255.0, 0, 1};
        EXPECT_EQ(jrgba_compare(&s.x->fill, &want), 1);
    }
    {
        Swatch s;   // "stylealias" names another attribute: that one is set
        object_attr_setvalueof(s.x, gensym("oldother"), 3, av);
        EXPECT_EQ(s.x->other.red, 1.0);
        EXPECT_EQ(s.x->fill.red, 9.0);
    }
    {
        Swatch s;   // "attrname" is no alias
        // Only one atom is passed, so green and blue are 0 even though the array holds 128 next.
        object_attr_setvalueof(s.x, gensym("oldnamed"), 1, av);
        t_jrgba want = {1, 0, 0, 1};
        EXPECT_EQ(jrgba_compare(&s.x->fill, &want), 1);
    }
}

TEST(JrgbaAttr, GetAndSetThroughTheAttributeSystem)
{
    Swatch s;
    // Quarters are exact in binary, so the round trip can be compared without a tolerance.
    t_jrgba c = {0.25, 0.5, 0.75, 1};
    EXPECT_EQ(object_attr_setjrgba(s.x, gensym("other"), &c), 0);
    EXPECT_EQ(jrgba_compare(&s.x->other, &c), 1);
    t_jrgba back = {};
    EXPECT_EQ(object_attr_getjrgba(s.x, gensym("other"), &back), 0);
    EXPECT_EQ(jrgba_compare(&back, &c), 1);
    // A failed lookup must report an error and leave the caller's record as it was.
    t_jrgba kept = {0.1, 0.1, 0.1, 0.1};
    EXPECT_NE(object_attr_getjrgba(s.x, gensym("nosuchattr"), &kept), 0);
    EXPECT_EQ(kept.red, 0.1);
}

TEST(JrgbaNamed, GuiColoursTruncateAndLeaveUnknownsAlone)
{
    // The same 0.999 is 255 in the rounding table at the top of these tests; the named lookups
    // give 254, so the two conversions are not interchangeable.
    t_jrgba on = {0.999, 0.5, 1.0, 0.5};
    t_jrgba off = {0.0019, 2.0, -1.0, 1.0};
    jcolor_new(gensym("jrgba_test_both"), &on, &off, 0, nullptr, nullptr);
    jcolor_new(gensym("jrgba_test_onlyon"), &on, &off, JCOLOR_FLAG_NOOFF, nullptr, nullptr);
    // Pink is a marker: an output that is still pink afterwards was not written.
    juce::Colour a = juce::Colours::pink, b = juce::Colours::pink;
    jcolor_getjucecolor(gensym("jrgba_test_both"), &a);
    EXPECT_EQ(a.getRed(), 254);     // 254.745 truncated
    EXPECT_EQ(a.getGreen(), 127);   // 127.5 truncated
    EXPECT_EQ(a.getBlue(), 255);
    EXPECT_EQ(a.getAlpha(), 128);   // alpha rounds
    jcolor_getjucecolors(gensym("jrgba_test_both"), &a, &b);
    EXPECT_EQ(b.getRed(), 0);
    EXPECT_EQ(b.getGreen(), 255);   // limited before truncation
    EXPECT_EQ(b.getBlue(), 0);

    juce::Colour c = juce::Colours::pink, d = juce::Colours::pink;
    jcolor_getjucecolors(gensym("jrgba_test_onlyon"), &c, &d);
    EXPECT_EQ(c.getRed(), 254);
    // The off colour was passed when this name was made, but its flag says it has none, so the
    // second output stays untouched.
    EXPECT_EQ(d, juce::Colours::pink);
    jcolor_getjucecolor(gensym("jrgba_test_unknown"), &c);
    jcolor_getjucecolors(gensym("jrgba_test_unknown"), &c, &d);
    // Still the value from the lookup before: an unknown name writes neither output, so callers
    // must set their own default first.
    EXPECT_EQ(c.getRed(), 254);
    EXPECT_EQ(d, juce::Colours::pink);
}

} // namespace
