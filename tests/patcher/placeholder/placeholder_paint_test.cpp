// Painting placeholders through a recording stand-in of the graphics engine: the outline, the hatching in the
// placeholder colour and the class name fitted at the first size (from the largest) that fits inside the inset
// rectangle; a text that fits at no size draws nothing, and without an engine nothing is drawn at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/placeholder/placeholder.h"

namespace {

std::vector<std::string> g_calls;
struct _jgraphics *const k_g = reinterpret_cast<struct _jgraphics *>(0x1000);

std::string fmt(const char *f, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

void rec_rectangle(struct _jgraphics *, double x, double y, double w, double h)
{
    g_calls.push_back(fmt("rectangle %g %g %g %g", x, y, w, h));
}
void rec_stroke(struct _jgraphics *) { g_calls.push_back("stroke"); }
void rec_source(struct _jgraphics *, const t_jrgba *c)
{
    g_calls.push_back(fmt("source %g %g %g %g", c->red, c->green, c->blue, c->alpha));
}
void rec_hatch(struct _jgraphics *, double s, double x, double y, double w, double h)
{
    g_calls.push_back(fmt("hatch %g ", s) + fmt("%g %g %g %g", x, y, w, h));
}
void rec_size(struct _jgraphics *, double size) { g_calls.push_back(fmt("size %g", size)); }
/* Each character is half the size wide; a line is the size high. */
void rec_measure(struct _jgraphics *, const char *text, double *w, double *h)
{
    double size = 0;
    for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
        if (it->rfind("size ", 0) == 0) {
            size = std::stod(it->substr(5));
            break;
        }
    *w = size * 0.5 * (double)std::strlen(text);
    *h = size;
}
void rec_draw(struct _jgraphics *, const char *text, const char *, double size, long slant, long weight, double x,
              double y, double w, double h, const t_jrgba *c, long just, long flags)
{
    g_calls.push_back(std::string("draw ") + text + fmt(" at %g", size) + fmt(" %g %g %g %g", x, y, w, h) +
                      fmt(" colour %g", c->red) + fmt(" just %g flags %g", (double)just, (double)flags) +
                      fmt(" slant %g weight %g", (double)slant, (double)weight));
}
long rec_color(symbol *name, t_jrgba *first, t_jrgba *)
{
    if (name != gensym("object_bogus_color"))
        return -1;
    *first = t_jrgba{0.5, 0.25, 0.125, 1};
    return 0;
}
struct _jgraphics *rec_view(object *) { return k_g; }

struct PlaceholderPaint : ::testing::Test {
    placeholder_seams saved;
    void SetUp() override
    {
        saved = g_placeholder_seams;
        g_placeholder_seams = g_placeholder_seams_defaults;
        g_placeholder_seams.view_get_jgraphics = rec_view;
        g_placeholder_seams.jcolor_getcolor = rec_color;
        g_placeholder_seams.rectangle = rec_rectangle;
        g_placeholder_seams.stroke = rec_stroke;
        g_placeholder_seams.set_source_jrgba = rec_source;
        g_placeholder_seams.diagonal_line_fill = rec_hatch;
        g_placeholder_seams.set_font_size = rec_size;
        g_placeholder_seams.text_measure = rec_measure;
        g_placeholder_seams.textlayout_draw = rec_draw;
        g_calls.clear();
    }
    void TearDown() override { g_placeholder_seams = saved; }
    long draws() const
    {
        long n = 0;
        for (const auto &c : g_calls)
            n += c.rfind("draw", 0) == 0;
        return n;
    }
};

} // namespace

TEST_F(PlaceholderPaint, TextIsDrawnAtTheFirstSizeThatFitsTheInsetRectangle)
{
    const t_rect r = {10, 20, 100, 30};   // available 90 by 27, starting 10 and 3 in
    const t_jrgba grey = {0.4, 0.4, 0.4, 1};
    struct Case {
        const char *text;
        const char *drawn;   // null: nothing
    } cases[] = {
        {"(abc)", "draw (abc) at 24 20 23 90 27 colour 0.4 just 9 flags 3 slant 0 weight 1"},
        {"(a longer name)", "draw (a longer name) at 11 20 23 90 27 colour 0.4 just 9 flags 3 slant 0 weight 1"},
        {"(a name far too long to fit at ten)", nullptr},
    };
    for (const Case &c : cases) {
        g_calls.clear();
        jgraphics_textbox(k_g, c.text, &r, &grey, 9, gensym("DejaVu Sans"), 0.1, 10, 24, 0, 1);
        if (c.drawn) {
            ASSERT_FALSE(g_calls.empty());
            EXPECT_EQ(g_calls.back(), c.drawn) << c.text;
        } else {
            EXPECT_EQ(draws(), 0) << c.text;
            EXPECT_EQ(g_calls.back(), "size 10") << "every size down to the least was tried";
        }
    }
}

TEST_F(PlaceholderPaint, AnImpossibleSizeRangeDrawsNothing)
{
    const t_rect r = {0, 0, 100, 30};
    const t_jrgba grey = {0.4, 0.4, 0.4, 1};
    jgraphics_textbox(k_g, "x", &r, &grey, 9, nullptr, 0.1, 24, 10, 0, 1);
    jgraphics_textbox(k_g, "x", &r, &grey, 9, nullptr, 0.1, 0, 1e12, 0, 1);
    EXPECT_EQ(draws(), 0);
}

TEST_F(PlaceholderPaint, APlaceholderIsOutlinedHatchedAndLabelled)
{
    t_jpatcher *p = test_patcher_new();
    t_dictionary *d = dictionary_fromjson(R"({"plixclass":"fancydial","patching_rect":[5,6,120,40]})");
    dictionary_appendobject_flags(d, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    dictionary_appendsym(d, gensym("realclass"), gensym("fancydial"));
    atom a;
    atom_setobj(&a, (object *)d);
    auto *x = (t_juibogus *)object_new_typed(gensym("box"), gensym("juibogus"), 1, &a);
    ASSERT_NE(x, nullptr);
    juibogus_paint(&x->j_box, nullptr);
    ASSERT_GE(g_calls.size(), 6u);
    EXPECT_EQ(g_calls[0], "source 0.8 0.8 0.8 1");
    EXPECT_EQ(g_calls[1], "rectangle 0 0 120 40");
    EXPECT_EQ(g_calls[2], "stroke");
    EXPECT_EQ(g_calls[3], "source 0.5 0.25 0.125 0.6");
    EXPECT_EQ(g_calls[4], "hatch 5 0 0 120 40");
    EXPECT_EQ(g_calls.back(), "draw (fancydial) at 19 12 4 108 36 colour 0.4 just 9 flags 3 slant 0 weight 1");

    g_calls.clear();
    x->j_realclass = nullptr;
    juibogus_paint(&x->j_box, nullptr);
    EXPECT_EQ(g_calls.back(), "draw (juibogus) at 21 12 4 108 36 colour 0.4 just 9 flags 3 slant 0 weight 1");

    g_calls.clear();
    g_placeholder_seams.view_get_jgraphics = g_placeholder_seams_defaults.view_get_jgraphics;
    juibogus_paint(&x->j_box, nullptr);
    EXPECT_TRUE(g_calls.empty()) << "no engine, nothing drawn";
    object_free(x);
    object_free(d);
    object_free(p);
}
