/*
** Filling, stroking, painting, clipping and the fast operations, all through the graphics object of the
** current state's surface. They read the state and never change it; fills and strokes change only the path's
** winding mode, and the forms without "preserve" clear the path afterwards.
*/
#include "graphics/drawing/jdraw.h"

#include "graphics/context/jgraphics_internal.h"
#include "kernel/services/post.h"

#include <algorithm>
#include <cmath>

namespace {

void prepare_source(t_jgraphics *g, juce::Graphics &gfx, double alpha)
{
    t_jgraphics_state *s = g->state;
    if (s->source)
        gfx.setFillType(s->source->fillFor(s->source_transform.followedBy(s->base), alpha));
}

void set_winding(t_jgraphics *g)
{
    g->path.setUsingNonZeroWinding(g->state->fill_rule == 0);
}

juce::PathStrokeType stroke_type(const t_jgraphics_state *s, float thickness)
{
    const auto join = s->line_join == 0 ? juce::PathStrokeType::mitered
                    : s->line_join == 1 ? juce::PathStrokeType::curved
                                        : juce::PathStrokeType::beveled;
    const auto cap = s->line_cap == 0 ? juce::PathStrokeType::butt
                   : s->line_cap == 1 ? juce::PathStrokeType::rounded
                                      : juce::PathStrokeType::square;
    return juce::PathStrokeType(thickness, join, cap);
}

/* The path as up to four rectangles on whole pixels under t, none overlapping another, or as the frame
   between two nested rectangles that the winding rule leaves hollow: what a fill of it covers is then each
   rectangle (or each side of the frame) entirely, as a rectangle fill covers it (the same blend of the same
   colour on the same pixels), without an edge table. False for any other path, or a transform that is not a
   plain translation. */
bool whole_rectangles(const juce::Path &path, const juce::AffineTransform &t, juce::Rectangle<int> *out, int *count)
{
    if (t.mat00 != 1.0f || t.mat11 != 1.0f || t.mat01 != 0.0f || t.mat10 != 0.0f)
        return false;
    *count = 0;
    bool clockwise[4] = {};
    constexpr int kMaxPoints = 8;   // a stroke's outline starts its rings part way along a side
    float xs[kMaxPoints] = {}, ys[kMaxPoints] = {};
    int points = 0;
    juce::Path::Iterator it(path);
    while (it.next()) {
        switch (it.elementType) {
        case juce::Path::Iterator::startNewSubPath:
        case juce::Path::Iterator::lineTo: {
            if ((it.elementType == juce::Path::Iterator::startNewSubPath) != (points == 0) || points == kMaxPoints)
                return false;
            // Mapped as the renderer maps it: a whole pixel there is a whole pixel here.
            float x = it.x1, y = it.y1;
            t.transformPoint(x, y);
            if (std::floor(x) != x || std::floor(y) != y || std::abs(x) > 1.0e6f || std::abs(y) > 1.0e6f)
                return false;
            xs[points] = x, ys[points] = y;
            ++points;
            break;
        }
        case juce::Path::Iterator::closePath: {
            if (*count == 4)
                return false;
            // A point between two others on the same vertical or horizontal line changes no pixel (a spike
            // out and back along a line adds edges that cancel): the ring without them must be four corners.
            for (bool again = true; again && points > 0;) {
                again = false;
                for (int i = 0; i < points && points > 0; ++i) {
                    const int a = (i + points - 1) % points, b = (i + 1) % points;
                    const bool same = xs[a] == xs[i] && ys[a] == ys[i];
                    if (same || (xs[a] == xs[i] && xs[i] == xs[b]) || (ys[a] == ys[i] && ys[i] == ys[b])) {
                        for (int j = i; j + 1 < points; ++j)
                            xs[j] = xs[j + 1], ys[j] = ys[j + 1];
                        --points;
                        again = true;
                        break;
                    }
                }
            }
            if (points != 4)
                return false;
            // Each side along one axis, turning at every corner.
            const bool across = ys[0] == ys[1];
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const bool horizontal = (i % 2 == 0) == across;
                if (horizontal ? (ys[i] != ys[j] || xs[i] == xs[j]) : (xs[i] != xs[j] || ys[i] == ys[j]))
                    return false;
            }
            const int x0 = (int)std::min(xs[0], xs[2]), x1 = (int)std::max(xs[0], xs[2]);
            const int y0 = (int)std::min(ys[0], ys[2]), y1 = (int)std::max(ys[0], ys[2]);
            clockwise[*count] = (xs[1] - xs[0]) * (ys[2] - ys[1]) - (ys[1] - ys[0]) * (xs[2] - xs[1]) > 0;
            out[(*count)++] = juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0);
            points = 0;
            break;
        }
        default:
            return false;
        }
    }
    if (points != 0 || *count == 0)
        return false;
    bool overlap = false;
    for (int i = 0; i < *count; ++i)
        for (int j = i + 1; j < *count; ++j)
            overlap = overlap || out[i].intersects(out[j]);
    if (!overlap)
        return true;
    // A frame (a stroked rectangle's outline): two rectangles, one inside the other, the inner one a hole.
    if (*count != 2)
        return false;
    const int o = out[0].contains(out[1]) ? 0 : 1;
    const juce::Rectangle<int> outer = out[o], inner = out[1 - o];
    if (!outer.contains(inner) || outer == inner || (path.isUsingNonZeroWinding() && clockwise[0] == clockwise[1]))
        return false;
    const juce::Rectangle<int> sides[4] = {
        {outer.getX(), outer.getY(), outer.getWidth(), inner.getY() - outer.getY()},
        {outer.getX(), inner.getBottom(), outer.getWidth(), outer.getBottom() - inner.getBottom()},
        {outer.getX(), inner.getY(), inner.getX() - outer.getX(), inner.getHeight()},
        {inner.getRight(), inner.getY(), outer.getRight() - inner.getRight(), inner.getHeight()},
    };
    *count = 0;
    for (const juce::Rectangle<int> &r : sides)
        if (!r.isEmpty())
            out[(*count)++] = r;
    return *count > 0;
}

} // namespace

double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t)
{
    if (t.isIdentity())
        return 1.0;
    float x0 = 0, y0 = 0, x1 = 0.70710677f, y1 = 0.70710677f;
    t.transformPoint(x0, y0);
    t.transformPoint(x1, y1);
    return (double)juce::Point<float>(x0, y0).getDistanceFrom(juce::Point<float>(x1, y1));
}

void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha)
{
    juce::Graphics *gfx = jgraphics_gfx(g);
    set_winding(g);
    if (!gfx)
        return;
    prepare_source(g, *gfx, alpha);
    juce::Rectangle<int> rects[4];
    int count = 0;
    if (g->state->source && g->state->source->getType() == JGRAPHICS_PATTERN_TYPE_SOLID &&
        gfx->getInternalContext().getPhysicalPixelScaleFactor() == 1.0f &&
        whole_rectangles(g->path, g->state->base, rects, &count)) {
        for (int i = 0; i < count; ++i)
            gfx->fillRect(rects[i]);
        return;
    }
    gfx->fillPath(g->path, g->state->base);
}

void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha)
{
    jgraphics_fill_preserve_with_alpha(g, alpha);
    g->path.clear();
}

void jgraphics_fill(t_jgraphics *g)
{
    jgraphics_fill_with_alpha(g, 1.0);
}

void jgraphics_fill_preserve(t_jgraphics *g)
{
    jgraphics_fill_preserve_with_alpha(g, 1.0);
}

void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha)
{
    t_jgraphics_state *s = g->state;
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (s->dash_count < 1) {
        const double f = jgraphics_scale_factor_from_transform(s->user.followedBy(s->base));
        const juce::PathStrokeType type = stroke_type(s, (float)(s->line_width * f));
        set_winding(g);
        if (!gfx)
            return;
        prepare_source(g, *gfx, alpha);
        gfx->strokePath(g->path, type, s->base);
        return;
    }
    if (!gfx)
        return;
    // Dash lengths and width are in user units: scaled by the user transform before the outline is made in
    // path space; the base transform then scales the outline as a shape.
    const double f = jgraphics_scale_factor_from_transform(s->user);
    const juce::PathStrokeType type = stroke_type(s, (float)(s->line_width * f));
    std::vector<float> dashes((size_t)s->dash_count);
    for (int32_t i = 0; i < s->dash_count; i++)
        dashes[(size_t)i] = (float)(s->dashes[i] * f);
    juce::Path outline;
    type.createDashedStroke(outline, g->path, dashes.data(), s->dash_count, juce::AffineTransform(), 1.0f);
    prepare_source(g, *gfx, alpha);
    gfx->fillPath(outline, s->base);
}

void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha)
{
    jgraphics_stroke_preserve_with_alpha(g, alpha);
    g->path.clear();
}

void jgraphics_stroke(t_jgraphics *g)
{
    jgraphics_stroke_with_alpha(g, 1.0);
}

void jgraphics_stroke_preserve(t_jgraphics *g)
{
    jgraphics_stroke_preserve_with_alpha(g, 1.0);
}

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha)
{
    if (juce::Graphics *gfx = jgraphics_gfx(g)) {
        prepare_source(g, *gfx, alpha);
        gfx->fillAll();
    }
}

void jgraphics_paint(t_jgraphics *g)
{
    jgraphics_paint_with_alpha(g, 1.0);
}

void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    float x0 = (float)x, y0 = (float)y, x1 = (float)(x + width), y1 = (float)(y + height);
    jgraphics_user_to_graphics(g->state).transformPoints(x0, y0, x1, y1);
    gfx->reduceClipRegion((int)x0, (int)y0, (int)(x1 - x0), (int)(y1 - y0));
}

void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx || !(width > 0 && height > 0))
        return;
    float x0 = (float)x, y0 = (float)y, x1 = (float)(x + width), y1 = (float)(y + height);
    jgraphics_user_to_graphics(g->state).transformPoints(x0, y0, x1, y1);
    gfx->setColour(g->state->colour);
    gfx->fillRect(jgraphics_round(x0), jgraphics_round(y0), jgraphics_round(x1 - x0), jgraphics_round(y1 - y0));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height, double border)
{
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    float x0 = (float)x, y0 = (float)y, x1 = (float)(x + width), y1 = (float)(y + height);
    float bx = (float)(x + border), by = (float)(y + border);
    t.transformPoints(x0, y0, x1, y1);
    t.transformPoint(bx, by);
    gfx->setColour(g->state->colour);
    gfx->drawRect(jgraphics_round(x0), jgraphics_round(y0), jgraphics_round(x1 - x0), jgraphics_round(y1 - y0),
                  jgraphics_round(bx - x0));
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth)
{
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    float X1 = (float)x1, Y1 = (float)y1, X2 = (float)x2, Y2 = (float)y2;
    float wx = (float)(x1 + linewidth), wy = (float)(y1 + linewidth);
    t.transformPoints(X1, Y1, X2, Y2);
    t.transformPoint(wx, wy);
    gfx->setColour(g->state->colour);
    gfx->drawLine(X1, Y1, X2, Y2, wx - X1);
}

void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double, double y, double width, double height)
{
    if (!(width > 0 && height > 0))
        return;   // the stripes are laid out in units of the width: nothing to hatch
    jgraphics_save(g);
    jgraphics_scale(g, width, width);
    jgraphics_set_line_width(g, spacing / width);
    const double e = height / width;
    const double limit = std::max(2 * width / height, 2 * height / width);
    const double step = 2.5 * spacing / width;
    if (step > 0)
        for (double i = 0; i < limit; i += step) {
            jgraphics_move_to(g, i, y);
            double cx, cy;
            jgraphics_get_current_point(g, &cx, &cy);
            jgraphics_line_to(g, cx - e, cy + e);
            jgraphics_stroke(g);
        }
    jgraphics_restore(g);
}

void jgraphics_setdebugrepaints(void *, long)
{
    error("debugrepaints message is no longer supported!");
}

void jgraphics_setcoalescerepaintrectangles(void *, long)
{
    error("coalescerepaintrectangles message is no longer supported!");
}

void jgraphics_settriggerrepaintsfrommainthread(void *, long)
{
    error("triggerrepaintsfrommainthread message is no longer supported!");
}

void jgraphics_setscrollmultiplier(double) {}

void jgraphics_setwindowrefreshperiod(double) {}
