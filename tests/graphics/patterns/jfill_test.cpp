// Fill descriptions: reading a fill dictionary (type, colours, points or the angle's derived points,
// defaults), the drawing source a description sets (solid colour, gradient along its points or angle, autogradient),
// and the GUI fill it gives over a rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kernel/containers/dictionary.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/gfx_testing.h"
#include "graphics/patterns/jfill.h"
#include "kernel/atoms_helper.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

struct Dict {
    t_dictionary *d = dictionary_new();
    ~Dict() { object_free(d); }
    Dict &set(const char *key, std::vector<atom> av)
    {
        // one value is stored as a plain entry, as a fill dictionary read from a file holds it
        if (av.size() == 1)
            dictionary_appendatom(d, gensym(key), av.data());
        else
            dictionary_appendatoms(d, gensym(key), (long)av.size(), av.data());
        return *this;
    }
};

TEST(FillSpec, ReadsTypeColoursPointsAndDefaults)
{
    t_fillspec f;
    fillspec_fromdictionary(nullptr, &f);
    EXPECT_EQ(f.f_gradient, 0);
    EXPECT_EQ(f.f_haspoints, 0);
    EXPECT_EQ(f.f_color.alpha, 1.0);
    EXPECT_EQ(f.f_color.red, 0.0);
    fillspec_fromdictionary(nullptr, nullptr);   // no description: nothing

    struct Case {
        const char *what;
        std::vector<std::pair<const char *, std::vector<atom>>> entries;
        int gradient, haspoints;
        double angle, x1, y1, x2, y2;
    } cases[] = {
        {"defaults", {{"type", atoms({"gradient"})}}, 1, 0, 270, 0.5, 0.05, 0.5, 0.95},
        {"colour", {{"type", atoms({"color"})}}, 0, 0, 270, 0.5, 0.05, 0.5, 0.95},
        {"no symbol", {{"type", atoms({3})}}, 0, 0, 270, 0.5, 0.05, 0.5, 0.95},
        {"angle 0", {{"type", atoms({"gradient"})}, {"angle", atoms({0.0})}}, 1, 0, 0, 0.05, 0.5, 0.95, 0.5},
        {"points", {{"type", atoms({"gradient"})}, {"pt1", atoms({0.0, 1.0})}, {"pt2", atoms({1.0, 0.0})}}, 1, 1,
         45, 0, 1, 1, 0},
        {"pt1 alone", {{"type", atoms({"gradient"})}, {"pt1", atoms({0.0, 1.0})}, {"angle", atoms({0.0})}}, 1, 0, 0,
         0.05, 0.5, 0.95, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict d;
        for (const auto &e : c.entries)
            d.set(e.first, e.second);
        fillspec_fromdictionary(d.d, &f);
        EXPECT_EQ(f.f_gradient, c.gradient);
        EXPECT_EQ(f.f_haspoints, c.haspoints);
        EXPECT_NEAR(f.f_angle, c.angle, 1e-9);
        EXPECT_NEAR(f.f_pt1.x, c.x1, 1e-9);
        EXPECT_NEAR(f.f_pt1.y, c.y1, 1e-9);
        EXPECT_NEAR(f.f_pt2.x, c.x2, 1e-9);
        EXPECT_NEAR(f.f_pt2.y, c.y2, 1e-9);
        EXPECT_EQ(f.f_proportion, 0.5);
        EXPECT_EQ(f.f_autogradient, 0.0);
    }
    Dict d;
    d.set("color1", atoms({1.0, 0.0, 0.0})).set("color2", atoms({0.0, 0.0, 1.0, 0.5})).set("proportion", atoms({0.25}));
    fillspec_fromdictionary(d.d, &f);
    EXPECT_EQ(f.f_color1.red, 1.0);
    EXPECT_EQ(f.f_color1.alpha, 1.0);
    EXPECT_EQ(f.f_color2.blue, 1.0);
    EXPECT_EQ(f.f_color2.alpha, 0.5);
    EXPECT_EQ(f.f_proportion, 0.25);
}

// A 40 x 40 surface filled through the description's source: which colour lands at each end of the gradient.
struct Filled {
    t_jsurface *s = jgraphics_image_surface_create(0, 40, 40);
    t_jgraphics *g = jgraphics_create(s);
    t_jpattern *p = nullptr;
    explicit Filled(const t_fillspec &f)
    {
        t_rect r = {0, 0, 40, 40};
        p = jgraphics_setfill_fromfillspec(g, &f, &r);
        jgraphics_rectangle(g, 0, 0, 40, 40);
        jgraphics_fill(g);
    }
    ~Filled()
    {
        jgraphics_pattern_destroy(p);
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
};

TEST(FillSpec, SourcesFollowTheSpec)
{
    const juce::Colour red(0xffff0000), blue(0xff0000ff), black(0xff000000), darkred(0xff800000);
    t_fillspec f;
    fillspec_fromdictionary(nullptr, &f);
    f.f_color = {0, 0, 1, 1};
    {
        Filled solid(f);
        EXPECT_EQ(solid.p, nullptr) << "a solid colour needs no pattern";
        EXPECT_TRUE(gfxtest::near(solid.s, 20, 20, blue, 0));
    }
    f.f_gradient = 1;
    f.f_color1 = {1, 0, 0, 1};
    f.f_color2 = {0, 0, 1, 1};
    {
        Filled top_down(f);   // angle 270: colour 1 at the top, colour 2 at the bottom
        ASSERT_NE(top_down.p, nullptr);
        EXPECT_TRUE(gfxtest::near(top_down.s, 20, 0, red, 12));
        EXPECT_TRUE(gfxtest::near(top_down.s, 20, 39, blue, 12));
    }
    f.f_haspoints = 1;
    f.f_pt1 = {1, 0.5};
    f.f_pt2 = {0, 0.5};
    {
        Filled right_left(f);   // points win over the angle
        EXPECT_TRUE(gfxtest::near(right_left.s, 39, 20, red, 12));
        EXPECT_TRUE(gfxtest::near(right_left.s, 0, 20, blue, 12));
    }
    f.f_autogradient = 0.5;   // colour 2 becomes colour 1 at half brightness
    {
        Filled autog(f);
        EXPECT_TRUE(gfxtest::near(autog.s, 39, 20, red, 12));
        EXPECT_TRUE(gfxtest::near(autog.s, 0, 20, darkred, 12));
        EXPECT_FALSE(gfxtest::near(autog.s, 0, 20, black, 40));
    }
}

TEST(FillSpec, GuiFillsUseTheStoredPointsOverTheRectangle)
{
    Dict d;
    d.set("type", atoms({"gradient"}))
        .set("color1", atoms({1.0, 0.0, 0.0, 1.0}))
        .set("color2", atoms({0.0, 0.0, 1.0, 1.0}))
        .set("angle", atoms({0.0}))
        .set("autogradient", atoms({0.5}))
        .set("proportion", atoms({0.25}));
    juce::FillType fill;
    jgraphics_filltype_from_dictionary(d.d, 10, 20, 100, 50, &fill);
    ASSERT_TRUE(fill.isGradient());
    const juce::ColourGradient &gr = *fill.gradient;
    EXPECT_NEAR(gr.point1.x, 10 + 0.05 * 100, 1e-3);
    EXPECT_NEAR(gr.point1.y, 20 + 0.5 * 50, 1e-3);
    EXPECT_NEAR(gr.point2.x, 10 + 0.95 * 100, 1e-3);
    EXPECT_EQ(gr.getColour(gr.getNumColours() - 1), juce::Colour(0xff0000ff)) << "colour 2, no autogradient";
    ASSERT_EQ(gr.getNumColours(), 3);
    EXPECT_NEAR(gr.getColourPosition(1), 0.25, 1e-6);

    // "width" and "height" of the dictionary replace the given ones.
    d.set("width", atoms({10.0})).set("height", atoms({10.0}));
    jgraphics_filltype_from_dictionary(d.d, 0, 0, 100, 50, &fill);
    EXPECT_NEAR(fill.gradient->point2.x, 9.5, 1e-3);

    Dict solid;
    solid.set("color", atoms({0.0, 1.0, 0.0, 1.0}));
    jgraphics_filltype_from_dictionary(solid.d, 0, 0, 10, 10, &fill);
    ASSERT_TRUE(fill.isColour());
    EXPECT_EQ(fill.colour, juce::Colour(0xff00ff00));
}

} // namespace

TEST(FillSpec, ColourAtAPositionFollowsTheGradientTo8Bits)
{
    t_fillspec f;
    fillspec_fromdictionary(nullptr, &f);
    f.f_color = {0.2, 0.4, 0.6, 1};
    t_jrgba c;
    fillspec_getfillcolor_atposition(&f, 0.9, &c);
    EXPECT_EQ(c.red, 0.2) << "a solid fill answers its colour anywhere";
    f.f_gradient = 1;
    f.f_color1 = {96. / 255., 98. / 255., 102. / 255., 1};
    f.f_color2 = {74. / 255., 79. / 255., 77. / 255., 1};
    f.f_proportion = 0.1;   // takes no part
    struct Case {
        double pos;
        double r, g, b;   // in 1/255
    } cases[] = {{0, 96, 98, 102}, {1, 74, 79, 77}, {0.5, 85, 88.5, 89.5}};
    for (const Case &k : cases) {
        fillspec_getfillcolor_atposition(&f, k.pos, &c);
        EXPECT_NEAR(c.red * 255., k.r, 0.51) << k.pos;
        EXPECT_NEAR(c.green * 255., k.g, 0.51) << k.pos;
        EXPECT_NEAR(c.blue * 255., k.b, 0.51) << k.pos;
        EXPECT_NEAR(c.red * 255., std::round(c.red * 255.), 1e-4) << "quantised to 8 bits";
    }
}

TEST(FillSpec, DictionaryWrittenFromASpecReadsBackTheSameSpec)
{
    for (int points = 0; points < 2; points++) {
        Dict src;
        src.set("type", atoms({"gradient"})).set("color1", atoms({0.1, 0.2, 0.3, 1.})).set("color2", atoms({0.4, 0.5, 0.6, 1.}));
        src.set("angle", atoms({45.})).set("proportion", atoms({0.3}));
        if (points)
            src.set("pt1", atoms({0.1, 0.9})).set("pt2", atoms({0.8, 0.2}));
        t_fillspec a, b;
        fillspec_fromdictionary(src.d, &a);
        Dict out;
        fillspec_setdictionary(&a, out.d);
        EXPECT_EQ(dictionary_hasentry(out.d, gensym("pt1")), points) << "points only when the fill has its own";
        fillspec_fromdictionary(out.d, &b);
        EXPECT_EQ(b.f_gradient, 1);
        EXPECT_EQ(b.f_haspoints, a.f_haspoints);
        EXPECT_NEAR(b.f_angle, a.f_angle, 1e-9);
        EXPECT_NEAR(b.f_pt2.x, a.f_pt2.x, 1e-9);
        EXPECT_NEAR(b.f_proportion, 0.3, 1e-9);
        EXPECT_NEAR(b.f_color2.green, 0.5, 1e-9);
    }
}

TEST(FillSpec, TransformsChangeTheColoursInUse)
{
    struct Case {
        const char *what;
        std::function<void(Dict &)> build;
        int gradient;
        double expect_red;   // of the colour in use (colour 1 for a gradient)
        double expect_alpha;
    } cases[] = {
        {"with alpha on a solid", [](Dict &d) { d.set("withalpha", atoms({0.25})); }, 0, 0.5, 0.25},
        {"interpolated half way to white", [](Dict &d) { d.set("interpolated", atoms({1., 1., 1., 1.})); }, 0, 0.75, 1},
        {"interpolated a quarter way",
         [](Dict &d) { d.set("interpolated", atoms({1., 1., 1., 1.})).set("proportion", atoms({0.25})); }, 1, 0.625, 1},
        {"an unreadable colour counts as transparent black: half way to it halves the alpha",
         [](Dict &d) { d.set("interpolated", atoms({"nothing"})); }, 0, 0.5, 0.5},
        {"darker makes it darker", [](Dict &d) { d.set("darker", atoms({0.5})); }, 1, -1, 1},
    };
    for (const Case &k : cases) {
        t_fillspec f;
        fillspec_fromdictionary(nullptr, &f);
        f.f_gradient = (char)k.gradient;
        f.f_color = f.f_color1 = f.f_color2 = {0.5, 0.5, 0.5, 1};
        Dict d;
        k.build(d);
        fillspec_transform(&f, d.d);
        const t_jrgba &c = k.gradient ? f.f_color1 : f.f_color;
        if (k.expect_red < 0) {
            EXPECT_LT(c.red, 0.5) << k.what;
        } else {
            EXPECT_NEAR(c.red, k.expect_red, 0.01) << k.what;
        }
        EXPECT_NEAR(c.alpha, k.expect_alpha, 0.01) << k.what;
        if (k.gradient) {
            EXPECT_NEAR(f.f_color2.red, c.red, 1e-9) << k.what << ": both colours of a gradient change";
        }
    }
}
