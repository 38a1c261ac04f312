// The fill editor box: made only from a box dictionary; `angle` places the points without touching the fill;
// in edit mode dragging a handle moves that point (outside the box too, its handle then drawn on the edge)
// and writes the whole fill as the box's own, dragging the middle dot sets the proportion; outside edit mode
// the mouse does nothing; the painted gradient follows the dragged points.
#include <gtest/gtest.h>

#include "../patcher_helper.h"
#include "graphics/gfx_testing.h"
#include "kernel/atoms_helper.h"

#include "data/boxtext/boxtext.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/patterns/jfill.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <vector>

extern "C" long filldemo_hittest(void *x, t_pt pt);

namespace filldemo_test {

namespace {

typedef long (*mouse_fn)(object *, object *, t_pt, long);

long mouse(object *b, const char *msg, double x, double y)
{
    auto fn = (mouse_fn)(void *)zgetfn(b, gensym(msg));
    return fn ? fn(b, nullptr, t_pt {x, y}, 0) : -99;
}

object *make_editor(t_jpatcher *p, long editmode = 1)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym("filldemo"));
    std::vector<atom> r = atoms({0., 0., 100., 100.});
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r.data());
    dictionary_appendlong(d, gensym("editmode"), editmode);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    auto *b = (object *)atom_getobj(&rv);
    EXPECT_TRUE(b && object_classname(b) == gensym("filldemo")) << (b ? object_classname(b)->s_name : "none");
    return b && object_classname(b) == gensym("filldemo") ? b : nullptr;
}

void filldemo_set(object *o, const char *attr, std::vector<atom> v)
{
    object_attr_setvalueof(o, sym(attr), (long)v.size(), v.data());
}

/* The editor's own fill as a fill description. */
t_fillspec filldemo_fill_of(object *b)
{
    t_fillspec f;
    EXPECT_EQ(object_attr_getfillspec(b, gensym("bgcolor"), &f), 0);
    return f;
}

t_jgraphics *s_context;

} // namespace

TEST(FillDemo, NeedsABoxDictionary)
{
    EXPECT_EQ(object_new_typed(csym_box, gensym("filldemo"), 0, nullptr), nullptr);
}

TEST(FillDemo, AngleMovesThePointsButNotTheFill)
{
    Patcher t;
    object *b = make_editor(t.p);
    ASSERT_NE(b, nullptr);
    filldemo_set(b, "bgcolor_type", atoms({"gradient"}));
    filldemo_set(b, "angle", atoms({0.}));
    const std::vector<double> pts = numbers(b, "points");
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[0], 0.05, 1e-9);
    EXPECT_NEAR(pts[2], 0.95, 1e-9);
    EXPECT_NEAR(pts[3], 0.5, 1e-9);
    EXPECT_EQ(numbers(b, "angle"), std::vector<double>{0.});
    EXPECT_EQ(filldemo_fill_of(b).f_haspoints, 0) << "the fill waits for the next drag";
    filldemo_set(b, "points", atoms({0.5, 0., 0.5, 1.}));
    t_fillspec f = filldemo_fill_of(b);
    EXPECT_EQ(f.f_haspoints, 1);
    EXPECT_NEAR(f.f_angle, 270., 1e-9);
}

TEST(FillDemo, DraggingAHandleMovesItsPointAndMakesTheFillTheBoxsOwn)
{
    Patcher t;
    object *b = make_editor(t.p);
    ASSERT_NE(b, nullptr);
    filldemo_set(b, "bgcolor_type", atoms({"gradient"}));
    filldemo_set(b, "bgcolor_color1", atoms({1., 0., 0., 1.}));
    filldemo_set(b, "bgcolor_color2", atoms({0., 0., 1., 1.}));
    filldemo_set(b, "proportion", atoms({0.5}));
    filldemo_set(b, "points", atoms({0.5, 0.1, 0.5, 0.9}));
    // The second handle sits at (50, 90); the middle dot half way.
    EXPECT_EQ(filldemo_hittest(b, t_pt {51, 89}), 1);
    EXPECT_EQ(filldemo_hittest(b, t_pt {50, 11}), 0);
    EXPECT_EQ(filldemo_hittest(b, t_pt {50, 52}), 2);
    EXPECT_EQ(filldemo_hittest(b, t_pt {10, 50}), -1);
    EXPECT_EQ(mouse(b, "mousedown", 50, 90), 1);
    mouse(b, "mousedrag", 90, 50);
    mouse(b, "mouseup", 95, 50);
    t_fillspec f = filldemo_fill_of(b);
    EXPECT_NEAR(f.f_pt2.x, 0.95, 1e-9);
    EXPECT_NEAR(f.f_pt2.y, 0.5, 1e-9);
    EXPECT_NEAR(f.f_pt1.y, 0.1, 1e-9);
    EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 0);

    // Out of the box: the point follows, its handle stays on the edge where the line crosses it.
    ASSERT_EQ(mouse(b, "mousedown", 95, 50), 1);
    mouse(b, "mouseup", 150, 50);
    f = filldemo_fill_of(b);
    EXPECT_NEAR(f.f_pt2.x, 1.5, 1e-9);
    EXPECT_EQ(filldemo_hittest(b, t_pt {150, 50}), -1);

    // The middle dot sets the proportion.
    filldemo_set(b, "proportion", atoms({0.5}));
    filldemo_set(b, "points", atoms({0.1, 0.5, 0.9, 0.5}));
    ASSERT_EQ(mouse(b, "mousedown", 50, 50), 1);
    mouse(b, "mouseup", 30, 50);
    EXPECT_NEAR(filldemo_fill_of(b).f_proportion, 0.25, 1e-9);
}

TEST(FillDemo, OutsideEditModeTheMouseDoesNothing)
{
    Patcher t;
    object *b = make_editor(t.p, 0);
    ASSERT_NE(b, nullptr);
    filldemo_set(b, "points", atoms({0.5, 0.1, 0.5, 0.9}));
    EXPECT_EQ(mouse(b, "mousedown", 50, 90), 0);
    EXPECT_EQ(mouse(b, "mousedrag", 90, 50), 0);
    EXPECT_NEAR(filldemo_fill_of(b).f_pt2.y, 0.9, 1e-9);
}

TEST(FillDemo, PaintedGradientFollowsTheDraggedPoint)
{
    Patcher t;
    object *b = make_editor(t.p, 0);
    ASSERT_NE(b, nullptr);
    filldemo_set(b, "bgcolor_type", atoms({"gradient"}));
    filldemo_set(b, "bgcolor_color1", atoms({1., 0., 0., 1.}));
    filldemo_set(b, "bgcolor_color2", atoms({0., 0., 1., 1.}));
    filldemo_set(b, "points", atoms({0.05, 0.5, 0.95, 0.5}));   // red on the left, blue on the right
    t_jsurface *s = jgraphics_image_surface_create(0, 100, 100);
    ASSERT_NE(s, nullptr);
    const auto saved = g_jpatchline_seams.view_get_jgraphics;
    auto paint = [&]() {
        s_context = jgraphics_create(s);
        g_jpatchline_seams.view_get_jgraphics = [](object *) -> t_jgraphics * { return s_context; };
        object_method(b, gensym("paint"), (object *)t.p);
        jgraphics_destroy(s_context);
    };
    paint();
    EXPECT_TRUE(gfxtest::near(s, 2, 50, gfxtest::red, 16));
    EXPECT_TRUE(gfxtest::near(s, 97, 50, gfxtest::blue, 16));
    // Drag the blue end to the far left with the mouse: red now fills the right.
    filldemo_set(b, "editmode", atoms({1}));
    ASSERT_EQ(mouse(b, "mousedown", 95, 50), 1);
    mouse(b, "mousedrag", 40, 50);
    mouse(b, "mouseup", 2, 50);
    filldemo_set(b, "editmode", atoms({0}));
    paint();
    gfxtest::write_png(s, "filldemo_flipped");
    EXPECT_TRUE(gfxtest::near(s, 97, 50, gfxtest::red, 16));
    EXPECT_TRUE(gfxtest::near(s, 0, 50, gfxtest::blue, 16)) << "past the dragged end, its colour";
    g_jpatchline_seams.view_get_jgraphics = saved;
    jgraphics_surface_destroy(s);
}

} // namespace filldemo_test
