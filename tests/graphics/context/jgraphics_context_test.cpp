// Drawing contexts: the state stack brings every setting and the clip back, transforms keep their inverse,
// the colour transform applies to later colours only, and groups are as large as what they draw over.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/jdraw.h"
#include "graphics/gfx_testing.h"
#include "postcapture.h"

namespace {

const juce::Colour k_red(0xffff0000), k_blue(0xff0000ff), k_clear(0x00000000);

TEST(JGraphicsContext, RestoreWithoutSaveChangesNothingAndSavesNest)
{
    // State tests need no pixels, so the context is made without a surface.
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_set_line_width(g, 3);
    jgraphics_restore(g);
    EXPECT_EQ(jgraphics_get_line_width(g), 3);
    jgraphics_save(g);                  // first save: 3
    jgraphics_set_line_width(g, 4);
    jgraphics_save(g);                  // second save: 4
    jgraphics_set_line_width(g, 5);
    jgraphics_restore(g);
    EXPECT_EQ(jgraphics_get_line_width(g), 4);
    jgraphics_restore(g);
    EXPECT_EQ(jgraphics_get_line_width(g), 3);
    // Both saves are used up by now, so this restore is one too many. It must leave the current
    // state in place instead of emptying the stack.
    jgraphics_restore(g);
    EXPECT_EQ(jgraphics_get_line_width(g), 3);
    jgraphics_destroy(g);
}

TEST(JGraphicsContext, RestoreBringsBackLineSettingsSourceDashesAndClip)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 20);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_save(g);
    // Everything set from here to the restore differs from a new context's value, so a setting
    // that the restore forgot would fail its check below.
    double dash[] = {2, 1};
    jgraphics_set_dash(g, dash, 2, 0);
    jgraphics_set_line_width(g, 7);
    jgraphics_set_line_cap(g, 1);
    jgraphics_set_line_join(g, 2);
    jgraphics_set_fill_rule(g, 1);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_clip(g, 0, 0, 5, 5);
    jgraphics_restore(g);
    EXPECT_EQ(jgraphics_get_line_width(g), 1);
    EXPECT_EQ(jgraphics_get_line_cap(g), 0);
    EXPECT_EQ(jgraphics_get_line_join(g), 0);
    EXPECT_EQ(jgraphics_get_fill_rule(g), 0);
    EXPECT_EQ(g->state->dash_count, 0);
    // Paint covers the whole clip with the current source. The pixel at 15,15 lies outside the 5 x
    // 5 clip and would stay empty if the clip survived; 2,2 lies inside it and would be blue if
    // the source did.
    jgraphics_paint(g);   // red, and over the whole surface: the clip is gone
    EXPECT_TRUE(gfxtest::near(s, 15, 15, k_red));
    EXPECT_TRUE(gfxtest::near(s, 2, 2, k_red));
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JGraphicsContext, TransformsMapPointsAndKeepTheirInverse)
{
    // The call made last acts on the point first. Translate then scale takes x = 1 to 1 * 2 + 10 =
    // 12, while scale then translate takes it to (1 + 10) * 2 = 22.
    struct Case {
        const char *what;
        void (*apply)(t_jgraphics *);
        double x, y, wantx, wanty;
    } cases[] = {
        {"translate then scale", [](t_jgraphics *g) { jgraphics_translate(g, 10, 0); jgraphics_scale(g, 2, 2); },
         1, 0, 12, 0},
        {"scale then translate", [](t_jgraphics *g) { jgraphics_scale(g, 2, 2); jgraphics_translate(g, 10, 0); },
         1, 0, 22, 0},
        {"rotate a quarter turn", [](t_jgraphics *g) { jgraphics_rotate(g, M_PI / 2); }, 1, 0, 0, 1},
        {"transform by a matrix",
         [](t_jgraphics *g) {
             t_jmatrix m;
             // The arguments run xx, yx, xy, yy, x0, y0, so the point 1, 1 goes to 2 * 1 + 5 = 7
             // and 3 * 1 + 7 = 10.
             jgraphics_matrix_init(&m, 2, 0, 0, 3, 5, 7);
             jgraphics_transform(g, &m);
         },
         1, 1, 7, 10},
        {"set matrix then identity",
         [](t_jgraphics *g) {
             t_jmatrix m;
             jgraphics_matrix_init(&m, 2, 0, 0, 3, 5, 7);
             jgraphics_set_matrix(g, &m);
             jgraphics_identity_matrix(g);
         },
         4, 5, 4, 5},
    };
    for (const Case &c : cases) {
        t_jgraphics *g = jgraphics_create(nullptr);
        c.apply(g);
        double x = c.x, y = c.y;
        jgraphics_user_to_device(g, &x, &y);
        EXPECT_NEAR(x, c.wantx, 1e-5) << c.what;
        EXPECT_NEAR(y, c.wanty, 1e-5) << c.what;
        // The device point just computed is sent back, so an inverse that was not updated along
        // with the transform shows here. The tolerance is needed for the rotation, where the
        // cosine of a rounded quarter turn is not exactly 0.
        jgraphics_device_to_user(g, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-5) << c.what;
        EXPECT_NEAR(y, c.y, 1e-5) << c.what;
        jgraphics_destroy(g);
    }
    t_jgraphics *g = jgraphics_create(nullptr);
    t_jmatrix m, back;
    // Six different numbers make a swap of yx and xy visible, which a symmetric matrix would hide.
    jgraphics_matrix_init(&m, 1, 2, 3, 4, 5, 6);
    jgraphics_set_matrix(g, &m);
    jgraphics_get_matrix(g, &back);
    EXPECT_EQ(back.xx, 1);
    EXPECT_EQ(back.yx, 2);
    EXPECT_EQ(back.xy, 3);
    EXPECT_EQ(back.yy, 4);
    EXPECT_EQ(back.x0, 5);
    EXPECT_EQ(back.y0, 6);
    jgraphics_destroy(g);
}

TEST(JGraphicsContext, ColourTransformAppliesToLaterColoursAndIsRestored)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_save(g);
    // The factors apply per channel to colours set from now on: red 0.5 becomes 1.0, while green
    // stays 0.5 and is stored as 128.
    jgraphics_scale_source_rgba(g, 2, 1, 1, 1);
    jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
    auto *solid = dynamic_cast<t_jpattern_solid *>(g->state->source);
    // An assertion that stops the test, because the next line reads through the pointer and the
    // cast gives null for any other kind of pattern.
    ASSERT_NE(solid, nullptr);
    EXPECT_DOUBLE_EQ(solid->red, 1.0);
    EXPECT_EQ(g->state->colour.getRed(), 255);
    EXPECT_EQ(g->state->colour.getGreen(), 128);
    jgraphics_translate_source_rgba(g, 0, 0, 0, -0.5);   // the source set before stays as it was
    EXPECT_DOUBLE_EQ(dynamic_cast<t_jpattern_solid *>(g->state->source)->alpha, 1.0);
    jgraphics_restore(g);
    // The restore has dropped the colour transform, so the same call now gives 128 for red, where
    // it gave 255 inside the save.
    jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
    EXPECT_EQ(g->state->colour.getRed(), 128);
    jgraphics_destroy(g);
}

TEST(JGraphicsContext, SettingTheSameSourceAgainChangesNothing)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
    jgraphics_translate(g, 3, 4);
    jgraphics_set_source(g, p);
    // One reference is the test's own from creating the pattern, the other is the context's.
    EXPECT_EQ(p->refcount, 2);
    jgraphics_translate(g, 10, 10);
    jgraphics_set_source(g, p);
    EXPECT_EQ(p->refcount, 2);
    // The source keeps the transform of the moment it was first set. Had the second call counted
    // as a new source, this would be 13, 14 and the pattern would have moved.
    EXPECT_EQ(g->state->source_transform, juce::AffineTransform::translation(3, 4));
    // A null source is allowed and gives the context's reference back, leaving only the test's.
    jgraphics_set_source(g, nullptr);
    EXPECT_EQ(g->state->source, nullptr);
    EXPECT_EQ(p->refcount, 1);
    jgraphics_pattern_destroy(p);
    jgraphics_destroy(g);
}

TEST(JGraphicsContext, ContextOnNoSurfaceOwnsItsOwnOnePixelSurface)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    t_jsurface *t = jgraphics_get_target(g);
    EXPECT_EQ(jgraphics_image_surface_get_width(t), 1);
    EXPECT_EQ(jgraphics_image_surface_get_height(t), 1);
    EXPECT_EQ(t->refcount, 2);   // the context and its state, nobody else: freed with the context
    // Taking a reference returns the same context, so two destroys are needed. The first must not
    // touch the surface; its count is read before the second, which frees the surface too.
    EXPECT_EQ(jgraphics_reference(g), g);
    jgraphics_destroy(g);
    EXPECT_EQ(t->refcount, 2);
    jgraphics_destroy(g);
}

// A context to build and the group size expected on it. A case that draws on a surface of its own
// hands it out through keep, so that the test can release it after the context.
struct GroupCase {
    const char *what;
    t_jgraphics *(*make)(t_jsurface **keep);
    int w, h;
};

TEST(JGraphicsContext, GroupSurfacesCoverWhatTheyDrawOver)
{
    // These are static so that the lambdas can use them without a capture, which is needed for
    // them to convert to the plain function pointer in the table. The image comes first because
    // the graphics object draws into it.
    static juce::Image paint_image(juce::Image::ARGB, 10, 10, true);
    static juce::Graphics paint_graphics(paint_image);
    const GroupCase cases[] = {
        {"context on no surface", [](t_jsurface **) { return jgraphics_create(nullptr); }, 1, 1},
        {"view paint 200 x 100",
         [](t_jsurface **) { return jgraphics_create_internal(&paint_graphics, juce::AffineTransform(), 200, 100); },
         200, 100},
        {"view paint 200 x 100 zoomed 1.5",
         [](t_jsurface **) {
             return jgraphics_create_internal(&paint_graphics, juce::AffineTransform::scale(1.5f), 200, 100);
         },
         300, 150},
        {"view paint rounds halves up",
         [](t_jsurface **) { return jgraphics_create_internal(&paint_graphics, juce::AffineTransform(), 2.5, 0.2); },
         3, 1},
        // An image surface has no paint size: its group takes the surface's own size.
        {"image surface 20 x 10",
         [](t_jsurface **keep) {
             *keep = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 10);
             return jgraphics_create(*keep);
         },
         20, 10},
    };
    for (const GroupCase &c : cases) {
        t_jsurface *keep = nullptr;
        t_jgraphics *g = c.make(&keep);
        // Outside a group, the group target is the context's own surface; after the pop it must be
        // that again.
        EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g)) << c.what;
        jgraphics_push_group(g);
        t_jsurface *group = jgraphics_get_group_target(g);
        EXPECT_NE(group, jgraphics_get_target(g)) << c.what;
        // The size is the paint size times the zoom, as in 200 * 1.5 = 300, then rounded: 2.5
        // gives 3. A height of 0.2 would round to 0 but is expected as 1, since a surface needs at
        // least one pixel.
        EXPECT_EQ(jgraphics_image_surface_get_width(group), c.w) << c.what;
        EXPECT_EQ(jgraphics_image_surface_get_height(group), c.h) << c.what;
        t_jsurface *popped = jgraphics_pop_group_surface(g);
        EXPECT_EQ(popped, group) << c.what;
        // The one remaining reference passes to the caller of the pop, who has to destroy the
        // surface.
        EXPECT_EQ(popped->refcount, 1) << c.what;
        EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g)) << c.what;
        jgraphics_surface_destroy(popped);
        jgraphics_destroy(g);
        // Still null for the cases that made no surface of their own.
        jgraphics_surface_destroy(keep);
    }
}

// A group's pixels are already in device space: used as a source under a zoom, it lands where it was drawn
// instead of being scaled by the zoom a second time.
TEST(JGraphicsContext, GroupUnderAZoomPaintsBackWhereItWasDrawn)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 30);
    t_jgraphics *g = jgraphics_create_zoomed(s, 2);
    jgraphics_push_group(g);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_rectangle(g, 5, 5, 10, 5);   // device 10..30 x 10..20
    jgraphics_fill(g);
    jgraphics_pop_group_to_source(g);
    jgraphics_paint(g);
    // Scaled once, the rectangle is 10..30 x 10..20. Scaled twice it would be 20..60 x 20..40, so
    // 11,11 would be empty and 35,25 red.
    EXPECT_TRUE(gfxtest::near(s, 25, 15, k_red));
    EXPECT_TRUE(gfxtest::near(s, 11, 11, k_red));
    EXPECT_TRUE(gfxtest::near(s, 5, 5, k_clear));
    EXPECT_TRUE(gfxtest::near(s, 35, 25, k_clear));
    gfxtest::write_png(s, "group_under_zoom");
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JGraphicsContext, GroupOnAnImageSurfaceKeepsEverythingDrawnInIt)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 30);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_push_group(g);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    // The same device rectangle as in the zoomed test, drawn without a zoom. A group smaller than
    // the surface would lose its far part, which the pixel at 25,15 checks.
    jgraphics_rectangle(g, 10, 10, 20, 10);
    jgraphics_fill(g);
    jgraphics_pop_group_to_source(g);
    jgraphics_paint(g);
    EXPECT_TRUE(gfxtest::near(s, 25, 15, k_red));
    EXPECT_TRUE(gfxtest::near(s, 11, 11, k_red));
    EXPECT_TRUE(gfxtest::near(s, 5, 5, k_clear));
    EXPECT_TRUE(gfxtest::near(s, 35, 25, k_clear));
    gfxtest::write_png(s, "group_on_image_surface");
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JGraphicsContext, PoppedGroupPatternLandsWhereTheGroupWasDrawn)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 40);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_translate(g, 10, 10);
    jgraphics_push_group(g);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_rectangle(g, 0, 0, 5, 5);   // device 10..15
    jgraphics_fill(g);
    t_jpattern *p = jgraphics_pop_group(g);
    EXPECT_EQ(p->refcount, 1);
    jgraphics_set_source(g, p);
    // The context took its own reference when the pattern became its source, so the test can drop
    // its one before painting.
    jgraphics_pattern_destroy(p);
    jgraphics_paint(g);
    // The group already contains the move by 10, 10. Applied again while painting, it would put
    // the square at 20..25 and leave this pixel empty; ignored, it would put the square at 0..5,
    // where 2,2 is checked.
    EXPECT_TRUE(gfxtest::near(s, 12, 12, k_blue));
    EXPECT_TRUE(gfxtest::near(s, 17, 17, k_clear));
    EXPECT_TRUE(gfxtest::near(s, 2, 2, k_clear));
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JGraphicsContext, RefusedGroupSizeIsAnErrorAndTheGroupStillPairs)
{
    static juce::Image paint_image(juce::Image::ARGB, 10, 10, true);
    static juce::Graphics paint_graphics(paint_image);
    // At four bytes a pixel a group of this size would need about 4 terabytes.
    t_jgraphics *g = jgraphics_create_internal(&paint_graphics, juce::AffineTransform(), 1e6, 1e6);
    // The capture has to exist before the push, since that is the call that posts the message.
    PostCapture cap;
    jgraphics_push_group(g);
    EXPECT_NE(cap.text().find("jgraphics_push_group: size 1e+06 x 1e+06 refused"), std::string::npos);
    // A refused push still opens a group, only one pixel wide. That keeps the matching pop from
    // closing some outer group or finding none.
    EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(g)), 1);
    jgraphics_pattern_destroy(jgraphics_pop_group(g));
    EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g));
    jgraphics_destroy(g);
}

TEST(JGraphicsContext, SharedCheckerIsEightByEightAlternating)
{
    // Init and cleanup enclose all use of the shared source; the context that holds it as its
    // source is destroyed before the cleanup.
    jgraphics_init();
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_shared(g);
    jgraphics_paint(g);
    // A pixel is black where x + y is even. The surface holds four tiles of 8 x 8, and 9,9 falls
    // in the last one at its place 1,1, which is black again.
    EXPECT_TRUE(gfxtest::near(s, 0, 0, juce::Colours::black, 0));
    EXPECT_TRUE(gfxtest::near(s, 1, 0, juce::Colours::white, 0));
    EXPECT_TRUE(gfxtest::near(s, 0, 1, juce::Colours::white, 0));
    EXPECT_TRUE(gfxtest::near(s, 9, 9, juce::Colours::black, 0));   // tiled
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    jgraphics_cleanup();
    jgraphics_cleanup();   // twice is harmless
}

} // namespace
