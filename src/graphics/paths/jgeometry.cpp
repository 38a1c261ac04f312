/*
** Geometry tests on rectangles, points and lines. No state: any thread. Rectangles include their top and left
** edges and exclude their right and bottom ones.
*/
#include "graphics/context/jgraphics_internal.h"

#include <cmath>

int32_t jgraphics_round(double d)
{
    // nearbyint rounds ties to even; the small bias turns every half upwards.
    return (int32_t)std::nearbyint(d + 1.5e-8);
}

long jgraphics_ptinrect(t_pt p, t_rect r)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height ? 1 : 0;
}

long jgraphics_ptinroundedrect(t_pt p, t_rect r, double ow, double oh)
{
    if (p.y >= r.y + r.height || p.x < r.x || p.x >= r.x + r.width || p.y < r.y)
        return 0;
    if (r.width >= 2 * ow && p.x >= r.x + ow && p.x < r.x + ow + (r.width - 2 * ow))
        return 1;
    if (r.height >= 2 * oh && p.y >= r.y + oh && p.y < r.y + oh + (r.height - 2 * oh))
        return 1;
    juce::Path path;
    path.addRoundedRectangle((float)r.x, (float)r.y, (float)r.width, (float)r.height, (float)ow, (float)oh);
    return path.contains((float)p.x, (float)p.y, 1.0f) ? 1 : 0;
}

long jgraphics_rectintersectsrect(t_rect a, t_rect b)
{
    return b.x < a.x + a.width && b.y < a.y + a.height && a.x < b.x + b.width && a.y < b.y + b.height &&
                   a.width > 0 && a.height > 0
               ? -1
               : 0;
}

long jgraphics_rectcontainsrect(t_rect outer, t_rect inner)
{
    return inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width && inner.y >= outer.y &&
                   inner.y + inner.height <= outer.y + outer.height
               ? -1
               : 0;
}

long jgraphics_lines_intersect(double l1x1, double l1y1, double l1x2, double l1y2, double l2x1, double l2y1,
                               double l2x2, double l2y2, double *ix, double *iy)
{
    juce::Line<float> a((float)l1x1, (float)l1y1, (float)l1x2, (float)l1y2);
    juce::Line<float> b((float)l2x1, (float)l2y1, (float)l2x2, (float)l2y2);
    juce::Point<float> p;
    const bool crosses = a.intersects(b, p);
    if (ix)
        *ix = p.x;
    if (iy)
        *iy = p.y;
    return crosses ? 1 : 0;
}

long jgraphics_line_intersects_rect(double x1, double y1, double x2, double y2, t_rect r, double *ix, double *iy)
{
    const double l = r.x, t = r.y, rt = r.x + r.width, b = r.y + r.height;
    const double edges[4][4] = {{l, t, rt, t}, {l, t, l, b}, {rt, t, rt, b}, {l, b, rt, b}};
    for (const auto &e : edges) {
        double px, py;
        if (jgraphics_lines_intersect(x1, y1, x2, y2, e[0], e[1], e[2], e[3], &px, &py)) {
            if (ix)
                *ix = px;
            if (iy)
                *iy = py;
            return 1;
        }
    }
    return 0;
}

long jgraphics_points_on_same_side_of_line(double ax, double ay, double bx, double by, double sx, double sy,
                                           double ex, double ey)
{
    auto side = [&](double qx, double qy) { return (ex - sx) * (qy - sy) + (sy - ey) * (qx - sx); };
    return side(ax, ay) * side(bx, by) > 0 ? 1 : 0;
}
