/*
** Drawing contexts and their state stack. Every state, current or saved, holds one reference to its surface
** and one to its source, and owns its dash array; saved states are deep copies. The graphics object's own
** state stack (clip, origin) moves in step with save and restore, except at destruction.
*/
#include "graphics/context/jgraphics_internal.h"
#include "graphics/context/jgraphics_seams.h"
#include "kernel/objects/class.h"

#include <cmath>
#include <cstring>


namespace {

// The pattern pointer tells whether the shared pair exists: initpatterns tests it alone, so the
// two must be made and dropped together.
t_jpattern *s_shared_patterns = nullptr;
t_jsurface *s_shared_surface = nullptr;

// States the rules the code relies on. A null source is allowed, and it occurs after
// jgraphics_set_source with a null pattern. The dash array exists exactly when the count is above
// 0, which state_copy depends on. The font record is part of the state, so its count stays at 1.
void check_state(const t_jgraphics_state *s)
{
    (void)s;
    assert(s && s->surface && s->surface->refcount > 0);
    assert(!s->source || s->source->refcount > 0);
    assert((s->dash_count > 0) == (s->dashes != nullptr));
    assert(s->font.refcount == 1);
}

void check_context(const t_jgraphics *g)
{
    (void)g;
    assert(g && g->refcount > 0 && g->target && g->target->refcount > 0);
    check_state(g->state);
}

// The caller keeps its own surface reference, because the state takes another. The new pattern's
// first reference passes straight to the state, so there is no extra reference call for it.
t_jgraphics_state *state_new(t_jsurface *surface, const juce::AffineTransform &base)
{
    auto *s = new t_jgraphics_state;
    s->surface = jgraphics_surface_reference(surface);
    jsurface_attach_graphics(surface);
    s->base = base;
    s->source = jgraphics_pattern_create_rgba(0, 0, 0, 1);
    // Holds the same opaque black as the source pattern, in GUI form; the two are set together
    // here and in jgraphics_set_source_rgba.
    s->colour = juce_color_from_doubles(0, 0, 0, 1);
    return s;
}

t_jgraphics_state *state_copy(const t_jgraphics_state *from)
{
    // This memberwise copy duplicates the pointers only. The lines after it take the new state's
    // own references and give it its own dash array; without them, freeing both states would
    // release the same things twice.
    auto *s = new t_jgraphics_state(*from);
    jgraphics_surface_reference(s->surface);
    if (s->source)
        jgraphics_pattern_reference(s->source);
    if (from->dash_count > 0) {
        s->dashes = new float[(size_t)from->dash_count];
        std::memcpy(s->dashes, from->dashes, sizeof(float) * (size_t)from->dash_count);
    }
    return s;
}

void state_free(t_jgraphics_state *s)
{
    if (!s)
        return;
    jgraphics_pattern_destroy(s->source);
    jgraphics_surface_destroy(s->surface);
    delete[] s->dashes;
    delete s;
}

t_jgraphics *context_new(t_jsurface *surface, const juce::AffineTransform &base)
{
    auto *g = new t_jgraphics;
    // The context's reference is separate from the one its state takes, because
    // jgraphics_push_group replaces the state's surface while the target stays the same.
    g->target = jgraphics_surface_reference(surface);
    g->state = state_new(surface, base);
    check_context(g);
    return g;
}

// Leaves the state without a source, so the caller decides what to install next. The stored colour
// is not changed.
void drop_source(t_jgraphics *g)
{
    t_jgraphics_state *s = g->state;
    if (!s->source)
        return;
    // The GUI object's fill is reset before the pattern is released, so it does not go on using a
    // fill made from that pattern.
    if (juce::Graphics *gfx = jgraphics_gfx(g))
        gfx->setFillType(juce::FillType());
    jgraphics_pattern_destroy(s->source);
    s->source = nullptr;
}

void initpatterns()
{
    // Makes the function cheap to call again, which jgraphics_set_source_shared does on every use.
    if (s_shared_patterns)
        return;
    s_shared_surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
    for (long i = 0; i < 8; i++)
        for (long j = 0; j < 8; j++) {
            // The lowest bit of i ^ j is 1 when exactly one of the two is odd, which gives a
            // one-pixel checkerboard: (0,0) is black, (0,1) white, (1,1) black.
            double v = ((i ^ j) & 1) ? 1.0 : 0.0;
            jgraphics_image_surface_set_pixel(s_shared_surface, j, i, t_jrgba {v, v, v, 1});
        }
    s_shared_patterns = jgraphics_pattern_create_for_surface(s_shared_surface);
}

} // namespace

t_jgraphics *jgraphics_create(t_jsurface *target)
{
    // Stays null when the caller supplied a target, so the release below concerns only a surface
    // made here and leaves the caller's reference alone.
    t_jsurface *made = nullptr;
    if (!target)
        target = made = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    t_jgraphics *g = context_new(target, juce::AffineTransform());
    jgraphics_surface_destroy(made);   // the context and its state hold the only references
    return g;
}

t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom)
{
    t_jgraphics *g = jgraphics_create(target);
    // The zoom goes into the base transform, not the user one, so jgraphics_get_matrix does not
    // report it and jgraphics_identity_matrix does not undo it. No state has been saved yet, and
    // later saves copy the base along.
    g->state->base = juce::AffineTransform::scale((float)zoom);
    return g;
}

t_jgraphics *jgraphics_create_internal(juce::Graphics *graphics, const juce::AffineTransform &base, double width,
                                       double height)
{
    // This surface wraps an existing graphics object and has no image, so its size is given by
    // paint_width and paint_height, which jgraphics_push_group reads.
    auto *s = new t_jsurface;
    s->graphics = graphics;
    s->paint_width = width;
    s->paint_height = height;
    t_jgraphics *g = context_new(s, base);
    // Drops the reference from creation; the context and its state now keep the surface alive.
    jgraphics_surface_destroy(s);
    return g;
}

t_jgraphics *jgraphics_reference(t_jgraphics *g)
{
    if (g)
        g->refcount++;
    return g;
}

void jgraphics_destroy(t_jgraphics *g)
{
    if (!g)
        return;
    // Must run before the count goes down, because it requires a count above 0.
    check_context(g);
    if (--g->refcount > 0)
        return;
    state_free(g->state);
    // Saves without a matching restore are allowed at this point: each leftover state gives back
    // its own references and dash array.
    while (!g->saved.empty()) {
        state_free(g->saved.back());
        g->saved.pop_back();
    }
    jgraphics_surface_destroy(g->target);
    delete g;
}

t_jsurface *jgraphics_get_target(t_jgraphics *g)
{
    return g ? g->target : nullptr;
}

void jgraphics_init(void)
{
    initpatterns();
    // Arranges for jgraphics_cleanup to run at quit, so the shared pattern and surface are
    // released then.
    g_jgraphics_appseams.quittask_install(PLIX_METHOD(jgraphics_cleanup), nullptr);
}

void jgraphics_cleanup(void)
{
    jgraphics_pattern_destroy(s_shared_patterns);
    // Clearing the pointers lets initpatterns build the pair again if it is needed later, and
    // keeps a second cleanup from releasing the old objects twice.
    s_shared_patterns = nullptr;
    jgraphics_surface_destroy(s_shared_surface);
    s_shared_surface = nullptr;
}

// ---- State stack and groups ----

void jgraphics_save(t_jgraphics *g)
{
    check_context(g);
    // The copy goes onto the stack and the current state object stays in use, so the g->state
    // pointer does not change on a save.
    g->saved.push_back(state_copy(g->state));
    if (juce::Graphics *gfx = jgraphics_gfx(g))
        gfx->saveState();
}

void jgraphics_restore(t_jgraphics *g)
{
    check_context(g);
    // A restore without a matching save does nothing, and the graphics object's own stack is left
    // alone too, so the two stay in step.
    if (g->saved.empty())
        return;
    // The saved state becomes current as it is, along with the references it owns; only the state
    // being left is freed.
    t_jgraphics_state *s = g->saved.back();
    g->saved.pop_back();
    state_free(g->state);
    g->state = s;
    // The graphics object is asked for after the outer state is back, matching jgraphics_save,
    // which asks while that state is still current.
    if (juce::Graphics *gfx = jgraphics_gfx(g))
        gfx->restoreState();
    check_context(g);
}

void jgraphics_push_group(t_jgraphics *g)
{
    // Saving first lets the pop be a plain restore. The group starts with the same source,
    // transforms and line settings as the state around it.
    jgraphics_save(g);
    t_jgraphics_state *s = g->state;
    t_jsurface *old = s->surface;
    double gw, gh;
    if (old->image.isValid()) {
        // A surface with pixels: the group covers it, in its own pixels (the base transform already maps
        // into them), so nothing drawn inside the group is cut off.
        gw = old->image.getWidth();
        gh = old->image.getHeight();
    } else {
        float w = (float)old->paint_width, h = (float)old->paint_height;
        // Converts the paint size into device pixels: 100 by 50 with a base zoom of 2 gives a
        // group of 200 by 100.
        s->base.transformPoint(w, h);
        gw = w;
        gh = h;
    }
    // An empty surface still gets a group of at least one pixel each way.
    gw = std::max(gw, 1.0);
    gh = std::max(gh, 1.0);
    t_jsurface *group = nullptr;
    if (jsurface_size_ok("jgraphics_push_group", gw, gh))
        group = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, jgraphics_round(gw), jgraphics_round(gh));
    if (!group)   // refused: the group still pairs with its pop, drawing into one pixel
        group = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    group->graphics = new juce::Graphics(group->image);
    // The graphics object was made here with new, so the surface is marked as its owner.
    group->owns_graphics = 1;
    if (old->graphics)
        group->graphics->setFont(old->graphics->getCurrentFont());
    // Gives up only this state's reference. The state just saved holds another, so the old surface
    // survives until the pop. The font is read from it before this line.
    jgraphics_surface_destroy(old);
    // The new surface's creation reference passes to the state, hence no reference call.
    s->surface = group;
    check_context(g);
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g)
{
    check_context(g);
    // The pattern has to be made before the restore, which frees the group's state and with it
    // that state's reference to the surface. The caller owns the returned pattern.
    t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
    jgraphics_restore(g);
    // The group's pixels are in device space (the base transform mapped them there while drawing), so the
    // pattern maps user space through the base transform too; the user transform alone would zoom them twice.
    p->matrix = jgraphics_user_to_graphics(g->state);
    return p;
}

void jgraphics_pop_group_to_source(t_jgraphics *g)
{
    t_jpattern *p = jgraphics_pop_group(g);
    jgraphics_set_source(g, p);
    // The state took its own reference in jgraphics_set_source, so the one from the pop is given
    // back here.
    jgraphics_pattern_destroy(p);
}

t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g)
{
    check_context(g);
    // Takes a reference for the caller before the restore drops the state's; the caller must
    // destroy the surface when done.
    t_jsurface *s = jgraphics_surface_reference(g->state->surface);
    jgraphics_restore(g);
    return s;
}

t_jsurface *jgraphics_get_group_target(t_jgraphics *g)
{
    // A borrowed pointer with no added reference. Outside a group it is the same surface as the
    // target.
    return g ? g->state->surface : nullptr;
}

// ---- Transforms ----

void jgraphics_translate(t_jgraphics *g, double tx, double ty)
{
    t_jgraphics_state *s = g->state;
    // The new step is applied to points before the existing transform, so it is measured in
    // current user units: after a scale of 2, a translation by 10 moves drawing by 20.
    s->user = juce::AffineTransform::translation((float)tx, (float)ty).followedBy(s->user);
    // The inverse is kept up to date by adding the opposite step at the other end, so no matrix
    // has to be inverted. Changing user without inverse would break jgraphics_device_to_user.
    s->inverse = s->inverse.followedBy(juce::AffineTransform::translation((float)-tx, (float)-ty));
}

void jgraphics_scale(t_jgraphics *g, double sx, double sy)
{
    t_jgraphics_state *s = g->state;
    s->user = juce::AffineTransform::scale((float)sx, (float)sy).followedBy(s->user);
    // Divides by both factors, so sx and sy must not be 0.
    s->inverse = s->inverse.followedBy(juce::AffineTransform::scale((float)(1.0 / sx), (float)(1.0 / sy)));
}

void jgraphics_rotate(t_jgraphics *g, double angle)
{
    t_jgraphics_state *s = g->state;
    // The angle is in radians.
    s->user = juce::AffineTransform::rotation((float)angle).followedBy(s->user);
    s->inverse = s->inverse.followedBy(juce::AffineTransform::rotation((float)-angle));
}

void jgraphics_transform(t_jgraphics *g, const t_jmatrix *m)
{
    t_jgraphics_state *s = g->state;
    s->user = juce_matrix_from_matrix(m).followedBy(s->user);
    // A general matrix has no ready-made opposite step, so the inverse is computed afresh. The
    // matrix must be invertible for device points to map back.
    s->inverse = s->user.inverted();
}

void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *m)
{
    t_jgraphics_state *s = g->state;
    // Replaces the user transform outright instead of combining with it; the base transform is not
    // touched.
    s->user = juce_matrix_from_matrix(m);
    s->inverse = s->user.inverted();
}

void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *m)
{
    const juce::AffineTransform &u = g->state->user;
    // The values are passed column by column, with the translation last.
    jgraphics_matrix_init(m, u.mat00, u.mat10, u.mat01, u.mat11, u.mat02, u.mat12);
}

void jgraphics_identity_matrix(t_jgraphics *g)
{
    g->state->user = juce::AffineTransform();
    g->state->inverse = juce::AffineTransform();
}

void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y)
{
    float fx = (float)*x, fy = (float)*y;
    // Only the user transform is applied, not the base: in a context zoomed by 2 with an identity
    // user matrix, (10, 10) stays (10, 10). The values pass through float, so very large
    // coordinates lose digits.
    g->state->user.transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y)
{
    float fx = (float)*x, fy = (float)*y;
    g->state->inverse.transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}

// ---- Source and colour ----

void jgraphics_set_source(t_jgraphics *g, t_jpattern *pattern)
{
    t_jgraphics_state *s = g->state;
    // Setting the current source again keeps the transform recorded when it was first set. It also
    // avoids releasing a pattern just before taking a new reference to it.
    if (pattern == s->source)
        return;
    drop_source(g);
    if (pattern) {
        s->source = jgraphics_pattern_reference(pattern);
        // Records the user transform in force when the source is set; later translations or
        // scalings do not alter this copy.
        s->source_transform = s->user;
    }
}

void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha)
{
    drop_source(g);
    t_jgraphics_state *s = g->state;
    const double *ct = s->colour_transform;
    // The colour transform holds four pairs of scale and offset, for red, green, blue and alpha.
    // With a red pair of 0.5 and 0.25, a red of 1 becomes 0.75.
    double r = red * ct[0] + ct[1], gr = green * ct[2] + ct[3], b = blue * ct[4] + ct[5], a = alpha * ct[6] + ct[7];
    s->source = jgraphics_pattern_create_rgba(r, gr, b, a);
    s->colour = juce_color_from_doubles(r, gr, b, a);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba)
{
    if (g && rgba)
        jgraphics_set_source_rgba(g, rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue)
{
    jgraphics_set_source_rgba(g, red, green, blue, 1.0);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *surface, double x, double y)
{
    t_jpattern *p = jgraphics_pattern_create_for_surface(surface);
    // The signs are reversed because a pattern's matrix maps user space to the pattern: the user
    // point (x, y) has to land on the surface's (0, 0).
    if (x != 0 || y != 0)
        jgraphics_pattern_translate(p, -x, -y);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g)
{
    // Builds the pattern if jgraphics_init has not run or jgraphics_cleanup has already dropped
    // it.
    initpatterns();
    jgraphics_set_source(g, s_shared_patterns);
}

void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                 double alphascale)
{
    // Applies to colours set afterwards; the current source keeps its colour. Only the scales are
    // multiplied, not the offsets, so an offset of 0.2 followed by a scale of 0.5 gives red * 0.5
    // + 0.2, the same as in the opposite order.
    double *ct = g->state->colour_transform;
    ct[0] *= redscale;
    ct[2] *= greenscale;
    ct[4] *= bluescale;
    ct[6] *= alphascale;
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset, double blueoffset,
                                     double alphaoffset)
{
    double *ct = g->state->colour_transform;
    // Offsets add up over repeated calls and belong to the state, so jgraphics_restore brings back
    // the earlier ones.
    ct[1] += redoffset;
    ct[3] += greenoffset;
    ct[5] += blueoffset;
    ct[7] += alphaoffset;
}

// ---- Line settings ----

void jgraphics_set_line_width(t_jgraphics *g, double width) { g->state->line_width = width; }
double jgraphics_get_line_width(t_jgraphics *g) { return g->state->line_width; }
// Line settings are stored as given, without a range check, and return to their earlier values on
// jgraphics_restore.
void jgraphics_set_line_cap(t_jgraphics *g, int32_t cap) { g->state->line_cap = cap; }
int32_t jgraphics_get_line_cap(t_jgraphics *g) { return g->state->line_cap; }
void jgraphics_set_line_join(t_jgraphics *g, int32_t join) { g->state->line_join = join; }
int32_t jgraphics_get_line_join(t_jgraphics *g) { return g->state->line_join; }
void jgraphics_set_fill_rule(t_jgraphics *g, int32_t rule) { g->state->fill_rule = rule; }
int32_t jgraphics_get_fill_rule(t_jgraphics *g) { return g->state->fill_rule; }

void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int32_t count, double offset)
{
    t_jgraphics_state *s = g->state;
    // The old array is dropped and the count cleared first, so a null array or a count of 0 turns
    // dashing off. Should the allocation below throw, the state is still consistent.
    delete[] s->dashes;
    s->dashes = nullptr;
    s->dash_count = 0;
    if (count > 0 && dashes) {
        // The lengths are copied and narrowed to float, so the caller's array need not outlive the
        // call.
        s->dashes = new float[(size_t)count];
        for (int32_t i = 0; i < count; i++)
            s->dashes[i] = (float)dashes[i];
        s->dash_count = count;
    }
    s->dash_offset = offset;
    check_state(s);
}
