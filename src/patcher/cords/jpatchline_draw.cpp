/*
** How a cord draws itself: its path (lines and curves from the start point through the midpoints to the end
** point, on whole pixels plus half a pixel for odd widths), the bounds and outline cached with it, the hit
** test against a rectangle, and the painters chosen by the data type flowing along the cord. Invariants:
** l_path and l_strokedpath are null or paths made here; l_bounds describes l_path whenever l_path is set;
** main thread only. While the curve animation or the cord's own animation runs, the path is rebuilt for
** every paint, so a painter fetches it once and takes its outline from that same path.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/symbols/atom.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

struct pt {
    double x, y;
};

/* Points are drawn and tested in single precision, and views take the bounds as whole pixels: a coordinate
** beyond this (a file or a message may hold any number) is drawn this far out, where no canvas reaches. */
constexpr double DRAW_LIMIT = 1e9;

double drawable(double v)
{
    if (v != v)
        return 0;
    return v > DRAW_LIMIT ? DRAW_LIMIT : v < -DRAW_LIMIT ? -DRAW_LIMIT : v;
}

pt drawable(pt p)
{
    return {drawable(p.x), drawable(p.y)};
}

/* The context a cord's path is built in. Building starts and ends with an empty path and changes nothing else
** in the context, so on the main thread every cord shares one, made once for the process: a context of each
** cord's own cost some 600 bytes a cord. A cord built on another thread keeps its own. */
t_jgraphics *pathcontext(t_jpatchline *x)
{
    if (systhread_ismainthread()) {
        static t_jgraphics *const s_jpatchline_shared_context = jgraphics_create(nullptr);
        return s_jpatchline_shared_context;
    }
    if (!x->l_pathcontext)
        x->l_pathcontext = jgraphics_create(nullptr);
    return static_cast<t_jgraphics *>(x->l_pathcontext);
}

long midcount(t_jpatchline *x)
{
    return x->l_midpoints ? static_cast<long>(x->l_midpoints->count) : 0;
}

pt midpoint(t_jpatchline *x, long i)
{
    return drawable(pt{x->l_midpoints->xy[2 * i], x->l_midpoints->xy[2 * i + 1]});
}

/* The patcher's cord width less one when above one: the width of the inner stroke. */
double innerwidth(const t_jpatcher *p)
{
    const double w = p ? p->p_linewidth : 3;
    return w > 1 ? w - 1 : w;
}

/* Short nearly level cords bend less. */
double jpatchline_curveheight(t_jpatchline *x, pt s, pt e)
{
    const double c = x->l_patcher ? x->l_patcher->p_linecurvefactor : 0.3;
    const double dy = std::fabs(e.y - s.y), dx = std::fabs(e.x - s.x);
    if (midcount(x) == 0 && dy < 20 && dx > 20)
        return c - (20 - dy) / 40 * c;
    return c;
}

/* One Bezier segment from p0 to p1 with factor k; below phase 1 it wiggles across the line, less as t grows. */
void jpatchline_curveto(t_jgraphics *g, double k, double t, double o, pt p0, pt p1)
{
    const double dx = p1.x - p0.x, dyp = p1.y - p0.y;
    const double len = std::hypot(dx, dyp);
    if (t == 1 && dx == 0) {
        jgraphics_line_to(g, p1.x, p1.y);
        return;
    }
    if (len < 100)
        k = k * len / 100;
    double w = 0;
    if (t < 1) {
        w = 25 * std::exp(-1.5 * t) * std::sin(4 * PI * t);
        if (len < 100)
            w *= len / 100;
    }
    const double dy = std::fabs(dyp);
    if (dy > 50)
        k *= 1 + 0.8 * std::min(140.0, dy - 50) / 140;
    // The control points stand off the line by the wiggle, on opposite sides at the two ends.
    pt a = p0, b = p0;
    if (len > 0) {
        a = {p0.x - w * dyp / len, p0.y + w * dx / len};
        b = {p1.x + w * dyp / len, p1.y - w * dx / len};
    }
    const double h = 100 * k;
    double c1x = std::trunc(a.x), c1y = std::trunc(a.y) + h;
    double c2x = std::trunc(b.x), c2y = std::trunc(b.y) - h;
    if (p0.y > p1.y) {
        // A rising cord swings out sideways so it does not fold over itself.
        const double q = std::trunc(std::min({30.0, 2 * std::fabs(dx) * k, p0.y - p1.y}));
        if (p1.x > p0.x) {
            c1x += q;
            c2x -= q;
        } else {
            c1x -= q;
            c2x += q;
        }
    }
    jgraphics_curve_to(g, c1x + o, c1y + o, c2x + o, c2y + o, std::trunc(p1.x) + o, std::trunc(p1.y) + o);
}

/* Phase and blend of the cord's own animation: the moving end slides in while the progress is below the
** split, then the cord wiggles; a cord being removed only slides. */
void animation_params(const t_jpatchline_animation *a, double *t, double *blend)
{
    const double p = a->a_progress, q = a->a_split;
    if (a->a_freewhendone) {
        *blend = p;
        *t = 1;
    } else if (p < q) {
        *blend = p / q;
        *t = 1;
    } else if (1 - q > 0) {
        *blend = 1;
        *t = (p - q) / (1 - q);
    } else {
        *blend = *t = 1;
    }
}

pt blended(const t_jpatchline_animation *a, double blend, pt actual)
{
    return {a->a_oldx * (1 - blend) + actual.x * blend, a->a_oldy * (1 - blend) + actual.y * blend};
}

void jpatchline_updatepath(t_jpatchline *x)
{
    t_jgraphics *g = pathcontext(x);
    jpatchline_freepath(x);
    x->l_bounds = t_rect{0, 0, 0, 0};
    if (!g)
        return;
    const t_jpatcher *p = x->l_patcher;
    jgraphics_new_path(g);
    double t = 1, blend = 1, phase = 1;
    const bool animating = jpatchline_curveanimation_phase(&phase) != 0;
    if (animating)
        t = phase;
    const auto *anim = static_cast<const t_jpatchline_animation *>(x->l_animation);
    if (anim)
        animation_params(anim, &t, &blend);
    pt s = {0, 0}, e = {0, 0};
    bool hasstart = jpatchline_getstartpoint(x, &s.x, &s.y) == PLIX_ERR_NONE;
    bool hasend = jpatchline_getendpoint(x, &e.x, &e.y) == PLIX_ERR_NONE;
    if (anim && anim->a_startmoves && (hasstart || hasend)) {
        s = blended(anim, blend, hasstart ? s : e);
        hasstart = true;
    }
    if (anim && anim->a_endmoves && (hasend || hasstart)) {
        pt actual = e;
        if (!hasend)
            jpatchline_getstartpoint(x, &actual.x, &actual.y);
        e = blended(anim, blend, actual);
        hasend = true;
    }
    s = drawable(s);
    e = drawable(e);
    const double k = hasstart ? jpatchline_curveheight(x, s, e) : 0;
    const bool curved = animating || jpatchline_getcurved() != 0;
    x->l_pathcurvefactor = p ? p->p_linecurvefactor : 0.3;
    x->l_pathcurved = jpatchline_getcurved() ? 1 : 0;
    const bool boxmissing = !x->l_box1 || !x->l_box2;
    // A cord whose start cannot be found keeps an empty path, so it is not built again for every paint.
    if (hasstart) {
        const double width = p ? p->p_linewidth : 3;
        const double o = (p && !p->p_lineoutline) || std::fabs(std::fmod(std::trunc(width), 2.)) == 1 ? 0.5 : 0;
        const long n = midcount(x);
        jgraphics_move_to(g, std::trunc(s.x) + o, std::trunc(s.y) + o);
        pt last = s;
        for (long i = 0; i < n; i++) {
            const pt m = midpoint(x, i);
            if (curved && i == 0 && boxmissing && x->l_straightthresh == 0)
                jpatchline_curveto(g, k, t, o, last, m);
            else
                jgraphics_line_to(g, std::trunc(m.x) + o, std::trunc(m.y) + o);
            last = m;
        }
        if (!hasend) {
            if (n > 0)
                jgraphics_ellipse(g, last.x - 2, last.y - 2, 4, 4);
        } else if (curved && (n == 0 || (n == 1 && boxmissing && x->l_straightthresh == 0))) {
            jpatchline_curveto(g, k, t, o, last, e);
        } else {
            jgraphics_line_to(g, std::trunc(e.x) + o, std::trunc(e.y) + o);
        }
        jgraphics_path_roundcorners(g, curved ? 50 * k : 3);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
        const double margin = boxmissing ? 3 : 2;
        x->l_bounds = t_rect{x1 - margin, y1 - margin, x2 - x1 + 2 * margin, y2 - y1 + 2 * margin};
    }
    x->l_path = jgraphics_copy_path(g);
    jgraphics_new_path(g);
}

/* The cached path, rebuilt when the settings it was built with changed. */
t_jpath *getpath(t_jpatchline *x)
{
    const double c = x->l_patcher ? x->l_patcher->p_linecurvefactor : 0.3;
    double phase;
    if (x->l_path && (x->l_pathcurvefactor != c || x->l_pathcurved != (jpatchline_getcurved() ? 1 : 0) ||
                      x->l_animation || jpatchline_curveanimation_phase(&phase)))
        jpatchline_freepath(x);
    if (!x->l_path)
        jpatchline_updatepath(x);
    return static_cast<t_jpath *>(x->l_path);
}

/* The outline of the path a painter already holds. Asking getpath again would, while the cord animates,
   rebuild the path and free the one the painter goes on drawing with. */
t_jpath *strokedof(t_jpatchline *x, t_jpath *path)
{
    assert(path == x->l_path);
    if (!x->l_strokedpath)
        x->l_strokedpath = jgraphics_path_createstroked(path, innerwidth(x->l_patcher), 0, 1);
    return static_cast<t_jpath *>(x->l_strokedpath);
}

t_jpath *getstrokedpath(t_jpatchline *x)
{
    t_jpath *path = getpath(x);
    return path ? strokedof(x, path) : nullptr;
}

t_jgraphics *viewcontext(object *view)
{
    return view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
}

t_jrgba cordcolor(t_jpatchline *x, const t_jrgba &fallback)
{
    return x->l_customcolor ? x->l_color : fallback;
}

/* The grey dot at a pending cord's free end, and the blue band of a selected cord: drawn after whichever
** painter drew the cord, in a state of their own (no dash a painter left behind). */
void paintfinish(t_jpatchline *x, t_jgraphics *g, t_jpath *path, long selected)
{
    jgraphics_save(g);
    if ((x->l_box1 != nullptr) != (x->l_box2 != nullptr)) {
        pt end = {0, 0};
        const t_plixerr err = x->l_box1 ? jpatchline_getendpoint(x, &end.x, &end.y)
                                        : jpatchline_getstartpoint(x, &end.x, &end.y);
        if (err == PLIX_ERR_NONE) {
            end = drawable(end);   // a free end may sit anywhere a file or a message put it
            jgraphics_new_path(g);
            jgraphics_ellipse(g, end.x - 3, end.y - 3, 6, 6);
            jgraphics_set_source_rgba(g, 0.7, 0.7, 0.7, 1);
            jgraphics_fill(g);
        }
    }
    if (selected && !x->l_editactive) {
        jgraphics_new_path(g);
        jgraphics_append_path(g, path);
        jgraphics_set_line_cap(g, 0);
        jgraphics_set_line_width(g, 5);
        jgraphics_set_source_rgba(g, 0, 0.2, 0.8, 0.35);
        jgraphics_stroke(g);
    }
    jgraphics_restore(g);
}

void outlinestroke(t_jgraphics *g, const t_jpatcher *p, t_jpath *outline, const t_jrgba &c)
{
    if (!p || !p->p_lineoutline || !outline)
        return;
    jgraphics_set_dash(g, nullptr, 0, 0);
    jgraphics_new_path(g);
    jgraphics_append_path(g, outline);
    jgraphics_set_line_width(g, p->p_lineoutlinewidth);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke(g);
}

/* The marching dashes of a signal cord: their phase follows the probe counter. */
void signaldash(t_jpatchline *x, t_jgraphics *g)
{
    const long k = x->l_probecounter;
    if (k == 0) {
        const double d[2] = {4, 4};
        jgraphics_set_dash(g, d, 2, 0);
        return;
    }
    double f = static_cast<double>(k % 16) / 16;
    if (f == 0)
        f = 0.01;
    double d[32];
    d[0] = 8 * f;
    for (int i = 1; i < 31; i++)
        d[i] = 4;
    d[31] = 8 * (1 - f);
    jgraphics_set_dash(g, d, 32, 0);
}

void paintsignal(t_jpatchline *x, object *view, bool multichannel)
{
    t_jgraphics *g = viewcontext(view);
    t_jpath *path = g ? getpath(x) : nullptr;
    if (!path)
        return;
    const t_jpatcher *p = x->l_patcher;
    const double w = innerwidth(p);
    const t_jrgba k = cordcolor(x, p ? (multichannel ? p->p_default_multichannelplcolor : p->p_default_sigplcolor)
                                     : t_jrgba{0.3, 0.3, 0.3, 1});
    jgraphics_save(g);
    jgraphics_set_line_width(g, multichannel ? w + 1.5 : w);
    jgraphics_new_path(g);
    jgraphics_append_path(g, path);
    jgraphics_set_source_jrgba(g, &k);
    jgraphics_stroke_preserve(g);
    signaldash(x, g);
    const t_jrgba c = jgraphics_jrgba_contrasting(&k, 0.75);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke(g);
    const t_jrgba grey = {180 / 255.0, 180 / 255.0, 180 / 255.0, 1};
    if (multichannel) {
        t_jpath *outline = jgraphics_path_createstroked(path, 1.5 * w, 0, 0);
        outlinestroke(g, p, outline, grey);
        jgraphics_path_destroy(outline);
    } else {
        outlinestroke(g, p, strokedof(x, path), grey);
    }
    jgraphics_restore(g);
}

void paintvideo(t_jpatchline *x, object *view, const t_jrgba *fixed)
{
    t_jgraphics *g = viewcontext(view);
    t_jpath *path = g ? getpath(x) : nullptr;
    if (!path)
        return;
    const t_jpatcher *p = x->l_patcher;
    const t_jrgba k = cordcolor(x, fixed ? *fixed : p ? p->p_default_matrixplcolor : t_jrgba{0.3, 0.3, 0.3, 1});
    const t_jrgba c = jgraphics_jrgba_contrasting(&k, 0.75);
    jgraphics_save(g);
    jgraphics_set_line_width(g, innerwidth(p));
    jgraphics_new_path(g);
    jgraphics_append_path(g, path);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke_preserve(g);
    const double d[2] = {4, 2};
    jgraphics_set_dash(g, d, 2, 0);
    jgraphics_set_source_jrgba(g, &k);
    jgraphics_stroke(g);
    outlinestroke(g, p, strokedof(x, path), c);
    jgraphics_restore(g);
}

/* Segment intersection in single precision, as the GUI library computes it: a segment ending where the other
** starts meets it; parallel segments meet only in the library's degenerate cases. */
bool juce_lineIntersection(pt a1, pt a2, pt b1, pt b2)
{
    const float p1x = (float)a1.x, p1y = (float)a1.y, p2x = (float)a2.x, p2y = (float)a2.y;
    const float p3x = (float)b1.x, p3y = (float)b1.y, p4x = (float)b2.x, p4y = (float)b2.y;
    auto unit = [](float v) { return v >= 0 && v <= 1; };
    if (p2x == p3x && p2y == p3y)
        return true;
    const float d1x = p2x - p1x, d1y = p2y - p1y, d2x = p4x - p3x, d2y = p4y - p3y;
    const float divisor = d1x * d2y - d2x * d1y;
    if (divisor == 0) {
        if ((d1x == 0 && d1y == 0) || (d2x == 0 && d2y == 0))
            return false;
        if (d1y == 0 && d2y != 0)
            return unit((p1y - p3y) / d2y);
        if (d2y == 0 && d1y != 0)
            return unit((p3y - p1y) / d1y);
        if (d1x == 0 && d2x != 0)
            return unit((p1x - p3x) / d2x);
        if (d2x == 0 && d1x != 0)
            return unit((p3x - p1x) / d1x);
        return false;
    }
    const float along1 = ((p1y - p3y) * d2x - (p1x - p3x) * d2y) / divisor;
    if (!unit(along1))
        return false;
    return unit(((p1y - p3y) * d1x - (p1x - p3x) * d1y) / divisor);
}

/* A segment crosses the rectangle when it meets one of its edges (a segment wholly inside does not). */
bool jpatchline_lineintersectsrect(pt a, pt b, const t_rect &r)
{
    const double l = r.x, t = r.y, rr = r.x + r.width, bb = r.y + r.height;
    if ((a.x < l && b.x < l) || (a.y < t && b.y < t) || (a.x > rr && b.x > rr) || (a.y > bb && b.y > bb))
        return false;
    const pt tl = {l, t}, tr = {rr, t}, br = {rr, bb}, bl = {l, bb};
    return juce_lineIntersection(a, b, tl, tr) || juce_lineIntersection(a, b, tr, br) ||
           juce_lineIntersection(a, b, br, bl) || juce_lineIntersection(a, b, bl, tl);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void jpatchline_freepath(t_jpatchline *x)
{
    if (!x)
        return;
    jgraphics_path_destroy(static_cast<t_jpath *>(x->l_path));
    jgraphics_path_destroy(static_cast<t_jpath *>(x->l_strokedpath));
    x->l_path = nullptr;
    x->l_strokedpath = nullptr;
}

void jpatchline_freepathcontext(t_jpatchline *x)
{
    if (!x)
        return;
    jgraphics_destroy(static_cast<t_jgraphics *>(x->l_pathcontext));
    x->l_pathcontext = nullptr;
}

struct _jpath *jpatchline_getpath(t_jpatchline *x)
{
    return x ? getpath(x) : nullptr;
}

struct _jpath *jpatchline_getstrokedpath(t_jpatchline *x)
{
    return x ? getstrokedpath(x) : nullptr;
}

void jpatchline_getbounds(t_jpatchline *x, t_rect *out)
{
    if (!x || !out)
        return;
    *out = getpath(x) ? x->l_bounds : t_rect{0, 0, 0, 0};
}

t_plixerr jpatchline_hittest(t_jpatchline *x, symbol *, long ac, atom *av, atom *rv)
{
    if (!x || ac < 4 || !av || !getpath(x))
        return -1;
    const double rx = atom_getfloat(av), ry = atom_getfloat(av + 1);
    const pt topleft = drawable(pt{rx, ry});
    const pt bottomright = drawable(pt{rx + atom_getfloat(av + 2), ry + atom_getfloat(av + 3)});
    const t_rect r = {topleft.x, topleft.y, bottomright.x - topleft.x, bottomright.y - topleft.y};
    long hit = -1;
    const long n = midcount(x);
    if (n > 0) {
        pt prev = {0, 0};
        jpatchline_getstartpoint(x, &prev.x, &prev.y);
        prev = drawable(prev);
        for (long i = 0; i < n && hit < 0; i++) {
            const pt m = midpoint(x, i);
            if (jpatchline_lineintersectsrect(prev, m, r))
                hit = i;
            prev = m;
        }
        pt e = {0, 0};
        if (hit < 0 && x->l_box2 && jpatchline_getendpoint(x, &e.x, &e.y) == PLIX_ERR_NONE &&
            jpatchline_lineintersectsrect(prev, drawable(e), r))
            hit = n;
    } else {
        t_jpath *path = static_cast<t_jpath *>(x->l_path);
        const double l = r.x, t = r.y, rr = r.x + r.width, bb = r.y + r.height;
        if (jgraphics_path_intersectsline(path, l, t, rr, t) || jgraphics_path_intersectsline(path, rr, t, rr, bb) ||
            jgraphics_path_intersectsline(path, l, bb, rr, bb) || jgraphics_path_intersectsline(path, l, t, l, bb))
            hit = 0;
    }
    if (rv)
        atom_setlong(rv, hit);
    return PLIX_ERR_NONE;
}

void jpatchline_paint(t_jpatchline *x, object *view, long selected, long mouseover)
{
    assert(systhread_ismainthread());
    t_jgraphics *g = x ? viewcontext(view) : nullptr;
    if (!g)
        return;
    t_jpath *path = getpath(x);
    if (!path)
        return;
    // An entry registered without a painter leaves its cords to the plain painter.
    auto *m = static_cast<t_jpatchline_paintmethod *>(x->l_paintmethod);
    if (m && m->pm_fn) {
        m->pm_fn(x, view, selected, mouseover);
        // The painter may have rebuilt the path (it is rebuilt for every paint while the cord animates).
        if (t_jpath *now = x->l_path ? static_cast<t_jpath *>(x->l_path) : getpath(x))
            paintfinish(x, g, now, selected);
        return;
    }
    const t_jpatcher *p = x->l_patcher;
    const t_jrgba k = cordcolor(x, p ? p->p_default_plcolor : t_jrgba{0.3, 0.3, 0.3, 1});
    jgraphics_save(g);
    jgraphics_set_line_width(g, 1);
    jgraphics_new_path(g);
    if (p && p->p_lineoutline) {
        jgraphics_append_path(g, strokedof(x, path));
        jgraphics_set_source_jrgba(g, &k);
        jgraphics_fill_preserve(g);
        const t_jrgba c = jgraphics_jrgba_contrasting(&k, p->p_linecontrast);
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_set_line_width(g, p->p_lineoutlinewidth);
        jgraphics_stroke(g);
    } else {
        jgraphics_append_path(g, path);
        jgraphics_set_source_jrgba(g, &k);
        jgraphics_stroke(g);
    }
    jgraphics_restore(g);
    paintfinish(x, g, path, selected);
}

void jpatchline_paint_signal(t_jpatchline *x, object *view, long, long)
{
    if (x)
        paintsignal(x, view, false);
}

void jpatchline_paint_multichannelsignal(t_jpatchline *x, object *view, long, long)
{
    if (x)
        paintsignal(x, view, true);
}

void jpatchline_paint_gmr_matrix(t_jpatchline *x, object *view, long, long)
{
    if (x)
        paintvideo(x, view, nullptr);
}

void jpatchline_paint_gmr_gl_texture(t_jpatchline *x, object *view, long, long)
{
    const t_jrgba fixed = {142 / 255.0, 198 / 255.0, 243 / 255.0, 1};
    if (x)
        paintvideo(x, view, &fixed);
}

PLIX_EXTERN_C_END
