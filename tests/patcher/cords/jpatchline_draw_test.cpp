// How a cord draws itself: its bounds (the drawn path with a margin of 2, or 3 while an end is free), its
// hit test by segment against a rectangle, and its painting into the view's context: the plain painter in
// the patcher's cord colour, the blue band of a selected cord, and the painter chosen by the signal type.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace jpatchline_draw_test {

namespace {

t_jgraphics *s_context = nullptr;

t_jgraphics *fake_view_context(object *)
{
    return s_context;
}

/* Box a's outlet centre is (103, 30), box b's inlet is reached at (309.5, 399) (see the geometry tests). */
struct CordDrawing : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    jpatchline_seams saved = g_jpatchline_seams;
    void SetUp() override
    {
        jpatchline_curveanimation_advance(1e15);   // paths at rest, whatever an earlier test switched
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        t_testbox *ta = testbox_new(p, 93.5, 10, 1, 1), *tb = testbox_new(p, 300, 400, 1, 0);
        ASSERT_TRUE(ta && tb);
        a = &ta->tb_box;
        b = &tb->tb_box;
    }
    void TearDown() override
    {
        g_jpatchline_seams = saved;
        object_free(p);
    }
    /* A connected cord running down from the outlet, right along y = 200, and down to the inlet. */
    t_jpatchline *elbow()
    {
        t_jpatchline *l = test_connect(p, a, 0, b, 0);
        if (!l)
            return nullptr;
        atom mid[4];
        atom_setfloat(mid, 103), atom_setfloat(mid + 1, 200), atom_setfloat(mid + 2, 309.5),
            atom_setfloat(mid + 3, 200);
        EXPECT_EQ(jpatchline_settrail(l, 4, mid), 0);
        return l;
    }
    long hit(t_jpatchline *l, double x, double y, double w, double h)
    {
        atom av[4], rv;
        atom_setfloat(av, x), atom_setfloat(av + 1, y), atom_setfloat(av + 2, w), atom_setfloat(av + 3, h);
        atom_setlong(&rv, -99);
        EXPECT_EQ(jpatchline_hittest(l, nullptr, 4, av, &rv), 0);
        return (long)atom_getlong(&rv);
    }
};

TEST_F(CordDrawing, BoundsAreThePathsWithAMargin)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    t_rect r = {0, 0, 0, 0};
    jpatchline_getbounds(l, &r);
    // Points sit on whole pixels plus a half for the odd cord width 3: the path runs from x 103.5 to 309.5
    // and from y 30.5 to 399.5, and the bounds add 2 on every side.
    EXPECT_DOUBLE_EQ(r.x, 101.5);
    EXPECT_DOUBLE_EQ(r.y, 28.5);
    EXPECT_DOUBLE_EQ(r.x + r.width, 311.5);
    EXPECT_DOUBLE_EQ(r.y + r.height, 401.5);
    // Null arguments change nothing and do not fail.
    jpatchline_getbounds(l, nullptr);
    jpatchline_getbounds(nullptr, &r);
}

// Paths are built on the main thread in one context that every cord shares (a context a cord cost hundreds of
// bytes): no cord keeps one, and building one cord's path leaves nothing behind in the next.
TEST_F(CordDrawing, CordsShareOneContextAndNoPathLeaksIntoTheNext)
{
    t_jpatchline *bent = elbow();
    ASSERT_NE(bent, nullptr);
    t_testbox *tc = testbox_new(p, 150, 300, 1, 0);
    ASSERT_NE(tc, nullptr);
    t_jpatchline *straight = test_connect(p, a, 0, &tc->tb_box, 0);
    ASSERT_NE(straight, nullptr);
    t_rect first = {0, 0, 0, 0}, second = {0, 0, 0, 0};
    jpatchline_getbounds(bent, &first);
    jpatchline_getbounds(straight, &second);
    EXPECT_EQ(bent->l_pathcontext, nullptr);
    EXPECT_EQ(straight->l_pathcontext, nullptr);
    EXPECT_DOUBLE_EQ(first.x, 101.5);
    EXPECT_DOUBLE_EQ(first.y + first.height, 401.5);
    // Rebuilt in the other order, each gets the same path: none carries a point of the one built before.
    for (int round = 0; round < 2; round++) {
        jpatchline_freepath(straight);
        jpatchline_freepath(bent);
        t_rect s2 = {0, 0, 0, 0}, b2 = {0, 0, 0, 0};
        jpatchline_getbounds(straight, &s2);
        jpatchline_getbounds(bent, &b2);
        EXPECT_DOUBLE_EQ(s2.x, second.x);
        EXPECT_DOUBLE_EQ(s2.y, second.y);
        EXPECT_DOUBLE_EQ(s2.width, second.width);
        EXPECT_DOUBLE_EQ(s2.height, second.height);
        EXPECT_DOUBLE_EQ(b2.x, first.x);
        EXPECT_DOUBLE_EQ(b2.y, first.y);
        EXPECT_DOUBLE_EQ(b2.width, first.width);
        EXPECT_DOUBLE_EQ(b2.height, first.height);
    }
    // The straight cord ends at the third box, above the bent one's end.
    EXPECT_LT(second.y + second.height, first.y + first.height);
}

TEST_F(CordDrawing, HitTestAnswersTheFirstSegmentCrossingTheRectangle)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    struct {
        const char *what;
        double x, y, w, h;
        long want;
    } cases[] = {
        {"across the first, vertical segment", 98, 100, 10, 4, 0},
        {"across the middle, horizontal segment", 200, 195, 4, 10, 1},
        {"across the last segment, to the inlet", 305, 300, 10, 4, 2},
        {"empty canvas", 150, 100, 10, 10, -1},
        // The middle segment lies wholly inside and crosses no edge: the first one crossing an edge answers.
        {"a whole segment inside", 90, 190, 240, 20, 0},
    };
    for (const auto &k : cases)
        EXPECT_EQ(hit(l, k.x, k.y, k.w, k.h), k.want) << k.what;
    atom av[3], rv;
    atom_setfloat(av, 0), atom_setfloat(av + 1, 0), atom_setfloat(av + 2, 0);
    EXPECT_EQ(jpatchline_hittest(l, nullptr, 3, av, &rv), -1) << "fewer than four atoms";
}

TEST_F(CordDrawing, PaintsInTheCordColourAndTheSelectionBandAndByType)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    t_jsurface *s = nullptr;
    g_jpatchline_seams.view_get_jgraphics = fake_view_context;
    object *view = (object *)p;   // any non-null view: the seam answers the context
    auto pixel = [&](long x, long y) {
        t_jrgba c = {0, 0, 0, 0};
        jgraphics_image_surface_get_pixel(s, x, y, &c);
        return c;
    };
    // A new transparent surface for each painting.
    auto clear = [&] {
        jgraphics_destroy(s_context);
        jgraphics_surface_destroy(s);
        s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 400, 420);
        ASSERT_NE(s, nullptr);
        s_context = jgraphics_create(s);
    };
    p->p_default_plcolor = t_jrgba{1, 0, 0, 1};
    p->p_default_sigplcolor = t_jrgba{0, 1, 0, 1};
    clear();
    jpatchline_paint(l, view, 0, 0);
    const t_jrgba on = pixel(200, 200), off = pixel(200, 220);
    EXPECT_GT(on.red, 0.8) << "the horizontal segment is drawn in the cord colour";
    EXPECT_LT(on.green, 0.3);
    EXPECT_LT(off.alpha, 0.05) << "nothing beside it";
    // Selected: a translucent blue band around the cord.
    clear();
    jpatchline_paint(l, view, 1, 0);
    EXPECT_GT(pixel(200, 202).blue, 0.3) << "the band reaches past the cord";
    // A signal cord paints by its type, in the signal colour.
    l->l_defpaintmethod = nullptr;
    l->l_paintmethod = jpatchline_getpaintmethod(gensym("signal"));
    ASSERT_NE(l->l_paintmethod, nullptr);
    clear();
    jpatchline_paint(l, view, 0, 0);
    bool green = false;
    for (long x = 190; x < 210; x++)
        green = green || (pixel(x, 200).green > 0.7 && pixel(x, 200).red < 0.3);
    EXPECT_TRUE(green) << "the signal colour shows along the segment";
    // Without a context nothing is drawn, and nothing fails.
    t_jgraphics *g = s_context;
    s_context = nullptr;
    jpatchline_paint(l, view, 0, 0);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

/* A fresh transparent canvas the fake view paints into; its pixels read back. */
struct Canvas {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 400, 420);
    Canvas()
    {
        jgraphics_destroy(s_context);
        s_context = jgraphics_create(s);
        g_jpatchline_seams.view_get_jgraphics = fake_view_context;
    }
    ~Canvas()
    {
        jgraphics_destroy(s_context);
        s_context = nullptr;
        jgraphics_surface_destroy(s);
    }
    t_jrgba at(long x, long y)
    {
        t_jrgba c = {0, 0, 0, 0};
        jgraphics_image_surface_get_pixel(s, x, y, &c);
        return c;
    }
};

bool near(const t_jrgba &a, const t_jrgba &b)
{
    return std::fabs(a.red - b.red) < 0.12 && std::fabs(a.green - b.green) < 0.12 && std::fabs(a.blue - b.blue) < 0.12 &&
           a.alpha > 0.9;
}

TEST_F(CordDrawing, EachDataTypePaintsItsColoursAndDashes)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    p->p_default_plcolor = {1, 0, 0, 1};
    p->p_default_sigplcolor = {0, 0.8, 0, 1};
    p->p_default_multichannelplcolor = {0.8, 0.8, 0, 1};
    p->p_default_matrixplcolor = {0, 0, 0.9, 1};
    struct {
        const char *type;
        t_jrgba k;          /* the cord colour */
        double contrast;    /* the amount its dashes contrast by; 0: no dashes */
        long mink, minc;    /* at least this many pixels of each along the middle segment */
    } cases[] = {
        {nullptr, {1, 0, 0, 1}, 0, 90, 0},
        {"signal", {0, 0.8, 0, 1}, 0.75, 25, 25},                 // dashes 4 on, 4 off
        {"multichannelsignal", {0.8, 0.8, 0, 1}, 0.75, 25, 25},
        {"gmr_matrix", {0, 0, 0.9, 1}, 0.75, 40, 15},             // dashes 4 on, 2 off, the other way round
        {"gmr_gl_texture", {142 / 255.0, 198 / 255.0, 243 / 255.0, 1}, 0.75, 40, 15},
    };
    for (const auto &k : cases) {
        const char *what = k.type ? k.type : "plain";
        l->l_paintmethod = k.type ? jpatchline_getpaintmethod(gensym(k.type)) : nullptr;
        Canvas c;
        jpatchline_paint(l, (object *)p, 0, 0);
        const t_jrgba contrasting = jgraphics_jrgba_contrasting(&k.k, k.contrast);
        long ks = 0, cs = 0;
        for (long x = 150; x < 250; x++) {
            ks += near(c.at(x, 200), k.k);
            cs += k.contrast > 0 && near(c.at(x, 200), contrasting);
        }
        EXPECT_GE(ks, k.mink) << what;
        EXPECT_GE(cs, k.minc) << what;
        EXPECT_LT(c.at(200, 215).alpha, 0.05) << what << ": nothing beside the cord";
    }
}

TEST_F(CordDrawing, APendingEndShowsAGreyDotAndEditingHidesTheSelection)
{
    atom av[5];
    atom_setobj(av, p), atom_setobj(av + 1, a), atom_setlong(av + 2, 0), atom_setlong(av + 3, 0), atom_setlong(av + 4, 0);
    auto *pending = static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    ASSERT_NE(pending, nullptr);
    atom mid[2];
    atom_setfloat(mid, 200), atom_setfloat(mid + 1, 300);
    ASSERT_EQ(jpatchline_settrail(pending, 2, mid), 0);
    {
        Canvas c;
        jpatchline_paint(pending, (object *)p, 0, 0);
        const t_jrgba dot = c.at(201, 301);
        EXPECT_NEAR(dot.red, 0.7, 0.05) << "grey dot of diameter 6 around the free end";
        EXPECT_NEAR(dot.alpha, 1, 0.05);
        EXPECT_LT(c.at(204, 304).alpha, 0.05) << "and no larger";
    }
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    p->p_default_plcolor = {1, 0, 0, 1};
    l->l_editactive = 1;
    Canvas c;
    jpatchline_paint(l, (object *)p, 1, 0);
    EXPECT_LT(c.at(200, 202).blue, 0.05) << "no selection band while the cord is being edited";
}

// While a cord wiggles its path is rebuilt for every paint; the outline a painter asks for part-way through
// must come from the path that paint already holds, not rebuild it under the painter's feet (the selection
// band was then drawn from a freed path: the made cord's first paints in the application).
TEST_F(CordDrawing, AWigglingCordPaintsItsSelectionBandWithEveryPainter)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    p->p_lineoutline = 1;
    p->p_default_plcolor = {1, 0, 0, 1};
    const char *types[] = {nullptr, "signal", "multichannelsignal", "gmr_matrix"};
    for (const char *type : types) {
        const char *what = type ? type : "plain";
        l->l_paintmethod = type ? jpatchline_getpaintmethod(gensym(type)) : nullptr;
        jpatchline_wiggle(l, 1000);
        ASSERT_NE(l->l_animation, nullptr) << what;
        Canvas c;
        jpatchline_paint(l, (object *)p, 1, 0);
        EXPECT_GT(c.at(200, 198).blue, 0.3) << what << ": the band reaches past the cord on both sides";
        EXPECT_GT(c.at(200, 202).blue, 0.3) << what;
        EXPECT_NE(jpatchline_getstrokedpath(l), nullptr) << what;
        jpatchline_cancelanimations(l);
    }
}

/* A painter registered for a data type of its own; it draws nothing itself. */
long g_ownpaints;
void paint_nothing(t_jpatchline *, object *, long, long)
{
    g_ownpaints++;
}

// The pending cord's grey dot and the selection band follow whichever painter drew the cord, a painter
// registered for a type of its own included, and the band is whole: no dash left by a signal painter.
TEST_F(CordDrawing, EveryPainterIsFollowedByThePendingDotAndAWholeSelectionBand)
{
    ASSERT_EQ(jpatchline_addpaintmethod(gensym("cordtest_own"), paint_nothing, 3., 3.), 0);
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    // Width 2: every stroke stays within y 199..202 around the path at 200.5; the band reaches 198..203.
    p->p_linewidth = 2;
    p->p_lineoutline = 0;
    atom av[5];
    atom_setobj(av, p), atom_setobj(av + 1, a), atom_setlong(av + 2, 0), atom_setlong(av + 3, 0), atom_setlong(av + 4, 0);
    auto *pending = static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    ASSERT_NE(pending, nullptr);
    atom mid[2];
    atom_setfloat(mid, 200), atom_setfloat(mid + 1, 300);
    ASSERT_EQ(jpatchline_settrail(pending, 2, mid), 0);
    const char *types[] = {nullptr, "signal", "multichannelsignal", "gmr_matrix", "gmr_gl_texture", "cordtest_own"};
    for (const char *type : types) {
        const char *what = type ? type : "plain";
        l->l_paintmethod = pending->l_paintmethod = type ? jpatchline_getpaintmethod(gensym(type)) : nullptr;
        {
            Canvas c;
            jpatchline_paint(l, (object *)p, 1, 0);
            long above = 0, below = 0;
            for (long x = 150; x < 250; x++) {
                above += c.at(x, 198).blue > 0.5 && c.at(x, 198).alpha > 0.2;
                below += c.at(x, 202).blue > 0.5 && c.at(x, 202).alpha > 0.2;
            }
            EXPECT_GE(above, 98) << what << ": the band runs unbroken above the cord";
            EXPECT_GE(below, 98) << what << ": and below it";
        }
        Canvas c;
        jpatchline_paint(pending, (object *)p, 0, 0);
        EXPECT_NEAR(c.at(201, 301).red, 0.7, 0.05) << what << ": the grey dot at the free end";
        EXPECT_NEAR(c.at(201, 301).alpha, 1, 0.05) << what;
    }
    EXPECT_EQ(g_ownpaints, 2) << "the registered painter was asked for both cords";
    object_free(pending);
    // A type registered without a painter: its cords paint as plain ones (calling no painter at all).
    p->p_default_plcolor = {1, 0, 0, 1};
    ASSERT_EQ(jpatchline_addpaintmethod(gensym("cordtest_nopainter"), nullptr, 3., 3.), 0);
    l->l_paintmethod = jpatchline_getpaintmethod(gensym("cordtest_nopainter"));
    ASSERT_NE(l->l_paintmethod, nullptr);
    Canvas c;
    jpatchline_paint(l, (object *)p, 0, 0);
    EXPECT_GT(c.at(200, 200).red, 0.8) << "drawn in the cord colour";
}

// A cord's own colour wins over the default of every painter, the fixed colour of video textures included.
TEST_F(CordDrawing, ACordsOwnColourWinsForEveryType)
{
    t_jpatchline *l = elbow();
    ASSERT_NE(l, nullptr);
    p->p_default_plcolor = {0.5, 0.5, 0.5, 1};
    const t_jrgba own = {1, 0, 1, 1};
    jpatchline_setcolor(l, &own);
    ASSERT_NE(l->l_customcolor, 0);
    const char *types[] = {nullptr, "signal", "multichannelsignal", "gmr_matrix", "gmr_gl_texture"};
    for (const char *type : types) {
        const char *what = type ? type : "plain";
        l->l_paintmethod = type ? jpatchline_getpaintmethod(gensym(type)) : nullptr;
        Canvas c;
        jpatchline_paint(l, (object *)p, 0, 0);
        long n = 0;
        for (long x = 150; x < 250; x++)
            n += near(c.at(x, 200), own);
        EXPECT_GE(n, 25) << what << ": the cord's own colour shows along the segment";
    }
}

} // namespace

} // namespace jpatchline_draw_test
