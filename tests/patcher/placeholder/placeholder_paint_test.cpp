// Painting placeholders with the graphics engine into an image: the outline, the hatching in the placeholder
// colour (the interface colour when one is defined, else the placeholder's own) and the class name fitted at
// the first size (from the largest) that fits inside the inset rectangle; a text that fits at no size draws
// nothing. Each test writes what it drew into the build tree (graphics-pictures/).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/gfx_testing.h"
#include "graphics/paths/jpath.h"
#include "graphics/surface/jsurface.h"
#include "graphics/text/jtextlayout.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/placeholder/placeholder.h"

namespace placeholder_paint_test {

namespace {

/* A transparent image and a context drawing into it. */
struct Canvas {
    t_jsurface *s;
    t_jgraphics *g;
    Canvas(int w, int h) : s(jgraphics_image_surface_create(0, w, h)), g(jgraphics_create(s)) {}
    ~Canvas()
    {
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
    int width() const { return jgraphics_image_surface_get_width(s); }
    int height() const { return jgraphics_image_surface_get_height(s); }
};

/* The box of the pixels whose colour is within tol of the ink's and mostly opaque; empty when none. */
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    long count = 0;
    bool empty() const { return count == 0; }
};

Box ink(const Canvas &c, juce::Colour colour, int tol = 40)
{
    Box b;
    for (int y = 0; y < c.height(); y++)
        for (int x = 0; x < c.width(); x++) {
            juce::Colour p = gfxtest::pixel(c.s, x, y);
            auto d = [](int a, int e) { return a > e ? a - e : e - a; };
            if (p.getAlpha() > 160 && d(p.getRed(), colour.getRed()) <= tol &&
                d(p.getGreen(), colour.getGreen()) <= tol && d(p.getBlue(), colour.getBlue()) <= tol) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
                b.count++;
            }
        }
    return b;
}

const t_jrgba k_grey = {0.4, 0.4, 0.4, 1};
const juce::Colour k_ink = juce::Colour::fromFloatRGBA(0.4f, 0.4f, 0.4f, 1.f);

/* The largest whole size from maxsize down whose measured text is below the available width and height, as
** the engine measures it; 0 when none. */
double fitting_size(const char *text, double aw, double ah, double minsize, double maxsize)
{
    Canvas scratch(4, 4);
    jgraphics_select_font_face(scratch.g, "DejaVu Sans", 0, 1);
    for (double size = maxsize; size >= minsize; size -= 1.) {
        jgraphics_set_font_size(scratch.g, size);
        double w = 0, h = 0;
        jgraphics_text_measure(scratch.g, text, &w, &h);
        if (w < aw && h < ah)
            return size;
    }
    return 0;
}

/* The text laid out at that size in the rectangle, as the engine draws a layout: the picture to compare with. */
void reference(Canvas &c, const char *text, double size, double x, double y, double w, double h)
{
    t_jfont *f = jfont_create("DejaVu Sans", 0, 1, size);
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, text, f, x, y, w, h, 9, 3);
    jtextlayout_settextcolor(l, &k_grey);
    jtextlayout_draw(l, c.g);
    jtextlayout_destroy(l);
    jfont_destroy(f);
}

} // namespace

TEST(PlaceholderPaint, TextIsDrawnAtTheFirstSizeThatFitsTheInsetRectangle)
{
    const t_rect r = {10, 20, 100, 30};   // available 90 by 27, starting 10 and 3 in
    struct Case {
        const char *text;
        bool drawn;
    } cases[] = {
        {"(abc)", true},
        {"(longer)", true},
        {"(a name far too long to fit at ten points in this box)", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        Canvas c(130, 60);
        jgraphics_textbox(c.g, k.text, &r, &k_grey, 9, gensym("DejaVu Sans"), 0.1, 10, 24, 0, 1);
        const Box got = ink(c, k_ink);
        const double size = fitting_size(k.text, 90, 27, 10, 24);
        ASSERT_EQ(size > 0, k.drawn) << "the case's text fits as the table says";
        if (!k.drawn) {
            EXPECT_TRUE(got.empty()) << "nothing is drawn when no size fits";
            continue;
        }
        ASSERT_FALSE(got.empty());
        EXPECT_GE(got.left, 20);
        EXPECT_GE(got.top, 23);
        EXPECT_LE(got.right, 110);
        EXPECT_LE(got.bottom, 50);
        Canvas want(130, 60);
        reference(want, k.text, size, 20, 23, 90, 27);
        const Box at = ink(want, k_ink);
        EXPECT_NEAR(got.left, at.left, 1);
        EXPECT_NEAR(got.top, at.top, 1);
        EXPECT_NEAR(got.right, at.right, 1);
        EXPECT_NEAR(got.bottom, at.bottom, 1);
        gfxtest::write_png(c.s, std::string("placeholder-textbox-") + std::to_string((int)size));
    }
}

TEST(PlaceholderPaint, AnImpossibleSizeRangeDrawsNothing)
{
    const t_rect r = {0, 0, 100, 30};
    Canvas c(100, 30);
    jgraphics_textbox(c.g, "x", &r, &k_grey, 9, nullptr, 0.1, 24, 10, 0, 1);
    jgraphics_textbox(c.g, "x", &r, &k_grey, 9, nullptr, 0.1, 0, 1e12, 0, 1);
    EXPECT_TRUE(ink(c, k_ink).empty());
}

namespace {

t_jgraphics *s_viewcontext = nullptr;
t_jgraphics *view_context(object *) { return s_viewcontext; }

} // namespace

// The box drawn as its view would draw it, with the interface colour defined and without it: the outline
// covers the top edge, the hatching alternates with gaps in the placeholder colour at alpha 0.6, and the
// class name is inked inside the inset rectangle only.
TEST(PlaceholderPaint, APlaceholderIsOutlinedHatchedAndLabelled)
{
    t_jpatcher *p = test_patcher_new();
    t_dictionary *d = dictionary_fromjson(R"({"plixclass":"fancydial","patching_rect":[5,6,120,40]})");
    dictionary_appendobject_flags(d, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    dictionary_appendsym(d, gensym("realclass"), gensym("fancydial"));
    atom a;
    atom_setobj(&a, (object *)d);
    auto *x = (t_juibogus *)object_new_typed(gensym("box"), gensym("juibogus"), 1, &a);
    ASSERT_NE(x, nullptr);
    const auto saved = g_jpatchline_seams.view_get_jgraphics;
    g_jpatchline_seams.view_get_jgraphics = view_context;
    symbol *colourname = gensym("object_bogus_color");
    ASSERT_EQ(jcolor_lookup(colourname), nullptr) << "the themes define no placeholder colour: its own is used";

    const struct {
        const char *what;
        bool defined;     // an interface colour of the name
        t_jrgba hatch;    // the colour expected, before its alpha of 0.6
        symbol *realclass;
    } cases[] = {
        {"the placeholder's own colour", false, {0.73, 0.62, 0.52, 1}, gensym("fancydial")},
        {"the interface colour", true, {0.1, 0.2, 0.9, 1}, gensym("fancydial")},
        {"no class name", false, {0.73, 0.62, 0.52, 1}, nullptr},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        if (k.defined)
            jcolor_new(colourname, &k.hatch, &k.hatch, JCOLOR_FLAG_NOOFF, nullptr, nullptr);
        x->j_realclass = k.realclass;
        Canvas c(120, 40);
        s_viewcontext = c.g;
        juibogus_paint(&x->j_box, nullptr);
        s_viewcontext = nullptr;
        if (k.defined)
            hashtab_delete(jcolor_table(), colourname);
        gfxtest::write_png(c.s, std::string("placeholder-") + (k.defined ? "themed" : k.realclass ? "own" : "nameless"));

        // The outline: the whole top edge is touched; the hatching alone would leave gaps there.
        for (int px = 1; px < 119; px++)
            ASSERT_GT(gfxtest::alpha(c.s, px, 0), 0) << "the outline misses (" << px << ", 0)";
        // The hatching along a row above the text: stripes of the colour at alpha 0.6, and gaps.
        const juce::Colour hatch = juce::Colour::fromFloatRGBA((float)k.hatch.red, (float)k.hatch.green,
                                                               (float)k.hatch.blue, 0.6f);
        int striped = 0, gaps = 0;
        for (int px = 2; px < 118; px++) {
            striped += gfxtest::near(c.s, px, 2, hatch, 10) ? 1 : 0;
            gaps += gfxtest::alpha(c.s, px, 2) == 0 ? 1 : 0;
        }
        EXPECT_GE(striped, 20) << "pixels of the hatch colour along row 2";
        EXPECT_GE(gaps, 20) << "gaps between the stripes along row 2";
        // The name: inked, and only inside the inset rectangle (12, 4) to (120, 40).
        const Box name = ink(c, k_ink);
        EXPECT_GE(name.count, 30);
        EXPECT_GE(name.left, 12);
        EXPECT_GE(name.top, 4);
        EXPECT_LT(name.right, 120);
        EXPECT_LT(name.bottom, 40);
    }
    g_jpatchline_seams.view_get_jgraphics = saved;
    object_free(x);
    object_free(d);
    object_free(p);
}

} // namespace placeholder_paint_test
