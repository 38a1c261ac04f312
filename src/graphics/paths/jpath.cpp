/*
** The current path and path handles. Points enter the path mapped by the user transform in single precision,
** so the path is in path space; arcs and pie segments are built in user space (the whole path is mapped back
** and forth around them) because the GUI library's arcs are axis-aligned ellipses.
*/
#include "graphics/context/jgraphics_internal.h"
#include "kernel/memory/sysmem.h"

#include <cmath>

namespace {

constexpr double k_2pi = 2.0 * M_PI;

juce::Point<float> to_path(const t_jgraphics *g, double x, double y)
{
    float fx = (float)x, fy = (float)y;
    g->state->user.transformPoint(fx, fy);
    return {fx, fy};
}

// Adds a shape built in user space as sub-paths of its own.
void add_user_path(t_jgraphics *g, const juce::Path &shape)
{
    g->path.addPath(shape, g->state->user);
}

// Runs add on the path in user space (mapped back first, then forward again).
template <typename Add> void in_user_space(t_jgraphics *g, Add add)
{
    const t_jgraphics_state *s = g->state;
    if (s->user.isIdentity()) {
        add(g->path);
        return;
    }
    g->path.applyTransform(s->inverse);
    add(g->path);
    g->path.applyTransform(s->user);
}

// Whether the path holds any element; the GUI library's isEmpty() also answers true for a lone move.
bool has_elements(const juce::Path &p)
{
    juce::Path::Iterator it(p);
    return it.next();
}

void add_arc(t_jgraphics *g, double xc, double yc, double rx, double ry, double start, double end)
{
    // An arc continues a path that has a current point, so an arc after a move is joined to it by a line.
    const bool join = has_elements(g->path);
    in_user_space(g, [&](juce::Path &p) {
        p.addArc((float)(xc - rx), (float)(yc - ry), (float)(2 * rx), (float)(2 * ry), (float)(start + M_PI / 2),
                 (float)(end + M_PI / 2), !join);
    });
}

void arc_positive(t_jgraphics *g, double xc, double yc, double rx, double ry, double a1, double a2)
{
    double e = a2;
    while (a1 > e)
        e += k_2pi;
    if (e - a1 > k_2pi)
        e = a1 + k_2pi;
    add_arc(g, xc, yc, rx, ry, a1, e);
}

} // namespace

void jgraphics_new_path(t_jgraphics *g)
{
    g->path.clear();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y)
{
    g->path.startNewSubPath(to_path(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y)
{
    g->path.lineTo(to_path(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    g->path.cubicTo(to_path(g, x1, y1), to_path(g, x2, y2), to_path(g, x3, y3));
}

void jgraphics_rel_move_to(t_jgraphics *g, double x, double y)
{
    double cx, cy;
    jgraphics_get_current_point(g, &cx, &cy);
    jgraphics_move_to(g, cx + x, cy + y);
}

void jgraphics_rel_line_to(t_jgraphics *g, double x, double y)
{
    double cx, cy;
    jgraphics_get_current_point(g, &cx, &cy);
    jgraphics_line_to(g, cx + x, cy + y);
}

void jgraphics_rel_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    double cx, cy;
    jgraphics_get_current_point(g, &cx, &cy);
    jgraphics_curve_to(g, cx + x1, cy + y1, cx + x2, cy + y2, cx + x3, cy + y3);
}

void jgraphics_close_path(t_jgraphics *g)
{
    g->path.closeSubPath();
}

void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y)
{
    juce::Point<float> p = g->path.getCurrentPosition();
    g->state->inverse.transformPoint(p.x, p.y);
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2)
{
    arc_positive(g, xc, yc, radius, radius, angle1, angle2);
}

void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2)
{
    arc_positive(g, xc, yc, radiusx, radiusy, angle1, angle2);
}

void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2)
{
    double e = angle2;
    while (angle1 < e)
        e -= k_2pi;
    if (angle1 - e > k_2pi)
        e = angle1 - k_2pi;
    add_arc(g, xc, yc, radius, radius, angle1, e);
}

void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                          double inner)
{
    while (angle1 > angle2)
        angle2 += k_2pi;
    const double end = (angle2 - angle1 > k_2pi ? angle1 + k_2pi : angle2) + M_PI / 2;
    const double start = angle1 + M_PI / 2;
    in_user_space(g, [&](juce::Path &p) {
        p.addPieSegment((float)(xc - radius), (float)(yc - radius), (float)(2 * radius), (float)(2 * radius),
                        (float)start, (float)end, (float)inner);
    });
}

void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height)
{
    const float l = (float)std::min(x, x + width), r = (float)std::max(x, x + width);
    const float t = (float)std::min(y, y + height), b = (float)std::max(y, y + height);
    juce::Path p;
    p.startNewSubPath(l, t);
    p.lineTo(r, t);
    p.lineTo(r, b);
    p.lineTo(l, b);
    p.closeSubPath();
    add_user_path(g, p);
}

namespace {

// A quarter of the ellipse in the box from angle `from` (the GUI library's convention: from the top,
// clockwise) as one cubic, continuing the sub-path. The same outline as the library's arc, whose line
// segments cost several times as much to stroke.
void add_quarter(juce::Path &p, float bx, float by, float bw, float bh, float from)
{
    const float k = 0.55228475f;   // 4/3 tan(pi/8): a cubic's best fit to a quarter circle
    const float rx = bw / 2, ry = bh / 2, cx = bx + rx, cy = by + ry, to = from + juce::MathConstants<float>::halfPi;
    auto at = [&](float a) { return juce::Point<float>(cx + rx * std::sin(a), cy - ry * std::cos(a)); };
    auto tangent = [&](float a) { return juce::Point<float>(rx * std::cos(a), ry * std::sin(a)); };
    const juce::Point<float> p0 = at(from), p1 = at(to);
    p.cubicTo(p0 + tangent(from) * k, p1 - tangent(to) * k, p1);
}

} // namespace

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double w, double h, double ow, double oh)
{
    const double cw = std::max(std::min(ow, w), 0.0), ch = std::max(std::min(oh, h), 0.0);
    const bool corners = cw > 0 && ch > 0;
    const float pi = (float)M_PI;
    juce::Path p;
    p.startNewSubPath((float)x, (float)(y + ch / 2));
    if (corners)
        add_quarter(p, (float)x, (float)y, (float)cw, (float)ch, 1.5f * pi);
    if (w - cw > 0)
        p.lineTo((float)(x + cw / 2 + (w - cw)), (float)y);
    if (corners)
        add_quarter(p, (float)(x + w - cw), (float)y, (float)cw, (float)ch, 0);
    if (h - ch > 0)
        p.lineTo((float)(x + w), (float)(y + ch / 2 + (h - ch)));
    if (corners)
        add_quarter(p, (float)(x + w - cw), (float)(y + h - ch), (float)cw, (float)ch, pi / 2);
    if (w - cw > 0)
        p.lineTo((float)(x + cw / 2), (float)(y + h));
    if (corners)
        add_quarter(p, (float)x, (float)(y + h - ch), (float)cw, (float)ch, pi);
    p.closeSubPath();
    add_user_path(g, p);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Path p;
    p.addEllipse((float)x, (float)y, (float)width, (float)height);
    add_user_path(g, p);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height)
{
    g->path.startNewSubPath((float)(x + width / 2), (float)y);
    g->path.addArc((float)x, (float)y, (float)width, (float)height, 0.0f, 6.2831855f, true);
    g->path.closeSubPath();
}

void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    juce::Path p;
    p.addTriangle((float)x1, (float)y1, (float)x2, (float)y2, (float)x3, (float)y3);
    add_user_path(g, p);
}

namespace {

void addbubble(juce::Path &p, float x, float y, float w, float h, float cs, float tx, float ty, int side, float pos,
               float aw)
{
    if (!(w > 1 && h > 1))
        return;
    const float pi = (float)M_PI;
    cs = std::min({cs, w / 2, h / 2});
    const float d = 2 * cs;
    p.startNewSubPath(x + cs, y);
    if (side == 0) {
        const float a = std::min(w - d, aw), x1 = x + cs + std::max(0.0f, (w - (d + a)) * pos);
        p.lineTo(x1, y);
        p.lineTo(tx, ty);
        p.lineTo(x1 + a, y);
    }
    p.lineTo(x + w - cs, y);
    if (cs > 0)
        p.addArc(x + w - d, y, d, d, 0, pi / 2, false);
    if (side == 3) {
        const float a = std::min(h - d, aw), y1 = y + cs + std::max(0.0f, (h - (d + a)) * pos);
        p.lineTo(x + w, y1);
        p.lineTo(tx, ty);
        p.lineTo(x + w, y1 + a);
    }
    p.lineTo(x + w, y + h - cs);
    if (cs > 0)
        p.addArc(x + w - d, y + h - d, d, d, pi / 2, pi, false);
    if (side == 2) {
        const float a = std::min(w - d, aw), x1 = x + cs + std::max(0.0f, (w - (d + a)) * pos);
        p.lineTo(x1 + a, y + h);
        p.lineTo(tx, ty);
        p.lineTo(x1, y + h);
    }
    p.lineTo(x + cs, y + h);
    if (cs > 0)
        p.addArc(x, y + h - d, d, d, pi, 1.5f * pi, false);
    if (side == 1) {
        const float a = std::min(h - d, aw), y1 = y + cs + std::max(0.0f, (h - (d + a)) * pos);
        p.lineTo(x, y1 + a);
        p.lineTo(tx, ty);
        p.lineTo(x, y1);
    }
    p.lineTo(x, y + cs);
    if (cs > 0)
        p.addArc(x, y, d, d, 1.5f * pi, 6.2331853f, false);
    p.closeSubPath();
}

} // namespace

void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                      double cornersize, double arrowtipx, double arrowtipy, long whichside,
                      double arrowedgeprop, double arrowwidth)
{
    juce::Path p;
    addbubble(p, (float)bodyx, (float)bodyy, (float)bodywidth, (float)bodyheight, (float)cornersize,
              (float)arrowtipx, (float)arrowtipy, (int)whichside, (float)arrowedgeprop, (float)arrowwidth);
    if (!p.isEmpty())
        add_user_path(g, p);
}

void jgraphics_append_path(t_jgraphics *g, t_jpath *path)
{
    if (path)
        add_user_path(g, *jpath_juce(path));
}

void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius)
{
    g->path = g->path.createPathWithRoundedCorners((float)cornerradius);
}

// ---- Reading and querying ----

t_jpath *jgraphics_copy_path(t_jgraphics *g)
{
    return jpath_handle(new juce::Path(g->path));
}

void jgraphics_path_destroy(t_jpath *path)
{
    delete jpath_juce(path);
}

juce::Path *jgraphics_juce_path_from_path(t_jpath *path)
{
    return jpath_juce(path);
}

t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, int32_t join, int32_t cap)
{
    auto *out = new juce::Path;
    if (!p)
        return jpath_handle(out);
    juce::PathStrokeType type((float)thickness,
                              join == 0 ? juce::PathStrokeType::mitered
                              : join == 1 ? juce::PathStrokeType::curved
                                          : juce::PathStrokeType::beveled,
                              cap == 0 ? juce::PathStrokeType::butt
                              : cap == 1 ? juce::PathStrokeType::rounded
                                         : juce::PathStrokeType::square);
    type.createStrokedPath(*out, *jpath_juce(p), juce::AffineTransform(), 1.0f);
    return jpath_handle(out);
}

long jgraphics_in_fill(t_jgraphics *g, double x, double y)
{
    return g->path.contains(to_path(g, x, y), 1.0f) ? 1 : 0;
}

long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2)
{
    return g->path.intersectsLine(juce::Line<float>(to_path(g, x1, y1), to_path(g, x2, y2)), 1.0f) ? 1 : 0;
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2)
{
    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
    juce::PathFlatteningIterator it(g->path, juce::AffineTransform(), 0.6f);
    while (it.next()) {
        lx = std::min({lx, it.x1, it.x2});
        ly = std::min({ly, it.y1, it.y2});
        hx = std::max({hx, it.x1, it.x2});
        hy = std::max({hy, it.y1, it.y2});
    }
    g->state->inverse.transformPoint(lx, ly);
    g->state->inverse.transformPoint(hx, hy);
    if (x1)
        *x1 = lx;
    if (y1)
        *y1 = ly;
    if (x2)
        *x2 = hx;
    if (y2)
        *y2 = hy;
}

long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_path_elem **elems)
{
    static_assert(sizeof(t_jgraphics_path_elem) == 28, "a path element record is 28 bytes");
    if (elems)
        *elems = nullptr;
    if (!path || !elems)
        return 0;
    long count = 0;
    for (juce::Path::Iterator it(*jpath_juce(path)); it.next();)
        count++;
    auto *out = (t_jgraphics_path_elem *)sysmem_newptrclear((t_ptr_size)(count ? count : 1) * sizeof(t_jgraphics_path_elem));
    long i = 0;
    for (juce::Path::Iterator it(*jpath_juce(path)); it.next(); i++) {
        t_jgraphics_path_elem &e = out[i];
        switch (it.elementType) {
        case juce::Path::Iterator::startNewSubPath:
            e = {it.x1, it.y1, 0, 0, 0, 0, 0};
            break;
        case juce::Path::Iterator::lineTo:
            e = {it.x1, it.y1, 0, 0, 0, 0, 1};
            break;
        case juce::Path::Iterator::quadraticTo:
            e = {it.x1, it.y1, it.x2, it.y2, 0, 0, 2};
            break;
        case juce::Path::Iterator::cubicTo:
            e = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3, 3};
            break;
        case juce::Path::Iterator::closePath:
            e = {0, 0, 0, 0, 0, 0, 4};
            break;
        }
    }
    *elems = out;
    return count;
}

long jgraphics_path_intersectsline(t_jpath *path, double x1, double y1, double x2, double y2)
{
    if (!path)
        return 0;
    return jpath_juce(path)->intersectsLine(juce::Line<float>((float)x1, (float)y1, (float)x2, (float)y2), 1.0f) ? 1 : 0;
}

double jgraphics_path_getlength(t_jpath *path)
{
    return path ? jpath_juce(path)->getLength(juce::AffineTransform(), 0.6f) : 0.0;
}

void jgraphics_path_getpointalongpath(t_jpath *path, double distance, double *x_out, double *y_out)
{
    juce::Point<float> p;
    if (path)
        p = jpath_juce(path)->getPointAlongPath((float)distance, juce::AffineTransform(), 0.6f);
    if (x_out)
        *x_out = p.x;
    if (y_out)
        *y_out = p.y;
}

double jgraphics_path_getnearestpoint(t_jpath *path, double x, double y, double *x_out, double *y_out)
{
    juce::Point<float> p;
    float d = 0;
    if (path)
        d = jpath_juce(path)->getNearestPoint(juce::Point<float>((float)x, (float)y), p, juce::AffineTransform(), 0.6f);
    if (x_out)
        *x_out = p.x;
    if (y_out)
        *y_out = p.y;
    return d;
}
